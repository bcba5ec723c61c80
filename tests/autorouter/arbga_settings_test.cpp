/*
 * Checks BGA settings in their four forms: text, record, element attribute and the list of layers
 * per signal. Parsed records are compared through a dump that does not use the composer, so a
 * mistake common to parser and composer cannot cancel itself out. The attribute tests apply
 * records to a small board inside an undo step and read the attributes from the elements. The
 * signal view tests derive layer lists from a record and a layer table, store edited lists into a
 * record and read them back.
 */
#include "autorouter/arbga_settings.h"
#include "model/dflayers.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"

#include "../model/library_objects.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

// The record field by field, independent of the settings text:
// "+" or "-" and the net list, each layer entry as "L<n>+" / "L<n>-" with its names, "mv0"
// when micro vias are off.
QString BgaRecordDump(const tBgaSettings& settings)
{
  // A default record gives "-[]": exclude mode without names, no layer entries, micro vias on.
  // Layer entries appear in record order, so a changed order fails the comparison too.
  QStringList parts;
  parts << QStringLiteral("%1[%2]").arg(settings.excludeNets ? "-" : "+", settings.nets.join(QLatin1Char(',')));
  for (const std::unique_ptr<tBgaLayerEntry>& entry : settings.layers)
    parts << QStringLiteral("L%1%2[%3]")
                 .arg(entry->layer)
                 .arg(entry->exclude ? "-" : "+")
                 .arg(entry->nets.join(QLatin1Char(',')));
  if (!settings.microVias)
    parts << QStringLiteral("mv0");
  return parts.join(QLatin1Char(' '));
}

// A failed read has a record to compare as well, because what was read before the fault stays in
// it: "(NETS A) x" is refused at the x but leaves "+[A]".
struct tBgaParseCase {
  const char* text;
  const char* error;  // empty when the text is read without fault
  const char* record; // BgaRecordDump of the record after the read
};

} // namespace

TEST(BgaSettingsText, ReadsRecordsAndNamesTheFirstFault)
{
  // Keywords ignore case and net names keep theirs. A second nets clause counts as a duplicate
  // only when the first one held names, so (NETS)(-NETS B) passes and the later sign holds, while
  // (NETS A)(NETS B) stops with A. MICROVIAS may be repeated and the last value stays. A minus
  // before the layer number makes an exclude entry, a plus is accepted and changes nothing. Within
  // a list only the blank separates names; "A\tB" with its tab is one name.
  const tBgaParseCase cases[] = {
      {"", "", "-[]"},
      {"   \t ", "", "-[]"},
      {"(nets a b)", "", "+[a,b]"},
      {"(NeTs Gnd)( -nets)", "Duplicate nets definition", "+[Gnd]"},
      {"(-NETS CLK)(LAYERS (1 A B)(-16 C))(MICROVIAS OFF)", "", "-[CLK] L1+[A,B] L16-[C] mv0"},
      {"(NETS GND VCC)", "", "+[GND,VCC]"},
      {"  ( NETS  A\tB  )(LAYERS)", "", "+[A\tB]"},
      {"(NETS)", "", "+[]"},
      {"(NETS)(NETS B)", "", "+[B]"},
      {"(NETS)(-NETS B)", "", "-[B]"},
      {"(NETS A)(NETS B)", "Duplicate nets definition", "+[A]"},
      {"(NETS A)(-NETS B)", "Duplicate nets definition", "+[A]"},
      {"(LAYERS )", "", "-[]"},
      {"(LAYERS (+3 A))", "", "-[] L3+[A]"},
      {"(LAYERS (2))", "", "-[] L2+[]"},
      {"(LAYERS (0 A))", "Layer should be 1 <= layer <= 16", "-[]"},
      {"(LAYERS (17 A))", "Layer should be 1 <= layer <= 16", "-[]"},
      {"(LAYERS (-17 A))", "Layer should be 1 <= layer <= 16", "-[]"},
      {"(LAYERS (x A))", "Wrong layer number", "-[]"},
      {"(LAYERS (1\t2 A))", "Wrong layer number", "-[]"},
      {"(LAYERS (99999999999 A))", "Wrong layer number", "-[]"},
      {"(LAYERS ())", "Expect layer number", "-[]"},
      {"(LAYERS (2 A)(-2 B))", "Duplicate layer definition", "-[] L2+[A]"},
      {"(LAYERS (1 A))(LAYERS (2 B))", "Duplicate layers definition", "-[] L1+[A]"},
      {"(LAYERS x)", "Expect '(' or ')' after LAYERS", "-[]"},
      {"(LAYERS (1 A)", "Expect '(' or ')' after LAYERS", "-[] L1+[A]"},
      {"(LAYERS (1 A", "Expected ')' at the end of nets list", "-[] L1+[A]"},
      {"(MICROVIAS off", "Expect ')'", "-[] mv0"},
      {"(MICROVIAS off x)", "Expect ')'", "-[] mv0"},
      {"(MICROVIAS maybe)", "Expect on/off in MICROVIAS parameter", "-[]"},
      {"(MICROVIAS)", "Expect on/off in MICROVIAS", "-[]"},
      {"(MICROVIAS OFF)(microvias On)", "", "-[]"},
      {"NETS A", "Expect '('", "-[]"},
      {"(NETS A) x", "Expect '('", "+[A]"},
      {"(NETS A", "Expected ')' at the end of nets list", "+[A]"},
      {"(NETS A (B))", "Unexpected '(' in nets definition", "+[A]"},
      {"()", "Expect keyword after '('", "-[]"},
      {"(", "Expect keyword after '('", "-[]"},
      {"(PINS A)", "Expect 'NETS', '-NETS', 'LAYERS' or 'MICROVIAS'", "-[]"},
  };
  for (const tBgaParseCase& c : cases) {
    // A new record for each row, since the parser adds to what it is given.
    tBgaSettings settings;
    // The leftover text shows whether a read without fault clears the error.
    QString error = QStringLiteral("stale");
    const bool ok = ParseBgaSettings(settings, QString::fromLatin1(c.text), error);
    EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.text;
    // The return value and the error text must agree: true exactly when the text is empty.
    EXPECT_EQ(ok, error.isEmpty()) << c.text;
    EXPECT_EQ(BgaRecordDump(settings), QString::fromLatin1(c.record)) << c.text;
  }
}

TEST(BgaSettingsText, ComposesInClauseOrderAndLeavesOutWhatMeansNothing)
{
  tBgaSettings defaults;
  EXPECT_EQ(ComposeBgaSettings(defaults), QString()) << "the defaults are the empty text";

  tBgaSettings include;
  include.excludeNets = false;
  EXPECT_EQ(ComposeBgaSettings(include), QStringLiteral("(NETS)")) << "an empty include list admits nothing";

  tBgaSettings full;
  full.nets << QStringLiteral("CLK");
  // An exclude entry without names refuses nobody and is left out of the text. The include entry
  // for layer 5 further down has no names either, but it refuses everybody and has to stay, as
  // (5).
  full.layers.emplace_back(new tBgaLayerEntry{3, true, {}});
  full.layers.emplace_back(new tBgaLayerEntry{1, false, {QStringLiteral("A"), QStringLiteral("B")}});
  full.layers.emplace_back(new tBgaLayerEntry{16, true, {QStringLiteral("C")}});
  full.layers.emplace_back(new tBgaLayerEntry{5, false, {}});
  full.microVias = false;
  EXPECT_EQ(ComposeBgaSettings(full), QStringLiteral("(-NETS CLK)(LAYERS (1 A B)(-16 C)(5))(MICROVIAS OFF)"));

  // The only entry is dropped, yet the clause itself is still written. The parser has to accept
  // that form and return no entries.
  tBgaSettings emptied;
  emptied.layers.emplace_back(new tBgaLayerEntry{3, true, {}});
  const QString text = ComposeBgaSettings(emptied);
  EXPECT_EQ(text, QStringLiteral("(LAYERS )"));
  tBgaSettings back;
  QString error;
  ASSERT_TRUE(ParseBgaSettings(back, text, error)) << error.toStdString();
  EXPECT_TRUE(back.layers.empty());
}

TEST(BgaSettingsText, RoundTripKeepsTheRecordExceptEmptyExcludeEntriesAndBrokenNames)
{
  tBgaSettings record;
  record.excludeNets = false;
  // Names pass through unescaped, so mixed case, a tab and a letter beyond ASCII must come back
  // unchanged.
  record.nets << QStringLiteral("GND") << QStringLiteral("vcc") << QStringLiteral("D\t0") << QStringLiteral("\xe4");
  record.layers.emplace_back(new tBgaLayerEntry{16, false, {}});
  record.layers.emplace_back(new tBgaLayerEntry{2, true, {QStringLiteral("GND")}});
  // Layer 7 excludes no one, so it is missing from the expected dump.
  record.layers.emplace_back(new tBgaLayerEntry{7, true, {}});
  record.microVias = false;
  tBgaSettings back;
  QString error;
  ASSERT_TRUE(ParseBgaSettings(back, ComposeBgaSettings(record), error)) << error.toStdString();
  EXPECT_EQ(BgaRecordDump(back), QStringLiteral("+[GND,vcc,D\t0,\xe4] L16+[] L2-[GND] mv0"));

  // A blank splits a name, parentheses break the text.
  const struct {
    const char* name;
    const char* error;
    const char* nets;
  } broken[] = {
      {"A B", "", "A,B"},
      {"A(1)", "Unexpected '(' in nets definition", "A"},
      {"A)", "Expect '('", "A"},
  };
  for (const auto& c : broken) {
    tBgaSettings one;
    one.excludeNets = false;
    one.nets << QString::fromLatin1(c.name);
    tBgaSettings read;
    // The return value is left aside because two of the rows are meant to fail. "A)" composes to
    // "(NETS A))": the list ends at the first parenthesis and the second stands where a new clause
    // should open. "A(1)" stops at its opening parenthesis with A already read.
    ParseBgaSettings(read, ComposeBgaSettings(one), error);
    EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.name;
    EXPECT_EQ(read.nets.join(QLatin1Char(',')), QString::fromLatin1(c.nets)) << c.name;
  }
}

namespace {

// A new board with a number of elements that share one single-pad package. The package belongs to
// the library member, so the library has to live as long as the elements are in use.
struct tBgaAttributeBoard {
  oDrawing drawing;
  oLibrary library;
  // Plain pointers for reaching the elements by index; they have been inserted into the board and
  // are not deleted here.
  std::vector<oElement*> elements;

  explicit tBgaAttributeBoard(int count)
  {
    drawing.InitNewDrawing(QStringLiteral("x"), emBoard);
    oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("BGA4"));
    LibraryObjects::AddSmd(*package, QStringLiteral("A1"), 0, 0);
    for (int i = 0; i < count; ++i) {
      auto* element = new oElement(drawing.GetBoard());
      // Numbering starts at 1, so elements[0] is U1 and elements[4] is U5.
      element->SetName(QStringLiteral("U%1").arg(i + 1));
      element->ApplyPackage(package);
      drawing.GetBoard()->Insert(element);
      elements.push_back(element);
    }
  }

  // "name=value" of each BGA attribute the element carries, in a fixed order.
  static QString Attributes(const oElement* element)
  {
    QStringList found;
    // An attribute with an empty value still shows up, as "BGA=", and can be told from a missing
    // one.
    for (const char* name : {BgaAttributeName, BgaBackupAttributeName, BgaOldAttributeName})
      if (const oAttribute* attribute = element->FindAttribute(QString::fromLatin1(name), false))
        found << QStringLiteral("%1=%2").arg(QString::fromLatin1(name), attribute->GetEffectiveValue());
    return found.join(QLatin1Char(' '));
  }
};

} // namespace

TEST(BgaSettingsAttributes, RecordsReplaceTheAttributeAndElementsWithoutOneLoseIt)
{
  tBgaAttributeBoard b(5);
  // Points into the vector's storage, which holds as long as no element is added.
  oElement* const* e = b.elements.data();
  b.drawing.BeginUndoStep(QStringLiteral("ATTRIBUTE"));
  e[0]->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(NETS A)"));
  e[1]->SetAttribute(QStringLiteral("BGA_BACKUP"), QStringLiteral("(NETS B)"));
  e[1]->SetAttribute(QStringLiteral("BGA_OLD"), QStringLiteral("(NETS OLD)"));
  e[2]->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(NETS C)"));
  e[3]->SetAttribute(QStringLiteral("BGA_OLD"), QStringLiteral("(NETS D)"));
  b.drawing.EndUndoStep();

  tBgaSettings switchedOff; // U1 goes to the backup name
  switchedOff.inactive = true;
  switchedOff.microVias = false;
  tBgaSettings switchedOn; // U2 becomes active again
  switchedOn.excludeNets = false;
  switchedOn.nets << QStringLiteral("B");
  tBgaSettings fresh; // U5 had nothing
  fresh.nets << QStringLiteral("N");
  // The map only refers to the records, which have to live until ApplyBgaSettings returns. U3 and
  // U4 are left out on purpose: one must lose its BGA attribute, the other keep BGA_OLD, which
  // applying settings does not touch.
  QHash<const oElement*, const tBgaSettings*> records;
  records.insert(e[0], &switchedOff);
  records.insert(e[1], &switchedOn);
  records.insert(e[4], &fresh);

  b.drawing.BeginUndoStep(QStringLiteral("AUTO"));
  ApplyBgaSettings(b.drawing.GetBoard(), records);
  b.drawing.EndUndoStep();

  EXPECT_EQ(tBgaAttributeBoard::Attributes(e[0]), QStringLiteral("BGA_BACKUP=(MICROVIAS OFF)"));
  EXPECT_EQ(tBgaAttributeBoard::Attributes(e[1]), QStringLiteral("BGA=(NETS B) BGA_OLD=(NETS OLD)"));
  EXPECT_EQ(tBgaAttributeBoard::Attributes(e[2]), QString()) << "no record: the declaration goes";
  EXPECT_EQ(tBgaAttributeBoard::Attributes(e[3]), QStringLiteral("BGA_OLD=(NETS D)")) << "BGA_OLD stays";
  EXPECT_EQ(tBgaAttributeBoard::Attributes(e[4]), QStringLiteral("BGA=(-NETS N)"));
  // Attributes shows at most one hit per name, so counting the children is what would reveal a
  // leftover or a second copy.
  EXPECT_EQ(FindAttributeChildren(e[0], QStringLiteral("BGA")).size(), 0u);
  EXPECT_EQ(FindAttributeChildren(e[0], QStringLiteral("BGA_BACKUP")).size(), 1u);
}

TEST(BgaSettingsAttributes, ElementsAreFoundByTheirExactName)
{
  tBgaAttributeBoard b(3);
  b.elements[2]->SetName(QStringLiteral("U1")); // a second U1 after the first
  // With two elements of the same name, the one inserted first is returned.
  EXPECT_EQ(FindElementByName(b.drawing.GetBoard(), QStringLiteral("U1")), b.elements[0]);
  EXPECT_EQ(FindElementByName(b.drawing.GetBoard(), QStringLiteral("U2")), b.elements[1]);
  // Names compare with their case, and in the next line a null board simply has no element.
  EXPECT_EQ(FindElementByName(b.drawing.GetBoard(), QStringLiteral("u2")), nullptr);
  EXPECT_EQ(FindElementByName(nullptr, QStringLiteral("U1")), nullptr);
}

namespace {

// Layers 1, 2, 15 and 16 usable and active; 3 usable but inactive; the rest unused.
cLayerInfo BgaFourLayerTable()
{
  cLayerInfo table;
  // The sixteen signal layers start out unused, so the bits set below are the only ones in that
  // range.
  for (int layer = 1; layer <= 16; ++layer)
    table.flags[layer] = 0;
  for (int layer : {1, 2, 15, 16})
    table.flags[layer] = 0x03;
  // Without bit 0x02 the layer is not active. It has to stay out of the layer lists and out of the
  // available count of 4, even where the settings have an entry for it.
  table.flags[3] = 0x01;
  table.flags[17] = 0x0F; // not a signal layer
  return table;
}

// Turns the layers into text so that a failed comparison prints readably; an empty list gives an
// empty string.
QString BgaLayerList(const std::vector<int32_t>& layers)
{
  QStringList text;
  for (int32_t layer : layers)
    text << QString::number(layer);
  return text.join(QLatin1Char(' '));
}

// The stored record shows every signal with the layers it was stored with.
void ExpectBgaViewReadsBack(const tBgaSettings& settings, const cLayerInfo& table,
                            const std::vector<tBgaSignalLayers>& rows)
{
  // The lists are compared in order, so the rows must name their layers in ascending order.
  for (const tBgaSignalLayers& signal : rows) {
    std::vector<int32_t> layers;
    int available = 0;
    GetBgaSignalLayers(settings, table, signal.name, layers, available);
    EXPECT_EQ(layers, signal.layers) << signal.name.toStdString();
  }
}

} // namespace

TEST(BgaSignalView, LayersOfASignalUnderTheRecord)
{
  const cLayerInfo table = BgaFourLayerTable();
  // With (LAYERS (1 B)(-16 A)(3 A)), signal A loses layer 1, which admits B alone, and layer 16,
  // which excludes A; layer 3 is inactive in the table, so 2 and 15 remain. B is refused nowhere
  // and keeps all four. The empty include list is read differently here than by AdmitsSignal,
  // which admits no signal with it.
  struct tCase {
    const char* settings;
    const char* signal;
    const char* layers;
  } cases[] = {
      {"", "A", "1 2 15 16"},
      {"(NETS)", "A", "1 2 15 16"}, // the view admits every signal with an empty include list
      {"(NETS B)", "A", ""},
      {"(NETS B)", "B", "1 2 15 16"},
      {"(-NETS A)", "A", ""},
      {"(LAYERS (1 B)(-16 A)(3 A))", "A", "2 15"},
      {"(LAYERS (1 B)(-16 A)(3 A))", "B", "1 2 15 16"},
      {"(LAYERS (-2))", "A", "1 2 15 16"},
  };
  for (const tCase& c : cases) {
    tBgaSettings settings;
    QString error;
    ASSERT_TRUE(ParseBgaSettings(settings, QString::fromLatin1(c.settings), error)) << c.settings;
    // The 99 and the -1 must both be overwritten: the call replaces the list instead of appending
    // to it.
    std::vector<int32_t> layers{99};
    int available = -1;
    GetBgaSignalLayers(settings, table, QString::fromLatin1(c.signal), layers, available);
    EXPECT_EQ(BgaLayerList(layers), QString::fromLatin1(c.layers)) << c.settings << " " << c.signal;
    // The count comes from the layer table and stays 4 even for a signal that has no layers at
    // all.
    EXPECT_EQ(available, 4) << c.settings;
  }
}

TEST(BgaSignalView, StoringKeepsTheShorterLists)
{
  const cLayerInfo table = BgaFourLayerTable();
  const std::vector<int32_t> all{1, 2, 15, 16};

  // Three signals with every layer, seven with none: the include list of the three.
  std::vector<tBgaSignalLayers> rows;
  // S0 to S2 get every layer and S3 to S9 none. Three names to include are fewer than seven to
  // exclude, so the include list is stored.
  for (int i = 0; i < 10; ++i)
    rows.push_back({QStringLiteral("S%1").arg(i), i < 3 ? all : std::vector<int32_t>{}});
  tBgaSettings settings;
  StoreSignalLayers(settings, table, rows);
  EXPECT_EQ(ComposeBgaSettings(settings), QStringLiteral("(NETS S0 S1 S2)(LAYERS )"));
  ExpectBgaViewReadsBack(settings, table, rows);

  // One signal emptied among three: an exclude list of it; layer 16 kept by one of the
  // others only, layer 2 refused to one; the unavailable layer 3's entry is left alone.
  tBgaSettings edited;
  edited.layers.emplace_back(new tBgaLayerEntry{3, false, {QStringLiteral("OLD")}});
  const std::vector<tBgaSignalLayers> three{
      {QStringLiteral("A"), {1, 2, 15, 16}},
      {QStringLiteral("B"), {1, 15}},
      {QStringLiteral("C"), {}},
      {QStringLiteral("D"), {1, 2, 15}},
  };
  // Excluding C takes one name where including the others would take three. C then no longer
  // counts for the layers: on layer 2 only B is missing, so B is excluded, and on layer 16 only A
  // is present, so A is included. Layers 1 and 15 are open to A, B and D and need no text. The old
  // entry for layer 3 keeps its place at the front.
  StoreSignalLayers(edited, table, three);
  EXPECT_EQ(ComposeBgaSettings(edited), QStringLiteral("(-NETS C)(LAYERS (3 OLD)(-2 B)(16 A))"));
  ExpectBgaViewReadsBack(edited, table, three);
}

TEST(BgaSignalView, LayerColumnText)
{
  struct tCase {
    std::vector<int32_t> layers;
    int available;
    const char* text;
  } cases[] = {
      {{}, 4, "NONE"},
      {{}, 0, "NONE"},
      {{1, 2, 15, 16}, 4, "ALL"},
      {{1, 16}, 4, "1 16 "},
      {{3}, 4, "3 "},
  };
  // The function gets a count and not the layer table, so ALL rests on the list being as long as
  // that count. An empty list has to be tested first, or with 0 available it would read ALL.
  // Otherwise each number is followed by a blank, the last one included.
  for (const tCase& c : cases)
    EXPECT_EQ(BgaLayerText(c.layers, c.available), QString::fromLatin1(c.text)) << c.text;
}

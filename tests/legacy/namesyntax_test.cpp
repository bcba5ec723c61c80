/*
 * Checks the name and bus parsing functions directly, then runs ConvertNameSyntax on whole
 * drawings that are written to a temporary directory and loaded from there. Two tables of old and
 * converted strings supply both the input and the expected results: the text rows go into symbols,
 * packages, sheets and boards, the name rows into pins. ConvertFile loads, converts and requires a
 * run without messages or report lines; the tests then walk the drawing and compare names in
 * record order. Pins, parts, nets, buses, elements and signals change their names, while symbols,
 * packages, pads, device sets, gates and devices must keep theirs.
 */
#include "drawingfixtures.h"
#include "legacy/legacyobjects.h"
#include "legacy/memorymanager.h"
#include "legacy/namesyntax.h"
#include "legacy/recordlayouts.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "legacyloading.h"

#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace Update60Functions {
namespace namesyntaxtests {
namespace {

using drawingfixtures::AddText;
using libraryfixtures::AddPin;

// One row of a conversion table. In texts a backslash is doubled, and an exclamation mark is
// escaped just where it would start an overbar: not before a space, a closing bracket, a quote,
// another exclamation mark or the end. So in "!!a" the first mark stays and the second is escaped.
struct tTextCase {
  QByteArray old;
  QByteArray converted;
};

// Texts as they were written and as the current syntax shows the same.
const tTextCase textCases[] = {
    {"plain text", "plain text"},
    {"a\\b", "a\\\\b"},
    {"!RESET here", "\\!RESET here"},
    {"Hi! there", "Hi! there"},
    {"(x!)", "(x!)"},
    {"end!", "end!"},
    {"say \"!\" or '!'", "say \"!\" or '!'"},
    {"[!]{!}", "[!]{!}"},
    {"!!a", "!\\!a"},
    {"!a!b", "\\!a\\!b"},
    {"\\!a", "\\\\\\!a"},
    {"a long text with a ! and !this", "a long text with a ! and \\!this"},
};

// Names as they were written and in the current syntax.
const tTextCase nameCases[] = {
    {"RESET\\", "!RESET"},
    {"RD\\/WR", "!RD!/WR"},
    {"A/B\\", "A/!B"},
    {"A!B", "A\\!B"},
    {"!", "\\!"},
    {"A!\\", "!A\\!"},
    {"CS\\/RD\\/WR\\", "!CS!/!RD!/!WR"},
    {"\\X", "!X"},
    {"", ""},
    {"GND", "GND"},
};

TEST(NameSyntax, OverbarsMarkedByABackslashAfterTheNameGoInFrontAndPlainExclamationMarksAreEscaped)
{
  for (const tTextCase& c : nameCases)
    EXPECT_EQ(ConvertNameText(QString::fromLatin1(c.old)), QString::fromLatin1(c.converted))
        << c.old.constData();
}

// The brackets are part of the text. A single number sets both ends, and the second may not be
// lower than the first. A missing second number acts as 0, so "[0..]" is accepted as 0 to 0 while
// "[1..]" is refused. Numbers beyond 2147483647 are refused instead of wrapping round.
TEST(NameSyntax, BusRangesAreOneNumberOrTwoInOrder)
{
  struct tCase {
    const char* text;
    bool ok;
    std::int32_t first, last;
  };
  const tCase cases[] = {
      {"[5]", true, 5, 5},           {"[0..7]", true, 0, 7},
      {"[12..12]", true, 12, 12},    {"[0..]", true, 0, 0},
      {"[1..]", false, 0, 0},        {"[7..0]", false, 0, 0},
      {"[..3]", false, 0, 0},        {"[1.3]", false, 0, 0},
      {"[1...3]", false, 0, 0},      {"[1..2.3]", false, 0, 0},
      {"[a]", false, 0, 0},          {"[]", false, 0, 0},
      {"[1 ]", false, 0, 0},         {"[2147483647]", true, 2147483647, 2147483647},
      {"[2147483648]", false, 0, 0}, {"[0..99999999999]", false, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The start value -9 is no expected result, so an output that was left unset shows up even in
    // the rows that expect 0.
    std::int32_t first = -9, last = -9;
    EXPECT_EQ(ParseBusRange(QString::fromLatin1(c.text), first, last), c.ok);
    // After a refusal the outputs are not compared; no rule is set for what they hold then.
    if (c.ok) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
    }
  }
}

// A range counts as one member, so DATA:D[0..7],A has two. Empty members are dropped: "A,,B" has
// two members and ",," parses with none. Refused are a second colon, a digit right before the
// bracket, a descending range, an unclosed bracket and anything that follows a closed one.
TEST(NameSyntax, BusNamesParseIntoPrefixAndMembersAndFormatBack)
{
  struct tCase {
    const char* name;
    bool ok;
    const char* prefix;
    int members;
    const char* formatted;
  };
  const tCase cases[] = {
      {"DATA:D[0..7],A", true, "DATA", 2, "DATA:D[0..7],A"},
      {"D[1..1]", true, "", 1, "D[1]"},
      {"A,,B", true, "", 2, "A,B"},
      {",,", true, "", 0, ""},
      {":A", true, "", 1, "A"},
      {"[0..7]", true, "", 1, "[0..7]"},
      {"A:B:C", false, "", 0, ""},
      {"D1[0..7]", false, "", 0, ""},
      {"D[7..0]", false, "", 0, ""},
      {"X[1..2]Y", false, "", 0, ""},
      {"X[1..2]]", false, "", 0, ""},
      {"X[", false, "", 0, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tBusName bus;
    ASSERT_EQ(ParseBusName(QString::fromLatin1(c.name), bus), c.ok);
    if (!c.ok)
      continue;
    // The name keeps the input as given, even where formatting gives a shorter form: for "A,,B" it
    // is still "A,,B" while FormatBusName returns "A,B". An empty prefix loses its colon, so ":A"
    // is formatted as "A".
    EXPECT_EQ(bus.name, QString::fromLatin1(c.name));
    EXPECT_EQ(bus.prefix, QString::fromLatin1(c.prefix));
    EXPECT_EQ(bus.members.size(), c.members);
    EXPECT_EQ(FormatBusName(bus), QString::fromLatin1(c.formatted));
  }
}

class NameSyntaxDrawingTest : public ::testing::Test {
protected:
  // A failed ASSERT in here leaves just this helper, not the calling test. That is why the callers
  // check the library, schematic or board pointer again before they use it.
  void ConvertFile(const cLegacyFileWriter& w, const char* name)
  {
    drawing.Clear();
    ASSERT_TRUE(LoadWrittenDrawing(drawing, w, dir.filePath(QString::fromLatin1(name))));
    // The report is passed to no call; it collects lines by being alive during the conversion, so
    // it has to be declared before it.
    cUpdateReport report;
    tUpdateProgress progress;
    ConvertNameSyntax(progress, drawing);
    // Each suspension of the long string handling must have been undone by the time the conversion
    // returns.
    EXPECT_EQ(LongStringHandler().SuspendCount(), 0);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Texts().join('\n').toStdString();
    EXPECT_TRUE(report.lines.isEmpty());
  }
  // The texts that owner holds directly, in order.
  static std::vector<QByteArray> Texts(AnyObject& owner)
  {
    std::vector<QByteArray> texts;
    TextObject text;
    for (bool found = owner.FirstChild(TextType, text); found; found = text.Next())
      texts.push_back(tTextRec(*text.record).Text());
    return texts;
  }
  // Child and type are given separately and have to name the same kind of record.
  template <class Child> static QStringList Names(AnyObject& owner, int type)
  {
    QStringList names;
    Child child;
    for (bool found = owner.FirstChild(type, child); found; found = child.Next())
      names << child.GetName();
    return names;
  }
  // The rows go in by table order, which lets Texts of the owner be compared with ConvertedTexts
  // as a whole. An owner checked that way must not get other texts of its own.
  static void AddOldTexts(cLegacyFileWriter& w)
  {
    for (const tTextCase& c : textCases)
      AddText(w, TextType, 94, c.old);
  }
  static std::vector<QByteArray> ConvertedTexts()
  {
    std::vector<QByteArray> texts;
    for (const tTextCase& c : textCases)
      texts.push_back(c.converted);
    return texts;
  }
  static libraryfixtures::tLibrarySpec OldLibrary()
  {
    // The names given here to the set, gate, device, symbol, package and pad contain the marks
    // that ConvertNameText rewrites, so a conversion that reaches too far is noticed.
    libraryfixtures::tLibrarySpec library;
    libraryfixtures::tDeviceSetSpec set;
    // Device sets, gates and devices keep their names.
    set.name = "RESET\\";
    set.gates = {{"G\\", 1, 0, 0, 0, 0}};
    set.devices.push_back({"D!", 1, QByteArray(), {0x11}, 0});
    library.deviceSets.push_back(set);
    library.symbols.push_back({"SYM\\", "", [](cLegacyFileWriter& w) {
                                 for (const tTextCase& c : nameCases)
                                   AddPin(w, c.old);
                                 // Longer than the pin's field once converted.
                                 AddPin(w, "CHIPSELECT\\");
                                 AddOldTexts(w);
                               }});
    library.packages.push_back({"PKG!", "", [](cLegacyFileWriter& w) {
                                  libraryfixtures::AddPad(w, "1\\");
                                  AddOldTexts(w);
                                }});
    return library;
  }
  // Has to follow the order in which OldLibrary adds its pins: the table first, then the long
  // name.
  static QStringList ConvertedPinNames()
  {
    QStringList names;
    for (const tTextCase& c : nameCases)
      names << QString::fromLatin1(c.converted);
    return names << QStringLiteral("!CHIPSELECT");
  }
  // The symbol and package of the first library, checked as converted.
  void ExpectLibraryConverted(LibraryObject& library)
  {
    SymbolLibraryObject symbols;
    SymbolObject symbol;
    ASSERT_TRUE(library.GetSymbolLibrary(symbols) && symbols.FirstItem(symbol));
    EXPECT_EQ(symbol.GetName(), "SYM\\");
    EXPECT_EQ(Names<PinObject>(symbol, PinType), ConvertedPinNames());
    EXPECT_EQ(Texts(symbol), ConvertedTexts());
    MacroLibraryObject packages;
    MacroObject package;
    ASSERT_TRUE(library.GetPackageLibrary(packages) && packages.FirstItem(package));
    EXPECT_EQ(package.GetName(), "PKG!");
    PadObject pad;
    ASSERT_TRUE(package.FirstChild(PadType, pad));
    EXPECT_EQ(pad.GetName(), "1\\");
    EXPECT_EQ(Texts(package), ConvertedTexts());
    DeviceLibraryObject devices;
    DeviceSetObject set;
    ASSERT_TRUE(library.GetDeviceLibrary(devices) && devices.FirstItem(set));
    EXPECT_EQ(set.GetName(), "RESET\\");
    GateObject gate;
    ASSERT_TRUE(set.FirstGate(gate));
    EXPECT_EQ(gate.GetName(), "G\\");
    DeviceObject device;
    ASSERT_TRUE(set.FirstDevice(device));
    EXPECT_EQ(tDeviceRec(*device.record).Name(), "D!");
  }

  QTemporaryDir dir;
  DrawingObject drawing;
  cMessageAnswers messages;
};

TEST_F(NameSyntaxDrawingTest, ALibraryConvertsItsPinNamesAndEscapesTheTextsOfSymbolsAndPackages)
{
  ConvertFile(libraryfixtures::LibraryFile(OldLibrary()), "old.lbr");
  // Needed before the dereference below, as ConvertFile may have given up early.
  ASSERT_NE(drawing.GetLibrary(), nullptr);
  ExpectLibraryConverted(*drawing.GetLibrary());
}

TEST_F(NameSyntaxDrawingTest, ASchematicConvertsPartsNetsAndBusesOfEverySheetAndTheTextsOfItsLibraries)
{
  drawingfixtures::tSchematicSpec spec;
  spec.xref = "%F%N/%S\t/%S";
  spec.libraries.push_back(OldLibrary());
  const std::vector<std::pair<QByteArray, QByteArray>> buses = {
      {"A:B:C\\", "A:B:C\\"}, {"D1[0..7]", "D1[0..7]"},
      {"D[1..1]", "D[1]"},    {"D[7..0]", "D[7..0]"},
      {"A,,B", "A,B"},        {"CTL:RD\\,WR\\", "CTL:!RD,!WR"},
      {"P!:N!", "P!:N\\!"},   {"X[0..3],Y\\/Z", "X[0..3],!Y!/Z"},
  };
  // Two equal sheets, so that a conversion that stops after the first one fails on the second.
  for (int s = 0; s < 2; ++s) {
    drawingfixtures::tSheetSpec sheet;
    sheet.primitives = [](cLegacyFileWriter& w) { AddOldTexts(w); };
    sheet.parts.push_back({"R1\\", 1, 1, 0, "10k!", {}});
    sheet.parts.push_back({"IC\\/2", 1, 1, 0, "74HC\\", {}});
    sheet.parts.push_back({"C3", 1, 1, 0, "", {}});
    for (const auto& bus : buses)
      sheet.busses.push_back({bus.first, 0, {{{}, true}}});
    sheet.nets.push_back({"EN\\", 0, {{{}, true}}});
    sheet.nets.push_back({"N$1", 0, {{{}, true}}});
    spec.sheets.push_back(sheet);
  }
  ConvertFile(drawingfixtures::SchematicFile(spec), "old.sch");
  SchematicObject* schematic = drawing.GetSchematic();
  ASSERT_NE(schematic, nullptr);
  LibraryObject library;
  ASSERT_TRUE(schematic->FirstLibrary(library));
  ExpectLibraryConverted(library);

  int sheets = 0;
  SheetObject sheet;
  for (bool found = schematic->FirstSheet(sheet); found; found = sheet.Next()) {
    // Also counts the sheets; the comparison after the loop keeps a schematic without sheets from
    // passing unchecked.
    SCOPED_TRACE(++sheets);
    EXPECT_EQ(Texts(sheet), ConvertedTexts());
    QStringList parts, values;
    PartObject part;
    for (bool more = sheet.FirstPart(part); more; more = part.Next()) {
      parts << part.GetName();
      values << part.GetValue();
    }
    EXPECT_EQ(parts, (QStringList{"!R1", "!IC!/2", "C3"}));
    EXPECT_EQ(values, (QStringList{"10k\\!", "!74HC", ""}));
    QStringList busNames, expected;
    BusObject bus;
    for (bool more = sheet.FirstBus(bus); more; more = bus.Next())
      busNames << bus.GetName();
    for (const auto& b : buses)
      expected << QString::fromLatin1(b.second);
    EXPECT_EQ(busNames, expected);
    QStringList nets;
    NetObject net;
    for (bool more = sheet.FirstNet(net); more; more = net.Next())
      nets << net.GetName();
    EXPECT_EQ(nets, (QStringList{"!EN", "N$1"}));
  }
  EXPECT_EQ(sheets, 2);
}

TEST_F(NameSyntaxDrawingTest, ABoardConvertsElementsAndSignalsAndEscapesItsOwnAndItsPackagesTexts)
{
  drawingfixtures::tBoardSpec spec;
  drawingfixtures::tPackageListSpec list;
  list.packages.push_back({"SO8\\", "", [](cLegacyFileWriter& w) {
                             drawingfixtures::AddTopSmd(w, "1\\", 0, 0);
                             AddOldTexts(w);
                           }});
  spec.libraries.push_back(list);
  spec.primitives = [](cLegacyFileWriter& w) { AddOldTexts(w); };
  spec.elements.push_back({"IC1\\", "LM\\/X!", 1, 0, 0, 0, 0, {}});
  spec.elements.push_back({"R2", "4k7", 1, 0, 0, 0, 0, {}});
  spec.boardSignals.push_back({"RESET\\", {{{1, 1}}}, {}});
  spec.boardSignals.push_back({"GND", {{{2, 1}}}, {}});
  ConvertFile(drawingfixtures::BoardFile(spec), "old.brd");
  BoardObject* board = drawing.GetBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(Texts(*board), ConvertedTexts());
  MacroLibraryObject packages;
  MacroObject package;
  // A board's library is the package list itself, so there is no GetPackageLibrary step as in
  // ExpectLibraryConverted.
  ASSERT_TRUE(board->FirstLibrary(packages) && packages.FirstItem(package));
  EXPECT_EQ(package.GetName(), "SO8\\");
  EXPECT_EQ(Texts(package), ConvertedTexts());
  SmdObject smd;
  ASSERT_TRUE(package.FirstChild(SmdType, smd));
  EXPECT_EQ(smd.GetName(), "1\\");
  QStringList names, values;
  ElementObject element;
  for (bool found = board->FirstElement(element); found; found = element.Next()) {
    names << element.GetName();
    values << element.GetValue();
  }
  EXPECT_EQ(names, (QStringList{"!IC1", "R2"}));
  EXPECT_EQ(values, (QStringList{"!LM!/X\\!", "4k7"}));
  QStringList signalNames;
  SignalObject signal;
  for (bool found = board->FirstSignal(signal); found; found = signal.Next())
    signalNames << signal.GetName();
  EXPECT_EQ(signalNames, (QStringList{"!RESET", "GND"}));
}

// The strings are too long for their fields and therefore lie in the long string area, where
// storing one again would show as growth. The drawing is loaded by hand because the size has to be
// read between loading and converting.
TEST_F(NameSyntaxDrawingTest, NamesAndTextsThatNeedNothingAreNotStoredAgain)
{
  drawingfixtures::tBoardSpec spec;
  spec.primitives = [](cLegacyFileWriter& w) { AddText(w, TextType, 94, "a text longer than its field"); };
  spec.elements.push_back({"R1", "a value longer than its field", 1, 0, 0, 0, 0, {}});
  spec.boardSignals.push_back({"A_SIGNAL_WITH_A_LONG_NAME", {}, {}});
  drawingfixtures::tPackageListSpec list;
  list.packages.push_back(
      {"R0805", "", [](cLegacyFileWriter& w) { drawingfixtures::AddTopSmd(w, "1", 0, 0); }});
  spec.libraries.push_back(list);
  const cLegacyFileWriter w = drawingfixtures::BoardFile(spec);
  drawing.Clear();
  ASSERT_TRUE(LoadWrittenDrawing(drawing, w, dir.filePath("same.brd")));
  const int before = LongStrings().Size();
  // With an empty area the comparison of sizes below would prove little.
  ASSERT_GT(before, 0);
  tUpdateProgress progress;
  ConvertNameSyntax(progress, drawing);
  // A rewritten long name would have been appended to the area.
  EXPECT_EQ(LongStrings().Size(), before);
  ElementObject element;
  ASSERT_TRUE(drawing.GetBoard()->FirstElement(element));
  EXPECT_EQ(element.GetValue(), "a value longer than its field");
}

} // namespace
} // namespace namesyntaxtests
} // namespace Update60Functions

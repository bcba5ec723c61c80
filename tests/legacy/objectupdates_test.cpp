/*
 * Runs single update steps on drawings that are built record by record, and checks the records
 * that come out; the last test runs the whole chain through UpdateLegacyDrawing. The builders
 * append records to a cLegacyFileWriter in file order and then count the runs and sections over
 * them, the fixture writes and loads the file, and the step changes the loaded drawing in place.
 * Several tests end by comparing the record total in the drawing's header record with the memory
 * manager's count, which catches a step that adds or deletes records without keeping the total up
 * to date.
 */
#include "legacy/layerupdates.h"
#include "legacy/legacyobjects.h"
#include "legacy/objectupdates.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "legacyfixtures.h"
#include "legacyloading.h"

#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace Update60Functions {
namespace objectupdatetests {
namespace {

using tSection = cLegacyFileWriter::tSection;
using NewTextObject = tNewObject<TextObject, TextType>;

struct tArcSpec {
  int layer;
  int x1, y1, x2, y2;
  int kind; // the 3.02 arc kind; its centre follows from the ends
  int flags;
};

// Fills the arc by byte offset: the layer at 3, the four coordinates from 4 on as 32-bit values,
// the half width at 20, the flags at 22 and the kind at 23. The casts to unsigned keep the bit
// pattern of a negative coordinate.
void AddOldArc(cLegacyFileWriter& w, const tArcSpec& a, int halfWidth = 50)
{
  tPrimitive& r = w.Record(w.Add(ArcType));
  r.bytes[3] = std::uint8_t(a.layer);
  SetRecordU32(r, 4, std::uint32_t(a.x1));
  SetRecordU32(r, 8, std::uint32_t(a.y1));
  SetRecordU32(r, 12, std::uint32_t(a.x2));
  SetRecordU32(r, 16, std::uint32_t(a.y2));
  SetRecordU16(r, 20, std::uint16_t(halfWidth));
  r.bytes[22] = std::uint8_t(a.flags);
  r.bytes[23] = std::uint8_t(a.kind);
}

// Stores the half width at offset 20, as AddOldArc does, so that the widths of wires and arcs can
// be set against each other.
void AddStraight(cLegacyFileWriter& w, int layer, int x1, int y1, int x2, int y2, int halfWidth = 50)
{
  tPrimitive& r = w.Record(w.Add(WireType));
  const tWireRec wire(r);
  wire.SetLayer(unsigned(layer));
  wire.SetRawX1(x1);
  wire.SetRawY1(y1);
  wire.SetRawX2(x2);
  wire.SetRawY2(y2);
  SetRecordU16(r, 20, std::uint16_t(halfWidth));
}

// The first ends of the wires that owner holds directly, with their layers.
std::vector<std::array<int, 3>> WireEnds(AnyObject& owner)
{
  // Once converted, arcs are wire records too and appear in this list. Just the first end is kept,
  // so the row 1000, 0, 1 stands for the arc from 1000,0 to 2000,1000 on layer 1.
  std::vector<std::array<int, 3>> ends;
  WireObject wire;
  for (bool found = owner.FirstChild(WireType, wire); found; found = wire.Next()) {
    const tWireRec rec(*wire.record);
    ends.push_back({{rec.X1(), rec.Y1(), wire.GetLayer()}});
  }
  return ends;
}

class ObjectUpdatesTest : public ::testing::Test {
protected:
  // Returns the result instead of asserting, so that the ASSERT in the test body ends the test
  // itself. The drawing is a parameter because several tests load a new one for each case.
  bool Load(DrawingObject& d, const cLegacyFileWriter& w, const char* name)
  {
    return LoadWrittenDrawing(d, w, dir.filePath(QString::fromLatin1(name)));
  }

  QTemporaryDir dir;
};

TEST_F(ObjectUpdatesTest, BoardArcsJoinTheSignalsTheyTouchOrNewOnes)
{
  cLegacyFileWriter w;
  w.AddFrame({1, 16, 21});
  const std::size_t board = w.Add(BoardType);
  // The mark is taken before the first record of a section and handed to CountSection after the
  // last one; a record added outside that span would not belong to the section.
  const std::size_t primitives = w.Mark();
  // A straight wire on a signal layer is no arc, so it stays with the board although arcs on layer
  // 1 move into signals.
  AddStraight(w, 1, 100, 100, 200, 100);
  AddOldArc(w, {1, 1000, 0, 2000, 1000, 2, 0});   // touches GND's wire end
  AddOldArc(w, {1, 5000, 6000, 6000, 5000, 1, 0}); // touches nothing: S$1
  AddOldArc(w, {1, 6000, 5000, 7000, 6000, 2, 0}); // ends on the arc before: S$1 too
  AddOldArc(w, {16, 9000, 500, 9500, 0, 1, 0});    // S$2
  AddOldArc(w, {21, 300, 400, 500, 300, 1, 0});    // not a signal layer: stays
  w.CountSection(board, tSection::BoardPrimitives, primitives);
  const std::size_t signalRuns = w.Mark();
  const std::size_t gnd = w.Add(SignalType);
  w.SetName(gnd, tSignalRec::NameField(), "GND");
  AddStraight(w, 1, 0, 0, 1000, 0);
  w.CountRun(gnd);
  w.CountSection(board, tSection::BoardSignals, signalRuns);
  DrawingObject drawing;
  ASSERT_TRUE(Load(drawing, w, "arcs.brd"));

  tUpdateProgress progress;
  UnifyWiresAndArcs(progress, drawing);
  BoardObject* b = drawing.GetBoard();
  using tEnds = std::vector<std::array<int, 3>>;
  EXPECT_EQ(WireEnds(*b), (tEnds{{{100, 100, 1}}, {{300, 400, 21}}}));
  struct tExpected {
    const char* name;
    tEnds ends;
  };
  // GND keeps its own wire first and gets the touching arc behind it. The new signals follow in
  // the order of the arcs that started them. The second S$1 arc begins at 6000,5000, where the
  // first one ends, and so joins it instead of opening another signal.
  const tExpected expected[] = {
      {"GND", {{{0, 0, 1}}, {{1000, 0, 1}}}},
      {"S$1", {{{5000, 6000, 1}}, {{6000, 5000, 1}}}},
      {"S$2", {{{9000, 500, 16}}}},
  };
  SignalObject signal;
  int count = 0;
  for (bool found = b->FirstSignal(signal); found; found = signal.Next(), ++count) {
    // Keeps the index within the three expected rows if too many signals were made.
    ASSERT_LT(count, 3);
    EXPECT_EQ(signal.GetName(), expected[count].name);
    EXPECT_EQ(WireEnds(signal), expected[count].ends) << expected[count].name;
  }
  EXPECT_EQ(count, 3);
  // The drawing's own run and the board's run together have to make up the stored total.
  EXPECT_EQ(drawing.RecordCount() + b->RecordCount(), long(tDrawingRec(*drawing.record).TotalRecords()));
  // The qualified call gets the memory manager's count; the plain RecordCount above is that of the
  // drawing object.
  EXPECT_EQ(long(tDrawingRec(*drawing.record).TotalRecords()), drawing.cMemoryManager::RecordCount());
}

TEST_F(ObjectUpdatesTest, FlatArcEndsBecomeRoundWhereWideEnoughWiresMeetThem)
{
  struct tCase {
    const char* what;
    int secondHalfWidth;
    bool via;
    bool flat;
  };
  // The arc runs from 0,0 to 1000,1000 with half width 50 and has bit 0x10 set. The first wire
  // always meets it at 0,0 with the same width. At the other end a half width of 50 clears the bit
  // and 20 leaves it set, unless a via lies at 1000,1000, which clears it even with the thin wire.
  const tCase cases[] = {
      {"both ends on wires as wide", 50, false, false},
      {"one end on a thinner wire", 20, false, true},
      {"one end on a via instead", 20, true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter w;
    w.AddFrame({1, 16, 21});
    const std::size_t board = w.Add(BoardType);
    const std::size_t libraries = w.Mark();
    const std::size_t list = w.Add(MacroLibraryType);
    const std::size_t package = w.Add(MacroType);
    w.SetName(package, tMacroRec::NameField(), "P");
    AddStraight(w, 21, -1000, 0, 0, 0);
    AddStraight(w, 21, 1000, 1000, 1000, 2000, c.secondHalfWidth);
    if (c.via) {
      tPrimitive& via = w.Record(w.Add(ViaType));
      SetRecordU32(via, 4, 1000);
      SetRecordU32(via, 8, 1000);
    }
    AddOldArc(w, {21, 0, 0, 1000, 1000, 2, 0x10});
    w.CountRun(package);
    // The items start right behind the list record, hence list + 1. The section covers the records
    // of the package with all its children, whereas the item count set next is the number of
    // packages.
    w.CountSection(list, tSection::ListItems, list + 1);
    tListRec(w.Record(list)).SetItemCount(1);
    w.CountSection(board, tSection::BoardLibraries, libraries);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, w, "caps.brd"));
    tUpdateProgress progress;
    UnifyWiresAndArcs(progress, drawing);
    MacroLibraryObject packages;
    ASSERT_TRUE(drawing.GetBoard()->FirstLibrary(packages));
    MacroObject p;
    ASSERT_TRUE(packages.FirstItem(p));
    WireObject wire;
    bool arcSeen = false;
    for (bool found = p.FirstChild(WireType, wire); found; found = wire.Next()) {
      // The converted arc is a wire record like its two neighbours and is told from them by byte
      // 23. The flag arcSeen makes sure that the loop did check an arc and not just skip
      // everything.
      if (wire.record->bytes[23] < 118)
        continue;
      arcSeen = true;
      EXPECT_EQ((wire.record->bytes[22] & 0x10) != 0, c.flat);
    }
    EXPECT_TRUE(arcSeen);
  }
}

// A board of the packages P1 to P3 with the elements on the packages of used.
cLegacyFileWriter PackageBoard(std::initializer_list<int> used, bool via)
{
  cLegacyFileWriter w;
  w.AddFrame({1, 16});
  const std::size_t board = w.Add(BoardType);
  const std::size_t list = w.Add(MacroLibraryType);
  w.SetName(list, tListRec::LibraryNameField(), "ref");
  // Each package gets one pad, and SO8 also a polygon with three edges on layer 1, which the
  // polygon report looks for.
  for (const char* name : {"P1", "P2", "SO8"}) {
    const std::size_t package = w.Add(MacroType);
    w.SetName(package, tMacroRec::NameField(), name);
    w.SetName(w.Add(PadType), tPadRec::NameField(), "1");
    if (QByteArray(name) == "SO8") {
      const std::size_t polygon = w.Add(PolygonType);
      tPolygonRec(w.Record(polygon)).SetLayer(1);
      w.Add(WireType);
      w.Add(WireType);
      w.Add(WireType);
      // Closes the polygon's run right after its last edge; the package's run is closed later and
      // spans the polygon with its edges.
      w.CountRun(polygon);
    }
    w.CountRun(package);
  }
  w.CountSection(list, tSection::ListItems, list + 1);
  tListRec(w.Record(list)).SetItemCount(3);
  w.CountSection(board, tSection::BoardLibraries, list);
  const std::size_t elements = w.Mark();
  int n = 0;
  // The package numbers count from 1 in list order, and the elements are named in the order of
  // used. With 3 and 1, R1 sits on SO8 and R2 on P1.
  for (int package : used) {
    const std::size_t element = w.Add(ElementType);
    tElementRec(w.Record(element)).SetLibrary(1);
    tElementRec(w.Record(element)).SetPackage(unsigned(package));
    w.SetName(w.Add(ElementExtType), tElementExtRec::NameField(), QByteArray("R") + QByteArray::number(++n));
    w.CountRun(element);
  }
  w.CountSection(board, tSection::BoardElements, elements);
  const std::size_t signalRuns = w.Mark();
  const std::size_t signal = w.Add(SignalType);
  w.SetName(signal, tSignalRec::NameField(), "S");
  // Gives the signal a via and a polygon with two edges that differ in bytes 22 and 23, as
  // material for the flag tests.
  if (via) {
    tViaRec(w.Record(w.Add(ViaType))).SetX(5);
    const std::size_t polygon = w.Add(PolygonType);
    tPrimitive& edge = w.Record(w.Add(WireType));
    edge.bytes[22] = 0x30;
    tPrimitive& hatched = w.Record(w.Add(WireType));
    hatched.bytes[23] = 1;
    w.CountRun(polygon);
  }
  w.CountRun(signal);
  w.CountSection(board, tSection::BoardSignals, signalRuns);
  return w;
}

TEST_F(ObjectUpdatesTest, UnusedPackagesGoAndTheElementsFollowTheirPackages)
{
  struct tCase {
    const char* what;
    std::initializer_list<int> used;
    QStringList left;
    std::vector<int> references;
  };
  // Elements refer to packages by position, so a removal has to renumber them. With P2 gone SO8
  // moves from 3 to 2, and the references 3 and 1 become 2 and 1. Without elements all packages
  // go, but the list itself stays and is still found by FirstLibrary.
  const tCase cases[] = {
      {"the middle one unused", {3, 1}, {"P1", "SO8"}, {2, 1}},
      {"all used", {1, 2, 3}, {"P1", "P2", "SO8"}, {1, 2, 3}},
      {"no elements", {}, {}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, PackageBoard(c.used, false), "unused.brd"));
    RemoveUnusedPackages(*drawing.GetBoard());
    MacroLibraryObject list;
    ASSERT_TRUE(drawing.GetBoard()->FirstLibrary(list));
    QStringList names;
    MacroObject package;
    for (bool found = list.FirstItem(package); found; found = package.Next())
      names.append(package.GetName());
    EXPECT_EQ(names, c.left);
    std::vector<int> references;
    ElementObject element;
    for (bool found = drawing.GetBoard()->FirstElement(element); found; found = element.Next())
      references.push_back(tElementRec(*element.record).Package());
    EXPECT_EQ(references, c.references);
    EXPECT_EQ(long(tDrawingRec(*drawing.record).TotalRecords()), drawing.cMemoryManager::RecordCount());
  }
}

TEST_F(ObjectUpdatesTest, FlagsOfViasPolygonEdgesAndSmashedElementsAndThePolygonReport)
{
  DrawingObject drawing;
  ASSERT_TRUE(Load(drawing, PackageBoard({3, 1}, true), "flags.brd"));
  cUpdateReport report;
  tUpdateProgress progress;
  SetViaExtents(progress, drawing);
  MarkPolygonWires(progress, drawing);
  MarkSmashedObjects(progress, drawing);
  ReportPackagePolygons(progress, drawing);
  SignalObject signal;
  ASSERT_TRUE(drawing.GetBoard()->FirstSignal(signal));
  ViaObject via;
  ASSERT_TRUE(signal.FirstChild(ViaType, via));
  EXPECT_EQ(via.record->bytes[16], 0xF0);
  PolygonObject polygon;
  ASSERT_TRUE(signal.FirstChild(PolygonType, polygon));
  // The first edge had 0x30 in byte 22 and comes out as 0x3F: the low four bits are set and the
  // upper ones kept.
  std::vector<int> styles;
  WireObject edge;
  for (bool found = polygon.FirstChild(WireType, edge); found; found = edge.Next())
    styles.push_back(edge.record->bytes[22]);
  // An edge of kind 1 keeps its style.
  EXPECT_EQ(styles, (std::vector<int>{0x3F, 0x00}));
  ElementObject element;
  std::vector<bool> smashed;
  for (bool found = drawing.GetBoard()->FirstElement(element); found; found = element.Next())
    smashed.push_back(element.IsSmashed());
  // Only the name record: not smashed.
  EXPECT_EQ(smashed, (std::vector<bool>{false, false}));
  // The reported line names the element, its package and the library. R1 is on SO8, which has the
  // polygon; R2 is on P1, which has none, and must not appear.
  ASSERT_FALSE(report.lines.isEmpty());
  EXPECT_TRUE(report.lines.contains("  R1, SO8, ref")) << report.lines.join("\n").toStdString();
  EXPECT_FALSE(report.lines.join("\n").contains("R2"));
}

TEST_F(ObjectUpdatesTest, EmptyAttributeDefinitionsAndEmptyLibrariesGo)
{
  DrawingObject drawing;
  cLegacyFileWriter w = legacyfixtures::SchematicFile();
  ASSERT_TRUE(Load(drawing, w, "defs.sch"));
  struct tCase {
    const char* text;
    const char* part;
    const char* after;
  };
  const tCase cases[] = {{"=ODD", "*", ""}, {"NOSEP", "R1", "NOSEP"}, {"A=1", "*", "A=1"}, {"!X", "IC1", ""}};
  for (const tCase& c : cases) {
    NewObject probe(AttrDefType);
    AttrDefObject definition;
    // The definition works on the record that probe owns, so probe has to live until AddChild is
    // done.
    definition.Bind(nullptr, &probe.OwnRecord(), 1);
    tAttrDefRec::PartNameField().Write(probe.OwnRecord(), c.part);
    tAttrDefRec::DefinitionField().Write(probe.OwnRecord(), c.text);
    // Each definition goes in directly behind the schematic record, ahead of those added before,
    // so they end up in the reverse order of the table.
    ASSERT_TRUE(drawing.GetSchematic()->AddChild(definition, drawing.Locate(drawing.GetSchematic()->record, 1)));
  }
  tUpdateProgress progress;
  RemoveEmptyAttributeDefinitions(progress, drawing);
  QStringList texts;
  AttrDefObject definition;
  for (bool found = drawing.GetSchematic()->FirstChild(AttrDefType, definition); found; found = definition.Next())
    texts.append(QString::fromLatin1(tAttrDefRec::PartNameField().Read(*definition.record) + ":" +
                                     tAttrDefRec::DefinitionField().Read(*definition.record)));
  // A removed definition keeps its record and loses its contents: "!X" and "=ODD" come back as a
  // bare colon, with part and text both empty. A text without an equals sign, such as NOSEP,
  // stays. The AUTHOR entry comes from the loaded file.
  EXPECT_EQ(texts, (QStringList{":", "*:A=1", "R1:NOSEP", ":", "*:AUTHOR=me"}));

  // The schematic's library holds items: it stays.
  RemoveEmptyLibraries(progress, drawing);
  LibraryObject library;
  EXPECT_TRUE(drawing.GetSchematic()->FirstLibrary(library));
}

TEST_F(ObjectUpdatesTest, SmashedInstancesGetTheirPlaceholderTexts)
{
  DrawingObject drawing;
  ASSERT_TRUE(Load(drawing, legacyfixtures::SchematicFile(), "smash.sch"));
  LibraryObject library;
  ASSERT_TRUE(drawing.GetSchematic()->FirstLibrary(library));
  SymbolLibraryObject symbols;
  ASSERT_TRUE(library.GetSymbolLibrary(symbols));
  SymbolObject symbol;
  ASSERT_TRUE(symbols.FirstItem(symbol));
  struct tText {
    const char* text;
    int layer;
  };
  // Upper and lower case make no difference: ">part" yields a RelParType record and ">a" an
  // attribute named A. The texts ">VaLuE", ">NOPE" and "plain" yield no record here.
  const tText texts[] = {{">part", 95}, {">VaLuE", 96}, {">AUTHOR", 97}, {">a", 21}, {">NOPE", 97}, {"plain", 94}};
  for (const tText& t : texts) {
    NewTextObject text;
    const tTextRec rec(*text.record);
    rec.SetX(100);
    rec.SetY(200);
    rec.SetLayer(unsigned(t.layer));
    rec.SetSizeField(40 | (8u << 18) | (1u << 30));
    tTextRec::TextField().Write(*text.record, t.text);
    ASSERT_TRUE(symbol.AddChild(text, nullptr));
  }
  SheetObject sheet;
  ASSERT_TRUE(drawing.GetSchematic()->FirstSheet(sheet));
  PartObject part;
  ASSERT_TRUE(sheet.FirstPart(part));
  InstanceObject first;
  ASSERT_TRUE(part.FirstChild(InstanceType, first));
  const tInstanceRec instance(*first.record);
  instance.SetX(1000);
  instance.SetY(2000);
  instance.SetRotation(0x1000);
  instance.SetSmashed(true);
  // The instance already has an AUTHOR attribute, so the step must replace it and not leave two.
  NewAttributeObject hidden;
  tTextRec::TextField().Write(*hidden.record, "AUTHOR!old");
  ASSERT_TRUE(first.AddChild(hidden, nullptr));

  tUpdateProgress progress;
  SmashPlaceholders(progress, drawing);
  // The step adds and deletes records, so objects bound before it may no longer point at the right
  // ones; the walk down to the instance starts again.
  ASSERT_TRUE(drawing.GetSchematic()->FirstSheet(sheet));
  ASSERT_TRUE(sheet.FirstPart(part));
  ASSERT_TRUE(part.FirstChild(InstanceType, first));
  QStringList made;
  tPrimitive* at = first.FirstChildRecord();
  // Goes through the child records one by one whatever their type, so that the list shows their
  // order and any record too many.
  for (long i = 0; i < first.ChildRecordCount() && at; ++i, at = drawing.Locate(at, 1)) {
    const tTextRec rec(*at);
    made.append(QStringLiteral("%1 %2 %3,%4 L%5 S%6")
                    .arg(at->Type())
                    .arg(QString::fromLatin1(tTextRec::TextField().Read(*at)))
                    .arg(rec.X())
                    .arg(rec.Y())
                    .arg(rec.Layer())
                    .arg(rec.SizeField()));
  }
  // The symbol texts also had bit 30 set in their size field; the texts made from them are
  // expected without it. For the positions, the text at 100,200 on the mirrored instance at
  // 1000,2000 gives x = 1000 - 100 and y = 2000 + 200.
  const QString size = QString::number(40 | (8u << 18));
  // Mirrored: x turns about the instance, layer 21 goes to 22; the hidden AUTHOR goes.
  EXPECT_EQ(made, (QStringList{QStringLiteral("%1  900,2200 L95 S%2").arg(RelParType).arg(size),
                               QStringLiteral("%1 AUTHOR  900,2200 L97 S%2").arg(AttributeType).arg(size),
                               QStringLiteral("%1 A  900,2200 L22 S%2").arg(AttributeType).arg(size)}));
  EXPECT_TRUE(tInstanceRec(*first.record).Smashed());
  // The second instance was not smashed: it gets nothing.
  ASSERT_TRUE(first.Next());
  EXPECT_EQ(first.RecordCount(), 1);
  EXPECT_EQ(long(tDrawingRec(*drawing.record).TotalRecords()), drawing.cMemoryManager::RecordCount());
}

TEST_F(ObjectUpdatesTest, LayerNamesWithAnAtTakeADollarWithoutEverSharingAName)
{
  // Forty names, one for each replacement character in the order in which they are tried. Together
  // with $X they leave no free name for the last case.
  QStringList all40;
  for (const QChar c : QStringLiteral("#%!?0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    all40.append(c + QStringLiteral("X"));
  struct tCase {
    const char* what;
    QStringList names;
    QStringList after;
    bool ok;
  };
  // The layer with the @ gets the dollar name, and a layer that already has that name moves aside.
  // With #X and %X taken too, the old $X becomes !X. Names are compared without regard to case, so
  // $KEEP is in the way of $Keep, but it keeps its own spelling as #KEEP. If nothing is free, all
  // the names stay as they were and a message is shown.
  const tCase cases[] = {
      {"free name", {"@Keep"}, {"$Keep"}, true},
      {"taken in other case", {"@Keep", "$KEEP"}, {"$Keep", "#KEEP"}, true},
      {"the first free replacement", {"@X", "$X", "#X", "%X"}, {"$X", "!X", "#X", "%X"}, true},
      {"a name of one character", {"@", "$"}, {"$", "#"}, true},
      {"no replacement free", QStringList{"@X", "$X"} + all40, QStringList{"@X", "$X"} + all40, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter w;
    std::vector<int> numbers;
    for (int i = 0; i < c.names.size(); ++i)
      numbers.push_back(100 + i);
    w.Add(SkippedType);
    w.Add(SkippedType);
    w.Add(GridType);
    for (int i = 0; i < c.names.size(); ++i) {
      const std::size_t layer = w.Add(LayerType);
      tLayerRec(w.Record(layer)).SetNumber(unsigned(100 + i));
      w.SetName(layer, tLayerRec::NameField(), c.names[i].toLatin1());
    }
    // Counted before the board record is added, so that the frame ends with the last layer.
    w.CountSection(0, tSection::Frame, 1);
    w.Add(BoardType);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, w, "at.brd"));
    cMessageAnswers messages;
    bool ok = false;
    {
      // The inner block ends the report's life before the messages are compared, while the message
      // collector outlives it.
      cUpdateReport report;
      tUpdateProgress progress;
      ok = ResolveLayerNameConflicts(progress, drawing);
    }
    EXPECT_EQ(ok, c.ok);
    QStringList after;
    LayerObject layer;
    for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
      after.append(layer.GetName());
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(messages.Texts(),
              c.ok ? QStringList{} : QStringList{"Can't resolve conflicting layer names (@X and $X)!"});
  }
}

TEST_F(ObjectUpdatesTest, NewLayersJoinSchematicsAndLibrariesButNotBoards)
{
  struct tCase {
    const char* what;
    int top;
    const char* name;
    std::vector<int> layers;
  };
  // Layer 94 is there from the start and must not be added a second time.
  const std::vector<int> added{1, 88, 89, 91, 92, 93, 94, 95, 96, 97, 98};
  const tCase cases[] = {
      {"schematic", SchematicType, "new.sch", added},
      {"board", BoardType, "new.brd", {1, 94}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter w;
    tDrawingRec(w.Header()).SetVersion(0x0500);
    w.AddFrame({1, 94});
    w.Add(c.top);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, w, c.name));
    // The layer that is there keeps its colour.
    LayerObject layer;
    for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
      if (layer.ordinal == 94)
        layer.record->bytes[6] = 3;
    tUpdateProgress progress;
    ASSERT_TRUE(UpdateLegacyDrawing(progress, drawing));
    std::vector<int> numbers;
    QStringList names;
    for (bool found = drawing.FirstLayer(layer); found; found = layer.Next()) {
      numbers.push_back(layer.ordinal);
      if (layer.ordinal == 94)
        EXPECT_EQ(layer.record->bytes[6], 3);
      // The name is too long for its field, so the record holds a mark and the text lies in the
      // long string area. On the board layers 88 and 93 do not turn up, and these checks do not
      // run; the comparison of the numbers after the loop covers their presence or absence.
      if (layer.ordinal == 88) {
        EXPECT_EQ(layer.GetName(), "SimResults");
        EXPECT_EQ(layer.record->bytes[15], LongStringMark);
      }
      if (layer.ordinal == 93)
        EXPECT_FALSE(tLayerRec(*layer.record).Visible());
    }
    EXPECT_EQ(numbers, c.layers);
    EXPECT_EQ(long(tDrawingRec(*drawing.record).TotalRecords()), drawing.cMemoryManager::RecordCount());
  }
}

} // namespace
} // namespace objectupdatetests
} // namespace Update60Functions

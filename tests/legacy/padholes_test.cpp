/*
 * Tests the step that turns pads and vias without an annular ring into holes, by building drawings
 * record by record, loading them, running ReplaceBadPadsAndVias and comparing two things: the
 * drawing rendered as short text lines and the report's lines. The text helpers walk the loaded
 * objects in record order, so the expected lists also fix where a new hole lands and how contact
 * numbers move. Lengths are in 0.1 micrometre, so 8000 is 0.8 mm. The last test takes the longer
 * way, patching bytes of an old board file and running the full conversion on it.
 */
#include "conversioncheck.h"
#include "drawingfixtures.h"
#include "legacy/connecttables.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyrules.h"
#include "legacy/padholes.h"
#include "legacy/updatereport.h"
#include "legacyloading.h"
#include "shortfixtures.h"

#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Update60Functions {
namespace padholetests {
namespace {

using namespace drawingfixtures;
using libraryfixtures::tDeviceSetSpec;
using libraryfixtures::tItemSpec;
using libraryfixtures::tLibrarySpec;

// Each heading is one entry of the report's lines in spite of its line breaks, so it has to match
// to the character, column titles included. An empty entry follows it, then one entry for each pad
// or via.
const char* const replacedHeading =
    "The following pads had a diameter that was smaller than their drill\nand thus have "
    "been replaced with 'holes':\n\n   Library      Package      Pad";
// Used for a board, where a signal holds the pad. The pad stays a pad and is only listed, with the
// element and signal that keep it.
const char* const signalsHeading =
    "The following pads have a diameter that is smaller than their drill\nand should be "
    "replaced with 'holes'. However, since these pads are\nconnected to signals this "
    "can't be done automatically:\n\n   Library      Package      Pad      Element  Signal";
// The library's counterpart, where a device's connect table holds the pad. The Device column shows
// the name of the device set: the expected line has IC, not the device N.
const char* const pinsHeading =
    "The following pads have a diameter that is smaller than their drill\nand should be "
    "replaced with 'holes'. However, since these pads are\nconnected to pins this can't be "
    "done automatically:\n\n   Library      Device       Package  Pad";
const char* const viasHeading =
    "The following vias had a diameter that was smaller than their drill\nand thus have been "
    "replaced with 'holes':\n\n   Signal   Position";

// A pad with its whole drill and diameter in 0.1 micrometre.
void AddDrilledPad(cLegacyFileWriter& w, const QByteArray& name, std::int32_t x, std::int32_t y,
                   std::int32_t drill, std::int32_t diameter)
{
  libraryfixtures::AddPad(w, name, x, y);
  // The pad just added is the last record written, so Mark() - 1 finds it and the two sizes are
  // overwritten in place. This holds only while AddPad leaves the pad as the last record it
  // writes.
  const tPadRec pad(w.Record(w.Mark() - 1));
  pad.SetDrill(drill);
  pad.SetDiameter(diameter);
}

// Adds a via to the signal being written and then gives it its own drill and diameter, in the same
// way as AddDrilledPad.
void AddViaOf(cLegacyFileWriter& w, std::int32_t x, std::int32_t y, std::int32_t drill, std::int32_t diameter)
{
  AddVia(w, x, y);
  const tViaRec via(w.Record(w.Mark() - 1));
  via.SetDrill(drill);
  via.SetDiameter(diameter);
}

// Gives position and drill only, as a hole has no diameter of its own: a replaced pad at (1000
// 2000) with drill 8000 reads "hole 1000 2000 8000".
QString HoleText(tPrimitive& hole)
{
  const tHoleRec rec(hole);
  return QStringLiteral("hole %1 %2 %3").arg(rec.X()).arg(rec.Y()).arg(rec.Drill());
}

// The contacts and holes of a package in record order.
QString PackageText(MacroObject& package)
{
  QStringList items;
  tPrimitive* at = package.record;
  // The count includes the package's own record, where the walk starts, so there is one move fewer
  // than there are records. Other record types in the package are passed over in silence.
  for (long i = 1; i < package.RecordCount() && at; ++i) {
    at = package.MoveRecord(at, 1);
    if (!at)
      break;
    if (at->Type() == HoleType) {
      items.append(HoleText(*at));
    } else if (at->Type() == PadType || at->Type() == SmdType) {
      // The pad's view reads the name of an smd as well, so one branch serves both kinds of
      // contact. Holes are handled before it because they carry no name.
      const tPadRec pad(*at);
      items.append(QStringLiteral("%1 %2")
                       .arg(at->Type() == PadType ? "pad" : "smd")
                       .arg(QString::fromLatin1(pad.Name())));
    }
  }
  return package.GetName() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
}

// What the step may change on a board: its packages, its own holes and the connect
// records and vias of its signals.
QStringList BoardText(BoardObject& board)
{
  // The order of the lines is packages, holes of the board, signals, and the expected lists of the
  // cases have to follow it.
  QStringList text;
  MacroLibraryObject list;
  for (bool found = board.FirstLibrary(list); found; found = list.Next()) {
    MacroObject package;
    for (bool more = list.FirstItem(package); more; more = package.Next())
      text.append(PackageText(package));
  }
  // Only the board's direct children are visited here, which a replaced via becomes. The prefix
  // sets them apart from holes inside a package, which PackageText lists.
  HoleObject hole;
  for (bool found = board.FirstChild(HoleType, hole); found; found = hole.Next())
    text.append(QStringLiteral("board ") + HoleText(*hole.record));
  SignalObject signal;
  for (bool found = board.FirstSignal(signal); found; found = signal.Next()) {
    // Connect records come first as element.contact, both numbers counted from 1, then the vias. A
    // signal that has lost its last item still gives a line, such as "GND: " with nothing behind
    // the blank.
    QStringList items;
    ConnectObject connect;
    for (bool more = signal.FirstChild(ConnectType, connect); more; more = connect.Next()) {
      const tConnectRec rec(*connect.record);
      items.append(QStringLiteral("%1.%2").arg(rec.Element()).arg(rec.Contact()));
    }
    ViaObject via;
    for (bool more = signal.FirstChild(ViaType, via); more; more = via.Next())
      items.append(QStringLiteral("via %1 %2").arg(tViaRec(*via.record).X()).arg(tViaRec(*via.record).Y()));
    text.append(signal.GetName() + QStringLiteral(": ") + items.join(QStringLiteral(", ")));
  }
  return text;
}

// The packages of every library and the connected contacts of every device's table.
QStringList LibraryText(LibraryObject& library)
{
  QStringList text;
  MacroLibraryObject packages;
  if (library.GetPackageLibrary(packages)) {
    MacroObject package;
    for (bool more = packages.FirstItem(package); more; more = package.Next())
      text.append(PackageText(package));
  }
  DeviceLibraryObject sets;
  // A library may have no list of device sets at all, and then its packages are the whole text.
  if (!library.GetDeviceLibrary(sets))
    return text;
  DeviceSetObject set;
  for (bool found = sets.FirstItem(set); found; found = set.Next()) {
    DeviceObject device;
    for (bool more = set.FirstDevice(device); more; more = device.Next()) {
      cContactMap map;
      // A table that can't be read gives an empty text after the colon instead of dropping the
      // device, so the number of lines still shows that the device is there.
      const QString entries = ReadConnectTable(device, map) ? ContactMapText(map) : QString();
      text.append(
          QStringLiteral("%1/%2: %3").arg(set.GetName(), device.GetName(), entries));
    }
  }
  return text;
}

// Builds a board with one library named "ref", the name expected in the report's first column. An
// empty vector leaves a library without packages, for the cases about vias.
tBoardSpec PadBoard(std::vector<tItemSpec> packages)
{
  tBoardSpec spec;
  for (int layer : {1, 16, 17, 20, 21})
    spec.layers.push_back({layer, QByteArray()});
  tPackageListSpec list;
  list.name = "ref";
  list.packages = std::move(packages);
  spec.libraries.push_back(list);
  return spec;
}

class PadHolesTest : public ::testing::Test {
protected:
  bool Load(DrawingObject& drawing, const cLegacyFileWriter& w, const char* name)
  {
    return LoadWrittenDrawing(drawing, w, dir.filePath(QString::fromLatin1(name)));
  }

  // Compares the counts kept in the drawing with the records really stored. Replacing a pad
  // removes one record and adds another in a different place, so a count missed along the way
  // would show here.
  static void ExpectCountsAgree(DrawingObject& drawing)
  {
    AnyObject* top = drawing.GetTopObject();
    ASSERT_NE(top, nullptr);
    // The qualified call asks the store for its total. The plain RecordCount() below gives only
    // the drawing object's own part, which together with the top object's must make up the same
    // total.
    const long stored = drawing.cMemoryManager::RecordCount();
    EXPECT_EQ(long(tDrawingRec(*drawing.record).TotalRecords()), stored);
    EXPECT_EQ(drawing.RecordCount() + top->RecordCount(), stored);
  }

  QTemporaryDir dir;
};

TEST_F(PadHolesTest, BoardPadsAndViasWithoutRingBecomeHolesUnlessASignalUsesThePad)
{
  struct tCase {
    const char* what;
    tBoardSpec board;
    QStringList after;
    QStringList report;
  };
  std::vector<tCase> cases;
  {
    // A diameter equal to the drill already counts as having no ring: 8000 against 8000 is
    // replaced, not just smaller values.
    tCase c{
        "a free pad of 0.8 mm in a 0.8 mm drill",
        PadBoard({{"TP", "", [](cLegacyFileWriter& w) { AddDrilledPad(w, "1", 1000, 2000, 8000, 8000); }}}),
        {"TP: hole 1000 2000 8000"},
        {replacedHeading, "", "   ref          TP           1"}};
    cases.push_back(c);
  }
  {
    // Pad 1 is used by E1 in GND; every replacement starts a new pass that meets it
    // again.
    tCase c{"a connected pad among replaced ones",
            PadBoard({{"P", "",
                       [](cLegacyFileWriter& w) {
                         // Its diameter of 6000 is below the drill of 8000, but the signal keeps
                         // it. The list of connected pads comes before the list of replaced ones,
                         // with an empty entry between them.
                         AddDrilledPad(w, "1", 0, 0, 8000, 6000);
                         AddDrilledPad(w, "2", 25400, 0, 8000, 8000);
                         AddDrilledPad(w, "3", 50800, 0, 8000, 8000);
                       }}}),
            {"P: pad 1, hole 25400 0 8000, hole 50800 0 8000", "GND: 1.1"},
            {signalsHeading, "", "   ref          P            1        E1       GND", "", replacedHeading,
             "", "   ref          P            2", "   ref          P            3"}};
    // The third value is the number of the package the element is placed from, counted from 1.
    c.board.elements.push_back({"E1", "", 1, 0, 0, 0, 0, {}});
    c.board.boardSignals.push_back({"GND", {{{1, 1}}}, {}});
    cases.push_back(c);
  }
  {
    // Contact 3 of E1 becomes contact 2 with the pad before it gone; E2 is placed from
    // another package and keeps its numbers.
    tCase c{"the contacts behind a replaced pad",
            PadBoard({{"P", "",
                       [](cLegacyFileWriter& w) {
                         // Once this pad is gone the smd moves from contact 2 to 1 and pad 3 from
                         // contact 3 to 2. The hole goes behind the remaining contacts, so it
                         // takes no number among them.
                         AddDrilledPad(w, "1", 0, 0, 8000, 8000);
                         AddTopSmd(w, "2", 25400, 0);
                         AddDrilledPad(w, "3", 50800, 0, 8000, 16000);
                       }},
                      {"Q", "",
                       [](cLegacyFileWriter& w) {
                         for (const char* name : {"1", "2", "3"})
                           AddDrilledPad(w, name, 0, 0, 8000, 16000);
                       }}}),
            {"P: smd 2, pad 3, hole 0 0 8000", "Q: pad 1, pad 2, pad 3", "S: 1.2", "T: 2.3"},
            {replacedHeading, "", "   ref          P            1"}};
    c.board.elements.push_back({"E1", "", 1, 0, 0, 0, 0, {}});
    c.board.elements.push_back({"E2", "", 2, 0, 0, 0, 0, {}});
    // Element 1, contact 3 has to become 1.2, or the signal would point past the package's two
    // remaining contacts. Signal T names contact 3 of element 2, whose package Q has lost nothing,
    // and stays 2.3.
    c.board.boardSignals.push_back({"S", {{{1, 3}}}, {}});
    c.board.boardSignals.push_back({"T", {{{2, 3}}}, {}});
    cases.push_back(c);
  }
  {
    // The report picks a unit for each coordinate by itself: 100000 is 10 mm, while 254000 is 25.4
    // mm and is written as 1000mil. The signal GND stays, now empty.
    tCase c{"a via of 0.6 mm in a 0.6 mm drill",
            PadBoard({}),
            {"board hole 100000 254000 6000", "GND: ", "N$1: via 0 0"},
            {viasHeading, "", "   GND      (10mm 1000mil)"}};
    c.board.boardSignals.push_back(
        {"GND", {}, [](cLegacyFileWriter& w) { AddViaOf(w, 100000, 254000, 6000, 6000); }});
    // A diameter of 6200 around a drill of 6000 leaves a ring of 0.01 mm, which is enough for the
    // via to stay.
    c.board.boardSignals.push_back({"N$1", {}, [](cLegacyFileWriter& w) { AddViaOf(w, 0, 0, 6000, 6200); }});
    cases.push_back(c);
  }
  {
    // Smds have no drill: their fields at the drill's place say nothing.
    tCase c{"a package of smds only",
            PadBoard({{"SO", "",
                       [](cLegacyFileWriter& w) {
                         libraryfixtures::AddSmd(w, "1", 0, 0);
                         libraryfixtures::AddSmd(w, "2", 10000, 0);
                       }}}),
            {"SO: smd 1, smd 2"},
            {}};
    cases.push_back(c);
  }
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, BoardFile(c.board), "holes.brd"));
    // The step isn't handed the report, so the report has to exist before the call for its lines
    // to be collected. A new one for each case keeps the lines of one case out of the next.
    cUpdateReport report;
    tUpdateProgress progress;
    EXPECT_TRUE(ReplaceBadPadsAndVias(progress, drawing));
    EXPECT_EQ(BoardText(*drawing.GetBoard()), c.after);
    EXPECT_EQ(report.lines, c.report);
    ExpectCountsAgree(drawing);
  }
}

// Pads whose ring is narrower than the design rules ask for are left as they are and lead to one
// paragraph for the whole board, however many there are.
TEST_F(PadHolesTest, PadsTheRulesWillWidenAreReportedOnceUnlessTheBoardIsLoadedForOutput)
{
  const char* const paragraph =
      "THIS BOARD CONTAINS PADS THAT HAVE AN ANNULAR RING THAT IS SMALLER THAN\nTHE VALUE THAT "
      "WILL RESULT FROM THE DESIGN RULES (THESE PADS WILL BE\nLARGER THAN IN VERSION 3.5). "
      "PLEASE CHECK IF THIS IS OK AND ADJUST\nYOUR DESIGN RULES IF NECESSARY!";
  struct tRing {
    double ratio;
    std::int32_t minimum, maximum;
  };
  // The ratio gives 0.25 * 8000 = 2000 for a drill of 0.8 mm, which the minimum raises to 2540.
  // The ruled diameter is therefore 8000 + 2 * 2540 = 13080, so 12000 and 13000 are too narrow and
  // 13080 is just enough. With "none" the rules add nothing to the drill.
  const tRing usual{0.25, 2540, 5080}, none{0.0, 0, 0};
  struct tCase {
    const char* what;
    // Diameters of pads drilled 0.8 mm.
    std::vector<std::int32_t> diameters;
    tRing top, bottom;
    bool forOutput;
    QStringList report;
  };
  const tCase cases[] = {
      // 0.8 mm with at least 0.254 mm on both sides: 1.308 mm.
      {"two pads narrower than their rules", {12000, 13000}, usual, usual, false, {paragraph}},
      {"a pad as wide as its rules", {13080}, usual, usual, false, {}},
      {"only the bottom rules widen", {12000}, none, usual, false, {paragraph}},
      {"loaded for output", {12000}, usual, usual, true, {}},
      // A pad without a ring is replaced, not measured.
      {"a pad without a ring",
       {8000},
       usual,
       usual,
       false,
       {replacedHeading, "", "   ref          P            1"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The lambda below captures this vector by value, so the fill function owns the diameters it
    // writes.
    const std::vector<std::int32_t> diameters = c.diameters;
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing,
                     BoardFile(PadBoard({{"P", "",
                                          [diameters](cLegacyFileWriter& w) {
                                            int n = 0;
                                            for (std::int32_t d : diameters)
                                              AddDrilledPad(w, QByteArray::number(++n), 0, 0, 8000, d);
                                          }}})),
                     "rings.brd"));
    // The rules belong to the loaded drawing and have to be set before the step runs, because it
    // measures the pads against them. Top and bottom are set apart so that one case can let a
    // single side ask for the wider pad.
    tDesignRules& rules = drawing.DesignRules();
    rules.SetReal(tDesignRules::rvPadTop, c.top.ratio);
    rules.SetInt(tDesignRules::rlMinPadTop, c.top.minimum);
    rules.SetInt(tDesignRules::rlMaxPadTop, c.top.maximum);
    rules.SetReal(tDesignRules::rvPadBottom, c.bottom.ratio);
    rules.SetInt(tDesignRules::rlMinPadBottom, c.bottom.minimum);
    rules.SetInt(tDesignRules::rlMaxPadBottom, c.bottom.maximum);
    cUpdateReport report;
    tUpdateProgress progress;
    progress.forOutput = c.forOutput;
    EXPECT_TRUE(ReplaceBadPadsAndVias(progress, drawing));
    EXPECT_EQ(report.lines, c.report);
  }
}

// Device set IC with gate A on a symbol of three pins; device N on package DIL.
tLibrarySpec PadLibrary(std::vector<unsigned> entries, std::function<void(cLegacyFileWriter&)> pads)
{
  // The position of an entry in the device's table is the contact's number and its value is the
  // gate and pin: 0x12 in second place connects contact 2 to pin 2 of gate 1. Zero leaves the
  // contact unconnected.
  tLibrarySpec spec;
  tDeviceSetSpec set;
  set.name = "IC";
  set.gates = {{"A", 1, 0, 0, 0, 0}};
  set.devices.push_back({"N", 1, QByteArray(), std::move(entries), 0});
  // A device on the other package, whose table must not change.
  set.devices.push_back({"M", 2, QByteArray(), {0x11, 0x12}, 0});
  spec.deviceSets.push_back(set);
  spec.symbols.push_back(libraryfixtures::SymbolOfPins("S", 3));
  spec.packages.push_back({"DIL", "", std::move(pads)});
  spec.packages.push_back({"SO", "", [](cLegacyFileWriter& w) {
                             AddDrilledPad(w, "1", 0, 0, 8000, 16000);
                             AddDrilledPad(w, "2", 0, 0, 8000, 16000);
                           }});
  return spec;
}

// In a library the connect tables of the devices decide, not signals: a pad that a device on the
// package uses is kept and reported.
TEST_F(PadHolesTest, LibraryPadsWithoutRingBecomeHolesUnlessADeviceConnectsThem)
{
  const auto fourPads = [](cLegacyFileWriter& w) {
    AddDrilledPad(w, "1", 0, 0, 8000, 16000);
    AddDrilledPad(w, "2", 25400, 0, 8000, 8000);
    AddDrilledPad(w, "3", 50800, 0, 8000, 16000);
    AddDrilledPad(w, "4", 76200, 0, 8000, 16000);
  };
  struct tCase {
    const char* what;
    tLibrarySpec library;
    QStringList after;
    QStringList report;
  };
  std::vector<tCase> cases;
  // Entries are (gate << 4) | pin.
  cases.push_back({"a pad a device connects to gate 1, pin 2",
                   PadLibrary({0x11, 0x12, 0x13, 0}, fourPads),
                   {"DIL: pad 1, pad 2, pad 3, pad 4", "SO: pad 1, pad 2", "IC/N: 1>1.1 2>1.2 3>1.3",
                    "IC/M: 1>1.1 2>1.2"},
                   {pinsHeading, "", "   lib          IC           DIL      2"}});
  // The contacts behind the removed one move down once, in every device on the package.
  cases.push_back({"a pad no device connects",
                   PadLibrary({0x11, 0, 0x12, 0x13}, fourPads),
                   {"DIL: pad 1, pad 3, pad 4, hole 25400 0 8000", "SO: pad 1, pad 2",
                    "IC/N: 1>1.1 2>1.2 3>1.3", "IC/M: 1>1.1 2>1.2"},
                   {replacedHeading, "", "   lib          DIL          2"}});
  {
    // Without device sets there is no table that could hold a pad, so the pad without a ring in
    // each package is replaced. The expected lists are filled in below.
    tCase c{"a library without device sets", PadLibrary({}, fourPads), {}, {}};
    c.library.deviceList = false;
    // The package's only contact goes, which must leave a package with just the hole. The hole
    // takes the drill of 9000 from the pad.
    c.library.packages[1].fill = [](cLegacyFileWriter& w) { AddDrilledPad(w, "9", 5, 6, 9000, 9000); };
    c.after = QStringList{"DIL: pad 1, pad 3, pad 4, hole 25400 0 8000", "SO: hole 5 6 9000"};
    c.report =
        QStringList{replacedHeading, "", "   lib          DIL          2", "   lib          SO           9"};
    cases.push_back(c);
  }
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, libraryfixtures::LibraryFile(c.library), "holes.lbr"));
    cUpdateReport report;
    tUpdateProgress progress;
    EXPECT_TRUE(ReplaceBadPadsAndVias(progress, drawing));
    EXPECT_EQ(LibraryText(*drawing.GetLibrary()), c.after);
    EXPECT_EQ(report.lines, c.report);
    ExpectCountsAgree(drawing);
  }
}

// The step has to go through the schematic's libraries one by one. Both hold the same package, so
// only the library names in the report tell the two replacements apart.
TEST_F(PadHolesTest, EveryLibraryOfASchematicLosesItsPadsWithoutRing)
{
  tSchematicSpec spec;
  for (const char* name : {"first", "second"}) {
    tLibrarySpec library;
    library.name = name;
    library.deviceList = false;
    library.packages.push_back({"P", "", [](cLegacyFileWriter& w) {
                                  AddDrilledPad(w, "1", 0, 0, 8000, 16000);
                                  // With a diameter of 9000 in a drill of 10000 the hole is made
                                  // as wide as the drill, not the pad.
                                  AddDrilledPad(w, "2", 100, 200, 10000, 9000);
                                }});
    spec.libraries.push_back(library);
  }
  spec.sheets.push_back({});
  DrawingObject drawing;
  ASSERT_TRUE(Load(drawing, SchematicFile(spec), "holes.sch"));
  cUpdateReport report;
  tUpdateProgress progress;
  EXPECT_TRUE(ReplaceBadPadsAndVias(progress, drawing));
  QStringList after;
  LibraryObject library;
  for (bool found = drawing.GetSchematic()->FirstLibrary(library); found; found = library.Next())
    after += LibraryText(library);
  EXPECT_EQ(after, (QStringList{"P: pad 1, hole 100 200 10000", "P: pad 1, hole 100 200 10000"}));
  EXPECT_EQ(report.lines, (QStringList{replacedHeading, "", "   first        P            2",
                                       "   second       P            2"}));
  ExpectCountsAgree(drawing);
}

// Copies the contents of the whole store in record order, so that two calls can be compared to
// prove that nothing changed in between, neither a byte nor the number or order of the records.
QByteArray StoreBytes(DrawingObject& drawing)
{
  QByteArray bytes;
  tPrimitive* at = drawing.FirstRecord();
  for (long i = 0, n = drawing.cMemoryManager::RecordCount(); i < n && at; ++i, at = drawing.NextRecord(at))
    bytes.append(reinterpret_cast<const char*>(at->bytes), RecordSize);
  return bytes;
}

// A replacement that finds no room for its hole must leave the old record in place. Otherwise the
// drawing would lose a pad or via and have nothing for it.
TEST_F(PadHolesTest, WithoutRoomForTheHolesThePadsAndViasStay)
{
  const auto freePad = [](cLegacyFileWriter& w) { AddDrilledPad(w, "1", 0, 0, 8000, 8000); };
  tBoardSpec board = PadBoard({{"TP", "", freePad}});
  board.boardSignals.push_back({"GND", {}, [](cLegacyFileWriter& w) { AddViaOf(w, 0, 0, 6000, 6000); }});
  tBoardSpec viaOnly = board;
  viaOnly.libraries[0].packages[0].fill = [](cLegacyFileWriter& w) {
    AddDrilledPad(w, "1", 0, 0, 8000, 16000);
  };
  // Without device sets nothing connects the pad, so the step really tries to replace it.
  tLibrarySpec library = PadLibrary({}, freePad);
  library.deviceList = false;
  const struct {
    const char* what;
    cLegacyFileWriter file;
    const char* name;
  } cases[] = {{"a board", BoardFile(board), "full.brd"},
               {"a library", libraryfixtures::LibraryFile(library), "full.lbr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cTightDrawing drawing;
    ASSERT_TRUE(Load(drawing, c.file, c.name));
    MacroLibraryObject list;
    MacroObject package;
    if (BoardObject* top = drawing.GetBoard())
      ASSERT_TRUE(top->FirstLibrary(list));
    else
      ASSERT_TRUE(drawing.GetLibrary()->GetPackageLibrary(list));
    ASSERT_TRUE(list.FirstItem(package));
    // Holes elsewhere in the package until the store is full.
    drawing.noMoreArrays = true;
    cMessageAnswers messages;
    bool full = false;
    // The limit of 100 keeps the loop from running on if the store never refuses a hole. The check
    // behind it then fails the test, as the rest means nothing with room left.
    for (int i = 0; i < 100 && !full; ++i) {
      NewHoleObject hole;
      tHoleRec(hole.OwnRecord()).SetDrill(20000);
      full = !package.AddChild(hole, nullptr);
    }
    ASSERT_TRUE(full);
    // Filling the store may have shown messages of its own. They are dropped here so that the
    // comparison below sees only those of the step.
    messages.Clear();
    const QByteArray before = StoreBytes(drawing);
    cUpdateReport report;
    tUpdateProgress progress;
    EXPECT_TRUE(ReplaceBadPadsAndVias(progress, drawing));
    // The board has both a pad and a via to replace, yet the message comes once. The step still
    // returns true, and the report stays empty because nothing was replaced.
    EXPECT_EQ(messages.Texts(), QStringList{"Out of memory!"});
    EXPECT_EQ(StoreBytes(drawing), before);
    EXPECT_EQ(report.lines, QStringList());
  }
}

// Gives the test a suite name of its own on the shared fixture, which brings ConvertBytes,
// CheckDesign, the messages and the report.
class PadHolesConversionTest : public cConversionTest {};

// A board of 2.60 whose test point pad, used by GND, and one of GND's vias have a
// diameter no larger than their drill: the pad stays and is listed, the via becomes a
// hole of the board; the design loads without a warning and round-trips.
TEST_F(PadHolesConversionTest, AnOldBoardKeepsItsConnectedPadAndLosesItsViaWithoutRing)
{
  cShortRecordWriter writer = shortfixtures::BoardFile(60);
  int pads = 0, vias = 0;
  for (std::size_t i = 0; i < std::size_t(writer.RecordCount()); ++i) {
    cShortRecordWriter::tRecord& record = writer.Record(i);
    // The test point's pad (60 around 30) and the round via at (700 500).
    if (record[0] == 3 && record[8] == 60 && record[4] == 0 && record[6] == 0) {
      // Byte 8 holds the diameter and byte 9 the drill, so the copy makes both 30 and leaves the
      // pad without a ring. The via below is changed in the same way.
      writer.Put8(i, 8, record[9]);
      ++pads;
    } else if (record[0] == 45 && record[10] == 1) {
      writer.Put8(i, 8, record[9]);
      ++vias;
    }
  }
  // Exactly one record of each kind must have matched. If the board fixture changes so that the
  // conditions miss, the test stops here instead of converting a board with nothing to replace.
  ASSERT_EQ(pads, 1);
  ASSERT_EQ(vias, 1);
  // The unchanged board gives the numbers of vias and holes to compare with. It has to be
  // converted first, because the report checked at the end is that of the latest conversion.
  const QString plain = ConvertBytes(shortfixtures::BoardFile(60).Bytes(), QStringLiteral("plain.brd"));
  const QString text = ConvertBytes(writer.Bytes(), QStringLiteral("old.brd"));
  ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(CheckDesign(text, QStringLiteral("new.brd")).toStdString(), "");
  EXPECT_TRUE(text.contains(QLatin1String("<pad name=\"TP\""))) << text.toStdString();
  // One via fewer and one hole more than in the plain board, whatever other vias and holes the
  // fixture contains.
  EXPECT_EQ(text.count(QLatin1String("<via ")), plain.count(QLatin1String("<via ")) - 1);
  EXPECT_EQ(text.count(QLatin1String("<hole ")), plain.count(QLatin1String("<hole ")) + 1);
  const char* const lines[] = {"connected to signals this can't be done automatically:",
                               "   RES          TP           TP       TP1      GND",
                               "The following vias had a diameter that was smaller than their drill",
                               "   GND      (700mil 500mil)"};
  for (const char* line : lines)
    EXPECT_TRUE(report.contains(QLatin1String(line))) << line << "\n" << report.toStdString();
}

} // namespace
} // namespace padholetests
} // namespace Update60Functions

/*
 * Builds small legacy libraries, schematics and boards in memory, writes them to disk, loads them
 * and runs the library consistency steps of the update on the loaded records. The steps write
 * collected pin/pad tables into device sets, merge or rename library objects that share a name,
 * and clear package indices that point past the library. Results are read back as plain text lists
 * or index pairs, so an expectation shows both the content and the order of the records. Messages
 * to the user and lines of the update report are checked as separate channels. Most tests that
 * change records also compare the drawing's stored record counts with the tree afterwards.
 */
#include "conversioncheck.h"
#include "drawingfixtures.h"
#include "legacy/legacyobjects.h"
#include "legacy/libraryconsistency.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "legacyloading.h"

#include "file_contents.h"
#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace Update60Functions {
namespace libraryconsistencytests {
namespace {

using namespace drawingfixtures;
using libraryfixtures::SymbolOfPins;
using libraryfixtures::tDeviceSetSpec;
using libraryfixtures::tItemSpec;
using libraryfixtures::tLibrarySpec;

// Compared with whole entries of the report's lines, so the paragraph has to be one entry with the
// line break inside it and match to the letter.
const char* const renamedParagraph =
    "This file contained library objects with the same names,\nwhich have been renamed "
    "by adding the '@' character and\na number to their existing name.";

// Numbers start at 1, and deviceSet counts every set of the library, including those without
// devices. In a library with X, EMPTY and Y, the set Y is 3.
struct tMapSpec {
  int library;
  int deviceSet;
  // (contact, gate, pin)
  std::vector<std::array<int, 3>> entries;
};

// The collected maps handed to the table step as the record tree check hands them.
bool WriteCollectedTables(DrawingObject& drawing, const std::vector<tMapSpec>& specs)
{
  cRecordTreeCheck check(drawing);
  for (const tMapSpec& spec : specs) {
    tDeviceContactMap map;
    map.library = std::uint16_t(spec.library);
    map.deviceSet = std::uint16_t(spec.deviceSet);
    for (const auto& entry : spec.entries)
      map.map.Set(entry[0], entry[1], entry[2]);
    // The order of the specs is the order of the collected maps. It matters because the table step
    // pairs maps with device sets in sequence.
    check.deviceContactMaps.push_back(map);
  }
  return CheckPinPadConnections(check);
}

bool ResolveNames(DrawingObject& drawing)
{
  cRecordTreeCheck check(drawing);
  return ResolveDuplicateLibraryNames(check);
}

// The set gets one gate "A" on the given symbol and devices D1, D2 and so on, each on package 1
// and without a connect table. Zero devices gives a set that the table step passes over. The
// symbol is an index starting at 1 and is not checked here, so a test can name one that the
// library does not have.
tDeviceSetSpec SetOf(const QByteArray& name, int devices, int symbol = 1,
                     const QByteArray& prefix = QByteArray())
{
  tDeviceSetSpec set;
  set.name = name;
  set.prefix = prefix;
  set.gates = {{"A", symbol, 0, 0, 0, 0}};
  for (int i = 0; i < devices; ++i)
    set.devices.push_back({"D" + QByteArray::number(i + 1), 1, QByteArray(), {}, 0});
  return set;
}

// Adds one symbol with three pins and one package with pads 1 to 3, so contacts and pins up to 3
// exist for the tables and index 1 is valid for both symbol and package.
tLibrarySpec LibraryOfSets(const QByteArray& name, std::vector<tDeviceSetSpec> sets)
{
  tLibrarySpec spec;
  spec.name = name;
  spec.deviceSets = std::move(sets);
  spec.symbols.push_back(SymbolOfPins("S", 3));
  spec.packages.push_back({"P", "", [](cLegacyFileWriter& w) {
                             for (const char* pad : {"1", "2", "3"})
                               libraryfixtures::AddPad(w, pad);
                           }});
  return spec;
}

// A schematic yields its libraries in order and a library file its single one. A board yields
// nothing, which is why TablesText is empty for boards. The same object is moved on by Next(), so
// the callback must neither advance it nor keep the reference.
template <class Each> void ForEachLibraryOf(DrawingObject& drawing, Each each)
{
  if (SchematicObject* schematic = drawing.GetSchematic()) {
    LibraryObject library;
    for (bool found = schematic->FirstLibrary(library); found; found = library.Next())
      each(library);
  } else if (LibraryObject* library = drawing.GetLibrary()) {
    each(*library);
  }
}

// The first device's table of every device set that has devices.
QStringList TablesText(DrawingObject& drawing)
{
  QStringList text;
  ForEachLibraryOf(drawing, [&text](LibraryObject& library) {
    DeviceLibraryObject sets;
    DeviceSetObject set;
    // A library without a device set list makes the condition false at once and adds no lines.
    for (bool found = library.GetDeviceLibrary(sets) && sets.FirstItem(set); found; found = set.Next()) {
      DeviceObject device;
      // Sets without devices leave no line at all, unlike sets whose device has no table, which
      // show up with nothing after the colon.
      if (!set.FirstDevice(device))
        continue;
      cContactMap map;
      // An entry reads contact>gate.pin, so the spec entry {1, 1, 2} comes back as "1>1.2".
      const QString entries = ReadDeviceSetConnectTable(set, map) ? ContactMapText(map) : QString();
      text.append(
          QStringLiteral("%1/%2: %3").arg(library.GetName(), set.GetName(), entries));
    }
  });
  return text;
}

// Every library's name and the names in its lists: L, D(evice sets), S(ymbols), P(ackages).
QStringList NamesText(DrawingObject& drawing)
{
  QStringList text;
  // The caller passes an item of the type that fits the list, since the walk itself needs only the
  // base class.
  const auto items = [&text](SubLibraryObject& list, AnyObject& item, const char* kind) {
    for (bool found = list.FirstItem(item); found; found = item.Next())
      text.append(QStringLiteral("%1 %2").arg(QLatin1String(kind), item.GetName()));
  };
  // A board keeps package lists instead of full libraries and ForEachLibraryOf does not visit
  // them, so it is handled here and returns early.
  if (BoardObject* board = drawing.GetBoard()) {
    MacroLibraryObject list;
    for (bool found = board->FirstLibrary(list); found; found = list.Next()) {
      text.append(QStringLiteral("L ") + list.GetName());
      MacroObject package;
      items(list, package, "P");
    }
    return text;
  }
  ForEachLibraryOf(drawing, [&](LibraryObject& library) {
    text.append(QStringLiteral("L ") + library.GetName());
    DeviceLibraryObject sets;
    DeviceSetObject set;
    // Lists that a library does not have are skipped without a line, as is the case for symbols
    // and packages below.
    if (library.GetDeviceLibrary(sets))
      items(sets, set, "D");
    SymbolLibraryObject symbols;
    SymbolObject symbol;
    if (library.GetSymbolLibrary(symbols))
      items(symbols, symbol, "S");
    MacroLibraryObject packages;
    MacroObject package;
    if (library.GetPackageLibrary(packages))
      items(packages, package, "P");
  });
  return text;
}

// One empty sheet is added, so that a test can place parts through sheets[0].
tSchematicSpec SchematicOf(std::vector<tLibrarySpec> libraries)
{
  tSchematicSpec spec;
  spec.libraries = std::move(libraries);
  spec.sheets.push_back({});
  return spec;
}

// Two packages of the same name are equal when the pad count is equal and differ otherwise. The
// tests use this to choose between merging and renaming. The count is captured by value because
// the lambda outlives this call.
tItemSpec PackageOfPads(const QByteArray& name, int pads)
{
  return {name, "", [pads](cLegacyFileWriter& w) {
            for (int i = 1; i <= pads; ++i)
              libraryfixtures::AddPad(w, QByteArray::number(i), 25400 * i, 0);
          }};
}

tBoardSpec BoardOfLists(std::vector<tPackageListSpec> lists)
{
  tBoardSpec spec;
  for (int layer : {1, 16, 17, 21})
    spec.layers.push_back({layer, QByteArray()});
  spec.libraries = std::move(lists);
  return spec;
}

class LibraryConsistencyTest : public ::testing::Test {
protected:
  // Sets path before loading, so that the expected message texts can name the file loaded last.
  bool Load(DrawingObject& drawing, const cLegacyFileWriter& w, const QString& name)
  {
    path = dir.filePath(name);
    return LoadWrittenDrawing(drawing, w, path);
  }

  // Compares three counts: the total in the drawing record, the number the memory manager holds,
  // and the sum found by walking the tree. A step that adds or removes records without updating
  // the counts makes them drift apart.
  static void ExpectCountsAgree(DrawingObject& drawing)
  {
    AnyObject* top = drawing.GetTopObject();
    // Being in a helper, a failure here ends only this function and the calling test goes on.
    ASSERT_NE(top, nullptr);
    // The qualified call picks the memory manager's count. The plain drawing.RecordCount() below
    // is a different number, to which the top object's records are added.
    const long stored = drawing.cMemoryManager::RecordCount();
    EXPECT_EQ(long(tDrawingRec(*drawing.record).TotalRecords()), stored);
    EXPECT_EQ(drawing.RecordCount() + top->RecordCount(), stored);
  }

  QTemporaryDir dir;
  QString path;
};

TEST_F(LibraryConsistencyTest, CollectedTablesGoIntoTheDeviceSetsThatHaveDevicesInTheirOrder)
{
  // Library "lib": X (a device), EMPTY (none), Y (a device).
  const auto threeSets = [] {
    // By number X is 1, EMPTY is 2 and Y is 3, so a correct sequence of tables names 1 and then 3.
    return libraryfixtures::LibraryFile(
        LibraryOfSets("lib", {SetOf("X", 1), SetOf("EMPTY", 0), SetOf("Y", 1)}));
  };
  // Read back as "1>1.2 3>1.1"; the second list gives "2>1.3".
  const std::vector<std::array<int, 3>> first{{1, 1, 2}, {3, 1, 1}};
  const std::vector<std::array<int, 3>> second{{2, 1, 3}};
  struct tCase {
    const char* what;
    std::function<cLegacyFileWriter()> file;
    const char* name;
    std::vector<tMapSpec> maps;
    bool ok;
    QStringList tables;
  };
  // Having fewer tables than device sets is accepted and leaves the remaining sets empty. A table
  // that names the wrong set, or one left over after the last set, fails the step.
  const tCase cases[] = {
      {"no tables, a board", [] { return BoardFile(BoardOfLists({})); }, "t.brd", {}, true, {}},
      {"no tables, a library", threeSets, "t.lbr", {}, true, {"lib/X: ", "lib/Y: "}},
      {"device sets without devices are passed over",
       threeSets,
       "t.lbr",
       {{1, 1, first}, {1, 3, second}},
       true,
       {"lib/X: 1>1.2 3>1.1", "lib/Y: 2>1.3"}},
      {"fewer tables than device sets",
       threeSets,
       "t.lbr",
       {{1, 1, first}},
       true,
       {"lib/X: 1>1.2 3>1.1", "lib/Y: "}},
      // The table written before the mismatch stays written.
      {"a table for a device set without devices",
       threeSets,
       "t.lbr",
       {{1, 1, first}, {1, 2, second}},
       false,
       {"lib/X: 1>1.2 3>1.1", "lib/Y: "}},
      {"tables left over",
       threeSets,
       "t.lbr",
       {{1, 1, first}, {1, 3, second}, {1, 4, second}},
       false,
       {"lib/X: 1>1.2 3>1.1", "lib/Y: 2>1.3"}},
      {"a schematic's libraries without device sets are passed over",
       [] {
         // Library 1 has no device set list at all, so the search for the first table has to move
         // on to library 2, whose set 1 is Z.
         tLibrarySpec bare = LibraryOfSets("bare", {});
         bare.deviceList = false;
         return SchematicFile(SchematicOf({bare, LibraryOfSets("two", {SetOf("Z", 1)})}));
       },
       "t.sch",
       {{2, 1, second}},
       true,
       {"two/Z: 2>1.3"}},
      {"a board has no device sets",
       [] { return BoardFile(BoardOfLists({})); },
       "t.brd",
       {{1, 1, first}},
       false,
       {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    // A file that does not load ends the whole test, not just this case.
    ASSERT_TRUE(Load(drawing, c.file(), QString::fromLatin1(c.name)));
    cMessageAnswers messages;
    cUpdateReport report;
    EXPECT_EQ(WriteCollectedTables(drawing, c.maps), c.ok);
    // A failing step tells the user exactly one message and a successful one none.
    EXPECT_EQ(messages.Texts(),
              c.ok ? QStringList()
                   : QStringList{QStringLiteral("Inconsistent pin/pad connections in file %1!").arg(path)});
    EXPECT_EQ(TablesText(drawing), c.tables);
    // Checked for failing cases too, because tables written before the mismatch stay in the
    // drawing and must be counted.
    ExpectCountsAgree(drawing);
  }
}

// A failed conversion shows no report, so a table that cannot be written is told as
// the consistency failure it is.
TEST_F(LibraryConsistencyTest, ATableThatCannotBeWrittenFailsWithTheConsistencyMessage)
{
  // The gate's symbol does not exist.
  DrawingObject drawing;
  ASSERT_TRUE(Load(drawing, libraryfixtures::LibraryFile(LibraryOfSets("lib", {SetOf("X", 1, 9)})), "t.lbr"));
  cMessageAnswers messages;
  cUpdateReport report;
  // Library 1 and set 1 do match X, so the pairing of tables with sets succeeds and the failure
  // comes from writing the table itself.
  EXPECT_FALSE(WriteCollectedTables(drawing, {{1, 1, {{1, 1, 1}}}}));
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Inconsistent pin/pad connections in file %1!").arg(path)});
  EXPECT_EQ(TablesText(drawing), QStringList{"lib/X: "});
}

// Uses the conversion fixture rather than the one above, because the failure has to come through
// the whole conversion and not just the single step.
class LibraryConsistencyConversionTest : public cConversionTest {};

// The 3.40 library of the reader's corpus with its gate naming symbol 9 of its one: the
// user learns why the file is not loaded.
TEST_F(LibraryConsistencyConversionTest, AGateWithoutItsSymbolFailsTheConversionWithItsReason)
{
  const QByteArray original =
      ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/fuzz/corpus/legacy_reader/"
                                   "library-in-the-layouts-before-3.62-of-version-3.40"));
  // Records are 24 bytes long, so record 29 starts at byte 696. The size and the type byte are
  // checked first, so that a changed corpus file stops the test instead of having some other
  // record damaged.
  const int gate = 29 * 24;
  ASSERT_GT(original.size(), gate + 16);
  ASSERT_EQ(quint8(original[gate]), 0x2d) << "the gate record";
  // The untouched file converts without a message, which ties the later failure to the two changed
  // bytes alone.
  EXPECT_FALSE(ConvertBytes(original, QStringLiteral("whole.lbr")).isNull());
  EXPECT_EQ(messages.Texts(), QStringList());
  QByteArray damaged = original;
  // The gate's symbol index takes two bytes with the low byte first, so 9 and 0 make symbol 9.
  damaged[gate + 14] = 9;
  damaged[gate + 15] = 0;
  EXPECT_TRUE(ConvertBytes(damaged, QStringLiteral("sym9.lbr")).isNull());
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Inconsistent pin/pad connections in file %1!").arg(PathOf("sym9.lbr"))});
}

// An empty result means that the name is kept. The counter carries over from step to step, so the
// order of the steps matters: the second ABC becomes ABC@2 and the third ABC@3. ABC@2 given as a
// key has a count of its own, and an empty key is counted like any other.
TEST(MakeUniqueNameTest, TheFirstOfAKeyKeepsItsNameTheOthersAreNumbered)
{
  tNameCounter counter;
  const struct {
    const char* key;
    const char* result;
  } steps[] = {{"ABC", ""}, {"ABC", "ABC@2"}, {"ABC@2", ""}, {"ABC", "ABC@3"}, {"", ""}, {"", "@2"}};
  for (const auto& step : steps)
    EXPECT_EQ(MakeUniqueName(counter, QString::fromLatin1(step.key)), QString::fromLatin1(step.result))
        << step.key;
}

// Names are compared without regard to case and each list is numbered for itself. The first object
// keeps its spelling, while a renamed one is written in upper case, so "Lin" as the third of its
// name becomes "LIN@3".
TEST_F(LibraryConsistencyTest, SharedNamesBecomeUniqueWithinEachList)
{
  struct tCase {
    const char* what;
    std::function<cLegacyFileWriter()> file;
    const char* name;
    QStringList names;
  };
  // Without device set and symbol lists, NamesText shows only the library and its packages. The
  // library's name is the default of the spec unless a case sets it.
  const auto packages = [](std::vector<tItemSpec> items) {
    tLibrarySpec spec;
    spec.deviceList = false;
    spec.symbolList = false;
    spec.packages = std::move(items);
    return spec;
  };
  const tCase cases[] = {
      {"libraries lin, LIN and Lin",
       [packages] {
         tLibrarySpec a = packages({}), b = packages({}), c = packages({});
         a.name = "lin";
         b.name = "LIN";
         c.name = "Lin";
         return SchematicFile(SchematicOf({a, b, c}));
       },
       "n.sch",
       {"L lin", "L LIN@2", "L LIN@3"}},
      {"device sets NE555 twice in one library, once in another",
       [] {
         // The two sets differ only in their prefix, IC against U, which is enough to have the
         // second renamed rather than merged. The set in library "two" keeps its name, since
         // counting starts anew there.
         return SchematicFile(
             SchematicOf({LibraryOfSets("one", {SetOf("NE555", 1, 1, "IC"), SetOf("NE555", 1, 1, "U")}),
                          LibraryOfSets("two", {SetOf("NE555", 1)})}));
       },
       "n.sch",
       {"L one", "D NE555", "D NE555@2", "S S", "P P", "L two", "D NE555", "S S", "P P"}},
      {"a symbol and a package of one name",
       [] {
         // Symbols and packages are separate lists, so the shared name DIL8 is no conflict.
         tLibrarySpec spec = LibraryOfSets("lib", {});
         spec.symbols[0].name = "DIL8";
         spec.packages[0].name = "DIL8";
         return libraryfixtures::LibraryFile(spec);
       },
       "n.lbr",
       {"L lib", "S DIL8", "P DIL8"}},
      {"two different packages SO8",
       [packages] {
         // One pad against two makes the packages different. Equal ones would be merged into one
         // instead.
         return libraryfixtures::LibraryFile(packages({PackageOfPads("SO8", 1), PackageOfPads("SO8", 2)}));
       },
       "n.lbr",
       {"L lib", "P SO8", "P SO8@2"}},
      {"ABC, Abc and ABC@2",
       [packages] {
         return libraryfixtures::LibraryFile(
             packages({PackageOfPads("ABC", 1), PackageOfPads("Abc", 2), PackageOfPads("ABC@2", 3)}));
       },
       "n.lbr",
       {"L lib", "P ABC", "P ABC@2", "P ABC@2"}},
      {"two package libraries ref on a board",
       [] {
         // The two lists share a name and the second is renamed, but each TP is alone in its own
         // list and stays.
         return BoardFile(
             BoardOfLists({{"ref", {PackageOfPads("TP", 1)}}, {"ref", {PackageOfPads("TP", 2)}}}));
       },
       "n.brd",
       {"L ref", "P TP", "L REF@2", "P TP"}},
      {"names of their own",
       [packages] {
         return libraryfixtures::LibraryFile(packages({PackageOfPads("A", 1), PackageOfPads("B", 1)}));
       },
       "n.lbr",
       {"L lib", "P A", "P B"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, c.file(), QString::fromLatin1(c.name)));
    // Taken before the step to tell whether anything was renamed. The report then has to hold the
    // paragraph once, however many objects were renamed, or not at all. This works because none of
    // these cases merges objects, which would change the list as well.
    const QStringList before = NamesText(drawing);
    cUpdateReport report;
    EXPECT_TRUE(ResolveNames(drawing));
    EXPECT_EQ(NamesText(drawing), c.names);
    EXPECT_EQ(report.lines.count(QString::fromLatin1(renamedParagraph)), before == c.names ? 0 : 1)
        << report.lines.join("\n").toStdString();
    ExpectCountsAgree(drawing);
  }
}

TEST_F(LibraryConsistencyTest, EqualPackagesOfABoardMergeAndTheirElementsFollow)
{
  // List "ref" has packages TP, TP and DIL as 1, 2 and 3; after merging, TP is 1 and DIL is 2.
  // List "other" shrinks from two TP to one. The TP of "ref" and that of "other" stay apart,
  // because merging works within one list.
  tBoardSpec spec =
      BoardOfLists({{"ref", {PackageOfPads("TP", 1), PackageOfPads("TP", 1), PackageOfPads("DIL", 2)}},
                    {"other", {PackageOfPads("TP", 1), PackageOfPads("TP", 1)}}});
  spec.elements.push_back({"E1", "", 1, 0, 0, 0, 0, {}});
  spec.elements.push_back({"E2", "", 2, 0, 0, 0, 0, {}});
  spec.elements.push_back({"E3", "", 3, 0, 0, 0, 0, {}});
  // The last value places E4 in library 2, while the other elements use library 1. Its package 2
  // there has to become 1, independently of the changes in library 1.
  spec.elements.push_back({"E4", "", 2, 0, 0, 0, 0, {}, 2});
  DrawingObject drawing;
  ASSERT_TRUE(Load(drawing, BoardFile(spec), "merge.brd"));
  cUpdateReport report;
  EXPECT_TRUE(ResolveNames(drawing));
  EXPECT_EQ(NamesText(drawing), (QStringList{"L ref", "P TP", "P DIL", "L other", "P TP"}));
  // Pairs of library and package index, in element order. E2 moves from package 2 to 1 because its
  // package was merged away, and E3 from 3 to 2 because DIL moved up.
  std::vector<std::array<int, 2>> placed;
  ElementObject element;
  for (bool found = drawing.GetBoard()->FirstElement(element); found; found = element.Next())
    placed.push_back({{tElementRec(*element.record).Library(), tElementRec(*element.record).Package()}});
  EXPECT_EQ(placed, (std::vector<std::array<int, 2>>{{{1, 1}}, {{1, 1}}, {{1, 2}}, {{2, 1}}}));
  // Merging renames nothing.
  EXPECT_EQ(report.lines, QStringList());
  ExpectCountsAgree(drawing);
}

TEST_F(LibraryConsistencyTest, EqualPackagesSymbolsAndDeviceSetsOfASchematicMergeAndTheirUsersFollow)
{
  tLibrarySpec library;
  library.name = "lib";
  // Packages P, P (equal), Q; symbols S, S (equal), T; device sets X on P and S, X on
  // the second P and S (equal once those are merged), Y on Q and T.
  library.packages = {PackageOfPads("P", 2), PackageOfPads("P", 2), PackageOfPads("Q", 3)};
  library.symbols = {SymbolOfPins("S", 2), SymbolOfPins("S", 2), SymbolOfPins("T", 3)};
  tDeviceSetSpec x1 = SetOf("X", 1, 1), x2 = SetOf("X", 1, 2), y = SetOf("Y", 1, 3);
  // Together with symbol 2, this makes x2 differ from x1 until the package and symbol indices have
  // been rewritten to 1. The sets therefore merge only if packages and symbols are dealt with
  // before device sets.
  x2.devices[0].package = 2;
  y.devices[0].package = 3;
  library.deviceSets = {x1, x2, y};
  tSchematicSpec spec = SchematicOf({library});
  // The parts use device sets 1, 2 and 3 of library 1. After the merge they have to use 1, 1 and
  // 2.
  spec.sheets[0].parts = {{"A1", 1, 1, 0, "", {}}, {"A2", 2, 1, 0, "", {}}, {"A3", 3, 1, 0, "", {}}};
  DrawingObject drawing;
  ASSERT_TRUE(Load(drawing, SchematicFile(spec), "merge.sch"));
  EXPECT_TRUE(ResolveNames(drawing));
  EXPECT_EQ(NamesText(drawing), (QStringList{"L lib", "D X", "D Y", "S S", "S T", "P P", "P Q"}));
  LibraryObject lib;
  ASSERT_TRUE(drawing.GetSchematic()->FirstLibrary(lib));
  // Pairs of package and symbol index for each remaining set. Y goes from 3 and 3 to 2 and 2, as
  // one package and one symbol before its own were removed.
  std::vector<std::array<int, 2>> uses;
  DeviceLibraryObject sets;
  DeviceSetObject set;
  for (bool found = lib.GetDeviceLibrary(sets) && sets.FirstItem(set); found; found = set.Next()) {
    GateObject gate;
    DeviceObject device;
    ASSERT_TRUE(set.FirstGate(gate) && set.FirstDevice(device));
    uses.push_back({{tDeviceRec(*device.record).Package(), tGateRec(*gate.record).Symbol()}});
  }
  EXPECT_EQ(uses, (std::vector<std::array<int, 2>>{{{1, 1}}, {{2, 2}}}));
  std::vector<int> partSets;
  SheetObject sheet;
  ASSERT_TRUE(drawing.GetSchematic()->FirstSheet(sheet));
  PartObject part;
  for (bool found = sheet.FirstPart(part); found; found = part.Next())
    partSets.push_back(tPartRec(*part.record).DeviceSet());
  EXPECT_EQ(partSets, (std::vector<int>{1, 1, 2}));
  ExpectCountsAgree(drawing);
}

TEST_F(LibraryConsistencyTest, PackageIndicesPastTheLibrarysPackagesAreCleared)
{
  tLibrarySpec three = LibraryOfSets("three", {SetOf("X", 2)});
  three.packages = {PackageOfPads("P1", 1), PackageOfPads("P2", 1), PackageOfPads("P3", 1)};
  // With three packages, 5 is out of range and is cleared to 0, while 3 is the highest valid index
  // and has to stay.
  three.deviceSets[0].devices[0].package = 5;
  three.deviceSets[0].devices[1].package = 3;
  tLibrarySpec none = LibraryOfSets("none", {SetOf("Y", 2)});
  // Without a package list the library counts as having no packages, so even index 1 is too high.
  // Index 0 is left alone and prints nothing.
  none.packageList = false;
  none.deviceSets[0].devices[0].package = 1;
  none.deviceSets[0].devices[1].package = 0;
  const auto indices = [](DrawingObject& drawing) {
    std::vector<int> found;
    ForEachLibraryOf(drawing, [&found](LibraryObject& library) {
      DeviceLibraryObject sets;
      DeviceSetObject set;
      for (bool s = library.GetDeviceLibrary(sets) && sets.FirstItem(set); s; s = set.Next()) {
        DeviceObject device;
        for (bool d = set.FirstDevice(device); d; d = device.Next())
          found.push_back(tDeviceRec(*device.record).Package());
      }
    });
    return found;
  };
  {
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, SchematicFile(SchematicOf({three, none})), "fix.sch"));
    cUpdateReport report;
    tUpdateProgress progress;
    // The corrections are printed to standard output and not entered in the report. Each capture
    // must be ended by GetCapturedStdout before another can start.
    testing::internal::CaptureStdout();
    FixPackageIndices(progress, drawing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Fixed wrong package index 5 (>3) in device three/X/D1\n"
              "Fixed wrong package index 1 (>0) in device none/Y/D1\n");
    EXPECT_EQ(indices(drawing), (std::vector<int>{0, 3, 0, 0}));
    EXPECT_EQ(report.lines, QStringList());
    ExpectCountsAgree(drawing);
  }
  {
    // Only schematics are looked at.
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, libraryfixtures::LibraryFile(three), "fix.lbr"));
    tUpdateProgress progress;
    testing::internal::CaptureStdout();
    FixPackageIndices(progress, drawing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The index 5 is still there, so a library file is left unchanged and not merely handled
    // without output.
    EXPECT_EQ(indices(drawing), (std::vector<int>{5, 3}));
  }
}

TEST_F(LibraryConsistencyTest, TheUpdateChainClearsPackageIndicesOfSchematicsOlderThan412)
{
  tLibrarySpec library = LibraryOfSets("lib", {SetOf("X", 1)});
  // The library has a single package, so 2 is out of range for both versions and only the version
  // decides whether it is cleared.
  library.deviceSets[0].devices[0].package = 2;
  // The high byte is the major and the low byte the minor version: 0x040B is 4.11 and still gets
  // the correction, 0x040C is 4.12 and keeps the wrong index.
  const struct {
    std::uint16_t version;
    int package;
  } cases[] = {{0x040B, 0}, {0x040C, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    cLegacyFileWriter w = SchematicFile(SchematicOf({library}));
    // Changed in the writer's header before the file is written, so that the drawing is loaded
    // with this version and the chain chooses its steps by it.
    tDrawingRec(w.Header()).SetVersion(c.version);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, w, "chain.sch"));
    cUpdateReport report;
    tUpdateProgress progress;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(UpdateLegacyDrawing(progress, drawing));
    // Ends the capture and drops the text, as only the resulting index matters here.
    testing::internal::GetCapturedStdout();
    LibraryObject lib;
    DeviceLibraryObject sets;
    DeviceSetObject set;
    DeviceObject device;
    // Each lookup needs the object found by the one before it, and the chain stops at the first
    // that fails.
    ASSERT_TRUE(drawing.GetSchematic()->FirstLibrary(lib) && lib.GetDeviceLibrary(sets) &&
                sets.FirstItem(set) && set.FirstDevice(device));
    EXPECT_EQ(tDeviceRec(*device.record).Package(), c.package);
  }
}

} // namespace
} // namespace libraryconsistencytests
} // namespace Update60Functions

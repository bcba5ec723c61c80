/*
 * Checks how the autorouter settings of old drawings become XML pass elements. The passes form a
 * global linked list ordered by type, filled from binary blocks of a board file, from a text
 * control file beside it, or with defaults if it is empty when written. The writer builds a
 * Default pass from the first pass and the Route pass, and gives the others just the values that
 * differ from the pass they refer to. The list outlives a test, so the fixture or the test itself
 * has to clear it.
 */
#include "legacy/autorouterpasses.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/legacyrules.h"
#include "legacy/updatereport.h"
#include "legacyblocks.h"
#include "legacyfixtures.h"

#include "message_answers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace Update60Functions {
namespace {

// Both values go through one arg() call, which replaces the markers in a single pass, so a percent
// sign in a value is not taken for a marker.
QString Param(const QString& name, const QString& value)
{
  return QStringLiteral("<param name=\"%1\" value=\"%2\"/>\n").arg(name, value);
}

// The expected element of a pass other than Default. The params are the values that differ from
// the pass named in refer, in the order in which they are written.
QString Pass(const char* name, const char* refer, const char* active,
             std::initializer_list<std::pair<const char*, int>> params)
{
  QString text = QStringLiteral("<pass name=\"%1\" refer=\"%2\" active=\"%3\">\n")
                   .arg(QLatin1String(name), QLatin1String(refer), QLatin1String(active));
  for (const auto& p : params)
    text += Param(QLatin1String(p.first), QString::number(p.second));
  return text + QStringLiteral("</pass>\n");
}

// The element as the defaults give it, pass by pass.
QString DefaultAutorouter()
{
  // Default has neither refer nor active, since the other passes build on it. Layers 1 and 16 get
  // a direction and a base cost of 0, the layers between them 0 as direction and a cost of 1.
  QString text = QStringLiteral("<autorouter>\n<pass name=\"Default\">\n");
  text += Param(QStringLiteral("RoutingGrid"), QStringLiteral("50mil"));
  text += Param(QStringLiteral("tpViaShape"), QStringLiteral("round"));
  for (int layer = 1; layer <= 16; ++layer)
    text += Param(QStringLiteral("PrefDir.%1").arg(layer),
                  layer == 1 ? QStringLiteral("|") : layer == 16 ? QStringLiteral("-") : QStringLiteral("0"));
  for (const auto& p : {std::make_pair("cfVia", 8), {"cfNonPref", 5}, {"cfChangeDir", 2}, {"cfOrthStep", 2},
                        {"cfDiagStep", 3}, {"cfExtdStep", 0}, {"cfBonusStep", 1}, {"cfMalusStep", 1},
                        {"cfPadImpact", 4}, {"cfSmdImpact", 4}, {"cfBusImpact", 0}, {"cfHugging", 3},
                        {"cfAvoid", 4}, {"cfPolygon", 10}})
    text += Param(QLatin1String(p.first), QString::number(p.second));
  for (int layer = 1; layer <= 16; ++layer)
    text += Param(QStringLiteral("cfBase.%1").arg(layer), layer == 1 || layer == 16 ? QStringLiteral("0") : QStringLiteral("1"));
  for (const auto& p : {std::make_pair("mnVias", 20), {"mnSegments", 9999}, {"mnExtdSteps", 9999},
                        {"mnRipupLevel", 10}, {"mnRipupSteps", 100}, {"mnRipupTotal", 100}})
    text += Param(QLatin1String(p.first), QString::number(p.second));
  text += QStringLiteral("</pass>\n");
  text += Pass("Follow-me", "Default", "yes", {});
  text += Pass("Busses", "Default", "yes", {{"cfNonPref", 4}, {"cfBusImpact", 4}, {"cfHugging", 0}, {"mnVias", 0}});
  text += Pass("Route", "Default", "yes", {});
  text += Pass("Optimize1", "Default", "yes",
               {{"cfVia", 99}, {"cfExtdStep", 10}, {"cfHugging", 1}, {"mnExtdSteps", 1}, {"mnRipupLevel", 0}});
  // Optimize2 builds on Optimize1 and not on Default, so cfExtdStep appears because it goes from
  // 10 back to 0, while cfVia is absent because the 99 is inherited.
  text += Pass("Optimize2", "Optimize1", "yes",
               {{"cfNonPref", 0}, {"cfChangeDir", 6}, {"cfExtdStep", 0}, {"cfBonusStep", 2}, {"cfMalusStep", 2},
                {"cfPadImpact", 2}, {"cfSmdImpact", 2}, {"cfHugging", 0}});
  text += Pass("Optimize3", "Optimize2", "yes", {{"cfChangeDir", 8}, {"cfPadImpact", 0}, {"cfSmdImpact", 0}});
  text += Pass("Optimize4", "Optimize3", "yes", {{"cfChangeDir", 25}});
  return text + QStringLiteral("</autorouter>\n");
}

// With an empty list the writing itself creates the default passes and leaves them in the global
// list, so this call can change what ListTypes() returns.
QString WrittenAutorouter()
{
  QString text;
  QTextStream stream(&text);
  WriteAutorouter(stream);
  stream.flush();
  return text;
}

// The types of the global list in order.
std::vector<int> ListTypes()
{
  std::vector<int> types;
  for (const tAutorouterPass* pass = PassList(); pass; pass = pass->next)
    types.push_back(pass->type);
  return types;
}

// A pass of type with the defaults and one value of its own.
tAutorouterPass DefaultPass(int type)
{
  // Passes are prepared in a shared working record. It is reset first so that nothing of an
  // earlier pass remains, and returned by value so that the next call does not change the caller's
  // pass.
  ResetPassRecord();
  InitPassDefaults(type);
  return WorkingPass();
}

class LegacyAutorouterTest : public ::testing::Test {
protected:
  // The global list would otherwise carry its passes into the next test.
  ~LegacyAutorouterTest() override { ClearPassList(); }

  // Writes a board file with the given blocks and reads it back. The drawing is thrown away; the
  // passes stay in the global list, where the tests look at them. False means that writing or
  // reading failed.
  bool Read(const std::function<void(cLegacyFileWriter&)>& blocks)
  {
    cLegacyFileWriter writer = legacyfixtures::BoardFile();
    blocks(writer);
    const QString path = dir.filePath(QStringLiteral("old.brd"));
    DrawingObject drawing;
    return writer.Write(path) && ReadLegacyFile(drawing, path, false);
  }

  QString PutCtl(const QByteArray& text)
  {
    // ReadControlFile() is given old.brd and finds old.ctl beside it, so the name has to match.
    // Truncating lets the cases of a loop replace each other's text.
    const QString path = dir.filePath(QStringLiteral("old.ctl"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
  }

  QTemporaryDir dir;
  cMessageAnswers messages;
  cUpdateReport report;
};

const char* const invalidPass = "Invalid data in autorouter block - using default autorouter settings";

// From type 4 on the number in the name is the type minus 3, so type 12 is Optimize9 and type 13
// is Optimize10.
TEST(LegacyAutorouter, PassesAreNamedByType)
{
  const std::pair<int, const char*> cases[] = {{0, "Default"},    {1, "Follow-me"},  {2, "Busses"},
                                               {3, "Route"},      {4, "Optimize1"}, {7, "Optimize4"},
                                               {12, "Optimize9"}, {13, "Optimize10"}};
  for (const auto& c : cases)
    EXPECT_EQ(PassName(c.first), QLatin1String(c.second));
}

TEST(LegacyAutorouter, WithoutPassesTheDefaultsAreWritten)
{
  ClearPassList();
  EXPECT_EQ(WrittenAutorouter(), DefaultAutorouter());
  EXPECT_EQ(ListTypes(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // Passes join after the last of a type not above theirs.
  AppendPass(3);
  AppendPass(0);
  AppendPass(9);
  // The new 3 joins the existing one, 0 goes to the front and 9 to the end, past the gap at 8.
  EXPECT_EQ(ListTypes(), (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 9}));
  ClearPassList();
}

// Lengths are in units of 0.0001 mm, 254 to the mil. 12700 is 50 mil or 1.27 mm and goes out in
// mil; 10000 is 1 mm or 39.37 mil and goes out in millimetres. 0 needs no decimals in either unit
// and takes mil.
TEST(LegacyAutorouter, GridsTakeTheUnitWithFewerDecimals)
{
  const std::pair<double, const char*> cases[] = {
      {12700, "50mil"}, {10000, "1mm"}, {6350, "25mil"}, {5000, "0.5mm"}, {322.58, "1.27mil"}, {0, "0mil"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatGridLength(c.first), QLatin1String(c.second)) << c.first;
}

TEST_F(LegacyAutorouterTest, BlocksOfBothFormsBecomeTheList)
{
  // Route gets values that differ from the defaults, so each can be traced to this block in the
  // output. Array indices are one below the layer number: cfBase[4] is written as cfBase.5.
  tAutorouterPass route = DefaultPass(3);
  route.routingGrid = 6350;
  route.prefDir[0] = 12;
  route.prefDir[1] = 4; // no character: written as '-'
  route.prefDir[2] = 14;
  route.viaShape = 2;
  route.cfVia = 11;
  route.cfPolygon = 33;
  route.cfAvoid = 22;
  route.cfBase[4] = 7;
  route.mnRipupTotal = 5;
  tAutorouterPass busses = DefaultPass(2);
  busses.active = 0;
  busses.mnSegments = 77;
  const tAutorouterPass optimize = DefaultPass(4);
  ASSERT_TRUE(Read([&](cLegacyFileWriter& w) {
    w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(busses));
    // The older form counts Route as 2.
    w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(route, true));
    w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(optimize));
  }));
  EXPECT_TRUE(report.lines.isEmpty());
  // The older Route block counts as 2 and still arrives as type 3, next to a current Busses block
  // whose 2 is kept. The type number alone therefore cannot tell the reader which pass it has.
  EXPECT_EQ(ListTypes(), (std::vector<int>{2, 3, 4}));
  const QString text = WriteAutorouterPasses(PassList());
  // The first pass gives grid, shape and directions; the Route pass the values of Default.
  EXPECT_TRUE(text.startsWith(QStringLiteral("<pass name=\"Default\">\n") +
                              Param(QStringLiteral("RoutingGrid"), QStringLiteral("50mil")) +
                              Param(QStringLiteral("tpViaShape"), QStringLiteral("round"))));
  EXPECT_TRUE(text.contains(Param(QStringLiteral("cfVia"), QStringLiteral("11"))));
  EXPECT_TRUE(text.contains(Param(QStringLiteral("cfBase.5"), QStringLiteral("7"))));
  // Busses is compared with Default, which has Route's values, so its own defaults show up: cfVia
  // 8 against 11, cfPolygon 10 against 33, cfBase.5 1 against 7 and mnRipupTotal 100 against 5.
  EXPECT_TRUE(text.contains(Pass("Busses", "Default", "no",
                                 {{"cfVia", 8}, {"cfNonPref", 4}, {"cfBusImpact", 4}, {"cfHugging", 0},
                                  {"cfAvoid", 4}, {"cfPolygon", 10}, {"cfBase.5", 1}, {"mnVias", 0},
                                  {"mnSegments", 77}, {"mnRipupTotal", 100}})));
  const tAutorouterPass* read = FindPass(PassList(), 3);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->routingGrid, 6350);
  EXPECT_EQ(read->viaShape, 2);
  EXPECT_EQ(read->cfPolygon, 33);
  EXPECT_EQ(read->cfAvoid, 22);
  // The pass from the older block carries the current marker as well, so later code sees one form
  // only.
  EXPECT_EQ(read->versionMarker, AutorouterPassMarker);
  // The Route pass's own grid and directions, when it comes first.
  const QString routeFirst = WriteDefaultPass(*read, *read);
  EXPECT_TRUE(routeFirst.contains(Param(QStringLiteral("RoutingGrid"), QStringLiteral("25mil"))));
  EXPECT_TRUE(routeFirst.contains(Param(QStringLiteral("tpViaShape"), QStringLiteral("octagon"))));
  EXPECT_TRUE(routeFirst.contains(Param(QStringLiteral("PrefDir.1"), QStringLiteral("/")) +
                                  Param(QStringLiteral("PrefDir.2"), QStringLiteral("-")) +
                                  Param(QStringLiteral("PrefDir.3"), QStringLiteral("\\"))));
}

// Each file has two damaged blocks but gives one report line: the first drops the passes already
// read, and the autorouter blocks behind it are ignored, the good one included. The file as a
// whole still reads successfully, and the writer falls back to the defaults because the list is
// empty.
TEST_F(LegacyAutorouterTest, ADamagedBlockDiscardsThePassesAndStopsTheReading)
{
  const QByteArray good = legacyblocks::AutorouterBlock(DefaultPass(3));
  tAutorouterPass unmarked = DefaultPass(3);
  unmarked.versionMarker = 0x20090131u;
  struct Case {
    const char* what;
    QByteArray damaged;
  };
  // A good block has 202 bytes, so the first two cases miss the length by two below and one above.
  // The third has the right length and fails on its marker alone.
  const Case cases[] = {
      {"200 bytes", good.left(200)},
      {"203 bytes", good + 'x'},
      {"a wrong version marker", legacyblocks::AutorouterBlock(unmarked)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Report lines would add up over the cases. The default passes left by WrittenAutorouter()
    // need no such step, as each reading starts with an empty list.
    report.lines.clear();
    ASSERT_TRUE(Read([&](cLegacyFileWriter& w) {
      w.AddBlock(AutorouterBlockTag, good);
      w.AddBlock(AutorouterBlockTag, c.damaged);
      w.AddBlock(AutorouterBlockTag, good);
      w.AddBlock(AutorouterBlockTag, c.damaged);
    }));
    EXPECT_EQ(report.lines, QStringList{QLatin1String(invalidPass)});
    EXPECT_EQ(PassList(), nullptr);
    EXPECT_EQ(WrittenAutorouter(), DefaultAutorouter());
  }
}

// The costs of Default come from Route, so a list without Route gives no passes at all. This
// differs from an empty list, which is filled with the defaults.
TEST_F(LegacyAutorouterTest, AListWithoutRoutePassWritesAnEmptyElement)
{
  ASSERT_TRUE(Read([&](cLegacyFileWriter& w) {
    w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(DefaultPass(4)));
    w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(DefaultPass(5)));
  }));
  EXPECT_EQ(WrittenAutorouter(), QStringLiteral("<autorouter>\n</autorouter>\n"));
}

TEST_F(LegacyAutorouterTest, EveryReadingStartsWithAnEmptyList)
{
  // Filled beforehand, so the reading has to clear the list even though the file has no autorouter
  // block; otherwise the passes of one drawing would turn up in the next.
  CreateDefaultPasses();
  ASSERT_TRUE(Read([](cLegacyFileWriter&) {}));
  EXPECT_EQ(PassList(), nullptr);
}

// The cases share the global list without clearing it, so each reading must replace it. Follow-me,
// Busses and Route are created even without a section. Optimize passes follow only while their
// sections have no gap, so Optimize4 is ignored when Optimize3 is missing.
TEST_F(LegacyAutorouterTest, TheControlFileGivesPassesAndRules)
{
  using legacyblocks::CtlText;
  struct Case {
    const char* what;
    QByteArray text;
    std::function<void(const tDesignRules&)> check;
  };
  // Records a failure for a missing pass and returns an empty record, so the checks go on without
  // following a null pointer.
  const auto pass = [](int type) {
    const tAutorouterPass* p = FindPass(PassList(), type);
    EXPECT_NE(p, nullptr) << type;
    return p ? *p : tAutorouterPass();
  };
  const Case cases[] = {
      {"Route and Optimize1 without Busses",
       CtlText({{"Route", {"cfVia = 12", "mnVias=7"}}, {"Optimize1", {"cfHugging = 2"}}}),
       [&](const tDesignRules&) {
         // What a section does not name keeps the default of its pass: Optimize1 takes cfHugging 2
         // and keeps cfVia 99, and Busses has cfBusImpact 4 without any section.
         EXPECT_EQ(ListTypes(), (std::vector<int>{1, 2, 3, 4}));
         EXPECT_EQ(pass(3).cfVia, 12);
         EXPECT_EQ(pass(3).mnVias, 7);
         EXPECT_EQ(pass(2).cfBusImpact, 4);
         EXPECT_EQ(pass(4).cfHugging, 2);
         EXPECT_EQ(pass(4).cfVia, 99);
       }},
      {"Optimize passes as long as their sections follow",
       CtlText({{"Optimize1", {}}, {"Optimize2", {}}, {"Optimize4", {}}, {"Default", {"cfVia = 1"}}}),
       [&](const tDesignRules&) {
         EXPECT_EQ(ListTypes(), (std::vector<int>{1, 2, 3, 4, 5}));
         // The Default section has no effect here: its cfVia of 1 does not reach Route, which
         // keeps 8.
         EXPECT_EQ(pass(3).cfVia, 8);
       }},
      {"Route and Follow-me stay active, Busses does not",
       CtlText({{"follow-me", {"active = 0"}}, {"BUSSES", {"Active = 0"}}, {"Route", {"ACTIVE = 0"}}}),
       [&](const tDesignRules&) {
         // Section and parameter names match in any case. The active line is accepted in all three
         // sections but takes effect for Busses alone.
         EXPECT_EQ(pass(1).active, 1);
         EXPECT_EQ(pass(2).active, 0);
         EXPECT_EQ(pass(3).active, 1);
       }},
      {"Route's grid, directions and shape go to the first pass",
       CtlText({{"Route", {"RoutingGrid = 0.635mm", "PrefDir.1 = /", "PrefDir.16 = *", "tpViaShape = o"}}}),
       [&](const tDesignRules&) {
         // 0.635mm is 6350 units. The writer takes grid, shape and directions of Default from the
         // first pass, so Route's values have to be moved there to appear in the output; Busses
         // keeps its 12700.
         EXPECT_EQ(pass(1).routingGrid, 6350);
         EXPECT_EQ(pass(1).prefDir[0], 12);
         EXPECT_EQ(pass(1).prefDir[15], 0);
         EXPECT_EQ(pass(1).viaShape, 2);
         EXPECT_EQ(pass(2).routingGrid, 12700);
         EXPECT_TRUE(WriteAutorouterPasses(PassList()).contains(Param(QStringLiteral("RoutingGrid"), QStringLiteral("25mil"))));
       }},
      {"a quoted grid with a blank is in mil",
       CtlText({{"Route", {"RoutingGrid = \"1.27 mm\""}}}),
       [&](const tDesignRules&) { EXPECT_DOUBLE_EQ(pass(1).routingGrid, 1.27 * 254); }},
      {"a grid holds for the sections after it",
       CtlText({{"Busses", {"RoutingGrid = 10mil"}}, {"Route", {}}, {"Optimize1", {}}}),
       [&](const tDesignRules&) {
         // 10mil is 2540 units. A grid becomes the starting value of the sections behind it, and
         // as Route then has it too, it also reaches the first pass.
         EXPECT_EQ(pass(3).routingGrid, 2540);
         EXPECT_EQ(pass(4).routingGrid, 2540);
         EXPECT_EQ(pass(1).routingGrid, 2540);
       }},
      {"a cost of 99 for other directions is kept one below",
       CtlText({{"Route", {"cfNonPref = 99", "cfBase.3 = 99"}}}),
       [&](const tDesignRules&) {
         // The limit concerns cfNonPref; the layer cost in cfBase may stay at 99.
         EXPECT_EQ(pass(3).cfNonPref, 98);
         EXPECT_EQ(pass(3).cfBase[2], 99);
       }},
      {"design rules and the default class",
       CtlText({{"Route",
                 {"mdWireWire = 10mil", "mdWirePad = 11", "mdWireVia = 0.3mm", "mdViaPad = 13", "mdViaVia = 14",
                  "mdWireDimension = 20", "mdViaDimension = 21", "mdWireRestrict = 1", "tpViaDiameter = 2",
                  "tpWireWidth = 12", "tpViaDrill = 0.8mm"}}}),
       [&](const tDesignRules& rules) {
         // Bare numbers are mil, so 11 becomes 11 * 254 = 2794, while 0.3mm becomes 3000. mdViaPad
         // lands in mdPadVia, and of the dimension distances 20 and 21 the one copper rule holds
         // 21. Wire width and via drill go to the net class with index 0.
         EXPECT_EQ(rules.Int(tDesignRules::mdWireWire), 2540);
         EXPECT_EQ(rules.Int(tDesignRules::mdWirePad), 11 * 254);
         EXPECT_EQ(rules.Int(tDesignRules::mdWireVia), 3000);
         EXPECT_EQ(rules.Int(tDesignRules::mdPadVia), 13 * 254);
         EXPECT_EQ(rules.Int(tDesignRules::mdViaVia), 14 * 254);
         EXPECT_EQ(rules.Int(tDesignRules::mdCopperDimension), 21 * 254);
         EXPECT_EQ(rules.netClasses[0].width, 12 * 254);
         EXPECT_EQ(rules.netClasses[0].drill, 8000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    PutCtl(c.text);
    tDesignRules rules;
    EXPECT_TRUE(ReadControlFile(dir.filePath(QStringLiteral("old.brd")), &rules));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
    c.check(rules);
  }
}

TEST_F(LegacyAutorouterTest, ARejectedLineEndsItsSectionOnly)
{
  struct Case {
    const char* what;
    const char* line;
  };
  const Case cases[] = {
      {"a layer cost above 99", "cfBase.3 = 150"},
      {"layer 17", "cfBase.17 = 1"},
      {"a direction of two characters", "PrefDir.2 = ||"},
      {"a direction not known", "PrefDir.2 = x"},
      {"a square via", "tpViaShape = square"},
      {"a negative count", "mnVias = -1"},
      {"a length in inch", "RoutingGrid = 1inch"},
      {"an unknown name", "cfSomething = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    const QString path = PutCtl(legacyblocks::CtlText(
        {{"Busses", {"mnVias = 3", c.line, "mnSegments = 4"}}, {"Route", {"cfVia = 12"}}}));
    tDesignRules rules;
    EXPECT_TRUE(ReadControlFile(dir.filePath(QStringLiteral("old.brd")), &rules));
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("%1(%2): %3").arg(path).arg(3).arg(QStringLiteral("Unknown parameter or invalid value"))});
    const tAutorouterPass* busses = FindPass(PassList(), 2);
    ASSERT_NE(busses, nullptr);
    EXPECT_EQ(busses->mnVias, 3);
    EXPECT_EQ(busses->mnSegments, 9999);
    // The cost of layer 3 and the via shape still have their defaults, so a rejected value leaves
    // no trace in the pass.
    EXPECT_EQ(busses->cfBase[2], 1);
    EXPECT_EQ(busses->viaShape, 1);
    const tAutorouterPass* route = FindPass(PassList(), 3);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->cfVia, 12);
  }
}

// A missing control file is no error for ReadControlFile(), which leaves the very same list in
// place. ParseControlFile() reports it with false and leaves the given pointer null.
TEST_F(LegacyAutorouterTest, WithoutAControlFileTheListStays)
{
  CreateDefaultPasses();
  tAutorouterPass* before = PassList();
  tDesignRules rules;
  EXPECT_TRUE(ReadControlFile(dir.filePath(QStringLiteral("none.brd")), &rules));
  EXPECT_EQ(PassList(), before);
  tAutorouterPass* list = nullptr;
  EXPECT_FALSE(ParseControlFile(dir.filePath(QStringLiteral("none.ctl")), list, &rules));
  EXPECT_EQ(list, nullptr);
}

// Without rules there is nowhere to store the design rule keys, but they must still be recognised:
// a rejected line would end the Route section before cfNonPref is reached.
TEST_F(LegacyAutorouterTest, WithoutRulesTheRuleKeysAreAcceptedAndACostOf99Stays)
{
  const QString path = PutCtl(legacyblocks::CtlText({{"Route", {"mdWireWire = 10mil", "tpWireWidth = 12", "cfNonPref = 99"}}}));
  tAutorouterPass* const global = PassList();
  tAutorouterPass* list = nullptr;
  ASSERT_TRUE(ParseControlFile(path, list, nullptr));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
  const tAutorouterPass* route = FindPass(list, 3);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->cfNonPref, 99);
  // Only the list given is replaced.
  EXPECT_EQ(PassList(), global);
  // The list belongs to the caller, and the fixture clears only the global one, so it has to be
  // freed here.
  FreePassList(list);
}

// mm counts only in lower case and directly behind the number. Behind a blank the rest is ignored
// and the number is mil: 1.27 mm gives 1.27 * 254 = 322.58, rounded to 323. Other text attached to
// the number, or no number, gives INT_MIN and an exact value of 0.
TEST(LegacyAutorouter, ControlFileLengthsAreInMilUnlessMillimetres)
{
  struct Case {
    const char* text;
    std::int32_t value;
    double exact;
  };
  const Case cases[] = {
      {"10", 2540, 2540},       {"0.635mm", 6350, 6350}, {"2mil", 508, 508}, {"1.27 mm", 323, 322.58},
      {"0.5", 127, 127},        {"0.01", 3, 2.54},       {"3 x", 762, 762},  {"3MM", INT_MIN, 0},
      {"3 inch", 762, 762},     {"3mils", INT_MIN, 0},   {"mm", INT_MIN, 0}, {"", INT_MIN, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a failure that does not set it to 0 is noticed.
    double exact = -1;
    EXPECT_EQ(ParseCtlLength(QLatin1String(c.text), exact), c.value) << c.text;
    EXPECT_DOUBLE_EQ(exact, c.exact) << c.text;
  }
}

TEST(LegacyAutorouter, DirectionsAndShapesHaveTheirCharactersAndNames)
{
  const std::pair<const char*, int> directions[] = {{"-", 10}, {"|", 8}, {"/", 12}, {"\\", 14}, {"*", 0},
                                                    {"0", 2},  {"", -1}, {"+", -1}, {"--", -1}};
  for (const auto& d : directions) {
    EXPECT_EQ(ParsePrefDir(QLatin1String(d.first)), d.second) << d.first;
    // A known code must lead back to its character through PrefDirIndex(). -1 marks a rejected
    // text and is no code to convert.
    if (d.second >= 0) {
      EXPECT_EQ(QString(QLatin1Char("-|/\\*0"[PrefDirIndex(d.second)])), QLatin1String(d.first));
    }
  }
  // Codes without a character lead to index 0, which is the minus sign.
  for (int code : {4, 1, 255})
    EXPECT_EQ(PrefDirIndex(code), 0) << code;
  // Shape names match in any case and may be shortened, as in R, o or oct, but roundx shows that
  // they may not be longer. square, long and offset are rejected like unknown words, so such a
  // line ends its control file section.
  const std::pair<const char*, int> shapes[] = {{"round", 1}, {"R", 1}, {"oct", 2}, {"o", 2}, {"OCTAGON", 2},
                                                {"square", -1}, {"long", -1}, {"offset", -1}, {"", -1}, {"roundx", -1}};
  for (const auto& s : shapes)
    EXPECT_EQ(ParseViaShape(QLatin1String(s.first)), s.second) << s.first;
}

} // namespace
} // namespace Update60Functions

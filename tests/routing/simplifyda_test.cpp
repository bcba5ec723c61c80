// The engine bridge end to end with the stand-in engine: what it runs, when it exports
// the design again, what it merges, and what it does when the engine or its folder is
// missing.
#include "quickroute_fixture.h"

#include "model/o_connec.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "routing/routetoolutils.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace QuickRoute;

namespace {

// Drives the bridge against a fake engine and a small board, then reads three places: the engine's
// log for the commands it got, the board's wires and undo text for what was merged, and the
// collected messages for what the user was told. The tests build the engine first, then the board,
// then the bridge through this helper, whose unique_ptr ties the bridge's life to a scope. A test
// that runs several jobs takes the board's XML once at the start and compares with it after each
// job. The engine's log keeps growing until it is cleared, so counts in it are cumulative.
std::unique_ptr<iRouter> Bridge(tQuickRouteBoard& b)
{
  return std::unique_ptr<iRouter>(CreateSimplifyDA(b.board()));
}

// The connections of each "select fromto" line.
std::vector<int> SelectedGroups(const QStringList& log)
{
  std::vector<int> groups;
  // A connection stands in parentheses of its own, so counting the opening ones counts
  // connections: ("V1_14_20"-"1" "R4"-"1") gives 1, and a batch of sixteen gives 16. One entry per
  // select line keeps the batches apart and in order.
  for (const QString& line : log)
    if (line.startsWith(QLatin1String("select fromto ")))
      groups.push_back(line.count(QLatin1Char('(')));
  return groups;
}

// The board's contact references per signal, in a stable order.
QStringList ReferenceOwners(tQuickRouteBoard& b)
{
  QStringList owners;
  // The const_cast is there for the iterator, which takes a non-const list; the loops only read.
  for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* signal = it.Current(); it.Next())
    for (cObjectListIterator c(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = c.Current();
         c.Next())
      if (const oContactRef* reference = child->ToContactRef())
        owners << signal->GetName() + QLatin1Char(':') + reference->GetElement()->GetName() + QLatin1Char('.') +
                    reference->GetContact()->GetName();
  // Repeated entries are kept, so a contact that a job referenced twice makes the list differ from
  // the one taken before, just as a lost or moved reference does.
  owners.sort();
  return owners;
}

} // namespace

// The count of "openfile " lines runs through the whole test without a reset: 1 after the first
// job, still 1 after the second, 2 once the design is marked changed and 3 when another bridge
// takes over.
TEST(EngineBridge, TheEngineKeepsTheDesignUntilTheBridgeGoes)
{
  tFakeEngine engine;
  tQuickRouteBoard b;
  const QString before = b.BoardXml();
  {
    // The block ends this bridge's life before the second one is built.
    auto bridge = Bridge(b);
    ASSERT_TRUE(bridge->RouteAirWire(b.AirWire("S1"), b.drawing()));
    EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 1);
    EXPECT_EQ(b.UndoText().toStdString(), "Quick Route Signal");
    // Asserted rather than expected, as front() on an empty list is undefined.
    ASSERT_EQ(b.RoutedWires("S1").size(), 1u);
    const oWire* wire = b.RoutedWires("S1").front();
    // The ends are compared in order, so a wire with the same ends the other way round would not
    // pass.
    EXPECT_EQ(std::vector<int32_t>({wire->x1, wire->y1, wire->x2, wire->y2, wire->layer}),
              std::vector<int32_t>({Mm(11), Mm(10), Mm(19), Mm(10), 1}));
    ExpectCleanAndUndone(b, before, "one airwire, design exported");
    EXPECT_TRUE(bridge->RouteAirWire(b.AirWire("S1"), b.drawing()));
    EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 1) << "the engine holds the design";
    ExpectCleanAndUndone(b, before, "one airwire, design held");
    // The board is the same as before the last job; this call alone is what makes the next job
    // export.
    bridge->SetDesignChanged();
    EXPECT_TRUE(bridge->RouteAirWire(b.AirWire("S1"), b.drawing()));
    EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 2);
    ExpectCleanAndUndone(b, before, "one airwire, design changed");
  }
  auto second = Bridge(b);
  EXPECT_TRUE(second->RouteSignal(b.Signal("S1"), b.drawing()));
  EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 3) << "the first bridge released the engine";
  EXPECT_EQ(b.RoutedWires("S1").size(), 1u);
  ExpectCleanAndUndone(b, before, "one signal");
  EXPECT_EQ(second->GetMaxAirWires(), 16u);
  EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// Two answers to more connections than the engine takes at once: RouteAirWires refuses 17
// outright, while RoutePinPairs splits its list, 20 pairs becoming batches of 16 and 4.
TEST(EngineBridge, AirwireLimitAndPinPairBatches)
{
  tFakeEngine engine;
  tQuickRouteBoard b;
  auto bridge = Bridge(b);
  // The cast relies on CreateSimplifyDA returning a cSimplifyDA. The path is needed to show that a
  // refused job writes no script.
  const QString script = static_cast<cSimplifyDA*>(bridge.get())->GetTempPath() + QStringLiteral("/SDA.scmd");

  // One airwire seventeen times over: the limit counts the entries of the list, not different
  // airwires. The sixteen copies further down likewise reach the engine as 16 connections.
  const std::vector<oWire*> seventeen(17, b.AirWire("S1"));
  EXPECT_FALSE(bridge->RouteAirWires(seventeen, b.drawing()));
  EXPECT_TRUE(b.answers.Contains(QStringLiteral("Quick Route supports a maximum of 16 airwires to route simultaneously")));
  EXPECT_FALSE(QFile::exists(script));
  EXPECT_TRUE(engine.Log().isEmpty());

  // The refusal's message has to go, since the test ends by expecting that no message came after
  // it.
  b.answers.Clear();
  const QString before = b.BoardXml();
  // Includes the findings for open connections, so routing the three airwires of S5 must lower the
  // number by exactly 3.
  const int unrouted = DrcFindings(b, true).size();
  EXPECT_TRUE(bridge->RouteAirWires(std::vector<oWire*>(16, b.AirWire("S1")), b.drawing()));
  EXPECT_EQ(SelectedGroups(engine.Log()), std::vector<int>{16});
  EXPECT_EQ(b.UndoText().toStdString(), "Quick Route Airwires");
  ExpectCleanAndUndone(b, before, "sixteen airwires");

  // The three airwires of one signal in one job, on the pads' layer.
  b.drawing()->GetSettings().SetCurrentLayer(1);
  EXPECT_TRUE(bridge->RouteAirWires({b.AirWire("S5", 0), b.AirWire("S5", 1), b.AirWire("S5", 2)}, b.drawing()));
  EXPECT_EQ(SelectedGroups(engine.Log()).back(), 3);
  EXPECT_EQ(b.RoutedWires("S5").size(), 3u);
  EXPECT_EQ(DrcFindings(b, true).size(), unrouted - 3);
  ExpectCleanAndUndone(b, before, "three airwires of one signal");

  // One case: the layer of each pin pair in the order given, then the size of each batch and its
  // route_type line in the order the engine must see them.
  struct tCase {
    const char* name;
    std::vector<int> layers;
    std::vector<int> groups;
    QStringList routeTypes;
  };
  // The second case shows that pairs are gathered by layer even when they are not next to each
  // other: 16, 1, 16 becomes one pair on layer 1 (Top) first, then both pairs of layer 16 (Bottom)
  // together.
  const tCase cases[] = {
    {"twenty pairs on one layer", std::vector<int>(20, 1), {16, 4},
     {"set route_type \"Top\" none", "set route_type \"Top\" none"}},
    {"layers 16, 1, 16", {16, 1, 16}, {1, 2}, {"set route_type \"Top\" none", "set route_type \"Bottom\" none"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine.ClearLog();
    // Layer 2 occurs in no pair, so finding it still current after the job shows that routing on
    // layers 1 and 16 leaves the user's setting as it was.
    b.drawing()->GetSettings().SetCurrentLayer(2);
    std::vector<PinPairs> pairs;
    for (int layer : c.layers)
      pairs.push_back({b.ContactOf("R1", "2"), b.ContactOf("R2", "1"), {}, Mm(0.2), layer});
    // Each batch is a step of its own; a command that routes pin pairs holds them in one.
    b.drawing()->BeginUndoStep(QStringLiteral("Reroute"));
    EXPECT_TRUE(bridge->RoutePinPairs(pairs, b.drawing()));
    b.drawing()->EndUndoStep();
    const QStringList log = engine.Log();
    EXPECT_EQ(SelectedGroups(log), c.groups);
    EXPECT_EQ(log.filter(QStringLiteral("set route_type \"")), c.routeTypes);
    EXPECT_EQ(log.filter(QStringLiteral("protect all net")).size(), 0);
    EXPECT_EQ(b.drawing()->GetSettings().GetCurrentLayer(), 2);
    EXPECT_FALSE(b.RoutedWires("S1").empty());
    ExpectCleanAndUndone(b, before, "pin pairs");
  }
  // An empty list is a quiet false: the check for messages below covers these three calls too.
  EXPECT_FALSE(bridge->RoutePinPairs({}, b.drawing()));
  EXPECT_FALSE(bridge->RouteSignals({}, b.drawing()));
  EXPECT_FALSE(bridge->FanoutDevices({}, b.drawing()));
  EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// An airwire end that lies on a wire instead of a contact gives the engine nothing to connect to,
// so the bridge exports a design with an extra pin there. That export cannot serve the next job:
// S1 shares one export over two jobs before S3, and needs a new one after it.
TEST(EngineBridge, VirtualPinsForAirwiresOnPlainCopper)
{
  tFakeEngine engine;
  tQuickRouteBoard b;
  // The copper at the airwires' ends is looked for on the current layer.
  b.drawing()->GetSettings().SetCurrentLayer(1);
  auto bridge = Bridge(b);
  const QString before = b.BoardXml();
  EXPECT_TRUE(bridge->RouteAirWires({b.AirWire("S1")}, b.drawing()));
  ExpectCleanAndUndone(b, before, "an airwire between pads");
  EXPECT_TRUE(bridge->RouteAirWires({b.AirWire("S1")}, b.drawing()));
  ExpectCleanAndUndone(b, before, "the same airwire again");
  EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 1) << "ends on contacts need no virtual pin";

  // Cleared before S3 and again before the last job, so that a count of 1 each time means a fresh
  // export and not an earlier one.
  engine.ClearLog();
  EXPECT_TRUE(bridge->RouteAirWires({b.AirWire("S3")}, b.drawing()));
  QStringList log = engine.Log();
  EXPECT_EQ(log.filter(QStringLiteral("openfile ")).size(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("select fromto (\"V1_14_20\"-\"1\" \"R4\"-\"1\")")))
    << log.join(QLatin1Char('\n')).toStdString();
  ASSERT_FALSE(b.RoutedWires("S3").empty());
  ExpectCleanAndUndone(b, before, "an airwire from a wire's end");

  engine.ClearLog();
  EXPECT_TRUE(bridge->RouteAirWires({b.AirWire("S1")}, b.drawing()));
  EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 1) << "the pins left the engine's design stale";
  ExpectCleanAndUndone(b, before, "an airwire after virtual pins");
}

// A result is merged whole or not at all. Routing one signal accepts its own net, or both nets
// when it belongs to a differential pair; one net too many, an unknown net or unreadable text
// leaves the board without a change.
TEST(EngineBridge, SingleJobsMergeOneNetOrBothOfAPair)
{
  struct tCase {
    const char* name;
    const char* signal;
    // The text handed back as the engine's result for the next job; step is the undo text expected
    // after a merge and stays empty where nothing is merged.
    QByteArray result;
    bool merged;
    const char* step;
  };
  // A path lists the width, then x and y of each point. At 320000 units to the millimetre this one
  // is 0.2 mm wide and runs from 9,10 to 9,20.
  const QByteArray p = "(net \"DP_P\" (wire (path \"Top\" 64000 2880000 3200000 2880000 6400000)))\n";
  // Around J1's other pad, not through it.
  const QByteArray n =
    "(net \"DP_N\" (wire (path \"Bottom\" 64000 2720000 12800000 2720000 13760000 5920000 13760000 5920000 12800000)))\n";
  const QByteArray s = "(net \"S1\" (wire (path \"Top\" 64000 3520000 3200000 6080000 3200000)))\n";
  const tCase cases[] = {
    {"a pair with both nets", "DP_P", p + n, true, "Quick Route Signal"},
    {"a pair with three nets", "DP_P", p + n + s, false, ""},
    {"a plain signal with two nets", "S1", s + p, false, ""},
    {"an empty result", "S1", "", false, ""},
    {"a malformed result", "S1", "net S1 wire", false, ""},
    {"a result of an unknown net", "S1", "(net \"NOPE\" (wire (path \"Top\" 1 0 0 5 5)))", false, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Engine and board are new for each case, so a result or a change left by one cannot reach the
    // next.
    tFakeEngine engine;
    tQuickRouteBoard b;
    auto bridge = Bridge(b);
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    engine.SetNextResult(c.result);
    EXPECT_EQ(bridge->RouteSignal(b.Signal(c.signal), b.drawing()), c.merged);
    // A merge adds one undo step even when it brings in two nets, and a refused result adds none.
    EXPECT_EQ(b.UndoSteps(), steps + (c.merged ? 1 : 0));
    if (!c.merged) {
      EXPECT_EQ(b.BoardXml(), before);
      continue;
    }
    EXPECT_EQ(b.UndoText().toStdString(), c.step);
    EXPECT_EQ(b.RoutedWires("DP_P").size(), 1u);
    // Four points in the path of DP_N make three wires; the two points of DP_P make one.
    EXPECT_EQ(b.RoutedWires("DP_N").size(), 3u);
    ExpectCleanAndUndone(b, before, c.name);
  }
}

// NOAIR is passed along but missing from the engine's select line, and the job still succeeds for
// the other two, so two open connections fewer are expected, not three.
TEST(EngineBridge, SeveralSignalsMergeInOneStepAndBreakNoRule)
{
  tFakeEngine engine;
  tQuickRouteBoard b;
  const QString before = b.BoardXml();
  EXPECT_EQ(DrcFindings(b), QStringList());
  const int unrouted = DrcFindings(b, true).size();
  const int steps = b.UndoSteps();
  auto bridge = Bridge(b);
  b.drawing()->GetSettings().SetCurrentLayer(1);
  ASSERT_TRUE(bridge->RouteSignals({b.Signal("S1"), b.Signal("A1"), b.Signal("NOAIR")}, b.drawing()));
  // contains() compares whole lines, so the blank after the last name is part of what is expected.
  EXPECT_TRUE(engine.Log().contains(QStringLiteral("select net \"S1\" \"A1\" ")))
    << engine.Log().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(b.UndoSteps(), steps + 1) << "the nets' own steps nest inside the job's";
  EXPECT_EQ(b.UndoText().toStdString(), "Quick Route Signals");
  EXPECT_EQ(b.RoutedWires("S1").size(), 1u);
  EXPECT_EQ(b.RoutedWires("A1").size(), 1u);
  EXPECT_EQ(DrcFindings(b, true).size(), unrouted - 2);
  ExpectCleanAndUndone(b, before, "several signals");
  EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// Unlike the routing tests, the three fanouts pile up on one board and are taken back together at
// the end, so the references are checked with earlier fanouts still in place.
TEST(EngineBridge, FanoutsRouteTheirDevicesAndPutReferencesBack)
{
  tFakeEngine engine;
  tQuickRouteBoard b;
  // Taken before any fanout; each job, and the final undo, must give this list again.
  const QStringList owners = ReferenceOwners(b);
  auto bridge = Bridge(b);
  const ContactData record{b.ContactOf("R5", "1"), Mm(0.25), Mm(0.4), 1, Mm(0.8)};
  EXPECT_TRUE(bridge->FanoutContacts({record}, b.drawing()));
  EXPECT_EQ(b.UndoText().toStdString(), "Fanout Contact");
  EXPECT_EQ(ReferenceOwners(b), owners);
  const QStringList log = engine.Log();
  EXPECT_TRUE(log.contains(QStringLiteral("breakout component \"R5\" rectangle OUT"))) << log.join('\n').toStdString();
  ASSERT_EQ(b.RoutedWires("S4").size(), 2u) << "the lone wire and the stub of the breakout";
  EXPECT_TRUE(b.RoutedWires("T1").empty()) << "the other contact was hidden from the engine";
  EXPECT_EQ(b.Children<oVia>("S4", &oAny::ToVia).size(), 1u);

  // With the log emptied, one "openfile " line proves that the design exported for the contact's
  // fanout was not used again.
  engine.ClearLog();
  EXPECT_TRUE(bridge->FanoutSignals({b.Signal("T1")}, b.drawing()));
  EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 1) << "every fanout exports anew";
  EXPECT_EQ(b.UndoText().toStdString(), "Fanout Signal");
  EXPECT_EQ(ReferenceOwners(b), owners);

  EXPECT_TRUE(bridge->FanoutDevices({b.Element("B1")}, b.drawing()));
  EXPECT_EQ(b.UndoText().toStdString(), "Fanout Device");
  EXPECT_EQ(engine.Log().filter(QStringLiteral("breakout component \"B1\" butterfly")).size(), 1);
  EXPECT_EQ(ReferenceOwners(b), owners);
  EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
  // One undo for each of the three fanouts, which leaves S4 with its lone wire again.
  for (int i = 0; i < 3; ++i)
    b.Undo();
  EXPECT_EQ(ReferenceOwners(b), owners);
  EXPECT_EQ(b.RoutedWires("S4").size(), 1u);
  EXPECT_TRUE(b.RoutedWires("T1").empty());
}

// The route fixture with N1 named A(1) and GND named A_1_, which sanitise alike: the
// script and the export name the two nets apart, and the quick route of A_1_ adds its
// copper to A_1_ alone, over no pad of A(1).
TEST(EngineBridge, SignalsWhoseNamesSanitiseAlikeAreRoutedApart)
{
  tFakeEngine engine;
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/route.brd"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  // Both "(" and ")" turn into "_", so A(1) becomes A_1_, the very name of the other signal. A
  // name that is not found is left alone by replace() without notice, which is why both signals
  // are looked up below.
  text.replace("<signal name=\"N1\">", "<signal name=\"A(1)\">").replace("<signal name=\"GND\">", "<signal name=\"A_1_\">");
  tQuickRouteBoard b(text);
  ASSERT_TRUE(b.Signal("A(1)") && b.Signal("A_1_"));
  const QStringList findings = DrcFindings(b);
  auto bridge = Bridge(b);
  ASSERT_TRUE(bridge->RouteSignal(b.Signal("A_1_"), b.drawing()));
  const QStringList log = engine.Log();
  EXPECT_TRUE(log.contains(QStringLiteral("route net \"A_1_\""))) << log.join('\n').toStdString();
  EXPECT_TRUE(b.RoutedWires("A(1)").empty()) << "the copper of A_1_ went to A(1)";
  EXPECT_FALSE(b.RoutedWires("A_1_").empty());
  EXPECT_TRUE(b.AirWire("A(1)")) << "A(1) keeps its airwire";
  EXPECT_EQ(b.AirWire("A_1_"), nullptr);
  EXPECT_EQ(DrcFindings(b), findings);

  // And the other way round: the net of A(1) is not the net of A_1_.
  engine.ClearLog();
  // Takes the copper of A_1_ back, so that the second half starts from the same board.
  b.Undo();
  ASSERT_TRUE(bridge->RouteSignal(b.Signal("A(1)"), b.drawing()));
  const QStringList second = engine.Log();
  // The clash is settled by a suffix: A_1_ keeps its name in the script and A(1) goes out as
  // A_1__2.
  EXPECT_TRUE(second.contains(QStringLiteral("route net \"A_1__2\""))) << second.join('\n').toStdString();
  EXPECT_TRUE(b.RoutedWires("A_1_").empty());
  EXPECT_FALSE(b.RoutedWires("A(1)").empty());
}

// All six kinds of job must fail alike: false, no command to the engine, no undo step and an
// unchanged board, with the reason told to the user.
TEST(EngineBridge, WithoutEngineOrFolderNothingRuns)
{
  struct tCase {
    const char* name;
    bool engine;
    bool folder;
    const char* message;
  };
  const tCase cases[] = {
    {"no engine named", false, true, "No quick-route engine is installed: the program has none of its own. Name the "
                                     "engine's library in the environment variable KELVO_QUICKROUTE_ENGINE."},
    {"a temporary folder that cannot be made", true, false, "Temporary folder creation failure, unable to route."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tFakeEngine fake;
    // Declared after the fake engine, so it has the last word on the variable, and is destroyed
    // before it.
    cScopedEnvironment engine(QuickRouteEngineVariable, c.engine ? fake.Path() : QString());
    // A file where the folder should be: no folder can be made in it, whoever runs.
    QTemporaryDir parent;
    const QString notAFolder = parent.filePath(QStringLiteral("file"));
    // The temporary QFile creates the file and closes it again at the end of the statement.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    tQuickRouteBoard b;
    // In place before the bridge is made, and put back at the end of each round.
    cScopedEnvironment folder("TMPDIR", c.folder ? parent.path() : notAFolder);
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    auto bridge = Bridge(b);
    EXPECT_FALSE(bridge->RouteAirWire(b.AirWire("S1"), b.drawing()));
    EXPECT_FALSE(bridge->RouteSignal(b.Signal("S1"), b.drawing()));
    EXPECT_FALSE(bridge->RouteAirWires({b.AirWire("S1")}, b.drawing()));
    EXPECT_FALSE(bridge->RouteSignals({b.Signal("S1")}, b.drawing()));
    EXPECT_FALSE(bridge->RoutePinPairs({{b.ContactOf("R1", "2"), b.ContactOf("R2", "1"), {}, 0, 1}}, b.drawing()));
    EXPECT_FALSE(bridge->FanoutDevices({b.Element("R5")}, b.drawing()));
    EXPECT_TRUE(b.answers.Contains(QString::fromLatin1(c.message))) << b.answers.Texts().join('\n').toStdString();
    EXPECT_TRUE(fake.Log().isEmpty());
    EXPECT_EQ(b.UndoSteps(), steps);
    EXPECT_EQ(b.BoardXml(), before);
  }
}

TEST(QuickRouteRunners, EmptyListsAndSchematicsMakeNoBridge)
{
  tFakeEngine engine;
  tQuickRouteBoard b;
  QTemporaryDir temp;
  // Set once the engine and the board exist, so that folders they may have made are not counted as
  // a bridge's.
  cScopedEnvironment folder("TMPDIR", temp.path());
  const auto bridgesMade = [&] { return QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
  EXPECT_FALSE(RunFanoutDevices({}));
  EXPECT_FALSE(RunFanoutSignals({}));
  EXPECT_FALSE(RunFanoutContacts({}));
  EXPECT_FALSE(RunRouteAirWires({}));
  EXPECT_FALSE(RunRoutePinPairs({}));
  EXPECT_FALSE(RunRouteSignals({}));
  EXPECT_FALSE(RunRouteAirWire(nullptr));
  EXPECT_FALSE(RunRouteSignal(nullptr));
  EXPECT_EQ(bridgesMade(), 0);

  // The list is not empty but its contacts are null, so this gets past the test for an empty list
  // and is reported with a message naming the source file.
  EXPECT_FALSE(RunRoutePinPairs({{nullptr, nullptr, {}, 0, 1}}));
  EXPECT_TRUE(b.answers.Contains(QStringLiteral("File: ../../src/routing/routetoolutils.cpp")));
  // Without this the next check would be met by the message of the call before it.
  b.answers.Clear();
  EXPECT_FALSE(RunFanoutContacts({{nullptr, 0, 0, 0, 0}}));
  EXPECT_TRUE(b.answers.Contains(QStringLiteral("File: ../../src/routing/routetoolutils.cpp")));
  EXPECT_EQ(bridgesMade(), 0);

  oDrawing schematic;
  schematic.InitNewDrawing(QStringLiteral("s"), emSchematic);
  bool called = false;
  // The assignment is also the job's return value, so a job that ran would turn both expectations
  // around.
  EXPECT_FALSE(RunQuickRouteJob(schematic.GetRootObject(), [&](iRouter*, oDrawing*) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(bridgesMade(), 0);

  const QString before = b.BoardXml();
  // The counterpart to the refusals: with a real airwire the runner finds the drawing by itself,
  // routes, and leaves no folder behind.
  EXPECT_TRUE(RunRouteAirWire(b.AirWire("S1")));
  EXPECT_EQ(b.RoutedWires("S1").size(), 1u);
  ExpectCleanAndUndone(b, before, "an airwire through the runner");
  EXPECT_EQ(GetRouterMaxAirWires(b.drawing()), 16u);
  EXPECT_EQ(bridgesMade(), 0) << "each bridge removes its folder";
}

// The engine command scripts, written for the quick-route board and read back line by
// line.
#include "quickroute_fixture.h"

#include "checks/designrules.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace QuickRoute;

namespace {

// These paths are only text for the scripts, in the openfile and nto_output lines. The tests
// create neither file, and the writers are expected to work without them.
const QString kDsn = QStringLiteral("/job/temp.dsn");
const QString kNto = QStringLiteral("/job/temp.nto");

struct tScriptCase {
  const char* name;
  // Called with a new board for each case, so it may rename objects or build its own pins before
  // it writes.
  std::function<void(tQuickRouteBoard& b, const QString& path)> write;
  // The whole script when given, else lines it must hold and lines it must not.
  QStringList whole;
  // These are compared with whole lines, in any order and including trailing blanks.
  QStringList holds;
  QStringList lacks;
};

} // namespace

TEST(EngineScript, EveryJobKindWritesItsLines)
{
  // The table is built before any board exists, so this returns a function that looks up the
  // airwire only when the case runs. The inner lambda copies both arguments, as they are gone once
  // the outer one returns.
  const auto airWire = [](const char* signal, bool open) {
    return [signal, open](tQuickRouteBoard& b, const QString& path) {
      cAirWireScmdWriter(b.drawing(), b.AirWire(signal)).Write(path, kDsn, kNto, open);
    };
  };
  // The last argument of the airwire writer decides about the opening lines: with true the script
  // starts with openfile, merge_wire and protect, with false it starts at the width rule. The 0.3
  // in the rules is the current wire width, set in the loop below, in millimetres. For the airwire
  // of S4 the expected line is "route fromto " with nothing after its blank, because no contact
  // pair can be named.
  const tScriptCase cases[] = {
    {"one airwire, design opened", airWire("S1", true),
     {"openfile /job/temp.dsn", "merge_wire net \"S1\"", "protect all net", "rule net \"S1\" (width 0.3)",
      "route fromto \"R1\"-\"2\" \"R2\"-\"1\"", "enable save_new_routes_only", "nto_output /job/temp.nto"},
     {},
     {}},
    {"one airwire, design held",
     airWire("S1", false),
     {"rule net \"S1\" (width 0.3)", "route fromto \"R1\"-\"2\" \"R2\"-\"1\"", "enable save_new_routes_only",
      "nto_output /job/temp.nto"},
     {},
     {}},
    {"an airwire from a wire's end is named by the contact behind the wire", airWire("S3", false),
     {},
     {"route fromto \"R3\"-\"2\" \"R4\"-\"1\""},
     {}},
    {"an airwire from copper that reaches no contact has no from-to", airWire("S4", false),
     {},
     {"route fromto "},
     {"route fromto \"R5\"-\"1\""}},
    {"blanks and parentheses of a net name become underscores, an element keeps its blank",
     [](tQuickRouteBoard& b, const QString& path) {
       // The file format refuses such names; renamed objects may carry them.
       b.Element("U1")->SetName(QStringLiteral("U 1"));
       b.Signal("A1")->SetName(QStringLiteral("A (1)"));
       // The airwire is looked up by the new name, so the renaming has to come first.
       cAirWireScmdWriter(b.drawing(), b.AirWire("A (1)")).Write(path, kDsn, kNto, true);
     },
     {},
     {"merge_wire net \"A__1_\"", "rule net \"A__1_\" (width 0.3)", "route fromto \"R4\"-\"2\" \"U 1\"-\"1\""},
     {"rule net \"A (1)\" (width 0.3)"}},
    {"one signal",
     [](tQuickRouteBoard& b, const QString& path) {
       cSignalScmdWriter(b.drawing(), b.Signal("DP_P")).Write(path, kDsn, kNto, false);
     },
     {"rule net \"DP_P\" (width 0.3)", "route net \"DP_P\"", "enable save_new_routes_only", "nto_output /job/temp.nto"},
     {},
     {}},
    {"three airwires of one signal repeat its lines",
     [](tQuickRouteBoard& b, const QString& path) {
       // Nothing is merged for a repeated signal: three airwires give three merge_wire and three
       // rule lines. The single select line lists the pairs in the order of the airwires, from
       // R6-1 over R6-2 and R7-1 to R7-2.
       cMultiAirWireScmdWriter(b.drawing(), {}, {b.AirWire("S5", 0), b.AirWire("S5", 1), b.AirWire("S5", 2)})
         .Write(path, kDsn, kNto, true, true);
     },
     {"openfile /job/temp.dsn", "merge_wire net \"S5\"", "merge_wire net \"S5\"", "merge_wire net \"S5\"",
      "protect all net", "rule net \"S5\" (width 0.3)", "rule net \"S5\" (width 0.3)", "rule net \"S5\" (width 0.3)",
      "unselect all", "set route_type all off", "set route_type \"Top\" none",
      "select fromto (\"R6\"-\"1\" \"R6\"-\"2\")(\"R6\"-\"2\" \"R7\"-\"1\")(\"R7\"-\"1\" \"R7\"-\"2\")", "route",
      "enable save_new_routes_only", "nto_output /job/temp.nto"},
     {},
     {}},
    {"an airwire without from-to is an empty group",
     [](tQuickRouteBoard& b, const QString& path) {
       // The airwire of S4 comes first to show that its empty group keeps its place ahead of the
       // pair of S1.
       cMultiAirWireScmdWriter(b.drawing(), {}, {b.AirWire("S4"), b.AirWire("S1")})
         .Write(path, kDsn, kNto, false, true);
     },
     {},
     {"select fromto ()(\"R1\"-\"2\" \"R2\"-\"1\")"},
     {}},
    {"signals without airwires keep their rule but are not selected",
     [](tQuickRouteBoard& b, const QString& path) {
       // The trailing blank in the expected select line counts, since the whole script is compared
       // character by character.
       cSignalsScmdWriter(b.drawing(), {b.Signal("S1"), b.Signal("NOAIR")}).Write(path, kDsn, kNto, false);
     },
     {"rule net \"S1\" (width 0.3)", "rule net \"NOAIR\" (width 0.3)", "unselect all", "set route_type all off",
      "set route_type \"Top\" none", "select net \"S1\" ", "route", "enable save_new_routes_only",
      "nto_output /job/temp.nto"},
     {},
     {}},
    {"a pin pair to a point without virtual pin is left out, pairs protect no nets",
     [](tQuickRouteBoard& b, const QString& path) {
       // The pin's name and position use the same coordinates; the pair below finds the pin by
       // that position.
       VirtualPin pin;
       pin.name = MakeVirtualPinName(1, Mm(12.7), Mm(3.81));
       pin.x = Mm(12.7);
       pin.y = Mm(3.81);
       pin.signal = b.Signal("S1");
       // A pair holds its first contact, a second contact or null, the target point used when the
       // second is null, and a width. The width goes into the rule: 0.25 for this pair, 0.4 for
       // the next.
       PinPairs toContact{b.ContactOf("R1", "2"), b.ContactOf("R2", "1"), {}, Mm(0.25), 1};
       PinPairs toPin{b.ContactOf("R1", "2"), nullptr, tPoint(Mm(12.7), Mm(3.81)), Mm(0.4), 1};
       // No virtual pin lies at (1,1), so this pair is missing from the select line. Its net DP_P
       // still gets a rule, and the width of 0 falls back to the current 0.3.
       PinPairs toNothing{b.ContactOf("R1", "1"), nullptr, tPoint(Mm(1), Mm(1)), 0, 1};
       cMultiPinPairsScmdWriter(b.drawing(), {pin}, {toContact, toPin, toNothing}).Write(path, kDsn, kNto, true, false);
     },
     {"openfile /job/temp.dsn", "rule net \"S1\" (width 0.25)", "rule net \"S1\" (width 0.4)",
      "rule net \"DP_P\" (width 0.3)", "unselect all", "set route_type all off", "set route_type \"Top\" none",
      "select fromto (\"R1\"-\"2\" \"R2\"-\"1\")(\"R1\"-\"2\" \"V1_12.7_3.81\"-\"1\")", "route",
      "enable save_new_routes_only", "nto_output /job/temp.nto"},
     {},
     {}},
  };
  for (const tScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    tQuickRouteBoard b;
    // Must come before the script is written, as the writers take the default width from the
    // settings.
    b.drawing()->GetSettings().wireWidth.Add(Mm(0.3), false);
    b.drawing()->GetSettings().SetCurrentLayer(1);
    const QString path = b.dir.filePath(QStringLiteral("SDA.scmd"));
    c.write(b, path);
    const QStringList lines = ScriptLines(path);
    // An empty list means that the case checks single lines only. The joined text compares order
    // and repetitions as well, which the contains checks cannot see.
    if (!c.whole.isEmpty())
      EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), c.whole.join(QLatin1Char('\n')).toStdString());
    for (const QString& line : c.holds)
      EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : c.lacks)
      EXPECT_FALSE(lines.contains(line)) << line.toStdString();
    // Writing a script must not raise a message, even for an airwire without from-to or a pair
    // that was left out.
    EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
  }
}

TEST(EngineScript, FanoutRulesBreakoutsAndTheFirstContactsWidth)
{
  struct tCase {
    const char* name;
    std::vector<const char*> devices;
    // Goes into fanoutViaPlacement: 0 writes OUT, 1 writes IN and 2 writes OUT_IN on the rectangle
    // breakouts. The butterfly breakout of B1 carries no direction.
    int direction;
    bool allowViolations;
    QStringList holds;
    QStringList lacks;
  };
  // Unlike the airwire scripts, a fanout that opens the design protects the nets without
  // merge_wire lines. J1 yields no breakout line, yet its script is still written.
  const tCase cases[] = {
    {"a grid array first: no clearance rule for it or the devices after it",
     {"B1", "R5"},
     0,
     false,
     {"openfile /job/temp.dsn", "protect all net", "breakout component \"B1\" butterfly",
      "breakout component \"R5\" rectangle OUT", "rule net \"B0\" (width 0.3)"},
     {"merge_wire net \"B0\""}},
    {"an SMD device alone gets the via clearance, inward",
     {"R5"},
     1,
     false,
     {"rule net \"S4\" (clearance 0.5825 (type via_via))", "rule net \"S4\" (width 0.3)",
      "breakout component \"R5\" rectangle IN"},
     {}},
    {"alternating vias get no clearance rule; violations may be allowed",
     {"R5"},
     2,
     true,
     {"breakout component \"R5\" rectangle OUT_IN allow_conflict"},
     {"rule net \"S4\" (clearance 0.5825 (type via_via))"}},
    {"a device with pads is not broken out", {"J1"}, 0, false, {"protect all net"}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tQuickRouteBoard b;
    cDrawingSettings& settings = b.drawing()->GetSettings();
    settings.wireWidth.Add(Mm(0.3), false);
    settings.fanoutViaPlacement = c.direction;
    settings.allowViolations = c.allowViolations;
    b.drawing()->GetDesignRules()->mdWireVia = Mm(0.1);
    std::vector<oElement*> devices;
    for (const char* name : c.devices)
      devices.push_back(b.Element(name));
    const QString path = b.dir.filePath(QStringLiteral("SDA.scmd"));
    cFanoutScmdWriter(b.drawing(), devices, {}).Write(path, kDsn, kNto, true);
    const QStringList lines = ScriptLines(path);
    for (const QString& line : c.holds)
      EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : c.lacks)
      EXPECT_FALSE(lines.contains(line)) << line.toStdString();
    // Runs for every case, though only the last one passes J1.
    EXPECT_EQ(lines.filter(QStringLiteral("breakout component \"J1\"")).size(), 0);
    // Each width rule must have its circuit line. The pattern is anchored and asks for "(width"
    // after the net name, so the via clearance rules are not counted.
    EXPECT_EQ(lines.filter(QStringLiteral("circuit net \"")).size(),
              lines.filter(QRegularExpression(QStringLiteral("^rule net \".*\" \\(width "))).size());
  }

  // Two contacts of S1 with their own widths and vias: the first met decides.
  tQuickRouteBoard b;
  b.drawing()->GetSettings().fanoutViaPlacement = 0;
  // The values are wire width, via drill, via shape and via diameter. R1.2 and R2.1 both belong to
  // S1 and differ in all four, so the output shows whose data was used.
  const ContactData first{b.ContactOf("R1", "2"), Mm(0.25), Mm(0.4), 2, Mm(0.8)};
  const ContactData second{b.ContactOf("R2", "1"), Mm(0.35), Mm(0.5), 1, Mm(1)};
  const QString path = b.dir.filePath(QStringLiteral("SDA.scmd"));
  cFanoutScmdWriter(b.drawing(), {b.Element("R1"), b.Element("R2")}, {first, second}).Write(path, kDsn, kNto, false);
  const QStringList lines = ScriptLines(path);
  // Comparing the whole filtered list also proves that there is just one rule: 0.25 from the first
  // contact, with no second line for 0.35.
  EXPECT_EQ(lines.filter(QStringLiteral("rule net \"S1\" (width")), QStringList{"rule net \"S1\" (width 0.25)"});
  const QStringList circuits = lines.filter(QStringLiteral("circuit net \"S1\""));
  ASSERT_EQ(circuits.size(), 1);
  // The drill in the via name is 0.4, again from the first contact, so width and via come from the
  // same record.
  EXPECT_TRUE(circuits[0].startsWith(QStringLiteral("circuit net \"S1\" (use_via \"Round$0.4OD"))) << circuits[0].toStdString();
  // Without opening the design the fanout writes no protect line.
  EXPECT_FALSE(lines.contains(QStringLiteral("protect all net")));
}

TEST(EngineScript, EmptyListsWriteNoFileAndAnUnwritableScriptNothing)
{
  tQuickRouteBoard b;
  const QString path = b.dir.filePath(QStringLiteral("SDA.scmd"));
  // With nothing to route the writer returns before it creates the file, although the path is
  // writable. Both empty writers use the same path, so the first check has to hold for the second
  // to mean anything.
  cSignalsScmdWriter(b.drawing(), {}).Write(path, kDsn, kNto, true);
  EXPECT_FALSE(QFile::exists(path));
  cFanoutScmdWriter(b.drawing(), {}, {}).Write(path, kDsn, kNto, true);
  EXPECT_FALSE(QFile::exists(path));
  // The folder "none" does not exist and opening a file does not create it. The failure stays
  // silent: no file and no message.
  cAirWireScmdWriter(b.drawing(), b.AirWire("S1")).Write(b.dir.filePath(QStringLiteral("none/SDA.scmd")), kDsn, kNto, true);
  EXPECT_FALSE(QFile::exists(b.dir.filePath(QStringLiteral("none/SDA.scmd"))));
  EXPECT_TRUE(b.answers.Messages().isEmpty());
}

TEST(EngineRecords, VirtualPinNamesAndFanoutVias)
{
  struct tCase {
    int number;
    double x, y;
    const char* name;
  };
  // The name is "V", the number, then x and y in millimetres with six significant digits:
  // 1234.5678 is cut to 1234.57, and trailing zeros are dropped. The smallest step, 1 / 320000 =
  // 0.000003125 mm, switches to the exponent form. Two points closer than those digits can show
  // get the same coordinates in the name, so the number is what keeps pins apart.
  const tCase cases[] = {
    {1, 12.7, 3.81, "V1_12.7_3.81"},
    {12, 0, -1.5, "V12_0_-1.5"},
    {2, 1234.5678, 0.000003125, "V2_1234.57_3.125e-06"},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(MakeVirtualPinName(c.number, Mm(c.x), Mm(c.y)).toStdString(), c.name);
  // Different numbers in each field reveal a swap: drill 20, shape 2 and diameter 30 are carried
  // over, while the wire width 10 has no part in the via. The null contact shows that none is
  // needed.
  const ExtraVia via = ContactData{nullptr, 10, 20, 2, 30}.GetExtraVia();
  EXPECT_EQ(via.viaDrill, 20);
  EXPECT_EQ(via.viaShape, 2);
  EXPECT_EQ(via.viaDiameter, 30);
}

// The engine's result file read back into records, and records merged into the board.
#include "quickroute_fixture.h"

#include "checks/dfvias.h"
#include "model/o_via.h"
#include "settings.h"

#include <gtest/gtest.h>

using namespace QuickRoute;

namespace {

// "NET: W<layer> <width> x,y x,y; V x,y <drill>" per net, nets joined by " | ".
QString Describe(const std::vector<NtoNet>& nets)
{
  // Flattens the records into one string, so a single comparison covers their number, order and
  // values. No records at all give an empty string, and a wire that kept no points shows as its
  // layer and width alone.
  QStringList described;
  for (const NtoNet& net : nets) {
    QStringList parts;
    for (const NtoWire& wire : net.wires) {
      QString text = QStringLiteral("W%1 %2").arg(wire.layer).arg(wire.width);
      for (const tPoint& point : wire.points)
        text += QStringLiteral(" %1,%2").arg(point.x).arg(point.y);
      parts << text;
    }
    for (const NtoVia& via : net.vias)
      parts << QStringLiteral("V %1,%2 %3").arg(via.x).arg(via.y).arg(via.drill);
    // A null signal marks a net name that the board does not know; the record is still listed.
    described << (net.signal ? net.signal->GetName() : QStringLiteral("?")) + QStringLiteral(": ") +
                   parts.join(QStringLiteral("; "));
  }
  return described.join(QStringLiteral(" | "));
}

} // namespace

TEST(EngineResult, RecordsAreReadAndWhatCannotBeReadIsSkipped)
{
  struct tCase {
    const char* name;
    const char* text;
    const char* nets;
  };
  // A path holds a layer name, a width and then x y pairs, all in internal units and taken over
  // unscaled. Only the drill is converted, from the millimetres after the "$" of the via name: 0.4
  // becomes 128000, 0.2 becomes 64000 and "V$1" 320000; without that part it is 0. The range cases
  // fix the limit: -640000000 is still accepted, 640000001 drops its wire but not the next one. A
  // bad sub-record costs only itself, while a file cut in the middle of a path keeps the points
  // read so far.
  const tCase cases[] = {
    {"anything but a parenthesis first", "x (net \"S1\" (wire (path \"Top\" 1 0 0 5 5)))", ""},
    {"leading white space and a wire", " \t\r\n(net \"S1\" (wire (path \"Top\" 64000 1 2 3 4 5 6)))",
     "S1: W1 64000 1,2 3,4 5,6"},
    {"a second group after the path, then a via with its drill",
     "(net \"S1\" (wire (path \"Bottom\" 10 0 0 -7 8) (net \"S1\" (type protect))) (via \"Round$0.4OD0.8\" 3 -4))",
     "S1: W16 10 0,0 -7,8; V 3,-4 128000"},
    {"a via without a drill in its name", "(net \"S1\" (via \"Via\" 3 4))", "S1: V 3,4 0"},
    {"two nets, a name translated back", "(net \"S1\" (via \"V$1\" 1 1))(net \"A__1_\" (via \"V$0.2\" 2 2))",
     "S1: V 1,1 320000 | A (1): V 2,2 64000"},
    {"an unknown net is read without signal", "(net \"NOPE\" (via \"V\" 1 1))", "?: V 1,1 0"},
    {"an unknown layer gives a wire without points", "(net \"S1\" (wire (path \"Top9\" 10 0 0 5 5)))", "S1: W0 0"},
    {"another sub-record is skipped whole", "(net \"S1\" (rule (width 5)) (wire (path \"Top\" 1 0 0 5 5)))",
     "S1: W1 1 0,0 5,5"},
    {"coordinates beyond the drawing area skip the wire",
     "(net \"S1\" (wire (path \"Top\" 1 0 0 640000001 5)) (wire (path \"Top\" 1 0 0 -640000000 5)))",
     "S1: W1 1 0,0 -640000000,5"},
    {"an odd number of coordinates or a missing width skips the wire",
     "(net \"S1\" (wire (path \"Top\" 1 0 0 5)) (wire (path \"Top\" x 0 0 5 5)) (wire (path \"Top\" 2 0 0 5 5)))",
     "S1: W1 2 0,0 5,5"},
    {"a via of too few or unreadable numbers is skipped", "(net \"S1\" (via \"V\" 1) (via \"V\" a 2) (via \"V\" 7 8))",
     "S1: V 7,8 0"},
    {"trailing text after a number is ignored", "(net \"S1\" (via \"V$0.4mm\" 7x 8y))", "S1: V 7,8 128000"},
    {"a record without a blank ends the reading", "(net)", ""},
    {"a cut file never stalls", "(net \"S1\" (wire (path \"Top\" 1 0 0", "S1: W1 1 0,0"},
    {"an open parenthesis alone", "(", ""},
  };
  tQuickRouteBoard b;
  // The blank and both parentheses each become an underscore in the engine's spelling, so "A (1)"
  // comes back as "A__1_". The map leads from that spelling to the board's name, and the signal
  // must carry the latter to be found.
  b.Signal("A1")->SetName(QStringLiteral("A (1)"));
  tDsnNameMap names{{"A__1_", "A (1)"}};
  // The path stays empty because ReadText is handed its text directly.
  const cNtoReader reader(b.board(), QString(), &names);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(reader.ReadText(c.text)).toStdString(), c.nets);
  }
}

// A layer of the setup that the drawing's list lacks is exported by its number; a result
// on it comes back on that layer, while a number the drawing has a layer for is no name
// of that layer.
TEST(EngineResult, AResultOnASetupLayerWithoutNameComesBackOnIt)
{
  QByteArray text = FixtureText();
  // A replacement that finds nothing leaves the text alone, so the check on FindLayer below proves
  // that the layer is really gone.
  text.replace("<layer number=\"2\" name=\"Route2\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n", "");
  tQuickRouteBoard b(text);
  ASSERT_FALSE(b.drawing()->FindLayer(2));
  const cNtoReader reader(b.board(), QString(), nullptr);
  EXPECT_EQ(Describe(reader.ReadText("(net \"S1\" (wire (path \"2\" 1 0 0 5 5)))")).toStdString(), "S1: W2 1 0,0 5,5");
  // The number repeated after an underscore is read as the same layer 2.
  EXPECT_EQ(Describe(reader.ReadText("(net \"S1\" (wire (path \"2_2\" 1 0 0 5 5)))")).toStdString(), "S1: W2 1 0,0 5,5");
  // Layer 15 has an entry in the drawing, so its bare number counts as an unknown layer and the
  // wire is left without points.
  EXPECT_EQ(Describe(reader.ReadText("(net \"S1\" (wire (path \"15\" 1 0 0 5 5)))")).toStdString(), "S1: W0 0");
}

TEST(EngineResult, TheFileIsReadAsOneLineAndAMissingFileIsEmpty)
{
  tQuickRouteBoard b;
  const QString path = b.dir.filePath(QStringLiteral("temp.nto"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The break inside the width shows that lines are joined with nothing between them: "640" and
  // "00" must give 64000, not two numbers.
  file.write("(net \"S1\"\r\n (wire (path \"Top\" 640\n00 1 2 3 4)\n)\n)\n");
  file.close();
  EXPECT_EQ(Describe(cNtoReader(b.board(), path, nullptr).Read()).toStdString(), "S1: W1 64000 1,2 3,4");
  // A path to no file and an empty path both give an empty list, so a caller sees no records
  // rather than an error.
  EXPECT_TRUE(cNtoReader(b.board(), b.dir.filePath(QStringLiteral("none.nto")), nullptr).Read().empty());
  EXPECT_TRUE(cNtoReader(b.board(), QString(), nullptr).Read().empty());
}

TEST(EngineResult, MergeAddsWiresJoinsNearContactsAndUndoesWhole)
{
  // R1.2 sits at (11, 10) mm.
  const int32_t cx = Mm(11), cy = Mm(10);
  struct tCase {
    const char* name;
    std::vector<tPoint> points;
    QString wires;
  };
  // The centre lies at x = 11 * 320000 = 3520000. An end at 3519999 gets an extra wire of one unit
  // to reach it; an end at 3519998 stays as it is. The extra wire comes after those of the path,
  // even when a single point yields no path wire at all. Equal neighbouring points are dropped, so
  // no wire of zero length appears.
  const tCase cases[] = {
    {"one point one unit off: no wire, but the join", {tPoint(cx - 1, cy)},
     QStringLiteral("%1,%2>%3,%2").arg(cx - 1).arg(cy).arg(cx)},
    {"repeated points give one wire", {tPoint(Mm(14), cy), tPoint(Mm(14), cy), tPoint(Mm(14), Mm(12))},
     QStringLiteral("%1,%2>%1,%3").arg(Mm(14)).arg(cy).arg(Mm(12))},
    {"an end one unit left of the centre is joined to it", {tPoint(Mm(15), cy), tPoint(cx - 1, cy)},
     QStringLiteral("%1,%2>%3,%2 %3,%2>%4,%2").arg(Mm(15)).arg(cy).arg(cx - 1).arg(cx)},
    {"an end on the centre needs no join", {tPoint(Mm(15), cy), tPoint(cx, cy)},
     QStringLiteral("%1,%2>%3,%2").arg(Mm(15)).arg(cy).arg(cx)},
    {"an end two units off is not joined", {tPoint(Mm(15), cy), tPoint(cx - 2, cy)},
     QStringLiteral("%1,%2>%3,%2").arg(Mm(15)).arg(cy).arg(cx - 2)},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh board per case keeps the wires and undo steps of one merge out of the next.
    tQuickRouteBoard b;
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    NtoNet net;
    net.signal = b.Signal("S1");
    // The fields are width, points and layer, in that order.
    net.wires.push_back({Mm(0.25), c.points, 1});
    ASSERT_TRUE(cNtoReader(b.board(), QString(), nullptr).MergeNet(net, b.drawing()));
    QStringList wires;
    for (const oWire* wire : b.RoutedWires("S1")) {
      EXPECT_EQ(wire->width, Mm(0.25));
      EXPECT_EQ(wire->layer, 1);
      wires << QStringLiteral("%1,%2>%3,%4").arg(wire->x1).arg(wire->y1).arg(wire->x2).arg(wire->y2);
    }
    EXPECT_EQ(wires.join(QLatin1Char(' ')).toStdString(), c.wires.toStdString());
    // MergeNet opens its own undo step here, and path wires and joins share it. That is why the
    // single Undo below must bring back the exact board text; a join added outside the step would
    // survive it.
    EXPECT_EQ(b.UndoSteps(), steps + 1);
    EXPECT_EQ(b.UndoText().toStdString(), "Quick Route Signal");
    b.Undo();
    EXPECT_EQ(b.BoardXml().toStdString(), before.toStdString());
  }
}

TEST(EngineResult, MergedViasTakeTheirDrillAndANetWithoutSignalAddsNothing)
{
  tQuickRouteBoard b;
  cDrawingSettings& settings = b.drawing()->GetSettings();
  NtoNet net;
  net.signal = b.Signal("S1");
  // Each via is x, y and drill. The two drills differ so that a via made with the drill of its
  // neighbour is noticed.
  net.vias = {{Mm(14), Mm(10), Mm(0.5)}, {Mm(15), Mm(10), Mm(0.4)}};
  ASSERT_TRUE(cNtoReader(b.board(), QString(), nullptr).MergeNet(net, b.drawing()));
  const std::vector<oVia*> vias = b.Children<oVia>("S1", &oAny::ToVia);
  ASSERT_EQ(vias.size(), 2u);
  EXPECT_EQ(vias[0]->GetDrill(), Mm(0.5));
  EXPECT_EQ(vias[1]->GetDrill(), Mm(0.4));
  EXPECT_EQ(vias[1]->GetSpan(), ThroughViaSpan);
  // Merging changes the drawing's current via drill as it goes and does not put the former value
  // back.
  EXPECT_EQ(settings.viaDrill.GetCurrent(), Mm(0.4)) << "the last accepted drill stays current";

  // Taken after the first merge, so the comparison below covers only the net without a signal.
  // That net must be refused before an undo step is opened, or the step count would grow although
  // nothing was added.
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  NtoNet unknown;
  unknown.vias = {{Mm(16), Mm(10), Mm(0.3)}};
  EXPECT_FALSE(cNtoReader(b.board(), QString(), nullptr).MergeNet(unknown, b.drawing()));
  EXPECT_EQ(b.UndoSteps(), steps);
  EXPECT_EQ(b.BoardXml(), before);
}

// What AUTO makes of the board's cut-outs, holes and milled contours: a cut-out only
// takes copper away from the pours around it, so routes cross it as if it were not
// there; a hole or a milled contour cuts the board, and the copper AUTO lays keeps the
// distance to the dimension from it as from the outline, on every layer.
#include "autorouter/arparams.h"
#include "checks/calcrat.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "../model/board_file.h"
#include "ar_bga_auto.h"
#include "ar_crowded_board.h"
#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace ArRunBoard;

namespace {

constexpr double kUnitsPerMm = 320000.0;

QString Vertices(double x1, double y1, double x2, double y2)
{
  return QStringLiteral("<vertex x=\"%1\" y=\"%2\"/><vertex x=\"%3\" y=\"%2\"/><vertex x=\"%3\" y=\"%4\"/>"
                        "<vertex x=\"%1\" y=\"%4\"/>")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2);
}

QString Cutout(double x1, double y1, double x2, double y2, int layer)
{
  return QStringLiteral("<polygon width=\"0.254\" layer=\"%1\" pour=\"cutout\">%2</polygon>\n")
      .arg(layer)
      .arg(Vertices(x1, y1, x2, y2));
}

// AUTO on the board as a user types it, the variants dialog taking the result of the
// job that routed most; the routed share of every job, the share taken, and the
// airwires left after RATSNEST.
struct tAutoRun {
  QList<double> routed;
  QStringList states;
  double taken = -1;
  int airwires = -1;
};

// With a layer given, the jobs route on that layer alone.
tAutoRun RunAuto(tArRunBoard& board, int vorUdodad, int onlyLayer = 0)
{
  tArPassList& passes = board.board()->GetAutorouterParams().Passes();
  EXPECT_FALSE(passes.empty());
  if (!passes.empty()) {
    passes.front().VorUdodadVariant = vorUdodad;
    if (onlyLayer)
      passes.front().PrefDir[onlyLayer == 1 ? 15 : 0] = ardNotRouted;
  }
  cMessageAnswers answers;
  tAnsweredRun dialog;
  dialog.answer.bestRow = true;
  board.Type(QStringLiteral("AUTO;"));
  tAutoRun run;
  run.routed = dialog.answer.routed;
  run.states = dialog.answer.states;
  if (dialog.answer.row < run.routed.size())
    run.taken = run.routed[dialog.answer.row];
  CalculateRatsnest(board.board(), nullptr, nullptr);
  run.airwires = CountBoardCopper(*board.board()).airwires;
  return run;
}

} // namespace

// The crowded board of three-pin signals routes whole without cut-outs; a cut-out over
// the board on the top, or on both sides, once left a quarter of it or all of it unrouted.
TEST(ArBoardCuts, ACutoutIsNoObstacle)
{
  const QString board = CrowdedThreePinBoardText(false, 12, 28);
  const int from = board.indexOf(QLatin1String("</plain>"));
  ASSERT_GT(from, 0);
  // The board's size from its outline: eight columns and eleven rows of 5.08 mm.
  const double width = 5.08 * 9, height = 5.08 * 12;
  const QString top = Cutout(2, 2, width - 2, height - 2, 1),
                bottom = Cutout(2, 2, width - 2, height - 2, 16);
  // A cut-out around the pad of the package, on both sides: the pour around the pad
  // keeps away from it, the pad itself is reached as before.
  const QString padCutouts = Cutout(-1.5, -1.5, 1.5, 1.5, 1) + Cutout(-1.5, -1.5, 1.5, 1.5, 16);
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"without cut-outs", board},
      {"a cut-out over the top", QString(board).insert(from, top)},
      {"cut-outs over both sides", QString(board).insert(from, top + bottom)},
      {"a cut-out around each pad in the package",
       QString(board).replace(QLatin1String("shape=\"round\"/>\n"),
                              QStringLiteral("shape=\"round\"/>\n") + padCutouts)},
      {"a signal's cut-outs over both sides",
       QString(board).replace(QLatin1String("<signal name=\"S0\">\n"),
                              QStringLiteral("<signal name=\"S0\">\n") + top + bottom)},
  };
  for (const auto& c : cases)
    for (int vorUdodad : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << (vorUdodad ? ", with the topological job" : ""));
      if (&c != &cases[0]) {
        ASSERT_NE(c.text, board) << "the case changes the board";
      }
      tArRunBoard run(c.text, QStringLiteral("cut.brd"), 0);
      ASSERT_TRUE(run.board());
      const tAutoRun result = RunAuto(run, vorUdodad);
      ASSERT_FALSE(result.routed.isEmpty());
      for (int job = 0; job < result.routed.size(); ++job) {
        EXPECT_EQ(result.states[job], QStringLiteral("completed")) << "job " << job;
        EXPECT_DOUBLE_EQ(result.routed[job], 100.0) << "job " << job;
      }
      EXPECT_EQ(result.airwires, 0);
      const std::map<int, int> findings = ArDrcFindingsByKind(*run.drawing());
      EXPECT_TRUE(findings.empty()) << findings.size() << " kinds of DRC findings, the first "
                                    << findings.begin()->first;
    }
}

namespace {

// A 40 x 20 mm board: S runs from a through-hole pad at (8, 10) to one at (32, 10),
// with walls through a channel between two pads of no signal at (20, 8.2) and
// (20, 11.8); what stands in its way the case puts in. There is room to go round the
// channel above and below.
QString ChannelBoardText(bool walls, const QString& plain, const QString& elements, const QString& target)
{
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    QString outline = ArOutlinePlainText(40, 20);
    outline.replace(QLatin1String("</plain>\n"), plain + QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<plain>\n</plain>\n"), outline);
    body.replace(
        QLatin1String("<libraries>\n</libraries>\n"),
        QStringLiteral(
            "<libraries>\n<library name=\"lib\">\n<packages>\n"
            "<package name=\"P\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" "
            "shape=\"round\"/>\n"
            "</package>\n"
            "<package name=\"H\">\n<hole x=\"0.5\" y=\"0\" drill=\"0.6\"/>\n</package>\n"
            // A shell leg in a plated slot: the slot is milled inside the pad.
            "<package name=\"SL\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.6\" diameter=\"1.2\" "
            "shape=\"long\"/>\n"
            "<wire x1=\"-0.55\" y1=\"-0.3\" x2=\"0.55\" y2=\"-0.3\" width=\"0\" layer=\"46\"/>\n"
            "<wire x1=\"0.55\" y1=\"-0.3\" x2=\"0.55\" y2=\"0.3\" width=\"0\" layer=\"46\" curve=\"180\"/>\n"
            "<wire x1=\"0.55\" y1=\"0.3\" x2=\"-0.55\" y2=\"0.3\" width=\"0\" layer=\"46\"/>\n"
            "<wire x1=\"-0.55\" y1=\"0.3\" x2=\"-0.55\" y2=\"-0.3\" width=\"0\" layer=\"46\" "
            "curve=\"180\"/>\n"
            "</package>\n"
            "</packages>\n</library>\n</libraries>\n"));
    body.replace(
        QLatin1String("<elements>\n</elements>\n"),
        QStringLiteral("<elements>\n"
                       "<element name=\"A\" library=\"lib\" package=\"P\" value=\"\" x=\"8\" y=\"10\"/>\n"
                       "<element name=\"B\" library=\"lib\" package=\"%1\" value=\"\" x=\"32\" y=\"10\"/>\n")
                .arg(target.isEmpty() ? QStringLiteral("P") : target) +
            (walls
                 ? QStringLiteral(
                       "<element name=\"W1\" library=\"lib\" package=\"P\" value=\"\" x=\"20\" y=\"8.2\"/>\n"
                       "<element name=\"W2\" library=\"lib\" package=\"P\" value=\"\" x=\"20\" "
                       "y=\"11.8\"/>\n")
                 : QString()) +
            elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S\">\n<contactref element=\"A\" pad=\"1\"/>\n"
                                "<contactref element=\"B\" pad=\"1\"/>\n</signal>\n</signals>\n"));
    return body;
  });
}

struct tSegment2 {
  double x1, y1, x2, y2;
};

double PointToSegment(double px, double py, const tSegment2& s)
{
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double length = dx * dx + dy * dy;
  const double t = length > 0 ? std::clamp(((px - s.x1) * dx + (py - s.y1) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

bool SegmentsCross(const tSegment2& a, const tSegment2& b)
{
  const auto side = [](const tSegment2& s, double x, double y) {
    return (s.x2 - s.x1) * (y - s.y1) - (s.y2 - s.y1) * (x - s.x1);
  };
  return side(a, b.x1, b.y1) * side(a, b.x2, b.y2) < 0 && side(b, a.x1, a.y1) * side(b, a.x2, a.y2) < 0;
}

double SegmentDistance(const tSegment2& a, const tSegment2& b)
{
  if (SegmentsCross(a, b))
    return 0;
  return std::min({PointToSegment(a.x1, a.y1, b), PointToSegment(a.x2, a.y2, b),
                   PointToSegment(b.x1, b.y1, a), PointToSegment(b.x2, b.y2, a)});
}

// The least gap, in millimetres, between the copper wires of the signal and the
// segments, the wires' half width taken off.
double LeastGap(oBoard& board, const QString& signalName, const std::vector<tSegment2>& segments)
{
  double least = 1e9;
  const oSignal* signal = board.FindSignal(signalName);
  if (!signal)
    return least;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    const oWire* wire = child->ToWire();
    if (!wire || wire->IsAirWire())
      continue;
    const tSegment2 w{wire->x1 / kUnitsPerMm, wire->y1 / kUnitsPerMm, wire->x2 / kUnitsPerMm,
                      wire->y2 / kUnitsPerMm};
    for (const tSegment2& s : segments)
      least = std::min(least, SegmentDistance(w, s) - wire->width / kUnitsPerMm / 2);
  }
  return least;
}

} // namespace

// A hole or a milled slot in the channel closes it for copper, and one in the open
// stands in the way: the route goes round it, keeps the distance to the dimension from
// the cut and leaves nothing for the DRC to find. A hole elsewhere changes nothing, and a
// slot milled inside a pad is the pad's own hole: the pad is reached.
TEST(ArBoardCuts, HolesAndMilledContoursKeepTheDistanceToTheDimension)
{
  // A milled slot of 0.6 x 1.2 mm drawn as four lines, and a milled line 0.4 mm wide.
  const QString slot = ArWireText(19.7, 9.4, 20.3, 9.4, 46, 0) + ArWireText(20.3, 9.4, 20.3, 10.6, 46, 0) +
                       ArWireText(20.3, 10.6, 19.7, 10.6, 46, 0) + ArWireText(19.7, 10.6, 19.7, 9.4, 46, 0);
  const std::vector<tSegment2> slotEdges = {
      {19.7, 9.4, 20.3, 9.4}, {20.3, 9.4, 20.3, 10.6}, {20.3, 10.6, 19.7, 10.6}, {19.7, 10.6, 19.7, 9.4}};
  const QString hole = QStringLiteral("<hole x=\"20\" y=\"10\" drill=\"0.6\"/>\n");
  const std::vector<tSegment2> holeCentre = {{20, 10, 20, 10}};
  const struct {
    const char* name;
    bool walls;
    int layer; // the one layer routed
    QString plain, elements, target;
    // What the copper keeps clear of, as segments and their own half width.
    std::vector<tSegment2> cut;
    double cutHalfWidth;
  } cases[] = {
      {"a hole of the board in the channel", true, 1, hole, QString(), QString(), holeCentre, 0.3},
      {"a hole of a package turned half round in the channel, on the bottom", true, 16, QString(),
       QStringLiteral("<element name=\"M\" library=\"lib\" package=\"H\" value=\"\" x=\"20.5\" y=\"10\" "
                      "rot=\"R180\"/>\n"),
       QString(), holeCentre, 0.3},
      {"a milled slot in the channel", true, 1, slot, QString(), QString(), slotEdges, 0},
      {"a milled line in the channel, on the bottom",
       true,
       16,
       ArWireText(20, 9.6, 20, 10.4, 46, 0.4),
       QString(),
       QString(),
       {{20, 9.6, 20, 10.4}},
       0.2},
      {"a hole in the open", false, 1, hole, QString(), QString(), holeCentre, 0.3},
      {"a milled slot in the open, on the bottom", false, 16, slot, QString(), QString(), slotEdges, 0},
      {"a hole far away",
       false,
       1,
       QStringLiteral("<hole x=\"36\" y=\"17\" drill=\"0.6\"/>\n"),
       QString(),
       QString(),
       {{36, 17, 36, 17}},
       0.3},
      {"a plated slot in the far pad", true, 1, QString(), QString(), QStringLiteral("SL"), {}, 0},
  };
  for (const auto& c : cases)
    for (int vorUdodad : {0, 1}) {
      // The topological job leaves a connection whose channel anything closes, a pad of
      // no signal as well: it runs where the way is open.
      if (c.walls && vorUdodad)
        continue;
      SCOPED_TRACE(testing::Message() << c.name << (vorUdodad ? ", with the topological job" : ""));
      tArRunBoard board(ChannelBoardText(c.walls, c.plain, c.elements, c.target),
                        QStringLiteral("channel.brd"), 0);
      ASSERT_TRUE(board.board());
      cDesignRules& rules = *board.drawing()->GetDesignRules();
      rules.mdCopperDimension = int(0.5 * kUnitsPerMm);
      const tAutoRun result = RunAuto(board, vorUdodad, c.layer);
      EXPECT_DOUBLE_EQ(result.taken, 100.0) << "there is room round the cut";
      EXPECT_EQ(result.airwires, 0);
      const std::map<int, int> findings = ArDrcFindingsByKind(*board.drawing());
      EXPECT_EQ(findings.count(dkDimension), 0u) << findings.at(dkDimension) << " Dimension findings";
      EXPECT_TRUE(findings.empty()) << findings.size() << " kinds of DRC findings, the first "
                                    << findings.begin()->first;
      if (!c.cut.empty()) {
        EXPECT_GE(LeastGap(*board.board(), QStringLiteral("S"), c.cut) - c.cutHalfWidth, 0.5 - 0.001)
            << "the copper keeps the distance to the dimension from the cut";
      }
    }
}

// The receptacle of the bundled library, its two locating pegs in 0.65 mm holes and its
// shell legs in slots milled inside their pads, with the signals of its pins led down
// past the pegs to four resistors, made by commands as a user would; with 0.5 mm from
// copper to the dimension AUTO once laid copper 0.43 mm from a peg's hole, and the DRC
// listed Dimension findings.
TEST(ArBoardCuts, AutoKeepsClearOfTheHolesOfAUsbCReceptacle)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  cProcessOptions options;
  options.home = work.path() + QStringLiteral("/home");
  options.workingDirectory = work.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult made = RunKelvo(
      {QStringLiteral("-C"),
       QStringLiteral(
           "GRID mm; LAYER 20; WIRE 0 (0 0) (20 0) (20 15) (0 15) (0 0); ADD USB-C-16@kelvo-connectors.lbr "
           "(10 10); "
           "ADD R0603@kelvo-passives.lbr (5 3); ADD R0603@kelvo-passives.lbr (8.5 3); "
           "ADD R0603@kelvo-passives.lbr (11.5 3); ADD R0603@kelvo-passives.lbr (15 3); "
           "SIGNAL CC1 E$1 A5 E$2 1; SIGNAL CC2 E$1 B5 E$5 1; SIGNAL VBUS E$1 A4 E$1 B4 E$3 1; "
           "SIGNAL GND E$1 A1 E$1 B1 E$4 2; SIGNAL SBU1 E$1 A8 E$4 1; SIGNAL SBU2 E$1 B8 E$3 2; WRITE; QUIT"),
       QStringLiteral("usbc.brd")},
      options);
  ASSERT_FALSE(made.timedOut);
  EXPECT_EQ(made.exitCode, 0) << SaidByRun(made).toStdString();
  QString text = QString::fromUtf8(ReadFileBytes(work.path() + QStringLiteral("/usbc.brd")));
  ASSERT_TRUE(text.contains(QLatin1String("package=\"USB-C-16\""))) << SaidByRun(made).toStdString();
  ASSERT_EQ(text.count(QLatin1String("<signal ")), 6);
  tArRunBoard board(text, QStringLiteral("usbc.brd"), 0);
  ASSERT_TRUE(board.board());
  board.drawing()->GetDesignRules()->mdCopperDimension = int(0.5 * kUnitsPerMm);
  const std::vector<tSegment2> pegs = {{7.11, 11.555, 7.11, 11.555}, {12.89, 11.555, 12.89, 11.555}};
  for (const std::vector<tSegment2>& peg : {std::vector<tSegment2>{pegs[0]}, std::vector<tSegment2>{pegs[1]}})
    ASSERT_GT(LeastGap(*board.board(), QStringLiteral("CC1"), peg), 1e8) << "nothing routed yet";
  const tAutoRun result = RunAuto(board, 0);
  EXPECT_DOUBLE_EQ(result.taken, 100.0);
  EXPECT_EQ(result.airwires, 0);
  const std::map<int, int> findings = ArDrcFindingsByKind(*board.drawing());
  EXPECT_EQ(findings.count(dkDimension), 0u) << findings.at(dkDimension) << " Dimension findings";
  for (const char* signal : {"CC1", "CC2", "VBUS", "GND", "SBU1", "SBU2"})
    EXPECT_GE(LeastGap(*board.board(), QString::fromLatin1(signal), pegs) - 0.325, 0.5 - 0.001) << signal;
}

// Glossing on small boards: the shape passes one row each, checked as the path's wires
// and as the signal the file would hold, and the engine's folding, merging, anchoring
// and miter fitting. Every glossing runs inside an undo step that gives the board back.
#include "route_board.h"

#include "commands/undo.h"
#include "model/o_drawin.h"
#include "checks/designrules.h"
#include "cstools.h"
#include "model/o_board.h"
#include "model/o_signal.h"
#include "routing/glosser.h"
#include "routing/obstructionpolygon.h"
#include "routing/routepath.h"
#include "routing/violationdetector.h"

#include "seeded_board.h"

#include <clipper.hpp>

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace GlosserTest {

using RouteBoard::At;
using RouteBoard::Mm;
using RouteBoard::Ref;
using RouteBoard::Signal;
using RouteBoard::Text;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;
using RouteBoard::Via;
using RouteBoard::Wire;

using Glossing = tFreshPolygonMap;

// The copper wires and vias of a signal in list order.
std::vector<oAny*> Copper(tRouteBoard& board, const char* signal)
{
  std::vector<oAny*> found;
  if (!board.Signal(signal))
    return found;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Signal(signal)->GetChildren())); oAny* child = it.Current();
       it.Next())
    if ((child->ToWire() && !child->ToWire()->IsAirWire()) || child->ToVia())
      found.push_back(child);
  return found;
}

// The signal's copper as the file writes it, sorted so that list order does not count.
QString SignalXml(tRouteBoard& board, const char* signal)
{
  QStringList lines;
  for (const oAny* object : Copper(board, signal))
    lines << EditBoard::XmlOf(object).trimmed();
  lines.sort();
  return lines.join(QLatin1Char('\n'));
}

// The wire lines a result should have in the file.
QString WiresXml(const std::vector<std::vector<double>>& wires)
{
  tRouteBoard scratch(Text(Signal("X", [&] {
    QString text;
    for (const std::vector<double>& w : wires)
      text += Wire(w[0], w[1], w[2], w[3]);
    return text;
  }())));
  return SignalXml(scratch, "X");
}

int GlosserReports(const tRouteBoard& board)
{
  int count = 0;
  for (const cMessageAnswers::Shown& shown : board.answers.Messages())
    if (shown.text.contains(QLatin1String("routing/glosser")))
      ++count;
  return count;
}

// One glossing step inside an undo step; afterwards undo must give the board back.
struct tGlossRun {
  tRouteBoard board;
  cRoutePath path;
  QString before;

  explicit tGlossRun(const QString& copper, const QString& others = QString())
      : board(Text(Signal("S", copper) + others)), path(Copper(board, "S"))
  {
    before = board.BoardXml();
  }
  int steps = 0;

  template <class Action>
  void Run(Action action)
  {
    board.drawing()->BeginUndoStep(QStringLiteral("Smooth Route"));
    action();
    board.drawing()->EndUndoStep();
    ++steps;
  }
  void ExpectUndoRestores()
  {
    for (int step = 0; step < std::max(steps, 1); ++step)
      board.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(board.BoardXml(), before) << "undo gives the board back";
  }
};

struct tPassRow {
  const char* what;
  QString copper;
  int mode;
  bool orthoBends;
  std::vector<std::vector<double>> result; // empty: unchanged
  // Whether the call reports the change: a backward short-wire move and the merges
  // after it are not counted.
  bool counted;
};

TEST_F(Glossing, GlossPathRows)
{
  const tPassRow rows[] = {
      {"a right angle of two 1 mm wires is mitred in smooth mode", Wire(0, 0, 1, 0) + Wire(1, 0, 1, 1), 1, false,
       {{0, 0, 1, 1}}, true},
      {"route mode leaves two long wires alone", Wire(0, 0, 1, 0) + Wire(1, 0, 1, 1), 0, false, {}, false},
      {"route mode mitres a corner with a short wire", Wire(0, 0, 1, 0) + Wire(1, 0, 1, 0.3), 0, false,
       {{0, 0, 0.7, 0}, {0.7, 0, 1, 0.3}}, true},
      {"no miter with the ortho-bend flag, smooth mode", Wire(0, 0, 1, 0) + Wire(1, 0, 1, 1), 1, true, {}, false},
      {"no miter with the ortho-bend flag, route mode", Wire(0, 0, 1, 0) + Wire(1, 0, 1, 0.3), 0, true, {}, false},
      {"an octilinear run replaces two free-angle wires", Wire(0, 0, 3, 1) + Wire(3, 1, 5, 5), 0, false,
       {{0, 0, 5, 5}}, true},
      {"a short jog of a staircase moves back and the runs merge",
       Wire(0, 0, 0, 5) + Wire(0, 5, 5, 5) + Wire(5, 5, 5, 5.2) + Wire(5, 5.2, 10, 5.2), 0, true,
       {{0, 0, 0, 5.2}, {0, 5.2, 10, 5.2}}, false},
  };
  for (const tPassRow& row : rows) {
    SCOPED_TRACE(row.what);
    tGlossRun run(row.copper);
    const QString original = SignalXml(run.board, "S");
    GlossingEngine& engine = GlossingEngine::Instance();
    engine.SetMode(row.mode);
    bool changed = false;
    run.Run([&] { changed = engine.GlossPath(run.path, row.orthoBends, true); });
    const QString expected = row.result.empty() ? original : WiresXml(row.result);
    EXPECT_EQ(SignalXml(run.board, "S"), expected);
    EXPECT_EQ(changed, row.counted);
    // The path holds what the signal holds.
    std::vector<oAny*> copper = Copper(run.board, "S");
    EXPECT_EQ(run.path.size(), copper.size());
    for (oAny* object : run.path.objects)
      EXPECT_NE(std::find(copper.begin(), copper.end(), object), copper.end());
    EXPECT_EQ(GlosserReports(run.board), 0);
    run.ExpectUndoRestores();
  }
}

// A pass on its own, for the shapes that the other passes would change first.
TEST_F(Glossing, SinglePassRows)
{
  const double c40 = std::cos(140 * M_PI / 180), s40 = std::sin(140 * M_PI / 180);
  const double c50 = std::cos(130 * M_PI / 180), s50 = std::sin(130 * M_PI / 180);
  struct tRow {
    const char* what;
    QString copper;
    int mode;
    std::function<bool(cRoutePath&)> pass;
    bool changes;
  };
  const tRow rows[] = {
      {"a 40 degree corner is squared", Wire(0, 0, 10, 0) + Wire(10, 0, 10 + 5 * c40, 5 * s40), 0,
       [](cRoutePath& p) { return AcuteAngleGlossingPass().Apply(p); }, true},
      {"a 50 degree corner stays", Wire(0, 0, 10, 0) + Wire(10, 0, 10 + 5 * c50, 5 * s50), 0,
       [](cRoutePath& p) { return AcuteAngleGlossingPass().Apply(p); }, false},
      {"a step is no top hat", Wire(0, 0, 0, 1) + Wire(0, 1, 5, 1) + Wire(5, 1, 5, 2), 1,
       [](cRoutePath& p) { return TopHatGlossingPass().Apply(p); }, false},
      {"a top hat whose ray meets the long side at the origin is flattened",
       Wire(-3, 0, -3, 0.2) + Wire(-3, 0.2, 0, 0.2) + Wire(0, 0.2, 0, -1), 0,
       [](cRoutePath& p) { return TopHatGlossingPass().Apply(p); }, true},
      {"a 12 mm jog is short in smooth mode",
       Wire(0, 0, 0, 20) + Wire(0, 20, 20, 20) + Wire(20, 20, 20, 32) + Wire(20, 32, 40, 32), 1,
       [](cRoutePath& p) { ShortWireGlossingPass().Apply(p); return true; }, true},
      {"a 0.3 mm jog is not short in route mode",
       Wire(0, 0, 0, 20) + Wire(0, 20, 20, 20) + Wire(20, 20, 20, 20.3) + Wire(20, 20.3, 40, 20.3), 0,
       [](cRoutePath& p) { ShortWireGlossingPass().Apply(p); return true; }, false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tGlossRun run(row.copper);
    const QString original = SignalXml(run.board, "S");
    GlossingEngine::Instance().SetMode(row.mode);
    run.Run([&] { row.pass(run.path); });
    EXPECT_EQ(SignalXml(run.board, "S") != original, row.changes);
    EXPECT_EQ(GlosserReports(run.board), 0) << "no assertion, also not at the origin";
    run.ExpectUndoRestores();
  }
}

TEST_F(Glossing, SquaredAndFlattenedShapes)
{
  {
    const double c = std::cos(140 * M_PI / 180), s = std::sin(140 * M_PI / 180);
    tGlossRun run(Wire(0, 0, 10, 0) + Wire(10, 0, 10 + 5 * c, 5 * s));
    GlossingEngine::Instance().SetMode(0);
    run.Run([&] { EXPECT_TRUE(AcuteAngleGlossingPass().Apply(run.path)); });
    ASSERT_EQ(run.path.size(), 2u);
    const oWire* first = run.path.objects[0]->ToWire();
    const oWire* second = run.path.objects[1]->ToWire();
    // The far end of the shorter wire drops perpendicularly onto the longer one.
    EXPECT_EQ(first->OneEnd(), At(0, 0));
    EXPECT_EQ(first->y2, 0);
    EXPECT_NEAR(first->x2, Mm(10 + 5 * c), 1);
    EXPECT_EQ(second->x1, second->x2);
    EXPECT_NEAR(second->y2, Mm(5 * s), 1);
  }
  {
    tGlossRun run(Wire(-3, 0, -3, 0.2) + Wire(-3, 0.2, 0, 0.2) + Wire(0, 0.2, 0, -1));
    GlossingEngine::Instance().SetMode(0);
    run.Run([&] { EXPECT_TRUE(TopHatGlossingPass().Apply(run.path)); });
    EXPECT_EQ(SignalXml(run.board, "S"), WiresXml({{-3, 0, 0, 0}, {0, 0, 0, -1}}));
    EXPECT_EQ(tRouteBoard::Names(run.path.objects), QStringLiteral("W -3,0>0,0 L1; W 0,0>0,-1 L1"));
  }
}

// A hat is flattened from its longer side, so the same hat drawn the other way round
// gives the same copper. Trying it from the far end must not turn the drawing's wires
// round and back: each turn is a recorded change that the step's observers check again.
TEST_F(Glossing, TopHatFromItsFarEndRecordsOnlyItsReplacement)
{
  const auto openEvents = [](tGlossRun& run) { return run.board.canvas().GetUndoHandler().GetOpenEventCount(); };
  struct tHat {
    const char* what;
    QString copper;
    std::vector<std::vector<double>> wires;
    const char* flattened; // the path's wires afterwards
  };
  const tHat hats[] = {
      {"the long side last", Wire(-3, 0, -3, 0.2) + Wire(-3, 0.2, 0, 0.2) + Wire(0, 0.2, 0, -1),
       {{-3, 0, 0, 0}, {0, 0, 0, -1}}, "W -3,0>0,0 L1; W 0,0>0,-1 L1"},
      {"the long side first", Wire(0, -1, 0, 0.2) + Wire(0, 0.2, -3, 0.2) + Wire(-3, 0.2, -3, 0),
       {{0, -1, 0, 0}, {0, 0, -3, 0}}, "W 0,-1>0,0 L1; W 0,0>-3,0 L1"},
  };
  std::vector<int> events;
  for (const tHat& hat : hats) {
    SCOPED_TRACE(hat.what);
    tGlossRun run(hat.copper);
    GlossingEngine::Instance().SetMode(0);
    run.Run([&] {
      EXPECT_TRUE(TopHatGlossingPass().Apply(run.path));
      events.push_back(openEvents(run));
    });
    EXPECT_EQ(SignalXml(run.board, "S"), WiresXml(hat.wires));
    EXPECT_EQ(tRouteBoard::Names(run.path.objects), QLatin1String(hat.flattened));
    EXPECT_EQ(GlosserReports(run.board), 0);
    run.ExpectUndoRestores();
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_GT(events[0], 0);
  EXPECT_EQ(events[1], events[0]) << "the far end's hat records what the near end's does";

  // A foreign via over the whole corner: no miter fits, and nothing is recorded.
  tGlossRun blocked(hats[1].copper, Signal("O", Via(-1.5, 0.1)));
  GlossingEngine::Instance().SetMode(0);
  const QString original = SignalXml(blocked.board, "S");
  blocked.Run([&] {
    EXPECT_FALSE(TopHatGlossingPass().Apply(blocked.path));
    EXPECT_EQ(openEvents(blocked), 0);
  });
  EXPECT_EQ(SignalXml(blocked.board, "S"), original);
  EXPECT_EQ(tRouteBoard::Names(blocked.path.objects), QStringLiteral("W 0,-1>0,0.2 L1; W 0,0.2>-3,0.2 L1; W -3,0.2>-3,0 L1"));
  blocked.ExpectUndoRestores();
}

TEST_F(Glossing, DifferentialPairKeepsAllButTheAcuteCorner)
{
  const double c = std::cos(140 * M_PI / 180), s = std::sin(140 * M_PI / 180);
  // A right angle at (0, 0) that smooth mode would mitre, and an acute corner at (10, 0).
  const QString copper = Wire(0, -5, 0, 0) + Wire(0, 0, 10, 0) + Wire(10, 0, 10 + 5 * c, 5 * s);
  tRouteBoard board(Text(Signal("D_P", copper) + Signal("D_N", Wire(0, 20, 10, 20))));
  cRoutePath path(Copper(board, "D_P"));
  ASSERT_TRUE(path.IsDiffPair());
  GlossingEngine::Instance().SetMode(1);
  board.drawing()->BeginUndoStep(QStringLiteral("Smooth Route"));
  GlossingEngine::Instance().GlossPath(path, false, true);
  board.drawing()->EndUndoStep();
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(tRouteBoard::Name(path.objects[0]), QStringLiteral("W 0,-5>0,0 L1")) << "the right angle stays";
  const oWire* squared = path.objects[2]->ToWire();
  EXPECT_EQ(squared->x1, squared->x2) << "the acute corner became a right angle";
}

TEST_F(Glossing, EmptyPathAndFoldBack)
{
  {
    tGlossRun run(Wire(0, 0, 5, 0));
    cRoutePath empty;
    GlossingEngine::Instance().SetMode(1);
    run.Run([&] {
      EXPECT_FALSE(GlossingEngine::Instance().GlossPath(empty, false, true));
      GlossingEngine::Instance().MergeCollinearWires(empty);
    });
    EXPECT_EQ(run.board.BoardXml(), run.before);
  }
  {
    // Out and back again: both wires go, from the path and from the signal.
    tGlossRun run(Wire(0, 0, 5, 0) + Wire(5, 0, 0, 0), Signal("T", Wire(20, 20, 25, 20)));
    GlossingEngine::Instance().SetMode(1);
    run.Run([&] { EXPECT_FALSE(GlossingEngine::Instance().GlossPath(run.path, false, true)); });
    EXPECT_TRUE(run.path.empty());
    EXPECT_TRUE(Copper(run.board, "S").empty());
    run.ExpectUndoRestores();
  }
  {
    // Out and partly back: one wire to where the second ends.
    tGlossRun run(Wire(0, 0, 5, 0) + Wire(5, 0, 2, 0));
    run.Run([&] { GlossingEngine::Instance().FoldBackWires(run.path); });
    EXPECT_EQ(SignalXml(run.board, "S"), WiresXml({{0, 0, 2, 0}}));
    run.ExpectUndoRestores();
  }
}

TEST_F(Glossing, CollinearMergeNeedsAFreeJunction)
{
  struct tRow {
    const char* what;
    QString copper;
    size_t pathWires; // the first wires of the signal that make the path
    bool anchorOutside;
    size_t wiresAfter;
  };
  const tRow rows[] = {
      {"free junction: merged", Wire(0, 0, 5, 0) + Wire(5, 0, 9, 0), 2, false, 1},
      {"a via at the junction", Wire(0, 0, 5, 0) + Wire(5, 0, 9, 0) + Via(5, 0), 2, false, 2},
      {"a branching wire at the junction", Wire(0, 0, 5, 0) + Wire(5, 0, 9, 0) + Wire(5, 0, 5, 4), 2, false, 3},
      {"a pad at the junction", Ref("1") + Wire(6, 10, 10, 10) + Wire(10, 10, 14, 10), 2, false, 2},
      {"an outside wire without a mark: merged", Wire(0, 0, 5, 0) + Wire(5, 0, 9, 0), 1, false, 1},
      {"an anchored outside wire", Wire(0, 0, 5, 0) + Wire(5, 0, 9, 0), 1, true, 2},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tRouteBoard board(Text(Signal("S", row.copper)));
    std::vector<oAny*> copper = Copper(board, "S");
    std::vector<oAny*> wires;
    for (oAny* object : copper)
      if (object->ToWire() && wires.size() < row.pathWires)
        wires.push_back(object);
    cRoutePath path(wires);
    if (row.anchorOutside)
      copper[1]->ToWire()->SetRouteMark(1);
    board.drawing()->BeginUndoStep(QStringLiteral("ROUTE"));
    GlossingEngine::Instance().MergeCollinearWires(path);
    board.drawing()->EndUndoStep();
    size_t wiresAfter = 0;
    for (oAny* object : Copper(board, "S"))
      wiresAfter += object->ToWire() ? 1 : 0;
    EXPECT_EQ(wiresAfter, row.wiresAfter);
    EXPECT_EQ(GlosserReports(board), 0);
  }
}

TEST_F(Glossing, AnchorsHoldDuringGlossingAndAreReleasedAfter)
{
  for (bool mergeAfter : {false, true}) {
    SCOPED_TRACE(mergeAfter ? "merge after" : "no merge after");
    tGlossRun run(Wire(0, 0, 5, 0) + Wire(5, 0, 9, 0));
    oWire* outside = run.path.objects[1]->ToWire();
    run.path = cRoutePath(std::vector<oAny*>{run.path.objects[0]});
    GlossingEngine::Instance().SetMode(1);
    run.Run([&] { GlossingEngine::Instance().GlossPath(run.path, false, mergeAfter); });
    for (oAny* object : Copper(run.board, "S"))
      EXPECT_EQ(object->ToWire()->GetRouteMark(), 0) << "no mark is left";
    if (mergeAfter) {
      EXPECT_EQ(SignalXml(run.board, "S"), WiresXml({{0, 0, 9, 0}}));
      EXPECT_EQ(tRouteBoard::Names(run.path.objects), QStringLiteral("W 0,0>9,0 L1"));
    } else {
      EXPECT_EQ(tRouteBoard::Names(run.path.objects), QStringLiteral("W 0,0>5,0 L1"));
      EXPECT_EQ(tRouteBoard::Name(outside), QStringLiteral("W 5,0>9,0 L1"));
    }
    run.ExpectUndoRestores();
  }
}

TEST_F(Glossing, TheCollinearPassAtTheStartOfACycleDoesNotCount)
{
  tGlossRun run(Wire(0, 0, 5, 0) + Wire(5, 0, 9, 0));
  GlossingEngine::Instance().SetMode(1);
  bool changed = true;
  run.Run([&] { changed = GlossingEngine::Instance().RunCycle(run.path); });
  EXPECT_FALSE(changed);
  EXPECT_EQ(tRouteBoard::Names(run.path.objects), QStringLiteral("W 0,0>9,0 L1"));
  run.ExpectUndoRestores();
}

// The miter of a right angle A -> J -> B with equal legs, near the round pad of E1 at
// (10, 10): the whole of the first leg would become the diagonal A -> B.
// The miter fit cuts each obstacle with the corner; obstacles whose outlines keep clear
// of the corner's are passed over without the clipper. What it gives must be what the
// clipper gives for every obstacle: a corner held whole by an obstacle, an obstacle
// wholly inside it, and outlines a unit or less apart are no clear cases.
TEST(MiterFit, GivesTheClippersPiecesForEveryObstacle)
{
  oWire miter;
  miter.x1 = 1000;
  miter.y1 = 0;
  miter.x2 = 0;
  miter.y2 = 1000;
  const auto square = [](int32_t left, int32_t bottom, int32_t right, int32_t top) {
    return std::vector<tPoint>{tPoint(left, bottom), tPoint(left, top), tPoint(right, top), tPoint(right, bottom)};
  };
  const struct {
    const char* what;
    std::vector<tPoint> obstacle;
    bool pieces;
  } rows[] = {
      {"apart, inside the corner's box", square(700, 700, 900, 900), false},
      {"holding the whole corner", square(-100, -100, 1100, 1100), true},
      {"inside the corner", square(100, 100, 200, 200), true},
      {"across the miter", square(400, 400, 600, 600), true},
      {"one unit across the miter", square(499, 500, 700, 700), true},
      {"on the miter's line", square(500, 500, 700, 700), false},
      {"two units beyond the miter", square(501, 501, 700, 700), false},
      {"a unit beside a leg", square(-200, 100, -1, 200), false},
      {"on a leg's line", square(-200, 100, 0, 200), false},
      {"a long slanting track past the corner's point, its box holding the corner",
       {tPoint(-1000, -900), tPoint(1000, 3100), tPoint(1000, 3120), tPoint(-1000, -880)},
       false},
      {"the same track dented into the corner",
       {tPoint(-1000, -900), tPoint(0, 900), tPoint(1000, 3100), tPoint(1000, 3120), tPoint(-1000, -880)},
       true},
      {"every point outside, an edge across the corner's point",
       {tPoint(-1, 50), tPoint(50, -1), tPoint(-100, -100)},
       true},
      {"a notch reaching round the corner",
       {tPoint(-50, -50), tPoint(-50, 1200), tPoint(1200, 1200), tPoint(1200, 1100), tPoint(-20, 1100),
        tPoint(-20, -20), tPoint(1100, -20), tPoint(1100, -50)},
       false},
  };
  for (const tPoint b : {tPoint(0, 0), tPoint(10, 10)}) {
    const tPoint a(0, 0);
    for (const auto& row : rows) {
      SCOPED_TRACE(::testing::Message() << row.what << ", b at " << b.x);
      ClipperLib::Path corner{{a.x, a.y}};
      if (b != a)
        corner.emplace_back(b.x, b.y);
      corner.emplace_back(miter.x2, miter.y2);
      corner.emplace_back(miter.x1, miter.y1);
      ClipperLib::Path subject;
      for (tPoint p : row.obstacle)
        subject.emplace_back(p.x, p.y);
      ClipperLib::Clipper clipper;
      clipper.AddPath(subject, ClipperLib::ptSubject, true);
      clipper.AddPath(corner, ClipperLib::ptClip, true);
      ClipperLib::Paths solution;
      clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      std::vector<std::vector<tPoint>> expected;
      for (const ClipperLib::Path& piece : solution) {
        expected.emplace_back();
        for (const ClipperLib::IntPoint& p : piece)
          expected.back().emplace_back(int32_t(p.X), int32_t(p.Y));
      }
      EXPECT_EQ(!expected.empty(), row.pieces);
      EXPECT_EQ(GlossingEngine::ComputeMiterFit({row.obstacle}, a, b, &miter), expected);
      // Among others, the obstacle's pieces keep their place in the order.
      const std::vector<tPoint> inside = square(150, 150, 160, 160);
      std::vector<std::vector<tPoint>> both = GlossingEngine::ComputeMiterFit({inside}, a, b, &miter);
      both.insert(both.end(), expected.begin(), expected.end());
      EXPECT_EQ(GlossingEngine::ComputeMiterFit({inside, row.obstacle}, a, b, &miter), both);
    }
  }
}

TEST_F(Glossing, FitMiterAroundAForeignPad)
{
  struct tRow {
    const char* what;
    double ax, ay, jx, jy, bx, by;
    int wires; // 0: refused, the path unchanged
  };
  const tRow rows[] = {
      {"clear of the pad: accepted as it is", 31, 30, 30, 30, 30, 29, 1},
      {"the pad near the diagonal: the miter moves out", 11, 12, 8, 12, 8, 9, 3},
      {"the pad reaching the corner: refused", 11.5, 10.5, 10.5, 10.5, 10.5, 9.5, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tGlossRun run(Wire(row.ax, row.ay, row.jx, row.jy) + Wire(row.jx, row.jy, row.bx, row.by));
    const QString original = tRouteBoard::Names(run.path.objects);
    GlossingEngine::Instance().SetMode(1);
    bool changed = false;
    run.Run([&] { changed = OrthoCornerGlossingPass().Apply(run.path); });
    EXPECT_EQ(changed, row.wires != 0);
    if (row.wires == 0) {
      EXPECT_EQ(tRouteBoard::Names(run.path.objects), original);
      EXPECT_EQ(tRouteBoard::Names(Copper(run.board, "S")), original);
      continue;
    }
    ASSERT_EQ(run.path.size(), size_t(row.wires));
    oWire* miter = run.path.objects[row.wires == 1 ? 0 : 1]->ToWire();
    if (row.wires == 1) {
      EXPECT_EQ(miter->OneEnd(), At(row.ax, row.ay));
      EXPECT_EQ(miter->OtherEnd(), At(row.bx, row.by));
    } else {
      // S1 inside the first leg, S2 inside the second, the miter parallel to A -> B.
      const tPoint S1 = miter->OneEnd(), S2 = miter->OtherEnd();
      EXPECT_EQ(S1.y, Mm(row.jy));
      EXPECT_GT(S1.x, Mm(row.jx));
      EXPECT_LT(S1.x, Mm(row.ax));
      EXPECT_EQ(S2.x, Mm(row.jx));
      EXPECT_LT(S2.y, Mm(row.jy));
      EXPECT_GT(S2.y, Mm(row.by));
      EXPECT_NEAR(double(S2.y) - S1.y, double(S2.x) - S1.x, 2) << "45 degrees";
      EXPECT_EQ(run.path.objects[0]->ToWire()->OneEnd(), At(row.ax, row.ay));
      EXPECT_EQ(run.path.objects[2]->ToWire()->OtherEnd(), At(row.bx, row.by));
    }
    EXPECT_FALSE(GlossingEngine::Instance().HasViolations({miter}));
    run.ExpectUndoRestores();
  }
}

// The collection leaves out the shapes that cannot reach the corner: cutting what it
// keeps gives the pieces, in order, of cutting every shape the search around the corner
// finds. Corners of random size and turn at the ends of the wires of a seeded board,
// whose long tracks pass near nearly every corner.
TEST_F(Glossing, CollectedObstaclesGiveThePiecesOfEveryShapeFound)
{
  tRouteBoard board(MakeSeededBoardText(7, 200, 0).toUtf8());
  ASSERT_TRUE(board.board());
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (oWire* wire = object->ToWire(); wire && !wire->IsAirWire() && wire->curve == 0 && wire->layer == 1)
        wires.push_back(wire);
  ASSERT_GT(wires.size(), 40u);
  std::mt19937 random(186);
  std::uniform_real_distribution<double> leg(0.2, 3), turn(0, 2 * M_PI), offset(-0.3, 0.3);
  int cornersWithPieces = 0;
  for (size_t k = 0; k < 120; ++k) {
    oWire* wire = wires[k * 7 % wires.size()];
    const tPoint a = k % 2 ? wire->OneEnd() : wire->OtherEnd();
    const tPoint b = k % 3 ? a : tPoint(a.x + Mm(offset(random)), a.y + Mm(offset(random)));
    const double angle = turn(random), first = leg(random), second = leg(random);
    std::unique_ptr<oWire> miter(static_cast<oWire*>(wire->Duplicate()));
    miter->SetEnds(tPoint(a.x + Mm(first * std::cos(angle)), a.y + Mm(first * std::sin(angle))),
                   tPoint(b.x - Mm(second * std::sin(angle)), b.y + Mm(second * std::cos(angle))));
    SCOPED_TRACE(::testing::Message() << "corner " << k);
    // Every shape the box search finds, as the rounded outline of its grown polygon.
    cBox box;
    box.Set(a.x, a.y, b.x, b.y);
    box.IncludeCircle(miter->x1, miter->y1, 0);
    box.IncludeCircle(miter->x2, miter->y2, 0);
    box.Inflate(board.drawing()->GetDesignRules()->GetMaxClearance());
    std::vector<oAny*> found;
    CollectObjectsInBox(miter.get(), miter->layer, box, found);
    std::vector<std::vector<tPoint>> everyShape;
    for (oAny* object : found) {
      const tObstructionPolygonPtr shape =
          GetRouteObstructionPolygon(object, miter->Signal(), uint8_t(miter->layer), miter->width);
      std::vector<tPoint> ring;
      for (const tDoublePoint& p : shape->polygon.outer())
        ring.emplace_back(RoundToInt(p.x()), RoundToInt(p.y()));
      if (ring.size() >= 3)
        everyShape.push_back(ring);
    }
    const std::vector<std::vector<tPoint>> kept = GlossingEngine::CollectMiterObstacles(a, b, miter.get());
    EXPECT_LE(kept.size(), everyShape.size());
    const std::vector<std::vector<tPoint>> pieces = GlossingEngine::ComputeMiterFit(kept, a, b, miter.get());
    EXPECT_EQ(pieces, GlossingEngine::ComputeMiterFit(everyShape, a, b, miter.get()));
    cornersWithPieces += !pieces.empty();
  }
  // Enough corners meet an obstacle for the comparison to mean something.
  EXPECT_GT(cornersWithPieces, 20);
}

// The same comparison where a leave-out by distance could go wrong: corners with a point a
// few units inside or outside the band of a track of another signal, at every turn
// and along every edge of the band, and large corners that hold a short track whole
// and far from their edges.
TEST_F(Glossing, CollectedObstaclesKeepEveryTrackThatReachesTheCorner)
{
  tRouteBoard board(Text(Signal("A", Wire(10, 10, 12, 10)) + Signal("B", Wire(20, 20, 40, 35)) +
                         Signal("C", Wire(100, 100, 101.5, 101))));
  oWire* miterWire = board.WireOf("A", 0);
  std::mt19937 random(186);
  std::uniform_real_distribution<double> along(0, 1), turn(0, 2 * M_PI), off(-6, 6), leg(0.1, 2), big(6, 12);
  int cornersWithPieces = 0, cornersWithout = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const bool holds = trial % 4 == 3;
    oWire* track = board.WireOf(holds ? "C" : "B", 0);
    const tObstructionPolygonPtr shape =
        GetRouteObstructionPolygon(track, miterWire->Signal(), 1, miterWire->width);
    const tRing& ring = shape->polygon.outer();
    ASSERT_GE(ring.size(), 4u);
    tPoint a;
    double first, second;
    if (holds) {
      // The short track's middle, with legs that go well beyond it.
      a = tPoint(int32_t((int64_t(track->x1) + track->x2) / 2), int32_t((int64_t(track->y1) + track->y2) / 2));
      first = big(random);
      second = big(random);
    } else {
      const size_t k = size_t(trial) % ring.size();
      const tDoublePoint& u = ring[k];
      const tDoublePoint& v = ring[(k + 1) % ring.size()];
      const double ex = v.x() - u.x(), ey = v.y() - u.y(), el = std::hypot(ex, ey);
      // Every other point within 20 units of a turn of the band, where the band reaches
      // furthest from the track.
      const double t = trial % 2 ? along(random) * 20 / el : along(random), o = off(random);
      a = tPoint(int32_t(std::lround(u.x() + t * ex - ey / el * o)), int32_t(std::lround(u.y() + t * ey + ex / el * o)));
      first = leg(random);
      second = leg(random);
    }
    const double angle = turn(random);
    tPoint b = trial % 3 ? a : tPoint(a.x + Mm(0.2 * std::cos(angle + 1)), a.y + Mm(0.2 * std::sin(angle + 1)));
    std::unique_ptr<oWire> miter(static_cast<oWire*>(miterWire->Duplicate()));
    // The corner's turn goes either way round.
    const double sense = trial % 5 < 2 ? 1 : -1;
    miter->SetEnds(tPoint(a.x + Mm(first * std::cos(angle)), a.y + Mm(first * std::sin(angle))),
                   tPoint(b.x - Mm(second * sense * std::sin(angle)), b.y + Mm(second * sense * std::cos(angle))));
    if (holds) {
      // The corner starts far before the track, so that the track lies inside it.
      const tPoint back(a.x - Mm(4 * (std::cos(angle) - sense * std::sin(angle))),
                        a.y - Mm(4 * (std::sin(angle) + sense * std::cos(angle))));
      miter->SetEnds(tPoint(back.x + Mm((first + 4) * std::cos(angle)), back.y + Mm((first + 4) * std::sin(angle))),
                     tPoint(back.x - Mm((second + 4) * sense * std::sin(angle)),
                            back.y + Mm((second + 4) * sense * std::cos(angle))));
      a = b = back;
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": corner " << a.x << "," << a.y << " miter "
                                      << miter->x1 << "," << miter->y1 << " to " << miter->x2 << "," << miter->y2);
    std::vector<tPoint> outline;
    for (const tDoublePoint& p : ring)
      outline.emplace_back(RoundToInt(p.x()), RoundToInt(p.y()));
    const std::vector<std::vector<tPoint>> expected = GlossingEngine::ComputeMiterFit({outline}, a, b, miter.get());
    EXPECT_EQ(GlossingEngine::ComputeMiterFit(GlossingEngine::CollectMiterObstacles(a, b, miter.get()), a, b,
                                              miter.get()),
              expected);
    cornersWithPieces += !expected.empty();
    cornersWithout += expected.empty();
  }
  // Both answers come up often enough for the comparison to mean something.
  EXPECT_GT(cornersWithPieces, 100);
  EXPECT_GT(cornersWithout, 30);
}

// What one glossing keeps of its searches. The answers hold while only the glossed
// signal's copper changes; an object of another signal that the glossing changes or
// finds beside the path's ends ends them, and a wire found in the way is always asked
// again. The blocker of signal T is put on the board without telling the engine, so a
// kept answer shows as the one from before it.
struct tMemoRun : tGlossRun {
  tMemoRun() : tGlossRun(Wire(0, 0, 10, 0), Signal("T", Wire(0, 5, 10, 5))) {}
  // A copy of the path's wire, of signal S and off the board, at the given height.
  std::unique_ptr<oWire> Probe(double y)
  {
    std::unique_ptr<oWire> probe(static_cast<oWire*>(path.objects.front()->Duplicate()));
    probe->SetEnds(At(0, y), At(10, y));
    return probe;
  }
  oWire* AddBlocker(double x1, double y1, double x2, double y2)
  {
    auto* blocker = static_cast<oWire*>(board.WireOf("T", 0)->Duplicate());
    blocker->SetEnds(At(x1, y1), At(x2, y2));
    Run([&] { board.drawing()->AddObject(blocker, board.Signal("T"), nullptr); });
    return blocker;
  }
};

TEST_F(Glossing, SearchMemoKeepsClearWiresUntilAnotherSignalIsTouched)
{
  enum eTouch { Nothing, OwnWire, Blocker, NoObject, NoMemo };
  struct tRow {
    const char* what;
    eTouch touch;
    bool violates;
  };
  const tRow rows[] = {
      {"nothing touched: the wire stays clear as it was", Nothing, false},
      {"a wire of the glossed signal touched: still kept", OwnWire, false},
      {"the other signal's new wire touched: asked again", Blocker, true},
      {"an object that is no object: asked again", NoObject, true},
      {"no glossing under way: nothing was kept", NoMemo, true},
  };
  GlossingEngine& engine = GlossingEngine::Instance();
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    oAnyPolyMap::Instance().Clear();
    tMemoRun run;
    if (row.touch != NoMemo)
      engine.BeginSearchMemo(run.path);
    const std::unique_ptr<oWire> probe = run.Probe(2);
    EXPECT_FALSE(engine.HasViolations({probe.get()}));
    oWire* blocker = run.AddBlocker(0, 2, 10, 2);
    if (row.touch == OwnWire)
      engine.NoteTouched(run.path.objects.front());
    else if (row.touch == Blocker)
      engine.NoteTouched(blocker);
    else if (row.touch == NoObject)
      engine.NoteTouched(nullptr);
    EXPECT_EQ(engine.IsSearchMemoActive(), !row.violates);
    EXPECT_EQ(engine.HasViolations({probe.get()}), row.violates);
    engine.EndSearchMemo();
    EXPECT_TRUE(engine.HasViolations({probe.get()})) << "the board as it now is";
    run.ExpectUndoRestores();
  }
}

TEST_F(Glossing, SearchMemoAsksAgainAboutAWireInTheWay)
{
  GlossingEngine& engine = GlossingEngine::Instance();
  tMemoRun run;
  engine.BeginSearchMemo(run.path);
  ASSERT_TRUE(engine.IsSearchMemoActive());
  const std::unique_ptr<oWire> probe = run.Probe(5);
  EXPECT_TRUE(engine.HasViolations({probe.get()}));
  oWire* blocker = run.board.WireOf("T", 0);
  run.Run([&] { run.board.drawing()->RemoveObject(blocker, false); });
  EXPECT_FALSE(engine.HasViolations({probe.get()}));
  engine.EndSearchMemo();
  run.ExpectUndoRestores();
}

TEST_F(Glossing, SearchMemoStartsOnlyForAPathOfOneSignalAndEndsWithARunOfAnother)
{
  GlossingEngine& engine = GlossingEngine::Instance();
  struct tRow {
    const char* what;
    std::function<void(tMemoRun&)> step;
    bool active;
  };
  const tRow rows[] = {
      {"the path of S", [](tMemoRun&) {}, true},
      {"a path that holds a wire of T",
       [&engine](tMemoRun& run) {
         run.path.objects.push_back(run.board.WireOf("T", 0));
         engine.BeginSearchMemo(run.path);
       },
       false},
      {"a path without a signal",
       [&engine](tMemoRun& run) {
         run.path.theSignal = nullptr;
         engine.BeginSearchMemo(run.path);
       },
       false},
      {"a run of S replaced by a copy",
       [](tMemoRun& run) {
         oAny* wire = run.path.objects.front();
         run.Run([&] { ReplaceGlossedRun(run.path, {wire->Duplicate()}, {wire}, false); });
       },
       true},
      {"a run of S replaced by nothing",
       [](tMemoRun& run) {
         oAny* wire = run.path.objects.front();
         run.Run([&] { ReplaceGlossedRun(run.path, {}, {wire}, false); });
       },
       false},
      {"a run that holds a wire of T",
       [](tMemoRun& run) {
         oAny* wire = run.path.objects.front();
         oAny* other = run.board.WireOf("T", 0);
         run.path.objects.push_back(other);
         run.Run([&] { ReplaceGlossedRun(run.path, {wire->Duplicate()}, {wire, other}, false); });
       },
       false},
      {"a refused run of T changes nothing",
       [](tMemoRun& run) {
         oAny* other = run.board.WireOf("T", 0);
         ReplaceGlossedRun(run.path, {other->Duplicate()}, {run.path.objects.front()}, false, false);
       },
       true},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tMemoRun run;
    engine.BeginSearchMemo(run.path);
    row.step(run);
    EXPECT_EQ(engine.IsSearchMemoActive(), row.active);
    engine.EndSearchMemo();
    EXPECT_FALSE(engine.IsSearchMemoActive());
    run.ExpectUndoRestores();
  }
}

// The miter of the corner at (8, 12) mm beside E1's pad moves out; a blocker of T put
// into the corner changes that, but a kept fit gives the ends from before it.
TEST_F(Glossing, SearchMemoKeepsAMiterFitUntilAnotherSignalIsTouched)
{
  GlossingEngine& engine = GlossingEngine::Instance();
  tGlossRun run(Wire(11, 12, 8, 12) + Wire(8, 12, 8, 9), Signal("T", Wire(0, 5, 10, 5)));
  std::unique_ptr<oWire> miter(static_cast<oWire*>(run.path.objects.front()->Duplicate()));
  miter->SetEnds(At(11, 12), At(8, 9));
  const tPoint J = At(8, 12);
  engine.BeginSearchMemo(run.path);
  tPoint S1, S2;
  ASSERT_TRUE(engine.FindMiterEnds(J, J, miter.get(), S1, S2));
  auto* blocker = static_cast<oWire*>(run.board.WireOf("T", 0)->Duplicate());
  blocker->SetEnds(At(8.6, 11.4), At(8.7, 11.3));
  run.Run([&] { run.board.drawing()->AddObject(blocker, run.board.Signal("T"), nullptr); });
  tPoint kept1, kept2;
  ASSERT_TRUE(engine.FindMiterEnds(J, J, miter.get(), kept1, kept2));
  EXPECT_EQ(kept1, S1);
  EXPECT_EQ(kept2, S2);
  engine.NoteTouched(blocker);
  EXPECT_FALSE(engine.IsSearchMemoActive());
  tPoint now1{-1, -1}, now2{-1, -1};
  const bool fits = engine.FindMiterEnds(J, J, miter.get(), now1, now2);
  EXPECT_TRUE(!fits || now1 != S1 || now2 != S2) << "the blocker counts";
  engine.BeginSearchMemo(run.path);
  tPoint again1{-1, -1}, again2{-1, -1};
  EXPECT_EQ(engine.FindMiterEnds(J, J, miter.get(), again1, again2), fits);
  if (fits) {
    EXPECT_EQ(again1, now1);
    EXPECT_EQ(again2, now2);
  }
  engine.EndSearchMemo();
  run.ExpectUndoRestores();
}


// A list of paths keeps each signal's answers from one path to the next, and drops them
// when the copper of another signal is replaced or found while no path is glossed. The
// path of S asks about a clear wire first; then a step follows, and then a wire of T
// lies across it, put there by the step or else behind the engine's back.
TEST_F(Glossing, SearchMemoKeepsEachSignalsAnswersFromPathToPath)
{
  GlossingEngine& engine = GlossingEngine::Instance();
  struct tRow {
    const char* what;
    // Returns whether the step put the wire across the probe itself.
    std::function<bool(tMemoRun&, cRoutePath&)> step;
    bool askedAgain;
  };
  const auto moveT = [](tMemoRun& run, cRoutePath& other) {
    oAny* wire = other.objects.front();
    auto* moved = static_cast<oWire*>(wire->Duplicate());
    moved->SetEnds(At(0, 2), At(10, 2));
    run.Run([&] { ReplaceGlossedRun(other, {moved}, {wire}, false); });
  };
  const tRow rows[] = {
      {"nothing between the paths", [](tMemoRun&, cRoutePath&) { return false; }, false},
      {"a path of T glossed without a change",
       [&engine](tMemoRun&, cRoutePath& other) {
         engine.ResumeSearchMemo(other);
         EXPECT_TRUE(engine.IsSearchMemoActive());
         engine.PauseSearchMemo();
         return false;
       },
       false},
      {"a run of T replaced in its path",
       [&engine, &moveT](tMemoRun& run, cRoutePath& other) {
         engine.ResumeSearchMemo(other);
         moveT(run, other);
         EXPECT_TRUE(engine.IsSearchMemoActive()) << "the answers of T stay";
         engine.PauseSearchMemo();
         return true;
       },
       true},
      {"a run of T replaced with no path glossed",
       [&moveT](tMemoRun& run, cRoutePath& other) {
         moveT(run, other);
         return true;
       },
       true},
      {"a run of S replaced in its path",
       [&engine](tMemoRun& run, cRoutePath&) {
         engine.ResumeSearchMemo(run.path);
         oAny* wire = run.path.objects.front();
         run.Run([&] { ReplaceGlossedRun(run.path, {wire->Duplicate()}, {wire}, false); });
         engine.PauseSearchMemo();
         return false;
       },
       false},
      {"a wire of S found with no path glossed",
       [&engine](tMemoRun& run, cRoutePath&) {
         engine.NoteTouched(run.path.objects.front());
         return false;
       },
       true},
      {"a path that holds a wire of T",
       [&engine](tMemoRun& run, cRoutePath& other) {
         cRoutePath mixed = run.path;
         mixed.objects.push_back(other.objects.front());
         engine.ResumeSearchMemo(mixed);
         EXPECT_FALSE(engine.IsSearchMemoActive());
         engine.NoteTouched(other.objects.front());
         return false;
       },
       true},
      {"a new glossing begun", [&engine](tMemoRun& run, cRoutePath&) {
         engine.BeginSearchMemo(run.path);
         return false;
       },
       true},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    oAnyPolyMap::Instance().Clear();
    tMemoRun run;
    cRoutePath other(std::vector<oAny*>{run.board.WireOf("T", 0)});
    engine.ResumeSearchMemo(run.path);
    const std::unique_ptr<oWire> probe = run.Probe(2);
    EXPECT_FALSE(engine.HasViolations({probe.get()}));
    engine.PauseSearchMemo();
    EXPECT_TRUE(engine.IsKeepingSearches());
    if (!row.step(run, other))
      run.AddBlocker(0, 2, 10, 2);
    engine.ResumeSearchMemo(run.path);
    EXPECT_EQ(engine.HasViolations({probe.get()}), row.askedAgain);
    engine.EndSearchMemo();
    EXPECT_FALSE(engine.IsKeepingSearches());
    EXPECT_TRUE(engine.HasViolations({probe.get()})) << "the board as it now is";
    run.ExpectUndoRestores();
  }
}

// Off, nothing is kept: the reference the kept answers are compared with.
TEST_F(Glossing, SearchMemoNotAllowedKeepsNothing)
{
  GlossingEngine& engine = GlossingEngine::Instance();
  tMemoRun run;
  engine.AllowSearchMemo(false);
  engine.BeginSearchMemo(run.path);
  const bool active = engine.IsSearchMemoActive();
  const std::unique_ptr<oWire> probe = run.Probe(2);
  const bool before = engine.HasViolations({probe.get()});
  run.AddBlocker(0, 2, 10, 2);
  const bool after = engine.HasViolations({probe.get()});
  engine.EndSearchMemo();
  engine.AllowSearchMemo(true);
  EXPECT_FALSE(active);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  run.ExpectUndoRestores();
}

} // namespace GlosserTest

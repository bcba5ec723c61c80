// Glossing never breaks the board: seeded chains of one signal, threaded between a
// foreign pad, an SMD, vias and tracks, are glossed in route and smooth mode, one by
// one and in lists. Afterwards the design rule check finds nothing new, each path is
// still one chain between its old ends, the signal's islands are the same, no anchor
// mark is left and undo gives the file back byte for byte.
#include "glossing_runs.h"
#include "quickroute_fixture.h"
#include "route_board.h"

#include "model/o_drawin.h"
#include "routing/glosser.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"

#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace GlosserPropertyTest {

using QuickRoute::DrcFindings;
using RouteBoard::At;
using RouteBoard::Mm;
using RouteBoard::Signal;
using RouteBoard::Text;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;
using RouteBoard::Via;
using RouteBoard::Wire;

using GlossingProperties = tFreshPolygonMap;

// The foreign copper the chains run between: E1's pad at (10, 10) and SMD at (13, 10)
// come with the fixture.
QString ForeignCopper()
{
  return Signal("T", Wire(4, 16, 18, 16) + Wire(18, 16, 18, 4) + Via(6, 6) + Via(16, 8));
}

struct tChain {
  std::vector<std::vector<double>> wires;
};

// A chain of three to six wires from a start near (8, 12); octilinear or free-angle.
tChain MakeChain(std::mt19937& random, bool octilinear, double startX, double startY)
{
  std::uniform_int_distribution<int> count(3, 6);
  std::uniform_int_distribution<int> octant(0, 7);
  std::uniform_real_distribution<double> length(0.1, 2.5);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  tChain chain;
  double x = startX, y = startY;
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    const double a = octilinear ? octant(random) * M_PI / 4 : angle(random);
    const double l = length(random);
    // Whole hundredths of a millimetre keep the ends on the file's grid.
    const double nx = std::round((x + l * std::cos(a)) * 100) / 100;
    const double ny = std::round((y + l * std::sin(a)) * 100) / 100;
    if (nx == x && ny == y)
      continue;
    chain.wires.push_back({x, y, nx, ny});
    x = nx;
    y = ny;
  }
  return chain;
}

QString ChainText(const tChain& chain)
{
  QString text;
  for (const std::vector<double>& w : chain.wires)
    text += Wire(w[0], w[1], w[2], w[3]);
  return text;
}

std::vector<oAny*> SignalWires(tRouteBoard& board, const char* name)
{
  std::vector<oAny*> found;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Signal(name)->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->ToWire() && !child->ToWire()->IsAirWire())
      found.push_back(child);
  return found;
}

// The groups of wire ends that touch, as sets of end points; one entry per island.
std::vector<std::vector<std::pair<int32_t, int32_t>>> Islands(const std::vector<oAny*>& wires)
{
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> parent;
  std::function<std::pair<int32_t, int32_t>(std::pair<int32_t, int32_t>)> find = [&](std::pair<int32_t, int32_t> p) {
    if (!parent.count(p))
      parent[p] = p;
    return parent[p] == p ? p : parent[p] = find(parent[p]);
  };
  for (const oAny* object : wires) {
    const oWire* w = object->ToWire();
    parent[find({w->x1, w->y1})] = find({w->x2, w->y2});
  }
  std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int32_t>>> groups;
  for (const auto& entry : parent)
    groups[find(entry.first)].push_back(entry.first);
  std::vector<std::vector<std::pair<int32_t, int32_t>>> islands;
  for (const auto& group : groups)
    islands.push_back(group.second);
  return islands;
}

// The islands, each given by which of the original points it still holds.
std::vector<std::vector<std::pair<int32_t, int32_t>>> IslandsOf(const std::vector<oAny*>& wires,
                                                                 const std::vector<std::pair<int32_t, int32_t>>& keep)
{
  std::vector<std::vector<std::pair<int32_t, int32_t>>> result;
  for (const auto& island : Islands(wires)) {
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (const auto& p : island)
      if (std::find(keep.begin(), keep.end(), p) != keep.end())
        kept.push_back(p);
    std::sort(kept.begin(), kept.end());
    if (!kept.empty())
      result.push_back(kept);
  }
  std::sort(result.begin(), result.end());
  return result;
}

void ExpectOneChain(const cRoutePath& path, tPoint start, tPoint end, const std::string& what)
{
  ASSERT_FALSE(path.empty()) << what;
  EXPECT_EQ(path.startPoint, start) << what;
  EXPECT_EQ(path.endPoint, end) << what;
  EXPECT_EQ(GetFirstEnd(path.objects.front()), start) << what;
  EXPECT_EQ(GetSecondEnd(path.objects.back()), end) << what;
  for (size_t i = 1; i < path.size(); ++i)
    EXPECT_EQ(GetSecondEnd(path.objects[i - 1]), GetFirstEnd(path.objects[i])) << what << " at " << i;
}

TEST_F(GlossingProperties, GlossingKeepsRulesChainsIslandsAndUndo)
{
  std::mt19937 random(185);
  std::uniform_real_distribution<double> startX(5, 9), startY(11, 14);
  int glossed = 0, changedAny = 0;
  for (int round = 0; round < 200; ++round) {
    const bool octilinear = round % 2 == 0;
    const int mode = (round / 2) % 2;
    const bool list = round % 5 == 4;
    // The chains must start clean: the check's findings are those of the foreign copper.
    const tChain first = MakeChain(random, octilinear, startX(random), startY(random));
    const tChain second = MakeChain(random, octilinear, 20 + startX(random), startY(random));
    if (first.wires.size() < 2 || second.wires.size() < 2)
      continue;
    const std::string what = "round " + std::to_string(round);
    tRouteBoard board(Text(Signal("S", ChainText(first) + ChainText(second)) + ForeignCopper()));
    const QStringList before = DrcFindings(board);
    const QString xml = board.BoardXml();

    std::vector<oAny*> wires = SignalWires(board, "S");
    std::vector<oAny*> firstWires(wires.begin(), wires.begin() + long(first.wires.size()));
    std::vector<oAny*> secondWires(wires.begin() + long(first.wires.size()), wires.end());
    cRoutePath a(firstWires), b(secondWires);
    const tPoint aStart = a.startPoint, aEnd = a.endPoint, bStart = b.startPoint, bEnd = b.endPoint;
    std::vector<std::pair<int32_t, int32_t>> ends;
    for (const oAny* object : wires) {
      ends.push_back({object->ToWire()->x1, object->ToWire()->y1});
      ends.push_back({object->ToWire()->x2, object->ToWire()->y2});
    }
    const auto islands = IslandsOf(wires, {{aStart.x, aStart.y}, {aEnd.x, aEnd.y}, {bStart.x, bStart.y}, {bEnd.x, bEnd.y}});

    GlossingEngine& engine = GlossingEngine::Instance();
    engine.SetMode(mode);
    board.drawing()->BeginUndoStep(QStringLiteral("Smooth Route"));
    if (list) {
      std::vector<cRoutePath*> paths = {&a, &b};
      engine.GlossPaths(paths, false);
    } else {
      engine.GlossPath(a, false, true);
      engine.GlossPath(b, false, true);
    }
    board.drawing()->EndUndoStep();
    ++glossed;
    if (board.BoardXml() != xml)
      ++changedAny;

    for (const QString& finding : DrcFindings(board))
      EXPECT_TRUE(before.contains(finding)) << what << ": new finding " << finding.toStdString();
    // A chain that folded back onto its start may vanish; any other stays one chain.
    if (aStart != aEnd)
      ExpectOneChain(a, aStart, aEnd, what + " first");
    if (bStart != bEnd)
      ExpectOneChain(b, bStart, bEnd, what + " second");
    const std::vector<oAny*> after = SignalWires(board, "S");
    EXPECT_EQ(IslandsOf(after, {{aStart.x, aStart.y}, {aEnd.x, aEnd.y}, {bStart.x, bStart.y}, {bEnd.x, bEnd.y}}),
              islands)
        << what;
    for (const oAny* object : after)
      EXPECT_EQ(object->ToWire()->GetRouteMark(), 0) << what;
    for (const oAny* object : SignalWires(board, "T"))
      EXPECT_EQ(object->ToWire()->GetRouteMark(), 0) << what;

    board.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(board.BoardXml(), xml) << what;
  }
  EXPECT_GT(glossed, 150);
  EXPECT_GT(changedAny, glossed / 4) << "the seeded chains give the passes work";
}

// Nearby runs of several signals glossed in lists, as the pusher glosses what it moved:
// the board ends the same, with the same shapes asked for, whether the engine keeps
// each signal's answers from path to path or searches everything afresh.
TEST_F(GlossingProperties, KeptAnswersGlossListsAsFreshSearchesDo)
{
  const QByteArray text = MakeSeededBoardText(7, 300, 2).toUtf8();
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "route mode" : "smooth mode");
    const GlossingRuns::tGroupGlossing fresh = GlossingRuns::GlossGroups(text, mode, false, Mm(5));
    const GlossingRuns::tGroupGlossing kept = GlossingRuns::GlossGroups(text, mode, true, Mm(5));
    EXPECT_TRUE(fresh.changed) << "the seeded board gives the passes work";
    EXPECT_LT(3 * fresh.groups, fresh.runs) << "lists of several runs";
    EXPECT_EQ(kept.xml, fresh.xml);
    EXPECT_EQ(kept.shapes, fresh.shapes);
    EXPECT_TRUE(kept.undoRestores);
    EXPECT_TRUE(fresh.undoRestores);
  }
}

} // namespace GlosserPropertyTest

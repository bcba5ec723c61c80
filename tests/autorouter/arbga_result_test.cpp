#include "ar_escape_bench.h"

#include "autorouter/arbga_result.h"
#include "autorouter/armain.h"
#include "autorouter/arstruct.h"

#include <gtest/gtest.h>

#include <QString>

#include <boost/geometry/algorithms/envelope.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A signal with two pads and its escape on a 3 x 3 grid of layer 0, pitch 1000: pad 0 at
// grid (1, 1), pad 1 at (1, 2), the route leaving the field at (0, 2).
struct BgaEscapeResults : public ::testing::Test, public tEscapeBench {
  BgaEscapeResults()
  {
    f.Grid(0).rowCount = 3;
    f.Grid(0).columnCount = 3;
    f.job.sharedBgaResults = &results;
    // The corner (0, 2) is the border vertex the signals' routes leave by.
    corners = {Corner(0, 0), Corner(2, 0), Corner(2, 2)};
  }
  ~BgaEscapeResults() override { f.job.sharedBgaResults = nullptr; }
  // A grid vertex that no signal uses.
  cConnectivityVertex* Corner(int32_t i, int32_t j)
  {
    cConnectivityVertex* at = AddConnectivityVertex(f.Grid(0), j * 1000, i * 1000);
    at->index1 = i;
    at->index2 = j;
    return at;
  }
  tEscapeSignal& TwoPads(int netClass = 0)
  {
    tEscapeSignal& s = Signal(3, netClass);
    Plain(s, "p", 0, 1000, 1000);
    At(s, "p", 1, 1);
    Plain(s, "q", 0, 2000, 1000);
    At(s, "q", 1, 2);
    Plain(s, "b", 0, 2000, 0);
    At(s, "b", 0, 2);
    PadAt(s, 0, "p");
    PadAt(s, 1, "q");
    Edges(s, "t0-p t1-q p-q q-b b-t2");
    return s;
  }
  BgaEscapeResult& Last() { return *results.Results().back(); }

  tBgaResultList results;
  std::vector<cConnectivityVertex*> corners;
};

TEST_F(BgaEscapeResults, OneGroupJoiningTwoPadsAndTheEscape)
{
  tEscapeSignal& s = TwoPads();
  Choose(s, "t0-p p-q t1-q q-b b-t2");
  ASSERT_TRUE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
  ASSERT_EQ(results.Results().size(), 1u);
  const BgaEscapeResult& result = Last();
  EXPECT_EQ(result.layer, 0);
  ASSERT_EQ(result.signalResults.size(), 1u);
  const BgaSignalResult& signal = *result.signalResults[0];
  EXPECT_EQ(signal.signal, s.signal);
  ASSERT_EQ(signal.connections.size(), 1u);
  const BgaConnectionResult& group = *signal.connections[0];
  ASSERT_EQ(group.points.size(), 2u);
  EXPECT_EQ(group.points[0].x, 1000);
  EXPECT_EQ(group.points[1].x, 2000);
  ASSERT_EQ(group.wires.size(), 2u);
  for (const BgaEscapeWire& wire : group.wires) {
    EXPECT_EQ(wire.width, rules.GetMinWidth(0));
    EXPECT_EQ(wire.layer, 0);
  }
  EXPECT_EQ(group.wires[0].x1, 1000);
  EXPECT_EQ(group.wires[0].x2, 2000);
  EXPECT_EQ(group.wires[1].y2, 0);
  EXPECT_TRUE(group.vias.empty());
  // The link starts at the border vertex the route reaches and points one step inwards.
  ASSERT_EQ(result.escapeLinks.size(), 1u);
  const BgaEscapeLink& link = *result.escapeLinks[0];
  EXPECT_EQ(link.connection, &group);
  EXPECT_DOUBLE_EQ(link.fromX, 2000);
  EXPECT_DOUBLE_EQ(link.fromY, 0);
  EXPECT_DOUBLE_EQ(link.toX, 2000);
  EXPECT_DOUBLE_EQ(link.toY, 1000);
  // The edge into the escape terminal belongs to no group.
  EXPECT_EQ(s.E("b", "t2")->onPath, 0);
}

TEST_F(BgaEscapeResults, GroupsAndTheEdgesThatCloseLoops)
{
  tEscapeSignal& s = TwoPads();
  Plain(s, "r", 0, 1000, 0);
  At(s, "r", 0, 1);
  Edges(s, "p-r r-b");
  struct tCase {
    const char* name;
    std::string chosen;
    size_t groups;
    size_t wires;
  };
  const std::vector<tCase> cases = {
      {"pads apart", "t0-p t1-q q-b b-t2", 2, 1},
      {"nothing chosen", "", 2, 0},
      // p-q, q-b, then p-r: r-b closes the loop and is no wire.
      {"a loop", "t0-p t1-q p-q q-b p-r r-b b-t2", 1, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(s, c.chosen);
    ASSERT_TRUE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
    EXPECT_EQ(LabelComponents(f.job, *s.signal, *s.graph), int(c.groups));
    const BgaSignalResult& signal = *Last().signalResults.at(0);
    ASSERT_EQ(signal.connections.size(), c.groups);
    size_t wires = 0;
    for (const auto& group : signal.connections) {
      wires += group->wires.size();
      EXPECT_FALSE(group->points.empty());
    }
    EXPECT_EQ(wires, c.wires);
  }
  EXPECT_EQ(s.E("r", "b")->onPath, 0);
}

TEST_F(BgaEscapeResults, ViaDrillsComeFromTheClassOrTheMicroViaRule)
{
  rules.msMicroVia = 60;
  struct tCase {
    const char* name;
    int netClass;
    uint8_t micro;
  };
  const std::vector<tCase> cases = {
      {"class 0, plain via", 0, 0},
      {"class 0, micro via", 0, 1},
      {"class 1, micro via", 1, 1},
  };
  cNetClass wide(1, QString());
  wide.SetDrill(150);
  rules.SetNetClass(wide, 1);
  f.job.WorkingRecord().tpViaShape = arvOctagon;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    escapeSignals.clear();
    f.NewRun();
    f.Grid(0).rowCount = f.Grid(0).columnCount = 3;
    cBgaViaType type(0x10, c.micro ? 30.0 : 10.0, c.micro);
    tEscapeSignal& s = Signal(2, c.netClass);
    Plain(s, "p", 0, 1000, 1000);
    Via(s, "V", &type, 1500, 1000);
    Plain(s, "d", 1, 1500, 1000);
    PadAt(s, 0, "p");
    Edges(s, "t0-p p-V V-d d-t1");
    Choose(s, "t0-p p-V V-d");
    ASSERT_TRUE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
    const BgaConnectionResult& group = *Last().signalResults.at(0)->connections.at(0);
    ASSERT_EQ(group.vias.size(), 1u);
    const BgaEscapeVia& via = group.vias[0];
    const int drill = c.micro ? rules.msMicroVia : rules.GetMinDrill(c.netClass);
    EXPECT_EQ(via.drill, drill);
    EXPECT_EQ(via.outerDiameter, rules.GetViaDiameter(1, drill, 0, c.micro != 0));
    EXPECT_EQ(via.innerDiameter, rules.GetViaDiameter(2, drill, 0, c.micro != 0));
    EXPECT_EQ(via.x, 1500);
    EXPECT_EQ(via.firstLayer, 0);
    EXPECT_EQ(via.lastLayer, 1);
    EXPECT_EQ(via.shape, arvOctagon);
    // Via edges are no wires.
    EXPECT_TRUE(group.wires.empty());
  }
  EXPECT_NE(rules.GetMinDrill(1), rules.GetMinDrill(0));
}

TEST_F(BgaEscapeResults, PadsOnTheOutermostRingGetAConnectionOfTheirOwn)
{
  // A pad of a signal routed here at grid (1, 1), and one of a signal not in the list.
  tEscapeSignal& s = TwoPads();
  Choose(s, "t0-p p-q t1-q q-b b-t2");
  f.AddPad(1000, 1000, 0, s.signal);
  cRouterSignal* other = f.AddSignal();
  Corner(1, 0);
  f.AddPad(1005, 995, 0, other);
  ASSERT_TRUE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
  const BgaEscapeResult& result = Last();
  // Routed: its group, and the pad's own connection for each side of the field it lies
  // at (first row and first column, each with a link inwards); the first pad record near
  // the point counts, so the other signal's pad gives nothing.
  ASSERT_EQ(result.signalResults.size(), 1u);
  const BgaSignalResult& routed = *result.signalResults[0];
  ASSERT_EQ(routed.connections.size(), 3u);
  for (size_t n = 1; n < 3; ++n) {
    const BgaConnectionResult& own = *routed.connections[n];
    ASSERT_EQ(own.points.size(), 1u);
    EXPECT_EQ(own.points[0].x, 1000);
    EXPECT_TRUE(own.wires.empty());
    int links = 0;
    for (const auto& link : result.escapeLinks)
      if (link->connection == &own) {
        ++links;
        EXPECT_DOUBLE_EQ(link->fromX, 1000);
        EXPECT_DOUBLE_EQ(link->fromY, 1000);
      }
    EXPECT_EQ(links, 1);
  }

  // With the other signal's pad first, it gets the result of its own.
  results.Release();
  f.job.bgaPads.swapItemsAt(0, 1);
  ASSERT_TRUE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
  ASSERT_EQ(Last().signalResults.size(), 2u);
  const BgaSignalResult& unrouted = *Last().signalResults[1];
  EXPECT_EQ(unrouted.signal, other);
  ASSERT_EQ(unrouted.connections.size(), 2u);
  ASSERT_EQ(unrouted.connections[0]->points.size(), 1u);
  EXPECT_EQ(unrouted.connections[0]->points[0].x, 1005);
  EXPECT_EQ(unrouted.name, BgaSignalName(f.job, other));
}

TEST_F(BgaEscapeResults, TheOutlineIsTheGridGrownByHalfTheWidestWireAndOne)
{
  tEscapeSignal& s = TwoPads();
  cNetClass wide(1, QString());
  wide.SetWidth(301);
  rules.SetNetClass(wide, 1);
  Signal(2, 1);
  Choose(s, "");
  ASSERT_TRUE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
  const tVorPolygon& outline = Last().outline;
  const double grow = rules.GetMinWidth(1) / 2 + 1;
  // Straight sides and square corners: every point lies on the grown rectangle.
  for (const tVorPoint& point : outline.outer()) {
    const bool onSide = point.x() == -grow || point.x() == 2000 + grow;
    const bool onTopOrBottom = point.y() == -grow || point.y() == 2000 + grow;
    EXPECT_TRUE(onSide || onTopOrBottom) << point.x() << " " << point.y();
  }
  tVorBox box;
  boost::geometry::envelope(outline, box);
  EXPECT_DOUBLE_EQ(box.min_corner().x(), -grow);
  EXPECT_DOUBLE_EQ(box.min_corner().y(), -grow);
  EXPECT_DOUBLE_EQ(box.max_corner().x(), 2000 + grow);
  EXPECT_DOUBLE_EQ(box.max_corner().y(), 2000 + grow);

  // A missing corner leaves the outline empty; without a result list nothing is stored.
  f.Grid(0).vertices.removeOne(corners[2]);
  delete corners[2];
  ASSERT_TRUE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
  EXPECT_TRUE(Last().outline.outer().empty());
  f.job.sharedBgaResults = nullptr;
  EXPECT_FALSE(StoreBgaResult(f.job, SignalList(), f.job.layers[0]));
  EXPECT_EQ(results.Results().size(), 2u);
}

namespace {

int CountBgaWires(const tSegment& part)
{
  int n = 0;
  for (const tWire* wire = part.wires; wire; wire = wire->next)
    n += (wire->flags & kObjNew) != 0 ? 1 : 0;
  return n;
}

int CountBgaSegments(const tSignal& signal)
{
  int n = 0;
  for (const tSegment* part = signal.segments; part; part = part->next)
    ++n;
  return n;
}

} // namespace

// A plain job's routing data: signal 1 with two single-SMD parts at (0, 0) and (1000, 0),
// signal 2 with one at (5000, 0), all on router layer 0.
struct BgaResultsApplied : public ::testing::Test {
  BgaResultsApplied()
  {
    job.layout = NewLayout(job);
    first = NewSignal(job, *job.layout, 1, 0, false);
    second = NewSignal(job, *job.layout, 2, 0, false);
    for (const auto& at :
         {std::make_pair(first, 0), std::make_pair(first, 1000), std::make_pair(second, 5000)}) {
      uint16_t rotation = 0;
      AddSmd(job, *NewSegment(job, at.first->segments), at.second, 0, 300, 300, 0, 0, rotation, 0);
    }
    result = results.Append(std::make_unique<BgaEscapeResult>(tVorPolygon(), 0));
    result->signalResults.push_back(std::make_unique<BgaSignalResult>(QStringLiteral("S1"), nullptr));
  }
  BgaConnectionResult& Group(const std::vector<BgaEscapePoint>& points)
  {
    auto& connections = result->signalResults[0]->connections;
    connections.push_back(std::make_unique<BgaConnectionResult>());
    connections.back()->points = points;
    connections.back()->wires.push_back(BgaEscapeWire{0, 0, 1000, 0, 100, 0});
    connections.back()->vias.push_back(BgaEscapeVia{500, 0, 300, 300, 150, 0, 1, 1});
    return *connections.back();
  }

  cAutoMain job{3};
  tSignal* first = nullptr;
  tSignal* second = nullptr;
  tBgaResultList results;
  BgaEscapeResult* result = nullptr;
};

TEST_F(BgaResultsApplied, AGroupJoinsThePartsOfItsPadsAndCarriesItsCopper)
{
  BgaConnectionResult& joined = Group({{0, 0, 0}, {1005, -3, 0}, {5000, 0, 0}});
  BgaConnectionResult& nowhere = Group({{9000, 0, 0}, {0, 0, 1}});
  // Without the shared list nothing is applied.
  EXPECT_TRUE(job.ApplyBgaResults());
  EXPECT_EQ(CountBgaSegments(*first), 2);

  job.sharedBgaResults = &results;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(job.ApplyBgaResults());
  const std::string printed = testing::internal::GetCapturedStdout();
  job.sharedBgaResults = nullptr;
  // Both parts of signal 1 are one now; signal 2's pad is refused with a note.
  ASSERT_EQ(CountBgaSegments(*first), 1);
  EXPECT_EQ(CountBgaSegments(*second), 1);
  EXPECT_EQ(printed, "Signal != FoundSignal\n");
  EXPECT_EQ(joined.appliedPart, first->segments);
  EXPECT_EQ(CountBgaWires(*first->segments), 1);
  ASSERT_NE(first->segments->vias, nullptr);
  EXPECT_NE(first->segments->vias->flags & kObjNew, 0);
  EXPECT_EQ(first->segments->vias->drill, 150);
  EXPECT_NE(first->segments->flags & kSegFixed, 0);
  EXPECT_EQ(job.markedParts, QVector<tSegment*>{first->segments});
  EXPECT_EQ(CountBgaWires(*second->segments), 0);
  // Points that no part holds, or on another layer, apply nothing.
  EXPECT_EQ(nowhere.appliedPart, nullptr);
}

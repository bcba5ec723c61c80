#include "checks/connectivitygraph.h"
#include "model/o_contac.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<oWire> NewTrack(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
{
  auto wire = std::make_unique<oWire>();
  wire->Set(x1, y1, x2, y2, 100, layer, 0);
  return wire;
}

std::unique_ptr<oVia> NewVia(int32_t x, int32_t y, int first, int last)
{
  auto via = std::make_unique<oVia>();
  via->Set(x, y, 0, 300, 1, cViaSpan((first - 1) | ((last - 1) << 4)), false);
  return via;
}

std::vector<oAny*> At(const cConnectivityGraph& graph, int32_t x, int32_t y, int layer, bool skipWires = false)
{
  std::vector<oAny*> found;
  graph.CollectObjectsAt(x, y, layer, found, skipWires);
  return found;
}

} // namespace

// Wires end on their own layer only, vias stand on every layer of their span, a pad
// on every signal layer, an SMD on its own; airwires and other objects are never there.
TEST(ConnectivityGraph, AnswersWhatMeetsAtAPointOnALayer)
{
  cConnectivityGraph graph;
  auto top = NewTrack(0, 0, 1000, 0, 1);
  auto branch = NewTrack(1000, 0, 1000, 1000, 1);
  auto inner = NewTrack(1000, 0, 2000, 0, 2);
  auto airwire = NewTrack(1000, 0, 5000, 0, WireKinds::UnroutedLayer);
  auto buried = NewVia(5000, 0, 2, 5);
  auto toVia = NewTrack(5000, 0, 5000, 3000, 3);
  auto pad = std::make_unique<oContact>();
  pad->SetCenter(8000, 0);
  auto smd = std::make_unique<oSmd>();
  smd->Set(9000, 0, 500, 500, 16, 0, cRotation(), QStringLiteral("1"), true, true, true);
  auto text = std::make_unique<oText>();
  for (const oAny* object :
       std::vector<const oAny*>{top.get(), branch.get(), inner.get(), airwire.get(), buried.get(), toVia.get(),
                                pad.get(), smd.get(), text.get()})
    graph.AddObject(object);

  struct Case {
    int32_t x, y;
    int layer;
    std::vector<oAny*> expected;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, {top.get()}},
      {1000, 0, 1, {top.get(), branch.get()}},
      {1000, 0, 2, {inner.get()}},
      {1000, 0, 16, {}},
      {1000, 0, WireKinds::UnroutedLayer, {}},
      {1000, 1, 1, {}},
      {5000, 0, 1, {}},
      {5000, 0, 2, {buried.get()}},
      {5000, 0, 3, {toVia.get(), buried.get()}},
      {5000, 0, 5, {buried.get()}},
      {5000, 0, 6, {}},
      {8000, 0, 1, {pad.get()}},
      {8000, 0, 16, {pad.get()}},
      {8000, 0, 17, {}},
      {9000, 0, 16, {smd.get()}},
      {9000, 0, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<oAny*> found = At(graph, c.x, c.y, c.layer);
    if (found.size() == 2 && c.expected.size() == 2 && found[0]->ToWire() && found[1]->ToWire() &&
        found[0] == c.expected[1])
      std::swap(found[0], found[1]); // the order of the wires of one point is not kept
    EXPECT_EQ(found, c.expected) << c.x << "," << c.y << " on " << c.layer;
  }
  EXPECT_EQ(At(graph, 5000, 0, 3, true), std::vector<oAny*>{buried.get()}) << "the wires can be left out";
  EXPECT_FALSE(graph.Holds(airwire.get()));
  EXPECT_FALSE(graph.Holds(text.get()));
  EXPECT_TRUE(graph.Holds(pad.get()));
}

TEST(ConnectivityGraph, RemovingAnswersWhetherTheObjectWasThereAndLeavesNoEmptyPoints)
{
  cConnectivityGraph graph;
  auto first = NewTrack(0, 0, 1000, 0, 1);
  auto second = NewTrack(1000, 0, 0, 0, 1); // the same two points the other way round
  auto through = NewVia(1000, 0, 1, 16);
  auto stacked = NewVia(1000, 0, 1, 4);
  auto airwire = NewTrack(0, 0, 1000, 0, WireKinds::UnroutedLayer);
  for (const oAny* object : std::vector<const oAny*>{first.get(), second.get(), through.get(), stacked.get()})
    graph.AddObject(object);

  EXPECT_FALSE(graph.RemoveObject(airwire.get()));
  EXPECT_TRUE(graph.RemoveObject(first.get()));
  EXPECT_FALSE(graph.RemoveObject(first.get()));
  EXPECT_EQ(At(graph, 0, 0, 1), std::vector<oAny*>{second.get()}) << "the other wire keeps the points";

  EXPECT_TRUE(graph.RemoveObject(through.get()));
  for (int layer = 1; layer <= 4; ++layer)
    EXPECT_EQ(At(graph, 1000, 0, layer, true), std::vector<oAny*>{stacked.get()}) << layer;
  EXPECT_TRUE(graph.HasVertex({1000, 0, 4}));
  EXPECT_FALSE(graph.HasVertex({1000, 0, 5})) << "nothing else stood above the short via";

  EXPECT_TRUE(graph.RemoveObject(stacked.get()));
  EXPECT_TRUE(graph.HasVertex({1000, 0, 1})) << "the remaining wire still ends there";
  EXPECT_FALSE(graph.HasVertex({1000, 0, 2}));
  EXPECT_TRUE(graph.RemoveObject(second.get()));
  EXPECT_FALSE(graph.HasVertex({0, 0, 1}));
  EXPECT_FALSE(graph.HasVertex({1000, 0, 1}));
}

// A wire that changed behind the graph's back is still taken out where it was entered;
// a change notice moves it to where it is now, or out when it became an airwire.
TEST(ConnectivityGraph, FollowsObjectsThatChanged)
{
  cConnectivityGraph graph;
  auto wire = NewTrack(0, 0, 1000, 0, 1);
  auto zero = NewTrack(3000, 0, 3000, 0, 2);
  graph.AddObject(wire.get());
  graph.AddObject(zero.get());
  EXPECT_EQ(At(graph, 3000, 0, 2), std::vector<oAny*>{zero.get()}) << "a zero-length wire comes once";

  wire->x2 = 2000;
  EXPECT_TRUE(graph.ObjectChanged(wire.get()));
  EXPECT_EQ(At(graph, 1000, 0, 1), std::vector<oAny*>{});
  EXPECT_EQ(At(graph, 2000, 0, 1), std::vector<oAny*>{wire.get()});

  graph.AddObject(wire.get());
  EXPECT_EQ(At(graph, 2000, 0, 1), std::vector<oAny*>{wire.get()}) << "a second add keeps one entry";

  wire->x1 = 500;
  EXPECT_TRUE(graph.RemoveObject(wire.get()));
  EXPECT_FALSE(graph.HasVertex({0, 0, 1}));
  EXPECT_FALSE(graph.HasVertex({2000, 0, 1}));

  graph.AddObject(wire.get());
  wire->layer = WireKinds::UnroutedLayer;
  EXPECT_TRUE(graph.ObjectChanged(wire.get()));
  EXPECT_FALSE(graph.Holds(wire.get()));
  EXPECT_FALSE(graph.HasVertex({500, 0, 1}));

  oText text;
  EXPECT_FALSE(graph.ObjectChanged(&text));
  graph.Reset();
  EXPECT_FALSE(graph.Holds(zero.get()));
  EXPECT_EQ(At(graph, 3000, 0, 2), std::vector<oAny*>{});
}

/*
 * Checks the graph that records which wires, vias, pads and SMDs of a signal meet, and where. A
 * vertex is a point on one layer; wires form edges weighted by length, while vias and pads form
 * chains of edges of weight 0 between neighbouring layers. The tests enter objects, query points,
 * paths and contacts, then remove or change objects and check that nothing stale remains. Graph
 * copies share the wire lists of their source, so the order in which graphs are declared and
 * refilled matters. The helpers build the objects, the tests own them, and the graph hands back
 * plain pointers to them.
 */
#include "checks/connectivitygraph.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "limited_child.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The caller owns the wire and has to keep it while a graph may still hand out its pointer.
std::unique_ptr<oWire> NewTrack(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
{
  auto wire = std::make_unique<oWire>();
  wire->Set(x1, y1, x2, y2, 100, layer, 0);
  return wire;
}

// Takes layers counted from 1 and packs them counted from 0, the first in the low nibble and the
// last in the high one: layers 2 to 5 become 0x41.
std::unique_ptr<oVia> NewVia(int32_t x, int32_t y, int first, int last)
{
  auto via = std::make_unique<oVia>();
  via->Set(x, y, 0, 300, 1, cViaSpan((first - 1) | ((last - 1) << 4)), false);
  return via;
}

// Starts each query with a new list, so the result holds what this one point and layer answered
// and nothing from before.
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
  // The expected lists put wires ahead of vias, as at (5000, 0) on layer 3. The same point on
  // layers 1 and 6 must stay empty, because the via spans only 2 to 5.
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
    // Anything there but each object, as the list tells it.
    std::vector<const oAny*> asked{nullptr, top.get(), branch.get(), buried.get(), toVia.get(), pad.get(), smd.get()};
    // A null pointer equals no object, so it asks whether anything is there at all. At (0, 0) on
    // layer 1 the answer for top is false, as it stands there alone; at (1000, 0) it is true
    // because of branch.
    for (const oAny* object : asked)
      EXPECT_EQ(graph.HasObjectAtOtherThan(c.x, c.y, c.layer, object),
                std::any_of(found.begin(), found.end(), [object](const oAny* other) { return other != object; }))
          << c.x << "," << c.y << " on " << c.layer;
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
  // The two vias share layers 1 to 4. Taking the long one out must keep those four vertices for
  // the short one and drop layers 5 to 16.
  auto through = NewVia(1000, 0, 1, 16);
  auto stacked = NewVia(1000, 0, 1, 4);
  auto airwire = NewTrack(0, 0, 1000, 0, WireKinds::UnroutedLayer);
  for (const oAny* object : std::vector<const oAny*>{first.get(), second.get(), through.get(), stacked.get()})
    graph.AddObject(object);

  // This airwire has the same end points as the entered wires but was never added. Removal goes by
  // the object, not by its position.
  EXPECT_FALSE(graph.RemoveObject(airwire.get()));
  EXPECT_TRUE(graph.RemoveObject(first.get()));
  EXPECT_FALSE(graph.RemoveObject(first.get()));
  EXPECT_EQ(At(graph, 0, 0, 1), std::vector<oAny*>{second.get()}) << "the other wire keeps the points";

  EXPECT_TRUE(graph.RemoveObject(through.get()));
  for (int layer = 1; layer <= 4; ++layer)
    EXPECT_EQ(At(graph, 1000, 0, layer, true), std::vector<oAny*>{stacked.get()}) << layer;
  EXPECT_TRUE(graph.HasVertex({1000, 0, 4}));
  EXPECT_FALSE(graph.HasVertex({1000, 0, 5})) << "nothing else stood above the short via";

  // Layer 1 survives because the second wire still ends there; layers 2 to 4 held only the via and
  // go with it.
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

  // The field is written without telling the graph, which still has the wire at 1000.
  // ObjectChanged therefore has to clear the position recorded on entry, since the wire itself can
  // no longer tell it.
  wire->x2 = 2000;
  EXPECT_TRUE(graph.ObjectChanged(wire.get()));
  EXPECT_EQ(At(graph, 1000, 0, 1), std::vector<oAny*>{});
  EXPECT_EQ(At(graph, 2000, 0, 1), std::vector<oAny*>{wire.get()});

  graph.AddObject(wire.get());
  EXPECT_EQ(At(graph, 2000, 0, 1), std::vector<oAny*>{wire.get()}) << "a second add keeps one entry";

  // The graph still holds the ends 0 and 2000 while the wire now says 500. Removing by the present
  // coordinates would leave the vertex at 0 behind.
  wire->x1 = 500;
  EXPECT_TRUE(graph.RemoveObject(wire.get()));
  EXPECT_FALSE(graph.HasVertex({0, 0, 1}));
  EXPECT_FALSE(graph.HasVertex({2000, 0, 1}));

  graph.AddObject(wire.get());
  wire->layer = WireKinds::UnroutedLayer;
  // Answers true although the wire is not entered again: the graph changed, because the wire was
  // taken out. For the text below, which was never in, it answers false.
  EXPECT_TRUE(graph.ObjectChanged(wire.get()));
  EXPECT_FALSE(graph.Holds(wire.get()));
  EXPECT_FALSE(graph.HasVertex({500, 0, 1}));

  oText text;
  EXPECT_FALSE(graph.ObjectChanged(&text));
  // Reset forgets the objects as well as the points, so Holds answers false for a wire that was
  // never removed on its own.
  graph.Reset();
  EXPECT_FALSE(graph.Holds(zero.get()));
  EXPECT_EQ(At(graph, 3000, 0, 2), std::vector<oAny*>{});
}

namespace {

// An airwire: a wire on the unrouted layer whose owner is a signal.
std::unique_ptr<oWire> NewAirwire(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // One signal serves as owner for all airwires made here. Being static, it outlives them, so
  // their owner pointer stays valid in each test.
  static oSignal owner;
  auto wire = NewTrack(x1, y1, x2, y2, WireKinds::UnroutedLayer);
  wire->SetOwner(&owner);
  return wire;
}

// A pad has no layer of its own; the graph enters it on layers 1 to 16, which costs 16 vertices
// and 15 layer steps.
std::unique_ptr<oContact> NewPad(int32_t x, int32_t y)
{
  auto pad = std::make_unique<oContact>();
  pad->SetCenter(x, y);
  return pad;
}

std::unique_ptr<oSmd> NewSmd(int32_t x, int32_t y, int layer)
{
  auto smd = std::make_unique<oSmd>();
  smd->Set(x, y, 500, 500, layer, 0, cRotation(), QStringLiteral("1"), true, true, true);
  return smd;
}

} // namespace

// Stands outside the unnamed namespace because std::sort finds it through the argument's type, and
// that lookup does not reach into an unnamed namespace. It orders by x, then y, then layer, so
// expected position lists must be written in that order.
bool operator<(const tVertexPosition& a, const tVertexPosition& b)
{
  return std::tie(a.x, a.y, a.layer) < std::tie(b.x, b.y, b.layer);
}

// Works on its own copy, so the caller's list keeps its order. With both sides sorted, a
// comparison ignores order but still notices a missing or doubled entry. Pointers are sorted by
// address, which is enough for that.
template <class T>
std::vector<T> Sorted(std::vector<T> list)
{
  std::sort(list.begin(), list.end());
  return list;
}

TEST(ConnectivityGraph, WhatEachObjectBringsInAndTakesOut)
{
  cConnectivityGraph graph;
  // Two wires between the same two points form one edge holding both.
  auto first = NewTrack(0, 0, 3000, 4000, 1);
  // Runs against the direction of the first wire. Both must land in one edge, and FindEdge must
  // find it from either end.
  auto second = NewTrack(3000, 4000, 0, 0, 1);
  graph.AddObject(first.get());
  graph.AddObject(second.get());
  EXPECT_EQ(graph.EdgeCount(), 1u);
  cConnectivityGraph::tEdgeRecord edge;
  ASSERT_TRUE(graph.FindEdge({3000, 4000, 1}, {0, 0, 1}, edge));
  // Ends 3000 and 4000 units apart give a length of 5000. The weight stays after the first wire is
  // removed, as the second one is just as long.
  EXPECT_EQ(edge.weight, 5000u) << "the first wire's length";
  ASSERT_NE(edge.data, nullptr);
  EXPECT_EQ(*edge.data, (std::vector<oWire*>{first.get(), second.get()}));
  EXPECT_TRUE(graph.RemoveObject(first.get()));
  ASSERT_TRUE(graph.FindEdge({0, 0, 1}, {3000, 4000, 1}, edge));
  EXPECT_EQ(edge.weight, 5000u);
  EXPECT_EQ(*edge.data, std::vector<oWire*>{second.get()});
  EXPECT_TRUE(graph.RemoveObject(second.get()));
  EXPECT_EQ(graph.EdgeCount(), 0u);
  EXPECT_EQ(graph.VertexCount(), 0u);

  // A through via: a chain of sixteen points and fifteen steps of weight 0.
  auto via = NewVia(100, 100, 1, 16);
  graph.AddObject(via.get());
  EXPECT_EQ(graph.VertexCount(), 16u);
  EXPECT_EQ(graph.EdgeCount(), 15u);
  for (int layer = 1; layer <= 16; ++layer) {
    EXPECT_EQ(At(graph, 100, 100, layer), std::vector<oAny*>{via.get()}) << layer;
    if (layer > 1) {
      // A layer step carries no wire list, so code that walks the edges has to expect a null data
      // pointer beside the weight of 0.
      ASSERT_TRUE(graph.FindEdge({100, 100, uint8_t(layer)}, {100, 100, uint8_t(layer - 1)}, edge, true)) << layer;
      EXPECT_EQ(edge.weight, 0u);
      EXPECT_EQ(edge.data, nullptr);
    }
  }
  EXPECT_TRUE(graph.RemoveObject(via.get()));
  EXPECT_EQ(graph.VertexCount(), 0u);

  // Airwires, polygons and texts never enter.
  auto airwire = NewAirwire(0, 0, 1000, 0);
  oPolygon polygon;
  oText text;
  for (const oAny* object : std::vector<const oAny*>{airwire.get(), &polygon, &text}) {
    graph.AddObject(object);
    EXPECT_EQ(graph.VertexCount(), 0u);
    EXPECT_FALSE(graph.RemoveObject(object));
  }

  // A contact reference brings its pad in on every layer, and takes it out again.
  auto pad = NewPad(5000, 0);
  // The graph stores the pad the reference points to, yet remembers the reference as the object
  // entered: At answers the pad, Holds answers for the reference.
  oContactRef reference;
  reference.Set(nullptr, pad.get());
  graph.AddObject(&reference);
  EXPECT_EQ(graph.VertexCount(), 16u);
  EXPECT_EQ(At(graph, 5000, 0, 9), std::vector<oAny*>{pad.get()});
  EXPECT_TRUE(graph.Holds(&reference));
  // A reference without a contact adds nothing, so removing it must answer false.
  oContactRef empty;
  graph.AddObject(&empty);
  EXPECT_FALSE(graph.RemoveObject(&empty));
  EXPECT_TRUE(graph.RemoveObject(&reference));
  EXPECT_EQ(graph.VertexCount(), 0u);
}

// Taking a via out of a pad, or one of two stacked vias, leaves the layers of what
// still stands there joined.
TEST(ConnectivityGraph, LayerStepsStayWhileSomethingStillSpansThem)
{
  struct tCase {
    const char* name;
    bool withPad;
    // A first layer of 0 means that there is no second via.
    int stackedFirst, stackedLast;  // a second via at the point
    std::vector<int> joinedAfter;   // layers still stepped to the one below
  };
  const tCase cases[] = {
    {"via in a pad", true, 0, 0, {2, 3, 8, 16}},
    {"two stacked vias", false, 1, 4, {2, 3, 4}},
    {"a lone via", false, 0, 0, {}},
  };
  for (const tCase& c : cases) {
    cConnectivityGraph graph;
    auto pad = NewPad(0, 0);
    auto via = NewVia(0, 0, 1, 8);
    // The zeros are replaced by 1 so that a valid via can be built in each case; it enters the
    // graph only when the case asks for it.
    auto stacked = NewVia(0, 0, c.stackedFirst ? c.stackedFirst : 1, c.stackedLast ? c.stackedLast : 1);
    if (c.withPad)
      graph.AddObject(pad.get());
    if (c.stackedFirst)
      graph.AddObject(stacked.get());
    // The via under test goes in last and comes out again, so the steps it shares with the pad or
    // the other via have to outlast it. Of the steps of a via from 1 to 8, the one from 1 to 4
    // keeps those up to layers 2, 3 and 4.
    graph.AddObject(via.get());
    ASSERT_TRUE(graph.RemoveObject(via.get())) << c.name;
    std::vector<int> joined;
    // A weight of 0 means that the step exists. For a missing step the graph has to answer
    // something else, which the lone via checks with its empty list.
    for (int layer = 2; layer <= 16; ++layer)
      if (graph.GetEdgeWeight({0, 0, uint8_t(layer)}, {0, 0, uint8_t(layer - 1)}) == 0)
        joined.push_back(layer);
    // The pad spans all layers, so its case expects the full 15 steps and is checked by their
    // number.
    if (c.withPad)
      EXPECT_EQ(joined.size(), 15u) << c.name;
    else
      EXPECT_EQ(joined, c.joinedAfter) << c.name;
  }
}

TEST(ConnectivityGraph, ObjectsConnectedToAWire)
{
  cConnectivityGraph graph;
  auto wire = NewTrack(0, 0, 1000, 0, 1);
  auto sameLayer = NewTrack(1000, 0, 1000, 1000, 1);
  auto twice = NewTrack(1000, 1000, 1000, 0, 1);  // a second wire over the same edge
  // Ends at the same x and y but on layer 2. Only the via links it to the first wire, and the
  // query does not go on through the via, so this wire is missing from both expected lists.
  auto otherLayer = NewTrack(1000, 0, 2000, 0, 2);
  auto via = NewVia(1000, 0, 1, 2);
  for (const oAny* object :
       std::vector<const oAny*>{wire.get(), sameLayer.get(), twice.get(), otherLayer.get(), via.get()})
    graph.AddObject(object);
  struct tCase {
    const char* name;
    bool skipWires;
    std::vector<oAny*> expected;
  };
  const tCase cases[] = {
    {"wires and via", false, {sameLayer.get(), twice.get(), via.get()}},
    {"without wires", true, {via.get()}},
  };
  for (const tCase& c : cases) {
    std::vector<oAny*> list;
    graph.GetObjectsConnectedTo(wire.get(), list, c.skipWires);
    EXPECT_EQ(Sorted(list), Sorted(c.expected)) << c.name;
  }
  std::vector<oAny*> list;
  // Asked from the via, which stands on layers 1 and 2, the wires of both layers count, the one on
  // layer 2 included.
  graph.GetObjectsConnectedTo(via.get(), list);
  EXPECT_EQ(Sorted(list), Sorted(std::vector<oAny*>{wire.get(), sameLayer.get(), twice.get(), otherLayer.get()}));
  list.clear();
  // The span 0x10 covers layers 1 and 2. The via is met on each of them and listed twice, so a
  // caller that needs unique objects has to sort that out itself.
  graph.CollectObjectsInLayerSpan(1000, 0, 0x10, list, true);
  EXPECT_EQ(list, (std::vector<oAny*>{via.get(), via.get()})) << "once per layer";
}

// An airwire's end stands for each group of joined layers at its point; a zero-length
// airwire is needed only where there is more than one.
TEST(ConnectivityGraph, AirwireEndsAndLayerGroups)
{
  enum Extra { None, Via, Pad, BuriedVia };
  struct tCase {
    const char* name;
    Extra extra;
    std::vector<tVertexPosition> positions;  // of the end at (0, 0)
    bool needed;
  };
  // Each group of joined layers is named by its lowest layer. The via from 2 to 15 touches neither
  // the wire on 1 nor the SMD on 16, so it forms a third group, named by layer 2.
  const tCase cases[] = {
    {"wire on 1 and SMD on 16", None, {{0, 0, 1}, {0, 0, 16}}, true},
    {"a through via joins them", Via, {{0, 0, 1}}, false},
    {"a pad joins them", Pad, {{0, 0, 1}}, false},
    {"a via from 2 to 15 joins neither", BuriedVia, {{0, 0, 1}, {0, 0, 2}, {0, 0, 16}}, true},
  };
  for (const tCase& c : cases) {
    cConnectivityGraph graph;
    auto wire = NewTrack(0, 0, 5000, 0, 1);
    auto smd = NewSmd(0, 0, 16);
    auto via = NewVia(0, 0, 1, 16);
    auto buried = NewVia(0, 0, 2, 15);
    auto pad = NewPad(0, 0);
    graph.AddObject(wire.get());
    graph.AddObject(smd.get());
    if (c.extra == Via)
      graph.AddObject(via.get());
    if (c.extra == BuriedVia)
      graph.AddObject(buried.get());
    if (c.extra == Pad)
      graph.AddObject(pad.get());
    // No object lies at (9000, 9000), so that end gives no position and the result describes (0,
    // 0) alone.
    auto airwire = NewAirwire(0, 0, 9000, 9000);
    std::vector<tVertexPosition> positions = graph.GetGraphPositions(airwire.get(), true);
    EXPECT_EQ(Sorted(positions), c.positions) << c.name << ": nothing lies at the far end";
    // Both ends share one point, and its groups must be counted once, not once per end.
    auto zero = NewAirwire(0, 0, 0, 0);
    EXPECT_EQ(graph.NeedsLayerAirwire(zero.get()), c.needed) << c.name;
    EXPECT_EQ(graph.GetGraphPositions(zero.get(), true).size(), c.positions.size()) << c.name << ": one end";
  }
}

TEST(ConnectivityGraph, GraphPositionsAndConnectionPoints)
{
  // Nothing is added to this graph. The positions of these objects come from the objects
  // themselves, whereas the airwire ends in the test above depend on what was entered at their
  // point.
  cConnectivityGraph graph;
  auto wire = NewTrack(0, 0, 1000, 0, 3);
  auto via = NewVia(7, 8, 2, 4);
  auto pad = NewPad(5, 6);
  auto smd = NewSmd(1, 2, 16);
  oContactRef reference;
  reference.Set(nullptr, smd.get());
  oText text;
  struct tCase {
    const char* name;
    const oAny* object;
    std::vector<tVertexPosition> firstEnd;
    std::vector<tVertexPosition> both;
    std::size_t points;
  };
  // Asking for both ends changes the result only for the wire. The via from 2 to 4 gives one
  // position, its first layer, but three connection points, one per layer.
  const tCase cases[] = {
    {"wire", wire.get(), {{0, 0, 3}}, {{0, 0, 3}, {1000, 0, 3}}, 2},
    {"via", via.get(), {{7, 8, 2}}, {{7, 8, 2}}, 3},
    {"pad", pad.get(), {{5, 6, 1}}, {{5, 6, 1}}, 16},
    {"SMD", smd.get(), {{1, 2, 16}}, {{1, 2, 16}}, 1},
    {"contact reference", &reference, {{1, 2, 16}}, {{1, 2, 16}}, 1},
    {"text", &text, {}, {}, 0},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(graph.GetGraphPositions(c.object, false), c.firstEnd) << c.name;
    EXPECT_EQ(graph.GetGraphPositions(c.object, true), c.both) << c.name;
    EXPECT_EQ(graph.GetObjectConnectionPoints(c.object).size(), c.points) << c.name;
  }
  auto airwire = NewAirwire(0, 0, 1000, 0);
  EXPECT_EQ(graph.GetObjectConnectionPoints(airwire.get()),
            (std::vector<tVertexPosition>{{0, 0, WireKinds::UnroutedLayer}, {1000, 0, WireKinds::UnroutedLayer}}));
}

// Pad A at (0, 0), pad B at (4000, 0); between them a track on layer 1 over a via at
// (2000, 0), and a second way round on layer 1 that passes pad C at (2000, 2000).
struct tTrackBoard {
  std::unique_ptr<oContact> a = NewPad(0, 0), b = NewPad(4000, 0), c = NewPad(2000, 2000);
  std::unique_ptr<oWire> w1 = NewTrack(0, 0, 2000, 0, 1), w2 = NewTrack(2000, 0, 4000, 0, 1);
  std::unique_ptr<oVia> via = NewVia(2000, 0, 1, 16);
  std::unique_ptr<oWire> r1 = NewTrack(0, 0, 2000, 2000, 1), r2 = NewTrack(2000, 2000, 4000, 0, 1);
  // Declared last so that it is destroyed first, while the objects its pointers refer to still
  // exist.
  cConnectivityGraph graph;

  tTrackBoard()
  {
    for (const oAny* object : std::vector<const oAny*>{a.get(), b.get(), c.get(), w1.get(), w2.get(), via.get(),
                                                       r1.get(), r2.get()})
      graph.AddObject(object);
  }
};

TEST(ConnectivityGraph, ObjectsBetweenTwoPoints)
{
  tTrackBoard board;
  const std::vector<oAny*> between = board.graph.GetObjectsBetweenContacts(board.a.get(), board.b.get());
  // The via counts although the track stays on layer 1, since it stands at the point where w1 and
  // w2 meet.
  EXPECT_EQ(Sorted(between), Sorted(std::vector<oAny*>{board.a.get(), board.b.get(), board.w1.get(), board.w2.get(),
                                                       board.via.get()}))
    << "the way round passes pad C on the target's layer";
  // Equal start and target give an empty result, not the objects that stand at that point. A text
  // has no position in the graph, which also leaves nothing to search.
  EXPECT_TRUE(board.graph.GetObjectsBetweenPositions({0, 0, 1}, {0, 0, 1}).empty());
  oText text;
  EXPECT_TRUE(board.graph.GetObjectsBetweenContacts(board.a.get(), &text).empty());
  // From pad C's point on layer 2 the target's layer is 1: nothing on the way counts.
  const std::vector<oAny*> fromInside = board.graph.GetObjectsBetweenPositions({2000, 0, 5}, {4000, 0, 1});
  EXPECT_NE(std::find(fromInside.begin(), fromInside.end(), board.w2.get()), fromInside.end());
}

TEST(ConnectivityGraph, ContactsReachedFromWiresAndAirwires)
{
  tTrackBoard board;
  std::vector<oAny*> contacts;
  // The far end of w1 has only a via, no pad, so the search goes on along w2 until it reaches pad
  // B. It stops at pad A and does not run on over r1 to pad C.
  board.graph.GetContactsAtWireEnds(board.w1.get(), contacts, true);
  EXPECT_EQ(Sorted(contacts), Sorted(std::vector<oAny*>{board.a.get(), board.b.get()}));
  // r1 runs from pad A to pad C. With false only its first end is searched, so C stays out.
  board.graph.GetContactsAtWireEnds(board.r1.get(), contacts, false);
  EXPECT_EQ(contacts, std::vector<oAny*>{board.a.get()}) << "the list is set, not appended to";

  auto airwire = NewAirwire(2000, 2000, 4000, 0);
  std::vector<oAny*> first, second;
  board.graph.GetAirwireEndContacts(airwire.get(), first, second);
  EXPECT_EQ(first, std::vector<oAny*>{board.c.get()});
  EXPECT_EQ(second, std::vector<oAny*>{board.b.get()});
}

TEST(ConnectivityGraph, GetAirwireEndContactsAssertsOnAPlainWire)
{
  tTrackBoard board;
  // Has to exist before the call, so that it receives the message the assertion raises.
  cMessageAnswers answers;
  std::vector<oAny*> first, second;
  board.graph.GetAirwireEndContacts(board.w2.get(), first, second);
  EXPECT_TRUE(answers.Contains(QStringLiteral("connectivitygraph.cpp"))) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  // w2 starts on the via between the two pads and ends on pad B. The assertion only reports, and
  // the lists are filled all the same.
  EXPECT_EQ(Sorted(first), Sorted(std::vector<oAny*>{board.a.get(), board.b.get()}))
    << "it goes on with the wire's two ends";
  EXPECT_EQ(second, std::vector<oAny*>{board.b.get()});
  // Empties the collected messages, so that the check after the real airwire sees only what that
  // second call raised.
  answers.Clear();
  auto airwire = NewAirwire(0, 0, 4000, 0);
  board.graph.GetAirwireEndContacts(airwire.get(), first, second);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(ConnectivityGraph, TrackObjects)
{
  struct tCase {
    const char* name;
    bool stopAtVias;
    std::vector<std::string> expected;
  };
  // The expected names are in alphabetical order because only the collected list is sorted. When
  // stopping at vias, the via itself is left out as well.
  const tCase cases[] = {
    {"up to the pads", false, {"a", "b", "via", "w1", "w2"}},
    {"up to the first via", true, {"a", "w1"}},
  };
  for (const tCase& c : cases) {
    tTrackBoard board;
    // Names make a failure readable and give an order that does not depend on addresses. An object
    // from outside the board would make at() throw.
    const std::map<const oAny*, std::string> names = {{board.a.get(), "a"},   {board.b.get(), "b"},
                                                      {board.c.get(), "c"},   {board.w1.get(), "w1"},
                                                      {board.w2.get(), "w2"}, {board.via.get(), "via"},
                                                      {board.r1.get(), "r1"}, {board.r2.get(), "r2"}};
    std::vector<oAny*> list;
    board.graph.CollectTrackObjects(board.w1.get(), list, c.stopAtVias);
    std::vector<std::string> got;
    for (const oAny* object : list)
      got.push_back(names.at(object));
    EXPECT_EQ(Sorted(got), c.expected) << c.name;
    // The 64 edges are the four wires plus 15 layer steps for each of the three pads and the via.
    // Collecting a track must not prune any of them.
    EXPECT_EQ(board.graph.EdgeCount(), 2u + 15 * 4 + 2) << "the signal's graph stays as it was";
  }
}

TEST(ConnectivityGraph, FrozenGraphsCopiesAndPathsOnASquare)
{
  cConnectivityGraph graph;
  auto w1 = NewTrack(0, 0, 1000, 0, 1), w2 = NewTrack(1000, 0, 1000, 1000, 1);
  auto w3 = NewTrack(1000, 1000, 0, 1000, 1), w4 = NewTrack(0, 1000, 0, 0, 1);
  auto pad = NewPad(0, 0);
  for (const oAny* object : std::vector<const oAny*>{w1.get(), w2.get(), w3.get(), w4.get(), pad.get()})
    graph.AddObject(object);
  const auto isCorner = [](const tVertexPosition& key) { return key == tVertexPosition{1000, 1000, 1}; };
  // The corner lies opposite the start, so the square offers one path each way round. The goal
  // test with the start itself finds no path at all.
  EXPECT_EQ(graph.FindAllPaths({0, 0, 1}, isCorner).size(), 2u);
  EXPECT_TRUE(graph.FindAllPaths({0, 0, 1}, [](const tVertexPosition& key) { return key == tVertexPosition{0, 0, 1}; })
                .empty());

  // Copies point at the wire lists of the graph they came from, so every source here
  // is declared before the copy that takes from it and outlives it.
  cConnectivityGraph other;
  other.AddObject(w1.get());
  // The copy constructor brings the vertices, the edges and the contacts, while CopyFrom further
  // down replaces the edges and leaves the contacts alone.
  cConnectivityGraph copy(graph);
  EXPECT_EQ(copy.VertexCount(), graph.VertexCount());
  EXPECT_EQ(At(copy, 0, 0, 5), std::vector<oAny*>{pad.get()}) << "the contacts come along";
  cConnectivityGraph::tEdgeRecord own, shared;
  // Comparing the addresses of the lists, not their contents, shows that they are shared. Changing
  // such a list through the copy would therefore change the source too.
  ASSERT_TRUE(graph.FindEdge({0, 0, 1}, {1000, 0, 1}, own));
  ASSERT_TRUE(copy.FindEdge({0, 0, 1}, {1000, 0, 1}, shared));
  EXPECT_EQ(own.data, shared.data) << "copies share the wire lists";
  copy.RemoveEdge({0, 0, 1}, {1000, 0, 1});
  EXPECT_TRUE(graph.FindEdge({0, 0, 1}, {1000, 0, 1}, own)) << "pruning a copy leaves the source";

  // From here on the edges of the copy refer to lists of other, so emptying graph later does not
  // touch them.
  copy.CopyFrom(other);
  EXPECT_EQ(copy.EdgeCount(), 1u);
  EXPECT_EQ(At(copy, 0, 0, 5), std::vector<oAny*>{pad.get()}) << "CopyFrom leaves the contacts";

  // While frozen, AddObject has no effect and RemoveObject answers false, even for a wire that is
  // in the graph. The flag is separate from the content and has to be cleared before the next add
  // counts.
  graph.SetFrozen(true);
  auto late = NewTrack(0, 0, 0, 5000, 1);
  graph.AddObject(late.get());
  EXPECT_FALSE(graph.RemoveObject(w1.get()));
  EXPECT_FALSE(graph.Holds(late.get()));
  EXPECT_TRUE(graph.Holds(w1.get()));
  graph.Reset();
  EXPECT_TRUE(graph.IsFrozen()) << "a reset keeps the graph frozen";
  graph.SetFrozen(false);
  graph.AddObject(late.get());
  EXPECT_TRUE(graph.Holds(late.get()));
}

// A working copy adds and splits edges of its own with lists it asks for; those lists
// live until the copy is refilled, whatever became of their edges, and the source's
// lists are never touched.
TEST(ConnectivityGraph, AWorkingCopyKeepsTheListsItMakes)
{
  cConnectivityGraph graph;
  auto w1 = NewTrack(0, 0, 1000, 0, 1);
  auto w2 = NewTrack(1000, 0, 2000, 0, 1);
  graph.AddObject(w1.get());
  graph.AddObject(w2.get());
  cConnectivityGraph::tEdgeRecord source;
  ASSERT_TRUE(graph.FindEdge({0, 0, 1}, {1000, 0, 1}, source));
  // The wires are copied out here, because source.data only points at the live list and would show
  // a change on both sides of the comparison at the end.
  const std::vector<oWire*> sourceWires(source.data->begin(), source.data->end());

  cConnectivityGraph copy;
  // Several rounds check that refilling drops the edges and lists of the round before and starts
  // again with the two edges of the source.
  for (int step = 0; step < 3; ++step) {
    copy.CopyFrom(graph);
    EXPECT_EQ(copy.EdgeCount(), 2u) << step;
    cConnectivityGraph::tEdgeRecord shared;
    ASSERT_TRUE(copy.FindEdge({0, 0, 1}, {1000, 0, 1}, shared)) << step;
    EXPECT_EQ(shared.data, source.data) << step;
    // Split the first edge at 500 with two new lists, then take one piece out again.
    copy.RemoveEdge({0, 0, 1}, {1000, 0, 1});
    // The new middle point is entered before the edges that end there.
    copy.AddVertex({500, 0, 1}, 0);
    // The lists belong to the copy, so the caller fills them and does not delete them. The shared
    // list of the removed edge stays as it was, since the source still uses it.
    cEdgeWireList* left = copy.NewWireList();
    cEdgeWireList* right = copy.NewWireList();
    left->push_back(w1.get());
    right->push_back(w1.get());
    copy.AddEdge({0, 0, 1}, {500, 0, 1}, 0, left);
    copy.AddEdge({500, 0, 1}, {1000, 0, 1}, 0, right);
    // Only the edge goes; its list stays with the copy until the next refill. The count runs from
    // 2 to 1 after the first removal, to 3 with the two pieces, and back to 2.
    copy.RemoveEdge({500, 0, 1}, {1000, 0, 1});
    EXPECT_EQ(copy.EdgeCount(), 2u) << step;
  }
  EXPECT_EQ(std::vector<oWire*>(source.data->begin(), source.data->end()), sourceWires);
  EXPECT_TRUE(graph.FindEdge({0, 0, 1}, {1000, 0, 1}, source));
  copy.Reset();
  EXPECT_EQ(copy.EdgeCount(), 0u);
}

// What stands at the points comes along only when asked for, and a later change of
// the source's contacts leaves the copy's as they were taken.
TEST(ConnectivityGraph, AWorkingCopyTakesTheContactsStandingAtThePoints)
{
  cConnectivityGraph graph;
  auto wire = NewTrack(0, 0, 1000, 0, 1);
  auto via = NewVia(1000, 0, 1, 2);
  graph.AddObject(wire.get());
  graph.AddObject(via.get());

  cConnectivityGraph copy;
  copy.CopyFrom(graph);
  // Wires are skipped in this query, so an empty answer shows that CopyFrom alone did not bring
  // the via along.
  EXPECT_EQ(At(copy, 1000, 0, 1, true), std::vector<oAny*>{}) << "the graph alone";
  copy.CopyContactsFrom(graph);
  EXPECT_EQ(At(copy, 1000, 0, 2, true), std::vector<oAny*>{via.get()});
  EXPECT_EQ(At(copy, 1000, 0, 3, true), std::vector<oAny*>{}) << "outside the via's span";
  // Source and target are the same graph here. Clearing the target before reading the source would
  // lose the via.
  copy.CopyContactsFrom(copy);
  EXPECT_EQ(At(copy, 1000, 0, 1, true), std::vector<oAny*>{via.get()}) << "from itself: unchanged";

  // The copy keeps its own record of what stands at the points, so it still answers the via after
  // the source let it go. The via object itself has to stay alive for that.
  EXPECT_TRUE(graph.RemoveObject(via.get()));
  EXPECT_EQ(At(graph, 1000, 0, 1, true), std::vector<oAny*>{});
  EXPECT_EQ(At(copy, 1000, 0, 1, true), std::vector<oAny*>{via.get()});
}

// A graph destroyed when memory is out asks for none: destructors run while a failed
// allocation unwinds, and one that throws then ends the program. The child takes every
// byte the limit leaves before the graph goes.
TEST(ConnectivityGraph, AGraphDestroyedWhenMemoryIsOutAsksForNone)
{
  if (kAddressLimitReserved)
    GTEST_SKIP() << "the address checker reserves more address space than the limit leaves";
  constexpr int kDestroyed = 10;
  // A margin other than 0 marks the child run, which does its work here and ends. The parent gets
  // 0, skips the block and starts the child further down.
  if (const long long margin = LittleMemoryMargin()) {
    // Declared before the graph, so the wires are still there when the graph is destroyed.
    std::vector<std::unique_ptr<oWire>> tracks;
    auto graph = std::make_unique<cConnectivityGraph>();
    // Builds a chain of 4000 edges over 4001 points before any limit is set, because building
    // needs memory and only the destruction is under test.
    for (int i = 0; i < 4000; ++i) {
      tracks.push_back(NewTrack(i * 100, 0, (i + 1) * 100, 0, 1));
      graph->AddObject(tracks.back().get());
    }
    // The order matters: first the limit, then using up what it leaves, then the destruction. If
    // reset() asks for memory now, the allocation fails, and an exception leaving the destructor
    // ends the child before it can report kDestroyed.
    LimitMemory(margin);
    TakeAllMemory();
    graph.reset();
    EndLittleMemoryChild(kDestroyed);
  }
  // Runs this test again in a child with a margin of 1 MiB (1 << 20) and takes its exit answer.
  // Only a child that got past the destruction answers 10.
  const int answer = RunTestWithLittleMemory(1 << 20);
  EXPECT_EQ(answer, kDestroyed) << (answer == -1 ? "destroying the graph ended the program" : "");
}

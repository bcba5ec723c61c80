// The object polygon map on its own: what Find matches, the order of several entries of
// one object, and that nothing but Clear ever drops an entry.
#include "routing/anypolymap.h"

#include "model/o_wire.h"
#include "routing/obstructionpolygon.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace AnyPolyMapTest {

// The map is the process's one cache: each test starts from an empty one.
class ObjectPolygonMap : public ::testing::Test {
protected:
  void SetUp() override { Map().Clear(); }
  void TearDown() override { Map().Clear(); }

  // Through the interface, as the routing engine holds it.
  static IoAnyPolyMap& Map() { return oAnyPolyMap::Instance(); }

  static tObstructionPolygonPtr Polygon(oAny* object, int32_t layer, int32_t kind, int32_t distance)
  {
    auto polygon = std::make_shared<cObstructionPolygon>();
    polygon->object = object;
    polygon->layer = layer;
    polygon->mode = kind;
    polygon->clearance = distance;
    return polygon;
  }

  oWire wire;
  oWire other;
};

TEST_F(ObjectPolygonMap, OneMapForTheProcess)
{
  EXPECT_EQ(&oAnyPolyMap::Instance(), &oAnyPolyMap::Instance());
  EXPECT_EQ(oAnyPolyMap::Instance().Size(), 0u);
}

TEST_F(ObjectPolygonMap, FindMatchesObjectLayerKindAndDistance)
{
  const tObstructionPolygonPtr stored = Polygon(&wire, 1, 1, 5000);
  Map().Add(&wire, stored);
  EXPECT_EQ(Map().Find(&wire, 1, 1, 5000), stored);
  const struct {
    const char* what;
    const oAny* object;
    uint8_t layer;
    int32_t kind, distance;
  } misses[] = {
      {"another layer", &wire, 16, 1, 5000},
      {"another kind", &wire, 1, 0, 5000},
      {"another distance", &wire, 1, 1, 5001},
      {"another object", &other, 1, 1, 5000},
      {"no object", nullptr, 1, 1, 5000},
  };
  for (const auto& miss : misses)
    EXPECT_EQ(Map().Find(miss.object, miss.layer, miss.kind, miss.distance), nullptr) << miss.what;
}

// A second polygon with the same key is stored after the first, never in its place, and
// Find keeps answering with the first one, however many entries the object gets.
TEST_F(ObjectPolygonMap, AddNeverReplacesAnEntry)
{
  const tObstructionPolygonPtr first = Polygon(&wire, 1, 1, 100);
  const tObstructionPolygonPtr second = Polygon(&wire, 1, 1, 100);
  Map().Add(&wire, first);
  Map().Add(&wire, second);
  for (int32_t distance = 101; distance < 140; ++distance)
    Map().Add(&wire, Polygon(&wire, 1, 1, distance));
  EXPECT_EQ(oAnyPolyMap::Instance().Size(), 41u);
  EXPECT_EQ(Map().Find(&wire, 1, 1, 100), first);
  EXPECT_EQ(Map().Find(&wire, 1, 1, 139)->clearance, 139);
  EXPECT_EQ(second.use_count(), 2) << "kept, though Find never hands it out";
}

// The entry belongs to the object it was added for, whatever the polygon names.
TEST_F(ObjectPolygonMap, EntriesAreKeptUnderTheObjectAddedFor)
{
  const tObstructionPolygonPtr polygon = Polygon(&other, 1, 1, 100);
  Map().Add(&wire, polygon);
  EXPECT_EQ(Map().Find(&wire, 1, 1, 100), polygon);
  EXPECT_EQ(Map().Find(&other, 1, 1, 100), nullptr);
}

TEST_F(ObjectPolygonMap, NothingIsStoredWithoutObjectOrPolygon)
{
  Map().Add(nullptr, Polygon(&wire, 1, 1, 100));
  Map().Add(&wire, nullptr);
  EXPECT_EQ(oAnyPolyMap::Instance().Size(), 0u);
  EXPECT_EQ(Map().Find(&wire, 1, 1, 100), nullptr);
}

TEST_F(ObjectPolygonMap, ClearLetsGoOfEveryEntryButNotOfHeldPolygons)
{
  tObstructionPolygonPtr held = Polygon(&wire, 1, 1, 100);
  std::weak_ptr<cObstructionPolygon> dropped;
  {
    const tObstructionPolygonPtr polygon = Polygon(&other, 2, 0, 50);
    dropped = polygon;
    Map().Add(&other, polygon);
  }
  Map().Add(&wire, held);
  ASSERT_FALSE(dropped.expired()) << "the map holds it";
  Map().Clear();
  EXPECT_EQ(oAnyPolyMap::Instance().Size(), 0u);
  EXPECT_TRUE(dropped.expired()) << "its last holder was the map";
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(held->clearance, 100);
  EXPECT_EQ(Map().Find(&wire, 1, 1, 100), nullptr);
}

// Thousands of objects with several shapes each, as a board gives them, keys that share
// their distance and kind above all: every first polygon stays findable while the map
// grows, a repeated key keeps answering with the first, and after Clear the map fills
// again from nothing.
TEST_F(ObjectPolygonMap, ManyObjectsStayFindableAsTheMapGrows)
{
  std::vector<std::unique_ptr<oWire>> wires;
  for (int i = 0; i < 3000; ++i)
    wires.push_back(std::make_unique<oWire>());
  const int32_t distances[] = {4000, 4000 + 1, 9000};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after Clear" : "first fill");
    std::vector<tObstructionPolygonPtr> first;
    for (const auto& object : wires)
      for (int32_t distance : distances) {
        first.push_back(Polygon(object.get(), 1, 1, distance));
        Map().Add(object.get(), first.back());
      }
    // Repeats of every third key come later and are never found.
    for (size_t i = 0; i < wires.size(); i += 3)
      Map().Add(wires[i].get(), Polygon(wires[i].get(), 1, 1, distances[0]));
    EXPECT_EQ(oAnyPolyMap::Instance().Size(), first.size() + (wires.size() + 2) / 3);
    size_t wrong = 0;
    for (size_t i = 0; i < wires.size(); ++i)
      for (size_t d = 0; d < 3; ++d) {
        wrong += Map().Find(wires[i].get(), 1, 1, distances[d]) != first[i * 3 + d];
        wrong += Map().Find(wires[i].get(), 2, 1, distances[d]) != nullptr;
        wrong += Map().Find(wires[i].get(), 1, 0, distances[d]) != nullptr;
      }
    EXPECT_EQ(wrong, 0u);
    Map().Clear();
    EXPECT_EQ(Map().Find(wires.front().get(), 1, 1, distances[0]), nullptr);
    EXPECT_EQ(first.front().use_count(), 1) << "the map let go of it";
  }
}

} // namespace AnyPolyMapTest

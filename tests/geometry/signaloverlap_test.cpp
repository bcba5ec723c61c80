/*
 * Groups the objects of one signal and checks which wires, contacts, vias and polygon pieces end
 * up connected. Most tests place objects in a cFakeConnections model, let GroupSignal run a
 * cSignalOverlapList over it and compare the resulting names with a table. Others call AddObject
 * and JoinTouchedPolygons directly to check the chain of items, the ownership of copies and the
 * merging of groups. BoxDistance and IntersectContours are tested on plain coordinates without a
 * model. Groups have to be read before FreeOverlapGroups releases them.
 */
#include "connection_doubles.h"

#include "geometry/contour.h"
#include "geometry/signaloverlap.h"

#include <gtest/gtest.h>

namespace {

using Groups = std::vector<QStringList>;

// The set is built on first use and lives until the program ends, so a list given the reference
// can keep using it.
const cLayerSet& BoardWireLayers()
{
  static const cLayerSet layers{1, cLayerSet::BSR, 16, kUnroutedLayer, cLayerSet::BSEND};
  return layers;
}

// Returns names, not groups, because the groups are released before it returns.
Groups GroupSignal(cFakeConnections& model, int* withoutPolygonsOnly = nullptr)
{
  cSignalOverlapList list(nullptr, BoardWireLayers(), model);
  cOverlapGroup* groups = list.BuildGroups();
  Groups names = model.SortedNames(groups);
  // Has to run before the groups are freed below. With false, CountGroups leaves out groups made
  // of polygons alone: {P1, P2} counts 0, while {P1, P2, V} counts 1.
  if (withoutPolygonsOnly)
    *withoutPolygonsOnly = CountGroups(groups, false);
  FreeOverlapGroups(groups, model);
  return names;
}

} // namespace

TEST(SignalGroups, ContactsJoinedByAWireOrNot)
{
  // C1 sits at the start of the wire on layer 1 and C2 at its end on contactLayer2, so layers
  // alone decide who joins.
  struct Case {
    const char* label;
    bool wire;
    int wireLayer;
    int contactLayer2;
    Groups groups;
  };
  // In the fourth case the wire on layer 2 takes in C2, whose kPadsLayer matches any copper layer,
  // but not C1, which is on layer 1 only. In the last case the airwire links layer 1 with layer
  // 16.
  const Case cases[] = {
      {"joined by a wire", true, 1, 1, {{"C1", "C2", "W"}}},
      {"no wire", false, 1, 1, {{"C1"}, {"C2"}}},
      {"wire on another layer", true, 2, 1, {{"C1"}, {"C2"}, {"W"}}},
      {"pad contact on every copper layer", true, 2, kPadsLayer, {{"C1"}, {"C2", "W"}}},
      {"airwire reaches any copper layer", true, kUnroutedLayer, 16, {{"C1", "C2", "W"}}},
  };
  for (const Case& c : cases) {
    cFakeConnections model;
    model.ContactRef("C1", 0, 0, 1);
    model.ContactRef("C2", 5000, 0, c.contactLayer2);
    if (c.wire)
      model.Wire("W", 0, 0, 5000, 0, c.wireLayer);
    EXPECT_EQ(GroupSignal(model), c.groups) << c.label;
  }
}

// The contacts are 90000 apart, on layers 1 and 16, and no wire is placed, so nothing but the tag
// can join them. Two empty tags are equal as text and still must not match.
TEST(SignalGroups, RouteTagsJoinContactsOfOneElement)
{
  struct Case {
    const char* label;
    const char* tag1;
    const char* tag2;
    bool sameElement;
    Groups groups;
  };
  const Case cases[] = {
      {"same tag", "A", "A", true, {{"C1", "C2"}}},
      {"other tag", "A", "B", true, {{"C1"}, {"C2"}}},
      {"no tag", "", "", true, {{"C1"}, {"C2"}}},
      {"other element", "A", "A", false, {{"C1"}, {"C2"}}},
  };
  for (const Case& c : cases) {
    cFakeConnections model;
    oAny* element1 = model.At("E1", cConnectionModel::ckOther, 0, 0, 0);
    oAny* element2 = model.At("E2", cConnectionModel::ckOther, 0, 0, 0);
    model.ContactRef("C1", 0, 0, 1, element1, QString::fromLatin1(c.tag1));
    model.ContactRef("C2", 90000, 0, 16, c.sameElement ? element1 : element2, QString::fromLatin1(c.tag2));
    EXPECT_EQ(GroupSignal(model), c.groups) << c.label;
  }
}

TEST(SignalGroups, PadShapeWiresAddTheirLayers)
{
  // W1 reaches the contact on layer 1; the wire of its pad shape on layer 2 then
  // searches layer 2 at that point too, where W2 ends.
  struct Case {
    std::vector<int> shapeLayers;
    Groups groups;
  };
  // The second case is the counter-check: without a shape on layer 2 the contact takes in W1 only,
  // although W2 starts at the very same point.
  const Case cases[] = {{{2}, {{"C", "W1", "W2"}}}, {{}, {{"C", "W1"}, {"W2"}}}};
  for (const Case& c : cases) {
    cFakeConnections model;
    oAny* contact = model.ContactRef("C", 0, 0, 1);
    model.Fake(contact)->padShapeLayers = c.shapeLayers;
    model.Wire("W2", 0, 0, 4000, 0, 2);
    model.Wire("W1", -4000, 0, 0, 0, 1);
    EXPECT_EQ(GroupSignal(model), c.groups) << c.shapeLayers.size();
  }
}

// Covers polygon against polygon, via, wire and contact. Contact needs a shared layer as well as a
// shared place.
TEST(SignalGroups, PolygonsConnectWhatTheyTouch)
{
  const cBox left{0, 0, 10000, 10000};
  const cBox overlapping{5000, 5000, 15000, 15000};
  const cBox apart{20000, 0, 30000, 10000};
  struct Case {
    const char* label;
    std::function<void(cFakeConnections&)> build;
    Groups groups;
    // Expected count of groups that hold something other than polygons, as counted by GroupSignal.
    int groupsBesidesPolygons;
  };
  // Worked numbers: P3 spans x from 9000 to 21000 and so overlaps both outer pieces by 1000. The
  // contact at 10102 with a radius of 100 reaches back to 10002, two units from the edge at 10000,
  // and still joins; at 10103 the gap is three and it stays alone. A piece is an item of its own,
  // which is why P can be listed twice.
  const std::vector<Case> cases = {
      {"overlapping on one layer",
       [&](cFakeConnections& m) {
         m.Polygon("P1", 1, {left});
         m.Polygon("P2", 1, {overlapping});
       },
       {{"P1", "P2"}},
       0},
      {"overlapping on two layers",
       [&](cFakeConnections& m) {
         m.Polygon("P1", 1, {left});
         m.Polygon("P2", 16, {overlapping});
       },
       {{"P1"}, {"P2"}},
       0},
      {"a via joins two layers",
       [&](cFakeConnections& m) {
         m.Polygon("P1", 1, {left});
         m.Polygon("P2", 16, {overlapping});
         m.Via("V", 7000, 7000, 0xF0, 300);
       },
       {{"P1", "P2", "V"}},
       1},
      {"via outside its span's layers",
       [&](cFakeConnections& m) {
         m.Polygon("P1", 1, {left});
         m.Via("V", 7000, 7000, 0xF1, 300); // layers 2 to 16
       },
       {{"P1"}, {"V"}},
       1},
      {"a third piece bridges two groups",
       [&](cFakeConnections& m) {
         m.Polygon("P1", 1, {left});
         m.Polygon("P2", 1, {apart});
         m.Polygon("P3", 1, {{9000, 4000, 21000, 6000}});
       },
       {{"P1", "P2", "P3"}},
       0},
      {"pieces of one polygon stay apart",
       [&](cFakeConnections& m) { m.Polygon("P", 1, {left, apart}); },
       {{"P"}, {"P"}},
       0},
      {"a wire joins two pieces",
       [&](cFakeConnections& m) {
         m.Polygon("P", 1, {left, apart});
         m.Wire("W", 5000, 5000, 25000, 5000, 1);
       },
       {{"P", "P", "W"}},
       1},
      {"a wire crossing the outline",
       [&](cFakeConnections& m) {
         m.Polygon("P", 2, {left});
         m.Wire("W", 9000, 3000, 12000, 3000, 2);
       },
       {{"P", "W"}},
       1},
      {"a wire on another layer",
       [&](cFakeConnections& m) {
         m.Polygon("P", 2, {left});
         m.Wire("W", 9000, 3000, 12000, 3000, 3);
       },
       {{"P"}, {"W"}},
       1},
      {"a contact touching the edge",
       [&](cFakeConnections& m) {
         m.Polygon("P", 1, {left});
         m.ContactRef("C", 10102, 5000, 1, nullptr, QString(), 100);
       },
       {{"C", "P"}},
       1},
      {"a contact three units away",
       [&](cFakeConnections& m) {
         m.Polygon("P", 1, {left});
         m.ContactRef("C", 10103, 5000, 1, nullptr, QString(), 100);
       },
       {{"C"}, {"P"}},
       1},
  };
  for (const Case& c : cases) {
    cFakeConnections model;
    c.build(model);
    // No case expects -1, so a count that was never written would fail the check.
    int besidesPolygons = -1;
    EXPECT_EQ(GroupSignal(model, &besidesPolygons), c.groups) << c.label;
    EXPECT_EQ(besidesPolygons, c.groupsBesidesPolygons) << c.label;
  }
}

TEST(SignalGroups, HatchedPolygonsConnectOnlyAtHatchLines)
{
  struct Case {
    const char* label;
    int32_t x, y, radius;
    bool hatched;
    bool joined;
  };
  // Hatch lines lie at multiples of 1000. A radius of 200 at 1500 covers 1300 to 1700 and meets
  // none; at 1900 it reaches 2100 and crosses 2000. At 100 it covers -100 to 300: integer division
  // by 1000 gives 0 for both ends, so cells need rounding down, or the line at 0 would be missed.
  const Case cases[] = {
      {"inside one cell", 1500, 1500, 200, true, false},
      {"centre on a hatch line", 2000, 1500, 200, true, true},
      {"spanning a hatch line", 1900, 1500, 200, true, true},
      {"negative cell", -1500, 1500, 200, true, false},
      {"spanning the axis", 100, 1500, 200, true, true},
      {"solid polygon", 1500, 1500, 200, false, true},
  };
  for (const Case& c : cases) {
    cFakeConnections model;
    model.Polygon("P", 1, {{-10000, -10000, 10000, 10000}}, c.hatched, 1000);
    model.Via("V", c.x, c.y, 0xF0, c.radius);
    const Groups expected = c.joined ? Groups{{"P", "V"}} : Groups{{"P"}, {"V"}};
    EXPECT_EQ(GroupSignal(model), expected) << c.label;
  }
}

// Calls AddObject by hand to see what BuildGroups otherwise hides: copies, chain order and the
// mark on visited contacts.
TEST(SignalGroups, AddObjectTracksLayersCopiesAndVisitedContacts)
{
  cFakeConnections model;
  oAny* pad = model.At("PAD", cConnectionModel::ckPad, 0, 0, kPadsLayer);
  oAny* contact = model.ContactRef("C", 0, 0, 1);
  cSignalOverlapList list(nullptr, BoardWireLayers(), model);
  // A pad on kPadsLayer is stored as a copy owned by the item, moved to the point given here, so
  // the pad in the model keeps its own position.
  cOverlapItem* item = list.AddObject(pad, kPadsLayer, 700, 800, 5);
  ASSERT_NE(item, nullptr);
  cOverlapItem* contactItem = nullptr;
  EXPECT_TRUE(item->ownsCopy);
  EXPECT_EQ(model.Name(item->object), QStringLiteral("PAD'"));
  EXPECT_EQ(model.Fake(item->object)->x1, 700);
  EXPECT_EQ(item->value, 5);
  contactItem = list.AddObject(contact, 1, 0, 0, 0);
  ASSERT_NE(contactItem, nullptr);
  // New items go to the front of the chain.
  EXPECT_EQ(contactItem->next, item);
  EXPECT_EQ(list.AddObject(contact, 1, 0, 0, 0), nullptr); // once per chain
  // The contact was already visited above and still turns up here, so marks left by AddObject
  // don't hide it from BuildGroups.
  cOverlapGroup* groups = list.BuildGroups();
  // The items made by hand above are not in any group; only the contact is.
  EXPECT_EQ(model.SortedNames(groups), (Groups{{"C"}}));
  FreeOverlapGroups(groups, model);

  // Wrapping the front item in a group releases the whole chain through next. Only the owned copy
  // may be deleted; the contact belongs to the model.
  cOverlapGroup* handMade = nullptr;
  PrependGroup(handMade, contactItem);
  FreeOverlapGroups(handMade, model);
  EXPECT_EQ(model.deleted, QStringList{"PAD'"});
}

// The distance is the larger of the gaps along x and y, and 0 inside or on the edge. For (-3, 60)
// the gaps are 3 and 10, which gives 10. From INT32_MIN to 0 the gap is 2147483648, one more than
// an int32_t holds, so the result stops at INT32_MAX.
TEST(SignalGroups, BoxDistanceIsChebyshev)
{
  const cBox box{0, 0, 100, 50};
  struct Case {
    int32_t x, y, distance;
  };
  for (const Case& c : {Case{50, 20, 0}, Case{0, 50, 0}, Case{-5, 53, 5}, Case{-3, 60, 10}, Case{107, 25, 7},
                        Case{50, -2, 2}, Case{INT32_MIN, 0, INT32_MAX}})
    EXPECT_EQ(BoxDistance(box, c.x, c.y), c.distance) << c.x << "," << c.y;
}

TEST(SignalGroups, IntersectsTwoContours)
{
  auto square = [](int32_t l, int32_t b, int32_t r, int32_t t) {
    tContourList c(NewContour(8));
    c->SetRectangle(l, b, r, t);
    return c;
  };
  const tContourList a = square(0, 0, 100, 100);
  const tContourList overlapping = square(50, 50, 150, 150);
  const tContourList apart = square(200, 200, 300, 300);
  const tContourList corner = square(100, 100, 200, 200);
  tContourList result(NewContour(32));

  // The shared part runs from 50 to 100 both ways, hence the area of 2500. The result block is
  // reused by the calls that follow.
  EXPECT_EQ(IntersectContours(a.get(), overlapping.get(), result.get()), 3);
  EXPECT_EQ(result->GetBoundingBox().left, 50);
  EXPECT_EQ(result->GetBoundingBox().top, 100);
  EXPECT_DOUBLE_EQ(std::fabs(ContourListArea(result.get(), false)), 2500.0);
  const tPoint firstPoint = result->GetPoint(0);
  const tPoint lastPoint = result->GetPoint(result->GetCount() - 1);
  EXPECT_TRUE(firstPoint.x == lastPoint.x && firstPoint.y == lastPoint.y);

  EXPECT_EQ(IntersectContours(a.get(), apart.get(), result.get()), 0);
  // The squares share just the point (100, 100), which has no area and counts as no intersection.
  EXPECT_EQ(IntersectContours(a.get(), corner.get(), result.get()), 0);

  // A U shape cut by a bar gives two pieces: no single polygon.
  tContourList u(NewContour(12));
  const int32_t points[][2] = {{0, 0}, {0, 100}, {30, 100}, {30, 30}, {70, 30}, {70, 100}, {100, 100}, {100, 0}};
  for (const auto& p : points)
    u->AddPoint(p[0], p[1]);
  u->Close(-1);
  // The bar lies between y 60 and 80, above the notch floor at 30, so it meets the two arms
  // separately.
  const tContourList bar = square(-10, 60, 110, 80);
  EXPECT_EQ(IntersectContours(u.get(), bar.get(), result.get()), 0);
}

// Objects that are neither wire, contact, pad nor via have no extent here: their point has to lie
// within two units of a piece, on the same layer.
TEST(SignalGroups, OtherObjectsTouchAtTheirPointOnTheirLayer)
{
  struct Case {
    const char* label;
    int layer;
    int32_t x; // of the second point, against the piece from 0 to 10000
    int groupsLeft;
  };
  const Case cases[] = {
      {"inside", 1, 5000, 1},
      {"two units outside", 1, 10002, 1},
      {"three units outside", 1, 10003, 2},
      {"other layer", 2, 5000, 2},
  };
  for (const Case& c : cases) {
    cFakeConnections model;
    model.Polygon("P", 1, {{0, 0, 10000, 10000}, {20000, 0, 30000, 10000}});
    // The label stands at 0, 0, a corner of the first piece, yet the joins below go by the
    // coordinates passed to them. Otherwise the case at 10003 would join too.
    oAny* label = model.At("L", cConnectionModel::ckOther, 0, 0, c.layer);
    cSignalOverlapList list(nullptr, BoardWireLayers(), model);
    cOverlapGroup* groups = list.BuildGroups();
    ASSERT_EQ(CountGroups(groups, true), 2) << c.label;
    // The front group holds the second piece: it becomes the joined group, and the
    // first piece's group is merged into it.
    list.JoinTouchedPolygons(label, c.layer, 25000, 5000);
    // The first call has put the label into the front group, so touching the first piece now
    // merges the two groups. As the front group survives, the pointer taken before the joins still
    // reaches what has to be freed.
    list.JoinTouchedPolygons(label, c.layer, c.x, 5000);
    EXPECT_EQ(CountGroups(groups, true), c.groupsLeft) << c.label;
    FreeOverlapGroups(groups, model);
  }
}

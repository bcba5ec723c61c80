/*
 * Checks how wires and point objects that share an end point and a layer are looked up, chained
 * into groups and merged, with fake connection objects as input. Build turns a list of pieces into
 * objects of a fake model, which then fills a point table or serves an overlap list that builds
 * groups. Table entries are used up as they are taken, so the order of calls within a test
 * matters. Groups are linked lists handed to the caller, who returns them to FreeOverlapGroups
 * together with the model.
 */
#include "connection_doubles.h"

#include "geometry/overlap.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace {

using Groups = std::vector<QStringList>;
using Kind = cConnectionModel::eKind;

// The cell is 812800 units wide, as the point at 2 * kCell is expected to print as 1625600.
// Positions given as multiples of it choose a bucket.
constexpr int32_t kCell = kPointCellSize;

// A wire, or an object at a point, of a test segment.
struct Piece {
  // Results are compared by this text, so two pieces of one case need different names.
  const char* name;
  Kind kind;
  int32_t x1, y1, x2, y2;
  int layer;
};

Piece W(const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = kNetLayer)
{
  return {name, cConnectionModel::ckWire, x1, y1, x2, y2, layer};
}
Piece P(const char* name, Kind kind, int32_t x, int32_t y, int layer = kNetLayer)
{
  return {name, kind, x, y, x, y, layer};
}

// Objects are made in list order and the tests depend on that: newer table entries are found
// first, and objects[0] is the first piece.
void Build(cFakeConnections& model, const std::vector<Piece>& pieces)
{
  for (const Piece& p : pieces)
    model.Make(QString::fromLatin1(p.name), p.kind, p.x1, p.y1, p.x2, p.y2, p.layer);
}

} // namespace

// The expected buckets follow |x / cell + y / cell| % 100, with division that rounds toward zero.
// Cells (-3, -2) give |-5| = 5, cells (1, -1) cancel to 0, and 100 cells wrap to 0.
TEST(PointTable, BucketsByHundredMilCells)
{
  struct Case {
    int32_t x, y;
    int bucket;
  };
  // INT32_MIN / 812800 is -2642, hence bucket 42; INT32_MAX on both axes gives 2642 + 2642 = 5284,
  // hence 84. Negating the first or adding the raw coordinates of the second before dividing would
  // overflow.
  const Case cases[] = {
      {0, 0, 0},           {kCell - 1, 0, 0},        {-(kCell - 1), 0, 0},    {kCell, 0, 1},
      {-kCell, 0, 1},      {kCell, -kCell, 0},       {3 * kCell, 2 * kCell, 5}, {-3 * kCell, -2 * kCell, 5},
      {100 * kCell, 0, 0}, {101 * kCell, kCell - 1, 1}, {INT32_MIN, 0, 42},     {INT32_MAX, INT32_MAX, 84},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointBucket(c.x, c.y), c.bucket) << c.x << "," << c.y;
}

TEST(PointTable, TakesEntriesByPointAndLayer)
{
  cFakeConnections model;
  oAny* a = model.At("A", cConnectionModel::ckJunction, 10, 10, 1);
  oAny* b = model.At("B", cConnectionModel::ckJunction, 10, 10, 2);
  oAny* via = model.At("V", cConnectionModel::ckVia, 10, 10, 18);
  cPointTable table;
  table.Add(10, 10, 1, a);
  table.Add(10, 10, 2, b, 7);
  table.Add(10, 10, 18, via, 0, 0x31); // covers layers 2 to 4

  int layer = 0, value = 0;
  // Layer 5 lies just past the span of the via, so nothing matches although three entries share
  // this point.
  EXPECT_EQ(table.TakeAt(10, 10, cLayerSet(5), &layer), nullptr);
  EXPECT_EQ(table.TakeAt(10, 11, cLayerSet(1)), nullptr);
  // The via has to be taken before layer 2 is queried: it covers that layer too and, being newer
  // than B, would be found first.
  EXPECT_EQ(table.TakeAt(10, 10, cLayerSet(4), &layer), via);
  // The layer reported is the one the entry was added with, not the layer 4 that was asked for.
  EXPECT_EQ(layer, 18);
  EXPECT_EQ(table.TakeAt(10, 10, cLayerSet(2), &layer, &value), b);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(table.TakeAt(10, 10, cLayerSet(2)), nullptr); // taken once only
  // A on layer 1 is the last free entry. Marking uses it up without returning it, which leaves
  // nothing for TakeFirst.
  table.MarkUsedAt(10, 10, cLayerSet{1, 2, cLayerSet::BSEND});
  EXPECT_FALSE(table.HasUntaken());
  int32_t x = 0, y = 0;
  EXPECT_EQ(table.TakeFirst(&layer, &x, &y), nullptr);
}

// The points (5, 5) and (6, 6) fall in bucket 0 and the far one in bucket 2, so far comes last
// although it was added first.
TEST(PointTable, TakeFirstWalksBucketsInOrderNewestFirst)
{
  cFakeConnections model;
  oAny* far = model.At("far", cConnectionModel::ckJunction, 2 * kCell, 0);
  oAny* older = model.At("older", cConnectionModel::ckJunction, 5, 5);
  oAny* newer = model.At("newer", cConnectionModel::ckJunction, 6, 6);
  cPointTable table;
  table.Add(2 * kCell, 0, kNetLayer, far);
  table.Add(5, 5, kNetLayer, older);
  table.Add(6, 6, kNetLayer, newer, 3);
  QStringList order;
  int layer = 0, value = -1;
  int32_t x = 0, y = 0;
  while (oAny* o = table.TakeFirst(&layer, &x, &y, &value))
    order << QStringLiteral("%1@%2,%3").arg(model.Name(o)).arg(x).arg(y);
  EXPECT_EQ(order, (QStringList{"newer@6,6", "older@5,5", "far@1625600,0"}));
}

TEST(PointTable, MarksAndReplacesObjects)
{
  cFakeConnections model;
  oAny* w = model.Wire("W", 0, 0, 10, 0);
  oAny* v = model.Wire("V", 10, 0, 20, 0);
  cPointTable table;
  table.Add(0, 0, kNetLayer, w);
  table.Add(10, 0, kNetLayer, w);
  table.Add(10, 0, kNetLayer, v);
  table.MarkObjectUsedAt(10, 0, w);
  // The first argument is the new object, the second the one it replaces.
  table.ReplaceObject(v, w); // only the untaken entry at (0, 0) changes
  EXPECT_EQ(table.TakeAt(0, 0, cLayerSet(kNetLayer)), v);
  EXPECT_EQ(table.TakeAt(10, 0, cLayerSet(kNetLayer)), v);
  // The entry of V was taken just above, and that of W had been marked used, so neither is found
  // again.
  EXPECT_EQ(table.TakeAt(10, 0, cLayerSet(kNetLayer)), nullptr);
}

TEST(OverlapList, BuildsConnectedChains)
{
  struct Case {
    const char* label;
    std::vector<Piece> pieces;
    Groups groups; // each sorted; groups sorted
  };
  // The chain across buckets runs through buckets 0, 1 and 2 to cell sum 2 - 5 = -3, bucket 3, so
  // it holds together only if the other end of a wire is looked up in its own bucket.
  const Case cases[] = {
      {"end to end", {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 50)}, {{"A", "B"}}},
      {"different layers", {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 0, kBusLayer)}, {{"A"}, {"B"}}},
      {"end in the middle of another", {W("A", 0, 0, 200, 0), W("B", 100, 0, 100, 100)}, {{"A"}, {"B"}}},
      {"junction joins its wires",
       {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 0), W("C", 100, 0, 100, 90),
        P("J", cConnectionModel::ckJunction, 100, 0)},
       {{"A", "B", "C", "J"}}},
      {"pin at a wire end", {W("A", 0, 0, 100, 0), P("PIN", cConnectionModel::ckPinRef, 100, 0)}, {{"A", "PIN"}}},
      {"lone pin", {W("A", 0, 0, 100, 0), P("PIN", cConnectionModel::ckPinRef, 50, 0)}, {{"A"}, {"PIN"}}},
      {"pins joined by a pin", {P("P1", cConnectionModel::ckPinRef, 7, 7), P("P2", cConnectionModel::ckPinRef, 7, 7)},
       {{"P1", "P2"}}},
      {"chain across buckets",
       {W("A", 0, 0, kCell, 0), W("B", kCell, 0, 2 * kCell, 0), W("C", 2 * kCell, 0, 2 * kCell, -5 * kCell)},
       {{"A", "B", "C"}}},
      {"label ends the walk", {W("A", 0, 0, 100, 0), P("L", cConnectionModel::ckOther, 100, 0), W("B", 100, 0, 100, 9)},
       {{"A", "B", "L"}}},
      {"empty segment", {}, {}},
  };
  for (const Case& c : cases) {
    cFakeConnections model;
    Build(model, c.pieces);
    cOverlapList list(nullptr, kNetLayer, model);
    cOverlapGroup* groups = list.BuildChains();
    EXPECT_EQ(model.SortedNames(groups), c.groups) << c.label;
    // With true, groups without items count as well, so a stray empty group would show up here.
    EXPECT_EQ(CountGroups(groups, true), int(c.groups.size())) << c.label;
    // The model is needed because copies owned by items are deleted through it.
    FreeOverlapGroups(groups, model);
  }
}

// The search starts at the newest entry of bucket 0, which is W3. At (100, 0) it meets W2, goes on
// from (200, 0) to W4, then returns to (100, 0) for W1. Prepending turns the visit W3, W2, W4, W1
// into the listed order.
TEST(OverlapList, VisitsDepthFirstAndListsNewestFirst)
{
  cFakeConnections model;
  // W2 is reached at its second end, so its first end (with W4) is searched before
  // the shared point (with W1) is searched again.
  Build(model, {W("W1", 0, 0, 100, 0), W("W2", 200, 0, 100, 0), W("W4", 200, 0, 300, 0), W("W3", 100, 0, 100, 100),
                W("X", kCell, kCell, kCell, 2 * kCell)});
  cOverlapList list(nullptr, kNetLayer, model);
  cOverlapGroup* groups = list.BuildChains();
  // Groups in the reverse order of discovery, items in the reverse order of visit.
  EXPECT_EQ(model.Names(groups), (Groups{{"X"}, {"W1", "W4", "W2", "W3"}}));
  ASSERT_EQ(CountGroups(groups, false), 2);
  QStringList firsts;
  // The group of X was found last and so stands in front; the next one is the chain. The first
  // flag marks the item its search began with.
  for (const cOverlapItem* item = groups->next->items; item; item = item->next)
    if (item->first)
      firsts << model.Name(item->object);
  EXPECT_EQ(firsts, QStringList{"W3"});
  FreeOverlapGroups(groups, model);
}

namespace {

struct LongChainRun {
  cFakeConnections* model;
  // The -1 values remain if the thread does not get as far as counting, so the checks fail instead
  // of passing by chance.
  int groupCount = -1;
  int itemCount = -1;
};

// Runs the whole search on the small stack and reports through the struct. The model is borrowed
// from the test, which joins the thread before the model goes out of scope.
void* OverlapRunLongChain(void* argument)
{
  auto* run = static_cast<LongChainRun*>(argument);
  cOverlapList list(nullptr, kNetLayer, *run->model);
  cOverlapGroup* groups = list.BuildChains();
  run->groupCount = CountGroups(groups, true);
  run->itemCount = 0;
  // Counts the items of the first group; with a group count of 1 that is the full chain.
  for (const cOverlapItem* item = groups ? groups->items : nullptr; item; item = item->next)
    ++run->itemCount;
  FreeOverlapGroups(groups, *run->model);
  return nullptr;
}

} // namespace

TEST(OverlapList, FollowsALongChainOnASmallStack)
{
  cFakeConnections model;
  // The last end lies at 30000 * 20000 = 600000000, which still fits int32_t. That is some 738
  // cells, so distant parts of the chain share buckets.
  const int wires = 30000;
  for (int i = 0; i < wires; ++i)
    model.Wire(QString::number(i), i * 20000, 0, (i + 1) * 20000, 0);
  LongChainRun run{&model};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 262144 bytes for 30000 wires leave fewer than 9 bytes per wire.
  pthread_attr_setstacksize(&attributes, 256 * 1024); // far too small for one frame per wire
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, OverlapRunLongChain, &run), 0);
  // The counts may be read only after this, since the thread writes them.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(run.groupCount, 1);
  EXPECT_EQ(run.itemCount, wires);
}

// A pair is offered when exactly two wires meet at a point on one layer and are in line there; an
// exempt point lifts the limit of two. The newer wire comes first in the call.
TEST(PointTable, MergesWiresThatMeetEndToEnd)
{
  struct Case {
    const char* label;
    std::vector<Piece> wires;
    bool exemptOrigin; // exempt point at (100, 0)
    // Turning this on cancels the exemption, so wire C keeps A and B apart again.
    bool exemptionSwitch;
    QStringList calls; // "first+second" per callback call
  };
  // The slanted pair has directions (100, 50) and (200, 100), whose cross product 100 * 100 - 50 *
  // 200 is 0. The pair with the same midpoint meets at both ends, yet is offered once.
  const Case cases[] = {
      {"in line", {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 0)}, false, false, {"B+A"}},
      {"third wire keeps apart", {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 0), W("C", 100, 0, 100, 100)}, false, false, {}},
      {"exempt point", {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 0), W("C", 100, 0, 100, 100)}, true, false,
       {"B+A"}},
      {"exemption switched on", {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 0), W("C", 100, 0, 100, 100)}, true, true,
       {}},
      {"same side overlapping", {W("A", 100, 0, 0, 0), W("B", 100, 0, 50, 0)}, false, false, {"B+A"}},
      {"same midpoint", {W("A", 0, 0, 100, 0), W("B", 100, 0, 0, 0)}, false, false, {"B+A"}},
      {"corner", {W("A", 0, 0, 100, 0), W("B", 100, 0, 100, 100)}, false, false, {}},
      {"slanted in line", {W("A", 0, 0, 100, 50), W("B", 100, 50, 300, 150)}, false, false, {"B+A"}},
      {"other layer", {W("A", 0, 0, 100, 0), W("B", 100, 0, 200, 0, 2)}, false, false, {}},
  };
  for (const Case& c : cases) {
    cFakeConnections model;
    Build(model, c.wires);
    cPointTable table;
    model.FillSegmentPoints(nullptr, table);
    if (c.exemptOrigin)
      table.SetExemptPoint(100, 0);
    table.SetExemptionSwitch(c.exemptionSwitch);
    QStringList calls;
    // The returned wire is the survivor. No geometry changes here, as the cases check only which
    // pairs are offered.
    table.MergeWires(model, [&](oAny* a, oAny* b) -> oAny* {
      calls << model.Name(a) + "+" + model.Name(b);
      return a;
    });
    EXPECT_EQ(calls, c.calls) << c.label;
  }
}

// At x = 200, W3 merges into W2, which then spans 100 to 300; at x = 100 that wire merges into W1,
// which then spans 0 to 300. The second call works only if the table sees the changed W2.
TEST(PointTable, MergingRedirectsTheEntriesOfTheRemovedWire)
{
  cFakeConnections model;
  Build(model, {W("W1", 0, 0, 100, 0), W("W2", 100, 0, 200, 0), W("W3", 200, 0, 300, 0), W("W4", 300, 0, 300, 100)});
  cPointTable table;
  model.FillSegmentPoints(nullptr, table);
  QStringList calls;
  // The second wire survives and takes over the geometry of both.
  table.MergeWires(model, [&](oAny* a, oAny* b) -> oAny* {
    calls << model.Name(a) + "+" + model.Name(b);
    cFakeObject* fa = model.Fake(a);
    cFakeObject* fb = model.Fake(b);
    // Both limits are computed before fb is written, because its old ends are part of the input.
    const int32_t low = std::min({fa->x1, fa->x2, fb->x1, fb->x2});
    const int32_t high = std::max({fa->x1, fa->x2, fb->x1, fb->x2});
    fb->x1 = low;
    fb->x2 = high;
    fb->name += "*";
    return b;
  });
  // The corner W4/W3 is never offered: the wires are not in line.
  EXPECT_EQ(calls, (QStringList{"W3+W2", "W2*+W1"}));
  // One wire from 0 to 300 is left besides the corner wire, and the far entry of W3
  // now names it.
  EXPECT_EQ(model.objects[0]->x1, 0);
  EXPECT_EQ(model.objects[0]->x2, 300);
  QStringList atFarEnd;
  while (oAny* o = table.TakeAt(300, 0, cLayerSet(kNetLayer)))
    atFarEnd << model.Name(o);
  // The entry of W3 passed to W2 in the first merge and to W1 in the second. W4 comes first
  // because it was added later.
  EXPECT_EQ(atFarEnd, (QStringList{"W4", "W1*"}));
}

// A wire weighs its longer axis extent divided by 406400, rounded down: S has 406399 on both axes
// and gets 0, T has 1219200 downward and gets 3. The mixed group reaches 4, of which the pad gives
// 2 and L the other 2.
TEST(OverlapGroups, WeightsAndTheHeaviestGroup)
{
  cFakeConnections model;
  oAny* pad = model.At("PAD", cConnectionModel::ckPad, 0, 0, 17);
  oAny* longWire = model.Wire("L", 0, 0, 812800, 100);         // 2
  oAny* shortWire = model.Wire("S", 0, 0, 406399, -406399);    // 0
  oAny* steep = model.Wire("T", 0, 0, 10, -3 * 406400);        // 3
  oAny* via = model.At("V", cConnectionModel::ckVia, 0, 0, 18); // 0
  cOverlapGroup* groups = nullptr;
  // Prepends, so the items end up in the reverse of the argument order.
  auto items = [](std::initializer_list<oAny*> objects) {
    cOverlapItem* list = nullptr;
    for (oAny* o : objects) {
      auto* item = new cOverlapItem;
      item->object = o;
      item->next = list;
      list = item;
    }
    return list;
  };
  PrependGroup(groups, items({steep}));
  PrependGroup(groups, items({pad, longWire, shortWire, via}));
  PrependGroup(groups, items({shortWire}));
  ComputeGroupWeights(groups, model);
  std::vector<int> weights;
  for (cOverlapGroup* g = groups; g; g = g->next)
    weights.push_back(g->weight);
  EXPECT_EQ(weights, (std::vector<int>{0, 4, 3}));
  cOverlapGroup* former = MoveHeaviestFirst(groups);
  EXPECT_EQ(former, groups->next);
  EXPECT_EQ(groups->weight, 4);
  EXPECT_EQ(model.Names(groups), (Groups{{"V", "S", "L", "PAD"}, {"S"}, {"T"}}));
  FreeOverlapGroups(groups, model);

  // Weights 3, 7, 7: the first of the two heaviest moves to the front.
  cOverlapGroup* list = nullptr;
  for (int w : {7, 7, 3}) {
    PrependGroup(list, items({via}))->weight = w;
    // The values tell equal weights apart: the list reads 33, 72, 71 from the front.
    list->items->value = int16_t(w * 10 + CountGroups(list, true));
  }
  // This node holds value 72 before the call and weight 3 after it: the contents of the two nodes
  // are swapped while the nodes stay in place. A group pointer kept across the call may therefore
  // name another group.
  cOverlapGroup* second = list->next;
  EXPECT_EQ(MoveHeaviestFirst(list), second);
  EXPECT_EQ(list->weight, 7);
  EXPECT_EQ(list->items->value, 72);
  EXPECT_EQ(second->weight, 3);
  FreeOverlapGroups(list, model);
}

TEST(OverlapGroups, DropsLonePinsAndContacts)
{
  cFakeConnections model;
  oAny* pin = model.At("PIN", cConnectionModel::ckPinRef, 0, 0);
  oAny* pin2 = model.At("PIN2", cConnectionModel::ckPinRef, 5, 0);
  oAny* wire = model.Wire("W", 5, 0, 9, 0);
  oAny* contact = model.At("C", cConnectionModel::ckContactRef, 0, 0, 1);
  oAny* copy = model.At("COPY", cConnectionModel::ckPad, 0, 0, 17);
  auto single = [](oAny* object, cOverlapItem* next = nullptr) {
    auto* item = new cOverlapItem;
    item->object = object;
    item->next = next;
    return item;
  };
  cOverlapGroup* groups = nullptr;
  PrependGroup(groups, single(pin));
  PrependGroup(groups, single(pin2, single(wire)));
  PrependGroup(groups, single(contact));
  DropLonePinRefs(groups, model);
  // The group of the lone pin stays in the list without items. PIN2 is kept because a wire shares
  // its group.
  EXPECT_EQ(model.Names(groups), (Groups{{"C"}, {"PIN2", "W"}, {}}));
  DropLoneContacts(groups, model);
  EXPECT_EQ(model.Names(groups), (Groups{{}, {"PIN2", "W"}, {}}));
  // The dropped contact is also removed from the model; the dropped pin is not.
  EXPECT_EQ(model.removed, QStringList{"C"});
  EXPECT_EQ(CountGroups(groups, true), 3);

  cOverlapItem* owned = single(copy);
  // With this flag set, freeing the groups deletes the object too. PIN2 and W lack it and survive.
  owned->ownsCopy = true;
  AppendItems(groups->next, owned);
  EXPECT_EQ(model.Names(groups)[1], (QStringList{"PIN2", "W", "COPY"}));
  FreeOverlapGroups(groups, model);
  EXPECT_EQ(model.deleted, QStringList{"COPY"});
}

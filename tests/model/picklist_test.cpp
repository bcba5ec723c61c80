/*
 * Exercises cPickList against stub objects, so distances, boxes and masks are set directly by each
 * test. A test fills a tPickBox with leaves and passes it to Run; the pick then travels through
 * CollectHits, where the container asks BoxHit before entering a child and the leaf asks Accepts
 * before calling Add. Results are read back as names in list order. Accepts and BoxHit are also
 * called directly after a Run, because they depend on the arguments and candidates that Run left
 * in the list.
 */
#include "model/picklist.h"

#include "model/o_any.h"
#include "model/properties.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A leaf that reports a fixed distance when it is accepted.
class tPickLeaf : public oAny {
public:
  // The default box contains the point (0, 0), where most tests pick, so such leaves are entered
  // whatever the size of the pick square.
  tPickLeaf(const QString& name, int32_t distance, oAny* owner = nullptr, cBox box = cBox(0, 0, 0, 0))
      : oAny(owner), name(name), distance(distance), box(box)
  {
  }
  oAny* Duplicate() const override { return new tPickLeaf(*this); }
  void Exchange(oAny*) override {}
  QString GetTypeName() const override { return QStringLiteral("PickLeaf"); }
  void WriteXml(cXmlWriter&) const override {}
  QString GetName() const override { return name; }
  cBox GetBoundingBox() const override { return box; }
  uint32_t GetPickMask() const override { return mask; }
  bool IsVisible(const uint8_t*) const override { return visible; }
  cLayerSet GetSupportedProperties() const override { return supported; }
  // One-directional: only this leaf's own list is searched, so listing W2 in W1 does not make W2
  // report a connection to W1.
  bool IsConnectedTo(const oAny* other) const override
  {
    return std::find(connected.begin(), connected.end(), other) != connected.end();
  }
  // The pick point is ignored. Position matters only through the box that the parent tests before
  // it calls this.
  void CollectHits(int32_t, int32_t, cPickList& picks) override
  {
    if (picks.Accepts(this))
      picks.Add(this, distance);
  }

  QString name;
  int32_t distance;
  cBox box;
  uint32_t mask = 0x1;
  bool visible = true;
  cLayerSet supported;
  // Not owned and only compared by address.
  std::vector<const oAny*> connected;
};

// A container that enters the children whose boxes meet the pick square.
class tPickBox : public oAny {
public:
  explicit tPickBox(oAny* owner = nullptr) : oAny(owner) {}
  // The unique_ptr children make this class non-copyable, so it cannot copy itself the way the
  // leaf does.
  oAny* Duplicate() const override { return nullptr; }
  void Exchange(oAny*) override {}
  QString GetTypeName() const override { return QStringLiteral("PickBox"); }
  void WriteXml(cXmlWriter&) const override {}
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override
  {
    for (const auto& child : children) {
      ++visits;
      // Asked anew for each child, since a hit added by an earlier sibling can shrink the pick
      // square.
      if (picks.BoxHit(child.get()))
        child->CollectHits(x, y, picks);
    }
  }
  // The box always holds the leaf's memory, even when another object is named as owner. The
  // returned pointer survives further calls, because growing the vector moves the unique_ptrs and
  // not the leaves.
  tPickLeaf* Leaf(const QString& name, int32_t distance, oAny* owner = nullptr, cBox box = cBox(0, 0, 0, 0))
  {
    children.push_back(std::make_unique<tPickLeaf>(name, distance, owner ? owner : this, box));
    return static_cast<tPickLeaf*>(children.back().get());
  }

  std::vector<std::unique_ptr<oAny>> children;
  int visits = 0;
};

QStringList Names(const cPickList& picks)
{
  QStringList names;
  for (oAny* o : picks.GetObjects())
    names << o->GetName();
  return names;
}

} // namespace

TEST(PickList, KeepsNearObjectsOrTheNearestFarOne)
{
  struct Hit {
    const char* name;
    int32_t distance;
  };
  struct Case {
    const char* label;
    int32_t near;
    int32_t limit;
    std::vector<Hit> hits; // in the order they are added
    QStringList result;
  };
  // Ties depend on the range: beyond near the first of two equals stays, within near the later one
  // goes in front. With near 10, C at 20 is held alone until B at 7 displaces it, then A at 3 goes
  // before B.
  const Case cases[] = {
      {"near 0: the nearest", 0, 1000, {{"A", 5}, {"B", 9}}, {"A"}},
      {"near 0: nearer later", 0, 1000, {{"B", 9}, {"A", 5}}, {"A"}},
      {"near 0: equal keeps the first", 0, 1000, {{"A", 5}, {"B", 5}}, {"A"}},
      {"within near: later first", 10, 1000, {{"A", 4}, {"B", 4}}, {"B", "A"}},
      {"within near and one far", 10, 1000, {{"A", 3}, {"B", 7}, {"C", 20}}, {"A", "B"}},
      {"far one replaced by near ones", 10, 1000, {{"C", 20}, {"B", 7}, {"A", 3}}, {"A", "B"}},
      {"above the limit", 10, 100, {{"A", 101}}, {}},
      {"limit is inclusive", 10, 100, {{"A", 100}}, {"A"}},
  };
  for (const Case& c : cases) {
    tPickBox root;
    for (const Hit& h : c.hits)
      root.Leaf(QString::fromLatin1(h.name), h.distance);
    cPickList picks;
    EXPECT_EQ(picks.Run(0, 0, &root, nullptr, 0, pkSelf, c.near, c.limit), !c.result.isEmpty()) << c.label;
    EXPECT_EQ(Names(picks), c.result) << c.label;
    // For an empty result, value(0) yields a default QString, which matches the fallback for a
    // null current object.
    EXPECT_EQ(picks.GetCurrent() ? picks.GetCurrent()->GetName() : QString(), c.result.value(0)) << c.label;
  }
}

TEST(PickList, NextCyclesThroughTheCandidates)
{
  tPickBox root;
  root.Leaf("A", 1);
  root.Leaf("B", 2);
  root.Leaf("C", 3);
  cPickList picks;
  ASSERT_TRUE(picks.Run(0, 0, &root, nullptr, 0, pkSelf, 10, 100));
  QStringList order;
  // Four steps over three candidates show the wrap back to A.
  for (int i = 0; i < 4; ++i) {
    order << picks.GetCurrent()->GetName();
    picks.Next();
  }
  EXPECT_EQ(order, (QStringList{"A", "B", "C", "A"}));

  tPickBox single;
  single.Leaf("ONLY", 1);
  // The same list is reused, so this also checks that Run discards the earlier candidates.
  ASSERT_TRUE(picks.Run(0, 0, &single, nullptr, 0, pkSelf, 10, 100));
  picks.Next();
  EXPECT_EQ(picks.GetCurrent()->GetName(), QStringLiteral("ONLY"));

  tPickBox none;
  EXPECT_FALSE(picks.Run(0, 0, &none, nullptr, 0, pkSelf, 10, 100));
  // Next must tolerate an empty list.
  picks.Next();
  EXPECT_EQ(picks.GetCurrent(), nullptr);
}

TEST(PickList, AcceptsByKindPropertyAndVisibility)
{
  struct Case {
    const char* label;
    uint32_t mask;
    bool visible;
    uint32_t filter;
    int kind;
    bool supported;
    bool accepted;
  };
  // The filter restricts kinds only if it has kind bits: mask 0x4 meets 0x6 but not 0x3, while
  // option bits alone let it through. pkSelf needs no entry in the supported set; pkName does.
  const Case cases[] = {
      {"no kind bits", 0x4, true, 0, pkSelf, false, true},
      {"only option bits", 0x4, true, pickDropDuplicates | pickOnlyConnected, pkSelf, false, true},
      {"matching kind", 0x4, true, 0x6, pkSelf, false, true},
      {"other kind", 0x4, true, 0x3, pkSelf, false, false},
      {"invisible", 0x4, false, 0, pkSelf, false, false},
      {"unsupported property", 0x4, true, 0, pkName, false, false},
      {"supported property", 0x4, true, 0, pkName, true, true},
  };
  for (const Case& c : cases) {
    tPickLeaf leaf("L", 0);
    leaf.mask = c.mask;
    leaf.visible = c.visible;
    if (c.supported)
      leaf.supported += c.kind;
    cPickList picks;
    tPickBox empty;
    // Run on an empty box finds nothing; it is called to set the filter and kind that Accepts
    // reads.
    picks.Run(0, 0, &empty, nullptr, c.filter, c.kind, 10, 100);
    EXPECT_EQ(picks.Accepts(&leaf), c.accepted) << c.label;
  }
}

TEST(PickList, EntersOnlyBoxesThatMeetThePickSquare)
{
  tPickBox root;
  // Must come first: its box starts at y 100, outside the square of x 140 to 160 and y 40 to 60
  // that applies once a near candidate exists.
  root.Leaf("IN", 3, nullptr, cBox(100, 100, 200, 200));
  root.Leaf("EDGE", 4, nullptr, cBox(160, 0, 170, 40)); // touches the square's bottom edge at y 40
  // Its distance of 5 is within near, so only the box test can keep it out.
  root.Leaf("OUT", 5, nullptr, cBox(300, 300, 400, 400));
  cPickList picks;
  // Nothing found yet: every box is entered, so the far one competes too.
  ASSERT_TRUE(picks.Run(150, 50, &root, nullptr, 0, pkSelf, 10, 1000));
  EXPECT_EQ(Names(picks), (QStringList{"IN", "EDGE"}));

  tPickLeaf probe("P", 0, nullptr, cBox(0, 0, 0, 0));
  // Candidates within near: the square has the capture distance as its half width.
  probe.box = cBox(160, 60, 170, 70);
  EXPECT_TRUE(picks.BoxHit(&probe));
  probe.box = cBox(161, 61, 170, 70);
  EXPECT_FALSE(picks.BoxHit(&probe));

  // Nothing within near: the square shrinks to the best distance so far.
  tPickBox far;
  // 30 is beyond near, so the square around (0, 0) reaches from -30 to 30: a box starting at 30
  // touches it, one starting at 31 does not.
  far.Leaf("F", 30, nullptr, cBox(0, 0, 0, 0));
  ASSERT_TRUE(picks.Run(0, 0, &far, nullptr, 0, pkSelf, 10, 1000));
  EXPECT_EQ(picks.GetMinimum(), 30);
  probe.box = cBox(30, 30, 40, 40);
  EXPECT_TRUE(picks.BoxHit(&probe));
  probe.box = cBox(31, 0, 40, 0);
  EXPECT_FALSE(picks.BoxHit(&probe));
}

// Duplicates are judged against the last kept candidate. W2 and W3 fall to W1, but X ends the run,
// so W4 stays. With pickOnlyConnected, W3 also stays, because W1 is not connected to it.
TEST(PickList, DropsDuplicatesOfOneOwner)
{
  struct Case {
    const char* label;
    uint32_t filter;
    QStringList result;
  };
  // Signal S owns W1 (1), W2 (2), W3 (3); W1 is connected to W2 only. X (4) has
  // another owner, and W4 (5) of S comes after it.
  const Case cases[] = {
      {"kept without the option", 0, {"W1", "W2", "W3", "X", "W4"}},
      {"one per owner run", pickDropDuplicates, {"W1", "X", "W4"}},
      {"only connected ones", pickDropDuplicates | pickOnlyConnected, {"W1", "W3", "X", "W4"}},
  };
  for (const Case& c : cases) {
    tPickBox root;
    // These two serve only as owner addresses; the leaves themselves are stored in root.
    tPickBox signal;
    tPickBox other;
    tPickLeaf* w1 = root.Leaf("W1", 1, &signal);
    tPickLeaf* w2 = root.Leaf("W2", 2, &signal);
    root.Leaf("W3", 3, &signal);
    root.Leaf("X", 4, &other);
    root.Leaf("W4", 5, &signal);
    w1->connected = {w2};
    cPickList picks;
    picks.Run(0, 0, &root, nullptr, c.filter, pkSelf, 10, 100);
    EXPECT_EQ(Names(picks), c.result) << c.label;
  }
}

TEST(PickList, ScalesDistances)
{
  struct Case {
    int32_t distance, reference, scaled;
  };
  // Up to 406400 the distance is halved with truncation, and from 812800 it is unchanged. Between
  // them, 500000 gives 500000 * 500000 / 812800 = 307578, a product too large for 32 bits. The
  // reference sets a floor: 3 against 10 gives 2, not 1.
  const Case cases[] = {
      {100000, 0, 50000}, {500000, 0, 307578}, {900000, 0, 900000}, {812800, 0, 812800},
      {406399, 0, 203200}, {406400, 0, 203200}, {0, 0, 0},          {5, 10, 2},
      {4, 10, 2},          {3, 10, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScalePickDistance(c.distance, c.reference), c.scaled) << c.distance << "/" << c.reference;
}

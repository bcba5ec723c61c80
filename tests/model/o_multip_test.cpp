/*
 * Checks how containers of drawing objects treat their children: visiting, searching, comparing,
 * caching bounding boxes, drawing, marking, copying and merging. The cases build small trees by
 * hand from named groups and leaves, trigger an operation and read the result back from child
 * lists, flags, boxes and draw counters. Children are created with new and handed to their
 * container; the tests themselves free only copies and a container that has left its owner. The
 * box cases depend on the order of query, change and report, because a box that was asked for once
 * is kept.
 */
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/parsexml.h"
#include "output/anyplotdevice.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace TestObjects;

namespace MultipleTest {

// A bounded container that only the tests know; it keeps oMultiple's Exchange.
class tGroup : public oBounded
{
public:
  explicit tGroup(const QString& name = QString(), oAny* owner = nullptr) : oBounded(owner), name(name) {}
  tGroup(const tGroup& other) = default;
  oAny* Duplicate() const override { return new tGroup(*this); }
  QString GetTypeName() const override { return QStringLiteral("Group"); }
  void WriteXml(cXmlWriter&) const override {}
  QString GetName() const override { return name; }

  QString name;
};

tItem* AddItem(oAny& owner, const char* name, const cBox& box = cBox())
{
  auto* item = new tItem(QString::fromLatin1(name));
  item->box = box;
  owner.Add(item);
  return item;
}

// Flattens the child lists into one vector, in list order, so that a case need not know which list
// an object went to. Only direct children are collected; a nested container appears as one entry.
std::vector<oAny*> Children(oAny& owner)
{
  std::vector<oAny*> children;
  for (cObjectList* list : owner.GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      children.push_back(child);
  return children;
}

// Answers true for the objects whose name it was given and records every visit.
struct tNameMatcher {
  QString wanted;
  std::vector<QString> visited;
  // A static function with an untyped argument can be passed as a plain function pointer. The cast
  // is unchecked, so the argument must point to a tNameMatcher. The name is recorded before it is
  // compared, so a match shows up among the visits too.
  static bool Call(void* argument, oAny* object)
  {
    auto* matcher = static_cast<tNameMatcher*>(argument);
    matcher->visited.push_back(object->GetName());
    return object->GetName() == matcher->wanted;
  }
};

// A leaf that counts how often it was drawn.
class tDrawn : public tItem
{
public:
  using tItem::tItem;
  void Draw(AnyPlotDevice&, const cDrawingSettings*, const cTransformation&) override { ++draws; }
  uint32_t GetPickMask() const override { return pickMask; }
  int draws = 0;
  uint32_t pickMask = 0;
};

} // namespace MultipleTest

using namespace MultipleTest;

TEST(Containers, ForEachVisitsEveryChildAndAnswersWhetherAnyMatched)
{
  tGroup group;
  AddItem(group, "a");
  AddItem(group, "b");
  AddItem(group, "c");
  struct Case {
    const char* wanted;
    bool any;
  } cases[] = {{"a", true}, {"c", true}, {"x", false}};
  for (const Case& c : cases) {
    // A new matcher for each case starts with an empty visit list. With "a" wanted the first child
    // already matches, and b and c must still be visited.
    tNameMatcher matcher{QString::fromLatin1(c.wanted), {}};
    EXPECT_EQ(group.ForEach(&matcher, &tNameMatcher::Call), c.any) << c.wanted;
    EXPECT_EQ(matcher.visited, (std::vector<QString>{"a", "b", "c"})) << "all children are visited";
  }
}

TEST(Containers, ChildQueries)
{
  tGroup group;
  tItem* a = AddItem(group, "a");
  tItem stranger;
  EXPECT_TRUE(group.HasChild(a));
  EXPECT_FALSE(group.HasChild(&stranger));
  EXPECT_FALSE(group.Empty());
  // A container holds an object when one of its children holds it directly.
  auto* inner = new tBox(QStringLiteral("inner"));
  group.Add(inner);
  tItem* deep = new tItem(QStringLiteral("deep"));
  inner->Add(deep);
  EXPECT_TRUE(group.ContainsObject(deep, true));
  EXPECT_FALSE(group.ContainsObject(&stranger, true));
}

TEST(Containers, EqualsComparesTheChildLists)
{
  // The groups themselves are all unnamed, so only their children can make a difference.
  tGroup a, b, c;
  for (tGroup* group : {&a, &b})
    AddItem(*group, "x");
  AddItem(c, "y");
  tItem leaf(QStringLiteral("x"));
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(&c));
  EXPECT_FALSE(a.Equals(&leaf));
}

TEST(Containers, BoundingBoxIsCachedUntilAChildChangesOrTheStampMoves)
{
  tGroup board;
  auto* signal = new tGroup(QStringLiteral("signal"));
  auto* other = new tGroup(QStringLiteral("other"));
  board.Add(signal);
  board.Add(other);
  tItem* wire = AddItem(*signal, "wire", cBox(0, 0, 10, 10));
  AddItem(*other, "pad", cBox(-5, -5, -1, -1));
  // The union of (0,0)-(10,10) and (-5,-5)-(-1,-1). Asking the board also fills the cache of the
  // signal below it, as the next check shows.
  EXPECT_EQ(board.GetBoundingBox(), cBox(-5, -5, 10, 10));
  EXPECT_TRUE(signal->HasValidBox());

  // A change that nobody reports is not seen.
  wire->box = cBox(0, 0, 20, 20);
  EXPECT_EQ(board.GetBoundingBox(), cBox(-5, -5, 10, 10));

  // The report makes the boxes above the wire stale, not the unrelated signal's.
  wire->NotifyChanged(nullptr);
  EXPECT_FALSE(signal->HasValidBox());
  EXPECT_FALSE(board.HasValidBox());
  EXPECT_TRUE(other->HasValidBox());
  EXPECT_EQ(board.GetBoundingBox(), cBox(-5, -5, 20, 20));

  // Raising the stamp invalidates every cached box at once.
  wire->box = cBox(0, 0, 30, 30);
  ++BoxStamp;
  // Nothing below other has changed or been reported, so only the stamp can have made its box
  // stale.
  EXPECT_FALSE(other->HasValidBox());
  EXPECT_EQ(board.GetBoundingBox(), cBox(-5, -5, 30, 30));
}

TEST(Containers, BoxesThatAreNotKept)
{
  tGroup empty;
  EXPECT_TRUE(empty.GetBoundingBox().IsEmpty());
  EXPECT_TRUE(empty.HasValidBox());
  // The whole drawing area is answered but never cached.
  tGroup wide;
  AddItem(wide, "dimension", DrawingArea);
  EXPECT_EQ(wide.GetBoundingBox(), DrawingArea);
  EXPECT_FALSE(wide.HasValidBox());
}

TEST(Containers, DrawingLeavesCarriedObjectsToTheirCommand)
{
  // A draw is left out when three things meet: the device asks to skip marked objects, the object
  // is marked or has something marked inside, and its mask is 0x80. Take one away and the leaf is
  // drawn: ofMarked with 0x80 and skip gives 0 draws, with 0x100 it gives 1. Being selected does
  // not count as being marked.
  struct Case {
    uint32_t flags;
    uint32_t pickMask;
    bool skip;
    int draws;
  } cases[] = {
      {0, 0x80, true, 1},          {ofMarked, 0x80, true, 0}, {ofMarkedInside, 0x80, true, 0},
      {ofMarked, 0x80, false, 1},  {ofMarked, 0x100, true, 1}, {ofSelected, 0x80, true, 1},
  };
  for (const Case& c : cases) {
    tGroup group;
    auto* item = new tDrawn(QStringLiteral("x"));
    item->box = cBox(0, 0, 10, 10);
    item->pickMask = c.pickMask;
    item->SetFlags(c.flags);
    group.Add(item);
    AnyPlotDevice device;
    device.skipMarked = c.skip;
    group.Draw(device, nullptr, IdentityTransformation);
    EXPECT_EQ(item->draws, c.draws) << std::hex << c.flags << " " << c.pickMask << " " << c.skip;
  }
}

TEST(Containers, BoundedContainersDrawOnlyWhatMeetsTheVisibleArea)
{
  // Moves everything 1000 to the right, so the box from x 10 to 20 lands at 1010 to 1020, beyond
  // the visible edge at 100.
  const cTransformation shift(cRotation(), 1000, 0);
  // The touching box shares just the corner (100,100) with the visible area and is still drawn, so
  // the limits are inclusive.
  struct Case {
    const char* what;
    cBox box;
    bool everything;
    const cTransformation* transformation;
    int draws;
  } cases[] = {
      {"inside", cBox(10, 10, 20, 20), false, &IdentityTransformation, 1},
      {"touching", cBox(100, 100, 200, 200), false, &IdentityTransformation, 1},
      {"outside", cBox(300, 300, 400, 400), false, &IdentityTransformation, 0},
      {"outside, everything", cBox(300, 300, 400, 400), true, &IdentityTransformation, 1},
      {"moved out of view", cBox(10, 10, 20, 20), false, &shift, 0},
      {"empty", cBox(), true, &IdentityTransformation, 0},
  };
  for (const Case& c : cases) {
    tGroup group;
    auto* item = new tDrawn(QStringLiteral("x"));
    item->box = c.box;
    group.Add(item);
    AnyPlotDevice device;
    device.visibleBox = cBox(0, 0, 100, 100);
    // This switches off the comparison with the visible area but not the check for an empty box,
    // as the last case shows.
    device.drawEverything = c.everything;
    group.Draw(device, nullptr, *c.transformation);
    EXPECT_EQ(item->draws, c.draws) << c.what;
  }
}

TEST(Containers, ChildSelectionMarksEveryContainerAboveASelectedObject)
{
  tGroup board;
  auto* element1 = new tGroup(QStringLiteral("e1"));
  auto* element2 = new tGroup(QStringLiteral("e2"));
  board.Add(element1);
  board.Add(element2);
  tItem* a = AddItem(*element1, "a");
  tItem* b = AddItem(*element2, "b");

  // The steps run on one tree and each starts from the flags the last one left, so their order
  // matters.
  struct Step {
    tItem* item;
    bool select;
    bool boardMarked, element1Marked, element2Marked;
  } steps[] = {
      {a, true, true, true, false},
      {b, true, true, true, true},
      // The board still holds a selected object through element 2.
      {a, false, true, false, true},
      {b, false, false, false, false},
  };
  for (const Step& s : steps) {
    if (s.select)
      s.item->SetFlags(ofSelected);
    else
      s.item->ClearFlags(ofSelected);
    // The leaf's own flag is changed first and its parent told afterwards. On a deselection the
    // containers have to know whether anything below them is still selected, and a flag cleared
    // too late would keep their marks alive.
    s.item->Parent()->ChildSelectionChanged(s.select);
    EXPECT_EQ(board.HasFlags(ofContainsSelected), s.boardMarked);
    EXPECT_EQ(element1->HasFlags(ofContainsSelected), s.element1Marked);
    EXPECT_EQ(element2->HasFlags(ofContainsSelected), s.element2Marked);
  }
}

TEST(Containers, MarkAtPointMarksTheContainerOfAMarkedChild)
{
  tGroup group;
  tItem* a = AddItem(group, "a");
  AddItem(group, "b");
  uint8_t flag = 0;
  EXPECT_FALSE(group.MarkAtPoint(0, 0, cLayerSet(), false, 0, flag));
  EXPECT_FALSE(group.HasFlags(ofMarkedInside));
  // Setting the flag by hand makes it the only difference between the two calls. The mark that the
  // group gets, ofMarkedInside, is one of those that make drawing skip an object.
  a->SetFlags(ofMarked);
  EXPECT_TRUE(group.MarkAtPoint(0, 0, cLayerSet(), false, 0, flag));
  EXPECT_TRUE(group.HasFlags(ofMarkedInside));
}

TEST(Containers, DuplicateTreeMakesFreshChildrenAndLeavesTheSourceAlone)
{
  // The source hangs below an owner, so the null parent checked below shows that the copy is
  // detached instead of inheriting the source's place.
  tBox owner(QStringLiteral("owner"));
  auto* group = new tGroup(QStringLiteral("g"));
  owner.Add(group);
  auto* inner = new tGroup(QStringLiteral("inner"));
  group->Add(inner);
  AddItem(*inner, "leaf");
  AddItem(*group, "top");

  std::unique_ptr<oAny> copy(group->DuplicateTree());
  EXPECT_EQ(copy->Parent(), nullptr);
  const std::vector<oAny*> original = Children(*group), copied = Children(*copy);
  ASSERT_EQ(copied.size(), 2u);
  for (size_t i = 0; i < copied.size(); ++i) {
    EXPECT_NE(copied[i], original[i]);
    EXPECT_EQ(copied[i]->GetName(), original[i]->GetName());
    EXPECT_EQ(copied[i]->Parent(), copy.get());
  }
  // inner was added first, so index 0 is the nested container in both trees. Its leaf must be a
  // copy as well and not shared with the source.
  ASSERT_EQ(Children(*copied[0]).size(), 1u);
  EXPECT_NE(Children(*copied[0])[0], Children(*original[0])[0]);
  EXPECT_EQ(Children(*copied[0])[0]->Parent(), copied[0]);
  EXPECT_EQ(Children(*group).size(), 2u);
}

TEST(Containers, CopyToLinksEachChildToItsCopy)
{
  tGroup group(QStringLiteral("g"));
  tItem* a = AddItem(group, "a");
  auto* inner = new tGroup(QStringLiteral("inner"));
  group.Add(inner);
  tItem* b = AddItem(*inner, "b");
  // A connection between two children, which the caller redirects between the copies.
  a->Link(b);

  std::unique_ptr<oAny> copy(group.CopyTo(IdentityTransformation));
  // This is a reference into the source group, so aCopy and innerCopy are taken from it before the
  // second CopyTo changes the record.
  const oStructured::CopyMap& map = group.GetCopyMap();
  ASSERT_EQ(map.size(), 2);
  oAny* aCopy = map.value(a);
  auto* innerCopy = static_cast<tGroup*>(map.value(inner));
  ASSERT_NE(aCopy, nullptr);
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_EQ(aCopy->Parent(), copy.get());
  EXPECT_EQ(innerCopy->Parent(), copy.get());
  EXPECT_EQ(Children(*copy), (std::vector<oAny*>{aCopy, innerCopy}));
  // Each level keeps its own map: the inner container's copy of b.
  oAny* bCopy = inner->GetCopyMap().value(b);
  ASSERT_NE(bCopy, nullptr);
  EXPECT_EQ(bCopy->Parent(), innerCopy);
  EXPECT_EQ(bCopy->GetName(), QStringLiteral("b"));

  // The copy of a still points at the original b; through the maps it finds b's copy.
  ASSERT_TRUE(aCopy->GetOutgoingLinks().contains(b));
  // The copy of a has one outgoing link, to the original b. Looked up in inner's map it gives
  // bCopy, so the link can be moved into the new tree while a keeps its own link to b.
  oAny* target = inner->GetCopyMap().value(*aCopy->GetOutgoingLinks().begin());
  aCopy->Unlink(b);
  aCopy->Link(target);
  EXPECT_TRUE(bCopy->GetIncomingLinks().contains(aCopy));
  EXPECT_FALSE(b->GetIncomingLinks().contains(aCopy));
  EXPECT_TRUE(b->GetIncomingLinks().contains(a));

  // A second copy starts a new map.
  std::unique_ptr<oAny> second(group.CopyTo(IdentityTransformation));
  // The first copy is still alive, so its address cannot have been given out again and a different
  // pointer really means a new object.
  EXPECT_NE(group.GetCopyMap().value(a), aCopy);
  EXPECT_EQ(group.GetCopyMap().size(), 2);
}

TEST(Containers, AbsorbMovesTheChildrenAndRemovesTheOther)
{
  tBox owner(QStringLiteral("owner"));
  auto* keeper = new tGroup(QStringLiteral("keeper"));
  auto* donor = new tGroup(QStringLiteral("donor"));
  owner.Add(keeper);
  owner.Add(donor);
  AddItem(*keeper, "k");
  tItem* d1 = AddItem(*donor, "d1");
  tItem* d2 = AddItem(*donor, "d2");
  EXPECT_FALSE(keeper->Absorb(keeper));
  EXPECT_TRUE(keeper->Absorb(donor));
  EXPECT_EQ(d1->Parent(), keeper);
  EXPECT_EQ(d2->Parent(), keeper);
  EXPECT_EQ(Children(*keeper).size(), 3u);
  EXPECT_FALSE(owner.HasChild(donor));
  EXPECT_TRUE(donor->Empty());
  // Absorb takes the donor out of its owner without deleting it, so it has to be freed here. d1
  // and d2 belong to the keeper by now and live on.
  delete donor;
}

TEST(Containers, ObjectContainerHoldsWithoutOwning)
{
  oDrawing drawing;
  auto* root = new oBoard;
  drawing.InstallRootObject(root);
  tItem* a = AddItem(*root, "a", cBox(0, 0, 5, 5));
  tItem* b = AddItem(*root, "b", cBox(10, 10, 20, 20));

  // The container is declared after the drawing and so destroyed before it, while the objects it
  // lists still exist.
  oContainer container;
  EXPECT_TRUE(container.Empty());
  container.Add(nullptr);
  EXPECT_EQ(container.Count(), 0);
  container.Add(a);
  // The container joins the drawing of its first object.
  EXPECT_EQ(container.Parent(), &drawing);
  container.Add(b);
  // Duplicates are kept: the list is now a, b, a, which is why index 2 gives a again and index 3
  // is past the end.
  container.Add(a);
  EXPECT_EQ(container.GetBoundingBox(), cBox(0, 0, 20, 20));
  EXPECT_EQ(container.GetItem(0), a);
  EXPECT_EQ(container.GetItem(2), a);
  EXPECT_EQ(container.GetItem(3), nullptr);
  EXPECT_EQ(container.GetItem(-1), nullptr);

  // Remove is a toggle: it takes every entry of a listed object out, and adds one that
  // was not listed.
  EXPECT_FALSE(container.Remove(a));
  EXPECT_FALSE(container.Contains(a));
  // Both entries of a are gone and b is left. The answer tells whether the object is listed
  // afterwards: false here, true for the next call, which puts a back.
  EXPECT_EQ(container.Count(), 1);
  EXPECT_TRUE(container.Remove(a));
  EXPECT_TRUE(container.Contains(a));
  EXPECT_TRUE(container.RemoveFirst(b));
  EXPECT_FALSE(container.RemoveFirst(b));
  // Objects outside a project have no partner objects.
  EXPECT_EQ(container.BuildPartnerContainer(), nullptr);
  container.Clear();
  EXPECT_TRUE(container.Empty());
  EXPECT_EQ(a->Parent(), root);
}

TEST(ContainersDeathTest, OperationsTheClassesMustNeverReceive)
{
  struct Case {
    const char* message;
    std::function<void()> call;
  } cases[] = {
      {"invalid call to oMultiple::Exchange \\(o_multip\\)", [] {
         tGroup a, b;
         a.Exchange(&b);
       }},
      {"invalid call to oAnyPseudo::Duplicate \\(o_any\\)", [] { oAnyPseudo().Duplicate(); }},
      {"invalid call to oAnyPseudo::Exchange \\(o_any\\)", [] {
         oAnyPseudo a, b;
         a.Exchange(&b);
       }},
      {"invalid call to oAnyPseudo::WriteXml \\(o_any\\)", [] {
         QString text;
         cXmlWriter writer(&text);
         oAnyPseudo().WriteXml(writer);
       }},
  };
  // gtest runs each call in a child process, so the loop goes on after a call has ended the
  // program.
  for (const Case& c : cases)
    EXPECT_DEATH(c.call(), c.message);
}

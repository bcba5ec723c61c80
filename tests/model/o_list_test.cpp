#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace TestObjects;

namespace ListTest {

QStringList Names(cObjectList& list)
{
  QStringList names;
  for (cObjectListIterator it(list); oAny* object = it.Current(); it.Next())
    names << object->GetName();
  return names;
}

// A container holding items named a, b, c, ... that count their destructions.
struct tListFixture : ::testing::Test {
  void Fill(const QString& names)
  {
    for (QChar c : names)
      box.Add(new tItem(QString(c), 0, nullptr, &deaths));
  }
  oAny* Item(const QString& name)
  {
    for (cObjectListIterator it(box.children); oAny* object = it.Current(); it.Next())
      if (object->GetName() == name)
        return object;
    return nullptr;
  }
  int deaths = 0;
  tBox box;
};

} // namespace ListTest

using namespace ListTest;

TEST_F(tListFixture, AddSetsTheOwnerAndInsertsInOrder)
{
  Fill(QStringLiteral("abc"));
  box.Add(new tItem(QStringLiteral("x")), Item(QStringLiteral("b")));
  EXPECT_EQ(Names(box.children), QStringList({"a", "x", "b", "c"}));
  EXPECT_EQ(Item(QStringLiteral("x"))->Parent(), &box);
  EXPECT_TRUE(Item(QStringLiteral("x"))->IsInOwner());
  EXPECT_TRUE(Item(QStringLiteral("x"))->IsListedInOwner());
  EXPECT_EQ(box.changes, 4);
  EXPECT_EQ(box.children.First()->GetName(), QStringLiteral("a"));
}

TEST_F(tListFixture, TakeHandsOwnershipToTheCallerAndAnswersTheNextObject)
{
  Fill(QStringLiteral("abc"));
  struct Case {
    QString take;
    QString next; // empty: null
  } cases[] = {{"b", "c"}, {"c", ""}, {"a", ""}};
  std::vector<std::unique_ptr<oAny>> taken;
  for (const Case& c : cases) {
    oAny* object = Item(c.take);
    oAny* next = box.Take(object);
    taken.emplace_back(object);
    EXPECT_EQ(next ? next->GetName() : QString(), c.next) << c.take.toStdString();
  }
  EXPECT_EQ(box.children.Count(), 0);
  EXPECT_EQ(deaths, 0);
  taken.clear();
  EXPECT_EQ(deaths, 3);
}

TEST_F(tListFixture, TheLastHolderDeletesEveryObjectOnce)
{
  {
    tBox holder;
    for (const char* name : {"a", "b", "c"})
      holder.Add(new tItem(QString::fromLatin1(name), 0, nullptr, &deaths));
    oAny* first = holder.children.First();
    holder.Take(first);
    delete first;
    tBox sharer(holder);
    EXPECT_TRUE(holder.children.IsShared());
    EXPECT_EQ(sharer.children.Count(), 2);
    EXPECT_EQ(deaths, 1); // the taken one, deleted by the caller above
  }
  EXPECT_EQ(deaths, 3);
}

TEST_F(tListFixture, SharedBlocksSeeEachOthersInsertionsUntilUnshared)
{
  Fill(QStringLiteral("ab"));
  auto copy = std::make_unique<tBox>(box);
  copy->Insert(new tItem(QStringLiteral("c"), 0, nullptr, &deaths));
  EXPECT_EQ(Names(box.children), QStringList({"a", "b", "c"}));
  copy->UnshareChildLists();
  EXPECT_FALSE(copy->children.IsShared());
  EXPECT_EQ(copy->children.Count(), 0);
  EXPECT_EQ(Names(box.children), QStringList({"a", "b", "c"}));
  copy.reset();
  EXPECT_EQ(deaths, 0);
  // Unsharing a list that shares nothing changes nothing.
  box.UnshareChildLists();
  EXPECT_EQ(box.children.Count(), 3);
}

// Empty lists hold no entries of their own until they get an object or are shared: the
// copies of an empty holder, and the lists that take over its entries, still see each
// other's first objects, and two empty lists apart do not count as shared.
TEST_F(tListFixture, EmptyListsShareTheirFirstObjectWithTheirCopies)
{
  tBox empty, apart;
  EXPECT_FALSE(empty.children.SharesWith(apart.children));
  EXPECT_FALSE(empty.children.IsShared());
  EXPECT_EQ(empty.children.GetHolderCount(), 1);

  auto copy = std::make_unique<tBox>(empty);
  EXPECT_TRUE(copy->children.SharesWith(empty.children));
  EXPECT_EQ(empty.children.GetHolderCount(), 2);
  copy->Insert(new tItem(QStringLiteral("a"), 0, nullptr, &deaths));
  EXPECT_EQ(Names(empty.children), QStringList({"a"}));

  cObjectList follower;
  follower.ShareFrom(apart.children);
  EXPECT_TRUE(follower.SharesWith(apart.children));
  apart.Insert(new tItem(QStringLiteral("b"), 0, nullptr, &deaths));
  EXPECT_EQ(follower.Count(), 1);
  EXPECT_EQ(follower.First()->GetName(), QStringLiteral("b"));

  // Unshared again, the copy's next object is its own.
  copy->UnshareChildLists();
  EXPECT_FALSE(copy->children.SharesWith(empty.children));
  copy->Insert(new tItem(QStringLiteral("c"), 0, nullptr, &deaths));
  EXPECT_EQ(Names(empty.children), QStringList({"a"}));
  EXPECT_EQ(Names(copy->children), QStringList({"c"}));
  copy.reset();
  EXPECT_EQ(deaths, 1);
}

// A walk over an empty list has ended at once: what enters the list meanwhile waits for
// the next walk, and a copy made meanwhile changes nothing for it.
TEST_F(tListFixture, AWalkOverAnEmptyListVisitsNothingThatEntersDuringIt)
{
  QStringList visited;
  for (cObjectListIterator it(box.children); oAny* object = it.Current(); it.Next())
    visited << object->GetName();
  {
    cObjectListIterator it(box.children);
    const tBox copy(box);
    box.Insert(new tItem(QStringLiteral("a")));
    box.Insert(new tItem(QStringLiteral("b")));
    for (; oAny* object = it.Current(); it.Next())
      visited << object->GetName();
    EXPECT_EQ(box.children.Pins(), 1);
    EXPECT_EQ(copy.children.Count(), 2);
  }
  EXPECT_TRUE(visited.isEmpty());
  EXPECT_EQ(box.children.Pins(), 0);
  EXPECT_EQ(Names(box.children), QStringList({"a", "b"}));
}

// The entries lie in one array whose places are reused: a long run of insertions in
// front of any entry, takes from anywhere, walks and an emptied list keep the same
// order as a plain sequence does, and the long list's position table stays right.
TEST_F(tListFixture, LongRunsOfInsertionsAndTakesKeepTheOrderOfASequence)
{
  std::vector<oAny*> expected;
  std::vector<std::unique_ptr<oAny>> taken;
  uint32_t state = 12345;
  const auto next = [&state](uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  };
  const auto same = [&] {
    std::vector<oAny*> actual;
    ForEachObject(box.children, [&actual](oAny* object) { actual.push_back(object); });
    return actual == expected && box.children.Count() == int(expected.size()) &&
           box.children.First() == (expected.empty() ? nullptr : expected.front());
  };
  int number = 0;
  for (int round = 0; round < 3; ++round) {
    // Room made ahead changes nothing a walk sees: none, less than the run fills, more.
    const size_t room[] = {0, 50, 1000};
    box.children.Reserve(room[round]);
    ASSERT_TRUE(same()) << "round " << round << " after making room";
    for (int step = 0; step < 400; ++step) {
      const uint32_t choice = next(10);
      if (choice < 6 || expected.empty()) {
        auto* item = new tItem(QString::number(++number));
        const size_t at = expected.empty() ? 0 : next(uint32_t(expected.size()) + 1);
        box.Add(item, at < expected.size() ? expected[at] : nullptr);
        expected.insert(expected.begin() + long(at), item);
      } else {
        const size_t at = next(uint32_t(expected.size()));
        oAny* object = expected[at];
        oAny* following = box.Take(object);
        taken.emplace_back(object);
        expected.erase(expected.begin() + long(at));
        ASSERT_EQ(following, at < expected.size() ? expected[at] : nullptr) << step;
      }
      ASSERT_TRUE(same()) << "round " << round << " step " << step;
    }
    ASSERT_TRUE(box.children.Contains(expected.back()));
    // Emptied from the front, the list starts again from no places at all.
    while (!expected.empty()) {
      oAny* object = expected.front();
      box.Take(object);
      taken.emplace_back(object);
      expected.erase(expected.begin());
    }
    ASSERT_TRUE(same());
    EXPECT_EQ(box.children.First(), nullptr);
  }
}

TEST_F(tListFixture, IteratorStaysValidWhileItsListChanges)
{
  Fill(QStringLiteral("abcde"));
  QStringList visited;
  std::vector<std::unique_ptr<oAny>> taken;
  for (cObjectListIterator it(box.children); oAny* object = it.Current(); it.Next()) {
    visited << object->GetName();
    if (object->GetName() == "b") {
      // The current object and the one after it go; one is added at the end.
      taken.emplace_back(object);
      box.Take(object);
      oAny* c = Item(QStringLiteral("c"));
      taken.emplace_back(c);
      box.Take(c);
      box.Insert(new tItem(QStringLiteral("z")));
      EXPECT_EQ(box.children.Count(), 4);
      EXPECT_EQ(box.children.Holes(), 2);
    }
    if (object->GetName() == "d")
      box.Insert(new tItem(QStringLiteral("y")), Item(QStringLiteral("a")));
  }
  EXPECT_EQ(visited, QStringList({"a", "b", "d", "e", "z"}));
  EXPECT_EQ(box.children.Holes(), 0);
  EXPECT_EQ(box.children.Pins(), 0);
  EXPECT_EQ(Names(box.children), QStringList({"y", "a", "d", "e", "z"}));
}

TEST_F(tListFixture, NestedLoopsKeepHolesUntilTheOuterLoopEnds)
{
  Fill(QStringLiteral("abcd"));
  std::vector<std::unique_ptr<oAny>> taken;
  {
    cObjectListIterator outer(box.children);
    {
      cObjectListIterator inner(box.children);
      for (; oAny* object = inner.Current(); inner.Next())
        if (object->GetName() == "b" || object->GetName() == "c") {
          taken.emplace_back(object);
          box.Take(object);
        }
    }
    EXPECT_EQ(box.children.Holes(), 2);
    EXPECT_EQ(box.children.Count(), 2);
    outer.Next();
    EXPECT_EQ(outer.Current()->GetName(), QStringLiteral("d"));
  }
  EXPECT_EQ(box.children.Holes(), 0);
  EXPECT_EQ(Names(box.children), QStringList({"a", "d"}));
}

TEST_F(tListFixture, EqualsComparesEntriesInOrder)
{
  Fill(QStringLiteral("ab"));
  tBox same, other, shorter;
  for (const char* name : {"a", "b"})
    same.Add(new tItem(QString::fromLatin1(name)));
  for (const char* name : {"b", "a"})
    other.Add(new tItem(QString::fromLatin1(name)));
  shorter.Add(new tItem(QStringLiteral("a")));
  EXPECT_TRUE(box.children.Equals(same.children));
  EXPECT_FALSE(box.children.Equals(other.children));
  EXPECT_FALSE(box.children.Equals(shorter.children));
}

TEST_F(tListFixture, RemoveChildTakesEmptiedOwnersAlongUnlessAskedToKeepThem)
{
  struct Case {
    bool keep;
    int outerCount;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    tBox outer;
    auto* inner = new tBox(QStringLiteral("inner"));
    auto* leaf = new tItem(QStringLiteral("leaf"));
    outer.Add(inner);
    inner->Add(leaf);
    inner->RemoveChild(leaf, c.keep);
    delete leaf;
    EXPECT_EQ(outer.children.Count(), c.outerCount) << c.keep;
    if (!c.outerCount)
      delete inner;
  }
}

TEST_F(tListFixture, DeleteChildRemovesTheChild)
{
  Fill(QStringLiteral("ab"));
  oAny* a = Item(QStringLiteral("a"));
  EXPECT_EQ(box.DeleteChild(a), 1);
  delete a;
  EXPECT_EQ(Names(box.children), QStringList({"b"}));
}

TEST_F(tListFixture, MoveToAndCopiesOutsideADrawing)
{
  Fill(QStringLiteral("ab"));
  tBox target;
  oAny* a = Item(QStringLiteral("a"));
  box.MoveTo(a, &target, true);
  EXPECT_EQ(a->Parent(), &target);
  EXPECT_EQ(Names(target.children), QStringList({"a"}));
  EXPECT_EQ(Names(box.children), QStringList({"b"}));
  oAny* copy = target.InsertCopy(Item(QStringLiteral("b")));
  EXPECT_EQ(copy->Parent(), &target);
  EXPECT_EQ(Names(target.children), QStringList({"a", "b"}));
  EXPECT_NE(copy, Item(QStringLiteral("b")));
  oAny* treeCopy = target.InsertTreeCopy(copy);
  EXPECT_EQ(treeCopy->Parent(), &target);
  EXPECT_EQ(target.children.Count(), 3);
}

TEST(ObjectListInDrawing, AddAndRemoveGoThroughTheDrawing)
{
  int deaths = 0;
  {
    oDrawing drawing;
    auto* root = new oBoard;
    drawing.InstallRootObject(root);
    auto* box = new tBox(QStringLiteral("box"));
    root->Add(box);
    auto* leaf = new tItem(QStringLiteral("leaf"), 0, nullptr, &deaths);
    box->Add(leaf);
    EXPECT_EQ(leaf->Parent(), box);
    EXPECT_EQ(leaf->GetOwnerDrawing(), &drawing);
    // The emptied box goes too, but the root stays.
    box->RemoveChild(leaf);
    EXPECT_TRUE(root->Empty());
    EXPECT_EQ(drawing.GetRootObject(), root);
    EXPECT_EQ(deaths, 0) << "what an edit takes out lives on";
  }
  // Without an undo log to hand them to, the drawing kept the removed objects.
  EXPECT_EQ(deaths, 1);
}

TEST(ObjectListInDrawing, ObjectsPutBackAreNoLongerTheDrawingsToDelete)
{
  int deaths = 0;
  auto* keeper = new tBox(QStringLiteral("keeper"));
  tItem* leaf = nullptr;
  {
    oDrawing drawing;
    auto* root = new oBoard;
    drawing.InstallRootObject(root);
    auto* box = new tBox(QStringLiteral("box"));
    root->Add(box);
    root->Add(keeper);
    leaf = new tItem(QStringLiteral("leaf"), 0, nullptr, &deaths);
    box->Add(leaf);
    box->RemoveChild(leaf, true);
    // Taken out and put back elsewhere: the tree owns it again.
    keeper->Add(leaf);
    EXPECT_EQ(leaf->Parent(), keeper);
    // The keeper leaves the tree with the leaf inside it.
    root->RemoveChild(keeper, true);
  }
  // The keeper was taken out without a log, so the drawing deleted it with the leaf,
  // and the leaf only once.
  EXPECT_EQ(deaths, 1);
}

TEST(ObjectListDeathTest, MisuseEndsTheProgramWithAbort)
{
  // The abort text reaches the message service; the hook writes it where the test sees it.
  const cMessageHook hook = [](int, const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return mbOk;
  };
  const cMessageHook previous = SetMessageHook(hook);
  tBox box;
  box.Add(new tItem(QStringLiteral("a")));
  tItem outsider(QStringLiteral("o"));
  tItem stranger(QStringLiteral("stranger"));
  EXPECT_EXIT(box.children.InsertBefore(new tItem, &outsider), ::testing::ExitedWithCode(1),
              "ABORT: 'Insert before' failed!");
  EXPECT_EXIT(box.children.Take(&outsider), ::testing::ExitedWithCode(1), "ABORT: 'Take\\(Object\\)' failed!");
  EXPECT_EXIT(box.Insert(&stranger), ::testing::ExitedWithCode(1),
              "ABORT: FindList\\(\\) of Box can't find proper list for Item!");
  EXPECT_EXIT(box.Take(&stranger), ::testing::ExitedWithCode(1),
              "ABORT: FindList\\(\\) can't find proper list in Take\\(\\)!");
  SetMessageHook(previous);
}

// TakeEach against Take one by one on twin lists: random lists and random objects to
// take in random order, with and without the table of places (made by searches), with
// holes from an earlier take while a walk pins the list, and a walk still attached.
TEST(ObjectListTakeEach, AnswersAndLeavesWhatTakingOneByOneDoes)
{
  std::mt19937 random(294);
  int cases = 0, withHoles = 0, withTable = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const size_t length = size_t(1 + random() % (round % 3 == 0 ? 20 : round % 3 == 1 ? 100 : 700));
    const bool table = random() % 2, pinned = random() % 3 == 0, holes = pinned && random() % 2;
    cObjectList lists[2];
    std::vector<std::vector<oAny*>> items(2);
    for (int side = 0; side < 2; ++side)
      for (size_t i = 0; i < length; ++i) {
        items[size_t(side)].push_back(new tItem(QString::number(i)));
        lists[side].InsertBefore(items[size_t(side)].back(), nullptr);
      }
    std::vector<std::unique_ptr<oAny>> taken;
    const auto indexOf = [&](int side, const oAny* object) {
      if (!object)
        return -1;
      return int(std::find(items[size_t(side)].begin(), items[size_t(side)].end(), object) -
                 items[size_t(side)].begin());
    };
    std::vector<size_t> order(length);
    for (size_t i = 0; i < length; ++i)
      order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    const size_t holeCount = holes ? std::min<size_t>(length / 4, 5) : 0;
    const size_t count = std::min(length - holeCount, size_t(random() % (length + 1)));
    const size_t steps = random() % (length + 1);
    std::vector<int> walkedAfter[2];
    for (int side = 0; side < 2; ++side) {
      cObjectList& list = lists[side];
      if (table)
        for (int search = 0; search < 3; ++search)
          list.Contains(items[size_t(side)].back());
      std::unique_ptr<cObjectListIterator> walk;
      if (pinned) {
        walk = std::make_unique<cObjectListIterator>(list);
        for (size_t step = steps; step > 0; --step)
          walk->Next();
      }
      // Holes first, then the objects to take; the same on both sides.
      for (size_t i = 0; i < holeCount; ++i) {
        oAny* object = items[size_t(side)][order[length - 1 - i]];
        list.Take(object);
        taken.emplace_back(object);
      }
      std::vector<oAny*> objects;
      for (size_t i = 0; i < count; ++i)
        objects.push_back(items[size_t(side)][order[i]]);
      std::vector<oAny*> successors;
      if (side == 0) {
        successors = list.TakeEach(objects);
      } else {
        for (oAny* object : objects)
          successors.push_back(list.Take(object));
      }
      for (oAny* object : objects)
        taken.emplace_back(object);
      std::vector<int> answered;
      for (const oAny* successor : successors)
        answered.push_back(indexOf(side, successor));
      walkedAfter[side] = answered;
      walkedAfter[side].push_back(-2);
      walkedAfter[side].push_back(list.Count());
      walkedAfter[side].push_back(list.Holes());
      if (walk)
        for (; oAny* object = walk->Current(); walk->Next())
          walkedAfter[side].push_back(indexOf(side, object));
      walk.reset();
      walkedAfter[side].push_back(-3);
      ForEachObject(list, [&](oAny* object) { walkedAfter[side].push_back(indexOf(side, object)); });
      walkedAfter[side].push_back(list.First() ? indexOf(side, list.First()) : -1);
    }
    ASSERT_EQ(walkedAfter[0], walkedAfter[1]);
    ++cases;
    withHoles += holeCount > 0 && count >= 16;
    withTable += table && count >= 16;
  }
  // The cases that take the one walk, with holes and with a table, were met.
  EXPECT_GT(withHoles, 10);
  EXPECT_GT(withTable, 50);
  EXPECT_EQ(cases, 300);
}

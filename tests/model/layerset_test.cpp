/*
 * Checks a set of numbers that is stored as a window of whole bytes: membership, set algebra,
 * copying, list construction and the predefined sets. Helpers build a set by inserting numbers
 * singly and read it back into an ascending vector by probing, so operators and the list
 * constructor are compared with plain numbers. Table cases build their sets before the loop
 * starts, and the loop then names the case in a failure. Sets with equal members have one trimmed
 * form, which is what lets == compare them.
 */
#include "model/layerset.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using L = cLayerSet;

// Asks Contains for all 65536 numbers of the signed 16-bit range, so the answer does not lean on
// First, Last or the stored window. The result is ascending, and expected vectors have to be
// written in that order.
std::vector<int> Members(const cLayerSet& set)
{
  std::vector<int> result;
  // n is an int because a 16-bit counter could never exceed 32767 and the loop would not end.
  for (int n = -32768; n <= 32767; ++n)
    if (set.Contains(n))
      result.push_back(n);
  return result;
}

cLayerSet Of(std::initializer_list<int> numbers)
{
  cLayerSet set;
  for (int n : numbers)
    set.Insert(n);
  return set;
}

std::vector<int> Range(int a, int b)
{
  std::vector<int> result;
  for (int n = a; n <= b; ++n)
    result.push_back(n);
  return result;
}

} // namespace

// The window starts at a multiple of 8 and covers whole bytes. The intersection 10..16 lies in the
// bytes 8..15 and 16..23, hence first 8 and count 16; -5 is rounded down to -8, not towards zero.
// Removal shrinks the window from either end: {5,100} less 100 falls back to one byte, and
// {1,2,200} less 1 and 2 starts at 200, which is 25 * 8.
TEST(LayerSet, RangeGrowsInWholeBytesAndShrinksToTheMembers)
{
  struct Case {
    const char* what;
    cLayerSet set;
    int first, count;
  } cases[] = {
      {"5 alone", Of({5}), 0, 8},
      {"5 then 255 goes to the heap", Of({5, 255}), 0, 256},
      {"-5 rounds down to -8", Of({-5}), -8, 8},
      {"{5,100} less 100", Of({5, 100}) - 100, 0, 8},
      {"{1..16} & {10..40}", L{1, L::BSR, 16, L::BSEND} & L{10, L::BSR, 40, L::BSEND}, 8, 16},
      {"removing the only member", Of({7}) - 7, 0, 0},
      {"removing the low members trims the front", Of({1, 2, 200}) - 1 - 2, 200, 8},
      {"the copper layers stay inline", SignalLayers, 0, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.set.RangeFirst(), c.first);
    EXPECT_EQ(c.set.RangeCount(), c.count);
  }
  // Trimmed form makes sets with the same members identical.
  EXPECT_EQ(Of({5, 100}) - 100, Of({5}));
  EXPECT_EQ(Of({-5}).First(), -5);
}

// A single number outside -32768..32767 is dropped, while a range that sticks out is cut to the
// part that fits. Wrapping 40000 to 16 bits would instead add -25536 as a wrong member.
TEST(LayerSet, OutOfRangeNumbersAreIgnoredOrClamped)
{
  cLayerSet set = Of({3});
  set.Insert(40000);
  set.Insert(-40000);
  EXPECT_EQ(set, Of({3}));

  cLayerSet wide;
  wide.InsertRange(-40000, 3);
  EXPECT_EQ(wide.First(), -32768);
  EXPECT_EQ(wide.Last(), 3);
  // 32768 negative numbers and the four from 0 to 3 make 32772.
  EXPECT_EQ(wide.CountInRange(-40000, 40000), 32772);

  cLayerSet all;
  all.InsertRange(-32768, 32767);
  EXPECT_EQ(all.CountInRange(-32768, 32767), 65536);
  all.Remove(0);
  EXPECT_FALSE(all.Contains(0));
  EXPECT_TRUE(all.Contains(32767) && all.Contains(-32768));

  cLayerSet none;
  none.InsertRange(9, 2);
  EXPECT_TRUE(none.IsEmpty());
}

// First 0 and Last -1 make a loop from First to Last run zero times. First alone cannot tell an
// empty set from one that starts with 0.
TEST(LayerSet, QueriesOnEmptySets)
{
  cLayerSet empty;
  EXPECT_FALSE(empty.Contains(0));
  EXPECT_FALSE(empty.Any());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.First(), 0);
  EXPECT_EQ(empty.Last(), -1);
  EXPECT_EQ(empty.CountInRange(-100, 100), 0);
  cLayerSet emptied = Of({42}) - 42;
  EXPECT_EQ(emptied, empty);
  EXPECT_EQ(emptied.First(), 0);
  EXPECT_EQ(emptied.Last(), -1);
}

TEST(LayerSet, SetOperations)
{
  const cLayerSet low{1, L::BSR, 16, L::BSEND};
  const cLayerSet mid{10, L::BSR, 40, L::BSEND};
  struct Case {
    const char* what;
    cLayerSet result;
    std::vector<int> members;
  } cases[] = {
      {"union", low | mid, Range(1, 40)},
      {"intersection", low & mid, Range(10, 16)},
      {"intersection with empty", low & cLayerSet(), {}},
      {"empty intersected", cLayerSet() & low, {}},
      {"without", low.Without(mid), Range(1, 9)},
      {"without disjoint", low.Without(Of({200})), Range(1, 16)},
      {"without from empty", cLayerSet().Without(low), {}},
      {"intersection far apart", Of({1, 300}) & Of({300, 600}), {300}},
      {"union of far sets", Of({-20}) | Of({500}), {-20, 500}},
      {"plus", low + 100, [] { auto v = Range(1, 16); v.push_back(100); return v; }()},
      {"minus", low - 1 - 16, Range(2, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Members(c.result), c.members);
    // Every result is trimmed: it equals the set built from its members one by one.
    cLayerSet rebuilt;
    for (int n : c.members)
      rebuilt.Insert(n);
    // The window is compared as well, so a result with the right members but untrimmed bytes
    // fails.
    EXPECT_EQ(c.result, rebuilt);
    EXPECT_EQ(c.result.RangeFirst(), rebuilt.RangeFirst());
    EXPECT_EQ(c.result.RangeCount(), rebuilt.RangeCount());
  }

  cLayerSet inPlace = low;
  inPlace |= mid;
  inPlace &= Of({12, 33, 99});
  EXPECT_EQ(Members(inPlace), (std::vector<int>{12, 33}));
  inPlace.RemoveAll(Of({12}));
  EXPECT_EQ(Members(inPlace), (std::vector<int>{33}));
  inPlace.Clear();
  EXPECT_TRUE(inPlace.IsEmpty());
  EXPECT_EQ(inPlace.RangeCount(), 0);
}

// The refusals lie inside the stored bytes: 17 shares the byte 16..23 with 16, 0 shares 0..7 with
// 1, and 2 lies between 1 and 3. Comparing windows alone would accept them.
TEST(LayerSet, ContainsAll)
{
  const cLayerSet copper{1, L::BSR, 16, L::BSEND};
  struct Case {
    cLayerSet set, other;
    bool expected;
  } cases[] = {
      {copper, cLayerSet(), true},
      {cLayerSet(), cLayerSet(), true},
      {cLayerSet(), Of({1}), false},
      {copper, Of({1, 16}), true},
      {copper, Of({1, 17}), false},
      {copper, Of({0}), false},
      {Of({1, 3}), Of({2}), false},
      {AllLayers, BoardAndSchematicLayers, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.set.ContainsAll(c.other), c.expected) << Members(c.other).size();
}

TEST(LayerSet, CopiesAreDeepAndSelfAssignmentKeepsTheSet)
{
  cLayerSet original = Of({1, 200});
  cLayerSet copy(original);
  copy.Insert(150);
  EXPECT_FALSE(original.Contains(150));
  cLayerSet assigned;
  assigned = original;
  original.Remove(200);
  EXPECT_TRUE(assigned.Contains(200));
  cLayerSet& alias = assigned;
  // Both sides are the same object here; an assignment that released its storage before reading
  // the source would lose 1 and 200.
  assigned = alias;
  EXPECT_EQ(Members(assigned), (std::vector<int>{1, 200}));
}

TEST(LayerSet, CountInRange)
{
  EXPECT_EQ(AllLayers.CountInRange(20, 10), 0);
  EXPECT_EQ(AllLayers.CountInRange(1, 255), 255);
  EXPECT_EQ(AllLayers.CountInRange(0, 300), 255);
  EXPECT_EQ(SignalAndRestrictLayers.CountInRange(17, 45), 4);
}

// BSR joins the number before it to the number after it, and BSEND ends the list. In 1 BSR 5 BSR 9
// the 5 ends one range and starts the next, which fills 1..9. In 5 BSR 3 the 5 stays a member and
// the range down to 3 adds nothing.
TEST(LayerSet, ListConstructor)
{
  struct Case {
    const char* what;
    cLayerSet set;
    std::vector<int> members;
  } cases[] = {
      {"end only", L{L::BSEND}, {}},
      {"high to low range adds only its first number", L{5, L::BSR, 3, L::BSEND}, {5}},
      {"doubled marker", L{1, L::BSR, L::BSR, 5, L::BSEND}, Range(1, 5)},
      {"ranges chain from the last number", L{1, L::BSR, 5, L::BSR, 9, L::BSEND}, Range(1, 9)},
      {"single numbers", L{3, 7, 20, L::BSEND}, {3, 7, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Members(c.set), c.members);
  }
  // 42 elements may follow the first.
  cLayerSet full{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, L::BSEND};
  EXPECT_EQ(Members(full), Range(0, 42));
}

// EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run. The
// extra parentheses keep the commas inside the braces from splitting the macro argument.
TEST(LayerSetDeathTest, MalformedConstantListsEndTheProgram)
{
  EXPECT_EXIT((cLayerSet{L::BSR, 5, L::BSEND}), ::testing::ExitedWithCode(1),
              "Internal Error: bitset starts with BSR!");
  EXPECT_EXIT((cLayerSet{1, L::BSR, L::BSEND}), ::testing::ExitedWithCode(1),
              "Internal Error: bitset ends with BSR!");
  EXPECT_EXIT((cLayerSet{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                         15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                         30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, L::BSEND}),
              ::testing::ExitedWithCode(1), "Internal Error: bitset to big!");
}

// The label is padded to 10 columns: four blanks before copper, six before none. An empty set ends
// right after the colon.
TEST(LayerSet, DumpListsTheMembersUnderARightAlignedLabel)
{
  ::testing::internal::CaptureStderr();
  Of({-3, 1, 16}).Dump("copper");
  cLayerSet().Dump("none");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "    copper: -3 1 16\n      none:\n");
}

TEST(LayerSet, GlobalSets)
{
  struct Case {
    const char* name;
    const cLayerSet& set;
    std::vector<int> members;
  } cases[] = {
      {"AllLayers", AllLayers, Range(1, 255)},
      {"BoardLayers", BoardLayers, Range(1, 80)},
      {"SchematicLayers", SchematicLayers, Range(88, 99)},
      {"SignalLayers", SignalLayers, Range(1, 16)},
      {"OuterLayers", OuterLayers, {1, 16}},
      {"BoardAndSchematicLayers", BoardAndSchematicLayers,
       [] { auto v = Range(1, 80); auto s = Range(88, 99); v.insert(v.end(), s.begin(), s.end()); return v; }()},
      {"FixedLayers", FixedLayers, {17, 18, 19, 20, 44, 45, 91, 92, 93, 94, 95, 96}},
      {"SignalAndRestrictLayers", SignalAndRestrictLayers,
       [] { auto v = Range(1, 16); v.insert(v.end(), {39, 40, 41, 42}); return v; }()},
      {"ArtworkLayers", ArtworkLayers,
       [] {
         std::vector<int> v{20, 21, 22, 25, 26, 27, 28, 31, 32, 35, 36, 47, 48, 49, 51, 52};
         auto s = Range(100, 255);
         v.insert(v.end(), s.begin(), s.end());
         return v;
       }()},
      {"CreamLayers", CreamLayers, {31, 32}},
      {"OriginLayers", OriginLayers, {23, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Members(c.set), c.members);
  }
}

TEST(LayerSet, ValidLayerNumbers)
{
  struct Case {
    int n;
    bool valid;
  } cases[] = {{0, false}, {1, true}, {255, true}, {256, false}, {-1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsValidLayerNumber(c.n), c.valid) << c.n;
}

// The spatial index against a plain search over the same boxes: boxes all over the
// coordinate range, those near the 32-bit limits among them, entered at once (the
// packed tree) and one by one, queried by box and by segment, and taken out again.
#include "geometry/locator.h"

#include "model/o_hole.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool Meets(const cBox& a, const cBox& b)
{
  return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

struct tIndexed {
  std::vector<std::unique_ptr<oHole>> objects;
  std::vector<cBox> boxes;
};

// Boxes of every size, a third of them within a few units of the limits, where the
// sum of two coordinates leaves 32 bits.
tIndexed Boxes(unsigned seed, int count)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> anywhere(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> near(0, 1 << 20);
  tIndexed indexed;
  for (int i = 0; i < count; ++i) {
    int32_t x1, y1, x2, y2;
    switch (i % 3) {
    case 0:
      x1 = INT32_MAX - near(random), x2 = INT32_MAX - near(random);
      y1 = INT32_MAX - near(random), y2 = INT32_MIN + near(random);
      break;
    case 1:
      x1 = INT32_MIN + near(random), x2 = INT32_MIN + near(random);
      y1 = INT32_MIN + near(random), y2 = INT32_MIN + near(random);
      break;
    default:
      x1 = anywhere(random), x2 = anywhere(random), y1 = anywhere(random), y2 = anywhere(random);
      break;
    }
    indexed.boxes.emplace_back(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    indexed.objects.push_back(std::make_unique<oHole>());
  }
  return indexed;
}

std::vector<oAny*> Sorted(std::vector<oAny*> objects)
{
  std::sort(objects.begin(), objects.end());
  return objects;
}

} // namespace

TEST(Locator, BoxesNearTheLimitsAreFoundAsAPlainSearchFindsThem)
{
  for (const bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "entered at once" : "entered one by one");
    tIndexed indexed = Boxes(packed ? 7u : 11u, 300);
    cLocator locator;
    for (size_t i = 0; i < indexed.boxes.size(); ++i) {
      locator.Insert(indexed.objects[i].get(), indexed.boxes[i]);
      // A query between the insertions builds the tree and lets the rest go in singly.
      if (!packed) {
        std::vector<oAny*> ignored;
        locator.QueryBox(cBox(0, 0, 0, 0), ignored);
      }
    }
    ASSERT_EQ(locator.Count(), int(indexed.boxes.size()));
    const cBox areas[] = {cBox(INT32_MAX - (1 << 19), INT32_MIN, INT32_MAX, INT32_MAX),
                          cBox(INT32_MIN, INT32_MIN, INT32_MIN + (1 << 19), INT32_MIN + (1 << 19)),
                          cBox(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), cBox(-1000, -1000, 1000, 1000)};
    for (const cBox& area : areas) {
      std::vector<oAny*> expected;
      for (size_t i = 0; i < indexed.boxes.size(); ++i)
        if (Meets(indexed.boxes[i], area))
          expected.push_back(indexed.objects[i].get());
      std::vector<oAny*> found;
      locator.QueryBox(area, found);
      EXPECT_EQ(Sorted(found), Sorted(expected)) << area.left << " " << area.bottom << " " << area.right << " "
                                                 << area.top;
    }
    // A short segment near the right limit meets the boxes that span it.
    const int32_t x = INT32_MAX - (1 << 19);
    std::vector<oAny*> along;
    locator.QuerySegment({x, -1000}, {x, 1000}, along);
    std::vector<oAny*> expected;
    for (size_t i = 0; i < indexed.boxes.size(); ++i)
      if (Meets(indexed.boxes[i], cBox(x, -1000, x, 1000)))
        expected.push_back(indexed.objects[i].get());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Sorted(along), Sorted(expected));
    for (const auto& object : indexed.objects)
      EXPECT_TRUE(locator.Remove(object.get()));
    EXPECT_EQ(locator.Count(), 0);
  }
}

// The canvas asks for a whole board when it is fitted: an area that holds every entry,
// even exactly at the edges, hands out all of them in the order a narrower query hands
// out those it meets, after what the list held already.
TEST(Locator, AnAreaHoldingEveryEntryGivesThemAllInTheOrderOfAQuery)
{
  for (const bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "entered at once" : "entered one by one");
    std::mt19937 random(packed ? 3u : 5u);
    std::uniform_int_distribution<int32_t> place(0, 1000000);
    std::vector<std::unique_ptr<oHole>> objects;
    cLocator locator;
    for (int i = 0; i < 2000; ++i) {
      const int32_t x = place(random), y = place(random);
      objects.push_back(std::make_unique<oHole>());
      locator.Insert(objects.back().get(), cBox(x, y, x + 500, y + 300));
      if (!packed && i == 0) {
        std::vector<oAny*> ignored;
        locator.QueryBox(cBox(0, 0, 0, 0), ignored);
      }
    }
    // The far corner of all the boxes, exactly.
    int32_t right = INT32_MIN, top = INT32_MIN, left = INT32_MAX, bottom = INT32_MAX;
    std::vector<cBox> boxes;
    for (const auto& object : objects) {
      const cBox& box = object->GetArea();
      left = std::min(left, box.left), bottom = std::min(bottom, box.bottom);
      right = std::max(right, box.right), top = std::max(top, box.top);
      boxes.push_back(box);
    }
    oHole marker;
    for (const cBox& area : {cBox(left, bottom, right, top), cBox(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)}) {
      std::vector<oAny*> all{&marker};
      locator.QueryBox(area, all);
      ASSERT_EQ(all.size(), objects.size() + 1);
      EXPECT_EQ(all.front(), &marker) << "what the list held stays first";
      all.erase(all.begin());
      std::vector<oAny*> everyObject;
      for (const auto& object : objects)
        everyObject.push_back(object.get());
      EXPECT_EQ(Sorted(all), Sorted(everyObject));
      // An area that stops short of the boxes at the right edge leaves out only those,
      // and keeps the order of the others.
      std::vector<oAny*> narrower;
      locator.QueryBox(cBox(left, bottom, right - 501, top), narrower);
      std::vector<oAny*> expected;
      for (oAny* object : all)
        if (object->GetArea().left <= right - 501)
          expected.push_back(object);
      EXPECT_LT(expected.size(), all.size());
      EXPECT_EQ(narrower, expected);
    }
  }
}

/*
 * Exercises a table of points with layers that answers whether something connectable lies at a
 * point. Tests that pass no owner work on the table alone; those that pass a board or a sheet
 * check how a cache becomes the one that Current() returns. SegmentHasConnectionAt uses the
 * current cache without being handed it, so the scope of the cache object in a test decides
 * whether pins are looked up or scanned again.
 */
#include "model/loccache.h"

#include "model/o_any.h"

#include <gtest/gtest.h>

namespace {

// Stands for a board, a sheet or a segment: only the casts matter to the cache.
class tCacheOwner : public oAny {
public:
  enum Kind { Board, Sheet, Segment };
  explicit tCacheOwner(Kind kind) : kind(kind) {}
  oAny* Duplicate() const override { return nullptr; }
  void Exchange(oAny*) override {}
  QString GetTypeName() const override { return QStringLiteral("CacheOwner"); }
  void WriteXml(cXmlWriter&) const override {}
  // The cache only tests the casts for null; the pointers are never used.
  oBoard* ToBoard() override { return kind == Board ? reinterpret_cast<oBoard*>(this) : nullptr; }
  const oBoard* ToBoard() const override { return kind == Board ? reinterpret_cast<const oBoard*>(this) : nullptr; }
  oSheet* ToSheet() override { return kind == Sheet ? reinterpret_cast<oSheet*>(this) : nullptr; }
  const oSheet* ToSheet() const override { return kind == Sheet ? reinterpret_cast<const oSheet*>(this) : nullptr; }

  Kind kind;
};

} // namespace

TEST(LocationCache, LayersMatchLikeConnections)
{
  struct Case {
    int stored;
    int asked;
    bool found;
  };
  const Case cases[] = {
      {19, 1, true},  {19, 91, true},  {5, 19, true},  {17, 1, true},  {17, 16, true}, {17, 17, true},
      {17, 18, false}, {16, 17, true}, {2, 3, false},  {91, 92, false}, {91, 91, true}, {0, 17, false},
  };
  for (const Case& c : cases) {
    cLocationCache cache(nullptr);
    cache.AddLocation(100, 200, c.stored);
    EXPECT_EQ(cache.HasLocation(100, 200, c.asked), c.found) << c.stored << " asked " << c.asked;
    EXPECT_FALSE(cache.HasLocation(100, 201, c.stored));
  }
}

// The matching rule must not decide whether a location is already stored. After 1, the location 17
// matches it, yet dropping 17 would lose the answer for 16; after 17, layer 1 is still stored and
// the count is 2. Adding the same layer twice, as with 91, keeps one entry.
TEST(LocationCache, EveryLocationAddedIsFoundAgain)
{
  // Each pair is added in this order; afterwards every look-up that matches either
  // location must succeed.
  struct Case {
    int first;
    int second;
    int count;
    std::vector<int> found;
    std::vector<int> missing;
  };
  const Case cases[] = {
      {1, 17, 2, {1, 2, 16, 17, 19}, {18, 91}},
      {1, 19, 2, {1, 2, 91, 92, 17}, {}},
      {91, 91, 1, {91, 19}, {92, 1}},
      {17, 1, 2, {3, 1, 17}, {18}},
  };
  for (const Case& c : cases) {
    cLocationCache cache(nullptr);
    cache.AddLocation(7, -7, c.first);
    cache.AddLocation(7, -7, c.second);
    EXPECT_EQ(cache.Count(), c.count) << c.first << "+" << c.second;
    for (int layer : c.found)
      EXPECT_TRUE(cache.HasLocation(7, -7, layer)) << c.first << "+" << c.second << " asked " << layer;
    for (int layer : c.missing)
      EXPECT_FALSE(cache.HasLocation(7, -7, layer)) << c.first << "+" << c.second << " asked " << layer;
  }
}

// IsFor changes the cache: when the owner differs it answers false, empties the table and takes
// the new owner. A caller therefore fills the table after a false answer, and the next call for
// that owner answers true.
TEST(LocationCache, KeyedToOneOwnerAtATime)
{
  tCacheOwner segmentA(tCacheOwner::Segment);
  tCacheOwner segmentB(tCacheOwner::Segment);
  cLocationCache cache(nullptr);
  EXPECT_FALSE(cache.IsFor(&segmentA));
  cache.AddLocation(0, 0, kCacheNetsLayer);
  // -5 + 65541 is 65536, whose low 16 bits are 0 like those of 0 + 0.
  cache.AddLocation(-5, 65541, kCacheNetsLayer); // hash wraps at 16 bits
  EXPECT_TRUE(cache.IsFor(&segmentA));
  EXPECT_TRUE(cache.HasLocation(-5, 65541, kCacheNetsLayer));
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_FALSE(cache.IsFor(&segmentB)); // another owner empties the table
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_FALSE(cache.HasLocation(0, 0, kCacheNetsLayer));
  EXPECT_TRUE(cache.IsFor(&segmentB));
}

TEST(LocationCache, OnlyABoardOrSheetCacheBecomesCurrent)
{
  struct Case {
    tCacheOwner::Kind kind;
    bool current;
  };
  for (const Case& c : {Case{tCacheOwner::Board, true}, Case{tCacheOwner::Sheet, true},
                        Case{tCacheOwner::Segment, false}}) {
    // Declared outside the inner block so that the owner outlives the cache built on it.
    tCacheOwner owner(c.kind);
    {
      cLocationCache cache(&owner);
      EXPECT_EQ(cLocationCache::Current() == &cache, c.current) << int(c.kind);
    }
    EXPECT_EQ(cLocationCache::Current(), nullptr);
  }

  // Destroying any cache clears the current one.
  tCacheOwner board(tCacheOwner::Board);
  cLocationCache current(&board);
  {
    cLocationCache other(nullptr);
    EXPECT_EQ(cLocationCache::Current(), &current);
  }
  // The cache for the board still exists here but is no longer current; destroying the other one
  // was enough.
  EXPECT_EQ(cLocationCache::Current(), nullptr);
}

// A step expects running totals of scans, not the scans of that step. The first question about a
// segment reads its pins into the table and later ones are looked up. The table serves one segment
// at a time, so asking about B and then A again raises A's total to 2.
TEST(LocationCache, SegmentPinTestAsksTheSegmentOnce)
{
  tCacheOwner sheet(tCacheOwner::Sheet);
  tCacheOwner segmentA(tCacheOwner::Segment);
  tCacheOwner segmentB(tCacheOwner::Segment);
  int scansA = 0;
  int scansB = 0;
  auto pinsA = [&scansA]() {
    ++scansA;
    // The doubled point (100, 0) must end up as one entry, which the count of 2 at the end checks.
    return std::vector<tPoint>{{0, 0}, {100, 0}, {100, 0}};
  };
  auto pinsB = [&scansB]() {
    ++scansB;
    return std::vector<tPoint>{{500, 500}};
  };
  struct Step {
    const char* label;
    const oAny* segment;
    int32_t x, y;
    int layer;
    int flag;
    bool connected;
    int scansA, scansB;
  };
  {
    cLocationCache cache(&sheet);
    const Step steps[] = {
        {"first test scans", &segmentA, 100, 0, kCacheNetsLayer, 0, true, 1, 0},
        {"second test from the table", &segmentA, 0, 0, kCacheNetsLayer, 0, true, 1, 0},
        {"a point without pin", &segmentA, 50, 0, kCacheNetsLayer, 0, false, 1, 0},
        {"a bus wire is answered by the point alone", &segmentA, 100, 0, 92, 0, true, 1, 0},
        {"the flag answers no", &segmentA, 100, 0, kCacheNetsLayer, 1, false, 1, 0},
        {"another segment empties the table", &segmentB, 500, 500, kCacheNetsLayer, 0, true, 1, 1},
        {"back to the first segment scans again", &segmentA, 0, 0, kCacheNetsLayer, 0, true, 2, 1},
    };
    for (const Step& s : steps) {
      // The two lambdas have different types, so both are wrapped in std::function to give the
      // conditional one type. The reference keeps the temporary alive until the end of the loop
      // body.
      const auto& pins = s.segment == &segmentA ? std::function<std::vector<tPoint>()>(pinsA)
                                                : std::function<std::vector<tPoint>()>(pinsB);
      EXPECT_EQ(SegmentHasConnectionAt(s.segment, s.x, s.y, s.layer, s.flag, pins), s.connected) << s.label;
      EXPECT_EQ(scansA, s.scansA) << s.label;
      EXPECT_EQ(scansB, s.scansB) << s.label;
    }
    EXPECT_EQ(cache.Count(), 2); // (0, 0) and (100, 0) once each
  }
  // Without a cache every test scans and the layer is not compared.
  EXPECT_TRUE(SegmentHasConnectionAt(&segmentA, 100, 0, 92, 0, pinsA));
  EXPECT_FALSE(SegmentHasConnectionAt(&segmentA, 1, 0, kCacheNetsLayer, 0, pinsA));
  // Two scans with the cache and two without it.
  EXPECT_EQ(scansA, 4);
}

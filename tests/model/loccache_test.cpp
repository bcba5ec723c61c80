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

TEST(LocationCache, KeyedToOneOwnerAtATime)
{
  tCacheOwner segmentA(tCacheOwner::Segment);
  tCacheOwner segmentB(tCacheOwner::Segment);
  cLocationCache cache(nullptr);
  EXPECT_FALSE(cache.IsFor(&segmentA));
  cache.AddLocation(0, 0, kCacheNetsLayer);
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
  EXPECT_EQ(cLocationCache::Current(), nullptr);
}

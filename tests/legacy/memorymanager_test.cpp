#include "legacy/memorymanager.h"
#include "legacyfilewriter.h"

#include "files.h"
#include "message_answers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using Update60Functions::cMemoryManager;
using Update60Functions::tPrimitive;
using Update60Functions::tRecordBlock;

namespace {

// A store whose block arrays fail when larger than a limit, or after a number of
// successful allocations.
class cTightStore : public cMemoryManager {
public:
  int largestArray = 1 << 30;
  int arraysLeft = 1 << 30;

protected:
  tPrimitive* NewArray(int capacity) override
  {
    if (capacity > largestArray || arraysLeft <= 0)
      return nullptr;
    --arraysLeft;
    return cMemoryManager::NewArray(capacity);
  }
};

// The tags of the store's records in store order, walked with the stepping rule.
std::vector<std::uint32_t> WalkTags(cMemoryManager& store)
{
  std::vector<std::uint32_t> tags;
  tPrimitive* record = store.FirstRecord();
  for (long guard = 0; record && !record->IsEndRecord(); ++guard) {
    if (guard > 1000000)
      ADD_FAILURE() << "the walk does not end";
    tags.push_back(cLegacyFileWriter::Tag(*record));
    record = store.NextRecord(record);
  }
  return tags;
}

// The chain's own rules: full blocks up to current, each closed by an end record that
// links the next, and the store closed by an end record without link.
void ExpectChainSound(const cMemoryManager& store)
{
  for (const tRecordBlock* block = store.Head(); block; block = block->next) {
    ASSERT_GE(block->count, 0);
    ASSERT_LE(block->count, block->capacity - 1);
    const tPrimitive& end = block->records[block->count];
    if (block == store.Current()) {
      EXPECT_TRUE(end.IsEndRecord());
      EXPECT_EQ(Update60Functions::EndRecordLink(end), nullptr);
      return;
    }
    EXPECT_EQ(block->count, block->capacity - 1);
    EXPECT_TRUE(end.IsEndRecord());
    EXPECT_EQ(Update60Functions::EndRecordLink(end), block->next->records);
  }
  ADD_FAILURE() << "current is not in the chain";
}

class LegacyStoreTest : public ::testing::Test {
protected:
  // Loads a file of the writer's n records (the header included) into store.
  bool Load(cMemoryManager& store, const cLegacyFileWriter& writer, long count = -1)
  {
    const QString path = dir.filePath("drawing.brd");
    EXPECT_TRUE(writer.Write(path));
    cFile file(path, "rb");
    EXPECT_NE(file.stream, nullptr);
    return store.LoadRecords(file, count < 0 ? writer.RecordCount() : count);
  }
  static cLegacyFileWriter Records(int n)
  {
    cLegacyFileWriter writer;
    while (writer.RecordCount() < n)
      writer.AddRecord(0x20);
    return writer;
  }
  static std::vector<std::uint32_t> Sequence(int n)
  {
    std::vector<std::uint32_t> tags;
    for (int i = 0; i < n; ++i)
      tags.push_back(std::uint32_t(i));
    return tags;
  }

  QTemporaryDir dir;
  cMessageAnswers messages;
};

TEST_F(LegacyStoreTest, LoadsRecordsIntoFullBlocksLinkedInFileOrder)
{
  struct Case {
    int records;
    std::vector<int> blockCounts;
  };
  const Case cases[] = {
      {1, {1}},
      {340, {340}},
      {341, {340, 1}},
      {681, {340, 340, 1}},
      {1000, {340, 340, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    cMemoryManager store;
    ASSERT_TRUE(Load(store, Records(c.records)));
    EXPECT_TRUE(store.CheckRecordCount(c.records));
    EXPECT_FALSE(store.CheckRecordCount(c.records + 1));
    std::vector<int> counts;
    for (const tRecordBlock* b = store.Head(); b; b = b->next)
      counts.push_back(b->count);
    EXPECT_EQ(counts, c.blockCounts);
    ExpectChainSound(store);
    std::vector<std::uint32_t> tags = WalkTags(store);
    EXPECT_EQ(tags, Sequence(c.records));
    EXPECT_EQ(store.FirstRecord()->Type(), 0x10);
  }
}

TEST_F(LegacyStoreTest, LoadingShortDamagedAndFailingFiles)
{
  // A header count beyond the file: what is there stays, the count check fails.
  {
    cMemoryManager store;
    ASSERT_TRUE(Load(store, Records(400), 500));
    EXPECT_EQ(store.RecordCount(), 400);
    EXPECT_FALSE(store.CheckRecordCount(500));
  }
  // A smaller count loads only that many; the rest is left to the trailing blocks.
  {
    cMemoryManager store;
    ASSERT_TRUE(Load(store, Records(400), 350));
    EXPECT_TRUE(store.CheckRecordCount(350));
    EXPECT_EQ(WalkTags(store), Sequence(350));
  }
  // A file cut in the middle of a record keeps the whole records before the cut.
  {
    cLegacyFileWriter writer = Records(10);
    writer.AppendTrailer(QByteArray(12, '\x20'));
    cMemoryManager store;
    ASSERT_TRUE(Load(store, writer, 11));
    EXPECT_EQ(WalkTags(store), Sequence(10));
    EXPECT_FALSE(store.CheckRecordCount(11));
  }
  // A read error (a folder read as a file) empties the store and records error 2.
  {
    ASSERT_TRUE(Records(3).Write(dir.filePath("x.brd")));
    cFile file(dir.filePath("x.brd"), "rb");
    std::fclose(file.stream);
    file.stream = std::fopen(QFile::encodeName(dir.path()).constData(), "rb");
    ASSERT_NE(file.stream, nullptr);
    cMemoryManager store;
    EXPECT_FALSE(store.LoadRecords(file, 3));
    EXPECT_EQ(store.Head(), nullptr);
    EXPECT_EQ(file.error, feRead);
    file.error = feNone; // keeps the close quiet
  }
  // A file that already failed loads nothing.
  {
    ASSERT_TRUE(Records(3).Write(dir.filePath("y.brd")));
    cFile file(dir.filePath("y.brd"), "rb");
    file.SetError(feSeek);
    cMemoryManager store;
    EXPECT_FALSE(store.LoadRecords(file, 3));
    EXPECT_EQ(store.Head(), nullptr);
    file.error = feNone;
  }
}

TEST_F(LegacyStoreTest, OutOfMemoryWhileLoadingEmptiesTheStoreAndSaysSo)
{
  cTightStore store;
  store.arraysLeft = 2;
  ASSERT_TRUE(Records(1000).Write(dir.filePath("big.brd")));
  cFile file(dir.filePath("big.brd"), "rb");
  EXPECT_FALSE(store.LoadRecords(file, 1000));
  EXPECT_EQ(store.Head(), nullptr);
  EXPECT_TRUE(messages.Contains("Out of memory!"));
}

TEST_F(LegacyStoreTest, BlocksHalveUnderMemoryPressure)
{
  struct Case {
    int largest;
    int capacity; // 0: no block
  };
  const Case cases[] = {{341, 341}, {340, 170}, {100, 85}, {42, 42}, {9, 5}, {5, 5}, {4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest);
    cTightStore store;
    store.largestArray = c.largest;
    tRecordBlock* block = store.AllocateBlock();
    if (c.capacity == 0) {
      EXPECT_EQ(block, nullptr);
      EXPECT_EQ(store.Head(), nullptr);
      EXPECT_EQ(store.FirstRecord(), nullptr);
      continue;
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->capacity, c.capacity);
    EXPECT_TRUE(block->records[0].IsEndRecord());
  }
}

TEST_F(LegacyStoreTest, LocateAndTheEdgesOfInsertAndDelete)
{
  cMemoryManager store;
  ASSERT_TRUE(Load(store, Records(681)));
  tPrimitive* first = store.FirstRecord();
  // Locate(last, 1) is the end of the store, where Insert appends; beyond is null.
  tPrimitive* last = store.Locate(first, 680);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(cLegacyFileWriter::Tag(*last), 680u);
  tPrimitive* end = store.Locate(last, 1);
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->IsEndRecord());
  EXPECT_EQ(store.NextRecord(end), end);
  EXPECT_EQ(store.Locate(last, 2), nullptr);
  EXPECT_EQ(cLegacyFileWriter::Tag(*store.Locate(first, 340)), 340u);

  // In front of the end record of a full block: the new record opens the next block.
  tPrimitive* blockEnd = store.Head()->records + 340;
  ASSERT_TRUE(blockEnd->IsEndRecord());
  tPrimitive* inserted = store.Insert(blockEnd, 1);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted, store.Head()->next->records);
  for (unsigned char byte : inserted->bytes)
    EXPECT_EQ(byte, 0x22);
  EXPECT_TRUE(store.CheckRecordCount(682));
  ExpectChainSound(store);

  // Deleting the last records moves nothing.
  std::vector<tPrimitive> before(store.Head()->records, store.Head()->records + 340);
  tPrimitive* cut = store.Locate(first, 600);
  ASSERT_NE(store.Delete(cut, 82), nullptr);
  EXPECT_EQ(store.RecordCount(), 600);
  EXPECT_TRUE(cut->IsEndRecord());
  EXPECT_EQ(std::memcmp(before.data(), store.Head()->records, before.size() * sizeof(tPrimitive)), 0);
  ExpectChainSound(store);

  // Past the end: nothing deleted, null.
  std::vector<std::uint32_t> tags = WalkTags(store);
  EXPECT_EQ(store.Delete(store.Locate(first, 590), 11), nullptr);
  EXPECT_EQ(WalkTags(store), tags);
  // An address outside the store is refused.
  tPrimitive outside{};
  EXPECT_EQ(store.Insert(&outside, 1), nullptr);
  EXPECT_EQ(store.Delete(&outside, 1), nullptr);
  EXPECT_EQ(store.Locate(&outside, 0), nullptr);
}

TEST_F(LegacyStoreTest, RandomInsertsAndDeletesMatchAFlatArray)
{
  // Blocks added after loading may be smaller (memory pressure halves them): records
  // then move between blocks of different sizes.
  struct Case {
    unsigned seed;
    int largestAddedArray;
  };
  const Case cases[] = {{1, 341}, {7, 341}, {2024, 341}, {3, 42}, {11, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    cTightStore store;
    ASSERT_TRUE(Load(store, Records(500)));
    store.largestArray = c.largestAddedArray;
    std::vector<std::uint32_t> reference = Sequence(500);
    std::uint32_t nextTag = 100000;
    std::mt19937 random(c.seed);
    for (int step = 0; step < 300; ++step) {
      const long size = long(reference.size());
      const bool insert = size < 2 || random() % 2 == 0;
      if (insert) {
        const long at = long(random() % std::uint32_t(size + 1));
        const long n = 1 + long(random() % (random() % 4 == 0 ? 700u : 20u));
        tPrimitive* where = store.Locate(store.FirstRecord(), at);
        ASSERT_NE(where, nullptr);
        tPrimitive* added = store.Insert(where, n);
        ASSERT_NE(added, nullptr);
        for (long k = 0; k < n; ++k) {
          ASSERT_EQ(added->Type(), 0x22);
          added->bytes[0] = 0x21;
          cLegacyFileWriter::SetTag(*added, nextTag);
          reference.insert(reference.begin() + at + k, nextTag++);
          added = store.NextRecord(added);
        }
      } else {
        const long at = long(random() % std::uint32_t(size));
        const long n = 1 + long(random() % std::uint32_t(std::min<long>(size - at, 400)));
        ASSERT_NE(store.Delete(store.Locate(store.FirstRecord(), at), n), nullptr);
        reference.erase(reference.begin() + at, reference.begin() + at + n);
      }
      ASSERT_TRUE(store.CheckRecordCount(long(reference.size())));
      ASSERT_EQ(WalkTags(store), reference) << "step " << step;
      ExpectChainSound(store);
    }
    bool added = false;
    for (const tRecordBlock* b = store.Head(); b; b = b->next)
      added = added || b->capacity == c.largestAddedArray;
    EXPECT_TRUE(added) << "no block of " << c.largestAddedArray << " records";
  }
}

TEST_F(LegacyStoreTest, FindBlockAnswersEverySlotWalkedEitherWay)
{
  cMemoryManager store;
  ASSERT_TRUE(Load(store, Records(2000)));
  // Spare blocks after the end of the store are found as well.
  ASSERT_NE(store.Delete(store.Locate(store.FirstRecord(), 700), 1200), nullptr);
  std::vector<tRecordBlock*> blocks;
  for (tRecordBlock* b = store.Head(); b; b = b->next)
    blocks.push_back(b);
  ASSERT_EQ(blocks.size(), 6u);
  const auto expectFound = [&store](tRecordBlock* block) {
    for (int i = 0; i < block->capacity; ++i)
      ASSERT_EQ(store.FindBlock(block->records + i), block) << "slot " << i;
  };
  for (tRecordBlock* b : blocks)
    expectFound(b);
  for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
    expectFound(*b);
  // From the last block straight to the first and back, past the neighbours.
  EXPECT_EQ(store.FindBlock(blocks.back()->records), blocks.back());
  EXPECT_EQ(store.FindBlock(blocks.front()->records + 5), blocks.front());
  EXPECT_EQ(store.FindBlock(blocks[3]->records), blocks[3]);
  // Inside no slot: one past an array, halfway into a record, outside the store.
  const auto* bytes = reinterpret_cast<const unsigned char*>(blocks[2]->records);
  EXPECT_EQ(store.FindBlock(blocks[2]->records + blocks[2]->capacity), nullptr);
  EXPECT_EQ(store.FindBlock(reinterpret_cast<const tPrimitive*>(bytes + 12)), nullptr);
  tPrimitive outside{};
  EXPECT_EQ(store.FindBlock(&outside), nullptr);
  // Blocks freed after the one found last are no longer answered.
  tPrimitive* spare = blocks.back()->records;
  EXPECT_EQ(store.FindBlock(blocks[4]->records), blocks[4]);
  store.TruncateAfter(blocks[2]);
  EXPECT_EQ(store.FindBlock(blocks[2]->records + 1), blocks[2]);
  EXPECT_EQ(store.FindBlock(spare), nullptr);
  EXPECT_EQ(store.Tail(), blocks[2]);
}

TEST_F(LegacyStoreTest, FailedReserveLeavesTheContentsUnchanged)
{
  cTightStore store;
  ASSERT_TRUE(Load(store, Records(400)));
  const std::vector<std::uint32_t> tags = WalkTags(store);
  const tRecordBlock* tail = store.Tail();
  store.arraysLeft = 1;
  EXPECT_EQ(store.Insert(store.Locate(store.FirstRecord(), 10), 1000), nullptr);
  EXPECT_EQ(WalkTags(store), tags);
  EXPECT_EQ(store.Tail(), tail);
  ExpectChainSound(store);
  // Spare blocks left by a deletion are reused before new ones are asked for.
  ASSERT_NE(store.Delete(store.Locate(store.FirstRecord(), 5), 380), nullptr);
  store.arraysLeft = 0;
  ASSERT_NE(store.Insert(store.Locate(store.FirstRecord(), 5), 300), nullptr);
  EXPECT_TRUE(store.CheckRecordCount(320));
  ExpectChainSound(store);
}

TEST(LegacyLongStrings, OffsetsOutsideTheAreaReadAsEmptyText)
{
  Update60Functions::cLongStringArea area;
  area.Adopt(QByteArray("first\0second\0open", 17));
  struct Case {
    std::int32_t offset;
    const char* text;
  };
  const Case cases[] = {{0, "first"}, {6, "second"}, {8, "cond"}, {-1, ""}, {-100000, ""},
                        {13, ""}, {16, ""}, {17, ""}, {1 << 30, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_STREQ(area.Text(c.offset), c.text);
  }
  Update60Functions::cLongStringArea empty;
  EXPECT_STREQ(empty.Text(0), "");
  const std::int32_t stored = empty.Append("a text too long for a field");
  EXPECT_STREQ(empty.Text(stored), "a text too long for a field");
}

TEST(LegacyLongStrings, ResumeWithoutSuspendSaysSoAndChangesNothing)
{
  Update60Functions::cLongStringHandler handler;
  testing::internal::CaptureStderr();
  handler.Resume();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cLongStringHandler::Resume() called without previous Suspend()!\n");
  EXPECT_EQ(handler.SuspendCount(), 0);
  handler.Suspend();
  testing::internal::CaptureStderr();
  handler.Resume();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(handler.SuspendCount(), 0);
}

} // namespace

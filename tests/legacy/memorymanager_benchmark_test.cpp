#include "legacy/memorymanager.h"
#include "legacyfilewriter.h"

#include "files.h"
#include "seeded_board.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using Update60Functions::cMemoryManager;
using Update60Functions::tPrimitive;

namespace {

// A store of half a million records (some 1,500 blocks) walked record by record and
// changed at its front, against loading it from its file: a walk steps across every
// seam between blocks, and every change at the front moves all records behind it.
TEST(LegacyStoreBenchmark, DISABLED_WalkAndChangeALargeStoreAgainstLoadingIt)
{
  const long records = 500000;
  QTemporaryDir dir;
  const QString path = dir.filePath("large.brd");
  {
    cLegacyFileWriter writer;
    while (writer.RecordCount() < records)
      writer.AddRecord(0x20);
    ASSERT_TRUE(writer.Write(path));
  }
  cMemoryManager store;
  const double load = BestOf(3, [&] {
    cFile file(path, "rb");
    ASSERT_TRUE(store.LoadRecords(file, records));
  });
  ASSERT_TRUE(store.CheckRecordCount(records));
  long walked = 0;
  const double walk = BestOf(3, [&] {
    walked = 0;
    tPrimitive* record = store.FirstRecord();
    for (tPrimitive* next = store.NextRecord(record); next != record; next = store.NextRecord(record)) {
      record = next;
      ++walked;
    }
  });
  EXPECT_EQ(walked, records);
  const int changes = 20;
  const double change = BestOf(1, [&] {
    for (int i = 0; i < changes; ++i) {
      ASSERT_NE(store.Insert(store.Locate(store.FirstRecord(), 1), 5), nullptr);
      ASSERT_NE(store.Delete(store.Locate(store.FirstRecord(), 2), 5), nullptr);
    }
  });
  EXPECT_TRUE(store.CheckRecordCount(records));
  std::printf("store of %ld records: loaded in %.1f ms, walked in %.1f ms (ratio %.2f), %d insertions and "
              "deletions at its front in %.1f ms (ratio %.2f)\n",
              records, load, walk, walk / std::max(load, 0.001), changes, change,
              change / std::max(load, 0.001));
}

} // namespace

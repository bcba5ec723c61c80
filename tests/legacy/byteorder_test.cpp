/*
 * Exercises the byte swapping of legacy records at three levels: single records, the state carried
 * from one record to the next, and a whole loaded store. NumberedRecord builds the same record in
 * big-endian and little-endian form, so a test can swap the first and compare all its bytes with
 * the second. One tSwapState travels through the calls, because a device set decides how later pad
 * tables swap and the first error is kept there. SwapRecordFields swaps whatever the host, while
 * SwapEndian and SwapHeader must leave records alone on a little-endian one.
 */
#include "legacy/byteorder.h"
#include "legacyfilewriter.h"

#include "files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using Update60Functions::SwapRecordFields;
using Update60Functions::tPrimitive;
using Update60Functions::tSwapState;

namespace {

struct Field {
  int offset;
  int width;
};

// A record whose listed fields hold distinct numbers, written in the given byte order;
// every other byte carries a marker that must survive the swap.
tPrimitive NumberedRecord(int type, const std::vector<Field>& fields, bool bigEndian)
{
  // Markers go in first, then the type and the fields over them, so a byte swapped outside the
  // listed fields shows up in the comparison.
  tPrimitive record;
  for (int i = 0; i < Update60Functions::RecordSize; ++i)
    record.bytes[i] = static_cast<unsigned char>(0xA0 + i);
  record.bytes[0] = static_cast<unsigned char>(type);
  unsigned value = 1;
  for (const Field& field : fields) {
    for (int i = 0; i < field.width; ++i) {
      // i counts from the least significant byte. The second field of a record, {4, 4}, has value
      // 2 and gets 0x20 to 0x23: bytes 4 to 7 read 23 22 21 20 in big-endian form and 20 21 22 23
      // in little-endian form.
      const unsigned char byte = static_cast<unsigned char>(value * 16 + i);
      record.bytes[field.offset + (bigEndian ? field.width - 1 - i : i)] = byte;
    }
    ++value;
  }
  return record;
}

TEST(LegacyByteOrder, EachRuleTurnsAReversedRecordIntoTheFilesOrder)
{
  // Types that share a case share one field layout. An empty field list means the type is known,
  // so the call succeeds, but no byte may change.
  struct Case {
    std::vector<int> types;
    std::vector<Field> fields;
  };
  const std::vector<Field> placed{{4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 2}};
  const std::vector<Field> texts{{4, 4}, {8, 4}, {12, 4}, {16, 2}};
  const Case cases[] = {
      {{16}, {{2, 2}, {4, 4}, {14, 2}, {16, 4}, {20, 4}}},
      {{18}, {{4, 4}, {8, 8}, {16, 8}}},
      {{20}, {{2, 2}, {4, 4}, {8, 4}, {12, 4}}},
      {{21}, {{4, 4}, {8, 4}, {12, 4}}},
      {{23, 24, 25}, {{4, 4}, {8, 2}}},
      {{26, 27}, {{2, 2}, {12, 4}, {16, 4}, {20, 4}}},
      {{28, 29, 30, 31, 32, 58}, {{2, 2}}},
      {{33}, {{2, 2}, {12, 2}, {14, 2}, {16, 2}}},
      {{34, 37, 38}, placed},
      {{39, 40}, {{4, 4}, {8, 4}, {12, 2}}},
      {{41}, {{4, 4}, {8, 4}, {12, 2}, {14, 2}}},
      {{42, 43}, {{4, 4}, {8, 4}, {12, 2}, {14, 2}, {16, 2}}},
      {{44}, {{4, 4}, {8, 4}}},
      {{45}, {{4, 4}, {8, 4}, {14, 2}}},
      {{46, 48}, {{2, 2}, {4, 4}, {8, 4}, {12, 2}, {14, 2}, {16, 2}}},
      {{49, 51, 52, 53, 63, 64, 65, 68}, texts},
      {{54}, {{2, 2}, {4, 2}}},
      {{56}, {{2, 2}, {4, 2}, {6, 2}}},
      {{60}, {{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 2}, {22, 2}}},
      {{61}, {{4, 2}, {6, 2}, {8, 2}}},
      {{62}, {{4, 2}, {6, 2}}},
      {{67}, {{4, 4}, {8, 4}, {12, 4}, {16, 4}}},
      {{17, 19, 47, 66, 69}, {}},
  };
  for (const Case& c : cases) {
    for (int type : c.types) {
      SCOPED_TRACE(type);
      tPrimitive record = NumberedRecord(type, c.fields, true);
      const tPrimitive expected = NumberedRecord(type, c.fields, false);
      tSwapState state;
      EXPECT_TRUE(SwapRecordFields(record, state));
      EXPECT_EQ(std::memcmp(record.bytes, expected.bytes, sizeof record.bytes), 0);
    }
  }
}

TEST(LegacyByteOrder, DeviceSetsChooseHowTheirPadTablesSwap)
{
  const std::vector<Field> entries{{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 2}, {22, 2}};
  struct Case {
    bool byteEntries;
  };
  // The state lives outside the loop on purpose: the third round shows that a device set with byte
  // entries also takes back the choice made by the one before it.
  tSwapState state;
  for (const Case c : {Case{true}, Case{false}, Case{true}}) {
    SCOPED_TRACE(c.byteEntries);
    tPrimitive deviceSet = NumberedRecord(55, {{2, 2}, {4, 2}}, true);
    // The top bit of byte 7 selects one-byte entries. 0x7F sets all the other bits, so a test of
    // any of them instead would fail here.
    deviceSet.bytes[7] = c.byteEntries ? 0x80 : 0x7F;
    const unsigned char before7 = deviceSet.bytes[7];
    ASSERT_TRUE(SwapRecordFields(deviceSet, state));
    EXPECT_EQ(deviceSet.bytes[7], before7);
    tPrimitive table = NumberedRecord(60, entries, true);
    const tPrimitive file = table;
    ASSERT_TRUE(SwapRecordFields(table, state));
    // One-byte entries have no byte order, so the table must stay as it was; two-byte entries are
    // swapped one by one.
    const tPrimitive expected = c.byteEntries ? file : NumberedRecord(60, entries, false);
    EXPECT_EQ(std::memcmp(table.bytes, expected.bytes, sizeof table.bytes), 0);
  }
}

TEST(LegacyByteOrder, StoreSwapReportsTheFirstTypeWithoutARuleOnce)
{
  QTemporaryDir dir;
  cLegacyFileWriter writer;
  writer.AddRecord(57);
  writer.AddRecord(36);
  writer.AddRecord(57);
  writer.AddRecord(34);
  const QString path = dir.filePath("old.brd");
  ASSERT_TRUE(writer.Write(path));

  struct Case {
    bool hostNeedsSwap;
    bool result;
    QString error;
  };
  // Types 57 and 36 both lack a rule, and 57 occurs twice, yet the error names just the first one
  // met.
  const Case cases[] = {{false, true, QString()}, {true, false, "Unhandled primitive #57 in SwapEndian()."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostNeedsSwap);
    cFile file(path, "rb");
    Update60Functions::cMemoryManager store;
    ASSERT_TRUE(store.LoadRecords(file, writer.RecordCount()));
    std::vector<tPrimitive> before;
    for (tPrimitive* r = store.FirstRecord(); !r->IsEndRecord(); r = store.NextRecord(r))
      before.push_back(*r);
    // The file's header count, byte-reversed as a big-endian host would find it.
    tPrimitive* first = store.FirstRecord();
    // Done after loading and after the copies in before were taken, so both of those see the count
    // in host order.
    if (c.hostNeedsSwap)
      std::reverse(first->bytes + 4, first->bytes + 8);
    tSwapState state;
    EXPECT_EQ(Update60Functions::SwapStore(store, state, c.hostNeedsSwap), c.result);
    EXPECT_EQ(state.firstError, c.error);
    // Records without a rule stay as they were.
    tPrimitive* r = store.NextRecord(store.FirstRecord());
    // Index 0 is the header, altered above and therefore left out. The loop leaves r on record 4,
    // the wire, which shows that swapping goes on after a record without a rule.
    for (size_t i = 1; i < 4; ++i, r = store.NextRecord(r))
      EXPECT_EQ(std::memcmp(r->bytes, before[i].bytes, sizeof r->bytes), 0) << i;
    // The wire after them has a rule and is swapped when the host needs it.
    EXPECT_EQ(std::memcmp(r->bytes, before[4].bytes, sizeof r->bytes) != 0, c.hostNeedsSwap);
  }
}

TEST(LegacyByteOrder, ALittleEndianHostChangesNothing)
{
  EXPECT_FALSE(Update60Functions::HostNeedsSwap());
  tPrimitive wire = NumberedRecord(34, {{4, 4}}, true);
  const tPrimitive copy = wire;
  tSwapState state;
  Update60Functions::SwapEndian(wire, state);
  Update60Functions::SwapHeader(wire);
  EXPECT_EQ(std::memcmp(wire.bytes, copy.bytes, sizeof wire.bytes), 0);
  EXPECT_TRUE(state.firstError.isEmpty());
}

} // namespace

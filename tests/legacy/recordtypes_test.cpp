/*
 * Exercises the per-type wrappers that GetRecVirt gives for a record: reading and writing names,
 * comparing, hashing and binding long strings. A name that doesn't fit its field is kept in the
 * string area behind LongStrings(), and the field then holds a marker byte and an offset. That
 * area is shared state, so the fixture fills it before each test and resets it afterwards, and the
 * expected offsets refer to the text adopted there.
 */
#include "legacy/recordtypes.h"

#include <gtest/gtest.h>

#include <cstring>

using Update60Functions::GetRecVirt;
using Update60Functions::LongStrings;
using Update60Functions::tNameField;
using Update60Functions::tPrimitive;

namespace {

tPrimitive Record(int type)
{
  tPrimitive record;
  std::memset(record.bytes, 0, sizeof record.bytes);
  record.bytes[0] = static_cast<unsigned char>(type);
  return record;
}

void PutLong(tPrimitive& record, int offset, std::int32_t stringOffset)
{
  // Five bytes are just enough for a long name: one for the marker and four for the offset.
  tNameField{offset, 5}.SetLongOffset(record, stringOffset);
}

class LegacyRecordTypes : public ::testing::Test {
protected:
  // The strings start at offsets 0, 3 and 20, the last of them empty. The explicit length 25 keeps
  // the embedded NULs and leaves out the literal's own final one, so "tail" at 21 has no
  // terminator.
  void SetUp() override { LongStrings().Adopt(QByteArray("A1\0long device name\0\0tail", 25)); }
  void TearDown() override { LongStrings().Reset(); }
};

TEST_F(LegacyRecordTypes, NameFieldsReadInlineAndLongTexts)
{
  struct Case {
    const char* what;
    QByteArray field; // bytes of a 5-byte field at offset 19
    QByteArray text;
  };
  // Builds the stored form by hand, marker first and then the offset with its low byte first:
  // offset 3 becomes 7F 03 00 00 00.
  const auto longAt = [](std::int32_t offset) {
    QByteArray bytes(5, '\0');
    bytes[0] = '\x7F';
    for (int i = 0; i < 4; ++i)
      bytes[1 + i] = char(std::uint32_t(offset) >> (8 * i));
    return bytes;
  };
  // An inline text may fill the whole field, so reading stops at the field's width as well as at a
  // NUL. An offset that leads to no complete string reads as an empty text.
  const Case cases[] = {
      {"empty", QByteArray(5, '\0'), ""},
      {"short inline", QByteArray("A1\0\0\0", 5), "A1"},
      {"full width, no terminator", QByteArray("ABCDE", 5), "ABCDE"},
      {"long", longAt(3), "long device name"},
      {"long, first string", longAt(0), "A1"},
      {"long, negative", longAt(-5), ""},
      {"long, past the end", longAt(25), ""},
      {"long, text without NUL", longAt(21), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitive record = Record(42);
    std::memcpy(record.bytes + 19, c.field.constData(), 5);
    EXPECT_EQ(tNameField({19, 5}).Read(record), c.text);
  }
}

TEST_F(LegacyRecordTypes, NameFieldsWrittenInlineOrAsLongStrings)
{
  struct Case {
    QByteArray text;
    bool isLong;
  };
  // A text that begins with 0x7F goes to the string area although it would fit, because inline its
  // first byte would be taken for the marker. The literal is split so that the A doesn't become
  // part of the hex escape.
  const Case cases[] = {{"", false}, {"ABCDE", false}, {"ABCDEF", true}, {"\x7F" "A", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.constData());
    tPrimitive record = Record(42);
    // The field starts out full of other characters, so a shorter text that isn't padded would
    // read back wrong.
    std::memset(record.bytes + 19, 'x', 5);
    const tNameField field{19, 5};
    field.Write(record, c.text);
    EXPECT_EQ(field.IsLong(record), c.isLong);
    EXPECT_EQ(field.Read(record), c.text);
    // The record's other bytes are untouched.
    EXPECT_EQ(record.bytes[18], 0);
  }
}

TEST_F(LegacyRecordTypes, ComparisonsFollowEachWrappersKey)
{
  struct Case {
    const char* what;
    int type;
    int changedByte; // -1: none
    bool longName;   // the second record holds its name as a long string
    bool equal;
  };
  const Case cases[] = {
      {"device differs in its field at offset 4", 54, 4, false, true},
      {"device differs in its count", 54, 2, false, false},
      {"net differs in bytes 4 to 11", 31, 7, false, true},
      {"net differs in its count", 31, 3, false, false},
      {"net differs in its key bytes", 31, 13, false, false},
      {"pad's name long in one, inline in the other", 42, -1, true, true},
      {"pad differs in its position", 42, 5, false, false},
      {"polygon differs past its key", 33, 21, false, true},
      {"wire compares every byte", 34, 23, false, false},
      {"wire ignores the flag byte", 34, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitive a = Record(c.type);
    if (c.type == 42)
      std::memcpy(a.bytes + 19, "A1", 2);
    tPrimitive b = a;
    // The XOR with a nonzero value guarantees that the byte really differs.
    if (c.changedByte >= 0)
      b.bytes[c.changedByte] ^= 0x5A;
    // Offset 0 is "A1", the same text that the first pad holds inline, so the stored bytes differ
    // while the names agree.
    if (c.longName)
      PutLong(b, 19, 0);
    const std::uint32_t hashB = GetRecVirt(&b)->GetHash();
    EXPECT_EQ(GetRecVirt(&a)->IsEqual(b), c.equal);
    // The device hash takes in its field at offset 4, which the comparison leaves out.
    if (c.equal && c.type != 54) {
      // Records that compare equal must hash alike, or a lookup by hash would miss them.
      EXPECT_EQ(GetRecVirt(&a)->GetHash(), hashB);
    }
  }
}

TEST_F(LegacyRecordTypes, HashOfAPlainRecordShiftsInItsBytes)
{
  // 0x20 shifted left once for each of the 22 zero bytes.
  tPrimitive wire = Record(0x20);
  // The result is 0x08000000, still below bit 31, so no rotation takes part here.
  EXPECT_EQ(GetRecVirt(&wire)->GetHash(), 0x20u << 22);
  // A negative byte is subtracted; bit 31 rotates round into bit 0.
  EXPECT_EQ(Update60Functions::HashByte(1, 0xFF), 1u);
  // 1 doubled is 2, less 1 is 1. 0x40000000 doubled sets bit 31, which is removed and comes back
  // as bit 0, leaving 1.
  EXPECT_EQ(Update60Functions::HashByte(0x40000000u, 0), 1u);
}

TEST_F(LegacyRecordTypes, LongStringsAreBoundByOrderAndNeverPastTheArea)
{
  // A part: 16:8 inline, 11:5 long: exactly one string is used.
  {
    tPrimitive part = Record(56);
    std::memcpy(part.bytes + 16, "R1", 2);
    part.bytes[11] = 0x7F;
    // The result is the cursor for the next record: "A1" and its NUL take three bytes.
    EXPECT_EQ(GetRecVirt(&part)->SetLongStrings(0), 3);
    EXPECT_EQ(tNameField({11, 5}).Read(part), "A1");
    EXPECT_EQ(tNameField({16, 8}).Read(part), "R1");
  }
  // An attribute definition with both fields long takes them highest offset first.
  {
    tPrimitive definition = Record(66);
    definition.bytes[2] = 0x7F;
    definition.bytes[7] = 0x7F;
    // The field at 7 takes the string at 0 and the field at 2 the one at 3, which ends with its
    // NUL at 19, so the cursor becomes 20.
    EXPECT_EQ(GetRecVirt(&definition)->SetLongStrings(0), 20);
    EXPECT_EQ(tNameField({7, 16}).Read(definition), "A1");
    EXPECT_EQ(tNameField({2, 5}).Read(definition), "long device name");
    // The texts come back in the order in which they were bound, with a NUL between them and none
    // at the end.
    EXPECT_EQ(GetRecVirt(&definition)->GetLongStrings(), QByteArray("A1\0long device name", 19));
  }
  struct Case {
    const char* what;
    bool longField;
    std::int32_t cursor;
    std::int32_t result;
  };
  // A result of -1 means that a long field found no usable string. Without a long field the area
  // isn't consulted and the cursor comes back as it was.
  const Case cases[] = {
      {"an empty string where one is needed", true, 20, -1},
      {"no long field: the cursor stays, even at an empty string", false, 20, 20},
      {"a string cut off by the end of the area", true, 21, -1},
      {"the end of the area", true, 25, -1},
      {"beyond the end", true, 1000, -1},
      {"no cursor", true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitive pad = Record(42);
    if (c.longField)
      pad.bytes[19] = 0x7F;
    EXPECT_EQ(GetRecVirt(&pad)->SetLongStrings(c.cursor), c.result);
  }
}

TEST_F(LegacyRecordTypes, TypesWithoutAWrapperSaySoOnEachLookup)
{
  struct Case {
    int type;
    bool message;
  };
  const Case cases[] = {{57, true}, {22, true}, {69, true}, {200, true}, {15, true}, {36, false}, {16, false}, {68, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tPrimitive record = Record(c.type);
    // The second round shows that the message is repeated and not printed just once per type.
    for (int call = 0; call < 2; ++call) {
      testing::internal::CaptureStderr();
      Update60Functions::tPrimitiveRecVirt* wrapper = GetRecVirt(&record);
      const std::string printed = testing::internal::GetCapturedStderr();
      EXPECT_EQ(printed, c.message ? "Unknown primitive #" + std::to_string(c.type) + "!\n" : "");
      // Even an unknown type gets a usable wrapper: it is attached to the record, finds it equal
      // to itself and passes the string cursor through.
      ASSERT_EQ(wrapper->record, &record);
      EXPECT_TRUE(wrapper->IsEqual(record));
      EXPECT_EQ(wrapper->SetLongStrings(4), 4);
    }
  }
}

} // namespace

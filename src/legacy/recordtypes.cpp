/*
 * Wraps a record of any type so that it can be compared, hashed and given new long strings, and
 * reads and writes the name fields inside it. GetRecVirt picks a wrapper by the type byte through
 * a table and points it at the record; the caller then works through the virtual methods. Where
 * names count as texts, a key lists the byte range and the name fields, and the keyed wrapper
 * follows it; the plain wrappers go by the bytes. GetLongStrings gives the texts out in the field
 * order in which SetLongStrings binds them again, so both depend on the same list.
 */
#include "legacy/recordtypes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Update60Functions {

namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor an odd address
// matters. The bytes 01 02 00 00 give 513.
std::int32_t ReadLittleEndian32(const unsigned char* at)
{
  std::uint32_t value = 0;
  // The cast to unsigned comes before the shift: a byte of 0x80 or more moved to bit 24 would not
  // fit a signed int.
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t(at[i]) << (8 * i);
  return std::int32_t(value);
}

void WriteLittleEndian32(unsigned char* at, std::int32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(std::uint32_t(value) >> (8 * i));
}

// A long string needs five bytes, the mark and a 32-bit offset. A field such as {13, 5} just holds
// them; one of width 3 does not.
bool FieldHoldsOffset(const tNameField& field)
{
  return field.width >= 5 && field.offset + 5 <= RecordSize;
}

} // namespace

// The result is a copy in both cases, so it stays valid when the record or the long-string area
// changes later.
QByteArray tNameField::Read(const tPrimitive& record) const
{
  if (offset < 0 || width <= 0 || offset + width > RecordSize)
    return QByteArray();
  const unsigned char* field = record.bytes + offset;
  if (field[0] == LongStringMark) {
    if (!FieldHoldsOffset(*this))
      return QByteArray();
    return QByteArray(LongStrings().Text(ReadLittleEndian32(field + 1)));
  }
  // A text as wide as its field has no closing NUL, so the search stops at the width: eight
  // letters in a field of width 8 come back as eight.
  const void* nul = std::memchr(field, 0, size_t(width));
  const int length = nul ? int(static_cast<const unsigned char*>(nul) - field) : width;
  return QByteArray(reinterpret_cast<const char*>(field), length);
}

// The field must be at least five bytes wide; nothing here checks it. Write tests it first, and
// the long fields in the keys below are all five bytes or wider.
void tNameField::SetLongOffset(tPrimitive& record, std::int32_t stringOffset) const
{
  unsigned char* field = record.bytes + offset;
  std::memset(field, 0, size_t(width));
  field[0] = LongStringMark;
  WriteLittleEndian32(field + 1, stringOffset);
}

void tNameField::Write(tPrimitive& record, const QByteArray& text) const
{
  unsigned char* field = record.bytes + offset;
  // A text exactly as wide as the field still goes inline. One that starts with 0x7F goes to the
  // long strings even when short, because Read would take its first byte for the mark.
  const bool needsLong = text.size() > width || (!text.isEmpty() && static_cast<unsigned char>(text[0]) == LongStringMark);
  if (needsLong && FieldHoldsOffset(*this)) {
    const std::int32_t stored = LongStringHandler().Store(text.constData());
    // On a negative result the text falls through to the inline path and is cut to the width.
    if (stored >= 0) {
      SetLongOffset(record, stored);
      return;
    }
  }
  std::memset(field, 0, size_t(width));
  const int length = qMin(text.size(), width);
  std::memcpy(field, text.constData(), size_t(length));
  // A text that could not become a long string must not keep the mark, or Read would take the
  // letters behind it for an offset.
  if (length > 0 && field[0] == LongStringMark)
    field[0] = '?';
}

// Shifts within 31 bits: a bit that reaches bit 31 is cleared there and comes back as bit 0. The
// byte is then added with its sign, so 0xFF subtracts 1. From 0x40000000 and the byte 1 the shift
// gives 0x80000000, the XOR 1 and the sum 2.
std::uint32_t HashByte(std::uint32_t hash, unsigned char byte)
{
  hash <<= 1;
  if (hash & 0x80000000u)
    hash ^= 0x80000001u;
  return hash + std::uint32_t(std::int32_t(static_cast<signed char>(byte)));
}

tPrimitiveRecVirt::~tPrimitiveRecVirt() = default;

// Byte 1 takes no part here or in GetHash, so two records that differ there alone are equal and
// hash alike.
bool tPrimitiveRecVirt::IsEqual(const tPrimitive& other) const
{
  return other.bytes[0] == record->bytes[0] && std::memcmp(other.bytes + 2, record->bytes + 2, RecordSize - 2) == 0;
}

std::uint32_t tPrimitiveRecVirt::GetHash() const
{
  std::uint32_t hash = record->bytes[0];
  for (int i = 2; i < RecordSize; ++i)
    hash = HashByte(hash, record->bytes[i]);
  return hash;
}

QByteArray tPrimitiveRecVirt::GetLongStrings() const
{
  return QByteArray();
}

std::int32_t tPrimitiveRecVirt::SetLongStrings(std::int32_t cursor)
{
  return cursor;
}

// Shared by the wrapper classes below, which have external linkage.
namespace recordkeys {

// What a wrapper compares, hashes and binds: the counted structures compare their
// 16-bit count at offset 2 first, then a byte range, then names as texts.
struct tRecordKey {
  // Needed where the range starts behind the count, as at 12 in NetKey. The count is then compared
  // but not hashed: records that differ in it alone share a hash, and IsEqual tells them apart.
  bool comparesCount;
  int from, to;         // compared bytes, half-open
  int hashFrom, hashTo; // hashed bytes, half-open
  std::vector<tNameField> names;      // compared and hashed in this order
  // The order can differ from that of names: AttrDefKey compares {2, 5} first but exports {7, 16}
  // first. Strings laid out in one order and bound in another would end up in the wrong fields.
  std::vector<tNameField> longFields; // bound and exported in this order
};

class tKeyedRecVirt : public tPrimitiveRecVirt {
public:
  explicit tKeyedRecVirt(const tRecordKey& key, bool bindsLongStrings = true)
    : key(key), bindsLongStrings(bindsLongStrings)
  {
  }

  // Goes from cheap to costly, type, count, bytes, then texts, and stops at the first difference.
  bool IsEqual(const tPrimitive& other) const override
  {
    if (other.bytes[0] != record->bytes[0])
      return false;
    if (key.comparesCount && std::memcmp(other.bytes + 2, record->bytes + 2, 2) != 0)
      return false;
    if (key.to > key.from && std::memcmp(other.bytes + key.from, record->bytes + key.from, size_t(key.to - key.from)) != 0)
      return false;
    // Names are compared as texts because the same long text may lie at two offsets, and the
    // fields then differ in their bytes.
    for (const tNameField& name : key.names)
      if (name.Read(other) != name.Read(*record))
        return false;
    return true;
  }

  std::uint32_t GetHash() const override
  {
    std::uint32_t hash = record->bytes[0];
    for (int i = key.hashFrom; i < key.hashTo; ++i)
      hash = HashByte(hash, record->bytes[i]);
    // The names enter the hash with nothing between them, so AB and C give the same value as A and
    // BC. That costs a collision at most, as IsEqual compares name by name.
    for (const tNameField& name : key.names)
      for (char c : name.Read(*record))
        hash = HashByte(hash, static_cast<unsigned char>(c));
    return hash;
  }

  QByteArray GetLongStrings() const override
  {
    if (!bindsLongStrings)
      return QByteArray();
    QByteArray texts;
    // A flag and not texts.isEmpty(): a first long string that cannot be resolved is empty, and
    // the separator behind it is still needed.
    bool first = true;
    for (const tNameField& field : key.longFields) {
      if (!field.IsLong(*record))
        continue;
      if (!first)
        texts.append('\0');
      texts.append(field.Read(*record));
      first = false;
    }
    return texts;
  }

  // A field takes a string if it already carries the mark; inline fields use none up. After a
  // failure halfway, the fields bound before it keep their new offsets.
  std::int32_t SetLongStrings(std::int32_t cursor) override
  {
    if (!bindsLongStrings)
      return cursor;
    // An earlier failure passes through, so a row of calls can be checked once at the end.
    if (cursor < 0)
      return -1;
    for (const tNameField& field : key.longFields) {
      if (!field.IsLong(*record))
        continue;
      // The end of the area counts as an empty string: too few strings fail.
      const char* text = LongStrings().Text(cursor);
      if (!*text || cursor >= LongStrings().Size())
        return -1;
      field.SetLongOffset(*record, cursor);
      // Steps over the text and its NUL: from 10, a text of eight letters leaves the cursor at 19.
      cursor += std::int32_t(std::strlen(text)) + 1;
    }
    return cursor;
  }

private:
  // A reference, so the key must outlive the wrapper. The keys are function-local statics,
  // complete before the wrapper that uses them and therefore destroyed after it.
  const tRecordKey& key;
  bool bindsLongStrings;
};

tRecordKey Key(bool count, int from, int to, std::initializer_list<tNameField> names,
               std::initializer_list<tNameField> longFields)
{
  return tRecordKey{count, from, to, from, to, names, longFields};
}

const tRecordKey& AttrDefKey()
{
  static const tRecordKey key = Key(false, 0, 0, {{2, 5}, {7, 16}}, {{7, 16}, {2, 5}});
  return key;
}
const tRecordKey& TextKey()
{
  static const tRecordKey key = Key(false, 2, 18, {{18, 6}}, {{18, 6}});
  return key;
}
const tRecordKey& ListKey()
{
  static const tRecordKey key = Key(false, 2, 10, {{10, 6}, {16, 8}}, {{16, 8}, {10, 6}});
  return key;
}
// The range covers the two count bytes again, which brings them into the hash; the count flag
// alone does not.
const tRecordKey& BusKey()
{
  static const tRecordKey key = Key(true, 2, 4, {{4, 20}}, {{4, 20}});
  return key;
}
const tRecordKey& DeviceKey()
{
  static const tRecordKey key = [] {
    tRecordKey k = Key(true, 0, 0, {{6, 13}, {19, 5}}, {{19, 5}, {6, 13}});
    k.hashFrom = 2;
    k.hashTo = 6;
    return k;
  }();
  return key;
}
const tRecordKey& DeviceSetKey()
{
  static const tRecordKey key = Key(true, 2, 8, {{8, 5}, {13, 5}, {18, 6}}, {{18, 6}, {13, 5}, {8, 5}});
  return key;
}
const tRecordKey& ElementExtKey()
{
  static const tRecordKey key = Key(false, 0, 0, {{2, 8}, {10, 14}}, {{10, 14}, {2, 8}});
  return key;
}
const tRecordKey& GateKey()
{
  static const tRecordKey key = Key(false, 2, 16, {{16, 8}}, {{16, 8}});
  return key;
}
const tRecordKey& LayerKey()
{
  static const tRecordKey key = Key(false, 2, 15, {{15, 9}}, {{15, 9}});
  return key;
}
// Besides the names, the count and byte 12 decide; a difference in bytes 4 to 11 does not make two
// records unequal.
const tRecordKey& MacroKey()
{
  static const tRecordKey key = Key(true, 12, 13, {{13, 5}, {18, 6}}, {{18, 6}, {13, 5}});
  return key;
}
const tRecordKey& NetKey()
{
  static const tRecordKey key = Key(true, 12, 16, {{16, 8}}, {{16, 8}});
  return key;
}
const tRecordKey& PadKey()
{
  static const tRecordKey key = Key(false, 2, 19, {{19, 5}}, {{19, 5}});
  return key;
}
const tRecordKey& PartKey()
{
  static const tRecordKey key = Key(true, 2, 11, {{11, 5}, {16, 8}}, {{16, 8}, {11, 5}});
  return key;
}
const tRecordKey& PinKey()
{
  static const tRecordKey key = Key(false, 2, 14, {{14, 10}}, {{14, 10}});
  return key;
}
const tRecordKey& PolygonKey()
{
  static const tRecordKey key = Key(true, 12, 20, {}, {});
  return key;
}

} // namespace recordkeys

using recordkeys::tKeyedRecVirt;

// The classes add nothing to the base but are types of their own. WrapperInstance makes one object
// per class, so a wire and a circle can be wrapped at the same time.
#define KELVO_LEGACY_PLAIN_WRAPPER(name)                                                     \
  class name : public tPrimitiveRecVirt {};
#define KELVO_LEGACY_KEYED_WRAPPER(name, key, binds)                                         \
  class name : public tKeyedRecVirt {                                                        \
  public:                                                                                    \
    name() : tKeyedRecVirt(recordkeys::key(), binds) {}                                                  \
  };

KELVO_LEGACY_PLAIN_WRAPPER(tDrawingRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tSkippedRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tGridRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tSheetRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tBoardRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tSegmentRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tWireRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tCircleRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tRectRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tJunctionRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tHoleRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tViaRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tElementRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tInstanceRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tLabelRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tRelNamRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tRelValRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tPadRefRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tPinRefRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tConnectRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tRelParRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tRelGatRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tFrameRecVirt)
KELVO_LEGACY_PLAIN_WRAPPER(tRelXrfRecVirt)
KELVO_LEGACY_KEYED_WRAPPER(tAttrDefRecVirt, AttrDefKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tAttributeRecVirt, TextKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tTextRecVirt, TextKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tBusRecVirt, BusKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tDeviceLibraryRecVirt, ListKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tSymbolLibraryRecVirt, ListKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tMacroLibraryRecVirt, ListKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tDeviceRecVirt, DeviceKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tDeviceSetRecVirt, DeviceSetKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tElementExtRecVirt, ElementExtKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tGateRecVirt, GateKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tLibraryRecVirt, GateKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tLayerRecVirt, LayerKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tMacroRecVirt, MacroKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tNetRecVirt, NetKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tSignalRecVirt, NetKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tSymbolRecVirt, NetKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tPadRecVirt, PadKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tSmdRecVirt, PadKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tSchematicRecVirt, PadKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tPartRecVirt, PartKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tPinRecVirt, PinKey, true)
KELVO_LEGACY_KEYED_WRAPPER(tPolygonRecVirt, PolygonKey, false)

#undef KELVO_LEGACY_PLAIN_WRAPPER
#undef KELVO_LEGACY_KEYED_WRAPPER

namespace {

// The object is made at the first call and lives until the program ends; callers must not delete
// it.
template <class Wrapper>
tPrimitiveRecVirt* WrapperInstance()
{
  static Wrapper instance;
  return &instance;
}

using tWrapperFactory = tPrimitiveRecVirt* (*)();

// By record type from 16 on; null where the type has no wrapper of its own.
const tWrapperFactory recordWrappers[] = {
    WrapperInstance<tDrawingRecVirt>,       // 16
    WrapperInstance<tSkippedRecVirt>,       // 17
    WrapperInstance<tGridRecVirt>,          // 18
    WrapperInstance<tLayerRecVirt>,         // 19
    WrapperInstance<tSchematicRecVirt>,     // 20
    WrapperInstance<tLibraryRecVirt>,       // 21
    nullptr,                                // 22
    WrapperInstance<tDeviceLibraryRecVirt>, // 23
    WrapperInstance<tSymbolLibraryRecVirt>, // 24
    WrapperInstance<tMacroLibraryRecVirt>,  // 25
    WrapperInstance<tSheetRecVirt>,         // 26
    WrapperInstance<tBoardRecVirt>,         // 27
    WrapperInstance<tSignalRecVirt>,        // 28
    WrapperInstance<tSymbolRecVirt>,        // 29
    WrapperInstance<tMacroRecVirt>,         // 30
    WrapperInstance<tNetRecVirt>,           // 31
    WrapperInstance<tSegmentRecVirt>,       // 32
    WrapperInstance<tPolygonRecVirt>,       // 33
    WrapperInstance<tWireRecVirt>,          // 34
    nullptr,                                // 35
    WrapperInstance<tPrimitiveRecVirt>,     // 36, the older arc: base, no message
    WrapperInstance<tCircleRecVirt>,        // 37
    WrapperInstance<tRectRecVirt>,          // 38
    WrapperInstance<tJunctionRecVirt>,      // 39
    WrapperInstance<tHoleRecVirt>,          // 40
    WrapperInstance<tViaRecVirt>,           // 41
    WrapperInstance<tPadRecVirt>,           // 42
    WrapperInstance<tSmdRecVirt>,           // 43
    WrapperInstance<tPinRecVirt>,           // 44
    WrapperInstance<tGateRecVirt>,          // 45
    WrapperInstance<tElementRecVirt>,       // 46
    WrapperInstance<tElementExtRecVirt>,    // 47
    WrapperInstance<tInstanceRecVirt>,      // 48
    WrapperInstance<tTextRecVirt>,          // 49
    nullptr,                                // 50
    WrapperInstance<tLabelRecVirt>,         // 51
    WrapperInstance<tRelNamRecVirt>,        // 52
    WrapperInstance<tRelValRecVirt>,        // 53
    WrapperInstance<tDeviceRecVirt>,        // 54
    WrapperInstance<tDeviceSetRecVirt>,     // 55
    WrapperInstance<tPartRecVirt>,          // 56
    nullptr,                                // 57
    WrapperInstance<tBusRecVirt>,           // 58
    nullptr,                                // 59
    WrapperInstance<tPadRefRecVirt>,        // 60
    WrapperInstance<tPinRefRecVirt>,        // 61
    WrapperInstance<tConnectRecVirt>,       // 62
    WrapperInstance<tRelParRecVirt>,        // 63
    WrapperInstance<tRelGatRecVirt>,        // 64
    WrapperInstance<tAttributeRecVirt>,     // 65
    WrapperInstance<tAttrDefRecVirt>,       // 66
    WrapperInstance<tFrameRecVirt>,         // 67
    WrapperInstance<tRelXrfRecVirt>,        // 68
};
// Types 16 to 68 need 53 entries. An entry left out would shift the types behind it; the assert
// catches a wrong number but not a wrong order.
static_assert(sizeof(recordWrappers) / sizeof(recordWrappers[0]) == LastWrappedRecordType - FirstRecordType + 1,
              "one entry per wrapped type");

} // namespace

tPrimitiveRecVirt* GetRecVirt(tPrimitive* record)
{
  const int type = record->Type();
  tWrapperFactory factory = nullptr;
  // The range test must come before the table access. Types outside it and null entries, such as
  // 22, take the same path below.
  if (type >= FirstRecordType && type <= LastWrappedRecordType)
    factory = recordWrappers[type - FirstRecordType];
  tPrimitiveRecVirt* wrapper = nullptr;
  if (factory) {
    wrapper = factory();
  } else {
    // An unknown type is reported but still gets a usable wrapper. It is the object that type 36
    // uses too, so the two cannot be held at once.
    std::fprintf(stderr, "Unknown primitive #%d!\n", type);
    wrapper = WrapperInstance<tPrimitiveRecVirt>();
  }
  // The wrapper keeps the pointer and no copy: the record must stay in place while the wrapper is
  // used, and SetLongStrings changes that record itself.
  wrapper->record = record;
  return wrapper;
}

} // namespace Update60Functions

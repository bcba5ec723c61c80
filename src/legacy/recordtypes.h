// The record types of older drawings and the small wrappers through which the
// converter compares, hashes and re-binds the long strings of a record of any type.
#pragma once

#include "legacy/memorymanager.h"

#include <QByteArray>

#include <cstdint>

namespace Update60Functions {

enum : int {
  FirstRecordType = 16,
  LastWrappedRecordType = 68,
  LongStringMark = 0x7F,
};

// A name field of a record: inline Latin-1 text padded with NUL bytes, or 0x7F and the
// 32-bit offset of a long string.
struct tNameField {
  int offset;
  int width;

  // The field's text (Latin-1 bytes); a long string that cannot be resolved is empty.
  QByteArray Read(const tPrimitive& record) const;
  bool IsLong(const tPrimitive& record) const { return record.bytes[offset] == LongStringMark; }
  // Stores text inline, or as a long string when it starts with 0x7F or is wider
  // than the field. Fields too narrow for an offset keep what fits.
  void Write(tPrimitive& record, const QByteArray& text) const;
  // Points the field at the long string at offset in the long-string area.
  void SetLongOffset(tPrimitive& record, std::int32_t stringOffset) const;
};

// The base wrapper: whole records compared and hashed byte by byte, no long strings.
class tPrimitiveRecVirt {
public:
  tPrimitiveRecVirt() = default;
  virtual ~tPrimitiveRecVirt();
  tPrimitiveRecVirt(const tPrimitiveRecVirt&) = delete;
  tPrimitiveRecVirt& operator=(const tPrimitiveRecVirt&) = delete;

  virtual bool IsEqual(const tPrimitive& other) const;
  virtual std::uint32_t GetHash() const;
  // The long texts of the record's long-string fields, NUL between them.
  virtual QByteArray GetLongStrings() const;
  // Binds the record's long-string fields, in order, to the strings that follow one
  // another from cursor (an offset into the long-string area); the cursor after the
  // last one used, or -1 when the strings run out.
  virtual std::int32_t SetLongStrings(std::int32_t cursor);

  tPrimitive* record = nullptr;
};

// The wrapper of record's type, pointed at it. One instance per type: use it before
// asking for another wrapper of the same type.
tPrimitiveRecVirt* GetRecVirt(tPrimitive* record);

// One step of the record hash.
std::uint32_t HashByte(std::uint32_t hash, unsigned char byte);

} // namespace Update60Functions

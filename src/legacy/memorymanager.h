// The in-memory store of an older drawing's 24-byte records: a chain of fixed arrays
// that keeps record addresses stable while records are inserted and deleted anywhere,
// and the area that holds the texts too long for a record's name field.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

class cFile;

namespace Update60Functions {

enum : int {
  RecordSize = 24,
  // The type byte of the in-memory link record that closes every block.
  EndRecordType = 0x45,
  // The byte new records are filled with until their caller writes them.
  NewRecordFill = 0x22,
  BlockCapacity = 341,
  MinBlockCapacity = 3,
};

// One record of an older drawing file: byte 0 the record type, byte 1 the flag byte,
// the rest depends on the type.
struct tPrimitive {
  unsigned char bytes[RecordSize];

  int Type() const { return bytes[0]; }
  bool IsEndRecord() const { return bytes[0] == EndRecordType; }
};
static_assert(sizeof(tPrimitive) == RecordSize, "records are 24 bytes");

// Writes an end record into slot: type 'E', the link in bytes 8 to 15.
void MakeEndRecord(tPrimitive& slot, const tPrimitive* link);
// The link an end record holds (null for the one closing the store).
const tPrimitive* EndRecordLink(const tPrimitive& record);

struct tRecordBlock {
  tRecordBlock* next = nullptr;
  tRecordBlock* previous = nullptr;
  int capacity = 0;
  int count = 0;
  tPrimitive* records = nullptr;
};

class cMemoryManager {
public:
  cMemoryManager() = default;
  virtual ~cMemoryManager();
  cMemoryManager(const cMemoryManager&) = delete;
  cMemoryManager& operator=(const cMemoryManager&) = delete;

  struct tReserved {
    tRecordBlock* block = nullptr;
    int count = 0;
  };

  void Clear();
  tRecordBlock* AllocateBlock();
  // Empties the store and reads up to n records from the file's current position.
  bool LoadRecords(cFile& file, long n);
  bool CheckRecordCount(long n) const;
  tPrimitive* FirstRecord();
  tRecordBlock* FindBlock(const tPrimitive* record) const;
  // The record n places after record in store order; the end record of the store is
  // a valid answer, anything beyond it is null.
  tPrimitive* Locate(tPrimitive* record, long n) const;
  // Makes room for n more records at the end; null (the store unchanged) when memory
  // runs out.
  bool Reserve(long n, tReserved& result);
  // Room for n new records in front of at, filled with 0x22; the first new record.
  tPrimitive* Insert(tPrimitive* at, long n);
  // Removes n records starting at at; the new current block, null when the range
  // passes the end of the store (nothing is deleted then).
  tRecordBlock* Delete(tPrimitive* at, long n);
  void TruncateAfter(tRecordBlock* block);
  // One step in store order; the end record of the store answers itself.
  tPrimitive* NextRecord(tPrimitive* record) const;
  long RecordCount() const;

  tRecordBlock* Head() const { return head; }
  tRecordBlock* Current() const { return current; }
  tRecordBlock* Tail() const { return tail; }

protected:
  // The array of one block; a seam for tests that make memory run out.
  virtual tPrimitive* NewArray(int capacity);

private:
  bool InStore(const tRecordBlock* block) const;
  void FreeBlock(tRecordBlock* block);

  tRecordBlock* head = nullptr;
  tRecordBlock* current = nullptr;
  tRecordBlock* tail = nullptr;
  // The block FindBlock answered last; forgotten when it is freed.
  mutable tRecordBlock* lastFound = nullptr;
};

// The texts behind long-string fields: the drawing's long-string block and the texts
// the converter stores itself, in one growable area addressed by 32-bit offsets, so
// that every reference stays resolvable whatever the host's address width.
class cLongStringArea {
public:
  // Replaces the area by a long-string block read from the file.
  void Adopt(const QByteArray& block);
  void Reset();
  // The text at offset; empty unless the offset lies inside the area and the text
  // ends inside it.
  const char* Text(std::int32_t offset) const;
  // Appends a NUL-terminated copy; its offset, or -1 when the area would outgrow the
  // offsets.
  std::int32_t Append(const char* text);
  int Size() const { return data.size(); }

private:
  QByteArray data;
};

// The process-wide long-string area (one conversion at a time).
cLongStringArea& LongStrings();

// Keeps the long strings the converter creates while it changes names.
class cLongStringHandler {
public:
  // The offset of the stored copy in the long-string area.
  std::int32_t Store(const char* text);
  void Suspend();
  void Resume();
  int SuspendCount() const { return suspendCount; }

private:
  int suspendCount = 0;
};

cLongStringHandler& LongStringHandler();

// Suspends the long-string handler for its own lifetime, so that every way out of a
// step that changes names resumes it.
class cSuspendedLongStrings {
public:
  cSuspendedLongStrings() { LongStringHandler().Suspend(); }
  ~cSuspendedLongStrings() { LongStringHandler().Resume(); }
  cSuspendedLongStrings(const cSuspendedLongStrings&) = delete;
  cSuspendedLongStrings& operator=(const cSuspendedLongStrings&) = delete;
};

} // namespace Update60Functions

// The record tree check of the oldest drawings: one walk over the records that brings
// the layouts of those versions (wide DOS-character names, texts and buses spread over
// continuation records, devices holding their gates and pad tables, part values in a
// record of their own) to the layout every later update reads, in place, with every
// count of every enclosing record kept exact.
#pragma once

#include "legacy/connecttables.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace Update60Functions {

class DrawingObject;
struct tPrimitive;

// The records that carried the rest of a long text or bus name in the oldest drawings.
enum : int {
  TextContinuationType = 0x32,
  BusContinuationType = 0x3B,
};

// The pin-to-pad connections collected from one device of the old form: the device set
// it became (library and device set numbers, from 1) and its contact map.
struct tDeviceContactMap {
  std::uint16_t library = 0;
  std::uint16_t deviceSet = 0;
  cContactMap map;
};

// The state of one check.
class cRecordTreeCheck {
public:
  explicit cRecordTreeCheck(DrawingObject& drawing) : drawing(drawing) {}

  // Checks record and its subtree; the record after the subtree, or null on failure
  // (shown). size receives the subtree's records after the changes; delta grows by
  // the records inserted less those deleted.
  tPrimitive* CheckRecord(tPrimitive* record, long& size, long& delta);

  // One entry per converted device, in file order.
  std::vector<tDeviceContactMap> deviceContactMaps;
  std::uint16_t libraryCount = 0;
  std::uint16_t deviceCount = 0;
  std::int32_t polygonRank = 0;
  DrawingObject& drawing;

private:
  enum { MaxDepth = 32 };

  tPrimitive* CheckByType(tPrimitive* record, long& size, long& delta);
  bool AtStoreEnd(tPrimitive* record) const;
  // record, or null (shown) at the end of the store.
  tPrimitive* Present(tPrimitive* record);
  // The record after record, shown as missing at the end of the store.
  tPrimitive* Next(tPrimitive* record);
  // The record after record, the end of the store included.
  tPrimitive* After(tPrimitive* record);
  void Delete(tPrimitive* record);
  // The n records after record, each of type, handed to each and then deleted; false
  // (message shown with the drawing's path) when one is missing or of another type.
  bool Continuations(tPrimitive* record, int n, int type, const QString& message,
                     const std::function<void(tPrimitive&)>& each);
  // One group of children, counted by owner's field at offset (32 bits when wide),
  // walked from position; the count follows the changes inside.
  bool WalkGroup(tPrimitive* owner, int offset, bool wide, tPrimitive*& position, long& size, long& delta);
  tPrimitive* CheckDrawing(tPrimitive* record, long& size, long& delta);
  tPrimitive* CheckDevice(tPrimitive* record, long& size, long& delta);
  tPrimitive* CheckPart(tPrimitive* record, long& size, long& delta);
  tPrimitive* CheckText(tPrimitive* record, long& delta);
  tPrimitive* CheckBus(tPrimitive* record, long& size, long& delta);

  int depth = 0;
};

// Gives parts of a schematic without a value (and without a user value) their
// device's full name up to its first "@". Always true.
bool SetPartValues(cRecordTreeCheck& check);

// The connections collected from old devices written into the device sets' tables;
// false (shown) when they do not correspond one to one.
bool CheckPinPadConnections(cRecordTreeCheck& check);
// Identical library objects merged, objects sharing a name renamed. Always true.
bool ResolveDuplicateLibraryNames(cRecordTreeCheck& check);

// A byte of the DOS character set as its Latin-1 code; the characters Latin-1 lacks
// take the codes 128 to 159.
unsigned char Cp850ToLatin1(unsigned char code);
// The characters of an old name field up to its first NUL or width, through the DOS
// table (a leading 0x7F is a character like any other).
QByteArray ReadOldName(const tPrimitive& record, int offset, int width);
// The old name re-stored in the same field in the current form, upper-cased if asked.
void RestoreOldName(tPrimitive& record, int offset, int width, bool upper);
// A member of an old bus record (10 bytes at member): name[first..last].
QString FormatOldBusMember(const tPrimitive& record, int member);

} // namespace Update60Functions

/*
 * Walks the record tree of an old drawing once, depth first, and rewrites records in place to the
 * current layout. CheckRecord guards the nesting depth and hands over to CheckByType, which
 * converts a record and sends its children back through CheckRecord, mostly by way of WalkGroup.
 * Two numbers travel up from each call: the size of the finished subtree and the net change in
 * records, which owners add to their own counts. On its way the walk gathers library and device
 * set numbers and pin connections in the check object. CheckRecordTree runs it first, because the
 * later steps work on what it converted and collected.
 */
#include "legacy/recordcheck.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/memorymanager.h"
#include "legacy/recordlayouts.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "messages.h"

#include <QChar>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

namespace Update60Functions {

namespace {

// The upper half of the DOS table; the lower half maps to itself.
// clang-format off
const unsigned char cp850UpperHalf[128] = {
    199, 252, 233, 226, 228, 224, 229, 231, 234, 235, 232, 239, 238, 236, 196, 197,
    201, 230, 198, 244, 246, 242, 251, 249, 255, 214, 220, 248, 163, 216, 215, 159,
    225, 237, 243, 250, 241, 209, 170, 186, 191, 174, 172, 189, 188, 161, 171, 187,
    128, 129, 130, 131, 132, 193, 194, 192, 169, 148, 147, 149, 156, 162, 165, 133,
    134, 135, 136, 137, 138, 139, 227, 195, 150, 157, 151, 152, 153, 154, 155, 164,
    240, 208, 202, 203, 200, 142, 205, 206, 207, 140, 141, 146, 145, 166, 204, 144,
    211, 223, 212, 210, 245, 213, 181, 254, 222, 218, 219, 217, 253, 221, 175, 180,
    173, 177, 143, 190, 182, 167, 247, 184, 176, 168, 183, 185, 179, 178, 158, 160,
};
// clang-format on

// Upper case character by character, each kept where its upper case is no single
// Latin-1 character, so that a name keeps its length and its encoding.
QByteArray UpperLatin1Name(const QByteArray& text)
{
  QByteArray result = text;
  for (int i = 0; i < result.size(); ++i) {
    const QChar upper = QChar(ushort(static_cast<unsigned char>(result[i]))).toUpper();
    // 0xE4 becomes 0xC4, but 0xFF stays as it is, because its upper case is U+0178 and fits no
    // single byte.
    if (upper.unicode() <= 0xFF)
      result[i] = char(upper.unicode());
  }
  return result;
}

QByteArray FieldBytes(const tPrimitive& record, int offset, int width)
{
  return tNameField{offset, width}.Read(record);
}

// Layers whose texts keep the vector font: the signal layers and the two layers of
// the drill symbols.
bool VectorFontLayer(int layer)
{
  return (layer >= 1 && layer <= 16) || layer == 41 || layer == 42;
}

void AddToCheckedU16(tPrimitive& record, int offset, long delta)
{
  // The sum is taken as a signed long, so a negative delta lowers the count: 5 and -2 store 3.
  SetRecordU16(record, offset, std::uint16_t(long(RecordU16(record, offset)) + delta));
}

void AddToCheckedU32(tPrimitive& record, int offset, long delta)
{
  // A negative delta turns into a large unsigned number and the sum wraps modulo 2^32 to the lower
  // count: 10 and -1 store 9.
  SetRecordU32(record, offset, std::uint32_t(RecordU32(record, offset) + std::uint32_t(delta)));
}

} // namespace

unsigned char Cp850ToLatin1(unsigned char code)
{
  return code < 128 ? code : cp850UpperHalf[code - 128];
}

QByteArray ReadOldName(const tPrimitive& record, int offset, int width)
{
  QByteArray text;
  // A field that would reach outside the record reads as an empty name.
  if (offset < 0 || width <= 0 || offset + width > RecordSize)
    return text;
  for (int i = 0; i < width && record.bytes[offset + i]; ++i)
    text += char(Cp850ToLatin1(record.bytes[offset + i]));
  return text;
}

// Reads the whole field before writing over it. It must run only once per field: a second pass
// would send characters that are already Latin-1 through the DOS table again.
void RestoreOldName(tPrimitive& record, int offset, int width, bool upper)
{
  QByteArray text = ReadOldName(record, offset, width);
  if (upper)
    text = UpperLatin1Name(text);
  tNameField{offset, width}.Write(record, text);
}

QString FormatOldBusMember(const tPrimitive& record, int member)
{
  const QString name = QString::fromLatin1(ReadOldName(record, member + 2, 8));
  const int first = record.bytes[member];
  const int last = record.bytes[member + 1];
  // A member is laid out as first index, last index, then eight name bytes. Indexes 0 and 7 with
  // the name D give "D[0..7]"; 255 in either index means a plain name without a range.
  if (name.isEmpty() || first == 255 || last == 255)
    return name;
  return QStringLiteral("%1[%2..%3]").arg(name).arg(first).arg(last);
}

bool cRecordTreeCheck::AtStoreEnd(tPrimitive* record) const
{
  // An end record alone does not prove the end of the store: it is the end only if stepping on
  // from it stays on the same record. Null counts as the end too.
  return !record || (record->IsEndRecord() && drawing.NextRecord(record) == record);
}

tPrimitive* cRecordTreeCheck::Present(tPrimitive* record)
{
  if (AtStoreEnd(record)) {
    // Counts that reach past the records: nothing is there to be checked.
    ShowFirstDataError(TR("Inconsistent data in file %1!").arg(drawing.path));
    return nullptr;
  }
  return record;
}

tPrimitive* cRecordTreeCheck::Next(tPrimitive* record)
{
  return Present(drawing.NextRecord(record));
}

tPrimitive* cRecordTreeCheck::After(tPrimitive* record)
{
  // The record after the last one of the drawing is the end of the store; it is
  // never checked, only handed back to the walk that stops there.
  return drawing.NextRecord(record);
}

void cRecordTreeCheck::Delete(tPrimitive* record)
{
  // The record that followed moves into the deleted one's place, so after this call the caller
  // must look at the same position again instead of stepping on.
  drawing.DeleteRecords(record, 1);
}

// Both sides of the loop move: the owner's count is read anew on each turn because a child may
// shrink or grow it, and sum adds up subtree sizes after their changes. With a count of 5 and a
// first child that is a text with two continuation records, the child reports size 1 and delta -2;
// the count drops to 3, sum is 1, and two records remain. position is left behind the group, where
// the next group of the same owner starts.
bool cRecordTreeCheck::WalkGroup(tPrimitive* owner, int offset, bool wide, tPrimitive*& position, long& size,
                                 long& delta)
{
  const auto count = [owner, offset, wide]() -> long {
    return wide ? long(RecordI32(*owner, offset)) : long(RecordU16(*owner, offset));
  };
  long sum = 0;
  while (sum < count()) {
    long childSize = 0;
    long childDelta = 0;
    position = CheckRecord(position, childSize, childDelta);
    if (!position)
      return false;
    if (wide)
      AddToCheckedU32(*owner, offset, childDelta);
    else
      AddToCheckedU16(*owner, offset, childDelta);
    // Passed on as well, because the enclosing records count these records too.
    delta += childDelta;
    sum += childSize;
  }
  size += count();
  return true;
}

tPrimitive* cRecordTreeCheck::CheckDrawing(tPrimitive* record, long& size, long& delta)
{
  tPrimitive* position = After(record);
  long sum = 0;
  while (sum < long(RecordU16(*record, 2))) {
    long childSize = 0;
    long childDelta = 0;
    position = CheckRecord(position, childSize, childDelta);
    if (!position)
      return nullptr;
    // The total at 4 includes the frame records counted at 2, so a change among them must reach
    // both fields.
    AddToCheckedU16(*record, 2, childDelta);
    AddToCheckedU32(*record, 4, childDelta);
    delta += childDelta;
    sum += childSize;
  }
  // The total also counts the drawing record itself, hence the 1. With 4 frame records and a total
  // of 10 the index starts at 5 and five more records are walked.
  long index = long(RecordU16(*record, 2)) + 1;
  while (index < long(RecordI32(*record, 4))) {
    long childSize = 0;
    long childDelta = 0;
    position = CheckRecord(position, childSize, childDelta);
    if (!position)
      return nullptr;
    AddToCheckedU32(*record, 4, childDelta);
    delta += childDelta;
    index += childSize;
  }
  size = long(RecordI32(*record, 4));
  return position;
}

// Turns one old device into a device set record, a new device record and the gates that were
// already there. Pad tables and foreign records are deleted, the tables after their connections
// have gone into a contact map. For one gate and two pad tables, four records become three: delta
// is -2 for the tables and +1 for the new device.
tPrimitive* cRecordTreeCheck::CheckDevice(tPrimitive* record, long& size, long& delta)
{
  RestoreOldName(*record, 11, 3, true);
  RestoreOldName(*record, 14, 10, true);
  ++deviceCount;
  tDeviceContactMap contacts;
  contacts.library = libraryCount;
  contacts.deviceSet = deviceCount;
  const QString deviceName = QString::fromLatin1(FieldBytes(*record, 14, 10));

  // The original number of children is kept for the loop, since the count in the record drops with
  // each deletion while each old child must still be visited once.
  const long children = RecordU16(*record, 2);
  int gates = 0;
  int pin = 0;
  bool conflictReported = false;
  tPrimitive* position = children > 0 ? Next(record) : nullptr;
  bool kept = false;
  for (long i = 0; i < children; ++i) {
    if (i > 0) {
      // A gate stays and is stepped over; after a deletion the record that followed
      // has taken the deleted one's place.
      position = kept ? Next(position) : Present(position);
    }
    if (!position)
      return nullptr;
    kept = false;
    const int type = position->Type();
    if (type == GateType) {
      ++gates;
      // Pins are numbered from 1 within each gate and run on over its pad tables: ten contacts fit
      // in one table, so the second table after a gate starts with pin 11.
      pin = 0;
      RestoreOldName(*position, 16, 8, true);
      SetRecordU16(*position, 2, 0);
      kept = true;
      continue;
    }
    if (type == PadRefType) {
      for (int offset = 4; offset <= 22; offset += 2) {
        ++pin;
        const int contact = RecordU16(*position, offset);
        // Contact 0 means an unconnected pin. It is skipped only after the pin was counted, or the
        // pins behind it would get wrong numbers.
        if (contact == 0)
          continue;
        int heldGate = 0;
        int heldPin = 0;
        // The first pin to claim a contact keeps it; later claims are dropped, with a single
        // message per device.
        if (contacts.map.Get(contact, heldGate, heldPin) && heldGate != 0) {
          if (!conflictReported)
            AddReportMessage(QString(),
                             TR("Skipping inconsistent pin connections to the same pad in device '%1'!\n"
                                "Please use the CONNECT command to fix this!")
                                 .arg(deviceName));
          conflictReported = true;
          continue;
        }
        contacts.map.Set(contact, gates, pin);
      }
    } else {
      AddReportMessage(
          QString(),
          TR("Skipping inconsistent primitive #%1 in device '%2' (devices can contain only gates)!")
              .arg(type)
              .arg(deviceName));
    }
    Delete(position);
    AddToCheckedU16(*record, 2, -1);
    --delta;
  }
  deviceContactMaps.push_back(contacts);

  // The device becomes a device set with one device of the same package.
  const std::uint16_t package = RecordU16(*record, 8);
  // Package, flags and prefix are copied out before the record is overwritten, because the device
  // set layout uses the same bytes for other fields: the flags move from 10 to 6 and the prefix
  // from 11 to 8.
  const std::uint8_t setFlags = record->bytes[10];
  const QByteArray prefix = FieldBytes(*record, 11, 3);
  tPrimitive set;
  std::memset(set.bytes, 0, sizeof set.bytes);
  set.bytes[0] = DeviceSetType;
  SetRecordU16(set, 2, std::uint16_t(gates));
  SetRecordU16(set, 4, 1);
  set.bytes[6] = setFlags;
  tDeviceSetRec view(set);
  view.SetPrefix(prefix);
  view.SetName(deviceName.toLatin1());
  *record = set;

  // The new device goes directly behind its set and in front of the gates, the order that the
  // returned position below relies on.
  tPrimitive* at = After(record);
  tPrimitive* device = at ? drawing.InsertRecords(at, 1) : nullptr;
  if (!device) {
    ShowOutOfMemory();
    return nullptr;
  }
  std::memset(device->bytes, 0, sizeof device->bytes);
  device->bytes[0] = DeviceType;
  SetRecordU16(*device, 4, package);
  tDeviceRec(*device).SetName(QByteArrayLiteral("''"));
  ++delta;
  size = gates + 2;
  // The gates have moved by one record, so the successor is counted from the new device: past the
  // device itself and its gates, which is three records on for two gates.
  return drawing.LocateRecord(device, gates + 1);
}

tPrimitive* cRecordTreeCheck::CheckPart(tPrimitive* record, long& size, long& delta)
{
  RestoreOldName(*record, 16, 8, true);
  const QByteArray name = FieldBytes(*record, 16, 8);
  QByteArray value;
  std::uint16_t count = RecordU16(*record, 2);
  // Bit 0 says that the value lies in the record right behind the part. That record is included in
  // the part's count, so count and delta both drop when it is deleted.
  if (record->bytes[10] & 0x01) {
    tPrimitive* extension = count ? Next(record) : nullptr;
    if (!extension) {
      // With a count above zero, Next has already shown the error; only the zero case still needs
      // a message.
      if (!count)
        ShowFirstDataError(TR("Inconsistent data in file %1!").arg(drawing.path));
      return nullptr;
    }
    RestoreOldName(*extension, 10, 14, false);
    value = FieldBytes(*extension, 10, 14);
    Delete(extension);
    --count;
    --delta;
  }
  tPrimitive part;
  std::memset(part.bytes, 0, sizeof part.bytes);
  part.bytes[0] = PartType;
  SetRecordU16(part, 2, count);
  SetRecordU16(part, 4, RecordU16(*record, 12));
  SetRecordU16(part, 6, RecordU16(*record, 14));
  // Each old device became a set with exactly one device, so the old device number serves as the
  // set number and the device within it is number 1.
  part.bytes[8] = 1;
  part.bytes[9] = 1;
  part.bytes[10] = record->bytes[10];
  tPartRec view(part);
  view.SetName(name);
  view.SetValue(value);
  *record = part;
  // Looked up only now, after the value record is gone, so that the walk starts at the first
  // remaining child.
  tPrimitive* position = After(record);
  return WalkGroup(record, 2, false, position, size, delta) ? position : nullptr;
}

// Checks and hands over all n records before deleting any, so a wrong type halfway leaves the
// number of records unchanged. The deletions then take the record behind the owner n times, as the
// next one moves up each time. With n of 0 it does nothing and succeeds. Callers must correct
// their counts and delta themselves.
bool cRecordTreeCheck::Continuations(tPrimitive* record, int n, int type, const QString& message,
                                     const std::function<void(tPrimitive&)>& each)
{
  tPrimitive* position = record;
  for (int i = 0; i < n; ++i) {
    position = Next(position);
    if (!position)
      return false;
    if (position->Type() != type) {
      ShowConversionError(message.arg(drawing.path));
      return false;
    }
    each(*position);
  }
  for (int i = 0; i < n; ++i)
    Delete(After(record));
  return true;
}

tPrimitive* cRecordTreeCheck::CheckText(tPrimitive* record, long& delta)
{
  // Byte 2 holds the number of continuation records here and the font in the current layout, so it
  // has to be read before the font is set below. When there are pieces, the text comes from them
  // alone and the record's own text field is not read.
  const int pieces = record->bytes[2];
  if (pieces > 0) {
    QByteArray text;
    const bool joined =
        Continuations(record, pieces, TextContinuationType, TR("Inconsistent text primitive in file %1!"),
                      [&text](tPrimitive& piece) {
                        RestoreOldName(piece, 2, 22, false);
                        text += FieldBytes(piece, 2, 22);
                      });
    if (!joined)
      return nullptr;
    tTextRec(*record).SetText(text);
    record->bytes[2] = 0;
    delta -= pieces;
  } else {
    RestoreOldName(*record, 18, 6, false);
  }
  record->bytes[2] = VectorFontLayer(record->bytes[3]) ? 0 : 1;
  return After(record);
}

tPrimitive* cRecordTreeCheck::CheckBus(tPrimitive* record, long& size, long& delta)
{
  const int pieces = record->bytes[4];
  // The continuation records are part of the count at 2, so a larger number of them is
  // inconsistent and would make the subtraction below wrap.
  if (pieces > RecordU16(*record, 2)) {
    ShowConversionError(TR("Inconsistent bus primitive in file %1!").arg(drawing.path));
    return nullptr;
  }
  QString text = FormatOldBusMember(*record, 14);
  const bool joined = Continuations(record, pieces, BusContinuationType,
                                    TR("Inconsistent bus primitive in file %1!"), [&text](tPrimitive& more) {
                                      if (!text.isEmpty())
                                        text += QLatin1Char(',');
                                      text += FormatOldBusMember(more, 4);
                                      // Byte 16 is the first name byte of the second member; zero
                                      // means that the record holds only one.
                                      if (more.bytes[16] != 0)
                                        text += QLatin1Char(',') + FormatOldBusMember(more, 14);
                                    });
  if (!joined)
    return nullptr;
  // The pieces are gone by now, so the count must be lowered before WalkGroup uses it for the
  // remaining children.
  AddToCheckedU16(*record, 2, -pieces);
  delta -= pieces;
  RestoreOldName(*record, 6, 8, true);
  const QByteArray prefix = FieldBytes(*record, 6, 8);
  if (!prefix.isEmpty())
    text = QString::fromLatin1(prefix) + QLatin1Char(':') + text;
  // Written last, since the name field starts at byte 4 and covers the old piece count, prefix and
  // first member. The prefix BUS with the members A[0..7] and RD gives "BUS:A[0..7],RD".
  tBusRec(*record).SetName(text.toLatin1());
  tPrimitive* next = After(record);
  return WalkGroup(record, 2, false, next, size, delta) ? next : nullptr;
}

tPrimitive* cRecordTreeCheck::CheckRecord(tPrimitive* record, long& size, long& delta)
{
  if (!record)
    return nullptr;
  size = 1;
  if (!Present(record))
    return nullptr;
  // Drawings nest a few levels deep; counts that nest records far deeper are damage,
  // and following them would only exhaust the stack.
  if (depth >= MaxDepth) {
    ShowFirstDataError(TR("Inconsistent data in file %1!").arg(drawing.path));
    return nullptr;
  }
  // Raised only after the early returns above, so each increment is matched by the decrement
  // below.
  ++depth;
  tPrimitive* next = CheckByType(record, size, delta);
  --depth;
  return next;
}

tPrimitive* cRecordTreeCheck::CheckByType(tPrimitive* record, long& size, long& delta)
{
  // Holds for records that are converted without inserting or deleting neighbours; the functions
  // for devices, parts, texts and buses find their successor themselves.
  tPrimitive* next = After(record);
  const auto groups = [this, record, &next, &size,
                       &delta](std::initializer_list<std::pair<int, bool>> fields) {
    // The fields must be listed in the order in which their groups follow in the file, not by
    // offset, because each group starts where the one before it ended.
    for (const auto& field : fields)
      if (!WalkGroup(record, field.first, field.second, next, size, delta))
        return false;
    return true;
  };
  const auto restore = [record](int offset, int width, bool upper) {
    RestoreOldName(*record, offset, width, upper);
  };
  constexpr bool wide = true;
  constexpr bool narrow = false;

  switch (record->Type()) {
  case DrawingType:
    return CheckDrawing(record, size, delta);
  case SkippedType:
  case GridType:
  case WireType:
  case ArcType:
  case CircleType:
  case RectType:
  case JunctionType:
  case HoleType:
  case ViaType:
  case PinRefType:
  case ConnectType:
    return next;
  case LayerType:
    restore(15, 9, false);
    return next;
  case SchematicType:
    return groups({{4, wide}, {8, wide}}) ? next : nullptr;
  case LibraryType:
    restore(16, 8, false);
    // Numbers libraries from 1 and restarts the device numbers, so that a contact map names its
    // device set by the pair.
    ++libraryCount;
    deviceCount = 0;
    return groups({{4, wide}, {8, wide}, {12, wide}}) ? next : nullptr;
  case DeviceLibraryType:
  case SymbolLibraryType:
  case MacroLibraryType:
    restore(16, 8, false);
    return groups({{4, wide}}) ? next : nullptr;
  case SheetType:
    return groups({{2, narrow}, {12, wide}, {16, wide}, {20, wide}}) ? next : nullptr;
  case BoardType:
    if (!groups({{12, wide}, {2, narrow}, {16, wide}}))
      return nullptr;
    // Set after the other groups, so that signal polygons get rank 1 whatever rank the packages
    // left behind.
    polygonRank = 1;
    return groups({{20, wide}}) ? next : nullptr;
  case SignalType:
  case SymbolType:
  case NetType:
    restore(16, 8, true);
    return groups({{2, narrow}}) ? next : nullptr;
  case MacroType: {
    restore(16, 8, true);
    const QByteArray name = FieldBytes(*record, 16, 8);
    const std::uint16_t count = RecordU16(*record, 2);
    // The old name began at byte 16, inside the current description field (13 to 17). Clearing the
    // record keeps leftovers of the name from being read as a description; only the count of
    // children and the name are put back.
    std::memset(record->bytes, 0, sizeof record->bytes);
    record->bytes[0] = MacroType;
    record->bytes[1] = 0x80;
    SetRecordU16(*record, 2, count);
    tMacroRec(*record).SetName(name);
    polygonRank = 7;
    return groups({{2, narrow}}) ? next : nullptr;
  }
  case SegmentType:
  case ElementType:
  case InstanceType:
    return groups({{2, narrow}}) ? next : nullptr;
  case PolygonType:
    // Replaces bits 1 to 3 and keeps the other flags: rank 7 sets 0x0E, rank 1 sets 0x02.
    record->bytes[19] = std::uint8_t((record->bytes[19] & ~0x0Eu) | ((unsigned(polygonRank) & 0x07u) << 1));
    return groups({{2, narrow}}) ? next : nullptr;
  case PadType:
  case SmdType: {
    restore(16, 8, true);
    const QByteArray name = FieldBytes(*record, 16, 8);
    const std::uint8_t shape = record->bytes[2];
    const std::uint8_t layer = record->bytes[3];
    std::uint16_t value14 = RecordU16(*record, 14);
    tPrimitive rebuilt;
    std::memset(rebuilt.bytes, 0, sizeof rebuilt.bytes);
    rebuilt.bytes[0] = std::uint8_t(record->Type());
    if (record->Type() == PadType) {
      rebuilt.bytes[2] = shape;
      // Long and offset pads held their diameter unhalved.
      if (shape == 3 || shape == 4)
        value14 = std::uint16_t(value14 / 2);
    } else {
      rebuilt.bytes[3] = layer;
    }
    // Bytes 4 to 13 keep their meaning: the position and the drill, or the first size of an smd.
    // The bytes of the old name at 16 to 18 now hold rotation and flags and stay zero.
    std::memcpy(rebuilt.bytes + 4, record->bytes + 4, 10);
    SetRecordU16(rebuilt, 14, value14);
    tNameField{19, 5}.Write(rebuilt, name);
    *record = rebuilt;
    return next;
  }
  case PinType:
    restore(14, 10, true);
    return next;
  case ElementExtType:
    restore(2, 8, true);
    restore(10, 14, false);
    return next;
  case TextType:
    return CheckText(record, delta);
  case LabelType:
    record->bytes[2] = 1;
    return next;
  case RelNamType:
  case RelValType:
    record->bytes[2] = VectorFontLayer(record->bytes[3]) ? 0 : 1;
    return next;
  case DeviceType:
    return CheckDevice(record, size, delta);
  case PartType:
    return CheckPart(record, size, delta);
  case BusType:
    return CheckBus(record, size, delta);
  // Gates, pad tables and continuation records also end here when they turn up outside the device,
  // text or bus that would have consumed them.
  default:
    ShowConversionError(TR("Unknown primitive #%1 in file %2!").arg(record->Type()).arg(drawing.path));
    return nullptr;
  }
}

bool SetPartValues(cRecordTreeCheck& check)
{
  SchematicObject* schematic = check.drawing.GetSchematic();
  if (!schematic)
    return true;
  SheetObject sheet;
  for (bool sheetFound = schematic->FirstSheet(sheet); sheetFound; sheetFound = sheet.Next()) {
    PartObject part;
    for (bool partFound = sheet.FirstPart(part); partFound; partFound = part.Next()) {
      if (!tPartRec::ValueField().Read(*part.record).isEmpty())
        continue;
      DeviceObject device;
      // Parts whose device cannot be found keep their empty value.
      if (!part.ResolveReference(part, device) || !device.record)
        continue;
      AnyObject* set = device.owner;
      if (set && set->record && (tDeviceSetRec(*set->record).SetFlags() & DeviceSetUserValue))
        continue;
      const QString technology = TechnologyNames(*device.record, device.scratch ? device.scratch : 1);
      QString value = DeviceFullName(device, technology);
      // A full name of AB@1 gives the value AB.
      const int at = value.indexOf(QLatin1Char('@'));
      if (at >= 0)
        value.truncate(at);
      part.SetValue(value);
    }
  }
  return true;
}

bool CheckRecordTree(tUpdateProgress&, DrawingObject& drawing)
{
  const cSuspendedLongStrings suspended;
  if (!drawing.record)
    return false;
  cRecordTreeCheck check(drawing);
  long size = 0;
  long delta = 0;
  // The walk changes records in place and undoes nothing, so a false result can leave the drawing
  // partly converted.
  if (!check.CheckRecord(drawing.record, size, delta))
    return false;
  if (!CheckPinPadConnections(check))
    return false;
  ResolveDuplicateLibraryNames(check);
  // Comes after the duplicate names are resolved, so that part values are built from the final
  // names.
  return SetPartValues(check);
}

} // namespace Update60Functions

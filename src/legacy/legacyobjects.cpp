/*
 * Presents a flat run of fixed-size records as a tree of typed objects, each a movable view made
 * of a head record, an owner and a position. Counters in the head records give the length of a
 * subtree, so a walk moves from sibling to sibling by adding run lengths. Requests to move, insert
 * or delete records climb the owner chain to the drawing, and the change in length climbs the same
 * way so that counters stay in step with the store. References by number climb too, until an owner
 * knows the referrer's type; the target then gets its own copies of the owners used on the way.
 */
#include "legacy/legacyobjects.h"

#include "kelvoassert.h"
#include "legacy/legacyrules.h"
#include "legacy/updatereport.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>
#include <new>

namespace Update60Functions {

namespace {

// The class of the object for a record type, placed into a scanner's storage.
using tPlaceLegacyObject = AnyObject* (*)(void* storage);

template <class T> AnyObject* PlaceLegacyObjectOf(void* storage)
{
  // RecordScanner builds whichever class a record type asks for in one reused storage, so a class
  // that gained a data member would need more room than the others. The build stops here instead.
  static_assert(sizeof(T) == sizeof(PlainObject), "object classes add no members");
  static_assert(alignof(T) == alignof(PlainObject), "object classes share one alignment");
  return new (storage) T;
}

// Indexed by record type. Slots that are not filled stay null, and HasObjectClass reads null as a
// type without a class; its upper bound of 70 has to match the array size.
struct tObjectClassTable {
  std::array<tPlaceLegacyObject, 70> entries{};

  tObjectClassTable()
  {
    // A drawing record inside a region is damaged data: a one-record object.
    entries[DrawingType] = PlaceLegacyObjectOf<PlainObject>;
    entries[GridType] = PlaceLegacyObjectOf<GridObject>;
    entries[LayerType] = PlaceLegacyObjectOf<LayerObject>;
    entries[SchematicType] = PlaceLegacyObjectOf<SchematicObject>;
    entries[LibraryType] = PlaceLegacyObjectOf<LibraryObject>;
    entries[DeviceLibraryType] = PlaceLegacyObjectOf<DeviceLibraryObject>;
    entries[SymbolLibraryType] = PlaceLegacyObjectOf<SymbolLibraryObject>;
    entries[MacroLibraryType] = PlaceLegacyObjectOf<MacroLibraryObject>;
    entries[SheetType] = PlaceLegacyObjectOf<SheetObject>;
    entries[BoardType] = PlaceLegacyObjectOf<BoardObject>;
    entries[SignalType] = PlaceLegacyObjectOf<SignalObject>;
    entries[SymbolType] = PlaceLegacyObjectOf<SymbolObject>;
    entries[MacroType] = PlaceLegacyObjectOf<MacroObject>;
    entries[NetType] = PlaceLegacyObjectOf<NetObject>;
    entries[SegmentType] = PlaceLegacyObjectOf<SegmentObject>;
    entries[PolygonType] = PlaceLegacyObjectOf<PolygonObject>;
    entries[WireType] = PlaceLegacyObjectOf<WireObject>;
    // Arcs have no class of their own: this slot holds the same placer as the wire slot.
    entries[ArcType] = PlaceLegacyObjectOf<WireObject>;
    entries[CircleType] = PlaceLegacyObjectOf<CircleObject>;
    entries[RectType] = PlaceLegacyObjectOf<RectObject>;
    entries[JunctionType] = PlaceLegacyObjectOf<JunctionObject>;
    entries[HoleType] = PlaceLegacyObjectOf<HoleObject>;
    entries[ViaType] = PlaceLegacyObjectOf<ViaObject>;
    entries[PadType] = PlaceLegacyObjectOf<PadObject>;
    entries[SmdType] = PlaceLegacyObjectOf<SmdObject>;
    entries[PinType] = PlaceLegacyObjectOf<PinObject>;
    entries[GateType] = PlaceLegacyObjectOf<GateObject>;
    entries[ElementType] = PlaceLegacyObjectOf<ElementObject>;
    entries[InstanceType] = PlaceLegacyObjectOf<InstanceObject>;
    entries[TextType] = PlaceLegacyObjectOf<TextObject>;
    entries[LabelType] = PlaceLegacyObjectOf<LabelObject>;
    entries[RelNamType] = PlaceLegacyObjectOf<RelNamObject>;
    entries[RelValType] = PlaceLegacyObjectOf<RelValObject>;
    entries[DeviceType] = PlaceLegacyObjectOf<DeviceObject>;
    entries[DeviceSetType] = PlaceLegacyObjectOf<DeviceSetObject>;
    entries[PartType] = PlaceLegacyObjectOf<PartObject>;
    entries[BusType] = PlaceLegacyObjectOf<BusObject>;
    entries[PadRefType] = PlaceLegacyObjectOf<PadRefObject>;
    entries[PinRefType] = PlaceLegacyObjectOf<PinRefObject>;
    entries[ConnectType] = PlaceLegacyObjectOf<ConnectObject>;
    entries[RelParType] = PlaceLegacyObjectOf<RelParObject>;
    entries[RelGatType] = PlaceLegacyObjectOf<RelGatObject>;
    entries[AttributeType] = PlaceLegacyObjectOf<AttributeObject>;
    entries[AttrDefType] = PlaceLegacyObjectOf<AttrDefObject>;
    entries[FrameType] = PlaceLegacyObjectOf<FrameObject>;
    entries[RelXrfType] = PlaceLegacyObjectOf<RelXrfObject>;
  }
};

const tObjectClassTable& ObjectClassTable()
{
  // Built on the first call and shared afterwards, so no static initialisation order has to be
  // kept.
  static const tObjectClassTable table;
  return table;
}

// A null record counts as zero. That lets the length methods work on an unbound object:
// MultipleObject::RecordCount, for example, then gives 1 and ChildRecordCount gives 0.
std::uint16_t CounterU16(const tPrimitive* record, int offset)
{
  return record ? RecordU16(*record, offset) : 0;
}

std::uint32_t CounterU32(const tPrimitive* record, int offset)
{
  return record ? RecordU32(*record, offset) : 0;
}

// delta may be negative. The sum is cut to 16 bits: 5 with -2 gives 3, but 0 with -1 gives 65535,
// so a caller must not take away more than the counter holds.
void AddToCounterU16(tPrimitive& record, int offset, long delta)
{
  SetRecordU16(record, offset, std::uint16_t(long(RecordU16(record, offset)) + delta));
}

// The sum is formed in 64 bits, so a counter above 2147483647 keeps its value even where long has
// 32 bits. The result is cut back to 32 bits.
void AddToCounterU32(tPrimitive& record, int offset, long delta)
{
  SetRecordU32(record, offset, std::uint32_t(std::int64_t(RecordU32(record, offset)) + delta));
}

// Case is ignored, so a search for "gnd" finds "GND". The Equals methods compare names exactly
// instead.
bool SameLegacyName(const QString& stored, const QString& text)
{
  return stored.compare(text, Qt::CaseInsensitive) == 0;
}

// Walks one section: child moves on by its run while the section's counter holds it.
bool NextInLegacySection(AnyObject& owner, AnyObject& child, std::uint32_t sectionRecords)
{
  // recordIndex is the child's place in its section, counted from 1. In a section of 5 records a
  // child at 1 with a run of 3 moves to 4, since 4 fits in 5. From there a run of 2 would lead to
  // 6, so the walk ends.
  const long d = child.RecordCount();
  if (d < 1 || long(sectionRecords) < child.recordIndex + d)
    return false;
  tPrimitive* next = owner.MoveRecord(child.record, d);
  if (!next)
    return false;
  // The child changes only once the new record is known, so after a false result it still shows
  // the last item of the section.
  child.record = next;
  child.recordIndex += d;
  ++child.ordinal;
  return true;
}

// Binds object to the record skip records after owner's and checks its counter.
bool BindLegacySection(AnyObject& owner, AnyObject& object, std::int64_t counter, long skip)
{
  // Binding comes first because it resets ordinal and recordIndex to 1 and drops any pending
  // record. It also points object at the owner's record, which is why the empty case below has to
  // clear it.
  object.BindToOwner(&owner);
  if (!owner.record || counter < 1) {
    object.record = nullptr;
    return false;
  }
  object.record = owner.MoveRecord(owner.record, skip);
  return object.record != nullptr;
}

// found is the result of the First method that placed object, so the search starts at the first
// item and takes linear time. Ordinals in these walks start at 1, so number 0 finds nothing. After
// a failed search object rests on the last item reached.
bool FindLegacyOrdinal(AnyObject& object, bool found, int number)
{
  while (found) {
    if (object.ordinal == number)
      return true;
    found = object.Next();
  }
  return false;
}

// control is 1 for an attribute name, 4 for a technology name, and 2 or 3 for the two kinds of
// attribute value. The text does not include it.
struct tLegacyTechnologyItem {
  char control;
  QByteArray text;
};

// A technology field whose first byte is 1 (an attribute name) or 4 (a technology)
// holds items: a control byte and the text up to the next byte below 5.
bool IsLegacyItemForm(const QByteArray& field)
{
  return !field.isEmpty() && (field[0] == 1 || field[0] == 4);
}

// The byte at the start of an item is taken as its control byte without a test, so callers check
// the form of the field first. The bytes 1 'A' 4 'X' 2 '5' give the items (1, "A"), (4, "X") and
// (2, "5"). Two control bytes in a row give an item with empty text.
std::vector<tLegacyTechnologyItem> LegacyTechnologyItems(const QByteArray& field)
{
  std::vector<tLegacyTechnologyItem> items;
  for (int i = 0; i < field.size();) {
    int end = i + 1;
    // The cast matters where char is signed: a Latin-1 byte of 0x80 or more would compare as
    // negative and cut the text short.
    while (end < field.size() && std::uint8_t(field[end]) >= 5)
      ++end;
    items.push_back({field[i], field.mid(i + 1, end - i - 1)});
    i = end;
  }
  return items;
}

// The technology names of a device in order. In the item form they are the texts of
// the technology items; otherwise each name is 7-bit characters whose last one has
// bit 7 set (a lone 0x80 is the empty name). A damaged field whose last name lacks
// its end bit still gives that name.
QList<QByteArray> LegacyTechnologyList(const QByteArray& field, bool& itemForm)
{
  QList<QByteArray> names;
  itemForm = IsLegacyItemForm(field);
  if (itemForm) {
    for (const tLegacyTechnologyItem& item : LegacyTechnologyItems(field))
      if (item.control == 4)
        names.append(item.text);
    return names;
  }
  QByteArray name;
  bool open = false;
  for (char byte : field) {
    // The bytes 'A', 0xC2, 0x80 give two names: 'A' and then 'B' with bit 7 set make "AB", and the
    // lone 0x80 adds no character and closes an empty name.
    if (byte & 0x7F)
      name.append(char(byte & 0x7F));
    open = true;
    if (std::uint8_t(byte) & 0x80) {
      names.append(name);
      name.clear();
      open = false;
    }
  }
  if (open)
    names.append(name);
  return names;
}

} // namespace

bool HasObjectClass(int type)
{
  // The range is tested before the table is read, because type comes straight from a record and
  // may hold a number past the last slot.
  return type >= 0 && type < 70 && ObjectClassTable().entries[size_t(type)] != nullptr;
}

// n from 1 picks one name, and a number past the end gives a null string. Any n below 1 gives all
// names joined by spaces.
QString TechnologyNames(const tPrimitive& device, int n)
{
  bool itemForm = false;
  const QList<QByteArray> names = LegacyTechnologyList(tDeviceRec::TechnologiesField().Read(device), itemForm);
  if (n >= 1)
    return n <= names.size() ? QString::fromLatin1(names[n - 1]) : QString();
  QStringList texts;
  // An empty name is written as '' so that it stays visible in the list. In the item form this
  // holds for the first name only: the names "A" and "" give "A ''" in the 7-bit form but "A " in
  // the item form.
  for (int i = 0; i < names.size(); ++i)
    texts.append(names[i].isEmpty() && (!itemForm || i == 0) ? QStringLiteral("''") : QString::fromLatin1(names[i]));
  const QString all = texts.join(QLatin1Char(' '));
  return all.isEmpty() ? QStringLiteral("''") : all;
}

// Names and values are matched by position. With the names TOL and VOLT, then technology A with
// value 5 (control 2) and value 10 (control 3), n = 1 gives TOL as "V5" and VOLT as "C10". The
// leading letter keeps the kind of the value.
std::map<QString, QString> TechnologyAttributes(const tPrimitive& device, int n)
{
  std::map<QString, QString> attributes;
  const QByteArray field = tDeviceRec::TechnologiesField().Read(device);
  if (field.isEmpty() || field[0] != 1)
    return attributes;
  const std::vector<tLegacyTechnologyItem> items = LegacyTechnologyItems(field);
  QStringList names;
  bool namesEnded = false;
  int technologies = 0;
  for (const tLegacyTechnologyItem& item : items) {
    if (item.control == 4)
      ++technologies;
    else if (item.control == 1 && technologies == 0 && !namesEnded) {
      // An empty name item closes the list of names. Names after it, or after the first
      // technology, are not taken.
      if (item.text.isEmpty())
        namesEnded = true;
      else
        names.append(QString::fromLatin1(item.text));
    }
  }
  if (technologies == 0)
    return attributes;
  // Numbers below 1 select the first technology.
  const int wanted = n < 1 ? 1 : n;
  QStringList values;
  int technology = 0;
  for (const tLegacyTechnologyItem& item : items) {
    if (item.control == 4)
      ++technology;
    else if (technology == wanted && (item.control == 2 || item.control == 3))
      values.append(QLatin1Char(item.control == 3 ? 'C' : 'V') + QString::fromLatin1(item.text));
  }
  // A name without a value in this technology still gets an entry, with a null string. emplace
  // does not overwrite, so the first of two equal names keeps its value.
  for (int k = 0; k < names.size(); ++k)
    attributes.emplace(names[k], k < values.size() ? values[k] : QString());
  return attributes;
}

// Gives the whole field as one text, which DeviceObject::Equals compares. The names TOL and VOLT,
// then technology A with value 5 (control 2) and value 10 (control 3), give "A (TOL:5) (VOLT=10)
// ", trailing space included.
QString TechnologyText(const tPrimitive& device)
{
  const QByteArray field = tDeviceRec::TechnologiesField().Read(device);
  if (!IsLegacyItemForm(field))
    return TechnologyNames(device, 0);
  QString result;
  QStringList names;
  int index = 0;
  for (const tLegacyTechnologyItem& item : LegacyTechnologyItems(field)) {
    const QString text = QString::fromLatin1(item.text);
    if (item.control == 1) {
      names.append(text);
    } else if (item.control == 2 || item.control == 3) {
      // The three texts go into one arg call, which fills all places at once. With chained calls a
      // "%2" inside an attribute name would be taken for a place to fill.
      result += QStringLiteral("(%1%2%3) ").arg(index < names.size() ? names[index] : QString(),
                                                 item.control == 2 ? QStringLiteral(":") : QStringLiteral("="), text);
      ++index;
    } else if (item.control == 4) {
      result += (text.isEmpty() ? QStringLiteral("''") : text) + QLatin1Char(' ');
      // Each technology lists its values from the first name again.
      index = 0;
    }
  }
  return result;
}

// The set's name is a pattern: '*' takes the technology and '?' the variant, and a part without
// its mark is appended. Set "74*00?" with technology "LS" and variant "N" gives "74LS00N"; set "R"
// with "X" and "Y" gives "RXY". A device outside a device set gives just its own name.
QString DeviceFullName(DeviceObject& device, const QString& technology)
{
  if (!device.record)
    return QString();
  const QString own = device.FieldText(tDeviceRec::NameField());
  if (!device.owner || device.owner->RecordType() != DeviceSetType)
    return own;
  QString name = device.owner->GetName();
  const int star = name.indexOf(QLatin1Char('*'));
  if (star >= 0)
    name.replace(star, 1, technology);
  else
    name += technology;
  // The stored text '' stands for an empty variant and must not appear in the full name.
  const QString variant = own == QLatin1String("''") ? QString() : own;
  const int question = name.indexOf(QLatin1Char('?'));
  if (question >= 0)
    name.replace(question, 1, variant);
  else
    name += variant;
  return name;
}

// AnyObject.

AnyObject::~AnyObject() = default;

// Climbs until DrawingObject answers from the store. An object whose chain does not end there gets
// null, so it cannot move to another record.
tPrimitive* AnyObject::LocateRecord(tPrimitive* from, long n)
{
  return owner ? owner->LocateRecord(from, n) : nullptr;
}

tPrimitive* AnyObject::InsertRecords(tPrimitive* at, long n)
{
  return owner ? owner->InsertRecords(at, n) : nullptr;
}

void AnyObject::DeleteRecords(tPrimitive* at, long n)
{
  if (owner)
    owner->DeleteRecords(at, n);
}

// ChildDeleting runs while the child's records are still in place, so an override can read them.
void AnyObject::DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at)
{
  ChildDeleting(child);
  RemoveChild(child, keepSelf, at);
}

// Deletes the child's run and leaves the child ready for a loop to go on: the next call of Next
// gives the sibling that followed. The parent's counters, and those above it, are updated through
// ChildRecordsChanged.
void AnyObject::RemoveChild(AnyObject& child, bool keepSelf, tPrimitive* at)
{
  if (!child.record || !record)
    return;
  const long n = child.RecordCount();
  if (n < 1)
    return;
  // A run that a damaged counter stretches past the end of the store cannot be
  // deleted: the counters stay as the store is.
  if (!LocateRecord(at ? at : child.record, n)) {
    // A count of 0 makes CheckAdvance show the data error; nothing advances here.
    CheckAdvance(0);
    return;
  }
  if (!at) {
    // With no place given, the 16-bit counter at offset 2 is lowered here. MultipleObject,
    // SubLibraryObject and DrawingObject pass the place themselves, because their
    // ChildRecordsChanged keeps the counters and the run would otherwise be taken off twice.
    at = child.record;
    AddToCounterU16(*record, 2, -n);
  }
  // ChildRecordsChanged still asks the child for its type and run length after the records are
  // gone, so the head record is kept in a local copy.
  tPrimitive local = *child.record;
  const long firstIndex = child.recordIndex;
  tPrimitive* old = child.record;
  if (child.Next()) {
    // The sibling has to be found before the deletion, while the counters still fit the store, but
    // its slot after it is what counts. A child at index 4 with 3 records and its next sibling at
    // 9 gives distance 2: once the run is closed up, the sibling lies 2 records after the old
    // place, at index 6.
    const long distance = child.recordIndex - firstIndex - n;
    child.pendingRecord = distance >= 0 ? MoveRecord(old, distance) : nullptr;
    // Next has already counted one further, but the sibling takes over the number of the deleted
    // child.
    --child.ordinal;
    child.recordIndex -= n;
  } else {
    child.pendingRecord = nullptr;
  }
  // The owner is cleared below, so it is kept here for Next to restore along with the pending
  // record.
  child.pendingOwner = child.owner;
  child.record = &local;
  DeleteRecords(at, n);
  ChildRecordsChanged(child, -n, true);
  // The record must not go on pointing at the local copy after the return. With owner cleared as
  // well, the child is unbound until Next picks up the pending record.
  child.record = nullptr;
  child.owner = nullptr;
  // This may cascade: a parent left empty is deleted by its own owner, which then tests itself.
  // keepSelf stops it for callers that still need the parent.
  if (!keepSelf)
    RemoveIfEmpty();
}

void AnyObject::RemoveIfEmpty()
{
  if (IsEmpty() && owner && record)
    owner->DeleteChild(*this, false, nullptr);
}

// Each owner above sees its own direct child as the changed one, which lets it pick the right
// section counter. removing turns false on the way up, since only the innermost parent has lost a
// whole child.
void AnyObject::ChildRecordsChanged(AnyObject&, long delta, bool)
{
  MarkChanged();
  if (owner)
    owner->ChildRecordsChanged(*this, delta, false);
}

void AnyObject::ChildDeleting(AnyObject&) {}

// Works on the object's whole run, children included. A bit given in both set and clear ends up
// cleared.
void AnyObject::SetRecordFlags(int set, int clear)
{
  const long n = RecordCount();
  tPrimitive* at = record;
  for (long i = 0; at && i < n; ++i) {
    at->bytes[1] = std::uint8_t((at->bytes[1] | set) & ~clear);
    if (i + 1 < n)
      at = MoveRecord(at, 1);
  }
}

long AnyObject::RecordCount() const
{
  return 1;
}

// By default this is the object's own record. FirstChild does not scan it, because the default
// child count is 0.
tPrimitive* AnyObject::FirstChildRecord()
{
  return record;
}

long AnyObject::ChildRecordCount() const
{
  return 0;
}

// The number of records that FirstChild and NextSibling may scan by type. Owners with counted
// sections give less than ChildRecordCount, as those sections are walked by their own counters.
long AnyObject::ScanRecordCount() const
{
  return ChildRecordCount();
}

// Compares two runs record by record, so both must have the same length and order. An object
// without a record equals nothing, not even another one without a record.
bool AnyObject::Equals(AnyObject& other)
{
  const long n = RecordCount();
  if (!record || !other.record || n != other.RecordCount() || n < 1)
    return false;
  tPrimitive* a = record;
  tPrimitive* b = other.record;
  for (long i = 0; i < n; ++i) {
    if (!a || !b || !GetRecVirt(a)->IsEqual(*b))
      return false;
    if (i + 1 < n) {
      a = MoveRecord(a, 1);
      b = other.MoveRecord(b, 1);
    }
  }
  return true;
}

// Each class handles the referrer types it knows and passes the rest to its owner. False at the
// top means that no owner could resolve the reference.
bool AnyObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  return owner ? owner->ResolveReference(referrer, target) : false;
}

bool AnyObject::ResolveAlternate(AnyObject& referrer, AnyObject& target)
{
  return owner ? owner->ResolveAlternate(referrer, target) : false;
}

// With a name field the stored text decides, not what an override of GetName may build from it.
bool AnyObject::HasName(const QString& text)
{
  if (const tNameField* field = NameField())
    return record && SameLegacyName(FieldText(*field), text);
  return SameLegacyName(GetName(), text);
}

QString AnyObject::GetName()
{
  const tNameField* field = NameField();
  return field && record ? FieldText(*field) : QString();
}

QString AnyObject::GetValue()
{
  return QString();
}

QString AnyObject::GetDescription()
{
  return QString();
}

bool AnyObject::IsEmpty() const
{
  return record == nullptr;
}

bool AnyObject::IsLocked() const
{
  return false;
}

bool AnyObject::IsSmashed() const
{
  return false;
}

bool AnyObject::Next()
{
  // Set by RemoveChild after a deletion. The ordinal and index were already adjusted there, so
  // only record and owner have to be taken over.
  if (pendingRecord) {
    record = pendingRecord;
    owner = pendingOwner;
    pendingRecord = nullptr;
    return true;
  }
  return owner ? owner->NextSibling(*this) : false;
}

// Steps over siblings of other types by their run lengths until one of the child's type comes.
// With 6 records to scan, a child at 1 with 2 records and another type at 3 with 3 records lead to
// index 6, the last place still allowed. The child is changed only on success.
bool AnyObject::NextSibling(AnyObject& child)
{
  const long size = ScanRecordCount();
  tPrimitive* current = child.record;
  if (!current)
    return false;
  const int type = child.RecordType();
  long index = child.recordIndex;
  RecordScanner scanner(*this);
  while (index < size) {
    AnyObject* object = scanner.ObjectFor(current, index);
    if (!object)
      return false;
    const long count = object->RecordCount();
    if (!CheckAdvance(count))
      return false;
    index += count;
    if (index > size)
      return false;
    current = MoveRecord(current, count);
    if (!current)
      return false;
    if (current->Type() == type) {
      ++child.ordinal;
      child.recordIndex = index;
      child.record = current;
      return true;
    }
  }
  return false;
}

int AnyObject::GetLayer() const
{
  return 0;
}

// Climbs to the drawing, which holds the blocks. A null block is ignored.
void AnyObject::ReleaseBlock(const QByteArray& block)
{
  if (owner && !block.isNull())
    owner->ReleaseBlock(block);
}

void AnyObject::AdoptBlock(const QByteArray& block)
{
  if (owner && !block.isNull())
    owner->AdoptBlock(block);
}

AnyObject* AnyObject::FindAncestor(int type)
{
  for (AnyObject* object = owner; object; object = object->owner)
    if (object->RecordType() == type)
      return object;
  return nullptr;
}

// Every position value is reset, so callers set ordinal, recordIndex, scratch or typeFilter after
// binding, not before. ownerCopy is not touched: copied owners from an earlier KeepOwnerChain stay
// alive until the next one replaces them.
void AnyObject::Bind(AnyObject* newOwner, tPrimitive* newRecord, int newOrdinal)
{
  privateRecord.reset();
  owner = newOwner;
  record = newRecord;
  ordinal = newOrdinal;
  pendingRecord = nullptr;
  pendingOwner = nullptr;
  recordIndex = 1;
  scratch = 0;
  typeFilter = 0;
}

// The object starts on the owner's own record. Callers then move it to a child, or step from there
// as FirstContact does.
void AnyObject::BindToOwner(AnyObject* newOwner)
{
  Bind(newOwner, newOwner ? newOwner->record : nullptr, 1);
}

// Copies the record into memory of the object's own, so later writes through it no longer reach
// the store. A record that is already private is not copied onto itself.
void AnyObject::MakeRecordPrivate()
{
  if (!record)
    return;
  if (!privateRecord)
    privateRecord.reset(new tPrimitive);
  if (record != privateRecord.get())
    *privateRecord = *record;
  record = privateRecord.get();
}

void AnyObject::CopyViewFrom(const AnyObject& other)
{
  record = other.record;
  pendingRecord = other.pendingRecord;
  pendingOwner = other.pendingOwner;
  owner = other.owner;
  ordinal = other.ordinal;
  recordIndex = other.recordIndex;
  scratch = other.scratch;
  typeFilter = other.typeFilter;
  privateRecord.reset();
  // A private record belongs to the other object and goes with it, so this view makes its own
  // copy. Records in the store are simply shared.
  if (other.privateRecord && other.record == other.privateRecord.get())
    MakeRecordPrivate();
}

// Replaces the owners below the drawing with copies held by the object beneath them. Resolvers
// find their target through local lists and sets, and without this the target's owner would dangle
// once they return. With clone the object itself is copied as well; the caller gets a plain
// pointer and owns that copy.
AnyObject* AnyObject::KeepOwnerChain(AnyObject* object, bool clone)
{
  if (!object)
    return nullptr;
  if (clone) {
    AnyObject* copy = object->NewOfSameClass();
    // Without a copy the object itself comes back, and its owners are left as they are.
    if (!copy)
      return object;
    copy->CopyViewFrom(*object);
    object = copy;
  }
  // The walk ends at the drawing object itself: a record of the drawing's type inside
  // a damaged tree is no reason to leave a local owner behind.
  for (AnyObject* at = object; at->owner && !dynamic_cast<DrawingObject*>(at->owner);) {
    AnyObject* above = at->owner;
    // An owner that is already held as a copy is kept, so a second call changes nothing at that
    // level and only climbs on.
    if (at->ownerCopy.get() != above) {
      std::unique_ptr<AnyObject> copy(above->NewOfSameClass());
      if (!copy)
        break;
      // The copy still points to the original's owner, so the next round copies the level above.
      copy->CopyViewFrom(*above);
      at->ownerCopy = std::move(copy);
      at->owner = at->ownerCopy.get();
    }
    at = at->owner;
  }
  return object;
}

// Finds the first child of the type by stepping over the runs of the others. The child is bound
// only on a match, and its index counts from 1 at the first scanned record, as NextSibling
// expects.
bool AnyObject::FirstChild(int type, AnyObject& child)
{
  if (!record)
    return false;
  tPrimitive* current = FirstChildRecord();
  const long size = ScanRecordCount();
  long index = 1;
  RecordScanner scanner(*this);
  while (current && index <= size) {
    AnyObject* object = scanner.ObjectFor(current, index);
    if (!object)
      return false;
    if (object->RecordType() == type) {
      child.BindToOwner(this);
      child.ordinal = 1;
      child.recordIndex = index;
      child.record = current;
      child.typeFilter = type;
      return true;
    }
    const long count = object->RecordCount();
    if (!CheckAdvance(count))
      return false;
    index += count;
    // Behind the last child lies something that belongs to another object, so no step is made past
    // the end.
    if (index <= size)
      current = MoveRecord(current, count);
  }
  return false;
}

// The one way from record to record: a null start, a negative distance and the end of the store
// all give null, so callers need a single test. A distance of 0 gives the start back without a
// look at the store.
tPrimitive* AnyObject::MoveRecord(tPrimitive* from, long n)
{
  if (!from || n < 0)
    return nullptr;
  if (n == 0)
    return from;
  tPrimitive* to = LocateRecord(from, n);
  // The end of the store holds no record to read.
  return to && !to->IsEndRecord() ? to : nullptr;
}

DrawingObject* AnyObject::Drawing()
{
  AnyObject* top = this;
  while (top->owner)
    top = top->owner;
  return top->RecordType() == DrawingType ? dynamic_cast<DrawingObject*>(top) : nullptr;
}

const tNameField* AnyObject::NameField() const
{
  return nullptr;
}

void AnyObject::MarkChanged()
{
  // Sets bit 0x80 of byte 1 and keeps the other flags. ChildRecordsChanged sets it on each owner
  // up to the drawing.
  if (record)
    record->bytes[1] |= 0x80;
}

// A walk adds the run length at each step, so a length below 1 would keep it on the same record
// for ever or send it backwards. The error is shown and the caller ends its walk.
bool AnyObject::CheckAdvance(long count)
{
  if (count >= 1)
    return true;
  DrawingObject* drawing = Drawing();
  ShowFirstDataError(TR("Inconsistent data in file %1!").arg(drawing ? drawing->path : QString()));
  return false;
}

// at names another record to read in place of the object's own, as ElementObject does with its
// extension record.
QString AnyObject::FieldText(const tNameField& field, const tPrimitive* at) const
{
  const tPrimitive* source = at ? at : record;
  return source ? QString::fromLatin1(field.Read(*source)) : QString();
}

// The counted families.

long MultipleObject::RecordCount() const
{
  // The counter leaves out the head record itself, hence the 1: a counter of 4 means a run of 5
  // records.
  return long(CounterU16(record, 2)) + 1;
}

tPrimitive* MultipleObject::FirstChildRecord()
{
  // With a counter of 0 the record after the head belongs to another object, so there is no child
  // to give.
  return CounterU16(record, 2) ? MoveRecord(record, 1) : nullptr;
}

long MultipleObject::ChildRecordCount() const
{
  return CounterU16(record, 2);
}

void MultipleObject::DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at)
{
  ChildDeleting(child);
  // Passing the place keeps RemoveChild from lowering the counter, since ChildRecordsChanged below
  // does that.
  RemoveChild(child, keepSelf, at ? at : child.record);
}

void MultipleObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  if (record)
    AddToCounterU16(*record, 2, delta);
  AnyObject::ChildRecordsChanged(child, delta, removing);
}

// Boards and sheets.

long SectionedObject::RecordCount() const
{
  // The counter at 2 covers the records outside the counted sections; those at 12, 16 and 20 cover
  // one section each, counted in records and not in objects.
  return long(CounterU16(record, 2)) + long(CounterU32(record, 12)) + long(CounterU32(record, 16)) +
         long(CounterU32(record, 20)) + 1;
}

long SectionedObject::ScanRecordCount() const
{
  // Just the records outside the counted sections are scanned by type.
  return CounterU16(record, 2);
}

bool SectionedObject::NextSibling(AnyObject& child)
{
  // An offset of 0 means that the child is in no counted section. The others each hold a single
  // kind of object, so the next one follows directly and needs no type test.
  const int offset = SectionOffset(child.RecordType());
  if (!offset)
    return AnyObject::NextSibling(child);
  return NextInLegacySection(*this, child, CounterU32(record, offset));
}

void SectionedObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  if (record) {
    const int offset = SectionOffset(child.RecordType());
    if (offset)
      AddToCounterU32(*record, offset, delta);
    else
      AddToCounterU16(*record, 2, delta);
  }
  AnyObject::ChildRecordsChanged(child, delta, removing);
}

int BoardObject::SectionOffset(int childType) const
{
  switch (childType) {
  case MacroLibraryType:
    return 12;
  case ElementType:
    return 16;
  case SignalType:
    return 20;
  default:
    return 0;
  }
}

// A board's libraries come before its other children. Counters of 10 at 12, 5 at 2 and 8 at 16 put
// the libraries 1 record after the head, the plain children 11, the elements 16 and the signals
// 24.
tPrimitive* BoardObject::FirstChildRecord()
{
  return MoveRecord(record, long(CounterU32(record, 12)) + 1);
}

long BoardObject::ChildRecordCount() const
{
  return long(CounterU16(record, 2)) + long(CounterU32(record, 16)) + long(CounterU32(record, 20));
}

// An element names its package by library number and package number, and a connection names its
// element by number. Other referrers go on to the owner.
bool BoardObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  if (!referrer.record)
    return false;
  switch (referrer.RecordType()) {
  case ElementType: {
    MacroLibraryObject list;
    const tElementRec element(*referrer.record);
    if (!LibraryByOrdinal(list, element.Library()) || !list.PackageByOrdinal(target, element.Package()))
      return false;
    // The target's owner is the local list, so the copies must be made before it goes.
    KeepOwnerChain(&target, false);
    return true;
  }
  case ConnectType:
    if (!ElementByOrdinal(target, tConnectRec(*referrer.record).Element()))
      return false;
    KeepOwnerChain(&target, false);
    return true;
  default:
    return AnyObject::ResolveReference(referrer, target);
  }
}

QString BoardObject::GetName()
{
  return owner ? owner->GetName() : QString();
}

bool BoardObject::FirstLibrary(AnyObject& library)
{
  return BindLegacySection(*this, library, CounterU32(record, 12), 1);
}

bool BoardObject::FirstElement(AnyObject& element)
{
  return BindLegacySection(*this, element, CounterU32(record, 16), long(CounterU32(record, 12)) + CounterU16(record, 2) + 1);
}

bool BoardObject::FirstSignal(AnyObject& signal)
{
  return BindLegacySection(*this, signal, CounterU32(record, 20), long(CounterU16(record, 2)) + long(CounterU32(record, 12)) + long(CounterU32(record, 16)) + 1);
}

bool BoardObject::LibraryByOrdinal(AnyObject& library, int number)
{
  return FindLegacyOrdinal(library, FirstLibrary(library), number);
}

bool BoardObject::ElementByOrdinal(AnyObject& element, int number)
{
  return FindLegacyOrdinal(element, FirstElement(element), number);
}

// Gives the first signal of that name, case ignored. Without a match signal stays on the last one.
bool BoardObject::SignalByName(AnyObject& signal, const QString& name)
{
  for (bool found = FirstSignal(signal); found; found = signal.Next())
    if (signal.HasName(name))
      return true;
  return false;
}

// The counter in the board's record counts records, so the number of signals comes from walking
// them; the last ordinal is the count.
int BoardObject::SignalCount()
{
  SignalObject signal;
  int count = 0;
  for (bool found = FirstSignal(signal); found; found = signal.Next())
    count = signal.ordinal;
  return count;
}

// Unlike a board, a sheet keeps its plain children first. Counters of 5 at 2, 10 at 12 and 4 at 16
// put the parts 6 records after the head, the buses 16 and the nets 20.
int SheetObject::SectionOffset(int childType) const
{
  switch (childType) {
  case PartType:
    return 12;
  case BusType:
    return 16;
  case NetType:
    return 20;
  default:
    return 0;
  }
}

tPrimitive* SheetObject::FirstChildRecord()
{
  return MoveRecord(record, 1);
}

long SheetObject::ChildRecordCount() const
{
  return long(CounterU16(record, 2)) + long(CounterU32(record, 12)) + long(CounterU32(record, 16)) +
         long(CounterU32(record, 20));
}

// A pin reference holds the number of a part on this sheet and the number of an instance within
// that part. The instance is found below the local part, so it needs its own copy of that owner.
bool SheetObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  if (!referrer.record || referrer.RecordType() != PinRefType)
    return AnyObject::ResolveReference(referrer, target);
  const tPinRefRec reference(*referrer.record);
  PartObject part;
  if (!PartByOrdinal(part, reference.Part()))
    return false;
  if (!FindLegacyOrdinal(target, part.FirstChild(InstanceType, target), reference.Instance()))
    return false;
  KeepOwnerChain(&target, false);
  return true;
}

bool SheetObject::FirstPart(AnyObject& part)
{
  return BindLegacySection(*this, part, CounterU32(record, 12), long(CounterU16(record, 2)) + 1);
}

bool SheetObject::FirstBus(AnyObject& bus)
{
  return BindLegacySection(*this, bus, CounterU32(record, 16), long(CounterU32(record, 12)) + CounterU16(record, 2) + 1);
}

bool SheetObject::FirstNet(AnyObject& net)
{
  return BindLegacySection(*this, net, CounterU32(record, 20), long(CounterU16(record, 2)) + long(CounterU32(record, 12)) + long(CounterU32(record, 16)) + 1);
}

bool SheetObject::PartByOrdinal(AnyObject& part, int number)
{
  return FindLegacyOrdinal(part, FirstPart(part), number);
}

// Symbols and packages.

bool SymbolObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  // A pin's request ends here and does not climb to the library.
  if (referrer.RecordType() == PinType)
    return false;
  return AnyObject::ResolveReference(referrer, target);
}

const tNameField* SymbolObject::NameField() const
{
  // Callers get a pointer to the field, so it has to outlive the call. The other NameField methods
  // keep theirs the same way.
  static const tNameField field = tSymbolRec::NameField();
  return &field;
}

QString MacroObject::GetDescription()
{
  return FieldText(tMacroRec::DescriptionField());
}

// Starts on the package's own record with index and ordinal 0, so the first step of
// ContactObject::Next lands on record 1 and the first contact found gets ordinal 1 or, with a
// filter, its place among all contacts.
bool MacroObject::FirstContact(AnyObject& contact, int filter)
{
  if (!record)
    return false;
  contact.BindToOwner(this);
  contact.recordIndex = 0;
  contact.ordinal = 0;
  contact.typeFilter = filter;
  return contact.Next();
}

int MacroObject::ContactCount()
{
  PadObject contact;
  int count = 0;
  for (bool found = FirstContact(contact); found; found = contact.Next())
    count = contact.ordinal;
  return count;
}

const tNameField* MacroObject::NameField() const
{
  static const tNameField field = tMacroRec::NameField();
  return &field;
}

// Device sets.

long DeviceSetObject::RecordCount() const
{
  // The devices come straight after the head and are counted at 4; the other children, gates among
  // them, follow and are counted at 2. With 6 at offset 4 the first of those is 7 records after
  // the head.
  return long(CounterU16(record, 2)) + long(CounterU16(record, 4)) + 1;
}

tPrimitive* DeviceSetObject::FirstChildRecord()
{
  return MoveRecord(record, long(CounterU16(record, 4)) + 1);
}

long DeviceSetObject::ChildRecordCount() const
{
  return CounterU16(record, 2);
}

bool DeviceSetObject::NextSibling(AnyObject& child)
{
  // Devices lie outside the range that ScanRecordCount covers, so they are stepped by their own
  // counter.
  if (child.RecordType() == DeviceType)
    return NextInLegacySection(*this, child, CounterU16(record, 4));
  return AnyObject::NextSibling(child);
}

namespace {

// Pairs two sequences of children of one kind; equal when either has none, or when
// both end together with every pair equal.
template <class T, class First, class Same>
bool LegacyPairwiseEqual(First first, Same same)
{
  T a, b;
  bool moreA = first(0, a);
  bool moreB = first(1, b);
  if (!moreA || !moreB)
    return true;
  while (moreA && moreB) {
    if (!same(a, b))
      return false;
    moreA = a.Next();
    moreB = b.Next();
  }
  // Both must run out in the same step: lists of 2 and 3 items with equal pairs leave one still
  // going and compare as different.
  return moreA == moreB;
}

} // namespace

// The cheap tests come first: type, run length, two bytes of the head, then the texts, compared
// exactly. Gates and devices, which resolve symbols and packages, are compared only when these
// agree.
bool DeviceSetObject::Equals(AnyObject& other)
{
  auto* set = dynamic_cast<DeviceSetObject*>(&other);
  if (!set || !record || !other.record || RecordType() != other.RecordType() || RecordCount() != other.RecordCount())
    return false;
  if (record->bytes[6] != other.record->bytes[6] || record->bytes[7] != other.record->bytes[7])
    return false;
  if (FieldText(tDeviceSetRec::PrefixField()) != other.FieldText(tDeviceSetRec::PrefixField()) ||
      GetDescription() != other.GetDescription() || GetName() != other.GetName())
    return false;
  DeviceSetObject* sets[2] = {this, set};
  GateObject gate;
  if (FirstGate(gate) && set->FirstGate(gate)) {
    const bool gatesEqual = LegacyPairwiseEqual<GateObject>(
        [&sets](int i, GateObject& g) { return sets[i]->FirstGate(g); },
        [](GateObject& a, GateObject& b) { return a.Equals(b); });
    if (!gatesEqual)
      return false;
  }
  return LegacyPairwiseEqual<DeviceObject>([&sets](int i, DeviceObject& d) { return sets[i]->FirstDevice(d); },
                                     [](DeviceObject& a, DeviceObject& b) { return a.Equals(b); });
}

QString DeviceSetObject::GetDescription()
{
  return FieldText(tDeviceSetRec::DescriptionField());
}

bool DeviceSetObject::FirstDevice(AnyObject& device)
{
  return BindLegacySection(*this, device, CounterU16(record, 4), 1);
}

bool DeviceSetObject::FirstGate(AnyObject& gate)
{
  return FirstChild(GateType, gate);
}

// Leaves the device number in the set's scratch and the technology number in the device's, where
// DeviceObject::GetName and GetAttributeValue read it. The device's scratch has to be set after
// the search, since binding resets it to 0.
bool DeviceSetObject::DeviceByOrdinal(AnyObject& device, int number, int technology)
{
  if (!FindLegacyOrdinal(device, FirstDevice(device), number)) {
    scratch = 0;
    return false;
  }
  scratch = number;
  device.scratch = technology;
  return true;
}

bool DeviceSetObject::GateByOrdinal(AnyObject& gate, int number)
{
  if (!FindLegacyOrdinal(gate, FirstGate(gate), number))
    return false;
  KeepOwnerChain(&gate, false);
  return true;
}

const tNameField* DeviceSetObject::NameField() const
{
  static const tNameField field = tDeviceSetRec::NameField();
  return &field;
}

// Signals, nets, buses and polygons.

const tNameField* SignalObject::NameField() const
{
  static const tNameField field = tSignalRec::NameField();
  return &field;
}

int PolygonObject::GetLayer() const
{
  // A polygon keeps its layer in byte 18, while smds, texts and layers have theirs in byte 3.
  return record ? record->bytes[18] : 0;
}

void NetObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  // The counter at 2 follows segments only; a change in a child of another type is just passed on.
  if (record && child.RecordType() == SegmentType)
    AddToCounterU16(*record, 2, delta);
  AnyObject::ChildRecordsChanged(child, delta, removing);
}

const tNameField* NetObject::NameField() const
{
  static const tNameField field = tNetRec::NameField();
  return &field;
}

void BusObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  if (record && child.RecordType() == SegmentType)
    AddToCounterU16(*record, 2, delta);
  AnyObject::ChildRecordsChanged(child, delta, removing);
}

const tNameField* BusObject::NameField() const
{
  static const tNameField field = tBusRec::NameField();
  return &field;
}

// Elements and instances.

tPrimitive* ElementObject::FirstChildRecord()
{
  // The first record after the head is the extension record with name and value, so the children
  // start at the second one.
  return CounterU16(record, 2) ? MoveRecord(record, 2) : nullptr;
}

long ElementObject::ChildRecordCount() const
{
  // The extension record is part of the counter: 4 means that record and 3 children.
  const long w = CounterU16(record, 2);
  return w ? w - 1 : 0;
}

tPrimitive* ElementObject::ExtRecord()
{
  if (!CounterU16(record, 2))
    return nullptr;
  tPrimitive* ext = MoveRecord(record, 1);
  // The type is checked because the record found there may be of another kind in a damaged file.
  // The element then has an empty name and value.
  return ext && ext->Type() == ElementExtType ? ext : nullptr;
}

bool ElementObject::HasName(const QString& text)
{
  return SameLegacyName(GetName(), text);
}

QString ElementObject::GetName()
{
  tPrimitive* ext = ExtRecord();
  return ext ? FieldText(tElementExtRec::NameField(), ext) : QString();
}

QString ElementObject::GetValue()
{
  tPrimitive* ext = ExtRecord();
  return ext ? FieldText(tElementExtRec::ValueField(), ext) : QString();
}

bool ElementObject::IsLocked() const
{
  return record && tElementRec(*record).Locked();
}

bool ElementObject::IsSmashed() const
{
  return record && tElementRec(*record).Smashed();
}

// The request climbs to the part, which finds the gate in its device set. The gate's name is added
// when the set has several gates or the gate's add level is request: part "IC1" with gate "A"
// gives "IC1A", otherwise "IC1". Without a gate the name is a null string.
QString InstanceObject::GetName()
{
  GateObject gate;
  if (!owner || !ResolveReference(*this, gate))
    return QString();
  const QString partName = owner->GetName();
  const bool several = gate.owner && gate.owner->record && (gate.owner->record->bytes[6] & DeviceSetSeveralGates);
  if (several || tGateRec(*gate.record).AddLevel() == AddLevelRequest)
    return partName + gate.GetName();
  return partName;
}

QString InstanceObject::GetValue()
{
  return owner ? owner->GetValue() : QString();
}

bool InstanceObject::IsSmashed() const
{
  return record && tInstanceRec(*record).Smashed();
}

bool InstanceObject::IsPlacementSet() const
{
  return record && tInstanceRec(*record).Placement() != 0;
}

// Devices and parts.

bool DeviceObject::Equals(AnyObject& other)
{
  auto* device = dynamic_cast<DeviceObject*>(&other);
  if (!device || !record || !other.record || RecordType() != other.RecordType() || RecordCount() != other.RecordCount())
    return false;
  if (TechnologyText(*record) != TechnologyText(*other.record) ||
      FieldText(tDeviceRec::NameField()) != other.FieldText(tDeviceRec::NameField()))
    return false;
  MacroObject packageA, packageB;
  const bool hasA = ResolveReference(*this, packageA);
  const bool hasB = device->ResolveReference(*device, packageB);
  // Each device looks up its package through its own owners, so the two may lie in different
  // libraries. Either both have a package with equal records or neither has one. The qualified
  // call compares plain records and passes by any override.
  if (hasA != hasB || (hasA && !packageA.AnyObject::Equals(packageB)))
    return false;
  DeviceObject* devices[2] = {this, device};
  return LegacyPairwiseEqual<PadRefObject>([&devices](int i, PadRefObject& p) { return devices[i]->FirstChild(PadRefType, p); },
                                     [](PadRefObject& a, PadRefObject& b) { return a.AnyObject::Equals(b); });
}

QString DeviceObject::GetName()
{
  // scratch holds the technology number after DeviceSetObject::DeviceByOrdinal. At 0 no technology
  // is chosen, and the stored variant name is given instead of the full name.
  if (!scratch || !owner || !record)
    return FieldText(tDeviceRec::NameField());
  return DeviceFullName(*this, TechnologyNames(*record, scratch));
}

QString DeviceObject::GetDescription()
{
  return owner && owner->RecordType() == DeviceSetType ? owner->GetDescription() : QString();
}

bool DeviceObject::HasName(const QString& text)
{
  return record && SameLegacyName(FieldText(tDeviceRec::NameField()), text);
}

const tNameField* DeviceObject::NameField() const
{
  static const tNameField field = tDeviceRec::NameField();
  return &field;
}

bool PartObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  if (!referrer.record || referrer.RecordType() != InstanceType)
    return AnyObject::ResolveReference(referrer, target);
  // The part's own device is asked of its owners: a part bound to a record of the
  // instance's type would otherwise ask itself for ever.
  DeviceObject device;
  if (!AnyObject::ResolveReference(*this, device))
    return false;
  // The set is a copy held by the local device and goes with it. The gate must therefore have its
  // own copies of the owners before the return.
  auto* set = dynamic_cast<DeviceSetObject*>(device.owner);
  if (!set || !set->GateByOrdinal(target, tInstanceRec(*referrer.record).Gate()))
    return false;
  KeepOwnerChain(&target, false);
  return true;
}

QString PartObject::GetValue()
{
  return FieldText(tPartRec::ValueField());
}

const tNameField* PartObject::NameField() const
{
  static const tNameField field = tPartRec::NameField();
  return &field;
}

// Contacts.

bool ContactObject::Next()
{
  // After a deletion the base class takes over the pending record; otherwise the owner's
  // NextSibling is not used, because pads and smds are walked together.
  if (pendingRecord || !owner)
    return AnyObject::Next();
  const long size = owner->ScanRecordCount();
  while (recordIndex < size) {
    tPrimitive* next = MoveRecord(record, 1);
    if (!next)
      return false;
    record = next;
    ++recordIndex;
    const int type = record->Type();
    if (type == PadType || type == SmdType) {
      // Pads and smds share one numbering, and the filter hides contacts without renumbering the
      // rest: in the order pad, smd, pad, a walk over pads alone gives ordinals 1 and 3.
      // RecordScanner numbers them the same way.
      ++ordinal;
      if (typeFilter == 0 || typeFilter == type)
        return true;
    }
  }
  return false;
}

const tNameField* ContactObject::NameField() const
{
  static const tNameField field = tPadRec::NameField();
  return &field;
}

int PadObject::GetLayer() const
{
  return PadsLayer;
}

int SmdObject::GetLayer() const
{
  return record ? record->bytes[3] : 0;
}

// Texts.

QString TextObject::GetValue()
{
  return FieldText(tTextRec::TextField());
}

int TextObject::GetLayer() const
{
  return record ? record->bytes[3] : 0;
}

QString AttributeObject::GetName()
{
  return record ? QString::fromLatin1(SplitAttributeText(tTextRec::TextField().Read(*record)).name) : QString();
}

QString AttributeObject::GetValue()
{
  if (!record)
    return QString();
  const tAttributeText text = SplitAttributeText(tTextRec::TextField().Read(*record));
  const QString name = QString::fromLatin1(text.name);
  QString value = QString::fromLatin1(text.value);
  // What an instance shows as its attribute's value is what its part, its device or
  // the schematic defines, not what the record kept.
  if (owner && owner->RecordType() == InstanceType && (text.kind == ' ' || text.kind == '='))
    value = GetAttributeValue(*this, true);
  // For the name TOL and the value 5, '=' gives "TOL = 5", '~' gives "TOL" and ' ' gives "5".
  // Other kinds show nothing.
  switch (text.kind) {
  case '=':
    return name + QStringLiteral(" = ") + value;
  case '~':
    return name;
  case ' ':
    return value;
  default:
    return QString();
  }
}

namespace {

// The value of the schematic's attribute definition for the part of that name (or
// "*") and the attribute of that name; a later definition of the same attribute
// replaces an earlier one, as the part's attributes do where they are written.
bool LegacyDefinedValue(AnyObject& schematic, const QByteArray& partName, const QByteArray& name, QByteArray& value)
{
  // value is left as it was when nothing matches. Part and attribute names are compared byte for
  // byte, case included.
  AttrDefObject definition;
  bool found = false;
  for (bool more = schematic.FirstChild(AttrDefType, definition); more; more = definition.Next()) {
    if (tAttrDefRec::PartNameField().Read(*definition.record) != partName)
      continue;
    const tAttributeText split = SplitMatchedAttributeText(tAttrDefRec::DefinitionField().Read(*definition.record));
    if (split.name == name) {
      value = split.value;
      found = true;
    }
  }
  return found;
}

// The value a device's technology field holds for the attribute in technology n:
// the attribute's place among the names picks the value marker in that technology.
bool LegacyDeviceAttributeValue(const tPrimitive& device, int technology, const QByteArray& name, QByteArray& value)
{
  const QByteArray field = tDeviceRec::TechnologiesField().Read(device);
  if (!IsLegacyItemForm(field) || technology < 1)
    return false;
  const QString wanted = QString::fromLatin1(name).toUpper();
  int position = 0;
  int names = 0;
  int technologies = 0;
  int markers = 0;
  for (const tLegacyTechnologyItem& item : LegacyTechnologyItems(field)) {
    if (item.control == 1) {
      ++names;
      if (!position && QString::fromLatin1(item.text) == wanted)
        position = names;
    } else if (item.control == 4) {
      // The next technology begins before enough markers were seen, so the wanted one holds no
      // value for this name.
      if (technologies == technology)
        return false;
      ++technologies;
      markers = 0;
    } else if ((item.control == 2 || item.control == 3) && technologies == technology && position &&
               ++markers == position) {
      value = item.text;
      return true;
    }
  }
  return false;
}

} // namespace

// For an attribute of an instance the first source that has a value wins: the schematic's
// definition for this part, then the device's technology if deviceFallback is set, then the
// definition for "*". The text kept in the record is not among them. An attribute anywhere else
// gives the value from its own record.
QString GetAttributeValue(AttributeObject& attribute, bool deviceFallback)
{
  if (!attribute.record)
    return QString();
  const QByteArray text = tTextRec::TextField().Read(*attribute.record);
  AnyObject* instance = attribute.owner;
  AnyObject* part = instance && instance->RecordType() == InstanceType ? instance->owner : nullptr;
  if (!part || part->RecordType() != PartType)
    return QString::fromLatin1(SplitAttributeText(text).value);
  const QByteArray name = SplitMatchedAttributeText(text).name;
  const QByteArray partName = tPartRec::NameField().Read(*part->record);
  AnyObject* schematic = attribute.FindAncestor(SchematicType);
  QByteArray value;
  if (schematic && LegacyDefinedValue(*schematic, partName, name, value))
    return QString::fromLatin1(value);
  if (deviceFallback) {
    DeviceObject device;
    // device.scratch holds the part's technology number, left there while the part's device was
    // looked up.
    if (part->ResolveReference(*part, device) && LegacyDeviceAttributeValue(*device.record, device.scratch, name, value))
      return QString::fromLatin1(value);
  }
  if (schematic && LegacyDefinedValue(*schematic, QByteArrayLiteral("*"), name, value))
    return QString::fromLatin1(value);
  return QString();
}

// Layers.

bool LayerObject::Next()
{
  if (!AnyObject::Next())
    return false;
  // A layer's ordinal is its layer number, not its place in the walk. Setting it here also
  // replaces the count that a deletion left behind.
  ordinal = GetLayer();
  return true;
}

int LayerObject::GetLayer() const
{
  return record ? record->bytes[3] : 0;
}

const tNameField* LayerObject::NameField() const
{
  static const tNameField field = tLayerRec::NameField();
  return &field;
}

// Schematics.

long SchematicObject::RecordCount() const
{
  if (!record)
    return 1;
  // After the head come the attribute definitions (counter at 12), the libraries (at 4) and the
  // sheets (at 8). Counters of 3, 20 and 9 make a run of 33 records, with the libraries 4 records
  // after the head and the sheets 24.
  return long(RecordI32(*record, 4)) + long(RecordI32(*record, 8)) + long(RecordI32(*record, 12)) + 1;
}

tPrimitive* SchematicObject::FirstChildRecord()
{
  return MoveRecord(record, 1);
}

long SchematicObject::ScanRecordCount() const
{
  return record ? RecordI32(*record, 12) : 0;
}

bool SchematicObject::NextSibling(AnyObject& child)
{
  switch (child.RecordType()) {
  case SheetType:
    // These counters are read as signed numbers. A negative one would turn into a huge section
    // length as unsigned, so it counts as an empty section.
    return NextInLegacySection(*this, child, std::uint32_t(std::max(0, RecordI32(*record, 8))));
  case LibraryType:
    return NextInLegacySection(*this, child, std::uint32_t(std::max(0, RecordI32(*record, 4))));
  default:
    return AnyObject::NextSibling(child);
  }
}

void SchematicObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  if (record) {
    switch (child.RecordType()) {
    case LibraryType:
      AddToCounterU32(*record, 4, delta);
      break;
    case SheetType:
      AddToCounterU32(*record, 8, delta);
      break;
    case AttrDefType:
      AddToCounterU32(*record, 12, delta);
      break;
    default:
      break;
    }
  }
  AnyObject::ChildRecordsChanged(child, delta, removing);
}

// A part holds five facts of its device as numbers, followed in turn here: library, device set,
// device and technology, with the device list taken from the library. Every owner met on the way
// is a local, so the device gets copies of them.
bool SchematicObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  if (!referrer.record || referrer.RecordType() != PartType)
    return AnyObject::ResolveReference(referrer, target);
  const tPartRec part(*referrer.record);
  LibraryObject library;
  DeviceLibraryObject list;
  DeviceSetObject set;
  if (!LibraryByOrdinal(library, part.Library()) || !library.GetDeviceLibrary(list) ||
      !list.DeviceSetByOrdinal(set, part.DeviceSet()) || !set.DeviceByOrdinal(target, part.Device(), part.Technology()))
    return false;
  KeepOwnerChain(&target, false);
  return true;
}

QString SchematicObject::GetName()
{
  return owner ? owner->GetName() : QString();
}

bool SchematicObject::FirstLibrary(AnyObject& library)
{
  if (!record)
    return false;
  return BindLegacySection(*this, library, RecordI32(*record, 4), long(RecordI32(*record, 12)) + 1);
}

bool SchematicObject::FirstSheet(AnyObject& sheet)
{
  if (!record)
    return false;
  return BindLegacySection(*this, sheet, RecordI32(*record, 8), long(RecordI32(*record, 12)) + long(RecordI32(*record, 4)) + 1);
}

bool SchematicObject::LibraryByOrdinal(AnyObject& library, int number)
{
  return FindLegacyOrdinal(library, FirstLibrary(library), number);
}

// Libraries.

long LibraryObject::RecordCount() const
{
  // Up to three lists follow the head: devices (counter at 4), symbols (at 8) and packages (at
  // 12). Counters of 10 and 6 in the first two put the lists 1, 11 and 17 records after the head.
  // A counter of 0 means that the list is absent.
  return long(CounterU32(record, 4)) + long(CounterU32(record, 8)) + long(CounterU32(record, 12)) + 1;
}

void LibraryObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  if (record) {
    switch (child.RecordType()) {
    case DeviceLibraryType:
      AddToCounterU32(*record, 4, delta);
      break;
    case SymbolLibraryType:
      AddToCounterU32(*record, 8, delta);
      break;
    case MacroLibraryType:
      AddToCounterU32(*record, 12, delta);
      break;
    default:
      break;
    }
  }
  AnyObject::ChildRecordsChanged(child, delta, removing);
}

bool LibraryObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  if (!referrer.record)
    return false;
  switch (referrer.RecordType()) {
  case DeviceType: {
    const int package = tDeviceRec(*referrer.record).Package();
    MacroLibraryObject list;
    // Package number 0 means a device without a package, and the request ends here.
    if (!package || !GetPackageLibrary(list) || !list.PackageByOrdinal(target, package))
      return false;
    KeepOwnerChain(&target, false);
    return true;
  }
  case GateType: {
    SymbolLibraryObject list;
    if (!GetSymbolLibrary(list) || !list.SymbolByOrdinal(target, tGateRec(*referrer.record).Symbol()))
      return false;
    KeepOwnerChain(&target, false);
    return true;
  }
  default:
    return AnyObject::ResolveReference(referrer, target);
  }
}

QString LibraryObject::GetDescription()
{
  MacroLibraryObject list;
  return GetPackageLibrary(list) ? list.GetDescription() : QString();
}

// The list takes over the library's number, because binding has set its ordinal to 1. The type
// test catches a record of another kind where the counters place the list.
bool LibraryObject::GetList(AnyObject& list, long skip, std::uint32_t size, int type)
{
  const int number = ordinal;
  if (!BindLegacySection(*this, list, size, skip) || list.RecordType() != type)
    return false;
  list.ordinal = number;
  return true;
}

bool LibraryObject::GetDeviceLibrary(AnyObject& list)
{
  return GetList(list, 1, CounterU32(record, 4), DeviceLibraryType);
}

bool LibraryObject::GetSymbolLibrary(AnyObject& list)
{
  return GetList(list, long(CounterU32(record, 4)) + 1, CounterU32(record, 8), SymbolLibraryType);
}

bool LibraryObject::GetPackageLibrary(AnyObject& list)
{
  return GetList(list, long(CounterU32(record, 4)) + long(CounterU32(record, 8)) + 1, CounterU32(record, 12), MacroLibraryType);
}

const tNameField* LibraryObject::NameField() const
{
  static const tNameField field = tLibraryRec::NameField();
  return &field;
}

long SubLibraryObject::RecordCount() const
{
  return long(CounterU32(record, 4)) + 1;
}

bool SubLibraryObject::NextSibling(AnyObject& child)
{
  // The walk is bound by the number of items at offset 8, while the counter at 4 holds their
  // records.
  if (!record || child.ordinal >= CounterU16(record, 8))
    return false;
  const long count = child.RecordCount();
  if (!CheckAdvance(count))
    return false;
  tPrimitive* next = MoveRecord(child.record, count);
  if (!next)
    return false;
  child.record = next;
  // The distance within the list: a deletion inside a loop finds the next item by it.
  child.recordIndex += count;
  ++child.ordinal;
  return true;
}

void SubLibraryObject::DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at)
{
  ChildDeleting(child);
  RemoveChild(child, keepSelf, at ? at : child.record);
}

void SubLibraryObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  if (record) {
    AddToCounterU32(*record, 4, delta);
    // A change inside an item alters the record count alone. The item count drops only when a
    // whole item goes, which shows in the run length; RemoveChild keeps a copy of the item's head
    // record so that it can still be asked for it.
    if (removing && delta < 0 && delta == -child.RecordCount() && child.RecordType() == ItemType())
      AddToCounterU16(*record, 8, -1);
  }
  AnyObject::ChildRecordsChanged(child, delta, removing);
}

bool SubLibraryObject::IsEmpty() const
{
  // RemoveIfEmpty relies on this: a list that has lost its last item is deleted too, unless the
  // caller asked to keep it.
  return !record || CounterU16(record, 8) == 0;
}

bool SubLibraryObject::FirstItem(AnyObject& item)
{
  // The counter is only tested for being at least 1, so a plain 0 or 1 is enough.
  return BindLegacySection(*this, item, IsEmpty() ? 0 : 1, 1);
}

bool SubLibraryObject::ItemByOrdinal(AnyObject& item, int number)
{
  return FindLegacyOrdinal(item, FirstItem(item), number);
}

const tNameField* SubLibraryObject::NameField() const
{
  static const tNameField field = tListRec::LibraryNameField();
  return &field;
}

QString MacroLibraryObject::GetDescription()
{
  return FieldText(tListRec::DescriptionField());
}

// Pins, gates and attribute definitions.

const tNameField* PinObject::NameField() const
{
  static const tNameField field = tPinRec::NameField();
  return &field;
}

bool GateObject::Equals(AnyObject& other)
{
  if (!record || !other.record || RecordType() != other.RecordType())
    return false;
  const tGateRec a(*record), b(*other.record);
  if (a.X() != b.X() || a.Y() != b.Y() || a.AddLevel() != b.AddLevel() || a.SwapLevel() != b.SwapLevel() ||
      GetName() != other.GetName())
    return false;
  SymbolObject symbolA, symbolB;
  // A gate whose symbol cannot be found equals no other gate, while two devices that both lack a
  // package may still be equal.
  return ResolveReference(*this, symbolA) && other.ResolveReference(other, symbolB) &&
         symbolA.AnyObject::Equals(symbolB);
}

const tNameField* GateObject::NameField() const
{
  static const tNameField field = tGateRec::NameField();
  return &field;
}

QString AttrDefObject::GetValue()
{
  return FieldText(tAttrDefRec::DefinitionField());
}

const tNameField* AttrDefObject::NameField() const
{
  // A definition goes by the name of the part it belongs to, so HasName searches by part and not
  // by attribute.
  static const tNameField field = tAttrDefRec::PartNameField();
  return &field;
}

// The drawing.

DrawingObject::DrawingObject() : designRules(new tDesignRules)
{
  // The drawing has no owner, which is where the climbs through the owner chain end.
  BindToOwner(nullptr);
}

DrawingObject::~DrawingObject()
{
  // Offsets into the drawing's long strings mean nothing once it is gone.
  if (!ownedBlocks.empty())
    LongStrings().Reset();
}

// The calls passed up by the objects below reach the store here.
tPrimitive* DrawingObject::LocateRecord(tPrimitive* from, long n)
{
  return Locate(from, n);
}

tPrimitive* DrawingObject::InsertRecords(tPrimitive* at, long n)
{
  return Insert(at, n);
}

void DrawingObject::DeleteRecords(tPrimitive* at, long n)
{
  Delete(at, n);
}

void DrawingObject::DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at)
{
  ChildDeleting(child);
  RemoveChild(child, keepSelf, at ? at : child.record);
}

// The counter at 4 covers the whole drawing and follows every change below, while the one at 2
// follows only grid and layer records.
void DrawingObject::ChildRecordsChanged(AnyObject& child, long delta, bool)
{
  if (!record)
    return;
  AddToCounterU32(*record, 4, delta);
  if (child.RecordType() == GridType || child.RecordType() == LayerType)
    AddToCounterU16(*record, 2, delta);
  MarkChanged();
}

void DrawingObject::SetRecordFlags(int set, int clear)
{
  if (!record)
    return;
  // Marks the drawing's own record and then the run of the top object; the grid and layer records
  // are left alone.
  record->bytes[1] = std::uint8_t((record->bytes[1] | set) & ~clear);
  if (AnyObject* top = GetTopObject())
    top->SetRecordFlags(set, clear);
}

long DrawingObject::RecordCount() const
{
  // Covers only the drawing's own records, not the board, schematic or library that follows.
  // TopObject uses this length to find where that one begins.
  return long(CounterU16(record, 2)) + 1;
}

tPrimitive* DrawingObject::FirstChildRecord()
{
  // The two records after the head are not children. A counter of 10 makes a run of 11 records,
  // with 8 children starting at the third record after the head.
  return MoveRecord(record, 3);
}

long DrawingObject::ChildRecordCount() const
{
  return long(CounterU16(record, 2)) - 2;
}

bool DrawingObject::NextSibling(AnyObject& child)
{
  // The frame's children end where the top object begins.
  if (child.record && child.record == MoveRecord(record, RecordCount()))
    return false;
  return AnyObject::NextSibling(child);
}

bool DrawingObject::ResolveReference(AnyObject& referrer, AnyObject& target)
{
  if (!referrer.record || referrer.RecordType() != LayerType)
    return false;
  const QString name = QString::fromLatin1(tLayerRec::NameField().Read(*referrer.record));
  // A layer named "$GND" refers to the board's signal "GND". Layers without the dollar sign refer
  // to nothing.
  if (!name.startsWith(QLatin1Char('$')))
    return false;
  BoardObject* boardObject = GetBoard();
  if (!boardObject || !boardObject->SignalByName(target, name.mid(1)))
    return false;
  KeepOwnerChain(&target, false);
  return true;
}

void DrawingObject::ReleaseBlock(const QByteArray& block)
{
  for (auto it = ownedBlocks.rbegin(); it != ownedBlocks.rend(); ++it) {
    // Blocks are told apart by the address of their bytes, not by content, so two blocks with
    // equal text stay distinct. Copies of a QByteArray share their bytes, which is why the
    // caller's copy matches the stored one.
    if (it->constData() == block.constData()) {
      // The base of a reverse iterator is one element further on, so the iterator is advanced
      // first to name the element found. Erasing makes the iterators invalid, hence the immediate
      // return.
      ownedBlocks.erase(std::next(it).base());
      return;
    }
  }
}

void DrawingObject::AdoptBlock(const QByteArray& block)
{
  ownedBlocks.push_back(block);
  LongStrings().Adopt(block);
}

// Rebinds the drawing's own member on each call, so a pointer from an earlier call refers to the
// same object, placed anew. A drawing with no records beyond its own, or with a top record of
// another type, gives null.
template <class T> T* DrawingObject::TopObject(T& object, int type)
{
  object.BindToOwner(this);
  const long own = RecordCount();
  if (!record || long(tDrawingRec(*record).TotalRecords()) <= own) {
    object.record = nullptr;
    return nullptr;
  }
  tPrimitive* top = MoveRecord(record, own);
  if (!top || top->Type() != type) {
    object.record = nullptr;
    return nullptr;
  }
  object.record = top;
  return &object;
}

BoardObject* DrawingObject::GetBoard()
{
  return TopObject(board, BoardType);
}

SchematicObject* DrawingObject::GetSchematic()
{
  return TopObject(schematic, SchematicType);
}

LibraryObject* DrawingObject::GetLibrary()
{
  return TopObject(library, LibraryType);
}

AnyObject* DrawingObject::GetTopObject()
{
  if (AnyObject* top = GetBoard())
    return top;
  if (AnyObject* top = GetSchematic())
    return top;
  return GetLibrary();
}

bool DrawingObject::FirstLayer(LayerObject& layer)
{
  if (!FirstChild(LayerType, layer))
    return false;
  // FirstChild numbers from 1, but a layer goes by its layer number.
  layer.ordinal = layer.GetLayer();
  return true;
}

// The scanner.

RecordScanner::RecordScanner(AnyObject& parent) : parent(parent) {}

RecordScanner::~RecordScanner()
{
  // The object was built in the scanner's own storage, so its destructor is called directly and no
  // memory is released.
  if (current)
    current->~AnyObject();
}

// Gives a temporary object for the record, bound to the scanned parent so that it can reach
// further records. The next successful call destroys it, so callers read what they need and copy
// the position into their own child.
AnyObject* RecordScanner::ObjectFor(tPrimitive* record, long index)
{
  const int type = record ? record->Type() : 0;
  if (!HasObjectClass(type)) {
    DrawingObject* drawing = parent.Drawing();
    ShowFirstDataError(TR("Unknown objectType (%1) in\n'%2'").arg(type).arg(drawing ? drawing->path : QString()));
    return nullptr;
  }
  if (current) {
    current->~AnyObject();
    current = nullptr;
  }
  current = ObjectClassTable().entries[size_t(type)](storage);
  if (type == LayerType)
    counters[type] = std::uint16_t(record->bytes[3] - 1);
  ++counters[type];
  // Contacts are numbered across both types: pad, smd, pad gives 1, 2, 3.
  if (type == PadType)
    ++counters[SmdType];
  else if (type == SmdType)
    ++counters[PadType];
  current->Bind(&parent, record, counters[type]);
  // Has to follow Bind, which resets the index to 1.
  current->recordIndex = index;
  return current;
}

} // namespace Update60Functions

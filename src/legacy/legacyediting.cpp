// Changing the record tree of an older drawing in place: inserting and deleting runs
// with every section counter up the owner chain kept right, the references by
// ordinal that a deletion shifts, and the names and values the updates rewrite.

#include "legacy/connecttables.h"
#include "legacy/legacyobjects.h"
#include "legacy/objectupdates.h"
#include "legacy/xmlprimitives.h"

#include "messages.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Update60Functions {

namespace {

void AddToEditedU16(tPrimitive& record, int offset, long delta)
{
  // The delta may be negative; the sum is formed as a long and then cut to 16 bits, so the caller
  // must keep the counter within 0 to 65535.
  SetRecordU16(record, offset, std::uint16_t(long(RecordU16(record, offset)) + delta));
}

// A changed field marks its record and the runs of all owners.
void MarkEdited(AnyObject& object)
{
  // A delta of 0 sends the notice up the owners without changing a counter.
  object.ChildRecordsChanged(object, 0, false);
}

// Every part of the sheet: parts below lib/deviceSet refer to what moves down.
template <class Change>
void ForEachSheetPart(SheetObject& sheet, Change change)
{
  // The callback edits the record in place and returns whether it did, so untouched parts are not
  // marked.
  PartObject part;
  for (bool found = sheet.FirstPart(part); found; found = part.Next())
    if (change(tPartRec(*part.record)))
      MarkEdited(part);
}

// Walks every pin reference of the sheet's nets. decide answers -1 to delete the
// reference, 1 when it changed it, 0 to leave it.
template <class Decide>
void ForEachSheetPinRef(SheetObject& sheet, Decide decide)
{
  NetObject net;
  for (bool netFound = sheet.FirstNet(net); netFound; netFound = net.Next()) {
    SegmentObject segment;
    for (bool segmentFound = net.FirstChild(SegmentType, segment); segmentFound; segmentFound = segment.Next()) {
      PinRefObject reference;
      for (bool found = segment.FirstChild(PinRefType, reference); found; found = reference.Next()) {
        const int verdict = decide(tPinRefRec(*reference.record));
        // The segment stays even when only labels are left: the loops above still
        // walk it, and an emptied segment is harmless in the written drawing.
        if (verdict < 0)
          segment.DeleteChild(reference, true, nullptr);
        else if (verdict > 0)
          MarkEdited(reference);
      }
    }
  }
}

// Each device of the set, with the set's scratch naming it while fix changes its table.
template <class Fix>
void ForEachDeviceTable(DeviceSetObject& set, Fix fix)
{
  if (!set.record)
    return;
  const tDeviceSetRec rec(*set.record);
  DeviceObject device;
  for (bool found = set.FirstDevice(device); found; found = device.Next()) {
    cContactMap map;
    // The ordinal in the scratch is what tells the set's table functions which device is current.
    // It is left at the last device visited when the loop ends.
    set.scratch = device.ordinal;
    if (!ReadConnectTable(device, map) || !fix(device, map))
      continue;
    // The table is rewritten in the entry width the set already has. That is enough because the
    // callers only lower gate and pin numbers or set them to 0. Surplus records are kept, so a
    // shorter map does not take records away under the running device loop.
    WriteConnectRecords(device, rec.ByteEntries(), std::min(rec.PinBits(), 16), map, true);
  }
}

} // namespace

NewObject::NewObject(int type) : ownRecord(new tPrimitive)
{
  // The record comes uninitialised from new; clearing it makes counters and fields that nobody
  // sets read as 0.
  std::memset(ownRecord->bytes, 0, sizeof ownRecord->bytes);
  ownRecord->bytes[0] = std::uint8_t(type);
}

// Insertion.

void AnyObject::RebindTo(const AnyObject& other)
{
  // Makes this object a second handle on the record that other refers to. The AddChild methods use
  // it when an equal child exists already: the caller's object then stands for the stored one, and
  // its own copy of the record is dropped.
  privateRecord.reset();
  record = other.record;
  owner = other.owner;
  ordinal = other.ordinal;
  recordIndex = other.recordIndex;
  scratch = other.scratch;
  typeFilter = other.typeFilter;
  pendingRecord = nullptr;
  pendingOwner = nullptr;
}

// Opens a gap of n records at the given place, raises the counters and copies the child's run into
// the gap. Afterwards the child refers to the stored copy and belongs to this object. The caller
// passes the full length of the run, since the records below the child are copied with it.
bool AnyObject::InsertChildRun(AnyObject& child, tPrimitive* at, long n)
{
  // The counters change only once the records exist: a store that cannot grow leaves
  // the drawing exactly as it was.
  tPrimitive* q = InsertRecords(at, n);
  if (!q) {
    ShowOutOfMemory();
    return false;
  }
  // A child moved within the store may lie behind the insertion.
  if (child.owner != this)
    child.RecordsInserted(q, n);
  ChildRecordsChanged(child, n, false);
  tPrimitive* from = child.record;
  tPrimitive* to = q;
  for (long i = 0; i < n && from && to; ++i) {
    *to = *from;
    // Stepping on after the last record could leave the run or the store, so both pointers advance
    // only while a record remains to be copied.
    if (i + 1 < n) {
      from = LocateRecord(from, 1);
      to = LocateRecord(to, 1);
    }
  }
  // The private copy may be the source of the loop above, so it can go only now.
  child.privateRecord.reset();
  child.record = q;
  child.owner = this;
  child.pendingRecord = nullptr;
  child.pendingOwner = nullptr;
  return true;
}

bool AnyObject::AddChild(AnyObject& child, tPrimitive* at)
{
  if (!record || !child.record)
    return false;
  const long n = child.RecordCount();
  if (n < 1)
    return false;
  // A plain object keeps the size of its run in its first counter.
  const bool atEnd = !at;
  // With a counter of 3 the children stand at offsets 1 to 3 and the new one goes to offset 4.
  if (atEnd)
    at = LocateRecord(record, long(RecordU16(*record, 2)) + 1);
  if (!at || !InsertChildRun(child, at, n))
    return false;
  // This is done only for a run appended here. Overrides that work out their own position pass it
  // in, so the field at offset 2, which can mean something else in their records, is left alone.
  if (atEnd)
    AddToEditedU16(*record, 2, n);
  return true;
}

// Appends behind the whole run of the object. The child's index is worked out before the
// insertion, because the count it rests on grows with the new records.
bool MultipleObject::AddChild(AnyObject& child, tPrimitive* at)
{
  if (at)
    return AnyObject::AddChild(child, at);
  if (!record)
    return false;
  const long index = ScanRecordCount() + 1;
  at = LocateRecord(record, RecordCount());
  if (!at || !AnyObject::AddChild(child, at))
    return false;
  child.recordIndex = index;
  return true;
}

// A signal holds equal connections once: adding a duplicate succeeds without a new record, and
// child then refers to the existing one.
bool SignalObject::AddChild(AnyObject& child, tPrimitive* at)
{
  if (child.RecordType() == ConnectType) {
    ConnectObject existing;
    for (bool found = FirstChild(ConnectType, existing); found; found = existing.Next()) {
      if (existing.Equals(child)) {
        child.RebindTo(existing);
        return true;
      }
    }
  }
  return MultipleObject::AddChild(child, at);
}

// Keeps the sections of a board in order: signals go to the very end, other children to the end of
// the primitives. A signal whose name exists is not added again; child is bound to the stored
// signal, so what the caller adds to it next lands there.
bool BoardObject::AddChild(AnyObject& child, tPrimitive* at)
{
  if (at || !record)
    return MultipleObject::AddChild(child, at);
  if (child.RecordType() == SignalType) {
    SignalObject existing;
    if (SignalByName(existing, child.GetName())) {
      child.RebindTo(existing);
      return true;
    }
    // Count and index describe the board before the insertion, so the new signal is one past each
    // of them.
    const int count = SignalCount();
    const long index = long(RecordU32(*record, 20)) + 1;
    at = LocateRecord(record, RecordCount());
    if (!at || !AnyObject::AddChild(child, at))
      return false;
    child.ordinal = count + 1;
    child.recordIndex = index;
    return true;
  }
  // Primitives go at the end of their section, before the elements.
  const long primitives = RecordU16(*record, 2);
  // With 10 in the counter at offset 12 and 5 primitives, the new record goes to offset 16 and
  // gets the index 6 within its section.
  at = LocateRecord(record, long(RecordU32(*record, 12)) + primitives + 1);
  if (!at || !AnyObject::AddChild(child, at))
    return false;
  child.recordIndex = primitives + 1;
  return true;
}

// Keeps a layer number unique and puts a new layer in front of the next higher one; other
// children, and a layer above all others, go to the end. Adding a number that exists succeeds,
// leaves the stored layer as it is and binds child to it.
bool DrawingObject::AddChild(AnyObject& child, tPrimitive* at)
{
  if (at || !record || !child.record)
    return AnyObject::AddChild(child, at);
  long index = ScanRecordCount() + 1;
  const int number = child.RecordType() == LayerType ? child.record->bytes[3] : 0;
  if (child.RecordType() == LayerType) {
    LayerObject layer;
    int above = 0;
    for (bool found = FirstLayer(layer); found; found = layer.Next()) {
      if (layer.ordinal == number) {
        child.RebindTo(layer);
        return true;
      }
      // Finds the lowest number above the new one without relying on the stored order: with layers
      // 1, 16, 20 and 21, layer 18 goes in front of 20.
      if (layer.ordinal > number && (!above || layer.ordinal < above)) {
        above = layer.ordinal;
        at = layer.record;
        index = layer.recordIndex;
      }
    }
  }
  if (!at)
    at = LocateRecord(record, RecordCount());
  if (!at || !AnyObject::AddChild(child, at))
    return false;
  child.recordIndex = index;
  // The ordinal of a layer is its number, not its position; for other children number is 0 and the
  // ordinal stays.
  if (number)
    child.ordinal = number;
  return true;
}

bool SubLibraryObject::AddChild(AnyObject& child, tPrimitive* at)
{
  if (!record)
    return false;
  // Items go at the end of the list, and a whole item counts as one more.
  const bool item = child.RecordType() == ItemType();
  if (!at)
    at = LocateRecord(record, RecordCount());
  if (!at || !AnyObject::AddChild(child, at))
    return false;
  if (item) {
    AddToEditedU16(*record, 8, 1);
    // The raised count is the ordinal of the item just appended: the fifth item gets 5.
    child.ordinal = RecordU16(*record, 8);
  }
  return true;
}

// Corrects a handle after n records were inserted at the given place. It walks from there to the
// end of the store; meeting its own old address means that its record has moved n places on. The
// owner is then corrected the same way. A handle whose record lies before the insertion needs
// nothing, and neither do its owners, since an owner's record precedes those of its children.
void AnyObject::RecordsInserted(tPrimitive* at, long n)
{
  DrawingObject* drawing = owner && record ? Drawing() : nullptr;
  if (!drawing)
    return;
  for (tPrimitive* p = at; p;) {
    if (p == record) {
      record = drawing->Locate(record, n);
      recordIndex += n;
      owner->RecordsInserted(at, n);
      return;
    }
    tPrimitive* next = drawing->NextRecord(p);
    // The end of the store comes first: the record lies before the insertion.
    if (next == p)
      return;
    p = next;
  }
}

// Deletion.

void DeviceSetObject::DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at)
{
  // The scratch is a device ordinal and could name the deleted device or a shifted one; 0 falls
  // back to the first device.
  if (child.RecordType() == DeviceType)
    scratch = 0;
  // References are corrected while the child still has its ordinal and owner. The flag follows
  // after the removal, so that it counts only the gates that remain.
  ChildDeleting(child);
  RemoveChild(child, keepSelf, at ? at : child.record);
  UpdateSeveralGatesFlag();
}

void DeviceSetObject::UpdateSeveralGatesFlag()
{
  if (!record)
    return;
  GateObject gate;
  int gates = 0;
  // Gates with the add level Request do not count: a set of one ordinary gate and one Request gate
  // has the flag cleared. The walk stops at two, as more make no difference.
  for (bool found = FirstGate(gate); found && gates < 2; found = gate.Next())
    if (gate.record->bytes[12] != AddLevelRequest)
      ++gates;
  if (gates >= 2)
    record->bytes[6] |= DeviceSetSeveralGates;
  else
    record->bytes[6] &= std::uint8_t(~DeviceSetSeveralGates);
}

void LibraryObject::RemoveIfEmpty()
{
  // The library a library drawing holds is the drawing itself: it stays.
  if (owner && owner->RecordType() != DrawingType)
    AnyObject::RemoveIfEmpty();
}

void SubLibraryObject::RemoveIfEmpty()
{
  if (!owner)
    return;
  if (owner->RecordType() == BoardType) {
    AnyObject::RemoveIfEmpty();
    return;
  }
  // A list of a library goes only with its library, when all three lists are empty.
  AnyObject* library = owner;
  library->RemoveIfEmpty();
  // A library without an owner has just been removed and its lists went with it, so this handle
  // must let go of its record. The library is remembered as the pending owner.
  if (!library->owner) {
    pendingOwner = library;
    record = nullptr;
    owner = nullptr;
  }
}

// Emptiness.

bool StructuredObject::IsEmpty() const
{
  // A count of 1 is the object's own record with nothing below it.
  return !record || RecordCount() == 1;
}

bool BoardObject::IsEmpty() const
{
  return !record || RecordCount() == 1;
}

bool SheetObject::IsEmpty() const
{
  return !record || RecordCount() == 1 || ChildRecordCount() == 0;
}

bool SchematicObject::IsEmpty() const
{
  // The three 32-bit counters must all be zero.
  return !record || (RecordI32(*record, 4) == 0 && RecordI32(*record, 8) == 0 && RecordI32(*record, 12) == 0);
}

bool LibraryObject::IsEmpty() const
{
  // The library's own record and those of its three lists remain even when no list has an item,
  // which makes 4.
  return !record || RecordCount() == 4;
}

namespace {

// Shared by nets and buses: true when every segment is empty, and so also when there is none.
template <class Owner>
bool AllSegmentsEmpty(Owner& owner)
{
  if (!owner.record)
    return true;
  // FirstChild needs a non-const owner; the walk changes nothing.
  auto& walked = const_cast<std::remove_const_t<Owner>&>(owner);
  SegmentObject segment;
  for (bool found = walked.FirstChild(SegmentType, segment); found; found = segment.Next())
    if (!segment.IsEmpty())
      return false;
  return true;
}

} // namespace

bool NetObject::IsEmpty() const
{
  return AllSegmentsEmpty(*this);
}

bool BusObject::IsEmpty() const
{
  return AllSegmentsEmpty(*this);
}

// A segment counts as empty when it holds nothing but labels and at most one pin reference, since
// it then connects nothing. One reference and two labels make 3 = 2 + 1, so it is empty; one
// reference and a wire make 2 against 0 + 1, so it is not. Two references are enough to keep it.
bool SegmentObject::IsEmpty() const
{
  if (StructuredObject::IsEmpty())
    return true;
  auto& walked = const_cast<SegmentObject&>(*this);
  int references = 0;
  int labels = 0;
  const long children = ChildRecordCount();
  tPrimitive* at = walked.FirstChildRecord();
  for (long i = 0; i < children && at; ++i) {
    if (at->Type() == PinRefType)
      ++references;
    else if (at->Type() == LabelType)
      ++labels;
    if (i + 1 < children)
      at = walked.MoveRecord(at, 1);
  }
  if (references >= 2)
    return false;
  return children == labels + (references ? 1 : 0);
}

bool PolygonObject::IsEmpty() const
{
  if (StructuredObject::IsEmpty())
    return true;
  const long children = ChildRecordCount();
  if (children != 2)
    return children < 2;
  auto& walked = const_cast<PolygonObject&>(*this);
  tPrimitive* first = walked.MoveRecord(record, 1);
  tPrimitive* second = first ? walked.MoveRecord(first, 1) : nullptr;
  // Two straight edges (0 and 0) or curves of 90 and -90 enclose no area, while 90 and 90 do.
  if (!first || !second)
    return true;
  // Two edges that bend back onto each other enclose nothing.
  return WireCurve(tWireRec(*second)) == -WireCurve(tWireRec(*first));
}

// References that a deletion shifts.

void BoardObject::ChildDeleting(AnyObject& child)
{
  const int k = child.ordinal;
  switch (child.RecordType()) {
  case ElementType: {
    SignalObject signal;
    for (bool found = FirstSignal(signal); found; found = signal.Next()) {
      ConnectObject connect;
      for (bool more = signal.FirstChild(ConnectType, connect); more; more = connect.Next()) {
        const tConnectRec rec(*connect.record);
        if (rec.Element() == k) {
          // Kept even when it empties: the walk over the signals goes on.
          signal.DeleteChild(connect, true, nullptr);
        } else if (rec.Element() > k) {
          rec.SetElement(rec.Element() - 1u);
          MarkEdited(connect);
        }
      }
    }
    break;
  }
  case MacroType:
  case MacroLibraryType: {
    const bool package = child.RecordType() == MacroType;
    // Package ordinals count within one list, so only elements that use the same list may be
    // shifted.
    const int list = package && child.owner ? child.owner->ordinal : 0;
    ElementObject element;
    for (bool found = FirstElement(element); found; found = element.Next()) {
      const tElementRec rec(*element.record);
      bool changed = false;
      if (package && rec.Library() == list && rec.Package() >= k) {
        // An element of the deleted package refers to nothing rather than to the
        // package that moves into its place.
        rec.SetPackage(rec.Package() == k ? 0u : rec.Package() - 1u);
        changed = true;
      } else if (!package && rec.Library() > k) {
        rec.SetLibrary(rec.Library() - 1u);
        changed = true;
      }
      if (changed)
        MarkEdited(element);
    }
    break;
  }
  default:
    break;
  }
}

// Corrects the device sets of this library: a symbol shifts the gates, a package shifts the
// devices, and a pad, smd or pin changes the connection tables. The notice then goes to the owner,
// where the elements of a board or the parts of a schematic refer to the same ordinals.
void LibraryObject::ChildDeleting(AnyObject& child)
{
  const int k = child.ordinal;
  const int type = child.RecordType();
  DeviceLibraryObject sets;
  if (GetDeviceLibrary(sets)) {
    DeviceSetObject set;
    for (bool found = sets.FirstItem(set); found; found = set.Next()) {
      switch (type) {
      case SymbolType: {
        GateObject gate;
        for (bool more = set.FirstGate(gate); more; more = gate.Next()) {
          const tGateRec rec(*gate.record);
          if (rec.Symbol() >= k) {
            rec.SetSymbol(rec.Symbol() == k ? 0u : rec.Symbol() - 1u);
            MarkEdited(gate);
          }
        }
        break;
      }
      case MacroType: {
        DeviceObject device;
        for (bool more = set.FirstDevice(device); more; more = device.Next()) {
          const tDeviceRec rec(*device.record);
          if (rec.Package() >= k) {
            rec.SetPackage(rec.Package() == k ? 0u : rec.Package() - 1u);
            MarkEdited(device);
          }
        }
        break;
      }
      case PadType:
      // Pads and smds share one numbering of contacts, so both are dropped the same way.
      case SmdType:
        if (child.owner)
          set.DropContact(child.owner->ordinal, k);
        break;
      case PinType:
        if (child.owner)
          set.DropPin(child.owner->ordinal, k);
        break;
      default:
        break;
      }
    }
  }
  if (owner)
    owner->ChildDeleting(child);
}

void SubLibraryObject::ChildDeleting(AnyObject& child)
{
  if (owner)
    owner->ChildDeleting(child);
}

// A pin's deletion climbs from the symbol through its list to the library, which ends in DropPin.
// MacroObject passes on pads and smds along the same path to DropContact.
void SymbolObject::ChildDeleting(AnyObject& child)
{
  if (owner)
    owner->ChildDeleting(child);
}

void MacroObject::ChildDeleting(AnyObject& child)
{
  if (owner)
    owner->ChildDeleting(child);
}

void PartObject::ChildDeleting(AnyObject& child)
{
  // The sheet holds the pin references to the part's instances.
  if (owner && child.RecordType() == InstanceType)
    owner->ChildDeleting(child);
}

void SchematicObject::ChildDeleting(AnyObject& child)
{
  // Parts name a library and a device set, so only these two deletions concern the sheets; others
  // end here.
  if (child.RecordType() != DeviceSetType && child.RecordType() != LibraryType)
    return;
  SheetObject sheet;
  for (bool found = FirstSheet(sheet); found; found = sheet.Next())
    sheet.ChildDeleting(child);
}

void SheetObject::ChildDeleting(AnyObject& child)
{
  const int k = child.ordinal;
  switch (child.RecordType()) {
  case InstanceType: {
    // Instances are numbered within their part. Deleting instance 2 of part 7 removes the
    // references to 7/2 and turns 7/3 into 7/2; part 8 is not touched.
    const int part = child.owner ? child.owner->ordinal : 0;
    ForEachSheetPinRef(*this, [part, k](const tPinRefRec& rec) {
      if (rec.Part() != part || rec.Instance() < k)
        return 0;
      if (rec.Instance() == k)
        return -1;
      // The instances behind the deleted one move down by one.
      rec.SetInstance(rec.Instance() - 1u);
      return 1;
    });
    break;
  }
  case PartType:
    ForEachSheetPinRef(*this, [k](const tPinRefRec& rec) {
      if (rec.Part() < k)
        return 0;
      if (rec.Part() == k)
        return -1;
      rec.SetPart(rec.Part() - 1u);
      return 1;
    });
    break;
  case DeviceSetType: {
    // Device set ordinals count within one library, so parts from other libraries stay as they
    // are.
    const int library = child.owner ? child.owner->ordinal : 0;
    ForEachSheetPart(*this, [library, k](const tPartRec& rec) {
      if (rec.Library() != library || rec.DeviceSet() < k)
        return false;
      // A part of the deleted set refers to none rather than to the set behind it.
      rec.SetDeviceSet(rec.DeviceSet() == k ? 0u : rec.DeviceSet() - 1u);
      return true;
    });
    break;
  }
  case LibraryType:
    ForEachSheetPart(*this, [k](const tPartRec& rec) {
      if (rec.Library() <= k)
        return false;
      rec.SetLibrary(rec.Library() - 1u);
      return true;
    });
    break;
  default:
    break;
  }
}

void DeviceSetObject::ChildDeleting(AnyObject& child)
{
  DeviceObject device;
  for (bool found = FirstDevice(device); found; found = device.Next())
    device.ChildDeleting(child);
}

// Takes a gate that is about to be deleted out of this device's table. For gate 2 a contact on (2,
// 5) becomes (0, 0) and one on (3, 1) becomes (2, 1). Contacts that were not connected have gate 0
// and match neither case.
void DeviceObject::ChildDeleting(AnyObject& child)
{
  auto* set = dynamic_cast<DeviceSetObject*>(owner);
  if (!set || !set->record || child.RecordType() != GateType)
    return;
  const int k = child.ordinal;
  cContactMap map;
  set->scratch = ordinal;
  if (!ReadConnectTable(*this, map))
    return;
  for (int contact = 1; contact <= map.Count(); ++contact) {
    int gate = 0, pin = 0;
    map.Get(contact, gate, pin);
    if (gate == k)
      map.Set(contact, 0, 0);
    else if (gate > k)
      map.Set(contact, gate - 1, pin);
  }
  const tDeviceSetRec rec(*set->record);
  WriteConnectRecords(*this, rec.ByteEntries(), std::min(rec.PinBits(), 16), map, true);
}

void DeviceSetObject::DropContact(int package, int contact)
{
  if (contact < 1)
    return;
  ForEachDeviceTable(*this, [package, contact](DeviceObject& device, cContactMap& map) {
    // A device with another package numbers its contacts independently, and a contact beyond the
    // table has no entry to remove.
    if (tDeviceRec(*device.record).Package() != package || contact > map.Count())
      return false;
    map.Remove(contact);
    return true;
  });
}

void DeviceSetObject::DropPin(int symbol, int pin)
{
  // Several gates of a set can use the same symbol, and the pin disappears from all of them.
  std::vector<int> gates;
  GateObject gate;
  for (bool found = FirstGate(gate); found; found = gate.Next())
    if (tGateRec(*gate.record).Symbol() == symbol)
      gates.push_back(gate.ordinal);
  if (gates.empty() || pin < 1)
    return;
  ForEachDeviceTable(*this, [&gates, pin](DeviceObject&, cContactMap& map) {
    bool changed = false;
    for (int contact = 1; contact <= map.Count(); ++contact) {
      int g = 0, p = 0;
      map.Get(contact, g, p);
      // Skips contacts of other symbols, those not connected (gate 0) and lower pins. When pin 3
      // goes, pin 2 stays, pin 3 is cleared and pin 5 becomes 4.
      if (std::find(gates.begin(), gates.end(), g) == gates.end() || p < pin)
        continue;
      // A contact of the deleted pin is no longer connected at all: a gate with pin
      // 0 would name a pin that does not exist.
      if (p == pin)
        map.Set(contact, 0, 0);
      else
        map.Set(contact, g, p - 1);
      changed = true;
    }
    return changed;
  });
}

void DeviceSetObject::ChildRecordsChanged(AnyObject& child, long delta, bool removing)
{
  // Records of devices are counted at offset 4, those of other children at offset 2.
  if (record)
    AddToEditedU16(*record, child.RecordType() == DeviceType ? 4 : 2, delta);
  AnyObject::ChildRecordsChanged(child, delta, removing);
  // During an insertion InsertChildRun calls this before the new records are filled, so the gates
  // cannot be walked yet. DeleteChild refreshes the flag itself once the records are gone.
  if (delta == 0)
    UpdateSeveralGatesFlag();
}

// Names and values.

void AnyObject::SetName(const QString& text)
{
  // Types without a name field ignore the call. Names are stored as Latin-1, so characters outside
  // it are lost.
  const tNameField* field = NameField();
  if (!field || !record)
    return;
  field->Write(*record, text.toLatin1());
  MarkEdited(*this);
}

// The name also stands in the record of each of the library's lists, and all copies must change
// together. The entries of lists and found have to keep the same order.
void LibraryObject::SetName(const QString& text)
{
  if (!record)
    return;
  const QByteArray name = text.toLatin1();
  tLibraryRec::NameField().Write(*record, name);
  DeviceLibraryObject devices;
  SymbolLibraryObject symbols;
  MacroLibraryObject packages;
  AnyObject* lists[] = {&devices, &symbols, &packages};
  const bool found[] = {GetDeviceLibrary(devices), GetSymbolLibrary(symbols), GetPackageLibrary(packages)};
  for (int i = 0; i < 3; ++i)
    if (found[i])
      tListRec::LibraryNameField().Write(*lists[i]->record, name);
  MarkEdited(*this);
}

// Types that hold no value ignore the call.
void AnyObject::SetValue(const QString&) {}

void PartObject::SetValue(const QString& text)
{
  if (!record)
    return;
  tPartRec::ValueField().Write(*record, text.toLatin1());
  MarkEdited(*this);
}

void ElementObject::SetName(const QString& text)
{
  // Name and value of an element live in its extension record, and without one the call changes
  // nothing.
  if (tPrimitive* ext = ExtRecord()) {
    tElementExtRec::NameField().Write(*ext, text.toLatin1());
    MarkEdited(*this);
  }
}

void ElementObject::SetValue(const QString& text)
{
  if (tPrimitive* ext = ExtRecord()) {
    tElementExtRec::ValueField().Write(*ext, text.toLatin1());
    MarkEdited(*this);
  }
}

// Replaces the value behind the attribute's name in the definition text. With the separator at 3,
// "TOL 5%" is cut to "TOL " and then gets the new text. A definition without a separator gets a
// blank first, so "TOL" and "1%" become "TOL 1%".
void AttrDefObject::SetValue(const QString& text)
{
  if (!record)
    return;
  QByteArray definition = tAttrDefRec::DefinitionField().Read(*record);
  const int separator = AttributeSeparatorAt(definition);
  if (separator > 0)
    definition.truncate(separator + 1);
  else
    definition += ' ';
  definition += text.toLatin1();
  tAttrDefRec::DefinitionField().Write(*record, definition);
  MarkEdited(*this);
}

} // namespace Update60Functions

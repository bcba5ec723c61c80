/*
 * Converts between a map from contact to gate and pin and the packed entries of a device's table
 * records. An entry holds the gate in the bits above the pin; the device set stores how many bits
 * the pin takes and whether entries are single bytes. Reading takes that format from the device's
 * owner, while encoding chooses one from the gate and pin counts, writes the records and stores
 * the format, so records and format must stay in step.
 */
#include "legacy/connecttables.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/updatereport.h"

#include <algorithm>
#include <cstring>

namespace Update60Functions {

namespace {

// Entries are at most 16 bits wide: a wider pin field leaves no gate bits.
constexpr int widestPinField = 16;

// The cap also keeps the shift that builds the pin mask within the width of unsigned.
int EntryPinBits(int format)
{
  return std::min(format & 0x7F, widestPinField);
}

// The bits needed for the numbers 0 to value: 4 needs three, 0 needs none.
int BitLength(unsigned value)
{
  int bits = 0;
  for (unsigned v = value & 0xFFFFu; v != 0; v >>= 1)
    ++bits;
  return bits;
}

int TableEncoding(AnyObject& device)
{
  if (device.owner && device.owner->record && device.owner->RecordType() == DeviceSetType)
    return tDeviceSetRec(*device.owner->record).PadTableFormat();
  return 0;
}

bool CurrentDevice(DeviceSetObject& set, DeviceObject& device)
{
  if (set.scratch == 0)
    return set.FirstDevice(device);
  const int technology = device.scratch;
  return set.DeviceByOrdinal(device, set.scratch, technology);
}

// A table record made by the converter: type 60 and zeros, after the device's last
// table record (or its own record when it has none).
bool AppendTableRecord(AnyObject& device)
{
  NewPadRefObject table;
  return device.AddChild(table, nullptr);
}

long TableRecordCount(AnyObject& device)
{
  PadRefObject table;
  long n = 0;
  for (bool found = device.FirstChild(PadRefType, table); found; found = table.Next())
    ++n;
  return n;
}

} // namespace

void cContactMap::Clear()
{
  // Slot 0 is a filler, so that contact numbers, which start at 1, index directly.
  entries.assign(1, tEntry{});
  count = 0;
}

void cContactMap::Set(int contact, int gate, int pin)
{
  if (contact < 1 || contact > 0xFFFF)
    return;
  // Contacts skipped by the growth have gate 0, which Get reports as unconnected.
  if (std::size_t(contact) >= entries.size())
    entries.resize(std::size_t(contact) + 1);
  entries[std::size_t(contact)] = {std::int16_t(gate), std::int16_t(pin)};
  count = std::max<std::uint16_t>(count, std::uint16_t(contact));
}

bool cContactMap::Get(int contact, int& gate, int& pin) const
{
  gate = 0;
  pin = 0;
  if (contact < 1 || contact > count)
    return false;
  gate = entries[std::size_t(contact)].gate;
  pin = entries[std::size_t(contact)].pin;
  return gate != 0;
}

bool cContactMap::FindContact(int gate, int pin, int& contact) const
{
  for (int i = 1; i <= count; ++i) {
    // The arguments are narrowed as in Set, so large numbers still match. The lowest matching
    // contact wins.
    if (entries[std::size_t(i)].gate == std::int16_t(gate) && entries[std::size_t(i)].pin == std::int16_t(pin)) {
      contact = i;
      return true;
    }
  }
  contact = 0;
  return false;
}

void cContactMap::Remove(int contact)
{
  if (contact < 1 || contact > count)
    return;
  // Later contacts move down by one: removing 2 of 4 turns 3 and 4 into 2 and 3, and slot 4 is
  // cleared.
  std::copy(entries.begin() + contact + 1, entries.begin() + count + 1, entries.begin() + contact);
  entries[count] = tEntry{};
  --count;
}

bool ReadConnectTable(AnyObject& device, cContactMap& map)
{
  const int format = TableEncoding(device);
  const bool byteEntries = (format & PadTableByteEntries) != 0;
  const int pinBits = EntryPinBits(format);
  const unsigned pinMask = (1u << pinBits) - 1;
  map.Clear();
  PadRefObject table;
  bool any = false;
  int contact = 0;
  for (bool found = device.FirstChild(PadRefType, table); found; found = table.Next()) {
    any = true;
    const tPadRefRec rec(*table.record);
    for (int i = 0; i < tPadRefRec::EntriesPerRecord(byteEntries); ++i) {
      // With 4 pin bits, 0x23 is gate 2, pin 3. Contact numbers run on across records, and empty
      // entries count too.
      const unsigned v = rec.Entry(i, byteEntries);
      map.Set(++contact, int(v >> pinBits), int(v & pinMask));
    }
  }
  return any;
}

bool ReadDeviceSetConnectTable(AnyObject& deviceSet, cContactMap& map)
{
  auto* set = dynamic_cast<DeviceSetObject*>(&deviceSet);
  DeviceObject device;
  if (!set || !CurrentDevice(*set, device))
    return false;
  return ReadConnectTable(device, map);
}

bool EncodeConnectTable(AnyObject& deviceSet, const cContactMap& map, bool keepSurplusRecords)
{
  auto* set = dynamic_cast<DeviceSetObject*>(&deviceSet);
  DeviceObject device;
  if (!set || !set->record || !CurrentDevice(*set, device))
    return false;
  unsigned gates = 0, pins = 0;
  GateObject gate;
  for (bool found = set->FirstGate(gate); found; found = gate.Next()) {
    SymbolObject symbol;
    if (!gate.ResolveReference(gate, symbol))
      return false;
    PinObject pin;
    unsigned n = 0;
    for (bool more = symbol.FirstChild(PinType, pin); more; more = pin.Next())
      ++n;
    ++gates;
    pins = std::max(pins, n);
  }
  // The bit length of a count leaves room for 0, which as a gate marks a free contact.
  const int b = BitLength(gates);
  const int c = BitLength(pins);
  const int d = b + c;
  if (d > 16) {
    QString library;
    if (set->owner && set->owner->record)
      library = set->owner->FieldText(tListRec::LibraryNameField());
    AddReportMessage(TR("Library '%1', device set '%2':").arg(library, set->GetName()),
                     TR("%1 gates with a maximum of %2 pins is too complex!").arg(gates).arg(pins));
    return false;
  }
  // Pin fields of 4, 8 or 12 bits are preferred where both parts fit. 2 gates with 3 pins need 2 +
  // 2 bits and get bytes with 4 pin bits; 1 gate with 100 pins needs 1 + 7 and gets 7; 5 gates
  // with 40 pins need 3 + 6 and get wider entries with 8.
  const bool byteEntries = d <= 8;
  int pinBits;
  if (byteEntries)
    pinBits = c < 4 && b <= 4 ? 4 : c;
  else if (c < 8 && b <= 8)
    pinBits = 8;
  else if (c < 12 && b <= 4)
    pinBits = 12;
  else
    pinBits = c;
  const bool written = WriteConnectRecords(device, byteEntries, pinBits, map, keepSurplusRecords);
  tDeviceSetRec(*set->record).SetPadTableFormat(unsigned(pinBits) | (byteEntries ? PadTableByteEntries : 0));
  return written;
}

bool WriteConnectRecords(AnyObject& device, bool byteEntries, int pinBits, const cContactMap& map, bool keepSurplusRecords)
{
  if (!device.record)
    return false;
  const int perRecord = tPadRefRec::EntriesPerRecord(byteEntries);
  // Rounds up, so one contact beyond a full record needs another record; an empty map needs none.
  const long needed = (long(map.Count()) + perRecord - 1) / perRecord;
  long have = TableRecordCount(device);
  for (; have < needed; ++have)
    if (!AppendTableRecord(device))
      return false;
  // Deleting from the front loses nothing, as the remaining records are rewritten below. Surplus
  // records that are kept end up with zero entries.
  if (!keepSurplusRecords) {
    for (; have > needed; --have) {
      PadRefObject first;
      if (!device.FirstChild(PadRefType, first))
        return false;
      device.DeleteChild(first, true, nullptr);
    }
  }
  int contact = 0;
  PadRefObject table;
  for (bool found = device.FirstChild(PadRefType, table); found; found = table.Next()) {
    std::memset(table.record->bytes + 2, 0, sizeof table.record->bytes - 2);
    table.ChildRecordsChanged(table, 0, false);
    const tPadRefRec rec(*table.record);
    for (int i = 0; i < perRecord; ++i) {
      int gate = 0, pin = 0;
      // Past the last contact Get sets gate and pin to 0, which is the entry wanted there, so its
      // result isn't checked.
      map.Get(++contact, gate, pin);
      rec.SetEntry(i, byteEntries, (unsigned(gate) << pinBits) | unsigned(pin));
    }
    table.ChildRecordsChanged(table, 0, false);
  }
  return true;
}

} // namespace Update60Functions

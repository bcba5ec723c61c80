// The pin-to-pad tables of devices: which pin of which gate each pad or smd of the
// device's package connects to, as the pad-reference records after the device record
// hold them, packed in the entry width that the device set's encoding byte names.
#pragma once

#include <cstdint>
#include <vector>

namespace Update60Functions {

class AnyObject;

// Contact number (from 1) -> (gate number, pin number); gate 0 is not connected.
class cContactMap {
public:
  void Clear();
  void Set(int contact, int gate, int pin);
  // False (and 0, 0) for a contact above the count or one that is not connected.
  bool Get(int contact, int& gate, int& pin) const;
  // The lowest contact connected to that pin of that gate.
  bool FindContact(int gate, int pin, int& contact) const;
  // The contacts after it move down by one.
  void Remove(int contact);
  int Count() const { return count; }

private:
  struct tEntry {
    std::int16_t gate = 0;
    std::int16_t pin = 0;
  };
  std::vector<tEntry> entries{tEntry{}};
  std::uint16_t count = 0;
};

// The device's table as its device set's encoding byte packs it; false when the
// device has no table record.
bool ReadConnectTable(AnyObject& device, cContactMap& map);
// The table of the device set's current device (its scratch ordinal, else the first).
bool ReadDeviceSetConnectTable(AnyObject& deviceSet, cContactMap& map);
// Writes map into the current device's table in the narrowest entry width the device
// set's gates and pins allow and stores that width in the device set. False, with a
// report line, when gates and pins need more than 16 bits, and false when a gate's
// symbol is missing; nothing changes then.
bool EncodeConnectTable(AnyObject& deviceSet, const cContactMap& map, bool keepSurplusRecords);
// The record half: as many table records as the map needs, each entry (gate << pinBits)
// | pin.
bool WriteConnectRecords(AnyObject& device, bool byteEntries, int pinBits, const cContactMap& map, bool keepSurplusRecords);

} // namespace Update60Functions

/*
 * Tests the tables that connect a package's contacts to gates and pins, from the in-memory
 * cContactMap to the packed entries in a device's records. The fixture writes a small library from
 * a spec, reads it back and keeps its first device set, on which the tests encode a map and then
 * decode the table again. An entry holds the gate in its high bits and the pin in its low bits,
 * and the device set's format gives the number of pin bits and whether an entry takes one byte or
 * two. Refused encodings must leave the records as they were.
 */
#include "legacy/connecttables.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"
#include "libraryfixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Update60Functions {
namespace {

using namespace libraryfixtures;

TEST(ContactMapTest, SetGetFindAndRemove)
{
  cContactMap map;
  // Starting at -1 shows that Get writes zeros for an unconnected contact instead of leaving its
  // arguments alone.
  int gate = -1, pin = -1, contact = -1;
  EXPECT_FALSE(map.Get(1, gate, pin));
  EXPECT_EQ(gate, 0);
  EXPECT_FALSE(map.FindContact(0, 0, contact));

  map.Set(3, 1, 2);
  map.Set(5, 2, 1);
  map.Set(6, 1, 2);
  // Contacts count from 1 and Count is the highest one set, so the gaps 1, 2 and 4 are included.
  EXPECT_EQ(map.Count(), 6);
  const struct {
    int contact;
    bool connected;
    int gate, pin;
  } reads[] = {{0, false, 0, 0}, {1, false, 0, 0}, {3, true, 1, 2}, {4, false, 0, 0}, {5, true, 2, 1}, {6, true, 1, 2}, {7, false, 0, 0}};
  for (const auto& r : reads) {
    EXPECT_EQ(map.Get(r.contact, gate, pin), r.connected) << r.contact;
    EXPECT_EQ(gate, r.gate) << r.contact;
    EXPECT_EQ(pin, r.pin) << r.contact;
  }
  // The lowest contact of a pair; unset slots match (0, 0).
  EXPECT_TRUE(map.FindContact(1, 2, contact));
  EXPECT_EQ(contact, 3);
  EXPECT_TRUE(map.FindContact(0, 0, contact));
  EXPECT_EQ(contact, 1);
  EXPECT_FALSE(map.FindContact(3, 1, contact));

  // Removal closes the gap: old contact 5 becomes 4 and old 6 becomes 5, so 6 now lies past the
  // end. Numbers outside the map, such as 0 and 9 below, are ignored.
  map.Remove(3);
  EXPECT_EQ(map.Count(), 5);
  EXPECT_TRUE(map.Get(4, gate, pin));
  EXPECT_EQ(std::make_pair(gate, pin), std::make_pair(2, 1));
  EXPECT_TRUE(map.Get(5, gate, pin));
  EXPECT_FALSE(map.Get(6, gate, pin));
  map.Remove(0);
  map.Remove(9);
  EXPECT_EQ(map.Count(), 5);
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_FALSE(map.Get(4, gate, pin));
}

class ConnectTablesTest : public ::testing::Test {
protected:
  // Reads the library and finds its first device set.
  bool Load(const tLibrarySpec& spec)
  {
    path = dir.filePath(QStringLiteral("tables.lbr"));
    // The drawing is a member because deviceSets and set refer to what was found in it after Load
    // returns. Each further Load replaces it, so tests that load in a loop must take nothing over
    // from the round before.
    drawing = std::make_unique<DrawingObject>();
    if (!LibraryFile(spec).Write(path) || !ReadLegacyFile(*drawing, path, false))
      return false;
    LibraryObject* library = drawing->GetLibrary();
    return library && library->GetDeviceLibrary(deviceSets) && deviceSets.FirstItem(set);
  }

  std::vector<QByteArray> DeviceRecords(int ordinal)
  {
    // The device's own record comes first, then its table records, which is why the sizes expected
    // below are one more than the number of tables. The list is empty when there is no such
    // device.
    std::vector<QByteArray> records;
    DeviceObject device;
    if (!set.DeviceByOrdinal(device, ordinal, 0))
      return records;
    tPrimitive* at = device.record;
    for (long i = 0; at && i < device.RecordCount(); ++i, at = device.MoveRecord(at, 1))
      records.emplace_back(reinterpret_cast<const char*>(at->bytes + 2), 22);
    return records;
  }

  QTemporaryDir dir;
  QString path;
  std::unique_ptr<DrawingObject> drawing;
  DeviceLibraryObject deviceSets;
  DeviceSetObject set;
};

// All gates use symbol 1, which has the given number of pins, so the largest pin count per gate is
// exactly pins.
tLibrarySpec GatesAndPins(int gates, int pins, int format, std::vector<unsigned> entries)
{
  tLibrarySpec spec;
  tDeviceSetSpec set{"X", "", "", format, false, {{"", 1, "", std::move(entries), 0}}, {}};
  for (int g = 1; g <= gates; ++g)
    set.gates.push_back({"G" + QByteArray::number(g), 1, 0, 0, 0, 0});
  spec.deviceSets.push_back(set);
  spec.symbols.push_back(SymbolOfPins("S", pins));
  spec.packages.push_back({"P", "", nullptr});
  return spec;
}

TEST_F(ConnectTablesTest, FieldWidthsChosenForGatesAndPins)
{
  // The low seven bits of format are the pin bits, 0x80 marks one-byte entries. With 4 gates and
  // 20 pins, 5 pin bits leave 3 for the gate, giving 0x85. With 16 and 16, each needs 5 bits, too
  // many for one byte, so the entries take two bytes.
  const struct {
    int gates, pins;
    int format;
  } cases[] = {
    {1, 4, 0x84}, {3, 14, 0x84}, {4, 20, 0x85}, {16, 2, 0x82}, {1, 200, 0x0C},
    {20, 100, 0x08}, {300, 100, 0x07}, {0, 0, 0x84}, {15, 15, 0x84}, {16, 16, 0x08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 gates, %2 pins").arg(c.gates).arg(c.pins).toStdString());
    // The old table says nothing of the new width: two-byte entries without pin bits.
    ASSERT_TRUE(Load(GatesAndPins(c.gates, c.pins, 0x00, {1})));
    cContactMap map;
    // The highest gate and pin together fill both bit fields, so a field one bit too narrow would
    // lose part of this entry.
    map.Set(1, c.gates, c.pins);
    map.Set(2, 0, 0);
    map.Set(3, c.gates ? 1 : 0, c.pins ? 1 : 0);
    ASSERT_TRUE(EncodeConnectTable(set, map, false));
    EXPECT_EQ(tDeviceSetRec(*set.record).PadTableFormat(), c.format);
    cContactMap read;
    ASSERT_TRUE(ReadDeviceSetConnectTable(set, read));
    // A table record carries 22 bytes of entries, and reading returns whole records, unused
    // contacts included.
    const int perRecord = (c.format & PadTableByteEntries) ? 22 : 11;
    EXPECT_EQ(read.Count(), perRecord);
    for (int contact = 1; contact <= 3; ++contact) {
      int g1 = 0, p1 = 0, g2 = 0, p2 = 0;
      EXPECT_EQ(map.Get(contact, g1, p1), read.Get(contact, g2, p2)) << contact;
      EXPECT_EQ(std::make_pair(g1, p1), std::make_pair(g2, p2)) << contact;
    }
  }
}

TEST_F(ConnectTablesTest, TooManyGatesAndPinsAreReportedAndChangeNothing)
{
  // 600 gates need 10 bits and 100 pins need 7, which makes 17 and does not fit a two-byte entry.
  ASSERT_TRUE(Load(GatesAndPins(600, 100, 0x07, {(1u << 7) | 1u})));
  const std::vector<QByteArray> before = DeviceRecords(1);
  cUpdateReport report;
  cContactMap map;
  map.Set(1, 600, 100);
  EXPECT_FALSE(EncodeConnectTable(set, map, false));
  EXPECT_EQ(tDeviceSetRec(*set.record).PadTableFormat(), 0x07);
  EXPECT_EQ(DeviceRecords(1), before);
  EXPECT_EQ(report.lines, QStringList({QStringLiteral("Library 'lib', device set 'X':"), QString(),
                                        QStringLiteral("600 gates with a maximum of 100 pins is too complex!")}));
}

TEST_F(ConnectTablesTest, GateWithoutItsSymbolStopsTheEncoding)
{
  tLibrarySpec spec = GatesAndPins(2, 3, 0x84, {0x11});
  // The library has one symbol, so the second gate's reference leads nowhere. The map uses gate 1
  // alone, yet encoding must still fail, and without a report line.
  spec.deviceSets[0].gates[1].symbol = 2;
  ASSERT_TRUE(Load(spec));
  const std::vector<QByteArray> before = DeviceRecords(1);
  cUpdateReport report;
  cContactMap map;
  map.Set(1, 1, 1);
  EXPECT_FALSE(EncodeConnectTable(set, map, false));
  EXPECT_EQ(DeviceRecords(1), before);
  EXPECT_TRUE(report.lines.isEmpty());
}

TEST_F(ConnectTablesTest, BothEntryFormsReadAndWriteBackIdentically)
{
  // The last entry of each case lies beyond the 22 or 11 that one record holds, so a second table
  // record is needed. In the first form 0x23 is gate 2, pin 3; in the second 0x1000 | 200 is gate
  // 1, pin 200.
  const struct {
    const char* form;
    int gates, pins, format;
    std::vector<unsigned> entries;
  } cases[] = {
    {"one byte", 2, 3, 0x84, {0x11, 0x12, 0x00, 0x23, 0x21, 0x13, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12}},
    {"two bytes", 1, 200, 0x0C, {0x1000 | 200, 0x1001, 0, 0x1000 | 150, 0, 0, 0, 0, 0, 0, 0, 0x1002}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_TRUE(Load(GatesAndPins(c.gates, c.pins, c.format, c.entries)));
    const std::vector<QByteArray> before = DeviceRecords(1);
    ASSERT_EQ(before.size(), 3u);
    cContactMap map;
    ASSERT_TRUE(ReadDeviceSetConnectTable(set, map));
    const int pinBits = c.format & 0x7F;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      int gate = 0, pin = 0;
      map.Get(int(i) + 1, gate, pin);
      EXPECT_EQ(unsigned(gate), c.entries[i] >> pinBits) << i;
      EXPECT_EQ(unsigned(pin), c.entries[i] & ((1u << pinBits) - 1)) << i;
    }
    ASSERT_TRUE(EncodeConnectTable(set, map, false));
    EXPECT_EQ(tDeviceSetRec(*set.record).PadTableFormat(), c.format);
    EXPECT_EQ(DeviceRecords(1), before);
  }
}

TEST_F(ConnectTablesTest, TableRecordsFollowTheMapsLength)
{
  // Two devices, so that the records behind the rewritten table show what moved.
  const struct {
    // Records needed are contacts / 22 rounded up: 23 contacts take 2, 45 take 3, none take 0.
    // Only keepSurplus holds on to records beyond that.
    int records;
    int contacts;
    bool keepSurplus;
    int expected;
  } cases[] = {{3, 23, false, 2}, {1, 23, false, 2}, {1, 45, false, 3}, {3, 5, true, 3}, {2, 0, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 records, %2 contacts").arg(c.records).arg(c.contacts).toStdString());
    tLibrarySpec spec = GatesAndPins(2, 3, 0x84, {});
    spec.deviceSets[0].devices[0].tableRecords = c.records;
    spec.deviceSets[0].devices.push_back({"B", 1, "", {0x13, 0x21}, 0});
    ASSERT_TRUE(Load(spec));
    cContactMap map;
    for (int contact = 1; contact <= c.contacts; ++contact)
      map.Set(contact, 1 + contact % 2, 1 + contact % 3);
    ASSERT_TRUE(EncodeConnectTable(set, map, c.keepSurplus));
    EXPECT_EQ(DeviceRecords(1).size(), std::size_t(c.expected) + 1);
    cContactMap read;
    ReadDeviceSetConnectTable(set, read);
    EXPECT_EQ(read.Count(), 22 * c.expected);
    // Runs over all contacts read, not just those set, so the unused rest of the last record and
    // any surplus records must be unconnected.
    for (int contact = 1; contact <= read.Count(); ++contact) {
      int g1 = 0, p1 = 0, g2 = 0, p2 = 0;
      map.Get(contact, g1, p1);
      read.Get(contact, g2, p2);
      ASSERT_EQ(std::make_pair(g1, p1), std::make_pair(g2, p2)) << contact;
    }
    // The device after it, its own table and the counters around it are intact.
    DeviceObject second;
    ASSERT_TRUE(set.DeviceByOrdinal(second, 2, 0));
    EXPECT_EQ(second.GetName(), QLatin1String("B"));
    cContactMap other;
    ASSERT_TRUE(ReadConnectTable(second, other));
    int gate = 0, pin = 0;
    EXPECT_TRUE(other.Get(2, gate, pin));
    EXPECT_EQ(std::make_pair(gate, pin), std::make_pair(2, 1));
    GateObject g;
    ASSERT_TRUE(set.GateByOrdinal(g, 2));
    EXPECT_EQ(g.GetName(), QLatin1String("G2"));
    SymbolObject symbol;
    EXPECT_TRUE(g.ResolveReference(g, symbol));
    EXPECT_EQ(symbol.GetName(), QLatin1String("S"));
  }
}

} // namespace
} // namespace Update60Functions

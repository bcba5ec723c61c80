/*
 * Checks the object tree that is laid over a drawing's flat store of records: walks, lookups,
 * references, clean-ups, names and attribute values. The fixture class writes a file made with
 * cLegacyFileWriter, loads it into a DrawingObject, and the tests then bind objects such as
 * SheetObject or DeviceObject to its records. A First... call or a lookup binds an object, and
 * Next() moves that same object on to its sibling, so an object that a walk has used up must be
 * bound again before its children are asked for. Objects point to their owners and into the
 * drawing's store, so the drawing has to outlive them. Files are built front to back, and the
 * counters of a section are written once its records have been added.
 */
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"
#include "legacyfixtures.h"

#include "files.h"
#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace Update60Functions {
namespace {

// Loads the file's records and trailing blocks as the reader does, without the
// clean-ups, so that tests see the tree as written.
class LegacyObjectsTest : public ::testing::Test {
protected:
  // Fills the fixture's own drawing. A test that loads several files gives LoadInto a fresh
  // drawing for each further one, so that no store is filled twice.
  bool Load(const cLegacyFileWriter& writer, const QString& name = QStringLiteral("drawing.brd"))
  {
    return LoadInto(drawing, writer, name);
  }

  bool LoadInto(DrawingObject& target, const cLegacyFileWriter& writer, const QString& name = QStringLiteral("drawing.brd"))
  {
    // Kept in a member because the test of damaged trees expects this path inside the reported
    // messages.
    path = dir.filePath(name);
    if (!writer.Write(path))
      return false;
    cFile file(path, "rb");
    if (!file.stream || !LoadLegacyRecords(file, target, path))
      return false;
    // The steps depend on each other: the first record exists only after the records are loaded,
    // and the long-string table is emptied before the trailing blocks bring this file's strings.
    target.record = target.FirstRecord();
    target.path = path;
    LongStrings().Reset();
    return ReadTrailingBlocks(file, target);
  }

  static void AddSignalFor(cLegacyFileWriter& w)
  {
    // Add returns the index that SetName needs. Nothing is added behind the record, so the signal
    // has neither contacts nor wires.
    w.SetName(w.Add(SignalType), tSignalRec::NameField(), "S");
  }

  // The names of the objects a walk reaches, first to last.
  template <class T>
  static QStringList Names(T& object, bool found, const std::function<QString(T&)>& name = [](T& o) { return o.GetName(); })
  {
    // The object comes in by reference, so the call that yields "found" may bind it in the same
    // argument list. The walk stops after 100 names: one that never ends then fails the comparison
    // instead of hanging the test.
    QStringList names;
    for (; found && names.size() < 100; found = object.Next())
      names.append(name(object));
    return names;
  }

  // Removes itself and the written files with the fixture, so tests do not see each other's
  // drawings.
  QTemporaryDir dir;
  QString path;
  DrawingObject drawing;
};

// Goes down one level at a time, from the library to its three lists, their items and the items'
// children. Each level is bound through the one above it, which therefore stays in scope as owner.
TEST_F(LegacyObjectsTest, ALibraryIsWalkedChildByChild)
{
  ASSERT_TRUE(Load(legacyfixtures::LibraryFile(), QStringLiteral("demo.lbr")));
  EXPECT_EQ(drawing.GetBoard(), nullptr);
  EXPECT_EQ(drawing.GetSchematic(), nullptr);
  LibraryObject* library = drawing.GetLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(drawing.GetTopObject(), library);
  EXPECT_EQ(library->GetName(), "demo");
  EXPECT_EQ(library->GetDescription(), legacyfixtures::packageListDescription);
  // The drawing counts its own part of the records and the library its whole run. Their sum must
  // be the total kept in the drawing record, so no record is missed or counted twice.
  EXPECT_EQ(library->RecordCount() + drawing.RecordCount(), long(tDrawingRec(*drawing.record).TotalRecords()));

  DeviceLibraryObject deviceSets;
  ASSERT_TRUE(library->GetDeviceLibrary(deviceSets));
  DeviceSetObject set;
  EXPECT_EQ(Names(set, deviceSets.FirstItem(set)), (QStringList{"NE555", "R"}));
  // The walk over the names ran the set to its end, so it is bound again, by ordinal, before its
  // devices and gates are asked for. Ordinals start at 1, which makes this NE555.
  ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(set, 1));
  EXPECT_EQ(set.GetDescription(), legacyfixtures::deviceSetDescription);
  DeviceObject device;
  EXPECT_EQ(Names(device, set.FirstDevice(device)), (QStringList{"N", "D"}));
  GateObject gate;
  EXPECT_EQ(Names(gate, set.FirstGate(gate)), (QStringList{"A", "B"}));

  SymbolLibraryObject symbols;
  ASSERT_TRUE(library->GetSymbolLibrary(symbols));
  SymbolObject symbol;
  EXPECT_EQ(Names(symbol, symbols.FirstItem(symbol)), (QStringList{"555", "RES"}));
  // Bound again to 555 for the same reason: the pins are children of the symbol the object stands
  // on.
  ASSERT_TRUE(symbols.FirstItem(symbol));
  PinObject pin;
  EXPECT_EQ(Names(pin, symbol.FirstChild(PinType, pin)), (QStringList{"VCC", "GND", "OUT"}));

  MacroLibraryObject packages;
  ASSERT_TRUE(library->GetPackageLibrary(packages));
  MacroObject package;
  EXPECT_EQ(Names(package, packages.FirstItem(package)), (QStringList{"DIL8", "SO8"}));
  ASSERT_TRUE(packages.FirstItem(package));
  // Pads and smds count in one sequence, whatever kind a walk asks for.
  PadObject contact;
  // Shows ordinal, name and record type together, so that a contact counted wrongly differs from
  // the expected text even when its name is right.
  const std::function<QString(PadObject&)> numbered = [](PadObject& c) {
    return QStringLiteral("%1:%2:%3").arg(c.ordinal).arg(c.GetName()).arg(c.RecordType());
  };
  EXPECT_EQ(Names(contact, package.FirstContact(contact), numbered),
            (QStringList{QStringLiteral("1:1:%1").arg(PadType), QStringLiteral("2:2:%1").arg(SmdType),
                         QStringLiteral("3:3:%1").arg(PadType)}));
  // A walk that asks for smds alone passes over pad 1 but still counts it: the smd keeps ordinal 2
  // and does not become 1.
  EXPECT_EQ(Names(contact, package.FirstContact(contact, SmdType), numbered),
            QStringList{QStringLiteral("2:2:%1").arg(SmdType)});
  // DIL8 has five children, of which the wire and the text are no contacts.
  EXPECT_EQ(package.ContactCount(), 3);
}

TEST_F(LegacyObjectsTest, LookupsByOrdinalFindOnlyWhatIsThere)
{
  ASSERT_TRUE(Load(legacyfixtures::LibraryFile(), QStringLiteral("demo.lbr")));
  LibraryObject* library = drawing.GetLibrary();
  ASSERT_NE(library, nullptr);
  DeviceLibraryObject deviceSets;
  SymbolLibraryObject symbols;
  MacroLibraryObject packages;
  ASSERT_TRUE(library->GetDeviceLibrary(deviceSets));
  ASSERT_TRUE(library->GetSymbolLibrary(symbols));
  ASSERT_TRUE(library->GetPackageLibrary(packages));
  struct Case {
    int ordinal;
    const char* deviceSet; // null: not found
    const char* symbol;
    const char* package;
  };
  // The lists hold two items each, so 0 and 3 are the ordinals just outside the range at either
  // end.
  const Case cases[] = {
      {0, nullptr, nullptr, nullptr}, {1, "NE555", "555", "DIL8"}, {2, "R", "RES", "SO8"}, {3, nullptr, nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ordinal);
    DeviceSetObject set;
    SymbolObject symbol;
    MacroObject package;
    EXPECT_EQ(deviceSets.DeviceSetByOrdinal(set, c.ordinal), c.deviceSet != nullptr);
    EXPECT_EQ(symbols.SymbolByOrdinal(symbol, c.ordinal), c.symbol != nullptr);
    EXPECT_EQ(packages.PackageByOrdinal(package, c.ordinal), c.package != nullptr);
    // The three names of a row are null together, so one of them tells whether there is something
    // to compare. After a failed lookup the objects must not be asked for a name.
    if (c.deviceSet) {
      EXPECT_EQ(set.GetName(), c.deviceSet);
      EXPECT_EQ(symbol.GetName(), c.symbol);
      EXPECT_EQ(package.GetName(), c.package);
    }
  }
}

// A device refers to its package, and a gate to its symbol, by numbers that are looked up in
// another list of the same library. The object found must carry its own owners, since the caller's
// may go first.
TEST_F(LegacyObjectsTest, DevicesAndGatesResolveTheirPackagesAndSymbols)
{
  ASSERT_TRUE(Load(legacyfixtures::LibraryFile(), QStringLiteral("demo.lbr")));
  DeviceLibraryObject deviceSets;
  ASSERT_TRUE(drawing.GetLibrary()->GetDeviceLibrary(deviceSets));
  struct Case {
    int deviceSet, device;
    const char* package;
  };
  for (const Case& c : {Case{1, 1, "DIL8"}, Case{1, 2, "SO8"}, Case{2, 1, "SO8"}}) {
    SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.deviceSet).arg(c.device).toStdString());
    // Declared outside the block below, so that it outlives the set and the device that led to it.
    MacroObject package;
    {
      DeviceSetObject set;
      DeviceObject device;
      ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(set, c.deviceSet));
      ASSERT_TRUE(set.DeviceByOrdinal(device, c.device, 0));
      ASSERT_TRUE(device.ResolveReference(device, package));
    }
    // The locals it was found through are gone; its own owner copies answer.
    EXPECT_EQ(package.GetName(), c.package);
    ASSERT_NE(package.owner, nullptr);
    EXPECT_EQ(package.owner->GetName(), "demo");
  }
  DeviceSetObject set;
  ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(set, 1));
  GateObject gate;
  ASSERT_TRUE(set.GateByOrdinal(gate, 2));
  SymbolObject symbol;
  ASSERT_TRUE(gate.ResolveReference(gate, symbol));
  EXPECT_EQ(symbol.GetName(), "555");
  // NE555 has two gates. The third must be refused even though the object passed in is still bound
  // to gate 2.
  EXPECT_FALSE(set.GateByOrdinal(gate, 3));
}

// Two objects on the same record are equal, whichever way they were found. The technology chosen
// with a device is not part of the comparison, but it is part of the device's full name.
TEST_F(LegacyObjectsTest, DeviceNamesTechnologiesAndComparisons)
{
  ASSERT_TRUE(Load(legacyfixtures::LibraryFile(), QStringLiteral("demo.lbr")));
  DeviceLibraryObject deviceSets;
  ASSERT_TRUE(drawing.GetLibrary()->GetDeviceLibrary(deviceSets));
  DeviceSetObject timer, resistor;
  ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(timer, 1));
  ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(resistor, 2));
  DeviceObject n, d, again;
  // The last argument chooses the technology by its number. It is kept in the scratch field of the
  // device set and not in the device, so a later lookup in the same set replaces it.
  ASSERT_TRUE(timer.DeviceByOrdinal(n, 1, 1));
  EXPECT_EQ(timer.scratch, 1);
  // T1 has the value x for the attribute A. The second technology has an empty name, which is
  // printed as ''.
  EXPECT_EQ(TechnologyText(*n.record), "T1 (A:x) '' ");
  // The device set's name, the technology where its "*" would be, the variant last.
  EXPECT_EQ(n.GetName(), "NE555T1N");
  // Asked by name, the device answers to its variant alone and without regard to case, although
  // GetName gives the full name.
  EXPECT_TRUE(n.HasName("n"));
  EXPECT_EQ(n.GetDescription(), legacyfixtures::deviceSetDescription);
  ASSERT_TRUE(timer.DeviceByOrdinal(d, 2, 0));
  ASSERT_TRUE(timer.DeviceByOrdinal(again, 1, 0));
  EXPECT_FALSE(timer.DeviceByOrdinal(again, 3, 0));
  // The lookups with 0 have replaced the 1 that was chosen for n, because both devices share this
  // set.
  EXPECT_EQ(timer.scratch, 0);
  // The lookup of device 3 failed, so "again" is bound once more before it is compared.
  ASSERT_TRUE(timer.DeviceByOrdinal(again, 1, 0));
  EXPECT_TRUE(n.Equals(again));
  EXPECT_FALSE(n.Equals(d));
  DeviceSetObject timerAgain;
  ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(timerAgain, 1));
  EXPECT_TRUE(timer.Equals(timerAgain));
  EXPECT_FALSE(timer.Equals(resistor));
  GateObject a, b;
  ASSERT_TRUE(timer.GateByOrdinal(a, 1));
  ASSERT_TRUE(timer.GateByOrdinal(b, 2));
  EXPECT_TRUE(a.Equals(a));
  EXPECT_FALSE(a.Equals(b));
}

// Sheets keep parts, buses and nets in sections of their own with their own First... calls, while
// FirstChild looks through the sheet's primitives only.
TEST_F(LegacyObjectsTest, ASchematicIsWalkedThroughItsSections)
{
  ASSERT_TRUE(Load(legacyfixtures::SchematicFile(), QStringLiteral("demo.sch")));
  SchematicObject* schematic = drawing.GetSchematic();
  ASSERT_NE(schematic, nullptr);
  EXPECT_EQ(drawing.GetTopObject(), schematic);
  EXPECT_EQ(schematic->RecordCount() + drawing.RecordCount(), long(tDrawingRec(*drawing.record).TotalRecords()));
  AttrDefObject definition;
  // The name "*" marks a definition that holds for the whole schematic and not for one part.
  ASSERT_TRUE(schematic->FirstChild(AttrDefType, definition));
  EXPECT_EQ(definition.GetName(), "*");
  EXPECT_EQ(definition.GetValue(), "AUTHOR=me");
  LibraryObject library;
  EXPECT_EQ(Names(library, schematic->FirstLibrary(library)), QStringList{"demo"});

  SheetObject sheet;
  // Joins the nets of one sheet into one text. The inner walk moves its own net object and leaves
  // the sheet where it is, so the outer walk can go on from there.
  const std::function<QString(SheetObject&)> nets = [](SheetObject& s) {
    NetObject net;
    return Names(net, s.FirstNet(net)).join(QLatin1Char(','));
  };
  EXPECT_EQ(Names(sheet, schematic->FirstSheet(sheet), nets),
            (QStringList{QStringLiteral("N$1,") + legacyfixtures::longNetName, "N$2"}));

  // Back to sheet 1, which the walk over both sheets has left behind.
  ASSERT_TRUE(schematic->FirstSheet(sheet));
  WireObject wire;
  EXPECT_TRUE(sheet.FirstChild(WireType, wire));
  // Parts, buses and nets lie outside the primitives that a scan of the sheet sees.
  PartObject part;
  EXPECT_FALSE(sheet.FirstChild(PartType, part));
  EXPECT_EQ(Names(part, sheet.FirstPart(part)), (QStringList{"IC1", "R1"}));
  BusObject bus;
  EXPECT_EQ(Names(bus, sheet.FirstBus(bus)), QStringList{"B$1"});
  for (int ordinal : {0, 3}) {
    SCOPED_TRACE(ordinal);
    EXPECT_FALSE(sheet.PartByOrdinal(part, ordinal));
  }
  ASSERT_TRUE(sheet.PartByOrdinal(part, 1));
  InstanceObject instance;
  // The second gate asks to be named: its instance carries the gate's name.
  EXPECT_EQ(Names(instance, part.FirstChild(InstanceType, instance)), (QStringList{"IC1", "IC1B"}));
  ASSERT_TRUE(part.FirstChild(InstanceType, instance));
  EXPECT_EQ(instance.GetValue(), "IC1-value");

  NetObject net;
  ASSERT_TRUE(sheet.FirstNet(net));
  SegmentObject segment;
  ASSERT_TRUE(net.FirstChild(SegmentType, segment));
  PinRefObject reference;
  // Gives the instance's name and ordinal, or an empty text if the reference leads nowhere, so a
  // broken reference shows in the comparison.
  const std::function<QString(PinRefObject&)> target = [](PinRefObject& r) {
    InstanceObject found;
    return r.ResolveReference(r, found) ? found.GetName() + QLatin1Char('/') + QString::number(found.ordinal) : QString();
  };
  // IC1/1 comes twice because the segment names that pin twice and loading runs no clean-ups.
  EXPECT_EQ(Names(reference, segment.FirstChild(PinRefType, reference), target),
            (QStringList{"IC1/1", "IC1/1", "R1/1"}));
}

// Elements and signals have their own sections, as parts and nets have on a sheet, so they need
// FirstElement and FirstSignal.
TEST_F(LegacyObjectsTest, ABoardKeepsElementsAndSignalsOutOfItsScan)
{
  ASSERT_TRUE(Load(legacyfixtures::BoardFile()));
  BoardObject* board = drawing.GetBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->RecordCount() + drawing.RecordCount(), long(tDrawingRec(*drawing.record).TotalRecords()));
  AnyObject* polygon = nullptr;
  PolygonObject found;
  if (board->FirstChild(PolygonType, found))
    polygon = &found;
  // Stops here if the scan found no polygon, since the layer is read through this pointer.
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->GetLayer(), 16);
  ElementObject element;
  SignalObject signal;
  EXPECT_FALSE(board->FirstChild(ElementType, element));
  EXPECT_FALSE(board->FirstChild(SignalType, signal));

  // Puts name, value and package into one text, with the package left empty if the reference does
  // not resolve.
  const std::function<QString(ElementObject&)> nameAndValue = [](ElementObject& e) {
    MacroObject package;
    return e.GetName() + QLatin1Char('=') + e.GetValue() + QLatin1Char('@') +
           (e.ResolveReference(e, package) ? package.GetName() : QString());
  };
  // TP1 has no sub-records and so neither name nor value. Its package number is in the element
  // record itself and still resolves, which gives "=@TP".
  EXPECT_EQ(Names(element, board->FirstElement(element), nameAndValue),
            (QStringList{QStringLiteral("R1=%1@R0805").arg(legacyfixtures::longElementValue), "=@TP"}));
  struct Case {
    int ordinal;
    const char* name; // null: not found
  };
  // An empty name is not the same as null here: ordinal 2 is found and is the nameless TP1, while
  // 0 and 3 are not found.
  for (const Case& c : {Case{0, nullptr}, Case{1, "R1"}, Case{2, ""}, Case{3, nullptr}}) {
    SCOPED_TRACE(c.ordinal);
    EXPECT_EQ(board->ElementByOrdinal(element, c.ordinal), c.name != nullptr);
    if (c.name) {
      EXPECT_EQ(element.GetName(), c.name);
    }
  }

  EXPECT_EQ(Names(signal, board->FirstSignal(signal)),
            (QStringList{"GND", "EMPTY", "VCC", legacyfixtures::longSignalName}));
  EXPECT_EQ(board->SignalCount(), 4);
  struct NameCase {
    QString name;
    int ordinal; // 0: not found
  };
  // Letter case does not matter, but the whole name must match: "GN" is shorter than GND and
  // "GNDX" longer, and neither finds it. The long name shows that the lookup also reads names kept
  // as long strings.
  for (const NameCase& c : {NameCase{"gnd", 1}, NameCase{QString(legacyfixtures::longSignalName).toLower(), 4},
                            NameCase{"GN", 0}, NameCase{"GNDX", 0}}) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(board->SignalByName(signal, c.name), c.ordinal != 0);
    if (c.ordinal) {
      EXPECT_EQ(signal.ordinal, c.ordinal);
    }
  }
  ASSERT_TRUE(board->SignalByName(signal, "VCC"));
  ConnectObject connect;
  ASSERT_TRUE(signal.FirstChild(ConnectType, connect));
  ASSERT_TRUE(connect.ResolveReference(connect, element));
  EXPECT_EQ(element.GetName(), "R1");

  // A layer named after a signal with "$" in front stands for that signal.
  LayerObject layer;
  // A layer's ordinal is its number in the drawing. Layer 100 is called "$GND" and leads to the
  // signal GND; layer 101 is called "GND" without the "$" and leads to none.
  const std::function<QString(LayerObject&)> resolved = [](LayerObject& l) {
    SignalObject s;
    return QStringLiteral("%1:%2").arg(l.ordinal).arg(l.ResolveReference(l, s) ? s.GetName() : QString());
  };
  EXPECT_EQ(Names(layer, drawing.FirstLayer(layer), resolved), (QStringList{"1:", "16:", "100:GND", "101:"}));
}

// Removing records shifts what lies behind them and must correct the counters of every owner
// above. The test therefore checks the contents of the signals as well as three totals.
TEST_F(LegacyObjectsTest, CleanUpsDropRepeatedReferencesAndEmptySignals)
{
  {
    ASSERT_TRUE(Load(legacyfixtures::BoardFile()));
    BoardObject* board = drawing.GetBoard();
    ASSERT_NE(board, nullptr);
    // Two records go: the second reference to GND's contact, and the record of EMPTY, which has
    // nothing below it.
    RemoveDuplicateContactRefs(*board);
    RemoveEmptySignals(*board);
    SignalObject signal;
    // Lists a signal's contacts as element.contact, followed by the length of its run including
    // its own record. GND becomes "GND:1.1:3": the signal, one reference and the wire, where it
    // had four records before.
    const std::function<QString(SignalObject&)> contents = [](SignalObject& s) {
      ConnectObject c;
      QStringList refs;
      for (bool found = s.FirstChild(ConnectType, c); found; found = c.Next())
        refs.append(QStringLiteral("%1.%2").arg(tConnectRec(*c.record).Element()).arg(tConnectRec(*c.record).Contact()));
      return s.GetName() + QLatin1Char(':') + refs.join(QLatin1Char(',')) + QLatin1Char(':') + QString::number(s.RecordCount());
    };
    EXPECT_EQ(Names(signal, board->FirstSignal(signal), contents),
              (QStringList{"GND:1.1:3", "VCC:1.2:2", QStringLiteral("%1:2.1:2").arg(legacyfixtures::longSignalName)}));
    // The counters up to the drawing record follow the records that went.
    const long total = long(tDrawingRec(*drawing.record).TotalRecords());
    // A newly made fixture gives the count before the clean-ups.
    EXPECT_EQ(total, legacyfixtures::BoardFile().RecordCount() - 2);
    // The qualified call counts what the store holds. The drawing's own RecordCount leaves out the
    // board's run, as the next check shows.
    EXPECT_EQ(drawing.cMemoryManager::RecordCount(), total);
    EXPECT_EQ(board->RecordCount() + drawing.RecordCount(), total);
  }
}

// Repeats are dropped within a segment, and the nets further on move up by one record.
TEST_F(LegacyObjectsTest, RepeatedPinReferencesOfASegmentGo)
{
  ASSERT_TRUE(Load(legacyfixtures::SchematicFile(), QStringLiteral("demo.sch")));
  SchematicObject* schematic = drawing.GetSchematic();
  ASSERT_NE(schematic, nullptr);
  RemoveDuplicatePinRefs(*schematic);
  SheetObject sheet;
  NetObject net;
  SegmentObject segment;
  PinRefObject reference;
  ASSERT_TRUE(schematic->FirstSheet(sheet));
  ASSERT_TRUE(sheet.FirstNet(net));
  ASSERT_TRUE(net.FirstChild(SegmentType, segment));
  // Part, instance and pin together make a reference. The segment held 1.1.1 twice and 2.1.2 once,
  // and one of each remains, in the old order.
  const std::function<QString(PinRefObject&)> key = [](PinRefObject& r) {
    const tPinRefRec ref(*r.record);
    return QStringLiteral("%1.%2.%3").arg(ref.Part()).arg(ref.Instance()).arg(ref.Pin());
  };
  EXPECT_EQ(Names(reference, segment.FirstChild(PinRefType, reference), key), (QStringList{"1.1.1", "2.1.2"}));
  // The nets behind it are found where they now lie.
  EXPECT_EQ(Names(net, sheet.FirstNet(net)), (QStringList{"N$1", legacyfixtures::longNetName}));
  const long total = long(tDrawingRec(*drawing.record).TotalRecords());
  EXPECT_EQ(total, legacyfixtures::SchematicFile().RecordCount() - 1);
  EXPECT_EQ(drawing.cMemoryManager::RecordCount(), total);
}

// Puts three kinds of damage among a board's primitives. A scan must end without a find, report
// the trouble at most once, and leave the signals behind the primitives reachable.
TEST_F(LegacyObjectsTest, DamagedTreesEndTheWalk)
{
  struct Case {
    const char* what;
    std::function<void(cLegacyFileWriter&)> damage;
    const char* message; // with %1 for the path; null: none
  };
  const Case cases[] = {
      {"an unknown type among the primitives",
       [](cLegacyFileWriter& w) {
         // 0x16 is the 22 that the message shows.
         w.Add(0x16);
         w.Add(WireType);
       },
       "Unknown objectType (22) in\n'%1'"},
      {"a run that does not advance",
       [](cLegacyFileWriter& w) {
         const std::size_t inner = w.Add(SchematicType);
         // With -1 library records behind its own record the run is 1 - 1 = 0 records long, so a
         // step over it would land on the same record again.
         tSchematicRec(w.Record(inner)).SetLibraryRecords(-1);
       },
       "Inconsistent data in file %1!"},
      {"a run longer than the store",
       [](cLegacyFileWriter& w) {
         const std::size_t polygon = w.Add(PolygonType);
         // 60000 sub-records reach far beyond the handful in this file. The scan ends there
         // quietly, which is why no message is expected.
         tPolygonRec(w.Record(polygon)).SetSubRecords(60000);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter w;
    w.AddFrame({1});
    const std::size_t board = w.Add(BoardType);
    w.Add(WireType);
    c.damage(w);
    // Counts what was added from the record behind the board onwards. It must run before the
    // signal is added, or the signal would become one of the primitives.
    w.CountSection(board, cLegacyFileWriter::tSection::BoardPrimitives, board + 1);
    // The signal counter says far more than there is.
    tBoardRec(w.Record(board)).SetSignalRecords(0xFFFFFF00u);
    AddSignalFor(w);
    // New for each case, so that the texts compared below come from this damage alone.
    cMessageAnswers messages;
    cUpdateReport report;
    DrawingObject damaged;
    // The load succeeds in spite of the damage, which comes to light only when the tree is walked.
    ASSERT_TRUE(LoadInto(damaged, w));
    BoardObject* top = damaged.GetBoard();
    ASSERT_NE(top, nullptr);
    CircleObject circle;
    // Scans twice because the expected list holds a single text: the second scan must not repeat
    // the message.
    for (int scan = 0; scan < 2; ++scan)
      EXPECT_FALSE(top->FirstChild(CircleType, circle));
    SignalObject signal;
    // Exactly one signal was written. The bound of 10 ends the loop should the walk follow the
    // huge counter.
    int reached = 0;
    for (bool found = top->FirstSignal(signal); found && reached < 10; found = signal.Next())
      ++reached;
    EXPECT_EQ(reached, 1);
    if (c.message) {
      EXPECT_EQ(messages.Texts(), QStringList{QString(c.message).arg(path)});
    } else {
      EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
    }
  }
}

} // namespace
} // namespace Update60Functions

namespace Update60Functions {
namespace {

// Works on a small hand-made board whose record counts are easy to follow, and takes in inline
// names, private record copies and copied owner chains.
TEST_F(LegacyObjectsTest, NamesAttributesAndSmallRuns)
{
  cLegacyFileWriter w;
  w.AddFrame({1});
  const std::size_t board = w.Add(BoardType);
  const std::size_t package = w.Add(MacroType);
  const std::size_t pad = w.Add(PadType);
  w.SetName(pad, tPadRec::NameField(), "ABCDE");
  const std::size_t attribute = w.Add(AttributeType);
  w.SetName(attribute, tTextRec::TextField(), "PART~X1");
  // Writes the length of the package's run, so it comes after the pad and the attribute and before
  // the element, which must not fall into it.
  w.CountRun(package);
  // An element with nothing but its name record: no children to scan.
  const std::size_t element = w.Add(ElementType);
  w.SetName(w.Add(ElementExtType), tElementExtRec::NameField(), "E1");
  w.CountRun(element);
  w.CountSection(board, cLegacyFileWriter::tSection::BoardPrimitives, board + 1);
  ASSERT_TRUE(Load(w));
  BoardObject* top = drawing.GetBoard();
  ASSERT_NE(top, nullptr);

  MacroObject macro;
  ASSERT_TRUE(top->FirstChild(MacroType, macro));
  PadObject contact;
  ASSERT_TRUE(macro.FirstContact(contact));
  struct NameCase {
    const char* text;
    bool has;
  };
  // A full inline field has no terminator; a longer text never matches it.
  for (const NameCase& c : {NameCase{"ABCDE", true}, NameCase{"abcde", true}, NameCase{"ABCDEF", false},
                            NameCase{"ABCD", false}}) {
    EXPECT_EQ(contact.HasName(c.text), c.has) << c.text;
  }
  EXPECT_EQ(contact.GetLayer(), PadsLayer);
  AttributeObject text;
  ASSERT_TRUE(macro.FirstChild(AttributeType, text));
  // The text is split at the "~": PART is the name. This separator shows the name alone, so the
  // value reads PART too and X1 does not appear.
  EXPECT_EQ(text.GetName(), "PART");
  EXPECT_EQ(text.GetValue(), "PART");

  ElementObject placed;
  // This element was counted into the primitives and not into the section for elements, so here
  // the scan does find it.
  ASSERT_TRUE(top->FirstChild(ElementType, placed));
  EXPECT_EQ(placed.GetName(), "E1");
  EXPECT_EQ(placed.ChildRecordCount(), 0);
  RelNamObject none;
  EXPECT_FALSE(placed.FirstChild(RelNamType, none));

  // A private copy keeps reading what the record held when it was taken.
  tPrimitive* stored = placed.record;
  const std::int32_t x = tElementRec(*stored).X();
  placed.MakeRecordPrivate();
  EXPECT_NE(placed.record, stored);
  tElementRec(*stored).SetX(x + 5);
  EXPECT_EQ(tElementRec(*placed.record).X(), x);

  // A copy of an object and its owners outlives the locals it was found through.
  std::unique_ptr<AnyObject> kept;
  {
    MacroObject local;
    ASSERT_TRUE(top->FirstChild(MacroType, local));
    PadObject found;
    ASSERT_TRUE(local.FirstContact(found));
    // KeepOwnerChain hands over an object that the caller must delete, so it goes straight into
    // the unique_ptr.
    kept.reset(AnyObject::KeepOwnerChain(&found, true));
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetName(), "ABCDE");
  ASSERT_NE(kept->owner, nullptr);
  EXPECT_EQ(kept->owner->RecordType(), MacroType);
  // The package's run is its own record, the pad and the attribute.
  EXPECT_EQ(kept->owner->RecordCount(), 3);

  // An object that was never bound has no record to go on from, so Next() says no.
  PlainObject unbound;
  EXPECT_FALSE(unbound.Next());
}

// With a frame and nothing behind it the four getters return null, so callers have to check them.
// The layers belong to the frame and are walked all the same.
TEST_F(LegacyObjectsTest, ADrawingWithoutATopObjectHasNone)
{
  cLegacyFileWriter w;
  w.AddFrame({1, 2});
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(drawing.GetBoard(), nullptr);
  EXPECT_EQ(drawing.GetSchematic(), nullptr);
  EXPECT_EQ(drawing.GetLibrary(), nullptr);
  EXPECT_EQ(drawing.GetTopObject(), nullptr);
  LayerObject layer;
  QStringList numbers;
  for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
    numbers.append(QString::number(layer.ordinal));
  EXPECT_EQ(numbers, (QStringList{"1", "2"}));
}

// Takes away the differences between two devices one after another until they are equal, which
// shows that the pad tables count in the comparison.
TEST_F(LegacyObjectsTest, DevicesWithDifferentPadTablesDiffer)
{
  cLegacyFileWriter w = legacyfixtures::LibraryFile();
  ASSERT_TRUE(Load(w, QStringLiteral("demo.lbr")));
  DeviceLibraryObject deviceSets;
  ASSERT_TRUE(drawing.GetLibrary()->GetDeviceLibrary(deviceSets));
  DeviceSetObject timer, resistor;
  ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(timer, 1));
  ASSERT_TRUE(deviceSets.DeviceSetByOrdinal(resistor, 2));
  // D of NE555 and the unnamed device of R: the same package and technologies, one
  // pad-to-pin record each with other entries.
  DeviceObject d, r;
  ASSERT_TRUE(timer.DeviceByOrdinal(d, 2, 0));
  ASSERT_TRUE(resistor.DeviceByOrdinal(r, 1, 0));
  EXPECT_FALSE(d.Equals(r));
  // Changes the record in the store through the bound object, which removes the difference in
  // names.
  tDeviceRec(*r.record).SetName("D");
  // Equal names, technologies and packages; the tables still tell them apart.
  EXPECT_FALSE(d.Equals(r));
  // Gives both entries the contents that D's table has. The number of table records was the same
  // from the start, so it is the entries that Equals compares.
  tPadRefRec(*r.FirstChildRecord()).SetEntry(0, true, 0x13);
  tPadRefRec(*r.FirstChildRecord()).SetEntry(1, true, 0);
  EXPECT_TRUE(d.Equals(r));
}

} // namespace
} // namespace Update60Functions

namespace Update60Functions {
namespace {

// A record of the drawing's type where the board's package list should be: what an
// element refers to through it still gets its own copies of every owner.
TEST_F(LegacyObjectsTest, AReferenceThroughARecordOfTheDrawingsTypeKeepsItsOwners)
{
  using tSection = cLegacyFileWriter::tSection;
  // The file is a board with one list, one package P and one element that refers to it by the
  // ordinals 1 and 1.
  cLegacyFileWriter w;
  w.AddFrame({1});
  const std::size_t board = w.Add(BoardType);
  // Mark keeps the place where a section begins, and CountSection later counts from there.
  const std::size_t libraries = w.Mark();
  const std::size_t impostor = w.Add(DrawingType);
  // The record has the drawing's type but is filled through the list layout. With an item count of
  // 1 it can stand for a package list that holds P.
  tListRec(w.Record(impostor)).SetItemCount(1);
  w.SetName(w.Add(MacroType), tMacroRec::NameField(), "P");
  w.CountSection(board, tSection::BoardLibraries, libraries);
  const std::size_t elements = w.Mark();
  const tElementRec element(w.Record(w.Add(ElementType)));
  element.SetLibrary(1);
  element.SetPackage(1);
  w.CountSection(board, tSection::BoardElements, elements);
  ASSERT_TRUE(Load(w));
  ElementObject placed;
  ASSERT_TRUE(drawing.GetBoard()->FirstElement(placed));
  MacroObject package;
  ASSERT_TRUE(placed.ResolveReference(placed, package));
  EXPECT_EQ(package.GetName(), "P");
  int owners = 0;
  // Climbs from the package to the fixture's drawing, which is not copied. Each owner on the way
  // must be the copy held by the object below it, since a pointer to a local of the resolving call
  // would be left dangling. An owner chain that ends early stops the test.
  for (AnyObject* at = &package; at->owner != &drawing; at = at->owner, ++owners) {
    ASSERT_NE(at->owner, nullptr);
    ASSERT_EQ(at->owner, at->ownerCopy.get()) << "owner " << owners << " is not a kept copy";
  }
  // The two are the record of the drawing's type and the board. The climb ends at the drawing
  // object itself and not at the first record of its type.
  EXPECT_EQ(owners, 2);
}

} // namespace
} // namespace Update60Functions

namespace Update60Functions {
namespace {

// Signals and boards have no store of their own: inserting records or adopting a block is handed
// up the owner chain until the drawing does it.
TEST_F(LegacyObjectsTest, StoreRequestsGoUpToTheDrawing)
{
  ASSERT_TRUE(Load(legacyfixtures::BoardFile()));
  BoardObject* board = drawing.GetBoard();
  ASSERT_NE(board, nullptr);
  SignalObject signal;
  ASSERT_TRUE(board->SignalByName(signal, "VCC"));
  const long before = drawing.cMemoryManager::RecordCount();
  tPrimitive* added = signal.InsertRecords(signal.record, 2);
  ASSERT_NE(added, nullptr);
  // The new records take the place in front of VCC, and the signal object now points to the first
  // of them. VCC's own record follows behind the two, as the check after the loop shows.
  EXPECT_EQ(added, signal.record);
  EXPECT_EQ(drawing.cMemoryManager::RecordCount(), before + 2);
  // New records carry the fill value as their type until the caller gives them contents.
  for (tPrimitive* record : {added, drawing.NextRecord(added)})
    EXPECT_EQ(record->Type(), NewRecordFill);
  EXPECT_EQ(drawing.NextRecord(drawing.NextRecord(added))->Type(), SignalType);
  // Records of an object without a drawing above it go nowhere.
  PlainObject loose;
  EXPECT_EQ(loose.InsertRecords(added, 1), nullptr);
  EXPECT_EQ(loose.LocateRecord(added, 1), nullptr);

  ElementObject element;
  EXPECT_FALSE(signal.ResolveAlternate(signal, element));
  // Returns the very board object the signal was found through, not a copy, and null for a type
  // that does not occur among the owners.
  EXPECT_EQ(signal.FindAncestor(BoardType), board);
  EXPECT_EQ(signal.FindAncestor(SchematicType), nullptr);

  // The long-string block the reading adopted is the drawing's until it lets it go.
  ASSERT_EQ(drawing.AdoptedBlocks(), 1);
  // Comes from a second fixture and is therefore another buffer than the adopted one. Releasing it
  // must leave the drawing's block alone.
  const QByteArray block = legacyfixtures::BoardFile().LongStringBlock();
  signal.ReleaseBlock(block);
  EXPECT_EQ(drawing.AdoptedBlocks(), 1);
  // The length 5 takes in the terminator behind the four letters.
  const QByteArray own("text\0", 5);
  signal.AdoptBlock(own);
  EXPECT_EQ(drawing.AdoptedBlocks(), 2);
  signal.ReleaseBlock(own);
  EXPECT_EQ(drawing.AdoptedBlocks(), 1);
}

} // namespace
} // namespace Update60Functions

namespace Update60Functions {
namespace {

// A sheet whose part section starts with an instance record: the part bound to it
// asks for its gate without asking itself again.
TEST_F(LegacyObjectsTest, APartOnAnInstanceRecordFindsNoGate)
{
  using tSection = cLegacyFileWriter::tSection;
  // The part section holds an instance record and no part.
  cLegacyFileWriter w;
  w.AddFrame({91});
  const std::size_t schematic = w.Add(SchematicType);
  const std::size_t sheets = w.Mark();
  const std::size_t sheet = w.Add(SheetType);
  const std::size_t parts = w.Mark();
  tInstanceRec(w.Record(w.Add(InstanceType))).SetGate(1);
  w.CountSection(sheet, tSection::SheetParts, parts);
  // Sections are counted from the inside out: the sheet's parts first, then the schematic's
  // sheets, which take in the sheet together with its parts.
  w.CountSection(schematic, tSection::SchematicSheets, sheets);
  ASSERT_TRUE(Load(w, QStringLiteral("odd.sch")));
  SheetObject first;
  ASSERT_TRUE(drawing.GetSchematic()->FirstSheet(first));
  PartObject part;
  // FirstPart binds the record that opens the section without asking for its type, so the part
  // object ends up on an instance record.
  ASSERT_TRUE(first.FirstPart(part));
  ASSERT_EQ(part.RecordType(), InstanceType);
  GateObject gate;
  EXPECT_FALSE(part.ResolveReference(part, gate));
}

// Technology fields of both forms: names ended by their bit 7, or items that a
// control byte opens (1 an attribute name, 4 a technology, 2 and 3 its values).
TEST(LegacyTechnologies, NamesOfBothFieldForms)
{
  // Each row gives the field's bytes, the text with all names, and the names one by one. The lists
  // end with an empty entry for the number past the last technology.
  struct Case {
    const char* what;
    QByteArray field;
    QString all;
    QStringList each;
  };
  // The last letter carries the end bit: C is 0x43 and becomes 0xC3, S is 0x53 and becomes 0xD3.
  const QByteArray hc("H" "\xC3", 2);
  const QByteArray ls("L" "\xD3", 2);
  // A lone 0x80 is an empty name, printed as '' in the full list and empty when asked for singly.
  // Literals such as "\x04" "B" are split because the B would otherwise be read as a further hex
  // digit of the escape.
  const Case cases[] = {
    {"name form", ls + hc + QByteArray("\x80", 1), "LS HC ''", {"LS", "HC", "", ""}},
    {"one name", QByteArray("\xC1", 1), "A", {"A", ""}},
    {"a last name without its end bit", ls + "AL", "LS AL", {"LS", "AL", ""}},
    {"no technology", QByteArray(), "''", {""}},
    {"items", QByteArray("\x01" "A" "\x04" "T1" "\x02" "x" "\x04"), "T1 ", {"T1", "", ""}},
    {"items, the empty name first", QByteArray("\x04\x04" "B"), "'' B", {"", "B", ""}},
    {"items without a technology", QByteArray("\x01" "A"), "''", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter w;
    const std::size_t device = w.Add(DeviceType);
    w.SetName(device, tDeviceRec::TechnologiesField(), c.field);
    const tPrimitive& record = w.Record(device);
    // Number 0 asks for all names in one text; numbers from 1 ask for a single one.
    EXPECT_EQ(TechnologyNames(record, 0), c.all);
    for (int n = 1; n <= c.each.size(); ++n)
      EXPECT_EQ(TechnologyNames(record, n), c.each[n - 1]) << n;
    // Fields made of items are left out, because TechnologyText would add their attribute values,
    // as in "T1 (A:x) '' ". An empty field belongs to the name form and is checked.
    if (!c.field.startsWith('\x01') && !c.field.startsWith('\x04')) {
      EXPECT_EQ(TechnologyText(record), c.all);
    }
  }
}

// A library of one device set (name given) with one device (name given) whose
// technologies are LS and HC.
cLegacyFileWriter LegacyDeviceNameLibrary(const QByteArray& setName, const QByteArray& deviceName)
{
  using tSection = cLegacyFileWriter::tSection;
  // Builds the smallest tree a device lookup can go through: library, list, device set, device.
  cLegacyFileWriter w;
  w.AddFrame({91});
  const std::size_t library = w.Add(LibraryType);
  const std::size_t list = w.Add(DeviceLibraryType);
  const std::size_t set = w.Add(DeviceSetType);
  w.SetName(set, tDeviceSetRec::NameField(), setName);
  const std::size_t devices = w.Mark();
  const std::size_t device = w.Add(DeviceType);
  w.SetName(device, tDeviceRec::NameField(), deviceName);
  w.SetName(device, tDeviceRec::TechnologiesField(), QByteArray("L" "\xD3" "H" "\xC3", 4));
  w.CountSection(set, tSection::DeviceSetDevices, devices);
  // The section counts two records, the set and its device, while the item count tells how many
  // sets there are, which is one.
  w.CountSection(list, tSection::ListItems, list + 1);
  tListRec(w.Record(list)).SetItemCount(1);
  w.CountSection(library, tSection::LibraryDeviceSets, list);
  return w;
}

TEST_F(LegacyObjectsTest, ADeviceSelectedWithATechnologyIsNamedInFull)
{
  struct Case {
    QByteArray setName, deviceName;
    int technology;
    QString name;
    // The full name with the technology F, whatever the device was selected with.
    QString withF;
  };
  // The technology replaces the "*" and the variant the "?": "74*00?-1" with LS and N gives
  // 74LS00N-1. Without a "*" the technology follows the set's name, and without a "?" the variant
  // comes last, so R becomes RLSN. A variant of '' adds nothing. Number 3 lies past the two
  // technologies and adds an empty one, giving RN; number 0 chooses none and leaves the variant N
  // alone.
  const Case cases[] = {
    {"74*00", "N", 2, "74HC00N", "74F00N"},
    {"74*00?-1", "N", 1, "74LS00N-1", "74F00N-1"},
    {"74*00", "''", 1, "74LS00", "74F00"},
    {"R", "N", 1, "RLSN", "RFN"},
    {"R", "N", 3, "RN", "RFN"},
    {"R", "N", 0, "N", "RFN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.setName + " " + c.deviceName + " " + QByteArray::number(c.technology)).toStdString());
    // A drawing for each row, since each row loads another file.
    DrawingObject target;
    ASSERT_TRUE(LoadInto(target, LegacyDeviceNameLibrary(c.setName, c.deviceName), QStringLiteral("names.lbr")));
    DeviceLibraryObject list;
    DeviceSetObject set;
    DeviceObject device;
    ASSERT_TRUE(target.GetLibrary()->GetDeviceLibrary(list));
    ASSERT_TRUE(list.DeviceSetByOrdinal(set, 1));
    ASSERT_TRUE(set.DeviceByOrdinal(device, 1, c.technology));
    EXPECT_EQ(device.GetName(), c.name);
    // The technology is passed as text here, so the number the device was selected with plays no
    // part.
    EXPECT_EQ(DeviceFullName(device, QStringLiteral("F")), c.withF);
  }
}

// The value an attribute shows: for a gate instance the part's definition (a later one
// of the same name replacing an earlier), the device's value for the part's
// technology, then the schematic's global one; a board element keeps its own.
TEST_F(LegacyObjectsTest, AttributeValuesComeFromWhereTheyAreDefined)
{
  using tSection = cLegacyFileWriter::tSection;
  // One attribute below the instance of a part. The rows must be sorted by part, because the check
  // reads them in step with the walk.
  struct Row {
    int part;
    QByteArray text;
    // The text the attribute displays, then its bare value with the device's own values taken into
    // account and without them.
    QString shown, withDevice, withoutDevice;
  };
  // The separator decides what is displayed: "=" name and value, "~" the name, "!" nothing, a
  // blank the value. The attribute's own text never appears. IC1 takes "later" from its second
  // definition, ahead of the global one. "a" finds the device's A, so letter case does not matter
  // there. "NONE" is defined nowhere and shows an empty value.
  const Row rows[] = {
    {1, "SPEC=own", "SPEC = later", "later", "later"},
    {1, "SPEC~own", "SPEC", "later", "later"},
    {1, "SPEC!own", "", "later", "later"},
    {1, "A own", "x", "x", ""},
    {1, "a=own", "a = x", "x", ""},
    {1, "AUTHOR own", "me", "me", "me"},
    {1, "NONE=own", "NONE = ", "", ""},
    {2, "A own", "", "", ""},
    {2, "SPEC=own", "SPEC = global", "global", "global"},
    {3, "SPEC=own", "SPEC = other", "other", "other"},
    {3, "A own", "", "", ""},
  };
  struct PartSpec {
    QByteArray name;
    int deviceSet, technology;
  };
  // IC1 and IC2 are the same device with technologies 1 and 2. Only the first has a value for A,
  // so IC2 shows none.
  const PartSpec partSpecs[] = {{"IC1", 1, 1}, {"IC2", 1, 2}, {"R1", 2, 1}};

  cLegacyFileWriter w;
  w.AddFrame({91});
  const std::size_t schematic = w.Add(SchematicType);
  const std::size_t definitions = w.Mark();
  // The order matters: the second SPEC of IC1 replaces the first. The last entry is for "ic1" and
  // does not reach IC1, whose AUTHOR stays the global "me", so part names are compared with their
  // case.
  for (const auto& definition : {std::make_pair("IC1", "SPEC=part"), std::make_pair("*", "SPEC=global"),
                                 std::make_pair("R1", "SPEC=other"), std::make_pair("IC1", "SPEC=later"),
                                 std::make_pair("*", "AUTHOR=me"), std::make_pair("ic1", "AUTHOR=not me")}) {
    const std::size_t record = w.Add(AttrDefType);
    w.SetName(record, tAttrDefRec::PartNameField(), definition.first);
    w.SetName(record, tAttrDefRec::DefinitionField(), definition.second);
  }
  w.CountSection(schematic, tSection::SchematicAttrDefs, definitions);
  const std::size_t libraries = w.Mark();
  legacyfixtures::AddLibraryRun(w);
  w.CountSection(schematic, tSection::SchematicLibraries, libraries);
  const std::size_t sheets = w.Mark();
  const std::size_t sheet = w.Add(SheetType);
  const std::size_t parts = w.Mark();
  for (int p = 0; p < 3; ++p) {
    const std::size_t part = w.Add(PartType);
    const tPartRec record(w.Record(part));
    record.SetLibrary(1);
    record.SetDeviceSet(unsigned(partSpecs[p].deviceSet));
    record.SetDevice(1);
    record.SetTechnology(unsigned(partSpecs[p].technology));
    w.SetName(part, tPartRec::NameField(), partSpecs[p].name);
    const std::size_t instance = w.Add(InstanceType);
    tInstanceRec(w.Record(instance)).SetGate(1);
    // Adds the rows of this part in table order, which is the order the walk will meet them in.
    // Parts count from 1 in the table and from 0 in this loop.
    for (const Row& row : rows)
      if (row.part == p + 1)
        w.SetName(w.Add(AttributeType), tTextRec::TextField(), row.text);
    // The instance is closed before the part, whose run takes in the instance and its attributes.
    w.CountRun(instance);
    w.CountRun(part);
  }
  w.CountSection(sheet, tSection::SheetParts, parts);
  w.CountSection(schematic, tSection::SchematicSheets, sheets);
  ASSERT_TRUE(Load(w, QStringLiteral("attributes.sch")));

  SheetObject first;
  ASSERT_TRUE(drawing.GetSchematic()->FirstSheet(first));
  const Row* row = rows;
  for (int p = 1; p <= 3; ++p) {
    PartObject part;
    InstanceObject instance;
    ASSERT_TRUE(first.PartByOrdinal(part, p));
    ASSERT_TRUE(part.FirstChild(InstanceType, instance));
    AttributeObject attribute;
    // The row moves on with the attribute and is not reset between parts.
    for (bool found = instance.FirstChild(AttributeType, attribute); found; found = attribute.Next(), ++row) {
      ASSERT_LT(row, std::end(rows));
      SCOPED_TRACE(row->text.toStdString());
      EXPECT_EQ(row->part, p);
      EXPECT_EQ(attribute.GetValue(), row->shown);
      EXPECT_EQ(GetAttributeValue(attribute, true), row->withDevice);
      EXPECT_EQ(GetAttributeValue(attribute, false), row->withoutDevice);
    }
  }
  // Fails if a walk ended early and left rows unchecked.
  EXPECT_EQ(row, std::end(rows));

  cLegacyFileWriter b;
  b.AddFrame({1});
  const std::size_t board = b.Add(BoardType);
  const std::size_t elements = b.Mark();
  const std::size_t element = b.Add(ElementType);
  b.Add(ElementExtType);
  b.SetName(b.Add(AttributeType), tTextRec::TextField(), "X=own");
  // An attribute without a name: the text in front of the "=" is empty, and so is the part before
  // " = own" when it is shown.
  b.SetName(b.Add(AttributeType), tTextRec::TextField(), "=own");
  b.CountRun(element);
  b.CountSection(board, tSection::BoardElements, elements);
  // The fixture's drawing already holds the schematic.
  DrawingObject boardDrawing;
  ASSERT_TRUE(LoadInto(boardDrawing, b, QStringLiteral("attributes.brd")));
  ElementObject placed;
  AttributeObject own;
  ASSERT_TRUE(boardDrawing.GetBoard()->FirstElement(placed));
  ASSERT_TRUE(placed.FirstChild(AttributeType, own));
  EXPECT_EQ(own.GetValue(), "X = own");
  // No definition replaces the text of a board element's attribute, so its bare value is what
  // stands behind the separator.
  EXPECT_EQ(GetAttributeValue(own, true), "own");
  ASSERT_TRUE(own.Next());
  EXPECT_EQ(own.GetValue(), " = own");
  EXPECT_EQ(GetAttributeValue(own, false), "own");
}

} // namespace
} // namespace Update60Functions

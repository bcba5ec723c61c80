/*
 * Loads small drawings written record by record, edits them through the object classes and checks
 * that the flat record store still agrees with itself. Each object is a view on a record that
 * heads a run of child records, so an insertion or deletion has to adjust the counters of all its
 * owners and the ordinals by which other records refer to what moved. The tests therefore edit,
 * walk the drawing again from the top and compare names, references and counters.
 * ExpectConsistent() does the counter check they share, and StoreBytes() shows that a refused edit
 * changed nothing.
 */
#include "legacy/connecttables.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"
#include "legacyfixtures.h"
#include "legacyloading.h"

#include "files.h"
#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace Update60Functions {
namespace editingtests {
namespace {

using tSection = cLegacyFileWriter::tSection;
using NewWireObject = tNewObject<WireObject, WireType>;

// A board for editing: packages P1 to P3 (one pad each), one board wire (x 100),
// elements E1 to E3 on the packages of their number, signal A with a connect to pad 1
// of each element and a wire (x 200), signal B with the wires x 300, 301 and 302.
// The frame holds the layers 1, 15 and 17.
cLegacyFileWriter EditBoard()
{
  // Records are appended in file order. An owner is added first, then its children, and its
  // counter is set only when they are all there; adding a record in between would put it into the
  // wrong run.
  cLegacyFileWriter w;
  w.AddFrame({1, 15, 17});
  const std::size_t board = w.Add(BoardType);
  const std::size_t list = w.Add(MacroLibraryType);
  w.SetName(list, tListRec::LibraryNameField(), "parts");
  for (const char* name : {"P1", "P2", "P3"}) {
    const std::size_t package = w.Add(MacroType);
    w.SetName(package, tMacroRec::NameField(), name);
    w.SetName(w.Add(PadType), tPadRec::NameField(), "1");
    w.CountRun(package);
  }
  // The items start right behind the list's own record, hence list + 1, while the board's library
  // section starts at the list itself. With three packages of two records each that is 6 for the
  // list and 7 for the board.
  w.CountSection(list, tSection::ListItems, list + 1);
  tListRec(w.Record(list)).SetItemCount(3);
  w.CountSection(board, tSection::BoardLibraries, list);
  // Mark() notes where the next record will go, so that the section can be counted from there once
  // it is filled.
  const std::size_t primitives = w.Mark();
  tWireRec(w.Record(w.Add(WireType))).SetRawX1(100);
  w.CountSection(board, tSection::BoardPrimitives, primitives);
  const std::size_t elements = w.Mark();
  // Ordinals in records start at 1, so e serves both as the package number and as the number in
  // the name.
  for (unsigned e = 1; e <= 3; ++e) {
    const std::size_t element = w.Add(ElementType);
    tElementRec(w.Record(element)).SetLibrary(1);
    tElementRec(w.Record(element)).SetPackage(e);
    // The name is kept in an extension record behind the element, so each element is a run of two
    // records.
    w.SetName(w.Add(ElementExtType), tElementExtRec::NameField(), QByteArray("E") + QByteArray::number(e));
    w.CountRun(element);
  }
  w.CountSection(board, tSection::BoardElements, elements);
  const std::size_t signalRuns = w.Mark();
  const std::size_t a = w.Add(SignalType);
  w.SetName(a, tSignalRec::NameField(), "A");
  for (unsigned e = 1; e <= 3; ++e) {
    // The record classes are views: a const one still writes into the record it was made for.
    const tConnectRec connect(w.Record(w.Add(ConnectType)));
    connect.SetElement(e);
    connect.SetContact(1);
  }
  tWireRec(w.Record(w.Add(WireType))).SetRawX1(200);
  w.CountRun(a);
  const std::size_t b = w.Add(SignalType);
  w.SetName(b, tSignalRec::NameField(), "B");
  for (int x : {300, 301, 302})
    tWireRec(w.Record(w.Add(WireType))).SetRawX1(x);
  w.CountRun(b);
  w.CountSection(board, tSection::BoardSignals, signalRuns);
  return w;
}

class LegacyEditingTest : public ::testing::Test {
protected:
  // Also leaves the file's path in the fixture, where a test can compare it with the path named in
  // a message.
  bool Load(DrawingObject& target, const cLegacyFileWriter& writer, const QString& name)
  {
    path = dir.filePath(name);
    return LoadWrittenDrawing(target, writer, path);
  }

  bool LoadBoard() { return Load(drawing, EditBoard(), QStringLiteral("edit.brd")); }

  // Every counter agrees with the store: the drawing's total, the frame and the top
  // object's run, and the board's sections with the runs they hold.
  static void ExpectConsistent(DrawingObject& d)
  {
    // The qualified call counts the whole store; d.RecordCount() without it counts the drawing's
    // own run, the frame. The two must not be swapped, as the check below adds the frame and the
    // top object's run to reach the total.
    const long stored = d.cMemoryManager::RecordCount();
    EXPECT_EQ(long(tDrawingRec(*d.record).TotalRecords()), stored);
    AnyObject* top = d.GetTopObject();
    // ASSERT leaves this helper only; the calling test goes on with the failure recorded.
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(d.RecordCount() + top->RecordCount(), stored);
    if (BoardObject* board = d.GetBoard()) {
      // The runs are added up by walking the objects and compared with the counters stored in the
      // board's record, so an error in either shows. An unedited EditBoard() gives 7 for
      // libraries, 6 for elements and 9 for signals (5 for A, 4 for B). For other drawings only
      // the totals above are checked.
      long libraries = 0, elements = 0, signalRuns = 0;
      MacroLibraryObject list;
      for (bool found = board->FirstLibrary(list); found; found = list.Next()) {
        long items = 0;
        MacroObject package;
        for (bool more = list.FirstItem(package); more; more = package.Next())
          items += package.RecordCount();
        // The extra record is the list's own.
        EXPECT_EQ(items + 1, list.RecordCount());
        libraries += list.RecordCount();
      }
      ElementObject element;
      for (bool found = board->FirstElement(element); found; found = element.Next())
        elements += element.RecordCount();
      SignalObject signal;
      for (bool found = board->FirstSignal(signal); found; found = signal.Next())
        signalRuns += signal.RecordCount();
      EXPECT_EQ(libraries, long(RecordU32(*board->record, 12)));
      EXPECT_EQ(elements, long(RecordU32(*board->record, 16)));
      EXPECT_EQ(signalRuns, long(RecordU32(*board->record, 20)));
    }
  }

  static std::vector<int> WireXs(AnyObject& owner)
  {
    std::vector<int> xs;
    WireObject wire;
    // The limit of 50 ends the walk if a broken counter would keep Next() going, so that the test
    // fails instead of hanging.
    for (bool found = owner.FirstChild(WireType, wire); found && xs.size() < 50; found = wire.Next())
      xs.push_back(tWireRec(*wire.record).RawX1());
    return xs;
  }

  static bool FindSignal(BoardObject& board, SignalObject& signal, const char* name)
  {
    return board.SignalByName(signal, QString::fromLatin1(name));
  }

  // Copies every record in store order, to compare the whole drawing before and after an edit that
  // must have no effect.
  static QByteArray StoreBytes(DrawingObject& d)
  {
    QByteArray bytes;
    tPrimitive* at = d.FirstRecord();
    // Stops at the store's count or when no record follows, whichever comes first, so a broken
    // chain gives a shorter copy and a failed comparison.
    for (long i = 0, n = d.cMemoryManager::RecordCount(); i < n && at; ++i, at = d.NextRecord(at))
      bytes.append(reinterpret_cast<const char*>(at->bytes), RecordSize);
    return bytes;
  }

  QTemporaryDir dir;
  QString path;
  DrawingObject drawing;
};

// Each case loads its own drawing, edits signal B once and checks the neighbours as well as B,
// because a wrong counter would shift where the following runs are believed to start.
TEST_F(LegacyEditingTest, InsertionsAndDeletionsKeepEveryOwnersCounters)
{
  struct tCase {
    const char* what;
    bool insert;
    int position; // child index; -1 for the end of the run
    std::vector<int> wires;
  };
  const tCase cases[] = {
      {"insert at the start", true, 0, {999, 300, 301, 302}},
      {"insert in the middle", true, 2, {300, 301, 999, 302}},
      {"insert at the end", true, -1, {300, 301, 302, 999}},
      {"delete the first", false, 0, {301, 302}},
      {"delete the middle", false, 1, {300, 302}},
      {"delete the last", false, 2, {300, 301}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject d;
    ASSERT_TRUE(Load(d, EditBoard(), QStringLiteral("edit.brd")));
    const long before = d.cMemoryManager::RecordCount();
    BoardObject* board = d.GetBoard();
    ASSERT_NE(board, nullptr);
    SignalObject signal;
    ASSERT_TRUE(FindSignal(*board, signal, "B"));
    WireObject wire;
    ASSERT_TRUE(signal.FirstChild(WireType, wire));
    // Steps to the child at the position; for -1 the loop does not run and the insertion below
    // passes null, meaning the end.
    for (int i = 0; i < c.position; ++i)
      ASSERT_TRUE(wire.Next());
    if (c.insert) {
      NewWireObject added;
      tWireRec(*added.record).SetRawX1(999);
      // The new child goes before the given record: at position 2 that is the wire at 302, which
      // gives 300, 301, 999, 302.
      ASSERT_TRUE(signal.AddChild(added, c.position < 0 ? nullptr : wire.record));
      // Once added, the object stands for the child in the drawing: it still reads its x and has
      // the signal as its owner.
      EXPECT_EQ(tWireRec(*added.record).RawX1(), 999);
      EXPECT_EQ(added.owner, &signal);
    } else {
      signal.DeleteChild(wire, false, nullptr);
      // Deleted with false, the object lets go of its record and must be bound again before
      // further use.
      EXPECT_EQ(wire.record, nullptr);
    }
    const long delta = c.insert ? 1 : -1;
    EXPECT_EQ(d.cMemoryManager::RecordCount(), before + delta);
    EXPECT_EQ(WireXs(signal), c.wires);
    // The signal's own record counts too: four wires after an insertion make 5, two after a
    // deletion make 3.
    EXPECT_EQ(signal.RecordCount(), long(c.wires.size()) + 1);
    // The changed run is marked from the signal up to the drawing.
    EXPECT_TRUE(signal.record->bytes[1] & 0x80);
    EXPECT_TRUE(d.GetBoard()->record->bytes[1] & 0x80);
    EXPECT_TRUE(d.record->bytes[1] & 0x80);
    ExpectConsistent(d);
    // What lies around the edited run is still where the counters say.
    SignalObject a;
    ASSERT_TRUE(FindSignal(*d.GetBoard(), a, "A"));
    EXPECT_EQ(WireXs(a), std::vector<int>{200});
    EXPECT_EQ(WireXs(*d.GetBoard()), std::vector<int>{100});
    ElementObject element;
    QStringList names;
    for (bool found = d.GetBoard()->FirstElement(element); found; found = element.Next())
      names.append(element.GetName());
    EXPECT_EQ(names, (QStringList{"E1", "E2", "E3"}));
  }
}

// Checks the loop form in which the current child is deleted and the same object then moves on
// with Next(). Skipping a sibling or visiting one twice would show in the visited list.
TEST_F(LegacyEditingTest, RemovingTheCurrentChildInALoopVisitsEverySiblingOnce)
{
  struct tCase {
    const char* what;
    std::vector<int> deleted;
    std::vector<int> left;
  };
  const tCase cases[] = {
      {"the first", {300}, {301, 302}},
      {"the middle", {301}, {300, 302}},
      {"the last", {302}, {300, 301}},
      {"every one", {300, 301, 302}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject d;
    ASSERT_TRUE(Load(d, EditBoard(), QStringLiteral("edit.brd")));
    SignalObject signal;
    ASSERT_TRUE(FindSignal(*d.GetBoard(), signal, "B"));
    std::vector<int> visited;
    std::vector<int> ordinals;
    WireObject wire;
    for (bool found = signal.FirstChild(WireType, wire); found && visited.size() < 10; found = wire.Next()) {
      const int x = tWireRec(*wire.record).RawX1();
      visited.push_back(x);
      // Taken before the deletion, while the object still stands on the wire just visited.
      ordinals.push_back(wire.ordinal);
      if (std::find(c.deleted.begin(), c.deleted.end(), x) != c.deleted.end())
        signal.DeleteChild(wire, true, nullptr);
    }
    EXPECT_EQ(visited, (std::vector<int>{300, 301, 302}));
    // The ordinals follow the section as it is after each deletion.
    for (std::size_t i = 0, gone = 0; i < visited.size(); ++i) {
      // Each deletion moves the later siblings down by one. With 301 deleted the ordinals seen are
      // 1, 2, 2; with every wire deleted they are 1, 1, 1. gone cannot exceed i, so the unsigned
      // difference does not wrap.
      EXPECT_EQ(ordinals[i], int(i - gone) + 1);
      if (std::find(c.deleted.begin(), c.deleted.end(), visited[i]) != c.deleted.end())
        ++gone;
    }
    EXPECT_EQ(WireXs(signal), c.left);
    ExpectConsistent(d);
  }
}

// Connects refer to elements by ordinal. Those of signal A hold 1, 2 and 3; when E2 goes, its
// connect goes with it and the 3 becomes 2, so deleting from one section also changes the signals.
TEST_F(LegacyEditingTest, DeletingAnElementRenumbersTheConnectsBehindIt)
{
  ASSERT_TRUE(LoadBoard());
  BoardObject* board = drawing.GetBoard();
  ElementObject element;
  ASSERT_TRUE(board->ElementByOrdinal(element, 2));
  board->DeleteChild(element, false, nullptr);
  SignalObject signal;
  ASSERT_TRUE(FindSignal(*drawing.GetBoard(), signal, "A"));
  std::vector<int> referred;
  ConnectObject connect;
  for (bool found = signal.FirstChild(ConnectType, connect); found; found = connect.Next())
    referred.push_back(tConnectRec(*connect.record).Element());
  EXPECT_EQ(referred, (std::vector<int>{1, 2}));
  // Ordinal 2 now finds E3, which is what the renumbered connect has to mean.
  ASSERT_TRUE(drawing.GetBoard()->ElementByOrdinal(element, 2));
  EXPECT_EQ(element.GetName(), "E3");
  ExpectConsistent(drawing);
}

// Elements survive the loss of their package, unlike connects that lose their element: the
// reference is set to 0 and higher numbers drop by one, so 1, 2, 3 becomes 1, 0, 2.
TEST_F(LegacyEditingTest, DeletingAPackageRenumbersTheElementsThatUseTheOnesBehindIt)
{
  ASSERT_TRUE(LoadBoard());
  BoardObject* board = drawing.GetBoard();
  MacroLibraryObject list;
  ASSERT_TRUE(board->FirstLibrary(list));
  MacroObject package;
  ASSERT_TRUE(list.PackageByOrdinal(package, 2));
  list.DeleteChild(package, false, nullptr);
  // The number of items is stored apart from the number of records, so it needs its own check.
  EXPECT_EQ(tListRec(*list.record).ItemCount(), 2u);
  std::vector<int> packages;
  ElementObject element;
  for (bool found = drawing.GetBoard()->FirstElement(element); found; found = element.Next())
    packages.push_back(tElementRec(*element.record).Package());
  // E2's package is gone: it refers to none rather than to P3, which took its place.
  EXPECT_EQ(packages, (std::vector<int>{1, 0, 2}));
  // No element was deleted, so E3 is still the third; its package number 2 must lead to P3.
  ASSERT_TRUE(drawing.GetBoard()->ElementByOrdinal(element, 3));
  MacroObject resolved;
  ASSERT_TRUE(drawing.GetBoard()->ResolveReference(element, resolved));
  EXPECT_EQ(resolved.GetName(), "P3");
  ExpectConsistent(drawing);
}

// AddChild() succeeds both when it adds and when it finds an equal child. In the second case the
// new object is bound to what was there, so a caller must not take true to mean that the drawing
// grew.
TEST_F(LegacyEditingTest, ASignalOrLayerThatExistsIsNotAddedAgain)
{
  ASSERT_TRUE(LoadBoard());
  const long before = drawing.cMemoryManager::RecordCount();
  NewSignalObject same;
  // Lower case on purpose: signal names are matched without regard to case.
  tSignalRec::NameField().Write(*same.record, "a");
  ASSERT_TRUE(drawing.GetBoard()->AddChild(same, nullptr));
  EXPECT_EQ(drawing.cMemoryManager::RecordCount(), before);
  EXPECT_EQ(same.GetName(), "A");
  // The object now stands for the existing signal A, so A's wire at x 200 is reached through it.
  EXPECT_EQ(WireXs(same), std::vector<int>{200});

  NewSignalObject added;
  tSignalRec::NameField().Write(*added.record, "C");
  ASSERT_TRUE(drawing.GetBoard()->AddChild(added, nullptr));
  // A new signal without children is a single record.
  EXPECT_EQ(drawing.cMemoryManager::RecordCount(), before + 1);
  EXPECT_EQ(added.ordinal, 3);
  SignalObject signal;
  QStringList names;
  for (bool found = drawing.GetBoard()->FirstSignal(signal); found; found = signal.Next())
    names.append(signal.GetName());
  EXPECT_EQ(names, (QStringList{"A", "B", "C"}));
  ExpectConsistent(drawing);

  struct tCase {
    int number;
    int colour;
    std::vector<int> layers;
  };
  // The layers come one after another into the same drawing: 16 goes between two layers, 15 is
  // already there and 20 goes to the end. Layers are kept in order of number although no position
  // is given.
  const tCase layers[] = {{16, 4, {1, 15, 16, 17}}, {15, 9, {1, 15, 16, 17}}, {20, 5, {1, 15, 16, 17, 20}}};
  for (const tCase& c : layers) {
    SCOPED_TRACE(c.number);
    NewLayerObject layer;
    tLayerRec(*layer.record).SetNumber(unsigned(c.number));
    tLayerRec(*layer.record).SetColor(unsigned(c.colour));
    ASSERT_TRUE(drawing.AddChild(layer, nullptr));
    // The ordinal of a layer is its number, not its place in the list: 16 is third in the list but
    // has ordinal 16.
    EXPECT_EQ(layer.ordinal, c.number);
    std::vector<int> numbers;
    LayerObject walked;
    for (bool found = drawing.FirstLayer(walked); found; found = walked.Next())
      numbers.push_back(walked.ordinal);
    EXPECT_EQ(numbers, c.layers);
    ExpectConsistent(drawing);
  }
  // The layer that was there keeps what it had.
  LayerObject fifteen;
  for (bool found = drawing.FirstLayer(fifteen); found && fifteen.ordinal != 15;)
    found = fifteen.Next();
  // The existing layer 15 has colour 0; the 9 of the refused duplicate must not have been copied
  // into it.
  EXPECT_EQ(tLayerRec(*fifteen.record).Color(), 0u);
}

// Adds wires until the store refuses one. The refused addition must leave every byte as it was,
// since counters raised before the failure would no longer match the records.
TEST_F(LegacyEditingTest, AStoreThatCannotGrowLeavesTheDrawingAsItWas)
{
  cTightDrawing tight;
  ASSERT_TRUE(Load(tight, EditBoard(), QStringLiteral("edit.brd")));
  // Set after loading, which itself needs the store to grow.
  tight.noMoreArrays = true;
  cMessageAnswers answers;
  bool failed = false;
  int added = 0;
  for (int i = 0; i < 40 && !failed; ++i) {
    // Copied before each attempt, because it is not known beforehand which one will be refused.
    const QByteArray before = StoreBytes(tight);
    SignalObject signal;
    ASSERT_TRUE(FindSignal(*tight.GetBoard(), signal, "B"));
    NewWireObject wire;
    tWireRec(*wire.record).SetRawX1(400 + i);
    if (signal.AddChild(wire, nullptr)) {
      ++added;
      continue;
    }
    failed = true;
    EXPECT_EQ(StoreBytes(tight), before);
    // The refused wire stays outside the drawing, without an owner.
    EXPECT_EQ(wire.owner, nullptr);
  }
  // Without a refusal in 40 attempts the checks in the loop would have been skipped, so that
  // counts as a failure.
  ASSERT_TRUE(failed);
  // One refusal gives one message, not one for every step that is given up.
  EXPECT_EQ(answers.Texts(), QStringList{"Out of memory!"});
  SignalObject signal;
  ASSERT_TRUE(FindSignal(*tight.GetBoard(), signal, "B"));
  // The three original wires and those that were accepted before the refusal are all still there.
  EXPECT_EQ(WireXs(signal).size(), std::size_t(3 + added));
  ExpectConsistent(tight);
}

// The library fixture: NE555 with device N on DIL8 (contacts pad 1, smd 2, pad 3;
// table 1 -> A.1, 2 -> A.2) and D on SO8 (table 1 -> A.3); R's gate on symbol RES.
class LegacyLibraryEditingTest : public LegacyEditingTest {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Load(drawing, legacyfixtures::LibraryFile(), QStringLiteral("demo.lbr")));
    library = drawing.GetLibrary();
    ASSERT_NE(library, nullptr);
  }

  // Device ordinal -> (package, the first three table entries as gate.pin).
  std::vector<QString> Devices()
  {
    // Looks at the first device set only. Each device becomes a text such as "1: 1.1 1.2 0.0":
    // package 1, contact 1 on gate 1 pin 1, contact 2 on gate 1 pin 2, contact 3 unconnected.
    std::vector<QString> texts;
    DeviceLibraryObject sets;
    DeviceSetObject set;
    if (!library->GetDeviceLibrary(sets) || !sets.FirstItem(set))
      return texts;
    DeviceObject device;
    for (bool found = set.FirstDevice(device); found; found = device.Next()) {
      cContactMap map;
      ReadConnectTable(device, map);
      QString text = QString::number(tDeviceRec(*device.record).Package()) + QLatin1Char(':');
      for (int contact = 1; contact <= 3; ++contact) {
        // Both start at 0 for each contact, so an unconnected one reads 0.0 and does not repeat
        // the contact before it.
        int gate = 0, pin = 0;
        map.Get(contact, gate, pin);
        text += QStringLiteral(" %1.%2").arg(gate).arg(pin);
      }
      texts.push_back(text);
    }
    return texts;
  }

  // The symbol number of every gate in every device set, in file order; 0 stands for a gate
  // without a symbol.
  std::vector<int> GateSymbols()
  {
    std::vector<int> symbols;
    DeviceLibraryObject sets;
    DeviceSetObject set;
    if (!library->GetDeviceLibrary(sets))
      return symbols;
    for (bool found = sets.FirstItem(set); found; found = set.Next()) {
      GateObject gate;
      for (bool more = set.FirstGate(gate); more; more = gate.Next())
        symbols.push_back(tGateRec(*gate.record).Symbol());
    }
    return symbols;
  }

  LibraryObject* library = nullptr;
};

// Follows three kinds of reference through deletions made one after another on the same drawing,
// so each expected text builds on the one before it.
TEST_F(LegacyLibraryEditingTest, DeletedContactsPackagesAndSymbolsRenumberTheDevicesAndGates)
{
  EXPECT_EQ(Devices(), (std::vector<QString>{"1: 1.1 1.2 0.0", "2: 1.3 0.0 0.0"}));
  MacroLibraryObject packages;
  ASSERT_TRUE(library->GetPackageLibrary(packages));
  MacroObject package;
  ASSERT_TRUE(packages.FirstItem(package));
  PadObject contact;
  ASSERT_TRUE(package.FirstContact(contact));
  package.DeleteChild(contact, true, nullptr);
  // N's table loses its first entry; D, on another package, keeps its own.
  EXPECT_EQ(Devices(), (std::vector<QString>{"1: 1.2 0.0 0.0", "2: 1.3 0.0 0.0"}));

  ASSERT_TRUE(library->GetPackageLibrary(packages));
  ASSERT_TRUE(packages.FirstItem(package));
  // Package 1 goes: N, which used it, is left with 0, and D moves from 2 to 1. Both keep their
  // connect tables.
  packages.DeleteChild(package, false, nullptr);
  EXPECT_EQ(Devices(), (std::vector<QString>{"0: 1.2 0.0 0.0", "1: 1.3 0.0 0.0"}));

  EXPECT_EQ(GateSymbols(), (std::vector<int>{1, 1, 2}));
  SymbolLibraryObject symbols;
  ASSERT_TRUE(library->GetSymbolLibrary(symbols));
  SymbolObject symbol;
  ASSERT_TRUE(symbols.FirstItem(symbol));
  symbols.DeleteChild(symbol, false, nullptr);
  // The two gates on the deleted symbol fall to 0 and the one on symbol 2 moves to 1.
  EXPECT_EQ(GateSymbols(), (std::vector<int>{0, 0, 1}));
  ExpectConsistent(drawing);
}

TEST_F(LegacyLibraryEditingTest, DeletedPinsAndGatesUnconnectTheirContacts)
{
  // Pin 1 of symbol 555 (VCC) goes: A.1 is no longer connected, A.2 and A.3 move down.
  SymbolLibraryObject symbols;
  ASSERT_TRUE(library->GetSymbolLibrary(symbols));
  SymbolObject symbol;
  ASSERT_TRUE(symbols.FirstItem(symbol));
  PinObject pin;
  ASSERT_TRUE(symbol.FirstChild(PinType, pin));
  symbol.DeleteChild(pin, true, nullptr);
  // Here the contacts keep their places and the pin numbers change: contact 1 becomes 0.0 and
  // contact 2 goes from 1.2 to 1.1. Deleting a contact does the reverse and shifts the entries of
  // the table.
  EXPECT_EQ(Devices(), (std::vector<QString>{"1: 0.0 1.1 0.0", "2: 1.2 0.0 0.0"}));

  DeviceLibraryObject sets;
  ASSERT_TRUE(library->GetDeviceLibrary(sets));
  DeviceSetObject set;
  ASSERT_TRUE(sets.FirstItem(set));
  GateObject gate;
  ASSERT_TRUE(set.GateByOrdinal(gate, 2));
  // Gate B is made one that is added with the others: two such gates set the flag.
  tGateRec(*gate.record).SetAddLevel(0);
  // Setting the add level writes the gate's record and nothing else, so the flag in the set's
  // record has to be worked out again by this call.
  set.UpdateSeveralGatesFlag();
  EXPECT_TRUE(set.record->bytes[6] & DeviceSetSeveralGates);
  ASSERT_TRUE(set.FirstGate(gate));
  set.DeleteChild(gate, true, nullptr);
  // Every connection shown here led to the first gate, so its deletion clears them all; none may
  // pass to the gate that takes over number 1.
  EXPECT_EQ(Devices(), (std::vector<QString>{"1: 0.0 0.0 0.0", "2: 0.0 0.0 0.0"}));
  // One gate left: the set no longer has several gates.
  EXPECT_FALSE(set.record->bytes[6] & DeviceSetSeveralGates);
  ExpectConsistent(drawing);
}

TEST_F(LegacyEditingTest, NamesAndValuesAreWrittenWhereTheyAreRead)
{
  ASSERT_TRUE(LoadBoard());
  ElementObject element;
  ASSERT_TRUE(drawing.GetBoard()->ElementByOrdinal(element, 1));
  element.SetName(QStringLiteral("R_LONG_NAME"));
  element.SetValue(QStringLiteral("4k7"));
  EXPECT_EQ(element.GetName(), "R_LONG_NAME");
  EXPECT_EQ(element.GetValue(), "4k7");
  SignalObject signal;
  ASSERT_TRUE(FindSignal(*drawing.GetBoard(), signal, "B"));
  signal.SetName(QStringLiteral("GND"));
  // The new name is found through the board at once, and in lower case.
  ASSERT_TRUE(FindSignal(*drawing.GetBoard(), signal, "gnd"));
  // Renaming marks the record as changed, as adding and deleting children do.
  EXPECT_TRUE(signal.record->bytes[1] & 0x80);

  struct tCase {
    const char* definition;
    const char* value;
    const char* result;
  };
  // A value replaces what follows the separator, and the separator itself stays: "PARTNO=123"
  // keeps "PARTNO=" and gets 456. Without a separator a space is put in. An equals sign at the
  // very start does not count as one, since no name stands before it, so "=ODD" becomes "=ODD v".
  const tCase definitions[] = {
      {"PARTNO=123", "456", "PARTNO=456"},
      {"REMARK ", "x", "REMARK x"},
      {"NOSEP", "v", "NOSEP v"},
      {"=ODD", "v", "=ODD v"},
  };
  for (const tCase& c : definitions) {
    SCOPED_TRACE(c.definition);
    // The record stands alone, without a drawing or an owner, which is enough for SetValue() on an
    // attribute definition.
    tPrimitive record{};
    record.bytes[0] = AttrDefType;
    tAttrDefRec::DefinitionField().Write(record, c.definition);
    AttrDefObject definition;
    definition.Bind(nullptr, &record, 1);
    definition.SetValue(QString::fromLatin1(c.value));
    EXPECT_EQ(tAttrDefRec::DefinitionField().Read(record), QByteArray(c.result));
  }
}

// A segment counts as empty unless it has a wire or at least two pin references; labels make no
// difference. A net whose only segment is empty is empty too.
TEST_F(LegacyEditingTest, EmptinessByKind)
{
  struct tCase {
    const char* what;
    std::vector<int> children;
    bool empty;
  };
  const tCase segments[] = {
      {"nothing", {}, true},
      {"labels and one pin reference", {LabelType, PinRefType, LabelType}, true},
      {"two pin references", {PinRefType, PinRefType}, false},
      {"a wire", {WireType}, false},
      {"a wire and a pin reference", {WireType, PinRefType}, false},
  };
  for (const tCase& c : segments) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter w;
    w.AddFrame({91});
    const std::size_t schematic = w.Add(SchematicType);
    const std::size_t sheets = w.Mark();
    const std::size_t sheet = w.Add(SheetType);
    const std::size_t nets = w.Mark();
    const std::size_t net = w.Add(NetType);
    w.SetName(net, tNetRec::NameField(), "N$1");
    const std::size_t segment = w.Add(SegmentType);
    for (int type : c.children)
      w.Add(type);
    // Segment, net, sheet and schematic all end with the last record, so each can be counted from
    // its start to here once the children are in.
    w.CountRun(segment);
    w.CountRun(net);
    w.CountSection(sheet, tSection::SheetNets, nets);
    w.CountSection(schematic, tSection::SchematicSheets, sheets);
    DrawingObject d;
    ASSERT_TRUE(Load(d, w, QStringLiteral("empty.sch")));
    SheetObject sheetObject;
    ASSERT_TRUE(d.GetSchematic()->FirstSheet(sheetObject));
    NetObject netObject;
    ASSERT_TRUE(sheetObject.FirstNet(netObject));
    SegmentObject segmentObject;
    ASSERT_TRUE(netObject.FirstChild(SegmentType, segmentObject));
    EXPECT_EQ(segmentObject.IsEmpty(), c.empty);
    EXPECT_EQ(netObject.IsEmpty(), c.empty);
    // Only the case with two labels and a pin reference has three children. Its segment was empty
    // from the start and was loaded all the same: it is a deletion inside it that makes it go.
    if (c.children.size() == 3) {
      // Deleting a label leaves labels and one reference: the segment goes, and the
      // net with it, while the sheet stays.
      LabelObject label;
      ASSERT_TRUE(segmentObject.FirstChild(LabelType, label));
      segmentObject.DeleteChild(label, false, nullptr);
      // The objects held by the caller let go of their records when their owners are removed along
      // with the child.
      EXPECT_EQ(segmentObject.record, nullptr);
      EXPECT_EQ(netObject.record, nullptr);
      ASSERT_TRUE(d.GetSchematic()->FirstSheet(sheetObject));
      EXPECT_FALSE(sheetObject.FirstNet(netObject));
      ExpectConsistent(d);
    }
  }
}

// Pin references name a part and an instance by ordinal, and parts name a device set the same way.
// Each case removes one of these from a newly loaded schematic, then gathers all references again
// in file order.
TEST_F(LegacyEditingTest, DeletionsInASchematicRenumberThePartsAndPinReferences)
{
  // Sheet 1: IC1 (device set 1, instances 1 and 2), R1 (device set 2); pin references
  // (part, instance, pin): N$1 1.1.1 1.1.1 2.1.2, the long net 1.2.1.
  struct tCase {
    const char* what;
    std::function<void(SchematicObject&)> remove;
    QStringList references;
    std::vector<int> deviceSets;
  };
  const tCase cases[] = {
      {"part IC1",
       [](SchematicObject& schematic) {
         SheetObject sheet;
         PartObject part;
         // The objects are bound from the outside in, and && stops at the first that is not found,
         // so none is searched through an unbound owner. Removing IC1 drops the references to part
         // 1 and turns R1's 2.1.2 into 1.1.2.
         ASSERT_TRUE(schematic.FirstSheet(sheet) && sheet.FirstPart(part));
         sheet.DeleteChild(part, false, nullptr);
       },
       {"1.1.2"}, {2}},
      {"the first instance of IC1",
       [](SchematicObject& schematic) {
         SheetObject sheet;
         PartObject part;
         InstanceObject instance;
         // With instance 1 gone, both 1.1.1 references of N$1 disappear and the long net's 1.2.1
         // becomes 1.1.1. The part itself stays, so the device sets remain 1 and 2.
         ASSERT_TRUE(schematic.FirstSheet(sheet) && sheet.FirstPart(part) && part.FirstChild(InstanceType, instance));
         part.DeleteChild(instance, false, nullptr);
       },
       // The second instance takes the first one's number.
       {"2.1.2", "1.1.1"}, {1, 2}},
      {"device set NE555",
       [](SchematicObject& schematic) {
         LibraryObject library;
         DeviceLibraryObject sets;
         DeviceSetObject set;
         // Parts outlive their device set, so the pin references do not change; only the numbers 1
         // and 2 held by the parts become 0 and 1.
         ASSERT_TRUE(schematic.FirstLibrary(library) && library.GetDeviceLibrary(sets) && sets.FirstItem(set));
         sets.DeleteChild(set, true, nullptr);
       },
       // IC1's device set is gone: it refers to none rather than to R.
       {"1.1.1", "1.1.1", "2.1.2", "1.2.1"}, {0, 1}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject d;
    ASSERT_TRUE(Load(d, legacyfixtures::SchematicFile(), QStringLiteral("edit.sch")));
    c.remove(*d.GetSchematic());
    QStringList references;
    std::vector<int> deviceSets;
    SheetObject sheet;
    // Bound anew after the removal, since the walk has to see the records where they are now.
    ASSERT_TRUE(d.GetSchematic()->FirstSheet(sheet));
    PartObject part;
    for (bool found = sheet.FirstPart(part); found; found = part.Next())
      deviceSets.push_back(tPartRec(*part.record).DeviceSet());
    NetObject net;
    for (bool found = sheet.FirstNet(net); found; found = net.Next()) {
      SegmentObject segment;
      for (bool more = net.FirstChild(SegmentType, segment); more; more = segment.Next()) {
        PinRefObject reference;
        for (bool r = segment.FirstChild(PinRefType, reference); r; r = reference.Next()) {
          const tPinRefRec rec(*reference.record);
          references.append(QStringLiteral("%1.%2.%3").arg(rec.Part()).arg(rec.Instance()).arg(rec.Pin()));
        }
      }
    }
    EXPECT_EQ(references, c.references);
    EXPECT_EQ(deviceSets, c.deviceSets);
    // The drawing's own total must match the store; the next check splits the same total into the
    // frame and the schematic.
    EXPECT_EQ(long(tDrawingRec(*d.record).TotalRecords()), d.cMemoryManager::RecordCount());
    EXPECT_EQ(d.RecordCount() + d.GetSchematic()->RecordCount(), d.cMemoryManager::RecordCount());
  }
}

// A library inside a schematic disappears with its last item, while the library that is the
// drawing itself stays with its empty lists.
TEST_F(LegacyEditingTest, ALibraryEmptiedOfItsItemsLeavesItsSchematicButNotTheDrawing)
{
  struct tCase {
    const char* what;
    bool schematic;
  };
  const tCase cases[] = {{"a schematic's library", true}, {"a library drawing", false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject d;
    ASSERT_TRUE(Load(d, c.schematic ? legacyfixtures::SchematicFile() : legacyfixtures::LibraryFile(),
                     c.schematic ? QStringLiteral("empty.sch") : QStringLiteral("empty.lbr")));
    LibraryObject library;
    // In a schematic the library is reached through a local object, in a library drawing through
    // the drawing's own one; both then take the same path.
    LibraryObject* top = c.schematic ? (d.GetSchematic()->FirstLibrary(library) ? &library : nullptr) : d.GetLibrary();
    ASSERT_NE(top, nullptr);
    // Each list is found again: the deletions before it moved its records.
    const auto empty = [](SubLibraryObject& list, AnyObject& item) {
      // list.record is tested first because the deletion of the last item can remove the list with
      // its library, after which the list must not be asked for items. The limit of 10 ends the
      // loop if a deletion has no effect.
      for (int n = 0; n < 10 && list.record && list.FirstItem(item); ++n)
        list.DeleteChild(item, false, nullptr);
    };
    // Device sets go first, then the symbols and packages that they refer to. The packages come
    // last, so it is their last item that empties the library.
    DeviceLibraryObject devices;
    DeviceSetObject set;
    ASSERT_TRUE(top->GetDeviceLibrary(devices));
    empty(devices, set);
    SymbolLibraryObject symbols;
    SymbolObject symbol;
    ASSERT_TRUE(top->GetSymbolLibrary(symbols));
    empty(symbols, symbol);
    MacroLibraryObject packages;
    MacroObject package;
    ASSERT_TRUE(top->GetPackageLibrary(packages));
    empty(packages, package);
    if (c.schematic) {
      // The last item took the library with it: the lists let go of it too.
      EXPECT_EQ(packages.record, nullptr);
      LibraryObject left;
      EXPECT_FALSE(d.GetSchematic()->FirstLibrary(left));
    } else {
      ASSERT_NE(d.GetLibrary(), nullptr);
      // What remains is the library's own record and one for each of the three empty lists.
      EXPECT_EQ(d.GetLibrary()->RecordCount(), 4);
    }
    EXPECT_EQ(long(tDrawingRec(*d.record).TotalRecords()), d.cMemoryManager::RecordCount());
    EXPECT_EQ(d.RecordCount() + d.GetTopObject()->RecordCount(), d.cMemoryManager::RecordCount());
  }
}

// A deletion that would run past the end of the store is refused as a whole: no record is removed,
// no counter changes, and the user is told which file is inconsistent.
TEST_F(LegacyEditingTest, ARunStretchedPastTheStoreIsNotDeletedAndTheCountersStay)
{
  // Signal B's counter claims more records than the store holds after it.
  cLegacyFileWriter w = EditBoard();
  // B heads the last run in the file and has three records behind it. Its counter, at byte 2 of
  // the record, is raised from 4 to 40, which reaches beyond the end.
  for (int i = 0; i < w.RecordCount(); ++i)
    if (w.Record(std::size_t(i)).Type() == SignalType && tSignalRec::NameField().Read(w.Record(std::size_t(i))) == "B")
      SetRecordU16(w.Record(std::size_t(i)), 2, 40);
  ASSERT_TRUE(Load(drawing, w, QStringLiteral("stretched.brd")));
  const QByteArray before = StoreBytes(drawing);
  cMessageAnswers messages;
  {
    // The report lives in its own block, so it has ended before the messages are compared.
    cUpdateReport report;
    // Set to true first, so that false afterwards can only come from the refused deletion.
    SetConversionOk(true);
    SignalObject signal;
    ASSERT_TRUE(FindSignal(*drawing.GetBoard(), signal, "B"));
    drawing.GetBoard()->DeleteChild(signal, false, nullptr);
    EXPECT_FALSE(ConversionOk());
  }
  // Compared over the whole store, since a counter lowered in an owner before the refusal would
  // show nowhere else.
  EXPECT_EQ(StoreBytes(drawing), before);
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Inconsistent data in file %1!").arg(path)});
}

} // namespace
} // namespace editingtests
} // namespace Update60Functions

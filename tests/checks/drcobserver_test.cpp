#include "checks/drcobserver.h"

#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "file_contents.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_elemen.h"
#include "model/o_pad.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "../commands/command_window.h"
#include "../model/board_file.h"
#include "drc_list_reset.h"
#include "limited_child.h"
#include "seeded_board.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace drcobserver_test {

// Loose objects on no board: the predicates read only flags, owners and locks.
struct DrcFilterObjects {
  cDRCObserver observer{nullptr, nullptr};
  oWire wire;
  oVia via;
  oElement element;
  std::unique_ptr<oPad> pad{new oPad(&element)};

  // Both switches off, as while the mover moves objects.
  void Moving(uint32_t mask)
  {
    observer.SetCheckAllObjects(false);
    observer.SetCheckAllPairs(false);
    observer.SetCheckMask(mask);
  }
};

} // namespace drcobserver_test

using drcobserver_test::DrcFilterObjects;

TEST(DrcLiveRecordMap, KeepsWhatAHashMapKeepsThroughInsertsAndRemovals)
{
  // Addresses as objects lie apart, in a pool small enough for removed keys to come
  // back, clustered runs to wrap round the table's end and the table to grow several
  // times; every answer is held against a standard map after each operation. Nothing
  // is read through the pointers.
  const struct {
    const char* what;
    uintptr_t stride;
    int pool, operations;
  } cases[] = {
      {"objects 16 bytes apart", 16, 300, 20000},
      {"objects 8 bytes apart, a small pool", 8, 40, 5000},
      {"objects 4 KiB apart", 4096, 150, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto key = [&c](int k) {
      return reinterpret_cast<oAny*>(uintptr_t(0x7f0000000000ull) + c.stride * uintptr_t(k));
    };
    const auto entryOf = [](int k) {
      return reinterpret_cast<cDrcLiveRecord*>(uintptr_t(0x100000ull) + 64 * uintptr_t(k));
    };
    cDrcLiveRecordMap map;
    std::unordered_map<const oAny*, cDrcLiveRecord*> reference;
    uint64_t state = 12345;
    const auto next = [&state](int n) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return int((state >> 33) % uint64_t(n));
    };
    int removals = 0;
    for (int op = 0; op < c.operations; ++op) {
      const int k = next(c.pool);
      // Mostly inserts early, mostly removals late: the map fills and empties again.
      const bool insert = next(100) < (op < c.operations / 2 ? 70 : 30);
      if (insert && !reference.count(key(k))) {
        map.Insert(key(k), entryOf(k));
        reference[key(k)] = entryOf(k);
      } else if (!insert) {
        const auto found = reference.find(key(k));
        ASSERT_EQ(map.Take(key(k)), found == reference.end() ? nullptr : found->second) << "op " << op;
        if (found != reference.end()) {
          reference.erase(found);
          ++removals;
        }
      }
      ASSERT_EQ(map.Size(), int(reference.size()));
      for (int probe = 0; probe < c.pool; ++probe) {
        const auto found = reference.find(key(probe));
        ASSERT_EQ(map.Find(key(probe)), found == reference.end() ? nullptr : found->second)
            << "key " << probe << " after op " << op;
      }
    }
    EXPECT_GT(removals, c.operations / 10);
    const std::vector<oAny*> keys = map.Keys();
    ASSERT_EQ(keys.size(), reference.size());
    for (oAny* listed : keys)
      EXPECT_EQ(reference.count(listed), 1u);
  }
}

TEST(DrcCheckFilters, AfterConstructionEverythingIsChecked)
{
  DrcFilterObjects o;
  EXPECT_TRUE(o.observer.GetCheckAllObjects());
  EXPECT_TRUE(o.observer.GetCheckAllPairs());
  EXPECT_EQ(o.observer.GetCheckMask(), 0xc0fu);
  o.wire.SetFlags(0x1);
  o.via.SetFlags(0x1);
  o.wire.SetLocked(true);
  o.via.SetLocked(true);
  EXPECT_TRUE(o.observer.NeedsObjectCheck(&o.wire));
  EXPECT_TRUE(o.observer.NeedsPairCheck(&o.wire, &o.via));
  EXPECT_TRUE(o.observer.NeedsPairCheck(&o.via, &o.via));
}

TEST(DrcCheckFilters, PairsAreLeftOutOnlyWhenBothAreMarkedAndEquallyLocked)
{
  const struct {
    const char* what;
    uint32_t wireFlags, viaFlags;
    bool wireLocked, viaLocked;
    bool needed;
  } cases[] = {
    {"both marked, both unlocked", 0x1, 0x1, false, false, false},
    {"both marked, both locked", 0x400, 0x8, true, true, false},
    {"via without a mask bit", 0x1, 0x10, false, false, true},
    {"neither marked", 0x0, 0x100, false, false, true},
    {"only the wire locked", 0x1, 0x1, true, false, true},
    {"only the via locked", 0x800, 0x2, false, true, true},
  };
  for (const auto& c : cases) {
    DrcFilterObjects o;
    o.Moving(0xc0f);
    o.wire.SetFlags(c.wireFlags);
    o.via.SetFlags(c.viaFlags);
    o.wire.SetLocked(c.wireLocked);
    o.via.SetLocked(c.viaLocked);
    ASSERT_EQ(o.wire.IsLocked(), c.wireLocked) << c.what;
    ASSERT_EQ(o.via.IsLocked(), c.viaLocked) << c.what;
    EXPECT_EQ(o.observer.NeedsPairCheck(&o.wire, &o.via), c.needed) << c.what;
    EXPECT_EQ(o.observer.NeedsPairCheck(&o.via, &o.wire), c.needed) << c.what;
  }
}

TEST(DrcCheckFilters, AnObjectCheckLooksAtTheObjectsOwnFlagsOnly)
{
  const struct {
    uint32_t mask, flags;
    bool needed;
  } cases[] = {
    {0xc0f, 0x400, false}, {0xc0f, 0x1, false},  {0xc0f, 0x10, true}, {0xc0f, 0x0, true},
    {0x100, 0x400, true},  {0x100, 0x100, false}, {0x100, 0x101, false},
  };
  for (const auto& c : cases) {
    DrcFilterObjects o;
    o.Moving(c.mask);
    o.via.SetFlags(c.flags);
    EXPECT_EQ(o.observer.NeedsObjectCheck(&o.via), c.needed) << std::hex << c.mask << " " << c.flags;
  }
}

TEST(DrcCheckFilters, APadCountsAsMarkedThroughItsElementForPairsOnly)
{
  DrcFilterObjects o;
  o.Moving(0xc0f);
  o.element.SetFlags(0x400);
  o.via.SetFlags(0x1);
  ASSERT_FALSE(o.pad->HasFlags(0xc0f));
  ASSERT_EQ(o.pad->GetOwnerElement(), &o.element);
  EXPECT_TRUE(o.observer.NeedsObjectCheck(o.pad.get()));
  EXPECT_FALSE(o.observer.NeedsPairCheck(o.pad.get(), &o.via));

  // The element's lock is the pad's: locked element, unlocked via.
  o.element.SetLocked(true);
  ASSERT_TRUE(o.pad->IsLocked());
  EXPECT_TRUE(o.observer.NeedsPairCheck(o.pad.get(), &o.via));

  // An element without mask bits does not mark its pad.
  DrcFilterObjects p;
  p.Moving(0xc0f);
  p.via.SetFlags(0x1);
  EXPECT_TRUE(p.observer.NeedsPairCheck(p.pad.get(), &p.via));
}

// ---------------------------------------------------------------------------------
// The live check of a board in a window: edits go through the drawing's undoable
// operations inside undo steps, and the list is read after each step.

namespace drcobserver_live_test {

constexpr int32_t kLiveMm = 320000;

// One of the check's fault boards, or a board text, in a window nobody sees.
class tLiveBoard
{
public:
  explicit tLiveBoard(const char* fixture, const QString& text = QString())
  {
    const QString path = folder.filePath(QStringLiteral("live.brd"));
    if (text.isEmpty()) {
      QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/%1.brd").arg(QLatin1String(fixture)), path);
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    } else {
      WriteFileBytes(path, text.toUtf8());
    }
    document = cDocumentManager::Instance().OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
    window = std::make_unique<cEditorWindow>(wkBoard);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
  }
  ~tLiveBoard() { window->EndCommand(true); }

  oDrawing* drawing() const { return window->GetDrawing(); }
  oBoard* board() const { return drawing()->GetBoard(); }
  cDRCObserver& observer() const { return *board()->GetDrcObserver(); }
  cUndoHandler& undo() const { return window->GetDrawWindow()->GetUndoHandler(); }
  cDesignRules& rules() const { return *drawing()->GetDesignRules(); }
  // The n-th object of the signal.
  oAny* Of(const char* signal, int index = 0) const
  {
    oSignal* found = board()->FindSignal(QLatin1String(signal));
    int i = 0;
    oAny* result = nullptr;
    if (found)
      for (cObjectList* list : found->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
          if (!child->ToContactRef() && i++ == index && !result)
            result = child;
    return result;
  }
  oElement* Element(const char* name) const
  {
    for (cObjectListIterator it(const_cast<cObjectList&>(board()->GetElements())); oAny* e = it.Current(); it.Next())
      if (e->GetName() == QLatin1String(name))
        return e->ToElement();
    return nullptr;
  }
  void Step(const std::function<void(oDrawing&)>& edit)
  {
    drawing()->BeginUndoStep(QStringLiteral("edit"));
    edit(*drawing());
    drawing()->EndUndoStep();
  }
  void MoveWire(oWire* wire, double y1Mm, double y2Mm)
  {
    Step([&](oDrawing& d) {
      d.ModifyObject(wire, [&] {
        wire->Set(wire->x1, int32_t(y1Mm * kLiveMm), wire->x2, int32_t(y2Mm * kLiveMm), wire->width, wire->layer, 0);
      });
    });
  }
  // "Kind@layer" of every finding, sorted.
  static QStringList Findings()
  {
    QStringList seen;
    const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    for (int i = 0; i < list.GetErrorCount(false); ++i) {
      int code = 0, layer = 0;
      seen << QStringLiteral("%1@%2").arg(list.GetError(i)->GetText(code, layer)).arg(layer);
    }
    seen.sort();
    return seen;
  }

  tDrcListReset reset;
  cMessageAnswers answers;
  QTemporaryDir folder;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
};

// A board whose element U1 has a package with the given number of rectangles on
// tPlace and bPlace, beside one wire on tPlace.
QString PackageWithRectangles(int count)
{
  QString rectangles;
  for (int i = 0; i < count; ++i)
    rectangles += QStringLiteral("<rectangle x1=\"%1\" y1=\"0\" x2=\"%2\" y2=\"0.5\" layer=\"%3\"/>\n")
                    .arg(i)
                    .arg(i + 0.5)
                    .arg(i % 2 ? 22 : 21);
  return BoardFileTest::BoardDocument([&rectangles](const QString&) {
    return QStringLiteral("<plain>\n</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n"
                          "<package name=\"P\">\n<wire x1=\"0\" y1=\"-1\" x2=\"5\" y2=\"-1\" width=\"0.2\" layer=\"21\"/>\n") +
           rectangles +
           QStringLiteral("</package>\n</packages>\n</library>\n</libraries>\n<elements>\n"
                          "<element name=\"U1\" library=\"fix\" package=\"P\" value=\"\" x=\"0\" y=\"0\"/>\n"
                          "</elements>\n<signals>\n</signals>\n");
  });
}

// The clearance board with S2 a via of 0.6 mm over a drill of 0.4 mm, far from S1 at
// (30, 30) mm; empty when the fixture is not as expected.
inline QString ClearanceBoardWithVia()
{
  QFile fixture(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/clearance.brd"));
  if (!fixture.open(QIODevice::ReadOnly))
    return QString();
  QString text = QString::fromUtf8(fixture.readAll());
  const QString wireOfS2 =
      QStringLiteral("<wire x1=\"0\" y1=\"0.3\" x2=\"10\" y2=\"0.3\" width=\"0.2\" layer=\"1\"/>");
  if (!text.contains(wireOfS2))
    return QString();
  return text.replace(
      wireOfS2, QStringLiteral("<via x=\"30\" y=\"30\" extent=\"1-16\" drill=\"0.4\" diameter=\"0.6\"/>"));
}

// One step on a fresh board, once with every pair the search meets tested ([0]) and once
// with distant pairs left out ([1]): the findings after it and the pairs it tested.
struct tSkipComparison {
  QStringList seen[2];
  int64_t pairs[2] = {0, 0};
};
inline tSkipComparison CompareSkipping(const char* fixture, const QString& text,
                                       const std::function<void(tLiveBoard&)>& step)
{
  tSkipComparison result;
  for (int skip : {0, 1}) {
    tDrcListReset reset;
    tLiveBoard b(fixture, text);
    b.observer().SetDistantPairsSkipped(skip != 0);
    const int64_t before = b.observer().GetStatistics().pairsChecked;
    step(b);
    result.seen[skip] = tLiveBoard::Findings();
    result.pairs[skip] = b.observer().GetStatistics().pairsChecked - before;
  }
  return result;
}

} // namespace drcobserver_live_test

using drcobserver_live_test::ClearanceBoardWithVia;
using drcobserver_live_test::CompareSkipping;
using drcobserver_live_test::kLiveMm;
using drcobserver_live_test::tLiveBoard;

TEST(LiveDrc, AMovedWireIsCheckedAndUndoAndRedoFollow)
{
  tLiveBoard b("clearance");
  oWire* s2 = b.Of("S2")->ToWire();
  ASSERT_TRUE(s2);
  b.MoveWire(s2, 2, 2);
  EXPECT_EQ(tLiveBoard::Findings(), QStringList());
  b.MoveWire(s2, 0.3, 0.3);
  EXPECT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  EXPECT_TRUE(list.IsValid());
  EXPECT_EQ(b.window->GetDrawWindow()->GetErrorOverlay(), &cDrcErrorHandler::Instance());
  b.undo().Undo(false);
  EXPECT_EQ(tLiveBoard::Findings(), QStringList());
  b.undo().Redo(false);
  EXPECT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
}

TEST(LiveDrc, ADeletedWireTakesItsFindingsAndTheWiresThatStayAreNotCheckedAgain)
{
  tLiveBoard b("clearance");
  oWire* s1 = b.Of("S1")->ToWire();
  oWire* s2 = b.Of("S2")->ToWire();
  b.MoveWire(s2, 0.3, 0.3);
  ASSERT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
  ASSERT_TRUE(b.observer().HasRecord(s1)) << "met as a neighbour";
  const cDrcObserverStatistics before = b.observer().GetStatistics();
  b.Step([&](oDrawing& d) { d.RemoveObject(s2, true); });
  EXPECT_EQ(tLiveBoard::Findings(), QStringList());
  EXPECT_EQ(b.observer().GetStatistics().pairsChecked, before.pairsChecked);
  EXPECT_EQ(b.observer().GetStatistics().recordsBuilt, before.recordsBuilt);
  EXPECT_TRUE(b.observer().HasRecord(s1));
  EXPECT_FALSE(b.observer().HasRecord(s2));
  b.undo().Undo(false);
  EXPECT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
}

TEST(LiveDrc, ObjectsAreCollectedIntoTheirSets)
{
  tLiveBoard b("clearance");
  cDRCObserver& o = b.observer();
  oAny* s1 = b.Of("S1");
  oAny* s2 = b.Of("S2");
  o.OnObjectRemoved(s1);
  o.OnObjectAdded(s1);
  EXPECT_TRUE(o.GetChangedSet().contains(s1)) << "taken out and put back: changed";
  EXPECT_FALSE(o.GetInsertedSet().contains(s1));
  EXPECT_FALSE(o.GetRemovedSet().contains(s1));
  o.OnObjectAdded(s2);
  o.OnObjectRemoved(s2);
  EXPECT_TRUE(o.GetRemovedSet().contains(s2));
  EXPECT_FALSE(o.GetInsertedSet().contains(s2));
  // A signal stands for its objects, the board for a full re-check.
  o.OnObjectChanged(b.board()->FindSignal(QStringLiteral("S2")), nullptr);
  EXPECT_TRUE(o.GetChangedSet().contains(s2));
  EXPECT_FALSE(o.IsFullRecheckPending());
  o.OnObjectChanged(b.board(), nullptr);
  EXPECT_TRUE(o.IsFullRecheckPending());
  EXPECT_FALSE(o.GetChangedSet().contains(b.board()));
}

TEST(LiveDrc, ANullObjectIsReportedAndNotCollected)
{
  tLiveBoard b("clearance");
  QSet<oAny*> set;
  b.observer().CollectObject(nullptr, set);
  EXPECT_TRUE(set.isEmpty());
  EXPECT_TRUE(b.answers.Contains(QStringLiteral("Unexpected Condition details: File: ../../src/checks/drcobserver.cpp")))
    << b.answers.Texts().join(QLatin1Char('|')).toStdString();
}

TEST(LiveDrc, AMovedViaIsCheckedAgainstItsNeighboursButNeverAgainstItself)
{
  tLiveBoard b("drill");
  oVia* via = b.Of("S1", 1)->ToVia();
  ASSERT_TRUE(via);
  int32_t x = 0, y = 0;
  via->GetCenter(x, y);
  b.Step([&](oDrawing& d) { d.ModifyObject(via, [&] { via->SetCenter(x - 1000, y); }); });
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  int drill = 0;
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    EXPECT_NE(finding->GetFirstObject(), finding->GetSecondObject());
    if (finding->GetKind() == 2) {
      ++drill;
      EXPECT_EQ(finding->GetLayer(), 20);
    }
  }
  EXPECT_EQ(drill, 1);
}

TEST(LiveDrc, AReplacedPackageLeavesItsOldObjectsToBeRemoved)
{
  tLiveBoard b("stop");
  oElement* element = b.Element("U1");
  ASSERT_TRUE(element && element->GetPlacedPackage());
  std::unique_ptr<oElement> old(static_cast<oElement*>(element->Duplicate()));
  cDRCObserver& o = b.observer();
  o.OnObjectChanged(element, old.get());
  EXPECT_TRUE(o.GetRemovedSet().isEmpty()) << "the same package";
  EXPECT_FALSE(o.GetChangedSet().isEmpty());
  old->SetPackageLink(nullptr);
  o.OnObjectChanged(element, old.get());
  EXPECT_FALSE(o.GetRemovedSet().isEmpty()) << "the old package's objects";
  for (oAny* removed : o.GetRemovedSet())
    EXPECT_TRUE(o.GetChangedSet().contains(removed)) << "the new package shares them here";
  o.ProcessChanges();
}

TEST(LiveDrc, ManyPlaceRectanglesOfAPackageAreLeftOut)
{
  const struct {
    int rectangles;
    size_t collected;  // the package's wire and the rectangles
  } cases[] = {{49, 50}, {50, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rectangles);
    tLiveBoard b(nullptr, drcobserver_live_test::PackageWithRectangles(c.rectangles));
    oElement* element = b.Element("U1");
    ASSERT_TRUE(element);
    QSet<oAny*> set;
    b.observer().CollectObject(element, set);
    size_t rectangles = 0;
    for (oAny* object : set)
      rectangles += object->ToRectangle() ? 1 : 0;
    EXPECT_EQ(size_t(set.size()), c.collected);
    EXPECT_EQ(rectangles, c.collected - 1);
  }
}

TEST(LiveDrc, TheNamesAndValuesLayersAreCheckedOnlyWhenTheRulesSaySo)
{
  const struct {
    int layer;
    bool names;
    bool values;
    bool found;
  } cases[] = {
    {21, false, false, true}, {25, true, false, true}, {25, false, true, false},
    {27, false, true, true},  {27, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    tLiveBoard b("stop");
    b.rules().checkNames = c.names;
    b.rules().checkValues = c.values;
    oWire* wire = nullptr;
    for (cObjectListIterator it(*b.board()->GetChildLists().front()); oAny* object = it.Current(); it.Next())
      wire = wire ? wire : object->ToWire();
    ASSERT_TRUE(wire);
    b.Step([&](oDrawing& d) { d.ModifyObject(wire, [&] { wire->layer = uint8_t(c.layer); }); });
    EXPECT_EQ(tLiveBoard::Findings(), c.found ? QStringList{QStringLiteral("Stop Mask@29")} : QStringList());
  }
}

TEST(LiveDrc, ARulesChangeChecksTheRecordedObjectsOfTheStepAgain)
{
  tLiveBoard b("clearance");
  oWire* s2 = b.Of("S2")->ToWire();
  b.MoveWire(s2, 0.3, 0.3);
  ASSERT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
  cDesignRules looser(b.rules());
  looser.mdWireWire = 0.05 * kLiveMm;
  b.Step([&](oDrawing& d) { d.ChangeDesignRules(looser, false); });
  EXPECT_EQ(tLiveBoard::Findings(), QStringList());
  EXPECT_FALSE(b.observer().IsFullRecheckPending());

  // An object inserted in the step of a rules change has no record and is not checked.
  cDesignRules tighter(b.rules());
  tighter.mdWireWire = 0.2 * kLiveMm;
  auto* wire = new oWire;
  wire->Set(0, 20 * kLiveMm, 10 * kLiveMm, 20 * kLiveMm, kLiveMm / 5, 1, 0);
  auto* near = new oWire;
  near->Set(0, int32_t(20.3 * kLiveMm), 10 * kLiveMm, int32_t(20.3 * kLiveMm), kLiveMm / 5, 1, 0);
  b.Step([&](oDrawing& d) {
    d.AddObject(wire, b.board()->FindSignal(QStringLiteral("S1")), nullptr);
    d.AddObject(near, b.board()->FindSignal(QStringLiteral("S2")), nullptr);
    d.ChangeDesignRules(tighter, false);
  });
  EXPECT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")}) << "only the recorded pair";
  EXPECT_FALSE(b.observer().HasRecord(near));
}

TEST(LiveDrc, WhileTheOptionIsOffNothingHappensAndRemovalsWaitForItToComeOn)
{
  tLiveBoard b("clearance");
  oWire* s1 = b.Of("S1")->ToWire();
  oWire* s2 = b.Of("S2")->ToWire();
  b.MoveWire(s2, 0.3, 0.3);
  ASSERT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
  b.board()->EnableLiveDrc(false);
  b.MoveWire(s1, 0.1, 0.1);
  EXPECT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")}) << "not processed";
  b.Step([&](oDrawing& d) { d.RemoveObject(s2, true); });
  EXPECT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
  EXPECT_TRUE(b.observer().GetRemovedSet().contains(s2)) << "removals are collected all the same";
  EXPECT_FALSE(b.observer().GetChangedSet().contains(s1));
  b.board()->EnableLiveDrc(true);
  b.Step([](oDrawing&) {});
  EXPECT_EQ(tLiveBoard::Findings(), QStringList());
}

TEST(LiveDrc, NothingIsProcessedWhileSuspended)
{
  tLiveBoard b("clearance");
  oWire* s2 = b.Of("S2")->ToWire();
  b.MoveWire(s2, 2, 2);
  b.board()->SetLiveDrcSuspended(true);
  b.MoveWire(s2, 0.3, 0.3);
  EXPECT_EQ(tLiveBoard::Findings(), QStringList());
  b.board()->SetLiveDrcSuspended(false);
  b.Step([](oDrawing&) {});
  EXPECT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
}

TEST(LiveDrc, ARemovalNotYetProcessedTakesItsFindingsWhenItsStepIsDropped)
{
  // Off or suspended, the check leaves a removed wire's findings for later; when the undo
  // steps go first and the wire with them, no finding may stay behind naming it.
  const struct {
    const char* name;
    std::function<void(oBoard&, bool)> pause;
  } cases[] = {
      {"option off", [](oBoard& board, bool on) { board.EnableLiveDrc(!on); }},
      {"suspended", [](oBoard& board, bool on) { board.SetLiveDrcSuspended(on); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tLiveBoard b("clearance");
    oWire* s2 = b.Of("S2")->ToWire();
    b.MoveWire(s2, 0.3, 0.3);
    ASSERT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")});
    c.pause(*b.board(), true);
    b.Step([&](oDrawing& d) { d.RemoveObject(s2, true); });
    ASSERT_EQ(tLiveBoard::Findings(), QStringList{QStringLiteral("Clearance@1")}) << "waits";
    b.undo().Clear(false);
    EXPECT_EQ(tLiveBoard::Findings(), QStringList());
    EXPECT_FALSE(b.observer().GetRemovedSet().contains(s2));
    c.pause(*b.board(), false);
    b.Step([](oDrawing&) {});
    EXPECT_EQ(tLiveBoard::Findings(), QStringList());
  }
}

TEST(LiveDrc, PairsAreLeftOutOnlyWhenNoRuleCanReachAcross)
{
  // S1 runs from (0, 0) to (10, 0) mm, 0.2 mm wide; S2 is laid anew. With and without
  // leaving out distant pairs the findings must agree.
  const struct {
    const char* name;
    double x1, y1, x2, y2;
    bool finding;
    // Whether the search finds S1 whatever the reach of the rules.
    bool met;
  } cases[] = {
      {"parallel, just inside the clearance", 0, 0.34, 10, 0.34, true, true},
      {"parallel, just outside it", 0, 0.36, 10, 0.36, false, false},
      {"a long wire crossing with both ends far away", 5, -40, 5.5, 40, true, true},
      {"end on end, diagonal, just inside", 10.23, 0.23, 20, 10, true, true},
      {"a diagonal whose box holds the end of S1, 2.8 mm from it", 9, 5, 15, -1, false, true},
      {"parallel below, 0.5 mm away", 0, -0.7, 10, -0.7, false, true},
      {"slanted, one end within the clearance beside the middle of S1", 5, 0.3, 9, 3, true, true},
      {"slanted, one end 0.4 mm below the middle of S1", 5, -0.6, 9, -3, false, true},
      {"a shallow crossing with both ends far from S1's line", 1, -3, 9, 3, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [seen, pairs] = CompareSkipping("clearance", QString(), [&](tLiveBoard& b) {
      oWire* s2 = b.Of("S2")->ToWire();
      b.Step([&](oDrawing& d) {
        d.ModifyObject(s2, [&] {
          s2->Set(int32_t(c.x1 * kLiveMm), int32_t(c.y1 * kLiveMm), int32_t(c.x2 * kLiveMm), int32_t(c.y2 * kLiveMm),
                  s2->width, s2->layer, 0);
        });
      });
    });
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(!seen[0].isEmpty(), c.finding) << seen[0].join(QLatin1Char(' ')).toStdString();
    if (!c.met)
      continue;
    EXPECT_GT(pairs[0], 0) << "the search meets S1";
    if (c.finding)
      EXPECT_EQ(pairs[1], pairs[0]);
    else
      EXPECT_LT(pairs[1], pairs[0]) << "left out";
  }
}

TEST(LiveDrc, AViaIsLeftOutOnlyWhereNoRuleCanReachAcross)
{
  // S1 runs from (0, 0) to (10, 0) mm, 0.2 mm wide; S2 is a via of 0.6 mm over a drill
  // of 0.3 mm, on every copper layer. It comes beside the wire, beyond its end and off
  // its end diagonally, from overlapping to far away: with and without leaving out
  // distant pairs the findings must agree.
  const QString text = ClearanceBoardWithVia();
  ASSERT_FALSE(text.isEmpty());
  const struct {
    double x, y;
  } places[] = {{5, 0.3},     {5, 0.5},     {5, 0.6},     {5, 0.8},     {5, 1.2},     {10.6, 0},
                {10.8, 0},    {11.2, 0},    {10.5, 0.5},  {10.7, 0.7},  {11.2, 1.2},  {11.5, 1.5},
                {-0.6, -0.6}, {-0.8, -0.8}, {-1.3, -1.3}, {12, 2}};
  int withFindings = 0, withoutFindings = 0, leftOut = 0;
  for (const auto& place : places) {
    SCOPED_TRACE(::testing::Message() << "via at " << place.x << ", " << place.y);
    const auto [seen, pairs] = CompareSkipping("", text, [&](tLiveBoard& b) {
      oVia* via = b.Of("S2")->ToVia();
      ASSERT_TRUE(via);
      b.Step([&](oDrawing& d) {
        d.ModifyObject(via, [&] { via->SetCenter(int32_t(place.x * kLiveMm), int32_t(place.y * kLiveMm)); });
      });
    });
    EXPECT_EQ(seen[1], seen[0]);
    if (seen[0].isEmpty())
      ++withoutFindings;
    else
      ++withFindings;
    if (pairs[1] < pairs[0]) {
      ++leftOut;
      EXPECT_TRUE(seen[0].isEmpty()) << "only a pair without findings is left out";
    }
  }
  // The places span the rule's edge, and the pairs that keep it are left out.
  EXPECT_GT(withFindings, 0);
  EXPECT_GT(withoutFindings, 0);
  EXPECT_GT(leftOut, 0);
}

TEST(LiveDrc, OffTheDimensionLayerPairsAreLeftOutBeyondTheOtherRules)
{
  // S1 runs from (0, 0) to (10, 0) mm, 0.2 mm wide; S2 is a via of 0.6 mm over a drill
  // of 0.3 mm; a board edge runs on the dimension layer. The copper-to-dimension
  // distance (1.016 mm) is far larger than the clearance (0.1524 mm): either the via or
  // the edge comes to S1 or to the other, inside and beyond both distances. With and
  // without leaving out distant pairs the findings must agree, and a pair between the
  // two distances is left out only when neither of its objects is on the dimension layer.
  QString text = ClearanceBoardWithVia();
  ASSERT_FALSE(text.isEmpty());
  text.replace(QStringLiteral("<plain>\n"),
               QStringLiteral("<plain>\n<wire x1=\"-5\" y1=\"-20\" x2=\"15\" y2=\"-20\" width=\"0\" layer=\"20\"/>\n"));
  enum eMoved { Via, Edge };
  const struct {
    const char* what;
    eMoved moved;
    // The via's centre, or the height of the edge.
    double x, y;
    bool finding;
    // Whether the pair with the nearest object is left out; every place is within the
    // largest rule, so that the search meets it.
    bool leftOut;
  } cases[] = {
      {"via 0.5 mm beside S1", Via, 5, 0.9, false, true},
      {"via 0.9 mm beside S1", Via, 5, 1.3, false, true},
      {"via within the clearance of S1", Via, 5, 0.45, true, false},
      {"via 0.6 mm inside the board edge", Via, 5, -19.1, true, false},
      {"via 0.9 mm inside the board edge", Via, 5, -18.8, true, false},
      {"edge 0.6 mm beside S1", Edge, 0, -0.7, true, false},
      {"edge 0.9 mm beside S1", Edge, 0, -1.0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [seen, pairs] = CompareSkipping("", text, [&](tLiveBoard& b) {
      oWire* edge = nullptr;
      for (cObjectList* list : b.board()->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
          if (oWire* wire = child->ToWire(); wire && wire->layer == 20)
            edge = wire;
      oVia* via = b.Of("S2")->ToVia();
      ASSERT_TRUE(via && edge);
      b.Step([&](oDrawing& d) {
        if (c.moved == Via)
          d.ModifyObject(via, [&] { via->SetCenter(int32_t(c.x * kLiveMm), int32_t(c.y * kLiveMm)); });
        else
          d.ModifyObject(edge, [&] {
            edge->Set(edge->x1, int32_t(c.y * kLiveMm), edge->x2, int32_t(c.y * kLiveMm), edge->width, edge->layer, 0);
          });
      });
    });
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(!seen[0].isEmpty(), c.finding) << seen[0].join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(pairs[0], 0) << "the search meets the nearest object";
    EXPECT_EQ(pairs[1] < pairs[0], c.leftOut) << pairs[1] << " of " << pairs[0];
  }
}

TEST(LiveDrc, AContactReferenceMakesItsContactLookItsSignalUpAgain)
{
  tLiveBoard b("same-signal");
  oSignal* s1 = b.board()->FindSignal(QStringLiteral("S1"));
  oContactRef* reference = nullptr;
  for (cObjectList* list : s1->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      reference = reference ? reference : child->ToContactRef();
  ASSERT_TRUE(reference && reference->GetContact());
  oAny* contact = reference->GetContact();
  QSet<oAny*> set;
  b.observer().CollectObject(reference, set);
  EXPECT_TRUE(set.isEmpty()) << "the reference itself is not checked";
  EXPECT_TRUE(b.observer().HasRecord(contact));
  EXPECT_EQ(b.observer().GetSignalOfRecord(contact), s1);
  // Re-signalled: the pad joins another signal.
  oSignal* other = new oSignal;
  b.Step([&](oDrawing& d) {
    d.AddObject(other, b.board(), nullptr);
    d.MoveObject(reference, other, true);
  });
  EXPECT_EQ(b.observer().GetSignalOfRecord(contact), other);
}

TEST(LiveDrc, NeighbourLayersFollowTheRelationsAndTheStopMaskRule)
{
  const struct {
    int layer;
    bool checkStop;
    std::vector<int> layers;
  } cases[] = {
    {1, false, {1, 17, 18, 20, 41}},
    {1, true, {1, 16, 17, 18, 20, 21, 22, 25, 26, 27, 28, 41}},
    {16, false, {16, 17, 18, 20, 42}},
    {21, false, {}},
    {21, true, {1, 17, 18, 20, 21, 25, 27, 29}},
    {26, true, {16, 17, 18, 20, 22, 26, 28, 30}},
    {39, false, {39}},
    {20, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}},
  };
  tLiveBoard b("clearance");
  b.rules().SetLayerSetup(QStringLiteral("(1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16)"));
  b.drawing()->ApplyLayerStack();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    b.rules().checkStop = c.checkStop;
    oWire wire;
    wire.Set(0, 0, kLiveMm, 0, kLiveMm / 5, c.layer, 0);
    const cLayerSet layers = b.observer().NeighbourLayers(&wire);
    std::vector<int> seen;
    for (int layer = 1; layer <= 255; ++layer)
      if (layers.Contains(layer))
        seen.push_back(layer);
    EXPECT_EQ(seen, c.layers);
  }
}

TEST(LiveDrc, AFindingBetweenTwoLayersIsFiledUnderTheOneThatMatters)
{
  const struct {
    int a, b, layer;
  } cases[] = {
    {20, 1, 1}, {46, 16, 16}, {20, 46, 20}, {1, 29, 29}, {29, 30, 29},
    {41, 1, 1}, {42, 16, 16}, {43, 2, 2},   {1, 41, 1},  {21, 25, 21},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cDRCObserver::ErrorLayerOfPair(c.a, c.b), c.layer) << c.a << " " << c.b;
}

namespace drcobserver_seeded_test {

// A point of one of the board's copper objects: an end or the middle of a wire, a via.
bool PickPoint(tLiveBoard& b, std::mt19937& random, int32_t& x, int32_t& y)
{
  std::vector<std::pair<int32_t, int32_t>> points;
  for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* s = it.Current(); it.Next())
    for (cObjectList* list : s->GetChildLists())
      for (cObjectListIterator child(*list); oAny* object = child.Current(); child.Next()) {
        if (const oWire* wire = object->ToWire()) {
          points.emplace_back(wire->x1, wire->y1);
          points.emplace_back(wire->x2, wire->y2);
          points.emplace_back(int32_t((int64_t(wire->x1) + wire->x2) / 2), int32_t((int64_t(wire->y1) + wire->y2) / 2));
        } else if (object->ToVia()) {
          object->GetCenter(x, y);
          points.emplace_back(x, y);
        }
      }
  for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetElements())); oAny* e = it.Current(); it.Next()) {
    e->GetCenter(x, y);
    points.emplace_back(x, y);
  }
  if (points.empty())
    return false;
  const auto& point = points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(random)];
  x = point.first;
  y = point.second;
  return true;
}

QString Mm(int32_t value)
{
  return QString::number(double(value) / kLiveMm, 'f', 6);
}

// The findings a whole DRC gives; the list holds them afterwards.
QStringList FullCheck(tLiveBoard& b)
{
  oDrawing* drawing = b.drawing();
  {
    cDrcRun run(drawing->GetDesignRules(), drawing, drawing->GetSettings().GetLayerInfo().flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    run.Run();
  }
  return tLiveBoard::Findings();
}

} // namespace drcobserver_seeded_test

// Random edits of the kinds a user makes on the check's fault boards: after each, the
// live list equals what a whole DRC finds. A placed move was processed with the
// checks filtered and the graphs frozen: its objects' own findings went, and wire
// stubs appeared where dragged ends followed.
TEST(LiveDrc, AfterEveryEditTheLiveListEqualsAWholeCheck)
{
  using namespace drcobserver_seeded_test;
  const char* const fixtures[] = {"clearance", "width", "stub", "stubs-two-signals", "ends", "drill", "overlap", "via-in-pad",
                                  "dimension", "keepout", "airwire", "angle", "ratio", "restrict", "stop",
                                  "same-signal"};
  std::mt19937 random(20261231);
  int edits = 0;
  for (const char* fixture : fixtures) {
    tLiveBoard b(fixture);
    cEditorWindow* window = b.window.get();
    TypeCommandLine(window, QStringLiteral("GRID MM 0.1;"));
    FullCheck(b);
    for (int i = 0; i < 20; ++i) {
      int32_t x = 0, y = 0;
      // A board that lost all its copper gets it back.
      const bool picked = PickPoint(b, random, x, y);
      const QString at = QStringLiteral("(%1 %2)").arg(Mm(x), Mm(y));
      const int dx = std::uniform_int_distribution<int>(-3, 3)(random);
      const int dy = std::uniform_int_distribution<int>(-3, 3)(random);
      QString line;
      switch (picked ? std::uniform_int_distribution<int>(0, 6)(random) : 6) {
      case 0:
      case 1:
        line = QStringLiteral("MOVE %1 (%2 %3);").arg(at, Mm(x + dx * kLiveMm / 2), Mm(y + dy * kLiveMm / 2));
        break;
      case 2:
        line = QStringLiteral("GROUP ALL; MOVE (> %1 %2) (%3 %4);")
                   .arg(Mm(x), Mm(y), Mm(x + dx * kLiveMm / 10), Mm(y + dy * kLiveMm / 10));
        break;
      case 3:
        line = QStringLiteral("ROTATE R90 %1;").arg(at);
        break;
      case 4:
        line = QStringLiteral("CHANGE WIDTH %1 %2;").arg(QString::number(0.1 + 0.05 * (dx + 3)), at);
        break;
      case 5:
        line = QStringLiteral("DELETE %1;").arg(at);
        break;
      default:
        line = QStringLiteral("UNDO;");
        break;
      }
      TypeCommandLine(window, line);
      window->EndCommand(true);
      ++edits;
      const QStringList live = tLiveBoard::Findings();
      EXPECT_EQ(live, FullCheck(b)) << fixture << ": " << line.toStdString();
    }
  }
  EXPECT_GE(edits, 200);
}

// The airwire the ratsnest makes when a wire end is moved away from its pad is checked
// with the step that made it: the live check had processed the step before the ratsnest
// made it, so the list lacked the airwire and held a wire stub that the airwire settles,
// until the next edit. Undo and redo follow at once too.
TEST(LiveDrc, TheAirwireOfAWireEndMovedAwayIsCheckedWithItsStep)
{
  using namespace drcobserver_seeded_test;
  const struct {
    const char* what;
    double y1Mm, y2Mm;
  } cases[] = {
      {"the end on U2 moved away", 0, 2},
      {"the end on U1 moved away", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLiveBoard b("same-signal");
    FullCheck(b);
    oWire* wire = b.Of("S1")->ToWire();
    ASSERT_TRUE(wire);
    b.MoveWire(wire, c.y1Mm, c.y2Mm);
    const QStringList moved = tLiveBoard::Findings();
    EXPECT_TRUE(moved.contains(QStringLiteral("Airwire@19"))) << moved.join(',').toStdString();
    EXPECT_EQ(moved, FullCheck(b));
    b.undo().Undo(false);
    const QStringList undone = tLiveBoard::Findings();
    EXPECT_EQ(undone, FullCheck(b)) << "after UNDO";
    b.undo().Redo(false);
    const QStringList redone = tLiveBoard::Findings();
    EXPECT_EQ(redone, FullCheck(b)) << "after REDO";
    EXPECT_EQ(redone, moved);
  }
}

// A processing whose allocations fail part way, at several points, reports it and ends:
// the objects lose the processing's marks and the step's changes are dropped, so that
// with memory again the next edit is processed as any other and a DRC lists the whole
// board. Each processing is the test alone in a child whose memory is nearly full once
// the step's edits are made, so that only its end, where the live check runs, lacks it.
TEST(LiveDrc, AFailedAllocationEndsTheProcessingWithAMessageAndTheNextEditIsCheckedAgain)
{
  if (kAddressLimitReserved)
    GTEST_SKIP() << "the address checker reserves more address space than the limit leaves";
  enum eAnswer { reported = 10, completed, unreported, notAgain, escaped };
  // A thousand signals of one track each on one spot: the step's processing meets
  // every pair of them.
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  QString stacked;
  for (int i = 0; i < 1000; ++i)
    stacked += QStringLiteral("<signal name=\"S%1\">\n<wire x1=\"60\" y1=\"60\" x2=\"70\" y2=\"60\" width=\"0.2\" "
                              "layer=\"1\"/>\n</signal>\n")
                   .arg(i);
  tLiveBoard b("", text.replace(QStringLiteral("</signals>"), stacked + QStringLiteral("</signals>")));
  ASSERT_TRUE(b.board());
  std::vector<oWire*> wires;
  for (int i = 0; i < 1000; ++i)
    if (oSignal* signal = b.board()->FindSignal(QStringLiteral("S%1").arg(i)))
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next())
        if (child->ToWire())
          wires.push_back(child->ToWire());
  ASSERT_EQ(wires.size(), 1000u);
  const auto shift = [&](oWire* wire, int32_t dx) {
    b.drawing()->ModifyObject(wire, [&] {
      wire->Set(wire->x1 + dx, wire->y1, wire->x2 + dx, wire->y2, wire->width, wire->layer, wire->style);
    });
  };

  if (const long long margin = LittleMemoryMargin()) {
    b.drawing()->BeginUndoStep(QStringLiteral("shift"));
    for (oWire* wire : wires)
      shift(wire, kLiveMm / 10);
    b.answers.Clear();
    LimitMemory(margin);
    try {
      b.drawing()->EndUndoStep();
    } catch (const std::bad_alloc&) {
      EndLittleMemoryChild(escaped);
    }
    LiftMemoryLimit();
    if (!b.answers.Contains(QStringLiteral("Out of memory! The live DRC stopped after")))
      EndLittleMemoryChild(b.answers.Messages().isEmpty() ? completed : unreported);
    b.answers.Clear();
    b.Step([&](oDrawing&) { shift(wires.front(), -kLiveMm / 10); });
    if (!b.answers.Messages().isEmpty())
      EndLittleMemoryChild(notAgain);
    const QStringList live = tLiveBoard::Findings();
    if (drcobserver_seeded_test::FullCheck(b).size() < live.size())
      EndLittleMemoryChild(notAgain);
    EndLittleMemoryChild(reported);
  }

  int reportedRuns = 0;
  for (const long long margin : {1LL << 20, 4LL << 20, 16LL << 20}) {
    SCOPED_TRACE(margin);
    const int answer = RunTestWithLittleMemory(margin);
    EXPECT_GE(answer, 0) << (answer == -1 ? "the processing crashed" : "the processing did not end");
    EXPECT_TRUE(answer == reported || answer == completed) << "the child answered " << answer;
    reportedRuns += answer == reported;
  }
  EXPECT_GT(reportedRuns, 0) << "no margin made an allocation of the processing fail";
}

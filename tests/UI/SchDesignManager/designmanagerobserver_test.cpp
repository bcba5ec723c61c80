// The design manager dock's change observer: one batch per finished step with what the
// step left inserted, removed and changed, the batches of undo and redo, and the net
// classes told by index when the design rules are replaced. A probe stands in for the
// manager and records what reaches it.
#include "UI/SchDesignManager/designmanagerobserver.h"

#include "../BrdDesignManager/panel_board.h"
#include "../SchDesignManager/manager_schematic.h"

#include "checks/designrules.h"
#include "dialogs/widgets/designmanagerbase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <vector>

namespace {

class tProbe : public BaseDesignManager
{
public:
  struct Batch {
    ObjectSet added, removed, changed;
    bool undone;
  };
  void SetDocument(IDesignDocument* document) override { this->document = document; }
  bool WaitsWhileHidden() const override { return waits; }
  void DesignChanged(const ObjectSet& added, const ObjectSet& removed, const ObjectSet& changed, bool undone) override
  {
    batches.push_back({added, removed, changed, undone});
  }
  void NetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                         const std::vector<int>& changed) override
  {
    classes.push_back({added, removed, changed});
  }

  IDesignDocument* document = nullptr;
  bool waits = false;
  std::vector<Batch> batches;
  std::vector<std::array<std::vector<int>, 3>> classes;
};

// The board window with the probe in place of its panel.
struct tProbedBoard : PanelBoard::tPanelBoard {
  tProbedBoard() { dock->InstallManager(&probe); }
  ~tProbedBoard() { dock->InstallManager(nullptr); }
  const tProbe::Batch& Last()
  {
    EXPECT_FALSE(probe.batches.empty());
    static const tProbe::Batch none{};
    return probe.batches.empty() ? none : probe.batches.back();
  }
  tProbe probe;
};

bool Holds(const BaseDesignManager::ObjectSet& set, oAny* object)
{
  return set.count(object) > 0;
}

TEST(DesignManagerObserver, RegistersOnceAndKeepsTheNetClasses)
{
  tProbedBoard b;
  DesignManagerObserver* observer = b.dock->GetObserver();
  ASSERT_TRUE(observer);
  EXPECT_EQ(observer->GetKind(), okDesignManager);
  EXPECT_EQ(b.drawing()->GetObserverManager()->FindObserver(okDesignManager), observer);
  EXPECT_EQ(observer->GetNetClassSnapshot().size(), 16);
  EXPECT_EQ(observer->GetNetClassSnapshot()[1]->GetName(), QStringLiteral("power"));
  EXPECT_EQ(b.probe.document, b.drawing());
  // A new document brings a new observer; none leaves none behind.
  const int count = b.drawing()->GetObserverManager()->GetObserverCount();
  b.dock->SetDocument(nullptr);
  EXPECT_FALSE(b.dock->GetObserver());
  EXPECT_EQ(b.drawing()->GetObserverManager()->GetObserverCount(), count - 1);
  b.dock->SetDocument(b.drawing());
  EXPECT_EQ(b.drawing()->GetObserverManager()->GetObserverCount(), count);
}

// What one step leaves in the three collections.
TEST(DesignManagerObserver, OneBatchPerStepWithWhatTheStepLeft)
{
  tProbedBoard b;
  oVia* via = b.ViaOf("S1");
  oWire* wire = b.WireOn("S1", 1);

  b.drawing()->BeginUndoStep(QStringLiteral("added and deleted"));
  oAny* passing = b.drawing()->AddObject(via->Duplicate(), b.Signal("S1"), nullptr);
  ASSERT_TRUE(passing);
  b.drawing()->RemoveObject(passing, true);
  b.drawing()->ModifyObject(wire, [wire] { wire->x2 += EditBoard::Mm(1); });
  b.drawing()->EndUndoStep();
  ASSERT_EQ(b.probe.batches.size(), 1u);
  EXPECT_FALSE(Holds(b.Last().added, passing));
  EXPECT_FALSE(Holds(b.Last().removed, passing));
  EXPECT_FALSE(Holds(b.Last().changed, passing));
  EXPECT_TRUE(Holds(b.Last().changed, wire));
  EXPECT_FALSE(b.Last().undone);

  b.drawing()->BeginUndoStep(QStringLiteral("changed, then deleted"));
  b.drawing()->ModifyObject(via, [via] { via->SetDrill(EditBoard::Mm(0.5)); });
  b.drawing()->RemoveObject(via, true);
  b.drawing()->EndUndoStep();
  ASSERT_EQ(b.probe.batches.size(), 2u);
  EXPECT_TRUE(Holds(b.Last().removed, via));
  EXPECT_FALSE(Holds(b.Last().changed, via));
  EXPECT_FALSE(Holds(b.Last().added, via));

  // The undo brings the via back, in a batch of its own that says so.
  b.Undo();
  ASSERT_EQ(b.probe.batches.size(), 3u);
  EXPECT_TRUE(b.Last().undone);
  EXPECT_TRUE(Holds(b.Last().added, via));
  EXPECT_FALSE(Holds(b.Last().removed, via));
}

// A manager that lets them wait hears of removals at once, flagged as undone, while the
// dock is not shown; what came and changed reaches it in one ordinary batch as the dock
// shows, without what left the drawing meanwhile. A manager that does not wait hears of
// everything at once, shown or not.
TEST(DesignManagerObserver, WhileTheDockIsNotShownAManagerThatWaitsHearsOnlyOfRemovals)
{
  for (bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "the manager waits" : "the manager follows");
    tProbedBoard b;
    b.probe.waits = waits;
    ASSERT_FALSE(b.dock->ShowsLists());
    oVia* via = b.ViaOf("S1");
    oWire* wire = b.WireOn("S1", 1);

    b.drawing()->BeginUndoStep(QStringLiteral("changed and added"));
    b.drawing()->ModifyObject(wire, [wire] { wire->x2 += EditBoard::Mm(1); });
    oAny* copy = b.drawing()->AddObject(via->Duplicate(), b.Signal("S1"), nullptr);
    ASSERT_TRUE(copy);
    oAny* passing = b.drawing()->AddObject(via->Duplicate(), b.Signal("S1"), nullptr);
    ASSERT_TRUE(passing);
    b.drawing()->EndUndoStep();
    EXPECT_EQ(b.probe.batches.size(), waits ? 0u : 1u);

    // The copy that came while the dock waited leaves again, and the via goes.
    b.drawing()->BeginUndoStep(QStringLiteral("deleted"));
    b.drawing()->RemoveObject(passing, true);
    b.drawing()->RemoveObject(via, true);
    b.drawing()->EndUndoStep();
    ASSERT_EQ(b.probe.batches.size(), waits ? 1u : 2u);
    EXPECT_TRUE(Holds(b.Last().removed, passing));
    EXPECT_TRUE(Holds(b.Last().removed, via));
    if (waits) {
      EXPECT_TRUE(b.Last().added.empty());
      EXPECT_TRUE(b.Last().changed.empty());
      EXPECT_TRUE(b.Last().undone) << "a removal alone leaves the rest for the next ordinary change";
    }
    EXPECT_TRUE(b.dock->GetObserver()->HasWaitingChanges() == waits);

    const size_t count = b.probe.batches.size();
    b.ShowDock();
    ASSERT_TRUE(b.dock->ShowsLists());
    if (!waits) {
      EXPECT_EQ(b.probe.batches.size(), count);
      continue;
    }
    ASSERT_EQ(b.probe.batches.size(), count + 1);
    EXPECT_FALSE(b.Last().undone);
    EXPECT_TRUE(Holds(b.Last().added, copy));
    EXPECT_FALSE(Holds(b.Last().added, passing));
    EXPECT_FALSE(Holds(b.Last().added, via));
    EXPECT_TRUE(Holds(b.Last().changed, wire));
    EXPECT_TRUE(b.Last().removed.empty());
    EXPECT_FALSE(b.dock->GetObserver()->HasWaitingChanges());
    // Shown, the lists follow every step again.
    b.drawing()->BeginUndoStep(QStringLiteral("changed again"));
    b.drawing()->ModifyObject(wire, [wire] { wire->x2 -= EditBoard::Mm(1); });
    b.drawing()->EndUndoStep();
    ASSERT_EQ(b.probe.batches.size(), count + 2);
    EXPECT_TRUE(Holds(b.Last().changed, wire));
  }
}

TEST(DesignManagerObserver, NetClassesByIndexWhenTheRulesAreReplaced)
{
  tProbedBoard b;
  DesignManagerObserver* observer = b.dock->GetObserver();
  cDesignRules* current = b.drawing()->GetDesignRules();
  // Rules of their own: every class is another object. Index 0 keeps its name, 1 loses
  // it, 2 gets one, the others stay unnamed.
  cDesignRules replaced(nullptr);
  replaced.SetNetClass(*current->GetNetClassConst(0), 0);
  cNetClass extra(2, QStringLiteral("extra"));
  replaced.SetNetClass(extra, 2);
  observer->OnDesignRulesChanged(&replaced);
  ASSERT_EQ(b.probe.classes.size(), 1u);
  EXPECT_EQ(b.probe.classes[0][0], std::vector<int>{2});
  EXPECT_EQ(b.probe.classes[0][1], std::vector<int>{1});
  EXPECT_EQ(b.probe.classes[0][2], std::vector<int>{0});
  EXPECT_EQ(observer->GetNetClassSnapshot()[2].data(), replaced.GetNetClassConst(2));

  // The same objects again, though renamed in place: nothing to tell, but told.
  replaced.GetNetClass(0)->Assign(extra);
  observer->OnDesignRulesChanged(&replaced);
  ASSERT_EQ(b.probe.classes.size(), 2u);
  for (const std::vector<int>& list : b.probe.classes[1])
    EXPECT_TRUE(list.empty());
}

TEST(DesignManagerObserver, NetClassChangesReachTheSignalList)
{
  PanelBoard::tPanelBoard b;
  b.panel->SetView(BrdDesignManager::PCBNets);
  QAbstractItemModel* classes = b.form().sectionNetClass->TreeView()->model();
  const int before = classes->rowCount();
  QVector<const cNetClass*> table;
  for (int i = 0; i < 16; ++i)
    table.push_back(b.drawing()->GetDesignRules()->GetNetClassConst(i));
  cNetClass extra(2, QStringLiteral("extra"));
  table[2] = &extra;
  b.drawing()->BeginUndoStep(QStringLiteral("classes"));
  b.drawing()->ChangeNetClasses(table);
  b.drawing()->EndUndoStep();
  EXPECT_EQ(classes->rowCount(), before + 1);
}

// A schematic window's dock, whose manager the window installs.
struct tProbedSchematic {
  tProbedSchematic()
  {
    const QString path = dir.filePath(QStringLiteral("probe.sch"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ManagerSchematic::Text().toUtf8());
    file.close();
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkSchematic);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    dock = window->findChild<DocumentDesignManagerView*>();
    EXPECT_TRUE(dock);
    if (dock)
      dock->InstallManager(&probe);
  }
  ~tProbedSchematic()
  {
    if (dock)
      dock->InstallManager(nullptr);
    window->EndCommand(true);
    window.reset();
  }

  cMessageAnswers answers;
  QTemporaryDir dir;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
  DocumentDesignManagerView* dock = nullptr;
  tProbe probe;
};

TEST(DesignManagerObserver, AnUndoInASchematicReachesTheManagerAtOnce)
{
  tProbedSchematic s;
  ASSERT_TRUE(s.dock);
  oDrawing* drawing = s.window->GetDrawing();
  oPart* part = drawing->GetSchematic()->FindPart(QStringLiteral("R1"));
  ASSERT_TRUE(part);
  drawing->BeginUndoStep(QStringLiteral("rename"));
  drawing->ModifyObject(part, [part] { part->SetName(QStringLiteral("R9")); });
  drawing->EndUndoStep();
  ASSERT_EQ(s.probe.batches.size(), 1u);
  s.window->GetDrawWindow()->GetUndoHandler().Undo(true);
  // No list may wait for the next step to learn what the undo did.
  ASSERT_EQ(s.probe.batches.size(), 2u);
  EXPECT_TRUE(s.probe.batches.back().undone);
  EXPECT_TRUE(Holds(s.probe.batches.back().changed, part));
  EXPECT_EQ(part->GetName(), QStringLiteral("R1"));
}

} // namespace

// The schematic design manager in the "Design Manager" dock: which windows get which
// manager, its form, modes and options, the state it stores, and how the drawing's
// changes reach its pages.
#include "../Common/filter_fixture.h"

#include "UI/BrdDesignManager/brddesignmanager.h"
#include "UI/Common/designmanagerfiltertab.h"
#include "UI/SchDesignManager/DocumentDesignManagerView.h"
#include "UI/SchDesignManager/navigatorpage.h"
#include "UI/SchDesignManager/schdesignmanager.h"
#include "UI/SchDesignManager/schdesignmanagerpartsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/SchDesignManager/showrowsindesign.h"
#include "Document/DocumentManager.h"
#include "UI/kelvobasemodel.h"
#include "controls/iconset.h"
#include "dialogs/widgets/userrole.h"
#include "editor/drawwindow.h"
#include "model/o_part.h"

#include "manager_state.h"
#include "process_runner.h"
#include "application_sheet.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QMap>
#include <QStackedWidget>
#include <QToolBar>

#include <memory>

namespace SchDesignManagerTest {

using FilterFixture::tWindow;

// These bytes open a library window, the one kind of window in the first test below that must come
// up without a dock.
QByteArray LibraryText()
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/contents.lbr"));
}

// Null has two meanings here: the window did not open, or it opened without a dock. A test that
// expects no dock must therefore assert `window.window` first, or a failed start would pass as the
// expected result.
DocumentDesignManagerView* DockOf(const tWindow& window)
{
  return window.window ? window.window->findChild<DocumentDesignManagerView*>() : nullptr;
}

// The schematic of the manager tests in an editor window with its dock.
struct tManagerWindow {
  // Member order matters. The options and dock defaults are declared before the window, so they
  // are constructed before it and destroyed after it, and exist for the whole life of the window
  // and its manager.
  tKeptOptions options;
  tDefaultDockState defaults;
  tWindow window{QStringLiteral("manager.sch"), FilterFixture::PartsSchematicText()};
  DocumentDesignManagerView* dock = DockOf(window);
  // Each initialiser reads the member above it: the dock is looked up in the window, the manager
  // in the dock. A missing dock or a manager of another class leaves this null, and `page()`
  // dereferences it unchecked, so a test asserts `manager` before it uses the helpers.
  SchDesignManager* manager = dock ? qobject_cast<SchDesignManager*>(dock->GetManager()) : nullptr;

  tManagerWindow()
  {
    // A fatal ASSERT returns from its function and cannot be used in a constructor. The failure is
    // only recorded here, which is why the tests repeat the check with ASSERT_TRUE right after
    // building this struct.
    EXPECT_TRUE(manager);
    if (dock) {
      dock->resize(320, 720);
      dock->show();
    }
    // Runs the events raised by resizing and showing the dock, so that a test starts from a
    // settled window.
    QCoreApplication::processEvents();
  }
  oDrawing* drawing() const { return window.drawing(); }
  NavigatorPage* page() const { return manager->GetNavigatorPage(); }
  // Reads the list's own model rather than the view's, so sorting or filtering in the view has no
  // effect on the result. Column 1 holds the name. The names are sorted, so comparisons with this
  // list say nothing about row order.
  QStringList PartNames() const
  {
    QStringList names;
    for (int row = 0; row < page()->PartsModel()->rowCount(); ++row)
      names << page()->PartsModel()->index(row, 1).data().toString();
    names.sort();
    return names;
  }
  // Chooses the section's rows that stand for the object, as a click does.
  void Choose(SchDesignManagerSectionView* section, const oAny* object)
  {
    // The rows are taken from the model the view shows, which may be a proxy over the parts list.
    // Indexes of the underlying list would not belong to the view's selection model.
    QTreeView* tree = section->GetTreeView();
    QItemSelection rows;
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
      const QModelIndex index = tree->model()->index(row, 0);
      if (AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)) == object)
        rows.select(index, index);
    }
    // A fatal failure here leaves only this helper; the calling test goes on and fails at its own
    // next check.
    ASSERT_FALSE(rows.isEmpty());
    // ClearAndSelect replaces any earlier choice, and Rows widens the column 0 indexes gathered
    // above to whole rows.
    tree->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
  }
  // The change goes through `ModifyObject` inside an undo step, as an edit in the program would,
  // instead of calling `SetName` directly. The test of mode None depends on this: the dock's own
  // manager must learn of the new name without being told by the test.
  void Rename(oPart* part, const QString& name)
  {
    drawing()->BeginUndoStep(QStringLiteral("rename"));
    drawing()->ModifyObject(part, [part, name] { part->SetName(name); });
    drawing()->EndUndoStep();
  }
};

// Gives each action's text with its check state, in bar order: a checked Browser beside an
// unchecked Filter reads "Browser+", "Filter-". One comparison thus covers the texts, their order
// and the initial check marks.
QStringList ActionTexts(const QWidget* bar)
{
  QStringList texts;
  for (const QAction* action : bar->actions())
    texts << action->text() + (action->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
  return texts;
}

TEST(SchDesignManager, BoardAndSchematicWindowsGetTheirManagersALibraryWindowNone)
{
  struct tCase {
    const char* file;
    QByteArray text;
    const char* manager;
  };
  // A null manager name stands for a window that must have no dock at all, not for a dock with an
  // empty manager.
  const tCase cases[] = {
      {"manager.brd", FilterFixture::ManagerBoardText(), "BrdDesignManager"},
      {"manager.sch", FilterFixture::PartsSchematicText(), "SchDesignManager"},
      {"contents.lbr", LibraryText(), nullptr},
  };
  for (const tCase& c : cases) {
    tWindow window(QLatin1String(c.file), c.text);
    // Must come before the dock lookup, since `DockOf` also answers null for a window that failed
    // to open, and the library case would then pass for the wrong reason.
    ASSERT_TRUE(window.window) << c.file;
    DocumentDesignManagerView* dock = DockOf(window);
    if (!c.manager) {
      EXPECT_FALSE(dock) << c.file;
      continue;
    }
    ASSERT_TRUE(dock) << c.file;
    EXPECT_EQ(dock->objectName(), QStringLiteral("DesignManagerView")) << c.file;
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Design Manager")) << c.file;
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea) << c.file;
    ASSERT_TRUE(dock->GetManager()) << c.file;
    // Compares the run-time class name, so a manager of a derived class with its own meta-object
    // would fail too.
    EXPECT_STREQ(dock->GetManager()->metaObject()->className(), c.manager);
    EXPECT_EQ(dock->widget(), dock->GetManager()) << c.file;
    EXPECT_TRUE(dock->GetObserver()) << c.file;
  }
}

TEST(SchDesignManager, TheFormStartsInBrowserModeWithBothOptionsOn)
{
  tManagerWindow w;
  ASSERT_TRUE(w.manager);
  EXPECT_EQ(w.manager->objectName(), QStringLiteral("SchDesignManager"));
  // The cast to the interface makes both sides pointers to the same base; the address of a base
  // within an object can differ from that of the object itself.
  EXPECT_EQ(w.manager->GetDocument(), static_cast<IDesignDocument*>(w.drawing()));
  EXPECT_EQ(w.manager->GetMode(), SchDesignManager::Browser);
  EXPECT_EQ(w.manager->GetStackedWidget()->currentWidget(), w.page());
  EXPECT_EQ(w.page()->objectName(), QStringLiteral("browserPage"));
  EXPECT_EQ(w.manager->GetFilterTab()->objectName(), QStringLiteral("filterPage"));
  EXPECT_EQ(w.manager->GetFilterTab()->GetOwner(), w.manager);
  auto* modeBar = w.manager->findChild<QToolBar*>(QStringLiteral("ModeBar"));
  auto* optionsBar = w.manager->findChild<QToolBar*>(QStringLiteral("OptionsBar"));
  ASSERT_TRUE(modeBar && optionsBar);
  EXPECT_EQ(ActionTexts(modeBar), (QStringList{"Browser+", "Filter-"}));
  EXPECT_EQ(ActionTexts(optionsBar), (QStringList{"Select in design+", "Zoom to selection+"}));
  EXPECT_EQ(modeBar->toolButtonStyle(), Qt::ToolButtonTextOnly);
  EXPECT_EQ(optionsBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // The page is filled for the document, with the editor's sheet chosen.
  EXPECT_EQ(w.PartNames(), (QStringList{"A1", "B1", "B2", "R1", "U1A", "U1B"}));

  // Triggering the action takes the same way as a click. Mode, visible page and the check marks of
  // both actions have to move together.
  w.manager->FilterAction()->trigger();
  EXPECT_EQ(w.manager->GetMode(), SchDesignManager::Filter);
  EXPECT_EQ(w.manager->GetStackedWidget()->currentWidget(), w.manager->GetFilterTab());
  EXPECT_FALSE(w.manager->BrowserAction()->isChecked());
}

// A reader over stored texts, as the window's store answers: the stored text, or the
// default for a key it does not hold.
BaseDesignManager::Reader ReaderOf(const QMap<QString, QString>& stored)
{
  // The map is captured by value because callers pass temporaries, as in `ReaderOf({{"Mode",
  // "None"}})`; a reference would dangle once the reader is used. Testing `contains` rather than
  // the text keeps an empty stored text apart from an absent key: the first is handed over as "",
  // the second gives the default.
  return [stored](const QString& key, const QVariant& defaultValue) {
    return stored.contains(key) ? QVariant(stored.value(key)) : defaultValue;
  };
}

TEST(SchDesignManager, TheStoredStateGoesRound)
{
  tManagerWindow w;
  ASSERT_TRUE(w.manager);
  // Both actions move the manager away from its start state of Browser with zoom on, so the saved
  // "Filter" and "FALSE" cannot be mere defaults. Select is left alone and is saved as "TRUE".
  w.manager->FilterAction()->trigger();
  w.manager->ZoomAction()->trigger();
  QMap<QString, QString> stored;
  w.manager->SaveState([&stored](const QString& key, const QString& value) { stored.insert(key, value); });
  EXPECT_EQ(stored, (QMap<QString, QString>{
                        {"Mode", "Filter"}, {"Zoom", "FALSE"}, {"Select", "TRUE"}, {"View", "VIEW_Parts"}}));

  struct tCase {
    QMap<QString, QString> stored;
    SchDesignManager::Mode mode;
    // `known` is the expected return value of `RestoreState`: true when the stored mode is one it
    // recognises, whatever the flags hold.
    bool zoom, select, known;
  };
  // Flags follow the text rule of QVariant: "", "0" and "false" in any letter case are off, other
  // text such as "yes" is on, and an absent key leaves the option on. An empty, unknown or absent
  // mode falls back to Browser and makes the restore return false, yet the flags stored beside it
  // still apply, as the case with an empty mode and Zoom "" shows.
  const tCase cases[] = {
      {stored, SchDesignManager::Filter, false, true, true},
      {{{"Mode", "Browser"}, {"Zoom", "0"}, {"Select", "yes"}}, SchDesignManager::Browser, false, true, true},
      {{{"Mode", "None"}, {"Zoom", "true"}, {"Select", "FaLsE"}}, SchDesignManager::None, true, false, true},
      {{{"Mode", ""}, {"Zoom", ""}, {"Select", "TRUE"}}, SchDesignManager::Browser, false, true, false},
      {{{"Mode", "Sideways"}}, SchDesignManager::Browser, true, true, false},
      {{}, SchDesignManager::Browser, true, true, false},
  };
  for (const tCase& c : cases) {
    const QString label = QStringList(c.stored.values()).join('|');
    // A new manager for each case keeps the mode of one case from leaking into the next. The two
    // option flags are globals shared by all managers, so they do need resetting below.
    SchDesignManager other(w.drawing(), w.window.window);
    // Opposite flags first, so that each restore must set them.
    SelectInDesignEnabled = !c.select;
    ZoomToSelectionEnabled = !c.zoom;
    EXPECT_EQ(other.RestoreState(ReaderOf(c.stored)), c.known) << label.toStdString();
    EXPECT_EQ(other.GetMode(), c.mode) << label.toStdString();
    EXPECT_EQ(other.ZoomAction()->isChecked(), c.zoom) << label.toStdString();
    EXPECT_EQ(other.SelectAction()->isChecked(), c.select) << label.toStdString();
    EXPECT_EQ(ZoomToSelectionEnabled, c.zoom) << label.toStdString();
    EXPECT_EQ(SelectInDesignEnabled, c.select) << label.toStdString();
    // "None" keeps the browser on show with its action checked.
    const bool filter = c.mode == SchDesignManager::Filter;
    // Page 0 of the stack is the browser page and page 1 the filter page. Mode None has no page of
    // its own, so the expected values depend only on whether the mode is Filter.
    EXPECT_EQ(other.GetStackedWidget()->currentIndex(), filter ? 1 : 0) << label.toStdString();
    EXPECT_EQ(other.FilterAction()->isChecked(), filter) << label.toStdString();
    EXPECT_EQ(other.BrowserAction()->isChecked(), !filter) << label.toStdString();
  }
}

TEST(SchDesignManager, InModeNoneChangesWaitForTheUserToPickAMode)
{
  tManagerWindow w;
  ASSERT_TRUE(w.manager);
  // A second manager over the same drawing, outside the dock. The test hands it the change itself
  // further down, while the dock's manager serves as the comparison in Browser mode.
  SchDesignManager other(w.drawing(), w.window.window);
  other.RestoreState(ReaderOf({{"Mode", "None"}}));
  ASSERT_EQ(other.GetMode(), SchDesignManager::None);
  const auto names = [&other] {
    QStringList found;
    for (int row = 0; row < other.GetNavigatorPage()->PartsModel()->rowCount(); ++row)
      found << other.GetNavigatorPage()->PartsModel()->index(row, 1).data().toString();
    return found;
  };
  ASSERT_TRUE(names().contains(QStringLiteral("R1")));
  oPart* part = w.drawing()->GetSchematic()->FindPart(QStringLiteral("R1"));
  // The part itself already carries the new name after this line, so a list that still shows R1
  // below is one that was deliberately not refilled.
  w.Rename(part, QStringLiteral("R9"));
  other.DesignChanged({}, {}, {part}, false);
  // Even an explicit refresh must not touch the rows in mode None. The filter tab is marked all
  // the same, so the change is held back but not forgotten.
  other.Refresh();
  EXPECT_TRUE(names().contains(QStringLiteral("R1")));
  EXPECT_FALSE(names().contains(QStringLiteral("R9")));
  EXPECT_TRUE(other.GetFilterTab()->IsChangeDetected());
  // The dock's own manager, in Browser mode, follows at once.
  EXPECT_TRUE(w.PartNames().contains(QStringLiteral("R9")));

  // No further `DesignChanged` call is made: picking a mode alone must bring the list up to date.
  other.BrowserAction()->trigger();
  EXPECT_EQ(other.GetMode(), SchDesignManager::Browser);
  EXPECT_TRUE(names().contains(QStringLiteral("R9")));
}

TEST(SchDesignManager, ObjectChangesMarkTheFilterTabInEveryModeNetClassChangesNever)
{
  struct tCase {
    SchDesignManager::Mode mode;
    bool objects, netClasses, marked;
  };
  // The last case hands over empty sets and no net classes, which shows that the `DesignChanged`
  // call by itself does not mark the tab; an object in the batch does.
  const tCase cases[] = {
      {SchDesignManager::Browser, true, false, true},  {SchDesignManager::Filter, true, false, true},
      {SchDesignManager::None, true, false, true},     {SchDesignManager::Filter, false, true, false},
      {SchDesignManager::Browser, false, true, false}, {SchDesignManager::Filter, false, false, false},
  };
  tManagerWindow w;
  ASSERT_TRUE(w.manager);
  oPart* part = w.drawing()->GetSchematic()->FindPart(QStringLiteral("R1"));
  for (const tCase& c : cases) {
    SchDesignManager other(w.drawing(), w.window.window);
    other.OnModeSelected(c.mode);
    // Cleared after the mode is chosen, so that a mark left by building the manager or switching
    // its mode cannot pass for the effect of the change.
    other.GetFilterTab()->SetChangeDetected(false);
    other.DesignChanged({}, {}, c.objects ? BaseDesignManager::ObjectSet{part} : BaseDesignManager::ObjectSet{}, false);
    if (c.netClasses)
      other.NetClassesChanged({}, {}, {1});
    EXPECT_EQ(other.GetFilterTab()->IsChangeDetected(), c.marked) << c.mode << c.objects << c.netClasses;
  }
}

TEST(SchDesignManager, UncheckingSelectInDesignDropsTheHighlightAndKeepsTheSelection)
{
  tManagerWindow w;
  ASSERT_TRUE(w.manager);
  SelectInDesignEnabled = true;
  ZoomToSelectionEnabled = false;
  // The list's rows stand for placed instances, not for parts, so R1 is looked up among the
  // instances of sheet 1. The part found by `FindPart` would match no row in `Choose`.
  oAny* r1 = nullptr;
  for (oAny* entry : ManagerSchematic::Entries(w.drawing()->GetSchematic()->GetSheet(1)->GetInstances()))
    if (entry->GetName() == QLatin1String("R1"))
      r1 = entry;
  ASSERT_TRUE(r1);
  // A second schematic window keeps its own check mark.
  const QString path = w.window.folder.filePath(QStringLiteral("second.sch"));
  ASSERT_TRUE(WriteFileBytes(path, FilterFixture::PartsSchematicText()));
  // Declared before the window that shows it. Locals are destroyed in reverse order, so the second
  // window goes first, then this reference, and the first window last.
  ManagedRef document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
  auto second = std::make_unique<cEditorWindow>(wkSchematic);
  second->SetDocument(document);
  ClearCommandQueue(second->GetQueue());
  auto* otherDock = second->findChild<DocumentDesignManagerView*>();
  auto* otherManager = otherDock ? qobject_cast<SchDesignManager*>(otherDock->GetManager()) : nullptr;
  ASSERT_TRUE(otherManager);
  // Without two distinct managers, the later checks that the other window keeps its check marks
  // would prove nothing.
  ASSERT_NE(otherManager, w.manager);
  w.Choose(w.page()->Section1(), r1);
  cDrawWindow* canvas = w.window.canvas();
  ASSERT_TRUE(w.drawing()->IsObjectSelected(r1));
  ASSERT_TRUE(canvas->GetPseudoObject());
  // The group is remembered by address, so the check after the click shows that the very same
  // group is still there, not one built anew.
  oAny* group = w.drawing()->GetGroup();
  ASSERT_TRUE(group);

  // The option starts checked, so this trigger switches it off. Only the canvas's pseudo object
  // may disappear; the selected object and its group belong to the drawing and stay.
  w.manager->SelectAction()->trigger();
  EXPECT_FALSE(SelectInDesignEnabled);
  EXPECT_FALSE(canvas->GetPseudoObject());
  EXPECT_TRUE(w.drawing()->IsObjectSelected(r1));
  EXPECT_EQ(w.drawing()->GetGroup(), group);
  // The flag is global and has just changed for both windows, but the check mark belongs to each
  // window's own action and is not carried over.
  EXPECT_TRUE(otherManager->SelectAction()->isChecked());

  // Checked again, the chosen row is shown again.
  w.manager->SelectAction()->trigger();
  EXPECT_TRUE(SelectInDesignEnabled);
  EXPECT_TRUE(canvas->GetPseudoObject());
  EXPECT_TRUE(w.drawing()->IsObjectSelected(r1));

  w.manager->ZoomAction()->trigger();
  EXPECT_FALSE(ZoomToSelectionEnabled);
  EXPECT_TRUE(otherManager->ZoomAction()->isChecked());
  second->EndCommand(true);
}

// The parts list as its view shows it: type and name of each row, in the view's order.
QStringList ShownRows(const QTreeView* tree)
{
  // Reads through the view's own model, so sorting and filtering show in the result. A view
  // without a model gives an empty list.
  QStringList rows;
  const QAbstractItemModel* model = tree->model();
  for (int row = 0; model && row < model->rowCount(); ++row)
    rows << model->index(row, 0).data().toString() + QLatin1Char(' ') + model->index(row, 1).data().toString();
  return rows;
}

// The list's rows come back with an undo in the order they had, whichever way the view
// sorts or filters them: the undo gave them the order of their objects' addresses.
TEST(SchDesignManager, AGroupDeleteAndItsUndoBringThePartsRowsBackInTheirOrder)
{
  struct tCase {
    const char* what;
    int sortColumn;
    Qt::SortOrder order;
    const char* filter;
  };
  const tCase cases[] = {
      {"the list's own order", -1, Qt::AscendingOrder, ""},
      {"sorted by type", 0, Qt::AscendingOrder, ""},
      {"sorted by type, descending", 0, Qt::DescendingOrder, ""},
      {"sorted by name, descending", 1, Qt::DescendingOrder, ""},
      {"filtered for B, own order", -1, Qt::AscendingOrder, "B"},
      {"filtered for 1, sorted by type", 0, Qt::AscendingOrder, "1"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own window, so no sorting, filter or undo history carries over from the
    // case before.
    tManagerWindow w;
    ASSERT_TRUE(w.manager);
    QTreeView* tree = w.page()->Section1()->GetTreeView();
    // The view shows the proxy, while `PartsModel()` is the list beneath it. Row counts below are
    // taken from the list, unaffected by the filter, and order is compared through the view.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(tree->model());
    ASSERT_TRUE(proxy);
    // Column -1 keeps the list's order, also once the section turns sorting on itself.
    tree->setSortingEnabled(true);
    tree->sortByColumn(c.sortColumn, c.order);
    // An empty pattern matches every row, so the cases without a filter show the whole list.
    proxy->setFilterRegExp(QRegExp(QString::fromLatin1(c.filter)));
    const QStringList before = ShownRows(tree);
    // With fewer than two rows any order would pass, so a filter that hides too much has to fail
    // here.
    ASSERT_GE(before.size(), 2);
    const int listed = w.page()->PartsModel()->rowCount();

    TypeCommandLine(w.window.window, QStringLiteral("GROUP ALL;"));
    TypeCommandLine(w.window.window, QStringLiteral("DELETE (>0 0);"));
    // Proves that the delete took rows out of the list. If nothing had left, the comparisons after
    // the undo would hold trivially.
    ASSERT_LT(w.page()->PartsModel()->rowCount(), listed);
    TypeCommandLine(w.window.window, QStringLiteral("UNDO;"));
    EXPECT_EQ(w.page()->PartsModel()->rowCount(), listed);
    EXPECT_EQ(ShownRows(tree), before);
    // And once more through the list's own refill.
    w.page()->Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownRows(tree), before);
  }
}

TEST(SchDesignManager, ScreenshotsOfBothModes)
{
  // Icons and application sheet are set up before the window, so that the manager is built and
  // painted with them.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tApplicationSheet sheet;
  tManagerWindow w;
  ASSERT_TRUE(w.manager);
  w.manager->resize(440, 760);
  // The picture is not compared with a stored one; the ink count only has to exceed 1000, which
  // catches a blank or nearly blank form.
  EXPECT_GT(CountInk(SaveScreenshot(w.manager, QStringLiteral("schdesignmanager_browser"))), 1000);
  w.manager->FilterAction()->trigger();
  EXPECT_GT(CountInk(SaveScreenshot(w.manager, QStringLiteral("schdesignmanager_filter"))), 1000);
}

} // namespace SchDesignManagerTest

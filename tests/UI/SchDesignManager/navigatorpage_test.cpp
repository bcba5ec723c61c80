// The navigator page on a schematic editor window: its views, the chains of sections,
// the sheet switches and selections it makes in the drawing, double clicks, the edit
// step batches and its stored view.
#include "../Common/filter_fixture.h"

#include "UI/SchDesignManager/navigatorpage.h"
#include "UI/SchDesignManager/schdesignmanagergroupitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagergroupsmodel.h"
#include "UI/SchDesignManager/schdesignmanageritemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetclassandbusmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetsmodel.h"
#include "UI/SchDesignManager/schdesignmanagerpartsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/SchDesignManager/showrowsindesign.h"
#include "commands/commands.h"
#include "model/o_modinst.h"

#include "dialog_driver.h"
#include "manager_state.h"
#include "navigator_schematic.h"
#include "controls/uiresources.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace NavigatorPageTest {

using NavigatorSchematic::tNavigatorSchematic;

// The design managers' options as a test sets them, put back afterwards.
struct tOptions : tKeptOptions {
  // The base class is built before this body runs, so it holds the old values by the time they are
  // overwritten.
  tOptions(bool selectOn, bool zoomOn)
  {
    SelectInDesignEnabled = selectOn;
    ZoomToSelectionEnabled = zoomOn;
  }
};

// The navigator schematic in an editor window with a page on its drawing.
struct tPage {
  // The members are built in this order and destroyed in reverse: the page goes first, while the
  // drawing it shows still exists, and the options are put back only after the window has closed.
  // The fixture needs the window's drawing.
  tOptions options;
  FilterFixture::tWindow window{QStringLiteral("navigator.sch"), NavigatorSchematic::Text()};
  tNavigatorSchematic fixture{window.drawing()};
  NavigatorPage page;

  // With select on, a choice in the lists also selects in the drawing and may switch the editor's
  // sheet. With it off, the lists can be tested without touching the drawing.
  explicit tPage(bool select = true) : options(select, false)
  {
    // The window's own design manager restored the stored options.
    SelectInDesignEnabled = select;
    ZoomToSelectionEnabled = false;
    page.resize(430, 900);
    page.show();
    // The document has to be set before Refresh, which fills the lists from it.
    page.SetDocument(window.drawing());
    page.Refresh();
    QCoreApplication::processEvents();
  }
  oDrawing* drawing() const { return window.drawing(); }
  QTreeView* Tree(SchDesignManagerSectionView* section) const { return section->GetTreeView(); }
  // Selects the rows of the section whose row passes the test (depth first), as one
  // selection change.
  void Choose(SchDesignManagerSectionView* section, const std::function<bool(const QModelIndex&)>& test)
  {
    QItemSelectionModel* selection = Tree(section)->selectionModel();
    QItemSelection rows;
    // All rows are found before the selection changes, since the change may refill other lists. If
    // none passes, the ClearAndSelect below empties the selection.
    Collect(Tree(section)->model(), QModelIndex(), test, rows);
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
  }
  void ChooseObjects(SchDesignManagerSectionView* section, const std::vector<const oAny*>& objects)
  {
    Choose(section, [&objects](const QModelIndex& index) {
      const oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
      // Rows without an object never match. An object that appears in several rows is chosen in
      // each of them, and an empty list of objects clears the section's selection.
      return object && std::find(objects.begin(), objects.end(), object) != objects.end();
    });
  }
  // Gives the first row in tree order as an index of the view's own model, which is what the
  // view's click signals carry. The index is invalid if no row passes.
  QModelIndex FindRow(SchDesignManagerSectionView* section, const std::function<bool(const QModelIndex&)>& test)
  {
    QItemSelection rows;
    Collect(Tree(section)->model(), QModelIndex(), test, rows);
    return rows.isEmpty() ? QModelIndex() : QModelIndex(rows.first().topLeft());
  }
  static void Collect(const QAbstractItemModel* model, const QModelIndex& parent,
                      const std::function<bool(const QModelIndex&)>& test, QItemSelection& rows)
  {
    // Goes through children whether or not their parent is expanded in the view, a parent before
    // its children. A section without a model yields no rows.
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      if (test(index))
        rows.select(index, index);
      Collect(model, index, test, rows);
    }
  }
  std::vector<oAny*> SelectedInDrawing() const
  {
    // Asks the drawing about each object below its root, so a selection left on a sheet that is
    // not being edited is found as well.
    return NavigatorSchematic::FindBelow(drawing()->GetRootObject(),
                                         [this](oAny* o) { return drawing()->IsObjectSelected(o); });
  }
  QStringList PartNames() const
  {
    // Reads the names from column 1 of the page's own parts model, not from the view, and sorts
    // them, so the expected lists do not depend on how the view is ordered.
    QStringList names;
    for (int row = 0; row < page.PartsModel()->rowCount(); ++row)
      names << page.PartsModel()->index(row, 1).data().toString();
    names.sort();
    return names;
  }
};

bool IsSheetRow(const QModelIndex& index, const oSheet* sheet)
{
  // A row nested deeper than the second level does not count, even if it carries the same sheet.
  // That keeps the choice to the sheet's own row below a top row such as All Sheets.
  return AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)) == sheet && !index.parent().parent().isValid();
}



TEST(NavigatorPage, AFreshPageShowsThePartsViewAndIgnoresClicks)
{
  NavigatorPageTest::tOptions options(true, false);
  NavigatorPage page;
  EXPECT_EQ(page.objectName(), QStringLiteral("NavigatorPage"));
  EXPECT_EQ(page.GetView(), NavigatorPage::VIEW_Parts);
  auto* stack = page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("partsStackPage"));
  auto* combo = page.findChild<QComboBox*>(QStringLiteral("viewOptionsDrop"));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Parts"));
  EXPECT_EQ(combo->count(), 3);
  // The third section belongs to the Nets view. Until that view is shown, it is hidden and its
  // tree has no model.
  EXPECT_TRUE(page.Section3()->isHidden());
  EXPECT_FALSE(page.Section3()->GetTreeView()->model());
  auto* help = page.findChild<QPushButton*>(QStringLiteral("btnNavigatorHelp"));
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->text().isEmpty());
  EXPECT_EQ(help->size(), QSize(25, 25));
  EXPECT_TRUE(help->isFlat());
  EXPECT_EQ(page.Section1()->Title(), QStringLiteral("Parts"));
  EXPECT_EQ(page.SheetsSection()->Title(), QStringLiteral("Project Documents"));
  // The element type is written out because the three models have different classes, from which
  // the loop could not deduce a common one.
  for (QAbstractItemModel* model :
       std::initializer_list<QAbstractItemModel*>{page.SheetsModel(), page.PartsModel(), page.GroupsModel()})
    EXPECT_EQ(model->rowCount(), 0);
  EXPECT_EQ(page.GroupsSection()->GetTreeView()->itemDelegate(),
            static_cast<QAbstractItemDelegate*>(page.CheckboxDelegate()));

  // Without a document the handlers change nothing.
  QStandardItemModel rows;
  rows.appendRow(new QStandardItem(QStringLiteral("row")));
  QItemSelectionModel selection(&rows);
  // The selection is not empty and comes from a model foreign to the page, so the handlers get
  // something to work on and it is the missing document that has to stop them.
  selection.select(rows.index(0, 0), QItemSelectionModel::Select);
  page.SlotPartClicked(&selection);
  page.SlotCurrentChanged(&selection);
  page.SlotGroupClicked(&selection);
  page.SlotPropertiesFromSelection(rows.index(0, 0));
  page.SlotSheetClicked(rows.index(0, 0));
  EXPECT_EQ(page.ItemsModel()->rowCount(), 0);
  EXPECT_EQ(page.PartsModel()->rowCount(), 0);
  // A handler that leaves early must not leave the page marked as busy.
  EXPECT_EQ(page.BusyCount(), 0);
}

TEST(NavigatorPage, RefreshChoosesTheEditorsSheetWithoutSwitchingIt)
{
  tPage p;
  oSheet* current = p.drawing()->GetCurrentSheet();
  ASSERT_EQ(current, p.fixture.Sheet(1));
  const QModelIndexList chosen = p.Tree(p.page.SheetsSection())->selectionModel()->selectedRows(0);
  // Refresh selects one row, the editor's sheet, and the check after the next one shows that its
  // parent was expanded to make it visible.
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(AnyObjectFromVariant(chosen.first().data(UserRole::AnyObjectRole)), current);
  EXPECT_TRUE(p.Tree(p.page.SheetsSection())->isExpanded(chosen.first().parent()));
  // The parts section lists that sheet's parts.
  EXPECT_EQ(p.PartNames(), (QStringList{"MI1", "Q1", "R1"}));
  // Selecting in the design is on here, so the choice made by Refresh could have moved the editor;
  // the sheet has to be the same as before.
  EXPECT_EQ(p.drawing()->GetCurrentSheet(), current);
  EXPECT_EQ(p.page.BusyCount(), 0);

  // Choosing a part fills the items.
  p.ChooseObjects(p.page.Section1(), {p.fixture.Placed(current, "Q1")});
  // The choice in the parts section fills the items section, with four rows for Q1.
  EXPECT_EQ(p.page.ItemsModel()->rowCount(), 4);
}

TEST(NavigatorPage, SwitchingViews)
{
  tPage p;
  auto* combo = p.page.findChild<QComboBox*>(QStringLiteral("viewOptionsDrop"));
  auto* stack = p.page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
  // The view is changed through the combo box, as a user would do it, and not through SetView.
  // Index 0 is Parts, 1 is Nets and 2 is Groups.
  combo->setCurrentIndex(2);
  QCoreApplication::processEvents();
  EXPECT_EQ(p.page.GetView(), NavigatorPage::VIEW_Groups);
  EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("groupsStackPage"));
  QTreeView* groups = p.Tree(p.page.GroupsSection());
  ASSERT_GT(groups->model()->rowCount(), 0);
  // Of the two top rows only the first starts expanded.
  EXPECT_TRUE(groups->isExpanded(groups->model()->index(0, 0)));
  EXPECT_FALSE(groups->isExpanded(groups->model()->index(1, 0)));
  EXPECT_EQ(p.page.GroupsModel()->rowCount(), 2);

  combo->setCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(p.page.GetView(), NavigatorPage::VIEW_Nets);
  // Nets and Parts share one page of the stack. What tells them apart is the third section, shown
  // for Nets, and the titles of the sections.
  EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("partsStackPage"));
  EXPECT_FALSE(p.page.Section3()->isHidden());
  EXPECT_EQ(p.page.Section1()->Title(), QStringLiteral("Net Classes/Busses"));
  EXPECT_EQ(p.page.Section3()->Title(), QStringLiteral("Items"));
  // The Nets view was refreshed with the current sheet: its classes and bus are listed.
  EXPECT_EQ(p.page.NetClassAndBusModel()->rowCount(), 3);
}

TEST(NavigatorPage, EachSheetsListSignalIsConnectedOnce)
{
  tPage p;
  // Two round trips between the views. If a switch connected the list's signal again without
  // dropping the old connection, the single choice below would run the handler more than once and
  // the counter would pass 1.
  p.page.SetView(NavigatorPage::VIEW_Nets);
  p.page.SetView(NavigatorPage::VIEW_Parts);
  p.page.SetView(NavigatorPage::VIEW_Nets);
  p.page.SetView(NavigatorPage::VIEW_Parts);
  p.page.Refresh();
  // Every run of the sheets list's handler fills the parts anew, emptying the list first.
  int emptied = 0;
  // A list can be emptied by a reset or by removing its rows from the first one on. Both are
  // counted, so the test does not depend on which way the model takes.
  QObject::connect(p.page.PartsModel(), &QAbstractItemModel::modelAboutToBeReset, [&emptied]() { ++emptied; });
  QObject::connect(p.page.PartsModel(), &QAbstractItemModel::rowsAboutToBeRemoved,
                   [&emptied](const QModelIndex& parent, int first, int) {
                     // Only a removal at the top level that starts with the first row counts as
                     // emptying.
                     if (!parent.isValid() && first == 0)
                       ++emptied;
                   });
  // An empty list would have no rows to remove, so a run of the handler could go unnoticed.
  ASSERT_GT(p.page.PartsModel()->rowCount(), 0);
  p.Choose(p.page.SheetsSection(), [&p](const QModelIndex& index) { return NavigatorPageTest::IsSheetRow(index, p.fixture.Sheet(2)); });
  EXPECT_EQ(emptied, 1);
  EXPECT_EQ(p.PartNames(), (QStringList{"R2"}));
}

TEST(NavigatorPage, TheSheetsListSortsOneSecondAfterEachSwitch)
{
  tPage p;
  QTreeView* sheets = p.Tree(p.page.SheetsSection());
  // Sorting is still off right after the page was set up, because tPage switches views and
  // refreshes within the first second.
  EXPECT_FALSE(sheets->isSortingEnabled());
  // The list shows the sheets model's own order meanwhile.
  EXPECT_EQ(sheets->model()->index(0, 0, sheets->model()->index(0, 0)).data().toString(),
            p.page.SheetsModel()->index(0, 0, p.page.SheetsModel()->index(0, 0)).data().toString());
  // Waits a tenth of a second longer than the delay of one second, and does so again after the
  // switch of views.
  QTest::qWait(1100);
  EXPECT_TRUE(sheets->isSortingEnabled());
  p.page.SetView(NavigatorPage::VIEW_Nets);
  // The switch to Nets turns sorting off again and starts the delay anew, so the list passes
  // through both states a second time.
  EXPECT_FALSE(sheets->isSortingEnabled());
  QTest::qWait(1100);
  EXPECT_TRUE(sheets->isSortingEnabled());
}

// A sheet choice fills the parts list behind a sorted view in one reset: the view's
// sorting proxy sorts the list once, not again at every cell it is filled with (which
// took minutes for a schematic of thousands of parts).
TEST(NavigatorPage, ASheetChoiceRefillsASortedPartsListInOneReset)
{
  tPage p;
  QTreeView* parts = p.Tree(p.page.Section1());
  ASSERT_NE(parts->model(), nullptr);
  parts->setSortingEnabled(true);
  parts->sortByColumn(1, Qt::DescendingOrder);
  // The counters are connected after the view has been sorted, so the layout change caused by that
  // first sort is not counted.
  int layouts = 0, resets = 0;
  QObject::connect(parts->model(), &QAbstractItemModel::layoutChanged, [&layouts] { ++layouts; });
  QObject::connect(parts->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
  // All Sheets lists the parts of every sheet, which gives the proxy more rows to sort than a
  // single sheet would.
  p.Choose(p.page.SheetsSection(), NavigatorSchematic::TextIs(cSchDesignManagerSheetsModel::AllSheetsText()));
  // A sorting proxy announces layoutChanged when it sorts rows it already has. None may come
  // during the refill: the order has to be settled within the reset.
  EXPECT_EQ(layouts, 0);
  EXPECT_GE(resets, 1);
  const int rows = p.page.PartsModel()->rowCount();
  // The comparison of neighbours below needs several rows to mean anything.
  ASSERT_GT(rows, 2);
  ASSERT_EQ(parts->model()->rowCount(), rows);
  // And the view shows them sorted.
  for (int row = 1; row < rows; ++row)
    EXPECT_GE(QString::localeAwareCompare(parts->model()->index(row - 1, 1).data().toString(),
                                          parts->model()->index(row, 1).data().toString()),
              0)
        << row;
}

TEST(NavigatorPage, RestoreAndSaveTheView)
{
  struct tCase {
    QVariant stored;
    NavigatorPage::NavigatorViews view;
    const char* saved;
  };
  // Only the full names with the VIEW_ prefix are recognised. "Nets" without it, an empty text and
  // a missing value all lead to Parts, and Parts is then also what gets saved.
  const std::vector<tCase> cases = {
      {QStringLiteral("VIEW_Nets"), NavigatorPage::VIEW_Nets, "VIEW_Nets"},
      {QStringLiteral("VIEW_Groups"), NavigatorPage::VIEW_Groups, "VIEW_Groups"},
      {QStringLiteral("Nets"), NavigatorPage::VIEW_Parts, "VIEW_Parts"},
      {QString(), NavigatorPage::VIEW_Parts, "VIEW_Parts"},
      {QVariant(), NavigatorPage::VIEW_Parts, "VIEW_Parts"},
  };
  for (const tCase& test : cases) {
    NavigatorPage page;
    // The page starts from Groups, so that falling back to Parts is a visible change. A new page
    // already shows Parts, which would hide a RestoreState that did nothing.
    page.SetView(NavigatorPage::VIEW_Groups);
    QString asked;
    // The page reads its state through this callback. It asks for the key View and passes an
    // invalid fallback, so it can tell a missing value from a stored one.
    page.RestoreState([&](const QString& key, const QVariant& fallback) {
      asked = key;
      EXPECT_FALSE(fallback.isValid());
      return test.stored;
    });
    EXPECT_EQ(asked, QStringLiteral("View"));
    EXPECT_EQ(page.GetView(), test.view) << test.stored.toString().toStdString();
    EXPECT_EQ(page.Section3()->isHidden(), test.view != NavigatorPage::VIEW_Nets);
    QMap<QString, QString> written;
    // Comparing the whole map below shows that View is the only key written.
    page.SaveState([&written](const QString& key, const QString& value) { written[key] = value; });
    EXPECT_EQ(written, (QMap<QString, QString>{{QStringLiteral("View"), QLatin1String(test.saved)}}));
  }
}

TEST(NavigatorPage, ASheetClickSwitchesTheEditorOnlyWhileSelectingInTheDesign)
{
  for (const bool select : {false, true}) {
    tPage p(select);
    oSheet* second = p.fixture.Sheet(2);
    const auto isSecond = [second](const QModelIndex& index) { return NavigatorPageTest::IsSheetRow(index, second); };
    p.Choose(p.page.SheetsSection(), isSecond);
    // Changing the selection in code does not make the view emit clicked, so the test sends the
    // signal itself, after the selection as in a real click.
    emit p.Tree(p.page.SheetsSection())->clicked(p.FindRow(p.page.SheetsSection(), isSecond));
    QCoreApplication::processEvents();
    // The parts list follows the chosen sheet either way; only the editor's sheet depends on the
    // option.
    EXPECT_EQ(p.PartNames(), (QStringList{"R2"})) << select;
    EXPECT_EQ(p.drawing()->GetCurrentSheet(), select ? second : p.fixture.Sheet(1)) << select;
    EXPECT_EQ(p.page.BusyCount(), 0);
  }
}

TEST(NavigatorPage, ADoubleClickOnANetClassRowSendsTheClassCommand)
{
  tPage p;
  p.page.SetView(NavigatorPage::VIEW_Nets);
  p.page.Refresh();
  const QModelIndex signal = p.FindRow(p.page.Section1(), [](const QModelIndex& index) {
    return index.sibling(index.row(), 1).data().toString() == QLatin1String("signal");
  });
  ASSERT_TRUE(signal.isValid());
  // What the window queues for the text typed by hand.
  ClearCommandQueue(p.window.window->GetQueue());
  // The class in the row "signal" has the number 3, so a double click on it has to queue the same
  // as this typed line.
  p.window.window->slotCommand(QStringLiteral("CLASS 3;CLASS"));
  const QStringList typed = QueuedEntries(p.window.window);
  ClearCommandQueue(p.window.window->GetQueue());
  // Makes sure that the typed line left one entry with the class number; two empty queues would
  // otherwise count as equal.
  ASSERT_TRUE(typed.filter(QStringLiteral(":3")).size() == 1) << typed.join(' ').toStdString();
  // The slot gets the name cell in column 1 and not the first cell, so it has to find the class
  // from any cell of the row.
  p.page.SlotPropertiesFromSelection(signal.sibling(signal.row(), 1));
  EXPECT_EQ(QueuedEntries(p.window.window), typed);
  ClearCommandQueue(p.window.window->GetQueue());

  // A pin row opens nothing; a wire row opens the object's properties.
  p.ChooseObjects(p.page.Section1(), {});
  p.Choose(p.page.Section1(), [](const QModelIndex& index) {
    return index.sibling(index.row(), 1).data().toString() == QLatin1String("power");
  });
  // Choosing N1 fills the third section, from which the pin row and the wire row are taken.
  p.ChooseObjects(p.page.Section2(), {p.fixture.Net(1, "N1")});
  const auto isType = [](const char* type) {
    return [type](const QModelIndex& index) { return index.data().toString() == QLatin1String(type); };
  };
  const QModelIndex pin = p.FindRow(p.page.Section3(), isType("Pin"));
  const QModelIndex wire = p.FindRow(p.page.Section3(), isType("Wire"));
  ASSERT_TRUE(pin.isValid() && wire.isValid());
  QStringList opened;
  cModalDriver driver(5000);
  // Two handlers are queued although one dialog is expected. If the pin row opened one as well, it
  // would be noted and closed, and the check after the first double click would fail instead of
  // the test hanging in a dialog.
  for (int i = 0; i < 2; ++i)
    driver.Queue([&opened](QWidget* dialog) {
      opened << QString::fromLatin1(dialog->metaObject()->className());
      dialog->close();
    });
  emit p.Tree(p.page.Section3())->doubleClicked(pin);
  EXPECT_TRUE(opened.isEmpty());
  emit p.Tree(p.page.Section3())->doubleClicked(wire);
  EXPECT_EQ(opened, QStringList{QStringLiteral("cMenuObjectProperties")});
  // The properties are opened directly, without a command in the window's queue.
  EXPECT_TRUE(QueuedEntries(p.window.window).isEmpty());
}

TEST(NavigatorPage, AModuleInstanceAddedWhileGroupsAreShownRebuildsTheSheetsList)
{
  tPage p;
  p.page.SetView(NavigatorPage::VIEW_Groups);
  p.page.Refresh();
  oSheet* second = p.fixture.Sheet(2);
  // The instance is put into the sheet directly and not by a command, so the test reports it to
  // the page itself with OnObjectsChanged.
  auto* instance = new oModInst(second);
  instance->SetModule(p.fixture.Module());
  instance->SetName(QStringLiteral("MI2"));
  second->Insert(instance);
  p.page.OnObjectsChanged({instance}, {}, {});
  // The sheets list has to be rebuilt within the call, even though the Groups view is shown; a
  // rebuild left for later would still be pending here.
  EXPECT_FALSE(p.page.SheetsModel()->rebuildPending);
  QStringList underSecond;
  // The first top row holds the schematic's sheets. The loop finds sheet 2 below it by its object
  // and gathers the texts of that row's children.
  const QModelIndex all = p.page.SheetsModel()->index(0, 0);
  for (int row = 0; row < p.page.SheetsModel()->rowCount(all); ++row) {
    const QModelIndex sheet = p.page.SheetsModel()->index(row, 0, all);
    if (AnyObjectFromVariant(sheet.data(UserRole::AnyObjectRole)) == second)
      for (int child = 0; child < p.page.SheetsModel()->rowCount(sheet); ++child)
        underSecond << p.page.SheetsModel()->index(child, 0, sheet).data().toString();
  }
  // The new child is named after the module and its sheet, M1(1), and not after the instance MI2.
  EXPECT_EQ(underSecond, QStringList{QStringLiteral("M1(1)")});
}

TEST(NavigatorPage, TheUngroupedRowOfAModuleShowsItsFirstSheetAndSelectsItsObjects)
{
  tPage p;
  p.page.SetView(NavigatorPage::VIEW_Groups);
  p.page.Refresh();
  // The editor has to start on another sheet, or the switch to the module's sheet could not be
  // seen.
  ASSERT_EQ(p.drawing()->GetCurrentSheet(), p.fixture.Sheet(1));
  oModule* module = p.fixture.Module();
  // Several rows can be ungrouped rows; the one meant here is told apart by its parent object, the
  // module.
  p.Choose(p.page.GroupsSection(), [module](const QModelIndex& index) {
    return cSchDesignManagerGroupsModel::IsUngroupedRow(index) &&
           AnyObjectFromVariant(index.data(UserRole::ParentObjectRole)) == module;
  });
  EXPECT_EQ(p.drawing()->GetCurrentSheet(), p.fixture.ModuleSheet());
  cObjectSet ungrouped;
  module->GetGroupableObjects(ungrouped);
  for (oAny* object : ungrouped)
    EXPECT_TRUE(p.drawing()->IsObjectSelected(object)) << object->GetTypeName().toStdString();
  // With no ungrouped objects the loop above would have checked nothing.
  EXPECT_FALSE(ungrouped.isEmpty());
  // The group items list them too.
  EXPECT_EQ(p.page.GroupItemsModel()->rowCount(), ungrouped.size());
  EXPECT_EQ(p.page.BusyCount(), 0);
}

TEST(NavigatorPage, TheNetsViewWithAClassTwoNetsAndTheirItems)
{
  tPage p(false);
  // The program's style sheet on the page, as its window has it.
  ApplyWindowStyleSheet(&p.page);
  p.page.resize(520, 980);
  p.page.SetView(NavigatorPage::VIEW_Nets);
  p.page.Refresh();
  p.Choose(p.page.Section1(), [](const QModelIndex& index) {
    return index.sibling(index.row(), 1).data().toString() == QLatin1String("power");
  });
  p.ChooseObjects(p.page.Section2(), {p.fixture.Net(1, "N1"), p.fixture.Net(1, "N2")});
  EXPECT_EQ(p.page.NetsModel()->rowCount(), 2);
  // The items of both chosen nets are listed together, eight rows in all, and the view's own model
  // must pass on every one of them.
  EXPECT_EQ(p.page.NetItemsModel()->rowCount(), 8);
  EXPECT_EQ(p.Tree(p.page.Section3())->model()->rowCount(), 8);
  // Gives the page time to lay out and paint before the picture is taken. The limit of 1000 below
  // only shows that the page is not blank; it does not check what the picture looks like.
  QTest::qWait(50);
  const QImage picture = SaveScreenshot(&p.page, QStringLiteral("navigator_nets"));
  EXPECT_GT(CountInk(picture), 1000);
}

TEST(NavigatorPage, ReapplyingShowsTheChosenRowsOnceSelectingIsSwitchedOn)
{
  tPage p(false);
  oAny* q1 = p.fixture.Placed(p.fixture.Sheet(1), "Q1");
  p.ChooseObjects(p.page.Section1(), {q1});
  // While selecting in the design is off, the choice fills the items list but leaves the drawing
  // alone.
  EXPECT_FALSE(p.drawing()->IsObjectSelected(q1));
  EXPECT_EQ(p.page.ItemsModel()->rowCount(), 4);
  SelectInDesignEnabled = true;
  p.page.ReapplySelection();
  // The empty items section after it does not take the part's selection away.
  EXPECT_TRUE(p.drawing()->IsObjectSelected(q1));
  // Q1 is the only object selected, so reapplying adds nothing beyond the chosen row.
  EXPECT_EQ(p.SelectedInDrawing().size(), 1u);
  // With nothing chosen anywhere, reapplying clears the drawing's selection.
  p.ChooseObjects(p.page.Section1(), {});
  // Selected directly in the drawing, so that there is certainly something for ReapplySelection to
  // clear while no row is chosen.
  p.drawing()->SelectObjects({q1});
  p.page.ReapplySelection();
  EXPECT_TRUE(p.SelectedInDrawing().empty());
  EXPECT_EQ(p.page.BusyCount(), 0);
}

TEST(NavigatorPage, EveryListFollowsABatchWhicheverViewIsShown)
{
  tPage p;
  ASSERT_EQ(p.page.GetView(), NavigatorPage::VIEW_Parts);
  // Nothing happens for an empty batch.
  p.page.OnObjectsChanged({}, {}, {});
  // The group goes into the schematic first and is reported afterwards, since the page reads the
  // drawing when it handles the batch. The Parts view is shown, yet the groups model has to take
  // up the new row.
  oSchematicGroup* group = new oSchematicGroup(p.fixture.schematic);
  group->SetName(QStringLiteral("NEW"));
  p.fixture.schematic->Insert(group);
  p.page.OnObjectsChanged({group}, {}, {});
  EXPECT_EQ(p.page.GroupsModel()->FindRowsOf(group, -1).size(), 1);
  // A net class batch reaches the class list of the current sheet.
  p.page.SetView(NavigatorPage::VIEW_Nets);
  p.page.Refresh();
  const int before = p.page.NetClassAndBusModel()->rowCount();
  // Moves net U to class 0, which the list did not show before, and reports the class as added.
  // The list then has one row more.
  p.fixture.Net(1, "U")->netClass = 0;
  p.page.OnNetClassesChanged({0}, {}, {});
  EXPECT_EQ(p.page.NetClassAndBusModel()->rowCount(), before + 1);
}

TEST(NavigatorPage, TheUnbuiltSlotSaysSo)
{
  NavigatorPage page;
  // Has to exist before the slot is called, so that the message is recorded instead of waiting for
  // someone to close it.
  cMessageAnswers answers;
  page.TEMPSLOT();
  // An assertion, because the next line reads the first message.
  ASSERT_EQ(answers.Messages().size(), 1u);
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("Nothing implemented here yet!"));
}

TEST(NavigatorPage, ThePartsAndGroupsViews)
{
  tPage p(false);
  // The program's style sheet on the page, as its window has it.
  ApplyWindowStyleSheet(&p.page);
  p.page.resize(520, 900);
  p.ChooseObjects(p.page.Section1(), {p.fixture.Placed(p.fixture.Sheet(1), "R1")});
  // R1 has three items, against four for Q1 in the tests above, so the list depends on the part
  // that is chosen.
  EXPECT_EQ(p.page.ItemsModel()->rowCount(), 3);
  QTest::qWait(50);
  EXPECT_GT(CountInk(SaveScreenshot(&p.page, QStringLiteral("navigator_parts"))), 1000);

  p.page.SetView(NavigatorPage::VIEW_Groups);
  // Refresh fills the lists for the view just set, so that GA has a row to be chosen.
  p.page.Refresh();
  p.ChooseObjects(p.page.GroupsSection(), {p.fixture.Group("GA")});
  // The group items list shows the two members of GA.
  EXPECT_EQ(p.page.GroupItemsModel()->rowCount(), 2);
  QTest::qWait(50);
  EXPECT_GT(CountInk(SaveScreenshot(&p.page, QStringLiteral("navigator_groups"))), 1000);
}

}  // namespace NavigatorPageTest

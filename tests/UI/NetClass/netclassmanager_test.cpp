// The "Classes" page of the net class dialog: the class list and its names, the member
// lists of a board or a schematic, the moves into the pending table, the filters, the
// buttons, and adding and removing classes.
#include "UI/NetClass/netclassdialog.h"
#include "UI/NetClass/netclassmanager.h"
#include "checks/designrules.h"
#include "dialogs/widgets/searchwidget.h"
#include "model/o_board.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"

#include "../../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "qt_print.h"
#include "screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace NetClassManagerTest {

QStringList Rows(const QAbstractItemModel* model)
{
  QStringList rows;
  for (int row = 0; row < model->rowCount(); ++row)
    rows << model->index(row, 0).data().toString();
  return rows;
}

// A board with signals of the given classes and the rules naming the given classes.
class NetClassManager : public ::testing::Test {
protected:
  oSignal* AddSignal(const QString& name, int netClass)
  {
    auto* signal = new oSignal();
    signal->SetName(name);
    signal->netClass = uint8_t(netClass);
    board.drawing.GetRootObject()->Add(signal);
    return signal;
  }
  void NameClasses(int count)
  {
    for (int number = 1; number < count; ++number)
      Rules().GetNetClass(number)->SetName(QStringLiteral("C%1").arg(number));
  }
  cDesignRules& Rules() { return *board.drawing.GetDesignRules(); }
  // The working list as the dialog makes it: the named classes in number order.
  void MakeWorkingList()
  {
    classes.clear();
    for (int number = 0; number < 16; ++number) {
      const cNetClass* netClass = Rules().GetNetClassConst(number);
      if (!netClass->GetName().isEmpty()) {
        auto copy = QSharedPointer<cNetClass>::create(number, QString());
        copy->Assign(*netClass);
        classes.append(copy);
      }
    }
  }
  std::unique_ptr<cNetClassManager> MakePage()
  {
    MakeWorkingList();
    return std::make_unique<cNetClassManager>(&board.window, classes, pending);
  }
  static void Choose(cNetClassManager& page, int row)
  {
    QListView* view = page.GetForm().netClassListView;
    view->setCurrentIndex(view->model()->index(row, 0));
    page.OnCurrentNetClassChanged();
  }
  static void Select(QListView* view, const QStringList& names)
  {
    view->selectionModel()->clearSelection();
    for (int row = 0; row < view->model()->rowCount(); ++row)
      if (names.contains(view->model()->index(row, 0).data().toString()))
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
  }
  static QStringList Members(const cNetClassManager& page) { return Rows(page.GetMemberProxy()); }
  static QStringList NoMembers(const cNetClassManager& page) { return Rows(page.GetNoMemberProxy()); }

  TestObjects::tUndoableDrawing board{new oBoard()};
  tNetClassList classes;
  tPendingNetClasses pending;
};

TEST_F(NetClassManager, TheFormAndOnlyTheDefaultClass)
{
  AddSignal("GND", 0);
  AddSignal("VCC", 3);
  AddSignal("A", 0);
  auto page = MakePage();
  const cNetClassForm& form = page->GetForm();
  EXPECT_EQ(page->objectName(), QStringLiteral("NetClass"));
  EXPECT_EQ(page->size(), QSize(805, 600));
  EXPECT_EQ(page->windowTitle(), QStringLiteral("Net Classes"));
  const struct {
    const char* name;
    const char* text;
  } widgets[] = {{"label", "Net Classes"}, {"addButton", "Add"}, {"removeButton", "Remove"},
                 {"label_2", "No Member"}, {"addSelectionButton", ">"}, {"addAllButton", ">>"},
                 {"removeSelectionButton", "<"}, {"removeAllButton", "<<"}, {"label_3", "Member"}};
  for (const auto& w : widgets) {
    QWidget* widget = page->findChild<QWidget*>(QString::fromLatin1(w.name));
    ASSERT_NE(widget, nullptr) << w.name;
    const QString text = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                       : qobject_cast<QPushButton*>(widget)->text();
    EXPECT_EQ(text, QString::fromLatin1(w.text)) << w.name;
  }
  for (const char* name : {"netClassListView", "noMemberListView", "memberListView"})
    EXPECT_NE(page->findChild<QListView*>(QString::fromLatin1(name)), nullptr) << name;
  for (const char* name : {"noMemberSearch", "memberSearch"})
    EXPECT_NE(page->findChild<SearchWidget*>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(form.noMemberListView->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(form.memberListView->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(form.netClassListView->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(form.addButton->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form.memberListView->focusPolicy(), Qt::NoFocus);

  EXPECT_EQ(Rows(page->GetNetClassListModel()), QStringList{"default"});
  EXPECT_EQ(page->GetCurrentNetClass(), classes.first().data());
  EXPECT_EQ(Members(*page), QStringList({"GND", "A"}));
  EXPECT_EQ(NoMembers(*page), QStringList{"VCC"});
  EXPECT_TRUE(form.addButton->isEnabled());
  EXPECT_FALSE(form.removeButton->isEnabled());
  EXPECT_FALSE(form.removeSelectionButton->isEnabled());
  EXPECT_FALSE(form.removeAllButton->isEnabled());
  EXPECT_TRUE(form.addAllButton->isEnabled());
  EXPECT_FALSE(form.addSelectionButton->isEnabled()) << "nothing selected";
  Select(form.noMemberListView, {"VCC"});
  EXPECT_TRUE(form.addSelectionButton->isEnabled());
  Select(form.memberListView, {"GND"});
  EXPECT_FALSE(form.removeSelectionButton->isEnabled()) << "nothing leaves the default class";
  EXPECT_TRUE(pending.isEmpty());
  page->show();
  QApplication::processEvents();
  SaveScreenshot(page.get(), "net_class_manager");
}

TEST_F(NetClassManager, TheSixteenthClassDisablesAdd)
{
  NameClasses(15);
  auto page = MakePage();
  page->show();
  ASSERT_EQ(classes.size(), 15);
  EXPECT_TRUE(page->GetForm().addButton->isEnabled());
  page->GetForm().addButton->click();
  ASSERT_EQ(classes.size(), 16);
  EXPECT_EQ(classes.last()->GetNumber(), 15);
  EXPECT_EQ(classes.last()->GetName(), QStringLiteral("New Class"));
  EXPECT_EQ(page->GetCurrentNetClass(), classes.last().data());
  EXPECT_NE(page->GetForm().netClassListView->indexWidget(page->GetNetClassListModel()->index(15, 0)), nullptr)
      << "its name is opened for editing";
  EXPECT_FALSE(page->GetForm().addButton->isEnabled());
  EXPECT_TRUE(page->GetForm().removeButton->isEnabled());
}

TEST_F(NetClassManager, ARemovedNumberIsTheNextOneAdded)
{
  NameClasses(4);
  auto page = MakePage();
  cNetClassListModel* model = page->GetNetClassListModel();
  EXPECT_EQ(model->GetFreeNumber(), 4);
  Choose(*page, 2);
  page->GetForm().removeButton->click();
  EXPECT_EQ(Rows(model), QStringList({"default", "C1", "C3"}));
  EXPECT_EQ(page->GetCurrentNetClass()->GetNumber(), 3) << "the row that took its place";
  EXPECT_EQ(model->GetFreeNumber(), 2);
  page->GetForm().addButton->click();
  ASSERT_EQ(classes.size(), 4);
  EXPECT_EQ(classes.last()->GetNumber(), 2);
  EXPECT_EQ(classes.last()->GetName(), QStringLiteral("New Class"));
  // The last row removed: the row before it becomes current.
  Choose(*page, 3);
  page->GetForm().removeButton->click();
  EXPECT_EQ(page->GetCurrentNetClass()->GetNumber(), 3);
  // Rules and drawing are untouched.
  EXPECT_EQ(Rules().GetNetClassConst(2)->GetName(), QStringLiteral("C2"));
}

TEST_F(NetClassManager, TheDefaultClassIsNeitherRenamedNorRemoved)
{
  NameClasses(3);
  auto page = MakePage();
  cNetClassListModel* model = page->GetNetClassListModel();
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable);
  EXPECT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
  EXPECT_EQ(model->data(model->index(1, 0), Qt::EditRole).toString(), QStringLiteral("C1"));
  EXPECT_FALSE(model->data(model->index(1, 0), Qt::ToolTipRole).isValid());
  // Names are taken as typed, empty or repeated; the dialog checks them later.
  EXPECT_TRUE(model->setData(model->index(1, 0), QString()));
  EXPECT_TRUE(model->setData(model->index(2, 0), QStringLiteral("default")));
  EXPECT_EQ(classes.at(1)->GetName(), QString());
  EXPECT_EQ(classes.at(2)->GetName(), QStringLiteral("default"));

  // The view does not open row 0 for editing.
  QListView* view = page->GetForm().netClassListView;
  page->show();
  view->edit(model->index(0, 0));
  EXPECT_EQ(view->indexWidget(model->index(0, 0)), nullptr);
  view->edit(model->index(1, 0));
  EXPECT_NE(view->indexWidget(model->index(1, 0)), nullptr);

  cMessageAnswers answers;
  Choose(*page, 0);
  page->RemoveNetClass();
  EXPECT_EQ(answers.Texts(), QStringList{"Cannot delete default net class."});
  EXPECT_EQ(classes.size(), 3);
  // An index beyond the list: refused.
  const QModelIndex last = model->index(2, 0);
  classes.removeLast();
  EXPECT_FALSE(model->setData(last, QStringLiteral("X")));
  EXPECT_FALSE(model->data(last).isValid());
}

TEST_F(NetClassManager, MovesGoIntoThePendingTableAndFollowRemovedClasses)
{
  NameClasses(3);
  oSignal* one = AddSignal("ONE", 1);
  oSignal* zero = AddSignal("ZERO", 0);
  oSignal* other = AddSignal("OTHER", 0);
  auto page = MakePage();
  const cNetClassForm& form = page->GetForm();

  // Into a new class, then the class removed: back to the default class.
  form.addButton->click();
  EXPECT_EQ(page->GetCurrentNetClass()->GetNumber(), 3);
  Select(form.noMemberListView, {"ZERO"});
  form.addSelectionButton->click();
  EXPECT_EQ(pending.value(zero, -1), 3);
  EXPECT_EQ(Members(*page), QStringList{"ZERO"});
  form.removeButton->click();
  EXPECT_EQ(pending.value(zero, -1), 0);

  // A class-1 signal moved to 2 stays there when class 1 goes.
  Choose(*page, 2);
  ASSERT_EQ(page->GetCurrentNetClass()->GetNumber(), 2);
  Select(form.noMemberListView, {"ONE"});
  form.addSelectionButton->click();
  EXPECT_EQ(pending.value(one, -1), 2);
  Choose(*page, 1);
  ASSERT_EQ(page->GetCurrentNetClass()->GetNumber(), 1);
  EXPECT_TRUE(Members(*page).isEmpty());
  form.removeButton->click();
  EXPECT_EQ(pending.value(one, -1), 2);
  EXPECT_FALSE(pending.contains(other));

  // "<" sends the selection to the default class; the signals themselves never change.
  Choose(*page, 1);
  ASSERT_EQ(page->GetCurrentNetClass()->GetNumber(), 2);
  Select(form.memberListView, {"ONE"});
  EXPECT_TRUE(form.removeSelectionButton->isEnabled());
  form.removeSelectionButton->click();
  EXPECT_EQ(pending.value(one, -1), 0);
  EXPECT_EQ(one->netClass, 1);
  EXPECT_EQ(zero->netClass, 0);
}

TEST_F(NetClassManager, InTheDefaultClassAddAssignsZero)
{
  NameClasses(2);
  oSignal* one = AddSignal("ONE", 1);
  oSignal* two = AddSignal("TWO", 1);
  auto page = MakePage();
  const cNetClassForm& form = page->GetForm();
  Select(form.noMemberListView, {"TWO"});
  form.addSelectionButton->click();
  EXPECT_EQ(pending.value(two, -1), 0);
  EXPECT_EQ(Members(*page), QStringList{"TWO"});
  EXPECT_EQ(NoMembers(*page), QStringList{"ONE"});
  EXPECT_EQ(form.noMemberListView->currentIndex().row(), 0) << "the row of the first moved, or the last left";
  form.addAllButton->click();
  EXPECT_EQ(pending.value(one, -1), 0);
  EXPECT_FALSE(form.removeAllButton->isEnabled());
  EXPECT_FALSE(form.addAllButton->isEnabled());
}

TEST_F(NetClassManager, AllUnderAFilterMovesOnlyTheRowsShown)
{
  NameClasses(2);
  oSignal* a1 = AddSignal("A1", 0);
  oSignal* b1 = AddSignal("B1", 0);
  oSignal* a2 = AddSignal("A2", 0);
  auto page = MakePage();
  const cNetClassForm& form = page->GetForm();
  Choose(*page, 1);
  emit form.noMemberSearch->FilterChanged(QRegExp(QStringLiteral("A"), Qt::CaseInsensitive));
  EXPECT_EQ(NoMembers(*page), QStringList({"A1", "A2"}));
  form.addAllButton->click();
  EXPECT_EQ(pending.value(a1, -1), 1);
  EXPECT_EQ(pending.value(a2, -1), 1);
  EXPECT_FALSE(pending.contains(b1));
  EXPECT_EQ(Members(*page), QStringList({"A1", "A2"}));
  // The filter stays in force across the refresh.
  EXPECT_TRUE(NoMembers(*page).isEmpty());
  EXPECT_EQ(page->GetNoMemberListModel()->rowCount(), 1);
  EXPECT_FALSE(form.addAllButton->isEnabled());
  // "<<" under a member filter likewise.
  emit form.memberSearch->FilterChanged(QRegExp(QStringLiteral("2")));
  form.removeAllButton->click();
  EXPECT_EQ(pending.value(a2, -1), 0);
  EXPECT_EQ(pending.value(a1, -1), 1);
}

TEST(NetClassMemberList, EntriesAndObjects)
{
  cMemberListModel model;
  oSignal a, b;
  EXPECT_EQ(model.Append("A", &a), 0);
  EXPECT_EQ(model.Append("B", &b), 1);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("B"));
  EXPECT_FALSE(model.data(model.index(1, 0), Qt::EditRole).isValid());
  EXPECT_EQ(model.GetObject(model.index(0, 0)), &a);
  EXPECT_EQ(model.GetObject(QModelIndex()), nullptr);
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(NetClassManagerSchematic, ANetOnTwoSheetsIsListedTwiceAndMovesPerSheet)
{
  auto* schematic = new oSchematic;
  TestObjects::tUndoableDrawing drawing{schematic};
  drawing.drawing.GetDesignRules()->GetNetClass(1)->SetName(QStringLiteral("Power"));
  oNet* nets[3];
  oSheet* first = nullptr;
  for (int i = 0; i < 2; ++i) {
    auto* sheet = new oSheet(schematic);
    if (!first)
      first = sheet;
    schematic->Insert(sheet);
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QStringLiteral("VCC"), 0);
    sheet->Insert(net);
    nets[i] = net;
  }
  auto* ground = new oNet(first);
  ground->SetNameAndClass(QStringLiteral("GND"), 1);
  first->Insert(ground);
  nets[2] = ground;
  tNetClassList classes{QSharedPointer<cNetClass>::create(0, QStringLiteral("default")),
                        QSharedPointer<cNetClass>::create(1, QStringLiteral("Power"))};
  tPendingNetClasses pending;
  cNetClassManager page(&drawing.window, classes, pending);
  EXPECT_EQ(Rows(page.GetMemberProxy()), QStringList({"VCC", "VCC"}));
  EXPECT_EQ(Rows(page.GetNoMemberProxy()), QStringList{"GND"});
  page.GetForm().netClassListView->setCurrentIndex(page.GetNetClassListModel()->index(1, 0));
  page.OnCurrentNetClassChanged();
  EXPECT_EQ(Rows(page.GetNoMemberProxy()), QStringList({"VCC", "VCC"}));
  page.GetForm().noMemberListView->selectionModel()->select(page.GetNoMemberProxy()->index(1, 0),
                                                             QItemSelectionModel::Select);
  page.AddSelectionToCurrentNetClass();
  EXPECT_EQ(pending.size(), 1);
  EXPECT_EQ(pending.value(nets[1], -1), 1);
  EXPECT_EQ(Rows(page.GetNoMemberProxy()), QStringList{"VCC"});
  EXPECT_EQ(page.GetNoMemberListModel()->GetObject(page.GetNoMemberListModel()->index(0, 0)), nets[0]);
  // Sheet by sheet: the first sheet's GND, then the second sheet's VCC.
  EXPECT_EQ(Rows(page.GetMemberProxy()), QStringList({"GND", "VCC"}));
  EXPECT_EQ(page.GetMemberListModel()->GetObject(page.GetMemberListModel()->index(1, 0)), nets[1]);
}

TEST(NetClassManagerOther, NoBoardNoSchematicNoEntries)
{
  TestObjects::tUndoableDrawing drawing{new oSheet()};
  tNetClassList classes{QSharedPointer<cNetClass>::create(0, QStringLiteral("default"))};
  tPendingNetClasses pending;
  cNetClassManager page(&drawing.window, classes, pending);
  EXPECT_EQ(page.GetMemberProxy()->rowCount(), 0);
  EXPECT_EQ(page.GetNoMemberProxy()->rowCount(), 0);
  EXPECT_TRUE(GetNetClassCandidates(&drawing.drawing).empty());
}

TEST(NetClassRulesWidget, EditsEveryClassInOneGridAndFollowsTheList)
{
  cMessageAnswers answers;
  tNetClassList classes{QSharedPointer<cNetClass>::create(0, QStringLiteral("default")),
                        QSharedPointer<cNetClass>::create(2, QStringLiteral("B"))};
  classes[1]->SetWidth(8128);
  classes[1]->SetClearance(0, 16256);
  cNetClassRulesWidget rules(classes, 2);
  EXPECT_EQ(rules.GetCurrentClass(), 2);
  ASSERT_NE(rules.GetLengthEdit(2, 2), nullptr);
  EXPECT_EQ(rules.GetLengthEdit(2, 2)->GetValue(), 8128);
  // A clearance to a lower class opens the matrix; the higher class holds the pair's
  // entry, so the lower class's row has no field for it.
  EXPECT_TRUE(rules.IsMatrixShown());
  ASSERT_NE(rules.GetMatrixEdit(2, 0), nullptr);
  EXPECT_EQ(rules.GetMatrixEdit(2, 0)->GetValue(), 16256);
  EXPECT_EQ(rules.GetMatrixEdit(0, 2), nullptr);
  bool ok = true;
  rules.GetLengthEdit(2, 3)->setText(QStringLiteral("20mil"));
  rules.GetLengthEdit(2, 3)->Accept(&ok, true);
  EXPECT_TRUE(ok);
  EXPECT_EQ(classes[1]->GetDrill(), 20 * 8128);
  rules.GetMatrixEdit(2, 0)->setText(QStringLiteral("3mil"));
  rules.GetMatrixEdit(2, 0)->Accept(&ok, true);
  EXPECT_EQ(classes[1]->GetClearance(0), 3 * 8128);
  EXPECT_EQ(classes[0]->GetClearance(2), 0);
  // The diagonal cell and the Clearance column edit the same value; a field whose value
  // did not change does not store its stale one.
  rules.GetMatrixEdit(2, 2)->setText(QStringLiteral("5mil"));
  rules.GetMatrixEdit(2, 2)->Accept(&ok, true);
  rules.GetLengthEdit(2, 4)->Accept(&ok, true);
  EXPECT_EQ(classes[1]->GetClearance(2), 5 * 8128);
  // A class added on the other page shows after a rebuild, the matrix still open.
  classes.append(QSharedPointer<cNetClass>::create(5, QStringLiteral("New Class")));
  rules.Rebuild();
  EXPECT_NE(rules.GetNameEdit(5), nullptr);
  EXPECT_NE(rules.GetMatrixEdit(5, 2), nullptr);
  EXPECT_TRUE(rules.IsMatrixShown());
  EXPECT_EQ(rules.GetCurrentClass(), 2);
  // Emptying a name greys out the rest of its row.
  rules.GetNameEdit(5)->setText(QString());
  EXPECT_FALSE(rules.GetLengthEdit(5, 2)->isEnabled());
  EXPECT_FALSE(rules.GetRadioButton(5)->isEnabled());
  EXPECT_TRUE(rules.GetNameEdit(5)->isEnabled());
}

}  // namespace NetClassManagerTest

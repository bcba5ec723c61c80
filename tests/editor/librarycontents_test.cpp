// The library contents panel: the four lists with their rows, marks and order, the
// greying of related rows, refills, double-clicks, presses after focus and drops.
#include "dialog_driver.h"
#include "editor/editorwindowcore.h"
#include "editor/liblistwidget.h"
#include "editor/libraryitems.h"
#include "library_window.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "operations/async/transactionmanager.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFont>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace LibraryContentsTest {

// The values are handed to GetList as they stand, so each has to stay equal to the core's index of
// that list. SelectingGreysTheRelatedRows also counts through them from 0 to 3, so a further kind
// needs that loop widened.
enum { DeviceSets = 0, Footprints = 1, Packages3d = 2, Symbols = 3 };

cLibListWidget* List(const tLibraryWindow& lbr, int kind)
{
  return lbr.window->GetCore()->GetList(kind);
}

// Reads column 0 of the top-level rows from top to bottom, so the result shows the order as well
// as the texts. A mark is part of the text: the footprint SO8 comes back as "SO8 *".
QStringList RowTexts(const cLibListWidget* list)
{
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    texts << list->topLevelItem(i)->text(0);
  return texts;
}

// Compares the whole text of column 0, mark included: "SO8 *" finds the footprint, "SO8" does not.
// The first match wins, and null means there is no such row, so callers check the result before
// using it.
QTreeWidgetItem* Row(const cLibListWidget* list, const QString& text)
{
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == text)
      return list->topLevelItem(i);
  return nullptr;
}

// The texts of the rows whose name column is grey.
QStringList GreyRows(const cLibListWidget* list)
{
  QStringList texts;
  // The colour must match exactly. A row without a background of its own yields Qt's default
  // brush, whose colour is black, so it is not taken for a grey one.
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->background(0).color() == QColor(217, 217, 217))
      texts << list->topLevelItem(i)->text(0);
  return texts;
}

// Replaces the selection in one list and leaves the clearing of the others to the window, which is
// what the greying test checks. It returns nothing because ASSERT_TRUE may only be used in a void
// function.
void Select(cLibListWidget* list, const QStringList& texts)
{
  list->clearSelection();
  for (const QString& text : texts) {
    QTreeWidgetItem* row = Row(list, text);
    ASSERT_TRUE(row) << text.toStdString();
    // Rows are selected one by one, so the window sees several selection changes for a case such
    // as A and B. The checks look only at the state after the last of them.
    row->setSelected(true);
  }
}


TEST(LibraryContents, RowsMarksAndReferences)
{
  tLibraryWindow lbr;
  struct tCase {
    int kind;
    QStringList rows;        // in their order
    const char* marked;      // the bold row
    const char* reference;   // of the marked row, or of the first row
  };
  // Numbers within names sort by value: A2 comes before A10, which plain text order would turn
  // round. Only SO8 is marked, and its reference is SO8.fpt without the mark, while a 3D package
  // is referred to by its urn instead of a file name.
  const tCase cases[] = {
    {DeviceSets, {"A", "B", "C"}, nullptr, "A.dev"},
    {Footprints, {"C0805+", "C08055", "QFN", "R0603", "R0805", "SO8 *"}, "SO8 *", "SO8.fpt"},
    {Packages3d, {"P"}, nullptr, "urn:velm.kelvo:package:800/1"},
    {Symbols, {"A1", "A2", "A10", "X"}, nullptr, "A1.sym"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.kind);
    cLibListWidget* list = List(lbr, c.kind);
    EXPECT_EQ(RowTexts(list), c.rows);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      const bool marked = c.marked && row->text(0) == QLatin1String(c.marked);
      EXPECT_EQ(row->font(0).bold(), marked) << row->text(0).toStdString();
    }
    // A cast of a null row gives null too, so the assertion below catches both a missing row and
    // one of another class.
    auto* row = dynamic_cast<cListItemBase*>(c.marked ? Row(list, QLatin1String(c.marked)) : list->topLevelItem(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetObjectReference(), QLatin1String(c.reference));
  }
  // The row's object name, without the mark, names it everywhere.
  auto* so8 = dynamic_cast<cListItemBase*>(Row(List(lbr, Footprints), QStringLiteral("SO8 *")));
  ASSERT_TRUE(so8);
  EXPECT_EQ(so8->GetObjectName(), QStringLiteral("SO8"));
}

TEST(LibraryContents, SelectingGreysTheRelatedRows)
{
  struct tCase {
    const char* what;
    int kind;
    QStringList selected;
    QStringList greyDeviceSets, greyFootprints, greyPackages3d, greySymbols;
  };
  // The cases share one window and run in this order, so each starts with the selection and
  // greying of the one before. Several selected rows grey the union of their relations: B alone
  // greys the symbol A2, A and B together grey A1 and A2. Relations run both ways, as B greys
  // R0603 and R0603 greys B.
  const tCase cases[] = {
    {"device set B", DeviceSets, {"B"}, {}, {"R0603", "SO8 *"}, {"P"}, {"A2"}},
    // A footprint name is matched literally: C0805+ is not a pattern for C08055.
    {"device set C", DeviceSets, {"C"}, {}, {"C0805+"}, {}, {"A2"}},
    {"device sets A and B", DeviceSets, {"A", "B"}, {}, {"R0603", "SO8 *"}, {"P"}, {"A1", "A2"}},
    {"footprint R0603 after the device sets", Footprints, {"R0603"}, {"A", "B"}, {}, {}, {}},
    {"footprint SO8", Footprints, {"SO8 *"}, {"B"}, {}, {"P"}, {}},
    {"3D package P", Packages3d, {"P"}, {"B"}, {"QFN", "SO8 *"}, {}, {}},
    {"symbol A2", Symbols, {"A2"}, {"B", "C"}, {}, {}, {}},
  };
  tLibraryWindow lbr;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    Select(List(lbr, c.kind), c.selected);
    // Selecting in one list has to empty the selection of the other three. Otherwise the rows left
    // over from the previous case would still count as selected.
    for (int other = 0; other < 4; ++other)
      if (other != c.kind)
        EXPECT_TRUE(List(lbr, other)->selectedItems().isEmpty()) << other;
    EXPECT_EQ(GreyRows(List(lbr, DeviceSets)), c.greyDeviceSets);
    EXPECT_EQ(GreyRows(List(lbr, Footprints)), c.greyFootprints);
    EXPECT_EQ(GreyRows(List(lbr, Packages3d)), c.greyPackages3d);
    EXPECT_EQ(GreyRows(List(lbr, Symbols)), c.greySymbols);
  }
}

TEST(LibraryContents, RefillsKeepTheActivatedRows)
{
  tLibraryWindow lbr;
  cEditorWindowCore* core = lbr.window->GetCore();
  struct tCase {
    const char* what;
    std::function<void()> before;
    const char* currentFootprint;  // null: no current row
    const char* currentDeviceSet;
  };
  // The cases build on each other in one window: the last one starts from R0805 and C being
  // current. Footprints and device sets differ when there is no row to go back to: the footprint
  // list then has no current row, the device set list falls back to its first, A.
  const tCase cases[] = {
    {"nothing activated", [&] { core->FillLibraryLists(lbr.library()); }, nullptr, "A"},
    {"rows activated",
     [&] {
       // Activation is signalled directly, without a mouse or key event. The refill that follows
       // has to find both rows again by what was activated.
       emit List(lbr, Footprints)->itemActivated(Row(List(lbr, Footprints), QStringLiteral("R0805")), 0);
       emit List(lbr, DeviceSets)->itemActivated(Row(List(lbr, DeviceSets), QStringLiteral("C")), 0);
       core->FillLibraryLists(lbr.library());
     },
     "R0805", "C"},
    {"the names vanished",
     [&] {
       core->FillFootprintList(lbr.library(), QStringLiteral("GONE"));
       core->FillDeviceSetList(lbr.library(), QStringLiteral("GONE"));
     },
     nullptr, "A"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    // The current rows are read only after the refill, so no pointer to a row from before it is
    // used.
    QTreeWidgetItem* footprint = List(lbr, Footprints)->currentItem();
    QTreeWidgetItem* deviceSet = List(lbr, DeviceSets)->currentItem();
    if (c.currentFootprint) {
      ASSERT_TRUE(footprint);
      EXPECT_EQ(footprint->text(0), QLatin1String(c.currentFootprint));
    } else {
      EXPECT_FALSE(footprint);
    }
    ASSERT_TRUE(deviceSet);
    EXPECT_EQ(deviceSet->text(0), QLatin1String(c.currentDeviceSet));
  }
}

TEST(LibraryContents, DoubleClicksByColumn)
{
  tLibraryWindow lbr;
  cMessageAnswers answers;
  cEditorWindowCore* core = lbr.window->GetCore();
  int updates = 0;
  // Declared after the counter, the listener is destroyed first, which ends the connection before
  // the variable it writes to is gone.
  QObject listener;
  QObject::connect(core, &cEditorWindowCore::PackageUpdateRequested, &listener, [&](oPackage*) { ++updates; });
  oPackage* r0603 = lbr.library()->FindPackage(QStringLiteral("R0603"));
  ASSERT_TRUE(r0603);
  // The flag is set before the lists are filled again, so the R0603 row is built from a footprint
  // that already has an update. R0805 has none and serves as the counterpart.
  r0603->SetUpdateAvailable(true);
  core->FillLibraryLists(lbr.library());
  struct tCase {
    const char* what;
    int kind;
    const char* row;
    int column;
    QStringList queued;
    int updates;
    const char* message;
    const char* dialog = nullptr; // the title of the modal dialog shown (and cancelled)
  };
  const tCase cases[] = {
    {"column 1 without an update", Footprints, "R0805", 1, {}, 0, nullptr},
    // The update asks to go online first; cancelled, it goes no further.
    {"column 1 with an update", Footprints, "R0603", 1, {}, 1, nullptr, "Going online..."},
    {"column 0 of a footprint", Footprints, "R0805", 0, {"EDIT", "R0805.fpt", "EOL"}, 0, nullptr},
    {"column 0 of a device set", DeviceSets, "B", 0, {"EDIT", "B.dev", "EOL"}, 0, nullptr},
    // P fits SO8, a managed footprint with local edits: the web editor refuses it. Its
    // folder is asked for first; without the service the request fails, and the
    // package opens as one of an unknown folder.
    {"column 0 of a 3D package", Packages3d, "P", 0, {}, 0,
     "This 3D package references a footprint with local edits. Please create a new version of this managed "
     "library before editing the 3D package."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The queue, the messages and the counter outlive a case, so they are emptied here; otherwise
    // the EDIT command of one double-click would show up in the next.
    ClearCommandQueue(lbr.window->GetQueue());
    answers.Clear();
    updates = 0;
    QTreeWidgetItem* row = Row(List(lbr, c.kind), QLatin1String(c.row));
    ASSERT_TRUE(row);
    cModalDriver driver;
    QString shown;
    // The answer is queued before the double-click because a modal dialog blocks the emit below
    // until it is closed. If no dialog appears, the title stays empty, which is what cases without
    // one expect.
    driver.Queue([&shown](QWidget* dialog) {
      shown = dialog->windowTitle();
      static_cast<QDialog*>(dialog)->reject();
    });
    emit List(lbr, c.kind)->itemDoubleClicked(row, c.column);
    // The request for the folder ends asynchronously, and the message about local edits comes only
    // after that. For rows that start no such request the list of entries is already empty and the
    // wait ends at once.
    ProcessEventsUntil(
      [] { return cTransactionManager::Instance().GetEntries(QLatin1String(cListItemPackage3d::Package3dRequestName)).isEmpty(); },
      5000);
    EXPECT_EQ(QueueTexts(lbr.window->GetQueue()), c.queued);
    EXPECT_EQ(updates, c.updates);
    EXPECT_EQ(shown, c.dialog ? QString::fromLatin1(c.dialog) : QString());
    if (c.message) {
      ASSERT_EQ(answers.Messages().size(), 1);
      EXPECT_EQ(answers.Messages().first().text, QLatin1String(c.message));
    } else {
      EXPECT_TRUE(answers.Messages().isEmpty());
    }
  }
}

TEST(LibraryContents, APressRightAfterFocusMakesTheRowCurrent)
{
  tLibraryWindow lbr;
  cLibListWidget* list = List(lbr, Symbols);
  // Starting without a current row makes it visible whether a press sets one.
  list->setCurrentItem(nullptr);
  QTreeWidgetItem* row = Row(list, QStringLiteral("A10"));
  ASSERT_TRUE(row);
  // A press without focus first leaves the current row alone.
  emit list->itemPressed(row, 0);
  EXPECT_EQ(list->currentItem(), nullptr);
  // Focus by mouse arms the list for one press and does not itself choose a row. The press uses
  // this up, so IsSelectOnPress is false again afterwards.
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(list, &focus);
  EXPECT_TRUE(list->IsSelectOnPress());
  EXPECT_EQ(list->currentItem(), nullptr);
  emit list->itemPressed(row, 0);
  EXPECT_EQ(list->currentItem(), row);
  EXPECT_FALSE(list->IsSelectOnPress());
}

TEST(LibraryContents, ADropOnAListActsAsOnTheCanvas)
{
  tLibraryWindow lbr;
  struct tCase {
    const char* what;
    QWidget* (*target)(const tLibraryWindow&);
  };
  // For the lists the events go to the viewport, since that is the widget in which Qt's item views
  // receive drags and drops.
  const tCase cases[] = {
    {"canvas", [](const tLibraryWindow& l) -> QWidget* { return l.window->GetDrawWindow(); }},
    {"symbol list", [](const tLibraryWindow& l) -> QWidget* { return List(l, Symbols)->viewport(); }},
    {"device set list", [](const tLibraryWindow& l) -> QWidget* { return List(l, DeviceSets)->viewport(); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCommandQueue(lbr.window->GetQueue());
    // The events only point to the data and do not own it, so it has to live until the drop has
    // been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("run.scr"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so whether the event was accepted can be read on the next line.
    QApplication::sendEvent(c.target(lbr), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.target(lbr), &move);
    // The canvas leaves moves to Qt; the lists check the file as the window would.
    if (c.target(lbr) != lbr.window->GetDrawWindow())
      EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.target(lbr), &drop);
    EXPECT_TRUE(drop.isAccepted());
    const QStringList queued = QueueTexts(lbr.window->GetQueue());
    // The dropped file becomes a SCRIPT command with its name, whichever of the three widgets took
    // it.
    EXPECT_EQ(queued, (QStringList{"SCRIPT", "run.scr", "EOL"}));
  }
}

} // namespace LibraryContentsTest

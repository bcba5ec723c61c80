// The connect dialog: connections made, appended to and taken apart with the buttons
// and by dropping items between the lists, the route icons, the question before changes
// are dropped, copying another variant's connections, and what CONNECT writes when the
// dialog is accepted.
#include "commands/d_connectdialog.h"
#include "controls/iconset.h"
#include "device_window.h"
#include "dialog_driver.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>

using DeviceCommandTest::tDeviceWindow;

namespace ConnectDialogTest {

// The texts of a list, children after their parent in brackets, with "*" after the
// current item.
QString Texts(QTreeWidget* list)
{
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    QString text = item->text(0);
    if (list->columnCount() > 1)
      text += QLatin1Char(':') + item->text(2);
    QStringList children;
    for (int c = 0; c < item->childCount(); ++c)
      children << item->child(c)->text(2);
    if (!children.isEmpty())
      text += QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
    if (item == list->currentItem())
      text += QLatin1Char('*');
    texts << text;
  }
  return texts.join(QLatin1Char(' '));
}

QTreeWidgetItem* Find(QTreeWidget* list, const QString& text, int column = 0)
{
  const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, column);
  return found.isEmpty() ? nullptr : found.first();
}

void SelectPads(cMenuConnect& dialog, const QStringList& names)
{
  dialog.GetPadList()->clearSelection();
  for (const QString& name : names)
    Find(dialog.GetPadList(), name)->setSelected(true);
}

// Variant N of 74*00 with DIL14, and a dialog on it with the lists given.
struct tDialog {
  tDialog(const QStringList& pins, const QStringList& pads, const QStringList& connections)
  {
    // Whatever icon folders other tests loaded before, the program's own is complete.
    LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
    w.Type(QStringLiteral("PACKAGE DIL14 N"));
    dialog = std::make_unique<cMenuConnect>(nullptr, w.device(QStringLiteral("N")), QStringLiteral("DIL14"),
                                            pins, pads, connections);
  }
  QString Pins() { return Texts(dialog->GetPinList()); }
  QString Pads() { return Texts(dialog->GetPadList()); }
  QString Connections() { return Texts(dialog->GetConnectionTree()); }

  tDeviceWindow w;
  std::unique_ptr<cMenuConnect> dialog;
};

// A drop of a drag that left the named list, at the item (or at the bottom of the
// list without one); whether the list accepted it.
bool Drop(cTreeWidgetConnect* target, const char* source, QTreeWidgetItem* at,
          Qt::DropAction* action = nullptr)
{
  QMimeData data;
  data.setData(QLatin1String(cTreeWidgetConnect::SourceFormat), QByteArray(source));
  const QPoint position =
      at ? target->visualItemRect(at).center() : QPoint(5, target->viewport()->height() - 3);
  // The drag enters the list first, which makes it the target of the rest.
  QDragEnterEvent enter(position, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target->viewport(), &enter);
  QDragMoveEvent move(position, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target->viewport(), &move);
  QDropEvent drop(position, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target->viewport(), &drop);
  if (action)
    *action = drop.dropAction();
  EXPECT_EQ(move.isAccepted(), drop.isAccepted()) << "a drag is refused where it cannot be dropped";
  return drop.isAccepted();
}

} // namespace ConnectDialogTest

using namespace ConnectDialogTest;

TEST(ConnectDialog, ConnectAppendAndDisconnect)
{
  tDialog d({"0A.I0", "0A.I1", "1P.GND"}, {"1", "2", "3", "7", "14"}, {});
  cMenuConnect& dialog = *d.dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connect N (DIL14)"));
  EXPECT_EQ(d.Pins(), QStringLiteral("A.I0* A.I1 P.GND"));
  EXPECT_EQ(d.Pads(), QStringLiteral("1* 2 3 7 14"));
  EXPECT_FALSE(dialog.IsChanged());

  // Several pads: children in pad order and the route icon of the pin's mode.
  SelectPads(dialog, {"14", "7"});
  QTreeWidgetItem* several = dialog.SlotConnect();
  ASSERT_NE(several, nullptr);
  EXPECT_EQ(d.Connections(), QStringLiteral("A.I0:7 14[7 14]*"));
  EXPECT_FALSE(several->icon(1).isNull());
  EXPECT_EQ(several->toolTip(1), QStringLiteral("all"));
  EXPECT_EQ(d.Pins(), QStringLiteral("A.I1* P.GND"));
  EXPECT_EQ(d.Pads().remove(QLatin1Char('*')), QStringLiteral("1 2 3"));
  EXPECT_TRUE(dialog.IsChanged());

  // One pad: no children and no icon.
  SelectPads(dialog, {"1"});
  QTreeWidgetItem* single = dialog.SlotConnect();
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->childCount(), 0);
  EXPECT_TRUE(single->icon(1).isNull());
  EXPECT_EQ(d.Connections(), QStringLiteral("A.I0:7 14[7 14] A.I1:1*"));

  // Nothing selected: nothing happens.
  dialog.GetPadList()->clearSelection();
  EXPECT_EQ(dialog.SlotConnect(), nullptr);

  // Appending to a one-pad connection gives it children.
  SelectPads(dialog, {"3"});
  dialog.SlotAppend();
  EXPECT_EQ(d.Connections(), QStringLiteral("A.I0:7 14[7 14] A.I1:1 3[1 3]*"));
  EXPECT_EQ(single->toolTip(1), QStringLiteral("all"));

  // One child of several: only its pad goes back.
  dialog.GetConnectionTree()->setCurrentItem(Find(dialog.GetConnectionTree(), QStringLiteral("14"), 2));
  dialog.SlotDisconnect();
  EXPECT_EQ(d.Connections().remove(QLatin1Char('*')), QStringLiteral("A.I0:7[7] A.I1:1 3[1 3]"));
  EXPECT_EQ(d.Pads(), QStringLiteral("2 14*"));
  EXPECT_EQ(d.Pins(), QStringLiteral("P.GND*"));
  // The only child stands for its connection: the pin goes back with the pad.
  dialog.GetConnectionTree()->setCurrentItem(Find(dialog.GetConnectionTree(), QStringLiteral("7"), 2));
  dialog.SlotDisconnect();
  EXPECT_EQ(d.Connections().remove(QLatin1Char('*')), QStringLiteral("A.I1:1 3[1 3]"));
  EXPECT_EQ(d.Pins(), QStringLiteral("A.I0* P.GND"));
  EXPECT_EQ(d.Pads().remove(QLatin1Char('*')), QStringLiteral("2 7 14"));

  QString pin, pads;
  int route = -1;
  ASSERT_TRUE(dialog.GetConnection(0, pin, pads, route));
  EXPECT_EQ(QStringList({pin, pads, QString::number(route)}), QStringList({"A.I1", "1 3", "0"}));
  EXPECT_FALSE(dialog.GetConnection(1, pin, pads, route));

  // A double click on a pad connects it to the current pin, one on a connection takes
  // it apart.
  SelectPads(dialog, {"2"});
  emit dialog.GetPadList()->itemActivated(Find(dialog.GetPadList(), QStringLiteral("2")), 0);
  EXPECT_EQ(d.Connections().remove(QLatin1Char('*')), QStringLiteral("A.I0:2 A.I1:1 3[1 3]"));
  emit dialog.GetConnectionTree()->itemActivated(dialog.GetConnectionTree()->currentItem(), 0);
  EXPECT_EQ(d.Connections().remove(QLatin1Char('*')), QStringLiteral("A.I1:1 3[1 3]"));
  EXPECT_EQ(d.Pins(), QStringLiteral("A.I0* P.GND"));
}

TEST(ConnectDialog, RouteIconsAndTheQuestionBeforeChangesAreDropped)
{
  tDialog d({"0A.I1"}, {"3", "4"}, {"0A.I0", "1 2", "1P.GND", "7"});
  cMenuConnect& dialog = *d.dialog;
  EXPECT_EQ(d.Connections(), QStringLiteral("A.I0:1 2[1 2]* P.GND:7"));
  QTreeWidgetItem* item = Find(dialog.GetConnectionTree(), QStringLiteral("A.I0"));
  // Expanded, the pads stand in the children only.
  item->setExpanded(true);
  EXPECT_EQ(item->text(2), QString());
  item->setExpanded(false);
  EXPECT_EQ(item->text(2), QStringLiteral("1 2"));

  dialog.SlotClicked(item, 1);
  EXPECT_EQ(item->toolTip(1), QStringLiteral("any"));
  QString pin, pads;
  int route = 0;
  ASSERT_TRUE(dialog.GetConnection(0, pin, pads, route));
  EXPECT_EQ(route, 1);
  // A pin of one pad has no route to choose.
  dialog.SlotClicked(Find(dialog.GetConnectionTree(), QStringLiteral("P.GND")), 1);
  ASSERT_TRUE(dialog.GetConnection(1, pin, pads, route));
  EXPECT_EQ(route, 1) << "as the command gave it";

  // The toggle alone is no change: Cancel closes without asking.
  dialog.show();
  EXPECT_FALSE(dialog.IsChanged());
  dialog.reject();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(d.w.messages().isEmpty());

  dialog.show();
  SelectPads(dialog, {"3"});
  dialog.SlotConnect();
  d.w.answers.Answer(mbNo);
  dialog.reject();
  EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog open";
  d.w.answers.Answer(mbYes);
  dialog.reject();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(d.w.messages(), QStringList({"Discard changes?", "Discard changes?"}));
}

TEST(ConnectDialog, DroppingBetweenThePadListAndTheConnections)
{
  tDialog d({"0A.I1"}, {"3", "4", "5"}, {"0A.I0", "1", "0P.GND", "7 14"});
  cMenuConnect& dialog = *d.dialog;
  dialog.resize(600, 400);
  dialog.show();
  QApplication::processEvents();
  cTreeWidgetConnect* connections = dialog.GetConnectionTree();
  cTreeWidgetConnect* pads = dialog.GetPadList();

  // Pads dropped on a connection are appended to it.
  SelectPads(dialog, {"3", "5"});
  Qt::DropAction action = Qt::MoveAction;
  EXPECT_TRUE(Drop(connections, "pads", Find(connections, QStringLiteral("A.I0")), &action));
  EXPECT_EQ(action, Qt::IgnoreAction) << "the lists themselves move nothing";
  EXPECT_EQ(d.Connections(), QStringLiteral("A.I0:1 3 5[1 3 5]* P.GND:7 14[7 14]"));
  EXPECT_EQ(d.Pads().remove(QLatin1Char('*')), QStringLiteral("4"));

  // Not beside a connection, not from the list itself.
  SelectPads(dialog, {"4"});
  EXPECT_FALSE(Drop(connections, "pads", nullptr));
  EXPECT_FALSE(Drop(pads, "pads", Find(pads, QStringLiteral("4"))));
  EXPECT_FALSE(Drop(connections, "connections", Find(connections, QStringLiteral("P.GND"))));
  EXPECT_EQ(d.Pads().remove(QLatin1Char('*')), QStringLiteral("4"));

  // A connection dropped on the pad list is taken apart.
  connections->setCurrentItem(Find(connections, QStringLiteral("P.GND")));
  EXPECT_TRUE(Drop(pads, "connections", nullptr));
  EXPECT_EQ(d.Connections().remove(QLatin1Char('*')), QStringLiteral("A.I0:1 3 5[1 3 5]"));
  EXPECT_EQ(d.Pads().remove(QLatin1Char('*')), QStringLiteral("4 7 14"));
  EXPECT_EQ(d.Pins(), QStringLiteral("A.I1 P.GND*"));

  Find(connections, QStringLiteral("A.I0"))->setExpanded(true);
  SaveScreenshot(&dialog, "connect_dialog");
}

TEST(ConnectDialog, CopyingAnotherVariantsConnections)
{
  tDeviceWindow w;
  w.Type(QStringLiteral("PACKAGE DIL14 N; CONNECT A.I0 1 ANY P.VCC '7 14'"));
  // PACKAGE refuses a footprint with fewer pads than pins: E is put there directly.
  auto* small = new oDevice;
  small->SetName(QStringLiteral("E"));
  small->AssignPackage(w.drawing()->GetLibrary()->FindPackage(QStringLiteral("SO8")));
  w.deviceSet()->Add(small);
  w.Type(QStringLiteral("PACKAGE E; CONNECT A.I0 1; PACKAGE SO14 S"));
  ASSERT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
  auto entries = [](QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
      texts << box->itemText(i);
    return texts;
  };
  // N connects pad 14, which SO8 lacks.
  {
    cMenuConnect onE(nullptr, w.device(QStringLiteral("E")), QStringLiteral("SO8"), {}, {}, {});
    EXPECT_EQ(entries(onE.GetCopyBox()), QStringList({"", "S (SO14) - Small outline, 14 pins"}));
  }

  cModalDriver driver;
  QString lists, afterNo, copied;
  QStringList offered;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cMenuConnect*>(widget);
    ASSERT_NE(dialog, nullptr);
    auto snapshot = [dialog] {
      return Texts(dialog->GetPinList()) + " | " + Texts(dialog->GetPadList()) + " | " +
             Texts(dialog->GetConnectionTree());
    };
    offered = entries(dialog->GetCopyBox());
    dialog->GetPadList()->clearSelection();
    Find(dialog->GetPadList(), QStringLiteral("9"))->setSelected(true);
    dialog->SlotConnect();
    lists = snapshot();
    w.answers.Answer(mbNo);
    dialog->SlotCopy(offered.at(2));
    afterNo = snapshot() + " | box " + dialog->GetCopyBox()->currentText();
    w.answers.Answer(mbYes);
    dialog->SlotCopy(offered.at(2));
    copied = Texts(dialog->GetConnectionTree()).remove(QLatin1Char('*')) + " | box " +
             dialog->GetCopyBox()->currentText();
    ClickButton(widget, QStringLiteral("OK"));
  });
  const QString before = w.DeviceSets();
  const int steps = w.steps();
  w.Type(QStringLiteral("CONNECT"));
  EXPECT_EQ(offered,
            QStringList({"", "E (SO8) - Small outline, 8 pins", "N (DIL14) - Dual in line, 14 pins"}));
  EXPECT_EQ(afterNo, lists + " | box ") << "No leaves the lists alone";
  EXPECT_EQ(copied, QStringLiteral("A.I0:1 P.VCC:7 14[7 14] | box N (DIL14) - Dual in line, 14 pins"));
  EXPECT_EQ(w.messages(), QStringList({"Discard changes?", "Discard changes?"}));
  EXPECT_EQ(w.Connects(QStringLiteral("S")), w.Connects(QStringLiteral("N")));
  EXPECT_EQ(w.Connects(QStringLiteral("S")), QStringList({"A.I0 0 1", "P.VCC 1 7 14"}));
  ASSERT_EQ(w.steps(), steps + 1);
  w.undo().Undo(false);
  EXPECT_EQ(w.DeviceSets(), before);
}

TEST(ConnectDialog, WhatTheCommandWritesWhenTheDialogCloses)
{
  struct tCase {
    const char* name;
    bool connected; // the variant has a connect when the dialog opens
    bool moved;     // a pin is connected in the dialog
    bool accepted;
    int steps;
  };
  const tCase cases[] = {
      {"accepted unchanged without connects", false, false, true, 0},
      {"accepted unchanged with connects", true, false, true, 1},
      {"accepted after a move", false, true, true, 1},
      {"cancelled", true, false, false, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tDeviceWindow w;
    w.Type(QStringLiteral("PACKAGE DIL14 N"));
    if (c.connected)
      w.Type(QStringLiteral("CONNECT ANY P.GND '7 14'"));
    const QStringList connects = w.Connects(QStringLiteral("N"));
    const int steps = w.steps();
    cModalDriver driver;
    QString shown;
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cMenuConnect*>(widget);
      ASSERT_NE(dialog, nullptr);
      shown = Texts(dialog->GetConnectionTree());
      if (c.moved) {
        dialog->GetPinList()->setCurrentItem(Find(dialog->GetPinList(), QStringLiteral("B.O")));
        dialog->GetPadList()->clearSelection();
        Find(dialog->GetPadList(), QStringLiteral("6"))->setSelected(true);
        dialog->SlotConnect();
      }
      ClickButton(widget, c.accepted ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    });
    w.Type(QStringLiteral("CONNECT"));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(shown, c.connected ? QStringLiteral("P.GND:7 14[7 14]*") : QString());
    EXPECT_EQ(w.steps(), steps + c.steps);
    QStringList expected = connects;
    if (c.moved)
      expected.prepend(QStringLiteral("B.O 0 6"));
    EXPECT_EQ(w.Connects(QStringLiteral("N")), expected);
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
  }
}

TEST(ConnectDialog, ReturnInAListConnectsNothingAndReachesTheDialog)
{
  // Return activates no item of any list: it goes to the dialog, whose default button
  // accepts it with the connections as they were.
  for (const char* list : {"pins", "pads", "connections"}) {
    SCOPED_TRACE(list);
    tDeviceWindow w;
    w.Type(QStringLiteral("PACKAGE DIL14 N; CONNECT A.I0 1 A.I1 2"));
    const QStringList connects = w.Connects(QStringLiteral("N"));
    ASSERT_EQ(connects, (QStringList{QStringLiteral("A.I0 0 1"), QStringLiteral("A.I1 0 2")}));
    cModalDriver driver;
    QStringList before, after;
    bool changed = true;
    int result = -1;
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cMenuConnect*>(widget);
      ASSERT_NE(dialog, nullptr);
      QTreeWidget* lists[] = {dialog->GetPinList(), dialog->GetPadList(), dialog->GetConnectionTree()};
      for (QTreeWidget* tree : lists)
        before << Texts(tree);
      QTreeWidget* tree = dialog->findChild<QTreeWidget*>(QLatin1String(list));
      ASSERT_NE(tree, nullptr);
      ASSERT_NE(tree->currentItem(), nullptr);
      tree->setFocus();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QApplication::sendEvent(tree, &press);
      for (QTreeWidget* shown : lists)
        after << Texts(shown);
      changed = dialog->IsChanged();
      result = dialog->result();
      if (dialog->isVisible())
        ClickButton(widget, QStringLiteral("Cancel"));
    });
    w.Type(QStringLiteral("CONNECT"));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(after, before) << "no pin or pad moved";
    EXPECT_FALSE(changed);
    EXPECT_EQ(result, int(QDialog::Accepted)) << "the key reached the default button";
    EXPECT_EQ(w.Connects(QStringLiteral("N")), connects);
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
  }
}

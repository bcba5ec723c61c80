// The middle button over a drawing command that carries its object: the layer popup
// offers the command's layers, and the chosen layer reaches the carried object at once.
#include "commands/menulayer.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "settings.h"

#include <QDialog>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

TEST(DrawLayerChoice, TheMiddleButtonMovesTheCarriedObjectToTheChosenLayer)
{
  for (const char* name : {"CIRCLE", "RECT", "FRAME", "DIMENSION"}) {
    tDrawWindow w(edBoard);
    // Starting on 21 makes the later move to 22 visible in both the settings and the object.
    w.settings().SetCurrentLayer(21);
    w.Type(QString::fromLatin1(name));
    ASSERT_NE(w.command(), nullptr) << name;
    w.Click(20 * mm, 20 * mm);
    w.Move(30 * mm, 25 * mm);
    // The pointer is kept to show later that the same object is carried on, not a new one made on
    // the chosen layer.
    oAny* carried = w.command()->GetAttached();
    ASSERT_NE(carried, nullptr) << name;
    ASSERT_EQ(carried->GetLayer(), 21) << name;

    cModalDriver driver;
    bool offered = false;
    // Queued before the click, because the modal popup holds up the click until something closes
    // it.
    driver.Queue([&offered](QWidget* dialog) {
      auto* popup = qobject_cast<cMenuLayer*>(dialog);
      ASSERT_NE(popup, nullptr);
      QTreeWidget* list = popup->GetList();
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (cLayerSelectList::GetRowLayer(list->topLevelItem(i)) == 22) {
          list->setCurrentItem(list->topLevelItem(i));
          offered = true;
        }
      popup->Ok();
    });
    w.Click(30 * mm, 25 * mm, Qt::MiddleButton);
    EXPECT_EQ(driver.Handled(), 1) << name;
    EXPECT_TRUE(offered) << name << ": bPlace is among the layers";
    EXPECT_EQ(w.settings().GetCurrentLayer(), 22) << name;
    EXPECT_EQ(w.command()->GetAttached(), carried) << name << ": still carried";
    EXPECT_EQ(carried->GetLayer(), 22) << name;

    // Cancelled, the popup changes nothing.
    driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    w.Click(30 * mm, 25 * mm, Qt::MiddleButton);
    // The layer stays at 22, the last choice, and does not fall back to the 21 that the command
    // started with.
    EXPECT_EQ(w.settings().GetCurrentLayer(), 22) << name;
    EXPECT_EQ(carried->GetLayer(), 22) << name;
  }
}

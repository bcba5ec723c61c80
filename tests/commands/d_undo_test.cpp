// UNDO and REDO through an editor window and the undo list: status texts, a word that
// is no option, and the list moving the log and going back on Cancel.
#include "edit_board.h"

#include "beep_count.h"
#include "commands/d_move.h"
#include "commands/d_redo.h"
#include "commands/d_undo.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "screenshot.h"
#include "status_texts.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace EditBoard;

namespace UndoTest {

// Ten "Move" steps of R1, each one millimetre farther right; the XML after each.
QStringList MakeTenSteps(tEditBoard& fixture)
{
  QStringList states;
  states << fixture.BoardXml();
  for (int i = 1; i <= 10; ++i) {
    fixture.Type(QStringLiteral("MOVE R1 (%1 20);").arg(10 + i));
    states << fixture.BoardXml();
  }
  return states;
}

// The log's description of a step may add its age after the name.
bool Shown(const QStringList& texts, const QString& start)
{
  for (const QString& text : texts)
    if (text == start || text.startsWith(start + QLatin1Char(' ')))
      return true;
  return false;
}

bool WaitForDelimiterRow(cUndoMenu& menu, int row)
{
  return ProcessEventsUntil([&menu, row] { return menu.GetDelimiterRow() == row; }, 5000);
}

// The posted work of a click (a zero-delay timer) runs within a few rounds.
void Settle()
{
  for (int round = 0; round < 4; ++round)
    QCoreApplication::processEvents();
}

void ClickRow(QListWidget* list, int row)
{
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

} // namespace UndoTest

using namespace UndoTest;

TEST(UndoCommand, UndoAndRedoReportTheStepOrThatThereIsNone)
{
  tEditBoard fixture(false);
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("MOVE R1 (12 25);"));
  const QString moved = fixture.BoardXml();
  ASSERT_NE(moved, before);

  cStatusTexts status;
  cBeepCount beeps;
  fixture.Type(QStringLiteral("UNDO;"));
  EXPECT_TRUE(Shown(status.texts, QStringLiteral("Undo: Move"))) << status.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(beeps.Count(), 0);
  fixture.Type(QStringLiteral("UNDO;"));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("Nothing to undo."))) << status.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(beeps.Count(), 1);
  fixture.Type(QStringLiteral("REDO;"));
  EXPECT_TRUE(Shown(status.texts, QStringLiteral("Redo: Move"))) << status.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), moved);
  EXPECT_EQ(beeps.Count(), 1);
  fixture.Type(QStringLiteral("REDO;"));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("Nothing to redo."))) << status.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), moved);
  EXPECT_EQ(beeps.Count(), 2);
}

TEST(UndoCommand, AWordOtherThanListIsRefusedAndNothingIsUndone)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("MOVE R1 (12 25);"));
  const QString moved = fixture.BoardXml();
  fixture.Type(QStringLiteral("UNDO XYZ;"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("Invalid option: XYZ")))
      << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), moved);
}

TEST(UndoCommand, UndoWhileMoveCarriesPutsTheObjectBackFirst)
{
  tEditBoard fixture(false);
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("MOVE R1 (12 25);"));
  const QString moved = fixture.BoardXml();
  ASSERT_NE(moved, before);
  fixture.Type(QStringLiteral("MOVE R1"));
  auto* move = dynamic_cast<cCmdMove*>(fixture.running());
  ASSERT_TRUE(move && move->IsCarrying());
  fixture.MoveTo(30, 35);
  ASSERT_NE(fixture.BoardXml(), moved) << "R1 follows the pointer";

  fixture.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(fixture.BoardXml(), before) << "the carried R1 went back, then the first move was undone";
  EXPECT_EQ(fixture.running(), move) << "MOVE resumes";
  EXPECT_FALSE(move->IsCarrying());
  EXPECT_EQ(fixture.UndoSteps(), 0);
  // Nothing is carried: a click on empty space places nothing.
  fixture.ClickAt(40, 45);
  EXPECT_EQ(fixture.BoardXml(), before);
  fixture.Type(QStringLiteral("REDO;"));
  EXPECT_EQ(fixture.BoardXml(), moved);
}

TEST(UndoCommand, UndoListEndsWithoutAStep)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("MOVE R1 (12 25);"));
  const QString moved = fixture.BoardXml();
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* menu = qobject_cast<cUndoMenu*>(dialog);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Undo/Redo"));
    menu->reject();
  });
  fixture.Type(QStringLiteral("UNDO list;"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(fixture.BoardXml(), moved);
}

TEST(UndoList, TheDelimiterAndButtonsFollowThePosition)
{
  tEditBoard fixture(false);
  const QStringList states = MakeTenSteps(fixture);
  ASSERT_EQ(fixture.UndoSteps(), 10);
  cUndoMenu menu(&fixture.canvas());
  QListWidget* list = menu.GetList();
  ASSERT_EQ(list->count(), 11);
  EXPECT_EQ(menu.GetDelimiterRow(), 10);
  EXPECT_EQ(menu.GetDelimiterText(), QStringLiteral("^  Undo"));
  EXPECT_TRUE(menu.GetUndoButton()->isEnabled());
  EXPECT_FALSE(menu.GetRedoButton()->isEnabled());
  EXPECT_EQ(list->item(0)->text().contains(QStringLiteral("Move")), true) << list->item(0)->text().toStdString();
  SaveScreenshot(&menu, QStringLiteral("undo_list"));

  // All the way up: the row chosen, then the button.
  list->setCurrentRow(0);
  menu.GetUndoButton()->click();
  ASSERT_TRUE(WaitForDelimiterRow(menu, 0));
  EXPECT_EQ(fixture.BoardXml(), states[0]);
  EXPECT_EQ(menu.GetDelimiterText(), QStringLiteral("v  Redo"));
  EXPECT_FALSE(menu.GetUndoButton()->isEnabled());
  EXPECT_TRUE(menu.GetRedoButton()->isEnabled());

  // One down with the button redoes the first step.
  menu.GetRedoButton()->click();
  ASSERT_TRUE(WaitForDelimiterRow(menu, 1));
  EXPECT_EQ(fixture.BoardXml(), states[1]);
  EXPECT_EQ(menu.GetDelimiterText(), QStringLiteral("^  Undo    v  Redo"));
  menu.reject();
  EXPECT_EQ(fixture.BoardXml(), states[10]);
}

TEST(UndoList, CancelGoesBackToTheOpeningAndOkKeepsTheChoice)
{
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    tEditBoard fixture(false);
    const QStringList states = MakeTenSteps(fixture);
    cUndoMenu menu(&fixture.canvas());
    menu.GetList()->setCurrentRow(3);
    menu.GetUndoButton()->click();
    ASSERT_TRUE(WaitForDelimiterRow(menu, 3));
    EXPECT_EQ(fixture.BoardXml(), states[3]);
    if (ok)
      menu.accept();
    else
      menu.reject();
    EXPECT_EQ(fixture.BoardXml(), ok ? states[3] : states[10]);
    EXPECT_EQ(fixture.UndoSteps(), ok ? 3 : 10);
  }
}

// Two value changes; the row of the later one is clicked, then Undo: that change alone
// is taken back, and the click by itself changed nothing. Each row names what its step
// changed.
TEST(UndoList, AClickChoosesARowAndTheButtonsActDownToIt)
{
  tEditBoard fixture(false);
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("VALUE R1 1k;"));
  const QString first = fixture.BoardXml();
  fixture.Type(QStringLiteral("VALUE R2 2k;"));
  const QString second = fixture.BoardXml();
  fixture.Type(QStringLiteral("MOVE R1 (12 25);"));
  const QString moved = fixture.BoardXml();
  cUndoMenu menu(&fixture.canvas());
  menu.show();
  QListWidget* list = menu.GetList();
  ASSERT_EQ(list->count(), 4);
  ASSERT_EQ(menu.GetDelimiterRow(), 3);
  EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Value R1 ("))) << list->item(0)->text().toStdString();
  EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("Value R2 ("))) << list->item(1)->text().toStdString();
  // The move of R1 drags the wire of its signal S1 along; the element comes first.
  EXPECT_TRUE(list->item(2)->text().startsWith(QStringLiteral("Move R1, S1 ("))) << list->item(2)->text().toStdString();
  SaveScreenshot(&menu, QStringLiteral("undo_list_named_rows"));

  ClickRow(list, 1);
  Settle();
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(menu.GetDelimiterRow(), 3) << "a click only chooses the row";
  EXPECT_EQ(fixture.BoardXml(), moved);

  // The chosen step and the one after it are undone, not one more.
  QTest::mouseClick(menu.GetUndoButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForDelimiterRow(menu, 1));
  Settle();
  EXPECT_EQ(menu.GetDelimiterRow(), 1);
  EXPECT_EQ(fixture.BoardXml(), first);

  // Undo with the delimiter chosen takes back one step; a row below it is redone down
  // to it with Redo.
  QTest::mouseClick(menu.GetUndoButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForDelimiterRow(menu, 0));
  EXPECT_EQ(fixture.BoardXml(), before);
  ClickRow(list, 2);
  Settle();
  EXPECT_EQ(menu.GetDelimiterRow(), 0);
  QTest::mouseClick(menu.GetRedoButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForDelimiterRow(menu, 2));
  Settle();
  EXPECT_EQ(fixture.BoardXml(), second);
  menu.accept();
  EXPECT_EQ(fixture.BoardXml(), second);
}

/*
 * Exercises a dialog that lists export files and is answered with OK or Cancel: the rows it holds,
 * the missing selection, the result of each way to leave it and its fixed texts. Listed reads the
 * rows back, and Click sends mouse events straight to the list. The test of the answers runs the
 * dialog with exec, which blocks until it closes, so its answer is queued beforehand.
 */
#include "cam_ui/oneclickmfgoverview.h"

#include "dialog_driver.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>

#include <functional>

namespace OneClickOverviewTest {

// Returns the texts in row order, so comparisons also cover order and duplicates.
QStringList Listed(const OneClickMfgOverview& dialog)
{
  QStringList files;
  for (int row = 0; row < dialog.GetFileList()->count(); ++row)
    files << dialog.GetFileList()->item(row)->text();
  return files;
}

// An item view receives its mouse input through the viewport, so the position is in viewport
// coordinates. sendEvent delivers at once, which lets the caller check the effect directly and the
// event live on the stack.
void Click(QWidget* viewport, const QPoint& at)
{
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
  }
}

} // namespace OneClickOverviewTest

using namespace OneClickOverviewTest;

TEST(OneClickMfgOverview, AddingFilesTwiceAppendsTheSecondList)
{
  OneClickMfgOverview dialog;
  dialog.AddFiles({QStringLiteral("CAMOutputs/GerberFiles/copper_top.gbr"), QStringLiteral("CAMOutputs/drill.xln")});
  dialog.AddFiles({QStringLiteral("CAMOutputs/Assembly/PnP_top.txt"), QStringLiteral("CAMOutputs/drill.xln")});
  EXPECT_EQ(Listed(dialog), (QStringList{"CAMOutputs/GerberFiles/copper_top.gbr", "CAMOutputs/drill.xln",
                                         "CAMOutputs/Assembly/PnP_top.txt", "CAMOutputs/drill.xln"}));
  // An empty list neither adds a row nor clears the four present.
  dialog.AddFiles({});
  EXPECT_EQ(Listed(dialog).size(), 4);
}

TEST(OneClickMfgOverview, ClickingAFileSelectsNothing)
{
  OneClickMfgOverview dialog;
  dialog.AddFiles({QStringLiteral("a.gbr"), QStringLiteral("b.gbr")});
  dialog.show();
  QListWidget* list = dialog.GetFileList();
  const QRect first = list->visualItemRect(list->item(0));
  // With an empty rectangle the click would miss the row, and the checks below would pass without
  // testing anything.
  ASSERT_FALSE(first.isEmpty());
  Click(list->viewport(), first.center());
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_FALSE(list->item(0)->isSelected());
  // Making a row current also selects it in a list that allows selection, so this covers the way
  // without a mouse.
  list->setCurrentRow(1);
  EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST(OneClickMfgOverview, OkAcceptsEscapeCancelAndClosingReject)
{
  const struct {
    const char* what;
    std::function<void(QWidget*)> answer;
    int result;
  } cases[] = {
      {"OK", [](QWidget* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); },
       QDialog::Accepted},
      {"Cancel", [](QWidget* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); },
       QDialog::Rejected},
      {"Escape", [](QWidget* d) { PressKey(d, Qt::Key_Escape); }, QDialog::Rejected},
      {"closing the window", [](QWidget* d) { d->close(); }, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    // Each case gets its own dialog, so no result carries over from the one before.
    OneClickMfgOverview dialog;
    dialog.AddFiles({QStringLiteral("a.gbr")});
    cModalDriver driver;
    driver.Queue(c.answer);
    EXPECT_EQ(dialog.exec(), c.result) << c.what;
    // Three of the cases expect Rejected, which alone would not show that the queued answer
    // brought it about.
    EXPECT_EQ(driver.Handled(), 1) << c.what;
    EXPECT_EQ(driver.TimedOut(), 0) << c.what;
  }
}

TEST(OneClickMfgOverview, TheFormAndItsTemplateLine)
{
  OneClickMfgOverview dialog;
  EXPECT_EQ(dialog.objectName(), QStringLiteral("OneClickMfgOverview"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CAM Export File List"));
  EXPECT_EQ(dialog.minimumSize(), QSize(500, 480));
  // The label exists from the start and stays empty until a text is set.
  EXPECT_TRUE(dialog.GetTemplateLabel()->text().isEmpty());
  dialog.SetTemplateText(QStringLiteral("These outputs will be generated based on template_2_layer.cam."));
  EXPECT_EQ(dialog.GetTemplateLabel()->text(), QStringLiteral("These outputs will be generated based on template_2_layer.cam."));
  dialog.AddFiles({QStringLiteral("CAMOutputs/GerberFiles/copper_top.gbr"),
                   QStringLiteral("CAMOutputs/GerberFiles/copper_bottom.gbr"),
                   QStringLiteral("CAMOutputs/GerberFiles/soldermask_top.gbr"),
                   QStringLiteral("CAMOutputs/DrillFiles/drill_1_16.xln"),
                   QStringLiteral("CAMOutputs/Assembly/PnP_board_front.txt")});
  dialog.show();
  SaveScreenshot(&dialog, QStringLiteral("one_click_overview_files"));
}

// Pictures of a board window's menu bar, its File menu and a drop-down menu of the
// command text bar, for a look at what the menus show.
#include "u_ctrl/commandtextmenu.h"
#include "u_ctrl/pulldownmenu.h"

#include "control_windows.h"
#include "editor/editorwindow.h"
#include "scoped_prefix.h"
#include "screenshot.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QToolButton>

#include <gtest/gtest.h>

namespace MenusScreenshotTest {

using namespace ControlWindows;

TEST(MenusScreenshot, BoardWindowWithFileMenuAndACommandTextMenu)
{
  cScopedPrefixes stored({QStringLiteral("Brd.MenuText."), QStringLiteral("Brd.Key.")});
  tIcons icons;
  tBoardWindow window;
  window->GetCommandTextMenu()->SetTexts(
    {QStringLiteral("Move"), QStringLiteral("Display{All:DISPLAY ALL|None:DISPLAY NONE|---|Top:DISPLAY 1}"),
     QStringLiteral("[nowhere.png] Fit : Window Fit")});
  window->slotSetCommandTexts(nullptr);
  window->resize(1100, 600);
  window->show();

  QToolButton* display = nullptr;
  for (QToolButton* button : window->GetCommandTextMenu()->findChildren<QToolButton*>())
    if (button->text() == QLatin1String("Display"))
      display = button;
  ASSERT_NE(display, nullptr);
  ASSERT_NE(display->menu(), nullptr);

  const QImage picture = SaveScreenshot(window.window.get(), QStringLiteral("menus_board_window"));
  ASSERT_FALSE(picture.isNull());
  const QRect button(display->mapTo(window.window.get(), QPoint(0, 0)), display->size());
  EXPECT_TRUE(picture.rect().contains(button));

  QMenu* file = window->GetPulldownMenu()->GetMenu(cPulldownMenu::msFile);
  ASSERT_NE(file, nullptr);
  file->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
  const QImage filePicture = SaveScreenshot(file, QStringLiteral("menus_board_file"));
  file->hide();
  // Every entry has its row: the picture is taller than a dozen rows of text.
  EXPECT_GT(filePicture.height(), 12 * file->fontMetrics().height());

  display->menu()->popup(display->mapToGlobal(QPoint(0, display->height())));
  const QImage menuPicture = SaveScreenshot(display->menu(), QStringLiteral("menus_board_display_menu"));
  display->menu()->hide();
  EXPECT_GT(menuPicture.height(), 3 * display->menu()->fontMetrics().height());
  window->hide();
}

}  // namespace MenusScreenshotTest

// The form of the board editor's side tool bar: its objects, texts and sizes, and the
// bundle of its button images.
#include "cam_ui/mainwindow.h"

#include "screenshot.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSvgRenderer>
#include <QToolBar>

#include <gtest/gtest.h>

// The bundle's own operations, outside every namespace where the resource compiler puts
// them; each answers 1 for success.
static int RegisterFlyOutImages()
{
  // A function declared inside a function belongs to the innermost enclosing namespace. Within
  // SideToolBarFormTest this line would name a function of that namespace, which does not exist,
  // and the program would not link.
  extern int qInitResources_flyouts();
  return qInitResources_flyouts();
}

static int UnregisterFlyOutImages()
{
  extern int qCleanupResources_flyouts();
  return qCleanupResources_flyouts();
}

namespace SideToolBarFormTest {

// Renders an icon at the tool bar's icon size. QIcon has no comparison of its own, so the test
// compares pixels, and the conversion to one format keeps a difference in storage from counting as
// a difference in the picture.
QImage Picture(const QIcon& icon)
{
  return icon.pixmap(QSize(30, 158)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace SideToolBarFormTest

using SideToolBarFormTest::Picture;

TEST(SideToolBarForm, TheWindowAndItsToolBarAreThoseOfTheForm)
{
  MainWindow window;
  EXPECT_EQ(window.objectName(), QStringLiteral("MainWindow"));
  EXPECT_EQ(window.size(), QSize(1739, 496));
  EXPECT_EQ(window.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(window.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("MainWindow"));
  // Constructing the window must not show it; nothing in this test calls show().
  EXPECT_FALSE(window.isVisible());

  QWidget* central = window.centralWidget();
  ASSERT_TRUE(central);
  EXPECT_EQ(central->objectName(), QStringLiteral("centralWidget"));
  EXPECT_EQ(central->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(central->focusPolicy(), Qt::NoFocus);

  QToolBar* bar = window.SideToolBar();
  ASSERT_TRUE(bar);
  // The getter and the lookup by object name have to lead to the same tool bar.
  EXPECT_EQ(bar, window.findChild<QToolBar*>(QStringLiteral("sideToolBar")));
  EXPECT_EQ(bar->windowTitle(), QStringLiteral("toolBar"));
  EXPECT_EQ(bar->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(bar->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
  EXPECT_EQ(bar->minimumSize(), QSize(0, 0));
  EXPECT_FALSE(bar->isMovable());
  EXPECT_FALSE(bar->isFloatable());
  EXPECT_EQ(bar->allowedAreas(), Qt::RightToolBarArea);
  EXPECT_EQ(window.toolBarArea(bar), Qt::RightToolBarArea);
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->iconSize(), QSize(30, 158));
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // Compares pointers in order, so it fixes both which actions are on the bar and their sequence
  // from top to bottom.
  EXPECT_EQ(bar->actions(), (QList<QAction*>{window.ManufacturingAction(), window.HalcynSyncAction(),
                                             window.HalcynTeamAction()}));

  // The expected properties of each action, in the order of the bar. The icon is given as a
  // resource path and is compared as a rendered picture.
  const struct {
    QAction* action;
    const char* name;
    const char* text;
    const char* icon;
    bool iconInMenus;
    QAction::Priority priority;
  } actions[] = {
      {window.ManufacturingAction(), "manufactureBtn", "Manufacturing", ":/flyouts/icons/Manufacturing.svg",
       true, QAction::HighPriority},
      {window.HalcynSyncAction(), "actionhalcynSync", "Halcyn 360", ":/flyouts/icons/HalcynSyncUpToDate.svg",
       true, QAction::NormalPriority},
      {window.HalcynTeamAction(), "actionhalcynTeam", "Publish to Halcyn Team",
       ":/flyouts/icons/HalcynTeam.svg", true, QAction::NormalPriority},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    ASSERT_TRUE(a.action);
    EXPECT_EQ(a.action->objectName(), QLatin1String(a.name));
    EXPECT_EQ(a.action->text(), QLatin1String(a.text));
    EXPECT_EQ(a.action->isIconVisibleInMenu(), a.iconInMenus);
    EXPECT_EQ(a.action->priority(), a.priority);
    // Checked apart from the pictures, because two icons that both render nothing would compare as
    // equal.
    EXPECT_FALSE(a.action->icon().isNull());
    EXPECT_EQ(Picture(a.action->icon()), Picture(QIcon(QLatin1String(a.icon))));
  }
  // The strip as the editor shows it, out of its window.
  bar->setParent(nullptr);
  bar->setGeometry(0, 0, 32, 499);
  SaveScreenshot(bar, QStringLiteral("side_tool_bar"));
  // Gives the bar back to the window, which then deletes it with its other children. Left without
  // a parent, it would have no owner after the screenshot.
  bar->setParent(&window);
}

// Resources are registered for the whole process, so the test has to leave the bundle in place for
// the tests that run after it. The checks between are EXPECTs, so a failed one does not skip the
// registration at the end.
TEST(SideToolBarForm, TheImageBundleRegistersOnce)
{
  const QString manufacturing = QStringLiteral(":/flyouts/icons/Manufacturing.svg");
  // The bundle is already there before the first explicit call, so the two registrations that
  // follow are both repeats.
  ASSERT_TRUE(QFileInfo::exists(manufacturing));
  EXPECT_EQ(RegisterFlyOutImages(), 1);
  EXPECT_EQ(RegisterFlyOutImages(), 1);
  // Registered twice, the bundle is there once: one unregistration removes it.
  EXPECT_EQ(UnregisterFlyOutImages(), 1);
  // The file must be gone after a single unregistration, although two registrations came before
  // it.
  EXPECT_FALSE(QFileInfo::exists(manufacturing));
  EXPECT_EQ(RegisterFlyOutImages(), 1);
  EXPECT_TRUE(QFileInfo::exists(manufacturing));

  // Includes the two images for a pending pull and push, which none of the actions shows in the
  // form test above.
  for (const char* name : {"Manufacturing", "HalcynSyncUpToDate", "HalcynSyncPullNeeded",
                           "HalcynSyncPushNeeded", "HalcynTeam"}) {
    SCOPED_TRACE(name);
    QSvgRenderer image(QStringLiteral(":/flyouts/icons/%1.svg").arg(QLatin1String(name)));
    ASSERT_TRUE(image.isValid());
    // One pixel less in height than the bar's icon size of 30 by 158.
    EXPECT_EQ(image.defaultSize(), QSize(30, 157)) << "one tall button of the strip";
  }
}

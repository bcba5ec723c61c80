// The application style: which style gets wrapped, and the answers the wrapper changes.
#include "application/kelvosplashscreen.h"
#include "application/proxystyle.h"
#include "kelvorc.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>

using Application::cProxyStyle;

namespace ProxyStyleTest {
// Restores the test program's style and the setting after a test changed them.
class cStyleScope {
public:
  cStyleScope() : oldName(QApplication::style()->objectName()), oldSheet(qApp->styleSheet()) {}
  ~cStyleScope()
  {
    // Installing the style also sets the application's sheet; later tests expect none.
    qApp->setStyleSheet(oldSheet);
    QApplication::setStyle(QStyleFactory::create(oldName));
    KelvoRc.Set(QStringLiteral("Option.ActivateItemOnSingleClick"), QStringLiteral("0"));
  }

private:
  QString oldName;
  QString oldSheet;
};
}  // namespace ProxyStyleTest
using namespace ProxyStyleTest;

TEST(ProxyStyle, IsInstalledUnlessSingleClickIsWantedUnderAPlatformStyle)
{
  const struct {
    const char* style;
    const char* singleClick;  // null: no setting stored
    bool proxy;
    int activateOnSingleClick;  // -1: whatever the wrapped style says
  } cases[] = {
      {"fusion", nullptr, true, 0},
      {"windows", nullptr, true, 0},
      {"windows", "0", true, 0},
      {"windows", "1", false, -1},
      {"fusion", "1", true, -1},
  };
  for (const auto& c : cases) {
    cStyleScope scope;
    QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(c.style)));
    ASSERT_EQ(QApplication::style()->objectName(), QString::fromLatin1(c.style));
    KelvoRc.Remove(QStringLiteral("Option.ActivateItemOnSingleClick"));
    if (c.singleClick)
      KelvoRc.Set(QStringLiteral("Option.ActivateItemOnSingleClick"), QString::fromLatin1(c.singleClick));
    QStyle* plain = QStyleFactory::create(QString::fromLatin1(c.style));
    const int plainAnswer = plain->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick);
    delete plain;
    Application::InstallApplicationStyle();
    // With the application's sheet set, the sheet's wrapper holds the installed style.
    QStyle* installed = QApplication::style();
    const auto* proxy = qobject_cast<cProxyStyle*>(installed);
    if (!proxy && !qApp->styleSheet().isEmpty())
      proxy = installed->findChild<cProxyStyle*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(proxy != nullptr, c.proxy) << c.style << " " << (c.singleClick ? c.singleClick : "-");
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick),
              c.activateOnSingleClick < 0 ? plainAnswer : c.activateOnSingleClick)
        << c.style;
    // The missing setting is stored with its default.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.ActivateItemOnSingleClick")),
              QString::fromLatin1(c.singleClick ? c.singleClick : "0"));
  }
}

TEST(ProxyStyle, ChangesTooltipsMetricsAndTabAlignment)
{
  cProxyStyle style(QStyleFactory::create(QStringLiteral("windows")), true, false);
  QStyle* plain = QStyleFactory::create(QStringLiteral("windows"));
  const struct {
    QStyle::PixelMetric metric;
    int value;  // -1: the wrapped style's
  } metrics[] = {
      {QStyle::PM_ToolBarExtensionExtent, 28},
      {QStyle::PM_SmallIconSize, 20},
      {QStyle::PM_ScrollBarExtent, -1},
  };
  for (const auto& m : metrics)
    EXPECT_EQ(style.pixelMetric(m.metric), m.value < 0 ? plain->pixelMetric(m.metric) : m.value) << m.metric;
  EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
  EXPECT_EQ(style.styleHint(QStyle::SH_TabBar_Alignment), int(Qt::AlignLeft));
  EXPECT_EQ(style.styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick), 0);

  // The tooltip's shape lacks exactly the four corner pixels.
  QStyleOption option;
  option.rect = QRect(10, 20, 6, 4);
  QStyleHintReturnMask mask;
  EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_Mask, &option, nullptr, &mask), 1);
  for (int x = 10; x < 16; ++x)
    for (int y = 20; y < 24; ++y) {
      const bool corner = (x == 10 || x == 15) && (y == 20 || y == 23);
      EXPECT_EQ(mask.region.contains(QPoint(x, y)), !corner) << x << "," << y;
    }
  EXPECT_FALSE(mask.region.contains(QPoint(9, 21)));
  EXPECT_FALSE(mask.region.contains(QPoint(16, 21)));
  // Without mask data the wrapped style answers.
  EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_Mask, &option, nullptr, nullptr),
            plain->styleHint(QStyle::SH_ToolTip_Mask, &option, nullptr, nullptr));
  delete plain;
}

TEST(ProxyStyle, StandardIconsFallBackToTheWrappedStyleWithoutTheIconSet)
{
  // The icon set holds no files in the test build, so every icon is the style's own.
  cProxyStyle style(QStyleFactory::create(QStringLiteral("fusion")), false, true);
  EXPECT_EQ(style.styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick),
            QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")))
                .styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick));
  EXPECT_FALSE(style.standardIcon(QStyle::SP_LineEditClearButton).isNull());
}

TEST(SplashScreen, IsNotHiddenByAClickAndDeletesItselfWhenClosed)
{
  QPointer<QWidget> splash = Application::ShowSplashScreen();
  ASSERT_TRUE(splash);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(static_cast<QSplashScreen*>(splash.data())->message(), QStringLiteral("Loading..."));
  // No application object here, so no program folder and no picture: still shown.
  EXPECT_TRUE(static_cast<QSplashScreen*>(splash.data())->pixmap().isNull());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(splash, &press);
  EXPECT_TRUE(splash->isVisible());
  splash->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
}

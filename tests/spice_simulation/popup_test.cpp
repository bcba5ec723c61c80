// The popup base: shown at a point, flipped back onto its screen along the axes its
// frame crosses, and announcing its closing only when the close is accepted. The
// install page bridge of the MCAD product beside it.
#include "spice_simulation/halcynwebcontentapiinterface.h"
#include "spice_simulation/popup.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Answers no to CanShow, which ShowAt has to ask before it touches the widget: the test using this
// class checks that the popup is neither visible nor moved.
class cRefusingPopup : public cPopup {
public:
  bool CanShow() override { return false; }
};

class cKeptPopup : public cPopup {
protected:
  // Ignores the close before the base class sees it.
  void closeEvent(QCloseEvent* event) override
  {
    // After ignore() the event reads as not accepted, so the base handler is not reached and
    // close() returns false.
    event->ignore();
    if (event->isAccepted())
      cPopup::closeEvent(event);
  }
};

struct tPlacementRow {
  const char* name;
  QPoint at;
  QPoint expected;
};

} // namespace

TEST(Popup, KeepOnScreenFlipsOnlyAlongTheAxesTheFrameCrosses)
{
  const QRect screen(0, 0, 800, 600);
  // The popup is 100 by 80. At (750, 560) its frame would end at 850 and 640, past 800 and 600, so
  // both axes flip to 750 - 100 and 560 - 80. At (700, 520) it ends exactly on the edges, which
  // does not count as crossing.
  const tPlacementRow rows[] = {
      {"lower-right corner: above and left", QPoint(750, 560), QPoint(650, 480)},
      {"inside: unmoved", QPoint(100, 100), QPoint(100, 100)},
      {"touching the lower-right edges: unmoved", QPoint(700, 520), QPoint(700, 520)},
      {"touching the upper-left edges: unmoved", QPoint(0, 0), QPoint(0, 0)},
      {"right edge only: left", QPoint(760, 100), QPoint(660, 100)},
      {"above the top: down", QPoint(100, -30), QPoint(100, 50)},
      {"left of the left edge: right", QPoint(-40, 100), QPoint(60, 100)},
  };
  for (const tPlacementRow& row : rows) {
    cPopup popup;
    popup.resize(100, 80);
    popup.move(row.at);
    popup.KeepOnScreen(screen);
    EXPECT_EQ(popup.pos(), row.expected) << row.name;
  }
}

TEST(Popup, ABiggerPopupFlipsOnceAndIsNotClamped)
{
  cPopup popup;
  popup.resize(900, 700);
  // The flip leads to (-850, -660), now past the left and top edges. A second flip on the same
  // axis would bring the popup straight back, so one call may move each axis only once.
  popup.move(50, 40);
  popup.KeepOnScreen(QRect(0, 0, 800, 600));
  // Each axis moves by exactly the popup's extent, even though it stays off the screen.
  EXPECT_EQ(popup.pos(), QPoint(50 - 900, 40 - 700));
}

TEST(Popup, ShowingAtTheScreensCornerKeepsItOnTheScreen)
{
  const QRect area = QGuiApplication::primaryScreen()->geometry();
  // The positions below hold only on a screen of this size, so another size ends the test here.
  ASSERT_EQ(area.size(), QSize(800, 600));
  cPopup popup;
  popup.resize(120, 90);
  popup.ShowAt(QPoint(780, 590));
  ASSERT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.pos(), QPoint(780 - 120, 590 - 90));
  popup.close();

  cPopup inside;
  inside.resize(120, 90);
  inside.ShowAt(QPoint(200, 150));
  EXPECT_EQ(inside.pos(), QPoint(200, 150));
  inside.close();
}

TEST(Popup, APopupThatMayNotShowStaysHidden)
{
  cRefusingPopup popup;
  popup.resize(50, 50);
  popup.ShowAt(QPoint(10, 10));
  EXPECT_FALSE(popup.isVisible());
  // The refusal has to come before the move, not just before the show.
  EXPECT_NE(popup.pos(), QPoint(10, 10));
}

TEST(Popup, ClosedOnlyWhenTheCloseIsAccepted)
{
  // Declared before the popup, so the counter outlives the object whose signal writes to it.
  int closed = 0;
  cPopup plain;
  QObject::connect(&plain, &cPopup::Closed, [&closed]() { ++closed; });
  plain.ShowAt(QPoint(20, 20));
  EXPECT_TRUE(plain.close());
  EXPECT_EQ(closed, 1);

  int keptClosed = 0;
  cKeptPopup kept;
  QObject::connect(&kept, &cPopup::Closed, [&keptClosed]() { ++keptClosed; });
  kept.ShowAt(QPoint(20, 20));
  EXPECT_FALSE(kept.close());
  EXPECT_TRUE(kept.isVisible());
  EXPECT_EQ(keptClosed, 0);
  // Hides without a close event, which this popup would ignore again.
  kept.hide();

}

TEST(InstallPageBridge, EnabledAtFirstAnnouncedOnEverySetAndOneClickPerCall)
{
  cHalcynWebContentAPIInterface bridge;
  EXPECT_TRUE(bridge.InstallEnabled());
  // An unknown property name would give an invalid variant that reads false, so this also proves
  // the property exists.
  EXPECT_TRUE(bridge.property("InstallEnabled").toBool());

  QList<bool> announced;
  QObject::connect(&bridge, &cHalcynWebContentAPIInterface::InstallEnabledChanged,
                   [&announced](bool enabled) { announced.append(enabled); });
  // The value is already true, yet a signal is expected: the setter does not compare with the old
  // value.
  bridge.SetInstallEnabled(true);
  bridge.setProperty("InstallEnabled", false);
  bridge.SetInstallEnabled(false);
  // The parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(announced, (QList<bool>{true, false, false}));
  EXPECT_FALSE(bridge.InstallEnabled());

  int clicks = 0;
  QObject::connect(&bridge, &cHalcynWebContentAPIInterface::InstallClicked, [&clicks]() { ++clicks; });
  // Succeeds only if the method is known to the meta-object, as a slot or an invokable.
  EXPECT_TRUE(QMetaObject::invokeMethod(&bridge, "OnClickInstall"));
  EXPECT_EQ(clicks, 1);
  bridge.OnClickInstall();
  EXPECT_EQ(clicks, 2);
}

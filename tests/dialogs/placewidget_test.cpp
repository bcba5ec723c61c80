// Placement of windows beside an anchor or where the previous one opened, and the
// remembered size of named dialogs.
#include "dialogs/placewidget.h"
#include "dialogs/u_dialog.h"
#include "kelvorc.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace PlaceWidgetTest {
// The offscreen screen is 800 x 600; the window is never shown, so no frame is added
// while no other window is visible.
QRect Area()
{
  return QGuiApplication::primaryScreen()->availableGeometry();
}

QPoint PlaceAt(const QRect& anchor, const QPoint& cursor, const QSize& size = QSize(200, 100))
{
  // Set before placing, because without an anchor the position is derived from the cursor.
  QCursor::setPos(cursor);
  QWidget window;
  window.resize(size);
  PlaceWidgetOnScreen(&window, false, anchor);
  return window.pos();
}
}  // namespace PlaceWidgetTest

using namespace PlaceWidgetTest;

TEST(PlaceWidget, BesideAboveBelowOrDiagonalToTheAnchorAndInsideTheScreen)
{
  // The expected positions are worked out for this screen, so another size has to stop the test
  // here.
  ASSERT_EQ(Area(), QRect(0, 0, 800, 600));
  // For the first row, x is 600 - 200 = 400 and y is 250 + (50 - 100) / 2 = 225. On the right the
  // window starts at QRect::right(), which is left + width - 1, hence 499 for an anchor of 300 +
  // 200. Clamping likewise uses the last pixel: 799 - 200 = 599 and 599 - 100 = 499.
  const struct {
    const char* what;
    QRect anchor;
    QPoint expected;
  } cases[] = {
      {"more room left: beside, centred vertically", QRect(600, 250, 50, 50), QPoint(400, 225)},
      {"as much room left as right: right", QRect(300, 250, 200, 50), QPoint(499, 225)},
      {"no room beside, more below", QRect(100, 100, 600, 50), QPoint(300, 149)},
      {"no room beside, more above", QRect(100, 450, 600, 50), QPoint(300, 350)},
      {"no room anywhere: diagonal, clamped right and bottom", QRect(150, 50, 500, 500), QPoint(599, 499)},
      {"diagonal up left, clamped left and top, y 0 becomes 1", QRect(160, 60, 500, 500), QPoint(0, 1)},
      {"beside on the right, clamped at the bottom", QRect(10, 560, 10, 30), QPoint(19, 499)},
      {"beside on the left, clamped at the top", QRect(700, 5, 10, 10), QPoint(500, 1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaceAt(c.anchor, QPoint(400, 300)), c.expected) << c.what;
}

TEST(PlaceWidget, WithoutAnchorFollowsTheCursorOnlyOnceItLeftThePreviousArea)
{
  // Far away from whatever an earlier test left as the shared point.
  PlaceAt(QRect(), QPoint(790, 590));
  // The order matters, since each step starts from the point the one before left behind. The first
  // window covers x 300 to 500 and y 250 to 350; (480, 340) lies inside and keeps it, while (150,
  // 450) lies outside and gives (150 - 100, 450 - 50).
  const struct {
    const char* what;
    QPoint cursor;
    QPoint expected;
  } steps[] = {
      {"first: centred on the cursor", QPoint(400, 300), QPoint(300, 250)},
      {"cursor still inside: the previous centre", QPoint(480, 340), QPoint(300, 250)},
      {"cursor left the area: centred on it again", QPoint(150, 450), QPoint(50, 400)},
      {"centred on the cursor near a corner and clamped", QPoint(5, 5), QPoint(0, 1)},
      {"the opposite corner", QPoint(795, 595), QPoint(599, 499)},
  };
  for (const auto& s : steps)
    EXPECT_EQ(PlaceAt(QRect(), s.cursor), s.expected) << s.what;
}

TEST(PlaceWidget, AWindowNotYetShownCountsTheFrameOfAVisibleOne)
{
  QWidget shown;
  shown.resize(100, 100);
  shown.show();
  QApplication::processEvents();
  const QSize frame = shown.frameGeometry().size() - shown.size();
  // Without a frame in both directions the sums below would hold even if the frame were ignored.
  ASSERT_FALSE(frame.isEmpty());
  // Beside an anchor on the left edge's right side: only the centring shows the frame.
  const QPoint placed = PlaceAt(QRect(10, 250, 10, 50), QPoint(400, 300));
  // The frame's height joins the centring: with a frame 20 high, y would be 250 + (50 - 120) / 2 =
  // 215.
  EXPECT_EQ(placed, QPoint(19, 250 + (50 - 100 - frame.height()) / 2));
  // On the left side the frame's width counts as well.
  EXPECT_EQ(PlaceAt(QRect(600, 250, 50, 50), QPoint(400, 300)).x(), 600 - 200 - frame.width());
}

TEST(DialogSize, ASavedSizeIsUsedWhenItIsTwoPositiveNumbers)
{
  const struct {
    const char* saved;
    QSize expected;
  } cases[] = {
      {"320 240", QSize(320, 240)},
      {"  330   250 ", QSize(330, 250)},
      {"2000 1500", QSize(800, 600)},  // cut to the desktop
      {"640", QSize(300, 200)},
      {"a b", QSize(300, 200)},
      {"0 480", QSize(300, 200)},
      {"640 -5", QSize(300, 200)},
      {"", QSize(300, 200)},
  };
  for (const auto& c : cases) {
    // Declared before the dialog and so destroyed after it: a named dialog stores its size when
    // destroyed, and the setting is put back only after that.
    cScopedSetting saved("Dialog.Test.Sized.Size", c.saved);
    cDialog dialog(nullptr, QStringLiteral("Sized"), 0, true);
    EXPECT_FALSE(dialog.IsSizeGiven());
    // Naming the dialog is what reads the saved size. Text that is not two positive numbers falls
    // back to the default passed here.
    dialog.SetDialogName(QStringLiteral("Test.Sized"), QSize(300, 200));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Dialog.Test.Sized"));
    EXPECT_EQ(dialog.size(), c.expected) << c.saved;
    EXPECT_TRUE(dialog.IsSizeGiven()) << c.saved;
    // Qt adjusts a window to its size hint when first shown unless this attribute is set, so the
    // chosen size would otherwise be lost.
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_Resized)) << c.saved;
  }
}

TEST(DialogSize, WithoutDefaultSizeTheDialogTakesItsNaturalSize)
{
  cScopedSetting saved("Dialog.Test.Natural.Size", nullptr);
  cDialog dialog(nullptr, QStringLiteral("Natural"), 0, true);
  dialog.SetDialogName(QStringLiteral("Test.Natural"), QSize());
  // An identical dialog without a name, sized by Qt, supplies the natural size to compare with,
  // whatever the font or style.
  cDialog twin(nullptr, QStringLiteral("Natural"), 0, true);
  twin.adjustSize();
  EXPECT_EQ(dialog.size(), twin.size());
  EXPECT_FALSE(dialog.IsSizeGiven());
  // Checked while the dialog still exists, as its destructor stores the size: naming alone must
  // not create the key.
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Dialog.Test.Natural.Size")));
}

TEST(DialogSize, OnlyANamedDialogStoresItsSizeWhenDestroyed)
{
  cScopedSetting named("Dialog.Test.Stored.Size", nullptr);
  // The key an empty dialog name would lead to; it is cleared first so that finding it later could
  // only come from the unnamed dialog.
  cScopedSetting unnamed(".Size", nullptr);
  {
    cDialog dialog(nullptr, QStringLiteral("Unnamed"), 0, true);
    dialog.resize(321, 123);
  }
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral(".Size")));
  {
    cDialog dialog(nullptr, QStringLiteral("Named"), 0, true);
    dialog.SetDialogName(QStringLiteral("Test.Stored"), QSize(300, 200));
    // Differs from the default of 300 x 200, so "345 210" shows that the last size is stored. The
    // inner block ends the dialog's life before the key is read.
    dialog.resize(345, 210);
  }
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Dialog.Test.Stored.Size")), QStringLiteral("345 210"));
}

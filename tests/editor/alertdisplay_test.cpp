/*
 * Tests the warning strip alone, inside a plain window and inside an editor window. SetText drives
 * its visibility, but only through the event loop: a text appears after a delay and an empty one
 * hides the strip on the next pass, so the tests process events before they look. Painting is
 * checked pixel by pixel on rendered images. The last two tests go through AnnotationStateChanged,
 * which raises the strip in a board window for state 4, while a library window has no strip at
 * all.
 */
#include "editor/alertdisplay.h"
#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "screenshot.h"
#include "u_ctrl/annotationindicator.h"
#include "dialog_driver.h"
#include "wait_until.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace AlertDisplayTest {

const QString kSevered = QStringLiteral("F/B Annotation has been severed!");

// Leaves room for dark pixels that are not pure black, whereas IsYellow asks for the exact colour.
// A blended pixel on an edge may be neither.
bool IsBlack(QRgb pixel)
{
  return qRed(pixel) < 64 && qGreen(pixel) < 64 && qBlue(pixel) < 64;
}

bool IsYellow(QRgb pixel)
{
  return QColor(pixel) == QColor(Qt::yellow);
}

QImage Render(cAlertDisplay& alert, int width)
{
  alert.resize(width, alert.height());
  QImage image(alert.size(), QImage::Format_RGB32);
  // White is neither of the strip's colours, so a spot left unpainted fails both colour checks.
  image.fill(Qt::white);
  alert.render(&image);
  return image;
}

// The strip within a shown window, so that its visibility is the one a user would see.
struct tShownAlert {
  tShownAlert()
  {
    top.resize(300, 80);
    // The window owns the strip as its child and deletes it, so the pointer must not be used once
    // this object is gone.
    alert = new cAlertDisplay(&top);
    top.show();
  }
  QWidget top;
  cAlertDisplay* alert = nullptr;
};

// Sends presses as well as releases. The buttons held are those after the event, so a release
// reports none. sendEvent delivers at once, which lets the event live on the stack.
void Release(cAlertDisplay* alert, QEvent::Type type, QPoint at)
{
  QMouseEvent event(type, at, alert->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(alert, &event);
}

}  // namespace AlertDisplayTest

using namespace AlertDisplayTest;

TEST(AlertDisplay, IsAFiftyPixelStripThatTellsHowToDismissIt)
{
  cAlertDisplay alert;
  EXPECT_EQ(alert.minimumHeight(), 50);
  EXPECT_EQ(alert.maximumHeight(), 50);
  EXPECT_EQ(alert.toolTip(), QStringLiteral("click to hide"));
  EXPECT_TRUE(alert.isHidden());
  EXPECT_TRUE(alert.GetText().isEmpty());
}

TEST(AlertDisplay, ATextShowsHalfASecondLaterAndAnEmptyOneHidesAtOnce)
{
  tShownAlert shown;
  QElapsedTimer clock;
  // Started before the text is set, so the measured time can only be longer than the strip's own
  // delay.
  clock.start();
  shown.alert->SetText(kSevered);
  QCoreApplication::processEvents();
  ASSERT_TRUE(ProcessEventsUntil([&]() { return shown.alert->isVisible(); }));
  // Ten milliseconds short of the half second, since a timer may fire slightly early. A strip
  // shown at once would fail here.
  EXPECT_GE(clock.elapsed(), 490);

  shown.alert->SetText(QString());
  EXPECT_TRUE(shown.alert->isVisible()) << "the strip goes on the next pass of the event loop";
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown.alert->isVisible());
}

TEST(AlertDisplay, ATextClearedWithinTheDelayLeavesTheStripHidden)
{
  tShownAlert shown;
  shown.alert->SetText(kSevered);
  shown.alert->SetText(QString());
  // Longer than the delay, so a show that was still pending would have happened by now.
  RunPast(700);
  EXPECT_FALSE(shown.alert->isVisible());
  EXPECT_TRUE(shown.alert->GetText().isEmpty());
}

TEST(AlertDisplay, OnlyAReleaseInsideTheStripHidesItAndTheTextStays)
{
  struct Case {
    const char* name;
    QPoint release;
    bool hidden;
  } cases[] = {
      {"inside", QPoint(10, 10), true},
      {"below", QPoint(10, 60), false},
      {"left", QPoint(-3, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tShownAlert shown;
    // A fixed size makes the points below clear-cut: y 60 lies under the 50 pixel height and x -3
    // left of the edge.
    shown.alert->resize(200, 50);
    shown.alert->SetText(kSevered);
    ASSERT_TRUE(ProcessEventsUntil([&]() { return shown.alert->isVisible(); }));
    // The press is inside in every case, so only the place of the release decides. Dragging out
    // before letting go keeps the strip.
    Release(shown.alert, QEvent::MouseButtonPress, QPoint(10, 10));
    Release(shown.alert, QEvent::MouseButtonRelease, c.release);
    EXPECT_EQ(shown.alert->isHidden(), c.hidden);
    EXPECT_EQ(shown.alert->GetText(), kSevered);
  }
}

TEST(AlertDisplay, StripesRunOverTheWholeWidthAndANarrowStripCentresItsText)
{
  cAlertDisplay alert;
  alert.SetText(kSevered);
  const QImage wide = Render(alert, 400);
  const QImage narrow = Render(alert, 60);
  SaveScreenshot(&alert, QStringLiteral("alertdisplay_narrow"));
  // Render has left the strip 60 pixels wide, so the width is set again for the wide picture.
  alert.resize(400, 50);
  SaveScreenshot(&alert, QStringLiteral("alertdisplay_wide"));

  // Along the top row, above the text box: black where a 50 pixel stripe slanting down
  // to the left crosses it, yellow in the 50 pixels between, repeating every 100.
  const int row = 2;
  for (const QImage* image : {&wide, &narrow}) {
    for (int x = 0; x < image->width(); ++x) {
      // Along a stripe that slants down to the left, x + y stays the same, so the sum gives the
      // place in the pattern. In row 2, x 0 to 46 must be black and x 49 to 96 yellow. The pixels
      // on either side of an edge are skipped, as they may be blended.
      const int phase = (x + row) % 100;
      if (phase == 0 || phase == 49 || phase == 50 || phase == 99)
        continue;
      SCOPED_TRACE(x);
      const QRgb pixel = image->pixel(x, row);
      EXPECT_TRUE(phase < 50 ? IsBlack(pixel) : IsYellow(pixel));
    }
  }

  // The text sits in the same place relative to the centre, whatever the width: the
  // narrow picture is a window of the wide one.
  QFont bold = alert.font();
  // The measurements below fit the picture only if this font matches the one the strip paints
  // with.
  bold.setWeight(75);
  const QFontMetrics metrics(bold);
  const int tw = metrics.horizontalAdvance(kSevered);
  const int th = metrics.height();
  ASSERT_GT(tw, 60) << "the text must be wider than the narrow strip";
  // The text starts at (width - tw) / 2, which is negative in the narrow strip. Each division is
  // rounded by itself, and that matters for odd widths: with tw 201 the starts are 99 and -70, a
  // shift of 169, while half the difference in width would be 170.
  const int shift = (400 - tw) / 2 - (60 - tw) / 2;
  const int top = (50 - th) / 2;
  int inked = 0;
  for (int y = top; y < top + th; ++y) {
    for (int x = 0; x < 60; ++x) {
      ASSERT_EQ(narrow.pixel(x, y), wide.pixel(x + shift, y)) << x << "," << y;
      // Two plain yellow areas would also be equal, so dark pixels are counted to prove that
      // letters were compared.
      inked += IsBlack(narrow.pixel(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 20) << "letters in the middle of the narrow strip";
  // Around the letters the box is plain yellow over the full narrow width.
  EXPECT_TRUE(IsYellow(narrow.pixel(0, top - 1)));
  EXPECT_TRUE(IsYellow(narrow.pixel(59, top + th)));
}

TEST(AlertDisplay, ASeveredAnnotationRaisesTheStripAndAnyOtherStateTakesItDown)
{
  cEditorWindow window(wkBoard);
  window.resize(700, 400);
  window.show();
  cAlertDisplay* alert = window.GetCore()->GetAlertDisplay();
  ASSERT_TRUE(alert);
  // Shown and hidden states alternate, so each state that takes the strip down starts with it up.
  struct Case {
    int state;
    bool shown;
    const char* tip;
  } cases[] = {
      {4, true, "f/b annotation has been severed"},
      {1, false, "f/b annotation is active"},
      {4, true, "f/b annotation has been severed"},
      {9, false, "f/b annotation is not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    window.AnnotationStateChanged(c.state);
    EXPECT_EQ(window.GetAnnotationIndicator()->toolTip(), QLatin1String(c.tip));
    EXPECT_EQ(alert->GetText(), c.shown ? kSevered : QString());
    // The text changes at once but the visibility follows later, so it has to be waited for.
    EXPECT_TRUE(ProcessEventsUntil([&]() { return alert->isVisible() == c.shown; }));
    if (c.shown)
      SaveScreenshot(&window, QStringLiteral("alertdisplay_board_severed"));
  }
}

TEST(AlertDisplay, TheLibraryEditorHasNoStrip)
{
  cEditorWindow window(wkLibrary);
  // Null is a regular answer for this kind of window, so code that asks for the strip has to check
  // it.
  EXPECT_EQ(window.GetCore()->GetAlertDisplay(), nullptr);
  // The severed state must still reach the indicator when there is no strip to raise.
  window.AnnotationStateChanged(4);
  EXPECT_EQ(window.GetAnnotationIndicator()->toolTip(), QStringLiteral("f/b annotation has been severed"));
}

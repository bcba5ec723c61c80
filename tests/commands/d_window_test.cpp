// WINDOW typed and clicked into editor windows: the view it leaves (centre and half
// extents), its named views in the WINDOW popup and what it puts back at its end.
#include "commands/commands.h"
#include "commands/d_window.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "draw_window.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "geometry/gridsnap.h"
#include "kelvorc.h"
#include "model/o_board.h"
#include "model/o_wire.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "settings.h"
#include "u_ctrl/commandpopup.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace WindowCommandTest {

using DrawCommandTest::edBoard;
using DrawCommandTest::edPackage;
using DrawCommandTest::edSheet;
using DrawCommandTest::mm;
using DrawCommandTest::tDrawWindow;

// A view's key is this prefix and a number from 1 on, as in "Brd.CommandPopup.Window.1". Its value
// is the name, a semicolon and the command text that the name stands for, such as "half; 2".
const char* const kBoardViews = "Brd.CommandPopup.Window";

// Centre and half extents in drawing units, 320000 to the millimetre. A zoom shows as a division
// of the last two members, a pan as a change of the first two.
struct tView {
  int32_t x, y, halfWidth, halfHeight;
  bool operator==(const tView& other) const
  {
    return x == other.x && y == other.y && halfWidth == other.halfWidth && halfHeight == other.halfHeight;
  }
};

std::ostream& operator<<(std::ostream& out, const tView& view)
{
  return out << "(" << view.x << " " << view.y << " +-" << view.halfWidth << " +-" << view.halfHeight << ")";
}

// GetViewArea hands back the area asked for, not what the canvas really shows: after WINDOW (0 0)
// (20 10) the half height is 5 mm, although the 800 by 600 canvas shows 7.5 mm. The limits are
// widened to 64 bits before they are added or subtracted, so that two large int32_t values cannot
// overflow.
tView ViewOf(cDrawWindow& canvas)
{
  int32_t x1, x2, y1, y2;
  canvas.GetViewArea(x1, x2, y1, y2);
  return {int32_t((int64_t(x1) + x2) / 2), int32_t((int64_t(y1) + y2) / 2), int32_t((int64_t(x2) - x1) / 2),
          int32_t((int64_t(y2) - y1) / 2)};
}

// The stored views, "n=value" in key order.
QStringList StoredViews()
{
  QStringList entries;
  // GetList yields what follows the prefix in a key, with its leading dot: ".1" completes the key
  // for GetString, and mid(1) makes it the "1" of an entry such as "1=half; 2".
  for (const QString& rest : KelvoRc.GetList(QLatin1String(kBoardViews)))
    entries << rest.mid(1) + QLatin1Char('=') + KelvoRc.GetString(QLatin1String(kBoardViews) + rest);
  return entries;
}

// The stored views outlive a window, so a leftover would change how the next case reads a word: a
// view Foo would catch WINDOW F. The fixture calls this around a test, and the table tests that
// store views call it again for each row, because SetUp runs once per test and not per row.
void ClearViews()
{
  for (const char* prefix : {"Brd.CommandPopup.Window", "Sch.CommandPopup.Window", "Lbr.CommandPopup.Window"})
    KelvoRc.RemoveWithPrefix(QLatin1String(prefix));
}

// A board window on an 800 by 600 canvas showing 80 by 60 mm around the origin: 0.1 mm
// to the pixel, so that the visible area is the requested one.
class WindowCommand : public ::testing::Test
{
protected:
  void SetUp() override { ClearViews(); }
  void TearDown() override { ClearViews(); }

  static std::unique_ptr<tDrawWindow> Open(DrawCommandTest::eEditor editor)
  {
    auto window = std::make_unique<tDrawWindow>(editor);
    window->canvas().SetSurfaceSize(800, 600);
    // The plain arithmetic of the views: the board's side strip, whose share of a fit
    // the side fly-out tests check, is left out.
    window->canvas().SetRightEdgeCover(nullptr);
    window->canvas().SetViewArea(-40 * mm, 40 * mm, -30 * mm, 30 * mm);
    return window;
  }

  // The zoom limit off, so that the canvas's own bounds are the plain ones.
  cScopedSetting limit{"Interface.LimitZoomFactor", "0"};
};

const tView kStart{0, 0, 40 * mm, 30 * mm};

TEST_F(WindowCommand, FactorsDivideTheHalfExtentsAndOtherWordsAreRefused)
{
  const struct {
    const char* word;
    tView view;
    const char* message;  // null: none
  } cases[] = {
    {"2", {0, 0, 20 * mm, 15 * mm}, nullptr},
    {"0.5", {0, 0, 80 * mm, 60 * mm}, nullptr},
    {"0", kStart, "Invalid window option: 0"},
    {"-2", kStart, "Invalid window option: -2"},
    {"abc", kStart, "Invalid window option: abc"},
    {"nan", kStart, "Invalid window option: nan"},
    // Divided in doubles: the largest view, and the smallest, never an overflow.
    {"1e-300", {0, 0, 640000000, 640000000}, nullptr},
    {"inf", {0, 0, 50, 50}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    auto w = Open(edBoard);
    w->Type(QStringLiteral("WINDOW %1").arg(QLatin1String(c.word)));
    EXPECT_EQ(ViewOf(w->canvas()), c.view);
    EXPECT_EQ(w->messages(), c.message ? QStringList{QLatin1String(c.message)} : QStringList());
    EXPECT_EQ(w->command(), nullptr) << "the word ends the command";
  }
}

TEST_F(WindowCommand, FitFlipTheirAbbreviationsAndViewNames)
{
  // The fitted view of a 40 by 20 mm wire from the origin: a fiftieth of the size more
  // on each side.
  const tView fitted{20 * mm, 10 * mm, 20 * mm + 256000, 10 * mm + 128000};
  // Nothing to fit (an empty footprint): an inch square around the origin.
  const tView inch{0, 0, 4064000 + 162560, 4064000 + 162560};
  // An abbreviation is matched against the stored views too: F beside a view Foo runs "(1 2);",
  // which centres there and keeps the extents. Without such a view F and FI mean FIT, while FL is
  // long enough to mean FLIP. A keyword typed in full wins over a view that merely begins with it.
  const struct {
    const char* what;
    DrawCommandTest::eEditor editor;
    bool wire;
    QStringList stored;  // board views
    QStringList lines;
    tView view;
    bool mirrored;
  } cases[] = {
    {"FIT", edBoard, true, {}, {"WINDOW FIT"}, fitted, false},
    {"fit of an empty footprint", edPackage, false, {}, {"WINDOW fit"}, inch, false},
    {"F", edBoard, true, {}, {"WINDOW F"}, fitted, false},
    {"FI", edBoard, true, {}, {"WINDOW FI"}, fitted, false},
    {"FL", edBoard, true, {}, {"WINDOW FL"}, kStart, true},
    {"a view Foo wins for F", edBoard, true, {"Foo;(1 2);"}, {"WINDOW F"}, {1 * mm, 2 * mm, 40 * mm, 30 * mm}, false},
    {"fit in full beside a view fitall", edBoard, true, {"fitall;(1 2);"}, {"WINDOW fit"}, fitted, false},
    {"FLIP twice", edBoard, true, {}, {"WINDOW FLIP", "WINDOW flip"}, kStart, false},
    {"FLIP in a schematic", edSheet, false, {}, {"WINDOW FLIP"}, kStart, false},
    {"FLIP in a footprint", edPackage, false, {}, {"WINDOW FLIP"}, kStart, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearViews();
    for (int k = 0; k < c.stored.size(); ++k)
      KelvoRc.Set(QStringLiteral("%1.%2").arg(QLatin1String(kBoardViews)).arg(k + 1), c.stored[k]);
    auto w = Open(c.editor);
    // This wire is what FIT has to show: its width of 40 mm gives a margin of 0.8 mm or 256000
    // units, its height of 20 mm one of 0.4 mm or 128000.
    if (c.wire) {
      auto* wire = new oWire();
      wire->Set(0, 0, 40 * mm, 20 * mm, 0, 1, 0);
      w->drawing()->GetBoard()->Add(wire);
    }
    for (const QString& line : c.lines)
      w->Type(line);
    EXPECT_EQ(w->messages(), QStringList());
    EXPECT_EQ(ViewOf(w->canvas()), c.view);
    EXPECT_EQ(w->canvas().IsMirrored(), c.mirrored);
  }
}

TEST_F(WindowCommand, TypedPointsWaitForTheEndOfTheCommand)
{
  // One point moves the centre and keeps the extents. Two are corners: (0 0) (10 5) has its centre
  // at (5 2.5), and 2.5 mm are 800000 units. With three, the first is the centre and the factor is
  // the distance of the third from it divided by that of the second: 2 mm by 1 mm gives 2, so 40
  // mm becomes 20. A zero distance gives no factor and leaves the centring. Two equal points span
  // nothing, and the view does not even move.
  const struct {
    const char* what;
    const char* line;
    tView view;
    bool running;  // still waiting afterwards
  } cases[] = {
    {"one point centres", "WINDOW (20 30);", {20 * mm, 30 * mm, 40 * mm, 30 * mm}, false},
    {"two points span the rectangle", "WINDOW (0 0) (10 5);", {5 * mm, 800000, 5 * mm, 800000},
     false},
    {"two points without ; change nothing yet", "WINDOW (0 0) (10 5)", kStart, true},
    {"two equal points change nothing", "WINDOW (10 10) (10 10);", kStart, false},
    {"a third point twice as far zooms by 2", "WINDOW (0 0) (1 0) (2 0)", {0, 0, 20 * mm, 15 * mm}, false},
    {"a second point on the first only centres", "WINDOW (5 5) (5 5) (7 5)", {5 * mm, 5 * mm, 40 * mm, 30 * mm},
     false},
    {"a third point on the first only centres", "WINDOW (5 5) (7 5) (5 5)", {5 * mm, 5 * mm, 40 * mm, 30 * mm},
     false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Open(edBoard);
    w->Type(QLatin1String(c.line));
    EXPECT_EQ(w->messages(), QStringList());
    EXPECT_EQ(ViewOf(w->canvas()), c.view);
    EXPECT_EQ(w->command() != nullptr, c.running);
  }
}

TEST_F(WindowCommand, ADragBeyondTwentyPixelsIsARectangleAShorterOneAClick)
{
  // The rows pin down how the length is measured: (12 15) is 19.2 pixels in a straight line and
  // stays a click, (15 15) is 21.2 and becomes a drag. The sum of the offsets, 27, would make the
  // first a drag as well; the larger offset, 15, would leave the second a click.
  const struct {
    int dx, dy;  // pixels to the right and down from the press
    bool drag;
  } cases[] = {{19, 0, false}, {12, 15, false}, {15, 15, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
    auto w = Open(edBoard);
    cDisplayDevice& device = *w->canvas().GetDisplayDevice();
    w->Type(QStringLiteral("WINDOW"));
    const int px = w->PX(5 * mm), py = w->PY(5 * mm);
    // Where the canvas puts the press and the release in the drawing.
    const tPoint press(device.PixelToWorldX(px), device.PixelToWorldY(py));
    const tPoint release(device.PixelToWorldX(px + c.dx), device.PixelToWorldY(py + c.dy));
    w->Move(5 * mm, 5 * mm);
    w->Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, press.x, press.y);
    w->Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, release.x, release.y);
    w->Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, release.x, release.y);
    if (!c.drag) {
      EXPECT_EQ(ViewOf(w->canvas()), kStart) << "a click waits for GO";
      ASSERT_NE(w->command(), nullptr);
      w->Type(QStringLiteral(";"));
      // The centre is where the button went down, not where it came up a few pixels further on.
      EXPECT_EQ(ViewOf(w->canvas()), (tView{press.x, press.y, kStart.halfWidth, kStart.halfHeight}));
    } else {
      // Half the size, rounded to whole units.
      const int32_t halfWidth = int32_t(std::lround((release.x - press.x) / 2.0));
      // Pixels count downwards and drawing coordinates upwards, so the press is the upper edge and
      // the release the lower one. The height is therefore press minus release, and the centre is
      // measured up from release.y.
      const int32_t halfHeight = int32_t(std::lround((press.y - release.y) / 2.0));
      EXPECT_EQ(ViewOf(w->canvas()), (tView{press.x + halfWidth, release.y + halfHeight, halfWidth, halfHeight}));
    }
    EXPECT_EQ(w->command(), nullptr);
  }
}

TEST_F(WindowCommand, NamedViewsAreStoredRunAndDeleted)
{
  // The visible area of the starting view, one pixel more than asked for on each side.
  const QString kStartText = QStringLiteral("(-40100.3mic -30100.3mic) (40100.3mic 30100.3mic);");
  // "@" takes the visible area as the definition, while a name followed directly by ";" deletes
  // the view. The views behind a deleted one move up: "other; 2" goes from key 2 to key 1. The
  // restoring row zooms by 2 first, so that reaching kStart shows that the view was really run. In
  // the last row xone and xtwo call each other until the nesting limit stops them, with one
  // message and the view untouched.
  const struct {
    const char* what;
    QStringList stored;
    QStringList lines;
    QStringList after;  // stored views afterwards
    tView view;
    QStringList messages;
  } cases[] = {
    {"= overview @ stores the view", {}, {"WINDOW = overview @"}, {"1=overview;" + kStartText}, kStart, {}},
    {"the view restores it",
     {"overview;(-40000mic -30000mic) (40000mic 30000mic);"},
     {"WINDOW 2", "WINDOW overview"},
     {"1=overview;(-40000mic -30000mic) (40000mic 30000mic);"},
     kStart,
     {}},
    {"= overview; deletes it", {"overview;" + kStartText, "other; 2"}, {"WINDOW = overview;"}, {"1=other; 2"}, kStart,
     {}},
    {"typed points become the definition",
     {},
     {"WINDOW = part (0 0) (10 5);"},
     {"1=part; (0mic 0mic) (10000mic 5000mic);"},
     kStart,
     {}},
    {"words after the name", {}, {"WINDOW = half 2;"}, {"1=half; 2"}, kStart, {}},
    {"= fit is refused by the popup",
     {},
     {"WINDOW = fit @"},
     {},
     kStart,
     {"'fit' is an option keyword and can't be used as an alias name!"}},
    {"a name must be a name", {}, {"WINDOW = 1a @"}, {}, kStart, {"Invalid alias name: '1a'"}},
    {"views that name each other", {"xone; xtwo", "xtwo; xone"}, {"WINDOW xone"}, {"1=xone; xtwo", "2=xtwo; xone"},
     kStart,
     {"Alias nesting level exceeded!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearViews();
    for (int k = 0; k < c.stored.size(); ++k)
      KelvoRc.Set(QStringLiteral("%1.%2").arg(QLatin1String(kBoardViews)).arg(k + 1), c.stored[k]);
    auto w = Open(edBoard);
    QStringList messages;
    for (const QString& line : c.lines) {
      w->Type(line);
      messages << w->messages();
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(StoredViews(), c.after);
    EXPECT_EQ(ViewOf(w->canvas()), c.view);
  }
}

// Equal but for the pixel that a view taken from the visible area gains on each side.
void ExpectNearView(const tView& actual, const tView& expected, int32_t pixel)
{
  // At 0.1 mm to the pixel the visible area reaches 100.3 microns further than asked for, slightly
  // more than one pixel, so the half extents get twice the tolerance. The centre hardly moves,
  // because both sides grow alike.
  EXPECT_NEAR(actual.x, expected.x, pixel) << actual << " " << expected;
  EXPECT_NEAR(actual.y, expected.y, pixel) << actual << " " << expected;
  EXPECT_NEAR(actual.halfWidth, expected.halfWidth, 2 * pixel) << actual << " " << expected;
  EXPECT_NEAR(actual.halfHeight, expected.halfHeight, 2 * pixel) << actual << " " << expected;
}

TEST_F(WindowCommand, LastGoesBackToTheViewBeforeAndSwapsAgain)
{
  auto w = Open(edBoard);
  w->Type(QStringLiteral("WINDOW (0 0) (20 10);"));
  const tView chosen{10 * mm, 5 * mm, 10 * mm, 5 * mm};
  ASSERT_EQ(ViewOf(w->canvas()), chosen);
  w->Type(QStringLiteral("WINDOW LAST"));
  EXPECT_EQ(w->messages(), QStringList());
  ExpectNearView(ViewOf(w->canvas()), kStart, mm / 10);
  // The first LAST remembered the view it left, so a second one returns to it. At 20 mm over 800
  // pixels a pixel is mm / 40, and the 4:3 canvas turns the half width of 10 mm into a half height
  // of 7.5 mm instead of 5.
  w->Type(QStringLiteral("WINDOW last"));
  // The visible area of the chosen view is higher than asked for, since the canvas
  // keeps its proportions.
  ExpectNearView(ViewOf(w->canvas()), {10 * mm, 5 * mm, 10 * mm, 3 * 10 * mm / 4}, mm / 40);
  EXPECT_TRUE(StoredViews().isEmpty()) << "Last is never stored";
}

TEST_F(WindowCommand, ItsEndPutsBackSnappingRotationAndTheCanvasCounter)
{
  auto w = Open(edBoard);
  cGridSnap& snap = w->settings().GetGridSnap();
  const cRotation rotation = w->settings().rotation;
  const int counter = w->canvas().GetOverlayCounter();
  ASSERT_TRUE(snap.IsEnabled());
  w->Type(QStringLiteral("WINDOW"));
  ASSERT_NE(w->command(), nullptr);
  EXPECT_FALSE(snap.IsEnabled()) << "views are chosen off the grid";
  EXPECT_EQ(w->canvas().GetOverlayCounter(), counter + 1);
  // What turns the rotation while WINDOW runs does not outlast it.
  w->settings().rotation.SetAngle(w->settings().rotation.GetAngle() + cRotation::QuarterTurn);
  w->Type(QStringLiteral(";"));
  EXPECT_EQ(w->command(), nullptr);
  EXPECT_TRUE(snap.IsEnabled());
  // Enabling is counted. IsEnabled() would also hold after one enable too many; a count of 1 shows
  // that the command's switching off and on balance.
  EXPECT_EQ(snap.GetEnableCount(), 1);
  EXPECT_TRUE(w->settings().rotation == rotation);
  EXPECT_EQ(w->canvas().GetOverlayCounter(), counter);
}

TEST_F(WindowCommand, ClickedPointsShowAsCrossesOnTheCanvas)
{
  auto w = Open(edBoard);
  w->Type(QStringLiteral("WINDOW"));
  EXPECT_EQ(w->command()->GetPrompt(), QStringLiteral("Left-click & drag to define new window"));
  w->Click(-20 * mm, -10 * mm);
  EXPECT_EQ(w->command()->GetPrompt(),
            QStringLiteral("Left-click to define opposite corner of new window or click GO to center on selected point"));
  w->Click(20 * mm, 10 * mm);
  EXPECT_EQ(w->command()->GetPrompt(), QStringLiteral("Click GO to show new window"));
  auto* marker = dynamic_cast<cTempWindowObject*>(w->canvas().GetHighlightObject());
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(marker->GetPoints().size(), 2u);
  // Copied, because the marker is gone once the semicolon below ends the command, and the final
  // view is still compared with these points.
  const tPoint a = marker->GetPoints()[0], b = marker->GetPoints()[1];
  EXPECT_EQ(marker->GetBoundingBox(), cBox(a.x - 812800, a.y - 812800, b.x + 812800, b.y + 812800));
  const QImage picture = w->canvas().RenderPicture();
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(picture));
  shown.setFixedSize(picture.size());
  SaveScreenshot(&shown, QStringLiteral("window-marker"));
  // A cross at each point: pixels beside the point along both arms differ from the
  // background, pixels off the arms do not.
  const QRgb background = picture.pixel(5, 5);
  for (const tPoint& point : {a, b}) {
    const QPoint at(w->PX(point.x) - w->canvas().GetHorizontalPosition(),
                    w->PY(point.y) - w->canvas().GetVerticalPosition());
    int onArms = 0, offArms = 0;
    // Seven pixels are probed along each arm, so onArms can reach 14 with the crossing counted
    // twice; 10 leaves some room for rounding. The diagonal neighbours have to be background from
    // one pixel off the centre on, so a filled blob or thick lines would fail.
    for (int d = -3; d <= 3; ++d) {
      onArms += picture.pixel(at + QPoint(d, 0)) != background;
      onArms += picture.pixel(at + QPoint(0, d)) != background;
      if (d != 0)
        offArms += picture.pixel(at + QPoint(d, d)) != background;
    }
    EXPECT_GE(onArms, 10);
    EXPECT_EQ(offArms, 0);
  }
  w->Type(QStringLiteral(";"));
  EXPECT_EQ(w->canvas().GetHighlightObject(), nullptr) << "the marker goes with the command";
  EXPECT_EQ(ViewOf(w->canvas()), (tView{(a.x + b.x) / 2, (a.y + b.y) / 2, (b.x - a.x) / 2, (b.y - a.y) / 2}));
}

TEST_F(WindowCommand, NewAskForTheNameUntilThePopupTakesIt)
{
  const struct {
    const char* what;
    QStringList answers;  // typed into the prompts in turn; an empty one cancels
    QStringList after;
    QStringList messages;
  } cases[] = {
    {"a keyword is refused and asked again",
     {"flip", "wide"},
     {"1=wide;(-40100.3mic -30100.3mic) (40100.3mic 30100.3mic);"},
     {"'flip' is an option keyword and can't be used as an alias name!"}},
    {"cancel stores nothing", {""}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearViews();
    auto w = Open(edBoard);
    cModalDriver driver;
    // The answers are queued first, because Type does not return before the modal prompts are
    // closed. The refused "flip" brings the prompt back, so that row uses up two answers.
    QueuePromptAnswers(driver, c.answers, QStringLiteral("New alias"));
    w->Type(QStringLiteral("WINDOW = ?"));
    EXPECT_EQ(driver.Handled(), c.answers.size());
    EXPECT_EQ(w->messages(), c.messages);
    EXPECT_EQ(StoredViews(), c.after);
    EXPECT_EQ(w->command(), nullptr);
    EXPECT_EQ(ViewOf(w->canvas()), kStart);
  }
}

TEST_F(WindowCommand, ACommandThatTakesTheCanvasInBetweenEndsTheClicksOfTheWindow)
{
  const struct {
    const char* what;
    const char* between;  // null: nothing runs between the clicks
    tView view;           // to a pixel
  } cases[] = {
    {"two clicks span the rectangle", nullptr, {0, 0, 10 * mm, 10 * mm}},
    // The click before stays; the one after is not taken, so GO only centres.
    {"RATSNEST between the clicks", "RATSNEST;", {-10 * mm, -10 * mm, 40 * mm, 30 * mm}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Open(edBoard);
    w->Type(QStringLiteral("WINDOW"));
    w->Click(-10 * mm, -10 * mm);
    if (c.between)
      w->Type(QLatin1String(c.between));
    // That WINDOW still runs here tells a lost click apart from a lost command. Had the second
    // click been taken after RATSNEST, the view would be the square with half extents of 10 mm
    // from the first row.
    ASSERT_NE(w->command(), nullptr);
    EXPECT_EQ(w->command()->GetCode(), cmdWindow);
    w->Click(10 * mm, 10 * mm);
    w->Type(QStringLiteral(";"));
    EXPECT_EQ(w->command(), nullptr);
    ExpectNearView(ViewOf(w->canvas()), c.view, mm / 10);
  }
}

} // namespace WindowCommandTest

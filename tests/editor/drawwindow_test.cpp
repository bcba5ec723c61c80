/*
 * Checks how drawing coordinates become pixels and back, and how a window picks, limits and paints
 * the area it shows. The first tests set a viewport on a bare device and compare scales, offsets
 * and rounding with small worked numbers; the later ones drive a window, which hands its view to
 * the attached device. Coordinates are integers, 320000 to the millimetre, and pixel rows count
 * downwards while drawing y counts upwards, hence the negative y scale. Windows, devices, drawings
 * and groups refer to each other by plain pointers, so the order of declaring, detaching and
 * deleting them matters.
 */
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_wire.h"
#include "scoped_setting.h"

#include "../model/board_file.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>

TEST(DisplayDevice, ViewportMapsTheRectangleInsideAOnePixelMargin)
{
  // Both ends of a range count: 0 to 999 are 1000 units, and they fill the 1000 pixels that 1002
  // leaves after one margin pixel on each side, a scale of 1. In the wide case 128000001 units
  // share 800 pixels, about 160000 units each.
  struct Case {
    const char* what;
    bool mirrored;
    int32_t x1, y1, x2, y2;
    int width, height;
  } cases[] = {
    {"square", false, 0, 0, 999, 999, 1002, 1002},
    {"wide area", false, -64000000, -32000000, 64000000, 32000000, 802, 402},
    {"mirrored", true, -1000, 0, 1000, 2000, 202, 202},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDisplayDevice device;
    device.SetMirrored(c.mirrored);
    device.SetViewport(c.x1, c.y1, c.x2, c.y2, c.width, c.height);
    // x1 lands one pixel inside its edge (the right one when mirrored), y1 on the
    // bottom row.
    EXPECT_NEAR(device.WorldToPixelX(c.x1), c.mirrored ? c.width - 1 : 1, 1.0);
    EXPECT_NEAR(device.WorldToPixelY(c.y1), c.height - 1, 1.0);
    EXPECT_LT(device.GetYScale(), 0);
    EXPECT_EQ(device.GetXScale() < 0, c.mirrored);
    EXPECT_GT(device.PixelsToLength(20), 0) << "a pixel distance is a length also when mirrored";
    EXPECT_GT(device.LengthToPixelsX(1000), 0);
    double scaleX, scaleY;
    device.GetScale(scaleX, scaleY);
    EXPECT_DOUBLE_EQ(scaleX, std::fabs(device.GetXScale())) << "the base scales with the magnitudes";
    EXPECT_DOUBLE_EQ(scaleY, std::fabs(device.GetYScale()));
    // Converting a pixel of the drawing rectangle there and back lands on the pixel.
    for (int pixel : {1, c.width / 3, c.width - 2}) {
      // The trip starts from a pixel because many drawing units can share one, so a trip from
      // units could not be held to the same tolerance. Pixels 1 and width - 2 are the first and
      // last inside the margin.
      const int32_t x = device.PixelToWorldX(pixel);
      EXPECT_NEAR(device.WorldToPixelX(x), pixel, 1.0);
    }
  }
}

TEST(DisplayDevice, ThresholdsNeverFallBelowOneUnit)
{
  cDisplayDevice device;
  // One unit on three pixels: one pixel per unit.
  device.SetViewport(5, 5, 5, 5, 3, 3);
  EXPECT_DOUBLE_EQ(device.GetXScale(), 1.0);
  EXPECT_EQ(device.GetOnePixel(), 1);
  // Ten pixels per unit: a pixel is smaller than a unit, and still counts as one.
  device.SetViewport(0, 0, 9, 9, 102, 102);
  EXPECT_EQ(device.GetOnePixel(), 1);
  // Three pixels are 0.3 units here, so without the lower bound of one unit the threshold would
  // round to zero. Longer distances follow the scale: 2000 / 10 = 200 and 20 / 10 = 2.
  EXPECT_EQ(device.GetThreePixels(), 1);
  EXPECT_EQ(device.GetTwoThousandPixels(), 200);
  EXPECT_EQ(device.PixelsToLength(20), 2);
}

TEST(DisplayDevice, MappingScalesOffsetsAndRounding)
{
  // The default view: 1001 units across 998 pixels inside the margin.
  cDisplayDevice device;
  device.SetViewport(0, 0, 1000, 1000, 1000, 1000);
  EXPECT_DOUBLE_EQ(device.GetXScale(), 998.0 / 1001.0);
  EXPECT_DOUBLE_EQ(device.GetYScale(), -998.0 / 1001.0);
  int offsetX, offsetY;
  device.GetOffset(offsetX, offsetY);
  // The offsets are the pixel of drawing position (0, 0): column 1, just inside the left margin,
  // and row 999, which is the height less one.
  EXPECT_EQ(offsetX, 1);
  EXPECT_EQ(offsetY, 999);
  for (tPoint p : {tPoint(0, 0), tPoint(500, 250), tPoint(1000, 999)}) {
    EXPECT_EQ(device.PixelToWorldX(device.WorldToPixelX(p.x)), p.x);
    EXPECT_EQ(device.PixelToWorldY(device.WorldToPixelY(p.y)), p.y);
  }

  // Conversions that end on a half go away from zero.
  struct Case {
    const char* what;
    int32_t x2;   // the view is (0, 0)-(x2, x2)
    int pixels;   // on pixels x pixels
    // The member pointer lets one table drive the scaling and unscaling of both axes. They work
    // with the magnitude of the scale: UnscaleY(5) gives +3 although the y scale is negative.
    int (cDisplayDevice::*convert)(int);
    int argument, expected;
  } cases[] = {
    {"unscale 1.5", 9, 22, &cDisplayDevice::UnscaleX, 3, 2},
    {"unscale -1.5", 9, 22, &cDisplayDevice::UnscaleX, -3, -2},
    {"unscale y 2.5", 9, 22, &cDisplayDevice::UnscaleY, 5, 3},
    {"scale 1.5", 19, 12, &cDisplayDevice::ScaleX, 3, 2},
    {"scale -1.5", 19, 12, &cDisplayDevice::ScaleX, -3, -2},
    {"scale y 2.5", 19, 12, &cDisplayDevice::ScaleY, 5, 3},
  };
  // Ten units on 20 pixels are two pixels a unit, so UnscaleX(3) is 1.5 and becomes 2; twenty
  // units on 10 pixels are half a pixel a unit, so ScaleX(3) is 1.5 as well. The -1.5 cases rule
  // out adding a half and rounding down, which gives -1, and the 2.5 cases rule out rounding to
  // even, which gives 2.
  for (const Case& c : cases) {
    device.SetViewport(0, 0, c.x2, c.x2, c.pixels, c.pixels);
    EXPECT_EQ((device.*c.convert)(c.argument), c.expected) << c.what;
  }
  // Two pixels per unit, x from pixel 1 and y from pixel 21 upwards.
  device.SetViewport(0, 0, 9, 9, 22, 22);
  // Pixel 2 is (2 - 1) / 2 = 0.5 units, rounded to 1, and pixel 0 is -0.5, rounded to -1. For y
  // the sign turns: row 20 is (20 - 21) / -2 = 0.5, again 1.
  EXPECT_EQ(device.PixelToWorldX(2), 1);
  EXPECT_EQ(device.PixelToWorldX(0), -1);
  EXPECT_EQ(device.PixelToWorldY(20), 1);
  EXPECT_EQ(device.PixelToWorldY(22), -1);
}

TEST(DisplayDevice, TinyAreasKeepAPositiveScale)
{
  // Two pixels leave no room inside the margin, one pixel less than none: the picture
  // must neither collapse nor turn over.
  for (int pixels : {1, 2}) {
    cDisplayDevice device;
    device.SetViewport(0, 0, 1000, 1000, pixels, pixels);
    EXPECT_GT(device.GetXScale(), 0) << pixels;
    EXPECT_LT(device.GetYScale(), 0) << pixels;
    EXPECT_LT(device.WorldToPixelX(0), device.WorldToPixelX(1000)) << "left stays left";
    EXPECT_GT(device.WorldToPixelY(0), device.WorldToPixelY(1000)) << "up stays up";
    EXPECT_GE(device.GetOnePixel(), 1);
    EXPECT_GT(device.PixelsToLength(1), 0);
    EXPECT_GT(device.UnscaleX(1), 0);
    // The way back divides by the scale, so a scale of zero or close to it would throw this
    // position out of the integer range.
    const int32_t x = device.PixelToWorldX(0);
    EXPECT_GT(x, -2000000) << "a finite drawing position";
  }
}

TEST(DrawWindow, ViewIsShownAsRequestedWithoutASurfaceAndWidenedToTheSurface)
{
  cScopedSetting limit(QStringLiteral("Interface.LimitZoomFactor"), QStringLiteral("1"));
  cDrawWindow window;
  // The window takes its edges as left, right, bottom, top, whereas cBox takes two corners; the
  // comparisons below reorder them.
  window.SetViewArea(-32000000, 32000000, -16000000, 16000000);
  int32_t left, right, bottom, top;
  window.GetViewRect(left, right, bottom, top);
  EXPECT_EQ(cBox(left, bottom, right, top), cBox(-32000000, -16000000, 32000000, 16000000));

  // On a square surface the wide view grows upwards and downwards, by one pixel more on
  // every side.
  cDisplayDevice device;
  window.SetDisplayDevice(&device);
  // Inside the margin 640 pixels span the 64000000 units of width, about 100000 units a pixel. At
  // the same scale the square surface needs 64000000 units of height as well, twice what was
  // requested.
  window.SetSurfaceSize(642, 642);
  window.GetViewRect(left, right, bottom, top);
  const int32_t pixel = device.PixelsToLength(1);
  EXPECT_NEAR(left, -32000000 - pixel, pixel);
  EXPECT_NEAR(right, 32000000 + pixel, pixel);
  // Bottom and top get a wider tolerance than left and right because they are computed from the
  // surface's proportions and not taken from the request.
  EXPECT_NEAR(bottom, -32000000 - pixel, 2 * pixel);
  EXPECT_NEAR(top, 32000000 + pixel, 2 * pixel);
  // The window must pass the widened area on to the device, not the requested one.
  EXPECT_EQ(device.visibleBox, window.GetVisibleArea());
  // The requested view itself stays.
  int32_t x1, x2, y1, y2;
  window.GetViewArea(x1, x2, y1, y2);
  EXPECT_EQ(cBox(x1, y1, x2, y2), cBox(-32000000, -16000000, 32000000, 16000000));

  // The pointer in the middle of the surface is the middle of the view.
  window.SetCursorPosition(321, 321, true);
  const tPoint middle = window.GetCursorDrawingPosition();
  EXPECT_NEAR(middle.x, 0, pixel);
  EXPECT_NEAR(middle.y, 0, pixel);
  // The device is declared after the window and so destroyed before it; detaching it here keeps
  // the window from holding a pointer to a dead device.
  window.SetDisplayDevice(nullptr);
}

TEST(DrawWindow, ZoomLimitsKeepOneMillimetreOnTheLongerSide)
{
  struct Case {
    const char* limit;
    int width, height;
    // Half extents expected after asking for the smallest view; 0 marks a side the limit leaves
    // alone. With the limit on, the longer side of the surface gets 2 * 160000 = 320000 units, one
    // millimetre, and the shorter one keeps its 1. With it off, both sides stop at 2 * 50 = 100
    // units.
    int32_t halfWidth, halfHeight;
  } cases[] = {
    {"1", 800, 400, 160000, 0},
    {"1", 400, 800, 0, 160000},
    {"0", 800, 400, 50, 50},
  };
  for (const Case& c : cases) {
    cScopedSetting limit(QStringLiteral("Interface.LimitZoomFactor"), QString::fromLatin1(c.limit));
    cDrawWindow window;
    window.SetSurfaceSize(c.width, c.height);
    window.SetViewSize(1, 1);
    int32_t x1, x2, y1, y2;
    window.GetViewArea(x1, x2, y1, y2);
    EXPECT_EQ(x2, std::max(1, c.halfWidth)) << c.limit << " " << c.width;
    EXPECT_EQ(y2, std::max(1, c.halfHeight)) << c.limit << " " << c.width;
    window.SetViewSize(700000000, 700000000);
    window.GetViewArea(x1, x2, y1, y2);
    // The upper bound holds whether the zoom limit is on or off.
    EXPECT_EQ(x2, DrawingAreaLimit);
  }
}

TEST(DrawWindow, MarkIsTheOriginWhileHidden)
{
  cDrawWindow window;
  // Starting from -1 shows that GetMark writes zeros and does not just leave its arguments alone.
  int32_t x = -1, y = -1;
  window.GetMark(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(0, 0));
  window.SetMark(320000, 640000);
  window.GetMark(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(320000, 640000));
  // Toggling hides the mark but must keep its position, since the second toggle brings back
  // (320000, 640000) without another SetMark.
  window.ToggleMark();
  window.GetMark(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(0, 0)) << "whatever position it last had";
  window.ToggleMark();
  window.GetMark(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(320000, 640000));
}

namespace DrawWindowTest {

// A window showing a board with a single wire 1 mm long. The member order counts: answers is built
// first and destroyed last, so it is in place for the lifetime of the other two, and the window
// goes before the drawing it points to.
struct tShownBoard {
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  oWire* wire = new oWire();
  tShownBoard()
  {
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    wire->Set(0, 0, 320000, 0, 10000, 1, 0);
    drawing.GetBoard()->Add(wire);
    window.SetDrawing(&drawing);
  }
  ~tShownBoard()
  {
    // Detaching comes before the check, so a message raised by it is caught too.
    window.SetDrawing(nullptr);
    // A destructor cannot use the ASSERT macros, which return from the function; EXPECT records
    // the failure and lets the members be destroyed as usual.
    EXPECT_EQ(answers.Texts().join(QStringLiteral("|")).toStdString(), "");
  }
};

} // namespace DrawWindowTest

using namespace DrawWindowTest;

// The window keeps one group in three roles at once: pseudo object, tracked object and highlight.
// Destroying the group by either route must clear all three, or the next repaint would follow a
// dangling pointer.
TEST(DrawWindow, ForgetsAGroupThatIsDestroyedWhileItShowsIt)
{
  for (bool throughDrawing : {false, true}) {
    SCOPED_TRACE(throughDrawing ? "the drawing replaces its group" : "deleted directly");
    tShownBoard board;
    // Groups built from this wire are deleted and the wire is then used in new ones, so the test
    // relies on a group not destroying its members.
    auto* group = new oGroup(board.wire, false);
    cTransformation moved(cRotation(), 1000, 0);
    board.window.SetPseudoObject(group, false, true, moved, true);
    board.window.SetTrackedObject(group, moved, true);
    board.window.SetHighlightObject(group, 1);
    // Created while the first group is alive, so the two addresses differ. Created later, it might
    // get the freed address, and the checks could not tell the groups apart.
    auto* other = new oGroup(board.wire, false);
    ASSERT_EQ(board.window.GetPseudoObject(), group);
    EXPECT_EQ(board.window.GetCursorShape(), int(Qt::SizeAllCursor));
    if (throughDrawing) {
      // The drawing takes over the group, and setting a null group destroys it; from then on the
      // pointer is only good for nothing but the null checks below.
      board.drawing.SetGroup(group);
      board.drawing.SetGroup(nullptr);
    } else {
      delete group;
    }
    EXPECT_EQ(board.window.GetPseudoObject(), nullptr);
    EXPECT_EQ(board.window.GetTrackedObject(), nullptr);
    EXPECT_EQ(board.window.GetHighlightObject(), nullptr);
    EXPECT_EQ(board.window.GetCursorShape(), int(Qt::CrossCursor));
    // Another group the canvas shows stays shown until it goes too.
    board.window.SetTrackedObject(other, IdentityTransformation, false);
    // Destroying a group the window does not show must leave the tracked one alone; forgetting is
    // by identity, not on any group's end.
    oGroup* unrelated = new oGroup(board.wire, false);
    delete unrelated;
    EXPECT_EQ(board.window.GetTrackedObject(), other);
    delete other;
    EXPECT_EQ(board.window.GetTrackedObject(), nullptr);
  }
}

TEST(DrawWindow, PseudoObjectOutlinesItsBoxOnRequest)
{
  tShownBoard board;
  // The second flag asks for the box. With the identity transformation the band equals the wire's
  // own bounding box.
  board.window.SetPseudoObject(board.wire, false, true, IdentityTransformation, false);
  EXPECT_EQ(board.window.GetRubberBand(), board.wire->GetBoundingBox());
  EXPECT_FALSE(board.window.IsRubberBandWithLine());
  board.window.SetPseudoObject(board.wire, false, false, IdentityTransformation, false);
  EXPECT_EQ(board.window.GetRubberBand(), cBox(0, 0, 0, 0)) << "no box asked for: the band is cleared";
  board.window.SetPseudoObject(board.wire, false, true, IdentityTransformation, true);
  // The null argument names no particular object, and the pseudo object goes together with its
  // band.
  board.window.RemoveOverlayObject(nullptr);
  EXPECT_EQ(board.window.GetPseudoObject(), nullptr);
  EXPECT_EQ(board.window.GetRubberBand(), cBox(0, 0, 0, 0));
}

TEST(DrawWindow, ShowLayersShowsDefinedLayersOfTheSet)
{
  tShownBoard board;
  cLayerInfo& table = board.drawing.GetSettings().GetLayerInfo();
  table.flags[1] = 0x01;   // defined, hidden
  table.flags[16] = 0x0F;  // shown
  table.flags[200] = 0x00; // not defined
  // Resets the request count, so that what is counted below comes from ShowLayers alone.
  board.window.ClearPendingRepaint();
  board.window.ShowLayers(cLayerSet({1, 16, 200, cLayerSet::BSEND}));
  EXPECT_TRUE(table.IsShown(1));
  EXPECT_TRUE(table.IsShown(16));
  // A set may name layers the drawing lacks; showing them must not define them.
  EXPECT_EQ(table.flags[200], 0x00);
  EXPECT_GT(board.window.GetRepaintRequests(), 0);
  // Nothing to show: nothing is repainted.
  board.window.ClearPendingRepaint();
  board.window.ShowLayers(cLayerSet({1, 16, cLayerSet::BSEND}));
  EXPECT_EQ(board.window.GetRepaintRequests(), 0);
}

// ---------------------------------------------------------------------------------
// The marker rectangle of the errors window, painted on a picture.

namespace drawwindow_marker_test {

// A screen device that paints on a picture: its thin lines white, findings filled in
// the colour of their layer.
class tPictureDevice : public cDisplayDevice
{
public:
  // White one-pixel lines on black can be tested by exact colour, as QPainter does not antialias
  // shapes unless told to. The painter stays open on the picture for the device's whole life.
  tPictureDevice(int width, int height) : picture(width, height, QImage::Format_RGB32)
  {
    picture.fill(Qt::black);
    painter.begin(&picture);
    painter.setPen(QPen(Qt::white, 1));
  }
  ~tPictureDevice() override { painter.end(); }
  bool IsScreen() override { return true; }
  // The same colour for every layer, so the test can recognise a finding's fill without knowing
  // its layer.
  void GetLayerColor(QColor& colour, int) override { colour = QColor(200, 40, 40); }
  void DrawDeviceLine(int x1, int y1, int x2, int y2) override { painter.drawLine(x1, y1, x2, y2); }
  void FillConvexPolygon(const cContour* contour, uint16_t, int, const QColor& colour) override
  {
    QPolygonF polygon;
    // Contour points are drawing coordinates and go through this device's own mapping, so the
    // viewport must be set before anything is filled.
    for (int32_t i = 0; i < contour->GetCount(); ++i) {
      const tPoint p = contour->GetPoint(i);
      polygon << QPointF(WorldToPixelX(p.x), WorldToPixelY(p.y));
    }
    // The fill needs no pen and a brush; restoring brings back the white pen that the marker's
    // lines are drawn with afterwards.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
    painter.restore();
  }
  bool IsWhite(int x, int y) const { return picture.pixelColor(x, y) == QColor(Qt::white); }
  bool IsBlack(int x, int y) const { return picture.pixelColor(x, y) == QColor(Qt::black); }

  // Declared before the painter, so that the painter is destroyed first and never outlives the
  // image it paints on.
  QImage picture;
  QPainter painter;
};

} // namespace drawwindow_marker_test

TEST(DrawWindow, TheMarkerRectangleFramesTheFindingItMarks)
{
  using drawwindow_marker_test::tPictureDevice;
  // The error list is a single object shared by the whole process, so it is emptied before and
  // after the test.
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  QFile fixture(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/clearance.brd"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(QString::fromUtf8(fixture.readAll()));
  ASSERT_TRUE(loaded.Board());
  // Declared after the loaded board and therefore destroyed before the drawing it shows, which is
  // not detached here.
  cDrawWindow window;
  window.SetDrawing(loaded.drawing.get());
  tPictureDevice device(402, 302);
  window.SetDisplayDevice(&device);
  window.SetSurfaceSize(402, 302);
  // 2 mm to 8 mm along the wires, the gap between them in the middle.
  window.SetViewArea(640000, 2560000, -576000, 864000);
  {
    // The limits span the full integer range, so the whole board is checked. The run ends with
    // this block; its findings stay in the shared list.
    cDrcRun run(loaded.drawing->GetDesignRules(), loaded.drawing.get(),
                loaded.drawing->GetSettings().GetLayerInfo().flags, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    ASSERT_TRUE(run.Run());
  }
  ASSERT_EQ(list.GetErrorCount(false), 1);
  int32_t left, bottom, right, top;
  list.GetError(0)->GetBoardArea(left, bottom, right, top);
  window.SetMarkerRectangle(left, bottom, right, top);
  window.DrawErrorOverlay(device, window.GetVisibleArea());
  window.DrawMarkerRectangle(device);
  device.picture.save(QStringLiteral(KELVO_SCREENSHOT_DIR "/marker-rectangle.png"));

  // The finding runs past both sides of the view; its upper and lower edges are
  // framed one and two pixels outside.
  const int middle = 201;
  // The larger drawing y gives the smaller row, so upper is less than lower.
  const int upper = int(std::lround(device.WorldToPixelY(top)));
  const int lower = int(std::lround(device.WorldToPixelY(bottom)));
  // Keeps the row halfway between the edges clear of both, so that the fill can be sampled there.
  ASSERT_LT(upper + 3, lower);
  for (int row : {upper - 1, upper - 2, lower + 1, lower + 2})
    EXPECT_TRUE(device.IsWhite(middle, row)) << row;
  EXPECT_TRUE(device.IsBlack(middle, upper - 4));
  EXPECT_TRUE(device.IsBlack(middle, lower + 4));
  EXPECT_EQ(device.picture.pixelColor(middle, (upper + lower) / 2), QColor(200, 40, 40)) << "the finding inside";

  // Without a marker nothing is framed.
  tPictureDevice clean(402, 302);
  window.SetDisplayDevice(&clean);
  // An all-zero rectangle stands for no marker.
  window.SetMarkerRectangle(0, 0, 0, 0);
  window.DrawMarkerRectangle(clean);
  for (int row : {upper - 1, lower + 1})
    EXPECT_TRUE(clean.IsBlack(middle, row));
  // Both devices are destroyed before the window, so the window must let go of the last one first.
  window.SetDisplayDevice(nullptr);
  list.ClearErrors(true);
  // The shared list outlives this test's window and must not keep a pointer to it.
  list.SetWindow(nullptr);
}

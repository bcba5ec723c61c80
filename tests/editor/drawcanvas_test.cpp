// The canvas as a widget: its view, zoom and scroll bars, what it paints, and how it
// turns the mouse into queue entries. The canvas is never shown; it gets a fixed
// surface size, and synthetic events go to its surface.
#include "commands/commands.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/layerbuffers.h"
#include "editor/palettes.h"
#include "geometry/units.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "Document/DocumentSelection.h"
#include "model/drawfile.h"
#include "model/o_elemen.h"
#include "model/o_grid.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_group.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "scoped_setting.h"
#include "file_contents.h"
#include "screenshot.h"
#include "seeded_board.h"
#include "settings.h"
#include "model/dflayers.h"

#include "../model/board_file.h"
#include "../model/recording_device.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace DrawCanvasTest {

constexpr int32_t OneMm = 320000;

// The board fixture of the model tests, shown on a canvas of the size given.
struct tCanvasBoard {
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded;
  cDrawWindow canvas;
  std::vector<std::unique_ptr<cEvent>> entries;

  explicit tCanvasBoard(int width = 800, int height = 600)
  {
    QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    loaded = BoardFileTest::LoadBoard(QString::fromUtf8(file.readAll()));
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    canvas.SetSurfaceSize(width, height);
    canvas.SetDrawing(loaded.drawing.get());
    QObject::connect(&canvas, &cDrawWindow::MouseEvent, [this](cEvent* entry) { entries.emplace_back(entry); });
  }
  ~tCanvasBoard() { canvas.SetDrawing(nullptr); }

  oDrawing& Drawing() { return *loaded.drawing; }
  QWidget* Surface() { return canvas.GetSurface(); }
  int32_t HalfWidth()
  {
    int32_t x1, x2, y1, y2;
    canvas.GetViewArea(x1, x2, y1, y2);
    return int32_t((int64_t(x2) - x1) / 2);
  }
  tPoint Centre()
  {
    int32_t x1, x2, y1, y2;
    canvas.GetViewArea(x1, x2, y1, y2);
    return tPoint(int32_t((int64_t(x1) + x2) / 2), int32_t((int64_t(y1) + y2) / 2));
  }
  // The surface pixel of a drawing point.
  QPoint SurfacePixel(int32_t x, int32_t y)
  {
    return QPoint(RoundToInt(canvas.WorldToPixelX(x)) - canvas.GetHorizontalPosition(),
                  RoundToInt(canvas.WorldToPixelY(y)) - canvas.GetVerticalPosition());
  }
  tPoint DrawingPoint(const QPoint& surface)
  {
    return tPoint(canvas.PixelToWorldX(surface.x() + canvas.GetHorizontalPosition()),
                  canvas.PixelToWorldY(surface.y() + canvas.GetVerticalPosition()));
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPoint& at,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(Surface()->mapToGlobal(at)), button, buttons,
                      modifiers);
    QApplication::sendEvent(Surface(), &event);
  }
  void Wheel(const QPoint& at, int delta)
  {
    QWheelEvent event(QPointF(at), QPointF(Surface()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt hands synthetic wheel events to no parent: straight to the canvas, whose
    // surface lies at its top-left corner.
    QApplication::sendEvent(&canvas, &event);
  }
  std::vector<QEvent::Type> EntryTypes() const
  {
    std::vector<QEvent::Type> types;
    for (const auto& entry : entries)
      types.push_back(entry->GetMouseEvent()->type());
    return types;
  }
};

// A board of 50 by 30 mm with a cut-out of 4 by 4 mm around (12, 22), or without
// any outline.
struct tOutlinedBoard {
  cMessageAnswers answers;
  oDrawing drawing;
  explicit tOutlinedBoard(bool outline)
  {
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    if (!outline)
      return;
    const auto rectangle = [this](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      const tPoint corners[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
      for (int i = 0; i < 4; ++i) {
        oWire* wire = new oWire();
        const tPoint a = corners[i], b = corners[(i + 1) % 4];
        wire->Set(a.x, a.y, b.x, b.y, 0, 20, 0);
        drawing.GetBoard()->Add(wire);
      }
    };
    rectangle(0, 0, 50 * OneMm, 30 * OneMm);
    rectangle(10 * OneMm, 20 * OneMm, 14 * OneMm, 24 * OneMm);
  }
};

QByteArray Hash(const QImage& image)
{
  return QCryptographicHash::hash(
    QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())),
    QCryptographicHash::Sha1);
}

// An object without extent at one point, like a hole of no size.
class tPointObject : public oAnyPseudo
{
public:
  tPointObject(int32_t x, int32_t y) : m_x(x), m_y(y) {}
  void GetCenter(int32_t& x, int32_t& y) const override
  {
    x = m_x;
    y = m_y;
  }

private:
  int32_t m_x, m_y;
};

} // namespace DrawCanvasTest

using namespace DrawCanvasTest;

TEST(CanvasView, ZoomLimitsCentreClampAndFits)
{
  cScopedSetting limit("Interface.LimitZoomFactor", "1");
  // The zoom limit keeps 1 mm across the wider side; the other side follows the
  // surface's proportions.
  {
    tCanvasBoard board(800, 600);
    board.canvas.SetViewSize(10, 10);
    int32_t x1, x2, y1, y2;
    board.canvas.GetViewArea(x1, x2, y1, y2);
    EXPECT_EQ(x2 - board.Centre().x, 160000);
    EXPECT_EQ(y2 - board.Centre().y, 10);
    int32_t left, right, bottom, top;
    board.canvas.GetViewRect(left, right, bottom, top);
    EXPECT_GE(right - left, 320000) << "at least 1 mm across";
    EXPECT_NEAR(double(top - bottom) / (right - left), 600.0 / 800.0, 0.01) << "the height follows the width";
  }
  // The centre is clamped to the drawing area and told.
  {
    tCanvasBoard board;
    std::vector<int> told;
    QObject::connect(&board.canvas, &cDrawWindow::ViewChanged,
                     [&told](int x1, int y1, int x2, int y2) { told = {x1, y1, x2, y2}; });
    board.canvas.SetViewCenter(-700000000, 0);
    EXPECT_EQ(board.Centre().x, -640000000);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ((int64_t(told[0]) + told[2]) / 2, -640000000);
  }
  // A drawing without anything to show fits one square inch with a fiftieth around it.
  {
    cDrawWindow canvas;
    oDrawing empty;
    canvas.SetSurfaceSize(400, 400);
    canvas.SetDrawing(&empty);
    canvas.FitDrawing(false);
    EXPECT_EQ(canvas.GetExtents(), cBox(-162560, -162560, 8128000 + 162560, 8128000 + 162560));
    canvas.SetDrawing(nullptr);
  }
}

namespace DrawCanvasTest {

// The first object below the root (the root itself included) that the test accepts.
oAny* FirstBelow(oAny* root, const std::function<bool(oAny*)>& accept)
{
  if (!root || accept(root))
    return root;
  for (cObjectList* list : root->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oAny* found = FirstBelow(child, accept))
        return found;
  return nullptr;
}

oSheet* FirstSheet(oDrawing& drawing)
{
  return drawing.GetSchematic() ? drawing.GetSchematic()->GetSheet(1) : nullptr;
}

struct tView {
  tPoint centre;
  int32_t halfWidth = 0, halfHeight = 0;
  bool operator==(const tView& other) const
  {
    return centre == other.centre && halfWidth == other.halfWidth && halfHeight == other.halfHeight;
  }
};

std::ostream& operator<<(std::ostream& stream, const tView& view)
{
  return stream << "(" << view.centre.x << " " << view.centre.y << ") +-" << view.halfWidth << " " << view.halfHeight;
}

tView ViewOf(cDrawWindow& canvas)
{
  int32_t x1, x2, y1, y2;
  canvas.GetViewArea(x1, x2, y1, y2);
  return {tPoint(int32_t((int64_t(x1) + x2) / 2), int32_t((int64_t(y1) + y2) / 2)), int32_t((int64_t(x2) - x1) / 2),
          int32_t((int64_t(y2) - y1) / 2)};
}

// The view that shows the box at half the view's size.
tView HalfFilledBy(const cBox& box)
{
  return {tPoint(box.GetCenterX(), box.GetCenterY()), RoundToInt((double(box.right) - box.left) / 1.0),
          RoundToInt((double(box.top) - box.bottom) / 1.0)};
}

} // namespace DrawCanvasTest

TEST(CanvasView, ZoomToObjectsShowsElementsWholeAndPinsAndLabelsByTheirOwnPlace)
{
  cMessageAnswers answers;
  // A resistor's pin 2 lies 5.08 mm right of its gate at (12.7 25.4).
  const tPoint pin2(RoundToInt(17.78 * OneMm), RoundToInt(25.4 * OneMm));
  const cBox aroundPin2(pin2.x - 812800, pin2.y - 812800, pin2.x + 812800, pin2.y + 812800);
  struct tCase {
    const char* what;
    const char* file;
    std::function<oAny*(oDrawing&)> object;
    std::function<QMap<const oAny*, oAny*>(oDrawing&, oAny*)> parents;
    std::function<cBox(oAny*)> shown;  // empty box: the view stays
  };
  const auto none = [](oDrawing&, oAny*) { return QMap<const oAny*, oAny*>(); };
  const auto element = [](const char* name) {
    return [name](oDrawing& d) -> oAny* { return d.GetBoard()->FindElement(QLatin1String(name)); };
  };
  const auto whole = [](oAny* object) { return object->GetBoundingBox(); };
  const auto r1 = [](oDrawing& d) { return FirstSheet(d)->FindInstanceByName(QStringLiteral("R1"), QStringLiteral("G$1")); };
  const auto pinRef = [](oDrawing& d) -> oAny* {
    oNet* net = FirstSheet(d)->FindNet(QStringLiteral("N$1"));
    return FirstBelow(net, [](oAny* o) {
      const oPinRef* ref = o->ToPinRef();
      return ref && ref->GetInstance()->GetPart()->GetName() == QLatin1String("R1");
    });
  };
  const auto pin = [&](oDrawing& d) -> oAny* {
    for (oPin* p : r1(d)->GetPins())
      if (p->GetName() == QLatin1String("2"))
        return p;
    return nullptr;
  };
  const auto ofR1 = [&](oDrawing& d, oAny* object) { return QMap<const oAny*, oAny*>{{object, r1(d)}}; };
  const tCase cases[] = {
    {"an element without attributes", "design.brd", element("R1"), none, whole},
    {"a turned element", "design.brd", element("Q1"), none, whole},
    {"a pin reference at its instance", "design.sch", pinRef, ofR1, [&](oAny*) { return aroundPin2; }},
    {"a pin reference without its instance", "design.sch", pinRef, none, [](oAny*) { return cBox(); }},
    {"a pin at its instance", "design.sch", pin, ofR1, [&](oAny*) { return aroundPin2; }},
    {"a label without its wiring", "labels.sch",
     [](oDrawing& d) { return FirstBelow(FirstSheet(d), [](oAny* o) { return o->ToLabel() != nullptr; }); },
     none, [](oAny* label) { return label->ToLabel()->GetLabelBox(); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(
      QLatin1String(c.file), QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") +
                                                             QLatin1String(c.file))),
      &report));
    ASSERT_TRUE(drawing) << report.toStdString();
    cDrawWindow canvas;
    canvas.SetSurfaceSize(800, 800);
    canvas.SetDrawing(drawing.get());
    canvas.SetViewArea(-400 * OneMm, -200 * OneMm, -400 * OneMm, -200 * OneMm);
    const tView before = ViewOf(canvas);
    oAny* object = c.object(*drawing);
    ASSERT_TRUE(object);
    const cBox box = c.shown(object);
    canvas.ZoomToObjects(object, c.parents(*drawing, object), 0.5);
    const tView after = ViewOf(canvas);
    if (box.IsEmpty()) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(after, HalfFilledBy(box));
    }
    canvas.SetDrawing(nullptr);
  }

  // A container stands for its members: both elements, together.
  QString report;
  std::unique_ptr<oDrawing> board(LoadDrawingFromXml(
    QStringLiteral("design.brd"), QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))),
    &report));
  ASSERT_TRUE(board);
  cDrawWindow canvas;
  canvas.SetSurfaceSize(800, 800);
  canvas.SetDrawing(board.get());
  oContainer container;
  oAny* elementR1 = board->GetBoard()->FindElement(QStringLiteral("R1"));
  oAny* elementQ1 = board->GetBoard()->FindElement(QStringLiteral("Q1"));
  container.Add(elementR1);
  container.Add(elementQ1);
  canvas.ZoomToObjects(&container, {}, 0.5);
  EXPECT_EQ(ViewOf(canvas), HalfFilledBy(elementR1->GetBoundingBox().United(elementQ1->GetBoundingBox())));
  container.Clear();
  canvas.SetDrawing(nullptr);
}

TEST(CanvasView, FitZoomToObjectsAndPanning)
{
  tCanvasBoard board(800, 600);
  // The first fit with keepView fits, since the view is still the initial one; a
  // second one keeps what was chosen since.
  board.canvas.FitDrawing(true);
  const tPoint fitted = board.Centre();
  const cBox outline = board.Drawing().GetBoard()->GetBoundingBox();
  EXPECT_EQ(fitted, tPoint(outline.GetCenterX(), outline.GetCenterY()));
  board.canvas.SetViewCenter(1000000, 1000000);
  board.canvas.FitDrawing(true);
  EXPECT_EQ(board.Centre(), tPoint(1000000, 1000000));
  board.canvas.FitDrawing(false);
  EXPECT_EQ(board.Centre(), fitted);

  struct Case {
    const char* what;
    double fraction;
    double used;
  } cases[] = {
    {"half", 0.5, 0.5},
    {"more than the view", 1.5, 0.97},
    {"none", 0, 0.97},
    {"negative", -2, 0.97},
  };
  // Without the room for track names the wire's box does not follow the zoom.
  TestObjects::tScopedValue<bool> names(OptionVariables.signalNamesOnTraces, false);
  oWire* wire = new oWire();
  wire->Set(0, 0, 20 * OneMm, 0, OneMm / 2, 1, 0);
  board.Drawing().GetBoard()->Add(wire);
  const cBox box = wire->GetBoundingBox();
  for (const Case& c : cases) {
    board.canvas.ZoomToObjects(wire, {}, c.fraction);
    EXPECT_EQ(board.HalfWidth(), RoundToInt((double(box.right) - box.left) / (c.used * 2))) << c.what;
    EXPECT_EQ(board.Centre(), tPoint(box.GetCenterX(), box.GetCenterY())) << c.what;
  }
  // Nothing to contribute keeps the view rather than zooming to the origin.
  oAnyPseudo emptyGroup;
  const tPoint before = board.Centre();
  const int32_t halfWidth = board.HalfWidth();
  board.canvas.ZoomToObjects(&emptyGroup, {}, 0.5);
  EXPECT_EQ(board.Centre(), before);
  EXPECT_EQ(board.HalfWidth(), halfWidth);

  // Panning: a point well inside the extents scrolls the view there; one near the
  // edge recentres on it.
  board.canvas.FitDrawing(false);
  board.canvas.ZoomBy(4);
  board.canvas.Redraw(true);
  const cBox extents = board.canvas.GetExtents();
  const tPoint inside(extents.GetCenterX() + 2 * OneMm, extents.GetCenterY() + OneMm);
  const int hBefore = board.canvas.GetHorizontalPosition();
  board.canvas.PanTo(inside.x, inside.y);
  EXPECT_NE(board.canvas.GetHorizontalPosition(), hBefore) << "scrolled";
  EXPECT_NEAR(board.Centre().x, inside.x, board.canvas.PixelsToLength(3));
  EXPECT_NEAR(board.Centre().y, inside.y, board.canvas.PixelsToLength(3));
  const tPoint edge(extents.left + OneMm / 10, extents.bottom + OneMm / 10);
  board.canvas.PanTo(edge.x, edge.y);
  EXPECT_EQ(board.Centre(), edge) << "recentred";
}

TEST(CanvasView, CollapsedSurfaceKeepsTheView)
{
  struct Case {
    int width, height;
  } cases[] = {{0, 300}, {400, 0}, {0, 0}};
  for (const Case& c : cases) {
    tCanvasBoard board(400, 300);
    board.canvas.FitDrawing(false);
    int32_t left, right, bottom, top;
    board.canvas.GetViewRect(left, right, bottom, top);
    const double scale = board.canvas.GetXScale();
    board.canvas.SetSurfaceSize(c.width, c.height);
    board.canvas.Redraw(true);
    EXPECT_EQ(board.canvas.GetXScale(), scale) << c.width << "x" << c.height << ": no new mapping";
    EXPECT_TRUE(std::isfinite(board.canvas.GetYScale()));
    int32_t x1, x2, y1, y2;
    board.canvas.GetViewArea(x1, x2, y1, y2);
    EXPECT_EQ(board.canvas.GetVisibleArea(), cBox(x1, y1, x2, y2)) << "the view as requested";
  }
}

TEST(CanvasWheel, OneStepPerEventAndThePointUnderThePointerStays)
{
  struct Case {
    const char* setting;
    int delta;
    double factor; // the half width is divided by it
  } cases[] = {
    {"1.2", -240, 1 / 1.2},
    {"1.2", 120, 1.2},
    {"-1.2", 120, 1 / 1.2},
    {"2", 480, 2},
  };
  for (const Case& c : cases) {
    cScopedSetting zoom("Interface.MouseWheelZoom", c.setting);
    tCanvasBoard board(800, 600);
    board.canvas.FitDrawing(false);
    board.canvas.Redraw(true);
    const QPoint at(600, 150);
    const tPoint under = board.DrawingPoint(at);
    const int32_t before = board.HalfWidth();
    board.Wheel(at, c.delta);
    EXPECT_NEAR(board.HalfWidth(), before / c.factor, 1) << c.setting << " " << c.delta;
    const QPoint after = board.SurfacePixel(under.x, under.y);
    EXPECT_LE(std::abs(after.x() - at.x()), 1) << c.setting << " " << c.delta;
    EXPECT_LE(std::abs(after.y() - at.y()), 1) << c.setting << " " << c.delta;
  }
  // With 0 the wheel scrolls: a notch moves the bar by 1.2 single steps.
  cScopedSetting zoom("Interface.MouseWheelZoom", "0");
  tCanvasBoard board(800, 600);
  board.canvas.FitDrawing(false);
  board.canvas.ZoomBy(8);
  board.canvas.Redraw(true);
  QScrollBar* bar = board.canvas.GetVerticalBar();
  bar->setValue((bar->minimum() + bar->maximum()) / 2);
  const int value = bar->value(), step = bar->singleStep();
  ASSERT_GT(step, 1);
  const int32_t halfWidth = board.HalfWidth();
  board.Wheel(QPoint(100, 100), -120);
  EXPECT_EQ(bar->value(), value + 120 * step / 100);
  EXPECT_EQ(board.HalfWidth(), halfWidth);
}

TEST(CanvasInput, MiddleButtonPansAndClicks)
{
  struct Case {
    const char* what;
    int drag;
    std::vector<QEvent::Type> emitted;
  } cases[] = {
    {"drag of 30 pixels", 30, {QEvent::MouseButtonPress}},
    {"click", 0, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}},
  };
  for (const Case& c : cases) {
    tCanvasBoard board(800, 600);
    board.canvas.FitDrawing(false);
    board.canvas.ZoomBy(4);
    board.canvas.Redraw(true);
    const QPoint start(300, 300), end(300 + c.drag, 300);
    const tPoint grabbed = board.DrawingPoint(start);
    board.Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, start);
    if (c.drag)
      board.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, end);
    board.Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, end);
    EXPECT_EQ(board.EntryTypes(), c.emitted) << c.what;
    // The drawing moved with the pointer.
    const QPoint now = board.SurfacePixel(grabbed.x, grabbed.y);
    EXPECT_LE(std::abs(now.x() - end.x()), 1) << c.what;
    EXPECT_EQ(now.y(), start.y()) << c.what;
  }
}

TEST(CanvasInput, EntriesCarryCanvasPixels)
{
  tCanvasBoard board(800, 600);
  board.canvas.FitDrawing(false);
  board.canvas.ZoomBy(4);
  board.canvas.Redraw(true);
  board.canvas.GetHorizontalBar()->setValue(board.canvas.GetHorizontalBar()->value() + 37);
  board.canvas.GetVerticalBar()->setValue(board.canvas.GetVerticalBar()->value() + 21);
  const int h = board.canvas.GetHorizontalPosition(), v = board.canvas.GetVerticalPosition();
  ASSERT_NE(h, 0);
  board.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(50, 60), Qt::ShiftModifier);
  // Back and forward buttons: the press is ignored, the release counts.
  board.Mouse(QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, QPoint(70, 80));
  board.Mouse(QEvent::MouseButtonRelease, Qt::BackButton, Qt::NoButton, QPoint(70, 80));
  ASSERT_EQ(board.entries.size(), 2u);
  const cEvent& press = *board.entries[0];
  EXPECT_EQ(press.code, int(evMouse));
  EXPECT_EQ(press.x, 50 + h);
  EXPECT_EQ(press.y, 60 + v);
  EXPECT_EQ(press.flags, uint32_t(Qt::ShiftModifier));
  EXPECT_EQ(press.extra, 0);
  EXPECT_EQ(press.GetMouseEvent()->button(), Qt::LeftButton);
  EXPECT_EQ(press.GetMouseEvent()->type(), QEvent::MouseButtonPress);
  EXPECT_EQ(board.entries[1]->GetMouseEvent()->type(), QEvent::MouseButtonRelease);
  EXPECT_EQ(board.entries[1]->x, 70 + h);

  // A move outside the surface emits nothing but still moves the crosshair.
  board.canvas.SetLargeCursor(true);
  board.entries.clear();
  board.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(200, 100));
  EXPECT_EQ(board.entries.size(), 1u);
  board.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(900, 100));
  EXPECT_EQ(board.entries.size(), 1u);
  EXPECT_EQ(board.canvas.GetCrosshairPosition(), QPoint(900, 100));
}

TEST(CanvasInput, CoordinateTextsAndTipPlacement)
{
  tCanvasBoard board(800, 600);
  board.canvas.FitDrawing(false);
  board.canvas.Redraw(true);
  struct Case {
    int multiple;
    bool prefixed;
  } cases[] = {{1, false}, {5, true}};
  for (const Case& c : cases) {
    oGrid& grid = board.Drawing().GetGrid();
    grid.Set(1, c.multiple, unitMm, unitMm, 0.1, unitMm, unitMm);
    QString coordinates, relative;
    board.canvas.GetCoordinateTexts(300, 300, coordinates, relative, 0);
    EXPECT_EQ(coordinates.startsWith(QStringLiteral("5x ")), c.prefixed) << coordinates.toStdString();
    EXPECT_TRUE(coordinates.contains(QLatin1Char('('))) << coordinates.toStdString();
    EXPECT_TRUE(relative.isEmpty()) << "no mark";
  }
  board.canvas.SetMark(0, 0);
  QString coordinates, relative;
  board.canvas.GetCoordinateTexts(300, 300, coordinates, relative, 0);
  EXPECT_FALSE(relative.isEmpty()) << "relative to the mark";

  // Near the bottom-right corner of the screen the tip goes above and to the left.
  cTipLabel tip(QStringLiteral("Some tip text"), &board.canvas);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint corner = screen.bottomRight() - QPoint(3, 3);
  tip.PlaceTipAt(corner);
  EXPECT_LT(tip.geometry().right(), corner.x());
  EXPECT_LT(tip.geometry().bottom(), corner.y());
  const QPoint middle = screen.center();
  tip.PlaceTipAt(middle);
  EXPECT_EQ(tip.pos(), middle + QPoint(2, 21)) << "below and right when there is room";
  tip.close();
}

TEST(CanvasPainting, DirtyRectanglesMerge)
{
  // Rectangles apart from each other along a row, and their bounding box.
  const auto row = [](size_t count) {
    std::vector<QRect> rects;
    for (size_t i = 0; i < count; ++i)
      rects.push_back(QRect(int(i) * 20, 0, 10, 10));
    return rects;
  };
  const size_t bound = cDrawWindow::MaxDirtyRects;
  struct Case {
    const char* what;
    std::vector<QRect> added;
    std::vector<QRect> list;
  } cases[] = {
    {"apart up to the bound", row(bound), row(bound)},
    {"one more gives the bounding box", row(bound + 1), {QRect(0, 0, int(bound) * 20 + 10, 10)}},
    {"contained", {QRect(0, 0, 100, 100), QRect(10, 10, 20, 20)}, {QRect(0, 0, 100, 100)}},
    {"apart", {QRect(0, 0, 10, 10), QRect(50, 50, 10, 10)}, {QRect(0, 0, 10, 10), QRect(50, 50, 10, 10)}},
    {"bridging two",
     {QRect(0, 0, 10, 10), QRect(50, 0, 10, 10), QRect(5, 0, 50, 5)},
     {QRect(0, 0, 60, 10)}},
  };
  for (const Case& c : cases) {
    tCanvasBoard board(200, 200);
    board.canvas.RenderPicture();
    ASSERT_TRUE(board.canvas.GetDirtyList().empty());
    for (const QRect& rect : c.added)
      board.canvas.AddDirtyRect(rect);
    EXPECT_EQ(board.canvas.GetDirtyList(), c.list) << c.what;
  }
  // Thousands apart, in rows that the later ones cross: the list stays within the bound,
  // its rectangles apart, and every one added lies inside one of them.
  tCanvasBoard board(200, 200);
  board.canvas.RenderPicture();
  std::vector<QRect> added;
  for (int i = 0; i < 5000; ++i) {
    added.push_back(i % 7 == 6 ? QRect(i * 3, i % 50 * 20, 15, 400) : QRect(i * 20 % 9000, i / 450 * 20, 10, 10));
    board.canvas.AddDirtyRect(added.back());
    const std::vector<QRect>& list = board.canvas.GetDirtyList();
    ASSERT_LE(list.size(), bound) << i;
  }
  const std::vector<QRect>& list = board.canvas.GetDirtyList();
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j)
      EXPECT_FALSE(list[i].intersects(list[j])) << i << " " << j;
  for (const QRect& rect : added)
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const QRect& entry) { return entry.contains(rect); }))
      << rect.x() << " " << rect.y();
}

TEST(CanvasPainting, OverlaysLeaveTheBackBufferAlone)
{
  tCanvasBoard board(400, 300);
  board.canvas.FitDrawing(false);
  board.canvas.Redraw(true);
  const QImage first = board.canvas.RenderPicture();
  ASSERT_TRUE(board.canvas.GetBackBuffer());
  const QByteArray rendered = Hash(*board.canvas.GetBackBuffer());
  oWire* wire = new oWire();
  wire->Set(0, 0, 10 * OneMm, 0, OneMm, 1, 0);
  board.Drawing().GetBoard()->Add(wire);
  board.canvas.RenderPicture();
  const QByteArray withWire = Hash(*board.canvas.GetBackBuffer());
  cTransformation placement;
  for (int step = 1; step <= 3; ++step) {
    placement.offsetX = step * 2 * OneMm;
    placement.offsetY = step * OneMm;
    board.canvas.SetTrackedObject(wire, placement, true);
    EXPECT_TRUE(board.canvas.GetDirtyList().empty()) << "moving a tracked object renders nothing";
    const QImage picture = board.canvas.RenderPicture();
    EXPECT_EQ(Hash(*board.canvas.GetBackBuffer()), withWire);
    EXPECT_NE(Hash(picture), withWire) << "the overlay shows in the picture";
  }
  Q_UNUSED(first);
  Q_UNUSED(rendered);

  // Null drops every overlay and the rubber band.
  board.canvas.SetHighlightObject(wire, 1);
  board.canvas.SetPseudoObject(wire, false, true, IdentityTransformation, true);
  EXPECT_FALSE(board.canvas.GetRubberBand() == cBox(0, 0, 0, 0));
  board.canvas.SetTrackedWire(wire, IdentityTransformation);
  board.canvas.RemoveOverlayObject(nullptr);
  EXPECT_EQ(board.canvas.GetTrackedObject(), nullptr);
  EXPECT_EQ(board.canvas.GetHighlightObject(), nullptr);
  EXPECT_EQ(board.canvas.GetPseudoObject(), nullptr);
  EXPECT_EQ(board.canvas.GetTrackedWire(), nullptr);
  EXPECT_TRUE(board.canvas.GetRubberBand() == cBox(0, 0, 0, 0));
}

namespace DrawCanvasTest {

// A new board shown with a dotted grid of 1 mm (alternate 0.1 mm), its snapping alike.
void InitMillimetreDotGrid(oDrawing& drawing)
{
  drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
  oGrid& grid = drawing.GetGrid();
  grid.Set(1, 1, unitMm, unitMm, 0.1, unitMm, unitMm);
  grid.SetDisplay(true);
  grid.SetStyle(1);
  drawing.GetSettings().GetGridSnap().Set(unitMm, unitMm, 1.0, unitMm, unitMm, 0.1);
}

} // namespace DrawCanvasTest

TEST(CanvasPainting, GridShowsFromFivePixelsWithOneDotPerIntersection)
{
  struct Case {
    double pixelsPerMm;
    bool shown;
  } cases[] = {{4.2, false}, {5.3, true}, {12.5, true}};
  for (const Case& c : cases) {
    cDrawWindow canvas;
    oDrawing drawing;
    InitMillimetreDotGrid(drawing);
    canvas.SetSurfaceSize(302, 202);
    canvas.SetDrawing(&drawing);
    const int32_t halfWidth = RoundToInt(150 / c.pixelsPerMm * OneMm);
    const int32_t halfHeight = RoundToInt(100 / c.pixelsPerMm * OneMm);
    canvas.SetViewArea(-halfWidth, halfWidth, -halfHeight, halfHeight);
    canvas.Redraw(true);
    EXPECT_EQ(canvas.IsGridVisible(), c.shown) << c.pixelsPerMm;
    const QImage picture = canvas.RenderPicture();
    const int palette = canvas.GetPaletteType();
    const QRgb dot = PaletteColor(palette, OptionVariables.backgrounds[palette].gridDots, false).rgb();
    int dots = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        dots += picture.pixel(x, y) == dot;
    if (!c.shown) {
      EXPECT_EQ(dots, 0) << c.pixelsPerMm;
      continue;
    }
    // Every whole millimetre in sight, once.
    const auto count = [](int32_t low, int32_t high) {
      return int(std::floor(double(high) / OneMm) - std::ceil(double(low) / OneMm)) + 1;
    };
    int32_t left, right, bottom, top;
    canvas.GetViewRect(left, right, bottom, top);
    const int columns = count(canvas.PixelToWorldX(canvas.GetHorizontalPosition()),
                              canvas.PixelToWorldX(canvas.GetHorizontalPosition() + picture.width() - 1));
    const int rows = count(canvas.PixelToWorldY(canvas.GetVerticalPosition() + picture.height() - 1),
                           canvas.PixelToWorldY(canvas.GetVerticalPosition()));
    EXPECT_NEAR(dots, columns * rows, columns + rows) << c.pixelsPerMm;
    EXPECT_GT(dots, 0);
    canvas.SetDrawing(nullptr);
  }
  // A step below one internal unit draws nothing instead of never advancing.
  cDrawWindow canvas;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
  drawing.GetGrid().Set(0.0001, 1, unitMic, unitMic, 0.1, unitMm, unitMm);
  drawing.GetGrid().SetDisplay(true);
  canvas.SetSurfaceSize(100, 100);
  canvas.SetDrawing(&drawing);
  OptionVariables.minGridSize = 0;
  EXPECT_FALSE(canvas.IsGridVisible());
  canvas.RenderPicture();
  OptionVariables.minGridSize = 5;
  canvas.SetDrawing(nullptr);
}

TEST(CanvasPainting, TheGridLiesOnItsPointsWhetherSnappingIsOnOrNot)
{
  // A 1-mm grid at 10 pixels to the millimetre, the view's edges a third of a step off.
  struct Case {
    const char* what;
    bool snapping;
    int32_t shift;
  } cases[] = {{"snapping on", true, 0}, {"snapping off", false, 0}, {"snapping off, scrolled", false, OneMm / 3},
               {"snapping on, scrolled", true, OneMm / 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDrawWindow canvas;
    oDrawing drawing;
    InitMillimetreDotGrid(drawing);
    cGridSnap& snap = drawing.GetSettings().GetGridSnap();
    // As GROUP and the zoom of WINDOW have it while they run.
    if (!c.snapping)
      snap.Disable();
    ASSERT_EQ(snap.IsEnabled(), c.snapping);
    canvas.SetSurfaceSize(301, 201);
    canvas.SetDrawing(&drawing);
    const int32_t third = OneMm / 3 + c.shift;
    canvas.SetViewArea(-15 * OneMm + third, 15 * OneMm + third, -10 * OneMm + third, 10 * OneMm + third);
    canvas.Redraw(true);
    const QImage picture = canvas.RenderPicture();
    const int palette = canvas.GetPaletteType();
    const QRgb dot = PaletteColor(palette, OptionVariables.backgrounds[palette].gridDots, false).rgb();
    const double pixel = double(canvas.PixelToWorldX(canvas.GetHorizontalPosition() + 1) -
                                canvas.PixelToWorldX(canvas.GetHorizontalPosition()));
    ASSERT_GT(pixel, 0);
    const auto offGrid = [&](double world) {
      const double rest = std::fabs(world - std::round(world / OneMm) * OneMm);
      return rest > pixel;
    };
    int dots = 0, off = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != dot)
          continue;
        ++dots;
        if (offGrid(canvas.PixelToWorldX(canvas.GetHorizontalPosition() + x)) ||
            offGrid(canvas.PixelToWorldY(canvas.GetVerticalPosition() + y)))
          ++off;
      }
    EXPECT_GT(dots, 400);
    EXPECT_EQ(off, 0) << "of " << dots << " dots";
    canvas.SetDrawing(nullptr);
  }
}

TEST(CanvasPainting, BoardOutlineAndOutsideColours)
{
  struct Case {
    const char* what;
    bool outline;
  } cases[] = {{"board with an outline", true}, {"board without outline", false}};
  for (const Case& c : cases) {
    tOutlinedBoard board(c.outline);
    cDrawWindow canvas;
    canvas.SetSurfaceSize(400, 300);
    canvas.SetDrawing(&board.drawing);
    canvas.SetViewArea(-10 * OneMm, 60 * OneMm, -10 * OneMm, 40 * OneMm);
    canvas.Redraw(true);
    canvas.ResizeLayerBuffers(400, 300);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    canvas.BeginPaint(QPoint(0, 0), &image);
    const int palette = canvas.GetPaletteType();
    const QRgb background = PaletteColor(palette, 0, false).rgb();
    const QRgb outside = PaletteColor(palette, OptionVariables.backgrounds[palette].canvas, false).rgb();
    const auto at = [&canvas](int32_t x, int32_t y) {
      return QPoint(RoundToInt(canvas.WorldToPixelX(x)) - canvas.GetHorizontalPosition(),
                    RoundToInt(canvas.WorldToPixelY(y)) - canvas.GetVerticalPosition());
    };
    EXPECT_EQ(image.pixel(at(25 * OneMm, 15 * OneMm)), background) << c.what;
    EXPECT_EQ(image.pixel(at(55 * OneMm, 35 * OneMm)), c.outline ? outside : background) << c.what;
    EXPECT_EQ(image.pixel(at(12 * OneMm, 22 * OneMm)), c.outline ? outside : background) << c.what << ": the cut-out";
    canvas.SetDrawing(nullptr);
  }
}

// A view that lies wholly on the board has its background laid together with the
// layers; the picture must be the one of filling it first. Views that reach the
// outside or a cut-out, and a board without outline, are the controls.
TEST(CanvasPainting, ABackgroundLaidWithTheLayersGivesThePictureOfFillingItFirst)
{
  struct Case {
    const char* what;
    bool outline;
    int32_t left, right, bottom, top;
    bool plain;
  } cases[] = {
    {"inside the outline", true, 20 * OneMm, 40 * OneMm, 5 * OneMm, 18 * OneMm, true},
    {"over the cut-out", true, 5 * OneMm, 25 * OneMm, 15 * OneMm, 28 * OneMm, false},
    {"across the outline", true, 35 * OneMm, 60 * OneMm, 5 * OneMm, 20 * OneMm, false},
    {"around the whole board", true, -10 * OneMm, 60 * OneMm, -10 * OneMm, 40 * OneMm, false},
    {"a board without outline", false, -10 * OneMm, 60 * OneMm, -10 * OneMm, 40 * OneMm, true},
  };
  for (const Case& c : cases) {
    tOutlinedBoard board(c.outline);
    // Copper on both sides and over a few layers, so that masks lie on the background.
    const struct {
      int layer;
      int32_t x1, y1, x2, y2, width;
    } wires[] = {{1, 2, 3, 48, 27, 800000}, {16, 3, 27, 47, 4, 600000}, {1, 15, 10, 45, 10, 1500000},
                 {16, 30, 2, 30, 28, 400000}, {21, 5, 5, 45, 25, 100000}, {2, 10, 26, 40, 26, 300000}};
    for (const auto& w : wires) {
      oWire* wire = new oWire();
      wire->Set(w.x1 * OneMm, w.y1 * OneMm, w.x2 * OneMm, w.y2 * OneMm, w.width, w.layer, 0);
      board.drawing.GetBoard()->Add(wire);
    }
    cDrawWindow canvas;
    canvas.SetSurfaceSize(400, 300);
    canvas.SetDrawing(&board.drawing);
    canvas.SetViewArea(c.left, c.right, c.bottom, c.top);
    canvas.Redraw(true);
    canvas.RenderPicture();
    ASSERT_TRUE(canvas.GetBackBuffer()) << c.what;
    const QImage laid = *canvas.GetBackBuffer();
    QColor colour;
    EXPECT_EQ(canvas.PlainBackground(QPoint(0, 0), colour), c.plain) << c.what;

    // The same view with the background filled in a pass of its own.
    const bool before = SetBackgroundLaidWithMasks(false);
    canvas.Redraw(true);
    canvas.RenderPicture();
    SetBackgroundLaidWithMasks(before);
    ASSERT_TRUE(canvas.GetBackBuffer()) << c.what;
    const QImage filledFirst = *canvas.GetBackBuffer();
    ASSERT_EQ(laid.size(), filledFirst.size()) << c.what;
    const QRgb background = PaletteColor(canvas.GetPaletteType(), 0, false).rgb();
    int differing = 0, coloured = 0;
    for (int y = 0; y < laid.height(); ++y)
      for (int x = 0; x < laid.width(); ++x) {
        differing += laid.pixel(x, y) != filledFirst.pixel(x, y);
        coloured += laid.pixel(x, y) != background;
      }
    EXPECT_EQ(differing, 0) << c.what;
    EXPECT_GT(coloured, 2000) << c.what << ": the copper shows";
    canvas.SetDrawing(nullptr);
  }
}

TEST(CanvasPainting, PointObjectScreenRectangle)
{
  tCanvasBoard board(400, 300);
  board.canvas.FitDrawing(false);
  board.canvas.Redraw(true);
  tPointObject point(25 * OneMm, 15 * OneMm);
  const QRect rect = board.canvas.GetObjectScreenRect(&point);
  EXPECT_NEAR(rect.width(), 40, 2);
  EXPECT_NEAR(rect.height(), 40, 2);
  const QPoint centre = board.Surface()->mapToGlobal(board.SurfacePixel(25 * OneMm, 15 * OneMm));
  EXPECT_LE((rect.center() - centre).manhattanLength(), 2);
}

TEST(CanvasScreenshots, FittedBoardWithHighlightBandAndGrid)
{
  tCanvasBoard board(640, 480);
  board.canvas.resize(640 + board.canvas.GetVerticalBar()->sizeHint().width(),
                      480 + board.canvas.GetHorizontalBar()->sizeHint().height());
  board.canvas.SetSurfaceSize(640, 480);
  board.canvas.FitDrawing(false);
  board.canvas.Redraw(true);
  const int palette = board.canvas.GetPaletteType();
  const QColor background = PaletteColor(palette, 0, false);
  const QColor outside = PaletteColor(palette, OptionVariables.backgrounds[palette].canvas, false).rgb();
  const int colourIndex = board.Drawing().GetSettings().GetLayerInfo().colour[1];
  const auto blended = [&background](QColor colour) {
    const double a = colour.alphaF();
    return QColor(RoundToInt(colour.red() * a + background.red() * (1 - a)),
                  RoundToInt(colour.green() * a + background.green() * (1 - a)),
                  RoundToInt(colour.blue() * a + background.blue() * (1 - a)));
  };
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
  };
  // A point of the layer-1 wire from (9.05, 5) to (30, 5).
  const QPoint onWire = board.SurfacePixel(20 * OneMm, 5 * OneMm);
  const QPoint beside = board.SurfacePixel(20 * OneMm, -OneMm / 2);
  board.Drawing().GetGrid().SetDisplay(false);
  board.canvas.Redraw(false);
  QImage picture = SaveScreenshot(board.Surface(), QStringLiteral("canvas-board-fitted"));
  const QColor wireColour = blended(PaletteColor(palette, colourIndex, false));
  EXPECT_TRUE(near(picture.pixelColor(onWire), wireColour))
    << picture.pixelColor(onWire).name().toStdString() << " " << wireColour.name().toStdString();
  EXPECT_NE(picture.pixelColor(beside).rgb(), wireColour.rgb());

  // The same wire as the highlight object.
  oWire* wire = nullptr;
  for (cObjectList* list : board.Drawing().GetBoard()->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      for (cObjectList* inner : object->GetChildLists())
        for (cObjectListIterator in(*inner); oAny* child = in.Current(); in.Next())
          if (oWire* w = child->ToWire(); w && w->layer == 1 && w->y1 == 5 * OneMm && w->y2 == 5 * OneMm)
            wire = w;
  ASSERT_TRUE(wire);
  board.canvas.SetHighlightObject(wire, 1);
  picture = SaveScreenshot(board.Surface(), QStringLiteral("canvas-board-highlight"));
  const QColor highlight = blended(PaletteColor(palette, colourIndex, true));
  EXPECT_TRUE(near(picture.pixelColor(onWire), highlight))
    << picture.pixelColor(onWire).name().toStdString() << " " << highlight.name().toStdString();
  board.canvas.SetHighlightObject(nullptr, 0);

  // A rubber band over the grid.
  board.Drawing().GetGrid().SetDisplay(true);
  board.canvas.SetRubberBand(5 * OneMm, 5 * OneMm, 20 * OneMm, 20 * OneMm);
  picture = SaveScreenshot(board.Surface(), QStringLiteral("canvas-board-band-grid"));
  const QPoint corner = board.SurfacePixel(5 * OneMm, 20 * OneMm) - QPoint(5, 5);
  const QColor band = board.canvas.GetPaletteType() == 1 ? Qt::black : Qt::white;
  EXPECT_EQ(picture.pixelColor(corner + QPoint(0, 20)).rgb(), band.rgb());

  // Around a board with an outline the outside colour shows.
  tOutlinedBoard outlined(true);
  cDrawWindow canvas;
  canvas.SetSurfaceSize(640, 480);
  canvas.SetDrawing(&outlined.drawing);
  canvas.FitDrawing(false);
  canvas.ZoomBy(0.8);
  canvas.Redraw(true);
  picture = SaveScreenshot(canvas.GetSurface(), QStringLiteral("canvas-board-outline"));
  EXPECT_EQ(picture.pixelColor(5, 5).rgb(), outside.rgb());
  EXPECT_EQ(picture.pixelColor(320, 240).rgb(), background.rgb());
  canvas.SetDrawing(nullptr);
}


TEST(CanvasSelection, TheSelectionShowsAsTheDrawingsGroupUntilCleared)
{
  tCanvasBoard board(400, 300);
  oAny* top = board.Drawing().GetCurrentObject();
  ASSERT_TRUE(top);
  oWire* wire = new oWire();
  wire->Set(0, 0, 10 * OneMm, 0, OneMm, 1, 0);
  board.Drawing().GetBoard()->Add(wire);
  cDocumentSelection selected, none;
  selected.Add(wire);
  board.canvas.OnSelectionChanged(selected, none);
  ASSERT_TRUE(board.Drawing().GetGroup());
  EXPECT_EQ(board.canvas.GetTrackedObject(), board.Drawing().GetGroup());
  EXPECT_TRUE(top->HasFlags(1024));
  board.canvas.RenderPicture();
  board.canvas.OnSelectionChanged(selected, none);
  EXPECT_EQ(board.canvas.GetTrackedObject(), board.Drawing().GetGroup()) << "one group for the selection";
  board.canvas.OnSelectionCleared();
  EXPECT_EQ(board.canvas.GetTrackedObject(), nullptr);
  EXPECT_EQ(board.Drawing().GetGroup(), nullptr);
  EXPECT_FALSE(top->HasFlags(0xC0F));
}

TEST(CanvasPainting, ScrollingRendersOnlyTheUncoveredStrip)
{
  struct Case {
    int dx, dy;
    QRect strip;
  } cases[] = {
    {100, 0, QRect(0, 0, 100, 300)},
    {-40, 0, QRect(360, 0, 40, 300)},
    {0, 25, QRect(0, 0, 400, 25)},
    {0, -30, QRect(0, 270, 400, 30)},
  };
  for (const Case& c : cases) {
    tCanvasBoard board(400, 300);
    board.canvas.FitDrawing(false);
    board.canvas.ZoomBy(4);
    board.canvas.Redraw(true);
    const QImage before = board.canvas.RenderPicture();
    const tPoint middle = board.DrawingPoint(QPoint(200, 150));
    board.canvas.ScrollBy(c.dx, c.dy, true);
    EXPECT_EQ(board.canvas.GetDirtyList(), std::vector<QRect>{c.strip}) << c.dx << " " << c.dy;
    // The drawing moved with the content, and the kept part is the old picture moved.
    const QPoint now = board.SurfacePixel(middle.x, middle.y);
    EXPECT_LE((now - QPoint(200 + c.dx, 150 + c.dy)).manhattanLength(), 1) << c.dx << " " << c.dy;
    const QImage after = board.canvas.RenderPicture();
    const QRect kept = QRect(0, 0, 400, 300) & QRect(0, 0, 400, 300).translated(c.dx, c.dy);
    EXPECT_EQ(after.copy(kept), before.copy(kept.translated(-c.dx, -c.dy))) << c.dx << " " << c.dy;
  }
}

TEST(CanvasPainting, TheRubberBandJoinsTheCornerOnlyFromInsideTheSurface)
{
  struct Case {
    const char* what;
    int32_t left;
    bool line;
  } cases[] = {{"inside", 10 * OneMm, true}, {"past the left edge", -40 * OneMm, false}};
  for (const Case& c : cases) {
    tCanvasBoard board(400, 300);
    board.Drawing().GetGrid().SetDisplay(false);
    board.canvas.SetViewArea(-10 * OneMm, 60 * OneMm, -10 * OneMm, 40 * OneMm);
    board.canvas.Redraw(true);
    board.canvas.SetRubberBand(c.left, 5 * OneMm, 30 * OneMm, 20 * OneMm);
    const QImage picture = board.Surface()->grab().toImage();
    const QColor band = board.canvas.GetPaletteType() == 1 ? Qt::black : Qt::white;
    const QPoint corner = board.SurfacePixel(10 * OneMm, 20 * OneMm) - QPoint(5, 5);
    // Halfway along the joining line from the surface's corner.
    const QPoint half(corner.x() / 2, corner.y() / 2);
    int bandPixels = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        bandPixels += picture.pixelColor(half + QPoint(dx, dy)).rgb() == band.rgb();
    EXPECT_EQ(bandPixels > 0, c.line) << c.what;
  }
}

TEST(CanvasInput, CtrlPanningNeverSwallowsTheRelease)
{
  cScopedSetting ctrl("Interface.UseCtrlForPanning", "1");
  struct Case {
    const char* what;
    Qt::KeyboardModifiers modifiers;
    bool pans;
  } cases[] = {{"with Ctrl", Qt::ControlModifier, true}, {"without", Qt::NoModifier, false}};
  for (const Case& c : cases) {
    tCanvasBoard board(800, 600);
    board.canvas.FitDrawing(false);
    board.canvas.ZoomBy(4);
    board.canvas.Redraw(true);
    const QPoint start(300, 300), end(340, 300);
    const tPoint grabbed = board.DrawingPoint(start);
    board.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start, c.modifiers);
    board.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, end, c.modifiers);
    board.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, end, c.modifiers);
    const std::vector<QEvent::Type> panned{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    const std::vector<QEvent::Type> moved{QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease};
    EXPECT_EQ(board.EntryTypes(), c.pans ? panned : moved) << c.what;
    const QPoint now = board.SurfacePixel(grabbed.x, grabbed.y);
    EXPECT_LE(std::abs(now.x() - (c.pans ? end : start).x()), 1) << c.what;
  }
}

namespace DrawCanvasTest {

void ShowLayer(cDrawingSettings& settings, int layer, bool show)
{
  uint8_t& flags = settings.GetLayerInfo().flags[layer];
  flags = show ? uint8_t(flags | lfDisplay | lfDisplay2) : uint8_t(flags & ~(lfDisplay | lfDisplay2));
}

} // namespace DrawCanvasTest

// A change of the layer settings alone composes the kept masks again where they still
// show what a new render would draw, and gives the very picture of a new render;
// otherwise the whole surface is rendered anew.
TEST(CanvasPainting, LayerSettingsRecomposeTheKeptMasksOrRenderAnew)
{
  using Change = std::function<void(cDrawingSettings&)>;
  const Change nothing = [](cDrawingSettings&) {};
  const struct {
    const char* what;
    Change before;
    Change change;
    bool recomposed;
    bool shows;
  } cases[] = {
    {"top copper hidden", nothing, [](cDrawingSettings& s) { ShowLayer(s, 1, false); }, true, true},
    {"bottom copper hidden", nothing, [](cDrawingSettings& s) { ShowLayer(s, 16, false); }, true, true},
    // Texts on a layer that is not active draw all the same; pads and vias draw on the
    // copper layers too.
    {"placement layer hidden", nothing, [](cDrawingSettings& s) { ShowLayer(s, 21, false); }, false, false},
    {"pads hidden", nothing, [](cDrawingSettings& s) { ShowLayer(s, 17, false); }, false, true},
    {"vias hidden", nothing, [](cDrawingSettings& s) { ShowLayer(s, 18, false); }, false, true},
    {"hidden and shown again", nothing,
     [](cDrawingSettings& s) {
       ShowLayer(s, 16, false);
       ShowLayer(s, 16, true);
     },
     true, false},
    {"colour of the bottom copper", nothing, [](cDrawingSettings& s) { s.GetLayerInfo().colour[16] = 4; }, true, true},
    {"current layer", nothing, [](cDrawingSettings& s) { s.SetCurrentLayer(16); }, true, true},
    // In the single-layer mode the objects draw after the current layer.
    {"single layer mode", nothing,
     [](cDrawingSettings& s) {
       s.SetSingleLayerMode(true);
       s.SetCurrentLayer(16);
     },
     false, true},
    {"current layer in the single layer mode", [](cDrawingSettings& s) { s.SetSingleLayerMode(true); },
     [](cDrawingSettings& s) { s.SetCurrentLayer(16); }, false, true},
    {"colour in the single layer mode", [](cDrawingSettings& s) { s.SetSingleLayerMode(true); },
     [](cDrawingSettings& s) { s.GetLayerInfo().colour[1] = 2; }, true, true},
    // The mask of a layer hidden at the render was never drawn.
    {"a layer shown that was hidden", [](cDrawingSettings& s) { ShowLayer(s, 1, false); },
     [](cDrawingSettings& s) { ShowLayer(s, 1, true); }, false, true},
    {"fill of the top copper", nothing, [](cDrawingSettings& s) { s.GetLayerInfo().fill[1] = 5; }, false, true},
  };
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The seeded board brings elements on both sides, texts, pours and every kind of pad.
  const struct {
    const char* what;
    QString text;
  } boards[] = {
    {"design board", QString::fromUtf8(file.readAll())},
    {"seeded board", MakeSeededBoardText(1, 120, 3, true)},
  };
  cMessageAnswers answers;
  for (const auto& b : boards)
    for (const auto& c : cases) {
      const std::string what = std::string(b.what) + ": " + c.what;
      QString report;
      const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("b.brd"), b.text, &report));
      ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
      cDrawWindow canvas;
      canvas.SetSurfaceSize(400, 300);
      canvas.SetDrawing(drawing.get());
      cDrawingSettings& settings = drawing->GetSettings();
      settings.SetCurrentLayer(1);
      c.before(settings);
      canvas.FitDrawing(false);
      canvas.Redraw(true);
      const QImage first = canvas.RenderPicture();
      ASSERT_TRUE(canvas.HasKeptLayers()) << what;
      c.change(settings);
      canvas.RecomposeLayers();
      EXPECT_EQ(canvas.GetDirtyList().empty(), c.recomposed) << what;
      const QImage recomposed = canvas.RenderPicture();
      canvas.Redraw(false);
      const QImage rendered = canvas.RenderPicture();
      EXPECT_EQ(Hash(recomposed), Hash(rendered)) << what;
      // On the design board every change shows.
      if (&b == &boards[0])
        EXPECT_EQ(Hash(first) != Hash(rendered), c.shows) << what;
      canvas.SetDrawing(nullptr);
    }
}

TEST(CanvasPainting, MasksAreKeptOnlyWhileTheBackBufferShowsThem)
{
  tCanvasBoard board(400, 300);
  board.canvas.FitDrawing(false);
  board.canvas.Redraw(true);
  board.canvas.RenderPicture();
  ASSERT_TRUE(board.canvas.HasKeptLayers());

  // A pending render of a part: the masks no longer tell what the surface will show.
  oWire* wire = new oWire();
  wire->Set(0, 0, 10 * OneMm, 0, OneMm, 1, 0);
  board.Drawing().GetBoard()->Add(wire);
  board.canvas.InvalidateBox(wire->GetBoundingBox(), true);
  ShowLayer(board.Drawing().GetSettings(), 16, false);
  board.canvas.RecomposeLayers();
  EXPECT_EQ(board.canvas.GetDirtyList(), std::vector<QRect>{QRect(0, 0, 400, 300)});
  board.canvas.RenderPicture();
  EXPECT_TRUE(board.canvas.HasKeptLayers());

  // The render of a part keeps no masks of its own.
  board.canvas.InvalidateBox(wire->GetBoundingBox(), true);
  board.canvas.RenderPicture();
  EXPECT_FALSE(board.canvas.HasKeptLayers());
  ShowLayer(board.Drawing().GetSettings(), 16, true);
  board.canvas.RecomposeLayers();
  EXPECT_FALSE(board.canvas.GetDirtyList().empty());

  // Scrolling moves the picture under the masks.
  board.canvas.RenderPicture();
  ASSERT_TRUE(board.canvas.HasKeptLayers());
  board.canvas.ScrollBy(30, 0, true);
  board.canvas.RenderPicture();
  EXPECT_FALSE(board.canvas.HasKeptLayers());
}

TEST(CanvasPainting, MasksWrittenOnAHelperThreadGiveTheSamePictures)
{
  // A board with pads whose holes are punched after their copper, vias, labels and
  // pours, on a surface large enough for the masks to be written on a helper thread:
  // fitted, zoomed in twice and scrolled, every picture is the one of writing each mask
  // at once.
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(5, 300, 3), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  cDrawWindow canvas;
  canvas.SetSurfaceSize(900, 700);
  canvas.SetDrawing(drawing.get());
  const auto pictures = [&canvas] {
    std::vector<QImage> shown;
    canvas.FitDrawing(false);
    canvas.Redraw(true);
    shown.push_back(canvas.RenderPicture().copy());
    for (const double factor : {4.0, 3.0}) {
      canvas.ZoomBy(factor);
      canvas.Redraw(true);
      shown.push_back(canvas.RenderPicture().copy());
    }
    canvas.ScrollBy(150, 40, true);
    shown.push_back(canvas.RenderPicture().copy());
    return shown;
  };
  const bool before = SetMaskWriter(false);
  const std::vector<QImage> atOnce = pictures();
  SetMaskWriter(true);
  const std::vector<QImage> written = pictures();
  SetMaskWriter(before);
  ASSERT_EQ(written.size(), atOnce.size());
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    EXPECT_EQ(written[i], atOnce[i]);
    EXPECT_GT(written[i].convertToFormat(QImage::Format_Indexed8).colorCount(), 3) << "the board shows";
  }
  canvas.SetDrawing(nullptr);
}

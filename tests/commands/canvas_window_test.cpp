// The canvas of an editor window as the user meets it: mouse presses on the surface
// reach the running command through the window's queue, and WINDOW sets the view.
#include "command_window.h"

#include "editor/drawwindow.h"
#include "geometry/gridsnap.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

using namespace CommandTest;

namespace CanvasWindowTest {

// A spy that snaps its clicks to the grid, as the drawing commands do.
class tSnappingSpy : public tSpyCommand
{
public:
  explicit tSnappingSpy(QStringList* log) : tSpyCommand(log) { snapClicks = true; }
};

void Press(QWidget* surface, QEvent::Type type, const QPoint& at, Qt::KeyboardModifiers modifiers)
{
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(surface->mapToGlobal(at)), Qt::LeftButton, buttons,
                    modifiers);
  QApplication::sendEvent(surface, &event);
}

} // namespace CanvasWindowTest

using namespace CanvasWindowTest;

TEST(CanvasWindow, ClicksOnTheSurfaceReachTheCommandSnapped)
{
  constexpr int32_t Mm = 320000;
  struct Case {
    const char* what;
    Qt::KeyboardModifiers modifiers;
    int32_t x, y;
  } cases[] = {
    {"1-mm grid", Qt::NoModifier, Mm, 3 * Mm},
    {"0.1-mm alternate grid with Alt", Qt::AltModifier, 416000, 832000},
  };
  for (const Case& c : cases) {
    tCommandWindow w;
    UseMillimetres(w.drawing());
    const cCommandBuilder previous = SetCommandBuilderHook([&w](int code) -> cCommand* {
      if (code != cmdMark)
        return nullptr;
      return new tSnappingSpy(&w.log);
    });
    w.Type(QStringLiteral("mark"));
    w.log.clear();
    // The pixel of (1.3 mm, 2.6 mm) at 1000 units to the pixel.
    const QPoint at(w.PX(416000) - w.canvas().GetHorizontalPosition(),
                    w.PY(832000) - w.canvas().GetVerticalPosition());
    QWidget* surface = w.canvas().GetSurface();
    Press(surface, QEvent::MouseButtonPress, at, c.modifiers);
    Press(surface, QEvent::MouseButtonRelease, at, c.modifiers);
    SetCommandBuilderHook(previous);
    ASSERT_FALSE(w.log.isEmpty()) << c.what;
    const QString expected = QStringLiteral("Click %1 %2").arg(c.x).arg(c.y);
    EXPECT_TRUE(w.log[0].startsWith(expected)) << c.what << ": " << w.log.join(QStringLiteral("|")).toStdString();
  }
}

TEST(CanvasWindow, WindowFitsAndZoomsAndRefusesOtherWords)
{
  tDrawingWindow w(wkBoard, "board");
  cDrawWindow& canvas = *w.window->GetDrawWindow();
  canvas.SetSurfaceSize(640, 480);
  // The plain arithmetic of the fit: the board's side strip, whose share of it the side
  // fly-out tests check, is left out.
  canvas.SetRightEdgeCover(nullptr);
  // Something to fit: a wire of 40 by 20 mm.
  oWire* wire = new oWire();
  wire->Set(0, 0, 40 * 320000, 20 * 320000, 320000, 1, 0);
  w.drawing()->GetBoard()->Add(wire);
  const auto view = [&canvas] {
    int32_t x1, x2, y1, y2;
    canvas.GetViewArea(x1, x2, y1, y2);
    return cBox(x1, y1, x2, y2);
  };
  w.Type(QStringLiteral("window fit"));
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join(QStringLiteral("|")).toStdString();
  const cBox fitted = view();
  const cBox box = wire->GetBoundingBox();
  EXPECT_EQ(fitted.GetCenterX(), box.GetCenterX());
  EXPECT_EQ(fitted.GetCenterY(), box.GetCenterY());
  // A fiftieth more on each side.
  EXPECT_NEAR(double(fitted.right) - fitted.left, (double(box.right) - box.left) * 52 / 50, 4);
  struct Case {
    const char* word;
    double factor; // 0: refused
  } cases[] = {{"2", 2}, {"0.5", 0.5}, {"fi", -1}, {"bogus", 0}, {"-3", 0}, {"0", 0}};
  for (const Case& c : cases) {
    const cBox before = view();
    w.Type(QStringLiteral("window ") + QString::fromLatin1(c.word));
    const cBox after = view();
    if (c.factor == 0) {
      EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Invalid window option: %1").arg(c.word)}) << c.word;
      EXPECT_EQ(after, before) << c.word << ": the view stays";
    } else if (c.factor < 0) {
      EXPECT_EQ(after, fitted) << c.word << ": an abbreviation of FIT";
    } else {
      EXPECT_NEAR(double(after.right) - after.left, (double(before.right) - before.left) / c.factor, 2) << c.word;
      EXPECT_EQ(after.GetCenterX(), before.GetCenterX()) << c.word;
    }
  }
}

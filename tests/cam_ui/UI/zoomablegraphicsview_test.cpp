// The zoomable view of board pictures: its zoom range between the fitted picture and
// five times that, the wheel it answers, the step of its slots and its context menu.
#include "cam_ui/UI/zoomablegraphicsview.h"

#include "message_answers.h"

#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QGraphicsScene>
#include <QPinchGesture>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ZoomableViewTest {

// A shown view fitted to a picture twice as wide as high.
struct tFittedView {
  // The fit can only be measured once the scene has its size and the view has its own, so both
  // come before ZoomFit. The fitted scale is read last, as the base that Scale() divides by.
  tFittedView()
  {
    scene.setSceneRect(0, 0, 1000, 500);
    scene.addRect(0, 0, 1000, 500);
    view.setScene(&scene);
    view.resize(400, 300);
    view.show();
    view.ZoomFit();
    fitted = view.transform().m11();
  }
  // The scale relative to the fitted one, as the view draws it.
  double Scale() const { return view.transform().m11() / fitted; }
  // Qt gives wheel turns in eighths of a degree, 120 for a common notch, with positive y turning
  // away from the user. The event goes to the viewport, where a scroll area receives its mouse
  // input, and sendEvent returns after handling, so callers can check the zoom on the next line.
  void Wheel(QPoint angleDelta)
  {
    // The middle of the 400 x 300 view.
    const QPointF at(200, 150);
    QWheelEvent event(at, view.viewport()->mapToGlobal(at.toPoint()), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &event);
  }

  // Declared before the view, so that on destruction the view goes first and does not outlive the
  // scene it shows.
  QGraphicsScene scene;
  cZoomableGraphicsView view;
  // The horizontal scale right after the fit, about 0.4 here; Scale() is meaningless until the
  // constructor has set it.
  double fitted = 0;
};

} // namespace ZoomableViewTest

using ZoomableViewTest::tFittedView;

TEST(ZoomableGraphicsView, TheWheelZoomsWithinOneAndFive)
{
  tFittedView fitted;
  ASSERT_GT(fitted.fitted, 0);
  // The width limits the fit: 400 / 1000 = 0.4, while the height alone would allow 300 / 500 =
  // 0.6. The tolerance leaves room for a frame or margin of a few pixels.
  ASSERT_NEAR(fitted.fitted, 0.4, 0.05) << "1000 pixels wide in a view 400 wide";
  for (int i = 0; i < 3; ++i)
    fitted.Wheel(QPoint(0, -120));
  EXPECT_FLOAT_EQ(fitted.view.GetZoomLevel(), 1.0f) << "no further out than fitted";
  EXPECT_NEAR(fitted.Scale(), 1.0, 1e-6);
  // A single notch in gives 1.1 at once, so the three refused notches out were dropped and not
  // saved up below level 1.
  fitted.Wheel(QPoint(0, 120));
  EXPECT_NEAR(fitted.view.GetZoomLevel(), 1.1, 1e-6);
  EXPECT_NEAR(fitted.Scale(), 1.1, 1e-6);
  // The step is multiplied by the notches before it is applied: 1 + 2 x 0.1 = 1.2, not 1.1 x 1.1 =
  // 1.21. The level becomes 1.32 instead of 1.331.
  fitted.Wheel(QPoint(0, 240));
  EXPECT_NEAR(fitted.view.GetZoomLevel(), 1.1 * 1.2, 1e-5) << "two notches in one event";
  // From 1.32 the limit is reached on the 14th notch, since 1.32 x 1.1^13 is about 4.56 and one
  // more would pass 5. The remaining notches must change nothing.
  for (int i = 0; i < 50; ++i)
    fitted.Wheel(QPoint(0, 120));
  EXPECT_FLOAT_EQ(fitted.view.GetZoomLevel(), 5.0f);
  // Level and drawn scale are kept apart, so both are compared; the last, shortened step has to
  // land on 5 in the transform too.
  EXPECT_NEAR(fitted.Scale(), 5.0, 1e-5);
}

TEST(ZoomableGraphicsView, OnlyWholeVerticalNotchesZoom)
{
  const struct {
    const char* what;
    QPoint delta;
  } cases[] = {
      {"horizontal", QPoint(120, 0)},
      {"diagonal", QPoint(120, 120)},
      {"a fraction of a notch", QPoint(0, 60)},
      {"one and a half notches", QPoint(0, 180)},
      {"nothing", QPoint(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tFittedView fitted;
    // Level 2 lies inside the range, so an unwanted zoom in either direction would show; at level
    // 1 the lower limit would hide a zoom out.
    fitted.view.Zoom(2);
    fitted.Wheel(c.delta);
    EXPECT_FLOAT_EQ(fitted.view.GetZoomLevel(), 2.0f);
    EXPECT_NEAR(fitted.Scale(), 2.0, 1e-6);
  }
}

TEST(ZoomableGraphicsView, TheSlotsScaleByTheStepAndStopAtTheLimits)
{
  tFittedView fitted;
  // The request for 10 is cut to 5 before the view is scaled, so the transform never holds more
  // than the level says.
  fitted.view.Zoom(10);
  EXPECT_FLOAT_EQ(fitted.view.GetZoomLevel(), 5.0f);
  EXPECT_NEAR(fitted.Scale(), 5.0, 1e-6) << "scaled by 5 exactly";
  fitted.view.ZoomIn();
  EXPECT_NEAR(fitted.Scale(), 5.0, 1e-6) << "nothing beyond 5";
  // Zooming out multiplies by 1 - 0.1, giving 5 x 0.9 = 4.5, and does not divide by 1.1, which
  // would give 4.545. In and out are therefore not exact opposites.
  fitted.view.ZoomOut();
  EXPECT_NEAR(fitted.view.GetZoomLevel(), 4.5, 1e-6);
  EXPECT_NEAR(fitted.Scale(), 4.5, 1e-6);
  // 4.5 x 0.01 = 0.045 is below the range and is raised to 1.
  fitted.view.Zoom(0.01f);
  EXPECT_FLOAT_EQ(fitted.view.GetZoomLevel(), 1.0f);
  EXPECT_NEAR(fitted.Scale(), 1.0, 1e-6) << "back to fitted, not below";
  // With a step of 0.5, zooming in from 1 gives 1 x 1.5.
  fitted.view.SetZoomInOutFactor(0.5f);
  fitted.view.ZoomIn();
  EXPECT_NEAR(fitted.Scale(), 1.5, 1e-6);
  // Called without an argument, the setter goes back to 0.1, so the next zoom in gives 1.5 x 1.1 =
  // 1.65.
  fitted.view.SetZoomInOutFactor();
  EXPECT_FLOAT_EQ(fitted.view.GetZoomInOutFactor(), 0.1f);
  fitted.view.ZoomIn();
  EXPECT_NEAR(fitted.Scale(), 1.65, 1e-5);
  // A fit is level 1 again, whatever was zoomed.
  fitted.view.ZoomFit();
  EXPECT_FLOAT_EQ(fitted.view.GetZoomLevel(), 1.0f);
  EXPECT_NEAR(fitted.Scale(), 1.0, 1e-6);
}

TEST(ZoomableGraphicsView, ANegativeStepIsReportedAndUsed)
{
  tFittedView fitted;
  fitted.view.Zoom(2);
  // Must exist before the setter is called, to collect the message it raises.
  cMessageAnswers answers;
  fitted.view.SetZoomInOutFactor(-0.2f);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QLatin1String("zoomablegraphicsview.cpp")))
      << answers.Messages()[0].text.toStdString();
  // The report does not stop the value from being stored, and ZoomIn then works with it: 2 x (1 -
  // 0.2) = 1.6.
  EXPECT_FLOAT_EQ(fitted.view.GetZoomInOutFactor(), -0.2f);
  fitted.view.ZoomIn();
  EXPECT_NEAR(fitted.view.GetZoomLevel(), 1.6, 1e-6) << "zooming in with a negative step goes out";
  // Drops the earlier message, so the check below sees only what a step of 0 raises.
  answers.Clear();
  fitted.view.SetZoomInOutFactor(0);
  EXPECT_TRUE(answers.Messages().isEmpty()) << "no step is still a step";
}

TEST(ZoomableGraphicsView, ThePinchZoomsAndIsConsumed)
{
  tFittedView fitted;
  // The view is the gesture's parent and deletes it; the event only refers to it.
  auto* pinch = new QPinchGesture(&fitted.view);
  pinch->setScaleFactor(1.5);
  QGestureEvent event(QList<QGesture*>{pinch});
  event.setAccepted(false);
  // sendEvent hands back what the view's event handling returned, so true means that the gesture
  // was taken.
  EXPECT_TRUE(QCoreApplication::sendEvent(&fitted.view, &event));
  EXPECT_NEAR(fitted.view.GetZoomLevel(), 1.5, 1e-6);
  EXPECT_NEAR(fitted.Scale(), 1.5, 1e-6);
}

TEST(ZoomableGraphicsView, BuiltFromATemplateItTakesItsDynamicPropertiesAndSetsUpItsGestures)
{
  QGraphicsView placeholder;
  placeholder.setProperty("kelvoRole", QStringLiteral("preview"));
  placeholder.setProperty("kelvoRank", 3);
  cZoomableGraphicsView view(&placeholder);
  // The template serves as a source of properties and does not become the parent, so the new
  // view's lifetime is its owner's business.
  EXPECT_EQ(view.parent(), nullptr);
  EXPECT_EQ(view.property("kelvoRole").toString(), QStringLiteral("preview"));
  EXPECT_EQ(view.property("kelvoRank").toInt(), 3);
  // Equal counts show that the constructor adds no dynamic properties of its own.
  EXPECT_EQ(view.dynamicPropertyNames().size(), placeholder.dynamicPropertyNames().size());
  EXPECT_TRUE(view.hasMouseTracking());
  EXPECT_EQ(view.transformationAnchor(), QGraphicsView::AnchorUnderMouse);
  EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag);
  EXPECT_FLOAT_EQ(view.GetZoomLevel(), 1.0f);
  EXPECT_FLOAT_EQ(view.GetZoomInOutFactor(), 0.1f);
  // Without a scene a fit only resets the level.
  view.Zoom(3);
  // The transform as Zoom(3) left it. It must survive the fit unchanged, although the level goes
  // back to 1.
  const QTransform before = view.transform();
  view.ZoomFit();
  EXPECT_FLOAT_EQ(view.GetZoomLevel(), 1.0f);
  EXPECT_EQ(view.transform(), before);
}

TEST(ZoomableGraphicsView, AContextMenuRequestBecomesTheSignal)
{
  tFittedView fitted;
  QContextMenuEvent* received = nullptr;
  QObject::connect(&fitted.view, &cZoomableGraphicsView::ContextMenuEvent,
                   [&received](QContextMenuEvent* event) { received = event; });
  // The local and global positions differ, so the check of globalPos below cannot pass on the
  // local one.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 30), QPoint(320, 230));
  QCoreApplication::sendEvent(fitted.view.viewport(), &event);
  // The addresses are compared: the signal carries the very event that was sent, not a copy. This
  // also stops the test before a null pointer is used when no signal came.
  ASSERT_EQ(received, &event);
  EXPECT_EQ(received->globalPos(), QPoint(320, 230));
}

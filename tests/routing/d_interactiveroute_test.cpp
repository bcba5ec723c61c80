// The frame of the interactive route commands on its own: its start and end, the via at
// the end of a track, the via test at the cursor, snapping to the signal's copper and
// the indicators. A small route command of the test's own runs the frame where no
// track needs to be in progress.
#include "route_command_fixture.h"
#include "scoped_setting.h"

#include "Document/Observer.h"
#include "checks/designrules.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "file_windows.h"
#include "geometry/gridsnap.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "routing/d_interactiveroute.h"
#include "routing/routesegments.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace RouteCommand;
using RouteBoard::At;

namespace InteractiveRouteFrameTests {

// The frame with nothing of its own: it counts what it is asked and lets the test set
// its layers.
class tFrameProbe : public cCmdInteractiveRoute {
public:
  void UpdatePrompt() override { SetPrompt(QStringLiteral("probe")); }
  bool RouteToPoint(tPoint&, uint32_t) override { return false; }
  bool ApplyRoute(tRouteData&, cRoutePath&, bool) override { return true; }
  void Complete() override { ++completes; }
  void Commit() override {}
  void UpdateObstacles() override {}
  bool IsRouteEndValid(const tRouteData&) override { return endValid; }

  void SetLayers(int route, int next)
  {
    routeLayer = uint8_t(route);
    nextLayer = uint8_t(next);
  }
  void SetRouteEndsValid(bool valid) { routeEndsValid = valid; }
  // A route record at its start only, for what the frame asks of every route.
  void AddRoute(oSignal* signal, tPoint start)
  {
    tRouteData route;
    route.signal = signal;
    route.routeStateHistory.push_back({start, 1});
    theRoutes.push_back(std::move(route));
  }
  void DropRoutes() { theRoutes.clear(); }

  int completes = 0;
  bool endValid = true;
};

// ROUTE builds the probe while the object lives.
class tProbeHook {
public:
  tProbeHook()
  {
    previous = SetCommandBuilderHook([this](int code) -> cCommand* {
      if (code != cmdRoute)
        return nullptr;
      probe = new tFrameProbe;
      return probe;
    });
  }
  ~tProbeHook() { SetCommandBuilderHook(previous); }
  tProbeHook(const tProbeHook&) = delete;
  tProbeHook& operator=(const tProbeHook&) = delete;

  tFrameProbe* probe = nullptr;

private:
  cCommandBuilder previous;
};

// The probe running in the window of the board.
struct tProbeBoard {
  explicit tProbeBoard(const QByteArray& text = RouteText()) : b(text) { b.Run("ROUTE"); }
  tFrameProbe* Probe() { return dynamic_cast<tFrameProbe*>(b.running()); }
  cDrawingSettings& Settings() { return b.drawing()->GetSettings(); }

  tProbeHook hook;
  tRouteCommandBoard b;
};

bool IsIndicatorHue(const QColor& pixel, const QColor& indicator)
{
  if (pixel.hsvSaturation() < 80 || pixel.value() < 60)
    return false;
  const int difference = std::abs(pixel.hsvHue() - indicator.hsvHue());
  return std::min(difference, 360 - difference) <= 8;
}

QString PointText(tPoint point)
{
  return QStringLiteral("(%1 %2)").arg(tRouteCommandBoard::Mms(point.x), tRouteCommandBoard::Mms(point.y));
}

} // namespace InteractiveRouteFrameTests

using namespace InteractiveRouteFrameTests;

TEST_F(tRouteCommandTest, InteractiveRouteFrameStartsOnlyInABoard)
{
  tProbeHook hook;
  const QStringList texts = MessagesOfLineInSchematic(QStringLiteral("ROUTE;"));
  EXPECT_TRUE(texts.contains(QStringLiteral("The Route command can only be used in a board!")))
      << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(tRouteCommandTest, InteractiveRouteFrameNeedsAUsableRouteLayer)
{
  tProbeHook hook;
  tRouteCommandBoard b;
  // Both copper layers hidden, and the current layer none of them.
  cDrawingSettings& settings = b.drawing()->GetSettings();
  settings.GetLayerInfo().flags[1] &= ~0x02;
  settings.GetLayerInfo().flags[16] &= ~0x02;
  settings.SetCurrentLayer(21);
  b.Run("ROUTE");
  EXPECT_TRUE(b.Messages().contains(QStringLiteral("Can't activate Route layers!")))
      << b.Messages().join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(b.canvas().GetUndoHandler().IsLocked()) << "a refused start leaves the undo log alone";
}

// While the frame runs, only it switches the undo log's recording and the airwires are
// not recomputed behind its back; afterwards both are as they were.
TEST_F(tRouteCommandTest, InteractiveRouteFrameHoldsTheUndoLogAndTheRatsnestWhileItRuns)
{
  for (const bool enabledBefore : {true, false}) {
    SCOPED_TRACE(enabledBefore ? "ratsnest observer on" : "ratsnest observer off");
    tProbeHook hook;
    tRouteCommandBoard b;
    cObserverManager* observers = b.drawing()->GetObserverManager();
    ASSERT_TRUE(observers);
    cObserver* ratsnest = observers->FindObserver(okRatsnest);
    ASSERT_TRUE(ratsnest) << "the board follows its airwires";
    if (!enabledBefore)
      ratsnest->Disable();
    b.Run("ROUTE");
    ASSERT_TRUE(hook.probe);
    EXPECT_TRUE(b.canvas().GetUndoHandler().IsLocked());
    EXPECT_FALSE(ratsnest->IsEnabled());
    // Its own switch works through the lock and leaves the lock on.
    hook.probe->SetUndoRecording(false);
    EXPECT_FALSE(b.canvas().GetUndoHandler().IsActive());
    hook.probe->SetUndoRecording(true);
    EXPECT_TRUE(b.canvas().GetUndoHandler().IsActive());
    EXPECT_TRUE(b.canvas().GetUndoHandler().IsLocked());
    b.EndCommand();
    EXPECT_FALSE(b.canvas().GetUndoHandler().IsLocked());
    EXPECT_EQ(ratsnest->IsEnabled(), enabledBefore);
  }
}

TEST_F(tRouteCommandTest, InteractiveRouteFrameStartsWithABendOfTheTableInUse)
{
  struct tCase {
    int scheme;
    int bend;
    int expected;
  };
  const tCase cases[] = {
      {1, 5, 1},                       // the single route offers no free bend
      {1, 9, 9}, {1, 2, 2}, {2, 2, 1}, // nor does the bundle route a straight one
      {0, 6, 6},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("scheme %1, bend %2").arg(c.scheme).arg(c.bend).toStdString());
    tProbeHook hook;
    tRouteCommandBoard b;
    cDrawingSettings& settings = b.drawing()->GetSettings();
    settings.bendScheme = c.scheme;
    settings.wireBend = c.bend;
    b.Run("ROUTE");
    EXPECT_EQ(settings.wireBend, c.expected);
  }
}

// The via at the end of a track spans from the current layer to the next one; a span the
// layer setup does not offer is refused with the layer the route runs on.
TEST_F(tRouteCommandTest, InteractiveRouteFramePlacesTheViaTheLayerSetupOffers)
{
  struct tCase {
    const char* name;
    QByteArray text;
    int current;
    int asked;
    // The via's layers, or "" for none.
    const char* span;
    const char* error;
  };
  const tCase cases[] = {
      {"through via", SixLayerText(), 1, 16, "1-16", ""},
      {"buried via", SixLayerText(), 2, 15, "2-15", ""},
      {"same layer", SixLayerText(), 1, 1, "", ""},
      {"no vias in the setup", WithLayerSetup(RouteText(), "1*16"), 1, 16, "",
       "Can't set via to layer '1' at (20 12)"},
      {"the error names the route's layer", WithLayerSetup(SixLayerText(), "1*2*3*14*15*16"), 2, 15, "",
       "Can't set via to layer '1' at (20 12)"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tProbeBoard p(c.text);
    tFrameProbe* probe = p.Probe();
    ASSERT_TRUE(probe);
    p.Settings().SetCurrentLayer(c.current);
    probe->SetLayers(1, c.asked);
    const size_t viasBefore = p.b.Vias("N1").size();
    // As the live step places it.
    p.b.drawing()->BeginUndoStep(QStringLiteral("via"));
    const oVia* via = probe->PlaceEndVia(p.b.Signal("N1"), At(20, 12), uint8_t(c.asked));
    p.b.drawing()->EndUndoStep(1);
    const QString error = QString::fromLatin1(c.error);
    EXPECT_EQ(p.b.Messages().join(QLatin1Char('|')), error);
    if (*c.span) {
      ASSERT_TRUE(via);
      EXPECT_EQ(FormatViaSpan(via->GetSpan()), QLatin1String(c.span));
      EXPECT_EQ(via->Location(), At(20, 12));
      EXPECT_EQ(p.b.Vias("N1").size(), viasBefore + 1);
    } else {
      EXPECT_FALSE(via);
      EXPECT_EQ(p.b.Vias("N1").size(), viasBefore);
    }
    // A refused span drops the layer change; a placed one leaves it pending.
    EXPECT_EQ(probe->GetNextLayer(), error.isEmpty() ? c.asked : c.current);
  }
}

// The via test at the cursor passes at once without obstacles, without a pending layer
// change and while the route ends lie where the obstacle model forbids them; otherwise
// the via must fit at the point or at a point nearby.
TEST_F(tRouteCommandTest, InteractiveRouteFrameTestsThePendingViaAtTheCursor)
{
  struct tCase {
    const char* name;
    int mode;
    int next;
    bool endsValid;
    tSpot at;
    bool fits;
    bool moved;
  };
  const tCase cases[] = {
      {"no obstacles", 0, 16, true, CutOutMiddle, true, false},
      {"no layer change", 1, 1, true, CutOutMiddle, true, false},
      {"route ends blocked", 1, 16, false, CutOutMiddle, true, false},
      {"open space", 1, 16, true, {20, 10}, true, false},
      {"on another signal's wire", 1, 16, true, N4Middle, true, true},
      {"deep in the cut-out", 1, 16, true, CutOutMiddle, false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tProbeBoard p;
    tFrameProbe* probe = p.Probe();
    ASSERT_TRUE(probe);
    p.Settings().obstacleMode = c.mode;
    p.Settings().SetCurrentLayer(1);
    probe->SetLayers(1, c.next);
    probe->SetRouteEndsValid(c.endsValid);
    const tPoint asked = At(c.at.x, c.at.y);
    tPoint point = asked;
    EXPECT_EQ(probe->CanPlaceViaAt(p.b.Signal("N1"), point), c.fits);
    if (!c.moved) {
      EXPECT_EQ(PointText(point), PointText(asked));
      continue;
    }
    EXPECT_NE(PointText(point), PointText(asked));
    // Where it moved to, the via fits as it is.
    tPoint again = point;
    EXPECT_TRUE(probe->CanPlaceViaAt(p.b.Signal("N1"), again));
    EXPECT_EQ(PointText(again), PointText(point));
  }
}

// The mouse snaps onto copper the signal had before its route started, within the snap
// length, and nothing else: not another signal's, not the signal's unmarked copper.
TEST_F(tRouteCommandTest, InteractiveRouteFrameSnapsOntoThePreroutedCopperOfItsSignal)
{
  struct tCase {
    const char* name;
    const char* marked;
    const char* routed;
    tSpot mouse;
    bool snaps;
    tSpot expected;
  };
  const tCase cases[] = {
      {"onto the wire, at the grid point nearest on it", "N4", "N4", {20.2, 5.3}, true, {20, 5}},
      {"onto the wire's end within half its width", "N4", "N4", {10.05, 4.95}, true, {10, 5}},
      {"onto a pad's centre", "N1", "N1", {29.7, 15.3}, true, {30, 15}},
      {"beyond the snap length", "N4", "N4", {20.2, 5.6}, false, {20, 6}},
      {"another signal's copper", "N4", "N1", {20.2, 5.3}, false, {20, 5}},
      {"copper without the mark", "N1", "N4", {20.2, 5.3}, false, {20, 5}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tProbeBoard p;
    tFrameProbe* probe = p.Probe();
    ASSERT_TRUE(probe);
    p.Settings().SetCurrentLayer(1);
    probe->SetLayers(1, 1);
    SetSignalMarks(p.b.Signal(c.marked), PreroutedMark, true);
    tPoint point = At(c.mouse.x, c.mouse.y);
    EXPECT_EQ(probe->SnapToSignal(p.b.Signal(c.routed), point, 0), c.snaps);
    EXPECT_EQ(PointText(point), PointText(At(c.expected.x, c.expected.y)));
    const cGridSnap& grid = p.Settings().GetGridSnap();
    EXPECT_EQ(grid.HasCapturePoint(), c.snaps);
    EXPECT_EQ(probe->GetIndicators().Contains(probe->GetSnapIndicator()), c.snaps);
    if (c.snaps)
      EXPECT_EQ(PointText(probe->GetSnapIndicator()->center), PointText(point));
    SetSignalMarks(p.b.Signal(c.marked), PreroutedMark, false);
  }
}

// Of two pieces of copper at the same distance the one the search meets first wins.
TEST_F(tRouteCommandTest, InteractiveRouteFrameSnapsToTheFirstFoundOfEqualDistances)
{
  QByteArray text = RouteText();
  text.replace("<wire x1=\"10\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"1\"/>",
               "<wire x1=\"10\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"1\"/>\n"
               "<wire x1=\"10\" y1=\"5.6\" x2=\"30\" y2=\"5.6\" width=\"0.2\" layer=\"1\"/>");
  tProbeBoard p(text);
  tFrameProbe* probe = p.Probe();
  ASSERT_TRUE(probe);
  p.Settings().SetCurrentLayer(1);
  probe->SetLayers(1, 1);
  oSignal* n4 = p.b.Signal("N4");
  SetSignalMarks(n4, PreroutedMark, true);
  const tPoint mouse = At(20.2, 5.3);
  const int32_t reach = OptionVariables.snapLength;
  std::vector<oAny*> found;
  p.b.drawing()->FindObjectsInBox(cBox(mouse.x - reach, mouse.y - reach, mouse.x + reach, mouse.y + reach),
                                  cLayerSet{1}, found);
  const oWire* first = nullptr;
  for (oAny* object : found)
    if (object->ToWire() && object->Signal() == n4) {
      first = object->ToWire();
      break;
    }
  ASSERT_TRUE(first);
  tPoint point = mouse;
  EXPECT_TRUE(probe->SnapToSignal(n4, point, 0));
  EXPECT_EQ(PointText(point), PointText(tPoint(Mm(20), first->y1)));
}

// A frame without a signal to snap to snaps onto the grid and leaves the capture point.
TEST_F(tRouteCommandTest, InteractiveRouteFrameSnapsWithoutASignalOntoTheGrid)
{
  tProbeBoard p;
  tFrameProbe* probe = p.Probe();
  ASSERT_TRUE(probe);
  cGridSnap& grid = p.Settings().GetGridSnap();
  grid.SetCapturePoint(Mm(3), Mm(3), false);
  tPoint point = At(20.2, 5.3);
  EXPECT_FALSE(probe->SnapToSignal(nullptr, point, 0));
  EXPECT_EQ(PointText(point), PointText(At(20, 5)));
  EXPECT_TRUE(grid.HasCapturePoint());
}

// Showing an indicator twice keeps it once; hiding one that is not shown does nothing;
// the shown ones are the canvas highlight.
TEST_F(tRouteCommandTest, InteractiveRouteFrameShowsAndHidesItsIndicators)
{
  tProbeBoard p;
  tFrameProbe* probe = p.Probe();
  ASSERT_TRUE(probe);
  const oContainer& shown = probe->GetIndicators();
  probe->ShowFailIndicator(At(10, 10), At(12, 10));
  probe->ShowFailIndicator(At(11, 10), At(13, 10));
  probe->ShowSnapIndicator(At(5, 5));
  EXPECT_EQ(shown.Count(), 2);
  EXPECT_EQ(PointText(probe->GetFailIndicator()->center), PointText(At(11, 10)));
  EXPECT_EQ(PointText(probe->GetFailIndicator()->towardPoint), PointText(At(13, 10)));
  EXPECT_EQ(p.b.canvas().GetHighlightObject(), &shown);
  EXPECT_EQ(p.b.canvas().GetHighlightMode(), 1);
  probe->HideFailIndicator();
  probe->HideFailIndicator();
  EXPECT_EQ(shown.Count(), 1);
  EXPECT_TRUE(shown.Contains(probe->GetSnapIndicator()));
  EXPECT_EQ(p.b.canvas().GetHighlightMode(), 0);
  // Both boxes hold everything the indicators draw.
  const cBox fail = probe->GetFailIndicator()->GetBoundingBox();
  EXPECT_TRUE(fail.Contains(
      Mm(11) + probe->GetFailIndicator()->radius + probe->GetFailIndicator()->lineWidth / 2, Mm(10)));
  const cBox snap = probe->GetSnapIndicator()->GetBoundingBox();
  const int32_t corner = probe->GetSnapIndicator()->halfSize + probe->GetSnapIndicator()->lineWidth / 2;
  EXPECT_TRUE(snap.Contains(Mm(5) - corner, Mm(5) - corner));
  EXPECT_TRUE(snap.Contains(Mm(5) + corner, Mm(5) + corner));
}

// The fail indicator is a half circle in the indicator colour that faces the mouse: its
// pixels lie on the mouse's side of its centre, none on the other. The canvas lays the
// drawing layer over the background with its transparency, so the pixels keep the
// colour's hue, not its brightness.
TEST_F(tRouteCommandTest, InteractiveRouteFrameFailIndicatorFacesTheMouse)
{
  struct tCase {
    const char* name;
    tSpot toward;
    // The unit direction in which the pixels must lie.
    int dx, dy;
  };
  const tCase cases[] = {
      {"mouse to the right", {25, 10}, 1, 0},
      {"mouse to the left", {15, 10}, -1, 0},
      {"mouse above", {20, 14}, 0, 1},
      {"mouse below", {20, 6}, 0, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tProbeBoard p;
    tFrameProbe* probe = p.Probe();
    ASSERT_TRUE(probe);
    p.b.ShowArea(18, 8, 22, 12);
    probe->ShowFailIndicator(At(20, 10), At(c.toward.x, c.toward.y));
    QColor colour;
    p.b.canvas().GetBackgroundColor(colour);
    const QImage image = p.b.canvas().grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture starts where the visible part of the drawing does.
    const int cx = p.b.PX(20) - p.b.canvas().GetHorizontalPosition();
    const int cy = p.b.PY(10) - p.b.canvas().GetVerticalPosition();
    const long capReach =
        long(std::ceil(p.b.canvas().LengthToPixelsX(probe->GetFailIndicator()->lineWidth / 2.0))) + 2;
    int toward = 0;
    int away = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (!IsIndicatorHue(QColor(image.pixel(x, y)), colour))
          continue;
        // Screen y grows downward.
        const long along = long(x - cx) * c.dx - long(y - cy) * c.dy;
        // The round caps reach half the line width past the diameter.
        if (along > capReach)
          ++toward;
        else if (along < -capReach)
          ++away;
      }
    EXPECT_GT(toward, 100);
    EXPECT_EQ(away, 0);
  }
}

// A number sets the wire width; RETURN hands the route over only where obstacles count.
TEST_F(tRouteCommandTest, InteractiveRouteFrameTakesWidthsAndReturn)
{
  tProbeBoard p;
  tFrameProbe* probe = p.Probe();
  ASSERT_TRUE(probe);
  p.b.Run("0.5mm");
  EXPECT_EQ(p.Settings().wireWidth.GetCurrent(), 160000);
  for (const int mode : {0, 1, 2}) {
    p.Settings().obstacleMode = mode;
    const int before = probe->completes;
    p.b.Key(Qt::Key_Return);
    p.b.Key(Qt::Key_Enter);
    EXPECT_EQ(probe->completes - before, mode == 0 ? 0 : 2) << "mode " << mode;
  }
  EXPECT_FALSE(probe->RawRightPress(At(1, 1), 0)) << "no route, no right click";
  EXPECT_FALSE(probe->FlipBend());
}

// ---------------------------------------------------------------------------------
// The frame under ROUTE, with a track in progress.

namespace InteractiveRouteFrameTests {

cCmdInteractiveRoute* Route(tRouteCommandBoard& b)
{
  return dynamic_cast<cCmdInteractiveRoute*>(b.running());
}

// A nested command that looks at the window when it starts, and ends.
class tNestedSpy : public cCommand {
public:
  explicit tNestedSpy(std::function<void()> look) : look(std::move(look)) {}
  eCommandState Start() override
  {
    look();
    return csFinished;
  }

private:
  std::function<void()> look;
};

QString NextLayerPrompt(const char* name)
{
  return QStringLiteral("Left-click to place wire (double-click ends wire) ") + QChar(0x2666) +
         QStringLiteral(" Next Layer: ") + QLatin1String(name);
}

} // namespace InteractiveRouteFrameTests

// SPACE steps the layer after the next click through the board's route layers, Shift
// backward; the current layer stays that of the track.
TEST_F(tRouteCommandTest, InteractiveRouteFrameStepsTheNextLayerWithSpace)
{
  struct tStep {
    Qt::KeyboardModifiers modifiers;
    int next;
    const char* name;
  };
  const tStep steps[] = {
      {Qt::NoModifier, 2, "Route2"},   {Qt::NoModifier, 3, "Route3"},     {Qt::ShiftModifier, 2, "Route2"},
      {Qt::ShiftModifier, 1, nullptr}, {Qt::ShiftModifier, 16, "Bottom"}, {Qt::NoModifier, 1, nullptr},
  };
  tRouteCommandBoard b(SixLayerText());
  b.Run("ROUTE (10 15) (12 15)");
  cCmdInteractiveRoute* route = Route(b);
  ASSERT_TRUE(route && route->IsRouting());
  ASSERT_EQ(b.CurrentLayer(), 1);
  const QString routingPrompt = b.Prompt();
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.next);
    b.Key(Qt::Key_Space, step.modifiers);
    EXPECT_EQ(route->GetNextLayer(), step.next);
    EXPECT_EQ(route->GetRouteLayer(), 1);
    EXPECT_EQ(b.CurrentLayer(), 1);
    EXPECT_EQ(b.Prompt(), step.name ? NextLayerPrompt(step.name) : routingPrompt);
  }
}

// Ctrl+SPACE moves the route's start to another layer the start object has copper on,
// without a via; where it has copper on one layer only, it beeps.
TEST_F(tRouteCommandTest, InteractiveRouteFrameMovesTheStartToAnotherLayerWithCtrlSpace)
{
  struct tCase {
    const char* name;
    QByteArray text;
    const char* line;
    int before;
    int after;
    int beeps;
  };
  const tCase cases[] = {
      {"an SMD", RouteText(), "ROUTE (10 15)", 1, 1, 1},
      {"a through-hole pad", RouteText(), "ROUTE (16 15)", 1, 16, 0},
      {"a buried via", SixLayerText(), "ROUTE (40 22)", 2, 3, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b(c.text);
    b.drawing()->GetSettings().SetCurrentLayer(c.before);
    b.Run(c.line);
    cCmdInteractiveRoute* route = Route(b);
    ASSERT_TRUE(route && route->IsRouting());
    ASSERT_EQ(b.CurrentLayer(), c.before);
    const int beeps = b.beeps.Count();
    b.Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(b.beeps.Count() - beeps, c.beeps);
    EXPECT_EQ(b.CurrentLayer(), c.after);
    EXPECT_EQ(route->GetRouteLayer(), c.after);
    EXPECT_EQ(route->GetNextLayer(), c.after) << "no via is pending";
    ASSERT_EQ(route->GetRoutes().size(), 1u);
    EXPECT_EQ(route->GetRoutes().front().routeStateHistory.back().layer, c.after);
  }
}

// A layer chosen by another command while the track runs becomes the layer after the
// next click: the track stays on its layer and the click places the via.
TEST_F(tRouteCommandTest, InteractiveRouteFrameTurnsALayerChosenElsewhereIntoAPendingVia)
{
  tRouteCommandBoard b;
  b.Run("ROUTE (10 15) (15 15)");
  cCmdInteractiveRoute* route = Route(b);
  ASSERT_TRUE(route && route->IsRouting());
  b.Run("LAYER 16");
  ASSERT_EQ(Route(b), route) << "the route goes on";
  EXPECT_EQ(b.CurrentLayer(), 1);
  EXPECT_EQ(route->GetRouteLayer(), 1);
  EXPECT_EQ(route->GetNextLayer(), 16);
  b.Run("(15 10)");
  ASSERT_EQ(b.Vias("N1").size(), 1u);
  EXPECT_EQ(b.Vias("N1").front()->Location(), At(15, 10));
  EXPECT_EQ(b.CurrentLayer(), 16);
  EXPECT_EQ(route->GetRouteLayer(), 16);
}

// The middle button asks for the next layer (a two-layer board answers without asking);
// with Shift it moves the route end itself, when its object has copper on that layer.
TEST_F(tRouteCommandTest, InteractiveRouteFramePicksLayersWithTheMiddleButton)
{
  struct tCase {
    const char* name;
    const char* line;
    Qt::KeyboardModifiers modifiers;
    int current;
    int routeLayer;
    int next;
    int beeps;
  };
  const tCase cases[] = {
      {"next layer", "ROUTE (10 15) (15 15)", Qt::NoModifier, 1, 1, 16, 0},
      {"the end of a top wire stays", "ROUTE (10 15) (15 15)", Qt::ShiftModifier, 1, 1, 1, 1},
      {"a through-hole pad has both layers", "ROUTE (16 15)", Qt::ShiftModifier, 16, 16, 16, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b;
    b.drawing()->GetSettings().SetCurrentLayer(1);
    b.Run(c.line);
    cCmdInteractiveRoute* route = Route(b);
    ASSERT_TRUE(route && route->IsRouting());
    ASSERT_EQ(b.CurrentLayer(), 1);
    const int beeps = b.beeps.Count();
    b.MiddleClick(20, 20, c.modifiers);
    EXPECT_EQ(b.beeps.Count() - beeps, c.beeps);
    EXPECT_EQ(b.CurrentLayer(), c.current);
    EXPECT_EQ(route->GetRouteLayer(), c.routeLayer);
    EXPECT_EQ(route->GetNextLayer(), c.next);
  }
}

// A nested command that takes the canvas ends the track first; one that leaves it runs
// with the undo log's recording off, and the track goes on after it.
TEST_F(tRouteCommandTest, InteractiveRouteFrameLetsNestedCommandsRun)
{
  tRouteCommandBoard b;
  b.Run("ROUTE (10 15) (15 15)");
  cCmdInteractiveRoute* route = Route(b);
  ASSERT_TRUE(route && route->IsRouting());
  bool recordingInside = true;
  bool routingInside = true;
  const cCommandBuilder previous = SetCommandBuilderHook([&](int code) -> cCommand* {
    if (code == cmdMark)
      return new tNestedSpy([&] { recordingInside = b.canvas().GetUndoHandler().IsActive(); });
    if (code == cmdRatsnest)
      return new tNestedSpy([&] { routingInside = route->IsRouting(); });
    return nullptr;
  });
  b.Run("MARK;");
  EXPECT_FALSE(recordingInside);
  EXPECT_TRUE(b.canvas().GetUndoHandler().IsActive());
  ASSERT_EQ(Route(b), route);
  EXPECT_TRUE(route->IsRouting());
  b.Run("RATSNEST;");
  SetCommandBuilderHook(previous);
  EXPECT_FALSE(routingInside) << "the track ended before the command ran";
  ASSERT_EQ(Route(b), route);
  EXPECT_FALSE(route->IsRouting());
  EXPECT_EQ(b.MarksLeft(), QStringList());
  EXPECT_EQ(b.Wires("N1").size(), 1u);
}

// A typed point where the mouse already is counts as the second click of a double click:
// the track ends there. Another point goes on.
TEST_F(tRouteCommandTest, InteractiveRouteFrameEndsTheTrackAtATypedPointRepeated)
{
  struct tCase {
    const char* line;
    bool routing;
    size_t clicks;
  };
  const tCase cases[] = {
      {"ROUTE (10 15) (15 15) (15 15)", false, 0},
      {"ROUTE (10 15) (15 15) (15 20)", true, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    tRouteCommandBoard b;
    b.Run(c.line);
    cCmdInteractiveRoute* route = Route(b);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->IsRouting(), c.routing);
    if (c.routing)
      EXPECT_EQ(route->GetRoutes().front().routeStateHistory.size(), c.clicks);
    EXPECT_EQ(b.Wires("N1").size(), c.routing ? 2u : 1u);
  }
}

// At a route start the wire width and via drill come from a wire ending at the point
// (with Shift) or from the net class (when asked for), and where obstacles count they
// are raised to the class's minimums.
TEST_F(tRouteCommandTest, InteractiveRouteFrameSetsTheWidthAndDrillAtTheStart)
{
  struct tCase {
    const char* name;
    int mode;
    const char* fromClass;
    Qt::KeyboardModifiers modifiers;
    tSpot start;
    double widthBefore;
    // Negative: the class minimum.
    double width;
    bool classDrill;
  };
  const tCase cases[] = {
      {"nothing asked", 0, "0", Qt::NoModifier, R1Pad1, 0.1, 0.1, false},
      {"the width of the wire ending there", 0, "0", Qt::ShiftModifier, {10, 5}, 0.5, 0.2, false},
      {"the class, asked for", 0, "1", Qt::NoModifier, R1Pad1, 1.0, -1, true},
      {"the class, asked for, and not Shift's wire", 0, "1", Qt::ShiftModifier, {10, 5}, 1.0, 0.2, false},
      {"at least the class's where obstacles count", 1, "0", Qt::NoModifier, R1Pad1, 0.01, -1, true},
      {"a wider one stays where obstacles count", 1, "0", Qt::NoModifier, R1Pad1, 1.0, 1.0, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cScopedSetting automatic("Option.AutoSetRouteWidthAndDrill", c.fromClass);
    tRouteCommandBoard b;
    cDrawingSettings& settings = b.drawing()->GetSettings();
    settings.obstacleMode = c.mode;
    settings.SetCurrentLayer(1);
    settings.wireWidth.Add(Mm(c.widthBefore), false);
    settings.viaDrill.Add(Mm(0.05), false);
    b.Run("ROUTE");
    b.Click(c.start, c.modifiers);
    cCmdInteractiveRoute* route = Route(b);
    ASSERT_TRUE(route && route->IsRouting());
    const oSignal* signal = route->GetRoutes().front().signal;
    const cDesignRules* rules = b.drawing()->GetDesignRules();
    ASSERT_TRUE(rules && signal);
    const int classWidth = rules->GetMinWidth(signal->netClass);
    const int classDrill = rules->GetMinDrill(signal->netClass);
    ASSERT_GT(classWidth, Mm(0.01)) << "the class asks for more than the smallest width";
    EXPECT_EQ(settings.wireWidth.GetCurrent(), c.width < 0 ? classWidth : Mm(c.width));
    EXPECT_EQ(route->GetRoutes().front().width, settings.wireWidth.GetCurrent());
    EXPECT_EQ(settings.viaDrill.GetCurrent(), c.classDrill ? classDrill : Mm(0.05));
  }
}

// The interpreter's cancel ends the track in progress as it stands: what the clicks
// committed stays, no mark is left, and the command waits for the next start.
TEST_F(tRouteCommandTest, InteractiveRouteFrameEndsTheTrackOnCancel)
{
  tRouteCommandBoard b;
  b.Run("ROUTE (10 15) (15 15) (15 18)");
  cCmdInteractiveRoute* route = Route(b);
  ASSERT_TRUE(route && route->IsRouting());
  b.Move(20, 18);
  b.Key(Qt::Key_Escape);
  ASSERT_EQ(Route(b), route) << "the command goes on";
  EXPECT_FALSE(route->IsRouting());
  EXPECT_FALSE(route->IsLiveStepPending());
  EXPECT_EQ(b.MarksLeft(), QStringList());
  EXPECT_EQ(tRouteCommandBoard::Names(b.Wires("N1")), QStringLiteral("W 10,15>15,15 L1; W 15,15>15,18 L1"));
  ASSERT_EQ(b.AirWires("N1").size(), 1u);
  EXPECT_EQ(tRouteCommandBoard::Name(b.AirWires("N1").front()), QStringLiteral("A 15,18>30,15"));
}

// Where obstacles count, a route end the obstacle model refuses makes the route ends
// invalid and the cursor says so; without obstacles every end is valid.
TEST_F(tRouteCommandTest, InteractiveRouteFrameShowsBlockedRouteEndsByTheCursor)
{
  struct tCase {
    int mode;
    bool endValid;
    bool valid;
  };
  const tCase cases[] = {{0, false, true}, {1, false, false}, {2, false, false}, {1, true, true}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("mode %1, end %2").arg(c.mode).arg(c.endValid).toStdString());
    tProbeBoard p;
    tFrameProbe* probe = p.Probe();
    ASSERT_TRUE(probe);
    p.Settings().obstacleMode = c.mode;
    probe->AddRoute(p.b.Signal("N1"), At(10, 15));
    probe->AddRoute(p.b.Signal("GND"), At(10, 26));
    probe->endValid = c.endValid;
    probe->CheckRouteEnds();
    EXPECT_EQ(probe->AreRouteEndsValid(), c.valid);
    EXPECT_EQ(p.b.canvas().GetCursorShape() == int(Qt::ForbiddenCursor), !c.valid);
    probe->DropRoutes();
  }
}

// The snake game over a small board: an outline, a pad, three vias and five signals.
#include "analytics_recorder.h"
#include "dialogs/games/snake.h"

#include "../../commands/command_window.h"
#include "../../model/library_objects.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "webapi/googleanalytics.h"

#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPointer>

#include <functional>

using KelvoGames::Snake;

namespace {

// Board coordinates are whole numbers, 320000 to the millimetre: the 100 mm view is 32000000 units
// wide, well inside an int32_t. The points handed to Release and compared with segment ends are in
// plain millimetres.
constexpr int32_t Mm = 320000;

// Takes millimetres and scales them to board units, cutting any fraction of a unit. The wire is
// both built with and inserted into the same owner, a board for the outline or a signal for a
// track.
oWire* AddWire(oAny* owner, double x1, double y1, double x2, double y2, int layer)
{
  auto* wire = new oWire(owner);
  // Layer 20, the outline, gets width 0; a track is a quarter of a millimetre wide, 80000 units.
  wire->Set(int32_t(x1 * Mm), int32_t(y1 * Mm), int32_t(x2 * Mm), int32_t(y2 * Mm), layer == 20 ? 0 : Mm / 4, layer, 0);
  owner->Insert(wire);
  return wire;
}

// A board 0 to 100 mm by 0 to 80 mm in view, its outline 5 mm inside the view; the
// pad of IC1 at (20, 40) mm; the vias given (by default three above the centre, at
// (50, 50), (50, 55) and (50, 60) mm) and five signals with tracks on either side.
struct tSnakeBoard : CommandTest::tCommandWindow {
  oBoard* board = nullptr;
  oPad* pad = nullptr;
  // Kept in signal order: vias[i] lies in the signal names[i]. A signal takes at most one via, so
  // points after the fifth are not used.
  std::vector<oVia*> vias;
  // Read before the constructor body switches recording on, so the destructor can put the earlier
  // state back. With two fixtures alive at once this nests: the inner one restores "on", the outer
  // one the state before both.
  bool analytics = AnalyticsRecorder().IsEnabled();

  explicit tSnakeBoard(const std::vector<QPointF>& viaPoints = {{50, 50}, {50, 55}, {50, 60}})
  {
    AnalyticsRecorder().SetEnabled(true);
    // Hits left by earlier tests are taken out, since UsageEvents is compared with an exact list.
    AnalyticsRecorder().TakePendingHits();
    board = drawing()->GetBoard();
    AddWire(board, 5, 5, 95, 5, 20);
    AddWire(board, 95, 5, 95, 75, 20);
    AddWire(board, 95, 75, 5, 75, 20);
    AddWire(board, 5, 75, 5, 5, 20);
    auto* library = new oLibrary(board);
    board->Insert(library);
    oPackage* package = LibraryObjects::AddPackage(*library, QStringLiteral("PAD"));
    // The package's pad sits at its origin, so the position given to the element below is also the
    // position of the pad.
    LibraryObjects::AddPad(*package, QStringLiteral("1"), 0, 0, Mm);
    auto* element = new oElement(board);
    element->Set(20 * Mm, 40 * Mm, cRotation(), QStringLiteral("IC1"), QString(), package, nullptr);
    board->Insert(element);
    pad = element->GetContacts().front()->ToPad();
    // The names are in alphabetical order, which the test of the N key counts on: the signals are
    // added there by name.
    const char* names[] = {"GND", "N1", "N2", "N3", "VCC"};
    for (int i = 0; i < 5; ++i) {
      auto* signal = new oSignal(board);
      signal->SetName(QLatin1String(names[i]));
      board->Insert(signal);
      // Tracks run from x = 60 to 70 mm at y = 10, 15, 20, 25 and 30 mm. Even i goes to layer 1
      // (GND, N2, VCC) and odd i to layer 16 (N1, N3). They lie to the right of the snake's way up
      // from the centre.
      AddWire(signal, 60, 10 + 5 * i, 70, 10 + 5 * i, i % 2 ? 16 : 1);
      if (i < int(viaPoints.size())) {
        auto* via = new oVia(signal);
        via->Set(int32_t(viaPoints[size_t(i)].x() * Mm), int32_t(viaPoints[size_t(i)].y() * Mm), Mm, Mm / 2, 0,
                 ThroughViaSpan, false);
        signal->Insert(via);
        vias.push_back(via);
      }
    }
    // Done after the last insertion, so that the locators cover the whole board before a game
    // looks at it.
    drawing()->RebuildLocators();
    canvas().SetViewArea(0, 100 * Mm, 0, 80 * Mm);
  }
  ~tSnakeBoard()
  {
    // The game goes first, so a hit it may still record on closing is dropped with the rest,
    // before recording returns to its earlier state. If the window has already deleted itself, the
    // pointer is null and the delete does nothing.
    delete game;
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(analytics);
  }

  // Has to come before Key, Release, Tick and Message, which use the game without checking the
  // pointer.
  Snake* Open()
  {
    game = new Snake(&window);
    game->ResetGame();
    return game;
  }
  void Key(int key, QEvent::Type type = QEvent::KeyPress, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    // The event goes straight to the view and is handled before sendEvent returns, so the tests
    // need neither keyboard focus nor an event loop.
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(game->GetView(), &event);
  }
  // A mouse button released at the scene point, the click that starts a game.
  void Release(QPointF point)
  {
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseRelease);
    // The point is in scene coordinates, where y grows downwards: board (50, 40) mm is scene (50,
    // -40).
    event.setScenePos(point);
    event.setButton(Qt::LeftButton);
    QApplication::sendEvent(game->GetScene(), &event);
  }
  // One tick of the game's timer.
  void Tick()
  {
    // Moves first, then refreshes the texts, then redraws, so texts and line items both show the
    // new position. The effect of a key on the texts may therefore show only after the next tick.
    game->AdvanceSnake();
    game->UpdateHUD();
    game->DrawSnake();
  }
  // Ticks while the game runs, at most n times; true when the condition came true.
  bool TickUntil(const std::function<bool()>& condition, int n = 1000)
  {
    // The condition is tested after each tick, so the state it stopped on can be checked exactly.
    // If the game ends first or n runs out, the condition is evaluated once more for the result; a
    // game that isn't running gets no tick.
    for (int i = 0; i < n && game->IsRunning(); ++i) {
      Tick();
      if (condition())
        return true;
    }
    return condition();
  }
  // A hidden message counts as none, whatever text its item still holds.
  QString Message() const { return game->GetMessageItem()->isVisible() ? game->GetMessageItem()->text() : QString(); }
  QStringList UsageEvents()
  {
    // Keeps the hits of the games category and cuts out the label: from a hit with "el=win&x=1"
    // the first section call leaves "win&x=1" and the second "win".
    QStringList actions;
    for (const QString& hit : AnalyticsRecorder().TakePendingHits())
      if (hit.contains(QLatin1String("ec=KelvoGames")))
        actions << hit.section(QLatin1String("el="), 1).section(QLatin1Char('&'), 0, 0);
    return actions;
  }

  // Turns null when the window is destroyed, which is how the Escape test sees that it has gone.
  QPointer<Snake> game;
};

// The middle of the view of 100 by 80 mm, with y negated for the scene.
const QPointF Centre(50, -40);

} // namespace

TEST(SnakeGame, ReadsTheVisibleBoardOnceAndWaitsForTheStartClick)
{
  tSnakeBoard fixture;
  // The drawing's text is kept here and compared at the end, to show that opening and playing
  // change nothing in it.
  const QString before = fixture.drawing()->WriteString();
  Snake* game = fixture.Open();
  EXPECT_EQ(game->windowTitle(), QStringLiteral("Kelvo Snake"));
  // Tests containment, not equality: the field may reach beyond the view area.
  EXPECT_TRUE(game->GetPlayingField().contains(QRectF(0, -80, 100, 80))) << "the visible part of the board";
  EXPECT_EQ(game->GetViaCount(), 3);
  EXPECT_EQ(game->GetNetCount(), 5);
  // The count leaves out the outline and the tracks of the signals, while the obstacle items
  // further down include four outline lines.
  EXPECT_EQ(game->GetObstacleCount(1), 1) << "the pad";
  EXPECT_EQ(game->GetObstacleCount(16), 1);
  EXPECT_TRUE(game->IsWaiting());
  ASSERT_EQ(game->GetSegments().size(), 1);
  EXPECT_EQ(game->GetSegments()[0].end, game->GetPlayingField().center());
  EXPECT_EQ(game->GetViasItem()->text(), QStringLiteral("Vias: 0/3"));
  EXPECT_EQ(game->GetNetsItem()->text(), QStringLiteral("Nets: 000"));
  EXPECT_EQ(game->GetLengthItem()->text(), QStringLiteral("Length: 0.00"));
  EXPECT_EQ(game->GetTimeItem()->text(), QStringLiteral("00:00:00"));
  EXPECT_TRUE(game->GetInstructionsItem()->isVisible());
  EXPECT_EQ(game->GetInstructionsItem()->text(),
            QStringLiteral(" Click to start, press Del to restart,\nSpace to change layer, or N to add nets."));
  EXPECT_FALSE(game->GetMessageItem()->isVisible());
  // Each outline line stands in the way on both layers, beside the pad's outline.
  EXPECT_EQ(game->GetObstacleItems(1).size(), 4 + 1);
  EXPECT_EQ(game->GetObstacleItems(16).size(), 4 + 1);

  fixture.Key(Qt::Key_Space);
  EXPECT_EQ(game->GetCurrentLayer(), 1) << "no via in stock";
  EXPECT_EQ(game->GetUsedVias(), 0);
  // While the game waits, an arrow key turns the one segment there is; in a running game a turn
  // appends a segment.
  fixture.Key(Qt::Key_Down);
  EXPECT_EQ(game->GetSegments().size(), 1);
  EXPECT_EQ(game->GetSegments()[0].direction, KelvoGames::Down) << "the waiting head turns";
  fixture.Release(Centre);
  EXPECT_FALSE(game->IsWaiting());
  EXPECT_TRUE(game->IsRunning());
  EXPECT_FALSE(game->GetInstructionsItem()->isVisible());
  fixture.Tick();
  // A larger y is further down in the scene.
  EXPECT_GT(game->GetSegments().last().end.y(), Centre.y()) << "it starts downwards";
  EXPECT_EQ(fixture.drawing()->WriteString(), before) << "the board is left as it was";
}

TEST(SnakeGame, TurnsOnlySidewaysAndAStartOutsideTheFieldEndsAtOnce)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  // Starts 2 mm above the centre. With no arrow key pressed the snake heads up, so Down would send
  // it back into itself.
  fixture.Release(Centre + QPointF(0, -2));
  fixture.Tick();
  fixture.Key(Qt::Key_Down);
  EXPECT_EQ(game->GetSegments().size(), 1) << "straight back is ignored";
  EXPECT_EQ(game->GetSegments().last().direction, KelvoGames::Up);
  // F turns the upward snake to the right and adds a second segment.
  fixture.Key(Qt::Key_F);
  ASSERT_EQ(game->GetSegments().size(), 2);
  EXPECT_EQ(game->GetSegments().last().direction, KelvoGames::Right);
  fixture.Key(Qt::Key_Backspace);
  EXPECT_TRUE(game->IsWaiting());
  EXPECT_FALSE(game->IsRunning());

  // Three millimetres left of the visible board. The click is accepted and the game runs; it is
  // the first tick that finds the head outside and ends it.
  fixture.Release(QPointF(-3, -40));
  EXPECT_TRUE(game->IsRunning());
  fixture.Tick();
  EXPECT_FALSE(game->IsRunning());
  EXPECT_EQ(fixture.Message(), QStringLiteral("Game Over"));
  EXPECT_EQ(game->GetInstructionsItem()->text(), QStringLiteral("Press Del to restart or Esc to exit."));
  EXPECT_TRUE(game->GetInstructionsItem()->isVisible());
}

TEST(SnakeGame, AnEatenViaLetsTheSnakeChangeLayerWhereItsOlderSegmentsAreHarmless)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  fixture.Release(Centre);
  // The lowest via is 10 mm above the start, straight on the snake's way.
  ASSERT_TRUE(fixture.TickUntil([&] { return game->GetEatenViaCount() == 1; }));
  EXPECT_EQ(game->GetViaStock(), 1);
  EXPECT_EQ(game->GetGrowth(), 2u) << "the tail stands still three ticks, this one included";
  EXPECT_EQ(game->GetViasItem()->text(), QStringLiteral("Vias: 1/3"));
  fixture.Key(Qt::Key_Space);
  EXPECT_EQ(game->GetCurrentLayer(), 16);
  EXPECT_EQ(game->GetViaStock(), 0);
  EXPECT_EQ(game->GetUsedVias(), 1);
  // value(0) gives null for an empty list, so the assertion below stops the test before the
  // pointer is used. The pointer is read before the next tick redraws the snake.
  const auto* older = static_cast<QGraphicsLineItem*>(game->GetSegments().first().items.value(0));
  ASSERT_TRUE(older);
  EXPECT_EQ(older->pen().color().alpha(), 100) << "the segments on layer 1 fade";
  // rgb() reports an opaque colour, so this compares the hue alone and the fading is left to the
  // alpha check above.
  EXPECT_EQ(older->pen().color().rgb(), QColor(248, 107, 82).rgb());

  // A loop on layer 16 back across the older segment on layer 1 while the tail stands.
  bool crossed = false;
  // Runs after DrawSnake, when the items are in place. It looks for scene items touching the
  // newest segment that belong to a segment on layer 1, and once set, crossed stays set.
  const auto tick = [&] {
    fixture.Tick();
    for (QGraphicsItem* item : game->GetSegments().last().items)
      for (QGraphicsItem* other : game->GetScene()->collidingItems(item))
        for (const Snake::Segment& segment : game->GetSegments())
          crossed = crossed || (segment.layer == 1 && segment.items.contains(other));
  };
  // One tick left, one down and two right bring the head back over the column it came up in.
  fixture.Key(Qt::Key_Left);
  tick();
  // The first number is the stock, not the vias eaten: one eaten less one used is 0. The text
  // follows in the tick after the key.
  EXPECT_EQ(game->GetViasItem()->text(), QStringLiteral("Vias: 0/3"));
  fixture.Key(Qt::Key_Down);
  tick();
  fixture.Key(Qt::Key_Right);
  tick();
  tick();
  // Without this check the test would also pass if the loop missed the older segment, and the game
  // still running would prove nothing.
  EXPECT_TRUE(crossed) << "the head ran over a segment on layer 1";
  EXPECT_TRUE(game->IsRunning());
  EXPECT_EQ(fixture.Message(), QString());
}

TEST(SnakeGame, WithShiftAViaStallsTheTailOneTickInsteadOfThree)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  fixture.Release(Centre);
  fixture.Key(Qt::Key_Shift, QEvent::KeyPress, Qt::ShiftModifier);
  EXPECT_EQ(game->GetSpeedFactor(), 2.0);
  ASSERT_TRUE(fixture.TickUntil([&] { return game->GetEatenViaCount() == 1; }));
  // The tick that eats the via is the one the tail stands still, so nothing is left over; without
  // Shift it is three ticks less this one, 2.
  EXPECT_EQ(game->GetGrowth(), 0u);
  fixture.Key(Qt::Key_Shift, QEvent::KeyRelease);
  EXPECT_EQ(game->GetSpeedFactor(), 1.0);
}

TEST(SnakeGame, TheOutlineEndsTheGameOnEitherLayer)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  // The outline's upper line is at y = -75 and the field reaches to -80, so the head has 5 mm to
  // go before the line and 10 before the edge.
  fixture.Release(QPointF(30, -70));
  ASSERT_TRUE(fixture.TickUntil([&] { return !game->IsRunning(); }, 100));
  EXPECT_EQ(fixture.Message(), QStringLiteral("Game Over"));
  EXPECT_GT(game->GetSegments().last().end.y(), -80) << "the outline, not the edge of the field";

  // On layer 16 after the first via, running left to the outline.
  fixture.Key(Qt::Key_Delete);
  fixture.Release(Centre);
  ASSERT_TRUE(fixture.TickUntil([&] { return game->GetEatenViaCount() == 1; }));
  // Turning left at the first via, the snake runs along y = -50, clear of the pad at (20, -40), to
  // the outline at x = 5. The end is expected within a millimetre of that line.
  fixture.Key(Qt::Key_Left);
  fixture.Key(Qt::Key_Space);
  ASSERT_EQ(game->GetCurrentLayer(), 16);
  ASSERT_TRUE(fixture.TickUntil([&] { return !game->IsRunning(); }));
  EXPECT_EQ(fixture.Message(), QStringLiteral("Game Over"));
  EXPECT_GT(game->GetSegments().last().end.x(), 4.0);
  EXPECT_LT(game->GetSegments().last().end.x(), 6.0);
}

TEST(SnakeGame, NetsAreAddedInTheOrderOfTheirNamesUntilAllAreObstacles)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  // Ten items at this point: four outline lines and the pad on both layers.
  const int before = game->GetObstacleItems(1).size() + game->GetObstacleItems(16).size();
  for (int i = 0; i < 3; ++i)
    fixture.Key(Qt::Key_N);
  // The three signals own the vias too, yet the number of obstacle items grows by three, one for
  // each track.
  EXPECT_EQ(game->GetAddedNetCount(), 3);
  EXPECT_EQ(game->GetNetsItem()->text(), QStringLiteral("Nets: 003"));
  // GND and N2 on the top, N1 on the bottom.
  EXPECT_EQ(game->GetObstacleItems(1).size() + game->GetObstacleItems(16).size(), before + 3);
  // Six presses in total for five signals: the last one finds nothing to add and leaves the count
  // at 5.
  for (int i = 0; i < 3; ++i)
    fixture.Key(Qt::Key_N);
  EXPECT_EQ(game->GetAddedNetCount(), 5);
  EXPECT_EQ(game->GetNetsItem()->text(), QStringLiteral("Nets: 005"));
}

TEST(SnakeGame, TheLastViaWinsAndEveryStageIsReported)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  fixture.Release(Centre);
  // Going straight up the snake meets the vias at 50, 55 and 60 mm and wins at the third, before
  // the outline at 75 mm.
  ASSERT_TRUE(fixture.TickUntil([&] { return !game->IsRunning(); }));
  EXPECT_EQ(game->GetEatenViaCount(), 3);
  EXPECT_EQ(fixture.Message(), QStringLiteral("You're Winner!"));
  EXPECT_EQ(game->GetViasItem()->text(), QStringLiteral("Vias: 3/3"));

  fixture.Key(Qt::Key_Delete);
  fixture.Release(QPointF(-3, -40));
  fixture.Tick();
  // Restarting with Del in the same window reports no second "opened", but the second click does
  // report "started".
  EXPECT_EQ(fixture.UsageEvents(),
            QStringList({QStringLiteral("opened"), QStringLiteral("started"), QStringLiteral("win"),
                         QStringLiteral("started"), QStringLiteral("gameover")}));
}

TEST(SnakeGame, APadAndAViaInOneStepEndTheGameAndTheViaStays)
{
  // A via just above the pad: the first stretch of the snake touches both.
  tSnakeBoard probe;
  // The first fixture serves to measure the pad and a via, whose real outlines decide where the
  // via of the second must go.
  const QRect padBox = probe.pad->GetPolygonOnLayer(1).value(0).boundingRect();
  const QRect viaBox = probe.vias[0]->GetPolygonOnLayer(1).value(0).boundingRect();
  // On the board y grows upwards, so the rectangle's bottom(), its largest y, is the pad's upper
  // edge.
  const double padTop = padBox.bottom() / double(Mm);
  const double viaRadius = viaBox.height() / 2.0 / Mm;
  // Leaves a gap of 0.1 mm. With an upper edge at 40.5 mm and a radius of 0.5, say, the via's
  // centre would be at 41.1 and its lower edge at 40.6.
  tSnakeBoard fixture({{20, padTop + 0.1 + viaRadius}});
  Snake* game = fixture.Open();
  ASSERT_EQ(game->GetViaCount(), 1);
  // The start is on the pad's upper edge, heading up, so one step touches the pad and crosses the
  // gap to the via. The obstacle has to count before the via.
  fixture.Release(QPointF(20, -padTop));
  fixture.Tick();
  EXPECT_FALSE(game->IsRunning());
  EXPECT_EQ(fixture.Message(), QStringLiteral("Game Over"));
  EXPECT_EQ(game->GetEatenViaCount(), 0) << "the via stays";
  EXPECT_EQ(game->GetViasItem()->text(), QStringLiteral("Vias: 0/1"));
}

TEST(SnakeGame, EscapeClosesTheWindowWhichGoesAwayLater)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  fixture.Release(Centre);
  fixture.Key(Qt::Key_Escape);
  EXPECT_FALSE(game->IsRunning());
  EXPECT_FALSE(game->isVisible());
  // Qt's processEvents does not by itself carry out a deferred delete posted outside an event
  // loop, so it is delivered explicitly. The second round catches one posted while the other
  // events were handled.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(fixture.game.isNull());
}

TEST(SnakeGame, TheStartingScreenShowsTheBoardOnBlack)
{
  tSnakeBoard fixture;
  Snake* game = fixture.Open();
  // The events are processed so that the new size reaches the view before the picture is taken and
  // points are mapped.
  game->resize(800, 600);
  QCoreApplication::processEvents();
  const QImage image = SaveScreenshot(game, QStringLiteral("snake_game"));
  QGraphicsView* view = game->GetView();
  // Goes from the scene to the view and from there to the window, since the picture is of the
  // whole window.
  const auto pixel = [&](QPointF scene) {
    const QPoint inView = view->mapFromScene(scene);
    return image.pixelColor(view->mapTo(game, inView)).rgb();
  };
  EXPECT_EQ(pixel(QPointF(30, -60)), QColor(0, 0, 0).rgb()) << "the background";
  for (const QPointF& via : {QPointF(50, -50), QPointF(50, -55), QPointF(50, -60)})
    EXPECT_EQ(pixel(via), QColor(0, 255, 0).rgb()) << via.x() << " " << via.y();
  EXPECT_EQ(pixel(QPointF(20, -40)), QColor(255, 0, 0).rgb()) << "the pad";
  // The instructions below the centre are white text.
  const QRect text = view->mapFromScene(game->GetInstructionsItem()->sceneBoundingRect()).boundingRect();
  // Counts bright pixels instead of comparing shapes, so the check doesn't depend on the font; the
  // lightness limit lets in nearly white edge pixels as well.
  int white = 0;
  for (int x = text.left(); x <= text.right(); ++x)
    for (int y = text.top(); y <= text.bottom(); ++y)
      if (image.pixelColor(view->mapTo(game, QPoint(x, y))).lightness() > 200)
        ++white;
  EXPECT_GT(white, 50);
}

TEST(SnakeCommand, OnlyTheBoardEditorPlays)
{
  CommandTest::tCommandWindow board;
  board.Type(QStringLiteral("SNAKE"));
  // The game is found as a child of the editor window, which is also how its absence is shown for
  // the schematic below.
  auto* game = board.window.findChild<KelvoGames::Snake*>();
  ASSERT_TRUE(game);
  EXPECT_TRUE(game->IsWaiting());
  EXPECT_TRUE(board.answers.Messages().isEmpty());
  delete game;

  // The board window has its own message answers; these are for the schematic editor, which is
  // built by hand here.
  cMessageAnswers answers;
  cDocumentManager& manager = cDocumentManager::Instance();
  ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
  cEditorWindow schematic(wkSchematic);
  schematic.SetDocument(document);
  // Emptied after the document is set and before the command is given, so that ProcessEvents is
  // left with SNAKE.
  ClearCommandQueue(schematic.GetQueue());
  schematic.slotCommand(QStringLiteral("SNAKE"));
  schematic.ProcessEvents();
  EXPECT_EQ(schematic.findChild<KelvoGames::Snake*>(), nullptr);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Snake can only be started from the board editor!")))
    << answers.Texts().join(QLatin1Char('|')).toStdString();
}

/*
 * Runs a snake game on the part of a board visible in the editor's draw window: copper objects and
 * contours are obstacles, vias are food. The board is read once at construction; after that a
 * timer moves the head, tests for collisions, shortens the tail and then refreshes texts and
 * snake, in that order. The snake is a list of straight segments with the tail first and the head
 * last, and each segment holds its own scene items. Collisions are found through the scene, so the
 * item tables must match what is drawn there. Keys and clicks change the state between ticks, and
 * signals trigger the redrawing.
 */
#include "dialogs/games/snake.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "webapi/googleanalytics.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineF>
#include <QPen>

#include <cmath>

namespace KelvoGames {

namespace SnakeLook {

// Factor from board coordinates to scene units: 320000 board units make 1 scene unit.
constexpr double SceneUnitsPerInternal = 3.125e-6;
constexpr double Epsilon = 1e-12;
constexpr double LengthEpsilon = 1e-10;
// An alpha value out of 255, so things on the layer not being played stay visible, only fainter.
constexpr int Transparent = 100;
constexpr int TopLayer = 1;
constexpr int BottomLayer = 16;

QColor LayerColour(int layer, bool current)
{
  QColor colour = layer == TopLayer ? QColor(255, 0, 0) : QColor(0, 0, 255);
  if (!current)
    colour.setAlpha(Transparent);
  return colour;
}

QPen LinePen(const QColor& colour)
{
  // The round cap reaches half a line width past each end point, so segments that share a point
  // overlap there; CheckCollisions has to allow for that.
  return QPen(QBrush(colour), Snake::LineWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
}

bool SamePoint(const QPointF& a, const QPointF& b)
{
  return std::abs(a.x() - b.x()) <= Epsilon && std::abs(a.y() - b.y()) <= Epsilon;
}

double Length(const Snake::Segment& segment)
{
  return QLineF(segment.start, segment.end).length();
}

bool IsOpposite(SnakeDirection a, SnakeDirection b)
{
  // Equal directions are not opposite; ChangeDirection sorts them out before it asks.
  return (a == Up && b == Down) || (a == Down && b == Up) || (a == Left && b == Right) || (a == Right && b == Left);
}

void SendUsage(const char* action)
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("KelvoGames"), QStringLiteral("Snake"), QLatin1String(action), 0);
}

QPolygonF ContourPoints(const cContour* contour)
{
  // A null contour gives an empty polygon, which DrawObstacles skips.
  QPolygonF points;
  for (int32_t i = 0; contour && i < contour->GetCount(); ++i)
    points << Snake::ToScene(contour->GetPoint(i).x, contour->GetPoint(i).y);
  return points;
}

} // namespace SnakeLook

using namespace SnakeLook;

Snake::Snake(cEditorWindow* parent) : SnakeWindow(parent), parentWindow(parent)
{
  SendUsage("opened");
  // The board and the texts come before the window is shown, because a resize event on showing
  // runs FitView and UpdateHUDGraphics, which use the playing field and the text items.
  CollectBoard();
  CreateHud();
  ConnectSlots();
  show();
  showFullScreen();
  FitView();
  UpdateHUDGraphics();
}

Snake::~Snake()
{
  timer.stop();
}

QPointF Snake::ToScene(int32_t x, int32_t y)
{
  // The scene's y axis points down, so y changes sign: board point (320000, 640000) becomes (1,
  // -2).
  return QPointF(x * SceneUnitsPerInternal, -y * SceneUnitsPerInternal);
}

int Snake::GetCurrentLayer() const
{
  // With no segments the top layer counts as current, so obstacles can be drawn without a snake.
  return segments.isEmpty() ? TopLayer : segments.last().layer;
}

// ---- Reading the board ----

void Snake::CollectBoard()
{
  oDrawing* drawing = parentWindow ? parentWindow->GetDrawing() : nullptr;
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  if (!board)
    return;
  if (const std::shared_ptr<oBoardShape> shape = board->GetBoardShape()) {
    if (const oBoardShape::tContour outer = shape->GetOutline()) {
      outline = ContourPoints(outer.get());
      for (const oBoardShape::tContour& inner : shape->GetInnerContours())
        innerContours << ContourPoints(inner.get());
    }
  }
  // The field is the rectangle the draw window shows at this moment, not the board outline. With
  // bottom 320000 and top 1600000 it starts at scene y -5 and is 4 high, ending at -1. The casts
  // to double keep the subtraction of two int32_t values from overflowing.
  int32_t left = 0, right = 0, bottom = 0, top = 0;
  parentWindow->GetDrawWindow()->GetViewRect(left, right, bottom, top);
  playingField = QRectF(left * SceneUnitsPerInternal, -top * SceneUnitsPerInternal,
                        (double(right) - left) * SceneUnitsPerInternal, (double(top) - bottom) * SceneUnitsPerInternal);
  const cBox area(left, bottom, right, top);
  // Wires are kept apart from the other obstacles because they only block once their net is added.
  // Polygons and vias are left out here. Layers 17 and 20 are searched for both sides, so an
  // object found there can end up in both collections.
  const auto collect = [&](int copper, QSet<const oWire*>& wires, std::vector<oAny*>& obstacles) {
    std::vector<oAny*> found;
    drawing->ForLayersInSet(area, cLayerSet{copper, 20, 17, cLayerSet::BSEND}, found);
    for (oAny* object : found) {
      if (const oWire* wire = object->ToWire())
        wires.insert(wire);
      else if (!object->ToPolygon() && !object->ToVia())
        obstacles.push_back(object);
    }
  };
  collect(TopLayer, topWires, topObstacles);
  collect(BottomLayer, bottomWires, bottomObstacles);
  // Groups the wires of both sides by signal name. A wire without a signal enters no net and
  // therefore never becomes an obstacle.
  for (const QSet<const oWire*>* side : {&topWires, &bottomWires})
    for (const oWire* wire : *side)
      if (const oSignal* signal = wire->GetSignal())
        nets[signal->GetName()].insert(wire);
  std::vector<oAny*> found;
  drawing->ForLayersInSet(area, cLayerSet(18), found);
  for (oAny* object : found)
    if (const oVia* via = object->ToVia())
      vias.push_back(via);
}

QList<QPolygonF> Snake::ObjectOutline(const oAny* object, int layer) const
{
  QList<QPolygonF> polygons;
  // An object without polygons on the layer gives an empty list, and nothing is drawn for it.
  for (const QPolygon& polygon : object->GetPolygonOnLayer(layer)) {
    QPolygonF points;
    for (const QPoint& point : polygon)
      points << ToScene(point.x(), point.y());
    polygons << points;
  }
  return polygons;
}

// ---- Setting up ----

QGraphicsSimpleTextItem* Snake::AddText(const QString& text)
{
  QGraphicsSimpleTextItem* item = GetScene()->addSimpleText(text);
  QFont font(QStringLiteral("Courier New"));
  font.setPointSizeF(2);
  item->setFont(font);
  item->setBrush(QColor(255, 255, 255));
  // Keeps the texts above board and snake items, which stay at the default height of 0 and are
  // recreated during play.
  item->setZValue(100);
  return item;
}

void Snake::CreateHud()
{
  timeItem = AddText(QStringLiteral("00:00:00"));
  messageItem = AddText(TR("Game Over"));
  lengthItem = AddText(TR("Length: %1").arg(0));
  viasItem = AddText(TR("Vias: %1/%2").arg(0).arg(0));
  // The three digits match the zero-padded count UpdateHUD writes later, so the text keeps about
  // the same width without a new layout.
  netsItem = AddText(TR("Nets: %1").arg(999));
  instructionsItem = AddText(TR(" Click to start, press Del to restart,\nSpace to change layer, or N to add nets."));
}

void Snake::ConnectSlots()
{
  connect(this, &SnakeWindow::KeyEvent, this, &Snake::HandleKey);
  // Slots run in the order they are connected. Here the snake is redrawn after the obstacles and
  // so lies above them, since items of equal height stack in order of insertion.
  connect(this, &Snake::SnakeLayerChanged, this, &Snake::DrawObstacles);
  connect(this, &Snake::SnakeLayerChanged, this, &Snake::DrawSnake);
  connect(this, &Snake::ObstaclesChanged, this, &Snake::DrawObstacles);
  connect(this, &Snake::ObstaclesChanged, this, &Snake::UpdateHUD);
  connect(this, &Snake::SnakeDirectionChanged, this, &Snake::DrawSnake);
  connect(this, &Snake::EatenViasChanged, this, [this](const oVia* via) {
    // Taking the entry out of the table before its items are deleted leaves no dangling pointers
    // for the next CheckCollisions.
    QList<QGraphicsItem*> items = viaItems.take(via);
    RemoveItems(items);
  });
  // This must stay the first of the three timeout connections: the texts and the snake are then
  // drawn from the state the step has just produced.
  connect(&timer, &QTimer::timeout, this, &Snake::AdvanceSnake);
  connect(&timer, &QTimer::timeout, this, &Snake::UpdateHUD);
  connect(&timer, &QTimer::timeout, this, &Snake::DrawSnake);
  connect(this, &SnakeWindow::SceneMouseEvent, this, &Snake::GameViewMouseEvent);
}

void Snake::RemoveItems(QList<QGraphicsItem*>& items)
{
  for (QGraphicsItem* item : items) {
    // removeItem hands the item back to the caller, hence the delete. Clearing the list afterwards
    // keeps deleted pointers from being used again.
    GetScene()->removeItem(item);
    delete item;
  }
  items.clear();
}

void Snake::ResetGame()
{
  // The timer stops first so that no tick meets a half-reset game. Eaten vias and added nets are
  // cleared before the drawing calls, which read them, and the new snake must exist by then
  // because its layer decides the colours.
  timer.stop();
  RemoveObstacleItems();
  eatenVias.clear();
  RemoveViaItems();
  addedNets.clear();
  usedVias = 0;
  viaStock = 0;
  growth = 0;
  NewSnake(TopLayer);
  DrawObstacles();
  DrawVias();
  if (messageItem)
    messageItem->hide();
  if (instructionsItem) {
    instructionsItem->setText(TR(" Click to start, press Del to restart,\nSpace to change layer, or N to add nets."));
    instructionsItem->show();
  }
  UpdateHUD();
  UpdateHUDGraphics();
  // Arms GameViewMouseEvent: the next mouse release places the snake and starts the game.
  waiting = true;
}

void Snake::NewSnake(int layer)
{
  // The lines must leave the scene before the segments go, since the segments hold the only list
  // of them.
  for (Segment& segment : segments)
    RemoveItems(segment.items);
  segments.clear();
  Segment head;
  head.layer = layer;
  // A head of zero length has no body behind it, so the first direction key simply turns it.
  head.start = head.end = playingField.center();
  head.direction = Up;
  segments.append(head);
}

// ---- Playing ----

void Snake::GameViewMouseEvent(QGraphicsSceneMouseEvent* Event)
{
  // Only the release of a button starts a game, and only after a reset; clicks during play or
  // after the end do nothing.
  if (!waiting || Event->type() != QEvent::GraphicsSceneMouseRelease)
    return;
  segments.last().start = segments.last().end = Event->scenePos();
  StartGame();
  waiting = false;
}

void Snake::StartGame()
{
  SendUsage("started");
  // Moves and draws once before the timer starts, because CheckCollisions works on drawn items and
  // the first tick needs a head line to test.
  MoveHead();
  DrawSnake();
  StartMovement();
}

void Snake::StartMovement()
{
  if (instructionsItem)
    instructionsItem->hide();
  timer.start(TickMs);
  startTime = QDateTime::currentDateTime();
}

void Snake::MoveHead()
{
  Segment& head = segments.last();
  // Distance per tick; ShrinkTail takes off the same amount, which keeps the length constant while
  // there is no growth.
  const double step = speedFactor * Step;
  switch (head.direction) {
  case Up:
    // Up means a smaller y in the scene. Only the end point moves; the start stays until
    // ShrinkTail reaches this segment.
    head.end.ry() -= step;
    break;
  case Down:
    head.end.ry() += step;
    break;
  case Left:
    head.end.rx() -= step;
    break;
  case Right:
    head.end.rx() += step;
    break;
  }
}

bool Snake::CheckCollisions(QSet<const oVia*>& eaten)
{
  const Segment& head = segments.last();
  const int layer = head.layer;
  // The scene reports bare items, so two reverse tables lead from an item back to its segment or
  // via.
  QHash<QGraphicsItem*, int> segmentOf;
  for (int i = 0; i < segments.size(); ++i)
    for (QGraphicsItem* item : segments[i].items)
      segmentOf.insert(item, i);
  QHash<QGraphicsItem*, const oVia*> viaOf;
  for (auto it = viaItems.cbegin(); it != viaItems.cend(); ++it)
    for (QGraphicsItem* item : it.value())
      viaOf.insert(item, it.key());
  bool hit = false;
  // These are the lines from the last DrawSnake, so contacts are judged one step behind the head
  // point MoveHead has just set. A segment added since then has no items and touches nothing yet.
  for (QGraphicsItem* item : head.items)
    for (QGraphicsItem* other : GetScene()->collidingItems(item, Qt::IntersectsItemShape)) {
      if (obstacleItems[layer].contains(other)) {
        hit = true;
      } else if (segmentOf.contains(other)) {
        // A segment counts as hit only on the head's own layer, which lets the snake cross itself
        // after a layer change. If the previous segment ends at (5, 3), a head that turned there
        // starts at (5, 3) too, and their overlap is ignored.
        const Segment& segment = segments[segmentOf.value(other)];
        // The segment the head grows out of always touches it.
        if (segmentOf.value(other) != segments.size() - 1 && segment.layer == layer &&
            !SamePoint(segment.end, head.start))
          hit = true;
      } else if (viaOf.contains(other)) {
        // The layer is not compared, so a via can be eaten from either side.
        eaten.insert(viaOf.value(other));
      }
    }
  // Uses the new head point rather than the drawn line. A point exactly on the border is still
  // inside.
  const QPointF& front = head.end;
  const bool outside = front.x() > playingField.right() || front.x() < playingField.left() ||
                       front.y() < playingField.top() || front.y() > playingField.bottom();
  return hit || outside;
}

void Snake::EndGame(const QString& message, const char* event)
{
  Beep();
  // Stopping the timer does not cut short the current tick: the tail is still shortened and the
  // remaining timeout slots run once more.
  timer.stop();
  if (messageItem) {
    messageItem->setText(message);
    messageItem->show();
  }
  if (instructionsItem) {
    instructionsItem->setText(TR("Press Del to restart or Esc to exit."));
    instructionsItem->show();
  }
  // The new texts have other widths, so scale and position must be worked out again.
  UpdateHUDGraphics();
  SendUsage(event);
}

void Snake::AdvanceSnake()
{
  // The head moves before the tests and the tail shrinks last, so growth earned in this tick
  // already holds the tail back in the same tick.
  MoveHead();
  QSet<const oVia*> hit;
  if (CheckCollisions(hit)) {
    // The vias of the losing step are not eaten.
    EndGame(TR("Game Over"), "gameover");
  } else {
    bool ate = false;
    for (const oVia* via : vias) {
      // Skipping vias already eaten makes each count once, both for the stock and for winning.
      if (!hit.contains(via) || eatenVias.contains(via))
        continue;
      eatenVias.insert(via);
      emit EatenViasChanged(via);
      ++viaStock;
      ate = true;
      // Winning takes every via in the field. On a field without vias this loop never runs, so
      // such a game can only be lost or left.
      if (eatenVias.size() == int(vias.size()))
        EndGame(TR("You're Winner!"), "win");
    }
    if (ate)
      growth = uint32_t(3.0 / speedFactor + growth);
  }
  ShrinkTail();
}

void Snake::ShrinkTail()
{
  if (growth > 0) {
    --growth;
    return;
  }
  // Takes one step's length off the tail end. With 0.5 to remove and a first segment of 0.2, that
  // segment goes and the next one loses 0.3. The index stays at 0, because each removal moves the
  // next segment into its place.
  double remainder = speedFactor * Step;
  for (int i = 0; i < segments.size() && remainder > LengthEpsilon;) {
    Segment& segment = segments[i];
    const bool isHead = i == segments.size() - 1;
    const double length = Length(segment);
    // A segment without length is dropped without using up any of the remainder.
    if (SamePoint(segment.start, segment.end) || length < LengthEpsilon) {
      RemoveItems(segment.items);
      // The head is never removed, even when used up, because segments.last() is called elsewhere
      // without a check for an empty list.
      if (isHead)
        break;
      segments.removeAt(i);
      continue;
    }
    if (length >= remainder) {
      segment.start += (segment.end - segment.start) * (remainder / length);
      break;
    }
    remainder -= length;
    RemoveItems(segment.items);
    if (isHead)
      break;
    segments.removeAt(i);
  }
}

void Snake::ChangeDirection(SnakeDirection direction)
{
  Segment& head = segments.last();
  if (direction == head.direction)
    return;
  // A head that has not moved yet is turned in place, so a second key before the next tick
  // replaces the first turn instead of adding an empty segment.
  if (SamePoint(head.start, head.end)) {
    head.direction = direction;
  } else if (!IsOpposite(direction, head.direction)) {
    Segment turn;
    turn.layer = head.layer;
    turn.start = turn.end = head.end;
    turn.direction = direction;
    // Appending may move the list's storage, so the reference to the old head must not be used
    // after this.
    segments.append(turn);
  }
  emit SnakeDirectionChanged(direction);
}

void Snake::ChangeLayer(int layer)
{
  Segment& head = segments.last();
  // A change costs one eaten via; without stock the key has no effect.
  if (layer == head.layer || viaStock < 1)
    return;
  // As with a turn, an unmoved head is changed in place; otherwise a new segment goes on in the
  // same direction on the other layer.
  if (SamePoint(head.start, head.end)) {
    head.layer = layer;
  } else {
    Segment change;
    change.layer = layer;
    change.start = change.end = head.end;
    change.direction = head.direction;
    segments.append(change);
  }
  --viaStock;
  ++usedVias;
  emit SnakeLayerChanged(layer);
}

void Snake::AddNextNet()
{
  // Adds the first net not yet added, one for each key press, and does nothing once all are in.
  // Its wires become obstacles through ObstaclesChanged.
  for (const auto& net : nets)
    if (!addedNets.contains(net.first)) {
      addedNets.insert(net.first);
      emit ObstaclesChanged();
      return;
    }
}

void Snake::HandleKey(QKeyEvent* event)
{
  // Handled before key releases are filtered out, because releasing Shift has to restore the
  // normal speed.
  if (event->key() == Qt::Key_Shift) {
    speedFactor = event->type() == QEvent::KeyPress ? 2.0 : 1.0;
    return;
  }
  if (event->type() != QEvent::KeyPress)
    return;
  switch (event->key()) {
  case Qt::Key_Space:
    ChangeLayer(GetCurrentLayer() == TopLayer ? BottomLayer : TopLayer);
    break;
  case Qt::Key_E:
  case Qt::Key_Up:
    ChangeDirection(Up);
    break;
  case Qt::Key_D:
  case Qt::Key_Down:
    ChangeDirection(Down);
    break;
  case Qt::Key_S:
  case Qt::Key_Left:
    ChangeDirection(Left);
    break;
  case Qt::Key_F:
  case Qt::Key_Right:
    ChangeDirection(Right);
    break;
  case Qt::Key_N:
    AddNextNet();
    break;
  case Qt::Key_Backspace:
  case Qt::Key_Delete:
    ResetGame();
    break;
  case Qt::Key_Escape:
    timer.stop();
    close();
    break;
  default:
    break;
  }
}

// ---- Drawing ----

void Snake::ClearScene()
{
  // The scene deletes its items here, so every stored pointer to one has to be dropped with it.
  // UpdateHUD and UpdateHUDGraphics return early while the text pointers are null.
  GetScene()->clear();
  obstacleItems.clear();
  viaItems.clear();
  for (Segment& segment : segments)
    segment.items.clear();
  timeItem = messageItem = viasItem = lengthItem = instructionsItem = netsItem = nullptr;
}

void Snake::AddObstacleOutline(const oAny* object, int layer, const QColor& colour, int registeredLayer)
{
  // The first layer selects the shape to draw, registeredLayer the layer on which it blocks the
  // snake.
  for (const QPolygonF& polygon : ObjectOutline(object, layer)) {
    QGraphicsPolygonItem* item = GetScene()->addPolygon(polygon, Qt::NoPen, QBrush(colour));
    obstacleItems[registeredLayer].insert(item);
  }
}

void Snake::RemoveObstacleItems()
{
  for (QSet<QGraphicsItem*>& items : obstacleItems) {
    // A copy is needed because RemoveItems works on a list; the sets still hold the deleted
    // pointers until the clear below.
    QList<QGraphicsItem*> list = items.values();
    RemoveItems(list);
  }
  obstacleItems.clear();
}

void Snake::RemoveViaItems()
{
  for (QList<QGraphicsItem*>& items : viaItems)
    RemoveItems(items);
  viaItems.clear();
}

void Snake::DrawObstacles()
{
  // Everything is rebuilt, since the colours depend on the current layer and a layer change swaps
  // them.
  RemoveObstacleItems();
  const QPen outlinePen = LinePen(QColor(214, 124, 0));
  QList<QPolygonF> contours{outline};
  contours << innerContours;
  for (const QPolygonF& contour : contours)
    for (int i = 1; contour.size() >= 2 && i < contour.size(); ++i)
      for (int layer : {TopLayer, BottomLayer})
        obstacleItems[layer].insert(GetScene()->addLine(QLineF(contour[i - 1], contour[i]), outlinePen));
  const int current = GetCurrentLayer();
  const int other = current == TopLayer ? BottomLayer : TopLayer;
  // The other layer is drawn first so that the current one lies above it.
  for (const oAny* object : other == TopLayer ? topObstacles : bottomObstacles)
    AddObstacleOutline(object, other, LayerColour(other, false), other);
  for (const oAny* object : current == TopLayer ? topObstacles : bottomObstacles)
    AddObstacleOutline(object, current, LayerColour(current, true), current);
  for (const QString& name : addedNets)
    for (const oWire* wire : nets[name]) {
      // A wire found on both sides counts as top; one found on neither gets 0 and is skipped.
      const int layer = topWires.contains(wire) ? TopLayer : bottomWires.contains(wire) ? BottomLayer : 0;
      if (layer)
        AddObstacleOutline(wire, layer, LayerColour(layer, layer == current), layer);
    }
}

void Snake::DrawSnake()
{
  const int current = GetCurrentLayer();
  // The new lines are collected by segment index and swapped in afterwards, so the segment list
  // must not change between the two loops.
  QList<QList<QGraphicsItem*>> drawn;
  for (const Segment& segment : segments) {
    QList<QGraphicsItem*> items;
    if (!SamePoint(segment.start, segment.end)) {
      const QColor colour = segment.layer == TopLayer ? QColor(248, 107, 82) : QColor(82, 155, 248);
      QColor shown = colour;
      if (segment.layer != current)
        shown.setAlpha(Transparent);
      items << GetScene()->addLine(QLineF(segment.start, segment.end), LinePen(shown));
    }
    // Appended even when empty, so that an unmoved segment keeps its place and the indexes still
    // match.
    drawn << items;
  }
  for (int i = 0; i < segments.size(); ++i) {
    RemoveItems(segments[i].items);
    segments[i].items = drawn[i];
  }
}

void Snake::DrawVias()
{
  // Runs on a reset only; a layer change does not redraw the vias, so they keep the outlines of
  // the layer current at the reset.
  RemoveViaItems();
  const int current = GetCurrentLayer();
  for (const oVia* via : vias) {
    if (eatenVias.contains(via))
      continue;
    QList<QGraphicsItem*>& items = viaItems[via];
    for (const QPolygonF& polygon : ObjectOutline(via, current))
      items << GetScene()->addPolygon(polygon, Qt::NoPen, QBrush(QColor(0, 255, 0)));
  }
}

void Snake::UpdateHUD()
{
  if (!viasItem || !lengthItem || !netsItem || !timeItem)
    return;
  // Shows the vias still to spend out of all in the field: 5 eaten, 2 used and 12 in total give
  // "Vias: 3/12".
  viasItem->setText(TR("Vias: %1/%2").arg(eatenVias.size() - usedVias).arg(vias.size()));
  double length = 0;
  for (const Segment& segment : segments)
    length += Length(segment);
  lengthItem->setText(TR("Length: %1").arg(length, 0, 'f', 2));
  netsItem->setText(TR("Nets: %1").arg(addedNets.size(), 3, 10, QLatin1Char('0')));
  const qint64 elapsed = startTime.isValid() ? startTime.msecsTo(QDateTime::currentDateTime()) : 0;
  const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  // Minutes, seconds and hundredths: 83450 ms gives 01:23:45. Minutes are not wrapped at 60.
  timeItem->setText(QStringLiteral("%1:%2:%3")
                      .arg(twoDigits(elapsed / 60000), twoDigits(elapsed / 1000 % 60), twoDigits(elapsed / 10 % 100)));
}

void Snake::UpdateHUDGraphics()
{
  if (!timeItem || !viasItem || !lengthItem || !netsItem || !messageItem || !instructionsItem)
    return;
  const double w = playingField.width();
  const auto placeRow = [w](QGraphicsSimpleTextItem* first, QGraphicsSimpleTextItem* second) {
    const double a = first->boundingRect().width();
    const double b = second->boundingRect().width();
    // When two texts do not fit side by side, each is scaled to a quarter of the field: with w 40
    // and widths 30 and 20 the scales are 1/3 and 1/2, and both end up 10 wide.
    const bool narrow = w < a + b;
    first->setScale(narrow && a > 0 ? w / (4 * a) : 1);
    second->setScale(narrow && b > 0 ? w / (4 * b) : 1);
  };
  placeRow(timeItem, viasItem);
  // boundingRect ignores the item's scale, so the width is multiplied by it to align the right
  // edge.
  timeItem->setPos(playingField.right() - timeItem->boundingRect().width() * timeItem->scale(), playingField.top());
  viasItem->setPos(playingField.topLeft());
  placeRow(lengthItem, netsItem);
  lengthItem->setPos(playingField.bottomLeft());
  netsItem->setPos(playingField.right() - netsItem->boundingRect().width() * netsItem->scale(), playingField.bottom());
  const auto scaleTo = [](QGraphicsSimpleTextItem* item, double width) {
    const double own = item->boundingRect().width();
    item->setScale(own > 0 ? width / own : 1);
  };
  scaleTo(messageItem, 0.8 * w);
  const QRectF message = messageItem->boundingRect();
  messageItem->setPos(playingField.center() - QPointF(message.width(), message.height()) * messageItem->scale() / 2);
  scaleTo(instructionsItem, 0.9 * w);
  const QRectF instructions = instructionsItem->boundingRect();
  const double scale = instructionsItem->scale();
  // Puts the top of the instructions one scaled text height below the centre, which leaves the
  // middle to the message.
  instructionsItem->setPos(playingField.center().x() - instructions.width() * scale / 2,
                           playingField.center().y() + instructions.height() * scale);
}

void Snake::FitView()
{
  // A fixed scene rectangle keeps the scene from growing when items reach beyond the field.
  GetScene()->setSceneRect(playingField);
  GetView()->fitInView(playingField, Qt::KeepAspectRatio);
}

void Snake::resizeEvent(QResizeEvent* event)
{
  SnakeWindow::resizeEvent(event);
  FitView();
  UpdateHUDGraphics();
}

} // namespace KelvoGames

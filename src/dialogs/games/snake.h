// The snake game hidden in the board editor: a trace steered across the visible part
// of the board, pads and other copper as obstacles, vias as food. It reads the board
// once and plays on copies in its own scene; the design never changes.
#pragma once

#include "dialogs/games/snakewindow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QTimer>

#include <map>
#include <vector>

class QGraphicsItem;
class QGraphicsSimpleTextItem;
class cEditorWindow;
class oAny;
class oVia;
class oWire;

namespace KelvoGames {

enum SnakeDirection : int { Up = 0, Down = 1, Left = 2, Right = 3 };

class Snake : public SnakeWindow
{
  Q_OBJECT
public:
  // Reads the board of the editor window and opens full screen; ResetGame starts.
  explicit Snake(cEditorWindow* parent);
  ~Snake() override;

  struct Segment {
    int layer = 1;
    QPointF start;
    QPointF end;
    QList<QGraphicsItem*> items;
    SnakeDirection direction = Up;
  };

  // Scene units are millimetres with y downwards.
  static QPointF ToScene(int32_t x, int32_t y);
  // The step of one tick at the speed factor 1: 1/120 inch.
  static constexpr double Step = 0.21166666666666667;
  static constexpr double LineWidth = 0.20108333333333334;
  static constexpr int TickMs = 40;

  // ---- State, for the window's own use and for tests ----
  const QList<Segment>& GetSegments() const { return segments; }
  const QRectF& GetPlayingField() const { return playingField; }
  int GetViaStock() const { return viaStock; }
  int GetUsedVias() const { return usedVias; }
  unsigned GetGrowth() const { return growth; }
  bool IsWaiting() const { return waiting; }
  bool IsRunning() const { return timer.isActive(); }
  double GetSpeedFactor() const { return speedFactor; }
  int GetViaCount() const { return int(vias.size()); }
  int GetEatenViaCount() const { return eatenVias.size(); }
  int GetAddedNetCount() const { return addedNets.size(); }
  int GetNetCount() const { return int(nets.size()); }
  int GetObstacleCount(int layer) const { return int(layer == 1 ? topObstacles.size() : bottomObstacles.size()); }
  const QSet<QGraphicsItem*>& GetObstacleItems(int layer) const { return obstacleItems[layer]; }
  QGraphicsSimpleTextItem* GetTimeItem() const { return timeItem; }
  QGraphicsSimpleTextItem* GetMessageItem() const { return messageItem; }
  QGraphicsSimpleTextItem* GetViasItem() const { return viasItem; }
  QGraphicsSimpleTextItem* GetLengthItem() const { return lengthItem; }
  QGraphicsSimpleTextItem* GetInstructionsItem() const { return instructionsItem; }
  QGraphicsSimpleTextItem* GetNetsItem() const { return netsItem; }
  // The layer the head is on.
  int GetCurrentLayer() const;

  void CollectBoard();
  void CreateHud();
  void ConnectSlots();
  void ResetGame();
  void NewSnake(int layer);
  void MoveHead();
  // Whether the step just made ends the game; the vias it touched are collected.
  bool CheckCollisions(QSet<const oVia*>& eaten);
  void ShrinkTail();
  void ChangeLayer(int layer);
  void ChangeDirection(SnakeDirection direction);
  void AddNextNet();
  void HandleKey(QKeyEvent* event);
  // The object's outline polygons on the layer, in scene units.
  QList<QPolygonF> ObjectOutline(const oAny* object, int layer) const;

signals:
  void SnakeLayerChanged(int Layer);
  void SnakeDirectionChanged(KelvoGames::SnakeDirection Direction);
  void ObstaclesChanged();
  void EatenViasChanged(const oVia* Via);

public slots:
  void FitView();
  void ClearScene();
  void DrawObstacles();
  void DrawSnake();
  void DrawVias();
  void StartMovement();
  void StartGame();
  void GameViewMouseEvent(QGraphicsSceneMouseEvent* Event);
  void UpdateHUD();
  void UpdateHUDGraphics();
  void AdvanceSnake();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // Shows the end of the game with its message.
  void EndGame(const QString& message, const char* event);
  void RemoveItems(QList<QGraphicsItem*>& items);
  void RemoveObstacleItems();
  void RemoveViaItems();
  void AddObstacleOutline(const oAny* object, int layer, const QColor& colour, int registeredLayer);
  QGraphicsSimpleTextItem* AddText(const QString& text);

  double speedFactor = 1.0;
  cEditorWindow* parentWindow;
  std::vector<oAny*> topObstacles;
  std::vector<oAny*> bottomObstacles;
  QPolygonF outline;
  QList<QPolygonF> innerContours;
  QSet<const oWire*> topWires;
  QSet<const oWire*> bottomWires;
  // By signal name, so that nets are added in the same order on every run.
  std::map<QString, QSet<const oWire*>> nets;
  std::vector<const oVia*> vias;
  QRectF playingField;
  mutable QMap<int, QSet<QGraphicsItem*>> obstacleItems;
  QList<Segment> segments;
  int32_t usedVias = 0;
  int32_t viaStock = 0;
  uint32_t growth = 0;
  bool waiting = false;
  QHash<const oVia*, QList<QGraphicsItem*>> viaItems;
  QSet<const oVia*> eatenVias;
  QSet<QString> addedNets;
  QTimer timer;
  QDateTime startTime;
  QGraphicsSimpleTextItem* timeItem = nullptr;
  QGraphicsSimpleTextItem* messageItem = nullptr;
  QGraphicsSimpleTextItem* viasItem = nullptr;
  QGraphicsSimpleTextItem* lengthItem = nullptr;
  QGraphicsSimpleTextItem* instructionsItem = nullptr;
  QGraphicsSimpleTextItem* netsItem = nullptr;
};

} // namespace KelvoGames

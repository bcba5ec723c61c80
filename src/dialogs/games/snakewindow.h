// The window of the snake game: a full window graphics view on a black scene that
// hands every key and every scene mouse event to the game, and goes away as soon as
// the mouse leaves it or it loses the focus.
#pragma once

#include <QMainWindow>

class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QGraphicsView;
class QKeyEvent;
class QMenuBar;

namespace KelvoGames {

class SnakeWindow : public QMainWindow
{
  Q_OBJECT
public:
  explicit SnakeWindow(QWidget* parent = nullptr);

  QGraphicsView* GetView() const { return gameView; }
  QGraphicsScene* GetScene() const { return scene; }

signals:
  void KeyEvent(QKeyEvent* Event);
  void SceneMouseEvent(QGraphicsSceneMouseEvent* Event);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Key presses and releases alike go to the game.
  void keyPressEvent(QKeyEvent* event) override;

private:
  QWidget* centralwidget;
  QGraphicsView* gameView;
  QMenuBar* menubar;
  QGraphicsScene* scene;
};

} // namespace KelvoGames

#include "dialogs/games/snakewindow.h"

#include "kelvoassert.h"

#include <QCloseEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>

namespace KelvoGames {

SnakeWindow::SnakeWindow(QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("SnakeWindow"));
  setWindowModality(Qt::ApplicationModal);
  resize(800, 600);
  setMinimumSize(800, 600);
  centralwidget = new QWidget(this);
  centralwidget->setObjectName(QStringLiteral("centralwidget"));
  auto* layout = new QHBoxLayout(centralwidget);
  layout->setContentsMargins(0, 0, 0, 0);
  gameView = new QGraphicsView(centralwidget);
  gameView->setObjectName(QStringLiteral("gameView"));
  layout->addWidget(gameView);
  setCentralWidget(centralwidget);
  menubar = new QMenuBar(this);
  menubar->setObjectName(QStringLiteral("menubar"));
  menubar->setGeometry(QRect(0, 0, 800, 22));
  setMenuBar(menubar);
  setWindowTitle(Translate("SnakeWindow", "Kelvo Snake"));

  scene = new QGraphicsScene(this);
  gameView->setScene(scene);
  gameView->setBackgroundBrush(Qt::black);
  gameView->installEventFilter(this);
  scene->installEventFilter(this);
}

bool SnakeWindow::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  case QEvent::GraphicsSceneMousePress:
  case QEvent::GraphicsSceneMouseRelease:
  case QEvent::GraphicsSceneMouseMove:
  case QEvent::GraphicsSceneMouseDoubleClick:
    emit SceneMouseEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
    return true;
  default:
    return QMainWindow::eventFilter(watched, event);
  }
}

void SnakeWindow::keyPressEvent(QKeyEvent* event)
{
  emit KeyEvent(event);
}

bool SnakeWindow::event(QEvent* event)
{
  // The game is over as soon as the player turns to something else.
  if (event->type() == QEvent::Leave || event->type() == QEvent::WindowDeactivate)
    close();
  return QMainWindow::event(event);
}

void SnakeWindow::closeEvent(QCloseEvent* event)
{
  event->accept();
  QTimer::singleShot(0, this, &QObject::deleteLater);
}

} // namespace KelvoGames

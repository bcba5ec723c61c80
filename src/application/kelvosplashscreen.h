// The picture shown while the last start-up steps run and the control panel opens.
#pragma once

#include <QPixmap>
#include <QSplashScreen>

class QScreen;
class QWidget;

namespace Application {

// Unlike a plain splash screen, a click does not hide it: start-up closes it once the
// control panel is open.
class cKelvoSplashScreen : public QSplashScreen {
  Q_OBJECT
public:
  explicit cKelvoSplashScreen(const QPixmap& pixmap = QPixmap(), Qt::WindowFlags flags = Qt::WindowFlags());
  // Qt 5.15 places a splash screen by screen rather than by parent widget.
  cKelvoSplashScreen(QScreen* screen, const QPixmap& pixmap = QPixmap(), Qt::WindowFlags flags = Qt::WindowFlags());

protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Creates and shows the splash screen with the picture "bin/splash.jpg" of the program
// folder (empty when there is none); it deletes itself when closed.
QWidget* ShowSplashScreen();

}  // namespace Application

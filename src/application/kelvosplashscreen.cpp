/*
 * Shows the start-up picture in a window that a mouse click leaves open, and hands it to the
 * caller as a plain widget.
 */
#include "application/kelvosplashscreen.h"

#include "application/kelvoapp.h"
#include "kelvoassert.h"

#include <QMouseEvent>

namespace Application {

cKelvoSplashScreen::cKelvoSplashScreen(const QPixmap& pixmap, Qt::WindowFlags flags) : QSplashScreen(pixmap, flags)
{
}

cKelvoSplashScreen::cKelvoSplashScreen(QScreen* screen, const QPixmap& pixmap, Qt::WindowFlags flags)
    : QSplashScreen(screen, pixmap, flags)
{
}

void cKelvoSplashScreen::mousePressEvent(QMouseEvent* event)
{
  // The base class handler, which would hide the window, is deliberately not called.
  event->accept();
}

QWidget* ShowSplashScreen()
{
  const cKelvoApp* app = GetApplicationObject();
  const QString folder = app ? app->GetProgramDirectory() : QString();
  const QPixmap picture(folder + QStringLiteral("/bin/splash.jpg"));
  auto* splash = new cKelvoSplashScreen(picture);
  // Closing frees the object, so a caller that keeps the pointer needs a guarded one such as
  // QPointer.
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->showMessage(TR("Loading..."), Qt::AlignLeft | Qt::AlignBottom, Qt::black);
  splash->show();
  return splash;
}

}  // namespace Application

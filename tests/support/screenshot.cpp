/*
 * Saves widgets, ready-made pictures and windows as PNG files and counts pixels in pictures. The
 * savers differ only in how they get the image; each hands it to WriteScreenshot, which returns it
 * unchanged for counting.
 */
#include "screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace ScreenshotDetail {

QImage WriteScreenshot(const QImage& image, const QString& name)
{
  const QDir folder(QStringLiteral(KELVO_SCREENSHOT_DIR));
  // mkpath also succeeds when the folder is already there. A failed write is recorded as a
  // non-fatal test failure, so the caller still gets its picture.
  if (!folder.mkpath(QStringLiteral(".")) || !image.save(folder.filePath(name + QStringLiteral(".png"))))
    ADD_FAILURE() << "screenshot not written: " << name.toStdString();
  return image;
}

} // namespace ScreenshotDetail

QImage SaveScreenshot(QWidget* widget, const QString& name)
{
  return ScreenshotDetail::WriteScreenshot(widget->grab().toImage(), name);
}

QImage SavePicture(const QImage& picture, const QString& name)
{
  return ScreenshotDetail::WriteScreenshot(picture, name);
}

QImage SaveWindowScreenshot(QWidget* window, const QString& name)
{
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return ScreenshotDetail::WriteScreenshot(screen->grabWindow(window->winId()).toImage(), name);
}

int CountInk(const QImage& picture)
{
  const QRgb ground = picture.pixel(1, 1);
  int ink = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      ink += picture.pixel(x, y) != ground;
  return ink;
}

int DarkPixels(const QImage& picture, const QRect& area)
{
  int dark = 0;
  // The clipping keeps pixel() in range; an area wholly outside leaves an empty rectangle and the
  // count 0.
  const QRect inside = area & picture.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      dark += qGray(picture.pixel(x, y)) < 100;
  return dark;
}

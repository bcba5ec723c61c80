#include "screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

QImage SaveScreenshot(QWidget* widget, const QString& name)
{
  const QImage image = widget->grab().toImage();
  const QDir folder(QStringLiteral(KELVO_SCREENSHOT_DIR));
  if (!folder.mkpath(QStringLiteral(".")) || !image.save(folder.filePath(name + QStringLiteral(".png"))))
    ADD_FAILURE() << "screenshot not written: " << name.toStdString();
  return image;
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

// The splash picture the program shows while it starts: "bin/splash.jpg" of the program
// folder, a JPEG of the program's own version, light where the splash screen writes its
// black "Loading..." message.
#include "install_data.h"

#include "application/kelvosplashscreen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <memory>

namespace {

// The mean lightness (0 to 255) of the picture's pixels in the rectangle.
double MeanLightness(const QImage& image, const QRect& area)
{
  double sum = 0;
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x, ++count)
      sum += QColor(image.pixel(x, y)).lightness();
  return count ? sum / count : 0;
}

// How many pixels of the rectangle are darker than the lightness given.
int DarkPixels(const QImage& image, const QRect& area, int below)
{
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += QColor(image.pixel(x, y)).lightness() < below;
  return count;
}

}  // namespace

// The picture beside the built program is the JPEG the splash screen loads, of the
// size it was painted at, painted for this version of the program: one left from an
// older version says so.
TEST(SplashPicture, TheProgramFolderHoldsAJpegOfThisVersion)
{
  const QString path = InstalledPath(QStringLiteral("bin/splash.jpg"));
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray("jpeg")) << qPrintable(path);
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull()) << qPrintable(reader.errorString());
  EXPECT_EQ(picture.size(), QSize(600, 360));
  EXPECT_EQ(picture.text(QStringLiteral("Version")), QStringLiteral(KELVO_VERSION_TEXT))
    << "paint it anew: cmake --build build --target splashpicture";
}

// The splash screen shows the picture whole and writes "Loading..." in black in its
// bottom-left corner: there the picture is light, so that the message can be read,
// while the board above it is dark, as painted.
TEST(SplashPicture, TheSplashScreenShowsItWithTheMessageReadable)
{
  const QPixmap picture(InstalledPath(QStringLiteral("bin/splash.jpg")));
  ASSERT_FALSE(picture.isNull());
  const std::unique_ptr<Application::cKelvoSplashScreen> splash(new Application::cKelvoSplashScreen(picture));
  splash->showMessage(QStringLiteral("Loading..."), Qt::AlignLeft | Qt::AlignBottom, Qt::black);
  splash->show();
  QApplication::processEvents();
  EXPECT_EQ(splash->size(), QSize(600, 360));
  const QImage shown = splash->grab().toImage().scaled(600, 360);
  const QImage plain = picture.toImage();

  // The strip where the message goes, and the board above it.
  const QRect message(0, 330, 120, 30);
  EXPECT_GT(MeanLightness(plain, message), 220);
  EXPECT_EQ(DarkPixels(plain, message, 100), 0) << "something dark lies under the message";
  EXPECT_LT(MeanLightness(plain, QRect(0, 0, 600, 300)), 110);
  // The message drawn there is as dark as the text it is.
  EXPECT_GT(DarkPixels(shown, message, 80), 40);
  // Outside the message the splash screen shows the picture as it is.
  const QRect board(200, 20, 200, 200);
  EXPECT_NEAR(MeanLightness(shown, board), MeanLightness(plain, board), 2);
  splash->close();
}

// PORT while it waits for the click that places a port on an instance: a picture of the
// sheet with the port following the cursor along the frame; Escape and the clicked net
// that names a port.
#include "commands/d_port.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "model/o_modinst.h"
#include "model/o_sheet.h"

#include "modules_window.h"
#include "screenshot.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace PortPreviewTest {

using ModulesTest::Ports;
using ModulesTest::tModulesWindow;
using PlacingTest::Mm;
using PlacingTest::TypeAndCheckUndo;

// The sheet with what follows the cursor.
QImage PaintSheet(tModulesWindow& w)
{
  cDisplayDevice* device = w.canvas().GetDisplayDevice();
  QImage image(w.canvas().GetSurfaceWidth(), w.canvas().GetSurfaceHeight(), QImage::Format_ARGB32);
  image.fill(DisplayPalettes[device->GetPaletteType()][0] | 0xFF000000u);
  cMatrixPainter painter(&image);
  device->SetPainter(&painter);
  device->DrawObjectByLayers(w.sheet(), true);
  if (oAny* tracked = w.canvas().GetTrackedObject())
    tracked->Draw(*device, &w.settings(), w.canvas().GetTrackedPlacement());
  device->SetPainter(nullptr);
  return image;
}

// Pixels other than the background within two pixels of the point.
int DrawnNear(const QImage& image, int cx, int cy)
{
  int count = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x)
      if (image.valid(x, y) && image.pixel(x, y) != image.pixel(0, 0))
        ++count;
  return count;
}

TEST(PortPreview, ThePortFollowsTheCursorAlongTheFrame)
{
  tModulesWindow w;
  w.ShowAllLayers();
  w.canvas().SetViewArea(int32_t(20 * Mm), int32_t(100 * Mm), int32_t(10 * Mm), int32_t(90 * Mm));
  const QImage before = PaintSheet(w);
  w.Type(QStringLiteral("PORT AMP1 NEWP"));
  w.MoveTo(int32_t(71.12 * Mm), int32_t(45.72 * Mm));
  const QImage shown = PaintSheet(w);
  QLabel label;
  label.setPixmap(QPixmap::fromImage(shown));
  label.resize(shown.size());
  label.show();
  SaveScreenshot(&label, QStringLiteral("port_preview"));
  // The preview port's stub reaches out of the frame's right side at the cursor's
  // height; nothing is drawn there without it.
  const int x = w.PX(int32_t(68.58 * Mm)), y = w.PY(int32_t(45.72 * Mm));
  EXPECT_EQ(DrawnNear(before, x, y), 0);
  EXPECT_GT(DrawnNear(shown, x, y), 0);
  // Moved along the frame, it goes with the cursor.
  w.MoveTo(int32_t(50.8 * Mm), int32_t(30.48 * Mm));
  const QImage moved = PaintSheet(w);
  EXPECT_EQ(DrawnNear(moved, x, y), 0);
  EXPECT_GT(DrawnNear(moved, w.PX(int32_t(50.8 * Mm)), w.PY(int32_t(38.1 * Mm))), 0) << "below the bottom side";
}

TEST(PortPreview, EscapeGoesBackToChoosingAnInstance)
{
  tModulesWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("PORT AMP1 NEWP"));
  auto* command = dynamic_cast<cCmdPort*>(w.running());
  ASSERT_NE(command, nullptr);
  ASSERT_NE(command->GetInstance(), nullptr);
  w.Escape();
  ASSERT_EQ(w.running(), command);
  EXPECT_EQ(command->GetInstance(), nullptr);
  EXPECT_EQ(command->GetModule(), nullptr);
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.sheet()->FindModInst(QStringLiteral("AMP1"))->GetHitPort(), nullptr) << "no preview is left behind";
}

TEST(PortPreview, APointOnANetOfTheModuleNamesThePort)
{
  tModulesWindow w;
  w.ShowAllLayers();
  w.ShowSheet(1, QStringLiteral("AMP"));
  // IN runs from (0 5.08) to (5.08 5.08) on AMP's sheet.
  TypeAndCheckUndo(w, QStringLiteral("PORT AMP (2.54 5.08) (20 0)"), 1);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Ports(w.Xml(), QStringLiteral("AMP"))
                .contains(QStringLiteral("<port name=\"IN\" side=\"right\" coord=\"0\" direction=\"io\"/>")));
}

} // namespace PortPreviewTest

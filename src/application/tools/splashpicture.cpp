// Paints the program's splash picture: a piece of a routed board in green solder mask,
// a fine-pitch chip with its traces fanning out to vias, the program's name and its
// version, and a light strip along the bottom where the splash screen writes its
// "Loading..." message in black. Run by the "splashpicture" target, which writes it to
// resources/install/bin/splash.jpg, the file the build lays beside the executable as
// "bin/splash.jpg". The version is also kept as the picture's "Version" text, so that a
// picture left over from an older version can be told.
//
// Arguments: version, folder of the Open Sans faces, output file.
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <vector>

namespace SplashPicture {

const int Width = 600;
const int Height = 360;
// The light strip along the bottom, where the message is written.
const int StripHeight = 44;
const int BoardHeight = Height - StripHeight;

const QColor MaskTop(0x1e, 0x5e, 0x47);
const QColor MaskBottom(0x0e, 0x38, 0x2b);
// Copper under the mask shows as a lighter green; bare pads are gold (ENIG).
const QColor TraceCopper(0x3a, 0x93, 0x69);
const QColor PadGold(0xdc, 0xb4, 0x5c);
const QColor Drill(0x0a, 0x1f, 0x18);
const QColor Silk(0xf2, 0xf2, 0xea);
const QColor ChipBody(0x23, 0x25, 0x27);
const QColor Strip(0xf3, 0xf1, 0xea);
const QColor Subtitle(0xa9, 0xd6, 0xc0);

const QPointF ChipCentre(452, 150);
const double ChipHalf = 44;
const int PinsPerSide = 8;
const double PinPitch = 9;
const double PadInner = ChipHalf + 3;
const double PadOuter = ChipHalf + 14;
const double TraceWidth = 3;

class cPicture {
public:
  explicit cPicture(QImage& image) : painter(&image) { painter.setRenderHint(QPainter::Antialiasing); }

  void Board()
  {
    QLinearGradient mask(0, 0, 0, BoardHeight);
    mask.setColorAt(0, MaskTop);
    mask.setColorAt(1, MaskBottom);
    painter.fillRect(QRectF(0, 0, Width, BoardHeight), mask);
    // A faint placement grid, as the editor shows it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 18));
    for (int x = 10; x < Width; x += 20)
      for (int y = 10; y < BoardHeight; y += 20)
        painter.drawEllipse(QPointF(x, y), 0.9, 0.9);
    // A soft light on the chip's side, so that the name stands on the darker part.
    QRadialGradient light(ChipCentre, 260);
    light.setColorAt(0, QColor(255, 255, 255, 26));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(light);
    painter.drawRect(QRectF(0, 0, Width, BoardHeight));
  }

  void Trace(const std::vector<QPointF>& points)
  {
    painter.setPen(QPen(TraceCopper, TraceWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points.data(), int(points.size()));
  }

  // A plated hole: a via, or with larger radii a mounting hole.
  void Via(const QPointF& centre, double ring = 5.5, double hole = 2.2)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(PadGold);
    painter.drawEllipse(centre, ring, ring);
    painter.setBrush(Drill);
    painter.drawEllipse(centre, hole, hole);
  }

  void Pad(const QRectF& rect)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(PadGold);
    painter.drawRoundedRect(rect, 0.8, 0.8);
  }

  // A two-terminal chip part (0805) across a gap in a trace, with its silk outline.
  void Passive(const QPointF& centre, bool vertical)
  {
    const QSizeF pad = vertical ? QSizeF(8, 6) : QSizeF(6, 8);
    const QPointF offset = vertical ? QPointF(0, 6.5) : QPointF(6.5, 0);
    Pad(QRectF(centre - offset - QPointF(pad.width() / 2, pad.height() / 2), pad));
    Pad(QRectF(centre + offset - QPointF(pad.width() / 2, pad.height() / 2), pad));
    painter.setPen(QPen(Silk, 1));
    painter.setBrush(Qt::NoBrush);
    const QSizeF outline = vertical ? QSizeF(13, 24) : QSizeF(24, 13);
    painter.drawRect(QRectF(centre - QPointF(outline.width() / 2, outline.height() / 2), outline));
  }

  void Chip()
  {
    // Its pads, eight a side at the fine pitch of a quad flat package.
    for (int side = 0; side < 4; ++side)
      for (int i = 0; i < PinsPerSide; ++i) {
        const double along = (i - (PinsPerSide - 1) / 2.0) * PinPitch;
        const QRectF across(PadInner, along - 2.2, PadOuter - PadInner, 4.4);
        QRectF rect;
        switch (side) {
        case 0: rect = across.translated(ChipCentre.x(), ChipCentre.y()); break;
        case 1:
          rect = QRectF(-across.right(), across.top(), across.width(), across.height())
                     .translated(ChipCentre.x(), ChipCentre.y());
          break;
        case 2:
          rect = QRectF(across.top(), across.left(), across.height(), across.width())
                     .translated(ChipCentre.x(), ChipCentre.y());
          break;
        default:
          rect = QRectF(across.top(), -across.right(), across.height(), across.width())
                     .translated(ChipCentre.x(), ChipCentre.y());
        }
        Pad(rect);
      }
    const QRectF body(ChipCentre - QPointF(ChipHalf, ChipHalf), QSizeF(2 * ChipHalf, 2 * ChipHalf));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ChipBody);
    painter.drawRoundedRect(body, 3, 3);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(body.topLeft() + QPointF(10, 10), 3.2, 3.2);
    // The silk corner marks around it.
    painter.setPen(QPen(Silk, 1.2));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = body.adjusted(-17, -17, 17, 17);
    const double mark = 9;
    for (const QPointF& corner : {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()}) {
      const double dx = corner.x() < ChipCentre.x() ? mark : -mark;
      const double dy = corner.y() < ChipCentre.y() ? mark : -mark;
      painter.drawPolyline(QPolygonF({corner + QPointF(dx, 0), corner, corner + QPointF(0, dy)}));
    }
  }

  // The traces: each leaves its pad straight, bends at 45 degrees onto its own lane
  // and ends in a via or runs off the picture, as a router would lay a fan-out.
  void FanOut()
  {
    const double cx = ChipCentre.x();
    const double cy = ChipCentre.y();
    auto along = [](int i) { return (i - (PinsPerSide - 1) / 2.0) * PinPitch; };
    // Right side: out to the edge, spreading to a lane pitch of 16.
    for (int i = 0; i < PinsPerSide; ++i) {
      const double y = cy + along(i);
      const double lane = cy + (i - (PinsPerSide - 1) / 2.0) * 16;
      const double x0 = cx + PadOuter;
      const double x1 = x0 + 10;
      const double x2 = x1 + std::abs(lane - y);
      Trace({{x0, y}, {x1, y}, {x2, lane}, {double(Width) + 4, lane}});
    }
    // Top side: up, then sideways to vias in a row, alternately left and right.
    for (int i = 0; i < PinsPerSide; ++i) {
      const double x = cx + along(i);
      const double y0 = cy - PadOuter;
      const int rank = i < PinsPerSide / 2 ? PinsPerSide / 2 - 1 - i : i - PinsPerSide / 2;
      const double y1 = y0 - 8 - rank * 7;
      const double side = i < PinsPerSide / 2 ? -1 : 1;
      const double viaX = x + side * (24 + rank * 7);
      const double viaY = y1 - (std::abs(viaX - x));
      if (i % 2 == 0) {
        Trace({{x, y0}, {x, y1}, {viaX, viaY}});
        Via({viaX, viaY});
      } else {
        Trace({{x, y0}, {x, y1}, {viaX, viaY}, {viaX, -4}});
      }
    }
    // Bottom side: down into the strip's edge through two passives and vias.
    for (int i = 0; i < PinsPerSide; ++i) {
      const double x = cx + along(i);
      const double y0 = cy + PadOuter;
      const double spread = (i - (PinsPerSide - 1) / 2.0) * 14;
      const double y1 = y0 + 10;
      const double y2 = y1 + std::abs(spread - along(i));
      if (i == 2 || i == 5) {
        Trace({{x, y0}, {x, y1}, {cx + spread, y2}, {cx + spread, y2 + 10}});
        Passive({cx + spread, y2 + 22}, true);
        Trace({{cx + spread, y2 + 34}, {cx + spread, double(BoardHeight) - 14}});
        Via({cx + spread, double(BoardHeight) - 14});
      } else {
        Trace({{x, y0}, {x, y1}, {cx + spread, y2}, {cx + spread, double(BoardHeight) + 4}});
      }
    }
    // Left side: the outer two pins of each end bend away from the name to vias, the
    // outer one first, so that the pair runs on parallel lanes; the middle ones end in
    // vias staggered along the way, one through a passive.
    for (int i = 0; i < PinsPerSide; ++i) {
      const double y = cy + along(i);
      const double x0 = cx - PadOuter;
      const double x1 = x0 - 6;
      if (i < 2 || i >= PinsPerSide - 2) {
        const double side = i < 2 ? -1 : 1;
        const int rank = i < 2 ? i : PinsPerSide - 1 - i;
        const double bend = 28 + rank * 20;
        const double x2 = x1 - rank * 12;
        Trace({{x0, y}, {x2, y}, {x2 - bend, y + side * bend}});
        Via({x2 - bend, y + side * bend});
      } else if (i == 3) {
        const double x2 = x1 - 34;
        Trace({{x0, y}, {x2, y}});
        Passive({x2 - 12, y}, false);
        Trace({{x2 - 24, y}, {x2 - 46, y}});
        Via({x2 - 46, y});
      } else {
        const double x2 = x1 - (i == 5 ? 44 : 22);
        Trace({{x0, y}, {x2, y}});
        Via({x2, y});
      }
    }
    // A ground stitch of vias along the top edge, left of the chip.
    for (int i = 0; i < 5; ++i)
      Via({40.0 + i * 20, 28});
    // Mounting holes in the board's corners.
    for (const QPointF& hole : {QPointF(22, 22), QPointF(22, BoardHeight - 22)})
      Via(hole, 10, 6);
  }

  void Texts(const QString& version)
  {
    QFont name(QStringLiteral("Open Sans"));
    name.setBold(true);
    name.setPixelSize(72);
    name.setLetterSpacing(QFont::PercentageSpacing, 98);
    painter.setFont(name);
    // A soft shadow so that the name lifts off the mask.
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(QPointF(42, 162), QStringLiteral("Kelvo"));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(40, 160), QStringLiteral("Kelvo"));

    QFont subtitle(QStringLiteral("Open Sans"));
    subtitle.setPixelSize(19);
    painter.setFont(subtitle);
    painter.setPen(Subtitle);
    painter.drawText(QPointF(44, 192), QStringLiteral("Printed circuit board design"));

    QFont small(QStringLiteral("Open Sans"));
    small.setPixelSize(15);
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(PadGold);
    painter.drawText(QPointF(44, 220), QStringLiteral("Version %1").arg(version));
  }

  void BottomStrip()
  {
    painter.fillRect(QRectF(0, BoardHeight, Width, StripHeight), Strip);
    painter.fillRect(QRectF(0, BoardHeight, Width, 3), PadGold);
    QFont small(QStringLiteral("Open Sans"));
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(QColor(0x6a, 0x6a, 0x66));
    // The left part stays free for the splash screen's message.
    painter.drawText(QRectF(160, BoardHeight + 3, Width - 160 - 14, StripHeight - 3), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Schematic \u00b7 Board \u00b7 Library \u00b7 CAM \u00b7 Simulation"));
  }

private:
  QPainter painter;
};

}  // namespace SplashPicture

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 4) {
    std::fprintf(stderr, "usage: %s VERSION OPEN_SANS_FOLDER OUTPUT.jpg\n", argv[0]);
    return 2;
  }
  const QString version = arguments.at(1);
  const QString fonts = arguments.at(2);
  for (const char* face : {"OpenSans-Regular.ttf", "OpenSans-Bold.ttf"})
    if (QFontDatabase::addApplicationFont(fonts + QLatin1Char('/') + QLatin1String(face)) < 0) {
      std::fprintf(stderr, "cannot load %s from %s\n", face, qPrintable(fonts));
      return 1;
    }
  QImage image(SplashPicture::Width, SplashPicture::Height, QImage::Format_RGB32);
  {
    SplashPicture::cPicture picture(image);
    picture.Board();
    picture.FanOut();
    picture.Chip();
    picture.Texts(version);
    picture.BottomStrip();
  }
  image.setText(QStringLiteral("Version"), version);
  QImageWriter writer(arguments.at(3), "jpg");
  writer.setQuality(92);
  writer.setOptimizedWrite(true);
  if (!writer.write(image)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(arguments.at(3)), qPrintable(writer.errorString()));
    return 1;
  }
  return 0;
}

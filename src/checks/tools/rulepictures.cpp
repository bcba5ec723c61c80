// Paints the drawings of the design rule parameters that the design rules dialog shows
// beside its fields: each shows the objects a rule is about and marks with arrows the
// distance or size it sets. Run by the "rulepictures" target, which writes them as
// "<key>.png" into the folder the resource file lists them from.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <vector>

namespace RulePictures {

const int Size = 202;
const QColor Background(Qt::white);
const QColor TopCopper(196, 40, 40);
const QColor PadCopper(40, 150, 60);
const QColor ViaCopper(40, 130, 150);
const QColor Dimension(200, 160, 0);
const QColor Measure(0, 0, 0);
const QColor Substrate(214, 222, 190);
const QColor InnerCopper(210, 120, 40);
const QColor BottomCopper(40, 70, 190);
const QColor Mask(60, 170, 90, 150);
const QColor Cream(150, 150, 150);

// The copper layers of a cross-section, from the top.
const double LayerY[] = {52, 101, 150};
const double CopperThickness = 8;

class cSketch {
public:
  explicit cSketch(QImage& image) : painter(&image)
  {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), Background);
  }

  void Wire(const std::vector<QPointF>& points, double width, const QColor& colour = TopCopper)
  {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points.data(), int(points.size()));
  }
  // An octagonal pad with its drill hole.
  void Pad(const QPointF& centre, double diameter, double drill)
  {
    QPolygonF octagon;
    const double r = diameter / 2 / std::cos(M_PI / 8);
    for (int i = 0; i < 8; ++i) {
      const double angle = M_PI / 8 + i * M_PI / 4;
      octagon << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(PadCopper);
    painter.drawPolygon(octagon);
    Hole(centre, drill);
  }
  void Via(const QPointF& centre, double diameter, double drill)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViaCopper);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    Hole(centre, drill);
  }
  void Smd(const QPointF& centre, double dx, double dy)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(TopCopper);
    painter.drawRect(QRectF(centre.x() - dx / 2, centre.y() - dy / 2, dx, dy));
  }
  void Hole(const QPointF& centre, double drill)
  {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Background);
    painter.drawEllipse(centre, drill / 2, drill / 2);
  }
  // A hole without copper, drawn as its outline with a cross.
  void PlainHole(const QPointF& centre, double drill)
  {
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Background);
    painter.drawEllipse(centre, drill / 2, drill / 2);
    painter.setPen(QPen(Qt::black, 1));
    const double r = drill / 2 + 4;
    painter.drawLine(centre - QPointF(r, 0), centre + QPointF(r, 0));
    painter.drawLine(centre - QPointF(0, r), centre + QPointF(0, r));
  }
  void DimensionLine(const QPointF& from, const QPointF& to)
  {
    painter.setPen(QPen(Dimension, 6, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, to);
  }
  // The measured gap: a line between the two edges with an arrow head at each end.
  void Arrows(const QPointF& from, const QPointF& to)
  {
    const QLineF line(from, to);
    painter.setPen(QPen(Measure, 1.5));
    painter.drawLine(line);
    Head(from, to);
    Head(to, from);
  }
  // The gap between two round shapes, measured along the line of their centres.
  void ArrowsBetweenCircles(const QPointF& a, double radiusA, const QPointF& b, double radiusB)
  {
    const QLineF centres(a, b);
    const double length = centres.length();
    Arrows(centres.pointAt(radiusA / length), centres.pointAt(1 - radiusB / length));
  }

  // A board seen from the side: the substrate with its copper layers (top, inner,
  // bottom) only where copper is drawn.
  void CrossSection()
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Substrate);
    painter.drawRect(QRectF(8, LayerY[0], 186, LayerY[2] - LayerY[0]));
  }
  // Copper of one layer of a cross-section between x1 and x2.
  void LayerCopper(int layer, double x1, double x2)
  {
    static const QColor colours[] = {TopCopper, InnerCopper, BottomCopper};
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours[layer]);
    const double y = LayerY[layer] - (layer == 0 ? CopperThickness : layer == 2 ? 0 : CopperThickness / 2);
    painter.drawRect(QRectF(x1, y, x2 - x1, CopperThickness));
  }
  // A plated hole through the cross-section from layer to layer, with its rings.
  void Barrel(double x, double drill, int fromLayer, int toLayer, double ring, const std::vector<int>& ringLayers)
  {
    for (int layer : ringLayers) {
      LayerCopper(layer, x - drill / 2 - ring, x - drill / 2);
      LayerCopper(layer, x + drill / 2, x + drill / 2 + ring);
    }
    const double top = LayerY[fromLayer] - (fromLayer == 0 ? CopperThickness : CopperThickness / 2);
    const double bottom = LayerY[toLayer] + (toLayer == 2 ? CopperThickness : CopperThickness / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Background);
    painter.drawRect(QRectF(x - drill / 2, top, drill, bottom - top));
    painter.setBrush(ViaCopper);
    painter.drawRect(QRectF(x - drill / 2, top, 3, bottom - top));
    painter.drawRect(QRectF(x + drill / 2 - 3, top, 3, bottom - top));
  }
  // The ring on one layer of a barrel, measured from the drill's edge outwards.
  void RingArrows(double x, double drill, double ring, int layer)
  {
    const double y = LayerY[layer] + (layer == 0 ? -CopperThickness - 10 : layer == 2 ? CopperThickness + 10 : -12);
    ExtensionLine(x + drill / 2, LayerY[layer], y);
    ExtensionLine(x + drill / 2 + ring, LayerY[layer], y);
    Arrows({x + drill / 2, y}, {x + drill / 2 + ring, y});
  }
  void ExtensionLine(double x, double y1, double y2)
  {
    painter.setPen(QPen(Measure, 1, Qt::DashLine));
    painter.drawLine(QPointF(x, y1), QPointF(x, y2));
  }
  // An arrow from a label to a point.
  void Pointer(const QPointF& from, const QPointF& to)
  {
    painter.setPen(QPen(Measure, 2));
    painter.drawLine(from, to);
    Head(to, from);
  }
  void Text(const QPointF& at, const QString& text, int pixelSize = 15, bool centred = true)
  {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Measure);
    const QRectF box(at.x() - 100, at.y() - 20, 200, 40);
    if (centred)
      painter.drawText(box, Qt::AlignCenter, text);
    else
      painter.drawText(QRectF(at.x(), at.y() - 20, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  void RoundedSmd(const QPointF& centre, double dx, double dy, double radius)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(TopCopper);
    painter.drawRoundedRect(QRectF(centre.x() - dx / 2, centre.y() - dy / 2, dx, dy), radius, radius);
  }
  // A pad with round ends around its drill; left and right say how far it reaches
  // from the drill's centre.
  void OblongPad(const QPointF& centre, double left, double right, double height, double drill)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(PadCopper);
    painter.drawRoundedRect(QRectF(centre.x() - left, centre.y() - height / 2, left + right, height), height / 2,
                            height / 2);
    Hole(centre, drill);
  }
  void SquarePad(const QPointF& centre, double size, double drill)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(PadCopper);
    painter.drawRect(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size));
    Hole(centre, drill);
  }
  void RoundPad(const QPointF& centre, double diameter, double drill)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(PadCopper);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    Hole(centre, drill);
  }
  void Outline(const QRectF& rect)
  {
    painter.setPen(QPen(Measure, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
  }
  // A frame of mask or cream around (or inside) a rectangle or circle.
  void MaskRect(const QRectF& rect)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Mask);
    painter.drawRect(rect);
  }
  void MaskCircle(const QPointF& centre, double radius)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Mask);
    painter.drawEllipse(centre, radius, radius);
  }
  void CreamRect(const QRectF& rect)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Cream);
    painter.drawRect(rect);
  }
  // A polygon area with a pad cut out and four thermal bridges across the gap.
  void Thermal(const QPointF& centre, double diameter, double gap, double bridge)
  {
    painter.setPen(Qt::NoPen);
    painter.setBrush(TopCopper);
    painter.drawRect(QRectF(10, 10, 182, 182));
    const double outer = diameter / 2 + gap;
    painter.setBrush(Background);
    painter.drawEllipse(centre, outer, outer);
    painter.setBrush(QBrush(TopCopper, Qt::BDiagPattern));
    painter.drawRect(QRectF(centre.x() - bridge / 2, centre.y() - outer, bridge, 2 * outer));
    painter.drawRect(QRectF(centre.x() - outer, centre.y() - bridge / 2, 2 * outer, bridge));
    RoundPad(centre, diameter, diameter / 2.4);
  }

private:
  void Head(const QPointF& tip, const QPointF& away)
  {
    QLineF back(tip, away);
    back.setLength(9);
    QLineF side = back.normalVector();
    side.setLength(3.5);
    const QPointF base = back.p2();
    const QPointF offset = side.p2() - side.p1();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Measure);
    painter.drawPolygon(QPolygonF({tip, base + offset, base - offset}));
  }

  QPainter painter;
};

struct cPicture {
  const char* key;
  std::function<void(cSketch&)> paint;
};

const cPicture Pictures[] = {
    {"mdWireWire",
     [](cSketch& s) {
       s.Wire({{20, 66}, {182, 66}}, 24);
       s.Wire({{20, 136}, {182, 136}}, 24);
       s.Arrows({101, 78}, {101, 124});
     }},
    {"mdWirePad",
     [](cSketch& s) {
       s.Pad({58, 70}, 60, 26);
       s.Smd({146, 64}, 44, 76);
       s.Wire({{14, 152}, {188, 152}}, 20);
       s.Arrows({58, 100}, {58, 142});
       s.Arrows({146, 102}, {146, 142});
     }},
    {"mdPadPad",
     [](cSketch& s) {
       s.Pad({50, 56}, 60, 26);
       s.Pad({152, 56}, 60, 26);
       s.Arrows({80, 56}, {122, 56});
       s.Smd({50, 148}, 64, 40);
       s.Pad({152, 148}, 60, 26);
       s.Arrows({82, 148}, {122, 148});
     }},
    {"mdWireVia",
     [](cSketch& s) {
       s.Via({101, 66}, 48, 20);
       s.Wire({{16, 146}, {186, 146}}, 24);
       s.Arrows({101, 90}, {101, 134});
     }},
    {"mdPadVia",
     [](cSketch& s) {
       s.Pad({48, 52}, 60, 26);
       s.Smd({48, 152}, 56, 40);
       s.Via({150, 101}, 48, 20);
       s.ArrowsBetweenCircles({48, 52}, 30, {150, 101}, 24);
       s.Arrows({76, 144}, {127, 113});
     }},
    {"mdViaVia",
     [](cSketch& s) {
       s.Via({52, 101}, 56, 22);
       s.Via({150, 101}, 56, 22);
       s.Arrows({80, 101}, {122, 101});
     }},
    {"mdSmdSmd",
     [](cSketch& s) {
       s.Wire({{52, 100}, {52, 30}, {150, 30}, {150, 100}}, 14);
       s.Smd({52, 118}, 44, 80);
       s.Smd({150, 118}, 44, 80);
       s.Arrows({74, 130}, {128, 130});
     }},
    {"mdSmdPad",
     [](cSketch& s) {
       s.Wire({{50, 100}, {50, 34}, {152, 34}, {152, 110}}, 14);
       s.Smd({50, 120}, 44, 80);
       s.Pad({152, 120}, 60, 26);
       s.Arrows({72, 132}, {122, 132});
     }},
    {"mdSmdVia",
     [](cSketch& s) {
       s.Wire({{54, 100}, {54, 34}, {150, 34}, {150, 110}}, 14);
       s.Smd({54, 120}, 44, 80);
       s.Via({150, 120}, 48, 20);
       s.Arrows({76, 132}, {126, 132});
     }},
    {"mdCopperDimension",
     [](cSketch& s) {
       s.DimensionLine({174, 8}, {174, 194});
       s.Pad({104, 44}, 56, 24);
       s.Smd({112, 104}, 60, 32);
       s.Wire({{16, 160}, {134, 160}}, 16);
       s.Arrows({132, 44}, {171, 44});
       s.Arrows({142, 104}, {171, 104});
       s.Arrows({142, 160}, {171, 160});
     }},
    {"mdDrill",
     [](cSketch& s) {
       s.Pad({50, 56}, 64, 34);
       s.Via({152, 56}, 40, 18);
       s.PlainHole({101, 150}, 40);
       s.Arrows({67, 56}, {143, 56});
       s.ArrowsBetweenCircles({50, 56}, 17, {101, 150}, 20);
       s.ArrowsBetweenCircles({152, 56}, 9, {101, 150}, 20);
     }},
    {"msWidth",
     [](cSketch& s) {
       s.Wire({{16, 101}, {186, 101}}, 30);
       s.ExtensionLine(150, 86, 50);
       s.ExtensionLine(150, 116, 152);
       s.Arrows({150, 60}, {150, 86});
       s.Arrows({150, 142}, {150, 116});
     }},
    {"msDrill",
     [](cSketch& s) {
       s.Pad({101, 101}, 110, 60);
       s.Arrows({71, 101}, {131, 101});
     }},
    {"msMicroVia",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 16, 0, 1, 22, {0, 1});
       s.LayerCopper(2, 40, 160);
       s.Arrows({93, 26}, {109, 26});
       s.ExtensionLine(93, 28, 44);
       s.ExtensionLine(109, 28, 44);
       s.Text({101, 186}, QStringLiteral("Micro Via"));
     }},
    {"msBlindViaRatio",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(70, 24, 0, 1, 18, {0, 1});
       s.LayerCopper(2, 30, 110);
       s.ExtensionLine(58, 26, 40);
       s.ExtensionLine(82, 26, 40);
       s.Arrows({58, 28}, {82, 28});
       s.Text({70, 14}, QStringLiteral("d"));
       s.Arrows({130, LayerY[0]}, {130, LayerY[1]});
       s.Text({146, (LayerY[0] + LayerY[1]) / 2}, QStringLiteral("t"));
       s.Text({101, 182}, QStringLiteral("Ratio = t / d"));
     }},
    {"rvPadTop",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 40, 0, 2, 30, {0, 1, 2});
       s.RingArrows(101, 40, 30, 0);
     }},
    {"rvPadInner",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 40, 0, 2, 30, {0, 1, 2});
       s.RingArrows(101, 40, 30, 1);
     }},
    {"rvPadBottom",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 40, 0, 2, 30, {0, 1, 2});
       s.RingArrows(101, 40, 30, 2);
     }},
    {"rvViaOuter",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 24, 0, 2, 20, {0, 1, 2});
       s.RingArrows(101, 24, 20, 0);
       s.RingArrows(101, 24, 20, 2);
     }},
    {"rvViaInner",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 24, 0, 2, 20, {0, 1, 2});
       s.RingArrows(101, 24, 20, 1);
     }},
    {"rvMicroViaOuter",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 16, 0, 1, 18, {0, 1});
       s.LayerCopper(2, 40, 160);
       s.RingArrows(101, 16, 18, 0);
     }},
    {"rvMicroViaInner",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 16, 0, 1, 18, {0, 1});
       s.LayerCopper(2, 40, 160);
       s.RingArrows(101, 16, 18, 1);
     }},
    {"srRoundness",
     [](cSketch& s) {
       s.RoundedSmd({101, 110}, 120, 100, 26);
       s.Pointer({176, 24}, {152, 72});
       s.Text({101, 24}, QStringLiteral("Roundness"));
     }},
    {"psTop",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 30, 0, 2, 26, {0, 2});
       s.Pointer({40, 18}, {78, 40});
     }},
    {"psBottom",
     [](cSketch& s) {
       s.CrossSection();
       s.Barrel(101, 30, 0, 2, 26, {0, 2});
       s.Pointer({40, 186}, {78, 162});
     }},
    {"psFirst",
     [](cSketch& s) {
       s.Outline(QRectF(60, 24, 82, 154));
       for (int i = 0; i < 4; ++i) {
         const double y = 48 + i * 36;
         if (i == 0)
           s.SquarePad({80, y}, 24, 10);
         else
           s.RoundPad({80, y}, 24, 10);
         s.RoundPad({122, y}, 24, 10);
       }
       s.Pointer({20, 20}, {64, 40});
     }},
    {"psElongationLong",
     [](cSketch& s) {
       s.OblongPad({101, 112}, 70, 70, 60, 30);
       s.Arrows({86, 112}, {116, 112});
       s.Text({101, 96}, QStringLiteral("d"));
       s.ExtensionLine(31, 112, 150);
       s.ExtensionLine(61, 112, 150);
       s.ExtensionLine(141, 112, 150);
       s.ExtensionLine(171, 112, 150);
       s.Arrows({31, 150}, {61, 150});
       s.Arrows({141, 150}, {171, 150});
       s.Text({46, 166}, QStringLiteral("e/2"));
       s.Text({156, 166}, QStringLiteral("e/2"));
       s.Text({101, 30}, QString::fromUtf8("Elongation = e/d\u00b7100"));
     }},
    {"psElongationOffset",
     [](cSketch& s) {
       s.OblongPad({66, 112}, 30, 100, 60, 30);
       s.Arrows({51, 112}, {81, 112});
       s.Text({66, 96}, QStringLiteral("d"));
       s.ExtensionLine(96, 112, 150);
       s.ExtensionLine(166, 112, 150);
       s.Arrows({96, 150}, {166, 150});
       s.Text({131, 166}, QStringLiteral("e"));
       s.Text({101, 30}, QString::fromUtf8("Elongation = e/d\u00b7100"));
     }},
    {"slThermalIsolate",
     [](cSketch& s) {
       s.Thermal({101, 101}, 70, 22, 18);
       s.Arrows({101 + 35 * 0.7071, 101 + 35 * 0.7071}, {101 + 57 * 0.7071, 101 + 57 * 0.7071});
     }},
    {"mvStopFrame",
     [](cSketch& s) {
       s.MaskRect(QRectF(20, 50, 72, 102));
       s.Smd({56, 101}, 48, 78);
       s.MaskCircle({146, 101}, 42);
       s.Pad({146, 101}, 60, 26);
       s.Arrows({32, 162}, {80, 162});
       s.Arrows({176, 101}, {188, 101});
       s.Arrows({80, 40}, {80, 62});
       s.Text({101, 20}, QStringLiteral("Stop"));
     }},
    {"mvCreamFrame",
     [](cSketch& s) {
       s.Smd({101, 101}, 110, 110);
       s.CreamRect(QRectF(62, 62, 78, 78));
       s.Arrows({140, 101}, {156, 101});
       s.Text({101, 20}, QStringLiteral("Cream"));
     }},
    {"mlViaStopLimit",
     [](cSketch& s) {
       s.Via({101, 101}, 100, 56);
       s.Arrows({73, 101}, {129, 101});
       s.Text({101, 30}, QStringLiteral("Limit"));
     }},
};

}  // namespace RulePictures

int main(int argc, char* argv[])
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // Only the fonts of the labels need an application; no window is shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  for (const RulePictures::cPicture& picture : RulePictures::Pictures) {
    QImage image(RulePictures::Size, RulePictures::Size, QImage::Format_RGB32);
    {
      RulePictures::cSketch sketch(image);
      picture.paint(sketch);
    }
    const QString path = folder.filePath(QString::fromLatin1(picture.key) + QStringLiteral(".png"));
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}

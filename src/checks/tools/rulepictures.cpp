// Paints the drawings of the design rule parameters that the design rules dialog shows
// beside its fields: each shows the objects a rule is about and marks with arrows the
// distance or size it sets. Run by the "rulepictures" target, which writes them as
// "<key>.png" into the folder the resource file lists them from.
#include <QColor>
#include <QDir>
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
};

}  // namespace RulePictures

int main(int argc, char* argv[])
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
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

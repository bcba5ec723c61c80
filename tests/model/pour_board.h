// Small boards for polygon pours: a library of one through-hole pad package and one SMD
// package, the board's plain objects, elements and signals given as XML, and the
// checks that every poured fill must pass.
#pragma once

#include "geometry/contour.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"

#include <QString>

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace PourTest {

constexpr int32_t Mm = 320000;

// Package "TH": a round pad "1" of 1.6 mm with a 0.8 mm drill at its origin. Package
// "SM": an SMD "1" of 1 by 1 mm on layer 1 at its origin.
inline QString PourLibrary(const QString& extraPackages = QString())
{
  return QStringLiteral("<libraries>\n<library name=\"pour\">\n<packages>\n") + extraPackages +
         QStringLiteral(
                        "<package name=\"TH\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" "
                        "shape=\"round\"/>\n</package>\n"
                        "<package name=\"SM\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                        "</package>\n</packages>\n</library>\n</libraries>\n");
}

// A square polygon of the signal's from (x0, y0) to (x1, y1) in millimetres.
inline QString SquarePolygon(double x0, double y0, double x1, double y1, int layer, const QString& attributes)
{
  QString text = QStringLiteral("<polygon width=\"0.254\" layer=\"%1\" %2>\n").arg(layer).arg(attributes);
  for (const auto& corner : {std::make_pair(x0, y0), std::make_pair(x1, y0), std::make_pair(x1, y1),
                             std::make_pair(x0, y1)})
    text += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(corner.first).arg(corner.second);
  return text + QStringLiteral("</polygon>\n");
}

struct tPourBoard {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  oBoard* Board() const { return drawing ? drawing->GetBoard() : nullptr; }
  oSignal* Signal(const QString& name) const { return Board() ? Board()->FindSignal(name) : nullptr; }
  // The n-th polygon of the signal.
  oPolygon* Polygon(const QString& name, int n = 0) const
  {
    oSignal* signal = Signal(name);
    if (!signal)
      return nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oPolygon* polygon = child->ToPolygon())
        if (n-- == 0)
          return polygon;
    return nullptr;
  }
  cDesignRules& Rules() const { return *drawing->GetDesignRules(); }
};

inline tPourBoard LoadPourBoard(const QString& plain, const QString& elements, const QString& signalText,
                                const QString& extraPackages = QString())
{
  oDrawing empty;
  empty.InitNewDrawing(QStringLiteral("pour"), emBoard);
  QString text = empty.WriteString();
  const auto put = [&text](const char* tag, const QString& inside) {
    const QString emptyElement = QStringLiteral("<%1>\n</%1>\n").arg(QLatin1String(tag));
    EXPECT_TRUE(text.contains(emptyElement)) << tag;
    text.replace(emptyElement, QStringLiteral("<%1>\n%2</%1>\n").arg(QLatin1String(tag), inside));
  };
  text.replace(QLatin1String("<libraries>\n</libraries>\n"), PourLibrary(extraPackages));
  put("plain", plain);
  put("elements", elements);
  put("signals", signalText);
  tPourBoard board;
  board.drawing.reset(LoadDrawingFromXml(QStringLiteral("pour.brd"), text, &board.report));
  return board;
}

inline QString Element(const QString& name, const QString& package, double x, double y)
{
  return QStringLiteral("<element name=\"%1\" library=\"pour\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\"/>\n")
    .arg(name, package)
    .arg(x)
    .arg(y);
}

inline bool FillContains(const cContour* fill, double xMm, double yMm)
{
  return fill && fill->ContainsPoint(int32_t(std::lround(xMm * Mm)), int32_t(std::lround(yMm * Mm)), 2, false);
}

inline int CountContours(const cContour* fill, int flags)
{
  int count = 0;
  for (const cContour* c = fill; c && !c->IsTerminator(); c = c->Next())
    count += c->GetFlags() == flags ? 1 : 0;
  return count;
}

inline ClipperLib::Path ToPath(const cContour* contour)
{
  ClipperLib::Path path;
  for (int32_t i = 0; i + 1 < contour->GetCount(); ++i)
    path.push_back({contour->GetPoint(i).x, contour->GetPoint(i).y});
  return path;
}

// The area of a fill: its outer contours less its holes.
inline double FillArea(const cContour* fill)
{
  double area = 0;
  for (const cContour* c = fill; c && !c->IsTerminator(); c = c->Next())
    area += std::fabs(ClipperLib::Area(ToPath(c))) * (c->GetFlags() == 0 ? -1 : 1);
  return area;
}

// Every contour closed with three corners or more, of a fill class, and every corner
// within the polygon's outline.
inline void ExpectSoundFill(const oPolygon* polygon)
{
  const cContour* fill = polygon->GetCalculatedData();
  ASSERT_NE(fill, nullptr);
  const tContourList outline = polygon->GetContour(nullptr);
  for (const cContour* c = fill; !c->IsTerminator(); c = c->Next()) {
    EXPECT_GE(c->GetCount(), 4);
    EXPECT_EQ(c->GetPoint(0), c->GetPoint(c->GetCount() - 1));
    EXPECT_TRUE(c->GetFlags() == 0 || c->GetFlags() == 1 || c->GetFlags() == 3) << c->GetFlags();
    for (int32_t i = 0; i < c->GetCount(); ++i)
      EXPECT_TRUE(outline->ContainsPoint(c->GetPoint(i).x, c->GetPoint(i).y, 0, true))
        << c->GetPoint(i).x << "," << c->GetPoint(i).y;
  }
}

inline double PointSegmentDistance(double px, double py, tPoint a, tPoint b)
{
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// The least distance between the fill's edges and the edges of an outline.
inline double EdgeDistance(const cContour* fill, const cContour* outline)
{
  double least = 1e18;
  for (const cContour* f = fill; !f->IsTerminator(); f = f->Next())
    for (const cContour* o = outline; !o->IsTerminator(); o = o->Next())
      for (int32_t i = 0; i + 1 < f->GetCount(); ++i)
        for (int32_t k = 0; k + 1 < o->GetCount(); ++k) {
          const tPoint a = f->GetPoint(i), b = f->GetPoint(i + 1), c = o->GetPoint(k), d = o->GetPoint(k + 1);
          least = std::min({least, PointSegmentDistance(a.x, a.y, c, d), PointSegmentDistance(b.x, b.y, c, d),
                            PointSegmentDistance(c.x, c.y, a, b), PointSegmentDistance(d.x, d.y, a, b)});
        }
  return least;
}

// The fill keeps the distance from the object's copper on the layer: its edges lie at
// least that far from the object's outline, and the fill does not hold its centre.
inline void ExpectKeepsAway(const oPolygon* polygon, const oAny* object, int layer, double distance)
{
  tContourList shape(NewContour(16384));
  ASSERT_TRUE(object->AddToPolygonCalculator(*shape, 0, layer, 0)) << object->GetTypeName().toStdString();
  const cContour* fill = polygon->GetCalculatedData();
  ASSERT_NE(fill, nullptr);
  // Rounding of the subtracted corners and their jitter stay below a micrometre.
  EXPECT_GE(EdgeDistance(fill, shape.get()), distance - 320) << object->GetTypeName().toStdString();
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  EXPECT_FALSE(fill->ContainsPoint(x, y, 2, true));
}

// Clipper's area of the outline less the outlines of the objects grown by their
// distances with round joins.
inline double ClipperReferenceArea(const oPolygon* polygon, const std::vector<std::pair<const oAny*, double>>& cuts,
                                   int layer)
{
  const tContourList outline = polygon->GetContour(nullptr);
  ClipperLib::Paths grown;
  for (const auto& [object, distance] : cuts) {
    tContourList shape(NewContour(16384));
    if (!object->AddToPolygonCalculator(*shape, 0, layer, 0))
      continue;
    ClipperLib::ClipperOffset offset(2.0, 32.0);
    for (const cContour* c = shape.get(); !c->IsTerminator(); c = c->Next())
      offset.AddPath(ToPath(c), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, distance);
    grown.insert(grown.end(), result.begin(), result.end());
  }
  ClipperLib::Clipper clipper;
  clipper.AddPath(ToPath(outline.get()), ClipperLib::ptSubject, true);
  clipper.AddPaths(grown, ClipperLib::ptClip, true);
  ClipperLib::Paths difference;
  clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  for (const ClipperLib::Path& path : difference)
    area += ClipperLib::Area(path);
  return std::fabs(area);
}

} // namespace PourTest

// The board outline and its cut-outs in the exchange document: detected contours with
// the runs that follow an outline spline put back as one cubic segment, or, when no
// outline was detected, the raw wires, arcs, circles, splines and holes.
#include "cam_ui/processor/bxml.h"

#include "model/o_spline.h"
#include "model/o_wire.h"

#include <cmath>

namespace BxmlPathWriting {

// Both overloads end here, so spline points, wire ends and polygon vertices share one text format.
// The 64-bit arguments take the polygon library's coordinates as well as the model's own points.
QString Pair(int64_t x, int64_t y)
{
  return BxmlLength(double(x)) + QLatin1Char(' ') + BxmlLength(double(y));
}

QString Pair(const tPoint& p)
{
  return Pair(p.x, p.y);
}

// The comparison is exact, without a tolerance. A spline is only recognised while the outline's
// vertices are still the very points stored in splineTable; a vertex moved by one unit leaves that
// run written as plain vertices.
bool Same(const tPoint& a, const ClipperLib::IntPoint& b)
{
  return a.x == b.X && a.y == b.Y;
}

} // namespace BxmlPathWriting

// Walks each polygon once and replaces a run of vertices that follows a known spline by its four
// control points. For vertices P, a, b, Q, R with a spline from P to Q, it writes P, 0, C and the
// three other control points, skips a and b, and at Q adds only the bulge and M before going on
// with R.
QString cBxmlBoard::WriteOutlinePaths(const QVariant& group)
{
  using namespace BxmlPathWriting;
  const auto found = polygonGroups.find(group);
  if (found == polygonGroups.end())
    return QString();
  QStringList lines;
  for (const tBxmlPolygon& polygon : found->second) {
    const std::vector<ClipperLib::IntPoint>& v = polygon.vertices;
    const size_t n = v.size();
    if (n == 0)
      continue;
    QString text = QStringLiteral("<copper d=\"");
    // pen is the end point of the last spline written and changes only when a spline is matched.
    // Until then it stays at the first vertex.
    ClipperLib::IntPoint pen = v[0];
    bool inSpline = false;
    bool firstVertex = true;
    for (size_t i = 0; i < n; ++i) {
      // Vertices inside the run are already covered by the cubic segment, so they are passed over
      // until the spline's end point comes up.
      if (inSpline && !(v[i] == pen))
        continue;
      const oSpline* spline = nullptr;
      const std::vector<tPoint>* line = nullptr;
      bool forward = true;
      // Two neighbouring vertices are needed to tell a spline and its direction, so the last
      // vertex can't open one. The first match in the table wins.
      if (i + 1 < n)
        for (const auto& entry : splineTable) {
          const std::vector<tPoint>& points = entry.first;
          if (points.size() < 2 || !entry.second)
            continue;
          if (Same(points[0], v[i]) && Same(points[1], v[i + 1]))
            forward = true;
          else if (Same(points.back(), v[i]) && Same(points[points.size() - 2], v[i + 1]))
            forward = false;
          else
            continue;
          spline = entry.second.get();
          line = &points;
          break;
        }
      bool joined = false;
      if (spline) {
        const tPoint from = forward ? line->front() : line->back();
        const tPoint to = forward ? line->back() : line->front();
        joined = Same(from, pen) && !firstVertex;
        pen = ClipperLib::IntPoint(to.x, to.y);
        inSpline = true;
      }
      // A repeat of the first vertex closes the path and is not written again. inSpline stays set
      // if a spline led here, which the ending after the loop relies on.
      if (v[i] == v[0] && !firstVertex)
        break;
      if (spline) {
        if (!joined)
          text += Pair(forward ? spline->GetControlPoint(0) : spline->GetControlPoint(3)) + QStringLiteral(" 0 ");
        // A spline met from its far end is written backwards, with control points 2, 1, 0 after
        // the starting point 3. A joined spline leaves its start out, because the previous segment
        // already ended there.
        const int order[3] = {forward ? 1 : 2, forward ? 2 : 1, forward ? 3 : 0};
        text += (joined ? QStringLiteral("0 ") : QString()) + QStringLiteral("C ") +
                Pair(spline->GetControlPoint(order[0])) + QStringLiteral(" 0 ") +
                Pair(spline->GetControlPoint(order[1])) + QStringLiteral(" 0 ") +
                Pair(spline->GetControlPoint(order[2])) + QLatin1Char(' ');
      } else {
        // After a spline its end point already stands in the text as the last control point, so
        // only the bulge and the M follow.
        if (!(inSpline && v[i] == pen))
          text += Pair(v[i].X, v[i].Y) + QLatin1Char(' ');
        text += BulgeText(polygon, i) + QLatin1Char(' ') + (inSpline ? QStringLiteral("M ") : QString());
        inSpline = false;
      }
      firstVertex = false;
    }
    // The path ended on a spline, so no later vertex has supplied the closing bulge and M.
    if (inSpline)
      text += QStringLiteral("0 M");
    text = text.trimmed();
    // The hash is taken before the id is appended, over the path text and the group together, so
    // equal paths in two groups give different input.
    const uint32_t id = HashText(text + group.toString());
    lines << text + QStringLiteral("\" id=\"") + QString::number(id) + QStringLiteral("\"/>");
    AddGroupId(group, id);
  }
  return lines.join(QLatin1Char('\n'));
}

QString cBxmlBoard::WriteHoleCircles() const
{
  QStringList lines;
  for (const tBxmlOutlineHole& hole : outlineHoles)
    lines << QStringLiteral("<circle cx=\"%1\" cy=\"%2\" diameter=\"%3\"/>")
                 .arg(BxmlLength(hole.x), BxmlLength(hole.y), BxmlLength(hole.drill));
  return lines.join(QLatin1Char('\n'));
}

QString cBxmlBoard::WriteOutlineWires() const
{
  QStringList lines;
  for (const tBxmlOutlineWire& entry : outlineWires) {
    if (entry.curve != 0 || std::isnan(entry.curve)) {
      oWire wire(nullptr);
      wire.x1 = entry.x1;
      wire.y1 = entry.y1;
      wire.x2 = entry.x2;
      wire.y2 = entry.y2;
      // The model keeps the curve as an integer in millionths: 90 becomes 90000000. The temporary
      // wire has no parent and serves only to work out centre, radius and angles.
      wire.curve = int32_t(std::lround(entry.curve * 1000000.0));
      double cx = 0, cy = 0, radius = 0, start = 0, end = 0;
      wire.GetArcCenter(cx, cy, &radius);
      wire.GetArcAngles(start, end);
      lines << QStringLiteral("<arc cx=\"%1\" cy=\"%2\" r=\"%3\" start=\"%4\" end=\"%5\"/>")
                   .arg(BxmlLength(cx), BxmlLength(cy), BxmlLength(radius), BxmlReal(start), BxmlReal(end));
    } else {
      lines << QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>")
                   .arg(BxmlLength(entry.x1), BxmlLength(entry.y1), BxmlLength(entry.x2), BxmlLength(entry.y2));
    }
  }
  return lines.join(QLatin1Char('\n'));
}

QString cBxmlBoard::WriteOutlineCircles() const
{
  QStringList lines;
  for (const tBxmlOutlineCircle& circle : outlineCircles)
    lines << QStringLiteral("<circle cx=\"%1\" cy=\"%2\" diameter=\"%3\"/>")
                 .arg(BxmlLength(circle.x), BxmlLength(circle.y), BxmlLength(circle.diameter));
  return lines.join(QLatin1Char('\n'));
}

QString cBxmlBoard::WriteOutlineSplines() const
{
  QStringList lines;
  for (const tBxmlOutlineSpline& spline : outlineSplines) {
    // The first two points are read without a look at the size, so every entry must hold at least
    // two. The n attribute comes from the stored count, not from the number of points written.
    QString text = QStringLiteral("<spline n=\"%1\" controlPoints=\"").arg(spline.count) +
                   BxmlPathWriting::Pair(spline.points[0]) + QLatin1Char(' ') + BxmlPathWriting::Pair(spline.points[1]);
    for (size_t i = 2; i < spline.points.size(); ++i)
      text += QLatin1Char(' ') + BxmlPathWriting::Pair(spline.points[i]);
    lines << text + QStringLiteral("\"/>");
  }
  return lines.join(QLatin1Char('\n'));
}

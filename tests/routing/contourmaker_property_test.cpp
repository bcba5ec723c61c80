// The obstacle rings against an independent picture of the copper: for seeded wires,
// arcs, pads, SMDs and vias, the ring covers the copper grown by the swell less one unit
// (Boost.Geometry's buffer of the shape), and stays within the object's extent grown by
// a little more than the swell. The speed record builds the rings of every copper object
// of the seeded board of 2000 elements beside the pour engine's grown outlines of the
// same objects.
#include "routing/contourmaker.h"

#include "filelocation.h"
#include "geometry/contour.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/obstructionpolygon.h"

#include "message_answers.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

// Boost's rescaling policy and envelope state trip false maybe-uninitialized warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/expand.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/strategies/agnostic/buffer_distance_symmetric.hpp>
#include <boost/geometry/strategies/buffer.hpp>
#include <boost/geometry/strategies/cartesian/buffer_end_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_join_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_point_circle.hpp>
#include <boost/geometry/strategies/cartesian/buffer_side_straight.hpp>
#include <boost/geometry/strategies/strategies.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace ObstaclePropertyTest {

namespace bg = boost::geometry;

constexpr double Pi = 3.14159265358979323846;
// Points per circle of the buffers: their chords lie within a fraction of a unit of the
// true circles at the sizes used here.
constexpr int CirclePoints = 2880;

using tMultiPolygon = bg::model::multi_polygon<tPolygon>;
using tBox = bg::model::box<tDoublePoint>;

tDoublePoint Turn(double x, double y, double cx, double cy, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  return tDoublePoint(cx + c * (x - cx) - s * (y - cy), cy + s * (x - cx) + c * (y - cy));
}

// The buffer's own distance, which simplifies its input first by a thousandth of the
// distance: that would shave hundreds of units off a flattened arc.
struct tExactDistance : bg::strategy::buffer::distance_symmetric<double> {
  explicit tExactDistance(double distance) : distance_symmetric(distance) {}
  double simplify_distance() const { return 0.01; }
};

// The buffer of a line (or a single point) by the distance with round ends.
tMultiPolygon BufferLine(const tLineString& line, double distance)
{
  tMultiPolygon result;
  const tExactDistance by(distance);
  const bg::strategy::buffer::side_straight side;
  const bg::strategy::buffer::join_round join(CirclePoints);
  const bg::strategy::buffer::end_round end(CirclePoints);
  const bg::strategy::buffer::point_circle circle(CirclePoints);
  if (line.size() == 1)
    bg::buffer(line.front(), result, by, side, join, end, circle);
  else
    bg::buffer(line, result, by, side, join, end, circle);
  return result;
}

tMultiPolygon BufferArea(const tPolygon& area, double distance)
{
  tMultiPolygon result;
  bg::buffer(area, result, tExactDistance(distance), bg::strategy::buffer::side_straight(),
             bg::strategy::buffer::join_round(CirclePoints), bg::strategy::buffer::end_round(CirclePoints),
             bg::strategy::buffer::point_circle(CirclePoints));
  return result;
}

// A clockwise polygon of the corners, turned about the centre.
tPolygon TurnedPolygon(const std::vector<std::pair<double, double>>& corners, double cx, double cy,
                       double angle)
{
  tPolygon polygon;
  for (const auto& corner : corners)
    polygon.outer().push_back(Turn(corner.first, corner.second, cx, cy, angle));
  bg::correct(polygon);
  return polygon;
}

// The copper of a pad or via shape of the diameter at (x, y) turned by the angle, grown
// by the distance.
tMultiPolygon ShapeCopper(int shape, double x, double y, double d, double angle, double grow)
{
  const double r = d / 2;
  tLineString line;
  switch (shape) {
  case 0:
    return BufferArea(
        TurnedPolygon({{x - r, y - r}, {x - r, y + r}, {x + r, y + r}, {x + r, y - r}}, x, y, angle), grow);
  case 2: {
    // Flat to flat the diameter.
    const double t = r * std::tan(Pi / 8);
    return BufferArea(TurnedPolygon({{x - t, y - r},
                                     {x - r, y - t},
                                     {x - r, y + t},
                                     {x - t, y + r},
                                     {x + t, y + r},
                                     {x + r, y + t},
                                     {x + r, y - t},
                                     {x + t, y - r}},
                                    x, y, angle),
                      grow);
  }
  case 3:
    line.push_back(Turn(x - r, y, x, y, angle));
    line.push_back(Turn(x + r, y, x, y, angle));
    break;
  case 4:
    line.push_back(tDoublePoint(x, y));
    line.push_back(Turn(x + d, y, x, y, angle));
    break;
  default:
    line.push_back(tDoublePoint(x, y));
    break;
  }
  return BufferLine(line, r + grow);
}

struct tSample {
  std::string what;
  std::unique_ptr<oAny> object;
  int layer = 1;
  int32_t swell = 0;
  tMultiPolygon grownCopper;
  // For wires: the box of the centre line, the band's half width, and for arcs the
  // outer edges' bulge; the ring stays within the box grown by a little more than the
  // half width. Other objects stay within their extents grown by a little more than
  // the swell.
  tBox lineBox;
  double reach = 0;
  double bulge = 0;
};

// Lengths on the grid of a micrometre, as board files give them.
class cSampler {
public:
  explicit cSampler(uint32_t seed) : m_random(seed) {}

  int32_t Length(double lowMm, double highMm)
  {
    return 320 * int32_t(std::uniform_int_distribution<int>(int(lowMm * 1000), int(highMm * 1000))(m_random));
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  cRotation Degrees(int degrees)
  {
    cRotation rotation;
    ParseRotation(QStringLiteral("R%1").arg(degrees), rotation);
    return rotation;
  }

  tSample Next(int index)
  {
    tSample sample;
    sample.swell = Length(0.05, 0.5);
    const int32_t x = Length(-50, 50), y = Length(-50, 50);
    const double grow = sample.swell - 1.0;
    switch (index % 5) {
    case 0: {
      auto wire = std::make_unique<oWire>();
      // Every third one along an axis or a diagonal.
      const int32_t dx = Length(-5, 5), dy = index % 3 == 0 ? (Pick(0, 1) ? 0 : dx) : Length(-5, 5);
      wire->Set(x, y, x + dx, y + dy, Length(0.1, 1), 1, 0);
      sample.what = "wire";
      tLineString line;
      line.push_back(tDoublePoint(wire->x1, wire->y1));
      if (dx != 0 || dy != 0)
        line.push_back(tDoublePoint(wire->x2, wire->y2));
      sample.grownCopper = BufferLine(line, wire->width / 2.0 + grow);
      bg::envelope(line, sample.lineBox);
      sample.reach = wire->width / 2.0 + sample.swell;
      sample.object = std::move(wire);
      break;
    }
    case 1: {
      auto wire = std::make_unique<oWire>();
      const double degrees = Pick(10, 270) * (Pick(0, 1) ? 1 : -1);
      const int32_t width = Length(0.1, 0.6);
      // A radius that takes the band: thicker arcs fall back on the box band of their
      // bounding box, whose truncated extent and inward snapping may miss a unit more;
      // the table of wire shapes covers that case.
      const double band = width + 2.0 * sample.swell;
      const int32_t shortest =
          320 * int32_t(std::ceil(1.2 * band * std::sin(std::fabs(degrees) * Pi / 360) / 320));
      const int32_t chord = std::max(Length(0.3, 4), shortest);
      wire->SetWithCurve(x, y, x + chord, y + Length(-1, 1), width, 1, 0, degrees, true);
      sample.what = "arc of " + std::to_string(int(degrees)) + " degrees";
      double cx, cy, radius, start, end;
      wire->GetArcCenter(cx, cy, &radius);
      wire->GetArcAngles(start, end);
      const double reach = wire->width / 2.0 + grow;
      // The arc grown by the reach: the annular sector between its angles (a pie where
      // the reach passes the centre) with a disk at either end. Points on the circles
      // every 0.02 degrees stay within a tenth of a unit of them.
      const int steps = int(std::ceil((end - start) / (0.02 * Pi / 180)));
      const double inner = std::max(radius - reach, 0.0);
      tPolygon sector;
      for (int i = 0; i <= steps; ++i) {
        const double angle = end - (end - start) * i / steps;
        sector.outer().push_back(
            tDoublePoint(cx + (radius + reach) * std::cos(angle), cy + (radius + reach) * std::sin(angle)));
      }
      for (int i = 0; i <= (inner > 0 ? steps : 0); ++i) {
        const double angle = start + (end - start) * i / steps;
        sector.outer().push_back(tDoublePoint(cx + inner * std::cos(angle), cy + inner * std::sin(angle)));
      }
      bg::correct(sector);
      tMultiPolygon grown;
      grown.push_back(sector);
      for (const tPoint& end : {wire->OneEnd(), wire->OtherEnd()}) {
        tLineString point;
        point.push_back(tDoublePoint(end.x, end.y));
        tMultiPolygon united;
        bg::union_(grown, BufferLine(point, reach), united);
        grown = std::move(united);
      }
      sample.grownCopper = std::move(grown);
      // The centre line's box, and the bulge of the band's outer edges over their steps
      // of at most 10 degrees.
      sample.lineBox = tBox(tDoublePoint(cx + radius, cy + radius), tDoublePoint(cx - radius, cy - radius));
      for (int i = 0; i <= steps; ++i) {
        const double angle = start + (end - start) * i / steps;
        bg::expand(sample.lineBox,
                   tDoublePoint(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
      }
      sample.reach = wire->width / 2.0 + sample.swell;
      sample.bulge = (radius + sample.reach) * (1 / std::cos(5 * Pi / 180) - 1);
      sample.object = std::move(wire);
      break;
    }
    case 2: {
      auto pad = std::make_unique<oPad>();
      const int shape = Pick(0, 4), degrees = Pick(0, 359);
      pad->Set(x, y, Length(0.5, 3), Length(0.3, 0.4), shape, Degrees(degrees), QStringLiteral("1"), true,
               true, false);
      sample.what = "pad of shape " + std::to_string(shape) + " at " + std::to_string(degrees);
      sample.layer = Pick(0, 1) ? 1 : 16;
      sample.grownCopper =
          ShapeCopper(shape, x, y, pad->GetDiameter(sample.layer), pad->GetRotation().GetRadians(), grow);
      sample.object = std::move(pad);
      break;
    }
    case 3: {
      auto smd = std::make_unique<oSmd>();
      const int roundness = Pick(0, 4) * 25, degrees = Pick(0, 359);
      smd->Set(x, y, Length(0.2, 3), Length(0.2, 3), 1, roundness, Degrees(degrees), QStringLiteral("1"),
               true, true, true);
      sample.what = "SMD of roundness " + std::to_string(roundness) + " at " + std::to_string(degrees);
      const double corner = std::min(smd->GetDx(), smd->GetDy()) * roundness / 200.0;
      const double hx = smd->GetDx() / 2.0 - corner, hy = smd->GetDy() / 2.0 - corner;
      const double angle = smd->GetRotation().GetRadians();
      if (hx > 0 && hy > 0)
        sample.grownCopper =
            BufferArea(TurnedPolygon({{x - hx, y - hy}, {x - hx, y + hy}, {x + hx, y + hy}, {x + hx, y - hy}},
                                     x, y, angle),
                       corner + grow);
      else
        sample.grownCopper = BufferLine(
            [&] {
              tLineString line;
              line.push_back(Turn(x - std::max(hx, 0.0), y - std::max(hy, 0.0), x, y, angle));
              line.push_back(Turn(x + std::max(hx, 0.0), y + std::max(hy, 0.0), x, y, angle));
              return line;
            }(),
            corner + grow);
      sample.object = std::move(smd);
      break;
    }
    default: {
      auto via = std::make_unique<oVia>();
      const int shape = Pick(0, 2);
      via->Set(x, y, Length(0.4, 1.5), Length(0.2, 0.3), shape, ThroughViaSpan, false);
      sample.what = "via of shape " + std::to_string(shape);
      sample.layer = Pick(1, 16);
      sample.grownCopper = ShapeCopper(shape == 1 ? 1 : shape, x, y, via->GetDiameter(sample.layer), 0, grow);
      sample.object = std::move(via);
      break;
    }
    }
    return sample;
  }

private:
  std::mt19937 m_random;
};

TEST(ObstaclePolygons, RingsCoverTheGrownCopperOfSeededObjects)
{
  cSampler sampler(20240611);
  int checked = 0;
  for (int i = 0; i < 500; ++i) {
    tSample sample = sampler.Next(i);
    SCOPED_TRACE(sample.what + ", swell " + std::to_string(sample.swell) + ", sample " + std::to_string(i));
    tPolygon ring;
    ASSERT_TRUE(MakeObstacleRing(sample.object.get(), sample.swell, sample.layer, false, ring));
    ASSERT_FALSE(sample.grownCopper.empty());
    EXPECT_TRUE(bg::covered_by(sample.grownCopper, ring));
    tBox envelope;
    bg::envelope(ring, envelope);
    tBox bound = sample.lineBox;
    double margin = sample.reach * 1.1 + 2 + sample.bulge;
    if (sample.reach == 0) {
      const cBox extent = sample.object->GetExtent();
      bound = tBox(tDoublePoint(extent.left, extent.bottom), tDoublePoint(extent.right, extent.top));
      margin = sample.swell * 1.1 + 2;
    }
    EXPECT_GE(envelope.min_corner().x(), bound.min_corner().x() - margin);
    EXPECT_GE(envelope.min_corner().y(), bound.min_corner().y() - margin);
    EXPECT_LE(envelope.max_corner().x(), bound.max_corner().x() + margin);
    EXPECT_LE(envelope.max_corner().y(), bound.max_corner().y() + margin);
    ++checked;
  }
  EXPECT_EQ(checked, 500);
}

std::vector<oAny*> CopperObjects(const oBoard* board)
{
  std::vector<oAny*> objects;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current();
       it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(signal->ToSignal()->GetChildren()));
         oAny* object = child.Current(); child.Next())
      if ((object->ToWire() && !object->ToWire()->IsAirWire()) || object->ToVia())
        objects.push_back(object);
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* entry = it.Current();
       it.Next())
    if (const oPackage* package = entry->ToElement()->GetPlacedPackage())
      for (cObjectListIterator child(const_cast<cObjectList&>(package->GetChildren()));
           oAny* object = child.Current(); child.Next())
        if (object->ToContact())
          objects.push_back(object);
  return objects;
}

// The rings of every wire, via and contact of the seeded board on both outer layers,
// beside the pour engine's outlines of the same objects grown by the same distance; the
// same rings through the object polygon map, once made and once found; and the rings of
// the pours beside Boost.Geometry's buffers of their outlines.
TEST(ObstaclePolygons, DISABLED_ObstacleRingBenchmark)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("seeded.brd"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeSeededBoardText(1, 2000, 8).toUtf8());
  }
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(path, cFileLocation(path), false, true));
  ASSERT_TRUE(drawing);
  const std::vector<oAny*> objects = CopperObjects(drawing->GetBoard());
  const int32_t swell = 48000;

  QElapsedTimer timer;
  timer.start();
  size_t referencePoints = 0;
  tContourList block(NewContour(16384));
  for (int layer : {1, 16})
    for (const oAny* object : objects)
      if (object->AddToPolygonCalculator(*block, swell, layer, 0))
        referencePoints += size_t(block->GetCount());
  const qint64 referenceMs = timer.elapsed();

  timer.restart();
  size_t ringPoints = 0, rings = 0;
  tRing ring;
  for (int layer : {1, 16})
    for (const oAny* object : objects)
      if (MakeObstaclePolygon(object, layer, swell, ring)) {
        ringPoints += ring.size();
        ++rings;
      }
  const qint64 ringMs = timer.elapsed();

  oAnyPolyMap::Instance().Clear();
  timer.restart();
  for (int layer : {1, 16})
    for (oAny* object : objects)
      GetObstructionPolygon(object, uint8_t(layer), 1, swell);
  const qint64 madeMs = timer.elapsed();
  timer.restart();
  for (int layer : {1, 16})
    for (oAny* object : objects)
      GetObstructionPolygon(object, uint8_t(layer), 1, swell);
  const qint64 foundMs = timer.elapsed();
  const size_t cached = oAnyPolyMap::Instance().Size();
  oAnyPolyMap::Instance().Clear();

  // The pours: the union of their edge bands beside Boost.Geometry's buffer of the same
  // outlines by the same reach.
  std::vector<const oPolygon*> pours;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetSignals()));
       oAny* signal = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(signal->ToSignal()->GetChildren()));
         oAny* object = child.Current(); child.Next())
      if (const oPolygon* pour = object->ToPolygon())
        pours.push_back(pour);
  timer.restart();
  size_t bufferPoints = 0;
  for (const oPolygon* pour : pours) {
    const tContourList outline = pour->GetContour(nullptr);
    tLineString edges;
    for (int32_t i = 0; outline && i < outline->GetCount(); ++i)
      edges.push_back(tDoublePoint(outline->GetPoint(i).x, outline->GetPoint(i).y));
    tMultiPolygon grown;
    bg::buffer(edges, grown, bg::strategy::buffer::distance_symmetric<double>(pour->width / 2.0 + swell),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(36),
               bg::strategy::buffer::end_round(36), bg::strategy::buffer::point_circle(36));
    for (const tPolygon& part : grown)
      bufferPoints += part.outer().size();
  }
  const qint64 bufferMs = timer.elapsed();
  timer.restart();
  size_t pourPoints = 0;
  for (const oPolygon* pour : pours)
    if (MakeObstaclePolygon(pour, pour->GetLayer(), swell, ring))
      pourPoints += ring.size();
  const qint64 pourMs = timer.elapsed();

  EXPECT_GT(rings, objects.size());
  std::printf("seeded board of 2000 elements: %zu copper objects on layers 1 and 16\n"
              "pour engine outlines grown by %d: %lld ms, %zu points\n"
              "MakeObstaclePolygon: %lld ms, %zu rings, %zu points; ratio %.2f\n"
              "GetObstructionPolygon made %lld ms, found again %lld ms (%zu cached); ratios %.2f and %.2f\n",
              objects.size(), swell, static_cast<long long>(referenceMs), referencePoints,
              static_cast<long long>(ringMs), rings, ringPoints,
              double(ringMs) / double(std::max<qint64>(referenceMs, 1)), static_cast<long long>(madeMs),
              static_cast<long long>(foundMs), cached,
              double(madeMs) / double(std::max<qint64>(referenceMs, 1)),
              double(foundMs) / double(std::max<qint64>(referenceMs, 1)));
  std::printf(
      "%zu pours: Boost.Geometry buffers of their outlines %lld ms, %zu points; obstacle rings %lld ms, %zu "
      "points; ratio %.2f\n",
      pours.size(), static_cast<long long>(bufferMs), bufferPoints, static_cast<long long>(pourMs),
      pourPoints, double(pourMs) / double(std::max<qint64>(bufferMs, 1)));
}

} // namespace ObstaclePropertyTest

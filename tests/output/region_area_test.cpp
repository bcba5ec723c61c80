// The area a round pen covers when it fills a pour: the pour's outline grown by half the
// pen, against the strokes of the outline and of every fill line that the wrapper unites.
#include "geometry/polywrapper.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "region_fixture.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <clipper.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace region_area_test {

constexpr int Mm = 320000;

double AreaOf(const ClipperLib::Paths& paths)
{
  double area = 0;
  for (const ClipperLib::Path& path : paths)
    area += ClipperLib::Area(path);
  return area;
}

double XorArea(const ClipperLib::Paths& a, const ClipperLib::Paths& b)
{
  ClipperLib::Clipper clipper;
  clipper.AddPaths(a, ClipperLib::ptSubject, true);
  clipper.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths difference;
  clipper.Execute(ClipperLib::ctXor, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return std::fabs(AreaOf(difference));
}

double Perimeter(const cContour* list)
{
  double length = 0;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i + 1 < c->GetCount(); ++i) {
      const tPoint a = c->GetPoint(i), b = c->GetPoint(i + 1);
      length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    }
  return length;
}

// The angles the outline turns by at its corners, added up: where the pen rounds a
// corner, the arcs of its two ways of drawing part by at most the arc tolerance.
double Turning(const cContour* list)
{
  double turning = 0;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
    std::vector<tPoint> ring;
    for (int32_t i = 0; i < c->GetCount(); ++i)
      ring.push_back(c->GetPoint(i));
    if (ring.size() > 1 && ring.front() == ring.back())
      ring.pop_back();
    const size_t n = ring.size();
    for (size_t i = 0; n >= 3 && i < n; ++i) {
      const tPoint& a = ring[(i + n - 1) % n];
      const tPoint& b = ring[i];
      const tPoint& d = ring[(i + 1) % n];
      const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, vx = double(d.x) - b.x, vy = double(d.y) - b.y;
      turning += std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
    }
  }
  return turning;
}

struct tCompared {
  double wrapperArea = 0;
  double offsetArea = 0;
  double xorArea = 0;
  // What the two may part by: the rounding of the fill lines' ends and of the points,
  // a unit along the outline, and the arcs at the corners.
  double tolerance = 0;
};

tCompared Compare(const cContour* list, double penWidth, double arcTolerance)
{
  tCompared compared;
  cPolygonWrapper wrapper(list);
  wrapper.SetPenWidth(penWidth);
  wrapper.SetArcTolerance(arcTolerance);
  wrapper.Generate();
  const ClipperLib::Paths offset = PenCoveredArea(list, penWidth, arcTolerance);
  compared.wrapperArea = AreaOf(wrapper.GetPaths());
  compared.offsetArea = AreaOf(offset);
  compared.xorArea = XorArea(wrapper.GetPaths(), offset);
  compared.tolerance = Perimeter(list) + Turning(list) * arcTolerance * wrapper.GetHalfWidth() + 1e4;
  return compared;
}

void ExpectSameArea(const tCompared& c, const std::string& what)
{
  EXPECT_GT(c.wrapperArea, 0) << what;
  EXPECT_LE(c.xorArea, c.tolerance) << what << ": wrapper " << c.wrapperArea << ", offset " << c.offsetArea;
  EXPECT_NEAR(c.offsetArea, c.wrapperArea, c.tolerance) << what;
}

} // namespace region_area_test

using namespace region_area_test;

TEST(RegionArea, TheGrownOutlineCoversWhatTheFillStrokesCover)
{
  using output_test::MakeRings;
  using output_test::Square;
  const std::vector<tPoint> l = {{0, 0}, {0, 8 * Mm}, {3 * Mm, 8 * Mm}, {3 * Mm, 3 * Mm}, {9 * Mm, 3 * Mm}, {9 * Mm, 0}};
  const struct {
    const char* what;
    std::vector<std::vector<tPoint>> rings;
    double pen;
  } cases[] = {
      {"square", {Square(0, 0, 10 * Mm, 10 * Mm)}, 0.254 * Mm},
      {"square with a hole", {Square(0, 0, 10 * Mm, 10 * Mm), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm, false)}, 0.254 * Mm},
      // Rings that run the same way still make a hole.
      {"hole running as the outline", {Square(0, 0, 10 * Mm, 10 * Mm), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm)}, 0.254 * Mm},
      {"island in a hole",
       {Square(0, 0, 10 * Mm, 10 * Mm), Square(2 * Mm, 2 * Mm, 8 * Mm, 8 * Mm, false), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm)},
       0.3 * Mm},
      // A gap narrower than the pen closes.
      {"two squares nearly touching", {Square(0, 0, 5 * Mm, 5 * Mm), Square(5 * Mm + 20000, 0, 10 * Mm, 5 * Mm)}, 0.254 * Mm},
      {"concave corner", {l}, 0.5 * Mm},
      {"sliver thinner than the fill lines' spacing", {Square(0, 0, 10 * Mm, 1000)}, 0.254 * Mm},
      {"thin pen", {Square(0, 0, 10 * Mm, 10 * Mm)}, 319},
  };
  for (const auto& c : cases) {
    const tContourList list = MakeRings(c.rings);
    ExpectSameArea(Compare(list.get(), c.pen, 320), c.what);
  }
}

// The pours of real boards, with their holes round pads and vias, thermals and the
// pieces left between tracks, as the Gerber and DXF writers stroke them.
TEST(RegionArea, PoursOfBoardsCoverWhatTheirFillStrokesCover)
{
  const struct {
    const char* what;
    QString text;
  } boards[] = {
      {"grid board", MakeGridBoardText(40)},
      {"seeded board", MakeSeededBoardText(1, 120, 3, true)},
  };
  for (const auto& board : boards) {
    QString report;
    const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("b.brd"), board.text, &report));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
    ASSERT_TRUE(drawing->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation));
    int pours = 0, rings = 0;
    ForEachObject(drawing->GetBoard()->GetSignals(), [&](oAny* signal) {
      ForEachObject(signal->ToSignal()->GetChildren(), [&](oAny* child) {
        const oPolygon* polygon = child->ToPolygon();
        const cContour* fill = polygon ? polygon->GetCalculatedData() : nullptr;
        if (!fill || fill->IsTerminator())
          return;
        ++pours;
        for (const cContour* ring = fill; !ring->IsTerminator(); ring = ring->Next())
          ++rings;
        for (const double arcTolerance : {250.0, 320.0})
          ExpectSameArea(Compare(polygon->GetCalculatedData(), std::max(polygon->width, 319), arcTolerance),
                         std::string(board.what) + " pour " + std::to_string(pours));
      });
    });
    EXPECT_GE(pours, 2) << board.what;
    // Holes round the other signals' copper.
    EXPECT_GE(rings, 5 * pours) << board.what;
  }
}

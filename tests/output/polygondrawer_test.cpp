#include "output/anyplotdevice.h"
#include "output/polygondrawer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct tStroke {
  int32_t x1, y1, x2, y2, width;
  int layer;
  bool operator==(const tStroke& o) const
  {
    return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && width == o.width && layer == o.layer;
  }
};

class cRecordingDevice : public AnyPlotDevice {
public:
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush&) override
  {
    strokes.push_back({x1, y1, x2, y2, width, layer});
  }
  std::vector<tStroke> strokes;
};

} // namespace

TEST(DefaultPolygonDrawer, ClipsToTheWidenedWindowAndDrawsWithItsWidth)
{
  cRecordingDevice device;
  device.visibleBox = cBox(0, 0, 1000, 1000);
  device.hatchOriginX = 3;
  device.hatchOriginY = 7;
  tContourList empty(NewContour(0));
  cDefaultPolygonDrawer drawer(empty.get(), device, 10, 16);
  EXPECT_EQ(drawer.clipMinX, -10);
  EXPECT_EQ(drawer.clipMaxY, 1010);
  EXPECT_EQ(drawer.fillOriginX, 3);
  EXPECT_EQ(drawer.fillOriginY, 7);
  EXPECT_EQ(drawer.overlap, 1);
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    bool drawn;
  } cases[] = {
      {"inside", 10, 10, 500, 10, true},
      {"across the window", -500, 500, 1500, 500, true},
      {"in the margin", -5, 500, -5, 600, true},
      {"left of the window", -500, 500, -11, 600, false},
      {"right of the window", 1011, 0, 1200, 0, false},
      {"below", 0, -20, 1000, -11, false},
      {"above", 0, 1011, 1000, 2000, false},
      {"diagonal past a corner", -500, 1500, 1500, 1200, false},
  };
  for (const auto& c : cases) {
    device.strokes.clear();
    drawer.DrawLine(c.x1, c.y1, c.x2, c.y2);
    if (c.drawn)
      EXPECT_EQ(device.strokes, (std::vector<tStroke>{{c.x1, c.y1, c.x2, c.y2, 10, 16}})) << c.name;
    else
      EXPECT_TRUE(device.strokes.empty()) << c.name;
  }
}

TEST(DefaultPolygonDrawer, OverlapIsAThirdOfTheWidthAtMost)
{
  const struct {
    int width;
    uint16_t minOverlap;
    double scale;
    int overlap;
  } cases[] = {{30, 0, 1.0, 1}, {30, 4, 1.0, 4}, {30, 40, 1.0, 10}, {300, 2, 0.1, 20}, {300, 20, 0.1, 100}};
  for (const auto& c : cases) {
    cRecordingDevice device;
    device.scaleX = c.scale;
    device.minOverlap = c.minOverlap;
    tContourList empty(NewContour(0));
    cDefaultPolygonDrawer drawer(empty.get(), device, c.width, 1);
    EXPECT_EQ(drawer.overlap, c.overlap) << c.width << " " << c.minOverlap << " " << c.scale;
  }
}

TEST(DefaultPolygonDrawer, FillsOnTheDevicesGrid)
{
  cRecordingDevice device;
  device.visibleBox = cBox(0, 0, 1000, 1000);
  device.hatchOriginY = 1;
  tContourList square(NewContour(6));
  square->SetRectangle(0, 0, 10, 10);
  cDefaultPolygonDrawer drawer(square.get(), device, 2, 1);
  drawer.FillLines(0, 4, 0);
  EXPECT_EQ(device.strokes, (std::vector<tStroke>{{0, 1, 10, 1, 2, 1}, {0, 5, 10, 5, 2, 1}, {0, 9, 10, 9, 2, 1}}));
}

// The generic device: every shape through its own template, a hardware form or the
// decomposition of the drawing interface, colours, hardware widths and pages, read
// from description sections and writing real files in a temporary folder.
#include "output/p_gneric.h"

#include "legacy_device.h"

#include "geometry/contour.h"

#include <QStringList>

#include <cmath>
#include <functional>

namespace p_gneric_test {

using namespace legacy_device;

// 1 device unit = 1 mil; layer 21 has the colour 4.
const QByteArray Base = "LONG = \"Test generic device\"\n"
                        "OUTPUT = \".gen\"\n"
                        "COLOR.21 = 4\n";

class GenericTest : public LegacyDeviceTest {
protected:
  // The command line is there before any device of the test: a device keeps the pen
  // table of the command line it was made under, so that one must outlive it.
  void SetUp() override
  {
    LegacyDeviceTest::SetUp();
    UseOptions({});
  }
  QByteArray Output() const { return ReadFileBytes(InFolder(QStringLiteral("demo.gen"))); }
  // Opens a device of the description over a drawing of 1000 by 1000 mil, lets the
  // test draw and closes it; false when it does not open.
  bool Run(GenericDevice& device, const QByteArray& description, const std::function<void(GenericDevice&)>& draw)
  {
    EXPECT_EQ(device.layerPens, args->plotParameters.penTable);
    if (!Describe(device, Base + description))
      return false;
    if (!device.Open(drawing, nullptr, 0, 0, 1000 * Mil, 1000 * Mil))
      return false;
    draw(device);
    device.Close();
    return true;
  }
};

cTransformation Turned(int angle)
{
  cRotation rotation;
  rotation.SetAngle(angle);
  return cTransformation(rotation, 0, 0);
}

TEST_F(GenericTest, ShapesUseTheirTemplatesWithTheirArguments)
{
  const tPoint triangle[] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
  const struct {
    const char* description;
    std::function<void(GenericDevice&)> draw;
    const char* output;
  } cases[] = {
      {"LINE = \"L%d,%d,%d,%d,%d,%d;\"", [](GenericDevice& d) { d.RawLine(0, 0, 100 * Mil, 0, 10 * Mil, 21); },
       "L0,0,100,0,10,4;"},
      {"ARCCXCYRWSAEAC = \"A%d,%d,%d,%d,%.1f,%.1f,%d;\"",
       [](GenericDevice& d) { d.RawArc(0, 0, 100 * Mil, 10 * Mil, 0, M_PI / 2, 1, 21); }, "A0,0,100,10,0.0,90.0,1;"},
      {"CIRCLE = \"C%d,%d,%d,%d,%d;\"", [](GenericDevice& d) { d.RawCircle(50 * Mil, 60 * Mil, 20 * Mil, 5 * Mil, 21); },
       "C50,60,20,5,4;"},
      {"BAR = \"B%d,%d,%d,%d,%.1f,%d;\"",
       [](GenericDevice& d) {
         d.RawRectangle(100 * Mil, 100 * Mil, 40 * Mil, 20 * Mil, 21, 0, Turned(cRotation::QuarterTurn));
       },
       "B80,90,120,110,90.0,4;"},
      // A round square is a dot.
      {"PIE = \"P%d,%d,%d,%d,%d;\"",
       [](GenericDevice& d) { d.RawRectangle(0, 0, 30 * Mil, 30 * Mil, 21, 100, cTransformation()); },
       "P0,0,30,0,4;"},
      // A rounded box: its edges as lines as wide as the corners, and a box in the middle.
      {"LINE = \"L%d,%d,%d,%d,%d,%d;\"\nBAR = \"B%d,%d,%d,%d,%.1f,%d;\"",
       [](GenericDevice& d) { d.RawRectangle(0, 0, 100 * Mil, 40 * Mil, 21, 50, cTransformation()); },
       "L-40,10,40,10,20,4;L-40,-10,40,-10,20,4;L-40,-10,-40,10,20,4;L40,-10,40,10,20,4;B-41,-11,41,11,0.0,4;"},
      {"OCTAGON = \"O%d,%d,%d,%d,%.1f,%d;\"",
       [](GenericDevice& d) {
         d.RawOctagon(0, 0, 60 * Mil, 21, Turned(cRotation::QuarterTurn));
         d.RawOctagon(0, 0, 60 * Mil, 21, Turned(cRotation::QuarterTurn / 2));
         d.RawOctagon(0, 0, 60 * Mil, 21, Turned(cRotation::HalfTurn));
       },
       "O0,0,60,60,0.0,4;O0,0,60,60,45.0,4;O0,0,60,60,180.0,4;"},
      {"HOLE = \"X%d,%d,%d;\"", [](GenericDevice& d) { d.RawPoint(10 * Mil, 20 * Mil, 35 * Mil, 0); }, "X10,20,35;"},
      {"HWARCX1Y1CXCYA = \"R%d,%d,%d,%d,%.1f;\"\nHWWIDTH = \"W%d;\"",
       [](GenericDevice& d) { d.RawArc(0, 0, 100 * Mil, 10 * Mil, M_PI / 2, M_PI / 2, 0, 21); },
       "W10;R0,100,0,0,90.0;"},
      {"HWPOLY1 = \"Q%d,%d,%d,%d;\"\nHWPOLY2 = \"q%d,%d;\"\nHWPOLY3 = \"E;\"",
       [&triangle](GenericDevice& d) {
         tContourList contour(NewContour(8));
         contour->flags = 0;
         for (int i = 0; i < 4; ++i)
           contour->SetPoint(i, triangle[i].x, triangle[i].y);
         contour->count = 4;
         contour->Terminate();
         d.FillPolygon(contour.get());
       },
       "Q0,0,10,0;q10,10;q0,0;E;"},
      // Never written.
      {"HWARC = \"never\"\nHWCIRCLE = \"never\"\nHWPIE = \"never\"\nHWSTARTPAGE = \"never\"", [](GenericDevice&) {},
       ""},
  };
  for (const auto& c : cases) {
    GenericDevice device;
    ASSERT_TRUE(Run(device, QByteArray(c.description) + "\n", c.draw)) << c.description;
    EXPECT_EQ(Output(), QByteArray(c.output)) << c.description;
  }
}

// The "H" lines of an output as points, each line starting where the last one ended.
std::vector<tPoint> Path(const QByteArray& output, bool* connected)
{
  std::vector<tPoint> points;
  *connected = true;
  for (const QByteArray& item : output.split(';')) {
    if (!item.startsWith('H'))
      continue;
    const QList<QByteArray> n = item.mid(1).split(',');
    const tPoint a(n[0].toInt(), n[1].toInt()), b(n[2].toInt(), n[3].toInt());
    if (!points.empty() && !(points.back() == a))
      *connected = false;
    if (points.empty())
      points.push_back(a);
    points.push_back(b);
  }
  return points;
}

TEST_F(GenericTest, ShapesWithoutTemplatesAreDecomposedIntoDeviceLines)
{
  const struct {
    const char* description;
    std::function<void(GenericDevice&)> draw;
    const char* prefix;
  } cases[] = {
      // No circle template: the outline of the drawing interface.
      {"LINE = \"L%d,%d,%d,%d,%d,%d;\"", [](GenericDevice& d) { d.RawCircle(500 * Mil, 500 * Mil, 100 * Mil, 0, 21); },
       "H"},
      // A hardware circle, with its width set first.
      {"HWCIRCLE = \"yes\"\nHWWIDTH = \"W%d;\"",
       [](GenericDevice& d) { d.RawCircle(500 * Mil, 500 * Mil, 100 * Mil, 5 * Mil, 21); }, "W5;H"},
      // A hardware arc as segments.
      {"HWARC = \"yes\"\nHWWIDTH = \"W%d;\"",
       [](GenericDevice& d) { d.RawArc(500 * Mil, 500 * Mil, 100 * Mil, 5 * Mil, 0, M_PI, 0, 21); }, "W5;H"},
  };
  for (const auto& c : cases) {
    GenericDevice device;
    ASSERT_TRUE(Run(device, QByteArray(c.description) + "\nHWLINE = \"H%d,%d,%d,%d;\"\n", c.draw)) << c.description;
    const QByteArray output = Output();
    EXPECT_TRUE(output.startsWith(c.prefix)) << c.description << ": " << output.left(40).constData();
    bool connected = false;
    const std::vector<tPoint> points = Path(output, &connected);
    EXPECT_GT(points.size(), 4u) << c.description;
    EXPECT_TRUE(connected) << c.description;
    for (const tPoint& p : points)
      EXPECT_NEAR(std::hypot(p.x - 500.0, p.y - 500.0), 100, 1.5) << c.description;
  }
  // A dot with only its hardware form: a disc through the polygon templates.
  GenericDevice dots;
  ASSERT_TRUE(Run(dots, "HWPIE = \"yes\"\nHWPOLY1 = \"Q%d,%d,%d,%d;\"\nHWPOLY2 = \"q%d,%d;\"\nHWPOLY3 = \"E;\"\n",
                  [](GenericDevice& d) { d.RawPie(500 * Mil, 500 * Mil, 40 * Mil, 21); }));
  EXPECT_TRUE(Output().startsWith("Q"));
  EXPECT_TRUE(Output().endsWith("E;"));
  EXPECT_GT(Output().count('q'), 4);
}

TEST_F(GenericTest, HardwareWidthsUpToTheirLimit)
{
  const struct {
    int width;
    const char* prefix;
    bool decomposed;
  } cases[] = {{10, "W10;H0,0,100,0;", false}, {12, "W0;H", true}, {0, "W0;H0,0,100,0;", false}};
  for (const auto& c : cases) {
    GenericDevice device;
    ASSERT_TRUE(Run(device, "HWLINE = \"H%d,%d,%d,%d;\"\nHWWIDTH = \"W%d;\"\nMAXHWWIDTH = 10\n",
                    [&c](GenericDevice& d) { d.RawLine(0, 0, 100 * Mil, 0, c.width * Mil, 21); }));
    const QByteArray output = Output();
    EXPECT_TRUE(output.startsWith(c.prefix)) << c.width << ": " << output.left(40).constData();
    EXPECT_EQ(output.count('H') > 1, c.decomposed) << c.width;
  }
  // Without a width template lines are decomposed at once.
  GenericDevice device;
  ASSERT_TRUE(Run(device, "HWLINE = \"H%d,%d,%d,%d;\"\n",
                  [](GenericDevice& d) { EXPECT_FALSE(d.SetHardwareWidth(1)); }));
}

TEST_F(GenericTest, TheColourIsWrittenWhenItChanges)
{
  GenericDevice device;
  ASSERT_TRUE(Run(device, "COLOR.22 = 4\nCOLOR.23 = 5\nHWCOLOR = \"C%d;\"\nLINE = \"L%d;\"\n", [](GenericDevice& d) {
    for (const uint16_t layer : {21, 22, 21, 23, 21})
      d.RawLine(0, 0, 100 * Mil, 0, 0, layer);
    // Holes keep the colour.
    d.RawPoint(0, 0, 10 * Mil, 23);
  }));
  EXPECT_EQ(Output(), QByteArray("C4;L0;L0;L0;C5;L0;C4;L0;"));
  EXPECT_EQ(device.optionMask & 0x3002, 0x1002);
}

TEST_F(GenericTest, LargeDrawingsArePlottedPageByPage)
{
  const struct {
    int drawingWidth, drawingHeight, pageWidth, pageHeight; // mm
    const char* paging;
    int columns, rows;
    bool turned;
  } cases[] = {
      {300, 150, 200, 200, "STARTPAGE = \"S%d,%d;\"\n", 2, 1, false},
      {150, 320, 200, 150, "STARTPAGE = \"S%d,%d;\"\n", 1, 3, false},
      // Turned, the drawing fits on one page.
      {390, 100, 200, 400, "STARTPAGE = \"S%d,%d;\"\n", 1, 1, true},
      // Only the starting template tries the turned pages.
      {390, 100, 200, 400, "HWSTARTPAGE = \"yes\"\n", 2, 1, false},
      {300, 150, 200, 200, "", 1, 1, false},
  };
  for (const auto& c : cases) {
    UseOptions({});
    GenericDevice device;
    const QByteArray description = Base + "ENDPAGE = \"E;\"\nHWLINE = \"H;\"\n" + c.paging +
                                   QString::asprintf("WIDTH = %dmm\nHEIGHT = %dmm\n", c.pageWidth, c.pageHeight).toLatin1();
    ASSERT_TRUE(Describe(device, description));
    ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, c.drawingWidth * Mm, c.drawingHeight * Mm)) << c.paging;
    int pages = 0;
    do {
      device.DrawDeviceLine(0, 0, 1, 1);
      ++pages;
    } while (!device.FlushItems() && pages < 10);
    device.Close();
    EXPECT_EQ(device.columns, c.columns) << c.drawingWidth << " " << c.paging;
    EXPECT_EQ(device.rows, c.rows) << c.drawingWidth << " " << c.paging;
    EXPECT_EQ(device.turnedPages, c.turned) << c.drawingWidth << " " << c.paging;
    EXPECT_EQ(pages, c.columns * c.rows);
    // Every page ends, the last one too; a starting template names row and column.
    QByteArray expected;
    for (int r = 0; r < c.rows; ++r)
      for (int k = 0; k < c.columns; ++k)
        expected += (c.paging[0] == 'S' ? QString::asprintf("S%d,%d;", r, k).toLatin1() : QByteArray()) + "H;E;";
    EXPECT_EQ(Output(), expected) << c.drawingWidth << " " << c.paging;
  }
}

TEST_F(GenericTest, HeadersDescribeTheDrawingAndThePages)
{
  UseOptions({});
  GenericDevice device;
  ASSERT_TRUE(Describe(device, Base + "HEADER1 = \"%s %d %d %d;\"\nHEADER2 = \"%d %d %d %d %.2f %.2f %d;\"\n"
                                      "HEADER3 = \"3;\"\nSTARTPAGE = \"S%d,%d;\"\nINIT = \"I;\"\n"
                                      "WIDTH = 200mm\nHEIGHT = 200mm\nOFFSETX = -10mil\nOFFSETY = 20mil\n"));
  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 300 * Mm, 150 * Mm));
  device.Close();
  // Pages of 7.87 inch are 585 points with their margin; the box grows by the offsets.
  EXPECT_EQ(Output(), QStringLiteral("I;%1 2 585 585;-10 0 11811 5926 7.87 7.87 0;3;S0,0;").arg(drawing).toUtf8());
  EXPECT_EQ(device.minOverlap, 1);
}

TEST_F(GenericTest, APageOfLessThanADeviceUnitIsRefused)
{
  UseOptions({});
  GenericDevice device;
  ASSERT_TRUE(Describe(device, Base + "STARTPAGE = \"S%d,%d;\"\nWIDTH = 0.0001\nHEIGHT = 100\n"));
  EXPECT_FALSE(device.Open(drawing, nullptr, 0, 0, 100 * Mil, 100 * Mil));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Page size too small")});
}

} // namespace p_gneric_test

/*
 * Renders a small board into preview images and measures the result by scanning single rows and
 * columns for pixels that differ from the background. PreviewBoard builds the board from document
 * text, Preview fills in the usual arguments of the image, and Runs turns a scan line into ink
 * intervals whose centres and widths are compared with millimetres times the scale. The choice of
 * a job template from a list of copper layers is tested separately, without a picture.
 */
#include "editor/drillpreview.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "geometry/primitiv.h"
#include "message_answers.h"
#include "screenshot.h"

#include "../model/board_file.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <vector>

namespace DrillPreviewTest {

// A board 100 mm by 50 mm with a 3 mm hole at (50, 25) and a 1 mm via at (20, 25).
BoardFileTest::tLoadedBoard PreviewBoard(bool withOutline = true)
{
  // The callback receives the text of an empty board body and returns it with the objects filled
  // in.
  const QString text = BoardFileTest::BoardDocument([withOutline](const QString& empty) {
    QString body = empty;
    QString plain;
    if (withOutline)
      plain = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                             "<wire x1=\"100\" y1=\"0\" x2=\"100\" y2=\"50\" width=\"0\" layer=\"20\"/>\n"
                             "<wire x1=\"100\" y1=\"50\" x2=\"0\" y2=\"50\" width=\"0\" layer=\"20\"/>\n"
                             "<wire x1=\"0\" y1=\"50\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n");
    plain += QStringLiteral("<hole x=\"50\" y=\"25\" drill=\"3\"/>\n");
    // Replacing depends on the exact text of the empty section. If that text changed, nothing
    // would be inserted, and the tests that count runs would fail for lack of ink.
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S\">\n"
                                "<via x=\"20\" y=\"25\" extent=\"1-16\" drill=\"1\"/>\n</signal>\n</signals>\n"));
    return body;
  });
  return BoardFileTest::LoadBoard(text);
}

// The runs of pixels unlike the background along a row or a column: (first, last).
std::vector<std::pair<int, int>> Runs(const QImage& image, int index, bool row)
{
  // The corner pixel serves as the background, so nothing may be drawn there.
  const QRgb background = image.pixel(0, 0);
  std::vector<std::pair<int, int>> runs;
  const int length = row ? image.width() : image.height();
  for (int i = 0; i < length; ++i) {
    const bool ink = (row ? image.pixel(i, index) : image.pixel(index, i)) != background;
    if (!ink)
      continue;
    // Extends the last run if this pixel touches it, else starts a new one: ink at 3, 4, 5 and 9
    // gives (3, 5) and (9, 9). The runs come out in ascending order, which the callers index by.
    if (!runs.empty() && runs.back().second == i - 1)
      runs.back().second = i;
    else
      runs.emplace_back(i, i);
  }
  return runs;
}

// In the type list 1 selects holes and 2 vias, as the cases further down show; the defaults span
// layers 1 to 16 with outline and cut-outs.
cImage Preview(oAny* board, int width, int height, bool light = false, std::vector<int> types = {0, 1, 2},
               int first = 1, int last = 16, bool outline = true, bool cutouts = true)
{
  return cImage(board, width, height, outline, cutouts, cTransformation(), light, first, last, types);
}

TEST(DrillPreview, SizesAndBackground)
{
  auto loaded = PreviewBoard();
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // A size of zero is raised to one pixel on that side, while the other side keeps its value.
  const struct {
    int width, height;
    bool light;
    QSize size;
  } cases[] = {{0, 40, false, {1, 40}}, {60, 0, true, {60, 1}}, {60, 40, true, {60, 40}}, {60, 40, false, {60, 40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const cImage image = Preview(loaded.Board(), c.width, c.height, c.light);
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), PaletteColor(c.light ? 1 : 0, 0, false).rgb());
  }
}

TEST(DrillPreview, BoardCentredInABoxOfThePictureProportions)
{
  auto loaded = PreviewBoard();
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // The hole is a cut-out of the board's shape; left out here.
  const cImage image = Preview(loaded.Board(), 3000, 2000, false, {}, 1, 16, true, false);
  // 100 mm across 2998 pixels; the box 66.67 mm high puts the board's edges 8.33 mm
  // from the top and the bottom.
  const double perMm = 2998 / 100.0;
  // Column 1500 runs through the hole's centre at 50 mm, so neither drills nor cut-outs may be
  // drawn if only the two edges are to be counted. With 29.98 pixels a millimetre the edges are
  // expected near rows 250 and 1749.
  const auto rows = Runs(image, 1500, false);
  ASSERT_EQ(rows.size(), 2u) << "the outline's top and bottom edge";
  EXPECT_NEAR((rows[0].first + rows[0].second) / 2.0, 1999 - (8.333 + 50) * perMm, 3);
  EXPECT_NEAR((rows[1].first + rows[1].second) / 2.0, 1999 - 8.333 * perMm, 3);
  // Row 1000 is the board's middle, 25 mm up, where via and hole would show as well.
  const auto columns = Runs(image, 1000, true);
  ASSERT_EQ(columns.size(), 2u) << "the outline's left and right edge";
  EXPECT_LE(columns[0].first, 2);
  EXPECT_GE(columns[1].second, 2997);
}

TEST(DrillPreview, DrillsOfTheTypesAndSpanAsDotsOfTheirDiameter)
{
  auto loaded = PreviewBoard();
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // The flags say which drills must appear. The last span, 2 to 15, lies inside the via's 1 to 16
  // and still must not select it.
  const struct {
    const char* what;
    std::vector<int> types;
    int first, last;
    bool via, hole;
  } cases[] = {
      {"holes", {1}, 1, 16, false, true},
      {"vias", {2}, 1, 16, true, false},
      {"both", {1, 2}, 1, 16, true, true},
      {"a span no drill has", {1, 2}, 2, 15, false, false},
  };
  // Without the outline; the board's 100 mm across 598 of 600 pixels, its middle row
  // at 200.
  const double perMm = 598 / 100.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const cImage image = Preview(loaded.Board(), 600, 400, false, c.types, c.first, c.last, false, false);
    const auto runs = Runs(image, 200, true);
    // The two flags add up to the number of dots expected: 0, 1 or 2.
    ASSERT_EQ(runs.size(), size_t(c.via) + size_t(c.hole));
    for (const auto& run : runs) {
      const double centre = (run.first + run.second) / 2.0;
      // The border is at 35 mm, halfway between via and hole: pixel 210, with the via expected
      // near 121 and the hole near 300.
      const bool isVia = centre < 1 + 35 * perMm;
      EXPECT_TRUE(isVia ? c.via : c.hole) << centre;
      EXPECT_NEAR(centre, 1 + (isVia ? 20 : 50) * perMm, 2);
      // First and last pixel both belong to the run, hence the + 1. The via should be about 6
      // pixels wide and the hole about 18.
      EXPECT_NEAR(run.second - run.first + 1, (isVia ? 1 : 3) * perMm, 2) << "a dot of the drill's diameter";
    }
  }
}

TEST(DrillPreview, WithoutObjectAnAssertionAndNoPicture)
{
  // Must exist before the image is made, to collect the assertion raised in its constructor.
  cMessageAnswers answers;
  const cImage image(nullptr, 100, 100, true, true, cTransformation(), false, 1, 16, {1, 2});
  EXPECT_EQ(image.size(), QSize(0, 0));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("drillpreview.cpp")));
}

TEST(DrillPreview, JobTemplateByCopperLayers)
{
  // Builds the layers a to b followed by more: range(1, 7, range(10, 16)) is 1 to 7 and 10 to 16,
  // fourteen layers.
  const auto range = [](int a, int b, std::vector<int> more = {}) {
    std::vector<int> layers;
    for (int i = a; i <= b; ++i)
      layers.push_back(i);
    layers.insert(layers.end(), more.begin(), more.end());
    return layers;
  };
  // Apart from {1}, a list that fits a template takes equally many layers from the top, counted
  // from 1, and from the bottom, counted back from 16. The number alone is not enough: {1, 2, 3,
  // 16} has four layers but is not {1, 2, 15, 16}. A duplicate as in {1, 1, 16} is not merged into
  // the two-layer case.
  const struct {
    std::vector<int> layers;
    const char* path;
  } cases[] = {
      {range(1, 16), ":/cam/job_templates/template_16_layer.cam"},
      {range(1, 7, range(10, 16)), ":/cam/job_templates/template_14_layer.cam"},
      {range(1, 6, range(11, 16)), ":/cam/job_templates/template_12_layer.cam"},
      {range(1, 5, range(12, 16)), ":/cam/job_templates/template_10_layer.cam"},
      {range(1, 4, range(13, 16)), ":/cam/job_templates/template_8_layer.cam"},
      {{1, 2, 3, 14, 15, 16}, ":/cam/job_templates/template_6_layer.cam"},
      {{1, 2, 15, 16}, ":/cam/job_templates/template_4_layer.cam"},
      {{1, 16}, ":/cam/job_templates/template_2_layer.cam"},
      {{1}, ":/cam/job_templates/template_1_layer.cam"},
      {{1, 2, 3, 16}, ""},
      {{16}, ""},
      {{}, ""},
      {range(1, 15), ""},
      {{1, 1, 16}, ""},
  };
  for (const auto& c : cases) {
    const QString chosen = ChooseCamJobTemplate(c.layers);
    EXPECT_EQ(chosen, QString::fromLatin1(c.path)) << c.layers.size() << " layers";
    // Holds for the lists that fit no template too: the function does not fall back to this one
    // itself.
    EXPECT_NE(chosen, QString::fromLatin1(EmptyCamJobTemplate));
  }
}

TEST(DrillPreview, Screenshot)
{
  auto loaded = PreviewBoard();
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const cImage image = Preview(loaded.Board(), 600, 400, true);
  QLabel label;
  label.setPixmap(QPixmap::fromImage(image));
  label.resize(image.size());
  SaveScreenshot(&label, QStringLiteral("drill_preview"));
  const auto runs = Runs(image, 200, true);
  ASSERT_EQ(runs.size(), 4u) << "two edges, the via and the hole";
  // The hole is also a cut-out of the board: its dot lies in its outline.
  const cImage dots = Preview(loaded.Board(), 600, 400, true, {1, 2}, 1, 16, true, false);
  const auto dotRuns = Runs(dots, 200, true);
  ASSERT_EQ(dotRuns.size(), 4u);
  // Run 2 is the hole, after the left edge and the via. With cut-outs its outline must stick out
  // of the dot by at least one pixel on both sides.
  EXPECT_LT(runs[2].first, dotRuns[2].first);
  EXPECT_GT(runs[2].second, dotRuns[2].second);
}

} // namespace DrillPreviewTest

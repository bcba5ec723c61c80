// The page layout of a printed object: pages by scale, the page-limit search, offsets by
// alignment, the caption text, the turn of the area, and the layout scaled for the
// preview.
#include "print_fixture.h"
#include "qt_print.h"

#include "cstools.h"

#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <gtest/gtest.h>

#include <cmath>

namespace PrintLayoutTest {

// A sheet of paper of a given size in pixels at a given resolution; nothing paints on it.
class cPaper : public QPaintDevice
{
public:
  cPaper(int width, int height, int dpi) : width(width), height(height), dpi(dpi) {}
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric metric) const override
  {
    switch (metric) {
    case PdmWidth:
      return width;
    case PdmHeight:
      return height;
    case PdmWidthMM:
      return width * 254 / dpi / 10;
    case PdmHeightMM:
      return height * 254 / dpi / 10;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return dpi;
    case PdmDepth:
      return 32;
    case PdmNumColors:
      return INT_MAX;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    }
    return 0;
  }

private:
  int width, height, dpi;
};

constexpr double MmPerInch = 25.4;

class PageLayout : public ::testing::Test
{
protected:
  // A board of the size in inches, loaded.
  oDrawing* Board(double widthInches, double heightInches)
  {
    const QString path = folder.filePath(QStringLiteral("board%1.brd").arg(boards.size()));
    EXPECT_TRUE(WriteFileBytes(path, PrintFixture::BoardText(widthInches * MmPerInch, heightInches * MmPerInch)));
    boards.push_back(PrintFixture::LoadDrawing(path));
    return boards.back().get();
  }

  QTemporaryDir folder;
  std::vector<std::unique_ptr<oDrawing>> boards;
};

}  // namespace PrintLayoutTest

using namespace PrintLayoutTest;

TEST_F(PageLayout, PagesScaleAndOffsets)
{
  const struct {
    const char* name;
    double width, height;  // of the board, inches
    int paperWidth, paperHeight, dpi;
    double scale;
    int limit;
    int alignHorizontal, alignVertical;
    bool caption;
    // Expected:
    int across, down;
    double layoutScale;  // negative: compared with a tolerance of its magnitude below
    int offsetX, offsetY;
  } cases[] = {
      // 30 inches on 10-inch paper at 100 dpi: three pages across, as many as it takes.
      {"no limit", 30, 1, 1000, 1000, 100, 1, 0, 0, 0, true, 3, 1, 1, 0, 440},
      {"no limit, scale 2", 30, 1, 1000, 1000, 100, 2, 0, 0, 0, true, 6, 1, 2, 0, 390},
      // Twice as wide as the paper with a limit of one page: about half the scale.
      {"limit 1", 20, 1, 12000, 12000, 1200, 1, 1, 0, 0, false, 1, 1, 0.5, 0, 5700},
      {"limit 4 keeps the scale", 30, 1, 1000, 1000, 100, 1, 4, 0, 0, true, 3, 1, 1, 0, 440},
      // 1.5 pages across: the free width of the second page goes where alignment says.
      {"bottom right", 15, 2, 1000, 1000, 100, 1, 0, 1, -1, true, 2, 1, 1, 500, 780},
      {"top left", 15, 2, 1000, 1000, 100, 1, 0, -1, 1, true, 2, 1, 1, 0, 0},
      {"centred", 15, 2, 1000, 1000, 100, 1, 0, 0, 0, false, 2, 1, 1, 250, 400},
      // A caption band taller than the paper: no scale fits, the search gives up.
      {"no room", 1, 1, 1000, 10, 100, 1, 1, 0, 0, true, 1, 2, std::ldexp(1.0, -100), 0, 0},
  };
  for (const auto& c : cases) {
    cPrintSetup setup;
    setup.scale = c.scale;
    setup.pageLimit = c.limit;
    setup.alignHorizontal = c.alignHorizontal;
    setup.alignVertical = c.alignVertical;
    setup.caption = c.caption;
    oDrawing* board = Board(c.width, c.height);
    ASSERT_NE(board, nullptr);
    cPaper paper(c.paperWidth, c.paperHeight, c.dpi);
    cPageLayout layout;
    ComputePageLayout(layout, board->GetRootObject(), setup, &paper, QString());
    EXPECT_EQ(layout.object, board->GetRootObject()) << c.name;
    EXPECT_EQ(layout.pagesAcross, c.across) << c.name;
    EXPECT_EQ(layout.pagesDown, c.down) << c.name;
    EXPECT_EQ(layout.paperWidth, c.paperWidth) << c.name;
    if (std::string(c.name) == "limit 1") {
      EXPECT_NEAR(layout.scale, 0.5, 0.0001) << c.name;
      EXPECT_DOUBLE_EQ(layout.scale * 10000, std::round(layout.scale * 10000)) << "four decimals";
    } else {
      EXPECT_DOUBLE_EQ(layout.scale, c.layoutScale) << c.name;
    }
    if (std::string(c.name) != "no room") {
      EXPECT_EQ(layout.offsetX, c.offsetX) << c.name;
      EXPECT_EQ(layout.offsetY, c.offsetY) << c.name;
    }
    EXPECT_EQ(layout.printWidth, RoundToInt(c.width * c.dpi * layout.scale)) << c.name;
    EXPECT_EQ(layout.printHeight, RoundToInt(c.height * c.dpi * layout.scale)) << c.name;
    EXPECT_DOUBLE_EQ(layout.captionHeight, c.caption ? c.dpi * 0.1968503937007874 : 0) << c.name;
    if (c.caption) {
      EXPECT_EQ(layout.captionY, layout.pagesDown * c.paperHeight - RoundToInt(layout.captionHeight / 5)) << c.name;
    }
    EXPECT_EQ(layout.caption.isNull(), !c.caption) << c.name;
  }
}

TEST_F(PageLayout, BordersCalibrationAndWindowArea)
{
  oDrawing* board = Board(4, 2);
  ASSERT_NE(board, nullptr);
  cPrintSetup setup;
  setup.caption = false;
  // 1 inch left, half an inch on the others; 8 by 9 printable inches.
  setup.borderLeft = 8128000;
  setup.borderRight = setup.borderTop = setup.borderBottom = 4064000;
  setup.calibrateX = 1.5;
  setup.calibrateY = 0.5;
  cPaper paper(950, 1000, 100);
  cPageLayout layout;
  ComputePageLayout(layout, board->GetRootObject(), setup, &paper, QString());
  EXPECT_EQ(layout.borderLeft, 100);
  EXPECT_EQ(layout.borderTop, 50);
  EXPECT_EQ(layout.printWidth, 600);
  EXPECT_EQ(layout.printHeight, 100);
  EXPECT_EQ(layout.offsetX, (800 - 600) / 2);
  // In landscape the printer's axes swap, and the factors with them.
  setup.setPageOrientation(QPageLayout::Landscape);
  ComputePageLayout(layout, board->GetRootObject(), setup, &paper, QString());
  EXPECT_EQ(layout.printWidth, 200);
  EXPECT_EQ(layout.printHeight, 300);
  // The window area (left, top, right, bottom) instead of the board.
  setup.setPageOrientation(QPageLayout::Portrait);
  setup.calibrateX = setup.calibrateY = 1;
  setup.areaMode = 1;
  setup.windowArea[0] = -8128000;
  setup.windowArea[1] = 8128000 * 3;
  setup.windowArea[2] = 8128000;
  setup.windowArea[3] = 8128000;
  ComputePageLayout(layout, board->GetRootObject(), setup, &paper, QString());
  EXPECT_EQ(layout.areaLeft, -8128000);
  EXPECT_EQ(layout.areaBottom, 8128000);
  EXPECT_EQ(layout.printWidth, 200);
  EXPECT_EQ(layout.printHeight, 200);
}

TEST_F(PageLayout, TheTurnOfThePrint)
{
  const struct {
    bool rotate, upsideDown, mirror;
    uint16_t word;
  } cases[] = {
      {false, false, false, 0},
      {true, false, false, 1024},
      {true, false, true, 3072 ^ 0x1000},
      {false, true, false, 2048},
      {true, true, false, 3072},
      {false, false, true, 0x1000},
      {true, true, true, 1024 ^ 0x1000},
  };
  oDrawing* board = Board(3, 1);
  ASSERT_NE(board, nullptr);
  cPaper paper(1000, 1000, 100);
  for (const auto& c : cases) {
    cPrintSetup setup;
    setup.rotate = c.rotate;
    setup.upsideDown = c.upsideDown;
    setup.mirror = c.mirror;
    EXPECT_EQ(setup.GetTransformation().rotation.word, c.word) << c.rotate << c.upsideDown << c.mirror;
    // The area is the turned box, ordered.
    cPageLayout layout;
    ComputePageLayout(layout, board->GetRootObject(), setup, &paper, QString());
    EXPECT_LE(layout.areaLeft, layout.areaRight);
    EXPECT_LE(layout.areaBottom, layout.areaTop);
    const bool turned = c.rotate;
    EXPECT_EQ(layout.printWidth, turned ? 100 : 300) << c.word;
    EXPECT_EQ(layout.printHeight, turned ? 300 : 100) << c.word;
  }
}

TEST_F(PageLayout, CaptionTexts)
{
  // A scale of exactly 1 says nothing about it; anything else says it with two decimals.
  const struct {
    double scale;
    bool mirror;
    const char* shown;
    const char* absent;
  } scales[] = {
      {1, false, nullptr, "f="},
      {0.9999, false, "  f=1.00  ", nullptr},
      {2.346, true, "  f=2.35  mirrored  ", nullptr},
  };
  oDrawing* board = Board(1, 1);
  ASSERT_NE(board, nullptr);
  cPaper paper(1000, 1000, 100);
  for (const auto& c : scales) {
    cPrintSetup setup;
    setup.scale = c.scale;
    setup.mirror = c.mirror;
    cPageLayout layout;
    ComputePageLayout(layout, board->GetRootObject(), setup, &paper, QString());
    if (c.shown) {
      EXPECT_TRUE(layout.caption.contains(QLatin1String(c.shown))) << layout.caption.toStdString();
    }
    if (c.absent) {
      EXPECT_FALSE(layout.caption.contains(QLatin1String(c.absent))) << layout.caption.toStdString();
    }
    // A board's caption ends with its file.
    EXPECT_TRUE(layout.caption.endsWith(QStringLiteral("  ") + QDir::toNativeSeparators(board->GetFilePath())))
      << layout.caption.toStdString();
  }

  // Schematic sheets name themselves, module sheets with their module or the prefix.
  const QString path = folder.filePath(QStringLiteral("modules.sch"));
  ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/modules.sch"))));
  std::unique_ptr<oDrawing> schematic = PrintFixture::LoadDrawing(path);
  ASSERT_NE(schematic, nullptr);
  oSchematic* root = schematic->GetSchematic();
  ASSERT_NE(root, nullptr);
  oModule* module = root->GetModules().Count() ? root->GetModules().First()->ToModule() : nullptr;
  ASSERT_NE(module, nullptr);
  const struct {
    oAny* object;
    const char* prefix;
    const char* ending;
  } sheets[] = {
      {root->GetSheet(1), "", "modules.sch (Sheet: 1/1)"},
      {module->GetSheet(1), "", "modules.sch (AMP: Sheet: 1/1)"},
      {module->GetSheet(1), "AMP - A2: ", "modules.sch (AMP - A2: Sheet: 1/1)"},
  };
  for (const auto& c : sheets) {
    cPrintSetup setup;
    cPageLayout layout;
    ComputePageLayout(layout, c.object, setup, &paper, QLatin1String(c.prefix));
    EXPECT_TRUE(layout.caption.endsWith(QLatin1String(c.ending))) << layout.caption.toStdString();
  }
}

TEST(PageLayoutScaling, EveryPixelValueRoundsHalvesAwayFromZero)
{
  cPageLayout layout;
  int* fields[] = {&layout.paperWidth, &layout.paperHeight, &layout.borderLeft, &layout.borderTop,
                   &layout.borderRight, &layout.borderBottom, &layout.offsetX,  &layout.offsetY,
                   &layout.printWidth, &layout.printHeight,  &layout.captionX,  &layout.captionY};
  const int values[] = {5, 7, 1, 3, 9, 11, -5, -3, 13, 15, -1, 21};
  for (size_t i = 0; i < std::size(fields); ++i)
    *fields[i] = values[i];
  layout.captionHeight = 3;
  layout.pagesAcross = 3;
  layout.areaRight = 77;
  ScaleLayout(layout, 0.5);
  const int expected[] = {3, 4, 1, 2, 5, 6, -3, -2, 7, 8, -1, 11};
  for (size_t i = 0; i < std::size(fields); ++i)
    EXPECT_EQ(*fields[i], expected[i]) << i;
  EXPECT_DOUBLE_EQ(layout.captionHeight, 1.5);
  // Counts and drawing units are no pixels.
  EXPECT_EQ(layout.pagesAcross, 3);
  EXPECT_EQ(layout.areaRight, 77);
}

TEST(PdfPrinter, TakesTheSetupsFilePaperAndOrientation)
{
  const struct {
    const char* paper;
    QPageLayout::Orientation orientation;
    QSizeF millimetres;
  } cases[] = {
      {"A3", QPageLayout::Portrait, {297, 420}},
      {"100x150mm", QPageLayout::Landscape, {150, 100}},
  };
  for (const auto& c : cases) {
    cPrintSetup setup;
    ASSERT_TRUE(SetPaperByName(setup, QLatin1String(c.paper)));
    setup.setPageOrientation(c.orientation);
    setup.setOutputFileName(QStringLiteral("/folder/out.pdf.123"));
    std::unique_ptr<QPrinter> pdf(CreatePdfPrinter(setup));
    EXPECT_EQ(pdf->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(pdf->outputFileName(), QStringLiteral("/folder/out.pdf.123"));
    EXPECT_EQ(pdf->resolution(), 1200);
    EXPECT_TRUE(pdf->fullPage());
    const QRectF paper = pdf->paperRect(QPrinter::Millimeter);
    EXPECT_NEAR(paper.width(), c.millimetres.width(), 0.5) << c.paper;
    EXPECT_NEAR(paper.height(), c.millimetres.height(), 0.5) << c.paper;
    // Full page: the drawing may use the whole sheet.
    EXPECT_EQ(pdf->pageRect(QPrinter::DevicePixel), pdf->paperRect(QPrinter::DevicePixel)) << c.paper;
  }
}

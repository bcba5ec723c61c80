/*
 * Checks the pictures rendered from boards, packages and symbols by reading their pixels, sizes
 * and formats. Drawings come from a fixture file or from board XML assembled in the test; either
 * way the drawing must stay alive while its board, package or symbol is rendered, because the
 * tests hold only plain pointers into it. Most tests walk a table of cases under SCOPED_TRACE, so
 * a failure names its case. Expected pixel positions are worked out from the box passed to the
 * renderer and the picture size, and some pictures are also handed to SaveScreenshot.
 */
#include "editor/drawingimages.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "model/dflayers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_symbol.h"
#include "file_contents.h"
#include "screenshot.h"
#include "settings.h"

#include "../model/board_file.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>

namespace DrawingImagesTest {

// Drawing units in one millimetre. A tenth is 32000 units and a thousandth is 320, so the pixel
// sizes derived from it below are whole numbers without rounding.
constexpr int32_t ImageMm = 320000;

// A board of the plain objects given, without signals or elements.
BoardFileTest::tLoadedBoard PlainBoard(const QString& plain)
{
  // BoardDocument passes the body of an empty board to this callback and uses the returned text
  // instead, so only the part under test has to be written out.
  const QString text = BoardFileTest::BoardDocument([&plain](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    // Covers a body without a plain section, where the replacement above finds nothing to replace.
    // After a successful replacement the section is there and nothing is added a second time.
    if (!body.contains(QLatin1String("<plain>")))
      body.prepend(QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    return body;
  });
  return BoardFileTest::LoadBoard(text);
}

// Reports a failed load with the loader's message but still returns the null pointer, since a
// gtest ASSERT cannot be used in a function that returns a value. Callers therefore assert on the
// result before they dereference it.
std::unique_ptr<oDrawing> LoadFixture(const char* name)
{
  const QString path = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QString::fromLatin1(name);
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QString::fromLatin1(name), QString::fromUtf8(ReadFileBytes(path)), &report));
  EXPECT_TRUE(drawing) << qPrintable(report);
  return drawing;
}

// The box of the pixels that are not the colour.
QRect Ink(const QImage& image, QRgb background)
{
  // Starts as a null rectangle, which a union ignores, so the result stays empty when every pixel
  // has the background colour. The comparison includes alpha: the background has to be an opaque
  // value, as qRgb() and QColor::rgb() give.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background)
        box |= QRect(x, y, 1, 1);
  return box;
}

// Snapshot of the three per-layer tables, held by value so that later changes to the live table do
// not reach it. Two snapshots are equal when all 256 bytes of each table match.
struct tTableCopy {
  uint8_t flags[256], colour[256], fill[256];
  explicit tTableCopy(const cLayerInfo& table)
  {
    std::memcpy(flags, table.flags, 256);
    std::memcpy(colour, table.colour, 256);
    std::memcpy(fill, table.fill, 256);
  }
  bool operator==(const tTableCopy& other) const
  {
    return !std::memcmp(flags, other.flags, 256) && !std::memcmp(colour, other.colour, 256) &&
           !std::memcmp(fill, other.fill, 256);
  }
};

// Shortens the many arguments of RenderObjectImage to those the tests vary. With the four box
// coordinates left at zero the object itself is fitted into the picture, which the centring test
// relies on; the layer set passed on is a default one.
cImage Picture(oAny* object, int width, int height, bool scaleBar = false, int palette = 1, bool monochrome = false,
               int x1 = 0, int y1 = 0, int x2 = 0, int y2 = 0)
{
  return RenderObjectImage(object, width, height, false, false, false, scaleBar, palette, monochrome, cLayerSet(), x1,
                           y1, x2, y2, false);
}

void Show(const QImage& image, const QString& name)
{
  // The label is given exactly the image's size, so the picture is shown without a border or
  // cropping.
  QLabel label;
  label.setPixmap(QPixmap::fromImage(image));
  label.resize(image.size());
  SaveScreenshot(&label, name);
}


TEST(DrawingImages, NiceNumberRoundsToOneTwoOrFiveTimesAPowerOfTen)
{
  // The values 1.5, 3.5 and 7.5 sit on the steps to 2, 5 and 10 and must go up, while 1.4 and
  // 0.149 lie just below a step and go down. For 340 the leading part is 3.4, below 3.5, hence
  // 200. Zero and negative input come back unchanged.
  const struct {
    double x, nice;
  } cases[] = {{1.4, 1}, {1.5, 2}, {3.5, 5}, {7.5, 10}, {0.4, 0.5}, {0.149, 0.1}, {340, 200}, {0, 0}, {-3, -3}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(NiceNumber(c.x), c.nice) << c.x;
}

TEST(DrawingImages, ScaleBarIsANiceLengthNearAThirdOfThePicture)
{
  // First case: 300 pixels of 0.1 mm are 30 mm, a third is 10 mm or 100 pixels. In inches that
  // third is about 0.39, which rounds to 0.5 in, 12.7 mm or 127 pixels. In the second case 1 in is
  // 25.4 pixels, cut to 25. In the third, 0.2 mm is about 0.0079 in, which becomes 0.01 in, or 254
  // pixels.
  const struct {
    int32_t onePixel;
    int width;
    int mmPixels;
    const char* mmLabel;
    int inchPixels;
    const char* inchLabel;
  } cases[] = {
      {ImageMm / 10, 300, 100, "10mm", 127, "0.5in"},
      {ImageMm, 90, 20, "20mm", 25, "1in"},
      {ImageMm / 1000, 600, 200, "0.2mm", 254, "0.01in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mmLabel);
    const tScaleBar bar = ComputeScaleBar(c.onePixel, c.width);
    EXPECT_EQ(bar.millimetrePixels, c.mmPixels);
    EXPECT_EQ(bar.millimetreLabel, QString::fromLatin1(c.mmLabel));
    EXPECT_EQ(bar.inchPixels, c.inchPixels);
    EXPECT_EQ(bar.inchLabel, QString::fromLatin1(c.inchLabel));
  }
}

TEST(DrawingImages, PictureSizesAndFormats)
{
  // Owns the package used in the table below, so it has to live until the end of the test.
  auto library = LoadFixture("design.lbr");
  ASSERT_TRUE(library);
  oPackage* package = library->GetLibrary()->FindPackage(QStringLiteral("R0805"));
  ASSERT_TRUE(package);
  const struct {
    const char* what;
    oAny* object;
    int width, height;
    bool monochrome;
    QSize size;
    QImage::Format format;
  } cases[] = {
      {"nothing asked", package, 0, 0, false, {1, 1}, QImage::Format_RGB32},
      {"negative width", package, -5, 3, false, {1, 3}, QImage::Format_RGB32},
      {"no object", nullptr, 40, 30, false, {40, 30}, QImage::Format_RGB32},
      {"monochrome", package, 40, 30, true, {40, 30}, QImage::Format_Mono},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Sizes below one are raised to one in each direction separately: -5 by 3 gives 1 by 3. A null
    // object is accepted and still yields a picture of the size asked for.
    const cImage image = Picture(c.object, c.width, c.height, false, 1, c.monochrome);
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(image.format(), c.format);
    const QPixmap pixmap = RenderObjectPixmap(c.object, c.width, c.height, false, false, false, 1, c.monochrome,
                                              cLayerSet(), 0, 0, 0, 0, false);
    // A monochrome pixmap has to be a real one-bit bitmap, not a colour pixmap that merely shows
    // two colours.
    EXPECT_EQ(pixmap.isQBitmap(), c.monochrome);
    EXPECT_EQ(pixmap.size(), c.size);
  }
  // Without an object the picture is the palette's background only.
  const cImage empty = Picture(nullptr, 10, 10, false, 0);
  EXPECT_TRUE(Ink(empty, PaletteColor(0, 0, false).rgb()).isEmpty());
}

TEST(DrawingImages, AnObjectIsCentredAtOneScale)
{
  // The same bar lying and standing, so that the width limits the scale in one case and the height
  // in the other.
  const struct {
    const char* what;
    const char* plain;
    bool wide;
  } cases[] = {
      {"10 mm wide, 1 mm high", "<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"1\" layer=\"21\"/>\n", true},
      {"1 mm wide, 10 mm high", "<rectangle x1=\"0\" y1=\"0\" x2=\"1\" y2=\"10\" layer=\"21\"/>\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto loaded = PlainBoard(QString::fromLatin1(c.plain));
    ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
    const cImage image = Picture(loaded.Board(), 100, 100);
    const QRect ink = Ink(image, PaletteColor(1, 0, false).rgb());
    ASSERT_FALSE(ink.isEmpty());
    // Background bands on the two sides of the short direction. QRect's bottom() and right() name
    // the last pixel inside the box, so in a picture of 100 pixels the far band is 99 minus that
    // value.
    const int before = c.wide ? ink.top() : ink.left();
    const int after = c.wide ? 99 - ink.bottom() : 99 - ink.right();
    EXPECT_GT(before, 30) << "a band of background";
    // One pixel of difference is allowed because an odd number of spare pixels cannot be split
    // evenly.
    EXPECT_LE(std::abs(before - after), 1) << before << " and " << after;
    const int across = c.wide ? ink.width() : ink.height();
    EXPECT_GE(across, 96) << "the long side fills the picture";
    // The object is ten times as long as it is thick: with 98 pixels along the long side about 9.8
    // are expected across. A separate scale for each axis would stretch the short side to fill the
    // picture.
    const int thick = c.wide ? ink.height() : ink.width();
    EXPECT_NEAR(thick, across / 10, 2) << "one scale for both axes";
  }
}

TEST(DrawingImages, ScaleBarDrawnInThePicture)
{
  // The rectangle lies at 50 mm, outside the box rendered below, so it cannot put ink where the
  // bar is checked.
  auto loaded = PlainBoard(QStringLiteral("<rectangle x1=\"50\" y1=\"50\" x2=\"51\" y2=\"51\" layer=\"21\"/>\n"));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // 298 pixels between the one-pixel margins, 0.1 mm each.
  const int32_t right = 298 * (ImageMm / 10) - 1;
  const cImage image = Picture(loaded.Board(), 300, 100, true, 1, false, 0, 0, right, ImageMm);
  Show(image, QStringLiteral("drawing_image_scale_bar"));
  // Row of the bar, half of the picture's height of 100. The bar starts at column 5, so 10 mm, 100
  // pixels, ends at column 105 and 0.5 in, 127 pixels, at column 132. Millimetre ticks point up
  // from this row and inch ticks down.
  const int n = 50;
  const QRgb black = qRgb(0, 0, 0);
  for (int y = n - 5; y <= n; ++y)
    EXPECT_EQ(image.pixel(105, y), black) << "the tick at 10 mm, row " << y;
  for (int x = 5; x <= 105; ++x)
    EXPECT_EQ(image.pixel(x, n), black) << "the bar, column " << x;
  // The columns on both sides of the tick must not be black, which shows that it is one pixel
  // wide.
  EXPECT_NE(image.pixel(104, n - 3), black);
  EXPECT_NE(image.pixel(106, n - 3), black);
  for (int y = n; y <= n + 5; ++y)
    EXPECT_EQ(image.pixel(132, y), black) << "the tick at 0.5 in, row " << y;
}

TEST(DrawingImages, PicturesNoTallerThanTheScaleBarGetNone)
{
  auto loaded = PlainBoard(QStringLiteral("<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"2\" layer=\"21\"/>\n"));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // 21 and 22 are the two sides of the limit: the first height gets no bar, the second does.
  const struct {
    int height;
    bool bar;
  } cases[] = {{10, false}, {21, false}, {22, true}, {60, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const cImage without = Picture(loaded.Board(), 120, c.height, false);
    const cImage with = Picture(loaded.Board(), 120, c.height, true);
    ASSERT_EQ(with.size(), QSize(120, c.height));
    EXPECT_EQ(with != without, c.bar);
    if (c.bar) {
      // Height 22 gives row 11 from both terms, height 60 gives 30. Column 5 is where the bar
      // begins.
      const int n = std::min(c.height / 2, c.height - 11);
      EXPECT_EQ(with.pixel(5, n), qRgb(0, 0, 0)) << "the bar's start";
    }
  }
}

TEST(DrawingImages, RenderingLeavesOriginsAndLayersAsTheyWere)
{
  auto loaded = PlainBoard(QStringLiteral("<text x=\"2\" y=\"2\" size=\"1.27\" layer=\"21\">AB</text>\n"
                                          "<rectangle x1=\"0\" y1=\"0\" x2=\"6\" y2=\"4\" layer=\"21\"/>\n"));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // A reference to the drawing's own table, so the snapshots taken below see whatever a render
  // leaves behind in it.
  cLayerInfo& table = loaded.drawing->GetSettings().GetLayerInfo();
  table.flags[21] &= uint8_t(~0x01);  // hidden by the user, shown in pictures
  table.colour[21] = 5;
  const struct {
    const char* what;
    bool board;
  } cases[] = {{"object picture", false}, {"board picture", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One callable for both ways to render, so the same checks run for each. The object picture
    // gets a default layer set, the board picture names layer 21 explicitly.
    const auto render = [&]() {
      return c.board ? RenderBoardImage(loaded.Board(), 80, 60, cLayerSet{21, cLayerSet::BSEND}, 0, 0, 0, 0, false,
                                        false, IdentityTransformation, false, false, false, 1, 16)
                     : Picture(loaded.Board(), 80, 60);
    };
    // CachedOptions is global state shared with the renderer. The reference picture is made with
    // the origins off; the second is made with them on and must come out identical, with both
    // options still on afterwards.
    CachedOptions.showPartOrigins = false;
    CachedOptions.showTextOrigins = false;
    const cImage plain = render();
    CachedOptions.showPartOrigins = true;
    CachedOptions.showTextOrigins = true;
    const tTableCopy before(table);
    const cImage picture = render();
    EXPECT_TRUE(CachedOptions.showPartOrigins);
    EXPECT_TRUE(CachedOptions.showTextOrigins);
    EXPECT_TRUE(tTableCopy(table) == before) << "visible layers, colours and fills as before";
    // The corner pixel serves as background, so the check works for both pictures without knowing
    // their palettes. It also keeps the comparison below from passing on two blank pictures.
    EXPECT_FALSE(Ink(picture, picture.pixel(0, 0)).isEmpty());
    EXPECT_TRUE(picture == plain) << "no origin crosses";
  }
}

TEST(DrawingImages, BoardPictureOutlineContoursAndDrills)
{
  const QString outline = QStringLiteral(
      "<wire x1=\"0\" y1=\"0\" x2=\"40\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"40\" y1=\"0\" x2=\"40\" y2=\"20\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"40\" y1=\"20\" x2=\"0\" y2=\"20\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"0\" y1=\"20\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n");
  const QString cutout = QStringLiteral(
      "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"30\" y1=\"5\" x2=\"30\" y2=\"15\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"30\" y1=\"15\" x2=\"20\" y2=\"15\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"20\" y1=\"15\" x2=\"20\" y2=\"5\" width=\"0\" layer=\"20\"/>\n");
  const QString hole = QStringLiteral("<hole x=\"10\" y=\"10\" drill=\"3\"/>\n");
  // The second case keeps the first three wires and drops the left edge, so the outline does not
  // close. section() returns them without the last line break, which is why one is added before
  // the hole.
  const struct {
    const char* what;
    QString plain;
    bool detected;
  } cases[] = {
      {"closed outline with a cut-out", outline + cutout + hole, true},
      {"open outline", outline.section(QLatin1Char('\n'), 0, 2) + QLatin1Char('\n') + hole, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto loaded = PlainBoard(c.plain);
    ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
    // The board with 2 mm around it: 44 by 24 mm on 220 by 120 pixels, which is 5 pixels per
    // millimetre in both directions.
    const int32_t l = -2 * ImageMm, b = -2 * ImageMm, r = 42 * ImageMm, t = 22 * ImageMm;
    const auto render = [&](bool outlineOn, bool contours, bool fill, bool drills) {
      return RenderBoardImage(loaded.Board(), 220, 120, cLayerSet(), l, b, r, t, outlineOn, contours,
                              IdentityTransformation, false, fill, drills, 1, 16);
    };
    const cImage bare = render(false, false, false, false);
    const cImage lines = render(true, true, false, false);
    const cImage filled = render(true, true, true, true);
    // With an open outline, asking for outline and contours must change nothing, so the picture
    // equals the bare one.
    EXPECT_EQ(lines != bare, c.detected) << "outline and cut-out lines";
    if (!c.detected) {
      // The drills are requested on both sides, so the comparison isolates the fill: without a
      // closed outline the fill request has no effect.
      EXPECT_TRUE(filled == render(false, false, false, true)) << "no contour fill without outline";
      continue;
    }
    Show(filled, QStringLiteral("drawing_image_board_filled"));
    // 5 pixels per millimetre; the board from (10, 10) to (210, 110).
    const auto at = [](double xImageMm, double yImageMm) { return QPoint(int(10 + xImageMm * 5), int(110 - yImageMm * 5)); };
    const QRgb white = qRgb(255, 255, 255), black = PaletteColor(0, 0, false).rgb();
    // Picture rows count downwards, so at() flips y: (5, 5) mm becomes pixel (35, 85), inside the
    // board and clear of cut-out and hole. The cut-out's centre (25, 10) becomes (135, 60).
    EXPECT_EQ(filled.pixel(at(5, 5)), white) << "the board filled";
    EXPECT_NE(filled.pixel(at(25, 10)), white) << "the cut-out open";
    EXPECT_NE(filled.pixel(at(10, 10)), white) << "the drill open";
    EXPECT_EQ(filled.pixel(at(-1, 10)), black) << "outside the board";
  }
}

TEST(DrawingImages, DrillsOfABoardPictureAreBlackOnEitherBackground)
{
  // A via's drill, which is no cut-out of the board shape: only the drill step paints it.
  const QString outline = QStringLiteral(
      "<wire x1=\"0\" y1=\"0\" x2=\"40\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"40\" y1=\"0\" x2=\"40\" y2=\"20\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"40\" y1=\"20\" x2=\"0\" y2=\"20\" width=\"0\" layer=\"20\"/>\n"
      "<wire x1=\"0\" y1=\"20\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n");
  const QString text = BoardFileTest::BoardDocument([&outline](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + outline + QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S\">\n"
                                "<via x=\"10\" y=\"10\" extent=\"1-16\" drill=\"3\" diameter=\"4\"/>\n"
                                "</signal>\n</signals>\n"));
    return body;
  });
  // QString::replace does nothing when the pattern is absent. This stops the test at once if the
  // signals section did not match and the via never got into the document.
  ASSERT_TRUE(text.contains(QLatin1String("<via "))) << text.toStdString();
  auto loaded = BoardFileTest::LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const int32_t l = -2 * ImageMm, b = -2 * ImageMm, r = 42 * ImageMm, t = 22 * ImageMm;
  // 5 pixels per millimetre; the board from (10, 10) to (210, 110).
  const auto at = [](double xImageMm, double yImageMm) { return QPoint(int(10 + xImageMm * 5), int(110 - yImageMm * 5)); };
  // On the black background, white at (5, 5) shows the fill; on the white one, black at the via
  // shows that the drill does not take the background's colour.
  for (bool whiteBackground : {true, false}) {
    SCOPED_TRACE(whiteBackground ? "white background" : "black background");
    // No layer is drawn: the board is its filled outline with the drill in it.
    const cImage picture = RenderBoardImage(loaded.Board(), 220, 120, cLayerSet(), l, b, r, t, true, true,
                                            IdentityTransformation, whiteBackground, true, true, 1, 16);
    Show(picture, whiteBackground ? QStringLiteral("drawing_image_board_white") : QStringLiteral("drawing_image_board_black"));
    EXPECT_EQ(picture.pixel(at(5, 5)), qRgb(255, 255, 255)) << "the board filled";
    EXPECT_EQ(picture.pixel(at(10, 10)), qRgb(0, 0, 0)) << "the drill";
    // The drill's radius is 1.5 mm, or 7.5 pixels. This point is cut to pixel 64, four from the
    // centre at 60, and so lies well inside it.
    EXPECT_EQ(picture.pixel(at(10.9, 10)), qRgb(0, 0, 0)) << "the drill, 0.9 mm from its centre";
    // Pixel 70, 10 from the centre, is past the drill's edge. The via's 4 mm diameter reaches this
    // far, but with no layer drawn the white of the board remains.
    EXPECT_EQ(picture.pixel(at(12, 10)), qRgb(255, 255, 255)) << "beside the drill";
  }
}

TEST(DrawingImages, Screenshots)
{
  auto library = LoadFixture("design.lbr");
  ASSERT_TRUE(library);
  oPackage* package = library->GetLibrary()->FindPackage(QStringLiteral("TO92"));
  oSymbol* symbol = library->GetLibrary()->FindSymbol(QStringLiteral("NPN"));
  // Both pointers are checked before rendering, since a null object would still give a picture,
  // just an empty one.
  ASSERT_TRUE(package && symbol);
  const cImage pads = RenderObjectImage(package, 200, 200, true, false, true, false, 1, false, cLayerSet(), 0, 0, 0,
                                        0, false);
  Show(pads, QStringLiteral("drawing_image_package"));
  EXPECT_FALSE(Ink(pads, PaletteColor(1, 0, false).rgb()).isEmpty());
  const cImage sym = RenderObjectImage(symbol, 240, 200, true, false, false, true, 1, false, cLayerSet(), 0, 0, 0,
                                       0, false);
  Show(sym, QStringLiteral("drawing_image_symbol"));
  const cImage mono = Picture(package, 120, 120, false, 1, true);
  Show(mono, QStringLiteral("drawing_image_monochrome"));
  // Converted to 32 bits so that each pixel is an opaque colour that compares directly with white;
  // any dark pixel then counts as ink.
  EXPECT_FALSE(Ink(mono.convertToFormat(QImage::Format_RGB32), qRgb(255, 255, 255)).isEmpty());

  auto board = LoadFixture("design.brd");
  ASSERT_TRUE(board);
  // A box of zeros is passed here, unlike in the board tests above, so the picture's extent is
  // left to the renderer. Only the presence of ink is checked, not its position.
  const cImage whole = RenderBoardImage(board->GetBoard(), 400, 260, cLayerSet{1, cLayerSet::BSR, 52, cLayerSet::BSEND},
                                        0, 0, 0, 0, true, true, IdentityTransformation, false, false, true, 1, 16);
  Show(whole, QStringLiteral("drawing_image_board"));
  EXPECT_FALSE(Ink(whole, PaletteColor(0, 0, false).rgb()).isEmpty());
}

} // namespace DrawingImagesTest

/*
 * Renders small boards, most of them built from XML text, in the top, bottom and drill views and
 * compares single pixels with colours that Qt itself composes, so no stored reference picture is
 * needed. A typical test gets its board from Board, paints it with Render into the transparent
 * picture of Target, finds the pixel of a board point with At or WholeBoardAt and takes the
 * expected value from Layered. The preview colours belong to the loaded board, so a test that
 * changes them does so before it renders.
 */
#include "cam_ui/mfgpreviewrenderer.h"

#include "cam_ui/mfgpreviewcolors.h"
#include "editor/drawingimages.h"
#include "file_contents.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "screenshot.h"
#include "seeded_board.h"

#include "../model/board_file.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>

namespace MfgPreviewRendererTest {

// Board units per millimetre. Coordinates fit in 32 bits, as 42 mm is 13440000 units, but the
// square of this number does not.
constexpr int32_t Mm = 320000;
// 220 by 120 pixels of the area from (-2, -2) to (42, 22) mm: 5 pixels per millimetre.
constexpr int Width = 220;
constexpr int Height = 120;
// The first corner holds the smaller coordinates, so y grows upwards here as on the board, while
// it grows downwards in the picture. The margin of two millimetres leaves room for points beside
// the 40 by 20 mm board.
const QRect Area(QPoint(-2 * Mm, -2 * Mm), QPoint(42 * Mm, 22 * Mm));

// An L-shaped board, 40 by 20 mm without its top left corner (x < 10, y > 12), so that
// its mirror image differs from it.
const char* const LOutline =
    "<wire x1=\"0\" y1=\"0\" x2=\"40\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
    "<wire x1=\"40\" y1=\"0\" x2=\"40\" y2=\"20\" width=\"0\" layer=\"20\"/>\n"
    "<wire x1=\"40\" y1=\"20\" x2=\"10\" y2=\"20\" width=\"0\" layer=\"20\"/>\n"
    "<wire x1=\"10\" y1=\"20\" x2=\"10\" y2=\"12\" width=\"0\" layer=\"20\"/>\n"
    "<wire x1=\"10\" y1=\"12\" x2=\"0\" y2=\"12\" width=\"0\" layer=\"20\"/>\n"
    "<wire x1=\"0\" y1=\"12\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n";
// The same without its closing edge: no outline is detected.
const char* const OpenOutline =
    "<wire x1=\"0\" y1=\"0\" x2=\"40\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
    "<wire x1=\"40\" y1=\"0\" x2=\"40\" y2=\"20\" width=\"0\" layer=\"20\"/>\n";

// Top copper under the mask at y 15, silkscreen at y 17 and across the pad at (30, 10)
// whose mask opening shows the copper; a hole at (5, 5) and a blind via from layer 1 to
// layer 2 at (20, 5).
const char* const Content =
    "<wire x1=\"14\" y1=\"15\" x2=\"24\" y2=\"15\" width=\"1\" layer=\"1\"/>\n"
    "<wire x1=\"28\" y1=\"17\" x2=\"38\" y2=\"17\" width=\"1\" layer=\"21\"/>\n"
    "<wire x1=\"27\" y1=\"10\" x2=\"33\" y2=\"10\" width=\"0.5\" layer=\"21\"/>\n"
    "<hole x=\"5\" y=\"5\" drill=\"2\"/>\n";
// The pad is centred on the package origin, so an element at (30, 10) puts its copper at x 29 to
// 31 and y 9 to 11. The silkscreen line of Content from x 27 to 33 therefore crosses it and sticks
// out on both sides.
const char* const Library =
    "<library name=\"t\">\n<packages>\n<package name=\"P\">\n"
    "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"2\" layer=\"1\"/>\n"
    "</package>\n</packages>\n</library>\n";
// The library and package attributes must match the names used in Library, and the position must
// match the silkscreen line that crosses the pad.
const char* const ElementXml = "<element name=\"U1\" library=\"t\" package=\"P\" value=\"\" x=\"30\" y=\"10\"/>\n";
const char* const BlindVia = "<signal name=\"S\">\n<via x=\"20\" y=\"5\" extent=\"1-2\" drill=\"2\"/>\n</signal>\n";

// Splices the given elements into the empty sections of a board document and loads the result.
// Without parts the library, the element and the blind via stay out, so the hole of Content is
// then the only drill. The caller keeps the result alive for as long as it uses the drawing or its
// colours.
BoardFileTest::tLoadedBoard Board(const QString& plain, bool parts)
{
  const QString text = BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    // A replace whose search text is not found changes nothing and reports nothing, so the empty
    // sections must match to the letter, line breaks included. The checks after loading notice
    // this for the element and the via.
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    if (parts) {
      body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                   QStringLiteral("<libraries>\n%1</libraries>\n").arg(QLatin1String(Library)));
      body.replace(QLatin1String("<elements>\n</elements>\n"),
                   QStringLiteral("<elements>\n%1</elements>\n").arg(QLatin1String(ElementXml)));
      body.replace(QLatin1String("<signals>\n</signals>\n"),
                   QStringLiteral("<signals>\n%1</signals>\n").arg(QLatin1String(BlindVia)));
    }
    return body;
  });
  auto loaded = BoardFileTest::LoadBoard(text);
  if (parts) {
    // These checks are EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(text.contains(QLatin1String("<element "))) << "fixture without its element";
    EXPECT_TRUE(text.contains(QLatin1String("<via "))) << "fixture without its via";
  }
  return loaded;
}

QImage Target(int width = Width, int height = Height)
{
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined content. The tests that expect 0 where nothing is painted, and
  // those that compare with an untouched Target, depend on this fill.
  image.fill(0);
  return image;
}

enum eView { Top, Bottom, Drills };

// Paints one view into a fresh picture of the default size. The drill view takes neither a box nor
// the silkscreen switch, so both arguments have no effect there and its points have to be looked
// up with WholeBoardAt.
QImage Render(oDrawing* drawing, eView view, bool fillBackground, bool silkscreenOnly = false, QRect box = Area)
{
  QImage image = Target();
  if (view == Top)
    RenderTopPcbView(drawing, image, fillBackground, box, silkscreenOnly);
  else if (view == Bottom)
    RenderBottomPcbView(drawing, image, fillBackground, box, silkscreenOnly);
  else
    RenderDrillHolesView(drawing, image, fillBackground);
  return image;
}

// The pixel of a board point; the bottom view sees the board from below, mirrored.
QPoint At(double xMm, double yMm, bool mirrored = false)
{
  // Seen from the top, the point (30, 10) is pixel (160, 60): (30 + 2) * 5 and (22 - 10) * 5. From
  // below it is pixel (60, 60), because 42 - 30 = 12 mm then separate it from the left edge of the
  // picture.
  const double x = mirrored ? 42 - xMm : xMm + 2;
  // The factor 5 and the upper edge at 22 mm come from Area at the default picture size. Another
  // box or size makes these pixels wrong.
  return QPoint(int(x * 5), int((22 - yMm) * 5));
}

// The pixel of a board point in a picture of the whole board, which the drill view
// always is: the bounding box widened to the picture's proportions.
QPoint WholeBoardAt(const oBoard& board, double xMm, double yMm)
{
  const cBox box = board.GetBoundingBox();
  double l = box.left / double(Mm), b = box.bottom / double(Mm), r = box.right / double(Mm), t = box.top / double(Mm);
  const double w = r - l, h = t - b;
  // The axis with more millimetres per pixel sets the scale, and the other is widened equally at
  // both ends. A box of exactly 40 by 20 mm has 40 / 220 = 0.18 across and 20 / 120 = 0.17
  // upwards, so 0.91 mm is added below and above. The point (30, 10) then lands at about (165,
  // 60).
  if (h / Height > w / Width) {
    const double grow = (h * Width / Height - w) / 2;
    l -= grow;
    r += grow;
  } else {
    const double grow = (w * Height / Width - h) / 2;
    b -= grow;
    t += grow;
  }
  return QPoint(int((xMm - l) * Width / (r - l)), int((t - yMm) * Height / (t - b)));
}

// What Qt's composition gives for the colours laid over each other, bottom first, as
// the premultiplied value of the picture.
QRgb Layered(std::initializer_list<QColor> colours)
{
  // The pixel has the same format as the rendered pictures, so both sides of a comparison hold
  // premultiplied values and can be tested for equality.
  QImage pixel = Target(1, 1);
  QPainter painter(&pixel);
  // The painter's default mode lays each colour over the earlier ones, so the order matters: an
  // opaque colour hides all before it, and one with alpha 0 changes nothing.
  for (const QColor& colour : colours)
    painter.fillRect(0, 0, 1, 1, colour);
  painter.end();
  return pixel.pixel(0, 0);
}

QColor Opaque(QColor colour)
{
  colour.setAlpha(255);
  return colour;
}

// Wraps the picture in a label of the same size, since SaveScreenshot is given a widget. It is for
// looking at; no pixel is checked here.
void Show(const QImage& image, const QString& name)
{
  QLabel label;
  label.setPixmap(QPixmap::fromImage(image));
  label.resize(image.size());
  SaveScreenshot(&label, name);
}

// The unique_ptr takes over the drawing that the loader returns as a plain pointer. A failed load
// is recorded together with the loader's report but does not end the calling test.
std::unique_ptr<oDrawing> LoadCamDemo()
{
  const QString path = QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd");
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("cam-demo.brd"), QString::fromUtf8(ReadFileBytes(path)), &report));
  EXPECT_TRUE(drawing && drawing->GetBoard()) << qPrintable(report);
  return drawing;
}

} // namespace MfgPreviewRendererTest

using namespace MfgPreviewRendererTest;

TEST(MfgPreviewRenderer, EachViewShowsTheLayersOfItsSideInTheBoardsColours)
{
  auto loaded = Board(QLatin1String(LOutline) + QLatin1String(Content), true);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // The expected values are built from the board's own colours, so the cases do not repeat the
  // default palette.
  const cMfgPreviewColors& c = *loaded.Board()->GetPreviewColors();
  const QColor mask = c.GetSoldermaskColor(), substrate = c.GetSubstrateColor(), copper = c.GetCopperColor();
  const QColor silkscreen = c.GetSilkscreenColor(), background = c.GetBackgroundColor();
  const QRgb none = 0;
  // Whatever covers it, the board is there.
  const QRgb anyOpaque = 1;
  const QRgb maskedBoard = Layered({substrate, mask});
  // An expected list with a single colour relies on that colour being opaque, as Layered starts
  // from a transparent pixel. The two silkscreen points at y 10 lie on the same line: 30.8 is
  // within the pad, which ends at 31, and 27.5 is to the left of it, which begins at 29.
  const struct {
    const char* what;
    eView view;
    bool fillBackground;
    bool silkscreenOnly;
    double x, y;
    QRgb expected;
  } cases[] = {
      {"substrate under the mask", Top, false, false, 15, 5, maskedBoard},
      {"copper under the mask", Top, false, false, 19, 15, Layered({substrate, copper, mask})},
      {"the pad's mask opening shows its copper", Top, false, false, 30, 10, Layered({copper})},
      {"silkscreen over the opening is not printed", Top, false, false, 30.8, 10, Layered({copper})},
      {"silkscreen beside the opening", Top, false, false, 27.5, 10, Layered({silkscreen})},
      {"silkscreen on the mask", Top, false, false, 33, 17, Layered({silkscreen})},
      {"a hole without background", Top, false, false, 5, 5, none},
      {"a hole with background", Top, true, false, 5, 5, Layered({background})},
      {"around the board without background", Top, false, false, 5, 16, none},
      {"around the board with background", Top, true, false, 5, 16, Layered({background})},
      {"the blind via from the top goes through", Top, false, false, 20, 5, none},
      {"the blind via is no hole from below", Bottom, true, false, 20, 5, anyOpaque},
      {"the through hole from below", Bottom, false, false, 5, 5, none},
      {"top copper is not on the bottom", Bottom, false, false, 19, 15, maskedBoard},
      {"top silkscreen is not on the bottom", Bottom, false, false, 33, 17, maskedBoard},
      {"silkscreen only: the mask is left out", Top, false, true, 15, 5, none},
      {"silkscreen only: copper is left out", Top, false, true, 19, 15, none},
      {"silkscreen only: the print", Top, false, true, 33, 17, Layered({silkscreen})},
      {"silkscreen only: still cut at the opening", Top, false, true, 30.8, 10, none},
      {"silkscreen only: the background", Top, true, true, 5, 16, Layered({background})},
      {"drills: the bare board", Drills, false, false, 30, 10, Layered({Qt::black, substrate})},
      {"drills: the hole", Drills, false, false, 5, 5, none},
      {"drills: the blind via", Drills, true, false, 20, 5, Layered({background})},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    // The drill view is not mirrored: it is seen from the top.
    const QImage image = Render(loaded.drawing.get(), t.view, t.fillBackground, t.silkscreenOnly);
    ASSERT_EQ(image.size(), QSize(Width, Height));
    // The three views need three mappings. The via at x 20 lies on the mirror axis of Area, since
    // 20 + 2 and 42 - 20 are both 22, so its pixel is (110, 85) from either side.
    const QPoint at = t.view == Drills ? WholeBoardAt(*loaded.Board(), t.x, t.y) : At(t.x, t.y, t.view == Bottom);
    // The marker cannot be mistaken for a real colour: the value 1 is blue 1 with alpha 0, and in
    // a premultiplied pixel no colour exceeds its alpha. Only the alpha is compared in this case.
    if (t.expected == anyOpaque) {
      EXPECT_EQ(qAlpha(image.pixel(at)), 255) << std::hex << image.pixel(at);
      continue;
    }
    EXPECT_EQ(image.pixel(at), t.expected) << std::hex << image.pixel(at) << " at " << at.x() << ", " << at.y();
  }
}

TEST(MfgPreviewRenderer, TheBottomViewIsTheMirrorImageOfTheTopOutline)
{
  auto loaded = Board(QLatin1String(LOutline) + QLatin1String(Content), true);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const QImage top = Render(loaded.drawing.get(), Top, false);
  const QImage bottom = Render(loaded.drawing.get(), Bottom, false);
  Show(bottom, QStringLiteral("mfg_preview_bottom_l_board"));
  // The corner that is cut away lies on the left from the top and on the right from
  // below; the pixels of one point must agree, those of its unmirrored place must not.
  const struct {
    // Besides the cut corner at (5, 16) and its counterpart at (35, 16), the points cover plain
    // board, the through hole at (5, 5) and a place left of the board.
    double x, y;
    bool board;
  } points[] = {{5, 16, false}, {35, 16, true}, {35, 5, true}, {2, 2, true}, {5, 5, false}, {-1, 5, false}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    EXPECT_EQ(qAlpha(top.pixel(At(p.x, p.y))) == 255, p.board);
    EXPECT_EQ(qAlpha(bottom.pixel(At(p.x, p.y, true))) == 255, p.board);
  }
  // At(5, 16) without mirroring is pixel (35, 30). From below that pixel shows the board point x =
  // 42 - 7 = 35, which is board, whereas a view that was not mirrored would show the missing
  // corner there.
  EXPECT_EQ(qAlpha(bottom.pixel(At(5, 16))), 255) << "from below, the left of the picture is the board's right";
}

TEST(MfgPreviewRenderer, ABoardWithoutOutlineIsBoardEverywhere)
{
  // The library, the element and the via are left out, so the hole at (5, 5) is the only opening
  // that can be cut into the board.
  auto loaded = Board(QLatin1String(OpenOutline) + QLatin1String(Content), false);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const cMfgPreviewColors& c = *loaded.Board()->GetPreviewColors();
  // In the top view black takes the place of the substrate under the mask, while the drill view
  // keeps its substrate over black. The point (-1, 21) is pixel (5, 5), close to the corner of the
  // picture, and still has to be board.
  const struct {
    const char* what;
    eView view;
    bool fillBackground;
    double x, y;
    QRgb expected;
  } cases[] = {
      {"the black base under the mask", Top, false, 15, 5, Layered({Qt::black, c.GetSoldermaskColor()})},
      {"far outside the lines", Top, false, -1, 21, Layered({Qt::black, c.GetSoldermaskColor()})},
      {"the hole", Top, false, 5, 5, 0},
      {"the hole with background", Top, true, 5, 5, Layered({c.GetBackgroundColor()})},
      {"drills: board around the hole", Drills, false, 15, 5, Layered({Qt::black, c.GetSubstrateColor()})},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    const QImage image = Render(loaded.drawing.get(), t.view, t.fillBackground);
    const QPoint at = t.view == Drills ? WholeBoardAt(*loaded.Board(), t.x, t.y) : At(t.x, t.y);
    EXPECT_EQ(image.pixel(at), t.expected) << std::hex << image.pixel(at);
  }
}

TEST(MfgPreviewRenderer, WithoutHolesTheBoardShapeIsTheOutline)
{
  auto loaded = Board(QLatin1String(LOutline), false);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // The drill view lays the substrate over black, so this is the one colour a board pixel may have
  // when there is no hole.
  const QRgb board = Layered({Qt::black, loaded.Board()->GetPreviewColors()->GetSubstrateColor()});
  // The drill view of the whole board: the L alone, in its bounding box.
  QImage image = Target();
  RenderDrillHolesView(loaded.drawing.get(), image, false);
  const cBox bounds = loaded.Board()->GetBoundingBox();
  // Every pixel is the board or transparent, and the two match the L's area.
  int boardPixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      // The fatal check stops at the first wrong pixel instead of reporting up to 26400 of them.
      // Blended edge pixels would fail it too, so the shape must have hard edges.
      ASSERT_TRUE(pixel == board || pixel == 0) << x << ", " << y << ": " << std::hex << pixel;
      boardPixels += pixel == board;
    }
  // The L covers 40 x 20 - 10 x 8 = 720 of the 800 square millimetres of its box.
  const double scale = std::min(Width / double(bounds.right - bounds.left), Height / double(bounds.top - bounds.bottom));
  // The product has to start with the floating-point 720.0: Mm * Mm computed first would overflow
  // 32 bits. The three per cent allowed below leave room for rounding along the edges.
  const double expected = 720.0 * Mm * Mm * scale * scale;
  EXPECT_NEAR(boardPixels, expected, expected * 0.03);
}

TEST(MfgPreviewRenderer, ADegenerateBoxShowsTheWholeBoard)
{
  auto loaded = Board(QLatin1String(LOutline) + QLatin1String(Content), true);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const cBox bounds = loaded.Board()->GetBoundingBox();
  // Built from two corner points, as Area is, with the lower board edge as the rectangle's top.
  const QRect whole(QPoint(bounds.left, bounds.bottom), QPoint(bounds.right, bounds.top));
  for (eView view : {Top, Bottom}) {
    SCOPED_TRACE(view == Top ? "top" : "bottom");
    // QRect counts its right and bottom edges as part of the rectangle, so this one of width and
    // height 1 has both corners at (0, 0) and spans no distance.
    const QImage degenerate = Render(loaded.drawing.get(), view, true, false, QRect(0, 0, 1, 1));
    EXPECT_TRUE(degenerate == Render(loaded.drawing.get(), view, true, false, whole));
    // Without this check the equality above would also hold for a renderer that ignores its box
    // altogether.
    EXPECT_FALSE(degenerate == Render(loaded.drawing.get(), view, true, false, Area)) << "the box is used";
  }
}

TEST(MfgPreviewRenderer, ATranslucentSubstrateDoesNotFadeWhatLiesOnTheBoard)
{
  auto loaded = Board(QLatin1String(LOutline) + QLatin1String(Content), true);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  cMfgPreviewColors& c = *loaded.Board()->GetPreviewColors();
  // With alpha 100 this colour over black gives roughly (47, 43, 27) at full opacity. Without the
  // black it stays translucent, which is how the top view is expected to lay it under the mask.
  c.SetSubstrateColor(QColor(120, 110, 70, 100));
  const QImage top = Render(loaded.drawing.get(), Top, false);
  EXPECT_EQ(top.pixel(At(30, 10)), Layered({c.GetCopperColor()})) << "copper at the opening stays opaque";
  EXPECT_EQ(top.pixel(At(33, 17)), Layered({c.GetSilkscreenColor()})) << "the print stays opaque";
  EXPECT_EQ(top.pixel(At(15, 5)), Layered({c.GetSubstrateColor(), c.GetSoldermaskColor()}));
  const QImage drills = Render(loaded.drawing.get(), Drills, false);
  EXPECT_EQ(drills.pixel(WholeBoardAt(*loaded.Board(), 15, 5)), Layered({Qt::black, c.GetSubstrateColor()})) << "darkened over the black";
}

TEST(MfgPreviewRenderer, SixDigitColoursAreTransparentAndOpaqueOnesIgnoreAlpha)
{
  auto loaded = Board(QLatin1String(LOutline) + QLatin1String(Content), true);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  cMfgPreviewColors& c = *loaded.Board()->GetPreviewColors();
  // A mask read as 0x008000 lets everything show; copper and silkscreen are painted
  // opaque whatever their alpha.
  c.SetSolderMaskColor(QColor::fromRgba(0x00008000));
  // If the alpha were used, the copper would be almost invisible and the print wholly so. The
  // opaque red and blue expected below show that it is ignored.
  c.SetCopperColor(QColor(255, 0, 0, 10));
  c.SetSilkscreenColor(QColor(0, 0, 255, 0));
  const QImage top = Render(loaded.drawing.get(), Top, false);
  EXPECT_EQ(top.pixel(At(19, 15)), Layered({QColor(255, 0, 0)}));
  EXPECT_EQ(top.pixel(At(33, 17)), Layered({QColor(0, 0, 255)}));
  // A mask with alpha 0 adds nothing, so the substrate is left alone in the pixel.
  EXPECT_EQ(top.pixel(At(15, 5)), Layered({c.GetSubstrateColor()}));
}

TEST(MfgPreviewRenderer, NothingIsPaintedForADrawingThatIsNoBoard)
{
  oDrawing schematic;
  schematic.InitNewDrawing(QStringLiteral("s"), emSchematic);
  for (eView view : {Top, Bottom, Drills}) {
    // The background is asked for here, so an untouched picture also shows that the drawing is
    // checked before anything is filled.
    const QImage image = Render(&schematic, view, true);
    EXPECT_TRUE(image == Target()) << int(view);
    EXPECT_TRUE(Render(nullptr, view, true) == Target()) << int(view);
  }
}

TEST(MfgPreviewRenderer, Screenshots)
{
  auto drawing = LoadCamDemo();
  ASSERT_TRUE(drawing);
  const cMfgPreviewColors& c = *drawing->GetBoard()->GetPreviewColors();
  const struct {
    const char* name;
    eView view;
  } views[] = {{"mfg_preview_top", Top}, {"mfg_preview_bottom", Bottom}, {"mfg_preview_drills", Drills}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    // This size is not the one At is made for, so the test looks only at the centre and at a
    // corner.
    QImage image = Target(1500, 1000);
    if (v.view == Top)
      RenderTopPcbView(drawing.get(), image, true, QRect(0, 0, 1, 1), false);
    else if (v.view == Bottom)
      RenderBottomPcbView(drawing.get(), image, true, QRect(0, 0, 1, 1), false);
    else
      RenderDrillHolesView(drawing.get(), image, true);
    Show(image, QString::fromLatin1(v.name));
    // The middle of the board is mask over substrate in the board views, bare board in
    // the drill view; the corner of the picture is background.
    const QRgb middle = image.pixel(750, 500);
    if (v.view == Drills)
      EXPECT_EQ(middle, Layered({Qt::black, c.GetSubstrateColor()}));
    else
      EXPECT_GT(qGreen(middle), qRed(middle)) << "green mask over the board";
    EXPECT_EQ(image.pixel(0, 0), Layered({c.GetBackgroundColor()}));
  }
}

// The top view of a large board beside one drawing picture of it at the same size: the
// view costs five masks and their composition.
TEST(MfgPreviewRenderer, DISABLED_BenchmarkTopViewAgainstOneDrawingPicture)
{
  // The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests are asked for. It
  // prints its times and sets no limit on them.
  auto loaded = BoardFileTest::LoadBoard(MakeSeededBoardText(2024, 2000, 4));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  QElapsedTimer timer;
  timer.start();
  const cImage reference = RenderObjectImage(loaded.Board(), 3000, 2000, false, false, false, false, 0, false,
                                             cLayerSet(), 0, 0, 0, 0, false);
  // The timer counts whole milliseconds, so a very quick run could give 0 and the ratio below
  // would divide by it.
  const qint64 referenceMs = std::max<qint64>(timer.elapsed(), 1);
  ASSERT_FALSE(reference.isNull());
  QImage image = Target(3000, 2000);
  // Restarted after the picture has been allocated and cleared, so that only the rendering is
  // timed.
  timer.restart();
  RenderTopPcbView(loaded.drawing.get(), image, false, QRect(0, 0, 1, 1), false);
  const qint64 viewMs = timer.elapsed();
  std::printf("top view %lld ms, one drawing picture %lld ms, ratio %.2f\n", static_cast<long long>(viewMs),
              static_cast<long long>(referenceMs), double(viewMs) / double(referenceMs));
}

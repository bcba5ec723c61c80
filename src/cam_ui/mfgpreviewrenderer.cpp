#include "cam_ui/mfgpreviewrenderer.h"

#include "cam_ui/mfgpreviewcolors.h"
#include "editor/drawingimages.h"
#include "editor/palettes.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QVector>

#include <memory>

namespace {

// Drill filters of the drawing pictures: 255 takes any layer.
constexpr int AnyLayer = 255;
constexpr int TopLayer = 1;
constexpr int BottomLayer = 16;

// Left equal to right: the drawing pictures take the board's bounding box.
const QRect WholeBoard(0, 0, 1, 1);

const QRgb Transparent = qRgba(0, 0, 0, 0);
const QRgb OpaqueBlack = qRgba(0, 0, 0, 255);
const QRgb OpaqueWhite = qRgba(255, 255, 255, 255);

QRgb Opaque(const QColor& colour)
{
  return colour.rgb() | 0xFF000000u;
}

QRgb WithAlpha(const QColor& colour)
{
  return colour.rgba();
}

// A mask as 8-bit indices, 0 where nothing was drawn and 1 where something was, so that
// recolouring it only exchanges its colour table.
class cMask {
public:
  cMask() = default;
  // Every pixel that is not the background counts as drawn: the pictures draw without
  // anti-aliasing, in one colour.
  cMask(const QImage& picture, QRgb background)
  {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    indices = QImage(rgb.size(), QImage::Format_Indexed8);
    if (indices.isNull())
      return;
    const QRgb plain = background | 0xFF000000u;
    for (int y = 0; y < rgb.height(); ++y) {
      const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      uchar* out = indices.scanLine(y);
      for (int x = 0; x < rgb.width(); ++x)
        out[x] = (in[x] | 0xFF000000u) == plain ? 0 : 1;
    }
    indices.setColorTable({Transparent, Transparent});
  }

  bool IsNull() const { return indices.isNull(); }
  QSize Size() const { return indices.size(); }

  // The two-colour image: background pixels in the first colour, drawn ones in the second.
  QImage Recoloured(QRgb background, QRgb drawn) const
  {
    QImage image = indices;
    image.setColorTable({background, drawn});
    return image;
  }

  // Drawn and background exchanged.
  cMask Inverted() const
  {
    cMask inverse;
    inverse.indices = indices.copy();
    for (int y = 0; y < inverse.indices.height(); ++y) {
      uchar* line = inverse.indices.scanLine(y);
      for (int x = 0; x < inverse.indices.width(); ++x)
        line[x] ^= 1;
    }
    return inverse;
  }

private:
  QImage indices;
};

// What one call of the renderer draws with: the board, the picture's size and area and
// the placement of the side it looks at.
struct tRenderSetup {
  oBoard* board = nullptr;
  QSize size;
  QRect box;
  cTransformation placement;
};

// Without a board of the drawing or a picture to paint into, the board stays null and
// nothing is drawn.
tRenderSetup SetUp(oDrawing* drawing, const QImage& target, const QRect& box, bool mirrored)
{
  tRenderSetup setup;
  if (target.isNull())
    return setup;
  setup.board = drawing ? dynamic_cast<oBoard*>(drawing->GetRootObject()) : nullptr;
  setup.size = target.size();
  setup.box = box;
  if (mirrored)
    setup.placement.rotation = cRotation(cRotation::MirrorBit);
  return setup;
}

// One mask of the drawing pictures: drawn pixels are those that are not the palette's
// background.
cMask RenderMask(const tRenderSetup& setup, const cLayerSet& layers, bool outline, bool whiteBackground, bool drills,
                 int drillStart, int drillEnd)
{
  const cImage picture =
      RenderBoardImage(setup.board, setup.size.width(), setup.size.height(), layers, setup.box.left(),
                       setup.box.top(), setup.box.right(), setup.box.bottom(), outline, false, setup.placement,
                       whiteBackground, outline, drills, drillStart, drillEnd);
  if (picture.size() != setup.size)
    return cMask();
  return cMask(picture, PaletteColor(whiteBackground ? 1 : 0, 0, false).rgb());
}

// A layer group black on white; drills of the span and the cut-outs with drills set.
cMask RenderLayers(const tRenderSetup& setup, const cLayerSet& layers, bool drills, int drillStart, int drillEnd)
{
  return RenderMask(setup, layers, false, true, drills, drillStart, drillEnd);
}

// The board inside its outline. The drawing pictures fill the outline in the drawing
// colour of the dark palette, so the mask is taken from there.
cMask RenderBoardMask(const tRenderSetup& setup)
{
  return RenderMask(setup, cLayerSet(), true, false, false, AnyLayer, AnyLayer);
}

bool HasOutline(const oBoard& board)
{
  const std::shared_ptr<oBoardShape> shape = board.GetBoardShape();
  return shape && shape->GetOutline();
}

// Board material drawn, the surroundings and the holes not: the outline with the holes
// painted over it in white, or without an outline the whole picture but the holes.
cMask BoardShape(const tRenderSetup& setup, bool outline, const cMask& holes)
{
  if (!outline)
    return holes.Inverted();
  const cMask board = RenderBoardMask(setup);
  if (board.IsNull())
    return cMask();
  QImage shape = board.Recoloured(OpaqueWhite, OpaqueBlack).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.drawImage(0, 0, holes.Recoloured(Transparent, OpaqueWhite));
  }
  return cMask(shape, OpaqueWhite);
}

void Paint(QPainter& painter, const QImage& image, QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver)
{
  painter.setCompositionMode(mode);
  painter.drawImage(0, 0, image);
}

// Removes whatever lies outside the board material, then lays the background behind
// the picture when asked.
void ClipToBoard(QPainter& painter, const cMask& shape, bool fillBackground, const cMfgPreviewColors& colours)
{
  // Opaque, so that a translucent substrate colour does not fade what lies on the board.
  Paint(painter, shape.Recoloured(Transparent, OpaqueBlack), QPainter::CompositionMode_DestinationIn);
  if (fillBackground)
    Paint(painter, shape.Recoloured(WithAlpha(colours.GetBackgroundColor()), Transparent),
          QPainter::CompositionMode_DestinationOver);
}

struct tSide {
  cLayerSet copper;
  cLayerSet stopMask;
  cLayerSet silkscreen;
  int drillStart;
  int drillEnd;
  bool mirrored;
};

void RenderPcbView(oDrawing* drawing, QImage& target, bool fillBackground, const QRect& box, bool silkscreenOnly,
                   const tSide& side)
{
  const tRenderSetup setup = SetUp(drawing, target, box, side.mirrored);
  if (!setup.board)
    return;
  oBoard* board = setup.board;
  const cMfgPreviewColors& colours = *board->GetPreviewColors();
  const bool outline = HasOutline(*board);

  cMask copper;
  if (!silkscreenOnly)
    copper = RenderLayers(setup, side.copper, false, AnyLayer, AnyLayer);
  const cMask stopMask = RenderLayers(setup, side.stopMask, false, AnyLayer, AnyLayer);
  const cMask silkscreen = RenderLayers(setup, side.silkscreen, false, AnyLayer, AnyLayer);
  const cMask holes = RenderLayers(setup, cLayerSet(), true, side.drillStart, side.drillEnd);
  const cMask shape = BoardShape(setup, outline, holes);
  if ((!silkscreenOnly && copper.IsNull()) || stopMask.IsNull() || silkscreen.IsNull() || holes.IsNull() ||
      shape.IsNull())
    return;

  // The silkscreen is not printed where the mask is open.
  QImage print = silkscreen.Recoloured(Transparent, Opaque(colours.GetSilkscreenColor()))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter cut(&print);
    Paint(cut, stopMask.Recoloured(Transparent, OpaqueBlack), QPainter::CompositionMode_DestinationOut);
  }

  QPainter painter(&target);
  if (!silkscreenOnly) {
    // Without an outline the board is everywhere: a black base under the layers.
    Paint(painter, shape.Recoloured(Transparent, outline ? WithAlpha(colours.GetSubstrateColor()) : OpaqueBlack));
    Paint(painter, copper.Recoloured(Transparent, Opaque(colours.GetCopperColor())));
    Paint(painter, stopMask.Recoloured(WithAlpha(colours.GetSoldermaskColor()), Transparent));
  }
  Paint(painter, print);
  ClipToBoard(painter, shape, fillBackground, colours);
}

} // namespace

void RenderTopPcbView(oDrawing* drawing, QImage& target, bool fillBackground, const QRect& box, bool silkscreenOnly)
{
  const tSide top{cLayerSet{1, 17, 18, cLayerSet::BSEND}, cLayerSet{29, cLayerSet::BSEND},
                  cLayerSet{21, 25, cLayerSet::BSEND}, TopLayer, AnyLayer, false};
  RenderPcbView(drawing, target, fillBackground, box, silkscreenOnly, top);
}

void RenderBottomPcbView(oDrawing* drawing, QImage& target, bool fillBackground, const QRect& box,
                         bool silkscreenOnly)
{
  const tSide bottom{cLayerSet{16, 17, 18, cLayerSet::BSEND}, cLayerSet{30, cLayerSet::BSEND},
                     cLayerSet{22, 26, cLayerSet::BSEND}, AnyLayer, BottomLayer, true};
  RenderPcbView(drawing, target, fillBackground, box, silkscreenOnly, bottom);
}

void RenderDrillHolesView(oDrawing* drawing, QImage& target, bool fillBackground)
{
  const tRenderSetup setup = SetUp(drawing, target, WholeBoard, false);
  if (!setup.board)
    return;
  oBoard* board = setup.board;
  const cMfgPreviewColors& colours = *board->GetPreviewColors();
  const cMask holes = RenderLayers(setup, cLayerSet(), true, AnyLayer, AnyLayer);
  if (holes.IsNull())
    return;
  const cMask shape = BoardShape(setup, HasOutline(*board), holes);
  if (shape.IsNull())
    return;
  QPainter painter(&target);
  Paint(painter, shape.Recoloured(Transparent, OpaqueBlack));
  // A translucent substrate shows darkened over the black.
  Paint(painter, shape.Recoloured(Transparent, WithAlpha(colours.GetSubstrateColor())));
  ClipToBoard(painter, shape, fillBackground, colours);
}

void cPreviewRenderer::RenderTopView(oDrawing* drawing, QImage& target, bool forExport, const QRect& region,
                                     bool silkscreenOnly)
{
  RenderTopPcbView(drawing, target, forExport, region, silkscreenOnly);
}

void cPreviewRenderer::RenderBottomView(oDrawing* drawing, QImage& target, bool forExport, const QRect& region,
                                        bool silkscreenOnly)
{
  RenderBottomPcbView(drawing, target, forExport, region, silkscreenOnly);
}

void cPreviewRenderer::RenderDrillView(oDrawing* drawing, QImage& target, bool forExport)
{
  RenderDrillHolesView(drawing, target, forExport);
}

/*
 * Picks a built-in CAM job by exact comparison of copper layer lists, and paints a board's
 * contours and drill holes into an image. The two jobs share no state. The painting constructor
 * borrows the drawing's own layer table and the global cached options, changes them for the
 * duration of the picture and puts them back at the end. In between, the view is fitted to the
 * object's bounding box, contours go through DrawContour as line segments, and the collected
 * drills follow as dots.
 */
#include "editor/drillpreview.h"

#include "cam_ui/processor/drillcollector.h"
#include "editor/displaydevice.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "geometry/contour.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "settings.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <memory>

const char* const EmptyCamJobTemplate = ":/cam/job_templates/template_empty.cam";

namespace {

// Outline and cut-outs (10 mil), on the dimension layer.
constexpr int32_t PreviewLineWidth = 81280;
constexpr uint16_t PreviewDimensionLayer = 20;

struct tJobTemplate {
  std::vector<int> layers;
  const char* path;
};

// Expands inclusive ranges in the order given, so {1, 2}, {15, 16} becomes 1, 2, 15, 16. The
// ranges must be listed ascending, because the result is compared element by element.
std::vector<int> Layers(std::initializer_list<std::pair<int, int>> ranges)
{
  std::vector<int> layers;
  for (const auto& range : ranges)
    for (int layer = range.first; layer <= range.second; ++layer)
      layers.push_back(layer);
  return layers;
}

// In the order they are compared.
const std::vector<tJobTemplate>& JobTemplates()
{
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<tJobTemplate> templates = {
      {Layers({{1, 16}}), ":/cam/job_templates/template_16_layer.cam"},
      {Layers({{1, 7}, {10, 16}}), ":/cam/job_templates/template_14_layer.cam"},
      {Layers({{1, 6}, {11, 16}}), ":/cam/job_templates/template_12_layer.cam"},
      {Layers({{1, 5}, {12, 16}}), ":/cam/job_templates/template_10_layer.cam"},
      {Layers({{1, 4}, {13, 16}}), ":/cam/job_templates/template_8_layer.cam"},
      {Layers({{1, 3}, {14, 16}}), ":/cam/job_templates/template_6_layer.cam"},
      {Layers({{1, 2}, {15, 16}}), ":/cam/job_templates/template_4_layer.cam"},
      {Layers({{1, 1}, {16, 16}}), ":/cam/job_templates/template_2_layer.cam"},
      {Layers({{1, 1}}), ":/cam/job_templates/template_1_layer.cam"},
  };
  return templates;
}

void DrawContour(cDisplayDevice& device, const cContour* contour)
{
  if (!contour)
    return;
  const int32_t count = contour->GetCount();
  for (int32_t i = 0; i + 1 < count; ++i) {
    const tPoint a = contour->GetPoint(i), b = contour->GetPoint(i + 1);
    device.Line(a.x, a.y, b.x, b.y, PreviewLineWidth, PreviewDimensionLayer);
  }
  // Closes the polygon unless its last point already repeats the first. Four distinct corners give
  // three lines above and a fourth here; a two-point contour stays a single line.
  if (count > 2) {
    const tPoint a = contour->GetPoint(count - 1), b = contour->GetPoint(0);
    if (a.x != b.x || a.y != b.y)
      device.Line(a.x, a.y, b.x, b.y, PreviewLineWidth, PreviewDimensionLayer);
  }
}

oDrawing* DrawingOf(oAny* object)
{
  return object ? object->GetOwnerDrawing() : nullptr;
}

} // namespace

QString ChooseCamJobTemplate(const std::vector<int>& copperLayers)
{
  // The whole list has to match: 1, 2, 15, 16 finds the 4-layer job, while 1, 2, 16 finds none and
  // yields the null string.
  for (const tJobTemplate& row : JobTemplates())
    if (row.layers == copperLayers)
      return QString::fromLatin1(row.path);
  return QString();
}

cImage::cImage(oAny* object, int width, int height, bool outline, bool cutouts, const cTransformation& transformation,
               bool light, int firstLayer, int lastLayer, const std::vector<int>& drillTypes)
    : cImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32, true)
{
  if (!object)
    ReportAssertion(QStringLiteral("Object"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  oDrawing* drawing = DrawingOf(object);
  // A null object also has a null drawing; testing the object first keeps that case to one report.
  if (object && !drawing)
    ReportAssertion(QStringLiteral("Drawing"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  const int palette = light ? 1 : 0;
  if (!isNull())
    fill(PaletteColor(palette, 0, false));
  if (isNull() || !object || !drawing) {
    QImage::operator=(cImage(0, 0, QImage::Format_RGB32, true));
    return;
  }
  // The delegated constructor received clamped copies, but the parameters still hold the caller's
  // values and serve as divisors below.
  width = std::max(width, 1);
  height = std::max(height, 1);

  cLayerSet span;
  // A reversed range leaves the set empty, which switches every layer's flags to 0 further down.
  if (lastLayer >= firstLayer)
    span.InsertRange(std::clamp(firstLayer, -32768, 32767), std::clamp(lastLayer, -32768, 32767));

  cDisplayDevice device(transformation, true);
  device.SetPaletteType(palette);

  const cBox box = object->GetBoundingBox();
  int32_t x1 = box.left, y1 = box.bottom, x2 = box.right, y2 = box.top;
  transformation.TransformPoint(x1, y1);
  transformation.TransformPoint(x2, y2);
  // The transformation may flip an axis, so the corners are put back in ascending order.
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  // Converting to double before subtracting keeps a very wide box from overflowing 32 bits.
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  // Widens the shorter direction equally on both sides to match the image's proportions. For a
  // 1000 x 1000 box in a 200 x 100 image, 10 > 5, so b = (200 * 1000 / 100 - 1000) / 2 = 500 and
  // the view becomes 2000 x 1000.
  if (dy / height > dx / width) {
    const int32_t b = int32_t((width * dy / height - dx) * 0.5);
    x1 -= b;
    x2 += b;
  } else {
    const int32_t b = int32_t((height * dx / width - dy) * 0.5);
    y1 -= b;
    y2 += b;
  }

  // A reference to the drawing's live table, not a copy: whatever is changed here must be restored
  // before returning.
  cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  // Colours and fills are the user's; only the flags have a save of their own.
  uint8_t colours[256], fills[256];
  std::copy(table.colour, table.colour + 256, colours);
  std::copy(table.fill, table.fill + 256, fills);
  table.Save();
  device.SetViewport(&table, x1, y1, x2, y2, width, height, true);
  drawing->FillDrawOptions(device);
  for (int layer = 0; layer < 256; ++layer) {
    table.fill[layer] = 1;
    table.colour[layer] = 1;
    table.flags[layer] = span.Contains(layer) ? 15 : 0;
  }
  const bool partOrigins = CachedOptions.showPartOrigins, textOrigins = CachedOptions.showTextOrigins;
  CachedOptions.showPartOrigins = false;
  CachedOptions.showTextOrigins = false;
  {
    cMatrixPainter painter(this);
    device.SetPainter(&painter);
    // Not the screen: no decorations of the editor.
    device.mode = 3;
    oBoard* board = dynamic_cast<oBoard*>(drawing->GetRootObject());
    std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr;
    const oBoardShape::tContour outer = shape ? shape->GetOutline() : nullptr;
    if (outline && outer)
      DrawContour(device, outer.get());
    // Cut-outs need an existing outline, even when drawing the outline itself is switched off.
    if (cutouts && outer)
      for (const oBoardShape::tContour& inner : shape->GetInnerContours())
        DrawContour(device, inner.get());
    cDrillCollector collector(drawing);
    const std::vector<int32_t> types(drillTypes.begin(), drillTypes.end());
    for (const tDrillGroup& group : collector.GetDrillGroups(0, types, firstLayer, lastLayer))
      for (const tDrill& drill : group)
        device.Dot(drill.x, drill.y, drill.diameter, PreviewDimensionLayer);
    // The device outlives the painter, so it must let go of the pointer before this block ends.
    device.SetPainter(nullptr);
  }
  CachedOptions.showPartOrigins = partOrigins;
  CachedOptions.showTextOrigins = textOrigins;
  table.Restore();
  std::copy(colours, colours + 256, table.colour);
  std::copy(fills, fills + 256, table.fill);
}

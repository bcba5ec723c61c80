#include "ulp/ul_obj_geom.h"

#include "checks/drcerrors.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_error.h"
#include "model/o_macro.h"
#include "model/o_polygo.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_obj.h"

#include <QString>

#include <climits>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------------------------
// Handing made wires to the body

void HandUlpProducedWire(cUlpObjectLoop*& loop, oWire& wire)
{
  if (!loop)
    return;
  // A copy of the wire that the body keeps in another variable must not outlive it.
  RegisterUlpTemporary(&wire);
  if (!loop->Yield(&wire))
    loop = nullptr;
  ForgetUlpTemporary(&wire);
}

// ---------------------------------------------------------------------------------
// Text strokes

cUlpTextDecomposer::cUlpTextDecomposer(cUlpObjectLoop* ownLoop, oText* aText, bool boardText)
    : cTextDecomposer(aText), loop(ownLoop), text(aText)
{
  keepMirroredText = boardText;
}

void cUlpTextDecomposer::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t,
                              const QBrush&)
{
  if (!loop)
    return;
  oWire wire(text->Parent());
  wire.Set(x1, y1, x2, y2, width, text->GetLayer(), 0);
  HandUlpProducedWire(loop, wire);
}

void cUlpTextDecomposer::Arc(double cx, double cy, double radius, int width, double start, double sweep,
                             uint8_t cap, uint16_t, const QBrush&)
{
  if (!loop)
    return;
  const double end = start + sweep;
  const int32_t x1 = int32_t(cx + RoundToInt(std::cos(start) * radius));
  const int32_t y1 = int32_t(cy + RoundToInt(std::sin(start) * radius));
  const int32_t x2 = int32_t(cx + RoundToInt(std::cos(end) * radius));
  const int32_t y2 = int32_t(cy + RoundToInt(std::sin(end) * radius));
  oWire wire(text->Parent());
  wire.Set(x1, y1, x2, y2, width, text->GetLayer(), 0);
  wire.curve = RoundToInt(sweep * 180.0 / 3.141592653589793 * 1e6);
  wire.cap = cap;
  HandUlpProducedWire(loop, wire);
}

// ---------------------------------------------------------------------------------
// Polygon edges and fill lines

cUlpPolygonDrawer::cUlpPolygonDrawer(cUlpObjectLoop* ownLoop, const cContour* contours, oPolygon* aPolygon)
    : cPolygonDrawer(contours, 20), loop(ownLoop), polygon(aPolygon), width(aPolygon->width),
      layer(aPolygon->GetLayer())
{
}

void cUlpPolygonDrawer::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (!loop)
    return;
  oWire wire(polygon);
  wire.Set(x1, y1, x2, y2, width, layer, 0);
  HandUlpProducedWire(loop, wire);
}

// ---------------------------------------------------------------------------------
// Wire pieces

cUlpWireStyleProcessor::cUlpWireStyleProcessor(cUlpObjectLoop* ownLoop, const oWire* aWire)
    : cWireStyleProcessor(aWire, nullptr), loop(ownLoop)
{
}

void cUlpWireStyleProcessor::ProcessPiece(const oWire& piece)
{
  // The piece is made on the processor's stack for this call only.
  HandUlpProducedWire(loop, const_cast<oWire&>(piece));
}

// ---------------------------------------------------------------------------------
// The loops

namespace UlpGeometryDetail {

int ContourSelector(const cUlpObjectLoop& loop)
{
  cUlpNode* argument = loop.GetArgument();
  return argument ? argument->GetInt(false) : 0;
}

// Draws the contours or the fill lines of the data with the polygon as the template of
// every wire.
void DrawPolygonData(cUlpObjectLoop& loop, const cContour* contours, oPolygon* polygon, bool fillings)
{
  if (!contours)
    return;
  cUlpPolygonDrawer drawer(&loop, contours, polygon);
  if (!fillings) {
    drawer.selectedContour = ContourSelector(loop);
    drawer.DrawEdges();
    return;
  }
  const int32_t step = polygon->pour == ppSolid ? polygon->width : polygon->spacing;
  drawer.FillLines(polygon->pour == ppHatch ? 1 : 0, step, 0);
}

} // namespace UlpGeometryDetail

void LoopUlpTextWires(cUlpObjectLoop& loop, const cUlpObjectRef* record)
{
  oText* text = record->object ? record->object->ToText() : nullptr;
  if (!text)
    return;
  // The strokes lie in drawing coordinates: the copy is placed once and the items are
  // read without a further transformation.
  std::unique_ptr<oAny> duplicate(text->Duplicate());
  oText* copy = duplicate ? duplicate->ToText() : nullptr;
  if (!copy)
    return;
  copy->Transform(&record->transformation);
  loop.State().transformation = IdentityTransformation;
  const bool library = record->context && record->context->ToLibrary();
  const QString shown = library ? text->GetText() : UlpObjectDetail::UlpTextValue(text);
  const oAny* owner = text->Parent();
  const bool boardText = owner && (owner->ToBoard() || owner->ToElement() || owner->ToPackage());
  cUlpTextDecomposer decomposer(&loop, copy, boardText);
  cTransformation placement = IdentityTransformation;
  copy->GetTransformation(placement);
  decomposer.Text(copy->GetSize(), uint8_t(copy->GetRatio()), copy->GetEffectiveFont(true), placement, shown,
                  uint16_t(copy->GetLayer()), copy->GetAlignment(), copy->GetLinePitch());
}

void LoopUlpPolygonGeometry(cUlpObjectLoop& loop, const cUlpObjectRef* record, bool fillings)
{
  oPolygon* polygon = record->object ? record->object->ToPolygon() : nullptr;
  if (!polygon)
    return;
  if (!polygon->IsCalculated() && polygon->BelongsToSignal()) {
    // Nothing poured yet: the contours are the polygon's own edges.
    if (fillings)
      return;
    for (cObjectListIterator it(const_cast<cObjectList&>(polygon->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (child->ToWire() && !child->ToSpline() && !loop.Yield(child))
        return;
    return;
  }
  // The layer of a polygon placed mirrored is the mirrored one: the placed copy is the
  // template of the wires.
  std::unique_ptr<oAny> placed(polygon->TransformedCopy(&record->transformation));
  oPolygon* shape = placed && placed->ToPolygon() ? placed->ToPolygon() : polygon;
  const oPolygon::tFill fill = polygon->Calculate(record->transformation, false);
  loop.State().transformation = IdentityTransformation;
  UlpGeometryDetail::DrawPolygonData(loop, fill.contours, shape, fillings);
}

void LoopUlpErrorContours(cUlpObjectLoop& loop, const cUlpObjectRef* record)
{
  const oError* error = record->object ? record->object->ToError() : nullptr;
  const cDrcPolygon* finding = error ? error->GetCurrentDrcError() : nullptr;
  if (!finding || !finding->GetOutline())
    return;
  oPolygon shape(error->Parent());
  shape.layer = error->GetLayer();
  shape.width = 0;
  RegisterUlpTemporary(&shape);
  loop.State().transformation = IdentityTransformation;
  UlpGeometryDetail::DrawPolygonData(loop, finding->GetOutline(), &shape, false);
  ForgetUlpTemporary(&shape);
}

void LoopUlpWirePieces(cUlpObjectLoop& loop, const cUlpObjectRef* record)
{
  const oWire* wire = record->object ? record->object->ToWire() : nullptr;
  if (!wire)
    return;
  // A wire made for a loop lies in no design and has nothing to be cut from.
  if (!wire->Parent() || IsUlpTemporary(wire)) {
    loop.ReportError(TR("Invalid call to UL_WIRE.pieces()"));
    return;
  }
  cUlpWireStyleProcessor processor(&loop, wire);
  processor.Run();
}

// ---------------------------------------------------------------------------------
// Pattern calculators

namespace UlpGeometryDetail {

// The nearest int: beyond the range the bound, so that a far copy is refused by the
// range check instead of turning up wrapped on the other side.
int32_t ClampToInt(int64_t value)
{
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

// Truncated toward zero; NaN (from an infinite angle) stays at 0.
int32_t TruncateToInt(double value)
{
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0)
    return INT32_MAX;
  if (value <= -2147483648.0)
    return INT32_MIN;
  return int32_t(value);
}

} // namespace UlpGeometryDetail

int32_t cPatternCalculator::GetX(int32_t) const
{
  return 0;
}

int32_t cPatternCalculator::GetY(int32_t) const
{
  return 0;
}

cLinearPatternCalculator::cLinearPatternCalculator(int32_t ax0, int32_t ay0, int32_t adx, int32_t ady)
    : x0(ax0), y0(ay0), dx(adx), dy(ady)
{
}

void cLinearPatternCalculator::SetAll(int32_t ax0, int32_t ay0, int32_t adx, int32_t ady)
{
  SetX0(ax0);
  SetY0(ay0);
  SetDx(adx);
  SetDy(ady);
}

int32_t cLinearPatternCalculator::GetX(int32_t copy) const
{
  return UlpGeometryDetail::ClampToInt(int64_t(x0) + int64_t(copy) * dx);
}

int32_t cLinearPatternCalculator::GetY(int32_t copy) const
{
  return UlpGeometryDetail::ClampToInt(int64_t(y0) + int64_t(copy) * dy);
}

cCircularPatternCalculator::cCircularPatternCalculator(int32_t ax0, int32_t ay0, int32_t acx, int32_t acy,
                                                       double aAngle)
    : x0(ax0), y0(ay0), cx(acx), cy(acy), angle(aAngle)
{
}

void cCircularPatternCalculator::SetAll(int32_t ax0, int32_t ay0, int32_t acx, int32_t acy, double aAngle)
{
  SetX0(ax0);
  SetY0(ay0);
  SetCx(acx);
  SetCy(acy);
  SetAngle(aAngle);
}

int32_t cCircularPatternCalculator::GetX(int32_t copy) const
{
  const double t = double(copy) * angle;
  const double x = std::cos(t) * (double(x0) - cx) + cx + std::sin(t) * (double(y0) - cy);
  return UlpGeometryDetail::TruncateToInt(x);
}

int32_t cCircularPatternCalculator::GetY(int32_t copy) const
{
  const double t = double(copy) * angle;
  const double y = cy - std::sin(t) * (double(x0) - cx) + std::cos(t) * (double(y0) - cy);
  return UlpGeometryDetail::TruncateToInt(y);
}

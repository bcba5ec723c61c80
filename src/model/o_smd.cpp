/*
 * Keeps a rectangular pad as two sides, a layer, a roundness and a cream flag on top of its
 * contact base, and works out drawing, boxes, polygon outlines and thermals from them on demand.
 * Design rules supply the effective roundness and the mask frames; without them the pad's own
 * roundness holds. Shapes are built unrotated around the origin, then turned and moved to x, y.
 * User edits go through the Change methods, which record undo, while Set and Transform write the
 * fields directly. The free functions at the end select objects by points within an area.
 */
#include "model/o_smd.h"

#include "checks/designrules.h"
#include "UI/Inspector/PropertySet.h"
#include "commands/cutpaste.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/properties.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "model/dflayers.h"
#include "model/namecheck.h"
#include "geometry/geomutils.h"
#include "model/picklist.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include <algorithm>

// CopyFrom, Equals and Exchange list the same five fields, so a new field has to be added in all
// four places, or Duplicate and undo would lose it.
oSmd::oSmd(const oSmd& other)
    : oContact(other), dx(other.dx), dy(other.dy), layer(other.layer), roundness(other.roundness), cream(other.cream)
{
}

void oSmd::CopyFrom(const oSmd& other)
{
  oContact::CopyFrom(other);
  dx = other.dx;
  dy = other.dy;
  layer = other.layer;
  roundness = other.roundness;
  cream = other.cream;
}

// Writes without undo and without range checks: layer and roundness are cut to eight bits, so 256
// would be stored as 0. ReadXmlSmd checks both before it calls this.
void oSmd::Set(int32_t ax, int32_t ay, int32_t adx, int32_t ady, int aLayer, int aRoundness,
               cRotation aRotation, const QString& aName, bool aStop, bool aThermals, bool aCream)
{
  SetContact(ax, ay, aRotation, aName, aStop, aThermals);
  dx = adx;
  dy = ady;
  layer = uint8_t(aLayer);
  roundness = uint8_t(aRoundness);
  cream = aCream;
}

int oSmd::GetEffectiveRoundness() const
{
  const cDesignRules* rules = GetRules();
  return rules ? rules->GetSmdRoundness(dx, dy, roundness) : roundness;
}

int oSmd::GetLabelSize(bool signalNamesShown) const
{
  const int32_t longer = std::max(dx, dy);
  const int32_t shorter = std::min(dx, dy);
  // Three times the shorter side can exceed 32 bits, hence the 64-bit comparison. A 900 x 400 pad
  // gets 900 / 4 = 225 without signal names but 400 / 4 = 100 with them; at 1200 x 400 it is 100
  // either way.
  if (int64_t(longer) >= 3 * int64_t(shorter) || signalNamesShown)
    return shorter / 4;
  return longer / 4;
}

int GetMaskRoundness(int size, int roundness, int frame)
{
  // A negative frame can use up the whole side: size 100 with frame -50 leaves nothing to round.
  // Square corners stay square at any frame.
  if (size <= 0 || -2 * frame >= size || roundness == 0)
    return 0;
  if (frame == 0)
    return roundness;
  if (roundness > 99)
    return 100;
  // c is the corner diameter and d the side, both after the frame is added at each end. Size 1000,
  // roundness 50 and frame 100 give c = 700 and d = 1200, so 58; frame -250 gives c = 0 and square
  // corners.
  const double c = roundness / 100.0 * size + 2.0 * frame;
  const double d = double(size) + 2.0 * frame;
  if (c <= 0 || d <= 0)
    return 0;
  return std::min(RoundToInt(c / d * 100), 100);
}

// Besides its own layer the pad counts as lying on the stop layer of its side, but only while stop
// is set.
bool oSmd::IsOnLayer(int aLayer) const
{
  if (aLayer == layer)
    return true;
  if (aLayer == 29)
    return layer == 1 && stop;
  if (aLayer == 30)
    return layer == 16 && stop;
  return false;
}

// Only a layer object can match. The mask layers go by side alone: 29 and 31 match a pad on layer
// 1, 30 and 32 one on layer 16, whatever stop and cream say.
bool oSmd::ContainsObject(const oAny* object, bool) const
{
  const oLayer* layerObject = object ? object->ToLayer() : nullptr;
  if (!layerObject)
    return false;
  switch (layerObject->GetLayer()) {
  case 1:
  case 16:
    return layerObject->GetLayer() == layer;
  case 29:
  case 31:
    return layer == 1;
  case 30:
  case 32:
    return layer == 16;
  default:
    return false;
  }
}

bool oSmd::CanChangeProperty(int kind) const
{
  // The first three kinds are refused while the pad is locked, the next six are open regardless of
  // the lock, and an unlisted kind is refused.
  switch (kind) {
  case 0:
  case 50:
  case 69:
    return !IsLocked();
  case 7:
  case 12:
  case 14:
  case 15:
  case 28:
  case 48:
    return true;
  default:
    return false;
  }
}

cLayerSet oSmd::GetAllowedLayers() const
{
  return OuterLayers;
}

cLayerSet oSmd::GetSupportedProperties() const
{
  return cLayerSet{0, 61, 7, 28, 50, 51, 48, 14, 15, 12, 69, cLayerSet::BSEND};
}

cLayerSet oSmd::GetContextCommands() const
{
  return cLayerSet{46, 48, 74, 83, 86, 87, 127, 134, cLayerSet::BSEND};
}

bool oSmd::Equals(const oAny* other) const
{
  // Null and objects of another kind both end up as a null smd and compare as unequal before any
  // field is read.
  const oSmd* smd = other ? other->ToSmd() : nullptr;
  return smd && oContact::Equals(other) && smd->dx == dx && smd->dy == dy && smd->layer == layer &&
         smd->roundness == roundness && smd->cream == cream;
}

void oSmd::Exchange(oAny* other)
{
  oSmd* smd = other ? other->ToSmd() : nullptr;
  if (!smd || smd == this)
    return;
  // The undo log swaps a live SMD with its stored copy; the attached wires belong to
  // the live object and stay where they are, so neither side loses or leaks them.
  ExchangeContact(*smd);
  std::swap(dx, smd->dx);
  std::swap(dy, smd->dy);
  std::swap(layer, smd->layer);
  std::swap(roundness, smd->roundness);
  std::swap(cream, smd->cream);
}

// ---- changes with undo ----

void oSmd::ChangeCream(bool on)
{
  ChangeFieldUndoable(this, cream, on);
}

// A layer that is not allowed is ignored without a message: the pad keeps its layer and nothing is
// recorded for undo.
void oSmd::ChangeLayer(int aLayer)
{
  if (GetAllowedLayers().Contains(aLayer))
    ChangeFieldUndoable(this, layer, aLayer);
}

void oSmd::ChangeRoundness(int value)
{
  ChangeFieldUndoable(this, roundness, value);
}

// An unchanged size records nothing. Otherwise both sides change within one modification, so that
// one undo restores the old size as a whole.
void oSmd::ChangeSmdSize(int adx, int ady)
{
  if (adx == dx && ady == dy)
    return;
  ModifyObjectUndoable(this, [this, adx, ady] { dx = adx, dy = ady; });
}

void oSmd::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The values are marked with their keys because ApplyPaintRoller applies only those whose key
  // Take reports.
  oContact::GetProperties(record, brief);
  record.cream = cream;
  record.Mark(pkCream);
  record.layer = layer;
  record.Mark(pkLayer);
  record.roundness = roundness;
  record.Mark(pkRoundness);
  record.smdWidth = dx, record.smdHeight = dy;
  record.Mark(pkSmd);
}

// Values go through the undoable Change methods where there is one. ChangeLayer also filters here,
// so a record filled from another kind of object cannot move the pad to a layer it does not allow.
bool oSmd::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkCream))
    ChangeCream(record.cream);
  ApplyStopAndThermals(record);
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkRoundness))
    ChangeRoundness(record.roundness);
  if (record.Take(pkSmd))
    ChangeSmdSize(record.smdWidth, record.smdHeight);
  return ApplyNameAndPlacement(record);
}

bool oSmd::Transform(const cTransformation* transformation)
{
  oContact::Transform(transformation);
  // Mirroring carries the pad to the other side of the board, so its layer must change with its
  // position; a plain rotation or shift leaves the layer alone.
  if (transformation && transformation->rotation.IsMirrored())
    layer = uint8_t(GetMirroredLayer(this, layer));
  return true;
}

// ---- geometry ----

cBox oSmd::GetExtent() const
{
  // Halves are cut to whole units, so dx = 101 spans -50 to 50. This box holds copper and attached
  // wires only; stop frame and label count in GetBoundingBox.
  cBox box(-dx / 2, -dy / 2, dx / 2, dy / 2);
  box.Transform(cTransformation(rotation, x, y));
  UniteAttachedWiresExtent(box);
  return box;
}

cBox oSmd::GetBoundingBox() const
{
  const cDesignRules* rules = GetRules();
  const auto make = [&] {
    int32_t a = dx, b = dy;
    // The box grows only for an open stop mask with a positive frame: 1000 x 600 with frame 50
    // becomes 1100 x 700.
    if (rules && std::min(a, b) != 0 && stop) {
      const int frame = rules->GetStopMaskFrame(std::min(a, b));
      if (frame > 0) {
        a += 2 * frame;
        b += 2 * frame;
      }
    }
    cBox box(-a / 2, -b / 2, a / 2, b / 2);
    WidenForLabel(box);
    return box;
  };
  cBox box;
  // A label on the canvas makes the box depend on the names too.
  if ((OptionVariables.padNames || OptionVariables.signalNamesOnPads) && GetDrawWindow()) {
    box = make();
    box.Transform(cTransformation(rotation, x, y));
  } else {
    // The shape passed along carries the pad's fields that the box depends on here, both sides and
    // stop. The names are not in it, which is why the label case above goes another way.
    box = PlacedBox(rules, cBoxShape{2, dx, dy, 0, stop ? 1 : 0}, make);
  }
  UniteAttachedWiresBox(box);
  return box;
}

void oSmd::WidenForLabel(cBox& box) const
{
  AnyPlotDevice* canvas = GetLabelCanvas();
  if (!canvas)
    return;
  const int labelSize = GetLabelSize(OptionVariables.signalNamesOnPads);
  // Text below twice the smallest size of the canvas takes no room, so the box stays as it is.
  if (labelSize < 2 * canvas->GetMinTextSize())
    return;
  const int length = GetLabelLength();
  if (length == 0)
    return;
  // Works on the box before rotation: five characters at size 100 need 500 x 100, or 100 x 500 on
  // a pad that is taller than wide. The product is formed in 64 bits so that a long name cannot
  // overflow.
  int64_t width = int64_t(length) * labelSize, height = labelSize;
  if (dx < dy)
    std::swap(width, height);
  GrowBoxTo(box, width, height);
}

bool oSmd::AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const
{
  // A side of 1 halves to 0 and leaves no area, so such a pad adds nothing, just like one on
  // another layer.
  if (!IsOnLayer(aLayer) || dx / 2 == 0 || dy / 2 == 0)
    return false;
  int32_t hx = dx / 2, hy = dy / 2;
  int r = GetEffectiveRoundness();
  // On a stop layer the outline grows by the frame on each side. The roundness is recomputed from
  // the shorter side before growth, since GetMaskRoundness adds the frame itself.
  if (aLayer == 29 || aLayer == 30) {
    if (!stop)
      return false;
    const cDesignRules* rules = GetRules();
    const int frame = rules ? rules->GetStopMaskFrame(std::min(dx, dy)) : 0;
    r = GetMaskRoundness(std::min(dx, dy), r, frame);
    hx += frame;
    hy += frame;
  }
  // The exact circle is asked for wherever it fits; only a round pad is one.
  if ((options & 1) && hx == hy && r == 100) {
    // The last argument is a diameter: half side 500 and extension 200 give 1400. The rotation can
    // be left out, as it does not change a circle.
    calculator.SetCircleShape(x, y, 2 * (extension + hx));
    return true;
  }
  calculator.SetTransformedShape(x, y, 2 * hx, 2 * hy, extension, r, cTransformation(rotation, 0, 0),
                                 GetOutlineToleranceMode(options));
  return true;
}

// Null means that the pad gets no thermal, either because thermals is off or because no rules can
// be reached. Without wires the area handed on to the cut is empty.
cContour* oSmd::GetThermalShape(int width, int aLayer, int32_t& spoke, const oContainer* wires,
                                const cTransformation& transformation) const
{
  const cDesignRules* rules = GetRules();
  if (!thermals || !rules)
    return nullptr;
  const int reach = rules->slThermalIsolate + width / 2;
  tContourList area;
  if (wires)
    area = UniteAttachedOutlines(this, reach, aLayer, -2, wires, transformation);
  // t is what the shorter half side leaves beyond the line width. For 1000 x 600 and width 100 it
  // is 300 - 100 = 200, capped to 99; width 295 leaves 5, which is raised to 10.
  const int32_t t = std::min(dx / 2, dy / 2) - width;
  return CutThermalCross(std::move(area), reach, aLayer, -2, t < 10 ? 10 : std::min(t, int32_t(width - 1)),
                         spoke);
}

// Width 0 makes min(m, width - 1) / 2 come out as 0, so points 6 to 9 lie 10 units from the
// centre, or 15 when the shorter half side is under 10.
bool oSmd::GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int aLayer) const
{
  int32_t cx, cy, length;
  return GetThermalSpokePoint(state, px, py, 0, aLayer, cx, cy, length);
}

// Walks through nine points, one a call; the caller starts state at 1 and passes it back
// untouched. Point 1 is the centre, 2 to 5 are the edge middles, 6 to 9 lie near the centre on the
// same axes. After the ninth, state is 0 and the next call answers false. On another layer the
// answer is false and state does not move. Centre and length are set only when the answer is true.
bool oSmd::GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int width, int aLayer, int32_t& cx,
                                int32_t& cy, int32_t& length) const
{
  if (aLayer != layer)
    return false;
  px = 0;
  py = 0;
  const int s = state++;
  const int32_t m = std::min(dx / 2, dy / 2) - width;
  // With 1000 x 600 and width 100, m is 200 and the offset 99 / 2 + 10 = 59.
  const int32_t o = m < 10 ? 15 : std::min(m, width - 1) / 2 + 10;
  switch (s) {
  case 1:
    length = 0;
    break;
  case 2: px = dx / 2, length = dx / 2; break;
  case 3: py = dy / 2, length = dy / 2; break;
  case 4: px = -dx / 2, length = dx / 2; break;
  case 5: py = -dy / 2, length = dy / 2; break;
  case 6: px = o, length = dx / 2; break;
  case 7: py = o, length = dy / 2; break;
  case 8: px = -o, length = dx / 2; break;
  case 9:
    py = -o, length = dy / 2;
    state = 0;
    break;
  default:
    state = 0;
    return false;
  }
  // The point is still relative to the centre here, so it has to be turned before x and y are
  // added.
  if (s != 1 && rotation.GetAngle() != 0)
    cTransformation(rotation, 0, 0).TransformPoint(px, py);
  px += x;
  py += y;
  cx = x;
  cy = y;
  return true;
}

// ---- drawing ----

void oSmd::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  // In a mirrored placement the pad appears on the opposite side; the mask layers below follow
  // drawnLayer, not layer, so that they stay with the copper.
  int drawnLayer = layer;
  if (transformation.rotation.IsMirrored() && settings)
    drawnLayer = settings->layerInfo.mirror[layer];
  // A device that draws layer by layer writes the label once, in the pass of its layer.
  const bool labelAllowed =
    !(device.layerPasses && settings && settings->layerPass) || settings->passLayer == drawnLayer;
  int32_t cx = 0, cy = 0;
  cTransformation outline;
  if (!PlaceDrawn(device, transformation, cx, cy, outline))
    return;
  const auto shown = [settings](int l) { return !settings || settings->layerInfo.IsShown(l); };
  // The rules are looked up once, the way to them leading through package, element and board.
  const cDesignRules* rules = GetRules();
  const int effective = rules ? rules->GetSmdRoundness(dx, dy, roundness) : roundness;
  if (shown(drawnLayer)) {
    device.Rectangle(cx, cy, dx, dy, uint16_t(drawnLayer), uint8_t(effective), outline.rotation);
    if (labelAllowed)
      DrawLabel(device, cx, cy, outline.rotation);
  }
  const int32_t s = std::min(dx, dy);
  if ((drawnLayer == 1 || drawnLayer == 16) && s != 0 && rules) {
    // Positive rule values widen the stop opening but shrink the cream opening, hence the minus
    // sign: 1000 x 600 with 50 for both gives 1100 x 700 and 900 x 500.
    const int stopFrame = rules->GetStopMaskFrame(s);
    const int creamFrame = -rules->GetCreamMaskFrame(s);
    const int stopLayer = drawnLayer == 1 ? 29 : 30;
    const int creamLayer = drawnLayer == 1 ? 31 : 32;
    if (stop && shown(stopLayer))
      device.Rectangle(cx, cy, dx + 2 * stopFrame, dy + 2 * stopFrame, uint16_t(stopLayer),
                       uint8_t(GetMaskRoundness(s, effective, stopFrame)), outline.rotation);
    if (cream && shown(creamLayer))
      device.Rectangle(cx, cy, dx + 2 * creamFrame, dy + 2 * creamFrame, uint16_t(creamLayer),
                       uint8_t(GetMaskRoundness(s, effective, creamFrame)), outline.rotation);
  }
  oContact::Draw(device, settings, transformation);
}

void oSmd::DrawLabel(AnyPlotDevice& device, int32_t cx, int32_t cy, cRotation outline) const
{
  const bool padNames = OptionVariables.padNames, signalNames = OptionVariables.signalNamesOnPads;
  if ((!padNames && !signalNames) || !device.IsScreenMode())
    return;
  // Along the longer side, never upside down.
  cRotation turn(uint16_t(outline.GetEffectiveAngle()));
  int64_t w = dx, h = dy;
  if (dx < dy) {
    std::swap(w, h);
    turn.SetAngle(turn.GetAngle() + cRotation::QuarterTurn);
  }
  // A long pad takes both names on one line, a squarer one on two.
  QString separator;
  // w is the longer side by now. A 900 x 400 pad breaks the line because 900 < 1200; at 1200 x 400
  // a colon joins the names.
  if (padNames && signalNames)
    separator = w < 3 * h ? QStringLiteral("\n") : QStringLiteral(":");
  DrawLabelText(device, GetLabelSize(signalNames), turn, cx, cy, separator);
}

// ---- XML ----

void oSmd::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // The defaults given for roundness and cream are the values ReadXmlSmd starts from; change them
  // only together, or a file without the attribute reads back differently.
  writer << "<smd" << XmlStringAttribute("name", name) << m2s("x", x) << m2s("y", y) << m2s("dx", dx)
         << m2s("dy", dy) << XmlIntAttribute("layer", layer) << XmlBoolAttribute("locked", locked, 0)
         << XmlIntAttributeDefault("roundness", roundness, 0) << XmlRotationAttribute("rot", rotation)
         << XmlBoolAttribute("stop", stop, 1) << XmlBoolAttribute("thermals", thermals, 1)
         << XmlBoolAttribute("cream", cream, 1) << "/>\n";
}

void ReadXmlSmd(cXmlReadContext& reader, oAny* owner)
{
  auto* smd = new oSmd(owner);
  cContactXmlFields fields;
  int32_t dx = 0, dy = 0;
  // Layer 0 stands for "not read yet": the test after the loop uses it to reject an element
  // without a valid layer.
  int layer = 0, roundness = 0;
  cRotation rotation;
  bool cream = true;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    int number = 0;
    if (key == QLatin1String("dx")) {
      valid = ParseXmlSize(value, dx, 64000000);
    } else if (key == QLatin1String("dy")) {
      valid = ParseXmlSize(value, dy, 64000000);
    } else if (key == QLatin1String("layer")) {
      valid = ParseXmlInt(value, number) && smd->GetAllowedLayers().Contains(number);
      if (valid)
        layer = number;
    } else if (key == QLatin1String("roundness")) {
      valid = ParseXmlInt(value, number) && number >= 0 && number <= 100;
      if (valid)
        roundness = number;
    } else if (key == QLatin1String("rot")) {
      cRotation parsed;
      // A pad states its side by its layer, so a mirrored or spin rotation is refused and the
      // unrotated default stays.
      valid = ParseRotation(value, parsed) && !parsed.IsMirrored() && !parsed.IsSpin();
      if (valid)
        rotation = parsed;
    } else if (key == QLatin1String("cream")) {
      valid = ParseXmlBoolKeeping(value, cream);
    } else {
      return fields.Read(key, value, valid);
    }
    return true;
  });
  reader.SkipXmlElement();
  smd->Set(fields.x, fields.y, dx, dy, layer, roundness, rotation, fields.name, fields.stop, fields.thermals,
           cream);
  smd->SetLockedFlag(fields.locked);
  // The pad has not been inserted anywhere yet, so it must be deleted here.
  if (layer == 0) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("layer"));
    delete smd;
    return;
  }
  InsertXmlContact(reader, owner, smd);
}

// ---- picking and area selection ----

void oSmd::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  // Half the shorter side is passed on, so a 1000 x 600 pad gives 300 and the value never reaches
  // past the nearer edges.
  CollectCentreHit(px, py, picks, std::min(dx, dy) / 2);
}

uint32_t SelectPointInPolygon(oAny* object, int32_t px, int32_t py, int32_t x1, int32_t x2, int32_t y1,
                              int32_t y2, const cContour* polygon, const uint8_t* layerFlags, bool keep)
{
  // Clearing comes before the visibility test, so a hidden object loses its old selection too
  // unless keep is set.
  if (!keep)
    object->ClearFlags(ofSelected);
  // Without a polygon the rectangle alone decides, as it does for wires.
  if (!object->IsVisible(layerFlags) || !PointInRect(px, py, x1, y1, x2, y2) ||
      (polygon && !PointInPolygon(px, py, polygon)))
    return 0;
  object->SetFlags(ofSelected);
  return 1024;
}

uint32_t SelectPointsInPolygon(oAny* object, const tPoint* points, int count, int32_t x1, int32_t x2, int32_t y1,
                               int32_t y2, const cContour* polygon, const uint8_t* layerFlags, bool keep)
{
  if (!keep)
    object->ClearFlags(ofSelected);
  if (!object->IsVisible(layerFlags))
    return 0;
  for (int i = 0; i < count; ++i)
    if (PointInRect(points[i].x, points[i].y, x1, y1, x2, y2) &&
        (!polygon || PointInPolygon(points[i].x, points[i].y, polygon)))
      object->SetFlags(1u << i);
  // With keep set, bits from an earlier selection count as well, so 1024 can come back although no
  // point was hit this time.
  return object->HasFlags(ofSelected) ? 1024 : 0;
}

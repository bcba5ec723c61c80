/*
 * Computes, edits, draws, tests and stores through-hole pads. The nominal drill, diameter and
 * shape sit in the object, while size and shape on a given layer are worked out on request from
 * the drawing's design rules, with a fallback to the nominal values where there are none. Geometry
 * and drawing go through the "Under" helpers or ask the rules directly, so a routine needing many
 * values looks up the rules once. The undoable changes go through ChangeFieldUndoable; the plain
 * setters, Exchange and the XML reader write the fields directly. Boxes, polygon outlines and
 * thermals use the same diameter, shape and elongation values as the drawing.
 */
#include "model/o_pad.h"

#include "UI/Inspector/PropertySet.h"
#include "autorouter/shapestack.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "commands/cutpaste.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "model/namecheck.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"

#include <algorithm>
#include <utility>

// The position of a keyword is its shape code, so "long" is 3, and both WriteXml and ReadXmlPad
// depend on this order. The empty entries hold the places of codes 5 and 6, and the null pointer
// ends the table.
const char* const PadShapeNames[] = {"square", "round", "octagon", "long", "offset", "", "", nullptr};

oPad::oPad(const oPad& other)
    : oContact(other), first(other.first), diameter(other.diameter), drill(other.drill), shape(other.shape)
{
}

void oPad::Set(int32_t ax, int32_t ay, int32_t aDiameter, int32_t aDrill, int aShape, cRotation aRotation,
               const QString& aName, bool aStop, bool aThermals, bool aFirst)
{
  SetContact(ax, ay, aRotation, aName, aStop, aThermals);
  diameter = aDiameter;
  drill = aDrill;
  shape = aShape;
  first = aFirst;
}

// ---- per-layer values ----

int32_t oPad::GetDiameter(int layer) const
{
  return DiameterUnder(GetRules(), layer);
}

int oPad::GetShape(int layer) const
{
  return ShapeUnder(GetRules(), layer);
}

int32_t oPad::GetElongation(int aShape, int32_t aDiameter) const
{
  return ElongationUnder(GetRules(), aShape, aDiameter);
}

int32_t oPad::GetNameTextSize() const
{
  return NameTextSizeUnder(GetRules());
}

int32_t oPad::DiameterUnder(const cDesignRules* rules, int layer) const
{
  // Layer 17 bypasses the rules even when they exist, since it stands for the nominal value.
  if (layer == 17 || !rules)
    return diameter;
  return rules->GetPadDiameter(layer, drill, diameter);
}

int oPad::ShapeUnder(const cDesignRules* rules, int layer) const
{
  if (layer == 17 || !rules)
    return shape;
  // The first flag goes to the rules along with the nominal shape, so two pads that differ only in
  // that flag can get different shapes on a layer.
  return rules->GetPadShape(layer, shape, first);
}

int32_t oPad::ElongationUnder(const cDesignRules* rules, int aShape, int32_t aDiameter) const
{
  if (rules)
    return rules->GetPadElongation(aShape, aDiameter);
  // Without rules a long or offset pad is elongated by its own diameter: 1000 gives 1000. Other
  // shapes give 0, which GetOutlineBox takes as nothing to extend.
  return aShape == psLong || aShape == psOffset ? aDiameter : 0;
}

// Works from the pad as it is on layer 1. With a diameter of 16000 the size is 4000 when signal
// names are shown on pads; otherwise it is 8000, or 10666 for a long or offset pad, which has more
// room along its angle.
int32_t oPad::NameTextSizeUnder(const cDesignRules* rules) const
{
  const int32_t d = DiameterUnder(rules, 1);
  if (OptionVariables.signalNamesOnPads)
    return d * 5 / 20;
  const int s = ShapeUnder(rules, 1);
  return s == psLong || s == psOffset ? 2 * d / 3 : d / 2;
}

// Turns half the elongation by the pad's angle and builds both ends from it. At angle 0 with an
// elongation of 1000, a long pad runs from -500 to 500 and an offset pad from 0 to 1000, so only
// the offset pad keeps one end on the drill.
void oPad::GetStretch(int aShape, int32_t aDiameter, tPoint& from, tPoint& to) const
{
  const int32_t e = GetElongation(aShape, aDiameter);
  const cTransformation turn(cRotation(uint16_t(rotation.GetEffectiveAngle())), 0, 0);
  const tPoint half = turn.TransformPoint(tPoint(e / 2, 0));
  if (aShape == psOffset) {
    from = tPoint(0, 0);
    to = tPoint(2 * half.x, 2 * half.y);
  } else {
    from = tPoint(-half.x, -half.y);
    to = half;
  }
}

bool oPad::IsOnLayer(int layer) const
{
  return (layer >= 1 && layer <= 16) || ((layer == 29 || layer == 30) && stop);
}

bool oPad::ContainsObject(const oAny* object, bool) const
{
  const oLayer* layer = object ? object->ToLayer() : nullptr;
  if (!layer)
    return false;
  // Copper layers 1 to 16 are not counted here, although IsOnLayer accepts them; the two answer
  // different questions and are not interchangeable.
  const int number = layer->GetLayer();
  return number == 17 || number == 29 || number == 30 || number == 44;
}

// ---- properties and undoable changes ----

bool oPad::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkDiameter:
  case pkDrill:
  case pkShape:
  case pkThermals:
  case pkStop:
  case pkFirst:
  case pkName:
    return true;
  // A locked pad refuses to be moved or turned, but its size, shape, name and flags can still be
  // changed.
  case pkRotation:
  case pkPosition:
    return !IsLocked();
  default:
    return false;
  }
}

cLayerSet oPad::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkDrill, pkDiameter, pkLocked, pkShape, pkRotation,
                               pkName,  pkFirst,    pkStop,   pkThermals, pkPosition, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oPad::GetContextCommands() const
{
  // Copy, Delete, Lock, Move, Name, Rotate, Show.
  static const cLayerSet commands{46, 48, 74, 86, 87, 127, 134, cLayerSet::BSEND};
  return commands;
}

void oPad::ChangeDiameter(int value)
{
  ChangeFieldUndoable(this, diameter, value);
}

void oPad::ChangeDrill(int value)
{
  ChangeFieldUndoable(this, drill, value);
}

void oPad::ChangeShape(int value)
{
  ChangeFieldUndoable(this, shape, value);
}

// Turning the flag on first clears it on every pad of the parent, this one included, and then sets
// it here. The inner calls pass false and so skip the loop, which keeps the recursion one level
// deep. Each step is undoable, so an undo also gives the flag back to the former first pad.
void oPad::ChangeFirst(bool on)
{
  // At most one pad of a package is the first one.
  if (on && Parent())
    for (cObjectList* list : Parent()->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (oPad* pad = child->ToPad())
          pad->ChangeFirst(false);
  ChangeFieldUndoable(this, first, on);
}

// Reports the nominal values, not those the rules give on a layer. Each field written directly
// into the record is followed by its Mark call.
void oPad::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  oContact::GetProperties(record, brief);
  record.SetFirst(first);
  record.diameter = diameter;
  record.Mark(pkDiameter);
  record.drill = drill;
  record.Mark(pkDrill);
  record.shape = shape;
  record.Mark(pkShape);
}

bool oPad::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkFirst))
    ChangeFirst(record.first);
  ApplyStopAndThermals(record);
  if (record.Take(pkDiameter))
    ChangeDiameter(record.diameter);
  if (record.Take(pkDrill))
    ChangeDrill(record.drill);
  if (record.Take(pkShape))
    ChangeShape(record.shape);
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  return ApplyNameAndPlacement(record);
}

bool oPad::Equals(const oAny* other) const
{
  const oPad* pad = other ? other->ToPad() : nullptr;
  return pad && oContact::Equals(other) && pad->diameter == diameter && pad->drill == drill &&
         pad->shape == shape && pad->first == first;
}

// Both pads must be of this type; a null, another kind of object or the pad itself leaves
// everything untouched. A new field has to be added here as well as in the copy constructor and in
// Equals.
void oPad::Exchange(oAny* other)
{
  oPad* pad = other ? other->ToPad() : nullptr;
  if (!pad || pad == this)
    return;
  ExchangeContact(*pad);
  std::swap(diameter, pad->diameter);
  std::swap(drill, pad->drill);
  std::swap(shape, pad->shape);
  std::swap(first, pad->first);
}

// ---- geometry ----

int32_t oPad::GetLargestSize(const cDesignRules* rules, bool withDrill) const
{
  // All inner layers share one ring rule, so the top, one inner and the bottom layer give
  // every diameter there is.
  const auto diameterOn = [&](int layer) { return rules ? rules->GetPadDiameter(layer, drill, diameter) : diameter; };
  const int32_t top = diameterOn(1), bottom = diameterOn(16);
  // The drill counts only on request: a drill of 8000 with rings of 6000 gives 8000 with it and
  // 6000 without. The stop mask can raise the result further, but only when there are rules to
  // size it.
  int32_t s = std::max({withDrill ? drill : 0, top, diameterOn(2), bottom});
  if (stop && rules)
    for (int32_t outer : {top, bottom})
      s = std::max(s, rules->GetStopMaskDiameter(outer));
  return s;
}

cBox oPad::GetOutlineBox(bool withDrill) const
{
  // Every board box of a pad asks for this: the rules are looked up once for all of it,
  // the way to them leading through the pad's package, element and board.
  const cDesignRules* rules = GetRules();
  // Holds every pad value the box below is computed from, with first, stop and withDrill as the
  // bits 1, 2 and 4. Two pads with equal values under the same rules therefore have the same
  // unplaced box. A new field that affects the outline belongs in here too.
  const cBoxShape kind{1, drill, diameter, shape, (first ? 1 : 0) | (stop ? 2 : 0) | (withDrill ? 4 : 0)};
  return PlacedBox(rules, kind, [&] {
    const int32_t s = GetLargestSize(rules, withDrill);
    cBox box(-s / 2, -s / 2, s / 2, s / 2);
    // The two outer layers can differ in shape, so each one may extend the box in its own way. The
    // elongation is taken from the largest size s, not from the layer's own diameter, so that the
    // box is not too small.
    for (int outer : {1, 16}) {
      const int outerShape = rules ? rules->GetPadShape(outer, shape, first) : shape;
      const int32_t e = rules ? rules->GetPadElongation(outerShape, s)
                              : (outerShape == psLong || outerShape == psOffset ? s : 0);
      if (e == 0)
        continue;
      // With s and e both 1000, a long pad covers -1000 to 1000 along its axis, and an offset pad
      // covers -500 to 1500.
      if (outerShape == psLong) {
        box.IncludeCircle(-e / 2, 0, s / 2);
        box.IncludeCircle(e / 2, 0, s / 2);
      } else {
        box.IncludeCircle(0, 0, s / 2);
        box.IncludeCircle(e, 0, s / 2);
      }
    }
    return box;
  });
}

cBox oPad::GetBoundingBox() const
{
  cBox box = GetOutlineBox(true);
  // The name on the screen may be wider than the pad. Its size is worked out only where
  // a canvas could show it: an index rebuild asks for the box of every pad of a board.
  AnyPlotDevice* canvas = GetLabelCanvas();
  const int32_t t = canvas ? GetNameTextSize() : 0;
  // The product is formed in 64 bits because a large text size times a long label may not fit in
  // 32.
  if (canvas && t >= 2 * canvas->GetMinTextSize())
    GrowBoxTo(box, int64_t(t) * GetLabelLength(), t);
  UniteAttachedWiresBox(box);
  return box;
}

// Unlike GetBoundingBox, this leaves out the drill and the name on the screen, so it does not
// depend on a canvas.
cBox oPad::GetExtent() const
{
  cBox box = GetOutlineBox(false);
  UniteAttachedWiresExtent(box);
  return box;
}

bool oPad::GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int layer) const
{
  int32_t cx, cy, length;
  return GetThermalSpokePoint(state, px, py, 0, layer, cx, cy, length);
}

// Steps through nine points, one per call, with state as the cursor. State 1 gives the centre, 2
// to 5 the four directions at the pad's radius, and 6 to 9 the same directions close to the
// centre. State becomes 0 together with the ninth point, which is still valid; a call with a state
// outside 1 to 9 returns false. A layer above 16 also returns false but leaves state as it was.
bool oPad::GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int width, int layer, int32_t& cx,
                                int32_t& cy, int32_t& length) const
{
  if (layer > 16)
    return false;
  const int32_t d = GetDiameter(layer), r = d / 2;
  const int32_t b = std::max(width, 10);
  const int32_t g = drill / 2 - b;
  // The short reach is half the spoke width plus 10, with the width limited as in GetThermalShape.
  // A drill of 8000 and a width of 1000 give b = 1000, g = 3000 and a reach of 510.
  const int32_t f = (g < 10 ? 10 : std::min(g, b)) / 2 + 10;
  const int padShape = GetShape(layer);
  const int32_t e = GetElongation(padShape, d);
  const int s = state;
  if (s < 1 || s > 9) {
    state = 0;
    return false;
  }
  state = s == 9 ? 0 : s + 1;
  length = r;
  const int32_t reach = s <= 5 ? r : f;
  int32_t u = 0, v = 0;
  switch (s) {
  case 2:
  case 6:
    u = reach;
    break;
  case 3:
  case 7:
    v = reach;
    break;
  case 4:
  case 8:
    u = -reach;
    break;
  case 5:
  case 9:
    v = -reach;
    break;
  default:
    break;
  }
  // Stretched pads reach further along their angle.
  if (padShape == psLong) {
    if (s == 2 || s == 4)
      u = s == 2 ? e : -e;
    if (s == 2 || s == 4 || s == 6 || s == 8)
      length = e;
  } else if (padShape == psOffset) {
    if (s == 2)
      u = r + e;
    if (s == 2 || s == 6)
      length = r + e;
  }
  // The point was found for an unturned pad at the origin; only here is it turned and moved to the
  // pad's place.
  const tPoint p = cTransformation(cRotation(uint16_t(rotation.GetAngle())), x, y).TransformPoint(tPoint(u, v));
  px = p.x, py = p.y;
  cx = x, cy = y;
  return true;
}

bool oPad::AddToPolygonCalculator(cContour& calculator, int extension, int layer, int options) const
{
  const int precision = PolygonOutlinePrecision(options);
  // Layer 20 sees only the hole, whatever the pad's shape or stop flag.
  if (layer == 20) {
    calculator.SetCircle(x, y, drill + 2 * extension, tmFine);
    return true;
  }
  int32_t d = GetDiameter(layer);
  const int padShape = GetShape(layer);
  if (layer == 29 || layer == 30) {
    const cDesignRules* rules = GetRules();
    if (!stop)
      return false;
    // The frame depends on the copper diameter of the matching outer layer, 1 for mask 29 and 16
    // for mask 30. It is added twice because it surrounds the pad on both sides.
    d += 2 * (rules ? rules->GetStopMaskFrame(GetDiameter(layer == 29 ? 1 : 16)) : 0);
  }
  switch (padShape) {
  case psSquare:
    calculator.SetTransformedShape(x, y, d, d, extension, 0, cTransformation(rotation, 0, 0), precision);
    return true;
  case psRound:
    if (options & 1)
      calculator.SetCircleShape(x, y, d + 2 * extension);
    else
      calculator.SetCircle(x, y, d + 2 * extension, precision);
    return true;
  case psOctagon:
    calculator.SetPadShape(x, y, d, extension, rotation, precision, 0);
    return true;
  case psLong:
  case psOffset: {
    tPoint from, to;
    GetStretch(padShape, d, from, to);
    // A negative extension shrinks the pad and could make the width zero or less: a diameter of
    // 1000 with -600 gives -200. The lower limit of 2 keeps a valid line.
    calculator.SetRoundedLine(x + from.x, y + from.y, x + to.x, y + to.y, std::max(d + 2 * extension, 2), precision);
    return true;
  }
  default:
    return false;
  }
}

// Returns null for a pad without thermals. Without an attached container the area starts out empty
// and the cross is still cut.
cContour* oPad::GetThermalShape(int width, int layer, int32_t& spoke, const oContainer* attached,
                                const cTransformation& transformation) const
{
  const cDesignRules* rules = GetRules();
  if (!thermals)
    return nullptr;
  const int32_t b = std::max(width, 10);
  const int32_t isolate = rules ? rules->slThermalIsolate : 81280;
  tContourList area;
  if (attached)
    area = UnitePolygonOutlines(this, isolate + width / 2, layer, 0x4, attached, transformation);
  const int32_t g = drill / 2 - b;
  // The spoke width is what the drill radius leaves after b, at least 10 and at most b. For a
  // width of 1000, a drill of 8000 gives 1000, one of 3000 gives 500, and one of 1000 gives 10.
  return CutThermalCross(std::move(area), isolate + b / 2, layer, 0x4, g < 10 ? 10 : std::min(g, b), spoke);
}

// ---- drawing ----

void oPad::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  int32_t cx = 0, cy = 0;
  cTransformation outline;
  if (!PlaceDrawn(device, transformation, cx, cy, outline))
    return;
  // Without settings there is no table, and the tests below then treat every layer as shown and
  // active.
  const cLayerInfo* table = settings ? &settings->GetLayerInfo() : nullptr;
  const auto shown = [table](int l) { return !table || table->IsShown(l); };
  const auto active = [table](int l) { return !table || (table->flags[l] & 0x06) == 0x06; };
  const cDesignRules* rules = GetRules();
  const auto drawShape = [&](int padShape, int32_t d, int32_t frame, int layer) {
    DrawPadShape(device, padShape, cx, cy, d, frame, outline.rotation, uint16_t(layer),
                 ElongationUnder(rules, padShape, d));
  };
  const auto drillHole = [&] {
    if (device.drillMarkers)
      device.DrawMarker(cx, cy, drill, IdentityTransformation);
  };
  if (shown(17) && device.IsPadsAfterCopper()) {
    // The copper passes drew the pad; this pass only punches the hole.
    device.Point(cx, cy, drill, 17);
  } else if (shown(17) && device.IsScreen() && device.IsHolesOnly()) {
    device.DrawMarker(cx, cy, drill, IdentityTransformation);
  } else if (shown(17)) {
    // Pads without a colour of their own are drawn layer by layer, as vias are.
    const bool merged = device.mode >= 3 || !table || table->colour[17] != 0;
    // One combined picture on layer 17 is drawn when that layer has a colour, when there is no
    // table, or when the device mode is 3 or higher.
    if (merged) {
      const bool keepAll = device.mode == 3 || !table || table->fill[17] != 1;
      cShapeStack stack(keepAll, rules ? rules->psElongationLong : 100, rules ? rules->psElongationOffset : 100);
      // Layer 1, one inner layer and layer 16 stand for the whole stack.
      for (int l = 1; l <= 16; ++l)
        if (active(l)) {
          stack.Add(ShapeUnder(rules, l), DiameterUnder(rules, l));
          if (l != 1)
            l = std::max(l, 15);
        }
      // With no signal layer active the stack would stay empty and the pad would vanish, so the
      // outer layers are used instead.
      if (stack.IsEmpty())
        for (int l : {1, 16})
          stack.Add(ShapeUnder(rules, l), DiameterUnder(rules, l));
      // The loop's shape hides the pad's field of that name; here it is the shape taken from the
      // stack.
      for (int shape, size; ShapeStackNext(stack, shape, size);)
        drawShape(shape, size, 0, 17);
      drillHole();
    } else {
      for (int l = 1; l <= 16; ++l)
        if (active(l)) {
          // The hole marker is repeated after each layer because the next layer's shape may cover
          // it.
          drawShape(ShapeUnder(rules, l), DiameterUnder(rules, l), 0, l);
          drillHole();
        }
    }
  }
  if ((OptionVariables.padNames || OptionVariables.signalNamesOnPads) && device.IsScreenMode())
    DrawLabelText(device, NameTextSizeUnder(rules), cRotation(uint16_t(outline.rotation.GetEffectiveAngle())),
                  cx, cy, OptionVariables.padNames ? QStringLiteral("\n") : QString());
  // The masks take shape and diameter from the outer copper layers 1 and 16, widened by the frame,
  // and appear even when layer 17 is hidden.
  if (stop)
    for (int outer : {1, 16}) {
      const int maskLayer = outer == 1 ? 29 : 30;
      if (shown(maskLayer)) {
        const int32_t d = DiameterUnder(rules, outer);
        drawShape(ShapeUnder(rules, outer), d, rules ? rules->GetStopMaskFrame(d) : 0, maskLayer);
      }
    }
  if (shown(44))
    device.Drill(cx, cy, drill, 44, ThroughViaSpan);
  oContact::Draw(device, settings, transformation);
}

// ---- picking and area selection ----

void oPad::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  CollectCentreHit(px, py, picks, drill / 2);
}

// ---- XML ----

void oPad::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // The defaults given here for diameter, shape and first (0, round, off) equal the starting
  // values in ReadXmlPad. They must change together, or an attribute left out would read back as
  // something else.
  writer << "<pad" << XmlStringAttribute("name", name, QLatin1String("")) << m2s("x", x) << m2s("y", y)
         << XmlBoolAttribute("locked", locked, 0) << m2s("drill", drill)
         << XmlCoordinateAttributeDefault("diameter", diameter, 0)
         << XmlEnumAttributeFromTable("shape", shape, PadShapeNames, psRound) << XmlRotationAttribute("rot", rotation)
         << XmlBoolAttribute("stop", stop, 1) << XmlBoolAttribute("thermals", thermals, 1)
         << XmlBoolAttribute("first", first, 0) << "/>\n";
}

void ReadXmlPad(cXmlReadContext& reader, oAny* owner)
{
  auto* pad = new oPad(owner);
  cContactXmlFields fields;
  int32_t diameter = 0, drill = 0;
  int padShape = psRound;
  cRotation rotation;
  bool first = false;
  // Values are gathered in locals first, so the order of the attributes does not matter. Keys not
  // specific to pads go to the reader shared by all contacts, whose result decides whether the key
  // is known.
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("diameter"))
      valid = ParseXmlSize(value, diameter, 64000000);
    else if (key == QLatin1String("drill"))
      valid = ParseXmlSize(value, drill, 64000000);
    else if (key == QLatin1String("shape"))
      valid = ParseXmlEnum(value, PadShapeNames, padShape);
    else if (key == QLatin1String("rot"))
      valid = ParseRotation(value, rotation);
    else if (key == QLatin1String("first"))
      valid = ParseXmlBoolKeeping(value, first);
    else
      return fields.Read(key, value, valid);
    return true;
  });
  reader.SkipXmlElement();
  pad->Set(fields.x, fields.y, diameter, drill, padShape, rotation, fields.name, fields.stop, fields.thermals,
           first);
  // Set has no parameter for the lock, so it is stored separately.
  pad->SetLockedFlag(fields.locked);
  // Inserting comes last because the pad's name is checked against the package's other contacts,
  // and it is known only after Set.
  InsertXmlContact(reader, owner, pad);
}

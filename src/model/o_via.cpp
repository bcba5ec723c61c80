/*
 * Models a via: a drilled hole with copper rings on a run of layers. The stored diameter and shape
 * are only a starting point, since outlines, boxes and drawing pass them through the drawing's
 * design rules for each layer and use them as stored when there are no rules. The packed span
 * decides on which copper layers the via connects, is marked and is drawn. Edits are made as
 * undoable field changes, and property records carry the values to and from the user's side.
 * Ripping up a via may leave an airwire behind, so that its signal stays joined.
 */
#include "model/o_via.h"

#include "autorouter/shapestack.h"
#include "checks/connectivitygraph.h"
#include "checks/designrules.h"
#include "UI/Inspector/PropertySet.h"
#include "cstools.h"
#include "geometry/gridsnap.h"
#include "model/properties.h"
#include "output/drillsymbols.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "kelvoassert.h"
#include "geometry/geomutils.h"
#include "model/picklist.h"
#include "model/o_smd.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include <algorithm>

// Both the writer and the reader go through this table, so a shape keeps its spelling over a round
// trip. The null pointer ends the list.
const char* const ViaShapeNames[] = {"square", "round", "octagon", "long", "offset", nullptr};

void oVia::CopyFrom(const oVia& other)
{
  if (&other != this)
    *this = other;
}

// Plain assignment without undo or notification, as the reader needs for a new via. The locked
// flag is not among the values and has to be set separately.
void oVia::Set(int32_t ax, int32_t ay, int32_t aDiameter, int32_t aDrill, int aShape, cViaSpan aSpan,
               bool aAlwaysStop)
{
  x = ax;
  y = ay;
  diameter = aDiameter;
  drill = aDrill;
  shape = aShape;
  span = aSpan;
  alwaysStop = aAlwaysStop;
}

// Value and mark belong together in this and the next three methods: ApplyPaintRoller acts on a
// field only when Take finds it marked.
void oVia::RecordDiameter(PrimitiveAttributeValues& record, int32_t value)
{
  record.diameter = value;
  record.Mark(pkDiameter);
}

void oVia::RecordDrill(PrimitiveAttributeValues& record, int32_t value)
{
  record.drill = value;
  record.Mark(pkDrill);
}

void oVia::RecordShape(PrimitiveAttributeValues& record, int value)
{
  record.shape = value;
  record.Mark(pkShape);
}

void oVia::RecordSpan(PrimitiveAttributeValues& record, cViaSpan value)
{
  record.viaSpan = value;
  record.Mark(pkVia);
}

// The span packs two layers, each less one: the first in the low four bits, the last in the bits
// above. 0xF0 gives layers 1 to 16, and 0x31 gives layers 2 to 4.
bool oVia::SpansLayer(int layer) const
{
  return layer >= (span & 0x0F) + 1 && layer <= (span >> 4) + 1;
}

// Null when the via is in no drawing or the drawing has no rules. Callers must then fall back to
// the stored values.
const cDesignRules* oVia::GetRules() const
{
  const oDrawing* drawing = GetOwnerDrawing();
  return drawing ? drawing->GetDesignRules() : nullptr;
}

bool oVia::IsMicroVia() const
{
  const cDesignRules* rules = GetRules();
  return rules && rules->IsMicroViaSpan(span, rules->GetSetupLayers(), drill);
}

// Layer 18 stands for the via as the user set it and gives the stored diameter. Other layers get
// what the rules make of drill, diameter and via kind, so the result can differ from the member.
int32_t oVia::GetDiameter(int layer) const
{
  const cDesignRules* rules = GetRules();
  if (layer == 18 || !rules)
    return diameter;
  return rules->GetViaDiameter(layer, drill, diameter, IsMicroVia());
}

int oVia::GetShape(int layer) const
{
  const cDesignRules* rules = GetRules();
  if (layer == 18 || !rules)
    return shape;
  return rules->GetViaShape(layer, shape);
}

// Without rules the limit is 0, so a via with a drill above zero has an opening in the mask even
// when alwaysStop is off.
bool oVia::HasStopMask() const
{
  const cDesignRules* rules = GetRules();
  return alwaysStop || drill > (rules ? rules->mlViaStopLimit : 0);
}

// The mask layers follow the copper at their side: 29 needs the via to reach layer 1, and 30 needs
// it to reach layer 16. A via from layer 2 to 15 is on neither.
bool oVia::IsOnLayer(int layer) const
{
  if (layer >= 1 && layer <= 16)
    return SpansLayer(layer);
  if (layer == 29)
    return HasStopMask() && SpansLayer(1);
  if (layer == 30)
    return HasStopMask() && SpansLayer(16);
  return false;
}

bool oVia::ContainsObject(const oAny* object, bool) const
{
  const oLayer* layerObject = object ? object->ToLayer() : nullptr;
  if (!layerObject)
    return false;
  const int layer = layerObject->GetLayer();
  return layer == 18 || layer == 44 || ((layer == 29 || layer == 30) && HasStopMask());
}

// The point must hit the centre exactly, with no tolerance. Layer 19 connects whatever the span
// is.
bool oVia::ConnectsAt(int32_t px, int32_t py, int layer) const
{
  return px == x && py == y && (layer == 19 || SpansLayer(layer));
}

// Kind 69 is refused while the via is locked. Kinds not listed here are left to the owner, and a
// via without one refuses them.
bool oVia::CanChangeProperty(int kind) const
{
  switch (kind) {
  case 4:
  case 5:
  case 6:
  case 15:
  case 33:
  case 112:
    return true;
  case 69:
    return !locked;
  default:
    return Parent() && Parent()->CanChangeProperty(kind);
  }
}

cLayerSet oVia::GetSupportedProperties() const
{
  return cLayerSet{5, 4, 61, 6, 33, 15, 69, cLayerSet::BSEND};
}

cLayerSet oVia::GetContextCommands() const
{
  return cLayerSet{46, 48, 74, 86, 126, 134, cLayerSet::BSEND};
}

bool oVia::Equals(const oAny* other) const
{
  const oVia* via = other ? other->ToVia() : nullptr;
  return via && via->x == x && via->y == y && via->diameter == diameter && via->drill == drill &&
         via->shape == shape && via->span == span && via->alwaysStop == alwaysStop;
}

void oVia::Exchange(oAny* other)
{
  oVia* via = other ? other->ToVia() : nullptr;
  if (!via || via == this)
    return;
  // The whole state changes places through a copy. The test above for the same object avoids a
  // pointless exchange with itself.
  const oVia saved(*this);
  *this = *via;
  *via = saved;
}

QString oVia::GetInfoText()
{
  const QString owner = Parent() ? Parent()->GetInfoText() : QString();
  return owner + QStringLiteral(", Via: ") + FormatViaSpan(span);
}

// The test is left to the wire, which knows its own ends. Objects other than wires never count as
// connected here.
bool oVia::IsConnectedTo(const oAny* object) const
{
  return object && object->ToWire() && object->IsConnectedTo(this);
}

bool oVia::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  visitor.Visit(this, transformation);
  return true;
}

// ---- changes with undo ----

void oVia::ChangeDiameter(int value)
{
  ChangeFieldUndoable(this, diameter, value);
}

void oVia::ChangeDrill(int value)
{
  ChangeFieldUndoable(this, drill, value);
}

void oVia::ChangeShape(int value)
{
  // Long and offset are pad shapes; a via has no direction to stretch in.
  if (value != psLong && value != psOffset)
    ChangeFieldUndoable(this, shape, value);
}

void oVia::ChangeStop(bool on)
{
  ChangeFieldUndoable(this, alwaysStop, on);
}

// The new span can take the via off some layers and put it on others, so MatchLayerOf must run
// after the change.
void oVia::ChangeViaLength(int value)
{
  ChangeFieldUndoable(this, span, cViaSpan(value));
  MatchLayerOf(this);
}

bool oVia::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

void oVia::TransformUndoable(const cTransformation& transformation, bool)
{
  ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
}

// Only the centre moves. Drill and diameter stay as they are, even under a transformation that
// scales. A null transformation changes nothing and still counts as success.
bool oVia::Transform(const cTransformation* transformation)
{
  if (transformation)
    transformation->TransformPoint(x, y);
  return true;
}

// Works only on a via of a signal, and a locked via stays. The connections are collected while the
// via is still in place, and its removal from the signal is the last step, after the redraw and
// the notification that still need it.
bool oVia::Ripup()
{
  const bool SignalObject = Parent() && Parent()->ToSignal();
  if (!KELVO_ASSERT(SignalObject))
    return false;
  if (locked)
    return false;
  oSignal* signal = Parent()->ToSignal();
  const int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
  std::vector<oAny*> connections;
  signal->GetConnectivityGraph().CollectObjectsAt(x, y, first, connections);
  // With fewer than two objects at this point there is nothing left to hold together, so no
  // airwire is added.
  if (connections.size() >= 2) {
    // A zero-length airwire over the via's layers keeps the pieces that met here
    // connected; marked at its point, it follows a drag of what the via was part of.
    auto* airwire = new oWire();
    airwire->Set(x, y, x, y, 0, WireKinds::UnroutedLayer, 0);
    airwire->extent = span;
    signal->Add(airwire);
    uint8_t outFlag = 0;
    airwire->MarkAtPoint(x, y, cLayerSet{WireKinds::UnroutedLayer, first, last, cLayerSet::BSEND}, false, 0,
                         outFlag);
  }
  Redraw(IdentityTransformation, GetDrawWindow());
  NotifyChanged(this);
  Parent()->RemoveChild(this);
  return true;
}

// ---- geometry ----

cBox oVia::RingBox(int32_t start) const
{
  // The rules give one ring to the outer layers and one to all inner layers, so one layer
  // of each kind in the span gives every diameter there is. Every board box of a via asks
  // for this while a board loads, hence the single look-up of the rules and the via kind.
  const cDesignRules* rules = GetRules();
  const bool microVia = rules && rules->IsMicroViaSpan(span, rules->GetSetupLayers(), drill);
  const auto diameterOn = [&](int layer) {
    return rules ? rules->GetViaDiameter(layer, drill, diameter, microVia) : diameter;
  };
  const int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
  int32_t m = start;
  // Layers 1 and 16 are the outer ones, so reaching either is enough. For layers 2 to 3 this is
  // false, and only the inner diameter is asked for.
  const bool outer = first <= 1 || last >= 16;
  const int32_t outerDiameter = outer ? diameterOn(1) : 0;
  if (outer)
    m = std::max(m, outerDiameter);
  // True when the span has a layer between 2 and 15. For layers 1 to 2 both sides give 2, so the
  // inner ring counts besides the outer one.
  if (std::max(first, 2) <= std::min(last, 15))
    m = std::max(m, diameterOn(2));
  // This is the test of HasStopMask, repeated to use the rules already at hand. The frame lies on
  // both sides: an outer ring of 600000 with a frame of 100000 makes the width 800000.
  if (outer && (alwaysStop || drill > (rules ? rules->mlViaStopLimit : 0)))
    m = std::max(m, outerDiameter + 2 * (rules ? rules->GetStopMaskFrame(outerDiameter) : 0));
  return cBox(x - m / 2, y - m / 2, x + m / 2, y + m / 2);
}

// Drill symbols have a size of their own and can be larger than the rings of a small via, so the
// box must cover them too.
cBox oVia::GetBoundingBox() const
{
  return RingBox(std::max(drill, DrillSymbols.diameter + DrillSymbols.width));
}

// Covers copper and mask only, without the drill symbol, so it can be smaller than the bounding
// box.
cBox oVia::GetExtent() const
{
  return RingBox(0);
}

// Sets the outline of the via on one layer, grown by extension on all sides. False means that
// there is no outline: the span misses the layer, the mask has no opening there, or the shape is
// not square, octagon or round.
bool oVia::AddToPolygonCalculator(cContour& calculator, int extension, int layer, int options) const
{
  const int mode = GetOutlineToleranceMode(options);
  // Layer 20 gets the hole itself, so neither ring diameter nor span matters.
  if (layer == 20) {
    calculator.SetCircle(x, y, drill + 2 * extension, mode);
    return true;
  }
  // No copper on the layers the via does not join.
  if (layer >= 1 && layer <= 16 && !SpansLayer(layer))
    return false;
  int32_t c = GetDiameter(layer);
  if (layer == 29 || layer == 30) {
    // A mask opening belongs to the copper at its side, so both the span test and the frame width
    // are taken from layer 1 or 16.
    const int copper = layer == 29 ? 1 : 16;
    if (!HasStopMask() || !SpansLayer(copper))
      return false;
    const cDesignRules* rules = GetRules();
    c += 2 * (rules ? rules->GetStopMaskFrame(GetDiameter(copper)) : 0);
  }
  switch (GetShape(layer)) {
  case psSquare:
    calculator.SetTransformedShape(x, y, c, c, extension, 0, IdentityTransformation, mode);
    return true;
  case psOctagon:
    calculator.SetPadShape(x, y, c, extension, cRotation(), mode);
    return true;
  case psRound:
    if (options & 1)
      calculator.SetCircleShape(x, y, c + 2 * extension);
    else
      calculator.SetCircle(x, y, c + 2 * extension, mode);
    return true;
  default:
    return false;
  }
}

void oVia::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The owner goes first, so where both fill the same field, the via's own value stands.
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.x1 = x, record.y1 = y;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.diameter = diameter;
  record.Mark(pkDiameter);
  record.drill = drill;
  record.Mark(pkDrill);
  record.shape = shape;
  record.Mark(pkShape);
  record.stop = alwaysStop;
  record.Mark(pkStop);
  record.viaSpan = span;
  record.Mark(pkVia);
  const cDesignRules* rules = GetRules();
  // The diameters after the rules are formatted as text, which a brief request is spared. Rules
  // are only found through the owning drawing, so GetOwnerDrawing cannot be null here.
  if (!brief && rules) {
    cGridSnap snap;
    snap.SetFromGrid(GetOwnerDrawing()->GetGrid());
    const bool micro = IsMicroVia();
    // Layer 1 stands for both outer layers and layer 2 for all inner ones, as in RingBox.
    record.viaOuterDiameter = snap.FormatUnitValue(int32_t(rules->GetViaDiameter(1, drill, diameter, micro)));
    record.viaInnerDiameter = snap.FormatUnitValue(int32_t(rules->GetViaDiameter(2, drill, diameter, micro)));
    record.Mark(pkViaDiameters);
  }
  record.locked = IsLocked();
  record.Mark(pkLocked);
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

// The owner takes its share of the record first, then the via applies each marked field as an
// undoable change of its own. A failed placement does not stop the fields after it or take back
// those before it; it only makes the result false.
bool oVia::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  const bool ownerResult = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkDiameter))
    ChangeDiameter(record.diameter);
  if (record.Take(pkDrill))
    ChangeDrill(record.drill);
  if (record.Take(pkShape))
    ChangeShape(record.shape);
  if (record.Take(pkStop))
    ChangeStop(record.stop);
  if (record.Take(pkVia))
    ChangeViaLength(record.viaSpan);
  bool placed = true;
  if (record.Take(pkPosition)) {
    cRotation upright;
    placed = PlaceTransformed(upright, record.x1, record.y1, record.dx1, record.dy1,
                              true, nullptr);
  }
  // Comes after the placement, so the move is made under the lock state the via had before.
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return ownerResult && placed;
}

// Builds the ring-shaped gap between via and polygon, with a cross cut out for the spokes. Null
// means no thermal: the rules do not want one for vias, or no outline could be made on this layer.
// The caller owns the returned contour.
cContour* oVia::GetThermalShape(int width, int layer, int32_t& spoke, const oContainer*,
                                const cTransformation&) const
{
  const cDesignRules* rules = GetRules();
  if (!rules || !rules->slThermalsForVias)
    return nullptr;
  if (width < 11)
    width = 10;
  tContourList area(NewContour(16384));
  if (!area || !AddToPolygonCalculator(*area, rules->slThermalIsolate + width / 2, layer, -2))
    return nullptr;
  // Limits the spoke to what the hole leaves, but never below 10. With drill 600 and width 200, h
  // is 100, so t is 100 and spoke becomes 110. With drill 300, h is negative and t is 10.
  const int32_t h = drill / 2 - width;
  const int32_t t = h < 10 ? 10 : std::min(int32_t(width), h);
  // The outline is one diameter plus twice the isolation plus the width across. Twice the diameter
  // and 2 more make the cross longer than that, so its arms cut right through.
  const int32_t length = width + 2 * GetDiameter(layer) + 2 * rules->slThermalIsolate + 2;
  tContourList rest = CutCross(area.get(), x, y, t, length, cRotation());
  if (!rest)
    return nullptr;
  spoke = t + 10;
  return rest.release();
}

// Width 0 counts as 10, so the inner points lie close to the centre: at drill 600 the offset is 10
// / 2 + 10 = 15.
bool oVia::GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int layer) const
{
  int32_t cx, cy, length;
  return GetThermalSpokePoint(state, px, py, 0, layer, cx, cy, length);
}

// Steps through nine points, one for each call, with state as the counter. State 1 gives the
// centre, 2 to 5 the four points on the ring's edge, and 6 to 9 four points near the centre. The
// ninth sets state to 0 but still returns true; a call with state 0 returns false.
bool oVia::GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int width, int layer, int32_t& cx,
                                int32_t& cy, int32_t& length) const
{
  // Returns before state is touched, so a caller must end its loop on the result and not on the
  // counter.
  if (!SpansLayer(layer))
    return false;
  const int32_t d = GetDiameter(layer);
  const int s = state;
  int32_t f = 0;
  if (s >= 2 && s <= 5) {
    f = d / 2;
  } else if (s >= 6) {
    const int32_t w = width < 11 ? 10 : width;
    const int32_t h = drill / 2 - w;
    // The same width limit as in GetThermalShape, halved and moved out by 10. Drill 600 and width
    // 200 give 100 / 2 + 10 = 60.
    f = (h < 10 ? 10 : std::min(w, h)) / 2 + 10;
  }
  px = x;
  py = y;
  ++state;
  switch (s) {
  case 1:
    break;
  case 2:
  case 6:
    px += f;
    break;
  case 3:
  case 7:
    py += f;
    break;
  case 4:
  case 8:
    px -= f;
    break;
  case 5:
    py -= f;
    break;
  case 9:
    py -= f;
    state = 0;
    break;
  default:
    state = 0;
    return false;
  }
  cx = x;
  cy = y;
  length = d / 2;
  return true;
}

// ---- drawing ----

void oVia::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  int32_t cx = x, cy = y;
  // A locked via stays in place while a selection around it is dragged.
  if (!locked || LockOverrideCount > 0)
    transformation.TransformPoint(cx, cy);
  // Leaves early for a via outside the visible area. The margin on top of the larger of drill and
  // diameter keeps a via near the edge from being dropped.
  if (device.IsScreenMode() && !device.IsCircleVisible(cx, cy, 812800 + std::max(drill, GetDiameter(18))))
    return;
  const bool layerPasses = device.layerPasses && settings && settings->layerPass;
  const cLayerInfo* table = settings ? &settings->layerInfo : nullptr;
  const auto shown = [table](int l) { return !table || table->IsShown(l); };
  // Both bits of 0x06 must be set; a flag value of 0x02 or 0x04 alone is not enough. Without
  // settings every layer counts as displayed.
  const auto activeAndDisplayed = [table](int l) { return !table || (table->flags[l] & 0x06) == 0x06; };
  const auto drillMarker = [&] {
    if (device.drillMarkers)
      device.DrawMarker(cx, cy, drill, IdentityTransformation);
  };
  const cDesignRules* rules = GetRules();
  const int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
  // A via read with a pad shape (long, offset) is drawn stretched as such a pad would be.
  const cShapeStack stretch(true, rules ? rules->psElongationLong : 100, rules ? rules->psElongationOffset : 100);
  if (shown(18)) {
    if (layerPasses && device.IsPadsAfterCopper()) {
      // The copper passes drew the rings; this pass only punches the hole.
      device.Point(cx, cy, drill, 18);
    } else if (layerPasses && device.IsScreen() && (settings->passLayer == 17 || settings->passLayer == 18)) {
      // The pass after the copper layers marks the drill on top of the rings drawn
      // before.
      device.DrawMarker(cx, cy, drill, IdentityTransformation);
    } else if (table && table->colour[18] == 0) {
      // Layer 18 has no colour, so each ring is drawn on its own copper layer. With layer passes,
      // only the layer of the present pass gets its ring.
      for (int l = first; l <= last; ++l)
        if ((!layerPasses || l == settings->passLayer) && activeAndDisplayed(l)) {
          const int ringShape = GetShape(l);
          const int32_t ring = GetDiameter(l);
          DrawPadShape(device, ringShape, cx, cy, ring, 0, cRotation(), uint16_t(l),
                       stretch.GetElongation(ringShape, ring));
          drillMarker();
        }
    } else {
      const bool merge = device.mode == 3 || (table && table->fill[18] != 1);
      cShapeStack stack(merge, rules ? rules->psElongationLong : 100, rules ? rules->psElongationOffset : 100);
      if (IsValidViaSpan(span)) {
        // The rules know one ring for the outer and one for the inner layers, so a few layers
        // stand for the whole span: 1 to 16 is sampled at 1, 2 and 16, and 3 to 5 at 3 and 5.
        std::vector<int> samples{first};
        if (first == 1 && last >= 2)
          samples.push_back(2);
        if (last != first)
          samples.push_back(last);
        for (int l : samples)
          if (activeAndDisplayed(l))
            stack.Add(GetShape(l), GetDiameter(l));
        bool copperShown = false;
        for (int l = 1; l <= 16 && device.mode == 3; ++l)
          copperShown = copperShown || activeAndDisplayed(l);
        // When none of the sampled layers is displayed, all layers of the span are used so that
        // the via does not vanish. In mode 3 this happens only if no copper layer at all is
        // displayed; otherwise a via without displayed rings is left out.
        if (stack.IsEmpty() && !copperShown)
          for (int l = first; l <= last; ++l)
            stack.Add(GetShape(l), GetDiameter(l));
      }
      for (int shape, size; ShapeStackNext(stack, shape, size);)
        DrawPadShape(device, shape, cx, cy, size, 0, cRotation(), 18, stack.GetElongation(shape, size));
      if (!stack.IsEmpty())
        drillMarker();
    }
    if (OptionVariables.viaLength && device.IsScreenMode()) {
      const int32_t outer = GetDiameter(1);
      // On a locked via the text moves down by its own height, a quarter of the outer diameter,
      // and leaves the centre free.
      const int32_t textY = locked ? cy - outer / 4 : cy;
      QColor color;
      device.GetLayerColor(color, 21);
      device.TextColored(outer / 4, 8, 1, cTransformation(cRotation(), cx, textY), FormatViaSpan(span), 21,
                         alCenter, 0, color);
    }
  }
  if (HasStopMask()) {
    // Each side is drawn only if the via reaches it: a via from layer 1 to 8 gets its opening on
    // layer 29 and none on layer 30.
    for (int outer : {1, 16}) {
      const int maskLayer = outer == 1 ? 29 : 30;
      if (shown(maskLayer) && SpansLayer(outer)) {
        const int32_t d = GetDiameter(outer);
        const int maskShape = GetShape(outer);
        DrawPadShape(device, maskShape, cx, cy, d, rules ? rules->GetStopMaskFrame(d) : 0, cRotation(),
                     uint16_t(maskLayer), stretch.GetElongation(maskShape, d));
      }
    }
  }
  if (shown(44))
    device.Drill(cx, cy, drill, 44, span);
}

// The first entry of the device's object filter hides vias as a whole. Otherwise the general rule
// decides.
bool oVia::IsHidden(AnyPlotDevice& device) const
{
  if (device.objectFilter[0])
    return true;
  return oAny::IsHidden(device);
}

// ---- XML ----

void oVia::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<via" << m2s("x", x) << m2s("y", y);
  // A via without a span leaves the attribute out, so that it reads back spanning
  // nothing instead of the layers its empty span byte would spell.
  if (IsValidViaSpan(span))
    writer << XmlStringAttribute("extent", FormatViaSpan(span));
  writer << m2s("drill", drill) << XmlCoordinateAttributeDefault("diameter", diameter, 0)
         << XmlEnumAttributeFromTable("shape", shape, ViaShapeNames, psRound)
         << XmlBoolAttribute("alwaysstop", alwaysStop, 0);
  // Attributes that the writer has to omit are left out. For those written, SetUsed records that
  // the file makes use of them.
  if (!writer.Omits(xoLocked) && locked) {
    writer << XmlBoolAttribute("locked", locked, 0);
    writer.SetUsed(xuLocked);
  }
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

namespace ViaDetail {

// The span of an extent text. A board's vias name few spans, each thousands of times:
// the last text this thread read is kept with its span for the next via.
cViaSpan ParseExtent(const QString& text)
{
  // Forces the first text of a thread to be parsed, since lastText holds nothing read yet.
  thread_local bool known = false;
  thread_local QString lastText;
  thread_local cViaSpan lastSpan = InvalidViaSpan;
  if (!known || text != lastText) {
    lastSpan = ParseViaSpan(text);
    // A copy of its own: the text read is a buffer the reader writes the next value into.
    lastText = QString(text.constData(), text.size());
    known = true;
  }
  return lastSpan;
}

} // namespace ViaDetail

// The attributes are gathered in local variables with defaults and put into the via together,
// whatever their order in the tag. A missing attribute keeps its default, and the via is inserted
// even if some attribute was invalid.
void ReadXmlVia(cXmlReadContext& reader, oAny* owner)
{
  auto* via = new oVia(owner);
  int32_t x = 0, y = 0, diameter = 0, drill = 0;
  int shape = psRound;
  cViaSpan span = InvalidViaSpan;
  bool alwaysStop = false, locked = false;
  QString groupRefs;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (IsXmlName(key, "x")) {
      valid = ParseXmlPosition(value, x);
    } else if (IsXmlName(key, "y")) {
      valid = ParseXmlPosition(value, y);
    } else if (IsXmlName(key, "diameter")) {
      valid = ParseXmlSize(value, diameter, 64000000);
    } else if (IsXmlName(key, "drill")) {
      valid = ParseXmlSize(value, drill, 64000000);
    } else if (IsXmlName(key, "shape")) {
      valid = ParseXmlEnum(value, ViaShapeNames, shape);
    } else if (IsXmlName(key, "extent")) {
      const cViaSpan parsed = ViaDetail::ParseExtent(value);
      // A bad extent leaves span at InvalidViaSpan, which WriteXml in turn leaves out.
      valid = IsValidViaSpan(parsed);
      if (valid)
        span = parsed;
    } else if (IsXmlName(key, "alwaysstop")) {
      valid = ParseXmlBoolKeeping(value, alwaysStop);
    } else if (IsXmlName(key, "locked")) {
      valid = ParseXmlBoolKeeping(value, locked);
    } else if (IsXmlName(key, "grouprefs")) {
      valid = ParseXmlString(value, groupRefs);
    } else {
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
  via->Set(x, y, diameter, drill, shape, span, alwaysStop);
  via->SetLockedFlag(locked);
  via->SetGroupRefsFromNamesAfterLoad(groupRefs);
  owner->Insert(via);
}

// ---- picking and area selection ----

bool oVia::MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                       uint8_t& outFlag)
{
  // Marking goes on to the owner below, which can come back to this via. The flag set before that
  // call ends the recursion here.
  if (HasFlags(ofMarkedInside))
    return false;
  if (!HasFlags(ofMarked) && !selectedOnly) {
    if (px != x || py != y || !layers.Contains(18))
      return false;
    bool shared = false;
    for (int l = (span & 0x0F) + 1; l <= (span >> 4) + 1 && !shared; ++l)
      shared = layers.Contains(l);
    if (!shared)
      return false;
  }
  SetFlags(ofMarkedInside | ofPointMarks);
  // The wire ends that meet at the via on its layers, and the airwires there, follow it.
  if (oAny* owner = Parent()) {
    // Only layers the via joins are passed on, plus 19 for the airwires. A wire that ends at the
    // same point on a copper layer outside the span stays where it is.
    cLayerSet own;
    own.Insert(19);
    for (int l = (span & 0x0F) + 1; l <= (span >> 4) + 1; ++l)
      own.Insert(l);
    owner->MarkAtPoint(x, y, own, false, options, outFlag);
  }
  return true;
}

// Matters only when layer 18 has no colour and rings are drawn layer by layer. The via is then
// hidden unless a layer of its span has all four low flag bits set. Null layerFlags stands for the
// flags of the drawing settings.
bool oVia::HiddenInPerLayerView(const uint8_t* layerFlags) const
{
  const cDrawingSettings* settings = GetDrawingSettings();
  if (!settings || settings->layerInfo.colour[18] != 0)
    return false;
  if (!layerFlags)
    layerFlags = settings->layerInfo.flags;
  for (int l = (span & 0x0F) + 1; l <= (span >> 4) + 1; ++l)
    if ((layerFlags[l] & 0x0F) == 0x0F)
      return false;
  return true;
}

// The distance to the centre is scaled by half the drill, so the pick is judged relative to the
// size of the hole. A via that the layer view hides cannot be picked.
void oVia::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this) || HiddenInPerLayerView(nullptr))
    return;
  const int32_t distance = int32_t(VectorLength(double(px) - x, double(py) - y));
  picks.Add(this, ScalePickDistance(distance, drill / 2));
}

uint32_t oVia::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                               const uint8_t* layerFlags, bool keep)
{
  // A hidden via must not stay selected unseen, so its flag is cleared unless the caller wants to
  // keep earlier selections.
  if (HiddenInPerLayerView(layerFlags)) {
    if (!keep)
      ClearFlags(ofSelected);
    return 0;
  }
  // The centre alone decides: a via whose ring reaches into the area but whose centre lies outside
  // is not selected.
  return SelectPointInPolygon(this, x, y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

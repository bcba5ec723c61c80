// Automatic vias: where a wire end of a signal meets copper of the same signal on other
// layers, the via type of the layer setup that joins them is placed, and a via that no
// longer joins anything goes.
#include "model/o_signalvias.h"

#include "model/o_signal.h"

#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "kelvorc.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "geometry/geomutils.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include <array>

namespace SignalVias {

int FirstLayer(cViaSpan span)
{
  return (span & 0x0F) + 1;
}

int LastLayer(cViaSpan span)
{
  return (span >> 4) + 1;
}

cViaSpan OneLayer(int layer)
{
  return MakeViaSpan(layer - 1, layer - 1);
}

// The contact of one of the signal's references that lies exactly at the point: a pad
// for layer 17, an SMD on its own layer.
const oContact* ContactAt(const oSignal* signal, int32_t x, int32_t y, int layer)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      if (const oContact* contact = reference->GetContact()) {
        int32_t cx, cy;
        contact->GetCenter(cx, cy);
        if (cx == x && cy == y && reference->GetLayer() == layer)
          return contact;
      }
  return nullptr;
}

// Whether a pour of the signal on the layer covers the point: a via there joins that
// copper even though no wire ends at it.
bool PourCovers(const oSignal* signal, int32_t x, int32_t y, int layer)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oPolygon* polygon = child->ToPolygon())
      if (polygon->layer == layer && polygon->pour != ppCutout) {
        const tContourList outline = polygon->GetContour(nullptr);
        if (outline && PointInPolygon(x, y, outline.get()))
          return true;
      }
  return false;
}

const cDesignRules* RulesOf(const oAny* object)
{
  const oDrawing* drawing = object->GetOwnerDrawing();
  return drawing ? drawing->GetDesignRules() : nullptr;
}

// Whether a move is placing what it carried, and whether it turned wires to the other
// side. Main thread only, as every change of a drawing.
enum eMovePlacement { mpNone, mpKeepVias, mpLayersChanged };
eMovePlacement MovePlacement = mpNone;

} // namespace SignalVias

cMoveViaPlacement::cMoveViaPlacement(bool layersChanged) : m_previous(SignalVias::MovePlacement)
{
  SignalVias::MovePlacement = layersChanged ? SignalVias::mpLayersChanged : SignalVias::mpKeepVias;
}

cMoveViaPlacement::~cMoveViaPlacement()
{
  SignalVias::MovePlacement = SignalVias::eMovePlacement(m_previous);
}

bool cMoveViaPlacement::RemovesVias()
{
  return SignalVias::MovePlacement != SignalVias::mpKeepVias;
}

bool oSignal::FindViaSpan(int32_t x, int32_t y, int layer, cViaSpan& oldSpan, cViaSpan& newSpan, bool& viaInPad)
{
  using namespace SignalVias;
  oldSpan = newSpan = InvalidViaSpan;
  viaInPad = false;
  if (layer < 1 || layer > 16)
    return false;
  // A through-hole pad joins every layer already.
  if (ContactAt(this, x, y, 17))
    return true;
  const cDrawingSettings* settings = GetDrawingSettings();
  std::array<cViaSpan, 17> reach;
  reach.fill(InvalidViaSpan);
  cLayerSet wired;
  bool found = false;
  bool joined = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oWire* wire = child->ToWire();
    if (!wire || wire->layer < 1 || wire->layer > 16 || wire->GetDistanceTo(x, y) != 0)
      continue;
    if (settings && !(settings->GetLayerInfo().flags[wire->layer] & 0x0F))
      continue;
    if (wire->layer == layer && wired.Contains(layer)) {
      joined = true;
      continue;
    }
    reach[size_t(wire->layer)] = OneLayer(wire->layer);
    wired.Insert(wire->layer);
    found = true;
  }
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oVia* via = child->ToVia();
    int32_t cx, cy;
    if (!via || (via->GetCenter(cx, cy), cx != x || cy != y))
      continue;
    found = true;
    const cViaSpan span = via->GetSpan();
    if (!IsValidViaSpan(span))
      continue;
    if (via->SpansLayer(layer))
      joined = true;
    for (int l = FirstLayer(span); l <= LastLayer(span); ++l)
      reach[size_t(l)] = span;
  }
  bool smdOn[17] = {};
  for (const int side : {1, 16}) {
    const oContact* contact = ContactAt(this, x, y, side);
    if (!contact || !contact->ToSmd())
      continue;
    smdOn[side] = true;
    wired.Insert(side);
    reach[size_t(side)] = OneLayer(side);
    found = true;
    if (side == layer)
      joined = true;
  }

  if (!joined) {
    if (!found)
      return true;
    const cDesignRules* rules = RulesOf(this);
    const oBoard* board = Parent() ? Parent()->ToBoard() : nullptr;
    int best = 99;
    for (const int direction : {1, -1}) {
      int reached = 0;
      for (int l = layer + direction; l >= 1 && l <= 16; l += direction)
        if (IsValidViaSpan(reach[size_t(l)])) {
          reached = l;
          break;
        }
      if (!reached || !settings)
        continue;
      const cViaSpan far = reach[size_t(reached)];
      const int target = direction > 0 ? LastLayer(far) : FirstLayer(far);
      for (int k = 0; k < 16; ++k) {
        const cViaSpan candidate = GetViaSpanEntry(settings->viaSpans, layer, target, k);
        if (!IsValidViaSpan(candidate))
          break;
        const int end = direction > 0 ? LastLayer(candidate) : FirstLayer(candidate);
        const cViaSpan atEnd = reach[size_t(end)];
        if (IsValidViaSpan(atEnd) && (direction > 0 ? LastLayer(atEnd) : FirstLayer(atEnd)) != end)
          continue;
        int added = 0;
        cLayerSet check;
        for (int l = FirstLayer(candidate); l <= LastLayer(candidate); ++l)
          if (!IsValidViaSpan(reach[size_t(l)])) {
            ++added;
            if (l != layer)
              check.Insert(l);
          }
        const bool inPad = (smdOn[1] && FirstLayer(candidate) == 1) || (smdOn[16] && LastLayer(candidate) == 16);
        if (added >= best)
          continue;
        if (inPad && !(rules && rules->IsMicroViaSpan(candidate, settings->copperLayers, 0)))
          continue;
        if (added != 0 && board) {
          if (board->FindSignalAt(x, y, check, nullptr))
            continue;
          if ((check.Contains(1) || check.Contains(16)) && board->FindContactAt(nullptr, x, y, check))
            continue;
        }
        newSpan = candidate;
        viaInPad = inPad;
        best = added;
      }
    }
    if (IsValidViaSpan(newSpan)) {
      oldSpan = newSpan;
      return true;
    }
  }
  const cViaSpan here = reach[size_t(layer)];
  if (!IsValidViaSpan(here) || FirstLayer(here) == LastLayer(here))
    return false;
  int carried = 0;
  for (int l = FirstLayer(here); l <= LastLayer(here); ++l)
    if (wired.Contains(l) || PourCovers(this, x, y, l))
      ++carried;
  // A via of which at most one layer carries copper here joins nothing; a pour of the
  // signal that covers it is copper it joins.
  if (carried <= 1) {
    oldSpan = here;
    return true;
  }
  return false;
}

oVia* oSignal::CreateVia(int32_t x, int32_t y, cViaSpan oldSpan, cViaSpan newSpan, bool viaInPad, int32_t drill)
{
  if (IsValidViaSpan(oldSpan)) {
    std::vector<oAny*> vias;
    for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oVia* via = child->ToVia()) {
        int32_t cx, cy;
        via->GetCenter(cx, cy);
        if (cx == x && cy == y && ViaSpanOverlap(via->GetSpan(), oldSpan) != 0) {
          // A locked via keeps its place and its span: nothing here replaces it, and no
          // second via goes on top of it.
          if (via->IsLocked())
            return nullptr;
          vias.push_back(child);
        }
      }
    for (oAny* via : vias) {
      via->Redraw(IdentityTransformation, nullptr);
      RemoveChild(via, true);
    }
  }
  if (!IsValidViaSpan(newSpan))
    return nullptr;
  const cDrawingSettings* settings = GetDrawingSettings();
  const cDesignRules* rules = SignalVias::RulesOf(this);
  int32_t diameter = settings ? GetParameterListValue(settings->viaDiameter, 0) : 0;
  if (diameter < 0)
    diameter = 0;
  int32_t viaDrill = drill;
  if (viaInPad && rules)
    viaDrill = rules->msMicroVia;
  else if (viaDrill == 0 && settings)
    viaDrill = std::max(GetParameterListValue(settings->viaDrill, 0), 0);
  auto* via = new oVia();
  via->Set(x, y, diameter, viaDrill, settings ? settings->viaShape : 1, newSpan, false);
  Add(via);
  via->Redraw(IdentityTransformation, nullptr);
  cLayerSet layers;
  layers.InsertRange(1, 255);
  SplitWiresAt(layers, x, y, 0);
  return via;
}

void oSignal::PlaceViasAtWireEnds(oAny* object)
{
  const oWire* wire = object ? object->ToWire() : nullptr;
  if (!wire)
    return;
  const int layer = wire->layer;
  const tPoint ends[2] = {wire->OneEnd(), wire->OtherEnd()};
  // A move's wire ends only take the vias they ask for, with the settings' drill.
  const bool keepVias = !cMoveViaPlacement::RemovesVias();
  int32_t drill = 0;
  if (!keepVias && KelvoRc.GetInt(QStringLiteral("Option.AutoSetRouteWidthAndDrill"), 0, true) != 0)
    if (const cDesignRules* rules = SignalVias::RulesOf(this))
      drill = rules->GetMinDrill(netClass);
  for (const tPoint& end : ends) {
    cViaSpan oldSpan, newSpan;
    bool viaInPad;
    if (FindViaSpan(end.x, end.y, layer, oldSpan, newSpan, viaInPad) &&
        (!keepVias || IsValidViaSpan(newSpan)))
      CreateVia(end.x, end.y, oldSpan, newSpan, viaInPad, drill);
  }
  Optimize(AllLayers);
}

bool oSignal::ApplyConnections(oAny* object)
{
  if (object && object != this && object->Parent() == this)
    PlaceViasAtWireEnds(object);
  return oBounded::ApplyConnections(object);
}

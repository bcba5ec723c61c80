#include "routing/d_diffpairroute.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"

namespace DiffPairRouteDetail {

// Objects of the partner this far from the click or farther never pair with it.
constexpr int64_t PartnerReach = 1280000000;

tPoint NearerEnd(const oWire* wire, tPoint point)
{
  return wire->IsNearerToSecondEnd(point) ? wire->OtherEnd() : wire->OneEnd();
}

oSignal* PartnerOf(const oAny* object)
{
  const oSignal* signal = object ? object->Signal() : nullptr;
  return signal ? signal->GetDiffPairPartner() : nullptr;
}


} // namespace DiffPairRouteDetail

using namespace DiffPairRouteDetail;

cCmdDiffPairRoute::cCmdDiffPairRoute()
{
}

cCmdDiffPairRoute::~cCmdDiffPairRoute()
{
  HideDiffPairSignals();
  diffPairSignals.Clear();
}

// ---------------------------------------------------------------------------------
// The bundle route's slots

int32_t cCmdDiffPairRoute::GetInitialSpacing()
{
  INTERACTIVE_ROUTE_CHECK(theRoutes.size() == 2, "theRoutes.size() == 2");
  // Over the one pair of routes a pair has, the bundle's largest class clearance is the
  // pair's own.
  return GetMinSpacing();
}

// A pair keeps the spacing its class gives; the words are accepted and the bundle is
// only recomputed at the cursor.
void cCmdDiffPairRoute::SetMinSpacing() {}
void cCmdDiffPairRoute::DecSpacing() {}
void cCmdDiffPairRoute::IncSpacing() {}

int cCmdDiffPairRoute::GetViaPattern()
{
  // The two vias of a pair stand side by side across the direction of travel, whatever
  // the drawing's via pattern says.
  return 0;
}

bool cCmdDiffPairRoute::GetZoneBend(bool firstHalf)
{
  return !firstHalf;
}

// ---------------------------------------------------------------------------------
// The command

cCommand::eCommandState cCmdDiffPairRoute::Start()
{
  ShowDiffPairSignals();
  // The message only informs: its state is not returned, so the command stays, with
  // nothing highlighted.
  if (diffPairSignals.Empty())
    Error(TR("The design has no differential pair signals."));
  return cCmdMultiRoute::Start();
}

bool cCmdDiffPairRoute::RawLeftPress(tPoint point, uint32_t modifiers)
{
  if (IsRouting())
    return cCmdMultiRoute::RawLeftPress(point, modifiers);
  if (!PickPair(point))
    return true;
  HideDiffPairSignals();
  BeginRouting();
  // A pair that cannot be routed leaves the command picking again, where the pair
  // signals are shown.
  if (!IsRouting())
    ShowDiffPairSignals();
  return true;
}

void cCmdDiffPairRoute::UpdatePrompt()
{
  if (IsRouting())
    // The engine's name is a product name and stays as it is in every language.
    SetPrompt(TR("Left-click to place wire (double-click ends wire), Press SPACE to change layers, or Press ENTER "
                 "to complete the route using") +
              QStringLiteral(" Quick Route."));
  else
    SetPrompt(TR("Left-click highlighted object to select differential pair to route"));
}

void cCmdDiffPairRoute::EndRoute()
{
  cCmdMultiRoute::EndRoute();
  ShowDiffPairSignals();
}

// ---------------------------------------------------------------------------------
// Picking the pair

void cCmdDiffPairRoute::ShowDiffPairSignals()
{
  diffPairSignals.Clear();
  oDrawing* drawing = GetDrawing();
  if (oBoard* board = drawing ? drawing->GetBoard() : nullptr)
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* item = it.Current(); it.Next())
      if (oSignal* signal = item->ToSignal())
        if (oSignal* partner = signal->GetDiffPairPartner()) {
          diffPairSignals.Add(signal);
          diffPairSignals.Add(partner);
        }
  if (cDrawWindow* canvas = GetDrawWindow())
    canvas->SetPseudoObject(&diffPairSignals, false, false, IdentityTransformation, false);
}

void cCmdDiffPairRoute::HideDiffPairSignals()
{
  cDrawWindow* canvas = GetDrawWindow();
  if (canvas && canvas->GetPseudoObject() == &diffPairSignals)
    canvas->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
}

bool cCmdDiffPairRoute::PickPair(tPoint point)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !selectedObjects)
    return false;
  ClearPickMarks(drawing);
  return PickPairByAirwire(point) || PickPairByObject(point);
}

bool cCmdDiffPairRoute::PickPairByAirwire(tPoint point)
{
  oAny* found = FindRouteStart(GetDrawing(), point, [](oAny* object) {
    return object->Signal() && object->ToWire() && IsAirWireObject(object) && PartnerOf(object);
  });
  if (!found)
    return false;
  oWire* SelectedAirwire = found->ToWire();
  if (!INTERACTIVE_ROUTE_CHECK(SelectedAirwire, "SelectedAirwire"))
    return false;
  const tPoint end = NearerEnd(SelectedAirwire, point);
  const oSignal* partner = PartnerOf(SelectedAirwire);
  oWire* partnerAirwire = partner ? partner->FindNearestAirwire(end.x, end.y) : nullptr;
  if (!partnerAirwire)
    return false;
  selectedObjects->Add(SelectedAirwire);
  selectedObjects->Add(partnerAirwire);
  return true;
}

bool cCmdDiffPairRoute::PickPairByObject(tPoint point)
{
  oAny* found = FindRouteStart(GetDrawing(), point, [](oAny* object) {
    return object->Signal() && !IsAirWireObject(object) && PartnerOf(object);
  });
  if (!found)
    return false;
  oAny* winner = FindNearestPartnerObject(PartnerOf(found), point);
  if (!winner)
    return false;
  selectedObjects->Add(found);
  selectedObjects->Add(winner);
  return true;
}

oAny* cCmdDiffPairRoute::FindNearestPartnerObject(const oSignal* partner, tPoint point) const
{
  const oDrawing* drawing = GetDrawing();
  if (!partner || !drawing)
    return nullptr;
  const int current = drawing->GetSettings().GetCurrentLayer();
  oAny* nearest = nullptr;
  int64_t best = PartnerReach;
  for (cObjectListIterator it(const_cast<cObjectList&>(partner->GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (child->ToPolygon())
      continue;
    // A pad or SMD is listed in the signal by its reference; the route starts at the
    // contact itself.
    oAny* candidate = child->ToContactRef() ? const_cast<oAny*>(child->GetReferencedContact()) : child;
    if (!candidate || !candidate->IsOnLayer(current))
      continue;
    int64_t distance = 0;
    if (const oWire* wire = candidate->ToWire()) {
      // A wire joined at the end the route would leave from is the middle of a track.
      if (!IsFreeWireEnd(wire, NearerEnd(wire, point)))
        continue;
      distance = wire->GetDistanceTo(point.x, point.y);
    } else {
      int32_t x = 0, y = 0;
      candidate->GetCenter(x, y);
      distance = GetTruncatedDistance(point, tPoint(x, y));
    }
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

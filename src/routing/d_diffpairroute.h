// ROUTEDIFF: routes the two signals of a differential pair together, as a bundle of two
// routes at the pair's net-class clearance. The signals that have a partner are shown
// highlighted; one click on an object of such a signal picks the pair and routing
// begins at once. Everything after the pick is the bundle route's.
#pragma once

#include "model/o_multip.h"
#include "routing/d_multiroute.h"

#include <QString>

#include <cstdint>

class oAny;
class oSignal;
class oWire;

class cCmdDiffPairRoute : public cCmdMultiRoute
{
  Q_OBJECT
public:
  cCmdDiffPairRoute();
  // The highlight leaves the canvas before the bundle route takes its own things down.
  ~cCmdDiffPairRoute() override;

  // ---- The bundle route's slots: a pair keeps its class clearance, its vias side by
  // side, and bends the other way inside the anchors zone.
  int32_t GetInitialSpacing() override;
  void SetMinSpacing() override;
  void DecSpacing() override;
  void IncSpacing() override;
  int GetViaPattern() override;
  bool GetZoneBend(bool firstHalf) override;

  // ---- Overrides of the command
  // Highlights the pair signals, or says that the design has none and goes on all the
  // same; then the bundle route starts.
  eCommandState Start() override;
  // While routing the click of the frame; otherwise the pair at the point is picked and
  // routing begins.
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;
  void UpdatePrompt() override;
  // A new pair can be picked after a route: the highlight comes back.
  void EndRoute() override;

  // ---- Picking the pair
  // The board's signals that have a partner, each followed by its partner, in board
  // order; the canvas highlights them.
  void ShowDiffPairSignals();
  void HideDiffPairSignals();
  // The clicked object and its partner's nearest one join the selection; false, with
  // nothing changed, when the point offers no pair.
  bool PickPair(tPoint point);
  // An airwire of a pair signal at the point, and the partner's airwire nearest to the
  // clicked airwire's end nearer to the point.
  bool PickPairByAirwire(tPoint point);
  // Any other object of a pair signal at the point, and the partner's object on the
  // current layer nearest to the point.
  bool PickPairByObject(tPoint point);
  // The partner's object nearest to the point that a route can start from on the
  // current layer: a contact (for its reference), a via, or a wire whose end nearer to
  // the point is free. Null when there is none.
  oAny* FindNearestPartnerObject(const oSignal* partner, tPoint point) const;

  const oContainer& GetDiffPairSignals() const { return diffPairSignals; }

private:
  // Not owned; shown as the canvas's pseudo object while no pair is being routed.
  oContainer diffPairSignals;
};

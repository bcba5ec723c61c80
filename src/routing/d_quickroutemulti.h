// QROUTEMULTI: lines drawn across pads, vias or wires collect the airwires of their
// signals; a right click, Return or Enter routes all of them in one engine job.
#pragma once

#include "routing/d_quickroute.h"

class cSelectLine;
class oContainer;
class oWire;

class cCmdQuickRouteMulti : public cCmdQuickRoute
{
  Q_OBJECT
public:
  cCmdQuickRouteMulti();
  ~cCmdQuickRouteMulti() override;

  eCommandState Start() override;
  // The first press begins a line, the next one finishes it.
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;
  // A typed point with the right-click mark routes; otherwise the line follows.
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  bool RawRightPress(tPoint point, uint32_t modifiers) override;
  void KeyPress(int key, uint32_t modifiers) override;
  // Escape and a nested command drop the line in progress and the collected airwires.
  void CancelObjectChoice() override;
  bool IsChoosingObject() override;
  void UpdatePrompt() override;

  void BeginSelection(tPoint point);
  void FinishSelection();
  // The airwire and the contacts its copper reaches from either end, which are shown
  // with it.
  void AddAirwireWithEnds(oWire* airWire);
  // Every collected airwire once, in one job; the list is emptied, a line in progress
  // stays.
  void RouteHighlighted();
  void CancelSelection();

  const cSelectLine* GetSelectionTool() const { return selectionTool; }
  const oContainer* GetHighlightedAirwires() const { return highlightedAirwires; }

private:
  void DropHighlightedAirwires();

  cSelectLine* selectionTool = nullptr;
  oContainer* highlightedAirwires = nullptr;
};

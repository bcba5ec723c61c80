// RIPUP: ripup routed tracks to airwires.
#pragma once

#include "commands/commands.h"
#include "model/o_multip.h"

#include <QString>

class cCmdRipup : public cCommand
{
public:
  cCmdRipup();
  eCommandState Start() override;

  // After "Ripup all signals?" answered Yes, turns every routed wire and via of every
  // signal of the board into airwires in one undo step. Whether anything changed.
  bool RipupAllSignals();
  // Drops the calculated fill of the signal polygons on used and visible layers.
  // Whether any polygon lost its fill.
  bool RipupVisiblePolygons();

  // The mode the next pick of RIPUP works in, as the context menu chooses it by the
  // label of its entry: 0 trace, via or polygon, 1 connected copper, 2 connected copper
  // on the same layer, 3 the whole signal.
  static int GetRequestedMode() { return requestedMode; }

private:
  friend void SetRipupModeFromLabel(const QString& label);
  static int requestedMode;
  oContainer m_objects;
};

// Sets RIPUP's mode from the label of the mode's button; other labels leave it.
void SetRipupModeFromLabel(const QString& label);

// ARC: draw an arc. The command draws through the wire command's steps and keeps its
// drawing step for the whole process, so that the arc it carries can follow the
// cursor: the wire reads the step and the centre while it is drawn and dragged.
#pragma once

#include "commands/d_wire.h"

struct cArcDragState {
  // 1 until the start point is placed, 2 while the diameter and centre are defined,
  // 3 while the end point is defined, 0 when no arc is being drawn.
  int phase = 0;
  // The centre of the arc being drawn; set in step 2, read in step 3.
  double centerX = 0;
  double centerY = 0;
};

extern cArcDragState ArcDragState;

class cCmdArc : public cCmdWire
{
public:
  cCmdArc();
};

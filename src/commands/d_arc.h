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

// The mark of the ARC command's temporary wire: in step 2 it shows the whole circle.
constexpr uint32_t ArcCircleFlag = 0x2000;

class cCmdArc : public cCmdWire
{
public:
  cCmdArc();
  ~cCmdArc() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;

  int GetStep() const { return m_step; }

private:
  // The temporary wire as the arc from the start to point 2 about the centre, with the
  // current width, layer, direction and cap.
  void UpdateArc();
  void SetStep(int step);

  int32_t m_x2 = 0;
  int32_t m_y2 = 0;
  double m_centerX = 0;
  double m_centerY = 0;
  int m_step = 0;
};

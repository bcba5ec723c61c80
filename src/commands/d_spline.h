// SPLINE: draw a spline on the Dimension layer of a board. The clicks give the curve's
// start, up to two points it passes through and its end; a click at the last point
// (a double click) ends it early, Escape takes the last point back.
#pragma once

#include "commands/commands.h"

#include <memory>

class oSpline;

class cCmdSpline : public cCommand
{
public:
  cCmdSpline();
  ~cCmdSpline() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void DropInteraction() override;
  void LayerChanged() override;

  // The spline being drawn: clicks fix its through points, the cursor moves the next.
  // Null once it was placed or discarded.
  oSpline* GetSpline() const { return m_spline.get(); }
  int GetPointCount() const { return m_count; }

private:
  // The last point becomes through point number count, in the current width.
  void UpdateSpline();
  // Places the spline, or drops it when all its points lie at one place.
  void FinishSpline();

  std::unique_ptr<oSpline> m_spline;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  int m_count = 0;
};

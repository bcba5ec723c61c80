// CIRCLE: draw a circle. The first click gives the centre, the circle then follows the
// cursor with its radius, and the second click inserts it.
#pragma once

#include "commands/commands.h"

#include <memory>

class oCircle;

class cCmdCircle : public cCommand
{
public:
  cCmdCircle();
  ~cCmdCircle() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;

  // The circle being drawn, or null.
  oCircle* GetCircle() const { return m_circle.get(); }

private:
  // The centre with radius 0, the current width and the current layer.
  void ResetCircle();

  std::unique_ptr<oCircle> m_circle;
  int32_t m_centerX = 0;
  int32_t m_centerY = 0;
};

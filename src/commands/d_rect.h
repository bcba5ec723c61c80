// RECT: draw a rectangle. The first click gives one corner, the opposite corner follows
// the cursor, and the second click inserts the rectangle in the drawing's rotation.
#pragma once

#include "commands/commands.h"

#include <memory>

class oRectangle;

class cCmdRect : public cCommand
{
public:
  cCmdRect();
  ~cCmdRect() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;

  // The rectangle being drawn, or null.
  oRectangle* GetRectangle() const { return m_rectangle.get(); }

private:
  // Spans the rectangle from the first corner to the point, on the current layer and
  // in the current rotation, which loses its mirror and spin.
  void UpdateRectangle(int32_t x, int32_t y);

  std::unique_ptr<oRectangle> m_rectangle;
  int32_t m_firstX = 0;
  int32_t m_firstY = 0;
};

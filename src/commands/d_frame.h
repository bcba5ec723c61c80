// FRAME: draw one drawing frame. Numbers give the columns and rows, border words the
// sides with a border strip; the first click gives one corner, the opposite corner
// follows the cursor, and the second click inserts the frame and ends the command.
#pragma once

#include "commands/commands.h"

#include <memory>

class oFrame;

class cCmdFrame : public cCommand
{
public:
  cCmdFrame();
  ~cCmdFrame() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;

  // The frame being drawn, or null.
  oFrame* GetFrame() const { return m_frame.get(); }

private:
  // Spans the frame from the first corner to the point with the current layer, counts
  // and borders; the point is the corner that follows the cursor.
  void SetGeometry(int32_t x, int32_t y);

  std::unique_ptr<oFrame> m_frame;
  int32_t m_firstX = 0;
  int32_t m_firstY = 0;
  // The border words of the present line, applied together.
  QString m_borderWords;
  bool m_rowsNext = false;
};

// The line-drawing base of the drawing commands.
#pragma once

#include "commands/commands.h"

#include <memory>

class oBend;

class cCmdDrawLine : public cCommand
{
public:
  // autoBend: the bend switches its style as the cursor goes round the start point
  // (WIRE, LINE, NET and BUS).
  explicit cCmdDrawLine(bool autoBend = false);
  ~cCmdDrawLine() override;

  // The bend that turns the template wire into the pieces the drawing gets.
  oBend* GetBend() const { return m_bend.get(); }

private:
  std::unique_ptr<oBend> m_bend;
};

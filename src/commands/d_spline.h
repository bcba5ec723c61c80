// SPLINE: draw a spline.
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

  // The spline being drawn: clicks fix its through points, the cursor moves the next.
  oSpline* GetSpline() const { return m_spline.get(); }

private:
  std::unique_ptr<oSpline> m_spline;
};

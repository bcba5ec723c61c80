#include "commands/d_spline.h"

#include "model/o_spline.h"

cCmdSpline::cCmdSpline() : m_spline(new oSpline) {}

cCmdSpline::~cCmdSpline() = default;

cCommand::eCommandState cCmdSpline::Start()
{
  return NotAvailable();
}

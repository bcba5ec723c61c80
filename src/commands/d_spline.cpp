#include "commands/d_spline.h"

cCmdSpline::cCmdSpline()
{
}

cCommand::eCommandState cCmdSpline::Start()
{
  return NotAvailable();
}

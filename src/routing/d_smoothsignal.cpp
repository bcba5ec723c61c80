#include "routing/d_smoothsignal.h"

cCmdSmoothSignal::cCmdSmoothSignal()
{
}

cCommand::eCommandState cCmdSmoothSignal::Start()
{
  return NotAvailable();
}

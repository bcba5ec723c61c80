#include "routing/d_fanout.h"
#include "kelvoassert.h"

int cCmdFanout::requestedMode = -1;

cCmdFanout::cCmdFanout()
{
}

cCommand::eCommandState cCmdFanout::Start()
{
  return NotAvailable();
}

void SetFanoutModeFromLabel(const QString& label)
{
  if (label == TR("Fanout Device"))
    cCmdFanout::requestedMode = 0;
  else if (label == TR("Fanout Signal"))
    cCmdFanout::requestedMode = 1;
  else
    cCmdFanout::requestedMode = -1;
}

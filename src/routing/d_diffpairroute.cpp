#include "routing/d_diffpairroute.h"

cCmdDiffPairRoute::cCmdDiffPairRoute()
{
}

cCommand::eCommandState cCmdDiffPairRoute::Start()
{
  return NotAvailable();
}

/*
 * Answers FANOUT with NotAvailable as soon as the command starts.
 */
#include "commands/d_fanout.h"

cCmdFanout::cCmdFanout()
{
}

cCommand::eCommandState cCmdFanout::Start()
{
  return NotAvailable();
}

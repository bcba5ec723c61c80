#include "commands/d_busbreakout.h"

cCmdBusBreakout::cCmdBusBreakout(int mode) : m_mode(mode)
{
}

cCommand::eCommandState cCmdBusBreakout::Start()
{
  return NotAvailable();
}

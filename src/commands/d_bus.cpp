#include "commands/d_bus.h"

cCmdBus::cCmdBus(int mode) : m_mode(mode)
{
}

cCommand::eCommandState cCmdBus::Start()
{
  return NotAvailable();
}

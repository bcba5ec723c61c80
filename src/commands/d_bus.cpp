#include "commands/d_bus.h"

const char* const cCmdBus::OptionKeywords[] = {"?", nullptr};

cCmdBus::cCmdBus(int mode) : m_mode(mode)
{
}

cCommand::eCommandState cCmdBus::Start()
{
  return NotAvailable();
}

#include "commands/d_probe.h"

cCmdProbe::cCmdProbe(int kind) : m_kind(kind)
{
}

cCommand::eCommandState cCmdProbe::Start()
{
  return NotAvailable();
}

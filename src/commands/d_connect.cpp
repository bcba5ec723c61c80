#include "commands/d_connect.h"

cCmdConnect::cCmdConnect()
{
  m_first.reserve(10);
  m_second.reserve(10);
}

cCommand::eCommandState cCmdConnect::Start()
{
  return NotAvailable();
}

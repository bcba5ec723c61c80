#include "commands/d_manage.h"

cCmdManage::cCmdManage(int mode) : m_mode(mode)
{
}

cCommand::eCommandState cCmdManage::Start()
{
  return NotAvailable();
}

#include "commands/d_padarray.h"

cCmdPadArray::cCmdPadArray(int singleCode) : m_singleCode(singleCode)
{
}

cCommand::eCommandState cCmdPadArray::Start()
{
  return NotAvailable();
}

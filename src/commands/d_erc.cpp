#include "commands/d_erc.h"

cCmdErc::cCmdErc() = default;

cCommand::eCommandState cCmdErc::Start()
{
  return NotAvailable();
}

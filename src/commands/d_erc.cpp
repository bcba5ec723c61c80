#include "commands/d_erc.h"

cErcErrorList::~cErcErrorList()
{
  for (cErcError* error : *this)
    delete error;
}

cCmdErc::cCmdErc() = default;

cCommand::eCommandState cCmdErc::Start()
{
  return NotAvailable();
}

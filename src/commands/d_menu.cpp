#include "commands/d_menu.h"

cCmdMenu::cCmdMenu()
{
}

cCommand::eCommandState cCmdMenu::Start()
{
  return NotAvailable();
}

#include "commands/d_window.h"

cCmdWindow::cCmdWindow()
{
}

cCommand::eCommandState cCmdWindow::Start()
{
  return NotAvailable();
}

#include "commands/d_paint.h"

cCmdPaint::cCmdPaint()
{
}

cCommand::eCommandState cCmdPaint::Start()
{
  return NotAvailable();
}

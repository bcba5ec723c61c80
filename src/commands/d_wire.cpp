#include "commands/d_wire.h"

cCmdWire::cCmdWire() : cCmdDrawLine(true) {}

cCommand::eCommandState cCmdWire::Start()
{
  return NotAvailable();
}

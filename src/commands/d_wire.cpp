#include "commands/d_wire.h"

cCmdWire::cCmdWire() = default;

cCommand::eCommandState cCmdWire::Start()
{
  return NotAvailable();
}

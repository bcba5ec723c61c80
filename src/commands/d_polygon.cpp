#include "commands/d_polygon.h"

cCmdPolygon::cCmdPolygon()
{
}

cCommand::eCommandState cCmdPolygon::Start()
{
  return NotAvailable();
}

#include "commands/d_polygonize.h"

cCmdPolygonize::cCmdPolygonize(int mode) : m_mode(mode)
{
}

cCommand::eCommandState cCmdPolygonize::Start()
{
  return NotAvailable();
}

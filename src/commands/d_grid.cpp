#include "commands/d_grid.h"

#include "geometry/units.h"

const char* const cCmdGrid::OptionKeywords[] = {"On", "Off", "Dots", "Lines", "Finest", "Default", "Alt", nullptr};

cCmdGrid::cCmdGrid() : m_grid(50.0, 1, unitMil, 50.0, unitMil, false, gsLines) {}

cCommand::eCommandState cCmdGrid::Start()
{
  return NotAvailable();
}

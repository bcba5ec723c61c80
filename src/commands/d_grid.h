// GRID: change the grid settings.
#pragma once

#include "commands/commands.h"
#include "model/o_grid.h"

#include <QString>

class cCmdGrid : public cCommand
{
  Q_OBJECT
public:
  cCmdGrid();
  eCommandState Start() override;
  // The grid the command builds before it hands it to the drawing.
  const oGrid& GetGrid() const { return m_grid; }

  // The words that are options, not alias names; closed by a null pointer and shared
  // with the command's popup.
  static const char* const OptionKeywords[];

private:
  oGrid m_grid;
  QString m_text1;
  QString m_text2;
};

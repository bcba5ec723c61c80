// BOARD: switch from a schematic to its board, offering to create the board from the
// schematic when its file is missing. An optional grid tells that creation where to put
// the new elements.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdBoard : public cCommand {
public:
  cCmdBoard();
  eCommandState Start() override;
  // The words make up the grid, so "50 mil" and "50mil" are the same.
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  QString m_text;
};

// BOARD: switch from a schematic to its board, offering to create the board from the
// schematic when its file is missing. An optional grid tells that creation where to put
// the new elements.
#pragma once

#include "commands/commands.h"

#include <QString>

class cGridSnap;

class cCmdBoard : public cCommand {
public:
  cCmdBoard();
  eCommandState Start() override;
  // The words make up the grid, so "50 mil" and "50mil" are the same.
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

  const QString& GetGridText() const { return m_text; }

  // The grid that the next board creation arranges its elements on, while the flag is
  // set; the creation clears it.
  static cGridSnap* GetBoardGrid();
  static void ClearBoardGrid();
  // Parses a number with a unit into the record; the flag tells whether it succeeded
  // and the size is no more than 10 mm.
  static bool ParseBoardGrid(const QString& text);

private:
  QString m_text;
};

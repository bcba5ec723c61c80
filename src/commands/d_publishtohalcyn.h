// HALCYNTEAM: publish the board's files to its Halcyn team space.
#pragma once

#include "commands/commands.h"

class cCmdPublishToHalcyn : public cCommand
{
public:
  cCmdPublishToHalcyn();
  // Only in a board.
  eCommandState Start() override;
  // A word suppresses the work: the line then ends without it.
  eCommandState WordParameter(const QString& text) override;
  // Saves the board (and its open schematic) first, then opens the publish window.
  eCommandState AfterParameters() override;

private:
  // Whether the files are saved and writable, after asking what needs asking.
  bool CheckFiles();
};

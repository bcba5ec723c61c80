// WINDOW: select the visible drawing area. For now it fits the drawing (FIT) and zooms
// by a factor; points, rubber bands, FLIP and named views are still refused.
#pragma once

#include "commands/commands.h"

class cCmdWindow : public cCommand
{
public:
  cCmdWindow();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;

  // The words that are options, not alias names; closed by a null pointer and shared
  // with the command's popup.
  static const char* const OptionKeywords[];
};

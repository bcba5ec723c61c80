// INFO: show/edit object properties.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdInfo : public cCommand
{
public:
  cCmdInfo();
  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void PromptObjectChoice(oAny* object) override;

private:
  // ".dbl" was given: the design block's own dialog opens at the end of the line.
  bool m_designBlock = false;
};

// ERRORS: show errors found by ERC or DRC, or clear them.
#pragma once

#include "commands/commands.h"

class cErrorHandler;

class cCmdErrors : public cCommand
{
public:
  cCmdErrors();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  cErrorHandler* m_list = nullptr;
  bool m_cleared = false;
};

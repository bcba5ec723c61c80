// PASTE: insert content of clipboard.
#pragma once

#include "commands/commands.h"

class cCmdPaste : public cCommand
{
public:
  cCmdPaste();
  eCommandState Start() override;
};

// PASTE: insert content of clipboard.
#pragma once

#include "commands/commands.h"
#include "model/o_any.h"

class cCmdPaste : public cCommand
{
public:
  cCmdPaste();
  eCommandState Start() override;

private:
  // While the command runs, copies of locked objects follow the cursor.
  cLockOverride m_lockOverride;
};

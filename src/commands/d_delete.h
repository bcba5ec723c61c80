// DELETE: delete an object.
#pragma once

#include "commands/commands.h"

class cCmdDelete : public cCommand
{
public:
  cCmdDelete();
  eCommandState Start() override;
};

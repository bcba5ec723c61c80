// EXPORT: export data.
#pragma once

#include "commands/commands.h"

class cCmdExport : public cCommand
{
public:
  cCmdExport();
  eCommandState Start() override;
};

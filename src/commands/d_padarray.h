// PADARRAY and SMDARRAY: draw a pad array.
#pragma once

#include "commands/commands.h"

class cCmdPadArray : public cCommand
{
public:
  explicit cCmdPadArray(int singleCode = 0);
  eCommandState Start() override;
  int GetSingleCode() const { return m_singleCode; }

private:
  int m_singleCode;
};

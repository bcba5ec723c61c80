// EDIT3D and CUSTOM3D and OVERRIDEREMOVE: edit the 3d Model of an element/part.
#pragma once

#include "commands/commands.h"

class cCmdManage : public cCommand
{
public:
  explicit cCmdManage(int mode = 0);
  eCommandState Start() override;
  int GetMode() const { return m_mode; }

private:
  int m_mode;
};

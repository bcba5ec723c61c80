// LAYER: change the current layer.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdLayer : public cCommand
{
public:
  cCmdLayer();
  eCommandState Start() override;

private:
  QString m_text;
};

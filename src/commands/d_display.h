// DISPLAY: show/hide/edit layers.
#pragma once

#include "commands/commands.h"
#include "model/dflayers.h"

#include <QString>

class cCmdDisplay : public cCommand
{
public:
  cCmdDisplay();
  eCommandState Start() override;

private:
  cLayerInfo m_layers;
  cLayerInfo m_savedLayers;
  QString m_text1;
  QString m_text2;
};

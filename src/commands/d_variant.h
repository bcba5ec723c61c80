// VARIANT: manage assembly variants.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdVariant : public cCommand
{
public:
  cCmdVariant();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
  QString m_text3;
  QString m_text4;
};

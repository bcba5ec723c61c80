// ADDMODEL: add SPICE model.
#pragma once

#include "commands/commands.h"

#include <QHash>
#include <QString>

class cCmdMakeSpice : public cCommand
{
public:
  cCmdMakeSpice();
  eCommandState Start() override;

private:
  oAny* m_object = nullptr;
  QString m_text;
  int m_words[5] = {};
  QHash<QString, QString> m_hash;
};

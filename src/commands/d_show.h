// SHOW: show objects.
#pragma once

#include "commands/commands.h"
#include "model/o_multip.h"

#include <QString>
#include <QStringList>
#include <unordered_set>

class cCmdShow : public cCommand
{
public:
  cCmdShow();
  eCommandState Start() override;

private:
  oContainer m_objects;
  QString m_text1;
  QString m_text2;
  QString m_text3;
  QStringList m_list;
  std::unordered_set<oAny*> m_shown;
};

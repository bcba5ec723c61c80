// LAUNCH: launch package generator/web-based search.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class cCmdLaunch : public cCommand
{
public:
  cCmdLaunch();
  eCommandState Start() override;

private:
  QString m_text1;
  QUrl m_url;
  QString m_text2;
  QStringList m_list;
  std::function<eCommandState(const QString&)> m_handler;
};

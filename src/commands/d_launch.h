// LAUNCH: opens the library service's package generator or package search and hands
// the package picked there to the editor: as a new package variant of the edited
// device set (PACKAGE), or into the library (COPY).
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
  // The first word is the page, the next ones a managed folder and a folder to
  // preselect.
  eCommandState WordParameter(const QString& text) override;
  // Signs in, chooses the managed folder and shows the page.
  eCommandState AfterParameters() override;
  // Hands the picked package on.
  void Finish() override;

  eCommandState ParseLaunchType(const QString& text);

private:
  // The managed folder the generator puts its package into; empty after a message or
  // a cancelled choice.
  QString ChooseManagedFolder(const QString& preselected);

  // The title of the web dialog.
  QString m_text1;
  QUrl m_url;
  // What the page reported.
  QString m_text2;
  QStringList m_list;
  bool m_search = false;
  bool m_library = false;
  bool m_deviceSet = false;
  // The page ran and reported what was picked.
  bool m_launched = false;
  std::function<eCommandState(const QString&)> m_handler;
};

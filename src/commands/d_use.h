// USE: marks libraries in use by name, path, URN or pattern; without words the library
// manager.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class cCmdUse : public cCommand
{
public:
  cCmdUse();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  QStringList m_list;
};

// The file dialog through which the library manager's lists take library files: existing
// ".lbr" files of the library folders. True when the user confirmed.
// The dialog opens in the first folder when one is given, else in the library folders.
bool AskLibrariesToUse(QStringList& names, const QString& firstFolder = QString());

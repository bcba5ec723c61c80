// Answers the program's file dialogs while it is in scope, with one file name (a null
// one cancels), and records the title of every dialog asked for and the folder it
// would have opened in.
#pragma once

#include "dialogs/filedialog.h"

#include <QString>
#include <QStringList>

class cFileDialogAnswer {
public:
  cFileDialogAnswer()
  {
    previous = SetFileDialogHook([this](const QString& caption, const QString& folder, const QString&) {
      asked << caption;
      folders << folder;
      return answer;
    });
  }
  ~cFileDialogAnswer() { SetFileDialogHook(previous); }
  cFileDialogAnswer(const cFileDialogAnswer&) = delete;
  cFileDialogAnswer& operator=(const cFileDialogAnswer&) = delete;

  QString answer;
  QStringList asked;
  QStringList folders;

private:
  cFileDialogHook previous;
};

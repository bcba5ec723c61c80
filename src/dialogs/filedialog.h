// The program's prompt for one file name.
#pragma once

#include <QString>
#include <functional>

enum : int {
  afShowDialog = 0x10,  // open the dialog whatever the name is
  afForWriting = 0x20,  // the file is to be written: a new name may be chosen
  afOwnOverwriteQuestion = 0x40,  // the caller asks before replacing a file
};

// Asks for one file. A plain file name comes back without a dialog: path placeholders
// expanded and, without a folder part, placed in the first folder of the list given,
// else in the dialog's current folder (the working folder at first). A folder, a name
// with "*" or "?", or afShowDialog opens the file dialog. False with a null name when
// the dialog was cancelled.
bool AskFileName(QString& name, const QString& caption, const QString* folderList, const QString& initialName,
                 QString* selectedFilter, int flags);

// Tests choose in place of the dialog: the hook gets the caption, the folder and the
// name pattern and returns the chosen file, or a null text for Cancel. Installing an
// empty hook removes it; the previous hook is returned.
using cFileDialogHook = std::function<QString(const QString& caption, const QString& folder, const QString& pattern)>;
cFileDialogHook SetFileDialogHook(cFileDialogHook hook);

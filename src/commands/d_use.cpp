/*
 * Marks libraries as in use or not from the words of a command line, or opens the library manager
 * dialog instead. WordParameter only gathers the words; nothing changes until Finish walks them in
 * order, where an unknown name gives an error without holding up the words after it. A name that
 * FindLibraries can't resolve gets a second chance as a file in the library folders.
 */
#include "commands/d_use.h"

#include "UI/textwindow.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "filelocation.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/lbrtoc.h"
#include "library/librarydialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace {
// A library file that came into a library folder after the table was read: a bare
// name reaches it as it would after USE * or the next start.
QList<cLibraryUniqueIdentifier> LibraryFilesNamed(const QString& name)
{
  QList<cLibraryUniqueIdentifier> found;
  // Only a bare name is tried; one with a path, drive or wildcard character gives an empty list.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
    return found;
  const QString fileName = AddFileExtension(name, QStringLiteral(".lbr"));
  for (const QString& folder : LibrarySearchFolders()) {
    const QFileInfo file(QDir(folder).filePath(fileName));
    if (file.isFile()) {
      found << cLibraryUniqueIdentifier(file.absoluteFilePath());
      // The first folder that has the file wins, so the list holds one entry at most.
      break;
    }
  }
  return found;
}
}  // namespace

cCmdUse::cCmdUse()
{
}

cCommand::eCommandState cCmdUse::Start()
{
  return csContinue;
}

cCommand::eCommandState cCmdUse::WordParameter(const QString& text)
{
  m_list << text;
  return csNotForMe;
}

cCommand::eCommandState cCmdUse::AfterParameters()
{
  cManageLibrariesDialog dialog(GetEditorWindow());
  dialog.Exec();
  return csFinished;
}

void cCmdUse::Finish()
{
  bool options = true;
  for (const QString& word : m_list) {
    if (word == QLatin1String("*") || word == QLatin1String("-*")) {
      UseLibraryLocation(word == QLatin1String("*"), cLibraryUniqueIdentifier());
      continue;
    }
    if (word == QLatin1String("--")) {
      // From here on a leading "-" belongs to the name.
      options = false;
      continue;
    }
    QString name = word;
    bool use = true;
    // "-abc" takes abc out of use, while "-- -abc" puts a library called "-abc" in use. A lone "-"
    // is skipped.
    if (options && name.startsWith(QLatin1Char('-'))) {
      name.remove(0, 1);
      use = false;
      if (name.isEmpty())
        continue;
    }
    QList<cLibraryUniqueIdentifier> locations = FindLibraries(name, false, true);
    // Only for taking into use: a name to be dropped that isn't found goes straight to the error.
    if (locations.isEmpty() && use)
      locations = LibraryFilesNamed(name);
    if (locations.isEmpty()) {
      Error(TR("Can't open %1").arg(name));
      continue;
    }
    for (const cFileLocation& location : locations)
      UseLibraryLocation(use, location);
  }
  // Sent once after all words, not per library.
  NotifyFileChanged(QString());
}

bool AskLibrariesToUse(QStringList& names, const QString& firstFolder)
{
  const QString folders =
      firstFolder.isEmpty() ? GetLibraryDirectories() : firstFolder + QLatin1Char(';') + GetLibraryDirectories();
  return AskFileNames(names, TR("Use"), QStringLiteral("Directories.Lbr"), folders, QString(), QStringLiteral(".lbr"),
                      afMustExist);
}

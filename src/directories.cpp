/*
 * Builds semicolon-separated folder lists and finds files or a writable folder in them. The
 * getters for each kind differ in the setting name and the defaults they hand to
 * GetDirectorySetting, which chooses between them. GetDefaultFolderForFile picks a list by file
 * extension and lets FindWritableFolder choose from it. cPathList is a cursor over folders and the
 * matching names in the current one: Set starts it, Next moves it, both through Advance, and
 * GetCurrentPath reads the position.
 */
#include "directories.h"

#include "files.h"
#include "kelvorc.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace DirectorySettings {
QString UserFolder(const char* name)
{
  return GetUserDataRoot() + QLatin1Char('/') + QLatin1String(name);
}

QString Examples(const char* name)
{
  return QStringLiteral("$ZAZEREDA/examples/%1/examples").arg(QLatin1String(name));
}

// A wildcard pattern as an anchored expression; only "*" and "?" are special.
QRegularExpression WildcardExpression(const QString& pattern)
{
  // Each character is escaped on its own, so a dot stays a dot: "*.l?r" becomes ".*\.l.r".
  // Anchoring then keeps "a.lbr.bak" from matching "*.lbr".
  QString expression;
  for (const QChar c : pattern) {
    if (c == QLatin1Char('*'))
      expression += QLatin1String(".*");
    else if (c == QLatin1Char('?'))
      expression += QLatin1Char('.');
    else
      expression += QRegularExpression::escape(QString(c));
  }
  return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                            QRegularExpression::CaseInsensitiveOption |
                                QRegularExpression::DotMatchesEverythingOption);
}
}  // namespace DirectorySettings

QString GetDirectorySetting(const QString& kind, int flags, const QString& userDefault,
                            const QString& systemDefault)
{
  QString text;
  if (!(flags & dsNoUserPart)) {
    const QString key = QStringLiteral("Directories.") + kind;
    // Tests for the key, not for a non-empty value: a setting stored as empty is taken as it is
    // and does not fall back to the default.
    if (!(flags & dsIgnoreSetting) && KelvoRc.Contains(key))
      text = KelvoRc.GetString(key);
    else if (!userDefault.isNull())
      text = userDefault;
    else
      text = GetUserDataRoot() + QLatin1Char('/') + kind.toLower();
  }
  bool withSystem = false;
  // dsWithSystem is looked at first and wins if both flags are given; the stored switch counts
  // only when neither is.
  if (flags & dsWithSystem)
    withSystem = true;
  else if (!(flags & dsWithoutSystem))
    withSystem = KelvoRc.GetInt(QStringLiteral("Directories.UseSystemDirs"), 1, true) != 0;
  if (withSystem && !systemDefault.isEmpty())
    text += QLatin1Char(';') + systemDefault;
  while (text.endsWith(QLatin1Char(':')))
    text.chop(1);
  while (text.startsWith(QLatin1Char(':')))
    text.remove(0, 1);
  // Expansion comes last, so that it covers the user folders and the appended system folder alike.
  return (flags & dsUnexpanded) ? text : ExpandPathList(text);
}

QString GetLibraryDirectories(int flags)
{
  using namespace DirectorySettings;
  // There is no system default for libraries, so even dsWithSystem appends nothing here.
  return GetDirectorySetting(QStringLiteral("Lbr"), flags, UserFolder("libraries"), QString());
}

QString GetCamDirectories(int flags)
{
  using namespace DirectorySettings;
  return GetDirectorySetting(QStringLiteral("Cam"), flags, UserFolder("cam"), Examples("cam"));
}

QString GetDesignBlockDirectories(int flags)
{
  using namespace DirectorySettings;
  return GetDirectorySetting(QStringLiteral("Dbl"), flags, UserFolder("design blocks"),
                             Examples("design blocks"));
}

QString GetDesignRulesDirectories(int flags)
{
  using namespace DirectorySettings;
  return GetDirectorySetting(QStringLiteral("Dru"), flags, UserFolder("design rules"),
                             Examples("design rules"));
}

QString GetProjectsDirectories(int flags)
{
  using namespace DirectorySettings;
  return GetDirectorySetting(QStringLiteral("Epf"), flags, UserFolder("projects"), Examples("projects"));
}

QString GetScriptDirectories(int flags)
{
  using namespace DirectorySettings;
  return GetDirectorySetting(QStringLiteral("Scr"), flags, UserFolder("scripts"), Examples("scripts"));
}

QString GetSimulationModelDirectories(int flags)
{
  using namespace DirectorySettings;
  return GetDirectorySetting(QStringLiteral("SimModels"), flags, UserFolder("spice"), Examples("spice"));
}

QString GetSimulatorDirectory(int flags)
{
  // The default already lies in the installation, so no separate system folder is passed.
  return GetDirectorySetting(QStringLiteral("Sim"), flags, QStringLiteral("$ZAZEREDA/ngspice/bin"),
                             QString());
}

QString GetUlpDirectories(int flags)
{
  using namespace DirectorySettings;
  return GetDirectorySetting(QStringLiteral("Ulp"), flags, UserFolder("ulps"), Examples("ulps"));
}

QString GetUserDataRoot()
{
  return QStringLiteral("$HOME/KELVO");
}

QString GetProjectDirectory()
{
  const QString key = QStringLiteral("Project.Dir");
  return KelvoRc.Contains(key) ? KelvoRc.GetString(key) : QStringLiteral("");
}

QString FindWritableFolder(const QString& folderList)
{
  // Empty parts are kept, since an empty entry is a folder of its own here.
  for (const QString& folder : folderList.split(QLatin1Char(';'))) {
    if (IsInProgramFolder(folder))
      continue;
    // Variables are expanded for the test only; the caller gets the entry as written, for example
    // still with $HOME in it.
    const QFileInfo info(ExpandPathVariables(folder));
    // Null is the answer for "nothing found", so an empty entry that qualifies must go back as
    // empty but not null.
    if (info.isDir() && info.isWritable())
      return folder.isNull() ? QStringLiteral("") : folder;
  }
  return QString();
}

QString GetDefaultFolderForFile(const QString& fileName)
{
  // Lower case makes "A.BRD" follow the same branch as "a.brd"; the extension is compared with its
  // dot.
  const QString extension = GetFileExtension(fileName).toLower();
  QString folders;
  if (extension == QLatin1String(".sch") || extension == QLatin1String(".brd")) {
    // A project folder that is set is the sole candidate; the projects list is used only when
    // there is none.
    folders = GetProjectDirectory();
    if (folders.isEmpty())
      folders = GetProjectsDirectories(0);
  } else if (extension == QLatin1String(".dbl")) {
    folders = GetDesignBlockDirectories(0);
  } else if (extension == QLatin1String(".scr")) {
    folders = GetScriptDirectories(0);
  } else if (extension == QLatin1String(".ulp")) {
    folders = GetUlpDirectories(0);
  } else if (extension == QLatin1String(".cam")) {
    folders = GetCamDirectories(0);
  } else if (extension == QLatin1String(".lbr")) {
    folders = GetLibraryDirectories(0);
  } else if (extension == QLatin1String(".dru")) {
    folders = GetDesignRulesDirectories(0);
  } else if (extension == QLatin1String(".mdl")) {
    folders = GetSimulationModelDirectories(0);
  } else {
    // Returned directly, without the test for writing that the listed folders go through.
    return GetUserDataRoot();
  }
  return FindWritableFolder(folders);
}

bool cPathList::Set(const QString& folderList, const QString& pattern, bool singleFolder)
{
  folders = folderList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // An empty list still searches one folder, the working folder.
  if (folders.isEmpty())
    folders << QStringLiteral(".");
  namePattern = GetFileNamePart(pattern);
  const QString folderPart = pattern.left(pattern.size() - namePattern.size());
  if (!folderPart.isEmpty())
    for (QString& folder : folders)
      folder = MakeAbsolutePath(folderPart, folder, false);
  this->singleFolder = singleFolder;
  // A new search forgets the folders of the last one; otherwise Advance would skip them as
  // repeats.
  visited.clear();
  files.clear();
  folderCursor = 0;
  fileCursor = 0;
  return Advance(true);
}

bool cPathList::Next()
{
  return Advance(false);
}

bool cPathList::Advance(bool first)
{
  // A first call starts at the folder Set chose. Later calls use up the files already listed and
  // only then move to the next folder.
  if (!first) {
    if (++fileCursor < files.size())
      return true;
    if (singleFolder)
      return false;
    ++folderCursor;
  }
  const QRegularExpression wildcard = DirectorySettings::WildcardExpression(namePattern);
  for (; folderCursor < folders.size(); ++folderCursor) {
    const QString folder = ExpandPathVariables(folders[folderCursor]);
    // The expanded form is compared, so a folder written once with $HOME and once in full is
    // searched once.
    if (MarkVisited(folder))
      continue;
    files.clear();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : names)
      if (wildcard.match(name).hasMatch())
        files << name;
    // The directory is read unsorted and ordered here by character code, which fixes the sequence:
    // "B.lbr" comes before "a.lbr".
    std::sort(files.begin(), files.end());
    fileCursor = 0;
    if (!files.isEmpty())
      return true;
    if (singleFolder)
      return false;
  }
  // With no names left, GetCurrentPath returns null and further calls of Next stay false.
  files.clear();
  return false;
}

QString cPathList::GetCurrentPath() const
{
  // Covers the time before Set, a search without a match and the position after the last file.
  if (folderCursor >= folders.size() || fileCursor >= files.size())
    return QString();
  // Listed names hold no folder part, so they are always taken below the folder.
  return MakeAbsolutePath(files[fileCursor], folders[folderCursor], true);
}

bool cPathList::MarkVisited(const QString& folder)
{
  for (const QString& seen : visited)
    if (ComparePaths(seen, folder) == 0)
      return true;
  visited << folder;
  return false;
}

// The folder lists the program searches (libraries, CAM jobs, design blocks, design
// rules, projects, scripts, user programs, simulation models, the simulator) from the
// "Directories." settings, the folder offered for saving a file, and the search of
// files by name or wildcard pattern through a folder list.
#pragma once

#include <QString>
#include <QStringList>

// Flags of GetDirectorySetting.
enum : int {
  dsUnexpanded = 1,      // leave $HOME and $ZAZEREDA in place
  dsIgnoreSetting = 2,   // use the user default whatever is stored
  dsNoUserPart = 8,      // no user folders at all
  dsWithSystem = 16,     // always append the installation's folder
  dsWithoutSystem = 32,  // never append the installation's folder
};

// The user folders of "Directories.<kind>" (else the user default, else the user data
// root and the kind in lower case), then the system default when asked for or when
// "Directories.UseSystemDirs" is on; expanded unless dsUnexpanded is given.
QString GetDirectorySetting(const QString& kind, int flags, const QString& userDefault,
                            const QString& systemDefault);

QString GetLibraryDirectories(int flags = 0);
QString GetCamDirectories(int flags = 0);
QString GetDesignBlockDirectories(int flags = 0);
QString GetDesignRulesDirectories(int flags = 0);
QString GetProjectsDirectories(int flags = 0);
QString GetScriptDirectories(int flags = 0);
QString GetSimulationModelDirectories(int flags = 0);
QString GetSimulatorDirectory(int flags = 0);
QString GetUlpDirectories(int flags = 0);

// "$HOME/KELVO", unexpanded: the user's own folders lie below it.
QString GetUserDataRoot();
// The current projects folder ("Project.Dir"), empty when none is set.
QString GetProjectDirectory();
// The first entry of the list (an empty one stands for the working folder) that lies
// outside the program folder and can be written, as written; null when there is none.
QString FindWritableFolder(const QString& folderList);
// Where a file of this type is saved by default: a writable folder of the list its
// extension calls for, or the user data root for other types.
QString GetDefaultFolderForFile(const QString& fileName);

// A search over a folder list: the files of each folder that match a wildcard pattern
// ("*", "?"), folder by folder, each folder once.
class cPathList {
public:
  // A folder part of the pattern is looked for below every folder (an explicit one is
  // used alone). With singleFolder only the first folder that is not a repeat is
  // searched. True when a first file was found.
  bool Set(const QString& folderList, const QString& pattern, bool singleFolder);
  // Moves to the next file; false at the end.
  bool Next();
  // The expanded path of the current file.
  QString GetCurrentPath() const;
  // True when the folder was visited already; otherwise it is now.
  bool MarkVisited(const QString& folder);
  void ClearVisited() { visited.clear(); }

private:
  bool Advance(bool first);

  QString namePattern;
  QStringList visited;
  QStringList folders;
  QStringList files;
  int folderCursor = 0;
  int fileCursor = 0;
  bool singleFolder = false;
};

class QRegularExpression;

namespace DirectorySettings {
// A wildcard pattern as an anchored expression matching whole names, ignoring case;
// only "*" and "?" are special.
QRegularExpression WildcardExpression(const QString& pattern);
} // namespace DirectorySettings

// Path and file-name services, and the folders the program keeps outside the design
// files: the user's home folder for the program, application data, downloads and the
// program's own temporary folder.
#pragma once

#include <QChar>
#include <QString>

// Paths use "/" separators; stored paths may hold the placeholders $HOME (the user's
// folder for the program's files) and $ZAZEREDA (the program folder). Folder lists are
// one text with ";" between the folders. A name starting with U+0001 is a marker that
// the editors pass instead of a path; it lies in no folder.

QString ConcatPath(const QString& folder, const QString& name);
QString GetFileNamePart(const QString& path);
// The folder part; the final separator is kept when asked, and always when the folder
// part has at most three characters ("C:/", "a/").
QString GetDirectoryPart(const QString& path, bool keepSeparator = false);
// "." and what follows the last point of the file name; empty when there is none or
// the name ends in a point.
QString GetFileExtension(const QString& path);
QString StripFileExtension(const QString& path);
QString ReplaceFileExtension(const QString& path, const QString& extension);
QString AddFileExtension(const QString& path, const QString& extension);
// Case-insensitive comparison with "\" taken as "/"; 0 when equal.
int ComparePaths(const QString& a, const QString& b);
QString MakeRelativePath(const QString& folder, const QString& path);
bool IsPathSeparator(QChar c);
bool IsExplicitPath(const QString& path);
QString MakeAbsolutePath(const QString& name, const QString& folderList, bool force = false);
QString ExpandPathVariables(const QString& path);
QString ExpandPathList(const QString& folderList);
bool IsPathInList(const QString& folderList, const QString& path, bool expand);
// An output file name from the processed file and a specification such as ".drl",
// "x.txt" or "out/.gbr".
QString DeriveFileName(const QString& baseFile, const QString& spec);
bool IsInProgramFolder(const QString& path);
// True when extension occurs in a run of extensions such as ".png.bmp.jpg".
bool IsSubdomainOf(const QString& extension, const QString& extensionList);
QString SpaceSeparateExtensions(const QString& text);
bool IsValidFileName(const QString& path);
bool HasWildcards(const QString& text);
QString SanitizeFileName(const QString& text, QChar replacement);
QString UrnToFileName(const QString& text);
QString ResolveLink(const QString& path);
bool FolderExists(const QString& path);
bool CreateFolder(const QString& path);
// A support file of the program, looked for in the working folder, the program folder
// and its "bin" folder; empty when none exists.
QString FindProgramFile(const QString& nameOrExtension);
// Starts the desktop's file manager showing the file (never through a shell).
void ShowInExplorer(const QString& path);

// The values the placeholders stand for: those of the application object, or, before
// it exists, the folder of the running executable and the home folder derived from it.
QString GetProgramFolder();
QString GetHomeFolder();

QString GetEnvironmentText(const QString& name, const QString& defaultValue = QString());
QString GetEnvironmentText(const char* name, const char* defaultValue);
int GetEnvironmentInt(const QString& name, int defaultValue);
// KELVO_HOME, else the documents folder, else the given program folder.
QString GetUserHomeFolder(const QString& programFolder);
QString GetLegacyAppDataFolder();
QString GetAppDataDirectory();
QString GetDownloadDirectory();
// TMP, else TEMP, else "/tmp".
QString GetSystemTempFolder();

// The program's own temporary folder, one per run, created on first use inside the
// system temporary folder and removed at the end of the program.
class cTempFolder {
public:
  static cTempFolder& Instance();

  QString GetRoot();
  QString GetSubFolder(const QString& name);
  void ClearSubFolder(const QString& name);
  bool IsExistingFolder(const QString& path) const;
  bool Contains(const QString& path) const;
  void Remove();

private:
  cTempFolder() = default;
};

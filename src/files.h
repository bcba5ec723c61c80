// Path and file-name services, the folders the program keeps outside the design
// files (the user's home folder for the program, application data, downloads and the
// program's own temporary folder), and file access: streams with safe writing,
// temporary files and lock files.
#pragma once

#include <QChar>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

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
// The clean path relative to the folder when it lies in the folder as spelt (or its
// start names the folder on disk, where letter case does not count); else the clean
// path.
QString MakeRelativePath(const QString& folder, const QString& path);
bool IsPathSeparator(QChar c);
bool IsExplicitPath(const QString& path);
QString MakeAbsolutePath(const QString& name, const QString& folderList, bool force = false);
QString ExpandPathVariables(const QString& path);
QString ExpandPathList(const QString& folderList);
bool IsPathInList(const QString& folderList, const QString& path, bool expand);
// An output file name from the processed file and a pattern such as ".drl",
// "x.txt" or "out/.gbr".
QString DeriveFileName(const QString& baseFile, const QString& pattern);
// Whether the path lies below the program folder once trimmed, expanded and made
// absolute and clean. Never for an empty path or the name of a new document (U+0001
// first). Files that windows open read-only are cControlPanel::IsInProgramDirectories's.
bool IsInProgramFolder(const QString& path);
// True when extension occurs in a run of extensions such as ".png.bmp.jpg".
bool IsSubdomainOf(const QString& extension, const QString& extensionList);
QString SpaceSeparateExtensions(const QString& text);
bool IsValidFileName(const QString& path);
bool HasWildcards(const QString& text);
QString SanitizeFileName(const QString& text, QChar replacement);
QString UrnToFolderName(const QString& text);
QString ResolveLink(const QString& path);
bool FolderExists(const QString& path);
bool CreateFolder(const QString& path);
// A support file of the program, looked for in the working folder, the program folder
// and its "bin" folder; empty when none exists.
QString FindProgramFile(const QString& nameOrExtension);
// The full path of an existing file of that name in the user's folder, the program
// folder or its "bin" folder; empty when none exists.
QString LocateFile(const QString& name);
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

// ---------------------------------------------------------------------------------
// File access: streams with mode letters, safe writing, temporary files, lock files.

// Error codes of cFile, the first one that occurred.
enum : int {
  feNone = 0,
  feIo = 1,
  feRead = 2,
  feWrite = 3,
  feSeek = 4,
  feClose = 5,
  feMemory = 6,
};

// The file that a write through the name reaches: the name with the symbolic links of
// its last part followed, link by link (a relative link counts from its own folder), up
// to a name that is no link; for a dangling link the name the last link gives. False
// with the system's error number for a chain of links that does not end.
bool ResolveLinkTarget(const QString& name, QString& target, int& errorNumber);
// The file that the name reaches as the system looks it up: absolute, with the links of
// every part followed (a link that leads to nothing yet too) and "." and ".." taken
// where they stand, so that "link/.." is the folder above the link's target. From the
// first part that does not exist on, the rest is kept as spelt. False with the
// system's error number for a chain of links that does not end.
bool ResolvePathThroughLinks(const QString& name, QString& resolved, int& errorNumber);
// True when the two names lead to one file: alike once absolute and clean, or both
// there and one file on the disk (the same device and inode: through links, a hard
// link, or another letter case on a file system that ignores it).
bool LeadToSameFile(const QString& a, const QString& b);
// The name leads to a pipe, a terminal, a device or a socket: something that exists and
// is neither a file nor a folder.
bool IsStreamFile(const QString& name);

// A C stream with its first error. Mode: the C library's part ("r", "w+", "rb", "wt")
// followed by the program's letters: F asks whether to retry a failed open; O, R and W
// refuse other opens that take a lock (all, readers, writers; the last letter counts);
// after a "w", S writes through a temporary file of its own next to the target (its
// name: the target's base name, shortened where the name would be longer than the
// system takes, a random tag and ".~~~") that replaces the target only
// when the whole file was written and closed without error, B does the same and keeps
// backup copies, and D deletes the file when the program ends.
// An empty name opens a temporary file that is deleted when it is closed.
// Files this creates get the permission bits given (less the umask); a safe write
// keeps the bits of the file it replaces, within those given. A name that leads to a
// pipe, a terminal or a device is written in place, S and B notwithstanding, and
// without truncation, as the shell's ">" writes it.
class cFile {
public:
  cFile(const QString& fileName, const char* mode, unsigned permissions = 0666);
  virtual ~cFile();
  cFile(const cFile&) = delete;
  cFile& operator=(const cFile&) = delete;

  // Closes once, replaces the target of a safe write, reports the error and returns its
  // code; later calls just return the code.
  int Close();
  // Keeps the first error only.
  void SetError(int code);
  bool Read(void* buffer, size_t itemSize, size_t count);
  bool Write(const void* buffer, size_t itemSize, size_t count);
  bool Seek(long offset, int origin);
  // The rest of the stream as UTF-8 text.
  QString ReadText();
  bool WriteText(const QString& text);

  QString name;
  int error = feNone;
  bool safeWrite = false;
  bool backup = false;
  // The file a safe write replaces: the name with its symbolic links followed, so that
  // the link stays and leads to the new content. Empty for other files.
  QString target;
  // The file a safe write writes until the close renames it over the target.
  QString tempName;
  unsigned permissionBits = 0666;
  // Callers use the stream directly for their own C calls and record failures with
  // SetError.
  std::FILE* stream = nullptr;
};

std::FILE* OpenStream(const QString& name, const char* mode, unsigned permissions = 0666);
// OpenStream with the error message "Can't open ..."; an empty name opens a new
// temporary file (mode and permissions are then ignored).
std::FILE* OpenFile(const QString& name, const char* mode, unsigned permissions = 0666);
// fclose, then deletes the file when it is a temporary one.
int CloseTrackedFile(std::FILE* stream);

// The open temporary files: each is deleted when it is closed, or at the end of the
// program when it is still open then.
class cTempFileRegistry {
public:
  cTempFileRegistry() = default;
  ~cTempFileRegistry();
  cTempFileRegistry(const cTempFileRegistry&) = delete;
  cTempFileRegistry& operator=(const cTempFileRegistry&) = delete;

  bool Add(std::FILE* stream, const QString& fileName);
  // Deletes the file of a tracked stream and frees its slot; unknown streams are ignored.
  void Remove(std::FILE* stream);
  const QString& FindName(std::FILE* stream) const;
  bool Contains(const QString& fileName) const;

private:
  struct Slot {
    std::FILE* stream = nullptr;
    QString name;
  };
  std::vector<Slot> streams;
  QString noName;
};

extern cTempFileRegistry TempFileRegistry;

// A line up to a line feed without carriage returns; bytes that form UTF-8 sequences
// are decoded as UTF-8, all others as Latin-1. Null at the end of the file or after a
// read error, empty (not null) for an empty line.
QString ReadTextLine(std::FILE* stream);

int GetFileSize(const QString& name);
int GetStreamSize(std::FILE* stream);
unsigned GetFileTime(const QString& name);
unsigned GetStreamTime(std::FILE* stream);
// Overwrites the first bytes (up to 1000) with 0x01 so that a damaged file is not
// taken for a good one.
void OverwriteStreamStart(std::FILE* stream);
// Moves from over to, replacing an existing file atomically.
bool RenameFile(const QString& from, const QString& to);
// A finished file moved onto its target: on the disk first, then renamed over the
// target in one step, so that the target is never missing and stays as it was when
// the move fails. Both lie in one folder.
bool MoveFileOver(const QString& from, const QString& to);
// Removes the files that cFile's mode letter D listed; also runs at the end of the
// program.
void PurgeDeleteAtExitList();

// Marks a design file as opened by a user on a host: the hidden file ".<name>.lck" in
// the design's folder holds the user, the host and the time, one per line. A name that
// is a link is locked in the place of the file the link leads to (as ResolveLinkTarget
// follows it), the file that saving through the name replaces; the messages keep the
// name as given.
class cLockFile : public QFile {
public:
  explicit cLockFile(const QString& designFileName);
  ~cLockFile() override;

  // Status 0: locked by us or locking is off; 1: locked by another; 2: no permission
  // to create the lock; 3: creating it failed. The status's text is appended to
  // message. True for status 0.
  bool Lock(int& status, QString& message);
  bool IsLockedByOther(QString* message = nullptr);
  // Removes another's lock; false with the reason appended to errorText.
  bool BreakLock(QString& errorText);
  bool ReadInfo(QString& owner, QString& host, QString& time);
  QString GetMessage(int status);

  // True when the design file name leads to the file of this lock, through links or not.
  bool IsLockOf(const QString& otherDesignFileName) const;
  // Removes the lock files that the locks of this run made and still hold: a run that
  // ends leaves none behind, also where its drawings are not destroyed.
  static void RemoveCreatedLocks();
  bool IsCreated() const { return created; }
  bool WasAttempted() const { return attempted; }
  const QString& GetDesignFileName() const { return designFileName; }

private:
  bool created = false;
  // A lock attempt was made or another's lock was seen: callers ask the user once.
  bool attempted = false;
  QString designFileName;
};

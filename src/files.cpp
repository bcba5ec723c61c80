#include "files.h"

#include "application/kelvoapp.h"
#include "backup.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "texttools.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilesState {
const QChar markerCharacter(0x0001);

bool IsMarkerName(const QString& path)
{
  return path.startsWith(markerCharacter);
}

int LastSeparator(const QString& path)
{
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QStringList SplitFolderList(const QString& folderList)
{
  return folderList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The canonical path of the program's temporary folder; empty until first use.
QString tempRoot;
}  // namespace FilesState

QString ConcatPath(const QString& folder, const QString& name)
{
  return folder + name;
}

QString GetFileNamePart(const QString& path)
{
  return path.mid(FilesState::LastSeparator(path) + 1);
}

QString GetDirectoryPart(const QString& path, bool keepSeparator)
{
  QString folder = path.left(FilesState::LastSeparator(path) + 1);
  if (!keepSeparator && folder.size() > 3)
    folder.chop(1);
  return folder;
}

QString GetFileExtension(const QString& path)
{
  const QString name = GetFileNamePart(path);
  const int point = name.lastIndexOf(QLatin1Char('.'));
  if (point < 0 || point == name.size() - 1)
    return QString();
  return name.mid(point);
}

QString StripFileExtension(const QString& path)
{
  return path.left(path.size() - GetFileExtension(path).size());
}

QString ReplaceFileExtension(const QString& path, const QString& extension)
{
  const QString stripped = StripFileExtension(path);
  return stripped.isEmpty() ? path + extension : stripped + extension;
}

QString AddFileExtension(const QString& path, const QString& extension)
{
  return ComparePaths(GetFileExtension(path), extension) == 0 ? path : path + extension;
}

int ComparePaths(const QString& a, const QString& b)
{
  return ToSlashes(a).toLower().compare(ToSlashes(b).toLower());
}

QString MakeRelativePath(const QString& folder, const QString& path)
{
  const QString base = QDir::cleanPath(ToSlashes(folder)) + QLatin1Char('/');
  const QString cleaned = QDir::cleanPath(ToSlashes(path));
  if (!cleaned.startsWith(base, Qt::CaseInsensitive))
    return cleaned;
  // A start that matches only without regard to letter case is the folder only where
  // the file system ignores case too: elsewhere "PROJ" beside "proj" is another folder,
  // and the relative name, read against the folder, would lead to another file.
  const auto sameFolder = [&] {
    const QString canonical = QFileInfo(base.chopped(1)).canonicalFilePath();
    return !canonical.isEmpty() && QFileInfo(cleaned.left(base.size() - 1)).canonicalFilePath() == canonical;
  };
  if (cleaned.startsWith(base, Qt::CaseSensitive) || sameFolder())
    return cleaned.mid(base.size());
  return cleaned;
}

bool IsPathSeparator(QChar c)
{
  return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool IsExplicitPath(const QString& path)
{
  if (path.isEmpty())
    return false;
  if (IsPathSeparator(path[0]))
    return true;
  if (path.size() >= 2 && path[1] == QLatin1Char(':'))
    return true;
  if (path.size() >= 2 && path[0] == QLatin1Char('.') && IsPathSeparator(path[1]))
    return true;
  return path.size() >= 3 && path.startsWith(QLatin1String("..")) && IsPathSeparator(path[2]);
}

QString MakeAbsolutePath(const QString& name, const QString& folderList, bool force)
{
  if (!force && IsExplicitPath(name))
    return name;
  const QStringList folders = FilesState::SplitFolderList(folderList);
  QString base = folders.isEmpty() ? QDir::currentPath() : folders.first();
  if (!(base.size() == 2 && base[1] == QLatin1Char(':')))
    base += QLatin1Char('/');
  return ExpandPathVariables(base + name);
}

QString ExpandPathVariables(const QString& path)
{
  QString text = path.trimmed();
  text.replace(QLatin1String("$HOME"), GetHomeFolder());
  text.replace(QLatin1String("$ZAZEREDA"), GetProgramFolder());
  if (text.isEmpty())
    return QDir::cleanPath(QDir::currentPath());
  return QDir::cleanPath(QDir::current().absoluteFilePath(text));
}

QString ExpandPathList(const QString& folderList)
{
  QStringList expanded;
  for (const QString& folder : FilesState::SplitFolderList(folderList))
    expanded << ExpandPathVariables(folder);
  return expanded.join(QLatin1Char(';'));
}

bool IsPathInList(const QString& folderList, const QString& path, bool expand)
{
  const QString wanted = expand ? ExpandPathVariables(path) : path;
  for (const QString& folder : FilesState::SplitFolderList(folderList))
    if (ComparePaths(expand ? ExpandPathVariables(folder) : folder, wanted) == 0)
      return true;
  return false;
}

QString DeriveFileName(const QString& baseFile, const QString& pattern)
{
  if (pattern.isEmpty())
    return QString();
  const QString name = GetFileNamePart(pattern);
  const QString extension = name.startsWith(QLatin1Char('.')) ? name : GetFileExtension(name);
  const QString file = name == extension ? GetFileNamePart(baseFile) : name;
  const QString folder = name == pattern ? GetDirectoryPart(baseFile) : GetDirectoryPart(pattern);
  return ReplaceFileExtension(MakeAbsolutePath(file, folder, false), extension);
}

bool IsInProgramFolder(const QString& path)
{
  if (path.isEmpty() || FilesState::IsMarkerName(path))
    return false;
  // Expanded paths are absolute and clean: "bin/../../x" below the program folder lies
  // outside it.
  return ExpandPathVariables(path).startsWith(GetProgramFolder() + QLatin1Char('/'));
}

bool IsSubdomainOf(const QString& extension, const QString& extensionList)
{
  if (extension.isEmpty())
    return false;
  return (extensionList + QLatin1Char('.')).contains(extension + QLatin1Char('.'), Qt::CaseInsensitive);
}

QString SpaceSeparateExtensions(const QString& text)
{
  QString result = text;
  return result.replace(QLatin1Char('.'), QLatin1String(" ."));
}

bool IsValidFileName(const QString& path)
{
  if (path.isEmpty() || path.endsWith(QLatin1Char(':')))
    return false;
  // The system's own limits, in the bytes the name is passed as: the whole path with
  // its terminating NUL, and each folder or file name in it.
  const QByteArray encoded = QFile::encodeName(path);
  if (encoded.size() >= PATH_MAX)
    return false;
  for (const QByteArray& part : encoded.split('/'))
    if (part.size() > NAME_MAX)
      return false;
  return true;
}

bool HasWildcards(const QString& text)
{
  return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

QString SanitizeFileName(const QString& text, QChar replacement)
{
  static const QRegularExpression forbidden(QStringLiteral("[\\x{0}<>:\"/\\\\|?*]"));
  QString result = text;
  return result.replace(forbidden, QString(replacement));
}

QString UrnToFolderName(const QString& text)
{
  QString result = text;
  if (result.startsWith(QLatin1String("urn:"), Qt::CaseInsensitive))
    result.remove(0, 4);
  return result.replace(QLatin1Char(':'), QLatin1Char('_'));
}

QString ResolveLink(const QString& path)
{
  const QByteArray encoded = QFile::encodeName(path);
  QByteArray target(4096, '\0');
  const ssize_t length = readlink(encoded.constData(), target.data(), size_t(target.size()));
  if (length <= 0)
    return path;
  const QString resolved = QFile::decodeName(target.left(int(length)));
  if (QDir::isAbsolutePath(resolved))
    return resolved;
  return QDir::cleanPath(GetDirectoryPart(path, true) + resolved);
}

bool FolderExists(const QString& path)
{
  return QFileInfo(path).isDir();
}

bool CreateFolder(const QString& path)
{
  const QString folder = ExpandPathVariables(path);
  if (QFileInfo(folder).isDir())
    return true;
  return QDir().mkpath(folder);
}

QString FindProgramFile(const QString& nameOrExtension)
{
  QStringList candidates;
  if (nameOrExtension.size() == 4 && nameOrExtension.startsWith(QLatin1Char('.'))) {
    const QString programName = Application::GetApplicationObject()
                                    ? Application::GetApplicationObject()->GetProgramName()
                                    : QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QStringList names = {programName + nameOrExtension, QStringLiteral("kelvo") + nameOrExtension};
    candidates << names;
    for (const QString& name : names)
      candidates << GetProgramFolder() + QLatin1Char('/') + name;
    for (const QString& name : names)
      candidates << GetProgramFolder() + QStringLiteral("/bin/") + name;
  } else {
    candidates << nameOrExtension;
    if (!IsExplicitPath(nameOrExtension))
      candidates << GetProgramFolder() + QLatin1Char('/') + nameOrExtension;
  }
  for (const QString& candidate : candidates)
    if (QFileInfo::exists(candidate))
      return ExpandPathVariables(candidate);
  return QString();
}

QString LocateFile(const QString& name)
{
  if (name.isEmpty())
    return QString();
  QStringList candidates;
  if (IsExplicitPath(name)) {
    candidates << name;
  } else {
    candidates << GetHomeFolder() + QLatin1Char('/') + name << GetProgramFolder() + QLatin1Char('/') + name
               << GetProgramFolder() + QStringLiteral("/bin/") + name;
  }
  for (const QString& candidate : candidates)
    if (QFileInfo(candidate).isFile())
      return QFileInfo(candidate).absoluteFilePath();
  return QString();
}

void ShowInExplorer(const QString& path)
{
  const QString file = ExpandPathVariables(path);
  // The desktop's file manager selects the file when it offers the freedesktop
  // interface; otherwise its folder is opened.
  QProcess ask;
  ask.start(QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("--type=method_call"),
             QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
             QStringLiteral("array:string:") + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded),
             QStringLiteral("string:")});
  if (ask.waitForFinished(3000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0)
    return;
  if (ask.state() != QProcess::NotRunning) {
    ask.kill();
    ask.waitForFinished(1000);
  }
  QProcess::startDetached(QStringLiteral("xdg-open"), {GetDirectoryPart(file)});
}

QString GetProgramFolder()
{
  if (const Application::cKelvoApp* app = Application::GetApplicationObject())
    return app->GetProgramDirectory();
  return ResolveLink(QCoreApplication::applicationDirPath());
}

QString GetHomeFolder()
{
  if (const Application::cKelvoApp* app = Application::GetApplicationObject())
    return app->GetHomeDirectory();
  return ResolveLink(GetUserHomeFolder(GetProgramFolder()));
}

QString GetEnvironmentText(const QString& name, const QString& defaultValue)
{
  const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
  return value.isEmpty() ? defaultValue : value;
}

QString GetEnvironmentText(const char* name, const char* defaultValue)
{
  return GetEnvironmentText(QString::fromLocal8Bit(name), QString::fromLocal8Bit(defaultValue));
}

int GetEnvironmentInt(const QString& name, int defaultValue)
{
  static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
  const QString text = GetEnvironmentText(name, QString::number(defaultValue));
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok && decimal.match(text).hasMatch() ? value : defaultValue;
}

QString GetUserHomeFolder(const QString& programFolder)
{
  QString home = GetEnvironmentText(QStringLiteral("KELVO_HOME"));
  if (home.isEmpty())
    home = GetShellFolder(QStringLiteral("Personal"));
  if (home.isEmpty())
    home = programFolder;
  return ToSlashes(home);
}

QString GetLegacyAppDataFolder()
{
  const QString appData = GetShellFolder(QStringLiteral("AppData"));
  if (appData.isEmpty())
    return QString();
  const QString folder = ToSlashes(appData) + QStringLiteral("/Quorvin/KELVO");
  QDir().mkpath(folder);
  return folder;
}

namespace FilesState {
QString CreatedLocation(QStandardPaths::StandardLocation kind)
{
  // Looked up once per run; a folder that can't be created is still the answer.
  const QString location = QStandardPaths::writableLocation(kind);
  QDir().mkpath(location);
  return location;
}
}  // namespace FilesState

QString GetAppDataDirectory()
{
  static const QString folder = FilesState::CreatedLocation(QStandardPaths::AppDataLocation);
  return folder;
}

QString GetDownloadDirectory()
{
  static const QString folder = FilesState::CreatedLocation(QStandardPaths::DownloadLocation);
  return folder;
}

QString GetSystemTempFolder()
{
  QString folder = GetEnvironmentText(QStringLiteral("TMP"));
  if (folder.isEmpty())
    folder = GetEnvironmentText(QStringLiteral("TEMP"));
  if (folder.isEmpty())
    folder = QStringLiteral("/tmp");
  return folder;
}

cTempFolder& cTempFolder::Instance()
{
  static cTempFolder* instance = new cTempFolder;
  return *instance;
}

QString cTempFolder::GetRoot()
{
  if (!FilesState::tempRoot.isEmpty())
    return FilesState::tempRoot;
  const QString system = GetSystemTempFolder();
  if (!IsExistingFolder(system))
    Abort(TR("Can't find system temporary folder: %1").arg(QFileInfo(system).absoluteFilePath()));
  QString candidate;
  for (int attempt = 0; attempt < 20; ++attempt) {
    candidate = ExpandPathVariables(system + QStringLiteral("/Kelvo-") + MakeRandomText(8, 62).toLower());
    // Created in one step with private rights: an existing name (or one planted by
    // someone else) is never taken over.
    if (mkdir(QFile::encodeName(candidate).constData(), 0700) == 0) {
      FilesState::tempRoot = QFileInfo(candidate).canonicalFilePath();
      return FilesState::tempRoot;
    }
  }
  Abort(TR("Can't create temporary folder: %1").arg(candidate));
}

QString cTempFolder::GetSubFolder(const QString& name)
{
  const QString folder = QStringLiteral("%1/%2").arg(GetRoot(), name);
  if (!QFileInfo(folder).isDir())
    QDir().mkpath(folder);
  return folder;
}

void cTempFolder::ClearSubFolder(const QString& name)
{
  if (name.isEmpty())
    return;
  const QString folder = GetSubFolder(name);
  if (!IsExistingFolder(folder))
    return;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir() && !entry.isSymLink())
      QDir(entry.filePath()).removeRecursively();
    else
      QFile::remove(entry.filePath());
  }
}

bool cTempFolder::IsExistingFolder(const QString& path) const
{
  return !path.isEmpty() && QFileInfo(path).isDir() && !QDir(path).isRoot();
}

bool cTempFolder::Contains(const QString& path) const
{
  if (path.isEmpty() || FilesState::IsMarkerName(path) || FilesState::tempRoot.isEmpty())
    return false;
  const QString canonical = QFileInfo(ExpandPathVariables(path)).canonicalFilePath();
  return !canonical.isEmpty() && canonical.startsWith(FilesState::tempRoot + QLatin1Char('/'));
}

void cTempFolder::Remove()
{
  if (IsExistingFolder(FilesState::tempRoot))
    QDir(FilesState::tempRoot).removeRecursively();
  FilesState::tempRoot.clear();
}

// ---------------------------------------------------------------------------------
// File access

cTempFileRegistry TempFileRegistry;

namespace FileAccess {
QStringList deleteAtExit;
// The counter of temporary names: three hexadecimal digits, wrapping.
unsigned tempCounter = 0;
bool tempFolderReported = false;

// Deletes the listed files when the program ends, after main has returned.
struct cDeleteAtExit {
  ~cDeleteAtExit() { PurgeDeleteAtExitList(); }
} deleteAtExitGuard;

QByteArray Encode(const QString& name)
{
  return QFile::encodeName(name);
}

QString Native(const QString& name)
{
  return QDir::toNativeSeparators(name);
}

QString ErrorText(int number)
{
  return QString::fromLocal8Bit(std::strerror(number));
}

// The C library's part of a mode and the program's letters after it.
struct cOpenMode {
  QByteArray standard;  // for fdopen: "r", "w+", "ab", ...
  int flags = O_RDONLY;
  bool truncate = false;
  bool writes = false;
  bool retry = false;
  char sharing = 0;  // 'O', 'R', 'W' or 0
};

cOpenMode ParseOpenMode(const char* mode)
{
  cOpenMode parsed;
  const char* p = mode ? mode : "";
  char first = 'r';
  if (*p == 'r' || *p == 'w' || *p == 'a')
    first = *p++;
  const bool plus = *p == '+';
  if (plus)
    ++p;
  char binaryOrText = 0;
  if (*p == 'b' || *p == 't')
    binaryOrText = *p++;
  for (; *p; ++p) {
    if (*p == 'F')
      parsed.retry = true;
    else if (*p == 'O' || *p == 'R' || *p == 'W')
      parsed.sharing = *p;
  }
  parsed.standard = QByteArray(1, first) + (plus ? "+" : "");
  if (binaryOrText == 'b')
    parsed.standard += 'b';
  switch (first) {
  case 'w':
    parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT;
    parsed.truncate = true;
    parsed.writes = true;
    break;
  case 'a':
    parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    parsed.writes = true;
    break;
  default:
    parsed.flags = plus ? O_RDWR : O_RDONLY;
    parsed.writes = plus;
    break;
  }
  return parsed;
}

// One open attempt. The lock stands in for the sharing modes: it is taken before the
// file is truncated, so that a refused open never damages the other's file. A pipe, a
// terminal or a device is written as the shell's ">" writes it: it has no length to
// cut, and a lock on it would keep a second program off what every program shares.
std::FILE* TryOpen(const QString& name, const cOpenMode& mode, unsigned permissions)
{
  const int fd = ::open(Encode(name).constData(), mode.flags | O_CLOEXEC, mode_t(permissions));
  if (fd < 0)
    return nullptr;
  struct stat opened;
  const bool regular = ::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode);
  if (mode.sharing && regular) {
    const int kind = (mode.writes || mode.sharing != 'W') ? LOCK_EX : LOCK_SH;
    if (::flock(fd, kind | LOCK_NB) != 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return nullptr;
    }
  }
  if (mode.truncate && regular && ::ftruncate(fd, 0) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, mode.standard.constData());
  if (!stream) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return stream;
}

// A new temporary file in TMP (else TEMP, else /tmp), registered so that it is deleted
// when it is closed. The name stays on disk until then, since callers pass it on.
std::FILE* CreateTempFile()
{
  QString folder = GetSystemTempFolder();
  if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
    folder += QLatin1Char('/');
  const QString checked = folder.length() <= 3 ? folder : folder.left(folder.length() - 1);
  const QFileInfo info(checked);
  if (!info.isDir() || ::access(Encode(checked).constData(), R_OK | W_OK | X_OK) != 0) {
    if (!tempFolderReported) {
      tempFolderReported = true;
      ShowError(TR("Can't access TMP-path \"%1\"").arg(Native(checked)));
    }
    folder.clear();
  }
  const unsigned pid = unsigned(::getpid());
  int budget = 10;
  // Names that exist are skipped without using the budget, but never more than one
  // turn of the counter, so that a folder full of them cannot hold the program.
  int skipped = 0;
  for (;;) {
    const QString name = folder + QString::asprintf("e%04X%03X.tmp", pid, tempCounter);
    tempCounter = (tempCounter + 1) & 0xFFF;
    if (TempFileRegistry.Contains(name))
      continue;
    // Exclusive creation that never follows a link: the name is predictable and the
    // folder may be shared.
    const int fd = ::open(Encode(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* stream = nullptr;
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      stream = ::fdopen(fd, "w+b");
      if (!stream)
        ::close(fd);
    }
    if (stream) {
      if (!TempFileRegistry.Add(stream, name)) {
        std::fclose(stream);
        ::unlink(Encode(name).constData());
        return nullptr;
      }
      return stream;
    }
    struct stat existing;
    if (::lstat(Encode(name).constData(), &existing) == 0 && skipped++ < 0x1000)
      continue;
    if (budget == 0) {
      ShowError(TR("Can't open '%1'").arg(Native(name)));
      return nullptr;
    }
    --budget;
  }
}

// The process's file-creation mask, read where no other thread can see it changed.
mode_t CurrentUmask()
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok)
          return mode_t(mask);
      }
  return 022;
}

// The target's name with its suffix replaced by the tag; where that name would be
// longer than a name the system takes, the base name is shortened to fit (a name as
// long as the system allows has room for no tag).
QString SafeWriteTempName(const QString& target, const QString& tag)
{
  const QString candidate = ReplaceFileExtension(target, tag);
  QString name = GetFileNamePart(candidate);
  if (Encode(name).size() <= NAME_MAX)
    return candidate;
  QString base = name.left(name.size() - tag.size());
  const int room = NAME_MAX - Encode(tag).size();
  while (!base.isEmpty() && Encode(base).size() > room) {
    base.chop(1);
    // Never half of a character outside the basic plane.
    if (!base.isEmpty() && base.at(base.size() - 1).isHighSurrogate())
      base.chop(1);
  }
  return GetDirectoryPart(candidate, true) + base + tag;
}

// The temporary file of a safe write: a new file of its own in the target's folder,
// named after the target and ending in ".~~~" (board.brd is written as
// board.3fa9c2e1.~~~). Two saves at once, of one file or of two files that share a
// base name, never write into each other's file; a name that exists is never opened.
// While it is written only the user may read it.
std::FILE* CreateSafeWriteFile(const QString& target, const char* modeText, QString& tempName)
{
  const cOpenMode mode = ParseOpenMode(modeText);
  const int access = (mode.flags & O_ACCMODE) == O_RDWR ? O_RDWR : O_WRONLY;
  QString candidate;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    candidate = SafeWriteTempName(
        target, QStringLiteral(".%1.~~~").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    fd = ::open(Encode(candidate).constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  std::FILE* stream = nullptr;
  if (fd >= 0) {
    // The sharing letters lock this file as they would lock any other.
    if (mode.sharing)
      ::flock(fd, ((mode.writes || mode.sharing != 'W') ? LOCK_EX : LOCK_SH) | LOCK_NB);
    stream = ::fdopen(fd, mode.standard.constData());
    if (!stream) {
      const int saved = errno;
      ::close(fd);
      ::unlink(Encode(candidate).constData());
      errno = saved;
    }
  }
  if (!stream) {
    const int saved = errno;
    ShowError(TR("Can't open '%1'\n\n%2").arg(Native(candidate), ErrorText(saved)));
    return nullptr;
  }
  tempName = candidate;
  return stream;
}

}  // namespace FileAccess

bool ResolveLinkTarget(const QString& name, QString& target, int& errorNumber)
{
  // The system's own limit of links followed in one lookup.
  constexpr int MaxLinks = 40;
  QString current = name;
  for (int followed = 0; followed <= MaxLinks; ++followed) {
    struct stat info;
    if (::lstat(FileAccess::Encode(current).constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = current;
      return true;
    }
    QByteArray bytes(int(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(FileAccess::Encode(current).constData(), bytes.data(), size_t(bytes.size()));
    if (length < 0 || length >= bytes.size()) {
      errorNumber = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    bytes.truncate(int(length));
    const QString destination = QFile::decodeName(bytes);
    current = QDir::isAbsolutePath(destination) ? destination
                                                : QDir(QFileInfo(current).path()).filePath(destination);
  }
  errorNumber = ELOOP;
  return false;
}

bool ResolvePathThroughLinks(const QString& name, QString& resolved, int& errorNumber)
{
  // The system's own limit of links followed in one lookup.
  constexpr int MaxLinks = 40;
  const QString absolute =
      QDir::isAbsolutePath(name) ? name : QDir::currentPath() + QLatin1Char('/') + name;
  QStringList pending = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QStringList done;
  // The first parts of done are there on the disk and no links: only a part below them
  // can be a link. Past a part that is missing, the rest is taken as spelt.
  int real = 0;
  int followed = 0;
  while (!pending.isEmpty()) {
    const QString part = pending.takeFirst();
    if (part == QLatin1String("."))
      continue;
    if (part == QLatin1String("..")) {
      // The folder above a link's target: the parts before are no links.
      if (!done.isEmpty())
        done.removeLast();
      real = std::min(real, int(done.size()));
      continue;
    }
    done << part;
    if (real != done.size() - 1)
      continue;
    const QByteArray path = FileAccess::Encode(QLatin1Char('/') + done.join(QLatin1Char('/')));
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
      continue;
    if (!S_ISLNK(info.st_mode)) {
      real = int(done.size());
      continue;
    }
    if (++followed > MaxLinks) {
      errorNumber = ELOOP;
      return false;
    }
    // The size a link of the system's own folders gives is no length of its target.
    QByteArray bytes(int(std::max<off_t>(info.st_size, PATH_MAX)) + 1, '\0');
    const ssize_t length = ::readlink(path.constData(), bytes.data(), size_t(bytes.size()));
    if (length < 0 || length >= bytes.size()) {
      errorNumber = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    bytes.truncate(int(length));
    const QString destination = QFile::decodeName(bytes);
    // The link's target stands where the link stood, read from the link's folder.
    done.removeLast();
    if (QDir::isAbsolutePath(destination)) {
      done.clear();
      real = 0;
    }
    pending = destination.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
  }
  resolved = QLatin1Char('/') + done.join(QLatin1Char('/'));
  return true;
}

bool LeadToSameFile(const QString& a, const QString& b)
{
  if (a == b)
    return true;
  if (a.isEmpty() || b.isEmpty())
    return false;
  if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()))
    return true;
  struct stat first, second;
  return ::stat(FileAccess::Encode(a).constData(), &first) == 0 &&
         ::stat(FileAccess::Encode(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool IsStreamFile(const QString& name)
{
  struct stat info;
  return ::stat(FileAccess::Encode(name).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
         !S_ISDIR(info.st_mode);
}

namespace FileAccess {

// The permission bits of a file that replaces the target: the target's own, within
// those the writer asks for; for a new target those asked for less the umask.
mode_t ReplacementMode(const QString& target, unsigned permissions)
{
  struct stat existing;
  if (::stat(Encode(target).constData(), &existing) == 0)
    return mode_t(existing.st_mode & permissions & 07777);
  return mode_t(permissions & ~CurrentUmask() & 07777);
}

// True while the name still leads to the open file: only then may the name be renamed
// over the target or deleted.
bool IsSameFile(int fd, const QString& name)
{
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::lstat(Encode(name).constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

QString LockTimeText(const QDateTime& time)
{
  return time.toString(QStringLiteral("dd.MM.yyyy hh:mm.ss"));
}
}  // namespace FileAccess

std::FILE* OpenStream(const QString& name, const char* mode, unsigned permissions)
{
  const FileAccess::cOpenMode parsed = FileAccess::ParseOpenMode(mode);
  for (;;) {
    std::FILE* stream = FileAccess::TryOpen(name, parsed, permissions);
    if (stream || !parsed.retry)
      return stream;
    const int saved = errno;
    // A worker thread may not open a box: there the question counts as No.
    if (!IsUiThread() || !CheckForCancel() ||
        ShowMessage(mkError | mbYes | mbNo, TR("Can't open %1\n\nRetry?").arg(FileAccess::Native(name))) != mbYes) {
      errno = saved;
      return nullptr;
    }
    SleepSeconds(2);
  }
}

std::FILE* OpenFile(const QString& name, const char* mode, unsigned permissions)
{
  if (name.isEmpty())
    return FileAccess::CreateTempFile();
  std::FILE* stream = OpenStream(name, mode, permissions);
  if (!stream) {
    const int saved = errno;
    ShowErrorOnUiThread(TR("Can't open '%1'\n\n%2").arg(FileAccess::Native(name), FileAccess::ErrorText(saved)));
  }
  return stream;
}

int CloseTrackedFile(std::FILE* stream)
{
  // The name goes first: the stream pointer means nothing once it is closed.
  TempFileRegistry.Remove(stream);
  return std::fclose(stream);
}

cTempFileRegistry::~cTempFileRegistry()
{
  for (Slot& slot : streams)
    if (slot.stream) {
      std::fclose(slot.stream);
      ::unlink(FileAccess::Encode(slot.name).constData());
    }
}

bool cTempFileRegistry::Add(std::FILE* stream, const QString& fileName)
{
  for (Slot& slot : streams)
    if (!slot.stream) {
      slot.stream = stream;
      slot.name = fileName;
      return true;
    }
  try {
    streams.push_back(Slot{stream, fileName});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void cTempFileRegistry::Remove(std::FILE* stream)
{
  if (!stream)
    return;
  for (Slot& slot : streams)
    if (slot.stream == stream) {
      ::unlink(FileAccess::Encode(slot.name).constData());
      slot.stream = nullptr;
      slot.name.clear();
      return;
    }
}

const QString& cTempFileRegistry::FindName(std::FILE* stream) const
{
  for (const Slot& slot : streams)
    if (stream && slot.stream == stream)
      return slot.name;
  return noName;
}

bool cTempFileRegistry::Contains(const QString& fileName) const
{
  for (const Slot& slot : streams)
    if (slot.stream && slot.name == fileName)
      return true;
  return false;
}

cFile::cFile(const QString& fileName, const char* mode, unsigned permissions)
{
  bool writing = false;
  bool deleteAtExit = false;
  if (!fileName.isEmpty()) {
    for (const char* p = mode ? mode : ""; *p; ++p) {
      if (*p == 'w')
        writing = true;
      else if (writing && *p == 'S')
        safeWrite = true;
      else if (writing && *p == 'B')
        safeWrite = backup = true;
      else if (writing && *p == 'D')
        deleteAtExit = true;
    }
    if (writing && QFileInfo::exists(fileName) && ::access(FileAccess::Encode(fileName).constData(), W_OK) != 0) {
      ShowErrorOnUiThread(TR("Can't write '%1' (access denied)").arg(FileAccess::Native(fileName)));
      name = fileName;
      error = feWrite;
      return;
    }
  }
  name = fileName;
  permissionBits = permissions;
  // A pipe, a terminal, a device or a socket takes the data where it is: a file renamed
  // into its place would replace it, and whoever reads it would get nothing.
  if (safeWrite && IsStreamFile(fileName))
    safeWrite = backup = false;
  if (safeWrite) {
    // The rename at the close would put a plain file where a link stands, and the
    // file it leads to would never get the save.
    int errorNumber = 0;
    if (!ResolveLinkTarget(fileName, target, errorNumber)) {
      ShowErrorOnUiThread(
          TR("Can't open '%1'\n\n%2").arg(FileAccess::Native(fileName), FileAccess::ErrorText(errorNumber)));
      target.clear();
      error = feIo;
      return;
    }
  }
  stream = safeWrite ? FileAccess::CreateSafeWriteFile(target, mode, tempName) : OpenFile(fileName, mode, permissions);
  if (!stream)
    error = feIo;
  else if (deleteAtExit && !FileAccess::deleteAtExit.contains(fileName))
    FileAccess::deleteAtExit << fileName;
}

cFile::~cFile()
{
  Close();
}

void cFile::SetError(int code)
{
  if (error == feNone)
    error = code;
}

bool cFile::Read(void* buffer, size_t itemSize, size_t count)
{
  if (itemSize == 0)
    return true;
  if (stream && std::fread(buffer, itemSize, count, stream) == count)
    return true;
  error = feRead;
  return false;
}

bool cFile::Write(const void* buffer, size_t itemSize, size_t count)
{
  if (itemSize == 0)
    return true;
  if (stream && std::fwrite(buffer, itemSize, count, stream) == count)
    return true;
  error = feWrite;
  return false;
}

bool cFile::Seek(long offset, int origin)
{
  if (stream && std::fseek(stream, long(int32_t(offset)), origin) == 0)
    return true;
  error = feSeek;
  return false;
}

QString cFile::ReadText()
{
  if (!stream)
    return QString();
  QTextStream text(stream, QIODevice::ReadOnly);
  text.setCodec("UTF-8");
  return text.readAll();
}

bool cFile::WriteText(const QString& text)
{
  if (!stream)
    return false;
  QTextStream out(stream, QIODevice::WriteOnly);
  out.setCodec("UTF-8");
  out << text;
  out.flush();
  return out.status() == QTextStream::Ok;
}

int cFile::Close()
{
  if (!stream)
    return error;
  // Buffered data that cannot be written is a write error like any other; a safe
  // write also waits until the data is on the disk before the rename below makes it
  // the target.
  if (std::fflush(stream) != 0)
    SetError(feWrite);
  else if (safeWrite && error == feNone && ::fsync(::fileno(stream)) != 0 && errno != EINVAL && errno != EROFS)
    SetError(feWrite);
  if (error == feNone && std::ferror(stream))
    error = feIo;
  // The safe write's file goes over the target only while its name still leads to
  // this very file.
  const bool replacesTarget = safeWrite && !name.isEmpty();
  bool ownTemp = false;
  if (replacesTarget) {
    const int fd = ::fileno(stream);
    ownTemp = FileAccess::IsSameFile(fd, tempName);
    if (ownTemp && error == feNone && ::fchmod(fd, FileAccess::ReplacementMode(target, permissionBits)) != 0)
      SetError(feIo);
  }
  // A temporary file of the registry goes with its stream.
  const QString registryName = TempFileRegistry.FindName(stream);
  TempFileRegistry.Remove(stream);
  if (std::fclose(stream) != 0)
    error = feClose;
  stream = nullptr;

  if (error == feMemory) {
    if (IsUiThread())
      ShowOutOfMemory();
    else
      ShowErrorOnUiThread(TR("Out of memory!"));
  } else if (error != feNone) {
    const QString shownName = name.isEmpty() ? registryName : name;
    const QString onFile = shownName.isEmpty() ? QString() : TR(" on file '%1'").arg(FileAccess::Native(shownName));
    switch (error) {
    case feRead:
      ShowErrorOnUiThread(TR("Read error%1").arg(onFile));
      break;
    case feWrite:
      ShowErrorOnUiThread(TR("Write error%1 (disk full?)").arg(onFile));
      break;
    case feSeek:
      ShowErrorOnUiThread(TR("Seek error%1").arg(onFile));
      break;
    case feClose:
      ShowErrorOnUiThread(TR("Close error%1").arg(onFile));
      break;
    default:
      ShowErrorOnUiThread(TR("I/O error%1").arg(onFile));
      break;
    }
  }

  if (replacesTarget) {
    const QString& temp = tempName;
    const bool hadFile = QFileInfo::exists(target);
    const auto removeTemp = [&temp]() { ::unlink(FileAccess::Encode(temp).constData()); };
    if (!ownTemp) {
      // Another file has taken the name: it is neither renamed nor deleted.
      if (error == feNone) {
        ShowError(TR("The temporary file '%1' was replaced while '%2' was written")
                      .arg(FileAccess::Native(temp), FileAccess::Native(name)));
        error = feIo;
      }
    } else if (error != feNone) {
      removeTemp();
    } else if (backup && !CreateBackupCopy(target)) {
      error = feIo;
      removeTemp();
    } else if (!RenameFile(temp, target)) {
      const int saved = errno;
      ShowError(TR("Can't rename '%1' to '%2'").arg(FileAccess::Native(temp), FileAccess::Native(target)) +
                QStringLiteral("\nError code: %1").arg(saved));
      error = feIo;
      removeTemp();
      // The backup rotation has already moved the old version away; it goes back so
      // that the file's name never stands empty.
      if (backup && hadFile)
        RestoreLatestBackup(target);
    }
  }
  return error;
}

QString ReadTextLine(std::FILE* stream)
{
  if (!stream)
    return QString();
  Utf8ByteDecoder decoder;
  QString line;
  bool any = false;
  int c;
  while ((c = std::getc(stream)) != EOF) {
    any = true;
    if (c == '\n')
      break;
    if (c != '\r')
      line += decoder.PutByte(uint8_t(c));
  }
  if (std::ferror(stream) || !any)
    return QString();
  line += decoder.Flush();
  return line.isNull() ? QStringLiteral("") : line;
}

int GetFileSize(const QString& name)
{
  struct stat info;
  if (::stat(FileAccess::Encode(name).constData(), &info) != 0)
    return -1;
  return int(info.st_size);
}

int GetStreamSize(std::FILE* stream)
{
  struct stat info;
  if (!stream || ::fstat(::fileno(stream), &info) != 0)
    return -1;
  return int(info.st_size);
}

unsigned GetFileTime(const QString& name)
{
  struct stat info;
  if (::stat(FileAccess::Encode(name).constData(), &info) != 0)
    return 0;
  return unsigned(info.st_mtime);
}

unsigned GetStreamTime(std::FILE* stream)
{
  struct stat info;
  if (!stream || ::fstat(::fileno(stream), &info) != 0)
    return 0;
  return unsigned(info.st_mtime);
}

void OverwriteStreamStart(std::FILE* stream)
{
  const int size = GetStreamSize(stream);
  if (size <= 0)
    return;
  char ones[1000];
  std::memset(ones, 0x01, sizeof ones);
  std::rewind(stream);
  std::fwrite(ones, 1, size_t(std::min(size, 1000)), stream);
}

bool RenameFile(const QString& from, const QString& to)
{
  return ::rename(FileAccess::Encode(from).constData(), FileAccess::Encode(to).constData()) == 0;
}

bool MoveFileOver(const QString& from, const QString& to)
{
  const int fd = ::open(FileAccess::Encode(from).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd);
  return synced && RenameFile(from, to);
}

void PurgeDeleteAtExitList()
{
  for (const QString& fileName : FileAccess::deleteAtExit)
    QFile::remove(fileName);
  FileAccess::deleteAtExit.clear();
}

namespace FileAccess {
// The lock beside the file that a save through the name replaces: a save follows the
// links of the name, and a lock beside a link would not keep another user, who opens
// the file by its own name or by another link, from saving over it.
QString LockFilePath(const QString& designFileName)
{
  QString target;
  int errorNumber = 0;
  if (!ResolveLinkTarget(designFileName, target, errorNumber))
    target = designFileName;
  return GetDirectoryPart(target, true) + QLatin1Char('.') + GetFileNamePart(target) + QStringLiteral(".lck");
}

QString CleanAbsolutePath(const QString& path)
{
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Where a lock path leads with the links of its folders followed: one lock file reached
// through a linked folder and by its own folder is one lock.
QString LockPathOnDisk(const QString& path)
{
  QString resolved;
  int errorNumber = 0;
  return ResolvePathThroughLinks(path, resolved, errorNumber) ? resolved : CleanAbsolutePath(path);
}

// The locks that exist, so that the end of the run can remove those it made: a run may
// end without destroying the drawings that hold them.
std::vector<cLockFile*> liveLocks;
}  // namespace FileAccess

cLockFile::cLockFile(const QString& designFileName)
    : QFile(FileAccess::LockFilePath(designFileName)), designFileName(designFileName)
{
  FileAccess::liveLocks.push_back(this);
}

bool cLockFile::IsLockOf(const QString& otherDesignFileName) const
{
  return FileAccess::LockPathOnDisk(fileName()) ==
         FileAccess::LockPathOnDisk(FileAccess::LockFilePath(otherDesignFileName));
}

cLockFile::~cLockFile()
{
  auto& live = FileAccess::liveLocks;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (created && exists())
    remove();
}

void cLockFile::RemoveCreatedLocks()
{
  for (cLockFile* lock : FileAccess::liveLocks)
    if (lock->created) {
      if (lock->exists())
        lock->remove();
      lock->created = false;
    }
}

bool cLockFile::Lock(int& status, QString& message)
{
  if (KelvoRc.GetInt(QStringLiteral("Option.FileLocking"), 0, true) == 0) {
    if (created && exists())
      remove();
    created = attempted = false;
    status = 0;
    if (exists()) {
      attempted = true;
      status = 1;
    }
  } else {
    status = 0;
    const QString folder = GetDirectoryPart(fileName(), true);
    const QFileInfo design(designFileName);
    const QFileInfo folderInfo(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (folderInfo.isDir() && (!design.exists() || design.isWritable()) && !created) {
      if (exists()) {
        status = 1;
      } else if (open(QIODevice::WriteOnly | QIODevice::Text)) {
        const QString user = GetEnvironmentText(QStringLiteral("USER"), GetEnvironmentText(QStringLiteral("USERNAME")));
        const QString lines = user + QLatin1Char('\n') + QSysInfo::machineHostName() + QLatin1Char('\n') +
                              FileAccess::LockTimeText(QDateTime::currentDateTime()) + QLatin1Char('\n');
        write(lines.toUtf8());
        close();
        created = true;
        // The leading dot of the name hides the file.
      } else {
        status = folderInfo.isWritable() ? 3 : 2;
      }
      attempted = true;
    }
  }
  message += GetMessage(status);
  return status == 0;
}

bool cLockFile::ReadInfo(QString& owner, QString& host, QString& time)
{
  QFile lock(fileName());
  if (!lock.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  const auto readLine = [&lock]() {
    QString line = QString::fromUtf8(lock.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    return line;
  };
  owner = readLine();
  host = readLine();
  time = readLine();
  if (owner.isEmpty() && host.isEmpty() && time.isEmpty())
    return false;
  const QFileInfo info(fileName());
  if (owner.isEmpty())
    owner = info.owner();
  if (time.isEmpty())
    time = FileAccess::LockTimeText(info.lastModified());
  for (QString* field : {&owner, &host, &time})
    if (field->isEmpty())
      *field = TR("unknown");
  return true;
}

QString cLockFile::GetMessage(int status)
{
  switch (status) {
  case 0:
    return QString();
  case 1: {
    QString owner, host, time;
    QString text = TR("'%1' is locked").arg(designFileName);
    if (ReadInfo(owner, host, time))
      return text + TR(" on host '%1' from owner '%2' at %3.\n").arg(host, owner, time);
    return text + QStringLiteral(". ") + TR("No details available.\n");
  }
  case 2:
    return QStringLiteral("<center>") + TR("No permission to create lock for '%1'.").arg(designFileName) +
           QStringLiteral("</center>");
  default:
    return QStringLiteral("<center>") + TR("Locking of '%1' failed.<br>%2").arg(designFileName, errorString()) +
           QStringLiteral("</center>");
  }
}

bool cLockFile::IsLockedByOther(QString* message)
{
  if (created || !exists())
    return false;
  const QFileInfo design(designFileName);
  if (design.exists() && !design.isWritable())
    return false;
  if (message)
    *message = GetMessage(1);
  return true;
}

bool cLockFile::BreakLock(QString& errorText)
{
  attempted = false;
  if (created || !exists() || remove())
    return true;
  errorText += fileName() + QStringLiteral(": ") + errorString();
  return false;
}

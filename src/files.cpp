#include "files.h"

#include "application/kelvoapp.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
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
  if (ComparePaths(cleaned.left(base.size()), base) == 0)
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

QString DeriveFileName(const QString& baseFile, const QString& spec)
{
  if (spec.isEmpty())
    return QString();
  const QString name = GetFileNamePart(spec);
  const QString extension = name.startsWith(QLatin1Char('.')) ? name : GetFileExtension(name);
  const QString file = name == extension ? GetFileNamePart(baseFile) : name;
  const QString folder = name == spec ? GetDirectoryPart(baseFile) : GetDirectoryPart(spec);
  return ReplaceFileExtension(MakeAbsolutePath(file, folder, false), extension);
}

bool IsInProgramFolder(const QString& path)
{
  if (path.isEmpty() || FilesState::IsMarkerName(path))
    return false;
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
  return !path.isEmpty() && !path.endsWith(QLatin1Char(':')) && path.size() < 260;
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

QString UrnToFileName(const QString& text)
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

#include "output/outputfilecheck.h"

#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

#include <QDir>
#include <QFileInfo>

namespace OutputFileCheck {

namespace {
// Designs, the files the program reads (wheels, drill racks, info files, user
// programs, projects, jobs, scripts, rules) and programs.
const QString Forbidden =
    QStringLiteral(".brd.sch.lbr.gpi.dri.whl.drl.ulp.epf.cam.scr.dru.exe.com.bat.cmd.sys.dll");
const QString Designs = QStringLiteral(".brd.sch.lbr");

// ".b#1" or ".s##": a numbered copy of a file of the series "b", or the copy that
// waits to be numbered (a file without a suffix has the series "#").
bool IsBackupSuffix(const QString& suffix)
{
  if (suffix.size() < 4 || suffix.at(2) != QLatin1Char('#'))
    return false;
  const QString level = suffix.mid(3);
  if (level == QLatin1String("#"))
    return true;
  for (const QChar c : level)
    if (!c.isDigit())
      return false;
  return true;
}

QString Absolute(const QString& fileName)
{
  return QDir::isAbsolutePath(fileName) ? fileName : QDir::currentPath() + QLatin1Char('/') + fileName;
}

QString Shown(const QString& path)
{
  return QDir::toNativeSeparators(path);
}
} // namespace

QString ForbiddenSuffix(const QString& fileName)
{
  const QString suffix = GetFileExtension(fileName);
  if (IsSubdomainOf(suffix, Forbidden) || IsBackupSuffix(suffix))
    return suffix;
  return QString();
}

bool IsDesignSuffix(const QString& suffix)
{
  if (suffix.isEmpty())
    return false;
  if (IsSubdomainOf(suffix, Designs))
    return true;
  return IsBackupSuffix(suffix) && QStringLiteral("bsl").contains(suffix.at(1), Qt::CaseInsensitive);
}

QString ResolvedPath(const QString& fileName)
{
  if (fileName.isEmpty())
    return QString();
  // Not cleaned before the links are followed: "link/.." is the folder above the
  // link's target, not the folder of the link. A link that leads to no file yet, also
  // a folder's, still decides where the write goes.
  const QString path = Absolute(fileName);
  QString resolved;
  int errorNumber = 0;
  if (ResolvePathThroughLinks(path, resolved, errorNumber))
    return resolved;
  return QDir::cleanPath(path);
}

QStringList DrawingFiles(const QString& drawingFile)
{
  // A new drawing's marker name lies in no folder.
  if (drawingFile.isEmpty() || drawingFile.startsWith(QChar(1)))
    return QStringList();
  QStringList files{drawingFile};
  const QString suffix = GetFileExtension(drawingFile);
  if (suffix.compare(QLatin1String(".brd"), Qt::CaseInsensitive) == 0)
    files << ReplaceFileExtension(drawingFile, QStringLiteral(".sch"));
  else if (suffix.compare(QLatin1String(".sch"), Qt::CaseInsensitive) == 0)
    files << ReplaceFileExtension(drawingFile, QStringLiteral(".brd"));
  return files;
}

QStringList OpenDrawingFiles()
{
  QStringList files;
  for (cBaseWindow* window : cBaseWindow::GetWindowList()) {
    const auto* editor = dynamic_cast<const cEditorWindow*>(window);
    const oDrawing* drawing = editor ? editor->GetDrawing() : nullptr;
    if (drawing)
      files << DrawingFiles(drawing->GetFilePath());
  }
  return files;
}

QString SuffixRefusal(const QString& output, const QString& name, const QString& ownSuffix)
{
  const QString suffix = ForbiddenSuffix(name);
  if (suffix.isEmpty() || (!ownSuffix.isEmpty() && suffix.compare(ownSuffix, Qt::CaseInsensitive) == 0))
    return QString();
  if (IsDesignSuffix(suffix))
    return TR("The output '%1' names the file '%2', a design file, which no output may replace.")
        .arg(output, name);
  return TR("The output '%1' names the file '%2', a '%3' file, which no output may replace.")
      .arg(output, name, suffix);
}

QString Refusal(const QString& output, const QString& name, const QString& path, const QStringList& kept,
                const QString& ownSuffix)
{
  const QString byName = SuffixRefusal(output, name, ownSuffix);
  if (!byName.isEmpty())
    return byName;
  if (path.isEmpty())
    return QString();
  const QString resolved = ResolvedPath(path);
  bool needed = !SuffixRefusal(output, resolved, ownSuffix).isEmpty();
  // A hard link is the kept file itself under another name.
  for (int i = 0; !needed && i < kept.size(); ++i)
    needed = !kept[i].isEmpty() && (ResolvedPath(kept[i]) == resolved || LeadToSameFile(kept[i], resolved));
  if (!needed)
    return QString();
  if (resolved != QDir::cleanPath(Absolute(path)))
    return TR("The output '%1' names the file '%2', which leads to '%3', a file no output may replace.")
        .arg(output, name, Shown(resolved));
  return TR("The output '%1' names the file '%2', which is in use and which no output may replace.")
      .arg(output, name);
}

} // namespace OutputFileCheck

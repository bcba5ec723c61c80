/*
 * Resolves the file names of job outputs to paths below an output folder and finds the ones a run
 * must not write. ResolveBelow works on the name alone and answers a refusal with an empty string;
 * RefuseName then tests the same name again to word the reason and tells the recorders in scope.
 * The later checks, DesignFilesAmong, FilesWrittenTwice and FilesOutside, take a whole list of
 * paths. The recorders form a chain that starts at one global pointer, so they must end in the
 * reverse order of their start.
 */
#include "cam_ui/builder/camoutputpath.h"

#include "cam_ui/parser/symbolreplacer.h"
#include "files.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "output/outputfilecheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace CamOutputPath {

namespace {
cRefusedNames* innermostRecorder = nullptr;

QString AbsoluteFolder(const QString& outputDirectory)
{
  return QDir::cleanPath(QDir(outputDirectory).absolutePath());
}

// The relative name cleaned; false when it is absolute or climbs out.
bool CleanedBelow(const QString& fileName, QString& cleaned)
{
  QString name = fileName;
  // Exactly one separator goes: "/top.gbr" becomes "top.gbr", but "//top.gbr" is still absolute
  // afterwards and is refused.
  if (name.startsWith(QLatin1Char('/')))
    name.remove(0, 1);
  if (QDir::isAbsolutePath(name))
    return false;
  cleaned = QDir::cleanPath(name);
  // Cleaning moves whatever climbs out to the front, "a/../../b" becoming "../b", so looking at
  // the start is enough. A plain name such as "..b" passes.
  return cleaned != QLatin1String("..") && !cleaned.startsWith(QLatin1String("../"));
}

// The longest name of one folder or file the file systems take, in bytes.
constexpr int LongestComponent = 255;

// For a message: a NUL would end the text wherever it is shown.
QString Shown(const QString& fileName)
{
  QString shown = fileName;
  return shown.replace(QChar(0), QLatin1String("\\0"));
}

} // namespace

bool HoldsForbiddenCharacter(const QString& fileName)
{
  if (fileName.contains(QChar(0)))
    return true;
  // Half of a surrogate pair has no encoding: the file would get another name.
  for (int i = 0; i < fileName.size(); ++i) {
    const QChar c = fileName.at(i);
    if (c.isHighSurrogate() && i + 1 < fileName.size() && fileName.at(i + 1).isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      return true;
  }
  // The limit counts the encoded bytes of each component, not its characters: 100 characters of
  // three bytes each make 300 and are refused.
  for (const QString& component : fileName.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (QFile::encodeName(component).size() > LongestComponent)
      return true;
  return false;
}

bool IsDesignFileName(const QString& fileName)
{
  return OutputFileCheck::IsDesignSuffix(GetFileExtension(fileName));
}

QStringList KeptFiles(const oDrawing* board, const QString& jobFile)
{
  QStringList kept = OutputFileCheck::OpenDrawingFiles();
  if (board)
    kept << OutputFileCheck::DrawingFiles(board->GetFilePath());
  if (!jobFile.isEmpty())
    kept << jobFile;
  return kept;
}

QStringList DesignFilesAmong(const oDrawing* board, const QStringList& files, const QString& jobFile)
{
  const QStringList kept = KeptFiles(board, jobFile);
  // Refusal is called here only for whether it gives a text; RefuseFile asks again with the name
  // to show.
  QStringList found;
  for (const QString& file : files)
    if (!OutputFileCheck::Refusal(QString(), file, kept).isEmpty() && !found.contains(file))
      found << file;
  return found;
}

QString RefuseFile(const QString& outputDirectory, const QString& file, const oDrawing* board,
                   const QString& jobFile)
{
  // Named as the job names it, below the output folder.
  const QString named = LiesInside(outputDirectory, file)
                            ? QDir(AbsoluteFolder(outputDirectory)).relativeFilePath(file)
                            : QDir::toNativeSeparators(file);
  return OutputFileCheck::Refusal(named, QDir::toNativeSeparators(file), file, KeptFiles(board, jobFile));
}

QStringList FilesWrittenTwice(const QStringList& files)
{
  QSet<QString> seen;
  QStringList twice;
  for (const QString& file : files) {
    // Two names of one file, through a linked folder too, even before the file exists.
    const QString path = OutputFileCheck::ResolvedPath(file);
    // The first sighting only fills seen, so a path named three times is listed once.
    if (seen.contains(path)) {
      if (!twice.contains(path))
        twice << path;
    } else {
      seen.insert(path);
    }
  }
  return twice;
}

void SetBoardSymbols(SymbolReplacer& replacer, const oDrawing* board)
{
  replacer.SetExtension(board ? QFileInfo(board->GetFilePath()).suffix() : QString());
  replacer.SetBoardName(board ? board->GetName() : QString());
}

QString ResolveBelow(const QString& outputDirectory, const QString& fileName)
{
  if (HoldsForbiddenCharacter(fileName) || !OutputFileCheck::ForbiddenSuffix(fileName).isEmpty())
    return QString();
  QString cleaned;
  if (!CleanedBelow(fileName, cleaned))
    return QString();
  return QDir::cleanPath(AbsoluteFolder(outputDirectory) + QLatin1Char('/') + cleaned);
}

bool LiesInside(const QString& outputDirectory, const QString& path)
{
  const QString folder = AbsoluteFolder(outputDirectory);
  const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (file == folder)
    return true;
  // The separator keeps "/out2/a.gbr" from passing as inside "/out". A root folder already ends in
  // one, and a doubled separator would match nothing.
  return file.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QStringList FilesOutside(const QString& outputDirectory, const QStringList& files)
{
  QStringList outside;
  for (const QString& file : files)
    if (!LiesInside(outputDirectory, file))
      outside << file;
  return outside;
}

QString RefuseName(const QString& output, const QString& fileName)
{
  // Walks from the innermost recorder outwards, so an outer scope learns of the refusals inside an
  // inner one too.
  for (cRefusedNames* recorder = innermostRecorder; recorder; recorder = recorder->outer)
    recorder->names << fileName;
  if (HoldsForbiddenCharacter(fileName))
    return TR("The output '%1' names the file '%2', a name no file system takes.")
        .arg(output, Shown(fileName));
  QString cleaned;
  if (!CleanedBelow(fileName, cleaned))
    return TR("The output '%1' names the file '%2' outside the output folder.").arg(output, fileName);
  // The other two reasons are ruled out by here, which leaves the suffix.
  return OutputFileCheck::SuffixRefusal(output, fileName);
}

QString TranslateFilled(const char* context, const QString& text)
{
  // The bytes need a variable of their own, as constData points into them.
  const QByteArray bytes = text.toUtf8();
  return Translate(context, bytes.constData());
}

cRefusedNames::cRefusedNames() : outer(innermostRecorder)
{
  innermostRecorder = this;
}

cRefusedNames::~cRefusedNames()
{
  // Recorders end in the reverse order of their start, being scoped.
  innermostRecorder = outer;
}

} // namespace CamOutputPath

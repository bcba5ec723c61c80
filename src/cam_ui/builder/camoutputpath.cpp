#include "cam_ui/builder/camoutputpath.h"

#include "cam_ui/parser/symbolreplacer.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace CamOutputPath {

namespace {
cRefusedNames* innermostRecorder = nullptr;

QString AbsoluteFolder(const QString& outputDirectory)
{
  return QDir::cleanPath(QDir(outputDirectory).absolutePath());
}
} // namespace

void SetBoardSymbols(SymbolReplacer& replacer, const oDrawing* board)
{
  replacer.SetExtension(board ? QFileInfo(board->GetFilePath()).suffix() : QString());
  replacer.SetBoardName(board ? board->GetName() : QString());
}

QString ResolveBelow(const QString& outputDirectory, const QString& fileName)
{
  QString name = fileName;
  if (name.startsWith(QLatin1Char('/')))
    name.remove(0, 1);
  if (QDir::isAbsolutePath(name))
    return QString();
  const QString cleaned = QDir::cleanPath(name);
  if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")))
    return QString();
  return QDir::cleanPath(AbsoluteFolder(outputDirectory) + QLatin1Char('/') + cleaned);
}

bool LiesInside(const QString& outputDirectory, const QString& path)
{
  const QString folder = AbsoluteFolder(outputDirectory);
  const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (file == folder)
    return true;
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
  for (cRefusedNames* recorder = innermostRecorder; recorder; recorder = recorder->outer)
    recorder->names << fileName;
  return TR("The output '%1' names the file '%2' outside the output folder.").arg(output, fileName);
}

QString TranslateFilled(const char* context, const QString& text)
{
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

/*
 * Produces the parts list by running a user program on the schematic that shares the board's path
 * and base name. Export opens that schematic, switches its variant, unpacks the program from the
 * resources to disk and runs it with arguments built from the setters' values, so these must be
 * set before. Each missing precondition ends Export silently.
 */
#include "cam_ui/processor/bomengine.h"

#include "application/kelvoapp.h"
#include "files.h"
#include "model/o_drawin.h"
#include "ulp/ul_main.h"

#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QTemporaryFile>

namespace {

const QString UserProgramResource = QStringLiteral(":/cam/ulp/bom_for_cam_sch.ulp");

}  // namespace

cBOMEngine::cBOMEngine(oDrawing* drawing) : drawing(drawing) {}

cBOMEngine::~cBOMEngine() = default;

QString cBOMEngine::GetFileExtension() const
{
  if (outputFormat == QLatin1String("html") || outputFormat == QLatin1String("csv") ||
      outputFormat == QLatin1String("txt"))
    return outputFormat;
  return QString();
}

QStringList cBOMEngine::GetOutputFiles() const
{
  return {outputFolder + QLatin1Char('/') + name + QLatin1Char('.') + GetFileExtension()};
}

QString cBOMEngine::ExtractUserProgram()
{
  QFile resource(UserProgramResource);
  std::unique_ptr<QTemporaryFile> copy(
      new QTemporaryFile(cTempFolder::Instance().GetRoot() + QStringLiteral("/bom_for_cam_sch_XXXXXX.ulp")));
  // The chain stops at the first failure. A short write counts as one, since the written count
  // must equal the resource's size, and the flush gets buffered bytes into the file before anyone
  // runs it.
  const bool copied = resource.open(QIODevice::ReadOnly) && copy->open() &&
                      copy->write(resource.readAll()) == resource.size() && copy->flush();
  // Closing keeps the file on disk; QTemporaryFile deletes it when its object is destroyed, hence
  // the member that holds it.
  copy->close();
  // The previous copy goes with its object.
  userProgramFile = std::move(copy);
  return copied ? userProgramFile->fileName() : QString();
}

QStringList cBOMEngine::GetUserProgramArguments(const QString& programPath) const
{
  return {programPath, listType, listAttributes, outputFormat, outputFolder,
          name + QLatin1Char('.') + outputFormat};
}

void cBOMEngine::Export()
{
  if (!drawing)
    return;
  // A board at "x/amp.brd" looks for "x/amp.sch".
  const QString schematicPath = ReplaceFileExtension(drawing->GetFilePath(), QStringLiteral(".sch"));
  if (!QFileInfo(schematicPath).isFile())
    return;
  const std::unique_ptr<oDrawing> schematic(Application::OpenDrawingFile(schematicPath, 1, 0));
  if (!schematic || !schematic->GetSchematic())
    return;
  schematic->SetCurrentVariant(QString(), false, true, true);
  const QString program = ExtractUserProgram();
  if (program.isEmpty())
    return;
  // The program reports its own failures; the runner needs nothing back.
  cUlpRunScope scope;
  CreateUlpRunContext(scope, GetUserProgramArguments(program), schematic.get(), nullptr);
  RunUlp(scope);
  // The context is released while the schematic it was given is still open; the unique_ptr frees
  // that on return.
  ReleaseUlpRunContext(scope);
}

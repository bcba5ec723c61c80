/*
 * Opens a saved board, parses a job against it and gathers the exporters of its outputs; Prepare
 * must return Ready before the runner is of use.
 */
#include "output/savedboardcamjob.h"

#include "application/kelvoapp.h"
#include "files.h"
#include "model/o_drawin.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

cSavedBoardCamJob::cSavedBoardCamJob() = default;
cSavedBoardCamJob::~cSavedBoardCamJob() = default;

cSavedBoardCamJob::eOutcome cSavedBoardCamJob::Prepare(const QString& boardFile, const QJsonObject& root,
                                                       const QString& outputFolder)
{
  // The opener leaves a missing file to its caller: the file access says why it cannot
  // be read.
  const QString saved = QFileInfo(boardFile).absoluteFilePath();
  std::FILE* probe = boardFile.isEmpty() ? nullptr : OpenFile(saved, "rt");
  if (!probe)
    return NoBoard;
  std::fclose(probe);
  board.reset(Application::OpenDrawingFile(saved, 1, 0));
  if (!board)
    return NoBoard;
  job.SetBoard(board.get());
  job.SetOutputDirectory(outputFolder);
  if (!job.Parse(root))
    return InvalidJob;
  // Only a job that parsed hands over exporters, so after InvalidJob the runner has gained none
  // from it.
  for (const auto& output : job.GetOutputParsers())
    runner.AddExporters(output->CreateExporters());
  return Ready;
}

bool cSavedBoardCamJob::MakeOutputDirectories() const
{
  // mkpath also succeeds for a folder that exists, so a repeated run passes; folders made before a
  // failure stay.
  for (const QString& directory : runner.GetOutputDirectories())
    if (!QDir().mkpath(directory))
      return false;
  return true;
}

// A CAM job made ready to run on a board as it is saved on disk. The manufacturing
// export and the team publish both run their job on a fresh copy of the board file, so
// that the editor's drawing is not touched and unsaved edits stay out of the output.
#pragma once

#include "output/camjob.h"

#include <QJsonObject>
#include <QString>

#include <memory>

class oDrawing;

class cSavedBoardCamJob {
public:
  enum eOutcome { Ready, NoBoard, InvalidJob };

  cSavedBoardCamJob();
  ~cSavedBoardCamJob();
  cSavedBoardCamJob(const cSavedBoardCamJob&) = delete;
  cSavedBoardCamJob& operator=(const cSavedBoardCamJob&) = delete;

  // Opens the board file as a drawing of its own and parses the job with its output
  // folder; when Ready, the runner holds the exporters of every output in order.
  eOutcome Prepare(const QString& boardFile, const QJsonObject& job, const QString& outputFolder);
  // Makes every folder the exporters write to, with all missing parents; false at the
  // first that cannot be made.
  bool MakeOutputDirectories() const;
  cCamExporterRunner& Runner() { return runner; }

private:
  // Declared first so that it goes last: the job and the exporters refer to it.
  std::unique_ptr<oDrawing> board;
  cCamJob job;
  cCamExporterRunner runner;
};

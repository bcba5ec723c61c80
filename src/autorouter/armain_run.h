// One autorouter run after the AUTO command has made its jobs: the job files are written,
// the jobs run on the global thread pool while the routing variants dialog is open, and
// the chosen variant's routing goes onto the board. Also what reopens a board's jobs
// from their files and moves a job's routing into a board.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class cAutoBGAMain;
class cAutoMain;
class cDrawWindow;
class cFile;
class oBoard;
class oDrawing;

// What the run needs of the routing variants dialog.
class cRunAutoVariants
{
public:
  virtual ~cRunAutoVariants() = default;
  virtual void SetCurrentRow(int row) = 0;
  // Where each job's started(), finished() and UpdateList() go: the dialog's UpdateList.
  virtual void ConnectJob(cAutoMain* job) = 0;
  // Modal; true when accepted.
  virtual bool Execute() = 0;
  virtual uint32_t KeepJobFiles() const = 0;
  virtual cAutoMain* CurrentJob() const = 0;
};

// Builds the routing variants dialog of a run: window, the jobs, started, autoFinish,
// bgaMode.
using tRunAutoDialogFactory =
    std::function<std::unique_ptr<cRunAutoVariants>(cDrawWindow*, QList<cAutoMain*>*, bool, bool, bool)>;
// Tests put their own dialog in; an empty factory brings the program's back. Answers the
// previous one.
tRunAutoDialogFactory SetRunAutoDialogFactory(tRunAutoDialogFactory factory);
std::unique_ptr<cRunAutoVariants> MakeRunAutoDialog(cDrawWindow* window, QList<cAutoMain*>* jobs, bool started,
                                                    bool autoFinish, bool bgaMode);

class cRunAuto : public QObject
{
public:
  // The lists stay the caller's; bgaJobs is not empty only in a BGA run.
  cRunAuto(cDrawWindow* window, int mode, bool startJobs, bool autoFinish, const QString& signalText,
           QList<cAutoMain*>* jobs, QList<cAutoBGAMain*>* bgaJobs);

  // Modes: 0 and 100 new jobs, 103 continue the board's existing jobs, -1 nothing.
  void Execute();
  bool WriteJobFiles();
  // 1 accepted, -2 terminated (the dialog was cancelled), -1 cancelled (a stored board or
  // job state could not be taken up).
  int RunJobs();
  bool ApplyResult(int& unrouted, int& total, bool& polygonsFellApart);

  int GetMode() const { return mode; }
  uint32_t GetKeepJobFiles() const { return keepJobFiles; }
  cAutoMain* GetSelectedJob() const { return selectedJob; }

private:
  oDrawing* Drawing() const;
  oBoard* Board() const;

  cDrawWindow* window;
  int mode;
  bool startJobs;
  bool autoFinish;
  uint32_t keepJobFiles = 0;
  QString signalText;
  QList<cAutoMain*>* jobs;
  QList<cAutoBGAMain*>* bgaJobs;
  cAutoMain* selectedJob = nullptr;
};

// A job object for every valid job file of names (in folder) whose name carries the job
// number as two digits before ".job", appended to jobs; count grows by the jobs made and
// best rises to the best routed percentage among them.
void LoadJobFiles(const QString& folder, const QStringList& names, QList<cAutoMain*>& jobs, int& count,
                  double& best);
// The board stored in a job file, read where the file stands; null when it cannot be read.
std::unique_ptr<oDrawing> ReadJobDrawing(cFile& file, int32_t length);
// Reads the board of the job's file as the job's drawing and shows it in the job's
// editor window; false when it could not be read.
bool ShowJobBoard(cAutoMain& job);
// The same, after asking when the board shown differs from the job's; false when the
// user declines or the board cannot be read. Without replaceDrawing the job's board is
// only read and compared.
bool ShowJobBoardChecked(cAutoMain& job, bool replaceDrawing = true);
// Moves the job's routing into the board and counts the connections left unrouted and
// all connections; polygonsFellApart is set when a signal with a polygon keeps airwires.
bool ApplyJobResult(cAutoMain& job, oBoard& board, int& unrouted, int& total, bool& polygonsFellApart);

// The board file's path without its extension: what the job and statistics files are
// named after.
QString JobFileBase(const QString& boardPath);
// Deletes the files of ListJobFiles with that extension in the board's folder.
void DeleteJobFiles(const QString& boardPath, const QString& extension);

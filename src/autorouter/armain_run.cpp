/*
 * Carries an autorouter run from the jobs of a command to copper on the board, and reopens jobs
 * that earlier runs left in files. A run writes one job file per variant, loads the jobs' states
 * from the files, works the jobs on the global thread pool behind a modal dialog and applies the
 * variant selected there. Job drawings pass through ReadJobDrawing into the job, which owns them
 * until they are dropped or given to a document. Both the run and the editor's evaluation end in
 * ApplyJobResult, and both release the job states only after it.
 */
#include "autorouter/armain_run.h"

#include "autorouter/arbga.h"
#include "autorouter/arbga_result.h"
#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/armain_variants.h"
#include "autorouter/arpourrepair.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/d_autodialogs.h"
#include "autorouter/jobfiles.h"
#include "Document/DocumentManager.h"
#include "checks/calcrat.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/writereq.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace {

// Handed to ReadJobBoard as the callback that reads the drawing. The job owns what is read, and a
// drawing it held before is destroyed by the assignment, so no window may still show that one.
bool ReadJobDrawingInto(cFile& file, int32_t length, cAutoMain& job)
{
  job.jobDrawing = ReadJobDrawing(file, length);
  return job.jobDrawing != nullptr;
}

// The signals' flags are the routing marks the AUTO command set.
QList<oSignal*> MarkedSignals(oBoard& board)
{
  QList<oSignal*> marked;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    if (oSignal* signal = object->ToSignal())
      if (signal->GetFlags() & kArRoutingMark)
        marked.append(signal);
  });
  return marked;
}

// The job takes the rules and the autorouter parameters of the drawing it shows.
void TakeShownDrawing(cAutoMain& job, cDrawWindow* window, const QString& boardPath)
{
  oDrawing* drawing = window->GetDrawing();
  window->InvalidateAll(true);
  if (!drawing)
    return;
  job.designRules = drawing->GetDesignRules();
  if (oBoard* board = drawing->GetBoard())
    job.CopyPassesFrom(board->GetAutorouterParams());
  // During an evaluation the shown drawing was loaded under the job file's name. Setting the
  // board's path makes it stand for the board again.
  drawing->SetFilePath(boardPath);
}

// The document takes the drawing over.
void TakeJobDrawingAsDocument(cEditorWindow* editor, std::unique_ptr<oDrawing>& drawing)
{
  if (!drawing)
    return;
  cDocumentManager& manager = cDocumentManager::Instance();
  // release() leaves the job's pointer empty, so deleting the job later does not destroy the
  // drawing the document now holds.
  editor->SetDocument(manager.CreateDocument(drawing.release(), manager.FindTypeById("board")));
}

void FillNetClassKeysOfJobs(const QList<cAutoMain*>& jobs)
{
  for (cAutoMain* job : jobs)
    if (job->designRules)
      job->FillNetClassKeys(*job->designRules);
}

// A new display object for each job; the old one goes with its job.
void GiveDisplayObject(cAutoMain* job)
{
  job->SetRouterDrawWindow(nullptr);
  (new cTempAutoObject(job))->setParent(job);
}

} // namespace

QString JobFileBase(const QString& boardPath)
{
  return StripFileExtension(boardPath);
}

void DeleteJobFiles(const QString& boardPath, const QString& extension)
{
  // An empty path would make the folder below the working directory, and files there have nothing
  // to do with this board.
  if (boardPath.isEmpty())
    return;
  const QDir folder = QFileInfo(boardPath).absoluteDir();
  for (const QString& name : ListJobFiles(boardPath, extension))
    QFile::remove(folder.filePath(name));
}

// ---- The run

cRunAuto::cRunAuto(cDrawWindow* window, int mode, bool startJobs, bool autoFinish, const QString& signalText,
                   QList<cAutoMain*>* jobs, QList<cAutoBGAMain*>* bgaJobs)
  : window(window), mode(mode), startJobs(startJobs), autoFinish(autoFinish), signalText(signalText), jobs(jobs),
    bgaJobs(bgaJobs)
{
}

oDrawing* cRunAuto::Drawing() const { return window ? window->GetDrawing() : nullptr; }

oBoard* cRunAuto::Board() const
{
  oDrawing* drawing = Drawing();
  return drawing ? drawing->GetBoard() : nullptr;
}

// The mode steers the whole run and is rewritten on the way: 0 and 100 become 1 once the job files
// are written, 103 stays when the user lets the unsaved check pass, and anything that ends at 0 or
// below stops before RunJobs.
void cRunAuto::Execute()
{
  cBusyCursor busy;
  // Without a variant the dialog would never close by itself (say, AUTO BGA on a board
  // without a BGA to escape).
  if (mode >= 0 && jobs->isEmpty()) {
    ShowStatusMessage(TR("terminated"));
    return;
  }
  if (mode == 0 || mode == 100) {
    mode = WriteJobFiles() ? 1 : 0;
  } else if (mode == 103) {
    if (Drawing() && !CheckUnsavedChanges(Drawing(), true, false))
      mode = 0;
  }
  if (mode <= 0)
    return;
  const QString boardPath = Drawing() ? Drawing()->GetFilePath() : QString();
  const int rc = RunJobs();
  QString finalText;
  bool success = false;
  // A terminated run goes on to the cleanup below, so it still gets statistics, and its .job files
  // stay. A cancelled one returns at once and leaves the files as they are.
  if (rc == -2) {
    ShowStatusMessage(TR("Job terminated"));
  } else if (rc == -1) {
    ShowStatusMessage(TR("Job cancelled"));
    return;
  } else if (rc == 1) {
    int unrouted = 0;
    int total = 0;
    bool polygonsFellApart = false;
    if (ApplyResult(unrouted, total, polygonsFellApart)) {
      if (!keepJobFiles)
        DeleteJobFiles(boardPath, QStringLiteral(".job"));
      // With 40 connections and 3 unrouted this gives 100 * 37 / 40 = 92.5. A total of zero counts
      // as complete, which also keeps the division from meeting a zero.
      const double completion = unrouted == 0 || total == 0 ? 100.0 : 100.0 * (total - unrouted) / total;
      // A false answer only changes the text to "interrupted": the routing is already on the
      // board, so success is set either way.
      if (!ClearStatusMessage()) {
        finalText = TR("interrupted");
      } else {
        finalText = TR("%1% finished").arg(QString::asprintf("%1.1f", completion));
        if (polygonsFellApart)
          finalText += TR(". Polygons may have fallen apart.");
      }
      ShowStatusMessageResetProgress(finalText);
      success = true;
    }
  }
  // Only the first job is asked. Its message replaces any text set above and is also what the
  // statistics files receive.
  if (!jobs->isEmpty() && jobs->first()->outOfMemory) {
    cAutoMain* first = jobs->first();
    uint32_t memory = 0;
    {
      QMutexLocker lock(first->Mutex());
      if (first->statistics)
        memory = first->statistics->routerMemory;
    }
    // A grid with more columns or rows than the matrix holds fails whatever the memory:
    // the user needs to know that a larger routing grid helps.
    if (first->gridTooLarge)
      finalText = TR("The board needs a larger routing grid: it takes %1 x %2 cells, and the router holds at most "
                     "%3 x %3")
                      .arg(first->gridColumns)
                      .arg(first->gridRows)
                      .arg(kArMatrixMaxCells);
    else
      finalText = TR("Out of memory (need a lot more than %1MB)!").arg(memory / 1048576 + 1);
    // The division rounds down and 1 is added: 314572800 bytes are 300 MB and show as 301, and
    // missing statistics show as 1.
    ShowStatusMessage(finalText);
    // A run without windows has nobody to read the status line: the reason goes to its
    // error output and the run ends there, as for any refused command.
    if (IsUnattendedRun()) {
      ShowError(finalText);
      EndUnattendedRunUnsaved();
    }
  }
  // The earlier .pro files go before the loop below writes statistics. Deleting afterwards could
  // take away what was just written.
  DeleteJobFiles(boardPath, QStringLiteral(".pro"));
  QFile::remove(JobFileBase(boardPath) + QStringLiteral(".pro"));
  for (cAutoMain* job : *jobs) {
    {
      // A job the run stopped before it ran has no end of its own: it ended now.
      QMutexLocker lock(job->Mutex());
      if (job->statistics && job->statistics->jobEnd == 0)
        job->statistics->jobEnd = StatisticsNow();
    }
    // After a success only the applied variant leaves statistics; otherwise each job does, so the
    // reason for the failure is kept for all variants.
    if (success && job == selectedJob)
      WriteStatisticsFile(*job, boardPath, finalText, false);
    else if (!success)
      WriteStatisticsFile(*job, boardPath, finalText, true);
    ReleaseJobState(*job);
  }
}

// Answers true only when each variant was set up and written. The routing marks on the signals are
// shared by all jobs, so they stay in place for the whole set-up loop and are cleared before the
// first file is written.
bool cRunAuto::WriteJobFiles()
{
  oDrawing* drawing = Drawing();
  oBoard* board = Board();
  if (!board)
    return false;
  // Stays empty when no signal text was given: then all signals are marked for the set-up instead
  // of being listed.
  QList<oSignal*> chosen;
  if (!signalText.isEmpty()) {
    chosen = MarkedSignals(*board);
  } else {
    ShowStatusMessage(TR("..."));
    cAutoMain::MarkAllSignals(drawing, true);
  }
  bool ok = true;
  for (cAutoMain* job : *jobs) {
    if (SetUpVariantJob(*job, window, true))
      job->selectedSignals = chosen;
    else
      ok = false;
  }
  cAutoMain::MarkAllSignals(drawing, false);
  // The board in each job file carries that variant's parameters.
  for (cAutoMain* job : *jobs) {
    // One failure stops all further writing. If a set-up failed, no job gets a file here; if the
    // third write fails, the jobs from the fourth on are only released.
    if (ok)
      ok = WriteVariantJobFile(*job, *board);
    else
      ReleaseJobState(*job);
  }
  if (!ok)
    ShowStatusMessage(TR("terminated"));
  return ok;
}

int cRunAuto::RunJobs()
{
  const QString boardPath = Drawing() ? Drawing()->GetFilePath() : QString();
  if (mode == 103) {
    startJobs = true;
    // The window keeps its document: replacing it would end the AUTO command that runs
    // this. The stored board is compared with the shown one instead, and the result is
    // taken onto the shown board.
    for (cAutoMain* job : *jobs) {
      // The window is lent to the job so that the stored board can be compared with the shown one.
      // GiveDisplayObject takes it away again before the jobs start.
      job->SetRouterDrawWindow(window);
      const bool taken = ShowJobBoardChecked(*job, false);
      // The stored drawing served only for the comparison; the run goes on with the rules of the
      // shown drawing.
      job->jobDrawing.reset();
      if (!taken) {
        // Jobs handled earlier in this loop hold the window too, so a refusal clears it from all
        // of them.
        for (cAutoMain* each : *jobs)
          each->SetRouterDrawWindow(nullptr);
        return -1;
      }
      TakeShownDrawing(*job, window, boardPath);
    }
  }
  for (cAutoMain* job : *jobs)
    if (!LoadJobState(*job, false))
      return -1;
  FillNetClassKeysOfJobs(*jobs);
  if (mode == 103 && !jobs->isEmpty())
    jobs->first()->DrawLayout(0);

  // This list lives on the stack while pool threads reach it through the jobs. Once the jobs are
  // started, the function may return only after waitForDone and after their pointers are cleared.
  tBgaResultList bgaResults;
  const bool bgaMode = bgaJobs && !bgaJobs->isEmpty();
  if (bgaMode)
    for (cAutoBGAMain* job : *bgaJobs)
      job->sharedBgaResults = &bgaResults;
  for (cAutoMain* job : *jobs)
    job->sharedBgaResults = &bgaResults;

  std::unique_ptr<cRunAutoVariants> dialog = MakeRunAutoDialog(window, jobs, startJobs, autoFinish, bgaMode);
  if (!dialog)
    return -1;
  for (cAutoMain* job : *jobs)
    GiveDisplayObject(job);
  if (!jobs->isEmpty())
    dialog->SetCurrentRow(0);
  QThreadPool* pool = QThreadPool::globalInstance();
  // The BGA jobs fill the shared result list one after the other.
  if (bgaMode)
    pool->setMaxThreadCount(1);
  for (cAutoMain* job : *jobs) {
    // Connecting comes before the start, so a job that begins at once cannot send a signal nobody
    // receives.
    dialog->ConnectJob(job);
    // The pool would otherwise delete a job when it finishes, but the dialog, ApplyResult and the
    // statistics still need it.
    job->setAutoDelete(false);
    if (startJobs)
      pool->start(job);
  }
  int result;
  if (dialog->Execute()) {
    keepJobFiles = dialog->KeepJobFiles();
    if (bgaMode)
      for (cAutoBGAMain* job : *bgaJobs)
        job->ApplyBgaResults();
    result = 1;
  } else {
    result = -2;
  }
  // Closing the dialog does not end the jobs. Each is asked to stop first, or waitForDone could
  // block until the routing has run to its end.
  for (cAutoMain* job : *jobs)
    job->RequestStop();
  // Read while the dialog still exists, and also after a cancel. It may be null, which ApplyResult
  // checks.
  selectedJob = dialog->CurrentJob();
  pool->waitForDone();
  if (bgaMode && initialMaxThreads > 0)
    pool->setMaxThreadCount(initialMaxThreads);
  // The list ends with this call.
  for (cAutoMain* job : *jobs)
    job->sharedBgaResults = nullptr;
  if (bgaMode)
    for (cAutoBGAMain* job : *bgaJobs)
      job->sharedBgaResults = nullptr;
  return result;
}

bool cRunAuto::ApplyResult(int& unrouted, int& total, bool& polygonsFellApart)
{
  // ApplyJobResult adds to the counts and only ever raises the flag, so they must start from zero.
  unrouted = 0;
  total = 0;
  polygonsFellApart = false;
  oBoard* board = Board();
  if (!selectedJob || !board)
    return false;
  return ApplyJobResult(*selectedJob, *board, unrouted, total, polygonsFellApart);
}

// ---- Job files and results

void LoadJobFiles(const QString& folder, const QStringList& names, QList<cAutoMain*>& jobs, int& count,
                  double& best)
{
  const QDir dir(folder);
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    // Two digits and ".job" take six characters, so a name needs at least seven to have anything
    // in front of them.
    if (name.size() <= 6 || !IsJobFile(path))
      continue;
    bool isNumber = false;
    const int number = name.mid(name.size() - 6, 2).toInt(&isNumber, 10);
    // For "demo07.job" the two characters at size - 6 are "07", giving job 7. toInt also accepts a
    // sign, so "+7" would pass as a number; the digit tests turn it away.
    if (!isNumber || !name.at(name.size() - 6).isDigit() || !name.at(name.size() - 5).isDigit())
      continue;
    cAutoMain* job = ReadVorUdodadPending(path) != 0 ? new cAutoVoronoiMain(number) : new cAutoMain(number);
    job->SetJobFileName(path);
    if (!PeekJobFile(*job)) {
      delete job;
      continue;
    }
    // Taken before ReleaseJobState drops what PeekJobFile loaded. The maximum never falls below
    // the value the caller passed in.
    best = std::max(best, job->GetRoutedPercent());
    jobs.append(job);
    ReleaseJobState(*job);
    job->ClearPasses();
    // The stored board is read only for its autorouter parameters and dropped right after, so a
    // long list of jobs does not keep a board each in memory. A job whose board cannot be read
    // stays in the list, without passes.
    if (ReadJobBoard(*job, ReadJobDrawingInto) && job->jobDrawing && job->jobDrawing->GetBoard())
      job->CopyPassesFrom(job->jobDrawing->GetBoard()->GetAutorouterParams());
    job->jobDrawing.reset();
    ++count;
  }
}

std::unique_ptr<oDrawing> ReadJobDrawing(cFile& file, int32_t length)
{
  if (length <= 0 || !file.stream)
    return nullptr;
  // The bytes are left unset because Read fills them; a failed read returns before they are used.
  QByteArray bytes(length, Qt::Uninitialized);
  if (!file.Read(bytes.data(), 1, size_t(length)))
    return nullptr;
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(file.name, QString::fromUtf8(bytes), &report));
  // A drawing without a board counts as unreadable, so callers may use GetBoard() on a non-null
  // result.
  if (drawing && !drawing->GetBoard())
    drawing.reset();
  return drawing;
}

bool ShowJobBoard(cAutoMain& job)
{
  if (!ReadJobBoard(job, ReadJobDrawingInto) || !job.jobDrawing)
    return false;
  cDrawWindow* window = job.RouterDrawWindow();
  // The window gets a plain pointer while the job keeps ownership: the job's drawing has to
  // outlive its display there or be handed to a document.
  if (window && window->GetEditorWindow())
    window->SetDrawing(job.jobDrawing.get());
  return true;
}

bool ShowJobBoardChecked(cAutoMain& job, bool replaceDrawing)
{
  cDrawWindow* window = job.RouterDrawWindow();
  cEditorWindow* editor = window ? window->GetEditorWindow() : nullptr;
  // Without an editor window there is nothing to compare or show, so the job passes without its
  // file being read.
  if (!editor)
    return true;
  if (!ReadJobBoard(job, ReadJobDrawingInto) || !job.jobDrawing)
    return false;
  oDrawing* current = window->GetDrawing();
  oBoard* shown = current ? current->GetBoard() : nullptr;
  if (shown) {
    // The question comes only when a board is shown and differs. Declining leaves the shown
    // drawing alone, though the job already holds the one it read.
    if (!shown->Equals(job.jobDrawing->GetBoard())) {
      const int answer = ShowMessage(
          mkWarning | mbYes | mbNo,
          TR("Boards in current drawing and Autorouter job are different. If you continue, changes in the current "
             "drawing will be lost.\n\nDo you wish to continue?"));
      if (answer != mbYes)
        return false;
    }
  }
  if (replaceDrawing)
    window->SetDrawing(job.jobDrawing.get());
  return true;
}

bool ApplyJobResult(cAutoMain& job, oBoard& board, int& unrouted, int& total, bool& polygonsFellApart)
{
  if (!job.layout)
    return false;
  // The wire keys are collected before WriteResults changes the board, because CutBackPourStubs
  // needs the state from before the routing.
  const tArWireKeys before = PourSignalWires(job, board);
  if (!WriteResults(job, *job.layout, board))
    return false;
  if (!board.CalculatePolygons(true, 0, true, IdentityTransformation))
    return true;
  {
    cBusyCursor busy;
    // The airwires counted below come from this calculation, so it has to follow the new polygons.
    CalculateRatsnest(&board, nullptr, nullptr);
    JoinFallenPours(job, board);
    JoinHatchOpenings(job, board);
    CutBackPourStubs(job, board, before);
  }
  // The pours were calculated anew without a repaint of their own, and the canvas may
  // have painted parts of the board while a pour had no fill (the status line lets it
  // paint between the steps): the whole board is drawn again, as RATSNEST draws it.
  if (oDrawing* drawing = board.GetOwnerDrawing())
    drawing->Redraw(IdentityTransformation, nullptr);
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    int airwires = 0;
    bool hasPolygon = false;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      if (const oWire* wire = child->ToWire()) {
        // Wires on layer 19 are the airwires, each one a connection still open.
        if (wire->GetLayer() == 19)
          ++airwires;
      } else if (child->ToPolygon()) {
        hasPolygon = true;
      }
    }
    const int contacts = signal->CountContactRefs();
    if (airwires > 0) {
      unrouted += airwires;
      if (hasPolygon)
        polygonsFellApart = true;
    }
    // A signal with n contacts needs n - 1 connections: 5 contacts and 1 airwire add 4 to the
    // total and 1 to unrouted. Where the airwires outnumber that, as with 2 contacts and 3
    // airwires, they set the figure, so unrouted cannot exceed the total.
    const int connections = std::max(contacts - 1, airwires);
    if (connections > 0)
      total += connections;
  });
  return true;
}

// ---- Evaluating the jobs a board's files hold

void cEditorWindow::EvaluateAutorouterJobs()
{
  SetHeader(QString());
  ShowStatusMessageResetProgress(QString());
  EndCommand(true);
  cDrawWindow* window = GetDrawWindow();
  oDrawing* own = window ? window->GetDrawing() : nullptr;
  if (!own)
    return;
  const QString boardPath = own->GetFilePath();
  QList<cAutoMain*> jobs;
  int count = 0;
  double best = 0.0;
  LoadJobFiles(QFileInfo(boardPath).absolutePath(), ListJobFiles(boardPath), jobs, count, best);
  if (jobs.isEmpty())
    return;
  for (cAutoMain* job : jobs) {
    job->SetRouterDrawWindow(window);
    if (!ShowJobBoard(*job)) {
      // The window may be showing a drawing owned by one of the jobs, so its own drawing goes back
      // in before the jobs are deleted.
      window->SetDrawing(own);
      qDeleteAll(jobs);
      return;
    }
    TakeShownDrawing(*job, window, boardPath);
  }
  // The loop above left the last job's drawing in the window, so this is the one the document must
  // take over.
  TakeJobDrawingAsDocument(this, jobs.last()->jobDrawing);
  for (cAutoMain* job : jobs) {
    LoadJobState(*job, false);
    bool interrupted = false;
    {
      QMutexLocker lock(job->Mutex());
      interrupted = job->statistics && job->statistics->stopped;
    }
    // These jobs are not started here, so their state is derived from the stored statistics:
    // stopped means interrupted, anything else completed.
    job->SetState(interrupted ? arsInterrupted : arsCompleted);
  }
  FillNetClassKeysOfJobs(jobs);
  jobs.first()->DrawLayout(0);
  std::unique_ptr<cRunAutoVariants> dialog = MakeRunAutoDialog(window, &jobs, true, false, false);
  oDrawing* drawing = window->GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (dialog && board) {
    for (cAutoMain* job : jobs)
      GiveDisplayObject(job);
    dialog->SetCurrentRow(0);
    for (cAutoMain* job : jobs) {
      dialog->ConnectJob(job);
      job->setAutoDelete(false);
    }
    const bool accepted = dialog->Execute();
    SetHeader(QString());
    ShowStatusMessageResetProgress(QString());
    for (cAutoMain* job : jobs)
      job->RequestStop();
    cAutoMain* selected = dialog->CurrentJob();
    // The whole transfer forms one undo step. It is closed below whether or not a result was
    // applied.
    drawing->BeginUndoStep(QString());
    int unrouted = 0;
    int total = 0;
    bool polygonsFellApart = false;
    // Cancel still takes the variant that was selected.
    const bool applied = selected && ApplyJobResult(*selected, *board, unrouted, total, polygonsFellApart);
    // After a cancel the job files and the old statistics stay, even though the selected routing
    // went onto the board.
    if (accepted && applied) {
      if (!dialog->KeepJobFiles())
        DeleteJobFiles(boardPath, QStringLiteral(".job"));
      DeleteJobFiles(boardPath, QStringLiteral(".pro"));
      QFile::remove(JobFileBase(boardPath) + QStringLiteral(".pro"));
      WriteStatisticsFile(*selected, boardPath, QString(), false);
    }
    drawing->EndUndoStep();
  }
  window->SetHighlightObject(nullptr, 0);
  for (cAutoMain* job : jobs)
    ReleaseJobState(*job);
  // LoadJobFiles made these jobs for this call, so they are deleted here, after their states are
  // released.
  qDeleteAll(jobs);
}

/*
 * Runs one autorouting job, on whatever thread calls run(), and shows its progress and copper on a
 * canvas. run() calls RunJob, while JobLoop allocates and paints the grid, then takes in the BGA
 * results, routes busses, routes the rest and optimizes. The Loops flags hold what is left to do:
 * a stage clears its flag only when it ended without a stop, so a later run goes on from there.
 * m_mutex guards the texts, progress, state and window shared with the user interface. A display
 * object turns the job's signals into drawing and in turn asks the job for its new wires and vias.
 */
#include "autorouter/armain.h"
#include "autorouter/arbackup.h"
#include "autorouter/arbga_result.h"
#include "autorouter/arbus.h"
#include "autorouter/arfanout.h"
#include "autorouter/arpasses.h"

#include "autorouter/arjob.h"
#include "autorouter/arpaint.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "editor/basewindow.h"
#include "editor/currentwindow.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Only the user-interface thread builds jobs.
int g_jobCounter = 0;
// Set by the first job error after a construction; jobs on pool threads report too.
std::atomic<bool> g_jobErrorShown{false};
// The first question's answer stands for every later one until the flags are reset.
bool g_jobQuestionAsked = false;
int g_jobQuestionAnswer = 0;

// The box the canvas always treats the job's display as covering: 2000 mm around 0.
constexpr int32_t kArDisplayReach = 640000000;

} // namespace

cAutoMain::cAutoMain(int jobNumber) : matrix(&m_mutex)
{
  // Update carries a cBox, and Qt can queue an argument to another thread only when its type is
  // registered.
  qRegisterMetaType<cBox>("cBox");
  // The counter goes up even when a number is given: after a reset, -1 gives job 0, then 7 gives
  // job 7, and the next -1 gives job 2.
  m_jobNumber = jobNumber >= 0 ? jobNumber : g_jobCounter;
  ++g_jobCounter;
  ResetOnceFlags();
  if (cBaseWindow* window = GetCurrentMainWindow()) {
    connect(this, &cAutoMain::MsgActivitySignal, window, &cBaseWindow::ShowActivitySlot);
    connect(this, &cAutoMain::MsgHeaderSignal, window, &cBaseWindow::SetHeader);
    connect(this, &cAutoMain::MsgProgressSignal, window,
            static_cast<void (cBaseWindow::*)(int, int)>(&cBaseWindow::ShowProgressSlot));
    // Null when the main window is no editor window; the cancel tests in PollStop and
    // ReportActivity check for that.
    m_editorWindow = dynamic_cast<cEditorWindow*>(window);
  }
}

cAutoMain::~cAutoMain()
{
  FreeLayout(*this, layout);
  FreeStatistics(*this);
  matrix.FreeMatrix();
}

void cAutoMain::ResetJobCounter()
{
  g_jobCounter = 0;
}

void cAutoMain::ResetOnceFlags()
{
  g_jobErrorShown = false;
  g_jobQuestionAsked = false;
  g_jobQuestionAnswer = 0;
}

// Makes the job act as if an error had been shown and the question answered: later errors stay
// silent and questions return this answer with no dialog, until the flags are reset or another job
// is constructed.
void cAutoMain::KeepOnceAnswer(int answer)
{
  g_jobErrorShown = true;
  g_jobQuestionAsked = true;
  g_jobQuestionAnswer = answer;
}

void cAutoMain::ReportJobError(const QString& text)
{
  // exchange sets the flag and returns its old value in one step, so of several threads that fail
  // together just one shows its text; the others' texts are dropped.
  if (g_jobErrorShown.exchange(true))
    return;
  ShowErrorOnUiThread(text);
}

// Later calls ignore their buttons and text and return the first answer, so questions that share
// this path must give the answer codes the same meaning.
int cAutoMain::AskJobQuestion(int buttons, const QString& text)
{
  if (!g_jobQuestionAsked) {
    g_jobQuestionAnswer = ShowMessage(buttons, text);
    g_jobQuestionAsked = true;
  }
  return g_jobQuestionAnswer;
}

void cAutoMain::PrintInfo() const
{
  std::printf("---------- cAutoMain::PrintInfo -----------\n");
  std::printf("JobNeedsProcessing = %d\n", int(Loops.JobNeedsProcessing));
  std::printf("FindBusses = %d\n", int(Loops.FindBusses));
  std::printf("RouteBusses = %d\n", int(Loops.RouteBusses));
  std::printf("RouteLayout = %d\n", int(Loops.RouteLayout));
  std::printf("OptimizeLayout = %d\n", int(Loops.OptimizeLayout));
  std::printf("NrBusses = %d\n", int(Loops.NrBusses));
  std::printf("Priority = %d\n", int(Loops.Priority));
  std::printf("OptimizeNrPass = %d\n", int(Loops.OptimizeNrPass));
  std::printf("OptimizeNrSignal = %d\n", int(Loops.OptimizeNrSignal));
  std::fflush(stdout);
}

// The struct goes out byte for byte and ReadLoops takes in the same size, so a change to the
// order, type or number of the fields in tLoops changes the file format.
bool cAutoMain::WriteLoops(cFile& file) const
{
  return file.Write(&Loops, sizeof(tLoops), 1);
}

bool cAutoMain::ReadLoops(cFile& file)
{
  return file.Read(&Loops, sizeof(tLoops), 1);
}

// One byte of count, then all 64 entries whatever the count is; LoadRipupHistory relies on this
// order and fixed length.
bool cAutoMain::SaveRipupHistory(cFile& file) const
{
  return file.Write(&ripupCount, 1, 1) && file.Write(ripupHistory, sizeof(ripupHistory[0]), 64);
}

bool cAutoMain::LoadRipupHistory(cFile& file)
{
  return file.Read(&ripupCount, 1, 1) && file.Read(ripupHistory, sizeof(ripupHistory[0]), 64);
}

// The router's own window comes first, the job's board window is the fallback; false when there is
// no window or it holds no drawing.
bool cAutoMain::WriteJobBoard(cFile& file, cAutoMain& job)
{
  cDrawWindow* window = job.RouterDrawWindow() ? job.RouterDrawWindow() : job.boardWindow;
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  return drawing && drawing->WriteFile(file, false, false);
}

// True means go on, false that a stop or a cancel was requested; JobLoop reads it in this sense
// after each stage. The empty text is only sent, not stored, so m_activityText keeps the last real
// text for RefreshTexts.
bool cAutoMain::PollStop()
{
  QMutexLocker lock(&m_mutex);
  if (HasDisplay())
    emit MsgActivitySignal(QString());
  return m_stopRequest == 0 && !(m_editorWindow && m_editorWindow->IsCancelRequested());
}

// The text is kept even without a display, so that a window set later can show it at once. The
// result has the same sense as in PollStop.
bool cAutoMain::ReportActivity(const QString& text)
{
  QMutexLocker lock(&m_mutex);
  m_activityText = text;
  if (HasDisplay())
    emit MsgActivitySignal(text);
  return m_stopRequest == 0 && !(m_editorWindow && m_editorWindow->IsCancelRequested());
}

void cAutoMain::SetHeader(const QString& text)
{
  QMutexLocker lock(&m_mutex);
  // The separator is stored with the text, so "Searching Busses" is kept as "Searching Busses: "
  // and GetResultText can append to it directly; an empty header stays empty.
  m_headerText = text.isEmpty() ? text : text + QStringLiteral(": ");
  if (HasDisplay()) {
    emit MsgHeaderSignal(m_headerText);
    emit MsgActivitySignal(QString());
  }
  emit UpdateList();
  UpdateProgress(*this);
}

void cAutoMain::ReportProgress(int total, int done)
{
  QMutexLocker lock(&m_mutex);
  m_progressTotal = total;
  m_progressDone = done;
  if (HasDisplay())
    emit MsgProgressSignal(total, done);
}

// signalIndex counts from 1 in the order of the board's signal list. An index below 1 or past the
// end gives an empty name, as does a missing window, drawing or board.
QString cAutoMain::GetCurrentSignalName(int signalIndex) const
{
  if (!m_drawWindow || !m_drawWindow->GetDrawing())
    return QString();
  const oBoard* board = m_drawWindow->GetDrawing()->GetBoard();
  if (!board || signalIndex < 1)
    return QString();
  int position = 0;
  QString name;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    if (++position == signalIndex)
      name = static_cast<oSignal*>(object)->GetName();
  });
  return name;
}

// Null detaches the display. A new window gets the stored header, activity and progress right
// away, so it need not wait for the job's next report. The lock keeps the window from changing
// while DrawLayout or DrawLayoutWire is using it.
void cAutoMain::SetRouterDrawWindow(cDrawWindow* RouterDrawWindow)
{
  QMutexLocker lock(&m_mutex);
  m_drawWindow = RouterDrawWindow;
  if (!RouterDrawWindow)
    return;
  RouterDrawWindow->SetHighlightObject(m_displayObject, 0);
  RouterDrawWindow->InvalidateAll(false);
  emit MsgActivitySignal(m_activityText);
  emit MsgHeaderSignal(m_headerText);
  emit MsgProgressSignal(m_progressTotal, m_progressDone);
}

void cAutoMain::RefreshTexts()
{
  QMutexLocker lock(&m_mutex);
  if (!HasDisplay())
    return;
  emit MsgHeaderSignal(m_headerText);
  emit MsgActivitySignal(QStringLiteral(" "));
  emit MsgActivitySignal(m_activityText);
}

void cAutoMain::RefreshStatus()
{
  // The values are copied under the lock and sent after it is released, so that slots called
  // directly do not run while this method holds the mutex.
  QString header, activity;
  int total, done;
  {
    QMutexLocker lock(&m_mutex);
    if (!HasDisplay())
      return;
    header = m_headerText;
    activity = m_activityText;
    total = m_progressTotal;
    done = m_progressDone;
  }
  emit MsgActivitySignal(activity);
  emit MsgHeaderSignal(header);
  emit MsgProgressSignal(total, done);
}

int cAutoMain::GetState() const
{
  QMutexLocker lock(&m_mutex);
  return m_state;
}

void cAutoMain::SetState(int state)
{
  QMutexLocker lock(&m_mutex);
  m_state = state;
}

QString cAutoMain::GetStateName() const
{
  switch (GetState()) {
  case arsWaiting:
    return QStringLiteral("waiting");
  case arsRunning:
    return QStringLiteral("running");
  case arsCompleted:
    return QStringLiteral("completed");
  case arsInterrupted:
    return QStringLiteral("interrupted");
  case arsError:
    return QStringLiteral("error");
  default:
    return QStringLiteral("unknown");
  }
}

double cAutoMain::GetRoutedPercent() const
{
  QMutexLocker lock(&m_mutex);
  if (!statistics || !statistics->current)
    return 0.0;
  return GetResolution(*this, *statistics->current);
}

QString cAutoMain::GetResultText() const
{
  QMutexLocker lock(&m_mutex);
  if (!statistics)
    return m_headerText + QStringLiteral(" 0  Vias: 0");
  if (!statistics->current)
    return QString();
  const tPassDataRec& pass = *statistics->current;
  // The vias counted for the pass and those still pending are added: 40 and 3 show as "Vias: 43".
  // The percentage is padded to five characters, so 99.5 gets a leading blank.
  return m_headerText + QLatin1Char(' ') +
         QStringLiteral("%1%  Vias: %2")
             .arg(GetResolution(*this, pass), 5, 'f', 1)
             .arg(uint32_t(pass.vias) + statistics->pendingVias);
}

bool cAutoMain::PrepareForRun(const oBoard& board)
{
  // 3 is the pass number JobLoop uses for the Route pass; its parameters must load before the
  // board is placed on the grid, and a failure leaves the routing area as it was.
  if (!PreparePass(3, false, 0.0))
    return false;
  SetRoutingArea(*this, board);
  return true;
}

void cAutoMain::FillNetClassKeys(const cDesignRules& rules)
{
  m_netClassKeys.clear();
  const int count = rules.GetNetClasses().size();
  for (int i = 0; i < count; ++i) {
    const int clearance = rules.GetNetClassClearance(rules.mdWireWire, i, i);
    // SelectNextSignal prefers the larger key, so classes that need more room go first, with
    // clearance weighing twice as much as width. Class 2 with clearance 100 and width 50 gets 2 +
    // 3200 + 800 = 4002; the class number decides between classes of equal sizes.
    m_netClassKeys.push_back(i + 32 * clearance + 16 * rules.GetMinWidth(i));
  }
}

void cAutoMain::MarkAllSignals(oDrawing* drawing, bool on)
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    if (on)
      object->SetFlags(kArRoutingMark);
    else
      object->ClearFlags(kArRoutingMark);
  });
}

bool cAutoMain::OptimizePass(int position)
{
  return ClassicOptimizePass(*this, position);
}

bool cAutoMain::VorUdodadPass(tSignal* signalList)
{
  Q_UNUSED(signalList);
  return true;
}

// Runs after JobLoop has painted the grid. A fan-out that made something changes the layout the
// grid was painted from, so the grid is painted again; otherwise that work is saved.
bool cAutoMain::BgaStage(tSignal* signalList)
{
  Q_UNUSED(signalList);
  if (!ApplyBgaResults())
    return false;
  // Until the Route pass has run through: a job that goes on after it has its vias.
  if (Loops.RouteLayout && layout && FanOutEnclosedSmds(*this) > 0)
    BuildMatrix(*this, *layout);
  return true;
}

namespace {

bool ArHoldsContactAt(const tSegment& part, int32_t x, int32_t y, int layer)
{
  // The tolerance is a square of 10 units to each side, ends included: a contact at x = 1000
  // matches 1010 but not 1011. The differences are taken in 64 bits so that far apart coordinates
  // cannot overflow. An SMD must also lie on the asked layer, while a pad matches on any layer.
  const auto near = [x, y](int32_t px, int32_t py) {
    return std::abs(int64_t(px) - x) <= 10 && std::abs(int64_t(py) - y) <= 10;
  };
  for (const tSmd* smd = part.smds; smd; smd = smd->next)
    if (smd->layer == layer && near(smd->x, smd->y))
      return true;
  for (const tPad* pad = part.pads; pad; pad = pad->next)
    if (near(pad->x, pad->y))
      return true;
  return false;
}

// The part of the routing data, with the records chained to it, that holds a contact
// at the point on the layer.
bool ArFindPartAt(const tLayout& layout, int32_t x, int32_t y, int layer, tSignal*& signal, tSegment*& part)
{
  for (tSignal* s = layout.signalList; s; s = s->next)
    for (tSegment* first = s->segments; first; first = first->next)
      for (const tSegment* chained = first; chained; chained = chained->chain)
        if (ArHoldsContactAt(*chained, x, y, layer)) {
          // The head of the chain is returned even when a chained record holds the contact, since
          // heads are what the signal's segment list links. Without a match both outputs stay
          // untouched.
          signal = s;
          part = first;
          return true;
        }
  return false;
}

} // namespace

// Each connection's points are looked up in the layout, and the parts they hit are merged into the
// first one found. That part then takes the connection's vias and wires. Without results or
// without a layout there is nothing to do and the stage still succeeds; a connection with no point
// found is left out.
bool cAutoMain::ApplyBgaResults()
{
  if (!sharedBgaResults)
    return true;
  markedParts.clear();
  if (!layout)
    return true;
  for (const std::unique_ptr<BgaEscapeResult>& result : sharedBgaResults->Results())
    for (const std::unique_ptr<BgaSignalResult>& signalResult : result->signalResults)
      for (const std::unique_ptr<BgaConnectionResult>& connection : signalResult->connections) {
        tSignal* targetSignal = nullptr;
        tSegment* target = nullptr;
        for (const BgaEscapePoint& point : connection->points) {
          tSignal* foundSignal = nullptr;
          tSegment* found = nullptr;
          if (!ArFindPartAt(*layout, point.x, point.y, point.layer, foundSignal, found))
            continue;
          if (target == nullptr) {
            targetSignal = foundSignal;
            target = found;
          } else if (foundSignal != targetSignal) {
            // The point is reported and passed over; the target stays with the signal of the first
            // point found, so parts of different signals are not merged.
            std::fputs("Signal != FoundSignal\n", stdout);
          } else if (found != target) {
            // The segment returned by the merge replaces the old pointer, and the following
            // points, vias and wires must use it.
            target = MergeSegments(*this, *targetSignal, target, found);
          }
        }
        if (target == nullptr)
          continue;
        connection->appliedPart = target;
        for (const BgaEscapeVia& via : connection->vias)
          if (tVia* made = AddVia(*this, *target, via.x, via.y, via.outerDiameter, via.innerDiameter, via.drill,
                                  via.firstLayer, via.lastLayer, uint32_t(via.shape)))
            made->flags |= kObjNew | kObjFixed;
        for (const BgaEscapeWire& wire : connection->wires)
          if (tWire* made = AddWire(*this, *target, wire.x1, wire.y1, wire.x2, wire.y2, wire.width, wire.layer, false))
            made->flags |= kObjNew | kObjFixed;
        // The fixed mark on the segment lasts until ArClearMarkedParts takes it off before
        // optimizing, which is why the segment is remembered, once. The kObjFixed marks on the
        // vias and wires are not touched there.
        QMutexLocker lock(&m_mutex);
        target->flags |= kSegFixed;
        if (!markedParts.contains(target))
          markedParts.append(target);
      }
  return true;
}

namespace {

int64_t ArClockNs()
{
  // A steady clock does not jump when the system time is set, so differences between two readings
  // cannot turn negative.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QMutex g_timeSharesMutex;
tArTimeShares g_timeShares;

} // namespace

// Taking the sums also clears them under the same lock, so the time of a run that ends meanwhile
// is handed out by exactly one call.
tArTimeShares ArTakeTimeShares()
{
  QMutexLocker lock(&g_timeSharesMutex);
  const tArTimeShares taken = g_timeShares;
  g_timeShares = tArTimeShares();
  return taken;
}

// Only the outermost timer of a job counts. With one from 0 to 100 ns and another inside it from
// 20 to 60 ns, all 100 ns go to the outer share and the inner one adds neither time nor a call;
// otherwise the 40 ns would count twice.
cArTimedShare::cArTimedShare(cAutoMain& job, tArTimeShares::eShare share) : m_job(job)
{
  if (job.timedShare >= 0)
    return;
  m_share = share;
  job.timedShare = share;
  m_start = ArClockNs();
}

cArTimedShare::~cArTimedShare()
{
  if (m_share < 0)
    return;
  m_job.timeShares.ns[m_share] += ArClockNs() - m_start;
  ++m_job.timeShares.calls[m_share];
  m_job.timedShare = -1;
}

void cAutoMain::run()
{
  {
    QMutexLocker lock(&m_mutex);
    m_state = arsRunning;
    emit started();
  }
  timeShares = tArTimeShares();
  timedShare = -1;
  const int64_t start = ArClockNs();
  // The counters run on from one run to the next, so this run's share is the difference to these
  // readings. JobLoop clears outlineCells in between, and that must leave the counters alone.
  const uint64_t replays = outlineCells.replayed, records = outlineCells.recorded;
  const uint64_t rasterisings = outlineCells.unrecorded, drops = outlineCells.drops;
  const int result = RunJob(*this);
  timeShares.runNs = ArClockNs() - start;
  timeShares.runs = 1;
  timeShares.outlineReplays = outlineCells.replayed - replays;
  timeShares.outlineRecords = outlineCells.recorded - records;
  timeShares.outlineRasterisings = outlineCells.unrecorded - rasterisings;
  timeShares.outlineDrops = outlineCells.drops - drops;
  {
    QMutexLocker lock(&g_timeSharesMutex);
    g_timeShares.Add(timeShares);
  }
  m_runResult = result;
  // Held to the end of the method: the state, the statistics and the saved job belong together for
  // other threads, and a slot connected directly to finished runs with the mutex held.
  QMutexLocker lock(&m_mutex);
  // A stopped run (-2) also ends as completed here; statistics->stopped tells it from one that ran
  // through.
  m_state = result == -1 ? arsError : arsCompleted;
  // A job that failed ended as well: its statistics give the time it stopped.
  if (statistics) {
    statistics->jobEnd = StatisticsNow();
    statistics->stopped = m_stopRequest;
  }
  // A failed run is not saved, so it does not replace a state saved before.
  if (result != -1)
    SaveJobState(*this, true);
  emit finished();
}

QString cAutoMain::HeaderText() const
{
  QMutexLocker lock(&m_mutex);
  return m_headerText;
}

QString cAutoMain::ActivityText() const
{
  QMutexLocker lock(&m_mutex);
  return m_activityText;
}

int cAutoMain::ProgressTotal() const
{
  QMutexLocker lock(&m_mutex);
  return m_progressTotal;
}

int cAutoMain::ProgressDone() const
{
  QMutexLocker lock(&m_mutex);
  return m_progressDone;
}

oWire cAutoMain::MakeBoardWire(const tWire& wire) const
{
  oWire board;
  // The router's layer is an index into LayerOrder, which gives the board layer; indexes from 16
  // up are not looked up.
  const int layer = wire.layer < 16 ? LayerOrder()[wire.layer] : 0;
  board.Set(wire.x1, wire.y1, wire.x2, wire.y2, wire.width, layer, 0);
  return board;
}

oVia cAutoMain::MakeBoardVia(const tVia& via) const
{
  oVia board;
  const int first = via.firstLayer < 16 ? LayerOrder()[via.firstLayer] : 0;
  const int last = via.lastLayer < 16 ? LayerOrder()[via.lastLayer] : 0;
  // A board via has one diameter here, so it takes the larger of the outer and inner ones. Board
  // layers count from 1 while the span takes them from 0, hence the - 1.
  board.Set(via.x, via.y, std::max(via.outerDiameter, via.innerDiameter), via.drill, int(via.shape),
            MakeViaSpan(first - 1, last - 1), false);
  return board;
}

namespace {

// Only the thread of the canvas paints: drawn from anywhere else, an object is only
// marked for the canvas to draw it from the job.
bool PaintsHere(const cTempAutoObject* display)
{
  return display && QThread::currentThread() == display->thread();
}

} // namespace

// A negative mode only notes that there is something to draw. Mode 2 on the canvas thread draws at
// once; in the other cases the wire's box is marked, and the canvas later fetches the wire through
// DrawLayout.
void cAutoMain::DrawLayoutWire(const tWire& wire, int mode)
{
  // The canvas reads the window and the flag while it draws the job.
  QMutexLocker lock(&m_mutex);
  if (!m_drawWindow)
    return;
  m_drewLayout = true;
  if (mode < 0)
    return;
  oWire board = MakeBoardWire(wire);
  if (mode == 2 && PaintsHere(m_displayObject))
    emit DrawWire(board);
  else
    emit Update(board.GetBoundingBox());
}

void cAutoMain::DrawLayoutVia(const tVia& via, int mode)
{
  QMutexLocker lock(&m_mutex);
  if (!m_drawWindow)
    return;
  m_drewLayout = true;
  if (mode < 0)
    return;
  oVia board = MakeBoardVia(via);
  if (mode == 2 && PaintsHere(m_displayObject)) {
    emit DrawVia(board);
  } else {
    // The box covers the larger diameter: 800 outer and 600 inner at (1000, 1000) mark 600 to 1400
    // on both axes.
    const int32_t half = std::max(via.outerDiameter, via.innerDiameter) / 2;
    emit Update(cBox(via.x - half, via.y - half, via.x + half, via.y + half));
  }
}

// Draws what the router has added and not ripped up again, including the records chained to each
// segment; objects without kObjNew are skipped.
void cAutoMain::DrawSignalLayout(const tSignal& signal, int mode)
{
  for (const tSegment* part = signal.segments; part; part = part->next)
    for (const tSegment* piece = part; piece; piece = piece->chain) {
      for (const tWire* wire = piece->wires; wire; wire = wire->next)
        if ((wire->flags & (kObjNew | kObjRippedUp)) == kObjNew)
          DrawLayoutWire(*wire, mode);
      for (const tVia* via = piece->vias; via; via = via->next)
        if ((via->flags & (kObjNew | kObjRippedUp)) == kObjNew)
          DrawLayoutVia(*via, mode);
    }
}

void cAutoMain::DrawLayout(int Mode)
{
  // DrawLayoutWire and DrawLayoutVia lock the same mutex again below this call, so it must be a
  // recursive one.
  QMutexLocker lock(&m_mutex);
  if (!m_drawWindow)
    return;
  // Cleared before the walk and set again by the first wire or via; cTempAutoObject::Draw reads it
  // afterwards to learn whether anything was there.
  m_drewLayout = false;
  if (!layout)
    return;
  for (const tSignal* signal = layout->signalList; signal; signal = signal->next)
    DrawSignalLayout(*signal, Mode);
}

// ---- the display object

cTempAutoObject::cTempAutoObject(cAutoMain* job) : m_job(job)
{
  job->SetDisplayObject(this);
  // Update and Refresh keep the default connection: emitted from the job's thread, they are queued
  // and touch the window on the display object's own thread.
  connect(job, &cAutoMain::Update, this, &cTempAutoObject::Update);
  // DrawWire and DrawVia pass a reference to a local object of the emitting method, so the slot
  // must finish before emit returns; a queued call would come too late.
  connect(job, &cAutoMain::DrawWire, this, &cTempAutoObject::DrawWire, Qt::DirectConnection);
  connect(job, &cAutoMain::DrawVia, this, &cTempAutoObject::DrawVia, Qt::DirectConnection);
  connect(job, &cAutoMain::Refresh, this, &cTempAutoObject::Refresh);
  // Direct as well, because Draw needs all the drawing done before it drops its device and
  // settings.
  connect(this, &cTempAutoObject::DrawLayout, job, &cAutoMain::DrawLayout, Qt::DirectConnection);
}

// The device and settings are set just for the time of the signal: the job answers DrawLayout by
// emitting DrawWire and DrawVia, and those slots paint on this device. Outside this call the slots
// fall back to the window's display device and settings.
void cTempAutoObject::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation&)
{
  m_device = &device;
  m_settings = settings;
  emit DrawLayout(2);
  m_device = nullptr;
  m_settings = nullptr;
  m_drewNothing = !m_job->DrewLayout();
}

cBox cTempAutoObject::GetBoundingBox() const
{
  // A fixed box needs no update while the router adds wires. Its full width of 1280000000 still
  // fits in an int32_t.
  return cBox(-kArDisplayReach, -kArDisplayReach, kArDisplayReach, kArDisplayReach);
}

void cTempAutoObject::Update(const cBox& box)
{
  if (cDrawWindow* window = m_job->RouterDrawWindow())
    window->InvalidateBox(box, true);
}

void cTempAutoObject::DrawWire(oWire& wire)
{
  cDrawWindow* window = m_job->RouterDrawWindow();
  if (!window || !window->GetDrawing())
    return;
  AnyPlotDevice* device = m_device ? m_device : window->GetDisplayDevice();
  wire.Draw(*device, m_settings ? m_settings : &window->GetDrawing()->GetSettings(), IdentityTransformation);
}

void cTempAutoObject::DrawVia(oVia& via)
{
  cDrawWindow* window = m_job->RouterDrawWindow();
  if (!window || !window->GetDrawing())
    return;
  AnyPlotDevice* device = m_device ? m_device : window->GetDisplayDevice();
  via.Draw(*device, m_settings ? m_settings : &window->GetDrawing()->GetSettings(), IdentityTransformation);
}

void cTempAutoObject::Refresh()
{
  if (cDrawWindow* window = m_job->RouterDrawWindow())
    window->InvalidateAll(false);
}

// ---- the pass sequence

namespace {

// The marks of the segments the router marked come off before optimizing, for those
// still in the layout.
void ArClearMarkedParts(cAutoMain& job)
{
  // The list may hold segments that were merged or freed since, so its pointers are only compared
  // with those in the layout and never followed.
  if (job.layout)
    for (tSignal* signal = job.layout->signalList; signal; signal = signal->next)
      for (tSegment* s = signal->segments; s; s = s->next)
        if (job.markedParts.contains(s))
          s->flags &= uint8_t(~kSegFixed);
  job.markedParts.clear();
}

} // namespace

// False means that a step failed. True stands for a finished job as well as a stopped one;
// Loops.JobNeedsProcessing is 0 after the first and 1 after the second.
bool JobLoop(cAutoMain& job)
{
  // SelectNetClass does nothing for the class already in force, so a class left from an earlier
  // run must not stand when class 0 is chosen below.
  job.ResetNetClass();
  if (job.Loops.JobNeedsProcessing == 0)
    return true;
  job.lastBackupTime = StatisticsNow();
  int columns = 0, rows = 0;
  GetGridSize(job, columns, rows);
  if (job.Loops.FindBusses) {
    // The search only asks whether the Busses pass runs; the working values stay.
    const tArPassParams working = job.WorkingRecord();
    if (job.PreparePass(2, false, 0.0)) {
      job.SetHeader(TR("Searching Busses"));
      const int found = SearchBusses(job, columns, rows);
      if (found < 0) {
        // A failed search must also put the working values back, since PreparePass has changed
        // them for pass 2.
        job.WorkingRecord() = working;
        return false;
      }
      job.Loops.NrBusses = int16_t(found);
    }
    job.WorkingRecord() = working;
    // A stopped search keeps its flag and is done again by the next run, because its count may be
    // incomplete.
    job.Loops.FindBusses = job.PollStop() ? 0 : 1;
  }
  bool failed = false;
  if (job.PollStop()) {
    {
      QMutexLocker lock(job.Mutex());
      job.SetHeader(TR("Setting up memory"));
    }
    const int highest = job.LastRouterLayer();
    // The size asked for and the kind of failure are kept in the job for whoever reports it.
    // JobNeedsProcessing stays set, so the job can be run again.
    if (!job.matrix.AllocMatrix(columns, rows, highest)) {
      job.outOfMemory = 1;
      job.gridTooLarge = job.matrix.ExceededLimit();
      job.gridColumns = columns;
      job.gridRows = rows;
      job.Loops.JobNeedsProcessing = 1;
      return false;
    }
    // The grid is painted for the first class; a pass that takes up another class
    // paints it again.
    if (job.layout) {
      // The class must be chosen before the grid is painted, because the painter reads the sizes
      // that SelectNetClass writes.
      job.SelectNetClass(0);
      BuildMatrix(job, *job.layout);
    }
    job.SetSearchBudgetForGrid(job.matrix.MaxX(), job.matrix.MaxY(), highest);
    tSignal* signalList = job.layout ? job.layout->signalList : nullptr;
    if (!job.BgaStage(signalList)) {
      job.matrix.FreeMatrix();
      return true;
    }
    if (!job.VorUdodadPass(signalList)) {
      job.ReportActivity(QString());
      job.ReportProgress(0, 0);
      failed = true;
    }
    // No busses, or a PreparePass that returns false, skips the stage without failing the job;
    // routing goes on with the next one.
    if (!failed && job.Loops.RouteBusses && job.Loops.NrBusses > 0 && job.PreparePass(2, false, 0.0)) {
      failed = !BeginPass(job, GetPassName(2), 1) ||
               !RunBusPass(job, job.Loops.NrBusses, job.Loops.Priority);
      if (!failed) {
        AccumulatePassTime(job);
        // A stop leaves the flag set. If the stop comes during the Route pass, RouteBusses is
        // already 0 and RouteLayout still 1, so the next run skips the busses and takes up
        // routing.
        if (job.PollStop())
          job.Loops.RouteBusses = 0;
      }
    }
    if (!failed && job.Loops.RouteLayout && job.PollStop() && job.PreparePass(3, false, 0.0)) {
      for (int l = 0; l < 16; ++l)
        job.matrix.SetLayerFlag(l, true);
      failed = !BeginPass(job, GetPassName(3), 3) || !RunRoutePass(job);
      if (!failed) {
        AccumulatePassTime(job);
        if (job.PollStop())
          job.Loops.RouteLayout = 0;
      }
    }
    if (!failed && job.PollStop() && job.Loops.OptimizeLayout) {
      ArClearMarkedParts(job);
      failed = !RunOptimizePasses(job);
      if (!failed && job.PollStop())
        job.Loops.OptimizeLayout = 0;
    }
  }
  // Left out after a stop, since a fan-out not used yet may still be needed when the job goes on.
  // It runs before the grid is freed.
  if (!failed && job.PollStop())
    PruneUnusedFanouts(job);
  // Failed and stopped runs come through here too, so the grid and the cell caches do not outlive
  // the loop.
  job.matrix.FreeMatrix();
  job.polygonCells.Clear();
  job.planeTargets.Clear();
  job.outlineCells.Clear();
  if (failed) {
    job.Loops.JobNeedsProcessing = 1;
    return false;
  }
  job.Loops.JobNeedsProcessing = job.PollStop() ? 0 : 1;
  return true;
}

// True tells the caller that the class changed and that a grid painted with the old sizes no
// longer fits. Without design rules the class is noted and the sizes stay as they are.
bool cAutoMain::SelectNetClass(int netClass)
{
  if (netClass == m_netClass)
    return false;
  m_netClass = netClass;
  if (!designRules)
    return true;
  classWireWidth = designRules->GetMinWidth(netClass);
  classDrill = designRules->GetMinDrill(netClass);
  classViaDiameter1 = designRules->GetViaDiameter(1, classDrill, 0, false);
  classViaDiameter2 = designRules->GetViaDiameter(2, classDrill, 0, false);
  ruleDrillDistance = designRules->mdDrill;
  // The painter grows the objects by the working record's sizes.
  tArPassParams& work = WorkingRecord();
  work.wireWidth = classWireWidth;
  work.viaDrill = classDrill;
  work.viaDiameterOuter = classViaDiameter1;
  work.viaDiameterInner = classViaDiameter2;
  return true;
}

// A base of 0 keeps the base limit set before and only restores the working limit and the count.
void cAutoMain::SetSearchBudget(int base)
{
  if (base != 0)
    searchBudget.baseLimit = base;
  searchBudget.limit = searchBudget.baseLimit;
  searchBudget.count = 0;
}

void cAutoMain::SetSearchBudgetForGrid(int columns, int rows, int layers)
{
  // The arguments are highest indexes, hence the + 1, and the budget is one fiftieth of the cells:
  // 999, 499 and 1 give 1000 * 500 * 2 / 50 = 20000. The product is taken in 64 bits because large
  // grids exceed an int. Fewer than 50 cells give 0, which keeps the earlier base.
  SetSearchBudget(int(int64_t(columns + 1) * (rows + 1) * (layers + 1) / 50));
}

// The job owns the queue; the pointer is valid until the next NewSearchSet or FreeSearchSet.
// Without resetLimit the current limit, which may differ from the base, goes on to the new search
// while the count starts at 0.
tArSearchQueue* cAutoMain::NewSearchSet(bool resetLimit)
{
  m_searchSet.reset(new tArSearchQueue(*this));
  searchBudget.count = 0;
  if (resetLimit)
    searchBudget.limit = searchBudget.baseLimit;
  return m_searchSet.get();
}

void cAutoMain::FreeSearchSet()
{
  m_searchSet.reset();
  searchBudget.count = 0;
}

int cAutoMain::HighestLayer() const
{
  // Layers() is a count, so the highest index is one less; the smaller value keeps loops inside
  // the grid when it has fewer layers than the job.
  return std::min(int(LastRouterLayer()), matrix.Layers() - 1);
}

// ---- the choice of the next signal and connection

namespace {

int32_t ArClassKey(const cAutoMain& job, const tSignal& signal)
{
  const std::vector<int32_t>& keys = job.NetClassKeys();
  // A class number without a key gets 0 rather than reading past the end.
  return signal.netClass < keys.size() ? keys[signal.netClass] : 0;
}

} // namespace

// Signals to keep and those with no connection left are passed over; null when none remains. For
// connection numbers from 0 up the class key decides first: number 5 with key 4002 beats number 2
// with key 3000. A negative number beats any from 0 up whatever the keys.
tSignal* SelectNextSignal(cAutoMain& job)
{
  tSignal* choice = nullptr;
  if (!job.layout)
    return nullptr;
  for (tSignal* q = job.layout->signalList; q; q = q->next) {
    if (q->keep || q->nextConnection == kNoConnection)
      continue;
    if (!choice) {
      choice = q;
      continue;
    }
    const int32_t keyQ = ArClassKey(job, *q), keyR = ArClassKey(job, *choice);
    if (q->nextConnection >= 0 && choice->nextConnection >= 0 && keyQ != keyR) {
      if (keyQ > keyR)
        choice = q;
    } else if (q->nextConnection == choice->nextConnection) {
      // With equal numbers and equal keys the later signal in the list wins because of the >=; a
      // plain > would change the routing order.
      if (keyQ >= keyR)
        choice = q;
    } else if (q->nextConnection < choice->nextConnection) {
      choice = q;
    }
  }
  return choice;
}

// Chooses the smallest segment not given up, and null when all are. A negative group takes
// precedence: once one is found, the search without anyBus skips segments with a higher group
// number. After group -3, a segment of group -5 takes over and a later one of -3 is skipped.
tSegment* SelectNextPart(tSignal& signal, bool anyBus, bool& several)
{
  // Sizes in 64 bits: a box across the whole board must still be chosen.
  int64_t bestSize = INT64_MAX;
  int16_t bus = kNoConnection;
  int count = 0;
  tSegment* choice = nullptr;
  for (tSegment* part = signal.segments; part; part = part->next) {
    if (part->flags & kSegGivenUp)
      continue;
    ++count;
    if (!anyBus && part->group > bus)
      continue;
    // Sizes compare only within one group, so a change of group starts again from the largest
    // value. The count of 2 makes several true even if the group has a single segment here.
    if (part->group < 0 && part->group != bus) {
      bus = part->group;
      count = 2;
      bestSize = INT64_MAX;
    }
    const int64_t size = (int64_t(part->right) - part->left) + (int64_t(part->top) - part->bottom);
    // The size is width plus height, so a box of 300 by 200 counts 500. Between equal sizes a
    // later segment wins only if it lies no further right and no further up than the present
    // choice.
    if (size < bestSize ||
        (size == bestSize && choice && part->left <= choice->left && part->bottom <= choice->bottom)) {
      choice = part;
      bestSize = size;
    }
  }
  several = count > 1;
  return choice;
}

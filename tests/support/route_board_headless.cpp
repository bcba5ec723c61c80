/*
 * Takes a board text through loading, job set-up, routing, writing back and an optional rule
 * check, and gathers the outcome in result. The constructor does the set-up and notes in result
 * how far it came; Route and Finish work on the job and layout it prepared, so they run only when
 * Ready says so. Finish measures the routed layout before it writes it to the board, then counts
 * what the board holds. The message answers and the window live as long as the cHeadlessRoute, so
 * questions asked during any stage are answered without a user.
 */
#include "route_board_headless.h"

#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "checks/calcrat.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/drawfile.h"

#include "message_answers.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Mixes in all eight bytes, lowest first, by shifting and not by reading memory, so the byte order
// of the machine does not matter. The order of the values does: 1 then 2 gives another hash than 2
// then 1.
uint64_t HeadlessMix(uint64_t hash, int64_t value)
{
  for (int i = 0; i < 8; ++i) {
    hash ^= uint64_t(value >> (8 * i)) & 0xff;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool HeadlessWriteBoard(cFile& file, cAutoMain& job) { return cAutoMain::WriteJobBoard(file, job); }

} // namespace

cHeadlessRoute::cHeadlessRoute(const QString& boardText, cAutoVoronoiMain& job) : m_job(job)
{
  QString report;
  result.drawing.reset(LoadDrawingFromXml(QStringLiteral("headless.brd"), boardText, &report));
  oBoard* board = result.drawing ? result.drawing->GetBoard() : nullptr;
  // Covers a text that does not load as well as a drawing without a board. No window is made in
  // either case.
  if (board == nullptr) {
    std::printf("board not loaded: %s\n", qPrintable(report));
    return;
  }
  result.loaded = true;
  m_answers = std::make_unique<cMessageAnswers>();
  // Questions after the eighth get the first button they offer.
  for (int i = 0; i < 8; ++i)
    m_answers->Answer(0x4000);
  m_window = std::make_unique<cDrawWindow>();
  m_window->SetDrawing(result.drawing.get());
  cAutoMain::MarkAllSignals(result.drawing.get(), true);
  m_folder = std::make_unique<QTemporaryDir>();
  job.SetJobFileName(m_folder->filePath(QStringLiteral("headless.job")));
  job.CopyPassesFrom(board->GetAutorouterParams());
  result.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  result.prepared = PrepareJob(job, m_window.get(), true, 0.0, false) && InitStatistics(job, true);
  // Closed before prepared is looked at, so that a failed set-up leaves no undo step open.
  result.drawing->EndUndoStep();
  if (result.prepared) {
    CountConnections(job, *job.layout);
    result.prepared = CreateJobFile(job, HeadlessWriteBoard);
  }
  if (!result.prepared)
    std::printf("job not set up\n");
}

cHeadlessRoute::~cHeadlessRoute()
{
  // The window refers to the drawing without owning it, and result may already have passed the
  // drawing on to the caller. There is no window when loading failed.
  if (m_window)
    m_window->SetDrawing(nullptr);
}

void cHeadlessRoute::Route(const tHeadlessRouteStages& stages)
{
  QElapsedTimer clock;
  clock.start();
  // The classic passes win when both stages are asked for. With neither, routed keeps its value.
  if (stages.classicPasses)
    result.routed = JobLoop(m_job);
  else if (stages.vorUdodad)
    result.routed = m_job.VorUdodadPass(m_job.layout->signalList);
  result.routeMs = double(clock.nsecsElapsed()) / 1e6;
}

void cHeadlessRoute::Finish(const tHeadlessRouteStages& stages)
{
  cAutoVoronoiMain& job = m_job;
  oBoard* board = result.drawing->GetBoard();
  QElapsedTimer clock;
  {
    // The statistics are read under the job's mutex, and the block releases it before the layout
    // is walked and written.
    QMutexLocker lock(job.Mutex());
    const tArStatistics* s = job.statistics;
    if (s != nullptr && s->current != nullptr) {
      result.connections = int(s->connections);
      // Three groups count as made: with 20 connections, 12 routed, 3 pending and 1 predefined
      // leave 4 open.
      const int made = int(s->current->routed) + int(s->pendingConnections) + int(s->predefinedConnections);
      result.openConnections = result.connections - made;
    }
  }
  uint64_t hash = 1469598103934665603ull;
  // Segments hang on a signal through next, and each may carry further parts through chain, so
  // both links are followed. Objects enter the hash in list order, so the same wires in another
  // order give another hash.
  for (const tSignal* signal = job.layout->signalList; signal; signal = signal->next)
    for (const tSegment* first = signal->segments; first; first = first->next)
      for (const tSegment* part = first; part; part = part->chain) {
        for (const tWire* w = part->wires; w; w = w->next) {
          if ((w->flags & kObjNew) == 0)
            continue;
          for (int64_t v : {int64_t(signal->number), int64_t(w->x1), int64_t(w->y1), int64_t(w->x2), int64_t(w->y2),
                            int64_t(w->width), int64_t(w->layer)})
            hash = HeadlessMix(hash, v);
          ++result.newWires;
          // 320000 units make a millimetre: from (0, 0) to (960000, 1280000) is 5 mm. The
          // differences are taken as double so that coordinates far apart do not overflow.
          result.wireLength += std::hypot(double(w->x2) - w->x1, double(w->y2) - w->y1) / 320000.0;
        }
        for (const tVia* v = part->vias; v; v = v->next)
          if (v->flags & kObjNew)
            for (int64_t value : {int64_t(signal->number), int64_t(v->x), int64_t(v->y), int64_t(v->firstLayer),
                                  int64_t(v->lastLayer)})
              hash = HeadlessMix(hash, value);
      }
  result.layoutHash = hash;

  result.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  result.written = WriteResults(job, *job.layout, *board);
  result.drawing->EndUndoStep();
  result.drawing->BeginUndoStep(QStringLiteral("RATSNEST"));
  // Has to follow WriteResults, so that the airwires counted below take the newly written wires
  // into account.
  CalculateRatsnest(board, nullptr, nullptr);
  result.drawing->EndUndoStep();
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    if (signal == nullptr)
      return;
    // The iterator wants a list that is not const; the loop only reads from it.
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      if (const oWire* wire = child->ToWire()) {
        if (wire->IsAirWire() && !wire->IsZeroLengthAirWire())
          ++result.airwires;
      } else if (child->ToVia()) {
        ++result.vias;
      }
    }
  });

  if (stages.drc) {
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    // The handler is one shared instance: findings left from an earlier check would be counted
    // here. For the same reason the findings, the area and the window are reset after the count.
    list.ClearErrors(true);
    clock.start();
    oDrawing& drawing = *result.drawing;
    // The full 32-bit range as the area leaves no part of the board out.
    cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    run.Run();
    result.drcMs = double(clock.nsecsElapsed()) / 1e6;
    // Findings are counted by kind in any case; a non-empty variable only adds the printed list.
    const bool list_them = !qgetenv("KELVO_HEADLESS_FINDINGS").isEmpty();
    for (int i = 0; i < list.GetErrorCount(false); ++i) {
      const cDrcPolygon* finding = list.GetError(i);
      ++result.findings[finding->GetKind()];
      if (!list_them)
        continue;
      const auto describe = [](const oAny* object) {
        if (object == nullptr)
          return QStringLiteral("-");
        QString text = object->GetTypeName();
        if (const oSignal* signal = object->GetSignal())
          text += QStringLiteral(" of ") + signal->GetName();
        if (const oWire* wire = object->ToWire())
          text += QStringLiteral(" (%1,%2)-(%3,%4) w%5 l%6")
                      .arg(wire->x1 / 320000.0)
                      .arg(wire->y1 / 320000.0)
                      .arg(wire->x2 / 320000.0)
                      .arg(wire->y2 / 320000.0)
                      .arg(wire->width / 320000.0)
                      .arg(wire->layer);
        return text;
      };
      const cBox& box = finding->GetBox();
      // Dividing the sum of two edges by 640000 halves it and turns it into millimetres at once:
      // edges at 320000 and 960000 give 2.000.
      std::printf("finding %d at (%.3f, %.3f) layer %d: %s / %s\n", finding->GetKind(),
                  (box.left + box.right) / 640000.0, (box.bottom + box.top) / 640000.0, finding->GetLayer(),
                  qPrintable(describe(finding->GetFirstObject())), qPrintable(describe(finding->GetSecondObject())));
    }
    list.ClearErrors(true);
    list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    list.SetWindow(nullptr);
  }
  const int routed = result.connections - result.openConnections;
  result.summary = QStringLiteral("routed %1 of %2 connections (%3%), %4 airwires left, %5 vias, %6 new wires, "
                                  "wire length %7 mm")
                       .arg(routed)
                       .arg(result.connections)
                       .arg(result.connections ? 100.0 * routed / result.connections : 100.0, 0, 'f', 1)
                       .arg(result.airwires)
                       .arg(result.vias)
                       .arg(result.newWires)
                       .arg(result.wireLength, 0, 'f', 1);
  std::printf("%s\n", qPrintable(result.summary));
  std::fflush(stdout);
}

tHeadlessRouteResult RouteBoardHeadless(const QString& boardText, cAutoVoronoiMain& job,
                                        const tHeadlessRouteStages& stages)
{
  cHeadlessRoute route(boardText, job);
  if (route.Ready()) {
    route.Route(stages);
    route.Finish(stages);
  }
  // A member is not moved on return by itself, hence the std::move. The result is built before
  // route is destroyed, so the drawing is still alive when the destructor detaches the window from
  // it.
  return std::move(route.result);
}

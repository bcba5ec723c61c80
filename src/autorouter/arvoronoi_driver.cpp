/*
 * Drives one Voronoi routing pass over a whole board. The pass turns outlines, restricts and
 * copper into obstacle polygons per layer, reduces each layer to a skeleton of corridors, and
 * routes the signals over a graph built from it. Signals are routed twice: a first sweep yields
 * lengths that set the order of the second, whose results become wires. The steps share the job's
 * layers, routerSignals and routerGraph, so their order matters. Long steps are split by stop
 * polls, and a stop ends the pass with false.
 */
#include "autorouter/arvoronoi.h"

#include "autorouter/arpasses.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_route.h"
#include "autorouter/arvoronoi_skeleton.h"
#include "autorouter/arvoronoi_wires.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace {

QString VorDriverText(const char* text) { return QCoreApplication::translate("cAutoVoronoiMain", text); }

void VorDriverSetKind(tSegment* list, uint8_t code)
{
  for (tSegment* segment = list; segment != nullptr; segment = segment->next)
    SetChainFlags(*segment, kSegKindMask, code);
}

// A router signal without a board signal behind it is not excluded.
bool VorDriverExcluded(const cRouterSignal* signal) { return signal->signal != nullptr && signal->signal->keep != 0; }

void VorDriverSay(const char* text)
{
  std::fputs(text, stdout);
  std::fflush(stdout);
}

} // namespace

// Fences the board with four thin strips on every router layer. The strips go to whichever list
// obstacleListA selects, so the caller sets that first. targetLayers is overwritten and stays
// changed afterwards.
void AddBoardFrame(cAutoVoronoiMain& job)
{
  // Room for two wires between the board's outermost copper and the frame, at least 1 mm.
  job.ReadRunValues();
  const int64_t room = 2 * (int64_t(job.wireWidth) + job.wireClearance + 2 * int64_t(job.padClearance));
  // With wire width 40000, wire clearance 20000 and pad clearance 10000, room is 2 * (60000 +
  // 20000) = 160000, so the 320000 minimum applies.
  const int64_t gap = std::max<int64_t>(room, 320000);
  // The minimum keeps the strips from collapsing to zero area when the wire width is 0.
  const int64_t thick = std::max<int64_t>(job.wireWidth, 1000);
  const int64_t l = int64_t(job.boardBox[0]) - gap, b = int64_t(job.boardBox[1]) - gap;
  const int64_t r = int64_t(job.boardBox[2]) + gap, t = int64_t(job.boardBox[3]) + gap;
  job.targetLayers.clear();
  for (int layer = 0; layer <= job.LastRouterLayer(); ++layer)
    job.targetLayers.push_back(uint8_t(layer));
  const auto strip = [&job](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // The sums are done in 64 bits and clamped here, so a board near the coordinate limits gets a
    // frame at the limit instead of one wrapped to the other side.
    const auto c = [](int64_t v) { return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); };
    AddObstaclePolygon(job, {{c(x1), c(y1)}, {c(x2), c(y1)}, {c(x2), c(y2)}, {c(x1), c(y2)}, {c(x1), c(y1)}});
  };
  // The bottom and top strips include the corners and the side strips fill the height between
  // them, so the four touch and leave no gap.
  strip(l - thick, b - thick, r + thick, b);
  strip(l - thick, t, r + thick, t + thick);
  strip(l - thick, b, l, t);
  strip(r, b, r + thick, t);
}

// Shortest first, judged by each signal's first variant. Signals without a variant get the largest
// key and go last, and ties keep their routerSignals order: lengths 30, none, 10 give third,
// first, second. Call it while the variants of the evaluation sweep still exist.
std::vector<cRouterSignal*> OrderByEvaluatedLength(const cAutoVoronoiMain& job)
{
  std::vector<std::pair<double, cRouterSignal*>> keyed;
  for (cRouterSignal* signal : job.routerSignals)
    if (!VorDriverExcluded(signal))
      keyed.emplace_back(signal->variants.isEmpty() ? std::numeric_limits<double>::max()
                                                    : signal->variants.first()->length,
                         signal);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<double, cRouterSignal*>& a, const std::pair<double, cRouterSignal*>& b) {
                     return a.first < b.first;
                   });
  std::vector<cRouterSignal*> order;
  for (const auto& entry : keyed)
    order.push_back(entry.second);
  return order;
}

void DecomposeRunObstacles(cAutoVoronoiMain& job, tSignal* signalList)
{
  // VorUdodadPass already holds this mutex when it calls here, so the nested lock relies on the
  // mutex being recursive.
  QMutexLocker lock(job.Mutex());
  // An earlier run's signals and graph point into its layers: all of it goes.
  ReleaseRunData(job);
  // The layers must exist before any obstacle is added, since AddObstaclePolygon looks them up by
  // number and skips those it can't find.
  for (int l = 0; l <= job.LastRouterLayer(); ++l)
    job.layers.append(new cRouterLayer(&job, l));
  BeginMatrixCount(job);
  job.matrix.ClearMatrix();
  if (job.layout != nullptr) {
    // List A takes outlines, frame and restricts; list B takes the rest. Preprocess later deletes
    // every B polygon that touches an A polygon.
    job.obstacleListA = true;
    if (job.layout->outlines != nullptr) {
      VorDriverSetKind(job.layout->outlines, kSegOutline);
      AddJobObstacles(job, job.layout->outlines);
    }
    // Tested before the restricts join list A, or a lone restrict would pass for an outline and
    // suppress the frame. One outline polygon on one layer is enough to do without it.
    bool outlined = false;
    for (const cRouterLayer* layer : job.layers)
      outlined |= !layer->obstaclesA.isEmpty();
    if (!outlined)
      AddBoardFrame(job);
    if (job.layout->routeRestricts != nullptr) {
      VorDriverSetKind(job.layout->routeRestricts, kSegRouteRestrict);
      AddJobObstacles(job, job.layout->routeRestricts);
    }
    job.obstacleListA = false;
    if (job.layout->obstacles != nullptr) {
      VorDriverSetKind(job.layout->obstacles, kSegObstacle);
      AddJobObstacles(job, job.layout->obstacles);
    }
  }
  for (tSignal* signal = signalList; signal != nullptr; signal = signal->next) {
    MatrixSignalPainted(job);
    SetSignalFlags(*signal, kSegKindMask, kSegObstacle);
    AddJobObstacles(job, *signal);
  }
  EndMatrixCount(job);
}

// Returns true when the pass has finished or the board was already routed, false when a report or
// poll asks to stop. After a stop vorUdodadPending is still 1, forwardProgress is still 0 and the
// run data has not been released here.
bool cAutoVoronoiMain::VorUdodadPass(tSignal* signalList)
{
  {
    QMutexLocker lock(Mutex());
    BeginPass(*this, QStringLiteral("VorUdodad"), 1);
    vorUdodadPending = 1;
    // A failed save is only printed; the pass goes on.
    if (!SaveJobState(*this, true))
      VorDriverSay("Can't save job file\n");
    if (IsBoardRouted(signalList)) {
      ReportActivity(VorDriverText(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Board already routed. Nothing to do.")));
      return true;
    }
    DecomposeRunObstacles(*this, signalList);
  }
  // Holds back RefreshStatus until the routes are written.
  forwardProgress = 0;
  SetHeader(QStringLiteral("VorUdodad"));
  ReadRunValues();

  const auto phase = [this](const char* name) { return ReportActivity(VorDriverText(name)); };
  const auto eachLayer = [this](auto work) {
    for (cRouterLayer* layer : layers) {
      if (!work(*layer))
        return false;
      if (!PollStop())
        return false;
    }
    return true;
  };

  // Must precede merging: Preprocess drops single polygons, whereas after a merge one piece
  // touching list A would take its whole group with it.
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Preprocessing")) || !eachLayer([](cRouterLayer& layer) {
        layer.Preprocess();
        return true;
      }))
    return false;
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Merging polygons")) ||
      !eachLayer([](cRouterLayer& layer) { return MergeLayerObstacles(layer); }))
    return false;
  if (!PollStop() || !eachLayer([](cRouterLayer& layer) {
        BuildLayerSkeleton(layer);
        return true;
      }))
    return false;
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Making signals")))
    return false;
  // Follows the merge because polygonOwners is keyed by polygon address, and merging replaces the
  // polygons.
  MakeSignals(*this);
  AssignObstacleOwners(*this);
  if (!PollStop())
    return false;
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Connecting contacts")))
    return false;
  for (cRouterLayer* layer : layers)
    layer->ConnectContacts();
  if (!PollStop() || !eachLayer([](cRouterLayer& layer) {
        layer.SplitSegments();
        return true;
      }))
    return false;
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Removing stray segments")))
    return false;
  ReportProgress(0, 0);
  if (!eachLayer([](cRouterLayer& layer) {
        layer.RemoveStraySegments();
        return true;
      }))
    return false;
  // Contacts of signals this job does not route must not keep their corridors alive.
  for (const cRouterSignal* signal : routerSignals) {
    if (!VorDriverExcluded(signal))
      continue;
    for (const cThroughContact* through : signal->throughContacts)
      for (const cContactPoint* point : through->points)
        if (point != nullptr && point->vertex != nullptr)
          point->vertex->reached = 0;
    for (const cSmdContact* smd : signal->smdContacts)
      if (smd->point != nullptr && smd->point->vertex != nullptr)
        smd->point->vertex->reached = 0;
  }
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Calculating capacity")) || !eachLayer([](cRouterLayer& layer) {
        layer.CalculateCapacity();
        return true;
      }))
    return false;
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Removing tail segments")))
    return false;
  ReportProgress(0, 0);
  if (!eachLayer([](cRouterLayer& layer) {
        layer.RemoveTailSegments();
        return true;
      }))
    return false;
  if (!phase(QT_TRANSLATE_NOOP("cAutoVoronoiMain", "Evaluate length")))
    return false;

  BuildRouterGraph(*this);
  const int total = routerSignals.size();
  int done = 0;
  for (cRouterSignal* signal : routerSignals) {
    if (!VorDriverExcluded(signal)) {
      RouteSignal(*this, *signal, true, nullptr);
      if (!PollStop())
        return false;
    }
    // Excluded signals count too, so the progress reaches total.
    ReportProgress(total, ++done);
  }
  // Has to be read before the variants are deleted below.
  const std::vector<cRouterSignal*> order = OrderByEvaluatedLength(*this);
  ResetRouterGraph(routerGraph);
  for (cRouterSignal* signal : routerSignals) {
    qDeleteAll(signal->variants);
    signal->variants.clear();
  }
  // Unlike the evaluation sweep, this loop does not poll for a stop between signals.
  for (cRouterSignal* signal : order)
    RouteSignal(*this, *signal, false, nullptr);
  PlaceWires(*this);
  // Counted once the wires are known to keep their clearances: a withdrawn route is no
  // routed connection.
  WithdrawCrowdedRoutes(*this, order);
  for (const cRouterSignal* signal : order) {
    if (signal->variants.isEmpty())
      continue;
    // Joining n parts takes n - 1 connections: four parts count as three.
    for (int i = 1; i < signal->parts.size(); ++i)
      ConnectionRouted(*this);
    QMutexLocker lock(Mutex());
    SignalDone(*this);
  }
  WriteRoutes(*this);

  forwardProgress = 1;
  {
    QMutexLocker lock(Mutex());
    vorUdodadPending = 0;
    if (!SaveJobState(*this, true))
      VorDriverSay("Can't save job file.\n");
  }
  AccumulatePassTime(*this);
  // Comes last, since order and the written routes depend on the run's signals.
  ReleaseRunData(*this);
  return true;
}

bool cAutoVoronoiMain::OptimizePass(int position) { return ClassicOptimizePass(*this, position, true); }

void cAutoVoronoiMain::RefreshStatus()
{
  if (forwardProgress)
    cAutoMain::RefreshStatus();
}

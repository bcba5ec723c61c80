/*
 * Runs a BGA escape job from obstacle decomposition to the stored result. BgaStage rebuilds the
 * layers, signals and via types, records the element's pads, and then goes through grid, router
 * graph, work graphs, solving and optimizing, each step working on what the earlier ones left in
 * the job. The pad records link a contact to its obstacle, layer and signal, and the grid step
 * uses them to mark the signal parts that MakeBgaSignals later selects. A failed step or a stop
 * request ends the run at once.
 */
#include "autorouter/arbga_driver.h"

#include "autorouter/arbga_clearance.h"
#include "autorouter/arbga_grid.h"
#include "autorouter/arbga_optimize.h"
#include "autorouter/arbga_result.h"
#include "autorouter/arbga_sat.h"
#include "autorouter/arbga_workgraph.h"
#include "autorouter/arstat.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_skeleton.h"
#include "autorouter/minisat_adapter.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Finds the signal's SMD contact by way of the layer's contact points. Only the first point within
// 10 units of (x, y) on both axes is considered, and it must be the very object the contact refers
// to, since pointers are compared.
cSmdContact* BgaSmdContactAt(const cRouterLayer& layer, const cRouterSignal* signal, int32_t x, int32_t y)
{
  if (signal == nullptr)
    return nullptr;
  const cContactPoint* point = nullptr;
  // The differences are taken in 64 bits because two 32-bit coordinates can lie further apart than
  // 32 bits hold.
  for (const cContactPoint* candidate : layer.contactPoints)
    if (std::abs(int64_t(candidate->x) - x) <= 10 && std::abs(int64_t(candidate->y) - y) <= 10) {
      point = candidate;
      break;
    }
  if (point == nullptr)
    return nullptr;
  for (const cSignalPart* part : signal->parts)
    for (cSmdContact* contact : part->smdContacts)
      if (contact->point == point)
        return contact;
  return nullptr;
}

} // namespace

void FindBgaPads(cAutoBGAMain& job, const oAny* contact, int layerIndex,
                 const cTransformation& transformation)
{
  if (contact == nullptr)
    return;
  // The box in the element's own coordinates is that of the package's pad of the name.
  const oPackage* package = job.bgaElement != nullptr ? job.bgaElement->GetPackage() : nullptr;
  const oContact* own = package != nullptr ? package->FindContact(contact->GetName()) : nullptr;
  const cBox local = own != nullptr ? own->GetBoundingBox() : contact->GetBoundingBox();
  const cBox placed = local.Transformed(transformation);
  const int32_t x = placed.GetCenterX();
  const int32_t y = placed.GetCenterY();
  for (cRouterLayer* layer : job.layers) {
    if (layer->layerNumber != layerIndex)
      continue;
    std::vector<tVorIndexEntry> hits;
    // The query needs a box, so the pad's centre is widened by one unit to the right and upwards.
    const tVorBox probe(tVorPoint(x, y), tVorPoint(double(x) + 1, double(y) + 1));
    layer->obstacleIndex.query(boost::geometry::index::intersects(probe), std::back_inserter(hits));
    for (const tVorIndexEntry& hit : hits) {
      if (layer->obstaclesA.contains(hit.second))
        continue;
      const auto owner = job.polygonOwners.find(hit.second);
      auto* pad = new BgaPadRecord;
      pad->x = x;
      pad->y = y;
      pad->localX = local.GetCenterX();
      pad->localY = local.GetCenterY();
      pad->contact = contact;
      pad->obstacle = hit.second;
      pad->layer = layer;
      // A polygon without an owner still gets a record, with a null signal; BuildBgaConnectivity
      // then blocks the pad's grid vertex instead of routing it.
      pad->signal = owner != job.polygonOwners.end() ? owner->second : nullptr;
      pad->smdContact = BgaSmdContactAt(*layer, pad->signal, x, y);
      job.bgaPads.append(pad);
      // The first polygon that qualifies ends the search, so a contact yields at most one record.
      return;
    }
  }
}

void MakeBgaSignals(cAutoBGAMain& job, QList<cRouterSignal*>& signalList)
{
  for (cRouterSignal* signal : job.routerSignals) {
    const QString name = BgaSignalName(job, signal);
    bool hasPads = false;
    // bgaFlag is set on a part while BuildBgaConnectivity assigns the pads to grid vertices, so
    // this must run after it; before that no signal would qualify.
    for (const cSignalPart* part : signal->parts)
      hasPads = hasPads || part->bgaFlag != 0;
    if (!hasPads || job.bgaSettings == nullptr || !job.bgaSettings->AdmitsSignal(name))
      continue;
    signalList.append(signal);
    signal->bgaLayers.clear();
    for (cRouterLayer* layer : job.layers)
      if (job.bgaSettings->AllowsLayer(BgaBoardLayer(job, layer), name))
        signal->bgaLayers.append(layer);
  }
}

bool cAutoBGAMain::BgaStage(tSignal* signalList)
{
  QList<cRouterSignal*> bgaSignals;
  QList<cConnectivityVertex*> exits;
  // The records point into the layers and signals the decomposition replaces.
  ClearBgaPads(*this);
  ClearLayerPairs(*this);
  ClearViaTypes(*this);
  {
    QMutexLocker lock(Mutex());
    BeginPass(*this, QStringLiteral("BGA Router"), 1);
    DecomposeRunObstacles(*this, signalList);
  }
  {
    QMutexLocker lock(Mutex());
    SetHeader(TR("BgaRouter"));
  }
  if (!ReportActivity(TR("Preprocessing")))
    return false;
  ClearLayerPairs(*this);
  // Neighbouring layers form the pairs, so four layers give three pairs and a single layer gives
  // none.
  for (int i = 0; i + 1 < layers.size(); ++i)
    layerPairs.append(new cLayerPair(layers[i], layers[i + 1]));
  ClearViaTypes(*this);
  // Via types refer to layer pairs, so the pairs have to exist first.
  BuildBgaViaTypes(*this);
  for (cRouterLayer* layer : layers) {
    MergeLayerObstacles(*layer);
    if (!PollStop())
      return false;
  }
  MakeSignals(*this);
  AssignObstacleOwners(*this);

  cTransformation placement;
  if (bgaElement != nullptr)
    bgaElement->GetTransformation(placement);
  if (!PollStop())
    return false;
  // FindBgaPads reads the layers' obstacles, the polygon owners and the signals' parts, so the
  // pads can only be looked up once all of these have been rebuilt.
  ClearBgaPads(*this);
  if (bgaElement != nullptr)
    for (const oAny* contact : bgaElement->GetContacts()) {
      const int boardLayer = contact->GetLayer();
      // Only board layers 1 to 16 are looked up in the layer map; a contact on layer 0 or 17, for
      // instance, gets 255 as its index.
      const int index = boardLayer >= 1 && boardLayer <= 16 ? LayerMap()[boardLayer] : 255;
      FindBgaPads(*this, contact, index, placement);
    }
  if (!PollStop() || bgaPads.isEmpty())
    return false;
  // The run handles pads of a single layer only. The list is known not to be empty here, so
  // front() is valid.
  cRouterLayer* escapeLayer = bgaPads.front()->layer;
  for (const BgaPadRecord* pad : bgaPads)
    if (pad->layer != escapeLayer)
      return false;

  phaseTimes.clear();
  // Each announcement closes the phase before it, and leaving the run the last one.
  struct tPhaseClock {
    explicit tPhaseClock(std::vector<std::pair<QString, double>>& times) : times(times) { clock.start(); }
    ~tPhaseClock() { Close(); }
    void Close()
    {
      // Writes the elapsed time, in milliseconds, to the last phase announced: 2,500,000 ns become
      // 2.5. Before the first announcement there is no entry and the clock is merely restarted.
      if (!times.empty())
        times.back().second = double(clock.nsecsElapsed()) / 1e6;
      clock.restart();
    }
    std::vector<std::pair<QString, double>>& times;
    QElapsedTimer clock;
  } phaseClock(phaseTimes);
  // The old phase must be closed before the new entry is appended, or its time would land on the
  // new one. The result of ReportActivity is passed on, so a false ends the run at the caller.
  const auto phase = [this, &phaseClock](const char* text) {
    phaseClock.Close();
    phaseTimes.emplace_back(QString::fromLatin1(text), 0.0);
    return ReportActivity(phaseTimes.back().first);
  };
  // This step also fills exits, the grid's way out, which the router graph needs below.
  if (!phase("Creating connectivity graphs") || !BuildBgaConnectivity(*this, placement, exits))
    return false;
  if (!phase("Making signals"))
    return false;
  ReportProgress(0, 0);
  MakeBgaSignals(*this, bgaSignals);
  if (!phase("Creating router graph") || !BuildBgaRouterGraph(*this, bgaSignals, exits))
    return false;
  if (!phase("Creating work graphs") || !BuildBgaWorkGraphs(*this, bgaSignals))
    return false;
  if (!phase("Solving..."))
    return false;
  ReportProgress(0, 0);
  // Only the solver's out-of-memory exception is handled here; any other passes on to the caller.
  try {
    if (SolveBgaEscape(*this, bgaSignals) != 0)
      return false;
  } catch (const Minisat::OutOfMemoryException&) {
    ReportActivity(QStringLiteral("out of memory"));
    std::fputs("BGA router: out of memory\n", stdout);
    std::fflush(stdout);
    return false;
  }
  if (!phase("Optimizing..."))
    return false;
  OptimizeBgaRoutes(*this, bgaSignals);
  if (!PollStop())
    return false;
  ReportProgress(0, 0);
  if (!StoreBgaResult(*this, bgaSignals, escapeLayer))
    return false;
  // Closes the optimizing phase, whose time therefore includes storing the result, and replaces
  // the activity text with a blank.
  phase(" ");
  // A completed run returns false just like the early exits, so the return value does not tell
  // them apart.
  return false;
}

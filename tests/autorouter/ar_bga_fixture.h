// An escape router job over a pad field built by hand: router layers with their layer
// pairs, design rules of its own, pads in element coordinates equal to board ones, and
// signals whose parts hold one SMD contact per pad.
#pragma once

#include "autorouter/arbga.h"
#include "autorouter/arbga_grid.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_route.h"
#include "checks/designrules.h"
#include "geometry/primitiv.h"

#include <QList>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

constexpr int32_t kBgaMillimetre = 320000;

// Rules small enough for fields drawn by hand in units: width 100, wire clearance 200,
// wire-via 400, via-via 500, drill 100 and vias of 50 on every layer.
inline void UseHandDrawnEscapeRules(cDesignRules& rules)
{
  rules.msWidth = 100;
  rules.mdWireWire = 200;
  rules.mdWireVia = 400;
  rules.mdViaVia = 500;
  rules.msDrill = 100;
  rules.rlMinViaOuter = rules.rlMaxViaOuter = 50;
  rules.rlMinViaInner = rules.rlMaxViaInner = 50;
}

struct tBgaFieldJob {
  explicit tBgaFieldJob(int layerCount, bool microVias = false) : layerCount(layerCount)
  {
    job.designRules = &rules;
    job.bgaSettings->microVias = microVias;
    job.SetLastRouterLayer(uint8_t(layerCount - 1));
    NewRun();
  }
  // Fresh layers, layer pairs and no pads or signals, as a run starts.
  void NewRun()
  {
    job.routerGraph.Clear();
    qDeleteAll(job.routerSignals);
    job.routerSignals.clear();
    job.polygonOwners.clear();
    ClearBgaPads(job);
    ClearViaTypes(job);
    ClearLayerPairs(job);
    qDeleteAll(job.layers);
    job.layers.clear();
    exits.clear();
    for (int i = 0; i < layerCount; ++i)
      job.layers.append(new cRouterLayer(&job, i));
    for (int i = 0; i + 1 < layerCount; ++i)
      job.layerPairs.append(new cLayerPair(job.layers[i], job.layers[i + 1]));
  }

  cRouterSignal* AddSignal(int netClass = 0)
  {
    jobSignals.emplace_back(new tSignal{});
    jobSignals.back()->netClass = uint8_t(netClass);
    auto* signal = new cRouterSignal(jobSignals.back().get());
    job.routerSignals.append(signal);
    return signal;
  }
  // A pad at (x, y) on the layer; with a signal, a part of its own holds the pad's SMD
  // contact.
  BgaPadRecord* AddPad(int32_t x, int32_t y, int layer, cRouterSignal* signal)
  {
    auto* pad = new BgaPadRecord;
    pad->x = pad->localX = x;
    pad->y = pad->localY = y;
    pad->layer = job.layers[layer];
    pad->signal = signal;
    if (signal != nullptr) {
      cContactPoint* point = FindOrAddContactPoint(*pad->layer, x, y);
      auto* contact = new cSmdContact(nullptr, point, pad->layer);
      auto* part = new cSignalPart(nullptr);
      part->smdContacts.append(contact);
      part->contactPoints.append(point);
      signal->smdContacts.append(contact);
      signal->parts.append(part);
      pad->smdContact = contact;
    }
    job.bgaPads.append(pad);
    return pad;
  }
  // rows x columns pads from (0, 0) at the pitch; each pad in a signal of its own when
  // padSignals is set. Pads in row-major order.
  std::vector<cRouterSignal*> AddField(int rows, int columns, int32_t pitch, int layer = 0,
                                       bool padSignals = true)
  {
    std::vector<cRouterSignal*> made;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        cRouterSignal* signal = padSignals ? AddSignal() : nullptr;
        if (signal != nullptr)
          made.push_back(signal);
        AddPad(c * pitch, r * pitch, layer, signal);
      }
    return made;
  }
  // A square obstacle on the layer, owned by the signal when one is given.
  tVorPolygon* AddObstacle(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           cRouterSignal* owner = nullptr)
  {
    job.obstacleListA = false;
    job.targetLayers = {uint8_t(layer)};
    AddObstaclePolygon(job, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    tVorPolygon* polygon = job.layers[layer]->obstaclesB.back();
    BuildObstacleIndex(*job.layers[layer]);
    if (owner != nullptr)
      job.polygonOwners[polygon] = owner;
    return polygon;
  }
  bool Connect() { return BuildBgaConnectivity(job, IdentityTransformation, exits); }
  // The grids and the router graph over them for the signals given.
  bool Build(const QList<cRouterSignal*>& padSignals)
  {
    if (!Connect())
      return false;
    return BuildBgaRouterGraph(job, padSignals, exits);
  }
  QList<cRouterSignal*> AllSignals() const { return job.routerSignals; }
  cLayerConnectivity& Grid(int layer) { return job.layers[layer]->connectivity; }
  cConnectivityVertex* At(int layer, int32_t i, int32_t j) { return BgaGridVertex(Grid(layer), i, j); }
  // A work graph over the whole router graph, each work edge standing for its router edge.
  void CoverRouterGraph(WorkGraph& graph)
  {
    std::map<const cRouterVertex*, WorkVertex*> made;
    for (cRouterVertex* vertex : job.routerGraph.Vertices())
      made[vertex] = AddWorkVertex(graph, vertex);
    const auto workVertexOf = [&](const cRouterVertex* vertex) { return made.at(vertex); };
    for (cRouterEdge* edge : job.routerGraph.Edges()) {
      WorkEdge* work = AddWorkEdge(graph, workVertexOf(edge->vertex1), workVertexOf(edge->vertex2), edge);
      work->routerEdges.push_back(edge);
    }
  }

  int layerCount;
  cDesignRules rules;
  cAutoBGAMain job{nullptr, new tBgaSettings, 0};
  std::vector<std::unique_ptr<tSignal>> jobSignals;
  QList<cConnectivityVertex*> exits;
};

// The BGA escape router's job and its own records: the via types it may place, one
// layer pair per two neighbouring routing layers with the via grid between them, and
// the pads of the element whose pad field is escaped.
#pragma once

#include "autorouter/arbga_settings.h"
#include "autorouter/arvoronoi.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class oAny;
class oElement;

namespace Minisat {
class Solver;
}

// Two neighbouring routing layers and where a via may stand between them.
class cLayerPair {
public:
  cLayerPair(cRouterLayer* firstLayer, cRouterLayer* secondLayer)
      : firstLayer(firstLayer), secondLayer(secondLayer)
  {
  }

  cRouterLayer* firstLayer;
  cRouterLayer* secondLayer;
  // Vertex flags: bit 0 a plain via may stand here, bit 1 a micro via.
  cLayerConnectivity viaGrid{nullptr};
};

class cBgaViaType {
public:
  cBgaViaType(uint8_t span, double costFactor, uint8_t microVia)
      : span(span), costFactor(costFactor), microVia(microVia)
  {
  }
  int FirstLayer() const { return span & 0x0F; }
  int LastLayer() const { return span >> 4; }

  // Low four bits the first layer index, high four bits the last.
  uint8_t span;
  double costFactor;
  uint8_t microVia;
  // Of the job, in its order; not owned.
  QList<cRouterLayer*> layers;
  QList<cLayerPair*> layerPairs;
};

// One pad of the element as found on its layer.
struct BgaPadRecord {
  // Board coordinates of the pad's box centre, and the same before the element's
  // transformation.
  int32_t x = 0, y = 0;
  int32_t localX = 0, localY = 0;
  // The package's pad.
  const oAny* contact = nullptr;
  tVorPolygon* obstacle = nullptr;
  cRouterLayer* layer = nullptr;
  // Null when no signal owns the obstacle.
  cRouterSignal* signal = nullptr;
  // The signal's contact at the pad, null when none.
  cSmdContact* smdContact = nullptr;
};

class cAutoBGAMain : public cAutoVoronoiMain {
public:
  // Takes the settings over.
  cAutoBGAMain(oElement* element, tBgaSettings* settings, int jobNumber = -1);
  ~cAutoBGAMain() override;

  // The escape routing of the element, its result appended to the run's shared list;
  // false in every case, as a BGA job routes nothing else.
  bool BgaStage(tSignal* signalList) override;

  // Not owned.
  oElement* bgaElement;
  // Owned.
  tBgaSettings* bgaSettings;
  // Half the pad field's smallest spacing in x and y.
  int32_t halfPitchX = 0;
  int32_t halfPitchY = 0;
  // A wire of the minimum width fits between two neighbouring pads.
  uint8_t wireFits = 0;
  // How far from the border via sites keep, in grid steps; every run sets them from
  // its own pitch.
  int32_t viaMarginLeft = 3;
  int32_t viaMarginTop = 3;
  int32_t viaMarginRight = 4;
  int32_t viaMarginBottom = 4;
  uint8_t microVias = 0;
  // Owned.
  QList<BgaPadRecord*> bgaPads;
  QList<cLayerPair*> layerPairs;
  QList<cBgaViaType*> viaTypes;
  // Working store of the work-graph phase: the pad contact points of each cluster.
  std::vector<std::vector<cContactPoint*>> padClusters;
  // Makes the solver of the satisfiability phase; empty: the standard one.
  std::function<std::unique_ptr<Minisat::Solver>()> makeSolver;
  // The size of the last formula solved.
  int32_t satVariables = 0;
  int32_t satClauses = 0;
  // Wall-clock milliseconds of each phase of the last run, by its activity text.
  std::vector<std::pair<QString, double>> phaseTimes;
};

// ---- via types
// One plain type per span the via span table offers, and a micro type besides for
// every span between neighbouring layers when micro vias are allowed.
void BuildBgaViaTypes(cAutoBGAMain& job);
void FillViaTypeLayers(cAutoBGAMain& job, cBgaViaType& type);
cBgaViaType* FindViaType(const cAutoBGAMain& job, uint8_t span);
// The board signal with a contact reference to one of the router signal's pads; empty
// when there is none.
QString BgaSignalName(const cAutoBGAMain& job, const cRouterSignal* signal);
void ClearBgaPads(cAutoBGAMain& job);
void ClearLayerPairs(cAutoBGAMain& job);
void ClearViaTypes(cAutoBGAMain& job);

// ---- lookups: first match in list order, null when none
WorkVertex* FindWorkVertex(const WorkGraph& graph, const cRouterVertex* routerVertex);
std::vector<cContactPoint*>* FindPadCluster(cAutoBGAMain& job, const cContactPoint* pad);
cSignalPart* FindPartOfContactPoint(const cRouterSignal& signal, const cContactPoint* point);
void SetGridFlags(cLayerConnectivity& grid, int32_t flags);
// Sets the BGA flag of the part that holds the contact.
void SetBgaFlagOfSmdContact(cRouterSignal& signal, const cSmdContact* contact);
// The grid vertex at row i, column j of a pad-field grid.
cConnectivityVertex* BgaGridVertex(const cLayerConnectivity& grid, int32_t i, int32_t j);

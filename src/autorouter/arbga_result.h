// What a BGA escape job leaves for the jobs after it in one AUTO run: per escaped part
// the outline of the escape area and per signal the wiring of each connected group of
// pads, with the links where the escape meets the free board.
#pragma once

#include "autorouter/arvoronoi.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class cAutoBGAMain;
class cRouterLayer;
class cRouterSignal;
class WorkGraph;
struct BgaPadRecord;
struct tSegment;
template <typename T> class QList;

// Layers are the job's layer indexes, coordinates board units.
struct BgaEscapePoint {
  int32_t x = 0, y = 0;
  uint8_t layer = 0;
};

struct BgaEscapeWire {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t width = 0;
  uint8_t layer = 0;
};

struct BgaEscapeVia {
  int32_t x = 0, y = 0;
  int32_t outerDiameter = 0, innerDiameter = 0;
  int32_t drill = 0;
  uint8_t firstLayer = 0, lastLayer = 0;
  int32_t shape = 0;
};

// One group of pads of one signal joined by escape routing.
struct BgaConnectionResult {
  std::vector<BgaEscapeVia> vias;
  std::vector<BgaEscapeWire> wires;
  std::vector<BgaEscapePoint> points;
  // The part record a job applied this connection to; none until then.
  tSegment* appliedPart = nullptr;
};

struct BgaSignalResult {
  explicit BgaSignalResult(const QString& name, cRouterSignal* signal) : name(name), signal(signal) {}
  QString name;
  // Only to find the record again while the result is built.
  cRouterSignal* signal;
  std::vector<std::unique_ptr<BgaConnectionResult>> connections;
};

// Where the escape meets the free board.
struct BgaEscapeLink {
  double fromX = 0, fromY = 0, toX = 0, toY = 0;
  uint8_t layer = 0;
  // Not owned.
  BgaConnectionResult* connection = nullptr;
};

// One per escaped BGA part.
struct BgaEscapeResult {
  BgaEscapeResult(const tVorPolygon& outline, uint8_t layer) : outline(outline), layer(layer) {}
  // The signal results go first, then the links that point into them, then the outline.
  ~BgaEscapeResult();
  BgaEscapeResult(const BgaEscapeResult&) = delete;
  BgaEscapeResult& operator=(const BgaEscapeResult&) = delete;

  tVorPolygon outline;
  uint8_t layer;
  std::vector<std::unique_ptr<BgaSignalResult>> signalResults;
  std::vector<std::unique_ptr<BgaEscapeLink>> escapeLinks;
};

// The results of one AUTO run, shared by its jobs; it owns them.
class tBgaResultList {
public:
  tBgaResultList() = default;
  tBgaResultList(const tBgaResultList&) = delete;
  tBgaResultList& operator=(const tBgaResultList&) = delete;

  BgaEscapeResult* Append(std::unique_ptr<BgaEscapeResult> result);
  const std::vector<std::unique_ptr<BgaEscapeResult>>& Results() const { return m_results; }
  // Deletes every result.
  void Release() { m_results.clear(); }

private:
  std::vector<std::unique_ptr<BgaEscapeResult>> m_results;
};

// ---- the result phase of the escape router
// Appends the job's result for the signals' chosen edges; false when the job has no
// result list.
bool StoreBgaResult(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList, cRouterLayer* escapeLayer);
// Group numbers from 1 on the marks of the chosen edges and the visits of the vertices
// they join, grown from the pad terminals; the number of groups.
int LabelComponents(cAutoBGAMain& job, cRouterSignal& signal, WorkGraph& graph);
// A pad of the outermost ring at grid position (i1, j1) gets a connection of its own
// with a link one step inwards to (i2, j2).
void AddBorderLink(cAutoBGAMain& job, BgaEscapeResult& result, const cLayerConnectivity& grid,
                   cRouterLayer* escapeLayer, int32_t i1, int32_t j1, int32_t i2, int32_t j2);
BgaSignalResult* FindSignalResult(const BgaEscapeResult& result, const cRouterSignal* signal);
// The first pad on the escape layer within 10 units in x and in y.
BgaPadRecord* FindBgaPadAt(const cAutoBGAMain& job, const cRouterLayer* escapeLayer, int32_t x, int32_t y);

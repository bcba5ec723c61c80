/*
 * Builds the via types a BGA escape job may place, frees the records the job owns and answers
 * lookups in its pads, signals and graphs. Via types only point at the job's layers and layer
 * pairs, so both lists have to be complete before the types are built, and a type's pair list
 * dangles once the pairs are cleared. The lookups scan from the front and return null without a
 * match; the grid lookup first tries to compute the position.
 */
#include "autorouter/arbga.h"

#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_signal.h"

#include <QtGlobal>

cAutoBGAMain::cAutoBGAMain(oElement* element, tBgaSettings* settings, int jobNumber)
    : cAutoVoronoiMain(jobNumber), bgaElement(element), bgaSettings(settings)
{
}

cAutoBGAMain::~cAutoBGAMain()
{
  // The via vertices of the router graph and the signals' pads refer to these records;
  // nothing reads them while the job goes away.
  ClearBgaPads(*this);
  ClearLayerPairs(*this);
  ClearViaTypes(*this);
  delete bgaSettings;
  bgaSettings = nullptr;
  std::vector<std::vector<cContactPoint*>>().swap(padClusters);
}

// ---- via types

void BuildBgaViaTypes(cAutoBGAMain& job)
{
  const cDesignRules* rules = job.designRules;
  // The design rules and the settings both have to allow micro vias; a micro drill equal to the
  // plain one switches them off.
  job.microVias = rules != nullptr && rules->msMicroVia < rules->msDrill && job.bgaSettings != nullptr &&
                  job.bgaSettings->microVias;
  const cViaSpanTable& table = job.ViaSpanTable();
  // A span packs each layer index into four bits, so layer 15 is the highest it can name.
  const int highest = qMin(int(job.LastRouterLayer()), 15);
  for (int i = 1; i <= highest; ++i) {
    for (int j = 0; j < i; ++j) {
      const uint8_t* run = table.spanLists[i][j];
      // A run fills at most its own entry.
      for (int k = 0; k < 16; ++k) {
        const uint8_t span = run[k];
        // Equal halves are a one-layer span and go on.
        if ((span >> 4) < (span & 0x0F))
          break;
        // The same span may turn up in several runs, but its plain type is made once. It is
        // appended ahead of the micro type of that span, so FindViaType returns the plain one.
        if (FindViaType(job, span) == nullptr) {
          auto* type = new cBgaViaType(span, 10.0, 0);
          FillViaTypeLayers(job, *type);
          job.viaTypes.append(type);
        }
        // Only a span of two neighbouring layers qualifies: 0x21 gives 2 - 1 = 1, while 0x20 gives
        // 2.
        if (job.microVias && (span >> 4) - (span & 0x0F) == 1) {
          auto* micro = new cBgaViaType(span, 30.0, 1);
          FillViaTypeLayers(job, *micro);
          job.viaTypes.append(micro);
        }
      }
    }
  }
}

// Both ends of the span count as inside, and a pair needs both its layers there. Span 0x31 takes
// layers 1, 2 and 3 and the pairs 1-2 and 2-3, but not 0-1 or 3-4. The lists are cleared first, so
// a repeated call does not double them.
void FillViaTypeLayers(cAutoBGAMain& job, cBgaViaType& type)
{
  type.layers.clear();
  type.layerPairs.clear();
  const int first = type.FirstLayer();
  const int last = type.LastLayer();
  const auto inSpan = [first, last](const cRouterLayer* layer) {
    return layer != nullptr && layer->layerNumber >= first && layer->layerNumber <= last;
  };
  for (cRouterLayer* layer : job.layers)
    if (inSpan(layer))
      type.layers.append(layer);
  for (cLayerPair* pair : job.layerPairs)
    if (inSpan(pair->firstLayer) && inSpan(pair->secondLayer))
      type.layerPairs.append(pair);
}

cBgaViaType* FindViaType(const cAutoBGAMain& job, uint8_t span)
{
  for (cBgaViaType* type : job.viaTypes)
    if (type->span == span)
      return type;
  return nullptr;
}

QString BgaSignalName(const cAutoBGAMain& job, const cRouterSignal* signal)
{
  if (job.bgaElement == nullptr)
    return QString();
  const oDrawing* drawing = job.bgaElement->GetOwnerDrawing();
  const oBoard* board = drawing != nullptr ? drawing->GetBoard() : nullptr;
  if (board == nullptr)
    return QString();
  // A pad without a match does not end the search; the next pad of the same signal is tried.
  for (const BgaPadRecord* pad : job.bgaPads) {
    if (pad->signal != signal || pad->contact == nullptr)
      continue;
    const oContact* contact = pad->contact->ToContact();
    if (contact == nullptr)
      continue;
    QString name;
    bool found = false;
    ForEachObject(board->GetSignals(), [&](oAny* object) {
      if (found)
        return;
      const oSignal* boardSignal = object->ToSignal();
      if (boardSignal != nullptr && boardSignal->FindContactRef(job.bgaElement, contact) != nullptr) {
        name = boardSignal->GetName();
        found = true;
      }
    });
    if (found)
      return name;
  }
  return QString();
}

void ClearBgaPads(cAutoBGAMain& job)
{
  qDeleteAll(job.bgaPads);
  job.bgaPads.clear();
}

void ClearLayerPairs(cAutoBGAMain& job)
{
  qDeleteAll(job.layerPairs);
  job.layerPairs.clear();
}

void ClearViaTypes(cAutoBGAMain& job)
{
  qDeleteAll(job.viaTypes);
  job.viaTypes.clear();
}

// ---- lookups

WorkVertex* FindWorkVertex(const WorkGraph& graph, const cRouterVertex* routerVertex)
{
  for (WorkVertex* vertex : graph.vertices)
    if (vertex != nullptr && vertex->routerVertex == routerVertex)
      return vertex;
  return nullptr;
}

// The result points into padClusters and turns invalid when that vector grows or is cleared.
std::vector<cContactPoint*>* FindPadCluster(cAutoBGAMain& job, const cContactPoint* pad)
{
  for (std::vector<cContactPoint*>& cluster : job.padClusters)
    for (const cContactPoint* member : cluster)
      if (member == pad)
        return &cluster;
  return nullptr;
}

cSignalPart* FindPartOfContactPoint(const cRouterSignal& signal, const cContactPoint* point)
{
  for (cSignalPart* part : signal.parts)
    if (part->contactPoints.contains(const_cast<cContactPoint*>(point)))
      return part;
  return nullptr;
}

// Overwrites the whole flag word, so bits set earlier are lost unless the caller passes them
// again.
void SetGridFlags(cLayerConnectivity& grid, int32_t flags)
{
  for (cConnectivityVertex* vertex : grid.vertices)
    vertex->flags = flags;
}

void SetBgaFlagOfSmdContact(cRouterSignal& signal, const cSmdContact* contact)
{
  for (cSignalPart* part : signal.parts)
    if (part->smdContacts.contains(const_cast<cSmdContact*>(contact))) {
      part->bgaFlag = 1;
      return;
    }
}

cConnectivityVertex* BgaGridVertex(const cLayerConnectivity& grid, int32_t i, int32_t j)
{
  if (grid.rowCount > 0 && grid.columnCount > 0) {
    // Every vertex of a pad-field grid has its indexes inside the grid.
    if (i < 0 || j < 0 || i >= grid.rowCount || j >= grid.columnCount)
      return nullptr;
    // The grid phase makes the vertices column by column, so a regular field finds its
    // vertex at once; merged points fall back to the search.
    if (qint64(grid.rowCount) * grid.columnCount == grid.vertices.size()) {
      // With 4 rows, row 1 of column 2 sits at 2 * 4 + 1 = 9. The indexes are compared as well,
      // since a matching count alone does not prove the order.
      cConnectivityVertex* vertex = grid.vertices[int(qint64(j) * grid.rowCount + i)];
      if (vertex->index1 == i && vertex->index2 == j)
        return vertex;
    }
  }
  return FindVertexByIndex(grid, i, j);
}

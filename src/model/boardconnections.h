// How the connectivity lists see the objects of a board signal: wires, vias, contact
// references with their pads and SMDs, and polygons with their calculated fills.
#pragma once

#include "geometry/signaloverlap.h"

#include <memory>
#include <vector>

class cBoardSignalConnections : public cSignalConnectionModel
{
public:
  eKind GetKind(const oAny* object) const override;
  int GetLayer(const oAny* object) const override;
  void GetWireEnds(const oAny* wire, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const override;
  // Boards have no net segments.
  void FillSegmentPoints(oAny* segment, cPointTable& table) override {}
  void RemoveFromOwner(oAny* object) override;
  void DeleteCopy(oAny* copy) override;

  void FillSignalPoints(oAny* signal, cPointTable& table, const cLayerSet& layers) override;
  std::vector<oAny*> GetPolygons(oAny* signal) const override;
  cPolygonInfo GetPolygonInfo(const oAny* polygon) const override;
  std::vector<oAny*> GetContactRefs(oAny* signal) const override;
  uint8_t GetViaSpan(const oAny* via) const override;
  void GetCenter(const oAny* object, int32_t& x, int32_t& y) const override;
  const oAny* GetElement(const oAny* contactRef) const override;
  QString GetRouteTag(const oAny* contactRef) const override;
  std::vector<int> GetPadShapeWireLayers(const oAny* contactRef) const override;
  bool GetPolygonTestPoint(const oAny* object, int& state, int width, int layer, int32_t& x, int32_t& y,
                           int32_t& radius) const override;
  oAny* MakePlacedCopy(const oAny* contact, int32_t x, int32_t y) override;
};

#include "model/overlapislands.h"

// The touching groups of one board signal's objects on a layer set, as the board sees
// them.
class cBoardOverlapList
{
public:
  cBoardOverlapList(oSignal* signal, const cLayerSet& layers);
  cBoardOverlapList(const cBoardOverlapList&) = delete;
  cBoardOverlapList& operator=(const cBoardOverlapList&) = delete;

  cBoardSignalConnections& Model() { return m_model; }
  cSignalOverlapList& List() { return m_list; }

private:
  cBoardSignalConnections m_model;
  cSignalOverlapList m_list;
};

// Electrically connected groups of the objects of one board signal: wires, vias,
// contact references and the computed pieces of its copper polygons, which connect
// whatever they touch.
#pragma once

#include "geometry/overlap.h"
#include "geometry/primitiv.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

struct cContour;

constexpr int kPadsLayer = 17;
constexpr int kViasLayer = 18;
constexpr int kUnroutedLayer = 19;

// What the signal grouping asks of a board's objects besides what a net segment
// answers.
class cSignalConnectionModel : public cConnectionModel {
public:
  struct cPolygonInfo {
    int layer = 0;
    int width = 0;
    bool hatched = false;
    int hatchSpacing = 0;
    // The computed outline (a list of pieces), null when not calculated.
    const cContour* outline = nullptr;
  };

  // Enters the wires on a layer of the set at both ends on their layer, the vias on
  // the vias layer with their span, the contact references at their centre on their
  // layer and once more on the layer of each wire of the contact's pad shape.
  virtual void FillSignalPoints(oAny* signal, cPointTable& table, const cLayerSet& layers) = 0;
  virtual std::vector<oAny*> GetPolygons(oAny* signal) const = 0;
  virtual cPolygonInfo GetPolygonInfo(const oAny* polygon) const = 0;
  virtual std::vector<oAny*> GetContactRefs(oAny* signal) const = 0;
  virtual uint8_t GetViaSpan(const oAny* via) const = 0;
  virtual void GetCenter(const oAny* object, int32_t& x, int32_t& y) const = 0;
  virtual const oAny* GetElement(const oAny* contactRef) const = 0;
  virtual QString GetRouteTag(const oAny* contactRef) const = 0;
  // The layers of the wires that make up the shape of a contact reference's pad.
  virtual std::vector<int> GetPadShapeWireLayers(const oAny* contactRef) const = 0;
  // The next test point of an object (a contact reference answers for its pad or SMD)
  // for a polygon of that width and layer; false when there is none left.
  virtual bool GetPolygonTestPoint(const oAny* object, int& state, int width, int layer, int32_t& x, int32_t& y,
                                   int32_t& radius) const = 0;
  // A copy of a pad or SMD placed at the point; the group item owns it.
  virtual oAny* MakePlacedCopy(const oAny* contact, int32_t x, int32_t y) = 0;
};

// Chebyshev distance of a point from a box: per axis the distance to the nearer side,
// 0 between the sides; the larger of the two.
int32_t BoxDistance(const cBox& box, int32_t x, int32_t y);

// The intersection of two closed contours: 0 when it is not exactly one polygon, else
// the number of its points (1 or 2), or 3 for a real area, which is written into
// result as one closed contour. result must hold the points of A and B together.
int IntersectContours(const cContour* a, const cContour* b, cContour* result);

class cSignalOverlapList {
public:
  // layers: those of the wires to enter; the board passes the copper layers and the
  // unrouted layer.
  cSignalOverlapList(oAny* signal, const cLayerSet& layers, cSignalConnectionModel& model);
  cSignalOverlapList(const cSignalOverlapList&) = delete;
  cSignalOverlapList& operator=(const cSignalOverlapList&) = delete;

  // The caller frees the groups with FreeOverlapGroups.
  cOverlapGroup* BuildGroups();
  cOverlapItem* AddObject(oAny* object, int layer, int32_t x, int32_t y, int value);
  void JoinTouchedPolygons(oAny* object, int layer, int32_t x, int32_t y);
  void MergeGroups(cOverlapGroup* target, cOverlapGroup* source);
  // The distance from the stored box of a polygon piece.
  int32_t BoxDistance(const cContour* piece, int32_t x, int32_t y) const;

private:
  void AddPolygonPieces();
  bool Touches(const oAny* object, bool area, int layer, int32_t x, int32_t y, const cOverlapItem& piece) const;
  void TakeAllAt(int32_t x, int32_t y);
  void ExpandItem(const cOverlapItem& item);

  cSignalConnectionModel& model;
  cPointTable table;
  oAny* signal;
  cLayerSet baseLayers;
  cLayerSet workingLayers;
  bool first = false;
  cOverlapItem* chain = nullptr;
  cOverlapGroup* groups = nullptr;
  cOverlapGroup* joinedGroup = nullptr;
  QSet<const oAny*> visitedContacts;
  QHash<const cContour*, cBox> contourBoxes;
  int32_t searchX = 0;
  int32_t searchY = 0;
  bool hasPolygons = false;
  bool filled = false;
};

// Building the obstruction layer and the point test.
#include "routing/obstrlayer.h"

#include "checks/dfvias.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/envelope.hpp>

#include <algorithm>


namespace ObstrLayerDetail {

// Package copper that a contact draws as part of its own shape; it obstructs through
// the contact.
constexpr uint32_t ContactCopperFlag = 0x10000;

cLayerSet TestLayers(int layer)
{
  cLayerSet layers;
  layers.Insert(layer);
  layers.Insert(17);
  if (layer == 1)
    layers.Insert(41);
  if (layer == 16)
    layers.Insert(42);
  return layers;
}


template <class Visit>
void ForEachIn(const cObjectList& list, Visit visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    visit(object);
}

bool IsPackageDrawing(const oAny* object)
{
  return object->ToWire() || object->ToPolygon() || object->ToRectangle() || object->ToCircle() ||
         object->ToText();
}

} // namespace ObstrLayerDetail

cObstructionLayer::cObstructionLayer(oSignal* signal, int32_t routingLayer, int32_t routeWidth)
    : routedSignal(signal), layer(routingLayer), width(routeWidth)
{
}

cObstructionLayer::~cObstructionLayer() = default;

cObstructionPolygon* cObstructionLayer::PolygonOf(const PolyEntry& entry, const char* condition)
{
  if (entry.second >= obstrPolyList.size()) {
    ReportAssertion(QString::fromLatin1(condition), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return nullptr;
  }
  return obstrPolyList[entry.second].get();
}

void cObstructionLayer::CollectObstructionObjects(std::vector<oAny*>& objects)
{
  namespace D = ObstrLayerDetail;
  oBoard* board = routedSignal ? routedSignal->GetBoard() : nullptr;
  if (!board)
    return;
  const cLayerSet layers = D::TestLayers(layer);
  const oDrawing* drawing = board->GetOwnerDrawing();
  const bool pushing = drawing && drawing->GetSettings().obstacleMode == 2;

  D::ForEachIn(board->GetChildren(), [&](oAny* object) {
    if (object->ToHole() || layers.Contains(object->GetLayer())) {
      objects.push_back(object);
      return;
    }
    if (object->GetLayer() != 20)
      return;
    if (const oCircle* circle = object->ToCircle()) {
      // The circle's inside is free: only its line obstructs.
      std::unique_ptr<oWire> first, second;
      if (SplitCircleIntoArcs(circle, first, second)) {
        objects.push_back(first.get());
        objects.push_back(second.get());
        temporaryObjects.push_back(std::move(first));
        temporaryObjects.push_back(std::move(second));
      }
    } else if (object->ToWire() || object->ToPolygon() || object->ToRectangle()) {
      objects.push_back(object);
    }
  });

  D::ForEachIn(board->GetSignals(), [&](oAny* signal) {
    if (signal == routedSignal || !signal->ToSignal())
      return;
    D::ForEachIn(signal->ToSignal()->GetChildren(), [&](oAny* object) {
      if (const oWire* wire = object->ToWire()) {
        if (layers.Contains(wire->layer) && !(pushing && IsPushableWire(wire)))
          objects.push_back(object);
      } else if (const oVia* via = object->ToVia()) {
        if (ViaSpanIntersects(via->GetSpan(), layers))
          objects.push_back(object);
      }
    });
  });

  D::ForEachIn(board->GetElements(), [&](oAny* item) {
    const oElement* element = item->ToElement();
    oPackage* package = element ? element->GetPlacedPackage() : nullptr;
    if (!package)
      return;
    D::ForEachIn(package->GetChildren(), [&](oAny* object) {
      if (object->ToHole()) {
        objects.push_back(object);
        return;
      }
      if (D::IsPackageDrawing(object)) {
        const int objectLayer = object->GetLayer();
        if (objectLayer == 20 || (layers.Contains(objectLayer) && !object->HasFlags(D::ContactCopperFlag)))
          objects.push_back(object);
        return;
      }
      const oContact* contact = object->ToContact();
      if (!contact || contact->Signal() == routedSignal)
        return;
      if (layers.Contains(contact->GetLayer()))
        objects.push_back(object);
      if (const oContainer* shapes = contact->GetAttachedWires())
        for (oAny* shape : shapes->GetItems())
          if (layers.Contains(shape->GetLayer()))
            objects.push_back(shape);
    });
  });
}

void cObstructionLayer::BuildObstructionPolygons(const std::vector<oAny*>& objects)
{
  obstrPolyList.reserve(obstrPolyList.size() + objects.size());
  for (oAny* object : objects)
    obstrPolyList.push_back(GetRouteObstructionPolygon(object, routedSignal, uint8_t(layer), width));
}

void cObstructionLayer::IndexObstructions()
{
  std::vector<tObstructionPolygonPtr> kept;
  kept.reserve(obstrPolyList.size());
  std::vector<PolyEntry> entries;
  entries.reserve(obstrPolyList.size());
  for (tObstructionPolygonPtr& polygon : obstrPolyList) {
    if (!polygon || polygon->polygon.outer().empty())
      continue;
    boost::geometry::correct(polygon->polygon);
    tDoubleBox box;
    boost::geometry::envelope(polygon->polygon.outer(), box);
    entries.emplace_back(box, uint32_t(kept.size()));
    kept.push_back(std::move(polygon));
  }
  obstrPolyList = std::move(kept);
  // Inserted one by one, each with a split above 16 entries a node.
  for (const PolyEntry& entry : entries)
    spatialIndex.insert(entry);
}

bool cObstructionLayer::Build()
{
  built = false;
  obstrPolyList.clear();
  spatialIndex.clear();
  queryIndex.clear();
  temporaryObjects.clear();
  boardKeepIn.clear();
  boardExtent = cBox();
  oBoard* board = routedSignal ? routedSignal->GetBoard() : nullptr;
  if (!routedSignal || !board)
    return false;
  boardExtent = board->GetExtent();
  MakeBoardKeepInContour(board, width, boardKeepIn);
  std::vector<oAny*> objects;
  CollectObstructionObjects(objects);
  BuildObstructionPolygons(objects);
  IndexObstructions();
  queryIndex = spatialIndex;
  built = true;
  return true;
}

bool cObstructionLayer::IsPointFree(tPoint point)
{
  if (!built && !Build())
    return false;
  namespace bgi = boost::geometry::index;
  const tDoubleBox square(tDoublePoint(double(point.x) - 10, double(point.y) - 10),
                          tDoublePoint(double(point.x) + 10, double(point.y) + 10));
  std::vector<PolyEntry> entries;
  queryIndex.query(bgi::intersects(square), std::back_inserter(entries));
  std::sort(entries.begin(), entries.end(),
            [](const PolyEntry& a, const PolyEntry& b) { return a.second < b.second; });
  const tDoublePoint at(point.x, point.y);
  for (const PolyEntry& entry : entries) {
    const cObstructionPolygon* polygon = PolygonOf(entry, "PolyEntry.second < obstrPolyList.size()");
    if (!polygon)
      continue;
    tPolygon outline;
    if (!MakeObstacleRing(polygon->object, polygon->clearance - 4, polygon->layer, polygon->mode == 0, outline))
      return false;
    if (outline.outer().size() < 3 || PointInRing(at, outline.outer()) != 1)
      continue;
    const bool inHole = std::any_of(outline.inners().begin(), outline.inners().end(), [&at](const tRing& inner) {
      return inner.size() >= 3 && PointInRing(at, inner) >= 0;
    });
    if (!inHole)
      return false;
  }
  return true;
}

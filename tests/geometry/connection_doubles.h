// Test doubles of the objects that the connectivity lists walk: each is a design
// object that carries just the geometry the lists ask for through the model.
#pragma once

#include "geometry/contour.h"
#include "geometry/overlap.h"
#include "geometry/signaloverlap.h"
#include "model/o_any.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// Keeps a small design in memory as flat records and answers the connectivity lists' questions
// from their fields. A test builds objects through the maker methods, which append to one vector
// and return the new record as an oAny handle. The list under test passes these handles back into
// the overridden queries, which cast them to the record again. Removing and deleting only leave
// names in string lists, and each table fill raises a counter, so a test can compare afterwards
// what was asked of the model. Creation order is kept, so expected results can be written down in
// that order.
struct cFakeObject : public oAny {
  oAny* Duplicate() const override { return nullptr; }
  void Exchange(oAny*) override {}
  QString GetTypeName() const override { return QStringLiteral("FakeConnection"); }
  void WriteXml(cXmlWriter&) const override {}

  QString name;
  cConnectionModel::eKind kind = cConnectionModel::ckOther;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int layer = 0;
  // Board objects.
  uint8_t span = kNoLayerSpan;
  int32_t radius = 0; // test points of vias and contacts lie on the axes at this distance
  const oAny* element = nullptr;
  QString routeTag;
  std::vector<int> padShapeLayers;
  // Polygons.
  int width = 0;
  bool hatched = false;
  int hatchSpacing = 0;
  tContourList outline;
};

class cFakeConnections : public cSignalConnectionModel {
public:
  oAny* Handle(cFakeObject* object) const { return object; }
  cFakeObject* Fake(const oAny* handle) const
  {
    // The cast is unchecked, so the handle must point to a cFakeObject, as those returned by the
    // makers do. Constness is dropped here so that the const queries and the makers can share one
    // conversion.
    return static_cast<cFakeObject*>(const_cast<oAny*>(handle));
  }

  oAny* Make(const QString& name, eKind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
  {
    // Each object has its own heap block, so handles already given out stay valid when the vector
    // grows.
    objects.push_back(std::make_unique<cFakeObject>());
    cFakeObject* o = objects.back().get();
    o->name = name;
    o->kind = kind;
    o->x1 = x1;
    o->y1 = y1;
    o->x2 = x2;
    o->y2 = y2;
    o->layer = layer;
    return Handle(o);
  }
  oAny* Wire(const QString& name, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = kNetLayer)
  {
    return Make(name, ckWire, x1, y1, x2, y2, layer);
  }
  oAny* At(const QString& name, eKind kind, int32_t x, int32_t y, int layer = kNetLayer)
  {
    // Both ends get the same point; the queries for anything but wires read x1 and y1 only.
    return Make(name, kind, x, y, x, y, layer);
  }
  // A null handle gives "-", so results with a missing object can still be compared as text.
  QString Name(const oAny* handle) const { return handle ? Fake(handle)->name : QStringLiteral("-"); }

  eKind GetKind(const oAny* object) const override { return Fake(object)->kind; }
  int GetLayer(const oAny* object) const override { return Fake(object)->layer; }
  void GetWireEnds(const oAny* wire, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const override
  {
    const cFakeObject* o = Fake(wire);
    x1 = o->x1;
    y1 = o->y1;
    x2 = o->x2;
    y2 = o->y2;
  }
  // Enters the objects in the order they were made: wires at both ends, everything
  // else at its point on its layer.
  void FillSegmentPoints(oAny* segment, cPointTable& table) override
  {
    // The segment argument is ignored: every object counts as part of whichever segment is asked
    // for.
    ++fills;
    for (const auto& o : objects) {
      if (o->kind == ckWire) {
        table.Add(o->x1, o->y1, o->layer, Handle(o.get()));
        table.Add(o->x2, o->y2, o->layer, Handle(o.get()));
      } else {
        table.Add(o->x1, o->y1, o->layer, Handle(o.get()));
      }
    }
  }
  // Only the name is noted. The object stays in the vector, so its handle remains usable and a
  // later fill enters it again.
  void RemoveFromOwner(oAny* object) override { removed << Name(object); }
  void DeleteCopy(oAny* copy) override { deleted << Name(copy); }

  // ---- Board objects.
  oAny* Via(const QString& name, int32_t x, int32_t y, uint8_t span, int32_t radius)
  {
    oAny* via = At(name, ckVia, x, y, kViasLayer);
    Fake(via)->span = span;
    Fake(via)->radius = radius;
    return via;
  }
  oAny* ContactRef(const QString& name, int32_t x, int32_t y, int layer, const oAny* element = nullptr,
                   const QString& tag = QString(), int32_t radius = 100)
  {
    oAny* contact = At(name, ckContactRef, x, y, layer);
    Fake(contact)->element = element;
    Fake(contact)->routeTag = tag;
    Fake(contact)->radius = radius;
    return contact;
  }
  // A polygon whose outline pieces are the given rectangles (left, bottom, right, top).
  oAny* Polygon(const QString& name, int layer, const std::vector<cBox>& pieces, bool hatched = false,
                int spacing = 0)
  {
    oAny* polygon = Make(name, ckPolygon, 0, 0, 0, 0, layer);
    cFakeObject* o = Fake(polygon);
    o->hatched = hatched;
    o->hatchSpacing = spacing;
    o->width = 100;
    // A rectangle takes six records, its header and five points with the closing one, and one more
    // is for the terminator: two pieces ask for 13.
    o->outline.reset(NewContour(int32_t(pieces.size()) * 6 + 1));
    cContour* c = o->outline.get();
    for (const cBox& box : pieces) {
      cContour* next = c->SetRectangle(box.left, box.bottom, box.right, box.top);
      // Word 1 of the header holds the flags. With the start flag each rectangle is a polygon of
      // its own; without it, it would belong to the polygon before it, as a hole does.
      c->Records()[1] = cContour::PolygonStart;
      c = next;
    }
    return polygon;
  }

  void FillSignalPoints(oAny* signal, cPointTable& table, const cLayerSet& layers) override
  {
    ++fills;
    for (const auto& o : objects) {
      oAny* h = Handle(o.get());
      // The layer set filters wires only. Vias and contacts are entered whatever it contains, and
      // polygons are not entered at all.
      if (o->kind == ckWire && layers.Contains(o->layer)) {
        table.Add(o->x1, o->y1, o->layer, h);
        table.Add(o->x2, o->y2, o->layer, h);
      } else if (o->kind == ckVia) {
        table.Add(o->x1, o->y1, kViasLayer, h, 0, o->span);
      } else if (o->kind == ckContactRef) {
        table.Add(o->x1, o->y1, o->layer, h);
        // A contact with pad shapes on layers 1 and 16 is entered three times at the same point:
        // on its own layer and on these two.
        for (int layer : o->padShapeLayers)
          table.Add(o->x1, o->y1, layer, h);
      }
    }
  }
  std::vector<oAny*> GetPolygons(oAny*) const override { return OfKind(ckPolygon); }
  cPolygonInfo GetPolygonInfo(const oAny* polygon) const override
  {
    const cFakeObject* o = Fake(polygon);
    // The outline pointer is borrowed from the object, which keeps ownership; it is null where no
    // outline was built.
    return {o->layer, o->width, o->hatched, o->hatchSpacing, o->outline.get()};
  }
  std::vector<oAny*> GetContactRefs(oAny*) const override { return OfKind(ckContactRef); }
  uint8_t GetViaSpan(const oAny* via) const override { return Fake(via)->span; }
  void GetCenter(const oAny* object, int32_t& x, int32_t& y) const override
  {
    x = Fake(object)->x1;
    y = Fake(object)->y1;
  }
  const oAny* GetElement(const oAny* contactRef) const override { return Fake(contactRef)->element; }
  QString GetRouteTag(const oAny* contactRef) const override { return Fake(contactRef)->routeTag; }
  std::vector<int> GetPadShapeWireLayers(const oAny* contactRef) const override
  {
    return Fake(contactRef)->padShapeLayers;
  }
  // Vias and contacts: the centre, then the four axis points; wires: both ends and the
  // middle.
  bool GetPolygonTestPoint(const oAny* object, int& state, int width, int layer, int32_t& x, int32_t& y,
                           int32_t& radius) const override
  {
    // Works as an iterator over state: the caller starts at 0 and each true result advances it. A
    // via on the layer gives five points for states 0 to 4; the sixth call returns false and sets
    // state back to 0, ready for the next object.
    const cFakeObject* o = Fake(object);
    bool onLayer = false;
    std::vector<std::pair<int32_t, int32_t>> points;
    const int32_t r = o->radius;
    switch (o->kind) {
    case ckVia:
      // The low four bits hold the first layer less one, the high four bits the last: a span of
      // 0x30 covers layers 1 to 4.
      onLayer = (o->span & 0x0F) + 1 <= layer && layer <= (o->span >> 4) + 1;
      break;
    case ckContactRef:
    case ckPad:
    case ckSmd:
      // An object on the pads layer is present on all wire layers from 1 to 16; on another layer
      // it matches that layer only.
      onLayer = o->layer == layer || (o->layer == kPadsLayer && layer >= 1 && layer <= 16);
      break;
    case ckWire:
      onLayer = o->layer == layer;
      // The middle is an integer division, so ends at 0 and 5 give 2.
      points = {{o->x1, o->y1}, {o->x2, o->y2}, {(o->x1 + o->x2) / 2, (o->y1 + o->y2) / 2}};
      break;
    default:
      break;
    }
    if (o->kind != ckWire)
      points = {{o->x1, o->y1}, {o->x1 + r, o->y1}, {o->x1 - r, o->y1}, {o->x1, o->y1 + r}, {o->x1, o->y1 - r}};
    if (!onLayer || state >= int(points.size())) {
      state = 0;
      return false;
    }
    x = points[state].first;
    y = points[state].second;
    radius = r;
    ++state;
    return true;
  }
  oAny* MakePlacedCopy(const oAny* contact, int32_t x, int32_t y) override
  {
    const cFakeObject* o = Fake(contact);
    // The copy joins the vector, so later fills and lookups by kind see it too. Only name, kind,
    // point and layer are taken over; radius, element, route tag and pad layers keep their
    // defaults.
    oAny* copy = Make(o->name + "'", o->kind, x, y, x, y, o->layer);
    copies << Name(copy);
    return copy;
  }

  std::vector<oAny*> OfKind(eKind kind) const
  {
    std::vector<oAny*> found;
    for (const auto& o : objects)
      if (o->kind == kind)
        found.push_back(Handle(o.get()));
    return found;
  }

  // Group contents as names, groups in list order, items in list order.
  std::vector<QStringList> Names(const cOverlapGroup* groups) const
  {
    std::vector<QStringList> result;
    for (const cOverlapGroup* g = groups; g; g = g->next) {
      QStringList names;
      for (const cOverlapItem* item = g->items; item; item = item->next)
        names << Name(item->object);
      result.push_back(names);
    }
    return result;
  }
  // The same without order: each group sorted, groups sorted.
  std::vector<QStringList> SortedNames(const cOverlapGroup* groups) const
  {
    std::vector<QStringList> result = Names(groups);
    // The names are sorted first because the groups are then compared by their joined names.
    for (QStringList& names : result)
      names.sort();
    std::sort(result.begin(), result.end(),
              [](const QStringList& a, const QStringList& b) { return a.join(',') < b.join(','); });
    return result;
  }

  std::vector<std::unique_ptr<cFakeObject>> objects;
  QStringList removed;
  QStringList deleted;
  QStringList copies;
  int fills = 0;
};

// Test doubles of the objects that the connectivity lists walk: each stands for a
// design object by an opaque handle and carries just the geometry the lists ask for.
#pragma once

#include "geometry/overlap.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

struct cFakeObject {
  QString name;
  cConnectionModel::eKind kind = cConnectionModel::ckOther;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int layer = 0;
};

class cFakeConnections : public cConnectionModel {
public:
  // Handles are the addresses of the fake objects; the lists never dereference them.
  oAny* Handle(cFakeObject* object) const { return reinterpret_cast<oAny*>(object); }
  cFakeObject* Fake(const oAny* handle) const
  {
    return reinterpret_cast<cFakeObject*>(const_cast<oAny*>(handle));
  }

  oAny* Make(const QString& name, eKind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
  {
    objects.push_back(std::make_unique<cFakeObject>());
    cFakeObject* o = objects.back().get();
    *o = cFakeObject{name, kind, x1, y1, x2, y2, layer};
    return Handle(o);
  }
  oAny* Wire(const QString& name, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = kNetLayer)
  {
    return Make(name, ckWire, x1, y1, x2, y2, layer);
  }
  oAny* At(const QString& name, eKind kind, int32_t x, int32_t y, int layer = kNetLayer)
  {
    return Make(name, kind, x, y, x, y, layer);
  }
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
  void RemoveFromOwner(oAny* object) override { removed << Name(object); }
  void DeleteCopy(oAny* copy) override { deleted << Name(copy); }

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
    for (QStringList& names : result)
      names.sort();
    std::sort(result.begin(), result.end(),
              [](const QStringList& a, const QStringList& b) { return a.join(',') < b.join(','); });
    return result;
  }

  std::vector<std::unique_ptr<cFakeObject>> objects;
  QStringList removed;
  QStringList deleted;
  int fills = 0;
};

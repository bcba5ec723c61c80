// Small design objects that exist only in the tests: a leaf and a container.
#pragma once

#include "geometry/contour.h"
#include "model/o_any.h"
#include "model/parsexml.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace TestObjects {

// Whether any contour of the list holds the point strictly inside.
inline bool ContourListCovers(const cContour* list, int32_t px, int32_t py)
{
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next())
    if (c->ContainsPoint(px, py, 0, false))
      return true;
  return false;
}

// Owns a malloc'd contour list an object handed out.
struct tContourFree {
  void operator()(cContour* list) const { std::free(list); }
};
using tOwnedContours = std::unique_ptr<cContour, tContourFree>;

// What the object's XML writer writes; selectionOnly makes a writer of the selection.
inline QString WrittenXml(const oAny& object, bool selectionOnly = false)
{
  QString text;
  {
    cXmlWriter writer(&text, selectionOnly);
    object.WriteXml(writer);
  }
  return text;
}

// A leaf on one layer that counts its destructions.
class tItem : public oAny
{
public:
  explicit tItem(const QString& name = QString(), int layer = 0, oAny* owner = nullptr, int* deaths = nullptr)
      : oAny(owner), name(name), layer(layer), deaths(deaths)
  {
  }
  tItem(const tItem& other) = default;
  ~tItem() override
  {
    if (deaths)
      ++*deaths;
  }
  oAny* Duplicate() const override { return new tItem(*this); }
  void Exchange(oAny* other) override { std::swap(name, static_cast<tItem*>(other)->name); }
  QString GetTypeName() const override { return QStringLiteral("Item"); }
  void WriteXml(cXmlWriter&) const override {}
  QString GetName() const override { return name; }
  int GetLayer() const override { return layer; }
  bool IsOnLayer(int l) const override { return layer == l; }
  bool Equals(const oAny* other) const override
  {
    return other->GetTypeName() == GetTypeName() && other->GetName() == name;
  }
  cBox GetBoundingBox() const override { return box; }
  cLayerSet GetSupportedProperties() const override { return supported; }
  bool CanChangeProperty(int kind) const override { return changeable.Contains(kind); }

  QString name;
  int layer;
  int* deaths;
  cBox box;
  cLayerSet supported;
  cLayerSet changeable;
};

// A container with one generic child list that refuses objects named "stranger".
class tBox : public oAny
{
public:
  explicit tBox(const QString& name = QString(), oAny* owner = nullptr) : oAny(owner), name(name) {}
  // Shares the children with the source, as structured objects do.
  tBox(const tBox& other) = default;
  oAny* Duplicate() const override { return new tBox(*this); }
  void Exchange(oAny*) override {}
  QString GetTypeName() const override { return QStringLiteral("Box"); }
  void WriteXml(cXmlWriter&) const override {}
  QString GetName() const override { return name; }
  cObjectList* FindList(const oAny* object) override
  {
    return object->GetName() == QLatin1String("stranger") ? nullptr : &children;
  }
  cObjectListList GetChildLists() override { return {&children}; }
  bool Empty() const override { return children.Count() == 0; }
  bool HasChild(const oAny* object) const override { return children.Contains(object); }
  bool ContainsObject(const oAny* object, bool direct) const override
  {
    return children.Contains(object) || oAny::ContainsObject(object, direct);
  }
  void NotifyChanged(oAny* object) override
  {
    ++changes;
    oAny::NotifyChanged(object);
  }

  QString name;
  cObjectList children;
  int changes = 0;
};

// What reading one element into a box left: the reader's reports and the object it added.
template <class T>
struct tReadResult {
  QStringList warnings;
  QString error;
  T* object = nullptr;
};

// Reads the first element of the text into the box with the object reader; `cast` picks the
// kind of the new object. An element the reader drops leaves `object` null.
template <class T, class Cast>
tReadResult<T> ReadIntoBox(const QString& xml, tBox& owner, void (*read)(cXmlReadContext&, oAny*), Cast cast)
{
  cXmlReadContext reader(xml);
  reader.readNextStartElement();
  const int before = owner.children.Count();
  read(reader, &owner);
  tReadResult<T> result;
  result.warnings = reader.GetWarnings();
  result.error = reader.hasError() ? reader.errorString() : QString();
  if (owner.children.Count() > before)
    for (cObjectListIterator it(owner.children); oAny* object = it.Current(); it.Next())
      result.object = cast(object);
  return result;
}

// A polygonised circle about the origin: every vertex lies on the circle of the radius
// or outside it by no more than the tolerance mode allows (`allowed` units).
inline void ExpectCircleOutline(const cContour* outline, double radius, double allowed)
{
  for (int i = 0; i < outline->GetCount(); ++i) {
    const tPoint p = outline->GetPoint(i);
    const double distance = std::hypot(double(p.x), double(p.y));
    EXPECT_GE(distance, radius - 1) << "vertex " << i;
    EXPECT_LE(distance, radius + allowed + 1) << "vertex " << i;
  }
}

} // namespace TestObjects

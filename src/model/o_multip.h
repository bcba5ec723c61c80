// The container chain between oAny and the concrete design objects: oMultiple runs
// the object operations over every child, oStructured owns one generic child list and
// copies, merges and tidies it, oBounded caches the box of its contents, oEditable is
// what an editor window can show as its current edit object. oContainer is the
// non-owning collection behind selections and object sets.
#pragma once

#include "model/o_any.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

class cPointTable;
class oContainer;
struct tOptimizedWire;

// Cached boxes are valid while their stamp equals this counter; raising it makes every
// cached box stale at once.
extern int32_t BoxStamp;
// 0: Optimize runs at once. Any other value defers it; 1 means that a run was asked
// for meanwhile, so whoever deferred runs it once at the end.
extern int32_t OptimizeDeferral;

// Whether the wire tidying joins wires (the SET command's and the options menu's switch).
bool WireOptimizingOn();

// The point of a junction dot just deleted: until it is cleared, the wire tidying may
// join two wires in line there even when a third wire ends at the point.
void SetReleasedJunctionPoint(int32_t x, int32_t y);
void ClearReleasedJunctionPoint();

class oMultiple : public oAny
{
public:
  explicit oMultiple(oAny* owner = nullptr) : oAny(owner) {}
  oMultiple(const oMultiple& other) = default;

  KELVO_OBJECT_CAST(Multiple)

  bool ForEach(void* argument, bool (*function)(void* argument, oAny* object)) override;
  bool HasChild(const oAny* object) const override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool ContainsObject(const oAny* object, bool direct) const override;
  void SelectContents() override;
  // Area selection of a placed object: it is selected when its origin lies in the area,
  // then its children are tried; ofContainsSelected when either was taken.
  uint32_t SelectByOrigin(int32_t originX, int32_t originY, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                          const cContour* polygon, const uint8_t* layerFlags, bool keep);
  void MarkAllPoints() override;
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  void ChildSelectionChanged(bool selected) override;
  // Containers are never exchanged as a whole.
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Multiple"); }

protected:
  // The lists of a constant container, for the walks that change nothing.
  cObjectListList ChildLists() const { return const_cast<oMultiple*>(this)->GetChildLists(); }
};

class oStructured : public oMultiple
{
public:
  // Each child and the copy that the last CopyTo made of it.
  using CopyMap = QHash<const oAny*, oAny*>;

  explicit oStructured(oAny* owner = nullptr) : oMultiple(owner) {}
  // Shares the source's children until one of the two unshares.
  oStructured(const oStructured& other) = default;

  KELVO_OBJECT_CAST(Structured)

  cObjectList* FindList(const oAny* object) override { return &m_children; }
  cObjectListList GetChildLists() override { return {&m_children}; }
  bool Empty() const override { return m_children.Count() == 0; }
  bool Equals(const oAny* other) const override;
  QString GetTypeName() const override { return QStringLiteral("Structured"); }

  // A copy of the whole tree with fresh children and no owner.
  oAny* DuplicateTree() const override;
  // A transformed copy with fresh children; the copy map then links each child to its
  // copy so that callers can redirect references between copied objects.
  oAny* CopyTo(const cTransformation& transformation) const override;
  const CopyMap& GetCopyMap() const { return m_copyMap; }
  // Moves every child of other into this object and removes the emptied other.
  bool Absorb(oAny* other);
  // The first text child whose string equals the text, ignoring case.
  oAny* FindText(const QString& text) const;
  void CopyMatching(AnyPlotDevice& filter, oAny* source, const cTransformation& transformation) override;
  // Copies each child of the source that the paste takes, descending into the others;
  // a pad or pin whose name is taken here gets a free one.
  void PasteFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation) override;
  // Derived containers add end points beyond their own wires for the wire optimisation.
  virtual void CollectOptimizeEnds(cPointTable& table, const cLayerSet& layers) {}

  // The wire tidying that runs after wires are drawn, routed or changed.
  void Optimize(const cLayerSet& layers) override;
  oWire* JoinWires(oWire* a, oWire* b);
  void SplitWiresAt(const cLayerSet& layers, int32_t x, int32_t y, int32_t maximumDistance);
  // That one wire in two at the point, which the caller has found on it; nothing when
  // the point is one of its ends.
  void SplitWireAt(oWire* wire, tPoint p);
  oWire* ReplaceWires(const std::vector<oWire*>& oldWires, const std::vector<oWire*>& route, bool reverse);
  oWire* ReplaceWires(oWire* oldWire, const std::vector<oWire*>& route, bool reverse);

  const cObjectList& GetChildren() const { return m_children; }

protected:
  void ExchangeChildren(oStructured& other) { m_children.Swap(other.m_children); }
  // Joins, in a point table of the wires marked joinable, those that meet in line;
  // false when none was marked and there was no table.
  bool JoinWiresInLine(const std::vector<oWire*>& wires, const std::vector<bool>& joinable, const cLayerSet& layers);
  void RemoveWiresWithoutLength();
  cObjectList& ChildList() { return m_children; }
  CopyMap& EditCopyMap() const { return m_copyMap; }
  // Shares the other's children (and its copy map) instead of its own.
  void ShareChildrenOf(const oStructured& other);

private:
  void SplitWire(oWire* wire, tPoint p, oAny* following);

  cObjectList m_children;
  mutable CopyMap m_copyMap;
};

class oBounded : public oStructured
{
public:
  explicit oBounded(oAny* owner = nullptr) : oStructured(owner) {}
  oBounded(const oBounded& other) = default;

  KELVO_OBJECT_CAST(Bounded)

  cBox GetBoundingBox() const override;
  // Nothing outside the device's visible area is drawn.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  void NotifyChanged(oAny* object) override;
  bool InsertRoutedWires(const std::vector<oWire*>& route);
  // Copies of the wires the bend carries, inserted and tidied as a route is; false
  // without a bend.
  bool InsertBendWires(oBend* bend);

  bool HasValidBox() const { return m_stamp == BoxStamp; }
  // Keeps the box of the children, worked out by the caller from each child's present
  // box, as the next call for the box would have kept it.
  void CacheChildrenBox(const cBox& box) const;

protected:
  // Swaps the oAny part, the children and the cached box with the other object.
  void ExchangeBounded(oBounded& other);
  // Keeps the box until the next change notification.
  void CacheBox(const cBox& box) const
  {
    m_box = box;
    m_stamp = BoxStamp;
  }
  // The cached box of the other and its stamp.
  void CopyBoxOf(const oBounded& other)
  {
    m_box = other.m_box;
    m_stamp = other.m_stamp;
  }

private:
  mutable cBox m_box;
  mutable int32_t m_stamp = -1;
};

class oEditable : public oBounded
{
public:
  explicit oEditable(oAny* owner = nullptr) : oBounded(owner) {}
  oEditable(const oEditable& other) = default;

  KELVO_OBJECT_CAST(Editable)

  // The names of the objects that match the pattern, collected into the container.
  virtual QString FindObjectsByPattern(const QString& pattern, oContainer* container) { return QString(); }
  virtual oAny* FindObjectByName(const QString& name, QString& message) { return nullptr; }
  // Clears the move handles (0xF0) on the object and everything in it.
  virtual void ClearMarks() { ClearFlagsRecursive(0xF0); }
};

// Holds objects it does not own, each as often as Add put it in.
class oContainer : public oAnyPseudo
{
public:
  oContainer() : oAnyPseudo(nullptr) {}
  oContainer(const oContainer&) = delete;
  oContainer& operator=(const oContainer&) = delete;
  ~oContainer() override;

  // Without an owner the container first joins the drawing of the object.
  void Add(oAny* object, oAny* before = nullptr) override;
  // A toggle: takes out every entry of the object and answers false, or adds the
  // object when it was not listed and answers true.
  bool Remove(oAny* object);
  bool RemoveFirst(oAny* object);
  bool Contains(const oAny* object) const;
  void Clear();
  oAny* GetItem(int index) const;
  int Count() const { return int(m_entries.size()); }
  const std::vector<oAny*>& GetItems() const { return m_entries; }

  bool Empty() const override { return m_entries.empty(); }
  cBox GetBoundingBox() const override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  QString GetTypeName() const override { return QStringLiteral("Container"); }

  // The corresponding objects of the partner drawing, or null when there are none.
  oContainer* BuildPartnerContainer();
  oContainer* GetPartnerContainer() const { return m_partner; }

private:
  std::vector<oAny*> m_entries;
  oContainer* m_partner = nullptr;
};

#include "checks/drcobserver.h"

#include "checks/d_errors.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "checks/ratsnestobserver.h"
#include "geometry/contour.h"
#include "geometry/geomutils.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "threadwork.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_rectangle.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace {

// From this many objects in a processing on, the threads sort their neighbours out:
// with fewer, starting the threads costs more than they share.
constexpr size_t kLiveThreadedWork = 300;
// Marks an object whose pairs this processing has checked already.
constexpr uint32_t kLivePairsCheckedFlag = 0x40000;
// The neighbours the threads sort out at once: after a paste of many copies on one spot
// every object has every copy for a neighbour, and the turns then end in batches of
// about this many, in their order, instead of all at once.
constexpr size_t kLiveBatchNeighbours = size_t(1) << 22;
// Once the full list has refused this many findings of one step, the step's check gives
// up: a paste of many copies on one spot makes findings with the square of the copies,
// and counting them all took an hour for a paste of thousands.
constexpr int64_t kLiveLeftOutBound = 100000;
// From this many tPlace and bPlace rectangles on, a package's rectangles are left out.
constexpr int kLiveRectangleLimit = 50;
// The layer numbers the neighbour rules name.
constexpr int kLivePads = 17;
constexpr int kLiveVias = 18;
constexpr int kLiveDimension = 20;
constexpr int kLiveTop = 1;
constexpr int kLiveBottom = 16;
// Relation flag bits: vias, pads, and the group of the stop masks.
constexpr uint32_t kLiveRelationVias = 0x08;
constexpr uint32_t kLiveRelationPads = 0x02;
constexpr uint32_t kLiveRelationStop = 0x80;

template <class Call> void ForEachLiveChild(oAny* object, const Call& call)
{
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      call(child);
}

bool IsLiveAirwire(const oAny* object)
{
  const oWire* wire = object->ToWire();
  return wire && wire->IsAirWire();
}

} // namespace

// A round-ended stretch, a disc when both ends are one point: what a straight wire, a
// round pad or via and a drill hole cover.
struct cDrcLiveCapsule {
  tPoint p, q;
  int64_t radius;
};

// A record with the stretches covering its shapes and drill. They are worked out with
// the record, whose shapes stay as built while it lives: the pair search reads them
// with the lookup it does anyway, for every neighbour a long track meets.
struct cDrcLiveRecord {
  template <class... Arguments> explicit cDrcLiveRecord(Arguments&&... arguments)
      : record(std::forward<Arguments>(arguments)...)
  {
  }
  // Whether the stretches hold all of the record's shapes.
  bool capsulesKnown = false;
  // Whether the record has a shape on the dimension layer, the only one whose pairs
  // ask for the copper-to-dimension distance.
  bool onDimension = false;
  // Whether there is one stretch, kept in first: a track, a via or a round pad, whose
  // layers and drill give one stretch. The search reads it for every neighbour it
  // meets, from where the lookup lands, ahead of the record.
  bool singleCapsule = false;
  cDrcLiveCapsule first{};
  // The unit normal of the line through the only stretch and the line's offset along
  // it, when the stretch is not a disc.
  bool sideKnown = false;
  double normalX = 0, normalY = 0, offset = 0;
  std::vector<cDrcLiveCapsule> capsules;
  cDrcObject record;
};

namespace {

// Adds the stretch unless one already listed covers it; one it covers gives way. A pad
// or via has the same disc on every copper layer and its drill inside: one stretch
// stands for them all, and a pair is apart from it exactly when apart from each.
void AddLiveCapsule(std::vector<cDrcLiveCapsule>& out, const cDrcLiveCapsule& capsule)
{
  const auto sameStretch = [&capsule](const cDrcLiveCapsule& listed) {
    return (listed.p == capsule.p && listed.q == capsule.q) || (listed.p == capsule.q && listed.q == capsule.p);
  };
  for (cDrcLiveCapsule& listed : out)
    if (sameStretch(listed)) {
      listed.radius = std::max(listed.radius, capsule.radius);
      return;
    }
  out.push_back(capsule);
}

// The stretches covering every shape and the drill of the record, when they are
// enough to hold all of them: each contour of each shape a compact circle or
// round-ended line. Long tracks, whose boxes meet nearly everything around them, are
// what the search finds most, and the vias and round pads beside them. Every finding of
// a pair, on any layer, comes from shapes or drills within a rule's distance of each
// other, the stop masks' and the wire ends' included, and no rule asks for more than
// the reach.
bool LiveCapsules(const cDrcObject& record, std::vector<cDrcLiveCapsule>& out)
{
  out.clear();
  for (const auto& entry : record.GetShapes()) {
    const cDrcShape& shape = *entry.second;
    for (const tContourList& list : shape.GetContours())
      for (const cContour* contour = list.get(); contour && !contour->IsTerminator(); contour = contour->Next()) {
        if (contour->IsCircleShape())
          AddLiveCapsule(out, {contour->GetPoint(0), contour->GetPoint(0), contour->GetPoint(1).x});
        else if (contour->IsLineShape())
          AddLiveCapsule(out, {contour->GetPoint(0), contour->GetPoint(1), (int64_t(contour->GetPoint(2).x) + 1) / 2});
        else
          return false;
      }
  }
  if (const cDrcDrill* drill = record.GetDrill())
    AddLiveCapsule(out, {tPoint(drill->x, drill->y), tPoint(drill->x, drill->y), drill->radius});
  return !out.empty();
}

double LiveSquaredDistance(tPoint c, tPoint p, tPoint q)
{
  const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
  const double cx = double(c.x) - p.x, cy = double(c.y) - p.y;
  const double length = dx * dx + dy * dy;
  const double t = length > 0 ? std::clamp((cx * dx + cy * dy) / length, 0.0, 1.0) : 0.0;
  const double ex = cx - t * dx, ey = cy - t * dy;
  return ex * ex + ey * ey;
}

// Whether the two stretches' edges keep more than the distance apart.
bool AreLiveCapsulesApart(const cDrcLiveCapsule& a, const cDrcLiveCapsule& b, int64_t distance)
{
  // Two units for the rounding of the outlines the check makes from the compact forms.
  const double limit = double(distance) + double(a.radius) + double(b.radius) + 2;
  // Stretches whose boxes lie further apart than that, along one axis, are apart.
  const double gapX = std::max(double(std::min(b.p.x, b.q.x)) - std::max(a.p.x, a.q.x),
                               double(std::min(a.p.x, a.q.x)) - std::max(b.p.x, b.q.x));
  const double gapY = std::max(double(std::min(b.p.y, b.q.y)) - std::max(a.p.y, a.q.y),
                               double(std::min(a.p.y, a.q.y)) - std::max(b.p.y, b.q.y));
  if (gapX > limit || gapY > limit)
    return true;
  const double squared = limit * limit;
  if (!(LiveSquaredDistance(a.p, b.p, b.q) > squared && LiveSquaredDistance(a.q, b.p, b.q) > squared &&
        LiveSquaredDistance(b.p, a.p, a.q) > squared && LiveSquaredDistance(b.q, a.p, a.q) > squared))
    return false;
  // Stretches that cross are not apart, though all their ends keep away.
  return !(Orientation(a.p, a.q, b.p) * Orientation(a.p, a.q, b.q) < 0 &&
           Orientation(b.p, b.q, a.p) * Orientation(b.p, b.q, a.q) < 0);
}

// The largest distance a pair without a shape on the dimension layer can ask for: every
// rule but the copper-to-dimension distance, usually far the largest, counts.
int64_t LiveReachOffDimension(const cDesignRules& rules)
{
  cDesignRules others(rules);
  others.mdCopperDimension = 0;
  return others.GetMaxClearance();
}

void SetLiveSide(cDrcLiveRecord& entry)
{
  const cDrcLiveCapsule& only = entry.first;
  if (only.p == only.q)
    return;
  const double dx = double(only.q.x) - only.p.x, dy = double(only.q.y) - only.p.y;
  const double length = std::hypot(dx, dy);
  entry.normalX = -dy / length;
  entry.normalY = dx / length;
  entry.offset = entry.normalX * only.p.x + entry.normalY * only.p.y;
  entry.sideKnown = true;
}

// Whether the other stretch lies wholly on one side of the line through the record's
// only stretch, further from it than the distance: then it is further from the stretch
// too and cannot cross it. Most neighbours of a long track lie beside it, or it beside
// theirs, and this costs far less than measuring the ends against each other.
bool IsLiveBesideSide(const cDrcLiveRecord& mine, const cDrcLiveCapsule& b, int64_t distance)
{
  // One unit more than the stretch test allows, for the rounding of these sums.
  const double limit = double(distance) + double(mine.first.radius) + double(b.radius) + 3;
  const double sideP = mine.normalX * b.p.x + mine.normalY * b.p.y - mine.offset;
  const double sideQ = mine.normalX * b.q.x + mine.normalY * b.q.y - mine.offset;
  return (sideP > limit && sideQ > limit) || (sideP < -limit && sideQ < -limit);
}

// The layer numbers a processing works out its layer bits for.
constexpr int kLiveLayerNumbers = 64;

bool LiveLayerBit(uint64_t bits, int layer)
{
  return layer >= 0 && layer < kLiveLayerNumbers && (bits >> layer & 1);
}

bool AreLiveRecordsApart(const cDrcLiveRecord& mine, const cDrcLiveRecord& theirs, int64_t distance)
{
  if (!theirs.capsulesKnown)
    return false;
  if (mine.singleCapsule && theirs.singleCapsule)
    return (mine.sideKnown && IsLiveBesideSide(mine, theirs.first, distance)) ||
           (theirs.sideKnown && IsLiveBesideSide(theirs, mine.first, distance)) ||
           AreLiveCapsulesApart(mine.first, theirs.first, distance);
  return std::all_of(mine.capsules.begin(), mine.capsules.end(), [&](const cDrcLiveCapsule& a) {
           return std::all_of(theirs.capsules.begin(), theirs.capsules.end(),
                              [&](const cDrcLiveCapsule& b) { return AreLiveCapsulesApart(a, b, distance); });
         });
}

} // namespace

// ---- The record map

size_t cDrcLiveRecordMap::Home(const oAny* object) const
{
  // Objects lie apart by their sizes: the multiplication spreads the address's low bits
  // into the high ones the table takes.
  return size_t((uint64_t(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull) >> m_shift);
}

cDrcLiveRecord* cDrcLiveRecordMap::Find(const oAny* object) const
{
  if (m_slots.empty() || !object)
    return nullptr;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = Home(object);; i = (i + 1) & mask) {
    const tSlot& slot = m_slots[i];
    if (slot.key == object)
      return slot.entry;
    if (!slot.key)
      return nullptr;
  }
}

void cDrcLiveRecordMap::Prefetch(const oAny* object) const
{
  if (!m_slots.empty())
    __builtin_prefetch(&m_slots[Home(object)]);
}

void cDrcLiveRecordMap::Grow()
{
  std::vector<tSlot> old;
  old.swap(m_slots);
  const size_t size = old.empty() ? 16 : old.size() * 2;
  m_slots.assign(size, tSlot());
  m_shift = 64;
  for (size_t s = size; s > 1; s >>= 1)
    --m_shift;
  const size_t mask = size - 1;
  for (const tSlot& slot : old)
    if (slot.key) {
      size_t i = Home(slot.key);
      while (m_slots[i].key)
        i = (i + 1) & mask;
      m_slots[i] = slot;
    }
}

void cDrcLiveRecordMap::Insert(oAny* object, cDrcLiveRecord* entry)
{
  if (!KELVO_ASSERT(object && entry))
    return;
  // At most half full, so that every search ends at an empty slot soon.
  if (size_t(m_size + 1) * 2 > m_slots.size())
    Grow();
  const size_t mask = m_slots.size() - 1;
  size_t i = Home(object);
  while (m_slots[i].key)
    i = (i + 1) & mask;
  m_slots[i] = {object, entry};
  ++m_size;
}

cDrcLiveRecord* cDrcLiveRecordMap::Take(const oAny* object)
{
  if (m_slots.empty() || !object)
    return nullptr;
  const size_t mask = m_slots.size() - 1;
  size_t hole = Home(object);
  while (m_slots[hole].key != object) {
    if (!m_slots[hole].key)
      return nullptr;
    hole = (hole + 1) & mask;
  }
  cDrcLiveRecord* entry = m_slots[hole].entry;
  // The entries after the hole that could not stand nearer their home slots move up into
  // it, so that no search stops short of them at an empty slot.
  for (size_t j = (hole + 1) & mask; m_slots[j].key; j = (j + 1) & mask) {
    const size_t home = Home(m_slots[j].key);
    const bool staysPut = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!staysPut) {
      m_slots[hole] = m_slots[j];
      hole = j;
    }
  }
  m_slots[hole] = tSlot();
  --m_size;
  return entry;
}

std::vector<oAny*> cDrcLiveRecordMap::Keys() const
{
  std::vector<oAny*> keys;
  keys.reserve(size_t(m_size));
  for (const tSlot& slot : m_slots)
    if (slot.key)
      keys.push_back(slot.key);
  return keys;
}

// ---- The observer

cDRCObserver::cDRCObserver(oDrawing* drawing, cDesignRules* rules)
    : cObserver(okDesignRuleCheck), m_drawing(nullptr), m_rules(nullptr)
{
  cDrcErrorHandler::Instance().SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  SetDrawing(drawing, rules);
}

cDRCObserver::~cDRCObserver()
{
  for (oAny* object : m_records.Keys())
    delete m_records.Find(object);
}

void cDRCObserver::SetDrawing(oDrawing* drawing, cDesignRules* rules)
{
  m_drawing = drawing;
  m_rules = rules;
  if (cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr)
    cDrcErrorHandler::Instance().SetWindow(window);
}

bool cDRCObserver::NeedsObjectCheck(const oAny* object) const
{
  return m_checkAllObjects || !object->HasFlags(m_checkMask);
}

namespace {

bool IsLiveMarkedForPairs(const oAny* object, uint32_t mask)
{
  if (object->HasFlags(mask))
    return true;
  const oElement* element = object->GetOwnerElement();
  return element && element->HasFlags(mask);
}

} // namespace

bool cDRCObserver::NeedsPairCheck(const oAny* object, const oAny* other) const
{
  if (m_checkAllPairs)
    return true;
  if (IsLiveMarkedForPairs(object, m_checkMask) && IsLiveMarkedForPairs(other, m_checkMask) &&
      object->IsLocked() == other->IsLocked())
    return false;
  return true;
}

// ---- Collecting

oAny* cDRCObserver::Resolve(oAny* object)
{
  if (object && object->ToWire())
    if (oAny* owner = object->Parent(); owner && owner->ToPolygon())
      return owner;
  return object;
}

void cDRCObserver::CollectObject(oAny* Object, QSet<oAny*>& set)
{
  if (!KELVO_ASSERT(Object != nullptr))
    return;
  if (oElement* element = Object->ToElement()) {
    ForEachLiveChild(element, [&set](oAny* child) {
      if (!child->ToContactRef())
        set.insert(child);
    });
    oPackage* package = element->GetPlacedPackage();
    if (!package)
      return;
    std::vector<oAny*> rectangles;
    ForEachLiveChild(package, [&set, &rectangles](oAny* child) {
      if (child->HasFlags(oPackage::ContactCopperFlag) || child->ToContactRef())
        return;
      if (child->ToRectangle() && (child->GetLayer() == 21 || child->GetLayer() == 22))
        rectangles.push_back(child);
      else
        set.insert(child);
    });
    if (int(rectangles.size()) < kLiveRectangleLimit)
      for (oAny* rectangle : rectangles)
        set.insert(rectangle);
    return;
  }
  if (Object->ToSignal()) {
    ForEachLiveChild(Object, [this, &set](oAny* child) { CollectObject(child, set); });
    return;
  }
  if (Object->ToBoard()) {
    m_fullRecheck = true;
    return;
  }
  if (oDrawing* drawing = Object->ToDrawing()) {
    OnDesignRulesChanged(drawing->GetDesignRules());
    return;
  }
  if (oContactRef* reference = Object->ToContactRef()) {
    if (oAny* contact = reference->GetContact())
      if (cDrcObject* record = GetRecord(contact))
        record->ForgetSignal();
    return;
  }
  set.insert(Object);
}

void cDRCObserver::OnObjectAdded(oAny* object)
{
  if (!IsEnabled() || !object)
    return;
  oAny* resolved = Resolve(object);
  if (m_removedSet.remove(resolved))
    CollectObject(resolved, m_changedSet);
  else
    CollectObject(resolved, m_insertedSet);
}

void cDRCObserver::OnObjectRemoved(oAny* object)
{
  if (!object)
    return;
  oAny* resolved = Resolve(object);
  m_insertedSet.remove(resolved);
  m_changedSet.remove(resolved);
  CollectObject(resolved, m_removedSet);
}

void cDRCObserver::OnObjectChanged(oAny* object, oAny* oldCopy)
{
  if (!object)
    return;
  if (const oElement* element = object->ToElement()) {
    const oElement* old = oldCopy ? oldCopy->ToElement() : nullptr;
    if (old && old->GetPackage() != element->GetPackage())
      CollectObject(Resolve(oldCopy), m_removedSet);
  }
  if (IsEnabled())
    CollectObject(Resolve(object), m_changedSet);
}

void cDRCObserver::OnDesignRulesChanged(cDesignRules* rules)
{
  if (rules)
    m_rules = rules;
  m_fullRecheck = true;
}

void cDRCObserver::OnSettingsChanged(cSettingsStore*)
{
  m_fullRecheck = true;
}

void cDRCObserver::ForgetObjects(const cObjects& objects)
{
  cObserver::ForgetObjects(objects);
  std::vector<oAny*> unseen;
  for (oAny* object : objects) {
    m_insertedSet.remove(object);
    m_changedSet.remove(object);
    m_filteredSet.remove(object);
    // A removal no processing has seen yet (the check was off or waiting): its findings
    // go now, before they outlive the object.
    if (m_removedSet.remove(object))
      unseen.push_back(object);
    DeleteRecord(object);
  }
  if (cDrcErrorHandler::Instance().RemoveErrorsOfObjects(unseen))
    RefreshErrorsWindow();
}

// ---- Records

cDrcLiveRecord* cDRCObserver::GetEntry(oAny* object)
{
  if (cDrcLiveRecord* entry = m_records.Find(object))
    return entry;
  if (!m_drawing || !m_rules)
    return nullptr;
  if (!m_sharedRules)
    m_sharedRules = std::make_shared<const cDesignRules>(*m_rules);
  auto* entry = new cDrcLiveRecord(object, m_rules, m_sharedRules, &m_drawing->GetSettings().copperLayers);
  entry->record.BuildShapes(cDrcErrorHandler::Instance().GetEnlargedArea());
  entry->capsulesKnown = LiveCapsules(entry->record, entry->capsules);
  entry->onDimension = entry->record.GetShape(kLiveDimension) != nullptr;
  entry->singleCapsule = entry->capsulesKnown && entry->capsules.size() == 1;
  if (entry->singleCapsule) {
    entry->first = entry->capsules.front();
    SetLiveSide(*entry);
  }
  m_records.Insert(object, entry);
  ++m_statistics.recordsBuilt;
  return entry;
}

cDrcObject* cDRCObserver::GetRecord(oAny* object)
{
  cDrcLiveRecord* entry = GetEntry(object);
  return entry ? &entry->record : nullptr;
}

oSignal* cDRCObserver::GetSignalOfRecord(oAny* object) const
{
  const cDrcLiveRecord* entry = m_records.Find(object);
  return entry ? entry->record.GetSignal() : nullptr;
}

void cDRCObserver::DeleteRecord(oAny* object)
{
  delete m_records.Take(object);
}

// ---- Layers

cLayerSet cDRCObserver::NeighbourLayers(const oAny* object) const
{
  cLayerSet layers;
  if (!m_drawing || !m_rules)
    return layers;
  const cLayerSet& setupLayers = m_drawing->GetSettings().copperLayers;
  const bool checkStop = m_rules->checkStop;
  for (int layer = 1; layer <= 46; ++layer) {
    if (!IsDrcLayer(layer, setupLayers, true) || !object->IsOnLayer(layer))
      continue;
    const cDrcLayerRelation& relation = GetDrcLayerRelation(layer);
    uint32_t flags = relation.flags & 0xFF;
    for (int related : relation.layers)
      if (!(flags & kLiveRelationStop) || checkStop)
        layers += related;
    if (flags & kLiveRelationVias)
      layers += kLiveVias;
    if (flags & kLiveRelationPads)
      layers += kLivePads;
    if ((flags & (kLiveRelationVias | kLiveRelationPads)) && checkStop) {
      for (int silk : {21, 22, 25, 26, 27, 28})
        layers += silk;
      flags |= kLiveRelationStop;
    }
    if ((flags & kLiveRelationStop) && checkStop) {
      layers += kLivePads;
      layers += kLiveVias;
      layers += kLiveDimension;
      layers += (layer == 21 || layer == 25 || layer == 27 || layer == 29) ? kLiveTop : kLiveBottom;
    }
  }
  return layers;
}

void cDRCObserver::UpdateLayerBits()
{
  m_pairLayers = 0;
  m_checkedLayers = 0;
  if (!m_drawing || !m_rules)
    return;
  const cLayerSet& setupLayers = m_drawing->GetSettings().copperLayers;
  for (int layer = 0; layer < kLiveLayerNumbers; ++layer) {
    if (!IsLayerChecked(layer))
      continue;
    m_checkedLayers |= uint64_t(1) << layer;
    if (IsDrcLayer(layer, setupLayers, true))
      m_pairLayers |= uint64_t(1) << layer;
  }
}

bool cDRCObserver::IsLayerChecked(int layer) const
{
  if (layer == 27 || layer == 28)
    return m_rules->checkValues;
  if (layer == 25 || layer == 26)
    return m_rules->checkNames;
  return true;
}

int cDRCObserver::ErrorLayerOfPair(int layer, int otherLayer)
{
  const auto edge = [](int l) { return l == 20 || l == 46; };
  const auto stop = [](int l) { return l == 29 || l == 30; };
  if (edge(layer) && !edge(otherLayer))
    return otherLayer;
  if (stop(otherLayer) && !stop(layer))
    return otherLayer;
  if (layer == 41 || layer == 42 || layer == 43)
    return otherLayer;
  return layer;
}

// ---- Processing

void cDRCObserver::RefreshErrorsWindow()
{
  cDrawWindow* window = m_drawing ? m_drawing->GetWindow() : nullptr;
  cEditorWindow* editor = window ? window->GetEditorWindow() : nullptr;
  cMenuErrors* errors = editor ? editor->GetErrorsWindow() : nullptr;
  if (errors && errors->isVisible())
    errors->Refresh(true, true);
}

bool cDRCObserver::CheckPair(cDrcObject& record, cDrcObject& other)
{
  ++m_statistics.pairsChecked;
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  bool added = false;
  for (const auto& [layer, shape] : record.GetShapes()) {
    if (!LiveLayerBit(m_pairLayers, layer))
      continue;
    const cDrcLayerRelation& relation = GetDrcLayerRelation(layer);
    for (int related : relation.layers) {
      if (!LiveLayerBit(m_checkedLayers, related))
        continue;
      const cDrcShape* otherShape = other.GetShape(related);
      if (!otherShape || (&other == &record && related == layer))
        continue;
      cDrcFindingList findings;
      CheckShapePair(*shape, *otherShape, *m_rules, uint8_t(relation.flags & 0xFF), findings);
      shape->CheckUnconnectedWireEnds(*otherShape, *m_rules, findings);
      for (std::unique_ptr<cDrcPolygon>& finding : findings) {
        list.AddError(finding.release(), ErrorLayerOfPair(layer, related), record.GetObject(), other.GetObject(),
                      related);
        added = true;
      }
    }
  }
  if (cDrcPolygon* finding = record.CheckDrillDistance(other, *m_rules)) {
    list.AddError(finding, 20, record.GetObject(), other.GetObject(), 255);
    added = true;
  }
  return added;
}

void cDRCObserver::AddWiresWithStaleStubs(std::vector<oAny*>& work, cDrcAirwireMemo& airwires)
{
  QSet<oSignal*> signalSet;
  for (oAny* object : work) {
    oSignal* signal = nullptr;
    if (m_removedSet.contains(object)) {
      // A removed object is known by what its record found out while it was there.
      if (const cDrcLiveRecord* entry = m_records.Find(object))
        signal = entry->record.GetKnownSignal();
    } else if (oAny* owner = object->Parent()) {
      signal = owner->ToSignal();
    }
    if (signal)
      signalSet.insert(signal);
  }
  if (signalSet.isEmpty())
    return;
  const QSet<oAny*> listed(work.begin(), work.end());
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  oBoard* board = m_drawing->GetBoard();
  for (oSignal* signal : signalSet) {
    // A signal that left the board is not looked at.
    if (!board || !board->GetSignals().Contains(signal))
      continue;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      const oWire* wire = child->ToWire();
      if (!wire || wire->IsAirWire() || listed.contains(child))
        continue;
      bool found = false;
      for (const cDrcPolygon* finding : list.GetErrorsOfObject(child))
        found = found || finding->GetKind() == cDrcPolygon::kindWireStub;
      if (found != IsWireStub(wire, &airwires))
        work.push_back(child);
    }
  }
}

void cDRCObserver::RecheckFiltered()
{
  if (m_filteredSet.isEmpty() || !m_checkAllObjects || !m_checkAllPairs)
    return;
  if (!m_drawing) {
    m_filteredSet.clear();
    return;
  }
  // Only objects that still have a record: the rest were taken out meanwhile.
  for (oAny* object : m_filteredSet)
    if (m_records.Contains(object) || !m_removedSet.contains(object))
      m_changedSet.insert(object);
  m_filteredSet.clear();
  ProcessChanges();
}

void cDRCObserver::ProcessChanges()
{
  // A failed allocation leaves the list with what the processing filed before it, the
  // objects without their marks, and the changes dropped: the next processing starts
  // afresh, and a DRC lists everything again.
  cDrcErrorHandler::Instance().KeepReportRoom();
  try {
    // A paste of many copies on one spot makes findings with the square of their
    // number: what the full list refused is told, once for the step.
    bool gaveUp = false;
    if (const int64_t leftOut = ProcessCollected(gaveUp); leftOut > 0)
      ShowMessage(mkWarning | mbOk, cDrcErrorHandler::Instance().GetLeftOutText(leftOut, gaveUp));
  } catch (const std::bad_alloc&) {
    cDrcErrorHandler::Instance().GiveBackReportRoom();
    for (oAny* object : m_turnObjects)
      object->ClearFlags(kLivePairsCheckedFlag);
    m_turnObjects.clear();
    DropCollected();
    ShowError(TR("Out of memory! The live DRC stopped after %1 errors: the DRC checks the whole board.")
                  .arg(cDrcErrorHandler::Instance().GetErrorCount(false)));
  }
}

int64_t cDRCObserver::ProcessCollected(bool& gaveUp)
{
  gaveUp = false;
  if (!m_drawing) {
    DropCollected();
    return 0;
  }
  // The airwires of the step belong to it: the ratsnest makes them first, whichever
  // of the two observers the step's end reaches first.
  if (oBoard* board = m_drawing->GetBoard())
    if (cRatsNestObserver* ratsnest = board->GetRatsNestObserver())
      ratsnest->ProcessBeforeLiveCheck();
  // Nothing changes the drawing until the processing ends: each signal is asked once
  // whether it has contact references, for all the shapes of its objects.
  const oSignal::cContactRefsMemo contactRefs;
  // The drawing replaces its rules object when they change.
  m_rules = m_drawing->GetDesignRules();
  m_sharedRules = std::make_shared<const cDesignRules>(*m_rules);
  UpdateLayerBits();
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.SetLimit(m_rules->maxErrors);
  const int64_t leftOutBefore = list.GetLeftOutCount();
  const auto givesUp = [&] {
    gaveUp = gaveUp || (list.IsFull() && list.GetLeftOutCount() - leftOutBefore >= kLiveLeftOutBound);
    return gaveUp;
  };
  const int64_t reach = m_rules->GetMaxClearance();
  const int64_t reachOffDimension = LiveReachOffDimension(*m_rules);

  std::vector<oAny*> work;
  if (m_fullRecheck) {
    work = m_records.Keys();
  } else {
    QSet<oAny*> all = m_insertedSet;
    all.unite(m_changedSet);
    all.unite(m_removedSet);
    work = std::vector<oAny*>(all.begin(), all.end());
  }

  // Nothing changes the drawing until the check ends.
  cDrcAirwireMemo airwires;
  // A wire's stub finding depends on its whole signal (its airwires, what meets each
  // end): a wire whose finding no longer matches is checked along with the step.
  if (!m_fullRecheck && m_checkAllObjects && m_checkAllPairs && m_rules->checkWireStubs)
    AddWiresWithStaleStubs(work, airwires);

  const bool removed = list.RemoveErrorsOfObjects(work);
  for (oAny* object : work)
    DeleteRecord(object);
  // What is filtered now is checked in full once the switches are on again; an object
  // that left the drawing is not.
  const bool filtering = !m_checkAllObjects || !m_checkAllPairs;
  for (oAny* object : work) {
    if (m_removedSet.contains(object))
      m_filteredSet.remove(object);
    else if (filtering && !m_fullRecheck)
      m_filteredSet.insert(object);
  }
  if (m_fullRecheck)
    m_filteredSet.clear();

  const cDrawingSettings& settings = m_drawing->GetSettings();
  const cDrcLayerSetup setup{settings.copperLayers, settings.viaSpans};
  const int fontMode = GetDrcFontMode(m_drawing);
  const int countAfterRemoval = list.GetErrorCount(false);

  // An object's turn: its record, and its neighbours in the index within the reach.
  struct tTurn {
    oAny* object;
    cDrcLiveRecord* entry;
    bool airwire;
    size_t begin, end; // its neighbours in found
  };
  std::vector<tTurn> turns;
  std::vector<oAny*> found;
  std::vector<cDrcLiveRecord*> neighbourRecords;
  std::vector<uint8_t> left;
  // No rule asks for more than the reach, and off the dimension layer for no more than
  // the largest of the other rules: a pair of stretches further apart than that gives no
  // finding, and the clearance test is left out. The search keeps the whole reach, so
  // that the same neighbours get their records.
  const auto apart = [&](const cDrcLiveRecord& mine, const cDrcLiveRecord& other) {
    const int64_t pairReach = mine.onDimension || other.onDimension ? reach : reachOffDimension;
    return m_skipDistantPairs && mine.capsulesKnown && AreLiveRecordsApart(mine, other, pairReach);
  };
  // Most neighbours have their records and lie apart: they are left out before their
  // objects are read. That reads only records, which no one changes meanwhile. Slots and
  // records lie all over memory, so their loads are started for a turn's neighbours at
  // once rather than met one after another.
  const auto sortOut = [&](size_t index) {
    const tTurn& turn = turns[index];
    for (size_t k = turn.begin; k < turn.end; ++k)
      m_records.Prefetch(found[k]);
    for (size_t k = turn.begin; k < turn.end; ++k) {
      cDrcLiveRecord* other = m_records.Find(found[k]);
      if (other) {
        __builtin_prefetch(other);
        __builtin_prefetch(reinterpret_cast<const char*>(other) + sizeof(cDrcLiveCapsule) * 2);
      }
      neighbourRecords[k] = other;
    }
    for (size_t k = turn.begin; k < turn.end; ++k)
      left[k] = found[k] == turn.object || (neighbourRecords[k] && apart(*turn.entry, *neighbourRecords[k]));
  };
  // The rest of a turn, in the order of the work: the object's own checks, then its
  // pairs, each neighbour once. Only a neighbour's own turn makes a record for it, and no
  // record goes meanwhile.
  const auto finish = [&](const tTurn& turn) {
    oAny* object = turn.object;
    cDrcObject* record = &turn.entry->record;
    if (m_fullRecheck || NeedsObjectCheck(object)) {
      cDrcObjectFindings findings = record->CheckObject(*m_rules, setup, fontMode, 1, &airwires);
      for (auto& [layer, onLayer] : findings)
        for (std::unique_ptr<cDrcPolygon>& finding : onLayer)
          list.AddError(finding.release(), layer, object, nullptr, 255);
    }
    if (turn.airwire)
      return;
    for (size_t k = turn.begin; k < turn.end; ++k) {
      if (left[k])
        continue;
      oAny* neighbour = found[k];
      // A contact reference never has a record, and one left out for its flags or the
      // filter would be left out all the same.
      if (neighbour->ToContactRef() || neighbour->HasFlags(kLivePairsCheckedFlag))
        continue;
      if (!m_fullRecheck && !NeedsPairCheck(object, neighbour))
        continue;
      cDrcLiveRecord* other = neighbourRecords[k];
      if (!other) {
        other = GetEntry(neighbour);
        if (!other || apart(*turn.entry, *other))
          continue;
      }
      CheckPair(*record, other->record);
    }
    object->SetFlags(kLivePairsCheckedFlag);
  };
  // After a push, hundreds of new tracks meet hundreds of neighbours each: the threads
  // sort all turns' neighbours out once every turn has its own, and the turns then end
  // one after another as they would have one by one. A neighbour whose record an earlier
  // turn's end made is then tested by its record after the other tests instead of
  // before them, and a neighbour left out is left out whichever test comes first: the
  // findings and their order are the same.
  const size_t threads = m_searchThreads > 0                 ? size_t(m_searchThreads)
                         : work.size() >= kLiveThreadedWork ? size_t(ProcessorsForThisProgram())
                                                            : 1;
  const auto endTurns = [&]() {
    neighbourRecords.resize(found.size());
    left.resize(found.size());
    RunOnThreads(turns.size(), threads, sortOut);
    for (const tTurn& turn : turns)
      if (!givesUp())
        finish(turn);
    turns.clear();
    found.clear();
  };
  // The objects that may carry the mark, for a processing that fails half way.
  m_turnObjects.clear();
  for (oAny* object : work) {
    if (givesUp())
      break;
    if (m_removedSet.contains(object))
      continue;
    const cLayerSet layers = NeighbourLayers(object);
    const bool airwire = IsLiveAirwire(object);
    if (layers.IsEmpty() && !airwire)
      continue;
    cDrcLiveRecord* entry = GetEntry(object);
    if (!entry)
      continue;
    if (threads <= 1) {
      // One turn at a time, while its neighbours' records are at hand.
      found.clear();
      turns.clear();
    }
    const size_t begin = found.size();
    cBox area = entry->record.GetBox();
    if (!airwire && !area.IsEmpty()) {
      const auto grown = [reach](int64_t side) { return int32_t(std::clamp<int64_t>(side, INT32_MIN, INT32_MAX)); };
      area = cBox(grown(int64_t(area.left) - reach), grown(int64_t(area.bottom) - reach),
                  grown(int64_t(area.right) + reach), grown(int64_t(area.top) + reach));
      m_drawing->FindObjectsInBox(area, layers, found);
    }
    turns.push_back({object, entry, airwire, begin, found.size()});
    m_turnObjects.push_back(object);
    if (threads <= 1) {
      neighbourRecords.resize(found.size());
      left.resize(found.size());
      sortOut(0);
      finish(turns.front());
    } else if (found.size() >= kLiveBatchNeighbours) {
      endTurns();
    }
  }
  if (threads > 1)
    endTurns();
  for (oAny* object : work)
    if (!m_removedSet.contains(object))
      object->ClearFlags(kLivePairsCheckedFlag);
  m_turnObjects.clear();

  if (!work.empty()) {
    const bool added = list.GetErrorCount(false) != countAfterRemoval;
    cDrawWindow* window = m_drawing->GetWindow();
    if (list.GetErrorCount(false) > 0) {
      list.SetValid(true);
      list.SetClearedByUser(false);
      if (window)
        window->SetErrorOverlay(&list);
      if (oBoard* board = m_drawing->GetBoard())
        list.MatchApproved(board->GetApprovedErrors(), false);
    }
    if (removed || added)
      RefreshErrorsWindow();
  }
  DropCollected();
  return list.GetLeftOutCount() - leftOutBefore;
}

void cDRCObserver::DropCollected()
{
  m_insertedSet.clear();
  m_changedSet.clear();
  m_removedSet.clear();
  m_fullRecheck = false;
  ClearChanges();
}

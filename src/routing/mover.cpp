#include "routing/mover.h"

#include "checks/connectivitygraph.h"
#include "checks/drcobserver.h"
#include "commands/commands.h"
#include "cstools.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pin.h"
#include "model/o_polygo.h"
#include "model/o_port.h"
#include "model/o_rectangle.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_spline.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "optionvariables.h"

#include <cmath>
#include <functional>
#include <limits>

namespace MoverDetail {

// The marks of a move: which ends or parts follow (0xF0), the picked object (0x100)
// and what is dragged along (0x200).
constexpr uint32_t PartMarks = 0xF0;
constexpr uint32_t BothEnds = 0x30;
constexpr uint32_t RestoredMarks = 0x2F0;
constexpr uint32_t MoveMarks = 0x3F0;
constexpr uint32_t GroupMoveMask = 0xC0F;
constexpr uint32_t SingleMoveMask = 0x100;
using WireKinds::UnroutedLayer;
constexpr int NetsLayer = 91;

oSignal* SignalOf(const oAny* object)
{
  if (!object)
    return nullptr;
  if (const oContact* contact = object->ToContact())
    return contact->Signal();
  return object->GetSignal();
}

oSignal* SignalChildOwner(const oAny* object)
{
  oAny* owner = object ? object->Parent() : nullptr;
  return owner ? owner->ToSignal() : nullptr;
}

oPolygon* PolygonChildOwner(const oAny* object)
{
  oAny* owner = object ? object->Parent() : nullptr;
  return owner ? owner->ToPolygon() : nullptr;
}


template <class tFunction>
void ForEachChild(const cObjectList& list, tFunction function)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    function(child);
}

// Where a moved object connects: a via's or contact's position, a wire's two ends.
std::vector<tPoint> GetConnectionPoints(const oAny* object)
{
  if (const oWire* wire = object->ToWire())
    return {wire->OneEnd(), wire->OtherEnd()};
  if (object->ToVia() || object->ToContact()) {
    tPoint p;
    object->GetCenter(p.x, p.y);
    return {p};
  }
  return {};
}

tPoint CenterOf(const oAny* object)
{
  tPoint p;
  object->GetCenter(p.x, p.y);
  return p;
}

// ---- The four instance lookups: a gate instance or a module instance ----

cTransformation GetInstanceTransformation(const oAny* instance)
{
  cTransformation placement;
  if (instance && (instance->ToInstance() || instance->ToModInst()))
    instance->GetTransformation(placement);
  else
    KELVO_ASSERT(false);
  return placement;
}

std::vector<oAny*> GetInstancePins(const oAny* instance)
{
  std::vector<oAny*> pins;
  if (const oInstance* gate = instance ? instance->ToInstance() : nullptr) {
    for (oPin* pin : gate->GetPins())
      pins.push_back(pin);
  } else if (const oModInst* modInst = instance ? instance->ToModInst() : nullptr) {
    if (const oModule* module = modInst->GetModule())
      ForEachChild(module->GetPorts(), [&](oAny* port) { pins.push_back(port); });
  } else {
    KELVO_ASSERT(false);
  }
  return pins;
}

oAny* GetInstancePinAt(const oAny* instance, tPoint point)
{
  if (const oInstance* gate = instance ? instance->ToInstance() : nullptr)
    return gate->FindPinAt(point.x, point.y);
  if (const oModInst* modInst = instance ? instance->ToModInst() : nullptr)
    return modInst->FindPortAt(point.x, point.y);
  KELVO_ASSERT(false);
  return nullptr;
}

oSegment* GetSegmentOfPin(const oAny* instance, const oAny* pin)
{
  oSheet* sheet = instance ? instance->GetSheet() : nullptr;
  if (const oInstance* gate = instance ? instance->ToInstance() : nullptr)
    return sheet ? sheet->FindSegmentOfPinRef(gate, pin) : nullptr;
  if (const oModInst* modInst = instance ? instance->ToModInst() : nullptr)
    return sheet && pin ? sheet->FindSegmentOfPortRef(modInst, pin->ToPort()) : nullptr;
  KELVO_ASSERT(false);
  return nullptr;
}

tPoint PlacedPinPosition(const oAny* instance, const oAny* pin)
{
  return GetInstanceTransformation(instance).TransformPoint(CenterOf(pin));
}

} // namespace MoverDetail

using namespace MoverDetail;

cMover::cMover(oDrawing* drawing, int32_t startX, int32_t startY, int32_t pickX, int32_t pickY, oAny* object,
               int moveMode, uint32_t clickFlags)
    : m_drawing(drawing), m_startX(startX), m_startY(startY), m_pickX(pickX), m_pickY(pickY), m_object(object),
      m_moveMode(moveMode), m_clickFlags(clickFlags), m_referenceX(startX), m_referenceY(startY),
      m_preserveAngles(moveMode == mmPreserveAngles), m_disconnect(moveMode == mmDisconnect)
{
  Setup();
}

cMover::~cMover()
{
  Release(true);
}

// ---- Setup, preparation and release ----

void cMover::Setup()
{
  if (!m_object)
    return;
  if (oGroup* group = m_object->ToGroup()) {
    m_group = group;
  } else {
    m_ownGroup = new oGroup(m_object, false);
    m_group = m_ownGroup;
  }
  uint8_t unused = 0;
  m_group->MarkAtPoint(m_pickX, m_pickY, cLayerSet(), IsGroupMove(), int(m_clickFlags), unused);
  SaveMemberMarks();
  Prepare();
}

void cMover::Prepare()
{
  if (!m_group)
    return;
  SwitchLiveDrc(true);
  m_referenceX = m_startX;
  m_referenceY = m_startY;
  PrepareObject();
  // A single object picked with Ctrl lands with its origin on the cursor, unless Ctrl
  // grabbed a part of it.
  if (m_control && !m_partialMarks && !m_bend && !IsGroupMove() && m_object)
    m_object->GetCenter(m_referenceX, m_referenceY);
  if (m_disconnect && m_object)
    m_object->SetFlags(BothEnds);
  RestoreMemberMarks();
  ClassifyMembers();
  FreezeConnectivity();
}

void cMover::PrepareObject()
{
  if (IsGroupMove() || !m_object)
    return;
  if (oWire* wire = m_object->ToWire()) {
    const int part = wire->GetPickedEnds(m_pickX, m_pickY);
    const bool end = part == 1 || part == 2;
    if (m_preserveAngles && end) {
      bool via = false;
      for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next())
        via = via || member->ToVia();
      m_draggedEnd = !via;
    } else if (m_control && !m_disconnect && !m_preserveAngles && part == 3) {
      m_bend = true;
    }
  } else if (oModInst* modInst = m_object->ToModInst()) {
    const oModule* module = modInst->GetModule();
    if (m_control && module) {
      const int32_t quarter = std::min(module->GetDx(), module->GetDy()) / 4;
      const tPoint origin = CenterOf(modInst);
      if (std::llabs(int64_t(m_pickX) - origin.x) > quarter || std::llabs(int64_t(m_pickY) - origin.y) > quarter)
        m_partialMarks = uint32_t(modInst->HitTestPorts(tPoint(m_pickX, m_pickY)));
    }
  } else if (oRectangle* rectangle = m_object->ToRectangle()) {
    if (m_control)
      m_partialMarks = rectangle->ClassifyPoint(m_pickX, m_pickY);
  } else if (m_object->ToCircle()) {
    if (m_control) {
      if (!m_savedMarks.contains(m_object))
        m_savedMarks.insert(m_object, 0);
      m_partialMarks = m_savedMarks.value(m_object) & PartMarks & ~0x10u;
    }
  }
}

void cMover::Release(bool final)
{
  RestoreMemberMarks();
  ThawConnectivity();
  if (final && m_group) {
    if (oAny* linked = m_group->GetLinkedObject())
      linked->ClearFlagsRecursive(MoveMarks);
    delete m_ownGroup;
    m_ownGroup = nullptr;
    m_group = nullptr;
    m_savedMarks.clear();
  }
  m_orthoMovers.clear();
  SwitchLiveDrc(false);
  m_draggedEnd = m_bend = false;
  m_partialMarks = 0;
  m_rigid.clear();
  m_pinContacts.clear();
  m_connectionGroups.clear();
  m_stationaryConnections.clear();
  m_airwireCache.clear();
  m_stretchedWires = {};
}

void cMover::Reset()
{
  Release(false);
  Prepare();
}

void cMover::SwitchLiveDrc(bool moving)
{
  oAny* root = m_drawing ? m_drawing->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  cDRCObserver* observer = board ? board->GetDrcObserver() : nullptr;
  if (!observer)
    return;
  if (moving)
    observer->SetCheckMask(GetMoveMask());
  observer->SetCheckAllObjects(!moving);
  observer->SetCheckAllPairs(!moving);
  // The step of the placed move was processed with the checks filtered and the graphs
  // frozen: its objects are checked again in full, as after any other step.
  if (!moving)
    observer->RecheckFiltered();
}

void cMover::SaveMemberMarks()
{
  if (!m_group)
    return;
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next())
    if (!m_savedMarks.contains(member))
      m_savedMarks.insert(member, member->GetFlags());
}

void cMover::RestoreMemberMarks()
{
  if (!m_group || m_savedMarks.isEmpty())
    return;
  // Only objects that are still in the drawing are touched: a member that a placement
  // merged away is gone.
  std::vector<oAny*> members;
  if (oAny* linked = m_group->GetLinkedObject()) {
    std::function<void(oAny*)> walk = [&](oAny* object) {
      for (cObjectList* list : object->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
          if (m_savedMarks.contains(child))
            members.push_back(child);
          walk(child);
        }
    };
    walk(linked);
  }
  for (oAny* member : members) {
    member->ClearFlags(RestoredMarks);
    member->SetFlags(m_savedMarks.value(member));
  }
}

void cMover::ClassifyMembers()
{
  tOrderedMap<oAny*, std::vector<oAny*>, tFnv1aHash<oAny*>> sets;
  tOrderedSet<oAny*, tFnv1aHash<oAny*>> inSet;
  const auto enter = [&](oAny* owner, oAny* object) {
    if (inSet.Insert(object))
      sets[owner].push_back(object);
  };
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next()) {
    oPolygon* polygon = PolygonChildOwner(member);
    oSignal* signal = SignalChildOwner(member);
    const bool airwire = IsAirWireObject(member);
    const bool moving = IsObjectMoving(member);
    const bool dragged = !m_bend && !m_shift && (!m_disconnect || polygon || member->ToAttribute()) &&
                         !m_partialMarks && member->HasFlags(ofMarkedInside);
    if (!m_preserveAngles) {
      if (!m_disconnect && polygon && m_shift && moving) {
        ForEachChild(polygon->GetChildren(), [&](oAny* child) {
          if (!child->ToWire())
            return;
          m_rigid.push_back(child);
          if (!m_savedMarks.contains(child))
            m_savedMarks.insert(child, child->GetFlags());
        });
      } else if (!airwire && (moving || dragged)) {
        m_rigid.push_back(member);
      }
      continue;
    }
    if ((!polygon && !signal) || airwire) {
      if (oElement* element = member->ToElement()) {
        for (oAny* contact : element->GetContacts()) {
          oSignal* contactSignal = SignalOf(contact);
          if (!contactSignal)
            continue;
          std::vector<oAny*> connected;
          contactSignal->GetConnectivityGraph().GetObjectsConnectedTo(contact, connected, false);
          if (!connected.empty())
            enter(contactSignal, contact);
        }
      }
      if (!airwire && (moving || dragged))
        m_rigid.push_back(member);
      continue;
    }
    if (moving || (m_draggedEnd && member->ToWire())) {
      if (m_shift && polygon) {
        ForEachChild(polygon->GetChildren(), [&](oAny* child) {
          if (child->ToWire())
            enter(polygon, child);
        });
      } else {
        enter(member->Parent(), member);
      }
      if (moving && member->ToVia())
        m_rigid.push_back(member);
    }
  }
  for (auto& [owner, objects] : sets) {
    if (HasStationaryPart(owner)) {
      m_orthoMovers[owner] = std::make_unique<cOrthoMover>(owner, objects, m_control);
    } else {
      for (oAny* object : objects)
        if (object->ToWire())
          m_rigid.push_back(object);
    }
  }
  if (m_disconnect)
    CollectStationaryConnections();
  CollectConnectionGroups();
  CollectPinContacts();
}

void cMover::FreezeConnectivity()
{
  const auto freeze = [this](oSignal* signal) {
    if (!signal || signal->GetConnectivityGraph().IsFrozen())
      return;
    signal->SetConnectivityGraphFrozen(true);
    m_frozenSignals.push_back(signal);
  };
  for (auto& entry : m_orthoMovers)
    freeze(entry.first->ToSignal());
  for (oAny* object : m_rigid)
    freeze(object->GetSignal());
}

void cMover::ThawConnectivity()
{
  for (oSignal* signal : m_frozenSignals) {
    signal->SetConnectivityGraphFrozen(false);
    signal->RebuildConnectivityGraph();
  }
  m_frozenSignals.clear();
}

// ---- Questions ----

uint32_t cMover::GetMoveMask() const
{
  return m_object && (m_object->ToGroup() || m_object->ToBaseGroup()) ? GroupMoveMask : SingleMoveMask;
}

bool cMover::IsObjectMoving(const oAny* object) const
{
  if (!object)
    return false;
  // A contact of a board moves with its element; one of the package being edited has
  // no element and moves as any other object of the package does.
  if (object->ToContact())
    if (const oElement* element = object->GetOwnerElement())
      return element->HasFlags(GetMoveMask());
  return object->HasFlags(GetMoveMask());
}

bool cMover::HasStationaryPart(const oAny* owner) const
{
  if (const oSignal* signal = owner ? owner->ToSignal() : nullptr) {
    bool stationary = false;
    ForEachChild(signal->GetChildren(), [&](oAny* child) {
      if (stationary)
        return;
      if (const oWire* wire = child->ToWire()) {
        stationary = !wire->IsAirWire() && !IsObjectMoving(wire);
      } else if (child->ToVia()) {
        stationary = !IsObjectMoving(child);
      } else if (child->ToContact()) {
        stationary = child->GetOwnerElement() && !IsObjectMoving(child);
      } else if (const oContactRef* reference = child->ToContactRef()) {
        const oContact* contact = reference->GetContact();
        stationary = contact && contact->GetOwnerElement() && !IsObjectMoving(contact);
      }
    });
    return stationary;
  }
  if (const oPolygon* polygon = owner ? owner->ToPolygon() : nullptr) {
    bool stationary = false;
    ForEachChild(polygon->GetChildren(), [&](oAny* child) {
      stationary = stationary || (child->ToWire() && !IsObjectMoving(child));
    });
    return stationary;
  }
  return true;
}

bool cMover::IsPreserveAnglesActive(cRotation rotation) const
{
  if (m_moveMode != mmPreserveAngles || rotation.GetAngle() != 0 || rotation.IsMirrored() || !m_object)
    return false;
  if (m_object->ToSpline())
    return false;
  if (const oPolygon* polygon = PolygonChildOwner(m_object)) {
    int count = 0;
    bool spline = false;
    ForEachChild(polygon->GetChildren(), [&](oAny* child) {
      ++count;
      spline = spline || child->ToSpline();
    });
    if (count <= 2 && spline)
      return false;
  }
  return true;
}

cOrthoMover* cMover::GetOrthoMover(const oAny* owner) const
{
  const std::unique_ptr<cOrthoMover>* found = m_orthoMovers.Find(const_cast<oAny*>(owner));
  return found ? found->get() : nullptr;
}

// ---- Moving ----

bool cMover::Move(int32_t x, int32_t y, cRotation rotation, bool control, bool shift)
{
  if (!m_group)
    return true;
  const bool preserve = IsPreserveAnglesActive(rotation);
  const bool disconnect = m_moveMode == mmDisconnect;
  if (preserve != m_preserveAngles || control != m_control || shift != m_shift || disconnect != m_disconnect) {
    m_preserveAngles = preserve;
    m_control = control;
    m_shift = shift;
    m_disconnect = disconnect;
    Reset();
  }
  m_transformation.Init(rotation, x, y, m_referenceX, m_referenceY);
  const cTransformation& transformation = m_transformation;

  for (auto& [owner, orthoMover] : m_orthoMovers) {
    tOrthoResultMap result;
    orthoMover->Move(transformation, 0, result);
    ApplyOrthogonalResult(owner, result);
  }

  oAny* linked = m_group->GetLinkedObject();
  const bool sheet = linked && linked->ToSheet();
  std::vector<std::pair<oAny*, tPoint>> contacts;
  tOrderedSet<oAny*, tFnv1aHash<oAny*>> persistentGroups;
  for (oAny* object : m_rigid) {
    if (object->IsLocked())
      continue;
    if (oElement* element = object->ToElement())
      for (oAny* contact : element->GetContacts())
        contacts.emplace_back(contact, CenterOf(contact));
    if (m_partialMarks) {
      object->ClearFlags(PartMarks);
      object->SetFlags(m_partialMarks);
    }
    if (m_shift)
      object->SetFlags(BothEnds);
    oWire* wire = object->ToWire();
    if (wire && !object->ToSpline() && m_bend) {
      BendWire(wire);
    } else {
      oSignal* signal = SignalOf(object);
      const std::vector<tPoint> before = GetConnectionPoints(object);
      object->RedrawBeforeChange(IdentityTransformation, nullptr);
      // Net wires folded onto themselves on a sheet are collapsed below, not dropped.
      object->TransformUndoable(transformation, sheet);
      const std::vector<tPoint> after = GetConnectionPoints(object);
      for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
          StretchAirwires(before[i], after[i], signal);
    }
    for (oAny* above = object; above && above->IsVisible(nullptr); above = above->Parent())
      for (oAny* group : above->GetGroupRefs())
        persistentGroups.Insert(group);
  }
  if (sheet)
    m_group->CollapseFoldedNetWires();
  for (oAny* group : persistentGroups)
    if (!group->ToBoardGroup())
      group->Redraw(IdentityTransformation, nullptr);
  for (const auto& [contact, position] : contacts) {
    const tPoint now = CenterOf(contact);
    if (now != position)
      StretchAirwires(position, now, SignalOf(contact));
  }
  AddPinContactWires();
  AddConnectionGroupAirwires();
  AddDisconnectionAirwires();
  RemoveDegenerateAirwires();
  m_group->Redraw(IdentityTransformation, nullptr);
  return true;
}

void cMover::BendWire(oWire* wire)
{
  const tPoint reference = CenterOf(wire);
  const tPoint through(int32_t(int64_t(reference.x) + m_transformation.offsetX - m_transformation.originX),
                       int32_t(int64_t(reference.y) + m_transformation.offsetY - m_transformation.originY));
  double cx = 0, cy = 0;
  if (wire->GetCircleThrough(through, cx, cy) == 0)
    return;
  const int64_t cross = (int64_t(wire->x2) - wire->x1) * (int64_t(through.y) - wire->y1) -
                        (int64_t(wire->y2) - wire->y1) * (int64_t(through.x) - wire->x1);
  const bool counterClockwise = cross < 0;
  double start = 0, end = 0;
  GetArcAnglesDeg(wire->x1, wire->y1, wire->x2, wire->y2, cx, cy, counterClockwise, start, end, nullptr);
  const double degrees = counterClockwise ? end - start : -(end - start);
  const int32_t curve = int32_t(std::round(degrees * 1000000.0));
  ModifyObjectUndoable(wire, [wire, curve] { wire->curve = curve; });
}

bool cMover::Finish(cRotation rotation)
{
  if (!m_group)
    return true;
  if (!m_group->ApplyConnections(nullptr))
    return false;
  oGroup::UpdateBoardAfterTransform(m_group, rotation);
  m_group->Optimize(AllLayers);
  return true;
}

void cMover::SetStart(int32_t x, int32_t y)
{
  m_startX = x;
  m_startY = y;
  m_referenceX = x;
  m_referenceY = y;
  Reset();
}

void cMover::SetMoveMode(int mode)
{
  if (mode == m_moveMode)
    return;
  m_moveMode = mode;
  Reset();
}

// ---- Connection upkeep ----

const std::vector<oWire*>& cMover::GetAirwiresAt(oSignal* signal, tPoint point)
{
  std::map<tMoverPoint, std::vector<oWire*>>& points = m_airwireCache[signal];
  const tMoverPoint key(point.x, point.y);
  const auto found = points.find(key);
  if (found != points.end())
    return found->second;
  std::vector<oWire*>& airwires = points[key];
  if (signal)
    signal->CollectAirwiresAt(point.x, point.y, airwires);
  return airwires;
}

void cMover::StretchAirwires(tPoint oldPoint, tPoint newPoint, oSignal* signal)
{
  if (!signal)
    return;
  for (oWire* airwire : GetAirwiresAt(signal, oldPoint)) {
    if (airwire->OneEnd() == oldPoint)
      ModifyObjectUndoable(airwire, [airwire, newPoint] { airwire->SetStart(newPoint); });
    else if (airwire->OtherEnd() == oldPoint)
      ModifyObjectUndoable(airwire, [airwire, newPoint] { airwire->SetEnd(newPoint); });
    m_stretchedWires.Insert(airwire);
  }
}

void cMover::ApplyOrthogonalResult(oAny* owner, const tOrthoResultMap& result)
{
  oSignal* signal = owner ? owner->ToSignal() : nullptr;
  oPolygon* polygon = owner ? owner->ToPolygon() : nullptr;
  if (polygon) {
    polygon->Redraw(IdentityTransformation, nullptr);
    polygon->SetCalculatedData(nullptr);
    polygon->Redraw(IdentityTransformation, nullptr);
  }
  tAirwiresByPoint remembered;
  std::vector<tPoint> newPoints;
  for (const auto& [object, segments] : result) {
    if (!segments.empty())
      continue;
    oWire* wire = object->ToWire();
    if (!wire || !wire->Parent())
      continue;
    if (signal)
      for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
        const std::vector<oWire*>& airwires = GetAirwiresAt(signal, end);
        if (!airwires.empty())
          remembered.emplace_back(tMoverPoint(end.x, end.y), airwires);
      }
    wire->RedrawBeforeChange(IdentityTransformation, nullptr);
    wire->Parent()->RemoveChild(wire, true);
  }
  for (const auto& [object, segments] : result) {
    if (segments.empty())
      continue;
    oWire* wire = object->ToWire();
    if (!wire) {
      if (object->ToVia())
        KELVO_ASSERT(false);
      continue;
    }
    const uint32_t marks = m_savedMarks.value(wire, 0);
    wire->SetFlags(marks);
    if (segments.size() == 1) {
      const tOrthoSegment& s = segments.front();
      const tPoint a(s.x1, s.y1), b(s.x2, s.y2);
      if (wire->GetEndAt(a) >= 0 && wire->GetEndAt(b) >= 0) {
        if (signal) {
          newPoints.push_back(wire->OneEnd());
          newPoints.push_back(wire->OtherEnd());
        }
        continue;
      }
    }
    std::vector<tOrthoSegment> course = segments;
    if (polygon && course.size() == 2 && course[1].x2 == course[0].x1 && course[1].y2 == course[0].y1)
      std::swap(course[0], course[1]);
    const tPoint oldFirst = wire->OneEnd(), oldSecond = wire->OtherEnd();
    const tOrthoSegment last = course.back();
    wire->RedrawBeforeChange(IdentityTransformation, nullptr);
    ModifyObjectUndoable(wire, [wire, last] {
      wire->x1 = last.x1;
      wire->y1 = last.y1;
      wire->x2 = last.x2;
      wire->y2 = last.y2;
    });
    if (signal) {
      newPoints.push_back(wire->OneEnd());
      newPoints.push_back(wire->OtherEnd());
      StretchAirwires(oldFirst, tPoint(last.x1, last.y1), signal);
      StretchAirwires(oldSecond, tPoint(last.x2, last.y2), signal);
    }
    oAny* before = wire;
    oAny* wireOwner = wire->Parent();
    for (std::size_t i = course.size() - 1; wireOwner && i-- > 0;) {
      const tOrthoSegment& s = course[i];
      oWire* added = new oWire(wireOwner);
      added->Set(s.x1, s.y1, s.x2, s.y2, wire->width, wire->layer, wire->style);
      added->SetFlags(marks);
      wireOwner->Add(added, before);
      before = added;
      if (signal) {
        newPoints.emplace_back(s.x1, s.y1);
        newPoints.emplace_back(s.x2, s.y2);
      }
    }
    wire->Redraw(IdentityTransformation, nullptr);
  }
  if (signal)
    ReattachAirwires(signal, remembered, newPoints);
}

void cMover::ReattachAirwires(oSignal* signal, const tAirwiresByPoint& remembered, const std::vector<tPoint>& newPoints)
{
  if (!signal || newPoints.empty())
    return;
  for (const auto& [key, airwires] : remembered) {
    const tPoint p(key.first, key.second);
    tPoint nearest = newPoints.front();
    double best = std::numeric_limits<double>::infinity();
    for (const tPoint candidate : newPoints) {
      const double distance = std::hypot(double(candidate.x) - p.x, double(candidate.y) - p.y);
      if (distance < best) {
        best = distance;
        nearest = candidate;
      }
    }
    for (oWire* airwire : airwires) {
      if (airwire->OneEnd() == p)
        ModifyObjectUndoable(airwire, [airwire, nearest] { airwire->SetStart(nearest); });
      else if (airwire->OtherEnd() == p)
        ModifyObjectUndoable(airwire, [airwire, nearest] { airwire->SetEnd(nearest); });
    }
  }
}

void cMover::AddAirwire(oSignal* signal, tPoint a, tPoint b)
{
  oWire* airwire = new oWire(signal);
  airwire->Set(a.x, a.y, b.x, b.y, 0, UnroutedLayer, 0);
  signal->Add(airwire);
}

void cMover::CollectStationaryConnections()
{
  const auto take = [this](oAny* object) {
    oSignal* signal = SignalOf(object);
    if (!signal)
      return;
    const cConnectivityGraph& graph = signal->GetConnectivityGraph();
    for (const tVertexPosition& point : graph.GetObjectConnectionPoints(object)) {
      std::vector<oAny*> found;
      graph.CollectObjectsAt(point.x, point.y, point.layer, found, false);
      const oWire* wire = object->ToWire();
      const int32_t endIndex = wire && !(wire->x1 == point.x && wire->y1 == point.y) ? 1 : 0;
      for (oAny* other : found) {
        if (other == object)
          continue;
        if (other->ToContact() && !other->GetOwnerElement())
          continue;
        if (IsObjectMoving(other))
          continue;
        m_stationaryConnections[signal].push_back({object, endIndex, point.x, point.y});
      }
    }
  };
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next()) {
    if (!IsObjectMoving(member))
      continue;
    if (oElement* element = member->ToElement()) {
      for (oAny* contact : element->GetContacts())
        take(contact);
    } else {
      take(member);
    }
  }
}

void cMover::AddDisconnectionAirwires()
{
  for (const auto& [signal, records] : m_stationaryConnections)
    for (const tStationaryConnection& record : records) {
      tPoint now;
      if (const oWire* wire = record.object->ToWire())
        now = wire->GetEndPoint(record.endIndex != 0);
      else if (record.object->ToVia() || record.object->ToContact())
        now = CenterOf(record.object);
      else
        continue;
      const tPoint was(record.x, record.y);
      if (now != was)
        AddAirwire(signal, was, now);
    }
}

void cMover::CollectConnectionGroups()
{
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next()) {
    oSignal* signal = SignalChildOwner(member);
    if (!signal || IsAirWireObject(member) || !IsObjectMoving(member))
      continue;
    std::vector<oAny*> group;
    signal->GetConnectivityGraph().GetObjectsConnectedTo(member, group, true);
    if (group.empty())
      continue;
    if (member->ToContact() || member->ToVia())
      group.push_back(member);
    m_connectionGroups.push_back(std::move(group));
  }
}

void cMover::AddConnectionGroupAirwires()
{
  for (const std::vector<oAny*>& group : m_connectionGroups) {
    if (group.size() < 2)
      continue;
    oAny* anchor = group.front();
    oSignal* signal = SignalOf(anchor);
    if (!signal)
      continue;
    const tPoint anchorPoint = CenterOf(anchor);
    const bool anchorMoving = IsObjectMoving(anchor);
    for (std::size_t i = 1; i < group.size(); ++i) {
      oAny* object = group[i];
      const tPoint point = CenterOf(object);
      if (SignalOf(object) == signal && point != anchorPoint && IsObjectMoving(object) != anchorMoving)
        AddAirwire(signal, anchorPoint, point);
    }
  }
}

void cMover::CollectPinContacts()
{
  for (oAny* object : m_rigid) {
    if (!object->ToInstance() && !object->ToModInst())
      continue;
    oSheet* sheet = object->GetSheet();
    if (!sheet)
      continue;
    const cBox box = object->GetBoundingBox();
    const auto match = [&](oAny* other) {
      if (other != object && box.Overlaps(other->GetBoundingBox()))
        MatchPinContacts(object, other);
    };
    ForEachChild(sheet->GetInstances(), match);
    ForEachChild(sheet->GetModInsts(), match);
  }
}

void cMover::MatchPinContacts(oAny* instance, oAny* other)
{
  const cTransformation placement = GetInstanceTransformation(instance);
  for (oAny* pin : GetInstancePins(instance)) {
    const tPoint at = placement.TransformPoint(CenterOf(pin));
    oAny* otherPin = GetInstancePinAt(other, at);
    if (!otherPin)
      continue;
    oSegment* segment = GetSegmentOfPin(instance, pin);
    if (segment && segment == GetSegmentOfPin(other, otherPin))
      m_pinContacts.push_back({segment, instance, pin, other, otherPin});
  }
}

void cMover::AddPinContactWires()
{
  for (const tPinContact& contact : m_pinContacts) {
    const tPoint a = PlacedPinPosition(contact.instance, contact.pin);
    const tPoint b = PlacedPinPosition(contact.otherInstance, contact.otherPin);
    if (a == b)
      continue;
    oWire* wire = new oWire(contact.segment);
    wire->Set(a.x, a.y, b.x, b.y, OptionVariables.netWireWidth, NetsLayer, 0);
    contact.segment->Add(wire);
    contact.segment->UpdateJunctionAt(a.x, a.y, 2, false);
    contact.segment->UpdateJunctionAt(b.x, b.y, 2, false);
  }
}

void cMover::RemoveDegenerateAirwires()
{
  for (oWire* airwire : m_stretchedWires) {
    oSignal* signal = SignalChildOwner(airwire);
    if (signal && airwire->OneEnd() == airwire->OtherEnd() && !signal->IsAirwireNeeded(airwire))
      signal->RemoveChild(airwire, false);
  }
  m_stretchedWires = {};
}

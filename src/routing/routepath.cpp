/*
 * Keeps a run of wires, vias and contacts of one signal as an ordered chain in which each wire's
 * OtherEnd meets the next object. Update sets this up: it orients the wires, then takes the end
 * points and the signal from the outer objects. ReplaceSubPath exchanges part of the chain and
 * makes the same exchange in the signal, so that path and board agree. Wires are turned through
 * TurnWireRound, which records the change in the drawing when the wire is part of one.
 */
#include "routing/routepath.h"

#include "kelvoassert.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <algorithm>

// The reports name the condition in the words the routing engine's callers know.
#define ROUTEPATH_ASSERT(condition, text) \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

namespace RoutePathDetail {

bool IsViaOrContact(const oAny* object)
{
  return object->ToVia() || object->ToContact();
}

void ReportUnchainable()
{
  ROUTEPATH_ASSERT(false, "false");
}

} // namespace RoutePathDetail

// The path copies the pointers, not the objects, and Update may turn the wires themselves:
// building a path can change the board.
cRoutePath::cRoutePath(const std::vector<oAny*>& list) : objects(list)
{
  for (oAny* Obj : objects)
    ROUTEPATH_ASSERT(Obj->ToWire() || Obj->ToVia() || Obj->ToContact(),
                     "Obj->ToWire() || Obj->ToVia() || Obj->ToContact()");
  Update();
}

cRoutePath::cRoutePath(const std::vector<oWire*>& wires) : objects(wires.begin(), wires.end())
{
  Update();
}

// Only the first pair may turn its first wire; from then on that wire is fixed by the pair before
// it, and just the second one can give way. Points must match exactly. A pair that does not meet
// is reported and the walk goes on.
void cRoutePath::Orient()
{
  for (size_t i = 1; i < objects.size(); ++i) {
    const bool firstPair = i == 1;
    oAny* Obj1 = objects[i - 1];
    oAny* Obj2 = objects[i];
    if (oWire* first = Obj1->ToWire()) {
      if (oWire* second = Obj2->ToWire()) {
        if (second->OneEnd() == first->OtherEnd())
          continue;
        if (second->OtherEnd() == first->OtherEnd())
          TurnWireRound(second);
        else if (firstPair && first->OneEnd() == second->OneEnd())
          TurnWireRound(first);
        else if (firstPair && second->OtherEnd() == first->OneEnd()) {
          // First wire (0,0) to (5,0), second (0,5) to (0,0): turning both gives (5,0) to (0,0) to
          // (0,5).
          TurnWireRound(first);
          TurnWireRound(second);
        } else
          RoutePathDetail::ReportUnchainable();
      } else if (RoutePathDetail::IsViaOrContact(Obj2)) {
        const tPoint position = GetFirstEnd(Obj2);
        if (first->OtherEnd() == position)
          continue;
        if (firstPair && first->OneEnd() == position)
          TurnWireRound(first);
        else
          RoutePathDetail::ReportUnchainable();
      } else {
        ROUTEPATH_ASSERT(false, "Obj2.ToVia() || Obj2.ToContact()");
      }
      continue;
    }
    if (!ROUTEPATH_ASSERT(RoutePathDetail::IsViaOrContact(Obj1), "Obj1.ToVia() || Obj1.ToContact()"))
      continue;
    // A via or contact has one position and no direction, so the wire after it may be turned at
    // any place in the list.
    if (oWire* second = Obj2->ToWire()) {
      const tPoint position = GetFirstEnd(Obj1);
      if (second->OneEnd() == position)
        continue;
      if (second->OtherEnd() == position)
        TurnWireRound(second);
      else
        RoutePathDetail::ReportUnchainable();
    } else {
      // Two neighbours without a wire between them are checked for their kind, not for their
      // position.
      ROUTEPATH_ASSERT(RoutePathDetail::IsViaOrContact(Obj2), "Obj2.ToVia() || Obj2.ToContact()");
    }
  }
}

// An empty path keeps its former ends and signal. Orienting comes first, because turning the first
// or last wire changes which of its points is the path's end.
void cRoutePath::Update()
{
  if (objects.empty())
    return;
  Orient();
  startPoint = GetFirstEnd(objects.front());
  endPoint = GetSecondEnd(objects.back());
  ROUTEPATH_ASSERT(objects.front()->Signal(), "front()->Signal()");
  theSignal = objects.front()->Signal();
}

// On a path that already has objects neither the order nor endPoint is worked out again, which
// fits a via placed at the current end.
void cRoutePath::AppendVia(oVia* Via)
{
  const bool wasEmpty = objects.empty();
  objects.push_back(Via);
  if (wasEmpty)
    Update();
  ROUTEPATH_ASSERT(Via->Signal() == theSignal, "Via->Signal() == theSignal");
}

// The run to replace reaches from the first to the last object of PathToDelete that is found here.
// In a path A B C D E, deleting B C D erases indexes 1 to 3 and puts the new objects between A and
// E. PathToAdd must already run in this path's direction, as nothing is oriented afterwards.
void cRoutePath::ReplaceSubPath(cRoutePath& PathToAdd, const cRoutePath& PathToDelete, bool updateEnds)
{
  // Done before anything else, so that a PathToAdd made up of zero-length wires counts as empty
  // further down.
  RemoveZeroLengthWires(PathToAdd);
  auto FirstDelPos = objects.end();
  for (oAny* object : PathToDelete.objects) {
    FirstDelPos = std::find(objects.begin(), objects.end(), object);
    if (FirstDelPos != objects.end())
      break;
  }
  if (!ROUTEPATH_ASSERT(FirstDelPos != objects.end(), "FirstDelPos != end()"))
    return;
  auto LastDelPos = objects.end();
  for (auto it = PathToDelete.objects.rbegin(); it != PathToDelete.objects.rend(); ++it) {
    LastDelPos = std::find(objects.begin(), objects.end(), *it);
    if (LastDelPos != objects.end())
      break;
  }
  if (!ROUTEPATH_ASSERT(LastDelPos != objects.end(), "LastDelPos != end()"))
    return;
  if (!ROUTEPATH_ASSERT(FirstDelPos <= LastDelPos, "FirstDelPos <= LastDelPos"))
    return;
  // Read before the erase makes the iterator invalid. The new objects take over the marks of the
  // first one replaced.
  const uint32_t flags = (*FirstDelPos)->GetFlags();
  const auto at = objects.erase(FirstDelPos, LastDelPos + 1);
  objects.insert(at, PathToAdd.objects.begin(), PathToAdd.objects.end());
  for (oAny* object : PathToAdd.objects)
    object->SetFlags(flags);
  // The signal must outlive the gap between taking the old run out and putting the new
  // one in: a signal left empty would otherwise go with its last wire.
  RemoveFromSignal(PathToDelete, !PathToAdd.empty());
  // Returns at once for an empty PathToAdd, before looking at theSignal, which may have gone with
  // its last object.
  AddObjectsToSignal(PathToAdd);
  if (updateEnds && !objects.empty()) {
    startPoint = GetFirstEnd(objects.front());
    endPoint = GetSecondEnd(objects.back());
  }
}

// Orient does the turning once the list is reversed. Wires (0,0)-(5,0) and (5,0)-(5,5) come out as
// (5,5)-(5,0) and (5,0)-(0,0). It has no pair to work on in a path of one object, so a single wire
// is turned directly.
void cRoutePath::Reverse()
{
  std::swap(startPoint, endPoint);
  if (objects.size() >= 2) {
    std::reverse(objects.begin(), objects.end());
    Orient();
  } else if (objects.size() == 1) {
    if (oWire* wire = objects.front()->ToWire())
      TurnWireRound(wire);
  }
}

namespace RoutePathDetail {

// The single wire of the signal other than the end wire at its point, if that is all
// that meets there.
oWire* FindContinuingWire(const oWire* endWire, tPoint point)
{
  tObjectList found;
  GetConnectedObjects(endWire, point, endWire->layer, found);
  // Two or more objects mean a branch, where no single continuation exists.
  if (found.size() != 1)
    return nullptr;
  return found.front()->ToWire();
}

} // namespace RoutePathDetail

// The wire found is turned so that its OtherEnd meets the path's start and it can go in front as
// it is. Although the method is const, this can change a wire of the board.
oWire* cRoutePath::GetWireBeforeStart() const
{
  if (!ROUTEPATH_ASSERT(!objects.empty(), "! Path.empty()"))
    return nullptr;
  if (!IsStraightWire(objects.front()))
    return nullptr;
  const oWire* first = objects.front()->ToWire();
  oWire* wire = RoutePathDetail::FindContinuingWire(first, first->OneEnd());
  // In a closed loop the neighbour is already part of the path; turning it would break the chain,
  // so it is returned as it lies.
  if (!wire || std::find(objects.begin(), objects.end(), wire) != objects.end())
    return wire;
  if (wire->OtherEnd() != first->OneEnd())
    TurnWireRound(wire);
  return wire;
}

// The mirror of GetWireBeforeStart: here the wire's OneEnd is brought to the path's end.
oWire* cRoutePath::GetWireAfterEnd() const
{
  if (!ROUTEPATH_ASSERT(!objects.empty(), "! Path.empty()"))
    return nullptr;
  if (!IsStraightWire(objects.back()))
    return nullptr;
  const oWire* last = objects.back()->ToWire();
  oWire* wire = RoutePathDetail::FindContinuingWire(last, last->OtherEnd());
  if (!wire || std::find(objects.begin(), objects.end(), wire) != objects.end())
    return wire;
  if (wire->OneEnd() != last->OtherEnd())
    TurnWireRound(wire);
  return wire;
}

bool cRoutePath::IsDiffPair() const
{
  return theSignal && theSignal->GetDiffPairPartner();
}

// The first wire decides, even if later wires lie on other layers. Without a wire just a single
// object has a layer: 17 for a pad, its own for an SMD, 18 for a via. An empty path, or a via next
// to a contact, gives 0.
int cRoutePath::GetLayer() const
{
  for (const oAny* object : objects)
    if (const oWire* wire = object->ToWire())
      return wire->layer;
  if (objects.size() != 1)
    return 0;
  const oAny* object = objects.front();
  if (object->ToPad())
    return 17;
  if (const oSmd* smd = object->ToSmd())
    return smd->GetLayer();
  if (object->ToVia())
    return 18;
  RoutePathDetail::ReportUnchainable();
  return 0;
}

int32_t cRoutePath::GetMaxWidth() const
{
  int32_t width = 0;
  for (const oAny* object : objects)
    if (const oWire* wire = object->ToWire())
      width = std::max(width, wire->width);
  return width;
}

bool cRoutePath::HasArc() const
{
  return std::any_of(objects.begin(), objects.end(), [](const oAny* object) {
    const oWire* wire = object->ToWire();
    return wire && wire->curve != 0;
  });
}

bool cRoutePath::HasVia() const
{
  return std::any_of(objects.begin(), objects.end(), [](const oAny* object) { return object->ToVia() != nullptr; });
}

// Appends, so wires the caller already holds in the list stay there.
void cRoutePath::GetWires(std::vector<oWire*>& wires) const
{
  for (oAny* object : objects)
    if (oWire* wire = object->ToWire())
      wires.push_back(wire);
}

void cRoutePath::AddObjectsToSignal(const cRoutePath& other)
{
  if (other.objects.empty() || !ROUTEPATH_ASSERT(theSignal, "theSignal"))
    return;
  for (oAny* object : other.objects) {
    theSignal->Add(object);
    object->Redraw(IdentityTransformation, nullptr);
  }
}

// The signal may disappear with its last object, so a caller who takes everything out must not use
// it afterwards.
void cRoutePath::RemoveObjectsFromSignal(const cRoutePath& other)
{
  RemoveFromSignal(other, false);
}

void cRoutePath::RemoveFromSignal(const cRoutePath& other, bool keepEmptySignal)
{
  if (other.objects.empty() || !ROUTEPATH_ASSERT(theSignal, "theSignal"))
    return;
  for (oAny* object : other.objects) {
    // Redrawn while the object still belongs to the signal; AddObjectsToSignal redraws after
    // adding for the same reason.
    object->Redraw(IdentityTransformation, nullptr);
    theSignal->RemoveChild(object, keepEmptySignal);
  }
}

// Deletes the wires outright, so they must not be in a signal yet. Vias and contacts stay. The
// predicate may delete because remove_if calls it exactly once for each element, and the erase
// then drops the leftover slots.
void cRoutePath::RemoveZeroLengthWires(cRoutePath& other)
{
  auto& list = other.objects;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](oAny* object) {
                              const oWire* wire = object->ToWire();
                              if (!wire || wire->OneEnd() != wire->OtherEnd())
                                return false;
                              delete wire;
                              return true;
                            }),
             list.end());
}

// The signal is marked along with the objects, so ClearFlags has to be called with the same bits
// when the mark has served.
void cRoutePath::SetFlags(uint32_t bits)
{
  for (oAny* object : objects)
    object->SetFlags(bits);
  if (theSignal)
    theSignal->SetFlags(bits);
}

void cRoutePath::ClearFlags(uint32_t bits)
{
  for (oAny* object : objects)
    object->ClearFlags(bits);
  // Marks left on the signal would be read by the next walk: a drag mark would pull the
  // whole signal into the next move, a push mark would make it look pushed.
  if (theSignal)
    theSignal->ClearFlags(bits);
}

// For objects that no signal holds. Clearing the list leaves the caller no dangling pointers in
// it.
void DeleteObjects(std::vector<oAny*>& list)
{
  for (oAny* object : list)
    delete object;
  list.clear();
}

// A wire listed in its owner is changed through the drawing, so that undo can turn it back. One
// that is not yet listed is simply reversed.
void TurnWireRound(oWire* wire)
{
  oDrawing* drawing = wire->IsListedInOwner() ? wire->GetOwnerDrawing() : nullptr;
  if (drawing)
    drawing->ModifyObject(wire, [wire] { wire->Reverse(); });
  else
    wire->Reverse();
}

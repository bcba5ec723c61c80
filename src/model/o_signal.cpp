/*
 * Keeps one signal of a board: its name, net class, hidden-airwires setting and child objects,
 * together with a connectivity graph that mirrors the children. Insert and Take change the child
 * list and the graph together and keep the back-references from contacts to their contact
 * references in step. Code that needs the graph reaches it through Graph(), which builds it on
 * first use for signals read from XML. The point queries, length measurements and airwire searches
 * mostly walk the child list directly, using layers 1 to 16 for copper and 19 for airwires.
 * Property edits and merges also send project events, so that other parts of the project can
 * follow them.
 */
#include "model/o_signal.h"

#include "UI/Inspector/PropertySet.h"
#include "checks/connectivitygraph.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "model/namecheck.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "commands/netstuff.h"
#include "geometry/geomutils.h"
#include "geometry/signaloverlap.h"
#include "model/boardconnections.h"
#include "model/loccache.h"
#include "model/o_multip.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include "output/camjob.h"

namespace SignalGraphDetail {
// Set while a signal makes a copy that gets children of its own: the duplicate made
// for it must not share the source's graph, or the copied children would enter it.
bool nextCopyGetsOwnGraph = false;

// Raises the flag for the time of one tree copy. The first Duplicate inside the scope consumes it,
// and the destructor lowers it in case no Duplicate ran, also when an exception leaves the scope.
// Copying a scope is forbidden because a second destructor would lower the flag too early.
class cOwnGraphScope
{
public:
  cOwnGraphScope() { nextCopyGetsOwnGraph = true; }
  ~cOwnGraphScope() { nextCopyGetsOwnGraph = false; }
  cOwnGraphScope(const cOwnGraphScope&) = delete;
  cOwnGraphScope& operator=(const cOwnGraphScope&) = delete;
};

// Gives null for a child that is no contact reference, so loops over mixed children can use the
// result as their filter.
oContact* ReferencedContact(const oAny* child)
{
  const oContactRef* reference = child->ToContactRef();
  return reference ? reference->GetContact() : nullptr;
}

// WriteXml indexes this table with 0 or 1, so the order must stay "no", "yes"; the null ends the
// list.
const char* const AirwiresHiddenNames[] = {"no", "yes", nullptr};
} // namespace SignalGraphDetail

using SignalGraphDetail::ReferencedContact;

namespace SignalQueryDetail {
// Wire ends and vias this close to a moved contact, by Manhattan distance, follow it.
constexpr int64_t SnapDistance = 160;

// The span packs two layers, each stored less one: the low four bits hold the first, the high four
// bits the last. So 0xF0 gives layers 1 to 16 and 0x30 gives 1 to 4. A span whose last layer lies
// below its first gives an empty set.
cLayerSet SpanLayers(uint8_t span)
{
  cLayerSet layers;
  const int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
  if (last >= first)
    layers.InsertRange(first, last);
  return layers;
}

// The wires attached to a contact in its package.
std::vector<const oWire*> ContactWires(const oContact* contact)
{
  std::vector<const oWire*> wires;
  if (const oContainer* attached = contact->GetAttachedWires())
    for (const oAny* item : attached->GetItems())
      if (const oWire* wire = item ? item->ToWire() : nullptr)
        wires.push_back(wire);
  return wires;
}
} // namespace SignalQueryDetail

using namespace SignalQueryDetail;

int64_t ManhattanDistance(tPoint a, tPoint b)
{
  // Widening to 64 bits before subtracting keeps coordinates at opposite ends of the 32-bit range
  // from overflowing.
  return std::llabs(int64_t(a.x) - b.x) + std::llabs(int64_t(a.y) - b.y);
}

int GetViaSpanLayer(uint8_t span, bool last)
{
  // Same packing as in SpanLayers: for 0x52 the first layer is 3 and the last is 6.
  return last ? (span >> 4) + 1 : (span & 0x0F) + 1;
}

oSignal::oSignal(oAny* owner) : oBounded(owner), m_graph(std::make_shared<cConnectivityGraph>()) {}

// Leaves m_graph null. Only Graph() may touch the pointer while m_graphPending is set, since it
// fills it in first.
oSignal::oSignal(oAny* owner, cGraphPending) : oBounded(owner), m_graphPending(true) {}

oSignal::~oSignal() = default;

// ---- Copies ----

oAny* oSignal::Duplicate() const
{
  if (SignalGraphDetail::nextCopyGetsOwnGraph) {
    // Lowered before the copy is made, so that only the first signal duplicated in a scope gets a
    // separate graph.
    SignalGraphDetail::nextCopyGetsOwnGraph = false;
    oSignal* copy = new oSignal(*this);
    // The copy constructor has just taken over the source's graph pointer. An empty graph replaces
    // it and counts as built, so children inserted into the copy are entered one by one.
    copy->m_graph = std::make_shared<cConnectivityGraph>();
    copy->m_graphPending = false;
    return copy;
  }
  // A copy shares the graph, so there must be one to share.
  Graph();
  return new oSignal(*this);
}

oAny* oSignal::DuplicateTree() const
{
  // The base class is expected to reach Duplicate() for this signal while the scope lives; the
  // flag is the only way to tell that call from a plain Duplicate().
  SignalGraphDetail::cOwnGraphScope scope;
  return oStructured::DuplicateTree();
}

oAny* oSignal::CopyTo(const cTransformation& transformation) const
{
  SignalGraphDetail::cOwnGraphScope scope;
  return oStructured::CopyTo(transformation);
}

bool oSignal::Equals(const oAny* other) const
{
  const oSignal* signal = other ? other->ToSignal() : nullptr;
  // The signal's own fields are compared before the base class is asked. The graph takes no part,
  // as it is derived from the children.
  return signal && signal->name == name && signal->netClass == netClass && signal->airwiresHidden == airwiresHidden &&
         oStructured::Equals(other);
}

void oSignal::Exchange(oAny* other)
{
  oSignal* signal = other ? other->ToSignal() : nullptr;
  // Null, an object that is no signal, and the signal itself all leave everything unchanged.
  if (!signal || signal == this)
    return;
  // Each graph goes with the children it was built from.
  Graph();
  signal->Graph();
  // Holds this signal's state, including a share of its graph, while the first assignment
  // overwrites it. Without it the second assignment would copy the other signal's values back to
  // itself.
  const oSignal saved(*this);
  // Moves fields, children, box and graph as one set. Leaving the graph behind would pair a child
  // list with a graph made from other objects.
  const auto assign = [](oSignal& target, const oSignal& source) {
    target.oAny::operator=(source);
    target.ShareChildrenOf(source);
    target.CopyBoxOf(source);
    target.name = source.name;
    target.netClass = source.netClass;
    target.airwiresHidden = source.airwiresHidden;
    target.m_graph = source.m_graph;
    target.m_graphPending = source.m_graphPending;
  };
  assign(*this, *signal);
  assign(*signal, saved);
}

// ---- Children ----

void oSignal::Insert(oAny* object, oAny* before)
{
  // The contact learns which reference points at it, so it can be traced back to its signal. Take
  // undoes this.
  if (oContact* contact = ReferencedContact(object))
    contact->SetContactRef(object);
  // An object appended to a signal that waits for its graph is entered with the rest;
  // one put in between would come earlier in the list than in the graph.
  if (!m_graphPending || before)
    Graph().AddObject(object);
  // The list changes last. If Graph() has to build first, it must not find the new object in the
  // list already, or AddObject would enter it a second time.
  oBounded::Insert(object, before);
}

// Undoes Insert in reverse: board and graph let go of the object while it is still a child, and
// the list gives it up last. A pending graph is built here with the object still in it, and the
// object is then removed.
oAny* oSignal::Take(oAny* object)
{
  if (oBoard* board = Parent() ? Parent()->ToBoard() : nullptr)
    board->ForgetOutlinePolygonOf(object);
  Graph().RemoveObject(object);
  // The back-reference is cleared only when it names this object; another reference to the same
  // contact may have taken it over since.
  if (oContact* contact = ReferencedContact(object))
    if (contact->GetContactRef() == object)
      contact->SetContactRef(nullptr);
  return oBounded::Take(object);
}

// Sets the back-references for the whole list. If two children refer to the same contact, the
// later one wins.
void oSignal::LinkContactRefs()
{
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oContact* contact = ReferencedContact(child))
      contact->SetContactRef(child);
}

// Counterpart of LinkContactRefs. Contacts whose back-reference names some other object are left
// alone.
void oSignal::UnlinkContactRefs()
{
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oContact* contact = ReferencedContact(child))
      if (contact->GetContactRef() == child)
        contact->SetContactRef(nullptr);
}

namespace SignalDetail {
// The innermost memo of the current thread, or null. Each thread has its own, so the map needs no
// lock.
thread_local oSignal::cContactRefsMemo* CurrentContactRefsMemo = nullptr;
} // namespace SignalDetail

// Memos nest: each remembers the one it covers and the destructor puts that back. They must
// therefore be destroyed in reverse order of creation, as local variables are.
oSignal::cContactRefsMemo::cContactRefsMemo() : m_outer(SignalDetail::CurrentContactRefsMemo)
{
  SignalDetail::CurrentContactRefsMemo = this;
}

oSignal::cContactRefsMemo::~cContactRefsMemo()
{
  SignalDetail::CurrentContactRefsMemo = m_outer;
}

// Answers from the current memo if there is one, else stops at the first contact reference found.
// A memo keeps its answer, yes or no, for as long as it lives, so contact references should not be
// added or removed under it.
bool oSignal::HasContactRefs() const
{
  cContactRefsMemo* memo = SignalDetail::CurrentContactRefsMemo;
  if (memo) {
    const auto known = memo->m_answers.find(this);
    if (known != memo->m_answers.end())
      return known->second;
  }
  bool found = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToContactRef()) {
      found = true;
      break;
    }
  if (memo)
    memo->m_answers.emplace(this, found);
  return found;
}

// Both element and contact must match by identity, not by name. The first match in list order is
// returned, null if there is none.
oAny* oSignal::FindContactRef(const oElement* element, const oContact* contact) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      if (reference->GetElement() == element && reference->GetContact() == contact)
        return child;
  return nullptr;
}

bool oSignal::IsInBoard() const
{
  // Looks the signal up in the board's list rather than checking its owner, because a signal can
  // still name a board that no longer lists it.
  return GetIndex() != 0;
}

// Position in the board's signal list, counted from 1, so the third signal gives 3. Zero is kept
// for a signal with no board or one its board doesn't list, which is what IsInBoard relies on.
int oSignal::GetIndex() const
{
  const oBoard* board = GetBoard();
  if (!board)
    return 0;
  int index = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next()) {
    ++index;
    if (signal == this)
      return index;
  }
  return 0;
}

bool oSignal::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that declines the signal is not shown its children. The result is true either way.
  if (visitor.Visit(this, transformation))
    oMultiple::Accept(visitor, transformation);
  return true;
}

bool oSignal::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                          uint8_t& outFlag)
{
  bool any = false;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next()) {
    // Polygons are left out, so a point on a polygon alone does not mark the signal.
    if (child->ToPolygon())
      continue;
    const cLayerSet own = layers;
    // The |= evaluates the call for each remaining child, so all hits are marked; a
    // short-circuiting || would stop marking after the first.
    any |= child->MarkAtPoint(x, y, own, selectedOnly, options, outFlag);
  }
  if (any)
    SetFlags(ofMarkedInside);
  return any;
}

// ---- Graph ----

cConnectivityGraph& oSignal::Graph() const
{
  // Works from const methods as well, since building the graph doesn't change what the signal
  // means. The objects are entered in list order, the same order that Insert gives when appending.
  if (m_graphPending) {
    // Kept only once it is whole: a failed allocation leaves it to be built again, not
    // a graph that lacks objects, or none.
    auto graph = std::make_shared<cConnectivityGraph>();
    for (cObjectListIterator it(const_cast<oSignal*>(this)->ChildList()); oAny* child = it.Current(); it.Next())
      graph->AddObject(child);
    m_graph = std::move(graph);
    m_graphPending = false;
  }
  return *m_graph;
}

void oSignal::AddToGraph(const oAny* object)
{
  Graph().AddObject(object);
}

bool oSignal::RemoveFromGraph(const oAny* object)
{
  return Graph().RemoveObject(object);
}

void oSignal::RebuildConnectivityGraph()
{
  // The graph object itself is kept and refilled, so a copy of the signal that shares it sees the
  // rebuilt content too.
  cConnectivityGraph& graph = Graph();
  graph.Reset();
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    graph.AddObject(child);
}

void oSignal::SetConnectivityGraphFrozen(bool frozen)
{
  Graph().SetFrozen(frozen);
}

bool oSignal::HasAirwireEndAt(int32_t x, int32_t y) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oWire* wire = child->ToWire();
    // GetEndAt gives the index of the end lying on the point, 0 or above, and a negative number if
    // neither does.
    if (wire && wire->IsAirWire() && wire->GetEndAt(x, y) >= 0)
      return true;
  }
  return false;
}

int oSignal::WireChanged(oWire* wire)
{
  return Graph().ObjectChanged(wire) ? 1 : 0;
}

// ---- Properties ----

bool oSignal::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkClass:
  case pkName: {
    // Beside a schematic the net check reserves ":" in signal names, so a name that
    // holds one is the hierarchical name of a net inside a module instance.
    oDrawing* partner = const_cast<oSignal*>(this)->GetPartnerDrawing(nullptr);
    // With a partner schematic, a name like "MOD1:CLK" can be neither renamed nor given another
    // class here. Without one, the colon has no special meaning.
    return !(partner && partner->GetSchematic()) || !name.contains(QLatin1Char(':'));
  }
  case pkAirwiresHidden:
    return true;
  default:
    // Any other property is up to the owner; a signal with no owner refuses it.
    return Parent() ? Parent()->CanChangeProperty(kind) : false;
  }
}

void oSignal::ChangeName(const QString& text)
{
  if (text == name)
    return;
  // The event is filled in before the change, while the old name is still known, and sent
  // afterwards, so receivers find the new name in place. Whether the new name is already taken is
  // not checked here; ApplyPaintRoller asks the owner first.
  cProjectEvent event(peSignalRenamed, this);
  event.text1 = name;
  event.text2 = text;
  ModifyObjectUndoable(this, [this, text] { SetName(text); });
  HandleEvent(event);
}

void oSignal::ChangeNetClass(int value)
{
  if (value == netClass)
    return;
  // The class is stored in one byte, so the value must lie within 0 to 255. ReadXmlSignal admits
  // only 0 to 15.
  ModifyObjectUndoable(this, [this, value] { netClass = uint8_t(value); });
  cProjectEvent event(peNetClassChanged, this);
  HandleEvent(event);
}

void oSignal::SetAirwiresHidden(bool on)
{
  ChangeFieldUndoable(this, airwiresHidden, on);
}

bool oSignal::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // The owner handles the record first. Airwire setting and class are applied before the name, so
  // they stay changed even if the user then declines to merge.
  bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkAirwiresHidden))
    SetAirwiresHidden(record.airwiresHidden);
  if (record.Take(pkClass))
    ChangeNetClass(record.netClass);
  // The signal's own name is no rename: it would ask to connect the signal to itself.
  if (record.Take(pkName) && record.name != name) {
    const QString newName = record.name;
    oAny* owner = Parent();
    // Three ways to go: a name the owner accepts is a plain rename; a name in use within a drawing
    // offers a merge; without a drawing only an error is shown.
    if (!owner || owner->AcceptsChild(this, newName)) {
      ChangeName(newName);
    } else if (GetOwnerDrawing()) {
      // Copied because the message and the merge need the old name, and the merge may change the
      // signal.
      const QString current = name;
      if (ShowMessage(mkWarning | mbYes | mbNo, TR("Connect %1 and %2?").arg(current, newName)) != mbYes)
        return false;
      // Starts as the requested name and is handed to ConnectSignals along with the two names to
      // join; afterwards it is the name this signal takes if it survived.
      QString joined = newName;
      oBoard* board = owner->ToBoard();
      if (board && ConnectSignals(board, newName + QLatin1Char(' ') + current, joined, true)) {
        // Merged away, the signal has nothing left to rename.
        if (IsInBoard())
          ChangeName(joined);
      } else {
        ShowError(TR("Could not merge nets %1 and %2.").arg(current, newName));
      }
      // Stays false after a successful merge as well: a true result means no name conflict arose.
      result = false;
    } else {
      ShowError(TR("Signal name '%1' already exists!\nUse the NAME command to combine signals.").arg(newName));
      result = false;
    }
  }
  return result;
}

QString oSignal::GetInfoText()
{
  // Stays empty when there is no drawing, no design rules or no class with this number; the number
  // itself is still shown.
  QString className;
  if (const oDrawing* drawing = GetOwnerDrawing())
    if (const cDesignRules* rules = drawing->GetDesignRules())
      if (netClass < rules->GetNetClassCount())
        className = rules->GetNetClassConst(netClass)->GetName();
  return TR("Signal: ") + name + TR(", Class: %1 %2").arg(netClass).arg(className);
}

void oSignal::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.name = name;
  record.airwiresHidden = airwiresHidden;
  record.netClass = netClass;
  for (int kind : {pkName, pkAirwiresHidden, pkClass})
    record.Mark(kind);
}

cLayerSet oSignal::GetSupportedProperties() const
{
  return cLayerSet{pkName, pkAirwiresHidden, pkClass, cLayerSet::BSEND};
}

cLayerSet oSignal::GetContextCommands() const
{
  // NAME, RATSNEST, RIPUP, SHOW.
  return cLayerSet{87, 117, 126, 134, cLayerSet::BSEND};
}

// ---- Merging ----

bool oSignal::MergeFrom(oSignal* other)
{
  // Suspend and resume are sent even if there is nothing to merge, so they always come as a pair.
  // The merge event follows the resume, so it is not sent while annotation is suspended.
  cProjectEvent suspend(peSuspendAnnotation, this);
  HandleEvent(suspend);
  bool merged = false;
  QString otherName;
  if (other && other != this) {
    // Read now, as the other signal leaves its owner before the event that reports its name.
    otherName = other->name;
    for (cObjectListIterator it(other->ChildList()); oAny* child = it.Current(); it.Next())
      MoveTo(child, this, true);
    // The other signal goes only after its children have moved, so they don't leave the board with
    // it.
    if (oAny* owner = other->Parent())
      owner->RemoveChild(other, false);
    NotifyChanged(nullptr);
    merged = true;
  }
  cProjectEvent resume(peResumeAnnotation, this);
  HandleEvent(resume);
  if (merged) {
    cProjectEvent event(peSignalsMerged, this);
    event.text1 = otherName;
    event.text2 = name;
    HandleEvent(event);
  }
  return merged;
}

// ---- Deleting children ----

int oSignal::DeleteChild(oAny* child, int single, bool wholePart)
{
  return CheckDeleteChild(child, single != 0);
}

// Counts groups of overlapping objects on copper layers 1 to 16 and airwire layer 19. A group
// counts once if it holds at least one object that is no polygon: groups {wire, via}, {polygon}
// and {contact reference} give 2. Airwires join groups too, so unrouted parts linked by airwires
// are one piece.
int oSignal::CountConnectedPieces()
{
  cLayerSet layers;
  layers.InsertRange(1, 16);
  layers.Insert(19);
  cBoardSignalConnections model;
  cSignalOverlapList list(this, layers, model);
  cOverlapGroup* groups = list.BuildGroups();
  int pieces = 0;
  for (const cOverlapGroup* group = groups; group; group = group->next)
    for (const cOverlapItem* item = group->items; item; item = item->next)
      if (item->object && !item->object->ToPolygon()) {
        ++pieces;
        break;
      }
  // The groups came from BuildGroups and have to be released here, before the model they were
  // built with goes out of scope.
  FreeOverlapGroups(groups, model);
  return pieces;
}

int oSignal::CheckDeleteChild(oAny* child, bool single)
{
  return DeleteChildren({child}, single);
}

int oSignal::DeleteChildren(const std::vector<oAny*>& children, bool single)
{
  // Results: 1 for done, including nothing to do, -1 for refused, and -2 when the user cancels the
  // whole group.
  if (children.empty())
    return 1;
  // Beside a schematic the netlist changes there; copper is only ripped up here.
  if (GetPartnerDrawing(nullptr) && HasContactRefs()) {
    int result = 1;
    // The loop goes on after a failure, so wires and vias that can be ripped up are, and a single
    // message covers the rest. Airwires, polygons and contact references can't be ripped up and
    // make the result -1.
    for (oAny* child : children) {
      bool rippedUp = false;
      if (oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
        rippedUp = wire->Ripup();
      else if (oVia* via = child->ToVia())
        rippedUp = via->Ripup();
      if (!rippedUp)
        result = -1;
    }
    if (result < 0)
      ShowError(TR("Can't backannotate this operation.\nPlease do this in the schematic!"));
    return result;
  }
  // This looks at the signal before anything is deleted: if it already falls into two or more
  // pieces, nothing is removed.
  if (CountConnectedPieces() >= 2) {
    QString text = TR("Deleting this object might cause the signal to be split into more\nthan two segments. Please "
                      "use Ratsnest to recalculate the airwires.");
    int buttons = mbOk;
    // Only a group deletion offers Cancel, since only there are further objects left to skip.
    if (!single) {
      text += TR("\n\nClick OK to skip deleting this object,\nCancel to cancel deleting the group.");
      buttons |= mbCancel;
    }
    return ShowMessage(mkError | buttons, text) == mbCancel ? -2 : -1;
  }
  // All of them go before the signal joins its wires and splits, which would change or
  // free children not yet removed.
  int result = 1;
  for (oAny* child : children)
    result = oAny::DeleteChild(child, 1, false);
  // Skipped when the last child has gone or the board no longer lists the signal. Otherwise wires
  // are joined first and the split works on the result.
  if (!Empty() && IsInBoard()) {
    cLayerSet all;
    all.InsertRange(0, 255);
    Optimize(all);
    if (oBoard* board = Parent() ? Parent()->ToBoard() : nullptr)
      board->SplitSignalAfterDeletion(this);
  }
  return result;
}

// ---- Attaching to a moved contact ----

void oSignal::SnapToPoint(int layer, int32_t x, int32_t y)
{
  // Builds a span in the packing SpanLayers reads. Layer 17 stands for a contact on all copper
  // layers and gives 0xF0, layers 1 to 16; layer 3 gives 0x22, layer 3 alone.
  const uint8_t span = layer == 17 ? 0xF0 : uint8_t(((layer - 1) << 4) | (layer - 1));
  // Collected up front because SnapWireEnds may remove a wire from the list being walked.
  std::vector<oWire*> wires;
  std::vector<oVia*> vias;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next()) {
    if (oWire* wire = child->ToWire())
      wires.push_back(wire);
    else if (oVia* via = child->ToVia())
      vias.push_back(via);
  }
  for (oWire* wire : wires)
    SnapWireEnds(wire, span, x, y);
  // With a contact on all copper layers the wires have been followed on each of them already, and
  // vias stay where they are.
  if (layer == 17)
    return;
  for (oVia* via : vias) {
    if (!via->SpansLayer(layer))
      continue;
    int32_t vx = 0, vy = 0;
    via->GetCenter(vx, vy);
    const int64_t distance = ManhattanDistance(tPoint(vx, vy), tPoint(x, y));
    // A via already on the point needs no move. At offset (100, 40) the distance is 140 and it
    // follows; at (100, 60) it is 160 and it stays.
    if (distance == 0 || distance >= SnapDistance)
      continue;
    ModifyObjectUndoable(via, [via, x, y] { via->SetCenter(x, y); });
    // Gathered afresh for each via, as earlier snapping may have removed wires and left the first
    // list with stale pointers.
    std::vector<oWire*> remaining;
    for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
      if (oWire* wire = child->ToWire())
        remaining.push_back(wire);
    // Now the via's whole span counts. With a contact on layer 1 and a via from 1 to 16, a wire on
    // layer 16 that ended at the via's old centre is equally close to the point and follows it.
    for (oWire* wire : remaining)
      SnapWireEnds(wire, via->GetSpan(), x, y);
  }
}

void oSignal::SnapWireEnds(oWire* wire, uint8_t span, int32_t x, int32_t y)
{
  const int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
  // Airwires take part whatever the span, since they connect across layers.
  if (!((wire->layer >= first && wire->layer <= last) || wire->layer == 19))
    return;
  bool moved = false;
  const tPoint point(x, y);
  // Both ends are tested, so a short wire can have both drawn to the point. Each move is undoable
  // by itself.
  for (int end = 0; end < 2; ++end) {
    const tPoint at = end == 0 ? wire->OneEnd() : wire->OtherEnd();
    const int64_t distance = ManhattanDistance(at, point);
    if (distance == 0 || distance >= SnapDistance)
      continue;
    if (end == 0)
      ModifyObjectUndoable(wire, [wire, point] { wire->SetStart(point); });
    else
      ModifyObjectUndoable(wire, [wire, point] { wire->SetEnd(point); });
    moved = true;
  }
  // Done after both ends are settled, and only if this call moved one; a wire that was empty
  // before is left alone.
  if (moved && wire->Empty())
    RemoveChild(wire, true);
}

bool oSignal::RemoveAirwires()
{
  std::vector<oWire*> airwires;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && wire->layer == 19)
      airwires.push_back(wire);
  for (oWire* wire : airwires) {
    // Redrawn while the wire still belongs to the signal. The list was collected first, so that
    // removing wires doesn't disturb the walk.
    wire->Redraw(IdentityTransformation, nullptr);
    RemoveChild(wire, false);
  }
  return !airwires.empty();
}

// ---- Queries at a point ----

oContact* oSignal::FindContactAt(int32_t x, int32_t y, const cLayerSet& layers) const
{
  // With a location cache active, the walk goes on past the first hit so that all contacts are
  // entered; without one it stops there. The result is the first match either way.
  cLocationCache* cache = cLocationCache::Current();
  oContact* found = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    oContact* contact = ReferencedContact(child);
    if (!contact)
      continue;
    int32_t cx = 0, cy = 0;
    contact->GetCenter(cx, cy);
    const int layer = contact->GetLayer();
    if (cache)
      cache->AddLocation(cx, cy, layer);
    if (found || cx != x || cy != y)
      continue;
    // The centre must match exactly. A contact on layer 17 fits any layer, and a query that
    // includes airwire layer 19 accepts a contact on any layer.
    if (layer == 17 || layers.Contains(layer) || layers.Contains(19)) {
      found = contact;
      if (!cache)
        break;
    }
  }
  return found;
}

bool oSignal::HasConnectionAt(int32_t x, int32_t y, int layer, int flag) const
{
  if (flag)
    return false;
  cLocationCache* cache = cLocationCache::Current();
  // A cache filled for this signal answers without walking the children, which pays off when many
  // points are queried in a row.
  if (cache && cache->IsFor(this))
    return cache->HasLocation(x, y, layer);
  return FindContactAt(x, y, cLayerSet{layer}) != nullptr;
}

bool oSignal::IsPointLocked(int32_t x, int32_t y, int layer, bool ignoreContacts)
{
  if (!ignoreContacts) {
    if (cLocationCache* cache = cLocationCache::Current())
      cache->IsFor(this);
    // A contact on the point counts as locked whether or not the object itself is, unless the
    // caller asked to ignore contacts.
    if (FindContactAt(x, y, cLayerSet{layer}))
      return true;
  }
  const auto lockedAt = [this, x, y](int on) {
    std::vector<oAny*> objects;
    Graph().CollectObjectsAt(x, y, on, objects);
    for (const oAny* object : objects)
      if (object->IsLocked())
        return true;
    return false;
  };
  // An airwire has no copper layer of its own, so a locked object on any of the 16 copper layers
  // holds the point.
  if (layer == 19) {
    for (int copper = 1; copper <= 16; ++copper)
      if (lockedAt(copper))
        return true;
    return false;
  }
  return lockedAt(layer);
}

oAny* oSignal::FindRouteObjectAt(int32_t x, int32_t y, const cLayerSet& layers) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (const oWire* wire = child->ToWire()) {
      // A wire is hit anywhere along its length, a via only exactly at its centre. The first hit
      // in list order wins.
      if (layers.Contains(wire->layer) && IsPointOnSegment(x, y, wire->x1, wire->y1, wire->x2, wire->y2))
        return child;
    } else if (const oVia* via = child->ToVia()) {
      int32_t vx = 0, vy = 0;
      via->GetCenter(vx, vy);
      if (vx == x && vy == y && (SpanLayers(via->GetSpan()) & layers).Any())
        return child;
    }
  }
  return nullptr;
}

cLayerSet oSignal::GetLayersAt(int32_t x, int32_t y) const
{
  cLayerSet layers;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (const oContact* contact = ReferencedContact(child)) {
      int32_t cx = 0, cy = 0;
      contact->GetCenter(cx, cy);
      if (cx != x || cy != y)
        continue;
      // A contact on layer 17 stands for all copper. A contact on layer 1 and a via with span 0x30
      // on the same point give layers 1 to 4 together.
      if (contact->GetLayer() == 17)
        layers.InsertRange(1, 16);
      else
        layers.Insert(contact->GetLayer());
    } else if (const oVia* via = child->ToVia()) {
      int32_t vx = 0, vy = 0;
      via->GetCenter(vx, vy);
      if (vx == x && vy == y)
        layers |= SpanLayers(via->GetSpan());
    } else if (const oWire* wire = child->ToWire()) {
      // Only copper wires that end on the point count; one that merely passes through adds no
      // layer.
      if (wire->layer >= 1 && wire->layer <= 16 && wire->GetEndAt(x, y) >= 0)
        layers.Insert(wire->layer);
    }
  }
  return layers;
}

void oSignal::MarkConnectionPoints(cPointTable& table, const cLayerSet& layers) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (const oVia* via = child->ToVia()) {
      int32_t vx = 0, vy = 0;
      via->GetCenter(vx, vy);
      table.MarkUsedAt(vx, vy, SpanLayers(via->GetSpan()) & layers);
    } else if (const oContact* contact = ReferencedContact(child)) {
      int32_t cx = 0, cy = 0;
      contact->GetCenter(cx, cy);
      if (contact->GetLayer() == 17)
        table.MarkUsedAt(cx, cy, layers);
      else if (layers.Contains(contact->GetLayer()))
        table.MarkUsedAt(cx, cy, cLayerSet{contact->GetLayer()});
      // The ends of the contact's package wires are marked too, each on the wire's own layer, even
      // if that layer is not in the requested set.
      for (const oWire* wire : ContactWires(contact))
        for (const tPoint& end : wire->GetEndPoints())
          table.MarkUsedAt(end.x, end.y, cLayerSet{wire->layer});
    }
  }
}

void oSignal::CollectConnectionPoints(cPointTable& table, const cLayerSet& layers)
{
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next()) {
    if (oWire* wire = child->ToWire()) {
      if (!layers.Contains(wire->layer))
        continue;
      table.Add(wire->x1, wire->y1, wire->layer, wire);
      table.Add(wire->x2, wire->y2, wire->layer, wire);
    } else if (oVia* via = child->ToVia()) {
      int32_t vx = 0, vy = 0;
      via->GetCenter(vx, vy);
      // A via is entered under layer 18, and its span tells which copper layers it joins. Vias and
      // contacts are entered whatever layers holds; only wires are filtered.
      table.Add(vx, vy, 18, via, 0, via->GetSpan());
    } else if (const oContact* contact = ReferencedContact(child)) {
      int32_t cx = 0, cy = 0;
      contact->GetCenter(cx, cy);
      table.Add(cx, cy, contact->GetLayer(), child);
      // Package wires belong to the contact, not to this signal, so their ends are entered with
      // the contact reference as their object.
      for (const oWire* wire : ContactWires(contact))
        for (const tPoint& end : wire->GetEndPoints())
          table.Add(end.x, end.y, wire->layer, child);
    }
  }
}

// ---- Airwires ----

void oSignal::CollectAirwiresAt(int32_t x, int32_t y, std::vector<oWire*>& airwires) const
{
  // Hits are appended; what the caller already has in the vector stays.
  for (oWire* wire : Airwires())
    if (wire->GetEndAt(x, y) >= 0)
      airwires.push_back(wire);
}

bool oSignal::HasAirwireAt(int32_t x, int32_t y) const
{
  std::vector<oWire*> airwires;
  CollectAirwiresAt(x, y, airwires);
  return !airwires.empty();
}

bool oSignal::HasAirwires() const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (IsAirWireObject(child))
      return true;
  return false;
}

int oSignal::CountAirwires() const
{
  return int(Airwires().size());
}

oWire* oSignal::FindNearestAirwire(int32_t x, int32_t y) const
{
  oWire* nearest = nullptr;
  // Also the search limit: airwires at this distance or farther are not found, and the result may
  // be null. Among equally near ones the first is kept.
  int64_t best = 640000000;
  for (oWire* wire : Airwires()) {
    const int64_t distance = wire->GetDistanceTo(x, y);
    if (distance < best) {
      best = distance;
      nearest = wire;
    }
  }
  return nearest;
}

bool oSignal::IsAirwireNeeded(const oWire* wire) const
{
  // Only an airwire of this signal with both ends on one point is in doubt, as it can join nothing
  // but layers there, and the graph decides. Anything else, null included, counts as needed.
  if (wire && wire->IsAirWire() && wire->Parent() == this && wire->x1 == wire->x2 && wire->y1 == wire->y2)
    return Graph().NeedsLayerAirwire(wire);
  return true;
}

oWire* oSignal::FindAirwireFor(const oAny* object) const
{
  const oWire* routed = object ? object->ToWire() : nullptr;
  if (!object || (routed && routed->IsAirWire()))
    return nullptr;
  const std::vector<oWire*> airwires = Airwires();
  const auto firstAirwireAt = [&airwires](const tVertexPosition& key) -> oWire* {
    for (oWire* wire : airwires)
      if (wire->GetEndAt(key.x, key.y) >= 0)
        return wire;
    return nullptr;
  };
  const cConnectivityGraph& graph = Graph();
  const std::vector<tVertexPosition> keys = graph.GetGraphPositions(object, true);
  std::vector<oWire*> found;
  for (const tVertexPosition& key : keys) {
    // Searches the graph outward from one position of the object to a node where an airwire ends.
    // The last node of the path is that place, so firstAirwireAt finds a wire there.
    const std::vector<tVertexPosition> path =
      graph.FindShortestPath(key, [&](const tVertexPosition& node) { return firstAirwireAt(node) != nullptr; });
    if (path.empty())
      continue;
    found.push_back(firstAirwireAt(path.back()));
    // For a via or contact one reachable airwire is enough. A routed wire goes on, since its ends
    // may lead to different airwires, and the nearest is chosen below.
    if (!routed)
      break;
  }
  if (found.empty())
    return nullptr;
  if (!routed)
    return found.front();
  oWire* best = nullptr;
  int64_t bestDistance = 0;
  for (const tPoint& end : routed->GetEndPoints())
    for (oWire* airwire : found)
      for (const tPoint& other : airwire->GetEndPoints()) {
        // Converting to double before subtracting avoids overflow. The result is cut to whole
        // units, so 10.2 and 10.9 tie and the airwire found earlier stays.
        const int64_t distance = int64_t(std::hypot(double(end.x) - other.x, double(end.y) - other.y));
        if (!best || distance < bestDistance) {
          best = airwire;
          bestDistance = distance;
        }
      }
  return best;
}

// ---- Lengths ----

int oSignal::CountContactRefs() const
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    count += child->ToContactRef() ? 1 : 0;
  return count;
}

int oSignal::CountVias() const
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    count += child->ToVia() ? 1 : 0;
  return count;
}

double oSignal::GetRoutedLength() const
{
  double length = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
      length += wire->GetLength();
  return length;
}

double oSignal::GetAirwireLength() const
{
  double length = 0;
  for (const oWire* wire : Airwires())
    length += wire->GetLength();
  return length;
}

// Adds up the copper joined to one wire in both directions until contacts are reached. With wires
// of 5 and 7 at the two ends of one of 10, the result is 22. All branches are summed, not just the
// longest path.
double oSignal::MeasureSegment(oAny* object)
{
  oWire* wire = object ? object->ToWire() : nullptr;
  if (!wire) {
    ShowError(TR("Internal error while measuring a segment (%1).").arg(object ? object->GetTypeName() : QString()));
    return 0;
  }
  // Marks left by an earlier walk would hide objects from this one. The starting wire is marked
  // next so that it is not counted again from its own ends.
  ClearFlagsRecursive(ofVisited);
  ClearFlags(ofVisited);
  wire->SetFlags(ofVisited);
  const cLayerSet own{wire->layer};
  const double length = wire->GetLength() + MeasureFrom(wire->x1, wire->y1, own) + MeasureFrom(wire->x2, wire->y2, own);
  // The mark is the one every connectivity walk uses: none may be left behind.
  ClearFlagsRecursive(ofVisited);
  return length;
}

double oSignal::MeasureFrom(int32_t x, int32_t y, const cLayerSet& layers)
{
  // A contact ends the segment, so wires beyond it are not included.
  if (FindContactAt(x, y, layers))
    return 0;
  double length = 0;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next()) {
    if (child->HasFlags(ofVisited))
      continue;
    if (oWire* wire = child->ToWire()) {
      const int end = wire->GetEndAt(x, y);
      if (!layers.Contains(wire->layer) || end < 0)
        continue;
      // Marked before the recursion; in a closed loop the walk would otherwise come back to this
      // wire without end.
      wire->SetFlags(ofVisited);
      const tPoint other = end == 0 ? wire->OtherEnd() : wire->OneEnd();
      length += wire->GetLength() + MeasureFrom(other.x, other.y, cLayerSet{wire->layer});
    } else if (oVia* via = child->ToVia()) {
      int32_t vx = 0, vy = 0;
      via->GetCenter(vx, vy);
      const cLayerSet spanned = SpanLayers(via->GetSpan());
      if (vx != x || vy != y || !(spanned & layers).Any())
        continue;
      via->SetFlags(ofVisited);
      // A via adds no length itself. The walk goes on from the same point with all layers it
      // spans, so a wire on layer 1 can continue on layer 16.
      length += MeasureFrom(x, y, spanned);
    }
  }
  return length;
}

oSignal* oSignal::GetDiffPairPartner() const
{
  // The name must end in "_P" or "_N", in capitals. For "CLK_P" the last letter is swapped and
  // "CLK_N" is looked for on the board.
  static const QRegularExpression pair(QStringLiteral("_[PN]$"));
  if (!pair.match(name).hasMatch())
    return nullptr;
  QString partnerName = name;
  const int letter = partnerName.size() - 1;
  partnerName[letter] = partnerName[letter] == QLatin1Char('P') ? QLatin1Char('N') : QLatin1Char('P');
  const oBoard* board = Parent() ? Parent()->ToBoard() : nullptr;
  if (!board)
    return nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (oSignal* signal = entry->ToSignal(); signal && signal->name == partnerName)
      return signal->netClass == netClass ? signal : nullptr;
  return nullptr;
}

std::vector<oWire*> oSignal::Airwires() const
{
  // A fresh list on each call, so callers can go through it without holding an iterator on the
  // children. The pointers are not owned.
  std::vector<oWire*> airwires;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && wire->IsAirWire())
      airwires.push_back(wire);
  return airwires;
}

// ---- Polygons ----

bool oSignal::CalculatePolygons(bool calculate, uint32_t flagMask, bool recalculateExisting,
                                const cTransformation& context, bool redraw)
{
  const cDrawingSettings* settings = GetDrawingSettings();
  std::vector<oPolygon*> polygons;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oPolygon* polygon = child->ToPolygon())
      polygons.push_back(polygon);
  for (oPolygon* polygon : polygons) {
    if (polygon->pour == ppCutout)
      continue;
    // A mask of 0 takes all polygons. Otherwise the signal must carry one of the flags, or the
    // caller wants existing results renewed and this polygon has one. The test has to come before
    // the old result is dropped below.
    if (flagMask != 0 && !(GetFlags() & flagMask) && !(recalculateExisting && polygon->IsCalculated()))
      continue;
    if (redraw)
      polygon->Redraw(IdentityTransformation, nullptr);
    // With calculate off this is the whole job: the polygon loses its computed fill.
    polygon->SetCalculatedData(nullptr);
    if (calculate) {
      if (CamOutputLayersOnly && settings) {
        int layer = polygon->layer;
        // In a mirrored context the polygon comes out on the opposite layer, so visibility is
        // tested for that one.
        if (context.rotation.IsMirrored())
          layer = settings->GetLayerInfo().mirror[layer & 0xFF];
        if (!settings->GetLayerInfo().IsShown(layer))
          continue;
      }
      // The first failure ends the run. Polygons handled before it keep their new result, later
      // ones are not touched.
      if (!polygon->Calculate(context, true).contours || !polygon->IsCalculated()) {
        ShowError(TR("Error while processing polygons!"));
        return false;
      }
    }
    if (redraw)
      polygon->Redraw(IdentityTransformation, nullptr);
  }
  return true;
}

// ---- XML ----

void oSignal::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<signal" << XmlStringAttribute("name", name, QStringLiteral(""))
         << XmlIntAttributeDefault("class", netClass, 0)
         << XmlEnumAttributeFromTable("airwireshidden", airwiresHidden ? 1 : 0,
                                      SignalGraphDetail::AirwiresHiddenNames, 0)
         << ">\n";
  // Written in list order, so reading the file back restores the order of the children.
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    child->WriteXml(writer);
  writer << "</signal>\n";
}

oSignal* oSignal::ReadXmlSignal(cXmlReadContext& reader, oAny* board)
{
  // Most signals of a board are never asked about before they change; their graphs
  // are built when one is.
  auto* signal = new oSignal(board, cGraphPending());
  // The handler reports two things: valid says whether the value could be read, and the return
  // value whether the attribute is known at all. A rejected value leaves the default in place.
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (IsXmlName(attribute, "name")) {
      QString text;
      valid = ParseXmlObjectName(value, text, ncmPlain);
      if (valid)
        signal->SetName(text);
    } else if (IsXmlName(attribute, "class")) {
      int number = 0;
      valid = ParseXmlInt(value, number) && number >= 0 && number <= 15;
      if (valid)
        signal->netClass = uint8_t(number);
    } else if (IsXmlName(attribute, "airwireshidden")) {
      bool on = false;
      valid = ParseXmlBool(value, on);
      if (valid)
        signal->airwiresHidden = on;
    } else {
      return false;
    }
    return true;
  });
  // The children are read into the signal before it joins the board, so a faulty signal can be
  // deleted whole without ever having been listed.
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (IsXmlName(tag, "wire"))
      oWire::ReadXmlWire(reader, signal);
    else if (IsXmlName(tag, "via"))
      ReadXmlVia(reader, signal);
    else if (IsXmlName(tag, "contactref"))
      ReadXmlContactRef(reader, signal);
    else if (IsXmlName(tag, "polygon"))
      ReadXmlPolygon(reader, signal);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  if (reader.hasError()) {
    delete signal;
    return nullptr;
  }
  cXmlNameIndex& signalNames = reader.GetSignalNames();
  // Catches a missing name as well as one that could not be parsed, as both leave it empty.
  if (signal->name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    delete signal;
    return nullptr;
  }
  if (signalNames.Find(signal->name) >= 0) {
    reader.ReportXmlRedefinition(signal->name);
    delete signal;
    return nullptr;
  }
  // Without a board the signal is not inserted anywhere, and the caller is left holding it.
  if (board)
    board->Insert(signal);
  // Recorded only for accepted signals, so a rejected one does not block its name for a later
  // signal.
  signalNames.Add(signal->name);
  return signal;
}

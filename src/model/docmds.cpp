// The drawing's edit operations inside undo steps, its selection, and the layer index
// and board locators that the edit operations keep current.

#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"

#include "Document/DocumentSelection.h"
#include "Document/Observer.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "geometry/decomposer.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/parsexml.h"

#include <QSet>
#include <algorithm>
#include <cstring>

namespace DrawingEdits {

// Whether the log keeps what an edit hands it: outside a recording step nothing does.
bool Records(const cUndoHandler* log)
{
  return log->IsRecording() && log->GetActiveCount() > 0;
}

// An owner that stands on its own: never removed because a removal emptied it.
bool IsStandingOwner(oAny* owner)
{
  return owner->ToSchematic() || owner->ToEditable() || owner->ToModule() || owner->ToDrawing();
}

// Calls the function for each child of the object. As a template it makes no call through
// a function object, which the index rebuild, visiting every object of the board, feels.
template <typename Call>
void ForEachChildInline(oAny* object, Call&& call)
{
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      call(child);
}

void ForEachChildOf(oAny* object, const std::function<void(oAny*)>& call)
{
  ForEachChildInline(object, call);
}

// Keeps the current element context for the time an element's objects are entered.
class cElementContextScope
{
public:
  cElementContextScope(cDrawingSettings& settings, oAny* element)
      : m_settings(settings), m_saved(settings.currentObject)
  {
    settings.currentObject = element;
  }
  ~cElementContextScope() { m_settings.currentObject = m_saved; }
  cElementContextScope(const cElementContextScope&) = delete;
  cElementContextScope& operator=(const cElementContextScope&) = delete;

private:
  cDrawingSettings& m_settings;
  oAny* m_saved;
};

// Finds whether anything reached from an object is selected; stops at the first.
class cSelectionDecomposer : public cDecomposer
{
public:
  explicit cSelectionDecomposer(const oDrawing* drawing) : drawing(drawing) {}
  bool Visit(oAny* object, const cTransformation&) override
  {
    found = found || drawing->IsObjectSelected(object);
    return !found;
  }

  const oDrawing* drawing;
  bool found = false;
};

// Calls the function for every contact of an element's package that belongs to a
// signal, with that signal.
void ForEachSignalContact(oAny* object, const std::function<void(oSignal*, oAny*)>& call)
{
  if (oElement* element = object->ToElement())
    if (oPackage* placed = element->GetPlacedPackage())
      ForEachSignalContact(placed, call);
  ForEachChildOf(object, [&call](oAny* child) {
    if (child->ToContact()) {
      if (oSignal* signal = child->Signal())
        call(signal, child);
      return;
    }
    ForEachSignalContact(child, call);
  });
}

// Takes the object's connection points out of its signals' graphs before a change;
// true when anything was taken out.
bool TakeOutOfSignalGraphs(oAny* object)
{
  bool taken = false;
  if (object->ToElement()) {
    ForEachSignalContact(object, [&taken](oSignal* signal, oAny* contact) {
      taken = signal->RemoveFromGraph(contact) || taken;
    });
  } else if (oSignal* signal = object->Parent() ? object->Parent()->ToSignal() : nullptr) {
    taken = signal->RemoveFromGraph(object);
  }
  return taken;
}

void PutIntoSignalGraphs(oAny* object)
{
  if (object->ToElement())
    ForEachSignalContact(object, [](oSignal* signal, oAny* contact) { signal->AddToGraph(contact); });
  else if (oSignal* signal = object->Parent() ? object->Parent()->ToSignal() : nullptr)
    signal->AddToGraph(object);
}

} // namespace DrawingEdits

// ---- Undo steps ----

oDrawing* oDrawing::GetPartner() const
{
  return const_cast<oDrawing*>(this)->GetPartnerDrawing(nullptr);
}

cUndoHandler* oDrawing::GetWindowUndoHandler() const
{
  return m_window ? &m_window->GetUndoHandler() : nullptr;
}

void oDrawing::BeginUndoStep(const QString& description)
{
  if (m_window)
    m_window->GetUndoHandler().BeginStep(description, true);
}

void oDrawing::JoinUndoStep(const QString& description)
{
  if (m_window)
    m_window->GetUndoHandler().JoinStep(description, true);
}

namespace DrawingEdits {

// Stored coordinates are valid within 2000 mm of the origin; the readers refuse others.
constexpr int32_t DrawingAreaLimit = 640000000;

bool InDrawingArea(int64_t value)
{
  return value >= -DrawingAreaLimit && value <= DrawingAreaLimit;
}

// A point of the object, as its file would hold it, that lies beyond the drawing area.
// Only an object whose box leaves the area is written out to find it.
bool FindPointBeyondDrawingArea(const oAny* object, tPoint& point)
{
  const cBox box = object->GetBoundingBox();
  if (box.left > box.right || box.bottom > box.top ||
      (InDrawingArea(box.left) && InDrawingArea(box.right) && InDrawingArea(box.bottom) && InDrawingArea(box.top)))
    return false;
  cXmlWriter::tCoordinateRecord written;
  {
    QString text;
    cXmlWriter writer(&text);
    writer.RecordCoordinates(&written);
    object->WriteXml(writer);
  }
  // Coordinates come as x and y of one suffix ("x1" with "y1"), the x first.
  const auto axis = [](const char* name) { return name && (*name == 'x' || *name == 'y') ? *name : '\0'; };
  for (size_t i = 0; i < written.size(); ++i) {
    const auto [name, value] = written[i];
    if (!axis(name) || InDrawingArea(value))
      continue;
    const char other = axis(name) == 'x' ? 'y' : 'x';
    int32_t partner = 0;
    for (size_t k = 0; k < written.size(); ++k)
      if (axis(written[k].first) == other && std::strcmp(written[k].first + 1, name + 1) == 0 &&
          (axis(name) == 'x' ? k > i : k < i)) {
        partner = written[k].second;
        if (axis(name) == 'x')
          break;
      }
    point = axis(name) == 'x' ? tPoint{value, partner} : tPoint{partner, value};
    return true;
  }
  return false;
}

// The first object that the open step of the log inserted or changed and that now holds
// a point beyond the drawing area.
bool FindStepPointBeyondDrawingArea(const cUndoHandler& log, tPoint& point)
{
  const cUndoStep* step = log.IsRecording() ? log.GetCurrentStep() : nullptr;
  if (!step)
    return false;
  QSet<const oAny*> seen;
  for (const cUndoEvent* event : step->events) {
    const oAny* object = event->kind == cUndoEvent::Inserted  ? event->first
                         : event->kind == cUndoEvent::Changed ? event->second
                                                              : nullptr;
    if (!object || object->ToDrawing() || object->ToLayer() || seen.contains(object))
      continue;
    seen.insert(object);
    // What the step took out again lives in its event, not in the drawing.
    if (!object->IsListedInOwner())
      continue;
    if (FindPointBeyondDrawingArea(object, point))
      return true;
  }
  return false;
}

} // namespace DrawingEdits

bool oDrawing::RefuseStepBeyondDrawingArea(cUndoHandler& log)
{
  tPoint point;
  cUndoHandler* partner = log.GetPartner();
  const bool here = DrawingEdits::FindStepPointBeyondDrawingArea(log, point);
  if (!here && !(partner && partner->IsRecording() && DrawingEdits::FindStepPointBeyondDrawingArea(*partner, point)))
    return false;
  // The whole step goes back: a file with such a point would not read back as written.
  if (partner && partner->IsRecording())
    partner->UndoOpenEventsAfter(0);
  log.UndoOpenEventsAfter(0);
  const cGridSnap& grid = m_settings.GetGridSnap();
  ShowError(TR("Coordinates %1 are out of range!\n\nMaximum allowed range is +/-%2 %3")
              .arg(grid.FormatPoint(point.x, point.y, 0), grid.FormatUnitValue(DrawingEdits::DrawingAreaLimit),
                   QString::fromLatin1(grid.GetUnitName())));
  return true;
}

void oDrawing::EndUndoStep(int mode)
{
  if (!m_window)
    return;
  cUndoHandler& log = m_window->GetUndoHandler();
  if (mode == 0)
    FlushGroupRemovals();
  if (log.GetRecordingLevel() == 1) {
    if (mode == 0)
      RefuseStepBeyondDrawingArea(log);
    NotifyObservers(mode);
  }
  log.EndStep(true);
}

void oDrawing::NotifyObservers(int mode)
{
  if (mode != 0 && mode != 1)
    return;
  oDrawing* partner = GetPartner();
  for (oDrawing* drawing : {this, partner}) {
    if (!drawing || !drawing->m_observers)
      continue;
    if (mode == 0)
      drawing->m_observers->NotifyStepDone();
    else
      drawing->m_observers->NotifyStepUndone();
  }
}

void oDrawing::NotifyObserversOfObject(const cEvent& event)
{
  m_observers->NotifyEvent(event);
}

void oDrawing::FlushGroupRemovals()
{
  for (oDrawing* drawing : {this, GetPartner()}) {
    if (!drawing)
      continue;
    oAny* root = drawing->GetRootObject();
    if (!root || !(root->ToSchematic() || root->ToBoard()))
      continue;
    for (cObjectList* list : root->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (oBaseGroup* group = child->ToBaseGroup())
          group->FlushPendingRemovals();
  }
}

// ---- Content changes ----

void oDrawing::InsertObject(oAny* object, oAny* parent, oAny* before)
{
  m_unownedRemovals.remove(object);
  const bool located = TakeOutOfLocator(parent);
  if (!located)
    AddToLocator(object);
  parent->Insert(object, before);
  // Undo and redo put layers back through here: the number lookup must find them.
  if (parent == this && object->ToLayer())
    AfterChildInserted(object);
  parent->NotifyChanged(nullptr);
  if (object->HasFlags(ofSelected) && object->IsVisible(m_settings.GetLayerInfo().flags))
    SelectTree(object);
  if (oSchematicGroup* group = object->ToSchematicGroup())
    group->CreateSheetGroup();
  if (located)
    AddToLocator(parent);
  m_observers->NotifyInserted(object);
  object->Redraw(cTransformation(), nullptr);
}

oAny* oDrawing::TakeObject(oAny* object, bool deselect)
{
  oAny* owner = object->Parent();
  if (!KELVO_ASSERT(object->Parent()))
    return nullptr;
  const bool located = TakeOutOfLocator(owner);
  // A signal has no entry of its own, but its objects have: a signal taken out whole
  // (the undo of a paste, a move) takes them along, as InsertObject enters them.
  if (!located && object->ToSignal())
    RemoveFromLocator(object);
  else if (!located)
    TakeOutOfLocator(object);
  if (oSchematicGroup* group = object->ToSchematicGroup())
    group->RemoveSheetGroup();
  if (owner == this && object->ToLayer())
    BeforeChildRemoved(object);
  oAny* next = owner->Take(object);
  if (deselect) {
    DeselectTree(object);
    object->ClearFlags(4095);
  }
  owner->NotifyChanged(nullptr);
  object->RedrawBeforeChange(cTransformation(), nullptr);
  if (located)
    AddToLocator(owner);
  m_observers->NotifyRemoved(object);
  return next;
}

void oDrawing::ChangeObject(oAny* object, oAny* oldCopy, const std::function<void()>& change)
{
  object->RedrawBeforeChange(cTransformation(), nullptr);
  oAny* owner = object->Parent();
  oAny* located = owner && IsLocatableKind(owner) ? owner : object;
  bool reconnect = DrawingEdits::TakeOutOfSignalGraphs(object);
  // An airwire is not in a graph, but the change may turn it into a track.
  if (const oWire* wire = object->ToWire())
    reconnect = reconnect || wire->IsAirWire() || (wire->x1 == wire->x2 && wire->y1 == wire->y2);
  const bool relocate = TakeOutOfLocator(located);
  oSchematicGroup* group = object->ToSchematicGroup();
  if (group)
    group->RemoveSheetGroup();
  change();
  if (relocate)
    AddToLocator(located);
  if (reconnect)
    DrawingEdits::PutIntoSignalGraphs(object);
  if (oDrawing* drawing = object->ToDrawing()) {
    if (KELVO_ASSERT(drawing == this)) {
      if (m_window)
        m_window->RefillDrawOptions();
      RebuildLocators();
      m_observers->NotifyDesignRulesChanged(m_designRules.get());
    }
  }
  if (group)
    group->CreateSheetGroup();
  object->NotifyChanged(nullptr);
  m_observers->NotifyChanged(object, oldCopy);
  object->Redraw(cTransformation(), nullptr);
}

void oDrawing::ModifyObject(oAny* object, const std::function<void()>& change)
{
  oAny* oldCopy = object->Duplicate();
  cUndoHandler* log = object->GetUndoHandler();
  log->AddChangeEvent(object, oldCopy);
  // Only a recorded copy lives on in its event; the observers see it for this call.
  const bool recorded = DrawingEdits::Records(log);
  ChangeObject(object, oldCopy, change);
  if (!recorded) {
    m_observers->ForgetObjects({oldCopy});
    delete oldCopy;
  }
}

oAny* oDrawing::AddObject(oAny* object, oAny* parent, oAny* before)
{
  if (!KELVO_ASSERT(parent))
    return object;
  parent->BeforeChildInserted(object);
  object->SetOwner(parent);
  InsertObject(object, parent, before);
  object->GetUndoHandler()->AddInsertEvent(object);
  parent->AfterChildInserted(object);
  return object->AfterInserted();
}

void oDrawing::RemoveObject(oAny* object, bool keepEmptyOwner)
{
  while (object) {
    object->RegisterInGroups();
    oAny* owner = object->Parent();
    if (!KELVO_ASSERT(owner))
      return;
    cUndoHandler* log = object->GetUndoHandler();
    owner->BeforeChildRemoved(object);
    oAny* next = TakeObject(object, true);
    log->AddRemoveEvent(object, next);
    if (!DrawingEdits::Records(log))
      m_unownedRemovals.insert(object);
    owner->AfterChildRemoved(object);
    if (keepEmptyOwner || DrawingEdits::IsStandingOwner(owner) || !owner->Empty())
      return;
    object = owner;
  }
}

void oDrawing::MoveObject(oAny* object, oAny* newOwner, bool keepEmptyOwner)
{
  oAny* old = object->Parent();
  if (!KELVO_ASSERT(old))
    return;
  oAny* next = TakeObject(object, false);
  object->SetOwner(newOwner);
  InsertObject(object, newOwner, nullptr);
  object->GetUndoHandler()->AddMoveEvent(object, next, old);
  object->NotifyChanged(nullptr);
  if (!keepEmptyOwner && !old->ToSchematic() && !old->ToEditable() && !old->ToDrawing() && old->Parent() &&
      old->Empty())
    RemoveObject(old, false);
}

void oDrawing::MoveObjects(const std::vector<oAny*>& objects, oAny* newOwner)
{
  // A board keeps its objects in the layer index, which each move updates on its own.
  if (GetBoard() || m_loading) {
    for (oAny* object : objects)
      MoveObject(object, newOwner, true);
    return;
  }
  std::vector<oAny*> owners;
  // The objects of a piece cut off a segment leave its list in one walk, each with the
  // successor its own take would have found.
  std::vector<oAny*> successors;
  if (oAny* old = objects.empty() ? nullptr : objects.front()->Parent(); old && old != newOwner && old->ToSegment()) {
    cObjectList* list = old->FindList(objects.front());
    for (const oAny* object : objects)
      if (object->Parent() != old || object->ToSchematicGroup() || object->ToLayer() ||
          old->FindList(object) != list) {
        list = nullptr;
        break;
      }
    if (list)
      successors = list->TakeEach(objects);
    // The new owner's list is given its room at once.
    if (cObjectList* target = list ? newOwner->FindList(objects.front()) : nullptr; target && target->IsEmpty())
      target->Reserve(objects.size());
  }
  // A piece moved whole into an empty segment has the box of exactly the objects moved:
  // each is measured as it arrives, while it is at hand, and the piece's repaint below
  // does not walk them all again.
  const oSegment* bounded = successors.empty() ? nullptr : newOwner->ToSegment();
  if (bounded && bounded->GetChildren().Count() != 0)
    bounded = nullptr;
  cBox movedBox;
  // Such a piece ends in the new owner and records its moves as one run in its log.
  cUndoHandler* log = successors.empty() ? nullptr : newOwner->GetUndoHandler();
  std::vector<cUndoMoveRun::tMove> run;
  if (log && log->IsRecording())
    run.reserve(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    oAny* object = objects[i];
    oAny* old = object->Parent();
    if (!KELVO_ASSERT(old))
      continue;
    if (object->ToSchematicGroup() || object->ToLayer()) {
      MoveObject(object, newOwner, true);
      continue;
    }
    if (std::find(owners.begin(), owners.end(), old) == owners.end())
      owners.push_back(old);
    oAny* next = successors.empty() ? old->Take(object) : successors[i];
    m_observers->NotifyRemoved(object);
    m_unownedRemovals.remove(object);
    object->SetOwner(newOwner);
    newOwner->Insert(object, nullptr);
    if (object->HasFlags(ofSelected) && object->IsVisible(m_settings.GetLayerInfo().flags))
      SelectTree(object);
    m_observers->NotifyInserted(object);
    if (bounded)
      movedBox.Unite(object->GetBoundingBox());
    if (log)
      run.push_back(cUndoMoveRun::Move(object, next, old));
    else
      object->GetUndoHandler()->AddMoveEvent(object, next, old);
  }
  if (log)
    log->AddMoveRunEvent(std::move(run));
  for (oAny* old : owners)
    old->NotifyChanged(nullptr);
  newOwner->NotifyChanged(nullptr);
  if (bounded)
    bounded->CacheChildrenBox(movedBox);
  newOwner->Redraw(cTransformation(), nullptr);
}

// ---- Selection ----

bool oDrawing::IsObjectSelected(oAny* object) const
{
  return m_selection->Contains(object);
}

void oDrawing::SetObjectSelected(oAny* object, bool select)
{
  if (oBaseGroup* group = object->ToBaseGroup()) {
    if (!group->IsSelectable()) {
      if (GetSchematic()) {
        oSheet* sheet = GetCurrentSheet();
        if (!sheet)
          return;
        for (oAny* member : group->GetMembers())
          if (member->GetSheet() == sheet)
            SetObjectSelected(member, select);
      } else if (GetBoard()) {
        oBoard* board = m_currentObject ? m_currentObject->GetBoard() : nullptr;
        for (oAny* member : group->GetMembers())
          if (member->GetBoard() == board)
            SetObjectSelected(member, select);
      }
      return;
    }
  }
  if (oAny* standIn = object; ResolveSheetGroup(standIn)) {
    SetObjectSelected(standIn, select);
    return;
  }
  if (!select) {
    object->ClearFlags(ofAllSelection);
    m_selection->Remove(object);
    object->ChildSelectionChanged(false);
    return;
  }
  object->ClearFlags(ofContainsSelected);
  for (oAny* owner = object->Parent(); owner; owner = owner->Parent())
    owner->SetFlags(ofContainsSelected);
  bool ownerSelected = false;
  for (oAny* owner = object->Parent(); owner; owner = owner->Parent()) {
    if (m_selection->Contains(owner)) {
      ownerSelected = true;
      break;
    }
    if (!owner->IsVisible(m_settings.GetLayerInfo().flags))
      break;
  }
  if (!ownerSelected) {
    if (!object->HasFlags(ofSelected))
      object->SetFlags(ofSelected);
    m_selection->Add(object);
  }
  object->ChildSelectionChanged(true);
}

void oDrawing::SelectTree(oAny* object)
{
  DrawingEdits::ForEachChildOf(object, [this](oAny* child) { SelectTree(child); });
  if (!IsObjectSelected(object)) {
    SetObjectSelected(object, true);
    m_observers->NotifySelected(object);
  }
}

void oDrawing::DeselectTree(oAny* object)
{
  DrawingEdits::ForEachChildOf(object, [this](oAny* child) { DeselectTree(child); });
  if (IsObjectSelected(object)) {
    SetObjectSelected(object, false);
    m_observers->NotifyDeselected(object);
  }
}

void oDrawing::SelectObjects(const std::vector<oAny*>& objects)
{
  if (objects.empty())
    return;
  for (oAny* object : objects)
    SetObjectSelected(object, true);
  m_observers->NotifyObjectsSelected(objects);
}

void oDrawing::DeselectObjects(const std::vector<oAny*>& objects)
{
  if (objects.empty())
    return;
  for (oAny* object : objects)
    SetObjectSelected(object, false);
  m_observers->NotifyObjectsDeselected(objects);
}

void oDrawing::RegisterTree(oAny* object)
{
  if (object && m_observers)
    m_observers->NotifyInserted(object);
}

void oDrawing::UnregisterTree(oAny* object)
{
  if (object && m_observers)
    m_observers->NotifyRemoved(object);
}

void oDrawing::ClearSelection()
{
  if (m_selection->IsEmpty())
    return;
  const cSelectionSet& set = m_selection->GetObjects();
  const std::vector<oAny*> objects(set.begin(), set.end());
  ClearFlagsRecursive(ofAllSelection);
  m_selection->Clear();
  m_observers->NotifyObjectsDeselected(objects);
}

bool oDrawing::IsObjectChildSelected(oAny* object)
{
  DrawingEdits::cSelectionDecomposer visitor(this);
  object->Accept(visitor, cTransformation());
  return visitor.found;
}

std::vector<oAny*> oDrawing::GetSelectedObjects(int type) const
{
  std::vector<oAny*> result;
  GetSelectedObjects(type, result);
  return result;
}

void oDrawing::GetSelectedObjects(int type, std::vector<oAny*>& result) const
{
  for (oAny* object : m_selection->GetObjects())
    if (object->GetTypeId() == type)
      result.push_back(object);
}

// ---- Layer index ----

oLayer* oDrawing::FindLayerByName(const QString& name, bool allowPrefix) const
{
  cObjectList& layers = const_cast<cObjectList&>(m_layers);
  for (cObjectListIterator it(layers); oAny* layer = it.Current(); it.Next())
    if (layer->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return layer->ToLayer();
  if (allowPrefix)
    for (cObjectListIterator it(layers); oAny* layer = it.Current(); it.Next())
      if (layer->GetName().startsWith(name, Qt::CaseInsensitive))
        return layer->ToLayer();
  return nullptr;
}

bool oDrawing::MergeLayers(oAny* object)
{
  oDrawing* source = object ? object->GetOwnerDrawing() : nullptr;
  if (!source)
    return false;
  const bool boardSide = GetBoard() || GetCurrentPackage();
  const cLayerSet& foreign = boardSide ? SchematicLayers : BoardLayers;
  bool added = false;
  std::vector<oLayer*> missing;
  for (cObjectListIterator it(source->m_layers); oAny* entry = it.Current(); it.Next())
    if (oLayer* layer = entry->ToLayer())
      if (!FindLayer(layer->GetLayer()))
        missing.push_back(layer);
  for (oLayer* layer : missing) {
    oLayer* copy = static_cast<oLayer*>(layer->Duplicate());
    Add(copy);
    copy->UpdateTable();
    if (foreign.Contains(copy->GetLayer()))
      m_settings.GetLayerInfo().flags[copy->GetLayer()] &= uint8_t(~0x06);
    copy->UpdateFromTable();
    added = true;
  }
  if (added) {
    RebuildLayerIndex();
    RebuildLocators();
  }
  if (GetSchematic())
    if (oDrawing* partner = GetPartner())
      partner->MergeLayers(object);
  return added;
}

void oDrawing::RefreshLayerTable()
{
  uint8_t* flags = m_settings.GetLayerInfo().flags;
  for (int layer = 2; layer <= 15; ++layer)
    flags[layer] &= 0x01;
  for (cObjectListIterator it(m_layers); oAny* layer = it.Current(); it.Next())
    if (oLayer* entry = layer->ToLayer())
      entry->UpdateTable();
}

// ---- Board locators ----

namespace DrawingEdits {

// What the index does with an object, found in one pass over the kinds, the commonest of
// a board first: the index rebuild asks it for every object of a board, so it is the one
// place that knows the kinds, their layers and the exemptions.
struct cLocatorKind {
  int layer = -1;  // the layer whose index takes the kind; -1 for none
  bool signal = false;  // taken by no index itself, but its objects are
  bool element = false;
  bool emptyText = false;  // a kind the index takes, but a text without value is left out
};

cLocatorKind LocatorKindOf(const oAny* object)
{
  cLocatorKind kind;
  if (object->ToContact()) {
    kind.layer = object->GetLayer();
  } else if (const oWire* wire = object->ToWire()) {
    const oAny* owner = object->Parent();
    if (!(owner && owner->ToPolygon()) && !wire->IsAirWire())
      kind.layer = object->GetLayer();
  } else if (object->ToVia()) {
    kind.layer = 18;
  } else if (object->ToElement()) {
    kind.element = true;
    kind.layer = (object->GetRotation().word & cRotation::MirrorBit) ? 24 : 23;
  } else if (object->ToSignal()) {
    kind.signal = true;
  } else if (object->ToText()) {
    kind.layer = object->GetLayer();
    kind.emptyText = object->GetValue().isEmpty();
  } else if (object->ToHole()) {
    kind.layer = 20;
  } else if (object->ToSpline()) {
    const oAny* owner = object->Parent();
    if (!(owner && owner->ToPolygon()))
      kind.layer = object->GetLayer();
  } else if (object->ToCircle() || object->ToRectangle() || object->ToPolygon() || object->ToFrame() ||
             object->ToDimension()) {
    kind.layer = object->GetLayer();
  }
  return kind;
}

} // namespace DrawingEdits

bool oDrawing::IsLocatableKind(const oAny* object)
{
  return DrawingEdits::LocatorKindOf(object).layer >= 0;
}

int oDrawing::GetLocatorLayer(const oAny* object)
{
  return DrawingEdits::LocatorKindOf(object).layer;
}

namespace DrawingEdits {

// The layers by number, looked up once for a walk that enters many objects: the
// drawing's table of them is a hash, dear beside the entry itself.
struct cLocatorLayers {
  explicit cLocatorLayers(const oDrawing& drawing)
  {
    for (int number = 0; number < 256; ++number)
      byNumber[number] = drawing.FindLayer(number);
  }
  oLayer* byNumber[256];
};

// The index entry of an object of a board's drawing that is not loading, with those of
// the objects it holds when it is a signal or an element.
void UpdateLocatorEntryOf(oDrawing& drawing, oAny* object, bool enter, const cBox* box,
                          const cLocatorLayers* layers = nullptr)
{
  const cLocatorKind kind = LocatorKindOf(object);
  if (kind.signal) {
    ForEachChildInline(object, [&](oAny* child) { UpdateLocatorEntryOf(drawing, child, enter, nullptr, layers); });
    return;
  }
  if (kind.layer < 0 || kind.emptyText)
    return;
  // An element's objects, and the element itself, are taken in its placement.
  cDrawingSettings& settings = drawing.GetSettings();
  cElementContextScope scope(settings, kind.element ? object : settings.currentObject);
  if (kind.element) {
    const auto enterChild = [&](oAny* child) {
      if (!child->HasFlags(0x10000))
        UpdateLocatorEntryOf(drawing, child, enter, nullptr, layers);
    };
    ForEachChildInline(object, enterChild);
    if (oPackage* placed = object->ToElement()->GetPlacedPackage()) {
      if (enter && !placed->HasValidBox()) {
        // The element's box below unites its pads' boxes, which are the dearest of all:
        // each is worked out once, for its own entry and for the package's box alike.
        cBox children;
        ForEachChildInline(placed, [&](oAny* child) {
          const cBox own = child->GetBoundingBox();
          children.Unite(own);
          if (!child->HasFlags(0x10000))
            UpdateLocatorEntryOf(drawing, child, enter, &own, layers);
        });
        placed->CacheChildrenBox(children);
      } else {
        ForEachChildInline(placed, enterChild);
      }
    }
  }
  // The drawing's own lookup takes any number as its lowest byte; so does the table.
  oLayer* layer = layers ? layers->byNumber[uint8_t(kind.layer)] : drawing.FindLayer(kind.layer);
  if (!layer)
    return;
  if (enter && box)
    layer->AddObject(object, *box);
  else if (enter)
    layer->AddObject(object);
  else if (object->IsIndexed())
    layer->RemoveObject(object);
}

// Whether the element, or anything its placed package or its attributes put into the
// index, is in it.
bool HasIndexedEntry(oElement* element)
{
  if (element->IsIndexed())
    return true;
  bool indexed = false;
  const auto look = [&indexed](oAny* child) { indexed = indexed || child->IsIndexed(); };
  ForEachChildInline(element, look);
  if (oPackage* placed = element->GetPlacedPackage())
    ForEachChildInline(placed, look);
  return indexed;
}

} // namespace DrawingEdits

void oDrawing::UpdateLocatorEntry(oAny* object, bool enter, const cBox* box)
{
  if (m_loading || !GetBoard())
    return;
  DrawingEdits::UpdateLocatorEntryOf(*this, object, enter, box);
}

void oDrawing::AddToLocator(oAny* object)
{
  UpdateLocatorEntry(object, true);
}

void oDrawing::RemoveFromLocator(oAny* object)
{
  UpdateLocatorEntry(object, false);
}

bool oDrawing::TakeOutOfLocator(oAny* object)
{
  oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (!drawing || !drawing->GetBoard() || drawing->m_loading || !IsLocatableKind(object))
    return false;
  // An element's pads, SMDs and texts are in the index on their own layers even where
  // the drawing has no layer for the element's own entry: they always go with it, or
  // the index keeps them after the element is gone.
  if (oElement* element = object->ToElement()) {
    if (!DrawingEdits::HasIndexedEntry(element))
      return false;
  } else if (!drawing->FindLayer(GetLocatorLayer(object)) || !object->IsIndexed()) {
    return false;
  }
  drawing->RemoveFromLocator(object);
  return true;
}

void oDrawing::RebuildLocators()
{
  oBoard* board = GetBoard();
  if (!board)
    return;
  for (cObjectListIterator it(m_layers); oAny* layer = it.Current(); it.Next())
    if (oLayer* entry = layer->ToLayer())
      entry->ClearObjects();
  // Elements first, then the signals' objects, then the board's own objects.
  std::vector<oAny*> elements, signalObjects, others;
  DrawingEdits::ForEachChildInline(board, [&](oAny* child) {
    if (child->ToElement())
      elements.push_back(child);
    else if (child->ToSignal())
      signalObjects.push_back(child);
    else
      others.push_back(child);
  });
  // As each entry made on its own, none while loading.
  if (m_loading)
    return;
  // Each kind of pad and SMD has its box worked out once.
  const oContact::cBoxMemoScope contactBoxes;
  const DrawingEdits::cLocatorLayers layers(*this);
  for (const std::vector<oAny*>* group : {&elements, &signalObjects, &others})
    for (oAny* object : *group)
      DrawingEdits::UpdateLocatorEntryOf(*this, object, true, nullptr, &layers);
}

void oDrawing::FindObjectsInArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const cLayerSet& layers,
                                 std::vector<oAny*>& result) const
{
  FindObjectsInBox(cBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)), layers, result);
}

void oDrawing::FindObjectsInBox(const cBox& box, const cLayerSet& layers, std::vector<oAny*>& result) const
{
  if (layers.IsEmpty())
    return;
  // The router asks on every step for thousands of neighbourhoods on layers as far
  // apart as 1 and 45: the set's last member is looked up once, not at every number.
  const int last = layers.Last();
  for (int number = layers.First(); number <= last; ++number)
    if (layers.Contains(number))
      if (const oLayer* layer = FindLayer(number))
        layer->FindObjects(box, result);
}

void oDrawing::ForLayersInSet(const cBox& area, const cLayerSet& layers, std::vector<oAny*>& result) const
{
  std::vector<oAny*> found;
  FindObjectsInBox(area, layers, found);
  QSet<oAny*> seen;
  for (oAny* object : found)
    if (!seen.contains(object)) {
      seen.insert(object);
      result.push_back(object);
    }
}

void oDrawing::FindObjectsAtPoint(int32_t x, int32_t y, const cLayerSet& layers, std::vector<oAny*>& result) const
{
  FindObjectsInBox(cBox(x - 5, y - 5, x + 5, y + 5), layers, result);
}

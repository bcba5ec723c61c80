#include "commands/undo.h"

#include "Document/Observer.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/o_board.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "optionvariables.h"
#include "model/o_any.h"
#include "model/o_drawin.h"

#include <QDateTime>

#include <algorithm>

int DeferredObjectUpdate = 0;

// ---- cUndoEvent ----

cUndoEvent::cUndoEvent(int32_t kind, oAny* first, oAny* second) : first(first), second(second), kind(kind)
{
}

cUndoEvent::~cUndoEvent()
{
  if (OwnsFirst())
    delete first;
}

namespace UndoDetail {
// The drawing an event works on: the window's, or the one the object names through its
// owner chain (a removed object still names its owner).
oDrawing* EventDrawing(cDrawWindow* window, const oAny* object)
{
  if (window && window->GetDrawing())
    return window->GetDrawing();
  if (!object)
    return nullptr;
  if (oDrawing* drawing = object->GetOwnerDrawing())
    return drawing;
  return object->Parent() ? object->Parent()->GetOwnerDrawing() : nullptr;
}

void RepaintObject(cDrawWindow* window, oAny* object)
{
  if (object)
    object->Redraw(cTransformation(), window);
}

// The first object after the given one in its owner's list, or null when it is last.
oAny* NextInList(cObjectList& list, const oAny* object)
{
  bool found = false;
  for (cObjectListIterator it(list); oAny* entry = it.Current(); it.Next()) {
    if (found)
      return entry;
    found = entry == object;
  }
  return nullptr;
}

// The objects whose deletion an event's destruction causes: an owned removed object
// with everything it holds, or an owned copy alone (a copy may share its children with
// the live object, which stay).
void CollectOwned(const cUndoEvent* event, QSet<oAny*>& objects)
{
  if (!event->OwnsFirst() || !event->first)
    return;
  if (event->kind != cUndoEvent::Removed) {
    objects.insert(event->first);
    return;
  }
  std::vector<oAny*> pending{event->first};
  while (!pending.empty()) {
    oAny* object = pending.back();
    pending.pop_back();
    if (objects.contains(object))
      continue;
    objects.insert(object);
    for (cObjectList* list : object->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        pending.push_back(child);
  }
}

// The name a changed object goes by in the list of steps: that of the part, element,
// net, signal, bus, module instance or library object it is or belongs to; empty for
// what belongs to none (plain drawing objects, sheets, layers).
QString SubjectName(const oAny* object)
{
  for (const oAny* at = object; at; at = at->Parent()) {
    if (const oInstance* instance = at->ToInstance())
      return instance->GetPart() ? instance->GetPart()->GetName() : QString();
    if (at->ToElement() || at->ToPart() || at->ToNet() || at->ToSignal() || at->ToBus() || at->ToModInst() ||
        at->ToPackage() || at->ToSymbol() || at->ToDeviceSet())
      return at->GetName();
    if (at->ToSheet() || at->ToBoard() || at->ToSchematic() || at->ToLibrary() || at->ToModule())
      return QString();
  }
  return QString();
}

// The live object an event is about: for a change the object itself, not its copy.
const oAny* EventSubject(const cUndoEvent* event)
{
  switch (event->kind) {
  case cUndoEvent::Changed:
    return event->second;
  case cUndoEvent::Inserted:
  case cUndoEvent::Removed:
  case cUndoEvent::Reordered:
  case cUndoEvent::MovedBefore:
  case cUndoEvent::MovedToEnd:
    return event->first;
  default:
    return nullptr;
  }
}

// A row of the list names at most this many; more are hinted at.
constexpr int ShownSubjects = 3;
} // namespace UndoDetail

QString cUndoHandler::DescribeSubjects(const std::vector<cUndoEvent*>& events)
{
  // Parts and elements first: moving one drags the wires of its nets along, and the
  // part is what the user moved.
  // One name more than shown is enough to know that there are more; a step of many
  // events is walked once.
  constexpr int kept = UndoDetail::ShownSubjects + 1;
  QStringList placed, others;
  for (const cUndoEvent* event : events) {
    if (placed.size() == kept)
      break;
    const oAny* subject = UndoDetail::EventSubject(event);
    bool part = false;
    for (const oAny* at = subject; at && !part; at = at->Parent())
      part = at->ToElement() || at->ToPart() || at->ToInstance();
    QStringList& list = part ? placed : others;
    if (list.size() == kept)
      continue;
    const QString name = UndoDetail::SubjectName(subject);
    if (!name.isEmpty() && !placed.contains(name) && !others.contains(name))
      list << name;
  }
  const QStringList names = placed + others;
  QString text = names.mid(0, UndoDetail::ShownSubjects).join(QStringLiteral(", "));
  if (names.size() > UndoDetail::ShownSubjects)
    text += QStringLiteral(", ...");
  return text;
}

void cUndoEvent::Apply(cDrawWindow* window)
{
  using namespace UndoDetail;
  switch (kind) {
  case Inserted: {
    if (oDrawing* drawing = EventDrawing(window, first))
      second = drawing->TakeObject(first, true);
    kind = Removed;
    break;
  }
  case Removed: {
    if (oDrawing* drawing = EventDrawing(window, first))
      drawing->InsertObject(first, first->Parent(), second);
    second = nullptr;
    kind = Inserted;
    break;
  }
  case ApprovalChanged:
  case Changed: {
    oAny* object = second;
    oAny* copy = first;
    if (oDrawing* drawing = EventDrawing(window, object))
      drawing->ChangeObject(object, copy, [object, copy] { object->Exchange(copy); });
    else
      object->Exchange(copy);
    // The program's error list takes the approvals back, when it holds this
    // schematic's findings.
    if (kind == ApprovalChanged) {
      if (const oSchematic* schematic = object->ToSchematic()) {
        if (cErcErrorHandler::Instance().HoldsApprovalsOf(schematic))
          cErcErrorHandler::Instance().ApplyApprovedErrors(schematic->GetApprovedErrors());
      } else if (oBoard* board = object->ToBoard()) {
        // The list's findings take their approval from the board's signatures again;
        // a signature without a finding now may belong to one outside the last area.
        cDrcErrorHandler::Instance().MatchApproved(board->GetApprovedErrors(), false);
        if (window)
          window->InvalidateAll(false);
      }
    }
    break;
  }
  case Reordered: {
    oAny* owner = first->Parent();
    if (owner) {
      oAny* next = owner->Take(first);
      owner->Insert(first, second);
      second = next;
    }
    break;
  }
  case MovedBefore:
  case MovedToEnd:
    MoveBack(window, first, second, kind);
    break;
  case MovedRun:
    static_cast<cUndoMoveRun*>(this)->ApplyRun(window);
    break;
  case RepaintAfter:
  case RepaintBefore:
    RepaintObject(window, first);
    break;
  case SheetOrganisationChange:
    AnnounceSheetOrganisation(window);
    std::swap(first, second);
    break;
  case VariantSwitch:
    SwitchVariantBack(window);
    break;
  case ProjectLinked:
    if (first && first->ToDrawing())
      first->ToDrawing()->PostProjectEvent(false);
    kind = ProjectLinkUndone;
    break;
  case ProjectLinkUndone:
    kind = ProjectLinked;
    break;
  case ShowLibraryObject:
    if (cEditorWindow* editor = window ? window->GetEditorWindow() : nullptr)
      editor->ReplayLibraryObjectSwitch(first);
    std::swap(first, second);
    break;
  case ShowSheet:
    // Only a schematic editor window shows the sheet it recorded.
    if (cEditorWindow* editor = window ? window->GetEditorWindow() : nullptr)
      if (const oSheet* sheet = first ? first->ToSheet() : nullptr)
        editor->ReplaySheetSwitch(sheet->GetSheetID());
    break;
  default:
    // Placeholders.
    break;
  }
}

void cUndoEvent::AnnounceSheetOrganisation(cDrawWindow* window) const
{
  cEditorWindow* editor = window ? window->GetEditorWindow() : nullptr;
  if (!editor)
    return;
  const oSheet* firstSheet = first ? first->ToSheet() : nullptr;
  const oSheet* secondSheet = second ? second->ToSheet() : nullptr;
  const cSheetID none;
  // The event reverses what it records: an insertion (no first sheet) comes undone as a
  // removal of the second.
  if (firstSheet && secondSheet)
    editor->EmitSheetOrganisation(SheetMoved, secondSheet->GetSheetID(), firstSheet->GetSheetID());
  else if (secondSheet)
    editor->EmitSheetOrganisation(SheetRemoved, secondSheet->GetSheetID(), none);
  else if (firstSheet)
    editor->EmitSheetOrganisation(SheetInserted, none, firstSheet->GetSheetID());
  else
    editor->EmitSheetOrganisation(SheetChanged, none, none);
}

void cUndoEvent::SwitchVariantBack(cDrawWindow* window)
{
  oDrawing* drawing = UndoDetail::EventDrawing(window, first ? first : second);
  if (!first && !second) {
    // The variant definitions changed: the variant the settings name is applied again.
    if (drawing)
      drawing->SetCurrentVariant(drawing->GetSettings().currentVariant, false, true, true);
    return;
  }
  if (drawing)
    drawing->SetCurrentVariant(second ? second->GetName() : QString(""), false, true, true);
  std::swap(first, second);
}

void cUndoEvent::MoveBack(cDrawWindow* window, oAny* object, oAny*& second, int32_t& kind)
{
  using namespace UndoDetail;
  object->RedrawBeforeChange(cTransformation(), window);
  object->NotifyChanged(nullptr);
  oDrawing* drawing = EventDrawing(window, object);
  if (!drawing)
    return;
  oAny* newOwner = kind == MovedBefore ? second->Parent() : second;
  oAny* before = kind == MovedBefore ? second : nullptr;
  oAny* left = object->Parent();
  oAny* next = drawing->TakeObject(object, true);
  object->SetOwner(newOwner);
  drawing->InsertObject(object, newOwner, before);
  object->NotifyChanged(nullptr);
  if (next) {
    second = next;
    kind = MovedBefore;
  } else {
    second = left;
    kind = MovedToEnd;
  }
  RepaintObject(window, object);
}

// ---- cUndoMoveRun ----

cUndoMoveRun::cUndoMoveRun(std::vector<tMove> moves)
    : cUndoEvent(MovedRun, moves.empty() ? nullptr : moves.front().object, nullptr), m_moves(std::move(moves))
{
}

cUndoMoveRun::tMove cUndoMoveRun::Move(oAny* object, oAny* successor, oAny* oldOwner)
{
  return successor ? tMove{object, successor, MovedBefore} : tMove{object, oldOwner, MovedToEnd};
}

void cUndoMoveRun::ApplyRun(cDrawWindow* window)
{
  // The records one by one would be applied last first, each rewritten into its
  // reverse, and the reverses applied first first: the run keeps its moves in the
  // order the next Apply takes them from the back.
  for (size_t i = m_moves.size(); i-- > 0;)
    MoveBack(window, m_moves[i].object, m_moves[i].second, m_moves[i].kind);
  std::reverse(m_moves.begin(), m_moves.end());
  first = m_moves.empty() ? nullptr : m_moves.front().object;
}

// ---- cUndoStep ----

cUndoStep::~cUndoStep()
{
  DropEventsAfter(-1);
}

void cUndoStep::DropEventsAfter(int boundary)
{
  const size_t keep = boundary < 0 ? 0 : size_t(boundary) + 1;
  while (events.size() > keep) {
    delete events.back();
    events.pop_back();
  }
}

// ---- cUndoHandler ----

cUndoHandler::cUndoHandler(cDrawWindow* window)
    : m_active(window != nullptr), m_recordEnabled(window ? 1 : 0), m_window(window)
{
}

cUndoHandler::~cUndoHandler()
{
  // The window that listens is going too.
  blockSignals(true);
  LeavePartner();
  m_locked = false;
  Clear(true);
  if (m_currentStep && !m_currentStepStored) {
    ForgetOwnedObjects(m_currentStep->events);
    delete m_currentStep;
  }
  m_currentStep = nullptr;
  DropStepsFrom(0);
  m_subStepEnds.clear();
}

cUndoHandler& cUndoHandler::Dummy()
{
  static cUndoHandler dummy(nullptr);
  return dummy;
}

oDrawing* cUndoHandler::GetDrawing() const
{
  return m_window ? m_window->GetDrawing() : nullptr;
}

void cUndoHandler::SetPartner(cUndoHandler* partner)
{
  // A pair is kept on both sides, so that whichever log goes first, or is let go by
  // its project, leaves no pointer at it behind.
  if (m_partner && m_partner != partner && m_partner->m_partner == this)
    m_partner->m_partner = nullptr;
  m_partner = partner;
  if (!partner)
    return;
  if (partner->m_partner && partner->m_partner != this && partner->m_partner->m_partner == partner)
    partner->m_partner->m_partner = nullptr;
  partner->m_partner = this;
  KELVO_ASSERT(m_recordingLevel <= partner->m_recordingLevel);
  m_recordingLevel = partner->m_recordingLevel;
}

void cUndoHandler::LeavePartner()
{
  cUndoHandler* partner = m_partner;
  if (!partner)
    return;
  SetPartner(nullptr);
  partner->DropPartnerOnlySteps();
  DropPartnerOnlySteps();
}

void cUndoHandler::DropPartnerOnlySteps()
{
  // Placeholders own nothing and count as no change: the steps go without touching
  // the drawing or its modified state. The open step stays until it ends.
  std::vector<cUndoStep*> kept;
  int32_t position = m_undoPosition;
  for (size_t i = 0; i < m_steps.size(); ++i) {
    cUndoStep* step = m_steps[i];
    const bool own = step == m_currentStep || step->events.empty() ||
                     std::any_of(step->events.begin(), step->events.end(), [](const cUndoEvent* event) {
                       return event->kind != cUndoEvent::PartnerPlaceholder;
                     });
    if (own) {
      kept.push_back(step);
      continue;
    }
    if (int32_t(i) < m_undoPosition)
      --position;
    delete step;
  }
  if (kept.size() == m_steps.size())
    return;
  m_steps = std::move(kept);
  m_undoPosition = position;
  // Reported from the event loop: the pair may end while the window that listens to
  // this log is being destroyed, and a log that goes along takes the report with it.
  QMetaObject::invokeMethod(this, [this] { UpdateUndoState(1); }, Qt::QueuedConnection);
}

void cUndoHandler::SetDocumentMark(const oAny* root)
{
  if (root && root->ToBoard())
    m_documentMark = 'B';
  else if (root && root->ToSchematic())
    m_documentMark = 'S';
  else if (root && root->ToLibrary())
    m_documentMark = 'L';
  else
    m_documentMark = 'X';
}

// ---- Recording ----

void cUndoHandler::BeginOwnStep(const QString& description, char mark)
{
  if (m_recordingLevel == 0) {
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    m_currentStep = new cUndoStep(QString::number(seconds) + QLatin1Char('\t') + description + QLatin1Char('\t') +
                                  QLatin1Char(mark));
    m_currentStepStored = false;
  }
  m_lastStepEmpty = m_currentStep->events.empty();
  ++m_recordingLevel;
}

void cUndoHandler::BeginStep(const QString& description, bool inPartnerToo)
{
  BeginOwnStep(description, m_documentMark);
  if (inPartnerToo && m_partner)
    m_partner->BeginOwnStep(description, m_documentMark);
}

void cUndoHandler::JoinOwnStep(const QString& description, char mark)
{
  // A step that was undone is not continued: the join then begins a step of its own,
  // so that the new events never land in a step that counts as undone.
  const bool lastStepDone = m_undoPosition == int32_t(m_steps.size());
  if (!m_lastStepEmpty && !m_steps.empty() && (m_recordingLevel > 0 || lastStepDone)) {
    if (m_recordingLevel == 0) {
      m_currentStep = m_steps.back();
      m_currentStepStored = true;
    }
    ++m_recordingLevel;
  } else {
    BeginOwnStep(description, mark);
  }
}

void cUndoHandler::JoinStep(const QString& description, bool inPartnerToo)
{
  // The mark of the log the drawing called, also for a step begun in the partner.
  const char mark = m_documentMark;
  JoinOwnStep(description, mark);
  if (inPartnerToo && m_partner)
    m_partner->JoinOwnStep(QString(), mark);
}

void cUndoHandler::EndOwnStep()
{
  if (!KELVO_ASSERT(IsRecording()))
    return;
  --m_recordingLevel;
  if (m_currentStep) {
    m_subStepEnds[m_recordingLevel].push_back(int32_t(m_currentStep->events.size()));
    for (auto it = m_subStepEnds.upper_bound(m_recordingLevel); it != m_subStepEnds.end(); ++it)
      it->second.clear();
  }
  if (m_recordingLevel > 0)
    return;
  cUndoStep* step = m_currentStep;
  m_currentStep = nullptr;
  m_subStepEnds.clear();
  if (!step)
    return;
  step->subject = DescribeSubjects(step->events);
  if (m_currentStepStored) {
    // A continued step that lost all its events goes, and the position with it.
    if (step->events.empty()) {
      auto it = std::find(m_steps.begin(), m_steps.end(), step);
      if (it != m_steps.end()) {
        const int index = int(it - m_steps.begin());
        m_steps.erase(it);
        if (m_undoPosition > index)
          --m_undoPosition;
      }
      delete step;
    }
  } else if (step->events.empty()) {
    delete step;
  } else {
    DropRedoSteps();
    m_steps.push_back(step);
    ++m_undoPosition;
  }
  m_currentStepStored = false;
  UpdateUndoState(0);
}

void cUndoHandler::EndStep(bool inPartnerToo)
{
  EndOwnStep();
  if (inPartnerToo && m_partner)
    m_partner->EndOwnStep();
}

void cUndoHandler::AddOwnEvent(cUndoEvent* event)
{
  m_lastStepEmpty = false;
  m_currentStep->events.push_back(event);
  if (event->IsChange())
    ++m_changeCount;
  UpdateUndoState(0);
}

void cUndoHandler::AddEvent(cUndoEvent* event, bool onlyHere)
{
  if (!KELVO_ASSERT(IsRecording()) || !m_currentStep) {
    // Nobody will apply it; the objects it would own are the caller's to keep.
    if (event->OwnsFirst())
      event->first = nullptr;
    delete event;
    return;
  }
  AddOwnEvent(event);
  if (!onlyHere && m_partner)
    m_partner->AddEvent(new cUndoEvent(cUndoEvent::PartnerPlaceholder, nullptr, nullptr), true);
}

bool cUndoHandler::CanRecord()
{
  return m_recordEnabled > 0;
}

void cUndoHandler::AddInsertEvent(oAny* object)
{
  if (!CanRecord()) {
    m_savedMark = -1;
    return;
  }
  AddEvent(new cUndoEvent(cUndoEvent::Inserted, object, nullptr), false);
}

void cUndoHandler::AddApprovalChangeEvent(oAny* schematicOrBoard)
{
  if (!CanRecord()) {
    m_savedMark = -1;
    return;
  }
  oAny* copy = schematicOrBoard->Duplicate();
  copy->ClearFlags(240);
  AddEvent(new cUndoEvent(cUndoEvent::ApprovalChanged, copy, schematicOrBoard), false);
}

void cUndoHandler::AddRemoveEvent(oAny* object, oAny* successor)
{
  if (!CanRecord()) {
    m_savedMark = -1;
    return;
  }
  AddEvent(new cUndoEvent(cUndoEvent::Removed, object, successor), false);
}

void cUndoHandler::AddChangeEvent(oAny* object, oAny* copy)
{
  if (!CanRecord()) {
    m_savedMark = -1;
    return;
  }
  AddEvent(new cUndoEvent(cUndoEvent::Changed, copy, object), false);
}

void cUndoHandler::AddOrderEvent(oAny* object)
{
  if (!CanRecord()) {
    m_savedMark = -1;
    return;
  }
  oAny* owner = object->Parent();
  cObjectList* list = owner ? owner->FindList(object) : nullptr;
  if (!list)
    return;
  AddEvent(new cUndoEvent(cUndoEvent::Reordered, object, UndoDetail::NextInList(*list, object)), false);
}

void cUndoHandler::AddMoveEvent(oAny* object, oAny* successor, oAny* oldOwner)
{
  if (!CanRecord()) {
    m_savedMark = -1;
    return;
  }
  if (successor)
    AddEvent(new cUndoEvent(cUndoEvent::MovedBefore, object, successor), false);
  else
    AddEvent(new cUndoEvent(cUndoEvent::MovedToEnd, object, oldOwner), false);
}

void cUndoHandler::AddMoveRunEvent(std::vector<cUndoMoveRun::tMove> moves)
{
  if (!CanRecord()) {
    m_savedMark = -1;
    return;
  }
  if (!moves.empty())
    AddEvent(new cUndoMoveRun(std::move(moves)), false);
}

void cUndoHandler::AddMarker9(oAny* object)
{
  if (CanRecord())
    AddEvent(new cUndoEvent(cUndoEvent::RepaintBefore, object, nullptr), false);
}

void cUndoHandler::AddMarker8(oAny* object)
{
  if (CanRecord())
    AddEvent(new cUndoEvent(cUndoEvent::RepaintAfter, object, nullptr), false);
}

void cUndoHandler::AddShowSheetEvent(oAny* object)
{
  if (CanRecord())
    AddEvent(new cUndoEvent(cUndoEvent::ShowSheet, object, nullptr), false);
}

void cUndoHandler::AddLibraryObjectSwitchEvent(oAny* shown, oAny* opened)
{
  if (CanRecord())
    AddEvent(new cUndoEvent(cUndoEvent::ShowLibraryObject, shown, opened), true);
}

void cUndoHandler::AddSheetChangeEvent(oAny* first, oAny* second)
{
  if (CanRecord())
    AddEvent(new cUndoEvent(cUndoEvent::SheetOrganisationChange, first, second), false);
}

void cUndoHandler::AddVariantChangeEvent(oAny* newVariant, oAny* oldVariant, bool force)
{
  if (!CanRecord() || (newVariant == oldVariant && !force))
    return;
  AddEvent(new cUndoEvent(cUndoEvent::VariantSwitch, newVariant, oldVariant), false);
}

void cUndoHandler::AddProjectLinkEvent(oDrawing* drawing)
{
  if (!CanRecord() || m_undoPosition <= 0)
    return;
  // The redo steps go first, so that dropping them cannot take the new event along.
  DropRedoSteps();
  if (m_partner)
    m_partner->DropRedoSteps();
  const bool onlyHere = m_partner && m_partner->m_undoPosition == 0;
  AddEvent(new cUndoEvent(cUndoEvent::ProjectLinked, drawing, nullptr), onlyHere);
}

// ---- Undo and redo ----

int cUndoHandler::PopSubStepEnd()
{
  if (!IsRecording())
    return -1;
  auto it = m_subStepEnds.find(m_recordingLevel);
  if (it == m_subStepEnds.end() || it->second.empty())
    return -1;
  std::vector<int32_t>& ends = it->second;
  ends.pop_back();
  return ends.empty() ? -1 : ends.back();
}

QString cUndoHandler::UndoHere()
{
  cUndoStep* step;
  if (IsRecording()) {
    step = m_currentStep;
  } else {
    if (m_undoPosition <= 0)
      return QString();
    --m_undoPosition;
    step = m_steps[size_t(m_undoPosition)];
  }
  if (!step)
    return QString();
  const QString result = DescribeStep(step->text, false);
  const int boundary = PopSubStepEnd();
  const int keep = boundary < 0 ? 0 : boundary + 1;
  for (int i = int(step->events.size()) - 1; i >= keep; --i) {
    cUndoEvent* event = step->events[size_t(i)];
    const bool change = event->IsChange();
    event->Apply(m_window);
    if (change)
      --m_changeCount;
  }
  if (oDrawing* drawing = GetDrawing())
    drawing->NotifyObservers(1);
  UpdateUndoState(0);
  if (IsRecording()) {
    std::vector<cUndoEvent*> dropped(step->events.begin() + std::min<size_t>(size_t(keep), step->events.size()),
                                     step->events.end());
    ForgetOwnedObjects(dropped);
    step->DropEventsAfter(boundary);
  }
  return result;
}

int cUndoHandler::GetOpenEventCount() const
{
  return IsRecording() && m_currentStep ? int(m_currentStep->events.size()) : 0;
}

bool cUndoHandler::UndoOpenEventsAfter(int count)
{
  if (!IsRecording() || !m_currentStep || count < 0 || int(m_currentStep->events.size()) <= count)
    return false;
  std::vector<cUndoEvent*>& events = m_currentStep->events;
  for (int i = int(events.size()) - 1; i >= count; --i) {
    const bool change = events[size_t(i)]->IsChange();
    events[size_t(i)]->Apply(m_window);
    if (change)
      --m_changeCount;
  }
  // Sub-steps that ended inside the taken-back events end where the step now ends.
  for (auto& level : m_subStepEnds)
    for (int32_t& end : level.second)
      end = std::min(end, int32_t(count));
  DropOpenEvents(count - 1);
  if (oDrawing* drawing = GetDrawing())
    drawing->NotifyObservers(1);
  UpdateUndoState(0);
  return true;
}

QString cUndoHandler::Undo(bool onlyHere)
{
  if (!IsRecording() && m_undoPosition <= 0)
    return QString();
  if (!onlyHere && m_partner)
    m_partner->UndoHere();
  const QString result = UndoHere();
  if (!onlyHere)
    RefreshAfterUndo();
  return result;
}

QString cUndoHandler::RedoHere()
{
  if (m_undoPosition >= int32_t(m_steps.size()))
    return QString();
  cUndoStep* step = m_steps[size_t(m_undoPosition)];
  ++m_undoPosition;
  const QString result = DescribeStep(step->text, false);
  for (cUndoEvent* event : step->events) {
    event->Apply(m_window);
    if (event->IsChange())
      ++m_changeCount;
  }
  if (oDrawing* drawing = GetDrawing())
    drawing->NotifyObservers(1);
  UpdateUndoState(0);
  return result;
}

QString cUndoHandler::Redo(bool onlyHere)
{
  if (m_undoPosition >= int32_t(m_steps.size()))
    return QString();
  const QString result = RedoHere();
  if (!onlyHere) {
    if (m_partner)
      m_partner->RedoHere();
    RefreshAfterUndo();
  }
  return result;
}

void cUndoHandler::UndoRedo(int count)
{
  for (; count > 0; --count)
    Redo(false);
  for (; count < 0; ++count)
    Undo(false);
}

void cUndoHandler::RefreshAfterUndo()
{
  ResetLookupTables();
  if (cEditorWindow* editor = m_window ? m_window->GetEditorWindow() : nullptr) {
    editor->RefreshCommandControls();
    // Undone approvals and changed objects show in the errors window at once.
    editor->RefreshErrorsWindow();
  }
  oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetCurrentDeviceSet() && m_window)
    m_window->InvalidateAll(false);
  if (const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr) {
    // An undo may bring back other cross-reference formats; the options follow them.
    const struct {
      cStringWithFallback* option;
      const QString& format;
      const char* key;
    } formats[] = {{&OptionVariables.xrefLabelFormat, schematic->GetXrefLabelFormat(), "Option.XrefLabelFormat"},
                   {&OptionVariables.xrefPartFormat, schematic->GetXrefPartFormat(), "Option.XrefPartFormat"}};
    for (const auto& entry : formats) {
      if (entry.format == GetStringOrFallback(*entry.option))
        continue;
      entry.option->text = entry.format;
      KelvoRc.Set(QString::fromLatin1(entry.key), entry.format);
    }
  }
  if (drawing) {
    drawing->GetSettings().ClearCaches();
    if (oDrawing* partner = drawing->GetPartnerDrawing(nullptr))
      partner->GetSettings().ClearCaches();
  }
}

QStringList cUndoHandler::GetStepList(int& currentIndex) const
{
  QStringList list;
  for (const cUndoStep* step : m_steps)
    list.append(DescribeStep(step->text, true, step->subject));
  currentIndex = m_undoPosition;
  return list;
}

QString cUndoHandler::FormatStepAge(int64_t stepSeconds, int64_t nowSeconds)
{
  int32_t s = int32_t(nowSeconds) - int32_t(stepSeconds);
  if (s < 0)
    return QString();
  if (s == 0)
    s = 1;
  if (s < 120)
    return TR("%1s ago").arg(s);
  const int32_t m = s / 60;
  if (m < 120)
    return TR("%1m ago").arg(m);
  const int32_t h = m / 60;
  if (h < 48)
    return TR("%1h ago").arg(h);
  return TR("%1d ago").arg(h / 24);
}

QString cUndoHandler::DescribeStep(const QString& stepText, bool withMark, const QString& subject) const
{
  const QStringList parts = stepText.split(QLatin1Char('\t'));
  if (parts.size() != 3)
    return stepText;
  const QString age = FormatStepAge(parts[0].toLongLong(), QDateTime::currentSecsSinceEpoch());
  const QString& mark = parts[2];
  if (withMark) {
    QString what = parts[1];
    if (!what.isEmpty() && !subject.isEmpty())
      what += QLatin1Char(' ');
    return mark + what + subject + QStringLiteral(" (") + age + QLatin1Char(')');
  }
  QString place;
  if (mark.size() == 1 && mark[0] != QLatin1Char(m_documentMark)) {
    if (mark[0] == QLatin1Char('B'))
      place = TR(", in the board");
    else if (mark[0] == QLatin1Char('S'))
      place = TR(", in the schematic");
  }
  return parts[1] + QStringLiteral(" (") + age + place + QLatin1Char(')');
}

// ---- State ----

bool cUndoHandler::CanUndo() const
{
  return m_undoPosition > 0 || (m_currentStep && !m_currentStep->events.empty());
}

void cUndoHandler::UpdateUndoState(int mode)
{
  const bool canUndo = CanUndo();
  const bool canRedo = CanRedo();
  const bool modified = IsModified();
  if (mode != 0 || canUndo != m_reportedUndo || canRedo != m_reportedRedo || modified != m_reportedModified) {
    m_reportedUndo = canUndo;
    m_reportedRedo = canRedo;
    m_reportedModified = modified;
    emit StateChanged(canUndo, canRedo, modified);
  }
  if (mode == 2 && m_partner)
    m_partner->UpdateUndoState(1);
}

void cUndoHandler::ForgetOwnedObjects(const std::vector<cUndoEvent*>& events)
{
  QSet<oAny*> objects;
  for (const cUndoEvent* event : events)
    UndoDetail::CollectOwned(event, objects);
  if (objects.isEmpty())
    return;
  if (oDrawing* drawing = GetDrawing())
    if (cObserverManager* manager = drawing->GetObserverManager())
      manager->ForgetObjects(objects);
}

void cUndoHandler::ForgetOwnedObjects(const std::vector<cUndoStep*>& steps)
{
  std::vector<cUndoEvent*> events;
  for (const cUndoStep* step : steps)
    events.insert(events.end(), step->events.begin(), step->events.end());
  ForgetOwnedObjects(events);
}

void cUndoHandler::DropStepsFrom(int index)
{
  if (index >= int(m_steps.size()))
    return;
  std::vector<cUndoStep*> dropped(m_steps.begin() + index, m_steps.end());
  // A continued step that is open stays until it closes.
  if (m_currentStepStored)
    dropped.erase(std::remove(dropped.begin(), dropped.end(), m_currentStep), dropped.end());
  ForgetOwnedObjects(dropped);
  m_steps.resize(size_t(index));
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
    delete *it;
  if (m_currentStepStored && m_currentStep) {
    // It is no longer a stored step; it is stored again if it still holds events.
    m_currentStepStored = false;
  }
}

void cUndoHandler::DropOpenEvents(int boundary)
{
  if (!m_currentStep)
    return;
  const size_t keep = boundary < 0 ? 0 : size_t(boundary) + 1;
  if (m_currentStep->events.size() <= keep)
    return;
  std::vector<cUndoEvent*> dropped(m_currentStep->events.begin() + keep, m_currentStep->events.end());
  ForgetOwnedObjects(dropped);
  m_currentStep->DropEventsAfter(boundary);
}

void cUndoHandler::DropRedoSteps()
{
  DropStepsFrom(m_undoPosition);
  if (IsRecording())
    DropOpenEvents(PopSubStepEnd());
  UpdateUndoState(0);
}

void cUndoHandler::Clear(bool onlyHere)
{
  if (m_locked)
    return;
  m_savedMark = m_savedMark != int64_t(m_changeCount) ? -1 : 0;
  m_changeCount = 0;
  m_undoPosition = 0;
  DropRedoSteps();
  if (!onlyHere && m_partner && !m_partner->m_locked)
    m_partner->Clear(true);
}

void cUndoHandler::ForgetStoredSteps()
{
  if (m_locked)
    return;
  // A save that lies in a forgotten step can no longer be reached by undo or redo.
  uint32_t openChanges = 0;
  if (IsRecording() && m_currentStep && !m_currentStepStored)
    for (const cUndoEvent* event : m_currentStep->events)
      openChanges += event->IsChange() ? 1 : 0;
  if (m_savedMark != int64_t(m_changeCount) - int64_t(openChanges) && m_savedMark != int64_t(m_changeCount))
    m_savedMark = -1;
  m_undoPosition = 0;
  DropStepsFrom(0);
  UpdateUndoState(0);
}

void cUndoHandler::SetEnabled(bool on, bool onlyHere, bool clearWhenOff)
{
  cUndoHandler* handler = this;
  for (int i = 0; i < 2 && handler; ++i) {
    if (handler->m_locked || handler->m_active == on)
      break;
    handler->m_active = on;
    handler->m_recordEnabled = on ? 1 : 0;
    if (!on && clearWhenOff)
      handler->Clear(false);
    if (onlyHere)
      break;
    handler = handler->m_partner;
  }
}

void AddRedrawMarker(oAny* object, bool before)
{
  cUndoHandler* log = object ? object->GetUndoHandler() : nullptr;
  if (!log)
    return;
  if (before)
    log->AddMarker9(object);
  else
    log->AddMarker8(object);
}

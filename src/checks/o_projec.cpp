/*
 * Holds a board and a schematic as a pair and carries changes from one to the other while the pair
 * is active. Putting a drawing in or taking one out goes through Replace, which ends in
 * CheckConsistency; that check alone can turn m_active on, and it links the undo logs and switches
 * the shared name tables to match. Project events enter at HandleEvent, which keeps the suspension
 * count and drops destroyed members first, and then lets an event through to Dispatch only if the
 * pair is active, not suspended and not already busy. The lookups of partner objects depend on the
 * same active flag.
 */
#include "checks/o_projec.h"

#include "application/kelvoapp.h"
#include "checks/consist.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_designblock.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"

#include <map>
#include <vector>

namespace ProjectDetail {

// The state every window of the pair shows when a re-check starts: severed after an
// active pair lost a member, otherwise not available. One value for the program.
int startState = kAnnotationNotAvailable;

cEditorWindow* EditorWindowOf(const oDrawing* drawing)
{
  cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr;
  return window ? window->GetEditorWindow() : nullptr;
}

void SetIndicator(const oDrawing* drawing, int state)
{
  if (cEditorWindow* editor = EditorWindowOf(drawing))
    editor->AnnotationStateChanged(state);
}

void Warn(const QString& text)
{
  if (!Application::IsHostedMode())
    ShowMessage(0x402, text);
}

// The container is optional for the callers, which pass theirs on untested: without one, or
// without an object, nothing is added.
void Collect(oAny* container, oAny* object)
{
  if (container && object)
    container->Add(object);
}

// The elements of a part: the board element of its name, or of every hierarchical name
// of a part inside a module.
std::vector<oElement*> ElementsOfPart(const oBoard* board, const oPart* part)
{
  std::vector<oElement*> elements;
  const oAny* owner = part->Parent();
  const oSchematicBase* container = owner ? owner->ToSchematicBase() : nullptr;
  if (container && container->ToModule()) {
    // A part drawn once in a module has a name of its own for each use of that module, so it can
    // stand for several elements. Names the board does not know are skipped, and the result may be
    // empty.
    const oSchematic* schematic = container->GetTopSchematic();
    cHierarchicalPartMap map;
    if (schematic)
      schematic->CollectHierarchicalParts(map, container->ToModule(), nullptr, part);
    for (const auto& entry : map)
      if (oElement* element = board->FindElement(entry.first))
        elements.push_back(element);
  } else if (oElement* element = board->FindElement(part->GetName())) {
    elements.push_back(element);
  }
  return elements;
}

}  // namespace ProjectDetail

using namespace ProjectDetail;

oProject::~oProject()
{
  // Paired logs would keep pointing at each other after the pair is gone, and at a
  // freed log once one of the windows closes.
  for (oDrawing* drawing : {m_board, m_schematic})
    if (cUndoHandler* log = drawing ? drawing->GetWindowUndoHandler() : nullptr)
      log->SetPartner(nullptr);
  // A drawing that has been given another parent in the meantime keeps it; only those still owned
  // by this project are released.
  for (oDrawing* drawing : {m_board, m_schematic})
    if (drawing && drawing->Parent() == this)
      drawing->SetOwner(nullptr);
  m_board = nullptr;
  m_schematic = nullptr;
  SetDesignBlock(nullptr);
  // A lone board names its elements and signals from its own tables again.
  if (m_active)
    SelectSharedNameTables(false);
}

int oProject::GetStartState()
{
  return startState;
}

// The slot is one of the two member pointers, passed by reference, and its address tells which
// member is the other one. The previous drawing is handed back alive; it is not deleted here.
oDrawing* oProject::Replace(oDrawing*& slot, oDrawing* drawing)
{
  // Has to come before CheckConsistency, which overwrites m_active. Emptying a slot of an active
  // pair gives the severed state; putting another drawing in, or emptying a slot of an inactive
  // pair, gives not available.
  startState = m_active && !drawing ? kAnnotationSevered : kAnnotationNotAvailable;
  oDrawing* previous = slot;
  if (previous && previous != drawing) {
    // The re-check unpairs only the members; the log of the one leaving must not keep
    // pointing at a partner that may go before it, and neither log keeps the steps
    // only the other could undo. A drawing that goes with its document has left its
    // window already: the pair is then ended from the member that stays.
    oDrawing* other = &slot == &m_board ? m_schematic : m_board;
    for (oDrawing* member : {previous, other})
      if (cUndoHandler* log = member ? member->GetWindowUndoHandler() : nullptr)
        log->LeavePartner();
    if (previous->Parent() == this)
      previous->SetOwner(nullptr);
  }
  slot = drawing;
  if (drawing)
    drawing->SetOwner(this);
  // True comes back only when both members are set, which is why the schematic is used below
  // without a test of its own.
  const bool active = CheckConsistency(true);
  if (m_board) {
    // The board shows the schematic's variant while the pair annotates, its own else.
    const QString variant = active ? m_schematic->GetSettings().currentVariant : m_board->GetSettings().currentVariant;
    m_board->SetCurrentVariant(variant, false, false, false);
    if (cEditorWindow* editor = EditorWindowOf(m_board))
      editor->EmitVariantOrganisation();
  }
  return previous;
}

oDrawing* oProject::SetBoard(oDrawing* board)
{
  return Replace(m_board, board);
}

oDrawing* oProject::SetSchematic(oDrawing* schematic)
{
  return Replace(m_schematic, schematic);
}

// Null detaches the present block, as the destructor does. The old block is released before the
// new one is owned, so setting the same block again leaves it owned.
void oProject::SetDesignBlock(oDesignblock* designBlock)
{
  if (m_designBlock && m_designBlock->Parent() == this)
    m_designBlock->SetOwner(nullptr);
  m_designBlock = designBlock;
  if (designBlock)
    designBlock->SetOwner(this);
}

// Works out the pair's state from nothing: everything is unlinked first and linked again only if
// file names, the report argument and the consistency check all allow it. With report false the
// pair always ends inactive.
bool oProject::CheckConsistency(bool report)
{
  // Both logs are unlinked up front, so none of the endings below can leave one pointing at a
  // partner.
  for (oDrawing* drawing : {m_board, m_schematic})
    if (drawing) {
      if (cUndoHandler* log = drawing->GetWindowUndoHandler())
        log->SetPartner(nullptr);
      SetIndicator(drawing, startState);
    }
  // Kept because m_active is reset next, and the link step further down depends on the earlier
  // value.
  const bool wasActive = m_active;
  m_active = false;
  if (m_board && m_schematic) {
    // The full paths are compared without their extensions: /work/amp.brd pairs with /work/amp.sch
    // but not with /work/amp2.sch. With m_checkFileNames off, any two drawings pass.
    m_active = !m_checkFileNames || ComparePaths(StripFileExtension(m_board->GetFilePath()),
                                                 StripFileExtension(m_schematic->GetFilePath())) == 0;
    const int state = m_active ? kAnnotationNotActive : kAnnotationNotPossible;
    SetIndicator(m_board, state);
    SetIndicator(m_schematic, state);
    // The indicators are set before report is taken in, so a pair with matching names that is
    // refused by report shows not active, while one with differing names shows not possible.
    m_active = m_active && report;
    if (!m_active) {
      Warn(TR("No forward-/backannotation will be performed!"));
    } else if (IsPairConsistent()) {
      cUndoHandler* boardLog = m_board->GetWindowUndoHandler();
      cUndoHandler* schematicLog = m_schematic->GetWindowUndoHandler();
      // Linked both ways or not at all: if either drawing has no log, neither gets a partner.
      if (boardLog && schematicLog) {
        boardLog->SetPartner(schematicLog);
        schematicLog->SetPartner(boardLog);
      }
      // A pair that was active before the check gets no further link step, so repeated checks do
      // not fill the undo logs.
      if (!wasActive)
        for (oDrawing* drawing : {m_board, m_schematic}) {
          drawing->BeginUndoStep(TR("Consistency"));
          if (cUndoHandler* log = drawing->GetWindowUndoHandler())
            log->AddProjectLinkEvent(drawing);
          drawing->EndUndoStep(0);
        }
      SetIndicator(m_board, kAnnotationActive);
      SetIndicator(m_schematic, kAnnotationActive);
    } else {
      // m_active was already true while the consistency check ran and is taken back here. The
      // indicators keep the not active state they were given above.
      m_active = false;
      Warn(TR("Board and schematic are not consistent!\n\nNo forward-/backannotation will be performed!\n\n"
              "Use the ERC command to get a detailed error report."));
    }
  }
  // Reached on every path, also with a member absent, so the name tables always follow the final
  // state.
  SelectSharedNameTables(m_active);
  return m_active;
}

// Answers null while annotation is suspended, unlike FindPartnerObjects, which looks at m_active
// but not at the suspension count. A drawing that is neither member has no partner either.
oDrawing* oProject::GetPartnerDrawing(oAny* object)
{
  if (!object || !m_active || m_suspendCount != 0)
    return nullptr;
  oDrawing* drawing = object->GetOwnerDrawing();
  if (drawing == m_board)
    return m_schematic;
  if (drawing == m_schematic)
    return m_board;
  return nullptr;
}

// Uses m_schematic without a test; FindPartnerObjects has made sure of it before the call.
oAny* oProject::FindPartnerOfElement(oAny* element) const
{
  const oSchematic* schematic = m_schematic->GetSchematic();
  return schematic ? schematic->FindPart(element->GetName(), true) : nullptr;
}

oAny* oProject::FindPartnerOfSignal(oAny* signal) const
{
  // Only the current sheet is searched, so the answer depends on which sheet that is: a net found
  // solely on another sheet gives null.
  oSheet* sheet = m_schematic->GetCurrentSheet();
  if (!sheet)
    return nullptr;
  const QString name = signal->GetName();
  if (oNet* net = sheet->FindNet(name))
    return net;
  const oModule* module = sheet->Parent() ? sheet->Parent()->ToModule() : nullptr;
  const int colon = name.lastIndexOf(QLatin1Char(':'));
  if (!module || colon < 0)
    return nullptr;
  // The part after the last colon is the name inside the module: for a signal M1:CLK the net CLK
  // is looked up on the module's sheet.
  oNet* net = sheet->FindNet(name.mid(colon + 1));
  if (!net)
    return nullptr;
  HierarchyNameList entries;
  module->ResolveNetThroughInstances(entries, net->GetName(), nullptr, 0, nullptr, nullptr);
  // The short name alone proves nothing, since the net may resolve to other names through the
  // module's instances. It counts only if one of them is the signal's full name.
  for (const HierarchyNameEntry& entry : entries)
    if (entry.netName == name)
      return net;
  return nullptr;
}

// Works in both directions: elements and signals lead to the schematic; parts, nets and module
// instances lead to the board. The first partner found is returned, and all of them go into the
// container if there is one.
oAny* oProject::FindPartnerObjects(oAny* object, oAny* container)
{
  if (!object || !m_active || !m_board || !m_schematic)
    return nullptr;
  const oBoard* board = m_board->GetBoard();
  // An instance stands for its part, which may be null; hence the second test of the object.
  if (oInstance* instance = object->ToInstance())
    object = instance->GetPart();
  if (!object)
    return nullptr;
  oAny* found = nullptr;
  if (object->ToElement()) {
    found = FindPartnerOfElement(object);
  } else if (object->ToSignal()) {
    found = FindPartnerOfSignal(object);
  } else if (oPart* part = object->ToPart()) {
    if (!board)
      return nullptr;
    const std::vector<oElement*> elements = ElementsOfPart(board, part);
    for (oElement* element : elements)
      Collect(container, element);
    // Returns at once because the container is filled already; the common ending would add the
    // first element again.
    return elements.empty() ? nullptr : elements.front();
  } else if (oNet* net = object->ToNet()) {
    if (!board)
      return nullptr;
    const oSheet* sheet = net->GetSheet();
    const oModule* module = sheet && sheet->Parent() ? sheet->Parent()->ToModule() : nullptr;
    if (!module) {
      found = board->FindSignal(net->GetName());
    } else {
      std::map<QString, int> names;
      // One net in a module can match several board signals, one for each hierarchical name. The
      // map is sorted, so the signal returned is the one with the lowest name that exists on the
      // board.
      module->CollectHierarchicalNetNames(names, net->GetName(), net->GetNetClass());
      oAny* first = nullptr;
      for (const auto& name : names)
        if (oSignal* signal = board->FindSignal(name.first)) {
          Collect(container, signal);
          if (!first)
            first = signal;
        }
      return first;
    }
  } else if (oModInst* instance = object->ToModInst()) {
    const oSchematic* schematic = m_schematic->GetSchematic();
    if (!board || !schematic)
      return nullptr;
    cHierarchicalPartMap map;
    schematic->CollectHierarchicalParts(map, nullptr, instance, nullptr);
    for (const auto& entry : map) {
      const oDevice* device = entry.second.part ? entry.second.part->GetDevice() : nullptr;
      // Parts whose device has no package are passed over before the board is searched.
      if (!device || !device->GetPackage())
        continue;
      if (oElement* element = board->FindElement(entry.first)) {
        if (!found)
          found = element;
        // Without a container only the first element matters, so the search can stop there.
        if (!container)
          break;
        Collect(container, element);
      }
    }
    return found;
  }
  Collect(container, found);
  return found;
}

// Acts on the partner's window, not on that of the drawing the event came from. HandleEvent calls
// it ahead of Dispatch, so the pseudo object is gone before the partner is annotated.
void oProject::ClearPartnerPseudoObject(const cProjectEvent& event)
{
  oDrawing* drawing = event.object ? event.object->GetOwnerDrawing() : nullptr;
  oDrawing* partner = drawing ? GetPartnerDrawing(drawing) : nullptr;
  if (cDrawWindow* window = partner ? partner->GetWindow() : nullptr)
    if (window->GetPseudoObject())
      window->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
}

// The result tells whether the pair is active, not whether the event was acted on: a suspended or
// busy project returns true as well.
bool oProject::HandleEvent(cProjectEvent& event)
{
  // These cases run ahead of the active test, so that the count stays right and a destroyed member
  // is let go even while the pair is inactive. Losing a member makes the pair inactive, and the
  // function then returns false below.
  switch (event.type) {
  case peDrawingDestroyed:
    if (event.object && event.object == m_board)
      SetBoard(nullptr);
    else if (event.object && event.object == m_schematic)
      SetSchematic(nullptr);
    break;
  case peResumeAnnotation:
    // A resumption whose suspension never reached this project must not leave the
    // pair suspended for good.
    if (m_suspendCount > 0)
      --m_suspendCount;
    break;
  case peSuspendAnnotation:
    // Suspensions nest: after two of them, one resumption leaves the count at 1 and annotation
    // still off.
    ++m_suspendCount;
    break;
  default:
    break;
  }
  if (!m_active)
    return false;
  // An event raised while Dispatch is at work arrives here with m_busy set and goes no further, so
  // a change carried to the partner is not echoed back.
  if (m_busy || m_suspendCount != 0)
    return true;
  m_busy = true;
  ClearPartnerPseudoObject(event);
  Dispatch(event);
  m_busy = false;
  return true;
}

// Runs only for an active pair that is not suspended, with m_busy set. A new event type has to be
// listed here, or the default drops it without a sign.
void oProject::Dispatch(cProjectEvent& event)
{
  switch (event.type) {
  case peReevaluateLink:
    // An event without an object passes false for report and so takes the link down, however well
    // the two drawings match.
    CheckConsistency(event.object != nullptr);
    break;
  case peCollectUsedNames:
    RepeatNameCollection(event);
    break;
  case peBoardAttributeChanged:
  case peElementRemoving:
  case peElementRenamed:
  case peElementValueChanged:
  case pePartInserted:
  case pePartAttributeChanged:
  case pePartAttributeDeleted:
  case pePartRemoving:
  case pePartRenamed:
  case pePartValueChanged:
  case pePartPackage3dOverrideChanged:
  case pePartPackageOverrideChanged:
  case pePartLocallyModifiedChanged:
  case pePartDeviceChanged:
  case peVariantChanged:
  case peVariantDefInserted:
  case peVariantDefsChanged:
  case peVariantDefRenamed:
  case peVariantDefRemoving:
    AnnotatePartsAndElements(event);
    break;
  case pePinSwapped:
  case peNetClassChanged:
  case peNetNameChanged:
  case peNetRemoving:
  case peNetRenamedOnSheet:
  case peSegmentMovedToNet:
  case peNetRenamed:
  case pePinRefInserted:
  case pePinRefRemoving:
  case peGateOrPinSwap:
  case pePortRefInserted:
  case pePortRefRemoving:
  case peSignalsMerged:
  case peSignalRenamed:
    AnnotateNetsAndSignals(event);
    break;
  case peModInstAdded:
  case peModInstRemoving:
  case peModInstRenamed:
  case peModInstVariantChanged:
    AnnotateModuleInstances(event);
    break;
  default:
    // The drawing's destruction and the suspension were taken care of before the gate.
    break;
  }
}

bool oProject::IsPairConsistent()
{
  return cConsistencyChecker(m_board, m_schematic, nullptr).RunConsistencyCheck();
}

void oProject::CollectPartnerNames(cProjectEvent& event)
{
  // The sender, if there is one, decides whose partner is asked; the event's object is still what
  // the partner's root is given to fill.
  oAny* sender = event.sender ? event.sender : event.object;
  oDrawing* partner = sender ? GetPartnerDrawing(sender) : nullptr;
  // The partner's own event comes back while busy and is skipped.
  if (oAny* root = partner ? partner->GetRootObject() : nullptr)
    root->FillNameTables(event.object);
}

bool SendProjectEvent(oAny* object, int type, const QString& text1)
{
  // The event lives only for this call, so whatever a handler writes into it is lost and the
  // return value is all the caller gets. The object must not be null.
  cProjectEvent event(type, object);
  event.text1 = text1;
  return object->HandleEvent(event);
}

// ---- oDrawing ----

bool oDrawing::IsNameTakenInPartnerOnly(const oAny* object, const QString& name)
{
  // The partner itself is not searched: true means that an active partner exists and that this
  // drawing does not use the name.
  oAny* owner = Parent();
  if (!object || !owner || !owner->ToProject() || !owner->GetPartnerDrawing(this))
    return false;
  if (object->ToPart()) {
    const oSchematic* schematic = GetSchematic();
    if (!schematic || schematic->FindPart(name))
      return false;
    // Module instances count as users of the name too, so one of that name on any sheet makes the
    // answer false even though no part has it.
    for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = sheets.Current();
         sheets.Next())
      for (cObjectListIterator it(sheet->ToSheet()->GetModInsts()); oAny* instance = it.Current(); it.Next())
        if (instance->GetName() == name)
          return false;
    return true;
  }
  if (object->ToElement()) {
    const oBoard* board = GetBoard();
    return board && !board->FindElement(name);
  }
  return false;
}

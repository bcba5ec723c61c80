/*
 * Takes routed copper off a board by signal or part name, by click in one of several modes, by
 * group, or through quick actions on the selection. Names and clicks act at once, except after
 * "!": then they only spare signals, and the removal waits for the final pass at GO. That pass
 * tells its targets by ofVisited, a mark set on the board's own objects, so marking, sparing and
 * ripping have to happen in this order. RipupToolUtils does the removal itself, while this code
 * picks the targets, keeps the prompts and highlight in step and opens undo steps for names,
 * groups and whole passes.
 */
#include "routing/d_ripup.h"

#include "commands/d_group.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "Document/DocumentSelection.h"
#include "routing/ripuptoolutils.h"
#include "settings.h"

#include <QRegExp>
#include <QString>

#include <set>
#include <vector>

// -1 means no override. The context menu sets a mode here and the next click uses it up, so the
// mode stored in the drawing's settings stays as it was.
int cCmdRipup::ripupModeOverride = -1;

namespace {

// The signal polygons, wires and vias of the board change while the pass walks them,
// so every walk runs over a copy of the list of signals.
std::vector<oSignal*> SignalsOf(oBoard* board)
{
  std::vector<oSignal*> found;
  if (!board)
    return found;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* object = it.Current(); it.Next())
    if (oSignal* signal = object->ToSignal())
      found.push_back(signal);
  return found;
}

// The four modes the context menu's "Ripup" submenu offers, by their English texts.
const char* const MenuModes[] = {"Trace, via, or polygon", "Connected copper", "Connected copper On Same Layer",
                                 "Signal"};

const uint16_t RunFlagsGroupMenu = rfGroupInContextMenu;

} // namespace

cCmdRipup::cCmdRipup()
{
}

cCmdRipup::~cCmdRipup()
{
  // The marks sit on the board's objects and the window holds a pointer to this command's
  // highlightSet. Both would outlive the command if they were not withdrawn here.
  oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetBoard()) {
    MarkAllSignals(false);
    ClearHighlight();
  }
  heldElement = nullptr;
}

QString cCmdRipup::ModePrompt(int mode)
{
  switch (mode) {
  case rmDefault:
    return TR("Left-click to select trace, via, or polygon to ripup. Hold ctrl to ripup all connected copper or hold "
              "Ctrl+Alt to ripup the entire signal");
  case rmConnected:
    return TR("Left-click to ripup traces and vias physically connected to the selection");
  case rmConnectedSameLayer:
    return TR("Left-click to ripup traces physically connected to the selection on the same layer");
  case rmSignal:
    return TR("Left-click to select Signal to ripup");
  case rmElementElement:
    return TR("Left-click on the origin of two components to ripup any connections between them");
  default:
    return QString();
  }
}

// The mode lives in the drawing's settings and not in the command, so it carries over to the next
// RIPUP in the same drawing.
int cCmdRipup::StoredMode() const
{
  oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetSettings().ripupMode : 0;
}

void cCmdRipup::StoreMode(int mode)
{
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().ripupMode = mode;
}

void cCmdRipup::ShowModePrompt(int mode)
{
  const QString text = ModePrompt(mode);
  if (!text.isEmpty())
    SetPrompt(text);
}

// The text begins with a space because it is put straight behind a prompt, or in place of its %1.
QString cCmdRipup::GroupHint() const
{
  const oDrawing* drawing = GetDrawing();
  const oAny* group = drawing ? drawing->GetGroup() : nullptr;
  return group && !group->Empty() ? TR(" (Ctrl+right-click to ripup group)") : QString();
}

void cCmdRipup::SetRunFlags(uint16_t flags)
{
  // Only the group bit moves: the others keep guarding the start of the command (a
  // window with nothing to edit is refused) for every later RIPUP.
  for (cCommandTableEntry* entry = CommandTable; entry->code; ++entry)
    if (entry->code == uint32_t(cmdRipup))
      entry->runFlags = uint16_t((entry->runFlags & ~RunFlagsGroupMenu) | (flags & RunFlagsGroupMenu));
}

void cCmdRipup::ShowHighlight()
{
  // The window gets the address of the member set, not a set made for it, so later changes to
  // highlightSet concern what the window was given. An empty set is handed over as null.
  if (drawWindow)
    drawWindow->SetPseudoObject(highlightSet.Empty() ? nullptr : &highlightSet, false, false, IdentityTransformation,
                                false);
}

// Only the window's pointer is withdrawn; the contents of highlightSet stay, and code that is done
// with them has to clear the set itself.
void cCmdRipup::ClearHighlight()
{
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
}

cCommand::eCommandState cCmdRipup::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The Ripup command can only be used in a board!"));
  // Stays true until a name has matched or a click was made. While it is true, "!" and "@" are
  // accepted and GO stands for the whole board.
  awaitingFirstSignal = true;
  excludeMode = false;
  polygonsOnly = false;
  MarkAllSignals(false);
  SetPrompt(TR("Left-click to select signal to ripup%1 or click GO to ripup all signals").arg(GroupHint()));
  heldElement = nullptr;
  haveSecondElement = false;
  ClearHighlight();
  return csContinue;
}

// Sets or clears ofVisited on each signal and everything in it. The highlight set is emptied in
// both cases, so signals spared earlier are forgotten along with their marks.
void cCmdRipup::MarkAllSignals(bool on)
{
  oDrawing* drawing = GetDrawing();
  for (oSignal* signal : SignalsOf(drawing ? drawing->GetBoard() : nullptr))
    signal->SetFlagsRecursive(ofVisited, on);
  if (on)
    ClearHighlight();
  highlightSet.Clear();
}

// In exclude mode a mark means "rip up", so sparing a signal is taking its mark away; the
// highlight shows the user which signals are kept. Null is accepted, as a clicked object may
// belong to no signal.
void cCmdRipup::ExcludeSignal(oSignal* signal)
{
  if (!signal)
    return;
  highlightSet.Add(signal);
  ShowHighlight();
  signal->ClearFlagsRecursive(ofVisited);
}

cCommand::eCommandState cCmdRipup::WordParameter(const QString& text)
{
  if (text == QLatin1String("!")) {
    if (excludeMode)
      return Error(TR("Only one '!' allowed!"));
    if (!awaitingFirstSignal)
      return Error(TR("'!' must appear before any signal name!"));
    // All signals are marked first and the names that follow take marks away. Done the other way
    // round, this call would mark the spared signals again.
    MarkAllSignals(true);
    excludeMode = true;
    SetEndButtonEnabled(false);
    SetPrompt(TR("Left-click (or type name) to select signal NOT to ripup"));
    return csContinue;
  }
  if (text == QLatin1String("@")) {
    if (!awaitingFirstSignal)
      return Error(TR("'@' must appear before any signal name!"));
    polygonsOnly = true;
    return csContinue;
  }
  oDrawing* drawing = GetDrawing();
  // The pattern has to cover the whole name, without regard to case: "gn*" finds GND, while "ND"
  // does not.
  const QRegExp pattern(text, Qt::CaseInsensitive, QRegExp::Wildcard);
  bool matched = false;
  for (oSignal* signal : SignalsOf(drawing ? drawing->GetBoard() : nullptr)) {
    if (!pattern.exactMatch(signal->GetName()))
      continue;
    matched = true;
    if (excludeMode) {
      ExcludeSignal(signal);
      continue;
    }
    // Each matching signal gets an undo step of its own. The drawing needs no null check here,
    // because without one the list of signals is empty and the loop body is not reached.
    drawing->BeginUndoStep(GetCommandLine(QString()));
    RipupToolUtils::RipupSignalCopper(signal, false, 0, polygonsOnly);
    drawing->EndUndoStep();
  }
  // A word that names no signal may name parts: their connections go, the rest of
  // their signals stays. Signals come first, as they always did; "!" and "@" speak of
  // signals only.
  if (!matched && !excludeMode && !polygonsOnly && drawing && drawing->GetBoard())
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetElements())); oAny* object = it.Current();
         it.Next())
      if (oElement* element = object->ToElement(); element && pattern.exactMatch(element->GetName())) {
        matched = true;
        drawing->BeginUndoStep(GetCommandLine(QString()));
        RipupToolUtils::RipupPartConnections(element);
        drawing->EndUndoStep();
      }
  // Returning here leaves awaitingFirstSignal as it was, so after a mistyped first name "!" and
  // "@" are still accepted.
  if (!matched)
    return Error(TR("Signal not found: %1").arg(text));
  if (excludeMode) {
    SetEndButtonEnabled(true);
    SetPrompt(TR("Left-click (or type name) to select signal NOT to ripup or click GO to start"));
  } else {
    SetEndButtonEnabled(false);
    SetPrompt(TR("Left-click to select signal to ripup") + GroupHint());
  }
  awaitingFirstSignal = false;
  RefreshEditorWindowCore(false);
  return csContinue;
}

cCommand::eCommandState cCmdRipup::AfterParameters()
{
  SetEndButtonEnabled(true);
  return csContinue;
}

// The mask chooses the signals: 0 takes them all, ofVisited takes the marked ones, and ofSelected
// takes those flagged ofContainsSelected. The caller must have the undo step open.
void cCmdRipup::RipupMarkedSignals(unsigned mask)
{
  oDrawing* drawing = GetDrawing();
  cBusyCursor busy;
  const std::vector<oSignal*> all = SignalsOf(drawing ? drawing->GetBoard() : nullptr);
  // One entry per signal, at the same index as in the list. The choice has to be written down
  // before the marks are cleared below, or an ofVisited pass would find none of them.
  std::vector<bool> taken;
  for (oSignal* signal : all)
    taken.push_back(mask == 0 || (mask == ofVisited && signal->HasFlags(ofVisited)) ||
                    signal->HasFlags(ofContainsSelected));
  // The ripup mark must not reach the undo log with the copper it changes: UNDO would
  // bring it back, and the connectivity walks take a marked object for one already
  // reached. A marked signal carries the mark on all its objects, so the signal alone
  // tells which copper the pass takes.
  MarkAllSignals(false);
  // The marks are gone by now, so ofVisited would ask for copper that no longer carries it; it
  // becomes 0 for the whole signal. ofSelected is passed on and keeps a group pass to the selected
  // copper.
  const unsigned copperMask = mask == ofVisited ? 0u : mask;
  for (size_t i = 0; i < all.size(); ++i) {
    if (taken[i])
      RipupToolUtils::RipupSignalCopper(all[i], true, copperMask, polygonsOnly);
    // A false result ends the pass early. Signals already ripped up stay so, inside the caller's
    // undo step.
    if (!ClearStatusMessage())
      break;
  }
}

// With signals GND, VCC and N1, the words "! GND" leave VCC and N1 marked, and the ofVisited mask
// takes these two. Without "!" the mask is 0 and the marks play no part.
void cCmdRipup::RipupFinalPass()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  if (awaitingFirstSignal)
    MarkAllSignals(true);
  ClearHighlight();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  RipupMarkedSignals(excludeMode ? unsigned(ofVisited) : 0u);
  drawing->EndUndoStep();
  RefreshEditorWindowCore(false);
}

// GO has four cases. After "!" the pass runs unasked, and so it does after "@" without a name, for
// polygons only. Where names or clicks have already done their work, nothing is left to do. A bare
// RIPUP would clear the whole board, so it asks first.
void cCmdRipup::Finish()
{
  const bool unasked = excludeMode || (polygonsOnly && awaitingFirstSignal);
  if (!unasked) {
    if (!awaitingFirstSignal)
      return;
    if (ShowMessage(mkWarning | mbYes | mbNo, TR("Ripup all signals?")) != mbYes)
      return;
  }
  RipupFinalPass();
}

void cCmdRipup::RipupAllSignals()
{
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Ripup all signals?")) == mbYes)
    RipupFinalPass();
  // The mode goes back to the default whichever way the question was answered.
  ResetMode();
}

void cCmdRipup::RipupVisiblePolygons()
{
  oDrawing* drawing = GetDrawing();
  if (drawing) {
    const cLayerInfo& layers = drawing->GetSettings().GetLayerInfo();
    for (oSignal* signal : SignalsOf(drawing->GetBoard()))
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next())
        if (oPolygon* polygon = child->ToPolygon(); polygon && layers.IsVisible(polygon->GetLayer()))
          RipupToolUtils::RipupPolygon(polygon);
    RefreshEditorWindowCore(false);
  }
  ResetMode();
}

void cCmdRipup::ResetMode()
{
  StoreMode(rmDefault);
  ShowModePrompt(rmDefault);
  // A choice still open was gathered with the pick classes and layers of the old mode, so it is
  // dropped.
  if (IsChoosingObject())
    CancelObjectChoice();
  QueueEvent(evParameterChanged);
}

// The mode comes from the menu override if there is one, else from the settings; modifier keys
// count only when that gives rmDefault. A mode chosen by keys holds for this click and is not
// stored.
cCommand::eCommandState cCmdRipup::Click(int32_t x, int32_t y, uint32_t flags)
{
  int mode = ripupModeOverride != -1 ? ripupModeOverride : StoredMode();
  if (mode == rmDefault) {
    // Shift is part of the comparison, so Ctrl+Shift equals neither combination and the click
    // stays in the default mode.
    const uint32_t modifiers = flags & (pmControl | pmAlt | pmShift);
    if (modifiers == (pmControl | pmAlt))
      mode = rmSignal;
    else if (modifiers == pmControl)
      mode = rmConnected;
    if (mode != rmDefault) {
      ShowModePrompt(mode);
      QueueEvent(evParameterChanged);
    }
  }
  oDrawing* drawing = GetDrawing();
  cLayerSet pickable;
  cLayerSet unpickable;
  if (drawing) {
    const cLayerInfo& layers = drawing->GetSettings().GetLayerInfo();
    for (int layer = 1; layer <= 18; ++layer)
      if (layer != 17 && layers.IsVisible(layer))
        pickable.Insert(layer);
  }
  // Layer 19 is settled by the mode alone, without the visibility test the other layers go
  // through: it can be picked for a whole signal and is expressly barred otherwise.
  if (mode == rmSignal)
    pickable.Insert(19);
  else
    unpickable.Insert(19);
  // Pick classes: elements for the element pair, wires and vias otherwise.
  const uint32_t pickClass = mode == rmElementElement ? 0x1 : 0x6;
  oAny* picked = PickObject(x, y, pickable, unpickable, pickClass, 116, heldElement != nullptr);

  // acted turns false when a click in element mode does not complete a pair, which keeps the
  // switch below from running on half a pair.
  bool acted = true;
  bool succeeded = false;
  if (mode == rmElementElement) {
    oElement* element = picked ? picked->ToElement() : nullptr;
    if (!element && picked)
      element = picked->GetOwnerElement();
    // A second click on the held element is ignored, so a pair consists of two different elements.
    if (!element || element == heldElement) {
      acted = false;
    } else if (!heldElement) {
      heldElement = element;
      highlightSet.Clear();
      highlightSet.Add(element);
      ShowHighlight();
      acted = false;
    } else {
      haveSecondElement = true;
      highlightSet.Clear();
      highlightSet.Add(heldElement);
      highlightSet.Add(element);
      ShowHighlight();
      // The pick may have been a piece of the element. The switch below calls ToElement() on
      // picked, so it must be the element itself.
      picked = element;
    }
  }
  if (picked && acted) {
    if (excludeMode) {
      ExcludeSignal(RipupToolUtils::GetSignal(picked));
    } else {
      // The element pair keeps its highlight until its ripup is done and clears it in its own
      // case.
      if (mode <= rmSignal)
        ClearHighlight();
      switch (mode) {
      case rmDefault:
        succeeded = RipupToolUtils::RipupObject(picked);
        break;
      case rmConnected:
      case rmConnectedSameLayer:
        succeeded = RipupToolUtils::RipupConnectedCopper(picked, mode == rmConnectedSameLayer);
        break;
      case rmSignal:
        succeeded = RipupToolUtils::RipupSignal(picked);
        break;
      case rmElementElement: {
        oElement* held = heldElement ? heldElement->ToElement() : nullptr;
        succeeded = RipupToolUtils::RipupBetweenComponents(picked->ToElement(), held);
        heldElement = nullptr;
        haveSecondElement = false;
        highlightSet.Clear();
        ClearHighlight();
        if (!succeeded)
          ShowMessage(mkInfo | mbOk, QStringLiteral("Nothing to ripup!"));
        break;
      }
      default:
        break;
      }
      RefreshEditorWindowCore(false);
    }
  }
  // Even a click that hit nothing counts as a first choice: GO then no longer offers to rip up all
  // signals.
  awaitingFirstSignal = false;
  if (excludeMode) {
    SetEndButtonEnabled(true);
    SetPrompt(TR("Left-click (or type name) to select signal NOT to ripup or click GO to start"));
  } else {
    SetEndButtonEnabled(false);
    if (mode == rmElementElement && !succeeded)
      SetPrompt(TR("Left-click to Select another element to ripup connected traces/vias between"));
    else
      SetPrompt(TR("Left-click to select signal to ripup") + GroupHint());
  }
  ripupModeOverride = -1;
  return csContinue;
}

// A group takes precedence over stepping through the modes: its selected copper is ripped up in
// one undo step. Without a group the click moves to the next mode, or with Shift to the previous
// one.
cCommand::eCommandState cCmdRipup::RightClick(int32_t, int32_t, uint32_t flags)
{
  if ((heldElement && IsChoosingObject()) || CheckGroup(true)) {
    SetRunFlags(RunFlagsGroupMenu);
    if (oDrawing* drawing = GetDrawing()) {
      drawing->BeginUndoStep(GetCommandLine(QStringLiteral("Group")));
      if (!excludeMode)
        MarkAllSignals(true);
      RipupMarkedSignals(ofSelected);
      drawing->EndUndoStep();
      RefreshEditorWindowCore(false);
    }
    awaitingFirstSignal = false;
    SetEndButtonEnabled(false);
    SetPrompt(TR("Left-click to select signal to ripup"));
  } else {
    CycleMode((flags & pmShift) != 0);
  }
  // A first element waiting for its partner is dropped on both paths, so it cannot pair up with a
  // click made later.
  heldElement = nullptr;
  return csContinue;
}

void cCmdRipup::CycleMode(bool backwards)
{
  const int mode = StoredMode();
  int next;
  // Forwards the modes run from 0 to 4 and wrap, so 3 gives 4 and 4 gives 0. Backwards rmDefault
  // wraps to rmElementElement, and a stored value of rmAll or above falls to rmDefault instead of
  // stepping down.
  if (backwards)
    next = mode >= rmAll ? rmDefault : (mode == rmDefault ? rmElementElement : mode - 1);
  else
    next = (mode + 1) % 5;
  StoreMode(next);
  SetRunFlags(0);
  ShowModePrompt(next);
  if (IsChoosingObject())
    CancelObjectChoice();
  QueueEvent(evParameterChanged);
}

// Esc undoes the innermost state first. In element mode it lets go of the held element and never
// leaves the mode; elsewhere it cancels an open object choice, and only with none open does it
// queue the events that restart and finish the command.
void cCmdRipup::KeyPress(int key, uint32_t)
{
  if (key != Qt::Key_Escape)
    return;
  if (StoredMode() == rmElementElement) {
    if (heldElement) {
      heldElement = nullptr;
      highlightSet.Clear();
      ClearHighlight();
    }
    return;
  }
  if (IsChoosingObject()) {
    CancelObjectChoice();
    ClearHighlight();
    return;
  }
  QueueEvent(evStart);
  QueueEvent(evFinishToGroup);
  // The editor leaves Esc to the running RIPUP, so the flag it raises on its own Esc
  // is raised here.
  GroupDeselectionDone = true;
}

// The index in MenuModes is taken as the mode number, so the table must keep the order of the mode
// values. Text that matches no entry leaves the override unchanged.
void cCmdRipup::SetRipupModeFromMenu(const QString& text)
{
  // The menu shows its entries translated, so the chosen text is compared with the
  // translations: a comparison with the English texts would never match under a
  // translation.
  for (int mode = 0; mode < 4; ++mode)
    if (text == TR(MenuModes[mode]))
      ripupModeOverride = mode;
}

namespace {

// Callers loop over this copy, so removing copper cannot disturb a walk over the selection's own
// list. A null drawing gives an empty list.
std::vector<oAny*> SelectedObjects(oDrawing* drawing)
{
  std::vector<oAny*> objects;
  if (cDocumentSelection* selection = drawing ? drawing->GetSelection() : nullptr)
    for (oAny* object : selection->GetObjects())
      objects.push_back(object);
  return objects;
}

} // namespace

bool cCmdRipup::QuickRipupObjects(oDrawing* drawing)
{
  if (!drawing)
    return false;
  drawing->BeginUndoStep(QStringLiteral("Ripup Quick Action"));
  std::set<oSignal*> owners;
  bool any = false;
  for (oAny* object : SelectedObjects(drawing)) {
    // The signal is looked up before the ripup, since the object may no longer belong to it
    // afterwards. The set lets OptimizeWires run once per signal, after all its objects are done.
    if (oSignal* signal = RipupToolUtils::GetSignal(object))
      owners.insert(signal);
    any |= RipupToolUtils::RipupObject(object);
  }
  for (oSignal* signal : owners)
    RipupToolUtils::OptimizeWires(signal);
  drawing->EndUndoStep();
  return any;
}

bool cCmdRipup::QuickRipupConnectedCopper(oDrawing* drawing, bool sameLayerOnly)
{
  const std::vector<oAny*> objects = SelectedObjects(drawing);
  // Anything but exactly one selected object is refused, and an empty selection never reaches
  // front().
  return objects.size() == 1 && RipupToolUtils::RipupConnectedCopper(objects.front(), sameLayerOnly);
}

bool cCmdRipup::QuickRipupBetweenComponents(oDrawing* drawing)
{
  const std::vector<oAny*> objects = SelectedObjects(drawing);
  if (objects.size() != 2)
    return false;
  return RipupToolUtils::RipupBetweenComponents(objects[0]->ToElement(), objects[1]->ToElement());
}

bool cCmdRipup::QuickRipupSignals(oDrawing* drawing)
{
  if (!drawing)
    return false;
  drawing->BeginUndoStep(QStringLiteral("Ripup Quick Action"));
  std::vector<oSignal*> signalList;
  std::set<oSignal*> seen;
  for (oAny* object : SelectedObjects(drawing)) {
    // A selected object counts as a signal itself or as a direct child of one. Two wires of the
    // same signal give one entry, and the vector keeps the order of selection, which the set of
    // pointers would not.
    oSignal* signal = object->ToSignal();
    if (!signal && object->Parent())
      signal = object->Parent()->ToSignal();
    if (signal && seen.insert(signal).second)
      signalList.push_back(signal);
  }
  bool any = false;
  for (oSignal* signal : signalList)
    any |= RipupToolUtils::RipupSignal(signal);
  drawing->EndUndoStep();
  return any;
}

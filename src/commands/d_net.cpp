/*
 * Draws net wires on a schematic sheet. Click() begins a net, PlaceAttached() inserts the wires
 * drawn so far and either goes on or hands over to EndNet(), which connects the pins. Both take
 * each point through JoinPoint(), which merges it into m_netEnd, the running account of the net's
 * name and connections, and asks for a member through the menu when an unnamed net meets a bus.
 * ResetNet() puts the shared state back between nets, including the net class borrowed while
 * drawing. The snap hooks draw the pointer to pin ends.
 */
#include "commands/d_net.h"

#include "commands/d_add.h"
#include "commands/netstuff.h"
#include "commands/undo.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/busnames.h"
#include "geometry/gridsnap.h"
#include "geometry/overlap.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_bend.h"
#include "model/o_bus.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "settings.h"
#include "texttools.h"

#include <QAction>
#include <QCursor>
#include <QPoint>
#include <QString>

#include <cmath>

namespace NetCommand {

// The marker circle around a pin end the cursor snaps to.
constexpr int32_t MarkerRadius = 243840;
constexpr int32_t MarkerWidth = 8128;

QString StartPrompt()
{
  return TR("Left-click to start net wire");
}

bool IsAutoEndOn()
{
  // Without a stored setting the default of 1 counts as on.
  return KelvoRc.GetInt(QStringLiteral("Option.AutoEndNet"), 1, true) != 0;
}

} // namespace NetCommand

using namespace NetCommand;

oSheet* EditShownSheet(cEditorWindow* window, oDrawing* drawing)
{
  oSheet* sheet = GetShownSheet(drawing);
  if (sheet && window && drawing->GetCurrentSheet() != sheet)
    window->EditSheet(sheet->GetSheetID());
  // The current sheet is read again, as the switch may not have taken place. The caller then gets
  // null instead of a sheet that is not being edited.
  return drawing && drawing->GetCurrentSheet() == sheet ? sheet : nullptr;
}

// ---------------------------------------------------------------------------------
// The bus member menu

cMenuNet::cMenuNet(const oBus* bus, QWidget* parent) : QMenu(parent), m_busName(bus ? bus->GetName() : QString())
{
  cBusName name(bus ? bus->GetName() : QString());
  name.Parse();
  const auto& members = name.GetMembers();
  // The member list, not the result of Parse(), decides whether there is anything to choose. An
  // empty one marks the menu invalid, and Execute() then returns false without opening it.
  if (members.empty()) {
    // A caret under the character where the parse stopped.
    const QString caret = QStringLiteral("^").rightJustified(name.GetErrorPosition() + 1);
    // The pre block keeps the caret in its column: error position 4 pads it to width 5, so four
    // spaces stand before it.
    ShowMessage(mkError | mbOk,
                QStringLiteral("<pre>%1\n%2</pre><br>%3")
                  .arg(EscapeForRichText(name.GetText()), caret, EscapeForRichText(name.GetErrorText())),
                true);
    m_valid = false;
    return;
  }
  // With one member a submenu would only add a step, so its nets go straight into the menu.
  if (members.size() == 1) {
    for (const QString& net : members.front()->GetNetNames())
      addAction(net);
    return;
  }
  for (const auto& member : members) {
    // A member without an index is a single net and becomes an entry; one with an index opens a
    // submenu of its nets.
    if (!member->HasIndex()) {
      addAction(member->GetName());
      continue;
    }
    QMenu* range = addMenu(member->GetText());
    for (const QString& net : member->GetNetNames())
      range->addAction(net);
  }
}

bool cMenuNet::Execute(const QPoint& position)
{
  // Cleared first, so that a cancelled menu does not leave the choice of an earlier run.
  m_chosen.clear();
  if (!m_valid)
    return false;
  // A menu nobody sees would wait for ever: no member is chosen.
  if (IsUnattendedRun()) {
    WriteOnConsole(TR("Menu '%1' rejected: no window can be shown.").arg(m_busName));
    return false;
  }
  const QAction* chosen = exec(position);
  if (!chosen)
    return false;
  m_chosen = chosen->text();
  return !m_chosen.isEmpty();
}

// ---------------------------------------------------------------------------------
// The command

cCmdNet::cCmdNet() : cCmdDrawLine(true) {}

cCmdNet::~cCmdNet()
{
  // The command can end in the middle of a net; this gives back the net class that Click()
  // changed.
  ResetNet();
  // The window must not keep pointing at the marker, which is destroyed together with this
  // command.
  if (drawWindow && drawWindow->GetHighlightObject() == m_marker.get())
    drawWindow->SetHighlightObject(nullptr, 0);
}

oSheet* cCmdNet::GetSheet() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetCurrentSheet() : nullptr;
}

void cCmdNet::UpdateTempWire(bool reset)
{
  UpdateTempWireAs(reset, OptionVariables.netWireWidth, kNetLayer);
}

cCommand::eCommandState cCmdNet::Start()
{
  cCmdDrawLine::Start();
  oSheet* sheet = EditShownSheet(editorWindow, GetDrawing());
  if (!sheet)
    return Error(TR("The Net command can only be used in a schematic!"));
  // -1 means that no net class is waiting to be restored.
  m_savedClass = -1;
  m_plainEnd = true;
  m_netEnd = std::make_unique<cNetEnd>(sheet);
  m_marker = std::make_unique<oCircle>(sheet);
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet(kNetLayer));
  SetPrompt(NetCommand::StartPrompt());
  return csContinue;
}

// The first BREAKOUT switches over, and from then on each word is only collected for the breakout
// command, even a second BREAKOUT. Otherwise a curve option is tried before a net name, so a word
// that reads as one does not name the net here.
cCommand::eCommandState cCmdNet::WordParameter(const QString& text)
{
  if (!m_breakout && text.compare(QLatin1String("BREAKOUT"), Qt::CaseInsensitive) == 0) {
    m_breakout = true;
    return csContinue;
  }
  if (m_breakout) {
    m_breakoutWords << text;
    return csContinue;
  }
  if (GetBend()->ParseCurveOption(text)) {
    UpdateTempWire(false);
    return csContinue;
  }
  return QuotedParameter(text);
}

cCommand::eCommandState cCmdNet::QuotedParameter(const QString& text)
{
  oSheet* sheet = GetSheet();
  if (!sheet || !m_netEnd)
    return Error(QString());
  const QString name = ToUpperAscii(text);
  QString message;
  // Colons are refused in a typed net name. An invalid name is reported, but the command goes on.
  if (!IsValidObjectName(name, TR("net name"), &message, ncmNoColon)) {
    ShowError(message);
    Error(QString());
    return csContinue;
  }
  cNetEnd given(sheet, name, false);
  if (!m_netEnd->Combine(given))
    Error(QString());
  return csContinue;
}

// Turns this command into a breakout command. The first end of line closes the current line; the
// collected words must come before the second one to count as parameters, and the click point
// follows it. The entries go to the front of the queue, ahead of commands already waiting.
void cCmdNet::HandOverBreakout(bool withPoint, int32_t x, int32_t y, uint32_t flags)
{
  CommandQueue entries;
  QueueCommand(entries, new cEvent(evEndOfLine), false);
  QueueCommand(entries, new cEvent(cmdNetbreakout), false);
  for (const QString& word : m_breakoutWords)
    QueueCommand(entries, new cEvent(evWord, word), false);
  QueueCommand(entries, new cEvent(evEndOfLine), false);
  if (withPoint)
    QueueCommand(entries, new cEvent(evPoint, x, y, flags), false);
  if (queue)
    QueueCommandsFirst(*queue, entries);
}

cCommand::eCommandState cCmdNet::AfterParameters()
{
  if (!m_breakout)
    return csContinue;
  HandOverBreakout(false, 0, 0, 0);
  return csFinished;
}

// Merges the point into the net and tells by false that it cannot belong to it. m_plainEnd reports
// whether the point lies off a bus, which PlaceAttached() needs to decide about junction dots.
bool cCmdNet::JoinPoint(int32_t x, int32_t y)
{
  m_plainEnd = true;
  oSheet* sheet = GetSheet();
  if (!sheet || !m_netEnd)
    return false;
  oSegment* busSegment = sheet->FindSegmentObjectAt(x, y, cLayerSet(kBusLayer));
  if (!busSegment) {
    cNetEnd point(sheet, x, y);
    return m_netEnd->Combine(point);
  }
  oBus* bus = busSegment->Parent() ? busSegment->Parent()->ToBus() : nullptr;
  if (!bus)
    return false;
  // Remembered so that PlaceAttached() can add the member reference once the wires are in the
  // sheet.
  m_bus = bus;
  m_member.clear();
  m_plainEnd = false;
  QString member;
  const QString netName = m_netEnd->GetName();
  if (!netName.isEmpty()) {
    // A net that already has a name may only meet a bus that contains it. Only an unnamed net gets
    // its name from the menu.
    if (!cBusName::ContainsNet(netName, bus->GetName())) {
      cBusName busName(bus->GetName());
      busName.Parse();
      const QString where =
        TR("bus ") + (busName.GetSynonym().isEmpty() ? bus->GetName() : busName.GetSynonym());
      ShowError(TR("%1 is not member of %2").arg(netName, where));
      return false;
    }
    member = netName;
  } else {
    cMenuNet menu(bus, nullptr);
    if (!menu.Execute(GetPopupPosition()))
      return false;
    member = menu.GetChosen();
  }
  m_member = member;
  cNetEnd onBus(sheet, member, true);
  return m_netEnd->Combine(onBus);
}

cCommand::eCommandState cCmdNet::Click(int32_t x, int32_t y, uint32_t flags)
{
  if (m_breakout) {
    HandOverBreakout(true, x, y, flags);
    return csFinished;
  }
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing && m_netEnd))
    return csContinue;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // Joined before the base class starts the wire, so a refused point leaves nothing attached to
  // the pointer.
  if (!JoinPoint(x, y)) {
    Error(QString());
    drawing->EndUndoStep();
    return csContinue;
  }
  cCmdDrawLine::Click(x, y, flags);
  ShowStatusMessageResetProgress(m_netEnd->Describe());
  SetPrompt(TR("Left-click to draw net wire (double-click ends net)"));
  const QString name = m_netEnd->GetName();
  if (!name.isEmpty()) {
    cDrawingSettings& settings = drawing->GetSettings();
    // The settings take on the class of the named net while it is drawn; ResetNet() restores the
    // saved one. An unnamed net changes nothing and leaves m_savedClass at -1.
    m_savedClass = settings.netClass;
    const oSheet* sheet = GetSheet();
    const oSchematicBase* schematic = sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
    const int netClass = schematic ? schematic->GetNetClass(name, m_savedClass) : m_savedClass;
    SetCurrentNetClass(settings, netClass, drawing->GetDesignRules());
    HighlightNet();
  }
  drawing->EndUndoStep();
  return csContinue;
}

cCommand::eCommandState cCmdNet::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oWire* wire = GetTempWire();
  if (!KELVO_ASSERT(drawing && wire && m_netEnd))
    return csContinue;
  // A wire without length means a second click on the same spot, which is how a double-click ends
  // the net.
  if (wire->OneEnd() == wire->OtherEnd())
    return EndNet();
  // Must be read before JoinPoint(), which overwrites m_plainEnd with the state of the new point.
  const bool previousPlain = m_plainEnd;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  if (!JoinPoint(x, y) || !m_netEnd->InsertWires(GetBend())) {
    Error(QString());
    // The bend is selected again, so the wire stays attached and the user can try another point.
    SelectObject(GetBend(), true);
    drawing->EndUndoStep();
    return csContinue;
  }
  // The start point is looked at only now, with the new wires inserted. It is left out if it lay
  // on a bus or was a bend of this net.
  if (previousPlain)
    m_netEnd->UpdateJunction(m_startX, m_startY);
  bool goesOn;
  if (m_plainEnd && m_netEnd->UpdateJunction(x, y)) {
    goesOn = true;
    // The next wire starts at a bend of this net, where no dot belongs.
    m_plainEnd = false;
  } else {
    // Reached on a bus or when UpdateJunction() returned false; the option then decides whether
    // the net ends here.
    goesOn = !IsAutoEndOn();
  }
  if (!goesOn) {
    // Closed before EndNet(), which continues this same step through JoinUndoStep().
    drawing->EndUndoStep();
    return EndNet();
  }
  ShowStatusMessageResetProgress(m_netEnd->Describe());
  StartNextSegment(x, y);
  SelectObject(GetBend(), true);
  if (m_bus && !m_member.isEmpty())
    m_bus->AddMemberReference(m_member, true);
  // Forgotten after use, so that the next segment does not add the reference again.
  m_bus = nullptr;
  m_member.clear();
  drawing->EndUndoStep();
  HighlightNet();
  SetPrompt(TR("Left-click to draw net wire (double-click ends net)"));
  return csContinue;
}

cCommand::eCommandState cCmdNet::EndNet()
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = GetSheet();
  if (!KELVO_ASSERT(drawing && sheet && m_netEnd))
    return csContinue;
  // The connections join the step of the last wire, so that one undo takes back both.
  drawing->JoinUndoStep(GetCommandLine(QString()));
  const QString name = m_netEnd->GetName();
  oNet* net = name.isEmpty() ? nullptr : sheet->FindNet(name);
  HighlightNet();
  // Without a name or a net on this sheet there is nothing to connect, and that counts as success.
  const bool joined = !net || sheet->ApplyConnections(net);
  drawing->EndUndoStep();
  if (!joined) {
    // The pins of the net cannot stand as they are: the whole last step goes.
    if (drawWindow)
      drawWindow->GetUndoHandler().Undo(false);
    ResetNet();
    return Error(QString());
  }
  ResetNet();
  SetPrompt(NetCommand::StartPrompt());
  return csContinue;
}

// Also runs from the destructor, possibly without a sheet, window or net end, hence the separate
// checks.
void cCmdNet::ResetNet()
{
  if (GetBend()) {
    GetBend()->Clear();
    GetBend()->FinishPath(false);
  }
  oSheet* sheet = GetSheet();
  if (m_netEnd) {
    m_netEnd->Reset(sheet);
    // Each net passes over its own segments when it looks at a point, as the first did.
    m_netEnd->SetMarking(true);
  }
  // Marks left by this net would otherwise still be on the segments when the next one is drawn.
  if (sheet)
    sheet->ClearFlagsRecursive(NetEndMark);
  if (m_savedClass >= 0)
    if (oDrawing* drawing = GetDrawing())
      drawing->GetSettings().netClass = m_savedClass;
  // Without this a later call, such as the one from the destructor, would overwrite a class the
  // user has chosen since.
  m_savedClass = -1;
  m_plainEnd = true;
  m_bus = nullptr;
  m_member.clear();
  if (drawWindow) {
    drawWindow->SetHighlightObject(nullptr, 0);
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  }
  ShowStatusMessageResetProgress(QString());
}

void cCmdNet::HighlightNet()
{
  oSheet* sheet = GetSheet();
  if (!drawWindow || !sheet || !m_netEnd || m_netEnd->GetName().isEmpty())
    return;
  // Looked up by name each time, since joining a point can give the net a name.
  if (oNet* net = sheet->FindNet(m_netEnd->GetName()))
    drawWindow->SetPseudoObject(net, false, false, IdentityTransformation, false);
}

cCommand::eCommandState cCmdNet::Release(int32_t, int32_t, uint32_t, cRotation, int)
{
  if (drawWindow) {
    drawWindow->SetHighlightObject(nullptr, 0);
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  }
  return csContinue;
}

void cCmdNet::Reset(bool first, bool discard)
{
  // Only a first reset that also discards gives up the net; otherwise its name and connections are
  // kept.
  if (!(first && discard)) {
    cCmdDrawLine::Reset(first, discard);
    return;
  }
  cCmdDrawLine::Reset(first, discard);
  ResetNet();
  SetPrompt(NetCommand::StartPrompt());
}

void cCmdNet::SnapToPin(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = GetSheet();
  if (!drawing || !sheet)
    return;
  cGridSnap& grid = drawing->GetSettings().GetGridSnap();
  // The old capture is dropped first, so that a pointer that has left the pin is free again, also
  // on the early return below.
  grid.ClearCapturePoint();
  // Only the command's own marker is taken away; another highlight stays.
  if (drawWindow && drawWindow->GetHighlightObject() == m_marker.get())
    drawWindow->SetHighlightObject(nullptr, 0);
  oInstance* instance = nullptr;
  // The raw position is tried before the snapped one, so the pin under the pointer wins over one
  // the grid leads to.
  oPin* pin = sheet->FindPinAt(rawX, rawY, false, true, &instance);
  if (!pin)
    pin = sheet->FindPinAt(snappedX, snappedY, false, true, &instance);
  int32_t x = 0, y = 0;
  cRotation direction;
  if (!pin) {
    // Near a pin end, though off its line.
    pin = sheet->FindNearestPin(rawX, rawY, &instance);
    if (!pin)
      return;
    oSheet::GetPinPlacement(pin, instance, x, y, direction);
    // The distance decides, with the limit itself included: offsets of 3 and 4 give 5, which a
    // snap length of 5 captures and 4 does not. Subtracting as double avoids an overflow between
    // far coordinates.
    if (std::hypot(double(x) - rawX, double(y) - rawY) > double(OptionVariables.snapLength))
      return;
  } else {
    oSheet::GetPinPlacement(pin, instance, x, y, direction);
  }
  grid.SetCapturePoint(x, y, true);
  if (m_marker) {
    m_marker->Set(x, y, MarkerRadius, MarkerWidth, kNetLayer);
    if (drawWindow)
      drawWindow->SetHighlightObject(m_marker.get(), 0);
  }
}

// Both hooks do the same, so that pins attract the free pointer as well as an attached wire.
void cCmdNet::SnapHookMove(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY, uint32_t)
{
  SnapToPin(rawX, rawY, snappedX, snappedY);
}

void cCmdNet::SnapHookAttached(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY, uint32_t)
{
  SnapToPin(rawX, rawY, snappedX, snappedY);
}

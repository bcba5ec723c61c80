/*
 * Draws bus wires on a schematic sheet and settles the name of the bus. Typed words fill m_busName
 * or store a predefined bus, clicks start a wire, and PlaceAttached joins each finished bend to
 * the sheet in an undo step of its own. Between these calls m_segment and m_bus hold what has been
 * drawn, and most later decisions depend on whether they are set. The name is checked and applied
 * to the drawn bus in CommitName, which Finish and the destructor reach, unless the bus dialog has
 * been shown. Start resets all of this state.
 */
#include "commands/d_bus.h"

#include "commands/bustools.h"
#include "commands/d_busdialog.h"
#include "commands/d_name.h"
#include "commands/d_net.h"
#include "commands/netstuff.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/busnames.h"
#include "geometry/overlap.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_bend.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace BusCommand {

QString StartPrompt()
{
  return TR("Left-click to start bus wire");
}

// Gives 0 without a sheet or a bus, so PlaceAttached can pass the bus of a segment that may be
// null. The collected nets are dropped; only their number counts.
int CountForeignNets(const oSheet* sheet, const oBus* bus)
{
  std::vector<oNet*> nets;
  return sheet && bus ? sheet->CollectNetsTouchingBus(bus, nets) : 0;
}

} // namespace BusCommand

using namespace BusCommand;

const char* const cCmdBus::OptionKeywords[] = {"?", nullptr};

// The popup is found by its object name among the window's direct children. The result is null
// without a window or such a popup, so callers must test it.
cMenuCommandPopup* FindBusCommandPopup(cEditorWindow* window)
{
  if (!window)
    return nullptr;
  return window->findChild<cMenuCommandPopup*>(QLatin1String(PredefinedBusKey), Qt::FindDirectChildrenOnly);
}

cCmdBus::cCmdBus(int fromSelection) : cCmdDrawLine(true), m_fromSelection(fromSelection != 0) {}

cCmdBus::~cCmdBus()
{
  // A virtual call in a destructor stays in this class, so this runs cCmdBus::Finish. If Finish
  // has already run, m_nameCommitted keeps CommitName from naming the bus twice.
  Finish();
}

oSheet* cCmdBus::GetSheet() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetCurrentSheet() : nullptr;
}

void cCmdBus::UpdateTempWire(bool reset)
{
  UpdateTempWireAs(reset, OptionVariables.busWireWidth, kBusLayer);
}

// Walks nets, their segments and the objects in them; one selected wire on the net layer is enough
// for a net to count. Selected wires of CLK and D0 give "CLK,D0", in the order of the sheet's net
// list, each name once.
QString cCmdBus::CollectSelectedNetNames() const
{
  const oDrawing* drawing = GetDrawing();
  oSheet* sheet = GetSheet();
  if (!drawing || !sheet)
    return QString();
  QStringList names;
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next()) {
    bool selected = false;
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
         oAny* segment = segments.Current(); segments.Next())
      for (cObjectListIterator objects(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
           oAny* object = objects.Current(); objects.Next())
        if (const oWire* wire = object->ToWire())
          selected = selected || (wire->GetLayer() == kNetLayer && drawing->IsObjectSelected(object));
    if (selected && !names.contains(net->GetName()))
      names << net->GetName();
  }
  return names.join(QLatin1Char(','));
}

cCommand::eCommandState cCmdBus::Start()
{
  m_nameGiven = m_nameFixed = m_nameCommitted = m_nameFromSelection = false;
  m_firstPickDone = m_dialogByQuestionMark = false;
  m_busName.clear();
  m_bus = nullptr;
  m_segment = nullptr;
  m_dialog.reset();
  if (IsGroupDefaultOn()) {
    const QString names = CollectSelectedNetNames();
    if (!names.isEmpty()) {
      m_busName = names;
      // A name taken from the selection is only a proposal: the flag lets CheckBusAtPoint replace
      // it with the name of a bus under the cursor.
      m_nameFromSelection = true;
    }
  }
  cCmdDrawLine::Start();
  if (!EditShownSheet(editorWindow, GetDrawing()))
    return Error(TR("The Bus command can only be used in a schematic!"));
  m_segment = nullptr;
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet(kBusLayer));
  SetPrompt(StartPrompt());
  return csContinue;
}

cCommand::eCommandState cCmdBus::WordParameter(const QString& text)
{
  if (text.trimmed() == QLatin1String("="))
    return csContinue;
  if (text == QLatin1String("?")) {
    m_dialogByQuestionMark = true;
    return ShowBusDialog(drawWindow);
  }
  static const QRegularExpression braced(QStringLiteral("^\\{.*\\}$"));
  // Only a word wholly in braces is a lookup or definition. A word with a stray brace, such as
  // "A{B", falls through to the error below instead of becoming a name.
  if (braced.match(text).hasMatch())
    return BracedWord(text);
  // This test comes before the name, so an unquoted word that reads as a curve option is never
  // taken as a bus name.
  if (GetBend()->ParseCurveOption(text)) {
    UpdateTempWire(false);
    return csContinue;
  }
  if (text.contains(QLatin1Char('{')) || text.contains(QLatin1Char('}'))) {
    ShowError(TR("Invalid bus specification %1").arg(text));
    return csError;
  }
  return QuotedParameter(text);
}

cCommand::eCommandState cCmdBus::QuotedParameter(const QString& text)
{
  const oWire* wire = GetTempWire();
  // A second name is refused with a message, but the command goes on with the first one.
  if (!m_busName.isEmpty() && wire && !wire->Parent()) {
    Error(TR("Bus name already set to: %1").arg(m_busName));
    return csContinue;
  }
  cBusName name(ToUpperAscii(text));
  if (!name.Parse()) {
    ShowMessage(mkError | mbOk, name.FormatParseError(), true);
    return Error(QString());
  }
  QString normalised = name.ComposeText(QString(), QString(), QString());
  // Nothing has been drawn for this name yet, so bus and segment are null. m_busName takes the
  // name only after both calls accept it.
  if (!ValidateBusSpecification(normalised, false, false) ||
      !ApplyBusName(GetDrawing(), nullptr, nullptr, GetCommandLine(QString()), normalised, true, true))
    return csError;
  m_nameGiven = m_nameFixed = true;
  m_busName = normalised;
  return csContinue;
}

// "{ALIAS}" takes the specification of a stored bus as the name of the bus to draw.
// "{ALIAS=members}" stores a new predefined bus and ends the command without drawing.
cCommand::eCommandState cCmdBus::BracedWord(const QString& text)
{
  const QString inner = text.mid(1, text.size() - 2).trimmed();
  if (inner.isEmpty()) {
    ShowError(TR("Invalid bus specification {}"));
    return csError;
  }
  static const QRegularExpression definition(QStringLiteral("^\\{.+[=]{1}.+\\}$"));
  if (!definition.match(text).hasMatch()) {
    const QString alias = inner.toUpper();
    m_busName = FindPredefinedBusSpec(alias, QString());
    if (m_busName.isEmpty()) {
      ShowError(TR("Can't find a bus with alias: %1").arg(alias));
      return csError;
    }
    if (!ValidateBusSpecification(m_busName, false, false) ||
        !ApplyBusName(GetDrawing(), nullptr, nullptr, GetCommandLine(QString()), m_busName, true, true))
      return csError;
    m_nameGiven = m_nameFixed = true;
    m_bus = nullptr;
    m_segment = nullptr;
    return csContinue;
  }
  // The first equals sign splits the text: "{ctl = RD,WR}" gives the alias "ctl", the members
  // "RD,WR" and the candidate "ctl:RD,WR", which is upper-cased before parsing.
  const int equals = inner.indexOf(QLatin1Char('='));
  const QString alias = inner.left(equals).trimmed();
  const QString members = inner.mid(equals + 1).trimmed();
  const QString candidate = alias + QLatin1Char(':') + members;
  // "{ =A}" passes the pattern above because of its blank, but trimming leaves the alias empty, so
  // it is refused here.
  if (alias.isEmpty() || members.isEmpty()) {
    ShowError(TR("Can't create bus %1").arg(candidate));
    return csError;
  }
  cBusName name(candidate.toUpper());
  if (!name.Parse() && !name.GetErrorText().isEmpty()) {
    ShowError(name.GetErrorText());
    return csError;
  }
  // A number above the count means the alias is new, and it then serves as the number to store
  // under. With 3 stored buses, a result up to 3 returns below.
  const int number = FindPredefinedBusIndex(name.GetSynonym());
  // A stored alias keeps its buses: nothing is redefined.
  if (number <= CountPredefinedBuses())
    return csContinue;
  const QString normalised = name.ComposeText(QString(), QString(), QString());
  StorePredefinedBus(number, name.GetSynonym(), normalised);
  if (cMenuCommandPopup* popup = FindBusCommandPopup(editorWindow))
    popup->AddAlias(name.GetSynonym(), normalised);
  ShowStatusMessage(TR("New bus %1 saved to kelvorc").arg(normalised));
  return csFinished;
}

// Tells whether the bus being drawn may touch the point, and may change m_busName on the way: an
// empty name, or any name when adopt is set, gives way to that of the bus found there. Otherwise
// the two names must be nested; false means the error has been shown.
bool cCmdBus::CheckBusAtPoint(int32_t x, int32_t y, bool adopt)
{
  oSheet* sheet = GetSheet();
  oSegment* segment = sheet ? sheet->FindSegmentObjectAt(x, y, cLayerSet(kBusLayer)) : nullptr;
  oBus* bus = segment ? segment->GetBus() : nullptr;
  if (!bus)
    return true;
  if (m_busName.isEmpty() || adopt) {
    m_busName = bus->GetName();
    return true;
  }
  if (!cBusName::IsNested(m_busName, bus->GetName())) {
    ShowError(TR("%1 can't be connected with %2").arg(m_busName, bus->GetName()));
    return false;
  }
  return true;
}

cCommand::eCommandState cCmdBus::Click(int32_t x, int32_t y, uint32_t flags)
{
  // The first click after a start from a selection draws nothing; it only shows which net is
  // meant. With "A,B" selected, a click on net C makes the name "C", while a click on A keeps
  // "A,B".
  if (m_fromSelection && !m_firstPickDone) {
    m_firstPickDone = true;
    oSheet* sheet = GetSheet();
    oSegment* segment = sheet ? sheet->FindSegmentObjectAt(x, y, cLayerSet(kNetLayer)) : nullptr;
    const oAny* net = segment && segment->Parent() && segment->Parent()->ToNet() ? segment->Parent() : nullptr;
    if (net) {
      cBusName current(m_busName);
      if (current.Parse() && !current.HasNet(net->GetName())) {
        m_busName = net->GetName();
        m_nameFromSelection = false;
      }
    }
    return csContinue;
  }
  if (!CheckBusAtPoint(x, y, m_nameFromSelection))
    return csContinue;
  const eCommandState state = cCmdDrawLine::Click(x, y, flags);
  SetPrompt(TR("Left-click to draw bus wire (double-click ends bus)"));
  return state;
}

bool cCmdBus::GoesOnAt(int32_t x, int32_t y) const
{
  if (!m_segment)
    return false;
  int ends = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_segment->GetChildren())); oAny* object = it.Current();
       it.Next())
    if (const oWire* wire = object->ToWire())
      ends += (wire->OneEnd() == tPoint(x, y) ? 1 : 0) + (wire->OtherEnd() == tPoint(x, y) ? 1 : 0);
  if (ends == 1 && !m_segment->FindPortRefAt(x, y))
    return true;
  return KelvoRc.GetInt(QStringLiteral("Option.AutoEndNet"), 1, true) == 0;
}

cCommand::eCommandState cCmdBus::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = GetSheet();
  oWire* wire = GetTempWire();
  if (!KELVO_ASSERT(drawing && sheet && wire))
    return csContinue;
  if (!CheckBusAtPoint(x, y, m_nameFromSelection && !m_firstPickDone))
    return EndBus();
  // A wire without length means the same point was clicked twice. With a segment already drawn
  // this opens the bus dialog; without one the command starts over.
  if (wire->OneEnd() == wire->OtherEnd()) {
    if (m_segment)
      return ShowBusDialog(drawWindow);
    Start();
    return EndBus();
  }
  const oWire* main = GetBend()->GetMainWire();
  // The next wire must start where the bend's main wire really ends, which need not be the clicked
  // point.
  const tPoint end = main ? main->OtherEnd() : tPoint(x, y);
  // From here on every way out has to close this step; UndoBusStep does so for its caller.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  oBus* created = nullptr;
  if (!ConnectBusWire(sheet, GetBend(), m_busName, &m_segment, !m_nameFixed, &created)) {
    Error(QString());
    drawing->EndUndoStep();
    return EndBus();
  }
  if (created)
    m_bus = created;
  // Must follow ConnectBusWire, because the count of ends has to include the wire just joined to
  // m_segment.
  const bool goesOn = GoesOnAt(end.x, end.y);
  if ((created && goesOn && CountForeignNets(sheet, created) > 0) ||
      CountForeignNets(sheet, m_segment ? m_segment->GetBus() : nullptr) > 0)
    return UndoBusStep();
  if (!goesOn) {
    drawing->EndUndoStep();
    return EndBus();
  }
  StartNextSegment(end.x, end.y);
  SelectObject(GetBend(), true);
  drawing->EndUndoStep();
  // QueueLabel uses this last click as the point for the label.
  m_lastX = x;
  m_lastY = y;
  SetPrompt(TR("Left-click to draw bus wire (double-click ends bus)"));
  return csContinue;
}

cCommand::eCommandState cCmdBus::UndoBusStep()
{
  // The pointers are dropped first, as undoing can take away the objects they refer to. The step
  // must then be closed before Undo can revert it as a whole.
  m_segment = nullptr;
  m_bus = nullptr;
  if (oDrawing* drawing = GetDrawing())
    drawing->EndUndoStep();
  if (drawWindow)
    drawWindow->GetUndoHandler().Undo(false);
  GetBend()->Clear();
  GetBend()->FinishPath(false);
  return Error(ForeignNetsMessage());
}

// Ends the wire but not the command: m_busName and m_bus stay for what follows. With m_segment
// null, the next wire begins a new segment and CommitName returns early.
cCommand::eCommandState cCmdBus::EndBus()
{
  m_segment = nullptr;
  GetBend()->Clear();
  GetBend()->FinishPath(false);
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  SetPrompt(StartPrompt());
  return csContinue;
}

cCommand::eCommandState cCmdBus::ShowBusDialog(cDrawWindow* parent)
{
  // The dialog object is kept after it closes. Its mere existence tells CommitName and
  // DropInteraction to leave the name alone.
  m_dialog = std::make_unique<cCmdBusDialog>(parent, editorWindow, this, 0, nullptr);
  m_dialog->SetSpecification(m_busName);
  m_dialog->RefreshLists(true);
  if (m_dialog->Execute()) {
    if (m_dialog->IsPlaceLabelChecked() && !BreakoutInProgress)
      QueueLabel();
    return csFinished;
  }
  if (m_dialogByQuestionMark)
    return csFinished;
  oDrawing* drawing = GetDrawing();
  const oSchematicBase* schematic = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
  // Reached when a dialog not asked for by "?" is cancelled. If the drawn bus fails the check for
  // m_busName, it gets the next free name in an undo step of its own.
  if (m_bus && schematic && schematic->CheckBusName(m_bus, m_busName, false) != 0) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    m_bus->ChangeName(schematic->GetNextFreeName(m_bus, QString(), QString()));
    drawing->EndUndoStep();
  }
  return csError;
}

void cCmdBus::QueueLabel()
{
  if (!queue)
    return;
  // The segment is handed over before the LABEL command is queued, and the point event queued last
  // carries the position of the last click.
  HandOverObject(m_segment);
  KeepHandedOverObject();
  GroupAction.state = 1;
  GroupAction.command = cmdLabel;
  GroupAction.origin = cmdBus;
  QueueCommand(*queue, new cEvent(evEndOfLine), false);
  QueueCommand(*queue, new cEvent(cmdLabel), false);
  QueueCommand(*queue, new cEvent(evPoint, m_lastX, m_lastY, 0), false);
}

void cCmdBus::DropInteraction()
{
  // The name is applied while m_bus and m_segment are still at hand, before the base class drops
  // the interaction.
  if ((m_nameGiven || m_fromSelection) && !m_dialog && m_bus && m_segment) {
    QString name = m_busName;
    if (ValidateBusSpecification(name, false, false))
      ApplyBusName(GetDrawing(), m_bus, m_segment, GetCommandLine(QString()), m_bus->GetName(), false, false);
  }
  cCmdDrawLine::DropInteraction();
}

void cCmdBus::Reset(bool first, bool discard)
{
  cCmdDrawLine::Reset(first, discard);
  // Other resets are left to the base class; only a first one that also discards forgets the name
  // and the segment.
  if (!(first && discard))
    return;
  GetBend()->Clear();
  GetBend()->FinishPath(false);
  m_busName.clear();
  m_segment = nullptr;
  SetPrompt(StartPrompt());
}

void cCmdBus::Finish()
{
  CommitName();
}

void cCmdBus::CommitName()
{
  if (m_nameCommitted || m_dialog || !m_segment || !m_bus)
    return;
  // Set before the work, so a later call does nothing even if the name is refused below.
  m_nameCommitted = true;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  QString name = m_busName;
  if (ValidateBusSpecification(name, false, false) &&
      ApplyBusName(drawing, m_bus, m_segment, GetCommandLine(QString()), name, true, false))
    return;
  // A bus without a parent does not belong to a sheet, so there is nothing to remove.
  if (!m_bus->Parent())
    return;
  // A refused name costs the whole bus, not just the name. The removal is its own undo step, and
  // the pointers are cleared afterwards so that nothing uses the removed objects.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  drawing->RemoveObject(m_bus, true);
  drawing->EndUndoStep();
  m_bus = nullptr;
  m_segment = nullptr;
}

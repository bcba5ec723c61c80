/*
 * Gives a new name to an object that the user clicks or names by word, and changes the model
 * inside one undo step. Click() and WordParameter() both fill in the target, a click also the
 * segment or polygon it was reached through, and then call Rename(). Rename() settles scope and
 * name, with a dialog where needed, and validates before it touches the drawing; net and bus
 * segments go on to RenameSegment(). The old and new name stay in members between words and
 * clicks, and ClearTarget() empties them after an attempt.
 */
#include "commands/d_name.h"

#include "commands/d_add.h"
#include "commands/netstuff.h"
#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/busnames.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_bus.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_schematicgroup.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/properties.h"
#include "texttools.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <vector>

bool BreakoutInProgress = false;

namespace {

// The schematic of the drawing's partner, or null.
const oSchematic* PartnerSchematic(const oDrawing* drawing)
{
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  return partner ? partner->GetSchematic() : nullptr;
}

} // namespace

void ShowFirstSheetIfNone(oDrawing* drawing)
{
  // A schematic window that was never told of a sheet shows the first one; picks and
  // lookups need it as the edited object.
  if (drawing && !drawing->GetCurrentSheet())
    if (oSheet* sheet = GetShownSheet(drawing))
      drawing->SetCurrentObject(sheet);
}

cCmdName::cCmdName() = default;

cCommand::eCommandState cCmdName::Start()
{
  m_target = nullptr;
  m_polygon = nullptr;
  m_segment = nullptr;
  ShowFirstSheetIfNone(GetDrawing());
  SetPrompt(TR("Left-click to select object to change name"));
  return csContinue;
}

cCommand::eCommandState cCmdName::Click(int32_t x, int32_t y, uint32_t)
{
  // Kept for Rename(), which may queue a label command at the same point.
  m_clickX = x;
  m_clickY = y;
  m_polygon = nullptr;
  m_segment = nullptr;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, pkName, false);
  if (!picked)
    return csContinue;
  ResolveSheetGroup(picked);
  m_picked = picked;
  oAny* owner = picked->Parent();
  // The pick can be the segment itself or a direct child of it. Either way the target becomes the
  // segment's parent, the net or bus that carries the name, while the segment is remembered for
  // the choice of scope.
  if (oSegment* segment = picked->ToSegment() ? picked->ToSegment() : owner ? owner->ToSegment() : nullptr) {
    m_segment = segment;
    m_target = segment->Parent();
  } else {
    // The polygon is remembered beside the target, so that Rename() can offer to move it alone to
    // another signal.
    if (owner && owner->ToPolygon())
      m_polygon = owner;
    m_target = picked->GetPropertyOwner(pkName, false);
  }
  if (m_target && m_target->GetSupportedProperties().Contains(pkName)) {
    Rename();
  } else {
    Beep();
    m_target = nullptr;
  }
  return csContinue;
}

// Words work in pairs, old name first. With "R1 r7" the first word lands in m_newName and waits;
// the second shifts it to m_oldName, m_newName becomes "R7", and the lookup runs. A single word
// stays in m_newName and is used as the new name by the next click.
cCommand::eCommandState cCmdName::WordParameter(const QString& word)
{
  if (!m_newName.isEmpty())
    m_oldName = m_newName;
  m_newName = ToUpperAscii(word);
  if (m_oldName.isEmpty())
    return csContinue;
  oDrawing* drawing = GetDrawing();
  oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  if (edited) {
    oAny* found = nullptr;
    QString message;
    if (const oSchematicBase* schematic = drawing->GetCurrentSchematicBase()) {
      // A part is looked for before a group, so it wins when both bear the name. Other kinds of
      // object are left to FindObjectByName() below.
      found = schematic->FindPart(m_oldName);
      if (!found)
        found = schematic->FindGroup(m_oldName);
    } else if (const oBoard* board = drawing->GetBoard(); board && edited == board) {
      found = board->FindGroup(m_oldName);
    }
    if (!found)
      if (oEditable* editable = edited->ToEditable()) {
        found = editable->FindObjectByName(m_oldName, message);
        if (found) {
          ResolveSheetGroup(found);
          if (oAny* owner = found->GetPropertyOwner(pkName, false))
            found = owner;
        }
      }
    if (found) {
      m_target = found;
      m_picked = found;
      // Without a segment or polygon Rename() has no scope to ask about: an object given by name
      // is renamed as a whole.
      m_segment = nullptr;
      m_polygon = nullptr;
      Rename();
    } else {
      Error(message);
    }
  }
  // The pair is used up whether or not it led to an object, so the next word begins a new pair.
  m_oldName.clear();
  m_newName.clear();
  return csContinue;
}

bool cCmdName::CheckBusName()
{
  cBusName bus(m_newName.toUpper());
  if (!bus.Parse()) {
    ShowMessage(mkError | mbOk, MakeBusNameErrorText(m_newName, bus.GetErrorPosition(), bus.GetErrorText()), true);
    return false;
  }
  // Written only after a successful parse; a rejected name stays as typed. In the dialog loop this
  // composed form is what gets compared with the old name.
  m_newName = bus.ComposeText(QString(), QString(), QString());
  return true;
}

// Clears the names too, so that the next click asks again instead of reusing this name. m_picked
// may stay, since both callers of Rename() set it anew.
void cCmdName::ClearTarget()
{
  m_target = nullptr;
  m_polygon = nullptr;
  m_segment = nullptr;
  m_oldName.clear();
  m_newName.clear();
  ResetLookupTables();
}

void cCmdName::ReportNameExists(const oAny* object)
{
  QString text = TR("Name '%1' already exists").arg(m_newName);
  oDrawing* drawing = GetDrawing();
  // The suffix names the partner: a part belongs to the schematic, so its clash lies in the board,
  // and for other objects it is the reverse.
  if (drawing && object && drawing->IsNameTakenInPartnerOnly(object, m_newName))
    text += object->ToPart() ? TR(" in board") : TR(" in schematic");
  Error(text + QLatin1Char('!'));
}

// Runs in stages: find the scopes that can be offered, settle name and scope, validate, change the
// model by kind of target, then check the result and take it back if it is refused.
void cCmdName::Rename()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_target)
    return;
  // Read from the target rather than from the typed word, because WordParameter() may have gone
  // from the object found to the owner of its name.
  m_oldName = m_target->GetName();
  QStringList options;
  QVector<int> scopes;
  QString title;
  int defaultOption = 0;
  int scope = 0;
  int scopeBits = 0;
  bool polygonChoice = false;
  const oSchematic* partnerSchematic = PartnerSchematic(drawing);
  oSchematicBase* schematic = drawing->GetCurrentSchematicBase();
  if (m_segment) {
    // Bit 2 stands for further segments on this sheet, bit 4 for segments on other sheets. The
    // value 1 means the segment is alone, so renaming everything (scope 4) needs no question.
    scopeBits = schematic ? schematic->GetSegmentNameSpread(m_segment) : 1;
    if (scopeBits == 1) {
      scope = 4;
    } else {
      title = TR("Change Name of");
      options << TR("&this Segment");
      scopes << 1;
      if (scopeBits & 2) {
        options << TR("&every Segment on this Sheet");
        // The scopes run parallel to the options. With bits 7 they are 1, 2, 4; with bits 3 they
        // are 1, 4, because without other sheets "this sheet" already is the whole net; with bits
        // 5 they are also 1, 4.
        scopes << ((scopeBits & 4) ? 2 : 4);
      }
      if (scopeBits & 4) {
        options << TR("&all Segments on all Sheets");
        scopes << 4;
      }
      if (KelvoRc.GetInt(QStringLiteral("Cmd.Name.RenameEntireNetByDefault"), 0) != 0)
        defaultOption = int(options.size()) - 1;
    }
  } else if (m_polygon) {
    // With a partner drawing, a hierarchical signal or a new name with a colon gets no choice.
    // m_polygon then stays set, and only the polygon changes its signal.
    const bool offered = !(drawing->GetPartner() && ((partnerSchematic && partnerSchematic->HasHierarchicalName(m_oldName)) ||
                                                     m_newName.contains(QLatin1Char(':'))));
    if (offered) {
      title = TR("Change Name of");
      options << TR("this &Polygon") << TR("the entire &Signal");
      if (KelvoRc.GetInt(QStringLiteral("Cmd.Name.RenameEntireSignalByDefault"), 0) != 0)
        defaultOption = 1;
      polygonChoice = true;
    }
  } else if (m_target->ToElement() && partnerSchematic) {
    // The element is refused only if no part has its plain name but one is found by the
    // hierarchical name, that is, if its part sits inside a module.
    if (!partnerSchematic->FindPart(m_oldName) && partnerSchematic->FindPartByHierarchicalName(m_oldName)) {
      ShowError(TR("Can't change name of element '%1'.\nParts in hierarchical structures have to be changed in the "
                   "schematic!")
                  .arg(m_oldName));
      ClearTarget();
      return;
    }
  } else if (m_target->ToSignal() && partnerSchematic) {
    if (partnerSchematic->HasHierarchicalName(m_oldName)) {
      ShowError(TR("Can't change name of signal '%1'.\nNets in hierarchical structures have to be changed in the "
                   "schematic!")
                  .arg(m_oldName));
      ClearTarget();
      return;
    }
  }
  bool label = m_segment ? !m_segment->HasLabel() : true;
  const bool isBus = m_target->ToBus() != nullptr;
  bool busChecked = false;
  // A name given beforehand and a single scope need no dialog. In that case no label is placed
  // either.
  if (m_newName.isEmpty() || scopeBits > 1 || polygonChoice) {
    if (drawWindow)
      drawWindow->SetPseudoObject(m_target, false, false, IdentityTransformation, false);
    const int confirm = GetConfirmMode();
    // Modes from 3 up select an option without asking. With three options, mode 4 takes index 1,
    // and mode 9 is limited to the last, index 2.
    if (confirm >= 3 && !options.isEmpty())
      defaultOption = std::min(int(options.size()) - 1, confirm - 3);
    const QString initial = m_newName.isEmpty() ? m_oldName : m_newName;
    cStringDialog dialog(editorWindow, TR("Name"),
                         m_polygon && !polygonChoice ? TR("New name of polygon:") : TR("New name:"), initial, -1,
                         cObjectNameValidator::Instance(), options, title, defaultOption, false,
                         m_segment ? TR("Place label") : QString(), m_segment ? &label : nullptr);
    if (drawWindow)
      dialog.SetSavedRect(drawWindow->GetObjectScreenRect(m_target));
    const bool shown = confirm < 2;
    // A rejected name brings the dialog up again. Without a dialog the same text would be rejected
    // for ever, so those paths empty the name and leave the loop.
    for (;;) {
      if (shown) {
        if (!dialog.Execute()) {
          m_newName.clear();
          label = false;
          break;
        }
      } else {
        label = false;
      }
      // Without a dialog and a typed name this is the old name, so for anything but a bus the
      // comparison below ends the attempt.
      m_newName = shown ? dialog.GetText() : initial;
      const int option = options.isEmpty() ? 0 : (shown ? dialog.GetOption() : defaultOption);
      if (m_segment && !scopes.isEmpty())
        scope = scopes.value(option, scopes.front());
      if (m_polygon && polygonChoice && option == 1) {
        // Checked again here because the name may only now have been typed; the earlier test could
        // see just a name given beforehand.
        if (drawing->GetPartner() && m_newName.contains(QLatin1Char(':'))) {
          ShowError(TR("Can't rename entire signal to a hierarchical name. This must be done in schematic!"));
          if (!shown) {
            m_newName.clear();
            break;
          }
          continue;
        }
        // With the polygon dropped, the branches below act on the target itself.
        m_polygon = nullptr;
      }
      if (isBus) {
        if (!CheckBusName()) {
          if (!shown) {
            m_newName.clear();
            break;
          }
          continue;
        }
        busChecked = true;
      }
      break;
    }
    if (drawWindow)
      drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  } else {
    label = false;
  }
  // Catches the cancelled dialog as well as an unchanged name, before an undo step is opened.
  if (m_newName.isEmpty() || m_newName == m_oldName) {
    ClearTarget();
    return;
  }
  // A bus name that came without the dialog has not been parsed yet.
  if (isBus && !busChecked && !CheckBusName()) {
    Error(QString());
    ClearTarget();
    return;
  }
  if (!IsValidObjectName(m_newName, QStringLiteral("name"), nullptr,
                         GetNameCheckMode(m_polygon ? m_polygon : m_target, m_newName))) {
    Error(QString());
    ClearTarget();
    return;
  }

  // From here on there is no early return, so that the step is closed on each path. Refusals only
  // report and fall through.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  bool segmentRenamed = false;
  bool undone = false;
  oPart* part = m_target->ToPart();
  if (m_segment && isBus && drawing->GetCurrentSheet()) {
    const oBus* bus = m_target->ToBus();
    if (schematic && schematic->HasBusAliasConflict(m_newName, bus, scope == 1))
      Error(MakeBusConflictMessage(m_newName, schematic->FindBusByAlias(m_newName, bus)));
    else
      segmentRenamed = RenameSegment(scope, scopeBits);
  } else if (m_segment && !isBus) {
    segmentRenamed = RenameSegment(scope, scopeBits);
  } else if (m_polygon) {
    if (oBoard* board = drawing->GetBoard())
      board->MoveToSignal(m_polygon, m_newName);
  } else if (part && part->GetDevice() && part->GetDevice()->IsSupplyDevice()) {
    Error(TR("Can't rename supply symbols."));
  } else if (part) {
    oSchematicBase* owner = schematic ? schematic : part->GetSchematicBase();
    cNameConflict conflict;
    // A conflict that carries an instance arises through a module instance. Which text fits
    // depends on the side being edited, the module or the main schematic. Without an instance it
    // is a plain duplicate.
    if (!owner || owner->CheckNameWithInstances(part, m_newName, &conflict)) {
      part->ChangeName(m_newName);
    } else if (conflict.instance) {
      if (owner->ToModule())
        Error(TR("'%1' leads to a name conflict with '%2' in main schematic due to module instance '%3'!")
                .arg(m_newName, conflict.name, conflict.instance->GetName()));
      else
        Error(TR("'%1' leads to a name conflict with '%2' of module '%3' used in instance '%4'!")
                .arg(m_newName, conflict.name,
                     conflict.instance->GetModule() ? conflict.instance->GetModule()->GetName() : QString(),
                     conflict.instance->GetName()));
    } else {
      ReportNameExists(part);
    }
  } else if (m_target->ToSchematicGroup()) {
    oSchematicBase* owner = schematic ? schematic : m_target->GetSchematicBase();
    if (!owner || owner->AcceptsChild(m_target, m_newName))
      m_target->ChangeName(m_newName);
    else
      ReportNameExists(m_target);
  } else if (oSignal* signal = m_target->ToSignal(); signal && drawing->GetBoard()) {
    // A board signal goes through ConnectSignals() with the new name first, as in "VCC N$5", not
    // through AcceptsChild() and ChangeName() like the objects below.
    QString joined = m_newName;
    ConnectSignals(drawing->GetBoard(), m_newName + QLatin1Char(' ') + m_oldName, joined, true);
  } else {
    oAny* edited = drawing->GetCurrentObject();
    if (!edited || edited->AcceptsChild(m_target, m_newName))
      m_target->ChangeName(m_newName);
    else
      ReportNameExists(m_target);
  }
  if (segmentRenamed) {
    // If the segment's parent still bears the old name, there is no new name to show in a label.
    if (m_segment->Parent() && m_segment->Parent()->GetName() == m_oldName)
      label = false;
    oSheet* sheet = drawing->GetCurrentSheet();
    std::vector<oNet*> foreign;
    if (oNet* net = m_segment->GetNet()) {
      // These checks need the renamed model, so they run after the change, and a refusal is
      // carried out as an undo below.
      if (!net->ConfirmRenameInBusses(m_oldName, m_newName, nullptr)) {
        undone = true;
        label = false;
      }
    } else if (oBus* bus = m_segment->GetBus(); bus && sheet && sheet->CollectNetsTouchingBus(bus, foreign) > 0) {
      undone = true;
      label = false;
      ShowError(TR("You cannot have nets physically connected to the bus that are not part of the bus specification "
                   "You must rename these nets, or remove their connection to this bus. "));
    }
  } else {
    label = false;
  }
  if (undone) {
    cUndoHandler* log = drawing->GetWindowUndoHandler();
    const int before = log ? log->GetStepCount() : 0;
    drawing->EndUndoStep(1);
    // Undo only if closing the step really added one; otherwise an earlier step of the user would
    // be taken back. Dropping the redo steps keeps the refused rename from being redone.
    if (log && log->GetStepCount() > before) {
      log->Undo(false);
      log->DropRedoSteps();
    }
  } else {
    drawing->EndUndoStep();
  }
  if (drawWindow)
    drawWindow->update();
  if (m_segment && label && !BreakoutInProgress && queue) {
    // The label is placed by a queued command, not from here: it gets the picked object handed
    // over, and the original click point follows as its first event.
    HandOverObject(m_picked);
    KeepHandedOverObject();
    GroupAction.state = 1;
    GroupAction.command = cmdLabel;
    GroupAction.origin = cmdName;
    QueueCommand(*queue, new cEvent(cmdLabel), false);
    QueueCommand(*queue, new cEvent(evPoint, m_clickX, m_clickY, 0), false);
  }
  ClearTarget();
}

// Scope 1 is the segment, 2 this sheet, 4 the whole schematic; scopeBits tells where further
// segments exist.
bool cCmdName::RenameSegment(int scope, int scopeBits)
{
  oDrawing* drawing = GetDrawing();
  oSchematicBase* schematic = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    sheet = m_segment->GetSheet();
  if (!schematic || !sheet)
    return false;
  oAny* owner = m_segment->Parent();
  // A name that is already taken is not an error here: the user may join the two. Declining leaves
  // the model unchanged.
  if (!schematic->AcceptsChild(owner, m_newName) &&
      ShowMessage(mkWarning | mbYes | mbNo, TR("Connect %1 and %2?").arg(m_oldName, m_newName)) != mbYes)
    return false;
  if (owner->ToNet()) {
    if (scope == 1)
      sheet->MoveSegmentToNet(m_segment, m_newName);
    else if (scope == 2 && (scopeBits & 4))
      sheet->RenameNet(m_oldName, m_newName);
    else
      schematic->SyncPortsWithNetName(m_oldName, m_newName);
  } else {
    // A single segment is split off only if the bus has others on this sheet. With bits 5 and
    // scope 1 it is the only one here, so renaming the bus on this sheet comes to the same.
    if (scope == 1 && (scopeBits & 2))
      sheet->MoveSegmentToBus(m_segment, m_newName, nullptr);
    else if ((scopeBits & 4) && (scope == 1 || scope == 2))
      sheet->RenameBus(m_oldName, m_newName);
    else
      schematic->RenameBusOnAllSheets(m_oldName, m_newName);
  }
  return true;
}

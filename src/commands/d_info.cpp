/*
 * Finds one object and hands it to ShowObjectInfo, whether it comes from the selection, a click or
 * a typed name. Start has a shortcut for a selection of exactly one object; otherwise Click and
 * WordParameter resolve an object and leave the command running for the next one. The word .dbl
 * only sets a flag once the project is known to have a design block, and AfterParameters opens the
 * dialog for it.
 */
#include "commands/d_info.h"

#include "Document/DocumentSelection.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "library/preparedbldialog.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "texttools.h"

cCmdInfo::cCmdInfo()
{
}

cCommand::eCommandState cCmdInfo::Start()
{
  m_designBlock = false;
  SetPrompt(TR("Left-click to select object to get info for"));
  // A word waiting next in the queue names the object to show, so it takes precedence over the
  // group shortcut.
  const cEvent* next = queue && !queue->IsEmpty() ? queue->At(0) : nullptr;
  if ((next && next->code == evWord) || !IsGroupDefaultOn() || !CheckGroup(true))
    return csContinue;
  oDrawing* drawing = GetDrawing();
  const cDocumentSelection* selection = drawing ? drawing->GetSelection() : nullptr;
  if (!selection || selection->GetCount() != 1)
    return csContinue;
  ShowObjectInfo(*selection->GetObjects().begin());
  // The shortcut is the whole command: what else the line holds goes with it.
  return Error(QString());
}

cCommand::eCommandState cCmdInfo::Click(int32_t x, int32_t y, uint32_t flags)
{
  oAny* object = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (!object)
    return csContinue;
  // With Ctrl held, a click on a module instance is narrowed to the port at that point; if no port
  // is hit, the instance itself is shown.
  if (oModInst* instance = object->ToModInst(); instance && (flags & pmControl)) {
    instance->HitTestPorts(tPoint(x, y));
    if (oAny* port = instance->GetHitPort())
      object = port;
  }
  ShowObjectInfo(object);
  return csContinue;
}

// While the user steps through the objects at a point, a module instance learns which
// of its ports lies there, so that a Ctrl+click takes that port.
void cCmdInfo::PromptObjectChoice(oAny* object)
{
  if (oModInst* instance = object ? object->ToModInst() : nullptr)
    instance->HitTestPorts(GetPressPoint());
  cCommand::PromptObjectChoice(object);
}

cCommand::eCommandState cCmdInfo::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  if (text.compare(QLatin1String(".dbl"), Qt::CaseInsensitive) == 0) {
    const oProject* project = drawing->GetProject();
    if (!project || !project->GetDesignBlock())
      return Error(TR("No Design Block loaded!"));
    m_designBlock = true;
    return csContinue;
  }
  oAny* current = drawing->GetCurrentObject();
  if (!current)
    return csContinue;
  // The current object and the groups are searched with the upper-case name, while FindModule gets
  // the text as it was typed.
  const QString name = ToUpperAscii(text);
  QString message;
  oEditable* editable = current->ToEditable();
  oAny* found = editable ? editable->FindObjectByName(name, message) : nullptr;
  if (!found) {
    if (oSchematicBase* owner = drawing->GetCurrentSchematicBase()) {
      const oSchematic* schematic = drawing->GetSchematic();
      found = schematic ? schematic->FindModule(text) : nullptr;
      if (!found) {
        oAny* group = owner->FindGroup(name);
        const oSchematicGroup* schematicGroup = group ? group->ToSchematicGroup() : nullptr;
        const oSheet* sheet = schematicGroup ? schematicGroup->GetSheet() : nullptr;
        // A schematic group that belongs to a sheet counts only while that sheet is the current
        // one; a group without a sheet is accepted whatever sheet is shown.
        if (group && (!sheet || sheet == drawing->GetCurrentSheet()))
          found = group;
      }
    } else if (const oBoard* board = drawing->GetBoard()) {
      found = board->FindGroup(name);
    }
  }
  // The text comes from FindObjectByName alone, so it is empty when the current object is not an
  // oEditable.
  if (!found)
    return Error(message);
  ShowObjectInfo(found);
  return csContinue;
}

cCommand::eCommandState cCmdInfo::AfterParameters()
{
  if (!m_designBlock)
    return csContinue;
  // Cleared before the dialog opens, so one .dbl word opens it once, even if the command receives
  // more parameters later.
  m_designBlock = false;
  oDrawing* drawing = GetDrawing();
  const oProject* project = drawing ? drawing->GetProject() : nullptr;
  oDesignblock* block = project ? project->GetDesignBlock() : nullptr;
  if (!block)
    return csContinue;
  cPrepareDblDialog dialog(block, nullptr, 1);
  // The block is the project's.
  dialog.TakeDesignBlock();
  if (!dialog.Execute())
    return Error(QString());
  // A changed block is a change of the window's drawing that has to be saved.
  if (block->IsModified() && drawWindow) {
    cUndoHandler& log = drawWindow->GetUndoHandler();
    log.SetUnsavedPosition();
    log.UpdateUndoState(1);
  }
  return csContinue;
}

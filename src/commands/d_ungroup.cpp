/*
 * Removes groups from a schematic or board while their members stay. A group arrives as a name, as
 * a click, or through the selection when the line ends with nothing picked. Names and clicks go
 * through UngroupInStep, which opens the undo step; AfterParameters opens its own for the
 * selection, and RunUngroupCommand leaves that to its caller. Each route that finds a group ends
 * in DeleteGroupsKeepingMembers. Between the calls, m_picked tells the line's end whether
 * something was picked, and m_lineOpen keeps Finish from handling a line that has already ended.
 */
#include "commands/d_ungroup.h"

#include "Document/DocumentSelection.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_schema.h"
#include "texttools.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace UngroupDetail {

QString NotAGroup()
{
  return TR("Object is not a group!");
}

// The group of the name in the schematic or module of the current sheet, else in the
// board.
oAny* FindGroupByName(const oDrawing* drawing, const QString& name)
{
  if (const oSchematicBase* schematic = drawing->GetCurrentSchematicBase())
    if (oAny* group = schematic->FindGroup(name))
      return group;
  if (const oBoard* board = drawing->GetBoard())
    return board->FindGroup(name);
  return nullptr;
}

} // namespace UngroupDetail

void DeleteGroupsKeepingMembers(const std::vector<oBaseGroup*>& groups)
{
  // The mode is global, so it is set only around the deletions and put back to its previous value,
  // which keeps an outer caller's setting intact. A group may be listed only once, because its
  // parent is read after the earlier ones were deleted. Groups without a parent are skipped.
  const bool saved = UngroupMode;
  UngroupMode = true;
  for (oBaseGroup* group : groups)
    if (oAny* owner = group->Parent())
      owner->DeleteChild(group);
  UngroupMode = saved;
}

void RunUngroupCommand(oDrawing* drawing, oAny* object)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!drawing)
    return;
  // Only the links are set up here; Start and Finish do not run. A drawing without a window is
  // handled too, with null for window, canvas and queue.
  cCmdUngroup command;
  command.Link(window, canvas, window ? &window->GetQueue() : nullptr, FindCommandByCode(cmdUngroup));
  command.UngroupOne(object);
}

cCmdUngroup::cCmdUngroup() = default;

cCmdUngroup::~cCmdUngroup() = default;

cCommand::eCommandState cCmdUngroup::Start()
{
  const oDrawing* drawing = GetDrawing();
  const oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!(edited && edited->ToSheet()) && !(drawing && drawing->GetBoard()))
    return Error(TR("The UNGROUP command can only be performed in schematic or board!"));
  SetPrompt(TR("Left-click group to ungroup"));
  // A pick left from an earlier line would keep AfterParameters from using the selection.
  m_picked = nullptr;
  m_lineOpen = true;
  return csContinue;
}

cCommand::eCommandState cCmdUngroup::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* editable = edited ? edited->ToEditable() : nullptr;
  if (!editable)
    return csContinue;
  const QString name = ToUpperAscii(text);
  QString message;
  m_lineOpen = true;
  // The message from this lookup is shown only if the search by group name fails as well.
  m_picked = editable->FindObjectByName(name, message);
  if (!m_picked)
    m_picked = UngroupDetail::FindGroupByName(drawing, name);
  if (!m_picked) {
    // With nothing picked and the line still open, Finish would go on to ungroup the selection
    // after a mistyped name.
    m_lineOpen = false;
    return Error(message);
  }
  ResolveSheetGroup(m_picked);
  if (!m_picked->ToBaseGroup()) {
    // m_picked stays set for an object that is no group, so the end of the line does not turn to
    // the selection.
    ShowError(UngroupDetail::NotAGroup());
    return csContinue;
  }
  UngroupInStep(false);
  return csContinue;
}

cCommand::eCommandState cCmdUngroup::Release(int32_t x, int32_t y, uint32_t flags, cRotation, int button)
{
  if ((flags & pmRightButton) || (button != 0 && button != int(Qt::LeftButton)))
    return csContinue;
  // A click that hits nothing clears an earlier pick, and the end of the line then works on the
  // selection.
  m_picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (m_picked) {
    ResolveSheetGroup(m_picked);
    if (m_picked->ToBaseGroup())
      UngroupInStep(true);
    else
      ShowError(UngroupDetail::NotAGroup());
  }
  if (drawWindow)
    drawWindow->Redraw(false);
  return csContinue;
}

void cCmdUngroup::Finish()
{
  if (m_lineOpen)
    AfterParameters();
}

cCommand::eCommandState cCmdUngroup::AfterParameters()
{
  m_lineOpen = false;
  // The pick is only tested for null here, since its group may already have been deleted.
  if (!m_picked) {
    oDrawing* drawing = GetDrawing();
    if (drawing) {
      drawing->BeginUndoStep(GetCommandLine(QString()));
      UngroupSelected();
      drawing->EndUndoStep();
    }
    if (drawWindow)
      drawWindow->Redraw(false);
  }
  m_picked = nullptr;
  return csContinue;
}

bool cCmdUngroup::RawMouseMove(tPoint point, uint32_t)
{
  const oDrawing* drawing = GetDrawing();
  if (oSchematicBase* schematic = drawing && drawing->GetCurrentSheet() ? drawing->GetCurrentSchematicBase() : nullptr)
    schematic->UpdateGroupHover(point.x, point.y);
  return false;
}

void cCmdUngroup::UngroupInStep(bool selected)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // The group is gone after the step; its area is what needs painting.
  const cBox area = m_picked->GetBoundingBox();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // Only a click takes the selection into account; a name removes just the named group.
  const cDocumentSelection* selection = drawing->GetSelection();
  if (selected && selection && !selection->IsEmpty())
    UngroupSelected();
  else
    UngroupOne(m_picked);
  drawing->EndUndoStep();
  if (drawWindow && !area.IsEmpty())
    RepaintWindowArea(drawWindow, area);
}

void cCmdUngroup::UngroupOne(oAny* object)
{
  ResolveSheetGroup(object);
  if (oBaseGroup* group = object ? object->ToBaseGroup() : nullptr)
    DeleteGroupsKeepingMembers({group});
  else
    ShowError(UngroupDetail::NotAGroup());
}

void cCmdUngroup::UngroupSelected()
{
  oDrawing* drawing = GetDrawing();
  std::vector<oBaseGroup*> groups;
  const cDocumentSelection* selection = drawing ? drawing->GetSelection() : nullptr;
  if (selection)
    for (oAny* object : selection->GetObjects()) {
      ResolveSheetGroup(object);
      if (oBaseGroup* group = object->ToBaseGroup())
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
          groups.push_back(group);
    }
  oAny* picked = m_picked;
  ResolveSheetGroup(picked);
  // With groups A and B selected, a click on A removes both, while a click on the unselected C
  // empties the list and removes C alone.
  if (oBaseGroup* group = picked ? picked->ToBaseGroup() : nullptr) {
    if (!group->IsSelected())
      groups.clear();
    if (std::find(groups.begin(), groups.end(), group) == groups.end())
      groups.push_back(group);
  }
  if (groups.empty()) {
    ShowError(TR("No groups are selected."));
    return;
  }
  DeleteGroupsKeepingMembers(groups);
}

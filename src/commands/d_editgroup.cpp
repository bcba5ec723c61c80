/*
 * Turns the words of an EDITGROUP line, or the lists of a menu, into a tGroupEditData and lets its
 * Execute change the membership and repaint the groups. WordParameter gathers objects until TO or
 * FROM, then groups; AfterParameters runs the gathered edit in one undo step, and Finish does the
 * same for words still pending. The free functions fill the same structure without a command and
 * open no undo step, except RemoveObjectFromGroup, which asks the group directly.
 */
#include "commands/d_editgroup.h"

#include "commands/d_newgroup.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/objecttypes.h"
#include "texttools.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace EditGroupDetail {

// The object's name, or its type name when it has none.
QString NameOrType(const oAny* object)
{
  const QString name = object->GetName();
  return name.isEmpty() ? GetObjectTypeName(object->GetTypeId()) : name;
}

// Null when no group in the list can be selected, which is also the answer for an empty list.
oBaseGroup* FirstSelectable(const std::vector<oBaseGroup*>& groups)
{
  for (oBaseGroup* group : groups)
    if (group->IsSelectable())
      return group;
  return nullptr;
}

void Repaint(oBaseGroup* group)
{
  // A schematic group invalidates itself; any other group has its bounding box repainted in its
  // window. Without a window, or with an empty box, nothing is drawn.
  if (const oSchematicGroup* schematicGroup = group->ToSchematicGroup()) {
    schematicGroup->Invalidate();
    return;
  }
  if (cDrawWindow* window = group->GetDrawWindow()) {
    const cBox area = group->GetBoundingBox();
    if (!area.IsEmpty())
      RepaintWindowArea(window, area);
  }
}

} // namespace EditGroupDetail

void tGroupEditData::Execute()
{
  // An addition is filtered before any group sees it. One selectable group among the targets is
  // enough to drop a non-selectable group from the whole edit, and the message names the first
  // such target.
  if (mode == 1)
    for (auto it = objects.begin(); it != objects.end();) {
      const oBaseGroup* inner = (*it)->ToBaseGroup();
      oBaseGroup* target = inner && !inner->IsSelectable() ? EditGroupDetail::FirstSelectable(groups) : nullptr;
      if (target) {
        ShowError(TR("Cannot add non-selectable group %1 to selectable group %2.")
                    .arg(inner->GetName(), target->GetName()));
        // erase returns the iterator behind the removed entry, so only the other branch may
        // advance.
        it = objects.erase(it);
      } else {
        ++it;
      }
    }
  // A false result says that something was refused but not what, so the membership is asked object
  // by object afterwards. An object that was already in the group before an addition is therefore
  // not reported.
  for (oBaseGroup* group : groups) {
    if (mode == 1 && !group->AddObjects(objects)) {
      for (oAny* object : objects)
        if (!group->Contains(object))
          ShowError(TR("Object %1 was not added to group %2.")
                      .arg(EditGroupDetail::NameOrType(object), group->GetName()));
    } else if (mode == 2 && !group->RemoveObjects(objects)) {
      for (oAny* object : objects)
        if (group->Contains(object))
          ShowError(TR("Object %1 was not removed from group %2.").arg(object->GetName(), group->GetName()));
    }
    // Repainted after a partial refusal too, since other objects may have changed the group.
    EditGroupDetail::Repaint(group);
  }
}

void AddObjectsToGroups(std::vector<oAny*> objects, std::vector<oBaseGroup*> groups)
{
  KeepGroupableObjects(objects);
  tGroupEditData edit;
  edit.mode = 1;
  // Drops null pointers: Execute calls methods on each object and group without testing it.
  std::copy_if(objects.begin(), objects.end(), std::back_inserter(edit.objects), [](oAny* o) { return o; });
  std::copy_if(groups.begin(), groups.end(), std::back_inserter(edit.groups), [](oBaseGroup* g) { return g; });
  edit.Execute();
}

void RemoveObjectsFromGroups(std::vector<oAny*> objects, std::vector<oBaseGroup*> groups)
{
  tGroupEditData edit;
  edit.mode = 2;
  std::copy_if(objects.begin(), objects.end(), std::back_inserter(edit.objects), [](oAny* o) { return o; });
  std::copy_if(groups.begin(), groups.end(), std::back_inserter(edit.groups), [](oBaseGroup* g) { return g; });
  edit.Execute();
}

bool AddObjectsToGroup(std::vector<oAny*> objects, oBaseGroup* group)
{
  // Filtered here as well as in AddObjectsToGroups, so that the final test asks only about objects
  // the group may take. Without this, one object of an unsuitable type would turn the result to
  // false.
  KeepGroupableObjects(objects);
  if (!group || objects.empty())
    return false;
  AddObjectsToGroups(objects, {group});
  return std::all_of(objects.begin(), objects.end(), [group](oAny* o) { return group->Contains(o); });
}

bool RemoveObjectFromGroup(oAny* object, oBaseGroup* group)
{
  // Calls the group directly: a refusal is told only by the result, and neither a message nor a
  // repaint comes from here.
  return group && group->RemoveObjects({object});
}

cCmdEditGroup::cCmdEditGroup() : m_edit(std::make_unique<tGroupEditData>())
{
}

cCmdEditGroup::~cCmdEditGroup() = default;

cCommand::eCommandState cCmdEditGroup::Start()
{
  const oDrawing* drawing = GetDrawing();
  const oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!(edited && edited->ToSheet()) && !(drawing && drawing->GetBoard()))
    return Error(TR("The EDITGROUP command can only be performed in schematic or board!"));
  bool groups = false;
  // A current schematic or module decides alone; the board's groups are asked only when there is
  // none.
  if (const oSchematicBase* schematic = drawing->GetCurrentSchematicBase())
    groups = schematic->GetGroups().Count() > 0;
  else if (oBoard* board = drawing->GetBoard())
    groups = board->GetGroups().Count() > 0;
  if (!groups)
    return Error(TR("No groups exist. The EDITGROUP command can only be used on existing groups!"));
  return csContinue;
}

cCommand::eCommandState cCmdEditGroup::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* editable = edited ? edited->ToEditable() : nullptr;
  if (!editable)
    return csContinue;
  // Keywords and names are both compared in upper case, so "add r1 to g1" is read like "ADD R1 TO
  // G1".
  const QString word = ToUpperAscii(text);
  // Set before the word is judged, so a line holding only ADD still reaches AfterParameters
  // through Finish and gets its message.
  m_pending = true;
  if (word == QLatin1String("ADD")) {
    m_edit->mode = 1;
    return csContinue;
  }
  if (word == QLatin1String("REMOVE")) {
    m_edit->mode = 2;
    return csContinue;
  }
  if (word == QLatin1String("TO") || word == QLatin1String("FROM")) {
    m_groupPart = true;
    // TO belongs to ADD (1) and FROM to REMOVE (2). "ADD R1 FROM G1" has mode 1 where FROM wants 2
    // and ends the command; the pending flag is cleared first so that Finish does not run the
    // half-read edit.
    const int wanted = word == QLatin1String("TO") ? 1 : 2;
    if (m_edit->mode != wanted) {
      m_pending = false;
      Error(QStringLiteral("CLI command format error!"));
      return csFinishedToIdle;
    }
    return csContinue;
  }
  QString message;
  // Groups are looked up by name only when the general search finds no object.
  oAny* object = editable->FindObjectByName(word, message);
  if (!object) {
    if (const oSchematicBase* schematic = drawing->GetCurrentSchematicBase())
      object = schematic->FindGroup(word);
    else if (const oBoard* board = drawing->GetBoard())
      object = board->FindGroup(word);
  }
  ResolveSheetGroup(object);
  if (!object)
    return Error(message);
  if (m_groupPart) {
    if (oBaseGroup* group = object->ToBaseGroup())
      m_edit->groups.push_back(group);
  } else {
    m_edit->objects.push_back(object);
  }
  return csContinue;
}

void cCmdEditGroup::Finish()
{
  if (m_pending)
    AfterParameters();
}

cCommand::eCommandState cCmdEditGroup::AfterParameters()
{
  // Cleared before anything else, so a Finish that follows does not run the same edit a second
  // time.
  m_pending = false;
  oDrawing* drawing = GetDrawing();
  if (drawing && !m_edit->objects.empty() && !m_edit->groups.empty()) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    m_edit->Execute();
    drawing->EndUndoStep();
    return csContinue;
  }
  // The first thing missing is the one reported: the verb, then the objects, then the groups.
  if (m_edit->mode == 0)
    Error(QStringLiteral("Specify to ADD, MOVE or REMOVE in EDITGROUP command."));
  else if (m_edit->objects.empty())
    Error(QStringLiteral("Objects not found"));
  else
    Error(QStringLiteral("Groups not found"));
  return csContinue;
}

bool cCmdEditGroup::RawMouseMove(tPoint point, uint32_t)
{
  // Only a drawing that shows a sheet has hover to update. The result is false on every path.
  const oDrawing* drawing = GetDrawing();
  if (oSchematicBase* schematic = drawing && drawing->GetCurrentSheet() ? drawing->GetCurrentSchematicBase() : nullptr)
    schematic->UpdateGroupHover(point.x, point.y);
  return false;
}

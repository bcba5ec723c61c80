/*
 * Fills two submenus with the groups that the listed objects may join or leave, and carries out
 * the choice. Build asks the menu's MakeAction about each object and candidate group, and
 * MakeEntry ties an accepted entry to the group's name. Choosing an entry sends that name through
 * the signal mapper to the menu's slot, where Run looks the group up again and edits the listed
 * objects. The object list must therefore stay filled until the choice is made.
 */
#include "commands/groupmenus.h"

#include "commands/d_editgroup.h"
#include "controls/iconset.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"

#include <QAction>
#include <QList>
#include <QSet>
#include <QSignalMapper>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace GroupMenuDetail {

// The groups an object of the drawing may be offered: those of the current schematic
// or module, else those of the board, in their container's order.
std::vector<oBaseGroup*> CandidateGroups(const oAny* object)
{
  std::vector<oBaseGroup*> groups;
  const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return groups;
  const cObjectList* list = nullptr;
  if (const oSchematicBase* schematic = drawing->GetCurrentSchematicBase())
    list = &schematic->GetGroups();
  else if (const oBoard* board = drawing->GetBoard())
    list = &board->GetGroups();
  if (list)
    for (cObjectListIterator it(const_cast<cObjectList&>(*list)); oAny* child = it.Current(); it.Next())
      if (oBaseGroup* group = child->ToBaseGroup())
        groups.push_back(group);
  return groups;
}

// Looks in the current schematic or module first and, unlike CandidateGroups, goes on to the board
// when the name is not found there. On null, Run makes no edit.
oBaseGroup* FindGroup(const oAny* object, const QString& name)
{
  const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return nullptr;
  if (const oSchematicBase* schematic = drawing->GetCurrentSchematicBase())
    if (oAny* group = schematic->FindGroup(name))
      return group->ToBaseGroup();
  if (const oBoard* board = drawing->GetBoard())
    return board->FindGroup(name);
  return nullptr;
}

// The action belongs to the menu, so the clear() of the next Build deletes it. The group goes into
// offered so that a later object of the same Build adds no second entry for it.
QAction* MakeEntry(QMenu* menu, oBaseGroup* group, QSet<oBaseGroup*>& offered, QSignalMapper* mapper)
{
  auto* action = new QAction(group->GetName(), menu);
  action->setEnabled(true);
  QObject::connect(action, &QAction::triggered, mapper, QOverload<>::of(&QSignalMapper::map));
  mapper->setMapping(action, group->GetName());
  offered.insert(group);
  return action;
}

// Clears the menu and fills it with the entries that `make` gives for each object of
// the list and each group of its drawing, sorted by text.
template <typename tMenu>
void Build(tMenu* menu, QList<oAny*>& objects, void (tMenu::*slot)(const QString&))
{
  menu->clear();
  auto* mapper = new QSignalMapper(menu);
  QSet<oBaseGroup*> offered;
  QList<QAction*> entries;
  // The loop variable refers to the list's own element, so if ResolveSheetGroup changes the
  // pointer, Run later works on the changed object too.
  for (oAny*& object : objects) {
    ResolveSheetGroup(object);
    for (oBaseGroup* group : CandidateGroups(object))
      if (QAction* action = menu->MakeAction(object, group, offered, mapper))
        entries.append(action);
  }
  std::sort(entries.begin(), entries.end(), [](const QAction* a, const QAction* b) { return a->text() < b->text(); });
  menu->addActions(entries);
  QObject::connect(mapper, &QSignalMapper::mappedString, menu, slot);
}

// One undo step of the drawing of the first object with the edit on the named group.
void Run(const QList<oAny*>& objects, const QString& name, const QString& description,
         const std::function<void(std::vector<oAny*>, std::vector<oBaseGroup*>)>& edit)
{
  if (objects.isEmpty())
    return;
  // The name is resolved through the first object only, yet the edit gets the whole list. Both
  // lookups are checked before BeginUndoStep, so a failed one opens no undo step.
  oBaseGroup* group = FindGroup(objects.first(), name);
  oDrawing* drawing = objects.first()->GetOwnerDrawing();
  if (!group || !drawing)
    return;
  drawing->BeginUndoStep(description);
  edit(std::vector<oAny*>(objects.begin(), objects.end()), {group});
  drawing->EndUndoStep();
}

} // namespace GroupMenuDetail

cMenuAddToGroup::cMenuAddToGroup(const QString& title, QWidget* parent) : QMenu(title, parent)
{
  setIcon(SvgIcons::PersistentGroupAddTo);
}

void cMenuAddToGroup::BuildMenu()
{
  GroupMenuDetail::Build(this, m_objects, &cMenuAddToGroup::SlotAddObjsToGroup);
}

QAction* cMenuAddToGroup::MakeAction(oAny* object, oBaseGroup* group, QSet<oBaseGroup*>& offered,
                                     QSignalMapper* mapper)
{
  if (!object || !group || offered.contains(group) || object == group)
    return nullptr;
  if (const oBaseGroup* inner = object->ToBaseGroup()) {
    // A group lying anywhere inside the object is refused, since joining it would make the two
    // contain each other.
    if (inner->GetSubGroupsRecursive().contains(group))
      return nullptr;
    if (!inner->IsSelectable() && group->IsSelectable())
      return nullptr;
  }
  if (object->GetGroupRefs().contains(group))
    return nullptr;
  // Membership through the parent counts too: no entry for a group that the parent refers to, or
  // that is the parent.
  oAny* owner = object->Parent();
  if (owner && (owner->GetGroupRefs().contains(group) || owner == group))
    return nullptr;
  return GroupMenuDetail::MakeEntry(this, group, offered, mapper);
}

void cMenuAddToGroup::SlotAddObjsToGroup(const QString& name)
{
  GroupMenuDetail::Run(m_objects, name, QStringLiteral("Add To Group"), AddObjectsToGroups);
}

cMenuRemoveFromGroup::cMenuRemoveFromGroup(const QString& title, QWidget* parent) : QMenu(title, parent)
{
  setIcon(SvgIcons::PersistentGroupRemoveFrom);
}

void cMenuRemoveFromGroup::BuildMenu()
{
  GroupMenuDetail::Build(this, m_objects, &cMenuRemoveFromGroup::SlotRemoveObjsFromGroup);
}

QAction* cMenuRemoveFromGroup::MakeAction(oAny* object, oBaseGroup* group, QSet<oBaseGroup*>& offered,
                                          QSignalMapper* mapper)
{
  // Only direct membership gives an entry here; the parent's groups are not looked at.
  if (!object || !group || offered.contains(group) || object == group || !object->GetGroupRefs().contains(group))
    return nullptr;
  return GroupMenuDetail::MakeEntry(this, group, offered, mapper);
}

void cMenuRemoveFromGroup::SlotRemoveObjsFromGroup(const QString& name)
{
  GroupMenuDetail::Run(m_objects, name, QStringLiteral("Remove From Group"), RemoveObjectsFromGroups);
}

// Deleting what is chosen in a navigator section: the objects' owners delete them
// directly, without the DELETE command, in one undo step; persistent groups go last,
// only the outermost of those chosen; sheets and modules go through REMOVE.
#include "UI/SchDesignManager/navigatorpage.h"

#include "UI/SchDesignManager/schdesignmanageritemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "commands/d_remove.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_basegroup.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/objecttypes.h"

#include <QItemSelectionModel>

#include <deque>
#include <unordered_set>

namespace NavigatorDeletionDetail {

// Whether an owner above the object, not the object itself, was dealt with already.
bool OwnerHandled(const oAny* object, const std::unordered_set<const oAny*>& handled)
{
  for (const oAny* owner = object->Parent(); owner; owner = owner->Parent())
    if (handled.count(owner))
      return true;
  return false;
}

// 1 when deleted or left alone by the rule of its kind; the owner's answer otherwise.
int DeleteByKind(oAny* object)
{
  oAny* owner = object->Parent();
  switch (object->GetTypeId()) {
  case otBus:
  case otNet: {
    oSheet* sheet = object->GetSheet();
    if (!owner || !sheet)
      return 1;
    const cObjectList& list = object->GetTypeId() == otNet ? sheet->GetNets() : sheet->GetBusses();
    return list.Contains(object) ? sheet->DeleteChild(object) : 1;
  }
  case otJunction: {
    oSegment* segment = owner ? owner->ToSegment() : nullptr;
    return segment && segment->HasChild(object) ? segment->DeleteChild(object) : 1;
  }
  case otLabel: {
    // A label is all that names a segment holding nothing else to connect; it stays.
    oSegment* segment = owner ? owner->ToSegment() : nullptr;
    return segment && !segment->IsEmpty(false) ? segment->DeleteChild(object) : 1;
  }
  case otWire: {
    oAny* holder = owner ? static_cast<oAny*>(owner->ToSegment()) : nullptr;
    if (!holder && owner)
      holder = owner->ToSignal();
    return holder && holder->HasChild(object) ? holder->DeleteChild(object) : 1;
  }
  default:
    return owner ? owner->DeleteChild(object) : 1;
  }
}

// The sheet word REMOVE takes: "AMP.m2" for the second sheet of module AMP, ".s3" for
// the third sheet of the schematic.
QString SheetWord(const oSheet* sheet)
{
  const oModule* module = sheet->Parent() ? sheet->Parent()->ToModule() : nullptr;
  return module ? QStringLiteral("%1.m%2").arg(module->GetName()).arg(sheet->GetNumber())
                : QStringLiteral(".s%1").arg(sheet->GetNumber());
}

}  // namespace NavigatorDeletionDetail

void NavigatorPage::DeleteSelected(oDrawing* drawing, SchDesignManagerSectionView* section)
{
  using namespace NavigatorDeletionDetail;
  if (!drawing || !section)
    return;
  // Gates that need not be placed go first, so that deleting a part's last "must"
  // gate, which takes the part along, finds no gate of it left to delete.
  std::deque<oAny*> order;
  for (oAny* object : CollectSelectedRowObjects(section->GetTreeView()->selectionModel())) {
    const oInstance* instance = object->ToInstance();
    const oGate* gate = instance ? instance->GetGate() : nullptr;
    if (gate && gate->GetAddLevel() != addMust)
      order.push_front(object);
    else
      order.push_back(object);
  }
  drawing->BeginUndoStep(QStringLiteral("Delete Selected"));
  std::unordered_set<const oAny*> handled;
  QString message;
  for (oAny* object : order) {
    if (OwnerHandled(object, handled))
      continue;
    if (object->IsLocked()) {
      message = QStringLiteral("Cannot delete object %1%2").arg(object->GetName(), QStringLiteral(". It is locked. "));
      break;
    }
    if (object->GetTypeId() == otGroup)
      continue;
    const int result = DeleteByKind(object);
    handled.insert(object);
    if (result != 1)
      break;
  }
  DeleteSelectedGroups(drawing, section);
  drawing->EndUndoStep();
  if (!message.isEmpty())
    ShowError(TR("%1").arg(message));
}

void NavigatorPage::DeleteSelectedGroups(oDrawing* drawing, SchDesignManagerSectionView* section)
{
  const QItemSelectionModel* selection = section ? section->GetTreeView()->selectionModel() : nullptr;
  if (!drawing || !selection || !selection->hasSelection())
    return;
  QSet<oBaseGroup*> groups;
  for (const QModelIndex& index : selection->selectedRows(0))
    if (index.isValid())
      if (oAny* object = ObjectOfRow(index))
        if (oBaseGroup* group = object->ToBaseGroup())
          groups.insert(group);
  // A group inside another chosen one goes with it; deleting it again would touch a
  // deleted object.
  const QSet<oBaseGroup*> chosen = groups;
  for (oBaseGroup* group : chosen)
    for (oBaseGroup* inner : group->GetSubGroupsRecursive())
      groups.remove(inner);
  if (groups.isEmpty())
    return;
  drawing->BeginUndoStep(QStringLiteral("Delete Groups"));
  for (oBaseGroup* group : groups)
    if (oAny* owner = group->Parent())
      owner->DeleteChild(group);
  drawing->EndUndoStep();
}

void NavigatorPage::DeleteInSection(SchDesignManagerSectionView* section)
{
  ++busy;
  DeleteSelected(drawing, section);
  --busy;
}

void NavigatorPage::SlotDelSelectedPart()
{
  ++busy;
  DeleteSelected(drawing, section1);
  itemsModel->Clear();
  --busy;
}

void NavigatorPage::SlotDelSelectedItem()
{
  DeleteInSection(section2);
}

void NavigatorPage::SlotDelSelectedNet()
{
  ++busy;
  DeleteSelected(drawing, section2);
  netItemsModel->Clear();
  --busy;
}

void NavigatorPage::SlotDelSelectedNetItem()
{
  DeleteInSection(section3);
}

void NavigatorPage::SlotDelSelectedNCorBus()
{
  DeleteInSection(section1);
}

void NavigatorPage::SlotDelSelectedSheetOrModule()
{
  using namespace NavigatorDeletionDetail;
  if (!drawing)
    return;
  drawing->BeginUndoStep(QStringLiteral("Delete Sheet/Module"));
  for (oAny* object : CollectSelectedRowObjects(sectionSheetsList->GetTreeView()->selectionModel())) {
    if (const oSheet* sheet = object->ToSheet()) {
      RunRemoveCommand(drawing, SheetWord(sheet));
    } else if (oModule* module = object->ToModule()) {
      // Each removal renumbers the sheets behind it: the words are made one by one.
      std::vector<oSheet*> sheets;
      for (cObjectListIterator it(const_cast<cObjectList&>(module->GetSheets())); oAny* entry = it.Current(); it.Next())
        if (oSheet* moduleSheet = entry->ToSheet())
          sheets.push_back(moduleSheet);
      for (oSheet* moduleSheet : sheets)
        RunRemoveCommand(drawing, SheetWord(moduleSheet));
    }
  }
  drawing->EndUndoStep();
}

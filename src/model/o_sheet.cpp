#include "model/o_sheet.h"

cObjectList* oSheet::FindList(const oAny* object)
{
  if (object->ToBus())
    return &m_busses;
  if (object->ToInstance())
    return &m_instances;
  if (object->ToNet())
    return &m_nets;
  if (object->ToModInst())
    return &m_modInsts;
  if (object->ToSheetGroup())
    return &m_sheetGroups;
  return oEditable::FindList(object);
}

cObjectListList oSheet::GetChildLists()
{
  cObjectListList lists = oEditable::GetChildLists();
  lists << &m_busses << &m_instances << &m_nets << &m_modInsts << &m_sheetGroups;
  return lists;
}

bool oSheet::Empty() const
{
  return oEditable::Empty() && m_busses.IsEmpty() && m_instances.IsEmpty() && m_nets.IsEmpty() &&
         m_modInsts.IsEmpty() && m_sheetGroups.IsEmpty();
}

oNet* oSheet::FindNet(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_nets)); oAny* object = it.Current(); it.Next())
    if (object->GetName() == name)
      return object->ToNet();
  return nullptr;
}

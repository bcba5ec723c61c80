#include "model/o_schema.h"

#include "model/o_sheet.h"

cObjectList* oSchematicBase::FindList(const oAny* object)
{
  if (object->ToPart())
    return &m_parts;
  if (object->ToSchematicGroup())
    return &m_groups;
  if (object->ToSheet())
    return &m_sheets;
  if (object->ToVariantDef())
    return &m_variantDefs;
  return nullptr;
}

bool oSchematicBase::Empty() const
{
  return m_parts.IsEmpty() && m_groups.IsEmpty() && m_sheets.IsEmpty() && m_variantDefs.IsEmpty();
}

bool oSchematicBase::IsPartNameFree(const QString& name) const
{
  cObjectList& parts = const_cast<cObjectList&>(m_parts);
  for (cObjectListIterator it(parts); oAny* part = it.Current(); it.Next())
    if (part->GetName() == name)
      return false;
  return true;
}

cObjectList* oSchematic::FindList(const oAny* object)
{
  if (object->ToLibrary())
    return &m_libraries;
  if (object->ToModule())
    return &m_modules;
  return oSchematicBase::FindList(object);
}

cObjectListList oSchematic::GetChildLists()
{
  cObjectListList lists = oSchematicBase::GetChildLists();
  lists << &m_libraries << &m_modules;
  return lists;
}

bool oSchematic::Empty() const
{
  return oSchematicBase::Empty() && m_libraries.IsEmpty() && m_modules.IsEmpty();
}

oNet* oSchematicBase::FindNet(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* object = it.Current(); it.Next())
    if (const oSheet* sheet = object->ToSheet())
      if (oNet* net = sheet->FindNet(name))
        return net;
  return nullptr;
}

#include "model/o_librar.h"

#include <utility>

QString oLibrary::GetName() const
{
  if (m_reference.IsSet())
    return m_reference.GetName();
  return m_location.GetBaseName();
}

void oLibrary::Exchange(oAny* other)
{
  oLibrary* library = other->ToLibrary();
  if (!library || library == this)
    return;
  std::swap(m_location, library->m_location);
  std::swap(m_reference, library->m_reference);
  std::swap(m_description, library->m_description);
  m_packages.Swap(library->m_packages);
  m_packages3d.Swap(library->m_packages3d);
  m_symbols.Swap(library->m_symbols);
  m_deviceSets.Swap(library->m_deviceSets);
}

cObjectList* oLibrary::FindList(const oAny* object)
{
  if (object->ToPackage())
    return &m_packages;
  if (object->ToPackage3d())
    return &m_packages3d;
  if (object->ToSymbol())
    return &m_symbols;
  if (object->ToDeviceSet())
    return &m_deviceSets;
  return nullptr;
}

bool oLibrary::Empty() const
{
  return m_packages.IsEmpty() && m_packages3d.IsEmpty() && m_symbols.IsEmpty() && m_deviceSets.IsEmpty();
}

/*
 * Holds the selected objects as a set of pointers and decides by type and layer what may be
 * picked. The constructor from a set and both move operations go through SetObjects, which empties
 * its source. Selection and filter do not consult each other, so a caller must ask the filter
 * before adding an object.
 */
#include "Document/DocumentSelection.h"

#include "model/o_any.h"

cDocumentSelection::cDocumentSelection(cSelectionSet& objects)
{
  SetObjects(objects);
}

cDocumentSelection::cDocumentSelection(cDocumentSelection&& other)
{
  SetObjects(other.m_objects);
}

cDocumentSelection& cDocumentSelection::operator=(cDocumentSelection&& other)
{
  SetObjects(other.m_objects);
  return *this;
}

bool cDocumentSelection::Toggle(oAny* object)
{
  // The removal itself tells whether the object was selected, so no separate lookup is needed.
  if (m_objects.remove(object))
    return false;
  m_objects.insert(object);
  return true;
}

void cDocumentSelection::SetObjects(cSelectionSet& objects)
{
  // Without this test, handing the selection its own set, as a self-move does, would clear it.
  if (&objects == &m_objects)
    return;
  // After the swap the caller's set holds the old selection, which is then dropped: {A} taking {B,
  // C} ends as {B, C} and an empty source.
  m_objects.swap(objects);
  objects.clear();
}

std::vector<oAny*> cDocumentSelection::GetObjectsOfType(int type) const
{
  std::vector<oAny*> result;
  for (oAny* object : m_objects)
    if (object->GetTypeId() == type)
      result.push_back(object);
  return result;
}

bool cSelectionFilter::AllowsObject(const oAny* object) const
{
  return AllowsType(object->GetTypeId());
}

void cSelectionFilter::SetSelectableLayers(const cLayerSet& layers)
{
  m_layers = layers | OriginLayers;
}

void cSelectionFilter::SetLayer(uint8_t layer, bool selectable)
{
  if (selectable)
    m_layers.Insert(layer);
  else if (!OriginLayers.Contains(layer))
    m_layers.Remove(layer);
}

void cSelectionFilter::SetType(int type, bool selectable)
{
  if (selectable)
    m_types.Insert(type);
  else
    m_types.Remove(type);
}

/*
 * Fills the caller's list during a decomposer walk. Visit decides two things for each object:
 * whether it goes into the list, and, by its return value, whether the walk enters it.
 */
#include "model/selectables.h"

#include "model/o_any.h"
#include "model/o_attribute.h"
#include "model/o_drawin.h"
#include "settings.h"

cSelectableCollector::cSelectableCollector(const oAny* container, std::vector<oAny*>& objects, tEnters enters,
                                           bool shownAttributesOnly)
    : m_drawing(container->GetOwnerDrawing()),
      m_objects(objects),
      m_enters(enters),
      m_shownAttributesOnly(shownAttributesOnly)
{
  if (const cDrawingSettings* settings = container->GetDrawingSettings())
    m_types = settings->GetDefaultSelectionTypes();
}

bool cSelectableCollector::Visit(oAny* object, const cTransformation&)
{
  // This test comes before those for texts, devices, packages and symbols, so an object of a
  // selectable type is collected first and m_enters alone decides about its contents.
  if (m_types.Contains(object->GetTypeId())) {
    if (const oAttribute* attribute = object->ToAttribute())
      if (attribute->GetValue().isEmpty() || (m_shownAttributesOnly && attribute->GetDisplay() == adOff))
        return false;
    m_objects.push_back(object);
    return m_enters(object);
  }
  if (object->ToText() || object->ToDevice())
    return false;
  if (object->ToPackage())
    return m_drawing && m_drawing->GetCurrentPackage();
  if (object->ToSymbol())
    return m_drawing && m_drawing->GetCurrentSymbol();
  return true;
}

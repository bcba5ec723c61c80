#include "model/o_elemen.h"

#include "geometry/decomposer.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_signal.h"

bool oElement::SetLocked(bool on)
{
  if (m_locked == on)
    return false;
  ModifyObjectUndoable(this, [this, on] { m_locked = on; });
  return true;
}

void oElement::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

bool oElement::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (visitor.Visit(this, transformation))
    oStructured::Accept(visitor, transformation);
  return true;
}

namespace ElementDetail {
void CollectContacts(oAny* container, std::vector<oAny*>& contacts)
{
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      if (child->ToContact())
        contacts.push_back(child);
      else
        CollectContacts(child, contacts);
    }
}
} // namespace ElementDetail

std::vector<oAny*> oElement::GetContacts() const
{
  std::vector<oAny*> contacts;
  if (m_package)
    ElementDetail::CollectContacts(m_package, contacts);
  ElementDetail::CollectContacts(const_cast<oElement*>(this), contacts);
  return contacts;
}

void oElement::GetPlacedCenter(const oAny* contact, int32_t& x, int32_t& y) const
{
  contact->GetCenter(x, y);
  cTransformation placement;
  GetTransformation(placement);
  placement.TransformPoint(x, y);
}

void oElement::DrawChild(AnyPlotDevice& device, const cDrawingSettings* settings, oAny* child)
{
  cTransformation placement;
  GetTransformation(placement);
  child->Draw(device, settings, placement);
}

bool oElement::HasContactRefs() const
{
  oBoard* board = GetBoard();
  if (!board)
    return false;
  for (cObjectListIterator signalList(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = signalList.Current();
       signalList.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oContactRef* reference = child->ToContactRef())
        if (reference->GetElement() == this)
          return true;
  return false;
}

QString oElement::GetAttributeValue(const QString& name, bool skipOwnAttributes) const
{
  if (name == QLatin1String("NAME"))
    return m_name;
  if (name == QLatin1String("VALUE"))
    return m_value;
  if (!skipOwnAttributes)
    for (cObjectList* list : const_cast<oElement*>(this)->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (const oAttribute* attribute = child->ToAttribute())
          if (attribute->GetName() == name && !attribute->GetOwnValue().isNull())
            return attribute->GetOwnValue();
  return Parent() ? Parent()->GetAttributeValue(name, false) : QString();
}

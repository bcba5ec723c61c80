#include "checks/drcobserver.h"

#include "model/o_any.h"
#include "model/o_elemen.h"

cDRCObserver::cDRCObserver(oDrawing* drawing, cDesignRules* rules)
    : cObserver(okDesignRuleCheck), m_drawing(drawing), m_rules(rules)
{
}

bool cDRCObserver::NeedsObjectCheck(const oAny* object) const
{
  return m_checkAllObjects || !object->HasFlags(m_checkMask);
}

bool cDRCObserver::IsMarkedForPairs(const oAny* object) const
{
  if (object->HasFlags(m_checkMask))
    return true;
  const oElement* element = object->GetOwnerElement();
  return element && element->HasFlags(m_checkMask);
}

bool cDRCObserver::NeedsPairCheck(const oAny* object, const oAny* other) const
{
  if (m_checkAllPairs)
    return true;
  if (IsMarkedForPairs(object) && IsMarkedForPairs(other) && object->IsLocked() == other->IsLocked())
    return false;
  return true;
}

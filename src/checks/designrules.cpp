#include "checks/designrules.h"

#include "kelvoassert.h"

const cNetClass* cDesignRules::GetNetClassConst(int index) const
{
  if (!KELVO_ASSERT(index >= 0 && index < netClasses.size()))
    return nullptr;
  return netClasses.at(index).data();
}

void cDesignRules::AddNetClass(const QString& className)
{
  netClasses.append(QSharedPointer<cNetClass>::create(netClasses.size(), className));
}

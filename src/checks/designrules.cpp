#include "checks/designrules.h"

#include "kelvoassert.h"

void cDesignRules::CopyRulesOnly(const cDesignRules& other)
{
  if (&other == this)
    return;
  libraryMode = other.libraryMode;
  name = other.name;
  description = other.description;
  layerSetup = other.layerSetup;
}

bool cDesignRules::Differs(const cDesignRules& other) const
{
  return name != other.name || description != other.description || layerSetup != other.layerSetup;
}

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

#include "autorouter/arbga_settings.h"

bool tBgaSettings::AdmitsSignal(const QString& name) const
{
  const bool listed = nets.contains(name, Qt::CaseSensitive);
  return excludeNets ? !listed : listed;
}

const tBgaLayerEntry* tBgaSettings::FindLayer(int layer) const
{
  for (const std::unique_ptr<tBgaLayerEntry>& entry : layers)
    if (entry->layer == layer)
      return entry.get();
  return nullptr;
}

bool tBgaSettings::AllowsLayer(int layer, const QString& name) const
{
  const tBgaLayerEntry* entry = FindLayer(layer);
  if (entry == nullptr)
    return true;
  const bool listed = entry->nets.contains(name, Qt::CaseSensitive);
  return entry->exclude ? !listed : listed;
}

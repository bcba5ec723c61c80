#include "synchalcyn_ui/halcynmodels.h"

#include "model/parsexml.h"

void oHalcynSyncModel::WriteXml(cXmlWriter& writer) const
{
  if (m_xmlText.isEmpty() || writer.Omits(xoMcadSync))
    return;
  writer << m_xmlText << "\n";
  writer.SetUsed(xuMcadSync);
}

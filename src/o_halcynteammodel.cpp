#include "o_halcynteammodel.h"

#include "model/parsexml.h"

#include <utility>

void oHalcynTeamModel::ReadXml(cXmlReadContext& reader)
{
  const QXmlStreamAttributes attributes = reader.attributes();
  hubUrn = attributes.value(QLatin1String("huburn")).toString();
  projectUrn = attributes.value(QLatin1String("projecturn")).toString();
  folderUrn = attributes.value(QLatin1String("folderUrn")).toString();
  urn = attributes.value(QLatin1String("urn")).toString();
  versionUrn = attributes.value(QLatin1String("versionUrn")).toString();
  camFileUrn = attributes.value(QLatin1String("camFileUrn")).toString();
  camFileVersionUrn = attributes.value(QLatin1String("camFileVersionUrn")).toString();
  lastPublishedChangeGuid = attributes.value(QLatin1String("lastpublishedchangeguid")).toString();
  reader.SkipXmlElement();
}

void oHalcynTeamModel::Exchange(oAny* other)
{
  auto* model = dynamic_cast<oHalcynTeamModel*>(other);
  if (!model || model == this)
    return;
  std::swap(hubUrn, model->hubUrn);
  std::swap(projectUrn, model->projectUrn);
  std::swap(folderUrn, model->folderUrn);
  std::swap(urn, model->urn);
  std::swap(versionUrn, model->versionUrn);
  std::swap(camFileUrn, model->camFileUrn);
  std::swap(camFileVersionUrn, model->camFileVersionUrn);
  std::swap(lastPublishedChangeGuid, model->lastPublishedChangeGuid);
}

void oHalcynTeamModel::WriteXml(cXmlWriter& writer) const
{
  if (!IsPublished() || writer.Omits(xoMcadTeamSpace))
    return;
  writer << "<halcynteam" << XmlStringAttribute("huburn", hubUrn) << XmlStringAttribute("projecturn", projectUrn)
         << XmlStringAttribute("folderUrn", folderUrn) << XmlStringAttribute("urn", urn) << ' '
         << XmlStringAttribute("versionUrn", versionUrn) << XmlStringAttribute("camFileUrn", camFileUrn)
         << XmlStringAttribute("camFileVersionUrn", camFileVersionUrn)
         << XmlStringAttribute("lastpublishedchangeguid", lastPublishedChangeGuid) << "/>\n";
  writer.SetUsed(xuMcadTeamSpace);
}

// The record of where a design was last published in a cloud team space, stored in
// boards and schematics as <halcynteam>.
#pragma once

#include "model/o_any.h"

#include <QString>

class cXmlReadContext;

class oHalcynTeamModel : public oAny
{
public:
  explicit oHalcynTeamModel(oAny* owner = nullptr) : oAny(owner) {}
  oHalcynTeamModel(const oHalcynTeamModel& other) = default;

  // An empty urn: nothing is published.
  bool IsPublished() const { return !urn.isEmpty(); }
  // Takes the element's attributes and skips its content.
  void ReadXml(cXmlReadContext& reader);

  oAny* Duplicate() const override { return new oHalcynTeamModel(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("HalcynTeamModel"); }
  // Writes nothing while nothing is published, or for the older file format.
  void WriteXml(cXmlWriter& writer) const override;

  QString hubUrn;
  QString projectUrn;
  QString folderUrn;
  QString urn;
  QString versionUrn;
  QString camFileUrn;
  QString camFileVersionUrn;
  QString lastPublishedChangeGuid;
};

// A sheet of a schematic or module: busses, gate instances, nets, module instances and
// the stand-ins of persistent groups, besides its plain drawing objects.
#pragma once

#include "model/o_multip.h"

class oSheet : public oEditable
{
public:
  explicit oSheet(oAny* owner = nullptr) : oEditable(owner) {}
  // Shares the five lists and the plain objects with the source.
  oSheet(const oSheet& other) = default;

  KELVO_OBJECT_CAST(Sheet)

  QString GetDescription() const override { return m_description; }
  void SetDescription(const QString& text) { m_description = text; }
  QString GetTypeName() const override { return QStringLiteral("Sheet"); }
  oAny* Duplicate() const override { return new oSheet(*this); }
  void WriteXml(cXmlWriter& writer) const override {}
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override;
  bool Empty() const override;
  // The sheet's net of that name, or null.
  oNet* FindNet(const QString& name) const;

private:
  QString m_description;
  cObjectList m_busses;
  cObjectList m_instances;
  cObjectList m_nets;
  cObjectList m_modInsts;
  cObjectList m_sheetGroups;
};

// The schematic document and what it shares with hierarchical modules: parts,
// persistent groups, sheets and assembly variant definitions.
#pragma once

#include "model/o_any.h"

class oSchematicBase : public oAny
{
public:
  explicit oSchematicBase(oAny* owner = nullptr) : oAny(owner) {}
  oSchematicBase(const oSchematicBase& other) = default;

  KELVO_OBJECT_CAST(SchematicBase)

  QString GetDescription() const override { return m_description; }
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override { return {&m_parts, &m_groups, &m_sheets, &m_variantDefs}; }
  bool Empty() const override;
  const cObjectList& GetSheets() const { return m_sheets; }
  // The net of that name over all sheets, or null.
  oNet* FindNet(const QString& name) const;
  // No part of the schematic or module has the name.
  bool IsPartNameFree(const QString& name) const;

private:
  QString m_description;
  cObjectList m_parts;
  cObjectList m_groups;
  cObjectList m_sheets;
  cObjectList m_variantDefs;
};

class oSchematic : public oSchematicBase
{
public:
  explicit oSchematic(oAny* owner = nullptr) : oSchematicBase(owner) {}
  oSchematic(const oSchematic& other) = default;

  KELVO_OBJECT_CAST(Schematic)

  QString GetTypeName() const override { return QStringLiteral("Schematic"); }
  oAny* Duplicate() const override { return new oSchematic(*this); }
  void Exchange(oAny* other) override {}
  void WriteXml(cXmlWriter& writer) const override {}
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override;
  bool Empty() const override;

  // The cross-reference formats of labels and parts; empty for the program's default.
  const QString& GetXrefLabelFormat() const { return m_xrefLabelFormat; }
  void SetXrefLabelFormat(const QString& format) { m_xrefLabelFormat = format; }
  const QString& GetXrefPartFormat() const { return m_xrefPartFormat; }
  void SetXrefPartFormat(const QString& format) { m_xrefPartFormat = format; }

private:
  QString m_xrefLabelFormat;
  QString m_xrefPartFormat;
  cObjectList m_libraries;
  cObjectList m_modules;
};

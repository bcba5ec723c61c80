// Hierarchical modules: a schematic of its own sheets and ports that sheets place as
// module instances.
#pragma once

#include "model/o_schema.h"

class oModule : public oSchematicBase
{
public:
  explicit oModule(oAny* owner = nullptr) : oSchematicBase(owner) {}
  oModule(const oModule& other) = default;

  KELVO_OBJECT_CAST(Module)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  // The port of that name, or the bus port one of whose member names it is; null
  // when there is none.
  oPort* FindPort(const QString& name) const;

  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override;
  bool Empty() const override { return oSchematicBase::Empty() && m_ports.IsEmpty(); }
  oAny* Duplicate() const override { return new oModule(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Module"); }
  void WriteXml(cXmlWriter& writer) const override {}

private:
  QString m_name;
  cObjectList m_ports;
};

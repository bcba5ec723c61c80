// Parts of a schematic or module: a device of a library placed under a name, with its
// gates placed on the sheets as gate instances.
#pragma once

#include "model/o_any.h"

#include <memory>
#include <utility>

class oPart : public oAny
{
public:
  explicit oPart(oAny* owner = nullptr) : oAny(owner) {}
  oPart(const oPart& other) = default;

  KELVO_OBJECT_CAST(Part)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  oAny* Duplicate() const override { return new oPart(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Part"); }
  void WriteXml(cXmlWriter& writer) const override {}

  // The part's own SPICE data, shared with whoever else holds it; set without undo.
  const std::shared_ptr<oSpicePinMapping>& GetSpicePinMapping() const { return m_spicePinMapping; }
  void AssignSpicePinMapping(std::shared_ptr<oSpicePinMapping> mapping) { m_spicePinMapping = std::move(mapping); }

private:
  QString m_name;
  std::shared_ptr<oSpicePinMapping> m_spicePinMapping;
};

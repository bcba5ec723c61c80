// Buses of a sheet; their children are bus segments.
#pragma once

#include "model/o_multip.h"

class oBus : public oBounded
{
public:
  explicit oBus(oAny* owner = nullptr) : oBounded(owner) {}
  oBus(const oBus& other) = default;

  KELVO_OBJECT_CAST(Bus)

  QString GetName() const override { return name; }
  void SetName(const QString& text) override { name = text; }
  // Rewrites the specification under undo with the member renamed.
  void RenameMember(const QString& oldName, const QString& newName);
  QString GetTypeName() const override { return QStringLiteral("Bus"); }
  oAny* Duplicate() const override { return new oBus(*this); }
  void WriteXml(cXmlWriter& writer) const override {}

  QString name;
};

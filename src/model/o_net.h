// Nets of a sheet; their children are net segments.
#pragma once

#include "model/o_multip.h"

class oNet : public oBounded
{
public:
  explicit oNet(oAny* owner = nullptr) : oBounded(owner) {}
  oNet(const oNet& other) = default;

  KELVO_OBJECT_CAST(Net)

  QString GetName() const override { return name; }
  void SetName(const QString& text) override { name = text; }
  void SetNameAndClass(const QString& text, uint8_t aClass)
  {
    name = text;
    netClass = aClass;
  }
  QString GetTypeName() const override { return QStringLiteral("Net"); }
  oAny* Duplicate() const override { return new oNet(*this); }
  void WriteXml(cXmlWriter& writer) const override {}

  QString name;
  uint8_t netClass = 0;
};

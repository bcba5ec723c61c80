// Board signals: the owners of tracks, airwires, vias, polygons and contact references.
#pragma once

#include "model/o_multip.h"

#include <QString>

class oWire;

class oSignal : public oBounded
{
public:
  explicit oSignal(oAny* owner = nullptr) : oBounded(owner) {}
  oSignal(const oSignal& other) = default;

  KELVO_OBJECT_CAST(Signal)

  QString GetName() const override { return name; }
  void SetName(const QString& text) override { name = text; }
  QString GetTypeName() const override { return QStringLiteral("Signal"); }
  oAny* Duplicate() const override { return new oSignal(*this); }
  void WriteXml(cXmlWriter& writer) const override {}

  // Whether one of the signal's airwires ends at the point.
  bool HasAirwireEndAt(int32_t x, int32_t y) const;
  // A wire of the signal changed; the connection data follow it. The answer is the
  // connectivity update's.
  int WireChanged(oWire* wire);

  QString name;
  uint8_t netClass = 0;
  bool airwiresHidden = false;
};

// Junctions: the dots that mark where wires of a net segment connect.
#pragma once

#include "model/o_any.h"

class oJunction : public oAny
{
public:
  explicit oJunction(oAny* owner = nullptr) : oAny(owner) {}
  oJunction(const oJunction& other) = default;

  KELVO_OBJECT_CAST(Junction)

  void Set(int32_t ax, int32_t ay, int aLayer)
  {
    x = ax;
    y = ay;
    layer = uint8_t(aLayer);
  }
  int GetLayer() const override { return layer; }
  bool IsOnLayer(int aLayer) const override { return layer == aLayer; }
  void GetCenter(int32_t& cx, int32_t& cy) const override
  {
    cx = x;
    cy = y;
  }

  oAny* Duplicate() const override { return new oJunction(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Junction"); }
  void WriteXml(cXmlWriter& writer) const override {}

  int32_t x = 0;
  int32_t y = 0;
  // The Nets layer; the file never stores it.
  uint8_t layer = 91;
};

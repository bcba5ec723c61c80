// Polygons: an outline of wires on one layer, filled when calculated.
#pragma once

#include "model/o_multip.h"

class oPolygon : public oStructured
{
public:
  explicit oPolygon(oAny* owner = nullptr) : oStructured(owner) {}
  oPolygon(const oPolygon& other) = default;

  KELVO_OBJECT_CAST(Polygon)

  QString GetTypeName() const override { return QStringLiteral("Polygon"); }
  oAny* Duplicate() const override { return new oPolygon(*this); }
  void WriteXml(cXmlWriter& writer) const override {}
  bool IsLocked() const override { return locked; }

  // Without a fill the polygon must be calculated again.
  void SetCalculatedData(bool calculated) { this->calculated = calculated; }
  bool IsCalculated() const { return calculated; }
  // Whether every edge carries all bits of the mask (0xF0: the whole polygon is dragged).
  bool AreAllEdgesMarked(uint32_t mask) const;

  int32_t width = 0;
  int pour = 0; // 2: cutout
  bool locked = false;
  // Cleared while the containers replace or remove the outline's wires.
  bool edgeBookkeeping = true;

private:
  bool calculated = false;
};

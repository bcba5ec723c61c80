// Wires: tracks, airwires, net and bus wires, polygon edges, drawing lines and arcs.
#pragma once

#include "model/o_any.h"

class oWire : public oAny
{
public:
  explicit oWire(oAny* owner = nullptr) : oAny(owner) {}

  KELVO_OBJECT_CAST(Wire)

  // Straight geometry with a round cap; no undo record.
  void Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t aWidth, int aLayer, int aStyle);
  // The second end when the flag is set, else the first.
  tPoint GetEndPoint(bool second) const { return second ? tPoint(x2, y2) : tPoint(x1, y1); }

  bool IsAirWire() const;
  bool IsBusWire() const;
  bool IsNetWire() const;
  bool IsPolygonEdge() const;

  int GetLayer() const override { return layer; }
  bool IsOnLayer(int aLayer) const override { return layer == aLayer; }
  oAny* Duplicate() const override { return new oWire(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Wire"); }
  void WriteXml(cXmlWriter& writer) const override {}

  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t width = 0;
  int layer = 0;
  int32_t curve = 0; // millionths of a degree, 0 for a straight wire
  int cap = 1;
  int style = 0;
};

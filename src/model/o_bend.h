// The route that the wire-drawing and routing commands build: its wires one by one,
// and one wire that runs from the route's start to its end on the route's layer.
#pragma once

#include "model/o_multip.h"

class oWire;

class oBend : public oStructured
{
public:
  explicit oBend(oAny* owner = nullptr) : oStructured(owner) {}
  oBend(const oBend& other) = default;

  KELVO_OBJECT_CAST(Bend)

  QString GetTypeName() const override { return QStringLiteral("Bend"); }
  oAny* Duplicate() const override { return new oBend(*this); }
  void WriteXml(cXmlWriter& writer) const override {}

  // The route's wires in order; null after the last.
  oWire* First();
  oWire* Next();
  // From the route's start to its end, on the route's layer.
  bool GetRouteWire(oWire& route) const;
  // The wires in order, for InsertRoutedWires.
  std::vector<oWire*> GetWires() const;

private:
  int cursor = 0;
};

// A connected piece of a net or a bus: its wires (layer 91 or 92), junctions, labels
// and pin references.
#pragma once

#include "model/o_multip.h"

class oSegment : public oBounded
{
public:
  explicit oSegment(oAny* owner = nullptr) : oBounded(owner) {}
  oSegment(const oSegment& other) = default;

  KELVO_OBJECT_CAST(Segment)

  QString GetTypeName() const override { return QStringLiteral("Segment"); }
  oAny* Duplicate() const override { return new oSegment(*this); }
  void WriteXml(cXmlWriter& writer) const override {}
};

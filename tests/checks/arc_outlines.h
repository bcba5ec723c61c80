// The check's shape of an arc beside the union of its segments worked out in place: the
// shapes of arcs are united once for each distinct arc and moved to every copy, and must
// come out the same.
#pragma once

#include "checks/designrules.h"
#include "checks/drc.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/spline.h"
#include "model/o_macro.h"
#include "model/o_text.h"
#include "model/o_wire.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace arc_outlines {

inline std::vector<int32_t> ListRecords(const cContour* list)
{
  std::vector<int32_t> records;
  for (const cContour* contour = list; contour && !contour->IsTerminator(); contour = contour->Next())
    records.insert(records.end(), contour->Records(), contour->Records() + 2 * (contour->GetCount() + 1));
  return records;
}

// The outline of the wire on the layer as the union of its segments, united where they
// lie.
inline std::vector<int32_t> UnitedInPlace(const oWire& wire, int layer)
{
  tContourList scratch(NewContour(16384));
  if (!wire.AddToPolygonCalculator(*scratch, 0, layer, 1))
    return {};
  return ListRecords(UniteContours({scratch.get()}).get());
}

// The check's shape of the wire on the layer; empty unless it is one contour list.
inline std::vector<int32_t> CheckShapeOf(const oWire& wire, int layer, const cDesignRules& rules,
                                         const cLayerSet& layers)
{
  cDrcObject record(const_cast<oWire*>(&wire), &rules, nullptr, &layers);
  record.BuildShapes(cBox(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  const cDrcShape* shape = record.GetShape(layer);
  if (!shape || shape->GetContours().size() != 1)
    return {};
  return ListRecords(shape->GetContours()[0].get());
}

// Walks a board as the check collects it and compares the shape of every arc stroke of
// every vector-font text.
class cTextArcComparer : public cDecomposer {
public:
  cTextArcComparer(const cDesignRules& rules, const cLayerSet& layers) : m_rules(rules), m_layers(layers) {}
  bool Visit(oAny* object, const cTransformation&) override
  {
    if (object->HasFlags(oPackage::ContactCopperFlag))
      return false;
    if (object->ToBoard() || object->ToPackage() || object->ToElement() || object->ToSignal())
      return true;
    oText* text = object->ToText();
    if (text && text->GetEffectiveFont(true) == tfVector) {
      cStrokes strokes(*this);
      text->Accept(strokes, IdentityTransformation);
    }
    return false;
  }
  bool IgnoresGeneratedObjects() const override { return true; }

  int compared = 0;
  int differing = 0;

private:
  class cStrokes : public cDecomposer {
  public:
    explicit cStrokes(cTextArcComparer& owner) : m_owner(owner) {}
    bool Visit(oAny* object, const cTransformation&) override
    {
      if (object->ToText())
        return true;
      const oWire* wire = object->ToWire();
      if (wire && wire->IsArc()) {
        ++m_owner.compared;
        if (CheckShapeOf(*wire, wire->layer, m_owner.m_rules, m_owner.m_layers) != UnitedInPlace(*wire, wire->layer))
          ++m_owner.differing;
      }
      return false;
    }
    bool IgnoresGeneratedObjects() const override { return true; }

  private:
    cTextArcComparer& m_owner;
  };

  const cDesignRules& m_rules;
  const cLayerSet& m_layers;
};

} // namespace arc_outlines

// Junctions: the dots that mark where wires of a net segment connect.
#pragma once

#include "model/o_any.h"

class cXmlReadContext;

// A point object in a net segment, with its position and layer as its own data. The members are
// public and can be set directly, which records no undo step; use TransformUndoable or
// ApplyPaintRoller for edits by the user.
class oJunction : public oAny
{
public:
  // The owner may be null; code that needs the segment tests for it first.
  explicit oJunction(oAny* owner = nullptr) : oAny(owner) {}
  // Plain member copies are enough, as the class owns nothing itself. Duplicate relies on the
  // constructor and Exchange on assignment.
  oJunction(const oJunction& other) = default;
  oJunction& operator=(const oJunction& other) = default;

  KELVO_OBJECT_CAST(Junction)

  void Set(int32_t ax, int32_t ay, int aLayer)
  {
    x = ax;
    y = ay;
    // Stored in eight bits, so the layer number has to lie between 0 and 255.
    layer = uint8_t(aLayer);
  }

  // ---- oAny ----
  bool CanChangeProperty(int kind) const override;
  // The list is used to leave groups it does not name; it is not a way to join new ones.
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oJunction(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool IsConnectedTo(const oAny* object) const override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  int GetLayer() const override { return layer; }
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Junction"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override
  {
    cx = x;
    cy = y;
  }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  // A junction on a pin's connection point stays with the pin.
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 392; }
  bool Transform(const cTransformation* transformation) override;
  // Compares the number exactly; a junction lies on one layer and has no children to ask.
  bool IsOnLayer(int aLayer) const override { return layer == aLayer; }
  void WriteXml(cXmlWriter& writer) const override;

  // The centre of the dot, in the drawing's internal units.
  int32_t x = 0;
  int32_t y = 0;
  // The Nets layer; the file never stores it.
  uint8_t layer = 91;
};

// Reads one <junction> element into the segment; nothing in it refuses the file.
void ReadXmlJunction(cXmlReadContext& reader, oAny* segment);

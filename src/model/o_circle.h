// The circle of packages, symbols, boards and sheets: a filled disc at width 0, a
// ring of that line width otherwise.
#pragma once

#include "model/o_any.h"

class cXmlReadContext;

class oCircle : public oAny
{
public:
  // The largest radius the circle takes from a file, a drag or the inspector (1000 mm).
  static constexpr int32_t MaxRadius = 320000000;
  // The widest line a file may give it (200 mm).
  static constexpr int32_t MaxWidth = 64000000;

  explicit oCircle(oAny* owner = nullptr) : oAny(owner) {}
  oCircle(const oCircle& other) = default;
  oCircle& operator=(const oCircle& other) = default;

  KELVO_OBJECT_CAST(Circle)

  // ---- plain setters, no undo ----
  void Set(int32_t ax, int32_t ay, int32_t aRadius, int32_t aWidth, int aLayer);
  void SetLayer(int aLayer) { layer = uint8_t(aLayer); }
  void SetLockedFlag(bool on) { locked = on; }
  void SetRadiusValue(int32_t value) { radius = value; }

  int32_t GetX() const { return x; }
  int32_t GetY() const { return y; }
  int32_t GetRadius() const { return radius; }
  int32_t GetWidth() const { return width; }

  // Undoable; radii beyond the limit are cut to it.
  void SetRadius(int32_t value);
  // Centre and radius after the transformation: a move of the circumference alone
  // keeps the centre and lets the radius follow.
  void GetTransformedShape(const cTransformation& transformation, int32_t& cx, int32_t& cy, int32_t& r) const;
  // While only the circumference follows the cursor.
  bool IsCircumferenceMove() const;

  // ---- oAny ----
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  void ChangeLayer(int aLayer) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeWidth(int value) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oCircle(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool IsLocked() const override { return locked; }
  int GetLayer() const override { return layer; }
  bool SetLocked(bool on) override;
  // The radius becomes the distance to the point; answers the new radius.
  int32_t SetSecondPoint(int32_t px, int32_t py) override;
  // The cursor of a command that carries the object moves that same point.
  void DragTo(int32_t px, int32_t py, int) override { SetSecondPoint(px, py); }
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Circle"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override;
  bool IsHidden(AnyPlotDevice& device) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 8576; }
  bool AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const override;
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int aLayer) const override { return aLayer == layer; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  int32_t x = 0;
  int32_t y = 0;
  bool locked = false;
  int32_t radius = 0;
  int32_t width = 0;
  uint8_t layer = 0;
};

// The curve precision of a polygon calculation's outline: fine, unless the option bit
// 0x4 asks for a coarser one (0x8 with it: medium).
int PolygonOutlinePrecision(int options);

// Reads one <circle> element into the owner.
void ReadXmlCircle(cXmlReadContext& reader, oAny* owner);

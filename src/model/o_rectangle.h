// The filled rectangle: two corners and a rotation about its centre. One side or one
// corner can be dragged while the opposite side stays put, also when it is rotated;
// the corner bits 0x10 (x1, y1), 0x20 (x1, y2), 0x40 (x2, y1) and 0x80 (x2, y2) of its
// flags say which corners the running edit moves.
#pragma once

#include "model/o_any.h"

class cXmlReadContext;

class oRectangle : public oAny
{
public:
  explicit oRectangle(oAny* owner = nullptr) : oAny(owner) {}
  oRectangle(const oRectangle& other) = default;
  oRectangle& operator=(const oRectangle& other) = default;

  KELVO_OBJECT_CAST(Rectangle)

  // ---- plain setters, no undo ----
  // Sorted so that x1 <= x2 and y1 <= y2, except on an object a command is creating
  // (flag 0x2000).
  void SetCorners(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2);
  void SetLayer(int aLayer) { layer = uint8_t(aLayer); }
  void SetLockedFlag(bool on) { locked = on; }
  void SetRotation(cRotation value) { rotation = value; }
  void Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int aLayer, cRotation aRotation);

  int32_t GetX1() const { return x1; }
  int32_t GetY1() const { return y1; }
  int32_t GetX2() const { return x2; }
  int32_t GetY2() const { return y2; }
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetCenterX() const { return int32_t((int64_t(x1) + x2) / 2); }
  int32_t GetCenterY() const { return int32_t((int64_t(y1) + y2) / 2); }
  // (x2, y2), (x1, y2), (x1, y1), (x2, y1), turned about the centre.
  void GetCorners(tPoint corners[4]) const;
  // The corner bits that grabbing at the point marks: the outer thirds of the width
  // and the height choose a side, both together a corner.
  uint32_t ClassifyPoint(int32_t px, int32_t py) const;
  // The corners after the marked ones followed the point; the unmoved side keeps its
  // place on the turned rectangle. A drag that would leave no area changes nothing.
  void MoveMarkedCorners(int32_t px, int32_t py, int32_t& ax1, int32_t& ay1, int32_t& ax2, int32_t& ay2) const;
  // Whether some but not all corners are marked: a side or corner is being dragged.
  bool IsReshaping() const;

  // ---- oAny ----
  cRotation GetRotation() const override { return rotation; }
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  void ChangeLayer(int aLayer) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oRectangle(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  // The brief form leaves out the width and height texts.
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t ax1, int32_t ax2, int32_t ay1, int32_t ay2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool IsLocked() const override { return locked; }
  int GetLayer() const override { return layer; }
  bool SetLocked(bool on) override;
  int32_t SetSecondPoint(int32_t px, int32_t py) override;
  // The cursor of a command that carries the object moves that same point.
  void DragTo(int32_t px, int32_t py, int) override { SetSecondPoint(px, py); }
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Rectangle"); }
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
  // The point turned about the centre by the rotation, or back by it.
  tPoint Turned(tPoint p, bool back) const;

  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  bool locked = false;
  cRotation rotation;
  uint8_t layer = 0;
};

// Reads one <rectangle> element into the owner.
void ReadXmlRectangle(cXmlReadContext& reader, oAny* owner);

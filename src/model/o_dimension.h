// The dimension: three points and a type from which lines, arrows, an arc and the
// measured value are built on every draw, plot, visit and box query. Nothing of that
// geometry is stored. Point marks 0x10, 0x20, 0x40 in the flags say which points a
// drag moves (0xF0: the whole dimension).
#pragma once

#include "model/o_any.h"

class cXmlReadContext;

extern const char* const DimensionTypeNames[];

class oDimension : public oAny
{
public:
  enum eType : int {
    dtParallel = 0,
    dtHorizontal,
    dtVertical,
    dtRadius,
    dtDiameter,
    dtAngle,
    dtLeader,
  };
  // The default line width (0.13 mm) and text size (3.5 mm).
  static constexpr int32_t DefaultWidth = 41600;
  static constexpr int32_t DefaultTextSize = 1120000;
  // The largest length a file may give the sizes and line values (200 mm).
  static constexpr int32_t MaxLength = 64000000;

  explicit oDimension(oAny* owner = nullptr) : oAny(owner) {}
  oDimension(const oDimension& other) = default;
  oDimension& operator=(const oDimension& other) = default;

  KELVO_OBJECT_CAST(Dimension)

  // ---- plain accessors, no undo ----
  void SetPoints(tPoint p1, tPoint p2, tPoint p3);
  tPoint GetPoint(int index) const; // 0, 1, 2
  void SetLayer(int value) { layer = uint8_t(value); }
  void SetLockedFlag(bool on) { locked = on; }
  int GetType() const { return dtype; }
  void SetType(int value) { dtype = value; }
  int32_t GetTextSize() const { return textsize; }
  void SetTextSize(int32_t value) { textsize = value; }
  int GetTextRatio() const { return textratio; }
  void SetTextRatio(int value) { textratio = uint8_t(value); }
  int32_t GetWidth() const { return width; }
  int32_t GetExtWidth() const { return extwidth; }
  int32_t GetExtLength() const { return extlength; }
  int32_t GetExtOffset() const { return extoffset; }
  void SetLines(int32_t aWidth, int32_t aExtWidth, int32_t aExtLength, int32_t aExtOffset);
  int GetUnit() const { return unit; }
  bool GetUnitVisible() const { return visible; }
  int GetPrecision() const { return precision; }
  void SetUnit(int aUnit, bool aVisible, int aPrecision);

  // The three points with the marked ones moved by the transformation; a leg that
  // turns takes the dependent third point with it.
  void GetPoints(tPoint points[3], const cTransformation& transformation) const;
  // Lines, arrows, arc and value text: to the device, and as new wires and texts of
  // this dimension into the lists (the caller owns them).
  void Decompose(cObjectList* wires, cObjectList* texts, AnyPlotDevice* device,
                 const cTransformation& transformation) const;
  // Puts the dependent point (point 3, or point 2 of an angle) in its canonical place.
  void Normalize();
  // The measured value as it is shown: "10.00", "10.00mm", "37.5°".
  QString GetValueText() const;
  // 1, 2 or 4 for the defining point nearest to the point.
  int FindNearestPoint(int32_t px, int32_t py) const;
  // The placement of a new dimension by the dimension command: the object under the
  // cursor (a wire, circle or hole) gives the measured points, else the cursor moves
  // point 2 when it follows; point 3 always takes the cursor.
  void SetSecondPoint(int32_t px, int32_t py, const oAny* target, bool secondPointFollows);
  // The same with the snap target and follow flag of the DIMENSION command that is
  // placing it (none and off without one).
  int32_t SetSecondPoint(int32_t px, int32_t py) override;
  // The cursor of a command that carries the object moves that same point.
  void DragTo(int32_t px, int32_t py, int) override { SetSecondPoint(px, py); }

  // ---- oAny ----
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeDtype(int value) override;
  void ChangeDline(int32_t aWidth, int32_t aExtWidth, int32_t aExtLength, int32_t aExtOffset, int mask) override;
  void ChangeDunit(int aUnit, bool aVisible, int aPrecision, int mask) override;
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  void ChangeLayer(int value) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeRatio(int value) override;
  void ChangeSize(int value) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oDimension(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t ax1, int32_t ax2, int32_t ay1, int32_t ay2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool IsLocked() const override { return locked; }
  int GetLayer() const override { return layer; }
  bool SetLocked(bool on) override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Dimension"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override;
  bool IsHidden(AnyPlotDevice&) const override { return true; }
  void MarkAllPoints() override { SetFlags(ofPointMarks); }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 128; }
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int value) const override { return value == layer; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  QString FormatValue(double value) const;
  // The smallest distance from the point to a defining point, and which one it is.
  int32_t NearestPointDistance(int32_t px, int32_t py, int& which) const;

  int32_t x1 = 0, y1 = 0;
  int32_t x2 = 0, y2 = 0;
  int32_t x3 = 0, y3 = 0;
  bool locked = false;
  int32_t textsize = DefaultTextSize;
  int32_t width = DefaultWidth;
  int32_t extwidth = 0;
  int32_t extlength = 0;
  int32_t extoffset = 0;
  uint8_t layer = 0;
  uint8_t textratio = 8;
  int dtype = dtParallel;
  uint8_t unit = 1;
  bool visible = false;
  int precision = 2;
};

// Reads one <dimension> element into the owner.
void ReadXmlDimension(cXmlReadContext& reader, oAny* owner);

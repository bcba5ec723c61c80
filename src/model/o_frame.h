// The drawing frame: an axis-parallel rectangle whose border strips are cut into
// fields lettered by row and numbered by column. Only the corners, the counts and the
// border switches are stored; outline, strips, dividers and labels are built anew on
// every draw and visit.
#pragma once

#include "model/o_any.h"

class cXmlReadContext;

class oFrame : public oAny
{
public:
  // The width of a border strip (3.81 mm), of the outline and of the inner lines.
  static constexpr int32_t StripWidth = 1219200;
  static constexpr int32_t OutlineWidth = 96000;
  static constexpr int32_t InnerLineWidth = 32000;
  // The strip width less four outline widths.
  static constexpr int32_t LabelSize = 835200;

  // Bits of the border mask.
  enum : int { BorderBottom = 1, BorderRight = 2, BorderTop = 4, BorderLeft = 8, AllBorders = 15 };

  // Where the fields of a placed frame lie: the inner corners in the frame's own
  // coordinates, the signed counts, the field sizes, and the placement to undo.
  struct FieldLayout {
    tPoint inner[4];
    int columns = 0;
    int rows = 0;
    int32_t columnWidth = 0;
    int32_t rowHeight = 0;
    cTransformation inverse;
    tPoint position;
  };

  explicit oFrame(oAny* owner = nullptr) : oAny(owner) {}
  oFrame(const oFrame& other) = default;
  oFrame& operator=(const oFrame& other) = default;

  KELVO_OBJECT_CAST(Frame)

  // ---- plain setters, no undo ----
  // Sorted so that x1 <= x2 and y1 <= y2, except on a frame a command is creating
  // (flag 0x2000).
  void SetCorners(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2);
  void Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int aLayer, int aColumns, int aRows, int borders);
  void SetLayer(int aLayer) { layer = uint8_t(aLayer); }
  void SetLockedFlag(bool on) { locked = on; }
  void SetColumns(int value) { columns = int8_t(value); }
  void SetRows(int value) { rows = int8_t(value); }
  int GetBorderMask() const;
  void SetBorderMask(int mask);

  int32_t GetX1() const { return x1; }
  int32_t GetY1() const { return y1; }
  int32_t GetX2() const { return x2; }
  int32_t GetY2() const { return y2; }
  int GetColumns() const { return columns; }
  int GetRows() const { return rows; }

  // The outer corners (lower left, lower right, upper right, upper left) after the
  // transformation, and the inner ones a strip further in where that side has a border.
  // While edges or corners are marked for a drag only they follow the translation.
  void GetOutline(tPoint outer[4], tPoint* inner, const cTransformation& transformation) const;
  // The outline, strips, dividers and labels: to the device, or as new wires and texts
  // appended to the lists (the caller owns them).
  void Decompose(cObjectList* wires, cObjectList* texts, AnyPlotDevice* device,
                 const cTransformation& transformation) const;

  // The first frame of the list, or null.
  static const oFrame* FindFirst(const cObjectList& list);
  static FieldLayout MakeFieldLayout(const oFrame& frame, const cTransformation& placement);
  // The column and row of the field at the point: 1-based, clamped to the frame; 0 in
  // a direction without fields.
  static void FindField(const FieldLayout& layout, int32_t px, int32_t py, int& column, int& row);

  // ---- oAny ----
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeBorder(int value) override;
  void ChangeColumns(int value) override;
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  void ChangeLayer(int aLayer) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeRows(int value) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oFrame(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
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
  QString GetTypeName() const override { return QStringLiteral("Frame"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override;
  bool IsHidden(AnyPlotDevice& device) const override;
  void MarkAllPoints() override { SetFlags(ofPointMarks); }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 128; }
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int aLayer) const override { return aLayer == layer; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  bool locked = false;
  uint8_t layer = 0;
  int8_t columns = 0;
  int8_t rows = 0;
  bool borderLeft = true;
  bool borderTop = true;
  bool borderRight = true;
  bool borderBottom = true;
};

// The geometry that frames and dimensions build on every draw and visit: each line and
// text goes to the device when there is one, and as a new wire or text of the owner
// into the list when there is one.
void DrawGeneratedLine(cObjectList* wires, AnyPlotDevice* device, oAny* owner, tPoint a, tPoint b, int32_t width,
                       int layer);
void DrawGeneratedText(cObjectList* texts, AnyPlotDevice* device, oAny* owner, const QString& value,
                       const cTransformation& placement, int32_t size, int ratio, int layer, int alignment);
// Hands the generated wires, then the texts, to the visitor, unless it leaves such
// objects out.
void VisitGeneratedObjects(cDecomposer& visitor, cObjectList& wires, cObjectList& texts);

// Reads one <frame> element into the owner.
void ReadXmlFrame(cXmlReadContext& reader, oAny* owner);

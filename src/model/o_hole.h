// The non-plated drill hole of a package or a board: a centre and a drill. It shows as
// a circle on Dimension, a drill symbol on Holes and stop openings on both sides.
#pragma once

#include "model/o_any.h"

class cXmlReadContext;

class oHole : public oAny
{
public:
  explicit oHole(oAny* owner = nullptr) : oAny(owner) {}
  oHole(const oHole& other) = default;
  oHole& operator=(const oHole& other) = default;

  KELVO_OBJECT_CAST(Hole)

  // ---- plain setters, no undo ----
  void Set(int32_t ax, int32_t ay, int32_t aDrill);
  void SetX(int32_t value) { x = value; }
  void SetY(int32_t value) { y = value; }
  void SetDrill(int32_t value) { drill = value; }
  void SetLockedFlag(bool on) { locked = on; }
  int32_t GetDrill() const { return drill; }

  // ---- oAny ----
  int GetDisplayLayer() const override { return 45; }
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeDrill(int value) override;
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oHole(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool IsLocked() const override { return locked; }
  bool SetLocked(bool on) override;
  bool ContainsObject(const oAny* object, bool direct) const override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Hole"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override { cx = x, cy = y; }
  bool IsHidden(AnyPlotDevice& device) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 8576; }
  bool AddToPolygonCalculator(cContour& calculator, int extension, int layer, int options) const override;
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int layer) const override { return layer == 20 || layer == 29 || layer == 30; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  // The stop frame the drawing's design rules give the drill; 0 without rules.
  int32_t GetStopFrame() const;

  int32_t x = 0;
  int32_t y = 0;
  int32_t drill = 0;
  bool locked = false;
};

// Reads one <hole> element into the owner (a package or a board); a hole is never
// refused.
void ReadXmlHole(cXmlReadContext& reader, oAny* owner);

// The via: a plated hole of a board signal that joins a span of copper layers. Its
// copper ring, shape and stop opening on each layer follow the design rules.
#pragma once

#include "checks/dfvias.h"
#include "model/o_any.h"

class cDesignRules;
class cXmlReadContext;

extern const char* const ViaShapeNames[];

class oVia : public oAny
{
public:
  explicit oVia(oAny* owner = nullptr) : oAny(owner) {}
  oVia(const oVia& other) = default;

  KELVO_OBJECT_CAST(Via)

  void CopyFrom(const oVia& other);
  void Set(int32_t ax, int32_t ay, int32_t aDiameter, int32_t aDrill, int aShape, cViaSpan aSpan, bool aAlwaysStop);

  // ---- plain accessors, no undo ----
  void SetCenter(int32_t ax, int32_t ay) { x = ax, y = ay; }
  tPoint Location() const { return tPoint(x, y); }
  int32_t GetNominalDiameter() const { return diameter; }
  void SetDiameter(int32_t value) { diameter = value; }
  int32_t GetDrill() const { return drill; }
  void SetDrill(int32_t value) { drill = value; }
  int GetNominalShape() const { return shape; }
  void SetShape(int value) { shape = value; }
  cViaSpan GetSpan() const { return span; }
  void SetSpan(cViaSpan value) { span = value; }
  bool GetAlwaysStop() const { return alwaysStop; }
  void SetAlwaysStop(bool on) { alwaysStop = on; }
  void SetLockedFlag(bool on) { locked = on; }
  // Put a value into a property record (VIA's parameters) and add its kind.
  static void RecordDiameter(PrimitiveAttributeValues& record, int32_t value);
  static void RecordDrill(PrimitiveAttributeValues& record, int32_t value);
  static void RecordShape(PrimitiveAttributeValues& record, int value);
  static void RecordSpan(PrimitiveAttributeValues& record, cViaSpan value);
  // Whether the layer (1..16) lies in the span.
  bool SpansLayer(int layer) const;

  // ---- sizes from the design rules ----
  int32_t GetDiameter(int layer) const;
  int GetShape(int layer) const;
  bool IsMicroVia() const;
  bool HasStopMask() const;

  // Takes the via out of its signal, leaving an airwire where it joined two or more
  // connections; false for a locked via or one outside a signal.
  bool Ripup();

  // ---- oAny ----
  int GetDisplayLayer() const override { return 18; }
  bool CanChangeProperty(int kind) const override;
  void ChangeDiameter(int value) override;
  void ChangeDrill(int value) override;
  void ChangeShape(int value) override;
  void ChangeStop(bool on) override;
  void ChangeViaLength(int value) override;
  // The brief form leaves out the diameters the rules compute.
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oVia(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  bool GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int layer) const override;
  bool GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int width, int layer, int32_t& cx,
                            int32_t& cy, int32_t& length) const;
  QString GetInfoText() override;
  bool IsConnectedTo(const oAny* object) const override;
  bool ConnectsAt(int32_t px, int32_t py, int layer) const override;
  bool IsLocked() const override { return locked; }
  bool SetLocked(bool on) override;
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  bool ContainsObject(const oAny* object, bool direct) const override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Via"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override { cx = x, cy = y; }
  // Vias are left out where the device's first object filter is on.
  bool IsHidden(AnyPlotDevice& device) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  uint32_t GetPickMask() const override { return 388; }
  bool AddToPolygonCalculator(cContour& calculator, int extension, int layer, int options) const override;
  // Vias have no attached wires: the container and the transformation are not read.
  cContour* GetThermalShape(int width, int layer, int32_t& spoke, const oContainer* wires,
                            const cTransformation& transformation) const override;
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int layer) const override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  const cDesignRules* GetRules() const;
  cBox RingBox(int32_t start) const;
  // Whether vias are drawn per copper layer (the Vias layer has no colour of its own)
  // and none of the span's layers has all of its flag bits in the table; such a via
  // can't be seen, so it is neither picked nor selected.
  bool HiddenInPerLayerView(const uint8_t* layerFlags) const;

  int32_t x = 0;
  int32_t y = 0;
  int32_t diameter = 0;
  int32_t drill = 0;
  int shape = 1;
  cViaSpan span = InvalidViaSpan;
  bool alwaysStop = false;
  bool locked = false;
};

// Reads one <via> element into the owner (a signal).
void ReadXmlVia(cXmlReadContext& reader, oAny* owner);

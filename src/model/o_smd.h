// The surface-mount pad: a rectangle with optional rounded corners on the top or
// bottom copper layer, with stop and cream openings sized by the design rules.
#pragma once

#include "model/o_contac.h"

class cDesignRules;
class cXmlReadContext;

class oSmd : public oContact
{
public:
  explicit oSmd(oAny* owner = nullptr) : oContact(owner) {}
  // The contact copy plus the SMD fields; attached wires are never copied.
  oSmd(const oSmd& other);

  KELVO_OBJECT_CAST(Smd)

  void CopyFrom(const oSmd& other);
  void Set(int32_t ax, int32_t ay, int32_t adx, int32_t ady, int aLayer, int aRoundness,
           cRotation aRotation, const QString& aName, bool aStop, bool aThermals, bool aCream);

  // ---- plain accessors, no undo ----
  int32_t GetDx() const { return dx; }
  int32_t GetDy() const { return dy; }
  void SetSize(int32_t adx, int32_t ady) { dx = adx, dy = ady; }
  void SetLayer(int aLayer) { layer = uint8_t(aLayer); }
  int GetRoundness() const { return roundness; }
  void SetRoundness(int value) { roundness = uint8_t(value); }
  bool GetCream() const { return cream; }
  void SetCream(bool on) { cream = on; }

  // ---- derived values ----
  // From the rules of the drawing; the own roundness outside a drawing.
  int GetEffectiveRoundness() const;
  int GetLabelSize(bool signalNamesShown) const;

  // ---- oAny ----
  bool CanChangeProperty(int kind) const override;
  cLayerSet GetAllowedLayers() const override;
  void ChangeCream(bool on) override;
  void ChangeLayer(int aLayer) override;
  void ChangeRoundness(int value) override;
  void ChangeSmdSize(int adx, int ady) override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oSmd(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  bool GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int aLayer) const override;
  // The full form: also the centre and the length of the spoke.
  bool GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int width, int aLayer, int32_t& cx,
                            int32_t& cy, int32_t& length) const;
  int GetLayer() const override { return layer; }
  bool ContainsObject(const oAny* object, bool direct) const override;
  QString GetTypeName() const override { return QStringLiteral("Smd"); }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 400; }
  bool AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const override;
  cContour* GetThermalShape(int width, int aLayer, int32_t& spoke, const oContainer* wires,
                            const cTransformation& transformation) const override;
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int aLayer) const override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  // The label at the drawn centre, along the longer side and readable.
  void DrawLabel(AnyPlotDevice& device, int32_t cx, int32_t cy, cRotation outline) const;
  // The label's room on the canvas of the drawing, widened into the unrotated box.
  void WidenForLabel(cBox& box) const;

  int32_t dx = 0;
  int32_t dy = 0;
  uint8_t layer = 0;
  uint8_t roundness = 0;
  bool cream = true;
};

// The roundness of a mask outline that grows a rectangle of smaller side `size` and
// roundness `roundness` by `frame` (negative: shrinks) about the same corner centres.
int GetMaskRoundness(int size, int roundness, int frame);

// Area selection of an object by one point: unless keep is set its selection is
// cleared first; a visible object whose point lies in the rectangle and the polygon (a
// null polygon leaves the rectangle alone to decide) is
// selected and the answer is 1024, else 0.
uint32_t SelectPointInPolygon(oAny* object, int32_t px, int32_t py, int32_t x1, int32_t x2, int32_t y1,
                              int32_t y2, const cContour* polygon, const uint8_t* layerFlags, bool keep);

// The same for an object selected by several points: point i that lies in the
// rectangle and the polygon sets selection bit i (1, 2, 4, 8); 1024 when any is set.
uint32_t SelectPointsInPolygon(oAny* object, const tPoint* points, int count, int32_t x1, int32_t x2, int32_t y1,
                               int32_t y2, const cContour* polygon, const uint8_t* layerFlags, bool keep);

// Reads one <smd> element into the owner (a package).
void ReadXmlSmd(cXmlReadContext& reader, oAny* owner);

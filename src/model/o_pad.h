// The through-hole pad of a package: a drill with a nominal copper diameter and shape.
// What the pad really has on each layer comes from the drawing's design rules; layer
// 17 (Pads) shows and edits the nominal values.
#pragma once

#include "model/o_contac.h"

class cXmlReadContext;

// Pad shape keywords by code; codes 5 and 6 have no keyword and no outline.
extern const char* const PadShapeNames[];

class oPad : public oContact
{
public:
  explicit oPad(oAny* owner = nullptr) : oContact(owner) {}
  // The contact copy plus the pad fields; attached objects are never copied.
  oPad(const oPad& other);

  KELVO_OBJECT_CAST(Pad)

  // ---- plain setters, no undo ----
  void Set(int32_t ax, int32_t ay, int32_t aDiameter, int32_t aDrill, int aShape, cRotation aRotation,
           const QString& aName, bool aStop, bool aThermals, bool aFirst);
  void SetDiameter(int32_t value) { diameter = value; }
  void SetDrill(int32_t value) { drill = value; }
  void SetShape(int value) { shape = value; }
  int32_t GetNominalDiameter() const { return diameter; }
  int32_t GetDrill() const { return drill; }
  int GetNominalShape() const { return shape; }
  bool IsFirst() const { return first; }

  // ---- per layer, from the design rules (layer 17: the nominal values) ----
  int32_t GetDiameter(int layer) const;
  int GetShape(int layer) const;
  // The length a long or offset pad of that diameter reaches along its angle.
  int32_t GetElongation(int aShape, int32_t aDiameter) const;
  // The size of the name on the screen.
  int32_t GetNameTextSize() const;

  // ---- oAny ----
  int GetDisplayLayer() const override { return 17; }
  bool CanChangeProperty(int kind) const override;
  void ChangeDiameter(int value) override;
  void ChangeDrill(int value) override;
  void ChangeFirst(bool on) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeShape(int value) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oPad(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  bool GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int layer) const override;
  // The full form: also the centre and the reach of the spoke.
  bool GetThermalSpokePoint(int& state, int32_t& px, int32_t& py, int width, int layer, int32_t& cx, int32_t& cy,
                            int32_t& length) const;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  int GetLayer() const override { return 17; }
  bool ContainsObject(const oAny* object, bool direct) const override;
  QString GetTypeName() const override { return QStringLiteral("Pad"); }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 384; }
  bool AddToPolygonCalculator(cContour& calculator, int extension, int layer, int options) const override;
  cContour* GetThermalShape(int width, int layer, int32_t& spoke, const oContainer* attached,
                            const cTransformation& transformation) const override;
  // Copper on every signal layer; the stop masks when it has them; not layer 17.
  bool IsOnLayer(int layer) const override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  // The ends of the line a long or offset pad is drawn as, relative to its centre.
  void GetStretch(int aShape, int32_t aDiameter, tPoint& from, tPoint& to) const;
  // The largest size the pad takes on any layer, its stop mask included, under the
  // rules of its drawing (none: the nominal sizes).
  int32_t GetLargestSize(const cDesignRules* rules, bool withDrill) const;
  cBox GetOutlineBox(bool withDrill) const;
  // The per-layer values under rules already looked up: a drawing of the pad asks for a
  // dozen of them, and the way to the rules leads through package, element and board.
  int32_t DiameterUnder(const cDesignRules* rules, int layer) const;
  int ShapeUnder(const cDesignRules* rules, int layer) const;
  int32_t ElongationUnder(const cDesignRules* rules, int aShape, int32_t aDiameter) const;
  int32_t NameTextSizeUnder(const cDesignRules* rules) const;

  // The flag first: it fits beside the contact's last field.
  bool first = false;
  int32_t diameter = 0;
  int32_t drill = 0;
  int shape = 1;
};

// Reads one <pad> element into the owner (a package); a pad without a name, or named
// like another contact of the package, refuses the file.
void ReadXmlPad(cXmlReadContext& reader, oAny* owner);

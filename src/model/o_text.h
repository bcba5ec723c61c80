// The free text of every drawing and the base of attribute texts, labels and probes;
// its layout boxes, and the device that turns its strokes into temporary wires.
#pragma once

#include "model/o_any.h"
#include "output/anyplotdevice.h"

class cXmlReadContext;

// Font codes of a text.
enum eTextFont : int { tfVector = 0, tfProportional = 1, tfFixed = 2 };

extern const char* const TextFontNames[];
extern const char* const TextAlignNames[];

class oText : public oAny
{
public:
  explicit oText(oAny* owner = nullptr) : oAny(owner) {}
  oText(const oText& other) = default;

  KELVO_OBJECT_CAST(Text)

  void CopyFrom(const oText& other);
  void Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer,
           const QString& aText, int aAlignment);
  void SetText(const QString& aText) { text = aText; }
  void SetLockedFlag(bool on) { locked = on; }
  void SetOrigin(int32_t ax, int32_t ay) { x = ax, y = ay; }
  void SetLineDistance(int value) { lineDistance = uint8_t(value); }
  void SetLayer(int aLayer) { layer = uint8_t(aLayer); }

  // ---- queries ----
  const QString& GetText() const { return text; }
  int32_t GetSize() const { return size; }
  int GetRatio() const { return ratio; }
  int GetFont() const { return font; }
  int GetAlignment() const { return alignment; }
  int GetLineDistance() const { return lineDistance; }
  // Distance between the baselines of consecutive lines.
  int32_t GetLinePitch() const { return int32_t(int64_t(size) * (100 + lineDistance) / 100); }
  // The font a text is drawn in: the vector font whenever the drawing asks for it.
  int GetEffectiveFont(bool forDrawing) const;
  bool IsPlaceholder() const { return text.startsWith(QLatin1Char('>')); }
  bool IsSpiceParamText() const;

  // The box of the text block with stroke margins; false for an empty displayed text.
  bool GetLayoutBox(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const;
  // The tight box of the text block.
  bool ComputeExtentBox(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const;

  // ---- oAny ----
  cRotation GetRotation() const override { return rotation; }
  QString GetValue() const override;
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeAlign(int value) override;
  void ChangeFont(int value) override;
  void ChangeLayer(int aLayer) override;
  void ChangeLineDistance(int value) override;
  void ChangeRatio(int value) override;
  void ChangeSize(int value) override;
  void ChangeText(const QString& aText) override;
  void ChangeRotation(cRotation value);
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // True while the owner is locked and selected and the text is not itself marked for
  // the running operation (unless the lock override is raised): the text stays put.
  bool StaysWithLockedOwner() const;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oText(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  void GetTransformation(cTransformation& transformation) const override;
  bool IsLocked() const override { return locked; }
  int GetLayer() const override { return layer; }
  bool SetLocked(bool on) override;
  bool ContainsObject(const oAny* object, bool direct) const override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Text"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override { cx = x, cy = y; }
  bool IsHidden(AnyPlotDevice& device) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  uint32_t GetPickMask() const override { return 384; }
  bool AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const override;
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int aLayer) const override { return aLayer == layer; }
  void WriteXml(cXmlWriter& writer) const override;

  // The marker of the origin at (ox, oy): a cross, or an x when the text is locked.
  void DrawOrigin(AnyPlotDevice& device, const cDrawingSettings* settings, int32_t ox, int32_t oy,
                  int drawnLayer) const;

  // The attributes shared with attribute texts; with the attribute flag the element's
  // start and content are left to the caller.
  void WriteXmlTextElement(cXmlWriter& writer, bool attribute) const;

protected:
  // How the texts of a net or bus segment, labels and probes, connect: a wire answers
  // whether it reaches the text, a junction connects where it stands at the origin.
  bool IsConnectedAtOrigin(const oAny* object) const;

private:
  struct cLayout {
    int32_t width = 0;   // widest line
    int32_t height = 0;  // size plus the pitch of every further line
    int32_t left = 0;    // lower left corner of the block
    int32_t bottom = 0;
  };
  bool ComputeLayout(cLayout& layout) const;
  bool UsesOldVectorFont() const;

  int32_t x = 0;
  int32_t y = 0;
  int32_t size = 0;
  uint8_t layer = 0;
  uint8_t ratio = 8;
  uint8_t lineDistance = 50;
  int alignment = 0;
  int font = tfProportional;
  QString text;
  cRotation rotation;
  bool locked = false;
};

// A device that draws nothing: every stroke that AnyPlotDevice::Text produces for a
// text becomes a temporary wire handed to the visitor of the running decomposition.
class cTextDecomposer : public AnyPlotDevice
{
public:
  explicit cTextDecomposer(oText* text);

  void DrawDeviceLine(int x1, int y1, int x2, int y2) override {}
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush = QBrush()) override;
  void Arc(double x, double y, double radius, int width, double start, double sweep, uint8_t cap,
           uint16_t layer, const QBrush& brush = QBrush()) override;

private:
  void Emit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t curve);

  oText* text;
};

// Reads one <text> element into the owner.
void ReadXmlText(cXmlReadContext& reader, oAny* owner);

// The attributes that text, label and probe elements share, as their readers collect
// them: the text's placement and style and the persistent groups it joins.
struct cTextXmlFields {
  int32_t x = 0;
  int32_t y = 0;
  int32_t size = 0;
  int layer = 0;
  int font = tfProportional;
  int ratio = 8;
  // Read by texts and labels; a probe keeps the default.
  int align = alBottomLeft;
  cRotation rotation;
  QString groupRefs;
  // Takes one of these attributes of the element read into the text, the alignment
  // aside; false for another name.
  bool Read(const oText* text, const QString& key, const QString& value, bool& valid);
  // Gives the text these fields and the string (labels and probes have none of their
  // own) and ends its reading: without a layer it is refused and deleted, else it goes
  // to the end of the owner's list.
  void Insert(cXmlReadContext& reader, oAny* owner, oText* text, const QString& string = QString()) const;
};

class oDrawing;

// The width of the text as a new text of the drawing would show it: at the origin,
// unturned, in the drawing's current text size, ratio, font, layer, alignment and
// line distance. The breakouts make their stubs long enough for labels of this width.
int32_t MeasureNewTextWidth(oDrawing& drawing, const QString& text);

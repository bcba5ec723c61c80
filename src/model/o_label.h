// Labels: texts beside the wiring of a net or bus segment that show its name, or,
// as simulation-value labels, a simulated value that is never stored. A label of a net
// may be a cross-reference label: it then names the sheet and frame cell where the net
// continues, inside a pointed outline.
#pragma once

#include "model/o_text.h"

#include <memory>
#include <vector>

class cXmlReadContext;

class oLabel : public oText
{
public:
  explicit oLabel(oAny* owner = nullptr) : oText(owner) {}
  oLabel(const oLabel& other) = default;
  oLabel& operator=(const oLabel& other) = default;

  KELVO_OBJECT_CAST(Label)

  // The text fields without a string of their own, aligned bottom-left, then the
  // cross-reference flag.
  void Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer,
           bool aXref);
  bool IsXref() const { return m_xref; }
  void SetXref(bool on) { m_xref = on; }
  bool IsSimulationLabel() const { return m_simulation; }
  // Makes the label show the text instead of the name of its net or bus.
  void SetSimulationText(const QString& text)
  {
    m_simulation = true;
    m_simulationText = text;
  }

  // The outline of a cross-reference label: its half height, the distance from the
  // tip to the text, and its length.
  void GetXrefMetrics(int32_t& halfHeight, int32_t& tipDistance, int32_t& length) const;
  // Draws the cross-reference form on the device, or, given an output list, appends
  // the outline's wires and the text instead (the list owns them).
  void DrawXref(std::vector<std::unique_ptr<oAny>>* output, AnyPlotDevice& device, const cDrawingSettings* settings,
                const cTransformation& transformation);

  // ---- oAny ----
  // The name of the owning net or bus, the bus's alias, or where the net continues.
  QString GetValue() const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeLineDistance(int) override {}
  void ChangeText(const QString&) override {}
  void ChangeXref(bool on) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oLabel(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  // The label with the wiring it belongs to.
  cBox GetBoundingBox() const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool IsConnectedTo(const oAny* object) const override;
  QString GetTypeName() const override { return QStringLiteral("Label"); }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 416; }
  // Simulation-value labels are never written.
  void WriteXml(cXmlWriter& writer) const override;

  // The box of the label alone: its text, or the outline of a cross-reference label.
  cBox GetLabelBox() const;

private:
  // The text of a cross-reference label of a net, or null when the net continues on
  // no other sheet.
  QString GetXrefText() const;
  bool ShowsXref() const;

  bool m_xref = false;
  bool m_simulation = false;
  QString m_simulationText;
};

// Reads one <label> element into the segment.
void ReadXmlLabel(cXmlReadContext& reader, oAny* segment);

// A simulation probe on a schematic sheet: a text of a net or bus segment naming the
// quantity the SPICE simulation reports for it (voltage, phase, current or digital
// level), with the last result and a marker on the segment's nearest wire.
#pragma once

#include "model/o_text.h"

class cXmlReadContext;

class oProbe : public oText
{
public:
  enum eType : int { ptVoltage = 0, ptPhase = 1, ptCurrent = 2, ptDigital = 3 };

  explicit oProbe(int aType = ptVoltage, oAny* owner = nullptr) : oText(owner), type(aType) {}
  oProbe(const oProbe& other) = default;
  oProbe& operator=(const oProbe& other) = default;

  KELVO_OBJECT_CAST(Probe)

  // The text part without a string, aligned bottom-left.
  void Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer);
  int GetType() const { return type; }
  void SetType(int value) { type = value; }
  QString GetResult() const { return result; }
  // Stored by the simulation after a run: a number with its unit ("4.99V", "12deg").
  void SetResult(const QString& value) { result = value; }

  // ---- oAny ----
  QString GetValue() const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeAlign(int) override {}
  void ChangeLineDistance(int) override {}
  void ChangeText(const QString&) override {}
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oProbe(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  bool IsConnectedTo(const oAny* object) const override;
  QString GetTypeName() const override { return QStringLiteral("Probe"); }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  uint32_t GetPickMask() const override { return 416; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  // The point of the segment's wires the marker sits on, for the probe at p.
  bool FindMarkerPoint(tPoint p, tPoint& marker) const;

  int type;
  QString result;
};

// Reads one <probe> element into the owner (a net or bus segment).
void ReadXmlProbe(cXmlReadContext& reader, oAny* owner);

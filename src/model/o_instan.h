// Gate instances: one gate of a part placed on a sheet.
#pragma once

#include "model/o_any.h"

class oInstance : public oAny
{
public:
  explicit oInstance(oAny* owner = nullptr) : oAny(owner) {}
  oInstance(const oInstance& other) = default;

  KELVO_OBJECT_CAST(Instance)

  oPart* GetPart() const { return m_part; }
  oAny* GetGate() const { return m_gate; }
  void SetPartAndGate(oPart* part, oAny* gate)
  {
    m_part = part;
    m_gate = gate;
  }
  // Where the gate's symbol is placed on the sheet.
  void SetPlacement(int32_t x, int32_t y, cRotation rotation)
  {
    m_x = x;
    m_y = y;
    m_rotation = rotation;
  }
  // The part's name, with the gate's name after it when the part's device set has
  // several gates; empty without a gate.
  QString GetName() const override;
  cRotation GetRotation() const override { return m_rotation; }
  void GetTransformation(cTransformation& transformation) const override;
  // What the part's SPICE model makes of the gate: digital, or analog (neither
  // digital nor a bridge between the two).
  bool IsDigital() const { return m_digital; }
  bool IsAnalog() const { return m_analog; }
  void SetSpiceFlags(bool digital, bool analog)
  {
    m_digital = digital;
    m_analog = analog;
  }

  oAny* Duplicate() const override { return new oInstance(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Instance"); }
  void WriteXml(cXmlWriter& writer) const override {}

private:
  oPart* m_part = nullptr;
  oAny* m_gate = nullptr;
  int32_t m_x = 0;
  int32_t m_y = 0;
  cRotation m_rotation;
  bool m_digital = false;
  bool m_analog = false;
};

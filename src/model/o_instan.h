// Gate instances: one gate of a part placed on a sheet, with the attribute texts taken
// over from the gate's symbol ("smashed" attributes) as its children.
#pragma once

#include "model/o_multip.h"

class cXmlReadContext;

class oInstance : public oBounded
{
public:
  explicit oInstance(oAny* owner = nullptr) : oBounded(owner) {}
  oInstance(const oInstance& other) = default;

  KELVO_OBJECT_CAST(Instance)

  // Sets the five at once, without undo, on a new instance.
  void Set(int32_t x, int32_t y, cRotation rotation, oPart* part, oGate* gate);
  oPart* GetPart() const { return m_part; }
  oGate* GetGate() const { return m_gate; }
  void SetPartAndGate(oPart* part, oGate* gate)
  {
    m_part = part;
    m_gate = gate;
  }
  void SetPlacement(int32_t x, int32_t y, cRotation rotation)
  {
    m_x = x;
    m_y = y;
    m_rotation = rotation;
  }
  bool IsSmashed() const { return m_smashed; }
  // Every instance read or placed holds its attributes.
  void MarkSmashed() { m_smashed = true; }
  // What the part's SPICE model makes of the gate: digital, or analog (neither
  // digital nor a bridge between the two).
  bool IsDigital() const { return m_digital; }
  bool IsAnalog() const { return m_analog; }
  void SetSpiceFlags(bool digital, bool analog)
  {
    m_digital = digital;
    m_analog = analog;
  }
  bool UpdateSpiceFlags();
  // The first attribute child of exactly that name; with skipEmpty an empty name finds
  // nothing.
  oAny* FindAttribute(const QString& name, bool skipEmpty) const;
  // The pin of the gate's symbol placed at the sheet point.
  oPin* FindPinAt(int32_t x, int32_t y) const;
  // Makes attribute children from the symbol's placeholder texts of reserved names,
  // names the part has, and names the instance already shows.
  bool Smash();
  void EnsureSmashed()
  {
    if (!m_smashed)
      Smash();
  }
  // Removes the attributes of reserved names, and those the symbol places and the part has.
  void PurgeAttributes();

  // ---- oAny ----
  int GetDisplayLayer() const override { return 94; }
  // The part's name, with the gate's for a part of several gates or a request gate.
  QString GetName() const override;
  cRotation GetRotation() const override { return m_rotation; }
  QString GetValue() const override;
  // The part's, with the gate in front where the name carries it.
  QString GetInfoText() override;
  // NAME, GATE, CONTACT_XREF and the SPICE texts, else the part's, else the sheet's.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  void GetTransformation(cTransformation& transformation) const override;
  void GetCenter(int32_t& x, int32_t& y) const override
  {
    x = m_x;
    y = m_y;
  }
  cLayerSet GetContextCommands() const override;
  oAny* Duplicate() const override { return new oInstance(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Instance"); }
  void WriteXml(cXmlWriter& writer) const override;

private:
  // The instance name carries the gate name.
  bool NamesGate() const;

  oPart* m_part = nullptr;
  oGate* m_gate = nullptr;
  int32_t m_x = 0;
  int32_t m_y = 0;
  cRotation m_rotation;
  bool m_digital = false;
  bool m_analog = false;
  bool m_smashed = false;
};

// Reads <instance> into the sheet, binding it to its part and gate.
void ReadXmlInstance(cXmlReadContext& reader, oAny* sheet);

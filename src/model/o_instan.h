// Gate instances: one gate of a part placed on a sheet, with the attribute texts taken
// over from the gate's symbol ("smashed" attributes) as its children.
#pragma once

#include "model/o_multip.h"
#include "model/placementcount.h"

#include <memory>
#include <vector>

class cXmlReadContext;
class oText;
class oWire;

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
    if (part != m_part)
      CountInstancePlacement();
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
  // A new attribute child named name, placed where the symbol text shows through this
  // instance.
  oAttribute* CreateAttributeFromText(const oText* text, int display, const QString& name);
  // Shows the attribute at every placeholder of the symbol that names it; when there is
  // one, the part's attribute takes the value (undoable).
  void SmashAttribute(const QString& name, const QString& value);
  // The pins of the gate's symbol in the symbol's order.
  std::vector<oPin*> GetPins() const;
  // The attribute's value goes into the part; the attribute itself shows it.
  void AddAttribute(oAttribute* attribute);
  oLibrary* GetLibrary() const;
  // Simulation results shown at the instance, never stored.
  oLabel* FindTransientLabel() const;
  void RemoveTransientLabels();

  // ---- drawing ----
  // A contact gate shown below a coil: a copy of the gate placed where it shows, and the
  // label naming where the contact is placed, null when it is not placed.
  struct tXref {
    std::unique_ptr<oGate> gate;
    std::unique_ptr<oText> label;
  };
  using tXrefList = std::vector<tXref>;
  // The placement of the symbol: the transformation moved to the origin and turned by
  // the rotation.
  void ApplyPlacement(cTransformation& transformation) const;
  // Below a must gate, on a sheet with a contact cross-reference line, every other gate
  // of the device set whose symbol has ">XREF", with the place of its instance: drawn on
  // the device, or collected into the list. False when there is no such gate.
  bool DrawXrefs(tXrefList* list, AnyPlotDevice* device, const cTransformation& transformation);
  // A cross over the symbol of a part the current assembly variant leaves out: drawn, or
  // collected as two new wires.
  void DrawUnpopulatedMark(std::vector<std::unique_ptr<oWire>>* collection, AnyPlotDevice* device,
                           const cDrawingSettings* settings);
  // Where the gate is placed, in the part cross-reference format ("/%S.%C%R").
  QString GetXrefLabel() const;
  // Whether the instance is drawing one of the contacts shown below it (the drawing's
  // context holds the instance with a gate other than its own).
  bool DrawsContactGate() const;
  int GetSheetNumber() const;
  // The frame column and row of the origin on the sheet; 0 outside every field or
  // without a frame.
  void GetFramePosition(int& column, int& row) const;
  // The placed extent of the symbol's drawing objects, texts and pins left out.
  cBox GetSymbolBodyBox() const;

  // ---- oAny ----
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  // The symbol placed, the origin cross and the attributes; below a coil also the room
  // of its contacts.
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  int GetDisplayLayer() const override { return 94; }
  // The part's name, with the gate's for a part of several gates or a request gate.
  QString GetName() const override;
  cRotation GetRotation() const override { return m_rotation; }
  QString GetValue() const override;
  // The part's, with the gate in front where the name carries it.
  QString GetInfoText() override;
  // What the attributes shown at the instance show: the instance's name, the gate's, and
  // the part's value, name and attributes.
  QString GetAttributeValue(const QString& name, bool skipOwnAttributes) const override;
  // NAME, GATE, CONTACT_XREF, XREF of a contact below it (empty) and the SPICE texts,
  // else the part's, else the sheet's.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  void GetTransformation(cTransformation& transformation) const override;
  void GetCenter(int32_t& x, int32_t& y) const override
  {
    x = m_x;
    y = m_y;
  }
  cLayerSet GetContextCommands() const override;
  // The name of a supply symbol is its net's and stays; the value only where the device
  // set takes user values.
  bool CanChangeProperty(int kind) const override;
  // Kinds the part knows are the part's.
  oAny* GetPropertyOwner(int kind, bool strict) override;
  // The full record: also where the part comes from. Brief: name, value, levels,
  // placement and groups only.
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  cLayerSet GetSupportedProperties() const override;
  // Value and name go to the part; a name in use is refused with a message.
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  // Only leaves groups: an instance joins groups through the group commands.
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  // The last attribute leaving keeps the instance.
  void RemoveChild(oAny* child, bool keepEmptyOwner = false) override;
  // An attribute goes as one step with the part's, so that undo brings both back.
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 0x3081; }
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  // Marking a placed gate also marks the net wire ends at its pins, so that they follow
  // a move.
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void TransformUndoable(const cTransformation& transformation, bool keep) override;
  bool Transform(const cTransformation* transformation) override;
  oAny* Duplicate() const override { return new oInstance(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Instance"); }
  // A marked instance takes its part, and what the part needs, into a write of marked
  // objects, with all its attributes.
  void SelectContents() override;
  // A gate placed by a command gets its attribute objects as it goes onto the sheet.
  oAny* AfterInserted() override;
  // The attribute texts made anew from the symbol's placeholders (Smash).
  bool RepositionAttributes() override { return Smash(); }
  // The layer holds an object of the gate's symbol (a mirrored gate shows its layers
  // mirrored) or an attribute of the instance.
  bool IsOnLayer(int layer) const override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  // The instance name carries the gate name.
  bool NamesGate() const;
  // Device, device set, gate, library and packages with their URNs and versions.
  void GetLibraryProperties(PrimitiveAttributeValues& record) const;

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

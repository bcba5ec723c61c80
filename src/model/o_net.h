// Nets of a sheet; their children are net segments. Nets of one name on several
// sheets are one electrical net.
#pragma once

#include "model/o_multip.h"

class cXmlReadContext;

class oNet : public oBounded
{
public:
  explicit oNet(oAny* owner = nullptr) : oBounded(owner) {}
  oNet(const oNet& other) = default;

  KELVO_OBJECT_CAST(Net)

  int GetNetClass() const { return netClass; }
  // Sets up a net before it is inserted: no undo, no events.
  void SetNameAndClass(const QString& text, uint8_t aClass)
  {
    name = text;
    netClass = aClass;
  }
  // Asks before a rename changes the bus names of the busses that carry the net
  // (all but the excluded one) and rewrites them; false when the user refuses.
  // Called once the net has its new name: the rewritten busses find their members by
  // name, and only so keep referring to this net.
  bool ConfirmRenameInBusses(const QString& oldName, const QString& newName, const oAny* excludedBus);
  // Whether a segment holds a label; a pin reference to a supply pin.
  bool HasLabel() const;
  bool HasSupplyPin() const;
  // Another sheet of the same schematic or module has a net of this name.
  bool ExistsOnOtherSheet() const;
  // False when the net reaches both digital and analog parts, directly or through the
  // ports of module instances into the module's net of the port's name.
  bool CheckAnalogDigital(bool& hasDigital, bool& hasAnalog) const;
  // The frame cell of the net's ends and corners (kinds 0 to 3) from the drawing's
  // frame-reference tables; 0, 0 for a net the tables do not hold.
  void GetFrameReference(uint8_t& column, uint8_t& row, int kind) const;
  // The nearest later (earlier) sheet of the schematic or module that has a net of this
  // name, with the frame cell of that net's left (right) end.
  bool FindNextSheetReference(int& sheet, uint8_t& column, uint8_t& row) const;
  bool FindPreviousSheetReference(int& sheet, uint8_t& column, uint8_t& row) const;

  // ---- oAny ----
  QString GetName() const override { return name; }
  void SetName(const QString& text) override { name = text; }
  bool CanChangeProperty(int kind) const override;
  void ChangeName(const QString& text) override;
  void ChangeNetClass(int value) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oNet(*this); }
  bool Empty() const override { return GetChildren().IsEmpty(); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cObjectList* FindList(const oAny* object) override;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  QString GetTypeName() const override { return QStringLiteral("Net"); }
  // A segment that leaves takes its pins and ports off the board side first.
  void BeforeChildRemoved(oAny* child) override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

  QString name;
  uint8_t netClass = 0;
};

// Reads <net> into the sheet.
void ReadXmlNet(cXmlReadContext& reader, oAny* sheet);

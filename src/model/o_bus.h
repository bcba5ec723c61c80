// Busses of a sheet: a bundle of nets named by a bus name listing its members, drawn on the
// Busses layer; their children are bus segments. A bus refers to one net per member
// name, so that renaming a net can rewrite the bus names that hold it.
#pragma once

#include "model/o_multip.h"

class cXmlReadContext;

class oBus : public oBounded
{
public:
  explicit oBus(oAny* owner = nullptr) : oBounded(owner) {}
  oBus(const oBus& other) = default;

  KELVO_OBJECT_CAST(Bus)

  // Rewrites the bus name under undo with the member renamed.
  virtual void RenameMember(const QString& oldName, const QString& newName);
  // Refers anew to one net per member name, the first net of that name in sheet order
  // that is not referred to yet.
  virtual bool UpdateMemberReferences(bool undoable);
  // A net or a sheet given as passed over is not taken: one that is leaving.
  bool AddMemberReference(const QString& netName, bool undoable, const oAny* passedOver = nullptr);
  // The name holds the net name as a member, and the bus refers to no net of that name.
  bool LacksMemberReference(const QString& netName) const;
  // The alias before the first colon; empty when there is none or the name starts with one.
  QString GetAlias() const;
  bool HasLabel() const;
  // A generated name of one member that names no net of the schematic or module.
  bool HasPlaceholderName() const;
  // The segment's net is a member and one of its wire ends lies on a wire of the bus.
  bool TouchesSegment(const oSegment* segment) const;

  // ---- oAny ----
  QString GetName() const override { return name; }
  // The member references follow the name.
  void SetName(const QString& text) override;
  bool CanChangeProperty(int kind) const override;
  void ChangeName(const QString& text) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oBus(*this); }
  bool Empty() const override { return GetChildren().IsEmpty(); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cObjectList* FindList(const oAny* object) override;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  QString GetTypeName() const override { return QStringLiteral("Bus"); }
  void WriteXml(cXmlWriter& writer) const override;

  QString name;
};

// The first bus up the owner chain of the object, starting at its owner.
oBus* FindOwnerBus(const oAny* object);
// The bus of the segment that holds the object, or null.
oBus* FindSegmentBus(const oAny* object);
// The text of a bus-name error: the name, a caret under the failing position, the error.
QString MakeBusNameErrorText(const QString& name, int position, const QString& error);

// Reads <bus> into the sheet.
void ReadXmlBus(cXmlReadContext& reader, oAny* sheet);

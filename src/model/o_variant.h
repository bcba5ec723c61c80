// Assembly variants: the variant definitions of a schematic, module or board, and the
// entries with which a part differs in one variant (value, technology, populated).
#pragma once

#include "model/o_any.h"

#include <QString>

#include <functional>

class cXmlReadContext;

class oVariantDef : public oAny
{
public:
  explicit oVariantDef(oAny* owner = nullptr) : oAny(owner) {}
  oVariantDef(const oVariantDef& other) = default;

  KELVO_OBJECT_CAST(VariantDef)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  // Undoable; the project hears the old name.
  void ChangeName(const QString& name) override;
  oAny* Duplicate() const override { return new oVariantDef(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("VariantDef"); }
  // A marked object needs the definition: a write of marked objects carries it.
  void MarkReferencedObjects() { SetFlags(ofContainsSelected); }
  // "current" only for the exact name of the drawing's current variant.
  void WriteXml(cXmlWriter& writer) const override;

private:
  QString m_name;
};

class oVariant : public oAny
{
public:
  explicit oVariant(oAny* owner = nullptr) : oAny(owner) {}
  oVariant(const oVariant& other) = default;

  KELVO_OBJECT_CAST(Variant)

  oVariantDef* GetDefinition() const { return m_definition; }
  // A write of marked objects carries the entry and its definition.
  void MarkReferencedObjects();
  // Sets all four at once, without undo, on a new entry.
  void Init(oVariantDef* definition, bool populate, const QString& value, const QString& technology);
  // The undoable change of an entry; nothing happens when nothing differs.
  void Set(bool populate, const QString& value, const QString& technology);
  // Null when not set.
  QString GetTechnology() const { return m_technology; }
  void SetTechnology(const QString& technology) { m_technology = technology; }
  bool GetPopulate() const { return m_populate; }
  void SetPopulate(bool on) { m_populate = on; }
  virtual void SetValue(const QString& value) { m_value = value; }
  // Where the part's values in effect point while this entry's variant is current.
  void GetFieldPointers(const bool** populate, const QString** value, const QString** technology) const;
  // After the part's device or technology changed: the entry's technology follows when
  // it was the old one, and its value becomes the new device's default value when it
  // was derived from the old device (or that device set takes typed values).
  void FollowDeviceChange(const oDevice* oldDevice, const QString& oldTechnology, const oDevice* newDevice,
                          const QString& newTechnology);
  // Undoably replaces a value that equals the old one exactly.
  void ReplaceValue(const QString& oldValue, const QString& newValue);

  // The definition's name.
  QString GetName() const override;
  // Null when not set.
  QString GetValue() const override { return m_value; }
  oAny* Duplicate() const override { return new oVariant(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Variant"); }
  void WriteXml(cXmlWriter& writer) const override;

private:
  oVariantDef* m_definition = nullptr;
  QString m_value;
  QString m_technology;
  bool m_populate = true;
};

// Makes the variant of the name current in the drawing settings of the owner (a
// schematic or board) as the definition spells it; an empty name makes none current.
// find looks a definition up in the owner, apply makes the owner's objects follow, and
// the switch is recorded when asked. False for a name no definition has, which changes
// nothing.
bool SwitchCurrentVariant(oAny* owner, const std::function<oVariantDef*(const QString&)>& find,
                          const QString& name, bool recordUndo, const std::function<void(oVariantDef*)>& apply);

// Reads <variantdef> into a schematic, module or board.
void ReadXmlVariantDef(cXmlReadContext& reader, oAny* owner);
// Reads <variant> of a part, or of a board element, to which it is applied at once when
// it names the current variant.
void ReadXmlVariant(cXmlReadContext& reader, oAny* owner);

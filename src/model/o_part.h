// Parts of a schematic or module: a device of a library placed under a name, with its
// own value, technology and attributes, and an entry for each assembly variant in
// which it differs. Its gates are placed on the sheets as gate instances.
#pragma once

#include "model/o_any.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class cXmlReadContext;

class oPart : public oAny
{
public:
  explicit oPart(oAny* owner = nullptr) : oAny(owner) {}
  // The undo log's copy: the values in effect keep pointing where the source's do and
  // the variant list is shared, so that exchanging the copy back restores the source.
  oPart(const oPart& other) = default;

  KELVO_OBJECT_CAST(Part)

  // Sets up a new part without undo: an empty value takes the technology's VALUE
  // attribute when it has one.
  void Init(const QString& name, const QString& value, oDevice* device, const QString& technology,
            oPackage3d* package3d);

  // ---- values that follow the current variant ----
  // Points the values in effect at the entry of the definition, or back at the part's
  // own values when there is none; without undo the log is paused meanwhile.
  void SetVariant(const oVariantDef* definition, bool undoable, bool tellBoard);
  // The value shown: the value in effect, or, when it is not set, the empty text for a
  // device set that takes user values, else the device's full name.
  QString GetValue() const override;
  QString GetValue(const oVariant* entry) const;
  // The same for the part's own value and technology, whatever variant is current.
  QString GetOwnValue() const;
  // The value the part itself holds, null when it holds none.
  const QString& GetOwnValueText() const { return m_value; }
  QString GetTechnology(const oVariant* entry = nullptr) const;
  QString GetOwnTechnology() const { return m_technology; }
  bool GetPopulate(const oVariant* entry = nullptr) const;
  // The part's own fields, for readers and set-up; no undo.
  void SetOwnValue(const QString& value) { m_value = value; }
  void SetOwnTechnology(const QString& technology) { m_technology = technology; }
  // Whether the part's device defines the technology.
  bool HasTechnology(const QString& technology) const;

  // ---- variant entries ----
  const cObjectList& GetVariants() const { return m_variants; }
  // The entry named so, ignoring case; null when there is none.
  oVariant* FindVariant(const QString& name) const;
  oVariant* FindVariantOfDef(const oVariantDef* definition) const;

  // ---- attributes: own, else the schematic's global ones, else the technology's ----
  const QHash<QString, QString>& GetOwnAttributes() const { return m_attributes; }
  QHash<QString, QString>& GetOwnAttributes() { return m_attributes; }
  // Null when no source has the name (or, with excludeReserved, for a reserved name); an
  // empty global attribute lets the technology's show through.
  QString GetAttribute(const QString& name, bool noGlobal, bool excludeReserved = false) const;
  // Every attribute by name, the technology's those of the entry's technology; here an
  // empty global attribute hides the technology's.
  QHash<QString, QString> GetAllAttributes(bool noGlobal, const oVariant* entry, bool excludeReserved = false) const;
  // Undoable. A value equal to the technology's is not kept as the part's own, so that
  // the technology's shows through; with an old name the attribute is renamed.
  void SetAttribute(const QString& name, const QString& value, const QString& oldName = QString());
  void ChangeAttribute(const QString& name, const QString& value);
  // The attribute goes from the part and from every gate instance of the part.
  bool DeleteAttribute(const QString& name);
  // The attributes of the device's technology; none while the part has no device.
  QHash<QString, QString> GetTechnologyAttributes(const QString& technology) const;

  // ---- asset overrides ----
  const QString& GetOverridePackage3dUrn() const { return m_overridePackage3dUrn; }
  const QString& GetOverridePackageUrn() const { return m_overridePackageUrn; }
  bool IsOverrideLocallyModified() const { return m_overrideLocallyModified; }
  // Undoable, also when unchanged; the project hears the old value.
  void SetOverridePackage3dUrn(const QString& urn);
  void SetOverridePackageUrn(const QString& urn);
  void SetOverrideLocallyModified(bool on);
  void ClearOverrides();

  // ---- device changes, each undoable and told to the project ----
  // Another technology of the device, else the device and technology of that full name.
  void ChangeTechnology(const QString& technology);
  // The device of that name with the technology in effect, else the device and
  // technology of that full name.
  void ChangePackageVariant(const QString& name);
  // The first device and technology of the device set whose full name is the text.
  void ChangeDeviceByFullName(const QString& fullName);
  // A 3D package of the device by URN, else by name.
  void ChangePackage3d(const QString& text);
  // Device, technology and 3D package at once; a device with pins without pad, on
  // either side, is refused with a message, and so is a package the partner board does
  // not take. False when refused.
  bool ChangeFootprint(oDevice* device, const QString& technology, oPackage3d* package3d);
  // After the technology (of the entry, or in effect) changed from one with the old
  // attributes: attributes the new technology lacks go, and the board element takes the
  // new technology's values; with keepConstant the library's constant values win over
  // the part's own.
  void UpdateTechnologyAttributes(const QHash<QString, QString>& oldAttributes, bool keepConstant,
                                  const oVariant* entry);

  // ---- oAny ----
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  void ChangeName(const QString& name) override;
  // The value in effect; entries that had the old value take the new one.
  void ChangeValue(const QString& value) override;
  // Every gate instance of the part hears of the change.
  void NotifyChanged(oAny* object) override;
  oAny* Duplicate() const override { return new oPart(*this); }
  // A copy standing on its own, with copies of the variant entries.
  oAny* DuplicateTree() const override;
  oAny* CopyTo(const cTransformation& transformation) const override;
  // The part is drawn by its gate instances on the current sheet.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override { return {&m_variants}; }
  bool Empty() const override { return false; }
  QString GetTypeName() const override { return QStringLiteral("Part"); }
  // An entry of the current variant switches the part to it while it is there.
  void AfterChildInserted(oAny* child) override;
  void BeforeChildRemoved(oAny* child) override;
  void AfterChildRemoved(oAny* child) override;
  cLayerSet GetSupportedProperties() const override;
  QString GetInfoText() override;
  // What the part itself knows, else what its schematic or module answers.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  // VALUE, PART and XREF, else the part's own or technology attribute; null otherwise.
  // A gate instance asks its sheet next, which knows the sheet's variables and passes
  // the rest on to the same schematic or module.
  QString GetOwnTextVariable(const QString& name) const;
  void WriteXml(cXmlWriter& writer) const override;

  // ---- SPICE ----
  // The own mapping counts only when it covers every pin.
  bool HasOwnSpicePinMapping() const;
  // The own mapping when it is complete, else the device set's when that is, else none.
  std::shared_ptr<oSpicePinMapping> GetSpicePinMapping() const;
  // Undoable; the project is not told.
  void SetSpicePinMapping(std::shared_ptr<oSpicePinMapping> mapping);
  // From the mapping, or from the attributes SPICEMODEL and SPICEPREFIX for a user map.
  QString GetSpiceModelName() const;
  QString GetSpiceModel() const;
  QString GetSpicePrefix() const;
  QString GetSpiceInitCondition() const { return GetAttribute(QStringLiteral("SPICEINITCOND"), false); }
  // The model text in lower case: the mapping's, else that of the model file of the
  // model's name; name and text stay untouched without a complete mapping.
  void GetSpiceModelText(QString& name, QString& text) const;
  // "<name>.mdl" beside the drawing (place 1), in the user's model folders (2) or the
  // installation's (3); null and place 0 when there is none.
  static QString FindSpiceModelFile(const oDrawing* drawing, const QString& name, int& place);
  // A model or data file name of the design file that names a file of its folder and
  // nothing beyond: no path separator, and neither "." nor "..".
  static bool IsPlainSpiceFileName(const QString& name);
  bool IsBridgeModel() const;
  bool IsDigitalSourceModel() const;
  bool IsDigitalModel() const;
  bool IsSpiceGround() const;
  bool RequiresSpiceModel() const;
  // Whether the prefix and the pin counts of the gates let the part be simulated as it
  // is; each problem is shown.
  bool CheckSpicePrefix() const;
  // Stores the prefix (derived from the mapping or the name when missing).
  bool EnsureSpicePrefix(bool makeGround);
  bool MakeSpiceGround();

  // ---- device ----
  oDevice* GetDevice() const { return m_device; }
  oDeviceSet* GetDeviceSet() const;
  oLibrary* GetLibrary() const;
  // The device set takes values typed by the user rather than derived from the device.
  bool IsUserValue() const;
  oPackage3d* GetPackage3d() const { return m_package3d; }
  // The module that owns the part; null for a part of the top schematic.
  oModule* GetModule() const;
  // Raw setters for readers and the footprint change: no undo, no event. A device
  // without package drops the overrides; a 3D package that caught up with the
  // overridden one drops them too.
  void SetDevice(oDevice* device);
  void SetPackage3d(oPackage3d* package);
  void SetOverrides(const QString& package3dUrn, const QString& packageUrn, bool locallyModified);
  // An override 3D package of another asset than the part's 3D package.
  bool HasPackage3dOverride() const;

  // The part's own SPICE data, shared with whoever else holds it; set without undo.
  const std::shared_ptr<oSpicePinMapping>& GetOwnSpicePinMapping() const { return m_spicePinMapping; }
  void AssignSpicePinMapping(std::shared_ptr<oSpicePinMapping> mapping) { m_spicePinMapping = std::move(mapping); }
  // The placed instance of each gate, over every sheet of the part's schematic or
  // module.
  // The placed gates of the part over the sheets of its schematic or module, in sheet
  // order.
  std::vector<oInstance*> GetPlacedInstances() const;
  // The number of placed gates, or 0 when one of them is not a "must" gate.
  int CountPlacedMustGates() const;
  QHash<const oAny*, oInstance*> GetInstancesByGate() const;
  // The instance placing the gate over the sheets of the part's schematic or module.
  oInstance* FindInstance(const oAny* gate) const;
  // The gate of that name; an empty name means the one gate not added on request, when
  // the device set has no more than one such gate. Null when it is not placed.
  oInstance* FindInstanceByGateName(const QString& name) const;
  // A copy that stands on its own: a variant list of its own (without entries) and its
  // values in effect on its own fields.
  virtual oPart* DuplicateBare() const;
  // A placed gate of the part is marked: a write of marked objects carries the part,
  // its module, its library objects and its variant entries.
  void MarkReferencedObjects();
  // The names under which the part has a board element (several for a part of a module
  // through its instances), each with the variant entry in effect there.
  QList<QPair<QString, const oVariant*>> CollectElementNames() const;

private:
  const oSchematic* GetTopSchematic() const;
  // Whether the entry belongs to the drawing's current variant.
  bool IsOfCurrentVariant(const oVariant* entry) const;
  // The own fields as the values in effect.
  bool ShowsOwnValues() const;
  // The technology or value in effect changed where it lives: in the part, or in the
  // current variant's entry.
  void SetTechnologyInEffect(const QString& technology);
  void SetValueInEffect(const QString& value);
  // The board element of the part takes the values in effect after a variant switch.
  void TellBoardOfSwitch(const QString& oldValue, bool oldPopulate, const QString& oldTechnology, bool undoable);

  QHash<QString, QString> m_attributes;
  cObjectList m_variants;
  QString m_name;
  QString m_technology;
  const QString* m_technologyInEffect = &m_technology;
  QString m_value;
  const QString* m_valueInEffect = &m_value;
  QString m_overridePackage3dUrn;
  QString m_overridePackageUrn;
  const bool* m_populateInEffect = &AlwaysPopulated;
  bool m_overrideLocallyModified = false;
  oDevice* m_device = nullptr;
  oPackage3d* m_package3d = nullptr;
  std::shared_ptr<oSpicePinMapping> m_spicePinMapping;

  static const bool AlwaysPopulated;
};

// Reads <part> into a schematic or module: its device, technology and 3D package are
// looked up in the libraries the schematic read before.
void ReadXmlPart(cXmlReadContext& reader, oAny* owner);
// The first part of the schematic or module of that name, from the reader's table of
// the parts read so far.
oAny* ReadPartNamed(cXmlReadContext& reader, const oAny* owner, const QString& name);

// Device sets: the library assets parts are made from, with their gates (placed
// symbols) and devices (package variants with technologies and connects).
#pragma once

#include "model/o_libraryasset.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class cXmlChildReaders;
class cXmlReadContext;

class oDeviceSet : public oLibraryAsset
{
public:
  explicit oDeviceSet(oAny* owner = nullptr) : oLibraryAsset(owner) {}
  // Shares both lists and the SPICE pin mapping with the source.
  oDeviceSet(const oDeviceSet& other) = default;

  KELVO_OBJECT_CAST(DeviceSet)

  // ---- oAny ----
  // A second gate of one name is refused.
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  // A gate's connects leave every device with it, in the same undo step.
  void BeforeChildRemoved(oAny* child) override;
  // The visitor sees the set, then its gates, then its devices.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oDeviceSet(*this); }
  bool Equals(const oAny* other) const override;
  // Devices compared as the same asset, gates with their symbols as the same asset.
  bool IsSameAsset(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetFileExtension() const override { return QStringLiteral(".dev"); }
  cObjectList* FindList(const oAny* object) override;
  // Without gates: 4 by 3.4 inches around the origin.
  cBox GetBoundingBox() const override;
  // Generic walkers see the gates only.
  cObjectListList GetChildLists() override { return {&m_gates}; }
  bool Empty() const override { return m_gates.IsEmpty() && m_devices.IsEmpty(); }
  QString GetTypeName() const override { return QStringLiteral("DeviceSet"); }
  void WriteXml(cXmlWriter& writer) const override;
  oAny* FindObjectByName(const QString& name, QString& message) override;
  QString FindObjectsByPattern(const QString& pattern, oContainer* container) override;

  // ---- lookups ----
  oDevice* FindDevice(const QString& name) const;
  oGate* FindGate(const QString& name) const;
  // The counterpart of an old gate: the gate at the point with that name, else the one
  // gate there whose symbol has that name, else the only gate there.
  oGate* FindGateAt(int32_t x, int32_t y, const QString& gateName, const QString& symbolName) const;
  int GetGateCount() const { return m_gates.Count(); }
  // The pins of all gates' symbols.
  int GetPinCount() const;
  bool HasPins() const { return GetPinCount() > 0; }
  // More than one gate that is not added on request only.
  bool HasMultipleGates() const;
  bool HasXrefGate() const;
  // Bit n for each add level n that a gate has.
  int GetGateAddLevels() const;
  // Why the symbol may not become a new gate: a device whose package has too few free
  // pads for its pins; empty when it may.
  QString CheckSymbolFitsPackages(const oSymbol* symbol) const;

  // The device set of the schematic's embedded library that stands for this one, in
  // front of the library of before when that is given.
  oDeviceSet* CopyIntoDrawing(oAny* schematic, oAny* before) const;
  // An equal set of the same name already there, or a copy with gates, devices and
  // what they use.
  oDeviceSet* CopyIntoLibrary(oLibrary* library, oAny* before) const;

  cObjectList& GetDevices() { return m_devices; }
  const cObjectList& GetDevices() const { return m_devices; }
  cObjectList& GetGates() { return m_gates; }
  const cObjectList& GetGates() const { return m_gates; }

  // Empties the gate and device lists of a copy that lies in no drawing yet; shared
  // lists are replaced, own ones are deleted.
  void ClearForCopy();
  // Makes a write of marked objects carry the set with its gates, devices, symbols,
  // packages and library.
  void PropagateMarks();

  // ---- fields ----
  QString GetPrefix() const { return m_prefix; }
  bool GetUserValue() const { return m_userValue; }
  const std::shared_ptr<oSpicePinMapping>& GetSpicePinMapping() const { return m_spicePinMapping; }
  // The set's mapping when it is complete, else null.
  std::shared_ptr<oSpicePinMapping> GetCompleteSpicePinMapping() const;
  bool HasCompleteSpiceMapping() const { return GetCompleteSpicePinMapping() != nullptr; }
  // Undoable; nothing for the present value.
  void SetPrefix(const QString& prefix);
  void SetUserValue(bool on);
  void SetSpicePinMapping(const std::shared_ptr<oSpicePinMapping>& mapping);
  // Plain assignments for readers and copies.
  void AssignPrefix(const QString& prefix) { m_prefix = prefix; }
  void AssignUserValue(bool on) { m_userValue = on; }
  // The SPICE data of all the set's devices, shared; set without undo.
  void AssignSpicePinMapping(std::shared_ptr<oSpicePinMapping> mapping) { m_spicePinMapping = std::move(mapping); }

private:
  // Whether the set, while it follows the cursor, shows the gate placing a part adds.
  bool ShowsWhenPlaced(const oGate* gate, bool& nextShown) const;

  QString m_prefix;
  cObjectList m_devices;
  cObjectList m_gates;
  bool m_userValue = false;
  std::shared_ptr<oSpicePinMapping> m_spicePinMapping;
};

class oDevice : public oAny
{
public:
  // One attribute of a technology: its text and whether the library fixes it.
  struct tAttribute {
    QString value;
    bool constant = true;
    bool operator==(const tAttribute& other) const { return value == other.value && constant == other.constant; }
    bool operator!=(const tAttribute& other) const { return !(*this == other); }
  };
  using tAttributeTable = QMap<QString, tAttribute>;
  // Technology name to its attributes; kept in name order.
  using tTechnologyTable = QMap<QString, tAttributeTable>;
  // The pads of one pin and whether all of them (0) or any one (1) must be wired.
  struct tConnect {
    std::vector<oContact*> pads;
    int route = 0;
  };
  using tPinConnects = QHash<const oPin*, tConnect>;
  using tConnectTable = QHash<const oGate*, tPinConnects>;
  // The modes of SetAttribute; a negative mode keeps an existing attribute's flag.
  enum : int { amConstant = 0, amVariable = 1, amDelete = 2 };

  // Holds the technology with the empty name, without attributes.
  explicit oDevice(oAny* owner = nullptr);
  oDevice(const oDevice& other) = default;
  oDevice& operator=(const oDevice& other) = default;

  KELVO_OBJECT_CAST(Device)

  // ---- oAny ----
  QString GetDescription() const override;
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  void ChangeName(const QString& name) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // Draws its device set for this device.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oDevice(*this); }
  // Packages compared by their contents.
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("Device"); }
  void WriteXml(cXmlWriter& writer) const override;

  oDeviceSet* GetDeviceSet() const { return Parent() ? Parent()->ToDeviceSet() : nullptr; }
  // The device set's name with the technology and the variant's name filled in.
  QString GetFullName(const QString& technology, bool markEmptyTechnology) const;

  // ---- package and 3D packages ----
  oPackage* GetPackage() const { return m_package; }
  // Plain assignment, for readers and copies; the connects are not re-bound.
  void AssignPackage(oPackage* package) { m_package = package; }
  // Another package under undo: each connect's pads are looked up in the new package by
  // the names the table maps theirs to; what finds nothing is dropped.
  void SetPackage(oPackage* package, const QHash<QString, QString>& padNames);
  // Whether the device takes the package: its own at once; another when its pads map
  // onto the new package, which the device then gets.
  bool CanSwitchPackage(oPackage* package);
  // Another package, the pads paired in the package merge dialog where the pairing is
  // not clear (the pads no connect uses are not offered); true at once for its own
  // package, false when the user cancelled.
  bool ChangePackage(oPackage* package);
  const QList<oPackage3d*>& GetPackages3d() const { return m_packages3d; }
  void SetPackages3d(const QList<oPackage3d*>& packages) { m_packages3d = packages; }
  // exact: the whole URN; otherwise the URNs without version.
  oPackage3d* FindPackage3dByUrn(const QString& urn, bool exact) const;
  // Ignoring case.
  QList<oPackage3d*> FindPackages3dByName(const QString& name) const;

  // ---- classification ----
  // No package, and a gate's symbol has a supply pin.
  bool IsSupplyDevice() const;
  // A one-pin supply device whose part, symbol or pin name holds "GND"; the symbol and
  // pin count only for a set of one gate.
  bool IsGroundSupply(const oAny* part) const;
  // A one-pin, one-gate supply device without "GND" in those names.
  bool IsNonGroundSupply(const oAny* part) const;
  // No package, and a technology names the attribute "_EXTERNAL_".
  bool IsExternal() const;

  // ---- comparing and copying ----
  // Same name, presence of a package, technologies, connects by names and 3D packages
  // in order, and packages alike by the comparison.
  bool CompareWith(const oAny* other, const std::function<bool(const oPackage*, const oPackage*)>& packagesAlike) const;
  // Packages compared as assets.
  bool IsSameAssetAs(const oAny* other) const;
  // Makes a write of marked objects carry the device, its package and its 3D packages.
  void PropagateMarks();
  // The target's device of this name, or a copy whose package and 3D packages are those
  // of the target's library and whose connects are bound there by name.
  oDevice* CopyIntoDeviceSet(oDeviceSet* target) const;

  // ---- technologies ----
  const tTechnologyTable& GetTechnologyTable() const { return m_technologies; }
  bool HasTechnology(const QString& name) const { return m_technologies.contains(name); }
  // In table order; with quoteEmpty the empty name as "''".
  QStringList GetTechnologies(bool quoteEmpty = false) const;
  // Null for a missing technology or attribute, or with refuseReserved a reserved name;
  // variable receives whether parts give their own value.
  QString GetAttributeValue(const QString& technology, const QString& name, bool refuseReserved,
                            bool* variable = nullptr) const;
  QStringList GetAttributeNames(bool skipReserved) const;
  // Name to value; with prefix each value after a C (constant) or V (variable).
  QHash<QString, QString> GetTechnologyAttributes(const QString& technology, bool prefix, bool skipReserved) const;
  // VALUE, else the full name unless the set wants the user's value.
  QString GetDefaultValue(const QString& technology) const;
  // Under undo: exactly these technologies ('' for the empty one); new ones take the
  // first technology's attribute names, empty and variable.
  void SetTechnologies(const QStringList& names);
  // Under undo: sets the attribute in the technology and gives every other technology
  // that lacks it an empty one with the same flag; deletes it everywhere.
  void SetAttribute(const QString& technology, const QString& name, const QString& value, int mode);
  // Under undo: the technology's attributes from a table of prefixed values.
  void SetTechnologyAttributes(const QString& technology, const QHash<QString, QString>& attributes);

  // ---- connects ----
  const tConnectTable& GetConnectTable() const { return m_connects; }
  bool GetPadsOfPin(const oGate* gate, const oAny* pin, std::vector<oContact*>& pads, int& route) const;
  // The names of the pin's pads in table order; label receives the joint label of a
  // route-any connect ("G1.VCC"), else a null text.
  QStringList GetPadNamesOfPin(const oGate* gate, const oAny* pin, QString* label = nullptr) const;
  // One pad's name, or the first in natural order with "*" and their number; null
  // without pads.
  QString GetPadSummary(const oGate* gate, const oAny* pin) const;
  bool IsPinConnected(const oGate* gate, const oAny* pin) const;
  bool IsPadConnected(const oAny* pad) const;
  // The name of a pin whose connect lists the pad (by object or by name), with its
  // gate's name; null texts when none does.
  QString FindPinOfPad(const oAny* pad, QString* gateName = nullptr) const;
  QString FindPinOfPadName(const QString& padName, QString* gateName = nullptr) const;
  // The pins of the set without pad; free: the package's contacts not yet used.
  int CountUnconnectedPins(int& freePads) const;
  // "has unconnected pin (gate/pin)" for the first pin without pad; null otherwise.
  QString CheckPinsConnected() const;
  // One line per connect: gate, pin, route and pad names, tab-separated, sorted.
  QStringList GetConnectLines() const;
  // Under undo: the connects from such lines; unknown gates, pins and pads are passed over.
  void SetConnects(const QStringList& lines);
  // Label and pads of each connect of this device to those of the other's for the same
  // gate and pin; a device of another set stands in through its gates and pins of the
  // same names (REPLACE and library updates move parts across sets).
  QHash<QString, QString> MapConnectsTo(const oDevice* other) const;
  // Without undo: the gate's connects onto the pins of its present symbol by the table.
  void RemapPinsOfGate(const oGate* gate, const QHash<QString, QString>* pinNames);
  // Under undo.
  void RemoveConnectsOfGate(const oGate* gate);
  // Plain storing of one connect, for the reader.
  void AddConnect(const oGate* gate, const oPin* pin, const tConnect& connect) { m_connects[gate].insert(pin, connect); }
  void WriteXmlConnects(cXmlWriter& writer) const;

  // The readers of the children of <device>: connects, technologies, 3D packages.
  static cXmlChildReaders& ChildReaders();

private:
  // One supply pin and the names the ground test looks at.
  bool QualifiesAsSupply(const oAny* part, bool& ground, bool& oneGate) const;
  void WriteXmlTechnologies(cXmlWriter& writer) const;

  QString m_name;
  oPackage* m_package = nullptr;
  tTechnologyTable m_technologies;
  tConnectTable m_connects;
  QList<oPackage3d*> m_packages3d;
};

// The full name of a device: the set's first '*' becomes the technology (or it is
// appended), then the first '?' the variant (or it is appended). A variant of "''" is
// the empty one; with markEmptyTechnology an empty technology shows as a blank.
QString BuildDeviceName(const QString& deviceSetName, const QString& variant, const QString& technology,
                        bool markEmptyTechnology);

// Reads one <deviceset> element into the library; symbols and packages come first.
void ReadXmlDeviceSet(cXmlReadContext& reader, oLibrary* library);
// Reads one <device> element into the device set.
void ReadXmlDevice(cXmlReadContext& reader, oDeviceSet* deviceSet);
// Reads one <connect> element into the device.
void ReadXmlConnect(oDevice* device, cXmlReadContext& reader);
// Reads one <attribute> of a <technology> into its table.
void ReadXmlTechnologyAttribute(cXmlReadContext& reader, oDevice::tAttributeTable& attributes);

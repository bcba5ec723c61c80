// Device sets: the library assets parts are made from, with their gates (placed
// symbols) and devices (package variants with technologies and connects).
#pragma once

#include "model/o_libraryasset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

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
  // The visitor sees the set, then its gates, then its devices.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oDeviceSet(*this); }
  bool Equals(const oAny* other) const override;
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

  cObjectList& GetDevices() { return m_devices; }
  const cObjectList& GetDevices() const { return m_devices; }
  cObjectList& GetGates() { return m_gates; }
  const cObjectList& GetGates() const { return m_gates; }

  // ---- fields ----
  QString GetPrefix() const { return m_prefix; }
  bool GetUserValue() const { return m_userValue; }
  const std::shared_ptr<oSpicePinMapping>& GetSpicePinMapping() const { return m_spicePinMapping; }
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
  explicit oDevice(oAny* owner = nullptr) : oAny(owner) {}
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
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("Device"); }
  void WriteXml(cXmlWriter& writer) const override;

  oDeviceSet* GetDeviceSet() const { return Parent() ? Parent()->ToDeviceSet() : nullptr; }
  // The device set's name with the technology and the variant's name filled in.
  QString GetFullName(const QString& technology, bool markEmptyTechnology) const;

  oPackage* GetPackage() const { return m_package; }
  // Plain assignment, for readers and copies; the connects are not re-bound.
  void AssignPackage(oPackage* package) { m_package = package; }
  const QList<oPackage3d*>& GetPackages3d() const { return m_packages3d; }
  void SetPackages3d(const QList<oPackage3d*>& packages) { m_packages3d = packages; }

  // No package, and a gate's symbol has a supply pin.
  bool IsSupplyDevice() const;
  // A one-pin supply device whose part, symbol or pin name holds "GND"; the symbol and
  // pin count only for a set of one gate.
  bool IsGroundSupply(const oAny* part) const;
  // A one-pin, one-gate supply device without "GND" in those names.
  bool IsNonGroundSupply(const oAny* part) const;

  // The names of the technologies in their order; one empty name when there are none.
  QStringList GetTechnologies() const;

  // ---- connects ----
  // The name of a pin whose connect lists the pad, with the gate's name; null texts
  // when none does.
  QString FindPinOfPad(const oAny* pad, QString* gateName = nullptr) const;
  // The names of the pads connected to the pin of the gate.
  QStringList GetPadNamesOfPin(const oGate* gate, const oAny* pin) const;
  // The pads of the pin as they are drawn next to it: one name, or the first with "*"
  // and their number; null without pads.
  QString GetPadSummary(const oGate* gate, const oAny* pin) const;
  // The connects as text lines, and their replacement from such lines.
  QStringList GetConnectLines() const;
  void SetConnects(const QStringList& lines);

  // The readers of the children of <device>: connects, technologies, 3D packages.
  static cXmlChildReaders& ChildReaders();

private:
  // One supply pin and the names the ground test looks at.
  bool QualifiesAsSupply(const oAny* part, bool& ground, bool& oneGate) const;

  QString m_name;
  oPackage* m_package = nullptr;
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

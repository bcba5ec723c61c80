// Device sets: the library assets parts are made from, with their gates (placed
// symbols) and devices (package variants with technologies and connects).
#pragma once

#include "model/o_libraryasset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class cXmlReadContext;

class oDeviceSet : public oLibraryAsset
{
public:
  explicit oDeviceSet(oAny* owner = nullptr) : oLibraryAsset(owner) {}
  // Shares both lists with the source.
  oDeviceSet(const oDeviceSet& other) = default;

  KELVO_OBJECT_CAST(DeviceSet)

  oAny* Duplicate() const override { return new oDeviceSet(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetFileExtension() const override { return QStringLiteral(".dev"); }
  cObjectList* FindList(const oAny* object) override;
  // Generic walkers see the gates only.
  cObjectListList GetChildLists() override { return {&m_gates}; }
  bool Empty() const override { return m_gates.IsEmpty() && m_devices.IsEmpty(); }
  QString GetTypeName() const override { return QStringLiteral("DeviceSet"); }
  void WriteXml(cXmlWriter& writer) const override;

  oDevice* FindDevice(const QString& name) const;
  oGate* FindGate(const QString& name) const;
  cObjectList& GetDevices() { return m_devices; }
  const cObjectList& GetDevices() const { return m_devices; }
  cObjectList& GetGates() { return m_gates; }
  const cObjectList& GetGates() const { return m_gates; }

  QString GetPrefix() const { return m_prefix; }
  void AssignPrefix(const QString& prefix) { m_prefix = prefix; }
  bool GetUserValue() const { return m_userValue; }
  void AssignUserValue(bool on) { m_userValue = on; }
  // The SPICE data of all the set's devices, shared; set without undo.
  const std::shared_ptr<oSpicePinMapping>& GetSpicePinMapping() const { return m_spicePinMapping; }
  void AssignSpicePinMapping(std::shared_ptr<oSpicePinMapping> mapping) { m_spicePinMapping = std::move(mapping); }

private:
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

  KELVO_OBJECT_CAST(Device)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  oAny* Duplicate() const override { return new oDevice(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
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

  // The names of the technologies in their order; one empty name when there are none.
  QStringList GetTechnologies() const;

  // ---- connects ----
  // The name of a pin whose connect lists the pad, with the gate's name; null texts
  // when none does.
  QString FindPinOfPad(const oAny* pad, QString* gateName = nullptr) const;
  // The names of the pads connected to the pin of the gate.
  QStringList GetPadNamesOfPin(const oGate* gate, const oAny* pin) const;
  // The connects as text lines, and their replacement from such lines.
  QStringList GetConnectLines() const;
  void SetConnects(const QStringList& lines);

private:
  QString m_name;
  oPackage* m_package = nullptr;
  QList<oPackage3d*> m_packages3d;
};

// The full name of a device: the set's first '*' becomes the technology (or it is
// appended), then the first '?' the variant (or it is appended). A variant of "''" is
// the empty one; with markEmptyTechnology an empty technology shows as a blank.
QString BuildDeviceName(const QString& deviceSetName, const QString& variant, const QString& technology,
                        bool markEmptyTechnology);

// Reads one <deviceset> element into the library.
void ReadXmlDeviceSet(cXmlReadContext& reader, oLibrary* library);

#include "model/o_device.h"

#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/namecheck.h"
#include "model/o_package3d.h"
#include "model/o_pin.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include <utility>

namespace DeviceDetail {

// The area shown around the origin of a device set without gates: 4 by 3.4 inches.
constexpr int32_t EmptyHalfWidth = 16256000;
constexpr int32_t EmptyHalfHeight = 13817600;

bool SymbolNamed(const oGate* gate, const QString& name)
{
  return gate->GetSymbol() && gate->GetSymbol()->GetName() == name;
}

} // namespace DeviceDetail

// ---- oDeviceSet ----

bool oDeviceSet::AcceptsChild(const oAny* object, const QString& name) const
{
  if (!object->ToGate())
    return true;
  const oGate* existing = FindGate(name);
  return !existing || existing == object;
}

bool oDeviceSet::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (!visitor.Visit(this, transformation))
    return true;
  oEditable::Accept(visitor, transformation);
  for (oDevice* device : LibraryLists::Of<oDevice>(m_devices))
    device->Accept(visitor, transformation);
  return true;
}

bool oDeviceSet::ShowsWhenPlaced(const oGate* gate, bool& nextShown) const
{
  switch (gate->GetAddLevel()) {
  case addMust:
  case addAlways:
    return true;
  case addNext:
    if (nextShown)
      return false;
    nextShown = true;
    return true;
  case addCan:
  case addRequest:
    return (GetGateAddLevels() & ((1 << addMust) | (1 << addNext) | (1 << addAlways))) == 0;
  default:
    return false;
  }
}

void oDeviceSet::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  const QList<oGate*> gates = LibraryLists::Of<oGate>(m_gates);
  if (!settings) {
    for (oGate* gate : gates)
      gate->Draw(device, settings, transformation);
    return;
  }
  settings->drawingDeviceSet = true;
  if (device.IsDrawingCarriedObjects()) {
    // What placing a part of this set would add.
    bool nextShown = false;
    for (oGate* gate : gates)
      if (ShowsWhenPlaced(gate, nextShown))
        gate->Draw(device, settings, transformation);
  } else {
    settings->currentDevice = FindDevice(settings->currentDeviceName);
    for (oGate* gate : gates) {
      // The gates a command carries are its to draw.
      if (device.skipMarked && gate->HasFlags(ofMarked | ofMarkedInside))
        continue;
      settings->currentGate = gate;
      gate->Draw(device, settings, transformation);
    }
    settings->currentDevice = nullptr;
    settings->currentGate = nullptr;
  }
  settings->drawingDeviceSet = false;
}

bool oDeviceSet::Equals(const oAny* other) const
{
  const oDeviceSet* set = other ? other->ToDeviceSet() : nullptr;
  return set && set->m_prefix == m_prefix && set->m_userValue == m_userValue && m_devices.Equals(set->m_devices) &&
         m_gates.Equals(set->m_gates) && oLibraryAsset::Equals(other);
}

void oDeviceSet::Exchange(oAny* other)
{
  oDeviceSet* set = other ? other->ToDeviceSet() : nullptr;
  if (!set || set == this)
    return;
  ExchangeAsset(*set);
  std::swap(m_prefix, set->m_prefix);
  std::swap(m_userValue, set->m_userValue);
  std::swap(m_spicePinMapping, set->m_spicePinMapping);
  m_devices.Swap(set->m_devices);
}

cObjectList* oDeviceSet::FindList(const oAny* object)
{
  if (object->ToDevice())
    return &m_devices;
  if (object->ToGate())
    return &m_gates;
  return nullptr;
}

cBox oDeviceSet::GetBoundingBox() const
{
  const cBox box = oLibraryAsset::GetBoundingBox();
  if (!box.IsEmpty())
    return box;
  return cBox(-DeviceDetail::EmptyHalfWidth, -DeviceDetail::EmptyHalfHeight, DeviceDetail::EmptyHalfWidth, DeviceDetail::EmptyHalfHeight);
}

void oDeviceSet::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<deviceset" << XmlStringAttribute("name", GetName());
  if (!GetUrn().isEmpty() && !writer.Omits(xoSymbolUrns)) {
    writer << XmlStringAttribute("urn", GetUrn()) << XmlBoolAttribute("locally_modified", IsLocallyModified(), 0);
    writer.SetUsed(xuUrns);
  }
  writer << XmlStringAttribute("prefix", m_prefix, QStringLiteral("")) << XmlBoolAttribute("uservalue", m_userValue, 0);
  if (HasLibraryVersion() && !writer.Omits(xoOnlineLibraryIds))
    writer << XmlIntAttribute("library_version", GetOwnLibraryVersion())
           << XmlBoolAttribute("library_locally_modified", GetOwnLibraryLocallyModified(), 0);
  writer << ">\n";
  WriteXmlDescription(writer);
  writer << "<gates>\n";
  for (oGate* gate : LibraryLists::Of<oGate>(m_gates))
    gate->WriteXml(writer);
  writer << "</gates>\n<devices>\n";
  for (oDevice* device : LibraryLists::Of<oDevice>(m_devices))
    device->WriteXml(writer);
  writer << "</devices>\n";
  if (m_spicePinMapping && m_spicePinMapping->IsComplete() && !writer.Omits(xoSpice)) {
    m_spicePinMapping->WriteXml(writer);
    writer.SetUsed(xuSpice);
  }
  writer << "</deviceset>\n";
}

oAny* oDeviceSet::FindObjectByName(const QString& name, QString& message)
{
  oGate* gate = FindGate(name);
  if (!gate)
    message = TR("Unknown gate: %1").arg(name);
  return gate;
}

QString oDeviceSet::FindObjectsByPattern(const QString& pattern, oContainer* container)
{
  return SelectChildrenByPattern(
    m_gates, [](oAny*) { return true; }, pattern, container, TR("%1: Gates: %2 (%3)"));
}

oDevice* oDeviceSet::FindDevice(const QString& name) const
{
  return LibraryLists::Named<oDevice>(m_devices, name);
}

oGate* oDeviceSet::FindGate(const QString& name) const
{
  return LibraryLists::Named<oGate>(m_gates, name);
}

oGate* oDeviceSet::FindGateAt(int32_t x, int32_t y, const QString& gateName, const QString& symbolName) const
{
  oGate* candidate = nullptr;
  bool unique = true;
  for (oGate* gate : LibraryLists::Of<oGate>(m_gates)) {
    int32_t gx = 0, gy = 0;
    gate->GetCenter(gx, gy);
    if (gx != x || gy != y)
      continue;
    if (gate->GetName() == gateName)
      return gate;
    if (!candidate) {
      candidate = gate;
    } else if (DeviceDetail::SymbolNamed(candidate, symbolName)) {
      if (DeviceDetail::SymbolNamed(gate, symbolName))
        return nullptr;
    } else {
      candidate = gate;
      unique = DeviceDetail::SymbolNamed(gate, symbolName);
    }
  }
  return unique ? candidate : nullptr;
}

int oDeviceSet::GetPinCount() const
{
  int count = 0;
  for (const oGate* gate : LibraryLists::Of<oGate>(m_gates))
    if (gate->GetSymbol())
      count += gate->GetSymbol()->CountPins();
  return count;
}

bool oDeviceSet::HasMultipleGates() const
{
  int count = 0;
  for (const oGate* gate : LibraryLists::Of<oGate>(m_gates))
    if (gate->GetAddLevel() != addRequest)
      ++count;
  return count > 1;
}

bool oDeviceSet::HasXrefGate() const
{
  for (const oGate* gate : LibraryLists::Of<oGate>(m_gates))
    if (gate->HasXrefText())
      return true;
  return false;
}

int oDeviceSet::GetGateAddLevels() const
{
  int levels = 0;
  for (const oGate* gate : LibraryLists::Of<oGate>(m_gates))
    levels |= 1 << gate->GetAddLevel();
  return levels;
}

void oDeviceSet::SetPrefix(const QString& prefix)
{
  ChangeFieldUndoable(this, m_prefix, prefix);
}

void oDeviceSet::SetUserValue(bool on)
{
  ChangeFieldUndoable(this, m_userValue, on);
}

void oDeviceSet::SetSpicePinMapping(const std::shared_ptr<oSpicePinMapping>& mapping)
{
  ModifyObjectUndoable(this, [this, mapping] { m_spicePinMapping = mapping; });
}

void ReadXmlDeviceSet(cXmlReadContext& reader, oLibrary* library)
{
  reader.GetNameTable(xntGates).clear();
  auto* set = new oDeviceSet(library);
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    if (name == QLatin1String("prefix")) {
      QString prefix;
      valid = value.isEmpty() || ParseXmlName(value, prefix, ncmPlain);
      if (valid)
        set->AssignPrefix(prefix);
    } else if (name == QLatin1String("uservalue")) {
      bool on = false;
      valid = ParseXmlBool(value, on);
      if (valid)
        set->AssignUserValue(on);
    } else {
      return set->ReadXmlAssetAttribute(name, value, valid);
    }
    return true;
  });
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QString tag = reader.name().toString();
    if (tag == QLatin1String("description"))
      set->SetDescription(reader.ReadXmlElementText());
    else if (tag == QLatin1String("gates"))
      ReadXmlListElement(reader, QStringLiteral("gate"), [&] { ReadXmlGate(reader, set); });
    else if (tag == QLatin1String("devices"))
      ReadXmlListElement(reader, QStringLiteral("device"), [&] { ReadXmlDevice(reader, set); });
    else if (tag == QLatin1String("spice"))
      ReadXmlSpice(reader, set);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  if (!reader.hasError()) {
    if (set->GetName().isEmpty())
      reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    else if (library->FindDeviceSet(set->GetName()))
      reader.ReportXmlRedefinition(set->GetName());
  }
  if (reader.hasError()) {
    delete set;
    return;
  }
  library->Insert(set);
}

// ---- oDevice ----

QString oDevice::GetDescription() const
{
  const oDeviceSet* set = GetDeviceSet();
  return set ? set->GetDescription() : QString();
}

void oDevice::ChangeName(const QString& name)
{
  if (name != m_name)
    ModifyObjectUndoable(this, [this, name] { SetName(name); });
}

bool oDevice::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  return visitor.Visit(this, transformation);
}

void oDevice::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  oDeviceSet* set = GetDeviceSet();
  if (!set)
    return;
  if (settings)
    settings->currentDeviceName = m_name;
  set->Draw(device, settings, transformation);
}

bool oDevice::Equals(const oAny* other) const
{
  const oDevice* device = other ? other->ToDevice() : nullptr;
  if (!device || device->m_name != m_name || (device->m_package == nullptr) != (m_package == nullptr))
    return false;
  if (device->GetConnectLines() != GetConnectLines() || device->m_packages3d.size() != m_packages3d.size())
    return false;
  for (int i = 0; i < m_packages3d.size(); ++i)
    if (!m_packages3d[i]->Equals(device->m_packages3d[i]))
      return false;
  return !m_package || m_package->Equals(device->m_package);
}

void oDevice::Exchange(oAny* other)
{
  oDevice* device = other ? other->ToDevice() : nullptr;
  if (!device || device == this)
    return;
  const oDevice saved(*this);
  *this = *device;
  *device = saved;
}

cBox oDevice::GetBoundingBox() const
{
  const oDeviceSet* set = GetDeviceSet();
  return set ? set->GetBoundingBox() : cBox();
}

void oDevice::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<device" << XmlStringAttribute("name", m_name);
  if (m_package)
    writer << XmlStringAttribute("package", m_package->GetName());
  writer << ">\n";
  if (!m_packages3d.isEmpty() && !writer.Omits(xoPackages3d)) {
    writer << "<package3dinstances>\n";
    for (const oPackage3d* package3d : m_packages3d)
      writer << "<package3dinstance" << XmlStringAttribute("package3d_urn", package3d->GetUrn()) << "/>\n";
    writer << "</package3dinstances>\n";
    writer.SetUsed(xuPackages3d);
  }
  writer << "</device>\n";
}

QString oDevice::GetFullName(const QString& technology, bool markEmptyTechnology) const
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return m_name;
  return BuildDeviceName(set->GetName(), m_name, technology, markEmptyTechnology);
}

bool oDevice::IsSupplyDevice() const
{
  const oDeviceSet* set = GetDeviceSet();
  if (m_package || !set)
    return false;
  for (const oGate* gate : LibraryLists::Of<oGate>(set->GetGates()))
    if (const oSymbol* symbol = gate->GetSymbol())
      for (cObjectListIterator it(const_cast<cObjectList&>(symbol->GetChildren())); oAny* child = it.Current(); it.Next())
        if (const oPin* pin = child->ToPin())
          if (pin->GetDirection() == pdSup)
            return true;
  return false;
}

bool oDevice::QualifiesAsSupply(const oAny* part, bool& ground, bool& oneGate) const
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set || set->GetPinCount() != 1 || !IsSupplyDevice())
    return false;
  auto holdsGround = [](const QString& text) { return text.contains(QLatin1String("GND"), Qt::CaseInsensitive); };
  ground = part && holdsGround(part->GetName());
  oneGate = set->GetGateCount() == 1;
  const oSymbol* symbol = oneGate ? static_cast<oGate*>(set->GetGates().First())->GetSymbol() : nullptr;
  if (symbol) {
    ground = ground || holdsGround(symbol->GetName());
    for (cObjectListIterator it(const_cast<cObjectList&>(symbol->GetChildren())); oAny* child = it.Current(); it.Next())
      if (child->ToPin())
        ground = ground || holdsGround(child->GetName());
  }
  return true;
}

bool oDevice::IsGroundSupply(const oAny* part) const
{
  bool ground = false, oneGate = false;
  return QualifiesAsSupply(part, ground, oneGate) && ground;
}

bool oDevice::IsNonGroundSupply(const oAny* part) const
{
  bool ground = false, oneGate = false;
  return QualifiesAsSupply(part, ground, oneGate) && oneGate && !ground;
}

QStringList oDevice::GetTechnologies() const
{
  return QStringList{QString("")};
}

QString oDevice::FindPinOfPad(const oAny*, QString* gateName) const
{
  if (gateName)
    *gateName = QString();
  return QString();
}

QStringList oDevice::GetPadNamesOfPin(const oGate*, const oAny*) const
{
  return QStringList();
}

QString oDevice::GetPadSummary(const oGate*, const oAny*) const
{
  return QString();
}

QStringList oDevice::GetConnectLines() const
{
  return QStringList();
}

void oDevice::SetConnects(const QStringList&) {}

cXmlChildReaders& oDevice::ChildReaders()
{
  static cXmlChildReaders readers;
  return readers;
}

QString BuildDeviceName(const QString& deviceSetName, const QString& variant, const QString& technology,
                        bool markEmptyTechnology)
{
  const QString technologyText = markEmptyTechnology && technology.isEmpty() ? QStringLiteral(" ") : technology;
  const QString variantText = variant == QLatin1String("''") ? QString() : variant;
  QString name = deviceSetName;
  const int star = name.indexOf(QLatin1Char('*'));
  if (star >= 0)
    name.replace(star, 1, technologyText);
  else
    name += technologyText;
  const int mark = name.indexOf(QLatin1Char('?'));
  if (mark >= 0)
    name.replace(mark, 1, variantText);
  else
    name += variantText;
  return name;
}

void ReadXmlDevice(cXmlReadContext& reader, oDeviceSet* deviceSet)
{
  auto* device = new oDevice(deviceSet);
  QString name(""), packageName;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("name"))
      valid = value.isEmpty() || ParseXmlName(value, name, ncmPlain);
    else if (key == QLatin1String("package"))
      valid = ParseXmlName(value, packageName, ncmPlain);
    else
      return false;
    return true;
  });
  device->SetName(name);
  const oLibrary* library = deviceSet->GetLibrary();
  if (deviceSet->FindDevice(name)) {
    reader.ReportXmlRedefinition(name);
  } else if (!packageName.isEmpty()) {
    oPackage* package = library ? library->FindPackage(packageName) : nullptr;
    if (package)
      device->AssignPackage(package);
    else
      reader.ReportXmlUndefinedReference(QStringLiteral("package"), packageName);
  }
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QString tag = reader.name().toString();
    if (tag == QLatin1String("connects") || tag == QLatin1String("technologies") ||
        tag == QLatin1String("package3dinstances"))
      oDevice::ChildReaders().Read(reader, device);
    else if (tag == QLatin1String("spicepinmapping"))
      ReadXmlSpice(reader, device);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  if (reader.hasError()) {
    delete device;
    return;
  }
  deviceSet->Insert(device);
}

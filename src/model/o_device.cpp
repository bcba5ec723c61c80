#include "model/o_device.h"

#include "kelvoassert.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_spicepinmapping.h"
#include "model/parsexml.h"

#include <utility>

namespace DeviceDetail {

template <class T>
T* FindByName(const cObjectList& list, const QString& name)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    if (object->GetName() == name)
      return static_cast<T*>(object);
  return nullptr;
}

} // namespace DeviceDetail

// ---- oDeviceSet ----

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
  for (cObjectListIterator it(const_cast<cObjectList&>(m_gates)); oAny* gate = it.Current(); it.Next())
    gate->WriteXml(writer);
  writer << "</gates>\n<devices>\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(m_devices)); oAny* device = it.Current(); it.Next())
    device->WriteXml(writer);
  writer << "</devices>\n";
  if (m_spicePinMapping && m_spicePinMapping->IsComplete() && !writer.Omits(xoSpice)) {
    m_spicePinMapping->WriteXml(writer);
    writer.SetUsed(xuSpice);
  }
  writer << "</deviceset>\n";
}

oDevice* oDeviceSet::FindDevice(const QString& name) const
{
  return DeviceDetail::FindByName<oDevice>(m_devices, name);
}

oGate* oDeviceSet::FindGate(const QString& name) const
{
  return DeviceDetail::FindByName<oGate>(m_gates, name);
}

// ---- oDevice ----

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

void oDevice::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<device" << XmlStringAttribute("name", m_name);
  if (m_package)
    writer << XmlStringAttribute("package", m_package->GetName());
  writer << ">\n</device>\n";
}

QString oDevice::GetFullName(const QString& technology, bool markEmptyTechnology) const
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return m_name;
  return BuildDeviceName(set->GetName(), m_name, technology, markEmptyTechnology);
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

QStringList oDevice::GetConnectLines() const
{
  return QStringList();
}

void oDevice::SetConnects(const QStringList&) {}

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

void ReadXmlDeviceSet(cXmlReadContext& reader, oLibrary*)
{
  reader.RaiseXmlError(TR("can't read <%1> elements with this version").arg(reader.name().toString()));
}

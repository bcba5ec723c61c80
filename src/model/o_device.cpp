/*
 * Implements library device sets and their devices: drawing, comparing, copying, changing packages
 * and XML. A set holds gates, which carry symbols, and devices, which join a package to connects
 * and technologies. Connects are keyed by pointers to gates and pins and hold pointers to pads, so
 * removing a gate or swapping a package has to adjust them, and a copy rebuilds them from names
 * through GetConnectLines and SetConnects. Gates and package must therefore be in place before
 * connects. The XML readers insert a new object into its owner only after an error-free read.
 */
#include "model/o_device.h"

#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/namecheck.h"
#include "model/o_attribute.h"
#include "model/o_contac.h"
#include "model/o_package3d.h"
#include "model/o_pin.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "texttools.h"
#include "urns.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace DeviceDetail {

// The area shown around the origin of a device set without gates: 4 by 3.4 inches.
constexpr int32_t EmptyHalfWidth = 16256000;
constexpr int32_t EmptyHalfHeight = 13817600;

// The keywords of a connect's route.
const char* const RouteWords[] = {"all", "any", nullptr};

// A gate without a symbol matches no name at all.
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
  // Gate names are unique within the set. A gate that is already here under this name is still
  // accepted, so checking a gate against itself does not fail.
  const oGate* existing = FindGate(name);
  return !existing || existing == object;
}

// Runs while the gate still exists, because the devices key their connects by its pointer; an
// entry left behind would refer to a gate that is no longer in the set.
void oDeviceSet::BeforeChildRemoved(oAny* child)
{
  if (const oGate* gate = child->ToGate())
    for (oDevice* device : LibraryLists::Of<oDevice>(m_devices))
      device->RemoveConnectsOfGate(gate);
  oLibraryAsset::BeforeChildRemoved(child);
}

bool oDeviceSet::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that declines the set is not taken into its children or devices; the result is true
  // either way.
  if (!visitor.Visit(this, transformation))
    return true;
  oEditable::Accept(visitor, transformation);
  for (oDevice* device : LibraryLists::Of<oDevice>(m_devices))
    device->Accept(visitor, transformation);
  return true;
}

// Decides whether a gate belongs to the preview of a placed part. The caller passes the same
// nextShown for the whole loop, so of several addNext gates just the first one appears.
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
    // Gates of these levels show only when the set has nothing that would be placed by itself.
    // With one addMust and one addCan gate the addCan gate stays hidden; with addCan gates alone,
    // they are shown.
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
  // The settings are passed as const but carry state to the gates during the drawing. What is set
  // here and below has to be reset before returning, or later drawing with the same settings would
  // still see this set's device and gate.
  settings->drawingDeviceSet = true;
  if (device.IsDrawingCarriedObjects()) {
    // What placing a part of this set would add.
    bool nextShown = false;
    for (oGate* gate : gates)
      if (ShowsWhenPlaced(gate, nextShown))
        gate->Draw(device, settings, transformation);
  } else {
    // The name was left in the settings by oDevice::Draw; this turns it into the device of this
    // set, or null if there is none of that name.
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

// Looser than Equals: symbols and packages are compared through their own IsSameAsset. Gates and
// devices are compared by position, so the same ones in another order count as different.
bool oDeviceSet::IsSameAsset(const oAny* other) const
{
  const oDeviceSet* set = other ? other->ToDeviceSet() : nullptr;
  if (!set || set->m_prefix != m_prefix || set->m_userValue != m_userValue)
    return false;
  const QList<oDevice*> devices = LibraryLists::Of<oDevice>(m_devices);
  const QList<oDevice*> others = LibraryLists::Of<oDevice>(set->m_devices);
  const QList<oGate*> gates = LibraryLists::Of<oGate>(m_gates);
  const QList<oGate*> otherGates = LibraryLists::Of<oGate>(set->m_gates);
  // The sizes must agree first, since the loops below index both lists with the same counter.
  if (devices.size() != others.size() || gates.size() != otherGates.size())
    return false;
  for (int i = 0; i < devices.size(); ++i)
    if (!devices[i]->IsSameAssetAs(others[i]))
      return false;
  for (int i = 0; i < gates.size(); ++i)
    if (!gates[i]->CompareWith(otherGates[i], [](const oSymbol* a, const oSymbol* b) { return a->IsSameAsset(b); }))
      return false;
  return oLibraryAsset::IsSameAsset(other);
}

// Returns an empty string if the symbol's pins fit every device, otherwise a message about the
// first one where they don't. Devices without a package set no limit.
QString oDeviceSet::CheckSymbolFitsPackages(const oSymbol* symbol) const
{
  const int pins = symbol->CountPins();
  for (const oDevice* device : LibraryLists::Of<oDevice>(m_devices)) {
    if (!device->GetPackage())
      continue;
    int freePads = 0;
    const int unconnected = device->CountUnconnectedPins(freePads);
    // Pins that still lack a pad have a claim on the free ones as well. With 8 pads, 5 of them
    // used, and 2 unconnected pins, 3 pads are free: a symbol with 1 pin fits, as 3 is not below
    // 3, while one with 2 pins is refused, as 3 is below 4.
    if (freePads < pins + unconnected)
      return TR("Adding symbol %1 to %2 would exceed the minimum number\nof pads (%3) available in package variant %4")
        .arg(symbol->GetName(), GetName())
        .arg(device->GetPackage()->CountContacts())
        .arg(device->GetName());
  }
  return QString();
}

// Returns null if no library could be provided in the drawing, otherwise the copy, or an equal set
// that library already has.
oDeviceSet* oDeviceSet::CopyIntoDrawing(oAny* schematic, oAny* before) const
{
  // A new library goes in front of the one that holds before.
  oLibrary* beforeLibrary = before ? GetOwnerLibrary(before) : nullptr;
  oLibrary* library = ProvideDesignLibrary(schematic, GetLibrary(), beforeLibrary);
  return library ? CopyIntoLibrary(library, before) : nullptr;
}

oDeviceSet* oDeviceSet::CopyIntoLibrary(oLibrary* library, oAny* before) const
{
  oDeviceSet* existing = library->FindDeviceSet(GetName());
  // An equal set of the same name is reused. One that has the name but differs is not returned,
  // and a copy is made.
  if (existing && existing->Equals(this))
    return existing;
  auto* copy = static_cast<oDeviceSet*>(Duplicate());
  copy->SetOwner(nullptr);
  copy->m_gates.Unshare();
  copy->m_devices.Unshare();
  // The copy has to be in the library before its gates and devices are copied, because
  // oDevice::CopyIntoDeviceSet asks the target for its library to find a place for the packages.
  PlaceCopyInLibrary(copy, library, before, false);
  // Gates go first: the devices rebuild their connects by looking up gates and pins by name in the
  // new set, and a connect whose gate isn't there yet would be dropped.
  for (const oGate* gate : LibraryLists::Of<oGate>(m_gates))
    gate->CopyIntoDeviceSet(copy);
  for (const oDevice* device : LibraryLists::Of<oDevice>(m_devices))
    device->CopyIntoDeviceSet(copy);
  // The modified mark is carried over only for a set with a URN; without one the copy counts as
  // unmodified.
  copy->SetLocallyModified(!GetUrn().isEmpty() && IsLocallyModified());
  return copy;
}

// Does nothing if the other object is null, not a device set, or this set itself.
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

// Tells which list an object of the given type belongs to; null means that a device set doesn't
// hold such objects.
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
  // A set without any extent still reports an area around its origin, so a caller never gets an
  // empty box.
  if (!box.IsEmpty())
    return box;
  return cBox(-DeviceDetail::EmptyHalfWidth, -DeviceDetail::EmptyHalfHeight, DeviceDetail::EmptyHalfWidth, DeviceDetail::EmptyHalfHeight);
}

void oDeviceSet::WriteXml(cXmlWriter& writer) const
{
  // The order of the output matters for reading it back: gates come before devices, because a
  // connect is resolved against the gates already read.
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
  // An incomplete mapping is left out without notice, in line with GetCompleteSpicePinMapping.
  if (m_spicePinMapping && m_spicePinMapping->IsComplete() && !writer.Omits(xoSpice)) {
    m_spicePinMapping->WriteXml(writer);
    writer.SetUsed(xuSpice);
  }
  writer << "</deviceset>\n";
}

// Only gates can be found by name here. On failure the result is null and message is filled; on
// success message is left as it was.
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

// Leaves both lists empty and deletes what they held. Unshare comes first because the loop changes
// the list itself.
void oDeviceSet::ClearForCopy()
{
  for (cObjectList* list : {&m_gates, &m_devices}) {
    list->Unshare();
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next()) {
      list->Take(object);
      delete object;
    }
  }
}

oDevice* oDeviceSet::FindDevice(const QString& name) const
{
  return LibraryLists::Named<oDevice>(m_devices, name);
}

oGate* oDeviceSet::FindGate(const QString& name) const
{
  return LibraryLists::Named<oGate>(m_gates, name);
}

// Finds the gate whose centre is exactly at the point. The gate name decides first, then the
// symbol name, and a lone gate at the point is accepted even if neither agrees. Null means that
// there is no gate or that the choice is ambiguous.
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
      // Two gates at the same point with the wanted symbol can't be told apart, so the search ends
      // without a result.
      if (DeviceDetail::SymbolNamed(gate, symbolName))
        return nullptr;
    } else {
      // The earlier candidate doesn't have the wanted symbol, so the newer gate replaces it, and
      // unique now says whether this one has it. With symbols R, C and L at one point and L
      // wanted, unique goes false at C and true again at L, which is returned.
      candidate = gate;
      unique = DeviceDetail::SymbolNamed(gate, symbolName);
    }
  }
  return unique ? candidate : nullptr;
}

// Gates without a symbol add nothing to the sum.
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
  // Gates with addRequest are not counted, so a set with one addAlways and one addRequest gate is
  // not regarded as having several gates.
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

// Returns one bit per add level in use, at the position of the level's enum value. ShowsWhenPlaced
// tests these bits.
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

// Callers get null both for a missing and for an incomplete mapping, so a result that isn't null
// can be used without a further check.
std::shared_ptr<oSpicePinMapping> oDeviceSet::GetCompleteSpicePinMapping() const
{
  return m_spicePinMapping && m_spicePinMapping->IsComplete() ? m_spicePinMapping : nullptr;
}

void oDeviceSet::SetSpicePinMapping(const std::shared_ptr<oSpicePinMapping>& mapping)
{
  ModifyObjectUndoable(this, [this, mapping] { m_spicePinMapping = mapping; });
}

void ReadXmlDeviceSet(cXmlReadContext& reader, oLibrary* library)
{
  // Connects look up their gates in this table, so names from a device set read earlier must not
  // remain in it; a connect could otherwise be tied to another set's gate.
  reader.GetNameTable(xntGates).clear();
  // The set knows its library from the start, as its devices look up packages there while they are
  // read, but the library doesn't list the set until the end.
  auto* set = new oDeviceSet(library);
  // The result of the lambda tells whether the attribute name was recognised, while valid tells
  // whether its value could be used. Names not handled here are passed on to the part common to
  // library assets.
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
  // The name can be checked only now that the attributes are known. It must not be empty and must
  // not be taken in the library, where this set is not yet listed and so can't collide with
  // itself.
  if (!reader.hasError()) {
    if (set->GetName().isEmpty())
      reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    else if (library->FindDeviceSet(set->GetName()))
      reader.ReportXmlRedefinition(set->GetName());
  }
  // Until the insertion this function owns the set, so a failed read has to delete it here. The
  // library then remains without a half-read set.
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

// An unchanged name is ignored, so no undo step is recorded for it.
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
  // Has to be set before the set is drawn, since oDeviceSet::Draw looks up the current device by
  // this name. The drawing itself is done by the set, as a device has no graphics of its own.
  if (settings)
    settings->currentDeviceName = m_name;
  set->Draw(device, settings, transformation);
}

oDevice::oDevice(oAny* owner) : oAny(owner)
{
  // A new device starts with one technology whose name is empty. SetTechnologies falls back to it
  // when given no names, and the XML reader discards it at the first technology it reads.
  m_technologies.insert(QString(""), tAttributeTable());
}

bool oDevice::Equals(const oAny* other) const
{
  return CompareWith(other, [](const oPackage* a, const oPackage* b) { return a->Equals(b); });
}

bool oDevice::IsSameAssetAs(const oAny* other) const
{
  return CompareWith(other, [](const oPackage* a, const oPackage* b) { return a->IsSameAsset(b); });
}

// Shared by Equals and IsSameAssetAs, which differ only in how strictly the packages are compared.
// That test is passed in and is called only with two packages, because a device with a package
// never matches one without.
bool oDevice::CompareWith(const oAny* other,
                          const std::function<bool(const oPackage*, const oPackage*)>& packagesAlike) const
{
  const oDevice* device = other ? other->ToDevice() : nullptr;
  if (!device || device->m_name != m_name || (device->m_package == nullptr) != (m_package == nullptr))
    return false;
  // Connects are compared as lines of names. Their tables are keyed by pointers, which differ
  // between two libraries even if the gates, pins and pads correspond.
  if (device->m_technologies != m_technologies || device->GetConnectLines() != GetConnectLines())
    return false;
  if (device->m_packages3d.size() != m_packages3d.size())
    return false;
  for (int i = 0; i < m_packages3d.size(); ++i)
    if (!m_packages3d[i]->Equals(device->m_packages3d[i]))
      return false;
  return !m_package || packagesAlike(m_package, device->m_package);
}

// Copies the device into a set that already holds its gates. A device of the same name in the
// target is returned unchanged, whether or not it equals this one.
oDevice* oDevice::CopyIntoDeviceSet(oDeviceSet* target) const
{
  if (oDevice* existing = target->FindDevice(m_name))
    return existing;
  auto* copy = static_cast<oDevice*>(Duplicate());
  copy->SetOwner(nullptr);
  // These entries still point to the gates, pins and pads of the source and would be wrong in the
  // target; they are rebuilt by name below.
  copy->m_connects.clear();
  target->Add(copy);
  oLibrary* library = target->GetLibrary();
  // The package is replaced before SetConnects runs, because pads are looked up in the copy's
  // current package.
  if (copy->m_package && library)
    copy->m_package = m_package->CopyIntoLibrary(library, nullptr);
  copy->m_packages3d.clear();
  // The 3D packages come along only if the target library has its library reference set; otherwise
  // the copy has none.
  if (library && library->GetLibraryRef().IsSet())
    for (const oPackage3d* package3d : m_packages3d)
      copy->m_packages3d << package3d->CopyIntoLibrary(library, nullptr);
  // Works only after the device has been added to the target: SetConnects finds the gates through
  // the device's set and requires a drawing as owner.
  copy->SetConnects(GetConnectLines());
  return copy;
}

// With exact the URNs must agree in full; without it their versions are ignored, and the first
// match in list order is returned.
oPackage3d* oDevice::FindPackage3dByUrn(const QString& urn, bool exact) const
{
  for (oPackage3d* package3d : m_packages3d)
    if (exact ? package3d->GetUrn() == urn : GetUrnWithoutVersion(package3d->GetUrn()) == GetUrnWithoutVersion(urn))
      return package3d;
  return nullptr;
}

// The case of the name is ignored, and a list is returned because several 3D packages may share a
// name.
QList<oPackage3d*> oDevice::FindPackages3dByName(const QString& name) const
{
  QList<oPackage3d*> found;
  for (oPackage3d* package3d : m_packages3d)
    if (package3d->GetName().compare(name, Qt::CaseInsensitive) == 0)
      found << package3d;
  return found;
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
  if (!m_connects.isEmpty()) {
    writer << "<connects>\n";
    WriteXmlConnects(writer);
    writer << "</connects>\n";
  }
  if (!m_packages3d.isEmpty() && !writer.Omits(xoPackages3d)) {
    writer << "<package3dinstances>\n";
    for (const oPackage3d* package3d : m_packages3d)
      writer << "<package3dinstance" << XmlStringAttribute("package3d_urn", package3d->GetUrn()) << "/>\n";
    writer << "</package3dinstances>\n";
    writer.SetUsed(xuPackages3d);
  }
  // Technologies are written after the connects and 3D packages; the reader chooses by tag and
  // accepts these children in any order.
  WriteXmlTechnologies(writer);
  writer << "</device>\n";
}

QString oDevice::GetFullName(const QString& technology, bool markEmptyTechnology) const
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return m_name;
  return BuildDeviceName(set->GetName(), m_name, technology, markEmptyTechnology);
}

// A supply device has no package, and at least one pin in its gates' symbols has the direction
// pdSup.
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

// Accepts supply devices whose set has exactly one pin. The two output flags are written only if
// the device qualifies, so the callers give them a value beforehand.
bool oDevice::QualifiesAsSupply(const oAny* part, bool& ground, bool& oneGate) const
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set || set->GetPinCount() != 1 || !IsSupplyDevice())
    return false;
  // The text GND may stand anywhere and in any case, so a part called agnd2 counts as ground too.
  auto holdsGround = [](const QString& text) { return text.contains(QLatin1String("GND"), Qt::CaseInsensitive); };
  ground = part && holdsGround(part->GetName());
  oneGate = set->GetGateCount() == 1;
  const oSymbol* symbol = oneGate ? static_cast<oGate*>(set->GetGates().First())->GetSymbol() : nullptr;
  if (symbol) {
    // The part's name, the symbol's name and the pin's name are each enough to make it ground.
    // Symbol and pin are consulted only if the set has a single gate.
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

// Not simply the opposite of IsGroundSupply: this one also demands a single gate. A set with
// several gates and no GND in the part's name gets false from both.
bool oDevice::IsNonGroundSupply(const oAny* part) const
{
  bool ground = false, oneGate = false;
  return QualifiesAsSupply(part, ground, oneGate) && oneGate && !ground;
}

// ---- oDevice: technologies ----

QStringList oDevice::GetTechnologies(bool quoteEmpty) const
{
  QStringList names = m_technologies.keys();
  if (quoteEmpty)
    for (QString& name : names)
      if (name.isEmpty())
        name = QStringLiteral("''");
  return names;
}

// A null result means that the technology or attribute doesn't exist or that the name is refused;
// an existing attribute without text gives an empty string that isn't null. The variable flag is
// written only if the attribute was found.
QString oDevice::GetAttributeValue(const QString& technology, const QString& name, bool refuseReserved,
                                   bool* variable) const
{
  if (refuseReserved && IsReservedAttributeName(name))
    return QString();
  const auto found = m_technologies.constFind(technology);
  if (found == m_technologies.constEnd())
    return QString();
  const auto attribute = found->constFind(name);
  if (attribute == found->constEnd())
    return QString();
  if (variable)
    *variable = !attribute->constant;
  return attribute->value.isNull() ? QString("") : attribute->value;
}

// Collects the names over all technologies, each one once, in the order in which they are first
// met.
QStringList oDevice::GetAttributeNames(bool skipReserved) const
{
  QStringList names;
  for (const tAttributeTable& attributes : m_technologies)
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
      if (!names.contains(it.key()) && !(skipReserved && IsReservedAttributeName(it.key())))
        names << it.key();
  return names;
}

QHash<QString, QString> oDevice::GetTechnologyAttributes(const QString& technology, bool prefix,
                                                         bool skipReserved) const
{
  QHash<QString, QString> result;
  const tAttributeTable attributes = m_technologies.value(technology);
  for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
    if (skipReserved && IsReservedAttributeName(it.key()))
      continue;
    // The marker is the first character of the text: a constant 10k becomes C10k, a variable one
    // V10k. SetTechnologyAttributes expects this form and strips the first character, so only a
    // result obtained with prefix may be handed back to it.
    const QString marker = prefix ? QString(it->constant ? QLatin1Char('C') : QLatin1Char('V')) : QString();
    result.insert(it.key(), marker + it->value);
  }
  return result;
}

QString oDevice::GetDefaultValue(const QString& technology) const
{
  const QString value = GetAttributeValue(technology, QStringLiteral("VALUE"), false);
  const oDeviceSet* set = GetDeviceSet();
  // A VALUE attribute with text comes first. Without one, a set whose user supplies the value
  // yields an empty string, and any other set yields the full device name.
  if (!value.isEmpty() || (set && set->GetUserValue()))
    return value.isNull() ? QString("") : value;
  return GetFullName(technology, false);
}

// Makes the list of technologies match the names: those not listed go, those already there keep
// their attributes, and new ones are added.
void oDevice::SetTechnologies(const QStringList& names)
{
  QStringList wanted;
  for (const QString& name : names)
    wanted << (name == QLatin1String("''") ? QString("") : name);
  if (wanted.isEmpty())
    wanted << QString("");
  tAttributeTable newAttributes;
  // New technologies take the attribute names of the first existing one, with empty, variable
  // values. They are collected before the change, as that first technology may itself be removed:
  // going from LS to HC gives HC the attribute names of LS.
  if (!m_technologies.isEmpty()) {
    const tAttributeTable& first = m_technologies.first();
    for (auto it = first.constBegin(); it != first.constEnd(); ++it)
      newAttributes.insert(it.key(), tAttribute{QString(""), false});
  }
  ModifyObjectUndoable(this, [this, wanted, newAttributes] {
    for (const QString& name : m_technologies.keys())
      if (!wanted.contains(name))
        m_technologies.remove(name);
    for (const QString& name : wanted)
      if (!m_technologies.contains(name))
        m_technologies.insert(name, newAttributes);
  });
}

// Sets a value in one technology but keeps the attribute names alike in all of them. Deleting
// therefore removes the name from every technology, whichever one was given.
void oDevice::SetAttribute(const QString& technology, const QString& name, const QString& value, int mode)
{
  if (mode == amDelete) {
    ModifyObjectUndoable(this, [this, name] {
      for (tAttributeTable& attributes : m_technologies)
        attributes.remove(name);
    });
    return;
  }
  // Without a keyword the attribute keeps the flag it has in the given technology, and
  // the technologies that lack it take that flag, whatever their order.
  bool constant = mode == amConstant;
  const tAttributeTable given = m_technologies.value(technology);
  if (mode < 0 && given.contains(name))
    constant = given.value(name).constant;
  ModifyObjectUndoable(this, [this, technology, name, value, constant] {
    for (auto it = m_technologies.begin(); it != m_technologies.end(); ++it) {
      if (it.key() == technology) {
        // A null value leaves the text as it is, so a caller can change just the flag; an empty
        // one clears it.
        const QString newValue = value.isNull() ? it->value(name).value : value;
        it->insert(name, tAttribute{newValue.isNull() ? QString("") : newValue, constant});
      } else if (!it->contains(name)) {
        it->insert(name, tAttribute{QString(""), constant});
      }
    }
  });
}

// Replaces the whole attribute table of an existing technology and ignores an unknown one. Each
// text must start with the marker that GetTechnologyAttributes puts there: C means constant,
// anything else variable.
void oDevice::SetTechnologyAttributes(const QString& technology, const QHash<QString, QString>& attributes)
{
  if (!m_technologies.contains(technology))
    return;
  tAttributeTable table;
  for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
    table.insert(it.key(), tAttribute{it->mid(1), it->startsWith(QLatin1Char('C'))});
  ModifyObjectUndoable(this, [this, technology, table] { m_technologies.insert(technology, table); });
}

// A package rules this out at once; otherwise it is enough that one technology has the attribute,
// whatever its value.
bool oDevice::IsExternal() const
{
  if (m_package)
    return false;
  for (const tAttributeTable& attributes : m_technologies)
    if (attributes.contains(QStringLiteral("_EXTERNAL_")))
      return true;
  return false;
}

void oDevice::WriteXmlTechnologies(cXmlWriter& writer) const
{
  if (m_technologies.isEmpty())
    return;
  writer << "<technologies>\n";
  for (auto technology = m_technologies.constBegin(); technology != m_technologies.constEnd(); ++technology) {
    writer << "<technology" << XmlStringAttribute("name", technology.key());
    // A technology without attributes is still written, as an empty element, since its name alone
    // carries information.
    if (technology->isEmpty()) {
      writer << "/>\n";
      continue;
    }
    writer << ">\n";
    for (auto it = technology->constBegin(); it != technology->constEnd(); ++it)
      writer << "<attribute" << XmlStringAttribute("name", it.key()) << XmlStringAttribute("value", it->value)
             << XmlBoolAttribute("constant", it->constant, 1) << "/>\n";
    writer << "</technology>\n";
  }
  writer << "</technologies>\n";
}

// ---- oDevice: connects ----

namespace DeviceDetail {

QStringList PadNames(const std::vector<oContact*>& pads)
{
  QStringList names;
  for (const oContact* pad : pads)
    names << pad->GetName();
  return names;
}

// Joins the names with a dot: gate A and pin Y give A.Y.
QString JointLabel(const oGate* gate, const oPin* pin)
{
  return gate->GetName() + QLatin1Char('.') + pin->GetName();
}

// The gate and pin names of the table in ascending ordinal order.
template <class Visit>
void ForEachConnectSorted(const oDevice::tConnectTable& table, Visit visit)
{
  // The table is keyed by pointers, so its own order says nothing about names and may change from
  // run to run. Sorting gives the same lines and the same XML for the same connects.
  QList<const oGate*> gates = table.keys();
  std::sort(gates.begin(), gates.end(), [](const oGate* a, const oGate* b) { return a->GetName() < b->GetName(); });
  for (const oGate* gate : gates) {
    const oDevice::tPinConnects& pins = table.value(gate);
    QList<const oPin*> keys = pins.keys();
    std::sort(keys.begin(), keys.end(), [](const oPin* a, const oPin* b) { return a->GetName() < b->GetName(); });
    for (const oPin* pin : keys)
      visit(gate, pin, pins.value(pin));
  }
}

} // namespace DeviceDetail

// Returns false, with pads and route untouched, if the pin has no pads. The pin pointer serves
// only as a key here and isn't dereferenced.
bool oDevice::GetPadsOfPin(const oGate* gate, const oAny* pin, std::vector<oContact*>& pads, int& route) const
{
  const tPinConnects pins = m_connects.value(gate);
  const auto found = pins.constFind(static_cast<const oPin*>(pin));
  if (found == pins.constEnd() || found->pads.empty())
    return false;
  pads = found->pads;
  route = found->route;
  return true;
}

QStringList oDevice::GetPadNamesOfPin(const oGate* gate, const oAny* pin, QString* label) const
{
  std::vector<oContact*> pads;
  int route = 0;
  if (label)
    *label = QString();
  if (!GetPadsOfPin(gate, pin, pads, route))
    return QStringList();
  // Route 1 is the keyword any in RouteWords. Only such pins get a label; for route 0 it remains
  // empty.
  if (label && route == 1)
    *label = DeviceDetail::JointLabel(gate, static_cast<const oPin*>(pin));
  return DeviceDetail::PadNames(pads);
}

// Gives the pad's name for a single pad, and for several the first in natural order, a star and
// the count: pads 14, 7 and 20 become 7*3. An unconnected pin gives an empty string.
QString oDevice::GetPadSummary(const oGate* gate, const oAny* pin) const
{
  const QStringList names = GetPadNamesOfPin(gate, pin);
  if (names.isEmpty())
    return QString();
  if (names.size() == 1)
    return names.first();
  return SortNaturally(names).first() + QLatin1Char('*') + QString::number(names.size());
}

bool oDevice::IsPinConnected(const oGate* gate, const oAny* pin) const
{
  return !GetPadNamesOfPin(gate, pin).isEmpty();
}

bool oDevice::IsPadConnected(const oAny* pad) const
{
  // Relies on FindPinOfPad returning a null string, not merely an empty one, when it finds
  // nothing.
  return !FindPinOfPad(pad).isNull();
}

QString oDevice::FindPinOfPad(const oAny* pad, QString* gateName) const
{
  if (gateName)
    *gateName = QString();
  for (auto gate = m_connects.constBegin(); gate != m_connects.constEnd(); ++gate)
    for (auto pin = gate->constBegin(); pin != gate->constEnd(); ++pin)
      for (const oContact* candidate : pin->pads)
        if (candidate == pad) {
          if (gateName)
            *gateName = gate.key()->GetName();
          return pin.key()->GetName();
        }
  return QString();
}

// Like FindPinOfPad, but compares names, so the pad need not come from this device's own package.
QString oDevice::FindPinOfPadName(const QString& padName, QString* gateName) const
{
  if (gateName)
    *gateName = QString();
  for (auto gate = m_connects.constBegin(); gate != m_connects.constEnd(); ++gate)
    for (auto pin = gate->constBegin(); pin != gate->constEnd(); ++pin)
      for (const oContact* candidate : pin->pads)
        if (candidate->GetName() == padName) {
          if (gateName)
            *gateName = gate.key()->GetName();
          return pin.key()->GetName();
        }
  return QString();
}

// Returns the number of pins without a pad and sets freePads to the contacts of the package less
// the pads in use. A device without a set reports no unconnected pins, but freePads is set even
// then.
int oDevice::CountUnconnectedPins(int& freePads) const
{
  freePads = m_package ? m_package->CountContacts() : 0;
  for (const tPinConnects& pins : m_connects)
    for (const tConnect& connect : pins)
      freePads -= int(connect.pads.size());
  int unconnected = 0;
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return 0;
  for (const oGate* gate : LibraryLists::Of<oGate>(set->GetGates()))
    if (const oSymbol* symbol = gate->GetSymbol())
      for (const oPin* pin : symbol->GetPins())
        if (!IsPinConnected(gate, pin))
          ++unconnected;
  return unconnected;
}

// Reports the first pin without a pad; an empty result means that none was found, or that the
// device belongs to no set.
QString oDevice::CheckPinsConnected() const
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return QString();
  for (const oGate* gate : LibraryLists::Of<oGate>(set->GetGates()))
    if (const oSymbol* symbol = gate->GetSymbol())
      for (const oPin* pin : symbol->GetPins())
        if (GetPadSummary(gate, pin).isEmpty())
          return TR("has unconnected pin (%1/%2)").arg(gate->GetName(), pin->GetName());
  return QString();
}

// Describes each connect in one line of four fields separated by tabs: gate, pin, route and the
// pads joined by blanks. Gate A, pin Y, route 0 and pads 7 and 3 give the fields A, Y, 0 and 3 7.
// As the pads are sorted, their order in the table doesn't affect comparisons.
QStringList oDevice::GetConnectLines() const
{
  QStringList lines;
  DeviceDetail::ForEachConnectSorted(m_connects, [&](const oGate* gate, const oPin* pin, const tConnect& connect) {
    lines << QStringList{gate->GetName(), pin->GetName(), QString::number(connect.route),
                         SortNaturally(DeviceDetail::PadNames(connect.pads)).join(QLatin1Char(' '))}
               .join(QLatin1Char('\t'));
  });
  return lines;
}

// Replaces all connects by those in the lines, which have the form GetConnectLines produces. Names
// are resolved in the device's present set and package; a line whose gate or pin is unknown is
// passed over, and so is a pad the package doesn't have.
void oDevice::SetConnects(const QStringList& lines)
{
  const oDeviceSet* set = GetDeviceSet();
  tConnectTable table;
  for (const QString& line : lines) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    const oGate* gate = set && !fields.isEmpty() ? set->FindGate(fields[0]) : nullptr;
    const oPin* pin = gate && gate->GetSymbol() && fields.size() > 1 ? gate->GetSymbol()->FindPin(fields[1]) : nullptr;
    if (!pin)
      continue;
    tConnect connect;
    // Only "any" differs from the default; no other number has a keyword to be written.
    connect.route = fields.size() > 2 && fields[2].toInt() == 1 ? 1 : 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList names = fields.size() > 3 ? fields[3].split(blanks) : QStringList();
    for (const QString& name : names)
      if (oContact* pad = m_package ? m_package->FindContact(name) : nullptr)
        if (std::find(connect.pads.begin(), connect.pads.end(), pad) == connect.pads.end())
          connect.pads.push_back(pad);
    // A pin that ends up without pads gets no entry, so being in the table means being connected.
    if (!connect.pads.empty())
      table[gate].insert(pin, connect);
  }
  if (!KELVO_ASSERT(GetOwnerDrawing()))
    return;
  ModifyObjectUndoable(this, [this, table] { m_connects = table; });
}

// Pairs the connects of this device with those of the other, pin by pin, as descriptive texts.
// Pins that the other device's set doesn't have are left out.
QHash<QString, QString> oDevice::MapConnectsTo(const oDevice* other) const
{
  QHash<QString, QString> map;
  if (!other || !GetDeviceSet() || !other->GetDeviceSet())
    return map;
  const bool sameSet = other->GetDeviceSet() == GetDeviceSet();
  auto describe = [](const oDevice* device, const oGate* gate, const oPin* pin) {
    QString label;
    const QStringList names = SortNaturally(device->GetPadNamesOfPin(gate, pin, &label));
    // The label comes first and is empty for route 0, so those texts begin with a blank: pads 3
    // and 7 give A.Y 3 7 with route any, and the same without A.Y otherwise. An unconnected pin
    // yields just the blank.
    return label + QLatin1Char(' ') + names.join(QLatin1Char(' '));
  };
  for (auto gate = m_connects.constBegin(); gate != m_connects.constEnd(); ++gate) {
    // Within one set both devices share the gates and pins, so the pointers serve as they are;
    // across sets they are matched by name.
    const oGate* otherGate = sameSet ? gate.key() : other->GetDeviceSet()->FindGate(gate.key()->GetName());
    const oSymbol* symbol = otherGate ? otherGate->GetSymbol() : nullptr;
    for (auto pin = gate->constBegin(); pin != gate->constEnd(); ++pin) {
      const oPin* otherPin = sameSet ? pin.key() : symbol ? symbol->FindPin(pin.key()->GetName()) : nullptr;
      if (otherPin)
        map.insert(describe(this, gate.key(), pin.key()), describe(other, otherGate, otherPin));
    }
  }
  return map;
}

// Changes the package and carries the connects over by way of padNames, which leads from old pad
// names to new ones. Pads without a counterpart are dropped, as are pins left with no pad; a null
// package drops all connects.
void oDevice::SetPackage(oPackage* package, const QHash<QString, QString>& padNames)
{
  if (package == m_package)
    return;
  tConnectTable table;
  for (auto gate = m_connects.constBegin(); gate != m_connects.constEnd(); ++gate) {
    tPinConnects pins;
    for (auto pin = gate->constBegin(); pin != gate->constEnd(); ++pin) {
      tConnect connect;
      connect.route = pin->route;
      for (const oContact* pad : pin->pads)
        if (oContact* mapped = package ? package->FindContact(padNames.value(pad->GetName(), QString(""))) : nullptr)
          connect.pads.push_back(mapped);
      if (!connect.pads.empty())
        pins.insert(pin.key(), connect);
    }
    if (!pins.isEmpty())
      table.insert(gate.key(), pins);
  }
  // Package and connects change in one undoable step, so the connects don't point to pads of a
  // package the device has given up.
  ModifyObjectUndoable(this, [this, package, table] {
    m_package = package;
    m_connects = table;
  });
}

// Does more than test: if each connected pad has a counterpart, the switch is carried out before
// true is returned. Changing from or to no package is refused.
bool oDevice::CanSwitchPackage(oPackage* package)
{
  if (package == m_package)
    return true;
  if (!package || !m_package)
    return false;
  // Pads are mapped by name until the asset mapping asks the user; a connected pad
  // without a namesake would lose its connect, so such a package is refused.
  const QHash<QString, QString> padNames = m_package->MapContactNames(package, true);
  for (const tPinConnects& pins : m_connects)
    for (const tConnect& connect : pins)
      for (const oContact* pad : connect.pads)
        if (padNames.value(pad->GetName()).isNull())
          return false;
  SetPackage(package, padNames);
  return true;
}

bool oDevice::ChangePackage(oPackage* package)
{
  if (package == m_package)
    return true;
  tPackageChange change(package, this);
  // The mask keeps both bits and the comparison then demands lufApply without lufFailed. An answer
  // that doesn't apply ends here, before the device is touched.
  if ((AskDevicePackageChange(change) & (lufApply | lufFailed)) != lufApply)
    return false;
  return (ApplyDevicePackage(change) & (lufApply | lufFailed)) == lufApply;
}

// Moves a gate's connects to the pins of its present symbol, using a map from old pin names to new
// ones. The new symbol must already be in the gate, and the old pins must still exist, as their
// names are read here. Without a map nothing changes.
void oDevice::RemapPinsOfGate(const oGate* gate, const QHash<QString, QString>* pinNames)
{
  if (!pinNames)
    return;
  const oSymbol* symbol = gate->GetSymbol();
  tPinConnects rebuilt;
  const tPinConnects old = m_connects.value(gate);
  for (auto pin = old.constBegin(); pin != old.constEnd(); ++pin)
    if (const oPin* mapped = symbol ? symbol->FindPin(pinNames->value(pin.key()->GetName(), QString(""))) : nullptr)
      rebuilt.insert(mapped, pin.value());
  m_connects.insert(gate, rebuilt);
}

void oDevice::RemoveConnectsOfGate(const oGate* gate)
{
  // The test avoids an undo step for a device that has no connects at this gate.
  if (m_connects.contains(gate))
    ModifyObjectUndoable(this, [this, gate] { m_connects.remove(gate); });
}

void oDevice::WriteXmlConnects(cXmlWriter& writer) const
{
  DeviceDetail::ForEachConnectSorted(m_connects, [&](const oGate* gate, const oPin* pin, const tConnect& connect) {
    writer << "<connect" << XmlStringAttribute("gate", gate->GetName()) << XmlStringAttribute("pin", pin->GetName())
           << XmlStringAttribute("pad", SortNaturally(DeviceDetail::PadNames(connect.pads)).join(QLatin1Char(' ')))
           << XmlEnumAttributeFromTable("route", connect.route, DeviceDetail::RouteWords, 0) << "/>\n";
  });
}

// ---- oDevice: reading the children ----

namespace DeviceDetail {

void ReadTechnologies(cXmlReadContext& reader, oDevice::tTechnologyTable& technologies)
{
  bool first = true;
  ReadXmlListElement(reader, QStringLiteral("technology"), [&] {
    QString name("");
    ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
      if (key != QLatin1String("name"))
        return false;
      valid = value.isEmpty() || ParseXmlName(value, name, ncmPlain);
      return true;
    });
    // The first technology in the XML replaces the default one made by the constructor; without
    // this, the empty name would remain beside those read, or clash with an empty name in the
    // file. An element without any technology leaves the default in place.
    if (first)
      technologies.clear();
    first = false;
    if (technologies.contains(name)) {
      reader.ReportXmlRedefinition(name);
      return;
    }
    oDevice::tAttributeTable& attributes = technologies[name];
    while (!reader.hasError() && reader.ReadNextXmlChild()) {
      if (!reader.isStartElement())
        continue;
      if (reader.name() == QLatin1String("attribute"))
        ReadXmlTechnologyAttribute(reader, attributes);
      else
        reader.SkipUnexpectedXmlElement(true);
    }
  });
}

// The 3D packages are only referred to here, so they must already be in the library when the
// device is read. The URN has to match exactly, version included.
void ReadPackage3dInstances(cXmlReadContext& reader, oDevice* device)
{
  const oDeviceSet* set = device->GetDeviceSet();
  const oLibrary* library = set ? set->GetLibrary() : nullptr;
  ReadXmlListElement(reader, QStringLiteral("package3dinstance"), [&] {
    QString urn;
    ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool&) {
      if (key != QLatin1String("package3d_urn"))
        return false;
      urn = value;
      return true;
    });
    // The element is consumed before its URN is judged, as nothing but the attribute is of
    // interest.
    reader.SkipXmlElement();
    if (urn.isEmpty()) {
      reader.ReportXmlInvalidAttribute(QStringLiteral("package3d_urn"));
      return;
    }
    oPackage3d* package3d = library ? library->FindPackage3dByUrn(urn, true) : nullptr;
    if (!package3d) {
      reader.ReportXmlUndefinedReference(QStringLiteral("package3d_urn"), urn);
      return;
    }
    QList<oPackage3d*> packages = device->GetPackages3d();
    packages << package3d;
    device->SetPackages3d(packages);
  });
}

} // namespace DeviceDetail

cXmlChildReaders& oDevice::ChildReaders()
{
  // Built once, on the first call, and shared by all devices; the device being read reaches the
  // handlers as owner.
  static cXmlChildReaders readers = [] {
    cXmlChildReaders table;
    table.Register(QStringLiteral("connects"), [](cXmlReadContext& reader, oAny* owner) {
      oDevice* device = owner->ToDevice();
      ReadXmlListElement(reader, QStringLiteral("connect"), [&] { ReadXmlConnect(device, reader); });
    });
    table.Register(QStringLiteral("technologies"), [](cXmlReadContext& reader, oAny* owner) {
      oDevice* device = owner->ToDevice();
      DeviceDetail::ReadTechnologies(reader, device->m_technologies);
    });
    table.Register(QStringLiteral("package3dinstances"), [](cXmlReadContext& reader, oAny* owner) {
      DeviceDetail::ReadPackage3dInstances(reader, owner->ToDevice());
    });
    return table;
  }();
  return readers;
}

void ReadXmlTechnologyAttribute(cXmlReadContext& reader, oDevice::tAttributeTable& attributes)
{
  QString name;
  // An attribute counts as constant unless the XML says otherwise, matching the default that
  // WriteXmlTechnologies passes for it.
  oDevice::tAttribute attribute{QString(""), true};
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("name"))
      valid = ParseXmlName(value, name, ncmPlain);
    else if (key == QLatin1String("value"))
      attribute.value = value;
    else if (key == QLatin1String("constant"))
      valid = ParseXmlBoolKeeping(value, attribute.constant);
    else
      return false;
    return true;
  });
  reader.SkipXmlElement();
  if (name.isEmpty())
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  else if (attributes.contains(name))
    reader.ReportXmlRedefinition(name);
  else
    attributes.insert(name, attribute);
}

// Resolves gate, pin and pads by name and adds the connect to the device. The gates, the gate's
// symbol and the package must have been read before; a name that can't be resolved is reported and
// nothing is added.
void ReadXmlConnect(oDevice* device, cXmlReadContext& reader)
{
  QString gateName, pinName, padText;
  bool padGiven = false;
  int route = 0;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("gate")) {
      valid = ParseXmlObjectName(value, gateName, ncmPlain);
    } else if (key == QLatin1String("pin")) {
      valid = ParseXmlObjectName(value, pinName, ncmPlain);
    } else if (key == QLatin1String("pad")) {
      padText = value;
      padGiven = true;
    } else if (key == QLatin1String("route")) {
      valid = ParseXmlEnum(value, DeviceDetail::RouteWords, route);
    } else {
      return false;
    }
    return true;
  });
  oAny* gateObject = reader.GetNameTable(xntGates).value(gateName);
  const oGate* gate = gateObject ? gateObject->ToGate() : nullptr;
  if (!gate) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("gate"));
    return;
  }
  oAny* pinObject = reader.GetObjectNameTable(xntPins, gate->GetSymbol()).value(pinName);
  const oPin* pin = pinObject ? pinObject->ToPin() : nullptr;
  if (!pin) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("pin"));
    return;
  }
  // A pin may appear in one connect only; several pads for it belong together in the pad
  // attribute, separated by blanks.
  if (device->GetConnectTable().value(gate).contains(pin)) {
    reader.ReportXmlRedefinition(QStringLiteral("pin"));
    return;
  }
  oDevice::tConnect connect;
  connect.route = route;
  const QHash<QString, oAny*> pads =
    device->GetPackage() ? reader.GetObjectNameTable(xntPads, device->GetPackage()) : QHash<QString, oAny*>();
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  if (padGiven && !pads.isEmpty())
    for (const QString& name : padText.split(blanks)) {
      oContact* pad = pads.value(name) ? pads.value(name)->ToContact() : nullptr;
      if (!pad) {
        // One unknown pad spoils the whole connect: the pads found so far are thrown away, so the
        // check below reports the attribute instead of accepting a part of it.
        connect.pads.clear();
        break;
      }
      // A pad listed twice is kept once, so the count of free pads isn't reduced twice for it.
      if (std::find(connect.pads.begin(), connect.pads.end(), pad) == connect.pads.end())
        connect.pads.push_back(pad);
    }
  if (connect.pads.empty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("pad"));
    return;
  }
  device->AddConnect(gate, pin, connect);
  reader.SkipXmlElement();
}

// Puts technology and variant into the set's name, at the star and the question mark if present,
// otherwise at the end. With technology LS and variant N, 74*00? becomes 74LS00N; with no
// technology and variant D, LM358 becomes LM358D.
QString BuildDeviceName(const QString& deviceSetName, const QString& variant, const QString& technology,
                        bool markEmptyTechnology)
{
  // A blank stands in for an empty technology if asked for, so its place in the name remains
  // visible: 74*00 becomes 74 00.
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
      valid = value.isEmpty() || ParseXmlObjectName(value, name, ncmPlain);
    else if (key == QLatin1String("package"))
      valid = ParseXmlObjectName(value, packageName, ncmPlain);
    else
      return false;
    return true;
  });
  device->SetName(name);
  const oLibrary* library = deviceSet->GetLibrary();
  // The device isn't in the set yet, so a hit is another device of that name. The error also keeps
  // the loop below from reading the children.
  if (deviceSet->FindDevice(name)) {
    reader.ReportXmlRedefinition(name);
  } else if (!packageName.isEmpty()) {
    // The package is assigned before the children are read, because the connects look up their
    // pads in it.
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
  // As with the device set, the device belongs to this function until it is inserted, so a failure
  // has to delete it.
  if (reader.hasError()) {
    delete device;
    return;
  }
  deviceSet->Insert(device);
}

// Spreads the selection to what the set depends on: devices pass it on to their packages, gates
// are asked to do likewise, and the library is marked as containing something selected.
void oDeviceSet::PropagateMarks()
{
  // A set that merely contains selected objects keeps their individual marks; otherwise the set is
  // selected with everything in it.
  if (!HasFlags(ofContainsSelected))
    SetFlagsRecursive(ofSelected, true);
  for (cObjectListIterator it(m_devices); oAny* device = it.Current(); it.Next())
    device->ToDevice()->PropagateMarks();
  for (cObjectListIterator it(m_gates); oAny* gate = it.Current(); it.Next())
    gate->ToGate()->PropagateMarks();
  if (oLibrary* library = GetLibrary())
    library->SetFlags(ofContainsSelected);
}

void oDevice::PropagateMarks()
{
  SetFlagsRecursive(ofSelected, true);
  if (m_package)
    m_package->PropagateMarks();
  for (oPackage3d* package : m_packages3d)
    package->PropagateMarks();
}

/*
 * Stores an order number for each pin of each gate, along with a SPICE model and prefix, and moves
 * them to and from XML. ReadXmlSpice fills a fresh mapping, with ReadPinMapping doing the pin
 * part, and hands it to the owning part or device set once the whole element is read. Writing
 * depends on IsComplete, so an empty mapping or one with a repeated order number is left out of
 * the file. Reading makes no such test.
 */
#include "model/o_spicepinmapping.h"

#include "model/namecheck.h"
#include "model/o_device.h"
#include "model/o_part.h"
#include "model/parsexml.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

// A gate not seen before is created, and a second call for the same pin replaces its order.
void oSpicePinMapping::SetPinOrder(const QString& gate, const QString& pin, int order)
{
  pinMap[gate].insert(pin, order);
}

// Answers -1 for an unknown gate as well as an unknown pin. The lookup by constFind does not add
// the gate.
int oSpicePinMapping::GetPinOrder(const QString& gate, const QString& pin) const
{
  const auto found = pinMap.constFind(gate);
  return found == pinMap.constEnd() ? -1 : found->value(pin, -1);
}

// Order numbers must be unique across all gates, not just within one: A:1 and B:1 both at order 1
// fail. Gaps are accepted, so orders 1 and 3 pass. A mapping without pins is not complete.
bool oSpicePinMapping::IsComplete() const
{
  QSet<QString> keys;
  QSet<int> orders;
  for (auto gate = pinMap.constBegin(); gate != pinMap.constEnd(); ++gate)
    for (auto pin = gate->constBegin(); pin != gate->constEnd(); ++pin) {
      const QString key = gate.key() + QLatin1Char(':') + pin.key();
      if (keys.contains(key) || orders.contains(pin.value()))
        return false;
      keys.insert(key);
      orders.insert(pin.value());
    }
  return !keys.isEmpty();
}

// Null empties the pin map and clears both flags, but leaves model name, model text and prefix as
// they were.
void oSpicePinMapping::CopyFrom(std::shared_ptr<oSpicePinMapping> other)
{
  userMap = false;
  deviceWide = false;
  pinMap.clear();
  if (!other)
    return;
  userMap = other->userMap;
  deviceWide = other->deviceWide;
  modelName = other->modelName;
  modelText = other->modelText;
  spicePrefix = other->spicePrefix;
  pinMap = other->pinMap;
}

void oSpicePinMapping::RenamePins(const QString& gate, const QHash<QString, QString>* newNames)
{
  // Renaming works from a copy, so names can be swapped: with 1 to 2 and 2 to 1 neither pin
  // overwrites the other. A pin without a new name is dropped, and a null table leaves the gate
  // with no pins.
  const cPinOrders old = pinMap.value(gate);
  cPinOrders renamed;
  if (newNames)
    for (auto pin = old.constBegin(); pin != old.constEnd(); ++pin) {
      const QString name = newNames->value(pin.key());
      if (!name.isNull())
        renamed.insert(name, pin.value());
    }
  pinMap.insert(gate, renamed);
}

// Swaps the whole objects, so a new field is covered without a change here. Null or another kind
// of object changes nothing.
void oSpicePinMapping::Exchange(oAny* other)
{
  if (oSpicePinMapping* mapping = other ? other->ToSpicePinMapping() : nullptr)
    std::swap(*this, *mapping);
}

void oSpicePinMapping::WriteXml(cXmlWriter& writer) const
{
  // The owner decides whether it is written: nothing ever selects a mapping on its own,
  // so a selection-only writer would otherwise drop it from every copied part.
  if (!IsComplete())
    return;
  writer << "<spice>\n<pinmapping";
  // A generated mapping leaves both flags out and reads back as device-wide.
  if (userMap)
    writer << XmlBoolAttribute("isusermap", true, -1) << XmlBoolAttribute("isdevicewide", deviceWide, -1);
  writer << XmlStringAttribute("spiceprefix", spicePrefix, QLatin1String("")) << ">\n";
  // Sorting makes equal mappings produce equal text whatever order the maps keep. It compares as
  // text, so pin 10 comes before pin 2.
  QStringList gates = pinMap.keys();
  std::sort(gates.begin(), gates.end());
  for (const QString& gate : gates) {
    const cPinOrders& pins = pinMap[gate];
    QStringList names = pins.keys();
    std::sort(names.begin(), names.end());
    for (const QString& pin : names)
      writer << "<pinmap" << XmlStringAttribute("gate", gate) << XmlStringAttribute("pin", pin)
             << XmlStringAttribute("pinorder", QString::number(pins.value(pin))) << "/>\n";
  }
  writer << "</pinmapping>\n";
  if (!modelName.isEmpty() && !modelText.isEmpty()) {
    // Blank lines inside the model are its own; only the line breaks around it, which
    // the element's own layout adds, go.
    QString text = modelText;
    // The line break written after the opening tag comes back as part of the text when read.
    // Removing it here keeps repeated saving from adding one more each time; modelText itself is
    // not touched.
    while (text.startsWith(QLatin1Char('\n')))
      text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
      text.chop(1);
    writer << "<model" << XmlStringAttribute("name", modelName) << ">\n" << XmlEscapeText(text) << "</model>\n";
  }
  writer << "</spice>\n";
}

namespace SpiceDetail {

void ReadPinMapping(cXmlReadContext& reader, oSpicePinMapping& mapping)
{
  // These defaults match what WriteXml leaves out for a generated mapping: not made by the user,
  // and device-wide.
  bool userMap = false, deviceWide = true;
  QString prefix;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("isusermap"))
      valid = ParseXmlBoolKeeping(value, userMap);
    else if (key == QLatin1String("isdevicewide"))
      valid = ParseXmlBoolKeeping(value, deviceWide);
    else if (key == QLatin1String("spiceprefix"))
      valid = ParseXmlName(value, prefix, ncmPlain);
    else
      return false;
    return true;
  });
  mapping.SetFlags(userMap, deviceWide);
  mapping.SetSpicePrefix(prefix);
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() != QLatin1String("pinmap")) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    // Declared inside the loop so that an element without a gate or pin does not inherit the
    // previous one's.
    QString gate, pin, orderText;
    bool hasOrder = false;
    ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
      if (key == QLatin1String("gate")) {
        valid = ParseXmlName(value, gate, ncmPlain);
      } else if (key == QLatin1String("pin")) {
        valid = ParseXmlName(value, pin, ncmPlain);
      } else if (key == QLatin1String("pinorder")) {
        hasOrder = true;
        valid = ParseXmlName(value, orderText, ncmPlain);
      } else {
        return false;
      }
      return true;
    });
    reader.SkipXmlElement();
    // A missing order is the first; one that is no number counts as 0.
    mapping.SetPinOrder(gate, pin, hasOrder ? orderText.toInt() : 1);
  }
}

} // namespace SpiceDetail

void ReadXmlSpice(cXmlReadContext& reader, oAny* owner)
{
  auto mapping = std::make_shared<oSpicePinMapping>();
  // Set up front for an element that has no pin mapping child, since ReadPinMapping would
  // otherwise be the one to set the flags.
  mapping->SetFlags(false, true);
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("pinmapping")) {
      SpiceDetail::ReadPinMapping(reader, *mapping);
    } else if (reader.name() == QLatin1String("model")) {
      QString name;
      ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
        if (key != QLatin1String("name"))
          return false;
        valid = ParseXmlName(value, name, ncmPlain);
        return true;
      });
      // The attributes have to be read first, because reading the text moves the reader on to the
      // end of the element.
      mapping->SetModel(name, XmlUnescapeText(reader.ReadXmlElementText()));
    } else {
      reader.SkipUnexpectedXmlElement(true);
    }
  }
  // With any other owner, or none, the shared pointer frees the mapping on return.
  if (oPart* part = owner ? owner->ToPart() : nullptr)
    part->AssignSpicePinMapping(mapping);
  else if (oDeviceSet* set = owner ? owner->ToDeviceSet() : nullptr)
    set->AssignSpicePinMapping(mapping);
}

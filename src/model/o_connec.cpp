#include "model/o_connec.h"

#include "model/o_contac.h"
#include "commands/cutpaste.h"
#include "geometry/geomutils.h"
#include "model/o_multip.h"
#include "geometry/decomposer.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/namecheck.h"
#include "model/parsexml.h"
#include "model/o_signal.h"
#include "kelvoassert.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <deque>
#include <utility>

const oAny* oContactRef::GetReferencedContact() const
{
  return m_contact;
}

void oContactRef::SetFlags(uint32_t bits)
{
  if (m_contact)
    m_contact->SetFlags(bits);
  oAny::SetFlags(bits);
}

void oContactRef::ClearFlags(uint32_t bits)
{
  if (m_contact)
    m_contact->ClearFlags(bits);
  oAny::ClearFlags(bits);
}

cBox oContactRef::GetBoundingBox() const
{
  int32_t x = 0, y = 0;
  GetCenter(x, y);
  return cBox(x, y, x, y);
}

void oContactRef::GetCenter(int32_t& x, int32_t& y) const
{
  if (m_contact)
    m_contact->GetCenter(x, y);
}

uint32_t oContactRef::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                      const uint8_t* layerFlags, bool keep)
{
  if (!keep)
    ClearFlags(ofSelected);
  if (!m_contact || !m_element || !m_element->HasFlags(ofSelected))
    return 0;
  int32_t x, y;
  GetCenter(x, y);
  if (!PointInRect(x, y, x1, y1, x2, y2) || (polygon && !PointInPolygon(x, y, polygon)))
    return 0;
  SetFlags(ofSelected);
  return ofContainsSelected;
}

void oContactRef::SelectContents()
{
  if (HasFlags(ofSelected) && !(m_element && m_element->HasFlags(ofSelected)))
    ClearFlags(ofSelected);
}

bool oContactRef::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  return buffer.copyContactRefs || oAny::IsIncludedInCopy(buffer);
}

void oContactRef::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  if (!m_contact)
    return;
  m_contact->DrawWithSettings(device, transformation);
  if (const oContainer* wires = m_contact->GetAttachedWires())
    for (oAny* object : wires->GetItems())
      object->DrawWithSettings(device, transformation);
}

namespace ContactRefDetail {

namespace {
// Filled as tags are met, by readers on any thread, and never emptied: a number once
// given stays good for every reference that holds it.
struct cRouteTags {
  QMutex lock;
  std::deque<QString> texts{QString()};
  QHash<QString, uint32_t> numbers;
  uint32_t limit = MaxRouteTags;

  bool Full() const { return texts.size() > limit; }
};

cRouteTags& RouteTags()
{
  static cRouteTags tags;
  return tags;
}
} // namespace

uint32_t RouteTagNumber(const QString& tag)
{
  if (tag.isEmpty())
    return 0;
  cRouteTags& tags = RouteTags();
  const QMutexLocker locker(&tags.lock);
  const auto found = tags.numbers.constFind(tag);
  if (found != tags.numbers.constEnd())
    return found.value();
  // A number past the three bytes would be another tag's. Only a hostile file (or a
  // session of millions of distinct tags) gets here: the tag is left out, the rest of the
  // reference kept; the reader tells the user before it asks.
  if (tags.Full()) {
    qWarning("more than %u distinct route tags: route tag left out", unsigned(tags.limit));
    return 0;
  }
  const uint32_t number = uint32_t(tags.texts.size());
  tags.texts.push_back(tag);
  tags.numbers.insert(tag, number);
  return number;
}

bool CanKeepRouteTag(const QString& tag)
{
  if (tag.isEmpty())
    return true;
  cRouteTags& tags = RouteTags();
  const QMutexLocker locker(&tags.lock);
  return !tags.Full() || tags.numbers.contains(tag);
}

uint32_t LimitRouteTags(uint32_t limit)
{
  cRouteTags& tags = RouteTags();
  const QMutexLocker locker(&tags.lock);
  const uint32_t previous = tags.limit;
  tags.limit = std::min(limit, MaxRouteTags);
  return previous;
}

uint32_t CountRouteTags()
{
  cRouteTags& tags = RouteTags();
  const QMutexLocker locker(&tags.lock);
  return uint32_t(tags.texts.size() - 1);
}

QString RouteTagText(uint32_t number)
{
  if (number == 0)
    return QString();
  cRouteTags& tags = RouteTags();
  const QMutexLocker locker(&tags.lock);
  return number < tags.texts.size() ? tags.texts[number] : QString();
}

} // namespace ContactRefDetail

// By the objects' own comparison: the references of two boards read from one file
// are equal.
bool oContactRef::Equals(const oAny* other) const
{
  const oContactRef* reference = other ? other->ToContactRef() : nullptr;
  const auto same = [](const oAny* a, const oAny* b) { return a == b || (a && b && a->Equals(b)); };
  return reference && same(reference->m_element, m_element) && same(reference->m_contact, m_contact) &&
         reference->RouteTagNumber() == RouteTagNumber();
}

void oContactRef::Exchange(oAny* other)
{
  oContactRef* reference = other ? other->ToContactRef() : nullptr;
  if (!reference)
    return;
  oContact* previous = m_contact;
  std::swap(m_element, reference->m_element);
  std::swap(m_contact, reference->m_contact);
  const uint32_t tag = RouteTagNumber();
  SetRouteTagNumber(reference->RouteTagNumber());
  reference->SetRouteTagNumber(tag);
  // The live reference is this one: the contact it left lets go of it, the one it took
  // points back at it.
  if (previous && previous != m_contact && previous->GetContactRef() == this)
    previous->SetContactRef(nullptr);
  if (m_contact && Parent() && Parent()->ToSignal())
    m_contact->SetContactRef(this);
}

void oContactRef::SetContact(oContact* contact, const QString& routeTag)
{
  const uint32_t tag = ContactRefDetail::RouteTagNumber(routeTag);
  if (contact == m_contact && tag == RouteTagNumber())
    return;
  oSignal* signal = Parent() ? Parent()->ToSignal() : nullptr;
  if (signal)
    signal->RemoveFromGraph(this);
  oContact* previous = m_contact;
  ModifyObjectUndoable(this, [this, contact, tag, previous] {
    if (previous && previous->GetContactRef() == this)
      previous->SetContactRef(nullptr);
    m_contact = contact;
    SetRouteTagNumber(tag);
    if (contact)
      contact->SetContactRef(this);
  });
  if (signal)
    signal->AddToGraph(this);
}

int oContactRef::GetLayer() const
{
  if (!m_contact)
    return 0;
  return m_contact->ToSmd() ? m_contact->GetLayer() : 17;
}

bool oContactRef::ConnectsAt(int32_t x, int32_t y, int layer) const
{
  if (!m_contact)
    return false;
  int32_t cx, cy;
  m_contact->GetCenter(cx, cy);
  const int own = GetLayer();
  return cx == x && cy == y && (layer == own || layer == 19 || own == 17);
}

bool oContactRef::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (!visitor.Visit(this, transformation) || !m_contact)
    return true;
  cDrawingSettings* settings = GetDrawingSettings();
  oAny* saved = settings ? settings->currentObject : nullptr;
  if (settings)
    settings->currentObject = m_element;
  m_contact->Accept(visitor, transformation);
  if (settings)
    settings->currentObject = saved;
  return true;
}

namespace ContactRefDetail {
const char* const RouteNames[] = {"all", "any", nullptr};
} // namespace ContactRefDetail

void oContactRef::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  const QString routeTag = GetRouteTag();
  // The names as they stand, without a copy: a copy counts a reference in the name's block,
  // written to for each of the board's references.
  const QString none;
  writer << "<contactref" << XmlStringAttribute("element", m_element ? m_element->GetNameText() : none, QStringLiteral(""))
         << XmlStringAttribute("pad", m_contact ? m_contact->GetNameText() : none, QStringLiteral(""))
         << XmlEnumAttributeFromTable("route", routeTag.isEmpty() ? 0 : 1, ContactRefDetail::RouteNames, 0)
         << XmlStringAttribute("routetag", routeTag, QStringLiteral("")) << "/>\n";
}

oContactRef* ReadXmlContactRef(cXmlReadContext& reader, oAny* owner)
{
  auto* reference = new oContactRef(owner);
  QString elementName, padName, tag;
  int route = -1;
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    if (IsXmlName(name, "element")) {
      valid = ParseXmlObjectName(value, elementName, ncmPlain);
      // The element's bucket is far in memory on a large board: fetching it overlaps
      // reading the other attributes.
      if (valid)
        reader.PrefetchElement(elementName);
    } else if (IsXmlName(name, "pad"))
      valid = ParseXmlObjectName(value, padName, ncmPlain);
    else if (IsXmlName(name, "route"))
      valid = ParseXmlEnum(value, ContactRefDetail::RouteNames, route);
    else if (IsXmlName(name, "routetag"))
      tag = value;
    else
      return false;
    return true;
  });
  if (route == 1 && tag.isEmpty())
    tag = QStringLiteral("?");
  else if (route == 0)
    tag.clear();
  if (!ContactRefDetail::CanKeepRouteTag(tag)) {
    reader.AddXmlWarning(TR("Too many distinct route tags: the route tag '%1' of contact '%2' of element '%3' is left out")
                           .arg(tag, padName, elementName));
    tag.clear();
  }
  // The element is looked up before the rest of the tag is read: the contacts its record
  // lists may lie in the next cache line, and fetching it overlaps the reader's work.
  const cXmlReadElement* found = elementName.isEmpty() ? nullptr : reader.FindElement(elementName);
  if (found)
    __builtin_prefetch(reinterpret_cast<const char*>(found) + 64);
  reader.SkipXmlElement();
  if (reader.hasError()) {
    delete reference;
    return nullptr;
  }
  oElement* element = nullptr;
  oContact* contact = nullptr;
  if (elementName.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("element"));
  } else if (padName.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("pad"));
  } else {
    element = found ? found->element : nullptr;
    if (!element) {
      reader.ReportXmlUndefinedReference(QStringLiteral("element"), elementName);
    } else {
      // The contacts listed when the element was read are its own while no placed
      // package has been let go since; the walk of its package is for one placed anew.
      if (found->stamp == oElement::GetPlacedPackageReplacements()) {
        contact = reader.FindElementContact(*found, padName);
      } else {
        contact = element->FindContact(padName);
      }
      if (!contact)
        reader.ReportXmlUndefinedReference(QStringLiteral("pad"), padName);
    }
  }
  if (!contact) {
    delete reference;
    return nullptr;
  }
  reference->Set(element, contact, tag);
  if (oSignal* signal = owner ? owner->ToSignal() : nullptr) {
    // The contacts of the file's elements point back at the last reference a signal
    // took them with, so the contact itself tells which signal named it last.
    const oAny* taken = contact->GetContactRef();
    const oAny* recorded = taken ? taken->Parent() : nullptr;
    if (recorded == signal) {
      delete reference;
      return nullptr;
    }
    if (recorded)
      reader.AddXmlWarning(TR("Contact '%1' of element '%2' is connected to several signals: '%3' and '%4'")
                             .arg(padName, elementName, recorded->GetName(), signal->GetName()));
  }
  if (owner)
    owner->Insert(reference);
  return reference;
}

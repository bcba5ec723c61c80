#include "model/o_signal.h"

#include "UI/Inspector/PropertySet.h"
#include "checks/connectivitygraph.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "model/namecheck.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"

namespace SignalGraphDetail {
// Set while a signal makes a copy that gets children of its own: the duplicate made
// for it must not share the source's graph, or the copied children would enter it.
bool nextCopyGetsOwnGraph = false;

class cOwnGraphScope
{
public:
  cOwnGraphScope() { nextCopyGetsOwnGraph = true; }
  ~cOwnGraphScope() { nextCopyGetsOwnGraph = false; }
  cOwnGraphScope(const cOwnGraphScope&) = delete;
  cOwnGraphScope& operator=(const cOwnGraphScope&) = delete;
};

oContact* ReferencedContact(const oAny* child)
{
  const oContactRef* reference = child->ToContactRef();
  return reference ? reference->GetContact() : nullptr;
}

const char* const AirwiresHiddenNames[] = {"no", "yes", nullptr};
} // namespace SignalGraphDetail

using SignalGraphDetail::ReferencedContact;

oSignal::oSignal(oAny* owner) : oBounded(owner), m_graph(std::make_shared<cConnectivityGraph>()) {}

oSignal::~oSignal() = default;

// ---- Copies ----

oAny* oSignal::Duplicate() const
{
  oSignal* copy = new oSignal(*this);
  if (SignalGraphDetail::nextCopyGetsOwnGraph) {
    SignalGraphDetail::nextCopyGetsOwnGraph = false;
    copy->m_graph = std::make_shared<cConnectivityGraph>();
  }
  return copy;
}

oAny* oSignal::DuplicateTree() const
{
  SignalGraphDetail::cOwnGraphScope scope;
  return oStructured::DuplicateTree();
}

oAny* oSignal::CopyTo(const cTransformation& transformation) const
{
  SignalGraphDetail::cOwnGraphScope scope;
  return oStructured::CopyTo(transformation);
}

bool oSignal::Equals(const oAny* other) const
{
  const oSignal* signal = other ? other->ToSignal() : nullptr;
  return signal && signal->name == name && signal->netClass == netClass && signal->airwiresHidden == airwiresHidden &&
         oStructured::Equals(other);
}

void oSignal::Exchange(oAny* other)
{
  oSignal* signal = other ? other->ToSignal() : nullptr;
  if (!signal || signal == this)
    return;
  const oSignal saved(*this);
  const auto assign = [](oSignal& target, const oSignal& source) {
    target.oAny::operator=(source);
    target.ShareChildrenOf(source);
    target.CopyBoxOf(source);
    target.name = source.name;
    target.netClass = source.netClass;
    target.airwiresHidden = source.airwiresHidden;
    target.m_graph = source.m_graph;
  };
  assign(*this, *signal);
  assign(*signal, saved);
}

// ---- Children ----

void oSignal::Insert(oAny* object, oAny* before)
{
  if (oContact* contact = ReferencedContact(object))
    contact->SetContactRef(object);
  m_graph->AddObject(object);
  oBounded::Insert(object, before);
}

oAny* oSignal::Take(oAny* object)
{
  m_graph->RemoveObject(object);
  if (oContact* contact = ReferencedContact(object))
    if (contact->GetContactRef() == object)
      contact->SetContactRef(nullptr);
  return oBounded::Take(object);
}

void oSignal::LinkContactRefs()
{
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oContact* contact = ReferencedContact(child))
      contact->SetContactRef(child);
}

void oSignal::UnlinkContactRefs()
{
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oContact* contact = ReferencedContact(child))
      if (contact->GetContactRef() == child)
        contact->SetContactRef(nullptr);
}

bool oSignal::HasContactRefs() const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToContactRef())
      return true;
  return false;
}

int oSignal::GetIndex() const
{
  const oBoard* board = GetBoard();
  if (!board)
    return 0;
  int index = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next()) {
    ++index;
    if (signal == this)
      return index;
  }
  return 0;
}

bool oSignal::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (visitor.Visit(this, transformation))
    oMultiple::Accept(visitor, transformation);
  return true;
}

bool oSignal::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                          uint8_t& outFlag)
{
  bool any = false;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next()) {
    if (child->ToPolygon())
      continue;
    const cLayerSet own = layers;
    any |= child->MarkAtPoint(x, y, own, selectedOnly, options, outFlag);
  }
  if (any)
    SetFlags(ofMarkedInside);
  return any;
}

// ---- Graph ----

void oSignal::AddToGraph(const oAny* object)
{
  m_graph->AddObject(object);
}

bool oSignal::RemoveFromGraph(const oAny* object)
{
  return m_graph->RemoveObject(object);
}

void oSignal::RebuildGraph()
{
  m_graph->Reset();
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    m_graph->AddObject(child);
}

bool oSignal::HasAirwireEndAt(int32_t x, int32_t y) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oWire* wire = child->ToWire();
    if (wire && wire->IsAirWire() && wire->GetEndAt(x, y) >= 0)
      return true;
  }
  return false;
}

int oSignal::WireChanged(oWire* wire)
{
  return m_graph->ObjectChanged(wire) ? 1 : 0;
}

// ---- Properties ----

bool oSignal::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkClass:
  case pkName: {
    // Beside a schematic the net check reserves ":" in signal names, so a name that
    // holds one is the hierarchical name of a net inside a module instance.
    oDrawing* partner = const_cast<oSignal*>(this)->GetPartnerDrawing(nullptr);
    return !(partner && partner->GetSchematic()) || !name.contains(QLatin1Char(':'));
  }
  case pkAirwiresHidden:
    return true;
  default:
    return Parent() ? Parent()->CanChangeProperty(kind) : false;
  }
}

void oSignal::ChangeName(const QString& text)
{
  if (text == name)
    return;
  cProjectEvent event(peSignalRenamed, this);
  event.text1 = name;
  event.text2 = text;
  ModifyObjectUndoable(this, [this, text] { SetName(text); });
  HandleEvent(event);
}

void oSignal::ChangeNetClass(int value)
{
  if (value == netClass)
    return;
  ModifyObjectUndoable(this, [this, value] { netClass = uint8_t(value); });
  cProjectEvent event(peNetClassChanged, this);
  HandleEvent(event);
}

void oSignal::SetAirwiresHidden(bool on)
{
  ChangeFieldUndoable(this, airwiresHidden, on);
}

bool oSignal::ApplyPaintRoller(cPropertySet& record)
{
  bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkAirwiresHidden))
    SetAirwiresHidden(record.airwiresHidden);
  if (record.Take(pkClass))
    ChangeNetClass(record.netClass);
  if (record.Take(pkName)) {
    const QString newName = record.name;
    oAny* owner = Parent();
    if (!owner || owner->AcceptsChild(this, newName)) {
      ChangeName(newName);
    } else {
      // Merging into another signal is the NAME command's dialogue; the paint roller
      // only reports that the name is taken.
      ShowError(TR("Signal name '%1' already exists!\nUse the NAME command to combine signals.").arg(newName));
      result = false;
    }
  }
  return result;
}

QString oSignal::GetInfoText()
{
  QString className;
  if (const oDrawing* drawing = GetOwnerDrawing())
    if (const cDesignRules* rules = drawing->GetDesignRules())
      if (netClass < rules->GetNetClassCount())
        className = rules->GetNetClassConst(netClass)->GetName();
  return TR("Signal: ") + name + TR(", Class: %1 %2").arg(netClass).arg(className);
}

void oSignal::GetProperties(cPropertySet& record) const
{
  record.name = name;
  record.airwiresHidden = airwiresHidden;
  record.netClass = netClass;
  for (int kind : {pkName, pkAirwiresHidden, pkClass})
    record.Mark(kind);
}

cLayerSet oSignal::GetSupportedProperties() const
{
  return cLayerSet{pkName, pkAirwiresHidden, pkClass, cLayerSet::BSEND};
}

cLayerSet oSignal::GetContextCommands() const
{
  // NAME, RATSNEST, RIPUP, SHOW.
  return cLayerSet{87, 117, 126, 134, cLayerSet::BSEND};
}

// ---- Merging ----

bool oSignal::MergeFrom(oSignal* other)
{
  cProjectEvent suspend(peSuspendAnnotation, this);
  HandleEvent(suspend);
  bool merged = false;
  QString otherName;
  if (other && other != this) {
    otherName = other->name;
    for (cObjectListIterator it(other->ChildList()); oAny* child = it.Current(); it.Next())
      MoveTo(child, this, true);
    if (oAny* owner = other->Parent())
      owner->RemoveChild(other, false);
    NotifyChanged(nullptr);
    merged = true;
  }
  cProjectEvent resume(peResumeAnnotation, this);
  HandleEvent(resume);
  if (merged) {
    cProjectEvent event(peSignalsMerged, this);
    event.text1 = otherName;
    event.text2 = name;
    HandleEvent(event);
  }
  return merged;
}

// ---- XML ----

void oSignal::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<signal" << XmlStringAttribute("name", name, QStringLiteral(""))
         << XmlIntAttributeDefault("class", netClass, 0)
         << XmlEnumAttributeFromTable("airwireshidden", airwiresHidden ? 1 : 0,
                                      SignalGraphDetail::AirwiresHiddenNames, 0)
         << ">\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    child->WriteXml(writer);
  writer << "</signal>\n";
}

oSignal* oSignal::ReadXmlSignal(cXmlReadContext& reader, oAny* board)
{
  auto* signal = new oSignal(board);
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("name")) {
      QString text;
      valid = ParseXmlName(value, text, ncmPlain);
      if (valid)
        signal->SetName(text);
    } else if (attribute == QLatin1String("class")) {
      int number = 0;
      valid = ParseXmlInt(value, number) && number >= 0 && number <= 15;
      if (valid)
        signal->netClass = uint8_t(number);
    } else if (attribute == QLatin1String("airwireshidden")) {
      bool on = false;
      valid = ParseXmlBool(value, on);
      if (valid)
        signal->airwiresHidden = on;
    } else {
      return false;
    }
    return true;
  });
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("wire"))
      oWire::ReadXmlWire(reader, signal);
    else if (tag == QLatin1String("via"))
      ReadXmlVia(reader, signal);
    else if (tag == QLatin1String("contactref"))
      ReadXmlContactRef(reader, signal);
    else if (tag == QLatin1String("polygon"))
      ReadXmlPolygon(reader, signal);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  if (reader.hasError()) {
    delete signal;
    return nullptr;
  }
  QHash<QString, oAny*>& signalList = reader.GetNameTable(xntSignals);
  if (signal->name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    delete signal;
    return nullptr;
  }
  if (signalList.contains(signal->name)) {
    reader.ReportXmlRedefinition(signal->name);
    delete signal;
    return nullptr;
  }
  if (board)
    board->Insert(signal);
  signalList.insert(signal->name, signal);
  return signal;
}

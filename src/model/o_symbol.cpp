#include "model/o_symbol.h"

#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_librar.h"
#include "model/o_pin.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"

namespace SymbolDetail {

// The area shown around the origin of an empty symbol being edited: 3 by 2.4 inches.
constexpr int32_t EmptyEditHalfWidth = 12192000;
constexpr int32_t EmptyEditHalfHeight = 9753600;

template <class Function>
oAny* FindChild(const oSymbol& symbol, Function matches)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(symbol.GetChildren())); oAny* child = it.Current(); it.Next())
    if (matches(child))
      return child;
  return nullptr;
}

} // namespace SymbolDetail

bool oSymbol::AcceptsChild(const oAny* object, const QString& name) const
{
  if (!object->ToPin())
    return true;
  const oAny* existing = FindPin(name);
  return !existing || existing == object;
}

bool oSymbol::Equals(const oAny* other) const
{
  return other && other->ToSymbol() && oLibraryAsset::Equals(other);
}

bool oSymbol::IsSameAsset(const oAny* other) const
{
  return other && other->ToSymbol() && oLibraryAsset::IsSameAsset(other);
}

void oSymbol::Exchange(oAny* other)
{
  if (oSymbol* symbol = other ? other->ToSymbol() : nullptr)
    ExchangeAsset(*symbol);
}

cBox oSymbol::GetBoundingBox() const
{
  const cBox box = oMultiple::GetBoundingBox();
  return box.IsEmpty() ? GetEmptyBox(SymbolDetail::EmptyEditHalfWidth, SymbolDetail::EmptyEditHalfHeight) : box;
}

bool oSymbol::ContainsObject(const oAny* object, bool direct) const
{
  if (object->ToPin())
    return oAny::ContainsObject(object, direct);
  return oLibraryAsset::ContainsObject(object, direct);
}

void oSymbol::WriteXml(cXmlWriter& writer) const
{
  WriteXmlElement(writer, "symbol", xoSymbolUrns);
}

oPin* oSymbol::FindPin(const QString& name) const
{
  oAny* pin = SymbolDetail::FindChild(*this, [&](oAny* child) { return child->ToPin() && child->GetName() == name; });
  return pin ? pin->ToPin() : nullptr;
}

oPin* oSymbol::FindPinAt(int32_t x, int32_t y) const
{
  oAny* pin = SymbolDetail::FindChild(*this, [&](oAny* child) {
    int32_t px = 0, py = 0;
    if (child->ToPin())
      child->GetCenter(px, py);
    return child->ToPin() && px == x && py == y;
  });
  return pin ? pin->ToPin() : nullptr;
}

oPin* oSymbol::FindMatchingPin(const oPin* pin, bool byName) const
{
  if (byName)
    return FindPin(pin->GetName());
  int32_t x = 0, y = 0;
  pin->GetCenter(x, y);
  return FindPinAt(x, y);
}

QHash<QString, QString> oSymbol::MapPinNames(const oSymbol* other, bool byName) const
{
  QHash<QString, QString> names;
  SymbolDetail::FindChild(*this, [&](oAny* child) {
    if (const oPin* pin = child->ToPin()) {
      const oPin* match = other->FindMatchingPin(pin, byName);
      names.insert(pin->GetName(), match ? match->GetName() : QString());
    }
    return false;
  });
  return names;
}

int oSymbol::DeleteChild(oAny* child, int single, bool)
{
  const bool connected = child->ToPin() && ContainsObject(child, false);
  return DeleteChildUnlessUsed(child, single != 0, connected,
                               TR("Can't delete pin '%1' because it is connected to a pad!").arg(child->GetName()),
                               TR("\n\nClick OK to skip deleting this pin,\nCancel to cancel deleting the group."));
}

oAny* oSymbol::FindObjectByName(const QString& name, QString& message)
{
  oPin* pin = FindPin(name);
  if (!pin)
    message = TR("Unknown pin: %1").arg(name);
  return pin;
}

QString oSymbol::FindObjectsByPattern(const QString& pattern, oContainer* container)
{
  return SelectChildrenByPattern(
    GetChildren(), [](oAny* child) { return child->ToPin() != nullptr; }, pattern, container,
    TR("%1: Pins: %2 (%3)"));
}

QList<oPin*> oSymbol::GetPins() const
{
  QList<oPin*> pins;
  SymbolDetail::FindChild(*this, [&](oAny* child) {
    if (oPin* pin = child->ToPin())
      pins << pin;
    return false;
  });
  return pins;
}

int oSymbol::CountPins() const
{
  int count = 0;
  SymbolDetail::FindChild(*this, [&](oAny* child) {
    count += child->ToPin() ? 1 : 0;
    return false;
  });
  return count;
}

bool oSymbol::HasText(const QString& text, Qt::CaseSensitivity sensitivity) const
{
  return SymbolDetail::FindChild(*this, [&](oAny* child) {
    return child->ToText() && child->GetValue().compare(text, sensitivity) == 0;
  });
}

bool oSymbol::HasXrefText() const
{
  return FindText(QStringLiteral(">XREF")) != nullptr;
}

oSymbol* oSymbol::CopyIntoLibrary(oLibrary* library, oAny* before, bool keepUrn) const
{
  oSymbol* existing = library->FindSymbol(GetName());
  if (existing && existing->Equals(this))
    return existing;
  return oLibraryAsset::CopyIntoLibrary(library, before, keepUrn)->ToSymbol();
}

cXmlChildReaders& oSymbol::ChildReaders()
{
  static cXmlChildReaders readers = [] {
    cXmlChildReaders table;
    table.Register(QStringLiteral("wire"), [](cXmlReadContext& reader, oAny* owner) { oWire::ReadXmlWire(reader, owner); });
    table.Register(QStringLiteral("text"), ReadXmlText);
    table.Register(QStringLiteral("pin"), ReadXmlPin);
    table.Register(QStringLiteral("circle"), ReadXmlCircle);
    table.Register(QStringLiteral("rectangle"), ReadXmlRectangle);
    table.Register(QStringLiteral("frame"), ReadXmlFrame);
    table.Register(QStringLiteral("dimension"), ReadXmlDimension);
    table.Register(QStringLiteral("polygon"), [](cXmlReadContext& reader, oAny* owner) { ReadXmlPolygon(reader, owner); });
    return table;
  }();
  return readers;
}

const QStringList& oSymbol::ChildTags()
{
  static const QStringList tags{"wire", "pin", "text", "circle", "rectangle", "polygon", "frame", "dimension"};
  return tags;
}

void ReadXmlSymbol(cXmlReadContext& reader, oLibrary* library)
{
  reader.GetNameTable(xntPins).clear();
  auto* symbol = new oSymbol(library);
  if (!symbol->ReadXmlContent(reader, oSymbol::ChildReaders(), oSymbol::ChildTags())) {
    delete symbol;
    return;
  }
  if (symbol->GetName().isEmpty())
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  else if (library->FindSymbol(symbol->GetName()))
    reader.ReportXmlRedefinition(symbol->GetName());
  if (reader.hasError()) {
    delete symbol;
    return;
  }
  library->Insert(symbol);
  QHash<QString, oAny*>& pins = reader.GetNameTable(xntPins);
  reader.SetObjectNameTable(xntPins, symbol, pins);
  pins.clear();
}


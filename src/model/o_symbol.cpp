/*
 * Lets a symbol find, list and match its pins, and reads, writes and copies the symbol as a
 * library asset. The searches and counts on pins run through one helper that walks the children
 * until its callback returns true; callbacks that collect return false so that they see each
 * child. Pins are matched between two symbols by name or by exact position.
 */
#include "model/o_symbol.h"

#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "model/o_librar.h"
#include "model/o_pin.h"
#include "model/o_text.h"
#include "model/parsexml.h"

namespace SymbolDetail {

// The area shown around the origin of an empty symbol being edited: 3 by 2.4 inches.
constexpr int32_t EmptyEditHalfWidth = 12192000;
constexpr int32_t EmptyEditHalfHeight = 9753600;

// Returns the first child, in list order, that the callback accepts, or null. The const_cast
// serves the iterator, which takes a non-const list; callbacks must not add or remove children
// during the walk.
template <class Function>
oAny* FindChild(const oSymbol& symbol, Function matches)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(symbol.GetChildren())); oAny* child = it.Current(); it.Next())
    if (matches(child))
      return child;
  return nullptr;
}

} // namespace SymbolDetail

// An empty symbol reports a fixed area, so an empty result cannot be used to tell that it has no
// content.
cBox oSymbol::GetBoundingBox() const
{
  const cBox box = oMultiple::GetBoundingBox();
  return box.IsEmpty() ? GetEmptyBox(SymbolDetail::EmptyEditHalfWidth, SymbolDetail::EmptyEditHalfHeight) : box;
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
  // Both tests for a pin are needed: px and py stay 0 for other children, which would otherwise
  // match a search at the origin.
  oAny* pin = SymbolDetail::FindChild(*this, [&](oAny* child) {
    int32_t px = 0, py = 0;
    if (child->ToPin())
      child->GetCenter(px, py);
    return child->ToPin() && px == x && py == y;
  });
  return pin ? pin->ToPin() : nullptr;
}

// The pin must not be null; it usually belongs to another symbol, and the search runs in this one.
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
      // A pin without counterpart gets an entry with a null string, so callers can tell it from a
      // name that is not in this symbol. If two pins share a name, the later one replaces the
      // entry.
      names.insert(pin->GetName(), match ? match->GetName() : QString());
    }
    return false;
  });
  return names;
}

bool oSymbol::IsNamedChild(const oAny* object) const
{
  return object->ToPin() != nullptr;
}

oAny* oSymbol::FindNamedChild(const QString& name) const
{
  return FindPin(name);
}

int oSymbol::DeleteChild(oAny* child, int single, bool)
{
  return DeleteNamedChild(child, single, TR("Can't delete pin '%1' because it is connected to a pad!"),
                          TR("\n\nClick OK to skip deleting this pin,\nCancel to cancel deleting the group."));
}

oAny* oSymbol::FindObjectByName(const QString& name, QString& message)
{
  return LookUpNamedChild(name, message, TR("Unknown pin: %1"));
}

QString oSymbol::FindObjectsByPattern(const QString& pattern, oContainer* container)
{
  return SelectNamedChildren(pattern, container, TR("%1: Pins: %2 (%3)"));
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

// The whole value must be equal; a text that merely contains the wanted string does not count.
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

// An equal symbol of the same name is reused, and then before and keepUrn have no effect. One that
// differs is left to the base class, as is a missing one.
oSymbol* oSymbol::CopyIntoLibrary(oLibrary* library, oAny* before, bool keepUrn) const
{
  oSymbol* existing = library->FindSymbol(GetName());
  if (existing && existing->Equals(this))
    return existing;
  return oLibraryAsset::CopyIntoLibrary(library, before, keepUrn)->ToSymbol();
}

cXmlChildReaders& oSymbol::ChildReaders()
{
  // Built once, on the first call, from a copy of the drawing's readers, so adding the pin reader
  // leaves the drawing's own table unchanged.
  static cXmlChildReaders readers = [] {
    cXmlChildReaders table = DrawingChildReaders();
    table.Register(QStringLiteral("pin"), ReadXmlPin);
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
  // Nothing is inserted when the reader returns null; otherwise the finished symbol goes into the
  // library.
  if (oLibraryAsset* symbol = oLibraryAsset::ReadXmlAsset(
        reader, new oSymbol(library), oSymbol::ChildReaders(), oSymbol::ChildTags(), xntPins,
        [library](const QString& name) { return library->FindSymbol(name) != nullptr; }))
    library->Insert(symbol);
}


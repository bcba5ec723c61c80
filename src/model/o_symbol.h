// Symbols: the schematic drawing of a component or of one of its gates, with the pins
// where nets connect, as a library asset.
#pragma once

#include "model/o_libraryasset.h"

#include <QString>

class cXmlReadContext;

class oSymbol : public oLibraryAsset
{
public:
  explicit oSymbol(oAny* owner = nullptr) : oLibraryAsset(owner) {}
  oSymbol(const oSymbol& other) = default;

  KELVO_OBJECT_CAST(Symbol)

  // A second pin of one name is refused.
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  oAny* Duplicate() const override { return new oSymbol(*this); }
  bool Equals(const oAny* other) const override;
  bool IsSameAsset(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetFileExtension() const override { return QStringLiteral(".sym"); }
  // Computed afresh from the children on every call.
  cBox GetBoundingBox() const override;
  // Pins: whether a device of the library connects them, which the library answers;
  // anything else: whether a child holds it.
  bool ContainsObject(const oAny* object, bool direct) const override;
  QString GetTypeName() const override { return QStringLiteral("Symbol"); }
  void WriteXml(cXmlWriter& writer) const override;

  oAny* FindPin(const QString& name) const;
  oAny* FindPinAt(int32_t x, int32_t y) const;
  int CountPins() const;
  bool HasText(const QString& text, Qt::CaseSensitivity sensitivity) const;
  bool HasXrefText() const;
  // An equal symbol of the same name already in the library, or a new copy.
  oSymbol* CopyIntoLibrary(oLibrary* library, oAny* before, bool keepUrn) const;

  // The readers of the children of <symbol> by tag; those of pin register
  // themselves as they exist.
  static cXmlChildReaders& ChildReaders();
  // The tags of those children; other children are skipped with a warning.
  static const QStringList& ChildTags();
};

// Reads one <symbol> element into the library.
void ReadXmlSymbol(cXmlReadContext& reader, oLibrary* library);


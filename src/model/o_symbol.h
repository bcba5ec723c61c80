// Symbols: the schematic drawing of a component or of one of its gates, with the pins
// where nets connect, as a library asset.
#pragma once

#include "model/o_libraryasset.h"

#include <QHash>
#include <QList>
#include <QString>

class cXmlReadContext;

class oSymbol : public oLibraryAsset
{
public:
  explicit oSymbol(oAny* owner = nullptr) : oLibraryAsset(owner) {}
  oSymbol(const oSymbol& other) = default;

  KELVO_OBJECT_CAST(Symbol)

  oAny* Duplicate() const override { return new oSymbol(*this); }
  QString GetFileExtension() const override { return QStringLiteral(".sym"); }
  // Computed afresh from the children on every call.
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("Symbol"); }
  void WriteXml(cXmlWriter& writer) const override;

  // A connected pin is refused: alone with OK, in a group with the choice to cancel
  // the group's deletion (-2).
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  oAny* FindObjectByName(const QString& name, QString& message) override;
  QString FindObjectsByPattern(const QString& pattern, oContainer* container) override;

  // By full name, exactly.
  oPin* FindPin(const QString& name) const;
  oPin* FindPinAt(int32_t x, int32_t y) const;
  // The counterpart of a pin of another symbol: by name, or by position.
  oPin* FindMatchingPin(const oPin* pin, bool byName) const;
  // Each pin name of this symbol to its counterpart's name in the other, or to a null text.
  QHash<QString, QString> MapPinNames(const oSymbol* other, bool byName) const;
  int CountPins() const;
  // In child order.
  QList<oPin*> GetPins() const;
  bool HasText(const QString& text, Qt::CaseSensitivity sensitivity) const;
  bool HasXrefText() const;
  // An equal symbol of the same name already in the library, or a new copy.
  oSymbol* CopyIntoLibrary(oLibrary* library, oAny* before, bool keepUrn) const;

  // The readers of the children of <symbol> by tag.
  static cXmlChildReaders& ChildReaders();
  // The tags of those children; other children are skipped with a warning.
  static const QStringList& ChildTags();

protected:
  // The pins: a second pin of one name is refused.
  bool IsNamedChild(const oAny* object) const override;
  oAny* FindNamedChild(const QString& name) const override;
};

// Reads one <symbol> element into the library.
void ReadXmlSymbol(cXmlReadContext& reader, oLibrary* library);


// Packages (footprints): the pads and SMDs of a component with its drawing on the board
// layers, as a library asset. In a board's library each contact also knows the wires
// and polygons of the package that belong to its copper.
#pragma once

#include "model/o_libraryasset.h"

#include <QHash>
#include <QString>

class cXmlReadContext;
class oContact;

class oPackage : public oLibraryAsset
{
public:
  explicit oPackage(oAny* owner = nullptr) : oLibraryAsset(owner) {}
  oPackage(const oPackage& other) = default;

  KELVO_OBJECT_CAST(Package)

  oAny* Duplicate() const override { return new oPackage(*this); }
  // The owning library; for the package an element places, the library of the
  // element's package.
  oLibrary* GetLibrary() const override;
  QString GetFileExtension() const override { return QStringLiteral(".fpt"); }
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  QString GetTypeName() const override { return QStringLiteral("Package"); }
  bool IsOnLayer(int layer) const override;
  void WriteXml(cXmlWriter& writer) const override;
  // A pad connected to a pin is refused: alone with OK, in a group with the choice to
  // cancel the group's deletion (-2).
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  oAny* FindObjectByName(const QString& name, QString& message) override;
  QString FindObjectsByPattern(const QString& pattern, oContainer* container) override;
  // Wires drawn through a pad or SMD centre stay apart there on its copper layers.
  void CollectOptimizeEnds(cPointTable& table, const cLayerSet& layers) override;
  // The first contact centred exactly at the point: any pad, or an SMD on one of the layers.
  virtual oContact* FindContactAt(int32_t x, int32_t y, const cLayerSet& layers) const;

  // ---- contacts ----
  oContact* FindContact(const QString& name) const;
  int CountContacts() const;
  bool HasContacts() const;
  bool HasOnlySmds() const;
  // A ball-grid array: SMDs only, at least 6 distinct x and y values each, the two
  // counts at most 5 apart, and at least half of the grid's places taken.
  bool IsBga() const;
  bool HasText(const QString& text, Qt::CaseSensitivity sensitivity) const;
  // The counterpart of a contact of another package: by name, or by centre and layer.
  oContact* FindMatchingContact(const oContact* contact, bool byName) const;
  // Each contact name of this package to its counterpart's name in the other, or to a
  // null text.
  QHash<QString, QString> MapContactNames(const oPackage* other, bool byName) const;

  // ---- copies ----
  // The package in the embedded library of the board or schematic that stands for this
  // package's library: an equal one already there, or a new copy.
  oPackage* CopyIntoDrawing(oAny* container, oAny* before) const;
  oPackage* CopyIntoLibrary(oLibrary* library, oAny* before) const;

  // ---- copper of board packages ----
  // The flag of a wire or polygon attached to a contact: the contact draws it as part of
  // its own shape.
  static constexpr uint32_t ContactCopperFlag = 0x10000;
  // Attaches to each contact the copper wires that reach its centre, directly or
  // through a chain of wires, and the first polygon of each layer over its centre, and
  // marks them with ContactCopperFlag.
  void UpdateConnectedCopper();
  // Attaches every wire of the layer not yet taken that continues the chain at the point.
  void FollowWireChain(oContact* contact, int32_t x, int32_t y, int layer);

  // The readers of the children of <package> by tag.
  static cXmlChildReaders& ChildReaders();
  // The tags of those children; other children are skipped with a warning.
  static const QStringList& ChildTags();

protected:
  // The contacts: a second pad or SMD of one name is refused.
  bool IsNamedChild(const oAny* object) const override;
  oAny* FindNamedChild(const QString& name) const override;
};

// Reads one <package> element into the library.
void ReadXmlPackage(cXmlReadContext& reader, oLibrary* library);


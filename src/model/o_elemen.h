// Elements: a package placed on a board. The element names a package of one of the
// board's libraries and keeps a private copy of it, the placed package, in board
// coordinates: its contacts are what the signals refer to. Its children are its
// attributes.
#pragma once

#include "model/o_multip.h"

#include <QString>

#include <memory>
#include <vector>

class cDrawingSettings;
class cXmlReadContext;
class oAttribute;
class oPart;
class oSchematic;
class oText;
class oVariant;

// While an unpopulated element is drawn or visited, the layers of what is not fitted
// (silkscreen, names, values, glue, documentation, cream) are hidden; output devices
// hide only the cream. Either way the element is the drawing's current object meanwhile.
class UnpopulatedLayerGuard
{
public:
  UnpopulatedLayerGuard(const oElement* element, cDrawingSettings* settings, int mode);
  ~UnpopulatedLayerGuard();
  UnpopulatedLayerGuard(const UnpopulatedLayerGuard&) = delete;
  UnpopulatedLayerGuard& operator=(const UnpopulatedLayerGuard&) = delete;

  // The layers hidden for a device or visitor of the mode (3: output devices).
  static cLayerSet GetSuppressedLayers(int mode);

private:
  cDrawingSettings* m_settings;
  oAny* m_savedObject = nullptr;
  bool m_suppressing = false;
  uint8_t m_savedFlags[256];
};

class oElement : public oBounded
{
public:
  explicit oElement(oAny* owner = nullptr) : oBounded(owner) {}
  // Shares the package, the placed package and the attributes with the source.
  oElement(const oElement& other) = default;
  oElement& operator=(const oElement& other);

  KELVO_OBJECT_CAST(Element)

  // ---- oAny ----
  // The origin layer: 23, or 24 when mirrored.
  int GetDisplayLayer() const override;
  QString GetName() const override { return m_name; }
  // The name without a copy, for the writers of the many references to it.
  const QString& GetNameText() const { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  cRotation GetRotation() const override { return m_rotation; }
  QString GetValue() const override { return m_value; }
  bool CanChangeProperty(int kind) const override;
  // Leaves every group whose name is not listed; never joins one.
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  // Undoable; the partner part is told (events 6 and 7).
  void ChangeName(const QString& name) override;
  void ChangeValue(const QString& value) override;
  void ChangePopulate(bool on) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  // The last attribute going leaves the element on its board.
  void RemoveChild(oAny* child, bool keepEmptyOwner = false) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  // The plus at the origin (a diagonal cross when locked), a tenth of the box's smaller
  // side, between 0.254 and 1.016 mm.
  void DrawOriginCross(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation);
  // Draws the object with the layers of an unpopulated element hidden.
  void DrawInPopulateState(AnyPlotDevice& device, const cDrawingSettings* settings, oAny* object,
                           const cTransformation& transformation);
  // Variants are no children of elements any more: one offered is refused.
  void Add(oAny* child, oAny* before = nullptr) override;
  oAny* Duplicate() const override { return new oElement(*this); }
  // The copy binds the same package and so gets a placed package of its own.
  oAny* CopyTo(const cTransformation& transformation) const override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  // The placed package's extent; groups measure their elements by it.
  cBox GetExtent() const override;
  QString GetInfoText() override;
  // NAME, VALUE, the element's own attributes, then the board's.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  // NAME and VALUE are the element's own; other names come from its attribute texts
  // (unless skipped), then from its owner.
  QString GetAttributeValue(const QString& name, bool skipOwnAttributes) const override;
  // With the read-only texts of the package, 3D package, libraries and partner part.
  // Brief: the placement, name, value, lock, populate flag, package version and groups
  // only, without the library texts and the partner part.
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  void GetLibraryProperties(PrimitiveAttributeValues& record, bool brief) const;
  void GetTransformation(cTransformation& transformation) const override;
  bool IsLocked() const override { return m_locked; }
  bool SetLocked(bool on) override;
  bool ContainsObject(const oAny* object, bool direct) const override;
  void TransformUndoable(const cTransformation& transformation, bool keep) override;
  QString GetTypeName() const override { return QStringLiteral("Element"); }
  void GetCenter(int32_t& x, int32_t& y) const override { x = m_x, y = m_y; }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  // An element is picked by its origin.
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  // An area takes the element by its origin; its attributes count as well.
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  // Marks the element and, in its signals, what lies at its contacts and at the ends of
  // the wires attached to them.
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  uint32_t GetPickMask() const override { return 12417; }
  bool RepositionAttributes() override;
  // Builds the attributes from the placeholders once, when the element first enters a
  // drawing.
  oAny* AfterInserted() override;
  bool Transform(const cTransformation* transformation) override;
  bool IsOnLayer(int layer) const override;
  void WriteXml(cXmlWriter& writer) const override;
  // The visitor sees the element first and decides whether to enter it; the origin
  // cross follows as two wires for visitors that take generated objects.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // A marked element takes its children and its library objects into the copy.
  void SelectContents() override;

  // ---- Placement and binding, without undo ----
  // Everything a command creating an element gives it; the placed package is built.
  void Set(int32_t x, int32_t y, cRotation rotation, const QString& name, const QString& value, oPackage* package,
           oPackage3d* package3d, const QString& override3dUrn = QString(), const QString& overrideUrn = QString());
  void SetPosition(int32_t x, int32_t y) { m_x = x, m_y = y; }
  void SetRotation(cRotation rotation) { m_rotation = rotation; }
  void SetValue(const QString& value) { m_value = value; }
  void SetPopulate(bool on) { m_populate = on; }
  bool GetPopulate() const { return m_populate; }
  // Binds the package and builds the placed package.
  void ApplyPackage(oPackage* package);
  void ApplyPackage3d(oPackage3d* package);
  // Sets the lock of the element and of every attribute.
  void ApplyLocked(bool on);
  // A fresh copy of the package in the element's placement.
  void RebuildPlacedPackage();
  void ReleasePlacedPackage();
  // How often an element anywhere has had its placed package replaced or let go; a
  // package placed where there was none does not count.
  static uint64_t GetPlacedPackageReplacements();
  void TransformPlacedPackage(const cTransformation& transformation);
  // Each contact of the placed package where the library package and the placement put it.
  void UpdateContactPositions();
  // The links of a pasted copy, set without undo.
  void SetPackageLink(oPackage* package) { m_package = package; }
  void SetPackage3dLink(oPackage3d* package) { m_package3d = package; }

  // ---- Undoable changes ----
  void SetPackage(oPackage* package);
  void SetPackage3d(oPackage3d* package);
  // Nothing for a locked element unless the lock override is raised.
  void TransformWithUndo(const cTransformation& transformation);
  void SetOverridePackage3dUrn(const QString& urn);
  void SetOverridePackageUrn(const QString& urn);
  void SetOverrideLocallyModified(bool on);
  QString GetOverridePackage3dUrn() const { return m_override3dUrn; }
  QString GetOverridePackageUrn() const { return m_overrideUrn; }
  bool IsOverrideLocallyModified() const { return m_overrideLocallyModified; }

  // ---- Queries ----
  oPackage* GetPackage() const { return m_package; }
  oPackage3d* GetPackage3d() const { return m_package3d; }
  oPackage* GetPlacedPackage() const { return m_placed.get(); }
  oLibrary* GetLibrary() const;
  // The override 3D package URN names another asset than the 3D package's URN.
  bool UsesCustom3dPackage() const;
  // Clears the override URNs and the locally-modified mark, with undo.
  void ClearOverrides();
  // The pads and SMDs of the placed package, in package order.
  std::vector<oAny*> GetContacts() const;
  // The first of them with the name, without gathering the others; a file's signals ask
  // for every pad of the board by name while it loads.
  oContact* FindContact(const QString& name) const;
  // Where a contact of the element lies on the board.
  void GetPlacedCenter(const oAny* contact, int32_t& x, int32_t& y) const;
  // Whether a signal of the element's board refers to one of its contacts.
  bool HasContactRefs() const;
  // The part of the element's name in the schematic of its own drawing, or else of the
  // partner drawing; null when there is none.
  oPart* FindPartnerPart() const;
  // The column number and row letter of the drawing frame field that holds the element,
  // both 0 when there is none.
  void GetFrameCell(int& column, char& row) const;
  bool AreAttributesApplied() const { return m_attributesApplied; }
  void SetAttributesApplied(bool on) { m_attributesApplied = on; }

  // ---- Attributes ----
  oAttribute* FindAttribute(const QString& name, bool skipReserved) const;
  // Changes every attribute of the name, or adds a hidden one at the origin and one at
  // each placeholder of the name.
  void SetAttribute(const QString& name, const QString& value);
  void AddAttributeFromText(const oText* placeholder, int display, const QString& name, const QString& value);
  void AddPlaceholderAttributes(const QString& name, const QString& value);
  bool PackageHasPlaceholder(const QString& name) const;
  void RemoveReservedAttributes();
  // A hidden attribute text for each attribute of the part (for the variant entry's
  // technology when given) at the element's origin, in the drawing's text defaults.
  static void CreateAttributesFromPart(oElement* element, const oPart* part, const oVariant* entry);

private:
  // The schematic of the element's own drawing, else of the partner drawing.
  oSchematic* FindPartnerSchematic() const;
  // Without undo, inside the change that binds a package.
  void DropOverrides();

  oPackage* m_package = nullptr;
  std::shared_ptr<oPackage> m_placed;
  oPackage3d* m_package3d = nullptr;
  QString m_override3dUrn;
  QString m_overrideUrn;
  QString m_name;
  QString m_value;
  int32_t m_x = 0;
  int32_t m_y = 0;
  cRotation m_rotation;
  bool m_locked = false;
  bool m_populate = true;
  bool m_attributesApplied = false;
  bool m_overrideLocallyModified = false;

  friend void ReadXmlElement(cXmlReadContext& reader, oAny* board);
};

// Reads one <element> into the board; errors are raised on the reader.
void ReadXmlElement(cXmlReadContext& reader, oAny* board);

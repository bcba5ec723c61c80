// Schematic groups: the persistent groups of a schematic or module. A group shows a
// boundary around its members with its name as a title above it. A selectable group
// lies on one sheet, where a sheet group stands for it: the sheet draws, picks, moves
// and deletes the sheet group as one object, and every group operation that is handed
// a sheet group works with the group itself. The group's children are its attributes
// and the placeholder texts they are made from.
#pragma once

#include "model/o_basegroup.h"
#include "model/o_wire.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class cXmlReadContext;
class oText;

class oSchematicGroup : public oBaseGroup
{
public:
  explicit oSchematicGroup(oAny* owner = nullptr) : oBaseGroup(owner) {}
  // Neither the sheet group nor the groups waiting to be drawn are copied.
  oSchematicGroup(const oSchematicGroup& other);
  oSchematicGroup& operator=(const oSchematicGroup&) = delete;

  KELVO_OBJECT_CAST(SchematicGroup)

  // The line width and title size a new group has.
  static const int32_t DefaultWidth;
  static const int32_t DefaultTitleSize;
  static constexpr int DefaultLayer = 97;

  // ---- oAny ----
  int GetDisplayLayer() const override { return DefaultLayer; }
  QString GetDescription() const override { return m_description; }
  // The boundary's look changes only on a selectable group.
  bool CanChangeProperty(int kind) const override;
  // The drawing's layers but the board's.
  cLayerSet GetAllowedLayers() const override;
  void ChangeDescription(const QString& text) override;
  void ChangeGroupLayer(int layer) override;
  // Leaves every parent group whose name is not listed; never joins one.
  void ChangeGroupRefs(const QStringList& names) override;
  void ChangeGroupTitleFont(int value) override;
  void ChangeGroupTitleSize(int value) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeShowAnnotations(bool on) override;
  void ChangeStyle(int value) override;
  void ChangeWidth(int value) override;
  void ClearFlags(uint32_t bits) override;
  void SetFlags(uint32_t bits) override;
  // The visitor sees the group, and when it asks for more, its children.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oSchematicGroup(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  // The boundary grown by its width, with the title once it has been placed, rounded
  // outwards to the grid.
  cBox GetBoundingBox() const override;
  QString GetInfoText() override;
  // NAME is the group's name; other names are its attributes, then the owner's.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  int GetLayer() const override { return m_layer; }
  // The group does not move itself; its members do. The window shows it anew.
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("SchematicGroup"); }
  oAny* AfterInserted() override;
  bool RepositionAttributes() override { return UpdateAttributesFromPlaceholders(); }
  // The title anchor of a selectable group; the point stays for another.
  void GetCenter(int32_t& x, int32_t& y) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  // The partner objects of every object in the group, in a new container; null when
  // none of them has one.
  oAny* FindPartnerObjects(oAny* object, oAny* container) override;
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  // The sheet group, not the group, is what a pick finds.
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 192; }
  void WriteXml(cXmlWriter& writer) const override;

  // ---- oBaseGroup ----
  // The smaller boundary first.
  bool IsSmallerThan(const oBaseGroup* other) const override;
  // A selectable group asks before it takes an object of another sheet; its first
  // member makes its sheet group.
  bool AddMember(oAny* object) override;
  // The last member takes the sheet group along.
  bool RemoveMember(oAny* object) override;
  void ClearMembers() override;
  // A polygon edge takes its whole outline along.
  bool AddObjects(const std::vector<oAny*>& objects) override;
  bool RemoveObjects(const std::vector<oAny*>& objects) override;
  // A selectable group lies on one sheet and holds only selectable sub-groups.
  bool CheckSelectableChange(bool selectable, bool quiet) override;
  // The group or its sheet group is selected.
  bool IsSelected() const override;
  void SetSelectable(bool on) override;

  // ---- Sheet and rules ----
  // The sheet of a selectable group: the first sheet, in the schematic's order, that
  // one of its objects lies on; null for a group that is not selectable or holds
  // nothing.
  oSheet* GetSheet() const override;
  bool AllObjectsOnOneSheet() const;
  // Whether the object may join: a selectable group offers to stop being selectable
  // when the object lies on another sheet; quiet refuses without asking.
  bool CanAddToSelectableGroup(oAny* object, bool quiet);
  // Makes the sheet group of a selectable group with objects, and those of its parent
  // groups; false when there is nothing to make.
  bool CreateSheetGroup();
  // Takes the sheet group out of its sheet and deletes it; whether there was one.
  bool RemoveSheetGroup();
  oSheetGroup* GetSheetGroup() const { return m_sheetGroup; }
  // The sheet deleted the sheet group on its own, replacing it by another of the name.
  void ForgetSheetGroup(const oSheetGroup* sheetGroup);

  // ---- Deletion ----
  // Asks about each member that is a "must" gate of a part placed more than once; OK
  // takes that gate out of the group, Cancel answers false.
  bool ConfirmGateDeletion();
  // Before the group leaves its schematic: the members are deleted (unless UNGROUP
  // runs), the rest let go of the group, and the attributes go.
  void DeleteGroupContents();

  // ---- Attributes ----
  // A new attribute at the placeholder text, moved by the title anchor.
  void MakeAttributeFromPlaceholder(const oText* text, int display, const QString& name, const QString& value);
  // Reserved attributes go; the placeholders of reserved names and of the group's
  // attributes become attributes anew.
  bool UpdateAttributesFromPlaceholders();
  // Every placeholder of the name makes an attribute with the value.
  void PlaceAttribute(const QString& name, const QString& value);

  // ---- Boundary, title and drawing ----
  // The box around the members, grown by a grid step and rounded up to the grid; empty
  // for a group without boxes.
  cBox ComputeBoundary() const;
  // The title over the box, a new text owned by the group; a selectable group keeps
  // where it went as its title anchor.
  std::unique_ptr<oText> MakeTitleText(const cBox& box) const;
  // (right, top), (left, top), (left, bottom), (right, bottom).
  void GetCorners(tPoint corners[4]) const;
  bool AreAnnotationsShown() const;
  // Whether the boundary and title are drawn and picked now: the window's mode, the
  // selection or hover and the group's own flag agree.
  bool AreAnnotationsVisible() const;
  // Repaints the whole window, the given one or that of the drawing.
  void Invalidate(cDrawWindow* window = nullptr) const;

  // ---- Plain fields: no checks, no undo ----
  int32_t GetWidth() const { return m_width; }
  void SetWidth(int32_t value) { m_width = value; }
  void SetLayer(int layer) { m_layer = layer; }
  int GetStyle() const { return m_style; }
  void SetStyle(int value) { m_style = value; }
  int32_t GetTitleSize() const { return m_titleSize; }
  void SetTitleSize(int32_t value) { m_titleSize = value; }
  int GetTitleFont() const { return m_titleFont; }
  void SetTitleFont(int value) { m_titleFont = value; }
  void SetDescription(const QString& text) { m_description = text; }
  bool GetShowAnnotations() const { return m_showAnnotations; }
  void SetShowAnnotations(bool on) { m_showAnnotations = on; }
  bool IsHovered() const { return m_hovered; }
  void SetHovered(bool on) { m_hovered = on; }
  tPoint GetTitleAnchor() const { return m_titleAnchor; }
  void SetTitleAnchor(tPoint point) { m_titleAnchor = point; }
  bool IsWaiting() const { return m_waiting; }

private:
  void AssignSchematicGroup(const oSchematicGroup& other);
  // Grows the box by a grid step and rounds it up to the grid.
  cBox SnapBoxToGrid(cBox box, bool grow) const;
  int32_t GridStep() const;
  void DrawBoundary(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation,
                    const cBox& box);

  mutable tPoint m_titleAnchor{0, 0};
  int32_t m_width = DefaultWidth;
  int m_layer = DefaultLayer;
  int m_style = 2;
  int32_t m_titleSize = DefaultTitleSize;
  int m_titleFont = 1;
  QString m_description;
  bool m_showAnnotations = true;
  bool m_hovered = false;
  oSheetGroup* m_sheetGroup = nullptr;
  QSet<oSchematicGroup*> m_waitingGroups;
  bool m_waiting = false;
};

// The stand-in of a selectable schematic group on its sheet. It is never written,
// copied or exchanged; nearly everything else is the group's answer.
class oSheetGroup : public oAnyPseudo
{
public:
  oSheetGroup(oAny* sheet, oSchematicGroup* group) : oAnyPseudo(sheet), m_group(group) {}

  KELVO_OBJECT_CAST(SheetGroup)

  oSchematicGroup* GetGroup() const { return m_group; }

  bool IsVisible(const uint8_t* layerFlags) const override { return m_group->IsVisible(layerFlags); }
  bool IsGroupableType() const override { return m_group->IsGroupableType(); }
  bool HasGroupRefs() const override { return m_group->HasGroupRefs(); }
  const cGroupSet& GetGroupRefs() const override { return m_group->GetGroupRefs(); }
  QString GetName() const override { return m_group->GetName(); }
  bool CanChangeProperty(int kind) const override { return m_group->CanChangeProperty(kind); }
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override { return m_group->ApplyPaintRoller(record); }
  void ClearFlags(uint32_t bits) override { m_group->ClearFlags(bits); }
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override
  {
    return m_group->Accept(visitor, transformation);
  }
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override
  {
    m_group->Draw(device, settings, transformation);
  }
  bool Equals(const oAny* other) const override;
  cBox GetBoundingBox() const override { return m_group->GetBoundingBox(); }
  QString GetInfoText() override { return m_group->GetInfoText(); }
  cObjectListList GetChildLists() override { return m_group->GetChildLists(); }
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override
  {
    m_group->GetProperties(record, brief);
  }
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override
  {
    return m_group->SelectInPolygon(x1, x2, y1, y2, polygon, layerFlags, keep);
  }
  void TransformUndoable(const cTransformation& transformation, bool flag) override
  {
    m_group->TransformUndoable(transformation, flag);
  }
  QString GetTypeName() const override { return m_group->GetTypeName(); }
  void GetCenter(int32_t& x, int32_t& y) const override { m_group->GetCenter(x, y); }
  cLayerSet GetSupportedProperties() const override { return m_group->GetSupportedProperties(); }
  cLayerSet GetContextCommands() const override { return m_group->GetContextCommands(); }
  // The group answers for its own contents.
  oAny* FindPartnerObjects(oAny* object, oAny* container) override
  {
    return m_group->FindPartnerObjects(nullptr, container);
  }
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override
  {
    const cLayerSet own = layers;
    return m_group->MarkAtPoint(x, y, own, selectedOnly, options, outFlag);
  }
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override { m_group->CollectHits(x, y, picks); }
  uint32_t GetPickMask() const override { return m_group->GetPickMask(); }
  void SetFlags(uint32_t bits) override { m_group->SetFlags(bits); }
  void SelectContents() override { m_group->SelectContents(); }
  bool RepositionAttributes() override { return m_group->RepositionAttributes(); }

private:
  friend class oSchematicGroup;
  // The group keeps the sheet group's flags in step with its own.
  void SetOwnFlags(uint32_t bits) { oAnyPseudo::SetFlags(bits); }
  void ClearOwnFlags(uint32_t bits) { oAnyPseudo::ClearFlags(bits); }

  oSchematicGroup* m_group;
};

// Hands the pieces of the group's boundary sides to the device as lines and arcs, as
// a wire's pieces go.
class cBoundaryStyleDrawer : public cWireStyleDrawer
{
public:
  using cWireStyleDrawer::cWireStyleDrawer;
};

// The sheet an object lies on: a group's sheet, the object itself when it is a sheet,
// else the first sheet above it; null above the drawing.
oSheet* GetSheetOfObject(const oAny* object);

// Reads one <schematic_group> into the schematic or module; errors are raised on the
// reader.
void ReadXmlSchematicGroup(cXmlReadContext& reader, oAny* owner);

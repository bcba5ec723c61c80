// Board groups: the persistent groups of a board, saved with it. A selectable group is
// picked, moved, locked and deleted as a whole; deleting it deletes its unlocked
// members. Its children are its attributes.
#pragma once

#include "model/o_basegroup.h"

#include <QString>

#include <vector>

class cXmlReadContext;
class oText;

class oBoardGroup : public oBaseGroup
{
public:
  explicit oBoardGroup(oAny* owner = nullptr) : oBaseGroup(owner) {}
  oBoardGroup(const oBoardGroup& other) = default;

  KELVO_OBJECT_CAST(BoardGroup)

  // ---- oAny ----
  QString GetDescription() const override { return m_description; }
  bool CanChangeProperty(int kind) const override;
  void ChangeDescription(const QString& text) override;
  // Leaves every group whose name is not listed; never joins one.
  void ChangeGroupRefs(const QStringList& names) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ClearFlags(uint32_t bits) override;
  void SetFlags(uint32_t bits) override;
  // The visitor sees the group, and when it asks for more, its children (not its
  // members).
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // A group shows through its members.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override
  {
  }
  oAny* Duplicate() const override { return new oBoardGroup(*this); }
  bool Equals(const oAny* other) const override;
  // A selectable group goes along when the copy is pasted into a board.
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  void Exchange(oAny* other) override;
  // The members' boxes, recomputed on every call.
  cBox GetBoundingBox() const override;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  // An area marks the group through its children only.
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool SetLocked(bool on) override;
  // The reference point stays where it is.
  void TransformUndoable(const cTransformation& transformation, bool keep) override {}
  QString GetTypeName() const override { return QStringLiteral("BoardGroup"); }
  // A selectable group's centre is the middle of its box.
  void GetCenter(int32_t& x, int32_t& y) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  // A group is never picked by pointing at it; its members are.
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override {}
  uint32_t GetPickMask() const override { return 192; }
  // Places the attributes once, when the group first enters a drawing.
  oAny* AfterInserted() override;
  // Turns the placeholder texts into attributes; a group left with neither children nor
  // members goes at the end.
  bool RepositionAttributes() override;
  // NAME is the group's name; then its attributes, then the board's.
  QString GetAttributeValue(const QString& name, bool skipOwnAttributes) const override;
  void WriteXml(cXmlWriter& writer) const override;

  // ---- oBaseGroup ----
  // A polygon edge takes its whole outline along.
  bool AddObjects(const std::vector<oAny*>& objects) override;
  bool RemoveObjects(const std::vector<oAny*>& objects) override;
  // Every sub-group of a selectable group is selectable.
  bool CheckSelectableChange(bool selectable, bool quiet) override;
  // A group that stops being selectable has its reference point at the origin again.
  void SetSelectable(bool on) override;

  // The members that cannot go with the group because the partner schematic could not
  // follow, sub-groups included.
  void CollectUndeletableMembers(std::vector<oAny*>& objects) const;
  // Before the board deletes the group (not for UNGROUP): when members cannot go with
  // it, asks whether the others and the group shall go. On Ok those members leave the
  // group on both sides, with undo, and the answer is 1; on Cancel it is -2 and nothing
  // changed.
  int ConfirmDeletion();
  // Before the group leaves its board: unlocked members are deleted (unless UNGROUP
  // runs), the others let go of the group, and the attributes go.
  static void DeleteWithMembers(oBoardGroup* group);

  // An attribute of the name at each placeholder of that name that is not reserved.
  void AddPlaceholderAttributes(const QString& name, const QString& value);
  void AddAttributeFromText(const oText* placeholder, int display, const QString& name, const QString& value);
  bool HasPlaceholderFor(const QString& name) const;
  void RemoveReservedAttributes();

  void SetDescription(const QString& text) { m_description = text; }
  int32_t GetOriginX() const { return m_originX; }
  int32_t GetOriginY() const { return m_originY; }

private:
  int32_t m_originX = 0;
  int32_t m_originY = 0;
  QString m_description;
};

// Reads one <board_group> into the board; errors are raised on the reader.
void ReadXmlBoardGroup(cXmlReadContext& reader, oAny* board);

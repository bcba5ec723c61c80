// Temporary groups: a set of objects of one drawing that commands treat like one
// object. Membership lives in the flag bits of the objects themselves; a group keeps
// only which bits count and the object whose descendants it looks at.
#pragma once

#include "model/o_any.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class cDesignBlockPair;
class oGroup;

// Member masks of the three kinds of group.
enum : uint32_t {
  gmObjectGroup = 0x3F0,
  gmPersistentObjectGroup = 0xBF0,
  gmLinkedGroup = 0xFFF,
};

// Depth-first walk over the members of a group. Members may be changed, deselected or
// taken out while the walk runs; an object whose member bits are cleared before the
// walk reaches it is not produced.
class cGroupIterator
{
public:
  // Starts the walk: Current() is the first member or null.
  explicit cGroupIterator(const oGroup& group);
  cGroupIterator(const cGroupIterator&) = delete;
  cGroupIterator& operator=(const cGroupIterator&) = delete;
  ~cGroupIterator();

  oAny* Current() const { return m_current; }
  // Moves on and answers the new current member, or null at the end.
  oAny* Next();
  // Starts again from the first member (the tree may have changed meanwhile).
  oAny* Restart();
  // Lets go of the lists walked until Restart: what is taken out of them meanwhile then
  // leaves no hole that the next walk would have to close over the whole list.
  void Release();

private:
  struct Level;

  void Enter(oAny* object);
  // Whether a candidate stands for its contents instead of being a member itself.
  bool IsEnteredContainer(const oAny* object) const;

  const oGroup& m_group;
  uint32_t m_mask;
  std::vector<std::unique_ptr<Level>> m_levels;
  oAny* m_current = nullptr;
};

class oGroup : public oAnyPseudo
{
public:
  // linkSelf: a linked group, empty until commands set member bits below the object;
  // otherwise a group whose only member is the object.
  oGroup(oAny* object, bool linkSelf);
  oGroup(const oGroup&) = delete;
  oGroup& operator=(const oGroup&) = delete;
  // Removes the member marks.
  ~oGroup() override;

  KELVO_OBJECT_CAST(Group)

  uint32_t GetMask() const { return m_mask; }
  // The record of a design block selection over a board and schematic pair; made for
  // the group when its drawing has a partner, else null.
  cDesignBlockPair* GetDesignBlockPair();
  // The group takes the record; null gives up the one it holds, which is deleted.
  void SetDesignBlockPair(cDesignBlockPair* pair);
  oAny* GetLinkedObject() const { return Parent(); }
  int GetMemberCount() const;
  std::vector<oAny*> GetMembers() const;

  // ---- oAny ----
  cRotation GetRotation() const override { return m_rotation; }
  bool CanChangeProperty(int kind) const override;
  void ChangeAddLevel(int value) override;
  void ChangeAlign(int value) override;
  void ChangeCap(int value) override;
  void ChangeCream(bool on) override;
  void ChangeDiameter(int value) override;
  void ChangeDirection(int value) override;
  void ChangeDisplay(int value) override;
  void ChangeDrill(int value) override;
  void ChangeDtype(int value) override;
  void ChangeDline(int32_t width, int32_t extWidth, int32_t extLength, int32_t extOffset, int mask) override;
  void ChangeDunit(int unit, bool showUnit, int precision, int mask) override;
  void ChangeFont(int value) override;
  void ChangeFunction(int value) override;
  void ChangeIsolate(int value) override;
  void ChangeLayer(int layer) override;
  void ChangeLength(int value) override;
  void ChangeLineDistance(int value) override;
  void ChangeNetClass(int value) override;
  void ChangeOrphans(bool on) override;
  void ChangePopulate(bool on) override;
  void ChangePour(int value) override;
  void ChangeRank(int value) override;
  void ChangeRatio(int value) override;
  void ChangeRoundness(int value) override;
  void ChangeShape(int value) override;
  void ChangeSize(int value) override;
  void ChangeSmdSize(int dx, int dy) override;
  void ChangeSpacing(int value) override;
  void ChangeStop(bool on) override;
  void ChangeStyle(int value) override;
  void ChangeSwapLevel(int value) override;
  void ChangeText(const QString& text) override;
  void ChangeThermals(bool on) override;
  void ChangeViaLength(int value) override;
  void ChangeVisible(int value) override;
  void ChangeWidth(int value) override;
  void ChangeXref(bool on) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  // Asks each member in turn to bring its connections up to date; stops at the first
  // refusal and answers it.
  bool ApplyConnections(oAny* object) override;
  bool Empty() const override;
  oAny* GetPropertyOwner(int kind, bool strict) override { return this; }
  cBox GetBoundingBox() const override;
  // Texts are left out.
  cBox GetExtent() const override;
  cObjectListList GetChildLists() override;
  bool SetLocked(bool on) override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  void Optimize(const cLayerSet& layers) override;
  void Redraw(const cTransformation& transformation, cDrawWindow* window) override;
  // Marks what the members drag along at the point; the fourth argument is unused.
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool unused, int options,
                   uint8_t& outFlag) override;
  bool RepositionAttributes() override;

  // ---- Editing the members as a whole ----
  // Deletes what may be deleted; asks first when a partner drawing could not follow.
  void DeleteMembers();
  // Two wires meeting at their marked ends become one; true when that happened.
  bool JoinWirePair();
  // Board fixes after a transformation of the target with the rotation word; a target
  // that is not a group has no members to fix.
  static void UpdateBoardAfterTransform(oAny* target, cRotation rotation);
  std::vector<oModInst*> CollectModuleInstances() const;
  // Net and bus wires with one moved end that now lies on the other end are dropped.
  void CollapseFoldedNetWires();

  // ---- Moving between sheets; the linked object is the members' sheet ----
  // Normalises the marks on the sheet: instances and module instances drag their pin
  // and port references, only whole polygons and wires selected at both ends move.
  void PrepareForSheetMove();
  // Re-homes every member on the target sheet, transformed: net and bus wires into
  // nets and busses of their names there, instances moved into another module into
  // parts of that module. Without a target the group is only normalised.
  void MoveToSheet(oSheet* target, const cTransformation& transformation);

private:
  // Calls the change on the owner of the property of every member.
  void Forward(int kind, const std::function<void(oAny*)>& change);
  void MoveMembersToSheet(oSheet* source, oSheet* target, const cTransformation& transformation);

  uint32_t m_mask = gmObjectGroup;
  // Shared with the partner group; whichever group goes first deletes it.
  cDesignBlockPair* m_designBlockPair = nullptr;
  cRotation m_rotation;
};

// A new drawing with only the group-marked content of the object's drawing, written
// and read back; null when the text cannot be read back (the reader reports why).
oDrawing* CopyGroupToNewDrawing(oAny* object);

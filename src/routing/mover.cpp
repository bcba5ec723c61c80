#include "routing/mover.h"

#include "commands/commands.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_group.h"

#include <functional>
#include <vector>

namespace MoverDetail {

// The marks of a move: which wire ends follow (0xF0), the picked object (0x100) and
// what is dragged along (0x200).
constexpr uint32_t RestoredMarks = 0x2F0;
constexpr uint32_t MoveMarks = 0x3F0;

} // namespace MoverDetail

using namespace MoverDetail;

cMover::cMover(oDrawing* drawing, int32_t startX, int32_t startY, int32_t pickX, int32_t pickY, oAny* object,
               int moveMode, uint32_t clickFlags)
    : m_drawing(drawing), m_startX(startX), m_startY(startY), m_pickX(pickX), m_pickY(pickY), m_object(object),
      m_moveMode(moveMode), m_clickFlags(clickFlags), m_referenceX(startX), m_referenceY(startY)
{
  Setup();
}

cMover::~cMover()
{
  Release(true);
}

void cMover::Setup()
{
  if (!m_object)
    return;
  if (oGroup* group = m_object->ToGroup()) {
    m_group = group;
  } else {
    m_ownGroup = new oGroup(m_object, false);
    m_group = m_ownGroup;
  }
  uint8_t bent = 0;
  m_group->MarkAtPoint(m_pickX, m_pickY, cLayerSet(), IsGroupMove(), int(m_clickFlags), bent);
  m_bend = bent != 0;
  SaveMemberMarks();
  Prepare();
}

void cMover::Prepare()
{
  m_referenceX = m_startX;
  m_referenceY = m_startY;
  // A single object picked with Ctrl lands with its origin on the cursor, unless Ctrl
  // grabbed a part of it.
  if ((m_clickFlags & pmControl) && !m_bend && !IsGroupMove() && m_object)
    m_object->GetCenter(m_referenceX, m_referenceY);
  RestoreMemberMarks();
}

void cMover::Release(bool final)
{
  RestoreMemberMarks();
  if (!final || !m_group)
    return;
  if (oAny* linked = m_group->GetLinkedObject())
    linked->ClearFlagsRecursive(MoveMarks);
  delete m_ownGroup;
  m_ownGroup = nullptr;
  m_group = nullptr;
  m_savedMarks.clear();
}

void cMover::SaveMemberMarks()
{
  if (!m_group)
    return;
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next())
    if (!m_savedMarks.contains(member))
      m_savedMarks.insert(member, member->GetFlags());
}

void cMover::RestoreMemberMarks()
{
  if (!m_group || m_savedMarks.isEmpty())
    return;
  // Only objects that are still in the drawing are touched: a member that a move
  // removed may be gone.
  std::vector<oAny*> members;
  if (oAny* linked = m_group->GetLinkedObject()) {
    std::function<void(oAny*)> walk = [&](oAny* object) {
      for (cObjectList* list : object->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
          if (m_savedMarks.contains(child))
            members.push_back(child);
          walk(child);
        }
    };
    walk(linked);
  }
  for (oAny* member : members) {
    member->ClearFlags(RestoredMarks);
    member->SetFlags(m_savedMarks.value(member));
  }
}

bool cMover::Move(int32_t x, int32_t y, cRotation rotation, bool, bool)
{
  if (!m_group)
    return true;
  if (rotation.word == 0 && x == m_referenceX && y == m_referenceY)
    return true;
  cTransformation transformation;
  transformation.Init(rotation, x, y, m_referenceX, m_referenceY);
  m_group->RedrawBeforeChange(IdentityTransformation, nullptr);
  m_group->TransformUndoable(transformation, false);
  oGroup::UpdateBoardAfterTransform(m_group, rotation);
  m_group->Redraw(IdentityTransformation, nullptr);
  return true;
}

bool cMover::Finish(cRotation)
{
  if (!m_group)
    return true;
  if (!m_group->ApplyConnections(nullptr))
    return false;
  m_group->Optimize(AllLayers);
  return true;
}

void cMover::SetStart(int32_t x, int32_t y)
{
  m_startX = x;
  m_startY = y;
  Release(false);
  Prepare();
}

void cMover::SetMoveMode(int mode)
{
  if (mode == m_moveMode)
    return;
  m_moveMode = mode;
  Release(false);
  Prepare();
}

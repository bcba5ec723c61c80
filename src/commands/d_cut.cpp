/*
 * Collects a reference point for the drawing's group and copies the group to the clipboard with
 * it. Start resets the point and prompts, a click records it and ends the command, and Finish does
 * the copying, with or without a point. When GroupAction marks a running group cut, Start queues
 * the click itself, and Finish hands the group on to DELETE.
 */
#include "commands/d_cut.h"

#include "commands/cutpaste.h"
#include "Document/DocumentSelection.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"

#include <QString>

cCmdCut::cCmdCut()
{
}

cCommand::eCommandState cCmdCut::Start()
{
  oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetCurrentDeviceSet())
    return Error(TR("Can't Cut/Paste devices!"));
  if (!CheckGroup(false))
    return csError;
  m_referenceX = 0;
  m_referenceY = 0;
  m_referenceFlags = 0;
  m_pointGiven = false;
  snapClicks = true;
  SetPrompt(TR("Left-click to select group reference point or click GO to select group at center"));
  // Ctrl+X: the group goes to the clipboard with the cursor as its reference.
  if (GroupAction.state == 1 && GroupAction.command == cmdCut && CheckGroup(true) && drawing &&
      !drawing->GetSelection()->IsEmpty()) {
    // Entries go in at the front, so they are queued in reverse: the point is read first, then the
    // end of line.
    QueueEntryFirst(new cEvent(evEndOfLine));
    QueueEntryFirst(new cEvent(evPoint, LastCursorPosition.x, LastCursorPosition.y, pmRightButton));
  }
  return csContinue;
}

cCommand::eCommandState cCmdCut::AfterParameters()
{
  SetEndButtonEnabled(true);
  return csContinue;
}

cCommand::eCommandState cCmdCut::RightClick(int32_t x, int32_t y, uint32_t flags)
{
  const tPoint snapped = SnapPoint(x, y, flags, snapGrid);
  return Click(snapped.x, snapped.y, flags);
}

cCommand::eCommandState cCmdCut::Click(int32_t x, int32_t y, uint32_t flags)
{
  m_referenceX = x;
  m_referenceY = y;
  m_referenceFlags = flags;
  m_pointGiven = true;
  return csFinished;
}

void cCmdCut::Finish()
{
  const cBusyCursor busy;
  SetEndButtonEnabled(false);
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetGroup())
    return;
  cGroupBuffer buffer;
  if (m_pointGiven)
    buffer.PutOnClipboard(drawing, m_referenceX, m_referenceY, int32_t(m_referenceFlags));
  else
    buffer.CopyGroupToClipboard(drawing);
  // Ctrl+X goes on with DELETE, which knows from the origin that it ends a cut.
  if (GroupAction.state == 1 && GroupAction.command == cmdCut) {
    // DELETE's Start acts at once only on state 1 with cmdDelete, so these fields must be set
    // before it runs.
    GroupAction.state = 1;
    GroupAction.command = cmdDelete;
    GroupAction.origin = cmdCut;
    QueueEntryFirst(new cEvent(evEndOfLine));
    QueueEntryFirst(new cEvent(cmdDelete));
  }
}

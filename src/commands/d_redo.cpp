/*
 * Runs the undo command's Start, then sets m_redo for redoing.
 */
#include "commands/d_redo.h"

cCmdRedo::cCmdRedo() = default;

cCommand::eCommandState cCmdRedo::Start()
{
  const eCommandState state = cCmdUndo::Start();
  m_redo = true;
  return state;
}

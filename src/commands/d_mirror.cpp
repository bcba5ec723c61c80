/*
 * Sets up the inherited rotate command with the mirror bit as its step and leaves the rest of the
 * start to it.
 */
#include "commands/d_mirror.h"

#include "kelvoassert.h"

#include <QString>

cCmdMirror::cCmdMirror()
{
  m_step = cRotation(cRotation::MirrorBit);
  m_pickCode = 51;
  m_mirrors = true;
}

cCommand::eCommandState cCmdMirror::Start()
{
  Setup(TR("Left-click to select object to mirror"), TR(" (Ctrl+right-click to mirror group)"),
        cRotation::MirrorBit, 51);
  return StartCommon(TR("The Mirror command can't be used in a device set!"));
}

cCommand::eCommandState cCmdMirror::WordParameter(const QString& text)
{
  return NameParameter(text);
}

// Calls cCommand directly, so that cCmdRotate's own handling of a drag is skipped.
bool cCmdMirror::DragMove(int32_t x, int32_t y, uint32_t flags)
{
  return cCommand::DragMove(x, y, flags);
}

#include "commands/d_close.h"

cCmdClose::cCmdClose() = default;

cCommand::eCommandState cCmdClose::Start()
{
  return csFinished;
}

void cCmdClose::Finish()
{
  // The window asks about unsaved changes and refuses while a command of another
  // window waits; the request goes first so that nothing queued runs before it.
  QueueEvent(evClose);
}

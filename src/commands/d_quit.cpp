#include "commands/d_quit.h"

cCmdQuit::cCmdQuit() = default;

cCommand::eCommandState cCmdQuit::Start()
{
  return csFinished;
}

void cCmdQuit::Finish()
{
  // The window closes every window, each asking about its unsaved changes, and the
  // program ends with the last one.
  QueueEvent(evQuit);
}

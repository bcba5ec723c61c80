#include "commands/undo.h"

cUndoHandler& cUndoHandler::Dummy()
{
  static cUndoHandler dummy(false);
  return dummy;
}

#include "commands/d_redo.h"

cCmdRedo::cCmdRedo()
{
}

#include "commands/d_mirror.h"

cCmdMirror::cCmdMirror()
{
}

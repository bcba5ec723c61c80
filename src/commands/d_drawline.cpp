#include "commands/d_drawline.h"

cCmdDrawLine::cCmdDrawLine() = default;

#include "commands/d_drawline.h"

#include "model/o_bend.h"

cCmdDrawLine::cCmdDrawLine(bool autoBend) : m_bend(autoBend ? new oAutoBend : new oBend) {}

cCmdDrawLine::~cCmdDrawLine() = default;

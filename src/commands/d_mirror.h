// MIRROR: mirror an object.
#pragma once

#include "commands/d_rotate.h"

class cCmdMirror : public cCmdRotate
{
public:
  cCmdMirror();
};

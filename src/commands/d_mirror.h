// MIRROR: mirror an object.
#pragma once

#include "commands/d_rotate.h"

// ROTATE with the mirror bit as its word; every word is a name and there is no drag.
class cCmdMirror : public cCmdRotate
{
public:
  cCmdMirror();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  bool DragMove(int32_t x, int32_t y, uint32_t flags) override;
};

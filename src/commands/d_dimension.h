// DIMENSION: draw a dimension.
#pragma once

#include "commands/commands.h"

class oAny;

class cCmdDimension : public cCommand
{
public:
  cCmdDimension();
  ~cCmdDimension() override;
  eCommandState Start() override;

  // The DIMENSION command that is placing a dimension, or null: the dimension asks it
  // for the two values below when the cursor moves.
  static const cCmdDimension* Placing() { return placing; }

  // The object under the cursor that gives the measured points (a wire or arc, a
  // circle, a hole), or null.
  oAny* snapTarget = nullptr;
  // Whether the second point follows the cursor.
  bool secondPointFollows = false;

private:
  static const cCmdDimension* placing;
};

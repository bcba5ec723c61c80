// JUNCTION: place a net junction.
#pragma once

#include "commands/commands.h"

class oJunction;

class cCmdJunction : public cCommand
{
public:
  cCmdJunction();
  // Drops the junction under the mouse and deletes it.
  ~cCmdJunction() override;

  eCommandState Start() override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  void LayerChanged() override;
  // A junction always follows the mouse; Escape does not take it away.
  bool IsEmptyHanded() override;
  cRotation GetAttachedRotation() override;

private:
  void NewJunction(uint32_t flags);

  oJunction* junction = nullptr;
};

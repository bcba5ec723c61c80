// HOLE: draw a hole.
#pragma once

#include "commands/commands.h"

class oHole;

class cCmdHole : public cCommand
{
public:
  cCmdHole();
  // Drops the hole under the mouse and deletes it.
  ~cCmdHole() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  // A hole has no orientation.
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;
  // A hole always follows the mouse; Escape does not take it away.
  bool IsEmptyHanded() override;
  cRotation GetAttachedRotation() override;

private:
  void NewHole(uint32_t flags);

  oHole* hole = nullptr;
};

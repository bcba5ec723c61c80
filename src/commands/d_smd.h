// SMD: draw a surface mount pad.
#pragma once

#include "commands/commands.h"

#include <QString>

class oSmd;

class cCmdSmd : public cCommand
{
public:
  cCmdSmd();
  // Drops the SMD under the mouse and deletes it.
  ~cCmdSmd() override;

  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void Finish() override;
  void LayerChanged() override;
  // An SMD always follows the mouse; Escape does not take it away.
  bool IsEmptyHanded() override;
  cRotation GetAttachedRotation() override;

private:
  // Applies the pending size and roundness first; false, after the message, when one
  // of them was refused.
  bool Rebuild(int32_t x, int32_t y);
  void Follow(uint32_t flags);

  oSmd* smd = nullptr;
  // Upper-cased; empty for an automatic name.
  QString name;
  // Words of the command line that take effect at the next rebuild.
  QString pendingSize;
  QString pendingRoundness;
};

// PAD: draw a pad.
#pragma once

#include "commands/commands.h"

#include <QString>

class oPad;

class cCmdPad : public cCommand
{
public:
  cCmdPad();
  // Drops the pad under the mouse and deletes it.
  ~cCmdPad() override;

  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;
  // A pad always follows the mouse; Escape does not take it away.
  bool IsEmptyHanded() override;
  cRotation GetAttachedRotation() override;

private:
  void Rebuild(int32_t x, int32_t y);
  void Follow(uint32_t flags);

  oPad* pad = nullptr;
  // Upper-cased; empty for an automatic name.
  QString name;
};

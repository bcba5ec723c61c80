// PIN: draw a pin.
#pragma once

#include "commands/commands.h"

#include <QString>

class oPin;

class cCmdPin : public cCommand
{
public:
  cCmdPin();
  // Drops the pin under the mouse and deletes it.
  ~cCmdPin() override;

  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;
  // A pin always follows the mouse; Escape does not take it away.
  bool IsEmptyHanded() override;
  cRotation GetAttachedRotation() override;

private:
  void Rebuild(int32_t x, int32_t y, cRotation rotation);
  void Follow(uint32_t flags);

  oPin* pin = nullptr;
  // Upper-cased; empty for an automatic name.
  QString name;
};

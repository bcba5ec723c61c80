// VIA: draw a via.
#pragma once

#include "commands/commands.h"

#include <QString>

class oSignal;
class oVia;

class cCmdVia : public cCommand
{
public:
  cCmdVia();
  // Drops the via under the mouse and deletes it.
  ~cCmdVia() override;

  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;
  // A via always follows the mouse; Escape does not take it away.
  bool IsEmptyHanded() override;
  cRotation GetAttachedRotation() override;

private:
  // The span falls back to the first one the layer setup defines.
  void Rebuild(int32_t x, int32_t y);
  void Follow(uint32_t flags);
  // Puts the via at the point into its signal; false when that was refused, the reason
  // shown already.
  bool Place(int32_t x, int32_t y);
  // The signal the via at the point joins: the named one, the one or several (joined)
  // that lie there, or a new one; null when refused.
  oSignal* FindSignalFor(int32_t x, int32_t y);

  oVia* via = nullptr;
  // Upper-cased; empty: the signal at the point, or a new one.
  QString signalName;
};

// TEXT: draw a text.
#pragma once

#include "commands/commands.h"

#include <QString>

class oText;

class cCmdText : public cCommand
{
public:
  cCmdText();
  // Drops the text under the mouse and deletes it when it was never placed.
  ~cCmdText() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;
  cRotation GetAttachedRotation() override;

  // The typed text with "\n" turned into line breaks; "\\n" is a backslash and an "n".
  static QString Unescape(const QString& text);

private:
  void AddText(const QString& part);
  void Rebuild(int32_t x, int32_t y);
  void RebuildAndFollow(uint32_t flags);
  // The texts of the bottom side read mirrored: the rotation follows the layer, and a
  // text the user mirrored moves to the layer on the other side.
  void ApplyMirroring(bool starting);

  oText* object = nullptr;
  QString text;
  bool textGiven = false;
  bool placed = false;
  bool keepOrientation = false;
};

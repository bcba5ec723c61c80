// MARK: place mark to display relative coordinates.
#pragma once

#include "commands/commands.h"

// Sets the canvas's mark at a point, or switches its display on and off when the
// command ends without one. The mark belongs to the canvas; the editor window shows
// coordinates relative to it once told through GridChanged.
class cCmdMark : public cCommand
{
  Q_OBJECT
public:
  cCmdMark();

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

signals:
  void GridChanged();
};

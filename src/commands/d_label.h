// LABEL: places a label displaying the name of a net or bus segment: the first click
// picks the segment, the next places the label beside it. It is also the step that
// BUS chains into, and then hands back to BUS after one label.
#pragma once

#include "commands/commands.h"

#include <QString>

class oLabel;
class oSegment;

class cCmdLabel : public cCommand
{
public:
  cCmdLabel();
  ~cCmdLabel() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void DropInteraction() override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;
  void Finish() override;

  // The layer new labels go on: the one last used for labels, Names (95) at first.
  static int GetLabelLayer();
  static void SetLabelLayer(int layer);

private:
  // Brings the label under construction up to the present parameters.
  void RefreshLabel();
  void Highlight(oSegment* segment);
  // Hands the chain back to the command that started LABEL; false when no chain runs.
  bool ReturnToChain();

  oSegment* segment = nullptr;
  bool xrefForced = false;
  // Owned until it is placed.
  oLabel* label = nullptr;
};

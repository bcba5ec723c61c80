// UNGROUP: remove persistent groups and keep their members, which only lose their
// reference to the group.
#pragma once

#include "commands/commands.h"

#include <vector>

class oAny;
class oBaseGroup;
class oDrawing;

class cCmdUngroup : public cCommand
{
public:
  cCmdUngroup();
  ~cCmdUngroup() override;

  // A ";" ends the line as its end does.
  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;

  // Inside the caller's undo step.
  void UngroupOne(oAny* object);
  // The selected groups; a click on a group outside the selection takes that one alone.
  void UngroupSelected();

private:
  void UngroupInStep(bool selected);

  oAny* m_picked = nullptr;
  // The present line has not ended yet.
  bool m_lineOpen = false;
};

// Deletes the groups in ungroup mode, inside the caller's undo step: their members stay.
void DeleteGroupsKeepingMembers(const std::vector<oBaseGroup*>& groups);
// The design manager panels' way to remove one group; they hold the undo step and
// repaint afterwards.
void RunUngroupCommand(oDrawing* drawing, oAny* object);

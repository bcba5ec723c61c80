// DELETE: delete an object.
#pragma once

#include "commands/commands.h"

class oAny;
class oDrawing;
class oWire;

// Deletes the clicked or named object through its owner, the whole unit with Shift,
// the joint of two wires with Ctrl, a port of a module instance, the group, or the
// board's signals that carry no copper of their own. Each deletion is one undo step.
class cCmdDelete : public cCommand
{
public:
  cCmdDelete();
  ~cCmdDelete() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;

  eCommandState NameParameter(const QString& name);

private:
  void SetDefaultPrompt();
  // The owner removes the object; a locked one stays (with a beep when asked).
  void DeleteObject(oAny* object, bool whole, bool beepWhenLocked);
  // Joins the wire with the one meeting it at the point; false when they can't join.
  bool JoinAtJoint(oWire* wire, int32_t x, int32_t y, bool ctrl, bool* deleteInstead);
  void CloseStep();
  eCommandState DeleteSignals();
};

// The property inspector's delete action: the drawing's group goes in one step.
void DeleteGroupOfDrawing(oDrawing* drawing);

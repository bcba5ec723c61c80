// The observer of a schematic drawing that an open simulation dialog keeps: once per
// completed edit step that changed something, it tells the dialog that its netlist no
// longer describes the design.
#pragma once

#include "Document/Observer.h"

class cSimulateDialog;
class oAny;

class cSimulationObserver : public cObserver
{
public:
  explicit cSimulationObserver(cSimulateDialog* dialog);
  ~cSimulationObserver() override;

  // Only mark the design as changed: no lists of objects are kept.
  void OnObjectAdded(oAny* object) override;
  void OnObjectRemoved(oAny* object) override;
  void OnObjectChanged(oAny* object, oAny* oldCopy) override;
  // At the end of a completed step: tells the dialog when something changed. While
  // disabled the mark stays for the first step after enabling.
  void ProcessChanges() override;
  // UNDO and the undo list follow the undone notice of the log with a step-done notice
  // of their own: that one is let pass, so an undo alone tells nothing and the next
  // completed edit does. A command's own tentative steps (MOVE's) are not undos.
  void ProcessUndoneChanges() override;

  bool IsDirty() const { return dirty; }
  // Puts the mark back as it was before a pass that only wrote the simulation's own
  // output (result labels, probe values): that output is no edit of the design.
  void RestoreDirty(bool wasDirty) { dirty = wasDirty; }

private:
  cSimulateDialog* const dialog;
  bool dirty = false;
  bool afterUndo = false;
};

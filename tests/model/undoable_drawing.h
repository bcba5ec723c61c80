// A drawing shown in a window, so that the changes made to it are recorded for undo.
#pragma once

#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/o_drawin.h"

namespace TestObjects {

struct tUndoableDrawing {
  explicit tUndoableDrawing(oAny* root)
  {
    drawing.InstallRootObject(root);
    window.SetDrawing(&drawing);
  }
  ~tUndoableDrawing() { window.SetDrawing(nullptr); }
  tUndoableDrawing(const tUndoableDrawing&) = delete;
  tUndoableDrawing& operator=(const tUndoableDrawing&) = delete;

  void Undo() { window.GetUndoHandler().Undo(false); }
  void Redo() { window.GetUndoHandler().Redo(false); }
  // Runs the change as one undo step.
  template <class Change>
  void Step(Change change)
  {
    drawing.BeginUndoStep(QStringLiteral("test"));
    change();
    drawing.EndUndoStep();
  }

  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
};

} // namespace TestObjects

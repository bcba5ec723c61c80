// Saving a drawing as the WRITE command, Save and Save As, closing windows and the
// automatic backup do it: settling the file name, asking what a save needs, and
// saving the partner of a board and schematic pair under the matching name.
#pragma once

#include <QString>

class oDesignblock;
class oDrawing;

// A drawing has unsaved changes when its undo log has moved since the last save; a
// drawing that no window shows counts its own changed-since-save mark.
bool HasUnsavedChanges(const oDrawing* drawing);
// For what is saved with a drawing but is no step of its undo log (the grid, the shown
// layers): the drawing then has unsaved changes, and its log no step more.
void MarkUnsavedWithoutUndoStep(oDrawing* drawing);

class WriteRequest {
public:
  WriteRequest(oDrawing* drawing, const QString& requestedName, bool programDirectoriesAllowed);
  // Saves the design block (".dbl") under its own name or the one requested.
  WriteRequest(oDesignblock* block, const QString& requestedName, bool programDirectoriesAllowed);

  // True when the drawing (and its partner where needed) was saved. A failed save
  // lets the user choose another name, until Cancel; without a user to ask (console
  // runs, scripts) it gives up after the first failure.
  bool Run(bool autoBackup, bool legacyCopy);
  // Settles the target name (left in requestedName); false when cancelled.
  bool AskName();
  bool SaveFile(oDrawing* drawing, const QString& target, bool withPartner);
  bool SaveDesignBlock(const QString& target);

  oDrawing* drawing;
  oDesignblock* designBlock = nullptr;
  QString currentName;
  // A leading "@" takes the rest as the new name without a dialog; a leading U+0001
  // opens the dialog with the rest.
  QString requestedName;
  bool legacyCopy = false;
  bool designBlockMode = false;
  bool rename = false;
  // A rename keeps the undo history: the library editor goes on with the same edits
  // under the new name.
  bool keepHistory = false;
  bool autoBackup = false;
  bool interactive = true;
  bool cancelled = false;
  bool programDirectoriesAllowed;
};

// Before a window stops editing a drawing: names what of the board and schematic pair
// is not saved and offers to save it. False when the user cancelled or saving failed.
bool CheckUnsavedChanges(oDrawing* drawing, bool ask, bool withoutNo);
// Board operations that cannot be carried over to the schematic are refused in a
// board with a schematic partner.
bool RefuseBackAnnotation(oDrawing* drawing);

// The action bar at the top of every editor window: files, the partner drawing, the
// library objects, manufacturing output, scripts and user programs, zoom, undo, Stop
// and GO, the sheet and variant selectors and help. Its set of buttons follows the
// drawing type, and the bar is built anew when that changes.
#pragma once

#include "commands/commands.h"
#include "u_ctrl/toolbar.h"

#include <QList>
#include <QString>

class cCommandButton;
class cEditorWindow;
class cSheetDisplay;
class cVariantDisplay;

// Pseudo-codes of the bar's buttons that no command has.
enum : int {
  ActionFlipBoard = 1,
  ActionSingleLayerMode = 2,
  ActionManufacturing = 8,
  ActionStop = 9,
};

class cActionBar : public cToolBar {
  Q_OBJECT
public:
  // settingsPrefix: "Brd.", "Sch." or "Lbr."; drawingType: 1 board, 2 schematic, 4
  // library with nothing open, 8 symbol, 16 footprint, 32 device set. The window is
  // the bar's parent and receives its command texts and slot calls.
  cActionBar(const QString& settingsPrefix, cEditorWindow* window, int drawingType);

  int GetDrawingType() const { return drawingType; }
  // The buttons in the order they are placed.
  QList<cCommandButton*> GetButtons() const;
  // Null where the drawing type has none.
  cSheetDisplay* GetSheetDisplay() const;
  cVariantDisplay* GetVariantDisplay() const;

public slots:
  // Every button of the code; a disabled button is unchecked as well.
  void SetEnabled(Events CommandCode, bool Enable);
  // Flip Board and Single Layer Mode show the canvas's state; any other checked button
  // of another code is released. The new command's button is not pressed here: a
  // click does that. Nothing changes while a script runs.
  void Update(Events CommandCode);
  // Builds the bar anew for another type; the same type changes nothing.
  void ChangeDrawingType(int DrawingType);

private:
  void Build();
  void Connect();

  cEditorWindow* window;
  int drawingType;
};

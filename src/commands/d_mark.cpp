/*
 * Puts the canvas's mark at the clicked point and ends at once, or toggles it when the command
 * finishes without a click; GridChanged follows both ways, so the window updates its grid display.
 */
#include "commands/d_mark.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"

cCmdMark::cCmdMark() = default;

cCommand::eCommandState cCmdMark::Start()
{
  snapClicks = true;
  SetPrompt(TR("Left-click to set reference point or click GO to toggle"));
  // Unique, so that a second Start adds no second connection.
  if (editorWindow)
    connect(this, &cCmdMark::GridChanged, editorWindow, &cEditorWindow::slotGridChanged, Qt::UniqueConnection);
  return csContinue;
}

cCommand::eCommandState cCmdMark::AfterParameters()
{
  SetEndButtonEnabled(true);
  return csContinue;
}

cCommand::eCommandState cCmdMark::Click(int32_t x, int32_t y, uint32_t)
{
  if (drawWindow)
    drawWindow->SetMark(x, y);
  emit GridChanged();
  // Ending here without Finish: a point sets the mark and nothing toggles it back.
  return csError;
}

void cCmdMark::Finish()
{
  if (drawWindow)
    drawWindow->ToggleMark();
  emit GridChanged();
}

#include "commands/d_board.h"

#include "checks/sch2brd.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "UI/ControlPanel/u_panel.h"

#include <QWidget>

namespace BoardCommandDetail {

// Elements are not packed on anything coarser than 10 mm.
constexpr double LargestGrid = 3200000;

} // namespace BoardCommandDetail

cGridSnap* cCmdBoard::GetBoardGrid()
{
  return &PendingBoardGrid;
}

void cCmdBoard::ClearBoardGrid()
{
  PendingBoardGridValid = false;
}

bool cCmdBoard::ParseBoardGrid(const QString& text)
{
  PendingBoardGridValid =
      PendingBoardGrid.ParseStep(text) && PendingBoardGrid.GetStep(0) <= BoardCommandDetail::LargestGrid;
  return PendingBoardGridValid;
}

cCmdBoard::cCmdBoard() = default;

cCommand::eCommandState cCmdBoard::Start()
{
  m_text.clear();
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetSchematic())
    return Error(TR("The Board command can only be used in a schematic!"));
  return csContinue;
}

cCommand::eCommandState cCmdBoard::WordParameter(const QString& text)
{
  m_text += text;
  return csContinue;
}

cCommand::eCommandState cCmdBoard::AfterParameters()
{
  return csFinished;
}

void cCmdBoard::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetSchematic())
    return;
  if (!m_text.isEmpty() && !ParseBoardGrid(m_text)) {
    Error(TR("Invalid grid size: %1").arg(m_text));
    return;
  }
  const QString boardFile = ReplaceFileExtension(drawing->GetFilePath(), QStringLiteral(".brd"));
  QWidget* opened = OpenFileWindow(cControlPanel::Instance(), boardFile);
  // The rest of the line or script goes on in the board.
  if (auto* board = qobject_cast<cEditorWindow*>(opened))
    if (board != editorWindow && queue)
      board->TakeOverQueue(queue);
  // A grid serves only the creation that this command may have led to.
  ClearBoardGrid();
}

#include "commands/d_board.h"

#include "checks/sch2brd.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "u_panel.h"

namespace BoardCommandDetail {

// Elements are not packed on anything coarser than 10 mm.
constexpr double LargestGrid = 3200000;

} // namespace BoardCommandDetail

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
  if (!m_text.isEmpty()) {
    PendingBoardGridValid =
        PendingBoardGrid.ParseStep(m_text) && PendingBoardGrid.GetStep(0) <= BoardCommandDetail::LargestGrid;
    if (!PendingBoardGridValid) {
      Error(TR("Invalid grid size: %1").arg(m_text));
      return;
    }
  }
  const QString boardFile = ReplaceFileExtension(drawing->GetFilePath(), QStringLiteral(".brd"));
  OpenFileWindow(cControlPanel::Instance(), boardFile, 0, 0, nullptr, 0, QString(), nullptr, 0);
  // A grid serves only the creation that this command may have led to.
  PendingBoardGridValid = false;
}

/*
 * Shows the ERC or DRC errors, or clears them. Start picks the handler from the drawing, asking
 * for a schematic before a board, and the later steps work on that one list. Finish opens the
 * error window, or queues the check first when the list is not valid.
 */
#include "commands/d_errors.h"

#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

cCmdErrors::cCmdErrors() = default;

cCommand::eCommandState cCmdErrors::Start()
{
  const oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetSchematic())
    m_list = &cErcErrorHandler::Instance();
  else if (drawing && drawing->GetBoard())
    m_list = &cDrcErrorHandler::Instance();
  else
    return Error(TR("The Errors command can only be used in a board or a schematic!"));
  return csContinue;
}

cCommand::eCommandState cCmdErrors::WordParameter(const QString& text)
{
  // Abbreviations count in either case: "cl" clears the list, "clean" is refused.
  if (!QStringLiteral("CLEAR").startsWith(text, Qt::CaseInsensitive))
    return Error(TR("Invalid ERRORS option: %1").arg(text));
  emit ShowErrorWindow(sewHide);
  m_list->ClearErrors(false);
  m_list->SetClearedByUser(true);
  m_cleared = true;
  return csFinished;
}

cCommand::eCommandState cCmdErrors::AfterParameters()
{
  return csFinished;
}

void cCmdErrors::Finish()
{
  // m_list is still null when Start found neither a schematic nor a board.
  if (m_cleared || !m_list)
    return;
  const bool schematic = m_list == &cErcErrorHandler::Instance();
  if (m_list->IsValid()) {
    emit ShowErrorWindow(schematic ? sewErc : sewDrc);
    return;
  }
  // The check runs first and shows its own result.
  if (cEditorWindow* window = GetEditorWindow())
    window->slotCommandPrepend(schematic ? QStringLiteral("ERC;") : QStringLiteral("DRC;"));
}

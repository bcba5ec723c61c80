/*
 * Opens the Halcyn synchronisation window on the current board and wraps whatever it does in one
 * undo step. Start refuses any drawing without a board, which is why AfterParameters uses the
 * board without a check of its own.
 */
#include "commands/d_synchalcyn.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "webapi/googleanalytics.h"

cCmdSyncHalcyn::cCmdSyncHalcyn() = default;

cCommand::eCommandState cCmdSyncHalcyn::Start()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The Halcyn360 command can only be used in a board!"));
  return csContinue;
}

cCommand::eCommandState cCmdSyncHalcyn::WordParameter(const QString& text)
{
  Q_UNUSED(text);
  return csNotForMe;
}

cCommand::eCommandState cCmdSyncHalcyn::AfterParameters()
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("halcynsync"), QStringLiteral("d_synchalcyn"),
                                        QStringLiteral("open_dialog"), 0);
  oDrawing* drawing = GetDrawing();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  {
    // The inner block destroys the window before the undo step is closed.
    cSyncHalcynWindow window(drawing->GetBoard()->GetSyncModel(), GetEditorWindow());
    window.Execute(window.pos());
  }
  drawing->EndUndoStep();
  return csFinished;
}

#include "commands/d_class.h"

#include "UI/NetClass/netclassdialog.h"
#include "model/o_any.h"
#include "model/o_drawin.h"

cCmdClass::cCmdClass()
{
}

cCommand::eCommandState cCmdClass::Start()
{
  return csContinue;
}

cCommand::eCommandState cCmdClass::AfterParameters()
{
  return RunDialog() ? csFinished : csError;
}

bool cCmdClass::RunDialog()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  cNetClassDialog dialog(GetDrawWindow());
  if (!dialog.Execute())
    return false;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  dialog.ApplyClasses(drawing);
  const tPendingNetClasses& pending = dialog.GetPending();
  for (auto it = pending.constBegin(); it != pending.constEnd(); ++it)
    if (it.key()->ToSignal() || it.key()->ToNet())
      it.key()->ChangeNetClass(it.value());
  drawing->EndUndoStep();
  emit RefreshEditorWindowCore(false);
  return true;
}

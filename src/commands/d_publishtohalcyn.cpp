/*
 * Opens the publish window for a board's team model once the design is saved. Start admits only
 * drawings with a board, and words are refused. AfterParameters first runs CheckFiles, which may
 * save the drawing or its partner, and builds the window only if that succeeds.
 */
#include "commands/d_publishtohalcyn.h"

#include "cstools.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "synchalcyn_ui/publishwindow.h"
#include "UI/ControlPanel/u_panel.h"
#include "webapi/googleanalytics.h"

#include <QFileInfo>

namespace PublishCommandDetail {

bool IsReadOnlyFile(const oDrawing* drawing)
{
  if (!drawing)
    return false;
  const QFileInfo file(drawing->GetFilePath());
  // A file that does not exist yet is not read-only; CheckFiles deals with that case through
  // neverSaved.
  return file.exists() && !file.isWritable();
}

bool Save(oDrawing* drawing)
{
  WriteRequest request(drawing, QString(), false);
  return request.Run(false, false);
}

}  // namespace PublishCommandDetail

using namespace PublishCommandDetail;

cCmdPublishToHalcyn::cCmdPublishToHalcyn() = default;

cCommand::eCommandState cCmdPublishToHalcyn::Start()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The HalcynTeam command can only be used in a board!"));
  return csContinue;
}

cCommand::eCommandState cCmdPublishToHalcyn::WordParameter(const QString& text)
{
  Q_UNUSED(text);
  return csNotForMe;
}

bool cCmdPublishToHalcyn::CheckFiles()
{
  oDrawing* drawing = GetDrawing();
  oDrawing* partner = drawing->GetPartnerDrawing(nullptr);
  if (cControlPanel::IsInProgramDirectories(drawing->GetFilePath())) {
    if (ShowMessage(mkWarning | mbYes | mbCancel,
                    TR("The example files are opened in read-only mode, please save as new file before proceeding!")) !=
        mbYes)
      return false;
    return Save(drawing);
  }
  if (IsReadOnlyFile(drawing) || IsReadOnlyFile(partner)) {
    if (ShowMessage(mkWarning | mbYes | mbCancel,
                    TR("The design file is read-only, you can save as new file before proceeding!")) != mbYes)
      return false;
    return Save(IsReadOnlyFile(drawing) ? drawing : partner);
  }
  // Both values are read before Save, which can create the file and clear the changes.
  const bool neverSaved = drawing->IsFileNameUnconfirmed() || !QFileInfo::exists(drawing->GetFilePath());
  const bool changed = HasUnsavedChanges(drawing);
  if (changed && !Save(drawing))
    return false;
  if (partner && HasUnsavedChanges(partner) && !Save(partner))
    return false;
  // A new design with changes was saved above and passes; a new one without changes has nothing to
  // publish.
  if (neverSaved && !changed) {
    ShowError(TR("Your design is empty and has not yet been saved, please save it before proceed!"));
    return false;
  }
  return true;
}

cCommand::eCommandState cCmdPublishToHalcyn::AfterParameters()
{
  if (!CheckFiles())
    return Error(QString());
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("publishtohalcyn"), QStringLiteral("d_publishtohalcyn"),
                                        QStringLiteral("open_dialog"), 0);
  // Built before the unattended check because the console message needs its title; exec would wait
  // for a user.
  cPublishHalcynWindow window(GetDrawing()->GetBoard()->GetTeamModel());
  // Nobody sees the window to work it.
  if (IsUnattendedRun()) {
    WriteOnConsole(TR("Dialog '%1' rejected: no window can be shown.").arg(window.windowTitle()));
    return Error(QString());
  }
  // The result is not used: the command finishes alike however the window is closed.
  window.exec();
  return csFinished;
}

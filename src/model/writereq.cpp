#include "model/writereq.h"

#include "backup.h"
#include "commands/undo.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "editor/editorwindow.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "UI/ControlPanel/u_panel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

namespace WriteReq {

const QChar DialogMarker(1);

QString Native(const QString& path)
{
  return QDir::toNativeSeparators(path);
}

// The other file of a board and schematic pair.
QString PartnerFileName(const oDrawing* drawing, const QString& name)
{
  return ReplaceFileExtension(name, drawing->GetSchematic() ? QStringLiteral(".brd") : QStringLiteral(".sch"));
}

// Another's lock on the file that a save through the name replaces. The drawing's own
// lock, reached through a link to the drawing's file, is none.
bool IsLockedByOther(const oDrawing* owner, const QString& name, QString& message)
{
  if (owner && owner->HoldsLockOf(name))
    return false;
  return cLockFile(name).IsLockedByOther(&message);
}

// Nobody can be asked again: the console run and scripts get one attempt.
bool CanAskAgain()
{
  return IsGuiApplication() && GetScriptPosition().isEmpty();
}

// The design block that the editors show the drawing of, if any.
oDesignblock* DesignBlockOf(const oDrawing* drawing)
{
  const cControlPanel* panel = drawing ? cControlPanel::Existing() : nullptr;
  return panel ? panel->FindDesignBlockEdit(drawing) : nullptr;
}

// The file whose autosave holds the drawing's unsaved changes: a design block's
// drawings are saved with the block.
QString AutosavedPath(const oDrawing* drawing)
{
  if (const oDesignblock* block = DesignBlockOf(drawing))
    return block->GetFileName();
  return drawing->GetFilePath();
}

// The drawings of a design block that its file now holds as they are: their windows
// count them saved.
void MarkDesignBlockDrawingsSaved(oDesignblock* block)
{
  std::vector<oDrawing*> drawings{block->GetSchematic(false)};
  for (int i = 0; i < block->GetBoardCount(); ++i)
    drawings.push_back(block->GetBoard(i, false));
  for (oDrawing* drawing : drawings)
    if (cUndoHandler* undo = drawing ? drawing->GetWindowUndoHandler() : nullptr) {
      undo->SetSavedPosition();
      undo->UpdateUndoState(0);
    }
}

// The drawing a design block's save goes with: an open schematic's, else an open
// board's.
oDrawing* DrawingOfOpenWindow()
{
  for (const char* extension : {".sch", ".brd"})
    if (const auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QLatin1String(extension), false)))
      return window->GetDrawing();
  return nullptr;
}

}  // namespace WriteReq

bool HasUnsavedChanges(const oDrawing* drawing)
{
  if (!drawing)
    return false;
  if (const cUndoHandler* undo = drawing->GetWindowUndoHandler())
    return undo->IsModified();
  return drawing->IsChangedSinceSave();
}

void MarkUnsavedWithoutUndoStep(oDrawing* drawing)
{
  if (!drawing)
    return;
  if (cUndoHandler* undo = drawing->GetWindowUndoHandler()) {
    undo->SetUnsavedPosition();
    undo->UpdateUndoState(0);
  } else {
    drawing->SetChangedSinceSave(true);
  }
}

WriteRequest::WriteRequest(oDrawing* drawing, const QString& requestedName, bool programDirectoriesAllowed)
    : drawing(drawing),
      currentName(drawing ? drawing->GetFilePath() : QString()),
      requestedName(requestedName),
      programDirectoriesAllowed(programDirectoriesAllowed)
{
  // A drawing of an open design block is saved as that block, into the block's file.
  if (oDesignblock* block = WriteReq::DesignBlockOf(drawing)) {
    designBlock = block;
    designBlockMode = true;
    currentName = block->GetFileName();
  }
}

WriteRequest::WriteRequest(oDesignblock* block, const QString& requestedName, bool programDirectoriesAllowed)
    : drawing(WriteReq::DrawingOfOpenWindow()),
      designBlock(block),
      currentName(block ? block->GetFileName() : QString()),
      requestedName(requestedName),
      designBlockMode(true),
      programDirectoriesAllowed(programDirectoriesAllowed)
{
}

bool WriteRequest::Run(bool autoBackupMode, bool legacy)
{
  autoBackup = autoBackupMode;
  legacyCopy = legacy;
  interactive = !autoBackup;
  for (;;) {
    if (AskName() && SaveFile(drawing, requestedName, !designBlockMode)) {
      const QString newName = drawing ? drawing->GetFilePath() : requestedName;
      // Saved outside the program's folders the drawing is no resource any more: the
      // banner goes, also from the partner's window, which a Save As of the pair moved
      // along, and from a window that kept it through an earlier save.
      if (!cControlPanel::IsInProgramDirectories(newName)) {
        QStringList shown{newName};
        if (const oDrawing* partner = drawing && !designBlockMode ? drawing->GetPartnerDrawing(nullptr) : nullptr)
          if (!cControlPanel::IsInProgramDirectories(partner->GetFilePath()))
            shown << partner->GetFilePath();
        for (const QString& path : shown)
          for (cBaseWindow* window : FindWindowsForFile(path))
            window->UpdateReadOnlyBanner();
      }
      return true;
    }
    if (cancelled || autoBackup || !WriteReq::CanAskAgain())
      return false;
    requestedName = WriteReq::DialogMarker + requestedName;
  }
}

bool WriteRequest::AskName()
{
  if (autoBackup) {
    requestedName = currentName;
    return true;
  }
  QString proposal = requestedName.isEmpty() ? currentName : requestedName;
  const QString filter = GetFileExtension(currentName);
  bool showDialog = false;
  // A name under "@" (or the dialog's marker) is the name after it: with the marker the
  // text is no path, and read against the working folder it lay below the program's
  // folder whenever the program was started there.
  const QString requestedPath =
    requestedName.startsWith(QLatin1Char('@')) || requestedName.startsWith(WriteReq::DialogMarker)
      ? requestedName.mid(1)
      : requestedName;
  if (!programDirectoriesAllowed && (cControlPanel::IsInProgramDirectories(currentName) ||
                                     cControlPanel::IsInProgramDirectories(requestedPath))) {
    // Files shipped with the program are never overwritten: the same name is offered
    // in the user's own folder for its type. "@" alone names no file, so the drawing's
    // own name is offered, not "@" read as a file in the folder above.
    rename = true;
    const QString source =
      requestedPath.isEmpty() || requestedName.startsWith(WriteReq::DialogMarker) ? currentName : requestedName;
    proposal = GetFileNamePart(source);
    currentName = ConcatPath(ExpandPathVariables(GetDefaultFolderForFile(proposal)), proposal);
    showDialog = true;
  }
  if (proposal.startsWith(QLatin1Char('@')) || proposal.startsWith(WriteReq::DialogMarker)) {
    rename = true;
    if (proposal.startsWith(WriteReq::DialogMarker))
      showDialog = true;
    proposal = proposal.mid(1);
    // "@" alone renames without naming the new file: the dialog asks for it, proposing
    // the present name.
    if (proposal.isEmpty()) {
      proposal = GetFileNamePart(currentName);
      showDialog = true;
    }
  }
  const bool unconfirmed =
    designBlockMode ? designBlock && designBlock->IsUntitled() : drawing && drawing->IsFileNameUnconfirmed();
  if (unconfirmed && requestedName.isEmpty()) {
    rename = true;
    showDialog = true;
  }
  if (legacyCopy) {
    rename = false;
    if (requestedName.isEmpty()) {
      proposal.clear();
      showDialog = true;
    }
  }
  const oDrawing* partner = drawing && !designBlockMode ? drawing->GetPartnerDrawing(nullptr) : nullptr;
  // A typed name is the file to write, also where a folder has that name: the dialog
  // would open in the folder, which a headless run refuses without a word, and the
  // write fails with its message instead.
  if (!showDialog && !proposal.isEmpty() && QFileInfo(ExpandPathVariables(proposal)).isDir()) {
    requestedName = QFileInfo(ExpandPathVariables(proposal)).absoluteFilePath();
    return true;
  }
  for (;;) {
    QString chosen = proposal;
    const QString folder = GetDirectoryPart(currentName);
    // The overwrite question is asked when the file is written.
    const int flags = (showDialog ? afShowDialog : 0) | afSave | afNoFolderMemory | afOverwriteAskedLater;
    if (!AskFileName(chosen, rename ? TR("Save as") : TR("Write"), QString(), folder, proposal, filter, flags)) {
      cancelled = true;
      return false;
    }
    if (showDialog && ComparePaths(chosen, currentName) != 0) {
      QString message;
      if (WriteReq::IsLockedByOther(drawing, chosen, message) ||
          (partner && WriteReq::IsLockedByOther(partner, WriteReq::PartnerFileName(drawing, chosen), message))) {
        ShowError(message);
        proposal = chosen;
        continue;
      }
    }
    requestedName = chosen;
    return true;
  }
}

bool WriteRequest::SaveFile(oDrawing* target, const QString& name, bool withPartner)
{
  if (name.isEmpty())
    return false;
  if (!IsValidFileName(name)) {
    ShowError(TR("Invalid file name: '%1'").arg(WriteReq::Native(name)));
    NoteUnattendedRunFailure();
    return false;
  }
  if (designBlockMode)
    return SaveDesignBlock(name);
  if (!target) {
    ShowError(TR("Wrong drawing type!"));
    return false;
  }
  QString path;
  QString partnerExtension;
  QString partnerWord;
  if (target->GetBoard()) {
    path = AddFileExtension(MakeAbsolutePath(name, GetProjectDirectory()), QStringLiteral(".brd"));
    partnerExtension = QStringLiteral(".sch");
    partnerWord = TR("the schematic");
  } else if (target->GetSchematic()) {
    path = AddFileExtension(MakeAbsolutePath(name, GetProjectDirectory()), QStringLiteral(".sch"));
    partnerExtension = QStringLiteral(".brd");
    partnerWord = TR("the board");
  } else if (target->GetLibrary()) {
    path = AddFileExtension(MakeAbsolutePath(name, GetLibraryDirectories()), QStringLiteral(".lbr"));
  } else {
    ShowError(TR("Wrong drawing type!"));
    return false;
  }
  // A folder of that name is no file to replace: no overwrite question, and the save
  // fails as for a missing folder.
  if (QFileInfo(path).isDir()) {
    ShowError(TR("Can't open '%1'\n\n%2").arg(WriteReq::Native(path), QString::fromLocal8Bit(std::strerror(EISDIR))));
    NoteUnattendedRunFailure();
    return false;
  }
  oDrawing* partner = withPartner ? target->GetPartnerDrawing(nullptr) : nullptr;
  const QString own = target->GetFilePath();
  // The drawing's own file as the file system finds it: b.brd beside B.brd is another
  // file, which the question below protects, but a name through a linked folder or a
  // link leads to the drawing's own. Under such another name the drawing (and its
  // partner) takes the name as under any new one; by its own name it is saved in place.
  const bool ownFile = LeadToSameFile(path, own);
  const bool sameName = ownFile && ComparePaths(path, own) == 0;
  if (!sameName) {
    if (partner && !rename && !legacyCopy) {
      const int answer = ShowMessage(mkWarning | mbYes | mbNo | mbCancel, TR("Do you also want to save %1?").arg(partnerWord));
      if (answer == mbNo) {
        partner = nullptr;
      } else if (answer == mbCancel) {
        // A run without anybody at it that saves nothing did not do what it was told.
        NoteUnattendedRunFailure();
        cancelled = true;
        return false;
      }
    }
    if (withPartner) {
      const QString partnerPath = ReplaceFileExtension(path, partnerExtension);
      // The drawing's and its partner's own files are no other files to replace.
      const bool targetExists = !ownFile && QFileInfo::exists(path);
      const bool partnerExists =
        partner && QFileInfo::exists(partnerPath) && !LeadToSameFile(partnerPath, partner->GetFilePath());
      QString question;
      if (targetExists && partnerExists)
        question = TR("%1 and\n%2 already exist.\n\nOverwrite?").arg(WriteReq::Native(path), WriteReq::Native(partnerPath));
      else if (targetExists || partnerExists)
        question = TR("%1 already exists.\n\nOverwrite?").arg(WriteReq::Native(targetExists ? path : partnerPath));
      if (!question.isEmpty()) {
        const int answer = ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo | mbCancel, question);
        if (answer == mbNo) {
          if (!targetExists)
            ShowMessage(mkWarning | mbOk, TR("Nothing has been saved!"));
          NoteUnattendedRunFailure();
          return false;
        }
        if (answer == mbCancel) {
          NoteUnattendedRunFailure();
          cancelled = true;
          return false;
        }
      }
    }
  } else if (interactive) {
    QString question;
    if (legacyCopy) {
      question = partner ? TR("Are you sure you want to save the KELVO 7.x copies to the same files as the "
                              "currently-open drawings? The KELVO 7.x formatting will be overwritten if you re-save "
                              "the open drawings.")
                         : TR("Are you sure you want to save the KELVO 7.x copy to the same file as the "
                              "currently-open drawing? The KELVO 7.x formatting will be overwritten if you re-save "
                              "the open drawing.");
    } else {
      const bool oldDrawing = !target->IsCurrentFormat();
      const bool oldPartner = partner && HasUnsavedChanges(partner) && !partner->IsCurrentFormat();
      if (oldDrawing && oldPartner)
        question = TR("The drawing files are still in the older KELVO format. When saving, the files will be "
                      "overwritten with the new KELVO XML format and will no longer be usable in versions before "
                      "KELVO 6.0. Save?");
      else if (oldDrawing || oldPartner)
        question = TR("The drawing file is still in the older KELVO format. When saving, the file will be "
                      "overwritten with the new KELVO XML format and will no longer be usable in versions before "
                      "KELVO 6.0. Save?");
    }
    if (!question.isEmpty() && ShowMessage(mkWarning | mbOk | mbCancel, question) != mbOk) {
      cancelled = true;
      return false;
    }
  }

  cBusyCursor busy;
  const QString backupName = GetAutosaveFileName(own);
  const QString saveTarget = autoBackup ? backupName : path;
  if (!autoBackup)
    ShowStatusMessage(TR("Saving '%1'...").arg(path));
  const bool adopt = (rename || own.isEmpty()) && !legacyCopy;
  const bool omitUrns = target->GetLibrary() && !sameName && !autoBackup;
  QString errorText;
  if (!target->Save(saveTarget, adopt, !autoBackup, errorText, legacyCopy, omitUrns)) {
    // Without an error text the file's own open or close has reported the failure.
    if (!errorText.isEmpty() && ShowMessage(mkWarning | mbOk | mbCancel, errorText) == mbCancel)
      cancelled = true;
    NoteUnattendedRunFailure();
    return false;
  }
  if (!autoBackup)
    ShowStatusMessage(TR("'%1' saved.").arg(path));
  for (cBaseWindow* window : FindWindowsForFile(target->GetFilePath()))
    window->UpdateTitle();
  if (!autoBackup && !own.isEmpty())
    QFile::remove(backupName);
  bool result = true;
  if (partner && !(sameName && !HasUnsavedChanges(partner) && !legacyCopy)) {
    interactive = false;
    // Saved in place, the partner keeps its own file: the pair's names may differ in
    // letter case (b.brd and B.sch), which the file system does not ignore.
    const QString partnerPath = sameName && !partner->GetFilePath().isEmpty()
                                  ? partner->GetFilePath()
                                  : ReplaceFileExtension(path, partnerExtension);
    result = SaveFile(partner, partnerPath, false);
  }
  if (!sameName && rename) {
    AddRecentFile(GetFileExtension(path), path);
    // A renamed drawing starts a new history; a log with changes the save did not
    // cover keeps showing them as unsaved.
    if (cUndoHandler* undo = target->GetWindowUndoHandler()) {
      undo->SetSavedPosition();
      if (!keepHistory)
        undo->Clear(false);
      undo->UpdateUndoState(2);
    }
  }
  return result;
}

bool WriteRequest::SaveDesignBlock(const QString& name)
{
  if (!designBlock) {
    ShowError(TR("Wrong drawing type!"));
    return false;
  }
  const QString path = AddFileExtension(MakeAbsolutePath(name, GetDesignBlockDirectories()), QStringLiteral(".dbl"));
  const bool sameName = ComparePaths(path, currentName) == 0;
  if (sameName && interactive && drawing && !drawing->IsCurrentFormat()) {
    const QString question = TR("The drawing file is still in the older KELVO format. When saving, the file will be "
                                "overwritten with the new KELVO XML format and will no longer be usable in versions "
                                "before KELVO 6.0. Save?");
    if (ShowMessage(mkWarning | mbOk | mbCancel, question) != mbOk) {
      cancelled = true;
      return false;
    }
  }
  cBusyCursor busy;
  const QString backupName = GetAutosaveFileName(currentName);
  const QString saveTarget = autoBackup ? backupName : path;
  if (!autoBackup)
    ShowStatusMessage(TR("Saving '%1'...").arg(path));
  if (!designBlock->WriteFile(saveTarget, autoBackup)) {
    NoteUnattendedRunFailure();
    return false;
  }
  if (autoBackup)
    return true;
  ShowStatusMessage(TR("'%1' saved.").arg(path));
  // The block now is the file it was saved as.
  if (rename || designBlock->IsUntitled())
    designBlock->SetFileName(path);
  if (sameName || rename || ComparePaths(path, designBlock->GetFileName()) == 0)
    WriteReq::MarkDesignBlockDrawingsSaved(designBlock);
  for (const char* extension : {".sch", ".brd"})
    if (cBaseWindow* window = FindWindowForFile(QLatin1String(extension), false))
      window->UpdateTitle();
  if (!currentName.isEmpty())
    QFile::remove(backupName);
  if (!sameName && rename)
    AddRecentFile(GetFileExtension(path), path);
  return true;
}

bool CheckUnsavedChanges(oDrawing* drawing, bool ask, bool withoutNo)
{
  if (!drawing)
    return true;
  oDrawing* partner = drawing->GetPartnerDrawing(nullptr);
  if (partner && HasUnsavedChanges(partner)) {
    const unsigned stamp = partner->GetCloseQueryStamp();
    partner->SetCloseQueryStamp(0);
    // The user declined to save the partner in this close pass already.
    if ((CloseCounter() & 1) && stamp == CloseCounter())
      return true;
  }
  const bool own = HasUnsavedChanges(drawing);
  const bool other = partner && HasUnsavedChanges(partner);
  if (!own && !other)
    return true;
  QString message;
  if (const oDesignblock* block = WriteReq::DesignBlockOf(drawing)) {
    message = TR("%1 not saved!\n").arg(WriteReq::Native(block->GetFileName()));
  } else if (own && other) {
    message = TR("%1 and\n%2 not saved!\n")
                .arg(WriteReq::Native(drawing->GetFilePath()), WriteReq::Native(partner->GetFilePath()));
  } else {
    message = TR("%1 not saved!\n").arg(WriteReq::Native((own ? drawing : partner)->GetFilePath()));
    if (!own)
      message += TR("\nTo maintain consistency between board and schematic\nyou should save that drawing now!\n");
  }
  message += TR("\nSave?");
  if (ask) {
    const int answer = ShowMessage(mkWarning | mbYes | (withoutNo ? 0 : mbNo) | mbCancel, message);
    if (answer == mbNo) {
      drawing->SetCloseQueryStamp(CloseCounter());
      // The autosaves hold what the user just discarded: offered at the next opening
      // they would ask again what was answered here. A drawing that stays open after
      // all is saved again at the next tick.
      for (oDrawing* discarded : {drawing, partner})
        if (discarded && HasUnsavedChanges(discarded)) {
          QFile::remove(GetAutosaveFileName(WriteReq::AutosavedPath(discarded)));
          discarded->SetChangedSinceSave(true);
        }
      return true;
    }
    if (answer == mbCancel)
      return false;
    if (answer != mbYes)
      return true;
  }
  WriteRequest request(own ? drawing : partner, QString(), false);
  return request.Run(false, false);
}

bool RefuseBackAnnotation(oDrawing* drawing)
{
  if (drawing && drawing->GetPartnerDrawing(nullptr)) {
    ShowError(TR("Can't backannotate this operation.\n\nPlease do this in the schematic!"));
    return false;
  }
  return true;
}

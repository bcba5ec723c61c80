/*
 * Carries the AUTO command from its first word to the job runner. Start opens an undo step and
 * clears the routing marks, and the words and clicks that follow set mode flags or mark signals.
 * AfterParameters then settles FOLLOWME, makes the BGA jobs or shows the main setup dialog, and
 * leaves its outcome in mode. Finish reads mode and the flags, loads or saves a control file or
 * hands the two job lists to cRunAuto, and closes the undo step. The destructor cleans up whatever
 * is still open when the command ends another way.
 */
#include "commands/d_auto.h"

#include "autorouter/arbga.h"
#include "autorouter/armain.h"
#include "autorouter/armain_run.h"
#include "autorouter/armain_variants.h"
#include "autorouter/d_autodialogs.h"
#include "autorouter/jobfiles.h"
#include "commands/undo.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The summary of the existing jobs for the main setup dialog, empty without any.
QString AutoJobSummary(int count, double best)
{
  // A count of 3 with a best of 97.5 gives "(Best of 3: Route: 97.5%)".
  if (count <= 0)
    return QString();
  return QStringLiteral("(Best of %1: Route: %2)").arg(count).arg(QString::asprintf("%1.1f%%", best));
}

} // namespace

tArPassList& cCmdAuto::FollowMeParams()
{
  // One list serves all command objects; it is built at the first call and keeps its passes from
  // one AUTO to the next.
  static tArPassList followMeParams;
  return followMeParams;
}

cCmdAuto::cCmdAuto()
{
}

cCmdAuto::~cCmdAuto()
{
  oDrawing* drawing = GetDrawing();
  if (drawing) {
    cUndoHandler* undo = drawing->GetUndoHandler();
    // The step opened in Start is still recording when the command ends without passing through
    // Finish. One level is closed here; recording that goes on after that is reported, not closed.
    if (undo && undo->IsRecording()) {
      drawing->EndUndoStep();
      if (undo->IsRecording())
        ReportAssertion(QStringLiteral("!GetDrawing()->GetUndoHandler()->IsRecording()"),
                        QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    }
    cAutoMain::MarkAllSignals(drawing, false);
  }
  if (cDrawWindow* canvas = GetDrawWindow()) {
    canvas->SetHighlightObject(nullptr, 0);
    // The canvas may point at selection, a member that dies with this object. The comparison
    // leaves a pseudo object set by someone else alone.
    if (canvas->GetPseudoObject() == &selection)
      canvas->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  }
  DeleteJobs();
}

QString cCmdAuto::BoardPath() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetFilePath() : QString();
}

void cCmdAuto::DeleteJobs()
{
  // The canvas may still show a job's display object, which goes with the job.
  if (cDrawWindow* canvas = GetDrawWindow(); canvas && !jobs.isEmpty())
    canvas->SetHighlightObject(nullptr, 0);
  // A BGA job is in both lists.
  qDeleteAll(jobs);
  // The jobs list still holds the addresses deleted above, and contains compares only those
  // addresses. Clearing jobs before this loop would delete each BGA job a second time.
  for (cAutoBGAMain* job : bgaJobs)
    if (!jobs.contains(static_cast<cAutoMain*>(job)))
      delete job;
  jobs.clear();
  bgaJobs.clear();
}

void cCmdAuto::NameJobFiles()
{
  const QString base = JobFileBase(BoardPath());
  for (cAutoMain* job : jobs) {
    // The escape job's first file is written when the job is made; the run sets the job
    // up again and writes it under the new name, so nothing would ever read or delete
    // the old one.
    const QString previous = job->JobFileName();
    // The number is padded to two digits: job 3 gets the ending "_03.job", job 12 "_12.job".
    job->SetJobFileName(base + QString::asprintf("_%02d.job", job->JobNumber()));
    if (previous.endsWith(QLatin1String(".bga")) && previous != job->JobFileName())
      QFile::remove(previous);
  }
}

cCommand::eCommandState cCmdAuto::Start()
{
  autoBgaDialogFlag = false;
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return Error(TR("The Autorouter can only be used in a board!"));
  exclude = false;
  wordCount = 0;
  followMe = load = save = inName = bga = false;
  // The marks sit on the board's signals, not in this command, so leftovers must go before the
  // words set new ones.
  cAutoMain::MarkAllSignals(drawing, false);
  mode = 0;
  // Only an empty list is filled from the board. Once filled, it also serves boards opened later,
  // whatever passes they hold.
  if (FollowMeParams().empty())
    CopyPassList(board->GetAutorouterParams().GetPasses(), FollowMeParams());
  // This step stays open across the words, dialogs and clicks; closeStep in Finish or the
  // destructor ends it.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  return csContinue;
}

cCommand::eCommandState cCmdAuto::QuotedParameter(const QString& text)
{
  // While inName is set, WordParameter skips its keyword tests, so a quoted 'BGA' looks for a
  // signal of that name.
  inName = true;
  const eCommandState state = WordParameter(text);
  inName = false;
  return state;
}

cCommand::eCommandState cCmdAuto::WordParameter(const QString& text)
{
  ++wordCount;
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  // "! GND VCC" marks all signals first, and SelectSignal then takes the mark off GND and VCC. The
  // sign has to be the first word because marking everything later would override names already
  // handled.
  if (text == QLatin1String("!")) {
    if (exclude)
      return Error(TR("Only one '!' allowed!"));
    if (wordCount != 1)
      return Error(TR("'!' must appear before any signal name!"));
    cAutoMain::MarkAllSignals(drawing, true);
    exclude = true;
    return csContinue;
  }
  if (wordCount == 1 && !inName) {
    if (text.compare(QLatin1String("BGA"), Qt::CaseInsensitive) == 0) {
      bga = true;
      return csContinue;
    }
    if (text.compare(QLatin1String("LOAD"), Qt::CaseInsensitive) == 0) {
      load = true;
      return csNotForMe;
    }
    if (text.compare(QLatin1String("SAVE"), Qt::CaseInsensitive) == 0) {
      save = true;
      return csNotForMe;
    }
    if (text.compare(QLatin1String("FOLLOWME"), Qt::CaseInsensitive) == 0) {
      followMe = true;
      return csContinue;
    }
  }
  if (wordCount == 2 && (load || save)) {
    controlFileName = text;
    // "fast" becomes "fast.ctl" and "fast.v2" becomes "fast.v2.ctl", while "fast.CTL" stays as it
    // is.
    if (QFileInfo(text).suffix().compare(QLatin1String("ctl"), Qt::CaseInsensitive) != 0)
      controlFileName += QStringLiteral(".ctl");
    return csNotForMe;
  }
  // FOLLOWME takes no further word. LOAD and SAVE take one, which has already returned above as
  // word 2.
  if ((followMe && wordCount > 1) || ((load || save) && wordCount > 2))
    return Error(TR("Unexpected parameter: %1").arg(text));
  // The word is a wildcard pattern, so one word can select several signals; it is an error only
  // when it matches none.
  const QRegularExpression pattern = DirectorySettings::WildcardExpression(text);
  bool found = false;
  if (board)
    ForEachObject(board->GetSignals(), [&](oAny* object) {
      if (oSignal* signal = object->ToSignal())
        if (pattern.match(signal->GetName()).hasMatch()) {
          SelectSignal(signal);
          found = true;
        }
    });
  if (!found)
    return Error(TR("Signal not found: %1").arg(text));
  return csContinue;
}

cCommand::eCommandState cCmdAuto::Click(int32_t x, int32_t y, uint32_t)
{
  cLayerSet all;
  all.InsertRange(0, 255);
  // What gets picked is a part of a signal, so the signal is looked up as its parent. A pick whose
  // parent is not a signal is ignored without a message.
  oAny* object = PickObject(x, y, all, cLayerSet(), 0, 116, false);
  if (object)
    if (oAny* owner = object->Parent())
      if (oSignal* signal = owner->ToSignal())
        SelectSignal(signal);
  return csContinue;
}

void cCmdAuto::SelectSignal(oSignal* signal)
{
  selection.Add(signal);
  if (cDrawWindow* canvas = GetDrawWindow())
    canvas->SetPseudoObject(&selection, false, false, IdentityTransformation, false);
  selectionText += QLatin1Char(' ') + signal->GetName();
  // Drops names from the front until 65 characters are left. After one pass the text starts with
  // two dots and two blanks, so its first name begins at index 4 and the search from 5 finds the
  // blank behind it: "..  GND VCC" becomes "..  VCC". Each pass shortens the text, which ends the
  // loop; a single long name without a later blank stays whole.
  while (selectionText.size() > 65) {
    const int blank = selectionText.indexOf(QLatin1Char(' '), 5);
    if (blank <= 0)
      break;
    selectionText = QStringLiteral(".. ") + selectionText.mid(blank);
  }
  if (exclude)
    signal->ClearFlags(kArRoutingMark);
  else
    signal->SetFlags(kArRoutingMark);
  ShowStatusMessage(selectionText);
}

cCommand::eCommandState cCmdAuto::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return csError;
  if (IsEditedForDesignBlock(drawing)) {
    ShowError(TR("The autorouter is not available while editing a Design Block."));
    return csError;
  }
  // FOLLOWME is done entirely here. An accepted dialog updates both the program-wide list and the
  // board's passes, and csError is returned whether it was accepted or not.
  if (followMe) {
    cFollowMeDialog dialog(GetEditorWindow(), FollowMeParams());
    if (dialog.Execute()) {
      CopyPassList(dialog.GetWorkingCopy(), FollowMeParams());
      tArPassList copy;
      CopyPassList(FollowMeParams(), copy);
      board->SetAutorouterPasses(copy);
    }
    return csError;
  }
  const QString boardPath = BoardPath();
  const QString folder = QFileInfo(boardPath).absolutePath();
  if (bga) {
    autoBgaDialogFlag = true;
    // Old job files and jobs go first, and the counter is reset before the new jobs are made
    // because their numbers end up in the file names.
    DeleteJobFiles(boardPath, QStringLiteral(".job"));
    cAutoMain::ResetJobCounter();
    DeleteJobs();
    QList<cAutoBGAMain*> made;
    CreateBgaJobs(GetDrawWindow(), made);
    bgaJobs = made;
    for (cAutoBGAMain* job : bgaJobs)
      jobs.append(job);
    NameJobFiles();
    return csFinished;
  }
  int count = 0;
  double best = 0.0;
  // The stored jobs are read before the dialog opens, since its summary needs their count and best
  // result. If the user continues, these same jobs are the ones that run.
  LoadJobFiles(folder, ListJobFiles(boardPath), jobs, count, best);
  cMainMenuAuto dialog(GetEditorWindow(), AutoJobSummary(count, best));
  if (!dialog.Execute())
    return csError;
  mode = dialog.doneCode;
  if (mode != cMainMenuAuto::doneContinue) {
    tArPassList copy;
    CopyPassList(dialog.params, copy);
    board->SetAutorouterPasses(copy);
    DeleteJobFiles(boardPath, QStringLiteral(".job"));
    CreateJobs(GetEditorWindow(), jobs, bgaJobs, dialog, false);
    NameJobFiles();
  }
  // Only doneSelect keeps the command alive, so that clicks can mark signals until the user
  // presses GO.
  if (mode != cMainMenuAuto::doneSelect)
    return csFinished;
  SetPrompt(TR("Select signals or click GO to start"));
  SetEndButtonEnabled(true);
  return csContinue;
}

int cCmdAuto::AskContinueExistingJob()
{
  const QString boardPath = BoardPath();
  const QStringList names = ListJobFiles(boardPath);
  if (names.isEmpty())
    return 0;
  const int answer = ShowMessage(mkWarning | mbYes | mbNo | mbCancel, TR("Continue existing job?"));
  if (answer == mbYes) {
    int count = 0;
    double best = 0.0;
    // LoadJobFiles fills the same list, so jobs already in it are deleted first.
    DeleteJobs();
    LoadJobFiles(QFileInfo(boardPath).absolutePath(), names, jobs, count, best);
    return cMainMenuAuto::doneContinue;
  }
  if (answer == mbNo)
    return 0;
  return -1;
}

void cCmdAuto::Finish()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return;
  // Continuing stored jobs gives the window the drawing of the last job: the step is
  // closed on the drawing shown then, when it records one.
  auto closeStep = [this] {
    oDrawing* shown = GetDrawing();
    cUndoHandler* undo = shown ? shown->GetUndoHandler() : nullptr;
    if (undo && undo->IsRecording())
      shown->EndUndoStep();
  };
  if (IsEditedForDesignBlock(drawing)) {
    ShowError(TR("The autorouter is not available while editing a designblock."));
    closeStep();
    return;
  }
  if (load || save) {
    if (controlFileName.isEmpty()) {
      ShowError(TR("Missing file name in AUTO %1").arg(load ? QStringLiteral("LOAD") : QStringLiteral("SAVE")));
    } else if (load) {
      QString path;
      if (AskFileName(path, TR("Load"), QString(), GetProjectDirectory(), controlFileName, QStringLiteral(".ctl"),
                      afMustExist | afCheckExtension)) {
        cArParams holder;
        tArPassList copy;
        // The file is read into a copy of the passes, so a failed read leaves the board's own
        // passes as they were.
        CopyPassList(board->GetAutorouterParams().GetPasses(), copy);
        if (holder.ReadControlFile(path, copy, drawing->GetDesignRules(), true))
          board->SetAutorouterPasses(copy);
      }
    } else {
      QString path;
      if (AskFileName(path, TR("Save as"), QString(), GetProjectDirectory(), controlFileName, QStringLiteral(".ctl"),
                      afSave | afCheckExtension | afAskOverwrite))
        WriteControlFile(path, board->GetAutorouterParams().GetPasses(), true);
    }
    closeStep();
    return;
  }
  if (followMe) {
    closeStep();
    return;
  }
  bool start = false;
  bool finishAutomatically = false;
  // The dialog has just created these jobs. Setting mode to 0 inside this if/else chain keeps it
  // out of the next branch, which would ask about existing jobs or create them again.
  if (mode == cMainMenuAuto::doneNewJobs) {
    mode = 0;
  } else if (mode == 0) {
    const int answer = AskContinueExistingJob();
    if (answer == cMainMenuAuto::doneContinue) {
      mode = cMainMenuAuto::doneContinue;
      start = true;
    } else if (answer < 0) {
      // Cancel does not return here: the runner still opens, with mode -1 and start false.
      mode = -1;
    } else {
      // This dialog is never executed; it only supplies its parameters to CreateJobs. For BGA the
      // board's passes stay untouched.
      cMainMenuAuto holder(GetEditorWindow(), QString());
      if (!bga) {
        tArPassList copy;
        CopyPassList(holder.params, copy);
        board->SetAutorouterPasses(copy);
      }
      const bool made = CreateJobs(GetEditorWindow(), jobs, bgaJobs, holder, bga);
      autoBgaDialogFlag = false;
      if (bga && !made) {
        closeStep();
        return;
      }
      NameJobFiles();
      start = true;
      finishAutomatically = true;
    }
  }
  SetProgressText(TR("Autorouter"));
  SetEndButtonEnabled(false);
  if (cDrawWindow* canvas = GetDrawWindow())
    if (canvas->GetPseudoObject() == &selection)
      canvas->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  {
    // The runner works on the command's own lists through pointers, so the inner block ends its
    // life before DeleteJobs empties them.
    cRunAuto run(GetDrawWindow(), mode, start, finishAutomatically, selectionText, &jobs, &bgaJobs);
    run.Execute();
  }
  DeleteJobs();
  closeStep();
  if (!bga)
    DeleteOuterCommand(false);
  SetProgressText(QString());
}

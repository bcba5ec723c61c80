/*
 * Runs the design rule check of a board, and loads, merges, saves or edits its rules. Words on the
 * command line set mode fields that Finish later reads to choose between the rules dialog, a rule
 * file and the check itself. Without a finishing word, AfterParameters shows a dialog that can ask
 * for an area, which is then given by two clicks or by one drag. Rules are edited on copies and
 * reach the board through ApplyRules, except for a plain LOAD, which the drawing does itself.
 */
#include "commands/d_drc.h"

#include "UI/textwindow.h"
#include "checks/d_drc.h"
#include "dialogs/placewidget.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_rectangle.h"

#include <QString>

#include <algorithm>
#include <climits>

namespace {

// The flag of an object a command is still creating: the rectangle keeps its corners
// as given, so that the far one can follow the pointer.
constexpr uint32_t kDrcAreaCreatingFlag = 0x2000;
// The extension the rule files get; file dialog modes for opening and for saving.
const QString kDrcRulesExtension = QStringLiteral(".dru");
constexpr int kDrcOpenMode = afMustExist | afCheckExtension;
constexpr int kDrcSaveMode = afSave | afCheckExtension | afAskOverwrite;

// A word matches a keyword it starts, in any case.
bool IsDrcKeyword(const QString& word, const char* keyword)
{
  // The keyword is tested against the word, not the reverse: "cl" matches CLEAR, "clears" does
  // not.
  return QLatin1String(keyword).startsWith(word, Qt::CaseInsensitive);
}

} // namespace

cCmdDrc::cCmdDrc() = default;

cCmdDrc::~cCmdDrc()
{
  // Lowered here only if Start raised it, so that the window's counter stays balanced when Start
  // failed or there was no window.
  if (m_counterRaised && drawWindow)
    drawWindow->LowerRubberBandCounter();
  // The area rectangle is a member and is destroyed after this body, so the canvas has to let go
  // of it first.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

cCommand::eCommandState cCmdDrc::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root || !root->ToBoard())
    return Error(TR("The DRC command can only be used in a board!"));
  m_dialog = m_load = m_save = m_merge = m_confirmed = 0;
  // The full coordinate range stands for the whole board; it stays in force unless NextClick
  // narrows it.
  m_left = INT32_MIN;
  m_bottom = INT32_MIN;
  m_right = INT32_MAX;
  m_top = INT32_MAX;
  if (drawWindow) {
    drawWindow->RaiseRubberBandCounter();
    m_counterRaised = 1;
  }
  return csContinue;
}

cCommand::eCommandState cCmdDrc::WordParameter(const QString& text)
{
  if (text == QLatin1String("*")) {
    m_dialog = 1;
    return csFinished;
  }
  if (IsDrcKeyword(text, "CLEAR")) {
    emit ShowErrorWindow(sewHide);
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    list.ClearErrors(false);
    list.SetClearedByUser(true);
    if (drawWindow)
      drawWindow->SetErrorOverlay(nullptr);
    return Error(QString());
  }
  // LOAD and MERGE both set m_load and differ in m_merge alone. The file name is expected as a
  // later word, which the branch below recognises by m_load or m_save.
  if (IsDrcKeyword(text, "LOAD") || IsDrcKeyword(text, "MERGE")) {
    m_load = 1;
    m_save = 0;
    m_merge = IsDrcKeyword(text, "LOAD") ? 0 : 1;
    return csNotForMe;
  }
  if (IsDrcKeyword(text, "SAVE")) {
    m_load = 0;
    m_save = 1;
    return csNotForMe;
  }
  if (m_load || m_save) {
    m_fileName = text;
    // "rules" becomes "rules.dru", while "rules.DRU" stays as typed.
    if (!m_fileName.endsWith(kDrcRulesExtension, Qt::CaseInsensitive))
      m_fileName += kDrcRulesExtension;
    return csFinished;
  }
  return Error(TR("Invalid DRC option: %1").arg(text));
}

cCommand::eCommandState cCmdDrc::AfterParameters()
{
  // After a first corner the line gave a parameter: the command waits for the second.
  if (m_areaRectangle)
    return csContinue;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  // The dialog edits a copy, so cancelling it leaves the board's rules as they were.
  cDesignRules working(*drawing->GetDesignRules());
  cDesignRulesDialog dialog(editorWindow, &working, drawWindow, true);
  // Its buttons are clicked at once, often without looking: the dialog opens in the
  // same place each time, not where the mouse happens to be.
  if (!dialog.Execute(CentredPosition(&dialog, editorWindow)))
    return csError;
  // Tells Finish to skip its own plausibility check of the rules.
  m_confirmed = 1;
  ApplyRules(working);
  if (dialog.IsSelectRequested()) {
    SetPrompt(TR("Left-click & drag to define area to be checked"));
    return csContinue;
  }
  return csFinished;
}

void cCmdDrc::ApplyRules(const cDesignRules& rules)
{
  // Begin and end enclose the change so that it is undone as one step.
  oDrawing* drawing = GetDrawing();
  drawing->BeginUndoStep(TR("Design Rules"));
  drawing->ChangeDesignRules(rules, false);
  drawing->EndUndoStep();
}

cCommand::eCommandState cCmdDrc::Click(int32_t x, int32_t y, uint32_t)
{
  // A rectangle already exists, so this is the second click and gives the opposite corner.
  if (m_areaRectangle)
    return NextClick(x, y);
  m_pressX = x;
  m_pressY = y;
  m_areaRectangle = std::make_unique<oRectangle>();
  m_areaRectangle->SetFlags(kDrcAreaCreatingFlag);
  m_areaRectangle->Set(x, y, x, y, 0, DefaultRotation);
  cursorX = x;
  cursorY = y;
  SelectObject(m_areaRectangle.get(), true);
  if (drawWindow)
    drawWindow->SetRubberBand(x, y, x, y);
  return csContinue;
}

bool cCmdDrc::IsDragging(int32_t x, int32_t y) const
{
  return m_areaRectangle && IsDrag(x, y);
}

bool cCmdDrc::DragMove(int32_t x, int32_t y, uint32_t)
{
  if (IsDragging(x, y))
    RawMouseMove(tPoint(x, y), 0);
  return false;
}

bool cCmdDrc::RawMouseMove(tPoint point, uint32_t)
{
  // The far corner follows the pointer.
  if (m_areaRectangle) {
    m_areaRectangle->SetCorners(m_pressX, m_pressY, point.x, point.y);
    if (drawWindow)
      drawWindow->SetRubberBand(m_pressX, m_pressY, point.x, point.y);
  }
  return false;
}

cCommand::eCommandState cCmdDrc::Release(int32_t x, int32_t y, uint32_t, cRotation, int)
{
  // A release in line with the press, as after a plain click, keeps the rectangle and leaves the
  // far corner to a second click. A release elsewhere ends a drag and completes the area.
  if (!m_areaRectangle || x == m_pressX || y == m_pressY)
    return csContinue;
  SelectObject(nullptr, false);
  return NextClick(x, y);
}

cCommand::eCommandState cCmdDrc::NextClick(int32_t x, int32_t y)
{
  // An area without width or height is no area: the command waits for a better corner.
  if (x == m_pressX || y == m_pressY)
    return csContinue;
  // The corners may come in any order: a press at (100, 100) and a second point at (300, 50) give
  // left 100, bottom 50, right 300, top 100.
  m_left = std::min(x, m_pressX);
  m_bottom = std::min(y, m_pressY);
  m_right = std::max(x, m_pressX);
  m_top = std::max(y, m_pressY);
  return csFinished;
}

void cCmdDrc::GetCheckArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  left = m_left;
  bottom = m_bottom;
  right = m_right;
  top = m_top;
}

void cCmdDrc::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return;
  cDesignRules copy(*drawing->GetDesignRules());
  if (m_dialog) {
    if (ShowDesignRulesDialog(editorWindow, copy, drawWindow, false))
      ApplyRules(copy);
    return;
  }
  if (m_load || m_save) {
    if (m_fileName.isEmpty())
      ShowError(TR("Missing file name in DRC %1").arg(m_load ? QStringLiteral("LOAD") : QStringLiteral("SAVE")));
    else
      LoadOrSave();
    return;
  }
  // The rules are checked for plausibility here when no dialog confirmed them; if they fail, no
  // check is run.
  if (m_confirmed || copy.CheckPlausibility())
    RunCheck();
}

void cCmdDrc::LoadOrSave()
{
  oDrawing* drawing = GetDrawing();
  cDesignRules fresh(drawing);
  const QString proposed = m_fileName;
  if (m_load) {
    if (!AskFileName(m_fileName, TR("Load"), QStringLiteral("Directories.Dru"), GetDesignRulesDirectories(), proposed,
                     kDrcRulesExtension, kDrcOpenMode))
      return;
    if (!m_merge) {
      // Every key the file lacks keeps its default; the rules take the file's name.
      drawing->LoadDesignRules(m_fileName, false);
      return;
    }
    // A merge starts from the board's present rules, so keys the file lacks keep their present
    // values instead of the defaults.
    fresh = *drawing->GetDesignRules();
    const QString name = fresh.GetName();
    // If reading fails, the partly filled copy is dropped and the board is unchanged.
    if (!fresh.ReadDruFile(m_fileName))
      return;
    const QString mark = QStringLiteral(" *");
    // The old name is put back with a mark showing that the rules were merged: "default" becomes
    // "default *", and a further merge adds no second mark.
    fresh.SetName(name.endsWith(mark) ? name : name + mark);
    ApplyRules(fresh);
    return;
  }
  if (!AskFileName(m_fileName, TR("Save as"), QStringLiteral("Directories.Dru"), GetDesignRulesDirectories(), proposed,
                   kDrcRulesExtension, kDrcSaveMode))
    return;
  // A copy takes the file's name; the board's rules keep theirs.
  fresh = *drawing->GetDesignRules();
  // The change is announced only after the file has been written successfully.
  if (fresh.WriteDruFile(m_fileName))
    NotifyFileChanged(m_fileName);
}

void cCmdDrc::RunCheck()
{
  oDrawing* drawing = GetDrawing();
  if (drawWindow)
    drawWindow->SetMarkerRectangle(0, 0, 0, 0);
  bool completed = false;
  {
    // The inner block destroys the run before the error window is told about the results. The run
    // gets the current layer flags and the area, which is the full range if none was chosen.
    cDrcRun run(drawing->GetDesignRules(), drawing, drawing->GetSettings().GetLayerInfo().flags, m_left, m_bottom,
                m_right, m_top);
    completed = run.Run();
  }
  emit ShowErrorWindow(sewHide);
  // The window is hidden first, then shown for DRC if the list holds errors, otherwise just
  // refreshed.
  emit ShowErrorWindow(cDrcErrorHandler::Instance().GetErrorCount(false) > 0 ? sewDrc : sewRefresh);
  if (oBoard* board = drawing->GetBoard())
    board->SetDrcState(completed);
}

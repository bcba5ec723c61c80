/*
 * Runs a ULP program, taking the words after the command as its file name and arguments.
 * WordParameter gathers the words; when an object was handed over, AfterParameters keeps the
 * command open for Click, which sets a new group and flags the picked object. Finish runs the
 * program and puts its exit command at the head of the queue. cUlpSelectDialog supplies the file
 * when no words were given, and reads a program's usage text through the same kind of run context,
 * without calling RunUlp.
 */
#include "commands/d_run.h"

#include "commands/scriptreader.h"
#include "dialogs/filedialog.h"
#include "u_ctrl/textbrowser.h"
#include "dialogs/widgets/treewidget.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_wire.h"
#include "UI/ControlPanel/u_panel.h"
#include "ulp/ul_main.h"
#include "webapi/googleanalytics.h"

#include <QFileInfo>
#include <QPushButton>

namespace RunCommandDetail {

// The selection flags of the part of a wire nearest to the point: an end, or the
// middle of an arc.
uint32_t WirePartFlags(const oWire& wire, int32_t x, int32_t y)
{
  const auto distance = [x, y](tPoint p) { return std::hypot(double(p.x) - x, double(p.y) - y); };
  const double first = distance(wire.GetEndPoint(false)), second = distance(wire.GetEndPoint(true));
  // On a tie the first end wins. For an arc from (0,0) to (10,0) picked at (5,1), both ends are
  // about 5.1 away and the middle 1, so the flags become 0x3.
  uint32_t flags = first <= second ? 0x1 : 0x2;
  if (wire.IsArc()) {
    // The middle of the chord, not a point on the curve. The sums are 64-bit, so large coordinates
    // do not overflow.
    const tPoint middle((int64_t(wire.x1) + wire.x2) / 2, (int64_t(wire.y1) + wire.y2) / 2);
    if (distance(middle) < std::min(first, second))
      flags = 0x3;
  }
  return flags;
}

} // namespace RunCommandDetail

cCmdRun::cCmdRun() = default;

cCommand::eCommandState cCmdRun::WordParameter(const QString& text)
{
  m_arguments << text;
  return csContinue;
}

cCommand::eCommandState cCmdRun::AfterParameters()
{
  return GetHandedOverObject() ? csContinue : csFinished;
}

cCommand::eCommandState cCmdRun::Click(int32_t x, int32_t y, uint32_t)
{
  m_picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  oDrawing* drawing = GetDrawing();
  // After a miss the command goes on waiting for a click.
  if (!m_picked || !drawing || !drawing->GetCurrentObject())
    return csContinue;
  drawing->SetGroup(new oGroup(drawing->GetCurrentObject(), true));
  if (const oWire* wire = m_picked->ToWire())
    m_picked->SetFlags(RunCommandDetail::WirePartFlags(*wire, x, y));
  else
    m_picked->SetFlagsRecursive(0x0F, true);
  if (oAny* owner = m_picked->Parent())
    owner->NotifyChanged(m_picked);
  return csFinished;
}

void cCmdRun::Finish()
{
  if (IsUlpRunning()) {
    Error(TR("Another DAZ is already running:\n%1").arg(GetUlpFileName()));
    return;
  }
  if (m_arguments.isEmpty()) {
    cUlpSelectDialog browser;
    browser.Execute(QPoint(-1, -1));
    m_arguments << browser.GetChosenFile();
  } else {
    QString resolved;
    AskFileName(resolved, TR("Run"), QStringLiteral("Directories.Ulp"), GetUlpDirectories(16), m_arguments.first(),
                QStringLiteral(".ulp"), afMustExist);
    // Only the file name is replaced by the resolved path; the other words reach the program as
    // typed.
    m_arguments[0] = resolved;
  }
  // Covers both ways above: without a chosen file the name is empty, and nothing is run or added
  // to the recent files.
  const QString name = m_arguments.first();
  if (name.isEmpty() || !ConfirmCloseFile(name))
    return;
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("DAZ"), QStringLiteral("d_run"), QFileInfo(name).fileName(), 0);
  SetProgressText(TR("Run"));
  AddRecentFile(QStringLiteral(".ulp"), name);
  {
    cBusyCursor busy;
    cUlpRunScope scope;
    CreateUlpRunContext(scope, m_arguments, GetDrawing(), editorWindow);
    const int level = RunUlp(scope);
    if (level != 0 && IsScriptRunning()) {
      // A failing program stops the scripts that ran it.
      if (queue)
        DropQueuedCommands(*queue);
      SetProgress(0, 0);
    } else if (level == 0 && queue) {
      // The exit command goes in front of what is still queued: with B and C waiting, an exit
      // command A gives A, B, C. The drawing is asked for after the run, not remembered from
      // before it.
      const QString exit = GetUlpExitCommand(scope);
      if (!exit.isEmpty()) {
        oDrawing* drawing = GetDrawing();
        CommandQueue entries;
        cCommandTokenizer tokenizer;
        TokenizeCommandLine(tokenizer, drawing ? &drawing->GetSettings().GetGridSnap() : nullptr, entries, exit,
                            false);
        QueueCommandsFirst(*queue, entries);
      }
    }
    ReleaseUlpRunContext(scope);
  }
  SetProgressText(QString());
}

cUlpSelectDialog::cUlpSelectDialog() : cFileSelectDialog(TR("DAZ"), QStringLiteral(".ulp"), GetUlpDirectories())
{
  Build(TR("Select DAZ Directory:"), true, TR("Search by DAZ Name"));
  GetList()->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  GetView()->setMinimumHeight(200);
  connect(GetBrowseButton(), &QPushButton::clicked, this, &cUlpSelectDialog::Browse);
  SetDialogName(QStringLiteral("Run"), QSize(576, 576));
}

QString cUlpSelectDialog::ReadDescription(const QString& path)
{
  cUlpRunScope scope;
  // The path is the only argument, and no drawing or window is passed, as just the usage text is
  // wanted.
  CreateUlpRunContext(scope, QStringList{path}, nullptr, nullptr);
  const QString usage = GetUlpUsageText(scope);
  ReleaseUlpRunContext(scope);
  return usage;
}

void cUlpSelectDialog::Browse()
{
  // Cleared first, so that cancelling the file dialog leaves no earlier choice behind; this dialog
  // then stays open.
  SetChosenFile(QString());
  QString chosen;
  if (AskFileName(chosen, TR("Run"), QStringLiteral("Directories.Ulp"), GetUlpDirectories(16), QString(),
                  QStringLiteral(".ulp"), afMustExist)) {
    SetChosenFile(chosen);
    accept();
  }
}

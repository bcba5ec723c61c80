/*
 * Draws three status bar labels from icons scaled to the shared tool bar icon size. Two of them
 * are passive: a caller pushes a state in, and tooltip and picture are rebuilt at once. The
 * autorouter label polls instead: a timer compares the job files on disk with its own visibility,
 * and a click leads to evaluating those files or deleting them.
 */
#include "u_ctrl/statusindicators.h"

#include "autorouter/jobfiles.h"
#include "controls/iconset.h"
#include "editor/editorwindows.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "u_ctrl/toolbar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMouseEvent>
#include <QPixmap>
#include <QStringList>
#include <QTimerEvent>

namespace StatusIndicatorDetail {

QPixmap IndicatorPixmap(const QIcon& icon, QIcon::Mode mode)
{
  // The size is read at each call, so a picture already made keeps its old size until its label
  // sets a new one.
  const int size = cToolBar::GetSharedIconSize();
  return icon.isNull() ? QPixmap() : icon.pixmap(size, size, mode);
}

}  // namespace StatusIndicatorDetail


// ---- Modified ----

cStatusIndicator::cStatusIndicator(const QIcon& icon, const QString& offText, const QString& onText,
                                   QWidget* parent)
  : QLabel(parent), icon(icon), offText(offText), onText(onText)
{
  setObjectName(QStringLiteral("StatusIndicator"));
  // The member is already false; the call is needed for the first tooltip and picture.
  SetState(false);
}

void cStatusIndicator::SetState(bool State)
{
  state = State;
  setToolTip(State ? onText : offText);
  setPixmap(StatusIndicatorDetail::IndicatorPixmap(icon, State ? QIcon::Normal : QIcon::Disabled));
}

// ---- Managed library ----

cManagedIndicator::cManagedIndicator(QWidget* parent) : QLabel(parent)
{
  setObjectName(QStringLiteral("ManagedIndicator"));
  hide();
}

void cManagedIndicator::SetState(int State)
{
  state = State;
  switch (State) {
  case msManaged:
    icon = GetSvgIcon(QStringLiteral("Managed"));
    setToolTip(TR("Managed"));
    break;
  case msManagedDraft:
    icon = GetSvgIcon(QStringLiteral("ManagedDraft"));
    setToolTip(TR("Managed draft (locally modified)"));
    break;
  default:
    // A null icon yields a null pixmap, which clears the picture left by an earlier state.
    icon = QIcon();
    setToolTip(TR("Not managed"));
    break;
  }
  setPixmap(StatusIndicatorDetail::IndicatorPixmap(icon, QIcon::Normal));
  show();
}

// ---- Autorouter job ----

cAutorouterIndicator::cAutorouterIndicator(cBoardEditorWindow* window, const QString& text)
  : icon(GetSvgIcon(QStringLiteral("Auto"))), text(text), window(window)
{
  setObjectName(QStringLiteral("AutorouterIndicator"));
  timerId = startTimer(1000, Qt::CoarseTimer);
  setToolTip(text);
  hide();
  setPixmap(StatusIndicatorDetail::IndicatorPixmap(icon, QIcon::Normal));
}

cAutorouterIndicator::~cAutorouterIndicator()
{
  if (timerId)
    killTimer(timerId);
}

void cAutorouterIndicator::SetState(bool State)
{
  enabled = State;
}

QString cAutorouterIndicator::BoardFileName() const
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  return drawing ? drawing->GetFilePath() : QString();
}

void cAutorouterIndicator::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != timerId) {
    QLabel::timerEvent(event);
    return;
  }
  // While disabled the path is empty, so the folder is not listed and a visible label gets hidden.
  const QString board = enabled ? BoardFileName() : QString();
  const bool wanted = !board.isEmpty() && !ListJobFiles(board).isEmpty();
  // Equal values mean a change is due: wanted and hidden shows the label, unwanted and not hidden
  // hides it. isHidden() is the label's own flag, so a hidden window does not look like a change,
  // as it would with isVisible().
  if (wanted == isHidden())
    setVisible(wanted);
}

void cAutorouterIndicator::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton &&
      event->button() != Qt::MiddleButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  const int answer = AskWithButtonTexts(
      mkWarning | mbYes | mbNo | mbCancel,
      TR("There is data available from the recent Autorouter job.\n\nIf you want to continue to evaluate, changes "
         "in the current drawing will be lost.\n\nOtherwise you can fix the current board and end the job."),
      {{mbYes, TR("Evaluate")}, {mbNo, TR("End Job")}});
  if (answer == mbYes) {
    if (window)
      window->EvaluateAutorouterJobs();
  } else if (answer == mbNo) {
    // Read after the answer, so the path is that of the drawing held now. Cancel reaches neither
    // branch. The label is not hidden here; the timer does that once no files are listed.
    const QString board = BoardFileName();
    if (board.isEmpty())
      return;
    const QDir folder = QFileInfo(board).absoluteDir();
    // A file that cannot be deleted stays, and so does the indicator.
    for (const QString& name : ListJobFiles(board))
      QFile::remove(folder.filePath(name));
  }
}

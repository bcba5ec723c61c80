/*
 * Connects a drawing window's undo log to the command line and to a dialog that lists the log's
 * steps. Start only checks that the log is active; Finish takes the single step, and the word LIST
 * runs the dialog from WordParameter. In the dialog one delimiter row stands for the log's
 * position, with applied steps above it and undone ones below. The buttons choose a target row, a
 * zero-delay timer then calls MoveDelimiter, and this shifts log and delimiter by the same
 * distance, so the two must not be moved separately.
 */
#include "commands/d_undo.h"

#include "commands/undo.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"

#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

cCmdUndo::cCmdUndo() = default;

cCmdUndo::~cCmdUndo() = default;

cCommand::eCommandState cCmdUndo::Start()
{
  if (!drawWindow || !drawWindow->GetUndoHandler().IsActive())
    return Error(TR("Undo log not active!"));
  m_redo = false;
  return csNotForMe;
}

cCommand::eCommandState cCmdUndo::WordParameter(const QString& text)
{
  if (text.compare(QLatin1String("LIST"), Qt::CaseInsensitive) != 0) {
    Error(TR("Invalid option: %1").arg(text));
    return csContinue;
  }
  if (drawWindow) {
    cUndoMenu menu(drawWindow);
    menu.Execute();
  }
  return csError;
}

void cCmdUndo::Finish()
{
  if (!drawWindow)
    return;
  cUndoHandler& log = drawWindow->GetUndoHandler();
  const QString step = m_redo ? log.Redo(false) : log.Undo(false);
  // An empty text means that the log had no step to take in this direction. Observers are notified
  // in either case.
  if (!step.isEmpty()) {
    ShowStatusMessage(TR("%1: %2").arg(GetCommandLine(QString()), step));
  } else {
    ShowStatusMessage(TR("Nothing to %1.").arg(m_redo ? TR("redo") : TR("undo")));
    Beep();
  }
  if (oDrawing* drawing = GetDrawing())
    drawing->NotifyObservers(0);
}

// ---- The undo list ----

cUndoMenu::cUndoMenu(cDrawWindow* window)
    : cDialog(nullptr, TR("Undo/Redo")), m_window(window), m_log(&window->GetUndoHandler())
{
  SetDialogName(QStringLiteral("UndoRedo"), QSize(320, 360));
  m_list = new QListWidget(this);
  GetContentLayout()->addWidget(m_list);
  auto* row = new QHBoxLayout;
  m_undoButton = new QPushButton(SvgIcons::Undo, TR("&Undo"), this);
  m_redoButton = new QPushButton(SvgIcons::Redo, TR("&Redo"), this);
  // The buttons move the delimiter; Return stays with OK.
  m_undoButton->setAutoDefault(false);
  m_redoButton->setAutoDefault(false);
  row->addWidget(m_undoButton);
  row->addWidget(m_redoButton);
  GetContentLayout()->addLayout(row);

  // The item is created without a list and must be added exactly once, either inside the loop or
  // just after it.
  m_delimiter = new QListWidgetItem(SvgIcons::UndoDelimiter, QString());
  QFont bold = m_delimiter->font();
  bold.setWeight(75);
  m_delimiter->setFont(bold);

  int current = 0;
  const QStringList steps = m_log->GetStepList(current);
  // current is the number of steps above the delimiter. With three steps and current 2 it lands in
  // row 2, before steps[2]; with current 3 the loop does not reach it and the line after the loop
  // appends it.
  for (int i = 0; i < steps.size(); ++i) {
    if (i == current)
      m_list->addItem(m_delimiter);
    const QString& text = steps[i];
    // The first character of a step's text only selects the icon and is cut off for display. An
    // empty text yields a null character, so no icon.
    const QChar mark = text.isEmpty() ? QChar() : text[0];
    QIcon icon;
    if (mark == QLatin1Char('B'))
      icon = SvgIcons::Brd;
    else if (mark == QLatin1Char('L'))
      icon = SvgIcons::Lbr;
    else if (mark == QLatin1Char('S'))
      icon = SvgIcons::Sch;
    m_list->addItem(new QListWidgetItem(icon, text.mid(1)));
  }
  if (current >= steps.size())
    m_list->addItem(m_delimiter);
  m_openingRow = m_target = m_list->row(m_delimiter);
  m_list->setCurrentItem(m_delimiter);
  UpdateButtons();

  // A click only chooses a row; the buttons then undo or redo down to it.
  connect(m_undoButton, &QPushButton::clicked, this, &cUndoMenu::Undo);
  connect(m_redoButton, &QPushButton::clicked, this, &cUndoMenu::Redo);
}

cUndoMenu::~cUndoMenu() = default;

int cUndoMenu::GetDelimiterRow() const
{
  return m_list->row(m_delimiter);
}

QString cUndoMenu::GetDelimiterText() const
{
  return m_delimiter->text();
}

void cUndoMenu::UpdateButtons()
{
  // The list has one row more than there are steps. With three steps and the delimiter in row 3
  // only Undo is enabled; with an empty log the delimiter is the sole row and both buttons are
  // off.
  const int row = GetDelimiterRow();
  const bool undo = row > 0;
  const bool redo = row < m_list->count() - 1;
  m_undoButton->setEnabled(undo);
  m_redoButton->setEnabled(redo);
  QString text;
  if (undo)
    text += TR("^  Undo");
  if (undo && redo)
    text += QStringLiteral("    ");
  if (redo)
    text += TR("v  Redo");
  m_delimiter->setText(text);
}

void cUndoMenu::NotifyObservers()
{
  if (oDrawing* drawing = m_window ? m_window->GetDrawing() : nullptr)
    drawing->NotifyObservers(0);
}

void cUndoMenu::SetNewCurrentStep(int row)
{
  if (m_busy)
    return;
  m_target = row;
  // The move waits until control is back in the event loop. Only the latest target is kept, so a
  // second pending call finds the delimiter already there and returns.
  QTimer::singleShot(0, this, &cUndoMenu::MoveDelimiter);
}

void cUndoMenu::Undo()
{
  // A chosen row above the delimiter is undone with every step after it; without one,
  // the step just above goes.
  const int row = GetDelimiterRow();
  const int chosen = m_list->currentRow();
  if (chosen >= 0 && chosen < row)
    SetNewCurrentStep(chosen);
  else if (row > 0)
    SetNewCurrentStep(row - 1);
}

void cUndoMenu::Redo()
{
  // A chosen row below the delimiter is redone with every step before it; without one,
  // the step just below comes back.
  const int row = GetDelimiterRow();
  const int chosen = m_list->currentRow();
  if (chosen > row)
    SetNewCurrentStep(chosen);
  else if (row < m_list->count() - 1)
    SetNewCurrentStep(row + 1);
}

void cUndoMenu::MoveDelimiter()
{
  if (m_busy)
    return;
  const int row = GetDelimiterRow();
  if (m_target == row || m_target < 0 || m_target >= m_list->count())
    return;
  ++m_busy;
  // takeItem hands the delimiter over without deleting it, so the same item can be inserted again.
  // From row 3 to target 1 the log gets -2, and inserting at 1 leaves the two undone steps below
  // the delimiter.
  m_list->takeItem(row);
  m_log->UndoRedo(m_target - row);
  m_list->insertItem(m_target, m_delimiter);
  // With the delimiter current again no step counts as chosen, so the next button press moves by a
  // single step.
  m_list->setCurrentItem(m_delimiter);
  UpdateButtons();
  NotifyObservers();
  --m_busy;
}

void cUndoMenu::done(int result)
{
  // The log was already moved while the dialog was open, so rejecting has to move it back: opened
  // at row 3 and now at row 1, it gets +2.
  if (result != QDialog::Accepted) {
    const int row = GetDelimiterRow();
    if (row != m_openingRow) {
      ++m_busy;
      m_log->UndoRedo(m_openingRow - row);
      --m_busy;
      NotifyObservers();
    }
  }
  cDialog::done(result);
}

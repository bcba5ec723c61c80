#include "u_ctrl/commandline.h"

#include "commands/commands.h"
#include "commands/cutpaste.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

namespace CommandLineDetail {

const char* const ActiveStyle = "QComboBox { background-color: white; }";
const char* const InactiveStyle = "QComboBox { background-color: lightGray; }";

// Keys after whose release no completion is offered: they delete, move or finish.
bool EndsCompletion(int key)
{
  switch (key) {
  case Qt::Key_Escape:
  case Qt::Key_Tab:
  case Qt::Key_Backspace:
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Delete:
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Right:
  case Qt::Key_Down:
  case Qt::Key_Control:
  case Qt::Key_Meta:
    return true;
  default:
    return false;
  }
}

bool IsShortcut(const QKeyEvent* event, Qt::Key key)
{
  return event->key() == key && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
                                    Qt::ControlModifier;
}

}  // namespace CommandLineDetail

using namespace CommandLineDetail;

cCommandLine::cCommandLine(QWidget* parent) : QComboBox(parent)
{
  setObjectName(QStringLiteral("CommandLine"));
  setEditable(true);
  setFocusPolicy(Qt::StrongFocus);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxCount(HistorySize);
  // The history must not set the line's least width: the box measures its longest entry
  // again at every change of its style sheet (each time the focus comes or goes), and
  // the window would widen after each long line typed, beyond the screen.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(LeastCharacters);
  setStyleSheet(QLatin1String(InactiveStyle));
  if (auto* editor = qobject_cast<cEditorWindow*>(window())) {
    connect(this, &cCommandLine::Command, editor, &cEditorWindow::slotCommand);
    connect(this, &cCommandLine::EditNext, editor, &cEditorWindow::slotSelectNext);
    connect(editor, &cEditorWindow::CommandChanged, this, &cCommandLine::slotUpdate);
    connect(editor, &cEditorWindow::CommandLineToggleShortcutChanged, this, &cCommandLine::SetShortcutName);
  }
  installEventFilter(this);
  SetupCompletion();
  // Only a request: the line becomes active when the focus arrives, which in a window
  // not yet shown is when the window is first activated.
  setFocus(Qt::OtherFocusReason);
}

void cCommandLine::SetupCompletion()
{
  completionList.clear();
  for (const cCommandTableEntry* record = CommandTable; record->name; ++record) {
    const QString name = record->GetName();
    if (!completionList.contains(name))
      completionList << name;
  }
  completionList.prepend(QString());
  completer = new QCompleter(completionList, this);
  completer->setCompletionMode(QCompleter::InlineCompletion);
  completer->setFilterMode(Qt::MatchStartsWith);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setMaxVisibleItems(1);
  // Replaces the combo box's own completion over its items.
  setCompleter(completer);
}

void cCommandLine::SetActive(bool on)
{
  if (on)
    setFocus(Qt::OtherFocusReason);
  else
    clearFocus();
  if (active != on) {
    // No focus event came: the window cannot hand out the focus now.
    if (on)
      Activate();
    else
      Deactivate();
  }
  emit CommandLineInterface(active);
}

void cCommandLine::SetShortcutName(const QString& Shortcut)
{
  shortcutName = Shortcut;
}

void cCommandLine::slotUpdate(Events code)
{
  if (code == cmdSet)
    return;
  if (IsGroupDefaultOn() && (code == evEndOfCommand || code == cmdGroup))
    return;
  clearEditText();
}

void cCommandLine::AddToHistory(const QString& text)
{
  insertItem(0, text);
  setCurrentIndex(0);
  for (int i = 1; i < count(); ++i)
    if (itemText(i) == text) {
      removeItem(i);
      break;
    }
  historyPosition = -1;
}

void cCommandLine::Send()
{
  const QString text = currentText();
  AddToHistory(text);
  clearEditText();
  emit Command(text);
}

void cCommandLine::BrowseUp()
{
  if (historyPosition + 1 >= count())
    return;
  ++historyPosition;
  setCurrentIndex(historyPosition);
  setEditText(itemText(historyPosition));
}

void cCommandLine::BrowseDown()
{
  if (historyPosition <= 0) {
    clearEditText();
    historyPosition = -1;
    return;
  }
  --historyPosition;
  setCurrentIndex(historyPosition);
  setEditText(itemText(historyPosition));
}

void cCommandLine::ShowCompletion(const QString& text)
{
  if (completionList.contains(text, Qt::CaseInsensitive))
    return;
  completer->setCompletionPrefix(text);
  const QString completion = completer->currentCompletion();
  QLineEdit* edit = lineEdit();
  if (completion.isEmpty() || !edit)
    return;
  // What was typed stays as typed; the rest of the name follows it, selected, so that
  // the next key replaces it.
  const int rest = completion.length() - text.length();
  edit->setText(text + completion.right(rest));
  edit->setCursorPosition(edit->text().length());
  edit->cursorBackward(true, rest);
}

bool cCommandLine::HandleTab()
{
  const QString text = currentText();
  if (text.isEmpty())
    return false;
  completer->setCompletionPrefix(text);
  const QString completion = completer->currentCompletion();
  if (completion.isEmpty())
    return false;
  // The typed text and the name agree but for case, which the line gives up.
  setEditText(completion.toLower() + QLatin1Char(' '));
  return true;
}

void cCommandLine::keyPressEvent(QKeyEvent* event)
{
  if (!active) {
    event->ignore();
    return;
  }
  const QString text = currentText();
  const bool empty = text.isEmpty();
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (empty) {
      event->ignore();
      return;
    }
    Send();
    event->accept();
    return;
  case Qt::Key_Escape:
    if (!empty) {
      clearEditText();
      event->accept();
      return;
    }
    break;
  case Qt::Key_Backspace:
  case Qt::Key_Delete:
    if (empty) {
      event->ignore();
      return;
    }
    break;
  case Qt::Key_Up:
    BrowseUp();
    event->accept();
    return;
  case Qt::Key_Down:
    BrowseDown();
    event->accept();
    return;
  case Qt::Key_PageUp:
    emit EditNext(false);
    event->accept();
    return;
  case Qt::Key_PageDown:
    emit EditNext(true);
    event->accept();
    return;
  case Qt::Key_Control:
  case Qt::Key_Meta:
    event->accept();
    return;
  case Qt::Key_Space:
    if (empty) {
      event->ignore();
      return;
    }
    break;
  default:
    break;
  }
  if (IsShortcut(event, Qt::Key_V)) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasFormat(QLatin1String(DrawingMimeType))) {
      // Drawing objects on the clipboard: the window pastes them.
      event->ignore();
      return;
    }
  } else if (empty && (IsShortcut(event, Qt::Key_A) || IsShortcut(event, Qt::Key_C) || IsShortcut(event, Qt::Key_X))) {
    // Nothing to select, copy or cut here: the window's own commands take the keys.
    event->ignore();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void cCommandLine::keyReleaseEvent(QKeyEvent* event)
{
  if (!active) {
    event->ignore();
    return;
  }
  QComboBox::keyReleaseEvent(event);
  if (!EndsCompletion(event->key()))
    ShowCompletion(currentText());
}

bool cCommandLine::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == this) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab && active) {
      if (HandleTab())
        return true;
    } else if (event->type() == QEvent::FocusOut) {
      // A completion that was shown becomes part of the text.
      setEditText(currentText());
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void cCommandLine::focusInEvent(QFocusEvent* event)
{
  QComboBox::focusInEvent(event);
  // Back from the history list, which never ended the mode: the entry chosen there
  // stays in the line.
  if (active && event->reason() == Qt::PopupFocusReason)
    return;
  Activate();
}

void cCommandLine::focusOutEvent(QFocusEvent* event)
{
  QComboBox::focusOutEvent(event);
  // The history list dropping down takes the focus for a moment; that does not end the
  // mode, or the entry chosen there would be replaced by the text kept aside.
  if (event->reason() == Qt::PopupFocusReason)
    return;
  Deactivate();
}

void cCommandLine::Activate()
{
  setStyleSheet(QLatin1String(ActiveStyle));
  if (QLineEdit* edit = lineEdit())
    edit->setPlaceholderText(QString());
  setEditText(savedText);
  savedText.clear();
  ShowCompletion(currentText());
  active = true;
}

void cCommandLine::Deactivate()
{
  active = false;
  setStyleSheet(QLatin1String(InactiveStyle));
  savedText = currentText();
  clearEditText();
  if (QLineEdit* edit = lineEdit())
    edit->setPlaceholderText(shortcutName.isEmpty()
                                 ? TR("Click to activate command line mode. Hint: Assign keyboard shortcut to "
                                      "\"SET TOGGLE_CLI;\" command")
                                 : TR("Click or press %1 key to activate command line mode").arg(shortcutName));
}

// ---------------------------------------------------------------------------------

cCoordinateDisplay::cCoordinateDisplay(QWidget* parent)
  : QWidget(parent), absolute(new QLabel(QStringLiteral("<nobr> </nobr>"), this)), relative(new QLabel(this))
{
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  absolute->setObjectName(QStringLiteral("abs"));
  for (QLabel* label : {absolute, relative}) {
    label->setMinimumWidth(LeastWidth);
    layout->addWidget(label, 0);
  }
  if (auto* editor = qobject_cast<cEditorWindow*>(window()))
    connect(editor, &cEditorWindow::CoordinatesChanged, this, &cCoordinateDisplay::slotUpdate);
}

void cCoordinateDisplay::slotUpdate(const QString& Abs, const QString& Rel)
{
  absolute->setText(Abs);
  relative->setText(Rel);
  for (QLabel* label : {absolute, relative}) {
    if (label->text().isEmpty())
      label->setMinimumWidth(LeastWidth);
    else if (label->width() > label->minimumWidth())
      label->setMinimumWidth(label->width());
  }
}

// ---------------------------------------------------------------------------------

cCommandLineBar::cCommandLineBar(QWidget* parent)
  : QWidget(parent), coordinates(new cCoordinateDisplay(this)), commandLine(new cCommandLine(this))
{
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(coordinates, 0);
  layout->addWidget(commandLine, 1);
  TakeFocus();
}

// The command line of an editor window, and the bar that carries it beside the cursor
// coordinates. While the line is in command line mode it holds the keyboard focus, so
// that typing goes to it; out of that mode it is grey, keeps what was typed aside and
// tells how to come back. Its drop-down list is the history of the texts sent from it.
#pragma once

#include "commands/commands.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCompleter;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QLabel;

class cCommandLine : public QComboBox
{
  Q_OBJECT
public:
  // Connects itself to the editor window it is built into (its top-level widget), if
  // any, and asks for the keyboard focus.
  explicit cCommandLine(QWidget* parent = nullptr);

  bool IsActive() const { return active; }
  // On takes the keyboard focus, off gives it up; either way the new state is told.
  // A window that cannot hand out the focus now (hidden, or behind another) takes the
  // request as if the focus had come or gone.
  void SetActive(bool on);
  void ToggleActive() { SetActive(!active); }

  // -1 while the user does not browse the history, else the entry shown.
  int GetHistoryPosition() const { return historyPosition; }
  // An empty text, then the command names in table order.
  const QStringList& GetCompletionList() const { return completionList; }
  QCompleter* GetCompleter() const { return completer; }
  const QString& GetShortcutName() const { return shortcutName; }
  // What the line held when it last lost the focus; empty while it has it.
  const QString& GetSavedText() const { return savedText; }

  static constexpr int HistorySize = 20;
  // The characters the line has room for at least, whatever its history holds.
  static constexpr int LeastCharacters = 10;

signals:
  // The text exactly as typed.
  void Command(const QString& s);
  // Page Down: true, Page Up: false.
  void EditNext(bool forward);
  void CommandLineInterface(bool active);

public slots:
  // The window's running command changed: a half-typed line is dropped, except while
  // SET runs and, in group-default mode, while nothing or GROUP runs.
  void slotUpdate(Events code);
  // The key that toggles the line, shown in the hint from the next time it leaves.
  void SetShortcutName(const QString& Shortcut);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetupCompletion();
  // Shows the rest of the first command name that begins with the text, selected after
  // the cursor; a complete name is left alone.
  void ShowCompletion(const QString& text);
  void AddToHistory(const QString& text);
  void Send();
  void BrowseUp();
  void BrowseDown();
  bool HandleTab();
  // What focus in and focus out do to the line's state and looks.
  void Activate();
  void Deactivate();

  int historyPosition = -1;
  // Off until the line first receives the focus.
  bool active = false;
  QStringList completionList;
  QCompleter* completer = nullptr;
  QString shortcutName;
  QString savedText;
};

// The cursor position in the drawing ("abs") and relative to the mark. A label keeps
// the widest room it needed while it shows text, so the line beside it does not jump.
class cCoordinateDisplay : public QWidget
{
  Q_OBJECT
public:
  // Follows the CoordinatesChanged signal of the editor window it is built into.
  explicit cCoordinateDisplay(QWidget* parent = nullptr);

  QLabel* GetAbsoluteLabel() const { return absolute; }
  QLabel* GetRelativeLabel() const { return relative; }

  static constexpr int LeastWidth = 15;

public slots:
  void slotUpdate(const QString& Abs, const QString& Rel);

private:
  QLabel* absolute;
  QLabel* relative;
};

class cCommandLineBar : public QWidget
{
  Q_OBJECT
public:
  explicit cCommandLineBar(QWidget* parent = nullptr);

  cCommandLine* GetCommandLine() const { return commandLine; }
  cCoordinateDisplay* GetCoordinateDisplay() const { return coordinates; }
  void ActivateCommandLine(bool on) { commandLine->SetActive(on); }
  void ToggleCommandLine() { commandLine->ToggleActive(); }
  // A press on the canvas hands the keyboard back to the command line.
  void TakeFocus() { commandLine->setFocus(Qt::OtherFocusReason); }

private:
  cCoordinateDisplay* coordinates;
  cCommandLine* commandLine;
};

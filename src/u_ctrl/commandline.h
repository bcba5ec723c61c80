// The command line of an editor window, and the bar that carries it. While the line
// is in command line mode it holds the keyboard focus, so that typing goes to it.
#pragma once

#include <QComboBox>
#include <QWidget>

class cCommandLine : public QComboBox
{
  Q_OBJECT
public:
  explicit cCommandLine(QWidget* parent = nullptr);

  bool IsActive() const { return active; }
  // On takes the keyboard focus, off gives it up; either way the new state is told.
  void SetActive(bool on);
  void ToggleActive() { SetActive(!active); }

signals:
  void CommandLineInterface(bool active);

private:
  // Off until the line is first switched on.
  bool active = false;
};

class cCommandLineBar : public QWidget
{
  Q_OBJECT
public:
  explicit cCommandLineBar(QWidget* parent = nullptr);

  cCommandLine* GetCommandLine() const { return commandLine; }
  void ActivateCommandLine(bool on) { commandLine->SetActive(on); }
  void ToggleCommandLine() { commandLine->ToggleActive(); }
  // A press on the canvas hands the keyboard back to the command line.
  void TakeFocus() { commandLine->setFocus(Qt::OtherFocusReason); }

private:
  cCommandLine* commandLine;
};

// UNDO: undo previous operations.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>

class cDrawWindow;
class cUndoHandler;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Steps the window's undo log back (REDO: forward) by one step when the line ends,
// or opens the undo list with the word LIST.
class cCmdUndo : public cCommand
{
public:
  cCmdUndo();
  ~cCmdUndo() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;

protected:
  bool m_redo = false;
};

// The steps of the undo log with a delimiter at the current position; a row chosen
// with a click is undone or redone by the buttons together with the steps between it
// and the delimiter, Cancel goes back to where the list opened.
class cUndoMenu : public cDialog
{
  Q_OBJECT
public:
  explicit cUndoMenu(cDrawWindow* window);
  ~cUndoMenu() override;

  QListWidget* GetList() const { return m_list; }
  QPushButton* GetUndoButton() const { return m_undoButton; }
  QPushButton* GetRedoButton() const { return m_redoButton; }
  int GetDelimiterRow() const;
  QString GetDelimiterText() const;

public slots:
  void Undo();
  void Redo();
  void SetNewCurrentStep(int row);
  void MoveDelimiter();
  void done(int result) override;

private:
  void UpdateButtons();
  void NotifyObservers();

  cDrawWindow* m_window;
  cUndoHandler* m_log;
  QListWidget* m_list = nullptr;
  QPushButton* m_undoButton = nullptr;
  QPushButton* m_redoButton = nullptr;
  QListWidgetItem* m_delimiter = nullptr;
  int m_openingRow = 0;
  int m_target = 0;
  int m_busy = 0;
};

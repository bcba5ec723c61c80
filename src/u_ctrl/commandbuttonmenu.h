// The tool button of one command, and the command button panel at the left of every
// editor window: the editing and drawing commands that fit the drawing type, two
// buttons to a row, in groups divided by separators.
#pragma once

#include "commands/commands.h"
#include "u_ctrl/commandpopup.h"
#include "u_ctrl/toolbar.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QToolButton>

class QHBoxLayout;
class QObject;
class QToolBar;
class QWidget;
class cEditorWindow;

// Sends its command text to the editor window of its tool bar when clicked, or calls a
// slot. A text-sending button stays checked after a click, until the window tells the
// tool bar that another command runs.
class cCommandButton : public QToolButton
{
  Q_OBJECT
public:
  // Empty texts take the command's defaults: its name as label and command text, its
  // translated description as status tip.
  cCommandButton(QWidget* toolBar, const QIcon& icon, Events code, QString label, QString statusTip,
                 QString commandText);
  // With a receiver and a slot the button calls the slot and is not checkable.
  cCommandButton(QWidget* toolBar, const QIcon& icon, int code, QString label, QString statusTip, QObject* receiver,
                 const char* slot);

  // A command code, or one of the pseudo-codes of the tool bars.
  int GetCode() const { return code; }
  // Null for a button that calls a slot.
  const QString& GetCommandText() const { return commandText; }
  // From now on the button is that command's: its icon, code, name and description.
  void AdoptCommand(const cCommandTableEntry& record);

signals:
  void Command(const QString& text);

public slots:
  // A click never leaves the button unchecked.
  void Command();

private:
  void Connect(QWidget* toolBar);

  QString commandText;
  int code = 0;
};

cCommandButton* AddCommandButton(QToolBar* toolBar, const QIcon& icon, Events code, const QString& label,
                                 const QString& statusTip, const QString& commandText);
cCommandButton* AddSlotButton(QToolBar* toolBar, const QIcon& icon, int code, const QString& label,
                              const QString& statusTip, QObject* receiver, const char* slot);

class cCommandButtonMenu : public cToolBar
{
  Q_OBJECT
public:
  // prefix: the window's settings prefix ("Brd.", "Sch.", "Lbr."); drawingType: 1 board,
  // 2 schematic, 4 library with nothing open, 8 symbol, 16 footprint, 32 device set.
  cCommandButtonMenu(const QString& prefix, cEditorWindow* window, int drawingType);

  int GetDrawingType() const { return drawingType; }
  // The panel's buttons in the order they were placed.
  QList<cCommandButton*> GetButtons() const;

  // Null when the command table has no record of the code or the command does not fit
  // the drawing type; then nothing is placed.
  cCommandButton* AddPanelButton(int code, bool startRow, const QString& label = QString(),
                                 const QString& statusTip = QString(), const QString& commandText = QString(),
                                 const QIcon* icon = nullptr);
  // Into the open row as its second button, else into a new row.
  void PlaceButton(cCommandButton* button, bool startRow);
  void EndRow(bool withSeparator);
  // The button becomes the button of the command when that fits the drawing type and
  // has an icon.
  void TakeOverCommand(cCommandButton* button, int code);
  bool PopupHandlesCommand(cCommandButton* button, int code) const;

public slots:
  // Builds the panel anew for another type; the same type again changes nothing.
  void ChangeDrawingType(int DrawingType);
  // The button of the running command is checked, the others not; nothing changes
  // while a script runs.
  void Update(Events CommandCode);
  // Greys or enables the buttons of the code, keeping their check states.
  void SetEnabled(Events CommandCode, bool Enable);

private:
  void Build();
  // The window's popup of that index (as the window numbers them), or null.
  cMenuCommandPopup* WindowPopup(int index) const;
  void SetUpBusPopup(cCommandButton* button);

  cEditorWindow* window;
  int drawingType = 0;
  QHBoxLayout* openRow = nullptr;
};

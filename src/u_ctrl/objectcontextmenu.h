// The editor controls that commands use: the object context menu, the right-click menu
// of one design object, whose choice the command turns into queue entries.
#pragma once

#include <QMenu>
#include <QString>

struct cCommandTableEntry;
class QAction;
class oAny;

class cObjectContextMenu : public QMenu
{
  Q_OBJECT
public:
  // Result codes besides command codes.
  enum : int {
    rcNothing = 0,
    rcCommandText = 18,
    rcNextObject = 21,
    rcGroup = 64,
  };

  // running: the table record of the command that got the right click, or null.
  cObjectContextMenu(QWidget* parent, oAny* object, const cCommandTableEntry* running, bool groupNotEmpty,
                     bool severalCandidates, bool boardEditor);

  oAny* GetObject() const { return m_object; }
  int GetResultCode() const { return m_resultCode; }
  const QString& GetResultText() const { return m_resultText; }
  // The keyboard modifiers with which the click is to be delivered.
  int GetResultModifiers() const { return m_resultModifiers; }

public slots:
  // Records the choice.
  void Action(QAction* action);

private:
  // Adds the command when the object offers it.
  void AddCommandEntry(int code, const QString& label, int modifiers = 0);

  oAny* m_object;
  int m_resultCode = rcNothing;
  QString m_resultText;
  int m_resultModifiers = 0;
};

// The menu bar builder of an editor window, with the key assignments of its kind, and
// the command text bar that holds the texts MENU defines.
#pragma once

#include "u_ctrl/toolbar.h"

#include <QObject>
#include <QString>
#include <QStringList>

class cEditorWindow;

class cPulldownMenu : public QObject {
  Q_OBJECT
public:
  cPulldownMenu(cEditorWindow* window, int editorBits);

  // The key assignments the ASSIGN dialog edits.
  QStringList& GetKeyAssignments() { return keyAssignments; }
  int GetEditorBits() const { return editorBits; }

signals:
  void DisableUpdateLibraryControls(bool disable);

private:
  int editorBits;
  QStringList keyAssignments;
};

class cCommandTextMenu : public cToolBar {
  Q_OBJECT
public:
  cCommandTextMenu(const QString& prefix, cEditorWindow* window, int editorBits);

  // One button per text; a button sends its text as a command.
  void SetTexts(const QStringList& texts);
  QStringList GetTexts() const;

signals:
  void Command(const QString& text);
};

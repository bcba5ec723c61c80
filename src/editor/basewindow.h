// The base of the program's main windows: kind, icon and help topic, the "&Window" and
// "&Help" menus, the saved layout under "Window.<kind>." and the restored showing.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QString>

class QAction;
class QMenu;

enum eWindowKind : int {
  wkBoard = 0,
  wkCam = 1,
  wkControlPanel = 2,
  wkHelp = 3,
  wkLibrary = 4,
  wkSchematic = 5,
  wkScript = 6,
  wkText = 7,
};

class cBaseWindow : public QMainWindow {
  Q_OBJECT
public:
  // A help topic of 0 gives the window no "&Help" menu.
  cBaseWindow(int kind, const QIcon& icon, int helpTopic, QWidget* parent = nullptr);
  ~cBaseWindow() override;

  int GetKind() const { return kind; }
  int GetHelpTopic() const { return helpTopic; }
  // "Window.Brd." and so on: where the window keeps its layout.
  QString GetSettingsPrefix() const;
  virtual QString GetCaption() const;
  // True when the window shows the file.
  virtual bool ShowsFile(const QString& fileName) const;
  // Stops the script or user program the window runs, else its running command. The
  // base window runs neither.
  virtual void AbortScript() {}

  // A menu in front of "&Window".
  QMenu* AddMenu(const QString& title);
  void RestoreLayout();
  void SaveLayout();
  // Shows the window maximised when it was left so, else normal.
  void ShowRestored();

public slots:
  void LeaveProgram();
  void Help(int Context);
  void Help(QAction* Action);

private:
  int kind;
  int helpTopic;
  QMenu* windowMenu = nullptr;
};

// The three-letter name of a window kind ("Brd", "Cam", ...); empty when out of range.
QString GetWindowKindName(int kind);

// Clears the minimised state, shows, raises and activates the window.
void ActivateWindow(QWidget* window, bool flag);

// The base of the program's main windows: kind, icon and help topic, the "&Window" and
// "&Help" menus, the saved layout under "Window.<kind>." and the restored showing.
#pragma once

#include "cfgparser.h"

#include <QIcon>
#include <QMainWindow>
#include <QString>

class cBannerNotification;
class QAction;
class QCloseEvent;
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
  wkUlp = 8,
};

// A window writes its state into a section of the project file and reads it back key
// by key through its parser.
class cBaseWindow : public QMainWindow, public cCfgParser {
  Q_OBJECT
public:
  // A help topic of 0 gives the window no "&Help" menu.
  cBaseWindow(int kind, const QIcon& icon, int helpTopic, QWidget* parent = nullptr);
  ~cBaseWindow() override;

  int GetKind() const { return kind; }
  int GetHelpTopic() const { return helpTopic; }
  // Every main window gets the next number of a process-wide count, from 1.
  int GetSerialNumber() const { return serialNumber; }
  // The open main window of that number, or null.
  static cBaseWindow* FindWindowBySerialNumber(int number);
  // "Window.Brd." and so on: where the window keeps its layout.
  QString GetSettingsPrefix() const;
  virtual QString GetCaption() const;
  // The document's name: the full form for the title, the short one for the icon.
  virtual QString GetDocumentTitle(bool full) const;
  // True when the window shows the file.
  virtual bool ShowsFile(const QString& fileName) const;
  // Asked before the window closes; derived windows ask about unsaved changes when
  // asking is allowed, and otherwise save them.
  virtual bool CanClose(int reason, bool ask);
  // The window shows a file of the program's resources or examples, opened read-only.
  virtual bool IsReadOnlyResource() const;
  // Windows with a file check its lock.
  virtual void CheckFileLock(bool force);
  // Asked before a script or user program that the window shows is used; a window
  // with unsaved changes of it may refuse.
  virtual bool MayUseFile(const QString& fileName);
  // Stops the script or user program the window runs, else its running command. The
  // base window runs neither.
  virtual void AbortScript() {}

  // Every key of the window's section; the base accepts and ignores them, so that
  // sections of later releases still load.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  // Adds an entry with a help topic to the Help menu, after a separator before the
  // first such entry.
  void AddHelpEntry(const QString& text, int topic);
  const QString& GetActivityMessage() const { return activityMessage; }

  // A menu in front of "&Window".
  QMenu* AddMenu(const QString& title);
  void RestoreLayout();
  void SaveLayout();
  // Shows the window maximised when it was left so, else normal.
  void ShowRestored();

public slots:
  void LeaveProgram();
  // Keeps a non-null message as the window's status message.
  virtual bool PerformShowActivity(const QString& Message);
  // The banner tells that a resource file is read-only; otherwise it is dismissed.
  void UpdateReadOnlyBanner();
  void Help(int Context);
  void Help(QAction* Action);

protected:
  void closeEvent(QCloseEvent* event) override;
  // Windows whose kind follows the file they show.
  void SetKind(int newKind) { kind = newKind; }
  // Created by the derived windows that show one.
  cBannerNotification* banner = nullptr;

private:
  int kind;
  int helpTopic;
  int serialNumber;
  QMenu* windowMenu = nullptr;
  QMenu* helpMenu = nullptr;
  bool helpEntries = false;
  QString activityMessage;
};

// The three-letter name of a window kind ("Brd", "Cam", ...); empty when out of range.
QString GetWindowKindName(int kind);

// Clears the minimised state, shows, raises and activates the window.
void ActivateWindow(QWidget* window, bool flag);

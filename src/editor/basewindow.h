// The base of the program's main windows: the process-wide window list and window
// numbers, the "&Window" and "&Help" menus, the title, the saved layout under
// "Window.<kind>.", the read-only banner and the reports of long operations.
#pragma once

#include "cfgparser.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QTimer>

class cBannerNotification;
class QAction;
class QCloseEvent;
class QEvent;
class QMenu;
class QMoveEvent;
class QResizeEvent;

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
  // A help topic of 0 gives the window no "&Help" menu; the control panel is the one
  // window without a number.
  cBaseWindow(int kind, const QIcon& icon, int helpTopic, bool noNumber = false);
  ~cBaseWindow() override;

  int GetWindowKind() const { return kind; }
  int GetHelpTopic() const { return helpTopic; }
  // The editor windows set the topic of the command that runs.
  void SetHelpTopic(int topic) { helpTopic = topic; }
  // Every main window gets the next number of a process-wide count, from 1; never
  // reused, so that a queue can refer to a window that may have closed meanwhile.
  int GetSerialNumber() const { return serialNumber; }
  // The open main window of that serial, or null.
  static cBaseWindow* FindWindowBySerialNumber(int number);
  // The open main windows, most recently activated first.
  static const QList<cBaseWindow*>& GetWindowList();
  // 0 for the control panel; numbers above 9 are neither shown nor get a shortcut.
  int GetWindowNumber() const { return windowNumber; }
  // The number a project section asks for, or the next free one above it; a negative
  // number starts the search at 10.
  void SetWindowNumber(int number);
  void RemoveFromWindowList();
  // Listed: built and not yet closed. A window closed while it was being built is
  // still there for the code that builds it, which must then leave it alone.
  bool IsOpen() const;

  // "Window.Brd." and so on: where the window keeps its layout.
  QString MakeSettingsKey() const;
  // "Window.Brd.Dock.<name>.": where a dock of the window keeps its own state.
  QString MakeDockSettingsKey(const QString& dockName) const;

  virtual QString GetCaption() const;
  // The document's name: the full form for the title, the short one for the icon.
  virtual QString GetDocumentTitle(bool full) const;
  // True when the window shows the file, or with a name that starts with "." a file of
  // that extension.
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

  // The number, the progress of a running operation, the document (followed by "*"
  // while it has unsaved changes), the program and its connection:
  // "3 (42%) name* - KELVO 9.6.2 [OFFLINE]". The menu form has no program part and
  // makes the number (or the first letter) the accelerator.
  QString MakeTitle(bool menuForm, bool forceNumber) const;
  // Windows with a fixed caption of their own keep it.
  virtual void UpdateTitle();
  void SetTitleProgress(const QString& text);
  const QString& GetTitleProgress() const { return titleProgress; }
  // Whether the title shows that the document has unsaved changes.
  void SetTitleModified(bool modified);
  bool IsTitleModified() const { return titleModified; }

  // The keys of the window's section and of its saved layout: POSITION, LAYOUT and
  // NUMBER; others are accepted and ignored, so that sections of later releases load.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;
  // The section's header and Type line, then the window's number.
  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;

  // A menu in front of "&Window".
  QMenu* InsertMenu(const QString& title);
  // Adds an entry with a help topic to the Help menu, after a separator before the
  // first such entry.
  void AddHelpEntry(const QString& text, int topic);
  // An entry of the Help menu with its own slot; each one goes above the ones added
  // before, so that the first stays last.
  void AddHelpAction(const QString& text, const QObject* receiver, const char* slot,
                     const QKeySequence& shortcut = QKeySequence());
  // Lists the window in this window's "&Window" menu in the order of the numbers.
  void AddWindowListEntry(cBaseWindow* window);
  QMenu* GetWindowMenu() const { return windowMenu; }
  QMenu* GetHelpMenu() const { return helpMenu; }

  void SaveLayout();
  void SaveDockStates();
  // Gives each named dock back what SaveDockStates stored for it.
  void RestoreDockStates();
  void RestoreLayout();
  // A restored layout shows docks as they were placed; windows with panels the user
  // closed keep them closed.
  virtual void KeepPanelStates() {}
  // Shows a window whose layout or section was applied.
  void ShowRestored();
  void GetNormalGeometry(int& x, int& y, int& width, int& height, bool& maximised) const;
  // Set while saved values are applied, so that derived windows do not answer them as
  // if the user had made the changes.
  bool IsRestoring() const { return restoring; }

  // Takes a message of a long operation; at most three are shown at once, later ones
  // twice a second. A null message only keeps the window alive. False when the user
  // asked the operation to stop.
  virtual bool ReportActivity(const QString& message);
  // Takes a progress value; a negative total advances the last one by -total.
  void ReportProgress(int total, int current);
  // The whole percentage, computed wide: byte counts of scripts pass 21474836 and a
  // current above the total is not cut.
  static int ProgressPercent(int total, int current);
  // Help > Documentation: hands the manual to the desktop; a manual that is missing or
  // that nothing opens is reported. False then.
  static bool OpenDocumentation(const QString& manual);
  // The last message that reached the display.
  const QString& GetActivityMessage() const { return activityMessage; }
  const QString& GetActivityHeader() const { return header; }

public slots:
  // A passing text; the message shown before comes back with RemoveTip.
  void ShowTip(QString Tip);
  void RemoveTip();
  void Help(int Context);
  void Help(QAction* Action);
  void SwitchToWindow(QAction* Action);
  // With all set every open window rebuilds its menu.
  void UpdateWindowMenu(bool all);
  void UpdateWindowMenu();
  void ShowActivity();
  // Keeps a non-null message as the window's status message.
  virtual bool PerformShowActivity(const QString& Message);
  // A total of 0 or less ends the display.
  virtual void PerformShowProgress(int Total, int Current);
  void HelpAboutKelvo();
  virtual bool UserCanCancel();
  virtual void slotCancelCommand();
  void LeaveProgram();
  void SetTitle();
  // The banner tells that a resource file is read-only; otherwise it is dismissed.
  void UpdateReadOnlyBanner();
  // A message taken without letting events through.
  void ShowActivitySlot(QString Message);
  void SetHeader(QString Header);
  void ShowProgressSlot(int Total, int Current);
  void ShowProgressSlot(int Total);

protected:
  bool event(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Windows whose kind follows the file they show.
  void SetKind(int newKind) { kind = newKind; }
  // Set while a project section is read, until the window is shown.
  void SetRestoring(bool on) { restoring = on; }
  // The window goes without being asked, along with all numbered windows.
  bool IsClosingForced() const { return closingForced; }
  // Created by the derived windows that show one.
  cBannerNotification* banner = nullptr;
  // A maximised window that is restored from a project shows minimised first.
  bool maximisePending = false;

private:
  void TakeMessage(const QString& message);
  void ProcessEventsNow(bool allowed);

  int normalX = 0;
  int normalY = 0;
  QSize normalSize{1200, 800};
  int serialNumber;
  int windowNumber = 0;
  int kind;
  bool closingForced = false;
  int helpTopic;

  bool messagePending = false;
  bool progressPending = false;
  int messageUpdates = 0;
  int progressUpdates = 0;
  int requestedTotal = 0;
  int accumulatedCurrent = 0;
  int shownTotal = 0;
  int shownCurrent = 0;
  QString header;
  QString pendingMessage;

  QMenu* helpMenu = nullptr;
  QMenu* windowMenu = nullptr;
  QAction* windowMenuAction = nullptr;
  QAction* firstHelpAction = nullptr;
  QAction* aboutSeparator = nullptr;
  bool helpEntries = false;
  QTimer activityTimer;
  QElapsedTimer eventClock;
  QString activityMessage;
  QString titleProgress;
  bool titleModified = false;
  bool restoring = false;

  friend void CloseAllNumberedWindows();
};

// The three-letter name of a window kind ("Brd", "Cam", ...); empty when out of range.
QString GetWindowKindName(int kind);

// Brings the window to the front; in the background a hidden or minimised window is
// shown minimised, without taking the focus.
void ActivateWindow(QWidget* window, bool background);
// The desktop size a project file was written on, for restoring its windows; empty
// until a project file gave one.
QSize GetStoredScreenSize();
void SetStoredScreenSize(const QSize& size);

// Where a window's client area was and how it was shown, as a stored position holds it.
struct tStoredWindowGeometry {
  QRect normal;
  bool maximised = false;
  bool fullScreen = false;
};
// A stored position, the Base64 of QWidget::saveGeometry; false when it is none.
bool ParseStoredWindowGeometry(const QString& value, tStoredWindowGeometry& stored);
// Closes and deletes every numbered window without asking; inside nested processing
// a window goes once the code below has returned, since it may be its own.
void CloseAllNumberedWindows();
// TEST ONLY: every report lets pending events through, not at most twice a second, so
// that a test meets the nested processing for sure.
void SetEveryReportProcessesEvents(bool on);
// Asks every window whether it may close, in the order of the window list, and stops
// at the first that refuses. The close counter is odd meanwhile.
bool QueryCloseAllWindows(int reason, bool ask);

#include "editor/basewindow.h"

#include "application/version.h"
#include "editor/aboutkelvodialog.h"
#include "editor/dockwidget.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "help.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "u_ctrl/bannernotification.h"
#include "controls/iconset.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <utility>

QString GetWindowKindName(int kind)
{
  static const char* const names[] = {"Brd", "Cam", "Epf", "Hlp", "Lbr", "Sch", "Scr", "Txt", "Ulp"};
  if (kind < 0 || kind >= int(sizeof(names) / sizeof(names[0])))
    return QString();
  return QString::fromLatin1(names[kind]);
}

namespace BaseWindowState {
int lastSerialNumber = 0;
QList<cBaseWindow*>& Windows()
{
  static QList<cBaseWindow*> windows;
  return windows;
}
QSet<int>& NumbersInUse()
{
  static QSet<int> numbers;
  return numbers;
}
int TakeFreeNumber(int from)
{
  int number = from;
  while (NumbersInUse().contains(number))
    ++number;
  NumbersInUse().insert(number);
  return number;
}
// Reports and events are let through at most this often.
constexpr int ActivityPeriod = 500;
bool everyReportProcessesEvents = false;
// Window code that lets events through from inside its own work (the reports of a long
// operation, a window being built that reports) is below these on the stack: a window
// deleted meanwhile would go under that code, which then goes on in freed memory.
int nestedEventDepth = 0;
QList<QPointer<cBaseWindow>>& HeldDeletions()
{
  static QList<QPointer<cBaseWindow>> windows;
  return windows;
}
// The windows whose deletion waited go once the code around the nested processing has
// returned to the loop that ran it: the deletion is posted from that code's own level.
void ReleaseHeldDeletions()
{
  const QList<QPointer<cBaseWindow>> held = std::exchange(HeldDeletions(), {});
  for (const QPointer<cBaseWindow>& window : held)
    if (window)
      window->deleteLater();
}
struct tNestedEvents {
  tNestedEvents() { ++nestedEventDepth; }
  ~tNestedEvents()
  {
    if (--nestedEventDepth == 0)
      ReleaseHeldDeletions();
  }
  tNestedEvents(const tNestedEvents&) = delete;
  tNestedEvents& operator=(const tNestedEvents&) = delete;
};
// The manual's first page, where its table of contents begins.
constexpr int ManualStartTopic = 1;
} // namespace BaseWindowState

using namespace BaseWindowState;

cBaseWindow::cBaseWindow(int kind, const QIcon& icon, int helpTopic, bool noNumber)
    : QMainWindow(nullptr), cCfgParser(), serialNumber(++lastSerialNumber), kind(kind), helpTopic(helpTopic)
{
  if (!noNumber)
    windowNumber = TakeFreeNumber(1);
  Windows().prepend(this);
  setWindowIcon(icon);

  if (helpTopic != 0)
    helpMenu = new QMenu(TR("&Help"), this);
  windowMenu = new QMenu(TR("&Window"), this);
  statusBar();
  AddWindowListEntry(this);
  windowMenuAction = menuBar()->addMenu(windowMenu);
  connect(windowMenu, &QMenu::aboutToShow, this, qOverload<>(&cBaseWindow::UpdateWindowMenu));
  connect(windowMenu, &QMenu::triggered, this, &cBaseWindow::SwitchToWindow);

  if (helpMenu) {
    QAction* general = helpMenu->addAction(GetSvgIcon(QStringLiteral("Help")), TR("&General"));
    general->setData(1);
    QAction* context = helpMenu->addAction(GetSvgIcon(QStringLiteral("HelpTopic")), TR("Context"));
    context->setData(0);
    context->setShortcut(QKeySequence(Qt::Key_F1));
    QAction* documentation = helpMenu->addAction(TR("Documentation"));
    documentation->setData(-1);
    connect(documentation, &QAction::triggered, this, [] { OpenDocumentation(cHelpWindow::FindHelpFile()); });
    aboutSeparator = helpMenu->addSeparator();
    AddHelpAction(TR("&About KELVO"), this, SLOT(HelpAboutKelvo()));
    menuBar()->addSeparator();
    menuBar()->addMenu(helpMenu);
    connect(helpMenu, &QMenu::triggered, this, qOverload<QAction*>(&cBaseWindow::Help));
  }

  activityTimer.setSingleShot(true);
  activityTimer.setInterval(ActivityPeriod);
  connect(&activityTimer, &QTimer::timeout, this, &cBaseWindow::ShowActivity);

  resize(normalSize);
  eventClock.start();
  connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, this, &cBaseWindow::SetTitle);
  setAttribute(Qt::WA_DeleteOnClose);
}

cBaseWindow::~cBaseWindow()
{
  RemoveFromWindowList();
  if (windowNumber != 0)
    NumbersInUse().remove(windowNumber);
}

// ---- The window list and numbers ----

const QList<cBaseWindow*>& cBaseWindow::GetWindowList()
{
  return Windows();
}

cBaseWindow* cBaseWindow::FindWindowBySerialNumber(int number)
{
  for (cBaseWindow* window : Windows())
    if (window->serialNumber == number)
      return window;
  return nullptr;
}

bool cBaseWindow::IsOpen() const
{
  return Windows().contains(const_cast<cBaseWindow*>(this));
}

void cBaseWindow::RemoveFromWindowList()
{
  Windows().removeAll(this);
}

void cBaseWindow::SetWindowNumber(int number)
{
  if (windowNumber == 0 || windowNumber == number)
    return;
  NumbersInUse().remove(windowNumber);
  windowNumber = TakeFreeNumber(number < 0 ? 10 : number);
  UpdateTitle();
}

// ---- Overridable answers ----

QString cBaseWindow::GetCaption() const
{
  return windowTitle();
}

QString cBaseWindow::GetDocumentTitle(bool full) const
{
  Q_UNUSED(full);
  return QString();
}

bool cBaseWindow::ShowsFile(const QString& fileName) const
{
  // Windows that show a file name it as their file path; a name that starts with "."
  // asks for any file of that extension.
  const QString shown = windowFilePath();
  if (shown.isEmpty() || fileName.isEmpty())
    return false;
  if (fileName.startsWith(QLatin1Char('.')))
    return GetFileExtension(shown).compare(fileName, Qt::CaseInsensitive) == 0;
  return ComparePaths(shown, fileName) == 0;
}

bool cBaseWindow::CanClose(int reason, bool ask)
{
  Q_UNUSED(reason);
  Q_UNUSED(ask);
  return true;
}

bool cBaseWindow::IsReadOnlyResource() const
{
  return false;
}

void cBaseWindow::CheckFileLock(bool force)
{
  Q_UNUSED(force);
}

bool cBaseWindow::MayUseFile(const QString& fileName)
{
  Q_UNUSED(fileName);
  return true;
}

bool cBaseWindow::UserCanCancel()
{
  return false;
}

void cBaseWindow::slotCancelCommand()
{
  AbortScript();
}

// ---- Title ----

QString cBaseWindow::MakeTitle(bool menuForm, bool forceNumber) const
{
  QString title;
  if (windowNumber <= 9) {
    if (windowNumber > 0 || forceNumber)
      title = QString::asprintf("%d ", windowNumber);
    if (menuForm)
      title.prepend(QLatin1Char('&'));
  }
  if (!titleProgress.isEmpty())
    title += QStringLiteral("(%1) ").arg(titleProgress);
  title += GetDocumentTitle(true);
  if (titleModified)
    title += QLatin1Char('*');
  if (!menuForm) {
    title += QStringLiteral(" - KELVO ") + GetVersionString();
    if (cWebAPI::Instance().GetConnectionState() != cWebAPI::StateConnected)
      title += QStringLiteral(" [OFFLINE]");
    const QString environment = GetDevEnvironment();
    if (!environment.isEmpty())
      title += QStringLiteral(" {%1}").arg(environment);
  }
  return title;
}

void cBaseWindow::UpdateTitle()
{
  setWindowTitle(MakeTitle(false, false));
  setWindowIconText(GetDocumentTitle(false));
}

void cBaseWindow::SetTitleProgress(const QString& text)
{
  titleProgress = text;
  UpdateTitle();
}

void cBaseWindow::SetTitleModified(bool modified)
{
  if (titleModified == modified)
    return;
  titleModified = modified;
  UpdateTitle();
}

void cBaseWindow::SetTitle()
{
  UpdateTitle();
}

// ---- Menus ----

QMenu* cBaseWindow::InsertMenu(const QString& title)
{
  auto* menu = new QMenu(title, this);
  menuBar()->insertMenu(windowMenuAction, menu);
  return menu;
}

void cBaseWindow::AddHelpEntry(const QString& text, int topic)
{
  if (!helpMenu)
    return;
  if (!helpEntries) {
    helpMenu->insertSeparator(aboutSeparator);
    helpEntries = true;
  }
  auto* action = new QAction(text, helpMenu);
  action->setData(topic);
  helpMenu->insertAction(aboutSeparator, action);
}

void cBaseWindow::AddHelpAction(const QString& text, const QObject* receiver, const char* slot,
                                const QKeySequence& shortcut)
{
  if (!helpMenu)
    return;
  auto* action = new QAction(text, helpMenu);
  action->setShortcut(shortcut);
  action->setData(-1);
  connect(action, SIGNAL(triggered()), receiver, slot);
  if (firstHelpAction) {
    helpMenu->insertAction(firstHelpAction, action);
  } else {
    helpMenu->addAction(action);
    firstHelpAction = action;
  }
}

void cBaseWindow::AddWindowListEntry(cBaseWindow* window)
{
  const int number = window->windowNumber;
  QAction* before = nullptr;
  for (QAction* action : windowMenu->actions()) {
    const int listed = action->data().toInt();
    if (listed == number)
      return;
    if (number == 0 || listed > number) {
      before = action;
      break;
    }
  }
  auto* entry = new QAction(window->windowIcon(), window->MakeTitle(true, false), windowMenu);
  entry->setData(number);
  if (number <= 9)
    entry->setShortcut(QKeySequence(int(Qt::ALT) + int(Qt::Key_0) + number));
  windowMenu->insertAction(before, entry);
}

void cBaseWindow::UpdateWindowMenu(bool all)
{
  if (all) {
    for (cBaseWindow* window : QList<cBaseWindow*>(Windows()))
      window->UpdateWindowMenu(false);
    return;
  }
  windowMenu->clear();
  for (cBaseWindow* window : QList<cBaseWindow*>(Windows())) {
    window->AddWindowListEntry(this);
    AddWindowListEntry(window);
  }
}

void cBaseWindow::UpdateWindowMenu()
{
  UpdateWindowMenu(false);
}

void cBaseWindow::SwitchToWindow(QAction* Action)
{
  if (!Action)
    return;
  const int number = Action->data().toInt();
  for (cBaseWindow* window : QList<cBaseWindow*>(Windows()))
    if (window->windowNumber == number)
      ActivateWindow(window, false);
}

void cBaseWindow::Help(int Context)
{
  if (Context > 0)
    ShowHelp(Context);
  else if (Context == 0)
    ShowHelp(helpTopic);
}

void cBaseWindow::Help(QAction* Action)
{
  if (Action)
    Help(Action->data().toInt());
}

bool cBaseWindow::OpenDocumentation(const QString& manual)
{
  if (manual.isEmpty() || !QFileInfo(manual).isFile()) {
    ShowError(TR("The program's manual is not installed."));
    return false;
  }
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
    return true;
  // Without a program of the desktop for it, the manual is the one the help window
  // reads: it opens there at its start.
  ShowHelp(ManualStartTopic);
  return GetHelpWindow() != nullptr;
}

void cBaseWindow::HelpAboutKelvo()
{
  cAboutKelvoDialog dialog(this);
  dialog.Run();
}

// ---- Banner, events and closing ----

void cBaseWindow::UpdateReadOnlyBanner()
{
  if (IsReadOnlyResource()) {
    if (banner)
      banner->SetMessage(TR("Resources and example files are opened in read-only mode. Choose File->Save As… to "
                            "save changes to this document."),
                         false);
  } else if (banner && !banner->isHidden()) {
    banner->CloseAction();
  }
}

bool cBaseWindow::event(QEvent* event)
{
  if (event->type() == QEvent::WindowActivate) {
    QList<cBaseWindow*>& windows = Windows();
    if (!windows.isEmpty() && windows.first() != this && windows.contains(this)) {
      windows.removeAll(this);
      windows.prepend(this);
    }
  } else if (event->type() == QEvent::DeferredDelete && nestedEventDepth > 0) {
    // A close inside nested processing (the program closed while a design opens and
    // reports) waits: the window may be the one being built, or the one whose work let
    // the events through.
    if (!HeldDeletions().contains(this))
      HeldDeletions() << this;
    return true;
  } else if (event->type() == QEvent::Polish) {
    // Once, before the window is first shown: every open window learns of it.
    UpdateWindowMenu(true);
    UpdateTitle();
  }
  return QMainWindow::event(event);
}

void cBaseWindow::moveEvent(QMoveEvent* event)
{
  QMainWindow::moveEvent(event);
  if (!isMaximized()) {
    normalX = pos().x();
    normalY = pos().y();
  }
}

void cBaseWindow::resizeEvent(QResizeEvent* event)
{
  if (!isMaximized())
    normalSize = event->size();
  QMainWindow::resizeEvent(event);
}

void cBaseWindow::closeEvent(QCloseEvent* event)
{
  if (closingForced || CanClose(0, true)) {
    event->accept();
    RemoveFromWindowList();
  } else {
    event->ignore();
  }
}

void cBaseWindow::LeaveProgram()
{
  // Picked in a window's menu, this runs inside that menu's click, and closing the panel
  // deletes every other window at once: this window and its menu would be gone under
  // the toolkit's code still handling the click, which then writes to freed memory. The
  // close waits for the loop, where no window is busy with an event.
  QTimer::singleShot(0, qApp, [] {
    for (cBaseWindow* window : Windows())
      if (window->kind == wkControlPanel) {
        window->close();
        return;
      }
    QApplication::closeAllWindows();
  });
}

void CloseAllNumberedWindows()
{
  QList<QPointer<cBaseWindow>> numbered;
  for (cBaseWindow* window : Windows())
    if (window->windowNumber != 0)
      numbered << window;
  for (const QPointer<cBaseWindow>& window : numbered) {
    if (!window)
      continue;
    window->closingForced = true;
    window->close();
    // Inside nested processing the window may still be in its own code (being built,
    // or reporting): it goes once that code has returned.
    if (nestedEventDepth > 0)
      window->deleteLater();
    else
      delete window.data();
  }
}

bool QueryCloseAllWindows(int reason, bool ask)
{
  ++CloseCounter();
  bool all = true;
  QList<QPointer<cBaseWindow>> windows;
  for (cBaseWindow* window : Windows())
    windows << window;
  for (const QPointer<cBaseWindow>& window : windows)
    if (window && !window->CanClose(reason, ask)) {
      all = false;
      break;
    }
  ++CloseCounter();
  return all;
}

namespace BaseWindowState {
QSize& StoredScreenSize()
{
  static QSize size;
  return size;
}
}  // namespace BaseWindowState

QSize GetStoredScreenSize()
{
  return BaseWindowState::StoredScreenSize();
}

void SetStoredScreenSize(const QSize& size)
{
  BaseWindowState::StoredScreenSize() = size;
}

void ActivateWindow(QWidget* window, bool background)
{
  if (!window)
    return;
  if (!background || (window->isVisible() && !window->isMinimized())) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
  } else {
    window->show();
    window->setWindowState(window->windowState() | Qt::WindowMinimized | Qt::WindowActive);
  }
}

// ---- Layout ----

namespace BaseWindowState {


// The bytes of QWidget::saveGeometry. Its normal geometry is the client area in every
// version of that form, the frame only a guess: restoreGeometry moves by that guess and
// pushes a window that lay less than a presumed 20-pixel title bar below the top of the
// screen down to it, so that a window without a frame, or with a thinner title bar, came
// back lower. Put back with setGeometry, the client area lands where it was.
bool ParseSavedGeometryBytes(const QByteArray& bytes, tStoredWindowGeometry& stored)
{
  QDataStream stream(bytes);
  stream.setVersion(QDataStream::Qt_4_0);
  quint32 magic = 0;
  quint16 major = 0;
  quint16 minor = 0;
  stream >> magic >> major >> minor;
  if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1 || major > 3)
    return false;
  QRect frame;
  QRect normal;
  qint32 screen = 0;
  quint8 maximised = 0;
  quint8 fullScreen = 0;
  stream >> frame >> normal >> screen >> maximised >> fullScreen;
  if (stream.status() != QDataStream::Ok)
    return false;
  if (!normal.isValid() && major >= 3) {
    // A window never shown has no normal geometry of its own; the third version holds
    // its geometry as well.
    qint32 screenWidth = 0;
    QRect geometry;
    stream >> screenWidth >> geometry;
    if (stream.status() == QDataStream::Ok)
      normal = geometry;
  }
  if (!normal.isValid())
    return false;
  stored.normal = normal;
  stored.maximised = maximised != 0;
  stored.fullScreen = fullScreen != 0;
  return true;
}

// The top rows of the client area, just below the title bar that the window is dragged
// by: where none of them is on a screen the user cannot reach the window.
constexpr int ReachableRows = 20;

QRect KeptOnScreen(const QRect& rect)
{
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary)
    return rect;
  const QRect top(rect.left(), rect.top(), rect.width(), qMin(rect.height(), ReachableRows));
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(top))
      return rect;
  const QRect area = primary->availableGeometry();
  QRect moved(QPoint(0, 0), rect.size().boundedTo(area.size()));
  moved.moveCenter(area.center());
  return moved;
}

// setGeometry places the client area (static gravity under X11); move would place the
// frame, whose size the window manager may not have told yet.
void ApplyGeometry(QWidget* window, const tStoredWindowGeometry& stored)
{
  const Qt::WindowStates shown = Qt::WindowMaximized | Qt::WindowFullScreen;
  window->setWindowState(window->windowState() & ~shown);
  window->setGeometry(KeptOnScreen(stored.normal));
  Qt::WindowStates state = window->windowState();
  if (stored.maximised)
    state |= Qt::WindowMaximized;
  if (stored.fullScreen)
    state |= Qt::WindowFullScreen;
  if (state != window->windowState())
    window->setWindowState(state);
}

}  // namespace BaseWindowState

bool ParseStoredWindowGeometry(const QString& value, tStoredWindowGeometry& stored)
{
  return BaseWindowState::ParseSavedGeometryBytes(QByteArray::fromBase64(value.toLatin1()), stored);
}

QString cBaseWindow::MakeSettingsKey() const
{
  return QStringLiteral("Window.%1.").arg(GetWindowKindName(kind));
}

QString cBaseWindow::MakeDockSettingsKey(const QString& dockName) const
{
  return QStringLiteral("Window.%1.Dock.%2.").arg(GetWindowKindName(kind), dockName);
}

void cBaseWindow::SaveLayout()
{
  // Document panels are saved as they asked to be shown, not as they happen to be.
  for (DockWidget* dock : findChildren<DockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (dock->inherits("DocumentPanelView"))
      dock->setVisible(dock->IsVisibilityRequested());
  const QString prefix = MakeSettingsKey();
  KelvoRc.Set(prefix + QStringLiteral("Layout"), QString::fromLatin1(saveState(0).toBase64()));
  KelvoRc.Set(prefix + QStringLiteral("Position"), QString::fromLatin1(saveGeometry().toBase64()));
  SaveDockStates();
}

void cBaseWindow::SaveDockStates()
{
  for (DockWidget* dock : findChildren<DockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (dock->objectName().isEmpty())
      continue;
    const QString prefix = MakeDockSettingsKey(dock->objectName());
    dock->SaveState([prefix](const QString& key, const QString& value) { KelvoRc.Set(prefix + key, value); });
  }
}

void cBaseWindow::RestoreDockStates()
{
  for (DockWidget* dock : findChildren<DockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (dock->objectName().isEmpty())
      continue;
    const QString prefix = MakeDockSettingsKey(dock->objectName());
    dock->RestoreState([prefix](const QString& key, const QVariant& defaultValue) {
      return KelvoRc.Contains(prefix + key) ? QVariant(KelvoRc.GetString(prefix + key)) : defaultValue;
    });
  }
}

void cBaseWindow::RestoreLayout()
{
  const QString prefix = MakeSettingsKey();
  const QStringList keys = KelvoRc.GetList(prefix);
  const bool wasRestoring = restoring;
  for (const QString& rest : keys)
    ParseParameter(rest.toUpper(), KelvoRc.GetString(prefix + rest), QString());
  restoring = wasRestoring;
  KeepPanelStates();
  RestoreDockStates();
}

bool cBaseWindow::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  Q_UNUSED(index);
  restoring = true;
  if (isVisible())
    return true;
  if (name == QLatin1String("POSITION")) {
    tStoredWindowGeometry stored;
    if (ParseStoredWindowGeometry(value, stored))
      BaseWindowState::ApplyGeometry(this, stored);
  }
  else if (name == QLatin1String("LAYOUT")) {
    restoreState(QByteArray::fromBase64(value.toLatin1()), 0);
    KeepPanelStates();
  }
  else if (name == QLatin1String("NUMBER"))
    SetWindowNumber(value.toInt());
  return true;
}

bool cBaseWindow::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  cCfgParser::WriteSectionHeader(stream, label, type);
  WriteLine(QStringLiteral("Number=%1").arg(windowNumber));
  return true;
}

void cBaseWindow::ShowRestored()
{
  show();
  if (maximisePending) {
    setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    maximisePending = false;
  }
  restoring = false;
}

void cBaseWindow::GetNormalGeometry(int& x, int& y, int& width, int& height, bool& maximised) const
{
  x = normalX;
  y = normalY;
  width = normalSize.width();
  height = normalSize.height();
  maximised = isMaximized();
}

// ---- Activity ----

int cBaseWindow::ProgressPercent(int total, int current)
{
  if (total == 0)
    return 0;
  return int(qint64(current) * 100 / total);
}

void cBaseWindow::ProcessEventsNow(bool allowed)
{
  if (allowed && QCoreApplication::instance() && ProgressEventLock == 0 &&
      (everyReportProcessesEvents || eventClock.elapsed() > ActivityPeriod)) {
    const tNestedEvents nested;
    QCoreApplication::processEvents();
    eventClock.restart();
  }
}

void SetEveryReportProcessesEvents(bool on)
{
  everyReportProcessesEvents = on;
}

void cBaseWindow::TakeMessage(const QString& message)
{
  if (message.isNull())
    return;
  const QString text = header + message;
  if (text == pendingMessage)
    return;
  pendingMessage = text;
  messagePending = true;
  if (++messageUpdates <= 3)
    ShowActivity();
}

bool cBaseWindow::ReportActivity(const QString& message)
{
  TakeMessage(message);
  ProcessEventsNow(messagePending || message.isNull());
  return PerformShowActivity(QString());
}

void cBaseWindow::ShowActivitySlot(QString Message)
{
  TakeMessage(Message);
}

void cBaseWindow::ReportProgress(int total, int current)
{
  int newTotal = total;
  int newCurrent = current;
  if (total < 0) {
    accumulatedCurrent += -total;
    newTotal = requestedTotal;
    newCurrent = accumulatedCurrent;
  } else {
    requestedTotal = total;
    accumulatedCurrent = 0;
  }
  if (shownTotal == 0 || newTotal == 0 ||
      ProgressPercent(shownTotal, shownCurrent) != ProgressPercent(newTotal, newCurrent)) {
    shownTotal = newTotal;
    shownCurrent = newCurrent;
    progressPending = true;
    if (++progressUpdates <= 3)
      ShowActivity();
  }
  ProcessEventsNow(progressPending);
}

void cBaseWindow::ShowActivity()
{
  if (!messagePending && !progressPending) {
    messageUpdates = 0;
    progressUpdates = 0;
    return;
  }
  activityTimer.start();
  if (messagePending) {
    messagePending = false;
    PerformShowActivity(pendingMessage);
  }
  if (progressPending) {
    progressPending = false;
    PerformShowProgress(shownTotal, shownCurrent);
  }
  ProcessEventsNow(true);
}

bool cBaseWindow::PerformShowActivity(const QString& Message)
{
  if (!Message.isNull())
    activityMessage = Message;
  return true;
}

void cBaseWindow::PerformShowProgress(int Total, int Current)
{
  Q_UNUSED(Total);
  Q_UNUSED(Current);
}

void cBaseWindow::ShowTip(QString Tip)
{
  const QString remembered = activityMessage;
  ReportActivity(Tip);
  activityMessage = remembered;
}

void cBaseWindow::RemoveTip()
{
  ReportActivity(activityMessage);
}

void cBaseWindow::SetHeader(QString Header)
{
  header = Header;
}

void cBaseWindow::ShowProgressSlot(int Total, int Current)
{
  PerformShowProgress(Total, Current);
}

void cBaseWindow::ShowProgressSlot(int Total)
{
  PerformShowProgress(Total, 0);
}

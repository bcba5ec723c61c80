#include "editor/basewindow.h"

#include "help.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "u_ctrl/bannernotification.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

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
} // namespace BaseWindowState

cBaseWindow::cBaseWindow(int kind, const QIcon& icon, int helpTopic, QWidget* parent)
    : QMainWindow(parent), kind(kind), helpTopic(helpTopic), serialNumber(++BaseWindowState::lastSerialNumber)
{
  BaseWindowState::Windows().append(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(icon);
  windowMenu = menuBar()->addMenu(TR("&Window"));
  if (helpTopic != 0) {
    helpMenu = menuBar()->addMenu(TR("&Help"));
    QAction* action = helpMenu->addAction(TR("&Help"));
    action->setData(0);
    connect(action, &QAction::triggered, this, [this, action] { Help(action); });
  }
}

cBaseWindow::~cBaseWindow()
{
  BaseWindowState::Windows().removeOne(this);
}

cBaseWindow* cBaseWindow::FindWindowBySerialNumber(int number)
{
  for (cBaseWindow* window : BaseWindowState::Windows())
    if (window->serialNumber == number)
      return window;
  return nullptr;
}

QString cBaseWindow::GetSettingsPrefix() const
{
  return QStringLiteral("Window.%1.").arg(GetWindowKindName(kind));
}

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
  Q_UNUSED(fileName);
  return false;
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

bool cBaseWindow::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  Q_UNUSED(name);
  Q_UNUSED(value);
  Q_UNUSED(index);
  return true;
}

void cBaseWindow::AddHelpEntry(const QString& text, int topic)
{
  if (!helpMenu)
    return;
  if (!helpEntries) {
    helpMenu->addSeparator();
    helpEntries = true;
  }
  QAction* action = helpMenu->addAction(text);
  action->setData(topic);
  connect(action, &QAction::triggered, this, [this, action] { Help(action); });
}

bool cBaseWindow::PerformShowActivity(const QString& Message)
{
  if (!Message.isNull())
    activityMessage = Message;
  return true;
}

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

void cBaseWindow::closeEvent(QCloseEvent* event)
{
  if (CanClose(0, true))
    event->accept();
  else
    event->ignore();
}

bool cBaseWindow::MayUseFile(const QString& fileName)
{
  Q_UNUSED(fileName);
  return true;
}

QMenu* cBaseWindow::AddMenu(const QString& title)
{
  auto* menu = new QMenu(title, this);
  menuBar()->insertMenu(windowMenu->menuAction(), menu);
  return menu;
}

void cBaseWindow::RestoreLayout()
{
  const QString prefix = GetSettingsPrefix();
  const QByteArray geometry = QByteArray::fromBase64(KelvoRc.GetString(prefix + QStringLiteral("Position")).toLatin1());
  if (!geometry.isEmpty())
    restoreGeometry(geometry);
  const QByteArray layout = QByteArray::fromBase64(KelvoRc.GetString(prefix + QStringLiteral("Layout")).toLatin1());
  if (!layout.isEmpty())
    restoreState(layout);
}

void cBaseWindow::SaveLayout()
{
  for (QObject* child : children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->inherits("QDockWidget"))
      widget->hide();
  const QString prefix = GetSettingsPrefix();
  KelvoRc.Set(prefix + QStringLiteral("Layout"), QString::fromLatin1(saveState().toBase64()));
  KelvoRc.Set(prefix + QStringLiteral("Position"), QString::fromLatin1(saveGeometry().toBase64()));
}

void cBaseWindow::ShowRestored()
{
  if (windowState() & Qt::WindowMaximized)
    showMaximized();
  else
    showNormal();
}

void cBaseWindow::LeaveProgram()
{
  QApplication::closeAllWindows();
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

void ActivateWindow(QWidget* window, bool flag)
{
  Q_UNUSED(flag);
  if (!window)
    return;
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

#include "editor/basewindow.h"

#include "help.h"
#include "kelvoassert.h"
#include "kelvorc.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

QString GetWindowKindName(int kind)
{
  static const char* const names[] = {"Brd", "Cam", "Epf", "Hlp", "Lbr", "Sch", "Scr", "Txt"};
  if (kind < 0 || kind >= int(sizeof(names) / sizeof(names[0])))
    return QString();
  return QString::fromLatin1(names[kind]);
}

cBaseWindow::cBaseWindow(int kind, const QIcon& icon, int helpTopic, QWidget* parent)
    : QMainWindow(parent), kind(kind), helpTopic(helpTopic)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(icon);
  windowMenu = menuBar()->addMenu(TR("&Window"));
  if (helpTopic != 0) {
    QMenu* help = menuBar()->addMenu(TR("&Help"));
    QAction* action = help->addAction(TR("&Help"));
    action->setData(0);
    connect(action, &QAction::triggered, this, [this, action] { Help(action); });
  }
}

cBaseWindow::~cBaseWindow() = default;

QString cBaseWindow::GetSettingsPrefix() const
{
  return QStringLiteral("Window.%1.").arg(GetWindowKindName(kind));
}

QString cBaseWindow::GetCaption() const
{
  return windowTitle();
}

bool cBaseWindow::ShowsFile(const QString& fileName) const
{
  Q_UNUSED(fileName);
  return false;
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

/*
 * Moves a web view's page into a view that fills a full-screen window, and returns it on close.
 * The constructor notes the source window's geometry before hiding that window, and closeEvent
 * restores it. Where NeedsDelayedClose holds, closing takes two passes: the first hands the page
 * back and ignores the event, and a timer then calls close again.
 */
#include "dialogs/widgets/fullscreenwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QSysInfo>
#include <QTimer>
#include <QVersionNumber>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace FullScreenDetail {

QString& ProductVersionOverride()
{
  static QString version;
  return version;
}

QString ProductVersion()
{
  const QString& forced = ProductVersionOverride();
  return forced.isEmpty() ? QSysInfo::productVersion() : forced;
}

// How long the window stays in normal size on systems that leave full screen slowly.
constexpr int DelayedCloseMs = 1200;

} // namespace FullScreenDetail

FullScreenWindow::FullScreenWindow(QWebEngineView* sourceView, QWidget* parent)
    : QWidget(parent), m_view(new QWebEngineView(this)), m_source(sourceView),
      m_savedGeometry(sourceView->window()->geometry())
{
  auto* exitAction = new QAction(this);
  exitAction->setShortcut(Qt::Key_Escape);
  connect(exitAction, &QAction::triggered, this, &QWidget::close);
  addAction(exitAction);
  m_view->setPage(sourceView->page());
  // Gives showNormal in closeEvent the source window's place to return to.
  setGeometry(m_savedGeometry);
  showFullScreen();
  sourceView->window()->hide();
  connect(sourceView, &QObject::destroyed, this, [this] {
    // With m_source null, closeEvent skips the hand-back and the callback.
    m_source = nullptr;
    close();
  });
  setAttribute(Qt::WA_DeleteOnClose);
}

bool FullScreenWindow::NeedsDelayedClose(const QString& productVersion)
{
  const QVersionNumber version = QVersionNumber::fromString(productVersion).normalized();
  // Parts compare as numbers: 10.9.5 is below 10.13 because 9 is less than 13, while 10.13.6 is
  // above.
  return !version.isNull() && version >= QVersionNumber(10, 13);
}

void FullScreenWindow::SetProductVersionForTests(const QString& version)
{
  FullScreenDetail::ProductVersionOverride() = version;
}

void FullScreenWindow::resizeEvent(QResizeEvent* event)
{
  m_view->setGeometry(0, 0, width(), height());
  QWidget::resizeEvent(event);
}

void FullScreenWindow::closeEvent(QCloseEvent* event)
{
  showNormal();
  if (QWebEngineView* source = m_source) {
    source->setPage(m_view->page());
    QWidget* top = source->window();
    top->showNormal();
    top->setGeometry(m_savedGeometry);
    top->show();
    if (m_onClose)
      m_onClose();
    source->triggerPageAction(QWebEnginePage::ExitFullScreen);
    // Keeps a second pass from handing the page back again.
    m_source = nullptr;
  }
  if (!NeedsDelayedClose(FullScreenDetail::ProductVersion())) {
    hide();
    event->accept();
  } else if (m_closing) {
    event->accept();
  } else {
    event->ignore();
    QTimer::singleShot(FullScreenDetail::DelayedCloseMs, this, &QWidget::close);
  }
  // Lets the next close through, after which WA_DeleteOnClose deletes the window.
  m_closing = true;
}

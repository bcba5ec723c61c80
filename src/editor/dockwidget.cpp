/*
 * Keeps a dock's title bar in step with how the dock stands: the full bar while it floats or is
 * docked alone, a blank one while it is one of several tabs. Qt's signals, resize events and the
 * dock's own event filter lead to CheckTabbed, which works out the tabbed flag, and
 * UpdateTitleBar, which swaps the bar to match. The same handlers maintain the closed flag, which
 * closing sets and an ordinary show or a new dock area clears.
 */
#include "editor/dockwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QResizeEvent>
#include <QSize>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabBar>

DockTitleWidget::DockTitleWidget(const QString& title, QObject* receiver)
    : stack(new QStackedWidget(this)), bar(new QWidget), emptyBar(new QWidget), closeButton(new QPushButton),
      popoutButton(new QPushButton), title(title)
{
  bar->setObjectName(QStringLiteral("ShowTitleDockWidget"));
  closeButton->setIcon(QIcon(QStringLiteral(":/qss/icons/CloseDock.svg")));
  closeButton->setIconSize(QSize(16, 16));
  closeButton->setObjectName(QStringLiteral("DockWidgetTitleBtn"));
  popoutButton->setIcon(QIcon(QStringLiteral(":/qss/icons/PopOut.svg")));
  popoutButton->setIconSize(QSize(16, 16));
  popoutButton->setObjectName(QStringLiteral("DockWidgetTitleBtn"));

  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setSpacing(0);
  barLayout->setContentsMargins(4, 0, 0, 0);
  barLayout->addWidget(closeButton, 1);
  barLayout->addWidget(popoutButton, 1);
  barLayout->addItem(new QSpacerItem(12, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  barLayout->addWidget(new QLabel(title), 132);

  stack->addWidget(bar);
  // The empty bar itself becomes the dock's title bar while it is tabbed, so the stack
  // keeps a blank page of its own.
  stack->addWidget(new QWidget);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack);
  QSizePolicy policy = sizePolicy();
  policy.setRetainSizeWhenHidden(false);
  setSizePolicy(policy);

  // Connected by name and looked up at run time: the receiver has to declare both as slots, and
  // renaming one still compiles but leaves its button without effect.
  connect(closeButton, SIGNAL(clicked(bool)), receiver, SLOT(DockClose()));
  connect(popoutButton, SIGNAL(clicked(bool)), receiver, SLOT(DockPopout()));
  stack->setCurrentIndex(0);
}

DockTitleWidget::~DockTitleWidget()
{
  // Owned by the dock once it stood in as the title bar, else still ours.
  if (emptyBar && !emptyBar->parent())
    delete emptyBar.data();
}

DockWidget::DockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags), title(title), titleWidget(new DockTitleWidget(title, this))
{
  setTitleBarWidget(titleWidget);
  setObjectName(title);
  connect(this, &QDockWidget::topLevelChanged, this, &DockWidget::SlotTopLevelChanged);
  connect(this, &QDockWidget::visibilityChanged, this, &DockWidget::SlotVisiblityChanged);
  connect(this, &QDockWidget::dockLocationChanged, this, &DockWidget::SlotDockLocationChanged);
  installEventFilter(this);
}

// titleWidget stays null and neither the signals nor the event filter are set up, so
// UpdateTitleBar returns at once.
DockWidget::DockWidget(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags) {}

DockWidget::~DockWidget() = default;

void DockWidget::RestoreState(cStateGetter getter)
{
  Q_UNUSED(getter);
}

void DockWidget::SaveState(cStateSetter setter)
{
  Q_UNUSED(setter);
}

void DockWidget::UpdateTitleBar()
{
  if (!titleWidget)
    return;
  // The earlier state is put back, not simply false: when CheckTabbed calls this, signals are
  // already blocked and have to stay so until it ends.
  const bool blocked = blockSignals(true);
  if (tabbed) {
    titleWidget->GetStack()->setCurrentIndex(1);
    setTitleBarWidget(titleWidget->GetEmptyBar());
  } else {
    titleWidget->GetStack()->setCurrentIndex(0);
    setTitleBarWidget(titleWidget);
  }
  blockSignals(blocked);
}

void DockWidget::CheckTabbed()
{
  QWidget* owner = parentWidget();
  if (!owner)
    return;
  const QList<DockWidget*> docks = owner->findChildren<DockWidget*>();
  const QList<QTabBar*> tabBars = owner->findChildren<QTabBar*>();
  const bool blocked = blockSignals(true);
  for (DockWidget* dock : docks) {
    // Every DockWidget below the parent gets its flag worked out anew, but only this dock's title
    // bar is swapped afterwards. A tab bar with "Layers" and "Nets" marks the docks of those
    // titles; one with "Layers" alone marks none.
    dock->tabbed = false;
    for (QTabBar* tabs : tabBars) {
      if (tabs->count() <= 1)
        continue;
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == dock->title)
          dock->tabbed = true;
    }
  }
  UpdateTitleBar();
  blockSignals(blocked);
}

void DockWidget::DockClose()
{
  closed = true;
  close();
}

void DockWidget::DockPopout()
{
  setFloating(!isFloating());
  if (isFloating())
    visible = false;
}

// Qt also emits this signal when a dock's tab is selected or deselected. Deselecting drops only
// the flag and leaves the title bar as it is; selecting runs CheckTabbed again.
void DockWidget::SlotVisiblityChanged(bool shown)
{
  visible = shown;
  if (shown && !inGroupWindow)
    CheckTabbed();
  else
    tabbed = false;
}

void DockWidget::SlotTopLevelChanged(bool floating)
{
  if (floating || inGroupWindow) {
    tabbed = false;
    visible = false;
    UpdateTitleBar();
  }
}

void DockWidget::SlotDockLocationChanged(Qt::DockWidgetArea area)
{
  if (area == Qt::NoDockWidgetArea) {
    if (inGroupWindow || isFloating()) {
      tabbed = false;
      UpdateTitleBar();
    }
    return;
  }
  if (inGroupWindow) {
    tabbed = false;
    UpdateTitleBar();
  } else if (visible) {
    CheckTabbed();
  }
  // Reached only with a real dock area, so docking a closed dock counts as opening it again.
  closed = false;
}

bool DockWidget::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == this) {
    switch (event->type()) {
    case QEvent::ParentChange:
      // Qt's window around grouped floating docks is a private class, hence the test by class
      // name.
      if (parent() && qstrcmp(parent()->metaObject()->className(), "QDockWidgetGroupWindow") == 0) {
        inGroupWindow = true;
      } else {
        inGroupWindow = false;
        leftGroupWindow = true;
        CheckTabbed();
      }
      break;
    case QEvent::Close:
      // Covers closing by other ways than DockClose. A plain hide() sends no close event and
      // leaves the flag alone.
      closed = true;
      close();
      break;
    case QEvent::Show:
      // Good for one show: the request is used up here and closed keeps its value, while an
      // ordinary show clears it.
      if (keepVisibility) {
        setVisible(true);
        keepVisibility = false;
      } else {
        closed = false;
      }
      break;
    case QEvent::Hide:
      // A dock hidden along with its parent would reappear with it; the explicit hide() keeps it
      // away until it is shown itself.
      if (keepVisibility)
        hide();
      break;
    default:
      break;
    }
  }
  return QDockWidget::eventFilter(watched, event);
}

void DockWidget::resizeEvent(QResizeEvent* event)
{
  // A new size can mean that a neighbour joined or left this dock's tabs, so the tabs are checked
  // again.
  if (isVisible() && !isFloating() && !inGroupWindow)
    CheckTabbed();
  QDockWidget::resizeEvent(event);
}

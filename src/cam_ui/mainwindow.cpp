/*
 * Builds the window whose right-hand tool bar carries three icon buttons, and hands out its
 * actions and tool bar. The constructor lets Ui::MainWindow create the widgets and actions as
 * children of the window and keeps the pointers in ui; the accessors merely return them, so
 * callers get borrowed pointers that last as long as the window. Nothing is connected to the
 * actions here.
 */
#include "cam_ui/mainwindow.h"

#include "kelvoassert.h"

#include <QAction>
#include <QIcon>
#include <QSizePolicy>
#include <QToolBar>
#include <QWidget>

namespace Ui {

// Holds bare pointers into the window's object tree and owns none of them. They have no value
// until setupUi has run, so nothing may be read from here earlier.
class MainWindow {
public:
  QAction* manufactureBtn;
  QAction* actionhalcynSync;
  QAction* actionhalcynTeam;
  QWidget* centralWidget;
  QToolBar* sideToolBar;

  void setupUi(QMainWindow* window)
  {
    if (window->objectName().isEmpty())
      window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1739, 496);
    window->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    window->setStyleSheet(QString());
    manufactureBtn = new QAction(window);
    manufactureBtn->setObjectName(QStringLiteral("manufactureBtn"));
    manufactureBtn->setIcon(Icon(":/flyouts/icons/Manufacturing.svg"));
    manufactureBtn->setIconVisibleInMenu(true);
    manufactureBtn->setPriority(QAction::HighPriority);
    actionhalcynSync = new QAction(window);
    actionhalcynSync->setObjectName(QStringLiteral("actionhalcynSync"));
    actionhalcynSync->setIcon(Icon(":/flyouts/icons/HalcynSyncUpToDate.svg"));
    actionhalcynTeam = new QAction(window);
    actionhalcynTeam->setObjectName(QStringLiteral("actionhalcynTeam"));
    actionhalcynTeam->setIcon(Icon(":/flyouts/icons/HalcynTeam.svg"));
    actionhalcynTeam->setIconVisibleInMenu(true);
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    centralWidget->setFocusPolicy(Qt::NoFocus);
    window->setCentralWidget(centralWidget);
    sideToolBar = new QToolBar(window);
    sideToolBar->setObjectName(QStringLiteral("sideToolBar"));
    sideToolBar->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    sideToolBar->setMinimumSize(QSize(0, 0));
    sideToolBar->setStyleSheet(QString());
    sideToolBar->setMovable(false);
    sideToolBar->setFloatable(false);
    sideToolBar->setAllowedAreas(Qt::RightToolBarArea);
    // The buttons show icons alone, 30 wide and 158 tall, in a narrow strip down the right edge;
    // the texts set in retranslateUi then serve as tool tips.
    sideToolBar->setIconSize(QSize(30, 158));
    sideToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window->addToolBar(Qt::RightToolBarArea, sideToolBar);
    sideToolBar->addAction(manufactureBtn);
    sideToolBar->addAction(actionhalcynSync);
    sideToolBar->addAction(actionhalcynTeam);
    // Has to come last, as it writes through the action and tool bar pointers assigned above.
    retranslateUi(window);
  }

  void retranslateUi(QMainWindow* window)
  {
    const auto tr = [](const char* text) { return Translate("MainWindow", text); };
    window->setWindowTitle(tr("MainWindow"));
    manufactureBtn->setText(tr("Manufacturing"));
    actionhalcynSync->setText(tr("Halcyn 360"));
    actionhalcynTeam->setText(tr("Publish to Halcyn Team"));
    sideToolBar->setWindowTitle(tr("toolBar"));
  }

private:
  static QIcon Icon(const char* resource)
  {
    QIcon icon;
    icon.addFile(QString::fromLatin1(resource), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
  }
};

} // namespace Ui

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
  ui->setupUi(this);
}

MainWindow::~MainWindow()
{
  // Frees the struct of pointers alone; the widgets and actions are deleted afterwards as children
  // of the window.
  delete ui;
}

QAction* MainWindow::ManufacturingAction() const
{
  return ui->manufactureBtn;
}

QAction* MainWindow::HalcynSyncAction() const
{
  return ui->actionhalcynSync;
}

QAction* MainWindow::HalcynTeamAction() const
{
  return ui->actionhalcynTeam;
}

QToolBar* MainWindow::SideToolBar() const
{
  return ui->sideToolBar;
}

#include "cam_ui/mainwindow.h"

#include "kelvoassert.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("MfgFlyOutHost"));
  toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("sideToolBar"));
  toolBar->setOrientation(Qt::Vertical);
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  addToolBar(Qt::RightToolBarArea, toolBar);
  manufacturing = toolBar->addAction(QIcon(QStringLiteral(":/flyouts/icons/Manufacturing.svg")), TR("Manufacturing"));
  manufacturing->setObjectName(QStringLiteral("actionManufacturing"));
  halcyn = toolBar->addAction(QIcon(QStringLiteral(":/flyouts/icons/HalcynSyncUpToDate.svg")), TR("Halcyn"));
  halcyn->setObjectName(QStringLiteral("actionHalcyn"));
  publish = toolBar->addAction(QIcon(QStringLiteral(":/flyouts/icons/HalcynTeam.svg")), TR("Publish to Halcyn Team"));
  publish->setObjectName(QStringLiteral("actionPublishToHalcynTeam"));
}

#include "editor/dockwidget.h"

DockWidget::DockWidget(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
  setObjectName(title);
}

DockWidget::~DockWidget() = default;

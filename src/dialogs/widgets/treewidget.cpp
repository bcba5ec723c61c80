#include "dialogs/widgets/treewidget.h"

cTreeWidget::cTreeWidget(QWidget* parent, const QString& name) : QTreeWidget(parent)
{
  if (!name.isEmpty())
    setObjectName(name);
}

cTreeWidget::~cTreeWidget() = default;

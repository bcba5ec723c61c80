#include "editor/liblistwidget.h"

#include <QHeaderView>
#include <QStringList>

cLibListWidget::cLibListWidget(const QString& title, QWidget* parent) : QTreeWidget(parent)
{
  setColumnCount(2);
  setHeaderLabels(QStringList{title, QString()});
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  resizeColumnToContents(1);
  setIndentation(0);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

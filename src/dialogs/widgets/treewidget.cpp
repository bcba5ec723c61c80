/*
 * Keeps a tree's header layout between runs and filters a tree by typed text. The destructor
 * writes sort column, column order and widths as one string under the widget's name, and
 * RestoreHeader reads the same string back at the first polish event. The two must agree on the
 * format, so a change to one needs the same change in the other. The search line works on a tree
 * it is handed and only hides or shows items there.
 */
#include "dialogs/widgets/treewidget.h"

#include "kelvorc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <cstdlib>

cTreeWidget::cTreeWidget(QWidget* parent, const QString& name) : QTreeWidget(parent), name(name)
{
  if (!name.isEmpty())
    setObjectName(name);
}

cTreeWidget::~cTreeWidget()
{
  const QHeaderView* view = header();
  if (name.isEmpty() || !view)
    return;
  // The section is stored one-based, with the sign as the direction, so that 0 is left to mean no
  // sort: section 2 descending gives -3.
  int sort = 0;
  if (view->isSortIndicatorShown())
    sort = view->sortIndicatorOrder() == Qt::AscendingOrder ? view->sortIndicatorSection() + 1
                                                            : -(view->sortIndicatorSection() + 1);
  QString value = QString::number(sort);
  for (int column = 0; column < columnCount(); ++column)
    value += QStringLiteral(" %1:%2").arg(view->visualIndex(column)).arg(columnWidth(column));
  KelvoRc.Set(name, value);
}

bool cTreeWidget::event(QEvent* event)
{
  // The constructor would be too early, since the owner adds its columns after it. The flag keeps
  // a later polish from undoing what the user has changed since.
  if (event->type() == QEvent::Polish && !polished) {
    polished = true;
    RestoreHeader();
  }
  return QTreeWidget::event(event);
}

void cTreeWidget::RestoreHeader()
{
  QHeaderView* view = header();
  if (name.isEmpty() || !view)
    return;
  const QStringList tokens = KelvoRc.GetString(name, QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (tokens.isEmpty())
    return;
  const int sort = tokens[0].toInt();
  if (sort != 0)
    view->setSortIndicator(std::abs(sort) - 1, sort < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
  const int columns = columnCount();
  // Stops at the shorter of the stored and the present columns, so a string saved with another
  // column count is still used as far as it goes.
  for (int column = 0; column + 1 < tokens.size() && column < columns; ++column) {
    const QStringList parts = tokens[column + 1].split(QLatin1Char(':'));
    if (parts.size() < 2)
      continue;
    const int visual = parts[0].toInt();
    // The column shown last keeps its width: it takes what is left.
    if (visual + 1 < columns)
      setColumnWidth(column, parts[1].toInt());
    // The present place is read anew for each column because earlier swaps move others. With
    // "0:120 2:80 1:200" column 1 swaps from place 1 to 2, which brings column 2 to place 1, where
    // its own entry wants it.
    const int present = view->visualIndex(column);
    if (visual != present && visual >= 0 && visual < columns)
      view->swapSections(present, visual);
  }
}

void cTreeWidget::keyPressEvent(QKeyEvent* event)
{
  // A key the tree acts on itself does not go on to the item view, whose own handling
  // would act a second time (select on Space; activate on Return before the dialog's
  // default button takes it too).
  switch (event->key()) {
  case Qt::Key_Space:
    if (currentItem())
      emit itemActivated(currentItem(), 0);
    // Accepted even without a current item, so Space never goes on to the parent.
    event->accept();
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    event->ignore();
    return;
  default:
    QTreeWidget::keyPressEvent(event);
  }
}

cTreeWidgetSearch::cTreeWidgetSearch(QTreeWidget* tree, int column, const QString& placeholder)
    : tree(tree), column(column), edit(new QLineEdit)
{
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit->setPlaceholderText(placeholder);
  layout->addWidget(edit);
  connect(edit, &QLineEdit::textEdited, this, &cTreeWidgetSearch::SearchTextEdited);
}

int cTreeWidgetSearch::SearchTextEdited(const QString& Needle)
{
  const int count = tree->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    item->setHidden(!Needle.isEmpty() && !item->text(column).contains(Needle, Qt::CaseInsensitive));
  }
  return count;
}

/*
 * Filters rows by a pattern that may match in one of several columns, and sorts texts the way
 * users read them. columnFlags records which columns the filter looks at, and the source's header
 * data can name a separate role per column for both filtering and sorting. lessThan compares
 * through a cached collator, which sort marks for a fresh look at the locale, and lets a
 * KelvoBaseModelClass source pin texts to either end. DropProxyModel retires a proxy that is no
 * longer wanted.
 */
#include "dialogs/widgets/multicolumnfilterproxymodel.h"

#include "UI/kelvobasemodel.h"
#include "dialogs/widgets/userrole.h"

#include <QCollator>
#include <QLocale>

MultiColumnFilterProxyModel::MultiColumnFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
}

void MultiColumnFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
  // One byte per column, 1 for taking part. The flags are filled before the base class gets the
  // model, so that they already match it when rows are filtered.
  columnFlags = QByteArray(model ? model->columnCount(QModelIndex()) : 0, char(1));
  QSortFilterProxyModel::setSourceModel(model);
}

void MultiColumnFilterProxyModel::FilterSetColumnEnabled(int Index, bool Enabled)
{
  if (Index < 0)
    return;
  // Columns the model gained after it was set take part until switched off.
  const int columns = sourceModel() ? sourceModel()->columnCount(QModelIndex()) : 0;
  // With flags for three columns and a model that now has five, switching off column 4 first
  // appends two ones and then gives 1, 1, 1, 1, 0. An index beyond the model's columns is ignored.
  if (Index >= columnFlags.size() && Index < columns)
    columnFlags.append(QByteArray(columns - columnFlags.size(), char(1)));
  if (Index >= columnFlags.size())
    return;
  columnFlags[Index] = Enabled ? 1 : 0;
  invalidateFilter();
}

bool MultiColumnFilterProxyModel::ColumnFiltered(int column) const
{
  return column >= columnFlags.size() || columnFlags[column] != 0;
}

// Returns -1 when the header names no role; the two callers then fall back to the proxy's general
// filter or sort role.
int MultiColumnFilterProxyModel::ColumnRole(int column) const
{
  if (!sourceModel())
    return -1;
  bool converted = false;
  const int role = sourceModel()->headerData(column, Qt::Horizontal, UserRole::SortRole).toInt(&converted);
  return converted ? role : -1;
}

int MultiColumnFilterProxyModel::FilterRoleForColumn(int column) const
{
  const int role = ColumnRole(column);
  return role >= 0 ? role : filterRole();
}

int MultiColumnFilterProxyModel::SortRoleForColumn(int column) const
{
  const int role = ColumnRole(column);
  return role >= 0 ? role : sortRole();
}

// Makes the protected list of the base class available to callers.
QModelIndexList MultiColumnFilterProxyModel::PersistentIndexes() const
{
  return persistentIndexList();
}

bool MultiColumnFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
  const QRegExp& expression = filterRegExp();
  // An empty pattern, or no column taking part, means no filtering rather than no rows.
  if (expression.isEmpty() || !columnFlags.contains(char(1)))
    return true;
  const QAbstractItemModel* model = sourceModel();
  const int columns = model->columnCount(QModelIndex());
  for (int column = 0; column < columns; ++column) {
    if (!ColumnFiltered(column))
      continue;
    const QModelIndex index = model->index(sourceRow, column, sourceParent);
    if (!index.isValid())
      continue;
    if (expression.indexIn(index.data(FilterRoleForColumn(column)).toString()) >= 0)
      return true;
    // Tied to column 0 so that the children are searched once per row and not once per column. A
    // matching child keeps its parent, since a tree could not show it otherwise.
    if (column == 0)
      for (int child = 0; child < model->rowCount(index); ++child)
        if (filterAcceptsRow(child, index))
          return true;
  }
  return false;
}

const QCollator& MultiColumnFilterProxyModel::Collator() const
{
  // The "C" locale of a bare Linux environment has no collation rules, under which Qt
  // ignores the numeric mode; English rules give the order users expect there.
  QLocale locale = collatorLocale;
  // Comparisons run many times per sort, so the default locale is looked up only once after each
  // call of sort; in between, the stored one is used.
  if (!collator || !localeChecked) {
    locale = QLocale();
    if (locale.language() == QLocale::C)
      locale = QLocale(QLocale::English, QLocale::UnitedStates);
    localeChecked = true;
  }
  if (!collator || collatorLocale != locale || collatorCase != sortCaseSensitivity()) {
    collator = std::make_unique<QCollator>(locale);
    collator->setCaseSensitivity(sortCaseSensitivity());
    // Digits compare as numbers, so R2 comes before R10; by plain characters R10 would come first.
    collator->setNumericMode(true);
    collatorLocale = locale;
    collatorCase = sortCaseSensitivity();
  }
  return *collator;
}

void MultiColumnFilterProxyModel::sort(int column, Qt::SortOrder order)
{
  // A default locale changed since the last sort is noticed at the next comparison, which rebuilds
  // the collator if needed.
  localeChecked = false;
  QSortFilterProxyModel::sort(column, order);
}

bool MultiColumnFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
  const int role = SortRoleForColumn(left.column());
  const QVariant a = left.data(role);
  const QVariant b = right.data(role);
  if (!a.canConvert<QString>() || !b.canConvert<QString>()) {
    // Values without text: numbers by value, anything else keeps its order.
    bool numbers = false, other = false;
    const double x = a.toDouble(&numbers);
    const double y = b.toDouble(&other);
    return numbers && other && x < y;
  }
  const QString first = a.toString();
  const QString second = b.toString();
  const QCollator& collator = Collator();
  if (const auto* pinned = qobject_cast<const KelvoBaseModelClass*>(sourceModel())) {
    const bool firstFirst = pinned->IsSortedFirst(first);
    const bool secondFirst = pinned->IsSortedFirst(second);
    const bool firstLast = pinned->IsSortedLast(first);
    const bool secondLast = pinned->IsSortedLast(second);
    // Two texts pinned to the same end keep the collator's order between them.
    const bool sameEnd = (firstFirst && secondFirst) || (firstLast && secondLast);
    // A text pinned first beats an unpinned one, and an unpinned one beats a text pinned last.
    // Both tests are needed because the sort may pass a pair in either order and the answers must
    // agree.
    if (!sameEnd) {
      if (firstFirst || secondLast)
        return true;
      if (secondFirst || firstLast)
        return false;
    }
  }
  // Strictly less: equal texts give false in both directions, as a sort requires.
  return collator.compare(first, second) < 0;
}

// Cuts the proxy off from listeners and source at once, so it neither reports nor follows changes
// while it waits for deletion. Deleting through the event loop lets calls still running inside the
// proxy finish. A null proxy is ignored.
void DropProxyModel(QSortFilterProxyModel* proxy)
{
  if (!proxy)
    return;
  proxy->disconnect();
  if (QAbstractItemModel* source = proxy->sourceModel())
    QObject::disconnect(source, nullptr, proxy, nullptr);
  proxy->deleteLater();
}

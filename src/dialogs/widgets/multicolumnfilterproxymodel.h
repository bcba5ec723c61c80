// The sort and filter proxy of the design managers' lists: a row is shown when the
// expression matches any column switched on for filtering (or, through column 0, any
// descendant); columns name the role they are filtered and sorted by; texts sort in
// natural order, with the texts the source model pins first or last.
#pragma once

#include <QByteArray>
#include <QCollator>
#include <QLocale>
#include <QModelIndexList>
#include <QSortFilterProxyModel>

#include <memory>

class MultiColumnFilterProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit MultiColumnFilterProxyModel(QObject* parent = nullptr);

  // Every column of the model takes part in filtering.
  void setSourceModel(QAbstractItemModel* model) override;
  // The role the source header names under SortRole for the column; -1 without one.
  int ColumnRole(int column) const;
  int FilterRoleForColumn(int column) const;
  int SortRoleForColumn(int column) const;
  virtual QModelIndexList PersistentIndexes() const;
  // Takes the default locale's collation again before the rows are sorted.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

public slots:
  // Indexes outside the columns are ignored.
  void FilterSetColumnEnabled(int Index, bool Enabled);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
  bool ColumnFiltered(int column) const;

  QByteArray columnFlags;
  // The collator of the comparisons, made again only when the locale or the case
  // sensitivity changed: one made for every comparison was nearly all of a sort.
  const QCollator& Collator() const;
  mutable std::unique_ptr<QCollator> collator;
  mutable QLocale collatorLocale;
  // The default locale is looked up once for each sort asked for, not for every
  // comparison: looking it up reads the environment, a third of a sort of thousands of
  // rows. A re-sort the proxy makes by itself keeps the collator of the last sort.
  mutable bool localeChecked = false;
  mutable Qt::CaseSensitivity collatorCase = Qt::CaseSensitive;
};

// A list's proxy that its view gives up: it stops emitting and stops following its
// source at once, and goes when the event loop next runs. Left following, every change
// of the source would pay for each proxy that changes without an event between them
// (a drag's steps, say) left behind.
void DropProxyModel(QSortFilterProxyModel* proxy);

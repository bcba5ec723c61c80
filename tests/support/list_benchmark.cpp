/*
 * Report takes a fill time the caller has already measured, lets PlainFill copy the list's texts
 * and time a plain model filled with them, and prints the two together. BestTime leaves the timing
 * itself to BestOf.
 */
#include "list_benchmark.h"

#include "seeded_board.h"

#include <QAbstractItemModel>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QList>
#include <QStandardItem>
#include <QStandardItemModel>

#include <cstdio>

namespace ListBenchmark {

double BestTime(int rounds, const std::function<void()>& step)
{
  return BestOf(rounds, step);
}

void SelectAllRows(QItemSelectionModel& selection)
{
  const QAbstractItemModel* model = selection.model();
  // An empty model has no corner cells to span. Column 0 is enough for the range, as the Rows flag
  // widens it to whole rows; rows selected before stay selected.
  if (model->rowCount() > 0 && model->columnCount() > 0)
    selection.select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CollectTexts(const QAbstractItemModel& list, const QModelIndex& parent, std::vector<QStringList>& texts)
{
  for (int row = 0; row < list.rowCount(parent); ++row) {
    QStringList cells;
    for (int column = 0; column < list.columnCount(parent); ++column)
      cells << list.index(row, column, parent).data().toString();
    texts.push_back(cells);
    // Children hang under column 0 and follow their parent in the same flat list, which is
    // appended to and not cleared.
    CollectTexts(list, list.index(row, 0, parent), texts);
  }
}

double PlainFill(const QAbstractItemModel& list, size_t& rows)
{
  std::vector<QStringList> texts;
  CollectTexts(list, QModelIndex(), texts);
  rows = texts.size();
  // The texts are gathered beforehand, so reading the list is not timed; building and destroying
  // the plain model is.
  return BestTime(3, [&] {
    QStandardItemModel plain;
    plain.setColumnCount(list.columnCount());
    for (const QStringList& cells : texts) {
      QList<QStandardItem*> items;
      for (const QString& cell : cells)
        items << new QStandardItem(cell);
      plain.appendRow(items);
    }
  });
}

void Report(const char* name, const QAbstractItemModel& list, double ms)
{
  size_t rows = 0;
  const double plain = PlainFill(list, rows);
  // A fill of 12 ms beside a plain 3 ms prints ratio 4.0; a plain time of zero prints 0.0 instead
  // of dividing.
  std::printf("[ bench    ] %-28s %6zu rows: rebuild %8.2f ms, plain model %7.2f ms, ratio %.1f\n", name, rows, ms,
              plain, plain > 0 ? ms / plain : 0.0);
}

}  // namespace ListBenchmark

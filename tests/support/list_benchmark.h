// Speed records of the design managers' lists: the best of several runs of a fill,
// beside a plain item model given the same texts in the same run.
#pragma once

#include <QModelIndex>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QItemSelectionModel;

namespace ListBenchmark {

// The shortest of the rounds, in milliseconds.
double BestTime(int rounds, const std::function<void()>& step);
// Selects every top-level row.
void SelectAllRows(QItemSelectionModel& selection);
// The display texts of every row, child rows after their parent.
void CollectTexts(const QAbstractItemModel& list, const QModelIndex& parent, std::vector<QStringList>& texts);
// A plain flat model given the same texts, row by row; the number of rows comes back.
double PlainFill(const QAbstractItemModel& list, size_t& rows);
// Prints the fill's time beside the plain fill's and their ratio.
void Report(const char* name, const QAbstractItemModel& list, double ms);

}  // namespace ListBenchmark

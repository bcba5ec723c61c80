// Speed record of the board design manager's lists on the seeded board: each list
// rebuilt for everything it can show (every device set, every device, every class and
// signal, the ungrouped objects), beside a plain item model filled with the same texts
// in the same run. Disabled in normal runs.
#include "UI/BrdDesignManager/pcbcomponentmodels.h"
#include "UI/BrdDesignManager/pcbgroupmodels.h"
#include "UI/BrdDesignManager/pcbsignalmodels.h"

#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

double BestTime(int rounds, const std::function<void()>& step)
{
  double best = -1;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    step();
    const double ms = timer.nsecsElapsed() / 1e6;
    best = best < 0 ? ms : std::min(best, ms);
  }
  return best;
}

void SelectAllRows(QItemSelectionModel& selection)
{
  const QAbstractItemModel* model = selection.model();
  if (model->rowCount() > 0 && model->columnCount() > 0)
    selection.select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A plain model given the display texts of the list, row by row.
double PlainFill(const QAbstractItemModel& list)
{
  std::vector<QStringList> texts;
  for (int row = 0; row < list.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < list.columnCount(); ++column)
      cells << list.index(row, column).data().toString();
    texts.push_back(cells);
  }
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
  const double plain = PlainFill(list);
  std::printf("[ bench    ] %-28s %6d rows: rebuild %8.2f ms, plain model %7.2f ms, ratio %.1f\n", name,
              list.rowCount(), ms, plain, plain > 0 ? ms / plain : 0.0);
}

}  // namespace

TEST(PcbManagerModelsBenchmark, DISABLED_RebuildsAgainstAPlainItemModel)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  IDesignDocument* document = drawing.get();

  PcbComponentSetsModel sets(document, nullptr);
  QItemSelectionModel setSelection(&sets);
  setSelection.select(sets.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  PcbComponentSetModel devices(document, nullptr, nullptr);
  Report("devices", devices, BestTime(3, [&] { devices.Rebuild(&setSelection); }));
  ASSERT_GE(devices.rowCount(), 2000);
  QItemSelectionModel deviceSelection(&devices);
  SelectAllRows(deviceSelection);
  PcbComponentItemsModel deviceItems(document, nullptr, nullptr);
  Report("items of every device", deviceItems, BestTime(3, [&] { deviceItems.Rebuild(&deviceSelection); }));

  PcbNetClassCollectionModel classes(document, nullptr);
  QItemSelectionModel classSelection(&classes);
  SelectAllRows(classSelection);
  PcbNetClassModel signalList(document, nullptr, nullptr);
  Report("signals of every class", signalList, BestTime(3, [&] { signalList.Rebuild(&classSelection); }));
  QItemSelectionModel signalSelection(&signalList);
  SelectAllRows(signalSelection);
  PcbNetItemsModel signalItems(document, nullptr, nullptr);
  Report("items of every signal", signalItems, BestTime(3, [&] { signalItems.Rebuild(&signalSelection); }));

  PcbGroupsModel groups(document, nullptr);
  Report("group tree", groups, BestTime(3, [&] { groups.Rebuild(nullptr); }));
  QItemSelectionModel groupSelection(&groups);
  SelectAllRows(groupSelection);
  PcbGroupItemsModel groupItems(document, nullptr, nullptr);
  Report("ungrouped objects", groupItems, BestTime(3, [&] { groupItems.Rebuild(&groupSelection); }));
  EXPECT_GT(groupItems.rowCount(), 2000);
}

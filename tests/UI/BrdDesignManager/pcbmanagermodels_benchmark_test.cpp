// Speed record of the board design manager's lists on the seeded board: each list
// rebuilt for everything it can show (every device set, every device, every class and
// signal, every group and the ungrouped objects), beside a plain item model filled with the same texts
// in the same run. Disabled in normal runs.
#include "UI/BrdDesignManager/pcbcomponentmodels.h"
#include "UI/BrdDesignManager/pcbgroupmodels.h"
#include "UI/BrdDesignManager/pcbsignalmodels.h"

#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "list_benchmark.h"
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

using ListBenchmark::BestTime;
using ListBenchmark::Report;
using ListBenchmark::SelectAllRows;

// The seeded board with 200 groups of ten devices each, the groups held by 20 parent
// groups, so that the group tree has two levels.
QString GroupedSeededBoardText()
{
  QString text = MakeSeededBoardText(1, 2000, 8);
  QString groups = QStringLiteral("<groups>\n");
  for (int parent = 0; parent < 20; ++parent)
    groups += QStringLiteral("<board_group name=\"P%1\"/>\n").arg(parent);
  for (int group = 0; group < 200; ++group)
    groups += QStringLiteral("<board_group name=\"G%1\" grouprefs=\"P%2\"/>\n").arg(group).arg(group % 20);
  groups += QStringLiteral("</groups>\n");
  int count = 0;
  QString grouped;
  int from = 0;
  const QString tag = QStringLiteral("<element name=");
  for (int at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + 1)) {
    grouped += text.mid(from, at - from) + tag;
    grouped += QStringLiteral("\"");
    from = at + tag.size() + 1;
    const int end = text.indexOf(QLatin1Char('"'), from);
    grouped += text.mid(from, end - from) + QStringLiteral("\" grouprefs=\"G%1").arg(count++ % 200);
    from = end;
  }
  grouped += text.mid(from);
  grouped.replace(QLatin1String("<elements>"), groups + QLatin1String("<elements>"));
  return grouped;
}

}  // namespace

TEST(PcbManagerModelsBenchmark, DISABLED_RebuildsAgainstAPlainItemModel)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), GroupedSeededBoardText(), &report));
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
  Report("members of every group", groupItems, BestTime(3, [&] { groupItems.Rebuild(&groupSelection); }));
  EXPECT_EQ(groups.FindRowsOf(drawing->GetBoard()->FindGroup(QStringLiteral("G7")), -1).size(), 1);
  EXPECT_GT(groupItems.rowCount(), 2000);
}

// A schematic whose modules nest level under level: the design manager's tree of
// sheets follows the hierarchy to the bottom, and a deep one opens as quickly as its
// file is read. The speed record per doubling of the depth is disabled in normal runs.
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"

#include "file_contents.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "process_runner.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

namespace NestedModulesTest {

// The commands' module fixture with modules C<depth-1> ... C0 before the end of its
// modules, each C<i> holding one instance of C<i+1> on its sheet (each is written after
// the one it uses, as the reader requires), and the top sheet's instance AMP1 placed of
// C0.
QByteArray NestedModules(int depth)
{
  QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/modules.sch"));
  QByteArray modules;
  for (int i = depth - 1; i >= 0; --i) {
    modules += "<module name=\"C" + QByteArray::number(i) + "\" dx=\"30.48\" dy=\"20.32\">\n<ports>\n</ports>\n"
               "<parts>\n</parts>\n<sheets>\n<sheet>\n";
    if (i + 1 < depth)
      modules += "<moduleinsts>\n<moduleinst name=\"X\" module=\"C" + QByteArray::number(i + 1) +
                 "\" x=\"0\" y=\"0\"/>\n</moduleinsts>\n";
    modules += "</sheet>\n</sheets>\n</module>\n";
  }
  text.replace("</modules>", modules + "</modules>");
  text.replace("<moduleinst name=\"AMP1\" module=\"AMP\"", "<moduleinst name=\"AMP1\" module=\"C0\"");
  return text;
}

// Each row of the tree, indented by depth: "column 0 | column 1".
QStringList TreeLines(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(), int depth = 0)
{
  QStringList lines;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    lines << QString(depth * 2, QLatin1Char(' ')) + index.data().toString() + QStringLiteral(" | ") +
                 model.index(row, 1, parent).data().toString();
    lines << TreeLines(model, index, depth + 1);
  }
  return lines;
}

}  // namespace NestedModulesTest

TEST(NestedModules, TheTreeFollowsTheModulesToTheBottom)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromBytes(QStringLiteral("nested.sch"), NestedModulesTest::NestedModules(4), &report));
  ASSERT_TRUE(drawing && drawing->GetSchematic()) << report.toStdString();
  cSchDesignManagerSheetsModel sheets(drawing.get());
  EXPECT_EQ(NestedModulesTest::TreeLines(sheets), (QStringList{
                                   "All Sheets | ",
                                   "  Sheet 1/1 | Sheet",
                                   "    C0(1) | Module",
                                   "      Sheet 1/1 | Module->Sheet",
                                   "        C1(1) | Module",
                                   "          Sheet 1/1 | Module->Sheet",
                                   "            C2(1) | Module",
                                   "              Sheet 1/1 | Module->Sheet",
                                   "                C3(1) | Module",
                                   "                  Sheet 1/1 | Module->Sheet",
                               }));
  // Each module's row is the one the index knows it by, and its sheet's row lies below.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    oModule* module = drawing->GetSchematic()->FindModule(QStringLiteral("C%1").arg(i));
    ASSERT_NE(module, nullptr);
    QStandardItem* row = sheets.ObjectIndexItem(module);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), QStringLiteral("C%1(1)").arg(i));
    ASSERT_EQ(row->rowCount(), 1);
    oAny* sheet = nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(module->GetSheets())); oAny* entry = it.Current(); it.Next())
      sheet = entry;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheets.ObjectIndexItem(sheet), row->child(0));
  }
}

// The navigator shows the tree through a sorting proxy, which knows every row it has
// mapped: a refill tells it of each row that goes, and the proxy then shows the new tree
// as the model holds it. The model checker sees every signal of both.
TEST(NestedModules, ARefillUnderASortingProxyTellsItOfEveryRowThatGoes)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromBytes(QStringLiteral("nested.sch"), NestedModulesTest::NestedModules(3), &report));
  ASSERT_TRUE(drawing && drawing->GetSchematic()) << report.toStdString();
  cSchDesignManagerSheetsModel sheets(drawing.get());
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&sheets);
  proxy.setDynamicSortFilter(true);
  proxy.sort(0);
  QAbstractItemModelTester modelCheck(&sheets, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester proxyCheck(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QStringList before = NestedModulesTest::TreeLines(sheets);
  ASSERT_EQ(NestedModulesTest::TreeLines(proxy), before) << "every row mapped by the proxy";
  for (int refill = 0; refill < 3; ++refill) {
    SCOPED_TRACE(refill);
    sheets.Refresh();
    EXPECT_EQ(NestedModulesTest::TreeLines(sheets), before);
    EXPECT_EQ(NestedModulesTest::TreeLines(proxy), before);
  }
}

// Twenty thousand levels, as the program opens the file: the run ends by itself.
TEST(NestedModules, AFileTwentyThousandLevelsDeepOpens)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("nested.sch"));
  ASSERT_TRUE(WriteFileBytes(path, NestedModulesTest::NestedModules(20000)));
  cProcessOptions options;
  // The watchdog leaves a busy machine ample time for the few seconds the run takes: with
  // each level attached again the tree took about a minute at half this depth, four
  // times that here, beyond the watchdog.
  options.timeoutMs = 180000;
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("QUIT"), path}, options);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut) << run.standardError.constData();
  EXPECT_FALSE(run.crashed) << run.standardError.constData();
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}

// The tree of each depth, built and deleted, against the reading of its file in the same
// run, and against the tree of half the depth: twice as long when it grows with the
// depth.
TEST(NestedModules, DISABLED_TreeTimePerDoublingOfTheDepth)
{
  cMessageAnswers answers;
  double previous = 0;
  for (int depth = 1000; depth <= 16000; depth *= 2) {
    const QByteArray text = NestedModulesTest::NestedModules(depth);
    QString report;
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<oDrawing> drawing(LoadDrawingFromBytes(QStringLiteral("nested.sch"), text, &report));
    const double load = double(clock.nsecsElapsed()) / 1e6;
    ASSERT_TRUE(drawing) << report.toStdString();
    clock.restart();
    {
      // Built and deleted: the toolkit's own deletion of a deep tree cost the square of
      // the depth as well.
      const cSchDesignManagerSheetsModel sheets(drawing.get());
    }
    const double tree = double(clock.nsecsElapsed()) / 1e6;
    std::printf("depth %5d: load %8.1f ms, tree %8.1f ms, tree/load %6.3f%s\n", depth, load, tree, tree / load,
                previous > 0 ? qPrintable(QStringLiteral(", tree x%1 against the half depth").arg(tree / previous, 0,
                                                                                                  'f', 2))
                             : "");
    std::fflush(stdout);
    previous = tree;
  }
}

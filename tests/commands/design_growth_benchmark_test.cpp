// How everyday commands grow with the design: each row runs kelvo -C on generated
// designs of a size and its doubles, beside the bare load (QUIT) of the same design in
// the same run, and prints the command's CPU seconds above the load and their growth
// per doubling (2 is linear); the memory rows print the peak as well. Nothing is
// asserted on time.
#include "design_growth.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace design_growth_benchmark_test {

using namespace design_growth;

struct tRow {
  std::string what;
  // The design of the size, the file's name and the command run on it.
  std::function<QByteArray(int size)> design;
  QString fileName;
  QString commands;
  std::vector<int> sizes;
  // Commands run before QUIT in the load's run, for a row measured against more than
  // the load.
  QString baseCommands = QStringLiteral("QUIT");
  // Files the run needs beside the design.
  std::function<void(const QString& folder, int size)> prepare;
  // The design the load's run reads instead of the row's, for a row that measures the
  // load itself.
  std::function<QByteArray()> baseDesign;
  // The run's arguments when it is no -C run of the commands.
  std::function<QStringList(const QString& file)> arguments;
};

// A run longer than this is killed and the row ends there.
constexpr int kRunLimitSeconds = 150;

void RunRow(const tRow& row)
{
  std::printf("%s\n", row.what.c_str());
  double previousAbove = 0;
  int previousSize = 0;
  for (const int size : row.sizes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(row.fileName);
    ASSERT_TRUE(WriteFileBytes(file, row.design(size)));
    if (row.prepare)
      row.prepare(folder.path(), size);
    QString baseFile = file;
    if (row.baseDesign) {
      baseFile = folder.filePath(QStringLiteral("base-") + row.fileName);
      ASSERT_TRUE(WriteFileBytes(baseFile, row.baseDesign()));
    }
    const tRunFigures load = RunMeasured({QStringLiteral("-C"), row.baseCommands, baseFile}, folder.path());
    QString commands = row.commands.contains(QLatin1String("%1")) ? row.commands.arg(size) : row.commands;
    // SCRIPT reads a file named without a folder from the program's own folders.
    commands.replace(QLatin1String("@FOLDER@"), folder.path());
    const QStringList arguments = row.arguments ? row.arguments(file) : QStringList{QStringLiteral("-C"), commands, file};
    const tRunFigures run = RunMeasured(arguments, folder.path(), kRunLimitSeconds);
    EXPECT_TRUE(load.ended && load.exitCode == 0) << load.output.constData();
    EXPECT_TRUE(run.ended) << "killed at " << run.seconds << " s (" << run.exitCode << ")";
    const double above = run.cpuSeconds - load.cpuSeconds;
    std::string growth = "-";
    if (previousSize > 0 && previousAbove > 0.02 && above > 0) {
      const double doublings = std::log2(double(size) / previousSize);
      growth = std::to_string(std::pow(above / previousAbove, 1.0 / doublings));
      growth.resize(std::min<size_t>(growth.size(), 4));
    }
    std::printf("  %7d: load %.2f s CPU, %.0f MB; run %.2f s CPU (%.2f s elapsed), %.0f MB, exit %d; above the load "
                "%.2f s, per doubling %s\n",
                size, load.cpuSeconds, load.peakMb, run.cpuSeconds, run.seconds, run.peakMb, run.exitCode, above,
                growth.c_str());
    std::fflush(stdout);
    previousAbove = above;
    previousSize = size;
    // A run that did not end in the limit would not end in it at the double either.
    if (!run.ended) {
      std::printf("  (the larger sizes are left out)\n");
      break;
    }
  }
}

const QString kMove = QStringLiteral("GROUP ALL; MOVE (> 0 0) (2.54 2.54); QUIT");

TEST(DesignGrowthBenchmark, DISABLED_SchematicGroupMovePasteAndUndo)
{
  for (const QString& commands : {kMove, QStringLiteral("GRID MM; GROUP ALL; COPY; PASTE (270 0); QUIT"),
                                  QStringLiteral("GROUP ALL; DELETE (>0 0); QUIT"),
                                  QStringLiteral("GROUP ALL; DELETE (>0 0); UNDO; QUIT")})
    RunRow({(QStringLiteral("schematic of n parts: ") + commands).toStdString(), SchematicOfParts,
            QStringLiteral("s.sch"), commands, {200, 400, 800, 1600, 3200, 6400}});
}

// The peak memory is what tells: the sizes stop at 8,000, whose peak was about a gigabyte.
TEST(DesignGrowthBenchmark, DISABLED_BoardRatsnestAndCamWithPours)
{
  const auto design = [](int size) { return BoardOfUnits(size, 20); };
  RunRow({"board of n units, a pour every 20th: RATSNEST (see the peak)", design, QStringLiteral("b.brd"),
          QStringLiteral("RATSNEST; QUIT"), {2000, 4000, 8000}});
  tRow cam{"board of n units, a pour every 20th: CAM job of two layers (see the peak)", design,
           QStringLiteral("b.brd"), QString(), {2000, 4000, 8000}};
  cam.prepare = [](const QString& folder, int) { QDir().mkpath(folder + QStringLiteral("/out")); };
  cam.arguments = [](const QString& file) {
    return QStringList{QStringLiteral("-X"), QStringLiteral("-dCAMJOB"), QStringLiteral("-j"),
                       QStringLiteral(KELVO_TEST_DATA_DIR "/../src/cam_ui/job_templates/template_2_layer.cam"),
                       QStringLiteral("-o"), QFileInfo(file).absolutePath() + QStringLiteral("/out"), file};
  };
  RunRow(cam);
}

TEST(DesignGrowthBenchmark, DISABLED_BoardGroupDeleteMoveAndUndo)
{
  for (const QString& commands :
       {QStringLiteral("GROUP ALL; DELETE (>0 0); QUIT"), QStringLiteral("GROUP ALL; MOVE (> 0 0) (1 1); QUIT"),
        QStringLiteral("GROUP ALL; DELETE (>0 0); UNDO; QUIT")})
    RunRow({(QStringLiteral("board of n units: ") + commands).toStdString(), [](int size) { return BoardOfUnits(size); },
            QStringLiteral("b.brd"), commands, {2000, 4000, 8000, 16000}});
}

TEST(DesignGrowthBenchmark, DISABLED_SplitOfALongSignal)
{
  tRow row{"zigzag of n wires: DELETE of a wire near its start, against the same run without it",
           [](int size) { return ZigzagBoard(size); }, QStringLiteral("z.brd"),
           QStringLiteral("SET Option.LiveDrc 0; GRID MM 0.05; DELETE (50.5 0.25); WRITE @o.brd; QUIT"),
           {20000, 40000, 80000, 160000}};
  row.baseCommands = QStringLiteral("SET Option.LiveDrc 0; GRID MM 0.05; WRITE @o.brd; QUIT");
  RunRow(row);
  // Rows of 100 wires end at 2,000 mm from the start at 200,000 wires.
  row.what = "zigzag of n wires in rows of 200: DELETE of a wire near its start, against the same run without it";
  row.design = [](int size) { return ZigzagBoard(size, 200); };
  row.sizes = {80000, 160000, 320000};
  RunRow(row);
}

TEST(DesignGrowthBenchmark, DISABLED_SchematicLoadAndErc)
{
  tRow load{"schematic of n parts: load (QUIT, against QUIT of a schematic of 100 parts)", SchematicOfParts,
            QStringLiteral("s.sch"), QStringLiteral("QUIT"), {2500, 5000, 10000, 20000}};
  load.baseDesign = [] { return SchematicOfParts(100); };
  RunRow(load);
  RunRow({"schematic of n parts: ERC", SchematicOfParts, QStringLiteral("s.sch"), QStringLiteral("ERC; QUIT"),
          {2500, 5000, 10000, 20000}});
}

TEST(DesignGrowthBenchmark, DISABLED_MenuOfManyEntries)
{
  tRow row{"MENU of one sub-menu of n entries from a script", [](int) { return TestData("design.brd"); },
           QStringLiteral("design.brd"), QStringLiteral("SCRIPT '@FOLDER@/menu.scr'; QUIT"), {20000, 40000, 80000, 160000}};
  row.prepare = [](const QString& folder, int size) {
    QByteArray text = "MENU 'S { b0";
    for (int i = 1; i <= size; ++i)
      text += " | b" + QByteArray::number(i);
    WriteFileBytes(folder + QStringLiteral("/menu.scr"), text + " }';\n");
  };
  RunRow(row);
}

TEST(DesignGrowthBenchmark, DISABLED_PasteOfStackedCopies)
{
  RunRow({"test board: PASTE of an array of n copies 1 mm apart", [](int) { return TestData("design.brd"); },
          QStringLiteral("design.brd"),
          QStringLiteral("GRID MM 1; GROUP ALL; COPY; PASTE @array@ %1 1 1 0 (60 60); WRITE 'a.brd'; QUIT"),
          {250, 500, 1000}});
}

} // namespace design_growth_benchmark_test

/*
 * Runs autorouter jobs on small boards built as text, from set-up to the wires written back. The
 * first test starts four equal jobs on the global Qt thread pool, once with one thread and once
 * with four, and compares their painted grids and wires. A disabled benchmark times set-up and
 * painting on a large board, and the last test calls JobLoop directly with stages that answer on
 * command. The order is fixed: PrepareJob builds the layout, InitStatistics follows, for pool runs
 * CreateJobFile too, and WriteResults comes only after the run has ended.
 */
#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "autorouter/arwave.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "../model/board_file.h"
#include "ar_board_text.h"
#include "ar_job_fixture.h"
#include "ar_seeded_board.h"
#include "message_answers.h"
#include "seeded_board.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A job whose topological pass, which runs inside the pass sequence while the matrix is
// painted, routes the first connection of signal 1 with the maze search instead.
class cRoutingTestJob : public cAutoMain {
public:
  using cAutoMain::cAutoMain;
  // Routes from the first segment of signal 1 to its other segments. It returns false when the
  // signal is absent, already in one piece or can't be taken off the grid. It returns true even if
  // the search finds no way, so the test must read found and traced as well.
  bool VorUdodadPass(tSignal*) override
  {
    // The copy is taken before anything below repaints the signal, so it holds the grid just as
    // the job's set-up painted it and can be compared between jobs.
    painted = Snapshot();
    tSignal* signal = layout ? layout->signalList : nullptr;
    while (signal && signal->number != 1)
      signal = signal->next;
    if (!signal || !signal->segments || !signal->segments->next)
      return false;
    SelectNetClass(signal->netClass);
    for (int l = 0; l <= LastRouterLayer(); ++l)
      matrix.SetLayerFlag(l, true);
    // The signal leaves the grid before its segment flags change and is painted again by
    // AddSignalToMatrix below, so that the grid carries the start and target roles the search goes
    // by.
    if (!RemoveSignalFromMatrix(*this, *signal))
      return false;
    tSegment* source = signal->segments;
    // Every segment becomes a target first, then the first one is turned into the start. In the
    // other order the start mark would be overwritten.
    SetSignalFlags(*signal, kSegKindMask, kSegTarget);
    source->flags = SetFlags(source->flags, kSegKindMask, kSegStart);
    NewSearchSet();
    AddSignalToMatrix(*this, *signal);
    int x = 0, y = 0, layer = 0, direction = 0;
    found = MazeSearch(*this, 0, 0, matrix.MaxX(), matrix.MaxY(), x, y, layer, direction);
    if (found == 1) {
      // The flag stands on the start segment only while TraceBackPath adds the path. It is cleared
      // straight afterwards, yet the path's wires are still written back later by WriteResults.
      source->flags |= kSegNewPath;
      tArPathItem first, last;
      traced = TraceBackPath(*this, x, y, layer, direction, *source, first, last);
      source->flags &= uint8_t(~kSegNewPath);
    }
    FreeSearchSet();
    return true;
  }

  std::vector<uint8_t> Snapshot() const { return ArMatrixBytes(matrix); }

  std::vector<uint8_t> painted;
  int found = 0;
  bool traced = false;
};

// Two SMDs of one signal 10 mm apart on the top layer with a wire of another signal
// across the straight way between them, inside a rectangular outline.
QString RunBoardText()
{
  // Each replace looks for an empty section exactly as the document builder writes it.
  // QString::replace changes nothing when the text doesn't match, so a changed builder would leave
  // a section empty without an error here.
  return BoardFileTest::BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 ArOutlinePlainText(30, 20));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"S\">\n"
                                "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                                "</package>\n</packages>\n</library>\n</libraries>\n"));
    body.replace(
        QLatin1String("<elements>\n</elements>\n"),
        QStringLiteral("<elements>\n"
                       "<element name=\"A\" library=\"lib\" package=\"S\" value=\"\" x=\"10\" y=\"10\"/>\n"
                       "<element name=\"B\" library=\"lib\" package=\"S\" value=\"\" x=\"20\" y=\"10\"/>\n"
                       "</elements>\n"));
    // The wall stands at x = 15 from y = 4 to y = 16, midway between the SMDs at (10, 10) and (20,
    // 10). Inside the 30 x 20 outline this leaves room above and below it, besides the other
    // layer.
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S\">\n<contactref element=\"A\" pad=\"1\"/>\n"
                                "<contactref element=\"B\" pad=\"1\"/>\n</signal>\n"
                                "<signal name=\"WALL\">\n") +
                     ArWireText(15, 4, 15, 16, 1, 0.3) + QStringLiteral("</signal>\n</signals>\n"));
    return body;
  });
}

bool WriteTheBoard(cFile& file, cAutoMain& job)
{
  return cAutoMain::WriteJobBoard(file, job);
}

// Holds one loaded board with its window and job, so several can exist side by side. The job lives
// inside this object, which therefore must outlive the job's run on the pool.
struct tRunBoard {
  BoardFileTest::tLoadedBoard loaded;
  cDrawWindow window;
  cRoutingTestJob job{0};

  tRunBoard(const QString& text, const QString& jobFile) : loaded(BoardFileTest::LoadBoard(text))
  {
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    window.SetDrawing(loaded.drawing.get());
    cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
    job.CopyPassesFrom(loaded.Board()->GetAutorouterParams());
    job.SetJobFileName(jobFile);
  }
  ~tRunBoard() { window.SetDrawing(nullptr); }

  // The AUTO command sets the jobs up and takes the result over inside its undo step.
  bool Prepare()
  {
    loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
    const bool ok = PrepareJob(job, &window, false, 0.0, false);
    loaded.drawing->EndUndoStep();
    // The steps are chained: statistics and job file are set up only if PrepareJob succeeded. The
    // undo step is closed before that, whatever the outcome.
    return ok && InitStatistics(job, true) && CreateJobFile(job, WriteTheBoard);
  }
  bool Write()
  {
    loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
    const bool ok = WriteResults(job, *job.layout, *loaded.Board());
    loaded.drawing->EndUndoStep();
    return ok;
  }

  // Gives each wire of signal S as "x1 y1 x2 y2 layer width" in the order of the board's list. The
  // test splits these lines by position and also compares whole lists, so field order matters.
  QStringList Wires() const
  {
    QStringList out;
    oSignal* signal = loaded.Board()->FindSignal(QStringLiteral("S"));
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oWire* w = child->ToWire())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(w->x1)
                   .arg(w->y1)
                   .arg(w->x2)
                   .arg(w->y2)
                   .arg(w->layer)
                   .arg(w->width);
    return out;
  }
};

} // namespace

TEST(ArJobRun, AJobSetUpFromABoardRoutesOnThePoolAndWritesItsWiresBack)
{
  QTemporaryDir dir;
  std::vector<std::unique_ptr<tRunBoard>> reference;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " pool threads");
    cMessageAnswers answers;
    std::vector<std::unique_ptr<tRunBoard>> boards;
    for (int i = 0; i < 4; ++i) {
      boards.emplace_back(
          new tRunBoard(RunBoardText(), dir.filePath(QStringLiteral("b%1_%2.job").arg(threads).arg(i))));
      ASSERT_TRUE(boards.back()->Prepare());
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its thread limit is put back after the
    // run.
    const int saved = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    for (auto& board : boards) {
      // QThreadPool deletes a finished runnable by default. These jobs are members of their
      // tRunBoard and are read after the run, so the pool must not delete them.
      board->job.setAutoDelete(false);
      pool->start(&board->job);
    }
    pool->waitForDone();
    pool->setMaxThreadCount(saved);
    for (auto& board : boards) {
      EXPECT_EQ(board->job.GetState(), arsCompleted);
      EXPECT_EQ(board->job.found, 1) << "the maze search reached the target";
      EXPECT_TRUE(board->job.traced);
      EXPECT_EQ(board->job.Loops.JobNeedsProcessing, 0);
      EXPECT_FALSE(board->job.matrix.HasMatrix()) << "the frame frees the grid";
      ASSERT_TRUE(board->Write());
    }
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    const QStringList wires = boards[0]->Wires();
    ASSERT_FALSE(wires.isEmpty());
    // The path runs from the one SMD's centre to the other's around the wall.
    const int32_t mm = 320000;
    bool fromA = false, toB = false, aroundWall = false;
    for (const QString& line : wires) {
      const QStringList v = line.split(QLatin1Char(' '));
      for (int end = 0; end < 2; ++end) {
        const int32_t x = v[2 * end].toInt(), y = v[2 * end + 1].toInt();
        // A wire end counts as being at an SMD when it lies less than 0.5 mm (160000 units) from
        // its centre in x and in y, which leaves room for ends that sit on the routing grid.
        fromA = fromA || (std::abs(x - 10 * mm) < mm / 2 && std::abs(y - 10 * mm) < mm / 2);
        toB = toB || (std::abs(x - 20 * mm) < mm / 2 && std::abs(y - 10 * mm) < mm / 2);
        // One wire end beyond the wall's ends, or one wire on a layer other than 1, proves the
        // detour.
        aroundWall = aroundWall || y > 16 * mm || y < 4 * mm || v[4] != QLatin1String("1");
      }
    }
    EXPECT_TRUE(fromA && toB) << wires.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(aroundWall) << "the wall's wire is in the way";
    for (auto& board : boards) {
      EXPECT_EQ(board->Wires(), wires) << "every job of the run routes the same";
      EXPECT_EQ(board->job.painted, boards[0]->job.painted) << "and paints the same matrix";
    }
    if (!reference.empty()) {
      EXPECT_EQ(wires, reference[0]->Wires()) << "one thread or four";
      EXPECT_EQ(boards[0]->job.painted, reference[0]->job.painted);
    }
    // The boards of the one-thread round are kept alive as the yardstick for the round with four
    // threads.
    if (reference.empty())
      reference = std::move(boards);
  }
}

// GoogleTest skips tests with the DISABLED_ prefix unless told to run them. The times of
// PrepareJob and BuildMatrix are also printed as multiples of the polygon calculation, which makes
// runs on different machines easier to compare.
TEST(ArJobRun, DISABLED_BenchmarkSetUpAndPaintingOfTheSeededBoard)
{
  QTemporaryDir dir;
  tArSeededBoard seeded;
  BoardFileTest::tLoadedBoard& loaded = seeded.loaded;
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  cDrawWindow& window = seeded.window;
  loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  const double polygons = BestOf(
      3, [&] { loaded.Board()->CalculatePolygons(true, kArRoutingMark, true, IdentityTransformation); });
  std::unique_ptr<cAutoMain> job;
  const double prepare = BestOf(3, [&] {
    // Each repeat starts with a fresh job, and the last one stays for the matrix part below.
    job.reset(new cAutoMain(0));
    job->CopyPassesFrom(loaded.Board()->GetAutorouterParams());
    job->Passes().front().RoutingGrid = 203200;
    for (tArPassParams& pass : job->Passes())
      pass.RoutingGrid = 203200;
    ASSERT_TRUE(PrepareJob(*job, &window, false, 0.0, true));
  });
  const double grid = job->WorkingRecord().RoutingGrid;
  const int32_t* area = job->Area();
  // The cell counts are the area's width and height divided by the grid, cut to whole numbers. At
  // 203200 units, a width of 100 mm (32000000 units) would give 157.
  ASSERT_TRUE(job->matrix.AllocMatrix(int((area[2] - area[0]) / grid), int((area[3] - area[1]) / grid),
                                      job->LastRouterLayer()));
  loaded.drawing->EndUndoStep();
  const double build = BestOf(3, [&] { BuildMatrix(*job, *job->layout); });
  int signalCount = 0, segments = 0;
  for (const tSignal* s = job->layout->signalList; s; s = s->next, ++signalCount)
    for (const tSegment* g = s->segments; g; g = g->next)
      ++segments;
  std::printf(
      "[ bench ] seeded 2000-element board at 25 mil (%d signals, %d segments, %d x %d cells): polygon "
      "calculation %.1f ms; PrepareJob %.1f ms (%.2f x); BuildMatrix %.1f ms (%.2f x)\n",
      signalCount, segments, job->matrix.MaxX() + 1, job->matrix.MaxY() + 1, polygons, prepare,
      prepare / polygons, build, build / polygons);
  window.SetDrawing(nullptr);
}

namespace {

// A job whose stages answer as told and note the grid they ran on.
class cStageTestJob : public cAutoMain {
public:
  using cAutoMain::cAutoMain;
  // Notes the grid and the header text at the moment the stage runs, since JobLoop has freed the
  // grid when the test looks. The real stage is called only while bga is true.
  bool BgaStage(tSignal* signalList) override
  {
    gridDuringStages = matrix.HasMatrix();
    header = HeaderText();
    return bga && cAutoMain::BgaStage(signalList);
  }
  bool VorUdodadPass(tSignal*) override
  {
    vorUdodadRan = true;
    return vorUdodad;
  }
  bool bga = true, vorUdodad = true, vorUdodadRan = false, gridDuringStages = false;
  QString header;
};

} // namespace

TEST(ArJobRun, ThePassSequenceFrameSetsUpTheGridAndEndsByTheStagesAnswers)
{
  struct tCase {
    const char* name;
    bool bga, vorUdodad, stop;
    bool result, vorUdodadRan;
    int needsProcessing;
  };
  // The columns after the name are the two stage answers and the stop request, then JobLoop's
  // result, whether the topological pass ran, and JobNeedsProcessing. Only a failed topological
  // pass makes JobLoop return false. A job ended by the BGA stage or by a stop returns true but
  // keeps JobNeedsProcessing at 1.
  const tCase cases[] = {
      {"both stages pass", true, true, false, true, true, 0},
      {"the BGA stage ends the job", false, true, false, true, false, 1},
      {"the topological pass fails", true, false, false, false, true, 1},
      {"stopped before the grid is set up", true, true, true, true, false, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(RunBoardText());
    ASSERT_TRUE(loaded.Board());
    cDrawWindow window;
    window.SetDrawing(loaded.drawing.get());
    cStageTestJob job(0);
    job.CopyPassesFrom(loaded.Board()->GetAutorouterParams());
    ASSERT_TRUE(PrepareJob(job, &window, false, 0.0, true));
    job.bga = c.bga;
    job.vorUdodad = c.vorUdodad;
    // The frame is set up without a job file: no backups; the passes record statistics.
    job.saveInterval = 0;
    ASSERT_TRUE(InitStatistics(job, true));
    // The stop is requested before JobLoop starts, so neither stage runs and gridDuringStages
    // keeps its initial false.
    if (c.stop)
      job.RequestStop();
    job.ReportProgress(5, 3);
    EXPECT_EQ(JobLoop(job), c.result);
    EXPECT_EQ(job.vorUdodadRan, c.vorUdodadRan);
    EXPECT_EQ(int(job.Loops.JobNeedsProcessing), c.needsProcessing);
    EXPECT_EQ(job.gridDuringStages, !c.stop) << "the stages run on the painted grid";
    if (!c.stop)
      EXPECT_EQ(job.header, QStringLiteral("Setting up memory: "));
    EXPECT_FALSE(job.matrix.HasMatrix());
    EXPECT_EQ(job.ProgressTotal(), c.vorUdodad ? 5 : 0) << "a failed topological pass clears the progress";
    window.SetDrawing(nullptr);
  }
}

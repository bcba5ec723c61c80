/*
 * Builds small boards as text, runs whole router jobs on them and compares the tracks, pass
 * statistics and job files that come out. The usual path is board text, then a tClassicBoard that
 * loads it and owns the job, then Prepare, which makes the layout, the statistics and the job
 * file, then run() and a look at the layout. Other tests stop before run() and call the bus
 * search, the blocker test or the segment split directly on a layout. Several tests run one board
 * twice with a single switch changed and demand equal bytes, which holds only while the statistics
 * clock gives a constant time.
 */
#include "autorouter/arbackup.h"
#include "autorouter/arbus.h"
#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arpasses.h"
#include "autorouter/arripup.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "../model/board_file.h"
#include "ar_board_text.h"
#include "message_answers.h"
#include "seeded_board.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One signal of a test board: its name and the places of its pins. A separate element is made for
// each pin.
struct tPinSignal {
  QString name;
  std::vector<std::pair<double, double>> pins; // mm
};

// A board of through-hole pins inside a rectangular outline, one element per pin; the
// extra text goes into <signals> (fixed copper of further signals).
QString ArPinBoardText(double width, double height, const std::vector<tPinSignal>& pinSignals,
                       const QString& extraSignals = QString())
{
  // The sections are found by their exact text, line breaks included. QString::replace changes
  // nothing when the text is not found, so a skeleton written differently would give a board
  // without pins and no error here.
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 ArOutlinePlainText(width, height));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
                                "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.6\" diameter=\"1.2\"/>\n"
                                "</package>\n</packages>\n</library>\n</libraries>\n"));
    QString elements = QStringLiteral("<elements>\n"), nets = QStringLiteral("<signals>\n");
    // Elements are numbered through all signals, not within each. With two pins per signal the
    // second signal owns E3 and E4, and callers that insert extra copper after a certain
    // contactref rely on this.
    int n = 0;
    for (const tPinSignal& signal : pinSignals) {
      nets += QStringLiteral("<signal name=\"%1\">\n").arg(signal.name);
      for (const auto& pin : signal.pins) {
        ++n;
        elements += QStringLiteral("<element name=\"E%1\" library=\"lib\" package=\"P\" value=\"\" x=\"%2\" "
                                   "y=\"%3\"/>\n")
                        .arg(n)
                        .arg(pin.first)
                        .arg(pin.second);
        nets += QStringLiteral("<contactref element=\"E%1\" pad=\"1\"/>\n").arg(n);
      }
      nets += QStringLiteral("</signal>\n");
    }
    body.replace(QLatin1String("<elements>\n</elements>\n"), elements + QStringLiteral("</elements>\n"));
    // The extra signals follow the pin signals, so the tests can address the pin signals as 1, 2,
    // 3 in the order of their list.
    body.replace(QLatin1String("<signals>\n</signals>\n"), nets + extraSignals + QStringLiteral("</signals>\n"));
    return body;
  });
}

// Forwards to the static member, so that CreateJobFile can be handed a plain function as its board
// writer.
bool ArWriteJobBoard(cFile& file, cAutoMain& job)
{
  return cAutoMain::WriteJobBoard(file, job);
}

// A board loaded into a window, with a classic job set up from it.
struct tClassicBoard {
  // Members are destroyed in reverse order: the job goes first, then the window, then the loaded
  // board they worked on. The destructor body runs before that and takes the drawing out of the
  // window.
  BoardFileTest::tLoadedBoard loaded;
  cDrawWindow window;
  std::unique_ptr<cAutoMain> job;

  // The board takes ownership of the job passed in as made; without one it creates a plain
  // cAutoMain.
  explicit tClassicBoard(const QString& text, cAutoMain* made = nullptr)
      : loaded(BoardFileTest::LoadBoard(text)), job(made ? made : new cAutoMain(0))
  {
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    window.SetDrawing(loaded.drawing.get());
    // Marks all signals first and then takes the mark from WALL again, so these two steps cannot
    // change places.
    cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
    // The walls stand in the way and are not routed.
    if (oSignal* walls = loaded.Board() ? loaded.Board()->FindSignal(QStringLiteral("WALL")) : nullptr)
      walls->ClearFlags(kArRoutingMark);
    job->CopyPassesFrom(loaded.Board()->GetAutorouterParams());
  }
  ~tClassicBoard() { window.SetDrawing(nullptr); }

  // Every pass on the grid given (mm); the pass list edited before the set-up.
  bool Prepare(const QString& jobFile, double gridMm, const std::function<void(tArPassList&)>& edit = {})
  {
    // The grid is set before edit runs, so edit may still override it. A pass that edit adds is
    // not reached by this loop and keeps the grid AddPass gives it.
    for (tArPassParams& pass : job->Passes())
      pass.RoutingGrid = gridMm * kArUnitsPerMm;
    if (edit)
      edit(job->Passes());
    job->SetJobFileName(jobFile);
    loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
    // The result is kept and tested only after EndUndoStep, so the undo step is closed on failure
    // too.
    const bool ok = PrepareJob(*job, &window, false, 0.0, false);
    loaded.drawing->EndUndoStep();
    // The order is fixed: the layout must exist before its connections are counted, and the
    // statistics and counts come before the job file is created. A failure at any step ends the
    // set-up with false.
    if (!ok || !InitStatistics(*job, true))
      return false;
    CountConnections(*job, *job->layout);
    return CreateJobFile(*job, ArWriteJobBoard);
  }

  // Searches the layout by signal number and returns null if there is none. Segments() and several
  // tests use the result unchecked, so give them only numbers the board has.
  tSignal* Signal(int number) const
  {
    for (tSignal* s = job->layout->signalList; s; s = s->next)
      if (s->number == number)
        return s;
    return nullptr;
  }
  // The router's tracks of every signal, in layout order.
  QStringList Tracks() const
  {
    // The text follows the order of the lists, so two equal results mean the same tracks in the
    // same order, not just the same copper. A job without a layout gives an empty list, which is
    // why callers check that a reference is not empty.
    QStringList out;
    if (!job->layout)
      return out;
    for (const tSignal* s = job->layout->signalList; s; s = s->next)
      for (const tSegment* g = s->segments; g; g = g->next)
        for (const tSegment* piece = g; piece; piece = piece->chain) {
          // Copper without kObjNew is skipped, so tracks that were on the board before do not show
          // up. A wire reads as signal, w, both ends and layer; a via as signal, v and its
          // position.
          for (const tWire* w = piece->wires; w; w = w->next)
            if (w->flags & kObjNew)
              out << QStringLiteral("%1 w %2 %3 %4 %5 %6")
                         .arg(s->number)
                         .arg(w->x1)
                         .arg(w->y1)
                         .arg(w->x2)
                         .arg(w->y2)
                         .arg(w->layer);
          for (const tVia* v = piece->vias; v; v = v->next)
            if (v->flags & kObjNew)
              out << QStringLiteral("%1 v %2 %3").arg(s->number).arg(v->x).arg(v->y);
        }
    return out;
  }
  int Segments(int number) const
  {
    // Counts the separate parts of a signal and leaves out the pieces hanging on a segment's
    // chain. An unrouted two-pin signal has 2 parts, and a result of 1 means that all its pins are
    // joined.
    int count = 0;
    for (const tSegment* g = Signal(number)->segments; g; g = g->next)
      ++count;
    return count;
  }
  // Finds the first record with this name. Null means the pass left no record, as happens with a
  // Busses pass that is switched off.
  const tPassDataRec* Pass(const char* name) const
  {
    for (const tPassDataRec* p = job->statistics->first; p; p = p->next)
      if (QString::fromLatin1(p->name) == QLatin1String(name))
        return p;
    return nullptr;
  }
  QStringList PassNames() const
  {
    QStringList names;
    for (const tPassDataRec* p = job->statistics->first; p; p = p->next)
      names << QString::fromLatin1(p->name);
    return names;
  }
};

// Four connections that cross one another on two layers.
std::vector<tPinSignal> CrossingSignals()
{
  // The straight lines of S1, S2 and S3 and the long line of S4 all meet at (20, 15). The third
  // pin of S4 at (20, 12) also sits on the straight line of S3, so S3 has to go round a pad as
  // well.
  return {{QStringLiteral("S1"), {{5, 5}, {35, 25}}},
          {QStringLiteral("S2"), {{5, 25}, {35, 5}}},
          {QStringLiteral("S3"), {{20, 3}, {20, 27}}},
          {QStringLiteral("S4"), {{3, 15}, {37, 15}, {20, 12}}}};
}

// The statistics clock stands still, so that job files do not depend on when they were
// written.
int64_t ArFixedClock() { return 1000000; }

// Holds the constant clock for the life of a test. It is declared ahead of the boards, so it
// outlives them and no job sees the clock change under it.
struct tFixedClock {
  tFixedClock() { SetStatisticsClock(ArFixedClock); }
  ~tFixedClock() { SetStatisticsClock(nullptr); }
};

// A file that cannot be opened gives an empty array. Callers must check for that before comparing,
// or two missing files would count as equal.
QByteArray ArFileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ArPasses, AClassicJobRoutesEveryConnectionThroughRouteAndOptimizePasses)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  tClassicBoard board(ArPinBoardText(40, 30, CrossingSignals()));
  ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("a.job")), 0.3175, [&](tArPassList& passes) {
    // Passes are addressed by index: 2 is Busses, 3 is Route, and 4 and 5 are the first two
    // optimizing passes, recorded as Optimize1 and Optimize2.
    board.job->AddPass(passes, 4);
    board.job->AddPass(passes, 5);
  }));
  // Called directly and not through a thread pool, so the job is finished when the call returns.
  board.job->run();
  EXPECT_EQ(board.job->GetState(), arsCompleted);
  EXPECT_EQ(board.job->RunResult(), 1);
  // The Loops fields tell what is still to be done. A job that ran to its end has them at 0,
  // whereas a stopped one keeps JobNeedsProcessing set although its state is arsCompleted too.
  EXPECT_EQ(board.job->Loops.JobNeedsProcessing, 0);
  EXPECT_EQ(board.job->Loops.RouteLayout, 0);
  EXPECT_EQ(board.job->Loops.OptimizeLayout, 0);
  ASSERT_TRUE(board.job->layout);
  for (int number = 1; number <= 4; ++number)
    EXPECT_EQ(board.Segments(number), 1) << "signal " << number << " is joined";
  EXPECT_DOUBLE_EQ(board.job->GetRoutedPercent(), 100.0);
  const QStringList names = board.PassNames();
  EXPECT_EQ(names, QStringList({QStringLiteral("Route"), QStringLiteral("Optimize1"), QStringLiteral("Optimize2")}));
  EXPECT_EQ(board.job->statistics->signalsDone, 4u) << "the last optimizing pass took up every signal";
  EXPECT_FALSE(board.Tracks().isEmpty());
  // A job that goes through must not have raised any message on the way.
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

namespace {

// One routed layer. B's pins are walled off to the outline, so any track of B parts
// the board, and A's straight way is blocked once B is routed; sealed walls A's pins to
// the outline as well, so that after A is routed B has no way left.
// Variant 2: B is wired on the board already, so its track is fixed.
enum { kRipupOpen = 0, kRipupSealed = 1, kRipupFixedBlocker = 2 };
QString ArRipupBoardText(int variant)
{
  // The pad of B at y = 2 has a radius of 0.6 and so begins at y = 1.4, while the wall ends at y =
  // 1.0. At most 0.4 mm stays open there, and the same at the upper pin, so A cannot slip round
  // behind the pins of B.
  QString walls = QStringLiteral("<signal name=\"WALL\">\n") + ArWireText(15, 0, 15, 1.0, 1, 0.4) +
                  ArWireText(15, 19.0, 15, 20, 1, 0.4);
  // These walls do the same for A: the left one ends at x = 4.2 and the pad at x = 5 begins at
  // 4.4. Without them B can be led round the outer side of a pin of A.
  if (variant == kRipupSealed)
    walls += ArWireText(0, 10, 4.2, 10, 1, 0.4) + ArWireText(25.8, 10, 30, 10, 1, 0.4);
  walls += QStringLiteral("</signal>\n");
  QString text = ArPinBoardText(
      30, 20, {{QStringLiteral("A"), {{5, 10}, {25, 10}}}, {QStringLiteral("B"), {{15, 2}, {15, 18}}}}, walls);
  // A owns E1 and E2, so E4 is the last pin of B and the track inserted after it lands inside the
  // signal B.
  if (variant == kRipupFixedBlocker)
    text.replace(QLatin1String("<contactref element=\"E4\" pad=\"1\"/>\n"),
                 QStringLiteral("<contactref element=\"E4\" pad=\"1\"/>\n") + ArWireText(15, 2, 15, 18, 1, 0.25));
  return text;
}

void ArTopLayerOnly(tArPassList& passes)
{
  // Changes the passes that are in the list at this moment, so it has to come after any AddPass.
  for (tArPassParams& pass : passes) {
    pass.PrefDir[0] = 0;
    pass.PrefDir[15] = 2;
  }
}

} // namespace

TEST(ArPasses, RipUpAndRetryRoutesPastABlockerWithinTheLimitsAndRestoresTheBestResultOnFailure)
{
  // The fields ripups and aRouted are separate because an attempt can rip up B and still fail. The
  // sealed board shows this: tracks were ripped up, yet A stays open and the old layout comes
  // back.
  struct tCase {
    const char* name;
    int variant;
    uint32_t level, steps, total;
    bool aRouted;
    bool ripups;
  };
  const tCase cases[] = {
      {"rip-up level 0 turns rip-up off", kRipupOpen, 0, 100, 100, false, false},
      {"level 1 too: the first rip-up is at level 1", kRipupOpen, 1, 100, 100, false, false},
      {"no rip-up in total", kRipupOpen, 10, 100, 0, false, false},
      {"a fixed track is never ripped up", kRipupFixedBlocker, 10, 100, 100, false, false},
      {"the blocker is ripped up and routed again", kRipupOpen, 2, 1, 100, true, true},
      {"the blocker finds no way back: the best result returns", kRipupSealed, 2, 1, 100, false, true},
  };
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  // Without rip-up B keeps its straight way and A stays open.
  QStringList unripped[3];
  // The variants 0 to 2 also serve as the index into unripped, so a further variant needs a larger
  // array. These runs use rip-up level 0 and give the layout that a failed attempt must return to.
  for (int variant : {kRipupOpen, kRipupSealed, kRipupFixedBlocker}) {
    tClassicBoard board(ArRipupBoardText(variant));
    ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("plain%1.job").arg(variant)), 0.3175, [](tArPassList& passes) {
      ArTopLayerOnly(passes);
      FindPass(passes, 3)->mnRipupLevel = 0;
    }));
    board.job->run();
    unripped[variant] = board.Tracks();
  }
  int n = 0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads the board anew, because a run changes the layout, and writes a job file of
    // its own name.
    tClassicBoard board(ArRipupBoardText(c.variant));
    ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("r%1.job").arg(++n)), 0.3175, [&](tArPassList& passes) {
      ArTopLayerOnly(passes);
      tArPassParams& route = *FindPass(passes, 3);
      route.mnRipupLevel = c.level;
      route.mnRipupSteps = c.steps;
      route.mnRipupTotal = c.total;
    }));
    board.job->run();
    ASSERT_EQ(board.job->GetState(), arsCompleted);
    ASSERT_TRUE(board.job->layout);
    EXPECT_EQ(board.Segments(1) == 1, c.aRouted) << "A";
    // B is joined in every case: it keeps its track, finds another way, or gets the old one back
    // by the restore.
    EXPECT_EQ(board.Segments(2), 1) << "B is routed";
    // No optimizing pass is added here, so the record current points to after the run is that of
    // the Route pass.
    const tPassDataRec* route = board.job->statistics->current;
    EXPECT_EQ(route->ripups > 0, c.ripups) << route->ripups;
    if (c.aRouted) {
      // B is routed, then A, then B once more. Counting each success would give 3, so the ripped
      // connection has to be taken off again to reach 2.
      EXPECT_EQ(route->routed, 2) << "both connections, the blocker's counted once";
      // Nothing that was ripped up may still be waiting for its new track.
      EXPECT_EQ(board.job->statistics->pendingRipups, 0);
      EXPECT_FALSE(board.Tracks() == unripped[c.variant]) << "B took another way";
    } else {
      EXPECT_TRUE(board.Tracks() == unripped[c.variant]) << "the layout from before the attempt";
      // The one connection given up is A.
      EXPECT_EQ(board.job->statistics->givenUp, 1u);
    }
    if (c.ripups && !c.aRouted)
      EXPECT_GE(route->maxLevel, 1) << "the rip-up figures outlast the restore";
  }
}

namespace {

// Two vertical connections in adjacent columns sharing two rows, and a third signal
// whose pins share neither a row nor a column, on a 1 mm grid.
std::vector<tPinSignal> BusSignals()
{
  return {{QStringLiteral("A"), {{10, 10}, {10, 20}}},
          {QStringLiteral("B"), {{11, 10}, {11, 20}}},
          {QStringLiteral("C"), {{5, 5}, {15, 25}}}};
}

// Gives one group number per segment, sorted, so the comparison does not depend on the order of
// the segments. 0 means the segment belongs to no bus.
std::vector<int> ArGroups(const tSignal& signal)
{
  std::vector<int> groups;
  for (const tSegment* s = signal.segments; s; s = s->next)
    groups.push_back(s->group);
  std::sort(groups.begin(), groups.end());
  return groups;
}

// Sets every listed segment back to no bus. Without it, numbers from an earlier search would look
// like a result of the next one.
void ArClearGroups(cAutoMain& job)
{
  for (tSignal* s = job.layout->signalList; s; s = s->next)
    for (tSegment* g = s->segments; g; g = g->next)
      g->group = 0;
}

} // namespace

TEST(ArBusSearch, ConnectionsSideBySideGetConsecutiveNumbersOnlyWithALayerOfTheirDirection)
{
  struct tCase {
    const char* name;
    uint8_t top, bottom;
    bool found;
  };
  // As the case names show, 8 is a vertical and 10 a horizontal direction. The connections of A
  // and B are vertical, so a bus needs at least one layer set to 8.
  const tCase cases[] = {
      {"a vertical layer", 8, 10, true},
      {"horizontal layers only", 10, 10, false},
      {"neither horizontal nor vertical", 12, 14, false},
  };
  cMessageAnswers answers;
  QTemporaryDir dir;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tClassicBoard board(ArPinBoardText(30, 30, BusSignals()));
    ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("bus.job")), 1.0, [&](tArPassList& passes) {
      for (tArPassParams& pass : passes) {
        pass.PrefDir[0] = c.top;
        pass.PrefDir[15] = c.bottom;
      }
    }));
    cAutoMain& job = *board.job;
    // Pass 2, the Busses pass, is made the current one before the grid size is asked for and the
    // search is set up, as both take the job as it then stands.
    ASSERT_TRUE(job.PreparePass(2, false, 0.0));
    int columns = 0, rows = 0;
    GetGridSize(job, columns, rows);
    cBusSearch search(job, columns, rows);
    // Each step builds on the one before, and the chain stops at the first that fails.
    // SearchBusses further down does the whole search in one call.
    ASSERT_TRUE(search.Fits() && search.Allocate() && search.CollectEndpoints() && search.FindBusses());
    // Tests the fixture itself. The pins at (10, 10) and (11, 10) make one pair and those at (10,
    // 20) and (11, 20) the other; if the grid put them in different rows, the test would prove
    // nothing about busses.
    int sharedRows = 0;
    for (const cBusSearch::tEndpoint& a : search.Endpoints())
      for (const cBusSearch::tEndpoint& b : search.Endpoints())
        if (a.signal == 1 && b.signal == 2 && a.row == b.row && b.column == a.column + 1)
          ++sharedRows;
    EXPECT_EQ(sharedRows, 2) << "the fixture's pins share two rows in adjacent columns";
    for (const cBusSearch::tEndpoint& e : search.Endpoints())
      if (e.signal == 3) {
        EXPECT_EQ(e.cls, 2) << "no row or column in common";
        EXPECT_EQ(e.segment->group, 0);
      }
    // With a bus found, A might hold 1 and 2 and B then 3 and 4. The two parts of a connection
    // must be consecutive, while between the connections only the order is demanded.
    const std::vector<int> a = ArGroups(*board.Signal(1)), b = ArGroups(*board.Signal(2));
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    if (c.found) {
      EXPECT_GT(search.Counter(), 0);
      EXPECT_GT(a[0], 0);
      EXPECT_EQ(a[1], a[0] + 1) << "the parts of one connection follow one another";
      EXPECT_EQ(b[1], b[0] + 1);
      EXPECT_GT(b[0], a[1]) << "the next connection of the bus comes after";
    } else {
      EXPECT_EQ(a, std::vector<int>({0, 0}));
      EXPECT_EQ(b, std::vector<int>({0, 0}));
    }
    // The numbers of the first search are wiped, so that SearchBusses starts from the same state.
    ArClearGroups(job);
    EXPECT_EQ(SearchBusses(job, columns, rows) > 0, c.found);
  }
}

TEST(ArBusSearch, AnAreaWiderOrTallerThanTheTablesFindsNoBus)
{
  cMessageAnswers answers;
  QTemporaryDir dir;
  tClassicBoard board(ArPinBoardText(30, 30, BusSignals()));
  ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("wide.job")), 1.0, [](tArPassList& passes) {
    for (tArPassParams& pass : passes) {
      pass.PrefDir[0] = 8;
      pass.PrefDir[15] = 10;
    }
  }));
  cAutoMain& job = *board.job;
  ASSERT_TRUE(job.PreparePass(2, false, 0.0));
  int columns = 0, rows = 0;
  GetGridSize(job, columns, rows);
  struct tCase {
    int columns, rows;
    bool found;
  };
  // The last index the tables hold is 16368.
  const tCase cases[] = {{columns, rows, true},   {16368, rows, true},  {16369, rows, false},
                         {16370, rows, false},    {columns, 16368, true}, {columns, 16370, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    // The cases share one layout, and one that finds a bus leaves its numbers behind. They must be
    // gone before a case that expects nothing numbered.
    ArClearGroups(job);
    // Asked apart from the search below, which shows that the size alone decides: 16368 columns
    // fit and 16369 do not, although the pins are the same.
    EXPECT_EQ(cBusSearch(job, c.columns, c.rows).Fits(), c.found);
    const int found = SearchBusses(job, c.columns, c.rows);
    EXPECT_EQ(found > 0, c.found) << found;
    if (!c.found)
      EXPECT_EQ(ArGroups(*board.Signal(1)), std::vector<int>({0, 0})) << "nothing numbered";
  }
}

namespace {

// P and Q cross at (15, 10) with router tracks of their own; F has a fixed track along
// y = 5.
struct tCrossingTracks {
  // P owns E1 and E2, Q owns E3 and E4, and F owns E5 and E6. The track put in after E6 therefore
  // belongs to F, and it is fixed because it comes with the board.
  tClassicBoard board{ArPinBoardText(30, 20,
                                     {{QStringLiteral("P"), {{5, 10}, {25, 10}}},
                                      {QStringLiteral("Q"), {{15, 3}, {15, 17}}},
                                      {QStringLiteral("F"), {{2, 5}, {28, 5}}}})
                          .replace(QLatin1String("<contactref element=\"E6\" pad=\"1\"/>\n"),
                                   QStringLiteral("<contactref element=\"E6\" pad=\"1\"/>\n") +
                                       ArWireText(2, 5, 28, 5, 1, 0.25))};
  tSignal* p = nullptr;
  tSignal* q = nullptr;
  // Kept so that a test can mark this track as ripped up and take the mark off again.
  tWire* pWire = nullptr;

  bool Prepare(const QString& jobFile, double gridMm)
  {
    if (!board.Prepare(jobFile, gridMm, ArTopLayerOnly))
      return false;
    cAutoMain& job = *board.job;
    // The net class has to be selected before classWireWidth is read for the two tracks below.
    job.ResetNetClass();
    job.SelectNetClass(0);
    const int32_t mm = kArUnitsPerMm;
    p = board.Signal(1);
    q = board.Signal(2);
    // The track goes straight into the wire list of the first segment, with no routing pass
    // involved. That segment is therefore the one the blocker test has to name for P.
    pWire = AddWire(job, *p->segments, 5 * mm, 10 * mm, 25 * mm, 10 * mm, job.classWireWidth, 0, false);
    AddWire(job, *q->segments, 15 * mm, 3 * mm, 15 * mm, 17 * mm, job.classWireWidth, 0, false);
    return true;
  }
};

} // namespace

TEST(ArRipup, ACellIsBlockedByOneTrackThatMayBeRippedUpOrByWhatNeverIs)
{
  cMessageAnswers answers;
  QTemporaryDir dir;
  tCrossingTracks tracks;
  ASSERT_TRUE(tracks.Prepare(dir.filePath(QStringLiteral("cells.job")), 0.5));
  cAutoMain& job = *tracks.board.job;
  const int32_t mm = kArUnitsPerMm;
  tSignal* p = tracks.p;
  tWire* pWire = tracks.pWire;
  // Turns a place in mm into a cell: scale to router units, add origin and margin, divide by the
  // grid and cut off the fraction. On the 0.5 mm grid used here, x = 10 and x = 15 lie 10 cells
  // apart.
  auto cell = [&](double v, int32_t origin) {
    return int(std::trunc((v * mm + origin + job.GridMargin()) / job.WorkingRecord().RoutingGrid));
  };
  // Result 0 means nothing stands in the way, and 1 means the track of a single signal that may be
  // ripped up, which is then named. Result 2 means copper of more than one signal or copper that
  // stays, and no signal is named.
  struct tCase {
    const char* name;
    double x, y;
    bool excludeP, ripP;
    int result;
    int signal;
  };
  const tCase cases[] = {
      {"one router track", 10, 10, false, false, 1, 1},
      {"tracks of two signals", 15, 10, false, false, 2, 0},
      {"a fixed track", 10, 5, false, false, 2, 0},
      {"a pad", 5, 10, false, false, 2, 0},
      {"nothing", 10, 15, false, false, 0, 0},
      {"the routed signal's own track", 10, 10, true, false, 0, 0},
      {"a track ripped up already", 10, 10, false, true, 0, 0},
  };
  int columns = 0, rows = 0;
  GetGridSize(job, columns, rows);
  // Paired with FreeMatrix at the end of the test, after both rounds have asked their cells.
  ASSERT_TRUE(job.matrix.AllocMatrix(columns, rows, job.LastRouterLayer()));
  for (bool indexed : {false, true})
    for (const tCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (indexed ? ", copper looked up by area" : ""));
      if (c.ripP)
        pWire->flags |= kObjRippedUp;
      // The index is in force as long as this object lives; with a null pointer the blocker test
      // has to do without one. Both ways must give the same answers.
      std::unique_ptr<cArBlockerIndexScope> index(indexed ? new cArBlockerIndexScope(job) : nullptr);
      EXPECT_EQ(job.blockerIndex != nullptr, indexed);
      tSignal* signal = nullptr;
      tSegment* segment = nullptr;
      EXPECT_EQ(TestCellBlocker(job, cell(c.x, job.GridOriginX()), cell(c.y, job.GridOriginY()), 0,
                                c.excludeP ? p : nullptr, false, signal, segment),
                c.result);
      EXPECT_EQ(signal ? signal->number : 0, c.signal);
      if (c.signal)
        EXPECT_EQ(segment, p->segments);
      // All cases work on one layout. If the mark stayed, the second round would begin with a
      // ripped track and find no blocker in its first case, where 1 is expected.
      pWire->flags &= uint8_t(~kObjRippedUp);
    }
  job.matrix.FreeMatrix();
}

namespace {

// What the blocker test says about one cell. Signal and segment are compared as pointers, so
// answers can be compared only when they come from the same layout.
struct tArCellAnswer {
  int result;
  tSignal* signal;
  tSegment* segment;
  bool operator==(const tArCellAnswer& o) const
  {
    return result == o.result && signal == o.signal && segment == o.segment;
  }
};

// The blocker test of every cell, a little beyond the matrix too, straight and
// diagonal, with and without the routed signal left out.
std::vector<tArCellAnswer> ArAskEveryCell(cAutoMain& job, const tSignal* routed)
{
  // Starting at -3 and ending at the maximum plus 3 gives (MaxX + 7) times (MaxY + 7) cells, with
  // four questions for each. The order is the same on each call, so two results can be compared
  // entry by entry.
  std::vector<tArCellAnswer> all;
  for (int y = -3; y <= job.matrix.MaxY() + 3; ++y)
    for (int x = -3; x <= job.matrix.MaxX() + 3; ++x)
      for (bool diagonal : {false, true})
        for (const tSignal* exclude : {static_cast<const tSignal*>(nullptr), routed}) {
          // Signal and segment start as null, so an answer that names no blocker compares equal to
          // another of its kind.
          tArCellAnswer a{0, nullptr, nullptr};
          a.result = TestCellBlocker(job, x, y, 0, exclude, diagonal, a.signal, a.segment);
          all.push_back(a);
        }
  return all;
}

} // namespace

TEST(ArRipup, AWindowedBlockerIndexAnswersEveryCellAsTheWholeIndexDoes)
{
  cMessageAnswers answers;
  QTemporaryDir dir;
  tCrossingTracks tracks;
  ASSERT_TRUE(tracks.Prepare(dir.filePath(QStringLiteral("window.job")), 0.25));
  cAutoMain& job = *tracks.board.job;
  const int32_t mm = kArUnitsPerMm;
  tSignal* p = tracks.p;
  // Adds a slanting track, so the index also has to deal with copper that runs neither along a row
  // nor along a column.
  AddWire(job, *tracks.q->segments, 15 * mm, 17 * mm, 27 * mm, 15 * mm, job.classWireWidth, 0, false);
  int columns = 0, rows = 0;
  GetGridSize(job, columns, rows);
  ASSERT_TRUE(job.matrix.AllocMatrix(columns, rows, job.LastRouterLayer()));
  const int maxX = job.matrix.MaxX(), maxY = job.matrix.MaxY();
  // A width of 30 mm at 0.25 mm per cell gives about 120 columns. The windows below are then real
  // parts of the area and not almost the whole of it.
  ASSERT_GT(maxX, 64);
  std::vector<tArCellAnswer> whole;
  {
    // The scope closes before the windowed ones open, so each round works with an index of its
    // own.
    cArBlockerIndexScope index(job);
    whole = ArAskEveryCell(job, p);
  }
  // Both kinds of blocker must occur among the answers. If all cells were free, equal results
  // would say nothing.
  ASSERT_NE(std::count_if(whole.begin(), whole.end(), [](const tArCellAnswer& a) { return a.result == 1; }), 0);
  ASSERT_NE(std::count_if(whole.begin(), whole.end(), [](const tArCellAnswer& a) { return a.result == 2; }), 0);
  const tArWindow windows[] = {
      {maxX / 2 - 3, maxY / 2 - 3, maxX / 2 + 3, maxY / 2 + 3}, // inside, across the crossing
      {0, 0, 2, 2},                                             // at a corner
      {maxX - 1, 0, maxX, maxY},                                // a column at the edge
      {17, 0, 18, maxY},                                        // at a bucket's side
      {0, 0, maxX, maxY},                                       // everything
  };
  for (const tArWindow& w : windows) {
    SCOPED_TRACE(testing::Message() << "window " << w.x1 << "," << w.y1 << " to " << w.x2 << "," << w.y2);
    cArBlockerIndexScope index(job, &w);
    // Cells outside the window are asked as well, and they too must get the answer of the whole
    // index.
    const std::vector<tArCellAnswer> windowed = ArAskEveryCell(job, p);
    ASSERT_EQ(windowed.size(), whole.size());
    EXPECT_TRUE(windowed == whole);
  }
  job.matrix.FreeMatrix();
}

// The kept index against one filled afresh after every kind of change the searches of a
// job see between them, at the front, in the middle and at the end of the layout: kept
// as it was while its objects are the same, its changed buckets filled again after a
// small change, all of them after a large one or another reach or window.
TEST(ArRipup, AKeptBlockerIndexAnswersEveryCellAsAFreshOneAfterEachChangeOfTheLayout)
{
  cMessageAnswers answers;
  QTemporaryDir dir;
  tCrossingTracks tracks;
  ASSERT_TRUE(tracks.Prepare(dir.filePath(QStringLiteral("kept.job")), 0.25));
  cAutoMain& job = *tracks.board.job;
  const int32_t mm = kArUnitsPerMm;
  tSignal* p = tracks.p;
  // P stands at the front of the layout, Q in the middle and F at the end, so the steps can change
  // objects in each place.
  tSegment& qPart = *tracks.q->segments;
  tSegment& fPart = *tracks.board.Signal(3)->segments;
  tPad* firstPad = p->segments->pads;
  ASSERT_TRUE(firstPad);
  int columns = 0, rows = 0;
  GetGridSize(job, columns, rows);
  ASSERT_TRUE(job.matrix.AllocMatrix(columns, rows, job.LastRouterLayer()));
  const int maxX = job.matrix.MaxX(), maxY = job.matrix.MaxY();
  // The steps keep pointers to these two windows, so both must live as long as the list of steps.
  const tArWindow whole{0, 0, maxX, maxY};
  const tArWindow corner{0, 0, maxX / 3, maxY / 3};
  tWire* added = nullptr;
  tWire* taken = nullptr;
  // One step widens the class by 8 mm and the next puts this value back. Each time the distance at
  // which copper blocks a cell changes, so no bucket can be kept.
  const int32_t width = job.classWireWidth;
  // How the kept index is brought up to date: taken as it is, only its changed buckets filled, or
  // all of them filled. The values are also the index into the counters below.
  enum { kReused, kPart, kAll };
  // The steps build on one another: a later step moves the track an earlier one added, or puts
  // back what was taken out. They can be neither reordered nor run singly.
  struct tStep {
    const char* name;
    std::function<void()> change;
    const tArWindow* window;
    int filling;
  };
  // Marking a track as ripped up calls for no filling. The answers still have to match those of a
  // fresh index, so the mark must be looked at when a cell is asked.
  const tStep steps[] = {
      {"the first search", [] {}, &whole, kAll},
      {"nothing changed", [] {}, &whole, kReused},
      {"a track ripped up", [&] { tracks.pWire->flags |= kObjRippedUp; }, &whole, kReused},
      {"a short track added in the middle",
       [&] { added = AddWire(job, qPart, 16 * mm, 16 * mm, 18 * mm, 16 * mm, job.classWireWidth, 0, false); },
       &whole, kPart},
      {"its end moved far", [&] { added->x1 -= 12 * mm; }, &whole, kPart},
      {"it made a diagonal across the board",
       [&] {
         // The track now runs from (1, 19) to (29, 1), nearly from corner to corner of the 30 by
         // 20 mm board. It touches so many buckets that filling all of them is expected instead of
         // a part.
         added->x1 = 1 * mm;
         added->y1 = 19 * mm;
         added->x2 = 29 * mm;
         added->y2 = 1 * mm;
       },
       &whole, kAll},
      {"a track taken out of its list",
       [&] {
         // The wire taken out keeps its next pointer, so setting it as the head again in the
         // following step restores the list exactly.
         taken = qPart.wires;
         qPart.wires = taken->next;
       },
       &whole, kAll},
      {"the track back at its place", [&] { qPart.wires = taken; }, &whole, kAll},
      {"the first object moved", [&] { firstPad->x += mm; }, &whole, kPart},
      {"the first object back", [&] { firstPad->x -= mm; }, &whole, kPart},
      {"a short track added at the end",
       [&] { AddWire(job, fPart, 26 * mm, 7 * mm, 28 * mm, 7 * mm, job.classWireWidth, 0, false); }, &whole,
       kPart},
      {"a wider class", [&] { job.classWireWidth = width + 8 * mm; }, &whole, kAll},
      {"the class as before", [&] { job.classWireWidth = width; }, &whole, kAll},
      {"a window", [] {}, &corner, kAll},
      {"a short track added in the window",
       [&] { AddWire(job, qPart, 2 * mm, 2 * mm, 3 * mm, 2 * mm, job.classWireWidth, 0, false); }, &corner, kPart},
      {"the whole area again", [] {}, &whole, kAll},
  };
  // Holds the totals after the previous step, because the job reports running totals and not the
  // work of a single search.
  int counts[3] = {};
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    // The fresh index is made after the change and on the same layout, so it sees what the kept
    // one sees. Its filling must not show up in the counters, nor may it disturb the kept index,
    // which is used again right after.
    job.keepBlockerIndex = false;
    std::vector<tArCellAnswer> fresh;
    {
      cArBlockerIndexScope index(job, step.window);
      fresh = ArAskEveryCell(job, p);
    }
    job.keepBlockerIndex = true;
    std::vector<tArCellAnswer> kept;
    {
      cArBlockerIndexScope index(job, step.window);
      kept = ArAskEveryCell(job, p);
    }
    ASSERT_EQ(kept.size(), fresh.size());
    EXPECT_TRUE(kept == fresh);
    int now[3];
    // The function hands out all, part and reused in that order, which is not the order of the
    // enum, so each target is named by its constant.
    ArKeptBlockerIndexCounts(job, now[kAll], now[kPart], now[kReused]);
    // Exactly one counter may grow in a step, and by exactly 1. This also catches an index that
    // answers correctly but was filled more often than needed.
    for (int kind : {kReused, kPart, kAll})
      EXPECT_EQ(now[kind] - counts[kind], kind == step.filling ? 1 : 0) << "kind " << kind;
    std::copy(now, now + 3, counts);
  }
  tracks.pWire->flags &= uint8_t(~kObjRippedUp);
  job.matrix.FreeMatrix();
}

// Whole classic runs with rip-up: the kept index, taken again between searches and
// filled anew after each change of the layout, routes as an index filled for every
// search does. The seeded board's Route pass searches often between new paths; on the
// small boards a blocker is ripped up and routed again, or the best result returns.
TEST(ArPasses, RipUpRunsWriteTheSameJobFilesWithTheBlockerIndexKeptOrFilledForEverySearch)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  const auto seededPasses = [](int last) {
    // Captures last by value, as the function returned here is called long after seededPasses has
    // ended. Passes with a higher index are switched off: 3 leaves the passes up to Route, 4 lets
    // Optimize1 run too.
    return [last](tArPassList& list) {
      for (tArPassParams& pass : list) {
        pass.PrefDir[0] = ardVertical;
        pass.PrefDir[15] = ardHorizontal;
        if (pass.index > last)
          pass.Active = 0;
      }
    };
  };
  const auto ripupPasses = [](tArPassList& list) {
    ArTopLayerOnly(list);
    tArPassParams& route = *FindPass(list, 3);
    route.mnRipupLevel = 2;
    route.mnRipupSteps = 1;
  };
  struct tCase {
    const char* name;
    QString text;
    double gridMm;
    std::function<void(tArPassList&)> edit;
    bool ripups, reused;
  };
  const tCase cases[] = {
      {"seeded board, Route", MakeSeededBoardText(2, 60, 2), 0.635, seededPasses(3), false, true},
      {"seeded board, Route and Optimize1", MakeSeededBoardText(2, 60, 2), 0.635, seededPasses(4), false, true},
      {"a blocker ripped up and routed again", ArRipupBoardText(kRipupOpen), 0.3175, ripupPasses, true, false},
      {"the best result back", ArRipupBoardText(kRipupSealed), 0.3175, ripupPasses, true, false},
  };
  int n = 0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray files[2];
    QStringList tracks[2];
    int fills = 0, partFills = 0, reuses = 0;
    ++n;
    // The flag doubles as the index into files and tracks: 0 holds the run with an index filled
    // for every search, 1 the run with the kept one.
    for (bool keep : {false, true}) {
      tClassicBoard board(c.text);
      // Set before the run starts, so that all searches of a job go the same way.
      board.job->keepBlockerIndex = keep;
      ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("k%1_%2.job").arg(n).arg(keep)), c.gridMm, c.edit));
      board.job->run();
      ASSERT_EQ(board.job->GetState(), arsCompleted);
      // Makes sure the case does what its name says; without a rip-up it would leave the
      // interesting path untested.
      EXPECT_EQ(board.Pass("Route")->ripups > 0, c.ripups);
      files[keep] = ArFileBytes(board.job->JobFileName());
      tracks[keep] = board.Tracks();
      if (keep)
        ArKeptBlockerIndexCounts(*board.job, fills, partFills, reuses);
    }
    ASSERT_FALSE(files[0].isEmpty());
    EXPECT_TRUE(files[1] == files[0]);
    EXPECT_TRUE(tracks[1] == tracks[0]);
    EXPECT_GT(fills, 0);
    // The small rip-up boards are expected neither to take the index again unchanged nor to fill
    // it in part. The seeded board must do both, or the gain from keeping the index would go
    // unnoticed.
    EXPECT_EQ(reuses > 0, c.reused);
    EXPECT_EQ(partFills > 0, c.reused) << "the seeded board's new paths change a few buckets";
  }
}

// Whole classic runs with rip-up: painting each outline from the record of its first
// rasterising routes as rasterising it every time does, on the seeded board (its Route
// pass and first optimizing pass put every signal in and out again and paint regions
// anew) and on the small boards whose blocker is ripped up or whose best result returns.
TEST(ArPasses, RunsWriteTheSameJobFilesWithTheOutlinesPaintedFromTheirRecordsOrRasterisedEachTime)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  // The seeded board is limited to the passes up to the given index, and last is again captured by
  // value for the later call.
  const auto seededPasses = [](int last) {
    return [last](tArPassList& list) {
      for (tArPassParams& pass : list) {
        pass.PrefDir[0] = ardVertical;
        pass.PrefDir[15] = ardHorizontal;
        if (pass.index > last)
          pass.Active = 0;
      }
    };
  };
  const auto ripupPasses = [](tArPassList& list) {
    ArTopLayerOnly(list);
    tArPassParams& route = *FindPass(list, 3);
    route.mnRipupLevel = 2;
    route.mnRipupSteps = 1;
  };
  struct tCase {
    const char* name;
    QString text;
    double gridMm;
    std::function<void(tArPassList&)> edit;
    bool ripups;
  };
  const tCase cases[] = {
      {"seeded board, Route and Optimize1", MakeSeededBoardText(2, 60, 2), 0.635, seededPasses(4), false},
      {"a blocker ripped up and routed again", ArRipupBoardText(kRipupOpen), 0.3175, ripupPasses, true},
      {"the best result back", ArRipupBoardText(kRipupSealed), 0.3175, ripupPasses, true},
  };
  int n = 0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray files[2];
    QStringList tracks[2];
    uint64_t replayed = 0;
    ++n;
    for (bool keep : {false, true}) {
      tClassicBoard board(c.text);
      board.job->keepOutlineCells = keep;
      ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("o%1_%2.job").arg(n).arg(keep)), c.gridMm, c.edit));
      board.job->run();
      ASSERT_EQ(board.job->GetState(), arsCompleted);
      EXPECT_EQ(board.Pass("Route")->ripups > 0, c.ripups);
      files[keep] = ArFileBytes(board.job->JobFileName());
      tracks[keep] = board.Tracks();
      // Counts the outlines painted from their records. It must stay 0 with the records switched
      // off and be above 0 with them on, otherwise both runs would have gone the same way and
      // their equality would mean nothing.
      if (keep)
        replayed = board.job->outlineCells.replayed;
      else
        EXPECT_EQ(board.job->outlineCells.replayed, 0u);
    }
    ASSERT_FALSE(files[0].isEmpty());
    EXPECT_TRUE(files[1] == files[0]);
    EXPECT_TRUE(tracks[1] == tracks[0]);
    EXPECT_GT(replayed, 0u);
  }
}

TEST(ArPasses, AnInactiveBussesPassSearchesNoBussesButClearsTheSearchFlag)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "inactive");
    tClassicBoard board(ArPinBoardText(30, 30, BusSignals()));
    ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("b%1.job").arg(active)), 1.0, [&](tArPassList& passes) {
      for (tArPassParams& pass : passes) {
        pass.PrefDir[0] = 8;
        pass.PrefDir[15] = 10;
      }
      // Pass 2 alone is switched on or off; the other passes keep their setting, so the
      // connections get routed in both cases.
      FindPass(passes, 2)->Active = active ? 1 : 0;
    }));
    board.job->run();
    EXPECT_EQ(board.job->GetState(), arsCompleted);
    // The flag has to be down in both cases. Skipping the search must not leave the job with a bus
    // search still to do.
    EXPECT_EQ(board.job->Loops.FindBusses, 0);
    EXPECT_EQ(board.job->Loops.NrBusses > 0, active);
    EXPECT_EQ(board.PassNames().contains(QStringLiteral("Busses")), active) << board.PassNames().join(',').toStdString();
    if (active) {
      const tPassDataRec* busses = board.Pass("Busses");
      ASSERT_TRUE(busses);
      EXPECT_EQ(busses->routed, 2) << "both bus connections are routed in the Busses pass";
    }
    // A and B are routed in the Busses pass when it runs, and otherwise in a later pass like C. In
    // the end all three are joined either way.
    for (int number = 1; number <= 3; ++number)
      EXPECT_EQ(board.Segments(number), 1);
  }
}

namespace {

// Seven connections side by side.
std::vector<tPinSignal> ArLadderSignals()
{
  // The rows run from y = 4 for L0 in steps of 3 mm up to y = 22 for L6, which fits the board
  // height of 30 mm its callers use.
  std::vector<tPinSignal> out;
  for (int i = 0; i < 7; ++i)
    out.push_back({QStringLiteral("L%1").arg(i), {{5.0, 4.0 + 3 * i}, {35.0, 4.0 + 3 * i}}});
  return out;
}

} // namespace

TEST(ArPasses, TheOptimizingPositionReadFromAJobFileIsWhereTheJobGoesOn)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("opt.job"));
  // Takes the job as a parameter because AddPass has to be called on the very job whose list is
  // being edited.
  auto passes = [](cAutoMain& job) {
    return [&job](tArPassList& list) {
      job.AddPass(list, 4);
      job.AddPass(list, 5);
    };
  };
  {
    tClassicBoard writer(ArPinBoardText(40, 30, ArLadderSignals()));
    ASSERT_TRUE(writer.Prepare(path, 0.5, passes(*writer.job)));
    // The position is set by hand in place of running the job this far: busses and routing are
    // marked as done and only optimizing is left.
    writer.job->Loops.FindBusses = 0;
    writer.job->Loops.RouteBusses = 0;
    writer.job->Loops.RouteLayout = 0;
    // The optimizing passes are counted from 0 here, so 1 means Optimize2, and a finished job
    // stands at 2. Signal 5 means that five are done, which leaves 7 - 5 = 2 for the run.
    writer.job->Loops.OptimizeNrPass = 1;
    writer.job->Loops.OptimizeNrSignal = 5;
    ASSERT_TRUE(SaveJobState(*writer.job, false));
  }
  tClassicBoard board(ArPinBoardText(40, 30, ArLadderSignals()));
  // Prepare would create a new job file at this path and overwrite the saved position. The layout
  // is therefore made by PrepareJob alone, and LoadJobState then supplies the rest.
  board.loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  ASSERT_TRUE(PrepareJob(*board.job, &board.window, false, 0.0, false));
  board.loaded.drawing->EndUndoStep();
  board.job->SetJobFileName(path);
  ASSERT_TRUE(LoadJobState(*board.job, false));
  ASSERT_EQ(board.job->Loops.OptimizeNrSignal, 5);
  board.job->run();
  ASSERT_EQ(board.job->GetState(), arsCompleted);
  EXPECT_EQ(board.PassNames(), QStringList({QStringLiteral("Optimize2")}));
  EXPECT_EQ(board.job->statistics->signalsDone, 2u) << "the first five of the seven were done before";
  EXPECT_EQ(board.job->Loops.OptimizeNrPass, 2);
  EXPECT_EQ(board.job->Loops.OptimizeLayout, 0);
}

TEST(ArPasses, AnOptimizingStepThatWouldLeaveAConnectionOpenKeepsTheOldWiring)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  tClassicBoard board(ArPinBoardText(40, 30, CrossingSignals()));
  ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("keep.job")), 0.3175, [&](tArPassList& passes) {
    // Tracks run only in the preferred directions, so a slanting connection needs a via;
    // the optimizing pass may place none.
    board.job->AddPass(passes, 4).mnVias = 0;
    // Comes after AddPass, so that the new optimizing pass gets the same directions as the others.
    for (tArPassParams& pass : passes) {
      pass.PrefDir[0] = 10;
      pass.PrefDir[15] = 8;
      pass.cfNonPref = 99;
    }
  }));
  board.job->run();
  ASSERT_EQ(board.job->GetState(), arsCompleted);
  const tPassDataRec* route = board.Pass("Route");
  const tPassDataRec* optimize = board.Pass("Optimize1");
  ASSERT_TRUE(route && optimize) << board.PassNames().join(',').toStdString();
  // S1 runs from (5, 5) to (35, 25) and needs both a horizontal and a vertical stretch, each on
  // its own layer. Were there no vias after Route, the ban on vias in the optimizing pass would
  // have no effect to test.
  ASSERT_GT(route->vias, 0) << "the route pass needed vias";
  EXPECT_EQ(optimize->vias, route->vias) << "a signal with vias keeps them";
  EXPECT_EQ(optimize->routed, route->routed);
  for (int number = 1; number <= 4; ++number)
    EXPECT_EQ(board.Segments(number), 1) << "signal " << number << " stays joined";
  EXPECT_EQ(board.job->statistics->pendingConnections, 0u);
  // All four signals count as done, including those whose old wiring was put back.
  EXPECT_EQ(board.job->statistics->signalsDone, 4u);
}

namespace {

// The topological router's job with its own pass left out, so that only the classic
// passes run, with its optimizing pass.
class cArClassicVoronoiJob : public cAutoVoronoiMain
{
public:
  cArClassicVoronoiJob() : cAutoVoronoiMain(0) {}
  // Reports success without doing anything, so the run goes on to the classic passes.
  bool VorUdodadPass(tSignal*) override { return true; }
};

} // namespace

TEST(ArPasses, TheTopologicalJobsOptimizingStepKeepsTheNewWiringEvenWithAConnectionOpen)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  // Board, grid and pass settings are those of the test before. Only the class of the job differs,
  // so the different outcome comes from that class.
  tClassicBoard board(ArPinBoardText(40, 30, CrossingSignals()), new cArClassicVoronoiJob);
  ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("new.job")), 0.3175, [&](tArPassList& passes) {
    board.job->AddPass(passes, 4).mnVias = 0;
    for (tArPassParams& pass : passes) {
      pass.PrefDir[0] = 10;
      pass.PrefDir[15] = 8;
      pass.cfNonPref = 99;
    }
  }));
  board.job->run();
  ASSERT_EQ(board.job->GetState(), arsCompleted);
  const tPassDataRec* route = board.Pass("Route");
  const tPassDataRec* optimize = board.Pass("Optimize1");
  ASSERT_TRUE(route && optimize) << board.PassNames().join(',').toStdString();
  ASSERT_GT(route->vias, 0) << "the route pass needed vias";
  EXPECT_LT(optimize->vias, route->vias) << "the rerouted signals placed none";
  EXPECT_LT(optimize->routed, route->routed) << "and kept their open connections";
  int open = 0;
  // Adds 1 for each signal that is still in more than one part. At least one must be, because the
  // new wiring without vias is kept here.
  for (int number = 1; number <= 4; ++number)
    open += board.Segments(number) > 1;
  EXPECT_GT(open, 0);
}

namespace {

// A clock that stands still and asks the job to stop at its n-th reading.
std::atomic<int> g_arClockReadings{0};
// With -1 no stop is requested, because the number of readings starts at 0 and only goes up.
int g_arStopAt = -1;
// Does not own the job. It is set just before the run to be stopped and cleared right after, while
// the board still exists.
cAutoMain* g_arStoppedJob = nullptr;

int64_t ArStoppingClock()
{
  // The reading is counted before the comparison, so the first one is number 1. The time returned
  // is the same with or without a stop, which lets a stopped and resumed run match the straight
  // one.
  if (++g_arClockReadings == g_arStopAt && g_arStoppedJob)
    g_arStoppedJob->RequestStop();
  return 1000000;
}

void ArWithPasses(cAutoMain& job, tArPassList& list)
{
  job.AddPass(list, 4);
  job.AddPass(list, 5);
}

} // namespace

TEST(ArPasses, AJobStoppedHalfwayAndReadBackFinishesAsOneRunStraightThrough)
{
  cMessageAnswers answers;
  QTemporaryDir dir;
  SetStatisticsClock(ArStoppingClock);
  g_arStopAt = -1;
  g_arClockReadings = 0;
  QStringList straight;
  {
    tClassicBoard board(ArPinBoardText(40, 30, CrossingSignals()));
    ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("s.job")), 0.3175,
                              [&](tArPassList& l) { ArWithPasses(*board.job, l); }));
    // Readings made during the set-up are dropped, so that the total covers run() alone. The
    // stopped runs reset the counter at the same place, which makes their percentages refer to the
    // same stretch.
    g_arClockReadings = 0;
    board.job->run();
    straight = board.Tracks();
  }
  const int readings = g_arClockReadings;
  ASSERT_GT(readings, 10);
  ASSERT_FALSE(straight.isEmpty());
  for (int percent : {20, 50, 80, 95}) {
    SCOPED_TRACE(testing::Message() << "stopped at " << percent << "%");
    const QString path = dir.filePath(QStringLiteral("stop%1.job").arg(percent));
    bool stopped = false;
    {
      tClassicBoard board(ArPinBoardText(40, 30, CrossingSignals()));
      ASSERT_TRUE(board.Prepare(path, 0.3175, [&](tArPassList& l) { ArWithPasses(*board.job, l); }));
      g_arStoppedJob = board.job.get();
      g_arClockReadings = 0;
      // With 200 readings the stops would fall on number 40, 100, 160 and 190. The demand for more
      // than 10 readings keeps even the 20 percent stop at the second reading or later, despite
      // the integer division.
      g_arStopAt = readings * percent / 100;
      board.job->run();
      g_arStoppedJob = nullptr;
      g_arStopAt = -1;
      EXPECT_EQ(board.job->GetState(), arsCompleted);
      // The state is arsCompleted for a stopped job as well; this field is what shows that work is
      // left. It is read before the board goes out of scope.
      stopped = board.job->Loops.JobNeedsProcessing != 0;
    }
    EXPECT_TRUE(stopped);
    tClassicBoard resumed(ArPinBoardText(40, 30, CrossingSignals()));
    // Uses PrepareJob and not Prepare, which would overwrite the job file of the stopped run
    // before it could be read.
    resumed.loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
    ASSERT_TRUE(PrepareJob(*resumed.job, &resumed.window, false, 0.0, false));
    resumed.loaded.drawing->EndUndoStep();
    resumed.job->SetJobFileName(path);
    ASSERT_TRUE(LoadJobState(*resumed.job, false));
    resumed.job->run();
    EXPECT_EQ(resumed.job->GetState(), arsCompleted);
    EXPECT_EQ(resumed.job->Loops.JobNeedsProcessing, 0);
    // The lists must match in order too, so tracks laid before the stop have to come back from the
    // file in their old places.
    EXPECT_TRUE(resumed.Tracks() == straight);
  }
  SetStatisticsClock(nullptr);
}

TEST(ArPasses, ClassicJobsOfOneBoardGiveTheSameJobFilesOnOneThreadOrFour)
{
  cMessageAnswers answers;
  tFixedClock clock;
  QTemporaryDir dir;
  QByteArray referenceFile;
  QStringList referenceTracks;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    // Held by pointer, so each board keeps its address while the vector grows; the window handed
    // to PrepareJob lies inside it.
    std::vector<std::unique_ptr<tClassicBoard>> boards;
    // Five jobs for at most four threads, so up to four run side by side and one has to wait for a
    // free thread.
    for (int i = 0; i < 5; ++i) {
      boards.emplace_back(new tClassicBoard(ArPinBoardText(40, 30, CrossingSignals())));
      tClassicBoard& board = *boards.back();
      ASSERT_TRUE(board.Prepare(dir.filePath(QStringLiteral("d%1_%2.job").arg(threads).arg(i)), 0.3175,
                                [&](tArPassList& l) { ArWithPasses(*board.job, l); }));
      // The pool would otherwise delete each job after its run, although the board owns it and it
      // is still read below.
      board.job->setAutoDelete(false);
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its size is remembered and put back once
    // the jobs are done.
    const int saved = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    for (auto& board : boards)
      pool->start(board->job.get());
    // The layouts and job files may be read only after all jobs have ended.
    pool->waitForDone();
    pool->setMaxThreadCount(saved);
    for (auto& board : boards) {
      EXPECT_EQ(board->job->GetState(), arsCompleted);
      const QByteArray bytes = ArFileBytes(board->job->JobFileName());
      ASSERT_FALSE(bytes.isEmpty());
      // The first job of the single-thread round sets the reference. The files of both rounds, ten
      // in all, are compared with it.
      if (referenceFile.isEmpty()) {
        referenceFile = bytes;
        referenceTracks = board->Tracks();
      }
      EXPECT_TRUE(bytes == referenceFile) << "job file " << board->job->JobFileName().toStdString();
      EXPECT_TRUE(board->Tracks() == referenceTracks);
    }
  }
  EXPECT_FALSE(referenceTracks.isEmpty());
}

TEST(ArRipup, SplittingARippedSegmentLeavesItsContactsInPiecesByRouteGroup)
{
  // One route group is given per pad, 0 meaning none. The count in pieces covers the segments made
  // in addition to the ripped one, whose record is used again, so segments is pieces + 1 in all
  // cases: three loose pads give 2 and 3.
  struct tCase {
    const char* name;
    std::vector<int32_t> routeGroups;
    bool chained;
    int pieces;
    int segments;
  };
  const tCase cases[] = {
      {"three pads, no route group", {0, 0, 0}, false, 2, 3},
      {"two pads of one route group stay together", {1, 1, 0}, false, 1, 2},
      {"the last pad with a route group: the first piece moves into the record", {0, 2}, false, 1, 2},
      {"a fixed piece joined to it stands alone again", {0, 0}, true, 2, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Needs no board: the layout is put together by hand with one signal and one segment that
    // holds the pads, a track and a via.
    cAutoMain job(0);
    tLayout* layout = NewLayout(job);
    ASSERT_TRUE(layout);
    job.layout = layout;
    tSignal* signal = NewSignal(job, *layout, 1, 0, false);
    tSegment* segment = NewSegment(job, signal->segments);
    // A number chosen to be recognised again: each piece has to carry it over from the ripped
    // segment.
    segment->group = -3;
    int32_t x = 0;
    for (int32_t group : c.routeGroups) {
      uint16_t rotation = 0;
      AddPad(job, *segment, x, 0, 1000, 1000, 1000, 500, 1, 1, rotation, group);
      x += 10000;
    }
    // After the loop x is one step past the last pad. With three pads it is 30000 and the last pad
    // lies at 20000, so the track runs from the first pad to the last.
    AddWire(job, *segment, 0, 0, x - 10000, 0, 200, 0, false);
    AddVia(job, *segment, 5000, 0, 800, 800, 400, 0, 1, 1);
    if (c.chained) {
      // The fixed piece is created on a list of its own and can be reached only through the chain.
      // In the signal's list it would count as a separate segment from the start.
      tSegment* list = nullptr;
      tSegment* fixed = NewSegment(job, list);
      fixed->flags |= kSegFixed;
      AddWire(job, *fixed, 0, 0, 0, 5000, 200, 0, false);
      segment->chain = fixed;
    }
    int vias = 0, pieces = 0;
    EXPECT_TRUE(SplitRippedSegment(job, *signal, segment, vias, pieces));
    EXPECT_EQ(vias, 1);
    EXPECT_EQ(pieces, c.pieces);
    int segments = 0, pads = 0;
    // Starts from the signal's list again and does not use the old segment pointer, since the
    // split rearranges these records.
    for (tSegment* s = signal->segments; s; s = s->next) {
      ++segments;
      // The fixed piece must now stand in the signal's list itself and no longer hang on another
      // segment.
      EXPECT_EQ(s->chain, nullptr);
      EXPECT_EQ(s->group, -3) << "every piece belongs to the ripped connection";
      EXPECT_EQ(s->vias, nullptr);
      for (tWire* w = s->wires; w; w = w->next)
        EXPECT_TRUE(s->flags & kSegFixed) << "only fixed tracks remain";
      std::vector<int32_t> groups;
      for (tPad* p = s->pads; p; p = p->next, ++pads)
        groups.push_back(p->routeGroup);
      // Pads may share a piece only if they have the same route group other than 0. With the
      // groups 1, 1 and 0 the first two stay together and the third is alone.
      if (groups.size() > 1)
        EXPECT_TRUE(std::all_of(groups.begin(), groups.end(), [&](int32_t g) { return g == groups[0] && g != 0; }));
      EXPECT_LE(s->left, s->right) << "the box was made again";
    }
    EXPECT_EQ(segments, c.segments);
    // The pads are added up over all pieces, so none may be lost or listed twice by the split.
    EXPECT_EQ(pads, int(c.routeGroups.size()));
    FreeLayout(job, job.layout);
  }
}

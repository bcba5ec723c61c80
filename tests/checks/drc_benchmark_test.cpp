#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "checks/drcobserver.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "file_contents.h"
#include "process_runner.h"
#include "seeded_board.h"

#include "../commands/command_window.h"
#include "arc_outlines.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace drc_benchmark_test {

struct tDrcRecord {
  double milliseconds = 0;
  // Asking every finding for its outline after the run: the regions left for later.
  double outlinesMs = 0;
  cDrcStatistics statistics;
  std::map<QString, int> kinds;
  uint64_t hash = 0;
};

// The outlines made on that many threads, and the groups' pairs compared on that many;
// 0 for every core given.
tDrcRecord TimeDrc(oDrawing& drawing, bool useIndex, int outlineThreads = 0, int checkThreads = 0)
{
  tDrcRecord record;
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  run.SetUseIndex(useIndex);
  run.SetThreads(checkThreads);
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(run.Run());
  record.milliseconds = timer.nsecsElapsed() / 1e6;
  record.statistics = run.GetStatistics();
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  timer.restart();
  // As the list of findings makes them when first asked for all: on every core given.
  list.MakeOutlines(outlineThreads);
  int64_t points = 0;
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    if (const cContour* outline = list.GetError(i)->GetOutline())
      points += outline->GetCount();
  record.outlinesMs = timer.nsecsElapsed() / 1e6;
  EXPECT_EQ(points > 0, list.GetErrorCount(false) > 0);
  // The texts lie in one buffer and are sorted through their places: as many texts of
  // their own, freed together with the findings that would keep them, leave the heap
  // hundreds of thousands of small blocks, which it merges at the first large block the
  // next timed check gives back: 4 to 5 ms of that check were this hash's.
  std::string texts;
  std::vector<std::pair<size_t, size_t>> places;
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    ++record.kinds[cDrcPolygon::GetKindName(finding->GetKind())];
    const QByteArray text = finding->GetSignatureText().toLatin1();
    places.emplace_back(texts.size(), size_t(text.size()));
    texts.append(text.constData(), size_t(text.size()));
  }
  const auto view = [&texts](const std::pair<size_t, size_t>& place) {
    return std::string_view(texts.data() + place.first, place.second);
  };
  // The texts are ASCII: their bytes sort as their characters do.
  std::sort(places.begin(), places.end(), [&view](const auto& a, const auto& b) { return view(a) < view(b); });
  QString joined;
  joined.reserve(int(texts.size() + places.size()));
  for (size_t k = 0; k < places.size(); ++k) {
    if (k)
      joined += QLatin1Char('\n');
    joined += QLatin1String(texts.data() + places[k].first, int(places[k].second));
  }
  record.hash = HashText(joined);
  list.ClearErrors(true);
  return record;
}

} // namespace drc_benchmark_test

namespace drc_benchmark_test {

// Each stage's share of the whole check.
void PrintStages(const tDrcRecord& record)
{
  const cDrcStatistics& s = record.statistics;
  const double total = double(std::max<int64_t>(
      1, s.collectNs + s.groupingNs + s.drillNs + s.objectsNs + s.groupWorkNs + s.maskGroupsNs + s.copperGroupsNs +
             s.endNs));
  const auto share = [total](int64_t ns) { return 100.0 * double(ns) / total; };
  std::printf("  stages: collecting %.1f ms (%.0f %%), grouping %.1f ms (%.0f %%), drill distances %.1f ms (%.0f %%), "
              "single objects %.1f ms (%.0f %%), the groups' pairs compared on %d threads %.1f ms (%.0f %%; this "
              "thread asking their facts %.1f ms), then keepout and stop-mask groups %.1f ms (%.0f %%), copper "
              "groups %.1f ms (%.0f %%), the end %.1f ms (%.0f %%)\n",
              s.collectNs / 1e6, share(s.collectNs), s.groupingNs / 1e6, share(s.groupingNs), s.drillNs / 1e6,
              share(s.drillNs), s.objectsNs / 1e6, share(s.objectsNs), s.groupThreads, s.groupWorkNs / 1e6,
              share(s.groupWorkNs), s.factsNs / 1e6, s.maskGroupsNs / 1e6, share(s.maskGroupsNs),
              s.copperGroupsNs / 1e6, share(s.copperGroupsNs), s.endNs / 1e6, share(s.endNs));
  std::printf("  shapes %lld, pairs compared %lld (pairs whose boxes met set aside by the line test, a line far "
              "from the other's box, %lld; the small shapes in cells far from a long line's course are passed over "
              "uncounted), "
              "drill pairs compared %lld, outline points cut away %lld "
              "(pairs cut a second time %lld), intersections by the polygon engine %lld, findings with their "
              "regions left for later %lld; asking every finding for its outline afterwards %.1f ms\n",
              static_cast<long long>(s.shapes), static_cast<long long>(s.closePairs),
              static_cast<long long>(s.pairsSetAside),
              static_cast<long long>(s.drillPairs), static_cast<long long>(s.trimmedPoints),
              static_cast<long long>(s.secondCuts), static_cast<long long>(s.booleanTests),
              static_cast<long long>(s.deferredRegions), record.outlinesMs);
}

// The board as written by the program, and the time to load that text.
std::unique_ptr<oDrawing> LoadTimed(const QString& text, double& loadMs)
{
  QString report;
  std::unique_ptr<oDrawing> generated(LoadDrawingFromXml(QStringLiteral("seeded.brd"), text, &report));
  EXPECT_NE(generated, nullptr) << report.toStdString();
  if (!generated)
    return nullptr;
  const QString saved = generated->WriteString();
  generated.reset();
  // The best of three loads, as the machine's load varies.
  std::unique_ptr<oDrawing> drawing;
  for (int round = 0; round < 3; ++round) {
    drawing.reset();
    QElapsedTimer timer;
    timer.start();
    drawing.reset(LoadDrawingFromXml(QStringLiteral("seeded.brd"), saved, &report));
    const double ms = timer.nsecsElapsed() / 1e6;
    loadMs = round == 0 ? ms : std::min(loadMs, ms);
  }
  EXPECT_NE(drawing, nullptr) << report.toStdString();
  return drawing;
}

// Every arc stroke of the board's vector-font texts: the check's shape against the union
// in place.
void CompareTextArcs(oDrawing& drawing, const char* board)
{
  arc_outlines::cTextArcComparer comparer(*drawing.GetDesignRules(), drawing.GetSettings().copperLayers);
  drawing.GetBoard()->Accept(comparer, IdentityTransformation);
  EXPECT_EQ(comparer.differing, 0) << board;
  std::printf("  arc strokes of texts compared with their union in place %d, differing %d\n", comparer.compared,
              comparer.differing);
}

} // namespace drc_benchmark_test

// The seeded board of 2,000 elements with an outline, vector-font names and one of each
// fault, saved and loaded again, checked with the sweeps over sorted boxes and drills and
// with every pair; both must find the same. Then the regular board of 10,000 elements,
// with the sweeps only: every pair of it would take minutes.
TEST(DrcBenchmark, DISABLED_SeededBoardWithEveryFault)
{
  double loadMs = 0;
  std::unique_ptr<oDrawing> drawing =
      drc_benchmark_test::LoadTimed(MakeSeededBoardText(1, 2000, 8, false, true), loadMs);
  ASSERT_NE(drawing, nullptr);

  // The reference of the cut outlines: every pair's grown outlines whole and grown
  // afresh, in turn with the cut ones and the best of three rounds of each, as the
  // machine's load varies.
  // The reference of the deferred regions: every region made during the check.
  // The reference of the grid of long lines: their partners sought in their whole boxes.
  // The reference of the shapes built on the layers the groups read: shapes on every
  // check layer.
  // The reference of the quick intersections of convex outlines: the polygon engine for
  // every one.
  drc_benchmark_test::tDrcRecord indexed, wholeOutlines, atOnce, withoutGrid, everyLayer, engineOnly;
  for (int round = 0; round < 3; ++round) {
    drc_benchmark_test::tDrcRecord cut = drc_benchmark_test::TimeDrc(*drawing, true);
    SetDrcConvexIntersections(false);
    drc_benchmark_test::tDrcRecord engine = drc_benchmark_test::TimeDrc(*drawing, true);
    SetDrcConvexIntersections(true);
    EXPECT_EQ(cut.hash, engine.hash);
    EXPECT_EQ(cut.kinds, engine.kinds);
    if (round == 0 || engine.milliseconds + engine.outlinesMs < engineOnly.milliseconds + engineOnly.outlinesMs)
      engineOnly = engine;
    SetDrcReadLayersOnly(false);
    drc_benchmark_test::tDrcRecord allLayers = drc_benchmark_test::TimeDrc(*drawing, true);
    SetDrcReadLayersOnly(true);
    EXPECT_EQ(cut.hash, allLayers.hash);
    EXPECT_GE(allLayers.statistics.shapes, cut.statistics.shapes);
    if (round == 0 || allLayers.milliseconds < everyLayer.milliseconds)
      everyLayer = allLayers;
    SetDrcLineGrid(false);
    drc_benchmark_test::tDrcRecord inBoxes = drc_benchmark_test::TimeDrc(*drawing, true);
    SetDrcLineGrid(true);
    EXPECT_EQ(cut.hash, inBoxes.hash);
    EXPECT_EQ(cut.statistics.closePairs, inBoxes.statistics.closePairs);
    if (round == 0 || inBoxes.milliseconds < withoutGrid.milliseconds)
      withoutGrid = inBoxes;
    SetDrcDeferredRegions(false);
    drc_benchmark_test::tDrcRecord eager = drc_benchmark_test::TimeDrc(*drawing, true);
    SetDrcDeferredRegions(true);
    EXPECT_EQ(cut.hash, eager.hash);
    EXPECT_EQ(eager.statistics.deferredRegions, 0);
    if (round == 0 || eager.milliseconds < atOnce.milliseconds)
      atOnce = eager;
    SetDrcOutlineTrimming(false);
    SetDrcOutlineReuse(false);
    SetDrcSegmentPairFilter(false);
    drc_benchmark_test::tDrcRecord whole = drc_benchmark_test::TimeDrc(*drawing, true);
    SetDrcOutlineTrimming(true);
    SetDrcOutlineReuse(true);
    SetDrcSegmentPairFilter(true);
    EXPECT_EQ(cut.hash, whole.hash);
    if (round == 0 || cut.milliseconds < indexed.milliseconds)
      indexed = cut;
    if (round == 0 || whole.milliseconds < wholeOutlines.milliseconds)
      wholeOutlines = whole;
  }
  // One more run timing each intersection by the polygon engine: their share of the
  // check, which nothing but fewer or smaller intersections can lower.
  SetDrcBooleanTiming(true);
  const drc_benchmark_test::tDrcRecord timed = drc_benchmark_test::TimeDrc(*drawing, true);
  SetDrcBooleanTiming(false);
  EXPECT_EQ(timed.hash, indexed.hash);
  // The reference of the outlines made and the groups' pairs compared on every core: one
  // thread, the best of three of each.
  drc_benchmark_test::tDrcRecord oneThread, oneThreadCheck;
  for (int round = 0; round < 3; ++round) {
    const drc_benchmark_test::tDrcRecord single = drc_benchmark_test::TimeDrc(*drawing, true, 1, 1);
    EXPECT_EQ(single.hash, indexed.hash);
    EXPECT_EQ(single.statistics.closePairs, indexed.statistics.closePairs);
    EXPECT_EQ(single.statistics.deferredRegions, indexed.statistics.deferredRegions);
    if (round == 0 || single.outlinesMs < oneThread.outlinesMs)
      oneThread = single;
    if (round == 0 || single.milliseconds < oneThreadCheck.milliseconds)
      oneThreadCheck = single;
  }
  const drc_benchmark_test::tDrcRecord allPairs = drc_benchmark_test::TimeDrc(*drawing, false);
  EXPECT_EQ(indexed.hash, allPairs.hash);
  EXPECT_EQ(indexed.kinds, allPairs.kinds);
  // Every pair whose boxes come close is compared but for those the search sets aside.
  EXPECT_EQ(wholeOutlines.statistics.closePairs, allPairs.statistics.closePairs);
  EXPECT_LE(indexed.statistics.closePairs + indexed.statistics.pairsSetAside, allPairs.statistics.closePairs);
  EXPECT_EQ(wholeOutlines.statistics.pairsSetAside, 0);
  EXPECT_FALSE(indexed.kinds.empty());
  for (const char* kind : {"Micro Via Size", "Blind Via Ratio", "Layer Setup", "Drill Size", "Drill Distance"})
    EXPECT_GE(indexed.kinds.count(QLatin1String(kind)) ? indexed.kinds.at(QLatin1String(kind)) : 0, 1) << kind;

  std::printf(
      "seeded board of 2000 elements: load %.1f ms; DRC with the sweeps %.1f ms (%.2f x load), with all pairs "
      "%.1f ms (%.2f x load)\n",
      loadMs, indexed.milliseconds, indexed.milliseconds / loadMs, allPairs.milliseconds,
      allPairs.milliseconds / loadMs);
  drc_benchmark_test::PrintStages(indexed);
  std::printf("  the check with the groups' pairs compared on one thread %.1f ms (%.2f x load); on every core given "
              "%.2f x one thread\n",
              oneThreadCheck.milliseconds, oneThreadCheck.milliseconds / loadMs,
              indexed.milliseconds / oneThreadCheck.milliseconds);
  drc_benchmark_test::PrintStages(oneThreadCheck);
  std::printf("  every finding asked for its outline after the check: %.1f ms (%.2f x load); with the polygon engine "
              "for every intersection the check %.1f ms (%.2f x load) and the outlines %.1f ms (%.2f x load)\n",
              indexed.outlinesMs, indexed.outlinesMs / loadMs, engineOnly.milliseconds,
              engineOnly.milliseconds / loadMs, engineOnly.outlinesMs, engineOnly.outlinesMs / loadMs);
  std::printf("  the outlines on one thread %.1f ms (%.2f x load); on every core given %.2f x one thread\n",
              oneThread.outlinesMs, oneThread.outlinesMs / loadMs, indexed.outlinesMs / oneThread.outlinesMs);
  std::printf("  findings %d; the polygon engine's intersections %.1f ms of a check of %.1f ms (%.0f %%), "
              "%.2f x load\n",
              int(std::accumulate(indexed.kinds.begin(), indexed.kinds.end(), 0,
                                  [](int sum, const auto& kind) { return sum + kind.second; })),
              timed.statistics.booleanNs / 1e6, timed.milliseconds,
              100.0 * timed.statistics.booleanNs / 1e6 / std::max(timed.milliseconds, 1e-9),
              timed.statistics.booleanNs / 1e6 / loadMs);
  std::printf("  every region made during the check: %.1f ms (%.2f x load); the check with regions left for "
              "later and then every finding asked for its outline: %.1f ms (%.2f x load)\n",
              atOnce.milliseconds, atOnce.milliseconds / loadMs, indexed.milliseconds + indexed.outlinesMs,
              (indexed.milliseconds + indexed.outlinesMs) / loadMs);
  std::printf("  with the grown outlines of each pair whole and grown afresh: %.1f ms (%.2f x load); cut "
              "%.2f x whole\n",
              wholeOutlines.milliseconds, wholeOutlines.milliseconds / loadMs,
              indexed.milliseconds / wholeOutlines.milliseconds);
  std::printf("  with the long lines' partners sought in their whole boxes: %.1f ms (%.2f x load); the search of "
              "close pairs %.1f ms through the grid, %.1f ms in the boxes (%.2f x)\n",
              withoutGrid.milliseconds, withoutGrid.milliseconds / loadMs, indexed.statistics.pairSearchNs / 1e6,
              withoutGrid.statistics.pairSearchNs / 1e6,
              double(indexed.statistics.pairSearchNs) / double(std::max<int64_t>(1, withoutGrid.statistics.pairSearchNs)));
  std::printf("  with shapes on every check layer: %.1f ms (%.2f x load), collecting %.1f ms, %lld shapes; on the "
              "layers the groups read collecting %.1f ms, %lld shapes\n",
              everyLayer.milliseconds, everyLayer.milliseconds / loadMs, everyLayer.statistics.collectNs / 1e6,
              static_cast<long long>(everyLayer.statistics.shapes), indexed.statistics.collectNs / 1e6,
              static_cast<long long>(indexed.statistics.shapes));
  std::printf("  all pairs:\n");
  drc_benchmark_test::PrintStages(allPairs);
  for (const auto& [kind, count] : indexed.kinds)
    std::printf("  %-40s %d\n", kind.toUtf8().constData(), count);
  std::printf("  hash of the sorted signatures %016llx\n", static_cast<unsigned long long>(indexed.hash));
  // The two figures the speed goals name, on every core given, apart from the many
  // references above that read alike.
  std::printf("  goals' figures: whole-board DRC %.2f x load; every finding's outline after the check %.2f x load\n",
              indexed.milliseconds / loadMs, indexed.outlinesMs / loadMs);
  drc_benchmark_test::CompareTextArcs(*drawing, "seeded");
  drawing.reset();

  double gridLoadMs = 0;
  std::unique_ptr<oDrawing> grid = drc_benchmark_test::LoadTimed(MakeGridBoardText(10000), gridLoadMs);
  ASSERT_NE(grid, nullptr);
  const drc_benchmark_test::tDrcRecord large = drc_benchmark_test::TimeDrc(*grid, true);
  SetDrcReadLayersOnly(false);
  const drc_benchmark_test::tDrcRecord largeEveryLayer = drc_benchmark_test::TimeDrc(*grid, true);
  SetDrcReadLayersOnly(true);
  EXPECT_EQ(large.hash, largeEveryLayer.hash);
  SetDrcDeferredRegions(false);
  const drc_benchmark_test::tDrcRecord largeAtOnce = drc_benchmark_test::TimeDrc(*grid, true);
  SetDrcDeferredRegions(true);
  EXPECT_EQ(large.hash, largeAtOnce.hash);
  std::printf("grid board of 10000 elements: load %.1f ms; DRC with the sweeps %.1f ms (%.2f x load); every "
              "region made during the check %.1f ms (%.2f x load)\n",
              gridLoadMs, large.milliseconds, large.milliseconds / gridLoadMs, largeAtOnce.milliseconds,
              largeAtOnce.milliseconds / gridLoadMs);
  drc_benchmark_test::PrintStages(large);
  std::printf("  with shapes on every check layer: %.1f ms (%.2f x load), collecting %.1f ms\n",
              largeEveryLayer.milliseconds, largeEveryLayer.milliseconds / gridLoadMs,
              largeEveryLayer.statistics.collectNs / 1e6);
  for (const auto& [kind, count] : large.kinds)
    std::printf("  %-40s %d\n", kind.toUtf8().constData(), count);
  std::printf("  hash of the sorted signatures %016llx\n", static_cast<unsigned long long>(large.hash));
  drc_benchmark_test::CompareTextArcs(*grid, "grid");
}

// The same board in a window: one element moved in one step is checked by the live
// check; its time beside the time of the whole check.
TEST(DrcBenchmark, DISABLED_LiveCheckOfOneMovedElement)
{
  QString report;
  std::unique_ptr<oDrawing> generated(LoadDrawingFromXml(
      QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8, false, true), &report));
  ASSERT_NE(generated, nullptr) << report.toStdString();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("seeded.brd"));
  ASSERT_TRUE(WriteFileBytes(path, generated->WriteString().toUtf8()));
  generated.reset();
  const ManagedRef document = cDocumentManager::Instance().OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
  ASSERT_TRUE(document);
  cEditorWindow window(wkBoard);
  window.SetDocument(document);
  ClearCommandQueue(window.GetQueue());
  oDrawing& drawing = *window.GetDrawing();

  const drc_benchmark_test::tDrcRecord full = drc_benchmark_test::TimeDrc(drawing, true);
  oElement* element = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing.GetBoard()->GetElements())); oAny* e = it.Current();
       it.Next())
    if (!element && e->GetName() == QLatin1String("E1000"))
      element = e->ToElement();
  if (!element)
    element = cObjectListIterator(const_cast<cObjectList&>(drawing.GetBoard()->GetElements())).Current()->ToElement();
  ASSERT_NE(element, nullptr);
  const cDRCObserver& observer = *drawing.GetBoard()->GetDrcObserver();
  const cDrcObserverStatistics before = observer.GetStatistics();
  QElapsedTimer timer;
  timer.start();
  drawing.BeginUndoStep(QStringLiteral("move"));
  element->TransformUndoable(cTransformation(cRotation(), 32000, 0), false);
  drawing.EndUndoStep();
  const double liveMs = timer.nsecsElapsed() / 1e6;
  const cDrcObserverStatistics& after = observer.GetStatistics();
  EXPECT_GT(after.recordsBuilt, before.recordsBuilt);
  std::printf("whole check %.1f ms; live check of one moved element %.2f ms (%.4f x the whole check)\n",
              full.milliseconds, liveMs, liveMs / full.milliseconds);
  std::printf("records built %lld, pairs checked %lld, findings now %d\n",
              static_cast<long long>(after.recordsBuilt - before.recordsBuilt),
              static_cast<long long>(after.pairsChecked - before.pairsChecked),
              cDrcErrorHandler::Instance().GetErrorCount(false));
  cDrcErrorHandler::Instance().ClearErrors(true);
  window.EndCommand(true);
}

namespace drc_benchmark_test {

// A kelvo -C run in a child process with a private home: its seconds, its peak
// resident memory in kilobytes and what it printed.
struct tChildRun {
  double seconds = 0;
  long peakKb = 0;
  std::string output;
};

tChildRun RunChild(const QString& commands, const QString& file, const QString& home)
{
  tChildRun result;
  const std::string binary = KelvoBinary().toStdString();
  const std::string line = commands.toStdString(), path = file.toStdString();
  const std::string log = (home + QStringLiteral("/run.log")).toStdString();
  QElapsedTimer clock;
  clock.start();
  const pid_t child = fork();
  if (child == 0) {
    for (const char* sub : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      setenv(sub, home.toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("KELVO_TEST_CLOSE_WINDOWS_MS");
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execl(binary.c_str(), binary.c_str(), "-C", line.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  result.seconds = clock.nsecsElapsed() / 1e9;
  result.peakKb = usage.ru_maxrss;
  result.output = ReadFileBytes(QString::fromStdString(log)).toStdString();
  EXPECT_TRUE(WIFEXITED(status)) << result.output;
  return result;
}

} // namespace drc_benchmark_test

// The DRC of the test board with 100, 200 and 400 copies pasted on one spot, each beside
// the load of the same board, in child processes: the time and peak memory of the DRC run
// against those of a run that only loads the board. The findings grow with the square of
// the copies until the list is full; what it leaves out is only counted.
TEST(DrcBenchmark, DISABLED_StackedCopiesOfABoard)
{
  using drc_benchmark_test::RunChild;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  const QString design = folder.filePath(QStringLiteral("design.brd"));
  WriteFileBytes(design, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  for (const int copies : {100, 200, 400}) {
    const QString board = folder.filePath(QStringLiteral("stacked%1.brd").arg(copies));
    RunChild(QStringLiteral("SET Option.LiveDrc 0; GRID MM 1; GROUP ALL; COPY; PASTE @array@ %1 1 1 0 (60 60); "
                            "WRITE '@%2'; QUIT")
                 .arg(copies)
                 .arg(board),
             design, home);
    ASSERT_TRUE(QFileInfo::exists(board));
    drc_benchmark_test::tChildRun load{1e30, 0, {}}, check{1e30, 0, {}};
    // The load is short: the best of three; the check once.
    for (int run = 0; run < 3; ++run) {
      const auto loaded = RunChild(QStringLiteral("QUIT"), board, home);
      if (loaded.seconds < load.seconds)
        load = loaded;
    }
    check = RunChild(QStringLiteral("DRC; QUIT"), board, home);
    const size_t full = check.output.find("The error list is full");
    std::printf("%3d copies: load %.2f s %ld KB, DRC %.2f s %ld KB: DRC/load time %.1f, peak memory %.2f%s%s\n", copies,
                load.seconds, load.peakKb, check.seconds, check.peakKb, check.seconds / load.seconds,
                double(check.peakKb) / double(load.peakKb), full == std::string::npos ? "" : "\n  ",
                full == std::string::npos ? "" : check.output.substr(full, check.output.find('\n', full) - full).c_str());
    std::fflush(stdout);
  }
}

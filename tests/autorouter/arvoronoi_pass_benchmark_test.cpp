#include "autorouter/arvoronoi.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"

#include "route_board_headless.h"
#include "seeded_board.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QRunnable>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The seeded board with its signals' wires and vias taken out: every connection open.
QString VorOpenSeededBoard(int elements, int pours)
{
  QString text = MakeSeededBoardText(1, elements, pours);
  const int start = text.indexOf(QLatin1String("<signals>"));
  const int end = text.indexOf(QLatin1String("</signals>"));
  QString signalText = text.mid(start, end - start);
  signalText.remove(QRegularExpression(QStringLiteral("<wire [^>]*/>\\n")));
  signalText.remove(QRegularExpression(QStringLiteral("<via [^>]*/>\\n")));
  return text.left(start) + signalText + text.mid(end);
}

class cVorPassRunnable : public QRunnable
{
public:
  explicit cVorPassRunnable(cHeadlessRoute& route) : m_route(route) { setAutoDelete(false); }
  void run() override { m_route.Route(tHeadlessRouteStages()); }

private:
  cHeadlessRoute& m_route;
};

// Wall-clock milliseconds of the routes run side by side on the global pool.
double VorRunOnPool(std::vector<std::unique_ptr<cHeadlessRoute>>& routes)
{
  std::vector<std::unique_ptr<cVorPassRunnable>> runs;
  QElapsedTimer clock;
  clock.start();
  for (auto& route : routes) {
    runs.push_back(std::make_unique<cVorPassRunnable>(*route));
    QThreadPool::globalInstance()->start(runs.back().get());
  }
  QThreadPool::globalInstance()->waitForDone();
  return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

// The topological router's pass on the seeded board with every connection open, beside
// the board's loading and one design rule check of the result measured in the same run;
// then the pass with work graphs built over the whole router graph (the same wiring), then
// one job and one job per core side by side on the global pool, each job's wiring equal
// to its single run's. KELVO_VOR_BENCH_ELEMENTS sets the board's size (2000 is
// the speed records' board; its obstacle merging alone takes about half an hour) and
// KELVO_VOR_BENCH_POURS its pours of GND (8 as in the speed records).
TEST(VorBenchmark, DISABLED_VorUdodadPassOfTheSeededBoardAgainstLoadingAndCheckingIt)
{
  const QByteArray size = qgetenv("KELVO_VOR_BENCH_ELEMENTS");
  const int elements = size.isEmpty() ? 200 : std::atoi(size.constData());
  const QByteArray pourText = qgetenv("KELVO_VOR_BENCH_POURS");
  const int pours = pourText.isEmpty() ? 8 : std::atoi(pourText.constData());
  const QString text = VorOpenSeededBoard(elements, pours);
  const double load = BestOf(3, [&] {
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("seeded.brd"), text, &report));
  });
  cAutoVoronoiMain job(0);
  const tHeadlessRouteResult single = RouteBoardHeadless(text, job);
  ASSERT_TRUE(single.routed);
  std::printf("%d elements, %d pours: load %.0f ms; VorUdodad %.0f ms = %.1f x load = %.2f x one check (%.0f ms)\n", elements,
              pours, load, single.routeMs, single.routeMs / load, single.routeMs / single.drcMs, single.drcMs);
  std::fflush(stdout);
  // The same pass with every signal's work graph built over the whole router graph.
  cAutoVoronoiMain wholeJob(0);
  wholeJob.searchWholeRouterGraph = 1;
  const tHeadlessRouteResult whole = RouteBoardHeadless(text, wholeJob);
  EXPECT_EQ(whole.layoutHash, single.layoutHash) << "the same wiring as with the work graph grown locally";
  std::printf("wiring %016llx; work graphs over the whole router graph: %.0f ms = %.2f x the local ones\n",
              static_cast<unsigned long long>(single.layoutHash), whole.routeMs, whole.routeMs / single.routeMs);
  std::fflush(stdout);

  const tHeadlessRouteStages noCheck{true, false, false};
  // KELVO_VOR_BENCH_JOBS limits the side-by-side jobs on a shared machine.
  const QByteArray limit = qgetenv("KELVO_VOR_BENCH_JOBS");
  const int cores = limit.isEmpty() ? std::max(1, QThread::idealThreadCount()) : std::max(1, std::atoi(limit.constData()));
  for (const int count : {1, cores}) {
    std::vector<std::unique_ptr<cAutoVoronoiMain>> jobs;
    std::vector<std::unique_ptr<cHeadlessRoute>> routes;
    for (int i = 0; i < count; ++i) {
      jobs.push_back(std::make_unique<cAutoVoronoiMain>(i));
      routes.push_back(std::make_unique<cHeadlessRoute>(text, *jobs.back()));
      ASSERT_TRUE(routes.back()->Ready());
    }
    const double wall = VorRunOnPool(routes);
    for (auto& route : routes) {
      route->Finish(noCheck);
      EXPECT_EQ(route->result.layoutHash, single.layoutHash) << "the same wiring as the single run";
    }
    std::printf("%d job(s) side by side: %.0f ms = %.2f x the single run\n", count, wall, wall / single.routeMs);
    std::fflush(stdout);
  }
}

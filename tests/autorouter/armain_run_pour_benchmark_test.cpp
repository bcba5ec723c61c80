// AUTO with effort Low on sparse two-layer boards that a router can finish, of 100 and 400
// signals, without a pour and with a GND pour over the whole bottom layer, for one pool
// thread and for every core the process may run on; beside the board's load and polygon
// calculation measured in the same run. KELVO_AUTO_BENCH_NETS picks the sizes ("100,400"
// by default), KELVO_AUTO_BENCH_THREADS the pool sizes ("1,0": one thread and every core),
// KELVO_AUTO_BENCH_FORMS the boards ("0,1": without and with the pour).
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_auto_outcome.h"
#include "seeded_board.h"
#include "threadwork.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::vector<int> NumbersOf(const char* variable, std::vector<int> fallback)
{
  std::vector<int> numbers;
  for (const QByteArray& word : qgetenv(variable).split(',')) {
    bool ok = false;
    const int n = word.trimmed().toInt(&ok);
    if (ok && n >= 0)
      numbers.push_back(n);
  }
  return numbers.empty() ? fallback : numbers;
}

QString FindingsText(const tArAutoOutcome& outcome)
{
  QStringList kinds;
  for (const auto& kind : outcome.findings)
    kinds << QStringLiteral("%1:%2").arg(kind.first).arg(kind.second);
  return kinds.isEmpty() ? QStringLiteral("none") : kinds.join(QLatin1Char(' '));
}

} // namespace

TEST(ArJobRunPourBenchmark, DISABLED_AutoOnTheRoutingBoardWithAndWithoutABottomPourAgainstItsLoadAndPolygons)
{
  const std::vector<int> sizes = NumbersOf("KELVO_AUTO_BENCH_NETS", {100, 400});
  std::vector<int> poolSizes = NumbersOf("KELVO_AUTO_BENCH_THREADS", {1, 0});
  const std::vector<int> forms = NumbersOf("KELVO_AUTO_BENCH_FORMS", {0, 1});
  const int cores = ProcessorsForThisProgram();
  for (int& threads : poolSizes)
    if (threads == 0)
      threads = cores;
  for (int nets : sizes) {
    double plainMs[2] = {0, 0};
    for (int form : forms) {
      const bool pour = form != 0;
      const QString text = MakeSeededRoutingBoardText(1, nets, pour);
      double loadMs = 0, polygonMs = 0;
      {
        QString report;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("seeded.brd"), text, &report));
        loadMs = double(clock.nsecsElapsed()) / 1e6;
        ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
        clock.restart();
        drawing->GetBoard()->CalculatePolygons(true, 0, true, IdentityTransformation);
        polygonMs = double(clock.nsecsElapsed()) / 1e6;
      }
      const double reference = loadMs + polygonMs;
      std::printf("%d signals, %s: load %.1f ms, polygon calculation %.1f ms\n", nets,
                  pour ? "bottom GND pour" : "no pour", loadMs, polygonMs);
      std::fflush(stdout);
      double oneThreadMs = 0;
      for (size_t run = 0; run < poolSizes.size(); ++run) {
        const int threads = poolSizes[run];
        const tArAutoOutcome outcome = ArRunAuto(text, threads, true);
        std::printf("  %d pool threads: AUTO %.0f ms (%.0fx load and polygons), %s, %d vias, DRC %d (%s), copper %016" PRIx64
                    ", statistics %016" PRIx64,
                    threads, outcome.ms, reference > 0 ? outcome.ms / reference : 0.0,
                    outcome.finished.isEmpty() ? "no result" : qPrintable(outcome.finished), outcome.vias,
                    outcome.Findings(), qPrintable(FindingsText(outcome)), HashText(outcome.signalText),
                    HashText(outcome.statistics));
        if (threads == 1)
          oneThreadMs = outcome.ms;
        else if (oneThreadMs > 0)
          std::printf(", %.2fx faster than one thread", oneThreadMs / outcome.ms);
        if (!pour && run < 2)
          plainMs[run] = outcome.ms;
        else if (pour && run < 2 && plainMs[run] > 0)
          std::printf(", %.2fx the time without the pour", outcome.ms / plainMs[run]);
        std::printf("\n");
        std::fflush(stdout);
        EXPECT_FALSE(outcome.finished.isEmpty());
      }
    }
  }
}

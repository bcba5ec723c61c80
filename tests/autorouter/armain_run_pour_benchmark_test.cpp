// AUTO with effort Low on sparse boards that a router can finish, of 100 and 400 signals,
// each board without and with its pour, for one pool thread and for every core the process
// may run on; beside the board's load and polygon calculation measured in the same run.
// KELVO_AUTO_BENCH_NETS picks the sizes ("100,400" by default), KELVO_AUTO_BENCH_THREADS
// the pool sizes ("1,0": one thread and every core), KELVO_AUTO_BENCH_FORMS the boards
// (all by default):
//   0, 1  two layers, without a pour and with a GND pour over the whole bottom layer;
//   2, 3  four layers (1, 2, 15 and 16 routed), the signal GND without its pour and with
//         its pour over the whole inner layer 2;
//   4, 5  two layers, the signal GND without its pour and with its pour as islands under
//         the through-hole elements of GND on the bottom, the channels left free;
//   6, 7  four layers, every second contact of GND moved to VCC, both without their pours
//         and with GND's over layer 2 and VCC's over layer 15.
#include "autorouter/arparams.h"
#include "checks/designrules.h"
#include "model/drawfile.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "ar_auto_outcome.h"
#include "file_contents.h"
#include "seeded_board.h"
#include "threadwork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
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

struct tPourBenchForm {
  const char* label;
  tRoutingBoardForm board;
  // The form without this one's pour, or -1 for a board without a pour.
  int without;
};

// The forms by their number in KELVO_AUTO_BENCH_FORMS.
const std::vector<tPourBenchForm>& PourBenchForms()
{
  using F = tRoutingBoardForm;
  static const std::vector<tPourBenchForm> forms = {
      {"two layers, no pour", {}, -1},
      {"two layers, bottom GND pour", {false, F::pourWholeLayer, 16, false}, 0},
      {"four layers, GND without its pour", {true, F::pourWholeLayer, 2, true}, -1},
      {"four layers, GND pour over layer 2", {true, F::pourWholeLayer, 2, false}, 2},
      {"two layers, GND without its islands", {false, F::pourUnderElements, 16, true}, -1},
      {"two layers, GND islands on the bottom between the channels", {false, F::pourUnderElements, 16, false}, 4},
      {"four layers, GND and VCC without their pours", {true, F::pourWholeLayer, 2, true, 15}, -1},
      {"four layers, GND pour over layer 2 and VCC pour over layer 15", {true, F::pourWholeLayer, 2, false, 15}, 6},
  };
  return forms;
}

// The wires of the routed copper by layer, "1:n 2:n 15:n 16:n" for the layers that have any.
QString WiresByLayer(const QString& signalText)
{
  std::map<int, int> counts;
  static const QRegularExpression wire(QStringLiteral("<wire [^>]*layer=\"(\\d+)\""));
  for (auto match = wire.globalMatch(signalText); match.hasNext();)
    ++counts[match.next().captured(1).toInt()];
  QStringList parts;
  for (const auto& [layer, count] : counts)
    if (layer >= 1 && layer <= 16)
      parts << QStringLiteral("%1:%2").arg(layer).arg(count);
  return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char(' '));
}

// The vias of the signal GND in the routed copper.
int GroundVias(const QString& signalText)
{
  const int start = signalText.indexOf(QLatin1String("<signal name=\"GND\""));
  if (start < 0)
    return 0;
  const int end = signalText.indexOf(QLatin1String("</signal>"), start);
  return signalText.mid(start, end < 0 ? -1 : end - start).count(QLatin1String("<via "));
}

const oSignal* FindSignalNamed(const oBoard& board, const QString& name)
{
  const oSignal* found = nullptr;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    if (const oSignal* signal = object->ToSignal(); signal && signal->GetName() == name)
      found = signal;
  });
  return found;
}

std::vector<const oPolygon*> PolygonsOf(const oSignal& signal)
{
  std::vector<const oPolygon*> polygons;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oPolygon* polygon = child->ToPolygon())
      polygons.push_back(polygon);
  return polygons;
}

} // namespace

// The generator's forms of the benchmark: each loads, has its pour on the layer asked for
// and poured (no island is dropped as unconnected), the islands keep to the element's
// cell, the board without the pour is the same text less the polygons, and the four-layer
// board's setup and autorouter parameters give the router the layers 1, 2, 15 and 16 at
// one base cost.
TEST(ArJobRunPourBenchmark, TheBoardFormsLoadWithTheirPoursAndRoutedLayers)
{
  const std::vector<tPourBenchForm>& forms = PourBenchForms();
  for (size_t number = 0; number < forms.size(); ++number) {
    const tPourBenchForm& form = forms[number];
    SCOPED_TRACE(form.label);
    const QString text = MakeSeededRoutingBoardText(1, 100, form.board);
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("seeded.brd"), text, &report));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
    oBoard& board = *drawing->GetBoard();
    ASSERT_TRUE(board.CalculatePolygons(true, 0, true, IdentityTransformation));

    const oSignal* ground = FindSignalNamed(board, QStringLiteral("GND"));
    const bool poured = form.board.pour != tRoutingBoardForm::pourNone && !form.board.leavePolygonsOut;
    EXPECT_EQ(ground != nullptr, form.board.pour != tRoutingBoardForm::pourNone);
    const std::vector<const oPolygon*> polygons = ground ? PolygonsOf(*ground) : std::vector<const oPolygon*>();
    EXPECT_EQ(polygons.empty(), !poured);
    if (form.board.pour == tRoutingBoardForm::pourUnderElements && poured) {
      EXPECT_GT(polygons.size(), 5u) << "an island under each through-hole element of GND";
    }
    const oSignal* supply = FindSignalNamed(board, QStringLiteral("VCC"));
    EXPECT_EQ(supply != nullptr, form.board.supplyLayer != 0);
    if (supply) {
      const std::vector<const oPolygon*> own = PolygonsOf(*supply);
      EXPECT_EQ(own.size(), poured ? 1u : 0u);
      for (const oPolygon* polygon : own) {
        EXPECT_EQ(polygon->layer, form.board.supplyLayer);
        EXPECT_TRUE(polygon->GetCalculatedData() && !polygon->GetCalculatedData()->IsTerminator());
      }
      // Every second contact of the supplies, the first with GND.
      const int grounds = ground->CountContactRefs(), supplies = supply->CountContactRefs();
      EXPECT_GT(supplies, 0);
      EXPECT_TRUE(grounds == supplies || grounds == supplies + 1) << grounds << " GND, " << supplies << " VCC";
    }
    for (const oPolygon* polygon : polygons) {
      EXPECT_EQ(polygon->layer, form.board.pourLayer);
      const cContour* fill = polygon->GetCalculatedData();
      EXPECT_TRUE(fill && !fill->IsTerminator()) << "a pour without fill is cut off from GND";
      if (form.board.pour != tRoutingBoardForm::pourUnderElements)
        continue;
      // The 12 mm cells of the elements start 6 mm before the first at 10 mm; an island
      // keeps at least 1.5 mm from its cell's border, the half of a free channel.
      const int32_t mm = 320000, cell = 12 * mm, first = 4 * mm;
      int32_t left = INT32_MAX, bottom = INT32_MAX, right = INT32_MIN, top = INT32_MIN;
      for (const oWire* wire : polygon->Wires()) {
        left = std::min({left, wire->x1, wire->x2});
        right = std::max({right, wire->x1, wire->x2});
        bottom = std::min({bottom, wire->y1, wire->y2});
        top = std::max({top, wire->y1, wire->y2});
      }
      const int32_t column = (left - first) / cell, row = (bottom - first) / cell;
      EXPECT_GE(left - (first + column * cell), mm * 3 / 2);
      EXPECT_LE(right, first + (column + 1) * cell - mm * 3 / 2);
      EXPECT_GE(bottom - (first + row * cell), mm * 3 / 2);
      EXPECT_LE(top, first + (row + 1) * cell - mm * 3 / 2);
    }
    if (form.without >= 0) {
      QString less = text;
      less.remove(QRegularExpression(QStringLiteral("<polygon [^>]*>\n(<vertex [^>]*>\n)*</polygon>\n")));
      const tRoutingBoardForm& other = forms[size_t(form.without)].board;
      if (other.pour != tRoutingBoardForm::pourNone) {
        EXPECT_TRUE(less == MakeSeededRoutingBoardText(1, 100, other)) << "the same board less its pour";
      }
    }

    const cLayerSet& setup = drawing->GetDesignRules()->GetSetupLayers();
    cArParams params = board.GetAutorouterParams();
    ASSERT_FALSE(params.GetPasses().empty());
    ASSERT_TRUE(params.SetupLayers(params.GetPasses().front()));
    std::vector<int> routed;
    for (int index = 0; index <= params.LastRouterLayer(); ++index)
      routed.push_back(params.LayerOrder()[index]);
    const std::vector<int> expected =
        form.board.fourLayers ? std::vector<int>{1, 2, 15, 16} : std::vector<int>{1, 16};
    EXPECT_EQ(routed, expected);
    tArPassParams route;
    ASSERT_TRUE(params.GetPass(3, route));
    for (const int layer : expected)
      EXPECT_EQ(int(route.cfBase[layer - 1]), 0) << "layer " << layer << " at the outer layers' base cost";
    for (int layer = 1; layer <= 16; ++layer) {
      const bool wanted = std::find(expected.begin(), expected.end(), layer) != expected.end();
      EXPECT_EQ(setup.Contains(layer), wanted) << "layer " << layer << " in the setup";
      const uint8_t flags = drawing->GetSettings().GetLayerInfo().flags[layer];
      if (wanted) {
        EXPECT_EQ(flags & (lfUsable | lfActive), lfUsable | lfActive) << "layer " << layer << " in use";
      }
    }
  }
  // The first two forms are the board's old calls.
  EXPECT_TRUE(MakeSeededRoutingBoardText(1, 100, forms[0].board) == MakeSeededRoutingBoardText(1, 100));
  EXPECT_TRUE(MakeSeededRoutingBoardText(1, 100, forms[1].board) == MakeSeededRoutingBoardText(1, 100, true));
}

TEST(ArJobRunPourBenchmark, DISABLED_AutoOnTheRoutingBoardWithAndWithoutABottomPourAgainstItsLoadAndPolygons)
{
  const std::vector<tPourBenchForm>& formTable = PourBenchForms();
  std::vector<int> allForms;
  for (size_t form = 0; form < formTable.size(); ++form)
    allForms.push_back(int(form));
  const std::vector<int> sizes = NumbersOf("KELVO_AUTO_BENCH_NETS", {100, 400});
  std::vector<int> poolSizes = NumbersOf("KELVO_AUTO_BENCH_THREADS", {1, 0});
  const std::vector<int> forms = NumbersOf("KELVO_AUTO_BENCH_FORMS", allForms);
  const int cores = ProcessorsForThisProgram();
  for (int& threads : poolSizes)
    if (threads == 0)
      threads = cores;
  QStringList summary;
  for (int nets : sizes) {
    // The time of each form on each pool size of the list, for the forms with a pour.
    std::map<std::pair<int, size_t>, double> formMs;
    for (int form : forms) {
      if (size_t(form) >= formTable.size()) {
        ADD_FAILURE() << "no board form " << form;
        continue;
      }
      const tPourBenchForm& bench = formTable[size_t(form)];
      const QString text = MakeSeededRoutingBoardText(1, nets, bench.board);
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
      std::printf("%d signals, form %d, %s: load %.1f ms, polygon calculation %.1f ms\n", nets, form, bench.label,
                  loadMs, polygonMs);
      std::fflush(stdout);
      double oneThreadMs = 0;
      for (size_t run = 0; run < poolSizes.size(); ++run) {
        const int threads = poolSizes[run];
        const tArAutoOutcome outcome = ArRunAuto(text, threads, true);
        const QString finished = outcome.finished.isEmpty() ? QStringLiteral("no result") : outcome.finished;
        std::printf("  %d pool threads: AUTO %.0f ms (%.0fx load and polygons), %s, %d vias (%d of GND), DRC %d (%s), "
                    "wires by layer %s, copper %016" PRIx64 ", statistics %016" PRIx64,
                    threads, outcome.ms, reference > 0 ? outcome.ms / reference : 0.0, qPrintable(finished),
                    outcome.vias, GroundVias(outcome.signalText), outcome.Findings(), qPrintable(FindingsText(outcome)),
                    qPrintable(WiresByLayer(outcome.signalText)), HashText(outcome.signalText),
                    HashText(outcome.statistics));
        if (threads == 1)
          oneThreadMs = outcome.ms;
        else if (oneThreadMs > 0)
          std::printf(", %.2fx faster than one thread", oneThreadMs / outcome.ms);
        formMs[{form, run}] = outcome.ms;
        QString pourRatio = QStringLiteral("-");
        const auto without = formMs.find({bench.without, run});
        if (bench.without >= 0 && without != formMs.end() && without->second > 0) {
          std::printf(", %.2fx the time without the pour", outcome.ms / without->second);
          pourRatio = QString::number(outcome.ms / without->second, 'f', 2);
        }
        std::printf("\n");
        std::fflush(stdout);
        static const QRegularExpression percentText(QStringLiteral("(\\d+(\\.\\d+)? ?%) finished"));
        const QRegularExpressionMatch percent = percentText.match(finished);
        summary << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9")
                       .arg(nets)
                       .arg(form)
                       .arg(threads)
                       .arg(outcome.ms, 0, 'f', 0)
                       .arg(reference > 0 ? outcome.ms / reference : 0.0, 0, 'f', 0)
                       .arg(percent.hasMatch() ? percent.captured(1) : QStringLiteral("-"))
                       .arg(outcome.vias)
                       .arg(outcome.Findings())
                       .arg(pourRatio);
        EXPECT_FALSE(outcome.finished.isEmpty());
      }
    }
  }
  std::printf("signals | form | threads | AUTO ms | x load and polygons | finished | vias | DRC | x without the pour\n");
  for (const QString& row : summary)
    std::printf("%s\n", qPrintable(row));
}

// The board of seven GND pours on the bottom whose connections are all routed already:
// the optimize passes route GND again with its pours as the start and the targets. AUTO
// with the pours beside AUTO on the same board without them, on one pool thread (or
// KELVO_AUTO_BENCH_THREADS), each as a multiple of the board's load and polygons.
TEST(ArJobRunPourBenchmark, DISABLED_AutoOnTheSevenPourBoardAgainstItselfWithoutThePours)
{
  const QByteArray seven = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/seven-pours-60.brd"));
  ASSERT_FALSE(seven.isEmpty());
  QString plain = QString::fromUtf8(seven);
  plain.remove(QRegularExpression(QStringLiteral("<polygon[^>]*>.*?</polygon>\n?"),
                                  QRegularExpression::DotMatchesEverythingOption));
  const int threads = NumbersOf("KELVO_AUTO_BENCH_THREADS", {1}).front();
  {
    // The first load of a run also warms what every later one finds ready.
    QString report;
    std::unique_ptr<oDrawing> warm(LoadDrawingFromXml(QStringLiteral("seven.brd"), plain, &report));
  }
  double withoutMs = 0;
  for (const QString& text : {plain, QString::fromUtf8(seven)}) {
    const bool pours = text.size() != plain.size();
    QString report;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("seven.brd"), text, &report));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
    drawing->GetBoard()->CalculatePolygons(true, 0, true, IdentityTransformation);
    const double reference = double(clock.nsecsElapsed()) / 1e6;
    const tArAutoOutcome outcome = ArRunAuto(text, threads > 0 ? threads : ProcessorsForThisProgram(), true);
    std::printf("%s: AUTO %.0f ms (%.0fx load and polygons, %.1f ms), %s, %d vias, DRC %d (%s)", pours ? "seven pours" : "no pours",
                outcome.ms, reference > 0 ? outcome.ms / reference : 0.0, reference, qPrintable(outcome.finished),
                outcome.vias, outcome.Findings(), qPrintable(FindingsText(outcome)));
    if (pours && withoutMs > 0)
      std::printf(", %.2fx the time without the pours", outcome.ms / withoutMs);
    else
      withoutMs = outcome.ms;
    std::printf("\n");
    std::fflush(stdout);
    EXPECT_FALSE(outcome.finished.isEmpty());
  }
}

namespace {

// What a run of AUTO left besides its outcome: the pours' pieces and the supplies' copper.
struct tPourGoalRun {
  tArAutoOutcome outcome;
  // Pours with more than one piece of fill, over all pours.
  int splitPours = 0, pours = 0;
  int supplyVias = 0;
  double supplyMm = 0;
  bool fellApart() const { return outcome.finished.contains(QStringLiteral("fallen apart")); }
};

const char* const kPourGoalSupplies[] = {"GND", "VCC"};

tPourGoalRun RunPourGoal(const QString& text, int threads, const std::vector<int>& unrouted)
{
  tPourGoalRun run;
  const auto prepare = [&](ArRunBoard::tArRunBoard& board) {
    tArPassList& passes = board.board()->GetAutorouterParams().Passes();
    for (int layer : unrouted)
      passes.front().PrefDir[layer - 1] = ardNotRouted;
  };
  const auto inspect = [&](ArRunBoard::tArRunBoard& board) {
    ForEachObject(board.board()->GetSignals(), [&](oAny* object) {
      const oSignal* signal = object->ToSignal();
      if (!signal)
        return;
      const bool supply = signal->GetName() == QLatin1String(kPourGoalSupplies[0]) ||
                          signal->GetName() == QLatin1String(kPourGoalSupplies[1]);
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next()) {
        if (const oPolygon* polygon = child->ToPolygon()) {
          int pieces = 0;
          for (const cContour* c = polygon->GetCalculatedData(); c && !c->IsTerminator(); c = c->Next())
            pieces += (c->GetFlags() & cContour::EngineOuter) != 0;
          ++run.pours;
          run.splitPours += pieces > 1;
        } else if (supply && child->ToVia()) {
          ++run.supplyVias;
        } else if (const oWire* wire = child->ToWire(); supply && wire && !wire->IsAirWire() && wire->GetLayer() <= 16) {
          run.supplyMm += std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1) / 320000.0;
        }
      }
    });
  };
  run.outcome = ArRunAuto(text, threads, true, prepare, inspect);
  return run;
}

QString PourGoalPercent(const QString& finished)
{
  static const QRegularExpression percentText(QStringLiteral("(\\d+(\\.\\d+)?)% finished"));
  const QRegularExpressionMatch percent = percentText.match(finished);
  return percent.hasMatch() ? percent.captured(1) : QStringLiteral("-");
}

// The kinds of findings the run has more of than the reference run.
QString PourGoalNewFindings(const tArAutoOutcome& run, const tArAutoOutcome& reference)
{
  QStringList kinds;
  for (const auto& [kind, count] : run.findings) {
    const auto other = reference.findings.find(kind);
    const int before = other == reference.findings.end() ? 0 : other->second;
    if (count > before)
      kinds << QStringLiteral("%1:+%2").arg(kind).arg(count - before);
  }
  return kinds.isEmpty() ? QStringLiteral("none") : kinds.join(QLatin1Char(' '));
}

QString PourGoalWithoutPolygons(QString text)
{
  text.remove(QRegularExpression(QStringLiteral("<polygon[^>]*>.*?</polygon>\n?"),
                                 QRegularExpression::DotMatchesEverythingOption));
  return text;
}

} // namespace

// The boards of the pours the router once took for keep-outs, each beside the same board
// without its pours: the middle of KELVO_POUR_GOAL_RUNS runs (5) of AUTO with effort Low
// on every core the process may run on, its time against the time without the pours plus
// one polygon calculation of the board (measured in the same run), the completion, the
// vias, the design rule check's findings beyond those of the board without pours, and
// whether a pour fell into pieces (and the final text said so). KELVO_POUR_GOAL_ROWS picks
// the rows by number (all by default); the last row routes the four-layer board on its
// outer layers only, so that its planes are reached by vias alone, and prints the
// supplies' vias and track length.
TEST(ArJobRunPourBenchmark, DISABLED_PoursAgainstTheSameBoardsWithoutThem)
{
  using F = tRoutingBoardForm;
  const QByteArray seven = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/seven-pours-60.brd"));
  ASSERT_FALSE(seven.isEmpty());
  struct tRow {
    const char* label;
    QString text;
    std::vector<int> unrouted;
  };
  const std::vector<tRow> rows = {
      {"four layers, GND plane on layer 2", MakeSeededRoutingBoardText(5, 120, F{true, F::pourWholeLayer, 2}), {}},
      {"four layers, GND plane on layer 2, VCC plane on layer 15",
       MakeSeededRoutingBoardText(5, 120, F{true, F::pourWholeLayer, 2, false, 15}),
       {}},
      {"two layers, GND pour over the bottom", MakeSeededRoutingBoardText(5, 120, F{false, F::pourWholeLayer, 16}), {}},
      {"two layers, hatched GND pour over the bottom",
       MakeSeededRoutingBoardText(5, 120, F{false, F::pourWholeLayer, 16, false, 0, true}),
       {}},
      {"seven GND pours on the bottom", QString::fromUtf8(seven), {}},
      {"four layers, GND and VCC planes on layers 2 and 15 routed on 1 and 16 only",
       MakeSeededRoutingBoardText(5, 120, F{true, F::pourWholeLayer, 2, false, 15}),
       {2, 15}},
  };
  std::vector<int> all;
  for (size_t row = 0; row < rows.size(); ++row)
    all.push_back(int(row));
  const std::vector<int> picked = NumbersOf("KELVO_POUR_GOAL_ROWS", all);
  const int runs = std::max(1, NumbersOf("KELVO_POUR_GOAL_RUNS", {5}).front());
  const int threads = ProcessorsForThisProgram();
  const auto middle = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  QStringList summary;
  for (int number : picked) {
    if (size_t(number) >= rows.size()) {
      ADD_FAILURE() << "no row " << number;
      continue;
    }
    const tRow& row = rows[size_t(number)];
    const QString plain = PourGoalWithoutPolygons(row.text);
    std::vector<double> withMs, withoutMs, polygonMs;
    tPourGoalRun with, without;
    for (int run = 0; run < runs; ++run) {
      {
        QString report;
        std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("pours.brd"), row.text, &report));
        ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
        QElapsedTimer clock;
        clock.start();
        drawing->GetBoard()->CalculatePolygons(true, 0, true, IdentityTransformation);
        polygonMs.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
      without = RunPourGoal(plain, threads, row.unrouted);
      withoutMs.push_back(without.outcome.ms);
      with = RunPourGoal(row.text, threads, row.unrouted);
      withMs.push_back(with.outcome.ms);
      std::printf("%s, run %d: %.0f ms with the pours (%s), %.0f ms without (%s), polygons %.1f ms\n", row.label,
                  run + 1, with.outcome.ms, qPrintable(with.outcome.finished), without.outcome.ms,
                  qPrintable(without.outcome.finished), polygonMs.back());
      std::fflush(stdout);
      EXPECT_FALSE(with.outcome.finished.isEmpty());
    }
    const double ratio = middle(withMs) / (middle(withoutMs) + middle(polygonMs));
    const QString line =
        QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 / %7 | %8 / %9 | %10 | %11 | %12 of %13 | %14 | %15 / %16 | %17 / %18")
            .arg(number)
            .arg(QLatin1String(row.label))
            .arg(middle(withMs), 0, 'f', 0)
            .arg(middle(withoutMs), 0, 'f', 0)
            .arg(middle(polygonMs), 0, 'f', 1)
            .arg(PourGoalPercent(with.outcome.finished), PourGoalPercent(without.outcome.finished))
            .arg(with.outcome.vias)
            .arg(without.outcome.vias)
            .arg(with.outcome.Findings())
            .arg(PourGoalNewFindings(with.outcome, without.outcome))
            .arg(with.splitPours)
            .arg(with.pours)
            .arg(with.fellApart() ? QStringLiteral("yes") : QStringLiteral("no"))
            .arg(with.supplyVias)
            .arg(without.supplyVias)
            .arg(with.supplyMm, 0, 'f', 1)
            .arg(without.supplyMm, 0, 'f', 1);
    summary << line + QStringLiteral(" | %1").arg(ratio, 0, 'f', 2);
    std::printf("%s | x (without + polygons) %.2f\n", qPrintable(line), ratio);
    std::fflush(stdout);
  }
  std::printf("%d runs each, %d pool threads\nrow | board | ms with pours | ms without | polygons ms | finished with / "
              "without | vias with / without | DRC with | DRC beyond without | pours in pieces | fell apart said | "
              "supply vias with / without | supply mm with / without | x (without + polygons)\n",
              runs, threads);
  for (const QString& row : summary)
    std::printf("%s\n", qPrintable(row));
}

// The seeded boards of the rows above as files, for AUTO typed by hand (kelvo -C): into the
// folder KELVO_POUR_BOARD_DIR, each with and without its pours.
TEST(ArJobRunPourBenchmark, DISABLED_WriteTheSeededBoardsOfThePourRows)
{
  using F = tRoutingBoardForm;
  const QString folder = QString::fromLocal8Bit(qgetenv("KELVO_POUR_BOARD_DIR"));
  ASSERT_FALSE(folder.isEmpty()) << "KELVO_POUR_BOARD_DIR names no folder";
  const struct {
    const char* name;
    F form;
  } boards[] = {{"gnd-plane-4", F{true, F::pourWholeLayer, 2}},
                {"gnd-vcc-planes-4", F{true, F::pourWholeLayer, 2, false, 15}},
                {"gnd-pour-2", F{false, F::pourWholeLayer, 16}},
                {"gnd-hatch-2", F{false, F::pourWholeLayer, 16, false, 0, true}}};
  for (const auto& board : boards) {
    const QString text = MakeSeededRoutingBoardText(5, 120, board.form);
    for (const bool pours : {true, false}) {
      const QString path = QDir(folder).filePath(QStringLiteral("%1%2.brd")
                                                     .arg(QLatin1String(board.name))
                                                     .arg(pours ? QString() : QStringLiteral("-without")));
      ASSERT_TRUE(WriteFileBytes(path, (pours ? text : PourGoalWithoutPolygons(text)).toUtf8()));
      QString report;
      std::unique_ptr<oDrawing> back(LoadDrawingFromXml(path, QString::fromUtf8(ReadFileBytes(path)), &report));
      EXPECT_TRUE(back && back->GetBoard()) << report.toStdString();
    }
  }
}

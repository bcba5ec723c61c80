#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "checks/drcobserver.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "file_contents.h"
#include "seeded_board.h"

#include "../commands/command_window.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>

namespace drc_benchmark_test {

struct tDrcRecord {
  double milliseconds = 0;
  cDrcStatistics statistics;
  std::map<QString, int> kinds;
  uint64_t hash = 0;
};

tDrcRecord TimeDrc(oDrawing& drawing, bool useIndex)
{
  tDrcRecord record;
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  run.SetUseIndex(useIndex);
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(run.Run());
  record.milliseconds = timer.nsecsElapsed() / 1e6;
  record.statistics = run.GetStatistics();
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  QStringList signatures;
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    ++record.kinds[cDrcPolygon::GetKindName(finding->GetKind())];
    signatures << finding->GetSignatureText();
  }
  signatures.sort();
  record.hash = HashText(signatures.join(QLatin1Char('\n')));
  list.ClearErrors(true);
  return record;
}

} // namespace drc_benchmark_test

// The seeded board of 2,000 elements with an outline, vector-font names and one of each
// fault, saved and loaded again, checked with the sweep over sorted boxes and with every
// pair; both must find the same.
TEST(DrcBenchmark, DISABLED_SeededBoardWithEveryFault)
{
  QString report;
  std::unique_ptr<oDrawing> generated(LoadDrawingFromXml(
      QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8, false, true), &report));
  ASSERT_NE(generated, nullptr) << report.toStdString();
  const QString saved = generated->WriteString();
  generated.reset();
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("seeded.brd"), saved, &report));
  const double loadMs = timer.nsecsElapsed() / 1e6;
  ASSERT_NE(drawing, nullptr) << report.toStdString();

  const drc_benchmark_test::tDrcRecord indexed = drc_benchmark_test::TimeDrc(*drawing, true);
  const drc_benchmark_test::tDrcRecord allPairs = drc_benchmark_test::TimeDrc(*drawing, false);
  EXPECT_EQ(indexed.hash, allPairs.hash);
  EXPECT_EQ(indexed.kinds, allPairs.kinds);
  EXPECT_EQ(indexed.statistics.closePairs, allPairs.statistics.closePairs);
  EXPECT_FALSE(indexed.kinds.empty());
  for (const char* kind : {"Micro Via Size", "Blind Via Ratio", "Layer Setup", "Drill Size"})
    EXPECT_GE(indexed.kinds.count(QLatin1String(kind)) ? indexed.kinds.at(QLatin1String(kind)) : 0, 1) << kind;

  std::printf(
      "load %.1f ms; DRC with the sweep %.1f ms (%.2f x load), with all pairs %.1f ms (%.2f x load)\n",
      loadMs, indexed.milliseconds, indexed.milliseconds / loadMs, allPairs.milliseconds,
      allPairs.milliseconds / loadMs);
  std::printf("shapes %lld, close pairs checked %lld, drill pairs compared %lld\n",
              static_cast<long long>(indexed.statistics.shapes),
              static_cast<long long>(indexed.statistics.closePairs),
              static_cast<long long>(indexed.statistics.drillPairs));
  for (const auto& [kind, count] : indexed.kinds)
    std::printf("  %-40s %d\n", kind.toUtf8().constData(), count);
  std::printf("hash of the sorted signatures %016llx\n", static_cast<unsigned long long>(indexed.hash));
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

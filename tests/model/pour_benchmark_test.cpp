#include "geometry/polyengine.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/polygoncalc.h"

#include "message_answers.h"
#include "seeded_board.h"

#include <QElapsedTimer>

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace PourBenchmarkTest {

ClipperLib::Paths ToPaths(const cContour* contours)
{
  ClipperLib::Paths paths;
  for (const cContour* c = contours; c && !c->IsTerminator(); c = c->Next()) {
    ClipperLib::Path path;
    for (int32_t i = 0; i + 1 < c->GetCount(); ++i)
      path.push_back({c->GetPoint(i).x, c->GetPoint(i).y});
    paths.push_back(path);
  }
  return paths;
}

// FNV-1a over every record of every fill, in the board's order.
uint64_t HashFills(const oBoard* board)
{
  uint64_t hash = 1469598103934665603ull;
  for (cObjectListIterator s(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = s.Current(); s.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oPolygon* polygon = child->ToPolygon())
        for (const cContour* c = polygon->GetCalculatedData(); c && !c->IsTerminator(); c = c->Next()) {
          // Count, class and points; the terminator's second word carries nothing.
          const auto* bytes = reinterpret_cast<const unsigned char*>(c);
          const size_t size = size_t(c->GetCount() + 1) * 8;
          for (size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
          }
        }
  return hash;
}

struct tRecorded {
  ClipperLib::Paths outline;
  ClipperLib::Paths shapes;
};

TEST(ThreadedPour, OneAndFourThreadsGiveTheSameFills)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(
    LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(3, 100, 8), &report));
  ASSERT_NE(drawing, nullptr) << report.toStdString();
  oBoard* board = drawing->GetBoard();
  const int threads = GetPourThreadCount();
  SetPourThreadCount(1);
  ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
  const uint64_t single = HashFills(board);
  ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
  EXPECT_EQ(HashFills(board), single) << "again one";
  SetPourThreadCount(4);
  ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
  EXPECT_EQ(HashFills(board), single);
  ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
  EXPECT_EQ(HashFills(board), single) << "again four";
  SetPourThreadCount(threads);
  // Every pour holds a fill; those that reach nothing of their signal are empty.
  int filled = 0;
  for (cObjectListIterator s(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = s.Current(); s.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oPolygon* polygon = child->ToPolygon()) {
        ASSERT_NE(polygon->GetCalculatedData(), nullptr);
        filled += polygon->GetCalculatedData()->IsTerminator() ? 0 : 1;
      }
  EXPECT_GE(filled, 1);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// The regular board with texts a pour must keep clear of: in the package one on the top
// copper and one in the top restrict layer, which a mirrored element brings to the
// bottom where the pours lie; and on the board texts in the bottom copper, bottom
// restrict, dimension and pads layers and in a name layer, each over a pour.
QString GridBoardWithBlockingTexts()
{
  QString text = MakeGridBoardText(64);
  const QString value = QStringLiteral("layer=\"27\" font=\"vector\">&gt;VALUE</text>\n");
  EXPECT_TRUE(text.contains(value));
  text.replace(value, value + QStringLiteral("<text x=\"-1\" y=\"-0.3\" size=\"0.6\" layer=\"1\" font=\"vector\">CU</text>\n"
                                             "<text x=\"0.4\" y=\"-0.3\" size=\"0.6\" layer=\"41\" font=\"vector\">R</text>\n"));
  for (int element : {2, 11, 20})
    text.replace(QStringLiteral("<element name=\"E%1\" ").arg(element),
                 QStringLiteral("<element name=\"E%1\" rot=\"MR0\" ").arg(element));
  QString plain;
  const int layers[] = {16, 42, 20, 17, 25};
  for (int i = 0; i < 5; ++i) {
    // Between the pads of elements in the second row and beyond.
    const double x = 5 + (i + 1) * 5.08 + 2.54, y = 5 + (i + 1) * 5.08 + 0.6;
    plain += QStringLiteral("<text x=\"%1\" y=\"%2\" size=\"1\" layer=\"%3\" font=\"vector\">T%3</text>\n")
               .arg(x, 0, 'f', 3)
               .arg(y, 0, 'f', 3)
               .arg(layers[i]);
  }
  EXPECT_TRUE(text.contains(QLatin1String("<plain>\n")));
  text.replace(QLatin1String("<plain>\n"), QStringLiteral("<plain>\n") + plain);
  return text;
}

// Three shortcuts of the pour: texts that no pour takes are left whole instead of
// walked into strokes for each pour, the engine drops shapes wholly beyond the pour's
// box without subtracting them, and pours of one kind pass over the elements and
// signals whose shapes an earlier one found, when those lie beyond, looking at each or
// finding the near ones by their boxes and passing over the runs between. Each, and all,
// must give the fills of the reference without them, on boards with texts a pour does
// take, in copper, restrict, dimension and pads layers, mirrored or not, and with most
// of the board's copper beyond each pour.
TEST(PourShortcuts, FillsAsWithoutThem)
{
  cMessageAnswers answers;
  const struct {
    const char* name;
    QString text;
    // At most this share of the shapes reaches the engine with elements passed over: the
    // grid's row pours are all of a kind, the seeded board's of four kinds.
    double handedShare;
    // At most this share of the elements and signals that pours look at one by one are
    // looked at with the index.
    double lookedShare;
  } boards[] = {
    {"grid board with blocking texts", GridBoardWithBlockingTexts(), 0.5, 0.5},
    {"seeded board", MakeSeededBoardText(3, 100, 8), 0.75, 0.9},
  };
  const struct {
    const char* name;
    bool texts, farShapes, walkMemory, index;
  } shortcuts[] = {{"texts left whole", true, false, false, false},
                   {"far shapes dropped", false, true, false, false},
                   {"far elements passed over one by one", false, false, true, false},
                   {"far elements passed over by their boxes", false, false, true, true},
                   {"all", true, true, true, true}};
  const auto setShortcuts = [](bool texts, bool farShapes, bool walkMemory, bool index) {
    SetPourTextSkipping(texts);
    cPolygonEngine::SetFarShapeSkipping(farShapes);
    SetPourWalkMemoryUse(walkMemory);
    SetPourWalkIndexUse(index);
  };
  uint64_t plainGrid = 0;
  {
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("grid.brd"), MakeGridBoardText(64), &report));
    ASSERT_NE(drawing, nullptr) << report.toStdString();
    ASSERT_TRUE(drawing->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation));
    plainGrid = HashFills(drawing->GetBoard());
  }
  for (const auto& board : boards) {
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("board.brd"), board.text, &report));
    ASSERT_NE(drawing, nullptr) << board.name << ": " << report.toStdString();
    oBoard* loaded = drawing->GetBoard();
    setShortcuts(false, false, false, false);
    uint64_t handed = GetPolygonSubtractionTotal();
    const bool poured = loaded->CalculatePolygons(true, 0, false, IdentityTransformation);
    const uint64_t reference = HashFills(loaded);
    const uint64_t everyShape = GetPolygonSubtractionTotal() - handed;
    uint64_t lookedOneByOne = 0;
    for (const auto& shortcut : shortcuts) {
      setShortcuts(shortcut.texts, shortcut.farShapes, shortcut.walkMemory, shortcut.index);
      handed = GetPolygonSubtractionTotal();
      const uint64_t looked = GetPourWalkLookTotal();
      EXPECT_TRUE(loaded->CalculatePolygons(true, 0, false, IdentityTransformation)) << board.name;
      EXPECT_EQ(HashFills(loaded), reference) << board.name << ", " << shortcut.name;
      // Passed over, far shapes never reach the engine.
      if (shortcut.walkMemory)
        EXPECT_LT(double(GetPolygonSubtractionTotal() - handed), board.handedShare * double(everyShape))
          << board.name << ", " << shortcut.name;
      if (shortcut.walkMemory && !shortcut.index)
        lookedOneByOne = GetPourWalkLookTotal() - looked;
      if (shortcut.index)
        EXPECT_LT(double(GetPourWalkLookTotal() - looked), board.lookedShare * double(lookedOneByOne))
          << board.name << ", " << shortcut.name << " against " << lookedOneByOne;
    }
    setShortcuts(true, true, true, true);
    ASSERT_TRUE(poured) << board.name;
    EXPECT_NE(reference, plainGrid) << board.name << ": the texts reach the pours";
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(PourBenchmark, DISABLED_SeededBoardPouredAgainstClipper)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(
    LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, qEnvironmentVariableIntValue("POUR_ELEMENTS") ? qEnvironmentVariableIntValue("POUR_ELEMENTS") : 2000, 8), &report));
  ASSERT_NE(drawing, nullptr) << report.toStdString();
  oBoard* board = drawing->GetBoard();

  std::map<const oPolygon*, tRecorded> recorded;
  SetSubtractionRecorder([&recorded](const oPolygon* polygon, const cContour* contours, bool outline) {
    ClipperLib::Paths paths = ToPaths(contours);
    ClipperLib::Paths& target = outline ? recorded[polygon].outline : recorded[polygon].shapes;
    target.insert(target.end(), paths.begin(), paths.end());
  });
  const uint64_t before = GetPolygonSubtractionTotal();
  ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
  SetSubtractionRecorder({});
  const uint64_t subtractions = GetPolygonSubtractionTotal() - before;
  const uint64_t hash = HashFills(board);
  // Clipper gets every contour the pour subtracts, from every polygon's outline. It
  // neither marks pieces nor nests holes, which the pour does on top, so the ratio
  // errs against the pour.
  size_t recordedShapes = 0;
  for (const auto& entry : recorded) {
    EXPECT_EQ(entry.second.outline.size(), 1u);
    recordedShapes += entry.second.shapes.size();
  }
  EXPECT_EQ(recordedShapes, subtractions);

  double pourBest = 1e18, singleBest = 1e18, clipperBest = 1e18, singleCpu = 1e18, clipperCpu = 1e18;
  const auto cpuNow = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  const int threads = GetPourThreadCount();
  for (int round = 0; round < 2; ++round) {
    QElapsedTimer timer;
    SetPourThreadCount(1);
    double cpu = cpuNow();
    timer.start();
    ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
    singleBest = std::min(singleBest, timer.nsecsElapsed() / 1e6);
    singleCpu = std::min(singleCpu, cpuNow() - cpu);
    EXPECT_EQ(HashFills(board), hash);
    SetPourThreadCount(threads);
    timer.start();
    ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
    pourBest = std::min(pourBest, timer.nsecsElapsed() / 1e6);
    EXPECT_EQ(HashFills(board), hash);

    cpu = cpuNow();
    timer.start();
    for (const auto& entry : recorded) {
      ClipperLib::Clipper clipper;
      clipper.AddPaths(entry.second.outline, ClipperLib::ptSubject, true);
      clipper.AddPaths(entry.second.shapes, ClipperLib::ptClip, true);
      ClipperLib::Paths difference;
      clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    clipperBest = std::min(clipperBest, timer.nsecsElapsed() / 1e6);
    clipperCpu = std::min(clipperCpu, cpuNow() - cpu);
  }
  const size_t polygons = recorded.size();
  std::printf("pour: %zu polygons, %.2f ms per polygon (%.2f ms), %llu subtracted contours, fill hash %016llx\n",
              polygons, pourBest / std::max<size_t>(polygons, 1), pourBest,
              static_cast<unsigned long long>(subtractions), static_cast<unsigned long long>(hash));
  std::printf("one thread: %.2f ms; %d threads: %.2f ms\n", singleBest, threads, pourBest);
  std::printf("clipper, same shapes: %.2f ms; pour / clipper = %.2f (one thread %.2f)\n", clipperBest,
              pourBest / clipperBest, singleBest / clipperBest);
  std::printf("thread time, one thread: pour %.2f ms, clipper %.2f ms; pour / clipper = %.2f\n", singleCpu, clipperCpu,
              singleCpu / clipperCpu);
}

} // namespace PourBenchmarkTest

// The regular board of 10,000 elements poured with the memory's index, with the memory
// looking at each entry, and with every pour walking the whole board, side by side.
TEST(PourBenchmark, DISABLED_GridBoardPouredWithTheMemorysIndex)
{
  using namespace PourBenchmarkTest;
  cMessageAnswers answers;
  const int elements = qEnvironmentVariableIntValue("POUR_ELEMENTS") ? qEnvironmentVariableIntValue("POUR_ELEMENTS") : 10000;
  QString report;
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("grid.brd"), MakeGridBoardText(elements), &report));
  const double load = timer.nsecsElapsed() / 1e6;
  ASSERT_NE(drawing, nullptr) << report.toStdString();
  oBoard* board = drawing->GetBoard();
  const int threads = GetPourThreadCount();
  // One thread shows the walk's own share, which the engines' threads hide.
  const struct {
    const char* name;
    bool memory, index;
    int threads;
  } ways[] = {{"whole walks", false, false, threads},
              {"memory, one by one", true, false, threads},
              {"memory and index", true, true, threads},
              {"one thread, memory, one by one", true, false, 1},
              {"one thread, memory and index", true, true, 1}};
  constexpr int count = int(sizeof ways / sizeof ways[0]);
  double best[count];
  std::fill(best, best + count, 1e18);
  uint64_t looked[count] = {}, hashes[count] = {};
  for (int round = 0; round < 3; ++round)
    for (int way = 0; way < count; ++way) {
      SetPourWalkMemoryUse(ways[way].memory);
      SetPourWalkIndexUse(ways[way].index);
      SetPourThreadCount(ways[way].threads);
      const uint64_t before = GetPourWalkLookTotal();
      timer.restart();
      ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
      best[way] = std::min(best[way], timer.nsecsElapsed() / 1e6);
      looked[way] = GetPourWalkLookTotal() - before;
      hashes[way] = HashFills(board);
    }
  SetPourWalkMemoryUse(true);
  SetPourWalkIndexUse(true);
  SetPourThreadCount(threads);
  std::printf("grid board of %d elements: load %.1f ms, fill hash %016llx\n", elements, load,
              static_cast<unsigned long long>(hashes[0]));
  for (int way = 0; way < count; ++way) {
    EXPECT_EQ(hashes[way], hashes[0]) << ways[way].name;
    const double oneByOne = best[ways[way].threads == 1 ? 3 : 1];
    std::printf("  %s: pours %.1f ms (%.2f x load, %.2f x one by one), %llu entries looked at\n", ways[way].name,
                best[way], best[way] / load, best[way] / oneByOne, static_cast<unsigned long long>(looked[way]));
  }
}

// What the pours of a board hold while they are calculated: a pour's job goes once it
// has run, so that a board of many small pours is poured in memory that grows with the
// board; a failed allocation in a pour is reported as out of memory, never an abort.
#include "model/o_board.h"

#include "../checks/limited_child.h"
#include "../commands/design_growth.h"
#include "geometry/polyengine.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/polygoncalc.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace PourMemoryTest {

// FNV-1a over every record of every fill, in the board's order; the pours without a
// fill, each as a marker of its own.
uint64_t HashFills(const oBoard* board, int* unfilled = nullptr)
{
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (cObjectListIterator s(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = s.Current(); s.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oPolygon* polygon = child->ToPolygon()) {
        if (!polygon->GetCalculatedData()) {
          mix(0xFF);
          if (unfilled)
            ++*unfilled;
        }
        for (const cContour* c = polygon->GetCalculatedData(); c && !c->IsTerminator(); c = c->Next()) {
          const auto* bytes = reinterpret_cast<const unsigned char*>(c);
          for (size_t i = 0; i < size_t(c->GetCount() + 1) * 8; ++i)
            mix(bytes[i]);
        }
      }
  return hash;
}

std::unique_ptr<oDrawing> Load(const QByteArray& text)
{
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("pours.brd"), QString::fromUtf8(text), &report));
  EXPECT_NE(drawing, nullptr) << report.toStdString();
  return drawing;
}

// Restores the pour switches the tests change.
struct tPourSettings {
  int threads = GetPourThreadCount();
  ~tPourSettings()
  {
    SetPourThreadCount(threads);
    SetPourEngineHook(nullptr);
  }
};

// A board of many small pours, on four threads and on one: the jobs, each with its
// steps for the board's shapes near the layer, go as soon as they have run; the batch
// kept every one of them until it ended. The fills are those of the pours one at a time.
TEST(PourMemory, AJobGoesOnceItHasRun)
{
  cMessageAnswers answers;
  tPourSettings settings;
  std::unique_ptr<oDrawing> drawing = Load(design_growth::BoardOfUnits(600, 3));
  ASSERT_NE(drawing, nullptr);
  oBoard* board = drawing->GetBoard();
  SetPourThreadCount(1);
  ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
  int unfilled = 0;
  const uint64_t alone = HashFills(board, &unfilled);
  EXPECT_EQ(unfilled, 0);
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    SetPourThreadCount(threads);
    std::atomic<int> most{0}, pours{0};
    SetPourEngineHook([&](cPolygonEngine&) {
      ++pours;
      for (int live = cPourJob::GetLiveCount(), seen = most.load(); live > seen && !most.compare_exchange_weak(seen, live);) {
      }
    });
    ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
    SetPourEngineHook(nullptr);
    EXPECT_EQ(pours.load(), 200);
    // Those in flight and the one the walk makes meanwhile.
    EXPECT_LE(most.load(), threads + 1);
    EXPECT_EQ(cPourJob::GetLiveCount(), 0);
    EXPECT_EQ(HashFills(board), alone);
  }
  EXPECT_EQ(answers.Texts(), QStringList());
}

// A pour's engine that runs out of memory, on a helper thread or on the calling one:
// the run of all pours says so and fails, that pour has no fill, the others keep theirs,
// and the next run pours them all.
TEST(PourMemory, APourOutOfMemoryIsReportedAndLeavesItWithoutAFill)
{
  tPourSettings settings;
  std::unique_ptr<oDrawing> drawing = Load(design_growth::BoardOfUnits(40, 4));
  ASSERT_NE(drawing, nullptr);
  oBoard* board = drawing->GetBoard();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    SetPourThreadCount(threads);
    ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
    const uint64_t whole = HashFills(board);
    cMessageAnswers answers;
    std::atomic<int> pours{0};
    SetPourEngineHook([&pours](cPolygonEngine&) {
      if (pours++ == 3)
        throw std::bad_alloc();
    });
    EXPECT_FALSE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Out of memory!")});
    int unfilled = 0;
    HashFills(board, &unfilled);
    EXPECT_EQ(unfilled, 1);
    // On one thread the run ends at the failed pour; the others keep their fills.
    EXPECT_EQ(pours.load(), threads == 1 ? 4 : 10);
    SetPourEngineHook(nullptr);
    ASSERT_TRUE(board->CalculatePolygons(true, 0, false, IdentityTransformation));
    EXPECT_EQ(HashFills(board), whole);
  }
}

// A board of 1,000 units with a pour in every signal: every pour's job held a copy of
// all the bottom copper of the board, and the batch kept every job until its end, a
// few hundred megabytes. In a child that may take 96 MB beyond the loaded board, the
// pours are calculated.
TEST(PourMemory, ABoardOfManyPoursIsPouredInMemoryThatGrowsWithTheBoard)
{
  if (kAddressLimitReserved)
    GTEST_SKIP() << "the address checker reserves more address space than the limit leaves";
  constexpr int kPoured = 10;
  if (const long long margin = LittleMemoryMargin()) {
    cMessageAnswers answers;
    std::unique_ptr<oDrawing> drawing = Load(design_growth::BoardOfUnits(1000, 1));
    if (!drawing)
      EndLittleMemoryChild(1);
    SetPourThreadCount(4);
    LimitMemory(margin);
    const bool poured = drawing->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation);
    LiftMemoryLimit();
    int unfilled = 0;
    HashFills(drawing->GetBoard(), &unfilled);
    EndLittleMemoryChild(poured && unfilled == 0 && answers.Texts().isEmpty() ? kPoured : 2);
  }
  const int answer = RunTestWithLittleMemory(96LL << 20, {}, 300);
  EXPECT_EQ(answer, kPoured) << (answer == -1 ? "the pours ended the program" : "");
}

// A limit that leaves no room for a helper thread's stack: the thread pool the pours went
// to kept their work queued for a thread that never started, and the pours waited for
// ever. The pours are made on the calling thread then, and the board is poured.
TEST(PourMemory, PoursForWhichNoThreadCanStartArePouredOnTheCallingThread)
{
  if (kAddressLimitReserved)
    GTEST_SKIP() << "the address checker reserves more address space than the limit leaves";
  constexpr int kPoured = 10;
  if (const long long margin = LittleMemoryMargin()) {
    cMessageAnswers answers;
    std::unique_ptr<oDrawing> drawing = Load(design_growth::BoardOfUnits(40, 1));
    if (!drawing)
      EndLittleMemoryChild(1);
    SetPourThreadCount(4);
    LimitMemory(margin);
    // Every thread's stack takes more address space than the limit leaves.
    bool noThread = false;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      noThread = true;
    }
    const bool poured = noThread && drawing->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation);
    LiftMemoryLimit();
    int unfilled = 0;
    HashFills(drawing->GetBoard(), &unfilled);
    EndLittleMemoryChild(!noThread ? 3 : poured && unfilled == 0 && answers.Texts().isEmpty() ? kPoured : 2);
  }
  const int answer = RunTestWithLittleMemory(4LL << 20, {}, 300);
  EXPECT_EQ(answer, kPoured) << (answer == -1 ? "the pours ended the program" : answer == 3 ? "a thread started" : "");
}

} // namespace PourMemoryTest

/*
 * Checks how CreateJobs turns the settings of a cMainMenuAuto dialog into a list of routing jobs.
 * The tests that call it first set up a small board, because the dialog takes over the board's
 * pass list when it is built, and then read the passes of the resulting jobs. The job lists live
 * in a tVariantRun, which frees them at the end of its scope. Further checks cover copying a pass,
 * numbering the jobs and the BGA escape jobs, whose settings dialog has to be answered while
 * CreateJobs is still running.
 */
#include "autorouter/armain_variants.h"

#include "autorouter/arbga.h"
#include "autorouter/armain.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/d_autodialogs.h"
#include "checks/designrules.h"

#include "ar_dialog_board.h"
#include "dialog_driver.h"
#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// The jobs of one run, deleted with it.
struct tVariantRun {
  QList<cAutoMain*> jobs;
  QList<cAutoBGAMain*> bgaJobs;
  ~tVariantRun()
  {
    // A BGA job stands in both lists, so this loop passes over it and leaves it to qDeleteAll;
    // without the lookup it would be deleted twice.
    for (cAutoMain* job : jobs)
      if (!bgaJobs.contains(static_cast<cAutoBGAMain*>(job)))
        delete job;
    qDeleteAll(bgaJobs);
  }
};

// What one job of the variants is expected to carry: the router, the routing grid and
// the direction codes of the layers named (by layer number 1 to 16).
struct tExpectedJob {
  bool vorUdodad;
  double grid;
  // Layers left out are expected to keep the board's direction in a classic job, and to become
  // ardAny in a VorUdodad job if they are routed at all.
  std::map<int, uint8_t> codes;
};

bool SamePasses(const tArPassList& a, const tArPassList& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(tArPassParams)) != 0)
      return false;
  return true;
}

const tArPassParams& HeadOf(const cAutoMain* job) { return job->GetPasses().front(); }

} // namespace

// Each case lists its jobs in the order they must appear. Code 16 marks an auto layer, which the
// variants replace by other codes: with top and bottom both 16, Low gives the pairs 8/10 and 10/8,
// and High adds 0/0 and four mixed pairs. Next to a partner with a fixed code, Low gives the one
// other code, so partner 8 yields 10.
TEST(RoutingVariantJobs, VariantsTable)
{
  struct tCase {
    const char* name;
    std::vector<int> layers;
    int unit;
    std::map<int, uint8_t> directions; // by layer number; the rest keep the board's
    bool autoGrid;
    int effort;
    // 0 asks for the classic variants alone, 1 puts the VorUdodad job in front of them, and 2
    // leaves only the VorUdodad job, even with auto grid on and effort High.
    int vorUdodad;
    std::vector<tExpectedJob> expected;
  };
  // A classic job keeps this board grid unless auto grid is on; auto grids start at 160000 or
  // 203200 and halve with each further variant.
  constexpr double fixed = 50000;
  const std::vector<tCase> cases = {
      {"nothing varies", {1, 16}, unitMm, {{1, 10}, {16, 8}}, false, 0, 0, {{false, fixed, {{1, 10}, {16, 8}}}}},
      {"bottom auto, top vertical, Low: the vertical variant is skipped",
       {1, 16},
       unitMm,
       {{1, 8}, {16, 16}},
       false,
       0,
       0,
       {{false, fixed, {{1, 8}, {16, 10}}}}},
      {"top and bottom auto, High: seven pairs",
       {1, 16},
       unitMm,
       {{1, 16}, {16, 16}},
       false,
       2,
       0,
       {{false, fixed, {{1, 8}, {16, 10}}},
        {false, fixed, {{1, 10}, {16, 8}}},
        {false, fixed, {{1, 0}, {16, 0}}},
        {false, fixed, {{1, 8}, {16, 0}}},
        {false, fixed, {{1, 10}, {16, 0}}},
        {false, fixed, {{1, 0}, {16, 8}}},
        {false, fixed, {{1, 0}, {16, 10}}}}},
      {"three auto layers: top and bottom vary, the inner one is any",
       {1, 2, 16},
       unitMm,
       {{1, 16}, {2, 16}, {16, 16}},
       false,
       1,
       0,
       {{false, fixed, {{1, 8}, {2, 0}, {16, 10}}},
        {false, fixed, {{1, 10}, {2, 0}, {16, 8}}},
        {false, fixed, {{1, 0}, {2, 0}, {16, 0}}}}},
      {"two inner auto layers are varied in ascending order",
       {1, 3, 5, 16},
       unitMm,
       {{1, 10}, {3, 16}, {5, 16}, {16, 8}},
       false,
       0,
       0,
       {{false, fixed, {{3, 8}, {5, 10}}}, {false, fixed, {{3, 10}, {5, 8}}}}},
      {"one inner auto layer, partner horizontal, High",
       {1, 2, 3, 16},
       unitMm,
       {{1, 10}, {2, 16}, {3, 10}, {16, 8}},
       false,
       2,
       0,
       {{false, fixed, {{2, 8}, {3, 10}}},
        {false, fixed, {{2, 0}}},
        {false, fixed, {{2, 12}}},
        {false, fixed, {{2, 14}}}}},
      {"top auto, its partner is the bottom",
       {1, 16},
       unitMm,
       {{1, 16}, {16, 10}},
       false,
       0,
       0,
       {{false, fixed, {{1, 8}, {16, 10}}}}},
      {"auto grid in mm, Low: two grids",
       {1, 16},
       unitMm,
       {{1, 10}, {16, 8}},
       true,
       0,
       0,
       {{false, 160000, {}}, {false, 80000, {}}}},
      {"auto grid in mil, Medium: three grids",
       {1, 16},
       unitMil,
       {{1, 10}, {16, 8}},
       true,
       1,
       0,
       {{false, 203200, {}}, {false, 101600, {}}, {false, 50800, {}}}},
      {"auto grid in inch counts as mil",
       {1, 16},
       unitInch,
       {{1, 10}, {16, 8}},
       true,
       0,
       0,
       {{false, 203200, {}}, {false, 101600, {}}}},
      {"an effort the box does not offer counts as Low",
       {1, 16},
       unitMm,
       {{1, 16}, {16, 16}},
       false,
       5,
       0,
       {{false, fixed, {{1, 8}, {16, 10}}}, {false, fixed, {{1, 10}, {16, 8}}}}},
      {"VorUdodad beside the classic variants comes first",
       {1, 16},
       unitMm,
       {{1, 16}, {16, 10}},
       false,
       0,
       1,
       {{true, 48000, {{1, 0}, {16, 0}}}, {false, fixed, {{1, 8}, {16, 10}}}}},
      {"VorUdodad alone",
       {1, 2, 16},
       unitMm,
       {{1, 16}, {2, 2}, {16, 16}},
       true,
       2,
       2,
       {{true, 48000, {{1, 0}, {2, 2}, {16, 0}}}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cArDialogBoard b(c.layers, c.unit);
    cDesignRules* rules = b.drawing->GetDesignRules();
    ASSERT_NE(rules, nullptr);
    // These values put the VorUdodad grid of the cases at (64000 + 32000) / 2 = 48000.
    rules->mdWireWire = 64000;
    rules->msWidth = 32000;
    rules->GetNetClass(0)->SetWidth(0);
    // This is the board's own record, so it has to be changed before the dialog is built. PrefDir
    // counts from 0: layer 16 is entry 15.
    tArPassParams& boardHead = b.Passes().front();
    boardHead.RoutingGrid = fixed;
    for (const auto& direction : c.directions)
      boardHead.PrefDir[direction.first - 1] = direction.second;
    cMainMenuAuto dialog(&b.window, QString());
    dialog.autoGrid = c.autoGrid;
    dialog.effort = c.effort;
    dialog.vorUdodadVariant = c.vorUdodad;
    const tArPassList before = dialog.params;

    tVariantRun run;
    ASSERT_TRUE(CreateJobs(&b.window, run.jobs, run.bgaJobs, dialog, false));
    EXPECT_TRUE(SamePasses(dialog.params, before)) << "the dialog's list is never changed";
    ASSERT_EQ(run.jobs.size(), int(c.expected.size()));
    for (int i = 0; i < run.jobs.size(); ++i) {
      SCOPED_TRACE(i);
      const cAutoMain* job = run.jobs[i];
      const tExpectedJob& expected = c.expected[size_t(i)];
      EXPECT_EQ(job->JobNumber(), i);
      EXPECT_EQ(dynamic_cast<const cAutoVoronoiMain*>(job) != nullptr, expected.vorUdodad);
      EXPECT_EQ(HeadOf(job).RoutingGrid, expected.grid);
      for (int layer = 1; layer <= 16; ++layer) {
        const auto code = expected.codes.find(layer);
        const uint8_t own = boardHead.PrefDir[layer - 1];
        // The VorUdodad routes in any direction on every layer in use.
        const uint8_t kept = expected.vorUdodad && own != ardNotRouted ? uint8_t(ardAny) : own;
        const uint8_t want = code != expected.codes.end() ? code->second : kept;
        EXPECT_EQ(int(HeadOf(job).PrefDir[layer - 1]), int(want)) << "layer " << layer;
      }
      if (!expected.vorUdodad) {
        // A classic variant differs from the setup only in its grid and directions.
        tArPassList passes = job->GetPasses();
        // Putting the setup's grid and directions back removes the two permitted differences;
        // whatever still differs, in the first pass or a later one, fails the byte comparison.
        passes.front().RoutingGrid = before.front().RoutingGrid;
        std::memcpy(passes.front().PrefDir, before.front().PrefDir, 16);
        EXPECT_TRUE(SamePasses(passes, before));
      }
    }
  }
}

// The passes behind Route give way to 2 * n copies of it, n being 2, 4 or 6 by effort. The first n
// keep Route's costs, the second n have six of them at 0. Effort 0 thus gives indices 4 to 7, of
// which 6 and 7 are the bare ones.
TEST(RoutingVariantJobs, VorUdodadPassListEndsWithTwiceNOptimizingCopiesOfRoute)
{
  const struct {
    int effort;
    int n;
  } efforts[] = {{0, 2}, {1, 4}, {2, 6}};
  for (const auto& e : efforts) {
    SCOPED_TRACE(e.effort);
    cArDialogBoard b({1, 16});
    b.Board()->GetAutorouterParams().ClearPasses();
    b.Board()->GetAutorouterParams().InitPasses(false);
    cMainMenuAuto dialog(&b.window, QString());
    ASSERT_NE(FindPass(dialog.params, 4), nullptr) << "the setup has optimizing passes to drop";
    const tArPassParams route = *FindPass(dialog.params, 3);
    dialog.effort = e.effort;
    dialog.vorUdodadVariant = 2;
    tVariantRun run;
    ASSERT_TRUE(CreateJobs(&b.window, run.jobs, run.bgaJobs, dialog, false));
    ASSERT_EQ(run.jobs.size(), 1);
    const tArPassList& passes = run.jobs.front()->GetPasses();
    // Other passes may come before Route, so it is looked up by its index 3. Without one the loop
    // stops at the end, and the assertion fails before passes[at] is read.
    size_t at = 0;
    while (at < passes.size() && passes[at].index != 3)
      ++at;
    ASSERT_LT(at, passes.size());
    EXPECT_EQ(passes[at].cfVia, 90);
    ASSERT_EQ(passes.size() - at - 1, size_t(2 * e.n)) << "nothing but the copies follows Route";
    for (int k = 1; k <= 2 * e.n; ++k) {
      SCOPED_TRACE(k);
      const tArPassParams& copy = passes[at + size_t(k)];
      EXPECT_EQ(copy.index, 3 + k);
      EXPECT_EQ(copy.cfVia, 99);
      const bool bare = k > e.n;
      // Pointers to members let one expectation check all six costs. cfOrthStep and mnRipupLevel
      // stay as in Route even in the bare copies.
      for (int32_t tArPassParams::*cost : {&tArPassParams::cfExtdStep, &tArPassParams::cfBonusStep,
                                           &tArPassParams::cfMalusStep, &tArPassParams::cfPadImpact,
                                           &tArPassParams::cfSmdImpact, &tArPassParams::cfHugging})
        EXPECT_EQ(copy.*cost, bare ? 0 : route.*cost);
      EXPECT_EQ(copy.cfOrthStep, route.cfOrthStep);
      EXPECT_EQ(copy.mnRipupLevel, route.mnRipupLevel);
    }
  }
}

// The grid is half the sum of clearance and width, or a quarter once a signal belongs to another
// net class: 64000 + 32000 gives 48000 or 24000. The remainder is dropped, so 82003 / 4 is 20500.
TEST(RoutingVariantJobs, VorUdodadGridFollowsClearanceWidthAndNetClasses)
{
  const struct {
    int clearance;
    int width;
    bool otherClass;
    double grid;
  } cases[] = {
      {64000, 32000, false, 48000},
      {64000, 32000, true, 24000},
      {50001, 32000, false, 41000}, // integer division: 82001 / 2
      {50001, 32002, true, 20500},  // 82003 / 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    cArDialogBoard b({1, 16});
    b.AddElement(QStringLiteral("U1"), 2);
    oSignal* signal = b.AddSignal(QStringLiteral("S"), {QStringLiteral("U1.P1"), QStringLiteral("U1.P2")});
    if (c.otherClass) {
      b.drawing->BeginUndoStep(QStringLiteral("CLASS"));
      signal->ChangeNetClass(1);
      b.drawing->EndUndoStep();
    }
    cDesignRules* rules = b.drawing->GetDesignRules();
    rules->mdWireWire = c.clearance;
    rules->msWidth = c.width;
    rules->GetNetClass(0)->SetWidth(0);
    cMainMenuAuto dialog(&b.window, QString());
    dialog.vorUdodadVariant = 2;
    tVariantRun run;
    ASSERT_TRUE(CreateJobs(&b.window, run.jobs, run.bgaJobs, dialog, false));
    ASSERT_EQ(run.jobs.size(), 1);
    EXPECT_EQ(HeadOf(run.jobs.front()).RoutingGrid, c.grid);
  }
}

// CreateJobs must replace what the lists held; if it appended, the two earlier jobs would make the
// size 3. No layer is auto and the grid is fixed, so exactly one variant comes out and the
// numbering can be checked by itself.
TEST(RoutingVariantJobs, ListsAreEmptiedAndNumbersStartAgain)
{
  cArDialogBoard b({1, 16});
  cMainMenuAuto dialog(&b.window, QString());
  std::fill(dialog.params.front().PrefDir, dialog.params.front().PrefDir + 16, uint8_t(ardAny));
  dialog.autoGrid = false;
  dialog.effort = 0;
  dialog.vorUdodadVariant = 0;
  tVariantRun run;
  // Jobs of an earlier set, as the existing jobs the command read from their files.
  run.jobs << new cAutoMain << new cAutoMain;
  ASSERT_TRUE(CreateJobs(&b.window, run.jobs, run.bgaJobs, dialog, false));
  ASSERT_EQ(run.jobs.size(), 1);
  EXPECT_EQ(run.jobs.front()->JobNumber(), 0);
  // The new job is appended to the list, so run frees it together with the others.
  cAutoMain* next = CreateVariantJob(dialog, run.jobs);
  EXPECT_EQ(next->JobNumber(), 1);
  EXPECT_EQ(run.jobs.back(), next);
  EXPECT_TRUE(SamePasses(next->GetPasses(), dialog.params));
  EXPECT_TRUE(run.bgaJobs.isEmpty());
}

// Positions and indices are checked together: the copy goes behind the record at position 1 and
// takes index 4, and the old 4 and 5 move up to 5 and 6.
TEST(RoutingVariantJobs, InsertedPassCopiesRenumberTheRecordsBehind)
{
  tArPassList passes(4);
  for (int i = 0; i < 4; ++i) {
    passes[size_t(i)].index = i + 2; // Busses, Route, Optimize1, Optimize2
    passes[size_t(i)].cfVia = 10 * (i + 1);
  }
  // The source is an element of the very vector that grows. An insertion can move the elements, so
  // the values must survive that, which the 20 in the copy shows.
  tArPassParams& copy = InsertPassCopy(passes, 1, passes[1]);
  EXPECT_EQ(copy.cfVia, 20);
  std::vector<int> indices, vias;
  for (const tArPassParams& pass : passes) {
    indices.push_back(pass.index);
    vias.push_back(pass.cfVia);
  }
  EXPECT_EQ(indices, (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(vias, (std::vector<int>{10, 20, 20, 30, 40}));
}

// Gives each BGA test a board with a four-pad element whose BGA attribute names signal A. The undo
// step opened in the constructor stays open during the test; the destructor body ends it while the
// board member still exists.
class RoutingVariantBgaJobs : public ::testing::Test
{
protected:
  RoutingVariantBgaJobs() : b({1, 2, 15, 16})
  {
    b.drawing->BeginUndoStep(QStringLiteral("AUTO"));
    b.drawing->SetName(folder.filePath(QStringLiteral("bga board.brd")));
    oElement* element = b.AddElement(QStringLiteral("U1"), 4);
    b.AddSignal(QStringLiteral("A"), {QStringLiteral("U1.P1"), QStringLiteral("U1.P4")});
    element->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(NETS A)"));
    // Layer 2 is used but not active, 15 active but not used.
    cLayerInfo& table = b.drawing->GetSettings().GetLayerInfo();
    table.flags[2] = 0x01;
    table.flags[15] = 0x02;
    // All four layers start as not routed, so an ardAny in a job can only come from the choice of
    // layers made for the escape job.
    for (int layer : {1, 2, 15, 16})
      b.Passes().front().PrefDir[layer - 1] = ardNotRouted;
  }
  ~RoutingVariantBgaJobs() override
  {
    // The flag outlives the fixture; left set, it could make a later BGA run wait for a dialog
    // that nobody answers.
    autoBgaDialogFlag = false;
    b.drawing->EndUndoStep();
  }

  // Declared before the board, so it exists first and is removed last.
  QTemporaryDir folder;
  cArDialogBoard b;
  cMessageAnswers answers;
};

TEST_F(RoutingVariantBgaJobs, EscapeJobsOpenTheUsedActiveLayers)
{
  cMainMenuAuto dialog(&b.window, QString());
  tVariantRun run;
  run.jobs << new cAutoMain;
  ASSERT_TRUE(CreateJobs(&b.window, run.jobs, run.bgaJobs, dialog, true));
  ASSERT_EQ(run.bgaJobs.size(), 1);
  ASSERT_EQ(run.jobs.size(), 1);
  EXPECT_EQ(run.jobs.front(), run.bgaJobs.front());
  EXPECT_EQ(run.jobs.front()->JobNumber(), 0);
  const tArPassParams& head = HeadOf(run.jobs.front());
  // Only a layer with both flag bits opens up: 1 and 16 do, while 2 lacks the active bit 0x02 and
  // 15 the used bit 0x01.
  const std::pair<int, uint8_t> expected[] = {{1, ardAny}, {2, ardNotRouted}, {15, ardNotRouted}, {16, ardAny}};
  for (const auto& e : expected)
    EXPECT_EQ(int(head.PrefDir[e.first - 1]), int(e.second)) << "layer " << e.first;
  EXPECT_EQ(int(b.Passes().front().PrefDir[0]), int(ardNotRouted)) << "the board's list is not touched";
}

// With the flag set, CreateJobs shows the settings dialog and waits for it. Cancelling makes it
// return false with both lists empty; accepting puts one job in each.
TEST_F(RoutingVariantBgaJobs, SettingsDialogCancelledOrAccepted)
{
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    autoBgaDialogFlag = true;
    cMainMenuAuto dialog(&b.window, QString());
    tVariantRun run;
    cModalDriver driver;
    bool sawDialog = false;
    // The answer is queued before the call, since CreateJobs does not return while the modal
    // dialog is open. A dialog of another kind is rejected, so the test fails on sawDialog instead
    // of hanging.
    driver.Queue([&](QWidget* shown) {
      sawDialog = dynamic_cast<cBgaDialog*>(shown) != nullptr;
      auto* bga = dynamic_cast<cBgaDialog*>(shown);
      if (accept && bga)
        bga->accept();
      else if (auto* box = dynamic_cast<QDialog*>(shown))
        box->reject();
    });
    EXPECT_EQ(CreateJobs(&b.window, run.jobs, run.bgaJobs, dialog, true), accept);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(run.jobs.size(), accept ? 1 : 0);
    EXPECT_EQ(run.bgaJobs.size(), accept ? 1 : 0);
  }
}

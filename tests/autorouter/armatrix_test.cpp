/*
 * Checks the routing matrix, which holds one state byte and one signed cost byte for each cell and
 * layer. The first tests pin down the bits of the state byte with small hand-made matrices: object
 * counts and marks while objects are painted, wave states while a path is searched. The later ones
 * fill matrices at random from a fixed seed, so a failing round repeats, and compare the fast
 * operations with a plain walk over the cells. Snapshots are checked by writing to a saved matrix
 * and comparing its bytes after the restore.
 */
#include "autorouter/armatrix.h"
#include "ar_job_fixture.h"
#include "files.h"
#include "message_answers.h"
#include "model/layerset.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

// A matrix is six cells wider and higher than the numbers passed in, and the last argument is the
// highest layer, not the layer count. So 4, 2, 1 gives 10 x 8 cells of two layers with two bytes
// each, 320 bytes in all. The largest side is 16384 cells: 16378 is accepted and 16379 refused. A
// refused size also reports OutOfMemory and leaves no matrix.
TEST(ArMatrix, LimitsAndSize)
{
  cArMatrix matrix;
  ASSERT_TRUE(matrix.AllocMatrix(4, 2, 1));
  EXPECT_EQ(matrix.SizeInBytes(), size_t(10 * 8 * 4));
  EXPECT_EQ(matrix.MaxX(), 9);
  EXPECT_EQ(matrix.MaxY(), 7);
  EXPECT_FALSE(matrix.OutOfMemory());

  const struct {
    int nx, ny, lastLayer;
    bool ok;
  } cases[] = {{16378, 0, 0, true}, {16379, 0, 0, false}, {0, 16378, 0, true}, {0, 16379, 0, false},
               {0, 0, 15, true},    {0, 0, 16, false},    {-1, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << " layers to " << c.lastLayer);
    cArMatrix m;
    EXPECT_EQ(m.AllocMatrix(c.nx, c.ny, c.lastLayer), c.ok);
    EXPECT_EQ(m.OutOfMemory(), !c.ok);
    EXPECT_EQ(m.HasMatrix(), c.ok);
    if (c.ok)
      EXPECT_EQ(m.MaxX(), c.nx + 5);
  }
}

TEST(ArMatrix, CellsAndCostsAreAddressedPerLayer)
{
  cArMatrix matrix;
  ASSERT_TRUE(matrix.AllocMatrix(3, 3, 2));
  matrix.SetCell(2, 1, 1, 0x31);
  matrix.AddCost(2, 1, 1, -7);
  // Only the low nibble is replaced: 0x31 becomes 0x3A, so the counts in the high nibble survive a
  // change of state.
  matrix.SetCellState(2, 1, 1, 0x0A);
  EXPECT_EQ(matrix.GetCell(2, 1, 1), 0x3A) << "the high nibble stays";
  EXPECT_EQ(matrix.GetCell(2, 1, 0), 0);
  EXPECT_EQ(matrix.GetCell(2, 1, 2), 0);
  EXPECT_EQ(matrix.GetCell(3, 1, 1), 0);
  uint8_t states[3];
  int8_t costs[3];
  matrix.GetCellLayers(2, 1, states, costs);
  EXPECT_EQ(states[1], 0x3A);
  EXPECT_EQ(costs[1], -7);
  EXPECT_EQ(costs[0], 0);
  // With 3 x 3 the last column and row are 8 and the last layer is 2. Each of these cells is one
  // step outside and reads as a terminal, while the corner 8, 8, 2 still reads its own value.
  for (auto cell : {std::vector<int>{-1, 0, 0}, {0, -1, 0}, {9, 0, 0}, {0, 9, 0}, {0, 0, 3}})
    EXPECT_EQ(matrix.GetCellChecked(cell[0], cell[1], cell[2]), kArTerminal);
  EXPECT_EQ(matrix.GetCellChecked(8, 8, 2), 0);

  const struct {
    int start, delta, result;
  } sums[] = {{100, 100, 127}, {-100, -100, -128}, {5, -3, 2}, {127, 0, 127}};
  for (const auto& s : sums) {
    matrix.ClearMatrix();
    matrix.AddCost(1, 1, 0, s.start);
    matrix.AddCost(1, 1, 0, s.delta);
    EXPECT_EQ(matrix.GetCost(1, 1, 0), s.result) << s.start << " + " << s.delta;
  }
  matrix.AddCost(-1, 0, 0, 5);
  matrix.AddCost(0, 0, 3, 5);
  matrix.ClearMatrix();
  // The box shrinks to columns 0 to 8 and rows 7 to 8, and only layer 2 takes the cost.
  matrix.AddCostBox(-4, 7, 100, 100, 2, 3);
  EXPECT_EQ(matrix.GetCost(0, 7, 2), 3) << "a negative low corner counts as 0";
  EXPECT_EQ(matrix.GetCost(8, 8, 2), 3) << "the high corner is clipped";
  EXPECT_EQ(matrix.GetCost(0, 6, 2), 0);
  EXPECT_EQ(matrix.GetCost(0, 7, 1), 0);
}

// In a state byte, bits 0 and 1 count wires, bits 4 and 5 vias and bits 6 and 7 diagonals, each up
// to 3; 0x04 is the wire mark and 0x08 the via mark. An object first marks its cells, then
// CountObjects or UncountObjects moves the counts of the marked cells in a box by one and removes
// the marks. Each object therefore adds one to a cell, however often it marked it.
TEST(ArMatrix, CountingSaturatesAndUncountingReportsIt)
{
  cArMatrix matrix;
  ASSERT_TRUE(matrix.AllocMatrix(2, 2, 0));
  for (int i = 0; i < 3; ++i) {
    matrix.MarkCell(1, 1, 0);
    matrix.CountObjects(0, 0, 7, 7);
  }
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 0x33);
  EXPECT_FALSE(matrix.WireOverflow());
  // The fourth wire finds the count at 3 and raises the wire overflow. From then on a 3 may stand
  // for more than three wires, so taking one away would give a wrong 2; it has to stay, and the
  // uncount returns false.
  matrix.MarkWireCell(1, 1, 0);
  matrix.CountObjects(1, 1, 1, 1);
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 0x33) << "a full count stays at 3";
  EXPECT_TRUE(matrix.WireOverflow());
  EXPECT_FALSE(matrix.ViaOverflow());
  matrix.MarkCell(1, 1, 0);
  EXPECT_FALSE(matrix.UncountObjects(1, 1, 1, 1)) << "the saturated wire count cannot be taken back exactly";
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 0x23) << "the via count goes down, the saturated wire count stays";
  // Only the via count is touched here, from 2 to 1, so the result is true although the wire count
  // is still saturated.
  matrix.MarkViaCell(1, 1, 0);
  EXPECT_TRUE(matrix.UncountObjects(1, 1, 1, 1));
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 0x13);
  matrix.MarkViaCell(2, 2, 0);
  EXPECT_TRUE(matrix.UncountObjects(2, 2, 2, 2)) << "a count of 0 stays 0";
  EXPECT_EQ(matrix.GetCell(2, 2, 0), 0);

  matrix.ClearMatrix();
  for (int i = 0; i < 4; ++i) {
    matrix.MarkCell(1, 2, 0);
    // CountDiagonal clears the via mark but leaves the wire mark, which is the 4 in 0xC4; the C is
    // a diagonal count of 3 in the top two bits.
    matrix.CountDiagonal(1, 2, 1, 2);
  }
  EXPECT_EQ(matrix.GetCell(1, 2, 0), 0xC4) << "the diagonal count takes only the via mark";
  EXPECT_TRUE(matrix.DiagonalOverflow());
  matrix.MarkViaCell(1, 2, 0);
  EXPECT_FALSE(matrix.UncountDiagonal(1, 2, 1, 2));
}

// The neighbours come in a fixed order: the four straight ones, the four diagonal ones, then the
// cell itself as entry 8. State i + 1 and cost -(i + 1) make each entry unique, so a swapped pair
// shows up.
TEST(ArMatrix, NeighbourhoodAndBorder)
{
  cArMatrix matrix;
  ASSERT_TRUE(matrix.AllocMatrix(2, 2, 1));
  const int neighbours[9][2] = {{2, 3}, {2, 1}, {3, 2}, {1, 2}, {3, 3}, {1, 1}, {1, 3}, {3, 1}, {2, 2}};
  for (int i = 0; i < 9; ++i) {
    matrix.SetCell(neighbours[i][0], neighbours[i][1], 1, uint8_t(i + 1));
    matrix.AddCost(neighbours[i][0], neighbours[i][1], 1, -(i + 1));
  }
  matrix.SetCell(2, 2, 0, 0x40);
  matrix.ReadNeighbourhood(2, 2, 1);
  // A reference to the matrix's own buffer, so the later reads in this test show through it
  // without fetching it again.
  const cArMatrix::tNeighbourhood& n = matrix.Neighbourhood();
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(n.states[i], i + 1) << i;
    EXPECT_EQ(n.costs[i], -(i + 1)) << i;
  }
  EXPECT_EQ(n.layerStates[0], 0x40);
  EXPECT_EQ(n.layerStates[1], 9);
  EXPECT_EQ(n.layerCosts[1], -9);

  // A cell on the border has neighbours outside the matrix, and layer 2 does not exist here. Such
  // a read sets all states to terminal and leaves the costs of the previous read standing, so the
  // states have to be looked at first.
  for (auto cell : {std::vector<int>{0, 2, 1}, {2, 0, 0}, {7, 2, 0}, {2, 7, 0}, {2, 2, 2}}) {
    SCOPED_TRACE(testing::Message() << cell[0] << "," << cell[1] << "," << cell[2]);
    matrix.ReadNeighbourhood(cell[0], cell[1], cell[2]);
    for (uint8_t state : n.states)
      EXPECT_EQ(state, kArTerminal);
    for (uint8_t state : n.layerStates)
      EXPECT_EQ(state, kArTerminal);
    EXPECT_EQ(n.costs[0], -1) << "the costs are not written";
  }
}

// The low nibble holds the wave state: 5 is a target and higher values are cells the wave has
// reached. Resetting turns each target into state 1 and hands it to the callback as a new start,
// and turns each reached cell into a target: 0x35 becomes 0x31 and 0x19 becomes 0x15. States below
// 5 and the high nibble stay.
TEST(ArMatrix, WaveStatesAndProbes)
{
  cArMatrix matrix;
  ASSERT_TRUE(matrix.AllocMatrix(1, 1, 1));
  matrix.SetCell(0, 0, 1, 0x35);
  matrix.SetCell(3, 1, 0, 0x19);
  matrix.SetCell(4, 1, 0, 0x02);
  matrix.SetCell(6, 6, 1, 0x0F);
  matrix.SetCell(5, 5, 0, 0x05);
  std::vector<std::vector<int>> starts;
  EXPECT_TRUE(matrix.ResetWaveStates([&](int16_t x, int16_t y, uint8_t l) {
    starts.push_back({x, y, l});
    return true;
  }));
  EXPECT_EQ(starts, (std::vector<std::vector<int>>{{0, 0, 1}, {5, 5, 0}})) << "row by row, only the targets";
  EXPECT_EQ(matrix.GetCell(0, 0, 1), 0x31);
  EXPECT_EQ(matrix.GetCell(5, 5, 0), 0x01);
  EXPECT_EQ(matrix.GetCell(3, 1, 0), 0x15) << "a reached cell becomes a target";
  EXPECT_EQ(matrix.GetCell(6, 6, 1), 0x05);
  EXPECT_EQ(matrix.GetCell(4, 1, 0), 0x02);
  matrix.SetCell(2, 2, 0, 0x25);
  EXPECT_FALSE(matrix.ResetWaveStates([](int16_t, int16_t, uint8_t) { return false; })) << "a refused start";

  matrix.ClearMatrix();
  matrix.SetCell(1, 1, 0, 0x17);
  matrix.SetCell(1, 1, 1, 0x05);
  matrix.SetCell(5, 5, 0, 0x08);
  // Clearing sets only states above 5 to 0, so the target 0x05 on layer 1 stays although it lies
  // in the box.
  matrix.ClearWaveStates(0, 0, 2, 2);
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 0x10);
  EXPECT_EQ(matrix.GetCell(1, 1, 1), 0x05);
  EXPECT_EQ(matrix.GetCell(5, 5, 0), 0x08) << "outside the box";

  matrix.ClearMatrix();
  matrix.SetCell(1, 1, 0, 0x21);
  // The return value is the state before the call, so the first call gives 1 and the second gives
  // 5, with nothing left to promote.
  EXPECT_EQ(matrix.PromoteTerminal(1, 1, 0), 1);
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 0x25);
  EXPECT_EQ(matrix.PromoteTerminal(1, 1, 0), 5);
  EXPECT_TRUE(matrix.TryMarkViaCell(1, 1, 0));
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 0x2D);
  matrix.ClearViaMark(1, 1, 0);
  matrix.SetCell(2, 1, 0, 0x02);
  EXPECT_FALSE(matrix.TryMarkViaCell(2, 1, 0));
  EXPECT_EQ(matrix.GetCell(2, 1, 0), 0x02);
  matrix.AddCost(3, 1, 0, -2);
  // The result packs the cost into the high byte and the earlier state into the low one: cost -2
  // is 0xFE and state 0 gives 0xFE00. An occupied cell only returns its state and takes no mark.
  EXPECT_EQ(matrix.ProbeCell(3, 1, 0, 0x0C), uint16_t(0xFE00));
  EXPECT_EQ(matrix.GetCell(3, 1, 0), 0x0C) << "a free cell gets the mark";
  EXPECT_EQ(matrix.ProbeCell(2, 1, 0, 0x0C), 0x02);
  EXPECT_EQ(matrix.GetCell(2, 1, 0), 0x02);
}

// Restoring reports false and changes nothing as long as there is no usable snapshot. The snapshot
// outlives a new AllocMatrix, so its size has to be checked against the matrix: one taken at 8 x 8
// cells cannot fill 12 x 12.
TEST(ArMatrix, SnapshotRestoresAFailedAttempt)
{
  cArMatrix matrix;
  ASSERT_TRUE(matrix.AllocMatrix(2, 2, 0));
  matrix.SetCell(1, 1, 0, 3);
  EXPECT_FALSE(matrix.RestoreMatrix()) << "no snapshot yet";
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 3);
  ASSERT_TRUE(matrix.SaveMatrix());
  matrix.SetCell(1, 1, 0, 9);
  matrix.AddCost(1, 1, 0, 4);
  ASSERT_TRUE(matrix.RestoreMatrix());
  EXPECT_EQ(matrix.GetCell(1, 1, 0), 3);
  EXPECT_EQ(matrix.GetCost(1, 1, 0), 0);
  ASSERT_TRUE(matrix.AllocMatrix(6, 6, 0));
  EXPECT_FALSE(matrix.RestoreMatrix()) << "a snapshot smaller than the matrix";
  matrix.FreeMatrix();
  EXPECT_FALSE(matrix.HasMatrix());
  EXPECT_FALSE(matrix.RestoreMatrix());
}

// The record has 20 bytes: the highest layer, 16 layer flags and three overflow flags. A file one
// byte short has to be refused.
TEST(ArMatrix, ParametersInTheJobFile)
{
  cMessageAnswers messages;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("matrix params"));
  cArMatrix matrix;
  ASSERT_TRUE(matrix.AllocMatrix(1, 1, 2));
  matrix.SetLayerFlags(cLayerSet{0, 2});
  EXPECT_TRUE(matrix.LayerFlag(0));
  EXPECT_FALSE(matrix.LayerFlag(1));
  EXPECT_TRUE(matrix.LayerFlag(2));
  matrix.MarkWireCell(1, 1, 0);
  // The first three rounds bring the wire count to 3 and the fourth raises the wire overflow, the
  // only one of the three flags expected as 1 in the file.
  for (int i = 0; i < 4; ++i) {
    matrix.MarkWireCell(1, 1, 0);
    matrix.CountObjects(1, 1, 1, 1);
  }
  {
    cFile file(path, "wb");
    ASSERT_TRUE(matrix.SaveMatrixParams(file));
    ASSERT_EQ(file.Close(), feNone);
  }
  const QByteArray bytes = [&] {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  ASSERT_EQ(bytes.size(), 20);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 0);
  // The length is passed because the text starts with a zero byte; without it the array would be
  // empty.
  EXPECT_EQ(bytes.mid(17), QByteArray("\0\1\0", 3)) << "via, wire, diagonal overflow";
  cArMatrix loaded;
  {
    cFile file(path, "rb");
    ASSERT_TRUE(loaded.LoadMatrixParams(file));
  }
  EXPECT_TRUE(loaded.WireOverflow());
  EXPECT_TRUE(loaded.LayerFlag(2));
  EXPECT_FALSE(loaded.LayerFlag(1));
  QFile::resize(path, 19);
  cFile shortFile(path, "rb");
  EXPECT_FALSE(cArMatrix().LoadMatrixParams(shortFile));
}

namespace {

// Random states (targets and reached cells among them) and random costs.
void ArFillMatrix(cArMatrix& matrix, std::mt19937& random)
{
  for (int y = 0; y <= matrix.MaxY(); ++y)
    for (int x = 0; x <= matrix.MaxX(); ++x)
      for (int l = 0; l < matrix.Layers(); ++l) {
        // Half the cells get a state from 0 to 3, a fifth become targets and the rest take 4 to
        // 15, so the wave operations find work in every round.
        const unsigned kind = random() % 10;
        const uint8_t nibble = kind < 5 ? uint8_t(random() % 4) : kind < 7 ? kArTerminal : uint8_t(4 + random() % 12);
        matrix.SetCell(x, y, l, uint8_t((random() & 0xF0) | nibble));
        // AddCost adds, so the present cost is subtracted to land on the random value exactly.
        // This lets the function refill a matrix that already carries costs.
        matrix.AddCost(x, y, l, int(int8_t(uint8_t(random()))) - matrix.GetCost(x, y, l));
      }
}

// The states and costs of every cell of one matrix written into another of its size.
void ArCopyCells(const cArMatrix& from, cArMatrix& to, int layers)
{
  for (int y = 0; y <= from.MaxY(); ++y)
    for (int x = 0; x <= from.MaxX(); ++x)
      for (int l = 0; l < layers; ++l) {
        to.SetCell(x, y, l, from.GetCell(x, y, l));
        // The costs are added to what is there, so the target matrix must be freshly allocated
        // with all costs at 0.
        to.AddCost(x, y, l, from.GetCost(x, y, l));
      }
}

} // namespace

// One to sixteen layers make the bytes of a cell run from 2 to 32, so cells fall at changing
// places within a machine word. The walk below spells out the rule cell by cell, and starts,
// result and bytes must all agree.
TEST(ArMatrix, ResettingWaveStatesWordWiseMatchesTheCellByCellWalkForEveryLayerCount)
{
  std::mt19937 random(7);
  for (int layers = 1; layers <= 16; ++layers)
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(testing::Message() << layers << " layers, round " << round);
      cArMatrix fast, walked;
      const int nx = int(random() % 9), ny = int(random() % 5);
      ASSERT_TRUE(fast.AllocMatrix(nx, ny, layers - 1));
      ASSERT_TRUE(walked.AllocMatrix(nx, ny, layers - 1));
      ArFillMatrix(fast, random);
      // SIZE_MAX is never reached, so even rounds run to the end. A drawn 0 does not refuse
      // either, because the list already holds one start when the sizes are compared.
      ArCopyCells(fast, walked, layers);
      // Some rounds refuse a start part of the way through.
      const size_t refusal = round % 2 ? size_t(random() % 40) : SIZE_MAX;
      std::vector<std::vector<int>> fastStarts, walkedStarts;
      const bool fastDone = fast.ResetWaveStates([&](int16_t x, int16_t y, uint8_t l) {
        fastStarts.push_back({x, y, l});
        return fastStarts.size() != refusal;
      });
      bool walkedDone = true;
      for (int y = 0; y <= walked.MaxY() && walkedDone; ++y)
        for (int x = 0; x <= walked.MaxX() && walkedDone; ++x)
          for (int l = 0; l < layers && walkedDone; ++l) {
            const uint8_t cell = walked.GetCell(x, y, l);
            if ((cell & 0x0F) > kArTerminal) {
              walked.SetCell(x, y, l, uint8_t((cell & 0xF0) | kArTerminal));
            } else if ((cell & 0x0F) == kArTerminal) {
              // The cell is rewritten before the start is reported, so a refused start has already
              // become 1 while the cells behind it keep their old states. The fast version must
              // stop at exactly the same point for the bytes to match.
              walked.SetCell(x, y, l, uint8_t((cell & 0xF0) | 1));
              walkedStarts.push_back({x, y, l});
              walkedDone = walkedStarts.size() != refusal;
            }
          }
      EXPECT_EQ(fastDone, walkedDone);
      EXPECT_EQ(fastStarts, walkedStarts);
      EXPECT_EQ(ArMatrixBytes(fast), ArMatrixBytes(walked));
    }
}

TEST(ArMatrix, ClearingWaveStatesWordWiseMatchesTheCellByCellWalkForEveryLayerCountAndBox)
{
  std::mt19937 random(5);
  for (int layers = 1; layers <= 16; ++layers)
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(testing::Message() << layers << " layers, round " << round);
      cArMatrix fast, walked;
      const int nx = int(random() % 13), ny = int(random() % 5);
      ASSERT_TRUE(fast.AllocMatrix(nx, ny, layers - 1));
      ASSERT_TRUE(walked.AllocMatrix(nx, ny, layers - 1));
      ArFillMatrix(fast, random);
      ArCopyCells(fast, walked, layers);
      // Boxes from inside the matrix to past its borders, a negative corner among them;
      // odd rounds clear while a snapshot notes the writes, and then restore it.
      const int x1 = int(random() % 8) - 2, y1 = int(random() % 4) - 1;
      // The far corner can still be negative, for example with x1 = -2 and a width of 0; the box
      // is then empty and nothing may change.
      const int x2 = x1 + int(random() % 20), y2 = y1 + int(random() % 8);
      const bool noted = round % 2 == 1;
      std::vector<uint8_t> before = ArMatrixBytes(fast);
      // The snapshot is taken before the clearing, so a write that bypassed the notes would show
      // as a difference after the restore.
      if (noted) {
        ASSERT_TRUE(fast.SaveMatrix());
      }
      fast.ClearWaveStates(x1, y1, x2, y2);
      for (int y = std::max(0, y1); y <= std::min(walked.MaxY(), y2); ++y)
        for (int x = std::max(0, x1); x <= std::min(walked.MaxX(), x2); ++x)
          for (int l = 0; l < layers; ++l) {
            const uint8_t cell = walked.GetCell(x, y, l);
            if ((cell & 0x0F) > kArTerminal)
              walked.SetCell(x, y, l, uint8_t(cell & 0xF0));
          }
      EXPECT_EQ(ArMatrixBytes(fast), ArMatrixBytes(walked));
      if (noted) {
        ASSERT_TRUE(fast.RestoreMatrix());
        EXPECT_EQ(ArMatrixBytes(fast), before) << "the snapshot noted every cleared byte";
      }
    }
}

// A snapshot is kept as notes of the cells written since, so each method that writes to the matrix
// has to note them first. The random mix below calls the writing methods in turn; one that forgets
// its note leaves bytes that the restore does not bring back. A new writing method needs a case
// here.
TEST(ArMatrix, RestoringTheNotedCellsGivesTheSavedMatrixBackAfterEveryKindOfWrite)
{
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    cArMatrix matrix;
    const int layers = 1 + round % 4;
    ASSERT_TRUE(matrix.AllocMatrix(10 + round % 7, 8 + round % 5, layers - 1));
    ArFillMatrix(matrix, random);
    ASSERT_TRUE(matrix.SaveMatrix());
    std::vector<uint8_t> saved = ArMatrixBytes(matrix);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Past the notes' limit in some rounds, so that the notes turn into a copy.
    const int writes = round % 5 == 4 ? 6000 : pick(60);
    // The second turn shows that a restore does not use the snapshot up: writes after it are noted
    // again and lead back to the same saved bytes.
    for (int restores = 0; restores < 2; ++restores) {
      for (int i = 0; i < writes; ++i) {
        const int x = pick(matrix.MaxX() + 1), y = pick(matrix.MaxY() + 1), l = pick(layers);
        const int x2 = std::min(matrix.MaxX(), x + pick(5)), y2 = std::min(matrix.MaxY(), y + pick(5));
        switch (pick(18)) {
        case 0: matrix.SetCell(x, y, l, uint8_t(random())); break;
        case 1: matrix.SetCellState(x, y, l, uint8_t(random())); break;
        case 2: matrix.AddCost(x, y, l, pick(80) - 40); break;
        case 3: matrix.AddCostBox(x, y, x2, y2, l, pick(80) - 40); break;
        case 4: matrix.MarkCell(x, y, l); break;
        case 5: matrix.MarkWireCell(x, y, l); break;
        case 6: matrix.MarkViaCell(x, y, l); break;
        case 7: matrix.TryMarkViaCell(x, y, l); break;
        case 8: matrix.ClearViaMark(x, y, l); break;
        case 9: matrix.PromoteTerminal(x, y, l); break;
        case 10: matrix.ProbeCell(x, y, l, uint8_t(6 + pick(10))); break;
        case 11: matrix.ClearWaveStates(x, y, x2, y2); break;
        case 12: matrix.CountObjects(x, y, x2, y2); break;
        case 13: matrix.UncountObjects(x, y, x2, y2); break;
        case 14: matrix.CountDiagonal(x, y, x2, y2); break;
        case 15: matrix.UncountDiagonal(x, y, x2, y2); break;
        case 16: matrix.ResetWaveStates([](int16_t, int16_t, uint8_t) { return true; }); break;
        default:
          if (pick(8) == 0) {
            matrix.ClearMatrix();
          } else {
            // One entry for each tile, where a nonzero value selects it; here a single random tile
            // is cleared.
            std::vector<uint8_t> tiles(size_t(matrix.TileCount()), 0);
            tiles[size_t(pick(matrix.TileCount()))] = 1;
            matrix.ClearTiles(tiles);
          }
        }
      }
      ASSERT_TRUE(matrix.RestoreMatrix());
      ASSERT_EQ(ArMatrixBytes(matrix), saved) << "restore " << restores;
    }
    ArFillMatrix(matrix, random);
    // MaxX and MaxY are 5 above the sizes passed to AllocMatrix, so subtracting 5 asks for the
    // same matrix again.
    ASSERT_TRUE(matrix.AllocMatrix(matrix.MaxX() - 5, matrix.MaxY() - 5, layers - 1));
    ASSERT_TRUE(matrix.RestoreMatrix()) << "a matrix of the same size takes the saved cells";
    EXPECT_EQ(ArMatrixBytes(matrix), saved);
  }
}

TEST(ArMatrix, CountingWordWiseMatchesTheCellByCellWalkForEveryLayerCountBoxAndClip)
{
  // Few marks among many bytes, costs with the mark bits set among them, so that a word
  // read across cells and layers must tell state bytes from cost bytes.
  enum tOp { kCount, kUncount, kCountDiagonal, kUncountDiagonal };
  std::mt19937 random(11);
  for (int layers = 1; layers <= 16; ++layers)
    for (int round = 0; round < 16; ++round) {
      // The operation changes with each round and the clip with each four, so in 16 rounds every
      // operation runs twice without a clip and twice with one.
      const tOp op = tOp(round % 4);
      SCOPED_TRACE(testing::Message() << layers << " layers, round " << round);
      cArMatrix fast, walked;
      const int nx = int(random() % 19), ny = int(random() % 9);
      ASSERT_TRUE(fast.AllocMatrix(nx, ny, layers - 1));
      ASSERT_TRUE(walked.AllocMatrix(nx, ny, layers - 1));
      for (int y = 0; y <= fast.MaxY(); ++y)
        for (int x = 0; x <= fast.MaxX(); ++x)
          for (int l = 0; l < layers; ++l) {
            const unsigned kind = random() % 8;
            const uint8_t marks = kind == 0 ? kArWireMark : kind == 1 ? kArViaMark : kind == 2 ? kArWireMark | kArViaMark : 0;
            // The mask 0xF3 clears both mark bits and leaves the counts random, so only the drawn
            // marks decide which cells are counted.
            fast.SetCell(x, y, l, uint8_t((random() & 0xF3) | marks));
            // Every cost byte gets both mark bits set, so code that took a cost for a state would
            // change it and fail the comparison.
            fast.AddCost(x, y, l, int(int8_t(uint8_t(random() | 0x0C))));
          }
      ArCopyCells(fast, walked, layers);
      const int x1 = int(random() % 8) - 2, y1 = int(random() % 4) - 1;
      const int x2 = x1 + int(random() % 24), y2 = y1 + int(random() % 10);
      // Half the rounds under a clip of every other tile.
      std::vector<uint8_t> tiles(size_t(fast.TileCount()));
      for (size_t t = 0; t < tiles.size(); ++t)
        tiles[t] = uint8_t(t % 2);
      const bool clipped = round % 8 >= 4;
      // The matrix is handed a pointer to the tiles, so the vector has to live until the clip is
      // taken off again below.
      if (clipped)
        fast.SetPaintClip(tiles.data());
      bool fastExact = true;
      switch (op) {
      case kCount: fast.CountObjects(x1, y1, x2, y2); break;
      case kUncount: fastExact = fast.UncountObjects(x1, y1, x2, y2); break;
      case kCountDiagonal: fast.CountDiagonal(x1, y1, x2, y2); break;
      case kUncountDiagonal: fastExact = fast.UncountDiagonal(x1, y1, x2, y2); break;
      }
      fast.SetPaintClip(nullptr);
      bool walkedExact = true, wireOverflow = false, viaOverflow = false, diagonalOverflow = false;
      // Moves one count up or down by the rules of the matrix. A 3 goes down to 2 unless that kind
      // of count has overflowed; both matrices are new here, so in the uncounting rounds no
      // overflow is set and the result stays exact.
      auto step = [&](uint8_t& cell, int shift, bool up, bool& overflow) {
        const int count = (cell >> shift) & 3;
        if (up && count == 3)
          overflow = true;
        else if (up)
          cell = uint8_t(cell + (1 << shift));
        else if (count == 3 && overflow)
          walkedExact = false;
        else if (count > 0)
          cell = uint8_t(cell - (1 << shift));
      };
      for (int y = std::max(0, y1); y <= std::min(walked.MaxY(), y2); ++y)
        for (int x = std::max(0, x1); x <= std::min(walked.MaxX(), x2); ++x) {
          // A cell in a tile that is not selected keeps its marks as well as its counts.
          if (clipped && !tiles[size_t(walked.TileOf(x, y))])
            continue;
          for (int l = 0; l < layers; ++l) {
            uint8_t cell = walked.GetCell(x, y, l);
            const bool up = op == kCount || op == kCountDiagonal;
            if (op == kCount || op == kUncount) {
              if (cell & kArViaMark)
                step(cell, 4, up, viaOverflow);
              if (cell & kArWireMark)
                step(cell, 0, up, wireOverflow);
              cell &= uint8_t(~(kArWireMark | kArViaMark));
            } else if (cell & kArViaMark) {
              // The diagonal operations look only at the via mark and remove only that one; a wire
              // mark in the same cell stays for a later count.
              step(cell, 6, up, diagonalOverflow);
              cell &= uint8_t(~kArViaMark);
            }
            walked.SetCell(x, y, l, cell);
          }
        }
      EXPECT_EQ(ArMatrixBytes(fast), ArMatrixBytes(walked));
      EXPECT_EQ(fastExact, walkedExact);
      EXPECT_EQ(fast.WireOverflow(), wireOverflow);
      EXPECT_EQ(fast.ViaOverflow(), viaOverflow);
      EXPECT_EQ(fast.DiagonalOverflow(), diagonalOverflow);
    }
}

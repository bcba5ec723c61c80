/*
 * Times reading an older board of 2,000 elements and resolving its references, and prints the
 * result beside the time for counting the XML tokens of a seeded board of the same size. Only the
 * reading and the number of resolved references are checked; no time limit is asserted. The
 * DISABLED_ prefix makes GoogleTest skip it in an ordinary run.
 */
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacyfixtures.h"

#include "seeded_board.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace Update60Functions {
namespace {

// Reading an older board of 2,000 elements and walking every element and signal
// with its references, against a bare pass of the XML reader over the seeded
// 2,000-element board in the same run.
TEST(LegacyReaderBenchmark, DISABLED_ReadAndWalkAgainstABareXmlPass)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("large.brd");
  const cLegacyFileWriter writer = legacyfixtures::LargeBoardFile(2000);
  ASSERT_TRUE(writer.Write(path));
  const QByteArray xml = MakeSeededBoardText(1, 2000, 8).toUtf8();

  int tokens = 0;
  const double bare = BestOf(5, [&] { tokens = CountXmlTokens(xml); });
  int resolved = 0;
  const double legacy = BestOf(5, [&] {
    DrawingObject drawing;
    ASSERT_TRUE(ReadLegacyFile(drawing, path, false));
    BoardObject* board = drawing.GetBoard();
    ASSERT_NE(board, nullptr);
    // Set back in each pass, so the count checked below is that of one pass and not a sum over all
    // passes.
    resolved = 0;
    ElementObject element;
    for (bool found = board->FirstElement(element); found; found = element.Next()) {
      MacroObject package;
      resolved += element.ResolveReference(element, package) && !element.GetName().isEmpty();
    }
    SignalObject signal;
    for (bool found = board->FirstSignal(signal); found; found = signal.Next()) {
      ConnectObject connect;
      for (bool more = signal.FirstChild(ConnectType, connect); more; more = connect.Next()) {
        ElementObject target;
        resolved += connect.ResolveReference(connect, target);
      }
    }
  });
  // The 2,000 elements add at most one each, so the other 2,000 must come from connects of
  // signals.
  EXPECT_EQ(resolved, 4000);
  std::printf("older board of %d records: read and walk %.1f ms; bare XML pass of the seeded 2,000-element board "
              "%.1f ms (%d tokens); ratio %.2f\n",
              writer.RecordCount(), legacy, bare, tokens, legacy / std::max(bare, 0.001));
}

} // namespace
} // namespace Update60Functions

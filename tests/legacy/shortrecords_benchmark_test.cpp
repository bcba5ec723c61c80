#include "legacy/shortrecords.h"
#include "shortrecordwriter.h"

#include "files.h"
#include "legacy/memorymanager.h"
#include "legacy/updatereport.h"
#include "seeded_board.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace Update60Functions {
namespace shortbenchmark {
namespace {

// A board of 12-byte records with the given number of elements, each on one of two
// packages and with its own two-contact signal and a wire.
cShortRecordWriter LargeShortBoard(int elements)
{
  cShortRecordWriter w(2, 75);
  w.AddLayer(1, "Top");
  w.AddLayer(16, "Bottom");
  w.Add(13);
  w.EndFrame();
  const std::size_t board = w.Open(12);
  const std::size_t list = w.Open(11, "LIB");
  for (const char* name : {"R0805", "C0603"}) {
    const std::size_t package = w.Open(8, name);
    w.AddSmd(-40, 0, 40, 50, 1, "1");
    w.AddSmd(40, 0, 40, 50, 1, "2");
    w.AddWire(-20, -30, 20, -30, 5, 21);
    w.AddPlaceholder(43, -40, 50, 50, 8, 0, 25);
    w.Close(package);
  }
  w.Put16(list, 2, 2);
  w.CountFrom(board, 4, list);
  const std::size_t elementsFrom = w.Mark();
  for (int i = 0; i < elements; ++i) {
    const std::size_t element = w.OpenElement("E" + QByteArray::number(i), "1k", (i % 100) * 200, (i / 100) * 200, 0);
    w.Put8(element, 9, 1);
    w.Put16(element, 10, 1 + i % 2);
    w.AddPlaceholder(43, (i % 100) * 200, (i / 100) * 200 + 60, 50, 8, 0, 25);
    w.Close(element);
  }
  w.CountFrom(board, 6, elementsFrom);
  const std::size_t signalsFrom = w.Mark();
  for (int i = 0; i + 1 < elements; i += 2) {
    const std::size_t signal = w.Open(10, "S" + QByteArray::number(i));
    for (int e : {i + 1, i + 2}) {
      const std::size_t ref = w.Add(15);
      w.Put16(ref, 2, e);
      w.Put16(ref, 4, 1);
    }
    w.AddWire((i % 100) * 200, (i / 100) * 200, ((i + 1) % 100) * 200, ((i + 1) / 100) * 200, 10, 1);
    w.Close(signal);
  }
  w.CountFrom(board, 8, signalsFrom);
  return w;
}

// Converting a 2.75 board of 2,000 elements into its temporary file of 24-byte
// records, against a bare pass of the XML reader over the seeded 2,000-element board
// in the same run.
TEST(ShortRecordBenchmark, DISABLED_ConvertALarge12ByteBoardAgainstABareXmlPass)
{
  QTemporaryDir dir;
  const cShortRecordWriter writer = LargeShortBoard(2000);
  const QString path = dir.filePath("large.brd");
  ASSERT_TRUE(writer.Write(path));
  long records = 0;
  const double converted = BestOf(5, [&] {
    cUpdateReport report;
    cFile output(QString(), "w+b");
    ASSERT_TRUE(ConvertShortRecordFile(path, output));
    ASSERT_TRUE(output.Seek(0, SEEK_END));
    records = std::ftell(output.stream) / long(RecordSize);
  });
  const QByteArray seeded = MakeSeededBoardText(1, 2000, 8).toUtf8();
  int tokens = 0;
  const double bare = BestOf(5, [&] { tokens = CountXmlTokens(seeded); });
  std::printf("12-byte board of %d records -> %ld records of 24 bytes: %.1f ms; bare XML pass of the seeded "
              "2,000-element board %.1f ms (%d tokens); ratio %.2f\n",
              writer.RecordCount(), records, converted, bare, tokens, converted / std::max(bare, 0.001));
}

} // namespace
} // namespace shortbenchmark
} // namespace Update60Functions

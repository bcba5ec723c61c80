/*
 * Builds a board of old records in memory, writes it to a temporary file and times two things
 * against each other: loading that file into a drawing, and checking the record tree of a drawing
 * just loaded. The check changes the drawing it runs on, so a round needs a freshly loaded one,
 * while the writer is built once and shared. Besides printing the times, the test holds the check
 * to the exact number of records it has to remove.
 */
#include "legacy/legacyobjects.h"
#include "legacy/recordcheck.h"
#include "legacy/recordlayouts.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "legacyloading.h"

#include "seeded_board.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Update60Functions {
namespace recordcheckbenchmark {
namespace {

using tSection = cLegacyFileWriter::tSection;

// Copies the bare bytes with no terminator and no look at the width, so the caller must pass a
// name that fits its field.
void OldName(cLegacyFileWriter& w, std::size_t index, int offset, const QByteArray& name)
{
  std::memcpy(w.Record(index).bytes + offset, name.constData(), std::size_t(name.size()));
}

// A board of 3.40 with the seeded board's 2,000 elements and 1,000 signals, each
// element and signal with a text spread over a continuation record, so that the
// check joins and deletes 3,000 records in a store of about 17,000.
cLegacyFileWriter OldLargeBoard(int elements)
{
  cLegacyFileWriter w{3, 40};
  const std::size_t board = w.Add(BoardType);
  const std::size_t libraries = w.Mark();
  const std::size_t list = w.Add(MacroLibraryType);
  OldName(w, list, 16, "lib");
  const std::size_t package = w.Add(MacroType);
  OldName(w, package, 16, "r0805");
  for (int i = 0; i < 2; ++i) {
    const std::size_t smd = w.Add(SmdType);
    w.Record(smd).bytes[3] = 1;
    SetRecordU32(w.Record(smd), 4, std::uint32_t(i * 20000));
    OldName(w, smd, 16, i ? "2" : "1");
  }
  // Counts what was added since the package, so it has to follow both smds and precede anything
  // outside the package.
  w.CountRun(package);
  tListRec(w.Record(list)).SetItemCount(1);
  w.CountSection(list, tSection::ListItems, list + 1);
  w.CountSection(board, tSection::BoardLibraries, libraries);
  const auto addText = [&w](int layer) {
    const std::size_t text = w.Add(TextType);
    // Byte 2 is the number of continuation records that follow, here one.
    w.Record(text).bytes[2] = 1;
    w.Record(text).bytes[3] = std::uint8_t(layer);
    OldName(w, w.Add(TextContinuationType), 2, "a text of the old form");
  };
  const std::size_t elementRuns = w.Mark();
  for (int i = 0; i < elements; ++i) {
    const std::size_t element = w.Add(ElementType);
    SetRecordU16(w.Record(element), 12, 1);
    SetRecordU16(w.Record(element), 14, 1);
    OldName(w, w.Add(ElementExtType), 2, "r" + QByteArray::number(i));
    addText(21);
    w.CountRun(element);
  }
  w.CountSection(board, tSection::BoardElements, elementRuns);
  const std::size_t signalRuns = w.Mark();
  for (int i = 0; i < elements / 2; ++i) {
    const std::size_t signal = w.Add(SignalType);
    OldName(w, signal, 16, "n" + QByteArray::number(i));
    for (int contact = 1; contact <= 2; ++contact) {
      const std::size_t connect = w.Add(ConnectType);
      // Signal i joins elements 2i + 1 and 2i + 2, counted from 1. With 1,000 signals the last one
      // takes 1,999 and 2,000, so no element is used twice.
      SetRecordU16(w.Record(connect), 4, std::uint16_t(2 * i + contact));
      SetRecordU16(w.Record(connect), 6, std::uint16_t(contact));
    }
    w.Add(WireType);
    addText(1);
    w.CountRun(signal);
  }
  w.CountSection(board, tSection::BoardSignals, signalRuns);
  return w;
}

// The check of the whole record tree against loading the same records into the store.
TEST(RecordCheckBenchmark, DISABLED_CheckTheTreeOfAnOldLargeBoardAgainstLoadingIt)
{
  QTemporaryDir dir;
  const cLegacyFileWriter writer = OldLargeBoard(2000);
  const QString path = dir.filePath("old.brd");
  const double load = BestOf(3, [&] {
    DrawingObject drawing;
    // A failed ASSERT in here leaves only the lambda; the test itself goes on.
    ASSERT_TRUE(LoadWrittenDrawing(drawing, writer, path));
  });
  long before = 0;
  long after = 0;
  double check = 0;
  for (int round = 0; round < 3; ++round) {
    DrawingObject drawing;
    ASSERT_TRUE(LoadWrittenDrawing(drawing, writer, path));
    before = drawing.cMemoryManager::RecordCount();
    cUpdateReport report;
    tUpdateProgress progress;
    const double ms = BestOf(1, [&] { ASSERT_TRUE(CheckRecordTree(progress, drawing)); });
    // The first round has to set the value, because the initial 0 would win against any time
    // measured.
    check = round ? std::min(check, ms) : ms;
    after = drawing.cMemoryManager::RecordCount();
  }
  EXPECT_EQ(before - after, 3000);
  std::printf("old board of %ld records (%ld after the check): loaded in %.1f ms, its record tree checked in "
              "%.1f ms; "
              "ratio %.2f\n",
              before, after, load, check, check / std::max(load, 0.001));
}

} // namespace
} // namespace recordcheckbenchmark
} // namespace Update60Functions

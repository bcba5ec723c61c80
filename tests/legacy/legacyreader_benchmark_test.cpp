#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacyfilewriter.h"

#include "seeded_board.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace Update60Functions {
namespace {

// An older board of about the seeded board's size: a package list of two packages,
// elements with their name records and texts, and two-contact signals with a wire.
cLegacyFileWriter LargeOldBoard(int elements)
{
  using tSection = cLegacyFileWriter::tSection;
  cLegacyFileWriter w;
  w.AddFrame({1, 16, 21, 25, 27});
  const std::size_t board = w.Add(BoardType);
  const std::size_t libraries = w.Mark();
  const std::size_t list = w.Add(MacroLibraryType);
  for (const char* name : {"R0805", "SO8"}) {
    const std::size_t package = w.Add(MacroType);
    w.SetName(package, tMacroRec::NameField(), name);
    for (int pad = 1; pad <= 8; ++pad)
      w.SetName(w.Add(SmdType), tSmdRec::NameField(), QByteArray::number(pad));
    w.CountRun(package);
  }
  w.CountSection(list, tSection::ListItems, list + 1);
  tListRec(w.Record(list)).SetItemCount(2);
  w.CountSection(board, tSection::BoardLibraries, libraries);
  const std::size_t elementsFrom = w.Mark();
  for (int i = 0; i < elements; ++i) {
    const std::size_t element = w.Add(ElementType);
    const tElementRec record(w.Record(element));
    record.SetLibrary(1);
    record.SetPackage(unsigned(1 + i % 2));
    record.SetX(i * 25400);
    const std::size_t ext = w.Add(ElementExtType);
    w.SetName(ext, tElementExtRec::NameField(), "E" + QByteArray::number(i));
    w.SetName(ext, tElementExtRec::ValueField(), i % 7 ? QByteArray("10k") : QByteArray("a value longer than its field"));
    w.Add(RelNamType);
    w.Add(RelValType);
    w.CountRun(element);
  }
  w.CountSection(board, tSection::BoardElements, elementsFrom);
  const std::size_t signalsFrom = w.Mark();
  for (int i = 0; i + 1 < elements; i += 2) {
    const std::size_t signal = w.Add(SignalType);
    w.SetName(signal, tSignalRec::NameField(), "N$" + QByteArray::number(i));
    for (int end = 0; end < 2; ++end) {
      const tConnectRec connect(w.Record(w.Add(ConnectType)));
      connect.SetElement(unsigned(i + end + 1));
      connect.SetContact(1);
    }
    w.Add(WireType);
    w.CountRun(signal);
  }
  w.CountSection(board, tSection::BoardSignals, signalsFrom);
  return w;
}

// Reading an older board of 2,000 elements and walking every element and signal
// with its references, against a bare pass of the XML reader over the seeded
// 2,000-element board in the same run.
TEST(LegacyReaderBenchmark, DISABLED_ReadAndWalkAgainstABareXmlPass)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("large.brd");
  const cLegacyFileWriter writer = LargeOldBoard(2000);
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
  EXPECT_EQ(resolved, 4000);
  std::printf("older board of %d records: read and walk %.1f ms; bare XML pass of the seeded 2,000-element board "
              "%.1f ms (%d tokens); ratio %.2f\n",
              writer.RecordCount(), legacy, bare, tokens, legacy / std::max(bare, 0.001));
}

} // namespace
} // namespace Update60Functions

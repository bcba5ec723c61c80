/*
 * Checks the reading of older binary drawings, from single trailing blocks up to the converted XML
 * text. Most tests build a file with a fixture writer, put it into a temporary folder, read it,
 * and look at the objects, records or messages that result. Messages of a failed reading appear
 * only while a cUpdateReport exists, so the tests that expect them create one before they read.
 * The last test starts the whole program on a file that is too old.
 */
#include "legacy/legacyconv.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"
#include "legacyfixtures.h"
#include "shortfixtures.h"

#include "files.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

namespace Update60Functions {
namespace {

// Gives value as four bytes, lowest first, whatever the byte order of the machine: 7 becomes 07 00
// 00 00.
QByteArray Word(std::uint32_t value)
{
  QByteArray bytes;
  for (int i = 0; i < 4; ++i)
    bytes += char(value >> (8 * i));
  return bytes;
}

// The sum starts at 1, which is also the result for empty data. For 01 02 it goes 1 + 1 = 2, 2 XOR
// 4 = 6, then 6 + 2 = 8, 8 XOR 16 = 24. The byte FF gives 256 XOR 512 = 768; taken as a signed
// char it would give 0, so that case keeps the bytes unsigned.
TEST(LegacyTrailingBlocks, ChecksumShiftsEachByteIn)
{
  struct Case {
    QByteArray data;
    std::uint32_t sum;
  };
  // 1 + byte, then the sum XOR itself shifted left once, byte after byte.
  const Case cases[] = {{QByteArray(), 1u},
                        {QByteArray("\x01", 1), 6u},
                        {QByteArray("\x01\x02", 2), 24u},
                        {QByteArray("\xFF", 1), 768u}};
  for (const Case& c : cases)
    EXPECT_EQ(BlockChecksum(c.data), c.sum) << c.data.toHex().constData();
}

TEST(LegacyTrailingBlocks, EachBlockIsReadOrSaysWhatIsWrong)
{
  QTemporaryDir dir;
  const QByteArray good = cLegacyFileWriter::Block(0x12345678u, "data");
  struct Case {
    const char* what;
    QByteArray bytes;
    std::vector<std::uint32_t> statuses; // after each call, until one returns false
  };
  // A block that reads well gives its tag as status, and the calls go on until one returns false.
  // The end tag and the plain end of the file both give BlockEnd, and what stands after the end
  // tag is not read. A length of 0 counts as truncated, just like a length that the rest of the
  // file cannot hold.
  const Case cases[] = {
      {"nothing left", QByteArray(), {BlockEnd}},
      {"the end tag", Word(BlockEnd) + good, {BlockEnd}},
      {"one block, then the end of the file", good, {0x12345678u, BlockEnd}},
      {"two blocks and the end tag", good + good + Word(BlockEnd), {0x12345678u, 0x12345678u, BlockEnd}},
      {"a tag without a length", Word(7), {BlockTruncated}},
      {"a length past the end of the file", Word(7) + Word(0x7FFFFFF0u) + "abc", {BlockTruncated}},
      {"data without a checksum", good.left(good.size() - 2), {BlockTruncated}},
      {"a wrong checksum", cLegacyFileWriter::Block(7, "data", false), {BlockBadChecksum}},
      {"a block without data", cLegacyFileWriter::Block(7, ""), {BlockTruncated}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath("blocks");
    {
      // The inner scope closes the file, so that all bytes are on disk before cFile opens it.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    cFile file(path, "rb");
    cTrailingBlockReader reader(file.stream);
    std::vector<std::uint32_t> statuses;
    // The longest case needs three calls. The limit of five turns a reader that does not stop into
    // a wrong list of statuses instead of an endless loop.
    for (int i = 0; i < 5; ++i) {
      const bool more = reader.ReadNextBlock();
      statuses.push_back(reader.status);
      if (!more)
        break;
      EXPECT_EQ(reader.data, "data");
    }
    EXPECT_EQ(statuses, c.statuses);
  }
}

// GoogleTest makes a new object of this class for each test, so neither files nor collected
// messages pass from one test to the next.
class LegacyReaderTest : public ::testing::Test {
protected:
  // Writes bytes under name in the temporary folder and returns the path. An existing file of that
  // name is replaced, so the cases of one test can share a name. The file is closed on return and
  // can be read at once.
  QString Put(const QString& name, const QByteArray& bytes)
  {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }

  QTemporaryDir dir;
  cMessageAnswers messages;
};

TEST_F(LegacyReaderTest, ReadingAFileSaysWhyItFails)
{
  using legacyfixtures::BoardFile;
  const auto version = [](int major, int minor) {
    cLegacyFileWriter w(major, minor);
    return w.Bytes();
  };
  // Changes a good board in one point and gives its bytes, so that a failure can only come from
  // that change.
  const auto board = [](const std::function<void(cLegacyFileWriter&)>& change) {
    cLegacyFileWriter w = BoardFile();
    change(w);
    return w.Bytes();
  };
  const auto unchanged = [](cLegacyFileWriter&) {};
  struct Case {
    const char* what;
    const char* name;
    QByteArray bytes;
    const char* message; // with %1 for the path; null: read
  };
  // The cases with .BRD and .bak show that the extension is compared without regard to case, and
  // that an extension which stands for no drawing type is not held against the content. A missing
  // end tag is accepted, while a wrong checksum fails the whole file even if the records before it
  // are sound.
  const Case cases[] = {
      {"2.59", "old.brd", version(2, 59), "Can't update file %1\n(data structure is older than version 2.60)"},
      // Read as 12-byte records: a drawing record and nothing in it.
      {"2.60 without content", "old.brd", version(2, 60), "No useful data in file %1!"},
      {"a board of 2.60 in 12-byte records", "old.brd", shortfixtures::BoardFile(60).Bytes(), nullptr},

      {"5.50", "old.brd", board(unchanged), nullptr},
      {"first byte 0x11", "old.brd", QByteArray(24, '\x11'), "Invalid data in file %1!"},
      {"ten bytes", "old.brd", board(unchanged).left(10), "Error reading file %1!"},
      {"a count beyond the records", "old.brd",
       board([](cLegacyFileWriter& w) { w.SetHeaderCount(std::uint32_t(w.RecordCount() + 100)); }),
       "Inconsistent data in file %1!"},
      {"a damaged block", "old.brd", board([](cLegacyFileWriter& w) { w.AddBlock(0x20000425u, "class", false); }),
       "Error while reading file %1!"},
      {"blocks of other tags pass", "old.brd",
       board([](cLegacyFileWriter& w) {
         w.AddBlock(0x20000410u, "rules");
         w.AddBlock(0x31415926u, "x");
       }),
       nullptr},
      {"blocks that end with the file", "old.brd", board([](cLegacyFileWriter& w) { w.SetEndMarker(false); }), nullptr},
      {"too few long strings", "old.brd",
       // A second block that holds one string for the board's three long names.
       board([](cLegacyFileWriter& w) { w.AddBlock(LongStringBlockTag, QByteArray("only", 5)); }),
       "Error while reading file %1!"},
      {"a board named .sch", "board.sch", board(unchanged),
       "The file %1\ncontains Board data, which doesn't match the filename extension!"},
      {"a board named .BRD", "board.BRD", board(unchanged), nullptr},
      {"a board named .bak", "board.bak", board(unchanged), nullptr},
      {"a library named .lbr", "demo.lbr", legacyfixtures::LibraryFile().Bytes(), nullptr},
      {"a schematic named .sch", "demo.sch", legacyfixtures::SchematicFile().Bytes(), nullptr},
      {"only the frame", "frame.brd",
       [] {
         cLegacyFileWriter w;
         w.AddFrame({1});
         return w.Bytes();
       }(),
       "No useful data in file %1!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    const QString path = Put(QLatin1String(c.name), c.bytes);
    // Without an active report the failing cases would return false but show no message.
    cUpdateReport report;
    DrawingObject drawing;
    EXPECT_EQ(ReadLegacyFile(drawing, path, false), c.message == nullptr);
    if (c.message) {
      // Comparing the whole list also proves that there was exactly one message.
      EXPECT_EQ(messages.Texts(), QStringList{QString(c.message).arg(path)});
      // A failed reading must not leave a partly filled drawing behind.
      EXPECT_EQ(drawing.record, nullptr);
    } else {
      EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
      EXPECT_NE(drawing.GetTopObject(), nullptr);
      EXPECT_EQ(drawing.name, QFileInfo(path).completeBaseName());
    }
  }
}

// The name and content clash as in the .sch case above, but no cUpdateReport exists here. The
// reading still fails; it just does so silently.
TEST_F(LegacyReaderTest, WithoutAConversionNothingIsShown)
{
  const QString path = Put("board.sch", legacyfixtures::BoardFile().Bytes());
  DrawingObject drawing;
  EXPECT_FALSE(ReadLegacyFile(drawing, path, false));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
}

TEST_F(LegacyReaderTest, LongStringsComeFromTheirBlockInRecordOrder)
{
  const QString path = Put("board.brd", legacyfixtures::BoardFile().Bytes());
  cUpdateReport report;
  DrawingObject drawing;
  ASSERT_TRUE(ReadLegacyFile(drawing, path, false));
  BoardObject* board = drawing.GetBoard();
  ASSERT_NE(board, nullptr);
  SignalObject signal;
  EXPECT_TRUE(board->SignalByName(signal, legacyfixtures::longSignalName));
  ElementObject element;
  ASSERT_TRUE(board->FirstElement(element));
  EXPECT_EQ(element.GetValue(), legacyfixtures::longElementValue);
  // The reading cleaned the board up: the empty signal is gone.
  EXPECT_FALSE(board->SignalByName(signal, "EMPTY"));
  // What the clean-ups changed is marked changed, up to the drawing record.
  EXPECT_EQ(drawing.record->bytes[1], 0x80);
  EXPECT_EQ(board->record->bytes[1], 0x80);
}

TEST_F(LegacyReaderTest, FlagBytesOfAFileMeanNothingAfterTheReading)
{
  cLegacyFileWriter w = legacyfixtures::LibraryFile();
  // Every record gets all flag bits, the drawing record included, so that a flag taken over from
  // the file would show up anywhere in the walk.
  for (int i = 0; i < w.RecordCount(); ++i)
    tRecordView(w.Record(std::size_t(i))).SetFlags(0xFF);
  const QString path = Put("demo.lbr", w.Bytes());
  cUpdateReport report;
  DrawingObject drawing;
  ASSERT_TRUE(ReadLegacyFile(drawing, path, false));
  // The drawing record and the top object's run are cleared; the frame between them
  // is carried along as it was.
  const long frameEnd = drawing.RecordCount();
  long index = 0;
  for (tPrimitive* record = drawing.record; record && !record->IsEndRecord(); record = drawing.NextRecord(record)) {
    // If RecordCount() were 5, records 0 and 5 onwards would have to hold 0, and records 1 to 4
    // would keep 0xFF.
    ASSERT_EQ(record->bytes[1], index == 0 || index >= frameEnd ? 0 : 0xFF) << index;
    ++index;
  }
  // The walk has to reach as many records as were written; otherwise the loop above could pass by
  // stopping early.
  EXPECT_EQ(index, w.RecordCount());
}

// A file with no long strings at all still reads, unlike one whose block holds too few of them,
// which is refused. The short name R1 stands in the record itself and survives; the long value has
// nothing to refer to and comes out empty.
TEST_F(LegacyReaderTest, ALongNameWithoutItsBlockHasNoText)
{
  cLegacyFileWriter w = legacyfixtures::BoardFile();
  const QByteArray bytes = w.Bytes();
  // The records alone, without the long strings that follow them.
  const QString path = Put("board.brd", bytes.left(w.RecordCount() * RecordSize));
  cUpdateReport report;
  DrawingObject drawing;
  ASSERT_TRUE(ReadLegacyFile(drawing, path, false));
  ElementObject element;
  ASSERT_TRUE(drawing.GetBoard()->FirstElement(element));
  EXPECT_EQ(element.GetName(), "R1");
  EXPECT_EQ(element.GetValue(), "");
}

TEST_F(LegacyReaderTest, SoundBoardsAndSchematicsOfTheLastRecordVersionConvert)
{
  const struct {
    const char* name;
    cLegacyFileWriter file;
    const char* element;
  } cases[] = {
    {"board.brd", legacyfixtures::BoardFile(), "<board>\n"},
    {"plan.sch", legacyfixtures::SchematicFile(), "<schematic "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Put(c.name, c.file.Bytes());
    QString text;
    QTextStream stream(&text);
    QString updateReport;
    EXPECT_TRUE(ConvertLegacyDrawing(stream, path, updateReport, false));
    // QTextStream keeps text in a buffer, so the string may be incomplete until the stream is
    // flushed.
    stream.flush();
    EXPECT_TRUE(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n")));
    EXPECT_TRUE(text.contains(QLatin1String(c.element))) << text.left(400).toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1String("</drawing>\n</kelvo>\n")));
    // Nothing needed changing on the way: no report.
    EXPECT_TRUE(updateReport.isNull()) << updateReport.toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    // This test creates no report of its own, so a report found here would have stayed active
    // after the conversion and would affect later readings.
    EXPECT_EQ(ActiveUpdateReport(), nullptr);
  }
}

TEST(LegacyReaderProcess, AnOldDrawingOnTheCommandLineIsRefusedWithItsReason)
{
  QTemporaryDir home;
  const QString path = home.filePath("old.brd");
  // A file with nothing but its 24-byte header is enough, because the version is refused before
  // any content is needed.
  ASSERT_TRUE(cLegacyFileWriter(2, 2).Write(path));
  ASSERT_EQ(QFileInfo(path).size(), 24);
  cProcessOptions options;
  options.home = home.path();
  // A program that waits for input ends up as timedOut after a minute instead of blocking the test
  // run.
  options.timeoutMs = 60000;
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("QUIT"), path}, options);
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_TRUE(QString::fromLocal8Bit(run.standardError)
                .contains(QStringLiteral("Can't update file %1\n(data structure is older than version 2.60)").arg(path)))
      << run.standardError.constData();
}

} // namespace
} // namespace Update60Functions

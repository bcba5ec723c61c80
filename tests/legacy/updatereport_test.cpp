/*
 * Checks the update report, the version text, the header check, the record reader and the
 * extension check of the legacy conversion on small files and plain values. A cUpdateReport on the
 * stack marks a running conversion: while it lives, the free functions add lines to it and show
 * their messages, and without it they stay silent. cMessageAnswers collects what is shown, so a
 * test that compares messages creates it before the call.
 */
#include "legacy/updatereport.h"
#include "legacyfilewriter.h"

#include "message_answers.h"
#include "messages.h"
#include "files.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace Update60Functions {
namespace {

TEST(LegacyUpdateReport, GroupsMessagesUnderTheirHeadings)
{
  cUpdateReport report;
  AddReportMessage("H", "first");
  AddReportMessage("H", "second");
  AddReportMessage("", "third");
  AddReportMessage("", "fourth");
  AddReportMessage("G", "fifth");
  // A new heading is followed by an empty line, and a repeated one isn't written again. A message
  // without a heading is set off by an empty line, and so is a new heading, except at the very
  // start of the list.
  const QStringList expected{"H", "", "first", "second", "", "third", "", "fourth", "", "G", "", "fifth"};
  EXPECT_EQ(report.lines, expected);
  // The first six lines end with "third"; each gets a line break, below the version line and an
  // empty one. In 0x0532 the low byte 0x32 is the minor number 50.
  EXPECT_EQ(BuildUpdateReport(report.lines.mid(0, 6), 0x0532),
            "Update from version 5.50\n\nH\n\nfirst\nsecond\n\nthird\n");
  EXPECT_TRUE(BuildUpdateReport(QStringList(), 0x0532).isNull());
}

TEST(LegacyUpdateReport, VersionsBelow450ShowTwoMinorDigits)
{
  struct Case {
    std::uint16_t word;
    const char* text;
  };
  // 4.49 and 4.50 lie on the two sides of the limit. Below it the minor number is padded, so
  // 0x0405 gives 4.05; from there on it is written plainly, so 0x0500 gives 5.0 and 0x050B gives
  // 5.11.
  const Case cases[] = {{0x0321, "3.33"}, {0x0405, "4.05"}, {0x0409, "4.09"}, {0x0431, "4.49"},
                        {0x0432, "4.50"}, {0x0500, "5.0"},  {0x050B, "5.11"}, {0x0600, "6.0"}};
  for (const Case& c : cases)
    EXPECT_EQ(FormatLegacyVersion(c.word), c.text) << c.word;
}

TEST(LegacyUpdateReport, WithoutAConversionNothingIsShown)
{
  cMessageAnswers messages;
  QStringList statusTexts;
  // The hook refers to the local statusTexts, so the previous one has to be put back before the
  // function ends.
  const cStatusTextHook previous = SetStatusTextHook([&](const QString& text) { statusTexts << text; });
  ShowConversionError("an error");
  AddReportMessage("", "a line");
  EXPECT_TRUE(ShowConversionStatus("busy"));
  EXPECT_TRUE(messages.Messages().isEmpty());
  EXPECT_TRUE(statusTexts.isEmpty());
  {
    // From here to the end of the block a conversion counts as running. Just the first data error
    // is shown, and it leaves ConversionOk false.
    cUpdateReport report;
    ShowFirstDataError("first data error");
    ShowFirstDataError("second data error");
    EXPECT_FALSE(ConversionOk());
    tUpdateProgress progress;
    // A step is needed where the file's version is below the step's: 0x0300 is below 0x033E, and
    // 0x033E isn't below itself. The status text appears with the first needed step, and announced
    // keeps the second from repeating it.
    EXPECT_TRUE(NeedsUpdate(progress, 0x0300, 0x033E));
    EXPECT_TRUE(NeedsUpdate(progress, 0x0300, 0x033E));
    EXPECT_FALSE(NeedsUpdate(progress, 0x033E, 0x033E));
    EXPECT_TRUE(progress.announced);
  }
  EXPECT_EQ(messages.Texts(), QStringList{"first data error"});
  EXPECT_EQ(statusTexts, QStringList{"Updating from older version..."});
  EXPECT_EQ(ActiveUpdateReport(), nullptr);
  SetStatusTextHook(previous);
}

TEST(LegacyUpdateReport, HeaderChecks)
{
  QTemporaryDir dir;
  struct Case {
    const char* what;
    QByteArray bytes; // empty: the writer's header of the version
    // With empty bytes, a major of -1 asks for a file of no bytes at all instead of the writer's
    // header.
    int major, minor;
    bool ok;
    QString message; // a fragment; empty: none
  };
  const Case cases[] = {
      {"2.59", {}, 2, 59, false, "(data structure is older than version 2.60)"},
      {"2.60 goes through the 12-byte record conversion", {}, 2, 60, true, {}},
      {"2.89 as well", {}, 2, 89, true, {}},
      {"2.90", {}, 2, 90, true, {}},
      {"5.50", {}, 5, 50, true, {}},
      {"first byte 0x11", QByteArray(24, '\x11'), 0, 0, false, "Invalid data in file"},
      {"empty file", QByteArray(), -1, 0, false, "Invalid data in file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath("old.brd");
    if (c.major >= 0 && c.bytes.isEmpty()) {
      ASSERT_TRUE(cLegacyFileWriter(c.major, c.minor).Write(path));
    } else {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    cMessageAnswers messages;
    cUpdateReport report;
    tUpdateProgress progress;
    std::unique_ptr<cFile> substitute;
    EXPECT_EQ(CheckLegacyHeader(progress, path, substitute), c.ok);
    // Only files of 12-byte records are read from a converted copy.
    EXPECT_EQ(substitute != nullptr, c.ok && c.major == 2 && c.minor < 90);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages.Messages().isEmpty());
    } else {
      ASSERT_EQ(messages.Messages().size(), 1);
      EXPECT_TRUE(messages.Contains(c.message)) << messages.Texts().join("|").toStdString();
      EXPECT_TRUE(messages.Contains(path));
    }
  }
  cMessageAnswers messages;
  cUpdateReport report;
  tUpdateProgress progress;
  std::unique_ptr<cFile> substitute;
  EXPECT_FALSE(CheckLegacyHeader(progress, dir.filePath("missing.brd"), substitute));
  EXPECT_TRUE(messages.Contains("Can't open '" + dir.filePath("missing.brd") + "'"));
}

} // namespace
} // namespace Update60Functions

namespace Update60Functions {
namespace {

TEST(LegacyRecordReading, LoadsTheRecordsOrSaysWhyNot)
{
  QTemporaryDir dir;
  struct Case {
    const char* what;
    int records;     // written by the writer, header included
    long headerCount; // -1: the records written
    QByteArray trailer;
    bool ok;
    const char* message; // with %1 for the path; null: none
  };
  // The header's count decides how many records are loaded: 300 of 400 is accepted and leaves the
  // other 100 behind, while 401 is one more than the file holds and is refused.
  const Case cases[] = {
      {"a sound file", 400, -1, {}, true, nullptr},
      {"a smaller count leaves the rest as trailing data", 400, 300, QByteArray(24, '\x01'), true, nullptr},
      {"a larger count", 400, 401, {}, false, "Inconsistent data in file %1!"},
      {"a count of zero", 3, 0, {}, false, "Inconsistent data in file %1!"},
      {"a huge count", 3, 0xFFFFFFF0L, {}, false, "Inconsistent data in file %1!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter writer;
    // RecordCount includes the header that a new writer already has, so 400 takes 399 added
    // records.
    while (writer.RecordCount() < c.records)
      writer.AddRecord(0x22);
    if (c.headerCount >= 0)
      writer.SetHeaderCount(std::uint32_t(c.headerCount));
    writer.AppendTrailer(c.trailer);
    const QString path = dir.filePath("old.brd");
    ASSERT_TRUE(writer.Write(path));
    cMessageAnswers messages;
    cUpdateReport report;
    tUpdateProgress progress;
    cMemoryManager store;
    EXPECT_EQ(ReadLegacyRecords(store, path, progress), c.ok);
    if (c.message) {
      EXPECT_EQ(messages.Texts(), QStringList{QString(c.message).arg(path)});
    } else {
      EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Texts().join("|").toStdString();
    }
    if (c.ok) {
      EXPECT_EQ(store.RecordCount(), c.headerCount >= 0 ? c.headerCount : c.records);
    }
  }
  // Ten bytes: a header that names a readable version, but no whole record.
  const QString shortFile = dir.filePath("short.brd");
  {
    // The block ends before the reading, so that the QFile is closed and its ten bytes are written
    // out by then.
    QFile file(shortFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cLegacyFileWriter(5, 50).Bytes().left(10));
  }
  cMessageAnswers messages;
  cUpdateReport report;
  tUpdateProgress progress;
  cMemoryManager store;
  EXPECT_FALSE(ReadLegacyRecords(store, shortFile, progress));
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Error reading file %1!").arg(shortFile)});
}

} // namespace
} // namespace Update60Functions

namespace Update60Functions {
namespace {

TEST(LegacyRecordReading, TheContentMustMatchTheExtension)
{
  struct Case {
    const char* name;
    int type;
    const char* content; // null: accepted
  };
  // Just the extension of the file name counts, without regard to case: x.BRD passes as a board
  // and dir.brd/x.sch as a schematic. The names x.bak and x promise no type and are accepted.
  const Case cases[] = {
      {"x.brd", 27, nullptr}, {"x.BRD", 27, nullptr},  {"x.bak", 27, nullptr},   {"x", 27, nullptr},
      {"x.sch", 20, nullptr}, {"x.lbr", 21, nullptr},  {"x.sch", 27, "Board"},   {"x.Lbr", 20, "Schematic"},
      {"x.brd", 21, "Library"}, {"x.brd", 31, "unknown"}, {"dir.brd/x.sch", 20, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cMessageAnswers messages;
    cUpdateReport report;
    const QString path = QStringLiteral("/drawings/") + c.name;
    EXPECT_EQ(CheckLegacyExtension(path, c.type), c.content == nullptr);
    if (c.content) {
      EXPECT_EQ(messages.Texts(),
                QStringList{QStringLiteral("The file %1\ncontains %2 data, which doesn't match the filename extension!")
                              .arg(path, c.content)});
    } else {
      EXPECT_TRUE(messages.Messages().isEmpty());
    }
  }
}

} // namespace
} // namespace Update60Functions

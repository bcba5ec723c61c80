// Saves of design files by two programs at once: next to each other (a board and a
// schematic of one name) and of the very same file. Every save that reports success
// leaves a complete drawing of one of the file's writers, and a failed save says why.
#include "file_contents.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace drawsave_concurrent_test {

// A drawing of its own for each writer, large enough (about 40 kB) that a torn or
// mixed file cannot pass for a whole one.
QString WriterDocument(const QString& writer)
{
  QString layers;
  for (int number = 100; number < 250; ++number)
    layers += QStringLiteral("<layer number=\"%1\" name=\"%2 %1 %3\" color=\"%4\" fill=\"1\" visible=\"yes\" "
                             "active=\"yes\"/>\n")
                  .arg(number)
                  .arg(writer, QString(200, writer.at(0)))
                  .arg(number % 16);
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                        "<kelvo version=\"9.6.2\">\n<drawing>\n<layers>\n") +
         layers + QStringLiteral("</layers>\n</drawing>\n</kelvo>\n");
}

std::unique_ptr<oDrawing> WriterDrawing(const QString& writer, const QString& target)
{
  QString report;
  return std::unique_ptr<oDrawing>(LoadDrawingFromXml(target, WriterDocument(writer), &report));
}

const int SavesPerWriter = 200;

}  // namespace drawsave_concurrent_test
using namespace drawsave_concurrent_test;

// One writer, run as a child process by the test below: saves its drawing over and
// over, and after each save reads the file back.
TEST(ConcurrentSaving, DISABLED_Writer)
{
  const QString target = qEnvironmentVariable("KELVO_SAVE_TARGET");
  const QString self = qEnvironmentVariable("KELVO_SAVE_SELF");
  ASSERT_FALSE(target.isEmpty() || self.isEmpty());
  QSet<QByteArray> wholeDrawings;
  for (const QString& writer : qEnvironmentVariable("KELVO_SAVE_WRITERS").split(QLatin1Char(',')))
    wholeDrawings.insert(WriterDrawing(writer, target)->WriteString().toUtf8());
  std::unique_ptr<oDrawing> drawing = WriterDrawing(self, target);
  ASSERT_TRUE(drawing);
  ASSERT_TRUE(wholeDrawings.contains(drawing->WriteString().toUtf8()));
  cMessageAnswers answers;
  int failed = 0, damaged = 0;
  for (int i = 0; i < SavesPerWriter; ++i) {
    answers.Clear();
    QString error;
    if (!drawing->Save(target, false, false, error, false, false)) {
      ++failed;
      EXPECT_FALSE(error.isEmpty() && answers.Texts().isEmpty()) << "save " << i << " failed without a word";
      continue;
    }
    const QByteArray content = ReadFileBytes(target);
    if (!wholeDrawings.contains(content) && damaged++ < 3)
      ADD_FAILURE() << "save " << i << " left " << content.size() << " bytes that are no writer's drawing";
  }
  EXPECT_EQ(damaged, 0);
  std::printf("saves %d failed %d damaged %d\n", SavesPerWriter, failed, damaged);
}

TEST(ConcurrentSaving, EverySaveLeavesACompleteDrawingOfOneOfTheFilesWriters)
{
  struct Writer {
    const char* self;
    const char* file;
    const char* writers;  // of that file
  };
  const struct {
    const char* what;
    Writer first, second;
  } rounds[] = {
      {"a board and a schematic of one name", {"A", "board.brd", "A"}, {"B", "board.sch", "B"}},
      {"one board", {"A", "board.brd", "A,B"}, {"B", "board.brd", "A,B"}},
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess processes[2];
    const Writer* writers[2] = {&round.first, &round.second};
    for (int i = 0; i < 2; ++i) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("KELVO_SAVE_TARGET"), folder.filePath(QLatin1String(writers[i]->file)));
      environment.insert(QStringLiteral("KELVO_SAVE_SELF"), QLatin1String(writers[i]->self));
      environment.insert(QStringLiteral("KELVO_SAVE_WRITERS"), QLatin1String(writers[i]->writers));
      processes[i].setProcessEnvironment(environment);
      processes[i].setProcessChannelMode(QProcess::MergedChannels);
      processes[i].start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=ConcurrentSaving.DISABLED_Writer"),
                          QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    for (QProcess& process : processes) {
      ASSERT_TRUE(process.waitForFinished(50000));
      const QByteArray output = process.readAll();
      EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.constData();
      EXPECT_EQ(process.exitCode(), 0) << output.constData();
      EXPECT_TRUE(output.contains("saves 200 failed 0 damaged 0")) << output.constData();
    }
    // The last save of each file stands whole, and no temporary file is left.
    for (const Writer* writer : writers) {
      const QString target = folder.filePath(QLatin1String(writer->file));
      QSet<QByteArray> wholeDrawings;
      for (const QString& name : QString::fromLatin1(writer->writers).split(QLatin1Char(',')))
        wholeDrawings.insert(WriterDrawing(name, target)->WriteString().toUtf8());
      EXPECT_TRUE(wholeDrawings.contains(ReadFileBytes(target))) << writer->file;
    }
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.~~~")}, QDir::Files | QDir::Hidden).isEmpty());
  }
}

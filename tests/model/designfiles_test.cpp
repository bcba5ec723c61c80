// The design files of the tests' data, written by hand: each loads without a word of
// report, saves to the same bytes and loads again to the same drawing.
#include "file_contents.h"
#include "filelocation.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "seeded_board.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

TEST(DesignFiles, HandWrittenFixturesSaveTheSameAndLoadEqual)
{
  cMessageAnswers answers;
  for (const char* name : {"design.brd", "design.sch", "design.lbr"}) {
    const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + name));
    QString report;
    const std::unique_ptr<oDrawing> first(LoadDrawingFromXml(QString::fromLatin1(name), text, &report));
    ASSERT_TRUE(first) << name << report.toStdString();
    EXPECT_EQ(report, QString()) << name;
    const QString written = first->WriteString();
    EXPECT_EQ(written.toStdString(), text.toStdString()) << name;
    const std::unique_ptr<oDrawing> second(LoadDrawingFromXml(QString::fromLatin1(name), written, &report));
    ASSERT_TRUE(second) << name;
    EXPECT_EQ(second->WriteString().toStdString(), text.toStdString()) << name;
    // Two schematics are never equal, whatever they hold; the text says it for them.
    if (!first->GetSchematic()) {
      EXPECT_TRUE(second->GetRootObject()->Equals(first->GetRootObject())) << name;
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(DesignFiles, TheBoardFixtureHoldsWhatItShows)
{
  const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("design.brd"), text, &report));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  const oBoard* board = drawing->GetBoard();
  EXPECT_EQ(board->GetElements().Count(), 2);
  EXPECT_EQ(board->GetSignals().Count(), 2);
  EXPECT_EQ(board->GetLibraries().Count(), 1);
  const oElement* q1 = board->FindElement(QStringLiteral("Q1"));
  ASSERT_NE(q1, nullptr);
  EXPECT_EQ(q1->GetValue(), QStringLiteral("BC547"));
}

// A speed record, not a check of speed: the time to load and to save a seeded board of
// 2,000 elements beside the time of a bare pass of the XML reader over the same file,
// so that what the model costs above plain parsing shows. The hash of the saved text
// must stay the same when either is made faster.
TEST(DesignFiles, DISABLED_LoadSaveBenchmark)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("seeded.brd"));
  const QString target = folder.filePath(QStringLiteral("saved.brd"));
  const QString text = MakeSeededBoardText(1, 2000, 8);
  ASSERT_TRUE(WriteFileBytes(source, text.toUtf8()));

  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(source, cFileLocation(source), false, true));
  const qint64 loadMs = timer.elapsed();
  ASSERT_TRUE(drawing);
  timer.restart();
  QString error;
  ASSERT_TRUE(drawing->Save(target, false, false, error, false, false)) << error.toStdString();
  const qint64 saveMs = timer.elapsed();
  const QByteArray saved = ReadFileBytes(target);
  if (saved != text.toUtf8()) {
    const QList<QByteArray> a = saved.split('\n'), b = text.toUtf8().split('\n');
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) {
        ADD_FAILURE() << "the saved text differs from the text loaded at line " << i + 1 << ":\n"
                      << a[i].constData() << "\nloaded: " << b[i].constData();
        break;
      }
    EXPECT_EQ(a.size(), b.size());
  }

  timer.restart();
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader reader(&file);
  int tokens = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    ++tokens;
  }
  const qint64 parseMs = timer.elapsed();
  EXPECT_FALSE(reader.hasError());

  std::printf("seeded board of 2000 elements: load %lld ms, save %lld ms, bare XML pass %lld ms (%d tokens); "
              "%d bytes, hash %016llx\n",
              static_cast<long long>(loadMs), static_cast<long long>(saveMs), static_cast<long long>(parseMs), tokens,
              int(saved.size()), static_cast<unsigned long long>(HashText(QString::fromUtf8(saved))));
}

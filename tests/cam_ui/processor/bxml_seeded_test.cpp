// The exchange document of a seeded board: well-formed for both readers, the same bytes
// on every run, and written to a file for inspection; and the record of the copper
// collection with its workers at once against one after the other.
#include "cam_ui/processor/bxml.h"

#include "seeded_board.h"

#include "bxml_board.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace BxmlSeededTest {

QByteArray DocumentOf(const QString& boardText, const QString& revision)
{
  const BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(boardText);
  EXPECT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  if (!loaded.Board())
    return QByteArray();
  tBxmlConfig config;
  cBxml exporter(loaded.drawing.get(), &config, revision);
  cMessageAnswers answers;
  QByteArray document;
  exporter.BuildDocument(document);
  return document;
}

TEST(BxmlSeeded, TheDocumentParsesAndTwoRunsGiveTheSameBytes)
{
  const QString board = MakeSeededBoardText(40, 300, 4);
  const QString revision = QStringLiteral("5d3c7a9e-1b2f-4c4d-8e6f-0a1b2c3d4e5f");
  const QByteArray first = DocumentOf(board, revision);
  const QByteArray second = DocumentOf(board, revision);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(first == second);

  QString error;
  const QList<BxmlTest::tXmlElement> elements = BxmlTest::ParseDocument(first, &error);
  EXPECT_EQ(error, QString());
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EXPECT_EQ(BxmlTest::LintDocument(folder, first, QStringLiteral("seeded.pcbxml")), QString());

  // Copper of both sides, pours, drills and placed packages, each group hashed.
  QStringList layers, components;
  int copper = 0, placed = 0;
  for (const BxmlTest::tXmlElement& element : elements) {
    if (element.attributes.contains(QStringLiteral("layer")) && element.attributes.contains(QStringLiteral("hash")))
      layers << element.attributes.value(QStringLiteral("layer"));
    if (element.attributes.contains(QStringLiteral("component")))
      components << element.attributes.value(QStringLiteral("component"));
    copper += element.name == QLatin1String("copper") ? 1 : 0;
    placed += element.attributes.contains(QStringLiteral("rot")) ? 1 : 0;
  }
  for (const char* group : {"1_copper", "16_copper", "drills_PTH", "drills_via_1_16"})
    EXPECT_TRUE(layers.contains(QString::fromLatin1(group))) << group << " in " << qPrintable(layers.join(' '));
  EXPECT_TRUE(layers.contains(QStringLiteral("1_copper_polygon")) || layers.contains(QStringLiteral("16_copper_polygon")));
  EXPECT_EQ(components.size(), 3);
  EXPECT_EQ(placed, 300);
  EXPECT_GT(copper, 300);
  // No millimetre value in the unit of the file's grid, no inch-scaled coordinates.
  EXPECT_FALSE(first.contains("unit=\"inch\""));
  EXPECT_TRUE(first.endsWith("</pcb>"));

  // For inspection: the document of the board among the build's pictures.
  const QDir inspection(QStringLiteral(KELVO_SCREENSHOT_DIR));
  ASSERT_TRUE(inspection.mkpath(QStringLiteral(".")));
  QFile file(inspection.filePath(QStringLiteral("bxml_seeded.pcbxml")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(file.write(first), first.size());
}

// The copper collection of the seeded 2,000-element board with its workers at once and
// one after the other, in the same run; the hashes show both collected the same.
TEST(BxmlSeeded, DISABLED_CopperWorkersAtOnceAgainstOneAfterTheOther)
{
  const QString text = MakeSeededBoardText(1, 2000, 8);
  double times[2] = {0, 0};
  uint64_t hashes[2] = {0, 0};
  for (const bool serial : {true, false}) {
    const BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
    ASSERT_TRUE(loaded.Board());
    // The pours once before either run, so that both measure the workers alone.
    loaded.Board()->CalculatePolygons(true, 0, false, IdentityTransformation);
    QString described;
    times[serial ? 1 : 0] = BestOf(3, [&] {
      tBxmlConfig config;
      cBxml exporter(loaded.drawing.get(), &config, QString());
      cBxml::SetSerialCopperWorkers(serial);
      cMessageAnswers answers;
      exporter.CollectCopper();
      cBxml::SetSerialCopperWorkers(false);
      described = BxmlTest::DescribeCollected(*exporter.GetBoard());
    });
    hashes[serial ? 1 : 0] = HashText(described);
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  std::printf("Exchange copper collection, seeded board of 2000 elements: workers at once %.1f ms, one after the "
              "other %.1f ms, ratio %.2f, data hash %016llx\n",
              times[0], times[1], times[1] > 0 ? times[0] / times[1] : 0.0, (unsigned long long)hashes[0]);
}

} // namespace BxmlSeededTest

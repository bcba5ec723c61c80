#include "legacy/legacyconv.h"
#include "drawingfixtures.h"

#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "seeded_board.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace Update60Functions {
namespace {

using namespace drawingfixtures;

// An older board of 2,000 elements on a 20 x 10 cm outline with a supply layer: every
// element carries a name text and an attribute, every pair of elements shares a signal
// with a wire and every tenth signal a via.
tBoardSpec LargeOldBoard()
{
  tBoardSpec spec = CleanBoard();
  spec.layers.push_back({2, "$GND"});
  spec.primitives = [](cLegacyFileWriter& w) {
    const std::int32_t corners[5][2] = {{0, 0}, {2000000, 0}, {2000000, 1000000}, {0, 1000000}, {0, 0}};
    for (int i = 0; i < 4; ++i)
      AddWire(w, 20, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
  };
  spec.elements.clear();
  spec.boardSignals.clear();
  for (int e = 0; e < 2000; ++e) {
    const std::int32_t x = 50000 + (e % 50) * 38000;
    const std::int32_t y = 50000 + (e / 50) * 23000;
    tElementSpec element{"R" + QByteArray::number(e + 1), "10k", 1 + e % 2, x, y, std::uint16_t((e % 4) * 1024), 0, {}};
    element.children = [x, y](cLegacyFileWriter& w) {
      AddText(w, RelNamType, 25, "", x, y + 10000);
      AddText(w, AttributeType, 27, "PARTNO=123", x, y - 10000);
    };
    spec.elements.push_back(element);
  }
  for (int s = 0; s < 1000; ++s) {
    const int first = 2 * s + 1;
    tSignalSpec signal{"N$" + QByteArray::number(s + 1), {{{first, 1}}, {{first + 1, 1}}}, {}};
    signal.primitives = [s](cLegacyFileWriter& w) {
      const std::int32_t x = 50000 + ((2 * s) % 50) * 38000;
      const std::int32_t y = 50000 + ((2 * s) / 50) * 23000;
      AddWire(w, 1, x, y, x + 38000, y);
      if (s % 10 == 0)
        AddVia(w, x + 19000, y + 5000);
    };
    spec.boardSignals.push_back(signal);
  }
  return spec;
}

// Converting the board into its XML text beside reading that text into a drawing and
// writing it again, and a bare pass of the XML reader over the seeded 2,000-element
// board, in the same run.
TEST(XmlBoardBenchmark, DISABLED_ConvertALargeBoardAgainstReadingAndWritingItsXml)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("large.brd");
  const cLegacyFileWriter writer = BoardFile(LargeOldBoard());
  ASSERT_TRUE(writer.Write(path));
  const QByteArray seeded = MakeSeededBoardText(1, 2000, 8).toUtf8();

  int tokens = 0;
  const double bare = BestOf(5, [&] { tokens = CountXmlTokens(seeded); });
  cMessageAnswers messages;
  QString text;
  const double converted = BestOf(5, [&] {
    text.clear();
    QTextStream stream(&text);
    QString report;
    ASSERT_TRUE(ConvertLegacyDrawing(stream, path, report, false));
    stream.flush();
  });
  EXPECT_TRUE(messages.Texts().isEmpty());
  int written = 0;
  const double readWrite = BestOf(5, [&] {
    cXmlReadContext reader(text);
    QString readerReport;
    std::unique_ptr<oDrawing> drawing(ReadXmlRoot(reader, QString(), dir.filePath("large-new.brd"), cFileLocation(),
                                                  &readerReport));
    ASSERT_TRUE(drawing) << readerReport.toStdString();
    written = drawing->WriteString().size();
  });
  std::printf("older board of %d records (2,000 elements, 1,000 signals) into %d characters of XML: %.1f ms; reading "
              "and writing that XML %.1f ms (%d characters); bare XML pass of the seeded 2,000-element board %.1f ms "
              "(%d tokens); ratios %.2f to reading and writing, %.2f to the bare pass\n",
              writer.RecordCount(), int(text.size()), converted, readWrite, written, bare, tokens,
              converted / std::max(readWrite, 0.001), converted / std::max(bare, 0.001));
}

} // namespace
} // namespace Update60Functions

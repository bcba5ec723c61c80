#include "legacy/legacyconv.h"
#include "libraryfixtures.h"

#include "message_answers.h"
#include "seeded_board.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>

namespace Update60Functions {
namespace {

using namespace libraryfixtures;

// An older library of 400 packages of 16 pads, 100 symbols of 8 pins and 400 device
// sets of two devices each, and one ball grid of 1,024 contacts on a gate of 1,024
// pins, whose connects are the most any device writes.
tLibrarySpec LargeOldLibrary()
{
  tLibrarySpec spec;
  for (int s = 0; s < 100; ++s)
    spec.symbols.push_back(SymbolOfPins("S" + QByteArray::number(s), 8));
  spec.symbols.push_back(SymbolOfPins("BALLS", 1024));
  for (int p = 0; p < 400; ++p)
    spec.packages.push_back({"P" + QByteArray::number(p), "a package", [](cLegacyFileWriter& w) {
                               for (int pad = 1; pad <= 16; ++pad)
                                 AddPad(w, QByteArray::number(pad), pad * 25400, 0);
                             }});
  spec.packages.push_back({"BGA", "", [](cLegacyFileWriter& w) {
                             for (int ball = 1; ball <= 1024; ++ball)
                               AddSmd(w, "B" + QByteArray::number(ball), (ball % 32) * 10000, (ball / 32) * 10000);
                           }});
  for (int d = 0; d < 400; ++d) {
    std::vector<unsigned> entries;
    for (unsigned pad = 1; pad <= 16; ++pad)
      entries.push_back(0x10u | (1 + (pad - 1) % 8));
    spec.deviceSets.push_back({"D" + QByteArray::number(d), "U", "", 0x84, false,
                               {{"A", 1 + d % 400, "", entries, 0}, {"B", 1 + (d + 1) % 400, "\xC1\xC2", entries, 0}},
                               {{"G", 1 + d % 100, 0, 0, 0, 0}}});
  }
  std::vector<unsigned> balls;
  for (unsigned ball = 1; ball <= 1024; ++ball)
    balls.push_back((1u << 12) | ball);
  spec.deviceSets.push_back({"BALLS", "U", "", 0x0C, false, {{"", 401, "", balls, 0}}, {{"G", 101, 0, 0, 0, 0}}});
  return spec;
}

// Converting the library into its XML text, reading and writing, against a bare pass
// of the XML reader over the seeded 2,000-element board in the same run.
TEST(XmlLibraryBenchmark, DISABLED_ConvertALargeLibraryAgainstABareXmlPass)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("large.lbr");
  const cLegacyFileWriter writer = LibraryFile(LargeOldLibrary());
  ASSERT_TRUE(writer.Write(path));
  const QByteArray xml = MakeSeededBoardText(1, 2000, 8).toUtf8();

  int tokens = 0;
  const double bare = BestOf(5, [&] { tokens = CountXmlTokens(xml); });
  cMessageAnswers messages;
  int length = 0;
  const double converted = BestOf(5, [&] {
    QString text;
    QTextStream stream(&text);
    QString report;
    ASSERT_TRUE(ConvertLegacyDrawing(stream, path, report, false));
    stream.flush();
    length = text.size();
  });
  EXPECT_TRUE(messages.Texts().isEmpty());
  std::printf("older library of %d records into %d characters of XML: %.1f ms; bare XML pass of the seeded "
              "2,000-element board %.1f ms (%d tokens); ratio %.2f\n",
              writer.RecordCount(), length, converted, bare, tokens, converted / std::max(bare, 0.001));
}

} // namespace
} // namespace Update60Functions

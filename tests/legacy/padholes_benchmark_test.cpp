#include "legacy/legacyobjects.h"
#include "legacy/padholes.h"
#include "legacy/updatereport.h"
#include "legacyfixtures.h"
#include "legacyloading.h"

#include "seeded_board.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace Update60Functions {
namespace padholesbenchmark {
namespace {

// The older board of 2,000 elements with every contact of its two packages a pad
// without a ring; each signal joins contact 1 of an element of the first package to
// contact 8 of one of the second, so those two pads stay and the fourteen others
// become holes, each replacement starting the search again. Against loading the board in the same run.
TEST(PadHolesBenchmark, DISABLED_PadsWithoutRingOnALargeBoardAgainstLoadingIt)
{
  QTemporaryDir dir;
  cLegacyFileWriter writer = legacyfixtures::LargeBoardFile(2000);
  for (std::size_t i = 0; i < std::size_t(writer.RecordCount()); ++i) {
    tPrimitive& record = writer.Record(i);
    if (record.Type() == SmdType) {
      const QByteArray name = tSmdRec(record).Name();
      record.bytes[0] = PadType;
      std::fill(record.bytes + 2, record.bytes + 24, 0);
      tPadRec(record).SetName(name);
      tPadRec(record).SetDrill(8000);
      tPadRec(record).SetDiameter(8000);
    } else if (record.Type() == ConnectType && writer.Record(i - 1).Type() == ConnectType) {
      tConnectRec(record).SetContact(8);
    }
  }
  const QString path = dir.filePath("pads.brd");
  const double load = BestOf(3, [&] {
    DrawingObject drawing;
    ASSERT_TRUE(LoadWrittenDrawing(drawing, writer, path));
  });
  QStringList lines;
  const double replace = BestOf(3, [&] {
    DrawingObject drawing;
    ASSERT_TRUE(LoadWrittenDrawing(drawing, writer, path));
    cUpdateReport report;
    tUpdateProgress progress;
    ASSERT_TRUE(ReplaceBadPadsAndVias(progress, drawing));
    lines = report.lines;
  });
  // Two pads kept and fourteen replaced, each listed once.
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral(" (R0805|SO8) "))).size(), 2 + 14)
      << lines.join("\n").toStdString();
  std::printf(
      "older board of %d records: pads replaced by holes (loading included) in %.1f ms, loading alone "
      "%.1f ms; ratio %.2f\n",
      writer.RecordCount(), replace, load, replace / std::max(load, 0.001));
}

} // namespace
} // namespace padholesbenchmark
} // namespace Update60Functions

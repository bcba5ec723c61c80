/*
 * Times three jobs on one generated board: converting it to text, loading and updating it in
 * memory, and reading and writing the converted XML. The generated records are first patched to
 * suit the design reader, then saved twice with only the version changed. The XML job reads the
 * text the first job leaves behind, so the conversion must come first. The DISABLED_ prefix keeps
 * GoogleTest from running it unless disabled tests are asked for.
 */
#include "legacy/legacyconv.h"
#include "legacy/legacyobjects.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "legacyfixtures.h"
#include "legacyloading.h"

#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "seeded_board.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <memory>

namespace Update60Functions {
namespace chainbenchmark {
namespace {

// Converting an older board of 2,000 elements (saved by 4.55, so that the chain runs)
// and, for the whole chain, updating one saved by 4.00; against reading the converted
// text with the design reader and writing it again, in the same run.
TEST(UpdateChainBenchmark, DISABLED_ConvertAnOlderBoardAgainstReadingAndWritingItsXml)
{
  QTemporaryDir dir;
  cLegacyFileWriter writer = legacyfixtures::LargeBoardFile(2000);
  // The grid, layer names, layers and text sizes the design reader wants.
  static const std::pair<int, const char*> names[] = {{1, "Top"}, {16, "Bottom"}, {21, "tPlace"}, {25, "tNames"}, {27, "tValues"}};
  for (std::size_t i = 0; i < std::size_t(writer.RecordCount()); ++i) {
    if (writer.Record(i).Type() == GridType) {
      // The record classes act as views, so setters on this const object change the writer's own
      // record.
      const tGridRec grid(writer.Record(i));
      grid.SetUnits(0xFF);
      grid.SetMultiple(1);
      grid.SetDistance(0.1);
      grid.SetAltDistance(0.025);
    } else if (writer.Record(i).Type() == SmdType || writer.Record(i).Type() == WireType) {
      writer.Record(i).bytes[3] = 1;
    } else if (writer.Record(i).Type() == RelNamType || writer.Record(i).Type() == RelValType) {
      const tTextRec text(writer.Record(i));
      text.SetLayer(writer.Record(i).Type() == RelNamType ? 25 : 27);
      text.SetSize(17780);
      text.SetRatio(8);
    } else if (writer.Record(i).Type() == LayerType) {
      // Layers are matched by number; one that is not in the table keeps its name.
      for (const auto& name : names)
        if (tLayerRec(writer.Record(i)).Number() == unsigned(name.first))
          writer.SetName(i, tLayerRec::NameField(), name.second);
    }
  }
  tDrawingRec(writer.Header()).SetVersion(0x0437);
  const QString path = dir.filePath("large.brd");
  ASSERT_TRUE(writer.Write(path));
  QString text;
  const double convert = BestOf(3, [&] {
    // Emptied on each call, or a repeated run would append a second document to the first.
    text.clear();
    QTextStream stream(&text);
    stream.setCodec("utf-8");
    QString report;
    ASSERT_TRUE(ConvertLegacyDrawing(stream, path, report, false));
    stream.flush();
  });
  // An ASSERT inside the lambda leaves only the lambda, so the result is checked again here before
  // later steps use it.
  ASSERT_FALSE(text.isEmpty());

  tDrawingRec(writer.Header()).SetVersion(0x0400);
  const QString oldest = dir.filePath("oldest.brd");
  ASSERT_TRUE(writer.Write(oldest));
  const double chain = BestOf(3, [&] {
    // Drawing, report and progress are new on each call, so every run updates an unconverted
    // drawing, and loading is part of the time measured.
    DrawingObject drawing;
    ASSERT_TRUE(LoadWrittenDrawing(drawing, writer, oldest));
    cUpdateReport report;
    tUpdateProgress progress;
    ASSERT_TRUE(UpdateLegacyDrawing(progress, drawing));
  });

  QString written;
  const double xml = BestOf(3, [&] {
    cXmlReadContext reader(text);
    QString readerReport;
    std::unique_ptr<oDrawing> drawing(ReadXmlRoot(reader, QString(), dir.filePath("large-new.brd"), cFileLocation(), &readerReport));
    ASSERT_TRUE(drawing) << readerReport.toStdString() << text.left(300).toStdString();
    // Kept outside the lambda so that the output can be checked after the timing.
    written = drawing->WriteString();
  });
  ASSERT_FALSE(written.isEmpty());
  // Each ratio divides by the XML time, so 240 ms against 120 ms prints 2.00. The lower bound of
  // 0.001 avoids dividing by zero.
  std::printf("older board of %d records: converted from 4.55 in %.1f ms, loaded and updated from 4.00 in %.1f ms; "
              "reading and writing its %d characters of XML %.1f ms; ratios %.2f and %.2f\n",
              writer.RecordCount(), convert, chain, int(text.size()), xml, convert / std::max(xml, 0.001),
              chain / std::max(xml, 0.001));
}

} // namespace
} // namespace chainbenchmark
} // namespace Update60Functions

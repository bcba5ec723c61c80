// Every board fixture of the tests exported and read back by the test reader of the
// format; the reader itself shown to find the faults it is there for; and the export's
// speed record on the seeded board.
#include "export_dsn_fixture.h"

#include "model/drawfile.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using namespace DsnFixture;

namespace {

// A file that cannot be opened gives an empty array instead of a failure here. For an export, the
// caller's check that the text ends in a closing parenthesis then fails, so a missing file is
// still reported.
QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The board fixtures of the design rule check, the commands, the model and the CAM job;
// not the empty file that stands for a file without contents.
QStringList FixtureBoards()
{
  QStringList files;
  const QDir root(QStringLiteral(KELVO_TEST_DATA_DIR));
  // The four folders are searched with their subfolders, so a board added anywhere below them
  // joins the test without a change here.
  for (const char* folder : {"checks/drc", "checks/data", "commands/data", "model/data"})
    for (QDirIterator it(root.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.brd")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
      if (QFileInfo(it.next()).size() > 0)
        files << it.filePath();
  files << root.filePath(QStringLiteral("output/data/cam-demo.brd"));
  // The directory iterator promises no order. Sorting keeps the order of the fixtures, and so of
  // the reported failures, the same from run to run.
  files.sort();
  return files;
}

// A small board with something in every section, for the reader's own tests.
QByteArray SoundExport(tDsnBoard& board)
{
  // Export already runs the reader's check on its result, so a faulty file is reported before the
  // caller looks at the text.
  return board.Export().text;
}

// One placed package with a drilled pad and a rounded SMD, and a net with both pins, a wire and a
// via. The quote in the net's name must be replaced in the export as S_1, which gives the name map
// an entry to look up.
tParts EverySection()
{
  tParts parts;
  parts.libraries = Library(QStringLiteral("<package name=\"PS\">\n"
                                           "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.4\" diameter=\"1\"/>\n"
                                           "<smd name=\"2\" x=\"2\" y=\"0\" dx=\"1\" dy=\"0.5\" layer=\"1\" "
                                           "roundness=\"50\"/>\n</package>\n"));
  parts.elements = QStringLiteral("<element name=\"E1\" library=\"lib\" package=\"PS\" value=\"\" x=\"0\" y=\"0\"/>\n");
  parts.nets = QStringLiteral("<signal name=\"S&quot;1\">\n<contactref element=\"E1\" pad=\"1\"/>\n"
                              "<contactref element=\"E1\" pad=\"2\"/>\n"
                              "<wire x1=\"-2\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
                              "<via x=\"0\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n</signal>\n");
  return parts;
}

} // namespace

TEST(DsnReaderCheck, EveryBoardFixtureExportsReadably)
{
  const QStringList files = FixtureBoards();
  // Guards against a data folder that is not found: an empty list would let the loop and the count
  // below it pass without a single board.
  ASSERT_GT(files.size(), 40);
  int exported = 0;
  for (const QString& file : files) {
    cMessageAnswers answers;
    QString report;
    std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QFileInfo(file).fileName(), QString::fromUtf8(ReadAll(file)), &report));
    if (!drawing || !drawing->GetBoard()) {
      // A board that does not load is recorded as a failure and skipped, so the remaining fixtures
      // are still exported in the same run.
      ADD_FAILURE() << file.toStdString() << " does not load: " << report.toStdString();
      continue;
    }
    tDsnNameMap names;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("temp.dsn"));
    cDsnExport(drawing->GetBoard(), path, 1, &names, {}, {}).Write();
    const QByteArray text = ReadAll(path);
    EXPECT_EQ(DsnReader::Check(text, drawing->GetBoard(), names).join(QLatin1Char('\n')).toStdString(), "") << file.toStdString();
    EXPECT_TRUE(text.endsWith(")")) << file.toStdString();
    ++exported;
  }
  EXPECT_EQ(exported, files.size());
}

TEST(DsnReaderCheck, RoundedSmdOutlineFromTheContourMaker)
{
  tDsnBoard board(EverySection());
  const QByteArray text = SoundExport(board);
  // The search text spans two lines, the padstack's name and the start of its polygon of width 0.
  const int start = text.indexOf("    (padstack \"SMD_1\"\n      (shape (polygon \"Top\" 0 ");
  ASSERT_GE(start, 0) << text.toStdString();
  // The inner search finds the line end after the padstack's name, the outer one the line end
  // after the shape, so the piece holds both lines and nothing of the next.
  const QByteArray line = text.mid(start, text.indexOf('\n', text.indexOf('\n', start) + 1) - start);
  // Corner cuts: more than the four corners of a rectangle, all within the SMD's box.
  const QByteArrayList numbers = line.mid(line.indexOf(" 0 ") + 3).replace("))", "").split(' ');
  EXPECT_GT(numbers.size(), 8) << line.toStdString();
  EXPECT_EQ(numbers.size() % 2, 0);
  for (int i = 0; i + 1 < numbers.size(); i += 2) {
    // The SMD is 1 by 0.5 mm and its corners are given from its centre, so x stays within 0.5 and
    // y within 0.25.
    EXPECT_LE(std::abs(numbers[i].toDouble()), 0.5) << line.toStdString();
    EXPECT_LE(std::abs(numbers[i + 1].toDouble()), 0.25) << line.toStdString();
  }
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

TEST(DsnReaderCheck, ReaderFindsTheFaultsItIsThereFor)
{
  tDsnBoard board(EverySection());
  tExport exported = board.Export();
  const QByteArray sound = exported.text;
  // Export compares without stopping the test. This assertion does stop it, since the altered
  // copies below prove nothing when the text they start from has faults of its own.
  ASSERT_EQ(DsnReader::Check(sound, board.Board(), exported.names).join(QLatin1Char('\n')).toStdString(), "");
  ASSERT_TRUE(exported.names.count("S_1"));

  // Each entry alters the sound text and names a piece of the expected fault. For the lengths, at
  // 320000 units per mm, 0.0000001 is 0.032 of a unit, and 6711 is 2,147,520,000 units, just above
  // the 32-bit limit of 2,147,483,647.
  const struct {
    const char* what;
    QByteArray text;
    const char* fault;
  } cases[] = {
    {"an unclosed list", sound.left(sound.size() - 1), "not readable"},
    {"text after the end", sound + " (x)", "not readable"},
    {"a quote that ends a name early", QByteArray(sound).replace("\"S_1\"", "\"S\"1\""), ""},
    {"sections out of order", QByteArray(sound).replace("(unit mm)", "(units mm)"), "sections"},
    {"an image missing", QByteArray(sound).replace("(image \"PS$lib\"", "(image \"PS$other\""), "component image"},
    {"a pin padstack missing", QByteArray(sound).replace("(padstack \"SMD_1\"", "(padstack \"SMD_9\""),
     "pin padstack"},
    {"a wiring via padstack missing", QByteArray(sound).replace("(padstack \"Round$", "(padstack \"Square$"),
     "listed via"},
    {"a net pin of no component", QByteArray(sound).replace("\"E1\"-\"1\"", "\"E9\"-\"1\""), "unplaced"},
    {"a net pin of no image pin", QByteArray(sound).replace("\"E1\"-\"2\"", "\"E1\"-\"3\""), "not a pin of"},
    {"a pin reference with a blank", QByteArray(sound).replace("\"E1\"-\"2\"", "\"E1\" -\"2\""), "component\"-\"pin"},
    {"a length between units", QByteArray(sound).replace("(via_at_smd on)", "(via_at_smd 0.0000001)"), "number"},
    {"a length beyond 32 bits", QByteArray(sound).replace("(via_at_smd on)", "(via_at_smd 6711)"), "number"},
    {"a net the board lacks", QByteArray(sound).replace("(net \"S_1\"\n", "(net \"T_1\"\n"), "net T_1"},
    {"a layer the board lacks", QByteArray(sound).replace("(layer \"Top\"", "(layer \"Up\""), "layer Up"},
  };
  for (const auto& c : cases) {
    const QStringList faults = DsnReader::Check(c.text, board.Board(), exported.names);
    // Also catches an entry whose search text no longer occurs in the export: the replacement then
    // changes nothing and the sound text gives no fault.
    ASSERT_FALSE(faults.isEmpty()) << c.what;
    EXPECT_TRUE(faults.join('\n').contains(QLatin1String(c.fault))) << c.what << ": " << faults.join('\n').toStdString();
  }
  // Without the name map the sanitised net does not map back.
  EXPECT_TRUE(DsnReader::Check(sound, board.Board(), {}).join('\n').contains(QLatin1String("net S_1")));
}

// The export of the seeded board of 2,000 elements beside the design file's save of the
// same board, both timed in this run.
TEST(DsnReaderCheck, DISABLED_ExportBenchmark)
{
  // The DISABLED_ prefix keeps this out of a normal run; GoogleTest runs it when disabled tests
  // are asked for.
  cMessageAnswers answers;
  QString report;
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<oDrawing> drawing(
    LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8), &report));
  // This time includes making the seeded text, which is built as an argument of the load call.
  const qint64 loadMs = timer.elapsed();
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();

  timer.restart();
  const QString saved = drawing->WriteString();
  const qint64 saveNs = timer.nsecsElapsed();

  tDsnNameMap names;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("temp.dsn"));
  // The map, the folder and the path are made before the restart, and the time is taken before the
  // file is read back, so the figure covers the exporter's construction and its Write alone.
  timer.restart();
  cDsnExport(drawing->GetBoard(), path, 1, &names, {}, {}).Write();
  const qint64 exportNs = timer.nsecsElapsed();
  const QByteArray text = ReadAll(path);
  EXPECT_EQ(DsnReader::Check(text, drawing->GetBoard(), names).join(QLatin1Char('\n')).toStdString(), "");

  // The size and hash let the outputs of two runs be compared along with their times. The save
  // time is raised to at least 1 ns so that the ratio never divides by zero.
  std::printf("seeded board of 2000 elements (load %lld ms): DSN export %.1f ms, %d bytes, hash %016llx; "
              ".brd save %.1f ms, %d characters; export / save %.2f\n",
              static_cast<long long>(loadMs), exportNs / 1e6, int(text.size()),
              static_cast<unsigned long long>(HashText(QString::fromUtf8(text))), saveNs / 1e6, int(saved.size()),
              double(exportNs) / double(std::max<qint64>(saveNs, 1)));
}

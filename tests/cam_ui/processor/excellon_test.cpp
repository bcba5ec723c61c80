// The Excellon drill file of a board: which holes it takes, the tool numbers and the
// tool table, coordinates in both units with their rounding and the transformation,
// the header and the whole text, the format-width message, the output file and its
// failures, the files as gerbv reads them, and holes beyond the job's format, which
// widen the format line or write nothing.
#include "cam_ui/processor/excellon.h"

#include "cam_ui/processor/drillcollector.h"
#include "file_contents.h"
#include "file_size_limit.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_via.h"

#include "../../model/board_file.h"
#include "../../output/gerbv_runner.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ExcellonTest {

// Internal units per millimetre, so one unit is 3.125 nm and an inch is 25.4 * 320000 = 8128000
// units. An int32_t position reaches about 6710 mm either way, a limit the last test relies on.
constexpr int32_t Mm = 320000;

// The pad sits at the origin of its package, so the placement of the element alone decides where
// the 0.9 mm hole lies.
const char* const Library = "<libraries>\n<library name=\"lib\">\n<packages>\n"
                            "<package name=\"TH\">\n"
                            "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.9\"/>\n"
                            "</package>\n"
                            "</packages>\n</library>\n</libraries>\n";

// A board with a plated pad of 0.9 mm at (5, 5) mm, a non-plated hole of 3 mm at
// (10, 5) mm, a through via of 0.7 mm at (15, 5) mm and a blind via of 0.5 mm over
// layers 1 to 2 at (20, 5) mm.
BoardFileTest::tLoadedBoard KindsBoard()
{
  // The board is made by editing the text of an empty document. QString::replace does nothing when
  // its pattern is not found, so each pattern has to match the template to the line break;
  // otherwise the hole is silently left out and shows up only as a difference in the expected
  // lists.
  return BoardFileTest::LoadBoard(BoardFileTest::BoardDocument([](const QString& empty) {
    QString body = empty;
    // The non-plated hole belongs to the plain section, outside any element or signal.
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 QStringLiteral("<plain>\n<hole x=\"10\" y=\"5\" drill=\"3\"/>\n</plain>\n"));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QString::fromLatin1(Library));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n<element name=\"E1\" library=\"lib\" package=\"TH\" value=\"\" "
                                "x=\"5\" y=\"5\"/>\n</elements>\n"));
    // Both vias belong to one signal and differ in extent: 1-16 runs through the board, 1-2 stops
    // at layer 2. The span cases tell them apart by this.
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S\">\n"
                                "<via x=\"15\" y=\"5\" extent=\"1-16\" drill=\"0.7\"/>\n"
                                "<via x=\"20\" y=\"5\" extent=\"1-2\" drill=\"0.5\"/>\n"
                                "</signal>\n</signals>\n"));
    return body;
  }));
}

BoardFileTest::tLoadedBoard EmptyBoard()
{
  return BoardFileTest::LoadBoard(BoardFileTest::BoardDocument([](const QString& empty) { return empty; }));
}

// A through via of the board itself, placed and sized to the internal unit.
void AddVia(oBoard* board, int32_t x, int32_t y, int32_t drill)
{
  // Set takes positions and drill in internal units, so a test can place a hole a single unit off,
  // which the decimal text of a board document would make awkward.
  auto* via = new oVia(board);
  via->Set(x, y, 0, drill, 0, ThroughViaSpan, false);
  board->Insert(via);
}

// googletest builds a new fixture for each test, so no test sees the files or the collected
// messages of another. Tests that loop over cases share both between their cases and clear the
// messages themselves where they check them.
class Excellon : public testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
  // folder.
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // Settings as the builder starts them, writing into the test's folder.
  ExcellonSettings* Settings(const QString& name = QStringLiteral("drill.xln"))
  {
    // Only the output file is set here; what a test does not set itself is the default of
    // ExcellonSettings. Several expected texts depend on those defaults: millimetres, three
    // integer and three decimal digits, every kind of hole, and the span 1 to 16. Each result goes
    // to one exporter, and no test uses it after that.
    auto* settings = new ExcellonSettings;
    settings->outputDevice = new QFile(folder.filePath(name));
    return settings;
  }

  // The lines after the header's format line up to the end.
  static QStringList TableAndBody(const QString& text)
  {
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops M48, the two comment lines, FMAT, ICI and the format line. The date and the version
    // are among them, so the rest can be compared literally. A shorter text gives an empty list,
    // which fails the comparison instead of reading past the end.
    return lines.mid(6);
  }

  QTemporaryDir folder;
  cMessageAnswers answers;
};

TEST_F(Excellon, ToolOneIsTheLargestAndTheTableAscends)
{
  // The exporter gets a plain pointer from loaded.drawing.get(), so loaded is declared first and
  // outlives it. The other tests keep the same order.
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  AddVia(loaded.Board(), 1 * Mm, 1 * Mm, Mm * 8 / 10);
  // Two holes of 1 mm, here and at x = 4 mm, have to share one tool: four vias give three tools,
  // with T1 listing two positions.
  AddVia(loaded.Board(), 2 * Mm, 1 * Mm, Mm);
  AddVia(loaded.Board(), 3 * Mm, 1 * Mm, Mm * 6 / 10);
  AddVia(loaded.Board(), 4 * Mm, 1 * Mm, Mm);
  cExcellon exporter(loaded.drawing.get(), Settings());
  QStringList lines = TableAndBody(exporter.BuildText());
  // Holes of one diameter come in no particular order.
  ASSERT_GE(lines.size(), 9);
  // Entries 0 to 2 are the tools, 3 to 5 are %, G90 and M71, 6 is T1, so 7 and 8 are the two holes
  // of that tool. Only these are sorted; the order of everything else is part of what is checked.
  // The size check before it keeps the iterators within the list.
  std::sort(lines.begin() + 7, lines.begin() + 9);
  EXPECT_EQ(lines,
            (QStringList{"T3C0.600", "T2C0.800", "T1C1.000", "%", "G90", "M71", "T1", "X2000Y1000", "X4000Y1000",
                         "T2", "X1000Y1000", "T3", "X3000Y1000", "M30"}));
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

TEST_F(Excellon, DiametersOneUnitApartAreTwoTools)
{
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board());
  AddVia(loaded.Board(), 1 * Mm, 0, Mm);
  // One unit more is 3.125 nm, which three decimals cannot show: both tools print as C1.000.
  // Grouping therefore has to go by the exact diameter, and the larger one, at x = 2 mm, becomes
  // T1.
  AddVia(loaded.Board(), 2 * Mm, 0, Mm + 1);
  cExcellon exporter(loaded.drawing.get(), Settings());
  EXPECT_EQ(TableAndBody(exporter.BuildText()),
            (QStringList{"T2C1.000", "T1C1.000", "%", "G90", "M71", "T1", "X2000Y0", "T2", "X1000Y0", "M30"}));
}

TEST_F(Excellon, TakesTheKindsAndTheSpanAsked)
{
  auto loaded = KindsBoard();
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // The span has to match exactly. With 1 to 16 the blind via stays out, and with 1 to 2 it is the
  // only hole left, although pads and non-plated holes are also switched on. 255 for both layers
  // takes vias of either span. Tool numbers are given among the chosen holes only, so the 0.7 mm
  // via is T3 in the first case and T1 when vias are taken alone.
  const struct {
    const char* name;
    bool vias, nonPlated, plated;
    uint32_t from, to;
    QStringList body;
  } cases[] = {
      {"every kind through the board; the blind via stays out", true, true, true, 1, 16,
       {"T3C0.700", "T2C0.900", "T1C3.000", "%", "G90", "M71", "T1", "X10000Y5000", "T2", "X5000Y5000", "T3",
        "X15000Y5000", "M30"}},
      {"vias only", true, false, false, 1, 16, {"T1C0.700", "%", "G90", "M71", "T1", "X15000Y5000", "M30"}},
      {"non-plated holes only", false, true, false, 1, 16,
       {"T1C3.000", "%", "G90", "M71", "T1", "X10000Y5000", "M30"}},
      {"plated pads only", false, false, true, 1, 16, {"T1C0.900", "%", "G90", "M71", "T1", "X5000Y5000", "M30"}},
      {"the blind span", true, true, true, 1, 2, {"T1C0.500", "%", "G90", "M71", "T1", "X20000Y5000", "M30"}},
      {"any span", true, false, false, 255, 255,
       {"T2C0.500", "T1C0.700", "%", "G90", "M71", "T1", "X15000Y5000", "T2", "X20000Y5000", "M30"}},
      {"nothing chosen", false, false, false, 1, 16, {"%", "G90", "M71", "M30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExcellonSettings* settings = Settings();
    settings->vias = c.vias;
    settings->nonPlatedHoles = c.nonPlated;
    settings->platedHoles = c.plated;
    settings->fromLayer = c.from;
    settings->toLayer = c.to;
    cExcellon exporter(loaded.drawing.get(), settings);
    EXPECT_EQ(TableAndBody(exporter.BuildText()), c.body);
  }
}

TEST_F(Excellon, CoordinatesScaleRoundAndTransform)
{
  // The order of the steps shows in the numbers. Mirroring negates x, turning maps (x, y) to (-y,
  // x), upside down negates both, and the offset comes after mirroring and turning. Mirrored, then
  // turned: (3, 1) becomes (-3, 1), then (-1, -3); the other order would give (1, 3). Turned, then
  // offset: (3, 0) becomes (0, 3), then (1, 5). In inches with four decimals, -1 mm is -0.03937
  // in, which rounds to -394.
  const struct {
    const char* name;
    uint32_t units, decimals;
    bool rotate, mirror, upsideDown;
    int32_t offsetX, offsetY;
    int32_t x, y;
    const char* line;
  } cases[] = {
      {"millimetres, 3 decimals", 0, 3, false, false, false, 0, 0, -1 * Mm, Mm * 5 / 2, "X-1000Y2500"},
      {"millimetres, 4 decimals", 0, 4, false, false, false, 0, 0, -1 * Mm, Mm * 5 / 2, "X-10000Y25000"},
      {"millimetres, 6 decimals", 0, 6, false, false, false, 0, 0, -1 * Mm, Mm * 5 / 2, "X-1000000Y2500000"},
      {"inches, 4 decimals", 1, 4, false, false, false, 0, 0, -1 * Mm, Mm * 5 / 2, "X-394Y984"},
      {"inches, 3 decimals", 1, 3, false, false, false, 0, 0, 8128000, -8128000, "X1000Y-1000"},
      {"half a unit below zero", 0, 3, false, false, false, 0, 0, -160, 160, "X-1Y1"},
      {"just under half a unit", 0, 3, false, false, false, 0, 0, -159, 159, "X0Y0"},
      {"mirrored with an offset", 0, 3, false, true, false, 10 * Mm, 0, 3 * Mm, 1 * Mm, "X7000Y1000"},
      {"turned", 0, 3, true, false, false, 0, 0, 3 * Mm, 0, "X0Y3000"},
      {"turned, then offset", 0, 3, true, false, false, 1 * Mm, 2 * Mm, 3 * Mm, 0, "X1000Y5000"},
      {"mirrored, then turned", 0, 3, true, true, false, 0, 0, 3 * Mm, 1 * Mm, "X-1000Y-3000"},
      {"upside down", 0, 3, false, false, true, 0, 0, 3 * Mm, 1 * Mm, "X-3000Y-1000"},
      {"turned, then upside down", 0, 3, true, false, true, 0, 0, 3 * Mm, 0, "X0Y-3000"},
      {"mirrored and upside down", 0, 3, false, true, true, 0, 0, 3 * Mm, 1 * Mm, "X3000Y-1000"},
      {"decimals beyond six", 0, 7, false, false, false, 0, 0, 1 * Mm, 0, "X10000000Y0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExcellonSettings* settings = Settings();
    settings->units = c.units;
    // Two integer digits and the seven decimals of the last case make nine, the widest format
    // accepted without a message.
    settings->integerDigits = 2;
    settings->decimalDigits = c.decimals;
    settings->rotate = c.rotate;
    settings->mirror = c.mirror;
    settings->upsideDown = c.upsideDown;
    settings->offsetX = c.offsetX;
    settings->offsetY = c.offsetY;
    // FormatPoint works from the settings and the given hole alone, so no drawing is needed.
    const cExcellon exporter(nullptr, settings);
    tDrill drill;
    drill.x = c.x;
    drill.y = c.y;
    EXPECT_EQ(exporter.FormatPoint(drill), QLatin1String(c.line));
  }
}

TEST_F(Excellon, ScaleCoordinateRoundsHalvesAwayFromZero)
{
  const cExcellon exporter(nullptr, Settings());
  const struct {
    // With three decimals in millimetres one output step is 320 units, so 160 is exactly half a
    // step. Halves go away from zero on both sides: 160 gives 1 and -160 gives -1, while 159 gives
    // 0. Rounding by adding a half and flooring would turn -160 into 0.
    int32_t value, scaled;
  } cases[] = {{160, 1}, {-160, -1}, {159, 0}, {-159, 0}, {161, 1}, {-320000, -1000}, {0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(exporter.ScaleCoordinate(c.value), c.scaled) << c.value;
}

TEST_F(Excellon, TheHeaderNamesUnitsAndFormat)
{
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board());
  AddVia(loaded.Board(), 0, 0, Mm * 8 / 10);
  // The tool diameter is written with as many decimals as the coordinates. 0.8 mm is 0.031496 in,
  // so four decimals give 0.0315 and six give 0.031496. The unit shows twice, in the format line
  // and as M71 or M72, and the two have to agree.
  const struct {
    uint32_t units, integers, decimals;
    const char* format;
    const char* tool;
    const char* mode;
  } cases[] = {
      {0, 3, 3, "METRIC,TZ,000.000", "T1C0.800", "M71"},
      {0, 2, 5, "METRIC,TZ,00.00000", "T1C0.80000", "M71"},
      {1, 2, 4, "INCH,TZ,00.0000", "T1C0.0315", "M72"},
      {1, 3, 6, "INCH,TZ,000.000000", "T1C0.031496", "M72"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ExcellonSettings* settings = Settings();
    settings->units = c.units;
    settings->integerDigits = c.integers;
    settings->decimalDigits = c.decimals;
    cExcellon exporter(loaded.drawing.get(), settings);
    const QStringList lines = exporter.BuildText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[5], QLatin1String(c.format));
    EXPECT_EQ(lines[6], QLatin1String(c.tool));
    EXPECT_EQ(lines[9], QLatin1String(c.mode));
  }
}

TEST_F(Excellon, TheWholeFileWithTheDateMasked)
{
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board());
  AddVia(loaded.Board(), 1 * Mm, 2 * Mm, Mm * 8 / 10);
  {
    cExcellon exporter(loaded.drawing.get(), Settings());
    exporter.Export();
  }
  QString text = QString::fromUtf8(ReadFileBytes(folder.filePath(QStringLiteral("drill.xln"))));
  // The multiline option lets ^ and $ match at every line; without it ^ would match only before
  // M48 and the date line would never be found.
  const QRegularExpression date(QStringLiteral("^;CreationDate,\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\*%$"),
                                QRegularExpression::MultilineOption);
  EXPECT_TRUE(date.match(text).hasMatch()) << qPrintable(text);
  text.replace(date, QStringLiteral(";CreationDate,<date>*%"));
  // Masks the version up to the asterisk, so the expected text need not change with each release.
  text.replace(QRegularExpression(QStringLiteral("KELVO,[^*]+\\*%")), QStringLiteral("KELVO,<version>*%"));
  EXPECT_EQ(text, QStringLiteral("M48\n;GenerationSoftware,Velmonte,KELVO,<version>*%\n;CreationDate,<date>*%\n"
                                 "FMAT,2\nICI,OFF\nMETRIC,TZ,000.000\nT1C0.800\n%\nG90\nM71\nT1\nX1000Y2000\nM30"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

TEST_F(Excellon, ABoardWithoutHolesGetsTheFrameOnly)
{
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board());
  cExcellon exporter(loaded.drawing.get(), Settings());
  const QStringList lines = exporter.BuildText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 10);
  // Without holes there is neither a tool line nor a T line, but the header, the modes and M30
  // remain, so the file is still complete.
  EXPECT_EQ(lines.mid(3), (QStringList{"FMAT,2", "ICI,OFF", "METRIC,TZ,000.000", "%", "G90", "M71", "M30"}));
  EXPECT_EQ(lines[0], QLatin1String("M48"));
}

TEST_F(Excellon, AFormatTooWideIsReportedAndStillWritten)
{
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board());
  AddVia(loaded.Board(), 1 * Mm, 0, Mm);
  // The sum of both digit counts decides. 3 + 6 = 9 and 1 + 2 = 3 pass, while 10 and 2 digits are
  // reported with the same text.
  const struct {
    uint32_t integers, decimals;
    bool reported;
  } cases[] = {{4, 6, true}, {3, 6, false}, {1, 2, false}, {1, 1, true}, {6, 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.integers << "." << c.decimals);
    // Needed because the messages of the previous case would otherwise count for this one.
    answers.Clear();
    ExcellonSettings* settings = Settings();
    settings->integerDigits = c.integers;
    settings->decimalDigits = c.decimals;
    // The message is checked before Export is called, so it has to come from the constructor.
    cExcellon exporter(loaded.drawing.get(), settings);
    EXPECT_EQ(answers.Contains(QStringLiteral("Excellon: Unsupported output format. Maximum KELVO EXCELLON output "
                                              "width is 9 digits.")),
              c.reported)
        << qPrintable(answers.Texts().join('|'));
    // The message does not stop the export. Even at 4.6 the hole at 1 mm needs only seven digits;
    // the last test has the holes that do stop it.
    exporter.Export();
    const QString text = QString::fromUtf8(ReadFileBytes(folder.filePath(QStringLiteral("drill.xln"))));
    // 1 mm with d decimals is 10 to the power d. The format 'f' with precision 0 is needed because
    // the default would write a million as 1e+06.
    const QString coordinate = QStringLiteral("X%1Y0").arg(std::pow(10.0, c.decimals), 0, 'f', 0);
    EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(coordinate)) << qPrintable(text);
  }
}

TEST_F(Excellon, TheOutputFileIsNamedWhenTheRunnerAsks)
{
  cExcellon exporter(nullptr, Settings(QStringLiteral("sub/holes.xln")));
  // Before SetOutputFileName the list already has one entry, an empty string; the call fills in
  // the path. Code that reads the list earlier gets no usable name.
  EXPECT_EQ(exporter.GetOutputFiles(), QStringList{QString()});
  exporter.SetOutputFileName();
  EXPECT_EQ(exporter.GetOutputFiles(), QStringList{folder.filePath(QStringLiteral("sub/holes.xln"))});
  // The folder is made for the file.
  exporter.Export();
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("sub/holes.xln"))));
}

TEST_F(Excellon, AnExportReplacesTheWholeFile)
{
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board());
  const QString path = folder.filePath(QStringLiteral("drill.xln"));
  // 4000 bytes are far more than one hole needs, so a write over the old content without
  // shortening the file would leave x characters after M30.
  ASSERT_TRUE(WriteFileBytes(path, QByteArray(4000, 'x')));
  cExcellon exporter(loaded.drawing.get(), Settings());
  exporter.Export();
  // Read while the exporter still exists: Export itself has to finish the file, not the
  // destructor.
  const QByteArray written = ReadFileBytes(path);
  EXPECT_TRUE(written.startsWith("M48\n"));
  EXPECT_TRUE(written.endsWith("\nM30")) << "nothing of the earlier file is left, and no line end follows M30";
}

TEST_F(Excellon, AFileThatCannotBeWrittenIsReportedAndKeepsTheEarlierOne)
{
  auto loaded = EmptyBoard();
  ASSERT_TRUE(loaded.Board());
  // Twenty holes take the text well beyond the 64 bytes allowed below, so the write has to fail
  // part way.
  for (int i = 0; i < 20; ++i)
    AddVia(loaded.Board(), i * Mm, i * Mm, Mm);
  const QString path = folder.filePath(QStringLiteral("drill.xln"));
  const QByteArray earlier = "M48\n;an earlier run's file, long enough to matter\nM30";
  ASSERT_TRUE(WriteFileBytes(path, earlier));
  {
    // Files may grow to 64 bytes only.
    const cScopedFileSizeLimit limit(64);
    cExcellon exporter(loaded.drawing.get(), Settings());
    exporter.Export();
  }
  EXPECT_TRUE(answers.Contains(QStringLiteral("Cannot write Excellon output.\n") + QDir::toNativeSeparators(path)))
      << qPrintable(answers.Texts().join('|'));
  // The failed run must leave the earlier content byte for byte, so the new text may not be
  // written directly over it.
  EXPECT_EQ(ReadFileBytes(path), earlier);
  // Hidden files are listed as well, so a temporary file whose name starts with a dot would also
  // be found.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("drill.xln")})
      << "the temporary file is gone";

  // The folder the file is to go into is a file: it cannot even be opened.
  answers.Clear();
  // The block ending above has lifted the size limit, so this failure comes from the path alone: a
  // folder cannot be made where a file of that name stands.
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("blocked")), "a file"));
  {
    cExcellon exporter(loaded.drawing.get(), Settings(QStringLiteral("blocked/drill.xln")));
    exporter.Export();
  }
  EXPECT_TRUE(answers.Contains(QStringLiteral("Cannot write Excellon output.")))
      << qPrintable(answers.Texts().join('|'));
  EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("blocked/drill.xln"))));
}

TEST_F(Excellon, GerbvReadsTheHolesWhereTheyAre)
{
  // A missing gerbv fails the test instead of skipping it, so the check cannot drop out unnoticed.
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  auto loaded = KindsBoard();
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // Adds a negative x and a fraction in y, which the holes of the board document do not have.
  AddVia(loaded.Board(), -1 * Mm, Mm * 5 / 2, Mm * 6 / 10);
  struct tHole {
    double x, y, diameter;
  };
  // The holes are listed in the order of the tools, largest first, as the comparison goes by
  // index. Each diameter occurs once, which makes that order certain. The blind via is absent
  // because of the default span. Mirrored and moved, x becomes 10 - x: 15 gives -5 and -1 gives
  // 11.
  const struct {
    const char* name;
    bool mirror;
    int32_t offsetX;
    std::vector<tHole> holes;
  } cases[] = {
      {"as placed", false, 0, {{10, 5, 3}, {5, 5, 0.9}, {15, 5, 0.7}, {-1, 2.5, 0.6}}},
      {"mirrored, then moved by 10 mm", true, 10 * Mm, {{0, 5, 3}, {5, 5, 0.9}, {-5, 5, 0.7}, {11, 2.5, 0.6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A file name for each case keeps gerbv from reading the result of the first case if the
    // second export wrote nothing.
    const QString name = QStringLiteral("%1.xln").arg(c.mirror ? QStringLiteral("mirrored") : QStringLiteral("placed"));
    ExcellonSettings* settings = Settings(name);
    settings->mirror = c.mirror;
    settings->offsetX = c.offsetX;
    cExcellon(loaded.drawing.get(), settings).Export();

    QString messages;
    const std::vector<output_test::tGerbvFlash> flashes =
        output_test::ReadGerbvFlashes(gerbv, folder.filePath(name), &messages);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    ASSERT_EQ(flashes.size(), c.holes.size());
    for (size_t i = 0; i < flashes.size(); ++i) {
      SCOPED_TRACE(i);
      // 0.001 mm is one step of the three-decimal file.
      EXPECT_NEAR(flashes[i].x, c.holes[i].x, 0.001);
      EXPECT_NEAR(flashes[i].y, c.holes[i].y, 0.001);
      // gerbv keeps aperture sizes to a ten-thousandth of an inch.
      EXPECT_NEAR(flashes[i].diameter, c.holes[i].diameter, 0.003);
    }
  }
}

// The format line holds every coordinate of the file: the integer digits of the job,
// or as many as the farthest hole needs, up to the widest format the file can state;
// beyond that, or beyond the numbers of a position, nothing is written.
TEST_F(Excellon, HolesBeyondTheFormatWidenTheFormatLineOrWriteNothing)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  // Widening looks at the position after the offset: 30 + 1500 = 1530 mm needs a fourth integer
  // digit. A minus sign is not counted as a digit. 1935.86 mm is 76.2150 in, hence two integer
  // digits. Four integer digits with five decimals make nine and are written; with six they make
  // ten and are not. In the last case 6935.86 mm is about 2.2 billion units, more than an int32_t
  // holds, though offset and position each fit and seven digits would do.
  const struct {
    const char* name;
    uint32_t units, integers, decimals;
    double offsetMm, xMm;
    // Empty when nothing may be written.
    const char* format;
    const char* line;
    const char* notInFile;
  } cases[] = {
      {"within the format", 0, 3, 3, 0, 999, "METRIC,TZ,000.000", "X999000Y5000", "METRIC,TZ,0000.000"},
      {"a hole beyond 1000 mm", 0, 3, 3, 0, 1935.86, "METRIC,TZ,0000.000", "X1935860Y5000",
       "METRIC,TZ,000.000"},
      {"moved by 1500 mm", 0, 3, 3, 1500, 30, "METRIC,TZ,0000.000", "X1530000Y5000", "METRIC,TZ,000.000"},
      {"below -1000 mm", 0, 3, 3, 0, -1200, "METRIC,TZ,0000.000", "X-1200000Y5000", "METRIC,TZ,000.000"},
      {"beyond 10 inches", 1, 1, 4, 0, 1935.86, "INCH,TZ,00.0000", "X762150Y1969", "INCH,TZ,0.0000"},
      {"nine digits", 0, 3, 5, 0, 1935.86, "METRIC,TZ,0000.00000", "X193586000Y500000",
       "METRIC,TZ,000.00000"},
      {"ten digits", 0, 3, 6, 0, 1935.86, "", "", ""},
      {"moved beyond the numbers of a position", 0, 3, 3, 5000, 1935.86, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = EmptyBoard();
    ASSERT_TRUE(loaded.Board());
    // Rounds because a product such as 1935.86 * 320000 may come out just below the whole number,
    // and a plain cast would lose a unit.
    AddVia(loaded.Board(), int32_t(std::lround(c.xMm * Mm)), 5 * Mm, Mm * 6 / 10);
    ExcellonSettings* settings = Settings();
    settings->units = c.units;
    settings->integerDigits = c.integers;
    settings->decimalDigits = c.decimals;
    settings->offsetX = int32_t(std::lround(c.offsetMm * Mm));
    // Taken before the settings go to the exporter, as they are not touched afterwards.
    const QString path = settings->outputDevice->fileName();
    // The earlier content shows whether a refused export left the file alone.
    ASSERT_TRUE(WriteFileBytes(path, "earlier"));
    answers.Clear();
    cExcellon(loaded.drawing.get(), settings).Export();
    const QByteArray file = ReadFileBytes(path);
    if (!*c.format) {
      EXPECT_TRUE(
          answers.Contains(QStringLiteral("The Excellon output '%1' is not written: a hole lies beyond the "
                                          "widest coordinate format of the file, 9 digits.")
                               .arg(QDir::toNativeSeparators(path))))
          << qPrintable(answers.Texts().join('|'));
      // A refusal must happen before the output is touched: neither an emptied nor a partly
      // written file is accepted.
      EXPECT_EQ(file, QByteArray("earlier"));
      continue;
    }
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    const QStringList lines = QString::fromUtf8(file).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[5], QLatin1String(c.format));
    EXPECT_TRUE(lines.contains(QLatin1String(c.line))) << qPrintable(lines.join('|'));
    // Rules out the other width: the narrow format where widening is needed, and the wide one
    // where the hole at 999 mm still fits.
    EXPECT_FALSE(lines.contains(QLatin1String(c.notInFile)));
    // No coordinate has more digits than the format line gives.
    const int digits = int(lines[5].section(QLatin1Char(','), 2).remove(QLatin1Char('.')).size());
    static const QRegularExpression coordinate(QStringLiteral("^X-?(\\d+)Y-?(\\d+)$"));
    for (const QString& line : lines) {
      const QRegularExpressionMatch m = coordinate.match(line);
      if (m.hasMatch())
        EXPECT_LE(std::max(m.captured(1).size(), m.captured(2).size()), digits) << qPrintable(line);
    }

    // gerbv takes every metric file for three decimals and every inch file for four,
    // and reads no format of an inch file without a word about it.
    if (c.decimals != (c.units == 0 ? 3u : 4u))
      continue;
    QString messages;
    const std::vector<output_test::tGerbvFlash> flashes =
        output_test::ReadGerbvFlashes(gerbv, path, &messages);
    if (c.units == 0)
      EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    ASSERT_EQ(flashes.size(), 1u);
    // gerbv reads the moved position, so the offset is added. The tolerance has to be wider than
    // for metric files: with four decimals an inch file steps by 0.00254 mm, and y = 5 mm is
    // written as 0.1969 in, which reads back as 5.0013 mm.
    EXPECT_NEAR(flashes[0].x, c.xMm + c.offsetMm, 0.01);
    EXPECT_NEAR(flashes[0].y, 5, 0.01);
  }
}

}  // namespace ExcellonTest

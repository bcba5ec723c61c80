// The console run of one legacy device: the built program with -X and a device of
// "kelvo.def" on the CAM demonstration board, its files read back by gerbv.
#include "file_contents.h"
#include "process_runner.h"
#include "stream_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "legacy_devices.h"

#include "../output/cam_demo.h"
#include "../output/gerbv_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ConsoleLegacyTest {

// A photoplotter writing RS-274-X with its own apertures, one with a wheel that lacks
// what the board needs, a drill station writing Excellon, a generic device that marks
// holes, and two entries for the list.
const QByteArray Description = QByteArray("; devices of the console tests\n") + kGerberRs274xDevice +
    "[GERBER_WHEEL]\n"
    "Type = PhotoPlotter\n"
    "Long = \"Gerber with a wheel file\"\n"
    "Move = \"X%dY%dD02*\\n\"\n"
    "Draw = \"X%dY%dD01*\\n\"\n"
    "Flash = \"X%dY%dD03*\\n\"\n"
    "Aperture = \"%s*\\n\"\n"
    "Wheel = \"tiny.whl\"\n"
    "\n"
    "[EXCELLON]\n"
    "Type = DrillStation\n"
    "Long = \"Excellon drill station\"\n"
    "Init = \"M48\\nM72\\n\"\n"
    "Reset = \"M30\\n\"\n"
    "ResX = 10000\n"
    "ResY = 10000\n"
    "Width = 20\n"
    "Height = 20\n"
    "AutoDrill = \"T%02d\"\n"
    "FirstDrill = 1\n"
    "DrillSize = \"%sC%.4f\\n\"\n"
    "BeginData = \"%%\\n\"\n"
    "Select = \"%s\\n\"\n"
    "Drill = \"X%.4fY%.4f\\n\"\n"
    "Divide = 10000\n"
    "Units = Inch\n"
    "\n"
    "[HOLES]\n"
    "Type = Generic\n"
    "Long = \"Hole marks\"\n"
    "ResX = 1000\n"
    "ResY = 1000\n"
    "Hole = \"H %d %d %d\\n\"\n"
    "\n"
    "[A_DEVICE_NAME_OF_24CHARS]\n"
    "Type = Generic\n"
    "Long = \"long name\"\n"
    "\n"
    "[NOLONG]\n"
    "Type = Generic\n";

// J1 at (60, 40) turned by 90 degrees (a round, a long and an octagon pad), R1's
// pads at (20, 60), and the via at (30, 50), in inches.
const std::vector<std::pair<double, double>> PadPositions = {
    {60 / 25.4, 37.46 / 25.4}, {60 / 25.4, 40 / 25.4}, {60 / 25.4, 42.54 / 25.4}};
const std::vector<std::pair<double, double>> SmdPositions = {{19.05 / 25.4, 60 / 25.4}, {20.95 / 25.4, 60 / 25.4}};
const std::pair<double, double> ViaPosition = {30 / 25.4, 50 / 25.4};

std::string Describe(const QStringList& arguments, const cProcessResult& run)
{
  return arguments.join(QLatin1Char(' ')).toStdString() + " -> exit " + std::to_string(run.exitCode) +
         "\nstdout: " + run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
}

// The positions of the flashes (D03) of a Gerber file in inches.
std::vector<std::pair<double, double>> Flashes(const QByteArray& file)
{
  const QString text = QString::fromLatin1(file);
  const QRegularExpressionMatch format =
      QRegularExpression(QStringLiteral("%FSLAX(\\d)(\\d)Y\\d\\d\\*%")).match(text);
  const double metric = text.contains(QStringLiteral("%MOMM*%")) ? 1 / 25.4 : 1.0;
  const double step = std::pow(10.0, -format.captured(2).toInt()) * metric;
  static const QRegularExpression flash(QStringLiteral("X(-?\\d+)Y(-?\\d+)D0?3\\*"));
  std::vector<std::pair<double, double>> result;
  for (QRegularExpressionMatchIterator it = flash.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    result.emplace_back(m.captured(1).toDouble() * step, m.captured(2).toDouble() * step);
  }
  return result;
}

int CountNear(const std::vector<std::pair<double, double>>& points, const std::pair<double, double>& at)
{
  return int(std::count_if(points.begin(), points.end(), [&](const std::pair<double, double>& p) {
    return std::abs(p.first - at.first) < 0.0002 && std::abs(p.second - at.second) < 0.0002;
  }));
}

class ConsoleLegacyRun : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("kelvo.def")), Description));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd"),
                            work.filePath(QStringLiteral("board.brd"))));
  }

  cProcessResult Run(const QStringList& arguments)
  {
    cProcessOptions options;
    options.workingDirectory = work.path();
    options.timeoutMs = 60000;
    // A console run needs no window system.
    if (arguments.contains(QStringLiteral("-X")))
      options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << Describe(arguments, run);
    return run;
  }

  // gerbv's messages on reading the file and exporting it as RS-274-X, and the export.
  QByteArray GerbvExport(const QString& file, QString& messages)
  {
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    EXPECT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
    const QString exported = file + QStringLiteral(".round.gbr");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gerbv, {QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"), exported, file});
    EXPECT_TRUE(process.waitForFinished(60000));
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty())
        lines << line;
    messages = lines.join(QLatin1Char('\n'));
    return ReadFileBytes(exported);
  }

  // A -C run of the commands on the board, which only its QUIT ends.
  cProcessResult Edit(const QString& commands)
  {
    cProcessOptions options;
    options.workingDirectory = work.path();
    options.timeoutMs = 60000;
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
    const QStringList arguments{"-C", commands, "board.brd"};
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_FALSE(run.timedOut) << Describe(arguments, run);
    EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
    return run;
  }

  QTemporaryDir work;
};


TEST_F(ConsoleLegacyRun, TheDeviceListIsSortedInColumns)
{
  const cProcessResult run = Run({"-d?"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardOutput, "Available CAM device drivers:\n\n"
                                "A_DEVICE_NAME_OF_24CHARS long name\n"
                                "EXCELLON         Excellon drill station\n"
                                "GERBER_RS274X    Gerber RS-274-X\n"
                                "GERBER_WHEEL     Gerber with a wheel file\n"
                                "HOLES            Hole marks\n"
                                "NOLONG           \n")
      << run.standardOutput.constData();
  EXPECT_FALSE(run.standardError.contains("kelvo.def")) << run.standardError.constData();
}

TEST_F(ConsoleLegacyRun, MissingPiecesAndRefusalsExitWithTwo)
{
  const struct {
    QStringList arguments;
    QByteArray error;  // contained in standard error
  } cases[] = {
      {{"-X", "-dGERBER_RS274X", "-oout.gbr"}, "No board or schematic file loaded!"},
      {{"-X", "board.brd", "Top"}, "No device specified!"},
      {{"-X", "-dGERBER_RS274X", "board.brd", "Top"}, "No output file specified!"},
      {{"-X", "-dGERBER_RS274X", "-oout.gbr", "board.brd"}, "No layers specified!"},
      {{"-X", "-dLASER", "-oout.gbr", "board.brd", "Top"}, "Unknown plot device: 'LASER'"},
      // The loader leaves a file that is not there to its caller.
      {{"-X", "-dGERBER_RS274X", "-oout.gbr", "missing.brd", "Top"}, "No board or schematic file loaded!"},
      {{"-X", "-dGERBER_RS274X", "-oout.gbr", "board.txt", "Top"}, "Unknown drawing type: '.txt'"},
      {{"-X", "-dGERBER_RS274X", "-oout.gbr", "board.brd", "Nowhere"}, "Unknown layer: Nowhere"},
      {{"-X", "-dGERBER_RS274X", "-ono-such-folder/out.gbr", "board.brd", "Top"}, "no-such-folder"},
      // The plot ends, but without a plot file: an error all the same.
      {{"-X", "-dGERBER_WHEEL", "-oout.gbr", "board.brd", "Top", "Pads"},
       "APERTURES MISSING - NO PLOTFILE HAS BEEN PRODUCED!"},
  };
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("tiny.whl")), "D10 draw 1mil\n"));
  ASSERT_TRUE(QFile::copy(work.filePath(QStringLiteral("board.brd")), work.filePath(QStringLiteral("board.txt"))));
  for (const auto& c : cases) {
    const cProcessResult run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << Describe(c.arguments, run);
    EXPECT_TRUE(run.standardError.contains(c.error)) << Describe(c.arguments, run);
    EXPECT_FALSE(run.standardOutput.contains("finished.")) << Describe(c.arguments, run);
  }
}

TEST_F(ConsoleLegacyRun, ThePhotoplotterFileReadsInGerbv)
{
  const QStringList arguments{"-X", "-dGERBER_RS274X", "-c-", "-oboard.gbr", "board.brd", "Top", "Pads", "Vias"};
  const cProcessResult run = Run(arguments);
  ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_TRUE(run.standardOutput.contains("CAM Processor: Gerber RS-274-X")) << Describe(arguments, run);
  EXPECT_TRUE(run.standardOutput.contains("finished.")) << Describe(arguments, run);
  const QByteArray ours = ReadFileBytes(work.filePath(QStringLiteral("board.gbr")));
  ASSERT_FALSE(ours.isEmpty());
  QString messages;
  const QByteArray theirs = GerbvExport(work.filePath(QStringLiteral("board.gbr")), messages);
  EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
  // gerbv exits without error even on files it cannot read: the check is what it read.
  const std::vector<std::pair<double, double>> flashes = Flashes(theirs);
  EXPECT_EQ(flashes.size(), Flashes(ours).size()) << theirs.constData();
  // The long pad is drawn with a round aperture, every other pad flashed once.
  const std::vector<std::pair<double, double>> flashed = {PadPositions[0], PadPositions[2], SmdPositions[0],
                                                          SmdPositions[1], ViaPosition};
  EXPECT_EQ(flashes.size(), flashed.size()) << theirs.constData();
  for (const auto& at : flashed)
    EXPECT_EQ(CountNear(flashes, at), 1) << at.first << " " << at.second << "\n" << theirs.constData();
}

// A legacy plot draws the layers in use only: with the legend layers of the board in use,
// the names layer 25 carries J1's name where its package's placeholder stands (J1 is not
// smashed), and a plot without it carries no name. R1 is smashed and stores no name.
TEST_F(ConsoleLegacyRun, ThePlotOfTheNamesLayerDrawsTheNameOfTheHeader)
{
  QString board = QString::fromUtf8(ReadFileBytes(work.filePath(QStringLiteral("board.brd"))));
  for (const char* layer : {"tPlace", "tNames"})
    board.replace(QStringLiteral("name=\"%1\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"no\"").arg(layer),
                  QStringLiteral("name=\"%1\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"").arg(layer));
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("legend.brd")), board.toUtf8()));
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  const struct {
    QStringList layers;
    bool legend;  // the 0.1524 mm wires of tPlace
    bool name;
  } cases[] = {
      {{"21", "25"}, true, true},
      {{"tNames"}, false, true},
      {{"21"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layers.join(' ').toStdString());
    const QStringList arguments = QStringList{"-X", "-dGERBER_RS274X", "-c-", "-olegend.gbr", "legend.brd"} + c.layers;
    const cProcessResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
    QString messages;
    const std::vector<output_test::tGerbvStroke> strokes =
        output_test::ReadGerbvExport(gerbv, work.filePath(QStringLiteral("legend.gbr")), &messages).strokes;
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    EXPECT_EQ(output_test::StrokesOfDiameter(strokes, 0.1524).empty(), !c.legend);
    // 1.27 mm texts of ratio 8: a 0.1016 mm pen, which nothing else of these layers uses.
    const std::vector<output_test::tGerbvStroke> names = output_test::StrokesOfDiameter(strokes, 0.1016);
    EXPECT_EQ(names.size() >= 3, c.name) << names.size();
    const output_test::tGerbvBox box = output_test::BoxOf(names);
    EXPECT_TRUE(names.empty() || box.Within(output_test::J1NameBox))
        << box.left << " " << box.bottom << " " << box.right << " " << box.top;
  }
}

TEST_F(ConsoleLegacyRun, AWheelOfTheBoardsOwnAperturesIsEnough)
{
  // Exactly what the copper, pads and vias of the board are made of: the pour's fill
  // strokes, the pads, the track, the via and the SMDs. The editor's labels on pads and
  // vias (a new user's settings show them) need none of it.
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("tiny.whl")), "D10 draw 10mil\n"
                                                                        "D11 round 1.8mm\n"
                                                                        "D12 draw 1.8mm\n"
                                                                        "D13 octagon 1.8mm\n"
                                                                        "D14 draw 16mil\n"
                                                                        "D15 round 1.0064mm\n"
                                                                        "D16 rectangle 1.3mm x 1.5mm\n"));
  const QStringList arguments{"-X", "-dGERBER_WHEEL", "-otop.gbr", "board.brd", "1", "17", "18"};
  const cProcessResult run = Run(arguments);
  EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_TRUE(run.standardOutput.contains("finished.")) << Describe(arguments, run);
  const QString info = QString::fromLatin1(ReadFileBytes(work.filePath(QStringLiteral("top.gpi"))));
  EXPECT_FALSE(info.contains(QStringLiteral("Missing Apertures"))) << qPrintable(info);
  // A file for a wheel names the apertures by their codes alone: the five pads, SMDs and
  // the via are flashed, and nothing else is selected than the wheel's codes.
  const QByteArray plot = ReadFileBytes(work.filePath(QStringLiteral("top.gbr")));
  EXPECT_EQ(plot.count("D03*"), 5) << plot.constData();
  static const QRegularExpression selection(QStringLiteral("^(?:G54)?D(\\d+)\\*$"));
  QStringList selected;
  for (const QByteArray& line : plot.split('\n')) {
    const QRegularExpressionMatch match = selection.match(QString::fromLatin1(line.trimmed()));
    if (match.hasMatch())
      selected << match.captured(1);
  }
  selected.removeDuplicates();
  selected.sort();
  EXPECT_EQ(selected, (QStringList{"10", "11", "12", "13", "14", "15", "16"})) << plot.constData();
}

TEST_F(ConsoleLegacyRun, TheDrillFileReadsInGerbvAsExcellon)
{
  const QStringList arguments{"-X", "-dEXCELLON", "-c-", "-oboard.drd", "board.brd", "Drills"};
  const cProcessResult run = Run(arguments);
  ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
  const QByteArray ours = ReadFileBytes(work.filePath(QStringLiteral("board.drd")));
  ASSERT_TRUE(ours.startsWith("M48")) << ours.constData();
  QString messages;
  const QByteArray theirs = GerbvExport(work.filePath(QStringLiteral("board.drd")), messages);
  EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
  // A drill file turns into flashes of its tools: one per hole.
  const std::vector<std::pair<double, double>> hits = Flashes(theirs);
  EXPECT_EQ(hits.size(), 4u) << theirs.constData();
  for (const auto& pad : PadPositions)
    EXPECT_EQ(CountNear(hits, pad), 1) << pad.first << " " << pad.second << "\n" << theirs.constData();
  EXPECT_EQ(CountNear(hits, ViaPosition), 1) << theirs.constData();
}

TEST_F(ConsoleLegacyRun, AGenericDeviceMarksTheHolesOfOutlinedPads)
{
  const QStringList arguments{"-X", "-dHOLES", "-c-", "-f-", "-oholes.txt", "board.brd", "Pads", "Vias", "Top"};
  const cProcessResult run = Run(arguments);
  ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
  const QByteArray marks = ReadFileBytes(work.filePath(QStringLiteral("holes.txt")));
  // Device units of 1/1000 inch.
  const QList<QByteArray> expected = {"H 2362 1475 39", "H 2362 1575 39", "H 2362 1675 39", "H 1181 1969 24"};
  for (const QByteArray& mark : expected)
    EXPECT_TRUE(marks.contains(mark)) << mark.constData() << "\n" << marks.constData();
  EXPECT_EQ(marks.count("H "), 4) << marks.constData();
}

// A device writes its files through a safe write that follows links: an output or info
// file name that leads to a design, through a link, a link to a link or a linked
// folder, would leave the plot where the design was. Each is refused before anything
// is written, with the file it leads to, and every file keeps its bytes.
TEST_F(ConsoleLegacyRun, NamesThatLeadToADesignAreRefusedBeforeAnythingIsWritten)
{
  const QDir dir(work.path());
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch"),
                          dir.filePath("other.sch")));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/sim.lbr"), dir.filePath("parts.lbr")));
  ASSERT_TRUE(dir.mkpath("real"));
  ASSERT_TRUE(QFile::link("real", dir.filePath("linked")));
  const struct {
    const char* what;
    const char* device;
    const char* output;                             // the -o name
    std::vector<std::pair<QString, QString>> links; // link, what it leads to
    const char* named;                              // the file the message names; %1: the work folder
    const char* reached;                            // the file it leads to
  } cases[] = {
      {"the board", "GERBER_RS274X", "out.gbr", {{"out.gbr", "board.brd"}}, "%1/out.gbr", "board.brd"},
      {"a schematic", "GERBER_RS274X", "out.gbr", {{"out.gbr", "other.sch"}}, "%1/out.gbr", "other.sch"},
      {"a library", "GERBER_RS274X", "out.gbr", {{"out.gbr", "parts.lbr"}}, "%1/out.gbr", "parts.lbr"},
      {"a link to a link to the board",
       "GERBER_RS274X",
       "out.gbr",
       {{"out.gbr", "mid.gbr"}, {"mid.gbr", "board.brd"}},
       "%1/out.gbr",
       "board.brd"},
      // A name with a folder is kept as given.
      {"a relative link in a linked folder",
       "GERBER_RS274X",
       "linked/out.gbr",
       {{"real/out.gbr", "../board.brd"}},
       "linked/out.gbr",
       "board.brd"},
      {"a board not there yet",
       "GERBER_RS274X",
       "out.gbr",
       {{"out.gbr", "new.brd"}},
       "%1/out.gbr",
       "new.brd"},
      {"the info file", "GERBER_RS274X", "out.gbr", {{"out.gpi", "board.brd"}}, "%1/out.gpi", "board.brd"},
      {"a drill file", "EXCELLON", "out.drd", {{"out.drd", "board.brd"}}, "%1/out.drd", "board.brd"},
  };
  const QByteArray board = ReadFileBytes(dir.filePath("board.brd"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case on the board as it came, whatever one before it did.
    ASSERT_TRUE(WriteFileBytes(dir.filePath("board.brd"), board));
    for (const auto& link : c.links)
      ASSERT_TRUE(QFile::link(link.second, dir.filePath(link.first))) << link.first.toStdString();
    QMap<QString, QByteArray> before;
    for (const QString& file : FilesBelow(work.path()))
      before[file] = ReadFileBytes(dir.filePath(file));
    const QStringList arguments{
        "-X", QStringLiteral("-d") + c.device, QStringLiteral("-o") + c.output, "board.brd", "Top", "Drills"};
    const cProcessResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    const QString reached = QDir(QFileInfo(dir.path()).canonicalFilePath()).filePath(c.reached);
    const QByteArray message =
        QStringLiteral("names the file '%1', which leads to '%2', a file no output may replace.")
            .arg(QString::fromLatin1(c.named).arg(dir.path()), reached)
            .toUtf8();
    EXPECT_TRUE(run.standardError.contains(message)) << message.constData() << "\n"
                                                     << Describe(arguments, run);
    EXPECT_FALSE(run.standardOutput.contains("finished.")) << Describe(arguments, run);
    QMap<QString, QByteArray> after;
    for (const QString& file : FilesBelow(work.path()))
      after[file] = ReadFileBytes(dir.filePath(file));
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before);
    for (const auto& link : c.links)
      QFile::remove(dir.filePath(link.first));
    for (const QString& file : FilesBelow(work.path()))
      if (!before.contains(file))
        QFile::remove(dir.filePath(file));
  }
}

// The digits of the coordinates of a Gerber file beyond the count its "%FS" statement
// gives them: empty when every coordinate fits the statement.
QStringList CoordinatesBeyondTheirFormat(const QByteArray& file)
{
  const QString text = QString::fromLatin1(file);
  const QRegularExpressionMatch format =
      QRegularExpression(QStringLiteral("%FSLAX(\\d)(\\d)Y(\\d)(\\d)\\*%")).match(text);
  if (!format.hasMatch())
    return {QStringLiteral("no format statement")};
  const int digits[2] = {format.captured(1).toInt() + format.captured(2).toInt(),
                         format.captured(3).toInt() + format.captured(4).toInt()};
  QStringList beyond;
  static const QRegularExpression coordinate(QStringLiteral("([XY])-?(\\d+)"));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char('%')) || line.startsWith(QStringLiteral("G04")))
      continue;
    for (QRegularExpressionMatchIterator it = coordinate.globalMatch(line); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      if (m.captured(2).size() > digits[m.captured(1) == QLatin1String("Y") ? 1 : 0])
        beyond << m.captured(0);
    }
  }
  return beyond;
}

// The shipped photoplotters state the coordinate format of their device, widened where
// the board reaches farther than its integer digits: a wire out to 1940 mm needs four
// of them in millimetres, a board 3980 mm wide three in inches. No coordinate of the file
// has more digits than its statement gives, and gerbv reads the far end where it is.
TEST_F(ConsoleLegacyRun, ThePhotoplottersStateAFormatThatHoldsEveryCoordinate)
{
  // The shipped device file.
  ASSERT_TRUE(QFile::remove(work.filePath(QStringLiteral("kelvo.def"))));
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  const struct {
    const char* device;
    const char* wires;   // drawn into the board before the plot
    const char* format;  // as the file states it
    double reach;        // of the file's farthest x, in mm
  } cases[] = {
      {"GERBER_RS274X_33MM", "WIRE 0.3 (1935.86 10) (1940 10);", "%FSLAX43Y43*%", 1940},
      {"GERBER_RS274X", "WIRE 0.3 (-1990 10) (-1985 10); WIRE 0.3 (1985 10) (1990 10);", "%FSLAX35Y35*%", 3980},
      {"GERBER_RS274X_24", "WIRE 0.3 (-1990 10) (-1985 10); WIRE 0.3 (1985 10) (1990 10);", "%FSLAX34Y34*%",
       3980},
      {"GERBER_RS274X_33MM", "", "%FSLAX33Y33*%", 75.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.device), QLatin1String(c.wires)).toStdString());
    QFile::remove(work.filePath(QStringLiteral("big.brd")));
    Edit(QStringLiteral("GRID MM; LAYER 1; %1 WRITE @%2; QUIT")
             .arg(QLatin1String(c.wires), work.filePath(QStringLiteral("big.brd"))));
    const QString output = work.filePath(QStringLiteral("big.gbr"));
    QFile::remove(output);
    const QStringList arguments{"-X", QStringLiteral("-d") + QLatin1String(c.device), QStringLiteral("-o") + output,
                                "big.brd", "1", "16"};
    const cProcessResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
    const QByteArray ours = ReadFileBytes(output);
    EXPECT_TRUE(ours.contains(c.format)) << ours.left(200).constData();
    EXPECT_EQ(CoordinatesBeyondTheirFormat(ours), QStringList());
    QString messages;
    const std::vector<output_test::tGerbvStroke> strokes = output_test::ReadGerbvExport(gerbv, output, &messages).strokes;
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    ASSERT_FALSE(strokes.empty());
    double right = 0;
    for (const output_test::tGerbvStroke& stroke : strokes)
      right = std::max({right, stroke.x1, stroke.x2});
    EXPECT_NEAR(right, c.reach, 1.0);
  }
}

// A device whose statement no width of the format can make hold its coordinates writes
// no file, says which output it refused, and the run fails.
TEST_F(ConsoleLegacyRun, APlotNoCoordinateFormatHoldsIsNotWritten)
{
  // Whole inches stated, hundred-thousandths written: the board's 3.98 m need eight
  // integer digits of that statement.
  QByteArray device = kGerberRs274xDevice;
  device.replace("[GERBER_RS274X]", "[GERBER_COARSE]").replace("FSLAX24Y24", "FSLAX10Y10");
  device.replace("ResX = 10000\n", "ResX = 100000\n").replace("ResY = 10000\n", "ResY = 100000\n");
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("kelvo.def")), device));
  Edit(QStringLiteral("GRID MM; LAYER 1; WIRE 0.3 (-1990 10) (-1985 10); WIRE 0.3 (1985 10) (1990 10); "
                      "WRITE @%1; QUIT")
           .arg(work.filePath(QStringLiteral("big.brd"))));
  const QString output = work.filePath(QStringLiteral("big.gbr"));
  ASSERT_TRUE(WriteFileBytes(output, "the old plot\n"));
  const QStringList arguments{"-X", "-dGERBER_COARSE", QStringLiteral("-o") + output, "big.brd", "1"};
  const cProcessResult run = Run(arguments);
  EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.contains(
      QStringLiteral("The Gerber output 'Gerber RS-274-X' is not written to '%1': its coordinates reach beyond every "
                     "coordinate format of a Gerber file.")
          .arg(output)
          .toUtf8()))
      << Describe(arguments, run);
  EXPECT_FALSE(run.standardOutput.contains("finished.")) << Describe(arguments, run);
  EXPECT_EQ(ReadFileBytes(output), QByteArray("the old plot\n"));
  EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("*.~~~")}, QDir::Files | QDir::Hidden), QStringList());
}

// A pipe takes the format statement as it was written, before the far coordinates
// came: a plot that fits it arrives whole and the run succeeds, one that does not fit
// fails the run with its name instead of being reported as done.
TEST_F(ConsoleLegacyRun, APlotIntoAPipeThatItsFormatCannotHoldFailsTheRun)
{
  ASSERT_TRUE(QFile::remove(work.filePath(QStringLiteral("kelvo.def"))));
  const struct {
    const char* wires;
    int exitCode;
  } cases[] = {
      {"", 0},
      {"WIRE 0.3 (1935.86 10) (1940 10);", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wires);
    QFile::remove(work.filePath(QStringLiteral("big.brd")));
    Edit(QStringLiteral("GRID MM; LAYER 1; %1 WRITE @%2; QUIT")
             .arg(QLatin1String(c.wires), work.filePath(QStringLiteral("big.brd"))));
    const QString pipe = work.filePath(QStringLiteral("plot.gbr"));
    QFile::remove(pipe);
    cStreamTarget target;
    ASSERT_TRUE(cStreamTarget::MakeFifo(target, pipe));
    const QStringList arguments{"-X", "-dGERBER_RS274X_33MM", QStringLiteral("-o") + pipe, "big.brd", "1", "16"};
    const cProcessResult run = Run(arguments);
    const QByteArray received = target.Finish();
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(arguments, run);
    EXPECT_TRUE(received.contains("%FSLAX33Y33*%")) << received.left(200).constData();
    EXPECT_EQ(CoordinatesBeyondTheirFormat(received).isEmpty(), c.exitCode == 0);
    EXPECT_EQ(run.standardError.contains(
                  QStringLiteral("The Gerber output 'Gerber RS-274-X photoplotter, millimetre, 3.3' written to '%1' "
                                 "holds coordinates beyond the format it states, which a pipe or a device cannot "
                                 "have widened.")
                      .arg(pipe)
                      .toUtf8()),
              c.exitCode != 0)
        << Describe(arguments, run);
    EXPECT_EQ(run.standardOutput.contains("finished."), c.exitCode == 0) << Describe(arguments, run);
    EXPECT_FALSE(QFileInfo(pipe).isFile());
  }
}

}  // namespace ConsoleLegacyTest

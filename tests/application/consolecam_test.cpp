// The console CAM run: the built program with -X and -d, and the job run in process.
#include "application/kelvoapp_private.h"
#include "file_contents.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "process_runner.h"

#include "../output/cam_demo.h"
#include "../output/gerbv_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ConsoleCamTest {
std::string DescribeCamRun(const QStringList& arguments, const cProcessResult& run)
{
  return arguments.join(QLatin1Char(' ')).toStdString() + " -> exit " + std::to_string(run.exitCode) +
         "\nstdout: " + run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
}

// The devices of the description file that the build lays beside the program, as the
// device list shows them.
constexpr char InstalledDeviceList[] = "EXCELLON         Excellon drill station, inch\n"
                                       "EXCELLON_24      Excellon drill station, inch, 2.4\n"
                                       "EXCELLON_26      Excellon drill station, inch, 2.6\n"
                                       "GERBER_RS274X    Gerber RS-274-X photoplotter, inch, 2.5\n"
                                       "GERBER_RS274X_24 Gerber RS-274-X photoplotter, inch, 2.4\n"
                                       "GERBER_RS274X_26 Gerber RS-274-X photoplotter, inch, 2.6\n"
                                       "GERBER_RS274X_33MM Gerber RS-274-X photoplotter, millimetre, 3.3\n"
                                       "HPGL             HP-GL pen plotter\n"
                                       "PS               PostScript\n";

// The message service's console form with standard input closed: the text, then its
// prompt once, answered by the end of input with its only button.
QByteArray ConsoleError(const QByteArray& text)
{
  return "\n" + text + "\n[Ok](o): Ok\n";
}
}  // namespace ConsoleCamTest
using namespace ConsoleCamTest;

TEST(ConsoleCamProcess, ErrorsExitCodesAndTheDeviceList)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("broken.cam")), "{\"a\":"));
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("list.cam")), "[1, 2]"));
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("job.cam")), "{\"timestamp\": \"now\"}"));
  // The progress text of a legacy run starts with the banner.
  const QByteArray banner = "\rKELVO Version 9.6.2";

  const struct {
    QStringList arguments;
    QByteArray out;  // start of standard output
    QByteArray err;  // exact standard error
  } cases[] = {
      {{"-X", "-dCAMJOB", "-g", "{\"a\":1}", "-o", work.filePath("job.cam")}, "", ConsoleError("Output dir doesn't exist.")},
      // A missing output folder would be made, but only for a board that loads.
      {{"-X", "-dCAMJOB", "-g", "{\"a\":1}", "-o", work.filePath("missing")}, "", ConsoleError("Invalid board")},
      {{"-X", "-dCAMJOB", "-j", "missing.cam"}, "", ConsoleError("error while loading JSON: \nillegal value")},
      {{"-X", "-dCAMJOB", "-j", "broken.cam", "-g", "{\"a\":1}"},
       "",
       ConsoleError("error while loading JSON: \nunterminated object")},
      // No object, or an empty one, is refused without a text of the loader's own.
      {{"-X", "-dCAMJOB", "-j", "list.cam"}, "", ConsoleError("error while loading JSON: \n")},
      {{"-X", "-dCAMJOB", "-g", "[1,2]"}, "", ConsoleError("error while loading JSON: \n")},
      {{"-X", "-dCAMJOB", "-g", "{}"}, "", ConsoleError("error while loading JSON: \n")},
      // A missing job file falls back to the job text.
      {{"-X", "-dCAMJOB", "-j", "missing.cam", "-g", "{\"a\":1}", "board.brd"}, "", ConsoleError("Invalid board")},
      {{"-X", "-dCAMJOB", "-j", "job.cam", "-o", "."}, "", ConsoleError("Invalid board")},
      // Any other device, lower case "camjob" too, is a legacy device.
      {{"-X", "-dcamjob", "-g", "{\"a\":1}"}, banner, ConsoleError("No board or schematic file loaded!")},
      {{"-X"}, banner, ConsoleError("No board or schematic file loaded!")},
  };
  for (const auto& c : cases) {
    cProcessOptions options;
    options.workingDirectory = work.path();
    options.timeoutMs = 30000;
    // A console run needs no window system.
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(c.arguments, options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << DescribeCamRun(c.arguments, run);
    EXPECT_EQ(run.exitCode, 2) << DescribeCamRun(c.arguments, run);
    EXPECT_TRUE(run.standardOutput.startsWith(c.out)) << DescribeCamRun(c.arguments, run);
    EXPECT_EQ(run.standardError, c.err) << DescribeCamRun(c.arguments, run);
  }
  EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("missing"))));
}

TEST(ConsoleCamProcess, DeviceListComesFromTheDescriptionFileWithoutAWindow)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QByteArray expectedEmpty = "Available CAM device drivers:\n\n";
  // The program's own file, beside it, while the working folder has none.
  for (const QStringList& arguments : {QStringList{"-d?"}, QStringList{"-X", "-d?"}}) {
    cProcessOptions options;
    options.workingDirectory = work.path();
    options.timeoutMs = 30000;
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_EQ(run.exitCode, 2) << DescribeCamRun(arguments, run);
    EXPECT_EQ(run.standardOutput, expectedEmpty + InstalledDeviceList) << DescribeCamRun(arguments, run);
    EXPECT_FALSE(run.standardError.contains("Can't locate file")) << DescribeCamRun(arguments, run);
    // The run ends in start-up: the control panel never opens.
    EXPECT_FALSE(run.standardError.contains("visible window")) << DescribeCamRun(arguments, run);
  }
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("kelvo.def")),
                             "[PS]\nType = PenPlotter\nLong = \"PostScript\"\n\n"
                             "[GERBER_RS274X]\nType = PhotoPlotter\nLong = \"Gerber RS-274-X\"\n\n"
                             "[EPS]\nType = PenPlotter\nLong = \"Encapsulated PostScript\"\n"));
  cProcessOptions options;
  options.workingDirectory = work.path();
  options.timeoutMs = 30000;
  const cProcessResult run = RunKelvo({"-d?"}, options);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardOutput, expectedEmpty + "EPS              Encapsulated PostScript\n"
                                                "GERBER_RS274X    Gerber RS-274-X\n"
                                                "PS               PostScript\n")
      << run.standardOutput.constData();
}

// Every device of the program's own description file plots the demonstration board
// once from the console, and what it writes is read back: the Gerber and drill files
// by gerbv, the plotter languages by their structure.
TEST(ConsoleCamProcess, EveryDeviceOfTheInstalledDescriptionFilePlotsTheBoard)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  ASSERT_TRUE(QFile::copy(output_test::CamDemoPath(), work.filePath(QStringLiteral("demo.brd"))));
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  // The board's holes, in millimetres: the mounting hole, J1's three pads, the via.
  const std::vector<output_test::tGerbvFlash> holes{
      {5, 5, 3.2}, {60, 37.46, 1.0}, {60, 40, 1.0}, {60, 42.54, 1.0}, {30, 50, 0.6}};
  const QByteArray listed = RunKelvo({"-d?"}, [&] {
                              cProcessOptions options;
                              options.workingDirectory = work.path();
                              return options;
                            }()).standardOutput;
  ASSERT_EQ(listed, QByteArray("Available CAM device drivers:\n\n") + InstalledDeviceList);
  for (const QByteArray& line : QByteArray(InstalledDeviceList).split('\n')) {
    const QString device = QString::fromLatin1(line.left(line.indexOf(' ')));
    if (device.isEmpty())
      continue;
    SCOPED_TRACE(device.toStdString());
    const bool gerber = device.startsWith(QLatin1String("GERBER"));
    const bool drill = device.startsWith(QLatin1String("EXCELLON"));
    const QString output = work.filePath(device + (gerber ? ".gbr" : drill ? ".drd" : ".plt"));
    QStringList arguments{"-X", "-d" + device, "-o", output, "demo.brd"};
    arguments << (drill ? QStringList{"Drills", "Holes"} : QStringList{"Top", "Pads", "Vias", "Dimension"});
    cProcessOptions options;
    options.workingDirectory = work.path();
    options.timeoutMs = 60000;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(arguments, options);
    ASSERT_EQ(run.exitCode, 0) << DescribeCamRun(arguments, run);
    EXPECT_TRUE(run.standardError.isEmpty()) << DescribeCamRun(arguments, run);
    const QByteArray written = ReadFileBytes(output);
    ASSERT_FALSE(written.isEmpty());
    // Every conversion of a template was filled in.
    for (const char* left : {"%d", "%s", "%f", "%.", "\\n"})
      EXPECT_FALSE(written.contains(left)) << left;
    if (gerber || drill) {
      QString messages;
      const output_test::tGerbvRead read = output_test::ReadGerbvExport(gerbv, output, &messages);
      EXPECT_FALSE(messages.contains(QStringLiteral("rror"), Qt::CaseInsensitive)) << messages.toStdString();
      EXPECT_FALSE(messages.contains(QStringLiteral("arning"), Qt::CaseInsensitive)) << messages.toStdString();
      EXPECT_EQ(written.contains("%MOMM*%"), device.endsWith(QLatin1String("MM")));
      if (gerber) {
        EXPECT_GT(read.strokes.size(), 20u);
        // The pads and vias are flashed, the board's holes among them.
        EXPECT_GE(read.flashes.size(), 5u);
        continue;
      }
      // Each hole once, with its drill, where it lies relative to the mounting hole
      // (the device's positive coordinates shift the whole drawing).
      ASSERT_EQ(read.flashes.size(), holes.size());
      const auto mounting = std::find_if(read.flashes.begin(), read.flashes.end(),
                                         [](const output_test::tGerbvFlash& f) { return f.diameter > 3; });
      ASSERT_NE(mounting, read.flashes.end());
      for (const output_test::tGerbvFlash& hole : holes) {
        const bool found = std::any_of(read.flashes.begin(), read.flashes.end(), [&](const output_test::tGerbvFlash& f) {
          return std::abs(f.x - mounting->x - (hole.x - 5)) < 0.01 && std::abs(f.y - mounting->y - (hole.y - 5)) < 0.01 &&
                 std::abs(f.diameter - hole.diameter) < 0.01;
        });
        EXPECT_TRUE(found) << hole.x << " " << hole.y << " " << hole.diameter;
      }
      continue;
    }
    const QList<QByteArray> lines = written.split('\n');
    if (device == QLatin1String("HPGL")) {
      EXPECT_TRUE(written.startsWith("IN;PA;\r\n"));
      EXPECT_TRUE(written.endsWith("PU;SP0;\r\n"));
      EXPECT_TRUE(written.contains("SP1;"));
      const int draws = int(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("PD"); }));
      EXPECT_GT(draws, 50);
      // Each command ends with its semicolon and the line.
      for (const QByteArray& l : lines)
        EXPECT_TRUE(l.isEmpty() || l.endsWith(";\r")) << l.constData();
    } else {
      EXPECT_TRUE(written.startsWith("%!PS-Adobe-3.0\r\n%%Title: "));
      EXPECT_TRUE(written.contains("%%Pages: 1\r\n"));
      EXPECT_TRUE(written.endsWith("showpage\r\n%%EOF\r\n"));
      const int strokes = int(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.endsWith(" L\r"); }));
      EXPECT_GT(strokes, 20);
      EXPECT_TRUE(written.contains(" C\r\n") || written.contains(" P\r\n"));
    }
  }
}

TEST(ConsoleCamRun, ErrorsOfAJobRunInOrder)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString job = work.filePath(QStringLiteral("job.cam"));
  ASSERT_TRUE(WriteFileBytes(job, "{\"outputs\": []}"));
  const struct {
    QString jobFile;
    QString jobText;
    QString output;
    QStringList errors;
  } cases[] = {
      {QString(), QString(), QString(), {"error while loading JSON: ", "illegal value"}},
      {QString(), "[1, 2]", QString(), {"error while loading JSON: ", ""}},
      // A missing output folder is made only once the board has loaded.
      {"", "{\"a\":1}", work.filePath("missing"), {"Invalid board"}},
      // An output folder in the way of a file is refused before the drawing is loaded.
      {job, QString(), job, {"Output dir doesn't exist."}},
      {job, QString(), work.path(), {"Invalid board"}},
      {job, QString(), QString(), {"Invalid board"}},
  };
  for (const auto& c : cases) {
    QStringList errors{"earlier"};
    EXPECT_EQ(Application::RunCamJobFromCommandLine(QStringLiteral("CAMJOB"), work.filePath("board.brd"), c.jobFile,
                                                    c.jobText, c.output, errors),
              2);
    EXPECT_EQ(errors, QStringList{"earlier"} + c.errors) << c.jobText.toStdString() << c.output.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("missing"))));
}

// With a board that loads, the job itself decides.
TEST(ConsoleCamRun, ABoardThatLoadsReachesTheJob)
{
  const cDrawingElementReader previous = RegisterDrawingElementReader(
      QStringLiteral("board"), [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
        drawing->InstallRootObject(new oBoard);
        reader.SkipXmlElement();
      });
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString board = work.filePath(QStringLiteral("amp.brd"));
  ASSERT_TRUE(WriteFileBytes(board, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                    "<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo version=\"9.6.2\">\n<drawing>\n"
                                    "<layers>\n<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\"/>\n</layers>\n"
                                    "<board/>\n</drawing>\n</kelvo>\n"));
  const QString header = QStringLiteral("\"type\": \"job\", \"timestamp\": \"now\", \"units\": \"metric\", "
                                        "\"output_type\": \"directory\", \"description\": {\"EN\": \"d\"}, ");
  const struct {
    QString job;
    int exitCode;
    QStringList errors;
  } cases[] = {
      {"{" + header + "\"author\": {\"name\": \"a\"}, \"outputs\": []}", 0, {}},
      // Unknown output types do not stop a job.
      {"{" + header + "\"author\": {\"name\": \"a\"}, \"outputs\": [{\"output_type\": \"pdf\"}]}", 0, {}},
      // No author: refused without a word.
      {"{" + header + "\"outputs\": []}", 2, {}},
      {"{" + header + "\"author\": {\"name\": \"a\"}, \"outputs\": [{\"output_type\": \"drill\"}]}", 2,
       {"Drills section does not specify output precision", "Drills section is missing outputs array"}},
  };
  for (const auto& c : cases) {
    for (const QString& output : {QString(), work.path()}) {
      QStringList errors;
      EXPECT_EQ(Application::RunCamJobFromCommandLine(QStringLiteral("CAMJOB"), board, QString(), c.job, output,
                                                      errors),
                c.exitCode)
          << c.job.toStdString();
      EXPECT_EQ(errors, c.errors) << c.job.toStdString();
    }
  }
  EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"amp.brd"});
  RegisterDrawingElementReader(QStringLiteral("board"), previous);
}

// JSON CAM jobs end to end: the built program run on the CAM demonstration board with
// a job made from the two-layer template, every file it writes read back by an outside
// reader (gerbv, Python's json, ezdxf), the jobs it refuses, and the run in process.
#include "application/kelvoapp.h"
#include "application/kelvoapp_private.h"
#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/outputzipper.h"
#include "file_contents.h"
#include "files.h"
#include "kelvoopt.h"
#include "message_answers.h"
#include "geometry/polywrapper.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/polygoncalc.h"
#include "output/camjob.h"
#include "output/gerberx2export.h"
#include "output/jsonloader.h"
#include "output/regionwork.h"
#include "process_runner.h"
#include "qt_print.h"
#include "seeded_board.h"

#include "../cam_ui/builder/builder_boards.h"
#include "../cam_ui/processor/dxf_reader.h"
#include "../output/cam_demo.h"
#include "../output/gerbv_runner.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace CamJobRunTest {

QJsonObject Template()
{
  QFile file(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  cJsonLoader loader;
  EXPECT_TRUE(loader.LoadFile(file));
  return loader.GetRootObject();
}

// The section of the job with that "output_type", changed by the function.
void ChangeSection(QJsonObject& job, const char* type, const std::function<void(QJsonObject&)>& change)
{
  QJsonArray sections = job.value("outputs").toArray();
  for (int i = 0; i < sections.size(); ++i) {
    QJsonObject section = sections[i].toObject();
    if (section.value("output_type").toString() != QLatin1String(type))
      continue;
    change(section);
    sections[i] = section;
  }
  job.insert("outputs", sections);
}

void AppendItem(QJsonObject& section, const QJsonObject& item)
{
  QJsonArray items = section.value("outputs").toArray();
  items.append(item);
  section.insert("outputs", items);
}

const QJsonObject Excellon{{"type", "excellon"},
                           {"name", "Excellon"},
                           {"filename_format", "%DRILLPREFIX/%NAME_%FROM-%TO.xln"},
                           {"layers", QJsonObject{{"from", 1}, {"to", 16}}},
                           {"drills", QJsonObject{{"NPTH", true}, {"PTH", true}, {"VIA", true}}}};
const QJsonObject Dxf{{"type", "DXF"},
                      {"name", "Mechanical"},
                      {"filename_format", "%DRAWINGPREFIX/%N.dxf"},
                      {"signals_on_individual_layers", false}};

// The template's job with an Excellon item beside the automatic drills and a DXF item,
// its Gerber files with the X2 attributes; its bill of materials only when asked (the
// user program it runs needs the interpreter's "allparts").
QJsonObject DemoJob(bool withBom)
{
  QJsonObject job = Template();
  ChangeSection(job, "gerber", [](QJsonObject& section) { section.insert("version", "X2"); });
  ChangeSection(job, "drill", [](QJsonObject& section) { AppendItem(section, Excellon); });
  ChangeSection(job, "drawing", [](QJsonObject& section) { AppendItem(section, Dxf); });
  if (!withBom) {
    ChangeSection(job, "assembly", [](QJsonObject& section) {
      QJsonArray items;
      for (const QJsonValue& item : section.value("outputs").toArray())
        if (item.toObject().value("type").toString() != QLatin1String("bom"))
          items.append(item);
      section.insert("outputs", items);
    });
  }
  return job;
}

QString Gerbv()
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  EXPECT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  return gerbv;
}

// The "%TF.FileFunction" value of a template item's config, as the Gerber X2 format
// names the functions the templates use.
QString FileFunctionOf(const QJsonObject& config, int copperLayers)
{
  // The function words are read without letter case.
  const QString function = config.value("file_function").toString().toLower();
  const QString side = config.value("layer_type").toString().toLower() == QLatin1String("top") ? "Top" : "Bot";
  // An index the config gives follows the side.
  const QString index = config.contains("index") ? "," + QString::number(config.value("index").toInt()) : QString();
  if (function == QLatin1String("copper")) {
    const int position = config.value("layer").toInt();
    const QString place = position == 1 ? "Top" : position == copperLayers ? "Bot" : "Inr";
    QString details = config.value("layer_details").toString();
    details = details.left(1).toUpper() + details.mid(1);
    return QStringLiteral("Copper,L%1,%2,%3").arg(position).arg(place, details);
  }
  if (function == QLatin1String("soldermask"))
    return "Soldermask," + side + index;
  if (function == QLatin1String("paste"))
    return "Paste," + side;
  if (function == QLatin1String("legend"))
    return "Legend," + side + index;
  if (function == QLatin1String("profile"))
    return "Profile,NP";
  if (function == QLatin1String("plated")) {
    QString label = config.value("drill_label").toString();
    label = label.left(1).toUpper() + label.mid(1);
    return QStringLiteral("Plated,%1,%2,%3,%4")
        .arg(config.value("i").toInt())
        .arg(config.value("j").toInt())
        .arg(config.value("drill_type").toString().toUpper(), label);
  }
  return "?";
}

// Whether gerbv's picture of the file has a pixel other than the background.
QString CheckImage(const QString& path)
{
  const QString png = path + QStringLiteral(".png");
  output_test::RunGerbv(Gerbv(), {"-x", "png", "-B", "0", "-D", "200", "-o", png, path});
  const QImage image(png);
  if (image.isNull())
    return "no image of " + path;
  const QRgb background = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background)
        return QString();
  return "blank image of " + path;
}

// The value of the line that starts with the key, up to its end.
QString LineOf(const QByteArray& text, const QByteArray& key)
{
  for (const QByteArray& line : text.split('\n'))
    if (line.startsWith(key))
      return QString::fromLatin1(line.trimmed());
  return QString();
}

struct tHole {
  double x = 0;
  double y = 0;
  double diameter = 0;
};

bool ByPlace(const tHole& a, const tHole& b)
{
  return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// Every hole of the board of those kinds in millimetres.
std::vector<tHole> Holes(oDrawing* board, std::vector<int32_t> kinds = {VIA, PTH, NPTH})
{
  std::vector<tHole> holes;
  for (const tDrillGroup& group : cDrillCollector(board).GetDrillGroups(-1, std::move(kinds), 255, 255))
    for (const tDrill& drill : group)
      holes.push_back({drill.x / 320000.0, drill.y / 320000.0, drill.diameter / 320000.0});
  std::sort(holes.begin(), holes.end(), ByPlace);
  return holes;
}

std::string Describe(const QStringList& arguments, const cProcessResult& run)
{
  return arguments.join(' ').toStdString() + " -> exit " + std::to_string(run.exitCode) +
         "\nstdout: " + run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
}

class CamJobRun : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QDir(work.path()).mkpath("board"));
    ASSERT_TRUE(QDir(work.path()).mkpath("out"));
    ASSERT_TRUE(QFile::copy(output_test::CamDemoPath(), Path("board/cam-demo.brd")));
    ASSERT_TRUE(QFile::copy(ReplaceFileExtension(output_test::CamDemoPath(), QStringLiteral(".sch")),
                            Path("board/cam-demo.sch")));
  }

  QString Path(const QString& name) const { return work.filePath(name); }

  // Writes the job and runs the program on the board with it.
  cProcessResult Run(const QJsonObject& job, const QString& output = QStringLiteral("out"),
                     const QString& board = QStringLiteral("board/cam-demo.brd"))
  {
    EXPECT_TRUE(WriteFileBytes(Path("job.cam"), QJsonDocument(job).toJson()));
    arguments = QStringList{"-X", "-dCAMJOB", "-j", "job.cam", "-o", output, board};
    cProcessOptions options;
    options.workingDirectory = work.path();
    options.timeoutMs = 120000;
    options.home = home;
    options.fileSizeLimit = fileSizeLimit;
    // A console run needs no window system.
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << Describe(arguments, run);
    return run;
  }

  // What the job names, relative to the output folder: the Gerber items with the job
  // file, the drill files of the board's one span, the DXF and the two sides' placement
  // lists.
  static QStringList ExpectedFiles(const QJsonObject& job)
  {
    QStringList files{"CAMOutputs/GerberFiles/gerber_job.gbrjob", "CAMOutputs/DrillFiles/drill_1_16.xln",
                      "CAMOutputs/DrillFiles/drill_1_16_npth.xln", "CAMOutputs/DrillFiles/Excellon_1-16.xln", "CAMOutputs/DrawingFiles/cam-demo.dxf",
                      "CAMOutputs/Assembly/PnP_cam-demo_front.txt", "CAMOutputs/Assembly/PnP_cam-demo_back.txt"};
    for (const QJsonValue& section : job.value("outputs").toArray()) {
      if (section.toObject().value("output_type").toString() != QLatin1String("gerber"))
        continue;
      for (const QJsonValue& item : section.toObject().value("outputs").toArray())
        files << item.toObject().value("filename_format").toString().replace("%PREFIX", "CAMOutputs/GerberFiles");
    }
    files.sort();
    return files;
  }

  QTemporaryDir work;
  QStringList arguments;
  // The home of the runs; empty: a new user's, fresh for each run.
  QString home;
  // The size the run's files may grow to; -1: no limit of the run's own.
  long long fileSizeLimit = -1;
};

}  // namespace CamJobRunTest
using namespace CamJobRunTest;

TEST_F(CamJobRun, TheTemplateJobWritesEveryFileAndEachPassesItsOutsideReader)
{
  const QJsonObject job = DemoJob(false);
  const cProcessResult run = Run(job);
  ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.isEmpty()) << Describe(arguments, run);
  const QString out = Path("out");
  EXPECT_EQ(FilesBelow(out), ExpectedFiles(job));

  // Packed as the CAM window packs the folder: every file, under its path below it.
  cOutputZipper zipper;
  zipper.SetSourceFolder(out);
  zipper.SetZipFilePath(Path("CAM.zip"));
  ASSERT_TRUE(zipper.CreateArchive());
  const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
  ASSERT_FALSE(unzip.isEmpty()) << "unzip is missing: run scripts/install-deps.sh";
  const cProcessResult listed = RunProcess(unzip, {"-Z1", Path("CAM.zip")});
  QStringList entries = QString::fromUtf8(listed.standardOutput).split('\n', Qt::SkipEmptyParts);
  entries.sort();
  EXPECT_EQ(entries, ExpectedFiles(job));
  const cProcessResult tested = RunProcess(unzip, {"-t", Path("CAM.zip")});
  EXPECT_EQ(tested.exitCode, 0) << tested.standardOutput.constData();

  QString report;
  const std::unique_ptr<oDrawing> board(output_test::LoadBoardText(output_test::CamDemoText(), &report));
  ASSERT_TRUE(board) << qPrintable(report);
  const std::vector<tHole> holes = Holes(board.get());
  ASSERT_FALSE(holes.empty());

  // Gerber files: gerbv reads them without a complaint and draws something; their
  // format and unit are the job's, their function that of their item.
  QJsonObject gerber;
  for (const QJsonValue& section : job.value("outputs").toArray())
    if (section.toObject().value("output_type").toString() == QLatin1String("gerber"))
      gerber = section.toObject();
  for (const QJsonValue& value : gerber.value("outputs").toArray()) {
    const QJsonObject item = value.toObject();
    const QString path =
        out + "/" + item.value("filename_format").toString().replace("%PREFIX", "CAMOutputs/GerberFiles");
    SCOPED_TRACE(qPrintable(path));
    const QByteArray text = ReadFileBytes(path);
    if (item.value("config").toObject().value("file_function").toString().toLower() == QLatin1String("plated")) {
      // The demonstration board has no plated slot: its plated route file is empty, and
      // its function and format are still the job's. gerbv draws it without a word (its
      // RS-274X export of an empty image fails in gerbv itself).
      ASSERT_TRUE(board->GetBoard());
      EXPECT_TRUE(board->GetBoard()->GetBoardShape()->GetPlatedSlots().empty());
      EXPECT_FALSE(text.contains("D01*") || text.contains("D03*")) << text.constData();
      const QString png = path + QStringLiteral(".png");
      EXPECT_EQ(output_test::RunGerbv(Gerbv(), {"-x", "png", "-o", png, path}), QString());
      EXPECT_GT(QFileInfo(png).size(), 0);
      QFile::remove(png);
      EXPECT_EQ(LineOf(text, "%FS"), QStringLiteral("%FSLAX34Y34*%"));
      EXPECT_EQ(LineOf(text, "%TF.FileFunction"),
                "%TF.FileFunction," + FileFunctionOf(item.value("config").toObject(), 2) + "*%");
      continue;
    }
    QString messages;
    const auto flashes = output_test::ReadGerbvFlashes(Gerbv(), path, &messages);
    EXPECT_EQ(messages, QString());
    EXPECT_EQ(CheckImage(path), QString());
    EXPECT_EQ(LineOf(text, "%FS"), QStringLiteral("%FSLAX34Y34*%"));
    EXPECT_EQ(LineOf(text, "%MO"), QStringLiteral("%MOMM*%"));
    EXPECT_EQ(LineOf(text, "%TF.FileFunction"),
              "%TF.FileFunction," + FileFunctionOf(item.value("config").toObject(), 2) + "*%");
    // The round pad 1 of J1 (at 60, 40, turned by 90 degrees: -2.54, 0 goes to 0, -2.54)
    // and the via at 30, 50 are flashed where they lie, on both copper layers.
    if (item.value("config").toObject().value("file_function").toString() == QLatin1String("copper")) {
      const auto flashedAt = [&](double x, double y, double diameter) {
        return std::any_of(flashes.begin(), flashes.end(), [&](const output_test::tGerbvFlash& flash) {
          return std::abs(flash.x - x) < 0.001 && std::abs(flash.y - y) < 0.001 &&
                 (diameter == 0 || std::abs(flash.diameter - diameter) < 0.001);
        });
      };
      EXPECT_TRUE(flashedAt(60, 37.46, 1.8));
      EXPECT_TRUE(flashedAt(30, 50, 0));
      EXPECT_FALSE(flashedAt(60, 42.54, 1.8)) << "the octagon pad 3 is no round flash";
    }
  }

  // Drill files: the flashes gerbv reads are the board's holes of the file's kinds (the
  // template's plated and non-plated files, the Excellon item's all), with their diameters.
  const struct {
    const char* name;
    std::vector<tHole> holes;
  } drillFiles[] = {{"drill_1_16.xln", Holes(board.get(), {VIA, PTH})},
                    {"drill_1_16_npth.xln", Holes(board.get(), {NPTH})},
                    {"Excellon_1-16.xln", holes}};
  for (const auto& drillFile : drillFiles) {
    const std::vector<tHole>& holes = drillFile.holes;
    ASSERT_FALSE(holes.empty());
    const QString path = out + "/CAMOutputs/DrillFiles/" + drillFile.name;
    SCOPED_TRACE(qPrintable(path));
    QString messages;
    const auto flashes = output_test::ReadGerbvFlashes(Gerbv(), path, &messages);
    EXPECT_EQ(messages, QString());
    EXPECT_EQ(CheckImage(path), QString());
    std::vector<tHole> read;
    for (const auto& flash : flashes)
      read.push_back({flash.x, flash.y, flash.diameter});
    std::sort(read.begin(), read.end(), ByPlace);
    ASSERT_EQ(read.size(), holes.size());
    for (size_t i = 0; i < holes.size(); ++i) {
      EXPECT_NEAR(read[i].x, holes[i].x, 0.001);
      EXPECT_NEAR(read[i].y, holes[i].y, 0.001);
      EXPECT_NEAR(read[i].diameter, holes[i].diameter, 0.003);
    }
  }

  // The Gerber job file, as Python's json reads it.
  const cProcessResult json = RunProcess(
      QStringLiteral("/usr/bin/python3"),
      {"-c",
       "import json, sys; d = json.load(open(sys.argv[1])); o = d['Overall']; "
       "print(d['Header']['Part'], d['Header']['GenerationSoftware']['Application'], o['LayerNumber'], "
       "o['BoardThickness'], o['Size']['X'], o['Size']['Y'], o['Name']['ProjectId'])",
       out + "/CAMOutputs/GerberFiles/gerber_job.gbrjob"});
  EXPECT_EQ(json.standardOutput, QByteArray("Single KELVO 2 1.6 100 80 cam-demo\n")) << json.standardError.constData();

  // The DXF file: the outline as a polyline, a circle per hole.
  if (!DxfReaderTest::EzdxfAvailable()) {
    ADD_FAILURE() << DxfReaderTest::MissingEzdxf;
  } else {
    QString error;
    const QJsonObject read = DxfReaderTest::ReadDxf(out + "/CAMOutputs/DrawingFiles/cam-demo.dxf", &error);
    ASSERT_FALSE(read.isEmpty()) << qPrintable(error);
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    std::vector<tHole> circles;
    for (const QJsonValue value : read["entities"].toArray()) {
      const QJsonObject e = value.toObject();
      if (e["type"].toString() == QLatin1String("CIRCLE") && e["layer"].toString().startsWith("drills")) {
        const QJsonArray centre = e["center"].toArray();
        circles.push_back({centre[0].toDouble(), centre[1].toDouble(), 2 * e["radius"].toDouble()});
      }
      if (e["type"].toString() != QLatin1String("POLYLINE") || e["layer"].toString() != QLatin1String("outline"))
        continue;
      for (const QJsonValue v : e["vertices"].toArray()) {
        left = std::min(left, v.toArray()[0].toDouble());
        right = std::max(right, v.toArray()[0].toDouble());
        bottom = std::min(bottom, v.toArray()[1].toDouble());
        top = std::max(top, v.toArray()[1].toDouble());
      }
    }
    EXPECT_NEAR(right - left, 100, 1e-6);
    EXPECT_NEAR(top - bottom, 80, 1e-6);
    std::sort(circles.begin(), circles.end(), ByPlace);
    ASSERT_EQ(circles.size(), holes.size());
    for (size_t i = 0; i < holes.size(); ++i) {
      EXPECT_NEAR(circles[i].x, holes[i].x, 1e-6);
      EXPECT_NEAR(circles[i].y, holes[i].y, 1e-6);
    }
  }

  // The placement lists under their header: R1 on the top, C10 below; J1 has no SMD
  // pads.
  const QString header = QStringLiteral("Name\tX (mm)\tY (mm)\tRotation (deg)\tValue\tPackage\r\n");
  const QString front = QString::fromLocal8Bit(ReadFileBytes(out + "/CAMOutputs/Assembly/PnP_cam-demo_front.txt"));
  const QString back = QString::fromLocal8Bit(ReadFileBytes(out + "/CAMOutputs/Assembly/PnP_cam-demo_back.txt"));
  EXPECT_TRUE(front.startsWith(header + "R1\t")) << qPrintable(front);
  EXPECT_EQ(front.count('\n'), 2) << qPrintable(front);
  EXPECT_TRUE(back.startsWith(header + "C10\t")) << qPrintable(back);
  EXPECT_EQ(back.count('\n'), 2) << qPrintable(back);

  // A job that asks for an archive writes the same files into the folder: the CAM
  // window packs them, not the console run.
  QJsonObject zipJob = job;
  zipJob.insert("output_type", "zip");
  ASSERT_TRUE(QDir(Path("zipped")).mkpath("."));
  const cProcessResult zipped = Run(zipJob, "zipped");
  EXPECT_EQ(zipped.exitCode, 0) << Describe(arguments, zipped);
  EXPECT_EQ(FilesBelow(Path("zipped")), ExpectedFiles(job));
}

// The aperture definitions of a Gerber file, without their codes, sorted.
QStringList ApertureShapes(const QByteArray& text)
{
  static const QRegularExpression definition(QStringLiteral("^%ADD\\d+(.*)\\*%$"));
  QStringList shapes;
  for (const QByteArray& line : text.split('\n')) {
    const QRegularExpressionMatch match = definition.match(QString::fromLatin1(line.trimmed()));
    if (match.hasMatch())
      shapes << match.captured(1);
  }
  shapes.removeDuplicates();
  shapes.sort();
  return shapes;
}

// The points a Gerber file moves to or draws to (D01, D02, D03), in its units.
std::vector<std::pair<int, int>> GerberPoints(const QByteArray& text)
{
  static const QRegularExpression point(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0[123]\\*$"));
  std::vector<std::pair<int, int>> points;
  for (const QByteArray& line : text.split('\n')) {
    const QRegularExpressionMatch match = point.match(QString::fromLatin1(line.trimmed()));
    if (match.hasMatch())
      points.emplace_back(match.captured(1).toInt(), match.captured(2).toInt());
  }
  return points;
}

// The file without the line that says when it was made.
QByteArray WithoutCreationDate(const QByteArray& text)
{
  QByteArrayList kept;
  for (const QByteArray& line : text.split('\n'))
    if (!line.startsWith("%TF.CreationDate"))
      kept << line;
  return kept.join('\n');
}

TEST_F(CamJobRun, WhatOnlyTheScreenShowsNeverReachesAFile)
{
  // Pads, SMDs, a via, a wide track, a cutout and a pour that its calculation empties,
  // with a new user's settings: every label and mark of the editor is on.
  ASSERT_TRUE(WriteFileBytes(Path("board/cam-demo.brd"), output_test::CamDemoWithScreenOnlyDrawing().toUtf8()));
  // The profile of the board's outline alone, without the millings the template's
  // profile adds.
  QJsonObject job = DemoJob(false);
  ChangeSection(job, "gerber", [](QJsonObject& section) {
    QJsonArray items;
    for (const QJsonValue& value : section.value("outputs").toArray()) {
      QJsonObject item = value.toObject();
      if (item.value("board_outline").toBool())
        item.insert("milling", false);
      items.append(item);
    }
    section.insert("outputs", items);
  });
  ASSERT_TRUE(QDir(work.path()).mkpath("shown"));
  ASSERT_TRUE(QDir(work.path()).mkpath("hidden"));
  const cProcessResult shown = Run(job, QStringLiteral("shown"));
  ASSERT_EQ(shown.exitCode, 0) << Describe(arguments, shown);
  EXPECT_TRUE(shown.standardError.isEmpty()) << Describe(arguments, shown);
  // The same run by a user who has switched all of them off.
  ASSERT_TRUE(QDir(work.path()).mkpath("home/data/Kelvo/settings/9.6.2"));
  ASSERT_TRUE(WriteFileBytes(Path("home/data/Kelvo/settings/9.6.2/kelvorc"),
                             "Option.PadNames = \"0\"\nOption.SignalNamesOnPads = \"0\"\n"
                             "Option.SignalNamesOnTraces = \"0\"\nOption.ViaLength = \"0\"\n"
                             "Option.ShowTextOrigins = \"0\"\n"));
  home = Path("home");
  const cProcessResult hidden = Run(job, QStringLiteral("hidden"));
  ASSERT_EQ(hidden.exitCode, 0) << Describe(arguments, hidden);

  // What each file may be made of: its layers' pads, SMDs, tracks, vias and pours
  // (solid ones as regions, hatched ones in strokes of their width), its texts and
  // wires; the outline of the board for the profile.
  const std::map<QString, QStringList> apertures = {
      {"copper_top.gbr",
       {"C,0.406400", "C,1.006400", "C,1.500000", "C,1.800000", "P,1.948302X8X112.500000", "R,1.300000X1.500000"}},
      {"copper_bottom.gbr",
       {"C,0.254000", "C,0.406400", "C,1.006400", "C,1.800000", "P,1.948302X8X112.500000", "R,1.300000X1.500000"}},
      {"soldermask_top.gbr",
       {"C,1.209600", "C,2.003200", "C,3.403200", "P,2.168244X8X112.500000", "R,1.503200X1.703200"}},
      {"soldermask_bottom.gbr",
       {"C,1.209600", "C,2.003200", "C,3.403200", "P,2.168244X8X112.500000", "R,1.503200X1.703200"}},
      {"solderpaste_top.gbr", {"R,1.300000X1.500000"}},
      {"solderpaste_bottom.gbr", {"R,1.300000X1.500000"}},
      {"silkscreen_top.gbr", {"C,0.101600", "C,0.152400", "C,0.203200"}},
      {"silkscreen_bottom.gbr", {"C,0.101600"}},
      {"profile.gbr", {"C,0.254000"}},
  };
  const QString folder = QStringLiteral("/CAMOutputs/GerberFiles/");
  for (const auto& file : apertures) {
    SCOPED_TRACE(qPrintable(file.first));
    const QString path = Path("shown") + folder + file.first;
    const QByteArray text = ReadFileBytes(path);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(ApertureShapes(text), file.second) << text.constData();
    QString messages;
    output_test::ReadGerbvFlashes(Gerbv(), path, &messages);
    EXPECT_EQ(messages, QString());
    EXPECT_EQ(CheckImage(path), QString());
    // The settings of the screen change nothing in a file.
    EXPECT_EQ(WithoutCreationDate(text), WithoutCreationDate(ReadFileBytes(Path("hidden") + folder + file.first)));
  }

  // The profile is the outline and nothing else: four draws around 100 mm x 80 mm.
  const QByteArray profile = ReadFileBytes(Path("shown") + folder + "profile.gbr");
  const std::vector<std::pair<int, int>> outline = {{0, 0}, {0, 800000}, {1000000, 800000}, {1000000, 0}, {0, 0}};
  EXPECT_EQ(GerberPoints(profile), outline) << profile.constData();
  // gerbv's picture of it is ink along its edges alone: no text inside the board.
  const QString png = Path("profile.png");
  output_test::RunGerbv(Gerbv(), {"-x", "png", "-B", "0", "-D", "200", "-o", png, Path("shown") + folder + "profile.gbr"});
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  const QRgb background = image.pixel(image.width() / 2, image.height() / 2);
  int inside = 0;
  for (int y = 6; y < image.height() - 6; ++y)
    for (int x = 6; x < image.width() - 6; ++x)
      inside += image.pixel(x, y) != background;
  EXPECT_EQ(inside, 0) << "pixels inked inside the board's outline";

  // Neither the cutout's outline nor the emptied pour's is drawn: no point of the
  // copper files lies on their corners.
  const std::vector<std::pair<int, int>> top = GerberPoints(ReadFileBytes(Path("shown") + folder + "copper_top.gbr"));
  const std::vector<std::pair<int, int>> bottom =
      GerberPoints(ReadFileBytes(Path("shown") + folder + "copper_bottom.gbr"));
  for (const std::pair<int, int>& corner :
       std::vector<std::pair<int, int>>{{540000, 280000}, {630000, 280000}, {630000, 340000}, {540000, 340000}})
    EXPECT_EQ(std::count(top.begin(), top.end(), corner), 0) << corner.first << "," << corner.second;
  for (const std::pair<int, int>& corner :
       std::vector<std::pair<int, int>>{{188000, 197000}, {193000, 197000}, {193000, 203000}, {188000, 203000}})
    EXPECT_EQ(std::count(bottom.begin(), bottom.end(), corner), 0) << corner.first << "," << corner.second;
}

namespace CamJobRunTest {

// The draws of a file as gerbv reads it, rounded to 0.1 um and sorted, so that two files
// drawing the same strokes in another order compare equal.
std::vector<std::tuple<long, long, long, long, long>> SortedStrokes(const std::vector<output_test::tGerbvStroke>& strokes)
{
  const auto at = [](double mm) { return std::lround(mm * 10000); };
  std::vector<std::tuple<long, long, long, long, long>> sorted;
  for (const output_test::tGerbvStroke& s : strokes) {
    // A stroke is the same drawn from either end.
    const bool forward = std::make_pair(at(s.x1), at(s.y1)) <= std::make_pair(at(s.x2), at(s.y2));
    sorted.emplace_back(forward ? at(s.x1) : at(s.x2), forward ? at(s.y1) : at(s.y2), forward ? at(s.x2) : at(s.x1),
                        forward ? at(s.y2) : at(s.y1), at(s.diameter));
  }
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// The strokes of the silkscreen file as gerbv reads it, which must read it without a word.
std::vector<output_test::tGerbvStroke> SilkscreenStrokes(const QString& folder, const QString& side)
{
  const QString path = folder + "/CAMOutputs/GerberFiles/silkscreen_" + side + ".gbr";
  QString messages;
  const output_test::tGerbvRead read = output_test::ReadGerbvExport(Gerbv(), path, &messages);
  EXPECT_EQ(messages, QString()) << qPrintable(path);
  return read.strokes;
}

}  // namespace CamJobRunTest

// J1 is not smashed and has no attributes: reading builds its name (25 tNames) and value
// (27 tValues) at its package's placeholders, as for a file of before attributes were
// stored. R1 and C10 are smashed: their attributes are what the file stores, a hidden
// part number alone, so they show neither name nor value.
TEST_F(CamJobRun, TheTopSilkscreenCarriesTheNameOfTheHeaderWhereItsPackagePutsIt)
{
  const QJsonObject job = DemoJob(false);
  ASSERT_TRUE(QDir(work.path()).mkpath("placeholders"));
  const cProcessResult run = Run(job, QStringLiteral("placeholders"));
  ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.isEmpty()) << Describe(arguments, run);

  // The same board whose header package writes the name and value as plain texts: what
  // the placeholders must give, stroke for stroke.
  QString literal = output_test::CamDemoText();
  const QString name = QStringLiteral("<text x=\"-3.81\" y=\"1.905\" size=\"1.27\" layer=\"25\">");
  const QString value = QStringLiteral("<text x=\"-3.81\" y=\"-3.175\" size=\"1.27\" layer=\"27\">");
  ASSERT_EQ(literal.count(name + "&gt;NAME</text>"), 1);
  ASSERT_EQ(literal.count(value + "&gt;VALUE</text>"), 1);
  literal.replace(name + "&gt;NAME</text>", name + "J1</text>");
  literal.replace(value + "&gt;VALUE</text>", value + "HDR3</text>");
  ASSERT_TRUE(WriteFileBytes(Path("board/literal.brd"), literal.toUtf8()));
  ASSERT_TRUE(QDir(work.path()).mkpath("literal"));
  const cProcessResult plain = Run(job, QStringLiteral("literal"), QStringLiteral("board/literal.brd"));
  ASSERT_EQ(plain.exitCode, 0) << Describe(arguments, plain);

  const std::vector<output_test::tGerbvStroke> top = SilkscreenStrokes(Path("placeholders"), "top");
  const std::vector<output_test::tGerbvStroke> bottom = SilkscreenStrokes(Path("placeholders"), "bottom");
  EXPECT_EQ(SortedStrokes(top), SortedStrokes(SilkscreenStrokes(Path("literal"), "top")));
  EXPECT_EQ(SortedStrokes(bottom), SortedStrokes(SilkscreenStrokes(Path("literal"), "bottom")));

  // The 1.27 mm texts (ratio 8, a 0.1016 mm pen) of the top all lie where J1's name
  // stands: R1 has no name there and no value (layer 27) is on a silkscreen.
  const std::vector<output_test::tGerbvStroke> names = output_test::StrokesOfDiameter(top, 0.1016);
  EXPECT_GE(names.size(), 3u) << "the strokes of J and 1";
  const output_test::tGerbvBox box = output_test::BoxOf(names);
  EXPECT_TRUE(box.Within(output_test::J1NameBox))
      << box.left << " " << box.bottom << " " << box.right << " " << box.top;
  EXPECT_GT(box.right - box.left, 0.6) << "letters stand across the reading direction";

  // The bottom carries C10's two legend wires (mirrored onto 22 bPlace) and nothing else:
  // C10's stored attributes show no name.
  ASSERT_EQ(bottom.size(), 2u);
  for (const output_test::tGerbvStroke& s : bottom) {
    EXPECT_NEAR(std::abs(s.x2 - s.x1), 0.762, 0.001);
    EXPECT_NEAR(s.y1, s.y2, 0.001);
    EXPECT_NEAR(std::abs(s.y1 - 20), 0.66, 0.001);
  }
}

TEST_F(CamJobRun, RefusedJobsAndFailedOutputsEndWithExitCode2)
{
  const QJsonObject good = DemoJob(false);
  QJsonObject millimetres = good;
  millimetres.insert("units", "mm");
  // The automatic drills and an Excellon item name the same file.
  QJsonObject twice = good;
  ChangeSection(twice, "drill", [](QJsonObject& section) {
    QJsonObject item = Excellon;
    item.insert("filename_format", "%DRILLPREFIX/drill_%FROM_%TO.xln");
    AppendItem(section, item);
  });
  // A plain file where the Gerber folder belongs: the writer cannot put its files there
  // (the tests run as root, for whom no folder is read-only).
  ASSERT_TRUE(QDir().mkpath(Path("blocked/CAMOutputs")));
  ASSERT_TRUE(WriteFileBytes(Path("blocked/CAMOutputs/GerberFiles"), "in the way"));
  ASSERT_TRUE(WriteFileBytes(Path("a-file"), "in the way"));

  const struct {
    const char* what;
    QJsonObject job;
    QString output;
    QString board;
    QByteArray message;  // in standard error
    bool nothingWritten;
  } cases[] = {
      {"units mm", millimetres, "out", "board/cam-demo.brd",
       "Invalid units option should be a string (imperial, metric)", true},
      {"missing board", good, "out", "board/none.brd", "Invalid board", true},
      {"output folder is a file", good, "a-file", "board/cam-demo.brd", "Output dir doesn't exist.", true},
      {"output folder below a file", good, "a-file/out", "board/cam-demo.brd", "Output dir doesn't exist.", true},
      {"same file twice", twice, "out", "board/cam-demo.brd",
       "Several outputs of the job write the file '" + QDir::toNativeSeparators(Path("out/CAMOutputs/DrillFiles/drill_1_16.xln")).toUtf8() + "'.",
       true},
      {"Gerber folder blocked", good, "blocked", "board/cam-demo.brd", "Cannot write to Gerber X2 output.", false},
  };
  for (const auto& c : cases) {
    const cProcessResult run = Run(c.job, c.output, c.board);
    EXPECT_EQ(run.exitCode, 2) << c.what << ": " << Describe(arguments, run);
    EXPECT_TRUE(run.standardError.contains(c.message)) << c.what << ": " << Describe(arguments, run);
    if (c.nothingWritten) {
      EXPECT_EQ(FilesBelow(Path("out")), QStringList()) << c.what;
    }
  }
  // The other outputs of the blocked run were written all the same.
  EXPECT_TRUE(QFileInfo(Path("blocked/CAMOutputs/DrillFiles/drill_1_16.xln")).isFile());
  EXPECT_TRUE(QFileInfo(Path("blocked/CAMOutputs/DrawingFiles/cam-demo.dxf")).isFile());
}

// -o names a folder that is not there yet, as a shell user writes it without a mkdir
// first: the run makes it, with the folders above it. A run that fails makes none, or
// leaves none of them behind.
TEST_F(CamJobRun, AMissingOutputFolderIsMadeAndAFailedRunLeavesNoneBehind)
{
  const QJsonObject good = DemoJob(false);
  const cProcessResult run = Run(good, "new/deeper");
  ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.isEmpty()) << Describe(arguments, run);
  EXPECT_EQ(FilesBelow(Path("new/deeper")), ExpectedFiles(good));

  QJsonObject millimetres = good;
  millimetres.insert("units", "mm");
  const struct {
    const char* what;
    QJsonObject job;
    QString board;
    QByteArray message;
  } cases[] = {
      {"refused job", millimetres, "board/cam-demo.brd", "Invalid units option should be a string (imperial, metric)"},
      {"missing board", good, "board/none.brd", "Invalid board"},
  };
  for (const auto& c : cases) {
    const cProcessResult failed = Run(c.job, "gone/out", c.board);
    EXPECT_EQ(failed.exitCode, 2) << c.what << ": " << Describe(arguments, failed);
    EXPECT_TRUE(failed.standardError.contains(c.message)) << c.what << ": " << Describe(arguments, failed);
    EXPECT_FALSE(QFileInfo::exists(Path("gone"))) << c.what;
  }
}

TEST_F(CamJobRun, ABillOfMaterialsWithoutASchematicIsSkippedWithoutAWordAndFilesGoBesideTheBoard)
{
  ASSERT_TRUE(QFile::remove(Path("board/cam-demo.sch")));
  QJsonObject job = Template();
  job.insert("outputs", QJsonArray{QJsonObject{
                            {"output_type", "assembly"},
                            {"filename_prefix", "CAMOutputs/Assembly"},
                            {"outputs", QJsonArray{QJsonObject{{"type", "bom"},
                                                               {"name", "Bill of Material"},
                                                               {"filename_format", "%ASSEMBLYPREFIX/%N"},
                                                               {"list_type", "values"},
                                                               {"list_attribute", true},
                                                               {"output_format", "txt"}},
                                                   QJsonObject{{"type", "pick_and_place"},
                                                               {"name", "Pick and Place"},
                                                               {"filename_format", "%ASSEMBLYPREFIX/PnP_%BOARDSIDE"},
                                                               {"output_format", "csv"}}}}}});
  // Without -o the files go beside the board.
  EXPECT_TRUE(WriteFileBytes(Path("job.cam"), QJsonDocument(job).toJson()));
  cProcessOptions options;
  options.workingDirectory = work.path();
  options.timeoutMs = 60000;
  options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  arguments = QStringList{"-X", "-dCAMJOB", "-j", "job.cam", "board/cam-demo.brd"};
  const cProcessResult run = RunKelvo(arguments, options);
  EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.isEmpty()) << Describe(arguments, run);
  EXPECT_EQ(FilesBelow(Path("board")), QStringList({"CAMOutputs/Assembly/PnP_back.csv",
                                                    "CAMOutputs/Assembly/PnP_front.csv", "cam-demo.brd"}));
}

// A job comes from outside: no name of it may lead out of the output folder, in any
// kind of output. The run is refused before anything is written, inside or outside,
// and says which output and which name; no folder is made either.
TEST_F(CamJobRun, FileNamesLeadingOutOfTheOutputFolderAreRefusedBeforeAnythingIsWritten)
{
  ASSERT_TRUE(QDir(work.path()).mkpath("nest/out"));
  // An absolute name, still inside the temporary folder, with one separator before it
  // that would take it as a name below the output folder.
  const QString absolute = "/" + Path("nest/abs");
  const auto gerber = [](const QString& prefix, const QString& format, bool jobFile) {
    return QStringLiteral(R"({"output_type": "gerber", "filename_prefix": "%1", "version": "X2",
        "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": %3, "outputs": [
        {"type": "gerber_layer", "name": "Top Copper", "polarity": "positive", "layers": [1],
         "config": {"file_function": "copper", "layer": 1, "layer_type": "top", "layer_details": "signal"},
         "filename_format": "%2"}]})")
        .arg(prefix, format, jobFile ? "true" : "false");
  };
  const auto drill = [](const QString& prefix, const QString& item) {
    return QStringLiteral(R"({"output_type": "drill", "filename_prefix": "%1",
        "format_specifier": {"integer": 3, "decimal": 3}, "outputs": [%2]})")
        .arg(prefix, item);
  };
  const QString excellon = QStringLiteral(R"({"type": "excellon", "name": "Excellon",
      "filename_format": "%DRILLPREFIX/../../escaped.xln", "layers": {"from": 1, "to": 16},
      "drills": {"NPTH": true, "PTH": true, "VIA": true}})");
  const QString autodrills = QStringLiteral(R"({"type": "autodrills", "name": "Auto Drill",
      "filename_format": "%DRILLPREFIX/drill_%FROM_%TO.xln"})");
  const auto drawing = [](const QString& name, const QString& format) {
    return QStringLiteral(R"({"output_type": "drawing", "filename_prefix": "m", "outputs": [{"type": "DXF",
        "name": "%1", "filename_format": "%2", "signals_on_individual_layers": false}]})")
        .arg(name, format);
  };
  const auto assembly = [](const QString& prefix, const QString& item) {
    return QStringLiteral(R"({"output_type": "assembly", "filename_prefix": "%1", "outputs": [%2]})")
        .arg(prefix, item);
  };
  const QString placement = QStringLiteral(R"({"type": "pick_and_place", "name": "Pick and Place",
      "output_format": "txt", "filename_format": "%ASSEMBLYPREFIX/PnP_%BOARDSIDE"})");
  const QString bom = QStringLiteral(R"({"type": "bom", "name": "Bill of Material", "list_type": "values",
      "list_attribute": true, "output_format": "txt", "filename_format": "../../%N"})");
  const struct {
    const char* what;
    QString section;
    QString output;  // the output and the name the error gives
    QString name;
  } cases[] = {
      {"Gerber layer, ../", gerber("g", "../escaped.gbr", false), "Top Copper", "../escaped.gbr"},
      {"Gerber layer, //", gerber("g", absolute + "/escaped.gbr", false), "Top Copper",
       absolute + "/escaped.gbr"},
      {"Gerber job file, ../../", gerber("../../g", "top.gbr", true), "Gerber job file",
       "../../g/gerber_job.gbrjob"},
      {"Gerber prefix, //", gerber(absolute, "%PREFIX/top.gbr", true), "Top Copper", absolute + "/top.gbr"},
      {"Excellon, ../ after cleaning", drill("d", excellon), "Excellon", "d/../../escaped.xln"},
      {"automatic drills, ../../", drill("../../d", autodrills), "Auto Drill", "../../d/drill_1_16.xln"},
      {"DXF, ../", drawing("Outline", "../%N.dxf"), "Outline", "../cam-demo.dxf"},
      {"pick and place, ../", assembly("..", placement), "Pick and Place", "../PnP_%BOARDSIDE.txt"},
      {"bill of materials, ../../", assembly("a", bom), "Bill of Material", "../../cam-demo.txt"},
  };
  // The board and its schematic, and the job that each run writes beside them.
  const QStringList before{"board/cam-demo.brd", "board/cam-demo.sch", "job.cam"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A good output before the refused one: it is not written either.
    QJsonObject job = Template();
    job.insert("outputs", QJsonDocument::fromJson(
                              ("[" + drawing("Good", "%DRAWINGPREFIX/good.dxf") + "," + c.section + "]").toUtf8())
                              .array());
    ASSERT_EQ(job.value("outputs").toArray().size(), 2);
    const cProcessResult run = Run(job, "nest/out");
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    const QByteArray message = QStringLiteral("The output '%1' names the file '%2' outside the output folder.")
                                   .arg(c.output, c.name)
                                   .toUtf8();
    EXPECT_TRUE(run.standardError.contains(message)) << message.constData() << "\n" << Describe(arguments, run);
    EXPECT_EQ(FilesBelow(work.path()), before);
    QStringList folders;
    QDirIterator walk(work.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext())
      folders << QDir(work.path()).relativeFilePath(walk.next());
    folders.sort();
    EXPECT_EQ(folders, QStringList({"board", "nest", "nest/out", "out"}));
  }
}

// One Gerber output is one exporter for all its layer files and its job file: two of
// them with one name would leave one layer, so the run is refused before it writes.
TEST_F(CamJobRun, TwoFilesOfOneGerberOutputWithOneNameAreRefused)
{
  const auto renamed = [](const QString& item, const QString& format) {
    QJsonObject job = DemoJob(false);
    ChangeSection(job, "gerber", [&](QJsonObject& section) {
      QJsonArray items = section.value("outputs").toArray();
      for (int i = 0; i < items.size(); ++i) {
        QJsonObject changed = items[i].toObject();
        if (changed.value("name").toString() == item)
          changed.insert("filename_format", format);
        items[i] = changed;
      }
      section.insert("outputs", items);
    });
    return job;
  };
  const struct {
    const char* what;
    QJsonObject job;
    QString file;
  } cases[] = {
      {"bottom copper named as the top", renamed("Bottom Copper", "%PREFIX/copper_top.gbr"),
       "out/CAMOutputs/GerberFiles/copper_top.gbr"},
      {"a layer named as the job file", renamed("Top Copper", "%PREFIX/gerber_job.gbrjob"),
       "out/CAMOutputs/GerberFiles/gerber_job.gbrjob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const cProcessResult run = Run(c.job);
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    const QByteArray message =
        "Several outputs of the job write the file '" + QDir::toNativeSeparators(Path(c.file)).toUtf8() + "'.";
    EXPECT_TRUE(run.standardError.contains(message)) << Describe(arguments, run);
    EXPECT_EQ(FilesBelow(Path("out")), QStringList());
  }
}

// A job run in the board's own folder reaches the design through its names: the
// template's Gerber group without its prefix and two layers named after the board and
// its schematic would leave Gerber text where they were. Refused before anything is
// written, as one that names them from another output folder.
TEST_F(CamJobRun, NamesOfTheBoardOrItsSchematicAreRefusedAndTheDesignIsKept)
{
  const QByteArray board = ReadFileBytes(Path("board/cam-demo.brd"));
  const QByteArray schematic = ReadFileBytes(Path("board/cam-demo.sch"));
  const auto named = [](const QString& top, const QString& bottom) {
    QJsonObject job = Template();
    ChangeSection(job, "gerber", [&](QJsonObject& section) {
      section.insert("filename_prefix", "");
      QJsonArray items = section.value("outputs").toArray();
      QJsonObject first = items[0].toObject();
      first.insert("filename_format", top);
      items[0] = first;
      QJsonObject second = items[1].toObject();
      second.insert("filename_format", bottom);
      items[1] = second;
      section.insert("outputs", items);
    });
    return job;
  };
  const struct {
    const char* what;
    QJsonObject job;
    QString output;  // empty: beside the board, as without -o
    QString message;
  } cases[] = {
      {"the board and its schematic beside it", named("%N.%E", "%N.sch"), QString(),
       "The output 'Top Copper' names the file 'cam-demo.brd', a design file, which no output may replace."},
      {"the schematic, with the board's folder given", named("%PREFIX/top.gbr", "%N.sch"), "board",
       "The output 'Bottom Copper' names the file 'cam-demo.sch', a design file, which no output may replace."},
      {"another board's name", named("%N.brd", "%PREFIX/bottom.gbr"), "out",
       "The output 'Top Copper' names the file 'cam-demo.brd', a design file, which no output may replace."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(WriteFileBytes(Path("board/job.cam"), QJsonDocument(c.job).toJson()));
    arguments = QStringList{"-X", "-dCAMJOB", "-j", "job.cam"};
    if (!c.output.isEmpty())
      arguments << "-o" << (c.output == "board" ? "." : "../out");
    arguments << "cam-demo.brd";
    cProcessOptions options;
    options.workingDirectory = Path("board");
    options.timeoutMs = 120000;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    EXPECT_TRUE(run.standardError.contains(c.message.toUtf8())) << Describe(arguments, run);
    EXPECT_EQ(ReadFileBytes(Path("board/cam-demo.brd")), board);
    EXPECT_EQ(ReadFileBytes(Path("board/cam-demo.sch")), schematic);
    EXPECT_EQ(FilesBelow(Path("board")), QStringList({"cam-demo.brd", "cam-demo.sch", "job.cam"}));
    EXPECT_EQ(FilesBelow(Path("out")), QStringList());
  }
}

// A job run in the board's folder names the files the program reads there: its own job
// file (under any name), a project, a user program, a script, design rules, a backup of
// the board or its schematic, or a link to any of them or to the board. The output's
// Gerber text would be left where they were: refused before anything is written, with
// the output and the file, and every file keeps its bytes.
TEST_F(CamJobRun, FilesTheProgramReadsAreRefusedByNameAndThroughLinks)
{
  const QString folder = QFileInfo(Path("board")).canonicalFilePath();
  const auto named = [](const QString& top) {
    QJsonObject job = Template();
    ChangeSection(job, "gerber", [&](QJsonObject& section) {
      section.insert("filename_prefix", "");
      QJsonArray items = section.value("outputs").toArray();
      QJsonObject first = items[0].toObject();
      first.insert("filename_format", top);
      items[0] = first;
      section.insert("outputs", items);
    });
    return job;
  };
  const auto bySuffix = [](const QString& file, const QString& suffix) {
    return QStringLiteral(
               "The output 'Top Copper' names the file '%1', a '%2' file, which no output may replace.")
        .arg(file, suffix);
  };
  const auto design = [](const QString& file) {
    return QStringLiteral(
               "The output 'Top Copper' names the file '%1', a design file, which no output may replace.")
        .arg(file);
  };
  // Where a name leads is known once the run knows all its files: named as the job
  // names them.
  const auto leads = [&](const QString& file, const QString& target) {
    return QStringLiteral(
               "The output '%1' names the file '%2', which leads to '%3', a file no output may replace.")
        .arg(file, folder + "/" + file, folder + "/" + target);
  };
  const struct {
    const char* what;
    QString top;         // the Top Copper file
    QString jobFile;     // as -j names it
    QStringList present; // files made first, which must keep their bytes
    QString link;        // a link of that name to present[0], when not empty
    QString message;
  } cases[] = {
      {"its own job file", "job.cam", "job.cam", {}, {}, bySuffix("job.cam", ".cam")},
      {"its own job file of another suffix",
       "job.json",
       "job.json",
       {},
       {},
       QStringLiteral(
           "The output 'job.json' names the file '%1/job.json', which is in use and which no output "
           "may replace.")
           .arg(folder)},
      {"a project", "kelvo.epf", "job.cam", {"kelvo.epf"}, {}, bySuffix("kelvo.epf", ".epf")},
      {"a user program", "x.ulp", "job.cam", {"x.ulp"}, {}, bySuffix("x.ulp", ".ulp")},
      {"a script", "x.scr", "job.cam", {"x.scr"}, {}, bySuffix("x.scr", ".scr")},
      {"design rules", "x.dru", "job.cam", {"x.dru"}, {}, bySuffix("x.dru", ".dru")},
      {"a backup of the board", "%N.b#1", "job.cam", {"cam-demo.b#1"}, {}, design("cam-demo.b#1")},
      {"the next backup of the schematic", "%N.s#2", "job.cam", {}, {}, design("cam-demo.s#2")},
      {"a link to the board",
       "top.gbr",
       "job.cam",
       {"cam-demo.brd"},
       "top.gbr",
       leads("top.gbr", "cam-demo.brd")},
      {"a link to the job file", "top.gbr", "job.cam", {"job.cam"}, "top.gbr", leads("top.gbr", "job.cam")},
      {"a link to rules", "top.gbr", "job.cam", {"x.dru"}, "top.gbr", leads("top.gbr", "x.dru")},
  };
  const QByteArray board = ReadFileBytes(Path("board/cam-demo.brd"));
  const QByteArray schematic = ReadFileBytes(Path("board/cam-demo.sch"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QDir dir(Path("board"));
    // Each case on the design as it came, whatever one before it did.
    ASSERT_TRUE(WriteFileBytes(dir.filePath("cam-demo.brd"), board));
    ASSERT_TRUE(WriteFileBytes(dir.filePath("cam-demo.sch"), schematic));
    EXPECT_TRUE(WriteFileBytes(dir.filePath(c.jobFile), QJsonDocument(named(c.top)).toJson()));
    for (const QString& file : c.present)
      if (!QFileInfo::exists(dir.filePath(file)))
        EXPECT_TRUE(WriteFileBytes(dir.filePath(file), "kept " + file.toUtf8() + "\n"));
    if (!c.link.isEmpty())
      ASSERT_TRUE(QFile::link(c.present.value(0), dir.filePath(c.link)));
    QMap<QString, QByteArray> before;
    for (const QString& file : FilesBelow(dir.path()))
      before[file] = ReadFileBytes(dir.filePath(file));
    arguments = QStringList{"-X", "-dCAMJOB", "-j", c.jobFile, "cam-demo.brd"};
    cProcessOptions options;
    options.workingDirectory = dir.path();
    options.timeoutMs = 120000;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    EXPECT_TRUE(run.standardError.contains(c.message.toUtf8())) << c.message.toStdString() << "\n"
                                                                << Describe(arguments, run);
    QMap<QString, QByteArray> after;
    for (const QString& file : FilesBelow(dir.path()))
      after[file] = ReadFileBytes(dir.filePath(file));
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before);
    // The next case starts with the board and its schematic only.
    for (const QString& file : FilesBelow(dir.path()))
      if (file != QLatin1String("cam-demo.brd") && file != QLatin1String("cam-demo.sch"))
        EXPECT_TRUE(QFile::remove(dir.filePath(file))) << file.toStdString();
  }
}

// Two names of one file through a linked folder, the file not there yet, also in a
// folder below the link that the run would make: one output would replace the other,
// so the job is refused before it writes.
TEST_F(CamJobRun, TwoOutputsThatReachOneFileThroughALinkedFolderAreRefused)
{
  ASSERT_TRUE(QDir(Path("out")).mkpath("R"));
  ASSERT_TRUE(QFile::link("R", Path("out/L")));
  // A link to a folder that the run would make.
  ASSERT_TRUE(QFile::link("NEW", Path("out/D")));
  const QString real = QFileInfo(Path("out/R")).canonicalFilePath();
  const QString out = QFileInfo(Path("out")).canonicalFilePath();
  const struct {
    const char* what;
    QString top;
    QString bottom;
    QString file;
  } cases[] = {
      {"a file in the linked folder", "L/x.gbr", "R/x.gbr", real + "/x.gbr"},
      {"a folder the run makes below it", "R/sub/x.gbr", "L/sub/x.gbr", real + "/sub/x.gbr"},
      {"a linked folder not there yet", "D/y.gbr", "NEW/y.gbr", out + "/NEW/y.gbr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QJsonObject job = Template();
    ChangeSection(job, "gerber", [&](QJsonObject& section) {
      section.insert("filename_prefix", "");
      QJsonArray items = section.value("outputs").toArray();
      for (int i : {0, 1}) {
        QJsonObject item = items[i].toObject();
        item.insert("filename_format", i == 0 ? c.top : c.bottom);
        items[i] = item;
      }
      section.insert("outputs", items);
    });
    const cProcessResult run = Run(job);
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    const QByteArray message = "Several outputs of the job write the file '" + c.file.toUtf8() + "'.";
    EXPECT_TRUE(run.standardError.contains(message)) << message.constData() << "\n"
                                                     << Describe(arguments, run);
    EXPECT_EQ(FilesBelow(Path("out")), QStringList());
    EXPECT_EQ(QDir(Path("out/R")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFileInfo::exists(Path("out/NEW")));
  }
}

// A job whose files grow beyond the file size limit fails as on a full disk: the
// write error names a file, the run ends with exit code 2, and no temporary file
// stays behind.
TEST_F(CamJobRun, AFileBeyondTheSizeLimitIsAWriteErrorAndLeavesNoTemporaryFile)
{
  fileSizeLimit = 1024;
  const cProcessResult run = Run(Template());
  EXPECT_FALSE(run.crashed) << Describe(arguments, run);
  EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.contains("Write error on file '" + Path("out").toUtf8() + "/"))
      << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.contains("(disk full?)")) << Describe(arguments, run);
  for (const QString& file : FilesBelow(Path("out")))
    EXPECT_FALSE(file.endsWith(QLatin1String(".~~~"))) << file.toStdString();
  for (const QString& file : FilesBelow(Path("board")))
    EXPECT_FALSE(file.endsWith(QLatin1String(".~~~"))) << file.toStdString();
}

// Every kind of output of the template jobs, with a name of a design file, two files of
// one name, a NUL in a name and an offset beyond the drawing area where the kind has
// offsets: each job is refused before anything is written, with exit code 2, and the
// board and its schematic stay as they were. (A bill of materials and a placement list
// add their format's extension to every name, so no name of theirs is a design file.)
TEST_F(CamJobRun, EveryKindOfOutputIsRefusedBeforeWritingWhatWouldLoseData)
{
  const QByteArray board = ReadFileBytes(Path("board/cam-demo.brd"));
  const QByteArray schematic = ReadFileBytes(Path("board/cam-demo.sch"));
  const QString layer = QStringLiteral(R"({"type": "gerber_layer", "name": "%1", "polarity": "positive",
      "layers": [1], "config": {"file_function": "copper", "layer": 1, "layer_type": "top",
      "layer_details": "signal"}, "filename_format": "%2" %3})");
  const auto gerber = [](const QString& items) {
    return QStringLiteral(R"({"output_type": "gerber", "filename_prefix": "g", "version": "RS274X",
        "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": false, "outputs": [%1]})")
        .arg(items);
  };
  const QString excellon = QStringLiteral(R"({"type": "excellon", "name": "%1", "filename_format": "%2",
      "layers": {"from": 1, "to": 16}, "drills": {"NPTH": true, "PTH": true, "VIA": true} %3})");
  const QString autodrills = QStringLiteral(R"({"type": "autodrills", "name": "%1", "filename_format": "%2" %3})");
  const auto drill = [](const QString& items) {
    return QStringLiteral(R"({"output_type": "drill", "filename_prefix": "d",
        "format_specifier": {"integer": 3, "decimal": 3}, "outputs": [%1]})")
        .arg(items);
  };
  const QString dxf = QStringLiteral(R"({"type": "DXF", "name": "%1", "filename_format": "%2",
      "signals_on_individual_layers": false})");
  const auto drawing = [](const QString& items) {
    return QStringLiteral(R"({"output_type": "drawing", "filename_prefix": "m", "outputs": [%1]})").arg(items);
  };
  const QString bom = QStringLiteral(R"({"type": "bom", "name": "%1", "list_type": "values",
      "list_attribute": true, "output_format": "txt", "filename_format": "%2"})");
  const QString placement = QStringLiteral(R"({"type": "pick_and_place", "name": "%1", "output_format": "csv",
      "filename_format": "%2"})");
  const auto assembly = [](const QString& items) {
    return QStringLiteral(R"({"output_type": "assembly", "filename_prefix": "a", "outputs": [%1]})").arg(items);
  };
  const QString far = QStringLiteral(R"(, "advanced_options": {"mirror": false, "rotate": false,
      "upside_down": false, "offset_x": %1, "offset_y": 0})");
  const QString boardFolder = QDir::toNativeSeparators(QDir::cleanPath(Path("board")));
  const QByteArray noName = "a name no file system takes.";
  const auto twice = [&](const QString& file) {
    return "Several outputs of the job write the file '" + (boardFolder + "/" + file).toUtf8() + "'.";
  };
  const auto design = [](const QString& output, const QString& file) {
    return QStringLiteral("The output '%1' names the file '%2', a design file, which no output may replace.")
        .arg(output, file)
        .toUtf8();
  };
  const auto beyond = [](const QString& output) {
    return QStringLiteral("The offset of the output '%1' lies beyond the drawing area.").arg(output).toUtf8();
  };
  const struct {
    const char* what;
    QString section;
    QByteArray message;  // in standard error
  } cases[] = {
      {"Gerber layer: the board", gerber(layer.arg("Top Copper", "%N.%E", "")), design("Top Copper", "cam-demo.brd")},
      {"Gerber layer: two of one name",
       gerber(layer.arg("Top", "%PREFIX/c.gbr", "") + "," + layer.arg("Bottom", "%PREFIX/c.gbr", "")),
       twice("g/c.gbr")},
      {"Gerber layer: a NUL", gerber(layer.arg("Top", R"(%PREFIX/a\u0000b.gbr)", "")), noName},
      {"Gerber layer: offset", gerber(layer.arg("Top", "%PREFIX/t.gbr", far.arg("1000000"))), beyond("Top")},
      {"Gerber layer: offset 1e308", gerber(layer.arg("Top", "%PREFIX/t.gbr", far.arg("1e308"))), beyond("Top")},
      {"Excellon: the schematic", drill(excellon.arg("Excellon", "%N.sch", "")), design("Excellon", "cam-demo.sch")},
      {"Excellon: two of one name",
       drill(excellon.arg("A", "%DRILLPREFIX/x.xln", "") + "," + excellon.arg("B", "%DRILLPREFIX/x.xln", "")),
       twice("d/x.xln")},
      {"Excellon: a NUL", drill(excellon.arg("Excellon", R"(%DRILLPREFIX/\u0000.xln)", "")), noName},
      {"Excellon: offset", drill(excellon.arg("Excellon", "%DRILLPREFIX/x.xln", far.arg("-1000000"))),
       beyond("Excellon")},
      {"automatic drills: a library", drill(autodrills.arg("Auto Drill", "%N.lbr", "")),
       design("Auto Drill", "cam-demo.lbr")},
      {"automatic drills: two of one name",
       drill(autodrills.arg("A", "%DRILLPREFIX/x.xln", "") + "," + autodrills.arg("B", "%DRILLPREFIX/x.xln", "")),
       twice("d/x.xln")},
      {"automatic drills: a NUL", drill(autodrills.arg("Auto Drill", R"(%DRILLPREFIX/a\u0000.xln)", "")), noName},
      {"automatic drills: offset", drill(autodrills.arg("Auto Drill", "%DRILLPREFIX/x.xln", far.arg("1e308"))),
       beyond("Auto Drill")},
      {"DXF: the board", drawing(dxf.arg("Outline", "%N.%E")), design("Outline", "cam-demo.brd")},
      {"DXF: two of one name",
       drawing(dxf.arg("A", "%DRAWINGPREFIX/x.dxf") + "," + dxf.arg("B", "%DRAWINGPREFIX/x.dxf")), twice("m/x.dxf")},
      {"DXF: a NUL", drawing(dxf.arg("Outline", R"(%DRAWINGPREFIX/\u0000.dxf)")), noName},
      {"bill of materials: two of one name",
       assembly(bom.arg("A", "%ASSEMBLYPREFIX/b") + "," + bom.arg("B", "%ASSEMBLYPREFIX/b")), twice("a/b.txt")},
      {"bill of materials: a NUL", assembly(bom.arg("Bill of Material", R"(%ASSEMBLYPREFIX/b\u0000)")), noName},
      // Both sides into one file: the back would replace the front.
      {"pick and place: one name for both sides", assembly(placement.arg("Pick and Place", "%ASSEMBLYPREFIX/pnp")),
       twice("a/pnp.csv")},
      {"pick and place: two of one name",
       assembly(placement.arg("A", "%ASSEMBLYPREFIX/p_%BOARDSIDE") + "," +
                placement.arg("B", "%ASSEMBLYPREFIX/p_%BOARDSIDE")),
       twice("a/p_front.csv")},
      {"pick and place: a NUL", assembly(placement.arg("Pick and Place", R"(%ASSEMBLYPREFIX/\u0000%BOARDSIDE)")),
       noName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QJsonObject job = Template();
    QJsonParseError error;
    const QJsonDocument sections = QJsonDocument::fromJson(("[" + c.section + "]").toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    job.insert("outputs", sections.array());
    const cProcessResult run = Run(job, "board");
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    EXPECT_TRUE(run.standardError.contains(c.message)) << c.message.constData() << "\n" << Describe(arguments, run);
    EXPECT_EQ(ReadFileBytes(Path("board/cam-demo.brd")), board);
    EXPECT_EQ(ReadFileBytes(Path("board/cam-demo.sch")), schematic);
    EXPECT_EQ(FilesBelow(Path("board")), QStringList({"cam-demo.brd", "cam-demo.sch"}));
    // What a failed case wrote would be laid to the next.
    for (const QString& folder : {"a", "d", "g", "m"})
      QDir(Path("board/" + folder)).removeRecursively();
  }
}

// A board copy whose layer setup is the one given.
QString BoardWithSetup(const QString& folder, const QString& setup)
{
  QString text = output_test::CamDemoText();
  const QString original = QStringLiteral(R"x(<param name="layerSetup" value="(1*16)"/>)x");
  EXPECT_TRUE(text.contains(original));
  text.replace(original, QStringLiteral(R"x(<param name="layerSetup" value="%1"/>)x").arg(setup));
  const QString path = folder + "/cam-demo.brd";
  EXPECT_TRUE(WriteFileBytes(path, text.toUtf8()));
  return path;
}

// "autodrills" writes a file for each span of the layer setup and of the board's
// holes: pads and holes reach from 1 to 16 whatever the setup names, and none of them
// is left out of every file.
TEST_F(CamJobRun, AutomaticDrillsTakeEveryHoleWhateverTheLayerSetup)
{
  QString report;
  const std::unique_ptr<oDrawing> demo(output_test::LoadBoardText(output_test::CamDemoText(), &report));
  ASSERT_TRUE(demo) << qPrintable(report);
  const std::vector<tHole> holes = Holes(demo.get());
  ASSERT_EQ(holes.size(), 5u);
  // The template's plated drills go by span, its non-plated holes into a file of their
  // own: the mounting hole at 5, 5 is in that file alone, the via in the file of its span
  // (a blind one of layers 1 to 2 too), and every hole is in some file.
  const struct {
    const char* setup;
    const char* viaSpan;
    QStringList files;
    const char* viaFile;
  } cases[] = {
      {"1", "1-16", {"drill_1_16.xln", "drill_1_16_npth.xln"}, "drill_1_16.xln"},
      {"1*16", "1-16", {"drill_1_16.xln", "drill_1_16_npth.xln"}, "drill_1_16.xln"},
      {"(1*2)+(15*16)",
       "1-16",
       {"drill_15_16.xln", "drill_1_16.xln", "drill_1_16_npth.xln", "drill_1_2.xln"},
       "drill_1_16.xln"},
      {"(1*2)+(15*16)",
       "1-2",
       {"drill_15_16.xln", "drill_1_16.xln", "drill_1_16_npth.xln", "drill_1_2.xln"},
       "drill_1_2.xln"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " via " + c.viaSpan);
    const QString folder = Path(QStringLiteral("setup%1").arg(&c - cases));
    ASSERT_TRUE(QDir().mkpath(folder + "/out"));
    QJsonObject job = Template();
    QJsonArray sections;
    for (const QJsonValue& section : job.value("outputs").toArray())
      if (section.toObject().value("output_type").toString() == QLatin1String("drill"))
        sections.append(section);
    job.insert("outputs", sections);
    const QString board = BoardWithSetup(folder, QString::fromLatin1(c.setup));
    if (qstrcmp(c.viaSpan, "1-16") != 0) {
      QString text = QString::fromUtf8(ReadFileBytes(board));
      const QString via = QStringLiteral(R"(<via x="30" y="50" extent="1-16" drill="0.6"/>)");
      ASSERT_TRUE(text.contains(via));
      text.replace(via, QStringLiteral(R"(<via x="30" y="50" extent="%1" drill="0.6"/>)").arg(c.viaSpan));
      ASSERT_TRUE(WriteFileBytes(board, text.toUtf8()));
    }
    const cProcessResult run = Run(job, folder + "/out", board);
    EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
    EXPECT_FALSE(run.standardError.contains("no drill file takes")) << Describe(arguments, run);
    QStringList expected;
    for (const QString& file : c.files)
      expected << "CAMOutputs/DrillFiles/" + file;
    EXPECT_EQ(FilesBelow(folder + "/out"), expected);
    std::vector<tHole> read;
    for (const QString& file : expected) {
      QString messages;
      const auto flashes = output_test::ReadGerbvFlashes(Gerbv(), folder + "/out/" + file, &messages);
      const auto holeAt = [&flashes](double x, double y) {
        return std::any_of(flashes.begin(), flashes.end(), [&](const output_test::tGerbvFlash& flash) {
          return std::abs(flash.x - x) < 0.001 && std::abs(flash.y - y) < 0.001;
        });
      };
      EXPECT_EQ(holeAt(5, 5), file.endsWith("_npth.xln")) << qPrintable(file) << ": the mounting hole";
      EXPECT_EQ(holeAt(30, 50), file.endsWith(QLatin1Char('/') + QLatin1String(c.viaFile))) << qPrintable(file) << ": the via";
      for (const auto& flash : flashes)
        read.push_back({flash.x, flash.y, flash.diameter});
      // gerbv reads a file without a hole with a word of its own.
      if (!flashes.empty())
        EXPECT_EQ(messages, QString()) << qPrintable(file);
    }
    std::sort(read.begin(), read.end(), ByPlace);
    ASSERT_EQ(read.size(), holes.size());
    for (size_t i = 0; i < holes.size(); ++i) {
      EXPECT_NEAR(read[i].x, holes[i].x, 0.001);
      EXPECT_NEAR(read[i].y, holes[i].y, 0.001);
    }
  }

  // Files that leave holes out are written as asked, and the run says which are left.
  QJsonObject job = Template();
  job.insert("outputs", QJsonDocument::fromJson(R"([{"output_type": "drill", "filename_prefix": "d",
      "format_specifier": {"integer": 3, "decimal": 3}, "outputs": [{"type": "excellon", "name": "vias",
      "filename_format": "%DRILLPREFIX/vias.xln", "layers": {"from": 1, "to": 16},
      "drills": {"NPTH": false, "PTH": false, "VIA": true}}]}])")
                            .array());
  const cProcessResult run = Run(job);
  EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_EQ(FilesBelow(Path("out")), QStringList{"d/vias.xln"});
  EXPECT_TRUE(run.standardError.contains(
      "Warning: Holes of kind PTH between layers 1 and 16 that no drill file takes: 3.\n"))
      << Describe(arguments, run);
  EXPECT_TRUE(run.standardError.contains(
      "Warning: Holes of kind NPTH between layers 1 and 16 that no drill file takes: 1.\n"))
      << Describe(arguments, run);
  EXPECT_FALSE(run.standardError.contains("kind VIA")) << Describe(arguments, run);
}

// Each digit count in its range, the sum of both not one the Excellon writer takes:
// the drill section is refused as the job is read, and nothing is written.
TEST_F(CamJobRun, ADrillFormatTheExcellonWriterCannotTakeIsRefused)
{
  for (const auto& digits : {std::make_pair(6, 5), std::make_pair(0, 2)}) {
    SCOPED_TRACE(digits.first * 10 + digits.second);
    QJsonObject job = DemoJob(false);
    ChangeSection(job, "drill", [&](QJsonObject& section) {
      section.insert("format_specifier", QJsonObject{{"integer", digits.first}, {"decimal", digits.second}});
    });
    const cProcessResult run = Run(job);
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    EXPECT_TRUE(run.standardError.contains("Output precision of drills section is invalid"))
        << Describe(arguments, run);
    EXPECT_FALSE(run.standardError.contains("Excellon: Unsupported output format")) << Describe(arguments, run);
    EXPECT_EQ(FilesBelow(Path("out")), QStringList());
  }
}

// An item of an unknown type is left out, and the run says so; the others are written.
TEST_F(CamJobRun, AnUnknownAssemblyItemIsReportedAndTheOthersWritten)
{
  QJsonObject job = Template();
  job.insert("outputs", QJsonDocument::fromJson(R"([{"output_type": "assembly", "filename_prefix": "a",
      "outputs": [{"type": "gerber", "name": "g"}, {"type": "pick_and_place", "name": "p",
        "output_format": "txt", "filename_format": "%ASSEMBLYPREFIX/pnp_%BOARDSIDE"}]}])")
                            .array());
  const cProcessResult run = Run(job);
  EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_EQ(run.standardError, QByteArray("\nWarning: Invalid output type (gerber)\n")) << Describe(arguments, run);
  EXPECT_EQ(FilesBelow(Path("out")), QStringList({"a/pnp_back.txt", "a/pnp_front.txt"}));
}

// The words the checks take in any case mean what their lower case means: CSV is
// written as CSV into a file ending in .csv, a values list is a values list.
TEST_F(CamJobRun, WordsInUpperCaseMeanWhatTheirLowerCaseMeans)
{
  QJsonObject job = Template();
  job.insert("outputs", QJsonDocument::fromJson(R"([{"output_type": "assembly", "filename_prefix": "a",
      "outputs": [{"type": "pick_and_place", "name": "p", "output_format": "CSV",
        "filename_format": "%ASSEMBLYPREFIX/pnp_%BOARDSIDE"},
      {"type": "bom", "name": "b", "list_type": "VALUES", "list_attribute": false, "output_format": "CSV",
        "filename_format": "%ASSEMBLYPREFIX/bom"}]}])")
                            .array());
  const cProcessResult run = Run(job);
  EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
  EXPECT_EQ(FilesBelow(Path("out")), QStringList({"a/bom.csv", "a/pnp_back.csv", "a/pnp_front.csv"}));
  const QString front = QString::fromLocal8Bit(ReadFileBytes(Path("out/a/pnp_front.csv")));
  EXPECT_TRUE(front.startsWith("Name, X (mm), Y (mm), Rotation (deg), Value, Package\r\nR1, ")) << qPrintable(front);
  EXPECT_FALSE(front.contains('\t')) << qPrintable(front);
  const QString bom = QString::fromLocal8Bit(ReadFileBytes(Path("out/a/bom.csv")));
  EXPECT_TRUE(bom.startsWith("\"Qty\";\"Value\";")) << qPrintable(bom);
  EXPECT_FALSE(bom.contains("Partlist exported")) << qPrintable(bom);
}

// A description with the characters that end a Gerber statement, in both forms of
// the attributes: gerbv reads the whole file without a complaint.
TEST_F(CamJobRun, AFreeDescriptionKeepsTheGerberFileWellFormed)
{
  for (const char* version : {"X2", "RS274X_X2COMMENTS"}) {
    SCOPED_TRACE(version);
    QJsonObject job = Template();
    job.insert("outputs", QJsonDocument::fromJson(QStringLiteral(R"([{"output_type": "gerber",
        "filename_prefix": "g", "version": "%1", "format_specifier": {"integer": 3, "decimal": 4},
        "generate_job_file": false, "outputs": [{"name": "Glue", "polarity": "positive", "layers": [1],
        "config": {"file_function": "other", "description": "Glue*dots 50%"},
        "filename_format": "%PREFIX/glue.gbr"}]}])")
                                                      .arg(QLatin1String(version))
                                                      .toUtf8())
                              .array());
    const cProcessResult run = Run(job);
    EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
    const QString path = Path("out/g/glue.gbr");
    const QByteArray text = ReadFileBytes(path);
    EXPECT_TRUE(text.contains("%TF.FileFunction,Other,Gluedots 50*")) << text.constData();
    EXPECT_FALSE(text.contains("Glue*dots")) << text.constData();
    QString messages;
    output_test::ReadGerbvFlashes(Gerbv(), path, &messages);
    EXPECT_EQ(messages, QString());
    EXPECT_EQ(CheckImage(path), QString());
  }
}

// The bill of materials' user program walks the schematic beside the board.
TEST_F(CamJobRun, TheTemplateJobWithItsBillOfMaterialsListsTheParts)
{
  const cProcessResult run = Run(DemoJob(true));
  ASSERT_EQ(run.exitCode, 0) << Describe(arguments, run);
  // The files are the run's output: the user program that lists the parts prints no
  // progress of its own.
  EXPECT_EQ(run.standardOutput, QByteArray()) << Describe(arguments, run);
  EXPECT_EQ(run.standardError, QByteArray()) << Describe(arguments, run);
  const QString bom = QString::fromLocal8Bit(ReadFileBytes(Path("out/CAMOutputs/Assembly/cam-demo.txt")));
  for (const char* part : {"R1", "C10", "J1"})
    EXPECT_TRUE(bom.contains(QLatin1String(part))) << part << "\n" << qPrintable(bom);
}

// The run in process, where the jobs need boards the demonstration board is not.
TEST(CamJobRunInProcess, SharedFilesAreRefusedBeforeWritingAndFailedBuildsAreErrors)
{
  auto loaded = BuilderTest::SetupBoard(QStringLiteral("((1*2)+(15*16))"));
  ASSERT_TRUE(loaded.drawing);
  const QJsonObject header = Template();
  const auto job = [&](const QString& sections) {
    QJsonObject changed = header;
    changed.insert("outputs", QJsonDocument::fromJson(("[" + sections + "]").toUtf8()).array());
    return changed;
  };
  const QString drill = QStringLiteral(R"({"output_type": "drill", "filename_prefix": "d",
      "format_specifier": {"integer": 3, "decimal": 3}, "outputs": [{"type": "autodrills", "name": "a",
      "filename_format": "%1"}]})");
  const QString placement = QStringLiteral(R"({"output_type": "assembly", "filename_prefix": "a",
      "outputs": [{"type": "pick_and_place", "name": "p", "output_format": "csv", "filename_format": "%1"}]})");
  const QString drawing = QStringLiteral(R"({"output_type": "drawing", "filename_prefix": "m",
      "outputs": [{"type": "DXF", "name": "bad", "filename_format": "%DRAWINGPREFIX/bad.dxf"}]})");
  const struct {
    const char* what;
    QString sections;
    int exitCode;
    QStringList errors;  // placeholders: %1 the output folder
    QStringList files;
  } cases[] = {
      // One file per span of the layer setup.
      {"spans named apart", drill.arg("%DRILLPREFIX/drill_%FROM_%TO.xln"), 0, {},
       {"d/drill_1_2.xln", "d/drill_15_16.xln", "d/drill_1_16.xln"}},
      {"spans in one file", drill.arg("%DRILLPREFIX/drills.xln"), 2,
       {"Several outputs of the job write the file '%1/d/drills.xln'."}, {}},
      // One list for both sides would keep only the back.
      {"both sides in one list", placement.arg("pnp"), 2, {"Several outputs of the job write the file '%1/pnp.csv'."}, {}},
      // Checked without the key it needs to build: the other outputs still run.
      {"drawing that cannot be built", drawing + "," + placement.arg("pnp_%BOARDSIDE"), 2,
       {"Dxf signals_on_individual_layers attribute should be a boolean"}, {"pnp_back.csv", "pnp_front.csv"}},
  };
  for (const auto& c : cases) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    cMessageAnswers answers;
    QStringList errors;
    EXPECT_EQ(Application::RunCamJob(job(c.sections), loaded.drawing.get(), out.path(), errors), c.exitCode)
        << c.what;
    QStringList expected;
    for (const QString& error : c.errors)
      expected << QString(error).replace("%1", QDir::toNativeSeparators(QDir::cleanPath(out.path())));
    EXPECT_EQ(errors, expected) << c.what;
    QStringList files = c.files;
    files.sort();
    EXPECT_EQ(FilesBelow(out.path()), files) << c.what;
    EXPECT_TRUE(answers.Texts().isEmpty()) << c.what << qPrintable(answers.Texts().join('|'));
  }
}

// An exporter that reports an error makes the run fail, and the runner goes on.
TEST(CamJobRunInProcess, AnErrorShownWhileTheExportersRunIsAFailure)
{
  auto loaded = BuilderTest::SetupBoard(QStringLiteral("(1*16)"));
  ASSERT_TRUE(loaded.drawing);
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  ASSERT_TRUE(WriteFileBytes(out.filePath("a"), "a file where a folder belongs"));
  QJsonObject job = Template();
  job.insert("outputs", QJsonDocument::fromJson(R"([{"output_type": "assembly", "filename_prefix": "a",
      "outputs": [{"type": "pick_and_place", "name": "p", "output_format": "txt",
        "filename_format": "%ASSEMBLYPREFIX/pnp_%BOARDSIDE"}]},
    {"output_type": "drawing", "filename_prefix": "m", "outputs": [{"type": "DXF", "name": "d",
      "filename_format": "%DRAWINGPREFIX/d.dxf", "signals_on_individual_layers": true}]}])")
                            .array());
  cMessageAnswers answers;
  QStringList errors;
  EXPECT_EQ(Application::RunCamJob(job, loaded.drawing.get(), out.path(), errors), 2);
  // The texts were shown; the list holds only the parsers' own.
  EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('|'));
  // The file layer's own complaint, then the exporter's, for each side.
  const QStringList texts = answers.Texts();
  EXPECT_EQ(texts.filter(QStringLiteral("Cannot write Pick and Place output.")).size(), 2) << qPrintable(texts.join('|'));
  EXPECT_TRUE(QFileInfo(out.filePath("m/d.dxf")).isFile());
}

namespace CamJobRunTest {

// A job's run on one board, timed beside the board's load and pour calculation.
struct tJobRecord {
  double loadMs = 0;
  double pourMs = 0;
  double jobMs = 0;
  QStringList exporterTimes;
  double gerberMs = 0;
  double dxfMs = 0;
  QStringList sizes;
  qint64 bytes = 0;
  // FNV-1a over the files that the job writes, each without its lines of creation date.
  uint64_t hash = 0;
  int messages = 0;
};

// The file's text without the lines that carry the time of writing: the creation dates
// of Gerber, Excellon and job files, and the value of a DXF header's $TDCREATE.
QByteArray WithoutCreationDates(const QByteArray& bytes)
{
  const QList<QByteArray> lines = bytes.split('\n');
  QList<QByteArray> kept;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].contains("CreationDate"))
      continue;
    kept << lines[i];
    if (lines[i] == "$TDCREATE" && i + 2 < lines.size()) {
      kept << lines[i + 1];
      i += 2;
    }
  }
  return kept.join('\n');
}

// The job of the text on the board, writing into the folder: its exporters in the runner
// and the folders of their files made, as a run of the job begins.
void SetUpJob(cCamJob& job, cCamExporterRunner& runner, oDrawing* board, const QString& folder,
              const QJsonObject& jobText)
{
  job.SetBoard(board);
  job.SetOutputDirectory(folder);
  EXPECT_TRUE(job.Parse(jobText));
  for (const auto& output : job.GetOutputParsers())
    runner.AddExporters(output->CreateExporters());
  for (const QString& file : runner.GetOutputFiles())
    EnsureOutputDirectory(file);
}

tJobRecord RunJobTimed(const QString& boardText, const QJsonObject& jobText)
{
  tJobRecord record;
  QTemporaryDir work;
  EXPECT_TRUE(work.isValid());
  const QString boardPath = work.filePath("board.brd");
  EXPECT_TRUE(WriteFileBytes(boardPath, boardText.toUtf8()));
  QElapsedTimer timer;
  {
    // The load and the pour calculation alone, on a board of their own.
    timer.start();
    const std::unique_ptr<oDrawing> board(Application::OpenDrawingFile(boardPath, 1, 0));
    record.loadMs = timer.nsecsElapsed() / 1e6;
    EXPECT_TRUE(board && board->GetBoard());
    if (!board || !board->GetBoard())
      return record;
    timer.restart();
    EXPECT_TRUE(board->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation));
    record.pourMs = timer.nsecsElapsed() / 1e6;
  }
  const std::unique_ptr<oDrawing> board(Application::OpenDrawingFile(boardPath, 1, 0));
  EXPECT_TRUE(board);
  if (!board)
    return record;
  cMessageAnswers answers;
  QElapsedTimer whole;
  whole.start();
  // As the console's run does, from the job's check to its last file.
  const cKeptDrillsScope keptDrills;
  cCamJob job;
  cCamExporterRunner runner;
  SetUpJob(job, runner, board.get(), work.filePath("out"), jobText);
  // As the runner does, with each exporter timed by itself.
  const cKeptPoursScope keptPours;
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters;
  for (const auto& output : job.GetOutputParsers())
    for (const auto& exporter : output->CreateExporters())
      if (exporter) {
        exporter->SetOutputFileName();
        exporters.push_back(exporter);
      }
  // What each begins before the pours counts as its own.
  std::vector<double> begunMs;
  for (const auto& exporter : exporters) {
    timer.restart();
    exporter->BeginBeforePours();
    begunMs.push_back(timer.nsecsElapsed() / 1e6);
  }
  for (size_t i = 0; i < exporters.size(); ++i) {
    const auto& exporter = exporters[i];
    timer.restart();
    exporter->Export();
    // The mangled name without its length digits.
    const QString kind = QString::fromLatin1(typeid(*exporter).name()).remove(QRegularExpression("^\\d+"));
    const double ms = timer.nsecsElapsed() / 1e6 + begunMs[i];
    record.exporterTimes << (begunMs[i] >= 0.05 ? QStringLiteral("%1 %2 ms (begun before the pours %3 ms)")
                                                      .arg(kind)
                                                      .arg(ms, 0, 'f', 1)
                                                      .arg(begunMs[i], 0, 'f', 1)
                                                : QStringLiteral("%1 %2 ms").arg(kind).arg(ms, 0, 'f', 1));
    if (kind.contains(QLatin1String("Gerber")))
      record.gerberMs += ms;
    else if (kind.contains(QLatin1String("Dxf")))
      record.dxfMs += ms;
  }
  record.jobMs = whole.nsecsElapsed() / 1e6;
  record.messages = int(answers.Texts().size());
  QByteArray all;
  for (const QString& file : FilesBelow(work.filePath("out"))) {
    const QByteArray bytes = ReadFileBytes(work.filePath("out/" + file));
    record.bytes += bytes.size();
    const QByteArray kept = WithoutCreationDates(bytes);
    record.sizes << QStringLiteral("%1 %2 (%3)")
                        .arg(QFileInfo(file).fileName())
                        .arg(bytes.size())
                        .arg(HashText(QString::fromLatin1(kept)) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0'));
    all += file.toUtf8() + '\n' + kept;
  }
  record.hash = HashText(QString::fromUtf8(all));
  return record;
}

void PrintJobRecord(const char* what, const tJobRecord& record)
{
  const double reference = record.loadMs + record.pourMs;
  std::printf("%s: load %.1f ms, pour calculation %.1f ms; job %.1f ms = %.2f x (load + pours) | %s\n", what,
              record.loadMs, record.pourMs, record.jobMs, record.jobMs / std::max(reference, 1e-3),
              qPrintable(record.exporterTimes.join(", ")));
  std::printf("  %d files, %lld bytes, %d messages, hash without creation dates %016llx\n  sizes (and hashes): %s\n",
              int(record.sizes.size()), static_cast<long long>(record.bytes), record.messages,
              static_cast<unsigned long long>(record.hash), qPrintable(record.sizes.join(", ")));
}

// The job that a board house asks for: the copper, the top mask and silk screen and the
// profile as Gerber files with the job file, one Excellon file and pick and place.
QJsonObject AcceptanceJob()
{
  QJsonObject job = Template();
  ChangeSection(job, "gerber", [](QJsonObject& section) {
    section.insert("version", "X2");
    QJsonArray kept;
    for (const QJsonValue& item : section.value("outputs").toArray()) {
      // The template's profile output has no name; its file function tells it.
      const QJsonObject output = item.toObject();
      const QString name = output.value("name").toString();
      const bool profile = output.value("config").toObject().value("file_function").toString() == "Profile";
      if (name == "Top Copper" || name == "Bottom Copper" || name == "Soldermask Top" || name == "Silkscreen Top" ||
          profile)
        kept.append(item);
    }
    section.insert("outputs", kept);
  });
  ChangeSection(job, "drill", [](QJsonObject& section) { section.insert("outputs", QJsonArray{Excellon}); });
  ChangeSection(job, "assembly", [](QJsonObject& section) {
    QJsonArray items;
    for (const QJsonValue& item : section.value("outputs").toArray())
      if (item.toObject().value("type").toString() == QLatin1String("pick_and_place"))
        items.append(item);
    section.insert("outputs", items);
  });
  return job;
}

// What the Gerber writer's regions cost in Clipper alone: as the writer once found them,
// one offset of each pour's fill by half its width (timed with the even-odd pass before
// it, and that pass apart) and one union of them all; and as it finds them now, ring by
// ring and united only where pours meet, on one thread and on the run's threads.
struct tRegionPasses {
  double simplifyMs = 0;
  double offsetMs = 0;
  double unionMs = 0;
  double byRingMs = 0;
  double byRingUniteMs = 0;
  double threadedMs = 0;
  int threads = 1;
  double TotalMs() const { return offsetMs + unionMs; }
  double ByRingMs() const { return byRingMs + byRingUniteMs; }
};

tRegionPasses RegionPassesMs(const QString& boardText)
{
  tRegionPasses passes;
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("board.brd"), boardText, &report));
  EXPECT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  if (!drawing || !drawing->GetBoard())
    return passes;
  EXPECT_TRUE(drawing->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation));
  std::vector<std::pair<const cContour*, int>> fills;
  ForEachObject(drawing->GetBoard()->GetSignals(), [&](oAny* signal) {
    ForEachObject(signal->ToSignal()->GetChildren(), [&](oAny* child) {
      const oPolygon* polygon = child->ToPolygon();
      const cContour* fill = polygon ? polygon->GetCalculatedData() : nullptr;
      if (fill && !fill->IsTerminator())
        fills.emplace_back(fill, std::max(polygon->width, 319));
    });
  });
  QElapsedTimer timer;
  for (const auto& [fill, width] : fills) {
    ClipperLib::Paths rings = FillRings(fill);
    timer.start();
    ClipperLib::SimplifyPolygons(rings, ClipperLib::pftEvenOdd);
    passes.simplifyMs += timer.nsecsElapsed() / 1e6;
  }
  ClipperLib::Clipper united;
  for (const auto& [fill, width] : fills) {
    timer.start();
    const ClipperLib::Paths area = PenCoveredArea(fill, width, 320);
    passes.offsetMs += timer.nsecsElapsed() / 1e6;
    united.AddPaths(area, ClipperLib::ptSubject, true);
  }
  timer.start();
  ClipperLib::Paths regions;
  united.Execute(ClipperLib::ctUnion, regions, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  passes.unionMs = timer.nsecsElapsed() / 1e6;
  EXPECT_FALSE(regions.empty());

  std::vector<ClipperLib::Paths> rings;
  for (const auto& [fill, width] : fills)
    rings.push_back(FillRings(fill));
  std::vector<tPourArea> areas(fills.size());
  timer.start();
  for (size_t i = 0; i < fills.size(); ++i)
    areas[i] = PourAreaByRing(rings[i], fills[i].second, 320);
  passes.byRingMs = timer.nsecsElapsed() / 1e6;
  const int threads = CamWorkerThreads();
  SetCamWorkerThreads(1);
  timer.start();
  const ClipperLib::Paths alone = UnitePourAreas(areas);
  passes.byRingUniteMs = timer.nsecsElapsed() / 1e6;
  SetCamWorkerThreads(threads);
  passes.threads = threads;
  timer.start();
  std::vector<tPourArea> threaded(fills.size());
  RunCamWork(fills.size(), [&](size_t i) { threaded[i] = PourAreaByRing(rings[i], fills[i].second, 320); });
  const ClipperLib::Paths together = UnitePourAreas(threaded);
  passes.threadedMs = timer.nsecsElapsed() / 1e6;
  EXPECT_TRUE(alone == together);
  return passes;
}

void PrintRegionPasses(const tJobRecord& record, const tRegionPasses& passes)
{
  const double reference = std::max(record.loadMs + record.pourMs, 1e-3);
  std::printf("  the regions' Clipper passes: as one offset of each pour and one union %.1f ms = %.2f x (load + pours)\n"
              "    (the offsets %.1f ms = %.2f x, of them the even-odd pass before them %.1f ms; the union %.1f ms"
              " = %.2f x);\n"
              "    ring by ring, united where pours meet, as the job does: %.1f ms = %.2f x on one thread (of it the"
              " union %.1f ms), %.1f ms = %.2f x on %d threads, %.0f %% of the job\n",
              passes.TotalMs(), passes.TotalMs() / reference, passes.offsetMs, passes.offsetMs / reference,
              passes.simplifyMs, passes.unionMs, passes.unionMs / reference, passes.ByRingMs(),
              passes.ByRingMs() / reference, passes.byRingUniteMs, passes.threadedMs, passes.threadedMs / reference,
              passes.threads, 100 * passes.threadedMs / std::max(record.jobMs, 1e-3));
}

} // namespace CamJobRunTest

// The 2,000-element seeded board with the whole template job, then the regular boards of
// 2,000 and 10,000 elements with the acceptance job side by side, each timed beside the
// load and the pour calculation of its board in the same run; the regular boards first
// with every pour walking the whole board, for the reference, then passing over what
// lies apart from it, with the share of the regions' Clipper passes.
TEST(CamJobRunBenchmark, DISABLED_TemplateJobOnTheSeededBoard)
{
  using namespace CamJobRunTest;
  // A single pour calculation on a shared machine reads up to a third slower or faster
  // from one run to the next, so the seeded board is timed in five rounds, each its
  // reference beside its job, and the middle ratio is the figure.
  const QString seededText = MakeSeededBoardText(1, 2000, 8);
  std::vector<double> ratios;
  uint64_t firstHash = 0;
  for (int round = 1; round <= 5; ++round) {
    const tJobRecord seeded = RunJobTimed(seededText, DemoJob(false));
    std::printf("round %d: ", round);
    PrintJobRecord("seeded board, 2000 elements, template job", seeded);
    std::printf("  the DXF %.1f ms = %.2f x the Gerber export (%.1f ms, with the pour calculation it starts with)\n",
                seeded.dxfMs, seeded.dxfMs / std::max(seeded.gerberMs, 1e-3), seeded.gerberMs);
    ratios.push_back(seeded.jobMs / std::max(seeded.loadMs + seeded.pourMs, 1e-3));
    if (round == 1)
      firstHash = seeded.hash;
    EXPECT_EQ(seeded.hash, firstHash);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("seeded board, template job: the middle of five rounds %.2f x (load + pours), the rounds %.2f to %.2f x\n",
              ratios[2], ratios.front(), ratios.back());
  const QString smallText = MakeGridBoardText(2000), largeText = MakeGridBoardText(10000);
  uint64_t hashes[2][2] = {};
  double tenThousandRatio = 0;
  for (const bool passing : {false, true}) {
    SetPourWalkMemoryUse(passing);
    const tJobRecord small = RunJobTimed(smallText, AcceptanceJob());
    const tJobRecord large = RunJobTimed(largeText, AcceptanceJob());
    std::printf("%s\n", passing ? "pours passing over what lies apart:" : "every pour walking the whole board:");
    PrintJobRecord("grid board, 2000 elements, acceptance job", small);
    if (passing)
      PrintRegionPasses(small, RegionPassesMs(smallText));
    PrintJobRecord("grid board, 10000 elements, acceptance job", large);
    if (passing) {
      PrintRegionPasses(large, RegionPassesMs(largeText));
      // The same job with its pure computation on the calling thread alone.
      const int threads = CamWorkerThreads();
      SetCamWorkerThreads(1);
      const tJobRecord alone = RunJobTimed(largeText, AcceptanceJob());
      SetCamWorkerThreads(0);
      std::printf("  on one thread instead of %d: ", threads);
      PrintJobRecord("grid board, 10000 elements, acceptance job", alone);
      EXPECT_EQ(alone.hash, large.hash);
    }
    std::printf("10000 against 2000 elements: job %.2f x, load + pours %.2f x\n", large.jobMs / small.jobMs,
                (large.loadMs + large.pourMs) / (small.loadMs + small.pourMs));
    // Five Gerber layers, the job file, the drills and the placement list.
    for (const tJobRecord* record : {&small, &large})
      EXPECT_EQ(record->sizes.filter(QRegularExpression("\\.gbr ")).size(), 5) << qPrintable(record->sizes.join(", "));
    hashes[passing][0] = small.hash;
    hashes[passing][1] = large.hash;
    if (passing)
      tenThousandRatio = large.jobMs / std::max(large.loadMs + large.pourMs, 1e-3);
  }
  EXPECT_EQ(hashes[1][0], hashes[0][0]);
  EXPECT_EQ(hashes[1][1], hashes[0][1]);
  // The figure the speed goal names, apart from the references above that read alike.
  std::printf("goal's figure: the 10000-element acceptance job with pours passing over what lies apart %.2f x "
              "(load + pours)\n",
              tenThousandRatio);
}

// ---- What a fab receives stays the same
//
// The files a job wrote on the program before its regions were computed apart for each
// ring and on several threads are kept, packed by xz, under data/camjob_reference: each
// Gerber layer file whole, every other file as the SHA-256 of its bytes. A run today
// must give every other file byte for byte, and each Gerber layer file the same header,
// apertures, flashes and draws byte for byte with regions of the same coverage: the
// region outlines may start elsewhere and come in another order, nothing else.

namespace CamJobRunTest {

struct tReferenceFile {
  QString name;
  // 'G' for a Gerber layer file kept whole, 'H' for the SHA-256 of another file.
  char kind = 'H';
  QByteArray bytes;
};

QString ReferencePath(const QString& job)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/application/data/camjob_reference/") + job + QStringLiteral(".bin.xz");
}

// The bytes through xz, packing or unpacking; empty when xz fails.
QByteArray ThroughXz(const QByteArray& bytes, const QStringList& arguments)
{
  QProcess xz;
  xz.start(QStringLiteral("xz"), arguments);
  EXPECT_TRUE(xz.waitForStarted(10000)) << "xz is missing: run scripts/install-deps.sh";
  xz.write(bytes);
  xz.closeWriteChannel();
  EXPECT_TRUE(xz.waitForFinished(120000));
  const QByteArray out = xz.readAllStandardOutput();
  EXPECT_EQ(xz.exitCode(), 0) << xz.readAllStandardError().toStdString();
  return xz.exitCode() == 0 ? out : QByteArray();
}

bool IsGerberLayer(const QString& name)
{
  return name.endsWith(QLatin1String(".gbr"));
}

// The files of a job's run in process on the board, by name below the output folder,
// each without its lines of creation date; with the fill rings of the signals' polygons
// after the run, in the board's order, when asked. Unless begun, the exporters run one
// after the other within the run's scopes without beginning anything before the pours.
std::map<QString, QByteArray> RunJobFiles(const QString& boardText, const QJsonObject& jobText,
                                          std::vector<ClipperLib::Paths>* fills = nullptr, bool begun = true)
{
  std::map<QString, QByteArray> files;
  QTemporaryDir work;
  EXPECT_TRUE(work.isValid());
  const QString boardPath = work.filePath("board.brd");
  EXPECT_TRUE(WriteFileBytes(boardPath, boardText.toUtf8()));
  const std::unique_ptr<oDrawing> board(Application::OpenDrawingFile(boardPath, 1, 0));
  EXPECT_TRUE(board && board->GetBoard());
  if (!board || !board->GetBoard())
    return files;
  cMessageAnswers answers;
  cCamJob job;
  cCamExporterRunner runner;
  SetUpJob(job, runner, board.get(), work.filePath("out"), jobText);
  if (begun) {
    runner.Run();
  } else {
    const cKeptPoursScope keptPours;
    const cKeptDrillsScope keptDrills;
    for (const auto& output : job.GetOutputParsers())
      for (const auto& exporter : output->CreateExporters())
        if (exporter) {
          exporter->SetOutputFileName();
          exporter->Export();
        }
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
  for (const QString& file : FilesBelow(work.filePath("out")))
    files[file] = WithoutCreationDates(ReadFileBytes(work.filePath("out/" + file)));
  if (fills)
    ForEachObject(board->GetBoard()->GetSignals(), [&](oAny* signal) {
      ForEachObject(signal->ToSignal()->GetChildren(), [&](oAny* child) {
        if (const oPolygon* polygon = child->ToPolygon())
          fills->push_back(FillRings(polygon->GetCalculatedData()));
      });
    });
  return files;
}

QByteArray Sha256(const QByteArray& bytes)
{
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::vector<tReferenceFile> ReferenceOf(const std::map<QString, QByteArray>& files)
{
  std::vector<tReferenceFile> reference;
  for (const auto& [name, bytes] : files)
    reference.push_back(IsGerberLayer(name) ? tReferenceFile{name, 'G', bytes} : tReferenceFile{name, 'H', Sha256(bytes)});
  return reference;
}

QByteArray PackReference(const std::vector<tReferenceFile>& reference)
{
  QByteArray packed;
  QDataStream out(&packed, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_5_15);
  out << quint32(reference.size());
  for (const tReferenceFile& file : reference)
    out << file.name << qint8(file.kind) << file.bytes;
  return ThroughXz(packed, {"-9e", "-c"});
}

std::vector<tReferenceFile> UnpackReference(const QByteArray& compressed)
{
  std::vector<tReferenceFile> reference;
  const QByteArray packed = ThroughXz(compressed, {"-d", "-c"});
  QDataStream in(packed);
  in.setVersion(QDataStream::Qt_5_15);
  quint32 count = 0;
  in >> count;
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    tReferenceFile file;
    qint8 kind = 0;
    in >> file.name >> kind >> file.bytes;
    file.kind = char(kind);
    reference.push_back(file);
  }
  EXPECT_EQ(in.status(), QDataStream::Ok);
  return reference;
}

// A Gerber layer file cut in three: what comes before its region block (header and
// aperture definitions), the region block, and what follows (flashes, draws, the end).
struct tGerberParts {
  QByteArray before;
  QList<QByteArray> regionLines;
  QByteArray after;
};

tGerberParts SplitGerber(const QByteArray& text)
{
  tGerberParts parts;
  const QList<QByteArray> lines = text.split('\n');
  int i = 0;
  // The header and the aperture list end at the empty line before the regions.
  while (i < lines.size() && !lines[i].isEmpty())
    parts.before += lines[i++] + '\n';
  if (i < lines.size())
    parts.before += lines[i++] + '\n';
  // Whole region statements, each perhaps in a clear layer of its own.
  static const QRegularExpression coordinate(QStringLiteral("^X-?\\d+Y-?\\d+D0[12]\\*$"));
  while (i < lines.size()) {
    int j = i;
    const bool clear = lines[j] == "%LPC*%";
    if (clear)
      ++j;
    if (j >= lines.size() || lines[j] != "G36*")
      break;
    ++j;
    while (j < lines.size() && coordinate.match(QString::fromLatin1(lines[j])).hasMatch())
      ++j;
    if (j >= lines.size() || lines[j] != "G37*")
      break;
    ++j;
    if (clear) {
      if (j >= lines.size() || lines[j] != "%LPD*%")
        break;
      ++j;
    }
    for (int k = i; k < j; ++k)
      parts.regionLines << lines[k];
    i = j;
  }
  // An empty block is one empty line of its own.
  if (parts.regionLines.isEmpty() && i < lines.size() && lines[i].isEmpty())
    parts.before += lines[i++] + '\n';
  for (; i < lines.size(); ++i)
    parts.after += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  return parts;
}

// The regions of a block as one set under the positive rule: a dark region adds to the
// winding, a clear one takes from it. Equal to the file's picture where each clear region
// lies on dark ones before it, which the pictures of both files check.
ClipperLib::Paths RegionSet(const QList<QByteArray>& lines)
{
  ClipperLib::Paths paths;
  bool clear = false;
  ClipperLib::Path path;
  for (const QByteArray& line : lines) {
    if (line == "%LPC*%") {
      clear = true;
    } else if (line == "%LPD*%") {
      clear = false;
    } else if (line == "G36*") {
      path.clear();
    } else if (line == "G37*") {
      if (path.size() > 1 && path.front() == path.back())
        path.pop_back();
      if (ClipperLib::Orientation(path) == clear)
        ClipperLib::ReversePath(path);
      paths.push_back(path);
    } else {
      const int y = line.indexOf('Y'), d = line.indexOf('D');
      path.emplace_back(line.mid(1, y - 1).toLongLong(), line.mid(y + 1, d - y - 1).toLongLong());
    }
  }
  ClipperLib::Paths set;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  clipper.Execute(ClipperLib::ctUnion, set, ClipperLib::pftPositive, ClipperLib::pftPositive);
  return set;
}

double AreaOf(const ClipperLib::Paths& set)
{
  double area = 0;
  for (const ClipperLib::Path& path : set)
    area += ClipperLib::Area(path);
  return area;
}

// The smallest box, in file units, about every coordinate of the file.
QRect CoordinateBox(const QByteArray& text)
{
  static const QRegularExpression coordinate(QStringLiteral("X(-?\\d+)Y(-?\\d+)"));
  qint64 minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
  auto match = coordinate.globalMatch(QString::fromLatin1(text));
  while (match.hasNext()) {
    const QRegularExpressionMatch m = match.next();
    const qint64 x = m.captured(1).toLongLong(), y = m.captured(2).toLongLong();
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return minX > maxX ? QRect() : QRect(QPoint(int(minX), int(minY)), QPoint(int(maxX), int(maxY)));
}

// File units per inch, from the unit and the format statement.
double UnitsPerInch(const QByteArray& text)
{
  static const QRegularExpression format(QStringLiteral("%FSLAX(\\d)(\\d)Y"));
  const QRegularExpressionMatch m = format.match(QString::fromLatin1(text));
  const double perUnit = std::pow(10.0, m.hasMatch() ? m.captured(2).toInt() : 6);
  return text.contains("%MOIN*%") ? perUnit : perUnit * 25.4;
}

// gerbv's messages without blank lines and its notes on the X2 attributes it does not
// know, as output_test::RunGerbv gives them.
QString GerbvMessages(QProcess& process)
{
  QStringList messages;
  for (const QString& line : QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty() || line.contains(QStringLiteral("Unknown RS-274X extension found %TF%")))
      continue;
    messages << line;
  }
  return messages.join(QLatin1Char('\n'));
}

// The count of pixels that differ between gerbv's pictures of the two files at 2,000
// dots per inch, tile by tile over the box (in file units) where their regions lie:
// elsewhere the files draw the same. A few gerbv runs go at once; their messages go to
// the list.
qint64 DifferingPixels(const QString& oldPath, const QString& newPath, const QByteArray& oldText, const QRect& box,
                       QStringList& messages)
{
  const double perInch = UnitsPerInch(oldText);
  if (box.isNull())
    return 0;
  constexpr double tile = 2, dpi = 2000;
  // A margin of a few millimetres takes in the pen about the outermost points.
  const double left = box.left() / perInch - 0.2, bottom = box.top() / perInch - 0.2;
  const double right = box.right() / perInch + 0.2, top = box.bottom() / perInch + 0.2;
  std::vector<std::pair<double, double>> origins;
  for (double y = bottom; y < top; y += tile)
    for (double x = left; x < right; x += tile)
      origins.emplace_back(x, y);
  QTemporaryDir pictures;
  EXPECT_TRUE(pictures.isValid());
  qint64 differing = 0;
  constexpr size_t atOnce = 3;
  for (size_t first = 0; first < origins.size(); first += atOnce) {
    const size_t end = std::min(origins.size(), first + atOnce);
    std::vector<std::unique_ptr<QProcess>> runs;
    QStringList pngs;
    for (size_t t = first; t < end; ++t) {
      for (const QString& path : {oldPath, newPath}) {
        const QString png = pictures.filePath(QStringLiteral("%1-%2.png").arg(t).arg(runs.size() % 2));
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::MergedChannels);
        run->start(Gerbv(), {"-x", "png", "-B", "0", "-D", QString::number(dpi), "-O",
                             QStringLiteral("%1x%2").arg(origins[t].first).arg(origins[t].second), "-W",
                             QStringLiteral("%1x%1").arg(tile), "-b", "#000000", "-f", "#FFFFFFFF", "-o", png, path});
        pngs << png;
        runs.push_back(std::move(run));
      }
    }
    for (size_t r = 0; r < runs.size(); ++r) {
      EXPECT_TRUE(runs[r]->waitForFinished(120000));
      const QString said = GerbvMessages(*runs[r]);
      if (!said.isEmpty())
        messages << QFileInfo(r % 2 == 0 ? oldPath : newPath).fileName() + ": " + said;
    }
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
      const QImage was = QImage(pngs[int(r)]).convertToFormat(QImage::Format_RGB32);
      const QImage is = QImage(pngs[int(r + 1)]).convertToFormat(QImage::Format_RGB32);
      QFile::remove(pngs[int(r)]);
      QFile::remove(pngs[int(r + 1)]);
      EXPECT_FALSE(was.isNull());
      EXPECT_EQ(was.size(), is.size());
      if (was.isNull() || was.size() != is.size())
        return -1;
      for (int row = 0; row < was.height(); ++row) {
        const QRgb* a = reinterpret_cast<const QRgb*>(was.constScanLine(row));
        const QRgb* b = reinterpret_cast<const QRgb*>(is.constScanLine(row));
        for (int column = 0; column < was.width(); ++column)
          differing += a[column] != b[column];
      }
    }
  }
  return differing;
}

struct tReferenceJob {
  const char* name;
  std::function<QString()> board;
  std::function<QJsonObject()> job;
};

const std::vector<tReferenceJob>& ReferenceJobs()
{
  static const std::vector<tReferenceJob> jobs{
      {"seeded_template_job", [] { return MakeSeededBoardText(1, 2000, 8); }, [] { return DemoJob(false); }},
      {"grid2000_acceptance_job", [] { return MakeGridBoardText(2000); }, AcceptanceJob},
  };
  return jobs;
}

} // namespace CamJobRunTest

// Writes the reference files into the source tree; run on the program whose output is
// the reference, never on a changed one.
TEST(CamJobReference, DISABLED_WriteTheReferenceFiles)
{
  using namespace CamJobRunTest;
  for (const tReferenceJob& job : ReferenceJobs()) {
    const QByteArray packed = PackReference(ReferenceOf(RunJobFiles(job.board(), job.job())));
    QDir().mkpath(QFileInfo(ReferencePath(job.name)).absolutePath());
    ASSERT_TRUE(WriteFileBytes(ReferencePath(job.name), packed));
    std::printf("%s: %d bytes\n", job.name, int(packed.size()));
  }
}

TEST(CamJobReference, EveryFileOfAJobIsWhatTheReferenceRunWroteAndRegionsCoverTheSame)
{
  using namespace CamJobRunTest;
  for (const tReferenceJob& job : ReferenceJobs()) {
    SCOPED_TRACE(job.name);
    const QByteArray compressed = ReadFileBytes(ReferencePath(job.name));
    ASSERT_FALSE(compressed.isEmpty()) << qPrintable(ReferencePath(job.name));
    const std::vector<tReferenceFile> reference = UnpackReference(compressed);
    const std::map<QString, QByteArray> files = RunJobFiles(job.board(), job.job());
    QStringList names;
    for (const auto& entry : files)
      names << entry.first;
    QStringList referenceNames;
    for (const tReferenceFile& file : reference)
      referenceNames << file.name;
    EXPECT_EQ(names, referenceNames);
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    int gerberLayers = 0, withRegions = 0;
    for (const tReferenceFile& old : reference) {
      SCOPED_TRACE(old.name.toStdString());
      const auto now = files.find(old.name);
      if (now == files.end())
        continue;
      if (old.kind == 'H') {
        EXPECT_EQ(Sha256(now->second), old.bytes);
        continue;
      }
      ++gerberLayers;
      const tGerberParts was = SplitGerber(old.bytes), is = SplitGerber(now->second);
      // The file must still be a whole one: the cut leaves nothing of a region behind.
      EXPECT_TRUE(was.after.endsWith("M02*\n") || was.after.endsWith("M02*")) << was.after.right(40).toStdString();
      EXPECT_EQ(is.before, was.before);
      EXPECT_EQ(is.after, was.after);
      EXPECT_EQ(is.regionLines.isEmpty(), was.regionLines.isEmpty());
      if (was.regionLines.isEmpty())
        continue;
      ++withRegions;
      const ClipperLib::Paths oldSet = RegionSet(was.regionLines), newSet = RegionSet(is.regionLines);
      ClipperLib::Paths difference;
      ClipperLib::Clipper xorOf;
      xorOf.AddPaths(oldSet, ClipperLib::ptSubject, true);
      xorOf.AddPaths(newSet, ClipperLib::ptClip, true);
      xorOf.Execute(ClipperLib::ctXor, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      const double layerArea = AreaOf(oldSet), xorArea = std::fabs(AreaOf(difference));
      EXPECT_GT(layerArea, 0);
      EXPECT_LT(xorArea, 1e-9 * layerArea) << "layer " << layerArea << ", differing " << xorArea;
      std::printf("%s %s: %d region lines, now %d; area differing %.3g of %.6g\n", job.name,
                  qPrintable(old.name), int(was.regionLines.size()), int(is.regionLines.size()), xorArea, layerArea);
      if (is.regionLines == was.regionLines)
        continue;
      // What gerbv draws of both files, at 2,000 dots per inch.
      const QString oldPath = pictures.filePath("old.gbr"), newPath = pictures.filePath("new.gbr");
      ASSERT_TRUE(WriteFileBytes(oldPath, old.bytes));
      ASSERT_TRUE(WriteFileBytes(newPath, now->second));
      QStringList messages;
      const QRect box = CoordinateBox(was.regionLines.join('\n')) | CoordinateBox(is.regionLines.join('\n'));
      EXPECT_EQ(DifferingPixels(oldPath, newPath, old.bytes, box, messages), 0);
      EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    }
    EXPECT_GE(gerberLayers, 5);
    EXPECT_GT(withRegions, 0);
    // gerbv reads every Gerber layer file of today's run without an error line; a layer
    // with nothing on it (no draw, flash or region) it takes for another format, and
    // it is compared above byte for byte.
    static const QRegularExpression drawn(QStringLiteral("D0[13]\\*"));
    for (const auto& [name, bytes] : files) {
      if (!IsGerberLayer(name) || !QString::fromLatin1(bytes).contains(drawn))
        continue;
      const QString path = pictures.filePath(QFileInfo(name).fileName());
      ASSERT_TRUE(WriteFileBytes(path, bytes));
      EXPECT_EQ(output_test::RunGerbv(Gerbv(), {"-x", "rs274x", "-o", path + ".out", path}), QString()) << qPrintable(name);
    }
  }
}

// The pure computation spread over threads writes what one thread writes, file for file:
// the pours' engines, the pour areas begun before the board is drawn and those its plot
// finds, the DXF's unions and its text. The pours' fills are the same too.
TEST(CamJobReference, OneThreadAndSeveralWriteTheSameFiles)
{
  using namespace CamJobRunTest;
  for (const tReferenceJob& job : ReferenceJobs()) {
    SCOPED_TRACE(job.name);
    const QString board = job.board();
    std::vector<ClipperLib::Paths> fillsAlone, fillsSeveral;
    SetCamWorkerThreads(1);
    SetPourThreadCount(1);
    const std::map<QString, QByteArray> alone = RunJobFiles(board, job.job(), &fillsAlone);
    SetCamWorkerThreads(5);
    SetPourThreadCount(5);
    const std::map<QString, QByteArray> several = RunJobFiles(board, job.job(), &fillsSeveral);
    // The exporters one by one, none of them beginning its work before the pours.
    const std::map<QString, QByteArray> oneByOne = RunJobFiles(board, job.job(), nullptr, false);
    // The Gerber layers drawn in one walk once the pours are there, nothing of them while
    // the pours are calculated.
    cGerberX2Export::SetDrawingWhilePoursCompute(false);
    const std::map<QString, QByteArray> drawnAfter = RunJobFiles(board, job.job());
    cGerberX2Export::SetDrawingWhilePoursCompute(true);
    SetCamWorkerThreads(0);
    SetPourThreadCount(0);
    EXPECT_FALSE(fillsAlone.empty());
    EXPECT_TRUE(fillsAlone == fillsSeveral);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(alone.size(), several.size());
    EXPECT_EQ(alone.size(), oneByOne.size());
    EXPECT_EQ(alone.size(), drawnAfter.size());
    for (const auto& [name, bytes] : alone)
      for (const auto* run : {&several, &oneByOne, &drawnAfter}) {
        const auto other = run->find(name);
        ASSERT_NE(other, run->end()) << qPrintable(name);
        EXPECT_TRUE(other->second == bytes)
            << qPrintable(name) << (run == &oneByOne ? " one by one" : run == &drawnAfter ? " drawn after" : "");
      }
  }
}

// A Gerber layer drawn in two walks, what needs no pour while the pours are calculated
// and the pours after, is the file one walk after the pours draws; where a pour would
// draw more than a region (a hatched one) it is drawn in the one walk, in its place among
// the board's lines.
TEST(CamJobReference, LayersDrawnWhilePoursComputeAreTheLayersDrawnAfterThem)
{
  using namespace CamJobRunTest;
  const QString solid = MakeSeededBoardText(5, 300, 4);
  QString hatched = solid;
  // The first pour of the board, whose signal's tracks and the later signals follow it.
  const int first = hatched.indexOf(QStringLiteral("<polygon width=\"0.254\""));
  ASSERT_GE(first, 0);
  hatched.insert(first + int(strlen("<polygon ")), QStringLiteral("pour=\"hatch\" spacing=\"1.27\" "));
  const struct {
    const char* what;
    QString board;
    QJsonObject job;
  } cases[] = {
      {"solid pours", solid, DemoJob(false)},
      {"a hatched pour", hatched, DemoJob(false)},
  };
  for (const auto& c : cases)
    for (const int threads : {1, 5}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      SetCamWorkerThreads(threads);
      SetPourThreadCount(threads);
      const std::map<QString, QByteArray> apart = RunJobFiles(c.board, c.job);
      cGerberX2Export::SetDrawingWhilePoursCompute(false);
      const std::map<QString, QByteArray> together = RunJobFiles(c.board, c.job);
      cGerberX2Export::SetDrawingWhilePoursCompute(true);
      SetCamWorkerThreads(0);
      SetPourThreadCount(0);
      ASSERT_EQ(apart.size(), together.size());
      int layers = 0;
      for (const auto& [name, bytes] : together) {
        const auto other = apart.find(name);
        ASSERT_NE(other, apart.end()) << qPrintable(name);
        EXPECT_TRUE(other->second == bytes) << qPrintable(name);
        layers += IsGerberLayer(name) && bytes.contains("G36*");
      }
      EXPECT_GT(layers, 0);
    }
}

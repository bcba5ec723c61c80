// The CAM jobs the installation ships in "examples/cam/examples": the two-layer and
// four-layer jobs (Gerber layers, drills, pick-and-place and bill of materials), which
// are also the jobs the one-click manufacturing export takes for boards of two and four
// layers. Each file is its built-in template byte for byte, loads without a warning on a
// board of its layer count, runs headless on the demonstration board into files that
// gerbv reads, and the CAM window's "Load Job File" takes it from the examples folder.
#include "board_sides.h"
#include "install_data.h"

#include "cam_ui/camexporterinterface.h"
#include "cam_ui/processor/drillcollector.h"
#include "checks/designrules.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/drillpreview.h"
#include "files.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "output/camjob.h"
#include "output/jsonloader.h"

#include "../output/gerbv_runner.h"
#include "file_contents.h"
#include "message_answers.h"
#include "qt_print.h"
#include "process_runner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace install_cam_jobs_test {

const char* const Folder = "examples/cam/examples/";
const char* const TemplateFolder = ":/cam/job_templates/";

// The board the shipped jobs run on (the installation's demonstration project), and its
// schematic beside it.
QString DemoBoardPath()
{
  return InstalledPath(QStringLiteral("examples/projects/examples/led-driver/led-driver.brd"));
}

// A shipped job, the template it stands for, and the rules whose layer setup makes the
// demonstration board one of its layer count.
struct tShippedJob {
  const char* file;
  const char* layerRules;
  QVector<int> copper;
};

const tShippedJob Jobs[] = {
    {"template_2_layer.cam", "default.dru", {1, 16}},
    {"template_4_layer.cam", "4-layer-0.125mm.dru", {1, 2, 15, 16}},
};

QString Installed(const char* file)
{
  return InstalledPath(QLatin1String(Folder) + QLatin1String(file));
}

// What the four-layer job says of a two-layer board.
const QString FourLayerJobOnTwoLayers = QStringLiteral(
    "Copper layers 2, 15 of the job are not in the board's layer stack (layers 1, 16); not written: \"Copper Layer "
    "2\", \"Copper Layer 15\"; the file function of \"Bottom Copper\" names it copper layer 4, the board's bottom is "
    "copper layer 2; the file function of \"Plated Slots\" names the span from copper layer 1 to 4, the board's "
    "bottom is copper layer 2");

QString Template(const char* file)
{
  return QLatin1String(TemplateFolder) + QLatin1String(file);
}

QByteArray ResourceBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject LoadJob(const QString& path, QStringList* errors = nullptr)
{
  QFile file(path);
  cJsonLoader loader;
  loader.LoadFile(file);
  if (errors)
    *errors = loader.GetErrors();
  return loader.IsValid() ? loader.GetRootObject() : QJsonObject();
}

// The demonstration board with the layer setup of the rules file applied as DRC LOAD
// applies it, written into the folder under its own name with its schematic beside it.
QString WriteBoardOfLayers(const QString& folder, const QString& rulesPath)
{
  QString report;
  std::unique_ptr<oDrawing> board(
      LoadDrawingFromXml(QStringLiteral("demo.brd"), QString::fromUtf8(ReadFileBytes(DemoBoardPath())), &report));
  if (!board || !board->GetBoard())
    return QString();
  if (!board->LoadDesignRules(rulesPath, false))
    return QString();
  const QString path = folder + QStringLiteral("/demo.brd");
  if (!WriteFileBytes(path, board->WriteString().toUtf8()))
    return QString();
  if (!QFile::copy(ReplaceFileExtension(DemoBoardPath(), QStringLiteral(".sch")), folder + QStringLiteral("/demo.sch")))
    return QString();
  return path;
}

// The same with one of the shipped rule sets.
QString WriteBoardOfLayers(const QString& folder, const char* rules)
{
  return WriteBoardOfLayers(folder,
                            InstalledPath(QStringLiteral("examples/design rules/examples/") + QLatin1String(rules)));
}

std::unique_ptr<oDrawing> ReadBoard(const QString& path)
{
  QString report;
  std::unique_ptr<oDrawing> board(
      LoadDrawingFromXml(QFileInfo(path).fileName(), QString::fromUtf8(ReadFileBytes(path)), &report));
  EXPECT_TRUE(board && board->GetBoard()) << report.toStdString();
  return board;
}

QVector<int> CopperLayersOf(oDrawing* board)
{
  QVector<int> layers;
  for (uint32_t layer : cDrillCollector(board).GetCopperLayers())
    layers << int(layer);
  return layers;
}

QStringList WarningTexts(const cCamJob& job)
{
  QStringList texts;
  for (const auto& warning : job.GetWarnings())
    texts << warning.text;
  return texts;
}

// The Gerber files the job names, relative to the output folder.
QStringList GerberFilesOf(const QJsonObject& job)
{
  QStringList files;
  for (const QJsonValue& section : job.value("outputs").toArray()) {
    const QJsonObject object = section.toObject();
    if (object.value("output_type").toString() != QLatin1String("gerber"))
      continue;
    for (const QJsonValue& item : object.value("outputs").toArray())
      files << item.toObject()
                   .value("filename_format")
                   .toString()
                   .replace(QStringLiteral("%PREFIX"), object.value("filename_prefix").toString());
  }
  return files;
}

QString Gerbv()
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  EXPECT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  return gerbv;
}

// Empty when gerbv's picture of the file has a pixel other than its background.
QString BlankImage(const QString& path)
{
  const QString png = path + QStringLiteral(".png");
  output_test::RunGerbv(Gerbv(), {"-x", "png", "-B", "0", "-D", "200", "-o", png, path});
  const QImage image(png);
  QFile::remove(png);
  if (image.isNull())
    return QStringLiteral("no picture of ") + path;
  const QRgb background = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background)
        return QString();
  return QStringLiteral("blank picture of ") + path;
}


// Each shipped job is its built-in template, byte for byte, and the folder holds no
// other job. Setting KELVO_WRITE_INSTALL_DATA while the test runs writes the files from
// the templates into the source tree.
TEST(ShippedCamJobs, EachFileIsItsBuiltInTemplateByteForByte)
{
  const bool update = !qEnvironmentVariableIsEmpty("KELVO_WRITE_INSTALL_DATA");
  QStringList names;
  for (const tShippedJob& job : Jobs) {
    SCOPED_TRACE(job.file);
    const QByteArray templateText = ResourceBytes(Template(job.file));
    ASSERT_FALSE(templateText.isEmpty());
    if (update) {
      const QString source = InstallDataSource() + QLatin1Char('/') + QLatin1String(Folder) + QLatin1String(job.file);
      QDir().mkpath(QFileInfo(source).path());
      ASSERT_TRUE(WriteFileBytes(source, templateText));
    }
    EXPECT_EQ(ReadFileBytes(Installed(job.file)), templateText);
    names << QLatin1String(job.file);
  }
  names.sort();
  EXPECT_EQ(QDir(InstalledPath(QLatin1String(Folder))).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name), names);
}

// The one-click manufacturing export takes, for the demonstration board as a two-layer
// and as a four-layer board, the template one of the shipped files stands for.
TEST(ShippedCamJobs, TheOneClickExportOfEachLayerCountUsesAShippedJob)
{
  for (const tShippedJob& job : Jobs) {
    SCOPED_TRACE(job.file);
    QTemporaryDir folder;
    const QString path = WriteBoardOfLayers(folder.path(), job.layerRules);
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<oDrawing> board = ReadBoard(path);
    ASSERT_TRUE(board);
    EXPECT_EQ(CopperLayersOf(board.get()), job.copper);
    const std::vector<int> layers(job.copper.begin(), job.copper.end());
    EXPECT_EQ(ChooseCamJobTemplate(layers), Template(job.file));
  }
}

// The CAM job reader takes each file without an error, and the job parsed on a board of
// its layer count has no warning; on a board with more layers it warns of exactly the
// layers it leaves out, on one with fewer of the layers the board lacks and the outputs
// it does not write.
TEST(ShippedCamJobs, EachJobLoadsWithoutAWarningOnABoardOfItsLayers)
{
  const struct {
    const char* job;
    const char* board;
    QStringList warnings;
  } cases[] = {
      {"template_2_layer.cam", "default.dru", {}},
      {"template_4_layer.cam", "4-layer-0.125mm.dru", {}},
      {"template_4_layer.cam", "default.dru", {FourLayerJobOnTwoLayers}},
      {"template_2_layer.cam", "4-layer-0.125mm.dru",
       {"Copper layer 2 specified in layer stack, not referenced by any Gerber output item",
        "Copper layer 15 specified in layer stack, not referenced by any Gerber output item"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " on " + c.board);
    cMessageAnswers answers;
    QTemporaryDir folder;
    const QString path = WriteBoardOfLayers(folder.path(), c.board);
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<oDrawing> board = ReadBoard(path);
    ASSERT_TRUE(board);
    QStringList errors;
    const QJsonObject root = LoadJob(Installed(c.job), &errors);
    EXPECT_EQ(errors, QStringList());
    ASSERT_FALSE(root.isEmpty());
    cCamJob job;
    job.SetBoard(board.get());
    job.SetOutputDirectory(folder.path());
    EXPECT_TRUE(job.Parse(root));
    EXPECT_EQ(job.GetErrors(), QStringList());
    EXPECT_EQ(job.GetHeaderErrors(), QStringList());
    EXPECT_EQ(WarningTexts(job), c.warnings);
    EXPECT_EQ(job.GetDescription(), root.value("description").toObject().value("EN").toString());
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

// "kelvo -X -dCAMJOB -j <job> -o <folder> <board>" runs each shipped job headless on the
// demonstration board of its layer count: it writes every Gerber file the job names,
// each of which gerbv reads without a message and draws something, the one drill file
// of the board's through span, the placement lists of both sides and the job file, and
// nothing else; the run says nothing of an error.
TEST(ShippedCamJobs, EachJobRunsHeadlessOnTheDemonstrationBoard)
{
  for (const tShippedJob& shipped : Jobs) {
    SCOPED_TRACE(shipped.file);
    QTemporaryDir work;
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("board")));
    const QString board = WriteBoardOfLayers(work.filePath(QStringLiteral("board")), shipped.layerRules);
    ASSERT_FALSE(board.isEmpty());
    const QString out = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList arguments{"-X", "-dCAMJOB", "-j", Installed(shipped.file), "-o", out, board};
    cProcessOptions options;
    options.workingDirectory = work.path();
    options.timeoutMs = 120000;
    // A console run needs no window system.
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(arguments, options);
    const std::string said = "stdout: " + run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << said;
    EXPECT_EQ(run.exitCode, 0) << said;
    EXPECT_TRUE(run.standardError.isEmpty()) << said;
    EXPECT_FALSE(run.standardOutput.contains("rror")) << said;

    const QJsonObject job = LoadJob(Installed(shipped.file));
    const QStringList gerbers = GerberFilesOf(job);
    QStringList expected = gerbers;
    expected << "CAMOutputs/GerberFiles/gerber_job.gbrjob"
             << "CAMOutputs/DrillFiles/drill_1_16.xln"
             << "CAMOutputs/DrillFiles/drill_1_16_npth.xln"
             << "CAMOutputs/Assembly/PnP_demo_front.txt"
             << "CAMOutputs/Assembly/PnP_demo_back.txt"
             << "CAMOutputs/Assembly/demo.txt";
    expected.sort();
    ASSERT_EQ(FilesBelow(out), expected);
    // No file is empty: the placement list of a side without elements still has its
    // header, which names the columns and their units.
    const tBoardSides sides = SidesOfBoard(board);
    ASSERT_TRUE(sides.readable);
    for (const QString& file : FilesBelow(out))
      EXPECT_GT(QFileInfo(out + QLatin1Char('/') + file).size(), 0) << qPrintable(file);
    for (const char* side : {"front", "back"}) {
      const QStringList lines =
          QString::fromLocal8Bit(ReadFileBytes(out + QStringLiteral("/CAMOutputs/Assembly/PnP_demo_%1.txt").arg(side)))
              .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
      ASSERT_FALSE(lines.isEmpty()) << side;
      EXPECT_EQ(lines[0], QStringLiteral("Name\tX (mm)\tY (mm)\tRotation (deg)\tValue\tPackage")) << side;
      if (qstrcmp(side, "back") == 0 && !sides.partsBelow)
        EXPECT_EQ(lines.size(), 1) << "the header alone";
    }

    const int copperItems = int(std::count_if(gerbers.begin(), gerbers.end(),
                                              [](const QString& name) { return name.contains("copper_"); }));
    EXPECT_EQ(copperItems, shipped.copper.size()) << "one copper file per layer of the board";
    for (const QString& gerber : gerbers) {
      SCOPED_TRACE(qPrintable(gerber));
      const QString path = out + QLatin1Char('/') + gerber;
      const QString text = QString::fromLatin1(ReadFileBytes(path));
      EXPECT_TRUE(text.startsWith(QStringLiteral("G04 ")) && text.trimmed().endsWith(QStringLiteral("M02*")));
      // gerbv takes a file without an aperture definition for RS-274D ("Most likely
      // found a RS-274D file"): an empty layer (the paste and legend of a side without
      // parts) defines one too. Every file names its image, the profile too.
      EXPECT_TRUE(text.contains(QStringLiteral("%ADD")));
      EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^%IN[^*]+\\*%$"),
                                                   QRegularExpression::MultilineOption)));
      EXPECT_FALSE(text.contains(QStringLiteral("%IN*%")));
      // X2: the board house reads what each file is from the file, not from its name.
      EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^%TF\\.FileFunction,[^*]+\\*%$"),
                                                   QRegularExpression::MultilineOption)));
      if (!text.contains(QRegularExpression(QStringLiteral("D0[123]\\*|G36")))) {
        // An empty layer: gerbv draws it without a word (its RS-274X export of an empty
        // image fails in gerbv itself). The demonstration board's only part below is
        // the ground test point, whose land takes no paste.
        const QString png = path + QStringLiteral(".png");
        EXPECT_EQ(output_test::RunGerbv(Gerbv(), {"-x", "png", "-o", png, path}), QString());
        EXPECT_TRUE(QFileInfo(png).size() > 0);
        QFile::remove(png);
        const bool top = gerber.contains("_top");
        if (gerber.endsWith("plated_slots.gbr")) {
          std::unique_ptr<oDrawing> drawn = ReadBoard(board);
          ASSERT_TRUE(drawn && drawn->GetBoard());
          EXPECT_TRUE(drawn->GetBoard()->GetBoardShape()->GetPlatedSlots().empty())
              << "the plated slot file is empty on a board without plated slots";
          continue;
        }
        EXPECT_TRUE(gerber.contains("solderpaste_") ? !(top ? sides.pasteAbove : sides.pasteBelow)
                                                    : !top && !sides.partsBelow)
          << "only a side without parts, or a paste layer of a side whose lands take none, is empty";
        continue;
      }
      QString messages;
      output_test::ReadGerbvExport(Gerbv(), path, &messages);
      EXPECT_EQ(messages, QString());
      // Copper, outline and solder mask have content on every board with parts; paste
      // and legend only on a side that carries SMDs or parts.
      if (!gerber.contains("solderpaste_") && !gerber.contains("silkscreen_")) {
        EXPECT_EQ(BlankImage(path), QString()) << "the layers the job names have content on the board";
      }
    }
    // The drill files: gerbv reads a hole for every plated hole and via of the board in
    // the one, for every non-plated hole in the other.
    std::unique_ptr<oDrawing> read = ReadBoard(board);
    ASSERT_TRUE(read);
    const struct {
      const char* file;
      std::vector<int32_t> kinds;
    } drills[] = {{"drill_1_16.xln", {VIA, PTH}}, {"drill_1_16_npth.xln", {NPTH}}};
    int total = 0;
    for (const auto& drill : drills) {
      SCOPED_TRACE(drill.file);
      int holes = 0;
      for (const tDrillGroup& group : cDrillCollector(read.get()).GetDrillGroups(-1, drill.kinds, 255, 255))
        holes += int(group.size());
      QString messages;
      const auto flashes = output_test::ReadGerbvFlashes(
          Gerbv(), out + QStringLiteral("/CAMOutputs/DrillFiles/") + QLatin1String(drill.file), &messages);
      if (holes > 0)
        EXPECT_EQ(messages, QString());
      EXPECT_EQ(int(flashes.size()), holes);
      total += holes;
    }
    EXPECT_GT(total, 0);
  }
}

// "kelvo -X -dCAMJOB -j <job> -o <out> <board>" with a console that needs no window system.
cProcessResult RunJobHeadless(const QString& job, const QString& board, const QString& out, const QString& work)
{
  cProcessOptions options;
  options.workingDirectory = work;
  options.timeoutMs = 120000;
  options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  return RunKelvo({"-X", "-dCAMJOB", "-j", job, "-o", out, board}, options);
}

// The file function's span of a job's plated slot file: "Plated,1,<bottom>,PTH,Route".
QString PlatedSlotFunctionOf(const QJsonObject& job)
{
  for (const QJsonValue& section : job.value("outputs").toArray())
    for (const QJsonValue& item : section.toObject().value("outputs").toArray()) {
      const QJsonObject config = item.toObject().value("config").toObject();
      if (config.value("file_function").toString().toLower() == QLatin1String("plated"))
        return QStringLiteral("Plated,%1,%2,PTH,Route").arg(config.value("i").toInt()).arg(config.value("j").toInt());
    }
  return QString();
}

// The board, made on the command line as a user makes it: an outline and the
// USB-C receptacle, whose shell legs sit in four plated slots milled around oblong pads
// and whose two pegs go into non-plated holes. Each shipped job, run headless on it,
// hands the board house the pegs in the non-plated drill file alone, the plated holes
// in the plated one, and the slots as plated routes of the slots' width in a file whose
// function says so; the profile, a non-plated outline, no longer draws the slots.
TEST(ShippedCamJobs, EachJobHandsTheReceptaclesSlotsOverPlatedAndItsPegsNonPlated)
{
  QTemporaryDir work;
  cProcessOptions options;
  options.home = work.filePath(QStringLiteral("home"));
  options.workingDirectory = work.path();
  options.timeoutMs = 120000;
  // The commands run in the window, which stays open until QUIT.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
  const QString board = work.filePath(QStringLiteral("u.brd"));
  const cProcessResult made = RunKelvo(
      {"-C",
       "GRID mm; LAYER 20; WIRE 0 (0 0) (20 0) (20 15) (0 15) (0 0); ADD USB-C-16@kelvo-connectors.lbr (10 10); "
       "WRITE; QUIT",
       board},
      options);
  ASSERT_TRUE(made.started);
  ASSERT_EQ(made.exitCode, 0) << made.standardError.constData();
  std::unique_ptr<oDrawing> read = ReadBoard(board);
  ASSERT_TRUE(read);
  int plated = 0;
  for (const tDrillGroup& group : cDrillCollector(read.get()).GetDrillGroups(-1, {VIA, PTH}, 255, 255))
    plated += int(group.size());
  ASSERT_GT(plated, 0);
  const std::vector<std::pair<double, double>> pegs{{10 - 2.89, 10 + 1.555}, {10 + 2.89, 10 + 1.555}};
  // Each slot's tool path, from end to end: its straight edges' length on the pad's axis.
  struct tSlot {
    double x, y1, y2;
  };
  const std::vector<tSlot> slotPaths{{10 - 4.32, 10 + 1.535, 10 + 2.635},
                                     {10 + 4.32, 10 + 1.535, 10 + 2.635},
                                     {10 - 4.32, 10 - 2.395, 10 - 1.795},
                                     {10 + 4.32, 10 - 2.395, 10 - 1.795}};
  const double slotWidth = 0.6;
  for (const tShippedJob& shipped : Jobs) {
    SCOPED_TRACE(shipped.file);
    const QString out = work.filePath(QString::fromLatin1(shipped.file) + QStringLiteral(".out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const cProcessResult run = RunJobHeadless(Installed(shipped.file), board, out, work.path());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_FALSE(run.standardError.contains("no drill file takes")) << run.standardError.constData();
    const QString drills = out + QStringLiteral("/CAMOutputs/DrillFiles/");
    const QString gerbers = out + QStringLiteral("/CAMOutputs/GerberFiles/");

    // The pegs: in the non-plated file, and there alone.
    QString messages;
    const auto npth = output_test::ReadGerbvFlashes(Gerbv(), drills + QStringLiteral("drill_1_16_npth.xln"), &messages);
    EXPECT_EQ(messages, QString());
    ASSERT_EQ(npth.size(), pegs.size());
    for (size_t i = 0; i < pegs.size(); ++i) {
      const bool found = std::any_of(npth.begin(), npth.end(), [&](const output_test::tGerbvFlash& hole) {
        return std::abs(hole.x - pegs[i].first) < 0.005 && std::abs(hole.y - pegs[i].second) < 0.005 &&
               std::abs(hole.diameter - 0.65) < 0.003;
      });
      EXPECT_TRUE(found) << "peg " << i;
    }
    const auto pth = output_test::ReadGerbvFlashes(Gerbv(), drills + QStringLiteral("drill_1_16.xln"), &messages);
    EXPECT_EQ(messages, QString());
    EXPECT_EQ(int(pth.size()), plated);
    for (const output_test::tGerbvFlash& hole : pth) {
      // gerbv gives the tools in inches of four decimals.
      EXPECT_GT(std::abs(hole.diameter - 0.65), 0.003) << "a peg among the plated holes at " << hole.x << " " << hole.y;
      for (const auto& peg : pegs)
        EXPECT_FALSE(std::abs(hole.x - peg.first) < 0.005 && std::abs(hole.y - peg.second) < 0.005);
    }

    // The slots: four routes of a 0.6 mm tool, each along its slot, in a plated route file.
    const QString slotFile = gerbers + QStringLiteral("plated_slots.gbr");
    const QString slotText = QString::fromLatin1(ReadFileBytes(slotFile));
    const QString function = PlatedSlotFunctionOf(LoadJob(Installed(shipped.file)));
    ASSERT_FALSE(function.isEmpty());
    EXPECT_TRUE(slotText.contains(QStringLiteral("%TF.FileFunction,") + function + QStringLiteral("*%")))
        << qPrintable(slotText);
    const output_test::tGerbvRead routes = output_test::ReadGerbvExport(Gerbv(), slotFile, &messages);
    EXPECT_EQ(messages, QString());
    EXPECT_TRUE(routes.flashes.empty());
    ASSERT_EQ(routes.strokes.size(), slotPaths.size()) << qPrintable(slotText);
    for (const tSlot& slot : slotPaths) {
      const bool found = std::any_of(routes.strokes.begin(), routes.strokes.end(), [&](const output_test::tGerbvStroke& s) {
        const double low = std::min(s.y1, s.y2), high = std::max(s.y1, s.y2);
        return std::abs(s.x1 - slot.x) < 0.005 && std::abs(s.x2 - slot.x) < 0.005 && std::abs(low - slot.y1) < 0.01 &&
               std::abs(high - slot.y2) < 0.01 && std::abs(s.diameter - slotWidth) < 0.005;
      });
      EXPECT_TRUE(found) << "slot at " << slot.x << " " << slot.y1 << " to " << slot.y2;
    }

    // The profile: the outline and the peg holes, no line in any slot.
    const QString profile = gerbers + QStringLiteral("profile.gbr");
    EXPECT_TRUE(QString::fromLatin1(ReadFileBytes(profile)).contains(QStringLiteral("%TF.FileFunction,Profile,NP*%")));
    const output_test::tGerbvRead outline = output_test::ReadGerbvExport(Gerbv(), profile, &messages);
    EXPECT_EQ(messages, QString());
    const auto onEdge = [](double x, double y) {
      return std::abs(x) < 0.01 || std::abs(x - 20) < 0.01 || std::abs(y) < 0.01 || std::abs(y - 15) < 0.01;
    };
    int edges = 0;
    for (const output_test::tGerbvStroke& s : outline.strokes) {
      if (onEdge(s.x1, s.y1) && onEdge(s.x2, s.y2))
        ++edges;
      for (const tSlot& slot : slotPaths)
        for (const auto& end : {std::make_pair(s.x1, s.y1), std::make_pair(s.x2, s.y2)})
          EXPECT_FALSE(std::abs(end.first - slot.x) <= slotWidth / 2 + 0.01 && end.second >= slot.y1 - slotWidth / 2 - 0.01 &&
                       end.second <= slot.y2 + slotWidth / 2 + 0.01)
              << "the profile draws the slot at " << slot.x << " " << slot.y1 << ": " << end.first << " " << end.second;
    }
    EXPECT_GE(edges, 4) << "the outline";
  }
}

// The job file's "Overall" as Python's json module reads it: every member as json.dumps
// gives it back, one "name=value" a line in name order.
QString OverallByPython(const QString& path)
{
  const cProcessResult json = RunProcess(
      QStringLiteral("/usr/bin/python3"),
      {"-c",
       "import json, sys\n"
       "o = json.load(open(sys.argv[1], encoding='utf-8'))['Overall']\n"
       "for k in sorted(o): print('%s=%s' % (k, json.dumps(o[k], sort_keys=True)))\n",
       path});
  EXPECT_EQ(json.exitCode, 0) << json.standardError.constData();
  return QString::fromUtf8(json.standardOutput);
}

// The four-layer job run headless on the two-layer demonstration board ends well but says
// on standard error which of its copper layers the board lacks and which outputs it
// leaves out: their files would pass for inner layers (rings of the through pads on
// them) of a board that has none. Every other file is written, the bottom copper, which
// is the board's, read by gerbv with its pads, and the job file tells two layers.
TEST(ShippedCamJobs, TheFourLayerJobOnATwoLayerBoardSaysWhatTheBoardLacksAndLeavesItOut)
{
  QTemporaryDir work;
  ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("board")));
  const QString board = WriteBoardOfLayers(work.filePath(QStringLiteral("board")), "default.dru");
  ASSERT_FALSE(board.isEmpty());
  const QString out = work.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  const cProcessResult run = RunJobHeadless(Installed("template_4_layer.cam"), board, out, work.path());
  const std::string said = "stdout: " + run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << said;
  EXPECT_EQ(run.exitCode, 0) << said;
  EXPECT_EQ(QString::fromLocal8Bit(run.standardError).trimmed(), QStringLiteral("Warning: ") + FourLayerJobOnTwoLayers)
      << said;
  EXPECT_FALSE(run.standardOutput.contains("rror")) << said;

  QStringList expected = GerberFilesOf(LoadJob(Installed("template_4_layer.cam")));
  ASSERT_TRUE(expected.removeOne(QStringLiteral("CAMOutputs/GerberFiles/copper_inner_l2.gbr")));
  ASSERT_TRUE(expected.removeOne(QStringLiteral("CAMOutputs/GerberFiles/copper_inner_l3.gbr")));
  expected << "CAMOutputs/GerberFiles/gerber_job.gbrjob"
           << "CAMOutputs/DrillFiles/drill_1_16.xln"
           << "CAMOutputs/DrillFiles/drill_1_16_npth.xln"
           << "CAMOutputs/Assembly/PnP_demo_front.txt"
           << "CAMOutputs/Assembly/PnP_demo_back.txt"
           << "CAMOutputs/Assembly/demo.txt";
  expected.sort();
  EXPECT_EQ(FilesBelow(out), expected);
  const QString bottom = out + QStringLiteral("/CAMOutputs/GerberFiles/copper_bottom_l4.gbr");
  QString messages;
  const auto flashes = output_test::ReadGerbvFlashes(Gerbv(), bottom, &messages);
  EXPECT_EQ(messages, QString());
  EXPECT_FALSE(flashes.empty()) << "the bottom copper has the board's pads";
  EXPECT_EQ(BlankImage(bottom), QString());
  EXPECT_TRUE(OverallByPython(out + QStringLiteral("/CAMOutputs/GerberFiles/gerber_job.gbrjob"))
                  .contains(QStringLiteral("\nLayerNumber=2\n")));
}

// An output folder given relative ("-o out") is the working folder's for every output,
// the bill of materials too: its user program read the folder against the project
// folder of the last session and failed ("Can't open '.../out/CAMOutputs/Assembly/
// demo.txt'", exit 2) when that was another folder.
TEST(ShippedCamJobs, ARelativeOutputFolderHoldsEveryOutputTheBillOfMaterialsToo)
{
  QTemporaryDir work;
  for (const char* folder : {"board", "run/out", "project"})
    ASSERT_TRUE(QDir(work.path()).mkpath(QLatin1String(folder)));
  const QString board = WriteBoardOfLayers(work.filePath(QStringLiteral("board")), "default.dru");
  ASSERT_FALSE(board.isEmpty());
  // The settings of a user whose last project lies elsewhere.
  const QString settings = work.filePath(QStringLiteral("kelvorc"));
  ASSERT_TRUE(WriteFileBytes(settings, QStringLiteral("Project.Dir = \"%1\"\n")
                                           .arg(work.filePath(QStringLiteral("project")))
                                           .toUtf8()));
  cProcessOptions options;
  options.workingDirectory = work.filePath(QStringLiteral("run"));
  options.timeoutMs = 120000;
  options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  const cProcessResult run = RunKelvo(
      {"-U", settings, "-X", "-dCAMJOB", "-j", Installed("template_2_layer.cam"), "-o", "out", board}, options);
  const std::string said = "stdout: " + run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << said;
  EXPECT_EQ(run.exitCode, 0) << said;
  EXPECT_FALSE(run.standardOutput.contains("Can't open") || run.standardError.contains("Can't open")) << said;
  const QStringList written = FilesBelow(work.filePath(QStringLiteral("run/out")));
  for (const char* file : {"CAMOutputs/Assembly/demo.txt", "CAMOutputs/Assembly/PnP_demo_front.txt",
                           "CAMOutputs/GerberFiles/gerber_job.gbrjob"})
    EXPECT_TRUE(written.contains(QLatin1String(file))) << file << "\n" << qPrintable(written.join('\n'));
  EXPECT_EQ(FilesBelow(work.filePath(QStringLiteral("project"))), QStringList()) << "nothing in the other folder";
  EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("board/out")))) << "nothing beside the board";
}

// The job file tells the board house the thickness of the board's stack: 1.6 mm for the
// demonstration board on the shipped rules; nothing for a board on the built-in stack,
// whose 0.22 mm no house makes. Python's json module reads both.
TEST(ShippedCamJobs, TheJobFileGivesTheThicknessOfARealStackAndNoneOfTheBuiltIn)
{
  QTemporaryDir work;
  const QString builtIn = work.filePath(QStringLiteral("built-in.dru"));
  {
    cDesignRules rules;
    ASSERT_TRUE(rules.WriteDruFile(builtIn));
  }
  const struct {
    const char* what;
    QString rules;
    QString overall;
  } cases[] = {
      {"the shipped default.dru", InstalledPath(QStringLiteral("examples/design rules/examples/default.dru")),
       "BoardThickness=1.6\nLayerNumber=2\nName={\"ProjectId\": \"demo\"}\nSize={\"X\": 50, \"Y\": 30}\n"},
      {"the built-in rules", builtIn, "LayerNumber=2\nName={\"ProjectId\": \"demo\"}\nSize={\"X\": 50, \"Y\": 30}\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = work.filePath(QString::number(++n));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/out")));
    const QString board = WriteBoardOfLayers(folder, c.rules);
    ASSERT_FALSE(board.isEmpty());
    const cProcessResult run =
        RunJobHeadless(Installed("template_2_layer.cam"), board, folder + QStringLiteral("/out"), folder);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.constData();
    const QString job = folder + QStringLiteral("/out/CAMOutputs/GerberFiles/gerber_job.gbrjob");
    EXPECT_EQ(OverallByPython(job), c.overall);
    EXPECT_FALSE(ReadFileBytes(job).contains("\"BoardThickness\": 0.22"));
  }
}

// The CAM window's "Load Job File" opens in the first CAM folder; the folder list ends
// with the examples folder of the program folder, and a shipped job chosen there
// becomes the window's job as its file holds it, without a message.
TEST(ShippedCamJobs, TheCamWindowLoadsEachShippedJobFromTheExamplesFolder)
{
  const QStringList folders = GetCamDirectories().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  ASSERT_FALSE(folders.isEmpty());
  EXPECT_EQ(QDir::cleanPath(folders.last()), QDir::cleanPath(GetProgramFolder() + QStringLiteral("/examples/cam/examples")));
  // The user's own folder, where the dialog opens.
  ASSERT_TRUE(QDir().mkpath(folders.first()));
  for (const tShippedJob& shipped : Jobs) {
    SCOPED_TRACE(shipped.file);
    cMessageAnswers answers;
    cCamExporterInterface window{tCamJobRecord()};
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QString title, start;
    SetFileDialogContextHook([&](const FileDialogContext& context) {
      title = context.title;
      start = context.directory;
      return QStringList{Installed(shipped.file)};
    });
    window.OnRequestSelectCamJobFile();
    SetFileDialogContextHook(nullptr);
    EXPECT_EQ(title, QStringLiteral("Select CAM file"));
    EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(folders.first()));
    EXPECT_EQ(window.GetJobFilePath(), Installed(shipped.file));
    EXPECT_EQ(window.GetCamJob(), LoadJob(Installed(shipped.file)));
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

} // namespace install_cam_jobs_test

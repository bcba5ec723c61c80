// The Gerber files of the CAM demonstration board as another reader sees them: gerbv
// (Debian's package) loads every layer file without complaint and draws the pours,
// pads, track, thermal gap and outline where they belong; coordinates beyond the
// coordinate format the job asks for widen the format the file states, or the file is
// not written; and a speed record of the export of a large seeded board.
#include "output/gerberx2export.h"

#include "application/kelvoapp.h"
#include "cam_demo.h"
#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/gerberjobfile.h"
#include "cam_ui/processor/gerberx2filefunction.h"
#include "gerbv_runner.h"
#include "kelvoopt.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "output/p_gerberx2plotdevice.h"
#include "seeded_board.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace gerberx2export_files_test {

// Exports boards with cGerberX2Export and has gerbv judge the files, so that the writer is not
// checked by its own reading. The fixture installs a bare command line, holds the job's header and
// builds one layer configuration per output file; each test opens a drawing, exports it and then
// examines the files by their paths. The checks cover the format statement and digit counts in the
// text, the flashes and strokes gerbv reads, and single pixels of its pictures. This small class
// supplies a fixed file function attribute, so a layer can be named without the application's own
// choice. A benchmark at the end prints times and a hash.
class cFileFunction : public GerberX2FileFunctionType {
public:
  explicit cFileFunction(const QString& value) : value(value) {}
  QString GetAttributeValue() const override { return value; }
  QString value;
};

class CamDemoFiles : public testing::Test {
protected:
  // Runs before each test. The command line holds just the program name, so no option influences
  // the export, and the header starts at three integer and four decimal digits, which tests may
  // change before they export.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    const QStringList options{QStringLiteral("kelvo")};
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_CAMDEMO_FILES_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    // The application receives a plain pointer while the fixture keeps ownership, so args has to
    // outlive every use of it.
    SetArgsKelvo(args.get());
    header.integerDigits = 3;
    header.decimalDigits = 4;
    header.generateJobFile = false;
  }
  void TearDown() override
  {
    // Withdraws the pointer before the fixture's members are destroyed; otherwise it would dangle
    // between tests.
    SetArgsKelvo(nullptr);
    ResetCamLengthFormat();
  }

  // Builds the configuration for one output file, name.gbr in the test's folder. The file is only
  // named here, not opened; the same name gives the same path, so a second export with it meets
  // the earlier file.
  cGerberX2LayerConfig Layer(const QString& name, const QString& function, std::vector<uint32_t> layers,
                             bool outline = false)
  {
    cGerberX2LayerConfig config;
    config.fileFunction = std::make_shared<cFileFunction>(function);
    config.output = std::make_shared<QFile>(folder.filePath(name + QStringLiteral(".gbr")));
    config.imageName = name;
    config.layers = std::move(layers);
    config.drawOutline = outline;
    return config;
  }

  // gerbv's messages, except its notes on the X2 attributes it does not know.
  QString Gerbv(const QStringList& arguments)
  {
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    // Not fatal, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
    return output_test::RunGerbv(gerbv, arguments);
  }

  // The picture of a file at ten pixels per millimetre, the board from (-5, -5) mm to
  // (105, 85) mm; lightness above 128 is drawn.
  QImage Picture(const QString& path)
  {
    const QString png = path + QStringLiteral(".png");
    // gerbv takes these lengths in inches: 254 dots per inch are ten per millimetre, the origin
    // -0.19685 is -5 mm, and the window 4.33071 x 3.54331 is 110 x 90 mm, about 1100 x 900 pixels.
    // WhiteAt relies on the same origin and scale, so they must change together.
    const QString messages = Gerbv({QStringLiteral("-x"), QStringLiteral("png"), QStringLiteral("-B"),
                                    QStringLiteral("0"), QStringLiteral("-D"), QStringLiteral("254"),
                                    QStringLiteral("-O"), QStringLiteral("-0.19685x-0.19685"), QStringLiteral("-W"),
                                    QStringLiteral("4.33071x3.54331"), QStringLiteral("-b"),
                                    QStringLiteral("#000000"), QStringLiteral("-f"), QStringLiteral("#FFFFFFFF"),
                                    QStringLiteral("-o"), png, path});
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    // The image is null when no PNG could be loaded, which callers have to check before they look
    // at pixels.
    return QImage(png);
  }

  static bool WhiteAt(const QImage& image, double xMm, double yMm)
  {
    // Adds the 5 mm margin and scales by ten; y is flipped because image rows count from the top.
    // The point (70, 30) mm becomes column 750 and, in an image 900 high, row 900 - 1 - 350 = 549.
    // Points outside the picture are not caught here.
    const int x = int((xMm + 5) * 10), y = image.height() - 1 - int((yMm + 5) * 10);
    return QColor(image.pixel(x, y)).lightness() > 128;
  }

  QTemporaryDir folder;
  std::unique_ptr<cArgsKelvo> args;
  cGerberX2ConfigHeader header;
};

// The demonstration board stretched to 1950 mm: its outline, a track of GND out to a via
// at (1935.86, 50) mm, a pour of GND near the far end, and a legend text that starts
// before 1000 mm and ends beyond.
QString FarBoardText()
{
  QString text = QString::fromUtf8(ReadFileBytes(output_test::CamDemoPath()));
  // Each pair is a text to find and its replacement. The wires are matched only by their leading
  // attributes, so the rest of each element stays as it is. The new track, via and polygon are
  // placed directly after an existing via and so share its parent element, which puts them in the
  // same signal.
  const std::pair<const char*, const char*> changes[] = {
      {"<wire x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\"", "<wire x1=\"0\" y1=\"0\" x2=\"1950\" y2=\"0\""},
      {"<wire x1=\"100\" y1=\"0\" x2=\"100\" y2=\"80\"", "<wire x1=\"1950\" y1=\"0\" x2=\"1950\" y2=\"80\""},
      {"<wire x1=\"100\" y1=\"80\" x2=\"0\"", "<wire x1=\"1950\" y1=\"80\" x2=\"0\""},
      {"<text x=\"30\" y=\"72\" size=\"2.54\" layer=\"21\">KELVO CAM DEMO</text>",
       "<text x=\"30\" y=\"72\" size=\"2.54\" layer=\"21\">KELVO CAM DEMO</text>\n"
       "<text x=\"990\" y=\"72\" size=\"2.54\" layer=\"21\">ACROSS THE METRE</text>"},
      {"<via x=\"30\" y=\"50\" extent=\"1-16\" drill=\"0.6\"/>",
       "<via x=\"30\" y=\"50\" extent=\"1-16\" drill=\"0.6\"/>\n"
       "<wire x1=\"30\" y1=\"50\" x2=\"1935.86\" y2=\"50\" width=\"0.4064\" layer=\"1\"/>\n"
       "<via x=\"1935.86\" y=\"50\" extent=\"1-16\" drill=\"0.6\"/>\n"
       "<polygon width=\"0.254\" layer=\"1\">\n<vertex x=\"1900\" y=\"10\"/>\n<vertex x=\"1940\" y=\"10\"/>\n"
       "<vertex x=\"1940\" y=\"40\"/>\n<vertex x=\"1900\" y=\"40\"/>\n</polygon>"},
  };
  for (const auto& change : changes) {
    // Exactly one match is required: with none the board would silently keep its size, and with
    // several the replacement would change elements it was not meant for.
    EXPECT_EQ(text.count(QLatin1String(change.first)), 1) << change.first;
    text.replace(QLatin1String(change.first), QLatin1String(change.second));
  }
  return text;
}

// The lines of a Gerber file whose coordinates have more digits than its format
// statement gives them; one line of its own when the file states no format.
QStringList CoordinatesBeyondTheStatement(const QByteArray& file)
{
  const QString text = QString::fromLatin1(file);
  const QRegularExpressionMatch format =
      QRegularExpression(QStringLiteral("%FSLAX(\\d)(\\d)Y(\\d)(\\d)\\*%")).match(text);
  // Returning a line, not an empty list, makes a file without a statement fail a caller that
  // expects no offenders.
  if (!format.hasMatch())
    return {QStringLiteral("<no format statement>")};
  // Integer and decimal digits together are the longest number allowed: X34 gives 7. At four
  // decimals 1530 mm is 15300000, 8 digits, so its line is reported under X34 but not under X44.
  const int xDigits = format.captured(1).toInt() + format.captured(2).toInt();
  const int yDigits = format.captured(3).toInt() + format.captured(4).toInt();
  static const QRegularExpression coordinate(QStringLiteral("([XY])-?(\\d+)"));
  QStringList beyond;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // Only lines that begin with a coordinate are examined, so an X or Y followed by digits inside
    // an attribute or aperture definition is not mistaken for one.
    if (!line.startsWith(QLatin1Char('X')) && !line.startsWith(QLatin1Char('Y')))
      continue;
    for (QRegularExpressionMatchIterator it = coordinate.globalMatch(line); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      if (m.captured(2).size() > (m.captured(1) == QLatin1String("X") ? xDigits : yDigits)) {
        // A line is listed once, even when both its X and its Y are too long.
        beyond << line;
        break;
      }
    }
  }
  return beyond;
}

TEST_F(CamDemoFiles, CoordinatesBeyondTheFormatWidenTheStatementOrWriteNothing)
{
  const QString farBoard = folder.filePath(QStringLiteral("far.brd"));
  ASSERT_TRUE(WriteFileBytes(farBoard, FarBoardText().toUtf8()));
  const struct {
    const char* name;
    bool far;
    double offsetMm;
    int32_t unit;
    uint8_t integer, decimal;
    // Empty when nothing may be written.
    const char* statement;
    const char* notInFile;
    // A via of the copper file, where gerbv must read it.
    double viaX, viaY;
  } cases[] = {
      {"the board as it is fits the job's format", false, 0, cGerberX2ConfigHeader::Metric, 3, 4,
       "%FSLAX34Y34*%", "%FSLAX44Y44*%", 30, 50},
      {"moved by 1500 mm", false, 1500, cGerberX2ConfigHeader::Metric, 3, 4, "%FSLAX44Y44*%", "%FSLAX34Y34*%",
       1530, 50},
      {"a board reaching beyond 1000 mm", true, 0, cGerberX2ConfigHeader::Metric, 3, 4, "%FSLAX44Y44*%",
       "%FSLAX34Y34*%", 1935.86, 50},
      {"beyond 100 inches", true, 1600, cGerberX2ConfigHeader::Imperial, 2, 6, "%FSLAX36Y36*%",
       "%FSLAX26Y26*%", 3535.86, 50},
      {"beyond the numbers of millionths of a millimetre", true, 1500, cGerberX2ConfigHeader::Metric, 3, 6,
       "", "", 0, 0},
  };
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<oDrawing> drawing(
        Application::OpenDrawingFile(c.far ? farBoard : output_test::CamDemoPath(), 0, 1));
    ASSERT_TRUE(drawing && drawing->GetBoard());
    header.unit = c.unit;
    header.integerDigits = c.integer;
    header.decimalDigits = c.decimal;
    std::vector<cGerberX2LayerConfig> configs{
        Layer(QStringLiteral("copper_top"), QStringLiteral("Copper,L1,Top"), {1, 17, 18}),
        Layer(QStringLiteral("silkscreen_top"), QStringLiteral("Legend,Top"), {21, 25, 27}),
        Layer(QStringLiteral("profile"), QStringLiteral("Profile,NP"), {20}, true),
    };
    for (cGerberX2LayerConfig& config : configs) {
      // From millimetres to internal units, 320000 each: 1600 mm is 512000000, well inside
      // int32_t.
      config.offsetX = int32_t(c.offsetMm * 320000);
      // All cases write to the same three paths. Without this, files of an earlier case would make
      // the case that must write nothing fail, or could stand in for an export that wrote nothing.
      QFile::remove(config.output->fileName());
    }
    cMessageAnswers answers;
    cGerberX2Export(*drawing, header, configs).Export();
    // An empty statement marks the case without output: each layer must leave no file and have its
    // own message with image name and path.
    if (!*c.statement) {
      for (const cGerberX2LayerConfig& config : configs) {
        EXPECT_FALSE(QFileInfo::exists(config.output->fileName())) << qPrintable(config.output->fileName());
        EXPECT_TRUE(answers.Contains(QStringLiteral("The Gerber output '%1' is not written to '%2'")
                                         .arg(config.imageName, config.output->fileName())))
            << qPrintable(answers.Texts().join('|'));
      }
      continue;
    }
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    for (const cGerberX2LayerConfig& config : configs) {
      const QString path = config.output->fileName();
      SCOPED_TRACE(qPrintable(path));
      const QByteArray file = ReadFileBytes(path);
      // The line feeds on both sides demand that the statement stands on a line of its own.
      EXPECT_TRUE(file.contains(QByteArray("\n") + c.statement + "\n"));
      EXPECT_FALSE(file.contains(c.notInFile));
      const QStringList beyond = CoordinatesBeyondTheStatement(file);
      EXPECT_TRUE(beyond.isEmpty()) << beyond.size() << " lines, the first " << qPrintable(beyond.value(0));
      QString messages;
      const output_test::tGerbvRead read = output_test::ReadGerbvExport(gerbv, path, &messages);
      EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
      // Having no messages is not enough, since a file gerbv could make nothing of may pass
      // quietly. Either kind is sufficient, because a layer may consist of strokes alone.
      EXPECT_FALSE(read.flashes.empty() && read.strokes.empty()) << "gerbv read nothing";
      if (config.imageName != QLatin1String("copper_top"))
        continue;
      // The via's pad, 0.6 mm drill with its restring, flashed where the via stands.
      const auto via =
          std::find_if(read.flashes.begin(), read.flashes.end(), [&c](const output_test::tGerbvFlash& f) {
            // Both positions are in millimetres, for the inch file too. The margin of 0.001 mm is
            // wider than the rounding of the coarsest format used, four decimals of a millimetre.
            return std::abs(f.x - c.viaX) < 0.001 && std::abs(f.y - c.viaY) < 0.001;
          });
      EXPECT_NE(via, read.flashes.end()) << "no via at " << c.viaX << ", " << c.viaY;
    }
  }
}

TEST_F(CamDemoFiles, GerbvReadsAndDrawsEveryLayerFile)
{
  // Opened as a user opens the file, with the job file beside the layer files.
  const std::unique_ptr<oDrawing> drawing(Application::OpenDrawingFile(output_test::CamDemoPath(), 0, 1));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  header.generateJobFile = true;
  // With a job file requested, the exporter lists it ahead of the layer files, which the check of
  // the first output file relies on.
  header.jobFile = std::make_shared<QFile>(GetGerberJobFilePath(folder.path(), QStringLiteral("/gerber")));
  // The order matters below: the copper picture is taken from the first entry and the outline
  // picture from the last.
  const std::vector<cGerberX2LayerConfig> configs{
      Layer(QStringLiteral("copper_top"), QStringLiteral("Copper,L1,Top"), {1, 17, 18}),
      Layer(QStringLiteral("copper_bottom"), QStringLiteral("Copper,L2,Bot"), {16, 17, 18}),
      Layer(QStringLiteral("silkscreen_top"), QStringLiteral("Legend,Top"), {21, 25, 27}),
      Layer(QStringLiteral("silkscreen_bottom"), QStringLiteral("Legend,Bot"), {22, 26, 28}),
      Layer(QStringLiteral("soldermask_top"), QStringLiteral("Soldermask,Top"), {29}),
      Layer(QStringLiteral("profile"), QStringLiteral("Profile,NP"), {20}, true),
  };
  {
    cMessageAnswers answers;
    cGerberX2Export exporter(*drawing, header, configs);
    exporter.Export();
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    for (const QString& file : exporter.GetOutputFiles())
      EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    EXPECT_EQ(exporter.GetOutputFiles().value(0), folder.filePath(QStringLiteral("gerber/gerber_job.gbrjob")));
  }
  for (const cGerberX2LayerConfig& config : configs) {
    const QString path = config.output->fileName();
    SCOPED_TRACE(qPrintable(path));
    const QString exported = path + QStringLiteral(".round.gbr");
    const QString messages = Gerbv({QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"), exported, path});
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    // gerbv exits without error even on files it cannot read: the check is what it read.
    const QByteArray read = ReadFileBytes(exported);
    // Three integer and six decimal digits are the format of gerbv's own output; the job asked for
    // 3.4, so finding this statement shows that gerbv wrote the copy.
    EXPECT_TRUE(read.contains("%FSLAX36Y36*%"));
    EXPECT_TRUE(read.contains("D03*") || read.contains("D01*")) << "nothing was read";
  }

  const QImage copper = Picture(configs[0].output->fileName());
  ASSERT_FALSE(copper.isNull());
  // A little below the nominal 1100 x 900 to allow for rounding. The farthest points sampled, at x
  // = 100 mm and y = 80 mm, need column 1050 and 851 rows.
  ASSERT_GE(copper.width(), 1095);
  ASSERT_GE(copper.height(), 895);
  // Drawn and empty places are mixed, so neither a blank nor a completely filled picture can pass.
  const struct {
    const char* place;
    double x, y;
    bool white;
  } copperCases[] = {
      {"inside the solid pour", 70, 30, true},
      {"J1's middle pad", 60, 40, true},
      {"the track", 40, 60, true},
      {"the thermal gap at J1's first pad", 60.81, 36.65, false},
      {"a thermal spoke of J1's first pad", 60, 36.1, true},
      {"the isolation around J1's last pad", 61, 43.54, false},
      {"the board without copper", 90, 10, false},
      {"outside the board", -2, -2, false},
  };
  for (const auto& c : copperCases)
    EXPECT_EQ(WhiteAt(copper, c.x, c.y), c.white) << c.place;

  const QImage profile = Picture(configs.back().output->fileName());
  ASSERT_FALSE(profile.isNull());
  // The points 0.3 mm either side of the lower edge are about three pixels from its centre, so a
  // line drawn too wide or a filled outline fails.
  const struct {
    const char* place;
    double x, y;
    bool white;
  } profileCases[] = {
      {"the lower edge", 50, 0, true},    {"the left edge", 0, 40, true},    {"the upper edge", 50, 80, true},
      {"the right edge", 100, 40, true},  {"inside the edge", 50, 0.3, false}, {"outside the edge", 50, -0.3, false},
      {"the board's middle", 50, 40, false},
  };
  for (const auto& c : profileCases)
    EXPECT_EQ(WhiteAt(profile, c.x, c.y), c.white) << c.place;
}

// A speed record, not a check of speed: loading a seeded board of 2,000 elements, its
// pours, and the export of one file per copper layer, in one walk and layer by layer.
// The hash of the files (without their creation dates) must stay the same when any of
// it is made faster.
TEST_F(CamDemoFiles, DISABLED_ExportBenchmark)
{
  cMessageAnswers answers;
  const QString source = folder.filePath(QStringLiteral("seeded.brd"));
  // The arguments fix the generated board; hashes can be compared between runs only while they
  // stay the same.
  ASSERT_TRUE(WriteFileBytes(source, MakeSeededBoardText(1, 2000, 8).toUtf8()));

  QElapsedTimer timer;
  timer.start();
  const std::unique_ptr<oDrawing> drawing(Application::OpenDrawingFile(source, 0, 1));
  // Read before the check that follows, so that the time covers the loading alone.
  const qint64 loadMs = timer.elapsed();
  ASSERT_TRUE(drawing && drawing->GetBoard());
  timer.restart();
  // The pours are calculated and timed before the export, which keeps their cost out of the load
  // time.
  EXPECT_TRUE(drawing->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation));
  const qint64 pourMs = timer.elapsed();

  std::vector<cGerberX2LayerConfig> configs;
  for (uint32_t layer : cDrillCollector(drawing.get()).GetCopperLayers())
    configs.push_back(Layer(QStringLiteral("copper%1").arg(layer), QStringLiteral("Copper,L%1,Inr").arg(layer),
                            {layer, 17, 18}));
  ASSERT_FALSE(configs.empty());
  timer.restart();
  cGerberX2Export(*drawing, header, configs).Export();
  const qint64 exportMs = timer.elapsed();
  std::printf("seeded board of 2000 elements: load %lld ms, pours %lld ms, export of %d layer files in one walk "
              "%lld ms\n",
              static_cast<long long>(loadMs), static_cast<long long>(pourMs), int(configs.size()),
              static_cast<long long>(exportMs));

  QString all;
  for (const cGerberX2LayerConfig& config : configs) {
    // Must be read before the export below, which writes the same layer to the same path.
    const QByteArray walked = ReadFileBytes(config.output->fileName());
    timer.restart();
    cGerberX2Export(*drawing, header, {config}).Export();
    const qint64 layerMs = timer.elapsed();
    const QByteArray file = ReadFileBytes(config.output->fileName());
    QStringList lines = QString::fromLatin1(file).split(QLatin1Char('\n'));
    int apertures = 0, regions = 0;
    for (const QString& line : lines) {
      // %ADD begins an aperture definition and G36* opens a region, so these counts show how much
      // each layer file holds.
      apertures += line.startsWith(QStringLiteral("%ADD")) ? 1 : 0;
      regions += line == QLatin1String("G36*") ? 1 : 0;
    }
    // Creation dates change from run to run and would give a different hash each time.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) { return line.contains(QStringLiteral("CreationDate")); }),
                lines.end());
    // The hash covers the files exported layer by layer, joined in the order of configs; the files
    // of the single walk enter only through the size comparison printed below.
    all += lines.join(QLatin1Char('\n'));
    std::printf("  %s: %lld ms alone, %d bytes, %d apertures, %d regions%s\n", qPrintable(config.imageName),
                static_cast<long long>(layerMs), int(file.size()), apertures, regions,
                walked.size() == file.size() ? "" : " (differs from the file of the walk)");
  }
  std::printf("  hash of the files without creation dates %016llx\n",
              static_cast<unsigned long long>(HashText(all)));
}

}  // namespace gerberx2export_files_test

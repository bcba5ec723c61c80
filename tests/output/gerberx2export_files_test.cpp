// The Gerber files of the CAM demonstration board as another reader sees them: gerbv
// (Debian's package) loads every layer file without complaint and draws the pours,
// pads, track, thermal gap and outline where they belong; and a speed record of the
// export of a large seeded board.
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace gerberx2export_files_test {

class cFileFunction : public GerberX2FileFunctionType {
public:
  explicit cFileFunction(const QString& value) : value(value) {}
  QString GetAttributeValue() const override { return value; }
  QString value;
};

class CamDemoFiles : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    const QStringList options{QStringLiteral("kelvo")};
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_CAMDEMO_FILES_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    SetArgsKelvo(args.get());
    header.integerDigits = 3;
    header.decimalDigits = 4;
    header.generateJobFile = false;
  }
  void TearDown() override
  {
    SetArgsKelvo(nullptr);
    ResetCamLengthFormat();
  }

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
    EXPECT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
    return output_test::RunGerbv(gerbv, arguments);
  }

  // The picture of a file at ten pixels per millimetre, the board from (-5, -5) mm to
  // (105, 85) mm; lightness above 128 is drawn.
  QImage Picture(const QString& path)
  {
    const QString png = path + QStringLiteral(".png");
    const QString messages = Gerbv({QStringLiteral("-x"), QStringLiteral("png"), QStringLiteral("-B"),
                                    QStringLiteral("0"), QStringLiteral("-D"), QStringLiteral("254"),
                                    QStringLiteral("-O"), QStringLiteral("-0.19685x-0.19685"), QStringLiteral("-W"),
                                    QStringLiteral("4.33071x3.54331"), QStringLiteral("-b"),
                                    QStringLiteral("#000000"), QStringLiteral("-f"), QStringLiteral("#FFFFFFFF"),
                                    QStringLiteral("-o"), png, path});
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    return QImage(png);
  }

  static bool WhiteAt(const QImage& image, double xMm, double yMm)
  {
    const int x = int((xMm + 5) * 10), y = image.height() - 1 - int((yMm + 5) * 10);
    return QColor(image.pixel(x, y)).lightness() > 128;
  }

  QTemporaryDir folder;
  std::unique_ptr<cArgsKelvo> args;
  cGerberX2ConfigHeader header;
};

TEST_F(CamDemoFiles, GerbvReadsAndDrawsEveryLayerFile)
{
  // Opened as a user opens the file, with the job file beside the layer files.
  const std::unique_ptr<oDrawing> drawing(Application::OpenDrawingFile(output_test::CamDemoPath(), 0, 1));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  header.generateJobFile = true;
  header.jobFile = std::make_shared<QFile>(GetGerberJobFilePath(folder.path(), QStringLiteral("/gerber")));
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
    EXPECT_TRUE(read.contains("%FSLAX36Y36*%"));
    EXPECT_TRUE(read.contains("D03*") || read.contains("D01*")) << "nothing was read";
  }

  const QImage copper = Picture(configs[0].output->fileName());
  ASSERT_FALSE(copper.isNull());
  ASSERT_GE(copper.width(), 1095);
  ASSERT_GE(copper.height(), 895);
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
  ASSERT_TRUE(WriteFileBytes(source, MakeSeededBoardText(1, 2000, 8).toUtf8()));

  QElapsedTimer timer;
  timer.start();
  const std::unique_ptr<oDrawing> drawing(Application::OpenDrawingFile(source, 0, 1));
  const qint64 loadMs = timer.elapsed();
  ASSERT_TRUE(drawing && drawing->GetBoard());
  timer.restart();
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
    const QByteArray walked = ReadFileBytes(config.output->fileName());
    timer.restart();
    cGerberX2Export(*drawing, header, {config}).Export();
    const qint64 layerMs = timer.elapsed();
    const QByteArray file = ReadFileBytes(config.output->fileName());
    QStringList lines = QString::fromLatin1(file).split(QLatin1Char('\n'));
    int apertures = 0, regions = 0;
    for (const QString& line : lines) {
      apertures += line.startsWith(QStringLiteral("%ADD")) ? 1 : 0;
      regions += line == QLatin1String("G36*") ? 1 : 0;
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) { return line.contains(QStringLiteral("CreationDate")); }),
                lines.end());
    all += lines.join(QLatin1Char('\n'));
    std::printf("  %s: %lld ms alone, %d bytes, %d apertures, %d regions%s\n", qPrintable(config.imageName),
                static_cast<long long>(layerMs), int(file.size()), apertures, regions,
                walked.size() == file.size() ? "" : " (differs from the file of the walk)");
  }
  std::printf("  hash of the files without creation dates %016llx\n",
              static_cast<unsigned long long>(HashText(all)));
}

}  // namespace gerberx2export_files_test

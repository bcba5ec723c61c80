// One CAM run over every kind of output: the CAM demonstration board, opened as a user
// opens it with its schematic beside it, through one runner holding Gerber files with
// their job file, two drill files, a DXF file, a bill of materials and pick-and-place
// files; every file it names exists afterwards and passes its outside reader (gerbv,
// ezdxf, Python's json and csv modules).
#include "application/kelvoapp.h"
#include "cam_ui/processor/bomengine.h"
#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/dxf.h"
#include "cam_ui/processor/excellon.h"
#include "cam_ui/processor/gerberjobfile.h"
#include "cam_ui/processor/gerberx2filefunction.h"
#include "cam_ui/processor/pickandplaceprocessor.h"
#include "file_contents.h"
#include "files.h"
#include "geometry/units.h"
#include "kelvoopt.h"
#include "model/o_drawin.h"
#include "output/camjob.h"
#include "output/gerberx2export.h"
#include "output/p_gerberx2plotdevice.h"
#include "process_runner.h"

#include "../../output/cam_demo.h"
#include "../../output/csv_reader.h"
#include "../../output/gerbv_runner.h"
#include "dxf_reader.h"
#include "message_answers.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace CamRunTest {

// Returns a fixed text as the file function, so that each layer of the job can state its attribute
// value directly, such as "Copper,L1,Top".
class cFileFunction : public GerberX2FileFunctionType {
public:
  explicit cFileFunction(const QString& value) : value(value) {}
  QString GetAttributeValue() const override { return value; }
  QString value;
};

// Holds what both tests share: a fresh folder for the output, the program options, the builders
// for the exporters and the checks on their files. RunAndCheck ties them together, and the tests
// differ only in whether the bill of materials takes part.
class CamRun : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    const QStringList options{QStringLiteral("kelvo")};
    // The options are parsed before they are made the current ones, so a failed parse stops the
    // test with nothing set.
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_CAMRUN_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    SetArgsKelvo(args.get());
  }
  void TearDown() override
  {
    // The current options are a plain pointer to an object that the fixture owns. It is cleared
    // here because the fixture's members are destroyed after TearDown.
    SetArgsKelvo(nullptr);
    ResetCamLengthFormat();
  }

  QString Path(const QString& name) const { return folder.filePath(name); }

  // Describes one Gerber file. The name serves as both file name and image name, and the QFile
  // only gets its path here; it is not opened.
  cGerberX2LayerConfig Layer(const QString& name, const QString& function, std::vector<uint32_t> layers,
                             bool outline = false)
  {
    cGerberX2LayerConfig config;
    config.fileFunction = std::make_shared<cFileFunction>(function);
    config.output = std::make_shared<QFile>(Path(QStringLiteral("gerber/") + name + QStringLiteral(".gbr")));
    config.imageName = name;
    config.layers = std::move(layers);
    config.drawOutline = outline;
    return config;
  }

  // Builds one drill exporter. The three switches choose which holes go into the file, and the
  // name matters too, because CheckDrills decides by it which holes to expect.
  std::shared_ptr<cExcellon> Drills(oDrawing* drawing, const QString& name, bool vias, bool nonPlated, bool plated)
  {
    auto* settings = new ExcellonSettings;
    settings->vias = vias;
    settings->nonPlatedHoles = nonPlated;
    settings->platedHoles = plated;
    settings->outputDevice = new QFile(Path(QStringLiteral("drills/") + name));
    return std::make_shared<cExcellon>(drawing, settings);
  }

  // Every kind of exporter of a job; the bill of materials only when asked.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> Exporters(oDrawing* drawing, bool withBom)
  {
    // Three integer and four decimal digits for the coordinates. The job file needs both the
    // switch and a file to write to.
    cGerberX2ConfigHeader header;
    header.integerDigits = 3;
    header.decimalDigits = 4;
    header.generateJobFile = true;
    header.jobFile = std::make_shared<QFile>(GetGerberJobFilePath(folder.path(), QStringLiteral("/gerber")));
    std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters;
    exporters.push_back(std::make_shared<cGerberX2Export>(
        *drawing, header,
        std::vector<cGerberX2LayerConfig>{
            Layer(QStringLiteral("copper_top"), QStringLiteral("Copper,L1,Top"), {1, 17, 18}),
            Layer(QStringLiteral("copper_bottom"), QStringLiteral("Copper,L2,Bot"), {16, 17, 18}),
            Layer(QStringLiteral("silkscreen_top"), QStringLiteral("Legend,Top"), {21, 25, 27}),
            Layer(QStringLiteral("soldermask_top"), QStringLiteral("Soldermask,Top"), {29}),
            Layer(QStringLiteral("profile"), QStringLiteral("Profile,NP"), {20}, true),
        }));
    // The two drill files divide the holes between them: vias and plated holes here, the
    // non-plated ones in the next. CheckDrills asks the collector for the same two sets.
    exporters.push_back(Drills(drawing, QStringLiteral("plated.xln"), true, false, true));
    exporters.push_back(Drills(drawing, QStringLiteral("non_plated.xln"), false, true, false));
    auto* dxfOptions = new cDxfOptions;
    dxfOptions->device = new QFile(Path(QStringLiteral("mechanical/board.dxf")));
    exporters.push_back(std::make_shared<cDxf>(drawing, dxfOptions));
    if (withBom) {
      auto bom = std::make_shared<cBOMEngine>(drawing);
      bom->SetOutputFolder(folder.path());
      // Check tells the two kinds of csv file apart by "/bom" in the path, so this name and the
      // separator expected there belong together.
      bom->SetName(QStringLiteral("assembly/bom"));
      bom->SetOutputFormat(QStringLiteral("csv"));
      bom->SetListType(QStringLiteral("values"));
      bom->SetListAttributes(true);
      exporters.push_back(bom);
    }
    auto placement = std::make_shared<cPickAndPlaceProcessor>(drawing);
    placement->SetOutputFolder(folder.path());
    // The placeholder for the board side makes this one exporter name two files.
    placement->SetName(QStringLiteral("assembly/pnp_%BOARDSIDE"));
    placement->SetOutputFormat(QStringLiteral("csv"));
    exporters.push_back(placement);
    return exporters;
  }

  // The outside check of one file, by its kind; a text of what went wrong, empty when
  // the reader took it.
  QString Check(const QString& path, oDrawing* drawing)
  {
    // The suffix picks the reader. A suffix without a branch ends in an error text, so a new kind
    // of output cannot pass unchecked.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("gbr")) {
      QString messages;
      // The flashes themselves are not used for a Gerber layer. What counts are the messages and
      // the file gerbv writes out again, which must hold at least one flash (D03) or one drawn
      // line (D01).
      output_test::ReadGerbvFlashes(Gerbv(), path, &messages);
      const QByteArray read = ReadFileBytes(path + QStringLiteral(".round.gbr"));
      if (!read.contains("D03*") && !read.contains("D01*"))
        messages += QStringLiteral(" gerbv read nothing");
      return messages;
    }
    if (suffix == QLatin1String("xln"))
      return CheckDrills(path, drawing);
    if (suffix == QLatin1String("gbrjob")) {
      // Python exits with a code other than 0 when the text is not valid JSON, and its error
      // output becomes the failure text.
      const cProcessResult result = RunProcess(QStringLiteral("/usr/bin/python3"),
                                               {QStringLiteral("-c"),
                                                QStringLiteral("import json, sys; json.load(open(sys.argv[1]))"), path});
      return result.exitCode == 0 ? QString() : QString::fromUtf8(result.standardError);
    }
    if (suffix == QLatin1String("dxf")) {
      // A missing ezdxf is reported as a failure, so the DXF file is not passed over without a
      // check.
      if (!DxfReaderTest::EzdxfAvailable())
        return QString::fromLatin1(DxfReaderTest::MissingEzdxf);
      QString error;
      const QJsonObject read = DxfReaderTest::ReadDxf(path, &error);
      return read.value(QStringLiteral("entities")).toArray().isEmpty() ? QStringLiteral("no entities ") + error
                                                                        : QString();
    }
    if (suffix == QLatin1String("csv")) {
      std::vector<QStringList> rows;
      QString error;
      // The bill of materials is separated by semicolons and the placement list by commas; reading
      // with the wrong one would give the wrong number of cells below.
      const bool bom = path.contains(QStringLiteral("/bom"));
      if (!output_test::ReadCsvRows(path, bom ? QLatin1Char(';') : QLatin1Char(','), !bom, &rows, &error))
        return error;
      // Checked before rows.front(), which is undefined for an empty vector.
      if (rows.empty())
        return QStringLiteral("no rows");
      // A list of parts has its seven named columns and no empty cell after the last;
      // a placement list its six.
      return rows.front().size() == (bom ? 7 : 6) ? QString() : QStringLiteral("cells: ") + rows.front().join('|');
    }
    return QStringLiteral("unknown kind of file");
  }

  // The flashes gerbv reads lie where the collector has the holes, with their
  // diameters.
  QString CheckDrills(const QString& path, oDrawing* drawing)
  {
    QString messages;
    std::vector<output_test::tGerbvFlash> flashes = output_test::ReadGerbvFlashes(Gerbv(), path, &messages);
    if (!messages.isEmpty())
      return messages;
    // The slash is needed: non_plated.xln also ends in "plated.xln".
    const bool plated = path.endsWith(QStringLiteral("/plated.xln"));
    std::vector<output_test::tGerbvFlash> holes;
    // Positions and diameters come in whole units of 1/320000 mm, so a diameter of 256000 becomes
    // 0.8 mm, the unit of the flashes.
    for (const tDrillGroup& group : cDrillCollector(drawing).GetDrillGroups(
             -1, plated ? std::vector<int32_t>{VIA, PTH} : std::vector<int32_t>{NPTH}, 1, 16))
      for (const tDrill& drill : group)
        holes.push_back({drill.x / 320000.0, drill.y / 320000.0, drill.diameter / 320000.0});
    // Orders by x and then by y. The file and the collector may list the holes in different
    // orders, and sorting both the same way lets them be compared index by index.
    const auto byPlace = [](const output_test::tGerbvFlash& a, const output_test::tGerbvFlash& b) {
      return a.x != b.x ? a.x < b.x : a.y < b.y;
    };
    std::sort(flashes.begin(), flashes.end(), byPlace);
    std::sort(holes.begin(), holes.end(), byPlace);
    // No holes at all counts as a failure, since there would be nothing to compare. The equal
    // sizes also keep the index below within both lists.
    if (holes.empty() || flashes.size() != holes.size())
      return QStringLiteral("%1 flashes for %2 holes").arg(flashes.size()).arg(holes.size());
    // Allows 0.001 mm in position and 0.003 mm in diameter: a hole of 0.8 mm passes as 0.802 mm
    // and fails as 0.804 mm.
    for (size_t i = 0; i < holes.size(); ++i)
      if (std::abs(flashes[i].x - holes[i].x) > 0.001 || std::abs(flashes[i].y - holes[i].y) > 0.001 ||
          std::abs(flashes[i].diameter - holes[i].diameter) > 0.003)
        return QStringLiteral("flash at (%1, %2) of %3 mm for the hole at (%4, %5) of %6 mm")
            .arg(flashes[i].x)
            .arg(flashes[i].y)
            .arg(flashes[i].diameter)
            .arg(holes[i].x)
            .arg(holes[i].y)
            .arg(holes[i].diameter);
    return QString();
  }

  QString Gerbv()
  {
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    EXPECT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
    return gerbv;
  }

  void RunAndCheck(bool withBom)
  {
    // Created before the board is opened, so that messages from the opening are caught as well as
    // those from the run.
    cMessageAnswers answers;
    // Declared before the runner and therefore destroyed after it, because the exporters are built
    // on this drawing without owning it.
    const std::unique_ptr<oDrawing> drawing(Application::OpenDrawingFile(output_test::CamDemoPath(), 0, 1));
    ASSERT_TRUE(drawing && drawing->GetBoard());
    // Makes sure that the board really has its schematic beside it, as the run is meant to start
    // from both.
    ASSERT_TRUE(QFileInfo::exists(ReplaceFileExtension(output_test::CamDemoPath(), QStringLiteral(".sch"))));
    cCamExporterRunner runner;
    runner.AddExporters(Exporters(drawing.get(), withBom));
    // As a job run does: every folder exists before the first exporter runs.
    for (const QString& file : runner.GetOutputFiles())
      EnsureOutputDirectory(file);
    runner.Run();
    // Any message, whether from opening or from the run, fails the test with its text.
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));

    const QStringList files = runner.GetOutputFiles();
    // Five Gerber layers and their job file, two drill files, one DXF file and two placement files
    // make 11; the bill of materials is the twelfth.
    EXPECT_EQ(files.size(), withBom ? 12 : 11) << qPrintable(files.join('\n'));
    for (const QString& file : files) {
      SCOPED_TRACE(qPrintable(file));
      // A path outside the temporary folder would leave files behind after the test, so it ends
      // the check at once.
      ASSERT_TRUE(file.startsWith(folder.path()));
      ASSERT_TRUE(QFileInfo::exists(file));
      EXPECT_EQ(Check(file, drawing.get()), QString());
    }
  }

  // Removed with its contents when the fixture is destroyed, so each test starts with an empty
  // folder.
  QTemporaryDir folder;
  std::unique_ptr<cArgsKelvo> args;
};

TEST_F(CamRun, EveryFileOfTheRunPassesItsOutsideCheck)
{
  RunAndCheck(false);
}

TEST_F(CamRun, EveryFileOfTheRunWithItsBillOfMaterialsPassesItsOutsideCheck)
{
  RunAndCheck(true);
}

}  // namespace CamRunTest

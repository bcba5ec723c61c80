// The DXF drawings builder of JSON CAM jobs: the checks of a drawing section and their
// texts, the build that stops at the first refused element, the unit handed to each
// exporter and the file names through the job's placeholders.
#include "cam_ui/builder/camdrawingsexporterbuilder.h"

#include "cam_ui/processor/dxf.h"
#include "model/drawfile.h"

#include "../../output/cam_demo.h"
#include "../processor/dxf_reader.h"
#include "builder_boards.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace DrawingsBuilderTest {

using BuilderTest::Json;

// The builder's texts, word for word. The tests compare complete lists of them, so a changed
// wording, a different order or an additional message makes a case fail.
const QString M1 = QStringLiteral("Drawings section is missing outputs array");
const QString M2 = QStringLiteral("Drawings section contains an invalid output (not a JSON object)");
const QString M3 = QStringLiteral("Type of drawings output is not defined");
const QString M4 = QStringLiteral("Only DXF drawings are supported");
const QString M5 = QStringLiteral("filename_format of DXF output is not defined");
const QString M6 = QStringLiteral("Name of DXF output is not defined");
const QString M7 = QStringLiteral("Dxf signals_on_individual_layers attribute should be a boolean");

// Wraps the given elements in a section with the prefix drw_. An empty text gives an empty array,
// and several elements must bring their own commas. The temporary bytes behind constData() live
// until Json has returned.
QJsonObject Section(const QString& elements)
{
  return Json(
      QStringLiteral("{\"output_type\": \"drawing\", \"filename_prefix\": \"drw_\", \"outputs\": [%1]}")
          .arg(elements)
          .toUtf8()
          .constData());
}

// With individual false the signals_on_individual_layers key is left out altogether, not set to
// false; a missing key is refused by Build, while false is a proper value. The three texts are put
// in by one arg call, so percent signs in the format are not taken for markers.
QString Element(const QString& name, const QString& format = QString(), bool individual = true)
{
  return QStringLiteral("{\"type\": \"DXF\", \"name\": \"%1\", \"filename_format\": \"%2\"%3}")
      .arg(name, format, individual ? QStringLiteral(", \"signals_on_individual_layers\": true") : QString());
}

const QString Good = Element(QStringLiteral("top"));
const QString NoSignals = Element(QStringLiteral("top"), QString(), false);

TEST(CamDrawingsExporterBuilder, ValidateAndBuildRefuseWithTheirTexts)
{
  // The check and the build have separate expectations because they do not agree on every section.
  // Without a type, Validate gives two texts, M3 and M4, where Build stops after M3. An element
  // that is no object is named as such (M2) by Build alone. A missing layers flag passes Validate
  // and is refused by Build with M7.
  struct tCase {
    const char* what;
    QJsonObject section;
    bool verdict;
    QStringList validateErrors;
    size_t exporters;
    QStringList buildErrors;
  };
  // Build keeps the exporters made before the refusal: when the second of three elements is
  // refused, one exporter remains and the good third element is not reached. An empty outputs
  // array is valid and yields none.
  const std::vector<tCase> cases = {
      {"good", Section(Good + QStringLiteral(", ") + Good), true, {}, 2, {}},
      {"empty outputs", Section(QString()), true, {}, 0, {}},
      {"no outputs", Json("{\"output_type\": \"drawing\"}"), false, {M1}, 0, {M1}},
      {"outputs not an array", Json("{\"outputs\": {\"type\": \"DXF\"}}"), false, {M1}, 0, {M1}},
      {"lower-case dxf",
       Section(QStringLiteral("{\"type\": \"dxf\", \"name\": \"a\", \"filename_format\": \"\"}")),
       false,
       {M4},
       0,
       {M4}},
      {"no type",
       Section(QStringLiteral("{\"name\": \"a\", \"filename_format\": \"\"}")),
       false,
       {M3, M4},
       0,
       {M3}},
      {"not an object", Section(Good + QStringLiteral(", 7")), false, {M3, M4}, 1, {M2}},
      {"no format", Section(QStringLiteral("{\"type\": \"DXF\", \"name\": \"a\"}")), false, {M5}, 0, {M5}},
      {"no name",
       Section(QStringLiteral("{\"type\": \"DXF\", \"filename_format\": \"\"}")),
       false,
       {M6},
       0,
       {M6}},
      {"second of three without the layers flag",
       Section(Good + QStringLiteral(", ") + NoSignals + QStringLiteral(", ") + Good),
       true,
       {},
       1,
       {M7}},
      {"only the first refusal",
       Section(QStringLiteral(
           "{\"type\": \"DXF\", \"name\": \"a\"}, {\"type\": \"DXF\", \"filename_format\": \"\"}")),
       false,
       {M5},
       0,
       {M5}},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const tCase& c : cases) {
    // The units and the replacer are set before either call. A new object serves each case, so
    // messages of one case cannot appear in the next.
    cCamDrawingsExporterBuilder checker;
    checker.SetUnits(QStringLiteral("metric"));
    checker.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    EXPECT_EQ(checker.Validate(c.section), c.verdict) << c.what;
    EXPECT_EQ(checker.GetErrors(), c.validateErrors) << c.what;

    // A second builder, so that the messages of Validate do not mix with those of Build.
    cCamDrawingsExporterBuilder builder;
    builder.SetUnits(QStringLiteral("metric"));
    builder.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    // No board is passed: making the exporters does not need one here, as nothing is written.
    const auto exporters = builder.Build(c.section, folder.path(), nullptr);
    EXPECT_EQ(exporters.size(), c.exporters) << c.what;
    EXPECT_EQ(builder.IsValid(), c.buildErrors.isEmpty()) << c.what;
    EXPECT_EQ(builder.GetErrors(), c.buildErrors) << c.what;
  }
}

class CamDrawingsBuild : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the folder
    // and the board unchecked.
    ASSERT_TRUE(folder.isValid());
    QString report;
    board.reset(LoadDrawingFromXml(QStringLiteral("demo.brd"), output_test::CamDemoText(), &report));
    ASSERT_TRUE(board) << qPrintable(report);
  }

  // Each call has a builder of its own but shares the fixture's replacer, so placeholders set by
  // one build are still there in the next. It expects success; sections meant to be refused need
  // another way. The check is not fatal, so the exporters are still returned.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>>
  Build(const QJsonObject& section, const QString& units = QStringLiteral("metric"))
  {
    cCamDrawingsExporterBuilder builder;
    builder.SetUnits(units);
    builder.SetSymbolReplacer(replacer);
    auto exporters = builder.Build(section, folder.path(), board.get());
    EXPECT_TRUE(builder.IsValid()) << qPrintable(builder.GetErrors().join(QLatin1Char('\n')));
    return exporters;
  }

  // Cleaned, so that the expected path has the same form as the one the exporter reports.
  QString InFolder(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }

  cMessageAnswers answers;
  QTemporaryDir folder;
  // The exporters are given a bare pointer to this board. They are locals of the test body and are
  // gone before the fixture is taken down.
  std::unique_ptr<oDrawing> board;
  std::shared_ptr<SymbolReplacer> replacer = std::make_shared<SymbolReplacer>();
};

TEST_F(CamDrawingsBuild, NamesTheFilesThroughThePlaceholders)
{
  struct tCase {
    const char* what;
    QString format;
    QString file;
  };
  // An empty format falls back to the name with .dxf. In the second case %DRAWINGPREFIX gives
  // drw_, %N the board's name demo and %NAME top. %NAME must be recognised whole and not as %N
  // followed by AME. %% stands for one percent sign and %E for the board file's extension, brd.
  const std::vector<tCase> cases = {
      {"empty format", QString(), QStringLiteral("top.dxf")},
      {"prefix, board and name", QStringLiteral("%DRAWINGPREFIX%N_%NAME.dxf"),
       QStringLiteral("drw_demo_top.dxf")},
      {"percent and extension", QStringLiteral("%NAME_%%_%E.dxf"), QStringLiteral("top_%_brd.dxf")},
      {"folders kept", QStringLiteral("DXF/%NAME.dxf"), QStringLiteral("DXF/top.dxf")},
  };
  for (const tCase& c : cases) {
    const auto exporters = Build(Section(Element(QStringLiteral("top"), c.format)));
    ASSERT_EQ(exporters.size(), 1u) << c.what;
    EXPECT_EQ(BuilderTest::OutputFiles(*exporters.front()), QStringList{InFolder(c.file)}) << c.what;
  }
  // The placeholders of a drawing stay set for the job's later outputs.
  EXPECT_EQ(BuilderTest::Symbol(*replacer, "%DRAWINGPREFIX"), QStringLiteral("drw_"));
  // The value from the last case, whose element was also named top.
  EXPECT_EQ(BuilderTest::Symbol(*replacer, "%NAME"), QStringLiteral("top"));
}

TEST_F(CamDrawingsBuild, UnitAndSignalsGoToTheExporter)
{
  struct tCase {
    const char* units;
    bool individual;
    int32_t unit;
  };
  // Unit 1 is inches and 0 millimetres; an unknown unit text ends up as 0 and is not an error. The
  // flag varies with the unit so that neither can be mistaken for a constant.
  const std::vector<tCase> cases = {{"imperial", true, 1}, {"metric", false, 0}, {"x", true, 0}};
  for (const tCase& c : cases) {
    const QString element = QStringLiteral("{\"type\": \"DXF\", \"name\": \"n\", \"filename_format\": \"\", "
                                           "\"signals_on_individual_layers\": %1}")
                                .arg(c.individual ? QStringLiteral("true") : QStringLiteral("false"));
    const auto exporters = Build(Section(element), QString::fromLatin1(c.units));
    ASSERT_EQ(exporters.size(), 1u) << c.units;
    // The builder returns the general exporter interface; the options can be read only from the
    // concrete class. The null check after it must be fatal, as the pointer is used next.
    const auto* dxf = dynamic_cast<const cDxf*>(exporters.front().get());
    ASSERT_NE(dxf, nullptr);
    EXPECT_EQ(dxf->GetOptions()->unit, c.unit) << c.units;
    EXPECT_EQ(dxf->GetOptions()->signalsOnIndividualLayers, c.individual) << c.units;
    // The section has no key for this option, and it stays off in each case.
    EXPECT_FALSE(dxf->GetOptions()->exportElements) << c.units;
  }
}

TEST_F(CamDrawingsBuild, WritesTheFileItNames)
{
  // The file is read back with the ezdxf library, so without it there is nothing to compare and
  // the test is skipped, not failed.
  if (!DxfReaderTest::EzdxfAvailable())
    GTEST_SKIP() << DxfReaderTest::MissingEzdxf;
  const auto exporters = Build(Section(Element(QStringLiteral("top"), QStringLiteral("DXF/%N_%NAME.dxf"))),
                               QStringLiteral("imperial"));
  ASSERT_EQ(exporters.size(), 1u);
  // Asking for the files also makes the exporter take its name, so this has to come before Export.
  const QStringList files = BuilderTest::OutputFiles(*exporters.front());
  // The name includes the folder DXF, which the test does not create; the export has to provide it
  // for the file to be readable.
  ASSERT_EQ(files, QStringList{InFolder(QStringLiteral("DXF/demo_top.dxf"))});
  exporters.front()->Export();
  QString error;
  const QJsonObject read = DxfReaderTest::ReadDxf(files.front(), &error);
  EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
  // Inches.
  EXPECT_EQ(read.value(QStringLiteral("insunits")).toInt(), 1);
  // A file with a header alone would pass the unit check, so at least one entity is required as
  // well.
  EXPECT_FALSE(read.value(QStringLiteral("entities")).toArray().isEmpty());
}

} // namespace DrawingsBuilderTest

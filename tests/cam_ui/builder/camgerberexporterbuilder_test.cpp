// The Gerber output builder of JSON CAM jobs: the job file under the output's prefix,
// the "outputs" array read item by item up to the first refused one, the order of the
// errors, and the files of the exporter it hands over, written and read by gerbv.
#include "cam_ui/builder/camgerberexporterbuilder.h"

#include "output/gerberx2export.h"
#include "output/p_gerberx2plotdevice.h"

#include "../../output/cam_demo.h"
#include "../../output/gerbv_runner.h"
#include "builder_boards.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace GerberBuilderTest {

using BuilderTest::Json;

// A complete item with no advanced options. The %PREFIX in its file name gives way to the output's
// prefix, so under CAMOutputs/GerberFiles the file comes out as
// CAMOutputs/GerberFiles/copper_top.gbr.
const char* const TopCopper = R"({"polarity": "positive", "layers": [1, 17, 18], "name": "Top Copper",
    "config": {"file_function": "copper", "layer": 1, "layer_details": "signal", "layer_type": "top"},
    "filename_format": "%PREFIX/copper_top.gbr"})";
// The one item here with advanced options: its offset_x of 1 is the value the units test follows
// into the layer configuration.
const char* const BottomCopper = R"({"polarity": "positive", "layers": [16, 17, 18], "name": "Bottom Copper",
    "config": {"file_function": "copper", "layer": 2, "layer_details": "signal", "layer_type": "bottom"},
    "filename_format": "%PREFIX/copper_bottom.gbr",
    "advanced_options": {"offset_x": 1, "offset_y": 0, "mirror": false, "rotate": false, "upside_down": false}})";
// Refused with "invalid polarity", because the key is absent.
const char* const NoPolarity = R"({"layers": [1]})";
// The polarity is good and layers is a number instead of an array, so a refusal of this item would
// not read "invalid polarity". That makes it visible if reading goes on past an earlier refused
// item.
const char* const BadLayers = R"({"polarity": "positive", "layers": 2})";

// A Gerber output as the job templates write it, with the changes of the text.
QJsonObject Output(const QString& items, const char* changes = "{}")
{
  // The items are put in by a single arg() call, so the percent signs inside them, as in %PREFIX,
  // are not taken for further place markers.
  QJsonObject output = Json(QStringLiteral(R"({"filename_prefix": "CAMOutputs/GerberFiles",
      "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": true, "output_type": "gerber",
      "version": "RS274X", "outputs": [%1]})")
                                .arg(items)
                                .toUtf8()
                                .constData());
  // Changes work on top-level keys only: insert() replaces the whole value of a key or adds a new
  // one. A key cannot be taken away like this, so tests that need one missing call remove() on the
  // result.
  const QJsonObject change = Json(changes);
  for (auto it = change.begin(); it != change.end(); ++it)
    output.insert(it.key(), it.value());
  return output;
}

class CamGerberBuilder : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the folder
    // and the board without checking them again.
    ASSERT_TRUE(folder.isValid());
    QString report;
    board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
    ASSERT_TRUE(board) << qPrintable(report);
  }

  // Runs one build with a fresh builder, so no errors carry over from an earlier call. The verdict
  // and the errors are copied to the fixture because the builder ends with this function, while
  // the exporter goes on to the caller.
  std::unique_ptr<CamExporter::ICamExporter> Build(const QJsonObject& output, const QString& units = "metric")
  {
    cCamGerberExporterBuilder builder;
    builder.SetUnits(units);
    builder.SetSymbolReplacer(replacer);
    auto exporter = builder.Build(board.get(), output, folder.path());
    valid = builder.IsValid();
    errors = builder.GetErrors();
    return exporter;
  }

  // Turns a path relative to the output folder into the cleaned absolute form, so that it can be
  // compared as plain text with the exporter's file names.
  QString InFolder(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }

  cMessageAnswers answers;
  QTemporaryDir folder;
  // Owned by the fixture and passed to the builder as a bare pointer; it outlives the exporters,
  // which are locals of the test bodies.
  std::unique_ptr<oDrawing> board;
  std::shared_ptr<SymbolReplacer> replacer = std::make_shared<SymbolReplacer>();
  bool valid = false;
  QStringList errors;
};

TEST_F(CamGerberBuilder, JobFileGoesUnderTheTrimmedPrefix)
{
  struct tCase {
    const char* what;
    const char* changes;
    QString jobFile;
  };
  // Blanks around the prefix and a leading slash are dropped, and a prefix that is empty, blank or
  // not a text puts the job file directly in the folder. The %N case shows that the job file's
  // path keeps such a marker as written.
  const std::vector<tCase> cases = {
      {"prefix", "{}", QStringLiteral("CAMOutputs/GerberFiles/gerber_job.gbrjob")},
      {"empty prefix", R"({"filename_prefix": ""})", QStringLiteral("gerber_job.gbrjob")},
      {"prefix not a text", R"({"filename_prefix": 3})", QStringLiteral("gerber_job.gbrjob")},
      {"blank prefix", R"({"filename_prefix": "  "})", QStringLiteral("gerber_job.gbrjob")},
      {"blanks around", R"({"filename_prefix": " CAMOutputs/GerberFiles "})",
       QStringLiteral("CAMOutputs/GerberFiles/gerber_job.gbrjob")},
      {"leading slash", R"({"filename_prefix": "/CAMOutputs/GerberFiles"})",
       QStringLiteral("CAMOutputs/GerberFiles/gerber_job.gbrjob")},
      {"placeholders stay", R"({"filename_prefix": "%N"})", QStringLiteral("%N/gerber_job.gbrjob")},
  };
  for (const tCase& c : cases) {
    const QJsonObject output = Output(QString::fromLatin1(TopCopper), c.changes);
    const auto exporter = Build(output);
    ASSERT_TRUE(exporter) << c.what << qPrintable(errors.join(QLatin1Char('\n')));
    EXPECT_TRUE(valid) << c.what;
    const QStringList files = BuilderTest::OutputFiles(*exporter);
    // The job file and the one copper file; the job file comes first.
    ASSERT_EQ(files.size(), 2) << c.what;
    EXPECT_EQ(files.front(), InFolder(c.jobFile)) << c.what;
    // Building only works out the names: nothing is on disk before Export().
    EXPECT_FALSE(QFile::exists(files.front())) << c.what;
  }
  QJsonObject withoutPrefix = Output(QString::fromLatin1(TopCopper));
  withoutPrefix.remove(QStringLiteral("filename_prefix"));
  const auto exporter = Build(withoutPrefix);
  ASSERT_TRUE(exporter);
  EXPECT_EQ(BuilderTest::OutputFiles(*exporter).front(), InFolder(QStringLiteral("gerber_job.gbrjob")));
}

TEST_F(CamGerberBuilder, BuildsOrRefusesTheOutput)
{
  struct tCase {
    const char* what;
    QJsonObject output;
    // Expected messages in their exact order; an empty list also means that the output must be
    // accepted.
    QStringList errors;
    QStringList files;
  };
  const QString comma = QStringLiteral(", ");
  const QString top = QString::fromLatin1(TopCopper);
  // An empty outputs array is accepted and gives an exporter with no files, while an object or a
  // missing key is refused. In the last case the item's error comes before the header's, so the
  // order of the list matters.
  const std::vector<tCase> cases = {
      {"no job file",
       Output(top, R"({"generate_job_file": false})"),
       {},
       {QStringLiteral("CAMOutputs/GerberFiles/copper_top.gbr")}},
      {"two items",
       Output(top + comma + QString::fromLatin1(BottomCopper)),
       {},
       {QStringLiteral("CAMOutputs/GerberFiles/gerber_job.gbrjob"),
        QStringLiteral("CAMOutputs/GerberFiles/copper_top.gbr"),
        QStringLiteral("CAMOutputs/GerberFiles/copper_bottom.gbr")}},
      {"no items", Output(QString(), R"({"generate_job_file": false})"), {}, {}},
      {"outputs an object",
       Output(top, R"({"outputs": {}})"),
       {QStringLiteral("Invalid outputs section")},
       {}},
      {"outputs missing",
       [&] {
         QJsonObject output = Output(top);
         output.remove(QStringLiteral("outputs"));
         return output;
       }(),
       {QStringLiteral("Invalid outputs section")},
       {}},
      // The third item would be refused with a text of its own: it is never read.
      {"second of three refused",
       Output(top + comma + QString::fromLatin1(NoPolarity) + comma + QString::fromLatin1(BadLayers)),
       {QStringLiteral("invalid polarity")},
       {}},
      {"refused header and item",
       Output(QString::fromLatin1(NoPolarity), R"({"output_type": "drill"})"),
       {QStringLiteral("invalid polarity"), QStringLiteral("the attribute output_type is an invalid value")},
       {}},
  };
  for (const tCase& c : cases) {
    const auto exporter = Build(c.output);
    EXPECT_EQ(bool(exporter), c.errors.isEmpty()) << c.what;
    EXPECT_EQ(valid, c.errors.isEmpty()) << c.what;
    EXPECT_EQ(errors, c.errors) << c.what;

    // Validate() gets no board and no folder, yet must reach the same verdict with the same
    // messages as Build(). A separate builder keeps the two error lists apart.
    cCamGerberExporterBuilder checker;
    checker.SetUnits(QStringLiteral("metric"));
    checker.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    EXPECT_EQ(checker.Validate(c.output), c.errors.isEmpty()) << c.what;
    EXPECT_EQ(checker.GetErrors(), c.errors) << c.what;
    if (!exporter)
      continue;
    QStringList expected;
    for (const QString& file : c.files)
      expected << InFolder(file);
    EXPECT_EQ(BuilderTest::OutputFiles(*exporter), expected) << c.what;
    const auto* gerber = dynamic_cast<const cGerberX2Export*>(exporter.get());
    ASSERT_NE(gerber, nullptr) << c.what;
    // Layer configurations do not count the job file. Three files give 3 - 1 = 2 configurations,
    // one file gives 1 and none gives 0. This holds because the only case with a single file has
    // the job file turned off; a case with a job file alone would break the formula.
    EXPECT_EQ(gerber->GetLayerConfigs().size(), size_t(c.files.size()) - (c.files.size() > 1 ? 1 : 0))
        << c.what;
  }
}

TEST_F(CamGerberBuilder, OffsetsAreInTheJobsUnitsAndAMissingBoardBuildsNothing)
{
  const QString items = QString::fromLatin1(BottomCopper);
  // The offset of 1 is one millimetre or one inch: 320000 internal units per millimetre, times
  // 25.4, makes 8128000.
  for (const auto& c : {std::make_pair("metric", 320000), std::make_pair("imperial", 8128000)}) {
    // The output's own unit does not change the unit of the offsets.
    const auto exporter = Build(Output(items, R"({"unit": "metric"})"), QString::fromLatin1(c.first));
    ASSERT_TRUE(exporter) << c.first << qPrintable(errors.join(QLatin1Char('\n')));
    const auto* gerber = dynamic_cast<const cGerberX2Export*>(exporter.get());
    ASSERT_NE(gerber, nullptr);
    ASSERT_EQ(gerber->GetLayerConfigs().size(), 1u);
    EXPECT_EQ(gerber->GetLayerConfigs().front().offsetX, c.second) << c.first;
  }
  cCamGerberExporterBuilder builder;
  builder.SetUnits(QStringLiteral("metric"));
  builder.SetSymbolReplacer(replacer);
  // Without a board there is no exporter and the builder reports itself invalid, although the
  // output is the same one that was accepted above.
  EXPECT_FALSE(builder.Build(nullptr, Output(items), folder.path()));
  EXPECT_FALSE(builder.IsValid());
  // A refused header leaves no converter: the item is still checked key by key.
  cCamGerberExporterBuilder checker;
  checker.SetUnits(QStringLiteral("metric"));
  checker.SetSymbolReplacer(replacer);
  // The item is sound, so the header's message must be the only one; a second message would mean
  // that the missing converter was blamed on the item.
  EXPECT_FALSE(checker.Validate(Output(items, R"({"output_type": "drill"})")));
  EXPECT_EQ(checker.GetErrors(),
            QStringList{QStringLiteral("the attribute output_type is an invalid value")});
}

TEST_F(CamGerberBuilder, WrittenFilesAreReadByGerbv)
{
  // An empty result means that gerbv is not on the search path; the test then fails instead of
  // being skipped.
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  const auto exporter = Build(
      Output(QString::fromLatin1(TopCopper) + QStringLiteral(", ") + QString::fromLatin1(BottomCopper)));
  ASSERT_TRUE(exporter) << qPrintable(errors.join(QLatin1Char('\n')));
  const QStringList files = BuilderTest::OutputFiles(*exporter);
  ASSERT_EQ(files.size(), 3);
  exporter->Export();
  EXPECT_TRUE(QFile::exists(files[0])) << qPrintable(files[0]);
  // Starts at 1 because files[0] is the job file, which is not a Gerber drawing and is only
  // checked for existence.
  for (int i = 1; i < files.size(); ++i) {
    ASSERT_TRUE(QFile::exists(files[i])) << qPrintable(files[i]);
    QString messages;
    const auto flashes = output_test::ReadGerbvFlashes(gerbv, files[i], &messages);
    // Any message collected while reading fails the test, even if flashes were found.
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    // The pads of the demo board's parts on both sides.
    EXPECT_FALSE(flashes.empty()) << qPrintable(files[i]);
  }
}

} // namespace GerberBuilderTest

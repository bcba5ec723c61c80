// The settings of a Gerber output of a JSON CAM job: the checks in their order, the
// record they fill and the unit converter of the job.
#include "cam_ui/parser/item/gerberx2jsonparserconfigheader.h"

#include "dialogs/widgets/unitconverter.h"
#include "output/p_gerberx2plotdevice.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace GerberHeaderTest {

// Feeds JSON outputs to cGerberX2ConfigHeaderParser and compares its verdict, error texts and
// filled record with written expectations. The first test gives each table row a parser of its own
// and describes the expected record as changes to a default cGerberX2ConfigHeader, so the default
// values come from that class and are not spelled out here. The second test looks at the unit
// converter and at what a parser keeps when it is used again. The job's unit is set before Parse,
// because an output without a unit key takes it over.
QJsonObject Output(const char* json)
{
  // Text that is no valid JSON becomes an empty object without complaint, so a typo in a row shows
  // up as the output_type error.
  return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A row holds the two inputs and either an error or a change. One text is enough for a bad output,
// since the parser stops at the first check that fails.
struct tCase {
  const char* output;
  const char* jobUnit;
  // Empty for a valid output.
  QString error;
  // The record's changes from its defaults, for a valid output.
  std::function<void(cGerberX2ConfigHeader&)> change;
};

// Compares field by field, so a failure names the field and the remaining ones are still checked.
// A field added to the record stays untested until it gets a line here.
void ExpectSameRecord(const cGerberX2ConfigHeader& actual, const cGerberX2ConfigHeader& expected,
                      const char* label)
{
  EXPECT_EQ(actual.outputType, expected.outputType) << label;
  EXPECT_EQ(actual.unit, expected.unit) << label;
  EXPECT_EQ(actual.integerDigits, expected.integerDigits) << label;
  EXPECT_EQ(actual.decimalDigits, expected.decimalDigits) << label;
  EXPECT_EQ(actual.part, expected.part) << label;
  EXPECT_EQ(actual.partText, expected.partText) << label;
  EXPECT_EQ(actual.exportFileAttributes, expected.exportFileAttributes) << label;
  EXPECT_EQ(actual.keepOldTechnique, expected.keepOldTechnique) << label;
  EXPECT_EQ(actual.generateJobFile, expected.generateJobFile) << label;
  EXPECT_EQ(actual.jobOwner, expected.jobOwner) << label;
  EXPECT_EQ(actual.jobProjectId, expected.jobProjectId) << label;
  EXPECT_EQ(actual.jobBoardThickness, expected.jobBoardThickness) << label;
  // Not compared with the expected record: jobFile must be unset for every valid row, also where
  // generate_job_file is true.
  EXPECT_FALSE(actual.jobFile) << "no job file is attached here: " << label;
}

// One text serves both numbers, so each range row keeps one of them good: 2 and 7 fails by the
// decimal, 7 and 5 by the integer.
const QString kRange =
    QStringLiteral("Invalid format_specifier integer should be between: [0,6] and decimal between [4,6]");
// Expected for a missing format_specifier, for an array and also for an empty object; an object
// that lacks only "decimal" gets kRange instead.
const QString kObject = QStringLiteral("Invalid format_specifier should be an Object {integer:2, decimal:6}");
const QString kVersion =
    QStringLiteral("Invalid version option, should be a string (RS274X, RS274X_X2COMMENTS, X2)");
// The same text answers a bad unit in the output and a bad unit of the job that the output falls
// back on.
const QString kUnit = QStringLiteral("invalid unit option should be a string (imperial, metric)");

// The minimal valid output with one key added or replaced.
#define GERBER_OUTPUT(extra)                                                                                 \
  "{\"output_type\": \"Gerber\", \"format_specifier\": {\"integer\": 3, \"decimal\": 4}, "                   \
  "\"generate_job_file\": true" extra "}"

// The extra text of GERBER_OUTPUT lands behind the last key and must bring its own leading comma.
// Rows that alter the format or generate_job_file are written out in full.
TEST(GerberOutputHeader, ChecksInOrderAndFillsTheRecord)
{
  // Sets only what a minimal output changes; the metric unit, the X2 type and the exported
  // attributes are already the defaults, as the rows naming them expect no further change.
  const auto minimal = [](cGerberX2ConfigHeader& h) {
    h.integerDigits = 3;
    h.decimalDigits = 4;
    // No key of the JSON asks for this flag. It comes with generate_job_file being true, and the
    // row with false leaves it at its default.
    h.jobBoardThickness = true;
  };
  const std::vector<tCase> cases = {
      {GERBER_OUTPUT(""), "metric", {}, minimal},
      {GERBER_OUTPUT(""),
       "imperial",
       {},
       [&](cGerberX2ConfigHeader& h) {
         minimal(h);
         // There is no unit key in this output, so the job's "imperial" decides.
         h.unit = cGerberX2ConfigHeader::Imperial;
       }},
      {GERBER_OUTPUT(", \"unit\": \"Metric\""), "imperial", {}, minimal},
      {GERBER_OUTPUT(", \"unit\": \"IMPERIAL\""),
       "metric",
       {},
       [&](cGerberX2ConfigHeader& h) {
         minimal(h);
         // The output's own unit wins over the job's "metric", and its letter case does not
         // matter.
         h.unit = cGerberX2ConfigHeader::Imperial;
       }},
      {GERBER_OUTPUT(", \"unit\": 1"), "metric", kUnit, nullptr},
      {GERBER_OUTPUT(", \"unit\": \"furlong\""), "metric", kUnit, nullptr},
      {GERBER_OUTPUT(""), "furlong", kUnit, nullptr},
      {GERBER_OUTPUT(", \"version\": \"rs274x_x2comments\""),
       "metric",
       {},
       [&](cGerberX2ConfigHeader& h) {
         minimal(h);
         h.outputType = cGerberX2ConfigHeader::RS274X_X2COMMENTS;
       }},
      {GERBER_OUTPUT(", \"version\": \"RS274X\""),
       "metric",
       {},
       [&](cGerberX2ConfigHeader& h) {
         minimal(h);
         h.outputType = cGerberX2ConfigHeader::RS274X;
       }},
      {GERBER_OUTPUT(", \"version\": \"x2\""), "metric", {}, minimal},
      {GERBER_OUTPUT(", \"version\": null"), "metric", kVersion, nullptr},
      {GERBER_OUTPUT(", \"version\": \"\""), "metric", kVersion, nullptr},
      {GERBER_OUTPUT(", \"export_file_attributes\": false"),
       "metric",
       {},
       [&](cGerberX2ConfigHeader& h) {
         minimal(h);
         h.exportFileAttributes = false;
       }},
      {GERBER_OUTPUT(", \"export_file_attributes\": \"yes\""), "metric",
       QStringLiteral("invalid export_file_attributes should be a bool (true or false)"), nullptr},
      {R"({"output_type": "gerber", "format_specifier": {"integer": 2, "decimal": 7}, "generate_job_file": true})",
       "metric", kRange, nullptr},
      {R"({"output_type": "gerber", "format_specifier": {"integer": 7, "decimal": 5}, "generate_job_file": true})",
       "metric", kRange, nullptr},
      {R"({"output_type": "gerber", "format_specifier": {"integer": "3", "decimal": 4}, "generate_job_file": true})",
       "metric", kRange, nullptr},
      {R"({"output_type": "gerber", "format_specifier": {"integer": 3}, "generate_job_file": true})",
       "metric", kRange, nullptr},
      {R"({"output_type": "gerber", "format_specifier": {}, "generate_job_file": true})", "metric", kObject,
       nullptr},
      {R"({"output_type": "gerber", "format_specifier": [3, 4], "generate_job_file": true})", "metric",
       kObject, nullptr},
      {R"({"output_type": "gerber", "generate_job_file": true})", "metric", kObject, nullptr},
      // The digits keep their low eight bits: 262 is 6, 261 is 5.
      {R"({"output_type": "gerber", "format_specifier": {"integer": 262, "decimal": 261}, "generate_job_file": true})",
       "metric",
       {},
       [&](cGerberX2ConfigHeader& h) {
         // Called for the board thickness; the digits it sets are overwritten next, so it has to
         // come first.
         minimal(h);
         h.integerDigits = 6;
         h.decimalDigits = 5;
       }},
      {GERBER_OUTPUT(", \"keepOldTechnique\": true"),
       "metric",
       {},
       [&](cGerberX2ConfigHeader& h) {
         minimal(h);
         h.keepOldTechnique = true;
       }},
      {GERBER_OUTPUT(", \"keepOldTechnique\": 1"), "metric",
       QStringLiteral("Invalid keepOldTechnique should be a bool (true or false)"), nullptr},
      {R"({"output_type": "gerber", "format_specifier": {"integer": 3, "decimal": 4}})", "metric",
       QStringLiteral("invalid generate_job_file should be a bool (true or false)"), nullptr},
      {R"({"output_type": "gerber", "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": "true"})",
       "metric", QStringLiteral("invalid generate_job_file should be a bool (true or false)"), nullptr},
      {R"({"output_type": "gerber", "format_specifier": {"integer": 3, "decimal": 6}, "generate_job_file": false})",
       "metric",
       {},
       [](cGerberX2ConfigHeader& h) {
         // minimal is not used here, because it would also expect the board thickness flag.
         h.integerDigits = 3;
         // Six is the upper end of the decimal range and still passes; the minimal output covers
         // the lower end with 4.
         h.decimalDigits = 6;
         h.generateJobFile = false;
       }},
      // The output type is checked before everything else is.
      {R"({"output_type": "drill", "version": null, "unit": 1})", "metric",
       QStringLiteral("the attribute output_type is an invalid value"), nullptr},
      {R"({"version": "X2"})", "metric", QStringLiteral("the attribute output_type is an invalid value"),
       nullptr},
  };
  for (const tCase& c : cases) {
    // A new parser for each row, since error texts pile up in a parser and would spill into the
    // next comparison.
    cGerberX2ConfigHeaderParser parser;
    parser.SetDefaultUnit(QString::fromLatin1(c.jobUnit));
    const auto header = parser.Parse(Output(c.output));
    EXPECT_EQ(parser.IsValid(), c.error.isEmpty()) << c.output;
    EXPECT_EQ(bool(header), c.error.isEmpty()) << c.output;
    // Comparing the whole list proves that checking stops at the first failure: the "drill" row
    // also has a bad version and unit, yet only the output_type text is expected.
    EXPECT_EQ(parser.GetErrors(), c.error.isEmpty() ? QStringList() : QStringList(c.error)) << c.output;
    // Rows for errors carry an empty change, and calling it would throw.
    if (!header)
      continue;
    cGerberX2ConfigHeader expected;
    c.change(expected);
    ExpectSameRecord(*header, expected, c.output);
  }
}

TEST(GerberOutputHeader, TheConverterFollowsTheJobsUnitAndErrorsAccumulate)
{
  struct tConverterCase {
    const char* jobUnit;
    const char* output;
    // Null means that no converter is expected.
    const char* converter;
  };
  // The first two rows set the output's unit against the job's, which shows that the converter
  // ignores the former. The "drill" row shows that a failed parse leaves no converter.
  const std::vector<tConverterCase> cases = {
      {"metric", GERBER_OUTPUT(", \"unit\": \"imperial\""), "MmConverter"},
      {"imperial", GERBER_OUTPUT(", \"unit\": \"metric\""), "InchConverter"},
      {"metric", GERBER_OUTPUT(""), "MmConverter"},
      {"metric", R"({"output_type": "drill"})", nullptr},
      // The output's own unit passes; the job's word has no converter.
      {"Metric", GERBER_OUTPUT(", \"unit\": \"metric\""), nullptr},
  };
  for (const auto& c : cases) {
    cGerberX2ConfigHeaderParser parser;
    parser.SetDefaultUnit(QString::fromLatin1(c.jobUnit));
    parser.Parse(Output(c.output));
    const auto converter = parser.CreateUnitConverter();
    EXPECT_EQ(bool(converter), c.converter != nullptr) << c.jobUnit << " " << c.output;
    // Both are tested because a mismatch was already reported above and must not end in a null
    // access.
    if (converter && c.converter) {
      EXPECT_EQ(converter->Name(), QString::fromLatin1(c.converter)) << c.jobUnit << " " << c.output;
    }
  }

  // From here on a single parser is used for several outputs, to see what it carries over.
  cGerberX2ConfigHeaderParser parser;
  EXPECT_FALSE(parser.CreateUnitConverter()) << "nothing before a parse";
  parser.Parse(Output(R"({"output_type": "drill"})"));
  parser.Parse(Output(GERBER_OUTPUT(", \"version\": null")));
  // The texts stand in the order of the parses, one from each failed output.
  EXPECT_EQ(parser.GetErrors(), QStringList({"the attribute output_type is an invalid value", kVersion}));
  // Passes without a call of SetDefaultUnit, so a new parser already starts with an accepted unit.
  ASSERT_TRUE(parser.Parse(Output(GERBER_OUTPUT(""))));
  // The verdict is that of the last parse alone, while the error list covers all of them.
  EXPECT_TRUE(parser.IsValid());
  EXPECT_EQ(parser.GetErrors().size(), 2) << "a good parse adds nothing and keeps the earlier texts";
}

} // namespace GerberHeaderTest

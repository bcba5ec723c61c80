// The header checks of JSON CAM jobs.
#include "languages.h"
#include "output/camjob.h"
#include "qt_print.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace CamJobHeaderTest {
// Runs variations of one good header through cCamJob and reads back the verdict, error texts,
// units and outputs. Verdict and texts are separate results: some bad keys only add a text, others
// make the header fail, and a missing author fails without a text. A job can take a new header at
// any time; its texts then start anew while its last good unit stays. The description test works
// differently: it reads GetDescription without parsing the header and runs each language in a
// child process, which reports through its exit code.
QJsonObject GoodHeader()
{
  return {{"type", "KELVO CAM job"},
          {"version", "9.2.0"},
          {"timestamp", "2019-07-17T17:48:33"},
          {"description", QJsonObject{{"EN", "a job"}}},
          {"units", "metric"},
          {"output_type", "directory"},
          {"author", QJsonObject{{"name", "Ann"}, {"email", "ann@example.org"}}},
          {"outputs", QJsonArray{QJsonObject{{"output_type", "gerber"}}}}};
}

// Keys to change in the good header; an undefined value removes the key.
using cChanges = std::vector<std::pair<QString, QJsonValue>>;

// Applies the changes in order to a fresh good header, so a later pair for the same key wins.
QJsonObject Header(const cChanges& changes)
{
  QJsonObject header = GoodHeader();
  for (const auto& change : changes) {
    if (change.second.isUndefined())
      header.remove(change.first);
    else
      header.insert(change.first, change.second);
  }
  return header;
}

// Builds the label that tells the table rows apart in failure messages; the row without changes
// has an empty one.
std::string Describe(const cChanges& changes)
{
  QStringList parts;
  for (const auto& change : changes) {
    // A QJsonDocument takes only an object or an array at its top, hence the array around the
    // value: units changed to "mm" reads units=["mm"].
    const QJsonDocument value(QJsonArray{change.second});
    parts << change.first + "=" + QString::fromUtf8(value.toJson(QJsonDocument::Compact));
  }
  return parts.join(' ').toStdString();
}

const QString kUnitsText = QStringLiteral("Invalid units option should be a string (imperial, metric)");
const QString kOutputTypeText = QStringLiteral("Invalid output_type option should be a string (directory, zip)");
const QString kTypeText = QStringLiteral("Invalid type should be a string");
// Brought by a value that is no string; the content is not checked, so "yesterday" passes.
const QString kTimestampText =
    QStringLiteral("Invalid timestamp should be a string with format 2017-08-23T23:51:48.607Z");
const QString kDescriptionText = QStringLiteral("Invalid description should be an Object description");
const QString kOutputsText = QStringLiteral("Invalid outputs should be an array");
const QJsonValue kMissing(QJsonValue::Undefined);
}  // namespace CamJobHeaderTest
using namespace CamJobHeaderTest;

// Bad units, output_type or author make the header fail; a bad type, timestamp, description or
// outputs only adds its text. The combined rows pin the order: type, timestamp and description
// report in that sequence, units comes before output_type and author, and outputs comes after
// author.
TEST(CamJobHeader, ChecksTheTopLevelKeysInOrder)
{
  const struct {
    cChanges changes;
    bool valid;
    // Can hold texts although valid is true, and can be empty although it is false.
    QStringList errors;
    QString units;  // after a job in "metric" was checked first
  } cases[] = {
      {{}, true, {}, "metric"},
      {{{"units", "METRIC"}}, true, {}, "metric"},
      {{{"units", "Imperial"}}, true, {}, "imperial"},
      // A bad unit word keeps the last good one.
      {{{"units", "mm"}}, false, {kUnitsText}, "metric"},
      {{{"units", kMissing}}, false, {kUnitsText}, "metric"},
      {{{"units", 1}}, false, {kUnitsText}, "metric"},
      // Key names are exact.
      {{{"units", kMissing}, {"Units", "imperial"}}, false, {kUnitsText}, "metric"},
      {{{"output_type", "ZIP"}}, true, {}, "metric"},
      {{{"output_type", "Directory"}}, true, {}, "metric"},
      {{{"output_type", "folder"}}, false, {kOutputTypeText}, "metric"},
      {{{"output_type", kMissing}}, false, {kOutputTypeText}, "metric"},
      {{{"timestamp", "2018-09-15T00:00:00"}}, true, {}, "metric"},
      {{{"timestamp", "yesterday"}}, true, {}, "metric"},
      {{{"timestamp", 5}}, true, {kTimestampText}, "metric"},
      {{{"type", 1}}, true, {kTypeText}, "metric"},
      {{{"type", kMissing}, {"version", 9}}, true, {kTypeText}, "metric"},
      {{{"description", "abc"}}, true, {kDescriptionText}, "metric"},
      // Without an author object the header fails and says nothing.
      {{{"author", kMissing}}, false, {}, "metric"},
      {{{"author", "Ann"}}, false, {}, "metric"},
      {{{"author", QJsonObject()}}, false, {"name Invalid must be a string"}, "metric"},
      {{{"author", QJsonObject{{"name", 3}}}}, false, {"name Invalid must be a string"}, "metric"},
      {{{"author", QJsonObject{{"name", ""}}}}, true, {}, "metric"},
      {{{"author", QJsonObject{{"name", "x"}, {"email", "x"}}}}, false, {"email Invalid must be an email address"}, "metric"},
      {{{"author", QJsonObject{{"name", "x"}, {"email", "@"}}}}, true, {}, "metric"},
      {{{"author", QJsonObject{{"name", "x"}, {"email", ""}}}}, true, {}, "metric"},
      {{{"author", QJsonObject{{"name", "x"}, {"email", 7}}}}, true, {}, "metric"},
      {{{"outputs", kMissing}}, true, {kOutputsText}, "metric"},
      {{{"outputs", QJsonObject()}}, true, {kOutputsText}, "metric"},
      // The first failing check ends the header; texts before it stay.
      {{{"units", "mm"}, {"author", kMissing}}, false, {kUnitsText}, "metric"},
      {{{"units", "inch"}, {"output_type", "folder"}}, false, {kUnitsText}, "metric"},
      {{{"type", 1}, {"description", "abc"}, {"units", "Imperial"}, {"author", kMissing}, {"outputs", 2}},
       false,
       {kTypeText, kDescriptionText},
       "imperial"},
      {{{"type", 1}, {"timestamp", 5}, {"description", "abc"}, {"outputs", 2}},
       true,
       {kTypeText, kTimestampText, kDescriptionText, kOutputsText},
       "metric"},
  };
  for (const auto& c : cases) {
    const QJsonObject header = Header(c.changes);
    const std::string label = Describe(c.changes);
    // Units outlive a header, so each row needs a job of its own.
    cCamJob job;
    // A first job with a text of its own: the second check keeps none of it.
    job.SetHeaderObject(Header({{"type", 1}}));
    // Stops the test on failure, because this first check also puts the job into "metric", on
    // which the units column relies.
    ASSERT_TRUE(job.ParseHeader());
    ASSERT_EQ(job.GetHeaderErrors(), QStringList{kTypeText});
    job.SetHeaderObject(header);
    EXPECT_EQ(job.ParseHeader(), c.valid) << label;
    EXPECT_EQ(job.GetHeaderErrors(), c.errors) << label;
    // A new job starts as "imperial", so "metric" after a bad unit shows that the earlier value
    // was kept and not reset.
    EXPECT_EQ(job.GetUnits(), c.units) << label;
    // toArray gives an empty array for a missing key or another type, which is what the job must
    // answer too. The array belongs to the new header even when its check failed early.
    EXPECT_EQ(job.GetOutputsArray(), header.value("outputs").toArray()) << label;
  }
}

// The steps build on each other in one job: the start value, a failed check that leaves it alone,
// then a good one that replaces it.
TEST(CamJobHeader, UnitsAreImperialUntilAUnitsCheckSucceeds)
{
  cCamJob job;
  EXPECT_EQ(job.GetUnits(), QStringLiteral("imperial"));
  EXPECT_TRUE(job.GetOutputsArray().isEmpty());
  job.SetHeaderObject(Header({{"units", "metres"}}));
  EXPECT_FALSE(job.ParseHeader());
  EXPECT_EQ(job.GetUnits(), QStringLiteral("imperial"));
  // The outputs can be read although the check has just failed on the units.
  EXPECT_EQ(job.GetOutputsArray().size(), 1);
  job.SetHeaderObject(Header({{"units", "Metric"}}));
  EXPECT_TRUE(job.ParseHeader());
  // The word is kept in lower case, whatever its spelling in the header.
  EXPECT_EQ(job.GetUnits(), QStringLiteral("metric"));
}

namespace CamJobHeaderTest {
// One description with the text expected under each of the two interface languages.
struct cDescriptionCase {
  QJsonValue description;
  const char* german;
  const char* french;
};
// The lookup tries the interface language, then "EN", and ends with an empty text. An empty or
// non-string entry counts as absent: {"DE": "", "EN": "a"} gives "a" in German as well. Keys are
// matched exactly, so "de" is not found.
const cDescriptionCase kDescriptionCases[] = {
    {QJsonObject{{"EN", "a"}, {"DE", "b"}}, "b", "a"},
    {QJsonObject{{"DE", ""}}, "", ""},
    {QJsonObject{{"DE", ""}, {"EN", "a"}}, "a", "a"},
    {QJsonObject{{"de", "b"}, {"EN", "a"}}, "a", "a"},
    {QJsonObject{{"FR", "f"}, {"DE", 3}, {"EN", "a"}}, "a", "f"},
    {QJsonObject{{"EN", 1}}, "", ""},
    {QJsonValue("abc"), "", ""},
    {QJsonValue(QJsonValue::Undefined), "", ""},
};

// The interface language is chosen once per run, so each language checks in a run of
// its own; the failed rows go to standard error.
void CheckDescriptionsUnder(QLocale::Language language, const char* code, bool german)
{
  // Must come before the first question for the interface language, which is then fixed for the
  // run.
  QLocale::setDefault(QLocale(language));
  // Failures are collected by hand, since an EXPECT failing in the child process would not be
  // counted in the parent.
  QStringList failed;
  // Without this check a wrong language would only show as puzzling row failures.
  if (GetUiLanguage() != QLatin1String(code))
    failed << QStringLiteral("interface language");
  int row = 0;
  for (const auto& c : kDescriptionCases) {
    cCamJob job;
    job.SetHeaderObject(Header({{"description", c.description}}));
    const QString text = job.GetDescription();
    if (text != QString::fromUtf8(german ? c.german : c.french))
      failed << QStringLiteral("row %1: '%2'").arg(row).arg(text);
    ++row;
  }
  std::fprintf(stderr, "%s\n", qPrintable(failed.join(QLatin1Char('\n'))));
  // _Exit need not flush open streams, so the failed rows are pushed out first.
  std::fflush(stderr);
  // Leaves at once, without destructors or exit handlers; code 0 is what the parent takes as
  // success.
  std::_Exit(failed.isEmpty() ? 0 : 1);
}
}  // namespace CamJobHeaderTest

TEST(CamJobHeader, DescriptionInTheInterfaceLanguageElseEnglish)
{
  // The empty pattern matches any error output, so only the exit code decides.
  EXPECT_EXIT(CheckDescriptionsUnder(QLocale::German, "de", true), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(CheckDescriptionsUnder(QLocale::French, "fr", false), ::testing::ExitedWithCode(0), "");
}

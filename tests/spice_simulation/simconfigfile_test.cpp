/*
 * Saves the global SimulationParameters with SpiceSimConfigWriter, loads files with
 * SpiceSimConfigLoader and compares the record, the error lists and the bytes on disk. Loading
 * takes two steps: Load reads the file and runs the structure checks or, for an older file of
 * lines, asks what to do with it; Apply then fills the global record and checks its values. The
 * tests share a fixture that gives each one its own temporary folder and a record with start
 * values. Message boxes are answered and recorded by cMessageAnswers, set up before the call that
 * may ask.
 */
#include "model/o_simparams.h"
#include "spice_simulation/jsonsimparser.h"
#include "spice_simulation/spicesimconfigloader.h"
#include "spice_simulation/spicesimconfigwriter.h"

#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace SimConfigFileTest {

using P = tSimulationParameters;

struct tSimConfigFile : ::testing::Test {
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    // Saved before the reset. TearDown runs even when a test ends early through an ASSERT, so
    // later tests do not see changed parameters.
    saved = SimulationParameters;
    SimulationParameters = tSimulationParameters();
  }
  void TearDown() override { SimulationParameters = saved; }
  QString Path() const { return folder.filePath(QStringLiteral("amp.sch.simcfg")); }
  void Write(const QByteArray& bytes) { ASSERT_TRUE(WriteFileBytes(Path(), bytes)); }
  // A document with every member; the tweak changes it before it is written.
  QByteArray Document(const std::function<void(QJsonObject&)>& tweak = {}) const
  {
    QJsonObject settings;
    for (const char* key : P::SolverSettingKeys)
      settings.insert(QLatin1String(key), QString());
    settings.insert(QStringLiteral("numpoints"), QStringLiteral("500"));
    settings.insert(QStringLiteral("max limit"), QStringLiteral("2000"));
    QJsonObject root{
        {QStringLiteral("simulation type"), QStringLiteral("OP")},
        {QStringLiteral("temperature"), 25},
        {QStringLiteral("dc parameters"), QJsonObject{{QStringLiteral("dc source"), QString()},
                                                      {QStringLiteral("dc start value"), QString()},
                                                      {QStringLiteral("dc end value"), QString()}}},
        {QStringLiteral("ac parameters"),
         QJsonObject{{QStringLiteral("ac sweep type"), QStringLiteral("Dec")},
                     {QStringLiteral("ac start value"), QString()},
                     {QStringLiteral("ac end value"), QString()}}},
        {QStringLiteral("tran parameters"), QJsonObject{{QStringLiteral("tran start value"), QString()},
                                                        {QStringLiteral("tran stop value"), QString()},
                                                        {QStringLiteral("tran tmax"), QString()}}},
        {QStringLiteral("settings"), settings}};
    if (tweak)
      tweak(root);
    return QJsonDocument(root).toJson();
  }

  QTemporaryDir folder;
  tSimulationParameters saved;
};

TEST_F(tSimConfigFile, ASaveThenALoadGivesEveryValueBack)
{
  // A reference to the global record, not a copy: after the load further down, p shows the loaded
  // values.
  P& p = SimulationParameters;
  p.SimulationType = QStringLiteral("TRAN");
  // 27.5 has an exact binary form, so the value written and the value loaded compare equal without
  // a tolerance.
  p.Temperature = 27.5f;
  p.DcSource = QStringLiteral("V1");
  p.DcStartValue = QStringLiteral("0");
  p.DcEndValue = QStringLiteral("5V");
  p.AcSweepType = QStringLiteral("Lin");
  p.AcStartValue = QStringLiteral("2.4KHz");
  p.AcEndValue = QStringLiteral("10Meg");
  p.TranStartValue = QStringLiteral("0");
  p.TranStopValue = QStringLiteral("10us");
  p.TranTmax = QStringLiteral("1e-10V");
  // Gives each setting a text of its own, s0, s1 and so on, so that two swapped keys would show
  // up.
  for (int i = 0; i < P::SolverSettingCount; ++i)
    p.SolverSettings[i] = QStringLiteral("s%1").arg(i);
  // Apply also checks the values, so the points must be a whole number from 1 to the limit: 500
  // within 2000 passes, a text like s3 would not.
  p.SolverSettings[P::NumPoints] = QStringLiteral("500");
  p.SolverSettings[P::MaxLimit] = QStringLiteral("2000");
  // A character outside ASCII shows that the file is written and read as UTF-8; index 0 is the key
  // abstol in the python check.
  p.SolverSettings[0] = QStringLiteral("1µ");
  const tSimulationParameters written = p;
  SpiceSimConfigWriter writer;
  ASSERT_TRUE(writer.Save(Path())) << writer.GetErrors().join('\n').toStdString();

  // Read back by python's JSON module: six members, the sections, sixteen settings,
  // keys sorted and four blanks per level, UTF-8.
  const cProcessResult python = RunProcess(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral(
           "import json,sys\n"
           "t=open(sys.argv[1],encoding='utf-8').read()\n"
           "d=json.loads(t)\n"
           "assert sorted(d)==['ac parameters','dc parameters','settings','simulation type','temperature',"
           "'tran parameters'], sorted(d)\n"
           "assert len(d['settings'])==16 and len(d['dc parameters'])==3\n"
           "assert d['temperature']==27.5 and d['simulation type']=='TRAN'\n"
           "assert d['settings']['abstol']=='1\\u00b5'\n"
           "assert t==json.dumps(d,indent=4,sort_keys=True,ensure_ascii=False)+'\\n', t\n"),
       Path()});
  ASSERT_EQ(python.exitCode, 0) << python.standardError.toStdString();

  // Back to start values, so that what is compared afterwards has to come from the file.
  SimulationParameters = tSimulationParameters();
  SpiceSimConfigLoader loader;
  cMessageAnswers answers;
  ASSERT_TRUE(loader.Load(Path()));
  ASSERT_TRUE(loader.Apply()) << answers.Texts().join('\n').toStdString();
  EXPECT_TRUE(answers.Messages().isEmpty()) << "no old-format question for a JSON file";
  EXPECT_EQ(p.SimulationType, written.SimulationType);
  EXPECT_EQ(p.Temperature, 27.5f);
  EXPECT_EQ(p.DcSource, written.DcSource);
  EXPECT_EQ(p.DcEndValue, written.DcEndValue);
  EXPECT_EQ(p.AcSweepType, written.AcSweepType);
  EXPECT_EQ(p.AcStartValue, written.AcStartValue);
  EXPECT_EQ(p.AcEndValue, written.AcEndValue);
  EXPECT_EQ(p.TranStopValue, written.TranStopValue);
  EXPECT_EQ(p.TranTmax, written.TranTmax);
  for (int i = 0; i < P::SolverSettingCount; ++i)
    EXPECT_EQ(p.SolverSettings[i], written.SolverSettings[i]) << P::SolverSettingKeys[i];
}

// The structure checks: at most one message, the first failure ends the check.
TEST_F(tSimConfigFile, DocumentsThatFailTheStructureChecks)
{
  struct tCase {
    const char* what;
    std::function<void(QJsonObject&)> tweak;
    QStringList errors;
    // Kept apart from errors, since a failure can come without a message: a section that is an
    // array fails with an empty list.
    bool loads;
  };
  // Builds a tweak that writes one key, in the root when section is null, else inside that
  // section; an undefined value removes the key from the section. The returned function holds its
  // own copy of the value, so it can be called later.
  const auto set = [](const char* section, const char* key, const QJsonValue& value) {
    return [=](QJsonObject& root) {
      if (!section) {
        root.insert(QLatin1String(key), value);
        return;
      }
      // toObject gives a copy, so the changed section has to be put back into the root at the end.
      QJsonObject part = root.value(QLatin1String(section)).toObject();
      if (value.isUndefined())
        part.remove(QLatin1String(key));
      else
        part.insert(QLatin1String(key), value);
      root.insert(QLatin1String(section), part);
    };
  };
  // The type dc in lower case and the sweep Oct fail, an empty sweep passes; -273 degrees loads
  // and -300 does not. The last case breaks both type and temperature, and the single message
  // shows that the type is checked first.
  const QList<tCase> cases{
      {"the type dc",
       set(nullptr, "simulation type", QStringLiteral("dc")),
       {QStringLiteral("Invalid Simulation type.")},
       false},
      {"-273 degrees", set(nullptr, "temperature", -273), {}, true},
      {"-300 degrees", set(nullptr, "temperature", -300), {QStringLiteral("Invalid Temperature.")}, false},
      {"settings without numpoints",
       set("settings", "numpoints", QJsonValue(QJsonValue::Undefined)),
       {QStringLiteral("Invalid numpoints should be a string")},
       false},
      {"a number where a text belongs",
       set("dc parameters", "dc source", 5),
       {QStringLiteral("Invalid dc source should be a string")},
       false},
      {"a section that is an array", set(nullptr, "dc parameters", QJsonArray{1}), {}, false},
      {"sweep Oct",
       set("ac parameters", "ac sweep type", QStringLiteral("Oct")),
       {QStringLiteral("Invalid AC type.")},
       false},
      {"empty sweep", set("ac parameters", "ac sweep type", QString()), {}, true},
      {"two failures, one message",
       [&](QJsonObject& root) {
         set(nullptr, "simulation type", QStringLiteral("xx"))(root);
         set(nullptr, "temperature", -500)(root);
       },
       {QStringLiteral("Invalid Simulation type.")},
       false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    Write(Document(c.tweak));
    SpiceSimConfigLoader loader;
    cMessageAnswers answers;
    EXPECT_EQ(loader.Load(Path()), c.loads);
    EXPECT_EQ(loader.GetErrors(), c.errors);
    EXPECT_TRUE(answers.Messages().isEmpty()) << "a JSON file is never taken for the old format";
  }
  // An empty object is refused without a message, so a caller has to go by the result, not by the
  // error list.
  JsonSimParser empty;
  EXPECT_FALSE(empty.Parse(QJsonObject()));
  EXPECT_TRUE(empty.GetErrors().isEmpty());
}

TEST_F(tSimConfigFile, OnlyATypeLoadsAndApplyingItEmptiesTheRest)
{
  SimulationParameters.DcSource = QStringLiteral("V1");
  Write("{\"simulation type\": \"OP\"}");
  SpiceSimConfigLoader loader;
  // Sections left out as a whole pass, while a settings section lacking one key, as in the test
  // above, fails.
  ASSERT_TRUE(loader.Load(Path()));
  cMessageAnswers answers;
  // Apply fills the record before it checks the values, so a failed Apply has already replaced the
  // old ones. The limit is empty here, which is why the message has nothing between "and" and the
  // full stop.
  EXPECT_FALSE(loader.Apply());
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("The number of points should be between 1 and .")});
  EXPECT_TRUE(SimulationParameters.DcSource.isEmpty());
  EXPECT_EQ(SimulationParameters.Temperature, 0.0f);
}

// The older format, one value per line, and the offer to keep the old file.
TEST_F(tSimConfigFile, OlderFilesOfLines)
{
  // Builds count lines, at most 27. The first line is the type code and comes from the argument,
  // so values[0] is never used; the code 3 gives TRAN. A final line feed adds one more, empty
  // line: ten values with it count as eleven.
  const auto lines = [](int count, bool finalLineFeed, const char* first = "3") {
    QByteArray text = first;
    const char* values[] = {"",     "27",  "V1",    "0",     "5",    "1",   "1k", "1Meg",  "0",
                            "10m",  "x",   "1e-12", "1e-12", "1e-3", "100", "50", "1e-13", "1e-3",
                            "1e-6", "OFF", "1e-15", "10",    "TRAP", "0",   "7",  "250",   "1000"};
    for (int i = 1; i < count; ++i)
      text += "\n" + QByteArray(values[i]);
    if (finalLineFeed)
      text += "\n";
    return text;
  };
  struct tCase {
    const char* what;
    QByteArray text;
    std::function<void(const P&)> check;
    bool passes;
  };
  // DcSource and TranTmax keep their text when the file ends before their lines, but the points
  // and the limit become 500 and 2000. An eleventh line empties TMAX, even when it says x, and the
  // check then derives it: 10m / 500 = 2e-05. Ten values alone leave "kept" there, and Apply
  // fails.
  const QList<tCase> cases{
      {"an empty file", QByteArray(),
       [](const P& p) {
         EXPECT_EQ(p.SimulationType, QStringLiteral("OP"));
         EXPECT_EQ(p.SolverSettings[P::NumPoints], QStringLiteral("500"));
         EXPECT_EQ(p.SolverSettings[P::MaxLimit], QStringLiteral("2000"));
         EXPECT_EQ(p.DcSource, QStringLiteral("kept"));
         EXPECT_EQ(p.TranTmax, QStringLiteral("kept"));
       },
       true},
      {"27 lines of TRAN", lines(27, false),
       [](const P& p) {
         EXPECT_EQ(p.SimulationType, QStringLiteral("TRAN"));
         EXPECT_EQ(p.Temperature, 27.0f);
         EXPECT_EQ(p.AcSweepType, QStringLiteral("Dec"));
         EXPECT_EQ(p.SolverSettings[0], QStringLiteral("1e-12"));
         // The sixteen settings start at the twelfth value, values[11], so setting 13 is
         // values[24], the text 7.
         EXPECT_EQ(p.SolverSettings[13], QStringLiteral("7"));
         EXPECT_EQ(p.SolverSettings[P::NumPoints], QStringLiteral("250"));
         EXPECT_EQ(p.SolverSettings[P::MaxLimit], QStringLiteral("1000"));
         EXPECT_EQ(p.TranTmax, QStringLiteral("4e-05")) << "emptied, then derived: 10m / 250";
       },
       true},
      {"ten values", lines(10, false),
       [](const P& p) {
         EXPECT_EQ(p.TranTmax, QStringLiteral("kept"));
         EXPECT_EQ(p.SolverSettings[P::NumPoints], QStringLiteral("500"));
         EXPECT_EQ(p.SolverSettings[P::MaxLimit], QStringLiteral("2000"));
       },
       false},
      {"ten values and a line feed", lines(10, true),
       [](const P& p) { EXPECT_EQ(p.TranTmax, QStringLiteral("2e-05")) << "emptied, then derived"; }, true},
      {"an unknown code", lines(10, true, "7"), [](const P& p) { EXPECT_TRUE(p.SimulationType.isEmpty()); },
       true},
      {"a code that is no number", lines(10, true, "TRAN"),
       [](const P& p) { EXPECT_EQ(p.SimulationType, QStringLiteral("OP")); }, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    SimulationParameters = tSimulationParameters();
    // Markers for fields the file may not reach. They are set after the reset, which would wipe
    // them, and before Load.
    SimulationParameters.DcSource = QStringLiteral("kept");
    SimulationParameters.TranTmax = QStringLiteral("kept");
    Write(c.text);
    cMessageAnswers answers;
    // The answer has to be ready before Load, which asks the question itself.
    answers.Answer(mbCancel);
    SpiceSimConfigLoader loader;
    ASSERT_TRUE(loader.Load(Path()));
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(
        answers.Messages()[0].text,
        QStringLiteral("The simulation configuration was saved in a new JSON format and this new file format "
                       "will be used from now on.\n\nDo you want to keep the old \".simcfg\" file as "
                       "\".simcfg.sav\" ?"));
    EXPECT_TRUE(QFile::exists(Path())) << "Cancel keeps the file";
    answers.Clear();
    EXPECT_EQ(loader.Apply(), c.passes) << answers.Texts().join('|').toStdString();
    c.check(SimulationParameters);
  }
}

TEST_F(tSimConfigFile, OkKeepsTheOldFileUnlessASavIsThere)
{
  Write("0\n25\n");
  {
    cMessageAnswers answers;
    answers.Answer(mbOk);
    SpiceSimConfigLoader loader;
    ASSERT_TRUE(loader.Load(Path()));
    EXPECT_FALSE(QFile::exists(Path()));
    EXPECT_EQ(ReadFileBytes(Path() + QStringLiteral(".sav")), QByteArray("0\n25\n"));
  }
  // Different bytes under the old name, so that an overwritten .sav would be noticed.
  Write("1\n30\n");
  cMessageAnswers answers;
  answers.Answer(mbOk);
  SpiceSimConfigLoader loader;
  ASSERT_TRUE(loader.Load(Path()));
  EXPECT_EQ(answers.Messages().size(), 1) << "the question, and nothing more";
  EXPECT_EQ(ReadFileBytes(Path()), QByteArray("1\n30\n")) << "moves nothing";
  EXPECT_EQ(ReadFileBytes(Path() + QStringLiteral(".sav")), QByteArray("0\n25\n"));
}

TEST_F(tSimConfigFile, FailuresOfLoadingApplyingAndSaving)
{
  SpiceSimConfigLoader missing;
  EXPECT_FALSE(missing.Load(Path()));
  EXPECT_EQ(missing.GetErrors(), QStringList{QStringLiteral("File '%1' does not exist").arg(Path())});
  SpiceSimConfigLoader nothing;
  EXPECT_FALSE(nothing.Apply());
  EXPECT_EQ(nothing.GetErrors(), QStringList{QStringLiteral("Failed to set configuration data from JSON")});

  // A read-only file is not overwritten.
  Write("old");
  ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  SimulationParameters.SolverSettings[P::NumPoints] = QStringLiteral("500");
  SpiceSimConfigWriter readOnly;
  EXPECT_FALSE(readOnly.Save(Path()));
  EXPECT_EQ(
      readOnly.GetErrors(),
      QStringList{QStringLiteral("Can't write '%1' (access denied)").arg(QDir::toNativeSeparators(Path()))});
  EXPECT_EQ(ReadFileBytes(Path()), QByteArray("old"));
  // Writable again, so that the refusals below come from the parameters and not from the access.
  QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);

  // Parameters that fail the structure checks are not saved.
  SimulationParameters.AcSweepType = QStringLiteral("Oct");
  SpiceSimConfigWriter unknownSweep;
  EXPECT_FALSE(unknownSweep.Save(Path()));
  EXPECT_EQ(unknownSweep.GetErrors(), QStringList{QStringLiteral("Invalid AC type.")});
  // An empty sweep is accepted, which leaves the temperature as the one thing that fails.
  SimulationParameters.AcSweepType.clear();
  SimulationParameters.Temperature = -300.0f;
  SpiceSimConfigWriter cold;
  EXPECT_FALSE(cold.Save(Path()));
  EXPECT_EQ(cold.GetErrors(), QStringList{QStringLiteral("Invalid Temperature.")});
  EXPECT_EQ(ReadFileBytes(Path()), QByteArray("old")) << "a failed save leaves the file";

  // A folder that is not there cannot take the file.
  SimulationParameters.Temperature = 25.0f;
  SpiceSimConfigWriter nowhere;
  EXPECT_FALSE(nowhere.Save(folder.filePath(QStringLiteral("no/such/amp.sch.simcfg"))));
  ASSERT_EQ(nowhere.GetErrors().size(), 1);
  EXPECT_TRUE(nowhere.GetErrors()[0].contains(QStringLiteral("no/such/amp.sch.simcfg")));
}

} // namespace SimConfigFileTest

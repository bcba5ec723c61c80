/*
 * Runs ValidateSimulationParameters over a table of settings and compares its result, the messages
 * it shows and the TMAX it leaves behind; smaller tests look at the start values and at the
 * clearing of SimulationResults. The check reads and writes the one global SimulationParameters,
 * so a case first builds tFreshParameters, then changes the global record, then calls the check.
 * When tFreshParameters goes out of scope, the earlier record is back. The results test works on
 * the global SimulationResults directly, without saving it.
 */
#include "model/o_simparams.h"

#include "message_answers.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace SimulationParametersTest {

using P = tSimulationParameters;

// The one record of the program, fresh for each case and put back afterwards.
struct tFreshParameters {
  // The old record is copied in the initialiser list, before the body overwrites the global one.
  tFreshParameters() : saved(SimulationParameters)
  {
    SimulationParameters = tSimulationParameters();
    // A new record has neither value, and without a limit even 500 points fail, so these two are
    // filled in to make the start state valid.
    SimulationParameters.SolverSettings[P::NumPoints] = QStringLiteral("500");
    SimulationParameters.SolverSettings[P::MaxLimit] = QStringLiteral("2000");
  }
  ~tFreshParameters() { SimulationParameters = saved; }
  tSimulationParameters saved;
};

TEST(SimulationParameters, StartValues)
{
  const tSimulationParameters fresh;
  EXPECT_EQ(fresh.SimulationType, QStringLiteral("OP"));
  EXPECT_EQ(fresh.Temperature, 25.0f);
  for (const QString& setting : fresh.SolverSettings)
    EXPECT_TRUE(setting.isEmpty());
  EXPECT_TRUE(fresh.AnalysisStatement.isEmpty());
  EXPECT_EQ(QLatin1String(P::SolverSettingKeys[P::NumPoints]), QLatin1String("numpoints"));
  EXPECT_EQ(QLatin1String(P::SolverSettingKeys[P::MaxLimit]), QLatin1String("max limit"));
  tSimulationParameters copy;
  // The result points into the record itself, so it is usable only as long as the record lives.
  // The key must match in case; otherwise the result is null.
  EXPECT_EQ(copy.FindSolverSetting(QStringLiteral("rshunt")), &copy.SolverSettings[8]);
  EXPECT_EQ(copy.FindSolverSetting(QStringLiteral("RSHUNT")), nullptr);
}

TEST(SimulationParameters, TheRulesInTheirOrder)
{
  struct tCase {
    const char* what;
    std::function<void(P&)> set;
    QStringList messages;
    const char* tmax; // the TMAX after the check, when it matters
  };
  const auto points = [](const char* count) {
    return [count](P& p) { p.SolverSettings[P::NumPoints] = QLatin1String(count); };
  };
  const auto dc = [](const char* source, const char* start, const char* end) {
    return [=](P& p) {
      p.SimulationType = QStringLiteral("DC");
      p.DcSource = QLatin1String(source);
      p.DcStartValue = QLatin1String(start);
      p.DcEndValue = QLatin1String(end);
    };
  };
  const auto ac = [](const char* start, const char* end) {
    return [=](P& p) {
      p.SimulationType = QStringLiteral("AC");
      p.AcStartValue = QLatin1String(start);
      p.AcEndValue = QLatin1String(end);
    };
  };
  const auto tran = [](const char* start, const char* stop, const char* tmax) {
    return [=](P& p) {
      p.SimulationType = QStringLiteral("TRAN");
      p.TranStartValue = QLatin1String(start);
      p.TranStopValue = QLatin1String(stop);
      p.TranTmax = QLatin1String(tmax);
    };
  };
  const QString integer = QStringLiteral("# Points must be an integer value.");
  // A suffix is read with the number: 1k points is 1000 and passes, while 1e3 is refused as no
  // integer, and 5 equals 5V. A DC source of just V counts as empty, VIN does not. DC may fall
  // from 5 to 0, AC may not fall. An empty TMAX becomes the stop time over the points, 10m / 500 =
  // 2e-05 with a start of 0, but stays empty when the times fail; a given 0 is kept. The type dc
  // and an empty type pass without an analysis check.
  const QList<tCase> cases{
      {"1k points", points("1k"), {}, nullptr},
      {"2.5 points", points("2.5"), {integer}, nullptr},
      {"1e3 points", points("1e3"), {integer}, nullptr},
      {"3000 over 2000",
       points("3000"),
       {QStringLiteral("The number of points should be between 1 and 2000.")},
       nullptr},
      {"limit 1",
       [](P& p) { p.SolverSettings[P::MaxLimit] = QStringLiteral("1"); },
       {QStringLiteral("PointLimit must be an integer value > 1.")},
       nullptr},
      {"empty limit",
       [](P& p) { p.SolverSettings[P::MaxLimit].clear(); },
       {QStringLiteral("The number of points should be between 1 and .")},
       nullptr},
      {"DC without source and points x",
       [&](P& p) {
         // Breaks two rules at once: both messages appear, the points first, so the check goes on
         // after a failure.
         dc("", "0", "5")(p);
         p.SolverSettings[P::NumPoints] = QStringLiteral("x");
       },
       {integer, QStringLiteral("You must fill in the DC simulation parameters.")},
       nullptr},
      {"DC source that is a unit",
       dc("V", "0", "5"),
       {QStringLiteral("You must fill in the DC simulation parameters.")},
       nullptr},
      {"DC V1", dc("V1", "0", "5"), {}, nullptr},
      {"DC VIN", dc("VIN", "0", "5"), {}, nullptr},
      {"DC 5 and 5V",
       dc("V1", "5", "5V"),
       {QStringLiteral("DC End value must not equal DC Start value.")},
       nullptr},
      {"DC falling", dc("V1", "5", "0"), {}, nullptr},
      {"DC start no number",
       dc("V1", "abc", "5"),
       {QStringLiteral("DC Start value must be a number.")},
       nullptr},
      {"AC start 0", ac("0", "1Meg"), {QStringLiteral("AC Start value must be a positive number.")}, nullptr},
      {"AC 1k to 1Meg", ac("1k", "1Meg"), {}, nullptr},
      {"AC falling",
       ac("1Meg", "1k"),
       {QStringLiteral("AC End frequency must be > AC Start frequency.")},
       nullptr},
      {"AC empty", ac("", "1k"), {QStringLiteral("You must fill in the AC simulation parameters.")}, nullptr},
      {"TRAN 0 to 10m", tran("0", "10m", ""), {}, "2e-05"},
      {"TRAN 1m to 1m",
       tran("1m", "1m", ""),
       {QStringLiteral("TRAN Stop time must be > TRAN Start time")},
       ""},
      {"TMAX -1", tran("0", "10m", "-1"), {QStringLiteral("TMAX value must be a positive number.")}, "-1"},
      {"TMAX 0", tran("0", "10m", "0"), {}, "0"},
      {"TRAN start below 0",
       tran("-1", "10m", ""),
       {QStringLiteral("TRAN Start value must be a positive number.")},
       ""},
      {"TRAN empty",
       tran("0", "", ""),
       {QStringLiteral("You must fill in the transient simulation parameters.")},
       ""},
      {"type dc in lower case", [](P& p) { p.SimulationType = QStringLiteral("dc"); }, {}, nullptr},
      {"empty type", [](P& p) { p.SimulationType.clear(); }, {}, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before c.set, which changes the global record; at the end of each round its
    // destructor undoes that change.
    tFreshParameters fresh;
    c.set(SimulationParameters);
    cMessageAnswers answers;
    EXPECT_EQ(ValidateSimulationParameters(true), c.messages.isEmpty());
    EXPECT_EQ(answers.Texts(), c.messages);
    // A null tmax means that the case does not look at TMAX, while "" expects it to be empty.
    if (c.tmax)
      EXPECT_EQ(SimulationParameters.TranTmax, QLatin1String(c.tmax));
  }
}

TEST(SimulationParameters, WithoutMessagesNothingIsShownButTmaxIsFilled)
{
  tFreshParameters fresh;
  SimulationParameters.SimulationType = QStringLiteral("TRAN");
  SimulationParameters.TranStartValue = QStringLiteral("0");
  SimulationParameters.TranStopValue = QStringLiteral("10m");
  cMessageAnswers answers;
  // The argument switches the messages off, but the check still writes the derived TMAX into the
  // record, so even a silent call changes the parameters.
  EXPECT_TRUE(ValidateSimulationParameters(false));
  EXPECT_EQ(SimulationParameters.TranTmax, QStringLiteral("2e-05"));
  SimulationParameters.SolverSettings[P::NumPoints] = QStringLiteral("2.5");
  EXPECT_FALSE(ValidateSimulationParameters(false));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(SimulationResults, ClearingEmptiesTheirStores)
{
  SimulationResults.XAxis = {1.0f, 2.0f};
  SimulationResults.NodeVoltages[QStringLiteral("v(out)")] = {1.0f};
  SimulationResults.BranchCurrents[QStringLiteral("i(v1)")] = {2.0f};
  SimulationResults.DigitalBridgeNodes[QStringLiteral("a")] = QStringLiteral("b");
  // Nothing in this test sets PlotType, so the check relies on the global record still having its
  // start value.
  EXPECT_EQ(SimulationResults.PlotType, QStringLiteral("OP"));
  ClearSimulationResults();
  EXPECT_TRUE(SimulationResults.XAxis.isEmpty() && SimulationResults.NodeVoltages.isEmpty() &&
              SimulationResults.BranchCurrents.isEmpty());
  EXPECT_FALSE(SimulationResults.DigitalBridgeNodes.isEmpty()) << "the bridges have their own clearing";
  ClearBridgeNameMap();
  EXPECT_TRUE(SimulationResults.DigitalBridgeNodes.isEmpty());
}

} // namespace SimulationParametersTest

// The plot page's data: thinning to the point limit, the published series following the
// thinned ones, and the JSON text as Python's json module reads it.

#include "spice_simulation/sim_ui/plotdata.h"

#include "model/o_simparams.h"
#include "process_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Gives each element its own index as value. Whole numbers of this size are exact in a float, so
// the tests can compare with equality.
std::vector<float> Ramp(int n)
{
  std::vector<float> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    values[static_cast<size_t>(i)] = static_cast<float>(i);
  return values;
}

TEST(PlotData, ThinningToTheLimit)
{
  struct tCase {
    int n;
    int limit;
    // The last entry is compared with the last kept value and the others with the values from the
    // front: {0, 5, 10, 15, 9995} checks positions 0 to 3 and the end.
    std::vector<int> firstIndices;
    int size;
  };
  // Kept value i comes from index i * n / limit, rounded down. For 10 values at limit 4 the step
  // is 2.5, so 0, 2.5, 5 and 7.5 give 0, 2, 5 and 7. The final sample of a thinned series is
  // therefore not kept: 10000 values at limit 2000 end at 9995.
  const tCase cases[] = {
      {10000, 2000, {0, 5, 10, 15, 9995}, 2000},
      {10, 20, {0, 1, 9}, 10},
      {10, 10, {0, 1, 9}, 10},
      {10, 3, {0, 3, 6}, 3},
      {10, 4, {0, 2, 5, 7}, 4},
      {10, 1, {0}, 1},
      {10, 0, {}, 0},
      {10, -5, {}, 0},
      {0, 5, {}, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " values at limit " << c.limit);
    std::vector<float> values = Ramp(c.n);
    ThinPlotSeries(values, c.limit);
    ASSERT_EQ(static_cast<int>(values.size()), c.size);
    // A ramp holds its own indices: the kept values are the kept indices.
    for (size_t i = 0; i + 1 < c.firstIndices.size(); ++i)
      EXPECT_EQ(values[i], static_cast<float>(c.firstIndices[i]));
    // Limits of zero or less leave nothing, and back() on an empty vector is undefined.
    if (!c.firstIndices.empty())
      EXPECT_EQ(values.back(), static_cast<float>(c.firstIndices.back()));
    // Strictly rising values show that no sample is kept twice or out of order.
    for (size_t i = 1; i < values.size(); ++i)
      ASSERT_LT(values[i - 1], values[i]);
  }
}

// SimulationResults is shared by all code in the process, so each test starts from cleared results
// and puts the former ones back afterwards.
class PlotDataText : public ::testing::Test {
protected:
  void SetUp() override
  {
    saved = SimulationResults;
    ClearSimulationResults();
  }
  void TearDown() override { SimulationResults = saved; }
  tSimulationResults saved;
};

TEST_F(PlotDataText, SeriesThinnedPublishedAndReadableAsJson)
{
  for (bool digital : {false, true}) {
    SCOPED_TRACE(digital ? "digital design" : "analog design");
    tRawSeries series;
    series.insert(QStringLiteral("x-axis:time"), Ramp(10000));
    std::vector<float> out = Ramp(10000);
    for (float& v : out)
      v = v / 3.0f;
    series.insert(QStringLiteral("v(out)"), out);
    // In fixed notation with six decimals this current would read as zero, so the text has to keep
    // its exponent.
    series.insert(QStringLiteral("i(v1)"), std::vector<float>(10000, -1.25e-7f));
    series.insert(QStringLiteral("v(empty)"), {});
    // The tables start with 10000 zeros under the same names, so a size of 2000 and a nonzero
    // value can only come from BuildPlotData. The empty series is left out of them for the check
    // further down.
    SimulationResults.NodeVoltages.insert(QStringLiteral("v(out)"), QVector<float>(10000, 0.0f));
    SimulationResults.BranchCurrents.insert(QStringLiteral("i(v1)"), QVector<float>(10000, 0.0f));

    const QString text = BuildPlotData(QStringLiteral("TRAN"), 2000, digital, series);
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n\t")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n}\n")));
    // The mode member has to come first for a digital design and must not come first for an analog
    // one.
    EXPECT_EQ(text.startsWith(QStringLiteral("{\n\t\"KELVO_USEPLOTMODE\": \"DIGITAL\",\n\t")), digital);

    EXPECT_EQ(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).size(), 2000);
    // Element 1 after thinning is the original element 5, hence 5 / 3.
    EXPECT_FLOAT_EQ(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(1), 5.0f / 3.0f);
    EXPECT_EQ(SimulationResults.BranchCurrents.value(QStringLiteral("i(v1)")).size(), 2000);
    EXPECT_EQ(SimulationResults.XAxis.size(), 2000);
    // A series the tables did not hold is not published by the plot.
    EXPECT_FALSE(SimulationResults.NodeVoltages.contains(QStringLiteral("v(empty)")));

    // The JSON reader of another program takes it as an object of string members.
    cProcessOptions options;
    options.input = text.toUtf8();
    // The script fails its assertion, and so exits with an error, unless every member is a string.
    // It prints each series back as a list of numbers. Splitting an empty string gives one empty
    // piece, which the final condition drops, so an empty series becomes an empty list.
    const cProcessResult check = RunProcess(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys\nd=json.load(sys.stdin)\n"
                        "assert isinstance(d,dict) and all(isinstance(v,str) for v in d.values())\n"
                        "print(json.dumps({k:(v if k=='KELVO_USEPLOTMODE' else [float(x) for x in v.split(',') if x]) "
                        "for k,v in d.items()}))")},
        options);
    ASSERT_EQ(check.exitCode, 0) << check.standardError.constData();
    const QJsonObject parsed = QJsonDocument::fromJson(check.standardOutput).object();
    EXPECT_EQ(parsed.contains(QStringLiteral("KELVO_USEPLOTMODE")), digital);
    if (digital)
      EXPECT_EQ(parsed.value(QStringLiteral("KELVO_USEPLOTMODE")).toString(), QStringLiteral("DIGITAL"));
    const auto time = parsed.value(QStringLiteral("x-axis:time")).toArray();
    ASSERT_EQ(time.size(), 2000);
    EXPECT_EQ(time.at(1).toDouble(), 5.0);
    EXPECT_EQ(time.at(1999).toDouble(), 9995.0);
    const auto volts = parsed.value(QStringLiteral("v(out)")).toArray();
    ASSERT_EQ(volts.size(), 2000);
    // Six significant digits.
    EXPECT_EQ(volts.at(1).toDouble(), 1.66667);
    EXPECT_EQ(parsed.value(QStringLiteral("i(v1)")).toArray().at(0).toDouble(), -1.25e-7);
    EXPECT_TRUE(parsed.value(QStringLiteral("v(empty)")).toArray().isEmpty());
    // A missing member would also read as an empty array above, so its presence is checked
    // separately.
    EXPECT_TRUE(parsed.contains(QStringLiteral("v(empty)")));
  }
}

TEST_F(PlotDataText, AnOperatingPointHasNoPlot)
{
  tRawSeries series;
  series.insert(QStringLiteral("v(out)"), Ramp(3000));
  // The series is longer than the limit of 2000, but without a plot it is not thinned either.
  EXPECT_EQ(BuildPlotData(QStringLiteral("OP"), 2000, false, series), QStringLiteral("{}"));
  EXPECT_EQ(series.value(QStringLiteral("v(out)")).size(), 3000u);
}

}  // namespace

// The ASCII raw file reader: hand-written files for the shapes ngspice and older
// simulators write, and files written by a real ngspice run.

#include "spice_simulation/sim_ui/rawresults.h"

#include "file_contents.h"
#include "model/o_simparams.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds the text of a raw file. The declared variable count is a parameter of its own, so a case
// can make it disagree with the variable list. The point count is fixed at 2, even for cases that
// give one point and still expect success: the reader goes by the value lines it finds.
QString RawFile(const char* plot, const char* flags, int count, const QStringList& variables, const QStringList& values)
{
  // The first call fills markers 1 and 2 together; each later one fills the lowest marker left, so
  // count lands in %3 and the 2 in %4. The text has seven lines up to and including the Variables
  // line.
  QString text = QStringLiteral("Title: test deck\nDate: Tue Dec 29 10:00:00  2026\nPlotname: %1\nFlags: %2\n"
                                "No. Variables: %3\nNo. Points: %4\nVariables:\n")
                     .arg(QLatin1String(plot), QLatin1String(flags))
                     .arg(count)
                     .arg(2);
  // An entry holds name and type joined by a tab, so a full line has three fields: index, name and
  // type. An entry without the tab makes the two-field line that one case needs.
  for (int i = 0; i < variables.size(); ++i)
    text += QStringLiteral("\t%1\t%2\n").arg(i).arg(variables[i]);
  text += QStringLiteral("Values:\n");
  // The lines bring their own tabs: the first line of a point starts with the point's index, the
  // following ones with a tab.
  for (const QString& line : values)
    text += line + QLatin1Char('\n');
  return text;
}

// One series expected in the global tables. The flag picks the table, BranchCurrents when true and
// NodeVoltages when false.
struct tPublished {
  QString name;
  bool current;
  std::vector<float> values;
};

// One file and what reading it should leave behind. The plot type is checked for failing files
// too, while names, published series and x-axis count only when ok is true.
struct tRawCase {
  const char* what;
  QString text;
  bool ok;
  const char* plotType;
  QStringList names;
  std::vector<tPublished> published;
  std::vector<float> xAxis;
};

// The tolerance is absolute near zero and relative for large values: about 1e-5 for -2e-3 and
// 1.1e-4 for 10. A wrong size returns from this function only, so the calling test goes on.
void ExpectSeries(const QVector<float>& actual, const std::vector<float>& expected, const QString& name)
{
  ASSERT_EQ(actual.size(), static_cast<int>(expected.size())) << name.toStdString();
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[static_cast<int>(i)], expected[i], 1e-5f * (1.0f + std::fabs(expected[i])))
        << name.toStdString() << " at " << i;
}

// Keeps the global results of other tests apart from these, and starts with plot type OP so that a
// file which fails to set the type can be told from one that does.
class RawResults : public ::testing::Test {
protected:
  void SetUp() override
  {
    saved = SimulationResults;
    ClearSimulationResults();
    SimulationResults.PlotType = QStringLiteral("OP");
  }
  void TearDown() override { SimulationResults = saved; }

  // Published tables of an earlier run, which a failed load must keep.
  void PublishEarlierRun()
  {
    // No test file uses these two names, so finding them later means the old tables survived, and
    // missing them means they were replaced.
    SimulationResults.NodeVoltages.insert(QStringLiteral("v(old)"), {7.0f});
    SimulationResults.BranchCurrents.insert(QStringLiteral("i(vold)"), {-1.0f});
  }

  tSimulationResults saved;
};

TEST_F(RawResults, FilesOfEachShape)
{
  // The upper-case V(OUT) is expected back as v(out), since names are published in lower case.
  const QStringList tranVariables = {QStringLiteral("time\ttime"), QStringLiteral("V(OUT)\tvoltage"),
                                     QStringLiteral("i(vin)\tcurrent")};
  // Two points of three values each: time 0 with 1.5 and -2e-3, then time 1e-3 with 2.5 and -4e-3.
  const QStringList twoPoints = {QStringLiteral("0\t0.0"), QStringLiteral("\t1.5"), QStringLiteral("\t-2e-3"),
                                 QStringLiteral("1\t1e-3"), QStringLiteral("\t2.5"), QStringLiteral("\t-4e-3")};
  // Negative on purpose: taking the magnitude would turn it positive, which the expected value
  // would show.
  const float phase = -0.785398f;
  // Complex values become magnitudes, so 3 - 4j reads 5 and 0.6 + 0.8j reads 1, except for a
  // phase, which keeps its signed real part. The table is chosen by name and not by the declared
  // type: v1#branch is declared a current but lands among the voltages. Among the failures, a bad
  // or zero variable count or a bad point count leaves the plot type at OP, while errors found
  // later, from the flags onwards, have already changed it.
  const std::vector<tRawCase> cases = {
      {"a transient file: x-axis named, voltage and current published apart",
       RawFile("Transient Analysis", "real", 3, tranVariables, twoPoints), true, "TRAN",
       {QStringLiteral("x-axis:time"), QStringLiteral("v(out)"), QStringLiteral("i(vin)")},
       {{QStringLiteral("v(out)"), false, {1.5f, 2.5f}}, {QStringLiteral("i(vin)"), true, {-2e-3f, -4e-3f}}},
       {0.0f, 1e-3f}},
      {"an AC file: magnitude of a voltage, the phase kept signed",
       RawFile("AC Analysis", "complex", 3,
               {QStringLiteral("frequency\tfrequency"), QStringLiteral("v(out)\tvoltage"),
                QStringLiteral("cph(v(out))\tvoltage")},
               {QStringLiteral("0\t1.0,0.0"), QStringLiteral("\t3.0,-4.0"), QStringLiteral("\t%1,0.0").arg(phase),
                QStringLiteral("1\t10.0,0.0"), QStringLiteral("\t0.6,0.8"), QStringLiteral("\t0.5,0.0")}),
       true, "AC", {QStringLiteral("x-axis:frequency"), QStringLiteral("v(out)"), QStringLiteral("cph(v(out))")},
       {{QStringLiteral("v(out)"), false, {5.0f, 1.0f}}, {QStringLiteral("cph(v(out))"), false, {phase, 0.5f}}},
       {1.0f, 10.0f}},
      {"a complex value whose imaginary part is zero is a magnitude unless it is a phase",
       RawFile("AC Analysis", "complex", 2, {QStringLiteral("frequency\tfrequency"), QStringLiteral("v(in)\tvoltage")},
               {QStringLiteral("0\t1.0,0.0"), QStringLiteral("\t-2.0,0.0")}),
       true, "AC", {QStringLiteral("x-axis:frequency"), QStringLiteral("v(in)")},
       {{QStringLiteral("v(in)"), false, {2.0f}}}, {1.0f}},
      {"an operating point with bare node names: wrapped, no x-axis",
       RawFile("Operating Point", "real", 3,
               {QStringLiteral("in\tvoltage"), QStringLiteral("out\tvoltage"), QStringLiteral("v1#branch\tcurrent")},
               {QStringLiteral("0\t10"), QStringLiteral("\t5"), QStringLiteral("\t-0.005")}),
       true, "OP", {QStringLiteral("v(in)"), QStringLiteral("v(out)"), QStringLiteral("v1#branch")},
       {{QStringLiteral("v(in)"), false, {10.0f}}, {QStringLiteral("v(out)"), false, {5.0f}},
        {QStringLiteral("v1#branch"), false, {-0.005f}}},
       {}},
      {"an operating point as ngspice writes it: v(out) is not wrapped again",
       RawFile("Operating Point", "real", 2, {QStringLiteral("v(in)\tvoltage"), QStringLiteral("V(Out)\tvoltage")},
               {QStringLiteral("0\t10"), QStringLiteral("\t5")}),
       true, "OP", {QStringLiteral("v(in)"), QStringLiteral("v(out)")},
       {{QStringLiteral("v(in)"), false, {10.0f}}, {QStringLiteral("v(out)"), false, {5.0f}}}, {}},
      {"a DC sweep: v-sweep is the x-axis; a probe on a source's current loses one i(",
       RawFile("DC transfer characteristic", "real", 3,
               {QStringLiteral("v-sweep\tvoltage"), QStringLiteral("v(out)\tvoltage"),
                QStringLiteral("I(i(V1))\tcurrent")},
               {QStringLiteral("0\t-1"), QStringLiteral("\t-0.5"), QStringLiteral("\t1e-3")}),
       true, "DC", {QStringLiteral("x-axis:v-sweep"), QStringLiteral("v(out)"), QStringLiteral("i(v1)")},
       {{QStringLiteral("v(out)"), false, {-0.5f}}, {QStringLiteral("i(v1)"), true, {1e-3f}}}, {-1.0f}},
      {"a first variable of another type is an ordinary variable",
       RawFile("DC transfer characteristic", "real", 2, {QStringLiteral("v(a)\tvoltage"), QStringLiteral("v(b)\tvoltage")},
               {QStringLiteral("0\t1"), QStringLiteral("\t2")}),
       true, "DC", {QStringLiteral("v(a)"), QStringLiteral("v(b)")},
       {{QStringLiteral("v(a)"), false, {1.0f}}, {QStringLiteral("v(b)"), false, {2.0f}}}, {}},
      {"an unknown plot name keeps the plot type; a value that is no number reads 0",
       RawFile("Noise Spectral Density", "real", 1, {QStringLiteral("v(n)\tvoltage")}, {QStringLiteral("0\tnan?")}),
       true, "OP", {QStringLiteral("v(n)")}, {{QStringLiteral("v(n)"), false, {0.0f}}}, {}},
      {"two numbers on a later line of a point",
       RawFile("Transient Analysis", "real", 3, tranVariables,
               {QStringLiteral("0\t0.0"), QStringLiteral("\t1.5\t1.6"), QStringLiteral("\t-2e-3")}),
       false, "TRAN", {}, {}, {}},
      {"a second plot appended: its header is read as values and its variable lines fail",
       RawFile("Transient Analysis", "real", 3, tranVariables, twoPoints) +
           RawFile("AC Analysis", "complex", 1, {QStringLiteral("frequency\tfrequency")}, {QStringLiteral("0\t1,0")}),
       false, "TRAN", {}, {}, {}},
      {"values before the variable list",
       QStringLiteral("Title: t\nDate: d\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 2\n"
                      "No. Points: 1\nValues:\n0\t1.0\n\t2.0\nVariables:\n\t0\ttime\ttime\n\t1\tv(a)\tvoltage\n"),
       false, "TRAN", {}, {}, {}},
      {"a variable list ending before the count: its Values line is no variable",
       QStringLiteral("Title: t\nDate: d\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 3\n"
                      "No. Points: 1\nVariables:\n\t0\ttime\ttime\n\t1\tv(a)\tvoltage\nValues:\n0\t1.0\n\t2.0\n\t3.0\n"),
       false, "TRAN", {}, {}, {}},
      {"a variable line of two fields",
       RawFile("Transient Analysis", "real", 2, {QStringLiteral("time\ttime"), QStringLiteral("v(a)")},
               {QStringLiteral("0\t0")}),
       false, "TRAN", {}, {}, {}},
      {"a complex value of one part", RawFile("AC Analysis", "complex", 1, {QStringLiteral("frequency\tfrequency")},
                                              {QStringLiteral("0\t1.0")}),
       false, "AC", {}, {}, {}},
      {"flags naming neither kind", RawFile("Transient Analysis", "padded", 1, {QStringLiteral("time\ttime")},
                                            {QStringLiteral("0\t1.0")}),
       false, "TRAN", {}, {}, {}},
      {"a variable count that is no integer",
       RawFile("Transient Analysis", "real", 1, {QStringLiteral("time\ttime")}, {QStringLiteral("0\t1")})
           .replace(QStringLiteral("No. Variables: 1"), QStringLiteral("No. Variables: one")),
       false, "OP", {}, {}, {}},
      {"a point count that is no integer",
       RawFile("Transient Analysis", "real", 1, {QStringLiteral("time\ttime")}, {QStringLiteral("0\t1")})
           .replace(QStringLiteral("No. Points: 2"), QStringLiteral("No. Points: 2.5")),
       false, "OP", {}, {}, {}},
      {"no variables", RawFile("Transient Analysis", "real", 0, {}, {QStringLiteral("0\t1")}), false, "OP", {}, {}, {}},
      {"a file of fewer than seven lines", QStringLiteral("Title: t\nDate: d\n\n\nPlotname: Operating Point\n"), false,
       "OP", {}, {}, {}},
  };
  for (const tRawCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same state; otherwise the x-axis or tables of the case before
    // could satisfy the checks.
    ClearSimulationResults();
    SimulationResults.PlotType = QStringLiteral("OP");
    // Serves both outcomes: a failed load must keep these tables, a successful one must drop them.
    PublishEarlierRun();
    tRawSeries series;
    QStringList names;
    EXPECT_EQ(ParseRawFile(nullptr, series, names, c.text), c.ok);
    // Stands before the branch on ok because a failed load may still change the plot type, though
    // not the tables.
    EXPECT_EQ(SimulationResults.PlotType, QLatin1String(c.plotType));
    if (!c.ok) {
      // Comparing the whole key list shows both that the old series is kept and that no part of
      // the failed file was published.
      EXPECT_EQ(SimulationResults.NodeVoltages.keys(), QStringList{QStringLiteral("v(old)")});
      EXPECT_EQ(SimulationResults.BranchCurrents.keys(), QStringList{QStringLiteral("i(vold)")});
      continue;
    }
    EXPECT_EQ(names, c.names);
    int voltages = 0;
    int currents = 0;
    for (const tPublished& p : c.published) {
      const auto& table = p.current ? SimulationResults.BranchCurrents : SimulationResults.NodeVoltages;
      ASSERT_TRUE(table.contains(p.name)) << p.name.toStdString();
      ExpectSeries(table.value(p.name), p.values, p.name);
      // Counts per table, so that the sizes can be compared after the loop.
      ++(p.current ? currents : voltages);
    }
    // Equal sizes rule out leftovers of the earlier run and extra entries, such as the x-axis
    // published as a voltage.
    EXPECT_EQ(SimulationResults.NodeVoltages.size(), voltages);
    EXPECT_EQ(SimulationResults.BranchCurrents.size(), currents);
    // For files without an x-axis the expected list is empty, so XAxis has to be empty as well.
    ExpectSeries(SimulationResults.XAxis, c.xAxis, QStringLiteral("x-axis"));
  }
}

// ngspice itself writes the files: a divider's operating point, an RC filter's AC
// response and step response, and a DC sweep, each read back with known values.
TEST_F(RawResults, FilesWrittenByNgspice)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // One source serves all four analyses: 10 V for the operating point, amplitude 1 for AC, and a
  // pulse from 0 to 1 V for the transient. The pulse rises in 1 ns and lasts 1 s, so a run of 5 ms
  // sees a plain step. The DC sweep sets the source's value itself.
  const char* circuit = "V1 in 0 DC 10 AC 1 PULSE(0 1 0 1n 1n 1 2)\nR1 in out 1k\nR2 out 0 1k\nC1 out 0 1u\n";
  struct tRun {
    const char* analysis;
    const char* plotType;
  };
  // The AC sweep ends at 1Meg because SPICE reads a plain M as milli.
  const tRun runs[] = {{"op", "OP"}, {"ac dec 10 1 1Meg", "AC"}, {"tran 10u 5m", "TRAN"}, {"dc V1 -1 5 0.5", "DC"}};
  for (const tRun& run : runs) {
    SCOPED_TRACE(run.analysis);
    const QString deck = QDir(folder.path()).filePath(QStringLiteral("rc.cir"));
    const QString raw = QDir(folder.path()).filePath(QStringLiteral("rc.raw"));
    // All runs use the same file name. Without this, a run that writes nothing would leave the
    // previous file to pass the existence check.
    QFile::remove(raw);
    // SPICE takes the first line of a deck as its title, so the line "rc" has to precede the
    // circuit. The file type must be set before the write, as ngspice writes binary raw files by
    // default and the reader takes text.
    const QString text = QStringLiteral("rc\n%1.control\nset filetype=ascii\n%2\nwrite rc.raw all\n.endc\n.end\n")
                             .arg(QLatin1String(circuit), QLatin1String(run.analysis));
    ASSERT_TRUE(WriteFileBytes(deck, text.toLatin1()));
    cProcessOptions options;
    // The deck, the log and the raw file are all named without a folder, so they resolve here.
    options.workingDirectory = folder.path();
    options.environment.insert(QStringLiteral("SPICE_LIB_DIR"), QStringLiteral("/usr/lib"));
    options.environment.insert(QStringLiteral("SPICE_SCRIPTS"), QStringLiteral("/usr/share/ngspice/scripts"));
    // The result is not looked at: the raw file's existence decides, and the log is printed if it
    // is absent.
    RunProcess(QStringLiteral("/usr/bin/ngspice"),
               {QStringLiteral("-b"), QStringLiteral("-o"), QStringLiteral("rc.log"), QStringLiteral("rc.cir")}, options);
    ASSERT_TRUE(QFile::exists(raw)) << ReadFileBytes(QDir(folder.path()).filePath(QStringLiteral("rc.log"))).constData();

    // Keeps v(out) and i(v1) of the previous run from passing the checks below.
    ClearSimulationResults();
    tRawSeries series;
    QStringList names;
    ASSERT_TRUE(ParseRawFile(nullptr, series, names, QString::fromLatin1(ReadFileBytes(raw))));
    EXPECT_EQ(SimulationResults.PlotType, QLatin1String(run.plotType));
    ASSERT_TRUE(SimulationResults.NodeVoltages.contains(QStringLiteral("v(out)")));
    ASSERT_TRUE(SimulationResults.BranchCurrents.contains(QStringLiteral("i(v1)")));
    const QVector<float> out = SimulationResults.NodeVoltages.value(QStringLiteral("v(out)"));
    // Refers into the global results, so it holds only until the next pass clears them.
    const QVector<float>& x = SimulationResults.XAxis;
    const QString type = QLatin1String(run.plotType);
    if (type == QLatin1String("OP")) {
      EXPECT_TRUE(x.isEmpty());
      ASSERT_EQ(out.size(), 1);
      EXPECT_NEAR(out[0], 5.0, 1e-6);
      // The source drives 10 V through 2k, which is 5 mA. SPICE counts current into the positive
      // terminal, so a source that delivers power reads negative.
      EXPECT_NEAR(SimulationResults.BranchCurrents.value(QStringLiteral("i(v1)")).value(0), -0.005, 1e-9);
      continue;
    }
    ASSERT_EQ(x.size(), out.size());
    // The search below needs neighbouring samples to interpolate between.
    ASSERT_GT(x.size(), 2);
    if (type == QLatin1String("DC")) {
      // At DC the capacitor carries no current, so the two equal resistors halve the input at
      // every sweep step.
      for (int i = 0; i < x.size(); ++i)
        EXPECT_NEAR(out[i], x[i] / 2, 1e-5) << "at " << x[i];
      EXPECT_NEAR(x.first(), -1.0, 1e-6);
      EXPECT_NEAR(x.last(), 5.0, 1e-6);
      continue;
    }
    // The divider's Thevenin equivalent is 0.5 V per volt behind 500 ohm with 1 uF:
    // corner 1/(2 pi 500 1u) = 318.3 Hz, time constant 0.5 ms.
    const double corner = 1.0 / (2 * M_PI * 500 * 1e-6);
    const double tau = 500 * 1e-6;
    // Each curve is checked at the one point where its value is known in closed form: the AC
    // magnitude at the corner is 0.5 / sqrt(2), about 0.354, and the step response after one time
    // constant is 0.5 * (1 - 1/e), about 0.316.
    const double at = type == QLatin1String("AC") ? corner : tau;
    // Starts at 1 so that x[i - 1] exists, and stops at the first sample at or past the wanted
    // position.
    int i = 1;
    while (i < x.size() && x[i] < at)
      ++i;
    // If no sample reached that position, x[i] below would read past the end.
    ASSERT_LT(i, x.size());
    // Linear interpolation, as samples rarely fall on the wanted position. With ten points per
    // decade the corner of 318.3 Hz lies between 316.2 and 398.1 Hz, so t is about 0.03 and the
    // value stays close to the lower sample.
    const double t = (at - x[i - 1]) / (x[i] - x[i - 1]);
    const double value = out[i - 1] + t * (out[i] - out[i - 1]);
    // The margins, 1% of the expected magnitude and 1% of the final 0.5 V, leave room for the
    // simulator's step size and the straight line between samples.
    if (type == QLatin1String("AC"))
      EXPECT_NEAR(value, 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0) * 0.01);
    else
      EXPECT_NEAR(value, 0.5 * (1 - std::exp(-1.0)), 0.5 * 0.01);
  }
}

}  // namespace

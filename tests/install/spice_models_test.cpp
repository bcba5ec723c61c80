// The SPICE models the installation ships: the program's model reader takes each one
// without a complaint and offers its pins, the SPICE export of a schematic finds them in
// the installation's model folder, and ngspice, running each in a small circuit, gives
// the figures of the part's datasheet.
#include "../print/expnet_fixtures.h"
#include "install_data.h"
#include "message_answers.h"
#include "model/spicemappingrules.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace SpiceModelsTest {

const char* const ModelFolder = "examples/spice/examples";

QString ModelPath(const QString& name)
{
  return InstalledPath(QLatin1String(ModelFolder) + QLatin1Char('/') + name + QStringLiteral(".mdl"));
}

QString ModelText(const QString& name)
{
  QFile file(ModelPath(name));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A shipped model: its name (the file's name too), the kind the mapping dialog reads it
// as, the element letter of a part that uses it, its pin count and the model inputs the
// dialog lists for it.
struct tModel {
  const char* name;
  eSpiceModelKind kind;
  const char* prefix;
  int pins;
  QStringList inputs;
};

const std::vector<tModel>& Models()
{
  static const std::vector<tModel> models{
      {"1N4148", eSpiceModelKind::ModelCard, "D", 2, {"[1] Model Input: N+", "[2] Model Input: N-"}},
      {"LED_RED", eSpiceModelKind::ModelCard, "D", 2, {"[1] Model Input: N+", "[2] Model Input: N-"}},
      {"2N3904", eSpiceModelKind::ModelCard, "Q", 3,
       {"[1] Model Input: NC", "[2] Model Input: NB", "[3] Model Input: NE"}},
      {"2N3906", eSpiceModelKind::ModelCard, "Q", 3,
       {"[1] Model Input: NC", "[2] Model Input: NB", "[3] Model Input: NE"}},
      {"2N7002", eSpiceModelKind::ModelCard, "M", 3,
       {"[1] Model Input: ND", "[2] Model Input: NG", "[3] Model Input: NS"}},
      {"LM358", eSpiceModelKind::Subcircuit, "X", 5,
       {"[1] Model Input: INP", "[2] Model Input: INN", "[3] Model Input: VCC", "[4] Model Input: VEE",
        "[5] Model Input: OUT"}},
  };
  return models;
}

// ---- ngspice ----

struct tRun {
  QMap<QString, double> values;
  QString output;
};

// Runs the deck in batch mode in a folder of its own and collects every "name = number"
// that its control block prints or measures.
tRun RunNgspice(const QString& deck)
{
  tRun result;
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("deck.cir"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(deck.toUtf8()) < 0)
    return result;
  file.close();
  cProcessOptions options;
  options.workingDirectory = folder.path();
  options.timeoutMs = 120000;
  const cProcessResult run = RunProcess(QStringLiteral("ngspice"), {QStringLiteral("-b"), path}, options);
  EXPECT_TRUE(run.started) << "ngspice is not installed";
  EXPECT_FALSE(run.timedOut);
  result.output = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  static const QRegularExpression value(QStringLiteral("^\\s*(\\w+)\\s*=\\s*([-+0-9.eE]+)"));
  for (const QString& line : result.output.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = value.match(line);
    bool number = false;
    const double x = match.hasMatch() ? match.captured(2).toDouble(&number) : 0.0;
    if (number)
      result.values.insert(match.captured(1).toLower(), x);
  }
  return result;
}

// The lines of ngspice's output that report an error, one text.
QString ErrorLines(const QString& output)
{
  QStringList lines;
  for (const QString& line : output.split(QLatin1Char('\n')))
    if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
      lines << line;
  return lines.join(QLatin1Char('\n'));
}

// A figure of a run and the range the datasheet allows.
struct tFigure {
  const char* name;
  double low;
  double high;
};

// A test circuit of one model: the elements, the control block that computes the
// figures, and the figures.
struct tBench {
  const char* what;
  const char* model;
  const char* circuit;
  const char* control;
  std::vector<tFigure> figures;
};

} // namespace SpiceModelsTest

using namespace SpiceModelsTest;

// The model reader of the mapping dialog takes each file as the model of its kind and
// name: the check before a model is saved passes without a message, the model's line
// names the model the file is named after, and the dialog lists the model's pins.
TEST(SpiceModels, EachFileIsReadByTheModelReaderWithoutAWarning)
{
  for (const tModel& model : Models()) {
    SCOPED_TRACE(model.name);
    const QString text = ModelText(QLatin1String(model.name));
    ASSERT_FALSE(text.isEmpty()) << qPrintable(ModelPath(QLatin1String(model.name)));
    // Each file says what it models and what it is fitted to before the model itself.
    EXPECT_TRUE(text.startsWith(QStringLiteral("* ") + QLatin1String(model.name) + QStringLiteral(" - ")));
    cMessageAnswers answers;
    QString savedName, savedText;
    EXPECT_TRUE(VerifySpiceModelForSaving(model.kind, QLatin1String(model.name), text, savedName, savedText));
    EXPECT_EQ(savedName, QLatin1String(model.name));
    EXPECT_EQ(GetModelInputs(model.kind, text, QLatin1String(model.prefix), model.pins), model.inputs);
    EXPECT_EQ(answers.Texts(), QStringList());
    const QString keyword =
        model.kind == eSpiceModelKind::Subcircuit ? QStringLiteral("\\.SUBCKT") : QStringLiteral("\\.MODEL");
    const QRegularExpression line(QStringLiteral("^%1 %2 ").arg(keyword, QLatin1String(model.name)),
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(text).hasMatch()) << qPrintable(text);
    // A model card holds one model and no subcircuit; the subcircuit ends under its name.
    if (model.kind == eSpiceModelKind::Subcircuit)
      EXPECT_TRUE(text.contains(QStringLiteral("\n.ENDS ") + QLatin1String(model.name) + QLatin1Char('\n')));
    else
      EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("^\\.MODEL "), QRegularExpression::MultilineOption)),
                1);
  }
  // Nothing but the models above lies in the folder.
  QStringList names;
  for (const tModel& model : Models())
    names << QLatin1String(model.name) + QStringLiteral(".mdl");
  names.sort();
  EXPECT_EQ(QDir(InstalledPath(QLatin1String(ModelFolder))).entryList({QStringLiteral("*.mdl")}, QDir::Files,
                                                                      QDir::Name),
            names);
}

// Each model in a small circuit of ngspice gives the datasheet's figures, with no error.
TEST(SpiceModels, NgspiceGivesTheDatasheetFiguresOfEachModel)
{
  const std::vector<tBench> benches{
      {"diode forward voltage at 10 mA and 100 mA", "1N4148",
       "I1 0 a 10m\nD1 a 0 1N4148\nI2 0 b 100m\nD2 b 0 1N4148\nV3 c 0 -20\nD3 c 0 1N4148\n",
       "op\nlet vf10 = v(a)\nlet vf100 = v(b)\nlet leak = abs(i(v3))\nprint vf10 vf100 leak\n",
       {{"vf10", 0.6, 0.8}, {"vf100", 0.8, 1.0}, {"leak", 0.0, 25e-9}}},
      {"LED forward voltage at 20 mA", "LED_RED", "I1 0 a 20m\nD1 a 0 LED_RED\nI2 0 b 1m\nD2 b 0 LED_RED\n",
       "op\nlet vf20 = v(a)\nlet vf1 = v(b)\nprint vf20 vf1\n", {{"vf20", 1.8, 2.1}, {"vf1", 1.6, 1.9}}},
      // The base current is servoed until the collector carries 10 mA at VCE = 1 V.
      {"NPN gain at 10 mA, 1 V", "2N3904", "VC c 0 1\nQ1 c b 0 2N3904\nBB 0 b I = 1000*(10m + i(VC))\n",
       "op\nlet ic = -i(vc)\nlet beta = ic/(1000*(10m - ic))\nlet vbe = v(b)\nprint ic beta vbe\n",
       {{"ic", 9.9e-3, 10.1e-3}, {"beta", 100, 300}, {"vbe", 0.6, 0.8}}},
      {"PNP gain at -10 mA, -1 V", "2N3906", "VC c 0 -1\nQ1 c b 0 2N3906\nBB b 0 I = 1000*(10m - i(VC))\n",
       "op\nlet ic = i(vc)\nlet beta = ic/(1000*(10m - ic))\nlet vbe = v(b)\nprint ic beta vbe\n",
       {{"ic", 9.9e-3, 10.1e-3}, {"beta", 100, 300}, {"vbe", -0.8, -0.6}}},
      {"MOSFET off at 1 V, on at 10 V, threshold at 250 uA", "2N7002",
       "VD1 d1 0 5\nVG1 g1 0 1\nM1 d1 g1 0 0 2N7002\n"
       "VG2 g2 0 10\nID2 0 d2 500m\nM2 d2 g2 0 0 2N7002\n"
       "ID3 0 d3 250u\nM3 d3 d3 0 0 2N7002\n",
       "op\nlet ioff = -i(vd1)\nlet rdson = v(d2)/500m\nlet vth = v(d3)\nprint ioff rdson vth\n",
       {{"ioff", -1e-9, 1e-6}, {"rdson", 1.0, 5.0}, {"vth", 1.0, 2.5}}},
      {"op-amp follower and x10 amplifier on +-15 V", "LM358",
       "VP vp 0 15\nVN vn 0 -15\nVI in 0 2.5\nX1 in out vp vn out LM358\nRL out 0 10k\n"
       "VA a 0 0.2\nX2 a fa vp vn oa LM358\nRFA oa fa 90k\nRGA fa 0 10k\n"
       "VB b 0 0.5\nX3 b fb vp vn ob LM358\nRFB ob fb 90k\nRGB fb 0 10k\n",
       "op\nlet follow = v(out)-v(in)\nlet gain = (v(ob)-v(oa))/0.3\nprint follow gain\n",
       {{"follow", -3e-3, 3e-3}, {"gain", 9.9, 10.1}}},
      {"op-amp output swing on one 5 V supply", "LM358",
       "VP vp 0 5\nVH h 0 4.5\nX1 h oh vp 0 oh LM358\nRH oh 0 10k\nVL l 0 0\nX2 l ol vp 0 ol LM358\nRL ol 0 10k\n"
       "VM m 0 2\nX3 m om vp 0 om LM358\nRM om 0 10k\n",
       "op\nlet high = v(oh)\nlet low = v(ol)\nlet mid = v(om)-v(m)\nprint high low mid\n",
       {{"high", 3.3, 3.7}, {"low", 0.0, 0.02}, {"mid", -3e-3, 3e-3}}},
      {"op-amp slew rate and bandwidth", "LM358",
       "VP vp 0 15\nVN vn 0 -15\nVI in 0 DC 0 PULSE(0 5 1u 10n 10n 40u 80u)\nX1 in out vp vn out LM358\n"
       "RL out 0 10k\nVA a 0 DC 0 AC 1\nX2 a fa vp vn oa LM358\nRF oa fa 90k\nRG fa 0 10k\n",
       "tran 20n 40u\nmeas tran ta when v(out)=1 rise=1\nmeas tran tb when v(out)=4 rise=1\n"
       "meas tran peak max v(out)\nmeas tran settled find v(out) at=35u\nlet slew = 3/(tb-ta)/1e6\nprint slew\n"
       "ac dec 50 1 10meg\nmeas ac dc10 find vdb(oa) at=10\nmeas ac f3 when vdb(oa)=16.99 fall=1\n",
       {{"slew", 0.25, 0.35}, {"peak", 4.99, 5.05}, {"settled", 4.99, 5.01}, {"dc10", 19.9, 20.1},
        {"f3", 70e3, 140e3}}},
  };
  for (const tBench& bench : benches) {
    SCOPED_TRACE(bench.what);
    const QString deck = QStringLiteral("* %1\n.include \"%2\"\n%3.control\n%4.endc\n.end\n")
                             .arg(QLatin1String(bench.what), ModelPath(QLatin1String(bench.model)),
                                  QLatin1String(bench.circuit), QLatin1String(bench.control));
    const tRun run = RunNgspice(deck);
    EXPECT_EQ(ErrorLines(run.output), QString()) << qPrintable(run.output);
    for (const tFigure& figure : bench.figures) {
      ASSERT_TRUE(run.values.contains(QLatin1String(figure.name))) << figure.name << "\n" << qPrintable(run.output);
      const double x = run.values.value(QLatin1String(figure.name));
      EXPECT_GE(x, figure.low) << figure.name;
      EXPECT_LE(x, figure.high) << figure.name;
    }
  }
}

// The SPICE export of the program, run on a schematic that names the diode, the LED and
// the MOSFET by their models alone, copies each model out of the installation's model
// folder into the deck, and ngspice runs that deck to the datasheet's figures.
TEST(SpiceModels, TheExportTakesTheModelsFromTheInstallationAndNgspiceRunsTheDeck)
{
  using namespace ExportFixtures;
  const auto attributes = [](const char* model, const char* prefix) {
    return QByteArray("<attribute name=\"SPICEMODEL\" value=\"") + model +
           "\"/>\n<attribute name=\"SPICEPREFIX\" value=\"" + prefix + "\"/>\n";
  };
  const QByteArray diode = attributes("1N4148", "D");
  const QByteArray led = attributes("LED_RED", "D");
  const QByteArray fet = attributes("2N7002", "M");
  // 10 V over 1 kohm into the diode (9.3 mA), over 402 ohm into the LED (20 mA), over
  // 100 ohm into the MOSFET whose gate sits at 10 V (about 100 mA).
  const QByteArray schematic = SpiceSchematicXml(
      {{"V1", "V", "10", ""},
       {"R1", "R", "1k", ""},
       {"R2", "R", "402", ""},
       {"R3", "R", "100", ""},
       {"D1", "USER", "", diode.constData()},
       {"LED1", "USER", "", led.constData()},
       {"Q1", "FET", "", fet.constData()},
       {"GND1", "GROUND", "", ""}},
      {{"IN", {"V1 +", "R1 1", "R2 1", "R3 1", "Q1 G"}, ""},
       {"A", {"R1 2", "D1 1"}, ""},
       {"K", {"R2 2", "LED1 1"}, ""},
       {"DRAIN", {"R3 2", "Q1 D"}, ""},
       {"GND", {"V1 -", "D1 2", "LED1 2", "Q1 S", "GND1 GND"}, ""}});
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir dir(folder.path());
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("models.sch")), schematic));
  cProcessOptions options;
  options.workingDirectory = folder.path();
  // The -C commands run in the window before it may close.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({dir.filePath(QStringLiteral("models.sch")), QStringLiteral("-C"),
                                       QStringLiteral("EXPORT SPICENETLIST deck.cir; QUIT")},
                                      options);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
  QString deck = QString::fromLocal8Bit(ReadFileBytes(dir.filePath(QStringLiteral("deck.cir"))));
  ASSERT_FALSE(deck.isEmpty()) << run.standardError.constData();
  // No model lies beside the schematic: each comes from the installation's folder.
  const QString installed = QDir(InstalledPath(QLatin1String(ModelFolder))).canonicalPath();
  for (const char* name : {"1N4148", "LED_RED", "2N7002"}) {
    SCOPED_TRACE(name);
    const QString copied = QStringLiteral("* model file: %1/%2.mdl\n").arg(installed, QLatin1String(name));
    const QString raw = QStringLiteral("* model file: %1\n").arg(ModelPath(QLatin1String(name)));
    EXPECT_TRUE(deck.contains(copied) || deck.contains(raw)) << qPrintable(deck);
    EXPECT_TRUE(deck.contains(QStringLiteral("\n.MODEL %1 ").arg(QLatin1String(name)))) << qPrintable(deck);
  }
  EXPECT_FALSE(deck.contains(QLatin1String("ERROR"))) << qPrintable(deck);
  // The deck's print lines wait for the analysis the simulation dialog adds; here the
  // control block below is that analysis.
  EXPECT_TRUE(deck.contains(QLatin1String("\n.print DC "))) << qPrintable(deck);
  deck.replace(QRegularExpression(QStringLiteral("^\\.print [^\n]*\n"), QRegularExpression::MultilineOption),
               QString());
  const int end = deck.lastIndexOf(QLatin1String("\n.END\n"));
  ASSERT_GE(end, 0) << qPrintable(deck);
  deck.insert(end + 1, QStringLiteral(".control\nop\nlet vdiode = v(a)\nlet vled = v(k)\nlet vds = v(drain)\n"
                                      "print vdiode vled vds\n.endc\n"));
  const tRun simulated = RunNgspice(deck);
  EXPECT_EQ(ErrorLines(simulated.output), QString()) << qPrintable(simulated.output);
  for (const tFigure& figure : {tFigure{"vdiode", 0.6, 0.8}, tFigure{"vled", 1.8, 2.1}, tFigure{"vds", 0.05, 0.5}}) {
    ASSERT_TRUE(simulated.values.contains(QLatin1String(figure.name))) << qPrintable(simulated.output);
    EXPECT_GE(simulated.values.value(QLatin1String(figure.name)), figure.low) << figure.name;
    EXPECT_LE(simulated.values.value(QLatin1String(figure.name)), figure.high) << figure.name;
  }
}

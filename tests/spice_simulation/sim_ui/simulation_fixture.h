// What the tests of the simulation dialog share: small schematics opened in editor
// windows, the dialog of such a window, ngspice run on a deck as the dialog runs it,
// and the ASCII raw file it writes read back.
#pragma once

#include "../../application/window_cleanup.h"
#include "../../print/expnet_fixtures.h"

#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_probe.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_schema.h"
#include "model/o_simparams.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "spice_simulation/sim_ui/simulatedialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace SimulationFixture {

using ExportFixtures::SpiceSchematicXml;
using ExportFixtures::tSpiceNet;
using ExportFixtures::tSpicePart;

inline tSpicePart GroundPart()
{
  return {"GND1", "GROUND", "", ""};
}

// A capacitor from the two-pin part whose prefix, and initial condition, are its own.
inline QByteArray CapacitorAttributes(const char* initialCondition = "")
{
  QByteArray xml = "<attribute name=\"SPICEPREFIX\" value=\"C\"/>\n";
  if (*initialCondition)
    xml += QByteArray("<attribute name=\"SPICEINITCOND\" value=\"") + initialCondition + "\"/>\n";
  return xml;
}

// RC low-pass: V1 "DC 0 AC 1" into R1 1k, C1 159.155n from OUT to ground (1 kHz corner).
inline QByteArray RcLowPassXml()
{
  static const QByteArray capacitor = CapacitorAttributes();
  return SpiceSchematicXml({{"V1", "V", "DC 0 AC 1", ""}, {"R1", "R", "1k", ""},
                            {"C1", "USER", "159.155n", capacitor.constData()}, GroundPart()},
                           {{"IN", {"V1 +", "R1 1"}, ""}, {"OUT", {"R1 2", "C1 1"}, ""},
                            {"GND", {"V1 -", "C1 2", "GND1 GND"}, ""}});
}

// A 1 V step through R1 1k into C1 1u that starts empty (IC=0): RC = 1 ms.
inline QByteArray PulseRcXml()
{
  static const QByteArray capacitor = CapacitorAttributes("0");
  return SpiceSchematicXml({{"V1", "V", "PULSE(0 1 0 1n 1n 1 2)", ""}, {"R1", "R", "1k", ""},
                            {"C1", "USER", "1u", capacitor.constData()}, GroundPart()},
                           {{"IN", {"V1 +", "R1 1"}, ""}, {"OUT", {"R1 2", "C1 1"}, ""},
                            {"GND", {"V1 -", "C1 2", "GND1 GND"}, ""}});
}

// The model file of the digital sources: a d_source whose file each part names.
const char* const DigitalSourceModel = ".SUBCKT model out ref\nA1 [out] src\n"
                                       ".model src d_source(input_file=\"source.txt\")\n.ENDS model\n";

inline QByteArray DigitalSourceAttributes(const char* file)
{
  return QByteArray("<attribute name=\"SPICEMODEL\" value=\"model\"/>\n<attribute name=\"SPICEPREFIX\" value=\"X\"/>\n"
                    "<attribute name=\"KELVO_DIGITAL_SOURCE_FILE\" value=\"") +
         file + "\"/>\n";
}

// Two digital sources S1 (a.txt) and S2 (b.txt) on the nets A and B, each net with the
// digital probes given (probe type 3).
inline QByteArray DigitalXml(int probesOnA = 1, int probesOnB = 1)
{
  static const QByteArray a = DigitalSourceAttributes("a.txt");
  static const QByteArray b = DigitalSourceAttributes("b.txt");
  static QByteArray probes[3];
  for (int i = 0; i < 3; ++i) {
    probes[i].clear();
    for (int n = 0; n < i; ++n)
      probes[i] += "<probe x=\"" + QByteArray::number(n * 5) + "\" y=\"0\" size=\"1.778\" layer=\"97\" probetype=\"3\"/>\n";
  }
  return SpiceSchematicXml({{"S1", "USER", "", a.constData()}, {"S2", "USER", "", b.constData()}, GroundPart()},
                           {{"A", {"S1 1"}, probes[probesOnA].constData()},
                            {"B", {"S2 1"}, probes[probesOnB].constData()},
                            {"GND", {"S1 2", "S2 2", "GND1 GND"}, ""}});
}

// A settings document of the analysis, valid in every value, with one value replaced.
inline QByteArray SettingsDocument(const char* type, const char* section, const char* key, const QString& value)
{
  QJsonObject settings;
  const char* const defaults[] = {"1e-12", "1e-12", "1e-3", "100", "50", "1e-13", "1e-3", "1e-6",
                                  "OFF",   "1e-15", "10",   "TRAP", "0", "7", "500", "2000"};
  for (int i = 0; i < tSimulationParameters::SolverSettingCount; ++i)
    settings.insert(QLatin1String(tSimulationParameters::SolverSettingKeys[i]), QLatin1String(defaults[i]));
  QJsonObject root{{"simulation type", QLatin1String(type)},
                   {"temperature", 25},
                   {"dc parameters", QJsonObject{{"dc source", "V_V1"}, {"dc start value", "0"}, {"dc end value", "10"}}},
                   {"ac parameters", QJsonObject{{"ac sweep type", "Dec"}, {"ac start value", "1"}, {"ac end value", "10k"}}},
                   {"tran parameters",
                    QJsonObject{{"tran start value", "0"}, {"tran stop value", "5ms"}, {"tran tmax", ""}}},
                   {"settings", settings}};
  if (!*section) {
    root.insert(QLatin1String(key), value);
  } else {
    QJsonObject changed = root.value(QLatin1String(section)).toObject();
    changed.insert(QLatin1String(key), value);
    root.insert(QLatin1String(section), changed);
  }
  return QJsonDocument(root).toJson();
}

// The simulation parameters of a test, put back after it.
class cSavedParameters {
public:
  cSavedParameters() : saved(SimulationParameters) {}
  ~cSavedParameters() { SimulationParameters = saved; }

private:
  tSimulationParameters saved;
};

// One schematic in an editor window of a temporary folder, ngspice as the simulator.
class cSimulationWindow : public ::testing::Test {
protected:
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // Writes the schematic (and the files beside it) and opens it; the dialog is made.
  cSimulateDialog* Open(const QByteArray& xml, const char* name = "sim.sch")
  {
    CloseEditorWindowsAndPanel();
    EXPECT_TRUE(folder.isValid());
    EXPECT_TRUE(WriteFileBytes(Path(name), xml));
    // The model and the data of the digital sources, for the schematics that have them.
    EXPECT_TRUE(WriteFileBytes(Path("model.mdl"), DigitalSourceModel));
    EXPECT_TRUE(WriteFileBytes(Path("a.txt"), "0 0s\n1e-3 1s\n"));
    EXPECT_TRUE(WriteFileBytes(Path("b.txt"), "0 1s\n1e-3 0s\n"));
    window = OpenFileEditorWindow(Path(name));
    EXPECT_NE(window, nullptr);
    if (!window)
      return nullptr;
    answers.Clear();
    return cSimulateDialog::ForSchematic(window->GetDrawing()->GetSchematic(), window);
  }
  // The dialog opened as the SIMULATION command opens it.
  cSimulateDialog* OpenAndStart(const QByteArray& xml, const char* name = "sim.sch")
  {
    cSimulateDialog* dialog = Open(xml, name);
    if (dialog) {
      dialog->ResetState();
      EXPECT_TRUE(dialog->OpenSimulation()) << answers.Texts().join('\n').toStdString();
    }
    return dialog;
  }
  QString Path(const char* name) const { return QDir::cleanPath(QDir(folder.path()).filePath(QLatin1String(name))); }
  QString Read(const QString& path) const { return QString::fromLocal8Bit(ReadFileBytes(path)); }

  // The folder's name has capitals ("Kelvo-..."), as a user's design folder may.
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cScopedSetting simulator{QStringLiteral("Directories.Sim"), QStringLiteral("/usr/bin")};
  cSavedParameters parameters;
  cMessageAnswers answers;
  cEditorWindow* window = nullptr;
};

// ngspice in batch mode on the deck in its folder, as the simulation dialog runs it:
// file names only, the drawing's folder as working directory, the library and script
// folders beside the simulator's folder. The listing goes beside the deck.
inline cProcessResult RunNgspice(const QString& deck, const QString& listing)
{
  const QFileInfo info(deck);
  cProcessOptions options;
  options.workingDirectory = info.absolutePath();
  options.environment.insert(QStringLiteral("SPICE_LIB_DIR"), QStringLiteral("/usr/lib"));
  options.environment.insert(QStringLiteral("SPICE_SCRIPTS"), QStringLiteral("/usr/share/ngspice/scripts"));
  return RunProcess(QStringLiteral("/usr/bin/ngspice"),
                    {QStringLiteral("-b"), QStringLiteral("-o"), QFileInfo(listing).fileName(),
                     info.fileName()},
                    options);
}

// The vectors of an ASCII raw file by lower-case name; a complex value gives its
// magnitude.
inline QMap<QString, QVector<double>> ReadRawFile(const QByteArray& raw)
{
  QMap<QString, QVector<double>> vectors;
  // "No. Variables:" comes first: the list's own heading starts a line.
  const int variables = raw.indexOf("\nVariables:");
  const int values = raw.indexOf("\nValues:");
  if (variables < 0 || values < variables)
    return vectors;
  QStringList names;
  for (const QByteArray& line : raw.mid(variables + 11, values - variables - 11).split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 2)
      names << QString::fromLatin1(fields[1]).toLower();
  }
  const QList<QByteArray> words = raw.mid(values + 8).simplified().split(' ');
  int at = 0;
  while (!names.isEmpty() && at + names.size() < words.size() + 1 && at < words.size()) {
    ++at;  // the point's number
    for (const QString& name : names) {
      if (at >= words.size())
        return vectors;
      const QList<QByteArray> parts = words[at++].split(',');
      const double re = parts.value(0).toDouble();
      const double im = parts.size() > 1 ? parts[1].toDouble() : 0.0;
      vectors[name].append(parts.size() > 1 ? std::hypot(re, im) : re);
    }
  }
  return vectors;
}

// The value of y where x first reaches at.
inline double ValueAt(const QVector<double>& x, const QVector<double>& y, double at)
{
  for (int i = 1; i < x.size() && i < y.size(); ++i)
    if (x[i] >= at) {
      const double t = (at - x[i - 1]) / (x[i] - x[i - 1]);
      return y[i - 1] + t * (y[i] - y[i - 1]);
    }
  return NAN;
}

// The divider with a voltage probe on OUT, and the results layer.
inline QByteArray ProbedDividerXml()
{
  QByteArray xml = SpiceSchematicXml({{"V1", "V", "10", ""}, {"R1", "R", "1k", ""}, {"R2", "R", "1k", ""}, GroundPart()},
                           {{"IN", {"V1 +", "R1 1"}, ""},
                            {"OUT", {"R1 2", "R2 1"}, "<probe x=\"0\" y=\"0\" size=\"1.778\" layer=\"97\" probetype=\"0\"/>\n"},
                            {"GND", {"V1 -", "R2 2", "GND1 GND"}, ""}});
  xml.replace("<layers>\n", "<layers>\n<layer number=\"88\" name=\"SimResults\" color=\"9\" fill=\"1\" visible=\"yes\" "
                            "active=\"yes\"/>\n");
  return xml;
}

// The probes of the drawing's current sheet.
inline std::vector<oProbe*> SheetProbes(oDrawing* drawing)
{
  std::vector<oProbe*> probes;
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return probes;
  ForEachObject(sheet->GetNets(), [&](oAny* net) {
    ForEachObject(net->ToNet()->GetChildren(), [&](oAny* segment) {
      if (const oSegment* s = segment->ToSegment())
        ForEachObject(s->GetChildren(), [&](oAny* child) {
          if (oProbe* probe = child->ToProbe())
            probes.push_back(probe);
        });
    });
  });
  return probes;
}

} // namespace SimulationFixture

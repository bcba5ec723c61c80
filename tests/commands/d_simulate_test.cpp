// The simulation commands on a small schematic (a resistor mapped in its library, one
// mapped on the part with SPICE attributes, a ground and a frame without pins; on sheet
// 2 an unmapped resistor), and the value notation and analysis statements, which
// ngspice must accept.
#include "../application/window_cleanup.h"
#include "canvas_click.h"
#include "commands/d_removespice.h"
#include "commands/d_simoptoggle.h"
#include "commands/d_simulate.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_simparams.h"
#include "model/o_spicepinmapping.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "settings.h"
#include "spice_simulation/sim_ui/simulatedialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SimulateTest {

QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name);
}

// Each test gets its own fixture object, and with it a fresh folder holding a copy of sim.sch open
// in one editor window, so commands may edit, undo and delete files without touching the test
// data. Tests drive the window through Type() and read the message boxes back from answers.
class SimulationCommands : public ::testing::Test
{
protected:
  // The ASSERTs also guard the test bodies: gtest skips the body when SetUp() fails fatally, so
  // the tests use window without checking it. Clearing the answers last drops whatever opening the
  // file recorded.
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFileBytes(Path("sim.sch"), ReadFileBytes(Fixture("sim.sch"))));
    window = OpenFileEditorWindow(Path("sim.sch"));
    ASSERT_NE(window, nullptr);
    answers.Clear();
  }
  // Runs before the members are destroyed, so the windows close while the folder and the scoped
  // settings still exist.
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  oPart* Part(const char* name) { return window->GetDrawing()->GetSchematic()->FindPart(QLatin1String(name)); }
  // Clears first, so that answers.Texts() afterwards holds the messages of this one line. Tests
  // choose a button with answers.Answer() before calling Type(), so they count on Clear() dropping
  // the texts but not the chosen button.
  void Type(const char* line)
  {
    answers.Clear();
    TypeCommandLine(window, QLatin1String(line));
  }

  FileDialogContextHandler contexts;
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  // ngspice lives in /usr/bin here.
  cScopedSetting simulator{QStringLiteral("Directories.Sim"), QStringLiteral("/usr/bin")};
  cMessageAnswers answers;
  cEditorWindow* window = nullptr;
};

const char* const SpiceAttributes[] = {"SPICEMODEL", "SPICEPREFIX", "SPICEEXTRA", "SPICEGROUND",
                                       "KELVO_DIGITAL_SOURCE_FILE"};

}  // namespace SimulateTest

using SimulateTest::SimulationCommands;

TEST(SpiceNotation, NormalizesValuesWithUnitsAndPrefixes)
{
  // As in SPICE, M and m are milli and Meg is mega: 10M gives 10 * 1e-3 = 0.01, 1Meg gives 1e+06.
  // Units do not scale, and 10f stays 10 instead of becoming 1e-14. Text without a number does not
  // fail: abc comes back as it is, xk loses its k, and a lone m becomes 0.
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {" 4.7k ", "4700"}, {"1Meg", "1e+06"}, {"3Hz", "3"},     {"abc", "abc"}, {"m", "0"},
      {"10ms", "0.01"},   {"100pF", "1e-10"}, {"10M", "0.01"},  {"10f", "10"},  {"2.2uH", "2.2e-06"},
      {"5 V", "5"},       {"xk", "x"},        {"1.5G", "1.5e+09"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeSpiceValue(QLatin1String(c.text)), QLatin1String(c.value)) << c.text;
}

TEST(SpiceNotation, UnitWordsGoBothWays)
{
  // The kind picks the family of words: 1 for times, 2 for volts or amperes, 3 for frequencies.
  // The same exponent can have a word in one family and none in another: e3 is kilo for kind 2 but
  // nothing for kind 1. A nullptr marks such a pair, for which the function returns an empty
  // string.
  const struct {
    const char* exponent;
    int kind;
    const char* word;
  } cases[] = {
      {"e-15", 1, "fs"},   {"e-12", 2, "pico"}, {"e-3", 1, "ms"},    {"", 1, "s"},        {"", 2, "V or A"},
      {"", 3, "hz"},       {"e3", 2, "kilo"},   {"e6", 3, "MHz"},    {"e9", 2, "Giga"},   {"e3", 1, nullptr},
      {"e-6", 3, nullptr}, {"e7", 2, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExponentToUnitWord(QLatin1String(c.exponent), c.kind), QLatin1String(c.word ? c.word : ""))
        << c.exponent << " " << c.kind;
    if (c.word)
      EXPECT_EQ(UnitWordToExponent(QLatin1String(c.word)), QLatin1String(c.exponent)) << c.word;
  }
  // Words are matched with their case: MHz gives e6, mhz nothing. A null and an empty QString
  // compare equal, so this result looks the same as that of s, whose exponent is empty too.
  EXPECT_EQ(UnitWordToExponent(QStringLiteral("mhz")), QString());
  EXPECT_EQ(UnitWordToExponent(QStringLiteral("furlong")), QString());
}

TEST(SpiceNotation, AnalysisStatementsRunInNgspice)
{
  struct tCase {
    const char* type;
    const char* points;
    const char* maxStep;
    const char* statement;
  };
  // The points become a step for DC and TRAN: (5 - 0) / 10 = 0.5 and 1 ms / 100 = 1e-05 s. AC
  // passes the count on as it is, per decade. The maximum step is added only if it is given, 1us
  // as 1e-06. The trailing blanks belong to the expected text.
  const tCase cases[] = {
      {"OP", "", "", ".OP"},
      {"DC", "10", "", ".DC V1 0 5 0.5 "},
      {"AC", "10", "", ".AC DEC 10 1 1e+06 "},
      {"TRAN", "100", "", ".TRAN 1e-05 0.001 0 "},
      {"TRAN", "100", "1us", ".TRAN 1e-05 0.001 0 1e-06 "},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // BuildAnalysisStatement() works on this global record, which the simulation dialog fills too,
  // so the test sets the real one through a reference and puts the copy back in its last line.
  const tSimulationParameters saved = SimulationParameters;
  tSimulationParameters& settings = SimulationParameters;
  for (const tCase& c : cases) {
    settings = tSimulationParameters();
    settings.SimulationType = QLatin1String(c.type);
    settings.DcSource = QStringLiteral("V1");
    settings.DcStartValue = QStringLiteral("0");
    settings.DcEndValue = QStringLiteral("5V");
    settings.SolverSettings[tSimulationParameters::NumPoints] = QLatin1String(c.points);
    settings.AcSweepType = QStringLiteral("DEC");
    settings.AcStartValue = QStringLiteral("1Hz");
    settings.AcEndValue = QStringLiteral("1MegHz");
    settings.TranStartValue = QStringLiteral("0");
    settings.TranStopValue = QStringLiteral("1ms");
    settings.TranTmax = QLatin1String(c.maxStep);
    ASSERT_TRUE(BuildAnalysisStatement(1)) << c.type;
    EXPECT_EQ(settings.AnalysisStatement, QLatin1String(c.statement)) << c.type;
    const QString deck = folder.filePath(QStringLiteral("rc.cir"));
    // Batch runs of sweeps want something to print.
    const QByteArray print = settings.SimulationType == QLatin1String("OP") ? QByteArray()
                             : settings.SimulationType == QLatin1String("AC")
                               ? QByteArray(".print ac vm(out)\n")
                               : ".print " + settings.SimulationType.toLower().toLatin1() + " v(out)\n";
    // SPICE takes the first line as the title, so an element placed there would be lost. V1 is the
    // source the DC case sweeps, and its AC 1 gives the AC case a signal. The file is written anew
    // for each case.
    ASSERT_TRUE(WriteFileBytes(deck, "RC\nV1 in 0 DC 5 AC 1\nR1 in out 1k\nC1 out 0 1u\n" +
                                       settings.AnalysisStatement.toLatin1() + "\n" + print + ".end\n"));
    const cProcessResult run = RunProcess(QStringLiteral("ngspice"), {QStringLiteral("-b"), deck});
    ASSERT_TRUE(run.started) << "ngspice is not installed";
    const QByteArray output = run.standardOutput + run.standardError;
    EXPECT_EQ(run.exitCode, 0) << c.statement << "\n" << output.toStdString();
    EXPECT_FALSE(output.contains("Error")) << c.statement << "\n" << output.toStdString();
  }
  // Points that are no positive count and unknown types make no statement; any mode
  // but 1 makes an empty one.
  const struct {
    // Type names are matched with their case, so op fails where OP works. With mode 0 even the
    // unknown XYZ succeeds, because the type no longer matters when the statement is to be empty.
    const char* type;
    const char* points;
    int mode;
    bool ok;
  } failures[] = {{"DC", "0", 1, false},   {"TRAN", "0", 1, false}, {"TRAN", "-4", 1, false},
                  {"DC", "abc", 1, false}, {"XYZ", "10", 1, false}, {"op", "10", 1, false},
                  {"XYZ", "10", 0, true},  {"DC", "10", 2, true}};
  for (const auto& f : failures) {
    settings = tSimulationParameters();
    settings.SimulationType = QLatin1String(f.type);
    settings.SolverSettings[tSimulationParameters::NumPoints] = QLatin1String(f.points);
    settings.DcEndValue = settings.TranStopValue = QStringLiteral("1");
    // The old text must go on failure as well, or a caller could run the statement of an earlier
    // analysis.
    settings.AnalysisStatement = QStringLiteral("stale");
    EXPECT_EQ(BuildAnalysisStatement(f.mode), f.ok) << f.type << " " << f.points << " " << f.mode;
    EXPECT_TRUE(settings.AnalysisStatement.isEmpty()) << f.type;
  }
  // A fresh record is an operating point.
  settings = tSimulationParameters();
  ASSERT_TRUE(BuildAnalysisStatement(1));
  EXPECT_EQ(settings.AnalysisStatement, QStringLiteral(".OP"));
  settings = saved;
}

TEST(SpiceNotation, DigitalSourceFilesStayInTheSchematicFolder)
{
  // The path is judged after its dots are resolved: sub/../../x.txt goes from /p/s/sub back to
  // /p/s and on to /p, so it ends at /p/x.txt, outside the folder. Absolute names, the empty name
  // and .. itself give an empty string as well.
  const struct {
    const char* name;
    const char* path;
  } cases[] = {{"data.txt", "/p/s/data.txt"}, {"sub/data.txt", "/p/s/sub/data.txt"}, {"../x.txt", ""},
               {"sub/../../x.txt", ""},       {"/etc/passwd", ""},                    {"", ""},
               {"..", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(ResolveDigitalSourceFile(QStringLiteral("/p/s"), QLatin1String(c.name)), QLatin1String(c.path)) << c.name;
}

TEST_F(SimulationCommands, SimChecksTheModelsAndShowsTheDialog)
{
  Type("SIM a b c");
  // The opening exports the netlist, whose check finds the ground part on no net.
  EXPECT_EQ(answers.Texts(), QStringList{"No ground node in netlist."});
  cSimulateDialog* dialog = window->GetDrawing()->GetSchematic()->GetSimulateDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  // The dialog's fields become the settings; the same dialog serves the next run.
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTypeDC->setChecked(true);
  form->simDcEnd->setText(QStringLiteral("5V"));
  form->updateNetlistButton->click();
  EXPECT_EQ(SimulationParameters.SimulationType, QStringLiteral("DC"));
  EXPECT_EQ(SimulationParameters.DcEndValue, QStringLiteral("5V"));
  // Hidden, not destroyed: the schematic keeps the one dialog, so the pointer stays valid and the
  // next SIM must use the same object.
  dialog->hide();
  Type("SIM");
  EXPECT_EQ(window->GetDrawing()->GetSchematic()->GetSimulateDialog(), dialog);
  // A ";" line opens the dialog too: the opening shows it, the parameters show it again.
  dialog->hide();
  Type("SIM;");
  EXPECT_TRUE(dialog->isVisible());

  // The unmapped resistor of sheet 2.
  Type("EDIT .s2");
  // On sheet 1 the same schematic raised no such message, so the model check follows the sheet in
  // the editor.
  Type("SIM");
  EXPECT_EQ(answers.Texts(),
            QStringList{"Unmapped models found! All components must be mapped to an intrinsic model or SPICE "
                        "subcircuit prior to simulation.  Before simulating, be sure to map your components from "
                        "the Add Model dialog"});
  Type("EDIT .s1");
  // The folder exists but holds no simulator, so the check has to look for the program and not
  // just for a directory. This setting hides the fixture's one until the test ends.
  cScopedSetting noSimulator(QStringLiteral("Directories.Sim"), folder.path());
  Type("SIM");
  EXPECT_EQ(answers.Texts(), QStringList{"Simulator executable path needs to be set."});
}

TEST_F(SimulationCommands, SimAndToggleNeedASchematic)
{
  ASSERT_TRUE(WriteFileBytes(Path("b.brd"), ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
  cEditorWindow* board = OpenFileEditorWindow(Path("b.brd"));
  ASSERT_NE(board, nullptr);
  answers.Clear();
  TypeCommandLine(board, QStringLiteral("SIMULATION"));
  EXPECT_EQ(answers.Texts(), QStringList{"The SIM command can only be used in a schematic!"});
}

TEST_F(SimulationCommands, SimOpToggleSwitchesTheResultsLayer)
{
  const oLayer* layer = window->GetDrawing()->FindLayerByNumber(88);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetName(), QStringLiteral("SimResults"));
  const bool before = layer->IsLayerVisible();
  // The prompt goes as the command ends: the command tells what it set.
  QStringList prompts;
  // Runs the real Start() and copies the prompt right after it, before the command ends and takes
  // the prompt along.
  struct tToggle : cCmdSimOpToggle {
    explicit tToggle(QStringList* prompts) : prompts(prompts) {}
    eCommandState Start() override
    {
      const eCommandState state = cCmdSimOpToggle::Start();
      prompts->append(GetPrompt());
      return state;
    }
    QStringList* prompts;
  };
  // The hook returns nullptr for other codes, so only SIMOPTOGGLE is replaced. The lambda holds a
  // reference to the local prompts, so the previous hook must be put back before the test ends.
  const cCommandBuilder previous = SetCommandBuilderHook(
    [&prompts](int code) -> cCommand* { return code == cmdSimoptoggle ? new tToggle(&prompts) : nullptr; });
  Type("SIMOPTOGGLE");
  EXPECT_NE(layer->IsLayerVisible(), before);
  // Visibility is kept in two places, on the layer and as a bit in the drawing's layer flags, and
  // the command has to change both together.
  EXPECT_NE(bool(window->GetDrawing()->GetSettings().GetLayerInfo().flags[88] & 0x04), before);
  Type("SIMOPTOGGLE");
  EXPECT_EQ(layer->IsLayerVisible(), before);
  EXPECT_EQ(bool(window->GetDrawing()->GetSettings().GetLayerInfo().flags[88] & 0x04), before);
  SetCommandBuilderHook(previous);
  EXPECT_EQ(prompts, QStringList({"Last O.P. sim results shown on schematic", "Last O.P. sim results shown on schematic"}));
}

TEST_F(SimulationCommands, RemoveModelTakesThePartsModelInOneStep)
{
  // The question about the data file comes only if the file exists beside the schematic, so it is
  // created first.
  ASSERT_TRUE(WriteFileBytes(Path("stimulus.txt"), "0 1\n"));
  oPart* part = Part("R2");
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(part->HasOwnSpicePinMapping());
  answers.Answer(mbOk);
  Type("REMOVEMODEL r2");
  ASSERT_EQ(answers.Texts().size(), 2) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(answers.Texts()[0], QStringLiteral("This part had a digital source input data file associated with it.  "
                                               "Would you also like to delete this data file? [stimulus.txt]"));
  EXPECT_EQ(answers.Texts()[1], QStringLiteral("SPICE mapping removed"));
  EXPECT_FALSE(QFile::exists(Path("stimulus.txt")));
  EXPECT_FALSE(part->HasOwnSpicePinMapping());
  // The instance is used again after the undo, as is the part: removal and undo change the
  // attributes on the same objects, so both pointers stay good.
  oInstance* instance = window->GetDrawing()->GetSchematic()->FindInstance(part, nullptr);
  ASSERT_NE(instance, nullptr);
  for (const char* name : SimulateTest::SpiceAttributes) {
    EXPECT_TRUE(part->GetAttribute(QLatin1String(name), true).isNull()) << name;
    EXPECT_EQ(instance->FindAttribute(QLatin1String(name), false), nullptr) << name;
  }
  // All of it comes back with one undo, except the deleted file.
  Type("UNDO");
  EXPECT_TRUE(part->HasOwnSpicePinMapping());
  for (const char* name : SimulateTest::SpiceAttributes)
    EXPECT_FALSE(part->GetAttribute(QLatin1String(name), true).isNull()) << name;
  EXPECT_NE(instance->FindAttribute(QStringLiteral("SPICEMODEL"), false), nullptr);
}

TEST_F(SimulationCommands, RemoveModelAsksOnlyAboutFilesBesideTheSchematic)
{
  // A file outside the schematic's folder is never offered for deletion.
  QTemporaryDir outside;
  // This lands beside the temporary folder, whose own cleanup does not reach it, so the test
  // removes the file itself further down.
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("../x.txt")), "x"));
  const QString escaped = QDir::cleanPath(folder.filePath(QStringLiteral("../x.txt")));
  oPart* part = Part("R2");
  // Written straight into the attribute map, so no undo step records it. The UNDO further down
  // takes back only the removal and returns to ../x.txt, which is why the name is then changed by
  // hand.
  part->GetOwnAttributes()[QStringLiteral("KELVO_DIGITAL_SOURCE_FILE")] = QStringLiteral("../x.txt");
  Type("REMOVEMODEL R2");
  EXPECT_EQ(answers.Texts(), QStringList{"SPICE mapping removed"});
  EXPECT_TRUE(QFile::exists(escaped));
  QFile::remove(escaped);
  EXPECT_TRUE(part->GetAttribute(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), true).isNull());

  // Cancel keeps the file but removes the model.
  ASSERT_TRUE(WriteFileBytes(Path("stimulus.txt"), "0 1\n"));
  Type("UNDO");
  ASSERT_EQ(part->GetAttribute(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), true), QStringLiteral("../x.txt"));
  part->GetOwnAttributes()[QStringLiteral("KELVO_DIGITAL_SOURCE_FILE")] = QStringLiteral("stimulus.txt");
  answers.Answer(mbCancel);
  Type("REMOVEMODEL R2");
  EXPECT_EQ(answers.Texts().size(), 2);
  EXPECT_TRUE(QFile::exists(Path("stimulus.txt")));
  EXPECT_FALSE(part->HasOwnSpicePinMapping());

  // A part mapped only in its library stays as it is.
  Type("REMOVEMODEL R1");
  EXPECT_EQ(answers.Texts(), QStringList{"This part was mapped in a library.  To remove the mapping, please edit the "
                                         "part within the library."});
  EXPECT_NE(Part("R1")->GetSpicePinMapping(), nullptr);
}

TEST_F(SimulationCommands, RemoveModelInADeviceSetDropsItsMappingInOneStep)
{
  ASSERT_TRUE(WriteFileBytes(Path("sim.lbr"), ReadFileBytes(SimulateTest::Fixture("sim.lbr"))));
  cEditorWindow* library = OpenFileEditorWindow(Path("sim.lbr"));
  ASSERT_NE(library, nullptr);
  TypeCommandLine(library, QStringLiteral("EDIT R.dev"));
  const oDeviceSet* set = library->GetDrawing()->GetCurrentDeviceSet();
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->GetSpicePinMapping(), nullptr);
  answers.Clear();
  TypeCommandLine(library, QStringLiteral("REMOVEMODEL"));
  EXPECT_EQ(answers.Texts(), QStringList{"SPICE attributes and mappings removed"});
  EXPECT_EQ(set->GetSpicePinMapping(), nullptr);
  // In a device set there is no part to choose: the command works on the set being edited and ends
  // at once, while in a schematic it can stay and wait for a click.
  EXPECT_EQ(library->GetCurrentCommand(), nullptr);
  TypeCommandLine(library, QStringLiteral("UNDO"));
  ASSERT_NE(set->GetSpicePinMapping(), nullptr);
  EXPECT_TRUE(set->GetSpicePinMapping()->IsComplete());
}

TEST_F(SimulationCommands, RemoveModelTakesThePartClickedOn)
{
  SetMillimetreView(window);
  const auto click = [this](double xMm, double yMm) { ClickAtMillimetres(window, xMm, yMm); };
  // A name that is no object drops the rest of the line and leaves the command waiting.
  Type("REMOVEMODEL NOPE R2");
  ASSERT_NE(window->GetCurrentCommand(), nullptr);
  EXPECT_TRUE(Part("R2")->HasOwnSpicePinMapping());
  // Empty paper: the command goes on waiting.
  click(45, 45);
  // Neither the unknown name nor the miss raises a message box; Type() cleared the texts before
  // both.
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_NE(window->GetCurrentCommand(), nullptr);
  EXPECT_TRUE(Part("R2")->HasOwnSpicePinMapping());
  // R2's origin; the data file is not there, so nothing is asked.
  click(30.48, 25.4);
  EXPECT_EQ(answers.Texts(), QStringList{"SPICE mapping removed"});
  EXPECT_FALSE(Part("R2")->HasOwnSpicePinMapping());
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
}

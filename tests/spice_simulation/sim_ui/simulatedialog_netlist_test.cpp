// The final netlist of the simulation dialog: the exported netlist of small schematics
// turned into the deck of each analysis, its edge cases on hand-written exports, the
// bridges of digital probes, and ngspice running each deck the dialog wrote.
#include "simulation_fixture.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace SimulationFixture;

namespace SimulationNetlistTest {

// The deck after the six header lines of the export.
QString Body(const QString& deck)
{
  // Counting starts at 0, so section 6 keeps everything after the sixth line break. A deck of six
  // lines or fewer gives an empty string, which makes the comparisons fail rather than crash.
  return deck.section(QLatin1Char('\n'), 6);
}

// Picks the radio button by its object name: "DC" looks for simTypeDC. The match is exact, so a
// type that names none of the four buttons leaves the earlier choice as it was.
void Choose(Ui_cSimulateDialog* form, const char* type)
{
  for (QRadioButton* button : {form->simTypeOP, form->simTypeDC, form->simTypeAC, form->simTypeTRAN})
    if (button->objectName() == QStringLiteral("simType") + QLatin1String(type))
      button->setChecked(true);
}

} // namespace SimulationNetlistTest

using SimulationNetlistTest::Body;
using SimulationNetlistTest::Choose;

class SimulationNetlist : public cSimulationWindow {};

namespace SimulationNetlistTest {

// The lines of the final netlist after the header, as a list.
QStringList DeckLines(const QString& deck)
{
  // Splitting keeps empty entries. The tests depend on that, because a blanked print line still
  // takes up a place in the list.
  return Body(deck).split(QLatin1Char('\n'));
}

// Sets the analysis with its fields as the user types them.
void SetAnalysis(Ui_cSimulateDialog* form, const char* type)
{
  // The fields of the DC, AC and transient analyses are filled whatever the type is, so a test can
  // go from one analysis to another without leftovers from the case before in these fields.
  Choose(form, type);
  // The drop-down is searched by item data, which holds the device name of the netlist (V_V1), not
  // the part name V1. If no item has it, findData gives -1 and the selection is emptied.
  form->simDcSrcDrop->setCurrentIndex(form->simDcSrcDrop->findData(QStringLiteral("V_V1")));
  form->simDcStart->setText(QStringLiteral("0"));
  form->simDcEnd->setText(QStringLiteral("10"));
  // Values are typed with suffixes on purpose: the deck must show them as plain numbers, 10k as
  // 10000 and 5ms as 0.005.
  form->simAcEnd->setText(QStringLiteral("10k"));
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("5ms"));
}

} // namespace SimulationNetlistTest

using SimulationNetlistTest::DeckLines;
using SimulationNetlistTest::SetAnalysis;

// Each analysis of an exported schematic: the lines around the markers, line for line.
TEST_F(SimulationNetlist, EachAnalysisGetsItsControlBlockInPlaceOfItsPrintLine)
{
  // The blank lines tell which print line the block replaced. Every case has three blanks between
  // the marker and .END: none of them stands before .control for OP and DC, one for AC and two for
  // TRAN. The steps follow from the ranges: 0.02 is a five-hundredth of the sweep from 0 to 10,
  // and 1e-05 is the same share of 0.005.
  const struct {
    const char* what;
    QByteArray xml;
    const char* type;
    // ON puts RSHUNT=10e9 between VNTOL and CHGTOL in the options line; OFF leaves the word out
    // altogether.
    const char* rshunt;
    // The deck from the options line to the end of the control block.
    QStringList rows;
  } cases[] = {
      {"divider OP: the block follows the marker, all prints blank",
       ExportFixtures::DividerSchematicXml(),
       "OP",
       "OFF",
       {".OPTIONS ABSTOL=1e-12 GMIN=1e-12 PIVREL=1e-3 ITL1=100 ITL2=50 PIVTOL=1e-13 RELTOL=1e-3 VNTOL=1e-6 "
        "CHGTOL=1e-15 ITL4=10 METHOD=TRAP SRCSTEPS=0 TRTOL=7 NODE",
        "", "* --------- .PARAMS ---------", "", "* --------- devices ---------", "R_R1 IN OUT 1k ",
        "R_R2 OUT 0 1k ", "V_V1 IN 0 10 ", "", "* --------- simulation ---------", ".control",
        "set filetype=ascii", "OP", "write sim.sch.sim", ".endc", "", "", "", ".END"}},
      {"divider DC with RSHUNT on",
       ExportFixtures::DividerSchematicXml(),
       "DC",
       "ON",
       {".OPTIONS ABSTOL=1e-12 GMIN=1e-12 PIVREL=1e-3 ITL1=100 ITL2=50 PIVTOL=1e-13 RELTOL=1e-3 VNTOL=1e-6 "
        "RSHUNT=10e9 CHGTOL=1e-15 ITL4=10 METHOD=TRAP SRCSTEPS=0 TRTOL=7 NODE",
        "", "* --------- .PARAMS ---------", "", "* --------- devices ---------", "R_R1 IN OUT 1k ",
        "R_R2 OUT 0 1k ", "V_V1 IN 0 10 ", "", "* --------- simulation ---------", ".control",
        "set filetype=ascii", "DC V_V1 0 10 0.02 ", "write sim.sch.sim V(IN) V(OUT) I(V_V1)", ".endc", "", "", "",
        ".END"}},
      {"RC AC: the second print line",
       RcLowPassXml(),
       "AC",
       "OFF",
       {".OPTIONS ABSTOL=1e-12 GMIN=1e-12 PIVREL=1e-3 ITL1=100 ITL2=50 PIVTOL=1e-13 RELTOL=1e-3 VNTOL=1e-6 "
        "CHGTOL=1e-15 ITL4=10 METHOD=TRAP SRCSTEPS=0 TRTOL=7 NODE",
        "", "* --------- .PARAMS ---------", "", "* --------- devices ---------", "C_C1 OUT 0 159.155n ",
        "R_R1 IN OUT 1k ", "V_V1 IN 0 DC 0 AC 1 ", "", "* --------- simulation ---------", "", ".control",
        "set filetype=ascii", "AC Dec 500 1 10000 ", "write sim.sch.sim V(IN) V(OUT) I(V_V1)", ".endc", "", "",
        ".END"}},
      {"pulse TRAN: the capacitor's IC= before the marker adds UIC",
       PulseRcXml(),
       "TRAN",
       "OFF",
       {".OPTIONS ABSTOL=1e-12 GMIN=1e-12 PIVREL=1e-3 ITL1=100 ITL2=50 PIVTOL=1e-13 RELTOL=1e-3 VNTOL=1e-6 "
        "CHGTOL=1e-15 ITL4=10 METHOD=TRAP SRCSTEPS=0 TRTOL=7 NODE",
        "", "* --------- .PARAMS ---------", "", "* --------- devices ---------", "C_C1 OUT 0 1u IC=0 ",
        "R_R1 IN OUT 1k ", "V_V1 IN 0 PULSE(0 1 0 1n 1n 1 2) ", "", "* --------- simulation ---------", "", "",
        ".control", "set filetype=ascii", "TRAN 1e-05 0.005 0 1e-05  UIC ",
        "write sim.sch.sim V(IN) V(OUT) I(V_V1)", ".endc", "", ".END"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cSimulateDialog* dialog = OpenAndStart(c.xml);
    ASSERT_NE(dialog, nullptr);
    // The form is filled before SaveSettings, which takes over its values and writes the final
    // netlist that is read below.
    SetAnalysis(dialog->GetForm(), c.type);
    dialog->GetForm()->simCfgRSHUNT->setCurrentText(QLatin1String(c.rshunt));
    dialog->SaveSettings();
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    const QString deck = Read(dialog->GetFinalNetlistPath());
    const QStringList lines = DeckLines(deck);
    // The three lines before the compared rows are the temperature, an empty line and the options
    // marker. A shorter deck stops the test here with its whole text, instead of a comparison
    // against a cut-off slice.
    ASSERT_GE(lines.size(), 3 + c.rows.size()) << deck.toStdString();
    EXPECT_EQ(lines.mid(0, 3), QStringList({".TEMP=25.0", "", "* --------- .OPTIONS ---------"}));
    EXPECT_EQ(lines.mid(3, c.rows.size()), c.rows) << deck.toStdString();
    EXPECT_EQ(dialog->GetRunAnalysisType(), QLatin1String(c.type));
    EXPECT_TRUE(dialog->IsNetlistReady());
    // The Netlist page shows the deck.
    EXPECT_EQ(dialog->GetForm()->netlistTextEdit->toPlainText(), deck);
    EXPECT_EQ(dialog->GetForm()->netlistTextEdit->documentTitle(), QStringLiteral("Netlist"));
  }
}

// Hand-written exports for the cases a schematic does not easily give.
TEST_F(SimulationNetlist, PrintLinesModelPathsAndInitialConditions)
{
  // Each text takes the place of the exporter's output, so a case holds just the lines it is
  // about. The print line of the chosen analysis becomes the write line; those of the other
  // analyses are emptied.
  const struct {
    const char* what;
    const char* type;
    // The deck shows one decimal: 25 becomes .TEMP=25.0 and -27.46 becomes .TEMP=-27.5, whatever
    // temperature the export itself named.
    float temperature;
    const char* exported;
    // Lines that must be in the deck, and texts that must not.
    QStringList present;
    // These are searched as parts of the whole deck, while the present texts must each equal a
    // full line. A removed probe leaves the blanks on both sides of it, hence the two blanks in
    // "V(Vplus)  V(OUT)".
    QStringList absent;
    // True when a model's file name has a blank. Blanks in the folders before it, as in "/x/my
    // dir/lib.mdl", or in the model name after the comma, as in "m 1", do not count.
    bool spaces;
  } cases[] = {
      {"a net named Vplus stays, a phase probe goes outside AC", "DC", 25.0f,
       ".TEMP=27\n* --------- simulation ---------\n.print DC V(Vplus) Vp(OUT) V(OUT)\n.print AC V(Vplus)\n",
       {".TEMP=25.0", "write sim.sch.sim V(Vplus)  V(OUT)"}, {"Vp(OUT)", ".print"}, false},
      {"AC phase probes become continuous phases", "AC", -27.46f,
       ".TEMP=0\n* --------- simulation ---------\n.print DC V(A)\n.print AC V(A) Vp(A) vp(B) DIG(C)\n",
       {"write sim.sch.sim V(A) CPH(V(A))  CPH(V(B))", ".TEMP=-27.5"}, {"Vp(", "DIG(", "vp("}, false},
      {"a lower-case print line is blanked, not rewritten", "AC", 25.0f,
       "* --------- simulation ---------\n.print ac V(A)\n.print AC V(B)\n",
       {"write sim.sch.sim V(B)"}, {"V(A)", ".print"}, false},
      {"a print without a closing bracket keeps the rest", "TRAN", 25.0f,
       "* --------- simulation ---------\n.print TRAN V(A) Vp(B\n",
       {"write sim.sch.sim V(A) Vp(B", "TRAN 1e-05 0.005 0 1e-05 "}, {}, false},
      {"IC= after the marker comes too late for UIC", "TRAN", 25.0f,
       "* a comment IC=1\n* --------- simulation ---------\nC1 a 0 1u IC=0\n.print TRAN V(A)\n",
       {"TRAN 1e-05 0.005 0 1e-05 "}, {"UIC"}, false},
      {"a model file with a blank in its file name", "OP", 25.0f,
       "* model file: Base: /x/my lib.mdl, model_1\n* --------- simulation ---------\n", {}, {}, true},
      {"a blank in a folder name only", "OP", 25.0f,
       "* model file: /x/my dir/lib.mdl\n* model file: Base: /y/my dir/m.mdl, m 1\n"
       "* --------- simulation ---------\n",
       {}, {}, false},
      {"a plain model file with a blank in its name", "OP", 25.0f,
       "* model file: /x/lib one.mdl\n* --------- simulation ---------\n", {}, {}, true},
  };
  // One dialog serves all cases. Each pass overwrites the exported netlist, so what a case expects
  // must not depend on the deck of the case before.
  cSimulateDialog* dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetAnalysis(dialog->GetForm(), c.type);
    // Six significant digits hide the rounding of the float: -27.46f is not exactly -27.46 as a
    // double, but is typed into the field as "-27.46".
    dialog->GetForm()->simTemp->setText(QString::number(double(c.temperature), 'g', 6));
    dialog->SaveSettings();
    // The order matters: SaveSettings writes a deck of its own, so the hand-written export is put
    // in place after it, and BuildFinalNetlist then makes the deck from that text.
    ASSERT_TRUE(WriteFileBytes(dialog->GetNetlistPath(), c.exported));
    dialog->BuildFinalNetlist();
    const QString deck = Read(dialog->GetFinalNetlistPath());
    const QStringList lines = deck.split(QLatin1Char('\n'));
    for (const QString& line : c.present)
      EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << deck.toStdString();
    for (const QString& text : c.absent)
      EXPECT_FALSE(deck.contains(text)) << text.toStdString() << "\n" << deck.toStdString();
    // The cases alternate between true and false here, which also shows that the flag is worked
    // out anew for each deck and does not stick after a file name with a blank.
    EXPECT_EQ(dialog->HasModelPathSpaces(), c.spaces);
    EXPECT_EQ(dialog->IsNetlistReady(), !c.spaces);
    // Every line keeps its place.
    EXPECT_GE(lines.size(), QString::fromLatin1(c.exported).count(QLatin1Char('\n')));
  }
}

// A control block that a library model text brings along never reaches ngspice: its
// shell command would run when the user simulates.
TEST_F(SimulationNetlist, ControlBlocksOfTheExportAreBlanked)
{
  // The model file must exist before the dialog opens, since the export read below already holds
  // its text. The two blocks vary what a search for ".control" has to cope with: capitals, leading
  // blanks, a tab and a word after the directive.
  ASSERT_TRUE(WriteFileBytes(Path("RMOD.mdl"), ".model RMOD R (TC1=0)\n  .Control\nshell touch x\n.ENDC\n"
                                               "\t.control extra\nshell touch y\n.endc\n"));
  // The attributes make U1 a resistor that takes its model from RMOD. The array has to outlive the
  // call below, which gets only a pointer to its characters.
  const QByteArray resistor = "<attribute name=\"SPICEMODEL\" value=\"RMOD\"/>\n"
                              "<attribute name=\"SPICEPREFIX\" value=\"R\"/>\n";
  cSimulateDialog* dialog = OpenAndStart(
      SpiceSchematicXml({{"V1", "V", "10", ""}, {"R1", "R", "1k", ""}, {"U1", "USER", "1k", resistor.constData()},
                         GroundPart()},
                        {{"IN", {"V1 +", "R1 1"}, ""}, {"OUT", {"R1 2", "U1 1"}, ""},
                         {"GND", {"V1 -", "U1 2", "GND1 GND"}, ""}}));
  ASSERT_NE(dialog, nullptr);
  const QString exported = Read(dialog->GetNetlistPath());
  // Without this check the test could pass for the wrong reason: if the model text never reached
  // the export, the deck would lack the shell commands anyway.
  ASSERT_TRUE(exported.contains(QLatin1String("shell touch x"))) << exported.toStdString();
  dialog->SaveSettings();
  const QString deck = Read(dialog->GetFinalNetlistPath());
  // The search minds capitals, so ".Control" and ".ENDC" find the model's spelling and not the
  // lower-case lines of the dialog's own block.
  for (const char* text : {"shell", ".Control", ".ENDC", "extra"})
    EXPECT_FALSE(deck.contains(QLatin1String(text))) << text << "\n" << deck.toStdString();
  EXPECT_EQ(deck.count(QLatin1String(".control")), 1) << deck.toStdString();
  // Blanked lines keep their line breaks, so only added lines change the count: two for the
  // options, one after the temperature and five for the OP block (.control, set, OP, write, .endc)
  // make 8.
  EXPECT_EQ(deck.count(QLatin1Char('\n')), exported.count(QLatin1Char('\n')) + 8)
      << "the options line and the empty line after it, the empty line after the temperature, the OP block";
  EXPECT_TRUE(deck.contains(QLatin1String(".model RMOD R (TC1=0)")));
  const cProcessResult run = RunNgspice(dialog->GetFinalNetlistPath(), dialog->GetOutputPath());
  ASSERT_TRUE(run.started) << "ngspice is not installed";
  EXPECT_TRUE(QFileInfo::exists(dialog->GetRawPath())) << Read(dialog->GetOutputPath()).toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("x")));
  EXPECT_FALSE(QFileInfo::exists(Path("y")));

  // A block left open ends at the exporter's next section: the deck's own blocks stay.
  ASSERT_TRUE(WriteFileBytes(dialog->GetNetlistPath(), "* --------- models ---------\n.control\nshell touch z\n"
                                                       "* --------- simulation ---------\n"));
  // The export has no temperature or options marker this time, so the deck gains nothing but the
  // OP block. The .control and shell lines turn into the two empty lines before the simulation
  // marker.
  dialog->BuildFinalNetlist();
  EXPECT_EQ(Read(dialog->GetFinalNetlistPath()),
            QStringLiteral("* --------- models ---------\n\n\n* --------- simulation ---------\n.control\n"
                           "set filetype=ascii\nOP\nwrite sim.sch.sim\n.endc\n"));
}

// The Netlist page's text is the deck until the netlist is updated from the design.
TEST_F(SimulationNetlist, AnEditedNetlistStaysUntilItIsUpdated)
{
  cSimulateDialog* dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  dialog->SaveSettings();
  QString edited = Read(dialog->GetFinalNetlistPath());
  // Only the value of R2 changes, from 1k to 3k. This one line later tells an edited deck from one
  // built from the design.
  edited.replace(QLatin1String("R_R2 OUT 0 1k "), QLatin1String("R_R2 OUT 0 3k "));
  dialog->GetForm()->netlistTextEdit->setPlainText(edited);
  EXPECT_TRUE(dialog->SaveModifiedNetlist()) << answers.Texts().join('\n').toStdString();
  EXPECT_TRUE(dialog->IsNetlistEdited());
  // A new temperature would change the .TEMP line of a rebuilt deck. Since the file must still
  // equal the edited text, this shows that SaveSettings leaves an edited netlist alone.
  dialog->GetForm()->simTemp->setText(QStringLiteral("40"));
  dialog->SaveSettings();
  EXPECT_EQ(Read(dialog->GetFinalNetlistPath()), edited);
  // Unlike SaveSettings, this gives up the edit: the resistor is back at 1k, and the temperature
  // typed earlier reaches the deck only now.
  dialog->SaveSettingsNewNetlist();
  EXPECT_FALSE(dialog->IsNetlistEdited());
  const QString fresh = Read(dialog->GetFinalNetlistPath());
  EXPECT_TRUE(fresh.contains(QLatin1String("R_R2 OUT 0 1k "))) << fresh.toStdString();
  EXPECT_TRUE(fresh.contains(QLatin1String(".TEMP=40.0\n"))) << fresh.toStdString();
  // The Netlist page's Simulate stores the edited text; the Configuration page's
  // exports afresh first.
  dialog->GetForm()->netlistTextEdit->setPlainText(edited);
  // Clicking is enough to store the text. SaveModifiedNetlist is not called by the test this time,
  // although the fresh netlist above has ended the earlier edit.
  dialog->GetForm()->simulateBtn2->click();
  EXPECT_EQ(Read(dialog->GetFinalNetlistPath()), edited);
  EXPECT_TRUE(dialog->IsNetlistEdited());
  EXPECT_TRUE(dialog->GetForm()->simStatusLabel->text().isEmpty());
  dialog->GetForm()->simulateBtn1->click();
  EXPECT_TRUE(Read(dialog->GetFinalNetlistPath()).contains(QLatin1String("R_R2 OUT 0 1k ")));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();

  // A broken text is stored, and its check says so.
  answers.Clear();
  dialog->GetForm()->netlistTextEdit->setPlainText(QStringLiteral("R1 a\n"));
  // False reports the failed check, not a failed write: the file must hold the broken text
  // afterwards, so the user's typing is not lost.
  EXPECT_FALSE(dialog->SaveModifiedNetlist());
  EXPECT_FALSE(answers.Texts().isEmpty());
  EXPECT_EQ(Read(dialog->GetFinalNetlistPath()), QStringLiteral("R1 a\n"));
}

// Bridges for digital probes of transient decks.
TEST_F(SimulationNetlist, DigitalProbesGetBridges)
{
  // A case is put together as head, models, tail and its own write line. Each expression begins
  // with a QString because two plain character pointers cannot be added.
  const char* const head = "X_S1 A 0 model_1\n";
  const char* const models = "* --------- models ---------\n.SUBCKT model_1 out ref\n.ENDS model_1\n";
  const char* const tail = "* --------- simulation ---------\n.control\nset filetype=ascii\nTRAN 1u 1m 0\n";
  const struct {
    const char* what;
    QString text;
    QStringList present;
    QStringList absent;
    // The expected map from a probed net to the node its bridge drives, both in lower case
    // although the deck keeps the capitals: Bb and DIG_Bb are stored as bb and dig_bb. It stays
    // empty when no bridge is made.
    QMap<QString, QString> nodes;
  } cases[] = {
      {"two nets: X_D1 and X_D2 with one DTOAB1",
       QString::fromLatin1(head) + models + tail + "write s.sim V(X) DIG(A) DIG(Bb)\n.endc\n",
       {"X_D1 A DIG_A DTOAB1", "X_D2 Bb DIG_Bb DTOAB1", "write s.sim V(X) V(DIG_A) V(DIG_Bb)", ".SUBCKT DTOAB1 D A",
        "abridge [D] [A] dac_buff", " .model dac_buff dac_bridge(out_low = 0.3 out_high = 2.5)", ".ENDS DTOAB1"},
       {"DIG(", "DTOAB2", "{DTOAB"},
       {{"a", "dig_a"}, {"bb", "dig_bb"}}},
      {"one net probed twice: one bridge",
       QString::fromLatin1(head) + models + tail + "write s.sim DIG(A) DIG(A)\n.endc\n",
       {"X_D1 A DIG_A DTOAB1", "write s.sim V(DIG_A) V(DIG_A)"},
       {"X_D2"},
       {{"a", "dig_a"}}},
      {"an existing DTOAB1 and X_D1, x_d2 push the names on; X_D04 does not count as 4",
       QString::fromLatin1("X_D1 A 0 other\nx_d2 A 0 other\nX_D04 A 0 other\n.SUBCKT DTOAB1 D A\n.ENDS\n") + models +
           tail + "write s.sim DIG(A) DIG(C)\n.endc\n",
       {"X_D3 A DIG_A DTOAB2", "X_D4 C DIG_C DTOAB2", ".SUBCKT DTOAB2 D A"},
       {"X_D3 A DIG_A DTOAB1", "X_D5"},
       {{"a", "dig_a"}, {"c", "dig_c"}}},
      {"no transient line: unchanged",
       QString::fromLatin1(head) + models + "* --------- simulation ---------\n.control\nDC V1 0 1 0.1\n"
                                            "write s.sim DIG(A)\n.endc\n",
       {"write s.sim DIG(A)"},
       {"X_D1", "DTOAB"},
       {}},
      {"no models marker: no bridge",
       QString::fromLatin1(head) + tail + "write s.sim DIG(A)\n.endc\n",
       {"write s.sim DIG(A)"},
       {"X_D1", "DTOAB"},
       {}},
  };
  // The dialog is only needed for its method: InsertDigitalBridges works on the path and text it
  // is given, so the divider has no part in the results.
  cSimulateDialog* dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The map is shared by the whole process, so it is emptied first. Otherwise the nets of an
    // earlier case could show up in the two cases that expect none.
    ClearBridgeNameMap();
    const QString path = Path("bridged.net");
    // The call changes the text it is given, so it gets a copy and the original stays for the
    // comparison of the unchanged cases. In the third case the names in use push the numbers on:
    // X_D1 and x_d2 lead to X_D3 and X_D4, and DTOAB1 to DTOAB2.
    QString text = c.text;
    dialog->InsertDigitalBridges(path, text);
    // File and text must agree even when no bridge is made. All cases use the same path, so a call
    // that wrote nothing would leave the deck of the case before and fail here.
    EXPECT_EQ(Read(path), text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : c.present)
      EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    for (const QString& part : c.absent)
      EXPECT_FALSE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(SimulationResults.DigitalBridgeNodes, c.nodes);
    if (c.nodes.isEmpty()) {
      EXPECT_EQ(text, c.text);
    }
    // The block stands before the simulation marker, the instances before the models.
    if (!c.nodes.isEmpty()) {
      // The subcircuit that the third case brings along ends in a bare .ENDS, so ".ENDS DTOAB"
      // finds only the end of the inserted block.
      EXPECT_LT(text.indexOf(QLatin1String(".ENDS DTOAB")), text.indexOf(QLatin1String("* --------- simulation")));
      EXPECT_LT(text.lastIndexOf(QLatin1String("DIG_A DTOAB")), text.indexOf(QLatin1String("* --------- models")));
    }
  }
}

// What ngspice makes of each deck the dialog wrote.
TEST_F(SimulationNetlist, NgspiceRunsTheDecks)
{
  // The expected values follow from the parts. With 1k and 159.155n the corner 1/(2*pi*R*C) lies
  // at 1 kHz, where the magnitude is 1/sqrt(2). With 1k and 1u the time constant is 1 ms, after
  // which a unit step has reached 1 - 1/e, about 0.632. The bridges give 0.3 for low and 2.5 for
  // high, the levels in their model.
  const struct {
    const char* what;
    QByteArray xml;
    const char* type;
    const char* stop;
    const char* vector;
    // The time or frequency at which the vector is read. A negative number means that there is no
    // axis and the first value counts, as for the operating point.
    double at;
    double expected;
    double tolerance;
  } cases[] = {
      {"divider OP", ExportFixtures::DividerSchematicXml(), "OP", "", "v(out)", -1, 5.0, 1e-6},
      {"RC magnitude at 1 kHz", RcLowPassXml(), "AC", "", "v(out)", 1000, 1 / std::sqrt(2.0), 0.005 / std::sqrt(2.0)},
      {"RC step at t = RC", PulseRcXml(), "TRAN", "5ms", "v(out)", 1e-3, 0.632, 0.01 * 0.632},
      {"bridged digital node low", DigitalXml(), "TRAN", "2ms", "v(dig_a)", 0.5e-3, 0.3, 1e-6},
      {"bridged digital node high", DigitalXml(), "TRAN", "2ms", "v(dig_a)", 1.5e-3, 2.5, 1e-6},
      {"second bridge, the other way", DigitalXml(), "TRAN", "2ms", "v(dig_b)", 0.5e-3, 2.5, 1e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cSimulateDialog* dialog = OpenAndStart(c.xml);
    ASSERT_NE(dialog, nullptr);
    SetAnalysis(dialog->GetForm(), c.type);
    // This replaces the 5ms that SetAnalysis filled in, so it has to come after it. The digital
    // cases need 2ms to cover both sample times, 0.5 ms and 1.5 ms; OP and AC leave the field
    // empty.
    dialog->GetForm()->simTranEnd->setText(QLatin1String(c.stop));
    // The sweep runs on to 100k, two decades past the 1 kHz at which the magnitude is read.
    dialog->GetForm()->simAcEnd->setText(QStringLiteral("100k"));
    dialog->SaveSettings();
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    const cProcessResult run = RunNgspice(dialog->GetFinalNetlistPath(), dialog->GetOutputPath());
    ASSERT_TRUE(run.started) << "ngspice is not installed";
    ASSERT_FALSE(run.timedOut);
    // ngspice 39 ends a batch run with a control block and no print with exit code 1:
    // the raw file tells.
    const QByteArray raw = ReadFileBytes(dialog->GetRawPath());
    ASSERT_FALSE(raw.isEmpty()) << Read(dialog->GetOutputPath()).toStdString() << run.standardError.constData();
    EXPECT_TRUE(raw.startsWith("Title:")) << "an ASCII raw file";
    const QMap<QString, QVector<double>> vectors = ReadRawFile(raw);
    ASSERT_TRUE(vectors.contains(QLatin1String(c.vector))) << raw.left(2000).constData();
    const QVector<double>& y = vectors[QLatin1String(c.vector)];
    // An empty vector gives NAN, which is near no number, so the comparison at the end fails
    // instead of reading past the data.
    double value = y.value(0, NAN);
    if (c.at >= 0) {
      // An AC run is read along its frequency and the transient runs along their time; the vector
      // of that name has to be in the raw file too.
      const QString axis = QLatin1String(c.type) == QLatin1String("AC") ? QStringLiteral("frequency") : QStringLiteral("time");
      ASSERT_TRUE(vectors.contains(axis)) << raw.left(2000).constData();
      value = ValueAt(vectors[axis], y, c.at);
    }
    EXPECT_NEAR(value, c.expected, c.tolerance) << Read(dialog->GetOutputPath()).toStdString();
  }
}

// ngspice reads model lines in lower case: a data file whose path has capitals is
// handed to it as a lower-case copy beside the deck, which the work files include.
TEST_F(SimulationNetlist, DigitalSourceFilesWithCapitalsAreCopiedInLowerCase)
{
  ASSERT_NE(folder.path(), folder.path().toLower()) << "the test wants a folder with capitals";
  cSimulateDialog* dialog = OpenAndStart(DigitalXml());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WriteFileBytes(Path("Clock.txt"), "0 1s\n"));
  const QString clock = Path("Clock.txt");
  // A path without capitals (relative to ngspice's working folder) stays.
  const QString lower = QStringLiteral("lower.txt");
  // Each line is one case: a path with capitals, one without, two on one line with the keyword
  // also in capitals, a file that does not exist, and a comment that names the file. The text goes
  // out in the local 8-bit encoding because it holds real paths.
  ASSERT_TRUE(WriteFileBytes(dialog->GetNetlistPath(),
                             (".model a d_source(input_file=\"" + clock + "\")\n.model b d_source(input_file=\"" + lower +
                              "\")\n.model c d_source(INPUT_FILE = \"" + clock + "\") d_source(input_file=\"" + clock +
                              "\")\n.model d d_source(input_file=\"" + Path("Missing.txt") +
                              "\")\n* model file: " + clock + "\n* --------- simulation ---------\n")
                                 .toLocal8Bit()));
  dialog->BuildFinalNetlist();
  const QStringList lines = Read(dialog->GetFinalNetlistPath()).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 5);
  // The copy is named without its folder, since the folder itself may hold the capitals that the
  // copy is there to avoid.
  EXPECT_EQ(lines[0], QStringLiteral(".model a d_source(input_file=\"sim.sch.dsource1.txt\")"));
  EXPECT_EQ(lines[1], QStringLiteral(".model b d_source(input_file=\"") + lower + QStringLiteral("\")"));
  // Copies are numbered by reference, not by source file: Clock.txt is named three times and gets
  // three copies. Only the path is replaced; the spelling of INPUT_FILE and the blanks around its
  // equals sign stay.
  EXPECT_EQ(lines[2], QStringLiteral(".model c d_source(INPUT_FILE = \"sim.sch.dsource2.txt\") "
                                     "d_source(input_file=\"sim.sch.dsource3.txt\")"));
  // There is nothing to copy for a missing file, so its path stays in the deck as it was written.
  EXPECT_EQ(lines[3], QStringLiteral(".model d d_source(input_file=\"") + Path("Missing.txt") + QStringLiteral("\")"));
  EXPECT_EQ(lines[4], QStringLiteral("* model file: ") + clock);
  for (const char* copy : {"sim.sch.dsource1.txt", "sim.sch.dsource2.txt", "sim.sch.dsource3.txt"})
    EXPECT_EQ(ReadFileBytes(Path(copy)), QByteArray("0 1s\n")) << copy;
  // The clean-up must know the copies as work files of the simulation, yet leave the user's own
  // Clock.txt where it is.
  dialog->RemoveSimulationFiles();
  for (const char* copy : {"sim.sch.dsource1.txt", "sim.sch.dsource2.txt", "sim.sch.dsource3.txt"})
    EXPECT_FALSE(QFileInfo::exists(Path(copy))) << copy;
  EXPECT_TRUE(QFileInfo::exists(clock));
}

namespace SimulationNetlistTest {

// The field of the parameters that a settings value fills.
QString& ParameterOf(const char* section, const char* key)
{
  // Solver settings are looked up first, by key alone. An empty section then stands for the
  // analysis type, which lies outside the sections of the settings file; the remaining keys go
  // through the two lists below.
  tSimulationParameters& p = SimulationParameters;
  if (QString* setting = p.FindSolverSetting(QLatin1String(key)))
    return *setting;
  const QString name = QLatin1String(key);
  if (!*section)
    return p.SimulationType;
  // This list and the list of keys run side by side: entry i of one belongs to entry i of the
  // other. A new field needs its place in both and a higher bound in the loop.
  QString* const fields[] = {&p.DcSource,       &p.DcStartValue,  &p.DcEndValue,   &p.AcSweepType, &p.AcStartValue,
                             &p.AcEndValue,     &p.TranStartValue, &p.TranStopValue, &p.TranTmax};
  const char* const keys[] = {"dc source",        "dc start value",  "dc end value",
                              "ac sweep type",    "ac start value",  "ac end value",
                              "tran start value", "tran stop value", "tran tmax"};
  for (int i = 0; i < 9; ++i)
    if (name == QLatin1String(keys[i]))
      return *fields[i];
  // The failure is recorded but does not end the function, which still owes its caller a
  // reference; hence the arbitrary field returned after it.
  ADD_FAILURE() << key;
  return p.TranTmax;
}

// No line of the deck but its own control block, if there is a deck: no directive, no
// command, nothing of the texts that tried.
void ExpectNoLineOfTheirOwn(const QString& deck, const QStringList& marks)
{
  int controls = 0, ends = 0;
  for (const QString& line : deck.split(QLatin1Char('\n'))) {
    // Indentation and capitals are taken away first, so that "  .CONTROL" counts like ".control".
    const QString word = line.trimmed().toLower();
    EXPECT_FALSE(word.startsWith(QLatin1String(".include")) || word.startsWith(QLatin1String("shell")) ||
                 word.startsWith(QLatin1String(".lib")))
        << line.toStdString();
    controls += word.startsWith(QLatin1String(".control")) ? 1 : 0;
    ends += word.startsWith(QLatin1String(".endc")) ? 1 : 0;
  }
  // Values that fail their checks leave no deck at all.
  EXPECT_LE(controls, 1) << deck.toStdString();
  // With at most one .control allowed, this leaves two good outcomes: no block at all or one that
  // is closed. A stray .endc fails as well.
  EXPECT_EQ(ends, controls) << deck.toStdString();
  for (const QString& mark : marks)
    EXPECT_FALSE(deck.contains(mark)) << mark.toStdString() << "\n" << deck.toStdString();
}

} // namespace SimulationNetlistTest

// A settings file travels with its schematic: whatever one of its values holds, read
// into the dialog or put into the parameters directly, the deck gets no line of its own
// from it. A solver setting that is no single word is cleared with a message; the
// analysis values fail their checks and the dialog keeps what it had.
TEST_F(SimulationNetlist, NoSettingsValueAddsALineOfItsOwnToTheDeck)
{
  using namespace SimulationNetlistTest;
  cSimulateDialog* dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  const QString ran = Path("ran"), library = Path("evil.lib");
  // The texts try different ways out of a value: line feeds, a blank, a closing quote and a
  // carriage return. The last one is a single word without any of these, but a directive all the
  // same, and has to be refused too. It names no path, so only the check of line starts can find
  // it.
  const QStringList texts = {
      QStringLiteral("1e-12\n.control\nshell touch %1\n.endc\n*").arg(ran),
      QStringLiteral("1e-12 .include %1").arg(library),
      QStringLiteral("1e-12\n.include %1").arg(library),
      QStringLiteral("1e-12\" .lib %1").arg(library),
      QStringLiteral("1e-12\r.include %1").arg(library),
      QStringLiteral(".include"),
  };
  struct tField {
    const char* section;
    const char* key;
    const char* type;
  };
  // Each field is paired with the analysis whose line uses it. Under another type the value might
  // not reach the deck at all and the case would prove nothing.
  std::vector<tField> fields = {{"", "simulation type", "OP"},
                                {"dc parameters", "dc source", "DC"},
                                {"dc parameters", "dc start value", "DC"},
                                {"dc parameters", "dc end value", "DC"},
                                {"ac parameters", "ac sweep type", "AC"},
                                {"ac parameters", "ac start value", "AC"},
                                {"ac parameters", "ac end value", "AC"},
                                {"tran parameters", "tran start value", "TRAN"},
                                {"tran parameters", "tran stop value", "TRAN"},
                                {"tran parameters", "tran tmax", "TRAN"}};
  // An AC deck: its analysis line has the number of points as well as the options line
  // has every setting.
  for (const char* key : tSimulationParameters::SolverSettingKeys)
    fields.push_back({"settings", key, "AC"});
  for (const tField& field : fields) {
    for (const QString& text : texts) {
      SCOPED_TRACE(QStringLiteral("%1 %2 in %3: %4").arg(field.section, field.key, field.type, text).toStdString());
      ASSERT_TRUE(WriteFileBytes(dialog->GetSettingsPath(), SettingsDocument(field.type, field.section, field.key, text)));
      // The reset lets OpenSimulation start afresh and read the settings file just written, rather
      // than go on with the values of the pass before.
      dialog->ResetState();
      answers.Clear();
      ASSERT_TRUE(dialog->OpenSimulation());
      const bool setting = QLatin1String(field.section) == QLatin1String("settings");
      if (setting) {
        EXPECT_TRUE(answers.Contains(QStringLiteral("they were cleared"))) << answers.Texts().join('\n').toStdString();
        // The message alone is not enough: the stored setting must be empty, so that nothing of
        // the text is left for the options line.
        EXPECT_TRUE(SimulationParameters.FindSolverSetting(QLatin1String(field.key))->isEmpty());
      }
      // This call makes a new netlist, so the check that follows looks at this pass and not at an
      // edited or older deck.
      dialog->SaveSettingsNewNetlist();
      ExpectNoLineOfTheirOwn(Read(dialog->GetFinalNetlistPath()), {ran, library});
      // The deck's writer refuses them itself, with no check before it.
      SimulationParameters.SimulationType = QLatin1String(field.type);
      // This must come after the type is set: for the "simulation type" field the reference is the
      // type itself, and the other order would overwrite the text under test.
      ParameterOf(field.section, field.key) = text;
      dialog->BuildFinalNetlist();
      ExpectNoLineOfTheirOwn(Read(dialog->GetFinalNetlistPath()), {ran, library});
      if (setting)
        EXPECT_FALSE(ValidateSimulationParameters(false)) << "the check refuses the value as well";
    }
  }
}

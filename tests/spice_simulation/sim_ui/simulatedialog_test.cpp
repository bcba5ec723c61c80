// The simulation dialog itself: its form as built and as the opening leaves it, the
// transfer between the form, the simulation parameters and the settings file, its keys,
// its closing, and the SIMULATION command reusing one dialog.
#include "simulation_fixture.h"

#include "editor/editorwindow.h"
#include "screenshot.h"
#include "spice_simulation/simulationobserver.h"
#include "spice_simulation/spicesimconfigwriter.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace SimulationFixture;

namespace SimulateDialogTest {

// Sends a bare key press straight to the given widget, whether or not it has the focus. sendEvent
// returns after the handlers have run, so a caller can check the result on the next line. Qt
// passes a key event the widget ignores on to its parents, which is how a key pressed in a field
// reaches the dialog. The event carries no text, so Key_A types no letter.
void Press(QWidget* widget, int key)
{
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// Gives the visible text of a widget known only by its object name, by trying the widget classes
// in turn. The QAbstractButton branch serves radio buttons and push buttons alike. A widget of
// another class gives "<no text>", which equals no expected text, so a wrong class in the form
// shows up as a failed comparison.
QString Text(QWidget* widget)
{
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    return edit->text();
  if (auto* list = qobject_cast<QComboBox*>(widget))
    return list->currentText();
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget))
    return label->text();
  if (auto* box = qobject_cast<QGroupBox*>(widget))
    return box->title();
  return QStringLiteral("<no text>");
}

} // namespace SimulateDialogTest

using SimulateDialogTest::Press;

// Gives the shared window fixture the suite name of these tests. gtest builds a new object for
// each test, so the temporary folder and the settings file in it start empty. Within one test the
// folder stays, and a second Open finds what an earlier dialog saved there. Open makes the dialog
// and leaves its form untouched; OpenAndStart also calls ResetState and OpenSimulation, which load
// the form.
class SimulateDialog : public cSimulationWindow {};

// Checks one dialog in two states: first as constructed, then after ResetState and OpenSimulation.
// The temperature shows the difference: "25" in the form as built, "25.0" once opened.
TEST_F(SimulateDialog, TheFormAsBuiltAndAsOpened)
{
  // Open rather than OpenAndStart, because the opening would overwrite the values the form was
  // built with.
  cSimulateDialog* dialog = Open(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Simulation Results"));
  EXPECT_EQ(dialog->objectName(), QStringLiteral("cSimulateDialog"));
  EXPECT_EQ(dialog->minimumSize(), QSize(938, 582));
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->GetOkButton(), nullptr);
  EXPECT_EQ(dialog->GetCancelButton(), nullptr);
  EXPECT_EQ(dialog->parentWidget(), window);
  Ui_cSimulateDialog* form = dialog->GetForm();
  // Asserted, since the loop below uses the pages 0 to 3 without a null check.
  ASSERT_EQ(form->tabWidget->count(), 4);
  const char* const pages[][2] = {{"cfgTab", "Configuration"}, {"netlistTab", "Netlist"}, {"simResTab", "Output"},
                                  {"plotTab", "Plot"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form->tabWidget->widget(i)->objectName(), QLatin1String(pages[i][0]));
    EXPECT_EQ(form->tabWidget->tabText(i), QLatin1String(pages[i][1]));
  }
  EXPECT_EQ(form->tabWidget->currentIndex(), 0);
  // Object names with their texts before any opening. A combo box is compared by its current entry
  // and a group box by its title. An empty string means the field must exist and be blank.
  const struct {
    const char* name;
    const char* text;
  } fields[] = {
      {"simTypeOP", "Operating Point"}, {"simTypeDC", "DC Sweep"}, {"simTypeAC", "AC Sweep"},
      {"simTypeTRAN", "Transient"},     {"simAcType", "Dec"},      {"simAcStart", "1"},
      {"simAcEnd", ""},                 {"simDcStart", ""},        {"simDcEnd", ""},
      {"simTranStart", ""},             {"simTranEnd", ""},        {"simTranTmax", ""},
      {"simNumPoints", "500"},          {"simMaxLimit", "2000"},   {"simTemp", "25"},
      {"simCfgABSTOL", "1e-12"},        {"simCfgGMIN", "1e-12"},   {"simCfgPIVREL", "1e-3"},
      {"simCfgITL1", "100"},            {"simCfgITL2", "50"},      {"simCfgPIVTOL", "1e-13"},
      {"simCfgRELTOL", "1e-3"},         {"simCfgVNTOL", "1e-6"},   {"simCfgRSHUNT", "OFF"},
      {"simCfgCHGTOL", "1e-15"},        {"simCfgITL4", "10"},      {"simCfgMETHOD", "TRAP"},
      {"simCfgSRCSTEPS", "0"},          {"simCfgTRTOL", "7"},      {"groupBox_3", "Simulation Type"},
      {"groupBox", "DC Sim Options"},   {"groupBox_2", "Transient Sim Options"},
      {"updateNetlistButton", "Update Netlist"}, {"simulateBtn1", "Simulate"}, {"simulateBtn2", "Simulate"},
      {"resetOptions", "Reset"},        {"resetDCOptions", "Reset"}, {"resetTranOptions", "Reset"},
      {"label_8", "(TMAX)"},            {"label_temp", "Temperature (C)"}, {"label_24", "# Points"},
  };
  for (const auto& f : fields) {
    // findChild searches all descendants, so it finds fields on any page and inside group boxes.
    QWidget* widget = dialog->findChild<QWidget*>(QLatin1String(f.name));
    ASSERT_NE(widget, nullptr) << f.name;
    EXPECT_EQ(SimulateDialogTest::Text(widget), QLatin1String(f.text)) << f.name;
  }
  EXPECT_TRUE(form->simTypeOP->isChecked());
  // Before an opening the source list holds a single entry with empty text; the sources of the
  // schematic are added by the opening.
  EXPECT_EQ(form->simDcSrcDrop->count(), 1);
  EXPECT_EQ(form->simDcSrcDrop->currentText(), QString());
  // The value set in the form itself; the opening below must bring it to 0.
  EXPECT_EQ(form->simProgressBar->value(), 24);
  EXPECT_EQ(form->groupBox_3->geometry(), QRect(0, 0, 515, 421));
  EXPECT_EQ(form->resetOptions->geometry(), QRect(420, 390, 61, 21));
  EXPECT_EQ(form->simTypeOP->font().pointSize(), 14);
  EXPECT_EQ(form->disclaimerLabel->font().pointSize(), 12);
  EXPECT_TRUE(form->simulateBtn1->isDefault());
  EXPECT_FALSE(form->updateNetlistButton->autoDefault());
  EXPECT_TRUE(form->simResultsTextEdit->isReadOnly());
  EXPECT_FALSE(form->netlistTextEdit->isReadOnly());
  EXPECT_EQ(dialog->GetUndoStepText(), QStringLiteral("SIM"));

  // The opening resets the general options and the progress.
  dialog->ResetState();
  // The pair ResetState, then OpenSimulation, is the same sequence OpenAndStart uses, here run on
  // a dialog whose built state has already been checked.
  ASSERT_TRUE(dialog->OpenSimulation());
  EXPECT_EQ(form->simTemp->text(), QStringLiteral("25.0"));
  EXPECT_EQ(form->simNumPoints->text(), QStringLiteral("500"));
  EXPECT_EQ(form->simMaxLimit->text(), QStringLiteral("2000"));
  EXPECT_EQ(form->simProgressBar->value(), 0);
  EXPECT_EQ(form->simProgressBar2->maximum(), 100);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(form->plotTab->findChildren<QWidget*>().size(), 0) << "the Plot page stays empty";
  // Brings the configuration page to the front, so the screenshot shows it whichever page the
  // opening selected.
  form->tabWidget->setCurrentIndex(0);
  const QImage shot = SaveScreenshot(dialog, QStringLiteral("simulation_dialog_configuration"));
  EXPECT_EQ(shot.size(), dialog->size());
}

// Fills fields of all three groups, then clicks the reset buttons one after the other. After each
// of the first two clicks a field of the next group must still hold its altered value, so the
// order of clicks and checks matters.
TEST_F(SimulateDialog, ResetButtonsGiveTheDefaults)
{
  // The general defaults depend on the design: a digital one gets a limit of 400 and 200 points,
  // where the analog one gets 2000 and 500.
  const struct {
    const char* what;
    QByteArray xml;
    const char* limit;
    const char* points;
  } cases[] = {{"analog", ExportFixtures::DividerSchematicXml(), "2000", "500"},
               {"digital parts", DigitalXml(), "400", "200"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cSimulateDialog* dialog = OpenAndStart(c.xml);
    ASSERT_NE(dialog, nullptr);
    Ui_cSimulateDialog* form = dialog->GetForm();
    // "9" is the default of none of these fields, so a field that still reads "9" was not touched
    // by the button.
    for (QLineEdit* edit : {form->simTemp, form->simMaxLimit, form->simNumPoints, form->simCfgABSTOL, form->simCfgVNTOL,
                            form->simCfgCHGTOL, form->simCfgTRTOL, form->simAcStart})
      edit->setText(QStringLiteral("9"));
    form->simCfgRSHUNT->setCurrentText(QStringLiteral("ON"));
    form->simCfgMETHOD->setCurrentText(QStringLiteral("GEAR"));
    form->resetOptions->click();
    EXPECT_EQ(form->simTemp->text(), QStringLiteral("25.0"));
    EXPECT_EQ(form->simMaxLimit->text(), QLatin1String(c.limit));
    EXPECT_EQ(form->simNumPoints->text(), QLatin1String(c.points));
    EXPECT_EQ(form->simCfgABSTOL->text(), QStringLiteral("9"));
    // Restores the DC group alone: ABSTOL goes from "9" to "1e-12", while CHGTOL, which belongs to
    // the transient group, keeps its "9".
    form->resetDCOptions->click();
    EXPECT_EQ(form->simCfgABSTOL->text(), QStringLiteral("1e-12"));
    EXPECT_EQ(form->simCfgVNTOL->text(), QStringLiteral("1e-6"));
    EXPECT_EQ(form->simCfgRSHUNT->currentText(), QStringLiteral("OFF"));
    EXPECT_EQ(form->simCfgCHGTOL->text(), QStringLiteral("9"));
    form->resetTranOptions->click();
    EXPECT_EQ(form->simCfgCHGTOL->text(), QStringLiteral("1e-15"));
    EXPECT_EQ(form->simCfgTRTOL->text(), QStringLiteral("7"));
    EXPECT_EQ(form->simCfgMETHOD->currentText(), QStringLiteral("TRAP"));
    // Nothing resets the analysis fields.
    EXPECT_EQ(form->simAcStart->text(), QStringLiteral("9"));
  }
}

// Follows the values from the form into the JSON file and back into the form of a new dialog, then
// opens a design that lacks the saved source.
TEST_F(SimulateDialog, TheSettingsFileGoesBothWays)
{
  cSimulateDialog* dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  // AC is the chosen analysis, yet the DC and transient fields are filled below as well: saving
  // must keep the values of the analyses that are not selected.
  form->simTypeAC->setChecked(true);
  form->simAcType->setCurrentText(QStringLiteral("Lin"));
  form->simAcStart->setText(QStringLiteral("10"));
  form->simAcEnd->setText(QStringLiteral("1Meg"));
  form->simTemp->setText(QStringLiteral("31.5"));
  form->simCfgRSHUNT->setCurrentText(QStringLiteral("ON"));
  form->simCfgMETHOD->setCurrentText(QStringLiteral("GEAR"));
  form->simCfgABSTOL->setText(QStringLiteral("1e-10"));
  form->simNumPoints->setText(QStringLiteral("100"));
  // Entries are found by their data, "V_V1", not by the shown text "V1". The data is also what the
  // file stores as the source.
  form->simDcSrcDrop->setCurrentIndex(form->simDcSrcDrop->findData(QStringLiteral("V_V1")));
  form->simDcStart->setText(QStringLiteral("1"));
  form->simDcEnd->setText(QStringLiteral("2"));
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("1m"));
  form->simTranTmax->setText(QStringLiteral("1u"));
  dialog->SaveSettings();
  // Checked before the file is read, so a message raised by the saving is reported with its text.
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  const QJsonObject saved = QJsonDocument::fromJson(ReadFileBytes(dialog->GetSettingsPath())).object();
  EXPECT_EQ(saved.value(QStringLiteral("simulation type")).toString(), QStringLiteral("AC"));
  EXPECT_EQ(saved.value(QStringLiteral("temperature")).toDouble(), 31.5);
  const QJsonObject settings = saved.value(QStringLiteral("settings")).toObject();
  EXPECT_EQ(settings.value(QStringLiteral("rshunt")).toString(), QStringLiteral("ON"));
  EXPECT_EQ(settings.value(QStringLiteral("method")).toString(), QStringLiteral("GEAR"));
  EXPECT_EQ(settings.value(QStringLiteral("numpoints")).toString(), QStringLiteral("100"));
  EXPECT_EQ(saved.value(QStringLiteral("dc parameters")).toObject().value(QStringLiteral("dc source")).toString(),
            QStringLiteral("V_V1"));
  EXPECT_EQ(saved.value(QStringLiteral("tran parameters")).toObject().value(QStringLiteral("tran tmax")).toString(),
            QStringLiteral("1u"));

  // Opened again, the form shows what was saved, the maximum step excepted.
  dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  // Fetched again, because Open closed the window the earlier dialog belonged to and the old form
  // pointer must not be used.
  form = dialog->GetForm();
  // The schematic was written again under the same name in the same folder, so this opening reads
  // the settings saved above.
  EXPECT_TRUE(form->simTypeAC->isChecked());
  EXPECT_FALSE(form->simTypeOP->isChecked());
  EXPECT_EQ(form->simAcType->currentText(), QStringLiteral("Lin"));
  EXPECT_EQ(form->simAcEnd->text(), QStringLiteral("1Meg"));
  EXPECT_EQ(form->simTemp->text(), QStringLiteral("31.5"));
  EXPECT_EQ(form->simCfgRSHUNT->currentText(), QStringLiteral("ON"));
  EXPECT_EQ(form->simCfgMETHOD->currentText(), QStringLiteral("GEAR"));
  EXPECT_EQ(form->simCfgABSTOL->text(), QStringLiteral("1e-10"));
  EXPECT_EQ(form->simNumPoints->text(), QStringLiteral("100"));
  EXPECT_EQ(form->simDcSrcDrop->currentData().toString(), QStringLiteral("V_V1"));
  EXPECT_EQ(form->simTranEnd->text(), QStringLiteral("1m"));
  EXPECT_EQ(form->simTranTmax->text(), QString());

  // A source that is no longer in the design leaves the list without a current entry.
  QByteArray renamed = ExportFixtures::DividerSchematicXml();
  // Replaces each quoted "V1", in the part and in the nets that refer to it, so the design stays
  // consistent. The settings file still names V_V1, which no entry has now.
  renamed.replace("\"V1\"", "\"V7\"");
  dialog = OpenAndStart(renamed);
  ASSERT_NE(dialog, nullptr);
  // The two entries are V7 and the blank one. Neither is chosen in place of the missing source,
  // hence -1.
  EXPECT_EQ(dialog->GetForm()->simDcSrcDrop->currentIndex(), -1);
  EXPECT_EQ(dialog->GetForm()->simDcSrcDrop->count(), 2);
}

// Two sources, V1 before V2 in the schematic, must give the list V2, V1 and a blank entry, with V1
// current.
TEST_F(SimulateDialog, DcSourcesAreListedOnceInReverseOrder)
{
  cSimulateDialog* dialog =
      OpenAndStart(SpiceSchematicXml({{"V1", "V", "10", ""}, {"V2", "V", "5", ""}, {"R1", "R", "1k", ""}, GroundPart()},
                                     {{"IN", {"V1 +", "R1 1"}, ""}, {"MID", {"V2 +", "V1 -"}, ""},
                                      {"GND", {"V2 -", "R1 2", "GND1 GND"}, ""}}));
  ASSERT_NE(dialog, nullptr);
  // The second pass checks the same dialog after another opening. The count must still be 3: an
  // opening that added to the old list instead of refilling it would give more.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    QComboBox* list = dialog->GetForm()->simDcSrcDrop;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("V2"));
    EXPECT_EQ(list->itemData(0).toString(), QStringLiteral("V_V2"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("V1"));
    EXPECT_EQ(list->itemText(2), QString());
    EXPECT_EQ(list->currentIndex(), 1);
    dialog->ResetState();
    ASSERT_TRUE(dialog->OpenSimulation());
  }
}

// Saves each analysis type for a digital design and opens it. AC and DC fall back to the operating
// point, TRAN and OP are kept.
TEST_F(SimulateDialog, ADigitalDesignRunsOnlyAsOperatingPointOrTransient)
{
  const struct {
    const char* saved;
    bool op;
    bool tran;
  } cases[] = {{"AC", true, false}, {"DC", true, false}, {"TRAN", false, true}, {"OP", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    // Not started yet: the settings file has to be written before OpenSimulation reads it.
    cSimulateDialog* dialog = Open(DigitalXml());
    ASSERT_NE(dialog, nullptr);
    // The parameters are global, so they are cleared to keep the previous case out of this one.
    // The fixture puts the original values back after the test.
    SimulationParameters = tSimulationParameters();
    tSimulationParameters& p = SimulationParameters;
    // The type is the one value that differs between the cases. The three analyses get their start
    // and end values each time, so the outcome depends on the type alone.
    p.SimulationType = QLatin1String(c.saved);
    p.SolverSettings[tSimulationParameters::NumPoints] = QStringLiteral("100");
    p.SolverSettings[tSimulationParameters::MaxLimit] = QStringLiteral("400");
    p.AcSweepType = QStringLiteral("Dec");
    p.AcStartValue = QStringLiteral("1");
    p.AcEndValue = QStringLiteral("1k");
    p.DcSource = QStringLiteral("V_V1");
    p.DcStartValue = QStringLiteral("0");
    p.DcEndValue = QStringLiteral("1");
    p.TranStartValue = QStringLiteral("0");
    p.TranStopValue = QStringLiteral("1m");
    SpiceSimConfigWriter writer;
    // The writer is given just a path; what it saves comes from the global parameters filled
    // above.
    ASSERT_TRUE(writer.Save(dialog->GetSettingsPath()));
    dialog->ResetState();
    ASSERT_TRUE(dialog->OpenSimulation());
    const Ui_cSimulateDialog* form = dialog->GetForm();
    EXPECT_EQ(form->simTypeOP->isChecked(), c.op);
    EXPECT_EQ(form->simTypeTRAN->isChecked(), c.tran);
    EXPECT_FALSE(form->simTypeAC->isChecked());
    EXPECT_FALSE(form->simTypeDC->isChecked());
    // Being unchecked is not enough: the two buttons are also disabled, so the user cannot choose
    // an analysis the design does not offer.
    EXPECT_FALSE(form->simTypeAC->isEnabled());
    EXPECT_FALSE(form->simTypeDC->isEnabled());
    EXPECT_TRUE(form->simTypeOP->isEnabled());
  }
}

// Sends keys to a field in three situations: keys that must do nothing, Escape with a process
// running, and Escape while idle. The order matters, as the last Escape hides the dialog.
TEST_F(SimulateDialog, KeysNeitherRunNorCloseButEscape)
{
  cSimulateDialog* dialog = OpenAndStart(ProbedDividerXml());
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  std::vector<oProbe*> probes = SheetProbes(dialog->GetDrawing());
  ASSERT_EQ(probes.size(), 1u);
  // A marker set by hand, with no simulation behind it. It must survive the hiding at the end.
  probes[0]->SetResult(QStringLiteral("5V"));
  form->simTemp->setFocus();
  // Return in a field starts nothing, though both Simulate buttons are default buttons.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_A)}) {
    Press(form->simTemp, key);
    EXPECT_TRUE(dialog->isVisible()) << key;
    EXPECT_FALSE(dialog->IsNetlistEdited()) << key;
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();

  // Escape with a simulator running stops it and says so; the dialog stays.
  auto* process = new QProcess;
  // A sleep of 30 seconds plays the busy simulator, long enough to be running still when Escape
  // arrives.
  process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(process->waitForStarted());
  // QPointer turns null when the object is destroyed, which lets the test see the release of the
  // process without touching a dangling pointer.
  QPointer<QProcess> running(process);
  // From here the dialog owns the process and the test must not delete it.
  dialog->TakeSimulatorProcess(process);
  ASSERT_TRUE(dialog->IsSimulationRunning());
  Press(form->simTemp, Qt::Key_Escape);
  EXPECT_EQ(answers.Texts(), QStringList{"Simulation stopped"});
  EXPECT_TRUE(dialog->IsStoppedByUser());
  EXPECT_FALSE(dialog->IsSimulationRunning());
  EXPECT_TRUE(running.isNull()) << "the process is released";
  EXPECT_TRUE(dialog->isVisible());

  // Escape while idle only hides the dialog: the observer and the probe values stay.
  cSimulationObserver* observer = dialog->GetSimulationObserver();
  ASSERT_NE(observer, nullptr);
  // The same key as before, but with no process left to stop it now takes the other path.
  Press(form->simTemp, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  // Tells hiding from closing: a closed dialog reports IsClosing as true, drops its observer and
  // clears the probes.
  EXPECT_FALSE(dialog->IsClosing());
  EXPECT_EQ(dialog->GetSimulationObserver(), observer);
  EXPECT_TRUE(dialog->GetDrawing()->GetObserverManager()->HasObserver(observer));
  EXPECT_EQ(probes[0]->GetResult(), QStringLiteral("5V"));
}

// The counterpart of the idle Escape: a real close removes the observer and empties the probe
// results, and hides the results layer depending on the analysis type.
TEST_F(SimulateDialog, ClosingClearsTheResultsAndStopsObserving)
{
  const struct {
    const char* type;
    bool layerHidden;
  } cases[] = {{"TRAN", true}, {"OP", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    cSimulateDialog* dialog = OpenAndStart(ProbedDividerXml());
    ASSERT_NE(dialog, nullptr);
    // Layer 88 is the results layer that ProbedDividerXml adds to the drawing.
    oLayer* layer = dialog->GetDrawing()->FindLayerByNumber(88);
    ASSERT_NE(layer, nullptr);
    // Made visible first, so that a layer hidden afterwards is the work of the close.
    dialog->ShowSimulationLayer();
    ASSERT_TRUE(layer->IsLayerVisible());
    std::vector<oProbe*> probes = SheetProbes(dialog->GetDrawing());
    ASSERT_EQ(probes.size(), 1u);
    probes[0]->SetResult(QStringLiteral("5V"));
    cObserverManager* manager = dialog->GetDrawing()->GetObserverManager();
    // Counted before the close, since other observers may be registered; exactly one must go.
    const int observers = manager->GetObserverCount();
    ASSERT_NE(dialog->GetSimulationObserver(), nullptr);
    // Set after the opening and just before the close, which decides by this global value: TRAN
    // hides the layer, OP leaves it visible.
    SimulationParameters.SimulationType = QLatin1String(c.type);
    // As the title bar closes it.
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_EQ(dialog->GetSimulationObserver(), nullptr);
    EXPECT_EQ(manager->GetObserverCount(), observers - 1);
    EXPECT_EQ(probes[0]->GetResult(), QString());
    EXPECT_EQ(layer->IsLayerVisible(), !c.layerHidden);
  }
}

// Two openings through the command: one click still starts one call.
TEST_F(SimulateDialog, TheCommandReusesOneDialogConnectedOnce)
{
  // Opens the window; the dialog the command shows is then fetched through the schematic, which
  // keeps it.
  ASSERT_NE(Open(ExportFixtures::DividerSchematicXml()), nullptr);
  TypeCommandLine(window, QStringLiteral("SIM"));
  cSimulateDialog* dialog = window->GetDrawing()->GetSchematic()->GetSimulateDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(QFileInfo::exists(dialog->GetFinalNetlistPath())) << "the command saves the settings";
  EXPECT_TRUE(QFileInfo::exists(dialog->GetSettingsPath()));
  // The command is given again with the dialog still open, the case in which a second dialog or a
  // second set of signal connections could arise.
  TypeCommandLine(window, QStringLiteral("SIM"));
  EXPECT_EQ(window->GetDrawing()->GetSchematic()->GetSimulateDialog(), dialog);
  // Must be empty here, so that the messages counted below come from the click alone.
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  // "many" is no integer, so an update stops with a message. The messages then count the calls:
  // one connection gives one text, a doubled connection would give two and fail the comparison.
  dialog->GetForm()->simNumPoints->setText(QStringLiteral("many"));
  dialog->GetForm()->updateNetlistButton->click();
  EXPECT_EQ(answers.Texts(), QStringList{"# Points must be an integer value."});
}

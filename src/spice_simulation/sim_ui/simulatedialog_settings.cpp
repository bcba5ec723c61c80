// The form and the simulation parameters: loading a drawing's settings file into the
// form, the form into the parameters and the file, the defaults of the Reset buttons,
// the DC sources of the schematic, and the sequences the buttons start.
#include "spice_simulation/sim_ui/simulatedialog.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_simparams.h"
#include "spice_simulation/spicesimconfigloader.h"
#include "spice_simulation/spicesimconfigwriter.h"
#include "webapi/googleanalytics.h"

#include <QComboBox>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVariant>

namespace SimulateSettings {

// A line edit or list of the form and the solver setting it edits.
struct tOptionField {
  // Each row sets exactly one of the two pointers: the loops test edit and go through list when it
  // is null, so a row with neither would dereference a null member pointer.
  QLineEdit* Ui_cSimulateDialog::*edit;
  QComboBox* Ui_cSimulateDialog::*list;
  const char* key;
};

// LoadSettings and SaveSettings both walk this table, so a new row works in both directions. A key
// that FindSolverSetting does not find is skipped.
const tOptionField OptionFields[] = {
    {&Ui_cSimulateDialog::simCfgABSTOL, nullptr, "abstol"},
    {&Ui_cSimulateDialog::simCfgGMIN, nullptr, "gmin"},
    {&Ui_cSimulateDialog::simCfgPIVREL, nullptr, "pivrel"},
    {&Ui_cSimulateDialog::simCfgITL1, nullptr, "itl1"},
    {&Ui_cSimulateDialog::simCfgITL2, nullptr, "itl2"},
    {&Ui_cSimulateDialog::simCfgPIVTOL, nullptr, "pivtol"},
    {&Ui_cSimulateDialog::simCfgRELTOL, nullptr, "reltol"},
    {&Ui_cSimulateDialog::simCfgVNTOL, nullptr, "vntol"},
    {nullptr, &Ui_cSimulateDialog::simCfgRSHUNT, "rshunt"},
    {&Ui_cSimulateDialog::simCfgCHGTOL, nullptr, "chgtol"},
    {&Ui_cSimulateDialog::simCfgITL4, nullptr, "itl4"},
    {nullptr, &Ui_cSimulateDialog::simCfgMETHOD, "method"},
    {&Ui_cSimulateDialog::simCfgSRCSTEPS, nullptr, "srcsteps"},
    {&Ui_cSimulateDialog::simCfgTRTOL, nullptr, "trtol"},
    {&Ui_cSimulateDialog::simNumPoints, nullptr, "numpoints"},
    {&Ui_cSimulateDialog::simMaxLimit, nullptr, "max limit"},
};

// The analysis types in the order their buttons are read.
struct tTypeButton {
  QRadioButton* Ui_cSimulateDialog::*button;
  const char* type;
};
const tTypeButton TypeButtons[] = {{&Ui_cSimulateDialog::simTypeOP, "OP"},
                                   {&Ui_cSimulateDialog::simTypeDC, "DC"},
                                   {&Ui_cSimulateDialog::simTypeAC, "AC"},
                                   {&Ui_cSimulateDialog::simTypeTRAN, "TRAN"}};

// The entries FillDcSources put into a list, which the next call takes out again.
constexpr int AddedEntryRole = Qt::UserRole + 1;

QString FormText(const char* text)
{
  return Translate("cSimulateDialog", text);
}

} // namespace SimulateSettings

bool cSimulateDialog::HasDigitalParts() const
{
  return drawing && drawing->HasDigitalParts();
}

// Goes from file to SimulationParameters to form. A missing file, or one that does not load or
// apply, returns before the form is touched, so the fields keep what they show.
void cSimulateDialog::LoadSettings()
{
  using namespace SimulateSettings;
  const QString path = GetSettingsPath();
  if (!QFileInfo::exists(path))
    return;
  SpiceSimConfigLoader loader;
  if (!loader.Load(path) || !loader.Apply())
    return;
  tSimulationParameters& p = SimulationParameters;
  for (const tOptionField& field : OptionFields) {
    const QString* value = p.FindSolverSetting(QLatin1String(field.key));
    if (!value)
      continue;
    if (field.edit)
      (form.*field.edit)->setText(*value);
    else
      (form.*field.list)->setCurrentText(*value);
  }
  form.simTemp->setText(QString::number(double(p.Temperature), 'f', 1));
  // Radio buttons of one group: unchecking the checked one needs the group's
  // exclusivity off for a moment.
  const bool known = std::any_of(std::begin(TypeButtons), std::end(TypeButtons),
                                 [&p](const tTypeButton& b) { return p.SimulationType == QLatin1String(b.type); });
  for (const tTypeButton& b : TypeButtons) {
    // With TRAN checked and OP to be loaded, OP is checked first while its exclusivity is off, and
    // TRAN is cleared when its own turn comes. A type not in the table leaves all four unchecked.
    QRadioButton* button = form.*b.button;
    button->setAutoExclusive(false);
    button->setChecked(known && p.SimulationType == QLatin1String(b.type));
    button->setAutoExclusive(true);
  }
  form.simDcStart->setText(p.DcStartValue);
  form.simDcEnd->setText(p.DcEndValue);
  form.simAcType->setCurrentText(p.AcSweepType);
  form.simAcStart->setText(p.AcStartValue);
  form.simAcEnd->setText(p.AcEndValue);
  form.simTranStart->setText(p.TranStartValue);
  form.simTranEnd->setText(p.TranStopValue);
  // The entries carry data such as V_V1, put there by FillDcSources, which therefore has to run
  // before this. A source not in the list gives index -1 and leaves nothing selected.
  if (!p.DcSource.isEmpty())
    form.simDcSrcDrop->setCurrentIndex(form.simDcSrcDrop->findData(p.DcSource, Qt::UserRole, Qt::MatchExactly |
                                                                                              Qt::MatchCaseSensitive));
  form.simTranTmax->clear();
}

// Copies the form into SimulationParameters first and validates afterwards, so on invalid input
// the parameters already hold the new texts while the final netlist and the settings file stay as
// they were.
void cSimulateDialog::SaveSettings()
{
  using namespace SimulateSettings;
  tSimulationParameters& p = SimulationParameters;
  for (const tOptionField& field : OptionFields)
    if (QString* value = p.FindSolverSetting(QLatin1String(field.key)))
      *value = field.edit ? (form.*field.edit)->text() : (form.*field.list)->currentText();
  bool number = false;
  // Text that is no plain number, such as 25C or an empty field, is stored as 0 and does not keep
  // the previous temperature.
  const float temperature = form.simTemp->text().toFloat(&number);
  p.Temperature = number ? temperature : 0.0f;
  for (const tTypeButton& b : TypeButtons) {
    if ((form.*b.button)->isChecked()) {
      p.SimulationType = QLatin1String(b.type);
      break;
    }
  }
  // The entry's data, V_V1 for a source shown as V1; the form's blank entry has none and gives an
  // empty string.
  p.DcSource = form.simDcSrcDrop->currentData().toString();
  p.DcStartValue = form.simDcStart->text();
  p.DcEndValue = form.simDcEnd->text();
  p.AcSweepType = form.simAcType->currentText();
  p.AcStartValue = form.simAcStart->text();
  p.AcEndValue = form.simAcEnd->text();
  p.TranStartValue = form.simTranStart->text();
  p.TranStopValue = form.simTranEnd->text();
  p.TranTmax = form.simTranTmax->text();
  if (!ValidateSimulationParameters(showErrors))
    return;
  BuildFinalNetlist();
  SpiceSimConfigWriter writer;
  if (!writer.Save(GetSettingsPath()))
    ShowError(writer.GetErrors().join(QLatin1Char('\n')));
}

// Changes the form alone; the parameters follow at the next SaveSettings. With digital parts the
// two point counts are 400 and 200 in place of 2000 and 500.
void cSimulateDialog::ResetGenOptions()
{
  using SimulateSettings::FormText;
  const bool digital = HasDigitalParts();
  form.simTemp->setText(QStringLiteral("25.0"));
  form.simMaxLimit->setText(digital ? QStringLiteral("400") : FormText("2000"));
  form.simNumPoints->setText(digital ? QStringLiteral("200") : FormText("500"));
}

// These are the values retranslateUi starts the form with, so a changed default has to be changed
// in both places. RSHUNT is a list, so its text must match one of the entries.
void cSimulateDialog::ResetDcOptions()
{
  using SimulateSettings::FormText;
  form.simCfgABSTOL->setText(FormText("1e-12"));
  form.simCfgGMIN->setText(FormText("1e-12"));
  form.simCfgPIVREL->setText(FormText("1e-3"));
  form.simCfgITL1->setText(FormText("100"));
  form.simCfgITL2->setText(FormText("50"));
  form.simCfgPIVTOL->setText(FormText("1e-13"));
  form.simCfgRELTOL->setText(FormText("1e-3"));
  form.simCfgVNTOL->setText(FormText("1e-6"));
  form.simCfgRSHUNT->setCurrentText(FormText("OFF"));
}

void cSimulateDialog::ResetTranOptions()
{
  using SimulateSettings::FormText;
  form.simCfgCHGTOL->setText(FormText("1e-15"));
  form.simCfgITL4->setText(FormText("10"));
  form.simCfgMETHOD->setCurrentText(FormText("TRAP"));
  form.simCfgSRCSTEPS->setText(FormText("0"));
  form.simCfgTRTOL->setText(FormText("7"));
}

// Rebuilds the list from the drawing's parts: the entries of the last call go, the form's own
// blank entry stays, and without a schematic nothing is added to it.
void cSimulateDialog::FillDcSources(QComboBox* list)
{
  using SimulateSettings::AddedEntryRole;
  if (!list)
    return;
  // Runs from the end because a removal shifts the entries behind it: going upwards, the one after
  // a removed entry would be skipped.
  for (int i = list->count() - 1; i >= 0; --i)
    if (list->itemData(i, AddedEntryRole).toBool())
      list->removeItem(i);
  const oSchematicBase* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    return;
  // A name that occurs on several parts is listed once, from the first one met.
  QSet<QString> taken;
  ForEachObject(schematic->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    if (!part || !part->GetSpicePinMapping())
      return;
    const QString prefix = part->GetSpicePrefix();
    if ((prefix != QLatin1String("V") && prefix != QLatin1String("I")) || taken.contains(part->GetName()))
      return;
    taken.insert(part->GetName());
    // Inserting at the top reverses the order: parts V1, V2 and I1 give I1, V2, V1 and the blank
    // entry last, with I1 carrying the data I_I1.
    list->insertItem(0, QIcon(), part->GetName(), prefix + QLatin1Char('_') + part->GetName());
    list->setItemData(0, true, AddedEntryRole);
  });
  list->setCurrentIndex(1);
}

// Leaves OP and TRAN as the choices for a drawing with digital parts: a checked TRAN stays, while
// AC, DC or nothing checked falls back to OP.
void cSimulateDialog::LimitAnalysisTypes()
{
  if (!HasDigitalParts())
    return;
  const bool op = form.simTypeOP->isChecked();
  const bool tran = form.simTypeTRAN->isChecked();
  for (QRadioButton* button : {form.simTypeAC, form.simTypeDC}) {
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
    button->setEnabled(false);
  }
  form.simTypeTRAN->setChecked(tran);
  if (op || !tran)
    form.simTypeOP->setChecked(true);
}

// ---- The buttons ----

void cSimulateDialog::SaveSettingsNewNetlist()
{
  // A dialog whose window turned to another drawing has nothing to write for.
  if (!drawing)
    return;
  ClearProbeValues();
  RemoveSimulationFiles();
  ExportSpiceNetlist();
  if (designChanged) {
    for (QLabel* label : {form.simStatusLabel, form.simStatusLabel2}) {
      label->setText(QString());
      label->setStyleSheet(QStringLiteral("QLabel {color: black; }"));
    }
    designChanged = false;
  }
  netlistEdited = false;
  SaveSettings();
}

void cSimulateDialog::SimAndPlot()
{
  if (!drawing)
    return;
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("sim"), QStringLiteral("simulation"),
                                        QStringLiteral("SimAndPlot"), 0);
  SetStatus(QStringLiteral("Simulating..."));
  // Parameters are validated three times on the way to a run, twice inside SaveSettings and once
  // in RunAndPlot. Errors are muted for the first two, so a bad value is reported once, by the
  // last.
  const bool errors = showErrors;
  showErrors = false;
  SaveSettingsNewNetlist();
  showErrors = errors;
  netlistEdited = false;
  // The run may see the dialog destroyed with its editor window.
  const QPointer<cSimulateDialog> self(this);
  SimAndPlot2();
  if (self)
    SetStatus(QString());
}

void cSimulateDialog::SimAndPlot2()
{
  if (!drawing)
    return;
  SetStatus(QStringLiteral("Simulating..."));
  // Done ahead of SaveSettings, which builds the final netlist. A failure here skips the run,
  // though SaveSettings is still called.
  const bool ok = SaveModifiedNetlist();
  const bool errors = showErrors;
  showErrors = false;
  SaveSettings();
  showErrors = errors;
  const QPointer<cSimulateDialog> self(this);
  if (ok)
    RunAndPlot();
  if (self)
    SetStatus(QString());
}

void cSimulateDialog::RunAndPlot()
{
  // A stop left over from an earlier run would end RunSimulator's wait at once and close the
  // dialog below.
  stoppedByUser = false;
  if (!ValidateSimulationParameters(showErrors))
    return;
  // RunSimulator returns false for a destroyed dialog as well, so the pointer is tested before the
  // result is.
  const QPointer<cSimulateDialog> self(this);
  const bool ran = RunSimulator();
  if (!self)
    return;
  if (ran) {
    ShowPlot();
    // ShowPlot draws nothing for an operating point, so the tab is left alone then. Tab 3 is the
    // plot page, by the order of the addTab calls in setupUi.
    if (netlistReady && runAnalysisType != QLatin1String("OP")) {
      form.tabWidget->setCurrentIndex(3);
      if (!maximizedOnce) {
        setWindowState(windowState() ^ Qt::WindowMaximized);
        maximizedOnce = true;
      }
    }
    return;
  }
  if (stoppedByUser) {
    close();
    return;
  }
  // Tab 2 is the output page, where ReportRunError and FinishRun put their text.
  form.tabWidget->setCurrentIndex(2);
}

#include "spice_simulation/sim_ui/simulatedialog.h"

#include "directories.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_schema.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSet>

namespace SimulateDialog {
// The dialogs alive. A schematic keeps its dialog's address, but the dialog goes with
// its editor window, which may be before the schematic (or after it): an address is
// only taken for the schematic's dialog while a live dialog of that schematic has it.
QSet<const cSimulateDialog*>& Live()
{
  static QSet<const cSimulateDialog*> dialogs;
  return dialogs;
}

struct tField {
  const char* name;
  const char* label;
  QString* (*value)();
};

const tField Fields[] = {
    {"dcSource", "DC source", [] { return &SimulationParameters.DcSource; }},
    {"dcStart", "DC start", [] { return &SimulationParameters.DcStartValue; }},
    {"dcStop", "DC stop", [] { return &SimulationParameters.DcEndValue; }},
    {"points", "Points", [] { return &SimulationParameters.SolverSettings[tSimulationParameters::NumPoints]; }},
    {"acStart", "AC start frequency", [] { return &SimulationParameters.AcStartValue; }},
    {"acStop", "AC stop frequency", [] { return &SimulationParameters.AcEndValue; }},
    {"tranStart", "Start time", [] { return &SimulationParameters.TranStartValue; }},
    {"tranStop", "Stop time", [] { return &SimulationParameters.TranStopValue; }},
    {"tranMaxStep", "Maximum step", [] { return &SimulationParameters.TranTmax; }},
};
}  // namespace SimulateDialog

cSimulateDialog::cSimulateDialog(oSchematicBase* schematic, QWidget* parent) : QDialog(parent), schematic(schematic)
{
  SimulateDialog::Live().insert(this);
  setWindowTitle(TR("Simulation"));
  setModal(false);
  auto* form = new QFormLayout(this);
  typeBox = new QComboBox(this);
  typeBox->setObjectName(QStringLiteral("analysisType"));
  typeBox->addItems({QStringLiteral("OP"), QStringLiteral("DC"), QStringLiteral("AC"), QStringLiteral("TRAN")});
  form->addRow(TR("Analysis"), typeBox);
  sweepBox = new QComboBox(this);
  sweepBox->setObjectName(QStringLiteral("acSweep"));
  sweepBox->addItems({QStringLiteral("Lin"), QStringLiteral("Dec")});
  sweepBox->setCurrentText(QStringLiteral("Dec"));
  form->addRow(TR("AC sweep"), sweepBox);
  for (const SimulateDialog::tField& field : SimulateDialog::Fields) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(field.name));
    form->addRow(Translate(KELVO_SOURCE_FILE, field.label, nullptr), edit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  if (schematic)
    schematic->SetSimulateDialog(this);
}

cSimulateDialog::~cSimulateDialog()
{
  SimulateDialog::Live().remove(this);
}

cSimulateDialog* cSimulateDialog::ForSchematic(oSchematicBase* schematic, QWidget* parent)
{
  if (!schematic)
    return nullptr;
  cSimulateDialog* kept = schematic->GetSimulateDialog();
  if (kept && SimulateDialog::Live().contains(kept) && kept->schematic == schematic)
    return kept;
  return new cSimulateDialog(schematic, parent);
}

bool cSimulateDialog::Prepare()
{
  bool found = false;
  for (const QString& folder : GetSimulatorDirectory().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    found = found || QFileInfo(QDir(folder).filePath(QStringLiteral("ngspice"))).isExecutable();
  if (!found) {
    ShowError(TR("Simulator executable path needs to be set."));
    close();
    return false;
  }
  return true;
}

QLineEdit* cSimulateDialog::GetField(const char* name) const
{
  return findChild<QLineEdit*>(QLatin1String(name));
}

void cSimulateDialog::TakeOverSettings()
{
  SimulationParameters.SimulationType = typeBox->currentText();
  SimulationParameters.AcSweepType = sweepBox->currentText();
  for (const SimulateDialog::tField& field : SimulateDialog::Fields)
    *field.value() = GetField(field.name)->text();
}

void cSimulateDialog::ShowSettings()
{
  typeBox->setCurrentText(SimulationParameters.SimulationType);
  sweepBox->setCurrentText(SimulationParameters.AcSweepType);
  for (const SimulateDialog::tField& field : SimulateDialog::Fields)
    GetField(field.name)->setText(*field.value());
}

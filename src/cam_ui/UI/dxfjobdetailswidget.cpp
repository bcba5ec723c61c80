/*
 * Links the form to the JSON of one DXF output. SetJob only keeps the pointer, so LoadFromJob has
 * to follow before the fields show the new output. Edits by the user reach the three private
 * slots, which store one key each through StoreValue. The file-name template leaves through
 * RequestParseFileName, and its resolved form comes back through FileNameResolutionSolved. Export
 * is likewise only a signal, raised by the button through an action. A null job is the detached
 * state, in which the slots store nothing.
 */
#include "cam_ui/UI/dxfjobdetailswidget.h"

#include "cam_ui/UI/outputpanedefaults.h"
#include "cam_ui/UI/treewidgetitem/detail/twidxfjobdetail.h"
#include "cam_ui/validator/camvalidatorfactory.h"
#include "kelvoassert.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>
#include <QVariant>

namespace DxfPane {
// Serves as the object name of the pane and as the first argument of Translate for its texts, so
// both change together.
constexpr const char* formName = "DxfJobDetailsWidget";
// Loading and storing share this key; DefaultJson spells the same word inside its text and has to
// be kept in step by hand.
const QLatin1String SignalsKey("signals_on_individual_layers");

QString FormText(const char* text)
{
  return Translate(formName, text);
}

// Translates the heading itself but expects the text already translated, so callers wrap only the
// second argument in FormText. Both values go in with one arg call, so a percent sign in the
// heading is not taken for a place marker. The heading "Export File" gives "<b>Export
// File</b><br>" followed by the text.
QString ToolTip(const char* heading, const QString& text)
{
  return QStringLiteral("<b>%1</b><br>%2").arg(FormText(heading), text);
}

QLabel* Label(QWidget* parent, const char* objectName, const char* text)
{
  auto* label = new QLabel(FormText(text), parent);
  label->setObjectName(QLatin1String(objectName));
  return label;
}

QAction* Action(QObject* parent, const char* objectName, const char* text)
{
  auto* action = new QAction(FormText(text), parent);
  action->setObjectName(QLatin1String(objectName));
  return action;
}
}  // namespace DxfPane

DxfJobDetailsWidget::DxfJobDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace DxfPane;
  setObjectName(QLatin1String(formName));
  resize(500, 456);
  setMinimumWidth(500);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout"));

  auto* gbSection = new QGroupBox(FormText("DXF File"), this);
  gbSection->setObjectName(QStringLiteral("gbSection"));
  gbSection->setFlat(true);
  auto* sectionRows = new QFormLayout(gbSection);
  sectionRows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  leName = new QLineEdit(gbSection);
  leName->setObjectName(QStringLiteral("leName"));
  leName->setFixedWidth(200);
  leName->setToolTip(ToolTip("DXF Output Name", FormText("Enter a name for the selected DXF file. This name will "
                                                         "appear in the Output Files list.")));
  sectionRows->addRow(Label(gbSection, "lblSectionName", "Name: "), leName);
  cbOrganizeBy = new QComboBox(gbSection);
  cbOrganizeBy->setObjectName(QStringLiteral("cbOrganizeBy"));
  cbOrganizeBy->setFixedWidth(150);
  cbOrganizeBy->setToolTip(ToolTip(
      "Organize by:", FormText("Layers: Creates one DXF layer for each Kelvo copper layer (e.g. 1_copper, "
                               "16_copper)<br>Signals and Layers: Creates one DXF layer for each Kelvo signal and "
                               "every Kelvo layer (e.g. 1_copper_5V, 1_copper_3V3, 16_copper_3V3)")));
  sectionRows->addRow(Label(gbSection, "lblFunction", "Organize by:"), cbOrganizeBy);
  outer->addWidget(gbSection);

  auto* gbOutput = new QGroupBox(FormText("Output File"), this);
  gbOutput->setObjectName(QStringLiteral("gbOutput"));
  gbOutput->setFlat(true);
  auto* outputRows = new QFormLayout(gbOutput);
  leFilename = new QLineEdit(gbOutput);
  leFilename->setObjectName(QStringLiteral("leFilename"));
  leFilename->setMinimumWidth(200);
  btnExportFile = new QPushButton(FormText("Export File"), gbOutput);
  btnExportFile->setObjectName(QStringLiteral("btnExportFile"));
  btnExportFile->setToolTip(ToolTip("Export File", FormText("Export the selected DXF file.")));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(leFilename, 1);
  fileRow->addWidget(btnExportFile);
  outputRows->addRow(Label(gbOutput, "lblFilename", "Drawing Filename:"), fileRow);
  leFilePathResolution = new QLineEdit(gbOutput);
  leFilePathResolution->setObjectName(QStringLiteral("leFilePathResolution"));
  leFilePathResolution->setReadOnly(true);
  outputRows->addRow(Label(gbOutput, "label", " Resolved Filepath:"), leFilePathResolution);
  outer->addWidget(gbOutput);
  outer->addStretch();

  actionOrganizeByLayers = Action(this, "actionOrganizeByLayers", "Layers");
  actionSignals_And_Layers = Action(this, "actionSignals_And_Layers", "Signals And Layers");
  actionExport_DXF = Action(this, "actionExport_DXF", "Export DXF");
  actionExport_DXF->setToolTip(ToolTip("Export DXF", FormText("Export this DXF file only. Other outputs in this job "
                                                              "(Gerber, Excellon, other DXF files...) will not be "
                                                              "generated.")));

  // Runs while the list is still empty, so ClearFields picks index -1 here. It also disables the
  // export button until an output is loaded.
  ClearFields();
  // The order is part of the stored meaning: index 0 is "Layers" and stands for false, index 1 is
  // "Signals And Layers" and stands for true. LoadFromJob and OnOrganizeByChanged go by these
  // positions and not by the item data, so inserting an entry before them would change what is
  // stored.
  for (QAction* action : {actionOrganizeByLayers, actionSignals_And_Layers})
    cbOrganizeBy->addItem(action->text(), QVariant::fromValue(static_cast<QObject*>(action)));
  cbOrganizeBy->setCurrentIndex(0);

  // The click triggers the action and the action raises the request, so button and action share
  // one export path.
  connect(btnExportFile, &QPushButton::clicked, actionExport_DXF, &QAction::trigger);
  connect(actionExport_DXF, &QAction::triggered, this, &DxfJobDetailsWidget::RequestProcessJobDetails);
  // textEdited and activated report only what the user does. Filling or clearing the fields from
  // code therefore never reaches the slots that write the job.
  connect(leFilename, &QLineEdit::textEdited, this, &DxfJobDetailsWidget::OnFileNameChanged);
  connect(leName, &QLineEdit::textEdited, this, &DxfJobDetailsWidget::OnNameChanged);
  connect(cbOrganizeBy, qOverload<int>(&QComboBox::activated), this, &DxfJobDetailsWidget::OnOrganizeByChanged);

  leName->setValidator(CamValidatorFactory::Instance().CreatePrefixValidator(leName, true, false, false));
  leFilename->setValidator(CamValidatorFactory::Instance().CreateFileNameValidator(leFilename, true, true));
  leFilename->setToolTip(CamOutputPaneDefaults::DxfFilenameToolTip());
}

// Holds the keys LoadFromJob reads, plus the type. The false value shows as "Layers" in the list.
QString DxfJobDetailsWidget::DefaultJson()
{
  return QStringLiteral("{\"name\": \"dxf\",\"signals_on_individual_layers\": false,\"filename_format\": "
                        "\"%DRAWINGPREFIX/%N.dxf\",\"type\": \"DXF\"}");
}

void DxfJobDetailsWidget::SetJob(Job* item)
{
  // The cast gives null for a null item as well as for another kind of job. The fields keep their
  // old content until LoadFromJob or ClearJob runs.
  job = dynamic_cast<TWIDxfJobDetail*>(item);
}

void DxfJobDetailsWidget::LoadFromJob()
{
  // Clearing first leaves a detached pane with an empty name and template, the first list entry
  // and no export.
  ClearFields();
  if (!job)
    return;
  const QJsonObject output = job->GetJson();
  leName->setText(output.value(QLatin1String("name")).toString());
  SetFileName(output.value(QLatin1String("filename_format")).toString());
  // A missing key or a value that is not a boolean reads as false and selects index 0.
  cbOrganizeBy->setCurrentIndex(output.value(DxfPane::SignalsKey).toBool() ? 1 : 0);
  btnExportFile->setEnabled(true);
}

// setText does not emit textEdited, so a loaded template would stay unresolved without the
// explicit request. It goes out for an empty template too.
void DxfJobDetailsWidget::SetFileName(const QString& format)
{
  leFilename->setText(format);
  emit RequestParseFileName(format);
}

void DxfJobDetailsWidget::ClearJob()
{
  job = nullptr;
  ClearFields();
}

void DxfJobDetailsWidget::ClearFields()
{
  leFilename->clear();
  leName->clear();
  // An empty list has no entry 0, so it gets -1; that case arises in the constructor, before the
  // entries are added.
  cbOrganizeBy->setCurrentIndex(cbOrganizeBy->count() ? 0 : -1);
  btnExportFile->setEnabled(false);
}

// Needs a bound job, which the calling slots check. It reads the whole object, changes one key and
// writes it back, so keys this pane does not edit, such as "type", are kept.
void DxfJobDetailsWidget::StoreValue(const QString& key, const QJsonValue& value)
{
  QJsonObject output = job->GetJson();
  output.insert(key, value);
  job->SetJson(output);
}

void DxfJobDetailsWidget::OnFileNameChanged(QString NewValue)
{
  if (!job)
    return;
  StoreValue(QStringLiteral("filename_format"), NewValue);
  // Sent after the store, so a receiver that looks at the job already finds the new template.
  emit RequestParseFileName(NewValue);
}

void DxfJobDetailsWidget::OnNameChanged(QString NewValue)
{
  if (job)
    StoreValue(QStringLiteral("name"), NewValue);
}

void DxfJobDetailsWidget::OnOrganizeByChanged(int Index)
{
  // Picking "Signals And Layers" has index 1 and stores true; "Layers" has index 0 and stores
  // false.
  if (job)
    StoreValue(DxfPane::SignalsKey, Index == 1);
}

void DxfJobDetailsWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  // The resolved path is for display and is not written to the job.
  leFilePathResolution->setText(FileNameSolved);
}

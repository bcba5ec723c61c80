/*
 * Builds the pane in its constructor and keeps the bound output, the fields and the file table in
 * step. Binding and loading are two steps: SetJob stores the pointer, and a later LoadFromJob
 * copies the values into the widgets. An edit goes the other way, from a widget's signal through a
 * slot into the item. File names are not worked out here: the pane emits
 * RequestAutoDrillFilesListByLayersOnBoard and takes the answer through SetAutoDrillFileList,
 * which puts a new model into the table.
 */
#include "cam_ui/UI/autoexcellondetailswidget.h"

#include "cam_ui/UI/outputpanedefaults.h"
#include "cam_ui/UI/treewidgetitem/detail/twiautoexcellonjobdetail.h"
#include "cam_ui/unitsviewerwidget.h"
#include "cam_ui/validator/camvalidatorfactory.h"
#include "kelvoassert.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace AutoExcellonPane {
constexpr const char* formName = "AutoExcellonDetailsWidget";

using CamDetailPaneForm::Named;

QString FormText(const char* text)
{
  return Translate(formName, text);
}
}  // namespace AutoExcellonPane

AutoExcellonDetailsWidget::AutoExcellonDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace AutoExcellonPane;
  setObjectName(QLatin1String(formName));
  resize(556, 629);
  setMinimumWidth(500);
  auto* outer = Named(new QVBoxLayout(this), "verticalLayout");

  auto* groupBox = Named(new QGroupBox(FormText("Auto drill"), this), "groupBox");
  auto* nameRows = new QFormLayout(groupBox);
  leName = Named(new QLineEdit(groupBox), "leName");
  leName->setMinimumWidth(200);
  leName->setToolTip(CamDetailPaneForm::HeadedToolTip(
      formName, "Excellon Output Name",
      "Enter a name for the selected Excellon file. This name will appear in the Output Files list."));
  nameRows->addRow(Named(new QLabel(FormText("Name: "), groupBox), "lblSectionName"), leName);
  outer->addWidget(groupBox);

  auto* gbOutput = Named(new QGroupBox(FormText("Output"), this), "gbOutput");
  gbOutput->setFlat(true);
  gbOutput->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* outputColumn = new QVBoxLayout(gbOutput);
  auto* fileRows = new QFormLayout;
  leFilename = Named(new QLineEdit(gbOutput), "leFilename");
  leFilename->setMinimumWidth(200);
  fileRows->addRow(Named(new QLabel(FormText("Excellon Filename:"), gbOutput), "lblFilename"), leFilename);
  outputColumn->addLayout(fileRows);
  tvFilesToGenerate = Named(new QTableView(gbOutput), "tvFilesToGenerate");
  tvFilesToGenerate->setAlternatingRowColors(true);
  tvFilesToGenerate->setDropIndicatorShown(false);
  tvFilesToGenerate->setSelectionMode(QAbstractItemView::NoSelection);
  tvFilesToGenerate->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvFilesToGenerate->horizontalHeader()->setMinimumSectionSize(40);
  tvFilesToGenerate->verticalHeader()->hide();
  outputColumn->addWidget(tvFilesToGenerate, 1);
  auto* exportRow = new QHBoxLayout;
  exportRow->addStretch();
  btnExportFile = Named(new QPushButton(FormText("Export Files"), gbOutput), "btnExportFile");
  exportRow->addWidget(btnExportFile);
  outputColumn->addLayout(exportRow);
  outer->addWidget(gbOutput, 1);

  advanced = CamDetailPaneForm::AddAdvancedOptions(this, outer, formName, true, TR("Offset X:"), TR("Offset Y:"));
  // Connects slots such as on_cbRotate_clicked to children by object name, so it must come after
  // AddAdvancedOptions has made and named the buttons. The offset editors get no object name
  // there, which is why they are connected by hand.
  QMetaObject::connectSlotsByName(this);
  connect(advanced.offsetX, &UnitsViewerWidget::onValueUpdated, this, &AutoExcellonDetailsWidget::onOffsetXUpdated);
  connect(advanced.offsetY, &UnitsViewerWidget::onValueUpdated, this, &AutoExcellonDetailsWidget::onOffsetYUpdated);
  connect(btnExportFile, &QPushButton::clicked, this, &AutoExcellonDetailsWidget::RequestProcessJobDetails);
  // textEdited reports typing but not setText, so LoadFromJob can fill both fields without writing
  // back into the item.
  connect(leFilename, &QLineEdit::textEdited, this, &AutoExcellonDetailsWidget::OnFileNameChanged);
  connect(leName, &QLineEdit::textEdited, this, &AutoExcellonDetailsWidget::OnNameChanged);

  ResetTableView();
  // Keystrokes a validator rejects as invalid raise no textEdited and so do not reach the item.
  leName->setValidator(CamValidatorFactory::Instance().CreateNameValidator(leName));
  leFilename->setValidator(CamValidatorFactory::Instance().CreateFileNameValidator(leFilename, true, true));
  leFilename->setToolTip(CamOutputPaneDefaults::ExcellonGroupFilenameToolTip());
}

QString AutoExcellonDetailsWidget::DefaultJson()
{
  return QStringLiteral(
      "{\"name\": \"Auto Drill\",\"filename_format\": \"%DRILLPREFIX/drill_%FROM_%TO.xln\",\"type\": "
      "\"autodrills\",\"advanced_options\": {\"mirror\": false,\"offset_x\": 0,\"offset_y\": 0,\"rotate\": "
      "false,\"upside_down\": false}}");
}

void AutoExcellonDetailsWidget::SetJob(Job* item)
{
  // The cast also yields null for a null item. The pane keeps a bare pointer and does not own the
  // item, so it has to be rebound before the item is destroyed.
  job = dynamic_cast<TWIAutoExcellonJobDetail*>(item);
}

// Gives all columns the same interactive mode, which undoes the per-column modes of
// SetAutoDrillFileList until the next list arrives. It works without a model too, as when the
// constructor calls it.
void AutoExcellonDetailsWidget::ResetTableView()
{
  QHeaderView* header = tvFilesToGenerate->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setStretchLastSection(true);
}

void AutoExcellonDetailsWidget::LoadFromJob()
{
  // Cleared first so that a detached pane shows empty fields instead of the previous output's.
  leName->clear();
  leFilename->clear();
  ResetTableView();
  btnExportFile->setEnabled(job != nullptr);
  if (job) {
    leName->setText(job->GetName());
    leFilename->setText(job->GetFilenameFormat());
    advanced.Load(*job);
  }
  if (advanced.IsShown())
    ShowAdvancedOptions(true);
  emit RequestAutoDrillFilesListByLayersOnBoard();
}

void AutoExcellonDetailsWidget::ShowAdvancedOptions(bool show)
{
  advanced.Show(show);
}

// Shared by the mirror, rotate and offset slots, which ignore their argument because Store reads
// the new state from the controls themselves.
void AutoExcellonDetailsWidget::StoreAdvancedOptions()
{
  if (job)
    advanced.Store(*job);
}

void AutoExcellonDetailsWidget::on_cbMirrorHorizontal_clicked(bool)
{
  StoreAdvancedOptions();
}

void AutoExcellonDetailsWidget::on_cbMirrorVertical_clicked(bool)
{
  StoreAdvancedOptions();
}

void AutoExcellonDetailsWidget::on_cbRotate_clicked(bool)
{
  StoreAdvancedOptions();
}

void AutoExcellonDetailsWidget::on_tbtnAdvancedOptions_clicked(bool Checked)
{
  ShowAdvancedOptions(Checked);
}

void AutoExcellonDetailsWidget::onOffsetXUpdated(double)
{
  StoreAdvancedOptions();
}

void AutoExcellonDetailsWidget::onOffsetYUpdated(double)
{
  StoreAdvancedOptions();
}

void AutoExcellonDetailsWidget::OnFileNameChanged(QString NewValue)
{
  if (!job)
    return;
  // The template is stored before the request, so a receiver that reads the item while answering
  // already finds the new text.
  job->SetFilenameFormat(NewValue);
  emit RequestAutoDrillFilesListByLayersOnBoard();
}

void AutoExcellonDetailsWidget::OnNameChanged(QString NewValue)
{
  if (!job)
    return;
  job->SetName(NewValue);
  emit RequestAutoDrillFilesListByLayersOnBoard();
}

void AutoExcellonDetailsWidget::SetAutoDrillFileList(std::vector<FileNameByLayerInfo> AutoDrillFileInfoList)
{
  // setModel does not delete the model it replaces, so the old one is remembered here and disposed
  // of at the end. It is null on the first call.
  QAbstractItemModel* old = tvFilesToGenerate->model();
  auto* model = new QStandardItemModel(0, 3, tvFilesToGenerate);
  model->setHorizontalHeaderLabels(
      {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Resolved Filename")});
  // A span from 1 to 4 with the name d.xln becomes the row 1, 4, d.xln; an empty list leaves just
  // the headings.
  for (const FileNameByLayerInfo& file : AutoDrillFileInfoList) {
    QList<QStandardItem*> row = {new QStandardItem(QString::number(file.fromLayer)),
                                 new QStandardItem(QString::number(file.toLayer)),
                                 new QStandardItem(file.fileName)};
    for (QStandardItem* cell : row)
      cell->setFlags(Qt::ItemIsEnabled);
    model->appendRow(row);
  }
  tvFilesToGenerate->setModel(model);
  QHeaderView* header = tvFilesToGenerate->horizontalHeader();
  // Modes for single columns need existing sections, and the header has them only once the model
  // is set.
  header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(2, QHeaderView::Stretch);
  // A model with another parent belongs to someone else and is left alone. deleteLater puts the
  // deletion off until control is back in the event loop.
  if (old && old->parent() == tvFilesToGenerate)
    old->deleteLater();
}

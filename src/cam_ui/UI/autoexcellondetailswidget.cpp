#include "cam_ui/UI/autoexcellondetailswidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/treewidgetitem/detail/twiautoexcellonjobdetail.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace AutoExcellonPane {
constexpr const char* formName = "AutoExcellonDetailsWidget";
}

AutoExcellonDetailsWidget::AutoExcellonDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace CamDetailPaneForm;
  const char* form = AutoExcellonPane::formName;
  QFormLayout* rows = AddRows(this, form);
  leName = AddLine(rows, form, "Name: ", "leName");
  leFilename = AddLine(rows, form, "Excellon Filename:", "leFilename");
  for (QLineEdit* line : {leName, leFilename})
    line->setReadOnly(true);
  tvFilesToGenerate = new QTableView(this);
  tvFilesToGenerate->setObjectName(QStringLiteral("tvFilesToGenerate"));
  tvFilesToGenerate->setAlternatingRowColors(true);
  tvFilesToGenerate->setSelectionMode(QAbstractItemView::NoSelection);
  tvFilesToGenerate->verticalHeader()->hide();
  tvFilesToGenerate->horizontalHeader()->setStretchLastSection(true);
  rows->addRow(tvFilesToGenerate);
  btnExportFile = AddExportButton(this, form, "Export Files");
  connect(btnExportFile, &QPushButton::clicked, this, &AutoExcellonDetailsWidget::RequestProcessJobDetails);
  SetAutoDrillFileList({});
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
  job = dynamic_cast<TWIAutoExcellonJobDetail*>(item);
}

void AutoExcellonDetailsWidget::LoadFromJob()
{
  leName->clear();
  leFilename->clear();
  btnExportFile->setEnabled(job != nullptr);
  if (job) {
    leName->setText(job->GetName());
    leFilename->setText(job->GetFilenameFormat());
  }
  emit RequestAutoDrillFilesListByLayersOnBoard();
}

void AutoExcellonDetailsWidget::ClearJob()
{
  job = nullptr;
  LoadFromJob();
}

void AutoExcellonDetailsWidget::SetAutoDrillFileList(std::vector<FileNameByLayerInfo> AutoDrillFileInfoList)
{
  QAbstractItemModel* old = tvFilesToGenerate->model();
  auto* model = new QStandardItemModel(0, 3, tvFilesToGenerate);
  model->setHorizontalHeaderLabels(
      {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Resolved Filename")});
  for (const FileNameByLayerInfo& file : AutoDrillFileInfoList) {
    QList<QStandardItem*> row = {new QStandardItem(QString::number(file.fromLayer)),
                                 new QStandardItem(QString::number(file.toLayer)),
                                 new QStandardItem(file.fileName)};
    for (QStandardItem* cell : row)
      cell->setFlags(Qt::ItemIsEnabled);
    model->appendRow(row);
  }
  tvFilesToGenerate->setModel(model);
  tvFilesToGenerate->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tvFilesToGenerate->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  tvFilesToGenerate->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  if (old && old->parent() == tvFilesToGenerate)
    old->deleteLater();
}

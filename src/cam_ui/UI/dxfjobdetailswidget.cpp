#include "cam_ui/UI/dxfjobdetailswidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/treewidgetitem/detail/twidxfjobdetail.h"

#include <QFormLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

namespace DxfPane {
constexpr const char* formName = "DxfJobDetailsWidget";
}

DxfJobDetailsWidget::DxfJobDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace CamDetailPaneForm;
  const char* form = DxfPane::formName;
  QFormLayout* rows = AddRows(this, form);
  leName = AddLine(rows, form, "Name: ", "leName");
  leFilename = AddLine(rows, form, "DXF Filename:", "leFilename");
  leFilePathResolution = AddLine(rows, form, " Resolved Filepath:", "leFilePathResolution");
  for (QLineEdit* line : {leName, leFilename, leFilePathResolution})
    line->setReadOnly(true);
  btnExportFile = AddExportButton(this, form);
  connect(btnExportFile, &QPushButton::clicked, this, &DxfJobDetailsWidget::RequestProcessJobDetails);
}

QString DxfJobDetailsWidget::DefaultJson()
{
  return QStringLiteral("{\"name\": \"dxf\",\"signals_on_individual_layers\": false,\"filename_format\": "
                        "\"%DRAWINGPREFIX/%N.dxf\",\"type\": \"DXF\"}");
}

void DxfJobDetailsWidget::SetJob(Job* item)
{
  job = dynamic_cast<TWIDxfJobDetail*>(item);
}

void DxfJobDetailsWidget::LoadFromJob()
{
  ClearFields();
  if (!job)
    return;
  const QJsonObject output = job->GetJson();
  leName->setText(output.value(QLatin1String("name")).toString());
  leFilename->setText(output.value(QLatin1String("filename_format")).toString());
  btnExportFile->setEnabled(true);
  emit RequestParseFileName(leFilename->text());
}

void DxfJobDetailsWidget::ClearJob()
{
  job = nullptr;
  ClearFields();
}

void DxfJobDetailsWidget::ClearFields()
{
  for (QLineEdit* line : {leName, leFilename, leFilePathResolution})
    line->clear();
  btnExportFile->setEnabled(false);
}

void DxfJobDetailsWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  leFilePathResolution->setText(FileNameSolved);
}

#include "cam_ui/UI/bomulpdetailwidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace BomPane {
constexpr const char* formName = "BOMULPDetailWidget";
}

BOMULPDetailWidget::BOMULPDetailWidget(QWidget* parent) : QWidget(parent)
{
  using namespace CamDetailPaneForm;
  const char* form = BomPane::formName;
  QFormLayout* rows = AddRows(this, form);
  leName = AddLine(rows, form, "Name", "leName");
  leFilename = AddLine(rows, form, "BOM Filename", "leFilename");
  leFilenameResolution = AddLine(rows, form, "Filename Resolution", "leFilenameResolution");
  for (QLineEdit* line : {leName, leFilename, leFilenameResolution})
    line->setReadOnly(true);
  btnExportFile = AddExportButton(this, form);
  connect(btnExportFile, &QPushButton::clicked, this, &BOMULPDetailWidget::RequestProcessJobDetails);
}

QString BOMULPDetailWidget::DefaultJson()
{
  return QStringLiteral(
      "{\"name\": \"Bill of Material\",\"type\": \"bom\",\"list_type\": \"values\",\"output_format\": "
      "\"txt\",\"filename_format\": \"%ASSEMBLYPREFIX/BOM_%N\",\"list_attribute\": true}");
}

void BOMULPDetailWidget::SetJob(Job* item)
{
  job = dynamic_cast<TWIBOMULPJobDetail*>(item);
  LoadFromJob();
}

void BOMULPDetailWidget::LoadFromJob()
{
  if (!job)
    return;
  leName->setText(job->GetName());
  leFilename->setText(job->GetFilenameFormat());
  SetExportEnabled(job->IsSchematicAvailable());
  emit RequestParseFileName(job->GetFilenameFormat());
}

void BOMULPDetailWidget::SetExportEnabled(bool enabled)
{
  btnExportFile->setEnabled(enabled);
}

bool BOMULPDetailWidget::IsExportEnabled() const
{
  return btnExportFile->isEnabled();
}

void BOMULPDetailWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  const QString format = job ? job->GetOutputFormat().toLower() : QString();
  const QString extension =
      format == QLatin1String("html") || format == QLatin1String("csv") ? format : QStringLiteral("txt");
  leFilenameResolution->setText(FileNameSolved + QLatin1Char('.') + extension);
}

#include "cam_ui/UI/excellondetailswidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"

#include <QFormLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

namespace ExcellonPane {
constexpr const char* formName = "ExcellonDetailsWidget";

// A layer of the span: a whole number from 1 to 16, else none.
unsigned int Layer(const QJsonValue& value)
{
  const int layer = value.toInt();
  return value.isDouble() && layer >= 1 && layer <= 16 ? static_cast<unsigned int>(layer) : 0;
}
} // namespace ExcellonPane

ExcellonDetailsWidget::ExcellonDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace CamDetailPaneForm;
  const char* form = ExcellonPane::formName;
  QFormLayout* rows = AddRows(this, form);
  leName = AddLine(rows, form, "Name: ", "leName");
  leFilename = AddLine(rows, form, "Excellon Filename:", "leFilename");
  leLayers = AddLine(rows, form, "Include drills spanning Kelvo layers:", "leLayers");
  leFilePathResolution = AddLine(rows, form, "Resolved file path:", "leFilePathResolution");
  for (QLineEdit* line : {leName, leFilename, leLayers, leFilePathResolution})
    line->setReadOnly(true);
  btnExportFile = AddExportButton(this, form);
  connect(btnExportFile, &QPushButton::clicked, this, &ExcellonDetailsWidget::RequestProcessJobDetails);
}

QString ExcellonDetailsWidget::DefaultJson()
{
  return QStringLiteral(
      "{\"name\": \"Excellon\",\"filename_format\": \"%DRILLPREFIX/drills_%FROM_%TO.xln\",\"type\": "
      "\"excellon\",\"layers\": {\"from\": 1,\"to\": 16},\"drills\": {\"VIA\": true,\"NPTH\": true,\"PTH\": "
      "true}}");
}

void ExcellonDetailsWidget::SetJob(Job* item)
{
  job = dynamic_cast<TWIExcellonJobDetail*>(item);
}

void ExcellonDetailsWidget::LoadFromJob()
{
  ClearFields();
  if (!job)
    return;
  const QJsonObject output = job->GetJson();
  const QJsonObject span = output.value(QLatin1String("layers")).toObject();
  fromLayer = ExcellonPane::Layer(span.value(QLatin1String("from")));
  toLayer = ExcellonPane::Layer(span.value(QLatin1String("to")));
  leName->setText(output.value(QLatin1String("name")).toString());
  leFilename->setText(output.value(QLatin1String("filename_format")).toString());
  if (fromLayer && toLayer)
    leLayers->setText(QStringLiteral("%1 - %2").arg(fromLayer).arg(toLayer));
  btnExportFile->setEnabled(true);
  emit RequestParseFileName(leFilename->text());
}

void ExcellonDetailsWidget::ClearJob()
{
  ClearFields();
  job = nullptr;
}

void ExcellonDetailsWidget::ClearFields()
{
  fromLayer = toLayer = 0;
  for (QLineEdit* line : {leName, leFilename, leLayers, leFilePathResolution})
    line->clear();
  btnExportFile->setEnabled(false);
}

void ExcellonDetailsWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  leFilePathResolution->setText(FileNameSolved);
}

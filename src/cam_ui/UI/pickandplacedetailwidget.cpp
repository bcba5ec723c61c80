#include "cam_ui/UI/pickandplacedetailwidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/treewidgetitem/detail/twipickandplacejobdetail.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace PickAndPlacePane {
constexpr const char* formName = "PickAndPlaceDetailWidget";
}

PickAndPlaceDetailWidget::PickAndPlaceDetailWidget(QWidget* parent) : QWidget(parent)
{
  using namespace CamDetailPaneForm;
  const char* form = PickAndPlacePane::formName;
  QFormLayout* rows = AddRows(this, form);
  leName = AddLine(rows, form, "Name", "leName");
  leFilename = AddLine(rows, form, "Filename Format", "leFilename");
  leFrontFilename = AddLine(rows, form, "Front Filename", "leFrontFilename");
  leBackFilename = AddLine(rows, form, "Back Filename ", "leBackFilename");
  for (QLineEdit* line : {leName, leFilename, leFrontFilename, leBackFilename})
    line->setReadOnly(true);
  btnExportFile = AddExportButton(this, form);
  connect(btnExportFile, &QPushButton::clicked, this, &PickAndPlaceDetailWidget::RequestProcessJobDetails);
}

QString PickAndPlaceDetailWidget::DefaultJson()
{
  return QStringLiteral("{\"name\" : \"Pick and Place\",\"type\" : \"pick_and_place\",\"output_format\" : "
                        "\"txt\",\"filename_format\" : \"%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE\"}");
}

void PickAndPlaceDetailWidget::SetJob(Job* item)
{
  job = dynamic_cast<TWIPickAndPlaceJobDetail*>(item);
  LoadFromJob();
}

void PickAndPlaceDetailWidget::LoadFromJob()
{
  ClearFields();
  if (!job)
    return;
  btnExportFile->setEnabled(true);
  leName->setText(job->GetName());
  leFilename->setText(job->GetFilenameFormat());
  emit RequestParseFileName(job->GetFilenameFormat());
}

void PickAndPlaceDetailWidget::ClearJob()
{
  job = nullptr;
  ClearFields();
}

void PickAndPlaceDetailWidget::ClearFields()
{
  for (QLineEdit* line : {leName, leFilename, leFrontFilename, leBackFilename})
    line->clear();
  btnExportFile->setEnabled(false);
}

void PickAndPlaceDetailWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  const bool csv = job && job->GetOutputFormat().toLower() == QLatin1String("csv");
  const QString base = FileNameSolved + (csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
  leFrontFilename->setText(QString(base).replace(QLatin1String("%BOARDSIDE"), QLatin1String("front")));
  leBackFilename->setText(QString(base).replace(QLatin1String("%BOARDSIDE"), QLatin1String("back")));
}

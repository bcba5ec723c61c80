#include "cam_ui/UI/detailpaneform.h"

#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"
#include "kelvoassert.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace CamDetailPaneForm {

QFormLayout* AddRows(QWidget* pane, const char* formName)
{
  pane->setObjectName(QLatin1String(formName));
  auto* outer = new QVBoxLayout(pane);
  outer->setObjectName(QStringLiteral("verticalLayout"));
  auto* rows = new QFormLayout;
  rows->setObjectName(QStringLiteral("formLayout"));
  rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  outer->addLayout(rows);
  outer->addStretch();
  return rows;
}

QLineEdit* AddLine(QFormLayout* rows, const char* context, const char* label, const char* objectName)
{
  auto* line = new QLineEdit(rows->parentWidget());
  line->setObjectName(QLatin1String(objectName));
  rows->addRow(Translate(context, label), line);
  return line;
}

QCheckBox* AddCheck(QFormLayout* rows, const char* context, const char* text, const char* objectName)
{
  auto* check = new QCheckBox(Translate(context, text), rows->parentWidget());
  check->setObjectName(QLatin1String(objectName));
  rows->addRow(QString(), check);
  return check;
}

QPushButton* AddExportButton(QWidget* pane, const char* context, const char* text)
{
  auto* button = new QPushButton(Translate(context, text), pane);
  button->setObjectName(QStringLiteral("btnExportFile"));
  button->setEnabled(false);
  auto* row = new QHBoxLayout;
  row->setObjectName(QStringLiteral("hLayoutExport"));
  row->addStretch();
  row->addWidget(button);
  static_cast<QVBoxLayout*>(pane->layout())->addLayout(row);
  return button;
}

} // namespace CamDetailPaneForm

CamGroupHeaderPane::CamGroupHeaderPane(QWidget* parent, const char* formName, const char* prefixLabel,
                                       bool loadWhenSet)
    : QWidget(parent), loadWhenSet(loadWhenSet)
{
  rows = CamDetailPaneForm::AddRows(this, formName);
  leFilePrefix = CamDetailPaneForm::AddLine(rows, formName, prefixLabel, "leFilePrefix");
  leFilePrefix->setReadOnly(true);
}

void CamGroupHeaderPane::SetJob(Job* item)
{
  group = dynamic_cast<JsonJobContainer*>(item);
  if (loadWhenSet)
    LoadFromJob();
}

void CamGroupHeaderPane::LoadFromJob()
{
  if (group)
    leFilePrefix->setText(group->GetFilenamePrefix());
}

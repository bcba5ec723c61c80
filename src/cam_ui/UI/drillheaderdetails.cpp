#include "cam_ui/UI/drillheaderdetails.h"

#include "kelvoassert.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

DrillHeaderDetails::DrillHeaderDetails(QWidget* parent)
    : CamGroupHeaderPane(parent, "DrillHeaderDetails", "Drill prefix:", false)
{
  widgetWarning = new QWidget(this);
  widgetWarning->setObjectName(QStringLiteral("widgetWarning"));
  auto* row = new QHBoxLayout(widgetWarning);
  auto* icon = new QLabel(widgetWarning);
  icon->setPixmap(QIcon(QStringLiteral(":/cam/icons/Warning.svg")).pixmap(15, 15));
  auto* text =
      new QLabel(TR("<p>Drill configuration does not include board stackup specified in DRC Layers.</p>"
                    "<p>Tip: Right click and select <b>Generate Excellon outputs based on PCB stackup</b> "
                    "to fix this issue.</p>"),
                 widgetWarning);
  text->setObjectName(QStringLiteral("lblWarning"));
  text->setWordWrap(true);
  row->addWidget(icon);
  row->addWidget(text, 1);
  rows->addRow(widgetWarning);
  widgetWarning->hide();
}

void DrillHeaderDetails::ShowStackupWarning(bool show)
{
  widgetWarning->setVisible(show);
}

bool DrillHeaderDetails::IsStackupWarningShown() const
{
  return !widgetWarning->isHidden();
}

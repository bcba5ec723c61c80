/*
 * Embeds one borrowed widget in a margin-free layout and tracks it through a guarded pointer, so
 * replacing, showing or hiding it does nothing to a widget that is already gone.
 */
#include "cam_ui/UI/joboldcamdetailwidget.h"

#include <QLayout>
#include <QMetaObject>
#include <QVBoxLayout>

JobOldCamDetailWidget::JobOldCamDetailWidget(QWidget* parent) : QWidget(parent)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("joboldcamjobdetail"));
  outerLayout = new QVBoxLayout(this);
  outerLayout->setObjectName(QStringLiteral("verticalLayout_2"));
  outerLayout->setSizeConstraint(QLayout::SetMinimumSize);
  outerLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout = new QVBoxLayout;
  contentLayout->setObjectName(QStringLiteral("OldCamWidgetContainer"));
  contentLayout->setSizeConstraint(QLayout::SetMinimumSize);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  outerLayout->addLayout(contentLayout);
  QMetaObject::connectSlotsByName(this);
}

// Must detach here: the QWidget destructor that runs next deletes all remaining children.
JobOldCamDetailWidget::~JobOldCamDetailWidget()
{
  if (content)
    content->setParent(nullptr);
}

void JobOldCamDetailWidget::SetContentWidget(QWidget* widget)
{
  if (content)
    contentLayout->removeWidget(content);
  content = widget;
  if (!widget)
    return;
  widget->setParent(this);
  contentLayout->addWidget(widget, 0, Qt::Alignment());
  // Changing a widget's parent hides it, so it has to be shown again explicitly.
  widget->show();
}

void JobOldCamDetailWidget::ShowContent()
{
  if (content)
    content->show();
}

void JobOldCamDetailWidget::HideContent()
{
  if (content)
    content->hide();
}

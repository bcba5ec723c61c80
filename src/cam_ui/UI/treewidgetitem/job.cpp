#include "cam_ui/UI/treewidgetitem/job.h"

#include "cam_ui/parser/ioutputparser.h"

#include <QIcon>
#include <QLabel>
#include <QTreeWidget>

Job::Job(int type, QTreeWidget* view) : QTreeWidgetItem(view, type) {}

Job::Job(int type, QTreeWidgetItem* parent) : QTreeWidgetItem(parent, type) {}

bool Job::GetRotate() const
{
  return false;
}

bool Job::GetMirror() const
{
  return false;
}

bool Job::GetUpsideDown() const
{
  return false;
}

bool Job::IsPositivePolarity() const
{
  return true;
}

std::unique_ptr<JSONParser::IOutputParser> Job::CreateParser() const
{
  return nullptr;
}

void Job::SetIconWidget(const QIcon& icon, int size)
{
  QTreeWidget* view = treeWidget();
  // Outside a view there is nobody to show or own the label.
  if (!view)
    return;
  QLabel* label = new QLabel;
  label->setObjectName(QStringLiteral("TWIIconLabel"));
  // The label lies over the item's name: under the program's style sheet, which gives
  // every widget a background, an opaque label would hide the name.
  label->setStyleSheet(QStringLiteral("background: transparent;"));
  label->setPixmap(icon.pixmap(size, size, QIcon::Normal, QIcon::Off));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  view->setItemWidget(this, 0, label);
}

void Job::SetErrors(const QStringList& messages)
{
  if (messages.isEmpty()) {
    setToolTip(0, QString());
    ClearIconWidget();
    return;
  }
  SetIconWidget(QIcon(CamWarningIconPath()), 15);
  setToolTip(0, messages.join(QLatin1Char('\n')));
}

void Job::ClearIconWidget()
{
  if (QTreeWidget* view = treeWidget()) {
    // Empty, and transparent as the icon's label is: it lies over the name.
    QLabel* label = new QLabel;
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setItemWidget(this, 0, label);
  }
}

JobContainer::JobContainer(int type, QTreeWidget* view) : Job(type, view) {}

QString CamSourceSetupIconPath()
{
  return QStringLiteral(":cam/icons/SimSourceSetupGry.svg");
}

QString CamWarningIconPath()
{
  return QStringLiteral(":cam/icons/Warning.svg");
}

QString CamUpdateIconPath()
{
  return QStringLiteral(":cam/icons/Update.png");
}

/*
 * Gives the automatic drill output its name and file-name template on top of the offsets and flags
 * of the base class. Values live in the JSON; the item shows the name.
 */
#include "cam_ui/UI/treewidgetitem/detail/twiautoexcellonjobdetail.h"

TWIAutoExcellonJobDetail::TWIAutoExcellonJobDetail(const QJsonObject& output, QTreeWidgetItem* container)
    : AdvancedOptionsJobDetail(CamItemAutoExcellonDetail, output, container)
{
  UpdateText();
}

QString TWIAutoExcellonJobDetail::GetName() const
{
  return StringValue(QStringLiteral("name"));
}

void TWIAutoExcellonJobDetail::SetName(const QString& name)
{
  SetValue(QStringLiteral("name"), name);
  UpdateText();
}

QString TWIAutoExcellonJobDetail::GetFilenameFormat() const
{
  return StringValue(QStringLiteral("filename_format"));
}

// No UpdateText is needed, since the template is not part of the text.
void TWIAutoExcellonJobDetail::SetFilenameFormat(const QString& format)
{
  SetValue(QStringLiteral("filename_format"), format);
}

QString TWIAutoExcellonJobDetail::Text() const
{
  return QStringLiteral("%1").arg(GetName());
}

/*
 * Answers the control panel pages' reads of program facts from build information and a JSON
 * resource, keeping no state of its own.
 */
#include "controlpanelapiinterface.h"

#include "application/version.h"

#include <QFile>
#include <QIODevice>
#include <QJsonDocument>

cControlPanelAPIInterface::cControlPanelAPIInterface(QObject* parent) : cWebAPIInterfaceBasic(parent) {}

QString cControlPanelAPIInterface::GetVersion() const
{
  return GetVersionString();
}

QDateTime cControlPanelAPIInterface::GetReleaseDate() const
{
  return GetBuildDateTime();
}

QJsonObject cControlPanelAPIInterface::GetReleaseNotes() const
{
  QFile file(QStringLiteral(":/resources/release-notes.json"));
  if (!file.open(QIODevice::ReadOnly))
    return QJsonObject();
  // Text that fails to parse yields a null document, whose object() is empty.
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The object that the control panel's own pages (the About page, the start page) read
// the program's facts from on their web channel, under the name "KelvoApi".
#pragma once

#include "webapi/webapiinterface.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class cControlPanelAPIInterface : public cWebAPIInterfaceBasic {
  Q_OBJECT
  Q_PROPERTY(QString Version READ GetVersion CONSTANT)
  Q_PROPERTY(QDateTime ReleaseDate READ GetReleaseDate NOTIFY Changed)
  Q_PROPERTY(QJsonObject ReleaseNotes READ GetReleaseNotes CONSTANT)
public:
  explicit cControlPanelAPIInterface(QObject* parent = nullptr);

  QString GetVersion() const;
  // The program's build date and time.
  QDateTime GetReleaseDate() const;
  // The notices of the program's release-notes resource ("license" and "notes"), read
  // anew each time; an empty object when it cannot be read or is no JSON object.
  QJsonObject GetReleaseNotes() const;

signals:
  void Changed();
};

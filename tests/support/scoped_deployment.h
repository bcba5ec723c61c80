// Points services of the deployment table at addresses of a test's own for one scope:
// every slot of each named service (so any selected environment reaches it), the rest
// of the table as it was. The table in force before comes back at the end.
#pragma once

#include "webapi/endpoints.h"

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <initializer_list>

class cScopedDeployment {
public:
  cScopedDeployment(std::initializer_list<QPair<QString, QString>> services) : previous(GetDeploymentTable())
  {
    QJsonObject table = previous;
    for (const auto& service : services) {
      QJsonObject places = table.value(service.first).toObject();
      QStringList names = places.keys();
      if (!names.contains(QStringLiteral("production")))
        names << QStringLiteral("production");
      for (const QString& slot : names)
        places.insert(slot, service.second);
      table.insert(service.first, places);
    }
    SetDeploymentTable(table);
  }
  ~cScopedDeployment() { SetDeploymentTable(previous); }
  cScopedDeployment(const cScopedDeployment&) = delete;
  cScopedDeployment& operator=(const cScopedDeployment&) = delete;

private:
  QJsonObject previous;
};

// Scope helpers for tests that change the process environment or working folder.
#pragma once

#include "webapi/webapiengine.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <QDir>
#include <QString>

// Sets (or, with a null value, removes) an environment variable for one scope.
class cScopedEnvironment {
public:
  cScopedEnvironment(const char* name, const QString& value)
      : name(name), had(qEnvironmentVariableIsSet(name)), old(qgetenv(name))
  {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value.toLocal8Bit());
    ForgetIfBackEnd();
  }
  ~cScopedEnvironment()
  {
    if (had)
      qputenv(name, old);
    else
      qunsetenv(name);
    ForgetIfBackEnd();
  }
  cScopedEnvironment(const cScopedEnvironment&) = delete;
  cScopedEnvironment& operator=(const cScopedEnvironment&) = delete;

private:
  // The program reads its back end's name once; a test that changes it starts afresh.
  void ForgetIfBackEnd() const
  {
    if (std::strcmp(name, "KELVODEVENVIRONMENT") == 0)
      ForgetDevEnvironment();
    else if (std::strcmp(name, "KELVO_ZUNT_URL") == 0)
      ForgetEndpoints();
  }

  const char* name;
  bool had;
  QByteArray old;
};

// Runs a scope in another working folder.
class cScopedWorkingFolder {
public:
  explicit cScopedWorkingFolder(const QString& folder) : old(QDir::currentPath()) { QDir::setCurrent(folder); }
  ~cScopedWorkingFolder() { QDir::setCurrent(old); }
  cScopedWorkingFolder(const cScopedWorkingFolder&) = delete;
  cScopedWorkingFolder& operator=(const cScopedWorkingFolder&) = delete;

private:
  QString old;
};

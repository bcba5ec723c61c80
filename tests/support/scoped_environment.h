// Scope helpers for tests that change the process environment or working folder.
#pragma once

#include <QByteArray>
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
  }
  ~cScopedEnvironment()
  {
    if (had)
      qputenv(name, old);
    else
      qunsetenv(name);
  }
  cScopedEnvironment(const cScopedEnvironment&) = delete;
  cScopedEnvironment& operator=(const cScopedEnvironment&) = delete;

private:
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

// Sets (or, with a null value, removes) a value of the main settings store for one
// scope and puts the old state back.
#pragma once

#include "kelvorc.h"

#include <QString>

class cScopedSetting {
public:
  cScopedSetting(const QString& key, const QString& value) : key(key), had(KelvoRc.Contains(key))
  {
    if (had)
      old = KelvoRc.GetString(key);
    KelvoRc.Set(key, value);
  }
  cScopedSetting(const char* key, const char* value)
      : cScopedSetting(QString::fromLatin1(key), value ? QString::fromLatin1(value) : QString())
  {
  }
  ~cScopedSetting() { KelvoRc.Set(key, had ? old : QString()); }
  cScopedSetting(const cScopedSetting&) = delete;
  cScopedSetting& operator=(const cScopedSetting&) = delete;

private:
  QString key;
  bool had;
  QString old;
};

// Every settings key under some prefixes put aside for one scope: windows built inside
// it start without them, and what they stored there goes when it ends.
#pragma once

#include "kelvorc.h"

#include <QMap>
#include <QString>
#include <QStringList>

class cScopedPrefixes
{
public:
  explicit cScopedPrefixes(const QStringList& prefixes) : prefixes(prefixes)
  {
    for (const QString& prefix : prefixes) {
      for (const QString& rest : KelvoRc.GetList(prefix))
        saved.insert(prefix + rest, KelvoRc.GetString(prefix + rest));
      KelvoRc.RemoveWithPrefix(prefix);
    }
  }
  ~cScopedPrefixes()
  {
    for (const QString& prefix : prefixes)
      KelvoRc.RemoveWithPrefix(prefix);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
      KelvoRc.Set(it.key(), it.value());
  }
  cScopedPrefixes(const cScopedPrefixes&) = delete;
  cScopedPrefixes& operator=(const cScopedPrefixes&) = delete;

  // The stored keys under prefix with their values, "key=value", in key order.
  static QStringList Stored(const QString& prefix)
  {
    QStringList pairs;
    for (const QString& rest : KelvoRc.GetList(prefix))
      pairs << rest + QLatin1Char('=') + KelvoRc.GetString(prefix + rest);
    return pairs;
  }

private:
  QStringList prefixes;
  QMap<QString, QString> saved;
};

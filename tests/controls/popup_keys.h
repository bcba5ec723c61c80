// The stored entries of every command popup put aside for one scope: windows built
// inside it start from an empty store, and what they stored goes when it ends.
#pragma once

#include "kelvorc.h"

#include <QMap>
#include <QString>
#include <QStringList>

class cScopedPopupKeys
{
public:
  cScopedPopupKeys()
  {
    for (const QString& prefix : Prefixes()) {
      for (const QString& rest : KelvoRc.GetList(prefix))
        saved.insert(prefix + rest, KelvoRc.GetString(prefix + rest));
      KelvoRc.RemoveWithPrefix(prefix);
    }
  }
  ~cScopedPopupKeys()
  {
    for (const QString& prefix : Prefixes())
      KelvoRc.RemoveWithPrefix(prefix);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
      KelvoRc.Set(it.key(), it.value());
  }
  cScopedPopupKeys(const cScopedPopupKeys&) = delete;
  cScopedPopupKeys& operator=(const cScopedPopupKeys&) = delete;

  // The endings of the stored keys of one popup, such as ".1".
  static QStringList Stored(const QString& popupKey) { return KelvoRc.GetList(popupKey); }

private:
  static QStringList Prefixes()
  {
    return {QStringLiteral("Brd.CommandPopup"), QStringLiteral("Sch.CommandPopup"),
            QStringLiteral("Lbr.CommandPopup")};
  }
  QMap<QString, QString> saved;
};

#include "model/o_board.h"

#include <QSet>

QString oBoard::MakeUniqueName(const oAny* object, const QString& proposed) const
{
  QSet<QString> used;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (child != object && child->ToSignal())
      used.insert(child->GetName().toUpper());
  if (!proposed.isEmpty() && !used.contains(proposed.toUpper()))
    return proposed;
  const QString prefix = proposed.isEmpty() ? QStringLiteral("S$") : proposed + QLatin1Char('$');
  for (int n = 1;; ++n) {
    const QString name = prefix + QString::number(n);
    if (!used.contains(name.toUpper()))
      return name;
  }
}

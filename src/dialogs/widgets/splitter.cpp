#include "dialogs/widgets/splitter.h"

#include "kelvorc.h"

#include <QEvent>
#include <QStringList>

cSplitter::cSplitter(Qt::Orientation orientation, QWidget* parent, const QString& name)
    : QSplitter(orientation, parent)
{
  setObjectName(name);
  setOpaqueResize(true);
  setChildrenCollapsible(false);
}

cSplitter::~cSplitter()
{
  QStringList sizes;
  for (int size : QSplitter::sizes())
    sizes.append(QString::number(size));
  if (polished && !sizes.isEmpty())
    KelvoRc.Set(GetSizesKey(), sizes.join(QLatin1Char(' ')));
}

QString cSplitter::GetSizesKey() const
{
  return objectName() + QStringLiteral(".Sizes");
}

bool cSplitter::event(QEvent* event)
{
  if (event->type() == QEvent::Polish && !polished) {
    polished = true;
    for (int i = 0; i < count(); ++i) {
      QWidget* child = widget(i);
      if (child->minimumWidth() == 0 && child->minimumHeight() == 0)
        child->setMinimumSize(20, 20);
    }
    QList<int> sizes;
    for (const QString& part : KelvoRc.GetString(GetSizesKey()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      sizes.append(part.toInt());
    if (sizes.size() == count())
      setSizes(sizes);
  }
  return QSplitter::event(event);
}

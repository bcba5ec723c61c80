#include "dialogs/widgets/splitter.h"

#include "kelvorc.h"

#include <QEvent>
#include <QStringList>

cSplitter::cSplitter(QWidget* parent) : QSplitter(parent)
{
  setOpaqueResize(true);
  setChildrenCollapsible(false);
}

cSplitter::cSplitter(Qt::Orientation orientation, QWidget* parent, const QString& name)
    : QSplitter(orientation, parent), name(name)
{
  setObjectName(name);
  setOpaqueResize(true);
  setChildrenCollapsible(false);
}

cSplitter::~cSplitter()
{
  if (name.isEmpty())
    return;
  const bool withStates = !stateSizes.empty();
  if (!withStates)
    currentState = 0;
  SaveState(-1);
  QString value;
  for (const auto& state : stateSizes) {
    QString group;
    bool anySize = false;
    for (int size : state.second) {
      group += QString::number(size) + QLatin1Char(' ');
      anySize = anySize || size != 0;
    }
    if (!anySize)
      continue;
    if (withStates)
      value += QLatin1Char('#') + QString::number(state.first) + QLatin1Char(' ');
    value += group;
  }
  if (!value.isEmpty()) {
    value.chop(1);
    KelvoRc.Set(GetSizesKey(), value);
  }
}

QString cSplitter::GetSizesKey() const
{
  return name + QStringLiteral(".Sizes");
}

void cSplitter::SaveState(int NewState)
{
  if (currentState >= 0)
    stateSizes[currentState] = sizes();
  currentState = NewState;
  if (NewState < 0)
    return;
  const auto stored = stateSizes.find(NewState);
  if (stored != stateSizes.end())
    setSizes(stored->second);
}

bool cSplitter::event(QEvent* event)
{
  if (event->type() == QEvent::Polish && !polished) {
    polished = true;
    Restore();
  }
  return QSplitter::event(event);
}

void cSplitter::Restore()
{
  if (!childrenCollapsible())
    for (int i = 0; i < count(); ++i) {
      QWidget* child = widget(i);
      const QSize hint = child->minimumSizeHint();
      if (hint.width() < 1)
        child->setMinimumWidth(20);
      if (hint.height() < 1)
        child->setMinimumHeight(20);
    }
  if (name.isEmpty())
    return;
  const QString value = KelvoRc.GetString(GetSizesKey(), QString());
  if (value.isEmpty())
    return;
  int pendingState = -1;
  QList<int> pending;
  bool anySize = false;
  bool grouped = false;
  const auto keep = [&]() {
    if (pendingState >= 0 && anySize)
      stateSizes[pendingState] = pending;
  };
  for (const QString& token : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (token.startsWith(QLatin1Char('#'))) {
      keep();
      grouped = true;
      pendingState = token.mid(1).toInt();
      pending.clear();
      anySize = false;
    } else {
      pending.append(token.toInt());
      anySize = anySize || pending.last() != 0;
    }
  }
  keep();
  if (currentState == -1) {
    if (!grouped)
      setSizes(pending);
  } else {
    const auto stored = stateSizes.find(currentState);
    if (stored != stateSizes.end())
      setSizes(stored->second);
  }
}

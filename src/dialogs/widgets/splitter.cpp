/*
 * Keeps a named splitter's pane sizes in KelvoRc between runs, with a separate set for each state
 * if the owner uses SaveState. The first Polish event reads them, and they wait in deferredSizes
 * until the panes are ready; the destructor writes them back. A splitter without a name stores
 * nothing.
 */
#include "dialogs/widgets/splitter.h"

#include "kelvorc.h"

#include <QChildEvent>
#include <QEvent>
#include <QTimer>
#include <QStringList>

#include <algorithm>
#include <cstdint>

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
  // Decided before SaveState(-1) adds an entry. Without recorded states the value is a plain list,
  // "200 300"; with them each group is led by its number, "#0 200 300 #1 150 350".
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
    // Groups of zeros only are left out; if none remains, the entry stored earlier is kept.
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

void cSplitter::SetLeastRestoredShare(int index, int percent)
{
  leastIndex = index;
  leastPercent = percent;
}

bool cSplitter::MayRestore(const QList<int>& stored) const
{
  // An index outside the stored list, such as a negative one, means no rule.
  if (leastIndex < 0 || leastIndex >= stored.size())
    return true;
  int64_t whole = 0;
  for (int size : stored)
    whole += std::max(size, 0);
  // With index 1 and 20 percent, 900 and 100 are refused (10000 < 20000), while 750 and 250 pass
  // (25000 >= 20000). The 64-bit products cannot overflow.
  return whole > 0 && int64_t(std::max(stored[leastIndex], 0)) * 100 >= whole * leastPercent;
}

void cSplitter::SaveState(int NewState)
{
  // The sizes belong to the state being left, so they are recorded before the switch. A negative
  // NewState only records.
  if (currentState >= 0)
    stateSizes[currentState] = sizes();
  currentState = NewState;
  if (NewState < 0)
    return;
  const auto stored = stateSizes.find(NewState);
  if (stored != stateSizes.end() && MayRestore(stored->second))
    setSizes(stored->second);
}

void cSplitter::SetRestoreWhenShown(bool on)
{
  restoreWhenShown = on;
}

void cSplitter::ApplyStoredSizes(const QList<int>& stored)
{
  deferredSizes = stored;
  TryDeferredSizes();
}

void cSplitter::TryDeferredSizes()
{
  if (deferredSizes.isEmpty())
    return;
  // Sizes given before the panes are there, or while one is hidden, would be lost:
  // they wait until every pane is there and shows.
  bool ready = count() >= deferredSizes.size();
  if (ready && restoreWhenShown)
    for (int i = 0; i < count(); ++i)
      ready = ready && !widget(i)->isHidden();
  if (!ready)
    return;
  const QList<int> stored = deferredSizes;
  // Cleared before use, so the sizes are applied or refused once and later Show events find
  // nothing waiting.
  deferredSizes.clear();
  // Judged when applied: the owner sets the rule after the splitter was polished.
  if (MayRestore(stored))
    setSizes(stored);
}

bool cSplitter::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Show && !deferredSizes.isEmpty())
    QTimer::singleShot(0, this, &cSplitter::TryDeferredSizes);
  return QSplitter::eventFilter(watched, event);
}

bool cSplitter::event(QEvent* event)
{
  if (event->type() == QEvent::ChildAdded && !deferredSizes.isEmpty())
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
      child->installEventFilter(this);
  if (event->type() == QEvent::Show && !deferredSizes.isEmpty())
    QTimer::singleShot(0, this, &cSplitter::TryDeferredSizes);
  // Restoring once keeps a later Polish event from overwriting sizes the user has dragged since.
  if (event->type() == QEvent::Polish && !polished) {
    polished = true;
    Restore();
  }
  return QSplitter::event(event);
}

void cSplitter::Restore()
{
  // Panes that cannot collapse but report no minimum would shrink to almost nothing; they get 20
  // pixels, width and height judged separately.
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
  // Stores the group just read; called at each "#" and once after the loop, as no mark follows the
  // last group. A plain list has no state number and is not stored here.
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
  // Without a current state only a plain list is applied; groups wait in stateSizes for SaveState.
  // If the owner chose a state before polishing, its group is applied now.
  if (currentState == -1) {
    if (!grouped)
      ApplyStoredSizes(pending);
  } else {
    const auto stored = stateSizes.find(currentState);
    if (stored != stateSizes.end())
      ApplyStoredSizes(stored->second);
  }
}

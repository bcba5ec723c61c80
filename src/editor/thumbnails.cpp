#include "editor/thumbnails.h"

#include <QCoreApplication>
#include <QTimer>

QSet<oSheet*>& cThumbnails::Scheduled()
{
  static QSet<oSheet*> sheets;
  return sheets;
}

QTimer& cThumbnails::UpdateTimer()
{
  static QTimer* timer = [] {
    auto* t = new QTimer(QCoreApplication::instance());
    t->setSingleShot(true);
    // No strip renders miniatures yet: the collected sheets are let go.
    QObject::connect(t, &QTimer::timeout, [] { Scheduled().clear(); });
    return t;
  }();
  return *timer;
}

void cThumbnails::ScheduleUpdate(oSheet* sheet)
{
  Scheduled().insert(sheet);
  if (QCoreApplication::instance() && !UpdateTimer().isActive())
    UpdateTimer().start(1000);
}

void cThumbnails::ForgetSheet(oSheet* sheet)
{
  Scheduled().remove(sheet);
}

const QSet<oSheet*>& cThumbnails::GetScheduledSheets()
{
  return Scheduled();
}

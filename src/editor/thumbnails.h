// The strip of sheet miniatures of a schematic editor. Sheets that change are
// collected and rendered again once, a second after the first change of a burst.
#pragma once

#include <QSet>

class QTimer;
class oSheet;

class cThumbnails
{
public:
  // Called by a sheet whenever it reports a change of itself.
  static void ScheduleUpdate(oSheet* sheet);
  // A sheet that goes is not rendered any more.
  static void ForgetSheet(oSheet* sheet);
  static const QSet<oSheet*>& GetScheduledSheets();

private:
  static QSet<oSheet*>& Scheduled();
  static QTimer& UpdateTimer();
};

/*
 * Keeps the running counts of an autorouter job: one job-wide record plus a linked list of pass
 * records, the newest being the current one. InitStatistics makes the record, CountConnections
 * fills in the totals of the layout, and BeginPass then opens or continues a pass. The routing
 * events change the counts under the job mutex and end in UpdateProgress, which turns them into
 * the progress value and the activity line. The same data can be saved and loaded in binary form
 * or written as a text report with one column for each pass. Pass time only grows when
 * AccumulatePassTime is called, so that call has to come before the next BeginPass restarts the
 * clock.
 */
#include "autorouter/arstat.h"

#include "autorouter/armain.h"
#include "autorouter/arstruct.h"
#include "files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int64_t SystemClock() { return QDateTime::currentSecsSinceEpoch(); }

// Source of all times taken here, in whole seconds; SetStatisticsClock can replace it, and a null
// clock there brings the system clock back.
tStatisticsClock g_clock = SystemClock;

// Zeroed memory matters: the empty name marks a record not yet used by a pass, and the null link
// ends the list. Null when memory runs out.
tPassDataRec* NewPassRecord() { return static_cast<tPassDataRec*>(std::calloc(1, sizeof(tPassDataRec))); }

void FreePassRecords(tPassDataRec* record)
{
  while (record) {
    // The link has to be read before the record that holds it is freed.
    tPassDataRec* next = record->next;
    std::free(record);
    record = next;
  }
}

// Takes the pointer by reference and nulls it, so the owner is left without a dangling pointer;
// null is accepted.
void FreeRecord(tArStatistics*& statistics)
{
  if (!statistics)
    return;
  FreePassRecords(statistics->first);
  std::free(statistics);
  statistics = nullptr;
}

// The current pass record, or null without statistics.
tPassDataRec* CurrentPass(const cAutoMain& job) { return job.statistics ? job.statistics->current : nullptr; }

// The pass counters are 16 bits wide, so the sum is made in int and held at the limit instead of
// wrapping: 3 lowered by 5 gives 0, and 65535 raised by 1 stays 65535.
uint16_t Lowered(uint16_t value, int by) { return uint16_t(std::max(0, int(value) - by)); }
uint16_t Raised(uint16_t value, int by) { return uint16_t(std::max(0, std::min(0xFFFF, int(value) + by))); }

// An event on the statistics under the job mutex, then the progress line.
template <class Change>
void Event(cAutoMain& job, Change change)
{
  // The lock spans both the change and the progress line, so the line shows the counts just as
  // this event left them. Without statistics or a current pass the event is dropped and no line is
  // sent.
  QMutexLocker lock(job.Mutex());
  if (!job.statistics || !job.statistics->current)
    return;
  change(*job.statistics, *job.statistics->current);
  UpdateProgress(job);
}

// Reads at most 11 characters, the length BeginPass stores, and so needs no terminator within
// them.
QString PassName(const tPassDataRec& pass) { return QString::fromLatin1(pass.name, int(qstrnlen(pass.name, 11))); }

void Append(QByteArray& out, const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
void Append(QByteArray& out, const char* format, ...)
{
  char buffer[512];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf returns the length the full text would have had, not what fitted. A text of 600
  // characters therefore has to be cut to the 511 that are in the buffer.
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
  va_end(arguments);
  if (n > 0)
    out.append(buffer, std::min(n, int(sizeof(buffer)) - 1));
}

QByteArray TimeAndDate(int64_t seconds)
{
  const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
  return QStringLiteral("%1 (%2)")
      .arg(time.time().toString(QStringLiteral("hh:mm:ss")), QLocale::system().toString(time.date(), QLocale::ShortFormat))
      .toLocal8Bit();
}

QByteArray RowLabel(const char* label)
{
  // Pads the label so that the colon stands in column 19 and the pass columns line up; a label of
  // 18 or more characters just gets its colon after a space.
  QByteArray text(label);
  if (text.size() >= 18)
    return text + " :";
  return text.leftJustified(18, ' ') + ':';
}

} // namespace

void SetStatisticsClock(tStatisticsClock clock) { g_clock = clock ? clock : SystemClock; }

int64_t StatisticsNow() { return g_clock(); }

// ---------------------------------------------------------------------------------
// Set-up and storage

bool InitStatistics(cAutoMain& job, bool noProgress)
{
  QMutexLocker lock(job.Mutex());
  job.noProgress = noProgress;
  // The old record goes first and the pointer becomes null, so a failed allocation below leaves
  // the job without statistics, not with the old ones.
  FreeRecord(job.statistics);
  auto* statistics = static_cast<tArStatistics*>(std::calloc(1, sizeof(tArStatistics)));
  tPassDataRec* first = NewPassRecord();
  if (!statistics || !first) {
    std::free(statistics);
    std::free(first);
    return false;
  }
  // The first pass record exists before any pass has begun; its empty name makes BeginPass fill it
  // instead of adding another.
  statistics->first = statistics->current = first;
  // An inverted range stands for no bonus seen yet; the report leaves out its bonus line while the
  // low end is still 127.
  statistics->bonusLow = 127;
  statistics->bonusHigh = -128;
  job.statistics = statistics;
  return true;
}

void CountConnections(cAutoMain& job, const tLayout& layout)
{
  QMutexLocker lock(job.Mutex());
  tArStatistics* s = job.statistics;
  if (!s)
    return;
  // The counts below are added to what the record holds, so this belongs once after
  // InitStatistics; a second call would double them.
  s->layers = uint32_t(job.LastRouterLayer()) + 1;
  s->routingGrid = job.GetPasses().empty() ? 0.0 : job.GetPasses().front().RoutingGrid;
  for (const tSignal* signal = layout.signalList; signal; signal = signal->next) {
    ++s->signalCount;
    for (const tSegment* segment = signal->segments; segment; segment = segment->next) {
      int contacts = 0;
      for (const tVia* via = segment->vias; via; via = via->next)
        ++s->predefinedVias;
      for (const tPad* pad = segment->pads; pad; pad = pad->next)
        ++contacts;
      for (const tSmd* smd = segment->smds; smd; smd = smd->next)
        ++contacts;
      // The contacts a segment already joins are connections made before the job.
      if (contacts > 1) {
        s->connections += uint32_t(contacts - 1);
        s->predefinedConnections += uint32_t(contacts - 1);
      }
      // Joining n segments takes n - 1 connections, so the first one adds none. A signal with
      // three segments of 3, 1 and 1 contacts gives 2 predefined connections plus 2 to route, 4 in
      // all.
      if (segment != signal->segments)
        ++s->connections;
    }
  }
}

void FreeStatistics(cAutoMain& job)
{
  QMutexLocker lock(job.Mutex());
  FreeRecord(job.statistics);
}

bool WriteStatistics(cAutoMain& job, cFile& file)
{
  const tArStatistics* s = job.statistics;
  if (!s)
    return true;
  // The links go as marks (1: records follow), never as addresses: a reader only tests
  // them for zero, and the same statistics then always give the same bytes.
  tArStatistics marked;
  // A byte copy takes the padding along, so no undefined stack bytes get into the file.
  std::memcpy(static_cast<void*>(&marked), s, sizeof(marked));
  marked.first = marked.first ? reinterpret_cast<tPassDataRec*>(uintptr_t(1)) : nullptr;
  marked.current = marked.current ? reinterpret_cast<tPassDataRec*>(uintptr_t(1)) : nullptr;
  if (!file.Write(&marked, sizeof(tArStatistics), 1))
    return false;
  for (const tPassDataRec* pass = s->first; pass; pass = pass->next) {
    tPassDataRec record;
    std::memcpy(static_cast<void*>(&record), pass, sizeof(record));
    // The mark tells ReadStatistics whether to read on: three passes are written with 1, 1 and 0.
    record.next = record.next ? reinterpret_cast<tPassDataRec*>(uintptr_t(1)) : nullptr;
    if (!file.Write(&record, sizeof(tPassDataRec), 1))
      return false;
  }
  return true;
}

bool ReadStatistics(cAutoMain& job, cFile& file)
{
  // The new record is built apart from the job and swapped in only when complete; a short or
  // failed read leaves the job's present statistics as they were.
  auto* statistics = static_cast<tArStatistics*>(std::calloc(1, sizeof(tArStatistics)));
  if (!statistics)
    return false;
  bool ok = file.Read(statistics, sizeof(tArStatistics), 1);
  // The stored list pointer says only whether pass records follow: statistics written
  // before the first pass have none.
  bool more = ok && statistics->first != nullptr;
  // The stored links are marks, not addresses, and must be cleared before FreeRecord could follow
  // them on the error path.
  statistics->first = statistics->current = nullptr;
  tPassDataRec** tail = &statistics->first;
  while (more) {
    tPassDataRec* pass = NewPassRecord();
    // A record that failed to load is not in the list yet, so FreeRecord would miss it and it is
    // freed here.
    if (!pass || !file.Read(pass, sizeof(tPassDataRec), 1)) {
      std::free(pass);
      ok = false;
      break;
    }
    // The mark is taken first and then cleared, so that the list always ends in a true null while
    // it grows.
    more = pass->next != nullptr;
    pass->next = nullptr;
    *tail = pass;
    tail = &pass->next;
    // Ends on the last pass read, where the events go on counting. With no pass records it stays
    // null, and then BeginPass returns false and the events do nothing.
    statistics->current = pass;
  }
  if (!ok) {
    FreeRecord(statistics);
    return false;
  }
  QMutexLocker lock(job.Mutex());
  FreeRecord(job.statistics);
  job.statistics = statistics;
  return true;
}

QString StatisticsFileName(const QString& boardPath, int jobNumber, bool perJob)
{
  const QFileInfo info(boardPath);
  const QString suffix = info.suffix();
  // Cuts the last suffix together with its dot: board.brd becomes board.pro, or board_03.pro for
  // job 3 with a file per job.
  const QString base = suffix.isEmpty() ? boardPath : boardPath.left(boardPath.size() - suffix.size() - 1);
  if (!perJob)
    return base + QStringLiteral(".pro");
  return base + QStringLiteral("_%1.pro").arg(jobNumber, 2, 10, QLatin1Char('0'));
}

QString FormatDuration(int64_t seconds)
{
  // From one day on the seconds are dropped to keep the text at eight characters: 3661 gives
  // 01:01:01, 90061 gives 1d 01:01.
  const int64_t days = seconds / 86400;
  const QString clock = QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("hh:mm:ss"));
  if (days == 0)
    return clock;
  return QStringLiteral("%1d ").arg(days) + clock.left(5);
}

bool WriteStatisticsFile(cAutoMain& job, const QString& boardPath, const QString& finalText, bool perJob)
{
  // The lock is held until the file is closed, so all rows come from the same state. Without
  // statistics the file just says Error, and the result still tells only whether writing worked.
  QMutexLocker lock(job.Mutex());
  cFile file(StatisticsFileName(boardPath, job.JobNumber(), perJob), "wtS");
  if (!file.stream)
    return false;
  QByteArray out("Kelvo AutoRouter Statistics:\n\n");
  const tArStatistics* s = job.statistics;
  if (!s) {
    out += "Error\n";
  } else {
    // The sum of the pass times, not end minus start: time that was not credited to a pass is left
    // out.
    int64_t elapsed = 0;
    for (const tPassDataRec* pass = s->first; pass; pass = pass->next)
      elapsed += pass->seconds;
    Append(out, "Job           : %s\n\n", boardPath.toLocal8Bit().constData());
    Append(out, "Start at      : %s\n", TimeAndDate(s->jobStart).constData());
    Append(out, "End at        : %s\n", TimeAndDate(s->jobEnd).constData());
    Append(out, "Elapsed time  : %s\n\n", FormatDuration(elapsed).toLocal8Bit().constData());
    Append(out, "Signals       : %5u   RoutingGrid: %lg mil  Layers: %u", s->signalCount, s->routingGrid / 8128,
           s->layers);
    out += "\n";
    Append(out, "Connections   : %5u   predefined:  %u ( %u Vias )\n\n", s->connections, s->predefinedConnections,
           s->predefinedVias);
    Append(out, "Router memory :   %d\n", int(s->routerMemory));
    if (s->bonusLow != 127)
      Append(out, "Bonus memory  :   %d .. %d\n", int(s->bonusLow), int(s->bonusHigh));
    out += "\n";
    if (s->stopped)
      out += "Job has been interrupted!\n\n";

    struct tRow {
      const char* prefix;
      const char* label;
    };
    // The order must match the case numbers of the switch below, with the last row falling to its
    // default. Each prefix ends the row before it.
    const tRow rows[] = {{"", "Passname"},     {"\n\n", "Time per pass"}, {"\n", "Number of Ripups"},
                         {"\n", "max. Level"}, {"\n", "max. Total"},      {"\n\n", "Routed"},
                         {"\n", "Vias"},       {"\n", "Resolution"}};
    for (size_t row = 0; row < sizeof(rows) / sizeof(rows[0]); ++row) {
      out += rows[row].prefix;
      out += RowLabel(rows[row].label);
      for (const tPassDataRec* pass = s->first; pass; pass = pass->next) {
        switch (row) {
        case 0:
          Append(out, "%10s", PassName(*pass).toLatin1().constData());
          break;
        case 1:
          // Two spaces and eight characters of duration make the same ten columns as the counts;
          // the resolution gets there with eight digits, a space and the percent sign.
          Append(out, "  %s", FormatDuration(pass->seconds).toLocal8Bit().constData());
          break;
        case 2:
          Append(out, "%10u", unsigned(pass->ripups));
          break;
        case 3:
          Append(out, "%10u", unsigned(pass->maxLevel));
          break;
        case 4:
          Append(out, "%10u", unsigned(pass->maxTotal));
          break;
        case 5:
          Append(out, "%10u", unsigned(pass->routed));
          break;
        case 6:
          Append(out, "%10u", unsigned(pass->vias));
          break;
        default:
          Append(out, "%8.1lf %%", GetResolution(job, *pass));
          break;
        }
      }
    }
    out += "\n";
    Append(out, "\nFinal             : %s\n", finalText.toLocal8Bit().constData());
  }
  if (!file.Write(out.constData(), 1, size_t(out.size())))
    return false;
  // Buffered data may fail to reach the disk only on closing, so that result counts too.
  return file.Close() == feNone;
}

// ---------------------------------------------------------------------------------
// Events

bool BeginPass(cAutoMain& job, const QString& name, uint8_t flags)
{
  QMutexLocker lock(job.Mutex());
  tArStatistics* s = job.statistics;
  if (!s || !s->current)
    return false;
  // The name is shortened before it is compared, so names that agree in their first 11 characters
  // count as the same pass. Beginning the current pass again continues its record; another name
  // opens a new one.
  const QByteArray stored = name.toLatin1().left(11);
  tPassDataRec* current = s->current;
  if (stored != QByteArray(current->name, int(qstrnlen(current->name, 11)))) {
    if (current->name[0]) {
      // Only the routed connections and vias carry over; ripups, maxima and seconds of the new
      // record start at zero.
      tPassDataRec* record = NewPassRecord();
      if (!record)
        return false;
      // A new pass goes on from what the pass before it has routed.
      record->routed = current->routed;
      record->vias = current->vias;
      current->next = record;
      s->current = current = record;
    }
    s->givenUp = 0;
    s->signalsDone = 0;
  }
  // Clears the whole field, so that a shorter name leaves no rest of a longer one behind.
  std::memset(current->name, 0, sizeof(current->name));
  std::memcpy(current->name, stored.constData(), size_t(stored.size()));
  s->displayFlags = flags;
  job.SetHeader(name);
  s->passStart = StatisticsNow();
  return true;
}

void AccumulatePassTime(cAutoMain& job)
{
  tArStatistics* s = job.statistics;
  if (!s || !s->current)
    return;
  const int64_t now = StatisticsNow();
  s->current->seconds += now - s->passStart;
  // Moving the start along keeps time from being counted twice: with a start at 100, calls at 130
  // and 145 add 30 and 15.
  s->passStart = now;
}

void StartPassClock(cAutoMain& job)
{
  // Restarts the clock without crediting the time since the last start, which keeps a pause out of
  // the pass.
  if (job.statistics)
    job.statistics->passStart = StatisticsNow();
}

void SetStatisticsFlags(cAutoMain& job, uint8_t value, int mode)
{
  tArStatistics* s = job.statistics;
  if (!s)
    return;
  // Mode 0 replaces the flags, 1 adds to them, 2 takes the given ones away; other modes change
  // nothing.
  if (mode == 0)
    s->displayFlags = value;
  else if (mode == 1)
    s->displayFlags |= value;
  else if (mode == 2)
    s->displayFlags &= uint8_t(~value);
}

void SetCurrentSignal(cAutoMain& job, int number)
{
  QMutexLocker lock(job.Mutex());
  job.currentSignal = number;
  // The name is only forgotten here; UpdateProgress looks it up once the signal has taken long
  // enough to be shown.
  job.currentSignalName.clear();
  job.currentSignalNameCached = false;
  if (number > 0)
    job.currentSignalStart = StatisticsNow();
}

void ConnectionRouted(cAutoMain& job)
{
  Event(job, [](tArStatistics& s, tPassDataRec& pass) {
    // Pending connections are ones taken up for rerouting that still count as made. Moving one to
    // routed leaves the sum alone, so progress rises only when nothing is pending.
    if (s.pendingConnections > 0)
      --s.pendingConnections;
    pass.routed = Raised(pass.routed, 1);
  });
}

void ConnectionRemoved(cAutoMain& job)
{
  Event(job, [](tArStatistics& s, tPassDataRec& pass) {
    // The reverse of ConnectionRouted: the connection moves from routed to pending and the shown
    // progress does not fall.
    ++s.pendingConnections;
    pass.routed = Lowered(pass.routed, 1);
  });
}

void ViaPlaced(cAutoMain& job)
{
  Event(job, [](tArStatistics& s, tPassDataRec& pass) {
    if (s.pendingVias > 0)
      --s.pendingVias;
    pass.vias = Raised(pass.vias, 1);
  });
}

void CountGivenUp(cAutoMain& job)
{
  Event(job, [](tArStatistics& s, tPassDataRec&) { ++s.givenUp; });
}

void UncountGivenUp(cAutoMain& job)
{
  Event(job, [](tArStatistics& s, tPassDataRec&) {
    if (s.givenUp > 0)
      --s.givenUp;
  });
}

void SignalDone(cAutoMain& job)
{
  Event(job, [](tArStatistics& s, tPassDataRec&) { ++s.signalsDone; });
}

void BeginReroute(cAutoMain& job, int vias, int connections)
{
  Event(job, [vias, connections](tArStatistics& s, tPassDataRec& pass) {
    // Sets the pending counts anew, discarding earlier ones, and takes the same numbers off the
    // pass. With 10 routed and 3 to reroute, the pass drops to 7 with 3 pending, and the display
    // still shows 10.
    s.pendingVias = uint32_t(std::max(0, vias));
    s.pendingConnections = uint32_t(std::max(0, connections));
    pass.vias = Lowered(pass.vias, vias);
    pass.routed = Lowered(pass.routed, connections);
  });
}

void ReportRipup(cAutoMain& job, int level, int pendingDelta, int ripups, int viasRemoved, int connectionsRemoved)
{
  Event(job, [=](tArStatistics& s, tPassDataRec& pass) {
    // The level is given as it stands, the pending rip-ups as a change that may be negative.
    // Removed connections do not become pending here, so the shown progress drops with them.
    s.ripupLevel = level;
    s.pendingRipups += pendingDelta;
    pass.ripups = Raised(pass.ripups, ripups);
    pass.vias = Lowered(pass.vias, viasRemoved);
    pass.routed = Lowered(pass.routed, connectionsRemoved);
    // The maxima are taken after the update above, so they include this rip-up, and are held at
    // 65535 to fit their 16 bits.
    pass.maxLevel = uint16_t(std::max(int(pass.maxLevel), std::min(0xFFFF, s.ripupLevel)));
    pass.maxTotal = uint16_t(std::max(int(pass.maxTotal), std::min(0xFFFF, s.pendingRipups)));
  });
}

void BeginMatrixCount(cAutoMain& job)
{
  if (!job.statistics)
    return;
  job.statistics->matrixCount = 0;
  job.statistics->displayFlags |= kStatShowMatrixCount;
}

void EndMatrixCount(cAutoMain& job)
{
  if (job.statistics)
    job.statistics->displayFlags &= uint8_t(~kStatShowMatrixCount);
}

void MatrixSignalPainted(cAutoMain& job)
{
  // Sends no progress line of its own; the new count shows with the next UpdateProgress.
  if (job.statistics)
    ++job.statistics->matrixCount;
}

// ---------------------------------------------------------------------------------
// Queries

double GetResolution(const cAutoMain& job, const tPassDataRec& pass)
{
  const tArStatistics* s = job.statistics;
  if (!s || s->connections == 0)
    return 0.0;
  // Predefined connections are part of the total and so count as made. With 100 connections, 20 of
  // them predefined, 50 routed and 5 pending, this gives 75 percent. The pending count belongs to
  // the job, so it goes into the value of whichever pass is asked for.
  return double(pass.routed + s->pendingConnections + s->predefinedConnections) / s->connections * 100.0;
}

void UpdateProgress(cAutoMain& job)
{
  tArStatistics* s = job.statistics;
  // Takes no lock itself; Event calls it with the job mutex already held.
  if (job.noProgress || !s || !s->current)
    return;
  const tPassDataRec& pass = *s->current;
  const uint32_t made = pass.routed + s->pendingConnections + s->predefinedConnections;
  if (s->displayFlags & kStatShowSignals)
    job.ReportProgress(int(s->signalCount), int(s->signalsDone));
  else
    job.ReportProgress(int(s->connections), int(made));

  QString elapsed;
  if (job.currentSignal != 0) {
    const int64_t seconds = StatisticsNow() - job.currentSignalStart;
    // Only a signal worked on for more than 4 seconds is named, so quick ones cost no name lookup;
    // the name is then kept until SetCurrentSignal.
    if (seconds > 4) {
      if (!job.currentSignalNameCached) {
        job.currentSignalName = job.GetCurrentSignalName(job.currentSignal);
        job.currentSignalNameCached = true;
      }
      // The name is put in last, so a percent sign with a digit in it is not taken for a place to
      // fill.
      elapsed = QStringLiteral(" (%1s %2)").arg(seconds).arg(job.currentSignalName);
    }
  }
  QString ripup;
  if (s->displayFlags & kStatShowRipup)
    ripup = QStringLiteral("  Ripup: %1/%2/%3").arg(pass.ripups).arg(s->ripupLevel).arg(s->pendingRipups);
  QString signalPart;
  if (s->displayFlags & (kStatShowSignals | kStatShowMatrixCount)) {
    signalPart = QStringLiteral("  Signals: %1/%2").arg(s->signalCount).arg(s->signalsDone);
    if (s->displayFlags & kStatShowMatrixCount)
      signalPart += QStringLiteral("/%1").arg(s->matrixCount);
  }
  // The three text parts go in with a single call for the same reason: the elapsed part holds the
  // signal name, which later calls would search for place markers.
  const QString line = QStringLiteral("%1%  Vias: %2  Conn: %3/%4/%5%6%7%8")
                           .arg(GetResolution(job, pass), 5, 'f', 1)
                           .arg(uint32_t(pass.vias) + s->pendingVias)
                           .arg(s->connections)
                           .arg(made)
                           .arg(s->givenUp)
                           .arg(ripup, signalPart, elapsed);
  job.ReportActivity(line);
}

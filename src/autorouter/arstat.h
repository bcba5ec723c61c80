// The statistics of an autorouter job: the size of the task, the start and end of the
// run and one record per routing pass. The routers report every event here; each change
// refreshes the job's progress line. The records are stored byte for byte in the job
// file. Events take the job mutex because the user interface reads the numbers while
// the job runs on a pool thread.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class cAutoMain;
class cFile;
struct tLayout;

struct tPassDataRec {
  tPassDataRec* next;
  char name[12]; // Latin-1, at most 11 characters
  uint16_t routed;
  uint16_t vias;
  uint16_t ripups;
  uint16_t maxLevel;
  uint16_t maxTotal;
  uint8_t zero[2];
  int64_t seconds;
};

// Display flags.
enum : uint8_t { kStatShowRipup = 2, kStatShowSignals = 4, kStatShowMatrixCount = 8 };

#pragma pack(push, 1)
struct tArStatistics {
  tPassDataRec* first;
  tPassDataRec* current;
  double routingGrid;
  uint32_t routerMemory;
  int32_t bonusLow;
  int32_t bonusHigh;
  uint8_t displayFlags;
  uint8_t stopped;
  uint8_t zero[2];
  uint32_t layers;
  uint32_t signalCount;
  uint32_t connections;
  uint32_t predefinedConnections;
  uint32_t predefinedVias;
  uint32_t givenUp;
  uint32_t signalsDone;
  uint32_t matrixCount;
  uint32_t pendingConnections;
  uint32_t pendingVias;
  int32_t ripupSuccesses;
  int32_t ripupLevel;
  int32_t pendingRipups;
  int64_t passStart;
  int64_t jobStart;
  int64_t jobEnd;
};
#pragma pack(pop)

static_assert(offsetof(tPassDataRec, seconds) == 32, "pass record layout");
static_assert(offsetof(tArStatistics, layers) == 40 && offsetof(tArStatistics, passStart) == 92,
              "statistics record layout");

// The clock of the statistics in seconds since 1970; replaceable so that durations can
// be checked without waiting.
using tStatisticsClock = int64_t (*)();
void SetStatisticsClock(tStatisticsClock clock);
int64_t StatisticsNow();

// ---- set-up and storage
bool InitStatistics(cAutoMain& job, bool noProgress);
void CountConnections(cAutoMain& job, const tLayout& layout);
void FreeStatistics(cAutoMain& job);
bool WriteStatistics(cAutoMain& job, cFile& file);
// Replaces the job's record; on a short read the job keeps what it had.
bool ReadStatistics(cAutoMain& job, cFile& file);
// The readable statistics file beside the board: ".pro", or "_%02d.pro" with the job
// number per job.
bool WriteStatisticsFile(cAutoMain& job, const QString& boardPath, const QString& finalText, bool perJob);
QString StatisticsFileName(const QString& boardPath, int jobNumber, bool perJob);
// hh:mm:ss, or with days the day count, "d " and hh:mm.
QString FormatDuration(int64_t seconds);

// ---- events
bool BeginPass(cAutoMain& job, const QString& name, uint8_t flags);
void AccumulatePassTime(cAutoMain& job);
void StartPassClock(cAutoMain& job);
// mode 0 sets the flags, 1 adds the bits, 2 removes them.
void SetStatisticsFlags(cAutoMain& job, uint8_t value, int mode);
void SetCurrentSignal(cAutoMain& job, int number);
void ConnectionRouted(cAutoMain& job);
void ConnectionRemoved(cAutoMain& job);
void ViaPlaced(cAutoMain& job);
void CountGivenUp(cAutoMain& job);
void UncountGivenUp(cAutoMain& job);
void SignalDone(cAutoMain& job);
void BeginReroute(cAutoMain& job, int vias, int connections);
void ReportRipup(cAutoMain& job, int level, int pendingDelta, int ripups, int viasRemoved, int connectionsRemoved);
// The matrix builder holds the job mutex around these.
void BeginMatrixCount(cAutoMain& job);
void EndMatrixCount(cAutoMain& job);
void MatrixSignalPainted(cAutoMain& job);

// ---- queries
double GetResolution(const cAutoMain& job, const tPassDataRec& pass);
// Runs inside the caller's lock.
void UpdateProgress(cAutoMain& job);

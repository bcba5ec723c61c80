// The autorouter job: one routing variant with its parameters, the router's layout of
// the board, the routing matrix, the statistics and the texts the user interface shows.
// The job runs on a pool thread while the user interface reads it, so everything both
// sides touch is changed under the job mutex.
#pragma once

#include "autorouter/armatrix.h"
#include "autorouter/arparams.h"
#include "autorouter/arraster.h"
#include "autorouter/arwave.h"
#include "geometry/primitiv.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class cDesignRules;
class cDrawWindow;
class cFile;
struct tArStatistics;
struct tLayout;
struct tSignal;

// When the search queue is compacted: the elements pushed since, and the count at which
// it is compacted next, while enabled.
struct tArSearchBudget {
  int32_t count = 0;
  int32_t limit = 1000;
  int32_t baseLimit = 1000;
  uint8_t enabled = 1;
};

// What the painter paints with: the object's layers, the mode and the pass.
struct tArPaintContext {
  // 0 obstacle, 1 the connection's source, 2 a target, 3 targets made terminals, 4 hit
  // test, 5 vias blocked on every layer, 6 and 7 the cfAvoid and cfPolygon costs.
  int mode = 0;
  bool adding = true;
  // The tracks of the object are painted (not its pads and vias).
  bool tracks = false;
  int layerCount = 0;
  uint8_t layers[16] = {};
  // A seed of the source could not be queued.
  bool seedRefused = false;
};

// Where the pass sequence of a job stands, so that a stopped job that was saved and read
// back goes on where it stopped. Stored in job files as these 14 bytes.
#pragma pack(push, 1)
struct tLoops {
  uint8_t JobNeedsProcessing = 1;
  uint8_t FindBusses = 1;
  uint8_t RouteBusses = 1;
  uint8_t RouteLayout = 1;
  uint8_t OptimizeLayout = 1;
  uint8_t reserved = 0;
  int16_t NrBusses = 0;
  int16_t Priority = 0;
  uint16_t OptimizeNrPass = 0;
  uint16_t OptimizeNrSignal = 0;
};
#pragma pack(pop)
static_assert(sizeof(tLoops) == 14, "loops record of the job file");

class cAutoMain : public QObject, public cArParams
{
  Q_OBJECT
public:
  // A negative number takes the process-wide job counter, which every construction
  // advances.
  explicit cAutoMain(int jobNumber = -1);
  ~cAutoMain() override;
  cAutoMain(const cAutoMain&) = delete;
  cAutoMain& operator=(const cAutoMain&) = delete;

  static void ResetJobCounter();

  // Shows only the first error after the most recent job construction, so that a run of
  // many jobs shows one box. Off the user-interface thread the box is queued to it.
  static void ReportJobError(const QString& text);

  bool WriteLoops(cFile& file) const;
  bool ReadLoops(cFile& file);
  // The recent rip-ups: a count and the signal numbers, one run of bytes in job files.
  bool SaveRipupHistory(cFile& file) const;
  bool LoadRipupHistory(cFile& file);

  // Which piece of the signal is joined next: the group number of the pieces of a
  // ripped-up connection, or the shortest airwire between two segments. False when the
  // airwire calculation ran out of memory.
  virtual bool PickShortestConnection(tSignal* signal);

  // Recursive: the routers and the job store take it again while holding it.
  QMutex* Mutex() const { return &m_mutex; }

  // False when the job has to stop now.
  bool PollStop();
  // Stores what the job does now; answers as PollStop.
  bool ReportActivity(const QString& text);
  // The pass being run; the header carries ": " when not empty. The progress line is
  // built again for it.
  void SetHeader(const QString& text);
  void ReportProgress(int total, int done);
  void RequestStop() { m_stopRequest = 1; }
  bool StopRequested() const { return m_stopRequest != 0; }

  // The name of the board signal at that position when the job's window shows a board,
  // else a null text.
  QString GetCurrentSignalName(int signalIndex) const;
  void SetRouterDrawWindow(cDrawWindow* window);
  // The window's share of the display of one object: its box is repainted.
  void DrawLayoutWire(const tWire& wire, int mode);
  void DrawLayoutVia(const tVia& via, int mode);

  // Loads the width, drill and via diameters of the class from the design rules; false
  // when the class is the current one already.
  bool SelectNetClass(int netClass);
  void ResetNetClass() { m_netClass = -1; }

  // A base other than 0 replaces the base limit; the count starts again.
  void SetSearchBudget(int base);
  void SetSearchBudgetForGrid(int columns, int rows, int layers);
  // A new, empty search queue for one connection search.
  tArSearchQueue* NewSearchSet(bool resetLimit = false);
  void FreeSearchSet();
  tArSearchQueue* SearchSet() const { return m_searchSet.get(); }

  // The painter's operation on one cell of the object being painted.
  void PaintCell(int x, int y, int type);
  void PaintCostCell(int x, int y);

  // The grid frame: a board coordinate plus the origin, divided by the routing grid,
  // gives the cell; the margin is half a cell.
  int32_t GridOriginX() const { return XOffset(); }
  int32_t GridOriginY() const { return YOffset(); }
  int32_t GridMargin() const { return HalfGrid(); }
  // The highest layer index the searches may use.
  int HighestLayer() const;
  cDrawWindow* RouterDrawWindow() const { return m_drawWindow; }

  int JobNumber() const { return m_jobNumber; }
  const QString& JobFileName() const { return m_jobFileName; }
  void SetJobFileName(const QString& name) { m_jobFileName = name; }
  QString HeaderText() const;
  QString ActivityText() const;
  int ProgressTotal() const;
  int ProgressDone() const;

  // The board shown in the job's draw window, written where the file stands; the writer
  // a job set-up passes to CreateJobFile.
  static bool WriteJobBoard(cFile& file, cAutoMain& job);

  tLayout* layout = nullptr;
  tLoops Loops;
  // Copied to and from the job file's header: the VorUdodad has started on the job and
  // not finished; the job is a variant that runs the VorUdodad first.
  int32_t vorUdodadPending = 0;
  int32_t useVorUdodad = 0;
  uint8_t ripupCount = 0;
  uint16_t ripupHistory[64] = {};
  tArSearchBudget searchBudget;
  tArStatistics* statistics = nullptr;
  cArMatrix matrix;
  tArSearchState search;
  tArFillState fill;
  tArPaintContext paint;
  // The rules the net-class values come from; the job set-up gives them.
  const cDesignRules* designRules = nullptr;
  int32_t classWireWidth = 0;
  int32_t classDrill = 0;
  int32_t classViaDiameter1 = 0;
  int32_t classViaDiameter2 = 0;
  int32_t ruleDrillDistance = 0; // mdDrill
  // When set, no progress is reported.
  bool noProgress = false;
  // The signal being worked on (0 for none), when it was taken up (seconds since 1970)
  // and its name, looked up once it is shown.
  int currentSignal = 0;
  int64_t currentSignalStart = 0;
  QString currentSignalName;
  bool currentSignalNameCached = false;

signals:
  void Update(const cBox& box);
  void MsgActivitySignal(const QString& text);
  void MsgHeaderSignal(const QString& text);
  void MsgProgressSignal(int total, int done);
  void UpdateList();

private:
  bool HasDisplay() const { return m_drawWindow != nullptr; }

  mutable QMutex m_mutex{QMutex::Recursive};
  std::unique_ptr<tArSearchQueue> m_searchSet;
  int m_netClass = -1;
  cDrawWindow* m_drawWindow = nullptr;
  int m_jobNumber = 0;
  QString m_headerText;
  QString m_activityText;
  int m_progressTotal = 1;
  int m_progressDone = 0;
  uint8_t m_stopRequest = 0;
  QString m_jobFileName;
};

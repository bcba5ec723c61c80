// The autorouter job: one routing variant with its parameters, the router's layout of
// the board, the routing matrix, the statistics and the texts the user interface shows.
// The job runs on a pool thread while the user interface reads it, so everything both
// sides touch is changed under the job mutex.
#pragma once

#include "autorouter/armatrix.h"
#include "autorouter/arparams.h"
#include "autorouter/arplane.h"
#include "autorouter/arraster.h"
#include "autorouter/arrepaint.h"
#include "autorouter/arwave.h"
#include "geometry/primitiv.h"
#include "model/layerset.h"

#include "model/o_any.h"

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class cDesignRules;
class cDrawWindow;
class cEditorWindow;
class cFile;
class cTempAutoObject;
class oBoard;
class oDrawing;
class oSignal;
class oVia;
class oWire;
struct tArStatistics;
class tBgaResultList;
struct tLayout;
struct tSegment;
struct tSignal;

Q_DECLARE_METATYPE(cBox)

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
  // 0 full, 1 tracks only, 2 pads and vias only, 3 terminal pass, 4 diagonal pass.
  int passKind = 0;
  bool adding = true;
  // The wire keep-out is painted without clearance (start, target, restrict, hit test).
  bool noClearance = false;
  // The tracks of the object are painted (not its pads and vias).
  bool tracks = false;
  int layerCount = 0;
  uint8_t layers[16] = {};
  // A seed of the source could not be queued.
  bool seedRefused = false;
  // The centre of the pad, SMD or via painted as a terminal: only the cells next to it
  // become terminal cells.
  bool terminalCore = false;
  int32_t coreX = 0, coreY = 0;
  // A terminal cell was painted for the current pad, SMD or via.
  bool corePainted = false;
  bool startPainted = false;
  bool targetPainted = false;
  // The signal being painted is one segment: no impact rows.
  bool singleSegment = false;
  // The clearances of the signal being painted.
  int32_t wire = 0, wireToPad = 0, padToVia = 0, viaToVia = 0, wireToVia = 0;
  int32_t viaSize[16] = {};
  // Cells around an object that the impact rings reach.
  int32_t halo = 0;
  // The hit test: the cell looked for, whether it was hit and where.
  int hitX = 0, hitY = 0, hitLayer = 0;
  bool hit = false;
  int32_t hitPositionX = 0, hitPositionY = 0;
  // The plane (a pour on a layer not routed) whose via cell was hit.
  const struct tArPolygon* hitPlane = nullptr;
};

// A terminal that holds no cell centre, painted on the cell nearest to its centre: the
// path that ends there is joined to the centre. layer is the router layer of an SMD, -1
// for a pad on every layer.
struct tArOffGridTerminal {
  int column = 0, row = 0, layer = -1;
  int32_t x = 0, y = 0;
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

// The run states of a job.
enum eArJobState : int32_t {
  arsWaiting = 0,
  arsRunning = 1,
  arsCompleted = 2,
  arsInterrupted = 3,
  arsError = 4,
};

// The routing mark of a board signal: the signals a run routes.
constexpr uint32_t kArRoutingMark = 0x4000;

// Where a job's time went, for the speed records: the searches for a connection to rip
// up (with their set-up and the matrix put back after them), the maze searches, the
// painting of the matrix (signals put in and taken out, regions and the whole matrix
// painted anew) and keeping and bringing back the best result. A call within one of
// these counts with the outer one only.
struct tArTimeShares {
  enum eShare { probe, maze, paint, best, kinds };
  int64_t ns[kinds] = {};
  uint64_t calls[kinds] = {};
  // The jobs' runs from start to end.
  int64_t runNs = 0;
  uint64_t runs = 0;
  // The outlines painted from a record, rasterised and recorded, rasterised without a
  // record, and how often all records were dropped.
  uint64_t outlineReplays = 0, outlineRecords = 0, outlineRasterisings = 0, outlineDrops = 0;
  void Add(const tArTimeShares& o)
  {
    for (int k = 0; k < kinds; ++k) {
      ns[k] += o.ns[k];
      calls[k] += o.calls[k];
    }
    runNs += o.runNs;
    runs += o.runs;
    outlineReplays += o.outlineReplays;
    outlineRecords += o.outlineRecords;
    outlineRasterisings += o.outlineRasterisings;
    outlineDrops += o.outlineDrops;
  }
};

// The time shares of the jobs that ran to their end since the last call, summed; for
// the speed records.
tArTimeShares ArTakeTimeShares();

class cAutoMain : public QObject, public QRunnable, public cArParams {
  Q_OBJECT
public:
  // A negative number takes the process-wide job counter, which every construction
  // advances. Every construction lets the next error and question through again.
  explicit cAutoMain(int jobNumber = -1);
  ~cAutoMain() override;
  cAutoMain(const cAutoMain&) = delete;
  cAutoMain& operator=(const cAutoMain&) = delete;

  static void ResetJobCounter();
  // Lets the next error and the next question of the jobs through again.
  static void ResetOnceFlags();

  // Shows only the first error after the most recent job construction, so that a run of
  // many jobs shows one box. Off the user-interface thread the box is queued to it.
  static void ReportJobError(const QString& text);
  // Asks once; until the next construction every later call gets that answer.
  static int AskJobQuestion(int buttons, const QString& text);
  // A job made after one whose questions were answered takes that answer and shows no
  // error box of its own: its questions are the same.
  static void KeepOnceAnswer(int answer);

  bool WriteLoops(cFile& file) const;
  bool ReadLoops(cFile& file);
  // The nine fields of the pass-sequence record on the console.
  void PrintInfo() const;
  // The recent rip-ups: a count and the signal numbers, one run of bytes in job files.
  bool SaveRipupHistory(cFile& file) const;
  bool LoadRipupHistory(cFile& file);

  // Which piece of the signal is joined next: the group number of the pieces of a
  // ripped-up connection, or the shortest airwire between two segments. False when the
  // airwire calculation ran out of memory.
  virtual bool PickShortestConnection(tSignal* signal);
  // One optimizing pass over all signals from the signal position on.
  virtual bool OptimizePass(int position);
  // Header, activity and progress once more to the display.
  virtual void RefreshStatus();
  // The topological router's pass; the classic job has none.
  virtual bool VorUdodadPass(tSignal* signalList);
  // The BGA escape stage; the classic job takes over the escapes of the run's BGA jobs.
  virtual bool BgaStage(tSignal* signalList);
  bool ApplyBgaResults();

  // The pool thread's entry: runs the job and records its end.
  void run() override;
  int32_t RunResult() const { return m_runResult; }
  int GetState() const;
  void SetState(int state);
  // "waiting", "running", "completed", "interrupted", "error", else "unknown".
  QString GetStateName() const;
  double GetRoutedPercent() const;
  // The header, a blank and the routed percentage with the vias.
  QString GetResultText() const;
  // Header, then a blank activity and the activity, for another job now shown.
  void RefreshTexts();
  // The route pass's parameters and the routing area of the board, before the start.
  bool PrepareForRun(const oBoard& board);
  // One key per net class of the rules: the class, 32 times its clearance to itself and
  // 16 times its minimum width; the route pass takes larger keys first.
  void FillNetClassKeys(const cDesignRules& rules);
  const std::vector<int32_t>& NetClassKeys() const { return m_netClassKeys; }
  // Sets or clears the routing mark on every signal of the drawing's board.
  static void MarkAllSignals(oDrawing* drawing, bool on);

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
  // The stop flag is never cleared again for the job.
  void RequestStop() { m_stopRequest = 1; }
  bool StopRequested() const { return m_stopRequest != 0; }

  // The name of the board signal at that position when the job's window shows a board,
  // else a null text.
  QString GetCurrentSignalName(int signalIndex) const;
  // The board objects of the router's records, for display.
  oWire MakeBoardWire(const tWire& wire) const;
  oVia MakeBoardVia(const tVia& via) const;
  // One record's share of the display: modes 0 and 1 repaint its box, 2 draw it.
  void DrawLayoutWire(const tWire& wire, int mode);
  void DrawLayoutVia(const tVia& via, int mode);
  // The routed wires and vias of one signal.
  void DrawSignalLayout(const tSignal& signal, int mode);
  // Whether the last display of the layout met a routed object.
  bool DrewLayout() const { return m_drewLayout; }
  cTempAutoObject* DisplayObject() const { return m_displayObject; }
  void SetDisplayObject(cTempAutoObject* object) { m_displayObject = object; }
  cEditorWindow* EditorWindow() const { return m_editorWindow; }
  void SetEditorWindow(cEditorWindow* window) { m_editorWindow = window; }

  // Loads the width, drill and via diameters of the class from the design rules; false
  // when the class is the current one already.
  bool SelectNetClass(int netClass);
  void ResetNetClass() { m_netClass = -1; }
  // The class the working values are loaded for; -1 for none.
  int CurrentNetClass() const { return m_netClass; }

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
  // The cell a board coordinate lies in along one axis.
  int GridCellOf(int64_t v, int32_t origin) const
  {
    return int(std::trunc(double(v + origin + GridMargin()) / WorkingRecord().RoutingGrid));
  }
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
  // Minutes between the periodic saves of the job file; 0 switches them off.
  int16_t saveInterval = 10;
  // When the job file last received a backup (seconds since 1970); set when the passes
  // begin.
  int64_t lastBackupTime = 0;
  // Set by the router when memory ran out, or the grid was larger than a matrix holds;
  // then the grid's columns and rows (the cells needed) are kept.
  uint8_t outOfMemory = 0;
  bool gridTooLarge = false;
  int gridColumns = 0, gridRows = 0;
  // A drawing read back from the job's file.
  std::unique_ptr<oDrawing> jobDrawing;
  // The escape results all jobs of one run share (not owned): the BGA jobs write theirs,
  // the later ones leave out what lies inside; null outside such a run.
  tBgaResultList* sharedBgaResults = nullptr;
  // The board signals routed when only some were selected.
  QList<oSignal*> selectedSignals;
  // The segments the router marked; their marks are cleared before optimizing.
  QVector<tSegment*> markedParts;
  // Copied to and from the job file's header: the VorUdodad has started on the job and
  // not finished; the job is a variant that runs the VorUdodad first.
  int32_t vorUdodadPending = 0;
  int32_t useVorUdodad = 0;
  uint8_t ripupCount = 0;
  uint16_t ripupHistory[64] = {};
  // The clearances of the classes against the class they were found for, which the
  // search for the copper blocking a cell reads.
  std::vector<int32_t> blockerClearances;
  int blockerClearanceClass = -2;
  // While the blocking copper of one connection is searched: the pieces of copper by
  // area, so that a cell is tested against what lies near it only.
  struct tArBlockerIndex* blockerIndex = nullptr;
  // The last index filled, kept for the next search: most searches follow one another
  // over a layout that has not changed, and filling the buckets cost more than checking
  // that. false fills a fresh index for every search (the same answers, slower).
  std::shared_ptr<struct tArBlockerIndex> keptBlockerIndex;
  bool keepBlockerIndex = true;
  tArSearchBudget searchBudget;
  // The maze search leaves out the pushes that cannot come first at their cell; false
  // stores every one of them (the same paths, slower).
  cArQueuedCosts queuedCosts;
  cArCellMarks compactedCells;
  bool skipCoveredPushes = true;
  tArStatistics* statistics = nullptr;
  cArMatrix matrix;
  // What the last full painting of the matrix left, for painting a region anew.
  tArRepaintRecords repaintRecords;
  // The cells the polygons were painted with, painted from there again.
  tArPolygonCells polygonCells;
  // The via cells of the planes of the signal being routed.
  tArPlaneTargets planeTargets;
  // The cells the outlines of the other objects were rasterised into, painted from
  // there again; false rasterises every outline (the same cells, slower).
  cArOutlineCells outlineCells;
  bool keepOutlineCells = true;
  tArTimeShares timeShares;
  // The share being timed, -1 for none.
  int timedShare = -1;
  tArSearchState search;
  tArFillState fill;
  tArPaintContext paint;
  // The off-grid terminals painted for the connection being routed.
  std::vector<tArOffGridTerminal> offGridTerminals;
  // The rules the net-class values come from; the job set-up gives them.
  const cDesignRules* designRules = nullptr;
  // The canvas whose board the job was set up from.
  cDrawWindow* boardWindow = nullptr;
  // Board layers with objects on them that the job does not route, while the layout is
  // built.
  cLayerSet unroutedLayers;
  // The board's box as the job was set up: left, bottom, right, top.
  int32_t boardBox[4] = {};
  // The diameter of the vias the router adds; 0 leaves it to the design rules.
  int32_t newViaDiameter = 0;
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
  void DrawWire(oWire& wire);
  void DrawVia(oVia& via);
  void Refresh();
  void MsgActivitySignal(const QString& text);
  void MsgHeaderSignal(const QString& text);
  void MsgProgressSignal(int total, int done);
  void started();
  void finished();
  void UpdateList();

public slots:
  // Every routed wire and via of the layout: Mode 0 or 1 repaints its box, 2 draws it,
  // a negative Mode only walks.
  void DrawLayout(int Mode);
  // Under the mutex; a window gets the job's display object as its highlight object
  // and hears the job's texts.
  void SetRouterDrawWindow(cDrawWindow* RouterDrawWindow);

private:
  bool HasDisplay() const { return m_drawWindow != nullptr; }

  int32_t m_runResult = 0;
  mutable QMutex m_mutex{QMutex::Recursive};
  std::unique_ptr<tArSearchQueue> m_searchSet;
  int m_netClass = -1;
  cDrawWindow* m_drawWindow = nullptr;
  cTempAutoObject* m_displayObject = nullptr;
  int m_jobNumber = 0;
  int32_t m_state = arsWaiting;
  QString m_headerText;
  QString m_activityText;
  int m_progressTotal = 1;
  int m_progressDone = 0;
  uint8_t m_stopRequest = 0;
  QString m_jobFileName;
  cEditorWindow* m_editorWindow = nullptr;
  std::vector<int32_t> m_netClassKeys;
  bool m_drewLayout = false;
};

// Times its life as one call of a share of the job's time, unless a share is timed
// already.
class cArTimedShare {
public:
  cArTimedShare(cAutoMain& job, tArTimeShares::eShare share);
  ~cArTimedShare();
  cArTimedShare(const cArTimedShare&) = delete;
  cArTimedShare& operator=(const cArTimedShare&) = delete;

private:
  cAutoMain& m_job;
  int m_share = -1;
  int64_t m_start = 0;
};

// The job's wires and vias on the canvas while it runs: a pseudo object the canvas
// draws as its highlight object, asking the job to hand over every routed object.
class cTempAutoObject : public QObject, public oAnyPseudo {
  Q_OBJECT
public:
  explicit cTempAutoObject(cAutoMain* job);
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  // Covers every drawing.
  cBox GetBoundingBox() const override;
  // Whether the last drawing met nothing to draw.
  bool DrewNothing() const { return m_drewNothing; }

signals:
  void DrawLayout(int Mode);

public slots:
  void Update(const cBox& box);
  void DrawWire(oWire& wire);
  void DrawVia(oVia& via);
  void Refresh();

private:
  cAutoMain* m_job;
  AnyPlotDevice* m_device = nullptr;
  const cDrawingSettings* m_settings = nullptr;
  bool m_drewNothing = true;
};

// The signal the route pass takes up next: not kept and with a connection left; larger
// class keys first while both priorities are not negative, else the lower priority; on
// a tie the later signal in the list. Null when none is left.
tSignal* SelectNextSignal(cAutoMain& job);
// The piece of the signal to connect next: the smallest airwire box among the pieces not
// given up, the pieces of a ripped-up connection (negative group) before all others
// unless any bus will do. several tells whether two pieces are left to join.
tSegment* SelectNextPart(tSignal& signal, bool anyBus, bool& several);

// The job's pass sequence: the bus search, the routing grid set up and painted, the BGA
// and topological stages, the Busses, Route and optimizing passes, the grid freed.
// False when the job failed; a stop ends it with true and the position kept in Loops.
bool JobLoop(cAutoMain& job);

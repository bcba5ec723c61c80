#include "model/polygoncalc.h"

#include "checks/designrules.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/convexsplit.h"
#include "geometry/shapes.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_pad.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"


#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <chrono>
#include <future>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace PolygonCalcDetail {

// One calculation at a time: a pour never starts another one.
bool running = false;
// While the objects attached to a foreign contact are visited, with that contact's
// net class.
bool attachedPass = false;
int attachedClass = 0;

// Room for the largest single shape an object contributes.
constexpr int32_t PourShapeRecords = 16384;
constexpr uint32_t ofAttachedToContact = 0x10000;

uint64_t subtractionTotal = 0;
cPourWalkMemory* currentWalkMemory = nullptr;
bool useWalkMemory = true;
bool useWalkIndex = true;
uint64_t walkLookTotal = 0;
// Whether texts that block nothing are left whole instead of walked stroke by stroke.
bool skipIdleTexts = true;

cSubtractionRecorder& Recorder()
{
  static cSubtractionRecorder recorder;
  return recorder;
}

cPourEngineHook& EngineHook()
{
  static cPourEngineHook hook;
  return hook;
}

class cRunningScope
{
public:
  cRunningScope() { running = true; }
  ~cRunningScope() { running = false; }
  cRunningScope(const cRunningScope&) = delete;
  cRunningScope& operator=(const cRunningScope&) = delete;
};

class cCalculatingFlag
{
public:
  explicit cCalculatingFlag(oPolygon* polygon) : polygon(polygon) { polygon->SetFlags(ofCalculatingFill); }
  ~cCalculatingFlag() { polygon->ClearFlags(ofCalculatingFill); }
  cCalculatingFlag(const cCalculatingFlag&) = delete;
  cCalculatingFlag& operator=(const cCalculatingFlag&) = delete;

private:
  oPolygon* polygon;
};

bool IsIdentity(const cTransformation& transformation)
{
  return transformation.rotation.word == 0 && transformation.offsetX == transformation.originX &&
         transformation.offsetY == transformation.originY;
}

const cDesignRules& DefaultRules()
{
  static const cDesignRules rules;
  return rules;
}

int ClassOf(const oSignal* signal)
{
  return signal ? signal->netClass : 0;
}

// Whether the strokes a text is walked into would count for a pour on the layer: they
// are wires on the text's layer, mirrored with the placement as the walk mirrors them.
bool TextStrokesBlock(const oText* text, const cTransformation& transformation, int pourLayer)
{
  int strokeLayer = text->GetLayer();
  if (transformation.rotation.IsMirrored())
    strokeLayer = GetMirroredLayer(text, strokeLayer);
  oWire stroke(text->Parent());
  stroke.Set(0, 0, 1, 0, 1, strokeLayer, 0);
  return stroke.GetPolygonBlockingLayer(pourLayer) != 0 || strokeLayer == 17 || strokeLayer == 18;
}

} // namespace PolygonCalcDetail

using namespace PolygonCalcDetail;

bool IsPolygonCalculationRunning()
{
  return running;
}

uint64_t GetPolygonSubtractionTotal()
{
  return subtractionTotal;
}

void SetSubtractionRecorder(cSubtractionRecorder recorder)
{
  Recorder() = std::move(recorder);
}

void SetPourTextSkipping(bool on)
{
  skipIdleTexts = on;
}

void SetPourEngineHook(cPourEngineHook hook)
{
  EngineHook() = std::move(hook);
}

void SetPourWalkMemoryUse(bool on)
{
  useWalkMemory = on;
}

void SetPourWalkIndexUse(bool on)
{
  useWalkIndex = on;
}

uint64_t GetPourWalkLookTotal()
{
  return walkLookTotal;
}

bool cPourWalkMemory::tKey::operator==(const tKey& other) const
{
  return layer == other.layer && halfWidth == other.halfWidth && polygonClass == other.polygonClass &&
         isolate == other.isolate && thermals == other.thermals && textsLeftWhole == other.textsLeftWhole &&
         forSignals == other.forSignals && ownSignal == other.ownSignal && before == other.before;
}

cPourWalkMemory::cPourWalkMemory() : previous(currentWalkMemory)
{
  currentWalkMemory = this;
}

cPourWalkMemory::~cPourWalkMemory()
{
  currentWalkMemory = previous;
}

void cPourWalkMemory::tEntry::Extend(const cContour* contours)
{
  for (const cContour* c = contours; c && !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i < c->GetCount(); ++i) {
      const tPoint p = c->GetPoint(i);
      minX = std::min(minX, double(p.x));
      minY = std::min(minY, double(p.y));
      maxX = std::max(maxX, double(p.x));
      maxY = std::max(maxY, double(p.y));
    }
}

const std::vector<cPourWalkMemory::tChild>& cPourWalkMemory::ChildrenOf(oBoard* board)
{
  if (childrenOf != board) {
    childrenOf = board;
    children.clear();
    elementsInOrder.clear();
    signalsInOrder.clear();
    for (cObjectList* list : board->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        children.push_back({child, child->ToElement() != nullptr, child->ToSignal() != nullptr, 0});
        if (children.back().element)
          elementsInOrder.push_back(child);
        if (children.back().signal)
          signalsInOrder.push_back(child);
      }
    for (size_t i = children.size(); i-- > 0;) {
      tChild& child = children[i];
      const bool sameAsNext = i + 1 < children.size() && children[i + 1].element == child.element &&
                              children[i + 1].signal == child.signal;
      child.runEnd = sameAsNext ? children[i + 1].runEnd : uint32_t(i + 1);
    }
  }
  return children;
}

void cPourWalkMemory::IndexWhenWhole(tKind& kind, bool ofSignals)
{
  const std::vector<const oAny*>& inOrder = ofSignals ? signalsInOrder : elementsInOrder;
  std::vector<tEntry>& entries = kind.entries;
  if (kind.index.built || entries.size() != inOrder.size())
    return;
  for (size_t p = 0; p < entries.size(); ++p)
    if (entries[p].object != inOrder[p])
      return;
  tIndex index;
  index.shapesBefore.assign(entries.size() + 1, 0);
  std::vector<double> heights;
  for (size_t p = 0; p < entries.size(); ++p) {
    const tEntry& entry = entries[p];
    index.shapesBefore[p + 1] = index.shapesBefore[p] + uint64_t(entry.passable ? entry.shapes : 0);
    if (!entry.passable)
      index.walked.push_back(uint32_t(p));
    else if (entry.maxX >= entry.minX)
      heights.push_back(entry.maxY - entry.minY);
  }
  // Boxes up to twice the height of nine in ten of them go by their lower edge.
  double limit = 0;
  if (!heights.empty()) {
    const size_t at = heights.size() * 9 / 10;
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(at), heights.end());
    limit = 2 * heights[at];
  }
  for (size_t p = 0; p < entries.size(); ++p) {
    const tEntry& entry = entries[p];
    // Boxless entries are apart from every pour.
    if (!entry.passable || entry.maxX < entry.minX)
      continue;
    const double height = entry.maxY - entry.minY;
    if (height > limit) {
      index.tall.push_back(uint32_t(p));
    } else {
      index.byBottom.emplace_back(entry.minY, uint32_t(p));
      index.tallest = std::max(index.tallest, height);
    }
  }
  std::sort(index.byBottom.begin(), index.byBottom.end());
  index.built = true;
  kind.index = std::move(index);
}

void cPourWalkMemory::tIndex::StopsWithin(const std::vector<tEntry>& entries, double minX, double minY, double maxX,
                                          double maxY, std::vector<uint32_t>& stops) const
{
  stops = walked;
  const auto near = [&](uint32_t p) {
    const tEntry& e = entries[p];
    return !(e.minX > maxX || e.maxX < minX || e.minY > maxY || e.maxY < minY);
  };
  for (uint32_t p : tall)
    if (near(p))
      stops.push_back(p);
  // Corners are whole numbers: the lower edges of the boxes that may reach the pour.
  const auto first = std::lower_bound(byBottom.begin(), byBottom.end(),
                                      std::make_pair(minY - tallest - 1, uint32_t(0)));
  for (auto it = first; it != byBottom.end() && it->first <= maxY; ++it)
    if (near(it->second))
      stops.push_back(it->second);
  std::sort(stops.begin(), stops.end());
}

cPourWalkMemory* cPourWalkMemory::Current()
{
  return currentWalkMemory;
}

void cPourWalkMemory::ForgetPoursOf(const oSignal* signal)
{
  for (tKind& kind : kinds)
    if (kind.key.ownSignal == signal) {
      // The key stays, so that the kind is not made again.
      std::vector<tEntry>().swap(kind.entries);
      kind.index = tIndex();
    }
}

cPourWalkMemory::tKind& cPourWalkMemory::KindFor(const tKey& key)
{
  for (auto& kind : kinds)
    if (kind.key == key)
      return kind;
  kinds.emplace_back();
  kinds.back().key = key;
  return kinds.back();
}

namespace PolygonCalcDetail {
extern cPourBatch* currentBatch;
} // namespace PolygonCalcDetail

bool CalculateFill(oPolygon* polygon, const cTransformation& transformation)
{
  oSignal* signal = polygon->Parent() ? polygon->Parent()->ToSignal() : nullptr;
  if (polygon->pour == ppCutout || !signal) {
    polygon->SetCalculatedData(nullptr);
    return false;
  }
  if (running)
    return false;
  cRunningScope scope;
  // A stop asked of an earlier operation does not stop this one.
  ClearUserBreak();
  // The outline stands in while the calculation runs.
  polygon->SetCalculatedData(polygon->GetContour(&transformation).release());
  cCalculatingFlag calculating(polygon);
  oBoard* board = signal->Parent() ? signal->Parent()->ToBoard() : nullptr;
  if (!CheckUserBreak()) {
    // A stopped pour must not leave its outline to be taken for copper.
    polygon->SetCalculatedData(nullptr);
    return false;
  }
  if (polygon->layer < 1 || polygon->layer > 16 || !board)
    return polygon->IsCalculated();
  cSubtractPolygons visitor;
  try {
    visitor.Run(polygon, transformation, board);
  } catch (const std::bad_alloc&) {
    // The board's run of all pours reports it once, for the whole batch.
    if (PolygonCalcDetail::currentBatch)
      throw;
    ShowOutOfMemory();
    return false;
  }
  return polygon->IsCalculated();
}

void ShowPolygonFault(const oAny* board, const oPolygon* polygon, tPoint p, tPoint q)
{
  cDrawWindow* window = board ? board->GetDrawWindow() : nullptr;
  if (!window)
    return;
  const int32_t dx = std::abs(p.x - q.x), dy = std::abs(p.y - q.y);
  // On the screen the faulty polygon shows over the drawing; the canvas drops it when
  // the polygon leaves the drawing.
  if (window->GetDisplayDevice()->GetOutputKind() == 0)
    window->SetPseudoObject(const_cast<oPolygon*>(polygon), false, false, IdentityTransformation, true);
  window->SetViewCenter(int32_t((int64_t(p.x) + q.x) / 2), int32_t((int64_t(p.y) + q.y) / 2));
  window->SetViewSize(2 * polygon->width + dx / 20 + dx / 2, 2 * polygon->width + dy / 20 + dy / 2);
  cLayerSet layers;
  layers.Insert(polygon->layer);
  window->ShowLayers(layers);
  window->InvalidateAll(false);
}

cSubtractPolygons::~cSubtractPolygons() = default;

cContour* cSubtractPolygons::FreshShape()
{
  if (!shapeBlock)
    shapeBlock.reset(NewContour(PourShapeRecords));
  cContour* block = shapeBlock.get();
  if (block) {
    block->count = 0;
    block->flags = 0;
  }
  return block;
}

void cSubtractPolygons::SubtractShape(const cContour* shape, bool mayBeConcave)
{
  if (!shape || shape->IsTerminator())
    return;
  tContourList owned;
  if (mayBeConcave) {
    // The engine takes convex pieces; shapes built from unions may not be.
    owned.reset(TriangulateContours(shape, true));
    if (owned)
      shape = owned.get();
  }
  int count = 0;
  for (const cContour* c = shape; !c->IsTerminator(); c = c->Next())
    ++count;
  subtractions += count;
  subtractionTotal += uint64_t(count);
  if (Recorder())
    Recorder()(polygon, shape, false);
  cPourJob::tStep step;
  step.kind = cPourJob::tStep::Subtract;
  step.contours.reset(owned ? owned.release() : CopyContourList(shape));
  if (!step.contours)
    throw std::bad_alloc();
  job->steps.push_back(std::move(step));
}

bool cSubtractPolygons::HasOtherPolygon(const oSignal* signal, const oPolygon* polygon)
{
  if (!signal)
    return false;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToPolygon() && child != polygon)
      return true;
  return false;
}

bool cSubtractPolygons::Run(oPolygon* aPolygon, const cTransformation& transformation, oBoard* board)
{
  try {
    return RunPour(aPolygon, transformation, board);
  } catch (const std::bad_alloc&) {
    // Without its steps the pour has no fill; its outline would pass for copper.
    job.reset();
    aPolygon->SetCalculatedData(nullptr);
    ShowStatusMessage(QStringLiteral(""));
    throw;
  }
}

bool cSubtractPolygons::RunPour(oPolygon* aPolygon, const cTransformation& transformation, oBoard* board)
{
  cBusyCursor busy;
  ShowStatusMessage(TR("Processing polygons..."));
  polygon = aPolygon;
  placement = transformation;
  outlinePolygon = board->GetOutlinePolygon();
  outlineMode = outlinePolygon == polygon;
  halfWidth = std::max(int(polygon->width / 2) - 1, 5);
  const oDrawing* drawing = board->GetOwnerDrawing();
  rules = drawing && drawing->GetDesignRules() ? drawing->GetDesignRules() : &DefaultRules();

  if (Recorder())
    Recorder()(polygon, polygon->GetCalculatedData(), true);
  job = std::make_unique<cPourJob>();
  job->outline.reset(CopyContourList(polygon->GetCalculatedData()));
  if (!job->outline)
    throw std::bad_alloc();
  cPolygonEngine check;
  check.Create(polygon->GetCalculatedData(), true, false);
  tPoint p, q;
  if (check.GetError(p, q)) {
    polygon->SetCalculatedData(nullptr);
    ShowPolygonFault(board, polygon, p, q);
    const oSignal* signal = polygon->Parent() ? polygon->Parent()->ToSignal() : nullptr;
    ShowError(TR("Signal '%1' contains an invalid polygon.").arg(signal ? signal->GetName() : QString()));
    ShowStatusMessage(QStringLiteral(""));
    return false;
  }

  ownSignalPass = false;
  ownSignal = polygon->Parent() ? polygon->Parent()->ToSignal() : nullptr;
  polygonClass = ClassOf(ownSignal);
  currentClearance = rules->GetNetClassClearance(rules->mdWireWire, polygonClass, 0);
  currentSignal = nullptr;
  currentClass = 0;
  cPourWalkMemory* memory = cPourWalkMemory::Current();
  // The recorder of the speed records sees every shape.
  if (memory && useWalkMemory && !outlineMode && IsIdentity(placement) && !Recorder()) {
    WalkRemembering(board, *memory);
    // Only pours of the same signal walk alike: what a signal's only pour remembered
    // serves no other, and a board of thousands of such pours kept it for each, as
    // large as the board.
    if (!HasOtherPolygon(ownSignal, polygon))
      memory->ForgetPoursOf(ownSignal);
  } else
    board->Accept(*this, placement);

  ownSignalPass = true;
  if (ownSignal)
    ownSignal->Accept(*this, placement);

  bool finished = false;
  if (!stopped && CheckUserBreak()) {
    job->hatch = polygon->pour == ppHatch ? polygon->spacing : 0;
    job->hatchX = placement.offsetX;
    job->hatchY = placement.offsetY;
    // Without tracking every island stays, whatever the orphans switch says.
    job->keepUnmarked = !tracking || polygon->orphans;
    if (cPourBatch* batch = cPourBatch::Current()) {
      // The outline stands in until the batch stores the fill.
      batch->Queue(polygon, std::move(job));
    } else {
      polygon->SetCalculatedData(job->Execute());
    }
    finished = polygon->IsCalculated();
  } else {
    // A stopped pour keeps no fill: its outline would pass for copper in CAM and checks.
    polygon->SetCalculatedData(nullptr);
  }
  ShowStatusMessage(QStringLiteral(""));
  return finished;
}

std::atomic<int> cPourJob::live{0};

cContour* cPourJob::Execute() const
{
  cPolygonEngine engine;
  engine.Create(outline.get(), true, true);
  for (const tStep& step : steps)
    switch (step.kind) {
    case tStep::Subtract:
      engine.Subtract(step.contours.get());
      break;
    case tStep::RemoveInside:
      engine.RemoveRingsInside(step.contours.get());
      break;
    case tStep::BeginMarking:
      engine.EnsureArranged();
      break;
    case tStep::Mark:
      engine.MarkPieceAt(step.x, step.y, step.withCircle, step.value, step.circleX, step.circleY, step.circleRadius);
      break;
    case tStep::PassOver:
      engine.PassOverFarShapes(step.value);
      break;
    }
  if (EngineHook())
    EngineHook()(engine);
  cContour* fill = engine.TakeResult(keepUnmarked, hatch, hatchX, hatchY);
  if (engine.HasFailed()) {
    // Whatever the engine kept after losing its way is no copper to trust.
    std::free(fill);
    return nullptr;
  }
  return fill;
}

struct cPourBatch::tQueued {
  oPolygon* polygon;
  std::future<cContour*> result;
  bool stored = false;
};

// The batch's own threads: a thread pool that cannot start a thread (its stack finds no
// address space under a memory limit) keeps the work queued for good, and the batch
// would wait on it for ever. A thread the batch could not start is known at once, and
// its work runs on the calling thread.
struct cPourBatch::tHelpers {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::function<void()>> work;
  bool closing = false;
  std::vector<std::thread> threads;

  void Serve()
  {
    for (;;) {
      std::function<void()> next;
      {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [this] { return closing || !work.empty(); });
        if (work.empty())
          return;
        next = std::move(work.front());
        work.pop_front();
      }
      next();
    }
  }

  // Starts threads up to the given count; false when none runs.
  bool Start(int count)
  {
    while (int(threads.size()) < count) {
      try {
        threads.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return !threads.empty();
  }

  ~tHelpers()
  {
    {
      std::lock_guard<std::mutex> hold(lock);
      closing = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
      thread.join();
  }
};

namespace PolygonCalcDetail {
cPourBatch* currentBatch = nullptr;
int pourThreads = 0;
} // namespace PolygonCalcDetail

void SetPourThreadCount(int threads)
{
  pourThreads = std::max(0, threads);
}

int GetPourThreadCount()
{
  return pourThreads > 0 ? pourThreads : std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

cPourBatch::cPourBatch(int threads) : threads(std::max(1, threads)), previous(currentBatch)
{
  currentBatch = this;
}

cPourBatch::~cPourBatch()
{
  // Left by an exception, the batch still stores what its pours gave; the one that
  // left it is the failure its caller reports.
  try {
    Finish();
  } catch (const std::bad_alloc&) {
  }
  currentBatch = previous;
}

cPourBatch* cPourBatch::Current()
{
  return currentBatch && currentBatch->threads > 1 ? currentBatch : nullptr;
}

void cPourBatch::Queue(oPolygon* polygon, std::unique_ptr<cPourJob> job)
{
  auto entry = std::make_unique<tQueued>();
  entry->polygon = polygon;
  auto promise = std::make_shared<std::promise<cContour*>>();
  entry->result = promise->get_future();
  // The job's steps go as soon as it has run: a batch of a thousand pours kept them all
  // until it finished, a copy of the board's shapes for each.
  std::shared_ptr<cPourJob> work(std::move(job));
  std::function<void()> pour = [work, promise]() mutable {
    cContour* fill = nullptr;
    try {
      fill = work->Execute();
    } catch (const std::bad_alloc&) {
      work.reset();
      promise->set_exception(std::current_exception());
      return;
    }
    work.reset();
    promise->set_value(fill);
  };
  if (!helpers)
    helpers = std::make_unique<tHelpers>();
  if (helpers->Start(threads)) {
    {
      std::lock_guard<std::mutex> hold(helpers->lock);
      helpers->work.push_back(std::move(pour));
    }
    helpers->wake.notify_one();
  } else {
    pour();
  }
  ++unstored[polygon];
  queued.push_back(std::move(entry));
  // No more pours in flight than threads asked for.
  if (queued.size() >= size_t(threads))
    queued[queued.size() - size_t(threads)]->result.wait();
}

void cPourBatch::Store(tQueued& entry, bool& filled, bool& outOfMemory)
{
  if (entry.stored)
    return;
  entry.stored = true;
  --unstored[entry.polygon];
  cContour* fill = nullptr;
  try {
    fill = entry.result.get();
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  // A polygon whose fill was dropped while it waited stays without one.
  if (entry.polygon->IsCalculated()) {
    entry.polygon->SetCalculatedData(fill);
    filled = filled && fill;
  } else {
    std::free(fill);
  }
}

bool cPourBatch::HasStored(const oPolygon* polygon) const
{
  const auto found = unstored.find(polygon);
  return found != unstored.end() && found->second == 0;
}

bool cPourBatch::Finish()
{
  bool filled = true;
  bool outOfMemory = false;
  // The helpers compute the pours; what else the caller wants from the board is done
  // meanwhile, with the fills already there stored first for it.
  if (!queued.empty()) {
    for (const std::unique_ptr<tQueued>& entry : queued)
      if (entry->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        Store(*entry, filled, outOfMemory);
    cWhilePoursCompute::RunWaiting();
  }
  for (const std::unique_ptr<tQueued>& entry : queued)
    Store(*entry, filled, outOfMemory);
  queued.clear();
  unstored.clear();
  helpers.reset();
  // Every fill is stored first, and each that failed is none.
  if (outOfMemory)
    throw std::bad_alloc();
  return filled;
}

namespace {
// The pieces not yet run, oldest first, of each thread: a batch finished on another
// thread (a check's or an editor's pours) never runs a piece made for this one.
thread_local std::deque<cWhilePoursCompute*> waitingPieces;
} // namespace

cWhilePoursCompute::cWhilePoursCompute(std::function<void()> work) : work(std::move(work))
{
  waitingPieces.push_back(this);
}

cWhilePoursCompute::~cWhilePoursCompute()
{
  Unlist();
}

void cWhilePoursCompute::Unlist()
{
  const auto at = std::find(waitingPieces.begin(), waitingPieces.end(), this);
  if (at != waitingPieces.end())
    waitingPieces.erase(at);
}

void cWhilePoursCompute::Run()
{
  if (ran)
    return;
  ran = true;
  Unlist();
  work();
}

void cWhilePoursCompute::RunWaiting()
{
  // A piece may make another, or calculate pours itself: each is taken off before it runs.
  while (!waitingPieces.empty())
    waitingPieces.front()->Run();
}

bool cSubtractPolygons::StopAsked()
{
  if (visitCount++ % 128 == 0 && (stopped || !CheckUserBreak())) {
    visitCount = 0;
    stopped = true;
  }
  return stopped;
}

void cSubtractPolygons::EnterSignal(oSignal* signal)
{
  currentSignal = signal;
  currentClass = signal->netClass;
  currentClearance = rules->GetNetClassClearance(rules->mdWireWire, polygonClass, currentClass);
  signalClearanceStale = false;
}

void cSubtractPolygons::CatchUpSignal()
{
  if (signalClearanceStale)
    EnterSignal(currentSignal);
}

void cSubtractPolygons::WalkRemembering(oBoard* board, cPourWalkMemory& memory)
{
  // The box of the outline's points holds the box the engine keeps of its ring.
  cPourWalkMemory::tEntry outline;
  outline.Extend(job->outline.get());
  constexpr double margin = cPolygonEngine::kFarShapeMargin;
  const double nearMinX = outline.minX - margin, nearMinY = outline.minY - margin;
  const double nearMaxX = outline.maxX + margin, nearMaxY = outline.maxY + margin;
  const auto apart = [&](const cPourWalkMemory::tEntry& entry) {
    return entry.maxX < entry.minX || entry.minX > nearMaxX || entry.maxX < nearMinX || entry.minY > nearMaxY ||
           entry.maxY < nearMinY;
  };
  cPourWalkMemory::tKey key;
  key.layer = polygon->layer;
  key.halfWidth = halfWidth;
  key.polygonClass = polygonClass;
  key.isolate = polygon->isolate;
  key.thermals = polygon->thermals;
  key.textsLeftWhole = skipIdleTexts;
  key.ownSignal = ownSignal;
  key.forSignals = true;
  cPourWalkMemory::tKind& signalKind = memory.KindFor(key);
  key.forSignals = false;
  cPourWalkMemory::tKind* elementKind = nullptr;
  const oSignal* elementsBefore = nullptr;
  size_t elementPosition = 0, signalPosition = 0;
  // Where this pour stops among the entries of each indexed kind it meets, and how far
  // it got in that list.
  struct tStops {
    const cPourWalkMemory::tKind* kind;
    std::vector<uint32_t> positions;
    size_t next = 0;
  };
  std::vector<tStops> stopsOfKinds;
  const auto stopsOf = [&](const cPourWalkMemory::tKind& kind) -> tStops* {
    if (!useWalkIndex || !kind.index.built)
      return nullptr;
    for (tStops& stops : stopsOfKinds)
      if (stops.kind == &kind)
        return &stops;
    stopsOfKinds.push_back({&kind, {}, 0});
    kind.index.StopsWithin(kind.entries, nearMinX, nearMinY, nearMaxX, nearMaxY, stopsOfKinds.back().positions);
    return &stopsOfKinds.back();
  };
  const auto passOver = [this](uint64_t shapes) {
    if (shapes == 0)
      return;
    if (!job->steps.empty() && job->steps.back().kind == cPourJob::tStep::PassOver) {
      job->steps.back().value += int(shapes);
    } else {
      cPourJob::tStep step;
      step.kind = cPourJob::tStep::PassOver;
      step.value = int(shapes);
      job->steps.push_back(std::move(step));
    }
  };
  const std::vector<cPourWalkMemory::tChild>& children = memory.ChildrenOf(board);
  for (size_t i = 0; i < children.size(); ++i) {
    const cPourWalkMemory::tChild& walked = children[i];
    oAny* child = walked.object;
    const bool signal = walked.signal;
    if (!signal && !walked.element) {
      CatchUpSignal();
      child->Accept(*this, placement);
      continue;
    }
    if (!signal && (!elementKind || elementsBefore != currentSignal)) {
      key.before = elementsBefore = currentSignal;
      elementKind = &memory.KindFor(key);
    }
    cPourWalkMemory::tKind& kind = signal ? signalKind : *elementKind;
    std::vector<cPourWalkMemory::tEntry>& entries = kind.entries;
    size_t& counter = signal ? signalPosition : elementPosition;
    const size_t position = counter++;
    if (tStops* stops = stopsOf(kind)) {
      // Every entry up to the next stop lies apart: passed over at once, within the run
      // of elements or signals that this child begins.
      std::vector<uint32_t>& at = stops->positions;
      while (stops->next < at.size() && at[stops->next] < position)
        ++stops->next;
      const size_t stop = stops->next < at.size() ? at[stops->next] : entries.size();
      if (stop > position) {
        const size_t count = std::min(stop - position, size_t(walked.runEnd) - i);
        if (StopAsked())
          return;
        if (signal) {
          // Only what is walked later reads the signal's clearance.
          currentSignal = children[i + count - 1].object->ToSignal();
          signalClearanceStale = true;
        }
        passOver(kind.index.shapesBefore[position + count] - kind.index.shapesBefore[position]);
        counter = position + count;
        i += count - 1;
        continue;
      }
    }
    ++walkLookTotal;
    if (entries.size() <= position)
      entries.resize(position + 1);
    cPourWalkMemory::tEntry& entry = entries[position];
    if (entry.object == child && entry.passable && apart(entry)) {
      if (StopAsked())
        return;
      if (signal) {
        currentSignal = child->ToSignal();
        signalClearanceStale = true;
      }
      passOver(uint64_t(entry.shapes));
      continue;
    }
    const size_t firstStep = job->steps.size();
    const int polygonsBefore = polygonsMet;
    // A signal sets its own.
    if (!signal)
      CatchUpSignal();
    child->Accept(*this, placement);
    if (stopped)
      return;
    if (entry.object == child)
      continue;
    cPourWalkMemory::tEntry made;
    made.object = child;
    made.passable = polygonsMet == polygonsBefore;
    for (size_t s = firstStep; s < job->steps.size() && made.passable; ++s) {
      const cPourJob::tStep& step = job->steps[s];
      made.passable = step.kind == cPourJob::tStep::Subtract;
      made.shapes += cPolygonEngine::CountSubtractedShapes(step.contours.get());
      made.Extend(step.contours.get());
    }
    entry = made;
  }
  CatchUpSignal();
  memory.IndexWhenWhole(signalKind, true);
  if (elementKind)
    memory.IndexWhenWhole(*elementKind, false);
}

bool cSubtractPolygons::Visit(oAny* object, const cTransformation& transformation)
{
  if (StopAsked())
    return false;
  // Objects placed by a transformation are looked at where they land.
  std::unique_ptr<oAny> clone(IsIdentity(transformation) ? nullptr : object->TransformedCopy(&transformation));
  oAny* placed = clone ? clone.get() : object;
  return ownSignalPass ? VisitOwnSignal(object, placed) : VisitBoard(object, placed, transformation);
}

bool cSubtractPolygons::VisitOwnSignal(oAny* object, oAny* placed)
{
  if (object->ToPolygon())
    return false;
  if (object == ownSignal)
    return true;
  if (!tracking) {
    cPourJob::tStep step;
    step.kind = cPourJob::tStep::BeginMarking;
    job->steps.push_back(std::move(step));
    tracking = true;
  }
  const int layer = polygon->layer;
  const int h = halfWidth;
  const int reachBase = std::max(rules->slThermalIsolate, polygon->isolate) + h;
  const bool contact = placed->ToContact() || placed->ToVia();
  ++objectNumber;
  int state = 1;
  for (int probe = 0; state != 0 && probe < 64; ++probe) {
    int32_t px = 0, py = 0, cx = 0, cy = 0, radius = 0;
    bool answered = false;
    if (const oVia* via = placed->ToVia())
      answered = via->GetThermalSpokePoint(state, px, py, 2 * h, layer, cx, cy, radius);
    else if (const oPad* pad = placed->ToPad())
      answered = pad->GetThermalSpokePoint(state, px, py, 2 * h, layer, cx, cy, radius);
    else if (const oSmd* smd = placed->ToSmd())
      answered = smd->GetThermalSpokePoint(state, px, py, 2 * h, layer, cx, cy, radius);
    else
      answered = placed->GetThermalSpokePoint(state, px, py, layer);
    if (!answered)
      break;
    const double reach = double(radius) + reachBase;
    const int32_t circle = int32_t(std::trunc(std::sqrt(reach * reach + double(h) * h)));
    const bool throughContact = contact && probe > 0;
    cPourJob::tStep step;
    step.kind = cPourJob::tStep::Mark;
    step.x = px;
    step.y = py;
    step.withCircle = throughContact;
    step.value = objectNumber;
    step.circleX = cx;
    step.circleY = cy;
    step.circleRadius = circle;
    job->steps.push_back(std::move(step));
  }
  return true;
}

bool cSubtractPolygons::SubtractThermal(oAny* placed, const cTransformation& transformation, const oAny* attached)
{
  int32_t side = 0;
  const oContact* contact = placed->ToContact();
  const tContourList shape(placed->GetThermalShape(
      2 * halfWidth, polygon->layer, side, contact ? contact->GetAttachedWires() : nullptr,
      contact ? transformation : IdentityTransformation));
  if (!shape)
    return false;
  SubtractShape(shape.get(), true);
  int32_t x = 0, y = 0;
  placed->GetCenter(x, y);
  cContour* square = FreshShape();
  if (!square)
    return true;
  const cTransformation turn(contact ? placed->GetRotation() : cRotation(), 0, 0);
  square->SetTransformedShape(x, y, side, side, 0, 0, turn, GetOutlineToleranceMode(4));
  SubtractShape(square, false);
  (void)attached;
  return true;
}

bool cSubtractPolygons::SubtractPolygon(oPolygon* other, int blockingLayer, int clearance, int shapeFlags)
{
  const int grow = clearance + halfWidth;
  tContourList made;
  const cContour* contours = nullptr;
  const bool packagePolygon = other->Parent() && other->Parent()->ToPackage();
  if (outlineMode || packagePolygon) {
    contours = other->GetCalculatedData();
  } else {
    made = other->GetContour(&placement);
    contours = made.get();
  }
  if (!contours)
    return false;
  oWire edge;
  for (const cContour* c = contours; !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i + 1 < c->GetCount(); ++i) {
      const tPoint a = c->GetPoint(i), b = c->GetPoint(i + 1);
      edge.Set(a.x, a.y, b.x, b.y, other->width, blockingLayer, 0);
      cContour* shape = FreshShape();
      if (shape && edge.AddToPolygonCalculator(*shape, grow, blockingLayer, shapeFlags))
        SubtractShape(shape, false);
    }
  cPourJob::tStep step;
  step.kind = cPourJob::tStep::RemoveInside;
  step.contours.reset(CopyContourList(contours));
  job->steps.push_back(std::move(step));
  return false;
}

bool cSubtractPolygons::VisitBoard(oAny* object, oAny* placed, const cTransformation& transformation)
{
  const int layer = polygon->layer;
  if (object->ToPolygon())
    ++polygonsMet;
  if (!object->ToElement() && placed->ToSignal())
    EnterSignal(placed->ToSignal());
  if (placed->ToContactRef())
    return false;
  if (object->ToPackage() || object->ToElement())
    return true;

  int blocking = placed->GetPolygonBlockingLayer(layer);
  if (blocking == 0) {
    const int own = placed->GetLayer();
    if (own == 17)
      blocking = placed->ToVia() ? 17 : 18;
    else if (own == 18 && !placed->ToVia())
      blocking = 18;
    else if (skipIdleTexts && object->ToText() && !TextStrokesBlock(object->ToText(), transformation, layer))
      // Every pour would otherwise take the names and values of all elements apart
      // into strokes, none of which it subtracts.
      return false;
    else
      return true;
  }
  if (outlineMode && blocking != layer)
    return false;
  if (placed->HasFlags(ofAttachedToContact) && !attachedPass)
    return false;

  // The signal's own copper joins the fill.
  oContact* contact = placed->ToContact();
  oVia* via = placed->ToVia();
  const oSignal* contactSignal = contact ? contact->Signal() : nullptr;
  oPolygon* other = object->ToPolygon();
  if (contact && ownSignal && contactSignal == ownSignal) {
    if (polygon->thermals)
      SubtractThermal(placed, transformation, nullptr);
    return false;
  }
  if (via && currentSignal == ownSignal) {
    if (polygon->thermals)
      SubtractThermal(placed, IdentityTransformation, nullptr);
    return false;
  }
  if (currentSignal && currentSignal == ownSignal && !(other && other->pour == ppCutout))
    return false;

  if (contact) {
    if (oContainer* attached = contact->GetAttachedWires()) {
      attachedPass = true;
      attachedClass = ClassOf(contactSignal);
      for (oAny* item : attached->GetItems())
        if (item)
          Visit(item, transformation);
      attachedPass = false;
    }
  }

  const bool splinePiece = placed->ToWire() && placed->Parent() && placed->Parent()->ToSpline();
  const int shapeFlags = outlineMode || splinePiece ? 12 : 4;
  int clearance = 0;
  if (attachedPass)
    clearance = rules->GetNetClassClearance(rules->mdWirePad, polygonClass, attachedClass);
  else if (blocking == layer || blocking == 17 || blocking == 18)
    clearance = currentClearance;
  else if (blocking == 20) {
    clearance = rules->mdCopperDimension;
    if (clearance == 0 && !placed->ToHole())
      return false;
  } else {
    clearance = rules->mdRestrict;
  }

  if (other) {
    if (other == outlinePolygon)
      return false;
    if (!outlineMode && other->rank >= polygon->rank && other->pour != ppCutout)
      return false;
    int distance = 0;
    if (outlineMode)
      distance = polygon->isolate;
    else if (other->pour == ppCutout)
      distance = rules->mdRestrict;
    else
      distance = std::max({clearance, polygon->isolate, other->isolate});
    return SubtractPolygon(other, blocking, distance, shapeFlags);
  }

  if (contact)
    clearance = rules->GetNetClassClearance(rules->mdWirePad, polygonClass, ClassOf(contactSignal));
  else if (via)
    clearance = rules->GetNetClassClearance(rules->mdWireVia, polygonClass, currentClass);
  const int distance = outlineMode ? polygon->isolate : std::max(clearance, polygon->isolate);
  cContour* shape = FreshShape();
  if (!shape || !placed->AddToPolygonCalculator(*shape, distance + halfWidth, blocking, shapeFlags))
    return true;
  SubtractShape(shape, false);
  return false;
}

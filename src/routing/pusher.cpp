/*
 * Clears the way for a newly routed path by moving the tracks that violate it, depth first: the
 * closest violating track is led around the pushing item, and the part that moved then pushes what
 * it hits itself. Tracks that cannot be pushed wait in a queue and later act as pushing items,
 * generation by generation. The route mark shows which wires are pushing now, RebounderFlag which
 * objects wait in the queue, PushedFlag what has moved. A track with either of the first two is
 * locked, and a closest violation that lies on one fails the push. After success the runs with
 * PushedFlag are glossed; after failure marks, flags and queue are cleared.
 */
#include "routing/pusher.h"

#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/contourmaker.h"
#include "routing/glosser.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <algorithm>
#include <memory>

// Yields true without a report when the condition holds. Otherwise it reports and yields the
// negated answer of ReportAssertion, so a condition can be checked and acted on in one if.
#define PUSHER_ASSERT(condition, text) \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

namespace PusherDetail {

bool IsCopper(int layer)
{
  return layer >= 1 && layer <= 16;
}

// Only wires carry the mark; vias and other objects in the list are passed over. PathIsLocked
// reads it to keep a pushing item from being pushed in turn.
void SetAnchors(const std::vector<oAny*>& objects, uint8_t value)
{
  for (oAny* object : objects)
    if (oWire* wire = object->ToWire())
      wire->SetRouteMark(value);
}

void SetFlagsOn(const std::vector<oAny*>& objects, uint32_t bits, bool on)
{
  for (oAny* object : objects) {
    if (on)
      object->SetFlags(bits);
    else
      object->ClearFlags(bits);
  }
}

// One object that is not pushable rules out the whole track. An empty track would pass, which is
// why PushFromItem handles that case first.
bool IsPushableTrack(const std::vector<oAny*>& track)
{
  return std::all_of(track.begin(), track.end(), [](const oAny* object) {
    return IsPushableWire(object) && !object->HasFlags(cPusher::RebounderFlag);
  });
}

// The run of the item's objects from the first to the last one that a record names.
std::vector<oAny*> GetConnectedObstacles(const tViolationList& records, const std::vector<oAny*>& ConnectedObstacles)
{
  const auto named = [&records](const oAny* object) {
    return std::any_of(records.begin(), records.end(),
                       [object](const tViolation& record) { return record.object == object; });
  };
  const auto FrontCopyPos = std::find_if(ConnectedObstacles.begin(), ConnectedObstacles.end(), named);
  if (!PUSHER_ASSERT(FrontCopyPos != ConnectedObstacles.end(), "FrontCopyPos != ConnectedObstacles.end()"))
    return {};
  // The base of the reverse iterator lies one past the last named object, so that object is
  // included. With objects 0 to 4 and records naming 1 and 3, the result is 1, 2, 3: the unnamed 2
  // stays to keep the run unbroken.
  const auto last = std::find_if(ConnectedObstacles.rbegin(), ConnectedObstacles.rend(), named);
  return std::vector<oAny*>(FrontCopyPos, last.base());
}

// Only the stretch of obstacles on the track's layer counts: leading objects on other
// copper layers go, and the list ends before the next one. Vias and pads stay.
void KeepLayerRun(std::vector<oAny*>& Obstacles, int layer)
{
  const auto onOtherCopper = [layer](const oAny* object) {
    const int objectLayer = object->GetLayer();
    return IsCopper(objectLayer) && objectLayer != layer;
  };
  // With objects on layers 1, 16, 16, 1 and layer 16 wanted, the first erase leaves 16, 16, 1 and
  // the second 16, 16. The first object left is never on another copper layer, so the second erase
  // cannot empty the list.
  const auto FirstLayerMatchPos = std::find_if_not(Obstacles.begin(), Obstacles.end(), onOtherCopper);
  if (!PUSHER_ASSERT(FirstLayerMatchPos != Obstacles.end(), "FirstLayerMatchPos != Obstacles.end()")) {
    Obstacles.clear();
  } else {
    Obstacles.erase(Obstacles.begin(), FirstLayerMatchPos);
    Obstacles.erase(std::find_if(Obstacles.begin(), Obstacles.end(), onOtherCopper), Obstacles.end());
  }
  PUSHER_ASSERT(!Obstacles.empty(), "!Obstacles.empty()");
}

std::vector<oWire*> GetTrackWires(const cRoutePath& track)
{
  std::vector<oWire*> wires;
  for (oAny* Any : track.objects) {
    if (PUSHER_ASSERT(Any->ToWire(), "Any->ToWire()"))
      wires.push_back(Any->ToWire());
  }
  return wires;
}

void DeleteWires(std::vector<oWire*>& wires)
{
  for (oWire* wire : wires)
    delete wire;
  wires.clear();
}

// The signal given is a fallback for a path that names none itself, as when the list of wires is
// empty.
cRoutePath PathOf(const std::vector<oWire*>& wires, oSignal* signal)
{
  cRoutePath path(wires);
  if (!path.theSignal)
    path.theSignal = signal;
  return path;
}


} // namespace PusherDetail

bool PathIsLocked(const std::vector<oAny*>& list)
{
  return std::any_of(list.begin(), list.end(), [](const oAny* object) {
    const oWire* wire = object->ToWire();
    return object->HasFlags(cPusher::RebounderFlag) || (wire && wire->GetRouteMark());
  });
}

bool DoesPathContainRebounder(const std::vector<oAny*>& list)
{
  return std::any_of(list.begin(), list.end(),
                     [](const oAny* object) { return object->HasFlags(cPusher::RebounderFlag); });
}

// ---------------------------------------------------------------------------------

void cPusher::Init(cRoutePath& path)
{
  // The clock starts once per push, so the time budget covers the whole recursion and the rebound
  // queue together, not each item.
  startTime = ReadEngineClock();
  routedSignal = path.theSignal;
  routeWidth = path.GetMaxWidth();
  routeLayer = uint8_t(path.GetLayer());
  generation = 0;
  reboundQueue.clear();
  orderCounter = 1;
  touchedSignals.clear();
  // The signal is flagged along with its wires because the later cleanup looks at the signal's
  // flag first and skips the wires of signals without it.
  if (routedSignal)
    routedSignal->SetFlags(PushedFlag);
  for (oAny* object : path.objects)
    if (object->ToWire())
      object->SetFlags(PushedFlag);
}

bool cPusher::IsOutOfTime() const
{
  // The division drops fractions, so with a budget of 10 an elapsed time of 10999999 still counts
  // as 10 and passes; 11000000 is the first to fail.
  return (ReadEngineClock() - startTime) / 1000000 > BudgetMilliseconds;
}

// An empty path or one with an arc counts as success with nothing pushed. On failure only the
// queue, marks and flags are reset here; tracks already replaced are not put back.
bool cPusher::Push(cRoutePath& path, bool glossOwn)
{
  if (path.empty() || path.HasArc())
    return true;
  Init(path);
  if (PushFromItem(path.objects, routeLayer) && ProcessReboundQueue()) {
    GlossPushedTracks(glossOwn);
    return true;
  }
  ResetQueue();
  ClearPushFlags();
  return false;
}

// Resolves one violation per pass until the search returns an empty track, which is the success
// case. Every other way out of the loop leads through the same end, so the item's marks come off
// on failure too. They stay set during the recursion, so that no deeper item can push this one
// back.
bool cPusher::PushFromItem(const std::vector<oAny*>& objects, uint8_t itemLayer)
{
  PusherDetail::SetAnchors(objects, 1);
  bool result = false;
  for (;;) {
    if (IsOutOfTime())
      break;
    std::vector<oAny*> track;
    uint8_t trackLayer = itemLayer;
    int32_t trackWidth = 0;
    tViolationList records;
    if (!FindClosestViolation(objects, itemLayer, track, trackLayer, trackWidth, records,
                              rememberPairs ? &pairAnswers : nullptr))
      break;
    if (track.empty()) {
      result = true;
      break;
    }
    if (PathIsLocked(track))
      break;
    // The item itself is not changed by an obstacle that cannot move: the obstacle is queued to
    // push back later, and the search goes on with the next violation.
    if (!PusherDetail::IsPushableTrack(track)) {
      EnqueueRebounder(track, trackLayer);
      continue;
    }
    cRoutePath T(track);
    if (!PushTrack(records, objects, trackWidth, T))
      break;
    // PushTrack leaves the track empty when no wire had to be replaced, and this ends the item as
    // done.
    if (T.empty()) {
      result = true;
      break;
    }
    // The moved part pushes what it hits now, depth first.
    const std::vector<oAny*> moved = T.objects;
    if (!PushFromItem(moved, uint8_t(T.GetLayer())))
      break;
  }
  PusherDetail::SetAnchors(objects, 0);
  return result;
}

bool cPusher::PushTrack(const tViolationList& records, const std::vector<oAny*>& itemObjects, int32_t trackWidth,
                        cRoutePath& track)
{
  namespace D = PusherDetail;
  std::vector<oAny*> obstacles;
  // An item of the routed signal is walked around as a whole, any other only along the run that
  // the records name.
  if (!itemObjects.empty() && itemObjects.front()->Signal() == routedSignal)
    obstacles = itemObjects;
  else
    obstacles = D::GetConnectedObstacles(records, itemObjects);
  const int trackLayer = track.GetLayer();
  D::KeepLayerRun(obstacles, trackLayer);
  const int mode = ChooseContourMode(records, itemObjects);
  const std::vector<oWire*> wires = D::GetTrackWires(track);
  tWireList ToRemove, ToAdd;
  bool walked = false;
  // Mode 3 walks around the obstacles as they are, in their direction; otherwise the set is
  // widened first and the walk chooses its own way.
  if (mode == 3) {
    const oWire* first = wires.empty() ? nullptr : wires.front();
    walked = first && WalkAround(obstacles, first->layer, first->Signal(), trackWidth, wires, ToRemove, ToAdd,
                                 cdObstacleDirection);
  } else {
    std::vector<oAny*> expanded;
    CollectTrackObstacles(obstacles, trackLayer, expanded);
    walked = WalkAroundAuto(expanded, trackWidth, wires, ToRemove, ToAdd);
  }
  // The new wires belong to this method until they are put into the track, so both early returns
  // have to delete them.
  if (!walked) {
    D::DeleteWires(ToAdd);
    return false;
  }
  if (ToRemove.empty()) {
    D::DeleteWires(ToAdd);
    track.objects.clear();
    return true;
  }
  const std::vector<oAny*> removed(ToRemove.begin(), ToRemove.end());
  PUSHER_ASSERT(!PathIsLocked(removed), "!PathIsLocked(ToRemove)");
  oSignal* signal = ToRemove.front()->Signal();
  cRoutePath added = D::PathOf(ToAdd, signal);
  const cRoutePath old = D::PathOf(ToRemove, signal);
  track.ReplaceSubPath(added, old, false);
  // The flags move from the old wires to the new ones, so that the gloss later finds exactly the
  // wires that are now in place.
  D::SetFlagsOn(removed, PushFlags, false);
  D::SetFlagsOn(added.objects, PushedFlag, true);
  if (signal)
    signal->SetFlags(PushedFlag);
  RecordTouchedSignal(signal);
  // The recursion pushes from the part that moved.
  track = std::move(added);
  return true;
}

// Only the first record decides. Mode 3 needs a wire that belongs to a signal, and is not used in
// the first generation when the routed item ends at a via with a single connection.
int cPusher::ChooseContourMode(const tViolationList& records, const std::vector<oAny*>& itemObjects) const
{
  if (records.empty())
    return 0;
  const oAny* object = records.front().object;
  if (generation == 0 && object->Signal() == routedSignal && EndsAtSingleVia(itemObjects))
    return 0;
  return object->Signal() && object->ToWire() ? 3 : 0;
}

// Looks for a via at the front of the list, then at the back, then as the sole object connected to
// the first wire's one end. The via counts only when exactly one object meets it on the routed
// layer.
bool cPusher::EndsAtSingleVia(const std::vector<oAny*>& itemObjects) const
{
  if (itemObjects.empty())
    return false;
  oVia* via = itemObjects.front()->ToVia();
  if (!via)
    via = itemObjects.back()->ToVia();
  if (!via) {
    const oWire* FirstWire = itemObjects.front()->ToWire();
    if (!PUSHER_ASSERT(FirstWire, "FirstWire"))
      return false;
    tObjectList found;
    GetConnectedObjects(FirstWire, FirstWire->OneEnd(), FirstWire->layer, found);
    if (found.size() == 1)
      via = found.front()->ToVia();
  }
  if (!via)
    return false;
  tObjectList touching;
  GetConnectedObjects(via, via->Location(), routeLayer, touching);
  return touching.size() == 1;
}

void cPusher::EnqueueRebounder(const std::vector<oAny*>& objects, uint8_t itemLayer)
{
  if (DoesPathContainRebounder(objects)) {
    MergeIntoRebounder(objects);
    return;
  }
  reboundQueue.push_back(tPushItem{objects, itemLayer});
  PusherDetail::SetFlagsOn(objects, RebounderFlag, true);
}

void cPusher::MergeIntoRebounder(const std::vector<oAny*>& Path)
{
  if (!PUSHER_ASSERT(DoesPathContainRebounder(Path), "DoesPathContainRebounder(Path)"))
    return;
  const auto isRebounder = [](const oAny* object) { return object->HasFlags(RebounderFlag); };
  const auto FirstReboundObj = std::find_if(Path.begin(), Path.end(), isRebounder);
  oAny* RebounderObj = FirstReboundObj != Path.end() ? *FirstReboundObj : nullptr;
  if (!PUSHER_ASSERT(RebounderObj, "RebounderObj"))
    return;
  const auto holder = std::find_if(reboundQueue.begin(), reboundQueue.end(), [RebounderObj](const tPushItem& item) {
    return std::find(item.objects.begin(), item.objects.end(), RebounderObj) != item.objects.end();
  });
  if (holder == reboundQueue.end())
    return;
  if (!PUSHER_ASSERT(FirstReboundObj != Path.end(), "FirstReboundObj != Path.end()"))
    return;
  const auto afterRun = std::find_if_not(FirstReboundObj, Path.end(), isRebounder);
  // The unflagged objects before and after the flagged run are put around the queued ones: a
  // queued R, S and a path a, R, S, b give a, R, S, b as one item.
  holder->objects.insert(holder->objects.begin(), Path.begin(), FirstReboundObj);
  holder->objects.insert(holder->objects.end(), afterRun, Path.end());
  PusherDetail::SetFlagsOn(holder->objects, RebounderFlag, true);
}

// An empty item marks the end of a generation. From A, B, marker, pushing A may queue C, giving B,
// marker, C; when the marker comes up, C is still waiting, so the generation rises and a new
// marker goes behind C. A marker that leaves the queue empty means that all is settled, and
// exceeding MaxGeneration stops items that keep pushing each other.
bool cPusher::ProcessReboundQueue()
{
  generation = 1;
  reboundQueue.push_back(tPushItem());
  for (;;) {
    if (reboundQueue.empty())
      return true;
    for (const tPushItem& item : reboundQueue)
      PusherDetail::SetAnchors(item.objects, 1);
    // Copied, because pop_front destroys the entry and the push may append to the queue while it
    // still reads the objects.
    const tPushItem item = reboundQueue.front();
    reboundQueue.pop_front();
    // The item has left the queue, so ResetQueue can no longer reach its flag: it must come off
    // here.
    PusherDetail::SetFlagsOn(item.objects, RebounderFlag, false);
    if (item.objects.empty()) {
      if (reboundQueue.empty())
        return true;
      if (++generation > MaxGeneration)
        return false;
      reboundQueue.push_back(tPushItem());
    } else if (!PushFromItem(item.objects, item.layer)) {
      return false;
    }
  }
}

void cPusher::RecordTouchedSignal(oSignal* signal)
{
  if (!signal)
    return;
  // Each signal is listed once, at the place of its latest push: pushes of A, B, A leave B with 2
  // and A with 3. The gloss collects its paths in this order.
  touchedSignals.erase(std::remove_if(touchedSignals.begin(), touchedSignals.end(),
                                      [signal](const std::pair<oSignal*, int32_t>& entry) { return entry.first == signal; }),
                       touchedSignals.end());
  touchedSignals.emplace_back(signal, orderCounter++);
}

std::vector<oSignal*> cPusher::GetTouchedSignals() const
{
  std::vector<oSignal*> list;
  for (const auto& entry : touchedSignals)
    list.push_back(entry.first);
  return list;
}

void cPusher::CollectSignalRuns(oSignal* signal, std::vector<cRoutePath*>& paths)
{
  const auto pushed = [](const oAny* object) { return object->HasFlags(PushedFlag); };
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
    oWire* wire = child->ToWire();
    // A track may hold more than one pushed run: each is taken in turn until the wire
    // that led to it is taken too.
    while (wire && wire->HasFlags(PushedFlag)) {
      tObjectList track;
      CollectTrack(wire, wire->layer, track, true);
      std::vector<oAny*> Path(track.begin(), track.end());
      const auto FirstVisitPos = std::find_if(Path.begin(), Path.end(), pushed);
      if (!PUSHER_ASSERT(FirstVisitPos != Path.end(), "FirstVisitPos != Path.end()")) {
        // Without this the wire would keep its flag and the enclosing loop would never end.
        wire->ClearFlags(PushFlags);
        break;
      }
      // The tail goes first: erasing behind FirstVisitPos leaves that iterator valid for the
      // second erase, while erasing the front first would invalidate it.
      Path.erase(std::find_if_not(FirstVisitPos, Path.end(), pushed), Path.end());
      Path.erase(Path.begin(), FirstVisitPos);
      PUSHER_ASSERT(!Path.empty(), "!Path.empty()");
      PUSHER_ASSERT(!PathIsLocked(Path), "!PathIsLocked(Path)");
      // The caller owns the new path; GlossPushedTracks deletes it after the gloss.
      paths.push_back(new cRoutePath(Path));
      PusherDetail::SetFlagsOn(Path, PushFlags, false);
    }
  }
}

void cPusher::CollectPushedPaths(bool glossOwn, std::vector<cRoutePath*>& paths)
{
  bool routedTouched = false;
  for (const auto& entry : touchedSignals) {
    oSignal* signal = entry.first;
    routedTouched = routedTouched || signal == routedSignal;
    if (signal != routedSignal || glossOwn) {
      CollectSignalRuns(signal, paths);
      signal->ClearFlags(PushedFlag);
    }
  }
  if (!routedSignal)
    return;
  // Init flagged the routed wires even if no push touched their signal, so they are still
  // collected here when the own track is to be glossed.
  if (glossOwn && !routedTouched)
    CollectSignalRuns(routedSignal, paths);
  // Needed above all without glossOwn, when the routed signal's wires were not collected and still
  // carry their flags.
  routedSignal->ClearFlagsRecursive(PushFlags);
}

void cPusher::GlossPushedTracks(bool glossOwn)
{
  std::vector<cRoutePath*> paths;
  CollectPushedPaths(glossOwn, paths);
  const oDrawing* drawing = routedSignal ? routedSignal->GetOwnerDrawing() : nullptr;
  GlossingEngine& engine = GlossingEngine::Instance();
  engine.SetMode(0);
  if (!paths.empty())
    engine.GlossPaths(paths, drawing && IsOrthogonalBendStyle(drawing));
  for (cRoutePath* path : paths)
    delete path;
}

// Marks and flags must go before the list is dropped, since it is the only record of which objects
// wait; any left over would lock those tracks in the next push.
void cPusher::ResetQueue()
{
  for (const tPushItem& item : reboundQueue) {
    PusherDetail::SetAnchors(item.objects, 0);
    PusherDetail::SetFlagsOn(item.objects, RebounderFlag, false);
  }
  reboundQueue.clear();
}

void cPusher::ClearPushFlags()
{
  oBoard* board = routedSignal ? routedSignal->GetBoard() : nullptr;
  if (!board)
    return;
  // Checking the signals alone is enough, because Init and PushTrack flag a signal whenever they
  // flag its wires.
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next())
    if (signal->HasFlags(PushedFlag))
      signal->ClearFlagsRecursive(PushFlags);
}

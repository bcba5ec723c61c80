#include "checks/drcerrors.h"

#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "geometry/units.h"
#include "model/blocklists.h"
#include "model/dflayers.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "threadwork.h"

#include <QColor>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// The names of the finding kinds, by kind number.
const char* const kKindNames[] = {
  "",
  "Drill Size",
  "Drill Distance",
  "Width",
  "Dimension",
  "Clearance",
  "Restrict",
  "Keepout",
  "Angle",
  "Off Grid",
  "Wire Style",
  "No Vector Font",
  "No real Vector Font",
  "Layer Abuse",
  "Layer Setup",
  "Blind Via Ratio",
  "Micro Via Size",
  "Invalid Polygon",
  "Stop Mask",
  "Overlap",
  "Clearance (polygons with same rank)",
  "Airwire",
  "Unconnected Wires",
  "Wire Stub",
  "undefined",
};
constexpr int kKindCount = int(sizeof kKindNames / sizeof kKindNames[0]);
// Airwire findings lie on the layer of the unrouted signals and have a type of their own.
constexpr int kUnroutedLayer = 19;
constexpr int kUnroutedType = 4;
// The enlarged area reaches one inch beyond the selected one.
constexpr int64_t kAreaMargin = 8128000;
// The overlay's box: every coordinate a drawing can hold.
constexpr int32_t kOverlayLimit = 640000000;

uint64_t RotateLeft8(uint64_t value)
{
  return (value << 8) | (value >> 56);
}

// A side grown outwards, or left as it is where growing would leave the 32-bit range.
int32_t Grown(int32_t side, int64_t by)
{
  const int64_t grown = int64_t(side) + by;
  return grown < INT32_MIN || grown > INT32_MAX ? side : int32_t(grown);
}

// Steps of 16 bytes, as the records' sizes go. The lock guards against a record deleted
// on another thread, which the checks never do but nothing forbids.
using cDrcRecordLists = cBlockLists<16, 256>;

// Inline: a check takes two records for each of its few hundred thousand findings.
inline cDrcRecordLists& RecordLists()
{
  // Never destroyed: records may be deleted while the program ends. The chunks are
  // kept: each check deletes the last one's findings and makes about as many again.
  static cDrcRecordLists* const lists = new cDrcRecordLists(true);
  return *lists;
}

// The blocks a thread keeps while it reserves, by list, and how many reservations are
// open on it. The lists' lock is one line of memory that the threads of a check hand to
// each other on every refill: with fewer than a hundred blocks a refill, four threads
// spend a sixth of their comparing on that lock.
struct tRecordReserve {
  static constexpr size_t kBatch = 128;
  static constexpr size_t kLists = cDrcRecordLists::kLargest / cDrcRecordLists::kStep + 1;
  void* blocks[kLists][kBatch];
  size_t counts[kLists];
  int open;
};
// Reached without a call: the library is linked at the program's start.
thread_local __attribute__((tls_model("initial-exec"))) tRecordReserve gReserve = {};

// The outline, made on the heap, moved into a record; the heap's block goes back at
// once, to be taken again by the next outline made on the thread.
cContour* MoveToRecord(cContour* made)
{
  if (!made)
    return nullptr;
  const tContourList owned(made);
  const size_t size = GetContourListSize(made);
  void* record = DrcRecords::Take(size);
  std::memcpy(record, made, size);
  return static_cast<cContour*>(record);
}

} // namespace

cContour* cDrcDeferredOutline::MakeRecord() const
{
  return MoveToRecord(Make());
}

void cDrcOutlineFree::operator()(cContour* list) const noexcept
{
  DrcRecords::Give(list, GetContourListSize(list));
}

DrcRecords::cThreadReserve::cThreadReserve()
{
  ++gReserve.open;
}

DrcRecords::cThreadReserve::~cThreadReserve()
{
  if (--gReserve.open > 0)
    return;
  for (size_t list = 0; list < tRecordReserve::kLists; ++list) {
    for (size_t k = 0; k < gReserve.counts[list]; ++k)
      RecordLists().Give(gReserve.blocks[list][k], list * cDrcRecordLists::kStep);
    gReserve.counts[list] = 0;
  }
}

void* DrcRecords::Take(size_t size)
{
  if (size == 0 || size > cDrcRecordLists::kLargest)
    return ::operator new(size);
  if (gReserve.open > 0) {
    const size_t list = (size + cDrcRecordLists::kStep - 1) / cDrcRecordLists::kStep;
    size_t& count = gReserve.counts[list];
    if (count == 0) {
      RecordLists().TakeMany(size, gReserve.blocks[list], tRecordReserve::kBatch);
      count = tRecordReserve::kBatch;
    }
    return gReserve.blocks[list][--count];
  }
  return RecordLists().Take(size);
}

void DrcRecords::Give(void* block, size_t size) noexcept
{
  if (!block)
    return;
  if (size == 0 || size > cDrcRecordLists::kLargest) {
    ::operator delete(block);
    return;
  }
  RecordLists().Give(block, size);
}

cDrcPolygon::cDrcPolygon(int kind, cContour* outline, std::shared_ptr<const cDesignRules> rules, int netClass)
    : m_kind(kind), m_netClass(netClass), m_rules(std::move(rules)), m_outline(MoveToRecord(outline))
{
  if (m_outline)
    m_box = m_outline->GetBoundingBox(true);
}

cDrcPolygon::cDrcPolygon(int kind, std::unique_ptr<cDrcDeferredOutline> outline,
                         std::shared_ptr<const cDesignRules> rules, int netClass)
    : m_kind(kind), m_netClass(netClass), m_rules(std::move(rules)), m_deferred(std::move(outline))
{
}

cDrcPolygon::~cDrcPolygon() = default;

namespace {

std::atomic<uint64_t> inactiveStatesSet{0};

} // namespace

void cDrcPolygon::SetState(int state)
{
  m_state = state;
  if (state != ERROR_STATE_ACTIVE)
    inactiveStatesSet.fetch_add(1, std::memory_order_relaxed);
}

uint64_t cDrcPolygon::InactiveStatesSet()
{
  return inactiveStatesSet.load(std::memory_order_relaxed);
}

void cDrcPolygon::MakeOutline() const
{
  if (!m_deferred)
    return;
  m_outline.reset(m_deferred->MakeRecord());
  m_deferred.reset();
  if (m_outline)
    m_box = m_outline->GetBoundingBox(true);
}

const cBox& cDrcPolygon::GetBox() const
{
  MakeOutline();
  return m_box;
}

const cContour* cDrcPolygon::GetOutline() const
{
  MakeOutline();
  return m_outline.get();
}

cBox cDrcPolygon::GetReach() const
{
  return m_deferred ? m_deferred->GetReach() : m_box;
}

size_t cDrcPolygon::MeasureMemory() const
{
  // The record of a finding of a pair holds the deferred regions of that pair: about
  // twice a plain one, which the records' block lists round up anyway; the list files it
  // in its order and under its two objects.
  size_t bytes = 2 * sizeof(cDrcPolygon) + 64;
  if (m_outline)
    bytes += GetContourListSize(m_outline.get());
  if (m_deferred)
    bytes += m_deferred->GetMemorySize();
  return bytes;
}

QString cDrcPolygon::GetKindName(int kind)
{
  return kind >= 0 && kind < kKindCount ? QString::fromLatin1(kKindNames[kind]) : QString(QLatin1String(""));
}

int cDrcPolygon::GetType() const
{
  if (m_layer == kUnroutedLayer)
    return kUnroutedType;
  if (m_kind == kindUnconnectedWires || m_kind == kindWireStub)
    return ERROR_TYPE_WARNING;
  return ERROR_TYPE_ERROR;
}

bool cDrcPolygon::GetBoardArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  GetBox().GetCorners(left, bottom, right, top);
  return true;
}

QString cDrcPolygon::GetText(int& code, int& location) const
{
  code = m_kind;
  return GetDescription(location);
}

QString cDrcPolygon::GetDescription(int& location) const
{
  location = m_layer;
  QString text = GetKindName(m_kind);
  if (m_netClass > 0) {
    const cNetClass* netClass =
      m_rules && m_netClass < m_rules->GetNetClassCount() ? m_rules->GetNetClass(m_netClass) : nullptr;
    text += TR(" - Net Class: %1 %2").arg(m_netClass).arg(netClass ? netClass->GetName() : QString());
  }
  return text;
}

namespace DrcErrorsDetail {

const oElement* ElementOf(const oAny* object)
{
  for (const oAny* owner = object; owner; owner = owner->Parent())
    if (const oElement* element = owner->ToElement())
      return element;
  return nullptr;
}

QString SignalOf(const oAny* object)
{
  const oAny* owner = object ? object->Parent() : nullptr;
  const oSignal* signal = owner ? owner->ToSignal() : nullptr;
  return signal ? QStringLiteral(" (%1)").arg(signal->GetName()) : QString();
}

// How the list names an object: its kind with its signal, a pad with its part.
QString ObjectLabel(const oAny* object)
{
  if (!object)
    return QString();
  const oElement* element = ElementOf(object);
  const QString ofElement = element ? QStringLiteral(" ") + element->GetName() : QString();
  if (object->ToElement())
    return element->GetName();
  if (object->ToVia())
    return TR("Via") + SignalOf(object);
  if (object->ToPad())
    return TR("Pad") + ofElement + QLatin1Char('.') + object->GetName();
  if (object->ToSmd())
    return TR("Smd") + ofElement + QLatin1Char('.') + object->GetName();
  if (object->ToHole())
    return TR("Hole") + ofElement;
  if (object->ToPolygon())
    return TR("Polygon") + SignalOf(object) + ofElement;
  if (object->ToWire()) {
    if (!element && object->GetLayer() == 20)
      return TR("Outline");
    return TR("Wire") + SignalOf(object) + ofElement;
  }
  return object->GetTypeName() + ofElement;
}

// A length in mm with as many places as tell it from the limit (three at least).
QString Millimetres(int32_t value, int32_t limit)
{
  int places = 3;
  while (places < 6 && QString::number(double(value) / InternalPerMm, 'f', places) ==
                           QString::number(double(limit) / InternalPerMm, 'f', places))
    ++places;
  return QString::number(double(value) / InternalPerMm, 'f', places);
}

} // namespace DrcErrorsDetail

QString cDrcPolygon::GetListText(int& location, const cDesignRules* rules) const
{
  using namespace DrcErrorsDetail;
  location = m_layer;
  QString text = GetKindName(m_kind);
  QStringList names;
  if (m_kind == kindKeepout) {
    // Keepouts are the parts' own: the parts are what the user moves.
    for (const oAny* object : {static_cast<const oAny*>(m_first), static_cast<const oAny*>(m_second)})
      if (const oElement* element = ElementOf(object))
        names << element->GetName();
  } else {
    for (const oAny* object : {static_cast<const oAny*>(m_first), static_cast<const oAny*>(m_second)})
      if (object)
        names << ObjectLabel(object);
  }
  if (names.size() == 2 && m_first == m_second)
    names.removeLast();
  if (!names.isEmpty())
    text += QStringLiteral(": ") + names.join(QStringLiteral(" \u2013 "));
  // What the object has against the rule, where one object holds the measure.
  if (rules && m_first && !m_second) {
    int32_t value = -1, limit = -1;
    if (m_kind == kindWidth) {
      if (const oWire* wire = m_first->ToWire()) {
        value = wire->width;
        limit = rules->msWidth;
      }
    } else if (m_kind == kindDrillSize) {
      limit = rules->msDrill;
      if (const oVia* via = m_first->ToVia())
        value = via->GetDrill();
      else if (const oPad* pad = m_first->ToPad())
        value = pad->GetDrill();
      else if (const oHole* hole = m_first->ToHole())
        value = hole->GetDrill();
    }
    if (value >= 0 && value < limit)
      text += QStringLiteral(": %1 mm < %2 mm").arg(Millimetres(value, limit), Millimetres(limit, value));
  }
  // The gap a distance check measured against the distance asked for: copper that
  // meets has none.
  int32_t gap = 0, required = 0;
  if (GetMeasuredGap(gap, required) && required > 0) {
    gap = std::max(gap, 0);
    text += QStringLiteral(": %1 mm < %2 mm").arg(Millimetres(gap, required), Millimetres(required, gap));
  }
  if (m_netClass > 0) {
    const cNetClass* netClass =
      m_rules && m_netClass < m_rules->GetNetClassCount() ? m_rules->GetNetClass(m_netClass) : nullptr;
    text += TR(" - Net Class: %1 %2").arg(m_netClass).arg(netClass ? netClass->GetName() : QString());
  }
  return text;
}

QString cDrcPolygon::GetSignatureText() const
{
  return GetSignature().ToString();
}

const cErrorSignature& cDrcPolygon::GetSignature() const
{
  if (!m_signatureKnown) {
    MakeOutline();
    // Every point but the last of each contour, y before x, each widened with its
    // sign. Polygon contours end on their first point again; the compact circle and
    // line thus hash their centre or their two ends.
    uint64_t hash = 0;
    for (const cContour* contour = m_outline.get(); contour && !contour->IsTerminator();
         contour = contour->Next())
      for (int32_t i = 0; i < contour->GetCount() - 1; ++i) {
        const tPoint point = contour->GetPoint(i);
        hash = RotateLeft8(hash) ^ uint64_t(int64_t(point.y));
        hash = RotateLeft8(hash) ^ uint64_t(int64_t(point.x));
      }
    m_signature = cErrorSignature(hash, m_kind, uint8_t(m_layer));
    m_signatureKnown = true;
  }
  return m_signature;
}

cDrcErrorHandler& cDrcErrorHandler::Instance()
{
  static cDrcErrorHandler handler;
  return handler;
}

cDrcErrorHandler::cDrcErrorHandler() : m_area(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)
{
  KeepReportRoom();
}

void cDrcErrorHandler::KeepReportRoom()
{
  if (!m_reportRoom)
    m_reportRoom.reset(new (std::nothrow) char[kOutOfMemoryReportRoom]);
}

cDrcErrorHandler::~cDrcErrorHandler()
{
  // The canvas may be gone already when the program ends.
  m_window = nullptr;
  ClearErrors(true);
}

void cDrcErrorHandler::AddError(cDrcPolygon* finding, int layer, oAny* first, oAny* second, int secondLayer)
{
  PrepareError(finding, layer, first, second, secondLayer);
  AddPreparedError(finding);
}

void cDrcErrorHandler::PrepareError(cDrcPolygon* finding, int layer, oAny* first, oAny* second, int secondLayer)
{
  if (finding->m_outline)
    finding->m_box = finding->m_outline->GetBoundingBox(true);
  finding->m_layer = layer;
  finding->m_secondLayer = secondLayer;
  finding->m_state = cError::ERROR_STATE_ACTIVE;
  finding->m_first = first;
  finding->m_second = second;
  finding->m_weight = uint32_t(std::min<size_t>(finding->MeasureMemory(), UINT32_MAX));
}

QString cDrcErrorHandler::GetLeftOutText(int64_t leftOut, bool atLeast) const
{
  if (atLeast)
    return TR("The error list is full: it holds %1 errors, at least %2 more were left out.\n"
              "It holds at most maxErrors of the design rules (%3) and %4 MB of errors.")
        .arg(GetErrorCount(false))
        .arg(leftOut)
        .arg(m_limit)
        .arg(m_budget >> 20);
  return TR("The error list is full: it holds %1 errors, %2 more were left out.\n"
            "It holds at most maxErrors of the design rules (%3) and %4 MB of errors.")
      .arg(GetErrorCount(false))
      .arg(leftOut)
      .arg(m_limit)
      .arg(m_budget >> 20);
}

cDrcErrorHandler::ePlacement cDrcErrorHandler::GetPlacement(const cDrcPolygon& finding) const
{
  if (AreaIsEverywhere())
    return ePlacement::inside;
  const cBox box = finding.GetReach();
  if (box.right < m_area.left || box.left > m_area.right || box.top < m_area.bottom || box.bottom > m_area.top)
    return ePlacement::outside;
  // A made outline that meets the area is listed; a deferred one across its edge only
  // once it is made.
  if (!finding.IsOutlineMade() &&
      (box.left < m_area.left || box.right > m_area.right || box.bottom < m_area.bottom || box.top > m_area.top))
    return ePlacement::across;
  return ePlacement::inside;
}

void cDrcErrorHandler::AddPreparedError(cDrcPolygon* finding)
{
  const auto outside = [this](const cBox& box) {
    return box.right < m_area.left || box.left > m_area.right || box.top < m_area.bottom || box.bottom > m_area.top;
  };
  const bool everywhere = AreaIsEverywhere();
  // A deferred outline lies within its reach: a reach outside the area puts the outline
  // outside, a reach within it the outline within; only a reach across the area's edge
  // needs the outline itself.
  if (!everywhere && !finding->IsOutlineMade()) {
    const cBox reach = finding->GetReach();
    if (outside(reach)) {
      delete finding;
      return;
    }
    if (reach.left < m_area.left || reach.right > m_area.right || reach.bottom < m_area.bottom ||
        reach.top > m_area.top)
      finding->MakeOutline();
  }
  if (!everywhere && finding->IsOutlineMade() && outside(finding->m_box)) {
    delete finding;
    return;
  }
  if (IsFull()) {
    delete finding;
    ++m_leftOut;
    return;
  }
  m_weight += finding->m_weight;
  // Filed under its objects when somebody first asks by object.
  m_errors.push_back(finding);
  // A whole check files a few hundred thousand findings with no window to repaint.
  if (m_window)
    RepaintFinding(*finding);
}

void cDrcErrorHandler::AddPreparedErrors(std::vector<cDrcPolygon*>& findings)
{
  // With nothing outside the area and no window to repaint, each is only listed.
  if (!AreaIsEverywhere() || m_window) {
    for (cDrcPolygon*& finding : findings)
      AddPreparedError(std::exchange(finding, nullptr));
    return;
  }
  // The list takes them up to the finding that fills it.
  size_t taken = 0;
  while (taken < findings.size() && !IsFull()) {
    m_weight += findings[taken]->m_weight;
    m_errors.push_back(std::exchange(findings[taken++], nullptr));
  }
  for (size_t k = taken; k < findings.size(); ++k)
    delete std::exchange(findings[k], nullptr);
  m_leftOut += int64_t(findings.size() - taken);
}

int cDrcErrorHandler::GetErrorCount(bool notApprovedOnly) const
{
  if (!notApprovedOnly)
    return int(m_errors.size());
  return int(std::count_if(m_errors.begin(), m_errors.end(), [](const cDrcPolygon* finding) {
    return !finding->IsApproved();
  }));
}

cDrcPolygon* cDrcErrorHandler::GetError(int index) const
{
  return index >= 0 && index < int(m_errors.size()) ? m_errors[size_t(index)] : nullptr;
}

void cDrcErrorHandler::RemoveError(int index)
{
  if (index < 0 || index >= int(m_errors.size()))
    return;
  cDrcPolygon* finding = m_errors[size_t(index)];
  if (size_t(index) < m_filed) {
    Unlink(finding);
    --m_filed;
    m_serials.erase(m_serials.begin() + index);
  }
  m_errors.erase(m_errors.begin() + index);
  Forget(finding);
  delete finding;
}

void cDrcErrorHandler::ClearErrors(bool invalidate)
{
  for (cDrcPolygon* finding : m_errors) {
    RepaintFinding(*finding);
    delete finding;
  }
  m_errors.clear();
  m_serials.clear();
  m_objectIndex.clear();
  m_filed = 0;
  m_weight = 0;
  m_leftOut = 0;
  m_valid = !invalidate;
  if (m_window)
    m_window->InvalidateAll(false);
}

bool cDrcErrorHandler::RemoveErrorsOfObject(oAny* object)
{
  return RemoveErrorsOfObjects({object});
}

bool cDrcErrorHandler::RemoveErrorsOfObjects(const std::vector<oAny*>& objects)
{
  if (objects.empty())
    return false;
  std::vector<cDrcPolygon*> doomed;
  // The router's steps take out mostly what the step before added, not filed yet: those
  // findings go from the list's end without being filed first, and only the others are
  // filed, in the order of the list as before.
  if (m_filed < m_errors.size()) {
    const std::unordered_set<const oAny*> leaving(objects.begin(), objects.end());
    size_t kept = m_filed;
    for (size_t index = m_filed; index < m_errors.size(); ++index) {
      cDrcPolygon* finding = m_errors[index];
      if (leaving.count(finding->m_first) || (finding->m_second && leaving.count(finding->m_second))) {
        RepaintFinding(*finding);
        doomed.push_back(finding);
      } else {
        m_errors[kept++] = finding;
      }
    }
    m_errors.resize(kept);
  }
  const size_t tailDoomed = doomed.size();
  FileUnder();
  for (oAny* object : objects) {
    const auto entry = m_objectIndex.find(object);
    if (entry == m_objectIndex.end())
      continue;
    const std::vector<cDrcPolygon*> findings = std::move(entry.value());
    m_objectIndex.erase(entry);
    // Unlinked from both of its objects, a finding is met by no later object.
    for (cDrcPolygon* finding : findings) {
      Unlink(finding);
      RepaintFinding(*finding);
      doomed.push_back(finding);
    }
  }
  if (doomed.empty())
    return false;
  // The router's steps take out mostly what the last ones added, at the end of the
  // list: only what follows the first finding taken out moves up.
  std::vector<size_t> places;
  places.reserve(doomed.size());
  for (size_t k = tailDoomed; k < doomed.size(); ++k) {
    const cDrcPolygon* finding = doomed[k];
    const auto at = std::lower_bound(m_serials.begin(), m_serials.end(), finding->m_serial);
    const bool listed = at != m_serials.end() && *at == finding->m_serial;
    KELVO_ASSERT(listed);
    if (listed)
      places.push_back(size_t(at - m_serials.begin()));
  }
  std::sort(places.begin(), places.end());
  size_t kept = places.empty() ? m_errors.size() : places.front();
  for (size_t k = 0; k < places.size(); ++k) {
    const size_t from = places[k] + 1, to = k + 1 < places.size() ? places[k + 1] : m_errors.size();
    std::move(m_errors.begin() + from, m_errors.begin() + to, m_errors.begin() + kept);
    std::move(m_serials.begin() + from, m_serials.begin() + to, m_serials.begin() + kept);
    kept += to - from;
  }
  m_errors.resize(kept);
  m_serials.resize(kept);
  m_filed = m_errors.size();
  for (cDrcPolygon* finding : doomed) {
    Forget(finding);
    delete finding;
  }
  return true;
}

bool cDrcErrorHandler::RemoveErrorsOfDrawing(const oDrawing* drawing)
{
  if (!drawing || m_errors.empty())
    return false;
  std::unordered_set<oAny*> seen;
  std::vector<oAny*> objects;
  const auto note = [&](oAny* object) {
    if (object && seen.insert(object).second && object->GetOwnerDrawing() == drawing)
      objects.push_back(object);
  };
  for (const cDrcPolygon* finding : m_errors) {
    note(finding->m_first);
    note(finding->m_second);
  }
  return RemoveErrorsOfObjects(objects);
}

std::vector<cDrcPolygon*> cDrcErrorHandler::GetErrorsOfObject(oAny* object) const
{
  FileUnder();
  return m_objectIndex.value(object);
}

namespace {

// Fewer deferred outlines than this are made on the calling thread: a helper thread
// costs about as much to start as a few hundred outlines.
constexpr size_t kOutlinesForThreads = 4096;
// The threads take the findings in runs of this many, the next free run each time.
constexpr size_t kOutlineRun = 512;

} // namespace

void cDrcErrorHandler::MakeOutlines(int threads)
{
  std::vector<cDrcPolygon*> deferred;
  for (cDrcPolygon* finding : m_errors)
    if (!finding->IsOutlineMade())
      deferred.push_back(finding);
  if (threads <= 0)
    threads = ProcessorsForThisProgram();
  const size_t runs = (deferred.size() + kOutlineRun - 1) / kOutlineRun;
  threads = int(std::min<size_t>(size_t(threads), runs));
  if (threads <= 1 || deferred.size() < kOutlinesForThreads) {
    for (cDrcPolygon* finding : deferred)
      finding->MakeOutline();
    return;
  }
  // Each finding's outline is its own: which thread makes it changes nothing in it.
  // Each thread takes the next free run until none is left, with the records of all its
  // outlines from one reserve.
  std::atomic<size_t> nextRun{0};
  RunOnThreads(size_t(threads), size_t(threads), [&](size_t) {
    const DrcRecords::cThreadReserve reserve;
    for (size_t run = nextRun++; run < runs; run = nextRun++) {
      const size_t end = std::min(deferred.size(), (run + 1) * kOutlineRun);
      for (size_t k = run * kOutlineRun; k < end; ++k)
        deferred[k]->MakeOutline();
    }
  });
}

void cDrcErrorHandler::FileUnder() const
{
  // In the order of the list, as each would have been filed when added.
  for (; m_filed < m_errors.size(); ++m_filed) {
    cDrcPolygon* finding = m_errors[m_filed];
    finding->m_serial = ++m_lastSerial;
    m_serials.push_back(finding->m_serial);
    if (finding->m_first)
      m_objectIndex[finding->m_first].push_back(finding);
    // A finding that names one object twice is filed under it once, so that removing
    // the object's findings deletes it once.
    if (finding->m_second && finding->m_second != finding->m_first)
      m_objectIndex[finding->m_second].push_back(finding);
  }
}

void cDrcErrorHandler::Unlink(cDrcPolygon* finding)
{
  for (oAny* object : {finding->m_first, finding->m_second}) {
    const auto entry = object ? m_objectIndex.find(object) : m_objectIndex.end();
    if (entry == m_objectIndex.end())
      continue;
    std::vector<cDrcPolygon*>& findings = entry.value();
    findings.erase(std::remove(findings.begin(), findings.end(), finding), findings.end());
    if (findings.empty())
      m_objectIndex.erase(entry);
  }
}

void cDrcErrorHandler::RepaintFinding(const cDrcPolygon& finding)
{
  // A deferred outline lies within its reach, which repaints no less.
  if (m_window)
    RepaintBox(finding.GetReach());
}

void cDrcErrorHandler::RepaintBox(const cBox& box)
{
  if (!m_window || box.IsEmpty())
    return;
  // With the frame that Draw puts a few pixels around each finding.
  int32_t left = 0, right = 0, bottom = 0, top = 0;
  m_window->GetViewRect(left, right, bottom, top);
  const int width = std::max(1, m_window->GetSurfaceWidth());
  const double perPixel = std::abs(double(right) - double(left)) / width;
  const int32_t margin = int32_t(std::min(double(INT32_MAX / 4), std::ceil(6 * perPixel)));
  cBox grown = box;
  grown.left = int32_t(std::max<int64_t>(INT32_MIN, int64_t(box.left) - margin));
  grown.bottom = int32_t(std::max<int64_t>(INT32_MIN, int64_t(box.bottom) - margin));
  grown.right = int32_t(std::min<int64_t>(INT32_MAX, int64_t(box.right) + margin));
  grown.top = int32_t(std::min<int64_t>(INT32_MAX, int64_t(box.top) + margin));
  m_window->InvalidateBox(grown, true);
}

void cDrcErrorHandler::SetArea(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  m_area = cBox(left, bottom, right, top);
  m_enlargedArea = cBox(Grown(left, -kAreaMargin), Grown(bottom, -kAreaMargin), Grown(right, kAreaMargin),
                        Grown(top, kAreaMargin));
}

int cDrcErrorHandler::MatchApproved(std::vector<cErrorSignature>& approved, bool prune)
{
  // Without approved signatures nothing can match and nothing be pruned: no finding
  // need make its outline for a signature.
  if (approved.empty()) {
    // The live check asks after every step of the router, with tens of thousands of
    // findings all over memory and most of them active since the last time.
    const uint64_t inactive = cDrcPolygon::InactiveStatesSet();
    if (m_allActiveAt == inactive)
      return 0;
    for (cDrcPolygon* finding : m_errors)
      finding->SetState(cError::ERROR_STATE_ACTIVE);
    m_allActiveAt = inactive;
    return 0;
  }
  // Every signature hashes its finding's outline.
  MakeOutlines();
  std::vector<cErrorSignature> matched;
  for (cDrcPolygon* finding : m_errors) {
    const cErrorSignature& signature = finding->GetSignature();
    const bool found = std::find(approved.begin(), approved.end(), signature) != approved.end();
    finding->SetState(found ? cError::ERROR_STATE_APPROVED : cError::ERROR_STATE_ACTIVE);
    if (found)
      matched.push_back(signature);
  }
  const int approvedFindings = int(matched.size());
  if (!prune)
    return approvedFindings;
  approved.erase(std::remove_if(approved.begin(), approved.end(),
                                [&matched](const cErrorSignature& signature) {
                                  return std::find(matched.begin(), matched.end(), signature) == matched.end();
                                }),
                 approved.end());
  return approvedFindings;
}

void cDrcErrorHandler::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation&)
{
  const int fillStyle = OptionVariables.drcFillStyle;
  const cLayerInfo* layers = settings ? &settings->GetLayerInfo() : nullptr;
  // Black in the colour buffer of the overlays clears it: the background shows through.
  const QColor background(Qt::black);
  const tContourList frame(NewContour(128));
  for (int index = 0; index < int(m_errors.size()); ++index) {
    const cDrcPolygon* finding = m_errors[size_t(index)];
    if (finding->GetState() != cError::ERROR_STATE_ACTIVE && index != m_currentError)
      continue;
    if (finding->GetKind() == cDrcPolygon::kindAirwire)
      continue;
    if (layers && (!layers->IsShown(finding->GetLayer()) ||
                   (finding->GetSecondLayer() != 255 && !layers->IsShown(finding->GetSecondLayer()))))
      continue;
    // The reach holds the box: a finding out of sight keeps its outline deferred.
    const cBox reach = finding->GetReach();
    if (!device.IsBoxVisible(reach.left, reach.bottom, reach.right, reach.top, 0))
      continue;
    const cBox& box = finding->GetBox();
    if (!device.IsBoxVisible(box.left, box.bottom, box.right, box.top, 0))
      continue;
    QColor colour;
    device.GetLayerColor(colour, finding->GetLayer());
    for (const cContour* contour = finding->GetOutline(); contour && !contour->IsTerminator();
         contour = contour->Next())
      device.FillConvexPolygon(contour, uint16_t(finding->GetLayer()), fillStyle, colour);
    // The hatch in the layer's colour is lost over copper of that layer, a pour most of
    // all: a frame a few pixels wide in the background's colour cuts the finding out of
    // the copper at any zoom.
    if (frame) {
      const int32_t line = std::max(1, std::abs(device.PixelsToUnits(2)));
      const int32_t gap = line;
      const int32_t left = box.left - gap - line, right = box.right + gap + line;
      const int32_t bottom = box.bottom - gap - line, top = box.top + gap + line;
      const int32_t sides[4][4] = {{left, bottom, right, bottom + line},
                                   {left, top - line, right, top},
                                   {left, bottom, left + line, top},
                                   {right - line, bottom, right, top}};
      for (const auto& side : sides) {
        frame->SetRectangle(side[0], side[1], side[2], side[3]);
        device.FillConvexPolygon(frame.get(), 0, 1, background);
      }
    }
  }
}

bool cDrcErrorHandler::Empty() const
{
  for (int index = 0; index < int(m_errors.size()); ++index)
    if (m_errors[size_t(index)]->GetState() == cError::ERROR_STATE_ACTIVE || index == m_currentError)
      return false;
  return true;
}

cBox cDrcErrorHandler::GetBoundingBox() const
{
  return cBox(-kOverlayLimit, -kOverlayLimit, kOverlayLimit, kOverlayLimit);
}

// The findings of the design rule check and the program's one list of them, which all
// boards share.
#pragma once

#include "checks/errorbase.h"
#include "checks/errorsignature.h"
#include "geometry/contour.h"
#include "geometry/primitiv.h"
#include "model/o_any.h"

#include <QHash>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class cDesignRules;
class cDrawWindow;

// The records of findings and of their deferred outlines: a check makes them by the
// hundred thousand and the next check deletes them all. Blocks of a few sizes are kept
// on lists for the next record instead of going back to the general heap, which
// spends more on merging and on fresh pages than on the records themselves. Larger
// records go to the heap.
namespace DrcRecords {
void* Take(size_t size);
void Give(void* block, size_t size) noexcept;
// While one lives on a thread, the thread takes its records from a reserve of its own,
// filled a few dozen at a time: threads that make records side by side would otherwise
// wait on each other for every one. What is left goes back when the last one on the
// thread ends.
class cThreadReserve
{
public:
  cThreadReserve();
  ~cThreadReserve();
  cThreadReserve(const cThreadReserve&) = delete;
  cThreadReserve& operator=(const cThreadReserve&) = delete;
};
} // namespace DrcRecords

// The outline of a finding that is made only when first asked for: a check knows that a
// region is there, and about where, long before anybody looks at its points.
class cDrcDeferredOutline
{
public:
  virtual ~cDrcDeferredOutline() = default;
  // The outline as the check would have made it; null when it came out empty.
  virtual cContour* Make() const = 0;
  // The outline made straight into a record of the findings (DrcRecords::Take), null
  // when it came out empty. Outlines made by the hundred thousand need not each pass
  // through a block of the heap of their own first.
  virtual cContour* MakeRecord() const;
  // A box that holds the outline.
  virtual cBox GetReach() const = 0;
  // About the bytes its records take, its own included.
  virtual size_t GetMemorySize() const { return sizeof(*this); }
};

// A finding's outline lies in a record too: a whole check's outlines, given back to the
// heap when the next check clears them, would leave hundreds of thousands of small blocks
// that the heap merges all at once at its next large block, in the middle of that check.
struct cDrcOutlineFree {
  void operator()(cContour* list) const noexcept;
};
using tDrcOutline = std::unique_ptr<cContour, cDrcOutlineFree>;

// One finding: its kind, the layers it lies on, the objects it names, its outline with
// the box around it and whether the user approved it.
class cDrcPolygon : public cError
{
public:
  // The kinds whose behaviour the list itself depends on.
  enum : int {
    kindDrillSize = 1,
    kindWidth = 3,
    kindClearance = 5,
    kindKeepout = 7,
    kindAirwire = 21,
    kindUnconnectedWires = 22,
    kindWireStub = 23
  };

  explicit cDrcPolygon(int kind) : m_kind(kind) {}
  // A finding without an outline that covers the box.
  cDrcPolygon(int kind, const cBox& box) : m_kind(kind), m_box(box) {}
  // Takes the outline (one or more contours) over. The rules name the deciding net
  // class in the description; a class of 0 or less names none.
  cDrcPolygon(int kind, cContour* outline, std::shared_ptr<const cDesignRules> rules = nullptr,
              int netClass = -1);
  // The outline made when first asked for.
  cDrcPolygon(int kind, std::unique_ptr<cDrcDeferredOutline> outline,
              std::shared_ptr<const cDesignRules> rules = nullptr, int netClass = -1);
  ~cDrcPolygon() override;

  static void* operator new(size_t size) { return DrcRecords::Take(size); }
  static void operator delete(void* block, size_t size) noexcept { DrcRecords::Give(block, size); }

  int GetKind() const { return m_kind; }
  int GetLayer() const { return m_layer; }
  int GetSecondLayer() const { return m_secondLayer; }
  int GetNetClass() const { return m_netClass; }
  // The gap a distance check measured between the two objects, and the distance the
  // rules ask for there. A negative gap stands for copper that meets; without a
  // measure (a finding of another kind, or one a polygon's pour decided) false.
  bool GetMeasuredGap(int32_t& gap, int32_t& required) const
  {
    gap = m_gap;
    required = m_required;
    return m_gap != kNoGap;
  }
  // Gaps beyond the range of a coordinate are clamped; no finding is that far apart.
  void SetMeasuredGap(int64_t gap, int32_t required)
  {
    m_gap = int32_t(gap < -INT32_MAX ? -INT32_MAX : gap > INT32_MAX ? INT32_MAX : gap);
    m_required = required;
  }
  oAny* GetFirstObject() const { return m_first; }
  oAny* GetSecondObject() const { return m_second; }
  // The box and the outline make a deferred outline.
  const cBox& GetBox() const;
  // Null for a finding without an outline.
  const cContour* GetOutline() const;
  // Whether the outline is there yet; a deferred one is made by the first question
  // after it, its box, its signature or its drawing.
  bool IsOutlineMade() const { return !m_deferred; }
  // The box, or while the outline is deferred a box that holds it.
  cBox GetReach() const;
  // About the bytes the finding takes with its outline, deferred or made; the list
  // counts them when it files the finding.
  size_t MeasureMemory() const;
  // What it measured when it was prepared for the list.
  uint32_t GetWeight() const { return m_weight; }

  // The untranslated name of a kind; an empty text for a number of no kind.
  static QString GetKindName(int kind);

  int GetType() const override;
  int GetState() const override { return m_state; }
  void SetState(int state) override;
  // How many times any finding was made other than active: a list all of whose findings
  // were active when the count read the same holds no other, for a new finding starts
  // active.
  static uint64_t InactiveStatesSet();
  bool GetBoardArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const override;
  // The code is the kind, the location the layer.
  QString GetText(int& code, int& location) const override;
  QString GetDescription(int& location) const override;
  // What the errors window lists: the kind, the objects it names with their signals or
  // parts, for a width or drill what the object has against what the rules ask, and for
  // a distance the gap measured against the one asked for.
  QString GetListText(int& location, const cDesignRules* rules) const;
  QString GetSignatureText() const override;
  // What identifies the finding across runs: a hash over the outline's points with the
  // kind and the layer. Worked out once: the outline and layer no longer change then.
  const cErrorSignature& GetSignature() const;

private:
  friend class cDrcErrorHandler;

  void MakeOutline() const;

  mutable cErrorSignature m_signature;
  mutable bool m_signatureKnown = false;
  static constexpr int32_t kNoGap = INT32_MIN;
  // Beside the flag above, in the room its alignment leaves.
  int32_t m_gap = kNoGap;
  int32_t m_required = 0;
  // Its place in the order of its list once filed: the filed findings have rising
  // numbers.
  uint64_t m_serial = 0;
  int m_kind;
  // What MeasureMemory answered when the finding was prepared for the list.
  uint32_t m_weight = 0;
  int m_netClass = -1;
  int m_state = ERROR_STATE_ACTIVE;
  mutable cBox m_box;
  int m_layer = 0;
  int m_secondLayer = 255;
  std::shared_ptr<const cDesignRules> m_rules;
  oAny* m_first = nullptr;
  oAny* m_second = nullptr;
  mutable tDrcOutline m_outline;
  mutable std::unique_ptr<cDrcDeferredOutline> m_deferred;
};

// The list is also the overlay of the board's canvas that paints the active findings.
class cDrcErrorHandler : public cErrorHandler, public oAnyPseudo
{
public:
  static cDrcErrorHandler& Instance();

  cDrcErrorHandler();
  ~cDrcErrorHandler() override;

  // Takes the finding over; a finding whose box lies wholly outside the selected area
  // is deleted at once. It starts active and is filed under both objects.
  void AddError(cDrcPolygon* finding, int layer, oAny* first, oAny* second, int secondLayer);
  // AddError in two halves. The first reads and writes nothing but the finding, so that
  // the thread that made it does it while the record is still in its cache; the list's
  // thread then only takes it, and for a check of the whole board with no canvas to
  // repaint does not touch its record at all.
  static void PrepareError(cDrcPolygon* finding, int layer, oAny* first, oAny* second, int secondLayer);
  void AddPreparedError(cDrcPolygon* finding);
  // AddPreparedError for each in their order, each taken from the list (left null): a
  // check of the whole board files its few hundred thousand at once.
  void AddPreparedErrors(std::vector<cDrcPolygon*>& findings);
  int GetErrorCount(bool notApprovedOnly) const override;
  cDrcPolygon* GetError(int index) const override;
  // Unlinks the finding from the objects it names before deleting it, so that no later
  // removal by object meets it again.
  void RemoveError(int index) override;
  // Deletes every finding, approved ones too: their approval comes back from the
  // signatures the board stores. The list counts as checked unless asked otherwise.
  void ClearErrors(bool invalidate) override;
  // Deletes every finding that names the object, first or second; true when there was
  // one.
  bool RemoveErrorsOfObject(oAny* object);
  // The same for every object of the list at once: the list of findings is walked
  // once however many objects there are, where one removal per object walks it for
  // each. The remaining findings keep their order.
  bool RemoveErrorsOfObjects(const std::vector<oAny*>& objects);
  // The findings that name the object.
  std::vector<cDrcPolygon*> GetErrorsOfObject(oAny* object) const;
  // Deletes every finding that names an object of the drawing, while its objects are
  // still there to ask: the list outlives the boards it was filled for, and a closed
  // board's findings would else be shown, listed and followed into freed objects on
  // the next. True when there was one.
  bool RemoveErrorsOfDrawing(const oDrawing* drawing);

  // ---- The bound. A board of many overlapping objects (a paste of many copies on one
  // spot) makes findings with the square of their number: the list holds at most the
  // design rules' maxErrors of them and at most the budget's bytes of their records,
  // and counts what comes once it is full instead of keeping it. It is full from the
  // finding that reaches either bound on, until findings leave it.
  static constexpr int64_t kDefaultBudget = int64_t(512) << 20;
  // Memory kept aside from the start, so that a check that runs out of memory can still
  // say so: the list keeps the findings it filed, and memory may have been short before
  // the check began. Given back when memory runs out, taken again by the next check.
  static constexpr size_t kOutOfMemoryReportRoom = size_t(4) << 20;
  void KeepReportRoom();
  void GiveBackReportRoom() { m_reportRoom.reset(); }
  static constexpr int kDefaultLimit = 999999;
  // The most findings the list holds; a number below 1 sets the default.
  void SetLimit(int limit) { m_limit = limit > 0 ? limit : kDefaultLimit; }
  int GetLimit() const { return m_limit; }
  // Bytes as MeasureMemory counts them; tests set a smaller one.
  void SetMemoryBudget(int64_t bytes) { m_budget = bytes; }
  int64_t GetMemoryBudget() const { return m_budget; }
  bool IsFull() const { return int64_t(m_errors.size()) >= m_limit || m_weight >= m_budget; }
  // The findings refused since the list was last cleared, and the bytes it holds.
  int64_t GetLeftOutCount() const { return m_leftOut; }
  int64_t GetWeight() const { return m_weight; }
  // Findings a check refused on the list's behalf, knowing the list would be full by
  // the time it came to them.
  void CountLeftOut(int64_t count) { m_leftOut += count; }
  // What a check tells the user when it left that many findings out of the full list;
  // atLeast: it stopped there, and more would have been left out.
  QString GetLeftOutText(int64_t leftOut, bool atLeast = false) const;
  // Where the finding lies against the selected area: wholly outside (the list drops it
  // silently), wholly inside (it is listed unless the list is full) or across its edge
  // (only its made outline tells). Reads the area alone, which no check changes.
  enum class ePlacement { outside, inside, across };
  ePlacement GetPlacement(const cDrcPolygon& finding) const;

  // Makes every deferred outline of the list, each as when first asked for alone, on up
  // to the given number of threads, the calling one among them; 0 for as many as the
  // processors the program may run on. A deferred outline reads nothing but its own
  // records; nothing may change the list meanwhile.
  void MakeOutlines(int threads = 0);

  // The area a check looks at; findings outside it are dropped. The enlarged area
  // grows it by an inch on every side that stays within the 32-bit range.
  void SetArea(int32_t left, int32_t bottom, int32_t right, int32_t top);
  const cBox& GetArea() const { return m_area; }
  const cBox& GetEnlargedArea() const { return m_enlargedArea; }

  // Approves the findings whose signature is in the list and makes the others active.
  // With prune, after a check of the whole board, the signatures that matched no
  // finding leave the list. Answers the number of findings approved.
  int MatchApproved(std::vector<cErrorSignature>& approved, bool prune);

  // The canvas that repaints what the list changes; null for none.
  void SetWindow(cDrawWindow* window) { m_window = window; }
  cDrawWindow* GetWindow() const { return m_window; }

  // ---- The overlay: the active and the current findings, filled on their layers.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  bool Empty() const override;
  // Everything, so that showing or dropping the overlay repaints the whole canvas.
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("DrcErrors"); }

private:
  // Whether the area is the whole coordinate range, that of a check of the whole board:
  // nothing lies outside it.
  bool AreaIsEverywhere() const
  {
    return m_area.left == INT32_MIN && m_area.bottom == INT32_MIN && m_area.right == INT32_MAX &&
           m_area.top == INT32_MAX;
  }
  void Unlink(cDrcPolygon* finding);
  // Takes the finding's bytes off the list's count as it leaves.
  void Forget(const cDrcPolygon* finding) { m_weight -= finding->m_weight; }
  // Files the findings added since the last question by object under their objects: a
  // check adds hundreds of thousands, and only a change of the board asks by object.
  void FileUnder() const;
  void RepaintBox(const cBox& box);
  void RepaintFinding(const cDrcPolygon& finding);

  std::vector<cDrcPolygon*> m_errors;
  std::unique_ptr<char[]> m_reportRoom;
  int m_limit = kDefaultLimit;
  int64_t m_budget = kDefaultBudget;
  int64_t m_weight = 0;
  int64_t m_leftOut = 0;
  // The numbers of the filed findings, side by side in the same order: a removal finds
  // its findings here, where a walk over the findings would read each of them. They are
  // given as the findings are filed, for a whole check adds its findings untouched.
  mutable std::vector<uint64_t> m_serials;
  mutable uint64_t m_lastSerial = 0;
  mutable QHash<oAny*, std::vector<cDrcPolygon*>> m_objectIndex;
  // The findings at the front of the list that the index holds.
  mutable size_t m_filed = 0;
  // The count of inactive states set when every finding of the list was made active.
  std::optional<uint64_t> m_allActiveAt;
  cDrawWindow* m_window = nullptr;
  cBox m_area;
  cBox m_enlargedArea;
};

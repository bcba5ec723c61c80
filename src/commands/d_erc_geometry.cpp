// The ERC passes that judge the drawn geometry of a sheet: junction dots, wire ends,
// pin and port lines, the pieces of a segment and the references nothing visibly
// reaches. Positions are compared exactly; the only tolerances are the named ones.
#include "commands/d_erc.h"

#include "checks/erc.h"
#include "geometry/geomutils.h"
#include "geometry/primitiv.h"
#include "model/o_any.h"
#include "model/o_bus.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ErcCommandDetail {
// The segment of the pin's reference on the gate's sheet, through the run's table.
const oSegment* SegmentOfPin(const oInstance* instance, const oPin* pin);
} // namespace ErcCommandDetail

namespace ErcGeometryDetail {

// The junction dot diameter the junction test grows a wire by (1.016 mm).
constexpr int32_t kJunctionDiameter = 325120;
// The smallest distance at which a wire end counts as close to a wire (0.4572 mm).
constexpr int32_t kWireTolerance = 146304;

// A return inside a visitor ends only that object's turn; the walk itself cannot be stopped early.
// Visitors that search therefore keep a flag outside, as CheckInvisiblyConnectedPins does. The
// const_cast is there because the iterator wants a non-const list.
template <class F> void ForEachOf(const cObjectList& list, F visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    visit(object);
}

// The sheets of the schematic or module, then, for the schematic, those of each of its
// modules in list order.
template <class F> void ForEachCheckedSheet(const oSchematicBase* base, F visit)
{
  // The base's own sheets come first, which fixes the order of the findings. For a module
  // ToSchematic gives null, so the walk ends with that module's sheets.
  ForEachOf(base->GetSheets(), [&](oAny* sheet) { visit(sheet->ToSheet()); });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachOf(schematic->GetModules(), [&](oAny* module) {
      // The walk goes over modules and not over their placed instances, so a module placed several
      // times has its sheets visited once.
      ForEachOf(module->ToModule()->GetSheets(), [&](oAny* sheet) { visit(sheet->ToSheet()); });
    });
}

// Point findings get a square mark of fixed half size around x, y and no second area. The three
// texts are positional and their meaning depends on the code, so a caller must keep the order that
// its code uses.
void AddFinding(cErcErrorList& findings, int code, const oSheet* sheet, int32_t x, int32_t y,
                const QString& s1 = QString(), const QString& s2 = QString(), const QString& s3 = QString())
{
  findings.push_back(new cErcError(code, sheet->GetSheetID(), x, y, kErcMarkHalfSize, kErcMarkHalfSize,
                                   cErcError::NoArea, cErcError::NoArea, cErcError::NoArea, cErcError::NoArea, s1,
                                   s2, s3));
}

// The result is in the object's own frame: pin and port references give sheet coordinates, while a
// symbol's pin or a module's port must still go through the placement of its instance.
tPoint CenterOf(const oAny* object)
{
  tPoint point;
  object->GetCenter(point.x, point.y);
  return point;
}

// Closed intervals on both axes: boxes that only touch still meet.
bool BoxesMeet(const cBox& a, const cBox& b)
{
  // Two level lines at y = 5 have boxes with bottom = top = 5. Strict comparisons would reject
  // that pair, and overlapping pin lines and wires would be lost before the contact test.
  return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

// Counts per exact point, kept in the order the points were first counted.
class cPointCounts
{
public:
  void Add(tPoint point, int count = 1)
  {
    // The key is the exact coordinate pair, so points one unit apart are counted separately.
    const auto key = qMakePair(point.x, point.y);
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
      m_points[*found].second += count;
      return;
    }
    // The index must be stored before the append: the present size is the position the new entry
    // is about to take.
    m_index.insert(key, m_points.size());
    m_points.emplace_back(point, count);
  }
  // Callers read this vector and not the hash, so findings come out in the order of the drawing's
  // lists.
  const std::vector<std::pair<tPoint, int>>& Points() const { return m_points; }

private:
  std::vector<std::pair<tPoint, int>> m_points;
  QHash<QPair<int32_t, int32_t>, size_t> m_index;
};

// A dot is kept with its net's name, and CheckJunctions decides by that name whether the dot
// belongs to a wire's net.
struct tJunctionRecord {
  tPoint point;
  QString net;
};

// One record per wire, for CheckWires. Net and segment are compared by address there, to tell a
// foreign net from another segment of the same net.
struct tWireEnds {
  tPoint ends[2];
  // Per end the wire ends of the same segment at that point, this one included.
  uint16_t counts[2] = {1, 1};
  const oNet* net = nullptr;
  const oSegment* segment = nullptr;
};

// A pin or port line: from the connection point to the other end, in sheet coordinates.
struct tLine {
  // The order of the two points matters: Contact passes first as the start of segment A, so bit 1
  // of its result speaks of the connection point and bit 2 of the far end.
  tPoint first;
  tPoint second;
  const oAny* owner = nullptr;
  // The net holding the pin, or the segment holding the port, on this sheet.
  const oAny* connection = nullptr;
  cBox box;
};

// The point in at is to be read only after a result other than 0.
int Contact(const tLine& line, tPoint a, tPoint b, tPoint& at)
{
  return GetSegmentContact(line.first.x, line.first.y, line.second.x, line.second.y, a.x, a.y, b.x, b.y, at.x, at.y);
}

// Appends to the vector without clearing it, so callers pass a fresh one per segment. Wires on
// layer 0 are left out.
void WiresOf(const oAny* segment, std::vector<const oWire*>& wires)
{
  ForEachOf(segment->ToSegment()->GetChildren(), [&](oAny* child) {
    const oWire* wire = child->ToWire();
    if (wire && wire->layer != 0)
      wires.push_back(wire);
  });
}

// Whether the contact puts the wire along the line without the line's connection point
// on one of the wire's ends.
bool RunsAlong(int contact)
{
  // Bit 4 is the collinear overlap, bit 1 the connection point. Thus 4 and 6 give true; 5 and 7
  // give false because the connection point takes part, and 8, a plain crossing, gives false as
  // well.
  return (contact & 5) == 4;
}

// Boxes by the cells of a coarse grid that they cover, for the boxes that may meet one
// asked for; a box over many cells is tried with every one.
class cBoxGrid
{
public:
  void Add(int index, const cBox& box)
  {
    // An inverted box covers no place. Its index is stored nowhere, so Near does not return it.
    if (box.left > box.right || box.bottom > box.top)
      return;
    // A cell is 1048576 units wide. The shift rounds down, so -1 falls into cell -1 and 1 into
    // cell 0.
    const int64_t fromX = CellOf(box.left), toX = CellOf(box.right);
    const int64_t fromY = CellOf(box.bottom), toY = CellOf(box.top);
    // A box of 8 by 8 cells is still entered cell by cell; one of 9 by 8, which makes 72, goes to
    // the wide list. This bounds the entries that one long wire or large net can add.
    if ((toX - fromX + 1) * (toY - fromY + 1) > 64) {
      m_wide.push_back(index);
      return;
    }
    for (int64_t x = fromX; x <= toX; ++x)
      for (int64_t y = fromY; y <= toY; ++y)
        m_cells[Key(x, y)].push_back(index);
  }
  // In ascending order, each once.
  std::vector<int> Near(const cBox& box) const
  {
    // The wide boxes are handed out whatever box is asked for. The result is a set of candidates
    // that may hold strangers, so callers must follow with an exact test.
    std::vector<int> found = m_wide;
    const int64_t fromX = CellOf(box.left), toX = CellOf(box.right);
    const int64_t fromY = CellOf(box.bottom), toY = CellOf(box.top);
    if (box.left <= box.right && box.bottom <= box.top) {
      // When the box asked for spans more cells than are occupied, say 100 against 30, walking the
      // occupied ones is shorter. That branch also takes in cells outside the box, which only adds
      // candidates.
      if ((toX - fromX + 1) * (toY - fromY + 1) > int64_t(m_cells.size())) {
        for (const auto& cell : m_cells)
          found.insert(found.end(), cell.second.begin(), cell.second.end());
      } else {
        for (int64_t x = fromX; x <= toX; ++x)
          for (int64_t y = fromY; y <= toY; ++y)
            if (const auto cell = m_cells.find(Key(x, y)); cell != m_cells.end())
              found.insert(found.end(), cell->second.begin(), cell->second.end());
      }
    }
    // A box over several cells turns up once per cell, and the hash map has no order of its own.
    // Sorting removes the repeats and makes the order of findings depend on the indices alone.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }

private:
  // About 10 mm.
  static int64_t CellOf(int64_t coordinate) { return coordinate >> 20; }
  // The casts to uint32_t keep a negative y out of the upper half: x = 1, y = -1 gives
  // 0x00000001FFFFFFFF. Sign-extended, y would overwrite the bits of x.
  static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y)); }
  std::unordered_map<uint64_t, std::vector<int>> m_cells;
  std::vector<int> m_wide;
};

// Whether a wire or junction of one of the sheet's nets lies at a point, as the sheet's
// FindNetAt answers it, from the places of all of them gathered once.
class cNetPlaces
{
public:
  // Holds plain pointers to the sheet's wires and junctions, so it serves only as long as the
  // sheet is not edited. Unlike WiresOf, it also takes wires on layer 0.
  explicit cNetPlaces(const oSheet* sheet)
  {
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      ForEachOf(net->ToNet()->GetChildren(), [&](oAny* segment) {
        ForEachOf(segment->ToSegment()->GetChildren(), [&](oAny* child) {
          if (const oWire* wire = child->ToWire()) {
            // A point on a slanted wire may lie up to half a unit beside it.
            m_grid.Add(int(m_objects.size()), cBox(std::min(wire->x1, wire->x2) - 1, std::min(wire->y1, wire->y2) - 1,
                                                   std::max(wire->x1, wire->x2) + 1, std::max(wire->y1, wire->y2) + 1));
            // The grid index is the position in m_objects, so the box is entered first, with the
            // size before the append. The same pairing holds for junctions below.
            m_objects.push_back(child);
          } else if (const oJunction* junction = child->ToJunction()) {
            m_grid.Add(int(m_objects.size()), cBox(junction->x, junction->y, junction->x, junction->y));
            m_objects.push_back(child);
          }
        });
      });
    });
  }
  // The grid only proposes objects; the exact test on the wire or junction decides. The answer
  // does not say which net was met.
  bool HoldsAt(const tPoint& point) const
  {
    for (const int index : m_grid.Near(cBox(point.x, point.y, point.x, point.y))) {
      const oAny* object = m_objects[size_t(index)];
      if (const oWire* wire = object->ToWire()) {
        if (IsPointOnSegment(point.x, point.y, wire->x1, wire->y1, wire->x2, wire->y2))
          return true;
      } else if (const oJunction* junction = object->ToJunction()) {
        if (junction->x == point.x && junction->y == point.y)
          return true;
      }
    }
    return false;
  }

private:
  cBoxGrid m_grid;
  std::vector<const oAny*> m_objects;
};

} // namespace ErcGeometryDetail

using namespace ErcGeometryDetail;

void cCmdErc::CheckJunctions(const oSchematicBase* base)
{
  ForEachCheckedSheet(base, [&](const oSheet* sheet) {
    // The dots of the whole sheet are gathered before any wire is tested, since a wire of the
    // first net may run under a dot of the last.
    std::vector<tJunctionRecord> junctions;
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      ForEachOf(net->ToNet()->GetChildren(), [&](oAny* segment) {
        ForEachOf(segment->ToSegment()->GetChildren(), [&](oAny* child) {
          if (const oJunction* junction = child->ToJunction())
            junctions.push_back({tPoint(junction->x, junction->y), net->GetName()});
        });
      });
    });
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* netObject) {
      const QString name = netObject->GetName();
      // The counts cover the whole net on this sheet, across its segments, because wires of two
      // segments can also meet at a point.
      cPointCounts counts;
      ForEachOf(netObject->ToNet()->GetChildren(), [&](oAny* segment) {
        const cObjectList& children = segment->ToSegment()->GetChildren();
        ForEachOf(children, [&](oAny* child) {
          const oWire* wire = child->ToWire();
          if (!wire || wire->layer == 0)
            return;
          // Half the wire's width plus half the dot's diameter: a wire 48768 wide gives (48768 +
          // 325120) / 2 = 186944. The comparison is strict, so a dot whose rim just touches the
          // wire's edge is not reported.
          const int32_t reach = (wire->width + kJunctionDiameter) / 2;
          for (const tJunctionRecord& junction : junctions)
            if (junction.net != name && wire->GetDistanceTo(junction.point.x, junction.point.y) < reach)
              AddFinding(findings, 107, sheet, junction.point.x, junction.point.y, name, junction.net);
          // Only ends are counted. A wire that passes through a point without ending there adds
          // nothing to it.
          counts.Add(wire->OneEnd());
          counts.Add(wire->OtherEnd());
        });
        // A pin or port reference counts like a wire end, so two wires meeting on a pin make three
        // connections.
        ForEachOf(children, [&](oAny* child) {
          if (child->ToPinRef() || child->ToPortRef())
            counts.Add(CenterOf(child));
        });
      });
      for (const auto& entry : counts.Points()) {
        // Two connections are a plain corner or a wire on a pin and need no dot; from three on, a
        // dot of the same net name must lie exactly there.
        if (entry.second <= 2)
          continue;
        const bool dotted = std::any_of(junctions.begin(), junctions.end(), [&](const tJunctionRecord& junction) {
          return junction.net == name && junction.point == entry.first;
        });
        if (!dotted)
          AddFinding(findings, 108, sheet, entry.first.x, entry.first.y, name);
      }
    });
  });
}

void cCmdErc::CheckWires(const oSchematicBase* base)
{
  ForEachCheckedSheet(base, [&](const oSheet* sheet) {
    std::vector<tWireEnds> records;
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      ForEachOf(net->ToNet()->GetChildren(), [&](oAny* segment) {
        std::vector<const oWire*> wires;
        WiresOf(segment, wires);
        // Counting starts at the segment's first record, so ends of other segments at the same
        // point do not raise the counts.
        const size_t firstOfSegment = records.size();
        for (const oWire* wire : wires) {
          tWireEnds added;
          added.ends[0] = wire->OneEnd();
          added.ends[1] = wire->OtherEnd();
          added.net = net->ToNet();
          added.segment = segment->ToSegment();
          // Raising the earlier count and copying it keeps all ends at a point equal. With three
          // wires meeting, the first two stand at 2; the third raises both to 3 and takes 3
          // itself. The record is appended after this loop so that it is not compared with itself.
          for (size_t i = firstOfSegment; i < records.size(); ++i) {
            tWireEnds& earlier = records[i];
            for (int end = 0; end < 2; ++end)
              for (int other = 0; other < 2; ++other)
                if (earlier.ends[other] == added.ends[end])
                  added.counts[end] = ++earlier.counts[other];
          }
          records.push_back(added);
        }
      });
    });
    // The ends near a wire are looked up by place, in the order of the records: a sheet
    // of thousands of nets tried every wire against every end.
    cBoxGrid endPlaces;
    // Both ends are entered under the record's index. Near returns the index once even if both
    // ends are close, which is why the loop below tries both ends.
    for (size_t i = 0; i < records.size(); ++i)
      for (const tPoint& end : records[i].ends)
        endPlaces.Add(int(i), cBox(end.x, end.y, end.x, end.y));
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* netObject) {
      const oNet* net = netObject->ToNet();
      ForEachOf(net->GetChildren(), [&](oAny* segment) {
        std::vector<const oWire*> wires;
        WiresOf(segment, wires);
        for (const oWire* wire : wires) {
          // Up to a width of 292608 the constant decides; a wire 304800 wide reaches out to its
          // own edge at 152400.
          const int32_t tolerance = std::max(wire->width / 2, kWireTolerance);
          // The lookup box is two units larger than the tolerance, so it does not cut off an end
          // that the distance test would still accept.
          const int64_t reach = int64_t(tolerance) + 2;
          // The sums are made in 64 bits and held at the limits of int32_t. A wrapped value could
          // invert the box, and Near would then miss the ends beside this wire.
          const auto clamp = [](int64_t value) {
            return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
          };
          const cBox near(clamp(int64_t(std::min(wire->x1, wire->x2)) - reach),
                          clamp(int64_t(std::min(wire->y1, wire->y2)) - reach),
                          clamp(int64_t(std::max(wire->x1, wire->x2)) + reach),
                          clamp(int64_t(std::max(wire->y1, wire->y2)) + reach));
          for (const int index : endPlaces.Near(near))
            for (int end = 0; end < 2; ++end) {
              const tWireEnds& record = records[size_t(index)];
              const tPoint point = record.ends[end];
              const int32_t distance = wire->GetDistanceTo(point.x, point.y);
              // An end on a bus is where a net wire leaves the bus, so it is passed over whatever
              // wire runs nearby. The bus is looked up only for ends that are close enough.
              if (distance > tolerance || sheet->FindBusAt(point.x, point.y))
                continue;
              // For another net the distance does not matter further: even an end lying exactly on
              // the wire is reported, with the wire's net first and the end's net second.
              if (record.net != net) {
                AddFinding(findings, 110, sheet, point.x, point.y, net->GetName(), record.net->GetName());
                continue;
              }
              // Within one segment an end on the wire, at most one unit off, is connected, and an
              // end shared with another wire is not loose. This also drops the wire's own two
              // ends. Ends of another segment of the net go on to the next test even at distance
              // 0.
              if (record.segment == segment && (distance <= 1 || record.counts[end] != 1))
                continue;
              // A short wire attached to an end of this one has its free end close by nature: at
              // 100000 units long it stays within the tolerance of 146304. Such a neighbour is not
              // reported.
              const tPoint otherEnd = record.ends[1 - end];
              if (otherEnd != wire->OneEnd() && otherEnd != wire->OtherEnd())
                AddFinding(findings, 109, sheet, point.x, point.y, net->GetName());
            }
        }
      });
    });
  });
}

void cCmdErc::CheckOverlaps(const oSchematicBase* base)
{
  CheckPinOverlaps(base);
  CheckPortOverlaps(base);
}

void cCmdErc::CheckPinOverlaps(const oSchematicBase* base)
{
  ForEachCheckedSheet(base, [&](const oSheet* sheet) {
    std::vector<tLine> lines;
    ForEachOf(const_cast<oSheet*>(sheet)->GetInstances(), [&](oAny* object) {
      const oInstance* instance = object->ToInstance();
      const oGate* gate = instance->GetGate();
      const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
      // An instance without a gate or symbol has no pins to draw and adds no lines.
      if (!symbol)
        return;
      cTransformation placement;
      instance->GetTransformation(placement);
      for (const oPin* pin : symbol->GetPins()) {
        tLine line;
        line.first = placement.TransformPoint(CenterOf(pin));
        // The pin's own placement is applied to a copy, because the instance's placement is needed
        // unchanged for the next pin. In the pin's frame the line runs from the origin along x, so
        // its far end is (length, 0).
        cTransformation frame = placement;
        pin->ApplyPlacement(frame);
        line.second = frame.TransformPoint(tPoint(oPin::LineLength(pin->GetLength()), 0));
        line.owner = instance;
        const oSegment* segment = ErcCommandDetail::SegmentOfPin(instance, pin);
        // An unconnected pin keeps null here. No net equals null, so a wire of whatever net that
        // touches the pin's line is then reported.
        line.connection = segment ? segment->GetNet() : nullptr;
        line.box.Set(line.first.x, line.first.y, line.second.x, line.second.y);
        lines.push_back(line);
      }
    });
    // The nets and the other pins' lines are looked for by place: a sheet of thousands
    // of parts tried every pair.
    std::vector<oAny*> nets;
    cBoxGrid netPlaces, linePlaces;
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      netPlaces.Add(int(nets.size()), net->GetBoundingBox());
      nets.push_back(net);
    });
    for (size_t i = 0; i < lines.size(); ++i)
      linePlaces.Add(int(i), lines[i].box);
    for (size_t i = 0; i < lines.size(); ++i) {
      const tLine& line = lines[i];
      for (const int index : netPlaces.Near(line.box)) {
        oAny* net = nets[size_t(index)];
        // The grid is coarse, so the exact boxes are compared before the net's segments and wires
        // are walked.
        if (!BoxesMeet(net->GetBoundingBox(), line.box))
          continue;
        ForEachOf(net->ToNet()->GetChildren(), [&](oAny* segment) {
          if (!BoxesMeet(segment->GetBoundingBox(), line.box))
            return;
          std::vector<const oWire*> wires;
          WiresOf(segment, wires);
          for (const oWire* wire : wires) {
            tPoint at;
            const int contact = Contact(line, wire->OneEnd(), wire->OtherEnd(), at);
            // A foreign net is reported for a contact of either kind. The pin's own net is
            // reported only for 4 or 6, where the wire covers the line without ending at the
            // connection point; 1, the usual wire ending on the pin, stays silent.
            if (contact && (RunsAlong(contact) || net != line.connection))
              AddFinding(findings, 111, sheet, at.x, at.y, net->GetName());
          }
        });
      }
      for (const int index : linePlaces.Near(line.box)) {
        // Near also returns the line itself and earlier ones; going on only with higher indices
        // tries each pair once.
        if (size_t(index) <= i)
          continue;
        const tLine& other = lines[size_t(index)];
        if (other.owner == line.owner)
          continue;
        tPoint at;
        const int contact = Contact(line, other.first, other.second, at);
        // Overlaps and crossings (4 and 8, hence the mask 12) are reported even on one net. A mere
        // touch at an end passes if both pins are on the same net. The last test is needed because
        // two unconnected pins both hold null and would look equal.
        if (contact && ((contact & 12) || line.connection != other.connection || !line.connection))
          AddFinding(findings, 112, sheet, at.x, at.y);
      }
    }
  });
}

void cCmdErc::CheckPortOverlaps(const oSchematicBase* base)
{
  ForEachCheckedSheet(base, [&](const oSheet* sheet) {
    std::vector<tLine> lines;
    ForEachOf(const_cast<oSheet*>(sheet)->GetModInsts(), [&](oAny* object) {
      const oModInst* instance = object->ToModInst();
      const oModule* module = instance->GetModule();
      // Without its module an instance has neither ports nor a frame to measure from.
      if (!module)
        return;
      cTransformation placement;
      instance->GetTransformation(placement);
      ForEachOf(module->GetPorts(), [&](oAny* portObject) {
        const oPort* port = portObject->ToPort();
        tLine line;
        line.first = placement.TransformPoint(CenterOf(port));
        // The far end lies on the module's frame, at the port's side and coordinate, and is moved
        // to the sheet by the same placement as the port itself.
        line.second = placement.TransformPoint(module->GetFramePoint(port->GetSide(), port->GetCoord()));
        line.owner = instance;
        // The segment is kept and not its net, since a port may hang on a net or a bus. It follows
        // that another segment of the same net touching the line is reported too.
        line.connection = sheet->FindSegmentOfPortRef(instance, port);
        line.box.Set(line.first.x, line.first.y, line.second.x, line.second.y);
        lines.push_back(line);
      });
    });
    for (const tLine& line : lines) {
      std::vector<const oSegment*> candidates;
      // Nets are gathered before busses, so for one port the findings 121 precede the findings
      // 120.
      for (cObjectList* owners : {&const_cast<oSheet*>(sheet)->GetNets(), &const_cast<oSheet*>(sheet)->GetBusses()})
        ForEachOf(*owners, [&](oAny* owner) {
          if (BoxesMeet(owner->GetBoundingBox(), line.box))
            ForEachOf(owner->ToBounded()->GetChildren(), [&](oAny* segment) {
              candidates.push_back(segment->ToSegment());
            });
        });
      for (const oSegment* segment : candidates) {
        if (!BoxesMeet(segment->GetBoundingBox(), line.box))
          continue;
        std::vector<const oWire*> wires;
        WiresOf(segment, wires);
        for (const oWire* wire : wires) {
          tPoint at;
          const int contact = Contact(line, wire->OneEnd(), wire->OtherEnd(), at);
          // The same rule as for pins: the port's own segment is reported only where it runs along
          // the line without ending at the connection point.
          if (contact && (RunsAlong(contact) || segment != line.connection))
            AddFinding(findings, segment->GetBus() ? 120 : 121, sheet, at.x, at.y, segment->GetName());
        }
      }
    }
  });
}

void cCmdErc::CheckImplicitNetConnectivity(const oSchematicBase* base)
{
  // Per net name, in the order of its first entry: the segments with nothing visible to
  // tie them to the net's others, and null for each one that has such a tie.
  QStringList names;
  // The table spans the sheets of this base, so segments of one name on different sheets are
  // judged together.
  QHash<QString, std::vector<const oSegment*>> entries;
  ForEachOf(base->GetSheets(), [&](oAny* sheetObject) {
    const oSheet* sheet = sheetObject->ToSheet();
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      ForEachOf(net->ToNet()->GetChildren(), [&](oAny* object) {
        const oSegment* segment = object->ToSegment();
        // An empty segment is left out altogether and does not make a net count as one of several
        // segments.
        if (segment->IsEmpty(false))
          return;
        const bool tied = segment->HasLabel() || sheet->FindBusContact(segment) || segment->HasSupplyPin();
        const QString name = net->GetName();
        auto found = entries.find(name);
        if (found == entries.end()) {
          names << name;
          found = entries.insert(name, {});
        }
        // The null keeps a tied segment in the count. With one labelled and one bare segment the
        // entry holds two, and the bare one is reported; without the null it would hold one and be
        // skipped as a net in one piece.
        found->push_back(tied ? nullptr : segment);
      });
    });
  });
  // The list of names is walked and not the hash, whose order is arbitrary.
  for (const QString& name : names) {
    const std::vector<const oSegment*>& segments = entries[name];
    if (segments.size() < 2)
      continue;
    for (const oSegment* segment : segments) {
      if (!segment)
        continue;
      // The table keeps no sheet, so it is looked up again from the segment; a segment without one
      // is reported with an empty sheet ID.
      const oSheet* sheet = FindOwnerSheet(segment);
      const cErcLocation area = LocateSegment(segment);
      findings.push_back(new cErcError(115, sheet ? sheet->GetSheetID() : cSheetID(), area.x, area.y,
                                       area.halfWidth, area.halfHeight, cErcError::NoArea, cErcError::NoArea,
                                       cErcError::NoArea, cErcError::NoArea, name));
    }
  }
  // Each module gets a call and thus a table of its own: a net name in a module is not mixed with
  // the same name in the schematic. ForEachCheckedSheet would not keep them apart.
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachOf(schematic->GetModules(),
              [&](oAny* module) { CheckImplicitNetConnectivity(module->ToModule()); });
}

void cCmdErc::CheckSegmentConnectivity(const oSchematicBase* base)
{
  ForEachCheckedSheet(base, [&](const oSheet* sheet) {
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      ForEachOf(net->ToNet()->GetChildren(), [&](oAny* segment) {
        cSegmentWireGraph graph(segment->ToSegment());
        // With one piece or none, nothing has fallen apart. Otherwise the graph's own flag selects
        // the pieces to report and leaves out the one that counts as the segment proper.
        if (graph.Build() <= 1)
          return;
        for (const cSegmentWireGraph::tPiece* piece : graph.GetPieces())
          if (piece->reported)
            AddFinding(findings, 212, sheet, piece->x, piece->y, net->GetName());
      });
    });
  });
}

void cCmdErc::CheckInvisiblyConnectedPins(const oSchematicBase* base)
{
  ForEachCheckedSheet(base, [&](const oSheet* sheet) {
    // Built once per sheet and used for all its nets, so the wires are not searched anew for each
    // pin.
    const cNetPlaces places(sheet);
    ForEachOf(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      ForEachOf(net->ToNet()->GetChildren(), [&](oAny* segment) {
        const cObjectList& children = segment->ToSegment()->GetChildren();
        ForEachOf(children, [&](oAny* child) {
          const oPinRef* pinReference = child->ToPinRef();
          const oPortRef* portReference = pinReference ? nullptr : child->ToPortRef();
          if (!pinReference && !portReference)
            return;
          const tPoint point = CenterOf(child);
          // A wire or junction of another net at the point is enough to pass here, because the
          // lookup does not ask for the net.
          if (places.HoldsAt(point))
            return;
          // Another pin of the segment at the point, else another port.
          bool joined = false;
          for (const bool pins : {true, false}) {
            ForEachOf(children, [&](oAny* other) {
              // The walk cannot stop at a match, so the test of joined comes first: without it the
              // next reference at another point would set the flag back to false.
              if (!joined && other != child && (pins ? other->ToPinRef() != nullptr : other->ToPortRef() != nullptr))
                joined = CenterOf(other) == point;
            });
            if (joined)
              break;
          }
          if (joined)
            return;
          // The owner is the placed instance and the item its pin or port. Where either is null
          // the finding carries an empty name in its place, so the net's name stays the third
          // text.
          const oAny* owner = pinReference ? static_cast<const oAny*>(pinReference->GetInstance())
                                           : static_cast<const oAny*>(portReference->GetModInst());
          const oAny* item = pinReference ? pinReference->GetPin() : static_cast<const oAny*>(portReference->GetPort());
          AddFinding(findings, 116, sheet, point.x, point.y, owner ? owner->GetName() : QString(),
                     item ? item->GetName() : QString(), net->GetName());
        });
      });
    });
  });
}

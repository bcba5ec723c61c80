// The outline of a board, detected from the wires, circles, splines and holes of its
// dimension and milling layers and of the packages of its elements. The board keeps one
// and drops what was detected whenever an object on those layers changes; the next
// reader detects again.
#pragma once

#include "geometry/contour.h"
#include "model/o_any.h"

#include <map>
#include <memory>
#include <vector>

class QPainterPath;
class cWireGraph;
class oSpline;
class oWire;

// Vertex lists in lexicographic order, points by x and then y; a list that begins
// another sorts first.
struct cPointListLess {
  bool operator()(const std::vector<tPoint>& a, const std::vector<tPoint>& b) const;
};

class oBoardShape : public oAnyPseudo
{
public:
  // A contour handed out to readers: it stays readable after the shape drops it.
  using tContour = std::shared_ptr<const cContour>;
  // The points that stand for a spline in a detected contour (from its first control
  // point to its last) to a copy of that spline in board coordinates.
  using tSplineTable = std::map<std::vector<tPoint>, std::shared_ptr<const oSpline>, cPointListLess>;

  explicit oBoardShape(oAny* owner);
  ~oBoardShape() override;

  // A new, empty and stale shape of the same board.
  oAny* Duplicate() const override;
  // A shape is never part of an undo step, nor stored.
  void Exchange(oAny* other) override {}
  void WriteXml(cXmlWriter& writer) const override {}
  QString GetTypeName() const override { return QStringLiteral("BoardShape"); }

  // Marks the shape stale and frees what the last detection found.
  void Invalidate();
  bool IsCurrent() const { return m_current; }
  // Takes what the shape holds as up to date without detecting.
  void MarkCurrent() { m_current = true; }

  // The outer contour, null when the board has none; detected first when stale.
  tContour GetOutline();
  // The cut-outs, slots and holes in the order found; detected first when stale.
  std::vector<tContour> GetInnerContours();
  // The inner contours a board house makes as plated slots: milling contours that go
  // round the drill of a through-hole pad and lie within its copper on both outer
  // layers (the slot of a shell leg around its oblong pad); detected first when stale.
  std::vector<tContour> GetPlatedSlots();
  // The outline's vertices, empty without outline.
  std::vector<tPoint> GetOutlinePoints();
  // The outline and the inner contours as closed subpaths.
  void AddToPainterPath(QPainterPath& path);
  void AddInnerContoursToPainterPath(QPainterPath& path);
  // The splines of layers 20 and 46 that detected contours follow; detected first
  // when stale.
  const tSplineTable& GetSplineTable();
  // The end-point graph of the wires of layer 20 or 46 that the last detection built;
  // null before one.
  const cWireGraph* GetWireGraph(int layer) const;

  void DetectBoardShape();

private:
  // The wires of one layer in board coordinates, and the graph built over them.
  struct cLayerWires {
    std::vector<std::unique_ptr<oWire>> wires;
    std::unique_ptr<cWireGraph> graph;
    cLayerWires();
    cLayerWires(cLayerWires&&) noexcept;
    ~cLayerWires();
  };

  bool m_current = false;
  tContour m_outline;
  std::vector<tContour> m_innerContours;
  // How many of the inner contours, from the first, come from the milling layer.
  size_t m_millingContours = 0;
  tSplineTable m_splineTable;
  std::map<int, cLayerWires> m_wireGraphs;
};

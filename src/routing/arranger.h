// The item arranger: lines up the extents of a set of design objects on a common edge
// or centre line, spreads them with equal gaps, or puts their reference points on the
// grid. Every object moves through the object mover, as MOVE would move it, so the wires
// at its contacts follow. Each move is remembered per object, so the last arrangement
// can be taken back object by object.
#pragma once

#include "geometry/primitiv.h"
#include "model/o_any.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class cGridSnap;

// One object of an arrangement with its cached extent and the offsets it was moved by.
class cArrangeableItem
{
public:
  explicit cArrangeableItem(oAny* object);
  virtual ~cArrangeableItem() = default;
  cArrangeableItem(const cArrangeableItem&) = delete;
  cArrangeableItem& operator=(const cArrangeableItem&) = delete;

  oAny* GetObject() const { return m_object; }
  void RefreshExtent();
  int32_t GetLeft();
  int32_t GetBottom();
  int32_t GetRight();
  int32_t GetTop();
  int32_t GetCenterX();
  int32_t GetCenterY();
  int32_t GetWidth();
  int32_t GetHeight();
  cBox GetExtent();
  // The object's reference point.
  tPoint GetCenter() const;
  void Invalidate() { m_extentValid = false; }

  // Moves the object by the offset; the mover's answer.
  bool Move(int32_t dx, int32_t dy);
  // Moves and remembers the offset, (0, 0) when the move failed.
  bool MoveBy(int32_t dx, int32_t dy);
  // Moves back by the last remembered offset and forgets it; nothing without one.
  void UndoLastMove();
  const std::deque<std::pair<int32_t, int32_t>>& GetMoves() const { return m_moves; }

private:
  oAny* m_object;
  std::deque<std::pair<int32_t, int32_t>> m_moves;
  cBox m_extent;
  bool m_extentValid = false;
};

// The arranger is a temporary object of no drawing: it has no owner, draws nothing and
// adds nothing to a drawing's extent.
class cItemArranger : public oAnyPseudo
{
public:
  cItemArranger();
  ~cItemArranger() override;
  cItemArranger(const cItemArranger&) = delete;
  cItemArranger& operator=(const cItemArranger&) = delete;

  void AddObject(oAny* object);
  void Clear();
  int Count() const { return int(m_items.size()); }
  cArrangeableItem& GetItem(int index) { return *m_items[size_t(index)]; }
  void Invalidate() { m_boundsValid = false; }
  void UpdateBounds() const;

  int32_t GetLeft() const;
  int32_t GetBottom() const;
  int32_t GetRight() const;
  int32_t GetTop() const;
  int32_t GetCenterX() const;
  int32_t GetCenterY() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  // Sums of the items' widths and heights.
  int32_t GetItemsWidth() const;
  int32_t GetItemsHeight() const;

  // Each answers true when every move succeeded.
  bool AlignLeft();
  bool AlignRight();
  bool AlignTop();
  bool AlignBottom();
  bool AlignCentersX();
  bool AlignCentersY();
  // False, moving nothing, with fewer than three items.
  bool DistributeHorizontally();
  bool DistributeVertically();
  bool AlignToGrid(const cGridSnap& grid);
  // Takes back the last move of every item; repeated calls go back further.
  void UndoLastMoves();

  // ---- oAny ----
  // The empty box, whatever the items: the arranger is no part of any drawing.
  cBox GetExtent() const override;
  QString GetTypeName() const override { return QStringLiteral("ItemArranger"); }

private:
  // Moves every item by the offset the function gives it, in list order.
  template <typename Offset>
  bool MoveEach(Offset offset);
  bool Distribute(bool horizontal);

  std::vector<std::unique_ptr<cArrangeableItem>> m_items;
  mutable cBox m_bounds;
  mutable bool m_boundsValid = false;
};

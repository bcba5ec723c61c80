// SPLIT: bend a wire at a point. A click splits the wire there into two halves whose
// common point follows the cursor, bent by the bend style, curve or radius as in line
// drawing; the next click puts the halves in place of the wire in one undo step and at
// once splits the remaining piece at the click, so that a wire can be bent several
// times in a row. A click on the split point ends the chain, and the wires of that
// layer are joined again where they continue each other.
#pragma once

#include "commands/commands.h"
#include "model/o_bend.h"
#include "model/o_wire.h"

#include <QString>

#include <cstdint>
#include <memory>

class oStructured;

// The bend of a split: the first half runs from the wire's nearer end to the cursor,
// the second on from the cursor to the other end. A typed curve or radius bends both
// halves, not only the first.
class cSplitBend : public oBend
{
public:
  explicit cSplitBend(oAny* owner = nullptr) : oBend(owner) {}

  void SetSecondHalf(oWire* second) { m_second = second; }
  // The second half takes the arc that the typed curve or radius gives its chord.
  void UpdateSecondHalf();
  int32_t SetSecondPoint(int32_t x, int32_t y) override;

private:
  oWire* m_second = nullptr;
};

class cCmdSplit : public cCommand
{
public:
  cCmdSplit();
  ~cCmdSplit() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;

  oWire* GetSplitWire() const { return m_wire; }
  cSplitBend* GetBend() const { return m_bend.get(); }
  tPoint GetSplitPoint() const { return tPoint(m_splitX, m_splitY); }

private:
  void BeginSplit(int32_t x, int32_t y, oAny* object);
  // The wire and what its groups hold are being replaced: the canvas leaves them out.
  void MarkWire(bool on);
  void AttachHalves(bool reset);

  int32_t m_splitX = 0;
  int32_t m_splitY = 0;
  std::unique_ptr<cSplitBend> m_bend;
  oWire m_first;
  oWire m_second;
  oWire* m_wire = nullptr;
  oStructured* m_container = nullptr;
  int m_layer = 0;
};

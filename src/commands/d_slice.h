// SLICE: cut wires along a line. Two clicks draw the slice line; every visible,
// unlocked wire that it crosses is cut at the crossings in one undo step, and with the
// words L or R the pieces on the left or the right of the line (seen in its direction)
// go as well. A line that crosses nothing says so and starts over.
#pragma once

#include "commands/commands.h"
#include "model/o_any.h"
#include "model/o_wire.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The points of the slice line given so far, shown by the canvas; never inserted.
class cTempSliceObject : public oAnyPseudo
{
public:
  explicit cTempSliceObject(oAny* owner = nullptr) : oAnyPseudo(owner) {}

  std::vector<tPoint>& Points() { return m_points; }
  const std::vector<tPoint>& Points() const { return m_points; }

  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("TempSlice"); }

private:
  // The segment into the point with the current width, continuous.
  void MakeSegment(size_t index, oWire& segment) const;

  std::vector<tPoint> m_points;
};

class cCmdSlice : public cCommand
{
public:
  cCmdSlice();
  ~cCmdSlice() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  void Reset(bool first, bool discard) override;

  cTempSliceObject* GetOutline() const { return m_outline.get(); }
  const oWire& GetSliceWire() const { return m_sliceWire; }

private:
  struct tHit {
    oWire* wire = nullptr;
    std::vector<tPoint> points;
  };

  // What Start does besides counting the running slice and saving the rotation: ready
  // for the first point of a new line.
  void Begin();
  eCommandState AddPoint(int32_t x, int32_t y);
  void CollectHits();
  // Cuts the wire at its crossings and sorts the pieces by their side of the line.
  void Cut(const tHit& hit);
  // Removes the pieces from their signals, net segments or other owners.
  void RemovePieces(const std::vector<oWire*>& pieces);
  void ShowOutline(bool on);
  void ClearOutline();
  void EnsureSnapping();

  bool m_restarted = false;
  oWire m_sliceWire;
  std::unique_ptr<cTempSliceObject> m_outline;
  int32_t m_pressX = 0;
  int32_t m_pressY = 0;
  bool m_pointAdded = false;
  bool m_snapping = false;
  bool m_started = false;
  cRotation m_savedRotation;
  uint8_t m_layerFlags[256] = {};
  std::vector<tHit> m_hits;
  std::vector<oWire*> m_left;
  std::vector<oWire*> m_right;
};

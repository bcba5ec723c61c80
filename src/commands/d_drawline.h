// The line-drawing base of the drawing commands: a start click, the bend from the start
// point to the cursor, the right click that turns an arc or changes the bend style, and
// Escape that abandons the chain. Committing the segments is each command's own.
#pragma once

#include "commands/commands.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class AnyPlotDevice;
class cBox;
class cDrawingSettings;
class cTransformation;
class oAny;
class oBend;
class oWire;

// Builds segment i (1 .. count - 1) of a chain of corners into the wire.
using WireChainSegment = std::function<void(size_t index, oWire& segment)>;
// Draws and bounds the segments of a chain drawn as wires of the owner, as the
// temporary objects of the drawing commands show them.
void DrawWireChain(oAny* owner, size_t count, const WireChainSegment& segment, AnyPlotDevice& device,
                   const cDrawingSettings* settings, const cTransformation& transformation);
cBox WireChainBox(oAny* owner, size_t count, const WireChainSegment& segment);

class cCmdDrawLine : public cCommand
{
public:
  // autoBend: the bend switches its style as the cursor goes round the start point
  // (WIRE, LINE, NET and BUS).
  explicit cCmdDrawLine(bool autoBend = false);
  // Gives the drawing back the cap it had when the command started.
  ~cCmdDrawLine() override;

  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;

  // Sets the temporary wire to the empty segment at the start point with the current
  // width, layer and style, and gives it to the bend; reset clears the bend's computed
  // state, though not a typed curve, radius or radius point.
  virtual void UpdateTempWire(bool reset);

  // The bend that turns the template wire into the pieces the drawing gets.
  oBend* GetBend() const { return m_bend.get(); }
  oWire* GetTempWire() const { return m_tempWire.get(); }
  tPoint GetStart() const { return tPoint(m_startX, m_startY); }

protected:
  // The base's reset, then the temporary wire with the given width on the given layer
  // (the net and bus wires of a schematic keep their own), its bend state kept.
  void UpdateTempWireAs(bool reset, int width, int layer);
  // Forgets a typed curve, radius or radius point: the chain they belonged to is over.
  void DropPendingCurve();
  // After a committed segment: the next one starts at the point, and an automatic bend
  // takes its other style, which the drawing keeps as its current one.
  void StartNextSegment(int32_t x, int32_t y);

  int32_t m_startX = 0;
  int32_t m_startY = 0;
  int m_savedCap = 1;
  // False draws the segment under construction continuous whatever the wire style.
  bool m_useWireStyle = true;
  // The command neither forces a round cap nor gives the old one back.
  bool m_keepCap = false;

private:
  std::unique_ptr<oBend> m_bend;
  std::unique_ptr<oWire> m_tempWire;
  bool m_started = false;
};

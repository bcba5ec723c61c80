// LINE and WIRE: draw lines. Every click commits what the bend shows in one undo step:
// a signal wire on a board's copper layers, a net or bus segment on a sheet's Nets and
// Busses layers, a plain wire everywhere else. A double click ends the chain.
#pragma once

#include "commands/d_drawline.h"

#include <QString>

#include <memory>

class cNetEnd;
class oSignal;

class cCmdWire : public cCmdDrawLine
{
public:
  cCmdWire();
  ~cCmdWire() override;

  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;

  oSignal* GetCurrentSignal() const { return m_signal; }
  QString GetName() const { return m_name; }

protected:
  // Puts the bend's wires where the drawing and the current layer want them; false,
  // after the message, when a join or the back annotation was refused.
  bool InsertWires();
  // The end of a chain: what belonged to it is forgotten.
  void EndChain();

  // The board signal the chain belongs to; chosen at its first committed segment.
  oSignal* m_signal = nullptr;
  QString m_busName;
  // Given as a quoted parameter, upper-cased.
  QString m_name;
  std::unique_ptr<cNetEnd> m_netEnd;

private:
  bool InsertSignalWires();
};

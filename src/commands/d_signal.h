// SIGNAL: define electrical connection. Pads, named in the command line or clicked,
// join one signal one after the other, with an airwire between successive pads.
#pragma once

#include "commands/commands.h"
#include "commands/netstuff.h"

#include <QString>

#include <cstdint>
#include <memory>

class oBoard;
class oContact;
class oElement;
class oSignal;
class oWire;

class cCmdSignal : public cCommand
{
public:
  cCmdSignal();
  ~cCmdSignal() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  bool TakesRightClick(int32_t x, int32_t y) override;
  void Reset(bool first, bool discard) override;
  void CancelObjectChoice() override;
  void Finish() override;

  const cPadPicker& GetPadPicker() const { return m_picker; }
  // The signal being built; null before its first connection.
  oSignal* GetCurrentSignal() const { return m_signal; }

private:
  oBoard* GetBoard() const;
  // Back to waiting for the first pad of a new signal.
  void ResetSignal();
  // The pad (current element and pad) joins the signal at its centre.
  eCommandState AddPoint(int32_t x, int32_t y);
  bool ConnectPad(oElement* element, oContact* pad);
  void AddAirwire(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void ClearTypedPad();

  std::unique_ptr<oWire> m_rubberBand;
  oSignal* m_signal = nullptr;
  oElement* m_firstElement = nullptr;
  oContact* m_firstPad = nullptr;
  oElement* m_element = nullptr;
  oContact* m_pad = nullptr;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  bool m_started = false;
  bool m_firstPending = false;
  QString m_signalName;
  QString m_elementName;
  QString m_padName;
  int m_savedClass = -1;
  cPadPicker m_picker;
};

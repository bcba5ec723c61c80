// VPROBE and VPPROBE: place a voltage or phase probe on a net or bus of a sheet. A click
// picks the segment, the probe follows the cursor and the next click places it. While
// any probe command runs the drawing works on the probing layer; the layer it had
// before comes back when the probe command goes.
#pragma once

#include "commands/commands.h"

#include <QString>

#include <memory>

class oProbe;
class oSegment;

class cCmdProbe : public cCommand
{
public:
  // kindText: "V" voltage, "Vp" phase, "I" current, "Vd" digital voltage.
  explicit cCmdProbe(const QString& kindText);
  ~cCmdProbe() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;

  int GetKind() const { return m_kind; }
  const oSegment* GetSegment() const { return m_segment; }
  // The probe command that runs, if any.
  static const cCmdProbe* GetActive();

private:
  // Takes the current layer as the probing layer, and makes the probe of the picked
  // segment ready to follow the cursor.
  void TrackMouse();
  void DropProbe();

  int m_kind = 0;
  oSegment* m_segment = nullptr;
  std::unique_ptr<oProbe> m_probe;
};

// Pen plotters of the legacy CAM run. The plain pen plotter speaks the command
// templates of its description, with native arcs and circles, and plots one pen per
// pass after a pass that only collects the pens in use. The CalComp plotters send a
// binary stream of records instead: relative moves coded by direction and digits,
// every byte shifted by a bias, each record closed by a checksum.
#pragma once

#include "model/layerset.h"
#include "output/p_device.h"

#include <QString>

#include <cstdint>
#include <vector>

class PenPlotDevice : public DrawingDevice {
public:
  PenPlotDevice();

  void DrawEllipseOutline(int x, int y, int radiusX, int radiusY) override;
  void DrawArcOutline(int x, int y, int radiusX, int radiusY, double start, double sweep,
                      bool reverse) override;
  // The end of a pass: false while a pen is left to plot.
  bool FlushItems() override;
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override;
  void RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                    const cTransformation& transformation) override;
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override;
  void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
              uint16_t layer) override;
  void RawPie(int x, int y, int diameter, uint16_t layer) override;
  void RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation) override;
  bool Open(const QString& drawingFileName, void* layerFlags, int left, int bottom, int right,
            int top) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  virtual void SelectPen(int pen);

  // Whether a shape of the layer is drawn in this pass; the collecting pass only notes
  // the layer's pen.
  bool UsePen(uint16_t layer);

  cBinaryString penArcCommand;
  cBinaryString penCircleCommand1;
  cBinaryString penCircleCommand2;
  cBinaryString penCircleCommand3;
  cBinaryString penCircleCommand4;
  cBinaryString penCircleCommand5;
  cBinaryString penSelectCommand;
  cBinaryString penSpeedCommand;
  double penVelocity = 0;
  uint16_t currentPen = 0;
  cLayerSet pensToPlot;

protected:
  // Puts the pen on the paper unless it is there.
  void LowerPen();
  void LiftPen();
};

// The last position and the radix of the CalComp coding belong to the run, not to a
// device.
struct cCalCompState {
  int32_t lastX = 0;
  int32_t lastY = 0;
  int32_t radix = 64;
  int64_t radixSquare = 4096;
};
cCalCompState& GetCalCompState();

class CALCOMPDevice : public PenPlotDevice {
public:
  // The record's room for data bytes.
  static constexpr int RecordSize = 2052;

  CALCOMPDevice();

  void DrawEllipseOutline(int x, int y, int radiusX, int radiusY) override;
  bool WriteInit(const cTemplateValues& values = {}) override;
  bool WriteReset(const cTemplateValues& values = {}) override;
  void MoveTo(int x, int y) override;
  void DrawTo(int x, int y) override;
  void PenUp() override;
  void PenDown() override;
  void SelectPen(int pen) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  // The three digits of a value in the radix.
  static void ThreeDigits(int value, uint8_t digits[3]);
  // The digits without leading zeros; none for 0.
  static int CompressedDigits(int value, uint8_t digits[3]);
  // The direction code of a delta with nx and ny digits (signed, -3 to 3); 0 for none.
  static int DirectionCode(int nx, int ny);

  // Writes the record when it holds more than the buffer allows.
  void CheckRecord();
  // Writes a record that holds any bytes; false when the output fails.
  bool WriteRecord();
  void AppendBytes(const uint8_t* bytes, int count);
  void AppendByte(uint8_t byte) { AppendBytes(&byte, 1); }
  // A relative move, both parts within 32767.
  void AppendDelta(int dx, int dy);
  // The position as deltas from the last one.
  void AppendPosition(int x, int y);
  // A template formatted into at most 255 bytes of the record.
  void AppendText(cBinaryString& text, const cTemplateValues& values = {});

  cBinaryString syncCommand;
  int32_t bias = 0x20;
  int32_t bufferSize = 256;
  bool checksum = true;
  std::vector<uint8_t> record;
};

class CALCOMPEDevice : public CALCOMPDevice {
public:
  bool WriteInit(const cTemplateValues& values = {}) override;
  void FillPolygon(const cContour* contours) override;
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override;
  void RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                    const cTransformation& transformation) override;
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override;
  void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
              uint16_t layer) override;
  void RawPie(int x, int y, int diameter, uint16_t layer) override;
  void RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation) override;

  // The pen for a width in device units: 1, 3 or 5; 0 when it is wider than any pen.
  static int PenForWidth(int width);
  // Selects the pen unless it is the current one.
  void UseWidthPen(int pen);

  int32_t currentWidthPen = 0;
};

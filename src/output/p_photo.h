// The photoplotter of the legacy CAM run: lines, arcs and circles drawn with round
// drawing apertures, pads flashed with apertures of their own shape, what no aperture
// fits emulated by strokes of a smaller one or reported missing. A first pass collects
// the apertures, then one pass per used aperture writes what it draws, so the output
// is sorted by aperture. An info file (".gpi") lists the settings and the apertures.
#pragma once

#include "output/aperture.h"
#include "output/p_device.h"

#include <QString>

#include <cstdint>
#include <memory>

class cFile;

class PhotoPlotDevice : public DrawingDevice {
public:
  // Report categories of the aperture report.
  enum : int32_t {
    rcWithinTolerance = 1,
    rcEmulated = 3,
    rcMissing = 4,
  };

  PhotoPlotDevice();
  ~PhotoPlotDevice() override;

  // The end of a pass: false while another pass is needed.
  bool FlushItems() override;
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override;
  void RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                    const cTransformation& transformation) override;
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override;
  void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
              uint16_t layer) override;
  void RawPie(int x, int y, int diameter, uint16_t layer) override;
  void RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation) override;
  void RawSpline(const tPoint controls[4], int width, uint16_t layer,
                 const cTransformation& transformation) override;
  bool Open(const QString& drawingFileName, void* layerFlags, int left, int bottom, int right,
            int top) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;
  // The coordinate format that the initialization states is widened to hold the
  // farthest coordinate written before the file is put in place; a file no format can
  // hold is not put in place.
  void Close() override;
  bool WriteInit(const cTemplateValues& values = {}) override;
  void MoveTo(int x, int y) override;
  void DrawTo(int x, int y) override;

  // The aperture for a request, or -1.
  virtual int FindAperture(int shape, int size, int size2);
  // Whether the shape that asked for this aperture is to be drawn now.
  virtual bool SelectAperture(int index);
  virtual void WriteApertureSelect(int index);
  // The flash template at a device position with the code of the pass aperture.
  virtual void WriteFlash(int x, int y);

  // The draw aperture that strokes a shape no aperture of its own fits, reported as
  // emulated or missing; -1 when there is none.
  int FindEmulationAperture(int shape, int size, int size2, int limit);
  // The draw aperture for the corners of a rounded rectangle, or -1.
  int FindDrawAperture(int size);

  bool AutomaticApertures() const { return !autoPattern.IsEmpty(); }
  // Automatic apertures are defined in the plot file instead of a wheel file.
  bool DefinesApertures() const { return !circleCommand.IsEmpty(); }

  cBinaryString apertureCommand;
  cBinaryString flashCommand;
  cBinaryString infoCommand;
  cBinaryString circleCommand;
  cBinaryString octagonCommand;
  cBinaryString rectangleCommand;
  cBinaryString ovalCommand;
  cBinaryString autoPattern;
  int32_t firstAperture = 10;
  int32_t nextAperture = 10;
  QString wheelName;
  QString wheelPath;
  double drawPlus = 0;
  double drawMinus = 0;
  double flashPlus = 0;
  double flashMinus = 0;
  int32_t maxApertureSize = INT32_MAX;
  bool emulate = false;

  cApertureTable apertures;
  cApertureTable report;
  bool collecting = false;
  int32_t passAperture = -1;
  int32_t selectedAperture = -1;
  int32_t currentAperture = -1;
  int32_t emulationDepth = 0;
  bool nonOrthogonal = false;
  std::unique_ptr<cFile> infoFile;
  // A generated wheel file, written at the end of the collecting pass.
  std::unique_ptr<cFile> wheelFile;
  // Where the integer digits of the X and Y format of the initialization's "%FS"
  // statement stand in the output file (NoFormat without one, FormatFixed in a pipe or
  // a device), the digits it states, and the largest coordinate written, without its
  // sign.
  static constexpr int64_t NoFormat = -1;
  static constexpr int64_t FormatFixed = -2;
  int64_t formatDigitAt[2] = {NoFormat, NoFormat};
  int statedIntegerDigits = 0;
  int statedDecimals = 0;
  int64_t farthestCoordinate = 0;

protected:
  // Flashes the current aperture at a position in internal units.
  void Flash(int x, int y);
  // Hands a shape to the drawing device's strokes of the pen diameter.
  template <class Draw> void Emulate(Draw draw)
  {
    ++emulationDepth;
    draw();
    --emulationDepth;
  }
  bool OpenWheelFile(const QString& path);
  void NoteCoordinates(int x, int y);
  // False when the stated format cannot be made to hold every coordinate written.
  bool SettleCoordinateFormat();
  void WriteInfoText(const QString& text);
  void WriteReport();
  bool WriteDefinitions();
  bool EndCollecting();
};

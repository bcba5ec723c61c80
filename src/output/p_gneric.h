// The generic device of the legacy CAM run: its whole output language comes from the
// templates of its description. Every shape first tries a template of its own, then a
// line of settable hardware width, and is otherwise broken into lines and polygons,
// which arrive at the line and polygon templates again. A drawing larger than the page
// is plotted page by page.
#pragma once

#include "output/p_device.h"

#include <QString>

#include <cstdint>

class GenericDevice : public cPlotDevice {
public:
  GenericDevice();
  ~GenericDevice() override;

  void DrawDeviceLine(int x1, int y1, int x2, int y2) override;
  void FillPolygon(const cContour* contours) override;
  // The end of a page: false while pages are left.
  bool FlushItems() override;
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override;
  void RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                    const cTransformation& transformation) override;
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override;
  void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
              uint16_t layer) override;
  void RawPie(int x, int y, int diameter, uint16_t layer) override;
  void RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation) override;
  void RawPoint(int x, int y, int diameter, uint16_t layer) override;
  bool Open(const QString& drawingFileName, void* layerFlags, int left, int bottom, int right,
            int top) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  // Writes the colour when it changes.
  virtual void SetColor(int color);
  // A filled round dot in internal units, for a device whose dots need a hardware form.
  virtual void FillDot(int x, int y, int diameter, uint16_t layer);
  // Places the next page; a "STARTPAGE" template places pages itself.
  virtual void SetPageOffset(int x, int y);
  // Whether lines may be drawn with this width; the width is sent in any case, 0 when
  // refused.
  virtual bool SetHardwareWidth(int width);

  bool Paging() const { return !startPageCommand.IsEmpty() || !hwStartPageCommand.IsEmpty(); }

  cBinaryString header1Command;
  cBinaryString header2Command;
  cBinaryString header3Command;
  cBinaryString startPageCommand;
  cBinaryString endPageCommand;
  cBinaryString arcCommand;
  cBinaryString barCommand;
  cBinaryString circleCommand;
  cBinaryString lineCommand;
  cBinaryString octagonCommand;
  cBinaryString pieCommand;
  cBinaryString holeCommand;
  cBinaryString hwArcCommand;
  // Only their presence counts.
  cBinaryString hwArcForm;
  cBinaryString hwCircleForm;
  cBinaryString hwPieForm;
  cBinaryString hwStartPageCommand;
  cBinaryString hwColorCommand;
  cBinaryString hwLineCommand;
  cBinaryString hwPoly1Command;
  cBinaryString hwPoly2Command;
  cBinaryString hwPoly3Command;
  cBinaryString hwWidthCommand;
  int32_t maxHardwareWidth = INT32_MAX;

  int32_t currentColor = -1;
  int32_t pageWidthUnits = 0;
  int32_t pageHeightUnits = 0;
  int32_t rows = 1;
  int32_t columns = 1;
  int32_t pageCount = 1;
  int32_t row = 0;
  int32_t column = 0;
  int32_t pageCounter = 1;
  bool turnedPages = false;

protected:
  int ColorOf(uint16_t layer) const;
};

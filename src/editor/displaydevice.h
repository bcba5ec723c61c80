// The screen form of the drawing device: the viewport that maps a rectangle of the
// drawing onto a pixel area, and the conversions between canvas pixels and drawing
// units that the canvas and the commands use for mouse positions and pixel distances.
#pragma once

#include "output/anyplotdevice.h"

class cDisplayDevice : public AnyPlotDevice
{
public:
  // The viewport starts as the drawing rectangle (0, 0)-(1000, 1000) on 1000 by 1000
  // pixels.
  explicit cDisplayDevice(const cTransformation& deviceTransformation = cTransformation());
  ~cDisplayDevice() override;

  // The magnitudes of the viewport's scales: every scaling of the base, including the
  // one a new plot transformation takes, stays in step with the viewport.
  void GetScale(double& x, double& y) override;
  bool IsMirrored() override { return m_mirrored; }

  // Fits the drawing rectangle into the pixel area inside a one-pixel margin. A
  // mirrored device puts x1 on the right edge.
  void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width, int height);
  void SetMirrored(bool on) { m_mirrored = on; }

  double WorldToPixelX(double x) const { return x * m_xScale + m_offsetX; }
  double WorldToPixelY(double y) const { return y * m_yScale + m_offsetY; }
  int32_t PixelToWorldX(double pixel) const;
  int32_t PixelToWorldY(double pixel) const;
  // A drawing length in pixels, positive also in a mirrored view.
  double LengthToPixelsX(double length) const;
  double LengthToPixelsY(double length) const;
  // A pixel count as a drawing length, positive also in a mirrored view.
  int32_t PixelsToLength(int pixels) const;
  int32_t PixelsToLengthY(int pixels) const;

  double GetXScale() const { return m_xScale; }
  double GetYScale() const { return m_yScale; }
  void GetOffset(int& x, int& y) const;
  // One, three, five and two thousand pixels in drawing units, each at least 1.
  int32_t GetOnePixel() const { return m_onePixel; }
  int32_t GetThreePixels() const { return m_threePixels; }
  int32_t GetFivePixels() const { return m_fivePixels; }
  int32_t GetTwoThousandPixels() const { return m_twoThousandPixels; }

  // Program-wide: raised while a rectangle that a command is creating draws itself, so
  // that rectangles are mapped as whole boxes.
  static bool RectangleMapping;
  // Raised by the canvas while it draws the objects a command carries on the cursor.
  bool IsDrawingCarriedObjects() override { return m_drawingCarried; }
  void SetDrawingCarriedObjects(bool on) { m_drawingCarried = on; }
  // In the holes-only mode pads draw nothing but their drill holes.
  bool IsHolesOnly() override { return m_holesOnly; }
  void SetHolesOnly(bool on) { m_holesOnly = on; }
  // While set, objects draw the links between selected objects instead of their
  // attached texts.
  bool DrawsSelectionLinks() override { return m_drawsSelectionLinks; }
  void SetDrawsSelectionLinks(bool on) { m_drawsSelectionLinks = on; }

  // Raised by the board preview around each drill dot it draws. The device only keeps
  // the flag; how a marked dot looks is up to the preview images that draw on it.
  void SetMarkerMode(bool on) { m_markerMode = on; }
  bool IsMarkerMode() const { return m_markerMode; }

  // 0 black, 1 white, 2 coloured background; other values are ignored.
  void SetPaletteType(int type);
  int GetPaletteType() const { return m_paletteType; }

private:
  int m_offsetX = 0;
  int m_offsetY = 0;
  // Pixels per drawing unit; x negative when mirrored, y always negative, since pixel
  // rows grow downwards.
  double m_xScale = 1;
  double m_yScale = -1;
  int32_t m_onePixel = 1;
  int32_t m_threePixels = 1;
  int32_t m_fivePixels = 1;
  int32_t m_twoThousandPixels = 1;
  bool m_mirrored = false;
  bool m_drawingCarried = false;
  bool m_holesOnly = false;
  bool m_drawsSelectionLinks = false;
  bool m_markerMode = false;
  int m_paletteType = 1;
};

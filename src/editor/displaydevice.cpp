#include "editor/displaydevice.h"

#include "cstools.h"

#include <algorithm>
#include <cmath>

bool cDisplayDevice::RectangleMapping = false;

cDisplayDevice::cDisplayDevice(const cTransformation& deviceTransformation)
{
  transformation = deviceTransformation;
  SetViewport(0, 0, 1000, 1000, 1000, 1000);
}

cDisplayDevice::~cDisplayDevice() = default;

void cDisplayDevice::GetScale(double& x, double& y)
{
  x = std::fabs(m_xScale);
  y = std::fabs(m_yScale);
}

void cDisplayDevice::SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width, int height)
{
  m_xScale = (width - 2) / (double(x2) - x1 + 1);
  if (m_mirrored)
    m_xScale = -m_xScale;
  m_yScale = -((height - 2) / (double(y2) - y1 + 1));
  m_offsetX = m_mirrored ? int(width - x1 * m_xScale) - 1 : 1 - int(x1 * m_xScale);
  m_offsetY = int(height - y1 * m_yScale) - 1;
  const auto atLeastOne = [](int32_t length) { return std::max<int32_t>(length, 1); };
  m_onePixel = atLeastOne(PixelsToLength(1));
  m_threePixels = atLeastOne(PixelsToLength(3));
  m_fivePixels = atLeastOne(PixelsToLength(5));
  m_twoThousandPixels = atLeastOne(PixelsToLength(2000));
  GetScale(scaleX, scaleY);
}

int32_t cDisplayDevice::PixelToWorldX(double pixel) const
{
  return RoundToInt((pixel - m_offsetX) / m_xScale);
}

int32_t cDisplayDevice::PixelToWorldY(double pixel) const
{
  return RoundToInt((pixel - m_offsetY) / m_yScale);
}

double cDisplayDevice::LengthToPixelsX(double length) const
{
  const double pixels = length * m_xScale;
  return m_mirrored ? -pixels : pixels;
}

double cDisplayDevice::LengthToPixelsY(double length) const
{
  return -(length * m_yScale);
}

int32_t cDisplayDevice::PixelsToLength(int pixels) const
{
  const int32_t length = RoundToInt(pixels / m_xScale);
  return m_mirrored ? -length : length;
}

int32_t cDisplayDevice::PixelsToLengthY(int pixels) const
{
  return RoundToInt(-(pixels / m_yScale));
}

void cDisplayDevice::GetOffset(int& x, int& y) const
{
  x = m_offsetX;
  y = m_offsetY;
}

void cDisplayDevice::SetPaletteType(int type)
{
  if (type >= 0 && type <= 2)
    m_paletteType = type;
}

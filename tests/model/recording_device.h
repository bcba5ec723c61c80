// A device that draws nothing and keeps a list of the high-level calls the
// objects make on it, with a settable scale for the screen's minimum text size and a
// distinct colour per layer. It can stand for a canvas's display device; its own
// scale stays 1.
#pragma once

#include "cstools.h"
#include "geometry/contour.h"
#include "model/o_any.h"
#include "editor/displaydevice.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <vector>

namespace TestObjects {

struct tDrawCall {
  QString kind;
  int32_t x = 0, y = 0;
  // Line: the second point; Rectangle: width and height; Text: size and pitch;
  // Pie, Octagon, Drill, marker: the diameter in a.
  int32_t a = 0, b = 0;
  int layer = 0;
  QString text;
  uint16_t rotation = 0;
  int ratio = 0, font = 0, alignment = 0;
  // TextColored: the text colour; Line, Arc and Lock: the brush's colour and style.
  QColor color;
  Qt::BrushStyle brushStyle = Qt::NoBrush;
  // The pattern of a texture brush.
  QImage texture;
};

// The recording over any device class: the canvas's display device for the model's
// tests, a file device for the plot's.
template <class Base>
class tCallRecorder : public Base
{
public:
  tCallRecorder() { GetScale(this->scaleX, this->scaleY); }
  void GetScale(double& x, double& y) override { x = y = 1; }
  int UnscaleX(int value) override { return value * unitsPerPixel; }
  bool IsScreen() override { return screen; }
  void GetLayerColor(QColor& color, int layer) override { color = LayerColor(layer); }
  static QColor LayerColor(int layer) { return QColor(layer, 255 - layer, 7); }

  bool IsLayerRestricted() override { return layerRestricted; }
  bool IsDrawingCarriedObjects() override { return carried; }

  // The width goes into ratio.
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush = QBrush()) override
  {
    tDrawCall call = Call(QStringLiteral("Line"), x1, y1, x2, y2, layer);
    call.ratio = width;
    TakeBrush(call, brush);
    calls.push_back(call);
  }
  // Centre rounded, the radius in a, the width in ratio.
  void Arc(double x, double y, double radius, int width, double, double, uint8_t, uint16_t layer,
           const QBrush& brush = QBrush()) override
  {
    tDrawCall call = Call(QStringLiteral("Arc"), RoundToInt(x), RoundToInt(y), RoundToInt(radius), 0, layer);
    call.ratio = width;
    TakeBrush(call, brush);
    calls.push_back(call);
  }
  void Circle(int x, int y, int radius, int width, uint16_t layer) override
  {
    tDrawCall call = Call(QStringLiteral("Circle"), x, y, radius, 0, layer);
    call.ratio = width;
    calls.push_back(call);
  }
  void DrawLockSymbol(int size, const cTransformation& t, const QBrush& brush) override
  {
    tDrawCall call = Call(QStringLiteral("Lock"), t.offsetX, t.offsetY, size, 0, 0);
    call.rotation = t.rotation.word;
    TakeBrush(call, brush);
    calls.push_back(call);
  }
  void Rectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                 cRotation rotation) override
  {
    tDrawCall call = Call(QStringLiteral("Rectangle"), x, y, width, height, layer);
    call.rotation = rotation.word;
    call.ratio = roundness;
    calls.push_back(call);
  }
  void Pie(int x, int y, int diameter, uint16_t layer) override
  {
    calls.push_back(Call(QStringLiteral("Pie"), x, y, diameter, 0, layer));
  }
  void Octagon(int x, int y, int diameter, uint16_t layer, cRotation) override
  {
    calls.push_back(Call(QStringLiteral("Octagon"), x, y, diameter, 0, layer));
  }
  void Drill(int x, int y, int diameter, uint16_t layer, uint8_t span) override
  {
    tDrawCall call = Call(QStringLiteral("Drill"), x, y, diameter, span, layer);
    calls.push_back(call);
  }
  // The first point, the point count in a and the fill style in ratio.
  void FillConvexPolygon(const cContour* contour, uint16_t layer, int fillStyle, const QColor& color) override
  {
    const tPoint first = contour->GetPoint(0);
    tDrawCall call = Call(QStringLiteral("FillPolygon"), first.x, first.y, contour->GetCount(), 0, layer);
    call.ratio = fillStyle;
    call.color = color;
    calls.push_back(call);
  }
  void DrawMarker(int x, int y, int size, const cTransformation&) override
  {
    calls.push_back(Call(QStringLiteral("Marker"), x, y, size, 0, 0));
  }
  void TextColored(int size, uint8_t ratio, int font, const cTransformation& t, const QString& text,
                   uint16_t layer, int alignment, int pitch, const QColor& color) override
  {
    tDrawCall call = Call(QStringLiteral("TextColored"), t.offsetX, t.offsetY, size, pitch, layer);
    call.text = text;
    call.rotation = t.rotation.word;
    call.ratio = ratio;
    call.font = font;
    call.alignment = alignment;
    call.color = color;
    calls.push_back(call);
  }
  void Text(int size, uint8_t ratio, int font, const cTransformation& t, const QString& text, uint16_t layer,
            int alignment, int pitch, const QBrush& = QBrush()) override
  {
    tDrawCall call = Call(QStringLiteral("Text"), t.offsetX, t.offsetY, size, pitch, layer);
    call.text = text;
    call.rotation = t.rotation.word;
    call.ratio = ratio;
    call.font = font;
    call.alignment = alignment;
    calls.push_back(call);
  }

  std::vector<tDrawCall> Of(const QString& kind) const
  {
    std::vector<tDrawCall> found;
    for (const tDrawCall& call : calls)
      if (call.kind == kind)
        found.push_back(call);
    return found;
  }
  // "Kind@layer" of every call, in order.
  QStringList Kinds() const
  {
    QStringList kinds;
    for (const tDrawCall& call : calls)
      kinds << QStringLiteral("%1@%2").arg(call.kind).arg(call.layer);
    return kinds;
  }

  int unitsPerPixel = 1;
  // Whether it stands for the editor canvas's own device.
  bool screen = false;
  // The canvas's answer whether the display keeps to Top or Bottom alone.
  bool layerRestricted = false;
  // The canvas's answer whether it draws the objects a command carries.
  bool carried = false;
  std::vector<tDrawCall> calls;

private:
  static void TakeBrush(tDrawCall& call, const QBrush& brush)
  {
    call.color = brush.color();
    call.brushStyle = brush.style();
    if (brush.style() == Qt::TexturePattern)
      call.texture = brush.texture().toImage();
  }
  static tDrawCall Call(const QString& kind, int32_t x, int32_t y, int32_t a, int32_t b, int layer)
  {
    tDrawCall call;
    call.kind = kind;
    call.x = x, call.y = y, call.a = a, call.b = b;
    call.layer = layer;
    return call;
  }
};

class tRecordingDevice : public tCallRecorder<cDisplayDevice>
{
};

// Gives a program-wide variable a value for the length of a test.
template <class T>
class tScopedValue
{
public:
  tScopedValue(T& variable, const T& value) : variable(variable), saved(variable) { variable = value; }
  ~tScopedValue() { variable = saved; }
  tScopedValue(const tScopedValue&) = delete;
  tScopedValue& operator=(const tScopedValue&) = delete;

private:
  T& variable;
  T saved;
};

// The object filter flags (0 to 3) that each on their own hide the object; -1 stands
// for no flag at all. Whatever is not hidden must have been reported to the device
// by the common rule.
inline std::vector<int> FiltersThatHide(const oAny& object)
{
  std::vector<int> hiding;
  for (int flag = -1; flag < 4; ++flag) {
    tRecordingDevice device;
    if (flag >= 0)
      device.objectFilter[flag] = true;
    const bool hidden = object.IsHidden(device);
    if (hidden)
      hiding.push_back(flag);
    EXPECT_EQ(device.unfilteredObjectMet, !hidden) << "flag " << flag;
  }
  return hiding;
}

} // namespace TestObjects

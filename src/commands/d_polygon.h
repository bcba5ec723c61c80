// POLYGON: draw a polygon. The corners are clicked with the bend of line drawing; the
// outline closes on the first corner or with a double click and becomes a polygon with
// the current polygon parameters, in a signal on a board's copper layers.
#pragma once

#include "commands/d_drawline.h"
#include "model/o_any.h"

#include <QString>

#include <memory>
#include <vector>

// The outline being collected, shown by the canvas; never inserted.
class cTempPolygonObject : public oAnyPseudo
{
public:
  struct tVertex {
    int32_t x = 0;
    int32_t y = 0;
    // Degrees of the edge that ends here.
    double curve = 0;
  };

  explicit cTempPolygonObject(oAny* owner = nullptr) : oAnyPseudo(owner) {}

  std::vector<tVertex>& Vertices() { return m_vertices; }
  const std::vector<tVertex>& Vertices() const { return m_vertices; }

  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("TempPolygon"); }

private:
  // The edge into the vertex with the current width and layer, continuous.
  void MakeEdge(size_t index, oWire& edge) const;

  std::vector<tVertex> m_vertices;
};

class cCmdPolygon : public cCmdDrawLine
{
public:
  cCmdPolygon();
  ~cCmdPolygon() override;

  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void DropInteraction() override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;

  cTempPolygonObject* GetTempPolygon() const { return m_polygon.get(); }
  QString GetSignalName() const { return m_signalName; }

private:
  eCommandState SetSignalName(const QString& text);
  // Cutout is a pour of copper layers only.
  void CheckPour();
  void ShowOutline(bool on);
  void ForgetOutline();
  eCommandState ClosePolygon();

  QString m_signalName;
  std::unique_ptr<cTempPolygonObject> m_polygon;
  int32_t m_firstX = 0;
  int32_t m_firstY = 0;
};

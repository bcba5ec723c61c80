/*
 * Collects clicked corners in a temporary outline and builds an oPolygon from them once the
 * outline closes. A click that places a bend goes through PlaceAttached, which appends the bend's
 * pieces to the vertex list and then either starts the next edge or calls ClosePolygon. The window
 * holds the outline as its highlight object, so ShowOutline(false) has to come before the outline
 * is destroyed. Width, layer and pour are read from the drawing settings when the polygon is
 * built, not when a corner is clicked.
 */
#include "commands/d_polygon.h"

#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "cstools.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_bend.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "settings.h"
#include "texttools.h"

#include <QString>

#include <algorithm>

namespace PolygonCommand {

bool IsCopper(int layer)
{
  return layer >= 1 && layer <= 16;
}

constexpr int kCutout = 2;
// The edges of a polygon in a signal.
constexpr int kSignalEdgeStyle = 15;

} // namespace PolygonCommand

using namespace PolygonCommand;

// ---- the outline

void cTempPolygonObject::MakeEdge(size_t index, oWire& edge) const
{
  // The index must be at least 1, because the edge starts at the vertex before it.
  const cDrawingSettings* settings = GetDrawingSettings();
  const tVertex& from = m_vertices[index - 1];
  const tVertex& to = m_vertices[index];
  edge.Set(from.x, from.y, to.x, to.y, settings ? settings->wireWidth.GetCurrent() : 0,
           settings ? settings->GetCurrentLayer() : 0, 0);
  // Vertices keep degrees, wires keep millionths of a degree: a curve of 90 becomes 90000000.
  edge.curve = RoundToInt(to.curve * 1000000);
}

void cTempPolygonObject::Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                              const cTransformation& transformation)
{
  DrawWireChain(
    Parent(), m_vertices.size(), [this](size_t i, oWire& edge) { MakeEdge(i, edge); }, device, settings,
    transformation);
}

cBox cTempPolygonObject::GetBoundingBox() const
{
  return WireChainBox(Parent(), m_vertices.size(), [this](size_t i, oWire& edge) { MakeEdge(i, edge); });
}

// ---- the command

cCmdPolygon::cCmdPolygon() = default;

cCmdPolygon::~cCmdPolygon()
{
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  ShowOutline(false);
  if (m_polygon)
    m_polygon->Vertices().clear();
  GetBend()->FinishPath(false);
}

cCommand::eCommandState cCmdPolygon::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Polygon command can't be used in a device set!"));
  cCmdDrawLine::Start();
  m_useWireStyle = false;
  SetLayerSet(cLayerSet({1, cLayerSet::BSR, 255, cLayerSet::BSEND}), true);
  CheckPour();
  m_polygon = std::make_unique<cTempPolygonObject>(drawing->GetCurrentObject());
  UpdateTempWire(true);
  SetPrompt(TR("Left-click to start polygon"));
  return csContinue;
}

void cCmdPolygon::CheckPour()
{
  // Runs at Start and on each layer change, so a cutout set on layer 1 falls back to pour 0 when
  // the user moves to layer 21; the event announces the changed parameter.
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  if (settings.polygonPour == kCutout && !IsCopper(settings.GetCurrentLayer())) {
    settings.polygonPour = 0;
    QueueEvent(evParameterChanged);
  }
}

cCommand::eCommandState cCmdPolygon::SetSignalName(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentObject() || !drawing->GetCurrentObject()->ToBoard())
    return Error(TR("Only polygons in boards can belong to signals!"));
  // One name serves one polygon: ClosePolygon clears it once the outline has proved valid, and
  // until then a second name is refused.
  if (!m_signalName.isEmpty())
    return Error(TR("Signal already set to %1").arg(m_signalName));
  QString message;
  if (!IsValidObjectName(text, TR("signal name"), &message, ncmPlain))
    return Error(message);
  m_signalName = ToUpperAscii(text);
  return csContinue;
}

cCommand::eCommandState cCmdPolygon::QuotedParameter(const QString& text)
{
  return SetSignalName(text);
}

cCommand::eCommandState cCmdPolygon::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  // The order of the tests decides what a word means: first a bend option, then a line width, and
  // last a signal name. Quoted text skips the first two and goes straight to the name.
  if (GetBend()->ParseCurveOption(text)) {
    UpdateTempWire(false);
    return csContinue;
  }
  // A word that starts like a number but is no length is a name: supply signals are
  // called +3V3, -12V or 5V.
  if (IsNumericText(text) && drawing->GetSettings().GetGridSnap().ParseLength(text) != InvalidLength) {
    if (!SetWireWidth(drawing->GetSettings(), text))
      return Error(QString());
    UpdateTempWire(false);
    return csContinue;
  }
  return SetSignalName(text);
}

void cCmdPolygon::ShowOutline(bool on)
{
  if (!drawWindow)
    return;
  if (on && m_polygon)
    drawWindow->SetHighlightObject(m_polygon.get(), 1);
  else if (!on && m_polygon && drawWindow->GetHighlightObject() == m_polygon.get())
    drawWindow->SetHighlightObject(nullptr, 0);
}

void cCmdPolygon::ForgetOutline()
{
  ShowOutline(false);
  if (m_polygon)
    m_polygon->Vertices().clear();
  GetBend()->FinishPath(false);
}

cCommand::eCommandState cCmdPolygon::Click(int32_t x, int32_t y, uint32_t flags)
{
  const eCommandState state = cCmdDrawLine::Click(x, y, flags);
  if (attached)
    SetPrompt(TR("Left-click to draw polygon edges (double-click closes polygon)"));
  return state;
}

cCommand::eCommandState cCmdPolygon::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oWire* wire = GetTempWire();
  if (!KELVO_ASSERT(wire && m_polygon))
    return csContinue;
  auto& vertices = m_polygon->Vertices();
  // A wire without length closes the outline with a straight edge back to the first corner. Three
  // corners then give four vertices, the last equal to the first. With no edge placed yet, the
  // list holds a single vertex and ClosePolygon reports an error.
  if (wire->OneEnd() == wire->OtherEnd()) {
    vertices.push_back({m_firstX, m_firstY, 0});
    wire->SetEnd(tPoint(m_firstX, m_firstY));
    const eCommandState state = ClosePolygon();
    SetPrompt(TR("Left-click to start polygon"));
    return state;
  }
  // With Ctrl the click sets the centre of the bend instead of placing it, so no vertex is added
  // and the edge stays in hand.
  if ((flags & pmControl) && !KelvoRc.GetInt(QStringLiteral("Cmd.Wire.IgnoreCtrlForRadiusMode"), 0, true)) {
    GetBend()->SetCentre(x, y);
    GetBend()->RestorePending(GetBend()->GetPending());
    cCmdDrawLine::LayerChanged();
    SelectObject(GetBend(), true);
    return csContinue;
  }
  // The first bend also contributes its start point; later bends begin where the last one ended,
  // so just the ends of their pieces are added. A first bend of two pieces yields three vertices,
  // a second such bend two more.
  if (vertices.empty()) {
    m_firstX = wire->x1;
    m_firstY = wire->y1;
    vertices.push_back({m_firstX, m_firstY, 0});
  }
  for (oWire* piece = GetBend()->FirstPiece(); piece; piece = GetBend()->NextPiece())
    vertices.push_back({piece->x2, piece->y2, piece->GetCurve()});
  ShowOutline(true);
  // An end exactly on the first corner closes the outline, and the pieces just added already
  // include the closing vertex. Any other end becomes the start of the next edge.
  if (wire->OtherEnd() != tPoint(m_firstX, m_firstY)) {
    m_startX = wire->x2;
    m_startY = wire->y2;
    GetBend()->FinishPath(true);
    UpdateTempWire(true);
    SelectObject(GetBend(), true);
    SetPrompt(TR("Left-click to draw polygon edges (double-click closes polygon)"));
    return csContinue;
  }
  const eCommandState state = ClosePolygon();
  SetPrompt(TR("Left-click to start polygon"));
  return state;
}

cCommand::eCommandState cCmdPolygon::ClosePolygon()
{
  ShowOutline(false);
  oDrawing* drawing = GetDrawing();
  // Copied because ForgetOutline empties the list. That happens before the validity check, so a
  // refused outline is gone as well.
  std::vector<cTempPolygonObject::tVertex> vertices = m_polygon->Vertices();
  ForgetOutline();
  // The closing vertex repeats the first, so a triangle has four entries. Three entries are two
  // edges out and back, which enclose an area only if their curves don't cancel: 180 and 180 make
  // a circle, while 90 and -90 run along the same arc.
  const bool valid = vertices.size() > 3 || (vertices.size() == 3 && vertices[1].curve + vertices[2].curve != 0);
  if (!valid)
    return Error(TR("You must enter at least 3 points to define a valid polygon!"));
  const cDrawingSettings& settings = drawing->GetSettings();
  const int layer = settings.GetCurrentLayer();
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  oAny* container = drawing->GetCurrentObject();
  oBoard* board = container ? container->ToBoard() : nullptr;
  oSignal* signal = nullptr;
  if (board && IsCopper(layer)) {
    QString name = m_signalName;
    if (name.isEmpty() && GetConfirmMode() < 2) {
      cStringDialog prompt(editorWindow, TR("Signal"), TR("Signal Name:"), QString(), -1, nullptr, QStringList(),
                           QString(), 0, true);
      if (prompt.Execute())
        name = ToUpperAscii(prompt.GetText());
    }
    if (!name.isEmpty())
      signal = board->FindSignal(name);
    // Reached with an unknown name or with none, as after a cancelled prompt; without a name the
    // signal gets a generated one with the prefix S$.
    if (!signal) {
      signal = new oSignal();
      signal->SetName(name.isEmpty() ? board->MakeUniqueName(signal, QString(), QStringLiteral("S$")) : name);
      signal->netClass = uint8_t(settings.netClass);
      board->Add(signal);
    }
    container = signal;
  }
  m_signalName.clear();
  auto* polygon = new oPolygon();
  polygon->SetProperties(settings.wireWidth.GetCurrent(), GetParameterListValue(settings.polygonSpacing, 0),
                         GetParameterListValue(settings.polygonIsolate, 0), layer, settings.polygonPour,
                         IsCopper(layer) ? settings.polygonRank : 0, settings.thermals, settings.polygonOrphans);
  // Edge i joins vertex i-1 to vertex i, so four vertices make three edges, and the curve comes
  // from the vertex where the edge ends.
  for (size_t i = 1; i < vertices.size(); ++i) {
    auto* edge = new oWire();
    edge->Set(vertices[i - 1].x, vertices[i - 1].y, vertices[i].x, vertices[i].y, settings.wireWidth.GetCurrent(),
              layer, signal ? kSignalEdgeStyle : 0);
    edge->curve = RoundToInt(vertices[i].curve * 1000000);
    edge->cap = 1;
    polygon->Add(edge);
  }
  if (container)
    container->Add(polygon);
  polygon->Redraw(IdentityTransformation, drawWindow);
  drawing->EndUndoStep();
  return csContinue;
}

cCommand::eCommandState cCmdPolygon::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

void cCmdPolygon::DropInteraction()
{
  // Escape takes back the last corner while there is an edge to take back.
  if (m_polygon && m_polygon->Vertices().size() >= 2) {
    // Each Escape drops one vertex, so a bend of two pieces takes two. The edge in hand is
    // detached first, then a click at the remaining corner starts a new one from there. With just
    // the first corner left, the base class handles Escape.
    auto& vertices = m_polygon->Vertices();
    vertices.pop_back();
    const cTempPolygonObject::tVertex last = vertices.back();
    if (attached)
      SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
    cCmdDrawLine::Click(last.x, last.y, 0);
    ShowOutline(true);
    return;
  }
  cCommand::DropInteraction();
}

void cCmdPolygon::Reset(bool first, bool discard)
{
  cCmdDrawLine::Reset(first, discard);
  // A reset with both flags forgets the corners. One with neither flag shows the outline again if
  // it has corners, and the two mixed cases leave it alone.
  if (first && discard) {
    ForgetOutline();
    SetPrompt(TR("Left-click to start polygon"));
  } else if (!first && !discard) {
    ShowOutline(m_polygon && !m_polygon->Vertices().empty());
  }
}

void cCmdPolygon::LayerChanged()
{
  if (!GetDrawing())
    return;
  CheckPour();
  ShowOutline(m_polygon && !m_polygon->Vertices().empty());
  cCmdDrawLine::LayerChanged();
}

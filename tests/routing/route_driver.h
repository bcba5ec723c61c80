// Plays the part of the interactive route commands towards the obstruction handler:
// one handler for the whole route, the obstruction layer made again when the route
// starts and whenever the layer or the width changes, and every proposed segment (the
// wires of the drawing's bend style from the route's end to the cursor, with a via
// where the layer changes) handled in one undo step. An accepted step stays; a refused
// one is undone. A tentative step stays only until the next one undoes it.
#pragma once

#include "route_board.h"

#include "commands/undo.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/obstrhandler.h"
#include "routing/routepath.h"
#include "routing/routesegments.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <cmath>
#include <vector>

namespace RouteDriver {

enum class eCall { HandlePath, PushPath };

struct tStepResult {
  // Whether the step stays in the board.
  bool accepted = false;
  // Whether the handler was asked; a route whose end is not free passes without it.
  bool handled = false;
  // Whether the via asked for stayed at the path's end.
  bool layerChanged = false;
};

class tRouteDriver {
public:
  tRouteDriver(RouteBoard::tRouteBoard& board, oSignal* signal, tPoint start, int layer, int32_t width)
      : m_board(board), m_signal(signal), m_end(start), m_layer(layer), m_width(width)
  {
    Update();
  }

  tPoint End() const { return m_end; }
  int Layer() const { return m_layer; }
  int32_t Width() const { return m_width; }
  bool IsEndFree() const { return m_endFree; }
  cObstructionHandler& Handler() { return m_handler; }

  int Mode() const { return m_board.drawing()->GetSettings().obstacleMode; }
  void SetMode(int mode)
  {
    m_board.drawing()->GetSettings().obstacleMode = mode;
    Update();
  }
  void SetWidth(int32_t width)
  {
    m_width = width;
    Update();
  }

  // The layer and width of the route are read again: the obstruction layer is made anew
  // and the route's end is tested.
  void Update()
  {
    if (Mode() != 0)
      m_handler.SetRoutingLayer(m_signal, uint8_t(m_layer), m_width);
    m_endFree = Mode() == 0 || m_handler.IsPointFree(m_end);
  }

  // Where a via for the layer change may stand near the cursor; false when none may.
  bool PlaceVia(tPoint& cursor) const
  {
    oVia via(m_signal);
    via.Set(cursor.x, cursor.y, ViaDiameter(), ViaDrill(), 1, 0xF0, false);
    return FindViaPosition(&via, cursor);
  }

  // One step to the cursor, kept when accepted. With a next layer the via goes at the
  // cursor (the caller placed it) and the route goes on there.
  tStepResult Step(tPoint cursor, int nextLayer = 0, eCall call = eCall::HandlePath)
  {
    // A cursor on the route's end proposes nothing: there is no step to take or undo.
    if (cursor == m_end && !nextLayer)
      return tStepResult();
    m_saved = {m_end, m_layer, m_width};
    tStepResult result = Propose(cursor, nextLayer, call);
    if (!result.accepted) {
      m_board.canvas().GetUndoHandler().Undo(false);
      return result;
    }
    Commit(result);
    return result;
  }

  // Undoes the last accepted step and goes back to where the route was before it.
  void Retract()
  {
    m_board.canvas().GetUndoHandler().Undo(false);
    m_end = m_saved.end;
    m_layer = m_saved.layer;
    m_width = m_saved.width;
    m_bend = InitBendState();
    Update();
  }

  // A step that the next tentative step or Withdraw undoes first. Nobody sees the board
  // between the withdrawn step and the next one, so, unless deferLiveCheck is off, the
  // live check of the undo waits and runs with the next step's.
  tStepResult Tentative(tPoint cursor, eCall call = eCall::HandlePath)
  {
    const bool proposes = cursor != m_end;
    Withdraw(proposes && deferLiveCheck);
    if (!proposes)
      return tStepResult();
    tStepResult result = Propose(cursor, 0, call);
    m_tentative = true;
    return result;
  }
  // With a step to follow at once, the live check leaves the undo to that step.
  void Withdraw(bool stepFollows = false)
  {
    if (m_tentative) {
      oBoard* board = m_board.board();
      if (stepFollows)
        board->SetLiveDrcSuspended(true);
      m_board.canvas().GetUndoHandler().Undo(false);
      if (stepFollows)
        board->SetLiveDrcSuspended(false);
    }
    m_tentative = false;
  }

  // Off, every undo of a tentative step gets its own live check, for the reference the
  // waiting check is compared with.
  bool deferLiveCheck = true;

  // The route's wires of the last step, as the signal holds them.
  const cRoutePath& LastPath() const { return m_path; }

private:
  // A rebounder may push the route's own wires back, and a push may move a free end
  // out of an obstacle: the route goes on from the free end of the signal's wires
  // nearest to where the path ended.
  tPoint OpenEndNear(tPoint nominal) const
  {
    tPoint best = nominal;
    double nearest = -1;
    for (cObjectListIterator it(const_cast<cObjectList&>(m_signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      const oWire* wire = child->ToWire();
      if (!wire || wire->IsAirWire() || wire->layer != m_layer)
        continue;
      for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
        if (!IsFreeWireEnd(wire, end))
          continue;
        const double distance = std::hypot(double(end.x) - nominal.x, double(end.y) - nominal.y);
        if (nearest < 0 || distance < nearest) {
          nearest = distance;
          best = end;
        }
      }
    }
    return best;
  }

  int32_t ViaDiameter() const { return EditBoard::Mm(0.8); }
  int32_t ViaDrill() const { return EditBoard::Mm(0.4); }

  tStepResult Propose(tPoint cursor, int nextLayer, eCall call)
  {
    tStepResult result;
    oDrawing* drawing = m_board.drawing();
    drawing->BeginUndoStep(QStringLiteral("Route"));
    std::vector<oAny*> objects;
    for (oWire* wire :
         MakeRouteSegments(m_bend, m_end, cursor, drawing->GetSettings().wireBend, m_width, m_layer, 0, nullptr)) {
      wire->SetOwner(m_signal);
      m_signal->Add(wire);
      objects.push_back(wire);
    }
    oVia* via = nullptr;
    if (nextLayer) {
      via = new oVia(m_signal);
      via->Set(cursor.x, cursor.y, ViaDiameter(), ViaDrill(), 1, 0xF0, false);
      m_signal->Add(via);
      objects.push_back(via);
    }
    m_path = cRoutePath(objects);
    result.handled = m_endFree;
    if (!m_endFree)
      result.accepted = true;
    else if (call == eCall::HandlePath)
      result.accepted = m_handler.HandlePath(uint8_t(Mode()), m_path);
    else
      result.accepted = m_handler.PushPath(uint8_t(Mode()), m_path, false);
    drawing->EndUndoStep();
    result.layerChanged = via && !m_path.empty() && m_path.objects.back() == via;
    if (nextLayer && !result.layerChanged)
      m_nextLayer = 0;
    else
      m_nextLayer = nextLayer;
    return result;
  }

  void Commit(const tStepResult& result)
  {
    if (!m_path.empty())
      m_end = result.layerChanged ? GetSecondEnd(m_path.objects.back()) : OpenEndNear(GetSecondEnd(m_path.objects.back()));
    m_bend = InitBendState();
    if (result.layerChanged && m_nextLayer)
      m_layer = m_nextLayer;
    Update();
  }

  RouteBoard::tRouteBoard& m_board;
  oSignal* m_signal;
  cObstructionHandler m_handler;
  tBendState m_bend = InitBendState();
  tPoint m_end;
  int m_layer;
  int m_nextLayer = 0;
  int32_t m_width;
  bool m_endFree = true;
  bool m_tentative = false;
  struct tState {
    tPoint end;
    int layer;
    int32_t width;
  } m_saved{};
  cRoutePath m_path;
};

} // namespace RouteDriver

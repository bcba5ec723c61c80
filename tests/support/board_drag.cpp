/*
 * Helpers for tests that drag things on a board: one part inspects the board's geometry, the other
 * plays the mouse on an editor window. The inspecting functions return texts in millimetres, an
 * empty list meaning nothing was found, so a failed comparison shows the places. A typical use
 * takes BoardLayout before and after a drag or an undo and passes both to LayoutDifferences. The
 * mouse sends events straight to the canvas surface and lets the program work them off before
 * going on.
 */
#include "board_drag.h"

#include "drc_findings.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "dialog_driver.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace BoardDragDetail {

constexpr double InternalPerMm = 320000.0;

// The numbers are written with six significant digits, so points that differ by less than that
// read the same, also in the layouts compared below.
QString MmText(tPoint point)
{
  return QStringLiteral("(%1 %2)").arg(point.x / InternalPerMm).arg(point.y / InternalPerMm);
}

// Leaves out air wires, which are connections still to be routed. The pointers belong to the
// signal and hold as long as its wires are not deleted.
std::vector<const oWire*> RoutedWires(const oSignal* signal)
{
  std::vector<const oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
      wires.push_back(wire);
  return wires;
}

double PointToSegment(tPoint p, tPoint a, tPoint b)
{
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length = dx * dx + dy * dy;
  // The foot of the perpendicular as a fraction of the segment. A segment without length would
  // divide by zero, so it takes 0 and the result is the distance to its one point.
  double t = length > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length : 0;
  // Keeps the foot on the segment; beyond an end the distance to that end counts.
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// True only for a real crossing, with the ends of each segment strictly on opposite sides of the
// other. Touching or collinear segments give a side of 0 and so false; the callers catch those by
// distance.
bool SegmentsCross(tPoint a1, tPoint a2, tPoint b1, tPoint b2)
{
  const auto side = [](tPoint o, tPoint a, tPoint b) {
    const double cross = (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
    return (cross > 0) - (cross < 0);
  };
  return side(a1, a2, b1) * side(a1, a2, b2) < 0 && side(b1, b2, a1) * side(b1, b2, a2) < 0;
}

} // namespace BoardDragDetail

using namespace BoardDragDetail;

// Expects two different signals: given the same one twice, it would report each wire as meeting
// itself.
QStringList WiresMeeting(const oSignal* one, const oSignal* other)
{
  QStringList meeting;
  for (const oWire* a : RoutedWires(one))
    for (const oWire* b : RoutedWires(other)) {
      if (a->layer != b->layer)
        continue;
      const tPoint a1 = a->OneEnd(), a2 = a->OtherEnd(), b1 = b->OneEnd(), b2 = b->OtherEnd();
      // Two segments that don't cross are closest at an end of one of them, so four distances are
      // enough.
      const double apart = std::min({PointToSegment(a1, b1, b2), PointToSegment(a2, b1, b2), PointToSegment(b1, a1, a2),
                                     PointToSegment(b2, a1, a2)});
      // The widths count from the centre lines: wires of 0.2 mm and 0.4 mm meet at 0.3 mm or less.
      // Crossing is tested as well, since the ends of crossing wires may lie far apart.
      if (SegmentsCross(a1, a2, b1, b2) || apart <= (a->width + b->width) / 2.0)
        meeting << MmText(a1) + QLatin1Char(' ') + MmText(a2) + QStringLiteral(" / ") + MmText(b1) + QLatin1Char(' ') +
                       MmText(b2);
    }
  return meeting;
}

QStringList BoardDrcFindings(oDrawing* drawing)
{
  return DrcFindings(*drawing, *drawing->GetDesignRules());
}

QStringList LooseWireEnds(oBoard* board)
{
  QStringList loose;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next()) {
    oSignal* signal = entry->ToSignal();
    std::vector<const oWire*> wires;
    std::vector<const oAny*> others;
    for (cObjectListIterator child(const_cast<cObjectList&>(signal->GetChildren())); oAny* object = child.Current();
         child.Next()) {
      if (const oWire* wire = object->ToWire()) {
        if (!wire->IsAirWire())
          wires.push_back(wire);
      } else {
        others.push_back(object);
      }
    }
    for (const oWire* wire : wires)
      for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
        bool met = false;
        // The wire itself is left out, as it would meet its own end.
        for (const oWire* other : wires)
          met = met || (other != wire && other->layer == wire->layer && other->GetEndAt(end) >= 0);
        for (const oAny* object : others) {
          int32_t x = 0, y = 0;
          object->GetCenter(x, y);
          // A via counts on whatever layer the wire is, but the end must lie exactly on its
          // centre. A contact reference is asked with the wire's layer.
          if (object->ToVia())
            met = met || tPoint(x, y) == end;
          else if (const oContactRef* reference = object->ToContactRef())
            met = met || reference->ConnectsAt(end.x, end.y, wire->layer);
        }
        if (!met)
          loose << signal->GetName() + QLatin1Char(' ') + MmText(end) + QStringLiteral(" on %1").arg(wire->layer);
      }
  }
  return loose;
}

QStringList WiresOverOtherPads(const oSignal* signal, const oElement* element)
{
  QStringList over;
  for (const oAny* contact : element->GetContacts()) {
    if (contact->Signal() == signal)
      continue;
    // The pad is judged by its bounding box, so a wire close to the corner of a round pad may be
    // reported although it misses the copper.
    const cBox box = contact->GetBoundingBox();
    const tPoint corners[4] = {{box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}, {box.left, box.top}};
    // Layer 17 makes the contact match wires on each layer in the test below; a contact that
    // ToContact() does not yield is treated that way too.
    const int layer = contact->ToContact() ? contact->ToContact()->GetLayer() : 17;
    for (const oWire* wire : RoutedWires(signal)) {
      if (layer != 17 && layer != wire->layer)
        continue;
      const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
      // An end inside the box is enough. A wire passing right through has both ends outside and is
      // found by the edges below.
      bool meets = box.Contains(a.x, a.y) || box.Contains(b.x, b.y);
      // The modulo joins the last corner to the first, so the fourth edge is tested too.
      for (int i = 0; i < 4 && !meets; ++i)
        meets = SegmentsCross(a, b, corners[i], corners[(i + 1) % 4]) ||
                std::min({PointToSegment(a, corners[i], corners[(i + 1) % 4]),
                          PointToSegment(b, corners[i], corners[(i + 1) % 4]), PointToSegment(corners[i], a, b)}) <=
                    wire->width / 2.0;
      if (meets)
        over << MmText(a) + QLatin1Char(' ') + MmText(b) + QStringLiteral(" / ") + contact->GetName();
    }
  }
  return over;
}

QStringList BoardLayout(oBoard* board)
{
  QStringList layout;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* entry = it.Current();
       it.Next()) {
    int32_t x = 0, y = 0;
    entry->GetCenter(x, y);
    layout << entry->ToElement()->GetName() + QLatin1Char(' ') + MmText(tPoint(x, y));
  }
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(entry->ToSignal()->GetChildren()));
         oAny* object = child.Current(); child.Next())
      if (const oWire* wire = object->ToWire(); wire && !wire->IsAirWire()) {
        // The ends are put in text order, so a wire drawn the other way round gives the same
        // entry.
        QString one = MmText(wire->OneEnd()), other = MmText(wire->OtherEnd());
        if (other < one)
          std::swap(one, other);
        layout << entry->ToSignal()->GetName() + QLatin1Char(' ') + one + QLatin1Char(' ') + other +
                      QStringLiteral(" on %1").arg(wire->layer);
      }
  // Sorted because undoing or redrawing may leave the objects in another order without changing
  // the layout.
  layout.sort();
  return layout;
}

// Moving U1 from (1 2) to (3 2) gives "-U1 (1 2)" and "+U1 (3 2)". Entries are looked up by text
// and not counted, so a change in the number of identical entries doesn't show.
QStringList LayoutDifferences(const QStringList& from, const QStringList& to)
{
  QStringList differences;
  for (const QString& entry : from)
    if (!to.contains(entry))
      differences << QStringLiteral("-") + entry;
  for (const QString& entry : to)
    if (!from.contains(entry))
      differences << QStringLiteral("+") + entry;
  return differences;
}

QPoint cBoardMouse::Pixel(tBoardMm at) const
{
  cDrawWindow* canvas = window->GetDrawWindow();
  // The canvas gives positions on the whole drawing; taking off the scroll offsets yields the
  // pixel on the visible surface.
  return QPoint(int(std::lround(canvas->WorldToPixelX(at.x * InternalPerMm))) - canvas->GetHorizontalPosition(),
                int(std::lround(canvas->WorldToPixelY(at.y * InternalPerMm))) - canvas->GetVerticalPosition());
}

void cBoardMouse::Send(int type, int button, int buttons, const QPoint& at) const
{
  QWidget* surface = window->GetDrawWindow()->GetSurface();
  const QPointF local(at);
  QMouseEvent event(QEvent::Type(type), local, local, QPointF(surface->mapToGlobal(at)), Qt::MouseButton(button),
                    Qt::MouseButtons(buttons), Qt::NoModifier);
  // sendEvent delivers at once, so the handlers have run when it returns; the calls after it work
  // off what they queued.
  QApplication::sendEvent(surface, &event);
  window->ProcessEvents();
  QApplication::processEvents();
}

void cBoardMouse::Press(const QPoint& at) const
{
  // A press while the window's activation guard runs would only activate it.
  ProcessEventsUntil([this] { return !window->IsActivationGuardRunning(); });
  // Brings the pointer to the spot before the button goes down, as a real mouse would.
  Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
  Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
}

// From x = 10 by 6 in 3 movements goes to 12, 14 and 16, then releases at 16. With no movements
// the press is followed directly by the release at the target.
void cBoardMouse::Drag(tBoardMm from, tBoardMm by, int movements) const
{
  Press(Pixel(from));
  // Each point is taken where the board lies now: what the press selected may have
  // opened a pane beside the canvas and moved the board on it.
  for (int i = 1; i <= movements; ++i)
    Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
         Pixel({from.x + by.x * i / movements, from.y + by.y * i / movements}));
  // On a release the list of held buttons no longer includes the one let go, hence NoButton.
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Pixel({from.x + by.x, from.y + by.y}));
}

// Finds the action by the platform's standard undo shortcut and takes the first one that has it.
// True means such an action was triggered, not that something was undone: a disabled action
// ignores the trigger.
bool cBoardMouse::Undo() const
{
  QAction* undo = nullptr;
  for (QAction* action : window->findChildren<QAction*>())
    if (!undo && action->shortcuts().contains(QKeySequence(QKeySequence::Undo)))
      undo = action;
  if (!undo)
    return false;
  undo->trigger();
  window->ProcessEvents();
  QApplication::processEvents();
  return true;
}

/*
 * Two closed outlines are intersected by a line that climbs from the largest Y to the smallest,
 * stopping at each corner height. Both paths become edges in one array, linked by address, and
 * each outline must split into a left and a right bound rising from one lowest place. At each stop
 * the level edges run first, then the crossings up to the next height, then the edges that end
 * there, and last the bounds that start there; each step relies on the state the one before left
 * behind. Output points gather in one ring, which is cleaned and copied out after the last stop. A
 * thrown tGiveUp ends the run at any depth, and the result paths are then left empty.
 */
#include "checks/drcclip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The engine's sweep for the one case a check meets most: two outlines, each with one
// local minimum, intersected under the non-zero rule.
// Every step that decides a point or its place follows the engine's own: the same
// doubles for slopes and crossings, the same rounding, the same order of the active
// edges, the same output list and its clean-up, so the result is the engine's to the
// last point. Where the engine would go a way not followed here, the sweep gives up
// (tGiveUp) and the caller runs the engine itself.

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

// Stands in for the slope of a level edge, which has no X per Y. No real slope comes near it with
// coordinates held to kLowRange, so an exact comparison is enough. As the smallest slope it also
// makes a level edge sort as the rightmost of two.
constexpr double kHorizontal = -1.0E+40;
// Beyond this the engine multiplies in 128 bits.
constexpr cInt kLowRange = 0x3FFFFFFF;
// An outIdx of zero or more means that the edge is feeding the output ring; this value means that
// it is not.
constexpr int kUnassigned = -1;
enum tSide { kLeftSide, kRightSide };
enum tPolyType { kSubject, kClip };

// Carries no data: the throw itself is the message, and Run turns it into a false return.
struct tGiveUp {};

// Y grows downwards, so bot.Y is never less than top.Y. One edge can sit in several lists at once:
// the ring of its outline, the chain of its bound, the active list and the m_sorted list. While
// the path is loaded curr holds the corner where the edge starts; during the sweep it is the
// edge's place on the current line.
struct tEdge {
  IntPoint bot, curr, top;
  // X gained per unit of Y. From bot (0,10) to top (5,0) it is 5 / -10 = -0.5, so an edge leaning
  // right on its way up has a negative value, and of two edges leaving one point the one with the
  // larger dx lies left.
  double dx;
  int polyType;
  int side;
  // windDelta is +1 or -1 by the direction of the outline. windCnt counts windings of the edge's
  // own outline, windCnt2 those of the other one.
  int windDelta, windCnt, windCnt2;
  int outIdx;
  // A null nextInLML marks the last edge of a bound; the handling of maxima depends on it.
  tEdge *next, *prev, *nextInLML, *nextInAEL, *prevInAEL, *nextInSEL, *prevInSEL;
};

struct tOutPt {
  IntPoint pt;
  tOutPt *next, *prev;
};

// One crossing. edge1 is the left of the two below the point, and IntersectEdges relies on that
// order.
struct tNode {
  tEdge *edge1, *edge2;
  IntPoint pt;
};

struct tLocalMinimum {
  cInt y;
  tEdge *leftBound, *rightBound;
};

// Halves go away from zero, since the cast cuts off the fraction: 2.5 becomes 3 and -2.5 becomes
// -3.
inline cInt Round(double value)
{
  return value < 0 ? static_cast<cInt>(value - 0.5) : static_cast<cInt>(value + 0.5);
}

inline bool IsHorizontal(const tEdge& e)
{
  return e.dx == kHorizontal;
}

// At the top the stored corner is returned, so rounding can't miss it, and a level edge gives its
// top.X without using its slope. With bot (0,10) and dx -0.5, Y = 7 gives -0.5 * -3 = 1.5, rounded
// to 2.
inline cInt TopX(const tEdge& edge, cInt currentY)
{
  return currentY == edge.top.Y ? edge.top.X : edge.bot.X + Round(edge.dx * (currentY - edge.bot.Y));
}

// Products stay within 64 bits below the small range.
inline bool SlopesEqual(IntPoint p1, IntPoint p2, IntPoint p3)
{
  // Comparing cross products avoids a division. Two equal points make both sides zero, so a
  // repeated point counts as collinear, and so does a spike that doubles back on itself.
  return (p1.Y - p2.Y) * (p2.X - p3.X) == (p1.X - p2.X) * (p2.Y - p3.Y);
}

inline bool SlopesEqual(IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4)
{
  return (p1.Y - p2.Y) * (p3.X - p4.X) == (p1.X - p2.X) * (p3.Y - p4.Y);
}

// Solves X = dx * Y + b for both edges. With edge1 from (0,10) to (10,0) and edge2 from (10,10) to
// (0,0), the slopes are -1 and 1, b1 is 10 and b2 is 0, so q = -10 / -2 = 5 and the point is
// (5,5).
void IntersectPoint(const tEdge& edge1, const tEdge& edge2, IntPoint& ip)
{
  double b1, b2;
  // Equal slopes would divide by zero further down, so the point is taken on edge1 at the height
  // where the beam begins.
  if (edge1.dx == edge2.dx) {
    ip.Y = edge1.curr.Y;
    ip.X = TopX(edge1, ip.Y);
    return;
  }
  // A vertical edge gives X exactly, and Y then comes from the other edge written as Y = X / dx +
  // b.
  if (edge1.dx == 0) {
    ip.X = edge1.bot.X;
    if (IsHorizontal(edge2)) {
      ip.Y = edge2.bot.Y;
    } else {
      b2 = edge2.bot.Y - (edge2.bot.X / edge2.dx);
      ip.Y = Round(ip.X / edge2.dx + b2);
    }
  } else if (edge2.dx == 0) {
    ip.X = edge2.bot.X;
    if (IsHorizontal(edge1)) {
      ip.Y = edge1.bot.Y;
    } else {
      b1 = edge1.bot.Y - (edge1.bot.X / edge1.dx);
      ip.Y = Round(ip.X / edge1.dx + b1);
    }
  } else {
    b1 = edge1.bot.X - edge1.bot.Y * edge1.dx;
    b2 = edge2.bot.X - edge2.bot.Y * edge2.dx;
    const double q = (b2 - b1) / (edge1.dx - edge2.dx);
    ip.Y = Round(q);
    // X is taken from the edge with the smaller slope, where an error in q moves it least.
    if (std::fabs(edge1.dx) < std::fabs(edge2.dx))
      ip.X = Round(edge1.dx * q + b1);
    else
      ip.X = Round(edge2.dx * q + b2);
  }
  // Rounding can put the point above the end of an edge. It is then brought down to the lower of
  // the two tops, the one with the larger Y.
  if (ip.Y < edge1.top.Y || ip.Y < edge2.top.Y) {
    ip.Y = edge1.top.Y > edge2.top.Y ? edge1.top.Y : edge2.top.Y;
    ip.X = std::fabs(edge1.dx) < std::fabs(edge2.dx) ? TopX(edge1, ip.Y) : TopX(edge2, ip.Y);
  }
  // Never below the bottom of the scanbeam.
  if (ip.Y > edge1.curr.Y) {
    // curr.Y is still the bottom of the beam here, because BuildIntersectList moves curr.X alone
    // before it asks for crossings.
    ip.Y = edge1.curr.Y;
    ip.X = std::fabs(edge1.dx) > std::fabs(edge2.dx) ? TopX(edge2, ip.Y) : TopX(edge1, ip.Y);
  }
}

// Holds the state of a single run, so runs must follow one another. The vectors keep their memory
// between runs, and Run resets the rest.
class cMonotoneSweep {
public:
  // False means that the sweep gave up, and solution is then empty. True with an empty solution is
  // a real answer: the outlines share no area.
  bool Run(const ClipperLib::Path& subject, const ClipperLib::Path& clip, ClipperLib::Paths& solution)
  {
    solution.clear();
    // Sized once before any pointer is taken. The edges refer to each other by address, so the
    // vector must not grow until the run is over.
    m_edges.resize(subject.size() + clip.size());
    m_beams.clear();
    m_minimaCount = 0;
    m_currentMinimum = 0;
    m_active = nullptr;
    m_sorted = nullptr;
    m_outPts.clear();
    // Room enough that the points never move: each call adds one at most.
    m_outPts.reserve(4 * m_edges.size() + 16);
    m_outStart = nullptr;
    m_outRecs = 0;
    try {
      // The subject takes the first slots and the clip the ones after them, so each ring stays
      // within its own part of the array.
      AddPath(subject, kSubject, m_edges.data());
      AddPath(clip, kClip, m_edges.data() + subject.size());
      Sweep();
    } catch (const tGiveUp&) {
      return false;
    }
    BuildResult(solution);
    return true;
  }

private:
  // Dropped repeats and collinear corners as the engine drops them, and the one local
  // minimum found as the engine finds it; with a second one the sweep gives up.
  void AddPath(const ClipperLib::Path& path, int polyType, tEdge* edges)
  {
    // Drops a closing point that repeats the first: A, B, C, A ends with highI = 2. An empty path
    // starts at -1, passes both loops and gives up at the test for three points.
    int highI = int(path.size()) - 1;
    while (highI > 0 && path[size_t(highI)] == path[0])
      --highI;
    while (highI > 0 && path[size_t(highI)] == path[size_t(highI - 1)])
      --highI;
    if (highI < 2)
      throw tGiveUp();
    for (int i = 0; i <= highI; ++i) {
      const IntPoint& p = path[size_t(i)];
      if (p.X > kLowRange || p.Y > kLowRange || -p.X > kLowRange || -p.Y > kLowRange)
        throw tGiveUp();
      tEdge& e = edges[i];
      // Clears what an earlier run left in this slot, above all nextInLML, whose null value later
      // marks the end of a bound.
      e = tEdge{};
      e.next = &edges[i == highI ? 0 : i + 1];
      e.prev = &edges[i == 0 ? highI : i - 1];
      e.curr = p;
      e.outIdx = kUnassigned;
    }
    tEdge* start = &edges[0];
    tEdge* e = start;
    bool flat = true;
    tEdge* loopStop = start;
    // Goes round until a whole turn finds nothing to drop. Each removal moves loopStop to the
    // current edge, because the neighbours of a dropped corner must be tested again.
    for (;;) {
      if (e->curr == e->next->curr) {
        if (e == e->next)
          break;
        if (e == start)
          start = e->next;
        e = RemoveEdge(e);
        loopStop = e;
        continue;
      }
      // With two edges left there is no area, and the same test after the loop gives up.
      if (e->prev == e->next)
        break;
      // The middle corner of three in line goes: with (0,0), (5,0), (10,0) both products are 0 and
      // (5,0) is dropped. The walk then steps back one edge, whose corner now has a new successor
      // and may have become collinear too.
      if (SlopesEqual(e->prev->curr, e->curr, e->next->curr)) {
        if (e == start)
          start = e->next;
        e = RemoveEdge(e);
        e = e->prev;
        loopStop = e;
        continue;
      }
      e = e->next;
      if (e == loopStop)
        break;
    }
    if (e->prev == e->next)
      throw tGiveUp();
    e = start;
    do {
      // On a tie the start of the edge becomes bot, so at first a level edge runs in path
      // direction; ProcessBound may turn it.
      if (e->curr.Y >= e->next->curr.Y) {
        e->bot = e->curr;
        e->top = e->next->curr;
      } else {
        e->top = e->curr;
        e->bot = e->next->curr;
      }
      const cInt dy = e->top.Y - e->bot.Y;
      e->dx = dy == 0 ? kHorizontal : double(e->top.X - e->bot.X) / dy;
      e->polyType = polyType;
      if (e->curr.Y != start->curr.Y)
        flat = false;
      // Every corner height goes in, repeats included; Sweep sorts them and drops the repeats.
      m_beams.push_back(e->curr.Y);
      e = e->next;
    } while (e != start);
    if (flat)
      throw tGiveUp();

    // The engine's walk to the local minima; a second one is not followed.
    if (e->prev->bot == e->prev->top)
      e = e->next;
    e = FindNextLocMin(e);
    tEdge* minimum = e;
    tLocalMinimum& local = m_minima[m_minimaCount++];
    local.y = e->bot.Y;
    bool leftBoundIsForward;
    // The larger slope lies left above the minimum. From (0,10), an edge to (-10,0) has dx 1 and
    // one to (10,0) has dx -1, so the first starts the left bound. A level edge has the smallest
    // value and so starts the right bound.
    if (e->dx < e->prev->dx) {
      local.leftBound = e->prev;
      local.rightBound = e;
      leftBoundIsForward = false;
    } else {
      local.leftBound = e;
      local.rightBound = e->prev;
      leftBoundIsForward = true;
    }
    // The two bounds run in opposite directions along the outline and so get opposite signs. Just
    // the first edge of each is set here; UpdateEdgeIntoAEL hands the value up the bound.
    local.leftBound->windDelta = local.leftBound->next == local.rightBound ? -1 : 1;
    local.rightBound->windDelta = -local.leftBound->windDelta;
    // Each call returns the edge beyond its bound. The search for another minimum must go on from
    // the bound that runs along next, so e ends as the result of that one.
    e = ProcessBound(local.leftBound, leftBoundIsForward);
    tEdge* e2 = ProcessBound(local.rightBound, !leftBoundIsForward);
    if (!leftBoundIsForward)
      e = e2;
    // With one minimum the search goes all the way round and comes back to where it began.
    if (FindNextLocMin(e) != minimum)
      throw tGiveUp();
  }

  // Walks the ring along next to a place where two edges rise from the same bottom. The ring must
  // hold such a place, or the loop would not end; the flat test in AddPath comes first for that
  // reason.
  static tEdge* FindNextLocMin(tEdge* e)
  {
    for (;;) {
      while (e->bot != e->prev->bot || e->curr == e->top)
        e = e->next;
      if (!IsHorizontal(*e) && !IsHorizontal(*e->prev))
        break;
      // A level run is measured from its first edge, kept in e2, to the first edge after it, so
      // that the edges on both sides can be compared.
      while (IsHorizontal(*e->prev))
        e = e->prev;
      tEdge* e2 = e;
      while (IsHorizontal(*e))
        e = e->next;
      // Only a horizontal within a bound.
      if (e->top.Y == e->prev->bot.Y)
        continue;
      // For a flat bottom the returned edge is chosen so that the level run falls to the right
      // bound: its first edge if the edge before it starts further left, else the edge after the
      // run.
      if (e2->prev->bot.X < e->bot.X)
        e = e2;
      break;
    }
    return e;
  }

  // Unlinks the edge from its ring and returns the one after it. The slot stays in m_edges, unused
  // for the rest of the run.
  static tEdge* RemoveEdge(tEdge* e)
  {
    e->prev->next = e->next;
    e->next->prev = e->prev;
    tEdge* result = e->next;
    e->prev = nullptr;
    return result;
  }

  // Both ends share one Y, so swapping X alone turns the edge round.
  static void ReverseHorizontal(tEdge& e) { std::swap(e.top.X, e.bot.X); }

  // Links a bound from the minimum up to its top edge, the level edges turned to run on
  // from the edge below; the edge beyond the bound.
  static tEdge* ProcessBound(tEdge* e, bool nextIsForward)
  {
    tEdge* result = e;
    // A level first edge must start at the corner it shares with the other bound. If the other
    // bound starts at (0,10) and this edge runs from (10,10) to (0,10), it is turned to run from 0
    // to 10.
    if (IsHorizontal(*e)) {
      const tEdge* before = nextIsForward ? e->prev : e->next;
      if (IsHorizontal(*before)) {
        if (before->bot.X != e->bot.X && before->top.X != e->bot.X)
          ReverseHorizontal(*e);
      } else if (before->bot.X != e->bot.X) {
        ReverseHorizontal(*e);
      }
    }
    tEdge* first = e;
    if (nextIsForward) {
      // Climbs while the next edge begins at the height where this one ends. A level edge meets
      // the test as well, since its two heights are equal, and the climb stops where the outline
      // turns down.
      while (result->top.Y == result->next->bot.Y)
        result = result->next;
      if (IsHorizontal(*result)) {
        // At the top a level edge joins the bound only where the edge below meets its
        // left end.
        tEdge* horz = result;
        while (IsHorizontal(*horz->prev))
          horz = horz->prev;
        if (horz->prev->top.X > result->next->top.X)
          result = horz->prev;
      }
      // Chains the edges below result. The last one keeps its null nextInLML from the reset, which
      // is how the sweep knows that the bound ends there.
      while (e != result) {
        e->nextInLML = e->next;
        if (IsHorizontal(*e) && e != first && e->bot.X != e->prev->top.X)
          ReverseHorizontal(*e);
        e = e->next;
      }
      if (IsHorizontal(*e) && e != first && e->bot.X != e->prev->top.X)
        ReverseHorizontal(*e);
      return result->next;
    }
    // The same climb along prev, with the roles of next and prev exchanged.
    while (result->top.Y == result->prev->bot.Y)
      result = result->prev;
    if (IsHorizontal(*result)) {
      tEdge* horz = result;
      while (IsHorizontal(*horz->next))
        horz = horz->next;
      // A tie in X drops the level run here but keeps it in the forward branch, so exactly one of
      // the two bounds takes a level top.
      if (horz->next->top.X == result->prev->top.X || horz->next->top.X > result->prev->top.X)
        result = horz->next;
    }
    while (e != result) {
      e->nextInLML = e->prev;
      if (IsHorizontal(*e) && e != first && e->bot.X != e->next->top.X)
        ReverseHorizontal(*e);
      e = e->prev;
    }
    if (IsHorizontal(*e) && e != first && e->bot.X != e->next->top.X)
      ReverseHorizontal(*e);
    return result->prev;
  }

  // Needs both outlines loaded. It leaves the finished ring at m_outStart, or null there if
  // nothing overlaps.
  void Sweep()
  {
    // The engine sorts its two minima from the bottom up and keeps their order when
    // they lie level.
    if (m_minimaCount == 2 && m_minima[1].y > m_minima[0].y)
      std::swap(m_minima[0], m_minima[1]);
    for (int i = 0; i < m_minimaCount; ++i) {
      tLocalMinimum& local = m_minima[i];
      // Until now curr held a corner of the path; from here on it is the position on the sweep
      // line, which starts at the bottom of the bound.
      local.leftBound->curr = local.leftBound->bot;
      local.leftBound->side = kLeftSide;
      local.leftBound->outIdx = kUnassigned;
      local.rightBound->curr = local.rightBound->bot;
      local.rightBound->side = kRightSide;
      local.rightBound->outIdx = kUnassigned;
    }
    // Every corner of such outlines is a minimum or the top of an edge, so the sweep
    // stops at each of their heights, from the bottom (the largest) up.
    std::sort(m_beams.begin(), m_beams.end(), [](cInt a, cInt b) { return a > b; });
    m_beams.erase(std::unique(m_beams.begin(), m_beams.end()), m_beams.end());
    m_ghostCount = 0;
    // The lowest height has nothing below it, so its minima go in before the loop, and the first
    // beam then has edges to work on.
    InsertLocalMinimaIntoAEL(m_beams[0]);
    for (size_t beam = 1; beam < m_beams.size(); ++beam) {
      const cInt topY = m_beams[beam];
      // The level edges waiting here were queued by the minima just inserted, so they lie at the
      // bottom of this beam and must run before the crossings above them.
      ProcessHorizontals();
      // Spans recorded at the bottom of the beam are dropped. The ones made at its top stay until
      // the minima of that same height have been compared with them.
      m_ghostCount = 0;
      ProcessIntersections(topY);
      ProcessEdgesAtTopOfScanbeam(topY);
      InsertLocalMinimaIntoAEL(topY);
    }
    if (m_currentMinimum != m_minimaCount)
      throw tGiveUp();
    // No output is a valid end: the outlines don't overlap.
    if (m_outRecs == 0 || !m_outStart)
      return;
    // The outer outline runs with a positive area.
    if (!(Area(m_outStart) > 0))
      ReversePolyPtLinks(m_outStart);
    FixupOutPolygon();
  }

  // Sums trapezoids between neighbouring points, the sign giving the direction. Read along next,
  // (0,0), (10,0), (10,10), (0,10) sums to -200 and gives -100, so Sweep would turn such a ring
  // round.
  static double Area(const tOutPt* op)
  {
    const tOutPt* start = op;
    double a = 0;
    do {
      a += double(op->prev->pt.X + op->pt.X) * double(op->prev->pt.Y - op->pt.Y);
      op = op->next;
    } while (op != start);
    return a * 0.5;
  }

  static void ReversePolyPtLinks(tOutPt* pp)
  {
    tOutPt* p1 = pp;
    do {
      // The old next must be saved before it is overwritten, since it leads on to the rest of the
      // ring. pp keeps its place as the head.
      tOutPt* p2 = p1->next;
      p1->next = p1->prev;
      p1->prev = p2;
      p1 = p2;
    } while (p1 != pp);
  }

  // Drops repeated and collinear points. lastOK is the first point kept since the last removal,
  // and coming back to it means that a whole turn found nothing more to drop.
  void FixupOutPolygon()
  {
    tOutPt* lastOK = nullptr;
    tOutPt* pp = m_outStart;
    for (;;) {
      // One or two points enclose nothing, so the ring is given up and BuildResult adds no path.
      if (pp->prev == pp || pp->prev == pp->next) {
        m_outStart = nullptr;
        return;
      }
      if (pp->pt == pp->next->pt || pp->pt == pp->prev->pt || SlopesEqual(pp->prev->pt, pp->pt, pp->next->pt)) {
        lastOK = nullptr;
        pp->prev->next = pp->next;
        pp->next->prev = pp->prev;
        // Steps back because the point before the dropped one has a new neighbour and must be
        // tested again.
        pp = pp->prev;
      } else if (pp == lastOK) {
        break;
      } else {
        if (!lastOK)
          lastOK = pp;
        pp = pp->next;
      }
    }
    m_outStart = pp;
  }

  void BuildResult(ClipperLib::Paths& solution) const
  {
    if (!m_outStart)
      return;
    // Starts at the back of the ring and follows prev, so a ring A, B, C along next comes out as
    // C, B, A.
    const tOutPt* p = m_outStart->prev;
    int count = 0;
    const tOutPt* q = p;
    do {
      ++count;
      q = q->next;
    } while (q != p);
    if (count < 2)
      return;
    solution.emplace_back();
    ClipperLib::Path& path = solution.back();
    path.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
      path.push_back(p->pt);
      p = p->prev;
    }
  }

  // ---- active edges

  static bool E2InsertsBeforeE1(const tEdge& e1, const tEdge& e2)
  {
    // Edges at the same X are compared at the lower of their two tops, where both still exist. For
    // e1 from (0,10) to (0,0) and e2 from (0,10) to (-4,4), the heights meet at 4, and -4 < 0 puts
    // e2 first. Equal values give false, so a coinciding new edge goes to the right.
    if (e2.curr.X == e1.curr.X) {
      if (e2.top.Y > e1.top.Y)
        return e2.top.X < TopX(e1, e2.top.Y);
      return e1.top.X > TopX(e2, e1.top.Y);
    }
    return e2.curr.X < e1.curr.X;
  }

  // Keeps the active list in order from left to right. A given startEdge is where the search
  // begins, which keeps a right bound from landing left of its own left bound.
  void InsertEdgeIntoAEL(tEdge* edge, tEdge* startEdge)
  {
    if (!m_active) {
      edge->prevInAEL = nullptr;
      edge->nextInAEL = nullptr;
      m_active = edge;
    } else if (!startEdge && E2InsertsBeforeE1(*m_active, *edge)) {
      edge->prevInAEL = nullptr;
      edge->nextInAEL = m_active;
      m_active->prevInAEL = edge;
      m_active = edge;
    } else {
      if (!startEdge)
        startEdge = m_active;
      while (startEdge->nextInAEL && !E2InsertsBeforeE1(*startEdge->nextInAEL, *edge))
        startEdge = startEdge->nextInAEL;
      edge->nextInAEL = startEdge->nextInAEL;
      if (startEdge->nextInAEL)
        startEdge->nextInAEL->prevInAEL = edge;
      edge->prevInAEL = startEdge;
      startEdge->nextInAEL = edge;
    }
  }

  void DeleteFromAEL(tEdge* e)
  {
    tEdge* prev = e->prevInAEL;
    tEdge* next = e->nextInAEL;
    // Without neighbours and not the head, the edge is already out of the list, so a second
    // removal does nothing.
    if (!prev && !next && e != m_active)
      return;
    if (prev)
      prev->nextInAEL = next;
    else
      m_active = next;
    if (next)
      next->prevInAEL = prev;
    e->nextInAEL = nullptr;
    e->prevInAEL = nullptr;
  }

  // Exchanges two edges wherever they stand. Neighbours need branches of their own, because the
  // general exchange would link an edge to itself.
  void SwapPositionsInAEL(tEdge* edge1, tEdge* edge2)
  {
    // The two links are equal just when both are null, so an edge without neighbours has nothing
    // to trade places with.
    if (edge1->nextInAEL == edge1->prevInAEL || edge2->nextInAEL == edge2->prevInAEL)
      return;
    if (edge1->nextInAEL == edge2) {
      tEdge* next = edge2->nextInAEL;
      if (next)
        next->prevInAEL = edge1;
      tEdge* prev = edge1->prevInAEL;
      if (prev)
        prev->nextInAEL = edge2;
      edge2->prevInAEL = prev;
      edge2->nextInAEL = edge1;
      edge1->prevInAEL = edge2;
      edge1->nextInAEL = next;
    } else if (edge2->nextInAEL == edge1) {
      tEdge* next = edge1->nextInAEL;
      if (next)
        next->prevInAEL = edge2;
      tEdge* prev = edge2->prevInAEL;
      if (prev)
        prev->nextInAEL = edge1;
      edge1->prevInAEL = prev;
      edge1->nextInAEL = edge2;
      edge2->prevInAEL = edge1;
      edge2->nextInAEL = next;
    } else {
      tEdge* next = edge1->nextInAEL;
      tEdge* prev = edge1->prevInAEL;
      edge1->nextInAEL = edge2->nextInAEL;
      if (edge1->nextInAEL)
        edge1->nextInAEL->prevInAEL = edge1;
      edge1->prevInAEL = edge2->prevInAEL;
      if (edge1->prevInAEL)
        edge1->prevInAEL->nextInAEL = edge1;
      edge2->nextInAEL = next;
      if (edge2->nextInAEL)
        edge2->nextInAEL->prevInAEL = edge2;
      edge2->prevInAEL = prev;
      if (edge2->prevInAEL)
        edge2->prevInAEL->nextInAEL = edge2;
    }
    // If one of the edges has come to the front, the head must follow it.
    if (!edge1->prevInAEL)
      m_active = edge1;
    else if (!edge2->prevInAEL)
      m_active = edge2;
  }

  // The same exchange on the other pair of links, with m_sorted as the head.
  void SwapPositionsInSEL(tEdge* edge1, tEdge* edge2)
  {
    if (!edge1->nextInSEL && !edge1->prevInSEL)
      return;
    if (!edge2->nextInSEL && !edge2->prevInSEL)
      return;
    if (edge1->nextInSEL == edge2) {
      tEdge* next = edge2->nextInSEL;
      if (next)
        next->prevInSEL = edge1;
      tEdge* prev = edge1->prevInSEL;
      if (prev)
        prev->nextInSEL = edge2;
      edge2->prevInSEL = prev;
      edge2->nextInSEL = edge1;
      edge1->prevInSEL = edge2;
      edge1->nextInSEL = next;
    } else if (edge2->nextInSEL == edge1) {
      tEdge* next = edge1->nextInSEL;
      if (next)
        next->prevInSEL = edge2;
      tEdge* prev = edge2->prevInSEL;
      if (prev)
        prev->nextInSEL = edge1;
      edge1->prevInSEL = prev;
      edge1->nextInSEL = edge2;
      edge2->prevInSEL = edge1;
      edge2->nextInSEL = next;
    } else {
      tEdge* next = edge1->nextInSEL;
      tEdge* prev = edge1->prevInSEL;
      edge1->nextInSEL = edge2->nextInSEL;
      if (edge1->nextInSEL)
        edge1->nextInSEL->prevInSEL = edge1;
      edge1->prevInSEL = edge2->prevInSEL;
      if (edge1->prevInSEL)
        edge1->prevInSEL->nextInSEL = edge1;
      edge2->nextInSEL = next;
      if (edge2->nextInSEL)
        edge2->nextInSEL->prevInSEL = edge2;
      edge2->prevInSEL = prev;
      if (edge2->prevInSEL)
        edge2->prevInSEL->nextInSEL = edge2;
    }
    if (!edge1->prevInSEL)
      m_sorted = edge1;
    else if (!edge2->prevInSEL)
      m_sorted = edge2;
  }

  // Puts the next edge of the bound in the place of e, with its output index, side and winding
  // counts. The pointer is passed by reference, so the caller's variable names the new edge
  // afterwards. An edge that ends its bound has no successor and gives up.
  void UpdateEdgeIntoAEL(tEdge*& e)
  {
    if (!e->nextInLML)
      throw tGiveUp();
    tEdge* next = e->nextInLML;
    next->outIdx = e->outIdx;
    tEdge* aelPrev = e->prevInAEL;
    tEdge* aelNext = e->nextInAEL;
    if (aelPrev)
      aelPrev->nextInAEL = next;
    else
      m_active = next;
    if (aelNext)
      aelNext->prevInAEL = next;
    next->side = e->side;
    next->windDelta = e->windDelta;
    next->windCnt = e->windCnt;
    next->windCnt2 = e->windCnt2;
    e = next;
    e->curr = e->bot;
    e->prevInAEL = aelPrev;
    e->nextInAEL = aelNext;
  }

  // ---- winding and output

  void SetWindingCount(tEdge& edge)
  {
    // Looks left for the nearest active edge of the same outline. The edge must already be in the
    // active list, as the counts come from what stands to its left.
    tEdge* e = edge.prevInAEL;
    while (e && (e->polyType != edge.polyType || e->windDelta == 0))
      e = e->prevInAEL;
    if (!e) {
      edge.windCnt = edge.windDelta;
      edge.windCnt2 = 0;
      e = m_active;
    } else {
      // Opposite signs mean that the winding falls towards zero to the right of e. With windCnt 1
      // and windDelta -1 the space beyond is outside, so the new edge takes its own delta. With
      // windCnt 1 and windDelta 1 the space is inside: a delta of 1 makes 2, and a delta of -1
      // leaves 1.
      if (e->windCnt * e->windDelta < 0) {
        if (std::abs(e->windCnt) > 1)
          edge.windCnt = e->windDelta * edge.windDelta < 0 ? e->windCnt : e->windCnt + edge.windDelta;
        else
          edge.windCnt = edge.windDelta;
      } else {
        edge.windCnt = e->windDelta * edge.windDelta < 0 ? e->windCnt : e->windCnt + edge.windDelta;
      }
      edge.windCnt2 = e->windCnt2;
      e = e->nextInAEL;
    }
    // Adds the deltas of the edges between that neighbour, or the head of the list, and this edge,
    // all of them from the other outline. A clip edge with a single subject edge of delta 1 to its
    // left gets windCnt2 = 1 and so lies inside the subject.
    for (; e != &edge; e = e->nextInAEL)
      edge.windCnt2 += e->windDelta;
  }

  static bool IsContributing(const tEdge& edge)
  {
    // An edge bounds the intersection where it is the border of its own outline and lies inside
    // the other.
    return std::abs(edge.windCnt) == 1 && edge.windCnt2 != 0;
  }

  tOutPt* NewOutPt(IntPoint pt)
  {
    // Growing the vector would move the points and break every link between them, so a full vector
    // ends the run before the push.
    if (m_outPts.size() == m_outPts.capacity())
      throw tGiveUp();
    m_outPts.push_back(tOutPt{pt, nullptr, nullptr});
    return &m_outPts.back();
  }

  // m_outStart is the front of the ring and its prev the back. An edge on the left side adds at
  // the front, one on the right side at the back, so both chains grow upwards from the lowest
  // point.
  tOutPt* AddOutPt(tEdge* e, IntPoint pt)
  {
    if (e->outIdx < 0) {
      // A second outline would need the engine's hole and join bookkeeping.
      if (m_outRecs)
        throw tGiveUp();
      m_outRecs = 1;
      tOutPt* op = NewOutPt(pt);
      op->next = op;
      op->prev = op;
      m_outStart = op;
      e->outIdx = 0;
      return op;
    }
    tOutPt* op = m_outStart;
    const bool toFront = e->side == kLeftSide;
    // A point equal to the one at the same end is not added twice; the one already there is
    // returned.
    if (toFront && pt == op->pt)
      return op;
    if (!toFront && pt == op->prev->pt)
      return op->prev;
    tOutPt* added = NewOutPt(pt);
    // Both cases link the point between the back and the front. Moving m_outStart is what makes it
    // the new front; without that it is the new back.
    added->next = op;
    added->prev = op->prev;
    added->prev->next = added;
    op->prev = added;
    if (toFront)
      m_outStart = added;
    return added;
  }

  tOutPt* AddLocalMinPoly(tEdge* e1, tEdge* e2, IntPoint pt)
  {
    tOutPt* result;
    tEdge *e, *prevE;
    // Decides which edge is the left one above the point: the larger slope, with a level e2 going
    // to the right. The sides set here tell AddOutPt which end each edge extends.
    if (IsHorizontal(*e2) || e1->dx > e2->dx) {
      result = AddOutPt(e1, pt);
      e2->outIdx = e1->outIdx;
      e1->side = kLeftSide;
      e2->side = kRightSide;
      e = e1;
      // The neighbour to the left of the pair is wanted, so the partner is skipped if it stands
      // between.
      prevE = e->prevInAEL == e2 ? e2->prevInAEL : e->prevInAEL;
    } else {
      result = AddOutPt(e2, pt);
      e1->outIdx = e2->outIdx;
      e1->side = kRightSide;
      e2->side = kLeftSide;
      e = e2;
      prevE = e->prevInAEL == e1 ? e1->prevInAEL : e->prevInAEL;
    }
    // An output edge to the left that passes through the same point with the same slope would have
    // to be joined to this one.
    if (prevE && prevE->outIdx >= 0 && prevE->top.Y < pt.Y && e->top.Y < pt.Y) {
      const cInt xPrev = TopX(*prevE, pt.Y);
      const cInt xE = TopX(*e, pt.Y);
      if (xPrev == xE && e->windDelta != 0 && prevE->windDelta != 0 &&
          SlopesEqual(IntPoint(xPrev, pt.Y), prevE->top, IntPoint(xE, pt.Y), e->top))
        throw tGiveUp();
    }
    return result;
  }

  // Ends the outline at a point where its two edges meet. Both must feed the same ring, and
  // neither does afterwards.
  void AddLocalMaxPoly(tEdge* e1, tEdge* e2, IntPoint pt)
  {
    AddOutPt(e1, pt);
    if (e1->outIdx != e2->outIdx)
      throw tGiveUp();
    e1->outIdx = kUnassigned;
    e2->outIdx = kUnassigned;
  }

  static void SwapSides(tEdge& e1, tEdge& e2) { std::swap(e1.side, e2.side); }
  static void SwapPolyIndexes(tEdge& e1, tEdge& e2) { std::swap(e1.outIdx, e2.outIdx); }

  // Updates counts and output for a crossing after which e1 lies to the right of e2. It leaves the
  // active list as it is; callers that need the new order swap the edges themselves.
  void IntersectEdges(tEdge* e1, tEdge* e2, IntPoint pt)
  {
    const bool e1Contributing = e1->outIdx >= 0;
    const bool e2Contributing = e2->outIdx >= 0;
    if (e1->polyType == e2->polyType) {
      // A count for an edge's own outline is not allowed to become 0: with windCnt 1 and a delta
      // of -1 it turns to -1 instead, the value on the edge's other side.
      if (e1->windCnt + e2->windDelta == 0)
        e1->windCnt = -e1->windCnt;
      else
        e1->windCnt += e2->windDelta;
      if (e2->windCnt - e1->windDelta == 0)
        e2->windCnt = -e2->windCnt;
      else
        e2->windCnt -= e1->windDelta;
    } else {
      // Moving right past e2 takes e1 over that border, so it gains e2's delta, while e2 no longer
      // has e1 to its left and loses e1's.
      e1->windCnt2 += e2->windDelta;
      e2->windCnt2 -= e1->windDelta;
    }
    const int e1Wc = std::abs(e1->windCnt);
    const int e2Wc = std::abs(e2->windCnt);
    if (e1Contributing && e2Contributing) {
      // Two output edges of different outlines close the result here. Two of the same outline with
      // counts of 0 or 1 pass through each other, and each goes on with the other's side and
      // index.
      if ((e1Wc != 0 && e1Wc != 1) || (e2Wc != 0 && e2Wc != 1) || e1->polyType != e2->polyType) {
        AddLocalMaxPoly(e1, e2, pt);
      } else {
        AddOutPt(e1, pt);
        AddOutPt(e2, pt);
        SwapSides(*e1, *e2);
        SwapPolyIndexes(*e1, *e2);
      }
    } else if (e1Contributing) {
      // The border of the result bends from e1 to e2: the point is added, then e2 takes over side
      // and index, and e1 is left with the unassigned one.
      if (e2Wc == 0 || e2Wc == 1) {
        AddOutPt(e1, pt);
        SwapSides(*e1, *e2);
        SwapPolyIndexes(*e1, *e2);
      }
    } else if (e2Contributing) {
      if (e1Wc == 0 || e1Wc == 1) {
        AddOutPt(e2, pt);
        SwapSides(*e1, *e2);
        SwapPolyIndexes(*e1, *e2);
      }
    } else if ((e1Wc == 0 || e1Wc == 1) && (e2Wc == 0 || e2Wc == 1)) {
      const int e1Wc2 = std::abs(e1->windCnt2);
      const int e2Wc2 = std::abs(e2->windCnt2);
      // Neither edge was output so far. Borders of different outlines crossing here open the
      // result; two of the same outline do so just when both lie inside the other.
      if (e1->polyType != e2->polyType) {
        AddLocalMinPoly(e1, e2, pt);
      } else if (e1Wc == 1 && e2Wc == 1) {
        if (e1Wc2 > 0 && e2Wc2 > 0)
          AddLocalMinPoly(e1, e2, pt);
      } else {
        SwapSides(*e1, *e2);
      }
    }
  }

  // ---- the steps of one scanbeam

  bool PopLocalMinima(cInt y, tLocalMinimum*& local)
  {
    // The minima are sorted with the largest Y first and the index moves forward alone, so each is
    // handed out once. Their heights are corner heights, so the sweep stops at each of them
    // exactly.
    if (m_currentMinimum == m_minimaCount || m_minima[m_currentMinimum].y != y)
      return false;
    local = &m_minima[m_currentMinimum++];
    return true;
  }

  void InsertLocalMinimaIntoAEL(cInt botY)
  {
    tLocalMinimum* local;
    // Two minima at one height are both taken at this stop.
    while (PopLocalMinima(botY, local)) {
      tEdge* lb = local->leftBound;
      tEdge* rb = local->rightBound;
      tOutPt* op1 = nullptr;
      InsertEdgeIntoAEL(lb, nullptr);
      InsertEdgeIntoAEL(rb, lb);
      SetWindingCount(*lb);
      // The right bound starts with the counts of the left one, as if they were neighbours. If
      // other edges stand between them, the loop at the end corrects the counts by crossing rb
      // with each.
      rb->windCnt = lb->windCnt;
      rb->windCnt2 = lb->windCnt2;
      if (IsContributing(*lb))
        op1 = AddLocalMinPoly(lb, rb, lb->bot);
      // A level edge has to be run along its length before the sweep climbs, so it is queued. The
      // left bound needs no such test, as level bottoms go to the right bound.
      if (IsHorizontal(*rb))
        AddEdgeToSEL(rb);
      // A level bound along a level output edge just made would be joined to it.
      if (op1 && IsHorizontal(*rb) && rb->windDelta != 0)
        for (int g = 0; g < m_ghostCount; ++g)
          if (HorzSegmentsOverlap(m_ghosts[g].first, m_ghosts[g].second, rb->bot.X, rb->top.X))
            throw tGiveUp();
      // A left bound that starts on an output edge of the same slope would have to be joined to
      // it.
      if (lb->outIdx >= 0 && lb->prevInAEL && lb->prevInAEL->curr.X == lb->bot.X && lb->prevInAEL->outIdx >= 0 &&
          SlopesEqual(lb->prevInAEL->bot, lb->prevInAEL->top, lb->curr, lb->top) && lb->windDelta != 0 &&
          lb->prevInAEL->windDelta != 0)
        throw tGiveUp();
      if (lb->nextInAEL != rb) {
        if (rb->outIdx >= 0 && rb->prevInAEL->outIdx >= 0 &&
            SlopesEqual(rb->prevInAEL->curr, rb->prevInAEL->top, rb->curr, rb->top) && rb->windDelta != 0 &&
            rb->prevInAEL->windDelta != 0)
          throw tGiveUp();
        // rb already stands to the right of these edges, so the crossings are worked out without a
        // swap in the active list.
        for (tEdge* e = lb->nextInAEL; e && e != rb; e = e->nextInAEL)
          IntersectEdges(rb, e, lb->curr);
      }
    }
  }

  void ProcessIntersections(cInt topY)
  {
    if (!m_active)
      return;
    BuildIntersectList(topY);
    if (m_nodes.empty())
      return;
    // A single crossing needs no sorting and no check of neighbours.
    if (m_nodes.size() > 1 && !FixupIntersectionOrder())
      throw tGiveUp();
    for (tNode* node : m_order) {
      // The counts are settled for the order below the crossing, and then the edges change places.
      IntersectEdges(node->edge1, node->edge2, node->pt);
      SwapPositionsInAEL(node->edge1, node->edge2);
    }
    m_nodes.clear();
    // m_sorted served as a work list here. It must be null again, or ProcessHorizontals would take
    // what is left in it for level edges.
    m_sorted = nullptr;
  }

  // Copies the active list and sorts the copy by the X at topY, swapping neighbours; each swap is
  // one crossing. With A, B, C at 9, 5, 7, A passes B and then C, which gives two nodes and the
  // order B, C, A.
  void BuildIntersectList(cInt topY)
  {
    m_nodes.clear();
    tEdge* e = m_active;
    m_sorted = e;
    for (; e; e = e->nextInAEL) {
      e->prevInSEL = e->prevInAEL;
      e->nextInSEL = e->nextInAEL;
      // curr.Y is left at the bottom of the beam on purpose: IntersectPoint uses it as the lower
      // limit.
      e->curr.X = TopX(*e, topY);
    }
    bool modified;
    do {
      modified = false;
      e = m_sorted;
      while (e->nextInSEL) {
        tEdge* next = e->nextInSEL;
        // Edges that just meet at topY are not swapped; equal X is no crossing.
        if (e->curr.X > next->curr.X) {
          IntPoint pt;
          IntersectPoint(*e, *next, pt);
          // A crossing rounded to above the beam is put on its top, or it would fall among the
          // events of the next beam.
          if (pt.Y < topY)
            pt = IntPoint(TopX(*e, topY), topY);
          if (m_nodes.size() == kMostNodes)
            throw tGiveUp();
          m_nodes.push_back(tNode{e, next, pt});
          SwapPositionsInSEL(e, next);
          modified = true;
        } else {
          e = next;
        }
      }
      // The rightmost edge of this pass has reached its final place and is cut off, so the next
      // pass is one shorter.
      if (e->prevInSEL)
        e->prevInSEL->nextInSEL = nullptr;
      else
        break;
    } while (modified);
    m_sorted = nullptr;
    // The pointers are taken after the last node is stored, because growing m_nodes could move the
    // nodes.
    m_order.clear();
    for (tNode& node : m_nodes)
      m_order.push_back(&node);
  }

  // Replays the sorted crossings on a fresh copy of the active list, as two edges can change
  // places just when they are neighbours. False means that no such order was found.
  bool FixupIntersectionOrder()
  {
    tEdge* e = m_active;
    m_sorted = e;
    for (; e; e = e->nextInAEL) {
      e->prevInSEL = e->prevInAEL;
      e->nextInSEL = e->nextInAEL;
    }
    // The engine's own sort of its node list, bottom first: the same comparisons on the
    // same sequence give the same order of level nodes.
    std::sort(m_order.begin(), m_order.end(), [](const tNode* a, const tNode* b) { return b->pt.Y < a->pt.Y; });
    const size_t count = m_order.size();
    const auto adjacent = [](const tNode& node) {
      return node.edge1->nextInSEL == node.edge2 || node.edge1->prevInSEL == node.edge2;
    };
    for (size_t i = 0; i < count; ++i) {
      // If the pair is not adjacent yet, a later crossing that is possible now changes places with
      // it, and the skipped one is tried again in that later slot.
      if (!adjacent(*m_order[i])) {
        size_t j = i + 1;
        while (j < count && !adjacent(*m_order[j]))
          ++j;
        if (j == count)
          return false;
        std::swap(m_order[i], m_order[j]);
      }
      SwapPositionsInSEL(m_order[i]->edge1, m_order[i]->edge2);
    }
    return true;
  }

  // Finds the edge that meets e at its top: a ring neighbour with the same top and nothing above
  // it in its bound. Null if neither neighbour fits.
  static tEdge* GetMaximaPair(tEdge* e)
  {
    if (e->next->top == e->top && !e->next->nextInLML)
      return e->next;
    if (e->prev->top == e->top && !e->prev->nextInLML)
      return e->prev;
    return nullptr;
  }

  // As the pair, but none where it is not active, unless level.
  static tEdge* GetMaximaPairEx(tEdge* e)
  {
    tEdge* result = GetMaximaPair(e);
    if (result && result->nextInAEL == result->prevInAEL && !IsHorizontal(*result))
      return nullptr;
    return result;
  }

  void DoMaxima(tEdge* e)
  {
    tEdge* maxPair = GetMaximaPairEx(e);
    // Without a partner in the active list, e adds its last point and leaves alone.
    if (!maxPair) {
      if (e->outIdx >= 0)
        AddOutPt(e, e->top);
      DeleteFromAEL(e);
      return;
    }
    // Edges standing between the pair are crossed one by one at the top. Each swap moves e one
    // place right, so its next neighbour is read anew every time.
    for (tEdge* next = e->nextInAEL; next && next != maxPair; next = e->nextInAEL) {
      IntersectEdges(e, next, e->top);
      SwapPositionsInAEL(e, next);
    }
    if (e->outIdx == kUnassigned && maxPair->outIdx == kUnassigned) {
      DeleteFromAEL(e);
      DeleteFromAEL(maxPair);
    } else if (e->outIdx >= 0 && maxPair->outIdx >= 0) {
      AddLocalMaxPoly(e, maxPair, e->top);
      DeleteFromAEL(e);
      DeleteFromAEL(maxPair);
    } else {
      // One edge of the pair feeding the output without the other can't be closed here.
      throw tGiveUp();
    }
  }

  void ProcessEdgesAtTopOfScanbeam(cInt topY)
  {
    tEdge* e = m_active;
    while (e) {
      // Maxima as bent level edges, but not those with a level edge.
      bool isMaximaEdge = e->top.Y == topY && !e->nextInLML;
      if (isMaximaEdge) {
        // A maximum with a level partner is left to ProcessHorizontal, which closes it on reaching
        // that partner.
        const tEdge* maxPair = GetMaximaPairEx(e);
        isMaximaEdge = !maxPair || !IsHorizontal(*maxPair);
      }
      if (isMaximaEdge) {
        tEdge* prev = e->prevInAEL;
        DoMaxima(e);
        // e is out of the list by now, so the walk goes on from its old left neighbour, or from
        // the head if there was none.
        e = prev ? prev->nextInAEL : m_active;
        continue;
      }
      // The bound goes on with a level edge: it takes the place of e at once, adds its starting
      // point if it is output, and waits in the queue.
      if (e->top.Y == topY && e->nextInLML && IsHorizontal(*e->nextInLML)) {
        UpdateEdgeIntoAEL(e);
        if (e->outIdx >= 0)
          AddOutPt(e, e->bot);
        AddEdgeToSEL(e);
      } else {
        e->curr.X = TopX(*e, topY);
        e->curr.Y = topY;
      }
      e = e->nextInAEL;
    }
    // Runs when the other edges stand at topY, since level edges compare against their curr.X, and
    // before the bends below are replaced.
    ProcessHorizontals();
    for (e = m_active; e; e = e->nextInAEL) {
      if (e->top.Y != topY || !e->nextInLML)
        continue;
      // The corner is added before the update, which makes e the next edge of the bound.
      tOutPt* op = e->outIdx >= 0 ? AddOutPt(e, e->top) : nullptr;
      UpdateEdgeIntoAEL(e);
      // Where output edges touch here the engine joins them later.
      tEdge* prev = e->prevInAEL;
      tEdge* next = e->nextInAEL;
      if (prev && prev->curr.X == e->bot.X && prev->curr.Y == e->bot.Y && op && prev->outIdx >= 0 &&
          prev->curr.Y > prev->top.Y && SlopesEqual(e->curr, e->top, prev->curr, prev->top) && e->windDelta != 0 &&
          prev->windDelta != 0)
        throw tGiveUp();
      if (next && next->curr.X == e->bot.X && next->curr.Y == e->bot.Y && op && next->outIdx >= 0 &&
          next->curr.Y > next->top.Y && SlopesEqual(e->curr, e->top, next->curr, next->top) && e->windDelta != 0 &&
          next->windDelta != 0)
        throw tGiveUp();
    }
  }

  // ---- level edges

  static bool HorzSegmentsOverlap(cInt seg1a, cInt seg1b, cInt seg2a, cInt seg2b)
  {
    // Either direction is accepted. Touching ends don't count: 0 to 5 and 5 to 9 fail the test 5 <
    // 5.
    if (seg1a > seg1b)
      std::swap(seg1a, seg1b);
    if (seg2a > seg2b)
      std::swap(seg2a, seg2b);
    return seg1a < seg2b && seg2a < seg1b;
  }

  static bool EdgeSlopesEqual(const tEdge& e1, const tEdge& e2)
  {
    return (e1.top.Y - e1.bot.Y) * (e2.top.X - e2.bot.X) == (e1.top.X - e1.bot.X) * (e2.top.Y - e2.bot.Y);
  }

  // Adds at the front, so the edge queued last is run first.
  void AddEdgeToSEL(tEdge* edge)
  {
    edge->prevInSEL = nullptr;
    edge->nextInSEL = m_sorted;
    if (m_sorted)
      m_sorted->prevInSEL = edge;
    m_sorted = edge;
  }

  void DeleteFromSEL(tEdge* e)
  {
    tEdge* prev = e->prevInSEL;
    tEdge* next = e->nextInSEL;
    if (!prev && !next && e != m_sorted)
      return;
    if (prev)
      prev->nextInSEL = next;
    else
      m_sorted = next;
    if (next)
      next->prevInSEL = prev;
    e->nextInSEL = nullptr;
    e->prevInSEL = nullptr;
  }

  // Mirrors AddOutPt: the left side ends at the front of the ring, the right side at the back. An
  // outline must have been started.
  tOutPt* GetLastOutPt(const tEdge* e) const { return e->side == kLeftSide ? m_outStart : m_outStart->prev; }

  void AddGhostJoin(const tOutPt* op, IntPoint offPt)
  {
    if (m_ghostCount == kMostGhosts)
      throw tGiveUp();
    // The two X values are enough, as spans are compared with level edges of the same height
    // alone.
    m_ghosts[m_ghostCount++] = {op->pt.X, offPt.X};
  }

  // An output level edge along another level edge that is output too is joined to it.
  void GiveUpOnLevelJoins(const tEdge* horzEdge) const
  {
    for (const tEdge* other = m_sorted; other; other = other->nextInSEL)
      if (other->outIdx >= 0 && HorzSegmentsOverlap(horzEdge->bot.X, horzEdge->top.X, other->bot.X, other->top.X))
        throw tGiveUp();
  }

  void ProcessHorizontals()
  {
    while (m_sorted) {
      tEdge* horzEdge = m_sorted;
      // Taken out first, so that GiveUpOnLevelJoins compares the edge with the others still
      // waiting and not with itself.
      DeleteFromSEL(horzEdge);
      ProcessHorizontal(horzEdge);
    }
  }

  // Moves a level edge, and the level edges that follow it in its bound, across the active edges
  // in their way, crossing and swapping with each. Afterwards the bound goes on with its next
  // rising edge, or leaves the active list if it ends here.
  void ProcessHorizontal(tEdge* horzEdge)
  {
    bool leftToRight;
    cInt horzLeft, horzRight;
    // Called again for each level edge of the run, because the next one may point the other way.
    const auto direction = [&] {
      leftToRight = horzEdge->bot.X < horzEdge->top.X;
      horzLeft = leftToRight ? horzEdge->bot.X : horzEdge->top.X;
      horzRight = leftToRight ? horzEdge->top.X : horzEdge->bot.X;
    };
    direction();
    tEdge* lastHorz = horzEdge;
    tEdge* maxPair = nullptr;
    while (lastHorz->nextInLML && IsHorizontal(*lastHorz->nextInLML))
      lastHorz = lastHorz->nextInLML;
    // A partner is looked for just when the bound ends with this run; otherwise maxPair stays null
    // and nothing is closed in the loop.
    if (!lastHorz->nextInLML)
      maxPair = GetMaximaPair(lastHorz);
    tOutPt* op1 = nullptr;
    for (;;) {
      const bool isLastHorz = horzEdge == lastHorz;
      tEdge* e = leftToRight ? horzEdge->nextInAEL : horzEdge->prevInAEL;
      while (e) {
        if ((leftToRight && e->curr.X > horzRight) || (!leftToRight && e->curr.X < horzLeft))
          break;
        // Also at the end of a level edge within a bound: smaller slopes lie right of
        // larger ones above it.
        if (e->curr.X == horzEdge->top.X && horzEdge->nextInLML && e->dx < horzEdge->nextInLML->dx)
          break;
        if (horzEdge->outIdx >= 0) {
          op1 = AddOutPt(horzEdge, e->curr);
          GiveUpOnLevelJoins(horzEdge);
          AddGhostJoin(op1, horzEdge->bot);
        }
        // The partner closes the outline, but not before the last level edge of the run is
        // reached.
        if (e == maxPair && isLastHorz) {
          if (horzEdge->outIdx >= 0)
            AddLocalMaxPoly(horzEdge, maxPair, horzEdge->top);
          DeleteFromAEL(horzEdge);
          DeleteFromAEL(maxPair);
          return;
        }
        const IntPoint pt(e->curr.X, horzEdge->curr.Y);
        // The arguments are ordered so that the first is the one lying to the right after the
        // swap, as IntersectEdges expects.
        if (leftToRight)
          IntersectEdges(horzEdge, e, pt);
        else
          IntersectEdges(e, horzEdge, pt);
        // Read before the swap, which changes the links of e.
        tEdge* next = leftToRight ? e->nextInAEL : e->prevInAEL;
        SwapPositionsInAEL(horzEdge, e);
        e = next;
      }
      if (!horzEdge->nextInLML || !IsHorizontal(*horzEdge->nextInLML))
        break;
      UpdateEdgeIntoAEL(horzEdge);
      if (horzEdge->outIdx >= 0)
        AddOutPt(horzEdge, horzEdge->bot);
      direction();
    }
    // No edge was met while this one was output, so its span is recorded here instead, from the
    // last point added.
    if (horzEdge->outIdx >= 0 && !op1) {
      op1 = GetLastOutPt(horzEdge);
      GiveUpOnLevelJoins(horzEdge);
      AddGhostJoin(op1, horzEdge->top);
    }
    if (horzEdge->nextInLML) {
      if (horzEdge->outIdx >= 0) {
        // The end of the level edge must be added before the update moves horzEdge to the edge
        // above.
        AddOutPt(horzEdge, horzEdge->top);
        UpdateEdgeIntoAEL(horzEdge);
        const tEdge* prev = horzEdge->prevInAEL;
        const tEdge* next = horzEdge->nextInAEL;
        if (prev && prev->curr.X == horzEdge->bot.X && prev->curr.Y == horzEdge->bot.Y && prev->windDelta != 0 &&
            prev->outIdx >= 0 && prev->curr.Y > prev->top.Y && EdgeSlopesEqual(*horzEdge, *prev))
          throw tGiveUp();
        if (next && next->curr.X == horzEdge->bot.X && next->curr.Y == horzEdge->bot.Y && next->windDelta != 0 &&
            next->outIdx >= 0 && next->curr.Y > next->top.Y && EdgeSlopesEqual(*horzEdge, *next))
          throw tGiveUp();
      } else {
        UpdateEdgeIntoAEL(horzEdge);
      }
    } else {
      if (horzEdge->outIdx >= 0)
        AddOutPt(horzEdge, horzEdge->top);
      DeleteFromAEL(horzEdge);
    }
  }

  // Limits the spans of one height; a further one makes the sweep give up.
  static constexpr int kMostGhosts = 16;
  std::pair<cInt, cInt> m_ghosts[kMostGhosts];
  int m_ghostCount = 0;

  // Limits the crossings of one beam; BuildIntersectList gives up when another is needed.
  static constexpr size_t kMostNodes = 64;

  std::vector<tEdge> m_edges;
  std::vector<cInt> m_beams;
  // One per outline, as a second minimum in either makes AddPath give up.
  tLocalMinimum m_minima[2]{};
  int m_minimaCount = 0;
  int m_currentMinimum = 0;
  // Leftmost edge on the sweep line, null when the line crosses nothing.
  tEdge* m_active = nullptr;
  // Head of a list with two uses by turns: level edges waiting to be run, and a working copy of
  // the active list while crossings are sorted. It must be empty when one use gives way to the
  // other.
  tEdge* m_sorted = nullptr;
  // Owns the points of the ring; they are dropped all at once at the next run.
  std::vector<tOutPt> m_outPts;
  tOutPt* m_outStart = nullptr;
  int m_outRecs = 0;
  std::vector<tNode> m_nodes = std::vector<tNode>();
  // Points into m_nodes, so that sorting moves pointers and leaves the nodes in place.
  std::vector<tNode*> m_order;
};

} // namespace

// On false the caller still has no answer, and solution has been emptied. On true it holds one
// path, or none if the outlines share no area.
bool IntersectMonotoneOutlines(const ClipperLib::Path& subject, const ClipperLib::Path& clip,
                               ClipperLib::Paths& solution)
{
  // Kept from call to call, with its room: a check asks millions of times.
  static cMonotoneSweep sweep;
  return sweep.Run(subject, clip, solution);
}

// Boards for the orthogonal mover's tests, written in millimetres as a board file holds
// them, and the comparison of its results: wire ends as unordered pairs, a wire's
// segments as one course (read in either direction).
#pragma once

#include "../model/board_editing.h"

#include "checks/connectivitygraph.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/orthomover.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace OrthoMoverTest {

using BoardEditingTest::kMm;

inline QString Wire(double x1, double y1, double x2, double y2, int layer = 1, const char* extra = "")
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.2\" layer=\"%5\"%6/>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(layer)
      .arg(QLatin1String(extra));
}

inline QString Via(double x, double y)
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\"/>\n").arg(x).arg(y);
}

inline QString Ref(const char* element, const char* pad)
{
  return QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n")
      .arg(QLatin1String(element), QLatin1String(pad));
}

inline QString Signal(const QString& inside, const char* name = "N")
{
  return QStringLiteral("<signal name=\"%1\">\n").arg(QLatin1String(name)) + inside +
         QStringLiteral("</signal>\n");
}

// A polygon of the corners (in mm) on layer 1.
inline QString Polygon(const std::vector<std::pair<double, double>>& corners)
{
  QString text = QStringLiteral("<polygon width=\"0.254\" layer=\"1\">\n");
  for (const auto& [x, y] : corners)
    text += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(x).arg(y);
  return text + QStringLiteral("</polygon>\n");
}

inline int32_t Units(double mm)
{
  return int32_t(std::lround(mm * kMm));
}

inline tPoint P(double x, double y)
{
  return tPoint(Units(x), Units(y));
}

inline cTransformation Shift(double dx, double dy)
{
  cTransformation transformation;
  transformation.offsetX = Units(dx);
  transformation.offsetY = Units(dy);
  return transformation;
}

// The owner's wires in list order.
inline std::vector<oWire*> WiresOf(const oAny* owner)
{
  std::vector<oWire*> wires;
  const cObjectList* list = nullptr;
  if (const oSignal* signal = owner->ToSignal())
    list = &signal->GetChildren();
  else if (const oPolygon* polygon = owner->ToPolygon())
    list = &polygon->GetChildren();
  if (list)
    ForEachObject(*list, [&](oAny* child) {
      if (oWire* wire = child->ToWire())
        wires.push_back(wire);
    });
  return wires;
}

// The owner's wire between the two points (either way round), or null.
inline oWire* WireBetween(const oAny* owner, tPoint a, tPoint b)
{
  for (oWire* wire : WiresOf(owner))
    if ((wire->OneEnd() == a && wire->OtherEnd() == b) || (wire->OneEnd() == b && wire->OtherEnd() == a))
      return wire;
  return nullptr;
}

inline oPolygon* FirstPolygon(const oSignal* signal)
{
  oPolygon* found = nullptr;
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    if (!found)
      found = child->ToPolygon();
  });
  return found;
}

struct tMmSegment {
  double x1, y1, x2, y2;
};
using tCourse = std::vector<tMmSegment>;

inline std::string Describe(const std::vector<tOrthoSegment>& segments)
{
  std::ostringstream text;
  text << "[";
  for (const tOrthoSegment& s : segments)
    text << " (" << double(s.x1) / kMm << "," << double(s.y1) / kMm << ")-(" << double(s.x2) / kMm << ","
         << double(s.y2) / kMm << ")";
  text << " ]";
  return text.str();
}

inline bool SameEnds(const tOrthoSegment& segment, const tMmSegment& expected)
{
  const tPoint a = P(expected.x1, expected.y1), b = P(expected.x2, expected.y2);
  const tPoint s1(segment.x1, segment.y1), s2(segment.x2, segment.y2);
  return (s1 == a && s2 == b) || (s1 == b && s2 == a);
}

// Segment by segment, the course given or the same course the other way round.
inline ::testing::AssertionResult HasCourse(const tOrthoResultMap& result, const oAny* wire,
                                            const tCourse& expected)
{
  if (!wire)
    return ::testing::AssertionFailure() << "no such wire";
  const std::vector<tOrthoSegment>* segments = result.Find(const_cast<oAny*>(wire));
  if (!segments)
    return ::testing::AssertionFailure() << "the wire has no entry";
  const auto matches = [&](bool reversed) {
    if (segments->size() != expected.size())
      return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!SameEnds((*segments)[reversed ? expected.size() - 1 - i : i], expected[i]))
        return false;
    return true;
  };
  if (matches(false) || matches(true))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the course is " << Describe(*segments);
}

// Every wire of the owner's graph keeps its present course.
inline ::testing::AssertionResult KeepsPresentCourse(const tOrthoResultMap& result, const oWire* wire)
{
  return HasCourse(
      result, wire,
      {{double(wire->x1) / kMm, double(wire->y1) / kMm, double(wire->x2) / kMm, double(wire->y2) / kMm}});
}

// What a graph holds, edge by edge: ends, weight and the wires of its list, so that a
// step can be shown to leave the source graph as it found it.
inline std::vector<std::string> GraphSnapshot(const cConnectivityGraph& graph)
{
  std::vector<std::string> lines;
  for (const auto& edge : graph.GetAllEdges()) {
    std::ostringstream line;
    line << edge.from.x << "," << edge.from.y << "," << int(edge.from.layer) << "-" << edge.to.x << ","
         << edge.to.y << "," << int(edge.to.layer) << " w" << edge.weight << " list"
         << static_cast<const void*>(edge.data);
    if (edge.data)
      for (const oWire* wire : *edge.data)
        line << " " << static_cast<const void*>(wire);
    lines.push_back(line.str());
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

} // namespace OrthoMoverTest

// A stand-in quick-route engine for the tests, loaded by the program like the real one.
// It keeps the design of its last "openfile" (read with the tests' DSN reader), logs
// every script it runs to "<library>.log" and answers IsFinished false three times
// before true. Its result routes each from-to, net or selection as L-shaped paths from
// pin to pin (on the route_type layer, else the first pin's layer, with the net's width
// rule) and breaks out each component by a straight stub and a via per pin with the net's
// use_via padstack, the via placed clear of every pad and of the vias and stubs placed
// before it by the design's clearances (see Breakout). A file "<library>.next" replaces
// the next result by its text and is removed.
#include "routing/quickrouteengine.h"

#include "../dsn_reader.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

struct tCorner {
  double x = 0, y = 0;
};

// Copper in millimetres: what lies within `radius` of the outline, a polygon with three
// corners or more (inside included), else a line or a single point.
struct tShape {
  std::vector<tCorner> outline;
  double radius = 0;
};

struct tPin {
  double x = 0, y = 0;
  QByteArray layer;
  // The pad's copper on the board: its padstack's first shape, turned with the pin and
  // then mirrored and turned with its component.
  tShape copper;
};

struct tDesign {
  // "component\x01pin" to its place.
  QMap<QByteArray, tPin> pins;
  // Net to its pins, and pin to its net.
  QMap<QByteArray, QList<QByteArray>> nets;
  QMap<QByteArray, QByteArray> netOfPin;
  QList<QByteArray> layers;
  // Padstack to its first shape, around the pin's place.
  QMap<QByteArray, tShape> padstackShapes;
  // The largest clearance between copper of different nets, and the one between a via
  // and a pad of its own net, from the structure's rule.
  double clearance = 0;
  double sameNetClearance = 0;
};

QByteArray PinKey(const QByteArray& component, const QByteArray& pin)
{
  return component + '\x01' + pin;
}

QString LibraryPath()
{
  return qEnvironmentVariable(QuickRouteEngineVariable);
}

qint64 Units(double mm)
{
  return qint64(std::llround(mm * 320000));
}

QByteArray Number(double mm)
{
  return QByteArray::number(Units(mm));
}

// The quoted words of a line in order.
QList<QByteArray> QuotedWords(const QByteArray& text)
{
  QList<QByteArray> words;
  int i = 0;
  while ((i = text.indexOf('"', i)) >= 0) {
    const int end = text.indexOf('"', i + 1);
    if (end < 0)
      break;
    words << text.mid(i + 1, end - i - 1);
    i = end + 1;
  }
  return words;
}

// A padstack shape: (circle layer diameter [x y]), (rect layer x1 y1 x2 y2) or
// (polygon layer aperture x y ...).
std::optional<tShape> ShapeOf(const DsnReader::tNode& node)
{
  std::vector<double> numbers;
  for (size_t i = 2; i < node.items.size(); ++i)
    if (!node.items[i].list)
      numbers.push_back(node.items[i].text.toDouble());
  const QByteArray kind = node.Head();
  tShape shape;
  if (kind == "circle" && !numbers.empty()) {
    shape.outline = {{numbers.size() > 2 ? numbers[1] : 0, numbers.size() > 2 ? numbers[2] : 0}};
    shape.radius = numbers[0] / 2;
  } else if (kind == "rect" && numbers.size() >= 4) {
    shape.outline = {
      {numbers[0], numbers[1]}, {numbers[2], numbers[1]}, {numbers[2], numbers[3]}, {numbers[0], numbers[3]}};
  } else if (kind == "polygon" && numbers.size() >= 3) {
    shape.radius = numbers[0] / 2;
    for (size_t i = 1; i + 1 < numbers.size(); i += 2)
      shape.outline.push_back({numbers[i], numbers[i + 1]});
  } else {
    return std::nullopt;
  }
  return shape;
}

// The shape mirrored in x (when back), turned by the angle and moved by (x, y).
tShape Placed(const tShape& shape, double angle, bool back, double x, double y)
{
  const double c = std::cos(angle), s = std::sin(angle);
  tShape placed{{}, shape.radius};
  for (const tCorner& point : shape.outline) {
    const double mx = back ? -point.x : point.x;
    placed.outline.push_back({x + mx * c - point.y * s, y + mx * s + point.y * c});
  }
  return placed;
}

struct tEdge {
  double x1, y1, x2, y2;
};

// Distances in millimetres, 0 for touching or overlapping.
double SegmentPointDistance(const tEdge& s, double x, double y)
{
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((x - s.x1) * dx + (y - s.y1) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(s.x1 + t * dx - x, s.y1 + t * dy - y);
}

bool SegmentsCross(const tEdge& a, const tEdge& b)
{
  const auto side = [](const tEdge& line, double px, double py) {
    return (line.x2 - line.x1) * (py - line.y1) - (line.y2 - line.y1) * (px - line.x1);
  };
  const double d1 = side(a, b.x1, b.y1), d2 = side(a, b.x2, b.y2);
  const double d3 = side(b, a.x1, a.y1), d4 = side(b, a.x2, a.y2);
  return ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0));
}

double SegmentDistance(const tEdge& a, const tEdge& b)
{
  if (SegmentsCross(a, b))
    return 0;
  return std::min({SegmentPointDistance(a, b.x1, b.y1), SegmentPointDistance(a, b.x2, b.y2),
                   SegmentPointDistance(b, a.x1, a.y1), SegmentPointDistance(b, a.x2, a.y2)});
}

std::vector<tEdge> Edges(const tShape& shape)
{
  std::vector<tEdge> edges;
  const size_t n = shape.outline.size();
  if (n == 1)
    edges.push_back({shape.outline[0].x, shape.outline[0].y, shape.outline[0].x, shape.outline[0].y});
  for (size_t i = 0; n > 1 && i < (n == 2 ? 1 : n); ++i) {
    const tCorner& from = shape.outline[i];
    const tCorner& to = shape.outline[(i + 1) % n];
    edges.push_back({from.x, from.y, to.x, to.y});
  }
  return edges;
}

bool InsideOutline(const tShape& shape, double x, double y)
{
  const size_t n = shape.outline.size();
  bool inside = false;
  for (size_t i = 0, j = n - 1; n >= 3 && i < n; j = i++) {
    const tCorner& a = shape.outline[i];
    const tCorner& b = shape.outline[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// From the copper of the shape to a point and to a line.
double ShapeDistance(const tShape& shape, double x, double y)
{
  if (InsideOutline(shape, x, y))
    return 0;
  double nearest = 1e300;
  for (const tEdge& edge : Edges(shape))
    nearest = std::min(nearest, SegmentPointDistance(edge, x, y));
  return std::max(0.0, nearest - shape.radius);
}

double ShapeDistance(const tShape& shape, const tEdge& line)
{
  if (InsideOutline(shape, line.x1, line.y1) || InsideOutline(shape, line.x2, line.y2))
    return 0;
  double nearest = 1e300;
  for (const tEdge& edge : Edges(shape))
    nearest = std::min(nearest, SegmentDistance(edge, line));
  return std::max(0.0, nearest - shape.radius);
}

void ReadDesign(const QString& path, tDesign& design)
{
  design = tDesign();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return;
  DsnReader::tNode root;
  QString error;
  if (!DsnReader::Parse(file.readAll(), root, error))
    return;
  if (const DsnReader::tNode* structure = root.Child("structure"))
    for (const DsnReader::tNode* layer : structure->Children("layer"))
      if (layer->items.size() > 1)
        design.layers << layer->items[1].text;
  if (const DsnReader::tNode* structure = root.Child("structure"))
    if (const DsnReader::tNode* rule = structure->Child("rule"))
      for (const DsnReader::tNode* clearance : rule->Children("clearance")) {
        if (clearance->items.size() < 2)
          continue;
        const double value = clearance->items[1].text.toDouble();
        const DsnReader::tNode* type = clearance->Child("type");
        const QByteArray typeName = type && type->items.size() > 1 ? type->items[1].text : QByteArray();
        if (typeName.endsWith("_same_net")) {
          if (typeName == "smd_via_same_net")
            design.sameNetClearance = value;
        } else
          design.clearance = std::max(design.clearance, value);
      }
  if (design.sameNetClearance <= 0)
    design.sameNetClearance = design.clearance;
  // Padstack to the layer of its first shape.
  QMap<QByteArray, QByteArray> padstackLayers;
  QMap<QByteArray, QList<std::pair<QByteArray, tPin>>> images;
  if (const DsnReader::tNode* library = root.Child("library")) {
    for (const DsnReader::tNode* padstack : library->Children("padstack"))
      if (const DsnReader::tNode* shape = padstack->Child("shape"))
        if (padstack->items.size() > 1 && !shape->items.empty() && shape->items.size() > 1 &&
            shape->items[1].items.size() > 1) {
          padstackLayers[padstack->items[1].text] = shape->items[1].items[1].text;
          if (const std::optional<tShape> copper = ShapeOf(shape->items[1]))
            design.padstackShapes[padstack->items[1].text] = *copper;
        }
    for (const DsnReader::tNode* image : library->Children("image"))
      for (const DsnReader::tNode* pin : image->Children("pin")) {
        QList<QByteArray> atoms;
        double pinAngle = 0;
        for (size_t i = 1; i < pin->items.size(); ++i)
          if (!pin->items[i].list)
            atoms << pin->items[i].text;
          else if (pin->items[i].Head() == "rotate" && pin->items[i].items.size() > 1)
            pinAngle = pin->items[i].items[1].text.toDouble() * M_PI / 180;
        if (atoms.size() < 4)
          continue;
        tPin place;
        place.x = atoms[2].toDouble();
        place.y = atoms[3].toDouble();
        place.copper = Placed(design.padstackShapes.value(atoms[0]), pinAngle, false, place.x, place.y);
        place.layer = padstackLayers.value(atoms[0]);
        if (place.layer == "signal" && !design.layers.isEmpty())
          place.layer = design.layers.front();
        images[image->items[1].text] << std::make_pair(atoms[1], place);
      }
  }
  if (const DsnReader::tNode* placement = root.Child("placement"))
    for (const DsnReader::tNode* component : placement->Children("component"))
      for (const DsnReader::tNode* place : component->Children("place")) {
        if (place->items.size() < 6)
          continue;
        const double x = place->items[2].text.toDouble(), y = place->items[3].text.toDouble();
        const bool back = place->items[4].text == "back";
        const double angle = place->items[5].text.toDouble() * M_PI / 180;
        for (const auto& [name, offset] : images.value(component->items[1].text)) {
          tPin pin = offset;
          const double ox = back ? -offset.x : offset.x;
          pin.x = x + ox * std::cos(angle) - offset.y * std::sin(angle);
          pin.y = y + ox * std::sin(angle) + offset.y * std::cos(angle);
          pin.copper = Placed(offset.copper, angle, back, x, y);
          if (back && !design.layers.isEmpty() && pin.layer == design.layers.front())
            pin.layer = design.layers.back();
          design.pins[PinKey(place->items[1].text, name)] = pin;
        }
      }
  if (const DsnReader::tNode* network = root.Child("network"))
    for (const DsnReader::tNode* net : network->Children("net")) {
      const QByteArray name = net->items.size() > 1 ? net->items[1].text : QByteArray();
      if (const DsnReader::tNode* pins = net->Child("pins")) {
        QList<QByteArray> quoted;
        for (size_t i = 1; i < pins->items.size(); ++i)
          if (pins->items[i].quoted)
            quoted << pins->items[i].text;
        for (int i = 0; i + 1 < quoted.size(); i += 2) {
          const QByteArray key = PinKey(quoted[i], quoted[i + 1]);
          design.nets[name] << key;
          design.netOfPin[key] = name;
        }
      }
    }
}

class cFakeEngine final : public iQuickRouteEngine
{
public:
  void Reserved1() override {}
  void Reserved3() override {}
  int RunScript(const char16_t* path) override
  {
    pendingAnswers = 3;
    QFile script(QString::fromUtf16(path));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
      return 1;
    const QByteArray text = script.readAll();
    QFile log(LibraryPath() + QStringLiteral(".log"));
    if (log.open(QIODevice::Append))
      log.write(text);
    Execute(text);
    return 0;
  }
  bool IsFinished() override { return pendingAnswers-- <= 0; }
  int SetCallback(tQuickRouteCallback callback) override
  {
    this->callback = callback;
    return 0;
  }

private:
  void Execute(const QByteArray& text)
  {
    widths.clear();
    viaClearances.clear();
    vias.clear();
    routeLayer.clear();
    result.clear();
    order.clear();
    selectedPairs.clear();
    selectedNets.clear();
    for (const QByteArray& line : text.split('\n')) {
      if (line.startsWith("openfile "))
        ReadDesign(QString::fromLocal8Bit(line.mid(9)), design);
      else if (line.startsWith("rule net ") && line.contains("(width ")) {
        const QList<QByteArray> words = QuotedWords(line);
        const int at = line.indexOf("(width ") + 7;
        if (!words.isEmpty())
          widths[words[0]] = line.mid(at, line.indexOf(')', at) - at).toDouble();
      } else if (line.startsWith("rule net ") && line.contains("(type via_via)")) {
        const QList<QByteArray> words = QuotedWords(line);
        const int at = line.indexOf("(clearance ") + 11;
        if (!words.isEmpty() && at > 10)
          viaClearances[words[0]] = line.mid(at, line.indexOf(' ', at) - at).toDouble();
      } else if (line.startsWith("circuit net ")) {
        const QList<QByteArray> words = QuotedWords(line);
        if (words.size() >= 2)
          vias[words[0]] = words[1];
      } else if (line.startsWith("set route_type all off")) {
        routeLayer.clear();
      } else if (line.startsWith("set route_type ")) {
        const QList<QByteArray> words = QuotedWords(line);
        routeLayer = words.isEmpty() ? QByteArray() : words[0];
      } else if (line.startsWith("route fromto ")) {
        RoutePairs(QuotedWords(line));
      } else if (line.startsWith("route net ")) {
        const QList<QByteArray> words = QuotedWords(line);
        if (!words.isEmpty())
          RouteNet(words[0]);
      } else if (line.startsWith("select fromto ")) {
        selectedPairs = QuotedWords(line);
      } else if (line.startsWith("select net ")) {
        selectedNets = QuotedWords(line);
      } else if (line == "route") {
        RoutePairs(selectedPairs);
        for (const QByteArray& net : selectedNets)
          RouteNet(net);
      } else if (line.startsWith("breakout component ")) {
        const QList<QByteArray> words = QuotedWords(line);
        if (!words.isEmpty())
          Breakout(words[0], line.mid(line.lastIndexOf('"') + 1).simplified().split(' '));
      } else if (line.startsWith("nto_output ")) {
        WriteResult(QString::fromLocal8Bit(line.mid(11)));
      }
    }
  }

  void AddPath(const QByteArray& net, const tPin& from, const tPin& to)
  {
    const QByteArray layer = routeLayer.isEmpty() ? from.layer : routeLayer;
    const double width = widths.value(net, 0.2);
    result[net] += "  (wire (path \"" + layer + "\" " + Number(width) + " " + Number(from.x) + " " + Number(from.y) +
                   " " + Number(to.x) + " " + Number(from.y) + " " + Number(to.x) + " " + Number(to.y) + "))\n";
    if (!order.contains(net))
      order << net;
  }

  // Quoted words in pairs of component and pin, two pins to a connection.
  void RoutePairs(const QList<QByteArray>& words)
  {
    for (int i = 0; i + 3 < words.size(); i += 4) {
      const QByteArray from = PinKey(words[i], words[i + 1]), to = PinKey(words[i + 2], words[i + 3]);
      if (design.pins.contains(from) && design.pins.contains(to))
        AddPath(design.netOfPin.value(from), design.pins[from], design.pins[to]);
    }
  }

  void RouteNet(const QByteArray& net)
  {
    const QList<QByteArray> pins = design.nets.value(net);
    for (int i = 0; i + 1 < pins.size(); ++i)
      AddPath(net, design.pins.value(pins[i]), design.pins.value(pins[i + 1]));
  }

  struct tPlacedVia {
    double x, y, radius;
    QByteArray net;
  };
  struct tStub {
    tEdge line;
    double width;
  };

  // From the padstack the design lists, else from the outer diameter its name gives
  // ("...OD<diameter>..."), as the script may name a round via the design has in
  // another shape.
  double ViaRadius(const QByteArray& net) const
  {
    const QByteArray name = vias.value(net);
    const auto shape = design.padstackShapes.find(name);
    if (shape == design.padstackShapes.end() || shape->outline.empty()) {
      const int at = name.indexOf("OD");
      const int end = name.indexOf("ID", at);
      const double diameter = at >= 0 && end > at ? name.mid(at + 2, end - at - 2).toDouble() : 0;
      return diameter > 0 ? diameter / 2 : 0.2;
    }
    double x1 = 1e300, x2 = -1e300;
    for (const tCorner& point : shape->outline) {
      x1 = std::min(x1, point.x);
      x2 = std::max(x2, point.x);
    }
    return (x2 - x1) / 2 + shape->radius;
  }

  // Clear of copper: the via at the stub's end and the stub, against every pad (the
  // via against its own by the same-net clearance, all else by the clearance) and
  // against the vias and stubs of this breakout so far (vias apart by the larger of the
  // clearance and the via rules of both nets).
  bool BreakoutClear(const QByteArray& key, const QByteArray& net, const tStub& stub, double radius,
                     const QList<tPlacedVia>& placedVias, const QList<tStub>& stubs) const
  {
    const double x = stub.line.x2, y = stub.line.y2;
    const double half = stub.width / 2;
    for (auto pin = design.pins.begin(); pin != design.pins.end(); ++pin) {
      if (pin.key() == key) {
        if (ShapeDistance(pin->copper, x, y) - radius < design.sameNetClearance)
          return false;
        continue;
      }
      if (ShapeDistance(pin->copper, x, y) - radius < design.clearance ||
          ShapeDistance(pin->copper, stub.line) - half < design.clearance)
        return false;
    }
    for (const tPlacedVia& via : placedVias) {
      const double apart = std::max({design.clearance, viaClearances.value(net), viaClearances.value(via.net)});
      if (std::hypot(via.x - x, via.y - y) - radius - via.radius < apart ||
          SegmentPointDistance(stub.line, via.x, via.y) - half - via.radius < design.clearance)
        return false;
    }
    for (const tStub& other : stubs)
      if (SegmentPointDistance(other.line, x, y) - radius - other.width / 2 < design.clearance ||
          SegmentDistance(stub.line, other.line) - half - other.width / 2 < design.clearance)
        return false;
    return true;
  }

  // Each pin with a net gets a straight stub on its layer and a via at the stub's end.
  // The stub leaves the package outward (inward for IN, alternating by pin for OUT_IN),
  // along the axis on which the pin lies farther from the package's centre, or for a
  // butterfly diagonally towards the corner of the pin's quadrant. The via goes to the
  // first place along that way, in steps of 25 micrometres up to 5 mm, where it and the
  // stub are clear; a pin without such a place is left as it is.
  void Breakout(const QByteArray& component, const QList<QByteArray>& words)
  {
    const QByteArray prefix = component + '\x01';
    QList<QByteArray> keys;
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (auto it = design.pins.begin(); it != design.pins.end(); ++it)
      if (it.key().startsWith(prefix)) {
        keys << it.key();
        x1 = std::min(x1, it->x);
        y1 = std::min(y1, it->y);
        x2 = std::max(x2, it->x);
        y2 = std::max(y2, it->y);
      }
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const bool butterfly = words.contains("butterfly");
    const QByteArray direction = words.contains("IN") ? "IN" : words.contains("OUT_IN") ? "OUT_IN" : "OUT";
    QList<tPlacedVia> placedVias;
    QList<tStub> stubs;
    for (int index = 0; index < keys.size(); ++index) {
      const QByteArray net = design.netOfPin.value(keys[index]);
      if (net.isEmpty())
        continue;
      const tPin& pin = design.pins[keys[index]];
      const double dx = pin.x - cx, dy = pin.y - cy;
      double ux = 0, uy = 0;
      if (butterfly) {
        ux = (dx < 0 ? -1 : 1) / std::sqrt(2.0);
        uy = (dy < 0 ? -1 : 1) / std::sqrt(2.0);
      } else if (std::abs(dx) >= std::abs(dy)) {
        ux = dx < 0 ? -1 : 1;
      } else {
        uy = dy < 0 ? -1 : 1;
      }
      if (direction == "IN" || (direction == "OUT_IN" && index % 2 == 1)) {
        ux = -ux;
        uy = -uy;
      }
      const double radius = ViaRadius(net);
      const QByteArray layer = routeLayer.isEmpty() ? pin.layer : routeLayer;
      for (int step = 1; step <= 200; ++step) {
        const double along = step * 0.025;
        // On the engine's own grid, as the result writes it.
        const double x = Units(pin.x + along * ux) / 320000.0, y = Units(pin.y + along * uy) / 320000.0;
        const tStub stub{{pin.x, pin.y, x, y}, widths.value(net, 0.2)};
        if (!BreakoutClear(keys[index], net, stub, radius, placedVias, stubs))
          continue;
        result[net] += "  (wire (path \"" + layer + "\" " + Number(stub.width) + " " + Number(pin.x) + " " +
                       Number(pin.y) + " " + Number(x) + " " + Number(y) + "))\n";
        result[net] += "  (via \"" + vias.value(net, "Via$0.4") + "\" " + Number(x) + " " + Number(y) + ")\n";
        if (!order.contains(net))
          order << net;
        placedVias << tPlacedVia{x, y, radius, net};
        stubs << stub;
        break;
      }
    }
  }

  void WriteResult(const QString& path)
  {
    QByteArray text;
    QFile next(LibraryPath() + QStringLiteral(".next"));
    if (next.open(QIODevice::ReadOnly)) {
      text = next.readAll();
      next.close();
      next.remove();
    } else {
      for (const QByteArray& net : order)
        text += "(net \"" + net + "\"\n" + result.value(net) + ")\n";
    }
    order.clear();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(text);
  }

  tDesign design;
  QMap<QByteArray, double> widths;
  QMap<QByteArray, double> viaClearances;
  QMap<QByteArray, QByteArray> vias;
  QByteArray routeLayer;
  QMap<QByteArray, QByteArray> result;
  QList<QByteArray> order;
  QList<QByteArray> selectedPairs, selectedNets;
  int pendingAnswers = 0;
  tQuickRouteCallback callback = nullptr;
};

} // namespace

extern "C" {

Q_DECL_EXPORT iQuickRouteEngine* kelvo_qr_create()
{
  return new cFakeEngine();
}

Q_DECL_EXPORT void kelvo_qr_release(iQuickRouteEngine* engine)
{
  delete static_cast<cFakeEngine*>(engine);
}
}

// A stand-in quick-route engine for the tests, loaded by the program like the real one.
// It keeps the design of its last "openfile" (read with the tests' DSN reader), logs
// every script it runs to "<library>.log" and answers IsFinished false three times
// before true. Its result routes each from-to, net or selection as L-shaped paths from
// pin to pin (on the route_type layer, else the first pin's layer, with the net's width
// rule) and breaks out each component by a short wire and a via per pin with the net's
// use_via padstack. A file "<library>.next" replaces the next result by its text and is
// removed.
#include "routing/quickrouteengine.h"

#include "../dsn_reader.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cmath>

namespace {

struct tPin {
  double x = 0, y = 0;
  QByteArray layer;
};

struct tDesign {
  // "component\x01pin" to its place.
  QMap<QByteArray, tPin> pins;
  // Net to its pins, and pin to its net.
  QMap<QByteArray, QList<QByteArray>> nets;
  QMap<QByteArray, QByteArray> netOfPin;
  QList<QByteArray> layers;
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
  // Padstack to the layer of its first shape.
  QMap<QByteArray, QByteArray> padstackLayers;
  QMap<QByteArray, QList<std::pair<QByteArray, tPin>>> images;
  if (const DsnReader::tNode* library = root.Child("library")) {
    for (const DsnReader::tNode* padstack : library->Children("padstack"))
      if (const DsnReader::tNode* shape = padstack->Child("shape"))
        if (padstack->items.size() > 1 && !shape->items.empty() && shape->items.size() > 1 &&
            shape->items[1].items.size() > 1)
          padstackLayers[padstack->items[1].text] = shape->items[1].items[1].text;
    for (const DsnReader::tNode* image : library->Children("image"))
      for (const DsnReader::tNode* pin : image->Children("pin")) {
        QList<QByteArray> atoms;
        for (size_t i = 1; i < pin->items.size(); ++i)
          if (!pin->items[i].list)
            atoms << pin->items[i].text;
        if (atoms.size() < 4)
          continue;
        tPin place;
        place.x = atoms[2].toDouble();
        place.y = atoms[3].toDouble();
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
          Breakout(words[0]);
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

  void Breakout(const QByteArray& component)
  {
    for (auto it = design.pins.begin(); it != design.pins.end(); ++it) {
      if (!it.key().startsWith(component + '\x01'))
        continue;
      const QByteArray net = design.netOfPin.value(it.key());
      if (net.isEmpty())
        continue;
      const tPin& pin = it.value();
      const tPin end{pin.x + 0.5, pin.y + 0.5, pin.layer};
      AddPath(net, pin, end);
      result[net] += "  (via \"" + vias.value(net, "Via$0.4") + "\" " + Number(end.x) + " " + Number(end.y) + ")\n";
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

#include "seeded_board.h"

#include "model/o_drawin.h"
#include "settings.h"

#include <QStringList>

#include <cstdlib>
#include <random>
#include <vector>

namespace SeededBoard {

// Lengths in tenths of a millimetre, written as the design files write millimetres.
QString Mm(int tenths)
{
  const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
  const int magnitude = std::abs(tenths);
  return magnitude % 10 ? sign + QStringLiteral("%1.%2").arg(magnitude / 10).arg(magnitude % 10)
                        : sign + QString::number(magnitude / 10);
}

struct cPackage {
  const char* name;
  // Contact positions relative to the origin, in tenths of a millimetre.
  std::vector<std::pair<int, int>> contacts;
  bool smd;
};

std::vector<cPackage> Packages()
{
  std::vector<cPackage> packages = {{"R0805", {{-10, 0}, {10, 0}}, true}, {"SOIC8", {}, true}, {"DIP8", {}, false}};
  for (int i = 0; i < 4; ++i) {
    packages[1].contacts.push_back({-19 + 13 * i, -27});
    packages[2].contacts.push_back({-38 + 25 * i, -38});
  }
  for (int i = 3; i >= 0; --i) {
    packages[1].contacts.push_back({-19 + 13 * i, 27});
    packages[2].contacts.push_back({-38 + 25 * i, 38});
  }
  return packages;
}

QString LibraryText(const std::vector<cPackage>& packages)
{
  QString text = QStringLiteral("<libraries>\n<library name=\"seed\">\n<packages>\n");
  for (const cPackage& package : packages) {
    text += QStringLiteral("<package name=\"%1\">\n").arg(QLatin1String(package.name));
    int number = 1;
    for (const auto& [x, y] : package.contacts) {
      if (package.smd)
        text += QStringLiteral("<smd name=\"%1\" x=\"%2\" y=\"%3\" dx=\"0.6\" dy=\"1.2\" layer=\"1\"/>\n")
                  .arg(number)
                  .arg(Mm(x), Mm(y));
      else
        text += QStringLiteral("<pad name=\"%1\" x=\"%2\" y=\"%3\" drill=\"0.8\"/>\n").arg(number).arg(Mm(x), Mm(y));
      ++number;
    }
    text += QStringLiteral("<wire x1=\"-2\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.1524\" layer=\"21\"/>\n");
    text += QStringLiteral("</package>\n");
  }
  return text + QStringLiteral("</packages>\n</library>\n</libraries>\n");
}

struct cPlaced {
  QString name;
  int package;
  int x;
  int y;
};

// Hands the contacts no signal took to GND, VCC and VDD in turn, up to 400 each, and
// routes about two thirds of the steps between consecutive contacts of each, on either
// copper layer, some with a via at the step's end.
void AddSupplySignals(QString& signalText, const std::vector<cPlaced>& placed, const std::vector<cPackage>& packages,
                      std::vector<std::vector<bool>>& used, std::mt19937& random)
{
  const auto pick = [&random](int count) { return int(random() % uint32_t(count)); };
  std::vector<QString> texts(3);
  std::vector<std::vector<std::pair<int, int>>> points(3);
  int next = 0;
  for (size_t element = 0; element < placed.size(); ++element)
    for (size_t contact = 0; contact < used[element].size(); ++contact) {
      if (used[element][contact] || points[size_t(next)].size() >= 400)
        continue;
      used[element][contact] = true;
      const auto& offset = packages[size_t(placed[element].package)].contacts[contact];
      points[size_t(next)].push_back({placed[element].x + offset.first, placed[element].y + offset.second});
      texts[size_t(next)] +=
        QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(placed[element].name).arg(contact + 1);
      next = (next + 1) % 3;
    }
  for (size_t s = 0; s < 3; ++s)
    for (size_t p = 1; p < points[s].size(); ++p) {
      if (pick(3) == 0)
        continue;
      texts[s] += QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.254\" layer=\"%5\"/>\n")
                    .arg(Mm(points[s][p - 1].first), Mm(points[s][p - 1].second), Mm(points[s][p].first),
                         Mm(points[s][p].second))
                    .arg(pick(2) ? 1 : 16);
      if (pick(4) == 0)
        texts[s] += QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\"/>\n")
                      .arg(Mm(points[s][p].first), Mm(points[s][p].second));
    }
  // GND comes first and already has its pours; its share goes in before its end.
  const int groundEnd = signalText.indexOf(QLatin1String("</signal>\n"));
  signalText.insert(groundEnd, texts[0]);
  signalText += QStringLiteral("<signal name=\"VCC\">\n") + texts[1] + QStringLiteral("</signal>\n");
  signalText += QStringLiteral("<signal name=\"VDD\">\n") + texts[2] + QStringLiteral("</signal>\n");
}

}  // namespace SeededBoard

QString MakeSeededBoardText(uint32_t seed, int elementCount, int pourCount, bool supplies)
{
  using namespace SeededBoard;
  std::mt19937 random(seed);
  const auto pick = [&random](int count) { return int(random() % uint32_t(count)); };
  const std::vector<cPackage> packages = Packages();

  std::vector<cPlaced> placed;
  const int columns = 50;
  QString elements = QStringLiteral("<elements>\n");
  for (int i = 0; i < elementCount; ++i) {
    const int package = pick(int(packages.size()));
    const cPlaced element{QStringLiteral("E%1").arg(i + 1), package, 100 + (i % columns) * 120,
                          100 + (i / columns) * 120};
    placed.push_back(element);
    elements += QStringLiteral("<element name=\"%1\" library=\"seed\" package=\"%2\" value=\"V%3\" x=\"%4\" "
                               "y=\"%5\" smashed=\"yes\"/>\n")
                  .arg(element.name, QLatin1String(packages[size_t(package)].name))
                  .arg(pick(1000))
                  .arg(Mm(element.x), Mm(element.y));
  }
  elements += QStringLiteral("</elements>\n");

  // Each contact joins at most one signal.
  std::vector<std::vector<bool>> used(placed.size());
  for (size_t i = 0; i < placed.size(); ++i)
    used[i].assign(packages[size_t(placed[i].package)].contacts.size(), false);
  QString signalText = QStringLiteral("<signals>\n");
  const int width = columns * 120 + 200;
  const int height = (elementCount / columns + 1) * 120 + 200;
  for (int n = 0; n < elementCount; ++n) {
    const bool ground = n == 0;
    signalText += ground ? QStringLiteral("<signal name=\"GND\">\n") : QStringLiteral("<signal name=\"S%1\">\n").arg(n);
    std::vector<std::pair<int, int>> points;
    const int contacts = 2 + pick(3);
    for (int c = 0; c < contacts; ++c) {
      const size_t element = size_t(pick(int(placed.size())));
      const int contact = pick(int(used[element].size()));
      if (used[element][size_t(contact)])
        continue;
      used[element][size_t(contact)] = true;
      const auto& offset = packages[size_t(placed[element].package)].contacts[size_t(contact)];
      points.push_back({placed[element].x + offset.first, placed[element].y + offset.second});
      signalText += QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(placed[element].name).arg(contact + 1);
    }
    for (size_t p = 1; p < points.size(); ++p) {
      const int layer = pick(2) ? 1 : 16;
      signalText += QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.254\" layer=\"%5\"/>\n")
                      .arg(Mm(points[p - 1].first), Mm(points[p - 1].second), Mm(points[p].first), Mm(points[p].second))
                      .arg(layer);
      if (pick(4) == 0)
        signalText += QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\"/>\n")
                        .arg(Mm(points[p].first), Mm(points[p].second));
    }
    if (ground)
      for (int pour = 0; pour < pourCount; ++pour) {
        const int x = pick(width / 2), y = pick(height / 2);
        // Rank 1 is the default, which the writer leaves out.
        const int rank = 1 + pour % 6;
        signalText += QStringLiteral("<polygon width=\"0.254\" layer=\"%1\"%2>\n")
                        .arg(pour % 2 ? 16 : 1)
                        .arg(rank == 1 ? QString() : QStringLiteral(" rank=\"%1\"").arg(rank));
        for (const auto& [vx, vy] : {std::pair<int, int>{x, y}, {x + width / 2, y}, {x + width / 2, y + height / 2},
                                     {x, y + height / 2}})
          signalText += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(Mm(vx), Mm(vy));
        signalText += QStringLiteral("</polygon>\n");
      }
    signalText += QStringLiteral("</signal>\n");
  }
  if (supplies)
    AddSupplySignals(signalText, placed, packages, used, random);
  signalText += QStringLiteral("</signals>\n");

  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("seeded"), emBoard);
  QString text = drawing.WriteString();
  text.replace(QLatin1String("<libraries>\n</libraries>\n"), LibraryText(packages));
  text.replace(QLatin1String("<elements>\n</elements>\n"), elements);
  text.replace(QLatin1String("<signals>\n</signals>\n"), signalText);
  return text;
}

uint64_t HashText(const QString& text)
{
  uint64_t hash = 1469598103934665603ull;
  for (const char byte : text.toUtf8()) {
    hash ^= uint8_t(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

/*
 * Writes a complete board file as text, piece by piece: the ball and test point packages, the
 * signals, the test points, the outline, the design rules and the routing pass, joined at the end.
 * One seeded generator serves both the order of the balls and the choices made for them, so an
 * added, removed or moved draw changes the boards that existing seeds give. The number of signals
 * made decides how many test points are placed, which is why the signals come first.
 */
#include "bga_board.h"
#include "seeded_board.h"

#include "autorouter/arparams.h"

#include <QStringList>

#include <random>
#include <vector>

namespace {

// Turns zero-based indices into names counted from one. The package and the signals' contact
// references both use it, so their names agree.
QString BgaBallName(int row, int column)
{
  return QStringLiteral("R%1C%2").arg(row + 1).arg(column + 1);
}

} // namespace

QString MakeBgaBoardText(const tBgaBoardShape& shape)
{
  const int n = shape.size;
  std::mt19937 random(shape.seed);
  const auto chance = [&random](int percent) { return int(random() % 100u) < percent; };

  QString package = QStringLiteral("<package name=\"BGA\">\n");
  // Puts the package origin in the middle of the field: with 10 balls a side half is 4.5, and the
  // centres run from -4.5 to 4.5.
  const double half = (n - 1) / 2.0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      package +=
          QStringLiteral(
              "<smd name=\"%1\" x=\"%2\" y=\"%3\" dx=\"0.5\" dy=\"0.5\" layer=\"%4\" roundness=\"100\"/>\n")
              .arg(BgaBallName(r, c))
              .arg(c - half)
              .arg(r - half)
              .arg(shape.splitLayers && r % 2 == 1 ? 16 : 1);
  package +=
      QStringLiteral("</package>\n<package name=\"TP\">\n"
                     "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"0.6\" dy=\"0.6\" layer=\"1\"/>\n</package>\n");

  // Signals in a seeded order of the balls; a signal may take up to two free lattice
  // neighbours of its first ball.
  std::vector<int> order(size_t(n * n));
  for (int i = 0; i < n * n; ++i)
    order[size_t(i)] = i;
  std::shuffle(order.begin(), order.end(), random);
  std::vector<bool> taken(size_t(n * n), false);
  QString signalText;
  int made = 0;
  for (int ball : order) {
    if (taken[size_t(ball)])
      continue;
    // Marked before the chance of staying unconnected is drawn, so that a ball left out here isn't
    // picked up later as another signal's neighbour.
    taken[size_t(ball)] = true;
    if (chance(5))
      continue;
    // The index counts row by row: with n = 10, ball 37 is row 3, column 7, named "R4C8".
    QStringList balls{BgaBallName(ball / n, ball % n)};
    if (chance(15)) {
      const int wanted = 1 + int(random() % 2u);
      // The list already holds the first ball, so the loops end at wanted + 1 balls. With wanted =
      // 2 that is three, or fewer if the free neighbours run out.
      for (int dr = -1; dr <= 1 && balls.size() <= wanted; ++dr)
        for (int dc = -1; dc <= 1 && balls.size() <= wanted; ++dc) {
          const int r = ball / n + dr, c = ball % n + dc;
          // The bounds are tested before taken is indexed; a ball at the edge has neighbours
          // outside the lattice.
          if ((dr == 0 && dc == 0) || r < 0 || c < 0 || r >= n || c >= n || taken[size_t(r * n + c)])
            continue;
          taken[size_t(r * n + c)] = true;
          balls << BgaBallName(r, c);
        }
    }
    // Counted here and not per ball, so the numbers have no gaps and signal S5 leads to test point
    // T5.
    signalText += QStringLiteral("<signal name=\"S%1\">\n").arg(++made);
    for (const QString& name : balls)
      signalText += QStringLiteral("<contactref element=\"U1\" pad=\"%1\"/>\n").arg(name);
    // Each signal leads on to a test point of its own away from the field.
    signalText += QStringLiteral("<contactref element=\"T%1\" pad=\"1\"/>\n</signal>\n").arg(made);
  }

  // The test points on a square ring 6 mm outside the field, about a millimetre apart.
  const double side = n + 20.0;
  // For n = 10 the board is 30 mm wide and the ring 22 mm, starting at 4 and ending at 26, with
  // the ball centres between 10.5 and 19.5.
  const double ring = n + 12.0;
  const double ringStart = (side - ring) / 2;
  QString testPoints;
  // Rounded up, so that t / perSide stays within 0 to 3: 90 signals give 23 a side, the last side
  // getting 21. With no signals it is 0, but then the loop doesn't run.
  const int perSide = (made + 3) / 4;
  for (int t = 0; t < made; ++t) {
    // Evenly along each side, the corners left free.
    const int edge = t / perSide;
    // With 23 points a side, the steps are 1/24 to 23/24 of the ring's length, so neither end is
    // reached.
    const double d = ring * ((t % perSide) + 1) / (perSide + 1);
    // The sides follow one another round the ring: bottom to the right, right upwards, top to the
    // left, left downwards.
    const double x = edge == 0 ? d : edge == 1 ? ring : edge == 2 ? ring - d : 0;
    const double y = edge == 0 ? 0 : edge == 1 ? d : edge == 2 ? ring : ring - d;
    testPoints += QStringLiteral(
                      "<element name=\"T%1\" library=\"bga\" package=\"TP\" value=\"\" x=\"%2\" y=\"%3\"/>\n")
                      .arg(t + 1)
                      .arg(ringStart + x)
                      .arg(ringStart + y);
  }

  QString outline;
  // The first corner is repeated at the end, so the fourth wire closes the outline.
  const double corners[][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    outline += QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0\" layer=\"20\"/>\n")
                   .arg(corners[i][0])
                   .arg(corners[i][1])
                   .arg(corners[i + 1][0])
                   .arg(corners[i + 1][1]);

  QString rules;
  const auto rule = [&rules](const char* name, const char* value) {
    rules +=
        QStringLiteral("<param name=\"%1\" value=\"%2\"/>\n").arg(QLatin1String(name), QLatin1String(value));
  };
  rule("layerSetup", "(1*2*15*16)");
  // Balls 0.5 mm wide at 1 mm pitch leave a gap of 0.5 mm; a 0.1 mm wire with 0.1 mm clear on both
  // sides takes 0.3 mm of it.
  for (const char* name : {"mdWireWire", "mdWirePad", "mdWireVia", "mdPadPad", "mdPadVia", "mdViaVia",
                           "mdSmdPad", "mdSmdVia", "mdSmdSmd"})
    rule(name, "0.1mm");
  rule("mdCopperDimension", "0.3mm");
  rule("msWidth", "0.1mm");
  rule("msDrill", "0.2mm");
  rule("rlMinViaOuter", "0.1mm");
  rule("rlMinViaInner", "0.1mm");

  // Every copper layer of the setup is routed, unless the top is left out.
  cArParams passes;
  passes.InitPasses(false);
  for (int layer : {1, 2, 15, 16})
    passes.Passes()[0].PrefDir[layer - 1] = ardAutomatic;
  // Must follow the loop, which sets the top layer to automatic as well.
  if (!shape.topRouted)
    passes.Passes()[0].PrefDir[0] = ardNotRouted;

  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
             "<kelvo version=\"9.6.2\">\n<drawing>\n"
             "<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
             "display=\"no\" altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n") +
         FourSignalLayerLines() + QStringLiteral("</layers>\n<board>\n<plain>\n") + outline +
         QStringLiteral("</plain>\n<libraries>\n<library name=\"bga\">\n<packages>\n") + package +
         QStringLiteral("</packages>\n</library>\n</libraries>\n<designrules name=\"bga\">\n") + rules +
         QStringLiteral("</designrules>\n<autorouter>\n") + passes.XmlText() +
         QStringLiteral("</autorouter>\n<elements>\n") +
         QStringLiteral(
             "<element name=\"U1\" library=\"bga\" package=\"BGA\" value=\"\" x=\"%1\" y=\"%1\"/>\n")
             .arg(side / 2) +
         testPoints + QStringLiteral("</elements>\n<signals>\n") + signalText +
         QStringLiteral("</signals>\n</board>\n</drawing>\n</kelvo>\n");
}

int CountBgaBoardSignals(const QString& boardText)
{
  // Counts opening tags in the text; the enclosing signals tag has no name and isn't counted.
  return boardText.count(QStringLiteral("<signal name="));
}

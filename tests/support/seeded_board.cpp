/*
 * Composes board design files as XML text, by random choice from a seed or on a plain grid, and
 * adds small helpers for hashing, timing and token counting. Each board maker builds its library,
 * element and signal sections as strings, has a new oDrawing write an empty board, and swaps the
 * sections into that text. Elements come before signals, because wires and vias are computed from
 * the placed origins plus the contact offsets of the packages. In the seeded makers one random
 * sequence feeds the choices, so an added or dropped draw changes what is drawn after it.
 */
#include "seeded_board.h"

#include "model/o_drawin.h"
#include "settings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace SeededBoard {

// Lengths in tenths of a millimetre, written as the design files write millimetres.
QString Mm(int tenths)
{
  // The sign is split off because integer division drops it for small values: -5 / 10 is 0, yet
  // the result has to be -0.5. Whole millimetres get no decimals, so 120 becomes 12 and -19
  // becomes -1.9.
  const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
  const int magnitude = std::abs(tenths);
  return magnitude % 10 ? sign + QStringLiteral("%1.%2").arg(magnitude / 10).arg(magnitude % 10)
                        : sign + QString::number(magnitude / 10);
}

// A contact's place in the vector fixes its pad name: index 0 is pad 1. LibraryText and the code
// that writes contact references both count this way, so reordering contacts moves the ends of the
// wires.
struct cPackage {
  const char* name;
  // Contact positions relative to the origin, in tenths of a millimetre.
  std::vector<std::pair<int, int>> contacts;
  // Chosen for the whole package: true writes surface contacts on layer 1, false writes drilled
  // pads.
  bool smd;
};

// The loops below fill the packages by index, 1 for SOIC8 and 2 for DIP8, so the order of the list
// must stay. It also decides which package a random number selects.
std::vector<cPackage> Packages()
{
  std::vector<cPackage> packages = {
      {"R0805", {{-10, 0}, {10, 0}}, true}, {"SOIC8", {}, true}, {"DIP8", {}, false}};
  // Pads 1 to 4 run left to right along the lower row: x is -1.9, -0.6, 0.7 and 2.0 mm for SOIC8.
  for (int i = 0; i < 4; ++i) {
    packages[1].contacts.push_back({-19 + 13 * i, -27});
    packages[2].contacts.push_back({-38 + 25 * i, -38});
  }
  // Counting down puts pads 5 to 8 right to left along the upper row, so the numbers run
  // counterclockwise around the package and pad 8 lies above pad 1.
  for (int i = 3; i >= 0; --i) {
    packages[1].contacts.push_back({-19 + 13 * i, 27});
    packages[2].contacts.push_back({-38 + 25 * i, 38});
  }
  return packages;
}

// Writes one library named seed, the name the element lines refer to. extraPackages is finished
// XML and goes in after the generated packages; vectorNames adds a name text to the generated ones
// only.
QString LibraryText(const std::vector<cPackage>& packages, bool vectorNames, const QString& extraPackages)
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
        text += QStringLiteral("<pad name=\"%1\" x=\"%2\" y=\"%3\" drill=\"0.8\"/>\n")
                    .arg(number)
                    .arg(Mm(x), Mm(y));
      ++number;
    }
    text += QStringLiteral("<wire x1=\"-2\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.1524\" layer=\"21\"/>\n");
    if (vectorNames)
      text += QStringLiteral(
          "<text x=\"-2\" y=\"4.5\" size=\"1\" layer=\"25\" font=\"vector\">&gt;NAME</text>\n");
    text += QStringLiteral("</package>\n");
  }
  return text + extraPackages + QStringLiteral("</packages>\n</library>\n</libraries>\n");
}

// An element on the board. Its origin is in tenths of a millimetre, and as no rotation is written,
// a contact's board position is simply this origin plus the package's offset.
struct cPlaced {
  QString name;
  // Index into the package list, which must be the same list that was used for placing.
  int package;
  int x;
  int y;
};

// Places the elements row by row on a 12 mm pitch, each with a package drawn from the
// random sequence, then the number valueOf gives it (which may draw as well), and
// returns the <elements> section.
QString PlaceElements(int elementCount, int columns, const std::vector<cPackage>& packages,
                      const std::function<int(int)>& pick, const std::function<int(int)>& valueOf,
                      std::vector<cPlaced>& placed)
{
  QString elements = QStringLiteral("<elements>\n");
  for (int i = 0; i < elementCount; ++i) {
    // Drawn before valueOf is called further down; swapping the two would change the board a seed
    // gives.
    const int package = pick(int(packages.size()));
    // With 50 columns, i = 53 is E54 in column 3 of row 1: x = 100 + 3 * 120 = 460 and y = 220,
    // that is 46 mm and 22 mm.
    const cPlaced element{QStringLiteral("E%1").arg(i + 1), package, 100 + (i % columns) * 120,
                          100 + (i / columns) * 120};
    placed.push_back(element);
    elements += QStringLiteral("<element name=\"%1\" library=\"seed\" package=\"%2\" value=\"V%3\" x=\"%4\" "
                               "y=\"%5\" smashed=\"yes\"/>\n")
                    .arg(element.name, QLatin1String(packages[size_t(package)].name))
                    .arg(valueOf(i))
                    .arg(Mm(element.x), Mm(element.y));
  }
  return elements + QStringLiteral("</elements>\n");
}

// Hands the contacts no signal took to GND, VCC and VDD in turn, up to 400 each, and
// routes about two thirds of the steps between consecutive contacts of each, on either
// copper layer, some with a via at the step's end.
void AddSupplySignals(QString& signalText, const std::vector<cPlaced>& placed,
                      const std::vector<cPackage>& packages, std::vector<std::vector<bool>>& used,
                      std::mt19937& random)
{
  const auto pick = [&random](int count) { return int(random() % uint32_t(count)); };
  std::vector<QString> texts(3);
  std::vector<std::vector<std::pair<int, int>>> points(3);
  int next = 0;
  for (size_t element = 0; element < placed.size(); ++element)
    for (size_t contact = 0; contact < used[element].size(); ++contact) {
      // The turn moves on only when a contact is handed out, so the three lists fill in step. When
      // the next one holds 400, the others do too, and nothing is taken after 1,200 contacts.
      if (used[element][contact] || points[size_t(next)].size() >= 400)
        continue;
      used[element][contact] = true;
      // The position is kept beside the reference text, because the wires written below must end
      // exactly on the contacts.
      const auto& offset = packages[size_t(placed[element].package)].contacts[contact];
      points[size_t(next)].push_back({placed[element].x + offset.first, placed[element].y + offset.second});
      texts[size_t(next)] += QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n")
                                 .arg(placed[element].name)
                                 .arg(contact + 1);
      next = (next + 1) % 3;
    }
  for (size_t s = 0; s < 3; ++s)
    for (size_t p = 1; p < points[s].size(); ++p) {
      // A skipped step gets neither wire nor via, which leaves that connection open on the board.
      // It also makes no further draws, so the later choices depend on it.
      if (pick(3) == 0)
        continue;
      texts[s] +=
          QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.254\" layer=\"%5\"/>\n")
              .arg(Mm(points[s][p - 1].first), Mm(points[s][p - 1].second), Mm(points[s][p].first),
                   Mm(points[s][p].second))
              .arg(pick(2) ? 1 : 16);
      if (pick(4) == 0)
        texts[s] += QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\"/>\n")
                        .arg(Mm(points[s][p].first), Mm(points[s][p].second));
    }
  // GND comes first and already has its pours; its share goes in before its end.
  const int groundEnd = signalText.indexOf(QLatin1String("</signal>\n"));
  // The first end tag found belongs to GND only because the caller writes that signal before the
  // others. VCC and VDD are new signals and are simply appended, so the signals section must still
  // be open here.
  signalText.insert(groundEnd, texts[0]);
  signalText += QStringLiteral("<signal name=\"VCC\">\n") + texts[1] + QStringLiteral("</signal>\n");
  signalText += QStringLiteral("<signal name=\"VDD\">\n") + texts[2] + QStringLiteral("</signal>\n");
}

// What the design rule check's record adds: a vector-font name in every package, an
// outline around everything, and below the elements one fault of each kind the check
// finds, with the rule switches that some of them need.
struct cDrcExtras {
  // Goes to LibraryText as its extra packages. The elements below refer to the package defined
  // here, so the two have to be put into the board together.
  QString packages;
  QString plain;
  QString elements;
  QString signalList;
};

QString Number(double mm)
{
  // Fixed notation with six decimals keep two outline ends in DrcExtras apart: 150 and 150.000003
  // mm. The default of six significant digits would write both as 150.
  return QString::number(mm, 'f', 6);
}

// Takes millimetres, unlike Mm, which takes tenths. extra is pasted in as raw attributes directly
// after the layer, so it has to begin with a space.
QString Wire(double x1, double y1, double x2, double y2, int layer, double width,
             const QString& extra = QString())
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"%5\" layer=\"%6\"%7/>\n")
      .arg(Number(x1), Number(y1), Number(x2), Number(y2), Number(width))
      .arg(layer)
      .arg(extra);
}

QString Signal(const QString& name, const QString& body)
{
  return QStringLiteral("<signal name=\"%1\">\n%2</signal>\n").arg(name, body);
}

// Vertices are written in the order given and the first is not repeated at the end. The order
// alone decides whether the outline crosses itself.
QString Polygon(const std::vector<std::pair<double, double>>& points, int layer,
                const QString& extra = QString())
{
  QString text = QStringLiteral("<polygon width=\"0.2\" layer=\"%1\"%2>\n").arg(layer).arg(extra);
  for (const auto& [x, y] : points)
    text += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(Number(x), Number(y));
  return text + QStringLiteral("</polygon>\n");
}

// extent names the first and last layer the via joins, such as 1-16 for a through via; drill is in
// millimetres.
QString Via(double x, double y, const QString& extent, double drill)
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"%3\" drill=\"%4\"/>\n")
      .arg(Number(x), Number(y), extent, Number(drill));
}

// right and top are the outline's far edges in millimetres, while the caller counts in tenths and
// divides first. The outline's left edge is at 0 and its lower edge at -60, which encloses the
// columns of faults below the elements.
cDrcExtras DrcExtras(double right, double top)
{
  cDrcExtras extras;
  // Below the elements: each fault in its own column, 15 mm apart.
  const double y = -30;
  // next() changes this variable by reference, so whatever is written after a call lands in the
  // new column. Ten calls take it from 10 to 160, well inside the width of at least 620 mm that
  // the caller passes.
  double x = 10;
  const auto next = [&x] { return x += 15; };
  // The outline.
  const double bottom = -60;
  // Four wires of zero width, each starting where the one before ends, so the outline is closed.
  extras.plain += Wire(0, bottom, right, bottom, 20, 0) + Wire(right, bottom, right, top, 20, 0) +
                  Wire(right, top, 0, top, 20, 0) + Wire(0, top, 0, bottom, 20, 0);
  // Clearance, overlap, a track crossing an arc twice.
  extras.signalList += Signal(QStringLiteral("DRC_A"), Wire(x, y, x + 10, y, 1, 0.2)) +
                       Signal(QStringLiteral("DRC_B"), Wire(x, y + 0.3, x + 10, y + 0.3, 1, 0.2));
  next();
  // The two tracks belong to different signals on the same layer and cross at the middle of the
  // first, 5 mm along it.
  extras.signalList += Signal(QStringLiteral("DRC_C"), Wire(x, y, x + 10, y, 1, 0.2)) +
                       Signal(QStringLiteral("DRC_D"), Wire(x + 5, y - 5, x + 5, y + 5, 1, 0.2));
  next();
  // The arc is a half circle of radius 5 around (x + 5, y). The straight track runs 3 mm above its
  // centre and so meets it 4 mm to either side, at x + 1 and x + 9.
  extras.signalList +=
      Signal(QStringLiteral("DRC_E"), Wire(x - 1, y + 3, x + 11, y + 3, 1, 0.2)) +
      Signal(QStringLiteral("DRC_F"), Wire(x, y, x + 10, y, 1, 0.2, QStringLiteral(" curve=\"-180\"")));
  next();
  // Copper near the outline, in a restrict area, polygons of one rank, a bowtie polygon.
  extras.signalList += Signal(QStringLiteral("DRC_G"), Wire(x, bottom + 0.5, x + 6, bottom + 0.5, 1, 0.2));
  // The restrict area is 2 mm square and centred on the track that follows, which passes through
  // its middle.
  extras.plain += QStringLiteral("<rectangle x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" layer=\"41\"/>\n")
                      .arg(Number(x + 4), Number(y - 1), Number(x + 6), Number(y + 1));
  extras.signalList += Signal(QStringLiteral("DRC_H"), Wire(x, y, x + 10, y, 1, 0.2));
  next();
  // The squares' edges are 0.3 mm apart. Each outline is 0.2 mm wide and takes 0.1 mm from the gap
  // on its side, which leaves 0.1 mm between the coppers. Neither polygon names a rank, so both
  // have the default one.
  extras.signalList +=
      Signal(QStringLiteral("DRC_I"), Polygon({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}}, 1)) +
      Signal(QStringLiteral("DRC_J"),
             Polygon({{x + 4.3, y}, {x + 8.3, y}, {x + 8.3, y + 4}, {x + 4.3, y + 4}}, 1));
  next();
  // The vertex order makes the bowtie: the first and third edges are the two diagonals of the
  // square and cross at (x + 2, y + 2).
  extras.signalList +=
      Signal(QStringLiteral("DRC_K"), Polygon({{x, y}, {x + 4, y + 4}, {x + 4, y}, {x, y + 4}}, 1));
  next();
  // A package with an SMD, a keepout and a copper polygon of its own.
  extras.packages +=
      QStringLiteral("<package name=\"DRCFAULT\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" "
                     "layer=\"1\"/>\n<rectangle x1=\"-1\" y1=\"-1\" x2=\"1\" y2=\"1\" layer=\"39\"/>\n") +
      Polygon({{-0.5, 2}, {0.5, 2}, {0.5, 3}, {-0.5, 3}}, 1) + QStringLiteral("</package>\n");
  const auto element = [](const QString& name, double ex, double ey) {
    return QStringLiteral(
               "<element name=\"%1\" library=\"seed\" package=\"DRCFAULT\" value=\"F\" x=\"%2\" y=\"%3\"/>\n")
        .arg(name, Number(ex), Number(ey));
  };
  // Keepouts of two elements overlapping, SMDs of one signal too close, a stop-mask
  // opening under a placement wire, the package polygon over a track.
  extras.elements += element(QStringLiteral("DRC_U1"), x, y) + element(QStringLiteral("DRC_U2"), x + 1.1, y);
  // The elements sit 1.1 mm apart. Their keepouts are 2 mm wide and overlap by 0.9 mm, and their 1
  // mm SMDs leave a gap of 0.1 mm. The track joins the two pads, so the signal itself is
  // connected.
  extras.signalList +=
      Signal(QStringLiteral("DRC_L"), QStringLiteral("<contactref element=\"DRC_U1\" pad=\"1\"/>\n"
                                                     "<contactref element=\"DRC_U2\" pad=\"1\"/>\n") +
                                          Wire(x, y, x + 1.1, y, 1, 0.2));
  // This placement wire runs along the centre line of both SMDs, from 2 mm left of the first to
  // beyond the second.
  extras.plain += Wire(x - 2, y, x + 3, y, 21, 0.2);
  // Runs at the height where the package polygon of DRC_U1 lies, which spans y + 2 to y + 3, and
  // is a signal of its own.
  extras.signalList += Signal(QStringLiteral("DRC_M"), Wire(x - 1, y + 2.5, x + 1, y + 2.5, 1, 0.2));
  next();
  // A via in another signal's SMD, an airwire, a stub and a dashed wire between contacts.
  extras.elements += element(QStringLiteral("DRC_U3"), x, y) + element(QStringLiteral("DRC_U4"), x + 5, y) +
                     element(QStringLiteral("DRC_U5"), x, y - 10) +
                     element(QStringLiteral("DRC_U6"), x + 5, y - 10);
  // The zero-width wire on layer 19 stands for the connection still to be routed; no copper joins
  // these two pads.
  extras.signalList +=
      Signal(QStringLiteral("DRC_N"), QStringLiteral("<contactref element=\"DRC_U3\" pad=\"1\"/>\n"
                                                     "<contactref element=\"DRC_U4\" pad=\"1\"/>\n") +
                                          Wire(x, y, x + 5, y, 19, 0));
  // Sits on the centre of DRC_U3's SMD, which the signal before has claimed, so the via and the
  // pad belong to different signals.
  extras.signalList += Signal(QStringLiteral("DRC_O"), Via(x, y, QStringLiteral("1-16"), 0.4));
  // The dashed wire is the only link between the two contacts. The second wire starts at DRC_U6
  // and leads 3 mm up without reaching another contact of the signal.
  extras.signalList +=
      Signal(QStringLiteral("DRC_P"),
             QStringLiteral("<contactref element=\"DRC_U5\" pad=\"1\"/>\n"
                            "<contactref element=\"DRC_U6\" pad=\"1\"/>\n") +
                 Wire(x, y - 10, x + 5, y - 10, 1, 0.2, QStringLiteral(" style=\"longdash\"")) +
                 Wire(x + 5, y - 10, x + 5, y - 7, 1, 0.2));
  next();
  // Drills too close, too small, in a via span the setup lacks; ends of outline wires
  // that nearly meet; a thin wire, one at 30 degrees, one on the pads layer and one on
  // a layer the setup lacks; a text in the proportional font.
  extras.signalList += Signal(QStringLiteral("DRC_Q"), Via(x, y, QStringLiteral("1-16"), 0.4) +
                                                           Via(x + 0.5, y, QStringLiteral("1-16"), 0.4) +
                                                           Wire(x, y, x + 0.5, y, 1, 0.2));
  // The span 1-3 is missing from the layerSetup that MakeSeededBoardText writes, which has 1-2,
  // 15-16 and the through vias.
  extras.signalList += Signal(QStringLiteral("DRC_R"), Via(x, y + 5, QStringLiteral("1-16"), 0.3) +
                                                           Via(x + 5, y + 5, QStringLiteral("1-3"), 0.4));
  // Blind vias of the setup's span 1-2: a micro via with too small a drill, and a via
  // whose drill is too small for the depth it reaches.
  extras.signalList += Signal(QStringLiteral("DRC_T"), Via(x, y + 16, QStringLiteral("1-2"), 0.1));
  // This via and the one before depend on the layerSetup, msMicroVia and msBlindViaRatio values
  // that MakeSeededBoardText puts in together with this content. The micro via's 0.1 mm drill lies
  // under the 0.15 mm given there.
  extras.signalList += Signal(QStringLiteral("DRC_U"), Via(x + 5, y + 16, QStringLiteral("1-2"), 0.4));
  extras.plain += QStringLiteral("<hole x=\"%1\" y=\"%2\" drill=\"0.3\"/>\n").arg(Number(x), Number(y + 8));
  next();
  extras.plain += Wire(x, y, x + 5, y, 20, 0.1) + Wire(x + 5.000003, y, x + 5.000003, y + 5, 20, 0.1);
  next();
  // The first wire is the thin one, 0.1 mm wide. The second rises 2.5 mm over 4.33 mm, a slope of
  // about 0.577 and so 30 degrees; the checkAngle switch has to be on for it.
  extras.signalList += Signal(QStringLiteral("DRC_S"),
                              Wire(x, y, x + 5, y, 1, 0.1) + Wire(x, y + 3, x + 4.33, y + 5.5, 1, 0.2));
  extras.plain += Wire(x, y + 8, x + 5, y + 8, 17, 0.2) + Wire(x, y + 10, x + 5, y + 10, 3, 0.2);
  extras.plain += QStringLiteral("<text x=\"%1\" y=\"%2\" size=\"1.27\" layer=\"1\">DRC</text>\n")
                      .arg(Number(x), Number(y + 12));
  return extras;
}

} // namespace SeededBoard

QString MakeSeededBoardText(uint32_t seed, int elementCount, int pourCount, bool supplies, bool drcContent)
{
  using namespace SeededBoard;
  std::mt19937 random(seed);
  // The C++ standard fixes the numbers mt19937 yields but not how the library's distributions use
  // them, so the plain remainder gives the same picks with every standard library. count must be
  // above zero.
  const auto pick = [&random](int count) { return int(random() % uint32_t(count)); };
  const std::vector<cPackage> packages = Packages();

  std::vector<cPlaced> placed;
  // Fifty columns up to 2,500 elements, then a square: a board of 50 columns would leave
  // the coordinate range of a design file (2 m) beyond some 8,000 elements.
  const int columns = std::max(50, int(std::ceil(std::sqrt(double(elementCount)))));
  // Fills placed as well, which everything below indexes, so it has to run first. The value draws
  // one more random number per element.
  QString elements =
    PlaceElements(elementCount, columns, packages, pick, [&pick](int) { return pick(1000); }, placed);

  // Each contact joins at most one signal.
  std::vector<std::vector<bool>> used(placed.size());
  // One flag for each contact of the element's package, so the sizes differ: 2 for R0805 and 8 for
  // the others.
  for (size_t i = 0; i < placed.size(); ++i)
    used[i].assign(packages[size_t(placed[i].package)].contacts.size(), false);
  QString signalText = QStringLiteral("<signals>\n");
  // Tenths of a millimetre: 50 columns give 6200, or 620 mm. That covers the 12 mm pitch of each
  // column and 20 mm of margin.
  const int width = columns * 120 + 200;
  // The division rounds down and one row is added: 120 elements in 50 columns count as 3 rows and
  // give 560, or 56 mm.
  const int height = (elementCount / columns + 1) * 120 + 200;
  for (int n = 0; n < elementCount; ++n) {
    const bool ground = n == 0;
    signalText +=
        ground ? QStringLiteral("<signal name=\"GND\">\n") : QStringLiteral("<signal name=\"S%1\">\n").arg(n);
    std::vector<std::pair<int, int>> points;
    // Two to four tries, not a promised number of contacts.
    const int contacts = 2 + pick(3);
    for (int c = 0; c < contacts; ++c) {
      const size_t element = size_t(pick(int(placed.size())));
      const int contact = pick(int(used[element].size()));
      // A contact already taken is not replaced by another, so a signal can end up with a single
      // contact or with none. The wires below need at least two points and are then left out.
      if (used[element][size_t(contact)])
        continue;
      used[element][size_t(contact)] = true;
      const auto& offset = packages[size_t(placed[element].package)].contacts[size_t(contact)];
      points.push_back({placed[element].x + offset.first, placed[element].y + offset.second});
      signalText += QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n")
                        .arg(placed[element].name)
                        .arg(contact + 1);
    }
    for (size_t p = 1; p < points.size(); ++p) {
      // Either outer copper layer, drawn anew for each step, so one signal can change layers from
      // contact to contact.
      const int layer = pick(2) ? 1 : 16;
      signalText +=
          QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.254\" layer=\"%5\"/>\n")
              .arg(Mm(points[p - 1].first), Mm(points[p - 1].second), Mm(points[p].first),
                   Mm(points[p].second))
              .arg(layer);
      if (pick(4) == 0)
        signalText += QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\"/>\n")
                          .arg(Mm(points[p].first), Mm(points[p].second));
    }
    if (ground)
      for (int pour = 0; pour < pourCount; ++pour) {
        // The corner lies in the lower left quarter and the pour spans half the board each way, so
        // it stays within width and height. Since two corners differ by less than half the board,
        // the outlines of any two pours overlap.
        const int x = pick(width / 2), y = pick(height / 2);
        // Rank 1 is the default, which the writer leaves out.
        const int rank = 1 + pour % 6;
        // Layers alternate while the ranks run from 1 to 6, so layer 1 gets ranks 1, 3 and 5 and
        // layer 16 gets 2, 4 and 6. The seventh pour starts again with rank 1 on layer 1.
        signalText += QStringLiteral("<polygon width=\"0.254\" layer=\"%1\"%2>\n")
                          .arg(pour % 2 ? 16 : 1)
                          .arg(rank == 1 ? QString() : QStringLiteral(" rank=\"%1\"").arg(rank));
        for (const auto& [vx, vy] : {std::pair<int, int>{x, y},
                                     {x + width / 2, y},
                                     {x + width / 2, y + height / 2},
                                     {x, y + height / 2}})
          signalText += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(Mm(vx), Mm(vy));
        signalText += QStringLiteral("</polygon>\n");
      }
    signalText += QStringLiteral("</signal>\n");
  }
  // Comes after the ordinary signals, because it hands out what they left, and before the
  // section's end tag, because it appends whole signals.
  if (supplies)
    AddSupplySignals(signalText, placed, packages, used, random);
  signalText += QStringLiteral("</signals>\n");

  cDrcExtras extras;
  if (drcContent) {
    extras = DrcExtras(width / 10.0, height / 10.0);
    // Both sections are complete by now, so the extra lines go in by putting them in front of the
    // end tag.
    elements.replace(QLatin1String("</elements>\n"), extras.elements + QStringLiteral("</elements>\n"));
    signalText.replace(QLatin1String("</signals>\n"), extras.signalList + QStringLiteral("</signals>\n"));
  }

  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("seeded"), emBoard);
  // The empty board supplies everything that is not replaced below, such as layers and design
  // rules. replace() does nothing when its text is not found, so the writer's form of an empty
  // section must match the searched one to the line break.
  QString text = drawing.WriteString();
  text.replace(QLatin1String("<libraries>\n</libraries>\n"),
               LibraryText(packages, drcContent, extras.packages));
  if (drcContent) {
    text.replace(QLatin1String("<plain>\n</plain>\n"),
                 QStringLiteral("<plain>\n") + extras.plain + QStringLiteral("</plain>\n"));
    // The new board has these two checks switched off. The stop-mask opening under a placement
    // wire and the wire at 30 degrees need them on.
    for (const char* check : {"checkStop", "checkAngle"})
      text.replace(QStringLiteral("<param name=\"%1\" value=\"0\"/>").arg(QLatin1String(check)),
                   QStringLiteral("<param name=\"%1\" value=\"1\"/>").arg(QLatin1String(check)));
    // Blind vias 1-2 and 15-16 beside the through vias, and the rules that judge them.
    const struct {
      const char* name;
      const char* value;
    } rules[] = {{"layerSetup", "[2:(1+(2*15)+16):15]"}, {"msMicroVia", "0.15mm"}, {"msBlindViaRatio", "0.3"}};
    // The pattern accepts whatever value the new board has for the rule. Only the search text is a
    // regular expression: the brackets and plus signs of the layerSetup value are inserted as they
    // stand.
    for (const auto& rule : rules)
      text.replace(QRegularExpression(QStringLiteral("<param name=\"%1\" value=\"[^\"]*\"/>").arg(QLatin1String(rule.name))),
                   QStringLiteral("<param name=\"%1\" value=\"%2\"/>")
                       .arg(QLatin1String(rule.name), QLatin1String(rule.value)));
  }
  text.replace(QLatin1String("<elements>\n</elements>\n"), elements);
  text.replace(QLatin1String("<signals>\n</signals>\n"), signalText);
  return text;
}

// Short form for the two common cases: a pour over the whole layer or none. The other settings
// keep the defaults of tRoutingBoardForm.
QString MakeSeededRoutingBoardText(uint32_t seed, int netCount, bool groundPour)
{
  tRoutingBoardForm form;
  form.pour = groundPour ? tRoutingBoardForm::pourWholeLayer : tRoutingBoardForm::pourNone;
  return MakeSeededRoutingBoardText(seed, netCount, form);
}

// Makes a board to be routed: its signals have contact references but no wires or vias. netCount
// is the number of signals aimed at, GND and VCC not included, and fewer come out when free
// contacts run short.
QString MakeSeededRoutingBoardText(uint32_t seed, int netCount, const tRoutingBoardForm& form)
{
  using namespace SeededBoard;
  std::mt19937 random(seed);
  const auto pick = [&random](int count) { return int(random() % uint32_t(count)); };
  const std::vector<cPackage> packages = Packages();
  // Half as many elements as signals, but at least four. For 40 signals that is 20 elements in 5
  // columns and 4 rows, and the outline measures 70 by 58 mm.
  const int elementCount = std::max(4, netCount / 2);
  const int columns = std::max(2, int(std::ceil(std::sqrt(double(elementCount)))));
  std::vector<cPlaced> placed;
  // The values are the running numbers and take nothing from the random sequence; only the
  // packages do.
  const QString elements =
    PlaceElements(elementCount, columns, packages, pick, [](int i) { return i; }, placed);
  const int right = 100 + columns * 120;
  const int top = 100 + ((elementCount + columns - 1) / columns) * 120;
  QString outline;
  // The first corner stands again at the end, so that the fourth wire can close the outline with
  // corner i + 1.
  const int corners[][2] = {{0, 0}, {right, 0}, {right, top}, {0, top}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    outline += QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0\" layer=\"20\"/>\n")
                   .arg(Mm(corners[i][0]), Mm(corners[i][1]), Mm(corners[i + 1][0]), Mm(corners[i + 1][1]));

  std::vector<std::vector<bool>> used(placed.size());
  for (size_t i = 0; i < placed.size(); ++i)
    used[i].assign(packages[size_t(placed[i].package)].contacts.size(), false);
  QString signalText = QStringLiteral("<signals>\n");
  int made = 0;
  // Failed attempts do not raise made, so the second condition is what ends the loop once too few
  // free contacts are left near each other.
  for (int attempt = 0; made < netCount && attempt < netCount * 20; ++attempt) {
    // The contacts of a signal lie on neighbouring elements, as a placed board has them.
    const int first = pick(int(placed.size()));
    QString body;
    int contacts = 0;
    std::vector<std::pair<int, int>> taken;
    // Two or three contacts, with four tries for each: 8 or 12 in all. If three were wanted and
    // two were found, the signal is still made.
    const int wanted = 2 + pick(2);
    for (int c = 0; c < wanted * 4 && contacts < wanted; ++c) {
      // One step left, right or none, and one row down, up or none, from the first element. With 5
      // columns and first = 7 the candidates are 1 to 3, 6 to 8 and 11 to 13. The limits keep the
      // index valid at the ends of the list, and the first element itself may come up again.
      const int element = c == 0 ? first
                                 : std::min(int(placed.size()) - 1,
                                            std::max(0, first + (pick(3) - 1) + (pick(3) - 1) * columns));
      const int contact = pick(int(used[size_t(element)].size()));
      if (used[size_t(element)][size_t(contact)])
        continue;
      used[size_t(element)][size_t(contact)] = true;
      taken.emplace_back(element, contact);
      body += QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(placed[size_t(element)].name).arg(contact + 1);
      ++contacts;
    }
    if (contacts < 2) {
      // A lone contact stays free for later signals.
      for (const auto& [element, contact] : taken)
        used[size_t(element)][size_t(contact)] = false;
      continue;
    }
    // The number goes up only for a signal that is really written, so the names run from N1
    // without gaps.
    signalText += QStringLiteral("<signal name=\"N%1\">\n").arg(++made) + body + QStringLiteral("</signal>\n");
  }
  if (form.pour != tRoutingBoardForm::pourNone) {
    const bool islands = form.pour == tRoutingBoardForm::pourUnderElements;
    // A supply pour goes with a whole-layer ground pour; with islands the supply layer is ignored.
    const bool supply = form.supplyLayer != 0 && form.pour == tRoutingBoardForm::pourWholeLayer;
    signalText += QStringLiteral("<signal name=\"GND\">\n");
    QString supplyText;
    int contacts = 0;
    std::vector<size_t> grounded;
    // With islands each element is looked at; with a whole-layer pour one in three is enough, and
    // GND and the supply share those.
    const size_t step = islands ? 1 : 3;
    for (size_t element = 0; element < placed.size(); element += step) {
      // An island on the pour layer reaches a through-hole pad only: an SMD of the top
      // would leave it unconnected, and the pour calculation drops such a piece.
      if (islands && packages[size_t(placed[element].package)].smd)
        continue;
      // The first contact no signal took; an element without one is passed over. The flag is not
      // set here, because each element is visited once and nothing reads the table afterwards.
      const auto free = std::find(used[element].begin(), used[element].end(), false);
      if (free != used[element].end()) {
        const QString reference = QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n")
                                      .arg(placed[element].name)
                                      .arg(int(free - used[element].begin()) + 1);
        // Every second one goes to the supply: the first stays with GND.
        if (supply && contacts++ % 2 == 1) {
          supplyText += reference;
          continue;
        }
        signalText += reference;
        // Remembers which elements get an island, so no island is made without a GND contact in
        // it.
        grounded.push_back(element);
      }
    }
    // With leavePolygonsOut the result is empty, but the contact references above stay: GND and
    // VCC then have contacts to connect and no pour to do it.
    const auto polygonOn = [&](int layer, const std::vector<std::pair<int, int>>& corners) {
      if (form.leavePolygonsOut)
        return QString();
      QString text = QStringLiteral("<polygon width=\"0.254\" layer=\"%1\"%2 isolate=\"0.3\">\n")
                         .arg(layer)
                         .arg(form.hatched ? QStringLiteral(" pour=\"hatch\"") : QString());
      for (const auto& [vx, vy] : corners)
        text += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(Mm(vx), Mm(vy));
      return text + QStringLiteral("</polygon>\n");
    };
    const auto polygon = [&](const std::vector<std::pair<int, int>>& corners) {
      signalText += polygonOn(form.pourLayer, corners);
    };
    if (form.pour == tRoutingBoardForm::pourWholeLayer) {
      // Half a millimetre inside the outline on all four sides.
      const std::vector<std::pair<int, int>> whole = {{5, 5}, {right - 5, 5}, {right - 5, top - 5}, {5, top - 5}};
      polygon(whole);
      if (supply) {
        // Ends GND and opens VCC in the middle of the text. The end tag written after this block
        // then closes VCC, or GND when there is no supply.
        signalText += QStringLiteral("</signal>\n<signal name=\"VCC\">\n") + supplyText +
                      polygonOn(form.supplyLayer, whole);
      }
    } else if (form.pour == tRoutingBoardForm::pourUnderElements) {
      // 9 mm of the 12 mm pitch: the pads of the DIP reach 3.8 mm from its origin, and
      // 3 mm stay free between the islands for the tracks.
      constexpr int half = 45;
      for (const size_t element : grounded) {
        const int x = placed[element].x, y = placed[element].y;
        polygon({{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}});
      }
    }
    signalText += QStringLiteral("</signal>\n");
  }
  signalText += QStringLiteral("</signals>\n");

  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("seeded"), emBoard);
  QString text = drawing.WriteString();
  text.replace(QLatin1String("<libraries>\n</libraries>\n"), LibraryText(packages, false, QString()));
  text.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + outline + QStringLiteral("</plain>\n"));
  text.replace(QLatin1String("<elements>\n</elements>\n"), elements);
  text.replace(QLatin1String("<signals>\n</signals>\n"), signalText);
  if (form.fourLayers) {
    // The new board's inner layers are there and active but not in the setup, and its
    // autorouter leaves them out; they take the outer layers' automatic direction and
    // base cost.
    text.replace(QRegularExpression(QStringLiteral("<param name=\"layerSetup\" value=\"[^\"]*\"/>")),
                 QStringLiteral("<param name=\"layerSetup\" value=\"(1*2*15*16)\"/>"));
    // The search covers the parameter's closing quote, so a name is matched as a whole, and any
    // value the new board gives is replaced.
    for (const int layer : {2, 15}) {
      text.replace(QRegularExpression(QStringLiteral("<param name=\"PrefDir\\.%1\" value=\"[^\"]*\"/>").arg(layer)),
                   QStringLiteral("<param name=\"PrefDir.%1\" value=\"a\"/>").arg(layer));
      text.replace(QRegularExpression(QStringLiteral("<param name=\"cfBase\\.%1\" value=\"[^\"]*\"/>").arg(layer)),
                   QStringLiteral("<param name=\"cfBase.%1\" value=\"0\"/>").arg(layer));
    }
  }
  return text;
}

// A regular board without random choices. Along each row, pad 2 of an element is joined to pad 1
// of the next, and pad 1 of the row's first element goes to GND. Each pad is therefore in at most
// one signal, and pad 2 of a row's last element stays free.
QString MakeGridBoardText(int elementCount)
{
  using SeededBoard::Number;
  using SeededBoard::Wire;
  constexpr double pitch = 5.08, half = 1.27;
  const int columns = std::max(1, int(std::ceil(std::sqrt(double(elementCount)))));
  // Rounded up, so the last row may be short: 10 elements make 4 columns and 3 rows, the last with
  // 2 elements.
  const int rows = (elementCount + columns - 1) / columns;
  const double origin = 5;
  // Row 0 is the lowest, with its first element at (5, 5) mm; the index runs to the right and then
  // upwards.
  const auto place = [&](int i, double& x, double& y) {
    x = origin + (i % columns) * pitch;
    y = origin + (i / columns) * pitch;
  };
  const QString library = QStringLiteral(
      "<libraries>\n<library name=\"grid\">\n<packages>\n<package name=\"P2\">\n"
      "<pad name=\"1\" x=\"-1.27\" y=\"0\" drill=\"0.8\"/>\n"
      "<pad name=\"2\" x=\"1.27\" y=\"0\" drill=\"0.8\"/>\n"
      "<wire x1=\"-2.2\" y1=\"-1\" x2=\"2.2\" y2=\"-1\" width=\"0.1524\" layer=\"21\"/>\n"
      "<wire x1=\"2.2\" y1=\"-1\" x2=\"2.2\" y2=\"1\" width=\"0.1524\" layer=\"21\"/>\n"
      "<wire x1=\"2.2\" y1=\"1\" x2=\"-2.2\" y2=\"1\" width=\"0.1524\" layer=\"21\"/>\n"
      "<wire x1=\"-2.2\" y1=\"1\" x2=\"-2.2\" y2=\"-1\" width=\"0.1524\" layer=\"21\"/>\n"
      "<text x=\"-2\" y=\"1.3\" size=\"0.8\" layer=\"25\" font=\"vector\">&gt;NAME</text>\n"
      "<text x=\"-2\" y=\"-2.1\" size=\"0.8\" layer=\"27\" font=\"vector\">&gt;VALUE</text>\n"
      "</package>\n</packages>\n</library>\n</libraries>\n");
  QString elements = QStringLiteral("<elements>\n");
  for (int i = 0; i < elementCount; ++i) {
    double x = 0, y = 0;
    place(i, x, y);
    elements += QStringLiteral("<element name=\"E%1\" library=\"grid\" package=\"P2\" value=\"%2k\" x=\"%3\" "
                               "y=\"%4\"/>\n")
                    .arg(i + 1)
                    .arg(1 + i % 97)
                    .arg(Number(x), Number(y));
  }
  elements += QStringLiteral("</elements>\n");

  const double right = origin + columns * pitch, top = origin + rows * pitch;
  QString ground = QStringLiteral("<signal name=\"GND\">\n");
  QString signalText;
  int signal = 0;
  for (int row = 0; row < rows; ++row) {
    // last is the index of the row's last element, not one past it. With 10 elements in 4 columns,
    // row 2 has first = 8 and last = 9.
    const int first = row * columns, last = std::min(elementCount, first + columns) - 1;
    ground += QStringLiteral("<contactref element=\"E%1\" pad=\"1\"/>\n").arg(first + 1);
    // Each row has its own ground strip, drawn in by 0.2 mm from the cell's edges. Row 0 spans
    // 2.66 to 7.34 mm and row 1 starts at 7.74 mm, so 0.4 mm stay between the outlines of
    // neighbouring strips.
    const double bottom = origin + row * pitch - pitch / 2 + 0.2, ceiling = bottom + pitch - 0.4;
    ground += QStringLiteral("<polygon width=\"0.254\" layer=\"16\" isolate=\"0.3\">\n");
    for (const auto& [vx, vy] : {std::pair<double, double>{origin - pitch / 2 + 0.2, bottom},
                                 {right - pitch / 2 - 0.2, bottom},
                                 {right - pitch / 2 - 0.2, ceiling},
                                 {origin - pitch / 2 + 0.2, ceiling}})
      ground += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(Number(vx), Number(vy));
    ground += QStringLiteral("</polygon>\n");
    // Stops before the last element, which has no neighbour to the right; a row of one element
    // makes no signal.
    for (int i = first; i < last; ++i) {
      double x = 0, y = 0;
      place(i, x, y);
      // From pad 2 of this element to pad 1 of the next, 1.27 mm inside either origin, which
      // leaves a track of 2.54 mm.
      const double from = x + half, to = x + pitch - half;
      QString body = QStringLiteral("<contactref element=\"E%1\" pad=\"2\"/>\n"
                                    "<contactref element=\"E%2\" pad=\"1\"/>\n")
                         .arg(i + 1)
                         .arg(i + 2);
      // The counter is raised here for both branches and runs on across the rows. N5, N10 and so
      // on change from layer 1 to layer 16 halfway, and the via at that point joins the two
      // halves.
      if (++signal % 5 == 0) {
        const double middle = (from + to) / 2;
        body += Wire(from, y, middle, y, 1, 0.254) + Wire(middle, y, to, y, 16, 0.254) +
                QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\"/>\n")
                    .arg(Number(middle), Number(y));
      } else {
        body += Wire(from, y, to, y, 1, 0.254);
      }
      signalText += QStringLiteral("<signal name=\"N%1\">\n%2</signal>\n").arg(signal).arg(body);
    }
  }
  ground += QStringLiteral("</signal>\n");
  // One pitch beyond the outer element origins on each side, just as right and top are, so the
  // outline encloses the ground strips too.
  const double left = origin - pitch, bottom = origin - pitch;
  const QString outline = Wire(left, bottom, right, bottom, 20, 0) + Wire(right, bottom, right, top, 20, 0) +
                          Wire(right, top, left, top, 20, 0) + Wire(left, top, left, bottom, 20, 0);

  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("grid"), emBoard);
  QString text = drawing.WriteString();
  text.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + outline + QStringLiteral("</plain>\n"));
  text.replace(QLatin1String("<libraries>\n</libraries>\n"), library);
  text.replace(QLatin1String("<elements>\n</elements>\n"), elements);
  text.replace(QLatin1String("<signals>\n</signals>\n"),
               QStringLiteral("<signals>\n") + ground + signalText + QStringLiteral("</signals>\n"));
  return text;
}

// Reduces a text to one number for comparing results. Works on the UTF-8 bytes, so it does not
// depend on the byte order of the machine's 16-bit characters; an empty text gives the start
// value.
uint64_t HashText(const QString& text)
{
  uint64_t hash = 1469598103934665603ull;
  for (const char byte : text.toUtf8()) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed and would
    // flip the upper bits as well. The multiplication may overflow: unsigned numbers wrap around,
    // and the result stays defined.
    hash ^= uint8_t(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Runs the step the given number of times and returns the shortest time in milliseconds, the one
// least disturbed by other load on the machine. With no rounds it returns -1.
double BestOf(int rounds, const std::function<void()>& step)
{
  double best = -1;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    step();
    const double ms = timer.nsecsElapsed() / 1e6;
    // A negative value means that nothing has been measured yet, so the first round is taken as it
    // is.
    best = best < 0 ? ms : std::min(best, ms);
  }
  return best;
}

// Counts each step of the reader, so start and end of the document, comments and the white space
// between elements count as tokens too.
int CountXmlTokens(const QByteArray& xml)
{
  QBuffer buffer;
  // The data has to be set before the buffer is opened; QBuffer does not accept it afterwards.
  buffer.setData(xml);
  buffer.open(QIODevice::ReadOnly);
  QXmlStreamReader reader(&buffer);
  int tokens = 0;
  // atEnd() also turns true after a parse error, so malformed XML ends the loop and gives the
  // count up to and including the invalid token.
  while (!reader.atEnd()) {
    reader.readNext();
    ++tokens;
  }
  return tokens;
}

// Returns bare layer lines without a surrounding section. Colour and fill are the same for all, so
// layers differ by number and name only.
QString FourSignalLayerLines()
{
  QString text;
  const auto line = [&text](int number, const char* name) {
    text += QStringLiteral("<layer number=\"%1\" name=\"%2\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n")
                .arg(number)
                .arg(QLatin1String(name));
  };
  // Layers 1, 2, 15 and 16 are the four signal layers, the same numbers the four-layer routing
  // board puts in its setup. Layer 20 is the one the boards above draw their outlines on.
  line(1, "Top");
  line(2, "Route2");
  line(15, "Route15");
  line(16, "Bottom");
  line(17, "Pads");
  line(18, "Vias");
  line(19, "Unrouted");
  line(20, "Dimension");
  line(21, "tPlace");
  line(41, "tRestrict");
  line(42, "bRestrict");
  line(43, "vRestrict");
  line(45, "Holes");
  return text;
}

// AUTO on small fields of SMD balls at 0.8 mm pitch, with the rules and autorouter
// parameters of the converted benchmark boards: 0.378 mm balls, 0.15 mm wires, 0.1 mm
// clearance, 0.3 mm vias with 0.15 mm drills, a 0.15 mm routing grid that does not meet
// the gaps between the balls. The inner balls of a field have to leave it through vias
// that stand where only a gap's centre leaves room for them.
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_auto_outcome.h"
#include "file_contents.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct tBallField {
  const char* label;
  int size;
  // Board layer of the balls and of the test points they lead to.
  int layer;
  // One element holds the whole field; else each ball is an element of its own.
  bool oneElement;
  // The rules the benchmark was first converted with: 0.15 mm clearance and 0.6 mm
  // vias, which leave no room for a via between four balls.
  bool wideRules;
};

constexpr double kBallPitch = 0.8;
constexpr double kBallFieldBoardSize = 20;

QString FieldMm(double v) { return QString::number(v, 'f', 3); }

// The section of the board text from <tag> to </tag>, replaced.
void ReplaceBallFieldSection(QString& text, const QString& tag, const QString& body)
{
  const QRegularExpression section(QStringLiteral("<%1>.*</%1>\n").arg(tag),
                                   QRegularExpression::DotMatchesEverythingOption);
  text.replace(section, QStringLiteral("<%1>\n%2</%1>\n").arg(tag, body));
}

// The centre of ball (i, j) of the field.
std::pair<double, double> BallFieldCentre(const tBallField& field, int i, int j)
{
  const double first = kBallFieldBoardSize / 2 - (field.size - 1) * kBallPitch / 2;
  return {first + i * kBallPitch, first + j * kBallPitch};
}

// A benchmark board's layers, rules and autorouter parameters with the field in the
// middle of a 20 mm board and, for every ball of a signal, a test point on a ring round
// the field in the order of the balls' directions from its middle.
QString BallFieldBoardText(const tBallField& field)
{
  QString text =
      QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/ballgrid-267.brd")));
  if (field.wideRules) {
    for (const char* rule : {"mdWireWire", "mdWirePad", "mdWireVia", "mdPadPad", "mdPadVia", "mdViaVia", "mdSmdPad",
                             "mdSmdVia", "mdSmdSmd"})
      text.replace(QStringLiteral("name=\"%1\" value=\"0.1mm\"").arg(QLatin1String(rule)),
                   QStringLiteral("name=\"%1\" value=\"0.15mm\"").arg(QLatin1String(rule)));
    text.replace(QStringLiteral("value=\"0.075mm\""), QStringLiteral("value=\"0.225mm\""));
  }
  const int n = field.size;
  const QString layer = QString::number(field.layer);
  QString plain;
  const double corners[5][2] = {{0, 0}, {kBallFieldBoardSize, 0}, {kBallFieldBoardSize, kBallFieldBoardSize}, {0, kBallFieldBoardSize}, {0, 0}};
  for (int k = 0; k < 4; ++k)
    plain += QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0\" layer=\"20\"/>\n")
                 .arg(corners[k][0])
                 .arg(corners[k][1])
                 .arg(corners[k + 1][0])
                 .arg(corners[k + 1][1]);
  ReplaceBallFieldSection(text, QStringLiteral("plain"), plain);

  QString packages = QStringLiteral("<package name=\"T\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"0.6\" dy=\"1\" layer=\"%1\"/>\n"
                                    "</package>\n")
                         .arg(layer);
  const QString ballSmd = QStringLiteral("<smd name=\"%1\" x=\"%2\" y=\"%3\" dx=\"0.378\" dy=\"0.378\" layer=\"") + layer +
                          QStringLiteral("\"/>\n");
  const double centre = kBallFieldBoardSize / 2;
  if (field.oneElement) {
    packages += QStringLiteral("<package name=\"FIELD\">\n");
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const auto [x, y] = BallFieldCentre(field, i, j);
        packages += ballSmd.arg(QStringLiteral("B%1_%2").arg(i).arg(j), FieldMm(x - centre), FieldMm(y - centre));
      }
    packages += QStringLiteral("</package>\n");
  } else {
    packages += QStringLiteral("<package name=\"BALL\">\n") + ballSmd.arg(QStringLiteral("1"), FieldMm(0), FieldMm(0)) +
                QStringLiteral("</package>\n");
  }
  ReplaceBallFieldSection(text, QStringLiteral("libraries"),
                 QStringLiteral("<library name=\"field\">\n<packages>\n") + packages +
                     QStringLiteral("</packages>\n</library>\n"));

  // The balls in the order of their directions from the field's middle.
  std::vector<std::pair<int, int>> balls;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      balls.emplace_back(i, j);
  const double half = (n - 1) / 2.0;
  std::stable_sort(balls.begin(), balls.end(), [&](const auto& a, const auto& b) {
    return std::atan2(a.second - half, a.first - half) < std::atan2(b.second - half, b.first - half);
  });
  auto contact = [&](int i, int j) {
    return field.oneElement ? QStringLiteral("<contactref element=\"U1\" pad=\"B%1_%2\"/>\n").arg(i).arg(j)
                            : QStringLiteral("<contactref element=\"B%1_%2\" pad=\"1\"/>\n").arg(i).arg(j);
  };
  QString elements, signalText;
  if (field.oneElement)
    elements += QStringLiteral("<element name=\"U1\" library=\"field\" package=\"FIELD\" value=\"\" x=\"%1\" y=\"%1\"/>\n")
                    .arg(FieldMm(centre));
  else
    for (const auto& [i, j] : balls) {
      const auto [x, y] = BallFieldCentre(field, i, j);
      elements += QStringLiteral("<element name=\"B%1_%2\" library=\"field\" package=\"BALL\" value=\"\" x=\"%3\" y=\"%4\"/>\n")
                      .arg(i)
                      .arg(j)
                      .arg(FieldMm(x), FieldMm(y));
    }
  {
    const double ring = n * kBallPitch / 2 + 5;
    for (size_t k = 0; k < balls.size(); ++k) {
      const double angle = 2 * M_PI * double(k) / double(balls.size()) - M_PI;
      elements += QStringLiteral("<element name=\"T%1\" library=\"field\" package=\"T\" value=\"\" x=\"%2\" y=\"%3\"/>\n")
                      .arg(k)
                      .arg(FieldMm(centre + ring * std::cos(angle)), FieldMm(centre + ring * std::sin(angle)));
      signalText += QStringLiteral("<signal name=\"S%1\">\n").arg(k) + contact(balls[k].first, balls[k].second) +
                    QStringLiteral("<contactref element=\"T%1\" pad=\"1\"/>\n</signal>\n").arg(k);
    }
  }
  ReplaceBallFieldSection(text, QStringLiteral("elements"), elements);
  ReplaceBallFieldSection(text, QStringLiteral("signals"), signalText);
  return text;
}

// The vias of the routed copper whose centres lie within the field's outer balls.
int ViasInsideTheField(const tBallField& field, const QString& signalText)
{
  const auto low = BallFieldCentre(field, 0, 0), high = BallFieldCentre(field, field.size - 1, field.size - 1);
  int count = 0;
  static const QRegularExpression via(QStringLiteral("<via x=\"([-\\d.]+)\" y=\"([-\\d.]+)\""));
  for (auto match = via.globalMatch(signalText); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
    count += x > low.first && x < high.first && y > low.second && y < high.second;
  }
  return count;
}

// The findings other than open connections.
int BallFieldCopperFindings(const tArAutoOutcome& outcome)
{
  int count = 0;
  for (const auto& kind : outcome.findings)
    count += kind.first == cDrcPolygon::kindAirwire ? 0 : kind.second;
  return count;
}

QString BallFieldFindingsText(const tArAutoOutcome& outcome)
{
  QStringList kinds;
  for (const auto& kind : outcome.findings)
    kinds << QStringLiteral("kind %1: %2").arg(kind.first).arg(kind.second);
  return kinds.join(QStringLiteral(", "));
}

} // namespace

// The board texts load, and each holds the field it describes.
TEST(ArBallGridEscape, TheFieldBoardsLoadWithTheirBallsAndSignals)
{
  const tBallField fields[] = {{"one-pad elements", 6, 16, false, false},
                               {"one element", 6, 1, true, false},
                               {"wide rules", 4, 16, false, true}};
  for (const tBallField& field : fields) {
    SCOPED_TRACE(field.label);
    const QString text = BallFieldBoardText(field);
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("field.brd"), text, &report));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
    EXPECT_EQ(int(text.count(QStringLiteral("dx=\"0.378\""))), field.oneElement ? field.size * field.size : 1);
    EXPECT_EQ(int(text.count(QStringLiteral("<signal "))), field.size * field.size);
    EXPECT_EQ(int(text.count(QStringLiteral("<element "))), (field.oneElement ? 1 : field.size * field.size) + field.size * field.size);
    // Unrouted, the board itself breaks no rule.
    EXPECT_TRUE(ArDrcFindingsByKind(*drawing).empty());
  }
}

// Every ball of a six-by-six field, sixteen of them closed in on all sides, reaches its
// test point, whether each ball is an element of its own or one element holds them all,
// and the routed board has no design rule finding.
TEST(ArBallGridEscape, AutoLeadsEveryBallOutOfASixBySixField)
{
  const tBallField fields[] = {{"one-pad elements on the bottom", 6, 16, false, false},
                               {"one element on the top", 6, 1, true, false}};
  for (const tBallField& field : fields) {
    SCOPED_TRACE(field.label);
    const tArAutoOutcome outcome = ArRunAuto(BallFieldBoardText(field), 0, true);
    EXPECT_TRUE(outcome.finished.contains(QStringLiteral("100.0% finished"))) << outcome.finished.toStdString();
    EXPECT_EQ(outcome.Findings(), 0) << BallFieldFindingsText(outcome).toStdString();
    EXPECT_GT(ViasInsideTheField(field, outcome.signalText), 0) << "the inner balls leave through vias";
  }
}

// Where the rules leave no room for a via between four balls, none stands there.
TEST(ArBallGridEscape, AutoPlacesNoViaBetweenTheBallsWhereTheRulesLeaveNoRoom)
{
  const tBallField field{"0.15 mm clearance and 0.6 mm vias", 6, 16, false, true};
  const tArAutoOutcome outcome = ArRunAuto(BallFieldBoardText(field), 0, true);
  EXPECT_FALSE(outcome.finished.isEmpty());
  EXPECT_EQ(ViasInsideTheField(field, outcome.signalText), 0);
  EXPECT_EQ(BallFieldCopperFindings(outcome), 0) << BallFieldFindingsText(outcome).toStdString();
}

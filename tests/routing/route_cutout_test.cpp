// ROUTE across cut-outs: a cut-out only takes copper away from the pours around it, so
// a route goes over it as if it were not there, and the DRC finds nothing on the wire;
// copper of no signal in the same place is still walked around.
#include "route_command_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace RouteCutout {

using namespace RouteCommand;

// The fixture's rules and libraries with only two through-hole pads of S, at (5, 10)
// and (35, 10), the given plain objects inside the outline and the extra package
// objects of TH placed at (20, 10) by the element X.
QByteArray TwoPadsText(const QString& plain, const QString& package = QString())
{
  QString text = QString::fromUtf8(RouteText());
  text.replace(QRegularExpression(QStringLiteral("<rectangle [^>]*layer=\"20\"/>\n")), plain);
  text.replace(
      QRegularExpression(QStringLiteral("<elements>.*</elements>"),
                         QRegularExpression::DotMatchesEverythingOption),
      QStringLiteral("<elements>\n"
                     "<element name=\"T1\" library=\"fix\" package=\"TH\" value=\"\" x=\"5\" y=\"10\"/>\n"
                     "<element name=\"T2\" library=\"fix\" package=\"TH\" value=\"\" x=\"35\" y=\"10\"/>\n"
                     "%1</elements>")
          .arg(package.isEmpty() ? QString()
                                 : QStringLiteral("<element name=\"X\" library=\"fix\" package=\"CUT\" "
                                                  "value=\"\" x=\"20\" y=\"10\"/>\n")));
  text.replace(QRegularExpression(QStringLiteral("<signals>.*</signals>"),
                                  QRegularExpression::DotMatchesEverythingOption),
               QStringLiteral("<signals>\n<signal name=\"S\">\n<contactref element=\"T1\" pad=\"1\"/>\n"
                              "<contactref element=\"T2\" pad=\"1\"/>\n</signal>\n</signals>"));
  if (!package.isEmpty())
    text.replace(QLatin1String("</packages>"),
                 QStringLiteral("<package name=\"CUT\">\n%1</package>\n</packages>").arg(package));
  return text.toUtf8();
}

// A square polygon on the top layer around (20, 10), 10 mm wide.
QString Square(const char* pour, double cx = 20, double cy = 10)
{
  return QStringLiteral(
             "<polygon width=\"0.254\" layer=\"1\"%1><vertex x=\"%2\" y=\"%3\"/><vertex x=\"%4\" y=\"%3\"/>"
             "<vertex x=\"%4\" y=\"%5\"/><vertex x=\"%2\" y=\"%5\"/></polygon>\n")
      .arg(pour ? QStringLiteral(" pour=\"%1\"").arg(QLatin1String(pour)) : QString())
      .arg(cx - 5)
      .arg(cy - 5)
      .arg(cx + 5)
      .arg(cy + 5);
}

TEST_F(tRouteCommandTest, ARouteGoesStraightOverACutout)
{
  const struct {
    const char* name;
    QByteArray text;
    bool straight;
  } cases[] = {
      {"a cut-out of the board", TwoPadsText(Square("cutout")), true},
      {"a cut-out of a package", TwoPadsText(QString(), Square("cutout", 0, 0)), true},
      {"a copper polygon of the board", TwoPadsText(Square(nullptr)), false},
      {"a copper polygon of a package", TwoPadsText(QString(), Square(nullptr, 0, 0)), false},
  };
  for (const auto& c : cases)
    for (const char* mode :
         {"WALKAROUND; SET WIRE_BEND 2", "WALKAROUND; SET WIRE_BEND 1", "PUSH; SET WIRE_BEND 1"}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << mode);
      tRouteCommandBoard b(c.text);
      ASSERT_TRUE(b.board());
      b.Run(QStringLiteral("LAYER 1; SET OBSTACLE_MODE %1; ROUTE 0.3mm (5 10) (35 10);")
                .arg(QLatin1String(mode)));
      const QStringList segments = Segments(b, "S");
      if (c.straight) {
        EXPECT_EQ(segments, QStringList{QStringLiteral("5,10-35,10 L1")});
        EXPECT_EQ(b.Drc(), QStringList());
      } else {
        EXPECT_GT(segments.size(), 1) << "the route walks round the copper";
        for (const oWire* wire : b.Wires("S"))
          EXPECT_FALSE(wire->y1 == Mm(10) && wire->y2 == Mm(10) && std::min(wire->x1, wire->x2) < Mm(15) &&
                       std::max(wire->x1, wire->x2) > Mm(25))
              << "no wire crosses the copper";
      }
    }
}

} // namespace RouteCutout

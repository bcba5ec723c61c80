// ROUTEMULTI as a user drives it, on the bus fixture in a headless editor window:
// command lines typed as a script gives them and, for the same rows, the points as
// mouse clicks on the canvas and the keys as key events. Every committed click is one
// undo step, taking them back gives the board byte for byte, and the design rule check
// finds nothing where the routes were laid.
#include "bus_fixture.h"

#include "checks/designrules.h"
#include "model/o_signal.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace MultiRouteAcceptance {

using namespace Bus;
using namespace RouteCommand;
using namespace RoutePlay;

using MultiRouteFixture = tRouteCommandTest;

// The rows below rely on the board being as its header says: one airwire for every
// signal, no finding of the rule check before routing, and the one pair USB_P/USB_N.
TEST_F(MultiRouteFixture, TheBusBoardIsCleanAndHasTheOnePair)
{
  tBusBoard b;
  ASSERT_NE(b.board(), nullptr) << "the fixture did not load";
  const cDesignRules* rules = b.drawing()->GetDesignRules();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->mdWireWire, Mm(0.2));
  EXPECT_EQ(rules->GetNetClassClearance(rules->mdWireWire, 1, 1), Mm(0.3));
  EXPECT_EQ(rules->GetMinWidth(0), Mm(0.2));
  EXPECT_EQ(rules->GetMinWidth(1), Mm(0.3));
  EXPECT_EQ(b.Drc().join(QStringLiteral("; ")).toStdString(), "");
  const struct {
    const char* signal;
    const char* airWire;
    const char* partner;
  } rows[] = {
      {"D0", "7,36-8.5,6", ""},
      {"D3", "11.5,6-13,36", ""},
      {"A0", "22,6-22,36", ""},
      {"A16", "38,6-38,36", ""},
      {"USB_P", "48.73,36-49.6,6", "USB_N"},
      {"USB_N", "50.4,6-51.27,36", "USB_P"},
      {"CLK_P", "59,10-59,30", ""},
      {"CLK_N", "61,10-61,30", ""},
      {"clk_p", "65,10-65,30", ""},
      {"clk_n", "67,10-67,30", ""},
      {"D_P", "61,40-65,40", ""},
  };
  b.RenameLowerCasePair();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.signal);
    oSignal* signal = b.Signal(row.signal);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->GetName().toStdString(), row.signal);
    QStringList airWires = Segments(b, row.signal, true);
    airWires.replaceInStrings(QStringLiteral(" L19"), QString());
    EXPECT_EQ(airWires.join(QStringLiteral("; ")).toStdString(), row.airWire);
    oSignal* partner = signal->GetDiffPairPartner();
    EXPECT_EQ(partner ? partner->GetName().toStdString() : std::string(), row.partner);
  }
}

} // namespace MultiRouteAcceptance

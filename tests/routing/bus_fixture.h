// The board of the bundle-route tests (data/bus.brd) in a headless editor window,
// 70 x 45 mm, two layers, grid 1 mm, every clearance 0.2 mm:
// - D0 to D3: U1's four SMDs (0.5 x 1.5 mm) in a row at y 6, x 8.5 to 11.5 (1 mm
//   pitch), each with its airwire up to J1's through-hole pads at y 36, x 7 to 13
//   (2 mm pitch);
// - A0 to A16: U2's seventeen SMDs in a row at y 6, x 22 to 38, with airwires straight
//   up to J2's SMDs at y 36;
// - USB_P and USB_N, both of class 1 "usb" (width 0.3 mm, clearance 0.3 mm among
//   themselves): U3's SMDs (0.4 x 1.2 mm) at (49.6, 6) and (50.4, 6), airwires to J3's
//   pads at (48.73, 36) and (51.27, 36);
// - a round SMD "TP" in the library that no element uses (see WithThirdD0Contact);
// - CLK_P of class 2 and CLK_N of class 3 (no pair: the classes differ) from K1 at y 10
//   to K2 at y 30, x 59 and 61; LCLKP and LCLKN of class 0 likewise at x 65 and 67,
//   which RenameLowerCasePair names clk_p and clk_n (a board file cannot: its names
//   are read in upper case); D_P without a D_N, from K5.2 (61, 40) to K6.1 (65, 40).
// Nets of class 0 ("default") have the width 0.2 mm. Nothing but the airwires is a
// finding of the design rule check before routing.
#pragma once

#include "route_command_fixture.h"
#include "route_play.h"

#include "routing/d_multiroute.h"

#include <QString>

#include <vector>

namespace Bus {

using RouteCommand::tSpot;

constexpr int BusRoutes = 4;
constexpr int WideRoutes = 17;
// The SMDs of D0 to D3 and the pads of J1 they lead to.
constexpr tSpot DPad(int i)
{
  return tSpot{8.5 + i, 6};
}
constexpr tSpot DTarget(int i)
{
  return tSpot{7 + 2.0 * i, 36};
}
// The SMDs of A0 to A16; their targets lie straight above at y 36.
constexpr tSpot APad(int i)
{
  return tSpot{22.0 + i, 6};
}
constexpr tSpot UsbPPad{49.6, 6};
constexpr tSpot UsbNPad{50.4, 6};
constexpr tSpot UsbPTarget{48.73, 36};
constexpr tSpot UsbNTarget{51.27, 36};
// A point on USB_P's airwire, nearer its U3 end.
constexpr tSpot UsbPAirwire{49.426, 12};
constexpr tSpot ClkPPad{59, 10};
constexpr tSpot LowerClkPPad{65, 10};
constexpr tSpot DPPad{61, 40};

inline QByteArray BusText()
{
  return RouteCommand::RouteText("bus.brd");
}

// The fixture with a third contact of D0: TP1's round SMD at (4, 36), with an airwire
// from J1.1.
constexpr tSpot TestPad{4, 36};
inline QByteArray WithThirdD0Contact()
{
  QByteArray text = BusText();
  text.replace("</elements>", "<element name=\"TP1\" library=\"fix\" package=\"TP\" value=\"\" x=\"4\" y=\"36\"/>\n"
                              "</elements>");
  text.replace("<contactref element=\"J1\" pad=\"1\"/>\n",
               "<contactref element=\"J1\" pad=\"1\"/>\n<contactref element=\"TP1\" pad=\"1\"/>\n"
               "<wire x1=\"7\" y1=\"36\" x2=\"4\" y2=\"36\" width=\"0\" layer=\"19\"/>\n");
  return text;
}

// A selection line as a command line's points: the press that begins it and the press
// that ends it, along a row of pads at y.
inline QString LineAcross(double x1, double x2, double y = 6)
{
  return QStringLiteral("(%1 %2) (%3 %2)").arg(x1).arg(y).arg(x2);
}
// The line across D0 to D3's SMDs.
inline QString BusLine()
{
  return LineAcross(DPad(0).x - 0.5, DPad(BusRoutes - 1).x + 0.5);
}
// The line across A0 to A16's SMDs.
inline QString WideLine()
{
  return LineAcross(APad(0).x - 0.5, APad(WideRoutes - 1).x + 0.5);
}

// The fixture's window, the whole board in view, the top layer current.
class tBusBoard : public RouteCommand::tRouteCommandBoard
{
public:
  explicit tBusBoard(const QByteArray& text = BusText()) : tRouteCommandBoard(text)
  {
    ShowArea(0, -12.5, 70, 57.5);
    drawing()->GetSettings().SetCurrentLayer(1);
  }

  // The bundle route running, or null (the pair route is one too).
  cCmdMultiRoute* Multi() { return dynamic_cast<cCmdMultiRoute*>(running()); }
  bool Routing()
  {
    cCmdMultiRoute* multi = Multi();
    return multi && multi->IsRouting();
  }
  int32_t Spacing()
  {
    cCmdMultiRoute* multi = Multi();
    return multi ? multi->GetSpacing() : -1;
  }
  // LCLKP and LCLKN become clk_p and clk_n: a pair but for the case of its suffix.
  void RenameLowerCasePair()
  {
    if (oSignal* signal = Signal("LCLKP"))
      signal->SetName(QStringLiteral("clk_p"));
    if (oSignal* signal = Signal("LCLKN"))
      signal->SetName(QStringLiteral("clk_n"));
  }
  // The signals of the routes in progress, in the command's order.
  QStringList RouteSignals()
  {
    QStringList names;
    if (cCmdMultiRoute* multi = Multi())
      for (const tRouteData& route : multi->GetRoutes())
        names << (route.signal ? route.signal->GetName() : QStringLiteral("null"));
    return names;
  }
  // The vias of the signals, "V x,y" each.
  QStringList ViaNames(const QStringList& signalNames)
  {
    QStringList names;
    for (const QString& signal : signalNames)
      for (const oVia* via : Vias(signal.toUtf8().constData()))
        names << Name(via);
    return names;
  }
};

// The names of D0 to D3 (or of A0 to A16).
inline QStringList BusSignals(const char* prefix = "D", int count = BusRoutes)
{
  QStringList names;
  for (int i = 0; i < count; ++i)
    names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
  return names;
}

} // namespace Bus

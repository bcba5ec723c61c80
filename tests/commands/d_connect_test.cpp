// CONNECT on the command line in the device set editor: pins by GATE.PIN or alone in a
// set of one gate, pad lists that replace what a pin had, the route words kept from pin
// to pin, and the refusals that leave the device as it was.
#include "device_window.h"

#include <gtest/gtest.h>

using namespace DeviceCommandTest;

namespace ConnectTest {

struct tConnectRow {
  const char* set;
  const char* before; // typed after PACKAGE DIL14 N, may be empty
  const char* line;
  QStringList connects;
  int steps;
  QStringList messages;
};

} // namespace ConnectTest

using namespace ConnectTest;

TEST(ConnectCommand, TheFormsOfTheCommandLine)
{
  const tConnectRow rows[] = {
      {"74*00", "", "CONNECT A.I0 1 A.I1 2", {"A.I0 0 1", "A.I1 0 2"}, 1, {}},
      {"74*00", "", "CONNECT ANY P.GND '7 14'", {"P.GND 1 7 14"}, 1, {}},
      {"74*00", "", "CONNECT a.i0 ANY '1 2' A.I1 '3 4'", {"A.I0 1 1 2", "A.I1 1 3 4"}, 1, {}},
      {"74*00", "CONNECT A.I0 1", "CONNECT B.I0 1", {"B.I0 0 1"}, 1, {}},
      {"74*00", "CONNECT A.I0 1 A.I1 2", "CONNECT A.I0 ''", {"A.I1 0 2"}, 1, {}},
      {"74*00", "CONNECT A.I0 3", "CONNECT A.I0 '1 99'", {"A.I0 0 3"}, 0, {"Unknown pad: 1 99"}},
      {"74*00", "CONNECT A.I0 3", "CONNECT A.I1 1 B.O 2 3", {"A.I0 0 3"}, 0, {"Unknown gate/pin: 3"}},
      // Four gates are not added on request only: a pin needs its gate.
      {"74*00", "", "CONNECT I0 1", {}, 0, {"Unknown gate/pin: I0"}},
      {"74*00", "", "CONNECT X.I0 1", {}, 0, {"Unknown gate/pin: X.I0"}},
      {"AMP", "", "CONNECT I0 1", {"G$1.I0 0 1"}, 1, {}},
      {"AMP", "", "CONNECT G$1.1 1 G$1.2 '2 3'", {"G$1.1 0 1", "G$1.2 0 2 3"}, 1, {}},
      // The mode word alone: nothing to write without connects, the same connects
      // written again with them.
      {"74*00", "", "CONNECT ALL", {}, 0, {}},
      {"74*00", "CONNECT ANY A.I0 '1 2'", "CONNECT ALL", {"A.I0 1 1 2"}, 1, {}},
  };
  for (const tConnectRow& row : rows) {
    SCOPED_TRACE(std::string(row.set) + " " + row.before + " / " + row.line);
    tDeviceWindow w(QLatin1String(row.set));
    w.Type(QStringLiteral("PACKAGE DIL14 N"));
    if (*row.before)
      w.Type(QLatin1String(row.before));
    const QString before = w.DeviceSets();
    const int steps = w.steps();
    w.Type(QLatin1String(row.line));
    EXPECT_EQ(w.Connects(QStringLiteral("N")), row.connects);
    EXPECT_EQ(w.messages(), row.messages);
    ASSERT_EQ(w.steps(), steps + row.steps);
    if (row.steps) {
      w.undo().Undo(false);
      EXPECT_EQ(w.DeviceSets(), before) << "one undo restores the device sets";
    } else {
      EXPECT_EQ(w.DeviceSets(), before);
    }
    EXPECT_EQ(w.window->GetCurrentCommand(), nullptr);
  }
}

TEST(ConnectCommand, RefusedWithoutAPackagedVariantOrOutsideADeviceSet)
{
  tDeviceWindow w;
  w.Type(QStringLiteral("CONNECT A.I0 1"));
  EXPECT_EQ(w.messages(), QStringList{"Use the PACKAGE command to select a package variant first!"});
  EXPECT_EQ(w.steps(), 0);

  tDeviceWindow symbol{QString()};
  ASSERT_TRUE(symbol.window->EditSymbol(QStringLiteral("NAND")));
  symbol.Type(QStringLiteral("CONNECT A.I0 1"));
  EXPECT_EQ(symbol.messages(), QStringList{"The Connect command can only be used in a device!"});
}

// The modes that the context menu gives RIPUP and FANOUT by the labels of its entries.
#include "routing/d_fanout.h"
#include "routing/d_ripup.h"

#include <QString>

#include <gtest/gtest.h>

TEST(RipupFanoutModes, LabelsChooseTheModeAndOthersKeepOrClearIt)
{
  const struct {
    const char* label;
    int ripup;  // the mode after the label, starting from the one before
    int fanout;
  } cases[] = {
    {"Signal", 3, -1},
    {"Between components", 3, -1}, // no mode of its own: RIPUP keeps the last one
    {"Trace, via, or polygon", 0, -1},
    {"Connected copper On Same Layer", 2, -1},
    {"Connected copper", 1, -1},
    {"Fanout Signal", 1, 1},
    {"Fanout Device", 1, 0},
    {"fanout device", 1, -1}, // labels are compared exactly
    {"", 1, -1},
  };
  for (const auto& c : cases) {
    cCmdRipup::SetRipupModeFromMenu(QLatin1String(c.label));
    cCmdFanout::SetFanoutModeFromMenu(QLatin1String(c.label));
    EXPECT_EQ(cCmdRipup::ripupModeOverride, c.ripup) << c.label;
    EXPECT_EQ(cCmdFanout::fanoutModeOverride, c.fanout) << c.label;
  }
}

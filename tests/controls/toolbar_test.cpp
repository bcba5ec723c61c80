/*
 * Builds tool bars under several stored values of Interface.IconSize and checks the icon size each
 * bar takes, the size the class shares and the value left in KelvoRc. A bar takes the setting when
 * it is constructed, so each scoped setting must stand before the bar it is meant for. The last
 * test compares a bar's minimum height with that of a combo box.
 */
#include "u_ctrl/toolbar.h"

#include "kelvorc.h"
#include "scoped_setting.h"

#include <QComboBox>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

TEST(ToolBar, IconSizeComesFromTheSettingAndAMissingOneIsStored)
{
  const QString key = QStringLiteral("Interface.IconSize");
  struct Case {
    const char* stored;  // null: the key is missing
    int size;
  };
  const Case cases[] = {{nullptr, 20}, {"32", 32}, {"16", 16}};
  for (const Case& c : cases) {
    cScopedSetting setting("Interface.IconSize", c.stored);
    // Confirms that the scope really left the key missing for the null case; otherwise the 20
    // could come from a stored value instead of the default.
    ASSERT_EQ(KelvoRc.Contains(key), c.stored != nullptr);
    const cToolBar bar(QStringLiteral("Action"), QStringLiteral("Brd.ToolBar.Action"));
    EXPECT_EQ(bar.iconSize(), QSize(c.size, c.size)) << (c.stored ? c.stored : "missing");
    EXPECT_EQ(cToolBar::GetSharedIconSize(), c.size);
    EXPECT_EQ(KelvoRc.GetString(key), QString::number(c.size));
  }
}

TEST(ToolBar, EarlierBarsKeepTheirSizeAndTheSharedSizeFollowsTheLastOne)
{
  cScopedSetting large("Interface.IconSize", "32");
  const cToolBar first(QStringLiteral("Action"), QStringLiteral("Sch.ToolBar.Action"));
  // Must come after the first bar is built, which is expected to stay at 32.
  cScopedSetting small("Interface.IconSize", "24");
  const cToolBar second(QStringLiteral("Parameters"), QStringLiteral("Sch.ToolBar.Parameters"));
  EXPECT_EQ(first.iconSize(), QSize(32, 32));
  EXPECT_EQ(second.iconSize(), QSize(24, 24));
  EXPECT_EQ(cToolBar::GetSharedIconSize(), 24);
  EXPECT_EQ(first.windowTitle(), QStringLiteral("Action"));
  EXPECT_EQ(first.GetSettingsName(), QStringLiteral("Sch.ToolBar.Action"));
}

TEST(ToolBar, NeverLowerThanADefaultComboBox)
{
  // Icons of 8 px keep the icon size from lifting the bar above a combo box by itself.
  cScopedSetting size("Interface.IconSize", "8");
  const cToolBar bar(QStringLiteral("Commands"), QStringLiteral("Lbr.ToolBar.CommandTexts"));
  const int combo = QComboBox().sizeHint().height();
  EXPECT_GE(bar.GetMinimumHeight(), combo);
  EXPECT_GE(bar.minimumSizeHint().height(), combo);
  EXPECT_GE(bar.minimumSizeHint().height(), bar.GetMinimumHeight());
  // Only the height is raised.
  EXPECT_EQ(bar.minimumSizeHint().width(), bar.QToolBar::minimumSizeHint().width());
}

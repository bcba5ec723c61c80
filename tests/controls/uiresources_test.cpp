#include "controls/uiresources.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

TEST(UiResources, TheCamFontIsMadeOnceAndKept)
{
  const QFont* font = cUiResourcesTools::Instance().GetCamFont();
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->family().isEmpty());
  // Sizes are left to the callers, which copy it first.
  EXPECT_EQ(font->pointSize(), QFont().pointSize());
  EXPECT_FALSE(font->italic());
  EXPECT_EQ(cUiResourcesTools::Instance().GetCamFont(), font);
  EXPECT_EQ(font->family(), cUiResourcesTools::Instance().GetCamFont()->family());
  // Without the bundled face the family is Arial, whatever the system substitutes.
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/cam/fonts/Arimo-Regular.ttf"));
  if (id < 0) {
    EXPECT_EQ(font->family(), QStringLiteral("Arial"));
  } else {
    EXPECT_EQ(font->family(), QFontDatabase::applicationFontFamilies(id).value(0));
  }
}

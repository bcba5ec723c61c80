#include "cam_ui/mfgpreviewcolors.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QString>

#include <array>

namespace mfgpreviewcolors_test {

using Colours = std::array<QColor, 5>;

// The record's colours in their fixed order, read through the getters.
Colours Read(const cMfgPreviewColors& record)
{
  return {record.GetSolderMaskColor(), record.GetSilkscreenColor(), record.GetBackgroundColor(),
          record.GetCopperColor(), record.GetSubstrateColor()};
}

const QColor kPicked(0x12, 0x34, 0x56, 0x78);

} // namespace mfgpreviewcolors_test

using mfgpreviewcolors_test::Colours;
using mfgpreviewcolors_test::Read;
using mfgpreviewcolors_test::kPicked;

TEST(MfgPreviewColors, EachSetterChangesOnlyItsPosition)
{
  using Setter = void (cMfgPreviewColors::*)(const QColor&);
  const struct {
    const char* what;
    Setter set;
    int position;
  } cases[] = {
    {"solder mask", &cMfgPreviewColors::SetSolderMaskColor, 0},
    {"silkscreen", &cMfgPreviewColors::SetSilkscreenColor, 1},
    {"background", &cMfgPreviewColors::SetBackgroundColor, 2},
    {"copper", &cMfgPreviewColors::SetCopperColor, 3},
    {"substrate", &cMfgPreviewColors::SetSubstrateColor, 4},
  };
  for (const auto& c : cases) {
    cMfgPreviewColors record;
    Colours expected = Read(record);
    expected[size_t(c.position)] = kPicked;
    (record.*c.set)(kPicked);
    EXPECT_EQ(Read(record), expected) << c.what;
    // The whole value is copied, alpha included.
    EXPECT_EQ(Read(record)[size_t(c.position)].alpha(), 0x78) << c.what;
  }
}

TEST(MfgPreviewColors, KeywordSetterPicksThePositionByItsUpperCasedName)
{
  const struct {
    const char* keyword;
    int position;  // -1: nothing changes
  } cases[] = {
    {"SOLDERMASKCOLOR", 0}, {"silkscreencolor", 1}, {"BackgroundColor", 2}, {"coppercolor", 3},
    {"SUBSTRATECOLOR", 4},  {"GOLD", -1},           {"", -1},                {"COPPER", -1},
    {" COPPERCOLOR", -1},
  };
  for (const auto& c : cases) {
    cMfgPreviewColors record;
    Colours expected = Read(record);
    if (c.position >= 0)
      expected[size_t(c.position)] = kPicked;
    record.SetColor(QLatin1String(c.keyword), kPicked);
    EXPECT_EQ(Read(record), expected) << c.keyword;
  }
}

TEST(MfgPreviewColors, InvalidAndUnchangedColoursAreStoredAsTheyAre)
{
  cMfgPreviewColors record;
  record.SetCopperColor(QColor());
  EXPECT_FALSE(record.GetCopperColor().isValid());
  record.SetColor(QStringLiteral("SubstrateColor"), QColor());
  EXPECT_FALSE(record.GetSubstrateColor().isValid());

  cMfgPreviewColors other;
  const Colours before = Read(other);
  other.SetSilkscreenColor(other.GetSilkscreenColor());
  EXPECT_EQ(Read(other), before);
  // The getters answer copies: changing one leaves the record as it was.
  QColor copy = other.GetCopperColor();
  copy.setRed(1);
  EXPECT_EQ(other.GetCopperColor(), before[3]);
}

#include "checks/dfvias.h"

#include "message_answers.h"

#include <gtest/gtest.h>

namespace dfvias_test {

TEST(ViaSpanText, ParseAndFormat)
{
  struct Case {
    const char* text;
    cViaSpan span;
    const char* formatted;
  };
  const Case cases[] = {
    {"1-16", 0xF0, "1-16"},   {"16-1", 0xF0, "1-16"},     {"2-3", 0x21, "2-3"},
    {"2-3abc", 0x21, "2-3"},  {" 5- 5", 0x44, "5-5"},     {"1-2", 0x10, "1-2"},
    {"3", 1, "invalid"},      {"", 1, "invalid"},         {"2 -3", 1, "invalid"},
    {"0-3", 1, "invalid"},    {"1-17", 1, "invalid"},     {"a-b", 1, "invalid"},
    {"99999999999-2", 1, "invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseViaSpan(QString::fromLatin1(c.text)), c.span);
    EXPECT_EQ(FormatViaSpan(c.span), c.formatted);
  }
}

TEST(ViaSpanText, MakeAndValidity)
{
  EXPECT_EQ(MakeViaSpan(0, 15), 0xF0);
  EXPECT_EQ(MakeViaSpan(5, 5), 0x55);
  for (const auto& bad : {std::make_pair(3, 2), std::make_pair(-1, 2), std::make_pair(0, 16)})
    EXPECT_EQ(MakeViaSpan(bad.first, bad.second), InvalidViaSpan) << bad.first << " " << bad.second;
  EXPECT_TRUE(IsValidViaSpan(0x00));
  EXPECT_TRUE(IsValidViaSpan(0xF0));
  EXPECT_FALSE(IsValidViaSpan(0x01));
  EXPECT_FALSE(IsValidViaSpan(0x3F));
}

TEST(ViaSpanTable, FreshTableAndNormalizing)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  EXPECT_EQ(GetViaSpanEntry(table, 1, 16, 0), InvalidViaSpan);
  EXPECT_EQ(table.nonThrough, 0);
  EXPECT_EQ(NormalizeViaSpan(table, 0xF0), InvalidViaSpan);

  // What the layer setup of a board with buried vias 2-3 and through vias enters.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      if (i != j)
        table.spanLists[i][j][0] = ThroughViaSpan;
  table.spanLists[1][2][0] = table.spanLists[2][1][0] = 0x21;
  struct Case {
    cViaSpan requested;
    cViaSpan expected;
  };
  const Case cases[] = {
    {0xF0, 0xF0}, {0x21, 0x21}, {0x10, 0xF0}, {0x44, InvalidViaSpan}, {InvalidViaSpan, InvalidViaSpan}, {0x3F, InvalidViaSpan},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormalizeViaSpan(table, c.requested), c.expected) << int(c.requested);
  for (const auto& outside : {std::make_tuple(0, 1, 0), std::make_tuple(1, 17, 0), std::make_tuple(1, 2, 16)})
    EXPECT_EQ(GetViaSpanEntry(table, std::get<0>(outside), std::get<1>(outside), std::get<2>(outside)),
              InvalidViaSpan);
  SetViaSpanDefaults(table);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), InvalidViaSpan);
}

TEST(ViaSpanTable, EachPairKeepsItsSmallestSpans)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  EXPECT_FALSE(AddViaSpan(table, InvalidViaSpan, false));
  ASSERT_TRUE(AddViaSpan(table, ThroughViaSpan, false));
  EXPECT_EQ(table.nonThrough, 0);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), ThroughViaSpan);
  // A smaller span takes the place of the larger one in the pairs it joins.
  ASSERT_TRUE(AddViaSpan(table, 0x31, true));
  EXPECT_EQ(table.nonThrough, 1);
  EXPECT_TRUE(IsBlindViaSpan(table, 0x31));
  EXPECT_FALSE(IsBlindViaSpan(table, ThroughViaSpan));
  EXPECT_FALSE(IsBlindViaSpan(table, InvalidViaSpan));
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), 0x31);
  EXPECT_EQ(GetViaSpanEntry(table, 4, 2, 0), 0x31);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 1), InvalidViaSpan);
  EXPECT_EQ(GetViaSpanEntry(table, 1, 16, 0), ThroughViaSpan);
  // A span that another one inside it already serves is not entered; one that
  // overlaps without containment joins the list.
  ASSERT_TRUE(AddViaSpan(table, 0x51, false));
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), 0x31);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 1), InvalidViaSpan);
  ASSERT_TRUE(InsertViaSpan(table, 1, 2, 0x20));
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), 0x31);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 1), 0x20);
  // One span may replace several larger ones at once.
  ASSERT_TRUE(InsertViaSpan(table, 1, 2, 0x21));
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), 0x21);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 1), InvalidViaSpan);
  EXPECT_FALSE(InsertViaSpan(table, 16, 2, 0x21));
  EXPECT_FALSE(InsertViaSpan(table, 1, 2, InvalidViaSpan));
}

TEST(ViaSpanTable, AFullListTakesNoFurtherSpan)
{
  // A pair of layers can be joined by eight different spans at most, so only a table
  // filled from elsewhere can be full.
  cViaSpanTable table;
  InitViaSpanTable(table);
  for (int k = 0; k < 16; ++k)
    table.spanLists[7][8][k] = 0x00;
  cMessageAnswers answers;
  EXPECT_TRUE(InsertViaSpan(table, 7, 8, 0x87));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Too many different via types!")});
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(table.spanLists[7][8][k], 0x00) << k;
}

TEST(ViaSpanTable, NextViaTypeWalksTheTypesByFirstThenLastLayer)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  cViaSpan span = InvalidViaSpan;
  // A fresh table has no via type at all.
  EXPECT_FALSE(NextViaType(table, span));
  EXPECT_EQ(span, InvalidViaSpan);

  // Added out of order; the one-layer span is no via type.
  for (const cViaSpan added : {cViaSpan(0xFE), ThroughViaSpan, cViaSpan(0x10), cViaSpan(0x33)})
    ASSERT_TRUE(AddViaSpan(table, added, false));
  QStringList walked;
  while (NextViaType(table, span))
    walked << FormatViaSpan(span);
  EXPECT_EQ(walked, (QStringList{QStringLiteral("1-2"), QStringLiteral("1-16"), QStringLiteral("15-16")}));
  EXPECT_EQ(span, InvalidViaSpan);

  // From a given span the walk goes on after it, also from one that is no via type.
  span = 0x10;
  ASSERT_TRUE(NextViaType(table, span));
  EXPECT_EQ(span, ThroughViaSpan);
  span = 0x20;
  ASSERT_TRUE(NextViaType(table, span));
  EXPECT_EQ(span, ThroughViaSpan);
  span = 0xFE;
  EXPECT_FALSE(NextViaType(table, span));
  EXPECT_EQ(span, InvalidViaSpan);
}

}  // namespace dfvias_test

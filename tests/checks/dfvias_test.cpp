/*
 * Checks how a pair of copper layers is packed into one byte, and how a table of such spans
 * answers which via joins two layers. The low hex digit holds the first layer and the high digit
 * the last, both counted from 0, so 0x21 is layers 2-3 and 0xF0 is 1-16. The table tests start
 * from InitViaSpanTable, enter spans directly, through the add and insert calls or from a layer
 * setup text, then read the lists back by lookup, search and walk. Layer numbers passed to
 * GetViaSpanEntry count from 1, while indexes into spanLists and the arguments of MakeViaSpan and
 * InsertViaSpan count from 0.
 */
#include "checks/designrules.h"
#include "checks/dfvias.h"

#include "message_answers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dfvias_test {

TEST(ViaSpanText, ParseAndFormat)
{
  struct Case {
    const char* text;
    cViaSpan span;
    const char* formatted;
  };
  // Reversed layers are put in order, so 16-1 gives 0xF0 as 1-16 does. Text after the second
  // number is ignored and blanks before either number are accepted, but a blank before the dash is
  // not. Rejected text gives 1, which can be no real span: its first layer would be 2 and its last
  // 1.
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
    // Formats the expected span rather than the parsed one, so a parsing error does not also show
    // up as a formatting error.
    EXPECT_EQ(FormatViaSpan(c.span), c.formatted);
  }
}

TEST(ViaSpanText, MakeAndValidity)
{
  // Layer indexes 0 and 15 pack as 15 * 16 + 0 = 0xF0.
  EXPECT_EQ(MakeViaSpan(0, 15), 0xF0);
  EXPECT_EQ(MakeViaSpan(5, 5), 0x55);
  // Unlike the text parser, MakeViaSpan does not swap reversed layers: 3 and 2 are refused, as are
  // indexes outside 0 to 15.
  for (const auto& bad : {std::make_pair(3, 2), std::make_pair(-1, 2), std::make_pair(0, 16)})
    EXPECT_EQ(MakeViaSpan(bad.first, bad.second), InvalidViaSpan) << bad.first << " " << bad.second;
  // Equal digits are valid: 0x00 is a span of layer 1 alone.
  EXPECT_TRUE(IsValidViaSpan(0x00));
  EXPECT_TRUE(IsValidViaSpan(0xF0));
  EXPECT_FALSE(IsValidViaSpan(0x01));
  // The low digit F means first layer 16 and the high digit 3 means last layer 4, so the order is
  // broken.
  EXPECT_FALSE(IsValidViaSpan(0x3F));
}

TEST(ViaSpanTable, FreshTableAndFindingTheSpanToUse)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  EXPECT_EQ(GetViaSpanEntry(table, 1, 16, 0), InvalidViaSpan);
  EXPECT_EQ(table.nonThrough, 0);
  EXPECT_EQ(FindViaSpan(table, 0xF0), InvalidViaSpan);

  // What the layer setup of a board with buried vias 2-3 and through vias enters.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      if (i != j)
        table.spanLists[i][j][0] = ThroughViaSpan;
  // Both orders of the pair are written, since the lists are kept for [i][j] and [j][i] alike.
  // Indexes 1 and 2 are layers 2 and 3.
  table.spanLists[1][2][0] = table.spanLists[2][1][0] = 0x21;
  struct Case {
    cViaSpan requested;
    cViaSpan expected;
  };
  // The search returns the span that serves the requested layers, not necessarily the same one:
  // 0x10 asks for layers 1-2, whose list holds just the through via, so 0xF0 comes back. 0x44 is
  // layer 5 alone, which has no pair to look up.
  const Case cases[] = {
    {0xF0, 0xF0}, {0x21, 0x21}, {0x10, 0xF0}, {0x44, InvalidViaSpan}, {InvalidViaSpan, InvalidViaSpan}, {0x3F, InvalidViaSpan},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindViaSpan(table, c.requested), c.expected) << int(c.requested);
  // One value at a time lies just outside its range: layers run from 1 to 16 and list places from
  // 0 to 15. Reading outside gives the invalid span.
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
  // 0x31 is 2-4, so it replaces the through via in the pairs 2-3, 2-4 and 3-4, while 1-16 keeps
  // it. The flag tells that the table now has a span other than the through via.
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
  // 0x51 is 2-6 and contains 2-4, so the pair 2-3 stays as it was, although the call succeeds.
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), 0x31);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 1), InvalidViaSpan);
  // InsertViaSpan works on one pair, here layers 2 and 3. 0x20 is 1-3: it shares that pair with
  // 2-4 but neither contains the other, so both stay, in order of entry.
  ASSERT_TRUE(InsertViaSpan(table, 1, 2, 0x20));
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 0), 0x31);
  EXPECT_EQ(GetViaSpanEntry(table, 2, 3, 1), 0x20);
  // One span may replace several larger ones at once.
  ASSERT_TRUE(InsertViaSpan(table, 1, 2, 0x21));
  // 2-3 lies inside both 2-4 and 1-3, so both go and the new span takes the first place, with the
  // invalid span marking the end of the list.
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
  // 0x00 neither contains 8-9 nor lies inside it, so the insertion below can neither replace an
  // entry nor be dropped as already served. All sixteen places stay taken.
  for (int k = 0; k < 16; ++k)
    table.spanLists[7][8][k] = 0x00;
  cMessageAnswers answers;
  // A full list is reported by the message and not by the result, which is still true; callers
  // cannot take true as proof that the span was stored.
  EXPECT_TRUE(InsertViaSpan(table, 7, 8, 0x87));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Too many different via types!")});
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(table.spanLists[7][8][k], 0x00) << k;
}

TEST(ViaSpanTable, NextViaTypeWalksTheTypesByFirstThenLastLayer)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  // The invalid span starts the walk from the beginning, and the walk leaves it there again when
  // it ends, so the same variable can start another one.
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
  // 0x20 is 1-3, which is not in the table; the next type after it is 1-16.
  span = 0x20;
  ASSERT_TRUE(NextViaType(table, span));
  EXPECT_EQ(span, ThroughViaSpan);
  span = 0xFE;
  EXPECT_FALSE(NextViaType(table, span));
  EXPECT_EQ(span, InvalidViaSpan);
}

TEST(ViaSpanText, SpansBetweenOverlapsAndContainment)
{
  struct Case {
    const char *a, *b;
    int overlap;
    const char* between;
    bool aContainsB, bContainsA;
  };
  // The overlap counts shared layers: 1-4 and 3-8 share 3 and 4, giving 2. For spans that do not
  // touch, the span between runs from the last layer of the upper one to the first of the lower
  // one, so 1-2 and 3-4 give 2-3 in either order. Equal spans contain each other.
  const Case cases[] = {
    {"1-4", "3-8", 2, "1-3", false, false},   {"1-2", "3-4", 0, "2-3", false, false},
    {"3-4", "1-2", 0, "2-3", false, false},   {"1-4", "2-3", 2, "1-2", true, false},
    {"2-3", "3-5", 1, "3-3", false, false},   {"1-16", "1-16", 16, "1-1", true, true},
    {"5-5", "1-16", 1, "1-5", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    const cViaSpan a = ParseViaSpan(QLatin1String(c.a));
    const cViaSpan b = ParseViaSpan(QLatin1String(c.b));
    EXPECT_EQ(ViaSpanOverlap(a, b), c.overlap);
    EXPECT_EQ(ViaSpanOverlap(b, a), c.overlap);
    EXPECT_EQ(FormatViaSpan(ViaSpanBetween(a, b)), QLatin1String(c.between));
    EXPECT_EQ(ViaSpanContains(a, b), c.aContainsB);
    EXPECT_EQ(ViaSpanContains(b, a), c.bContainsA);
  }
  EXPECT_EQ(ViaSpanOverlap(InvalidViaSpan, ThroughViaSpan), 0);
  // A span with broken layer order shares no layer even with the through via.
  EXPECT_EQ(ViaSpanOverlap(0x3F, ThroughViaSpan), 0);
}

TEST(ViaSpanText, LayerSetsOfSpans)
{
  EXPECT_EQ(Bitset(0x21), cLayerSet({2, 3, cLayerSet::BSEND}));
  // BSR makes a range of the numbers on both sides of it, and BSEND closes the list.
  EXPECT_EQ(Bitset(ThroughViaSpan), cLayerSet({1, cLayerSet::BSR, 16, cLayerSet::BSEND}));
  EXPECT_EQ(Bitset(0x00), cLayerSet(1));
  EXPECT_TRUE(Bitset(InvalidViaSpan).IsEmpty());
  EXPECT_TRUE(Bitset(0x3F).IsEmpty());

  // One common layer is enough, so layer 41 beside layer 3 does no harm. The set 1, 4, 16
  // surrounds 2-3 without touching it, and the invalid span meets nothing even when all of 1 to 16
  // are given.
  const struct {
    cViaSpan span;
    cLayerSet layers;
    bool intersects;
  } cases[] = {
    {0x21, cLayerSet({3, 41, cLayerSet::BSEND}), true},
    {0x21, cLayerSet({1, 4, 16, cLayerSet::BSEND}), false},
    {ThroughViaSpan, cLayerSet(16), true},
    {ThroughViaSpan, cLayerSet(17), false},
    {0x00, cLayerSet(1), true},
    {InvalidViaSpan, cLayerSet({1, cLayerSet::BSR, 16, cLayerSet::BSEND}), false},
    {0x21, cLayerSet(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ViaSpanIntersects(c.span, c.layers), c.intersects) << FormatViaSpan(c.span).toStdString();
}

TEST(ViaSpanTable, ThroughThenBlindSpan)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  ASSERT_TRUE(AddViaSpan(table, ThroughViaSpan, false));
  ASSERT_TRUE(AddViaSpan(table, 0x10, true));
  const struct {
    int layer1, layer2, index;
    cViaSpan span;
  } entries[] = {
    {1, 2, 0, 0x10}, {2, 1, 0, 0x10}, {1, 2, 1, InvalidViaSpan}, {1, 3, 0, ThroughViaSpan},
    {2, 16, 0, ThroughViaSpan}, {3, 3, 0, InvalidViaSpan}, {0, 1, 0, InvalidViaSpan},
    {1, 17, 0, InvalidViaSpan}, {1, 2, 16, InvalidViaSpan}, {1, 2, -1, InvalidViaSpan},
  };
  for (const auto& e : entries)
    EXPECT_EQ(GetViaSpanEntry(table, e.layer1, e.layer2, e.index), e.span)
      << e.layer1 << " " << e.layer2 << " " << e.index;

  // Being defined and being found differ: 0x21 was never added, so it is not defined, yet the
  // through via joins its layers and is found for it.
  const struct {
    cViaSpan span;
    bool blind, defined;
    cViaSpan found;
  } spans[] = {
    {0x10, true, true, 0x10},
    {ThroughViaSpan, false, true, ThroughViaSpan},
    {0x20, false, false, ThroughViaSpan},  // layers 1 and 3 only the through via joins
    {0x21, false, false, ThroughViaSpan},
    {0x33, false, false, InvalidViaSpan},
    {InvalidViaSpan, false, false, InvalidViaSpan},
  };
  for (const auto& s : spans) {
    SCOPED_TRACE(int(s.span));
    EXPECT_EQ(IsBlindViaSpan(table, s.span), s.blind);
    EXPECT_EQ(IsDefinedViaSpan(table, s.span), s.defined);
    EXPECT_EQ(FindViaSpan(table, s.span), s.found);
  }
  EXPECT_EQ(table.nonThrough, 1);

  QStringList walked;
  cViaSpan span = InvalidViaSpan;
  while (NextViaType(table, span))
    walked << FormatViaSpan(span);
  EXPECT_EQ(walked, (QStringList{QStringLiteral("1-2"), QStringLiteral("1-16")}));
  EXPECT_EQ(span, InvalidViaSpan);
}

TEST(ViaSpanTable, RepeatedContainingAndOneLayerSpansChangeNoList)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  ASSERT_TRUE(AddViaSpan(table, 0x10, false));
  // A copy holding 1-2 alone, from which each later part starts and against which it is compared.
  const cViaSpanTable before = table;
  // A wider span leaves the pair that the narrower one already joins alone.
  ASSERT_TRUE(AddViaSpan(table, 0x30, false));
  EXPECT_EQ(GetViaSpanEntry(table, 1, 2, 0), 0x10);
  EXPECT_EQ(GetViaSpanEntry(table, 1, 2, 1), InvalidViaSpan);
  // No span joined layers 1 and 4 before, so here the wider 1-4 is entered.
  EXPECT_EQ(GetViaSpanEntry(table, 1, 4, 0), 0x30);

  cViaSpanTable again = before;
  ASSERT_TRUE(AddViaSpan(again, 0x10, false));
  EXPECT_EQ(std::memcmp(&again, &before, sizeof again), 0);

  // One layer: its blind flag and the table's flag are set, no list is touched.
  cViaSpanTable single = before;
  ASSERT_TRUE(AddViaSpan(single, 0x22, true));
  EXPECT_EQ(std::memcmp(single.spanLists, before.spanLists, sizeof single.spanLists), 0);
  EXPECT_TRUE(IsBlindViaSpan(single, 0x22));
  EXPECT_EQ(single.nonThrough, 1);
  // Search and definition go by the lists, so a span of one layer can be blind without being found
  // or defined.
  EXPECT_EQ(FindViaSpan(single, 0x22), InvalidViaSpan);
  EXPECT_FALSE(IsDefinedViaSpan(single, 0x22));

  cViaSpanTable invalid = before;
  EXPECT_FALSE(AddViaSpan(invalid, InvalidViaSpan, true));
  EXPECT_FALSE(AddViaSpan(invalid, 0x3F, true));
  // The whole table is compared, so a refused span must leave the blind flags and nonThrough alone
  // too, although the blind argument was true.
  EXPECT_EQ(std::memcmp(&invalid, &before, sizeof invalid), 0);
}

TEST(ViaSpanTable, LayerStackWithBuriedAndBlindVias)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  // The stack enters its spans into the table given to it when ParseSetup runs. The pairs 2*3 and
  // 14*15 give buried vias, the round brackets the through via, and the prefix 2: and suffix :15
  // the blind vias 1-2 and 15-16.
  cLayerStack stack(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"), &table, nullptr);
  ASSERT_TRUE(stack.ParseSetup());
  QStringList walked, blind;
  cViaSpan span = InvalidViaSpan;
  while (NextViaType(table, span)) {
    walked << FormatViaSpan(span);
    if (IsBlindViaSpan(table, span))
      blind << FormatViaSpan(span);
    EXPECT_TRUE(IsDefinedViaSpan(table, span));
  }
  // The order is by first layer and then last, not by byte value: 1-16 is 0xF0 and still comes
  // before 2-3, which is 0x21.
  EXPECT_EQ(walked, (QStringList{QStringLiteral("1-2"), QStringLiteral("1-16"), QStringLiteral("2-3"),
                                 QStringLiteral("14-15"), QStringLiteral("15-16")}));
  EXPECT_EQ(blind, (QStringList{QStringLiteral("1-2"), QStringLiteral("15-16")}));
}

}  // namespace dfvias_test

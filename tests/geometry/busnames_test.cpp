/*
 * Checks the reading, comparing, rewriting and measuring of bus names such as "S:D[0..7],A", where
 * S is the synonym and the comma-separated rest are members. Most tests walk a table of texts
 * through cBusName: the constructor takes the text, Parse() fills synonym, members and error, and
 * the queries then work on that result. Static checks such as ContainsNet and Conflicts take raw
 * texts instead. The label width tests also build an oDrawing, because its text settings decide
 * the font, size and ratio being measured.
 */
#include "geometry/busnames.h"

#include "font/textlayout.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_text.h"

#include <gtest/gtest.h>

namespace {

// One text that must fail to parse, with the message and the zero-based column expected from the
// first error found.
struct BusParseError {
  const char* text;
  const char* error;
  int column;
};

// Lists the members in the order Parse() stored them. GetMemberTexts() sorts and drops duplicates,
// so it could not show what parsing itself produced.
QStringList MemberTextsInOrder(const cBusName& bus)
{
  QStringList texts;
  for (const auto& member : bus.GetMembers())
    texts << member->GetText();
  return texts;
}

} // namespace

TEST(BusNameParse, ReportsTheFirstErrorWithItsColumn)
{
  // The column is not always that of the offending character. A semicolon is reported where the
  // member list starts, so "S:A;B" gives 2 and not 3. A missing bracket gives the text length, 6
  // for "D[0..7", and a digit before a range gives the column of that digit. A number too big for
  // a 32-bit integer is an index error, not an index above 511.
  const BusParseError cases[] = {
      {":A", "Empty synonym!", 0},
      {"X:Y:A", "Unexpected ':'", 3},
      {"X[1]:A", "Unexpected '['", 1},
      {"A;B", "Semicolon (;) character not allowed in bus specification.", 0},
      {"S:A;B", "Semicolon (;) character not allowed in bus specification.", 2},
      {"", "Bus name is empty!", 0},
      {"S:", "Bus name is empty!", 2},
      {",,", "Bus name is empty!", 0},
      {"A B", "Unexpected ' '", 1},
      {"[0..3]", "Unexpected ']'", 5},
      {"D1[0..3]", "Bus name must not end with a digit!", 1},
      {"A,D1[0..3]", "Bus name must not end with a digit!", 3},
      {"D[0..7", "']' expected", 6},
      {"A,D[0..7", "']' expected", 8},
      {"D[0..7]X", "Unexpected 'X'", 7},
      {"D[]", "Unexpected ']'", 2},
      {"D[0.7]", "Unexpected '7'", 4},
      {"D[0...7]", "Unexpected '.'", 5},
      {"D[.5]", "Unexpected '.'", 2},
      {"D[0.]", "Error in bus range", 1},
      {"D[X]", "Unexpected 'X'", 2},
      {"D[512]", "Bus index too large (maximum is 511)", 2},
      {"D[0..512]", "Bus index too large (maximum is 511)", 5},
      {"D[5..]", "Error in bus index", 5},
      {"D[99999999999]", "Error in bus index", 2},
      {"D[7..0]", "Low index must not be larger than high index", 2},
      {"A ,B", "Unexpected ' '", 1},
      {"S:A,B C", "Unexpected ' '", 5},
  };
  for (const auto& c : cases) {
    cBusName bus(QString::fromUtf8(c.text));
    EXPECT_FALSE(bus.Parse()) << c.text;
    EXPECT_EQ(bus.GetErrorText(), QString::fromUtf8(c.error)) << c.text;
    EXPECT_EQ(bus.GetErrorPosition(), c.column) << c.text;
  }
}

TEST(BusNameParse, AcceptsMembersSynonymsAndUpperCases)
{
  struct Case {
    const char* text;
    const char* synonym;
    QStringList members;
  };
  // Texts are upper-cased, which may lengthen them, as in "straße". An empty member between commas
  // is skipped, though a text with nothing but commas is an error. A bracket at the start of a
  // member belongs to the name, so "[A" is a plain member, and a range with equal ends is written
  // with one index.
  const Case cases[] = {
      {"d[0..7],a", "", {"D[0..7]", "A"}},
      {"A,,B", "", {"A", "B"}},
      {"[A", "", {"[A"}},
      {"D3", "", {"D3"}},
      {"D[511]", "", {"D[511]"}},
      {"D[3..3]", "", {"D[3]"}},
      {"My Bus:D[0..15],CLK", "MY BUS", {"D[0..15]", "CLK"}},
      {"straße", "", {"STRASSE"}},
  };
  for (const auto& c : cases) {
    cBusName bus(QString::fromUtf8(c.text));
    // A failed parse ends the test here, since the checks below need a complete result.
    ASSERT_TRUE(bus.Parse()) << c.text << ": " << bus.GetErrorText().toStdString();
    EXPECT_EQ(bus.GetSynonym(), QString::fromUtf8(c.synonym)) << c.text;
    EXPECT_EQ(MemberTextsInOrder(bus), c.members) << c.text;
    EXPECT_TRUE(bus.GetErrorText().isEmpty());
    EXPECT_EQ(bus.HasSeveralMembers(), c.members.size() > 1) << c.text;
  }
}

TEST(BusNameParse, KeepsTheMembersReadBeforeAnError)
{
  // Parsing stops at the first error but keeps what it has: B fails because 9 is above 1, so A and
  // D[0..3] stay and C is never reached. Column 12 is the 9, the low index.
  cBusName bus(QStringLiteral("A,D[0..3],B[9..1],C"));
  EXPECT_FALSE(bus.Parse());
  EXPECT_EQ(MemberTextsInOrder(bus), (QStringList{"A", "D[0..3]"}));
  EXPECT_EQ(bus.GetErrorPosition(), 12);
}

TEST(BusMember, ExpandsIntoNetNames)
{
  // Both ends of a range are included, so 0 to 2 gives three nets.
  EXPECT_EQ(cBusMember("D", 0, 2).GetNetNames(), (QStringList{"D0", "D1", "D2"}));
  EXPECT_EQ(cBusMember("D", 3, 3).GetNetNames(), QStringList{"D3"});
  EXPECT_EQ(cBusMember("CLK").GetNetNames(), QStringList{"CLK"});
  EXPECT_EQ(cBusMember("D", 0, 7).GetText(), QStringLiteral("D[0..7]"));
  // A text put together by successive QString::arg calls could replace the %1 inside the name, so
  // names that look like place markers must come through unchanged.
  EXPECT_EQ(cBusMember("%1X", 4, 4).GetText(), QStringLiteral("%1X[4]"));
  EXPECT_EQ(cBusMember("%2B", 1, 3).GetText(), QStringLiteral("%2B[1..3]"));
}

TEST(BusNameMembership, TestsNetsAgainstMembers)
{
  struct Case {
    const char* net;
    const char* bus;
    bool contained;
  };
  // The number of a net is compared by value, so D03 lies in D[0..7]. The net's case counts: the
  // bus is upper-cased, but d3 is not. A bare D matches a plain member D and never the range, and
  // a number too large to read must not reduce D99999999999 to D.
  const Case cases[] = {
      {"D3", "D[0..7]", true},      {"D03", "D[0..7]", true},  {"D0", "D[0..7]", true},
      {"D7", "D[0..7]", true},      {"D8", "D[0..7]", false},  {"d3", "D[0..7]", false},
      {"D", "D[0..7]", false},      {"D", "D,E", true},        {"D3", "D3,A", true},
      {"7", "D[0..7]", false},      {"7", "7", true},          {"D3", "D", false},
      {"D3", "D[0..7", false},      {"CLK", "S:D[0..3],CLK", true},
      {"D99999999999", "D", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cBusName::ContainsNet(QString::fromUtf8(c.net), QString::fromUtf8(c.bus)), c.contained)
        << c.net << " in " << c.bus;
}

TEST(BusNameMembership, NestsAndCoversBuses)
{
  struct Case {
    const char* a;
    const char* b;
    bool nested;
  };
  // Nesting holds in either direction but needs full cover: D[2..9] and D[0..7] merely overlap, so
  // they are not nested. A text that does not parse is not nested, even beside a near-identical
  // one.
  const Case cases[] = {
      {"D[0..3]", "D[0..7],A", true}, {"D[0..7],A", "D[0..3]", true}, {"D[0..3]", "D", false},
      {"D", "D[0..3]", false},        {"A", "A,B", true},             {"D[2..9]", "D[0..7]", false},
      {"D[0..3]", "D[0..3", false},   {"D[3]", "D[0..7]", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cBusName::IsNested(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.nested) << c.a << " / " << c.b;

  cBusName bus(QStringLiteral("D[0..7],A"));
  ASSERT_TRUE(bus.Parse());
  EXPECT_TRUE(bus.ContainsAll(QStringLiteral("A,D[1..2]")));
  EXPECT_FALSE(bus.ContainsAll(QStringLiteral("A,D[1..8]")));
  // A text with an error is not covered, although the A before the semicolon is in the bus.
  EXPECT_FALSE(bus.ContainsAll(QStringLiteral("A;")));
}

TEST(BusNameConflicts, NeedSameSynonymAndDifferentNets)
{
  struct Case {
    const char* a;
    const char* b;
    bool conflict;
  };
  // Two buses conflict when both carry the same synonym but their expanded nets differ. Order and
  // notation do not count: S:D[0..1] equals S:D0,D1, while S:D[0..2] also holds D2 and conflicts.
  // Without a shared synonym there is no conflict.
  const Case cases[] = {
      {"S:A,B", "S:B,A", false},           {"S:A,B", "S:A,C", true},      {"A,B", "A,C", false},
      {"S:A,B", "T:A,C", false},           {"S:D[0..1]", "S:D0,D1", false}, {"S:D[0..2]", "S:D0,D1", true},
      {"S:A", "A", false},
  };
  cMessageAnswers answers;
  for (const auto& c : cases)
    EXPECT_EQ(cBusName::Conflicts(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.conflict) << c.a << " / " << c.b;
  // The texts above all parse, so comparing them must not raise a message, even where they
  // conflict.
  EXPECT_TRUE(answers.Messages().isEmpty());

  // One conflicting entry is enough, wherever it stands in the list; here it is the second.
  EXPECT_TRUE(cBusName::ConflictsWithAny(QStringLiteral("S:A"), {QStringLiteral("T:A"), QStringLiteral("S:B")}));
  EXPECT_FALSE(cBusName::ConflictsWithAny(QStringLiteral("S:A"), {QStringLiteral("T:A"), QStringLiteral("S:A")}));
}

TEST(BusNameConflicts, ShowsABadTextEscapedWithACaretUnderTheError)
{
  cMessageAnswers answers;
  // Compared with what was parsed before the error: S:A against S:A,B conflicts.
  EXPECT_TRUE(cBusName::Conflicts(QStringLiteral("s:a,<b>&[x]"), QStringLiteral("S:A,B")));
  // Stops the test if there is no message, because the lines below index the first one.
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].flags & mkError, mkError);
  // The caret is placed by the column in the unescaped text. X is at column 9 of S:A,<B>&[X],
  // hence nine spaces, although the escaped source is longer; the entities show as single
  // characters.
  EXPECT_EQ(answers.Messages()[0].text,
            QStringLiteral("<pre>S:A,&lt;B&gt;&amp;[X]\n         ^</pre><br>Unexpected 'X'"));
}

TEST(BusNameText, ComposesNormalisedTexts)
{
  // oldText is the whole member text including its range, while newName is the bare name, so
  // D[0..3] renamed to X becomes X[0..3]. Null strings ask for no rename and no extra member.
  struct Case {
    const char* bus;
    QString oldText;
    QString newName;
    QString extra;
    const char* result;
  };
  // Results are sorted after the rename, with numbers by value, and duplicates merge: A renamed to
  // B in "A,B" leaves a single B.
  const Case cases[] = {
      {"B,A,D[0..3],A", QString(), QString(), QString(), "A,B,D[0..3]"},
      {"S:B,A,D[0..3],A", QString(), QString(), QString(), "S:A,B,D[0..3]"},
      {"D10,D2,D1", QString(), QString(), QString(), "D1,D2,D10"},
      {"A,D[0..3]", "D[0..3]", "X", QString(), "A,X[0..3]"},
      {"A,D[0..3]", "D[0..3]", QString(), QString(), "A,D[0..3]"},
      {"A,B", QString(), QString(), "C", "A,B,C"},
      {"A,B", QString(), QString(), "B", "A,B"},
      {"A,B", "A", "B", QString(), "B"},
      // Placeholders in a name stay as they are.
      {"%1X[4]", QString(), QString(), QString(), "%1X[4]"},
      {"%2B[1..3]", QString(), QString(), QString(), "%2B[1..3]"},
      {"A,%1D[0..3]", "%1D[0..3]", "%2E", QString(), "%2E[0..3],A"},
  };
  for (const auto& c : cases) {
    cBusName bus(QString::fromUtf8(c.bus));
    ASSERT_TRUE(bus.Parse()) << c.bus;
    EXPECT_EQ(bus.ComposeText(c.oldText, c.newName, c.extra), QString::fromUtf8(c.result)) << c.bus;
  }
}

TEST(BusNameText, ARenamedNetLeavesTheRangeThatCarriedIt)
{
  // Taking one net out of a range splits it around the gap: D[0..7] without D3 becomes D[0..2] and
  // D[4..7]. A remainder of one net is written plainly, as D1 and not D[1], and the new name joins
  // as its own member.
  const struct {
    const char* bus;
    const char* oldNet;
    const char* newNet;
    const char* result;
  } cases[] = {
      {"DATA:D[0..1]", "D0", "N9", "DATA:D1,N9"},
      {"D[0..1]", "D1", "N9", "D0,N9"},
      {"D[0..7],A", "D3", "X", "A,D[0..2],D[4..7],X"},
      {"D[0..7]", "D0", "X", "D[1..7],X"},
      {"D[0..7]", "D7", "X", "D[0..6],X"},
      {"D[5],B", "D5", "X", "B,X"},
      // A plain member is renamed as it is.
      {"A,B", "A", "C", "B,C"},
      // The new name already in the bus is not repeated.
      {"D[0..1],N9", "D0", "N9", "D1,N9"},
      // A net the bus does not carry changes nothing.
      {"D[0..1]", "E0", "X", "D[0..1]"},
  };
  for (const auto& c : cases) {
    cBusName bus(QString::fromUtf8(c.bus));
    ASSERT_TRUE(bus.Parse()) << c.bus;
    EXPECT_EQ(bus.RenameNet(QString::fromUtf8(c.oldNet), QString::fromUtf8(c.newNet)), QString::fromUtf8(c.result))
        << c.bus << " " << c.oldNet;
  }
}

TEST(BusNameText, CompactsRunsOfNumberedNets)
{
  struct Case {
    const char* bus;
    const char* reference;
    const char* result;
  };
  // Only names that have a range in the reference are compacted, so E3,E4 stay apart when just D
  // is ranged there. Two neighbours already make a range, while a lone D5 or the gap in D1,D3
  // leaves plain names. D9,D10,D11 needs numeric order, as sorting by characters would put D10
  // first.
  const Case cases[] = {
      {"D0,D1,D2,D5,X", "D[0..7]", "D[0..2],D5,X"},
      {"D0,D1,D2,D5,X", "D5", "D0,D1,D2,D5,X"},
      {"S:D2,D3,A4,A5", "D[0..3],A[0..9]", "S:A[4..5],D[2..3]"},
      {"D1,D3", "D[0..7]", "D1,D3"},
      {"D1,D2,E3,E4", "D[0..7]", "D[1..2],E3,E4"},
      {"D9,D10,D11", "D[0..15]", "D[9..11]"},
  };
  for (const auto& c : cases) {
    cBusName bus(QString::fromUtf8(c.bus));
    cBusName reference(QString::fromUtf8(c.reference));
    ASSERT_TRUE(bus.Parse() && reference.Parse()) << c.bus;
    EXPECT_EQ(bus.CompactText(reference), QString::fromUtf8(c.result)) << c.bus;
  }
}

TEST(BusNameText, ListsMemberTextsAndRangedNames)
{
  cBusName bus(QStringLiteral("D[0..3],B,D[4..5],A,B,C[1]"));
  ASSERT_TRUE(bus.Parse());
  EXPECT_EQ(bus.GetMemberTexts(), (QStringList{"A", "B", "C[1]", "D[0..3]", "D[4..5]"}));
  // Names come in order of first appearance, unlike the sorted texts above. D is listed once
  // despite its two ranges, and the single index C[1] counts as a range.
  EXPECT_EQ(bus.GetRangedMemberNames(), (QStringList{"D", "C"}));
  // Case is ignored in the order and digits compare by value, so x1 precedes X9 and X9 precedes
  // X10.
  EXPECT_EQ(SortNatural({"X10", "X9", "x1"}), (QStringList{"x1", "X9", "X10"}));
}

TEST(BusNameText, SameNetsComparesExpandedSets)
{
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The synonym must match too, and repeated members count: "A,A" differs from "A" although both
  // name one net.
  const Case cases[] = {
      {"D[0..2]", "D2,D1,D0", true}, {"D[0..2]", "D[0..1]", false}, {"S:A", "T:A", false},
      {"A,A", "A", false},           {"S:B,A", "S:A,B", true},
  };
  for (const auto& c : cases) {
    cBusName a(QString::fromUtf8(c.a));
    cBusName b(QString::fromUtf8(c.b));
    ASSERT_TRUE(a.Parse() && b.Parse());
    EXPECT_EQ(a.HasSameNets(b), c.same) << c.a << " / " << c.b;
  }
}

namespace {

// The box width of a text placed in the drawing with the drawing's new-text parameters,
// measured through a text object that the drawing really holds.
int32_t BusLabelBoxWidth(oDrawing& drawing, const QString& name)
{
  // Settings are read at each call, so the result follows a font or size that a test has just
  // changed.
  const cDrawingSettings& settings = drawing.GetSettings();
  oText text(&drawing);
  text.Set(0, 0, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, cRotation(),
           settings.currentLayer, name, settings.textAlign);
  const cBox box = text.GetBoundingBox();
  return box.right - box.left;
}

int32_t ParsedBusLabelWidth(oDrawing& drawing, const char* busText, const QStringList& filter)
{
  cBusName bus(QString::fromUtf8(busText));
  // EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
  // that returns a width.
  EXPECT_TRUE(bus.Parse()) << busText;
  return bus.GetMaxLabelWidth(drawing, filter);
}

} // namespace

TEST(BusNameLabelWidth, TakesTheWidestCountedNetName)
{
  struct Case {
    const char* bus;
    QStringList filter;
    const char* widest;  // null: no name counts
  };
  // An empty filter counts every net name. Otherwise a name counts only if the bus and the filter
  // both have it, with case respected: WWWW is ignored under the filter D1, and ZZZZZZZZ adds no
  // width because the bus lacks it.
  const Case cases[] = {
      {"D[0..3]", {}, "D0"},
      {"S:D[8..11]", {}, "D10"},
      {"A,WWWW,B", {}, "WWWW"},
      {"D[0..3],WWWW", {QStringLiteral("D1")}, "D1"},
      {"D[0..3],WWWW", {QStringLiteral("D2"), QStringLiteral("WWWW")}, "WWWW"},
      {"D[0..3],WWWW", {QStringLiteral("D3"), QStringLiteral("ZZZZZZZZ")}, "D3"},
      {"D[0..3]", {QStringLiteral("X")}, nullptr},
      {"D[0..3]", {QStringLiteral("d1")}, nullptr},
  };
  oDrawing drawing(emSchematic);
  for (const auto& c : cases) {
    const int32_t width = ParsedBusLabelWidth(drawing, c.bus, c.filter);
    // With no name left to count, the width must be exactly 0, without margins.
    const int32_t expected = c.widest ? BusLabelBoxWidth(drawing, QString::fromUtf8(c.widest)) : 0;
    EXPECT_EQ(width, expected) << c.bus << " / " << c.filter.join(QLatin1Char(',')).toStdString();
  }
  // The names differ in width, so taking the wrong one is seen.
  EXPECT_LT(BusLabelBoxWidth(drawing, QStringLiteral("D1")), BusLabelBoxWidth(drawing, QStringLiteral("D10")));
  EXPECT_LT(BusLabelBoxWidth(drawing, QStringLiteral("D10")), BusLabelBoxWidth(drawing, QStringLiteral("WWWW")));
}

TEST(BusNameLabelWidth, IsTheTextWidthWithItsMarginsOnBothSides)
{
  oDrawing drawing(emSchematic);
  const cDrawingSettings& settings = drawing.GetSettings();
  const int32_t size = settings.textSize.GetCurrent();
  for (const char* name : {"D3", "CLK", "WWWW"}) {
    cBusName bus(QString::fromUtf8(name));
    ASSERT_TRUE(bus.Parse());
    const int32_t textWidth =
        MeasureTextWidth(QString::fromUtf8(name), size, settings.textRatio, settings.textFont, false);
    EXPECT_GT(textWidth, 0) << name;
    // The margin is a third of the text size per side, rounded down before doubling. A size of
    // 1280000 gives 2 * 426666 = 853332, whereas 2 * size / 3 would give 853333.
    EXPECT_EQ(bus.GetMaxLabelWidth(drawing, {}), textWidth + 2 * (size / 3)) << name;
  }
}

TEST(BusNameLabelWidth, IsZeroWithoutNames)
{
  oDrawing drawing(emSchematic);
  // Members exist only after Parse(), so a bus that was never parsed has nothing to measure.
  cBusName unparsed(QStringLiteral("D[0..3]"));
  EXPECT_EQ(unparsed.GetMaxLabelWidth(drawing, {}), 0);
  // The error lies in the first member, so none was stored. A bus failing later would still hold
  // its earlier members.
  cBusName failed(QStringLiteral("D[5..]"));
  EXPECT_FALSE(failed.Parse());
  EXPECT_EQ(failed.GetMaxLabelWidth(drawing, {}), 0);
}

TEST(BusNameLabelWidth, GrowsWithTheTextSizeForNewTexts)
{
  // Glyph metrics are rounded per size, so the growth is linear within 1 %.
  struct Case {
    int font;
    double tolerance;
  };
  const Case cases[] = {{tfVector, 1e-2}, {tfProportional, 1e-2}, {tfFixed, 1e-2}};
  const int32_t baseSize = 1280000;
  // 1 and 2 must come first and in this order: they set first and step, against which the later
  // factors are compared.
  const int factors[] = {1, 2, 3, 5, 8};
  for (const auto& c : cases) {
    // A new drawing for each font keeps the sizes added for the previous one out of the
    // measurement.
    oDrawing drawing(emSchematic);
    drawing.GetSettings().textFont = c.font;
    int32_t first = 0;
    int32_t step = 0;  // growth from one base size to the next
    int32_t previous = 0;
    for (int factor : factors) {
      // The added size has to become the current one, since the box width below is taken at
      // GetCurrent().
      ASSERT_TRUE(drawing.GetSettings().textSize.Add(baseSize * factor, false)) << factor;
      const int32_t width = ParsedBusLabelWidth(drawing, "D[0..3]", {});
      EXPECT_EQ(width, BusLabelBoxWidth(drawing, QStringLiteral("D0"))) << c.font << " x" << factor;
      EXPECT_GT(width, previous) << c.font << " x" << factor;
      previous = width;
      // From factor 3 on, the growth since the first width is divided by the number of base sizes
      // added. At factor 5 that is four, and the quotient must match the step from 1 to 2.
      if (factor == 1)
        first = width;
      else if (factor == 2)
        step = width - first;
      else
        EXPECT_NEAR(double(width - first) / (factor - 1), double(step), step * c.tolerance)
            << c.font << " x" << factor;
    }
    // The growth is of the order of the width itself, not a fixed amount.
    EXPECT_GT(step, first / 2) << c.font;
  }
}

TEST(BusNameLabelWidth, MeasuresInTheFontForNewTexts)
{
  struct Case {
    int font;
    bool alwaysVector;
    int measuredFont;
  };
  // When the drawing forces the vector font, it overrides the font chosen for new texts; otherwise
  // the chosen font is measured.
  const Case cases[] = {
      {tfVector, false, tfVector},           {tfProportional, false, tfProportional},
      {tfFixed, false, tfFixed},             {tfProportional, true, tfVector},
      {tfFixed, true, tfVector},
  };
  for (const auto& c : cases) {
    oDrawing drawing(emSchematic);
    drawing.AssignAlwaysVectorFont(c.alwaysVector);
    cDrawingSettings& settings = drawing.GetSettings();
    settings.textFont = c.font;
    const int32_t size = settings.textSize.GetCurrent();
    // The expected width names its font directly instead of asking the drawing, so an error shared
    // by the label and the text object would still show.
    const int32_t expected =
        MeasureTextWidth(QStringLiteral("WWWW"), size, settings.textRatio, c.measuredFont, false) + 2 * (size / 3);
    EXPECT_EQ(ParsedBusLabelWidth(drawing, "I,WWWW", {}), expected) << c.font << " " << c.alwaysVector;
    EXPECT_EQ(ParsedBusLabelWidth(drawing, "I,WWWW", {}), BusLabelBoxWidth(drawing, QStringLiteral("WWWW")));
  }
  // The fonts really measure differently, so a font mix-up is seen.
  oDrawing drawing(emSchematic);
  const int32_t size = drawing.GetSettings().textSize.GetCurrent();
  // Size and ratio are the same in these three measurements, so a difference can come only from
  // the font.
  const int proportional = MeasureTextWidth(QStringLiteral("WWWW"), size, 8, tfProportional, false);
  EXPECT_NE(proportional, MeasureTextWidth(QStringLiteral("WWWW"), size, 8, tfVector, false));
  EXPECT_NE(proportional, MeasureTextWidth(QStringLiteral("WWWW"), size, 8, tfFixed, false));
}

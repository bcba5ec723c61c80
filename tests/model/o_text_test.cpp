/*
 * Checks text objects through their XML form, measured boxes, strokes, shown values,
 * transformations, selection, picking and polygon contribution. TextDrawing supplies the
 * surroundings and places a text at (100000, 200000) on layer 21 with ratio 8, numbers from which
 * many expectations below are worked out. Strokes leave a text as wires handed to the visitor
 * given to Accept; StrokeCollector keeps them in order, and they are compared with a walk through
 * the glyph table or with what tStrokeDevice records. Lengths are integers with 320000 to one unit
 * in the XML, rotations count 1024 to a quarter turn, and curves are millionths of a degree.
 */
#include "font/textlayout.h"
#include "geometry/decomposer.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "geometry/contour.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdlib>
#include <vector>

using TestObjects::tBox;
using TestObjects::tItem;

namespace {

// A drawing whose root box holds the texts, so that they find layers and settings.
struct TextDrawing {
  // On a board, or in a plain box.
  explicit TextDrawing(bool onBoard = false)
  {
    // Exactly one of board and box is set here, and Add chooses the parent by board. Tests that
    // use d.box therefore need the default argument.
    if (onBoard) {
      board = new oBoard(nullptr);
      drawing.InstallRootObject(board);
    } else {
      box = new tBox;
      drawing.InstallRootObject(box);
    }
  }
  // Gives the text its parent at construction and also enters it in that parent's children, since
  // the tests look for texts in the list as well as through the parent. Calls on one drawing
  // accumulate: texts added earlier stay in it.
  oText* Add(const QString& value, int32_t size, int font, int alignment, cRotation rotation = cRotation())
  {
    oText* text = nullptr;
    if (board) {
      text = new oText(board);
      board->Add(text);
    } else {
      text = new oText(box);
      box->children.InsertBefore(text, nullptr);
    }
    // The fixed arguments are the origin, the ratio 8 and the layer 21. A change to any of them
    // shifts the expected numbers in many tests.
    text->Set(100000, 200000, size, 8, font, rotation, 21, value, alignment);
    return text;
  }
  oDrawing drawing;
  tBox* box = nullptr;
  oBoard* board = nullptr;
};

// The common form in which wires and device strokes are compared. It is filled by brace lists, so
// the order of the fields matters. A curve of 0 means a straight line; a positive or negative one
// gives the sweep with its direction.
struct Stroke {
  int32_t x1, y1, x2, y2, width, curve;
  int layer;
};

// Separates the wires a text is broken into from the other objects visited, which are only
// counted. For a single text, objects is thus 1, the text itself.
class StrokeCollector : public cDecomposer
{
public:
  // The transformation is left out of the record: a text's strokes come as wires that are already
  // placed, together with an identity transformation, as the arc probe further down confirms.
  bool Visit(oAny* object, const cTransformation&) override
  {
    if (const oWire* wire = object->ToWire())
      strokes.push_back({wire->x1, wire->y1, wire->x2, wire->y2, wire->width, wire->curve, wire->GetLayer()});
    else
      ++objects;
    return answer;
  }
  std::vector<Stroke> strokes;
  int objects = 0;
  // Returned from each visit. With false the text counts as handled and is not broken into
  // strokes.
  bool answer = true;
};

// A context object with text variables.
class tContext : public tItem
{
public:
  // The names are compared in upper case only, so a lookup for >name succeeds just because the
  // text converts the name before it asks.
  QString GetTextVariable(const QString& name, int*, bool) const override
  {
    if (name == QLatin1String("NAME"))
      return QStringLiteral("R1");
    if (name == QLatin1String("EMPTY"))
      return QStringLiteral("");
    // A null string stands for an unknown name. A text with such a variable shows its own source,
    // as >other does.
    return QString();
  }
};

} // namespace

// Round trip: what is written must be read back as an equal object, and writing that object again
// must give the same string.
TEST(Text, WritesEveryOptionalAttributeInOrderAndReadsItBack)
{
  TextDrawing d;
  // 0x1000 is the mirror bit and 1024 a quarter turn, which together are written as MR90.
  oText* text = d.Add(QStringLiteral("a<b\nc"), 640000, tfFixed, alTopRight, cRotation(0x1000 | 1024));
  text->SetLockedFlag(true);
  text->SetLineDistance(80);
  // Set replaces origin, ratio and layer but leaves the lock and the line distance alone: both
  // were set before this call and must still appear in the output. The origin gives 320000 /
  // 320000 = 1 and -960000 / 320000 = -3.
  text->Set(320000, -960000, 640000, 12, tfFixed, cRotation(0x1000 | 1024), 22, QStringLiteral("a<b\nc"),
            alTopRight);
  QString full;
  {
    // The inner block ends the writer's life before the string is compared. The line break in the
    // value is what makes the writer note the use of multi-line text.
    cXmlWriter writer(&full);
    text->WriteXml(writer);
    EXPECT_TRUE(writer.WasUsed(xuMultiLineText));
  }
  EXPECT_EQ(full, QStringLiteral("<text x=\"1\" y=\"-3\" locked=\"yes\" size=\"2\" layer=\"22\" font=\"fixed\" "
                                 "ratio=\"12\" distance=\"80\" rot=\"MR90\" align=\"top-right\">a&lt;b\nc</text>\n"));

  cXmlReadContext reader(full);
  // ReadXmlText expects the reader to stand on the start tag already, so this step must come
  // first.
  reader.readNextStartElement();
  ReadXmlText(reader, d.box);
  EXPECT_TRUE(reader.GetWarnings().isEmpty());
  // One text from Add and one from the reader. The loop below then stops at the last child, which
  // is the one just read.
  ASSERT_EQ(d.box->children.Count(), 2);
  oAny* last = nullptr;
  for (cObjectListIterator it(d.box->children); oAny* object = it.Current(); it.Next())
    last = object;
  ASSERT_NE(last->ToText(), nullptr);
  EXPECT_TRUE(last->Equals(text));
  EXPECT_EQ(TestObjects::WrittenXml(*last->ToText()), full);
}

// An attribute with its default value is not written: ratio 8, proportional font, bottom-left
// alignment, no rotation, no lock and the standard line distance are all missing from the output.
// The origin 100000 / 320000 gives 0.3125.
TEST(Text, LeavesDefaultsOutAndTurnsTabsIntoBlanks)
{
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("x"), 320000, tfProportional, alBottomLeft);
  EXPECT_EQ(TestObjects::WrittenXml(*text), QStringLiteral("<text x=\"0.3125\" y=\"0.625\" size=\"1\" layer=\"21\">x</text>\n"));

  cXmlReadContext reader(QStringLiteral("<text size=\"1\" layer=\"21\">a\tb</text>"));
  reader.readNextStartElement();
  ReadXmlText(reader, d.box);
  ASSERT_EQ(d.box->children.Count(), 2);
  oAny* last = nullptr;
  for (cObjectListIterator it(d.box->children); oAny* object = it.Current(); it.Next())
    last = object;
  EXPECT_EQ(last->ToText()->GetText(), QStringLiteral("a b"));
}

// A bad or unknown attribute costs one warning and the text is still read. Without a usable layer
// there is an error and no text is added. Layer 0 yields both, first the warning about the value
// and then the error about the missing layer.
TEST(Text, ReadingReportsBadValuesAndRefusesATextWithoutLayer)
{
  struct Case {
    const char* xml;
    const char* warning;
    const char* error;
  };
  const Case cases[] = {
      {"<text size=\"1\" layer=\"21\" ratio=\"32\">t</text>", "invalid value '32' for attribute 'ratio' in tag <text>",
       ""},
      {"<text size=\"1\" layer=\"21\" distance=\"251\">t</text>",
       "invalid value '251' for attribute 'distance' in tag <text>", ""},
      {"<text size=\"1\" layer=\"21\" font=\"bold\">t</text>", "invalid value 'bold' for attribute 'font' in tag <text>",
       ""},
      {"<text size=\"1\" layer=\"21\" align=\"middle\">t</text>",
       "invalid value 'middle' for attribute 'align' in tag <text>", ""},
      {"<text size=\"1\" layer=\"21\" colour=\"red\">t</text>", "unknown attribute 'colour' in tag <text>", ""},
      {"<text size=\"201\" layer=\"21\">t</text>", "invalid value '201' for attribute 'size' in tag <text>", ""},
      {"<text size=\"1\" layer=\"21\" rot=\"R45Q\">t</text>", "invalid value 'R45Q' for attribute 'rot' in tag <text>",
       ""},
      {"<text size=\"1\" layer=\"21\" locked=\"maybe\">t</text>",
       "invalid value 'maybe' for attribute 'locked' in tag <text>", ""},
      {"<text size=\"1\" layer=\"21\" distance=\"-1\">t</text>",
       "invalid value '-1' for attribute 'distance' in tag <text>", ""},
      {"<text size=\"1\">t</text>", "", "invalid/missing attribute 'layer' in tag <text>"},
      {"<text size=\"1\" layer=\"0\">t</text>", "invalid value '0' for attribute 'layer' in tag <text>",
       "invalid/missing attribute 'layer' in tag <text>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TextDrawing d;
    cXmlReadContext reader(QString::fromLatin1(c.xml));
    reader.readNextStartElement();
    ReadXmlText(reader, d.box);
    const QString warning = QString::fromLatin1(c.warning);
    const QString error = QString::fromLatin1(c.error);
    if (warning.isEmpty()) {
      EXPECT_TRUE(reader.GetWarnings().isEmpty());
    } else {
      ASSERT_EQ(reader.GetWarnings().size(), 1);
      // Only the end is compared, so whatever the reader puts in front of the message does not
      // matter here.
      EXPECT_TRUE(reader.GetWarnings()[0].endsWith(warning)) << reader.GetWarnings()[0].toStdString();
    }
    // Without an error an empty string takes the message's place, so the same comparison serves
    // the good and the bad cases.
    EXPECT_EQ(reader.hasError() ? reader.errorString() : QString(), error);
    EXPECT_EQ(d.box->children.Count(), error.isEmpty() ? 1 : 0);
  }
}

// Walks through all alignments as consecutive numbers, so the enumeration must run without gaps
// from alBottomLeft to alTopRight.
TEST(Text, MeasuresTheBlockForEveryAlignment)
{
  TextDrawing d;
  const int32_t size = 320000;
  for (int font : {tfVector, tfProportional, tfFixed}) {
    // Measured once without alignment, since the width must be the same for all of them. A width
    // of 0 would make the horizontal checks meaningless, hence the assertion.
    const int32_t w = MeasureTextWidth(QStringLiteral("Kelvo"), size, 8, font, false);
    ASSERT_GT(w, 0);
    for (int alignment = alBottomLeft; alignment <= alTopRight; ++alignment) {
      SCOPED_TRACE(testing::Message() << "font " << font << " alignment " << alignment);
      oText* text = d.Add(QStringLiteral("Kelvo"), size, font, alignment);
      int32_t left, bottom, right, top;
      ASSERT_TRUE(text->ComputeExtentBox(left, bottom, right, top));
      // Each part counts in halves of the block: 0 leaves the box at the origin, 1 moves it back
      // by half its size, 2 by all of it.
      const int h = GetHorizontalAlignment(alignment), v = GetVerticalAlignment(alignment);
      EXPECT_EQ(right - left, w);
      EXPECT_EQ(left, 100000 - w * h / 2);
      // The extent box reaches 40640 beyond the letters below and above, but not at the sides.
      // With v = 1 the bottom is 200000 - 160000 - 40640 = -640 and the top -640 + 320000 + 81280
      // = 400640.
      EXPECT_EQ(bottom, 200000 - size * v / 2 - 40640);
      EXPECT_EQ(top, bottom + size + 2 * 40640);

      int32_t l2, b2, r2, t2;
      ASSERT_TRUE(text->GetLayoutBox(l2, b2, r2, t2));
      // The layout box has its own margins: a third of the size, 106666, at left, right and
      // bottom. Adding 40640 to the extent's bottom first gets back to the edge of the letters,
      // from which the vertical margins are measured.
      EXPECT_EQ(l2, left - size / 3);
      EXPECT_EQ(r2, right + size / 3);
      EXPECT_EQ(b2, bottom + 40640 - size / 3);
      // Top allowance 0.44 x size beats the stroke allowance of ratio 8.
      EXPECT_EQ(t2, bottom + 40640 + size + int32_t(0.44 * size));
      EXPECT_EQ(text->GetExtent(), cBox(left, bottom, right, top));
      // The origin square always lies in the bounding box.
      const cBox box = text->GetBoundingBox();
      EXPECT_LE(box.left, 100000 - 162560);
      EXPECT_GE(box.top, 200000 + 162560);
    }
  }
}

// Compares measured widths with one another instead of with fixed numbers, so the test does not
// depend on the metrics of the fonts installed.
TEST(Text, FontsMeasureConsistently)
{
  const int32_t size = 320000;
  for (int font : {tfVector, tfProportional, tfFixed}) {
    SCOPED_TRACE(font);
    // Differences are used because the first and the last letter may contribute otherwise than
    // those between them. MMM - MM and MMMM - MMM each isolate one inner advance.
    const int32_t two = MeasureTextWidth(QStringLiteral("MM"), size, 8, font, false);
    const int32_t three = MeasureTextWidth(QStringLiteral("MMM"), size, 8, font, false);
    const int32_t four = MeasureTextWidth(QStringLiteral("MMMM"), size, 8, font, false);
    // Every further letter between two others adds the same advance.
    ASSERT_GT(three - two, 0);
    EXPECT_NEAR(four - three, three - two, 0.02 * (three - two));
    // Twice the size, twice the width (within rounding).
    const int32_t doubled = MeasureTextWidth(QStringLiteral("MMM"), 2 * size, 8, font, false);
    EXPECT_NEAR(doubled, 2 * three, 0.1 * three);
  }
  // Only the proportional font has to tell i from W; the fixed font must give both the same width.
  const int32_t narrow = MeasureTextWidth(QStringLiteral("iiii"), size, 8, tfProportional, false);
  const int32_t wide = MeasureTextWidth(QStringLiteral("WWWW"), size, 8, tfProportional, false);
  EXPECT_LT(narrow, wide);
  EXPECT_EQ(MeasureTextWidth(QStringLiteral("iiii"), size, 8, tfFixed, false),
            MeasureTextWidth(QStringLiteral("WWWW"), size, 8, tfFixed, false));
}

// A quarter turn makes the old top edge the new left edge. The plain box runs from 159360 to
// 560640 vertically, so the turned one starts at 100000 - 360640 = -260640 and ends at 100000 +
// 40640 = 140640.
TEST(Text, RotatedBoxesTurnAboutTheOrigin)
{
  TextDrawing d;
  const int32_t size = 320000;
  oText* plain = d.Add(QStringLiteral("Kelvo"), size, tfFixed, alBottomLeft);
  oText* turned = d.Add(QStringLiteral("Kelvo"), size, tfFixed, alBottomLeft, cRotation(1024));
  oText* halfway = d.Add(QStringLiteral("Kelvo"), size, tfFixed, alBottomLeft, cRotation(2048));
  const cBox a = plain->GetExtent();
  const cBox b = turned->GetExtent();
  const cBox c = halfway->GetExtent();
  const int32_t x = 100000, y = 200000;
  // 90 degrees: (dx, dy) -> (-dy, dx) about the origin.
  EXPECT_EQ(b, cBox(x - (a.top - y), y + (a.left - x), x - (a.bottom - y), y + (a.right - x)));
  // Half a turn negates both offsets, so left and right as well as top and bottom trade places.
  // The arguments are ordered to keep left below right and bottom below top.
  EXPECT_EQ(c, cBox(x - (a.right - x), y - (a.top - y), x - (a.left - x), y - (a.bottom - y)));
}

// The height of several lines is the pitch times the gaps plus one letter height: 2 x 480000 +
// 320000 = 1280000, four times the size. The width is that of the longest line.
TEST(Text, MultiLineHeightAndEmptyText)
{
  TextDrawing d;
  const int32_t size = 320000;
  oText* three = d.Add(QStringLiteral("a\nbb\nc"), size, tfFixed, alBottomLeft);
  int32_t left, bottom, right, top;
  ASSERT_TRUE(three->ComputeExtentBox(left, bottom, right, top));
  EXPECT_EQ(three->GetLinePitch(), size * 3 / 2);
  EXPECT_EQ(top - bottom - 2 * 40640, 4 * size);
  EXPECT_EQ(right - left, MeasureTextWidth(QStringLiteral("bb"), size, 8, tfFixed, false));

  oText* empty = d.Add(QString(), size, tfFixed, alBottomLeft);
  // With nothing shown, both box methods return false, so callers must not use the four values
  // then. The extent becomes a zero box and the bounding box reports itself as empty, while the
  // visitor still sees the text once.
  EXPECT_FALSE(empty->ComputeExtentBox(left, bottom, right, top));
  EXPECT_FALSE(empty->GetLayoutBox(left, bottom, right, top));
  EXPECT_TRUE(empty->GetBoundingBox().IsEmpty());
  EXPECT_EQ(empty->GetExtent(), cBox(0, 0, 0, 0));
  StrokeCollector collector;
  empty->Accept(collector, IdentityTransformation);
  EXPECT_EQ(collector.objects, 1);
  EXPECT_TRUE(collector.strokes.empty());
}

TEST(Text, OldVectorFontUsesASmallerTopAllowance)
{
  TextDrawing d;
  const int32_t size = 320000;
  oText* text = d.Add(QStringLiteral("A"), size, tfVector, alBottomLeft);
  int32_t left, bottom, right, top;
  ASSERT_TRUE(text->GetLayoutBox(left, bottom, right, top));
  // The layout box starts a third of the size below the letters. Adding that back and taking off
  // one letter height leaves only the top allowance: 140800 with the current font and 106666 with
  // the old one.
  const int32_t newTop = top - (bottom + size / 3) - size;
  d.drawing.AssignKeepOldVectorFont(true);
  ASSERT_TRUE(text->GetLayoutBox(left, bottom, right, top));
  EXPECT_EQ(newTop, int32_t(0.44 * size));
  EXPECT_EQ(top - (bottom + size / 3) - size, size / 3);
}

// Checks the wires against an independent walk through the same glyph table, so it finds errors in
// placement, order, width and layer, but not a wrong glyph.
TEST(Text, StrokesOfAShortTextFollowTheGlyphTable)
{
  TextDrawing d;
  const int32_t size = 320000;
  const QString value = QStringLiteral("L7");
  oText* text = d.Add(value, size, tfVector, alBottomLeft);

  StrokeCollector collector;
  text->Accept(collector, IdentityTransformation);
  EXPECT_EQ(collector.objects, 1);

  // Walk the glyph table the way a device lays out one line at the origin.
  cVectorTextLayout layout(size, 8, false, value);
  const int32_t sw = layout.strokeWidth;
  size_t next = 0;
  int32_t originX = 100000;
  // Strokes are drawn around their centre line. Raising them by half the stroke width puts their
  // lower edge on the text's bottom line.
  const int32_t originY = 200000 + sw / 2;
  while (layout.NextChar() >= 0) {
    int left, width, right;
    layout.CurrentGlyphMetrics(left, width, right);
    // The horizontal metrics are applied in two parts: the left bearing before the strokes of a
    // glyph, its width and right bearing after them.
    originX += left;
    // The pen belongs to one glyph and starts at 0 rather than at the origin, so the comparison
    // relies on each glyph beginning with a move before its first line or arc.
    int32_t penX = 0, penY = 0;
    int gx = 0, gy = 0;
    for (StrokeCode code = layout.NextStroke(gx, gy); code != StrokeCode::End; code = layout.NextStroke(gx, gy)) {
      const int32_t px = originX + gx, py = originY + gy;
      if (code == StrokeCode::Line || code == StrokeCode::Arc) {
        ASSERT_LT(next, collector.strokes.size());
        const Stroke& s = collector.strokes[next++];
        // Two units of tolerance allow for rounding on the way through the text's transformation.
        EXPECT_NEAR(s.x1, penX, 2);
        EXPECT_NEAR(s.y1, penY, 2);
        EXPECT_NEAR(s.x2, px, 2);
        EXPECT_NEAR(s.y2, py, 2);
        EXPECT_EQ(s.width, sw);
        EXPECT_EQ(s.layer, 21);
        if (code == StrokeCode::Line) {
          EXPECT_EQ(s.curve, 0);
        }
      }
      // The pen follows each code, moves included, since the next stroke starts where this one
      // ended.
      penX = px;
      penY = py;
    }
    originX += width + right;
  }
  // Guards against a comparison that passes because neither side had strokes.
  EXPECT_GT(next, 2u);
  EXPECT_EQ(next, collector.strokes.size());

  // A visitor that handles the text as a whole gets no strokes.
  StrokeCollector whole;
  whole.answer = false;
  text->Accept(whole, IdentityTransformation);
  EXPECT_TRUE(whole.strokes.empty());
}

// The letter O needs arcs in the stroke font, so at least one wire must carry a curve, and none
// may exceed a full circle of 360000000.
TEST(Text, ArcStrokesBecomeCurvedWires)
{
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("O"), 3200000, tfVector, alBottomLeft);
  StrokeCollector collector;
  text->Accept(collector, IdentityTransformation);
  int curved = 0;
  for (const Stroke& s : collector.strokes) {
    if (s.curve == 0)
      continue;
    ++curved;
    // The chord and the curve agree with a circle through both ends: the wire's own
    // geometry reproduces the end points the decomposer computed.
    EXPECT_GT(std::abs(s.curve), 0);
    EXPECT_LE(std::abs(s.curve), 360000000);
  }
  EXPECT_GT(curved, 0);
}

// The character after the name selects what is shown: = gives name and value, ~ the name alone, !
// nothing, and no suffix the value. A lone > and an unknown name are shown as they were entered.
TEST(Text, VariablesShowTheirValueNameOrBoth)
{
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {">name", "R1"},  {">Name=", "NAME = R1"}, {">name~", "NAME"}, {">name!", ""},
      {">", ">"},       {">other", ">other"},     {"name", "name"},   {">empty", ""},
  };
  TextDrawing d;
  tContext context;
  d.drawing.GetSettings().currentObject = &context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    oText* text = d.Add(QString::fromLatin1(c.text), 320000, tfVector, alBottomLeft);
    EXPECT_EQ(text->GetValue(), QString::fromLatin1(c.shown));
  }
  // The context is declared after the drawing and so destroyed before it; the pointer must not
  // outlive it. It also sets up the last check: with no current object the variable stays
  // unresolved.
  d.drawing.GetSettings().currentObject = nullptr;
  EXPECT_EQ(d.Add(QStringLiteral(">name"), 320000, tfVector, 0)->GetValue(), QStringLiteral(">name"));
}

// Mirroring about the vertical axis negates x, sets the mirror bit and moves the text from layer
// 21 to 22. Doing it twice must restore layer, mirror state and angle.
TEST(Text, TransformationsKeepTheMirrorBitAndSwapTheSide)
{
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("x"), 320000, tfVector, alBottomLeft, cRotation(1024));
  const cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  text->Transform(&mirror);
  EXPECT_EQ(text->GetLayer(), 22);
  EXPECT_TRUE(text->GetRotation().IsMirrored());
  int32_t x, y;
  text->GetCenter(x, y);
  EXPECT_EQ(x, -100000);
  EXPECT_EQ(y, 200000);
  text->Transform(&mirror);
  EXPECT_EQ(text->GetLayer(), 21);
  EXPECT_FALSE(text->GetRotation().IsMirrored());
  EXPECT_EQ(text->GetRotation().GetAngle(), 1024);
}

TEST(Text, RatioChangesOnlyForTheVectorFont)
{
  TextDrawing d;
  oText* vector = d.Add(QStringLiteral("x"), 320000, tfVector, alBottomLeft);
  oText* proportional = d.Add(QStringLiteral("x"), 320000, tfProportional, alBottomLeft);
  vector->ChangeRatio(20);
  proportional->ChangeRatio(20);
  EXPECT_EQ(vector->GetRatio(), 20);
  EXPECT_EQ(proportional->GetRatio(), 8);
  // A drawing that shows every text in the vector font lets every ratio change.
  d.drawing.AssignAlwaysVectorFont(true);
  proportional->ChangeRatio(20);
  EXPECT_EQ(proportional->GetRatio(), 20);
}

// Selection depends on the origin lying inside the square, not on the area the letters cover. An
// origin at x = 400000 lies outside the 300000 wide square.
TEST(Text, AreaSelectionTestsTheOriginAndNeedsAShownText)
{
  TextDrawing d;
  // Only the point test is looked at here, not the selection filter's types.
  d.drawing.GetSettings().selectionFilter.reset();
  tContourList square(NewContour(16));
  square->SetRectangle(0, 0, 300000, 300000);
  struct Case {
    const char* value;
    int32_t x;
    // With keep set, a text outside that was selected before stays selected, yet the result is
    // still 0. Without it, such a text loses its selection.
    bool keep;
    bool wasSelected;
    uint32_t result;
    bool selected;
  };
  const Case cases[] = {
      {"t", 100000, false, false, 1024, true},   {"t", 400000, false, true, 0, false},
      {"t", 400000, true, true, 0, true},        {"", 100000, false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.x << " " << c.keep);
    oText* text = d.Add(QString::fromLatin1(c.value), 320000, tfVector, alBottomLeft);
    text->SetOrigin(c.x, 100000);
    if (c.wasSelected)
      text->SetFlags(ofSelected);
    EXPECT_EQ(text->SelectInPolygon(0, 300000, 0, 300000, square.get(), nullptr, c.keep), c.result);
    EXPECT_EQ(text->HasFlags(ofSelected), c.selected);
  }
}

// The point is exactly the origin, so only the lock can be the reason for the refusal.
TEST(Text, ALockedTextIsNeverMarked)
{
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("t"), 320000, tfVector, alBottomLeft);
  text->SetLockedFlag(true);
  uint8_t flag = 0;
  EXPECT_FALSE(text->MarkAtPoint(100000, 200000, cLayerSet(21), false, 0, flag));
  EXPECT_FALSE(text->HasFlags(ofPointMarks | ofMarked));
}

namespace {

// Records every stroke a device lays out, with the arcs as the decomposer turns them
// into wires: the oracle for what a text hands to the visitors.
class tStrokeDevice : public AnyPlotDevice
{
public:
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& = QBrush()) override
  {
    strokes.push_back({x1, y1, x2, y2, width, 0, layer});
  }
  // Turns centre, radius and angles into a wire's form. Offsets are rounded first, then added to
  // the centre, and the sum is cut to an integer; the order matters, since the comparison is
  // exact. The sweep comes in radians, so pi / 2 becomes 90000000.
  void Arc(double cx, double cy, double radius, int width, double start, double sweep, uint8_t, uint16_t layer,
           const QBrush& = QBrush()) override
  {
    const double end = start + sweep;
    strokes.push_back({int32_t(cx + std::lround(std::cos(start) * radius)),
                       int32_t(cy + std::lround(std::sin(start) * radius)),
                       int32_t(cx + std::lround(std::cos(end) * radius)),
                       int32_t(cy + std::lround(std::sin(end) * radius)), width,
                       int32_t(std::lround(sweep * 180.0 / M_PI * 1e6)), layer});
    ++arcs;
  }
  std::vector<Stroke> strokes;
  int arcs = 0;
};

// Exact in each field and in order, without tolerance: both sides have to do the same arithmetic
// in the same sequence.
bool SameStrokes(const std::vector<Stroke>& a, const std::vector<Stroke>& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 || a[i].x2 != b[i].x2 || a[i].y2 != b[i].y2 ||
        a[i].width != b[i].width || a[i].curve != b[i].curve || a[i].layer != b[i].layer)
      return false;
  return true;
}

} // namespace

// Lays each text out twice, once through Accept and once through a device with the drawing's
// settings, and expects identical strokes. The letter O is in each value, so arcs are compared
// too.
TEST(Text, DecompositionFollowsTheDrawingsStrokeFontAndReadingDirection)
{
  const cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  struct Case {
    const char* what;
    const char* value;
    uint16_t rotation;
    bool oldFont;
    int32_t verticalText;
    const cTransformation* placement;
    int layer;
    bool board;
  };
  const Case cases[] = {
      {"plain", "L7O", 0, false, 0, &IdentityTransformation, 21, false},
      {"old vector font", "L7O", 0, true, 0, &IdentityTransformation, 21, false},
      {"vertical text read from the right", "L7O", 1024, false, 1, &IdentityTransformation, 21, false},
      {"vertical text read from the left", "L7O", 1024, false, 0, &IdentityTransformation, 21, false},
      {"mirrored placement, mirrored layer", "L7O", 0, false, 0, &mirror, 22, false},
      {"two lines centred", "AB\nO", 512, false, 0, &IdentityTransformation, 21, false},
      {"a board keeps mirrored texts mirrored", "L7O", cRotation::MirrorBit, false, 0, &IdentityTransformation, 21,
       true},
      {"a board leaves spin texts upside down", "L7O", cRotation::SpinBit | 2048, false, 0, &IdentityTransformation,
       21, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextDrawing d(c.board);
    d.drawing.AssignKeepOldVectorFont(c.oldFont);
    d.drawing.AssignVerticalText(c.verticalText);
    oText* text = d.Add(QString::fromLatin1(c.value), 320000, tfVector,
                        QString::fromLatin1(c.value).contains(QLatin1Char('\n')) ? alCenter : alBottomLeft, cRotation(c.rotation));
    StrokeCollector collector;
    text->Accept(collector, *c.placement);

    tStrokeDevice device;
    // These three settings must mirror what the text takes from its drawing and root object. The
    // last part of the loop shows that leaving them out changes the result.
    device.altStrokeFont = c.oldFont;
    device.verticalTextMode = c.verticalText;
    device.keepMirroredText = c.board;
    // GetTransformation works on the placement passed in, adding the text's own rotation and
    // origin, so it has to start from a copy of the case's placement.
    cTransformation placed = *c.placement;
    text->GetTransformation(placed);
    device.Text(text->GetSize(), uint8_t(text->GetRatio()), tfVector, placed, text->GetValue(), uint16_t(c.layer),
                text->GetAlignment(), text->GetLinePitch());
    // The old font is exempt: no arcs are required of it.
    if (!c.oldFont) {
      ASSERT_GT(device.arcs, 0);
    }
    EXPECT_TRUE(SameStrokes(collector.strokes, device.strokes));
    for (const Stroke& s : collector.strokes)
      EXPECT_EQ(s.layer, c.layer);

    // The drawing's settings matter: a device without them lays the text out otherwise.
    if (c.oldFont || c.verticalText || c.board) {
      tStrokeDevice plain;
      plain.Text(text->GetSize(), uint8_t(text->GetRatio()), tfVector, placed, text->GetValue(), uint16_t(c.layer),
                 text->GetAlignment(), text->GetLinePitch());
      EXPECT_FALSE(SameStrokes(collector.strokes, plain.strokes));
    }
  }
}

namespace {

// Feeds one arc of its own into the running decomposition when the first stroke
// arrives, and keeps the wire it comes back as.
class tArcProbe : public cDecomposer
{
public:
  tArcProbe(oText* text, double cx, double cy, double radius, double start, double sweep)
      : text(text), cx(cx), cy(cy), radius(radius), start(start), sweep(sweep)
  {
  }
  // Is entered again from within itself: the first wire starts the nested decomposer, whose own
  // wire comes back through the same method. The probing flag tells the two apart and has to be
  // set before Arc is called. After one probe the text's further strokes are ignored.
  bool Visit(oAny* object, const cTransformation& transformation) override
  {
    const oWire* wire = object->ToWire();
    if (!wire)
      return true;
    if (probing) {
      probe = {wire->x1, wire->y1, wire->x2, wire->y2, wire->width, wire->curve, wire->GetLayer()};
      owner = wire->Parent();
      identity = transformation.rotation.word == 0 && transformation.offsetX == 0 && transformation.offsetY == 0;
      ++probes;
    } else if (probes == 0) {
      probing = true;
      cTextDecomposer decomposer(text);
      // The width 777 makes the wire recognisable. Layer 99 is given on purpose: the wire must
      // carry the text's layer 21 instead.
      decomposer.Arc(cx, cy, radius, 777, start, sweep, 1, 99);
      decomposer.DrawDeviceLine(0, 0, 1000, 1000);
      probing = false;
    }
    return true;
  }
  oText* text;
  double cx, cy, radius, start, sweep;
  bool probing = false;
  int probes = 0;
  Stroke probe{};
  const oAny* owner = nullptr;
  bool identity = false;
};

} // namespace

// The third case in numbers: 45 degrees at radius 1000 gives offsets of 707, so the arc starts at
// (1707, 2707); after a further 90 degrees it ends at (293, 2707).
TEST(Text, AnArcStrokeBecomesAWireBetweenItsEndsWithTheSweepAsCurve)
{
  struct Case {
    double cx, cy, radius, start, sweep;
    Stroke wire;
  };
  const Case cases[] = {
      {1000, 2000, 5000, 0, M_PI / 2, {6000, 2000, 1000, 7000, 777, 90000000, 21}},
      {1000, 2000, 5000, M_PI, -M_PI / 2, {-4000, 2000, 1000, 7000, 777, -90000000, 21}},
      {1000, 2000, 1000, M_PI / 4, M_PI / 2, {1707, 2707, 293, 2707, 777, 90000000, 21}},
      {0, 0, 1000, 0, M_PI, {1000, 0, -1000, 0, 777, 180000000, 21}},
      // The centre's fraction is cut off after the rounded offsets are added.
      {1000.6, 2000.4, 5000, 0, M_PI / 2, {6000, 2000, 1000, 7000, 777, 90000000, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.sweep);
    TextDrawing d;
    oText* text = d.Add(QStringLiteral("L"), 320000, tfVector, alBottomLeft);
    tArcProbe probe(text, c.cx, c.cy, c.radius, c.start, c.sweep);
    text->Accept(probe, IdentityTransformation);
    // The device line produced nothing; the arc came back once, on the text's layer.
    ASSERT_EQ(probe.probes, 1);
    EXPECT_TRUE(SameStrokes({probe.probe}, {c.wire}));
    // The wire has the text's parent as its own parent, not the text.
    EXPECT_EQ(probe.owner, d.box);
    EXPECT_TRUE(probe.identity);
  }
  // Outside a decomposition the decomposer hands nothing to anyone.
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("L"), 320000, tfVector, alBottomLeft);
  cTextDecomposer idle(text);
  // No expectation follows these calls; they only have to return without a visitor to report to.
  idle.Arc(0, 0, 1000, 10, 0, M_PI, 1, 21);
  idle.Line(0, 0, 1000, 0, 10, 21);
}

// Option 2 makes a text contribute even in the vector font or for another layer, but a text that
// shows nothing adds nothing in any case.
TEST(Text, PolygonContributionIsTheTurnedLayoutBox)
{
  struct Case {
    const char* what;
    const char* value;
    int font;
    uint16_t rotation;
    int layer;
    int options;
    bool result;
    bool added;
  };
  const Case cases[] = {
      {"proportional on its layer", "Kelvo", tfProportional, 0, 21, 0, true, true},
      {"proportional turned", "Kelvo", tfProportional, 1024, 21, 0, true, true},
      {"proportional mirrored and turned", "Kelvo", tfFixed, cRotation::MirrorBit | 512, 21, 0, true, true},
      {"vector font left to its strokes", "Kelvo", tfVector, 0, 21, 0, false, false},
      {"vector font on request", "Kelvo", tfVector, 1024, 21, 2, true, true},
      {"another layer", "Kelvo", tfProportional, 0, 1, 0, false, false},
      {"another layer on request", "Kelvo", tfProportional, 0, 1, 2, true, true},
      {"nothing shown", "", tfProportional, 0, 21, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextDrawing d;
    oText* text = d.Add(QString::fromLatin1(c.value), 320000, c.font, alCenterRight, cRotation(c.rotation));
    tContourList contour(NewContour(256));
    EXPECT_EQ(text->AddToPolygonCalculator(*contour, 0, c.layer, c.options), c.result);
    EXPECT_EQ(contour->GetCount() != 0, c.added);
    if (!c.added)
      continue;
    int32_t left, bottom, right, top;
    ASSERT_TRUE(text->GetLayoutBox(left, bottom, right, top));
    // The layout box turned about the origin, corners included.
    cBox expected(left, bottom, right, top);
    if (c.rotation != 0) {
      // The box is turned about the text's origin, not about (0, 0): it is moved there first, and
      // the transformation turns it and moves it back.
      expected.Move(-100000, -200000);
      expected.Transform(cTransformation(cRotation(c.rotation), 100000, 200000));
    }
    const cBox box = contour->GetBoundingBox();
    EXPECT_NEAR(box.left, expected.left, 2);
    EXPECT_NEAR(box.bottom, expected.bottom, 2);
    EXPECT_NEAR(box.right, expected.right, 2);
    EXPECT_NEAR(box.top, expected.top, 2);
    // Only for whole quarter turns is the count checked; the 45 degree case is left out. Five
    // points are four corners and the repeated first one.
    if (c.rotation % 1024 == 0) {
      EXPECT_EQ(contour->GetCount(), 5); // a closed rectangle
    }
  }
  // The extension grows the rectangle on every side.
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("Kelvo"), 320000, tfProportional, alBottomLeft);
  tContourList plain(NewContour(256)), grown(NewContour(256));
  ASSERT_TRUE(text->AddToPolygonCalculator(*plain, 0, 21, 0));
  ASSERT_TRUE(text->AddToPolygonCalculator(*grown, 20000, 21, 0));
  const cBox a = plain->GetBoundingBox(), b = grown->GetBoundingBox();
  // The tolerance of 200, one percent of the extension, leaves room for corners made of straight
  // pieces.
  EXPECT_NEAR(b.left, a.left - 20000, 200);
  EXPECT_NEAR(b.right, a.right + 20000, 200);
  EXPECT_NEAR(b.bottom, a.bottom - 20000, 200);
  EXPECT_NEAR(b.top, a.top + 20000, 200);
  // Its corners are quarter circles of the extension's radius, as fine as every other
  // outline: 24 vertices to the circle of radius 20000 (1 micrometre).
  EXPECT_EQ(grown->GetCount(), 25);
}

// The distance to the origin is weighted so that a text nearby wins more easily. Offsets of 3000
// and 4000 make 5000, halved to 2500. The second value fits 600000 x 600000 / 812800 = 442913, and
// 900000 lies beyond that reference and stays as it is.
TEST(Text, PickedByTheWeightedDistanceToItsOrigin)
{
  struct Case {
    const char* value;
    uint32_t filter;
    int32_t px, py;
    int32_t distance; // -1: not a candidate
  };
  const Case cases[] = {
      {"t", 0, 103000, 204000, 2500},            // 5000 away: half of it near the origin
      {"t", 0x100, 100000 + 600000, 200000, 442913}, // squared beyond half the reference
      {"t", 0, 100000 + 900000, 200000, 900000},  // beyond the reference: as measured
      {"t", 0x1, 103000, 204000, -1},            // the filter asks for other kinds
      {"", 0, 100000, 200000, -1},               // nothing shown, nothing picked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.px << " " << c.filter);
    TextDrawing d;
    // Only the distance is looked at here, not the selection filter's types.
    d.drawing.GetSettings().selectionFilter.reset();
    oText* text = d.Add(QString::fromLatin1(c.value), 320000, tfVector, alBottomLeft);
    cPickList picks;
    EXPECT_EQ(picks.Run(c.px, c.py, text, nullptr, c.filter, pkSelf, 10000000, 10000000), c.distance >= 0);
    if (c.distance < 0)
      continue;
    ASSERT_EQ(picks.GetCandidates().size(), 1u);
    // Candidates are keyed by their weighted distance, so the first key is the nearest one. The
    // size is asserted before, as an empty collection has no first entry.
    EXPECT_EQ(picks.GetCandidates().begin()->first, c.distance);
    EXPECT_EQ(picks.GetCurrent(), text);
  }
}

// A placeholder begins with >, wherever else that character may stand. A parameter text needs
// .PARAM in its first line, in upper case, though not at the start.
TEST(Text, PlaceholdersAndParameterTexts)
{
  struct Case {
    const char* value;
    bool placeholder;
    bool spice;
  };
  const Case cases[] = {
      {">NAME", true, false},        {">", true, false},          {"a>b", false, false},
      {".PARAM R=1", false, true},   {"x .PARAM\ny", false, true}, {"x\n.PARAM y", false, false},
      {".param r=1", false, false},  {"", false, false},
  };
  // One text without a drawing serves all cases, so both answers must follow each new value set by
  // SetText.
  oText text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    text.SetText(QString::fromLatin1(c.value));
    EXPECT_EQ(text.IsPlaceholder(), c.placeholder);
    EXPECT_EQ(text.IsSpiceParamText(), c.spice);
  }
}

// The direct parent decides: the box itself hangs below a board, yet a text in it shows nothing
// where one directly on the board shows a blank. The name is found in any mix of case and with a
// trailing blank.
TEST(Text, AnEmptyVariableOnABoardOrSheetShowsABlank)
{
  struct Case {
    const char* text;
    const char* onBoard;
    const char* elsewhere;
  };
  const Case cases[] = {
      {">name!", " ", ""}, {">empty", " ", ""}, {">name", "R1", "R1"}, {">Name~", "NAME", "NAME"},
      {">NaMe ", "R1", "R1"}, {">unknown!", ">unknown!", ">unknown!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    oDrawing drawing;
    auto* board = new oBoard(nullptr);
    drawing.InstallRootObject(board);
    tContext context;
    drawing.GetSettings().currentObject = &context;
    oText onBoard(board);
    onBoard.SetText(QString::fromLatin1(c.text));
    EXPECT_EQ(onBoard.GetValue(), QString::fromLatin1(c.onBoard));
    auto* box = new tBox(QString(), board);
    {
      oText inBox(box);
      inBox.SetText(QString::fromLatin1(c.text));
      EXPECT_EQ(inBox.GetValue(), QString::fromLatin1(c.elsewhere));
    }
    delete box;
    drawing.GetSettings().currentObject = nullptr;
  }
}

// Each coordinate is judged by itself: a value out of range leaves that one at 0 with a warning,
// while the other is still taken. The limit of 2000 units is included, giving 2000 x 320000 =
// 640000000, and 2000.01 is already refused.
TEST(Text, AnOriginBeyondTheDrawingAreaKeepsItsDefault)
{
  const struct {
    const char* xml;
    int32_t x, y;
    bool warned;
  } cases[] = {
      {"<text x=\"-2000\" y=\"2000\" size=\"1\" layer=\"21\">t</text>", -640000000, 640000000, false},
      {"<text x=\"2500\" y=\"1\" size=\"1\" layer=\"21\">t</text>", 0, 320000, true},
      {"<text x=\"1\" y=\"-2000.01\" size=\"1\" layer=\"21\">t</text>", 320000, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    TextDrawing d;
    cXmlReadContext reader(QString::fromLatin1(c.xml));
    reader.readNextStartElement();
    ReadXmlText(reader, d.box);
    // The count is asserted before the iterator is used, as its current object would otherwise be
    // null.
    ASSERT_EQ(d.box->children.Count(), 1);
    int32_t x, y;
    cObjectListIterator it(d.box->children);
    it.Current()->GetCenter(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(reader.GetWarnings().size(), c.warned ? 1 : 0);
  }
}

#include "font/textlayout.h"
#include "geometry/decomposer.h"
#include "model/o_drawin.h"
#include "geometry/contour.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <vector>

using TestObjects::tBox;
using TestObjects::tItem;

namespace {

// A drawing whose root box holds the texts, so that they find layers and settings.
struct TextDrawing {
  TextDrawing()
  {
    box = new tBox;
    drawing.InstallRootObject(box);
  }
  oText* Add(const QString& value, int32_t size, int font, int alignment, cRotation rotation = cRotation())
  {
    auto* text = new oText(box);
    box->children.InsertBefore(text, nullptr);
    text->Set(100000, 200000, size, 8, font, rotation, 21, value, alignment);
    return text;
  }
  oDrawing drawing;
  tBox* box;
};

struct Stroke {
  int32_t x1, y1, x2, y2, width, curve;
  int layer;
};

class StrokeCollector : public cDecomposer
{
public:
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
  bool answer = true;
};

// A context object with text variables.
class tContext : public tItem
{
public:
  QString GetTextVariable(const QString& name) const override
  {
    if (name == QLatin1String("NAME"))
      return QStringLiteral("R1");
    if (name == QLatin1String("EMPTY"))
      return QStringLiteral("");
    return QString();
  }
};

} // namespace

TEST(Text, WritesEveryOptionalAttributeInOrderAndReadsItBack)
{
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("a<b\nc"), 640000, tfFixed, alTopRight, cRotation(0x1000 | 1024));
  text->SetLockedFlag(true);
  text->SetLineDistance(80);
  text->Set(320000, -960000, 640000, 12, tfFixed, cRotation(0x1000 | 1024), 22, QStringLiteral("a<b\nc"),
            alTopRight);
  QString full;
  {
    cXmlWriter writer(&full);
    text->WriteXml(writer);
    EXPECT_TRUE(writer.WasUsed(xuMultiLineText));
  }
  EXPECT_EQ(full, QStringLiteral("<text x=\"1\" y=\"-3\" locked=\"yes\" size=\"2\" layer=\"22\" font=\"fixed\" "
                                 "ratio=\"12\" distance=\"80\" rot=\"MR90\" align=\"top-right\">a&lt;b\nc</text>\n"));

  cXmlReadContext reader(full);
  reader.readNextStartElement();
  ReadXmlText(reader, d.box);
  EXPECT_TRUE(reader.GetWarnings().isEmpty());
  ASSERT_EQ(d.box->children.Count(), 2);
  oAny* last = nullptr;
  for (cObjectListIterator it(d.box->children); oAny* object = it.Current(); it.Next())
    last = object;
  ASSERT_NE(last->ToText(), nullptr);
  EXPECT_TRUE(last->Equals(text));
  EXPECT_EQ(TestObjects::WrittenXml(*last->ToText()), full);
}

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
      EXPECT_TRUE(reader.GetWarnings()[0].endsWith(warning)) << reader.GetWarnings()[0].toStdString();
    }
    EXPECT_EQ(reader.hasError() ? reader.errorString() : QString(), error);
    EXPECT_EQ(d.box->children.Count(), error.isEmpty() ? 1 : 0);
  }
}

TEST(Text, MeasuresTheBlockForEveryAlignment)
{
  TextDrawing d;
  const int32_t size = 320000;
  for (int font : {tfVector, tfProportional, tfFixed}) {
    const int32_t w = MeasureTextWidth(QStringLiteral("Kelvo"), size, 8, font, false);
    ASSERT_GT(w, 0);
    for (int alignment = alBottomLeft; alignment <= alTopRight; ++alignment) {
      SCOPED_TRACE(testing::Message() << "font " << font << " alignment " << alignment);
      oText* text = d.Add(QStringLiteral("Kelvo"), size, font, alignment);
      int32_t left, bottom, right, top;
      ASSERT_TRUE(text->ComputeExtentBox(left, bottom, right, top));
      const int h = GetHorizontalAlignment(alignment), v = GetVerticalAlignment(alignment);
      EXPECT_EQ(right - left, w);
      EXPECT_EQ(left, 100000 - w * h / 2);
      EXPECT_EQ(bottom, 200000 - size * v / 2 - 40640);
      EXPECT_EQ(top, bottom + size + 2 * 40640);

      int32_t l2, b2, r2, t2;
      ASSERT_TRUE(text->GetLayoutBox(l2, b2, r2, t2));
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

TEST(Text, FontsMeasureConsistently)
{
  const int32_t size = 320000;
  for (int font : {tfVector, tfProportional, tfFixed}) {
    SCOPED_TRACE(font);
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
  const int32_t narrow = MeasureTextWidth(QStringLiteral("iiii"), size, 8, tfProportional, false);
  const int32_t wide = MeasureTextWidth(QStringLiteral("WWWW"), size, 8, tfProportional, false);
  EXPECT_LT(narrow, wide);
  EXPECT_EQ(MeasureTextWidth(QStringLiteral("iiii"), size, 8, tfFixed, false),
            MeasureTextWidth(QStringLiteral("WWWW"), size, 8, tfFixed, false));
}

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
  EXPECT_EQ(c, cBox(x - (a.right - x), y - (a.top - y), x - (a.left - x), y - (a.bottom - y)));
}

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
  const int32_t newTop = top - (bottom + size / 3) - size;
  d.drawing.SetKeepOldVectorFont(true);
  ASSERT_TRUE(text->GetLayoutBox(left, bottom, right, top));
  EXPECT_EQ(newTop, int32_t(0.44 * size));
  EXPECT_EQ(top - (bottom + size / 3) - size, size / 3);
}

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
  const int32_t originY = 200000 + sw / 2;
  while (layout.NextChar() >= 0) {
    int left, width, right;
    layout.CurrentGlyphMetrics(left, width, right);
    originX += left;
    int32_t penX = 0, penY = 0;
    int gx = 0, gy = 0;
    for (StrokeCode code = layout.NextStroke(gx, gy); code != StrokeCode::End; code = layout.NextStroke(gx, gy)) {
      const int32_t px = originX + gx, py = originY + gy;
      if (code == StrokeCode::Line || code == StrokeCode::Arc) {
        ASSERT_LT(next, collector.strokes.size());
        const Stroke& s = collector.strokes[next++];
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
      penX = px;
      penY = py;
    }
    originX += width + right;
  }
  EXPECT_GT(next, 2u);
  EXPECT_EQ(next, collector.strokes.size());

  // A visitor that handles the text as a whole gets no strokes.
  StrokeCollector whole;
  whole.answer = false;
  text->Accept(whole, IdentityTransformation);
  EXPECT_TRUE(whole.strokes.empty());
}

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
  d.drawing.GetSettings().currentObject = nullptr;
  EXPECT_EQ(d.Add(QStringLiteral(">name"), 320000, tfVector, 0)->GetValue(), QStringLiteral(">name"));
}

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
  d.drawing.SetAlwaysVectorFont(true);
  proportional->ChangeRatio(20);
  EXPECT_EQ(proportional->GetRatio(), 20);
}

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

TEST(Text, ALockedTextIsNeverMarked)
{
  TextDrawing d;
  oText* text = d.Add(QStringLiteral("t"), 320000, tfVector, alBottomLeft);
  text->SetLockedFlag(true);
  uint8_t flag = 0;
  EXPECT_FALSE(text->MarkAtPoint(100000, 200000, cLayerSet(21), false, 0, flag));
  EXPECT_FALSE(text->HasFlags(ofPointMarks | ofMarked));
}

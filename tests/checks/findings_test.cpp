#include "checks/designrules.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "model/o_board.h"
#include "model/o_hole.h"
#include "optionvariables.h"

#include "../model/recording_device.h"
#include "../model/undoable_drawing.h"

#include "page_faults.h"

#include <QColor>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace findings_test {

const cSheetID kTopSheet2(2, QString());

cErcError* Finding(int code, const cSheetID& sheet = kTopSheet2, int32_t x = 3251200, int32_t y = 1625600,
                   const QString& s1 = QString(), const QString& s2 = QString())
{
  return new cErcError(code, sheet, x, y, 10, 20, 30, 40, 50, 60, s1, s2);
}

// A closed rectangle; its points run from (right, bottom) against the clock.
cContour* Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  cContour* outline = NewContour(6);
  outline->SetRectangle(x1, y1, x2, y2);
  return outline;
}

cContour* Circle(int32_t x, int32_t y, int32_t diameter)
{
  cContour* outline = NewContour(3);
  outline->SetCircleShape(x, y, diameter);
  return outline;
}

cContour* Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
  cContour* outline = NewContour(4);
  outline->SetLineShape(x1, y1, x2, y2, width);
  return outline;
}

// Two rectangles in one outline.
cContour* TwoRectangles()
{
  cContour* outline = NewContour(12);
  outline->SetRectangle(0, 0, 10, 10)->SetRectangle(20, 0, 30, 10);
  return outline;
}

// The program's list, emptied again after each test, with the area and the window it
// had before.
struct tDrcList {
  tDrcList() { list.ClearErrors(true); }
  ~tDrcList()
  {
    list.ClearErrors(true);
    list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    list.SetWindow(nullptr);
    list.SetCurrentError(-1);
  }
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
};

} // namespace findings_test

using findings_test::kTopSheet2;
using findings_test::Finding;
using findings_test::Rectangle;
using findings_test::Circle;
using findings_test::Line;
using findings_test::TwoRectangles;
using findings_test::tDrcList;

TEST(CheckFindings, BothListsAnswerThroughTheCommonBase)
{
  std::unique_ptr<cErrorHandler> lists[] = {std::unique_ptr<cErrorHandler>(new cDrcErrorHandler),
                                            std::unique_ptr<cErrorHandler>(new cErcErrorHandler)};
  static_cast<cDrcErrorHandler&>(*lists[0]).AddError(new cDrcPolygon(5), 1, nullptr, nullptr, 255);
  static_cast<cDrcErrorHandler&>(*lists[0]).AddError(new cDrcPolygon(3), 16, nullptr, nullptr, 255);
  static_cast<cErcErrorHandler&>(*lists[1]).AddError(Finding(113));
  static_cast<cErcErrorHandler&>(*lists[1]).AddError(Finding(201));
  for (auto& list : lists) {
    cErrorHandler& base = *list;
    EXPECT_EQ(base.GetErrorCount(false), 2);
    EXPECT_EQ(base.GetError(-1), nullptr);
    EXPECT_EQ(base.GetError(2), nullptr);
    cError* second = base.GetError(1);
    ASSERT_NE(second, nullptr);
    second->SetState(cError::ERROR_STATE_APPROVED);
    EXPECT_EQ(base.GetErrorCount(true), 1);
    base.RemoveError(5);  // passed over
    base.RemoveError(-1);
    EXPECT_EQ(base.GetErrorCount(false), 2);
    base.RemoveError(0);
    EXPECT_EQ(base.GetErrorCount(false), 1);
    EXPECT_EQ(base.GetError(0), second);
    EXPECT_EQ(base.GetCurrentError(), -1);
    base.ClearErrors(false);
    EXPECT_TRUE(base.IsValid());
    base.ClearErrors(true);
    EXPECT_FALSE(base.IsValid());
    EXPECT_EQ(base.GetErrorCount(false), 0);
  }
}

TEST(CheckFindings, DrcFindingsDescribeTheirKindAndLayer)
{
  const struct {
    int kind, layer;
    const char* name;
    int type;
  } cases[] = {
    {5, 1, "Clearance", 2},       {3, 16, "Width", 2},        {22, 1, "Unconnected Wires", 1},
    {23, 16, "Wire Stub", 1},     {21, 19, "Airwire", 4},     {5, 19, "Clearance", 4},
    {20, 1, "Clearance (polygons with same rank)", 2},         {24, 1, "undefined", 2},
  };
  for (const auto& c : cases) {
    cDrcErrorHandler list;
    list.AddError(new cDrcPolygon(c.kind, cBox(10, 20, 31, 41)), c.layer, nullptr, nullptr, 255);
    const cError& finding = *list.GetError(0);
    int code = -1, location = -1;
    EXPECT_EQ(finding.GetText(code, location), QLatin1String(c.name));
    EXPECT_EQ(code, c.kind);
    EXPECT_EQ(location, c.layer);
    EXPECT_EQ(finding.GetType(), c.type) << c.name;
    int32_t l = 0, b = 0, r = 0, t = 0;
    EXPECT_FALSE(finding.GetSchematicArea(l, b, r, t));
    EXPECT_TRUE(finding.GetBoardArea(l, b, r, t));
    EXPECT_EQ(cBox(l, b, r, t).GetCenterX(), 20);
    EXPECT_EQ(t, 41);
    EXPECT_EQ(finding.GetSignatureText(), QStringLiteral("%1,%2,0000000000000000").arg(c.kind).arg(c.layer));
  }
}

TEST(CheckFindings, ErcTypesAndMessagesFollowTheCode)
{
  const struct {
    int code;
    const char* s1;
    const char* s2;
    int type;
    const char* message;
  } cases[] = {
    {100, "x", "", 0, ""},
    {101, "U1", "3", 1, "Unconnected pin U1 3"},
    {121, "N1", "", 1, "Net N1 overlaps port"},
    {122, "", "", 1, ""},
    {201, "VCC", "A, B", 2, "SUPPLY pin VCC overwritten with more than one signal (A, B)"},
    {203, "IC1", "P", 2, "Unconnected OUTPUT or OC pin P for external device IC1"},
    // Arguments not given are empty texts: their placeholders go too.
    {314, "R1", "a", 3, "Part R1 has inconsistent override values (a and  in schematic /  and  in .brd)"},
    // The placeholders are filled in one pass: a name that holds one is shown as it is.
    {105, "%2", "B", 1, "No pins on net %2"},
    {106, "X%1Y%2", "", 1, "Only one pin on net X%1Y%2"},
    {107, "A%2", "B%1", 1, "Junction appears to connect nets A%2 and B%1"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<cErcError> finding(Finding(c.code, kTopSheet2, 0, 0, QLatin1String(c.s1), QLatin1String(c.s2)));
    int code = 0, sheet = 0;
    EXPECT_EQ(finding->GetType(), c.type) << c.code;
    EXPECT_EQ(finding->GetText(code, sheet), QLatin1String(c.message)) << c.code;
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(sheet, 2);
  }
}

TEST(CheckFindings, ErcTextFormsWriteAndReadBack)
{
  std::unique_ptr<cErcError> finding(Finding(113, kTopSheet2, 3251200, 1625600, QStringLiteral("R1")));
  EXPECT_EQ(finding->GetTextForm(), QStringLiteral("113\t2\t10.16\t5.08\tR1\t\t\t\t\t"));
  EXPECT_EQ(finding->GetSignatureText(), finding->GetTextForm());
  EXPECT_EQ(finding->GetState(), cError::ERROR_STATE_ACTIVE);

  std::unique_ptr<cErcError> noArea(new cErcError(106, cSheetID(1, QStringLiteral("AMP")), cErcError::NoArea, 320000,
                                                  0, 0, cErcError::NoArea, 0, 0, 0, QStringLiteral("N1")));
  EXPECT_EQ(noArea->GetTextForm(), QStringLiteral("106\t1@AMP\t?\t1\tN1\t\t\t\t\t"));
  int32_t l = 0, b = 0, r = 0, t = 0;
  EXPECT_FALSE(noArea->GetSchematicArea(l, b, r, t));
  EXPECT_FALSE(noArea->GetBoardArea(l, b, r, t));

  ASSERT_TRUE(finding->GetSchematicArea(l, b, r, t));
  EXPECT_EQ(l, 3251200 - 10);
  EXPECT_EQ(t, 1625600 + 20);
  ASSERT_TRUE(finding->GetBoardArea(l, b, r, t));
  EXPECT_EQ(l, 30 - 50);
  EXPECT_EQ(t, 40 + 60);

  const struct {
    const char* text;
    int code, sheet;
    const char* module;
    int32_t x, y;
    const char* s1;
    const char* written;  // null: the text itself
  } read[] = {
    {"113\t2\t10.16\t5.08\tR1\t\t\t\t\t", 113, 2, "", 3251200, 1625600, "R1", nullptr},
    {"106\t1@AMP\t?\t1\tN1", 106, 1, "AMP", INT_MIN, 320000, "N1", "106\t1@AMP\t?\t1\tN1\t\t\t\t\t"},
    {"106\t@AMP\t1\t2", 106, 0, "", 320000, 640000, "", "106\t0\t1\t2\t\t\t\t\t\t"},
    {"106\t3@\t1\t2", 106, 3, "", 320000, 640000, "", "106\t3\t1\t2\t\t\t\t\t\t"},
    {"106\t3@A@B\t1\t2", 106, 3, "A@B", 320000, 640000, "", "106\t3@A@B\t1\t2\t\t\t\t\t\t"},
    // Three fields: y reads as 0, not as "?".
    {"201\t1\t0.000001", 201, 1, "", 0, 0, "", "201\t1\t0\t0\t\t\t\t\t\t"},
    {"x\ty\tz", 0, 0, "", 0, 0, "", "0\t0\t0\t0\t\t\t\t\t\t"},
    {"202\t1\t43.180\t50.8\tU1\tIN\t\t\t\t", 202, 1, "", 13817600, 16256000, "U1",
     "202\t1\t43.18\t50.8\tU1\tIN\t\t\t\t"},
    // Fields after the tenth are dropped.
    {"113\t1\t1\t2\tR1\t\t\t\t\t\tmore", 113, 1, "", 320000, 640000, "R1", "113\t1\t1\t2\tR1\t\t\t\t\t"},
  };
  for (const auto& c : read) {
    cErcError back{QLatin1String(c.text)};
    EXPECT_EQ(back.GetCode(), c.code) << c.text;
    EXPECT_EQ(back.GetSheet().number, c.sheet) << c.text;
    EXPECT_EQ(back.GetSheet().module, QLatin1String(c.module)) << c.text;
    EXPECT_EQ(back.GetX(), c.x) << c.text;
    EXPECT_EQ(back.GetY(), c.y) << c.text;
    EXPECT_EQ(back.GetTextField(1), QLatin1String(c.s1)) << c.text;
    EXPECT_EQ(back.GetState(), cError::ERROR_STATE_APPROVED) << c.text;
    // The text form is made from the fields read, so that an equal finding of a run
    // matches it whatever form the file held.
    EXPECT_EQ(back.GetTextForm(), QLatin1String(c.written ? c.written : c.text)) << c.text;
    EXPECT_EQ(cErcError(back.GetTextForm()).GetTextForm(), back.GetTextForm()) << c.text;
    int32_t left = 1, bottom = 1, right = 1, top = 1;
    EXPECT_EQ(back.GetBoardArea(left, bottom, right, top), true) << c.text;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
  }
}

TEST(CheckFindings, ErcTextFormsTakeArgumentsAsTheyAre)
{
  // Placeholders in an argument stay in the text form.
  const cErcError finding(105, cSheetID(1, QString()), 320000, 640000, 0, 0, cErcError::NoArea, 0, 0, 0,
                          QStringLiteral("%2"), QStringLiteral("B"), QStringLiteral("%1"), QString(),
                          QStringLiteral("%9"), QStringLiteral("Z"));
  EXPECT_EQ(finding.GetTextForm(), QStringLiteral("105\t1\t1\t2\t%2\tB\t%1\t\t%9\tZ"));
  EXPECT_EQ(cErcError(finding.GetTextForm()).GetTextForm(), finding.GetTextForm());
}

TEST(DrcSignatures, TextFormsReadBack)
{
  const cErrorSignature signature(0x1F, 5, 1);
  EXPECT_EQ(signature.ToString(), QStringLiteral("5,1,000000000000001f"));
  cErrorSignature back;
  ASSERT_TRUE(back.FromString(QStringLiteral("5,1,000000000000001f")));
  EXPECT_EQ(back, signature);
  EXPECT_NE(back, cErrorSignature(0x1F, 5, 16));
  EXPECT_NE(back, cErrorSignature(0x1F, 3, 1));
  EXPECT_NE(back, cErrorSignature(0x2F, 5, 1));

  // A text of another width reads as the same signature and is written as it was read.
  cErrorSignature shortText;
  ASSERT_TRUE(shortText.FromString(QStringLiteral("5,1,1F")));
  EXPECT_EQ(shortText, signature);
  EXPECT_EQ(shortText.ToString(), QStringLiteral("5,1,1F"));
  EXPECT_FALSE(shortText.FromString(QStringLiteral("5,1")));
  EXPECT_EQ(shortText.ToString(), QStringLiteral("5,1,1F"));
}

TEST(DrcSignatures, HashRunsOverAllButTheLastPointOfEachContour)
{
  // Worked out by hand: each coordinate XORed in, y before x, the hash turned left
  // by a byte before each.
  const struct {
    const char* name;
    cContour* outline;
    uint64_t hash;
  } cases[] = {
    // Sign-extended: (-2) and (-1) reach the upper 32 bits, which cancel each other.
    {"circle on negative coordinates, centre only", Circle(-1, -2, 10), 0x100},
    {"line, both ends and no width", Line(1, 2, 3, 4, 100), 0x2010403},
    {"rectangle without its closing point", Rectangle(0, 0, 1, 1), 0x0001000001000101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cDrcPolygon finding(5, c.outline);
    EXPECT_EQ(finding.GetSignature().GetHash(), c.hash);
    EXPECT_EQ(finding.GetSignature(), cErrorSignature(c.hash, 5, 0));
  }
}

TEST(DrcFindings, KindsDescribeThemselves)
{
  auto rules = std::make_shared<cDesignRules>();
  rules->SetNetClass(cNetClass(2, QStringLiteral("fast")), 2);
  const struct {
    int kind, layer, netClass;
    int type;
    const char* description;
  } cases[] = {
    {5, 1, 2, 2, "Clearance - Net Class: 2 fast"},
    {5, 1, 0, 2, "Clearance"},  // the default class names none
    {5, 1, -1, 2, "Clearance"},
    {22, 16, -1, 1, "Unconnected Wires"},
    {23, 1, -1, 1, "Wire Stub"},
    {21, 19, -1, 4, "Airwire"},
    {3, 19, -1, 4, "Width"},
    {22, 19, -1, 4, "Unconnected Wires"},
    {0, 1, -1, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    cDrcErrorHandler list;
    list.AddError(new cDrcPolygon(c.kind, Rectangle(10, 20, 30, 40), rules, c.netClass), c.layer, nullptr, nullptr,
                  255);
    const cError& finding = *list.GetError(0);
    EXPECT_EQ(finding.GetType(), c.type);
    int location = 0, code = 0;
    EXPECT_EQ(finding.GetDescription(location), QLatin1String(c.description));
    EXPECT_EQ(location, c.layer);
    EXPECT_EQ(finding.GetText(code, location), QLatin1String(c.description));
    EXPECT_EQ(code, c.kind);
    int32_t l = 0, b = 0, r = 0, t = 0;
    ASSERT_TRUE(finding.GetBoardArea(l, b, r, t));
    EXPECT_EQ(cBox(l, b, r, t), cBox(10, 20, 30, 40));
  }
}

TEST(DrcFindings, FindingsOutsideTheAreaAreDropped)
{
  cDrcErrorHandler list;
  list.SetArea(0, 0, 10, 10);
  const struct {
    int32_t x1, y1, x2, y2;
    bool kept;
  } cases[] = {
    {11, 0, 12, 5, false}, {-5, 0, -1, 5, false}, {0, 11, 5, 12, false}, {0, -3, 5, -1, false},
    {10, 10, 12, 12, true}, {-5, -5, 0, 0, true},  {-5, -5, 20, 20, true},  {3, 3, 4, 4, true},
  };
  int kept = 0;
  for (const auto& c : cases) {
    list.AddError(new cDrcPolygon(5, Rectangle(c.x1, c.y1, c.x2, c.y2)), 1, nullptr, nullptr, 255);
    kept += c.kept;
    EXPECT_EQ(list.GetErrorCount(false), kept) << c.x1 << " " << c.y1;
  }
  EXPECT_EQ(list.GetArea(), cBox(0, 0, 10, 10));
  EXPECT_EQ(list.GetEnlargedArea(), cBox(-8128000, -8128000, 8128010, 8128010));

  // A side whose enlargement would leave the 32-bit range stays as it is.
  list.SetArea(-2147483000, -100, 2147483000, 100);
  EXPECT_EQ(list.GetEnlargedArea(), cBox(-2147483000, -8128100, 2147483000, 8128100));
  list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(list.GetEnlargedArea(), cBox(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  list.SetArea(-2147483000 + 8128000, 0, 0, 0);
  EXPECT_EQ(list.GetEnlargedArea().left, -2147483000);
}

// A check of the whole board keeps every finding, at the very edges of the coordinates
// too.
TEST(DrcFindings, TheWholeRangeKeepsEveryFinding)
{
  cDrcErrorHandler list;
  list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  const cBox boxes[] = {{INT32_MIN, INT32_MIN, INT32_MIN + 5, INT32_MIN + 5},
                        {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX},
                        {INT32_MIN, -3, INT32_MAX, 3},
                        {-1, -1, 1, 1}};
  for (const cBox& box : boxes)
    list.AddError(new cDrcPolygon(5, Rectangle(box.left, box.bottom, box.right, box.top)), 1, nullptr, nullptr, 255);
  ASSERT_EQ(list.GetErrorCount(false), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(list.GetError(i)->GetBox(), boxes[i]) << i;
}

// The records of findings come from blocks kept for the next ones: blocks taken at once
// never share a byte, those of the kept sizes lie on 16 bytes, and blocks given back
// serve again, as do larger records from the heap.
TEST(DrcFindings, RecordBlocksNeverOverlap)
{
  const size_t sizes[] = {1, 8, 15, 16, 17, 100, 136, 255, 256, 257, 4096};
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int copy = 0; copy < 500; ++copy)
      for (size_t size : sizes) {
        auto* block = static_cast<unsigned char*>(DrcRecords::Take(size));
        ASSERT_NE(block, nullptr);
        if (size <= 256) {
          EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        }
        std::fill(block, block + size, static_cast<unsigned char>(blocks.size() % 251));
        blocks.emplace_back(block, size);
      }
    for (size_t b = 0; b < blocks.size(); ++b) {
      const auto [block, size] = blocks[b];
      const auto mark = static_cast<unsigned char>(b % 251);
      EXPECT_TRUE(std::all_of(block, block + size, [mark](unsigned char c) { return c == mark; }))
          << "block " << b << " of " << size << " bytes, round " << round;
    }
    // Every other one back first, then the rest, so that freed blocks are reused among
    // those still held.
    for (size_t b = 0; b < blocks.size(); b += 2)
      DrcRecords::Give(blocks[b].first, blocks[b].second);
    for (size_t b = 0; b < blocks.size(); b += 2) {
      blocks[b].first = static_cast<unsigned char*>(DrcRecords::Take(blocks[b].second));
      std::fill(blocks[b].first, blocks[b].first + blocks[b].second, static_cast<unsigned char>(b % 251));
    }
    for (size_t b = 0; b < blocks.size(); ++b) {
      const auto [block, size] = blocks[b];
      const auto mark = static_cast<unsigned char>(b % 251);
      EXPECT_TRUE(std::all_of(block, block + size, [mark](unsigned char c) { return c == mark; }))
          << "block " << b << " after reuse, round " << round;
    }
    for (const auto& [block, size] : blocks)
      DrcRecords::Give(block, size);
  }
}

// A rectangle made only when asked for, in a reach of its own.
class cDeferredRectangle : public cDrcDeferredOutline
{
public:
  cDeferredRectangle(const cBox& box, const cBox& reach) : m_box(box), m_reach(reach) {}
  cContour* Make() const override { return Rectangle(m_box.left, m_box.bottom, m_box.right, m_box.top); }
  cBox GetReach() const override { return m_reach; }

private:
  cBox m_box, m_reach;
};

// A finding prepared on the thread that made it and then taken by the list ends as one
// the list adds at once: dropped outside the area, its outline made where its reach
// crosses the area's edge, and filed with the same layers and objects.
TEST(DrcFindings, APreparedFindingIsTakenAsOneAddedAtOnce)
{
  oHole a, b;
  const struct {
    cBox box;
    // Deferred with this reach when not empty.
    cBox reach;
    int layer, secondLayer;
    oAny* first;
    oAny* second;
  } cases[] = {
      {{3, 3, 4, 4}, {}, 1, 255, &a, &b},
      {{11, 0, 12, 5}, {}, 16, 1, &b, nullptr},
      {{-5, -5, 20, 20}, {}, 2, 16, nullptr, nullptr},
      {{2, 2, 5, 5}, {1, 1, 6, 6}, 1, 16, &a, &a},
      {{12, 12, 14, 14}, {-2, -2, 15, 15}, 1, 255, &b, &a},
      {{8, 8, 9, 9}, {7, 7, 12, 12}, 16, 255, &a, nullptr},
      {{20, 20, 30, 30}, {19, 19, 31, 31}, 1, 255, &a, &b},
  };
  const auto make = [](const auto& c) {
    if (c.reach.left == 0 && c.reach.right == 0)
      return new cDrcPolygon(5, Rectangle(c.box.left, c.box.bottom, c.box.right, c.box.top));
    return new cDrcPolygon(5, std::make_unique<cDeferredRectangle>(c.box, c.reach));
  };
  for (const cBox area : {cBox(0, 0, 10, 10), cBox(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)}) {
    cDrcErrorHandler atOnce, prepared;
    atOnce.SetArea(area.left, area.bottom, area.right, area.top);
    prepared.SetArea(area.left, area.bottom, area.right, area.top);
    for (const auto& c : cases) {
      atOnce.AddError(make(c), c.layer, c.first, c.second, c.secondLayer);
      cDrcPolygon* finding = make(c);
      cDrcErrorHandler::PrepareError(finding, c.layer, c.first, c.second, c.secondLayer);
      prepared.AddPreparedError(finding);
    }
    ASSERT_EQ(prepared.GetErrorCount(false), atOnce.GetErrorCount(false)) << area.left;
    for (int i = 0; i < atOnce.GetErrorCount(false); ++i) {
      const cDrcPolygon& x = *atOnce.GetError(i);
      const cDrcPolygon& y = *prepared.GetError(i);
      EXPECT_EQ(y.IsOutlineMade(), x.IsOutlineMade()) << i;
      EXPECT_EQ(y.GetBox(), x.GetBox()) << i;
      EXPECT_EQ(y.GetLayer(), x.GetLayer()) << i;
      EXPECT_EQ(y.GetSecondLayer(), x.GetSecondLayer()) << i;
      EXPECT_EQ(y.GetFirstObject(), x.GetFirstObject()) << i;
      EXPECT_EQ(y.GetSecondObject(), x.GetSecondObject()) << i;
      EXPECT_EQ(y.GetState(), x.GetState()) << i;
      EXPECT_EQ(y.GetSignatureText(), x.GetSignatureText()) << i;
    }
    EXPECT_EQ(prepared.GetErrorsOfObject(&a).size(), atOnce.GetErrorsOfObject(&a).size());
    EXPECT_EQ(prepared.GetErrorsOfObject(&b).size(), atOnce.GetErrorsOfObject(&b).size());
  }
}

// A check deletes the last one's findings and makes about as many again: the records of
// the second lot lie in the memory of the first, which the system does not hand out
// afresh page by page.
TEST(DrcFindings, RecordsOfAListFilledAgainReuseTheMemoryOfTheLast)
{
  if (kPageFaultsShadowed)
    GTEST_SKIP() << "the memory checker faults pages of its own";
  constexpr size_t kSize = 224;
  constexpr size_t kCount = 200000;
  const long pages = long(kSize * kCount / 4096);
  std::vector<unsigned char*> blocks(kCount);
  long faults[2] = {};
  for (long& lot : faults) {
    const long before = ThreadMinorFaults();
    for (size_t b = 0; b < kCount; ++b) {
      blocks[b] = static_cast<unsigned char*>(DrcRecords::Take(kSize));
      std::fill(blocks[b], blocks[b] + kSize, static_cast<unsigned char>(b % 251));
    }
    lot = ThreadMinorFaults() - before;
    for (size_t b = 0; b < kCount; ++b) {
      const auto mark = static_cast<unsigned char>(b % 251);
      ASSERT_TRUE(std::all_of(blocks[b], blocks[b] + kSize, [mark](unsigned char c) { return c == mark; })) << b;
    }
    for (unsigned char* block : blocks)
      DrcRecords::Give(block, kSize);
  }
  EXPECT_LT(faults[1], pages / 10) << "faults of the first lot " << faults[0] << ", pages " << pages;
}

// An outline of one of a few forms by number: a circle, a line, a rectangle, none at
// all, or a ring of points larger than the largest record.
class cDeferredForm : public cDrcDeferredOutline
{
public:
  explicit cDeferredForm(int number) : m_number(number) {}
  cContour* Make() const override
  {
    const int32_t x = 1000 * (m_number % 500), y = 1000 * (m_number / 500);
    switch (m_number % 5) {
    case 0:
      return findings_test::Circle(x, y, 300 + m_number % 7);
    case 1:
      return findings_test::Line(x, y, x + 400, y + m_number % 300, 50);
    case 2:
      return Rectangle(x, y, x + 200, y + 100 + m_number % 11);
    case 3:
      return NewContour(0);
    default: {
      constexpr int kPoints = 40;
      cContour* ring = NewContour(kPoints + 1);
      for (int k = 0; k < kPoints; ++k)
        ring->SetPoint(k, x + 10 * k, y + (k % 2) * 30 + (k < kPoints / 2 ? 0 : 500));
      ring->Close(kPoints);
      return ring;
    }
    }
  }
  cBox GetReach() const override { return cBox(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX); }

private:
  int m_number;
};

// A list's outlines, made on one thread or on several and then cleared with the list,
// leave the heap no small free blocks: a check's few hundred thousand outlines, given
// back to the heap one by one, lay on its lists of small blocks until its next large
// block, in the middle of the next check, had it merge them all. Each outline reads
// back as it was made, from an empty one to one larger than the largest record.
TEST(DrcFindings, ClearedOutlinesLeaveTheHeapNoSmallBlocksToMerge)
{
  if (kPageFaultsShadowed)
    GTEST_SKIP() << "the memory checker keeps a heap of its own";
  findings_test::tDrcList guard;
  constexpr int kCount = 60000;
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    for (int i = 0; i < kCount; ++i)
      guard.list.AddError(new cDrcPolygon(5, std::make_unique<cDeferredForm>(i)), 1, nullptr, nullptr, 255);
    guard.list.MakeOutlines(threads);
    for (int i = 0; i < kCount; ++i) {
      const tContourList expected(cDeferredForm(i).Make());
      const cContour* outline = guard.list.GetError(i)->GetOutline();
      ASSERT_NE(outline, nullptr) << i;
      const size_t size = GetContourListSize(expected.get());
      ASSERT_EQ(GetContourListSize(outline), size) << i;
      ASSERT_EQ(std::memcmp(outline, expected.get(), size), 0) << i;
    }
    guard.list.ClearErrors(true);
    EXPECT_LT(mallinfo2().smblks, size_t(kCount / 10));
  }
}

TEST(DrcFindings, FindingsAreFiledUnderTheObjectsTheyName)
{
  cDrcErrorHandler list;
  oHole a, b, c;
  list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 1, 1)), 1, &a, &b, 255);
  list.AddError(new cDrcPolygon(2, Rectangle(0, 0, 2, 2)), 1, &a, nullptr, 255);
  list.AddError(new cDrcPolygon(3, Rectangle(0, 0, 3, 3)), 1, &c, &c, 255);
  ASSERT_EQ(list.GetErrorCount(false), 3);
  EXPECT_EQ(list.GetErrorsOfObject(&a).size(), 2u);

  // Named second, the finding goes all the same, and leaves the first object's entry.
  EXPECT_TRUE(list.RemoveErrorsOfObject(&b));
  EXPECT_EQ(list.GetErrorCount(false), 2);
  EXPECT_EQ(list.GetError(0)->GetKind(), 2);
  ASSERT_EQ(list.GetErrorsOfObject(&a).size(), 1u);
  EXPECT_EQ(list.GetErrorsOfObject(&a)[0], list.GetError(0));
  EXPECT_FALSE(list.RemoveErrorsOfObject(&b));

  // An object named twice by one finding: the finding goes once.
  EXPECT_TRUE(list.RemoveErrorsOfObject(&c));
  EXPECT_EQ(list.GetErrorCount(false), 1);
  EXPECT_FALSE(list.RemoveErrorsOfObject(&c));
}

TEST(DrcFindings, RemovingTheFindingsOfManyObjectsAtOnceMatchesRemovingThemOneByOne)
{
  // Findings naming one object, two of the removed ones, one removed and one kept, the
  // same object twice, and none; the removal list repeats an object and holds one
  // without findings.
  oHole a, b, c, d, e;
  const struct {
    int kind;
    oAny *first, *second;
  } filed[] = {{1, &a, &b}, {2, &b, &c}, {3, &d, nullptr}, {4, &c, &c}, {5, &a, nullptr},
               {6, nullptr, nullptr}, {7, &d, &b}, {8, &a, &d}};
  const auto fill = [&filed](cDrcErrorHandler& list) {
    for (const auto& f : filed)
      list.AddError(new cDrcPolygon(f.kind, Rectangle(0, 0, f.kind, f.kind)), 1, f.first, f.second, 255);
  };
  const auto kinds = [](const cDrcErrorHandler& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetErrorCount(false); ++i)
      out.push_back(list.GetError(i)->GetKind());
    return out;
  };
  cDrcErrorHandler single, batch;
  fill(single);
  fill(batch);
  const std::vector<oAny*> removed = {&b, &e, &c, &b};
  bool any = false;
  for (oAny* object : removed)
    any = single.RemoveErrorsOfObject(object) || any;
  EXPECT_TRUE(any);
  EXPECT_TRUE(batch.RemoveErrorsOfObjects(removed));
  EXPECT_EQ(kinds(batch), (std::vector<int>{3, 5, 6, 8}));
  EXPECT_EQ(kinds(batch), kinds(single));
  for (oAny* object : {&a, &b, &c, &d, &e}) {
    EXPECT_EQ(batch.GetErrorsOfObject(object).size(), single.GetErrorsOfObject(object).size());
    for (cDrcPolygon* finding : batch.GetErrorsOfObject(object))
      EXPECT_TRUE(finding->GetFirstObject() == object || finding->GetSecondObject() == object);
  }
  EXPECT_EQ(batch.GetErrorsOfObject(&a).size(), 2u);
  // Nothing left to remove for them, and nothing at all for an empty list.
  EXPECT_FALSE(batch.RemoveErrorsOfObjects(removed));
  EXPECT_FALSE(batch.RemoveErrorsOfObjects({}));
  EXPECT_TRUE(batch.RemoveErrorsOfObjects({&d, &a}));
  EXPECT_EQ(kinds(batch), (std::vector<int>{6}));
}

// Long mixed runs of additions, removals by index and by objects, and clears, against
// a plain list of what each finding names: the order of the list and what each object
// is filed under always match, wherever in the list the removed findings lie.
TEST(DrcFindings, MixedRemovalsKeepTheListInOrder)
{
  oHole objects[6];
  struct tFiled {
    int kind;
    oAny *first, *second;
  };
  std::mt19937 random(11);
  const auto pick = [&]() -> oAny* {
    const int n = int(random() % 7);
    return n == 6 ? nullptr : &objects[n];
  };
  cDrcErrorHandler list;
  std::vector<tFiled> model;
  int nextKind = 0;
  for (int op = 0; op < 3000; ++op) {
    const int what = int(random() % 20);
    if (what < 11 || model.empty()) {
      const tFiled f{nextKind++ % 25, pick(), pick()};
      list.AddError(new cDrcPolygon(f.kind, Rectangle(0, 0, 1 + f.kind, 1)), 1, f.first, f.second, 255);
      model.push_back(f);
    } else if (what < 14) {
      const size_t index = random() % model.size();
      list.RemoveError(int(index));
      model.erase(model.begin() + long(index));
    } else if (what < 19) {
      std::vector<oAny*> removed;
      for (int k = int(random() % 3); k >= 0; --k)
        if (oAny* object = pick())
          removed.push_back(object);
      const auto names = [&removed](const tFiled& f) {
        return std::find(removed.begin(), removed.end(), f.first) != removed.end() ||
               std::find(removed.begin(), removed.end(), f.second) != removed.end();
      };
      const bool any = std::any_of(model.begin(), model.end(), names);
      EXPECT_EQ(list.RemoveErrorsOfObjects(removed), any);
      model.erase(std::remove_if(model.begin(), model.end(), names), model.end());
    } else if (random() % 8 == 0) {
      list.ClearErrors(false);
      model.clear();
    }
    ASSERT_EQ(list.GetErrorCount(false), int(model.size())) << op;
    for (size_t i = 0; i < model.size(); ++i) {
      const cDrcPolygon* finding = list.GetError(int(i));
      ASSERT_EQ(finding->GetKind(), model[i].kind) << op << " at " << i;
      ASSERT_EQ(finding->GetFirstObject(), model[i].first) << op << " at " << i;
    }
    if (op % 50 == 0)
      for (oAny& object : objects) {
        const size_t filed = size_t(std::count_if(model.begin(), model.end(), [&object](const tFiled& f) {
          return f.first == &object || f.second == &object;
        }));
        EXPECT_EQ(list.GetErrorsOfObject(&object).size(), filed) << op;
      }
  }
}

TEST(DrcFindings, ObjectsFiledAgainAfterTheirEntriesWentAreFoundAgain)
{
  // Each way of emptying an object's entry between two findings filed under the same
  // pair: the second finding must be filed afresh under both objects, so removing
  // either deletes it.
  const struct {
    const char* name;
    void (*empty)(cDrcErrorHandler&, oAny*, oAny*);
  } ways[] = {
      {"by index", [](cDrcErrorHandler& list, oAny*, oAny*) { list.RemoveError(0); }},
      {"by the first object", [](cDrcErrorHandler& list, oAny* a, oAny*) { list.RemoveErrorsOfObject(a); }},
      {"by the second object", [](cDrcErrorHandler& list, oAny*, oAny* b) { list.RemoveErrorsOfObject(b); }},
      {"by both at once", [](cDrcErrorHandler& list, oAny* a, oAny* b) { list.RemoveErrorsOfObjects({b, a}); }},
      {"cleared", [](cDrcErrorHandler& list, oAny*, oAny*) { list.ClearErrors(true); }},
  };
  for (const auto& way : ways) {
    for (bool removeSecond : {false, true}) {
      cDrcErrorHandler list;
      oHole a, b, c;
      list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 1, 1)), 1, &a, &b, 255);
      way.empty(list, &a, &b);
      ASSERT_EQ(list.GetErrorCount(false), 0) << way.name;
      EXPECT_TRUE(list.GetErrorsOfObject(&a).empty()) << way.name;
      EXPECT_TRUE(list.GetErrorsOfObject(&b).empty()) << way.name;
      // Filed again, with another finding of the first object's in between.
      list.AddError(new cDrcPolygon(6, Rectangle(0, 0, 2, 2)), 1, &a, &b, 255);
      list.AddError(new cDrcPolygon(7, Rectangle(0, 0, 3, 3)), 1, &a, &c, 255);
      ASSERT_EQ(list.GetErrorsOfObject(&a).size(), 2u) << way.name;
      ASSERT_EQ(list.GetErrorsOfObject(&b).size(), 1u) << way.name;
      EXPECT_EQ(list.GetErrorsOfObject(&b)[0]->GetKind(), 6) << way.name;
      ASSERT_EQ(list.GetErrorsOfObject(&c).size(), 1u) << way.name;
      EXPECT_TRUE(list.RemoveErrorsOfObject(removeSecond ? &b : &a)) << way.name;
      EXPECT_EQ(list.GetErrorCount(false), removeSecond ? 1 : 0) << way.name;
      EXPECT_EQ(list.GetErrorsOfObject(&a).size(), removeSecond ? 1u : 0u) << way.name;
      EXPECT_TRUE(list.GetErrorsOfObject(&b).empty()) << way.name;
      EXPECT_EQ(list.GetErrorsOfObject(&c).size(), removeSecond ? 1u : 0u) << way.name;
    }
  }
}

TEST(DrcFindings, RemovingByIndexUnlinksTheFinding)
{
  // Removed by index, a finding leaves the objects' entries too: removing by object
  // afterwards must not meet it again.
  cDrcErrorHandler list;
  oHole a, b;
  list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 1, 1)), 1, &a, &b, 255);
  list.AddError(new cDrcPolygon(3, Rectangle(0, 0, 1, 1)), 1, &b, nullptr, 255);
  list.RemoveError(0);
  EXPECT_TRUE(list.GetErrorsOfObject(&a).empty());
  EXPECT_FALSE(list.RemoveErrorsOfObject(&a));
  ASSERT_EQ(list.GetErrorsOfObject(&b).size(), 1u);
  EXPECT_TRUE(list.RemoveErrorsOfObject(&b));
  EXPECT_EQ(list.GetErrorCount(false), 0);
}

// Findings are filed under their objects when first asked by object: whatever was added,
// asked and removed by index in between, each object's entry holds the findings of the
// list that name it, in the list's order, and removal by object takes exactly those.
TEST(DrcFindings, FindingsAddedBetweenQuestionsByObjectAreFiledInTheListsOrder)
{
  oHole a, b, c;
  oAny* const objects[] = {&a, &b, &c};
  // 'a'..'c' add a finding naming that object first and the next one second, 'A'..'C'
  // one naming it alone, '?' asks by object, digits remove that index.
  const char* const steps[] = {"abcabc", "ab?ca?bc", "aA?0bB1?cC", "?a?b?c?", "abc0?AB1CA2?", "aaa?1?0BBb"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    cDrcErrorHandler list;
    int kind = 0;
    for (const char* p = step; *p; ++p) {
      if (*p >= 'a' && *p <= 'c') {
        const int k = *p - 'a';
        list.AddError(new cDrcPolygon(++kind, Rectangle(0, 0, 1, 1)), 1, objects[k], objects[(k + 1) % 3], 255);
      } else if (*p >= 'A' && *p <= 'C') {
        list.AddError(new cDrcPolygon(++kind, Rectangle(0, 0, 1, 1)), 1, objects[*p - 'A'], nullptr, 255);
      } else if (*p == '?') {
        list.GetErrorsOfObject(&b);
      } else {
        list.RemoveError(*p - '0');
      }
    }
    for (oAny* object : objects) {
      std::vector<cDrcPolygon*> naming;
      for (int i = 0; i < list.GetErrorCount(false); ++i)
        if (list.GetError(i)->GetFirstObject() == object || list.GetError(i)->GetSecondObject() == object)
          naming.push_back(list.GetError(i));
      EXPECT_EQ(list.GetErrorsOfObject(object), naming);
    }
    const int before = list.GetErrorCount(false);
    const size_t namingA = list.GetErrorsOfObject(&a).size();
    EXPECT_EQ(list.RemoveErrorsOfObject(&a), namingA > 0);
    EXPECT_EQ(list.GetErrorCount(false), before - int(namingA));
    for (int i = 0; i < list.GetErrorCount(false); ++i) {
      EXPECT_NE(list.GetError(i)->GetFirstObject(), &a);
      EXPECT_NE(list.GetError(i)->GetSecondObject(), &a);
    }
  }
}

TEST(DrcFindings, ClearingDeletesApprovedFindingsAndEmptiesTheIndex)
{
  cDrcErrorHandler list;
  oHole a;
  list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 1, 1)), 1, &a, nullptr, 255);
  list.GetError(0)->SetState(cError::ERROR_STATE_APPROVED);
  list.ClearErrors(false);
  EXPECT_EQ(list.GetErrorCount(false), 0);
  EXPECT_TRUE(list.IsValid());
  EXPECT_FALSE(list.RemoveErrorsOfObject(&a));
}

TEST(DrcFindings, ApprovalsMatchBySignature)
{
  const cErrorSignature shared = cDrcPolygon(5, Rectangle(0, 0, 10, 10)).GetSignature();
  const cErrorSignature unmatched(0x1234, 5, 1);
  const cErrorSignature other = [] {
    cDrcErrorHandler scratch;
    scratch.AddError(new cDrcPolygon(3, TwoRectangles()), 16, nullptr, nullptr, 255);
    return scratch.GetError(0)->GetSignature();
  }();
  // Kind and layer count: the same outline on another layer stays active.
  const cErrorSignature sharedOnLayer1(shared.GetHash(), 5, 1);

  for (const bool prune : {false, true}) {
    SCOPED_TRACE(prune);
    cDrcErrorHandler list;
    list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 1, nullptr, nullptr, 255);
    list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 1, nullptr, nullptr, 255);
    list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 16, nullptr, nullptr, 255);
    list.AddError(new cDrcPolygon(3, TwoRectangles()), 16, nullptr, nullptr, 255);
    list.GetError(2)->SetState(cError::ERROR_STATE_APPROVED);

    std::vector<cErrorSignature> approved = {unmatched, other, sharedOnLayer1, unmatched};
    // The answer counts the findings approved, as the list counts them.
    EXPECT_EQ(list.MatchApproved(approved, prune), 3);
    const int states[] = {2, 2, 0, 2};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(list.GetError(i)->GetState(), states[i]) << i;
    EXPECT_EQ(list.GetErrorCount(true), 1);
    if (prune)
      EXPECT_EQ(approved, (std::vector<cErrorSignature>{other, sharedOnLayer1}));
    else
      EXPECT_EQ(approved, (std::vector<cErrorSignature>{unmatched, other, sharedOnLayer1, unmatched}));

    approved.push_back(cErrorSignature(shared.GetHash(), 5, 16));
    EXPECT_EQ(list.MatchApproved(approved, prune), 4);
    EXPECT_EQ(list.GetErrorCount(true), 0);

    // With nothing approved any more, every finding is active again.
    std::vector<cErrorSignature> none;
    EXPECT_EQ(list.MatchApproved(none, prune), 0);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(list.GetError(i)->GetState(), cError::ERROR_STATE_ACTIVE) << i;
    EXPECT_EQ(list.GetErrorCount(true), 4);
    EXPECT_TRUE(none.empty());

    // Asked again with nothing approved: a finding approved since, as the findings
    // dialog does it, or added approved, is made active; what changes in another
    // list changes nothing here.
    cDrcErrorHandler another;
    another.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 1, nullptr, nullptr, 255);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      if (round == 0)
        list.GetError(1)->SetState(cError::ERROR_STATE_APPROVED);
      if (round == 1) {
        auto* added = new cDrcPolygon(3, TwoRectangles());
        cDrcErrorHandler::PrepareError(added, 16, nullptr, nullptr, 255);
        added->SetState(cError::ERROR_STATE_PROCESSED);
        list.AddPreparedError(added);
      }
      if (round == 2)
        another.GetError(0)->SetState(cError::ERROR_STATE_APPROVED);
      EXPECT_EQ(list.MatchApproved(none, prune), 0);
      for (int i = 0; i < list.GetErrorCount(false); ++i)
        EXPECT_EQ(list.GetError(i)->GetState(), cError::ERROR_STATE_ACTIVE) << i;
    }
    EXPECT_EQ(list.GetErrorCount(true), 5);
    EXPECT_EQ(another.GetError(0)->GetState(), cError::ERROR_STATE_APPROVED) << "each list answers for its own";
  }
}

TEST(DrcFindings, TheOverlayFillsTheFindingsItShows)
{
  using TestObjects::tRecordingDevice;
  tDrcList drc;
  cDrcErrorHandler& list = drc.list;
  cDrawingSettings settings(emBoard);
  cLayerInfo& layers = settings.GetLayerInfo();
  for (const int layer : {1, 16, 19})
    layers.flags[layer] |= 0x07;
  layers.flags[2] &= uint8_t(~0x04);  // defined but hidden

  list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 1, nullptr, nullptr, 255);       // active
  list.AddError(new cDrcPolygon(5, TwoRectangles()), 16, nullptr, nullptr, 1);               // two contours
  list.AddError(new cDrcPolygon(3, Rectangle(0, 0, 5, 5)), 1, nullptr, nullptr, 255);        // approved
  list.AddError(new cDrcPolygon(21, Line(0, 0, 5, 5, 1)), 19, nullptr, nullptr, 255);        // airwire
  list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 5, 5)), 1, nullptr, nullptr, 2);          // hidden second
  list.AddError(new cDrcPolygon(5, Rectangle(1000, 1000, 1005, 1005)), 1, nullptr, nullptr, 255);  // off area
  list.GetError(2)->SetState(cError::ERROR_STATE_APPROVED);

  // Each finding shown is filled in its layer's colour, then framed by four solid
  // sides on layer 0 in black, which clears the overlay to the background.
  const auto draw = [&](const QStringList& expected, int style) {
    tRecordingDevice device;
    device.visibleBox = cBox(-100, -100, 100, 100);
    list.Draw(device, &settings, IdentityTransformation);
    QStringList fills;
    int sides = 0, pending = 0;
    for (const auto& call : device.calls) {
      if (call.layer == 0) {
        EXPECT_EQ(call.ratio, 1);
        EXPECT_EQ(call.color, QColor(Qt::black));
        ++sides;
        --pending;
        continue;
      }
      if (pending == 0)
        pending = 4;
      fills << QStringLiteral("FillPolygon@%1").arg(call.layer);
      EXPECT_EQ(call.ratio, style);
      EXPECT_EQ(call.color, tRecordingDevice::LayerColor(call.layer));
    }
    EXPECT_EQ(fills, expected);
    EXPECT_EQ(pending, 0) << "every finding framed right after its fills";
    EXPECT_EQ(sides % 4, 0);
  };
  const QStringList active = {QStringLiteral("FillPolygon@1"), QStringLiteral("FillPolygon@16"),
                              QStringLiteral("FillPolygon@16")};
  draw(active, 3);
  {
    TestObjects::tScopedValue<uint8_t> style(OptionVariables.drcFillStyle, 5);
    draw(active, 5);
  }
  // The approved finding shows while it is the current one; the airwire never.
  list.SetCurrentError(2);
  draw({QStringLiteral("FillPolygon@1"), QStringLiteral("FillPolygon@16"), QStringLiteral("FillPolygon@16"),
        QStringLiteral("FillPolygon@1")},
       3);
  list.SetCurrentError(3);
  draw(active, 3);
  // A finding on a hidden layer is left out.
  layers.flags[16] &= uint8_t(~0x01);
  draw({QStringLiteral("FillPolygon@1")}, 3);

  EXPECT_FALSE(list.Empty());
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    list.GetError(i)->SetState(cError::ERROR_STATE_APPROVED);
  list.SetCurrentError(-1);
  EXPECT_TRUE(list.Empty());
  list.SetCurrentError(0);
  EXPECT_FALSE(list.Empty());
  EXPECT_EQ(list.GetBoundingBox(), cBox(-640000000, -640000000, 640000000, 640000000));
}

TEST(DrcFindings, TheCanvasShowsTheListAndRepaintsItsChanges)
{
  tDrcList drc;
  TestObjects::tUndoableDrawing board(new oBoard());
  cDrawWindow& window = board.window;
  window.ClearPendingRepaint();
  window.SetErrorOverlay(&drc.list);
  EXPECT_EQ(window.GetErrorOverlay(), &drc.list);
  EXPECT_EQ(window.GetPendingRepaint(), drc.list.GetBoundingBox());
  window.ClearPendingRepaint();
  const int requests = window.GetRepaintRequests();
  window.SetErrorOverlay(&drc.list);
  EXPECT_EQ(window.GetRepaintRequests(), requests);

  drc.list.SetWindow(&window);
  drc.list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 1, nullptr, nullptr, 255);
  // The box with six pixels around it, where the finding's frame lies.
  {
    int32_t left = 0, right = 0, bottom = 0, top = 0;
    window.GetViewRect(left, right, bottom, top);
    const int32_t margin =
        int32_t(std::ceil(6 * std::abs(double(right) - double(left)) / std::max(1, window.GetSurfaceWidth())));
    ASSERT_GT(margin, 0);
    EXPECT_EQ(window.GetPendingRepaint(), cBox(-margin, -margin, 10 + margin, 10 + margin));
  }

  // The paint passes its area and the drawing's layers.
  board.drawing.GetSettings().GetLayerInfo().flags[1] |= 0x07;
  TestObjects::tRecordingDevice device;
  window.DrawErrorOverlay(device, cBox(20, 20, 30, 30));
  EXPECT_TRUE(device.calls.empty());
  window.DrawErrorOverlay(device, cBox(5, 5, 30, 30));
  EXPECT_EQ(device.Kinds(), (QStringList{QStringLiteral("FillPolygon@1"), QStringLiteral("FillPolygon@0"),
                                         QStringLiteral("FillPolygon@0"), QStringLiteral("FillPolygon@0"),
                                         QStringLiteral("FillPolygon@0")}));
  EXPECT_EQ(device.visibleBox, DrawingArea);

  window.SetErrorOverlay(nullptr);
  EXPECT_EQ(window.GetErrorOverlay(), nullptr);
}

TEST(DrcFindings, AClosedCanvasLeavesTheListWithoutAWindow)
{
  tDrcList drc;
  {
    cDrawWindow window;
    drc.list.SetWindow(&window);
  }
  EXPECT_EQ(drc.list.GetWindow(), nullptr);
  // Filing and clearing findings now touches no canvas.
  drc.list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 1, nullptr, nullptr, 255);
  drc.list.ClearErrors(true);
  EXPECT_EQ(drc.list.GetErrorCount(false), 0);
}

TEST(DrcFindings, UndoingAnApprovalMatchesTheListAgain)
{
  tDrcList drc;
  auto* boardObject = new oBoard();
  TestObjects::tUndoableDrawing board(boardObject);
  drc.list.AddError(new cDrcPolygon(5, Rectangle(0, 0, 10, 10)), 1, nullptr, nullptr, 255);
  cDrcPolygon* finding = drc.list.GetError(0);
  board.Step([&] {
    board.window.GetUndoHandler().AddApprovalChangeEvent(boardObject);
    boardObject->AddApprovedError(finding->GetSignature());
    drc.list.MatchApproved(boardObject->GetApprovedErrors(), false);
  });
  EXPECT_EQ(finding->GetState(), cError::ERROR_STATE_APPROVED);
  board.Undo();
  EXPECT_TRUE(boardObject->GetApprovedErrors().empty());
  EXPECT_EQ(finding->GetState(), cError::ERROR_STATE_ACTIVE);
  board.Redo();
  EXPECT_EQ(boardObject->GetApprovedErrors().size(), 1u);
  EXPECT_EQ(finding->GetState(), cError::ERROR_STATE_APPROVED);
}

// The list holds at most its limit of findings and its budget of their bytes, counts
// the rest as left out, whichever way they come (one by one, prepared in a batch), has
// room again when findings leave it, and forgets the count when it is cleared. The
// findings it keeps are the first ones offered.
TEST(DrcFindings, AFullListCountsWhatItLeavesOut)
{
  oHole a, b;
  const auto weight = [](int kind) {
    const std::unique_ptr<cDrcPolygon> probe(new cDrcPolygon(kind, Rectangle(0, 0, kind, kind)));
    return int64_t(probe->MeasureMemory());
  };
  const int64_t one = weight(1);
  const struct {
    const char* what;
    int limit;
    // 0 for the default.
    int64_t budget;
    int offered;
    bool batch;
    int kept;
  } cases[] = {
      {"below the limit", 10, 0, 7, false, 7},
      {"at the limit", 10, 0, 10, false, 10},
      {"beyond the limit", 10, 0, 25, false, 10},
      {"beyond the limit in a batch", 10, 0, 25, true, 10},
      {"a limit below 1 is the default", 0, 0, 25, false, 25},
      // Full from the finding that reaches the budget on.
      {"beyond the budget", 1000, 3 * one + 1, 25, false, 4},
      {"beyond the budget in a batch", 1000, 3 * one + 1, 25, true, 4},
      {"at the budget", 1000, 3 * one, 25, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cDrcErrorHandler list;
    list.SetLimit(c.limit);
    if (c.budget)
      list.SetMemoryBudget(c.budget);
    std::vector<cDrcPolygon*> batch;
    for (int i = 0; i < c.offered; ++i) {
      cDrcPolygon* finding = new cDrcPolygon(1, Rectangle(i, 0, i + 1, 1));
      if (c.batch) {
        cDrcErrorHandler::PrepareError(finding, 1, &a, i % 2 ? &b : nullptr, 255);
        batch.push_back(finding);
      } else {
        list.AddError(finding, 1, &a, i % 2 ? &b : nullptr, 255);
      }
    }
    if (c.batch)
      list.AddPreparedErrors(batch);
    ASSERT_EQ(list.GetErrorCount(false), c.kept);
    EXPECT_EQ(list.GetLeftOutCount(), c.offered - c.kept);
    EXPECT_EQ(list.GetWeight(), c.kept * one);
    for (int i = 0; i < c.kept; ++i)
      EXPECT_EQ(list.GetError(i)->GetBox().left, i) << "the first ones offered";
    EXPECT_EQ(list.IsFull(), c.kept < c.offered || c.kept == c.limit);
    if (c.kept < c.offered)
      EXPECT_TRUE(list.GetLeftOutText(list.GetLeftOutCount())
                      .startsWith(QStringLiteral("The error list is full: it holds %1 errors, %2 more were left out.")
                                      .arg(c.kept)
                                      .arg(c.offered - c.kept)));

    // The findings naming b leave: their room and their bytes come back.
    const int named = c.kept / 2;
    list.RemoveErrorsOfObject(&b);
    EXPECT_EQ(list.GetErrorCount(false), c.kept - named);
    EXPECT_EQ(list.GetWeight(), (c.kept - named) * one);
    const int64_t leftOut = list.GetLeftOutCount();
    list.AddError(new cDrcPolygon(1, Rectangle(0, 5, 1, 6)), 1, &a, nullptr, 255);
    EXPECT_EQ(list.GetErrorCount(false), c.kept - named + 1);
    EXPECT_EQ(list.GetLeftOutCount(), leftOut) << "a list with room counts nothing";
    list.RemoveError(0);
    EXPECT_EQ(list.GetWeight(), (c.kept - named) * one);
    list.ClearErrors(true);
    EXPECT_EQ(list.GetLeftOutCount(), 0);
    EXPECT_EQ(list.GetWeight(), 0);
  }
}

#include "checks/drcerrors.h"
#include "checks/erc.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace findings_test {

const cSheetID kTopSheet2(2, QString());

cErcError* Finding(int code, const cSheetID& sheet = kTopSheet2, int32_t x = 3251200, int32_t y = 1625600,
                   const QString& s1 = QString(), const QString& s2 = QString())
{
  return new cErcError(code, sheet, x, y, 10, 20, 30, 40, 50, 60, s1, s2);
}

} // namespace findings_test

using findings_test::kTopSheet2;
using findings_test::Finding;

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
    {105, "%2", "B", 1, "No pins on net B"},  // an argument's placeholder is replaced too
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
  } read[] = {
    {"113\t2\t10.16\t5.08\tR1\t\t\t\t\t", 113, 2, "", 3251200, 1625600, "R1"},
    {"106\t1@AMP\t?\t1\tN1", 106, 1, "AMP", INT_MIN, 320000, "N1"},
    {"106\t@AMP\t1\t2", 106, 0, "", 320000, 640000, ""},
    {"106\t3@\t1\t2", 106, 3, "", 320000, 640000, ""},
    {"106\t3@A@B\t1\t2", 106, 3, "A@B", 320000, 640000, ""},
    {"201\t1\t0.000001", 201, 1, "", 0, 0, ""},  // three fields: y reads as 0, not as "?"
    {"x\ty\tz", 0, 0, "", 0, 0, ""},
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
    // What was read is what is written back, so that the file keeps its approvals.
    EXPECT_EQ(back.GetTextForm(), QLatin1String(c.text));
    int32_t left = 1, bottom = 1, right = 1, top = 1;
    EXPECT_EQ(back.GetBoardArea(left, bottom, right, top), true) << c.text;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
  }
}

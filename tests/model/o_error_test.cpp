/*
 * Checks the loop object oError, which walks one of two process-wide finding lists, chosen by the
 * object it is built from: a board gives the DRC list, a schematic the ERC list. Each test first
 * fills the lists through the fixture, then builds the loop and calls Next() before it reads
 * anything, since the getters answer for the current finding. Next() follows the order in which
 * findings were added and returns false after the last one.
 */
#include "model/o_error.h"

#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "model/o_board.h"
#include "model/o_schema.h"

#include <gtest/gtest.h>

#include <climits>

namespace o_error_test {

// Both of the program's finding lists, emptied before and after each test.
struct ErrorLoop : ::testing::Test {
  cDrcErrorHandler& drc = cDrcErrorHandler::Instance();
  cErcErrorHandler& erc = cErcErrorHandler::Instance();
  oBoard board;
  oSchematic schematic;

  // The handlers are singletons that outlive the fixture, so a finding left behind would show up
  // in the next test's loop. The constructor also drops what code outside this fixture may have
  // left.
  ErrorLoop() { Clear(); }
  ~ErrorLoop() override { Clear(); }
  void Clear()
  {
    drc.ClearErrors(true);
    erc.ClearErrors(true);
  }
  cDrcPolygon* AddDrc(int kind, const cBox& box, int layer)
  {
    auto* finding = new cDrcPolygon(kind, box);
    drc.AddError(finding, layer, nullptr, nullptr, 255);
    // Handed back so that a test can compare it by address; no test deletes a finding itself.
    return finding;
  }
  cErcError* AddErc(int code, const cSheetID& sheet, int32_t x, int32_t y)
  {
    // The numbers after x and y are the half sizes 100 and 200 of the first area, then the centre
    // 5000, 6000 and half sizes 10, 20 of the second.
    auto* finding = new cErcError(code, sheet, x, y, 100, 200, 5000, 6000, 10, 20, QStringLiteral("R1"),
                                  QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4"),
                                  QStringLiteral("a5"), QStringLiteral("a6"));
    erc.AddError(finding);
    return finding;
  }
};

} // namespace o_error_test

using o_error_test::ErrorLoop;

TEST_F(ErrorLoop, ABoardWithoutFindingsEndsAtOnce)
{
  AddErc(113, cSheetID(1, QString()), 0, 0);  // the other list does not count
  oError error(&board);
  EXPECT_EQ(error.GetMode(), oError::emDrc);
  EXPECT_FALSE(error.Next());
  EXPECT_EQ(error.GetCurrent(), nullptr);
  EXPECT_EQ(error.GetTypeName(), QStringLiteral("Error"));
  EXPECT_EQ(error.ToError(), &error);
  // Through the const base reference the call picks the const overload, which must lead to the
  // same object.
  const oAny& constant = error;
  EXPECT_EQ(constant.ToError(), &error);
}

TEST_F(ErrorLoop, ASchematicLoopsOverTheErcListEvenWhenDrcFindingsExist)
{
  AddDrc(5, cBox(0, 0, 10, 10), 1);
  cErcError* first = AddErc(113, cSheetID(2, QStringLiteral("AMP")), 3251200, 1625600);
  cErcError* second = AddErc(202, cSheetID(1, QString()), -7, 9);
  oError error(&schematic);
  EXPECT_EQ(error.GetMode(), oError::emErc);
  ASSERT_TRUE(error.Next());
  EXPECT_EQ(error.GetCurrentErcError(), first);
  EXPECT_EQ(error.GetCurrentDrcError(), nullptr);
  EXPECT_EQ(error.GetErrorDescription(), QStringLiteral("Part R1 has no value"));
  EXPECT_EQ(error.GetCode(), 113);
  EXPECT_EQ(error.GetSheetNumber(), 2);
  // An ERC finding has a sheet but no layer, so the layer reads 0; DRC findings are the reverse.
  EXPECT_EQ(error.GetLayer(), 0);
  EXPECT_EQ(error.GetX(), 3251200);
  EXPECT_EQ(error.GetY(), 1625600);
  EXPECT_EQ(error.GetDrcArea(), nullptr);
  // Field 0 is the sheet name, and the finding's own six texts follow as fields 1 to 6.
  const char* const fields[] = {"AMP", "R1", "a2", "a3", "a4", "a5", "a6"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(error.GetTextField(i), QLatin1String(fields[i])) << i;
  // The type goes with the code: 113 is a warning, while 202 below is an error.
  EXPECT_EQ(error.GetType(), cError::ERROR_TYPE_WARNING);
  EXPECT_EQ(error.GetSignature(), first->GetTextForm());
  ASSERT_TRUE(error.Next());
  EXPECT_EQ(error.GetCurrentErcError(), second);
  EXPECT_EQ(error.GetType(), cError::ERROR_TYPE_ERROR);
  EXPECT_EQ(error.GetX(), -7);
  EXPECT_FALSE(error.Next());
  EXPECT_EQ(error.GetCurrentErcError(), nullptr);
}

TEST_F(ErrorLoop, DrcFindingsGiveTheCentreOfTheirBoxAndTheirLayer)
{
  // With odd sums the halves show the rounding: (10 + 31) / 2 = 20.5 gives 20 and (-31 - 10) / 2 =
  // -20.5 gives -20. In the last row the sum of the two edges does not fit into 32 bits.
  const struct {
    cBox box;
    int layer;
    int32_t x, y;
  } cases[] = {
    {cBox(10, 20, 31, 41), 16, 20, 30},
    {cBox(-31, -41, -10, -20), 1, -20, -30},  // truncated toward zero
    {cBox(INT_MAX - 1, INT_MIN + 1, INT_MAX, INT_MIN + 2), 200, INT_MAX - 1, INT_MIN + 2},  // no overflow
  };
  for (const auto& c : cases)
    AddDrc(3, c.box, c.layer);
  oError error(&board);
  for (const auto& c : cases) {
    ASSERT_TRUE(error.Next());
    EXPECT_EQ(error.GetX(), c.x);
    EXPECT_EQ(error.GetY(), c.y);
    EXPECT_EQ(error.GetLayer(), c.layer);
    EXPECT_EQ(error.GetSheetNumber(), 0);
    EXPECT_EQ(error.GetTextField(1), QString());
    ASSERT_NE(error.GetDrcArea(), nullptr);
    EXPECT_EQ(error.GetDrcArea()->right, c.box.right);
    EXPECT_EQ(error.GetErrorDescription(), QStringLiteral("Width"));
    EXPECT_EQ(error.GetCode(), 3);
  }
  EXPECT_FALSE(error.Next());
}

TEST_F(ErrorLoop, TheAreaIsTheSchematicOneOnlyForErcUnlessTheSwitchAsksForTheSecond)
{
  AddDrc(5, cBox(1, 2, 3, 4), 1);
  AddErc(101, cSheetID(1, QString()), 1000, 2000);
  // For ERC the area is centre plus and minus half size: 1000 - 100 = 900 and 1000 + 100 = 1100. A
  // DRC finding returns its stored box for either switch value.
  const struct {
    bool schematicLoop;
    int modeSwitch;
    int32_t left, bottom, right, top;
  } cases[] = {
    {true, 1, 900, 1800, 1100, 2200},   // slot 4: the sheet area
    {true, 2, 4990, 5980, 5010, 6020},  // slot 5: the board area
    {false, 1, 1, 2, 3, 4},
    {false, 2, 1, 2, 3, 4},
  };
  for (const auto& c : cases) {
    // The cast gives both branches the common type oAny*; the two object pointers alone have none.
    oError error(c.schematicLoop ? static_cast<oAny*>(&schematic) : &board);
    ASSERT_TRUE(error.Next());
    error.SetModeSwitch(c.modeSwitch);
    int32_t left = 0, bottom = 0, right = 0, top = 0;
    EXPECT_TRUE(error.GetArea(left, bottom, right, top));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(bottom, c.bottom);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(top, c.top);
  }
}

TEST_F(ErrorLoop, AFindingWithoutAnAreaAnswersFalseAndStateFollowsTheFinding)
{
  // NoArea stands in the x position of both areas, so neither switch value has anything to return.
  erc.AddError(new cErcError(206, cSheetID(1, QString()), cErcError::NoArea, 5, 0, 0, cErcError::NoArea, 0, 0, 0,
                             QStringLiteral("N$1")));
  oError error(&schematic);
  ASSERT_TRUE(error.Next());
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  EXPECT_FALSE(error.GetArea(left, bottom, right, top));
  error.SetModeSwitch(2);
  EXPECT_FALSE(error.GetArea(left, bottom, right, top));
  EXPECT_EQ(error.GetState(), cError::ERROR_STATE_ACTIVE);
  // Changed on the finding after Next(), so GetState() has to ask the finding itself and not a
  // value kept by the loop.
  error.GetCurrent()->SetState(cError::ERROR_STATE_APPROVED);
  EXPECT_EQ(error.GetState(), cError::ERROR_STATE_APPROVED);
}

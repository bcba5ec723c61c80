#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "editor/currentwindow.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_macro.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "../model/board_file.h"
#include "../model/recording_device.h"
#include "arc_outlines.h"
#include "message_answers.h"
#include "scoped_setting.h"
#include "seeded_board.h"
#include "threadwork.h"

#include "limited_child.h"
#include "page_faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace drc_test {

constexpr double kUnitsPerMm = 320000.0;

QString ReadFixture(const char* name)
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/%1.brd").arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(file.readAll());
}

// What a test reads of one finding.
struct tSeen {
  QString kind;
  int layer = 0;
  int type = 0;
  cBox box;
  int regions = 0;
  QString signature;
  bool approved = false;
};

struct tOutcome {
  bool result = false;
  bool loaded = false;
  QString status;
  std::vector<tSeen> findings;
  size_t approvedAfter = 0;
};

// The program's list, emptied before and after each test.
struct tDrcRunList {
  tDrcRunList() { list.ClearErrors(true); }
  ~tDrcRunList()
  {
    list.ClearErrors(true);
    list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    list.SetWindow(nullptr);
    list.SetLimit(cDrcErrorHandler::kDefaultLimit);
    list.SetMemoryBudget(cDrcErrorHandler::kDefaultBudget);
  }
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
};

std::vector<tSeen> ReadList()
{
  std::vector<tSeen> seen;
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    tSeen item;
    int code = 0;
    item.kind = finding->GetText(code, item.layer);
    item.type = finding->GetType();
    item.box = finding->GetBox();
    for (const cContour* contour = finding->GetOutline(); contour && !contour->IsTerminator();
         contour = contour->Next())
      ++item.regions;
    item.signature = finding->GetSignatureText();
    item.approved = finding->IsApproved();
    seen.push_back(item);
  }
  return seen;
}

using tPrepare = std::function<void(oDrawing&)>;

tOutcome RunDrc(const QString& text, bool useIndex = true, const cBox* area = nullptr,
                const tPrepare& prepare = tPrepare())
{
  tOutcome outcome;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  if (!loaded.Board())
    return outcome;
  outcome.loaded = true;
  oDrawing& drawing = *loaded.drawing;
  if (prepare)
    prepare(drawing);
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags,
              area ? area->left : INT32_MIN, area ? area->bottom : INT32_MIN, area ? area->right : INT32_MAX,
              area ? area->top : INT32_MAX);
  run.SetUseIndex(useIndex);
  outcome.result = run.Run();
  outcome.status = GetConsoleStatusText();
  outcome.findings = ReadList();
  outcome.approvedAfter = loaded.Board()->GetApprovedErrors().size();
  cDrcErrorHandler::Instance().ClearErrors(true);
  return outcome;
}

bool BoxHolds(const cBox& box, double xMm, double yMm)
{
  const double x = xMm * kUnitsPerMm, y = yMm * kUnitsPerMm;
  return box.left <= x && x <= box.right && box.bottom <= y && y <= box.top;
}

// One expected finding: its kind, layer and, where given, a point in its box and the
// number of its regions.
struct tExpected {
  const char* kind;
  int layer;
  bool hasPoint = false;
  double x = 0;
  double y = 0;
  int regions = 0;
};

tExpected At(const char* kind, int layer, double x, double y)
{
  return {kind, layer, true, x, y, 0};
}

tExpected On(const char* kind, int layer)
{
  return {kind, layer};
}

struct tRow {
  const char* fixture;
  std::vector<tExpected> expected;
};

tExpected WithRegions(tExpected expected, int regions)
{
  expected.regions = regions;
  return expected;
}

} // namespace drc_test

using drc_test::At;
using drc_test::BoxHolds;
using drc_test::On;
using drc_test::ReadFixture;
using drc_test::RunDrc;
using drc_test::tDrcRunList;
using drc_test::tExpected;
using drc_test::tOutcome;
using drc_test::tPrepare;
using drc_test::tRow;
using drc_test::tSeen;
using drc_test::WithRegions;

TEST(DrcRun, EachFaultBoardGivesExactlyItsFindings)
{
  tDrcRunList guard;
  const std::vector<tRow> rows = {
      {"clearance", {At("Clearance", 1, 5, 0.15)}},
      {"class", {On("Clearance - Net Class: 1 fast", 1)}},
      // Three pairs at gaps of 0.4, 0.25 and 0.25 mm: power with power needs 0.5, power
      // with fast 0.2, power with default takes power's own 0.5.
      {"classes",
       {At("Clearance - Net Class: 2 power", 1, 5, 0.3), At("Clearance - Net Class: 2 power", 1, 45, 0.225)}},
      {"overlap", {At("Overlap", 1, 5, 5)}},
      {"arc", {WithRegions(On("Overlap", 1), 2)}},
      {"dimension", {At("Dimension", 1, 5, 5.45)}},
      {"restrict", {At("Restrict", 1, 5, 0)}},
      {"restrict-own", {}},
      {"keepout", {At("Keepout", 39, 0.75, 0)}},
      {"keepout-own", {}},
      {"stop", {At("Stop Mask", 29, 0, 0)}},
      {"rank", {At("Clearance (polygons with same rank)", 1, 4.15, 2)}},
      {"rank-different", {}},
      {"plain-polygon", {At("Clearance", 1, 0, 0)}},
      {"same-signal", {At("Clearance", 1, 0.55, 0)}},
      {"same-signal-one-element", {}},
      {"via-in-pad", {At("Overlap", 1, 0, 0)}},
      {"drill", {At("Drill Distance", 20, 0.2762, 0)}},
      {"drill-apart", {}},
      {"ends", {At("Unconnected Wires", 1, 10, 0), At("Unconnected Wires", 16, 10, 0)}},
      {"width", {At("Width", 1, 5, 0)}},
      {"width-passes", {}},
      {"angle", {On("Angle", 1)}},
      {"angle-passes", {}},
      {"style", {At("Wire Style", 1, 2.5, 0)}},
      {"stub", {At("Wire Stub", 1, 5, 1.5)}},
      // Each signal answers for its own wires: S2 is not routed yet, so its wire that
      // ends nowhere is no stub, while S1's is.
      {"stubs-two-signals", {At("Wire Stub", 1, 5, 1.5), At("Airwire", 19, 2.5, 10)}},
      {"airwire", {At("Airwire", 19, 2.5, 0)}},
      {"abuse", {At("Layer Abuse", 17, 2.5, 0)}},
      {"setup", {At("Layer Setup", 2, 2.5, 0), At("Layer Setup", 1, 0, 5)}},
      {"drill-size", {At("Drill Size", 20, 0, 0), At("Drill Size", 20, 10, 0), At("Drill Size", 20, 20, 0)}},
      {"micro", {At("Micro Via Size", 20, 0, 0)}},
      {"ratio", {At("Blind Via Ratio", 20, 0, 0)}},
      {"font", {On("No Vector Font", 1)}},
      // Strokes of 0.142 mm: the finding covers the text's box.
      {"thin-vector-text", {At("Width", 1, 1, 0.8)}},
      // The strokes of a text are one shape: one finding with a region per stroke.
      {"strokes-wire", {WithRegions(On("Clearance", 1), 6)}},
      {"strokes-stop", {WithRegions(On("Stop Mask", 29), 6)}},
      {"polygon", {At("Invalid Polygon", 1, 2, 2)}},
      // An SMD with a custom shape: its member polygon reaches S2, its member wire S3.
      {"custom", {At("Clearance", 1, 1.75, 0.575), At("Clearance", 1, 0.175, -3.5)}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.fixture);
    const QString text = ReadFixture(row.fixture);
    ASSERT_FALSE(text.isEmpty());
    const tOutcome outcome = RunDrc(text);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.result);
    std::vector<tSeen> unmatched = outcome.findings;
    for (const tExpected& expected : row.expected) {
      const auto match = std::find_if(unmatched.begin(), unmatched.end(), [&expected](const tSeen& seen) {
        return seen.kind == QLatin1String(expected.kind) && seen.layer == expected.layer &&
               (!expected.hasPoint || BoxHolds(seen.box, expected.x, expected.y)) &&
               (expected.regions == 0 || seen.regions == expected.regions);
      });
      EXPECT_TRUE(match != unmatched.end()) << expected.kind << " on " << expected.layer;
      if (match != unmatched.end())
        unmatched.erase(match);
    }
    for (const tSeen& seen : unmatched)
      ADD_FAILURE() << "unexpected " << seen.kind.toStdString() << " on " << seen.layer << " in (" << seen.box.left
                    << ", " << seen.box.bottom << ")-(" << seen.box.right << ", " << seen.box.top << ")";
  }
}

TEST(DrcRun, AnAirwireFindingHasTheUnroutedType)
{
  tDrcRunList guard;
  const tOutcome outcome = RunDrc(ReadFixture("airwire"));
  ASSERT_EQ(outcome.findings.size(), 1u);
  EXPECT_EQ(outcome.findings[0].type, 4);
}

TEST(DrcRun, BothPairSearchesGiveTheSameList)
{
  tDrcRunList guard;
  for (const char* fixture : {"clearance", "arc", "rank", "plain-polygon", "same-signal", "ends", "keepout",
                              "stop", "via-in-pad", "dimension", "restrict", "overlap"}) {
    SCOPED_TRACE(fixture);
    const QString text = ReadFixture(fixture);
    const tOutcome indexed = RunDrc(text, true);
    const tOutcome plain = RunDrc(text, false);
    ASSERT_EQ(indexed.findings.size(), plain.findings.size());
    EXPECT_FALSE(indexed.findings.empty());
    for (size_t i = 0; i < indexed.findings.size(); ++i) {
      EXPECT_EQ(indexed.findings[i].kind, plain.findings[i].kind);
      EXPECT_EQ(indexed.findings[i].layer, plain.findings[i].layer);
      EXPECT_EQ(indexed.findings[i].signature, plain.findings[i].signature);
    }
  }
}

// Every fault board and a seeded board of 150 elements with one of each fault, checked
// with the grown outlines of each pair cut down to the stretch near the other (and kept
// for the next pairs) and with them whole, grown afresh for each pair: the same findings
// in the same order, signature for signature.
TEST(DrcRun, CutOutlinesGiveTheListOfWholeOnes)
{
  tDrcRunList guard;
  std::vector<std::pair<QString, QString>> boards;
  for (const char* fixture : {"clearance", "class", "overlap", "arc", "dimension", "restrict", "keepout", "stop",
                              "rank", "plain-polygon", "same-signal", "via-in-pad", "ends", "strokes-wire",
                              "strokes-stop", "custom"})
    boards.emplace_back(QLatin1String(fixture), ReadFixture(fixture));
  boards.emplace_back(QStringLiteral("seeded"), MakeSeededBoardText(7, 150, 2, false, true));
  const int64_t cutBefore = GetDrcTrimmedPoints();
  for (const auto& [name, text] : boards) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_FALSE(text.isEmpty());
    SetDrcOutlineTrimming(false);
    SetDrcOutlineReuse(false);
    SetDrcSegmentPairFilter(false);
    const tOutcome whole = RunDrc(text);
    SetDrcOutlineTrimming(true);
    SetDrcOutlineReuse(true);
    SetDrcSegmentPairFilter(true);
    const tOutcome cut = RunDrc(text);
    ASSERT_TRUE(whole.loaded);
    EXPECT_FALSE(whole.findings.empty());
    ASSERT_EQ(cut.findings.size(), whole.findings.size());
    for (size_t i = 0; i < whole.findings.size(); ++i) {
      EXPECT_EQ(cut.findings[i].kind, whole.findings[i].kind) << i;
      EXPECT_EQ(cut.findings[i].layer, whole.findings[i].layer) << i;
      EXPECT_EQ(cut.findings[i].signature, whole.findings[i].signature) << i;
    }
  }
  EXPECT_GT(GetDrcTrimmedPoints(), cutBefore);
}

namespace drc_test {

// A loaded board checked once, the list's findings left to look at.
struct tCheckedBoard {
  BoardFileTest::tLoadedBoard loaded;
  bool result = false;
  QString status;
};

constexpr cBox kWholeBoard(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);

// The groups' pairs compared on that many threads; 0 for every processor.
bool RunCheck(oDrawing& drawing, const cBox& area, QString* status, int threads = 0)
{
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, area.left, area.bottom,
              area.right, area.top);
  run.SetThreads(threads);
  const bool result = run.Run();
  *status = GetConsoleStatusText();
  return result;
}

std::unique_ptr<tCheckedBoard> CheckBoard(const QString& text, const cBox& area = kWholeBoard, int threads = 0)
{
  auto checked = std::make_unique<tCheckedBoard>();
  checked->loaded = BoardFileTest::LoadBoard(text);
  oDrawing* drawing = checked->loaded.drawing.get();
  if (!checked->loaded.Board())
    return checked;
  checked->result = RunCheck(*drawing, area, &checked->status, threads);
  return checked;
}

int DeferredFindings()
{
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  int deferred = 0;
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    deferred += !list.GetError(i)->IsOutlineMade();
  return deferred;
}

// Every object of a board numbered in the order of its walk: two loads of one text give
// the same numbers to the same objects.
struct tNumbering : cDecomposer {
  std::map<const oAny*, int> numbers;
  bool Visit(oAny* object, const cTransformation&) override
  {
    numbers.emplace(object, int(numbers.size()));
    return true;
  }
  bool IgnoresGeneratedObjects() const override { return true; }
  int Of(const oAny* object) const
  {
    if (!object)
      return -1;
    const auto found = numbers.find(object);
    return found == numbers.end() ? -2 : found->second;
  }
};

// Everything of the list a user, a script or a file can see, finding by finding.
struct tListed {
  QString description, signature;
  int kind = 0, layer = 0, secondLayer = 0, type = 0, state = 0, netClass = 0, first = 0, second = 0;
  cBox box;
  std::vector<int32_t> outline;
  bool operator==(const tListed& other) const
  {
    return description == other.description && signature == other.signature && kind == other.kind &&
           layer == other.layer && secondLayer == other.secondLayer && type == other.type && state == other.state &&
           netClass == other.netClass && first == other.first && second == other.second && box == other.box &&
           outline == other.outline;
  }
};

std::vector<tListed> ListEverything(oBoard& board)
{
  tNumbering numbering;
  board.Accept(numbering, IdentityTransformation);
  std::vector<tListed> listed;
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    tListed item;
    int location = 0;
    item.description = finding->GetDescription(location);
    item.kind = finding->GetKind();
    item.layer = finding->GetLayer();
    item.secondLayer = finding->GetSecondLayer();
    item.type = finding->GetType();
    item.state = finding->GetState();
    item.netClass = finding->GetNetClass();
    item.first = numbering.Of(finding->GetFirstObject());
    item.second = numbering.Of(finding->GetSecondObject());
    item.box = finding->GetBox();
    item.outline = arc_outlines::ListRecords(finding->GetOutline());
    item.signature = finding->GetSignatureText();
    listed.push_back(item);
  }
  return listed;
}

} // namespace drc_test

// Findings of circles and lines that surely overlap leave their regions to be made when
// first asked for: every fault board, a seeded board of 150 elements and an area whose
// edge runs through a deferred finding give the list of regions made during the check,
// finding for finding; the findings of a check that nothing asked about stay deferred.
TEST(DrcRun, DeferredRegionsGiveTheListOfRegionsMadeAtOnce)
{
  using drc_test::CheckBoard;
  using drc_test::DeferredFindings;
  using drc_test::ListEverything;
  tDrcRunList guard;
  struct tBoard {
    QString name, text;
    cBox area = drc_test::kWholeBoard;
  };
  std::vector<tBoard> boards;
  for (const char* fixture : {"clearance", "class", "overlap", "arc", "dimension", "restrict", "keepout", "stop",
                              "rank", "plain-polygon", "same-signal", "via-in-pad", "ends", "strokes-wire",
                              "strokes-stop", "custom", "drill-size"})
    boards.push_back({QLatin1String(fixture), ReadFixture(fixture)});
  const QString seeded = MakeSeededBoardText(7, 150, 2, false, true);
  boards.push_back({QStringLiteral("seeded"), seeded});
  int seededFindings = 0, seededDeferred = 0, deferredAnywhere = 0;
  for (size_t b = 0; b < boards.size(); ++b) {
    const tBoard board = boards[b];
    SCOPED_TRACE(board.name.toStdString());
    ASSERT_FALSE(board.text.isEmpty());
    SetDrcDeferredRegions(false);
    const auto atOnce = CheckBoard(board.text, board.area);
    SetDrcDeferredRegions(true);
    ASSERT_NE(atOnce->loaded.Board(), nullptr);
    EXPECT_EQ(DeferredFindings(), 0);
    const std::vector<drc_test::tListed> reference = ListEverything(*atOnce->loaded.Board());
    guard.list.ClearErrors(true);

    const auto later = CheckBoard(board.text, board.area);
    const int deferred = DeferredFindings();
    deferredAnywhere += deferred;
    EXPECT_EQ(later->result, atOnce->result);
    EXPECT_EQ(later->status, atOnce->status);
    const std::vector<drc_test::tListed> listed = ListEverything(*later->loaded.Board());
    EXPECT_EQ(DeferredFindings(), 0);
    ASSERT_EQ(listed.size(), reference.size());
    for (size_t i = 0; i < listed.size(); ++i)
      EXPECT_TRUE(listed[i] == reference[i]) << i << " " << listed[i].signature.toStdString() << " "
                                             << reference[i].signature.toStdString();
    guard.list.ClearErrors(true);
    if (board.name == QLatin1String("seeded")) {
      seededFindings = int(listed.size());
      seededDeferred = deferred;
      // Then an area whose left side cuts the box of a finding deferred in the whole run.
      const auto again = CheckBoard(seeded);
      for (int i = 0; i < guard.list.GetErrorCount(false); ++i)
        if (!guard.list.GetError(i)->IsOutlineMade()) {
          const cBox& box = guard.list.GetError(i)->GetBox();
          boards.push_back({QStringLiteral("seeded area"), seeded,
                            cBox(box.GetCenterX(), INT32_MIN, INT32_MAX, INT32_MAX)});
          break;
        }
      guard.list.ClearErrors(true);
    }
  }
  ASSERT_EQ(boards.back().name, QLatin1String("seeded area"));
  // Most findings of the seeded board are deep overlaps of circles and lines.
  EXPECT_GT(seededDeferred, seededFindings / 2);
  EXPECT_GT(deferredAnywhere, seededDeferred);
}

// The list makes its deferred outlines on several threads as one thread makes them:
// finding for finding the same box, outline and signature, the same hash of the sorted
// signatures, and every outline counted once, with the quick intersections of convex
// outlines and with the polygon engine for every pair. The seeded board of 600 elements
// leaves tens of thousands of deep overlaps for later.
TEST(DrcRun, DeferredOutlinesMadeOnSeveralThreadsAreThoseOfOne)
{
  using drc_test::CheckBoard;
  using drc_test::DeferredFindings;
  tDrcRunList guard;
  const QString seeded = MakeSeededBoardText(3, 600, 2, false, true);
  for (const bool convex : {true, false}) {
    SCOPED_TRACE(convex);
    SetDrcConvexIntersections(convex);
    std::vector<drc_test::tListed> listed[2];
    uint64_t hash[2] = {0, 0};
    int deferred[2] = {0, 0};
    int64_t made[2] = {0, 0};
    for (const int threads : {1, 4}) {
      const int run = threads == 1 ? 0 : 1;
      SCOPED_TRACE(threads);
      const auto checked = CheckBoard(seeded);
      ASSERT_NE(checked->loaded.Board(), nullptr);
      deferred[run] = DeferredFindings();
      const int64_t madeBefore = GetDrcDeferredRegionsMade();
      guard.list.MakeOutlines(threads);
      made[run] = GetDrcDeferredRegionsMade() - madeBefore;
      EXPECT_EQ(DeferredFindings(), 0);
      listed[run] = drc_test::ListEverything(*checked->loaded.Board());
      QStringList signatures;
      for (const drc_test::tListed& item : listed[run])
        signatures << item.signature;
      signatures.sort();
      hash[run] = HashText(signatures.join(QLatin1Char('\n')));
      guard.list.ClearErrors(true);
    }
    EXPECT_GT(deferred[0], 20000);
    EXPECT_EQ(deferred[1], deferred[0]);
    EXPECT_EQ(made[0], deferred[0]);
    EXPECT_EQ(made[1], deferred[1]);
    EXPECT_EQ(hash[1], hash[0]);
    ASSERT_EQ(listed[1].size(), listed[0].size());
    int differing = 0;
    for (size_t i = 0; i < listed[0].size(); ++i)
      if (!(listed[1][i] == listed[0][i]) && ++differing <= 5)
        ADD_FAILURE() << i << " " << listed[1][i].signature.toStdString() << " "
                      << listed[0][i].signature.toStdString();
    EXPECT_EQ(differing, 0);
  }
  SetDrcConvexIntersections(true);
}

// The groups' pairs compared on several threads give the list of one thread, finding
// for finding in its order, each with its layers, objects, net class and outline: of
// seeded boards with pours and supplies, of a board of every fault, and of an area.
TEST(DrcRun, GroupsComparedOnSeveralThreadsGiveTheListOfOne)
{
  using drc_test::CheckBoard;
  tDrcRunList guard;
  struct tBoard {
    QString name, text;
    size_t fewest;
    // Checked in an area round the middle finding of the whole board.
    bool area = false;
  };
  const QString seeded = MakeSeededBoardText(3, 600, 2, false, true);
  std::vector<tBoard> boards = {
      {QStringLiteral("seeded"), seeded, 20000},
      {QStringLiteral("seeded with supplies"), MakeSeededBoardText(11, 300, 4, true, true), 5000},
      {QStringLiteral("area of the seeded"), seeded, 100, true},
  };
  for (const char* fixture : {"rank", "plain-polygon", "dimension", "ends", "stop", "keepout", "restrict", "custom"})
    boards.push_back({QLatin1String(fixture), ReadFixture(fixture), 1});
  for (const tBoard& board : boards) {
    SCOPED_TRACE(board.name.toStdString());
    cBox area = drc_test::kWholeBoard;
    if (board.area) {
      const auto whole = CheckBoard(board.text, drc_test::kWholeBoard, 1);
      ASSERT_GT(guard.list.GetErrorCount(false), 0);
      const cBox middle = guard.list.GetError(guard.list.GetErrorCount(false) / 2)->GetBox();
      const int32_t margin = int32_t(5 * drc_test::kUnitsPerMm);
      area = cBox(middle.left - margin, middle.bottom - margin, middle.right + margin, middle.top + margin);
      guard.list.ClearErrors(true);
    }
    std::vector<drc_test::tListed> one;
    QString oneStatus;
    for (const int threads : {1, 2, 5}) {
      SCOPED_TRACE(threads);
      const auto checked = CheckBoard(board.text, area, threads);
      ASSERT_NE(checked->loaded.Board(), nullptr);
      EXPECT_TRUE(checked->result);
      std::vector<drc_test::tListed> listed = drc_test::ListEverything(*checked->loaded.Board());
      guard.list.ClearErrors(true);
      if (threads == 1) {
        EXPECT_GE(listed.size(), board.fewest);
        one = std::move(listed);
        oneStatus = checked->status;
        continue;
      }
      EXPECT_EQ(checked->status, oneStatus);
      ASSERT_EQ(listed.size(), one.size());
      int differing = 0;
      for (size_t i = 0; i < one.size(); ++i)
        if (!(listed[i] == one[i]) && ++differing <= 5)
          ADD_FAILURE() << i << " " << listed[i].signature.toStdString() << " " << one[i].signature.toStdString();
      EXPECT_EQ(differing, 0);
    }
  }
}

// A list that fills holds the first findings of the whole list, in their order, on
// any number of threads, whether the design rules' maxErrors or the memory budget fills
// it; the run counts the rest as left out, says so in the status line and a warning,
// and keeps the approved signature of a finding it left out.
TEST(DrcRun, AFullListHoldsTheFirstFindingsOfTheWholeListOnAnyNumberOfThreads)
{
  using drc_test::kWholeBoard;
  tDrcRunList guard;
  cMessageAnswers answers;
  const QString text = MakeSeededBoardText(3, 600, 2, false, true);
  std::vector<drc_test::tListed> all;
  std::vector<int64_t> weights;
  {
    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
    ASSERT_NE(loaded.Board(), nullptr);
    QString status;
    ASSERT_TRUE(drc_test::RunCheck(*loaded.drawing, kWholeBoard, &status, 1));
    all = drc_test::ListEverything(*loaded.Board());
    for (int i = 0; i < guard.list.GetErrorCount(false); ++i)
      weights.push_back(guard.list.GetError(i)->GetWeight());
    EXPECT_EQ(guard.list.GetLeftOutCount(), 0);
    guard.list.ClearErrors(true);
  }
  const int total = int(all.size());
  ASSERT_GE(total, 20000);
  int64_t thirdBytes = 0;
  for (int i = 0; i < total / 3; ++i)
    thirdBytes += weights[size_t(i)];
  const struct {
    const char* what;
    int limit;
    int64_t budget;
    int kept;
  } cases[] = {
      {"one", 1, cDrcErrorHandler::kDefaultBudget, 1},
      {"half", total / 2, cDrcErrorHandler::kDefaultBudget, total / 2},
      {"all but one", total - 1, cDrcErrorHandler::kDefaultBudget, total - 1},
      {"all", total, cDrcErrorHandler::kDefaultBudget, total},
      {"the bytes of a third", cDrcErrorHandler::kDefaultLimit, thirdBytes, total / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int threads : {1, 2, 5}) {
      SCOPED_TRACE(threads);
      BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
      ASSERT_NE(loaded.Board(), nullptr);
      loaded.drawing->GetDesignRules()->maxErrors = c.limit;
      guard.list.SetMemoryBudget(c.budget);
      // The last finding of the whole list approved: left out, it is not there to match.
      cErrorSignature last;
      ASSERT_TRUE(last.FromString(all.back().signature));
      loaded.Board()->GetApprovedErrors() = {last};
      answers.Clear();
      QString status;
      EXPECT_TRUE(drc_test::RunCheck(*loaded.drawing, kWholeBoard, &status, threads));
      std::vector<drc_test::tListed> listed = drc_test::ListEverything(*loaded.Board());
      ASSERT_EQ(int(listed.size()), c.kept);
      int differing = 0;
      for (int i = 0; i < c.kept; ++i) {
        listed[size_t(i)].state = all[size_t(i)].state;
        if (!(listed[size_t(i)] == all[size_t(i)]) && ++differing <= 5)
          ADD_FAILURE() << i << " " << listed[size_t(i)].signature.toStdString();
      }
      EXPECT_EQ(differing, 0);
      const int leftOut = total - c.kept;
      EXPECT_EQ(guard.list.GetLeftOutCount(), leftOut);
      EXPECT_EQ(loaded.Board()->GetApprovedErrors().size(), 1u) << "an approval is kept while findings are left out";
      if (leftOut > 0) {
        EXPECT_EQ(status, QStringLiteral("%1 errors, %2 more left out.").arg(c.kept).arg(leftOut));
        EXPECT_TRUE(answers.Contains(QStringLiteral("it holds %1 errors, %2 more were left out.").arg(c.kept).arg(leftOut)))
            << answers.Texts().join(QLatin1Char('|')).toStdString();
      } else {
        EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
      }
      guard.list.ClearErrors(true);
    }
  }
}

// A check whose allocations fail part way, at several points, reports it and ends: the
// list keeps what the check had filed, the number the message names, each finding
// readable, and the next check of the same board with memory again lists everything.
// The board's tracks on one spot make findings with the square of their number. Each
// run is the test alone in a child whose memory is nearly full once the board is read.
TEST(DrcRun, AFailedAllocationEndsTheCheckWithAMessageAndTheListKeepsWhatItFiled)
{
  if (kAddressLimitReserved)
    GTEST_SKIP() << "the address checker reserves more address space than the limit leaves";
  tDrcRunList guard;
  cMessageAnswers answers;
  QString text = drc_test::ReadFixture("clearance");
  ASSERT_FALSE(text.isEmpty());
  QString stacked;
  for (int i = 0; i < 700; ++i)
    stacked += QStringLiteral("<signal name=\"T%1\">\n<wire x1=\"60\" y1=\"60\" x2=\"70\" y2=\"60\" width=\"0.2\" "
                              "layer=\"1\"/>\n</signal>\n")
                   .arg(i);
  text.replace(QStringLiteral("</signals>"), stacked + QStringLiteral("</signals>"));
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  ASSERT_NE(loaded.Board(), nullptr);
  const auto check = [&]() {
    QString status;
    return drc_test::RunCheck(*loaded.drawing, drc_test::kWholeBoard, &status, 1);
  };
  enum eAnswer { reported = 10, completed, unreported, wrongCount, unreadable, notAgain, escaped };
  const QString expected = QStringLiteral("KELVO_TEST_EXPECTED_FINDINGS");

  if (const long long margin = LittleMemoryMargin()) {
    LimitMemory(margin);
    QString status;
    bool ran = false;
    try {
      ran = drc_test::RunCheck(*loaded.drawing, drc_test::kWholeBoard, &status, 1);
    } catch (const std::bad_alloc&) {
      EndLittleMemoryChild(escaped);
    }
    // What the test reads of the report needs memory again.
    LiftMemoryLimit();
    if (ran)
      EndLittleMemoryChild(completed);
    const QRegularExpression said(QStringLiteral("Out of memory! The DRC stopped after (\\d+) errors."));
    QRegularExpressionMatch match;
    for (const QString& shown : answers.Texts())
      if (!match.hasMatch())
        match = said.match(shown);
    if (!match.hasMatch() || !status.contains(said))
      EndLittleMemoryChild(unreported);
    const int kept = guard.list.GetErrorCount(false);
    if (match.captured(1).toInt() != kept)
      EndLittleMemoryChild(wrongCount);
    for (int i = 0; i < kept; ++i) {
      int location = 0;
      if (guard.list.GetError(i)->GetDescription(location).isEmpty())
        EndLittleMemoryChild(unreadable);
    }
    guard.list.ClearErrors(true);
    if (!check() || guard.list.GetErrorCount(false) != qEnvironmentVariableIntValue(qPrintable(expected)))
      EndLittleMemoryChild(notAgain);
    EndLittleMemoryChild(reported);
  }

  ASSERT_TRUE(check());
  const int everything = guard.list.GetErrorCount(false);
  ASSERT_GT(everything, 700 * 699 / 2);
  guard.list.ClearErrors(true);
  int reportedRuns = 0;
  for (const long long margin : {1LL << 20, 4LL << 20, 16LL << 20, 64LL << 20}) {
    SCOPED_TRACE(margin);
    const int answer = RunTestWithLittleMemory(margin, {{expected, QString::number(everything)}});
    EXPECT_GE(answer, 0) << (answer == -1 ? "the check crashed" : "the check did not end");
    EXPECT_TRUE(answer == reported || answer == completed) << "the child answered " << answer;
    reportedRuns += answer == reported;
  }
  EXPECT_GT(reportedRuns, 0) << "no margin made an allocation of the check fail";
}

// Approving findings whose regions were left for later stores the signatures of regions
// made at once: the saved board is the same text, and the next check matches the same
// findings (making every region first: a signature needs its outline).
TEST(DrcRun, DeferredRegionsApproveAndSaveAsRegionsMadeAtOnce)
{
  using drc_test::CheckBoard;
  tDrcRunList guard;
  const QString seeded = MakeSeededBoardText(7, 150, 2, false, true);
  QString saved[2], status[2];
  std::vector<drc_test::tListed> listed[2];
  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(deferred);
    SetDrcDeferredRegions(deferred);
    const auto checked = CheckBoard(seeded);
    oBoard* board = checked->loaded.Board();
    ASSERT_NE(board, nullptr);
    ASSERT_GT(guard.list.GetErrorCount(false), 30);
    for (int i = 0; i < guard.list.GetErrorCount(false); i += 3)
      board->AddApprovedError(guard.list.GetError(i)->GetSignature());
    saved[deferred] = checked->loaded.drawing->WriteString();
    guard.list.ClearErrors(true);
    drc_test::RunCheck(*checked->loaded.drawing, drc_test::kWholeBoard, &status[deferred]);
    EXPECT_EQ(drc_test::DeferredFindings(), 0);
    listed[deferred] = drc_test::ListEverything(*board);
    guard.list.ClearErrors(true);
  }
  SetDrcDeferredRegions(true);
  EXPECT_EQ(saved[true], saved[false]);
  EXPECT_TRUE(saved[true].contains(QLatin1String("<approved")));
  EXPECT_EQ(status[true], status[false]);
  ASSERT_EQ(listed[true].size(), listed[false].size());
  int approved = 0;
  for (size_t i = 0; i < listed[true].size(); ++i) {
    EXPECT_TRUE(listed[true][i] == listed[false][i]) << i;
    approved += listed[true][i].state == cError::ERROR_STATE_APPROVED;
  }
  EXPECT_GE(approved, int(listed[true].size()) / 3);
}

// The overlay paints the regions made at once, on the whole board and on a part of it;
// a view of a part makes no region out of its sight.
TEST(DrcRun, TheOverlayOfDeferredRegionsPaintsTheRegionsMadeAtOnce)
{
  using drc_test::CheckBoard;
  tDrcRunList guard;
  const QString seeded = MakeSeededBoardText(7, 150, 2, false, true);
  using tPainted = std::vector<std::vector<int32_t>>;
  const auto paint = [&guard](const cDrawingSettings& settings, const cBox& view) {
    TestObjects::tRecordingDevice device;
    device.visibleBox = view;
    guard.list.Draw(device, &settings, IdentityTransformation);
    tPainted painted;
    for (const TestObjects::tDrawCall& call : device.calls)
      painted.push_back({call.x, call.y, call.a, call.layer, call.ratio});
    return painted;
  };
  tPainted part[2], whole[2];
  int deferredAfterPart = 0, findings = 0;
  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(deferred);
    SetDrcDeferredRegions(deferred);
    const auto checked = CheckBoard(seeded);
    ASSERT_NE(checked->loaded.Board(), nullptr);
    const cDrawingSettings& settings = checked->loaded.drawing->GetSettings();
    findings = guard.list.GetErrorCount(false);
    ASSERT_GT(findings, 30);
    // A view round the middle finding, a millimetre beyond its box.
    cBox view = guard.list.GetError(findings / 2)->GetBox();
    view.Inflate(320000);
    part[deferred] = paint(settings, view);
    if (deferred)
      deferredAfterPart = drc_test::DeferredFindings();
    whole[deferred] = paint(settings, DrawingArea);
    guard.list.ClearErrors(true);
  }
  SetDrcDeferredRegions(true);
  EXPECT_FALSE(part[true].empty());
  EXPECT_EQ(part[true], part[false]);
  EXPECT_GT(whole[true].size(), part[true].size());
  EXPECT_EQ(whole[true], whole[false]);
  EXPECT_GT(deferredAfterPart, findings / 2);
}

namespace drc_test {

// Vias and holes scattered over a few millimetres, some on top of each other, some in
// a row at one x, blind ones among them, one hole far larger than the rest and a few
// right of the 200 mm limit: the drill pass's hard cases at once.
QString ScatteredDrills()
{
  return BoardFileTest::BoardDocument([](const QString& inside) {
    QString vias, holes;
    uint32_t state = 12345;
    const auto next = [&state](int range) {
      state = state * 1103515245u + 12345u;
      return int((state >> 8) % uint32_t(range));
    };
    for (int i = 0; i < 160; ++i) {
      const double x = i % 16 == 0 ? 2.5 : -5 + next(1000) / 100.0;
      const double y = -5 + next(1000) / 100.0;
      const char* extent = i % 7 == 0 ? "1-2" : i % 11 == 0 ? "15-16" : "1-16";
      vias += QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"%3\" drill=\"%4\"/>\n")
                  .arg(x, 0, 'f', 4)
                  .arg(y, 0, 'f', 4)
                  .arg(QLatin1String(extent))
                  .arg(0.2 + next(30) / 100.0, 0, 'f', 2);
    }
    for (int i = 0; i < 20; ++i)
      holes += QStringLiteral("<hole x=\"%1\" y=\"%2\" drill=\"%3\"/>\n")
                   .arg(-5 + next(1000) / 100.0, 0, 'f', 4)
                   .arg(-5 + next(1000) / 100.0, 0, 'f', 4)
                   .arg(i == 0 ? 8.0 : 0.5, 0, 'f', 1);
    for (double x : {200.0, 200.3, 200.6})
      holes += QStringLiteral("<hole x=\"%1\" y=\"0\" drill=\"0.5\"/>\n").arg(x, 0, 'f', 1);
    QString text = inside;
    text.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n%1</plain>\n").arg(holes));
    text.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S1\">\n%1</signal>\n</signals>\n").arg(vias));
    return text;
  });
}

} // namespace drc_test

// The drill pass scans the drills sorted by x; every pair tried against every other is
// the reference, finding for finding and in the same order.
TEST(DrcRun, TheDrillSweepFindsWhatEveryPairFinds)
{
  tDrcRunList guard;
  const QString text = drc_test::ScatteredDrills();
  const tOutcome indexed = RunDrc(text, true);
  const tOutcome plain = RunDrc(text, false);
  ASSERT_TRUE(indexed.loaded);
  const auto drillFindings = [](const tOutcome& outcome) {
    return std::count_if(outcome.findings.begin(), outcome.findings.end(),
                         [](const tSeen& seen) { return seen.kind == QLatin1String("Drill Distance"); });
  };
  EXPECT_GT(drillFindings(plain), 100);
  ASSERT_EQ(indexed.findings.size(), plain.findings.size());
  for (size_t i = 0; i < indexed.findings.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(indexed.findings[i].kind, plain.findings[i].kind);
    EXPECT_EQ(indexed.findings[i].layer, plain.findings[i].layer);
    EXPECT_EQ(indexed.findings[i].signature, plain.findings[i].signature);
    EXPECT_EQ(indexed.findings[i].box, plain.findings[i].box);
  }
}

namespace drc_test {

// Two wires of S1 and S2 along x from 0 to 10 mm, 0.2 mm wide, the given gap apart in
// internal units.
QString TwoWires(int32_t gap)
{
  return BoardFileTest::BoardDocument([gap](const QString& inside) {
    QString text = inside;
    const double second = (64000.0 + gap) / kUnitsPerMm;
    text.replace(
        QLatin1String("<signals>\n</signals>\n"),
        QStringLiteral("<signals>\n<signal name=\"S1\">\n<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" "
                       "width=\"0.2\" layer=\"1\"/>\n</signal>\n<signal name=\"S2\">\n<wire x1=\"0\" "
                       "y1=\"%1\" x2=\"10\" y2=\"%1\" width=\"0.2\" layer=\"1\"/>\n</signal>\n</signals>\n")
            .arg(second, 0, 'f', 9));
    return text;
  });
}

} // namespace drc_test

using drc_test::TwoWires;

TEST(DrcRun, TheClearanceKeepsEightUnitsOfSlack)
{
  tDrcRunList guard;
  struct tGap {
    int32_t gap;
    const char* kind;
  };
  for (const tGap& row :
       {tGap{48760, nullptr}, tGap{48759, "Clearance"}, tGap{0, "Overlap"}, tGap{-1000, "Overlap"}}) {
    SCOPED_TRACE(row.gap);
    const tOutcome outcome = RunDrc(TwoWires(row.gap));
    if (!row.kind) {
      EXPECT_TRUE(outcome.findings.empty());
      continue;
    }
    ASSERT_EQ(outcome.findings.size(), 1u);
    EXPECT_EQ(outcome.findings[0].kind, QLatin1String(row.kind));
  }
}

TEST(DrcRun, TheStatusLineCountsAndApproves)
{
  tDrcRunList guard;
  const QString text = ReadFixture("drill-size");
  const tOutcome first = RunDrc(text);
  ASSERT_EQ(first.findings.size(), 3u);
  EXPECT_EQ(first.status, QStringLiteral("3 errors."));
  // The findings a run approves, against the signatures the board approves.
  const auto approvedOf = [](const tOutcome& outcome) {
    return std::count_if(outcome.findings.begin(), outcome.findings.end(),
                         [](const tSeen& finding) { return finding.approved; });
  };
  EXPECT_EQ(approvedOf(first), 0);

  const auto approve = [&first](size_t count) {
    return [&first, count](oDrawing& drawing) {
      for (size_t i = 0; i < count; ++i) {
        cErrorSignature signature;
        signature.FromString(first.findings[i].signature);
        drawing.GetBoard()->AddApprovedError(signature);
      }
    };
  };
  const tOutcome all = RunDrc(text, true, nullptr, approve(3));
  EXPECT_EQ(all.status, QStringLiteral("3 approved errors."));
  EXPECT_EQ(all.approvedAfter, 3u);
  EXPECT_EQ(approvedOf(all), 3);
  const tOutcome two = RunDrc(text, true, nullptr, approve(2));
  EXPECT_EQ(two.status, QStringLiteral("3 errors."));
  EXPECT_EQ(approvedOf(two), 2);

  const tOutcome none = RunDrc(ReadFixture("restrict-own"));
  EXPECT_TRUE(none.result);
  EXPECT_EQ(none.status, QStringLiteral("No errors."));
}

TEST(DrcRun, AnAreaRunCountsItsAreaAndKeepsTheApprovals)
{
  tDrcRunList guard;
  const QString text = ReadFixture("drill-size");
  // The via at 0 and the pad at 10 mm, not the hole at 20 mm.
  const cBox area(-320000, -320000, 15 * 320000, 320000);
  const tPrepare stale = [](oDrawing& drawing) { drawing.GetBoard()->AddApprovedError(cErrorSignature()); };
  const tOutcome outcome = RunDrc(text, true, &area, stale);
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.findings.size(), 2u);
  EXPECT_EQ(outcome.status, QStringLiteral("2 errors in selected area."));
  EXPECT_EQ(outcome.approvedAfter, 1u);

  // A whole-board run drops the signature that matches nothing.
  const tOutcome whole = RunDrc(text, true, nullptr, stale);
  EXPECT_EQ(whole.approvedAfter, 0u);
}

TEST(DrcRun, ACancelledRunKeepsTheApprovalsAndSaysSo)
{
  tDrcRunList guard;
  const cUserBreakHook previous = SetUserBreakHook([] { return true; });
  const tPrepare stale = [](oDrawing& drawing) { drawing.GetBoard()->AddApprovedError(cErrorSignature()); };
  const tOutcome outcome = RunDrc(ReadFixture("clearance"), true, nullptr, stale);
  SetUserBreakHook(previous);
  ClearUserBreak();
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.status, QStringLiteral("Canceled!"));
  EXPECT_EQ(outcome.approvedAfter, 1u);
  // The copper layers were never reached.
  EXPECT_TRUE(outcome.findings.empty());
}

TEST(DrcRun, WithoutABoardTheRunAnswersFalse)
{
  tDrcRunList guard;
  oDrawing drawing;
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(cDrcErrorHandler::Instance().GetErrorCount(false), 0);
}

TEST(DrcRun, TheStopGroupsFollowTheirSwitches)
{
  tDrcRunList guard;
  // The stop fixture with the check switched off finds nothing.
  QString text = ReadFixture("stop");
  text.replace(QLatin1String("<param name=\"checkStop\" value=\"1\"/>"),
               QLatin1String("<param name=\"checkStop\" value=\"0\"/>"));
  EXPECT_TRUE(RunDrc(text).findings.empty());
  // A name text over the opening counts only with checkNames: its strokes that cross the
  // opening are the regions of one finding.
  QString names = ReadFixture("stop");
  names.replace(
      QLatin1String("<wire x1=\"-2\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"21\"/>"),
      QLatin1String("<text x=\"-0.2\" y=\"-0.2\" size=\"0.5\" layer=\"25\" font=\"vector\">N</text>"));
  const tOutcome withNames = RunDrc(names);
  ASSERT_EQ(withNames.findings.size(), 1u);
  EXPECT_GT(withNames.findings[0].regions, 1);
  for (const tSeen& seen : withNames.findings) {
    EXPECT_EQ(seen.kind, QLatin1String("Stop Mask"));
    EXPECT_EQ(seen.layer, 29);
  }
  names.replace(
      QLatin1String("<param name=\"checkStop\" value=\"1\"/>"),
      QLatin1String("<param name=\"checkStop\" value=\"1\"/>\n<param name=\"checkNames\" value=\"0\"/>"));
  EXPECT_TRUE(RunDrc(names).findings.empty());
}

namespace drc_test {

// A whole check of the board: the list it leaves, everything of it, and how many shapes
// it built.
struct tListedCheck {
  bool loaded = false, result = false;
  QString status;
  std::vector<tListed> listed;
  int64_t shapes = 0;
};

tListedCheck ListCheck(const QString& text)
{
  tListedCheck check;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  if (!loaded.Board())
    return check;
  check.loaded = true;
  oDrawing& drawing = *loaded.drawing;
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  check.result = run.Run();
  check.status = GetConsoleStatusText();
  check.shapes = run.GetStatistics().shapes;
  check.listed = ListEverything(*loaded.Board());
  cDrcErrorHandler::Instance().ClearErrors(true);
  return check;
}

QString WithRule(QString text, const char* name, const char* value)
{
  const QRegularExpression rule(QStringLiteral("<param name=\"%1\" value=\"[^\"]*\"/>").arg(QLatin1String(name)));
  const QString param = QStringLiteral("<param name=\"%1\" value=\"%2\"/>").arg(QLatin1String(name), QLatin1String(value));
  if (text.contains(rule))
    return text.replace(rule, param);
  if (text.contains(QLatin1String("</designrules>")))
    return text.replace(QLatin1String("</designrules>"), param + QStringLiteral("\n</designrules>"));
  return text.replace(QLatin1String("<elements>"),
                      QStringLiteral("<designrules name=\"fixture\">\n%1\n</designrules>\n<elements>").arg(param));
}

} // namespace drc_test

// Every fault board and variants of the stop-mask board and of a seeded board of 150
// elements under the switches that decide which layers the groups read (stop mask, names,
// values, the layer setup), checked with shapes built only where a group reads them and
// with shapes on every layer: the same list, finding for finding. Objects whose only
// shapes lie on layers no group reads (a wire on the pads layer or on a layer the setup
// lacks, a value text) are still checked by themselves.
TEST(DrcRun, ShapesOnTheReadLayersOnlyGiveTheListOfShapesOnEveryLayer)
{
  using drc_test::WithRule;
  tDrcRunList guard;
  std::vector<std::pair<QString, QString>> boards;
  const QDir fixtures(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc"));
  for (const QString& file : fixtures.entryList({QStringLiteral("*.brd")}, QDir::Files, QDir::Name)) {
    const QString name = QFileInfo(file).completeBaseName();
    boards.emplace_back(name, ReadFixture(name.toUtf8().constData()));
  }
  ASSERT_GE(boards.size(), 30u);
  const QString stop = ReadFixture("stop");
  const QString silk = QStringLiteral("<wire x1=\"-2\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"21\"/>");
  ASSERT_TRUE(stop.contains(silk));
  const auto textOver = [&stop, &silk](const char* layer) {
    return QString(stop).replace(
        silk, QStringLiteral("<text x=\"-0.2\" y=\"-0.2\" size=\"0.5\" layer=\"%1\" font=\"vector\">N</text>")
                  .arg(QLatin1String(layer)));
  };
  boards.emplace_back(QStringLiteral("stop, a name over the opening"), textOver("25"));
  boards.emplace_back(QStringLiteral("stop, a name, names unchecked"), WithRule(textOver("25"), "checkNames", "0"));
  boards.emplace_back(QStringLiteral("stop, a value over the opening"), textOver("27"));
  boards.emplace_back(QStringLiteral("stop, a value, values checked"), WithRule(textOver("27"), "checkValues", "1"));
  boards.emplace_back(QStringLiteral("stop, a bottom value, values checked"),
                      WithRule(QString(textOver("28")).replace(QLatin1String("layer=\"1\"/>"),
                                                               QLatin1String("layer=\"16\"/>")),
                               "checkValues", "1"));
  boards.emplace_back(QStringLiteral("stop unchecked"), WithRule(stop, "checkStop", "0"));
  // A hole lies on the dimension layer and on both stop layers: beside a track, with the
  // stop mask checked, its dimension shape is not its only one.
  const QString hole = QString(ReadFixture("dimension"))
                           .replace(QLatin1String("<wire x1=\"0\" y1=\"5.8\" x2=\"10\" y2=\"5.8\" width=\"0\" layer=\"20\"/>"),
                                    QLatin1String("<hole x=\"5\" y=\"5.6\" drill=\"0.3\"/>"));
  ASSERT_TRUE(hole.contains(QLatin1String("<hole")));
  boards.emplace_back(QStringLiteral("a hole beside a track"), hole);
  boards.emplace_back(QStringLiteral("a hole beside a track, stop checked"), WithRule(hole, "checkStop", "1"));
  // Vias of two signals whose copper overlaps on every layer, inner ones of the setup
  // too.
  const QString apart = QStringLiteral("<via x=\"0.552396875\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n"
                                       "<wire x1=\"0\" y1=\"0\" x2=\"0.552396875\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n");
  const QString vias = QString(ReadFixture("drill"))
                           .replace(apart, QStringLiteral("</signal>\n<signal name=\"S2\">\n"
                                                          "<via x=\"0.5\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n"));
  ASSERT_TRUE(vias.contains(QLatin1String("\"S2\"")));
  boards.emplace_back(QStringLiteral("vias of two signals, inner layers"), WithRule(vias, "layerSetup", "(1*2*15*16)"));
  const QString seeded = MakeSeededBoardText(7, 150, 2, false, true);
  boards.emplace_back(QStringLiteral("seeded"), seeded);
  boards.emplace_back(QStringLiteral("seeded, stop unchecked"), WithRule(seeded, "checkStop", "0"));
  boards.emplace_back(QStringLiteral("seeded, values checked"), WithRule(seeded, "checkValues", "1"));
  boards.emplace_back(QStringLiteral("seeded, names unchecked"), WithRule(seeded, "checkNames", "0"));
  boards.emplace_back(QStringLiteral("seeded, two layers"), WithRule(seeded, "layerSetup", "(1*16)"));
  boards.emplace_back(QStringLiteral("seeded, inner layers"), WithRule(seeded, "layerSetup", "(1*2*3*14*15*16)"));
  int64_t shapesSaved = 0;
  for (const auto& [name, text] : boards) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_FALSE(text.isEmpty());
    SetDrcReadLayersOnly(false);
    const drc_test::tListedCheck every = drc_test::ListCheck(text);
    SetDrcReadLayersOnly(true);
    const drc_test::tListedCheck read = drc_test::ListCheck(text);
    ASSERT_TRUE(every.loaded);
    EXPECT_EQ(read.result, every.result);
    EXPECT_EQ(read.status, every.status);
    EXPECT_LE(read.shapes, every.shapes);
    shapesSaved += every.shapes - read.shapes;
    ASSERT_EQ(read.listed.size(), every.listed.size());
    for (size_t i = 0; i < every.listed.size(); ++i)
      EXPECT_TRUE(read.listed[i] == every.listed[i])
          << i << " " << read.listed[i].signature.toStdString() << " " << every.listed[i].signature.toStdString();
  }
  // The pads and vias of the seeded board reach through inner layers its setup lacks.
  EXPECT_GT(shapesSaved, 1000);
}

TEST(DrcRun, TheVectorFontSettingDecidesTheFontFindings)
{
  tDrcRunList guard;
  QString text = ReadFixture("font");
  // A stroke too thin for the rules: checked only where the text counts as vector.
  text.replace(QLatin1String("size=\"1.27\""), QLatin1String("size=\"0.5\""));
  const tPrepare persistent = [](oDrawing& drawing) { drawing.AssignAlwaysVectorFont(true); };
  const tPrepare shownOnly = [](oDrawing& drawing) { drawing.AssignAlwaysVectorFont(false); };
  struct tCase {
    const char* name;
    const char* interfaceSetting;
    tPrepare prepare;
    std::vector<QString> kinds;
  };
  const std::vector<tCase> cases = {
      {"proportional", "0", shownOnly, {QStringLiteral("No Vector Font")}},
      {"always vector font shown",
       "1",
       shownOnly,
       {QStringLiteral("No real Vector Font"), QStringLiteral("Width")}},
      {"the drawing's vector font", "0", persistent, {QStringLiteral("Width")}},
  };
  for (const tCase& row : cases) {
    SCOPED_TRACE(row.name);
    cScopedSetting setting("Interface.VectorFont", row.interfaceSetting);
    const tOutcome outcome = RunDrc(text, true, nullptr, row.prepare);
    std::vector<QString> kinds;
    for (const tSeen& seen : outcome.findings)
      kinds.push_back(seen.kind);
    std::sort(kinds.begin(), kinds.end());
    std::vector<QString> expected = row.kinds;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kinds, expected);
  }
}

TEST(DrcShapes, AContactWithACustomShapeTakesItsMembersIntoItsOwnShape)
{
  tDrcRunList guard;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(ReadFixture("custom"));
  ASSERT_TRUE(loaded.Board());
  oDrawing& drawing = *loaded.drawing;
  oElement* element = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(loaded.Board()->GetElements())); oAny* e = it.Current();
       it.Next())
    element = e->ToElement();
  ASSERT_TRUE(element && element->GetPlacedPackage());
  oAny* contact = nullptr;
  int members = 0;
  for (cObjectList* list : element->GetPlacedPackage()->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      if (child->ToContact())
        contact = child;
      else if (child->HasFlags(0x10000))
        ++members;
    }
  ASSERT_TRUE(contact);
  EXPECT_EQ(members, 2) << "the polygon and the wire belong to the SMD and are not collected";

  cDrcObject record(contact, drawing.GetDesignRules(), nullptr, &drawing.GetSettings().copperLayers);
  record.BuildShapes(cBox(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  const cDrcShape* shape = record.GetShape(1);
  ASSERT_TRUE(shape);
  ASSERT_EQ(shape->GetContours().size(), 2u) << "the united outline, then the member wire";
  // The SMD and its L-shaped polygon, in convex pieces.
  int pieces = 0;
  cBox united;
  for (const cContour* piece = shape->GetContours()[0].get(); piece && !piece->IsTerminator();
       piece = piece->Next()) {
    ++pieces;
    united.Unite(piece->GetBoundingBox(true));
  }
  EXPECT_GT(pieces, 1);
  EXPECT_TRUE(BoxHolds(united, 4, 2)) << "the polygon's far corner";
  EXPECT_TRUE(BoxHolds(united, -0.5, -0.5)) << "the SMD's corner";
  EXPECT_FALSE(BoxHolds(united, 0, -2)) << "the wire is no part of the union";
  const cBox wire = shape->GetContours()[1]->GetBoundingBox(true);
  EXPECT_TRUE(BoxHolds(wire, 0, -2));
  EXPECT_TRUE(BoxHolds(wire, 0, -4));
  EXPECT_TRUE(BoxHolds(shape->GetBox(), 4, 2));
  EXPECT_TRUE(BoxHolds(shape->GetBox(), 0, -4));
}

// Records of every size cut from a check's blocks: aligned for any record, none sharing
// a byte with another, also those too large for a chunk, and again after the blocks gave
// their room back.
TEST(DrcBlocks, TakeAlignedRoomThatNoOtherRecordShares)
{
  cDrcBlocks blocks;
  const std::vector<size_t> sizes = {1, 7, 8, 15, 16, 17, 24, 100, 4095, 65536, 65537, 200000, 262144, 300000, 1};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<unsigned char*, size_t>> taken;
    for (int repeat = 0; repeat < 3; ++repeat)
      for (const size_t size : sizes) {
        auto* room = static_cast<unsigned char*>(blocks.Take(size));
        ASSERT_NE(room, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(room) % alignof(std::max_align_t), 0u) << size;
        std::memset(room, int(taken.size() & 0xFF), size);
        taken.emplace_back(room, size);
      }
    for (size_t k = 0; k < taken.size(); ++k) {
      const auto [room, size] = taken[k];
      EXPECT_TRUE(std::all_of(room, room + size, [k](unsigned char b) { return b == (k & 0xFF); }))
          << "record " << k << " of " << size << " bytes";
    }
    blocks.Clear();
  }
}

// A check's blocks go at its end and the next check cuts about as many again: the
// second lot of records lies in memory the first one had, which the system does not
// hand out afresh page by page. Blocks that go without being cleared give their room
// back all the same.
TEST(DrcBlocks, TheNextChecksBlocksReuseTheMemoryOfTheLast)
{
  if (kPageFaultsShadowed)
    GTEST_SKIP() << "the memory checker faults pages of its own";
  constexpr size_t kSize = 96;
  constexpr size_t kCount = 300000;
  const long pages = long(kSize * kCount / 4096);
  long faults[4] = {};
  for (int lot = 0; lot < 4; ++lot) {
    cDrcBlocks blocks;
    const long before = ThreadMinorFaults();
    std::vector<unsigned char*> taken(kCount);
    for (size_t k = 0; k < kCount; ++k) {
      taken[k] = static_cast<unsigned char*>(blocks.Take(kSize));
      ASSERT_NE(taken[k], nullptr);
      std::memset(taken[k], int(k % 251), kSize);
    }
    faults[lot] = ThreadMinorFaults() - before;
    for (size_t k = 0; k < kCount; ++k)
      ASSERT_TRUE(std::all_of(taken[k], taken[k] + kSize, [k](unsigned char b) { return b == k % 251; })) << k;
    // Every other lot's blocks end with the scope.
    if (lot % 2 == 0)
      blocks.Clear();
  }
  for (int lot = 1; lot < 4; ++lot)
    EXPECT_LT(faults[lot], pages / 10) << "lot " << lot << ", faults of the first " << faults[0] << ", pages " << pages;
}

namespace drc_test {

// Every collected object of a board built as a whole check builds it, its shapes and
// outlines cut from the check's blocks, and as the live check builds it, on the heap.
class cBlockShapeComparer : public cDrcCollectingWalk {
public:
  explicit cBlockShapeComparer(oDrawing& drawing) : m_drawing(drawing) {}

  int compared = 0, shapes = 0, differing = 0;

private:
  void Take(oAny* object) override
  {
    const cDesignRules* rules = m_drawing.GetDesignRules();
    const cLayerSet* layers = &m_drawing.GetSettings().copperLayers;
    cDrcObject heap(object, rules, nullptr, layers);
    heap.BuildShapes(kWholeBoard);
    void* room = m_blocks.Take(sizeof(cDrcObject));
    cDrcObject* cut = new (room) cDrcObject(object, rules, nullptr, layers, &m_blocks);
    cut->BuildShapes(kWholeBoard);
    ++compared;
    shapes += int(heap.GetShapes().size());
    if (!(Describe(heap) == Describe(*cut)))
      ++differing;
    cut->~cDrcObject();
  }

  // The layers, boxes and records of the shapes.
  static std::vector<int64_t> Describe(const cDrcObject& record)
  {
    std::vector<int64_t> seen = {record.GetBox().left, record.GetBox().bottom, record.GetBox().right,
                                 record.GetBox().top};
    for (const auto& [layer, shape] : record.GetShapes()) {
      seen.insert(seen.end(), {layer, shape->GetLayer(), shape->GetBox().left, shape->GetBox().bottom,
                               shape->GetBox().right, shape->GetBox().top, int64_t(shape->GetContours().size())});
      for (const tContourList& list : shape->GetContours()) {
        const std::vector<int32_t> records = arc_outlines::ListRecords(list.get());
        seen.push_back(int64_t(records.size()));
        seen.insert(seen.end(), records.begin(), records.end());
      }
    }
    return seen;
  }

  oDrawing& m_drawing;
  cDrcBlocks m_blocks;
};

} // namespace drc_test

// The shapes a whole check cuts from its blocks are those built on the heap, layer by
// layer and record by record: compact pads, vias, tracks and arcs, polygons grown into
// several lists, contacts with custom shapes and the joined strokes of texts.
TEST(DrcShapes, ShapesCutFromACheckBlocksAreTheShapesBuiltOnTheHeap)
{
  tDrcRunList guard;
  std::vector<std::pair<QString, QString>> boards;
  for (const char* fixture : {"custom", "polygon", "plain-polygon", "rank", "arc", "strokes-wire", "strokes-stop",
                              "thin-vector-text", "font", "drill-size", "via-in-pad"})
    boards.emplace_back(QLatin1String(fixture), ReadFixture(fixture));
  boards.emplace_back(QStringLiteral("seeded"), MakeSeededBoardText(7, 150, 2, false, true));
  int shapes = 0;
  for (const auto& [name, text] : boards) {
    SCOPED_TRACE(name.toStdString());
    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
    ASSERT_NE(loaded.Board(), nullptr);
    drc_test::cBlockShapeComparer comparer(*loaded.drawing);
    loaded.Board()->Accept(comparer, IdentityTransformation);
    EXPECT_GT(comparer.compared, 0);
    EXPECT_EQ(comparer.differing, 0);
    shapes += comparer.shapes;
  }
  EXPECT_GT(shapes, 5000);
}

namespace drc_test {

// The collected objects of a board, each with every shape, and the group of a layer as
// a check gathers it: by object, then by partner layer.
class cGroupGatherer : public cDrcCollectingWalk {
public:
  cGroupGatherer(oDrawing& drawing, int layer)
      : m_drawing(drawing), m_shared(std::make_shared<const cDesignRules>(*drawing.GetDesignRules())),
        m_partners(GetDrcLayerRelation(layer).layers)
  {
  }

  std::vector<std::unique_ptr<cDrcObject>> objects;
  std::vector<cDrcShape*> group;

private:
  void Take(oAny* object) override
  {
    objects.push_back(std::make_unique<cDrcObject>(object, m_drawing.GetDesignRules(), m_shared,
                                                   &m_drawing.GetSettings().copperLayers));
    objects.back()->BuildShapes(kWholeBoard);
    for (const int partner : m_partners)
      if (cDrcShape* shape = objects.back()->GetShape(partner))
        group.push_back(shape);
  }

  oDrawing& m_drawing;
  std::shared_ptr<const cDesignRules> m_shared;
  std::vector<int> m_partners;
};

// The findings of one group's pair checks, in the list's order.
std::vector<std::pair<int, QString>> CheckGroup(oDrawing& drawing, int layer, const std::vector<cDrcShape*>& group,
                                                bool useIndex)
{
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  run.SetUseIndex(useIndex);
  EXPECT_TRUE(run.CheckLayerGroup(layer, uint8_t(GetDrcLayerRelation(layer).flags & 0xFF), group));
  std::vector<std::pair<int, QString>> found;
  for (const tSeen& seen : ReadList())
    found.emplace_back(seen.layer, seen.kind + QLatin1Char(' ') + seen.signature);
  cDrcErrorHandler::Instance().ClearErrors(true);
  return found;
}

} // namespace drc_test

// A group that names a shape twice pairs each of its namings with the others but never
// a shape with itself, as every pair tried in turn does; a group naming each once
// gives what it gives after another check has gone over the same shapes. Copper and
// stop-mask groups of boards with pads of no signal, which a pad compared with itself
// would report.
TEST(DrcRun, AShapeNamedTwiceInAGroupIsNotPairedWithItself)
{
  tDrcRunList guard;
  const struct {
    const char* name;
    QString text;
  } boards[] = {
      {"seeded", MakeSeededBoardText(7, 150, 2, false, true)},
      {"overlap", ReadFixture("overlap")},
      {"stop", ReadFixture("stop")},
  };
  using tRepeat = std::function<std::vector<cDrcShape*>(const std::vector<cDrcShape*>&)>;
  const std::pair<const char*, tRepeat> repeats[] = {
      {"each once", [](const std::vector<cDrcShape*>& group) { return group; }},
      {"one twice",
       [](std::vector<cDrcShape*> group) {
         group.push_back(group[group.size() / 2]);
         return group;
       }},
      {"each twice, the second time backwards",
       [](std::vector<cDrcShape*> group) {
         group.insert(group.end(), group.rbegin(), group.rend());
         return group;
       }},
  };
  size_t findings = 0;
  for (const auto& board : boards) {
    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(board.text);
    ASSERT_NE(loaded.Board(), nullptr) << board.name;
    for (const int layer : {1, 29}) {
      drc_test::cGroupGatherer gatherer(*loaded.drawing, layer);
      loaded.Board()->Accept(gatherer, IdentityTransformation);
      if (gatherer.group.empty())
        continue;
      for (const auto& [how, repeat] : repeats) {
        SCOPED_TRACE(std::string(board.name) + ", layer " + std::to_string(layer) + ", " + how);
        const std::vector<cDrcShape*> group = repeat(gatherer.group);
        const auto plain = drc_test::CheckGroup(*loaded.drawing, layer, group, false);
        const auto indexed = drc_test::CheckGroup(*loaded.drawing, layer, group, true);
        EXPECT_TRUE(indexed == plain) << indexed.size() << " findings against " << plain.size();
        EXPECT_TRUE(drc_test::CheckGroup(*loaded.drawing, layer, group, true) == plain) << "checked again";
        findings += plain.size();
      }
    }
  }
  EXPECT_GT(findings, 100u);
}

namespace drc_test {

// Every collected object of a board with its shapes on some wanted layers beside the
// same object with shapes on every layer.
class cWantedLayersComparer : public cDrcCollectingWalk {
public:
  cWantedLayersComparer(oDrawing& drawing, uint64_t wanted) : m_drawing(drawing), m_wanted(wanted) {}

  int objects = 0, sketched = 0, failures = 0;

private:
  void Take(oAny* object) override
  {
    const cDesignRules* rules = m_drawing.GetDesignRules();
    const cLayerSet* layers = &m_drawing.GetSettings().copperLayers;
    cDrcObject every(object, rules, nullptr, layers);
    every.BuildShapes(kWholeBoard);
    cDrcObject some(object, rules, nullptr, layers);
    some.BuildShapes(kWholeBoard, m_wanted);
    ++objects;
    const auto fail = [this, object](const char* what, int layer) {
      ++failures;
      ADD_FAILURE() << what << " on layer " << layer << " of " << object->GetTypeName().toStdString();
    };
    if (some.HasShapes() != every.HasShapes())
      fail("shapes at all", 0);
    bool wantedShape = false;
    for (int layer = 1; layer < 64; ++layer) {
      const cDrcShape* whole = every.GetShape(layer);
      const cDrcShape* shape = some.GetShape(layer);
      if (m_wanted >> layer & 1) {
        wantedShape = wantedShape || whole;
        if (!whole != !shape || (whole && Records(*whole) != Records(*shape)))
          fail("a wanted shape", layer);
      }
    }
    // Without a wanted shape, the first other shape, beginning as the whole one does.
    int others = 0;
    for (const auto& [layer, shape] : some.GetShapes()) {
      if (m_wanted >> layer & 1)
        continue;
      ++others;
      ++sketched;
      const cDrcShape* whole = every.GetShape(layer);
      const std::vector<int32_t> part = Records(*shape);
      const std::vector<int32_t> all = whole ? Records(*whole) : std::vector<int32_t>();
      if (wantedShape || part.empty() || part.size() > all.size() || !std::equal(part.begin(), part.end(), all.begin()))
        fail("a sketch", layer);
      for (int before = 1; before < layer; ++before)
        if (!(m_wanted >> before & 1) && every.GetShape(before))
          fail("a later sketch", layer);
    }
    if (others > 1)
      fail("more than one sketch", 0);
  }

  static std::vector<int32_t> Records(const cDrcShape& shape)
  {
    std::vector<int32_t> records;
    for (const tContourList& list : shape.GetContours()) {
      const std::vector<int32_t> listed = arc_outlines::ListRecords(list.get());
      records.insert(records.end(), listed.begin(), listed.end());
    }
    return records;
  }

  oDrawing& m_drawing;
  uint64_t m_wanted;
};

uint64_t LayerBits(std::initializer_list<int> layers)
{
  uint64_t bits = 0;
  for (const int layer : layers)
    bits |= uint64_t(1) << layer;
  return bits;
}

} // namespace drc_test

// Shapes built on some wanted layers are those built on every layer; an object with none
// there gets one other shape, on its first layer that has one, holding the beginning of
// it: a text its first stroke. Fault boards, a seeded board and a grid board whose texts'
// strokes are arcs, under the wanted layers of several checks and none at all.
TEST(DrcShapes, ShapesOnTheWantedLayersAreWholeAndAnotherOnlyShowsThereIsOne)
{
  using drc_test::LayerBits;
  tDrcRunList guard;
  std::vector<std::pair<QString, QString>> boards;
  for (const char* fixture : {"strokes-wire", "strokes-stop", "thin-vector-text", "font", "custom", "polygon",
                              "setup", "abuse", "drill-size", "keepout", "restrict"})
    boards.emplace_back(QLatin1String(fixture), ReadFixture(fixture));
  boards.emplace_back(QStringLiteral("seeded"), MakeSeededBoardText(7, 150, 2, false, true));
  boards.emplace_back(QStringLiteral("grid"), MakeGridBoardText(40));
  const std::vector<std::pair<const char*, uint64_t>> wanted = {
      {"none", 0},
      {"two layers, stop unchecked", LayerBits({1, 16, 20, 41, 42, 39, 40})},
      {"four layers, stop and names checked", LayerBits({1, 2, 15, 16, 20, 41, 42, 39, 40, 29, 30, 21, 22, 25, 26})},
      {"the names and values only", LayerBits({25, 26, 27, 28})},
  };
  int sketched = 0;
  for (const auto& [name, text] : boards) {
    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
    ASSERT_NE(loaded.Board(), nullptr) << name.toStdString();
    for (const auto& [layers, bits] : wanted) {
      SCOPED_TRACE(name.toStdString() + ", " + layers);
      drc_test::cWantedLayersComparer comparer(*loaded.drawing, bits);
      loaded.Board()->Accept(comparer, IdentityTransformation);
      EXPECT_GT(comparer.objects, 0);
      EXPECT_EQ(comparer.failures, 0);
      sketched += comparer.sketched;
    }
  }
  EXPECT_GT(sketched, 1000);
}

// An arc's shape is the union of its segments. The same arc anywhere on the board is
// united once and moved to each copy; it must come out as united in place, for every
// arc and place, also when the same arcs come again and others lie between them.
TEST(DrcShapes, AnArcIsTheUnionOfItsSegmentsWhereverItLies)
{
  tDrcRunList guard;
  const cDesignRules rules;
  cLayerSet layers;
  layers.Insert(1);
  struct tArc {
    int32_t dx, dy, width, curve;
    int cap;
  };
  const tArc arcs[] = {
      {320000, 0, 48000, 90000000, 1},    // a quarter turn, as in a glyph
      {0, 640000, 16000, -180000000, 1},  // a half turn the other way
      {96000, 96000, 160000, 270000000, 0}, // flat caps, wider than its radius
      {3200000, -1600000, 8000, 30000000, 1},
  };
  const tPoint places[] = {{0, 0}, {12345, -67891}, {32000000, 16000000}, {-1999000000, 1999000000},
                           {2000000000, -2000000000}};
  for (int pass = 0; pass < 2; ++pass)
    for (const tArc& arc : arcs)
      for (const tPoint place : places) {
        oWire wire;
        wire.layer = 1;
        wire.x1 = place.x;
        wire.y1 = place.y;
        wire.x2 = place.x + arc.dx;
        wire.y2 = place.y + arc.dy;
        wire.width = arc.width;
        wire.curve = arc.curve;
        wire.cap = arc.cap;
        const std::vector<int32_t> expected = arc_outlines::UnitedInPlace(wire, wire.layer);
        ASSERT_GT(expected.size(), 8u) << arc.curve;
        EXPECT_EQ(arc_outlines::CheckShapeOf(wire, wire.layer, rules, layers), expected)
            << "pass " << pass << ", curve " << arc.curve << " at " << place.x << ", " << place.y;
      }
}

// The region two shapes come too close in grows with the distance the rules ask; the
// same pair asked again with a distance it was asked before gives the same region, also
// when other distances and pairs came between.
TEST(DrcShapes, TheRegionOfAPairFollowsItsDistance)
{
  const auto line = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
    tContourList list(NewContour(4));
    list->SetLineShape(x1, y1, x2, y2, width);
    return list;
  };
  const auto circle = [](int32_t x, int32_t y, int32_t diameter) {
    tContourList list(NewContour(3));
    list->SetCircleShape(x, y, diameter);
    return list;
  };
  const auto square = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    tContourList list(NewContour(6));
    list->SetRectangle(x1, y1, x2, y2);
    list->Records()[1] = cContour::PolygonStart;
    return list;
  };
  struct tPair {
    const char* name;
    tContourList a, b;
  };
  tPair pairs[] = {
      {"crossing wires", line(0, 0, 3200000, 0, 64000), line(1600000, -1600000, 1600000, 1600000, 64000)},
      {"a via on a wire", circle(0, 60000, 96000), line(-320000, 0, 320000, 0, 64000)},
      {"a via on a pad", circle(100000, 100000, 96000), square(-160000, -160000, 160000, 160000)},
  };
  const int32_t distances[] = {0, 32000, 8000, 0, 32000, 8000};
  std::map<std::pair<int, int32_t>, std::vector<int32_t>> first;
  std::map<std::pair<int, int32_t>, cBox> boxes;
  for (int round = 0; round < 2; ++round)
    for (int32_t distance : distances)
      for (int p = 0; p < 3; ++p) {
        bool overlap = false;
        std::unique_ptr<cDrcPolygon> region(
            CheckContourDistance(pairs[p].a.get(), pairs[p].b.get(), distance, &overlap));
        ASSERT_TRUE(region) << pairs[p].name << " at " << distance;
        EXPECT_TRUE(overlap) << pairs[p].name;
        const std::vector<int32_t> records = arc_outlines::ListRecords(region->GetOutline());
        const auto known = first.emplace(std::make_pair(p, distance), records);
        boxes.emplace(std::make_pair(p, distance), region->GetOutline()->GetBoundingBox(true));
        EXPECT_EQ(known.first->second, records) << pairs[p].name << " at " << distance;
      }
  for (int p = 0; p < 3; ++p) {
    const cBox near = boxes.at({p, 0}), middle = boxes.at({p, 8000}), far = boxes.at({p, 32000});
    EXPECT_TRUE(near.left > middle.left && middle.left > far.left) << pairs[p].name;
    EXPECT_TRUE(near.top < middle.top && middle.top < far.top) << pairs[p].name;
  }
}

// The quick tests before the exact gap drop only pairs the exact gap drops: each
// arrangement of two contours is moved apart step by step to where the exact gap stops
// passing, then unit by unit across that edge, and both ways of measuring must agree.
TEST(DrcShapes, TheQuickGapTestsDropOnlyWhatTheExactGapDrops)
{
  using tMaker = std::function<std::pair<tContourList, tContourList>(int64_t)>;
  const auto line = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width) {
    tContourList list(NewContour(4));
    list->SetLineShape(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), int32_t(width));
    return list;
  };
  const auto circle = [](int64_t x, int64_t y, int64_t diameter) {
    tContourList list(NewContour(3));
    list->SetCircleShape(int32_t(x), int32_t(y), int32_t(diameter));
    return list;
  };
  const auto polygon = [](std::vector<std::pair<int64_t, int64_t>> points) {
    // The header and the points, closed by the first one again.
    tContourList list(NewContour(int32_t(points.size()) + 2));
    for (size_t i = 0; i < points.size(); ++i)
      list->SetPoint(int32_t(i), int32_t(points[i].first), int32_t(points[i].second));
    list->Records()[1] = cContour::PolygonStart;
    list->Close(int32_t(points.size()));
    if (!list->IsClockwise())
      list->Reverse();
    return list;
  };
  const auto square = [&](int64_t x, int64_t y, int64_t size) {
    return polygon({{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}});
  };
  constexpr int64_t L = 1600000, W = 81280;
  const struct {
    const char* name;
    tMaker make;
  } arrangements[] = {
      {"parallel lines", [&](int64_t s) { return std::pair(line(0, 0, L, 0, W), line(0, s, L, s, 64001)); }},
      {"lines end to end", [&](int64_t s) { return std::pair(line(0, 0, L, 0, W), line(L + s, 0, 2 * L, 0, W)); }},
      {"a line towards another",
       [&](int64_t s) { return std::pair(line(0, 0, L, 0, W), line(L / 2, s, L / 2 + 3, s + L, 64000)); }},
      {"lines corner to corner",
       [&](int64_t s) { return std::pair(line(0, 0, L, L / 3, W), line(L + s, L / 3 + s, 2 * L, L, W)); }},
      {"slanted lines side by side",
       [&](int64_t s) { return std::pair(line(0, 0, L, L / 2, W), line(-s / 2, s, L - s / 2, L / 2 + s, W)); }},
      {"a circle by a line", [&](int64_t s) { return std::pair(circle(L / 3, s, 96001), line(0, 0, L, 7, W)); }},
      {"a circle by a level line", [&](int64_t s) { return std::pair(circle(L / 3, s, 96001), line(0, 0, L, 0, W)); }},
      {"circles", [&](int64_t s) { return std::pair(circle(0, 0, 96000), circle(s, s / 3, 160001)); }},
      {"a line by a square", [&](int64_t s) { return std::pair(line(0, 0, L, 0, W), square(L + s, s, 300000)); }},
      {"a circle by a square", [&](int64_t s) { return std::pair(circle(0, 0, 96000), square(s, s, 300000)); }},
      {"squares corner to corner", [&](int64_t s) { return std::pair(square(0, 0, 300000), square(300000 + s, 300000 + s, 200000)); }},
      {"a triangle by a line",
       [&](int64_t s) {
         return std::pair(polygon({{0, s}, {L / 2, s + L / 4}, {L, s + 11}}), line(0, 0, L, 0, W));
       }},
  };
  int dropped = 0, tested = 0;
  for (const auto& arrangement : arrangements)
    for (const int32_t distance : {0, 352, 8000, 32000}) {
      SCOPED_TRACE(std::string(arrangement.name) + " at " + std::to_string(distance));
      const auto exact = [&](int64_t s) {
        const auto pair = arrangement.make(s);
        int64_t gap = 0;
        SetDrcSegmentPairFilter(false);
        const bool passes = MeasureContourGap(pair.first.get(), pair.second.get(), distance, gap);
        SetDrcSegmentPairFilter(true);
        return std::pair(passes, gap);
      };
      // The last step that still passes.
      int64_t near = 0, far = 4 * L;
      ASSERT_TRUE(exact(near).first);
      ASSERT_FALSE(exact(far).first);
      while (far - near > 1) {
        const int64_t middle = (near + far) / 2;
        (exact(middle).first ? near : far) = middle;
      }
      for (int64_t s = near - 12; s <= near + 12; ++s) {
        const auto pair = arrangement.make(s);
        int64_t gap = 0;
        const bool passes = MeasureContourGap(pair.first.get(), pair.second.get(), distance, gap);
        const auto reference = exact(s);
        ASSERT_EQ(passes, reference.first) << "moved by " << s;
        if (passes) {
          EXPECT_EQ(gap, reference.second) << "moved by " << s;
        }
        (passes ? tested : dropped) += 1;
      }
    }
  EXPECT_GT(tested, 300);
  EXPECT_GT(dropped, 300);
}

// Two tracks that cross measure no distance at once; every other pair of lines goes on
// to the exact measure. Each arrangement is moved unit by unit from crossing through
// touching (an end on the other line, or on its end) to apart, at several widths and
// distances, and also at the edge of the 32-bit range: the gap and the verdict must be
// those of the exact measure alone.
TEST(DrcShapes, CrossingTracksMeasureAsTheExactGapMeasuresThem)
{
  const auto line = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width) {
    tContourList list(NewContour(4));
    list->SetLineShape(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), int32_t(width));
    return list;
  };
  using tMaker = std::function<std::pair<tContourList, tContourList>(int64_t shift, int64_t width)>;
  constexpr int64_t L = 1600000;
  const struct {
    const char* name;
    tMaker make;
  } arrangements[] = {
      // The other's end moves along the line, past its end.
      {"a track across another's end",
       [&](int64_t s, int64_t w) { return std::pair(line(0, 0, L, 0, w), line(L + s, -L / 2, L + s, L / 2, w)); }},
      // An end moves through the other's line: a T, then a cross.
      {"a track ending on another",
       [&](int64_t s, int64_t w) { return std::pair(line(0, 0, L, 0, w), line(L / 3, s, L / 2, L, w)); }},
      {"slanted tracks end to end",
       [&](int64_t s, int64_t w) { return std::pair(line(0, 0, L, L / 3, w), line(L + s, L / 3 - s, 2 * L, -L, w)); }},
      // Neither track runs along an axis: an end of the one moves through the other's line.
      {"a slanted track ending on another",
       [&](int64_t s, int64_t w) { return std::pair(line(0, 0, 3 * L, L, w), line(L, L / 3 + s, L - L / 4, -L, w)); }},
      {"tracks crossing at a tiny angle",
       [&](int64_t s, int64_t w) { return std::pair(line(0, 0, 100 * L, 1, w), line(0, s, 100 * L, s - 3, w)); }},
      {"tracks on one line",
       [&](int64_t s, int64_t w) { return std::pair(line(0, 0, L, 0, w), line(L + s, 0, 2 * L, 0, w)); }},
      {"a dot on a track",
       [&](int64_t s, int64_t w) { return std::pair(line(0, 0, L, L, w), line(L / 2 + s, L / 2, L / 2 + s, L / 2, w)); }},
      // Beyond 2^30 the side tests give up; beyond 2^31 apart the turns overflow alike.
      {"tracks crossing near the limits",
       [&](int64_t s, int64_t w) {
         return std::pair(line(-2140000000, -2140000000, 2140000000, 2140000000, w),
                          line(-2140000000 + s, 2140000000, 2140000000, -2140000000 + s, w));
       }},
      {"tracks across an end near the limits",
       [&](int64_t s, int64_t w) {
         return std::pair(line(1073741000, 0, 2147000000, 0, w), line(1073741000 + s, -L, 1073741000 + s, L, w));
       }},
  };
  int crossed = 0, measured = 0;
  for (const auto& arrangement : arrangements)
    for (const int64_t width : {0, 1, 16000, 81281})
      for (const int32_t distance : {0, 1, 8000, 32001})
        for (int64_t s = -40; s <= 40; s += s < -8 || s >= 8 ? 8 : 1) {
          SCOPED_TRACE(::testing::Message() << arrangement.name << ", width " << width << ", distance " << distance
                                            << ", moved by " << s);
          const auto pair = arrangement.make(s, width);
          SetDrcSegmentPairFilter(false);
          int64_t exactGap = 0;
          const bool exact = MeasureContourGap(pair.first.get(), pair.second.get(), distance, exactGap);
          SetDrcSegmentPairFilter(true);
          int64_t gap = 0;
          const bool passes = MeasureContourGap(pair.first.get(), pair.second.get(), distance, gap);
          ASSERT_EQ(passes, exact);
          if (passes) {
            EXPECT_EQ(gap, exactGap);
          }
          const bool crossing = exact && exactGap == -(2 * width) / 2;
          crossed += crossing;
          measured += exact && !crossing;
        }
  // Both sides of the edge are reached.
  EXPECT_GT(crossed, 500);
  EXPECT_GT(measured, 500);
}

namespace drc_test {

// A pair of compact shapes (circles and round-ended lines) as the pair checks take them.
struct tCompactPair {
  tContourList a, b;
  int32_t distance = 0;
};

tContourList LineShape(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width)
{
  tContourList list(NewContour(4));
  list->SetLineShape(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), int32_t(width));
  return list;
}

tContourList CircleShape(int64_t x, int64_t y, int64_t diameter)
{
  tContourList list(NewContour(3));
  list->SetCircleShape(int32_t(x), int32_t(y), int32_t(diameter));
  return list;
}

tContourList RectangleShape(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
  tContourList list(NewContour(7));
  list->SetRectangle(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
  return list;
}

// The regions of the pair and whether they overlap, as the records of the finding. A
// finding that left its regions for later must find them within the box it gave.
std::pair<std::vector<int32_t>, bool> PairRegions(const tCompactPair& pair)
{
  bool overlap = false;
  std::unique_ptr<cDrcPolygon> region(CheckContourDistance(pair.a.get(), pair.b.get(), pair.distance, &overlap));
  if (!region)
    return {std::vector<int32_t>(), overlap};
  const bool deferred = !region->IsOutlineMade();
  const cBox reach = region->GetReach();
  std::vector<int32_t> records = arc_outlines::ListRecords(region->GetOutline());
  EXPECT_TRUE(region->IsOutlineMade());
  if (deferred) {
    const cBox& box = region->GetBox();
    EXPECT_NE(region->GetOutline(), nullptr);
    EXPECT_TRUE(box.left >= reach.left && box.right <= reach.right && box.bottom >= reach.bottom &&
                box.top <= reach.top);
  }
  return {records, overlap};
}

// Pseudo-random pairs of one kind: the generator gets a source of numbers in [0, 1).
using tPairMaker = std::function<tCompactPair(const std::function<double()>&)>;

} // namespace drc_test

// A close pair that the sweep sets aside, one shape's line passing far from the other's
// box, is one whose contours the exact gap drops too. Each arrangement is moved apart to
// where its last contour pair stops passing at the distance, then unit by unit across
// that edge: while a contour pair passes the sweep keeps the pair; where the box lies
// as close as the shapes (a level track) it sets the pair aside a few units later, and
// far apart always. Polygon objects and two dimension shapes are always kept.
namespace drc_test {

// Shapes of the given number of kinds, each kind's shapes with one of a few elements and
// signals where the kind has them; the kinds mix every layer class, role, net class and
// flag the distances tell apart, with net classes whose clearances win, lose and tie,
// and come in twins that differ in one fact.
std::vector<cDrcShapeFacts> MakePairRuleFacts(int kinds, int shapes, const std::vector<const oElement*>& elements,
                                              const std::vector<const oSignal*>& nets)
{
  const int layerClasses[] = {dlcCopper,      dlcPad,        dlcSmd,         dlcVia,         dlcDimension,
                              dlcRestrict,    dlcKeepout,    dlcSilkAndStop, dlcCopper | 16, dlcPad | dlcSmd,
                              dlcSilkAndStop | dlcCopper};
  const int roles[] = {0, 1, 3, 4};
  const int netClasses[] = {-1, 0, 1, 2, 15};
  std::vector<cDrcShapeFacts> kindFacts;
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int k = 0; k < kinds; ++k) {
    cDrcShapeFacts facts;
    if (k % 2 == 0) {
      facts.layerClass = layerClasses[(k / 2) % std::size(layerClasses)];
      facts.role = roles[next(4)];
      facts.netClass = netClasses[next(std::size(netClasses))];
      facts.signalPolygon = next(4) == 0;
      facts.stopShape = next(2) == 0;
      facts.element = next(3) ? elements[0] : nullptr;
      facts.signal = next(3) ? nets[0] : nullptr;
    } else {
      // A twin of the kind before that differs in one fact only, a fact in turn.
      facts = kindFacts.back();
      switch ((k / 2) % 7) {
      case 0:
        facts.layerClass = facts.layerClass == dlcSilkAndStop ? dlcCopper : dlcSilkAndStop;
        break;
      case 1:
        facts.role = facts.role == 3 ? 4 : 3;
        break;
      case 2:
        facts.netClass = facts.netClass == 1 ? 2 : 1;
        break;
      case 3:
        facts.signalPolygon = !facts.signalPolygon;
        break;
      case 4:
        facts.stopShape = !facts.stopShape;
        break;
      case 5:
        facts.element = facts.element ? nullptr : elements[0];
        break;
      default:
        facts.signal = facts.signal ? nullptr : nets[0];
        break;
      }
    }
    kindFacts.push_back(facts);
  }
  std::vector<cDrcShapeFacts> facts;
  for (int i = 0; i < shapes; ++i) {
    cDrcShapeFacts shape = kindFacts[size_t(i < kinds ? i : int(next(uint32_t(kinds))))];
    if (shape.element)
      shape.element = elements[next(uint32_t(elements.size()))];
    if (shape.signal)
      shape.signal = nets[next(uint32_t(nets.size()))];
    facts.push_back(shape);
  }
  return facts;
}

} // namespace drc_test

// The table of a group's pair rules gives each pair in either order the rule worked out
// from its own facts: within the table's kinds, beyond them, and with a class beyond the
// kinds' keys.
TEST(DrcShapes, TheTableOfPairRulesGivesEachPairItsOwnRule)
{
  cDesignRules rules;
  rules.mdWireWire = 1000;
  rules.mdPadPad = 2000;
  rules.mdWirePad = 3000;
  rules.mdViaVia = 4000;
  rules.mdWireVia = 5000;
  rules.mdPadVia = 6000;
  rules.mdSmdSmd = 7000;
  rules.mdSmdPad = 8000;
  rules.mdSmdVia = 9000;
  rules.mdCopperDimension = 10000;
  rules.checkStop = true;
  rules.GetNetClass(1)->SetClearance(1, 20000);
  rules.GetNetClass(2)->SetClearance(1, 500);
  rules.GetNetClass(2)->SetClearance(2, 30000);
  rules.GetNetClass(15)->SetClearance(0, 40000);
  const oElement firstElement, secondElement, thirdElement;
  const oSignal firstSignal, secondSignal, thirdSignal;
  const std::vector<const oElement*> elements{&firstElement, &secondElement, &thirdElement};
  const std::vector<const oSignal*> nets{&firstSignal, &secondSignal, &thirdSignal};
  struct tCase {
    int kinds, shapes;
    bool table;
  };
  for (const tCase& test : {tCase{1, 12, true}, tCase{40, 240, true}, tCase{64, 256, true}, tCase{120, 240, false}}) {
    for (bool outOfKeys : {false, true}) {
      std::vector<cDrcShapeFacts> facts = drc_test::MakePairRuleFacts(test.kinds, test.shapes, elements, nets);
      if (outOfKeys)
        facts.back().layerClass = 0x10000;
      for (const uint8_t mode : {uint8_t(dgmCopper & 0xFF), uint8_t(dgmKeepout), uint8_t(dgmStopMask)}) {
        cDrcPairRules table(facts, rules, mode);
        EXPECT_EQ(table.HasKinds(), test.table && !outOfKeys) << test.kinds;
        int differing = 0, checked = 0;
        for (size_t a = 0; a < facts.size(); ++a)
          for (size_t b = 0; b < facts.size(); ++b) {
            const cDrcPairRule& got = table.Get(a, b);
            const cDrcPairRule want = GetDrcPairRule(facts[a], facts[b], rules, mode);
            checked += want.check;
            differing += got.distance != want.distance || got.check != want.check || got.flags != want.flags ||
                         got.netClass != want.netClass;
          }
        EXPECT_EQ(differing, 0) << test.kinds << " kinds, mode " << int(mode) << (outOfKeys ? ", out of keys" : "");
        // Kinds enough reach both answers.
        if (test.kinds > 1) {
          EXPECT_GT(checked, 0) << test.kinds << " kinds, mode " << int(mode);
          EXPECT_LT(checked, int(facts.size() * facts.size())) << test.kinds << " kinds, mode " << int(mode);
        }
      }
    }
  }
}

TEST(DrcShapes, TheSweepSetsAsidePairsOnlyWhenEveryContourMisses)
{
  using drc_test::CircleShape;
  using drc_test::LineShape;
  using drc_test::RectangleShape;
  using tShape = std::vector<tContourList>;
  const auto one = [](tContourList list) {
    tShape shape;
    shape.push_back(std::move(list));
    return shape;
  };
  // A text's strokes: one list of several contours.
  const auto strokes = [](std::vector<tContourList> lines) {
    std::vector<const cContour*> parts;
    for (const tContourList& line : lines)
      parts.push_back(line.get());
    tShape shape;
    shape.emplace_back(JoinContourLists(parts));
    return shape;
  };
  constexpr int64_t L = 1600000, W = 81280;
  const auto text = [&](int64_t x, int64_t y) {
    std::vector<tContourList> lines;
    lines.push_back(LineShape(x, y, x + 50000, y + 80000, 20000));
    lines.push_back(LineShape(x + 60000, y + 200000, x + 90000, y + 120000, 20000));
    return strokes(std::move(lines));
  };
  const struct {
    const char* name;
    std::function<std::pair<tShape, tShape>(int64_t)> make;
    // The box lies as close as the shapes: the pair is set aside right past the edge,
    // beyond the allowance the exact gap makes for a polygon contour.
    bool tight;
    bool polygon = false;
    int layer = 1;
    int64_t allowance = 0;
  } arrangements[] = {
      {"a via beside a level track",
       [&](int64_t s) { return std::pair(one(LineShape(0, 0, L, 0, W)), one(CircleShape(L / 3, s, 96000))); }, true},
      {"a via beyond a track's end",
       [&](int64_t s) { return std::pair(one(CircleShape(L + s, 0, 96000)), one(LineShape(0, 0, L, 0, W))); }, true},
      {"a via beside a slanted track",
       [&](int64_t s) {
         return std::pair(one(LineShape(0, 0, L, L / 2, W)), one(CircleShape(L / 2 - s / 2, L / 4 + s, 96000)));
       },
       false},
      {"a via by a diagonal track",
       [&](int64_t s) { return std::pair(one(LineShape(0, 0, L, L, W)), one(CircleShape(L / 2 + s, L / 2 - s, 96000))); },
       false},
      {"level tracks side by side",
       [&](int64_t s) { return std::pair(one(LineShape(0, 0, L, 0, W)), one(LineShape(0, s, L, s, 64001))); }, true},
      {"a track towards another",
       [&](int64_t s) {
         return std::pair(one(LineShape(0, 0, L, 0, W)), one(LineShape(L / 2, s, L / 2 + 3, s + L, 64000)));
       },
       true},
      {"slanted tracks side by side",
       [&](int64_t s) {
         return std::pair(one(LineShape(0, 0, L, L / 2, W)), one(LineShape(-s / 2, s, L - s / 2, L / 2 + s, W)));
       },
       false},
      {"a pad beside a level track",
       [&](int64_t s) {
         return std::pair(one(LineShape(0, 0, L, 0, W)), one(RectangleShape(L / 3, s, L / 3 + 300000, s + 200000)));
       },
       true, false, 1, 352},
      {"a text above a level track",
       [&](int64_t s) { return std::pair(one(LineShape(0, 0, L, 0, W)), text(L / 3, s)); }, true},
      {"a level track above a text",
       [&](int64_t s) { return std::pair(text(L / 3, -s - 200000), one(LineShape(0, 0, L, 0, W))); }, true},
      {"a polygon object beside a level track",
       [&](int64_t s) {
         return std::pair(one(RectangleShape(L / 3, s, L / 3 + 300000, s + 200000)), one(LineShape(0, 0, L, 0, W)));
       },
       false, true},
      {"dimension tracks side by side",
       [&](int64_t s) { return std::pair(one(LineShape(0, 0, L, 0, W)), one(LineShape(0, s, L, s, 64001))); }, false,
       false, 20},
  };
  int kept = 0, setAside = 0;
  for (const auto& arrangement : arrangements)
    for (const int32_t distance : {0, 352, 8000, 32000}) {
      SCOPED_TRACE(std::string(arrangement.name) + " at " + std::to_string(distance));
      // Whether any contour of the one passes the exact gap with any of the other.
      const auto passes = [&](const std::pair<tShape, tShape>& pair) {
        SetDrcSegmentPairFilter(false);
        bool any = false;
        for (const tContourList& listA : pair.first)
          for (const cContour* a = listA.get(); !a->IsTerminator(); a = a->Next())
            for (const tContourList& listB : pair.second)
              for (const cContour* b = listB.get(); !b->IsTerminator(); b = b->Next()) {
                int64_t gap = 0;
                any = any || MeasureContourGap(a, b, distance, gap);
              }
        SetDrcSegmentPairFilter(true);
        return any;
      };
      const auto apart = [&](const std::pair<tShape, tShape>& pair) {
        return ShapesSurelyApart(GetDrcPairFilter(pair.first, arrangement.polygon, arrangement.layer),
                                 GetDrcPairFilter(pair.second, false, arrangement.layer), distance);
      };
      int64_t near = 0, far = 4 * L;
      ASSERT_TRUE(passes(arrangement.make(near)));
      ASSERT_FALSE(passes(arrangement.make(far)));
      const bool always = arrangement.polygon || arrangement.layer == 20;
      EXPECT_NE(apart(arrangement.make(far)), always);
      while (far - near > 1) {
        const int64_t middle = (near + far) / 2;
        (passes(arrangement.make(middle)) ? near : far) = middle;
      }
      for (int64_t s = near - 12; s <= near + 12; ++s) {
        const auto pair = arrangement.make(s);
        if (passes(pair)) {
          EXPECT_FALSE(apart(pair)) << "moved by " << s;
          ++kept;
        }
      }
      if (arrangement.tight) {
        EXPECT_TRUE(apart(arrangement.make(near + 16 + arrangement.allowance)));
        ++setAside;
      }
    }
  EXPECT_GT(kept, 300);
  EXPECT_GT(setAside, 20);
}

namespace drc_test {

// A group's shapes as the search of close pairs takes them: their boxes as a run makes
// them, their filters and their names.
struct tPairSearchGroup {
  std::vector<cBox> boxes;
  std::vector<cDrcPairFilter> filters;
  std::vector<uint32_t> names;

  uint32_t Add(const std::vector<tContourList>& shape, bool polygon = false, int layer = 1)
  {
    cBox box;
    for (const tContourList& list : shape)
      for (const cContour* contour = list.get(); !contour->IsTerminator(); contour = contour->Next())
        box.Unite(contour->GetBoundingBox(false));
    boxes.push_back(box);
    filters.push_back(GetDrcPairFilter(shape, polygon, layer));
    names.push_back(uint32_t(names.size()));
    return names.back();
  }
  uint32_t Add(tContourList list, bool polygon = false, int layer = 1)
  {
    std::vector<tContourList> shape;
    shape.push_back(std::move(list));
    return Add(shape, polygon, layer);
  }
};

// Every pair the search must give, by trying each: boxes within the reach, other names
// and, filtered, not surely apart; with the number of pairs the filters set aside.
std::vector<std::pair<uint32_t, uint32_t>> EveryClosePair(const tPairSearchGroup& group, int64_t reach,
                                                          bool filtered, int64_t& apart)
{
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  apart = 0;
  for (uint32_t i = 0; i < group.boxes.size(); ++i)
    for (uint32_t j = i + 1; j < group.boxes.size(); ++j) {
      const cBox &a = group.boxes[i], &b = group.boxes[j];
      if (group.names[i] == group.names[j] || int64_t(a.right) + reach < b.left ||
          int64_t(b.right) + reach < a.left || int64_t(a.top) + reach < b.bottom || int64_t(b.top) + reach < a.bottom)
        continue;
      if (filtered && ShapesSurelyApart(group.filters[i], group.filters[j], reach))
        ++apart;
      else
        pairs.emplace_back(i, j);
    }
  return pairs;
}

// Pseudo-random numbers in [0, 1), the same in every run.
struct tPairSearchNumbers {
  uint64_t state = 0x2545f4914f6cdd1dull;
  double operator()()
  {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(1ull << 53);
  }
};

// A lattice of equal vias a power of two apart, each also a unit down and left, and
// long tracks passing them or ending at them just where the filter stops keeping the
// pair: from below, from the left, from below left on the slant, and onto the vias a
// unit off from above and the right. The lattice's vias lie on the edges of the cells
// of any grid whose cells the lattice's step divides, as near to another cell's shapes
// as a shape there can lie.
tPairSearchGroup SkimmedLattice(int64_t reach)
{
  tPairSearchGroup group;
  constexpr int64_t S = int64_t(1) << 20, D = 65536, W = 81280;
  for (int64_t i = 0; i < 24; ++i)
    for (int64_t j = 0; j < 24; ++j) {
      group.Add(CircleShape(i * S, j * S, D));
      group.Add(CircleShape(i * S - 1, j * S - 1, D));
    }
  const cDrcPairFilter target = GetDrcPairFilter(
      [] {
        std::vector<tContourList> shape;
        shape.push_back(CircleShape(0, 0, D));
        return shape;
      }(),
      false, 1);
  const cDrcPairFilter offTarget = GetDrcPairFilter(
      [] {
        std::vector<tContourList> shape;
        shape.push_back(CircleShape(-1, -1, D));
        return shape;
      }(),
      false, 1);
  // Each approach to the via at the origin from d away: its track.
  const struct {
    bool onOffTarget;
    std::function<tContourList(int64_t)> track;
  } approaches[] = {
      {false, [](int64_t d) { return LineShape(-5 * S, -d, 3 * S, -d, W); }},
      {false, [](int64_t d) { return LineShape(-d, -4 * S, -d, 5 * S, W); }},
      {false, [](int64_t d) { return LineShape(-d - 6 * S, 7, -d, 0, W); }},
      {false, [](int64_t d) { return LineShape(-d - 3 * S, 3 * S - d, 3 * S - d, -3 * S - d, W); }},
      {false, [](int64_t d) { return LineShape(-d - 4 * S, -d - 4 * S, -d, -d, W); }},
      {false, [](int64_t d) { return LineShape(-d - S, -5 * S, -d + S, 5 * S, W); }},
      {true, [](int64_t d) { return LineShape(-4 * S, d - 1, 5 * S, d - 1, W); }},
      {true, [](int64_t d) { return LineShape(d - 1, -5 * S, d - 1, 3 * S, W); }},
      {true, [](int64_t d) { return LineShape(d + 4 * S, d + 4 * S, d - 1, d - 1, W); }},
  };
  for (const auto& approach : approaches) {
    const auto kept = [&](int64_t d) {
      std::vector<tContourList> shape;
      shape.push_back(approach.track(d));
      return !ShapesSurelyApart(GetDrcPairFilter(shape, false, 1), approach.onOffTarget ? offTarget : target,
                                reach);
    };
    // The last step that keeps the pair.
    int64_t near = 0, far = S / 2;
    EXPECT_TRUE(kept(near));
    EXPECT_FALSE(kept(far));
    while (far - near > 1) {
      const int64_t middle = (near + far) / 2;
      (kept(middle) ? near : far) = middle;
    }
    for (const int64_t x : {int64_t(3), int64_t(11), int64_t(17)})
      for (int64_t d = near - 3; d <= near + 3; ++d) {
        const tContourList at = approach.track(d);
        tContourList moved(NewContour(4));
        moved->SetLineShape(at->GetPoint(0).x + int32_t(x * S), at->GetPoint(0).y + int32_t((x + 2) % 24 * S),
                            at->GetPoint(1).x + int32_t(x * S), at->GetPoint(1).y + int32_t((x + 2) % 24 * S),
                            int32_t(W));
        group.Add(std::move(moved));
      }
  }
  return group;
}

// Tracks at any slant and length over vias, pads, texts of several strokes, a polygon
// object and dimension shapes, one of them named twice, anywhere on a board.
tPairSearchGroup Scattered(double extent)
{
  constexpr double kQuarterTurn = 1.57079632679489661923;
  tPairSearchGroup group;
  tPairSearchNumbers next;
  const auto at = [&] { return int64_t((next() - 0.5) * extent); };
  for (int i = 0; i < 900; ++i) {
    const int64_t x = at(), y = at();
    const double kind = next();
    if (kind < 0.45) {
      group.Add(CircleShape(x, y, 20000 + int64_t(next() * 100000)));
    } else if (kind < 0.6) {
      group.Add(RectangleShape(x, y, x + 30000 + int64_t(next() * 200000), y + 30000 + int64_t(next() * 200000)));
    } else if (kind < 0.7) {
      std::vector<tContourList> strokes;
      strokes.push_back(LineShape(x, y, x + 50000, y + 80000, 20000));
      strokes.push_back(LineShape(x + 60000, y + 200000, x + 90000, y + 120000, 20000));
      group.Add(strokes);
    } else {
      const double angle = next() < 0.3 ? int(next() * 8) * kQuarterTurn / 2 : next() * 4 * kQuarterTurn;
      const double length = next() < 0.5 ? next() * 150000 : next() * extent / 3;
      const auto end = [](int64_t from, double by) {
        return std::clamp<int64_t>(from + int64_t(by), -2140000000, 2140000000);
      };
      group.Add(LineShape(x, y, end(x, std::cos(angle) * length), end(y, std::sin(angle) * length),
                          16000 + int64_t(next() * 100000)),
                false, next() < 0.05 ? 20 : 1);
    }
  }
  group.Add(RectangleShape(-int64_t(extent / 4), -int64_t(extent / 5), int64_t(extent / 6), int64_t(extent / 7)),
            true);
  group.Add(LineShape(-int64_t(extent / 2), 0, int64_t(extent / 2), 1000, 40000), false, 20);
  group.boxes.push_back(group.boxes[7]);
  group.filters.push_back(group.filters[7]);
  group.names.push_back(group.names[7]);
  return group;
}

} // namespace drc_test

namespace drc_test {

// Columns of vias touching their neighbours above and below, with tall shapes, polygons
// among them, that overlap each other and the columns over the board's whole height: the
// sweeps' bands cut through pairs of every kind, and a tall shape lies in all of them.
tPairSearchGroup TallShapesAmongColumns()
{
  tPairSearchGroup group;
  for (int64_t i = 0; i < 2400; ++i)
    group.Add(CircleShape(i % 12 * 40000, i / 12 * 2500, 3000));
  for (int64_t i = 0; i < 12; ++i) {
    group.Add(RectangleShape(i * 40000 + 1000, -5000 + i * 7001, i * 40000 + 6000, 480000 - i * 3001), i % 2 == 0);
    group.Add(RectangleShape(i * 40000 + 5000, i * 9001, i * 40000 + 9000, 300000 + i * 5003), i % 3 == 0);
  }
  return group;
}

} // namespace drc_test

// The search of a group's close pairs gives each pair the plain trial of every pair
// keeps exactly once: filtered, with its long tracks finding their partners in the
// cells along their course and in their whole boxes, and unfiltered. The lattice puts vias on cell edges with tracks
// at the filter's edge beside them; the scattered boards take every kind of shape,
// at the integer limits too, wide slanted tracks end among small vias, and the groups
// of long tracks or small shapes alone.
TEST(DrcShapes, TheCloseShapeSearchFindsThePairsOfTheFullTrial)
{
  using drc_test::tPairSearchGroup;
  const struct {
    const char* name;
    std::function<tPairSearchGroup(int64_t)> make;
  } layouts[] = {
      {"tracks skimming a lattice of vias", drc_test::SkimmedLattice},
      {"a scattered board", [](int64_t) { return drc_test::Scattered(2.0e7); }},
      {"a scattered board at the integer limits",
       [](int64_t) {
         tPairSearchGroup group = drc_test::Scattered(4.2e9);
         group.Add(drc_test::LineShape(-2100000000, -2100000000, 2100000000, 2100000000, 80000));
         group.Add(drc_test::LineShape(-2100000000, 2100000000, 2100000000, -2100000000, 80000));
         group.Add(drc_test::CircleShape(2100000000, 2100000000, 90000));
         group.Add(drc_test::CircleShape(-2100000000, -2100000000, 90000));
         return group;
       }},
      {"wide slanted tracks ending among small vias",
       [](int64_t) {
         tPairSearchGroup group;
         for (int64_t i = 0; i < 3600; ++i)
           group.Add(drc_test::CircleShape(i % 60 * 30000, i / 60 * 30000, 2000));
         for (int64_t i = 0; i < 24; ++i) {
           const int64_t x = 300000 + i * 53011, y = 1500000 - i * 47017, run = i % 3 == 0 ? 2000000 : 1155000;
           group.Add(drc_test::LineShape(x, y, x + (i % 2 ? run : -run), y + (i % 4 < 2 ? 2000000 : -2000000),
                                         400000));
         }
         return group;
       }},
      {"long tracks only",
       [](int64_t) {
         tPairSearchGroup group;
         for (int64_t i = 0; i < 40; ++i)
           group.Add(drc_test::LineShape(i * 90000, 0, 3000000 - i * 50000, 4000000, 81280));
         return group;
       }},
      {"small shapes only",
       [](int64_t) {
         tPairSearchGroup group;
         for (int64_t i = 0; i < 64; ++i)
           group.Add(drc_test::CircleShape(i % 8 * 50000, i / 8 * 61000, 60000));
         return group;
       }},
      {"tall shapes across the bands among columns of vias",
       [](int64_t) { return drc_test::TallShapesAmongColumns(); }},
  };
  int64_t keptInAll = 0, passedOver = 0;
  for (const auto& layout : layouts)
    for (const int64_t reach : {int64_t(0), int64_t(352), int64_t(8000), int64_t(32000)}) {
      SCOPED_TRACE(std::string(layout.name) + " at " + std::to_string(reach));
      const tPairSearchGroup group = layout.make(reach);
      for (const auto& [filtered, grid] : {std::pair(true, true), std::pair(true, false), std::pair(false, false)}) {
        SCOPED_TRACE(filtered ? grid ? "filtered through the grid" : "filtered in the lines' boxes" : "unfiltered");
        SetDrcLineGrid(grid);
        int64_t apart = 0, setAside = 0;
        const auto expected = drc_test::EveryClosePair(group, reach, filtered, apart);
        std::vector<std::pair<uint32_t, uint32_t>> found;
        // Names only where one is given twice, as a run gives them.
        std::vector<uint32_t> names = group.names;
        std::sort(names.begin(), names.end());
        const bool repeats = std::adjacent_find(names.begin(), names.end()) != names.end();
        FindDrcClosePairs(group.boxes, filtered ? &group.filters : nullptr, repeats ? &group.names : nullptr, reach,
                          found, setAside);
        SetDrcLineGrid(true);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found.size(), expected.size());
        EXPECT_TRUE(found == expected);
        EXPECT_LE(setAside, apart);
        if (grid) {
          passedOver += apart - setAside;
          keptInAll += int64_t(expected.size());
        } else {
          // Without the grid every pair whose boxes meet is seen.
          EXPECT_EQ(setAside, apart);
        }
      }
    }
  EXPECT_GT(keptInAll, 10000);
  EXPECT_GT(passedOver, 20000);
}

// The search cut into pieces gives the pairs of the whole search, each once, and sets
// aside as many, whichever order its pieces run in and on however many threads: the
// large layouts are cut into many pieces of each sweep and of the long lines through the
// grid, the small ones into few, with names given twice too.
TEST(DrcShapes, TheSearchCutInPiecesFindsThePairsOfTheWholeSearch)
{
  using drc_test::tPairSearchGroup;
  const struct {
    const char* name;
    std::function<tPairSearchGroup(int64_t)> make;
    // Whether the layout is large enough to be cut into several pieces.
    bool large;
  } layouts[] = {
      {"tracks skimming a lattice of vias", drc_test::SkimmedLattice, true},
      {"a scattered board", [](int64_t) { return drc_test::Scattered(2.0e7); }, true},
      {"a scattered board with shapes named twice",
       [](int64_t) {
         tPairSearchGroup group = drc_test::Scattered(2.0e7);
         for (size_t i = 0; i + 1 < group.names.size(); i += 7)
           group.names[i + 1] = group.names[i];
         return group;
       },
       true},
      {"three vias", [](int64_t) {
         tPairSearchGroup group;
         for (int64_t i = 0; i < 3; ++i)
           group.Add(drc_test::CircleShape(i * 20000, 0, 16000));
         return group;
       }, false},
      {"no shapes", [](int64_t) { return tPairSearchGroup(); }, false},
      {"tall shapes across the bands among columns of vias",
       [](int64_t) { return drc_test::TallShapesAmongColumns(); }, true},
  };
  for (const auto& layout : layouts)
    for (const int64_t reach : {int64_t(0), int64_t(8000), int64_t(32000)}) {
      SCOPED_TRACE(std::string(layout.name) + " at " + std::to_string(reach));
      const tPairSearchGroup group = layout.make(reach);
      for (const bool filtered : {true, false}) {
        SCOPED_TRACE(filtered ? "filtered" : "unfiltered");
        const std::vector<cDrcPairFilter>* filters = filtered ? &group.filters : nullptr;
        std::vector<std::pair<uint32_t, uint32_t>> whole;
        int64_t wholeAside = 0;
        FindDrcClosePairs(group.boxes, filters, &group.names, reach, whole, wholeAside);
        std::sort(whole.begin(), whole.end());
        ASSERT_TRUE(std::adjacent_find(whole.begin(), whole.end()) == whole.end());
        if (layout.large) {
          EXPECT_GT(whole.size(), 300u);
        }
        for (const size_t cut : {size_t(1), size_t(3), size_t(16)}) {
          SCOPED_TRACE(cut);
          const cDrcPairSearch search(group.boxes, filters, &group.names, reach, cut);
          const size_t pieces = search.GetPieceCount();
          if (layout.large) {
            EXPECT_GE(pieces, cut);
          }
          // Each piece into its own list, the last piece first, on several threads.
          std::vector<std::vector<std::pair<uint32_t, uint32_t>>> found(pieces);
          std::vector<int64_t> aside(pieces, 0);
          RunOnThreads(pieces, 3, [&](size_t k) {
            const size_t piece = pieces - 1 - k;
            search.FindPiece(piece, found[piece], aside[piece]);
          });
          std::vector<std::pair<uint32_t, uint32_t>> together;
          int64_t setAside = 0;
          for (size_t piece = 0; piece < pieces; ++piece) {
            together.insert(together.end(), found[piece].begin(), found[piece].end());
            setAside += aside[piece];
          }
          std::sort(together.begin(), together.end());
          EXPECT_EQ(together.size(), whole.size());
          EXPECT_TRUE(together == whole);
          EXPECT_EQ(setAside, wholeAside);
        }
      }
    }
}

// Pairs whose grown outlines just meet or just miss: circles side by side, parallel
// lines whose flat sides lie on one line, a circle over a line, rectangles beside a
// circle, a line and a rectangle, at gaps up to the grown size and round it, with odd
// and even distances. A finding leaves its regions for later only where they surely are:
// it exists exactly when the regions made at once do, with their points and overlap.
TEST(DrcShapes, PairsThatJustMeetLeaveTheirRegionsForLaterOnlyWhenSure)
{
  using drc_test::CircleShape;
  using drc_test::LineShape;
  using drc_test::RectangleShape;
  using drc_test::tCompactPair;
  const struct {
    const char* name;
    // The pair with the gap between the shapes themselves.
    std::function<tCompactPair(int64_t)> make;
  } kinds[] = {
      {"circles side by side",
       [](int64_t gap) {
         tCompactPair pair;
         pair.a = CircleShape(0, 0, 32000);
         pair.b = CircleShape(32000 + gap, 0, 32000);
         return pair;
       }},
      {"parallel lines",
       [](int64_t gap) {
         tCompactPair pair;
         pair.a = LineShape(0, 0, 320000, 0, 16000);
         pair.b = LineShape(100000, 16000 + gap, 420000, 16000 + gap, 16000);
         return pair;
       }},
      {"a circle over a line",
       [](int64_t gap) {
         tCompactPair pair;
         pair.a = CircleShape(160000, 24000 + gap, 32000);
         pair.b = LineShape(0, 0, 320000, 0, 16000);
         return pair;
       }},
      {"a circle beside a rectangle's corner",
       [](int64_t gap) {
         tCompactPair pair;
         pair.a = CircleShape(int64_t(48000 + (16000 + gap) / std::sqrt(2.0)),
                              int64_t(32000 + (16000 + gap) / std::sqrt(2.0)), 32000);
         pair.b = RectangleShape(0, 0, 48000, 32000);
         return pair;
       }},
      {"a line over a rectangle",
       [](int64_t gap) {
         tCompactPair pair;
         pair.a = LineShape(-100000, 40000 + gap, 100000, 40000 + gap, 16000);
         pair.b = RectangleShape(0, 0, 48000, 32000);
         return pair;
       }},
      {"rectangles side by side",
       [](int64_t gap) {
         tCompactPair pair;
         pair.a = RectangleShape(0, 0, 48000, 32000);
         pair.b = RectangleShape(48000 + gap, 8000, 96000 + gap, 40000);
         return pair;
       }},
  };
  int deferred = 0, deferredWithRectangles = 0, measuredWithoutRegion = 0;
  for (const auto& kind : kinds)
    for (const int32_t distance : {0, 1, 2560, 2561, 32001}) {
      const int64_t grown = 2 * int64_t(distance / 2);
      // Every unit near the grown size, further in every fifth.
      for (int64_t gap = grown - 800; gap <= grown + 4; gap += gap < grown - 64 ? 5 : 1) {
        SCOPED_TRACE(::testing::Message() << kind.name << ", distance " << distance << ", gap " << gap);
        tCompactPair pair = kind.make(gap);
        pair.distance = distance;
        SetDrcDeferredRegions(false);
        const auto atOnce = drc_test::PairRegions(pair);
        SetDrcDeferredRegions(true);
        const int64_t before = GetDrcDeferredRegions();
        const auto later = drc_test::PairRegions(pair);
        deferred += GetDrcDeferredRegions() > before;
        const bool rectangle = !(pair.a->IsCircleShape() || pair.a->IsLineShape()) ||
                               !(pair.b->IsCircleShape() || pair.b->IsLineShape());
        deferredWithRectangles += rectangle && GetDrcDeferredRegions() > before;
        EXPECT_EQ(later, atOnce);
        int64_t measured = 0;
        measuredWithoutRegion +=
            atOnce.first.empty() && MeasureContourGap(pair.a.get(), pair.b.get(), distance, measured);
      }
    }
  // Deep overlaps are left for later, of rectangles too, and some pairs pass the gap
  // test with no region.
  EXPECT_GT(deferred, 1000);
  EXPECT_GT(deferredWithRectangles, 50);
  EXPECT_GT(measuredWithoutRegion, 0);
}

// A finding that leaves its regions for later keeps copies of its contours, which
// outlive the shapes: regular polygons of every size a deep overlap is left for later
// with (three corners up to the largest, the copies of small and of large ones kept
// apart), alone on a via and in a row along one wire, give the regions made at once.
TEST(DrcShapes, DeferredRegionsOfPolygonsOfEverySizeAreTheRegionsMadeAtOnce)
{
  using drc_test::CircleShape;
  using drc_test::LineShape;
  using drc_test::tCompactPair;
  constexpr double kPi = 3.14159265358979323846;
  constexpr int64_t kRadius = 200000, kPitch = 640000;
  const auto regular = [&](int corners, int64_t x) {
    tContourList list(NewContour(corners + 2));
    for (int i = 0; i < corners; ++i) {
      const double angle = 2 * kPi * i / corners + 0.1;
      list->SetPoint(i, int32_t(x + std::lround(kRadius * std::cos(angle))),
                     int32_t(std::lround(kRadius * std::sin(angle))));
    }
    list->Records()[1] = cContour::PolygonStart;
    list->Close(corners);
    if (!list->IsClockwise())
      list->Reverse();
    return list;
  };
  // Three and four corners: just more than a line's records; 29 and 30: either side of
  // the largest block of the findings' lists; 64: the largest polygon left for later.
  const int cornerCounts[] = {3, 4, 29, 30, 64};
  std::vector<tContourList> row;
  std::vector<const cContour*> rowLists;
  for (size_t i = 0; i < std::size(cornerCounts); ++i) {
    row.push_back(regular(cornerCounts[i], int64_t(i) * kPitch));
    rowLists.push_back(row.back().get());
  }
  struct tCase {
    std::string name;
    tCompactPair pair;
  };
  std::vector<tCase> cases;
  for (const int32_t distance : {8000, 32001}) {
    for (size_t i = 0; i < std::size(cornerCounts); ++i) {
      tCase alone{std::to_string(cornerCounts[i]) + " corners on a via at " + std::to_string(distance), {}};
      alone.pair.a = regular(cornerCounts[i], 0);
      alone.pair.b = CircleShape(30000, -20000, 96000);
      alone.pair.distance = distance;
      cases.push_back(std::move(alone));
    }
    tCase along{"every size in a row along a wire at " + std::to_string(distance), {}};
    along.pair.a = LineShape(-kPitch, 10000, int64_t(std::size(cornerCounts)) * kPitch, -10000, 64000);
    along.pair.b.reset(JoinContourLists(rowLists));
    along.pair.distance = distance;
    cases.push_back(std::move(along));
  }
  // Every finding is held until all are made, so that the copies of one lie among
  // those of the others.
  std::vector<std::pair<std::vector<int32_t>, bool>> atOnce;
  SetDrcDeferredRegions(false);
  for (const tCase& c : cases)
    atOnce.push_back(drc_test::PairRegions(c.pair));
  SetDrcDeferredRegions(true);
  const int64_t before = GetDrcDeferredRegions();
  std::vector<std::pair<std::unique_ptr<cDrcPolygon>, bool>> later;
  for (const tCase& c : cases) {
    bool overlap = false;
    later.emplace_back(CheckContourDistance(c.pair.a.get(), c.pair.b.get(), c.pair.distance, &overlap), overlap);
  }
  EXPECT_EQ(GetDrcDeferredRegions(), before + int64_t(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_FALSE(atOnce[i].first.empty());
    EXPECT_TRUE(atOnce[i].second);
    ASSERT_NE(later[i].first, nullptr);
    EXPECT_EQ(later[i].second, atOnce[i].second);
    EXPECT_EQ(arc_outlines::ListRecords(later[i].first->GetOutline()), atOnce[i].first);
  }
}

// The grown outlines of a pair lose their points far from the other outline before the
// Boolean test, and come from those made for earlier pairs where they can; the regions
// must come out point for point as from whole outlines grown afresh for each pair:
// wires crossing at any angle, at tiny angles, lying on one line, on top of each other,
// along the axes, vias on wires and on vias, next to the integer limits.
TEST(DrcShapes, CuttingTheGrownOutlinesKeepsEveryRegion)
{
  using drc_test::CircleShape;
  using drc_test::LineShape;
  using drc_test::tCompactPair;
  constexpr double kPi = 3.14159265358979323846;
  const auto width = [](const std::function<double()>& next) { return 16000 + int64_t(next() * 112000); };
  const auto distance = [](const std::function<double()>& next) {
    const int32_t choices[] = {0, 2560, 8000, 32000};
    return choices[int(next() * 4) % 4];
  };
  // A wire through (x, y) at the angle, reaching the lengths to both sides.
  const auto wireThrough = [](double x, double y, double angle, double before, double after, int64_t w) {
    return LineShape(int64_t(x - before * std::cos(angle)), int64_t(y - before * std::sin(angle)),
                     int64_t(x + after * std::cos(angle)), int64_t(y + after * std::sin(angle)), w);
  };
  const auto crossing = [&](double x, double y, double angleA, double angleB,
                            const std::function<double()>& next) {
    tCompactPair pair;
    pair.a = wireThrough(x, y, angleA, 64000 + next() * 3.2e6, 64000 + next() * 3.2e6, width(next));
    pair.b = wireThrough(x + next() * 40000, y + next() * 40000, angleB, 64000 + next() * 3.2e6,
                         64000 + next() * 3.2e6, width(next));
    pair.distance = distance(next);
    return pair;
  };
  const struct {
    const char* name;
    drc_test::tPairMaker make;
  } kinds[] = {
      {"wires crossing at any angle",
       [&](const auto& next) { return crossing(next() * 1e6, next() * 1e6, next() * kPi, next() * kPi, next); }},
      {"wires crossing at less than a degree",
       [&](const auto& next) {
         const double angle = next() * kPi;
         return crossing(next() * 1e6, next() * 1e6, angle, angle + (next() - 0.5) * kPi / 180, next);
       }},
      {"wires along the axes",
       [&](const auto& next) {
         return crossing(next() * 1e6, next() * 1e6, int(next() * 2) * kPi / 2, int(next() * 2) * kPi / 2, next);
       }},
      {"wires on one line, overlapping",
       [&](const auto& next) {
         const double angle = int(next() * 8) * kPi / 4 + (next() < 0.5 ? 0 : next());
         const double x = next() * 1e6, y = next() * 1e6, shift = next() * 1.6e6;
         const int64_t w = width(next);
         tCompactPair pair;
         pair.a = wireThrough(x, y, angle, 0, 1.6e6, w);
         pair.b = wireThrough(x + shift * std::cos(angle), y + shift * std::sin(angle), angle, 0, 1.6e6,
                              next() < 0.5 ? w : width(next));
         pair.distance = distance(next);
         return pair;
       }},
      {"wires side by side",
       [&](const auto& next) {
         const double angle = next() * kPi, offset = (next() - 0.5) * 64000;
         const double x = next() * 1e6, y = next() * 1e6;
         tCompactPair pair;
         pair.a = wireThrough(x, y, angle, 1.6e6, 1.6e6, 64000);
         pair.b = wireThrough(x - offset * std::sin(angle), y + offset * std::cos(angle), angle, next() * 1.6e6,
                              next() * 1.6e6, 64000);
         pair.distance = distance(next);
         return pair;
       }},
      {"vias on wires and on vias",
       [&](const auto& next) {
         tCompactPair pair;
         const double x = next() * 1e6, y = next() * 1e6;
         pair.a = next() < 0.5 ? wireThrough(x, y, next() * kPi, next() * 3.2e6, next() * 3.2e6, width(next))
                               : CircleShape(int64_t(x), int64_t(y), 32000 + int64_t(next() * 320000));
         pair.b = CircleShape(int64_t(x + (next() - 0.5) * 200000), int64_t(y + (next() - 0.5) * 200000),
                              32000 + int64_t(next() * 320000));
         if (next() < 0.5)
           std::swap(pair.a, pair.b);
         pair.distance = distance(next);
         return pair;
       }},
      // Few sizes and directions: the outlines made for one place are moved to the next.
      {"wires and vias of a few sizes and directions all over the board",
       [&](const auto& next) {
         const int64_t widths[] = {16000, 32000, 81280};
         const double x = (next() - 0.5) * 1.2e9, y = (next() - 0.5) * 1.2e9;
         const auto wire = [&](double at, double angle) {
           return LineShape(int64_t(x + at), int64_t(y), int64_t(x + at + 640000 * std::cos(angle)),
                            int64_t(y + 640000 * std::sin(angle)), widths[int(next() * 3) % 3]);
         };
         tCompactPair pair;
         pair.a = wire(0, int(next() * 3) * kPi / 3);
         pair.b = next() < 0.5 ? wire(next() * 400000, int(next() * 3) * kPi / 3)
                               : CircleShape(int64_t(x + next() * 400000), int64_t(y + next() * 300000),
                                             widths[int(next() * 3) % 3] * 2);
         pair.distance = distance(next);
         return pair;
       }},
      {"wires next to the integer limits",
       [&](const auto& next) {
         const double x = (next() < 0.5 ? -1 : 1) * (2.1e9 - 4e6), y = (next() < 0.5 ? -1 : 1) * (2.1e9 - 4e6);
         return crossing(x, y, next() * kPi, next() * kPi, next);
       }},
  };
  const int64_t cutBefore = GetDrcTrimmedPoints();
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    uint64_t state = 0x9e3779b97f4a7c15ull;
    const std::function<double()> next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return double(state >> 11) / double(1ull << 53);
    };
    int found = 0, differing = 0, differingLater = 0, differingQuick = 0;
    const int64_t deferredBefore = GetDrcDeferredRegions();
    const int64_t quickBefore = GetDrcConvexIntersections();
    for (int i = 0; i < 1500; ++i) {
      const tCompactPair pair = kind.make(next);
      SetDrcOutlineTrimming(false);
      SetDrcOutlineReuse(false);
      SetDrcSegmentPairFilter(false);
      const auto whole = drc_test::PairRegions(pair);
      SetDrcOutlineTrimming(true);
      SetDrcOutlineReuse(true);
      SetDrcSegmentPairFilter(true);
      SetDrcDeferredRegions(false);
      const auto atOnce = drc_test::PairRegions(pair);
      SetDrcConvexIntersections(false);
      const auto engine = drc_test::PairRegions(pair);
      SetDrcConvexIntersections(true);
      SetDrcDeferredRegions(true);
      const auto cut = drc_test::PairRegions(pair);
      found += !whole.first.empty();
      if (whole != atOnce && ++differing <= 3)
        ADD_FAILURE() << "pair " << i << " gives other regions from the cut outlines";
      if (engine != atOnce && ++differingQuick <= 3)
        ADD_FAILURE() << "pair " << i << " gives other regions without the polygon engine";
      if (atOnce != cut && ++differingLater <= 3)
        ADD_FAILURE() << "pair " << i << " gives other regions when they are made later";
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(differingLater, 0);
    EXPECT_EQ(differingQuick, 0);
    // Beyond the limits of the quick products every pair is the engine's.
    if (std::string(kind.name) != "wires next to the integer limits") {
      EXPECT_GT(GetDrcConvexIntersections() - quickBefore, found / 2);
    }
    // Most overlaps are deep enough to leave their regions for later.
    EXPECT_GT(GetDrcDeferredRegions() - deferredBefore, found / 4);
    // Most pairs of each kind come close enough to be tested.
    EXPECT_GT(found, 500);
  }
  SetDrcOutlineTrimming(true);
  EXPECT_GT(GetDrcTrimmedPoints(), cutBefore);
}

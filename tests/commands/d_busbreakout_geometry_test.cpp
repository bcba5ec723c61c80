// The geometry of the bus breakout without a window: the grid step, where the stubs go
// for a horizontal and a vertical bus, the search for a free offset on a sheet, and the
// flip and reversal of drawn stubs.
#include "commands/d_busbreakout.h"
#include "commands/d_name.h"
#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "geometry/units.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_label.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"

#include "breakout_window.h"
#include "file_contents.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace BreakoutTest {

// The search sets the program-wide flag that NAME and BUS read; each test puts it back.
class BusBreakoutSearch : public ::testing::Test
{
protected:
  // The destructor runs after each test of the fixture, even one that a fatal assertion ended
  // early, so a flag set by a search does not reach the next test.
  ~BusBreakoutSearch() override { BreakoutInProgress = saved; }
  // Read while the fixture is constructed, before the test body calls the search.
  bool saved = BreakoutInProgress;
};

namespace {

// Divides as doubles, so a point off the grid shows a fraction instead of being cut to a whole
// step. QString prints six significant digits, so a difference of a single internal unit can
// vanish from the text; the flip tests check such limits by the returned flag.
QString Point(tPoint p)
{
  return QStringLiteral("(%1 %2)").arg(double(p.x) / G).arg(double(p.y) / G);
}

QString Points(const QVector<tPoint>& points)
{
  QStringList texts;
  for (tPoint p : points)
    texts << Point(p);
  return texts.join(QLatin1Char(' '));
}

// Numbers from 0, so Nets(8) gives the same names as the members of the sheet's bus D[0..7].
QStringList Nets(int count)
{
  QStringList names;
  for (int i = 0; i < count; ++i)
    names << QStringLiteral("D%1").arg(i);
  return names;
}

} // namespace

TEST(BusBreakoutGeometry, TheGridStepIsTheValueInInternalUnitsRoundedHalfAwayFromZero)
{
  // One millimetre is 320000 units. So 0.1 mil, which is 0.00254 mm, comes to 812.8 and rounds up
  // to 813, while 0.05 mil comes to 406.4 and rounds down to 406.
  struct Row {
    double value;
    int unit;
    int32_t step;
  };
  const Row rows[] = {
    {2.54, unitMm, 812800},  {1.0, unitMm, 320000},  {0.1, unitInch, 812800}, {50, unitMil, 406400},
    {100, unitMic, 32000},   {0.1, unitMil, 813},    {0.05, unitMil, 406},    {0.0015625, unitMm, 500},
  };
  for (const Row& row : rows) {
    oGrid grid;
    grid.Set(row.value, 1, row.unit, row.unit, row.value, row.unit, row.unit);
    EXPECT_EQ(ComputeGridStep(grid), row.step) << row.value << " unit " << row.unit;
  }
}

TEST(BusBreakoutGeometry, StubsFollowTheBusOneGridStepApartWithTheirLabelsOnTheSecondWire)
{
  // For net d of a horizontal bus P0 is (4 + d, 20), P1 is (4 + offset + d, 19) and P2 lies length
  // steps below P1. For a vertical bus P0 is (4, 20 - d), P1 is (5, 20 - offset - d) and P2 lies
  // length steps to the right of P1. A negative offset therefore moves the bends left or up: with
  // -2 the first vertical bend is at y 22.
  struct Row {
    const char* what;
    bool horizontal;
    int length;
    int offset;
    const char* p0;
    const char* p1;
    const char* p2;
    // The label's origin is one step in from the far end below a horizontal bus, but one step past
    // the bend beside a vertical one. R90 text runs up and R0 text runs right, so either way
    // length - 1 steps of the second wire are left for the text.
    const char* label;
    const char* rotation;
  };
  // Click at (4 20) grid steps, three nets; the lists give the three nets' points.
  const Row rows[] = {
    {"horizontal, first offset", true, 3, -1, "(4 20) (5 20) (6 20)", "(3 19) (4 19) (5 19)", "(3 16) (4 16) (5 16)",
     "(3 17) (4 17) (5 17)", "R90"},
    {"horizontal, +2", true, 3, 2, "(4 20) (5 20) (6 20)", "(6 19) (7 19) (8 19)", "(6 16) (7 16) (8 16)",
     "(6 17) (7 17) (8 17)", "R90"},
    {"horizontal, wide labels", true, 5, -1, "(4 20) (5 20) (6 20)", "(3 19) (4 19) (5 19)",
     "(3 14) (4 14) (5 14)", "(3 15) (4 15) (5 15)", "R90"},
    {"vertical, first offset", false, 3, -1, "(4 20) (4 19) (4 18)", "(5 21) (5 20) (5 19)", "(8 21) (8 20) (8 19)",
     "(6 21) (6 20) (6 19)", "R0"},
    {"vertical, -2", false, 4, -2, "(4 20) (4 19) (4 18)", "(5 22) (5 21) (5 20)", "(9 22) (9 21) (9 20)",
     "(6 22) (6 21) (6 20)", "R0"},
  };
  for (const Row& row : rows) {
    tBreakoutRequest request;
    request.names = Nets(3);
    request.click = tPoint(4 * G, 20 * G);
    request.horizontal = row.horizontal;
    request.grid = G;
    request.length = row.length;
    tBreakoutStubs stubs;
    cCmdBusBreakout::ComputeGeometry(request, row.offset, stubs);
    QVector<tPoint> p0, p1, p2;
    // The list is flat, three points to a stub in the order P0, P1, P2; splitting it by position
    // lets a row state each kind of point for all nets at once.
    for (int i = 0; i + 2 < stubs.stubPoints.size(); i += 3) {
      p0 << stubs.stubPoints[i];
      p1 << stubs.stubPoints[i + 1];
      p2 << stubs.stubPoints[i + 2];
    }
    EXPECT_EQ(Points(p0), QLatin1String(row.p0)) << row.what;
    EXPECT_EQ(Points(p1), QLatin1String(row.p1)) << row.what;
    EXPECT_EQ(Points(p2), QLatin1String(row.p2)) << row.what;
    EXPECT_EQ(Points(stubs.labelPoints), QLatin1String(row.label)) << row.what;
    const QString rotation = QString::fromLatin1(row.rotation);
    EXPECT_EQ(stubs.rotations, (QStringList{rotation, rotation, rotation})) << row.what;
    EXPECT_EQ(stubs.names, Nets(3)) << row.what;
    // GROUP picks each stub at its end and at its label.
    const QVector<tPoint> group{p2[0], stubs.labelPoints[0], p2[1], stubs.labelPoints[1], p2[2],
                                stubs.labelPoints[2]};
    EXPECT_EQ(Points(stubs.groupPoints), Points(group)) << row.what;
    // Both ends of each second wire, stub by stub. P0 is not among them, since it lies on the bus.
    const QVector<tPoint> bends{p1[0], p2[0], p1[1], p2[1], p1[2], p2[2]};
    EXPECT_EQ(Points(stubs.bendPoints), Points(bends)) << row.what;
  }
}

TEST(BusBreakoutGeometry, TheStubLengthMakesRoomForTheWidestLabel)
{
  struct Row {
    int32_t width;
    int length;
  };
  // The length is the whole steps in the width plus two, and at least three: 2 * G - 1 gives 1 + 2
  // = 3, 2 * G gives 4 and 5 * G + 7 gives 7. With the label one step in, length - 1 steps remain
  // for it, which is more than the width in each row.
  const Row rows[] = {{0, 3}, {G - 1, 3}, {G, 3}, {2 * G - 1, 3}, {2 * G, 4}, {5 * G + 7, 7}};
  for (const Row& row : rows)
    EXPECT_EQ(cCmdBusBreakout::StubLength(row.width, G), row.length) << row.width;
}

TEST(BusBreakoutGeometry, TheChosenNetsAreTheMembersTheFilterHoldsInMemberOrder)
{
  // An empty filter means every member, not none.
  EXPECT_EQ(cCmdBusBreakout::ChooseNets(QStringLiteral("D[0..2],CLK"), {}),
            (QStringList{"D0", "D1", "D2", "CLK"}));
  // The filter names CLK first, yet D1 leads the result: the order comes from the bus name.
  EXPECT_EQ(cCmdBusBreakout::ChooseNets(QStringLiteral("D[0..2],CLK"), {"CLK", "D1"}), (QStringList{"D1", "CLK"}));
  // The filter is exact.
  EXPECT_EQ(cCmdBusBreakout::ChooseNets(QStringLiteral("D[0..2]"), {"d1"}), QStringList());
  // A bus name with an unclosed bracket does not parse and yields no nets, even with the empty
  // filter that otherwise takes all.
  EXPECT_EQ(cCmdBusBreakout::ChooseNets(QStringLiteral("D[0..2"), {}), QStringList());
}

// The fixture's sheet with the nets of the text, in a drawing of no window.
class tSheetWithNets
{
public:
  // A constructor cannot use the fatal assertions, so a failure here is only recorded and the
  // document may stay null; tests find that out through sheet().
  explicit tSheetWithNets(const QString& nets)
  {
    QString text = QString::fromUtf8(ReadFileBytes(BreakoutFixture()));
    // This depends on the fixture holding its empty net list in exactly this form, with one line
    // break between the tags. In any other form nothing is replaced and the sheet has none of the
    // row's nets.
    text.replace(QStringLiteral("<nets>\n</nets>"), QStringLiteral("<nets>\n%1</nets>").arg(nets));
    const QString path = folder.filePath(QStringLiteral("nets.sch"));
    EXPECT_TRUE(WriteFileBytes(path, text.toUtf8()));
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    EXPECT_TRUE(document);
  }
  oSheet* sheet()
  {
    // Each link is tested before the next is followed, so a document that failed to open gives a
    // null sheet rather than a crash.
    oDrawing* drawing = document ? document->GetDrawing() : nullptr;
    return drawing && drawing->GetSchematic() ? drawing->GetSchematic()->GetSheet(1) : nullptr;
  }

private:
  // Members are destroyed in reverse order, so the reference to the document goes before the
  // directory that holds its file is removed.
  QTemporaryDir folder;
  ManagedRef document;
};

QString Net(const QString& name, const QString& wires)
{
  // Passing both texts in one call fills the places in a single pass, so a percent sign and digit
  // inside the wires would not be taken for another place.
  return QStringLiteral("<net name=\"%1\" class=\"0\">\n<segment>\n%2</segment>\n</net>\n").arg(name, wires);
}

// Coordinates are in millimetres as the file stores them; one grid step is 2.54, so y 43.18 is 17
// steps.
QString NetWire(double x1, double y1, double x2, double y2)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.1524\" layer=\"91\"/>\n")
    .arg(x1)
    .arg(y1)
    .arg(x2)
    .arg(y2);
}

TEST_F(BusBreakoutSearch, TheSearchTakesTheFirstOffsetWhoseStubsMeetNoNet)
{
  struct Row {
    const char* what;
    QString nets;
    // The x of the first stub's bend in grid steps; 0 when nothing is found.
    int firstBendX;
  };
  // The click at (4 20) steps on the horizontal segment of D[0..7]; eight stubs.
  const QString blockMinus1 = Net(QStringLiteral("A"), NetWire(7.62, 43.18, 7.62, 48.26));
  // B covers x 6 from y 16 to 17 and so touches the far end (6 16) of the first stub at offset +2.
  // Net A covers x 3 from y 17 to 19 and touches the bend (3 19) at offset -1.
  const QString blockPlus2 = Net(QStringLiteral("B"), NetWire(15.24, 40.64, 15.24, 43.18));
  // Eight stubs at offset -2 have their bends at x 2 to 9, which takes in the columns of both A
  // and B, so the third row ends at +3 with the first bend at 4 + 3 = 7. Net C meets only the P0
  // at (4 20). Net E runs along y 16 from x -60 to 80, where all far ends lie.
  const Row rows[] = {
    {"nothing in the way", QString(), 3},
    {"-1 blocked at a bend", blockMinus1, 6},
    {"-1, +2 and -2 blocked", blockMinus1 + blockPlus2, 7},
    {"a net on the bus does not block", Net(QStringLiteral("C"), NetWire(10.16, 50.8, 10.16, 60.96)), 3},
    {"every end blocked", Net(QStringLiteral("E"), NetWire(-152.4, 40.64, 203.2, 40.64)), 0},
  };
  for (const Row& row : rows) {
    tSheetWithNets fixture(row.nets);
    ASSERT_NE(fixture.sheet(), nullptr) << row.what;
    tBreakoutRequest request;
    request.names = Nets(8);
    request.click = tPoint(4 * G, 20 * G);
    request.horizontal = true;
    request.grid = G;
    request.length = 3;
    tBreakoutStubs stubs;
    const bool found = cCmdBusBreakout::ComputeStubs(request, fixture.sheet(), stubs);
    EXPECT_EQ(found, row.firstBendX != 0) << row.what;
    // A failed search must hand back nothing, names included, or a caller could draw stubs at the
    // last offset tried.
    if (!found) {
      EXPECT_TRUE(stubs.IsEmpty()) << row.what;
      EXPECT_TRUE(stubs.names.isEmpty()) << row.what;
      continue;
    }
    // Eight stubs of three points; the check is fatal because the indexes below rely on it.
    ASSERT_EQ(stubs.stubPoints.size(), 24) << row.what;
    // Index 1 is the bend of the first stub, and 22 = 7 * 3 + 1 below is the bend of the eighth.
    EXPECT_EQ(Point(stubs.stubPoints[1]), QStringLiteral("(%1 19)").arg(row.firstBendX)) << row.what;
    // The stubs stay one step apart along the bus whatever the offset.
    EXPECT_EQ(Point(stubs.stubPoints[22]), QStringLiteral("(%1 19)").arg(row.firstBendX + 7)) << row.what;
  }
}

TEST_F(BusBreakoutSearch, NoNamesFindNoLocation)
{
  tSheetWithNets fixture{QString()};
  tBreakoutRequest request;
  request.click = tPoint(4 * G, 20 * G);
  request.grid = G;
  tBreakoutStubs stubs;
  // With no names there is no stub that could meet a net, so every offset would count as free; the
  // search has to refuse the request itself.
  EXPECT_FALSE(cCmdBusBreakout::ComputeStubs(request, fixture.sheet(), stubs));
  EXPECT_TRUE(stubs.IsEmpty());
}

// Drawn stubs of a horizontal bus at y 0 as the script leaves them: from P0 on the bus a
// diagonal first wire to the bend one step down and left, the labelled second wire
// three steps further down, the label two steps below the bend.
class tDrawnStubs
{
public:
  // Stub d runs from (d 0) over (d-1 -1) to (d-1 -4) with its label at (d-1 -3), which is the
  // result of offset -1 and length 3.
  explicit tDrawnStubs(int count)
  {
    bus.Set(-100 * G, 0, 100 * G, 0, 243840, 92, 0);
    for (int d = 0; d < count; ++d) {
      auto first = std::make_unique<oWire>();
      auto second = std::make_unique<oWire>();
      auto label = std::make_unique<oLabel>();
      first->Set(d * G, 0, (d - 1) * G, -G, 48768, 91, 0);
      second->Set((d - 1) * G, -G, (d - 1) * G, -4 * G, 48768, 91, 0);
      label->SetOrigin((d - 1) * G, -3 * G);
      // The stubs hold plain pointers, taken before the owners are moved into the vectors. Moving
      // a unique_ptr, or growing its vector, leaves the object where it is, so they stay valid as
      // long as this object lives.
      stubs.push_back({first.get(), second.get(), label.get(), 2});
      owned.push_back(std::move(first));
      owned.push_back(std::move(second));
      labels.push_back(std::move(label));
    }
  }
  // Reads wires and label through the stub's pointers, so it shows the current state. The test
  // that clears a label looks only at the other stub afterwards.
  QString Describe(int i) const
  {
    const tBreakoutStub& s = stubs[size_t(i)];
    return Point(s.first->OneEnd()) + QStringLiteral("-") + Point(s.first->OtherEnd()) + QStringLiteral(" ") +
           Point(s.second->OneEnd()) + QStringLiteral("-") + Point(s.second->OtherEnd()) + QStringLiteral(" label ") +
           Point(LabelPoint(s.label));
  }
  QStringList DescribeAll() const
  {
    QStringList all;
    for (int i = 0; i < int(stubs.size()); ++i)
      all << Describe(i);
    return all;
  }

  oWire bus;
  std::vector<tBreakoutStub> stubs;

private:
  std::vector<std::unique_ptr<oWire>> owned;
  std::vector<std::unique_ptr<oLabel>> labels;
};

TEST(BusBreakoutGeometry, AFlipNeedsThePointerMoreThanOneStepBeyondTheBus)
{
  struct Row {
    const char* what;
    bool side;
    tPoint pointer;
    bool flips;
  };
  // On the first side the pointer has to be above y G, on the second below -G. The limit itself
  // does not flip, which keeps a pointer near the bus from switching the stubs back and forth.
  const Row rows[] = {
    {"one step above", false, tPoint(0, G), false},
    {"one unit more", false, tPoint(0, G + 1), true},
    {"below, first side", false, tPoint(0, -5 * G), false},
    {"one step below, second side", true, tPoint(0, -G), false},
    {"one unit more, second side", true, tPoint(0, -G - 1), true},
    {"above, second side", true, tPoint(0, 5 * G), false},
  };
  for (const Row& row : rows) {
    tDrawnStubs drawn(2);
    const QStringList before = drawn.DescribeAll();
    bool side = row.side;
    EXPECT_EQ(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, true, side, G, row.pointer), row.flips) << row.what;
    // The side is passed by reference and changes only together with a flip; a refused call leaves
    // it for the next pointer move.
    EXPECT_EQ(side, row.flips ? !row.side : row.side) << row.what;
    if (!row.flips) {
      EXPECT_EQ(drawn.DescribeAll(), before) << row.what;
    }
  }
}

TEST(BusBreakoutGeometry, AFlipRunsTheConnectionToTheFarEndAndPutsTheLabelOneStepIn)
{
  tDrawnStubs drawn(2);
  bool side = false;
  ASSERT_TRUE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, true, side, G, tPoint(0, 2 * G)));
  // Only the first wire's free end moves, from the bend at y -1 to the far end at y -4. The second
  // wire keeps its place, and the label sits one step in from the new joint, at -3.
  EXPECT_EQ(drawn.DescribeAll(), (QStringList{"(0 0)-(-1 -4) (-1 -1)-(-1 -4) label (-1 -3)",
                                              "(1 0)-(0 -4) (0 -1)-(0 -4) label (0 -3)"}));
  // Back on the first side needs the pointer below the bus now.
  EXPECT_FALSE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, true, side, G, tPoint(0, 2 * G)));
  EXPECT_TRUE(side);
}

TEST(BusBreakoutGeometry, AFlipOfAVerticalBusLooksLeftFirstThenRight)
{
  tDrawnStubs drawn(1);
  // Only the bus is turned; the stub keeps its shape. The calls below share the side, so their
  // order matters: the flip at -G - 1 is what makes the right-hand limit apply to the two calls
  // after it.
  drawn.bus.Set(0, -100 * G, 0, 100 * G, 243840, 92, 0);
  bool side = false;
  EXPECT_FALSE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, false, side, G, tPoint(-G, 0)));
  EXPECT_FALSE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, false, side, G, tPoint(5 * G, 0)));
  EXPECT_TRUE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, false, side, G, tPoint(-G - 1, 0)));
  EXPECT_FALSE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, false, side, G, tPoint(G, 0)));
  EXPECT_TRUE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, false, side, G, tPoint(G + 1, 0)));
  EXPECT_FALSE(side);
}

TEST(BusBreakoutGeometry, AnIncompleteOrDegenerateStubRefusesTheWholeFlip)
{
  {
    // The first stub is complete and comes first, so this shows that all stubs are checked before
    // one is changed.
    tDrawnStubs drawn(2);
    const QStringList before = drawn.DescribeAll();
    drawn.stubs[1].label = nullptr;
    bool side = false;
    EXPECT_FALSE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, true, side, G, tPoint(0, 2 * G)));
    EXPECT_FALSE(side);
    EXPECT_EQ(drawn.Describe(0), before[0]) << "the complete stub is untouched";
  }
  {
    // The labelled wire runs back to the connection's start: the far end is where the
    // connection begins.
    tDrawnStubs drawn(2);
    // The second stub's connection starts at (1 0), and its labelled wire now ends there too.
    // Running the connection to that far end would leave a wire of no length.
    drawn.stubs[1].second->Set(0, -G, G, 0, 48768, 91, 0);
    const QStringList before = drawn.DescribeAll();
    bool side = false;
    EXPECT_FALSE(cCmdBusBreakout::FlipStubs(drawn.stubs, drawn.bus, true, side, G, tPoint(0, 2 * G)));
    EXPECT_FALSE(side);
    EXPECT_EQ(drawn.DescribeAll(), before);
  }
}

TEST(BusBreakoutGeometry, ReversingExchangesStubsFromBothEndsAndLeavesTheMiddleOne)
{
  for (int count : {1, 2, 3, 4}) {
    tDrawnStubs drawn(count);
    const QStringList before = drawn.DescribeAll();
    // Half the count, rounded down, gives the pairs: three stubs exchange 0 with 2 and leave 1,
    // four exchange 0 with 3 and 1 with 2, and a single stub has no pair.
    for (int i = 0; i < count / 2; ++i)
      cCmdBusBreakout::SwapStubs(drawn.stubs[size_t(i)], drawn.stubs[size_t(count - 1 - i)]);
    QStringList reversed = before;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(drawn.DescribeAll(), reversed) << count;
  }
}

} // namespace BreakoutTest

/*
 * Checks polygons in signals, on the board and in symbols and sheets: reading and writing their
 * XML, the closed ring of edges, layer and property changes with undo, corner deletion, merging of
 * straight edges and drawing. Most tests read a polygon from text and examine it through Edges,
 * Corners and IsClosedRing. Tests that undo use tPolygonBoard, whose Read adds the polygon as an
 * undo step of its own, so each Read counts when undo steps are taken back. Much of the expected
 * outcome depends on whether the polygon lies in a signal. Coordinates count 320000 to one XML
 * unit, and curves 1000000 to one degree.
 */
#include "UI/Inspector/PropertySet.h"
#include "file_contents.h"
#include "model/drawfile.h"
#include "model/o_polygo.h"
#include "model/properties.h"

#include "recording_device.h"
#include "signal_board.h"
#include "test_objects.h"

#include <memory>

using SignalBoard = SignalBoardTest::SignalBoardFixture;

namespace PolygonTest {

// The polygon is null when the reader refused the tag, and error then holds the reason. Warnings
// go with a polygon that was read all the same.
struct tPolygonRead {
  QStringList warnings;
  QString error;
  oPolygon* polygon = nullptr;
};

// The reader has to stand on the polygon's start tag before ReadXmlPolygon is called. On success
// the polygon is already a child of the owner, which is why Read can take it out again.
tPolygonRead ReadPolygon(const QString& xml, oAny* owner)
{
  cXmlReadContext reader(xml);
  reader.readNextStartElement();
  tPolygonRead result;
  result.polygon = ReadXmlPolygon(reader, owner);
  result.warnings = reader.GetWarnings();
  result.error = reader.hasError() ? reader.errorString() : QString();
  return result;
}

std::vector<oWire*> Edges(const oPolygon* polygon)
{
  std::vector<oWire*> wires;
  // The iterator wants a list that is not const, hence the cast; nothing is changed here. The
  // children are the edges in ring order, and a spline comes through ToWire as well, which the
  // spline tests count on.
  for (cObjectListIterator it(const_cast<cObjectList&>(polygon->GetChildren())); oAny* child = it.Current(); it.Next())
    wires.push_back(child->ToWire());
  return wires;
}

// An edge stands for the corner it starts from, so there are as many corners as edges and the
// closing point is not repeated.
std::vector<tPoint> Corners(const oPolygon* polygon)
{
  std::vector<tPoint> corners;
  for (const oWire* wire : Edges(polygon))
    corners.push_back(wire->OneEnd());
  return corners;
}

// Every edge ends where the next begins.
bool IsClosedRing(const oPolygon* polygon)
{
  const std::vector<oWire*> wires = Edges(polygon);
  // The remainder leads from the last edge back to the first: with four edges, i = 3 is compared
  // with (3 + 1) % 4 = 0. An outline without edges skips the loop and does not count as closed.
  for (std::size_t i = 0; i < wires.size(); ++i)
    if (wires[i]->OtherEnd() != wires[(i + 1) % wires.size()]->OneEnd())
      return false;
  return !wires.empty();
}

// A board drawing in a window with one signal, for polygons of both kinds.
struct tPolygonBoard : SignalBoard {
  // Read in place, then added again through the drawing, so that undo knows it.
  oPolygon* Read(const QString& xml, oAny* owner)
  {
    const tPolygonRead read = ReadPolygon(xml, owner);
    // ADD_FAILURE reports the error without ending the test, so a caller has to check the returned
    // pointer itself.
    if (!read.polygon) {
      ADD_FAILURE() << read.error.toStdString();
      return nullptr;
    }
    // The reader put the polygon into its owner outside any undo step. Taking it out and adding it
    // within a step makes the reading something that Undo can take back, as the locking test does.
    owner->Take(read.polygon);
    drawing.BeginUndoStep(QStringLiteral("read"));
    owner->Add(read.polygon);
    drawing.EndUndoStep();
    return read.polygon;
  }
};

// A square of 10 by 10 with the layer left open, to be filled in by arg. Read in, its sides are
// 3200000 long and its width is 32000.
const char* const Square = "<polygon width=\"0.1\" layer=\"%1\">\n"
                           "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"10\" y=\"0\"/>\n"
                           "<vertex x=\"10\" y=\"10\"/>\n<vertex x=\"0\" y=\"10\"/>\n</polygon>\n";

} // namespace PolygonTest

using namespace PolygonTest;

// In a signal, rank 1, thermals, no orphans and isolate 0 are defaults and vanish on writing.
// Outside a signal even rank 3 and isolate 1 are left out. Where the text is expected back
// unchanged, its attributes already stand in the order the writer uses.
TEST_F(SignalBoard, PolygonWritesTheAttributesThatDifferFromTheDefaults)
{
  oBoard* board = drawing.GetBoard();
  const struct {
    const char* text;
    bool inSignal;
    const char* written; // null: the text itself
  } cases[] = {
      {"<polygon width=\"0.2\" layer=\"21\">\n<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\"/>\n"
       "<vertex x=\"1\" y=\"1\" curve=\"-90\"/>\n</polygon>\n",
       false, nullptr},
      {"<polygon width=\"0.2\" layer=\"1\" rank=\"1\" thermals=\"yes\" orphans=\"no\" isolate=\"0\">\n"
       "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\"/>\n<vertex x=\"1\" y=\"1\"/>\n</polygon>\n",
       true,
       "<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\"/>\n"
       "<vertex x=\"1\" y=\"1\"/>\n</polygon>\n"},
      {"<polygon width=\"0.2\" layer=\"1\" spacing=\"2\" pour=\"hatch\" isolate=\"0.5\" orphans=\"yes\" "
       "thermals=\"no\" rank=\"3\" locked=\"yes\">\n"
       "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\" curve=\"12.5\"/>\n<vertex x=\"1\" y=\"1\"/>\n</polygon>\n",
       true, nullptr},
      {"<polygon width=\"0.2\" layer=\"21\" rank=\"3\" isolate=\"1\">\n<vertex x=\"0\" y=\"0\"/>\n"
       "<vertex x=\"1\" y=\"0\"/>\n<vertex x=\"1\" y=\"1\"/>\n</polygon>\n",
       false,
       "<polygon width=\"0.2\" layer=\"21\">\n<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\"/>\n"
       "<vertex x=\"1\" y=\"1\"/>\n</polygon>\n"},
  };
  for (const auto& c : cases) {
    const QString text = QLatin1String(c.text);
    // The cast gives both branches of the choice the common type oAny*; a signal and a board have
    // no other conversion between them here.
    const tPolygonRead read = ReadPolygon(text, c.inSignal ? static_cast<oAny*>(signal) : board);
    ASSERT_TRUE(read.polygon) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(IsClosedRing(read.polygon)) << c.text;
    EXPECT_EQ(TestObjects::WrittenXml(*read.polygon), c.written ? QLatin1String(c.written) : text);
    // The edges carry a mark of their own for lying in a signal: their style is CutoutStyle there
    // and 0 on the board.
    for (const oWire* wire : Edges(read.polygon))
      EXPECT_EQ(wire->style, c.inSignal ? WireKinds::CutoutStyle : 0) << c.text;
  }
  // Coming back as the same text could also hide a value kept in the wrong field, so the members
  // are looked at directly.
  const tPolygonRead rank3 = ReadPolygon(QLatin1String(cases[2].text), signal);
  EXPECT_EQ(rank3.polygon->rank, 3);
  EXPECT_EQ(rank3.polygon->pour, ppHatch);
  EXPECT_TRUE(rank3.polygon->locked);
}

// Each case gives the text, the owner and what has to come out of it. Whole turns are taken off a
// curve and its sign is kept: 370 becomes 10, -725.5 + 720 leaves -5.5, and 1e12 less 2777777777
// turns leaves 280. A rank of 0 or 7 in a signal is replaced by 1 with a warning, while on the
// board it becomes 0 without one. A cutout on layer 21 silently turns solid.
TEST_F(SignalBoard, PolygonReaderTable)
{
  oBoard* board = drawing.GetBoard();
  const struct {
    const char* title;
    const char* text;
    bool inSignal;
    std::vector<tPoint> corners;
    std::vector<int32_t> curves;
    int pour;
    int rank;
    QStringList warnings;
  } cases[] = {
      {"a cutout off the signal layers is solid", "<polygon width=\"0\" layer=\"21\" pour=\"cutout\">"
       "<vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/></polygon>",
       false, {{0, 0}, {320000, 0}, {0, 320000}}, {0, 0, 0}, ppSolid, 0, {}},
      {"a repeated first vertex gives no wire", "<polygon width=\"0\" layer=\"1\">"
       "<vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/><vertex x=\"0\" y=\"0\"/></polygon>",
       true, {{0, 0}, {320000, 0}, {0, 320000}}, {0, 0, 0}, ppSolid, 1, {}},
      {"a repeated vertex takes the second curve", "<polygon width=\"0\" layer=\"1\">"
       "<vertex x=\"0\" y=\"0\" curve=\"10\"/><vertex x=\"0\" y=\"0\" curve=\"20\"/><vertex x=\"1\" y=\"0\"/>"
       "<vertex x=\"0\" y=\"1\"/></polygon>",
       true, {{0, 0}, {320000, 0}, {0, 320000}}, {20000000, 0, 0}, ppSolid, 1, {}},
      {"whole turns come off a curve", "<polygon width=\"0\" layer=\"1\">"
       "<vertex x=\"0\" y=\"0\" curve=\"370\"/><vertex x=\"1\" y=\"0\" curve=\"1e12\"/>"
       "<vertex x=\"0\" y=\"1\" curve=\"-725.5\"/></polygon>",
       true, {{0, 0}, {320000, 0}, {0, 320000}}, {10000000, 280000000, -5500000}, ppSolid, 1, {}},
      {"a curve that is no number is 0", "<polygon width=\"0\" layer=\"1\">"
       "<vertex x=\"0\" y=\"0\" curve=\"inf\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/></polygon>",
       true, {{0, 0}, {320000, 0}, {0, 320000}}, {0, 0, 0}, ppSolid, 1,
       {QStringLiteral("line 1: invalid value 'inf' for attribute 'curve' in tag <vertex>")}},
      {"rank 0 in a signal", "<polygon width=\"0\" layer=\"1\" rank=\"0\">"
       "<vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/></polygon>",
       true, {{0, 0}, {320000, 0}, {0, 320000}}, {0, 0, 0}, ppSolid, 1,
       {QStringLiteral("line 1: invalid value '0' for attribute 'rank' in tag <polygon>")}},
      {"rank 7 in a signal", "<polygon width=\"0\" layer=\"1\" rank=\"7\">"
       "<vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/></polygon>",
       true, {{0, 0}, {320000, 0}, {0, 320000}}, {0, 0, 0}, ppSolid, 1,
       {QStringLiteral("line 1: invalid value '7' for attribute 'rank' in tag <polygon>")}},
      {"rank 7 on the board", "<polygon width=\"0\" layer=\"1\" rank=\"7\" pour=\"cutout\">"
       "<vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/></polygon>",
       false, {{0, 0}, {320000, 0}, {0, 320000}}, {0, 0, 0}, ppCutout, 0, {}},
      {"other children and attributes", "<polygon width=\"0\" layer=\"1\" colour=\"red\">"
       "<vertex x=\"0\" y=\"0\" z=\"1\"/><hole/><vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/></polygon>",
       true, {{0, 0}, {320000, 0}, {0, 320000}}, {0, 0, 0}, ppSolid, 1,
       {QStringLiteral("line 1: unknown attribute 'colour' in tag <polygon>"),
        QStringLiteral("line 1: unknown attribute 'z' in tag <vertex>"),
        QStringLiteral("line 1: skipped unexpected tag <hole>")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const tPolygonRead read = ReadPolygon(QLatin1String(c.text), c.inSignal ? static_cast<oAny*>(signal) : board);
    ASSERT_TRUE(read.polygon) << read.error.toStdString();
    // The whole list is compared, so the order of the warnings matters as well as their number:
    // those for the polygon's own attributes come before those for its vertices and children.
    EXPECT_EQ(read.warnings, c.warnings);
    EXPECT_EQ(Corners(read.polygon), c.corners);
    std::vector<int32_t> curves;
    for (const oWire* wire : Edges(read.polygon))
      curves.push_back(wire->curve);
    EXPECT_EQ(curves, c.curves);
    // Corners alone show only where edges start. This also proves that the last edge was led back
    // to the first corner when a repeated vertex lost its wire.
    EXPECT_TRUE(IsClosedRing(read.polygon));
    EXPECT_EQ(read.polygon->pour, c.pour);
    EXPECT_EQ(read.polygon->rank, c.rank);
  }
}

TEST_F(SignalBoard, ARepeatedFirstVertexLeavesNoGroupActionBehind)
{
  // Every vertex's wire joins the polygon's groups at the end of the file; the wire of
  // the repeated first vertex goes at once, and its action with it.
  const tPolygonRead read = ReadPolygon(
      QStringLiteral("<polygon width=\"0\" layer=\"1\" grouprefs=\"A\"><vertex x=\"0\" y=\"0\"/>"
                     "<vertex x=\"1\" y=\"0\"/><vertex x=\"0\" y=\"1\"/><vertex x=\"0\" y=\"0\"/></polygon>"),
      signal);
  ASSERT_TRUE(read.polygon) << read.error.toStdString();
  const std::vector<oWire*> edges = Edges(read.polygon);
  // Four vertices, but the last repeats the first and adds no edge, so three remain.
  ASSERT_EQ(edges.size(), 3u);
  std::vector<const oAny*> subjects;
  // An action that was called off may still have its entry in the list with an empty run, so only
  // entries that can still run are collected.
  for (const oDrawing::cPostLoadAction& action : drawing.GetPostLoadActions())
    if (action.run)
      subjects.push_back(action.subject);
  // The order has to match as well: the actions stand in the order of the edges, one for each.
  EXPECT_EQ(subjects, (std::vector<const oAny*>(edges.begin(), edges.end())));
  // Running what is left makes sure that no remaining action reaches for the wire that was
  // removed.
  drawing.RunPostLoadActions();
}

// Two things are fatal where other bad input only warns: a polygon without any vertex, and one
// without a layer, even if its vertices are fine.
TEST_F(SignalBoard, PolygonReaderErrorsRefuseThePolygon)
{
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"<polygon width=\"0\" layer=\"1\"></polygon>", "missing attribute 'vertex' in tag <polygon>"},
      {"<polygon width=\"0\"><vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/></polygon>",
       "invalid/missing attribute 'layer' in tag <polygon>"},
  };
  for (const auto& c : cases) {
    const int before = signal->GetChildren().Count();
    const tPolygonRead read = ReadPolygon(QLatin1String(c.text), signal);
    EXPECT_EQ(read.polygon, nullptr);
    EXPECT_EQ(read.error, QLatin1String(c.error));
    // A refused polygon must not stay behind in its owner, so the number of children is the same
    // as before.
    EXPECT_EQ(signal->GetChildren().Count(), before);
  }
}

// Two edges run from 0 to 1000 and back, and their curves decide whether they enclose anything. 90
// and -90 degrees go back along the same arc, and 0 and 0 along the same line, so both are empty.
// Twice 180 makes a full circle, and 90 with a straight way back cuts off a piece of one.
TEST(Polygon, DegenerateOutlines)
{
  const struct {
    int32_t firstCurve, secondCurve;
    bool degenerate;
  } cases[] = {{90000000, -90000000, true}, {0, 0, true}, {180000000, 180000000, false}, {90000000, 0, false}};
  for (const auto& c : cases) {
    oPolygon polygon;
    for (const auto& [curve, from, to] :
         {std::tuple<int32_t, int32_t, int32_t>{c.firstCurve, 0, 1000}, {c.secondCurve, 1000, 0}}) {
      // The edges are built by hand and inserted in ring order, the second starting where the
      // first ends. Setting the curve comes after Set, on the finished end points.
      auto* wire = new oWire(&polygon);
      wire->Set(from, 0, to, 0, 0, 1, 0);
      wire->curve = curve;
      polygon.Insert(wire);
    }
    EXPECT_EQ(polygon.Empty(), c.degenerate) << c.firstCurve << " " << c.secondCurve;
  }
  // A polygon without edges counts as empty too.
  oPolygon none;
  EXPECT_TRUE(none.Empty());
}

// Which layer a polygon is on decides who owns it. Layer 21 is no signal layer, so the polygon
// moves to the board; layer 16 is one, so it moves into a signal again. Rank and edge style have
// to follow each time.
TEST_F(tPolygonBoard, LayerChangesMoveThePolygonBetweenSignalAndBoard)
{
  oBoard* board = drawing.GetBoard();
  oPolygon* polygon = Read(QString::fromLatin1(Square).arg(1), signal);
  ASSERT_TRUE(polygon);
  polygon->rank = 3;
  drawing.BeginUndoStep(QStringLiteral("layer"));
  polygon->ChangeLayer(21);
  drawing.EndUndoStep();
  EXPECT_EQ(polygon->Parent(), board);
  EXPECT_EQ(polygon->rank, 1) << "left the signal with rank 1";
  for (const oWire* wire : Edges(polygon)) {
    EXPECT_EQ(wire->layer, 21);
    EXPECT_EQ(wire->style, 0);
  }

  // Set directly to the value a plain polygon has, so that the next change has to raise it to 1,
  // the lowest rank a signal allows.
  polygon->rank = 0;
  drawing.BeginUndoStep(QStringLiteral("layer"));
  polygon->ChangeLayer(16);
  drawing.EndUndoStep();
  oSignal* created = polygon->Parent()->ToSignal();
  ASSERT_TRUE(created);
  // The way back does not lead to the former signal: a new one is made, with a generated name
  // starting with S$ and this polygon as its single child.
  EXPECT_NE(created, signal);
  EXPECT_TRUE(created->GetName().startsWith(QLatin1String("S$"))) << created->GetName().toStdString();
  EXPECT_EQ(created->GetChildren().Count(), 1);
  EXPECT_EQ(polygon->rank, 1);
  for (const oWire* wire : Edges(polygon)) {
    EXPECT_EQ(wire->layer, 16);
    EXPECT_EQ(wire->style, WireKinds::CutoutStyle);
  }

  // One undo takes back one layer change as a whole, the owner together with the layer. The second
  // returns the polygon to its first signal, and its edges get the signal's style again.
  Log().Undo(false);
  EXPECT_EQ(polygon->Parent(), board);
  EXPECT_EQ(polygon->layer, 21);
  Log().Undo(false);
  EXPECT_EQ(polygon->Parent(), signal);
  EXPECT_EQ(polygon->layer, 1);
  EXPECT_EQ(Edges(polygon)[0]->style, WireKinds::CutoutStyle);
}

// Records a pour's fill as one call instead of its strokes.
class tPourRecorder : public TestObjects::tRecordingDevice {
public:
  // Kind and layer are enough for Kinds to report Polygon@1. The other fields of the call keep
  // their defaults.
  void Polygon(const cContour*, int, int, uint16_t layer, int) override
  {
    TestObjects::tDrawCall call;
    call.kind = QStringLiteral("Polygon");
    call.layer = layer;
    calls.push_back(call);
  }
};

TEST_F(tPolygonBoard, OffTheScreenAPourIsItsCalculatedCopperAlone)
{
  // None means that no calculated data was ever set, Empty that the calculation left no copper,
  // and Filled that there is a contour to draw. Draw has to tell the first two from a fill, and
  // off the screen neither may give any copper.
  enum eFill { None, Empty, Filled };
  enum eDrawn { Nothing, Outline, Fill };
  const struct {
    const char* what;
    int mode;
    eFill fill;
    bool cutout;
    eDrawn drawn;
  } cases[] = {
      // The screen shows where copper will go, or went.
      {"screen, never calculated", 0, None, false, Outline},
      {"screen, left empty", 0, Empty, false, Outline},
      {"screen, filled", 0, Filled, false, Fill},
      {"screen, cutout", 0, None, true, Outline},
      // A file gets copper only where the calculation left some: never the outline as a
      // ring, never the outline's whole area for a pour that failed.
      {"file, never calculated", 3, None, false, Nothing},
      {"file, left empty", 3, Empty, false, Nothing},
      {"file, filled", 3, Filled, false, Fill},
      {"file, cutout", 3, None, true, Nothing},
      {"printer, left empty", 2, Empty, false, Nothing},
  };
  for (const auto& c : cases) {
    // Each round reads another square into the same signal. The earlier ones stay there, but only
    // the new polygon is drawn, so they do not disturb the recording.
    oPolygon* polygon = Read(QString::fromLatin1(Square).arg(1), signal);
    ASSERT_TRUE(polygon);
    if (c.cutout)
      polygon->pour = ppCutout;
    // NewContour(0) stands for a calculation that left nothing, while the polygon's own contour
    // serves as a fill. The release hands that contour over to the polygon, since the smart
    // pointer would otherwise delete it at the end of the statement.
    if (c.fill == Empty)
      polygon->SetCalculatedData(NewContour(0));
    else if (c.fill == Filled)
      polygon->SetCalculatedData(polygon->GetContour(nullptr).release());
    tPourRecorder device;
    device.mode = c.mode;
    polygon->Draw(device, &drawing.GetSettings(), IdentityTransformation);
    QStringList kinds = device.Kinds();
    // An outline is drawn with several lines, and only the kind is of interest, so repeats are
    // dropped. For a fill, the number of calls is checked separately further down.
    kinds.removeDuplicates();
    const QStringList expected = c.drawn == Nothing ? QStringList()
                                 : c.drawn == Outline ? QStringList{QStringLiteral("Line@1")}
                                                      : QStringList{QStringLiteral("Polygon@1")};
    EXPECT_EQ(kinds, expected) << c.what;
    if (c.drawn == Fill)
      EXPECT_EQ(device.calls.size(), 1u) << c.what;
    // Drops the calculated data before the next round.
    polygon->SetCalculatedData(nullptr);
  }
}

// The same changes go to a polygon in a signal and to one on layer 21 of the board. What does not
// suit the second is ignored without failing, so the loop can treat both alike.
TEST_F(tPolygonBoard, PolygonPropertyChangesFollowTheirGuards)
{
  oPolygon* inSignal = Read(QString::fromLatin1(Square).arg(1), signal);
  oPolygon* plain = Read(QString::fromLatin1(Square).arg(21), drawing.GetBoard());
  ASSERT_TRUE(inSignal && plain);
  drawing.BeginUndoStep(QStringLiteral("change"));
  for (oPolygon* polygon : {inSignal, plain}) {
    polygon->ChangeRank(4);
    polygon->ChangeThermals(false);
    polygon->ChangeOrphans(true);
    polygon->ChangePour(ppCutout);
    polygon->ChangeSpacing(640000);
    polygon->ChangeIsolate(3200);
    polygon->ChangeWidth(6400);
  }
  drawing.EndUndoStep();
  EXPECT_EQ(inSignal->rank, 4);
  EXPECT_FALSE(inSignal->thermals);
  EXPECT_TRUE(inSignal->orphans);
  EXPECT_EQ(inSignal->pour, ppCutout);
  EXPECT_EQ(plain->rank, 0) << "rank, thermals and orphans need a signal";
  EXPECT_TRUE(plain->thermals);
  EXPECT_FALSE(plain->orphans);
  EXPECT_EQ(plain->pour, ppSolid) << "a cutout needs a signal layer";
  // CanChangeProperty and ChangeSpacing differ on purpose of this check: spacing is not offered
  // for a solid pour, yet a direct call still stores it.
  EXPECT_EQ(plain->spacing, 640000) << "spacing applies whatever the pour";
  EXPECT_FALSE(plain->CanChangeProperty(pkSpacing));
  EXPECT_EQ(plain->isolate, 3200);
  // The width belongs to the polygon and to each edge, and both have to change together; after the
  // undo further down, both are back at 32000.
  for (const oWire* wire : Edges(plain))
    EXPECT_EQ(wire->width, 6400);

  PrimitiveAttributeValues record;
  inSignal->GetProperties(record);
  EXPECT_FALSE(record.Has(pkSpacing)) << "a cutout has no spacing";
  EXPECT_TRUE(record.Has(pkName)) << "the signal's kinds come first";
  PrimitiveAttributeValues plainRecord;
  plain->GetProperties(plainRecord);
  // The set of kinds is compared as a whole, so an extra one would fail as well. Rank, isolate,
  // thermals and orphans are absent for a polygon outside a signal, and BSEND ends the list.
  EXPECT_EQ(plainRecord.present, (cLayerSet{pkLayer, pkWidth, pkSpacing, pkPour, pkLocked, cLayerSet::BSEND}));

  // Both polygons were changed within one step, so a single undo restores them both. The reads
  // before it remain done.
  Log().Undo(false);
  EXPECT_EQ(inSignal->rank, 1);
  EXPECT_EQ(plain->width, 32000);
  EXPECT_EQ(Edges(plain)[0]->width, 32000);
}

TEST_F(tPolygonBoard, LockingAPolygonIsOneUndoStep)
{
  oPolygon* polygon = Read(QString::fromLatin1(Square).arg(1), signal);
  ASSERT_TRUE(polygon);
  drawing.BeginUndoStep(QStringLiteral("lock"));
  EXPECT_TRUE(polygon->SetLocked(true));
  // Locking what is already locked succeeds again. Both calls lie in one step, so one undo is
  // enough to unlock.
  EXPECT_TRUE(polygon->SetLocked(true));
  drawing.EndUndoStep();
  EXPECT_TRUE(polygon->IsLocked());
  EXPECT_TRUE(Edges(polygon)[0]->IsLocked()) << "the edges follow their polygon";
  // While locked, the polygon refuses a new width.
  EXPECT_FALSE(polygon->CanChangeProperty(pkWidth));
  Log().Undo(false);
  EXPECT_FALSE(polygon->IsLocked());
  // If the lock had left a second step behind, this undo would take that back and the polygon
  // would still be in its signal.
  Log().Undo(false);
  EXPECT_FALSE(signal->HasChild(polygon)) << "the step before was the reading";
}

// Deleting an edge takes away a corner instead, so that the ring stays closed. The point given
// picks the corner, and without a point an unmarked edge is left alone with the result -1.
TEST_F(tPolygonBoard, DeletingAnEdgeRemovesTheNearestCorner)
{
  oPolygon* square = Read(QString::fromLatin1(Square).arg(21), drawing.GetBoard());
  ASSERT_TRUE(square);
  oWire* bottom = Edges(square)[0];
  EXPECT_EQ(square->DeleteChild(bottom, nullptr, false), -1) << "an unmarked edge without a point";
  drawing.BeginUndoStep(QStringLiteral("delete"));
  // Close to the bottom edge's end at (3200000, 0) and far from its start at (0, 0), so the second
  // corner has to go.
  const tPoint nearSecond(3000000, 10);
  EXPECT_EQ(square->DeleteChild(bottom, &nearSecond, false), 1);
  drawing.EndUndoStep();
  EXPECT_EQ(Corners(square), (std::vector<tPoint>{{0, 0}, {3200000, 3200000}, {0, 3200000}}));
  EXPECT_TRUE(IsClosedRing(square));
  // The bottom edge survives and takes over the end of the edge after the corner. It now runs from
  // (0, 0) straight to (3200000, 3200000), which leaves a triangle.
  EXPECT_EQ(bottom->OtherEnd(), tPoint(3200000, 3200000)) << "the edge before the corner reaches past it";
  Log().Undo(false);
  EXPECT_EQ(Corners(square).size(), 4u);
  EXPECT_TRUE(IsClosedRing(square));

  // A triangle less a corner is two edges between the same corners: it goes as well.
  drawing.BeginUndoStep(QStringLiteral("delete"));
  // The edge used next runs from (3200000, 0) to (3200000, 3200000). Seen from (10, 10) its start
  // is nearer, so the same corner goes as before and the square becomes a triangle again.
  const tPoint nearFirst(10, 10);
  square->DeleteChild(Edges(square)[1], &nearFirst, false);
  drawing.EndUndoStep();
  EXPECT_EQ(square->Parent(), drawing.GetBoard());
  drawing.BeginUndoStep(QStringLiteral("delete"));
  square->DeleteChild(Edges(square)[0], &nearFirst, false);
  drawing.EndUndoStep();
  // The parent pointer alone therefore does not tell whether a polygon is still on the board;
  // HasChild does. Undo puts it back with the three corners it had before the last deletion.
  EXPECT_EQ(square->Parent(), drawing.GetBoard()) << "the polygon keeps its owner link while the undo log holds it";
  EXPECT_FALSE(drawing.GetBoard()->HasChild(square));
  Log().Undo(false);
  EXPECT_TRUE(drawing.GetBoard()->HasChild(square));
  EXPECT_EQ(Corners(square).size(), 3u);
}

// Six vertices lie on a triangle: (5, 0) in the middle of the bottom, (10, 5) in the middle of the
// right side and (5, 5) on the diagonal. The last is the start of the closing edge, so merging
// also has to work where the edge list wraps round to its beginning.
TEST_F(tPolygonBoard, OptimizingMergesStraightContinuations)
{
  oPolygon* polygon = Read(QStringLiteral("<polygon width=\"0\" layer=\"21\">"
                                                "<vertex x=\"0\" y=\"0\"/><vertex x=\"5\" y=\"0\"/>"
                                                "<vertex x=\"10\" y=\"0\"/><vertex x=\"10\" y=\"5\"/>"
                                                "<vertex x=\"10\" y=\"10\"/><vertex x=\"5\" y=\"5\"/></polygon>"),
                                 drawing.GetBoard());
  ASSERT_TRUE(polygon);
  drawing.BeginUndoStep(QStringLiteral("optimize"));
  polygon->Optimize(cLayerSet());
  drawing.EndUndoStep();
  EXPECT_EQ(Corners(polygon), (std::vector<tPoint>{{0, 0}, {3200000, 0}, {3200000, 3200000}}))
      << "the middle points of both straight sides and of the diagonal go";
  // The merged edges have to reach the next remaining corner, not just lose their middle points.
  EXPECT_TRUE(IsClosedRing(polygon));
}

// Adds a polygon to a schematic file as text, loads the whole drawing and expects the very same
// text on writing. The polygon has to stand where the writer puts it, here right after the sheet's
// wire.
TEST(PolygonFiles, ASheetsPlainPolygonRoundTripsInASchematic)
{
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/two_sheets.sch")));
  const QString wire = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"10.16\" y2=\"0\" width=\"0.1524\" layer=\"94\"/>\n");
  // Without this check a missing wire would turn the replacement into nothing, and the test would
  // pass without a polygon.
  ASSERT_TRUE(text.contains(wire));
  text.replace(wire, wire + QStringLiteral("<polygon width=\"0.254\" layer=\"94\" pour=\"hatch\">\n"
                                           "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"2.54\" y=\"0\" curve=\"-90\"/>\n"
                                           "<vertex x=\"2.54\" y=\"2.54\"/>\n</polygon>\n"));
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("t.sch"), text, &report));
  ASSERT_TRUE(drawing) << report.toStdString();
  // The report has to be empty as well: a drawing can load and still have something to report.
  EXPECT_EQ(report, QString());
  EXPECT_EQ(drawing->WriteString(), text);
}

// The same round trip for a polygon in a symbol, with a curve that is not a whole number of
// degrees.
TEST(PolygonFiles, ASymbolsPolygonRoundTripsInALibrary)
{
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/footprints.lbr")));
  const QString symbols = QStringLiteral("<symbols>\n</symbols>\n");
  // The library has to bring an empty symbol list, since the replacement puts a list with one
  // symbol in its place.
  ASSERT_TRUE(text.contains(symbols));
  text.replace(symbols, QStringLiteral("<symbols>\n<symbol name=\"ARROW\">\n<polygon width=\"0.254\" layer=\"94\">\n"
                                       "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"5.08\" y=\"0\" curve=\"45.5\"/>\n"
                                       "<vertex x=\"2.54\" y=\"2.54\"/>\n</polygon>\n</symbol>\n</symbols>\n"));
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("t.lbr"), text, &report));
  ASSERT_TRUE(drawing) << report.toStdString();
  EXPECT_EQ(report, QString());
  EXPECT_EQ(drawing->WriteString().toStdString(), text.toStdString());
}

// Four vertices numbered 1 to 4 by splinepnt form one edge. A plain vertex then repeats the
// position of the fourth, because the next wire starts there; without it the spline's end would
// not be a corner of its own.
TEST_F(SignalBoard, SplineEdgesRoundTripWhereverTheyStand)
{
  oBoard* board = drawing.GetBoard();
  const char* const texts[] = {
      // A spline between two wires, then one that closes the ring.
      "<polygon width=\"0.2\" layer=\"20\">\n<vertex x=\"0\" y=\"0\"/>\n"
      "<vertex x=\"10\" y=\"0\" splinepnt=\"1\"/>\n<vertex x=\"12\" y=\"3\" splinepnt=\"2\"/>\n"
      "<vertex x=\"12\" y=\"7\" splinepnt=\"3\"/>\n<vertex x=\"10\" y=\"10\" splinepnt=\"4\"/>\n"
      "<vertex x=\"10\" y=\"10\"/>\n</polygon>\n",
      // The spline first.
      "<polygon width=\"0.2\" layer=\"20\">\n"
      "<vertex x=\"0\" y=\"0\" splinepnt=\"1\"/>\n<vertex x=\"3\" y=\"-2\" splinepnt=\"2\"/>\n"
      "<vertex x=\"7\" y=\"-2\" splinepnt=\"3\"/>\n<vertex x=\"10\" y=\"0\" splinepnt=\"4\"/>\n"
      "<vertex x=\"10\" y=\"0\"/>\n<vertex x=\"5\" y=\"8\"/>\n</polygon>\n",
  };
  for (const char* text : texts) {
    const tPolygonRead read = ReadPolygon(QLatin1String(text), board);
    ASSERT_TRUE(read.polygon) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join('\n').toStdString();
    EXPECT_TRUE(IsClosedRing(read.polygon)) << text;
    int splines = 0;
    // Counting the splines shows that the four points became a single edge instead of several
    // straight ones, which could also form a closed ring.
    for (const oWire* edge : Edges(read.polygon))
      splines += edge->ToSpline() ? 1 : 0;
    EXPECT_EQ(splines, 1) << text;
    EXPECT_FALSE(read.polygon->Empty());
    EXPECT_EQ(TestObjects::WrittenXml(*read.polygon), QLatin1String(text));
  }
}

// A spline whose points are cut short or come out of turn has points the file does not
// give: it is left out with a warning, and what is written reads back as it was written.
TEST_F(SignalBoard, SplinesWithoutTheirFourPointsAreLeftOut)
{
  oBoard* board = drawing.GetBoard();
  struct tCase {
    const char* what;
    const char* vertices;
    int splinesLeftOut;
    int splinesKept;
  } const cases[] = {
      {"a first point again", "<vertex x=\"30\" y=\"20\" splinepnt=\"1\"/>\n<vertex x=\"32\" y=\"24\" splinepnt=\"1\"/>\n"
                              "<vertex x=\"36\" y=\"24\" splinepnt=\"3\"/>\n<vertex x=\"38\" y=\"20\" splinepnt=\"4\"/>\n"
                              "<vertex x=\"34\" y=\"16\"/>\n", 2, 0},
      {"cut short by a plain vertex", "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"10\" y=\"0\" splinepnt=\"1\"/>\n"
                                      "<vertex x=\"12\" y=\"3\" splinepnt=\"2\"/>\n<vertex x=\"10\" y=\"10\"/>\n", 1, 0},
      {"cut short by the end", "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"5\" y=\"8\"/>\n<vertex x=\"10\" y=\"0\" splinepnt=\"1\"/>\n"
                               "<vertex x=\"12\" y=\"3\" splinepnt=\"2\"/>\n<vertex x=\"12\" y=\"7\" splinepnt=\"3\"/>\n", 1, 0},
      {"points out of turn", "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"10\" y=\"0\" splinepnt=\"1\"/>\n"
                             "<vertex x=\"12\" y=\"7\" splinepnt=\"3\"/>\n<vertex x=\"12\" y=\"3\" splinepnt=\"2\"/>\n"
                             "<vertex x=\"10\" y=\"10\" splinepnt=\"4\"/>\n<vertex x=\"5\" y=\"8\"/>\n", 1, 0},
      {"a whole one after a cut one", "<vertex x=\"0\" y=\"0\" splinepnt=\"1\"/>\n<vertex x=\"10\" y=\"0\" splinepnt=\"1\"/>\n"
                                      "<vertex x=\"12\" y=\"3\" splinepnt=\"2\"/>\n<vertex x=\"12\" y=\"7\" splinepnt=\"3\"/>\n"
                                      "<vertex x=\"10\" y=\"10\" splinepnt=\"4\"/>\n<vertex x=\"5\" y=\"8\"/>\n", 1, 1},
  };
  // The points must come as 1, 2, 3, 4 without a break. In the first case a second 1 drops the
  // spline begun before it, and the 3 that follows drops the new one, so two are left out; the
  // stray 4 adds no further warning. In the last case the second 1 starts a whole spline, so one
  // is lost and one kept.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = QStringLiteral("<polygon width=\"0.2\" layer=\"20\">\n%1</polygon>\n").arg(QLatin1String(c.vertices));
    const tPolygonRead read = ReadPolygon(text, board);
    ASSERT_TRUE(read.polygon) << read.error.toStdString();
    EXPECT_EQ(read.warnings.size(), c.splinesLeftOut) << read.warnings.join('\n').toStdString();
    // Leaving out a spline must not open the ring: the edges that remain still join up.
    EXPECT_TRUE(IsClosedRing(read.polygon));
    int splines = 0;
    for (const oWire* edge : Edges(read.polygon))
      splines += edge->ToSpline() ? 1 : 0;
    EXPECT_EQ(splines, c.splinesKept);
    // The written text differs from the input, as it lacks the lost spline. Reading it again must
    // give no warning and the same text, so a file settles after being saved once.
    const QString written = TestObjects::WrittenXml(*read.polygon);
    const tPolygonRead again = ReadPolygon(written, board);
    ASSERT_TRUE(again.polygon) << again.error.toStdString();
    EXPECT_TRUE(again.warnings.isEmpty()) << again.warnings.join('\n').toStdString();
    EXPECT_EQ(TestObjects::WrittenXml(*again.polygon).toStdString(), written.toStdString());
  }
}

// The wires that loops make on the fly (text strokes, polygon edges and fill lines, the
// dashes of styled wires), run as programs on the demonstration board with a few plain
// objects added, and the pattern calculators on their own.
#include "ulp/ul_obj_geom.h"

#include "checks/drcerrors.h"
#include "file_contents.h"
#include "geometry/contour.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "ulp/ul_main.h"
#include "ulp/ul_obj.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <climits>
#include <cmath>
#include <memory>

using namespace UlpTest;

namespace ul_obj_geom_test {

// Board coordinates are whole units with 320000 to the millimetre, so sizes in mm become exact
// integers: 2.54 mm is 812800 and 0.5 mm is 160000. Programs read the same units through members
// such as W.x1, which lets the tests compare plain integers; u2mm() turns them back where a
// program prints mm.
constexpr int32_t kMm = 320000;

// The demonstration board with, among the plain objects: texts "L", "O" and "R1", and
// "T" turned by 180 degrees at (60, 80) mm, once more with the spin flag at (70, 80) mm; a
// continuous wire and dashed wires on layer 22 along x from 0, one per row from y = 90 mm,
// and a long-dash half circle about (40, 90) mm; a solid polygon 0.4 mm wide on layer 21
// over (10, 1)-(20, 5) mm and a hatch polygon with 1 mm spacing on layer 22 over
// (30.5, 0.5)-(33.5, 4.5) mm.
QString GeometryBoardText()
{
  // The added objects are spliced into the XML text before loading, so they pass through the
  // ordinary board reader like any other plain object.
  QString text =
      QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd")));
  const QString plainEnd = QStringLiteral("</plain>");
  // If the marker were absent, the replacement below would change nothing and the later tests
  // would fail for want of their objects; this check names the real cause. The closing tag is part
  // of the replacement text, so the XML stays well formed.
  EXPECT_TRUE(text.contains(plainEnd));
  // Order matters here: B.wires() is expected to visit the layer 22 wires in the order they are
  // written, so inserting or moving one changes the string that PiecesFollowTheLineStyle compares.
  // A further curved wire would also upset the arc test, which takes in every curved wire it
  // meets.
  text.replace(
      plainEnd,
      QStringLiteral(
          "<text x=\"10\" y=\"10\" size=\"2.54\" layer=\"21\" font=\"vector\">L</text>\n"
          "<text x=\"10\" y=\"20\" size=\"2.54\" layer=\"21\" font=\"vector\">O</text>\n"
          "<text x=\"10\" y=\"30\" size=\"1.27\" layer=\"25\">R1</text>\n"
          "<text x=\"60\" y=\"80\" size=\"2.54\" layer=\"21\" font=\"vector\" rot=\"R180\">T</text>\n"
          "<text x=\"70\" y=\"80\" size=\"2.54\" layer=\"21\" font=\"vector\" rot=\"SR180\">T</text>\n"
          "<wire x1=\"0\" y1=\"90\" x2=\"5\" y2=\"90\" width=\"0.1\" layer=\"22\"/>\n"
          "<wire x1=\"0\" y1=\"91\" x2=\"20\" y2=\"91\" width=\"0.1\" layer=\"22\" style=\"longdash\"/>\n"
          "<wire x1=\"0\" y1=\"92\" x2=\"10\" y2=\"92\" width=\"0.1\" layer=\"22\" style=\"longdash\"/>\n"
          "<wire x1=\"0\" y1=\"93\" x2=\"2.5\" y2=\"93\" width=\"0.1\" layer=\"22\" style=\"shortdash\"/>\n"
          "<wire x1=\"0\" y1=\"94\" x2=\"3\" y2=\"94\" width=\"0.1\" layer=\"22\" style=\"shortdash\"/>\n"
          "<wire x1=\"0\" y1=\"95\" x2=\"1.5\" y2=\"95\" width=\"0.1\" layer=\"22\" style=\"shortdash\"/>\n"
          "<wire x1=\"30\" y1=\"90\" x2=\"50\" y2=\"90\" width=\"0.1\" layer=\"22\" style=\"longdash\" "
          "curve=\"180\"/>\n"
          "<polygon width=\"0.4\" layer=\"21\">\n<vertex x=\"10\" y=\"1\"/>\n<vertex x=\"20\" y=\"1\"/>\n"
          "<vertex x=\"20\" y=\"5\"/>\n<vertex x=\"10\" y=\"5\"/>\n</polygon>\n"
          "<polygon width=\"0.2\" layer=\"22\" spacing=\"1\" pour=\"hatch\">\n"
          "<vertex x=\"30.5\" y=\"0.5\"/>\n<vertex x=\"33.5\" y=\"0.5\"/>\n"
          "<vertex x=\"33.5\" y=\"4.5\"/>\n<vertex x=\"30.5\" y=\"4.5\"/>\n</polygon>\n"
          "</plain>"));
  return text;
}

// A failed load is reported here with the reader's own text, but the function still returns,
// possibly with a null pointer. A gtest ASSERT cannot be used in a function that returns a value,
// so each caller asserts the pointer itself before using it.
std::unique_ptr<oDrawing> LoadGeometryBoard()
{
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("geometry.brd"), GeometryBoardText(), &report));
  EXPECT_TRUE(drawing) << report.toStdString();
  return drawing;
}

struct tOutcome {
  int result = 0;
  QString command;
  QString message;
  int line = 0;
};

// Writes the program to a folder of its own, runs it against the given drawing and copies out the
// results. The drawing stays with the caller, so several runs can share one board, as the table
// tests do.
tOutcome RunOn(const QByteArray& text, oDrawing* drawing)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("geometry.ulp"), text);
  cUlpRunScope scope;
  CreateUlpRunContext(scope, {program}, drawing, nullptr);
  tOutcome outcome;
  outcome.result = RunUlp(scope);
  outcome.command = GetUlpExitCommand(scope);
  // The error text and line are taken from the context only if the run put up a message. The
  // program's output goes through the exit command instead, so a clean run leaves both fields at
  // their defaults.
  if (!answers.Messages().isEmpty()) {
    outcome.message = scope.context->GetLastError().text;
    outcome.line = scope.context->GetLastError().line;
  }
  // The command and the last error are read through the scope, so the release has to come after
  // they are copied into the outcome.
  ReleaseUlpRunContext(scope);
  return outcome;
}

// The whole program is the body of board(B), with a string s that the exit returns.
QByteArray OnBoard(const QByteArray& body)
{
  return "string s;\nboard(B) {\n" + body + "\n}\nexit(s);\n";
}

// Pieces as "x1-x2 " per piece and ";" after each wire of layer 22 that is straight.
const char* const kStraightPieces =
    "B.wires(W) if (W.layer == 22 && W.curve == 0) { W.pieces(P) sprintf(s, \"%s%d-%d \", s, P.x1, P.x2); "
    "s += \";\"; }";

// Builds the expected text in exactly the form that kStraightPieces prints, including the blank
// after each piece: {{0, 1600000}} gives "0-1600000 ;". A wire without pieces would show up as a
// lone semicolon.
QString Pieces(const QList<QPair<int32_t, int32_t>>& pieces)
{
  QString text;
  for (const auto& piece : pieces)
    text += QStringLiteral("%1-%2 ").arg(piece.first).arg(piece.second);
  return text + QLatin1Char(';');
}

// ---------------------------------------------------------------------------------
// Text strokes

TEST(UlpProducedGeometry, TextStrokesAreWiresOfTheTextsLayerAndOneWidth)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  // Most bodies reduce the strokes to yes/no results or counts, so the rows do not depend on the
  // exact shapes in the vector font. The turned "T" is judged by its longest horizontal stroke:
  // both texts hang below their origin, so a bar above T.y - T.size / 2 is at the top of the
  // letter. For the origin at 80 mm that limit is 25600000 - 406400 = 25193600. The placeholder
  // row compares its stroke count with that of a plain text reading "R1".
  const struct {
    const char* what;
    const char* body;
    const char* expected;
  } rows[] = {
      {"every stroke on the text's layer with the stroke width of size and ratio",
       "int n, other; B.texts(T) if (T.value == \"L\") T.wires(W) { n++; "
       "if (W.layer != 21 || W.width != T.size * T.ratio / 100 || W.style != 0) other++; } "
       "sprintf(s, \"%d %d\", n > 0, other);",
       "1 0"},
      {"the strokes lie on the text in drawing coordinates",
       "int lo = 1000000000, hi = -1000000000; B.texts(T) if (T.value == \"L\") T.wires(W) { "
       "if (W.x1 < lo) lo = W.x1; if (W.x2 < lo) lo = W.x2; if (W.y1 > hi) hi = W.y1; if (W.y2 > hi) hi = "
       "W.y2; } "
       "sprintf(s, \"%d %d\", lo >= 3200000 && lo < 3200000 + 100000, hi > 3200000 && hi <= 3200000 + "
       "812800);",
       "1 1"},
      {"a straight letter has no curved stroke",
       "int curved; B.texts(T) if (T.value == \"L\") T.wires(W) if (W.curve != 0) curved++; "
       "sprintf(s, \"%d\", curved);",
       "0"},
      {"a round letter has curved strokes",
       "int curved; B.texts(T) if (T.value == \"O\") T.wires(W) if (W.curve != 0) curved++; "
       "sprintf(s, \"%d\", curved > 0);",
       "1"},
      {"break stops after the first stroke",
       "int n, all; B.texts(T) if (T.value == \"O\") { T.wires(W) { n++; break; } T.wires(W) all++; } "
       "sprintf(s, \"%d %d\", n, all > 1);",
       "1 1"},
      {"a turned text reads upright; on a board a spin text keeps its direction",
       "B.texts(T) if (T.value == \"T\") { int bar = -1, longest; T.wires(W) if (W.y1 == W.y2 && "
       "abs(W.x2 - W.x1) > longest) { longest = abs(W.x2 - W.x1); bar = W.y1; } "
       "sprintf(s, \"%s%s \", s, bar > T.y - T.size / 2 ? \"top\" : \"bottom\"); }",
       "top bottom "},
      {"a placeholder is drawn as the element shows it, where the element is",
       "int named, plain, far; B.texts(T) if (T.value == \"R1\") T.wires(W) plain++; "
       "B.elements(E) if (E.name == \"R1\") E.package.texts(T) if (T.layer == 25) T.wires(W) { named++; "
       "if (W.x1 < E.x - 800000 || W.x1 > E.x + 1600000 || W.y1 < E.y - 800000 || W.y1 > E.y + 1600000) "
       "far++; } "
       "sprintf(s, \"%d %d\", named == plain && plain > 0, far);",
       "1 0"},
  };
  // Each row is a separate run on the same board, and EXPECT rather than ASSERT lets the remaining
  // rows run after a failure. Checking the message first shows a program error as such, not just
  // as a wrong string.
  for (const auto& row : rows) {
    const tOutcome outcome = RunOn(OnBoard(row.body), board.get());
    EXPECT_EQ(outcome.message.toStdString(), "") << row.what;
    EXPECT_EQ(outcome.command.toStdString(), row.expected) << row.what;
  }
}

// ---------------------------------------------------------------------------------
// Wire pieces

TEST(UlpProducedGeometry, PiecesFollowTheLineStyle)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  // The gap keeps its length and the dashes stretch or shrink, so that a dash begins at the wire's
  // start and another finishes at its end. For 20 mm: 4 * 1240000 + 3 * 480000 = 6400000, and the
  // second dash starts at 1240000 + 480000 = 1720000. A wire too short for the pattern comes back
  // as one piece over its full length.
  const QString expected =
      // continuous 5 mm: the whole wire
      Pieces({{0, 5 * kMm}}) +
      // long dash 20 mm: four dashes of 3.875 mm, gaps of 1.5 mm
      Pieces({{0, 1240000}, {1720000, 2960000}, {3440000, 4680000}, {5160000, 6400000}}) +
      // long dash 10 mm: one piece
      Pieces({{0, 10 * kMm}}) +
      // short dash 2.5 mm: two dashes of 0.75 mm about a gap of 1 mm
      Pieces({{0, 240000}, {560000, 800000}}) +
      // short dash 3 mm: two dashes of 1 mm about a gap of 1 mm
      Pieces({{0, kMm}, {2 * kMm, 3 * kMm}}) +
      // short dash 1.5 mm: the whole wire
      Pieces({{0, 480000}});
  const tOutcome outcome = RunOn(OnBoard(kStraightPieces), board.get());
  EXPECT_EQ(outcome.message.toStdString(), "");
  EXPECT_EQ(outcome.command.toStdString(), expected.toStdString());

  // This run also takes in the dashed half circle, whose pieces leave the wire's y; the test on y1
  // therefore applies only where W.curve is 0. The && binds tighter than the ||, so the other
  // comparisons hold for every wire on the layer.
  const tOutcome kept = RunOn(OnBoard("int bad; B.wires(W) if (W.layer == 22) W.pieces(P) "
                                      "if (P.style != 0 || P.width != W.width || P.layer != W.layer || "
                                      "P.y1 != W.y1 && W.curve == 0) bad++; sprintf(s, \"%d\", bad);"),
                              board.get());
  EXPECT_EQ(kept.command.toStdString(), "0") << "pieces are continuous, of the wire's width, layer and line";
}

TEST(UlpProducedGeometry, PiecesOfADashedArcAreArcsAboutItsCentre)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  // Half a turn of radius 10 mm, 0.1 mm wide: L = 10 mm * pi, seven long dashes. The
  // ends of the pieces are whole units, so the centre read back from them may move by
  // a few units.
  const tOutcome outcome = RunOn(
      OnBoard("int n, off, x1, y1, x2, y2; real sweep; B.wires(W) if (W.curve != 0) W.pieces(P) { "
              "if (!n++) { x1 = P.x1; y1 = P.y1; } x2 = P.x2; y2 = P.y2; sweep += P.curve; "
              "if (P.curve <= 0 || abs(P.arc.xc - 40 * 320000) > 4 || abs(P.arc.yc - 90 * 320000) > 4 || "
              "abs(P.arc.radius - 10 * 320000) > 4) off++; } "
              "sprintf(s, \"%d %d %d %d,%d-%d,%d\", n, off, sweep > 100 && sweep < 180, x1, y1, x2, y2);"),
      board.get());
  EXPECT_EQ(outcome.message.toStdString(), "");
  // %2 appears twice because both ends lie at y = 90 mm; QString::arg fills every occurrence of
  // the same number.
  EXPECT_EQ(outcome.command.toStdString(),
            QStringLiteral("7 0 1 %1,%2-%3,%2").arg(30 * kMm).arg(90 * kMm).arg(50 * kMm).toStdString())
      << "seven curved dashes about the centre, from the wire's start to its end";
}

TEST(UlpProducedGeometry, OnlyAWireOfTheDesignHasPieces)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  const QByteArray program = "int n;\nboard(B) B.texts(T) if (T.value == \"L\") T.wires(W) {\n"
                             "  W.pieces(P) n++;\n}\nexit(n);\n";
  const tOutcome outcome = RunOn(program, board.get());
  EXPECT_EQ(outcome.message.toStdString(), "Invalid call to UL_WIRE.pieces()");
  EXPECT_EQ(outcome.line, 3);
  EXPECT_EQ(outcome.result, -1);
}

TEST(UlpProducedGeometry, AProducedWireLivesOnlyForItsBody)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  // Each program copies the loop's wire to K, which outlives the loop, and reads K.x1 after the
  // loop has ended. The copy must then count as uninitialized rather than give the values of the
  // last wire. One row per source of produced wires: strokes, pieces, fill lines and contour
  // edges.
  const struct {
    const char* what;
    const char* program;
  } rows[] = {
      {"a text stroke",
       "UL_WIRE K; board(B) B.texts(T) if (T.value == \"L\") { T.wires(W) K = W; exit(K.x1); }"},
      {"a piece", "UL_WIRE K; board(B) B.wires(W) if (W.layer == 22) { W.pieces(P) K = P; exit(K.x1); }"},
      {"a fill line", "UL_WIRE K; board(B) B.polygons(P) { P.fillings(W) K = W; exit(K.x1); }"},
      {"a contour edge", "UL_WIRE K; board(B) B.polygons(P) { P.contours(W) K = W; exit(K.x1); }"},
  };
  for (const auto& row : rows) {
    const tOutcome outcome = RunOn(row.program, board.get());
    EXPECT_EQ(outcome.message.toStdString(), "Reference to uninitialized object variable") << row.what;
    EXPECT_EQ(outcome.result, -1) << row.what;
  }
  // The errors strike while the enclosing loops, such as board() and texts(), are still open. A
  // count of 0 shows that the failed runs ended those loops too and left none registered for the
  // next program.
  EXPECT_EQ(cUlpObjectLoop::GetRunningCount(), 0);
}

// ---------------------------------------------------------------------------------
// Polygon contours and fill lines

TEST(UlpProducedGeometry, FillLinesLieOnTheGridOfTheStep)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  // Solid, 0.4 mm wide: every 128000 units from the first multiple above y = 1 mm.
  QString solid;
  // The lines sit on multiples of the step counted from the drawing's origin, not from the
  // polygon's edge. The lower edge is at 320000, so the first line is 3 * 128000 = 384000; the
  // upper edge is at 1600000, so the last is 12 * 128000 = 1536000, which makes ten lines. Each
  // reaches the outline itself, from x = 10 to 20 mm.
  for (int32_t y = 3 * 128000; y <= 5 * kMm; y += 128000)
    solid += QStringLiteral("%1:%2-%3 ").arg(y).arg(10 * kMm).arg(20 * kMm);
  // A line with a wrong width, layer or slope adds "?" to the string, so a single comparison
  // covers both the positions and the properties.
  const tOutcome solidRun =
      RunOn(OnBoard("B.polygons(P) if (P.pour == POLYGON_POUR_SOLID) P.fillings(W) { "
                    "if (W.y1 != W.y2 || W.width != P.width || W.layer != P.layer) s += \"?\"; "
                    "sprintf(s, \"%s%d:%d-%d \", s, W.y1, W.x1, W.x2); }"),
            board.get());
  EXPECT_EQ(solidRun.message.toStdString(), "");
  EXPECT_EQ(solidRun.command.toStdString(), solid.toStdString());

  // Hatch, spacing 1 mm over (30.5, 0.5)-(33.5, 4.5) mm: horizontal lines, then vertical.
  QString hatch;
  // The polygon's edges lie on half millimetres, so no grid line falls on an edge and the count is
  // unambiguous: y = 1 to 4 mm and x = 31 to 33 mm. 61 * kMm / 2 is 30.5 mm in integer arithmetic
  // without loss.
  for (int y = 1; y <= 4; ++y)
    hatch += QStringLiteral("H%1:%2-%3 ").arg(y * kMm).arg(61 * kMm / 2).arg(67 * kMm / 2);
  for (int x = 31; x <= 33; ++x)
    hatch += QStringLiteral("V%1:%2-%3 ").arg(x * kMm).arg(kMm / 2).arg(9 * kMm / 2);
  const tOutcome hatchRun =
      RunOn(OnBoard("B.polygons(P) if (P.pour == POLYGON_POUR_HATCH) P.fillings(W) { "
                    "if (W.width != P.width || W.layer != 22) s += \"?\"; "
                    "if (W.y1 == W.y2) sprintf(s, \"%sH%d:%d-%d \", s, W.y1, W.x1, W.x2); "
                    "else sprintf(s, \"%sV%d:%d-%d \", s, W.x1, W.y1, W.y2); }"),
            board.get());
  EXPECT_EQ(hatchRun.message.toStdString(), "");
  EXPECT_EQ(hatchRun.command.toStdString(), hatch.toStdString());
}

TEST(UlpProducedGeometry, ContoursOfAPlainPolygonAreItsOutlineEdges)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  // The edges run parallel to the axes, so the sum of |dx| and |dy| is their exact length: 2 * (10
  // + 4) mm = 28 mm, or 8960000 units. Without the closing edge the result would be 3 edges and
  // less length.
  const tOutcome outcome = RunOn(
      OnBoard("int n, bad; real length; B.polygons(P) if (P.pour == POLYGON_POUR_SOLID) P.contours(W) { n++; "
              "if (W.width != P.width || W.layer != P.layer) bad++; "
              "length += abs(W.x2 - W.x1) + abs(W.y2 - W.y1); } "
              "sprintf(s, \"%d %d %.0f\", n, bad, length);"),
      board.get());
  EXPECT_EQ(outcome.message.toStdString(), "");
  EXPECT_EQ(outcome.command.toStdString(), QStringLiteral("4 0 %1").arg(28 * kMm).toStdString())
      << "the closed outline of 10 by 4 mm, the last edge back to the start";
}

TEST(UlpProducedGeometry, TheSelectorPicksContoursOfEachKindAndAnUnpouredPolygonGivesItsEdges)
{
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  oSignal* ground = board->GetBoard()->FindSignal(QStringLiteral("GND"));
  ASSERT_TRUE(ground);
  oPolygon* polygon = nullptr;
  // The const_cast is there because the iterator takes a non-const list; the loop only reads it.
  // There is no break, so the last polygon on layer 1 would win if the signal had several.
  for (cObjectListIterator it(const_cast<cObjectList&>(ground->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->ToPolygon() && child->ToPolygon()->GetLayer() == 1)
      polygon = child->ToPolygon();
  ASSERT_TRUE(polygon);
  // With no calculated data the polygon counts as not poured, which is the starting state for the
  // first half of the test.
  polygon->SetCalculatedData(nullptr);

  // Every edge as "x1,y1 " in mm.
  const char* const edges =
      "B.signals(S) S.polygons(P) if (P.layer == 1) P.contours(W%1) sprintf(s, \"%s%g,%g \", s, u2mm(W.x1), "
      "u2mm(W.y1));";
  // Inserts the selector after the loop variable, giving for example P.contours(W, -1), or
  // P.contours(W) for an empty one. QString::arg replaces only numbered markers, so the %s and %g
  // of the program's own format survive.
  const auto run = [&](const QString& selector) {
    const tOutcome outcome = RunOn(OnBoard(QString::fromLatin1(edges).arg(selector).toUtf8()), board.get());
    EXPECT_EQ(outcome.message.toStdString(), "") << selector.toStdString();
    return outcome.command.toStdString();
  };
  const tOutcome fillWithout = RunOn(
      OnBoard(
          "int n; B.signals(S) S.polygons(P) if (P.layer == 1) P.fillings(W) n++; sprintf(s, \"%d\", n);"),
      board.get());
  EXPECT_EQ(fillWithout.command.toStdString(), "0") << "nothing poured, nothing to fill";
  // These edges start at 50,25 and go on to 75,25, whereas the calculated outline below starts at
  // 75,25. The order of the points thus tells which of the two sources the contours came from.
  EXPECT_EQ(run(QString()), "50,25 75,25 75,55 50,55 ") << "the polygon's own edge wires";

  // One outer contour and one hole.
  cContour* data = NewContour(12);
  ASSERT_TRUE(data);
  // SetRectangle returns the place for the next contour, so the hole is written directly behind
  // the outer rectangle in the same block. That is why the block is asked for with 12, twice what
  // the single rectangle of the finding test below takes.
  cContour* hole = data->SetRectangle(50 * kMm, 25 * kMm, 75 * kMm, 55 * kMm);
  // The flag marks an outer contour, and a contour without it is a hole. Both rectangles list
  // their points in the same direction, so the flag alone separates them, and it has to be set
  // before the data goes to the polygon.
  data->flags = cContour::PolygonStart;
  hole->SetRectangle(60 * kMm, 30 * kMm, 65 * kMm, 35 * kMm);
  hole->flags = 0;
  polygon->SetCalculatedData(data);

  const std::string outer = "75,25 50,25 50,55 75,55 ";
  const std::string inner = "65,30 60,30 60,35 65,35 ";
  // Without a selector, or with 0, all contours come in stored order. A positive number n picks
  // the nth outer contour and a negative one the nth hole; with one of each, 2 and -2 find
  // nothing, and that is an empty loop rather than an error.
  EXPECT_EQ(run(QString()), outer + inner);
  EXPECT_EQ(run(QStringLiteral(", 0")), outer + inner);
  EXPECT_EQ(run(QStringLiteral(", 1")), outer);
  EXPECT_EQ(run(QStringLiteral(", -1")), inner);
  EXPECT_EQ(run(QStringLiteral(", 2")), "");
  EXPECT_EQ(run(QStringLiteral(", -2")), "");
  const tOutcome fillWith = RunOn(OnBoard("int n; B.signals(S) S.polygons(P) if (P.layer == 1) P.fillings(W) "
                                          "n++; sprintf(s, \"%d\", n > 0);"),
                                  board.get());
  EXPECT_EQ(fillWith.command.toStdString(), "1") << "a poured polygon is filled";
  polygon->SetCalculatedData(nullptr);
}

TEST(UlpProducedGeometry, ContoursOfADesignRuleFindingOnItsLayer)
{
  // The error handler is a single instance shared by the whole process. It is cleared before the
  // test so that findings from elsewhere cannot appear in B.errors(), and again after the run so
  // that these two do not reach later tests. The assertions that can leave the test early come
  // before the first finding is added.
  cDrcErrorHandler& drc = cDrcErrorHandler::Instance();
  drc.ClearErrors(true);
  std::unique_ptr<oDrawing> board = LoadGeometryBoard();
  ASSERT_TRUE(board);
  cContour* outline = NewContour(6);
  ASSERT_TRUE(outline);
  outline->SetRectangle(kMm, 2 * kMm, 3 * kMm, 5 * kMm);
  outline->flags = cContour::PolygonStart;
  // The first finding carries a real outline on layer 16 and the second only a box. The program
  // prints a pair of brackets per finding, so the second must show as "[]", and the contour wires
  // of the first have width 0.
  drc.AddError(new cDrcPolygon(5, outline), 16, nullptr, nullptr, 255);
  drc.AddError(new cDrcPolygon(3, cBox(0, 0, kMm, kMm)), 1, nullptr, nullptr, 255);
  const tOutcome outcome = RunOn(
      OnBoard("B.errors(E) { s += \"[\"; E.contours(W) sprintf(s, \"%s%d/%d:%g,%g \", s, W.layer, W.width, "
              "u2mm(W.x1), u2mm(W.y1)); s += \"]\"; }"),
      board.get());
  drc.ClearErrors(true);
  EXPECT_EQ(outcome.message.toStdString(), "");
  EXPECT_EQ(outcome.command.toStdString(), "[16/0:3,2 16/0:1,2 16/0:1,5 16/0:3,5 ][]")
      << "a finding without an outline has no contours";
}

// ---------------------------------------------------------------------------------
// Pattern calculators

TEST(UlpPatternCalculators, CopiesGoWhereThePatternPutsThem)
{
  // The linear calculator takes a start and a step per copy, so copy 3 of (100, 0) with step (50,
  // -10) is at (250, -30). The circular one takes a start, a centre and an angle in radians: (200,
  // 300) turned by pi about (200, 200) lands on (200, 100).
  const cPatternCalculator base;
  const cLinearPatternCalculator linear(100, 0, 50, -10);
  const cCircularPatternCalculator quarter(1000, 0, 0, 0, M_PI / 2);
  const cCircularPatternCalculator still(1000, 500, 0, 0, 0);
  const cCircularPatternCalculator offCentre(200, 300, 200, 200, M_PI);
  const cLinearPatternCalculator far(0, 0, 2000000000, -2000000000);
  // Brackets the limit exactly: copy 5 reaches INT_MAX - 5 + 5 and needs no clamping, while copy 6
  // would be one past it and must stay at the bound instead of wrapping round.
  const cLinearPatternCalculator edge(INT_MAX - 5, INT_MIN + 5, 1, -1);
  // The offset from the centre is already 4000000000, more than an int holds, so it has to be
  // formed in a wider type. Half a turn would put the copy at x = -6000000000, which is held at
  // INT_MIN, while y stays 0.
  const cCircularPatternCalculator wide(2000000000, 0, -2000000000, 0, M_PI);
  const struct {
    const char* what;
    const cPatternCalculator* calculator;
    int copy;
    int32_t x, y;
  } rows[] = {
      {"the base places nothing", &base, 5, 0, 0},
      {"linear copy 0 at the start", &linear, 0, 100, 0},
      {"linear copy 3", &linear, 3, 250, -30},
      {"linear copy -2 goes back", &linear, -2, 0, 20},
      {"circular copy 0 at the start", &quarter, 0, 1000, 0},
      {"a positive step turns clockwise", &quarter, 1, 0, -1000},
      {"copy 2 opposite", &quarter, 2, -1000, 0},
      {"copy 3", &quarter, 3, 0, 1000},
      {"step 0 keeps the start", &still, 7, 1000, 500},
      {"about a centre off the origin", &offCentre, 1, 200, 100},
      {"a far linear copy stops at the int bound", &far, 100, INT_MAX, INT_MIN},
      {"one step past the bound", &edge, 6, INT_MAX, INT_MIN},
      {"just inside the bound", &edge, 5, INT_MAX, INT_MIN},
      {"a far circular copy stops at the int bound", &wide, 1, INT_MIN, 0},
  };
  // The calls go through the base pointer, so they also show that GetX and GetY dispatch to the
  // derived calculators; the base itself gives 0 for both.
  for (const auto& row : rows) {
    EXPECT_EQ(row.calculator->GetX(row.copy), row.x) << row.what;
    EXPECT_EQ(row.calculator->GetY(row.copy), row.y) << row.what;
  }
}

TEST(UlpPatternCalculators, TheSetAllOperationsReplaceEveryParameter)
{
  cLinearPatternCalculator linear(1, 2, 3, 4);
  // None of the constructor's values may survive: copy 2 is 10 + 2 * -5 = 0 and 20 + 2 * 7 = 34.
  linear.SetAll(10, 20, -5, 7);
  EXPECT_EQ(linear.GetX(2), 0);
  EXPECT_EQ(linear.GetY(2), 34);

  cCircularPatternCalculator circular(1, 2, 3, 4, 1.0);
  // As the PATTERN command sets it: the user's degrees times pi / 180.
  circular.SetAll(0, 2000, 0, 1000, 90 * M_PI / 180);
  EXPECT_EQ(circular.GetX(1), 1000);
  EXPECT_EQ(circular.GetY(1), 1000);
  EXPECT_EQ(circular.GetX(2), 0);
  EXPECT_EQ(circular.GetY(2), 0);

  // Through the base: the slots are virtual.
  const cPatternCalculator& through = circular;
  EXPECT_EQ(through.GetX(0), 0);
  EXPECT_EQ(through.GetY(0), 2000);
}

} // namespace ul_obj_geom_test

// SLICE on boards and a sheet: the tracks it cuts where the slice line crosses them in
// one undo step, the pieces it removes on the left or the right of the line, the wires
// it leaves alone, its words, the rotation it gives back, and a run of the program
// that slices and saves.
#include "commands/d_slice.h"
#include "beep_count.h"
#include "draw_window.h"
#include "file_contents.h"
#include "headless_run.h"
#include "model/o_board.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_segmen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "process_runner.h"
#include "settings.h"
#include "status_texts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace DrawCommandTest;

namespace SliceTest {

// A board with the given signals (each a line of XML) on Top, with Bottom hidden.
QByteArray SliceBoardWith(const char* signalXml, const char* plain = "")
{
  return QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="no" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
)") + plain +
         "</plain>\n<signals>\n" + signalXml + "</signals>\n</board>\n</drawing>\n</kelvo>\n";
}

// Three parallel tracks from x = 0 to x = 10 at y = 0, 5 and 10. A vertical slice at x = 5 from y
// = -5 to y = 15 crosses all of them in the middle, so the pieces of each are 0 to 5 and 5 to 10.
const char* SliceThreeTracks()
{
  return R"(<signal name="A">
<wire x1="0" y1="0" x2="10" y2="0" width="0.2" layer="1"/>
</signal>
<signal name="B">
<wire x1="0" y1="5" x2="10" y2="5" width="0.2" layer="1"/>
</signal>
<signal name="C">
<wire x1="0" y1="10" x2="10" y2="10" width="0.2" layer="1"/>
</signal>
)";
}

// A board window on a copy of the text.
class tSliceBoardFile
{
public:
  // The file has to outlive the window that opens it, so tests create this object first: locals
  // are destroyed in reverse order.
  explicit tSliceBoardFile(const QByteArray& text) : path(folder.filePath(QStringLiteral("tracks.brd")))
  {
    // EXPECT and not ASSERT, because the ASSERT macros return from the function in a way that a
    // constructor does not allow.
    EXPECT_TRUE(WriteFileBytes(path, text));
  }
  QTemporaryDir folder;
  QString path;
};

// Looks at direct children only, which is why the wires of a net have to be asked from its
// segments. A null owner, such as a signal that was not found, gives an empty list. The pointers
// belong to the drawing, so they should be fetched again after an edit or an undo.
std::vector<const oWire*> SliceWiresOf(const oAny* owner)
{
  std::vector<const oWire*> wires;
  const oStructured* structured = owner ? owner->ToStructured() : nullptr;
  if (!structured)
    return wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(structured->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oWire* wire = child->ToWire())
      wires.push_back(wire);
  return wires;
}

// The wires of the signal as "x1 y1 x2 y2" in millimetres.
QStringList SliceTrackEnds(tDrawWindow& w, const char* signal)
{
  // The order of the children and the direction of each wire are kept, so the expected texts
  // depend on both. Dividing by a double keeps fractions, and whole millimetres print without
  // decimals, as in 0 5 5 5.
  QStringList ends;
  const oSignal* found = w.drawing()->GetBoard()->FindSignal(QString::fromLatin1(signal));
  for (const oWire* wire : SliceWiresOf(found))
    ends << QStringLiteral("%1 %2 %3 %4")
              .arg(wire->x1 / double(mm))
              .arg(wire->y1 / double(mm))
              .arg(wire->x2 / double(mm))
              .arg(wire->y2 / double(mm));
  return ends;
}

} // namespace SliceTest

using namespace SliceTest;

TEST(SliceCommand, TracksAreCutAndTheChosenSideRemovedInOneStep)
{
  // On the line from (5 -5) up to (5 15) the left side is x < 5, so with L the piece from 0 to 5
  // goes and 5 to 10 stays. The same two points in the other order put x > 5 on the left, and 0 to
  // 5 stays. None, like no word at all, cuts without removing.
  const struct {
    const char* line;
    // The pieces of signal B, at y = 5; A and C alike.
    QStringList pieces;
  } cases[] = {
    {"SLICE (5 -5) (5 15)", {"0 5 5 5", "5 5 10 5"}},
    // Drawn upwards, the west is on the left of the line.
    {"SLICE L (5 -5) (5 15)", {"5 5 10 5"}},
    {"SLICE R (5 -5) (5 15)", {"0 5 5 5"}},
    // Drawn downwards, left and right change places.
    {"SLICE L (5 15) (5 -5)", {"0 5 5 5"}},
    {"SLICE None (5 -5) (5 15)", {"0 5 5 5", "5 5 10 5"}},
  };
  for (const auto& c : cases) {
    // Each case needs a new board and window, because the cuts stay on the board and the chosen
    // side is kept in the window's settings.
    tSliceBoardFile file(SliceBoardWith(SliceThreeTracks()));
    tDrawWindow w(edBoard, file.path);
    RunAndUndo(w, {QString::fromLatin1(c.line)}, 1, c.line);
    EXPECT_TRUE(w.messages().isEmpty()) << c.line << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(SliceTrackEnds(w, "B"), c.pieces) << c.line;
    QStringList shifted;
    // Numbers 1 and 3 are the y values, so 0 5 5 5 turns into 0 0 5 0, which is what A at y = 0
    // must show.
    for (const QString& piece : c.pieces) {
      QStringList numbers = piece.split(QLatin1Char(' '));
      numbers[1] = numbers[3] = QStringLiteral("0");
      shifted << numbers.join(QLatin1Char(' '));
    }
    EXPECT_EQ(SliceTrackEnds(w, "A"), shifted) << c.line;
    EXPECT_EQ(SliceTrackEnds(w, "C").size(), c.pieces.size()) << c.line;
  }
}

TEST(SliceCommand, WiresOutOfReachAreNotCut)
{
  // Bottom is hidden; the other tracks are locked, an airwire and a polygon's edges.
  const char* outOfReach = R"(<signal name="HIDDEN">
<wire x1="0" y1="2" x2="10" y2="2" width="0.2" layer="16"/>
</signal>
<signal name="LOCKED">
<wire x1="0" y1="4" x2="10" y2="4" width="0.2" layer="1" locked="yes"/>
</signal>
<signal name="AIR">
<wire x1="0" y1="6" x2="10" y2="6" width="0" layer="19"/>
</signal>
<signal name="POUR">
<polygon width="0.2" layer="1">
<vertex x="2" y="8"/>
<vertex x="8" y="8"/>
<vertex x="8" y="12"/>
<vertex x="2" y="12"/>
</polygon>
</signal>
)";
  // The slice at x = 5 crosses each of these, the tracks at y = 2, 4 and 6 and the polygon's edges
  // at y = 8 and 12, so they stay whole because of what they are and not because the line misses
  // them.
  tSliceBoardFile file(SliceBoardWith(outOfReach));
  tDrawWindow w(edBoard, file.path);
  const QString before = w.Xml();
  cStatusTexts status;
  cBeepCount beeps;
  w.Type(QStringLiteral("SLICE (5 -5) (5 15)"));
  EXPECT_EQ(beeps.Count(), 1);
  EXPECT_EQ(w.Xml(), before);
  // A slice that cuts nothing leaves no empty step for UNDO.
  EXPECT_EQ(w.undo().GetStepCount(), 0);
  EXPECT_TRUE(w.messages().isEmpty()) << "no command error";
  EXPECT_TRUE(status.texts.contains(QStringLiteral("No lines sliced!"))) << status.texts.join(QLatin1Char('|')).toStdString();
  // A slice without effect does not end the command. It drops the points and lets go of the line,
  // so the next click starts afresh instead of extending the old line.
  auto* slice = dynamic_cast<cCmdSlice*>(w.command());
  ASSERT_NE(slice, nullptr) << "ready for a new line";
  EXPECT_TRUE(slice->GetOutline()->Points().empty());
  EXPECT_EQ(slice->GetAttached(), nullptr);
  // A line through empty space says the same.
  status.texts.clear();
  w.Type(QStringLiteral("SLICE (40 40) (50 50)"));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("No lines sliced!")));
  EXPECT_TRUE(w.messages().isEmpty());
}

TEST(SliceCommand, AnArcCrossedTwiceIsCutAtBothPoints)
{
  // A half circle about (5 0) from (0 0) through (5 -5) to (10 0).
  tSliceBoardFile file(SliceBoardWith("", R"(<wire x1="0" y1="0" x2="10" y2="0" width="0.2" layer="21" curve="180"/>
)"));
  tDrawWindow w(edBoard, file.path);
  // The radius is 5 and the line lies 3 below the centre, so the crossings are sqrt(25 - 9) = 4 to
  // either side of x = 5, at 1 and 9.
  RunAndUndo(w, {QStringLiteral("SLICE (-5 -3) (15 -3)")}, 1, "arc");
  const std::vector<const oWire*> wires = SliceWiresOf(w.editObject());
  ASSERT_EQ(wires.size(), 3u);
  double total = 0;
  for (const oWire* wire : wires) {
    EXPECT_TRUE(wire->IsArc());
    // The three pieces span about 36.87, 106.26 and 36.87 degrees. Pieces that kept the old curve
    // of 180 would miss the sum by far.
    total += wire->GetCurve();
  }
  EXPECT_NEAR(total, 180, 1e-3) << "the pieces make up the half circle";
  // The cuts lie on the line y = -3, at x = 1 and x = 9.
  int onLine = 0;
  // A cut point can be off by rounding, so it is matched within 2 internal units instead of
  // exactly. Each of the two cuts ends two pieces, which makes 2 * 2 = 4 hits; the outer ends of
  // the arc, at y = 0, do not count.
  for (const oWire* wire : wires)
    for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()})
      if (std::abs(end.y + 3 * mm) <= 2 && (std::abs(end.x - mm) <= 2 || std::abs(end.x - 9 * mm) <= 2))
        ++onLine;
  EXPECT_EQ(onLine, 4) << "each cut point ends two pieces";
}

TEST(SliceCommand, ANetPieceIsRemovedInsideItsSegment)
{
  tDrawWindow w(edSheet);
  w.settings().SetCurrentLayer(91);
  w.Type(QStringLiteral("WIRE 0.1524 (0 0) (10 0)"));
  RunAndUndo(w, {QStringLiteral("SLICE R (5 -5) (5 15)")}, 1, "net");
  std::vector<const oWire*> left;
  const oAny* sheet = w.editObject();
  // A net holds segments and the segments hold the wires, so SliceWiresOf() is asked for each
  // segment. The casts are there for the lists and iterators; nothing is changed.
  for (cObjectList* list : const_cast<oAny*>(sheet)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (const oNet* net = child->ToNet())
        for (cObjectList* segments : const_cast<oNet*>(net)->GetChildLists())
          for (cObjectListIterator s(*segments); oAny* segment = s.Current(); s.Next())
            for (const oWire* wire : SliceWiresOf(segment))
              left.push_back(wire);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->OneEnd(), tPoint(0, 0));
  EXPECT_EQ(left[0]->OtherEnd(), tPoint(5 * mm, 0));
}

TEST(SliceCommand, WordsAreExact)
{
  // The side is stored as 0 for None, 1 for L and 2 for R. Case counts: l and none are refused as
  // unexpected parameters, and the mode stays 0.
  const struct {
    const char* line;
    int mode;
    QStringList messages;
  } cases[] = {
    {"SLICE L", 1, {}},
    {"SLICE R", 2, {}},
    {"SLICE None", 0, {}},
    {"SLICE l", 0, {"unexpected parameter: l"}},
    {"SLICE none", 0, {"unexpected parameter: none"}},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edBoard);
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(w.settings().sliceMode, c.mode) << c.line;
    EXPECT_EQ(w.messages(), c.messages) << c.line;
  }
  tDrawWindow w(edBoard);
  // A number is taken as the wire width and stored in internal units: 0.5 becomes 160000. One out
  // of range is refused with a message, of which only the start is compared.
  w.Type(QStringLiteral("SLICE 0.5"));
  EXPECT_EQ(w.settings().wireWidth.GetCurrent(), 160000);
  w.Type(QStringLiteral("SLICE 99999"));
  ASSERT_EQ(w.messages().size(), 1);
  EXPECT_TRUE(w.messages()[0].startsWith(QStringLiteral("Invalid wire width"))) << w.messages()[0].toStdString();
}

TEST(SliceCommand, ClickedLinesCutAndTheRotationComesBack)
{
  tSliceBoardFile file(SliceBoardWith(SliceThreeTracks()));
  tDrawWindow w(edBoard, file.path);
  const cRotation before = w.settings().rotation;
  const int overlays = w.canvas().GetOverlayCounter();
  w.Type(QStringLiteral("SLICE"));
  EXPECT_EQ(w.canvas().GetOverlayCounter(), overlays + 1) << "the canvas counts the running slice";
  auto* slice = dynamic_cast<cCmdSlice*>(w.command());
  ASSERT_NE(slice, nullptr);
  w.Click(5 * mm, -5 * mm);
  ASSERT_EQ(slice->GetAttached(), &slice->GetSliceWire()) << "the line follows the cursor";
  EXPECT_EQ(w.command()->GetPrompt(), QStringLiteral("Left-click to define slice line"));
  // Right clicks turn the rotation while the line is drawn.
  w.Click(5 * mm, 5 * mm, Qt::RightButton);
  w.Click(5 * mm, 5 * mm, Qt::RightButton);
  EXPECT_NE(w.settings().rotation.word, before.word);
  // The right clicks in between add no corner: the cut is the straight line from the first left
  // click at (5 -5) to this one at (5 15).
  w.Click(5 * mm, 15 * mm);
  EXPECT_EQ(SliceTrackEnds(w, "B"), (QStringList{"0 5 5 5", "5 5 10 5"}));
  EXPECT_EQ(w.undo().GetStepCount(), 1);
  EXPECT_EQ(slice->GetAttached(), nullptr) << "the next click starts a new line";
  EXPECT_TRUE(slice->GetOutline()->Points().empty());
  // The release of the committing click adds no point.
  w.Click(7 * mm, -5 * mm);
  EXPECT_EQ(slice->GetOutline()->Points().size(), 1u);
  w.Escape();
  EXPECT_TRUE(slice->GetOutline()->Points().empty());
  EXPECT_EQ(slice->GetAttached(), nullptr);
  // Starting another command ends SLICE, which then gives back the rotation and its count on the
  // canvas. From here on the slice pointer may no longer be used.
  w.Type(QStringLiteral("MITER"));
  EXPECT_EQ(w.settings().rotation.word, before.word);
  EXPECT_EQ(w.canvas().GetOverlayCounter(), overlays);
}

TEST(SliceCommand, AHeadlessRunSlicesAndSaves)
{
  QTemporaryDir home;
  tSliceBoardFile file(SliceBoardWith(SliceThreeTracks()));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("SLICE (5 -5) (5 15); WRITE; QUIT"), file.path},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString saved = QString::fromUtf8(ReadFileBytes(file.path));
  // The saved text is compared literally, so the pieces must keep the width, the layer and the
  // direction of the track: the first ends at x = 5 and the second starts there.
  for (const char* y : {"0", "5", "10"}) {
    EXPECT_TRUE(saved.contains(QStringLiteral("<wire x1=\"0\" y1=\"%1\" x2=\"5\" y2=\"%1\" width=\"0.2\" layer=\"1\"/>")
                                 .arg(QLatin1String(y))))
      << y << "\n" << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("<wire x1=\"5\" y1=\"%1\" x2=\"10\" y2=\"%1\" width=\"0.2\" layer=\"1\"/>")
                                 .arg(QLatin1String(y))))
      << y;
  }
  EXPECT_FALSE(saved.contains(QStringLiteral("<wire x1=\"0\" y1=\"5\" x2=\"10\" y2=\"5\"")))
    << "the whole track is gone";
}

namespace SliceTest {

// Every wire below the object (signals, nets and their segments alike) but the
// airwires, as "x1 y1 x2 y2" in millimetres, each from its lower end, sorted.
QStringList SliceAllWires(const oAny* object)
{
  // Calls itself for each child that can have children, so the same call serves a board, where the
  // wires sit in signals, and a sheet, where they sit in the segments of nets.
  QStringList found;
  for (cObjectList* list : const_cast<oAny*>(object)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      if (const oWire* wire = child->ToWire()) {
        if (wire->IsAirWire())
          continue;
        tPoint a = wire->OneEnd(), b = wire->OtherEnd();
        if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y))
          std::swap(a, b);
        found << QStringLiteral("%1 %2 %3 %4")
                   .arg(a.x / double(mm))
                   .arg(a.y / double(mm))
                   .arg(b.x / double(mm))
                   .arg(b.y / double(mm));
      } else if (child->ToStructured()) {
        found << SliceAllWires(child);
      }
    }
  // Sorted as text, not as numbers, so the expected lists have to be in text order too.
  found.sort();
  return found;
}

// A track up, across and down again: a slice across both legs cuts two wires of one
// signal, and the pieces of one side go.
const char* SliceUTrack()
{
  // The legs stand at x = 30 and x = 40 from y = 28 to y = 36, and the bridge between them lies at
  // y = 36. A slice along y = 32 from x = 25 to x = 45 cuts both legs in half and does not touch
  // the bridge.
  return R"(<signal name="A">
<wire x1="30" y1="28" x2="30" y2="36" width="0.2" layer="1"/>
<wire x1="30" y1="36" x2="40" y2="36" width="0.2" layer="1"/>
<wire x1="40" y1="36" x2="40" y2="28" width="0.2" layer="1"/>
</signal>
)";
}

} // namespace SliceTest

TEST(SliceCommand, BothLegsOfOneSignalOrNetLoseOnlyTheChosenSide)
{
  // The bridge is in each expected list, also where the north side goes: the pieces of wires that
  // were cut are removed, not wires that lie whole on that side.
  const QString top = QStringLiteral("30 36 40 36");
  const struct {
    eEditor editor;
    const char* line;
    QStringList kept;
    QStringList messages;
  } cases[] = {
    // Left of a line drawn eastwards is north. The signal left in three pieces is
    // not split (airwires join them) and says so.
    {edBoard, "SLICE L (25 32) (45 32)", {"30 28 30 32", top, "40 28 40 32"}, {"Use ratsnest before deleting airwires!"}},
    {edBoard, "SLICE R (25 32) (45 32)", {"30 32 30 36", top, "40 32 40 36"}, {}},
    {edSheet, "SLICE L (25 32) (45 32)", {"30 28 30 32", top, "40 28 40 32"}, {}},
    {edSheet, "SLICE R (25 32) (45 32)", {"30 32 30 36", top, "40 32 40 36"}, {}},
  };
  for (const auto& c : cases) {
    const char* what = c.editor == edBoard ? c.line : "sheet";
    std::unique_ptr<tSliceBoardFile> file;
    if (c.editor == edBoard)
      file = std::make_unique<tSliceBoardFile>(SliceBoardWith(SliceUTrack()));
    tDrawWindow w(c.editor, file ? file->path : QString());
    if (c.editor == edSheet) {
      w.settings().SetCurrentLayer(91);
      w.Type(QStringLiteral("SET WIRE_BEND 2; LINE 0.1524 (30 28) (30 36) (40 36) (40 28)"));
      ASSERT_EQ(SliceAllWires(w.editObject()),
                (QStringList{"30 28 30 36", "30 36 40 36", "40 28 40 36"}))
        << "one net segment of three wires";
    }
    RunAndUndo(w, {QString::fromLatin1(c.line)}, 1, what);
    EXPECT_EQ(SliceAllWires(w.editObject()), c.kept) << what << " " << c.line;
    EXPECT_EQ(w.messages(), c.messages) << what;
  }
}

TEST(SliceCommand, AHeadlessRunAcrossBothLegsSavesTheKeptPieces)
{
  // The net N1 as one segment of the same three wires as the track.
  const QByteArray sheet = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<sheets>
<sheet>
<plain>
</plain>
<instances>
</instances>
<busses>
</busses>
<nets>
<net name="N1" class="0">
<segment>
<wire x1="30" y1="28" x2="30" y2="36" width="0.1524" layer="91"/>
<wire x1="30" y1="36" x2="40" y2="36" width="0.1524" layer="91"/>
<wire x1="40" y1="36" x2="40" y2="28" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";
  const struct {
    const char* file;
    QByteArray text;
    const char* line;
    const char* width;
    const char* layer;
    // These are matched against the saved file, so direction counts: the right leg runs from (40
    // 36) down to (40 28), and its pieces keep that order, 36 to 32 and 32 to 28. On the board no
    // wire may start or end at y = 28 any more, which covers both legs at once.
    std::vector<const char*> kept, gone;
  } cases[] = {
    {"u.brd",
     SliceBoardWith(SliceUTrack()),
     "SLICE R (25 32) (45 32)",
     "0.2",
     "1",
     {R"(x1="30" y1="32" x2="30" y2="36")", R"(x1="30" y1="36" x2="40" y2="36")", R"(x1="40" y1="36" x2="40" y2="32")"},
     {R"(y1="28")", R"(y2="28")"}},
    {"u.sch",
     sheet,
     "SLICE L (25 32) (45 32)",
     "0.1524",
     "91",
     {R"(x1="30" y1="28" x2="30" y2="32")", R"(x1="30" y1="36" x2="40" y2="36")", R"(x1="40" y1="32" x2="40" y2="28")"},
     {R"(x1="30" y1="32" x2="30" y2="36")", R"(x1="40" y1="36" x2="40" y2="32")", R"(x2="30" y2="36" width)"}},
  };
  for (const auto& c : cases) {
    QTemporaryDir home, work;
    const QString path = work.filePath(QLatin1String(c.file));
    ASSERT_TRUE(WriteFileBytes(path, c.text));
    const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QLatin1String(c.line) + QStringLiteral("; WRITE; QUIT"), path},
               commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, 0) << c.file << run.standardError.constData();
    EXPECT_FALSE(run.standardError.contains("ABORT")) << run.standardError.constData();
    const QString saved = QString::fromUtf8(ReadFileBytes(path));
    for (const char* wire : c.kept)
      EXPECT_TRUE(saved.contains(QStringLiteral("<wire %1 width=\"%2\" layer=\"%3\"/>")
                                   .arg(QLatin1String(wire), QLatin1String(c.width), QLatin1String(c.layer))))
        << c.file << " keeps " << wire << "\n" << saved.toStdString();
    for (const char* gone : c.gone)
      EXPECT_FALSE(saved.contains(QLatin1String(gone))) << c.file << " still has " << gone;
    // Three wires and no more: the two kept halves and the bridge. An airwire or a leftover piece
    // in the file would be counted too.
    EXPECT_EQ(saved.count(QStringLiteral("<wire ")), 3) << c.file;
  }
}

// A slice that cuts net N$5 into three pieces: R2's pin piece, the piece with the
// junction, and a stub. No two pieces that no wire joins stay one net.
TEST(SliceCommand, EveryPieceOfANetCutIntoThreeIsANetOfItsOwn)
{
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch")));
  // At (40 0) without rotation R2 has pin 1 at x = 40 - 5.08 = 34.92, where the first wire of the
  // new net begins.
  text.replace(QStringLiteral("<instance part=\"R2\" gate=\"G$1\" x=\"12.7\" y=\"12.7\" smashed=\"yes\" rot=\"R90\"/>"),
               QStringLiteral("<instance part=\"R2\" gate=\"G$1\" x=\"40\" y=\"0\" smashed=\"yes\"/>"));
  const int from = text.indexOf(QStringLiteral("<net name=\"GND\""));
  const int to = text.indexOf(QStringLiteral("</nets>"));
  ASSERT_GT(from, 0);
  // The wiring goes from the pin at (34.92 0) to (30 0) and down to (30 -10), where arms lead to
  // (25 -10) and (35 -10). The slice at x = 32 crosses the wires at y = 0 and y = -10, and L
  // removes the pieces west of it, between 32 and 30. That leaves 34.92 to 32 at the pin, the part
  // around (30 -10), and the stub from 32 to 35.
  text.replace(from, to - from,
               QStringLiteral("<net name=\"N$5\" class=\"0\">\n<segment>\n<pinref part=\"R2\" gate=\"G$1\" pin=\"1\"/>\n"
                              "<wire x1=\"34.92\" y1=\"0\" x2=\"30\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n"
                              "<wire x1=\"30\" y1=\"0\" x2=\"30\" y2=\"-10\" width=\"0.1524\" layer=\"91\"/>\n"
                              "<wire x1=\"30\" y1=\"-10\" x2=\"25\" y2=\"-10\" width=\"0.1524\" layer=\"91\"/>\n"
                              "<wire x1=\"30\" y1=\"-10\" x2=\"35\" y2=\"-10\" width=\"0.1524\" layer=\"91\"/>\n"
                              "<junction x=\"30\" y=\"-10\"/>\n</segment>\n</net>\n"));
  QTemporaryDir home, work;
  const QString path = work.filePath(QStringLiteral("in.sch"));
  ASSERT_TRUE(WriteFileBytes(path, text.toUtf8()));
  cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
  // The name out.sch is relative, so the program has to run in the work folder for the file to
  // land where the test reads it.
  options.workingDirectory = work.path();
  // GRID MM makes the numbers after SLICE millimetres. SET CONFIRM NO keeps QUIT from waiting for
  // an answer that nobody gives in such a run.
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("GRID MM 0.5; SLICE L (32 -15) (32 5); WRITE 'out.sch'; SET CONFIRM NO; QUIT"),
     path},
    options));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString saved = QString::fromUtf8(ReadFileBytes(work.filePath(QStringLiteral("out.sch"))));
  ASSERT_TRUE(saved.contains(QStringLiteral("<pinref part=\"R2\" gate=\"G$1\" pin=\"1\"/>"))) << saved.toStdString();
  // Each net of the sheet is one piece of wiring: one segment.
  int nets = 0;
  for (int at = saved.indexOf(QStringLiteral("<net name=")); at >= 0; at = saved.indexOf(QStringLiteral("<net name="), at + 1)) {
    const QString net = saved.mid(at, saved.indexOf(QStringLiteral("</net>"), at) - at);
    EXPECT_EQ(net.count(QStringLiteral("<segment>")), 1) << net.toStdString();
    ++nets;
  }
  // The three pieces of N$5, each a net now, and one more net that the replacement left in the
  // schematic.
  EXPECT_EQ(nets, 4);
}

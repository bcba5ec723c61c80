// LOCK typed into a board: everything, everything on one layer and named objects
// locked and unlocked in one undo step each with their status texts, the refused
// command forms, and clicks that lock, unlock with Shift and let a polygon's outline
// stand for the polygon.
#include "commands/d_lock.h"
#include "commands/undo.h"
#include "edit_board.h"
#include "file_contents.h"
#include "headless_run.h"
#include "message_answers.h"
#include "status_texts.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace LockTest {

using EditBoard::tEditBoard;

// R1 and R2 with their signal S1: a top wire, a via at (20 30) and a bottom polygon
// from (40 0) to (45 5); a silk-screen wire, a text and a hole among the plain objects.
const char* const LockBoard = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="45" name="Holes" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<wire x1="5" y1="5" x2="20" y2="5" width="0.254" layer="21"/>
<text x="5" y="40" size="1.27" layer="21">T</text>
<hole x="40" y="40" drill="1"/>
</plain>
<libraries>
<library name="fix">
<packages>
<package name="R0805">
<smd name="1" x="-1" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="1" y="0" dx="1.3" dy="1.5" layer="1"/>
<text x="-1" y="1.5" size="1.27" layer="25">&gt;NAME</text>
</package>
</packages>
</library>
</libraries>
<elements>
<element name="R1" library="fix" package="R0805" smashed="yes" value="10k" x="10" y="20"/>
<element name="R2" library="fix" package="R0805" smashed="yes" value="22k" x="30" y="20"/>
</elements>
<signals>
<signal name="S1">
<contactref element="R1" pad="2"/>
<contactref element="R2" pad="1"/>
<wire x1="11" y1="20" x2="29" y2="20" width="0.254" layer="1"/>
<via x="20" y="30" extent="1-16" drill="0.35"/>
<polygon width="0.254" layer="16">
<vertex x="40" y="0"/>
<vertex x="45" y="0"/>
<vertex x="45" y="5"/>
<vertex x="40" y="5"/>
</polygon>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";

// The start tags of the board's XML that carry locked="yes", without their
// coordinates' details: "element R1", "wire", "via", "polygon", "hole", "text".
QStringList Locked(const QString& xml)
{
  // The pattern wants a word character right after the bracket, so end tags, the XML declaration
  // and the DOCTYPE do not match. Group 1 is the tag name and group 2 its attribute text.
  QStringList found;
  static const QRegularExpression tag(QStringLiteral("<(\\w+)([^>]*)>"));
  for (auto it = tag.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(2).contains(QStringLiteral("locked=\"yes\"")))
      continue;
    QString entry = m.captured(1);
    const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("name=\"([^\"]*)\"")).match(m.captured(2));
    // Only an element gets its name added. Other tags stay bare, so two locked texts of a smashed
    // part show up as "attribute" twice.
    if (entry == QLatin1String("element") && name.hasMatch())
      entry += QLatin1Char(' ') + name.captured(1);
    found << entry;
  }
  // Sorting frees the expected lists from the order in which the board writes its objects.
  // Duplicates are kept, so the lists also count objects of one kind.
  found.sort();
  return found;
}

// "wire" stands twice, once for the silk-screen wire among the plain objects and once for the top
// wire of S1. The list must stay sorted to compare equal with what Locked returns.
const QStringList Everything = {"element R1", "element R2", "hole", "polygon", "text", "via", "wire", "wire"};

// Undoes the one step since `steps` and redoes it, both ends byte for byte.
void ExpectOneUndoStep(tEditBoard& b, const QString& before, int steps, const char* what)
{
  // Has to be read before the undo, as it is what the redo must bring back. The function leaves
  // the board in this redone state, so a caller that wants the earlier state must undo once more.
  const QString after = b.BoardXml();
  EXPECT_EQ(b.UndoSteps(), steps + 1) << what;
  b.canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(b.BoardXml(), before) << what << ": undo";
  b.canvas().GetUndoHandler().Redo(false);
  EXPECT_EQ(b.BoardXml(), after) << what << ": redo";
}

} // namespace LockTest

using namespace LockTest;

TEST(LockCommand, EverythingAndEverythingOnALayer)
{
  // The layer cases follow from the board: Top takes both elements, the top wire of S1 and the
  // via, which spans layers 1 to 16 and so is also found with Bottom. Unlocking tPlace frees the
  // silk-screen wire and the text, leaving six of the eight entries and a single "wire". A layer
  // may be given by number or by name in either case.
  const struct {
    const char* line;
    bool lockedBefore;
    QStringList locked;
    const char* status;
  } cases[] = {
    {"LOCK *", false, Everything, "Locked all."},
    {"LOCK -*", true, {}, "Unlocked all."},
    {"LOCK LAYER Top", false, {"element R1", "element R2", "via", "wire"}, "Locked all."},
    {"LOCK LAYER 1", false, {"element R1", "element R2", "via", "wire"}, "Locked all."},
    {"LOCK layer bottom", false, {"polygon", "via"}, "Locked all."},
    {"LOCK LAYER -tPlace", true, {"element R1", "element R2", "hole", "polygon", "via", "wire"}, "Unlocked all."},
  };
  for (const auto& c : cases) {
    // A new board for each case, so that no lock or undo step of one case reaches the next.
    tEditBoard b(false, LockBoard);
    cStatusTexts status;
    if (c.lockedBefore) {
      // An unlock has something to show only when the objects are locked first. The assertion
      // makes sure that the setup worked, as an unlock case could otherwise pass without having
      // unlocked a thing.
      b.Type(QStringLiteral("LOCK *;"));
      ASSERT_EQ(Locked(b.BoardXml()), Everything);
    }
    // The setup's "Locked all." must not count, because the case expects exactly one text, its
    // own.
    status.texts.clear();
    const QString before = b.BoardXml();
    // Read after the setup, so that the step of the preparing LOCK * is not taken for one of the
    // tested command.
    const int steps = b.UndoSteps();
    b.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << c.line << b.answers.Texts().join('|').toStdString();
    EXPECT_EQ(Locked(b.BoardXml()), c.locked) << c.line;
    EXPECT_EQ(status.texts, QStringList{QString::fromLatin1(c.status)}) << c.line;
    EXPECT_NE(dynamic_cast<cCmdLock*>(b.running()), nullptr) << c.line << ": LOCK waits for clicks";
    ExpectOneUndoStep(b, before, steps, c.line);
  }
}

TEST(LockCommand, NamedObjectsAndRefusedForms)
{
  // Lower-case r2 finds R2. The refused forms leave the board without a lock: an unknown name gets
  // its own message, a wrong number or kind of arguments the general one, and layer number 300 is
  // passed over with neither message nor status text.
  const struct {
    const char* line;
    QStringList locked;
    QStringList status;
    QStringList messages;
  } cases[] = {
    {"LOCK R1", {"element R1"}, {"Element R1 locked."}, {}},
    {"LOCK r2", {"element R2"}, {"Element R2 locked."}, {}},
    {"LOCK R9", {}, {}, {"Unknown element: R9"}},
    {"LOCK A B", {}, {}, {"Invalid Lock command."}},
    {"LOCK X 1", {}, {}, {"Invalid Lock command."}},
    {"LOCK LAYER 1 2", {}, {}, {"Invalid Lock command."}},
    {"LOCK LAYER 300", {}, {}, {}},
    {"LOCK LAYER Nowhere", {}, {}, {"Unknown layer: Nowhere"}},
  };
  for (const auto& c : cases) {
    tEditBoard b(false, LockBoard);
    cStatusTexts status;
    // Anything recorded while the board was opened is dropped, so the messages compared below
    // belong to the command alone.
    b.answers.Clear();
    b.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(Locked(b.BoardXml()), c.locked) << c.line;
    EXPECT_EQ(status.texts, c.status) << c.line;
    EXPECT_EQ(b.answers.Texts(), c.messages) << c.line;
    // No setup ran on this new board, so its history starts at 0: a successful lock makes it 1 and
    // a refused command leaves it there.
    EXPECT_EQ(b.UndoSteps(), c.locked.isEmpty() ? 0 : 1) << c.line;
  }
}

TEST(LockCommand, ClicksLockShiftClicksUnlockAndAnOutlineStandsForItsPolygon)
{
  // One board serves the whole test, so locks and undo steps add up from click to click, and the
  // expected lists hold what earlier clicks have locked.
  tEditBoard b(false, LockBoard);
  cStatusTexts status;
  // Typed without a closing semicolon, so LOCK keeps running and takes the bare coordinates of the
  // next lines as its clicks.
  b.Type(QStringLiteral("LOCK (10 20)"));
  EXPECT_EQ(Locked(b.BoardXml()), QStringList{"element R1"});
  b.Type(QStringLiteral("(10 20)"));
  EXPECT_EQ(b.UndoSteps(), 1) << "an element locked already changes nothing";
  // The point is the middle of the polygon's lower edge from (40 0) to (45 0). The lock lands on
  // the polygon as a whole, which the status text names by its net.
  b.Type(QStringLiteral("(42.5 0)"));
  EXPECT_EQ(Locked(b.BoardXml()), QStringList({"element R1", "polygon"}));
  b.Type(QStringLiteral("(20 30)"));
  // The S in the coordinates stands for the Shift key, which turns the click into an unlock. R1
  // leaves the list while polygon and via stay locked.
  b.Type(QStringLiteral("(S 10 20)"));
  EXPECT_EQ(Locked(b.BoardXml()), QStringList({"polygon", "via"}));
  // The picks also show what they found; these are LOCK's own texts.
  const QStringList texts = status.texts.filter(QRegularExpression(QStringLiteral("locked\\.$")));
  // The filter is anchored only at the end, so "unlocked." passes it too. "Element R1 locked."
  // occurs once although R1 was clicked twice, so the repeated click gives no text either.
  EXPECT_EQ(texts, QStringList({"Element R1 locked.", "Polygon in net S1 locked.", "Via in net S1 locked.",
                                "Element R1 unlocked."}));
  // R1, the polygon, the via and the unlocking of R1 make four steps; the second click on R1 added
  // none.
  EXPECT_EQ(b.UndoSteps(), 4);
  b.Type(QStringLiteral("(48 48)"));
  EXPECT_EQ(b.UndoSteps(), 4) << "a click on nothing changes nothing";
  EXPECT_NE(dynamic_cast<cCmdLock*>(b.running()), nullptr);
}

TEST(LockCommand, TheGroupByRightClick)
{
  // The first group spans (5 15) to (35 25), which takes in both elements at y 20 and the wire
  // between them but not the via at (20 30). The second holds only the polygon's two vertices at x
  // 40 and not those at x 45, and LOCK finds nothing in it to lock.
  const struct {
    const char* group;
    const char* click;
    QStringList locked;
    const char* status;
  } cases[] = {
    {"GROUP (5 15) (35 15) (35 25) (5 25) (5 15);", "LOCK (20 20 >);", {"element R1", "element R2", "wire"},
     "Parts in group locked"},
    {"GROUP (39 -1) (42 -1) (42 6) (39 6) (39 -1);", "LOCK (40 2 >);", {}, "Lock: No parts in group"},
  };
  for (const auto& c : cases) {
    tEditBoard b(false, LockBoard);
    b.Type(QString::fromLatin1(c.group));
    // The second case is about a group that exists but holds nothing to lock, so a GROUP command
    // that failed must not pass for it.
    ASSERT_TRUE(b.drawing()->GetGroup()) << c.group;
    // Created after GROUP has run, so that only the texts of LOCK are collected.
    cStatusTexts status;
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    b.Type(QString::fromLatin1(c.click));
    EXPECT_EQ(Locked(b.BoardXml()), c.locked) << c.group;
    EXPECT_EQ(status.texts, QStringList{QString::fromLatin1(c.status)}) << c.group;
    // A group without parts must not leave an empty undo step, while two elements and a wire
    // locked together count as one.
    EXPECT_EQ(b.UndoSteps(), steps + (c.locked.isEmpty() ? 0 : 1)) << c.group;
    if (!c.locked.isEmpty()) {
      b.canvas().GetUndoHandler().Undo(false);
      EXPECT_EQ(b.BoardXml(), before) << c.group;
    }
  }
}

TEST(LockCommand, TheParameterBarsButtons)
{
  tEditBoard b(false, LockBoard);
  b.Type(QStringLiteral("LOCK"));
  // The buttons' methods are called on the running command itself. The pointer is good only while
  // LOCK stays the running command, so no further line is typed in this test.
  auto* lock = dynamic_cast<cCmdLock*>(b.running());
  ASSERT_NE(lock, nullptr);
  // LockCurrentLayer takes no argument and works on the drawing's current layer, so the layer has
  // to be set before the call. Layer 16 gives the same two objects as typing LOCK layer bottom.
  b.drawing()->GetSettings().SetCurrentLayer(16);
  lock->LockCurrentLayer();
  EXPECT_EQ(Locked(b.BoardXml()), QStringList({"polygon", "via"}));
  // Polygon and via are locked already; the call adds the remaining objects and still makes one
  // step.
  lock->LockAll(true);
  EXPECT_EQ(Locked(b.BoardXml()), Everything);
  lock->LockAll(false);
  EXPECT_TRUE(Locked(b.BoardXml()).isEmpty());
  // What the layer button runs with the bar's layer; the via lies on both.
  lock->LockAllOnLayer(1, true);
  EXPECT_EQ(Locked(b.BoardXml()), QStringList({"element R1", "element R2", "via", "wire"}));
  // The via was locked through layer 1 but also reaches layer 16, so unlocking that layer frees
  // it, while the elements and the top wire keep their locks.
  lock->LockAllOnLayer(16, false);
  EXPECT_EQ(Locked(b.BoardXml()), QStringList({"element R1", "element R2", "wire"}));
  // Five calls were made and each changed the locks, so there are five steps.
  EXPECT_EQ(b.UndoSteps(), 5);
}

TEST(LockCommand, TheProgramLocksAsTheWindowDoesAndReportsABadCommand)
{
  QTemporaryDir work, home;
  const QString written = work.filePath(QStringLiteral("window.brd"));
  {
    // The window's result is saved as the reference for the program's run. The block closes the
    // board before the program is started.
    tEditBoard b(false, LockBoard);
    b.Type(QStringLiteral("LOCK *"));
    QString error;
    ASSERT_TRUE(b.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
  }
  const QString copy = work.filePath(QStringLiteral("lock.brd"));
  // The program starts from the same bytes as the window did, so the two written files can be
  // compared byte for byte.
  ASSERT_TRUE(WriteFileBytes(copy, LockBoard));
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("LOCK *; WRITE; QUIT"), copy}, commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(written));

  const QString bad = work.filePath(QStringLiteral("bad.brd"));
  ASSERT_TRUE(WriteFileBytes(bad, LockBoard));
  const cProcessResult refused = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("LOCK A B; WRITE; QUIT"), bad}, commands_test::HeadlessRunOptions(home.path())));
  EXPECT_TRUE(refused.standardError.contains("Invalid Lock command.")) << refused.standardError.constData();
  // The file still holds exactly the bytes put there, so the WRITE that follows the refused
  // command has not changed it.
  EXPECT_EQ(ReadFileBytes(bad), QByteArray(LockBoard));
}

namespace LockTest {

// The lock board with R1 smashed: its NAME and VALUE texts stand apart from it.
QByteArray SmashedLockBoard()
{
  // The lock board has no layer 27, on which the VALUE text below is placed, so that layer is put
  // in before layer 45.
  QByteArray text(LockBoard);
  text.replace(R"(<layer number="45")", R"(<layer number="27" name="tValues" color="7" fill="1" visible="yes" active="yes"/>
<layer number="45")");
  // The search text must match R1's line in LockBoard to the letter. QByteArray::replace does
  // nothing when it finds no match, so a change to that line has to be repeated here or R1
  // silently stays without its texts.
  text.replace(R"(<element name="R1" library="fix" package="R0805" smashed="yes" value="10k" x="10" y="20"/>)",
               R"(<element name="R1" library="fix" package="R0805" value="10k" x="10" y="20" smashed="yes">
<attribute name="NAME" x="9" y="22" size="1.27" layer="25"/>
<attribute name="VALUE" x="9" y="17" size="1.27" layer="27"/>
</element>)");
  return text;
}

} // namespace LockTest

TEST(LockCommand, UndoUnlocksTheTextsOfALockedElementToo)
{
  // The ways to lock R1 are by name, with everything, by layer and as part of a group. Only the
  // last needs a setup; its group spans (5 15) to (15 25) and so holds R1 but not R2 at x 30.
  const struct {
    const char* setup;
    const char* line;
  } cases[] = {
    {"", "LOCK R1"},
    {"", "LOCK *"},
    {"", "LOCK LAYER Top"},
    {"GROUP (5 15) (15 15) (15 25) (5 25) (5 15);", "LOCK (10 20 >)"},
  };
  for (const auto& c : cases) {
    const QByteArray text = SmashedLockBoard();
    tEditBoard b(false, text.constData());
    b.Type(QString::fromLatin1(c.setup));
    const QString before = b.BoardXml();
    // Looks for the attribute with whatever value, so the board must start without even a
    // locked="no".
    ASSERT_EQ(before.count(QStringLiteral("locked=")), 0) << c.line;
    const int steps = b.UndoSteps();
    b.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(Locked(b.BoardXml()).contains(QStringLiteral("element R1"))) << c.line;
    // QStringList::count counts equal entries, and Locked adds one "attribute" for each locked
    // text.
    EXPECT_EQ(Locked(b.BoardXml()).count(QStringLiteral("attribute")), 2) << c.line << ": NAME and VALUE with it";
    ExpectOneUndoStep(b, before, steps, c.line);
    // ExpectOneUndoStep ends with a redo, so R1 and its texts are locked again here. This undo
    // checks that the step can be taken back a second time.
    b.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(b.BoardXml(), before) << c.line;
    EXPECT_TRUE(Locked(b.BoardXml()).isEmpty()) << c.line;
  }
}

TEST(LockCommand, AHeadlessLockAndUndoGivesTheFileBack)
{
  QTemporaryDir work, home;
  // Each call writes the smashed board anew, so a file name may be used again without one run
  // building on another. The lambda returns a value, which rules out ASSERT macros inside it, so
  // failures are recorded with EXPECT and the run goes on.
  const auto run = [&](const QString& name, const QString& lines) {
    const QString path = work.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, SmashedLockBoard()));
    const cProcessResult result = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), lines + QStringLiteral("; WRITE; QUIT"), path},
               commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(result.exitCode, 0) << lines.toStdString() << result.standardError.constData();
    return ReadFileBytes(path);
  };
  // The baseline is written by the program too, so that differences between the hand-written XML
  // and the program's own output do not count. GRID MM is given in the other runs as well, to keep
  // the files comparable.
  const QByteArray saved = run(QStringLiteral("saved.brd"), QStringLiteral("GRID MM"));
  ASSERT_FALSE(saved.contains("locked=")) << saved.constData();
  for (const char* lines : {"GRID MM; LOCK R1; UNDO", "GRID MM; LOCK *; UNDO"})
    EXPECT_EQ(run(QStringLiteral("undone.brd"), QLatin1String(lines)), saved) << lines;
  // Undone, the lock keeps nothing behind: R1's texts go with it.
  const QByteArray moved = run(QStringLiteral("moved.brd"), QStringLiteral("GRID MM; MOVE R1 (20 40)"));
  // The texts keep their distance from the element: NAME lies at (-1 2) and VALUE at (-1 -3) from
  // R1, so moving R1 from (10 20) to (20 40) puts them at (19 42) and (19 37).
  EXPECT_TRUE(moved.contains(R"(<attribute name="NAME" x="19" y="42")")) << moved.constData();
  EXPECT_TRUE(moved.contains(R"(<attribute name="VALUE" x="19" y="37")")) << moved.constData();
  EXPECT_EQ(run(QStringLiteral("lockedmoved.brd"), QStringLiteral("GRID MM; LOCK R1; UNDO; MOVE R1 (20 40)")), moved);
}

// RATSNEST through an editor window: signal patterns, the exclusion word, clicks,
// the polygon option, the report in the status line, cancelling, undo and the
// drawing's ratsnest observer.
#include "edit_board.h"

#include "Document/Observer.h"
#include "legacyobserverhelper.h"
#include "model/o_polygo.h"
#include "scoped_setting.h"
#include "status_texts.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace EditBoard;

namespace RatsnestTest {

// Four resistors, nothing routed: GND joins four pads (three airwires), VCC, DATA
// and d1 (read as D1) two each (one airwire), ADDR is routed, and PWR holds a polygon and two pads.
const char* UnroutedBoardText()
{
  // Pads sit at -3, -1, 1 and 3 from an element's origin, so pad 3 of U3 and U4 lies at (11, 30)
  // and (31, 30). ADDR has a via on each and a wire on layer 16 between them, hence no airwire.
  // The polygon of PWR spans 2 to 8 by 40 to 46 and touches neither of its pads at (13, 30) and
  // (33, 30). In all there are 3 GND + 1 VCC + 1 DATA + 1 D1 + 1 PWR = 7 airwires, the number the
  // tests expect.
  return R"(<?xml version="1.0" encoding="utf-8"?>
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
</layers>
<board>
<plain>
<text x="40" y="40" size="2" layer="21">LABEL</text>
</plain>
<libraries>
<library name="fix">
<packages>
<package name="Q4">
<smd name="1" x="-3" y="0" dx="1" dy="1" layer="1"/>
<smd name="2" x="-1" y="0" dx="1" dy="1" layer="1"/>
<smd name="3" x="1" y="0" dx="1" dy="1" layer="1"/>
<smd name="4" x="3" y="0" dx="1" dy="1" layer="1"/>
</package>
</packages>
</library>
</libraries>
<elements>
<element name="U1" library="fix" package="Q4" value="a" x="10" y="10"/>
<element name="U2" library="fix" package="Q4" value="b" x="30" y="10"/>
<element name="U3" library="fix" package="Q4" value="c" x="10" y="30"/>
<element name="U4" library="fix" package="Q4" value="d" x="30" y="30"/>
</elements>
<signals>
<signal name="GND">
<contactref element="U1" pad="1"/>
<contactref element="U2" pad="1"/>
<contactref element="U3" pad="1"/>
<contactref element="U4" pad="1"/>
</signal>
<signal name="VCC">
<contactref element="U1" pad="2"/>
<contactref element="U2" pad="2"/>
</signal>
<signal name="DATA">
<contactref element="U1" pad="3"/>
<contactref element="U2" pad="3"/>
</signal>
<signal name="d1">
<contactref element="U3" pad="2"/>
<contactref element="U4" pad="2"/>
</signal>
<signal name="ADDR">
<contactref element="U3" pad="3"/>
<contactref element="U4" pad="3"/>
<wire x1="11" y1="30" x2="31" y2="30" width="0.254" layer="16"/>
<via x="11" y="30" extent="1-16" drill="0.3"/>
<via x="31" y="30" extent="1-16" drill="0.3"/>
</signal>
<signal name="PWR">
<contactref element="U3" pad="4"/>
<contactref element="U4" pad="4"/>
<polygon width="0.3" layer="16">
<vertex x="2" y="40"/>
<vertex x="8" y="40"/>
<vertex x="8" y="46"/>
<vertex x="2" y="46"/>
</polygon>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";
}

// The board above in an editor window, with the status texts and questions recorded.
class tRatsnestBoard
{
public:
  // The text is written to a real file first, since the document manager opens documents by path.
  // Another board can be passed in; it is only read during construction.
  explicit tRatsnestBoard(const char* text = UnroutedBoardText())
  {
    path = dir.filePath(QStringLiteral("ratsnest.brd"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(text);
    // Closing flushes the text to disk, which must happen before the document is opened from the
    // same path.
    file.close();
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkBoard);
    window->SetDocument(document);
    // Whatever was queued while the window opened is dropped, so a test starts with its own
    // command line.
    ClearCommandQueue(window->GetQueue());
    // 1001 pixels over 50 mm give 20 pixels per millimetre, a fixed scale that covers the whole
    // board above.
    canvas().SetSurfaceSize(1001, 1001);
    canvas().SetViewArea(0, Mm(50), 0, Mm(50));
    finished = QObject::connect(GetSettingsObserver(), &cLegacyObserverHelper::RatsnestFinished,
                                [this](const oDrawing* source) {
                                  // The signal names the drawing it came from; those of other
                                  // drawings are not counted.
                                  if (source == drawing())
                                    ++finishedCount;
                                });
  }
  ~tRatsnestBoard()
  {
    // The connected lambda holds this, so the connection must not outlive the fixture. It is cut
    // before the command ends, so nothing that happens during the teardown is counted.
    QObject::disconnect(finished);
    // A command still running is ended while its window exists; the window then goes before the
    // document and the recorders.
    window->EndCommand(true);
    window.reset();
  }

  void Type(const QString& text)
  {
    // The old texts are cleared, so LastStatus() speaks for the latest line only and is empty if
    // that line reported nothing. finishedCount is not reset and adds up over several lines.
    status.texts.clear();
    TypeCommandLine(window.get(), text);
  }
  QString LastStatus() const { return status.texts.isEmpty() ? QString() : status.texts.last(); }

  cDrawWindow& canvas() { return *window->GetDrawWindow(); }
  oDrawing* drawing() { return window->GetDrawing(); }
  oBoard* board() { return drawing()->GetBoard(); }
  oSignal* Signal(const char* name) { return board()->FindSignal(QString::fromLatin1(name)); }
  cObserver* Observer() { return drawing()->GetObserverManager()->FindObserver(okRatsnest); }
  // The signal's airwires as the board holds them.
  int Airwires(const char* name)
  {
    // The signal must exist, as the result of the lookup is used unchecked. Airwires are ordinary
    // wires on layer 19 among the signal's children, so this counts the objects on the board
    // independently of the numbers in the status line.
    int count = 0;
    for (cObjectList* list : Signal(name)->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (const oWire* wire = child->ToWire(); wire && wire->GetLayer() == 19)
          ++count;
    return count;
  }

  // Both recorders are members declared before the window, so they are in place when the
  // constructor opens the document.
  cMessageAnswers answers;
  cStatusTexts status;
  // Members are destroyed in reverse order, so the document reference is dropped before the
  // directory with its file is removed. Keep dir declared above document.
  QTemporaryDir dir;
  QString path;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
  int finishedCount = 0;

private:
  QMetaObject::Connection finished;
};

} // namespace RatsnestTest

using namespace RatsnestTest;

TEST(RatsnestCommand, OnlyABoardTakesTheCommand)
{
  const QStringList texts = MessagesOfLineInSchematic(QStringLiteral("RATSNEST;"));
  EXPECT_TRUE(texts.join(QLatin1Char('\n'))
                  .contains(QStringLiteral("The Ratsnest command can only be used in a board!")))
      << texts.join(QLatin1Char('|')).toStdString();
}

TEST(RatsnestCommand, ARoutedBoardHasNothingToDo)
{
  tRatsnestBoard fixture(BoardText());
  fixture.Type(QStringLiteral("RATSNEST;"));
  EXPECT_EQ(fixture.LastStatus(), QStringLiteral("Nothing to do!")) << fixture.status.texts.join('|').toStdString();
  // The end is signalled even when there was nothing to do.
  EXPECT_EQ(fixture.finishedCount, 1);
}

// A routed board whose GND polygon is not poured yet: the first RATSNEST pours it, which
// joins R1.1 and R2.2 and is work done, and says so; the second finds nothing left to do.
TEST(RatsnestCommand, APourIsWorkDone)
{
  // The new signal is put in front of the closing tag, and the replacement ends with that tag
  // again so that the XML stays well formed.
  const QByteArray text = QByteArray(BoardText()).replace("</signals>", R"(<signal name="GND">
<contactref element="R1" pad="1"/>
<contactref element="R2" pad="2"/>
<polygon width="0.3" layer="1">
<vertex x="2" y="12"/>
<vertex x="40" y="12"/>
<vertex x="40" y="28"/>
<vertex x="2" y="28"/>
</polygon>
</signal>
</signals>)");
  tRatsnestBoard fixture(text.constData());
  oSignal* ground = fixture.Signal("GND");
  ASSERT_NE(ground, nullptr);
  // IsCalculated() tells a poured polygon from one with just its outline: GND has a polygon from
  // the start, yet the count is 0 before the first run.
  const auto pouredPolygons = [ground] {
    int count = 0;
    for (cObjectList* list : ground->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (const oPolygon* polygon = child->ToPolygon(); polygon && polygon->IsCalculated())
          ++count;
    return count;
  };
  ASSERT_EQ(pouredPolygons(), 0);
  const struct {
    const char* what;
    const char* status;
  } runs[] = {
      {"the pour", "0 airwires (polygons processed: GND)"},
      {"again", "Nothing to do!"},
  };
  // Both runs share one fixture on purpose, as the second expects the state the first has left.
  // The count of 1 after each shows that the pour is neither lost nor added twice.
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    fixture.Type(QStringLiteral("RATSNEST;"));
    EXPECT_EQ(fixture.LastStatus(), QString::fromLatin1(run.status)) << fixture.status.texts.join('|').toStdString();
    EXPECT_EQ(pouredPolygons(), 1);
    EXPECT_EQ(fixture.Airwires("GND"), 0) << "the pour joins the pads";
  }
}

TEST(RatsnestCommand, TheStatusLineReportsWhatWasCalculatedAndHidden)
{
  // Names match without regard to case, and patterns may use *, ? and a set such as [MN]. For d*
  // the total is 2 while the DATA column is 1, because the other airwire belongs to D1, which has
  // no column. A line with only an exclusion calculates nothing, so its status has no count and
  // begins with a blank.
  const struct {
    const char* line;
    const char* status;
    int gnd;   // airwires of GND afterwards
    int vcc;   // of VCC
    int data;  // of DATA
  } cases[] = {
      {"RATSNEST GND VCC;", "4 airwires (selected: 3 GND, 1 VCC)", 3, 1, 0},
      {"RATSNEST gnd;", "3 airwires (selected: 3 GND)", 3, 0, 0},
      {"RATSNEST d*;", "2 airwires (selected: 1 DATA, 1 D1)", 0, 0, 1},
      {"RATSNEST ?CC G[MN]D;", "4 airwires (selected: 3 GND, 1 VCC)", 3, 1, 0},
      {"RATSNEST;", "7 airwires", 3, 1, 1},
      {"RATSNEST ! GND;", " hidden: GND", 0, 0, 0},
      {"RATSNEST VCC ! GND;", "1 airwires (selected: 1 VCC) (hidden: GND)", 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line gets a new board, because airwires stay on it after a command. The zeros in the
    // table would mean little if an earlier line had already calculated those signals.
    tRatsnestBoard fixture;
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(fixture.LastStatus(), QString::fromLatin1(c.status)) << fixture.status.texts.join('|').toStdString();
    EXPECT_EQ(fixture.Airwires("GND"), c.gnd);
    EXPECT_EQ(fixture.Airwires("VCC"), c.vcc);
    EXPECT_EQ(fixture.Airwires("DATA"), c.data);
    // One signal per line is expected, also for the line that only hides GND.
    EXPECT_EQ(fixture.finishedCount, 1);
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join('|').toStdString();
  }
}

TEST(RatsnestCommand, WrongExclusionWordsChangeNothing)
{
  // Exactly one of the two texts is set in each row; the null one is skipped below.
  const struct {
    const char* line;
    const char* error;   // shown as a command error
    const char* status;  // or in the status line
  } cases[] = {
      {"RATSNEST !;", nullptr, "Missing signal name!"},
      {"RATSNEST ! GND !;", "Only one '!' allowed!", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tRatsnestBoard fixture;
    const QString before = XmlOf(fixture.board());
    fixture.Type(QString::fromLatin1(c.line));
    if (c.error) {
      EXPECT_TRUE(fixture.answers.Contains(QString::fromLatin1(c.error))) << fixture.answers.Texts().join('|').toStdString();
    }
    if (c.status) {
      EXPECT_TRUE(fixture.status.texts.contains(QString::fromLatin1(c.status))) << fixture.status.texts.join('|').toStdString();
    }
    // In the second line GND stands before the faulty '!', so this also shows that the line is
    // refused as a whole and GND is not hidden halfway.
    EXPECT_EQ(XmlOf(fixture.board()), before);
    EXPECT_EQ(fixture.canvas().GetUndoHandler().GetUndoPosition(), 0);
    // The refused command does not stay active waiting for clicks.
    EXPECT_EQ(fixture.window->GetCurrentCommand(), nullptr);
  }
}

TEST(RatsnestCommand, HiddenAirwiresAreWrittenUndoneAndShownAgain)
{
  tRatsnestBoard fixture;
  fixture.Type(QStringLiteral("RATSNEST ! GND;"));
  ASSERT_TRUE(fixture.Signal("GND")->airwiresHidden);
  // The flag has to reach the XML too, or it would be lost on saving.
  EXPECT_TRUE(XmlOf(fixture.Signal("GND")).contains(QStringLiteral("airwireshidden=\"yes\"")))
      << XmlOf(fixture.Signal("GND")).toStdString();
  EXPECT_FALSE(fixture.Signal("VCC")->airwiresHidden);
  fixture.canvas().GetUndoHandler().Undo(false);
  EXPECT_FALSE(fixture.Signal("GND")->airwiresHidden) << "one undo step holds the change";

  // The undo has cleared the flag, so it is set once more for the second half of the test.
  fixture.Type(QStringLiteral("RATSNEST ! GND;"));
  ASSERT_TRUE(fixture.Signal("GND")->airwiresHidden);
  fixture.Type(QStringLiteral("RATSNEST;"));
  // Hidden airwires are still calculated and counted: the 7 includes the 3 of GND, which the text
  // in brackets names.
  EXPECT_EQ(fixture.LastStatus(), QStringLiteral("7 airwires (hidden: 3 GND)"));
  EXPECT_TRUE(fixture.Signal("GND")->airwiresHidden) << "all signals leave the flag as it is";
  // Naming the signal is what shows it again, in contrast to the plain command before.
  fixture.Type(QStringLiteral("RATSNEST GND;"));
  EXPECT_FALSE(fixture.Signal("GND")->airwiresHidden);
  EXPECT_EQ(fixture.Airwires("GND"), 3);
}

TEST(RatsnestCommand, UnknownNamesAskBeforeGoingOn)
{
  for (const int answer : {int(mbNo), int(mbYes)}) {
    SCOPED_TRACE(answer == mbYes ? "Yes" : "No");
    tRatsnestBoard fixture;
    const QString before = XmlOf(fixture.board());
    // The answer has to be set before the line is typed, as the question comes up while the line
    // runs.
    fixture.answers.Answer(answer);
    fixture.Type(QStringLiteral("RATSNEST VCC FOO;"));
    ASSERT_EQ(fixture.answers.Messages().size(), 1);
    EXPECT_EQ(fixture.answers.Messages()[0].text, QStringLiteral("Unknown signals: FOO\n\nContinue?"));
    if (answer == mbNo) {
      // No drops the whole command, including VCC, which is known. Here not even the finished
      // signal is sent, unlike in a cancelled run or one with nothing to do.
      EXPECT_EQ(XmlOf(fixture.board()), before);
      EXPECT_EQ(fixture.finishedCount, 0);
    } else {
      // Yes passes over FOO and goes on with the names that were found.
      EXPECT_EQ(fixture.LastStatus(), QStringLiteral("1 airwires (selected: 1 VCC)"));
    }
  }
}

TEST(RatsnestCommand, UnknownNamesAreListedShortAfterTheFifth)
{
  tRatsnestBoard fixture;
  fixture.answers.Answer(mbNo);
  // Seven unknown names are given: A1 to A5 are listed, and A6 and A7 are replaced by the dots.
  fixture.Type(QStringLiteral("RATSNEST A1 A2 A3 A4 A5 A6 A7;"));
  ASSERT_EQ(fixture.answers.Messages().size(), 1);
  EXPECT_EQ(fixture.answers.Messages()[0].text, QStringLiteral("Unknown signals: A1, A2, A3, A4, A5, ...\n\nContinue?"));
}

TEST(RatsnestCommand, PolygonsAreSkippedWhenTheOptionSaysSo)
{
  const struct {
    const char* option;
    bool notice;
  } cases[] = {{"0", true}, {"1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // The setting object is created anew for each case, before the fixture, and therefore outlives
    // it.
    cScopedSetting setting("Option.PolygonRatsnest", c.option);
    tRatsnestBoard fixture;
    fixture.Type(QStringLiteral("RATSNEST;"));
    // The comparison works both ways: the notice must be there for "0" and must be absent for "1".
    EXPECT_EQ(fixture.LastStatus().endsWith(QStringLiteral(" (Polygons have not been processed!)")), c.notice)
        << fixture.LastStatus().toStdString();
    // The mark is checked on a signal without a polygon and on one with a polygon, for both values
    // of the option.
    for (oSignal* signal : {fixture.Signal("GND"), fixture.Signal("PWR")})
      EXPECT_FALSE(signal->HasFlags(256)) << "the temporary mark is gone";
  }
}

TEST(RatsnestCommand, AStopRequestEndsTheLoop)
{
  tRatsnestBoard fixture;
  // The command shows the name of a signal in the status line while it works, so the hook can ask
  // for a stop in the middle of the loop. The hook also stores the texts in the fixture, which the
  // checks below read.
  const cStatusTextHook outer = SetStatusTextHook([&](const QString& text) {
    fixture.status.texts << text;
    if (text == QLatin1String("VCC"))
      fixture.window->slotCancelCommand();
  });
  TypeCommandLine(fixture.window.get(), QStringLiteral("RATSNEST;"));
  // The earlier hook is put back before the test ends, because the lambda refers to the local
  // fixture.
  SetStatusTextHook(outer);
  EXPECT_EQ(fixture.status.texts.last(), QStringLiteral("Canceled!")) << fixture.status.texts.join('|').toStdString();
  // GND comes before VCC and DATA after it, so the two checks lie on either side of the stop. The
  // airwires of VCC itself are left unchecked.
  EXPECT_EQ(fixture.Airwires("GND"), 3) << "the signal done before keeps its airwires";
  EXPECT_EQ(fixture.Airwires("DATA"), 0) << "signals after the request are left";
  // A cancelled run still sends the finished signal.
  EXPECT_EQ(fixture.finishedCount, 1);
}

TEST(RatsnestCommand, PointsAddTheWiresSignalAndIgnoreTexts)
{
  // The end of the line finishes the command, so the points come with the line.
  const struct {
    // (21 30) is the middle of ADDR's wire from x = 11 to 31; the signal is selected and reports 0
    // because it is routed. (40.5 40.5) hits the text LABEL, which selects nothing, so the command
    // treats all signals and reports 7.
    const char* line;
    const char* status;
  } cases[] = {
      {"RATSNEST (21 30);", "0 airwires (selected: 0 ADDR)"},
      {"RATSNEST (40.5 40.5);", "7 airwires"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tRatsnestBoard fixture;
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(fixture.LastStatus(), QString::fromLatin1(c.status)) << fixture.status.texts.join('|').toStdString();
  }
}

TEST(RatsnestCommand, TheObserverIsBackAsItWasAfterTheCommand)
{
  // Both states are needed: a command that simply enabled the observer at its end would pass the
  // first and fail the second.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    tRatsnestBoard fixture;
    cObserver* observer = fixture.Observer();
    ASSERT_TRUE(observer);
    enabled ? observer->Enable() : observer->Disable();
    // It starts as true, so the test also fails if the text "GND" never arrives and the hook takes
    // no sample.
    bool seenDuring = true;
    const cStatusTextHook outer = SetStatusTextHook([&](const QString& text) {
      if (text == QLatin1String("GND"))
        seenDuring = observer->IsEnabled();
    });
    fixture.Type(QStringLiteral("RATSNEST;"));
    // The hook is taken out while observer and seenDuring, which it refers to, still exist.
    SetStatusTextHook(outer);
    EXPECT_FALSE(seenDuring) << "the observer is off while the command works";
    EXPECT_EQ(observer->IsEnabled(), enabled);
  }
}

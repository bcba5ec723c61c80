/*
 * Checks how a board becomes a router layout and how results return to the board. The tests build
 * a board as text, load it into a tSetupBoard, choose the routed layers and call PrepareJob, then
 * look at the job's layout lists, via spans and recorded messages. Questions the set-up asks are
 * answered from a queue that must be filled before Prepare is called. For the way back, wires and
 * vias are added to the layout by hand and WriteResults is called inside an undo step, without
 * running a search. Board layers count from 1, router layers from 0 over the routed layers only.
 */
#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "../model/board_file.h"
#include "ar_board_text.h"
#include "message_answers.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// These are the codes handed to cMessageAnswers::Answer. It has to be called before the step that
// asks.
constexpr int kYes = 0x4000;
constexpr int kNo = 0x10000;

// A library of one package: a pad "P" at the origin and SMDs "T" on the top and "B"
// on the bottom layer beside it.
const char* const kSetupLibrary = "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"PK\">\n"
                                  "<pad name=\"P\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n"
                                  "<smd name=\"T\" x=\"3\" y=\"0\" dx=\"1\" dy=\"0.6\" layer=\"1\"/>\n"
                                  "<smd name=\"B\" x=\"-3\" y=\"0\" dx=\"1\" dy=\"0.6\" layer=\"16\"/>\n"
                                  "</package>\n</packages>\n</library>\n</libraries>\n";

// Element number i stands at (10 * i, 10). With the library above, its pad P is at x = 10 * i, its
// SMD T at 10 * i + 3 and its SMD B at 10 * i - 3. So T of E1 is at 13 and T of E2 at 23, and the
// tests place their wires by these numbers.
QString SetupElements(int count)
{
  QString text = QStringLiteral("<elements>\n");
  for (int i = 1; i <= count; ++i)
    text += QStringLiteral(
                "<element name=\"E%1\" library=\"lib\" package=\"PK\" value=\"\" x=\"%2\" y=\"10\"/>\n")
                .arg(i)
                .arg(10 * i);
  return text + QStringLiteral("</elements>\n");
}

QString SetupSignal(const QString& name, const QString& inside)
{
  return QStringLiteral("<signal name=\"%1\">\n%2</signal>\n").arg(name, inside);
}

// Without a tag the routetag attribute is left out altogether rather than written empty.
QString Ref(int element, const char* pad, const char* tag = nullptr)
{
  return QStringLiteral("<contactref element=\"E%1\" pad=\"%2\"%3/>\n")
      .arg(element)
      .arg(QLatin1String(pad))
      .arg(tag ? QStringLiteral(" routetag=\"%1\"").arg(QLatin1String(tag)) : QString());
}

QString SetupWire(double x1, double y1, double x2, double y2, int layer, double width = 0.2)
{
  return ArWireText(x1, y1, x2, y2, layer, width);
}

QString SetupVia(double x, double y, const char* extent)
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"%3\" drill=\"0.4\"/>\n")
      .arg(x)
      .arg(y)
      .arg(QLatin1String(extent));
}

// A board of elements and signals; the plain objects default to a 100 x 50 mm outline.
QString SetupBoardText(const QString& signalText, int elements, const QString& plain = QString())
{
  // Only a null plain text brings in the default outline. Any other text replaces it completely,
  // so a test passing its own plain objects has to add the dimension wires it needs.
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    const QString outline = SetupWire(0, 0, 100, 0, 20) + SetupWire(100, 0, 100, 50, 20) +
                            SetupWire(100, 50, 0, 50, 20) + SetupWire(0, 50, 0, 0, 20);
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") +
                                                           (plain.isNull() ? outline : plain) +
                                                           QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QLatin1String(kSetupLibrary));
    body.replace(QLatin1String("<elements>\n</elements>\n"), SetupElements(elements));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + signalText + QStringLiteral("</signals>\n"));
    return body;
  });
}

// Keeps the recorded messages, the board, its window and a job together for one case. By default
// the job routes layers 1 and 16 and all signals are marked for routing. A test can still change
// passes, rules or layers before it calls Prepare.
struct tSetupBoard {
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded;
  cDrawWindow window;
  cAutoMain job{0};

  explicit tSetupBoard(const QString& text, const char* layerSetup = nullptr)
      : loaded(BoardFileTest::LoadBoard(text))
  {
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    if (!loaded.Board())
      return;
    // The design rules only hold the new layer setup as text. ApplyLayerSetup follows to bring it
    // to the drawing, and both happen before the job is prepared.
    if (layerSetup) {
      loaded.drawing->GetDesignRules()->SetLayerSetup(QString::fromLatin1(layerSetup));
      loaded.drawing->ApplyLayerSetup(QString());
    }
    window.SetDrawing(loaded.drawing.get());
    cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
    job.CopyPassesFrom(loaded.Board()->GetAutorouterParams());
    Route({1, 16});
  }
  ~tSetupBoard() { window.SetDrawing(nullptr); }

  // The routed board layers, every direction; the others not used.
  void Route(std::initializer_list<int> layers)
  {
    // Only the first pass is changed. PrefDir is indexed from 0 while board layers start at 1, so
    // layer 16 is entry 15. Each call first switches off all 16 layers, so it replaces the earlier
    // choice and doesn't add to it.
    tArPassParams& head = job.Passes().front();
    for (int l = 1; l <= 16; ++l)
      head.PrefDir[l - 1] = 2;
    for (int l : layers)
      head.PrefDir[l - 1] = 0;
  }
  bool Prepare() { return PrepareJob(job, &window, false, 0.0, true); }

  // The router signal of a board signal's number.
  const tSignal* Signal(int number) const
  {
    // Before a successful set-up there may be no layout. The search then gives null, which Count
    // below takes as no segments.
    for (const tSignal* s = job.layout ? job.layout->signalList : nullptr; s; s = s->next)
      if (s->number == number)
        return s;
    return nullptr;
  }
  static int Count(const tSignal* signal)
  {
    int n = 0;
    for (const tSegment* s = signal ? signal->segments : nullptr; s; s = s->next)
      ++n;
    return n;
  }
  // Every via of the layout's signals as "first-last" router indices.
  QStringList Vias() const
  {
    QStringList out;
    for (const tSignal* s = job.layout ? job.layout->signalList : nullptr; s; s = s->next)
      for (const tSegment* g = s->segments; g; g = g->next)
        for (const tVia* v = g->vias; v; v = v->next)
          out << QStringLiteral("%1-%2").arg(v->firstLayer).arg(v->lastLayer);
    return out;
  }
  // Gives the grid column of a board x: offset and half a grid step are added, then the quotient
  // is cut to a whole number. The sum is formed in double, so large coordinates can't overflow 32
  // bits.
  int Column(int32_t x) const
  {
    return int(std::trunc((double(x) + job.XOffset() + job.HalfGrid()) / job.WorkingRecord().RoutingGrid));
  }
};

} // namespace

// Each case gives the routed layers, the layer setup, the expected question and the via spans in
// router indices. An answer of 0 means no question is expected, and an empty question text means
// that no message may appear. A null setup keeps the one the document brings along.
TEST(ArSetup, RoutingLayersViaSpansAndTheQuestionOnLayersNotRouted)
{
  struct tCase {
    const char* name;
    std::initializer_list<int> layers;
    const char* setup;
    QString signalText;
    int answer;
    bool result;
    QStringList vias;
    QString question;
  };
  // One wire on the top and one on the bottom layer, so the number found in the layout shows which
  // layers were taken over.
  const QString wires = SetupWire(20, 20, 30, 20, 1) + SetupWire(20, 30, 30, 30, 16);
  const tCase cases[] = {
      {"one routing layer: the bottom wire is left out silently, a through via stands on layer 0",
       {1},
       nullptr,
       SetupSignal(QStringLiteral("S"), wires + SetupVia(25, 25, "1-16")),
       0,
       true,
       {QStringLiteral("0-0")},
       QString()},
      {"layers 1 and 16 with a buried via: it is left out and the question lists its layers",
       {1, 16},
       nullptr,
       SetupSignal(QStringLiteral("S"), wires + SetupVia(25, 25, "2-15")),
       kYes,
       true,
       {},
       QStringLiteral(
           "Layer 2 (Route2), 3 (Route3), 4 (Route4), 5 (Route5), 6 (Route6), 7 (Route7), 8 (Route8), "
           "9 (Route9), 10 (Route10), 11 (Route11), 12 (Route12), 13 (Route13), 14 (Route14), "
           "15 (Route15) used but not enabled!")},
      {"the same answered No",
       {1, 16},
       nullptr,
       SetupSignal(QStringLiteral("S"), wires + SetupVia(25, 25, "2-15")),
       kNo,
       false,
       {},
       QStringLiteral("Layer 2 (Route2)")},
      {"a through via with layers 1, 2 and 16 joins router layers 0 and 2",
       {1, 2, 16},
       "(1*2*16)",
       SetupSignal(QStringLiteral("S"), wires + SetupVia(25, 25, "1-16")),
       0,
       true,
       {QStringLiteral("0-2")},
       QString()},
      {"a wire on tRestrict without layer 1 routed asks for layer 1",
       {2, 16},
       "(1*2*16)",
       SetupSignal(QStringLiteral("S"), SetupWire(20, 30, 30, 30, 16)),
       kYes,
       true,
       {},
       QStringLiteral("Layer 1 (Top) used but not enabled!")},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QString plain;
    // The case's name decides about the plain objects: only a name containing "tRestrict" gets the
    // wire on layer 41, together with one diagonal dimension wire in place of the outline.
    // Rewording that name changes what is tested.
    if (QString::fromLatin1(c.name).contains(QLatin1String("tRestrict")))
      plain = SetupWire(0, 0, 100, 50, 20) + SetupWire(40, 40, 45, 40, 41);
    tSetupBoard board(SetupBoardText(c.signalText, 0, plain), c.setup);
    board.Route(c.layers);
    if (c.answer)
      board.answers.Answer(c.answer);
    EXPECT_EQ(board.Prepare(), c.result);
    const QStringList texts = board.answers.Texts();
    if (c.question.isEmpty()) {
      EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
      const tSignal* signal = board.Signal(1);
      ASSERT_TRUE(signal);
      int wiresInLayout = 0;
      for (const tSegment* g = signal->segments; g; g = g->next)
        for (const tWire* w = g->wires; w; w = w->next)
          ++wiresInLayout;
      // With layer 1 alone the bottom wire is dropped, leaving 1. In the other cases without a
      // question both 1 and 16 are routed, so both wires remain.
      EXPECT_EQ(wiresInLayout, c.layers.size() == 1 ? 1 : 2);
    } else {
      ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
      // A part of the text is enough here, because the case answered No lists only the beginning
      // of the layer list.
      EXPECT_TRUE(texts[0].contains(c.question)) << texts[0].toStdString();
      // Without pours on those layers the question says nothing of them.
      EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" used but not enabled!\n\nObjects therein may collide with vias "
                                                   "placed by the autorouter.\n\nDo you wish to run the autorouter "
                                                   "anyway?")))
          << texts[0].toStdString();
      EXPECT_EQ(board.answers.Messages()[0].flags, mkWarning | mbYes | mbNo | mkSecondIsDefault)
          << "No is the default";
    }
    // After a refused question the set-up has failed, so there are no vias to compare.
    if (c.result)
      EXPECT_EQ(board.Vias(), c.vias);
  }
}

// Checks the grid offset for a board edge on, right of and left of the origin. An edge at or left
// of the origin falls into column 2 and one right of it into column 3. The far cases lie 40000 *
// 6400 = 256000000 units (800 mm) away, which fits 32 bits although the step count exceeds 32767.
TEST(ArSetup, TheBoardsLeftEdgeLiesTwoOrThreeCellsInsideTheGrid)
{
  struct tCase {
    const char* name;
    double stepsFromOrigin;
    int column;
  };
  // A grid of 0.02 mm, so that 40000 steps still lie on a board.
  const tCase cases[] = {
      {"at the origin", 0, 2},
      {"ten steps right of it", 10, 3},
      {"three steps left of it", -3, 2},
      {"40000 steps right of it: beyond a 16-bit quotient", 40000, 3},
      {"40000 steps left of it", -40000, 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double left = c.stepsFromOrigin * 0.02;
    // The dimension lines have no width, so the expected left edge is the wires' own x without
    // half a line width.
    tSetupBoard board(
        SetupBoardText(SetupSignal(QStringLiteral("S"), QString()), 0,
                       SetupWire(left, 0, left + 5, 0, 20, 0) + SetupWire(left + 5, 0, left + 5, 5, 20, 0)));
    board.job.Passes().front().RoutingGrid = 6400;
    // Column divides by the working record's grid, so the pass has to be loaded before
    // SetRoutingArea and the column check. At 320000 units per mm, 6400 units are the 0.02 mm used
    // for the edge above.
    ASSERT_TRUE(board.job.PreparePass(3, true, 6400)) << "the grid override sets 0.02 mm";
    SetRoutingArea(board.job, *board.loaded.Board());
    const int32_t x = board.job.boardBox[0];
    EXPECT_EQ(x, int32_t(std::lround(c.stepsFromOrigin * 6400)));
    EXPECT_EQ(board.Column(x), c.column);
    EXPECT_EQ(board.job.Area()[0], x);
  }
}

TEST(ArSetup, SignalsBecomeSegmentsWithRouteGroupsAndDifferentialPairsAreAskedFor)
{
  {
    SCOPED_TRACE("three lone pads are three segments, one connected piece one");
    // LONE has three pads and no wire, hence three segments. ONE_P joins T of E1 at x = 13 to T of
    // E2 at x = 23 by a wire, hence one. ONE_P and ONE_N are named like a differential pair, but
    // neither has anything left to route, so no question may come.
    tSetupBoard board(SetupBoardText(
        SetupSignal(QStringLiteral("LONE"), Ref(1, "P") + Ref(2, "P") + Ref(3, "P")) +
            SetupSignal(QStringLiteral("ONE_P"), Ref(1, "T") + Ref(2, "T") + SetupWire(13, 10, 23, 10, 1)) +
            SetupSignal(QStringLiteral("ONE_N"), QString()),
        3));
    ASSERT_TRUE(board.Prepare());
    EXPECT_EQ(tSetupBoard::Count(board.Signal(1)), 3);
    EXPECT_EQ(tSetupBoard::Count(board.Signal(2)), 1) << "a connected pair signal is not asked for";
    EXPECT_TRUE(board.answers.Texts().isEmpty());
  }
  {
    SCOPED_TRACE("route tags: the same tag shares a number in one group, gets a new one in another");
    // T of E1 and T of E2 share tag A and are joined by the wire from 13 to 23. T of E3 has the
    // same tag but stands alone, and T of E4 has none.
    tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), Ref(1, "T", "A") + Ref(2, "T", "A") +
                                                                          SetupWire(13, 10, 23, 10, 1) +
                                                                          Ref(3, "T", "A") + Ref(4, "T")),
                                     4));
    ASSERT_TRUE(board.Prepare());
    // The connected pair, the lone tagged SMD and the untagged one, each its segment.
    int pair = -1, pairOther = -1, tagged = -1, untagged = -1;
    // The segments are told apart by content, not by their order in the list. Two SMDs mean the
    // joined pair, and x = 43 mm is T of E4 (10 * 4 + 3). The starting value -1 makes a segment
    // that never turned up fail the checks below.
    for (const tSegment* g = board.Signal(1)->segments; g; g = g->next) {
      ASSERT_TRUE(g->smds);
      if (g->smds->next) {
        pair = g->smds->routeGroup;
        pairOther = g->smds->next->routeGroup;
      } else if (g->smds->x == 43 * 320000) {
        untagged = g->smds->routeGroup;
      } else {
        tagged = g->smds->routeGroup;
      }
    }
    EXPECT_EQ(pair, pairOther) << "one tag in one group: one number";
    EXPECT_GT(pair, 0);
    EXPECT_GT(tagged, 0);
    EXPECT_NE(tagged, pair) << "the same tag in another group: a new number";
    EXPECT_EQ(untagged, 0);
  }
  {
    SCOPED_TRACE("six unfinished pair signals: four names and ...");
    QString text;
    for (const char* name : {"A_P", "A_N", "B_P", "B_N", "C_P", "C_N"})
      text += SetupSignal(QString::fromLatin1(name), Ref(1, "P") + Ref(2, "P"));
    tSetupBoard board(SetupBoardText(text, 2));
    board.answers.Answer(kNo);
    EXPECT_FALSE(board.Prepare());
    ASSERT_EQ(board.answers.Texts().size(), 1);
    QStringList names;
    // The expected names are read from the board's own signal list, so the check doesn't depend on
    // the order in which the signals were written in the text.
    ForEachObject(board.loaded.Board()->GetSignals(), [&](oAny* s) { names << s->ToSignal()->GetName(); });
    EXPECT_EQ(board.answers.Texts()[0],
              QStringLiteral(
                  "You are about to auto-route the differential pair signals\n %1, ...\nDifferential pairs "
                  "should always be routed manually.\n\nDo you wish to continue?")
                  .arg(names.mid(0, 4).join(QStringLiteral(", "))));
  }
  {
    SCOPED_TRACE("an SMD on the bottom layer that is not routed asks, and Yes leaves it out");
    tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), Ref(1, "B") + Ref(1, "T")), 1));
    // Layer 16 exists in the setup but is not routed, so SMD B of E1 can't be reached while T on
    // layer 1 can. That leaves one SMD in the layout after the answer Yes.
    board.Route({1, 2});
    board.loaded.drawing->GetDesignRules()->SetLayerSetup(QStringLiteral("(1*2*16)"));
    board.loaded.drawing->ApplyLayerSetup(QString());
    board.answers.Answer(kYes);
    ASSERT_TRUE(board.Prepare());
    EXPECT_EQ(board.answers.Texts(),
              QStringList{QStringLiteral("Unreachable smd-pad in layer 16 (Bottom).\n\nContinue?")});
    EXPECT_EQ(board.answers.Messages()[0].flags, mkWarning | mbYes | mbNo) << "Yes is the default";
    int smds = 0;
    for (const tSegment* g = board.Signal(1)->segments; g; g = g->next)
      for (const tSmd* smd = g->smds; smd; smd = smd->next)
        ++smds;
    EXPECT_EQ(smds, 1);
  }
}

// Puts one object of each kind into the layout by hand and checks which ones reach the board. It
// also checks that a router signal without a board signal makes the whole write fail before
// anything is added.
TEST(ArSetup, OnlyNewWiresAndViasAreWrittenBackAndAMissingSignalWritesNothing)
{
  tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), Ref(1, "T") + Ref(2, "T")), 2));
  ASSERT_TRUE(board.Prepare());
  const int32_t mm = 320000;
  tSignal* signal = const_cast<tSignal*>(board.Signal(1));
  ASSERT_TRUE(signal);
  tSegment* segment = signal->segments;
  // The segment is marked as a new path before objects are added to it, just as the stray segment
  // below is, because only new objects are written back.
  segment->flags |= kSegNewPath;
  // Only this wire and the via below are to arrive on the board. The second wire starts and ends
  // at (18, 10), the third carries kObjRippedUp, and the arc is not expected either. The width of
  // 64000 units is 0.2 mm.
  AddWire(board.job, *segment, 13 * mm, 10 * mm, 18 * mm, 10 * mm, 64000, 0, false);
  AddWire(board.job, *segment, 18 * mm, 10 * mm, 18 * mm, 10 * mm, 64000, 0, false);
  AddWire(board.job, *segment, 18 * mm, 10 * mm, 23 * mm, 12 * mm, 64000, 0, false)->flags |= kObjRippedUp;
  AddVia(board.job, *segment, 18 * mm, 10 * mm, 0, 0, 128000, 0, 1, 1);
  AddArc(board.job, *segment, 0, 0, mm, mm, 0, mm, 64000, 0, true, true, false);
  oSignal* boardSignal = board.loaded.Board()->FindSignal(QStringLiteral("S"));
  // Lists the signal's wires and vias as sorted text, so the comparison doesn't depend on the
  // order in which they were written.
  auto contents = [&] {
    QStringList out;
    for (cObjectListIterator it(const_cast<cObjectList&>(boardSignal->GetChildren()));
         oAny* child = it.Current(); it.Next())
      if (const oWire* w = child->ToWire())
        out << QStringLiteral("wire %1 %2 %3 %4 layer %5")
                   .arg(w->x1)
                   .arg(w->y1)
                   .arg(w->x2)
                   .arg(w->y2)
                   .arg(w->layer);
      else if (const oVia* v = child->ToVia())
        out << QStringLiteral("via %1").arg(FormatViaSpan(v->GetSpan()));
    out.sort();
    return out;
  };

  // A second router signal whose board signal does not exist.
  tSignal* stray = NewSignal(board.job, *board.job.layout, 9, 0, false);
  tSegment* straySegment = NewSegmentLocked(board.job, stray->segments);
  straySegment->flags |= kSegNewPath;
  AddWire(board.job, *straySegment, 0, 0, mm, 0, 64000, 0, false);
  board.loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  EXPECT_FALSE(WriteResults(board.job, *board.job.layout, *board.loaded.Board()));
  EXPECT_TRUE(contents().isEmpty()) << "nothing is written when one signal is missing";

  // Taking the stray out by moving the list head relies on NewSignal having put it first. Its next
  // pointer is cleared, and its segments are freed before the signal itself, since they are
  // reached only through it.
  board.job.layout->signalList = stray->next;
  stray->next = nullptr;
  tSegment* strays = stray->segments;
  FreeSegments(strays);
  std::free(stray);
  ASSERT_TRUE(WriteResults(board.job, *board.job.layout, *board.loaded.Board()));
  board.loaded.drawing->EndUndoStep();
  EXPECT_TRUE(board.answers.Texts().isEmpty()) << board.answers.Texts().join(QLatin1Char('|')).toStdString();
  // Router layers 0 and 1 come back as board layers 1 and 16, so the via is written as 1-16 and
  // the wire on layer 1.
  EXPECT_EQ(
      contents(),
      (QStringList{
          QStringLiteral("via 1-16"),
          QStringLiteral("wire %1 %2 %3 %4 layer 1").arg(13 * mm).arg(10 * mm).arg(18 * mm).arg(10 * mm)}))
      << "neither the zero-length wire nor the ripped-up one nor the arc";
}

TEST(ArSetup, RoutingLayersMustBeInTheLayerSetupAndActiveAndTheirViaSpansAreTranslated)
{
  {
    SCOPED_TRACE("a layer outside the setup, then a deactivated one: one message for both");
    tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), QString()), 0));
    board.Route({1, 2, 16});
    EXPECT_FALSE(board.Prepare());
    // Layer info is indexed by board layer number here. With this bit cleared, layer 16 counts as
    // deactivated, and the second Prepare fails for that reason although layer 2 is no longer
    // routed.
    board.loaded.drawing->GetSettings().GetLayerInfo().flags[16] &= uint8_t(~0x02);
    board.Route({1, 16});
    EXPECT_FALSE(board.Prepare());
    EXPECT_EQ(board.answers.Texts(),
              QStringList{QStringLiteral(
                  "The layer '2 (Route2)' is not available in the layer setup.\nYou can either "
                  "disable the layer here or enable it in the Design Rules.")});
    // Constructing another job makes the message available again. The second failure above stayed
    // silent, but after this line the same board.job reports its deactivated layer. The test thus
    // relies on state that jobs share.
    cAutoMain another;
    board.answers.Clear();
    EXPECT_FALSE(board.Prepare());
    EXPECT_EQ(board.answers.Texts(),
              QStringList{QStringLiteral("Can't route a deactivated layer: 16 (Bottom)")});
  }
  {
    SCOPED_TRACE("the via spans of the setup between router layers");
    tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), QString()), 0), "((1*2)+(15*16))");
    // The four layers become router layers 0 to 3. The table is indexed by the two layers to be
    // joined, in either order, and its first entry is the span to use. Layer pair 15-16 is found
    // at [3][2] as span 2-3.
    board.Route({1, 2, 15, 16});
    ASSERT_TRUE(board.Prepare());
    const cViaSpanTable& table = board.job.ViaSpanTable();
    EXPECT_EQ(table.spanLists[1][0][0], MakeViaSpan(0, 1)) << "1-2 joins router layers 0 and 1";
    EXPECT_EQ(table.spanLists[0][1][0], MakeViaSpan(0, 1));
    EXPECT_EQ(table.spanLists[3][2][0], MakeViaSpan(2, 3)) << "15-16 joins router layers 2 and 3";
    EXPECT_EQ(table.spanLists[0][3][0], MakeViaSpan(0, 3)) << "the through via";
    EXPECT_FALSE(IsValidViaSpan(table.spanLists[0][4][0])) << "no fifth router layer";
  }
}

TEST(ArSetup, TheBoardsOtherCopperAndKeepOutsGoToTheirLists)
{
  // A plain copper wire, a text on the top layer, a restrict rectangle of each kind, an
  // element whose pad belongs to no signal.
  const QString plain = SetupWire(0, 0, 100, 0, 20, 0) + SetupWire(100, 0, 100, 50, 20, 0) +
                        SetupWire(40, 40, 60, 40, 1) + SetupWire(40, 45, 60, 45, 21) +
                        QStringLiteral("<text x=\"5\" y=\"5\" size=\"2\" layer=\"1\">AB</text>\n"
                                       "<rectangle x1=\"1\" y1=\"1\" x2=\"2\" y2=\"2\" layer=\"41\"/>\n"
                                       "<rectangle x1=\"3\" y1=\"1\" x2=\"4\" y2=\"2\" layer=\"42\"/>\n"
                                       "<rectangle x1=\"5\" y1=\"1\" x2=\"6\" y2=\"2\" layer=\"43\"/>\n");
  // Only T of E1 is in the signal. Pad P and the bottom SMD B of the same element are connected to
  // nothing and must turn up among the obstacles.
  tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), Ref(1, "T")), 1, plain));
  ASSERT_TRUE(board.Prepare());
  const tLayout& layout = *board.job.layout;
  // Turns a segment list into sorted text, so that a list can be compared as a whole without
  // regard to its order.
  auto describe = [](const tSegment* list) {
    QStringList out;
    for (const tSegment* g = list; g; g = g->next) {
      for (const tWire* w = g->wires; w; w = w->next)
        out << QStringLiteral("wire on %1").arg(w->layer);
      for (const tRect* r = g->rects; r; r = r->next)
        out << QStringLiteral("rect on %1").arg(r->layer);
      for (const tPad* p = g->pads; p; p = p->next)
        out << QStringLiteral("pad");
      for (const tSmd* s = g->smds; s; s = s->next)
        out << QStringLiteral("smd on %1").arg(s->layer);
    }
    out.sort();
    return out.join(QStringLiteral(", "));
  };
  // The wire is the one on layer 1 from (40, 40) to (60, 40), and the rectangle is what the text
  // "AB" on the top layer becomes. The three restrict rectangles are not in this list, as the
  // checks on the restrict lists below account for all of them. The SMD on layer 16 shows as
  // router layer 1.
  EXPECT_EQ(describe(layout.obstacles), QStringLiteral("pad, rect on 0, smd on 1, wire on 0"))
      << "the pad and the bottom SMD of the element are no signal's; the silk-screen wire is no copper";
  EXPECT_EQ(describe(layout.outlines), QStringLiteral("wire on 0, wire on 0, wire on 1, wire on 1"))
      << "each dimension wire on every router layer";
  // The rectangles on layers 41 and 42 keep routes off router layers 0 and 1. The one on layer 43
  // concerns vias only and is entered once, on layer 0.
  EXPECT_EQ(describe(layout.routeRestricts), QStringLiteral("rect on 0, rect on 1"));
  EXPECT_EQ(describe(layout.viaRestricts), QStringLiteral("rect on 0"));
  EXPECT_EQ(layout.obstacles->flags & (kSegKindMask | kSegFixed), kSegObstacle | kSegFixed);
  EXPECT_EQ(layout.outlines->flags & kSegKindMask, kSegOutline);
}

// A cut-out is no copper: it goes into no list. A hole of the board or of a package and a
// milled contour cut the board: they go into the outlines on every router layer, as the
// dimension does, the hole as a disc its drill wide, grown to keep a via the drill
// distance from it where that is more than the distance to the dimension. A slot milled
// inside a pad is the pad's hole.
TEST(ArSetup, HolesAndMilledContoursAreOutlinesAndCutoutsNothing)
{
  const QString cutout = QStringLiteral("<polygon width=\"0.254\" layer=\"1\" pour=\"cutout\">"
                                        "<vertex x=\"10\" y=\"10\"/><vertex x=\"20\" y=\"10\"/>"
                                        "<vertex x=\"20\" y=\"20\"/></polygon>\n");
  const QString plain = SetupWire(0, 0, 100, 0, 20, 0) + cutout +
                        QStringLiteral("<hole x=\"30\" y=\"30\" drill=\"1\"/>\n") +
                        SetupWire(40, 30, 50, 30, 46, 0.5);
  // The package gains a hole 2 mm right of its origin, a cut-out and a slot milled in
  // its pad; the element E1 stands at (10, 10) turned a quarter round.
  QString text = SetupBoardText(SetupSignal(QStringLiteral("S"), Ref(1, "T")), 1, plain);
  // The package's cut-out is the board's one scaled down: "10" becomes "1" and "20" becomes "2".
  // The quotes are part of the search, so the width 0.254 is not touched. The slot from -0.2 to
  // 0.2 lies well inside the pad, whose diameter is 1.6.
  text.replace(QLatin1String("<pad name=\"P\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n"),
               QStringLiteral("<pad name=\"P\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n"
                              "<hole x=\"2\" y=\"0\" drill=\"0.5\"/>\n") +
                   QString(cutout)
                       .replace(QLatin1String("\"10\""), QStringLiteral("\"1\""))
                       .replace(QLatin1String("\"20\""), QStringLiteral("\"2\"")) +
                   SetupWire(-0.2, 0, 0.2, 0, 46, 0));
  // The quarter turn carries the package point (2, 0) to (0, 2), so with the element at (10, 10)
  // the hole is expected at (10, 12). The check below proves that the text was really replaced,
  // since a replace without a match goes unnoticed.
  text.replace(QLatin1String("x=\"10\" y=\"10\"/>\n</elements>"),
               QStringLiteral("x=\"10\" y=\"10\" rot=\"R90\"/>\n</elements>"));
  ASSERT_TRUE(text.contains(QLatin1String("rot=\"R90\"")));
  const int32_t mm = 320000;
  // The field grown is the amount by which a hole's radius must exceed half its drill. With 0.5 mm
  // to the dimension and 0.2 mm between drills nothing is added. With 0.1 and 0.3 mm the
  // difference of 0.2 mm, 64000 units, is added.
  const struct {
    const char* name;
    double copperDimension, drill;
    int32_t grown;
  } cases[] = {{"the distance to the dimension is the larger", 0.5, 0.2, 0},
               {"the drill distance is the larger", 0.1, 0.3, int32_t(0.2 * mm)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tSetupBoard board(text);
    cDesignRules& rules = *board.loaded.drawing->GetDesignRules();
    rules.mdCopperDimension = int(c.copperDimension * mm);
    rules.mdDrill = int(c.drill * mm);
    ASSERT_TRUE(board.Prepare());
    const tLayout& layout = *board.job.layout;
    QStringList circles, wires;
    for (const tSegment* g = layout.outlines; g; g = g->next) {
      // The expected growth is taken off the radius again, so both cases can be compared with the
      // same text.
      for (const tCircle* k = g->circles; k; k = k->next)
        circles << QStringLiteral("%1,%2 r%3 w%4 on %5")
                       .arg(double(k->x) / mm)
                       .arg(double(k->y) / mm)
                       .arg(double(k->radius - c.grown) / mm)
                       .arg(k->width)
                       .arg(k->layer);
      for (const tWire* w = g->wires; w; w = w->next)
        wires << QStringLiteral("%1,%2-%3,%4 w%5 on %6")
                     .arg(double(w->x1) / mm)
                     .arg(double(w->y1) / mm)
                     .arg(double(w->x2) / mm)
                     .arg(double(w->y2) / mm)
                     .arg(double(w->width) / mm)
                     .arg(w->layer);
    }
    circles.sort();
    wires.sort();
    EXPECT_EQ(
        circles.join(QStringLiteral("; ")),
        QStringLiteral("10,12 r0.25 w0 on 0; 10,12 r0.25 w0 on 1; 30,30 r0.5 w0 on 0; 30,30 r0.5 w0 on 1"))
        << "the package's hole where the turned element puts it";
    EXPECT_EQ(
        wires.join(QStringLiteral("; ")),
        QStringLiteral("0,0-100,0 w0 on 0; 0,0-100,0 w0 on 1; 40,30-50,30 w0.5 on 0; 40,30-50,30 w0.5 on 1"))
        << "the milled line, not the slot inside the pad";
    // All four lists are searched, so a cut-out that landed in the wrong one would be found as
    // well.
    int polygons = 0;
    for (const tSegment* list :
         {layout.obstacles, layout.outlines, layout.routeRestricts, layout.viaRestricts})
      for (const tSegment* g = list; g; g = g->next)
        for (const tArPolygon* p = g->polygons; p; p = p->next)
          ++polygons;
    EXPECT_EQ(polygons, 0) << "neither cut-out is an obstacle";
  }
}

// Checks that PrepareForRun restores a job's working record and area from the pass and the board,
// whatever they held before.
TEST(ArSetup, PrepareForRunLoadsTheRoutePassAndTheArea)
{
  tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), QString()), 0));
  ASSERT_TRUE(board.Prepare());
  // Area and via cost are set to values that can't be the right ones, so the checks below pass
  // only if PrepareForRun really loads them again.
  board.job.SetArea(0, 0, 0, 0);
  board.job.WorkingRecord().cfVia = -1;
  ASSERT_TRUE(board.job.PrepareForRun(*board.loaded.Board()));
  tArPassParams route;
  ASSERT_TRUE(board.job.GetPass(3, route));
  EXPECT_NE(board.job.WorkingRecord().cfVia, -1) << "the route pass's costs are loaded";
  EXPECT_EQ(board.job.Area()[2], board.loaded.Board()->GetBoundingBox().right);
}

// The signal has a wire on layer 1 from (13, 10) to (23, 10) and one on layer 16 from (30, 30) to
// (40, 30). The new wire starts in the middle of the first and the new via sits in the middle of
// the second.
TEST(ArSetup, ARoutedWireThatMeetsCopperSplitsTheBoardsWiresThere)
{
  tSetupBoard board(SetupBoardText(
      SetupSignal(QStringLiteral("S"),
                  Ref(1, "T") + Ref(2, "T") + SetupWire(13, 10, 23, 10, 1) + SetupWire(30, 30, 40, 30, 16)),
      2));
  ASSERT_TRUE(board.Prepare());
  const int32_t mm = 320000;
  tSegment* segment = const_cast<tSignal*>(board.Signal(1))->segments;
  segment->flags |= kSegNewPath;
  // The flag kObjMeetsExisting is set here by hand, as no search runs in this test. It marks the
  // new objects at whose position a board wire is to be split.
  AddWire(board.job, *segment, 18 * mm, 10 * mm, 18 * mm, 15 * mm, 64000, 0, false)->flags |=
      kObjMeetsExisting;
  AddVia(board.job, *segment, 35 * mm, 30 * mm, 0, 0, 128000, 0, 1, 1)->flags |= kObjMeetsExisting;
  board.loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  ASSERT_TRUE(WriteResults(board.job, *board.job.layout, *board.loaded.Board()));
  board.loaded.drawing->EndUndoStep();
  QStringList ends;
  oSignal* signal = board.loaded.Board()->FindSignal(QStringLiteral("S"));
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oWire* w = child->ToWire())
      ends << QStringLiteral("%1,%2-%3,%4").arg(w->x1 / mm).arg(w->y1 / mm).arg(w->x2 / mm).arg(w->y2 / mm);
  ends.sort();
  // Two wires on the board became four, and the new one from (18, 10) to (18, 15) makes five. The
  // coordinates are whole millimetres, so the integer division above loses nothing.
  EXPECT_EQ(ends.join(QLatin1Char(' ')),
            QStringLiteral("13,10-18,10 18,10-18,15 18,10-23,10 30,30-35,30 35,30-40,30"))
      << "both board wires are split where the new wire and the new via meet them";
}

// Covers two ways of having less to do: a board with an element but no signals gives no job at
// all, and a single object can be kept out of the layout by a flag.
TEST(ArSetup, ABoardWithoutSignalsIsNoJobAndSkippedObjectsStayOut)
{
  {
    tSetupBoard board(SetupBoardText(QString(), 1));
    EXPECT_FALSE(board.Prepare());
    EXPECT_TRUE(board.answers.Texts().isEmpty()) << "without a message";
  }
  {
    tSetupBoard board(SetupBoardText(SetupSignal(QStringLiteral("S"), QString()), 0,
                                     SetupWire(0, 0, 50, 50, 20, 0) + SetupWire(10, 10, 20, 10, 1) +
                                         SetupWire(10, 20, 20, 20, 1)));
    int index = 0;
    // The layer is tested before the counter is raised, so the dimension wire doesn't count and
    // the flag goes to the first of the two copper wires. It must be set before Prepare, which
    // collects the obstacles.
    for (cObjectListIterator it(const_cast<cObjectList&>(board.loaded.Board()->GetChildren()));
         oAny* child = it.Current(); it.Next())
      if (oWire* wire = child->ToWire(); wire && wire->layer == 1 && index++ == 0)
        wire->SetFlags(0x10000);
    ASSERT_TRUE(board.Prepare());
    int wires = 0;
    for (const tWire* w = board.job.layout->obstacles->wires; w; w = w->next)
      ++wires;
    EXPECT_EQ(wires, 1) << "the object carrying bit 0x10000 is left out";
  }
}

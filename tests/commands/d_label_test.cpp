// LABEL typed into a schematic window: the segment picked at the first point gets a
// label at the second, on the label layer, with the cross-reference flag on nets only;
// the layer and the XREF switch are as before once the command ended.
#include "commands/d_label.h"

#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"

#include "command_window.h"
#include "message_answers.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using CommandTest::tDrawingWindow;

namespace LabelTest {

// Internal units in one millimetre.
constexpr int32_t kMm = 320000;

// A sheet with net N1 from (0 0) to (10 0), bus B$1 from (0 10) to (10 10) and a plain
// line from (0 20) to (10 20); layer 91 current, millimetres.
struct tSheet {
  tSheet()
  {
    // Typed points such as (5 0) are read in the units of the drawing, so millimetres are set
    // first. The sheet has to be made current before GetCurrentSheet can return it.
    CommandTest::UseMillimetres(w.drawing());
    w.drawing()->SetCurrentObject(w.drawing()->GetSchematic()->GetSheets().First());
    sheet = w.drawing()->GetCurrentSheet();
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QStringLiteral("N1"), 0);
    sheet->Insert(net);
    netSegment = Segment(net, 0, 91);
    auto* bus = new oBus(sheet);
    bus->SetName(QStringLiteral("B$1"));
    sheet->Insert(bus);
    busSegment = Segment(bus, 10, 92);
    auto* line = new oWire(sheet);
    // The line goes straight into the sheet, without a segment around it, so that a pick on it
    // finds nothing to label. The width 6 * kMm / 40 is 48000 units, or 0.15 mm.
    line->Set(0, 20 * kMm, 10 * kMm, 20 * kMm, 6 * kMm / 40, 94, 0);
    sheet->Insert(line);
    // Layer 91 and XREF off are the state that the tests compare with after the command.
    w.drawing()->GetSettings().SetCurrentLayer(91);
    w.drawing()->GetSettings().xref = false;
  }
  // Adds a segment with one wire, 10 mm long at the height y in whole millimetres, to a net or a
  // bus. The pointer returned is for looking at the segment later and passes no ownership.
  oSegment* Segment(oAny* owner, int32_t y, int layer)
  {
    auto* segment = new oSegment(owner);
    owner->Insert(segment);
    auto* wire = new oWire(segment);
    wire->Set(0, y * kMm, 10 * kMm, y * kMm, 6 * kMm / 40, layer, 0);
    segment->Insert(wire);
    return segment;
  }
  void Type(const QString& text) { w.Type(text); }
  QString Xml() const { return w.window->GetDrawing()->WriteString(); }
  // The label elements of the drawing as written.
  QStringList Labels() const
  {
    QStringList labels;
    // The pattern cannot run past the end of one tag, so each match is one element, in the order
    // of the file.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<label [^>]*/>")).globalMatch(Xml());
    while (it.hasNext())
      labels << it.next().captured(0);
    return labels;
  }
  int CurrentLayer() { return w.drawing()->GetSettings().GetCurrentLayer(); }

  tDrawingWindow w{wkSchematic, "schematic"};
  // These three point into the drawing that w holds and are valid only as long as it is.
  oSheet* sheet = nullptr;
  oSegment* netSegment = nullptr;
  oSegment* busSegment = nullptr;
};

TEST(LabelCommand, LabelsTheSegmentPickedOnTheLabelLayer)
{
  // Each pattern has to match the whole element. One without an open part therefore also proves
  // what is absent: for the bus it ends right after layer="95", so an xref attribute would fail
  // it.
  const struct {
    const char* what;
    const char* line;
    bool xrefBefore;
    QStringList labels;  // the patterns of the labels written, in order
  } cases[] = {
    {"a net", "LABEL (5 0) (5 2);", false, {"<label x=\"5\" y=\"2\" size=\"[0-9.]+\" layer=\"95\"/>"}},
    {"a net, XREF forced on for the command", "LABEL XREF (5 0) (5 2);", false,
     {"<label x=\"5\" y=\"2\" [^>]*layer=\"95\" xref=\"yes\"/>"}},
    {"any abbreviation of XREF", "LABEL xr (5 0) (5 2);", false, {"<label x=\"5\" y=\"2\" [^>]*xref=\"yes\"/>"}},
    {"a bus never gets the cross-reference flag", "LABEL XREF (5 10) (5 12);", false,
     {"<label x=\"5\" y=\"12\" size=\"[0-9.]+\" layer=\"95\"/>"}},
    {"with XREF already on", "LABEL (5 0) (5 2);", true, {"<label x=\"5\" y=\"2\" [^>]*xref=\"yes\"/>"}},
    {"turned with a rotation word", "LABEL R90 (5 0) (5 2);", false,
     {"<label x=\"5\" y=\"2\" [^>]*layer=\"95\" rot=\"R90\"/>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sheet for each case keeps labels, layer and switch of one case out of the next.
    tSheet s;
    s.w.drawing()->GetSettings().xref = c.xrefBefore;
    s.Type(QLatin1String(c.line));
    EXPECT_TRUE(s.w.answers.Texts().isEmpty()) << s.w.answers.Texts().join(QLatin1Char('|')).toStdString();
    const QStringList labels = s.Labels();
    // The sizes must agree before the loop below uses one index for both lists.
    ASSERT_EQ(labels.size(), c.labels.size()) << labels.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < labels.size(); ++i)
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + c.labels[i] + QStringLiteral("$")).match(labels[i]).hasMatch())
        << labels[i].toStdString();
    EXPECT_EQ(s.CurrentLayer(), 91) << "the layer before LABEL is current again";
    EXPECT_EQ(s.w.drawing()->GetSettings().xref, c.xrefBefore) << "the XREF switch is as it was";
    EXPECT_EQ(cCmdLabel::GetLabelLayer(), 95);
  }
}

TEST(LabelCommand, ThePlacedLabelBelongsToTheSegmentAndUndoesInOneStep)
{
  tSheet s;
  const QString before = s.Xml();
  s.Type(QStringLiteral("LABEL (5 10) (5 12);"));
  const QString after = s.Xml();
  // The pick at (5 10) is on the bus, so the label must hang on the bus segment and leave the net
  // without one.
  ASSERT_NE(s.busSegment->FindFirstLabel(), nullptr);
  EXPECT_EQ(s.netSegment->FindFirstLabel(), nullptr);
  cUndoHandler& log = s.w.window->GetDrawWindow()->GetUndoHandler();
  // Undo returns the text of the step it took back, which begins with the name of the command. One
  // call must restore the whole drawing, and one Redo must bring back the same text as before.
  EXPECT_TRUE(log.Undo(false).startsWith(QStringLiteral("Label ")));
  EXPECT_EQ(s.Xml(), before);
  EXPECT_FALSE(log.Redo(false).isEmpty());
  EXPECT_EQ(s.Xml(), after);
}

TEST(LabelCommand, RefusesWordsAndPicksItCannotUse)
{
  // The lines have no ";" at the end, so nothing but the refusal itself can end the command.
  const struct {
    const char* what;
    const char* line;
    QStringList messages;
  } cases[] = {
    {"a non-orthogonal rotation", "LABEL R45", {QStringLiteral("Non orthogonal orientations can only be used in a board or footprint!")}},
    {"an unknown word", "LABEL xyz", {QStringLiteral("Invalid option: xyz")}},
    {"a line that is no net or bus", "LABEL (5 20) (5 22)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSheet s;
    s.Type(QLatin1String(c.line));
    EXPECT_EQ(s.w.answers.Texts(), c.messages);
    EXPECT_TRUE(s.Labels().isEmpty());
    // The pick on the plain line gives no message, so the end of the command is the visible sign
    // that it was refused.
    if (c.messages.isEmpty())
      EXPECT_FALSE(dynamic_cast<cCmdLabel*>(s.w.window->GetCurrentCommand())) << "the pick ends the command";
  }
}

TEST(LabelCommand, EscapeDropsTheLabelAndWaitsForTheNextSegment)
{
  tSheet s;
  // With one point given, the segment is chosen and the label is being carried, waiting for its
  // place.
  s.Type(QStringLiteral("LABEL (5 0)"));
  cCommand* command = s.w.window->GetCurrentCommand();
  ASSERT_TRUE(dynamic_cast<cCmdLabel*>(command));
  ASSERT_TRUE(command->IsCarrying());
  EXPECT_EQ(s.w.window->GetDrawWindow()->GetPseudoObject(), s.netSegment) << "the chosen segment is highlighted";
  // This event is what the Escape key stands for. It is queued and then run by ProcessEvents.
  QueueCommand(s.w.window->GetQueue(), new cEvent(evCancel), false);
  s.w.window->ProcessEvents();
  // The same command object goes on: the label and the highlight are gone, but LABEL still waits.
  EXPECT_EQ(s.w.window->GetCurrentCommand(), command);
  EXPECT_FALSE(command->IsCarrying());
  EXPECT_EQ(s.w.window->GetDrawWindow()->GetPseudoObject(), nullptr);
  s.Type(QStringLiteral("(5 10) (5 12);"));
  // One label in all, on the bus: the one dropped at the net left nothing behind.
  EXPECT_EQ(s.Labels().size(), 1);
  EXPECT_NE(s.busSegment->FindFirstLabel(), nullptr);
  EXPECT_EQ(s.CurrentLayer(), 91);
}

TEST(LabelCommand, AHandedOverBusIsLabelledWhereverTheFirstPointLies)
{
  tSheet s;
  // The bus itself is handed over, not its segment. The first point typed, (40 40), is on no
  // object, so without the bus handed over there would be nothing to label.
  HandOverObject(s.busSegment->Parent());
  KeepHandedOverObject();
  s.Type(QStringLiteral("LABEL (40 40) (5 12);"));
  EXPECT_TRUE(s.w.answers.Texts().isEmpty()) << s.w.answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_NE(s.busSegment->FindFirstLabel(), nullptr);
  EXPECT_EQ(GetHandedOverObject(), nullptr) << "the pick used the object up";
}

TEST(LabelCommand, OnlyInSchematics)
{
  tDrawingWindow board(wkBoard, "board");
  board.Type(QStringLiteral("LABEL"));
  EXPECT_EQ(board.answers.Texts(), QStringList(QStringLiteral("The Label command can only be used in a schematic!")));
}

TEST(LabelCommand, AsTheChainedStepOneLabelHandsBackToTheCommandThatChained)
{
  // The spy that the window still runs at the end writes into the log when the window
  // deletes it: the log must outlive the window.
  QStringList log;
  tSheet s;
  // The hook builds a spy for BUS and returns null for other codes, so LABEL itself is built as
  // usual.
  cCommandBuilder previous = SetCommandBuilderHook([&log](int code) -> cCommand* {
    if (code != cmdBus)
      return nullptr;
    auto* spy = new CommandTest::tSpyCommand(&log);
    return spy;
  });
  // This is the state of a chained action: LABEL is the step that runs now, and BUS is the command
  // to go back to when it is done.
  GroupAction.state = true;
  GroupAction.command = cmdLabel;
  GroupAction.origin = cmdBus;
  s.Type(QStringLiteral("LABEL (5 0) (5 2)"));
  // The hook is taken back before the checks, so it is gone whichever of them fails.
  SetCommandBuilderHook(previous);
  EXPECT_EQ(s.Labels().size(), 1);
  // The spy logs "Start" when the window starts it, which shows that BUS came up by itself after
  // one label.
  EXPECT_TRUE(log.contains(QStringLiteral("Start"))) << log.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(GroupAction.state);
  EXPECT_FALSE(dynamic_cast<cCmdLabel*>(s.w.window->GetCurrentCommand()));
  EXPECT_EQ(s.CurrentLayer(), 91);
  // GroupAction is global, so it is reset for the tests that follow.
  GroupAction = cGroupAction();
}

} // namespace LabelTest

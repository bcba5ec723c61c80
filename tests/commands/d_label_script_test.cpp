// The command-script builder: the entries it builds are those the typed text gives,
// flushed batches run next in the order built, and the markers around a batch make it
// one undo step of the window.
#include "commands/d_label.h"
#include "draw_window.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace DrawCommandTest;

namespace {

// One queue entry as text, so that lists compare and print readably.
QString Describe(const cEvent* entry)
{
  // The code comes first, then for points the coordinates and the flags in hexadecimal, then the
  // text in quotes. A typed point at 1, 2 reads "16 (1 2) 1" and a word reads "18 'waiting'".
  QString text = QString::number(entry->code);
  if (entry->code == evPoint)
    text += QStringLiteral(" (%1 %2) %3").arg(entry->x).arg(entry->y).arg(entry->flags, 0, 16);
  // The test is for null, not for empty: an entry with an empty text prints '' and one without a
  // text prints nothing, so the two compare as different.
  if (!entry->GetText().isNull())
    text += QStringLiteral(" '%1'").arg(entry->GetText());
  return text;
}

QStringList Describe(const std::vector<cEvent*>& entries)
{
  QStringList list;
  for (const cEvent* entry : entries)
    list << Describe(entry);
  return list;
}

QStringList Describe(const CommandQueue& queue)
{
  // The pointers are copied for reading and the entries stay in the queue.
  return Describe(std::vector<cEvent*>(queue.entries.begin(), queue.entries.end()));
}

// The entries of the command text as the command line makes them, each command after
// a ";" tokenized in turn, in millimetres. The builder marks its points as typed in
// command text (bit 0), which the tokenizer leaves to the entry's kind: that bit is
// added here, and it is the only difference allowed.
QStringList Tokenized(const QString& text)
{
  // Each pass tokenizes the first command of the text. What follows its ";" comes back as a last
  // entry of kind evCommandText, which is taken out and becomes the text of the next pass. From
  // "PAD R90 'P1' (0 0) ; PAD R90 'P2' (0 -2) ;" the first pass queues the first PAD and the
  // second pass the other.
  CommandQueue queue;
  QString rest = text;
  while (!rest.trimmed().isEmpty()) {
    CommandQueue part;
    cCommandTokenizer tokenizer;
    // A failure is reported without leaving the function, since the fatal form of the check cannot
    // be used where a value is returned.
    EXPECT_TRUE(TokenizeCommandLine(tokenizer, nullptr, part, rest, false)) << rest.toStdString();
    // The text is cleared before the last entry is looked at, so the loop ends when no command
    // text is left over. Otherwise the same text would be tokenized again without end.
    rest.clear();
    if (cEvent* last = GetLastQueued(part); last && last->code == evCommandText) {
      rest = last->GetText();
      // The entry leaves the queue before it is deleted, so that the part appended below holds no
      // dangling pointer.
      RemoveQueued(part, last);
      delete last;
    }
    // Appending behind the earlier parts keeps the commands in the order of the text.
    QueueCommandsLast(queue, part);
  }
  // The bit is added with OR, so other flags of a point, such as Ctrl in "(C 1 0)", stay and are
  // compared as well.
  for (cEvent* entry : queue.entries)
    if (entry->code == evPoint)
      entry->flags |= cCommandScriptBuilder::TypedPoint;
  return Describe(queue);
}

QVector<tPoint> Millimetres(std::initializer_list<std::pair<int, int>> points)
{
  // Whole millimetres become internal units here, which is what the builder takes for its points.
  QVector<tPoint> list;
  for (const auto& p : points)
    list << tPoint(p.first * mm, p.second * mm);
  return list;
}

} // namespace

TEST(CommandScriptBuilder, CompositeOperationsBuildTheEntriesOfTheirCommandText)
{
  const struct {
    const char* name;
    std::function<void(cCommandScriptBuilder&)> build;
    // Empty: nothing is built.
    const char* text;
  } cases[] = {
    {"nets of two points each", [](cCommandScriptBuilder& b) {
       // The 2 is the number of points in each net: four points make two nets, named in turn. The
       // last point of each net is built twice.
       b.AddNets(Millimetres({{0, 0}, {5, 0}, {0, 5}, {5, 5}}), {"N1", "N2"}, 2);
     },
     "NET N1 (0 0) (5 0) (5 0) N2 (0 5) (5 5) (5 5) ;"},
    {"nets without names", [](cCommandScriptBuilder& b) {
       b.AddNets(Millimetres({{0, 0}, {5, 0}, {7, 0}}), {}, 3);
     },
     "NET (0 0) (5 0) (7 0) (7 0) ;"},
    {"no nets without points", [](cCommandScriptBuilder& b) { b.AddNets({}, {"N1"}, 2); }, ""},
    {"change of nothing", [](cCommandScriptBuilder& b) { b.AddChange({}); }, ""},
    {"change upper-cases its words", [](cCommandScriptBuilder& b) { b.AddChange({"width", "0.2"}); },
     "CHANGE WIDTH 0.2 ;"},
    {"change at a point", [](cCommandScriptBuilder& b) { b.AddChangeAt({"align", "top-left"}, 3 * mm, 4 * mm); },
     "CHANGE ALIGN TOP-LEFT (3 4) ;"},
    {"change at a point of nothing", [](cCommandScriptBuilder& b) { b.AddChangeAt({}, 3 * mm, 4 * mm); }, ""},
    {"cross-references off", [](cCommandScriptBuilder& b) { b.AddChangeXref(false); }, "CHANGE XREF off ;"},
    {"cross-references on", [](cCommandScriptBuilder& b) { b.AddChangeXref(true); }, "CHANGE XREF on ;"},
    {"group with Ctrl after the first point", [](cCommandScriptBuilder& b) {
       b.AddGroup(Millimetres({{0, 0}, {1, 0}, {2, -1}}));
     },
     "GROUP (0 0) (C 1 0) (C 2 -1) ;"},
    {"labels without changes", [](cCommandScriptBuilder& b) {
       // Each label gets its point twice, because LABEL picks the segment with the first point and
       // places the label with the second. With false as the last argument the changes given are
       // ignored.
       b.AddNetLabels(Millimetres({{1, 1}, {2, 2}}), {"R0", "R90"}, {{"size", "2"}, {"xref", "on"}}, false);
     },
     "LABEL R0 (1 1) (1 1) R90 (2 2) (2 2) ;"},
    {"labels with changes", [](cCommandScriptBuilder& b) {
       // The changes follow after all labels, each at the point of its label. The second label has
       // an empty list, so there is one CHANGE, at (1 1), and none at (2 2).
       b.AddNetLabels(Millimetres({{1, 1}, {2, 2}}), {"R0", "R90"}, {{"size", "2"}, {}}, true);
     },
     "LABEL R0 (1 1) (1 1) R90 (2 2) (2 2) ; CHANGE SIZE 2 (1 1) ;"},
    {"no labels without points", [](cCommandScriptBuilder& b) { b.AddNetLabels({}, {"R0"}, {}, true); }, ""},
    {"pads", [](cCommandScriptBuilder& b) {
       // The last argument chooses PAD or SMD. One rotation is shared by the whole list, and each
       // pad is a command of its own.
       b.AddPads(Millimetres({{0, 0}, {0, -2}}), {"P1", "P2"}, "R90", true);
     },
     "PAD R90 'P1' (0 0) ; PAD R90 'P2' (0 -2) ;"},
    {"smds", [](cCommandScriptBuilder& b) { b.AddPads(Millimetres({{1, 0}}), {"A"}, "R0", false); },
     "SMD R0 'A' (1 0) ;"},
    {"no pads when the names do not match the points", [](cCommandScriptBuilder& b) {
       // Two points and one name build nothing at all, not even the first pad.
       b.AddPads(Millimetres({{0, 0}, {1, 0}}), {"P1"}, "R0", true);
     },
     ""},
    {"pins", [](cCommandScriptBuilder& b) {
       // Unlike pads, pins have a rotation each, and the name stands before it.
       b.AddPins(Millimetres({{0, 0}, {0, 5}}), {"A0", "A1"}, {"R180", "R0"});
     },
     "PIN 'A0' R180 (0 0) ; PIN 'A1' R0 (0 5) ;"},
    {"no pins without points", [](cCommandScriptBuilder& b) { b.AddPins({}, {}, {}); }, ""},
    {"options", [](cCommandScriptBuilder& b) {
       b.SetAutoEndNet(false);
       b.SetGroupDefault(true);
       b.SetOptimizing(false);
       b.SetWireBend(2);
       b.AddLayer(21);
     },
     "SET AUTO_END_NET off ; SET Group_Default on ; SET Optimizing off ; SET WIRE_BEND 2 ; LAYER 21 ;"},
  };
  for (const auto& c : cases) {
    // The entries are read from the builder before any Flush, so it needs neither a drawing nor a
    // queue here.
    cCommandScriptBuilder builder(nullptr, nullptr);
    c.build(builder);
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(Describe(builder.GetEntries()), text.isEmpty() ? QStringList() : Tokenized(text)) << c.name;
  }
}

TEST(CommandScriptBuilder, FlushedBatchesStandAtTheFrontInTheOrderBuilt)
{
  CommandQueue queue;
  // This entry stands for a command that was already waiting. It has to end up behind both
  // batches.
  QueueCommand(queue, new cEvent(evWord, QStringLiteral("waiting")), false);
  {
    // The inner block destroys the builders before the queue is looked at, so the check also
    // covers what their destructors do, above all for the one that was not flushed.
    cCommandScriptBuilder first(nullptr, &queue);
    first.AddMarker(QStringLiteral("First"));
    first.AddLayer(1);
    first.AddEndMarker();
    first.Flush();
    // Flushing hands the entries over to the queue and leaves the builder empty.
    EXPECT_TRUE(first.GetEntries().empty());
    cCommandScriptBuilder second(nullptr, &queue);
    second.AddCommand(cmdLine);
    // These are raw internal units, not millimetres, so the entry prints as (1 2).
    second.AddPoint(1, 2, cCommandScriptBuilder::TypedPoint);
    second.AddEndOfLine();
    second.AddCancel();
    second.Flush();
    // A builder that was not flushed queues nothing.
    cCommandScriptBuilder dropped(nullptr, &queue);
    dropped.AddLayer(5);
  }
  // The second batch was flushed later and so stands before the first, while inside each batch the
  // order built is kept. AddLayer(1) gives three entries: the command code, the word '1' and the
  // end, 20. The markers of the first batch are 25, with its name, and 26.
  const QString line = QString::number(cmdLine), layer = QString::number(cmdLayer);
  EXPECT_EQ(Describe(queue), QStringList({line, "16 (1 2) 1", "19", "21", "25 'First'", layer, "18 '1'", "20", "26",
                                          "18 'waiting'"}));
}

TEST(CommandScriptBuilder, AMarkedBatchRunsAsTypedAndUndoesAtOnce)
{
  tDrawWindow w(edPackage);
  // The typed line sets the width of 0.1 that the wires of the batch take over. It is run before
  // the text and the step count are taken, so its own undo step is not counted below.
  w.Type(QStringLiteral("LINE 0.1 (0 0) (1 0);"));
  const QString before = w.Xml();
  const int steps = w.undo().GetStepCount();
  cCommandScriptBuilder builder(w.drawing(), &w.window().GetQueue());
  builder.AddMarker(QStringLiteral("Batch"));
  builder.AddLayer(25);
  builder.AddCommand(cmdLine);
  // Three points give two connected wires and the two points of the second LINE give one, which
  // makes the three wires expected.
  for (const tPoint& p : Millimetres({{0, 5}, {5, 5}, {5, 10}}))
    builder.AddPoint(p.x, p.y, cCommandScriptBuilder::TypedPoint);
  builder.AddEnd();
  builder.AddLayer(27);
  builder.AddCommand(cmdLine);
  for (const tPoint& p : Millimetres({{0, 20}, {5, 20}}))
    builder.AddPoint(p.x, p.y, cCommandScriptBuilder::TypedPoint);
  builder.AddEnd();
  builder.AddEndMarker();
  builder.Flush();
  // Flush only puts the entries into the window's queue. They run here.
  w.window().ProcessEvents();
  EXPECT_EQ(InsertedLines(before, w.Xml()),
            "<wire x1=\"0\" y1=\"5\" x2=\"5\" y2=\"5\" width=\"0.1\" layer=\"25\"/>\n"
            "<wire x1=\"5\" y1=\"5\" x2=\"5\" y2=\"10\" width=\"0.1\" layer=\"25\"/>\n"
            "<wire x1=\"0\" y1=\"20\" x2=\"5\" y2=\"20\" width=\"0.1\" layer=\"27\"/>");
  // This check is fatal because the next line reads the step with index steps, which exists only
  // if one was added.
  ASSERT_EQ(w.undo().GetStepCount(), steps + 1);
  // The fields of the step text are separated by tabs, and the second one carries the name given
  // to the marker.
  EXPECT_EQ(w.undo().GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1), "Batch");
  // A single undo has to take back all three wires, although two LINE commands drew them.
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), before);
}

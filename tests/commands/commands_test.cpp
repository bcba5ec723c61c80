/*
 * Checks how typed text becomes queued entries and how those entries are then taken, skipped or
 * dropped. It starts with the lookups in the command table, goes on to the tokenizer, which turns
 * a leading command word into that command's code, and ends with the operations on the queue. Dump
 * writes a queue out as readable lines, so the tokenizer and queue tests can compare plain string
 * lists. tTokens keeps one grid, queue and message catcher for a whole test, so a test that looks
 * at the messages of single cases has to clear them in between. Script readers share one current
 * reader, so an inner one has to end before its outer one.
 */
#include "command_window.h"
#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "message_answers.h"

#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace CommandTest;

// ---------------------------------------------------------------------------------
// The command table

TEST(CommandTable, AbbreviationsMeanTheFirstNameInTableOrder)
{
  // The codes rise with the table index, so an abbreviation gets the lowest code that fits: "M"
  // and "Ma" both mean 29, "Mar" has to go on to 79, "Mo" to 85 and "Mov" to 86. Inserting a
  // record can therefore change what a short form means. Code 0 stands for no command.
  const struct {
    const char* text;
    int code;
  } cases[] = {
    {"A", 28},     {"Addm", 75},  {"M", 29},    {"Ma", 29},   {"Mar", 79},  {"Mo", 85},
    {"Mov", 86},   {"O", 78},     {"Q", 112},   {"W", 160},   {"Wi", 160},  {"Wir", 161},
    {"Wr", 162},   {"ADD", 28},   {"add", 28},  {"aDd", 28},  {"Polygonize", 105},
    {"Ex", 57},    {";", 20},
    // No command.
    {"", 0},
    {"Polygonizecopy", 0},
    {"PolygonizeRepla", 0},   // 15 characters, but the stored capital R never matches
    {"Polygonizereplac", 0},  // 16 characters
    {"Xyz", 0},
  };
  for (const auto& c : cases) {
    // Both lookups have to agree: GetCommandCode answers 0 where FindCommandByName answers null.
    EXPECT_EQ(GetCommandCode(QString::fromLatin1(c.text)), c.code) << c.text;
    const cCommandTableEntry* record = FindCommandByName(c.text);
    EXPECT_EQ(record ? int(record->code) : 0, c.code) << c.text;
  }
  // Backs the count given in the table above, which is what sets that case apart from the one with
  // 16 characters.
  EXPECT_EQ(std::strlen("PolygonizeRepla"), 15u);
}

TEST(CommandTable, RecordsByCodeAndTheirColumns)
{
  // Code 20 sits alone at index 0, and the run from 28 to 162 follows from index 1. That gives
  // index = code - 27, so 28 is at 1 and 162 at 135, which makes 136 records.
  EXPECT_EQ(FindCommandByCode(20), &CommandTable[0]);
  for (int code = 28; code <= 162; ++code) {
    const cCommandTableEntry* record = FindCommandByCode(code);
    ASSERT_NE(record, nullptr) << code;
    EXPECT_EQ(int(record->code), code);
    EXPECT_EQ(record, &CommandTable[code - 27]);
  }
  // The array is one record longer than CommandTableSize, so reading at that index is within
  // bounds.
  EXPECT_EQ(CommandTable[CommandTableSize].code, 0u) << "a closing record follows the 136 commands";
  EXPECT_EQ(CommandTable[CommandTableSize].name, nullptr);
  // The codes around the table's ranges have to find nothing. Some of them are in use as queue
  // entries, such as 19 for the end of a line and 25 and 26 for the undo step markers, but they
  // are no commands.
  for (int code : {0, 19, 21, 22, 23, 24, 25, 26, 27, 163, -1}) {
    EXPECT_EQ(FindCommandByCode(code), nullptr) << code;
    EXPECT_TRUE(GetCommandName(code).isNull()) << code;
    EXPECT_EQ(GetCommandHelpTopic(code), 0) << code;
  }
  // Several commands may share a topic, so a topic number does not lead back to one code: 58, 125
  // and 128 all give 130.
  const struct {
    int code;
    int helpTopic;
  } topics[] = {{58, 130}, {125, 130}, {128, 130}, {142, 87}, {82, 87}, {88, 96}, {89, 96}, {20, 37}};
  for (const auto& t : topics)
    EXPECT_EQ(GetCommandHelpTopic(t.code), t.helpTopic) << t.code;
  EXPECT_EQ(GetCommandName(cmdMove), QStringLiteral("Move"));
  EXPECT_EQ(GetCommandName(cmdPolygonizeReplace), QStringLiteral("PolygonizeReplace"));
  EXPECT_EQ(GetCommandDescription(cmdMove), QStringLiteral("Move an object"));
  EXPECT_EQ(FindCommandByCode(cmdMove)->runFlags, 0x72);
  EXPECT_EQ(FindCommandByCode(cmdMove)->barFlags, 0x800e0000u);
  EXPECT_EQ(FindCommandByCode(cmdGrid)->editorMask, 0x3f);
  // 0x23 has three bits set, 0x20, 0x02 and 0x01, and so gives three names. The list comparison
  // fixes their order too.
  EXPECT_EQ(GetEditorKindNames(0x23), (QStringList{QStringLiteral("Board"), QStringLiteral("Schematic"),
                                                  QStringLiteral("Device")}));
  EXPECT_TRUE(GetEditorKindNames(0).isEmpty());
}

TEST(CommandTableDeathTest, ABrokenTableEndsTheProgram)
{
  // The + 1 takes the closing record along, and working on a copy leaves the real table intact for
  // the other tests.
  std::vector<cCommandTableEntry> broken(CommandTable, CommandTable + CommandTableSize + 1);
  // Index 1 now holds code 29, where index + 27 asks for 28. These are the numbers the message
  // below has to show.
  std::swap(broken[1], broken[2]);
  // The call runs in a child process, so its exit does not end the test program. The text is a
  // regular expression matched against the error output, hence the escaped parentheses.
  EXPECT_EXIT(FindCommandByCode(28, broken.data()), ::testing::ExitedWithCode(1),
              "ABORT: Command code table error: \\(index: 1, cmdCode: 29 expected: 28\\)!");
}

// ---------------------------------------------------------------------------------
// The tokenizer

namespace CommandTest {

// One line per entry: a command by name, "word x", "quoted x", "text x", "point x y
// flags", and the numbers of the other kinds.
QStringList Dump(const CommandQueue& queue)
{
  QStringList lines;
  // Reads the entries in place: nothing is taken off the queue, so a test can go on using it after
  // a dump.
  for (const cEvent* entry : queue.entries) {
    switch (entry->code) {
    case evWord: lines << QStringLiteral("word ") + entry->GetText(); break;
    // A quoted entry always holds a text, '' an empty one; "none" would be no text at all.
    case evQuoted:
      // isNull and not isEmpty, since an empty quoted text is a valid parameter and has to show as
      // "quoted <>".
      lines << (entry->GetText().isNull() ? QStringLiteral("quoted none") : QStringLiteral("quoted <%1>").arg(entry->GetText()));
      break;
    case evCommandText: lines << QStringLiteral("text ") + entry->GetText(); break;
    case evPoint:
      lines << QStringLiteral("point %1 %2 0x%3").arg(entry->x).arg(entry->y).arg(entry->flags, 0, 16);
      break;
    default:
      // Codes below FirstCommandCode come out as numbers. That includes 20, the end of a command,
      // although the table has a record for it.
      if (entry->code >= FirstCommandCode)
        lines << GetCommandName(entry->code);
      else
        lines << QString::number(entry->code);
    }
  }
  return lines;
}

// Tokenizes one text at a time and returns the dump of what was queued.
struct tTokens {
  cGridSnap grid;
  CommandQueue queue;
  cMessageAnswers answers;
  // With millimetres as the unit, a bare 1 in a point becomes 320000 units, and 1mil becomes
  // 0.0254 * 320000 = 8128. The expected points depend on this grid.
  tTokens() { grid.Set(unitMm, unitMm, 1.0, unitMm, unitMm, 0.1); }
  QStringList Of(const QString& text, bool comments = false)
  {
    // Drops the entries of the call before, so the dump holds this text alone. The messages in
    // answers are kept.
    ClearCommandQueue(queue);
    // A new tokenizer for each call, so no state passes from one case to the next.
    cCommandTokenizer tokenizer;
    TokenizeCommandLine(tokenizer, &grid, queue, text, comments);
    return Dump(queue);
  }
};

} // namespace CommandTest

// A line ends in 19 when it runs out and in 20 at a semicolon. Text behind the semicolon stays
// uncut as one text entry, leading space included. If the first word is no command, the words
// after it stay words too, as "xyz move" shows.
TEST(Tokenizer, CutsCommandTextIntoEntries)
{
  tTokens t;
  const struct {
    const char* text;
    bool comments;
    QStringList entries;
  } cases[] = {
    {"move R1 (1 2);", false, {"Move", "word R1", "point 320000 640000 0x0", "20"}},
    {"move R1", false, {"Move", "word R1", "19"}},
    {"'it''s'", false, {"quoted <it's>", "19"}},
    {"''", false, {"quoted <>", "19"}},
    {"attribute * x '';", false, {"Attribute", "word *", "word x", "quoted <>", "20"}},
    {"text 'a\tb'", false, {"Text", "quoted <a b>", "19"}},
    {"text 'open", false, {"Text", "quoted <open>", "19"}},
    {"move (s 1 2)", false, {"Move", "point 320000 640000 0x2000000", "19"}},
    {"move (S 1 2)", false, {"Move", "point 320000 640000 0x2000000", "19"}},
    {"move (1mil 2 >)", false, {"Move", "point 8128 640000 0x80000002", "19"}},
    {"move (@)", false, {"Move", "point 0 0 0x40000000", "19"}},
    {"move (R 1 -1)", false, {"Move", "point 320000 -320000 0x20000000", "19"}},
    {"move (P 10 90)", false, {"Move", "point 0 3200000 0x10000000", "19"}},
    {"move (P 10 x)", false, {"Move", "point 3200000 0 0x10000000", "19"}},
    {"move (10 90 P)", false, {"Move", "point 3200000 28800000 0x10000000", "19"}},
    // Whole turns come off the angle before it meets pi: the point is that of 8
    // degrees, to the unit at 2000 mm.
    {"move (P 2000 99999008)", false, {"Move", "point 633771564 89070785 0x10000000", "19"}},
    {"move (P 2000 8)", false, {"Move", "point 633771564 89070785 0x10000000", "19"}},
    {"move (P 2000 -99999008)", false, {"Move", "point 633771564 -89070785 0x10000000", "19"}},
    // The largest angle taken, either way round.
    {"move (P 10 1e8)", false, {"Move", "point 555674 -3151385 0x10000000", "19"}},
    {"move (R P 10 -1e8)", false, {"Move", "point 555674 3151385 0x30000000", "19"}},
    {"grid mm; move", false, {"Grid", "word mm", "20", "text  move"}},
    {"wire a#b", true, {"Wire", "word a", "19"}},
    {"wire 'a#b'", true, {"Wire", "quoted <a#b>", "19"}},
    {"wire a#b", false, {"Wire", "word a#b", "19"}},
    {"Q q", false, {"Qrouteairwire", "word q", "19"}},
    {"xyz move", false, {"word xyz", "word move", "19"}},
    {"", false, {"19"}},
    {"wire a(b", false, {"Wire", "word a(b", "19"}},
  };
  // To check a polar case by hand, take (P 10 1e8): 100000000 less 277777 turns of 360 leaves 280
  // degrees, and the radius is 10 * 320000 = 3200000. The cosine gives 555674 and the sine
  // -3151385. With R and P together the flags add up to 0x30000000.
  for (const auto& c : cases) {
    QStringList expected;
    for (const QString& line : c.entries)
      expected << line;
    EXPECT_EQ(t.Of(QString::fromLatin1(c.text), c.comments), expected) << c.text;
  }
  // No case clears the messages, so this one check covers them all.
  EXPECT_TRUE(t.answers.Messages().isEmpty());
}

TEST(Tokenizer, AnInvalidPointStopsWithTheEntriesBeforeItQueued)
{
  tTokens t;
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
    {"move a (1 2 3)", "(1 2 3)"},
    {"move a (12)", "(12)"},
    {"move a (1,2)", "(1,2)"},
    {"move a (@ 1 2)", "(@ 1 2)"},
    {"move a (1 @)", "(1 @)"},
    {"move a (1 2", "(1 2"},
    {"move a (1 2 3); window fit all", "(1 2 3); window f..."},
    {"move a (1 xyz)", "(1 xyz)"},
    // A polar angle that reads as no finite number makes no point.
    {"move a (P 10 nan) (1 1)", "(P 10 nan) (1 1)"},
    {"move a (P 10 inf)", "(P 10 inf)"},
    {"move a (P 10 -inf)", "(P 10 -inf)"},
    // Nor one so large that its double no longer tells where in its turn it ends: it
    // overflowed on its way to radians, or named a meaningless direction.
    {"move a (P 10 1e308) (1 1)", "(P 10 1e308) (1 1)"},
    {"move a (P 10 1e308) (1 1); write", "(P 10 1e308) (1 1..."},
    {"move a (P 10 -1e308)", "(P 10 -1e308)"},
    {"move a (P 10 1e300)", "(P 10 1e300)"},
    {"move a (R P 10 1e20)", "(R P 10 1e20)"},
    {"move a (10 P 100000000.1)", "(10 P 100000000.1)"},
    {"move a (P 10 -1.5e8)", "(P 10 -1.5e8)"},
    // A radius beyond what a coordinate holds.
    {"move a (P 1e308 0)", "(P 1e308 0)"},
    {"move a (P 6711 0)", "(P 6711 0)"},
  };
  // For the last case, 6711 * 320000 = 2147520000, just above the 2147483647 that a signed 32-bit
  // number holds.
  for (const auto& c : cases) {
    t.answers.Clear();
    // The list has no 19 or 20 at its end, and a good point or a command behind the bad one is not
    // queued either.
    EXPECT_EQ(t.Of(QString::fromLatin1(c.text)), (QStringList{QStringLiteral("Move"), QStringLiteral("word a")}))
      << c.text;
    // The message quotes the line from the bad point's parenthesis on, not just the point. A long
    // rest is cut to 17 characters and three dots, 20 in all: "(1 2 3); window f...".
    EXPECT_EQ(t.answers.Texts(), QStringList{QStringLiteral("Invalid point: ") + QString::fromLatin1(c.shown)}) << c.text;
  }
}

TEST(QueueEntries, DestroyingAnEntryFreesItsPayload)
{
  // Run under the sanitizer build, which reports what an entry leaves behind.
  const QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  // Of the payloads asked for here, an entry has just its own kind: a mouse entry answers a null
  // text, and a text entry a null mouse event.
  auto* mouse = new cEvent(press, 13, 14);
  EXPECT_EQ(mouse->GetMouseEvent()->button(), Qt::LeftButton);
  EXPECT_EQ(mouse->flags, uint32_t(Qt::ShiftModifier));
  EXPECT_TRUE(mouse->GetText().isNull());
  delete mouse;
  auto* text = new cEvent(evCommandText, QStringLiteral("move"));
  EXPECT_EQ(text->GetText(), QStringLiteral("move"));
  EXPECT_EQ(text->GetMouseEvent(), nullptr);
  delete text;
  // The script reader goes with its entry, and the script it ran in is current again.
  cScriptReader outer(QStringLiteral("outer.scr"));
  // Creating the inner reader makes it the current one, and the entry takes it over. It must not
  // be deleted separately.
  auto* script = new cEvent(new cScriptReader(QStringLiteral("inner.scr")));
  EXPECT_EQ(cScriptReader::Current(), script->GetScriptReader());
  delete script;
  EXPECT_EQ(cScriptReader::Current(), &outer);
}

// ---------------------------------------------------------------------------------
// The queue

namespace CommandTest {

// Each word is named after its place in the queue, counted from 0, so the words left over tell
// which entries were taken. In {evWord, evPoint, evEndOfCommand, evWord} the last one is w3.
void Fill(CommandQueue& queue, std::initializer_list<int> codes)
{
  for (int code : codes)
    QueueCommand(queue, code == evWord ? new cEvent(evWord, QStringLiteral("w%1").arg(queue.Count())) : new cEvent(code),
                 false);
}

} // namespace CommandTest

// Skipping takes the end marker off and answers its code, 20 or 19. Before an undo step marker it
// stops, leaves the marker queued and answers 0, as it does for an empty queue. Dropping runs past
// ends of line and opening markers, and leaves a closing marker in place.
TEST(CommandQueue, SkippingAndDroppingStopAtTheirMarkers)
{
  const struct {
    const char* what;
    std::initializer_list<int> entries;
    bool drop;
    int answer;
    QStringList left;
  } cases[] = {
    {"skip to ;", {evWord, evPoint, evEndOfCommand, evWord}, false, 20, {"word w3"}},
    {"skip to the end of line", {evWord, evEndOfLine, evWord}, false, 19, {"word w2"}},
    {"skip stops before a step", {evWord, evBeginUndoStep, evWord, evEndUndoStep}, false, 0, {"25", "word w2", "26"}},
    {"skip an empty queue", {}, false, 0, {}},
    {"drop to the end of a step", {evWord, evEndOfLine, evEndUndoStep, evWord}, true, 0, {"26", "word w3"}},
    {"an opening marker does not stop dropping", {evWord, evBeginUndoStep, evWord}, true, 0, {}},
  };
  for (const auto& c : cases) {
    CommandQueue queue;
    Fill(queue, c.entries);
    if (c.drop)
      DropQueuedCommands(queue);
    else
      EXPECT_EQ(SkipToEndOfCommand(queue), c.answer) << c.what;
    EXPECT_EQ(Dump(queue), c.left) << c.what;
  }
}

TEST(CommandQueue, ListsMoveInFrontOrBehindInTheirOrder)
{
  // Outlives the queues, which end the script that runs inside it.
  cScriptReader outer(QStringLiteral("outer.scr"));
  CommandQueue queue, list;
  QueueCommand(queue, new cEvent(evWord, QStringLiteral("c")), false);
  QueueCommand(list, new cEvent(evWord, QStringLiteral("a")), false);
  QueueCommand(list, new cEvent(evWord, QStringLiteral("b")), false);
  // The list goes in as a block, so a stays before b, and ends up empty: its entries now belong to
  // queue.
  QueueCommandsFirst(queue, list);
  EXPECT_EQ(Dump(queue), (QStringList{"word a", "word b", "word c"}));
  EXPECT_TRUE(list.IsEmpty());

  CommandQueue last, more;
  QueueCommand(last, new cEvent(evWord, QStringLiteral("c")), false);
  QueueCommand(more, new cEvent(evWord, QStringLiteral("a")), false);
  QueueCommand(more, new cEvent(evWord, QStringLiteral("b")), false);
  QueueCommandsLast(last, more);
  EXPECT_EQ(Dump(last), (QStringList{"word c", "word a", "word b"}));

  QueueCommand(last, nullptr, true);
  EXPECT_EQ(last.Count(), 3) << "a null entry is ignored";
  // With true the entry leaves the queue, as the count falling from 3 to 2 shows. The caller then
  // owns it, hence the delete further down.
  cEvent* front = GetFirstQueued(last, true);
  EXPECT_EQ(front->GetText(), QStringLiteral("c"));
  EXPECT_EQ(last.Count(), 2);
  // An entry that is not queued must not be deleted by this call either, or the delete that
  // follows would free it twice.
  RemoveQueued(last, front);
  EXPECT_EQ(last.Count(), 2) << "an entry that is not queued is not there to remove";
  delete front;
  EXPECT_EQ(GetLastQueued(last)->GetText(), QStringLiteral("b"));
  EXPECT_FALSE(HasMoreParameters(CommandQueue()));
  CommandQueue endOfLine;
  Fill(endOfLine, {evEndOfLine});
  EXPECT_FALSE(HasMoreParameters(endOfLine));
  EXPECT_TRUE(HasMoreParameters(last));
  // The queue holds the script reader of its first script entry, which runs inside the
  // outer script.
  auto* reader = new cScriptReader(QStringLiteral("x.scr"));
  QueueCommand(last, new cEvent(reader), false);
  EXPECT_EQ(FindQueuedScript(last), reader);
  // The same queue answered false above, before the script entry was made, so the answer does not
  // depend on the queue alone.
  EXPECT_TRUE(HasMoreParameters(endOfLine)) << "while a script runs, there is always more";
}

/*
 * Checks query filters in three places: stored in a board file, living as objects in a drawing,
 * and kept globally as settings. The file tests put filter tags into a board text, load it and
 * compare the resulting filters, the load report and, for one board, the text written back. The
 * object tests work on a drawing with undo steps and cover renaming, copying, exchanging, equality
 * and lookup by name. The last test reads filters through KelvoRc keys whose prefix depends on the
 * kind of drawing.
 */
#include "UI/QueryFilter/o_queryfilter.h"

#include "../../model/board_file.h"
#include "../../model/undoable_drawing.h"

#include "message_answers.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include "model/o_board.h"
#include "kelvorc.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/properties.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// A board file whose drawing ends with the given <filters> content.
QString BoardWithFilters(const QString& filters)
{
  // The lambda hands the document's inside back unchanged. The insertion hangs on the closing
  // drawing tag being followed by a newline: without that exact text, replace() changes nothing
  // and the board loads with no filters. The content passed in has to end with its own newline so
  // that the closing filters tag starts a new line.
  QString text = BoardFileTest::BoardDocument([](const QString& inside) { return inside; });
  // A file with filters tells older programs that they lose them.
  text.replace(QLatin1String("</drawing>\n"),
               QStringLiteral("<filters>\n") + filters +
                 QStringLiteral("</filters>\n</drawing>\n<compatibility>\n<note version=\"9.5\" severity=\"warning\">\n"
                                "Since Version 9.5, KELVO supports Filter expressions saved in design. \n"
                                "Filters found in the design will not be understood with this version. Update KELVO "
                                "to the latest version\nfor full support of Filters and Filter expressions. \n"
                                "</note>\n</compatibility>\n"));
  return text;
}

// Flattens the drawing's filters, in list order, to strings such as WIDE=(Width > 10mil), so that
// one comparison covers count, order, names and expressions. The const_cast is there because the
// iterator takes a non-const list; the loop only reads.
QStringList FilterNames(const oDrawing& drawing)
{
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing.GetQueryFilters())); oAny* filter = it.Current();
       it.Next())
    names << filter->GetName() + QLatin1Char('=') + filter->ToQueryFilter()->GetExpression();
  return names;
}

} // namespace

TEST(QueryFilterFile, ABoardWithTwoFiltersIsWrittenBackByteForByte)
{
  cMessageAnswers answers;
  // The expressions carry escaped characters on purpose: reading has to turn &gt; into > and
  // &quot; into a quote, and writing has to escape them again for the texts to match.
  const QString text = BoardWithFilters(QStringLiteral("<filter name=\"WIDE\" expression=\"(Width &gt; 10mil)\"/>\n"
                                                       "<filter name=\"LOCKED\" expression=\"(IsLocked) AND "
                                                       "(Layer = &quot;Top&quot;)\"/>\n"));
  const BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  EXPECT_EQ(FilterNames(*loaded.drawing),
            QStringList({QStringLiteral("WIDE=(Width > 10mil)"), QStringLiteral("LOCKED=(IsLocked) AND (Layer = \"Top\")")}));
  // The whole document is compared, so the writer also has to produce the compatibility note
  // exactly as BoardWithFilters spells it, including the blank before a line break. A change to
  // the note's wording has to be made in both places.
  EXPECT_EQ(loaded.drawing->WriteString().toStdString(), text.toStdString());
  // A filter belongs to the drawing that read it and to its board.
  const oQueryFilter* filter = loaded.drawing->FindQueryFilter(QStringLiteral("wide"));
  // The file says WIDE and the lookup asked for wide, so this also shows that case is ignored. The
  // assertion has to come first because the pointer is dereferenced next.
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->GetDrawing(), loaded.drawing.get());
  EXPECT_EQ(filter->GetFilterBoard(), loaded.Board());
  EXPECT_EQ(filter->Parent(), loaded.drawing.get());
}

TEST(QueryFilterFile, TheReaderTakesNamesAndExpressionsAndRefusesFiltersWithoutThem)
{
  // One board per row. The report is matched as a part of the whole load report, so a row with a
  // default-constructed report demands nothing of it.
  struct tCase {
    const char* what;
    QString filters;
    QStringList read;  // empty: the file is refused
    QString report;
  };
  // The rows separate what is repaired from what is refused. Names become upper case, so X and x
  // end up as two filters named X, and both stay. In the row escaped twice, &amp;lt; is &lt; after
  // normal XML decoding and has to be decoded once more to give <. An unknown attribute is
  // reported but the filter is kept, while a bad name or expression costs the whole drawing.
  const tCase cases[] = {
    {"a lower-case name", QStringLiteral("<filter name=\"wide\" expression=\"(Width &gt; 10mil)\"/>\n"),
     {QStringLiteral("WIDE=(Width > 10mil)")}, QString()},
    {"a comparison sign escaped twice", QStringLiteral("<filter name=\"A\" expression=\"(Width &amp;lt; 1mm)\"/>\n"),
     {QStringLiteral("A=(Width < 1mm)")}, QString()},
    {"names differing in case", QStringLiteral("<filter name=\"X\" expression=\"(IsLocked)\"/>\n"
                                                 "<filter name=\"x\" expression=\"(IsSelected)\"/>\n"),
     {QStringLiteral("X=(IsLocked)"), QStringLiteral("X=(IsSelected)")}, QString()},
    {"an unknown attribute and children",
     QStringLiteral("<filter name=\"X\" expression=\"(IsLocked)\" colour=\"1\"><a/><b/></filter>\n"),
     {QStringLiteral("X=(IsLocked)")}, QStringLiteral("unknown attribute 'colour' in tag <filter>")},
    {"a name with a blank", QStringLiteral("<filter name=\"A B\" expression=\"(IsLocked)\"/>\n"), {},
     QStringLiteral("invalid/missing attribute 'name' in tag <filter>")},
    {"an empty expression", QStringLiteral("<filter name=\"X\" expression=\"\"/>\n"), {},
     QStringLiteral("invalid/missing attribute 'expression' in tag <filter>")},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    const BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(BoardWithFilters(c.filters));
    // A refused file leaves no drawing to look at, so FilterNames may run only in the other
    // branch. The report is checked for both outcomes.
    if (c.read.isEmpty()) {
      EXPECT_FALSE(loaded.drawing);
    } else {
      ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
      EXPECT_EQ(FilterNames(*loaded.drawing), c.read);
    }
    EXPECT_TRUE(loaded.report.contains(c.report)) << loaded.report.toStdString();
  }
  cMessageAnswers answers;
  const BoardFileTest::tLoadedBoard children = BoardFileTest::LoadBoard(
    BoardWithFilters(QStringLiteral("<filter name=\"X\" expression=\"(IsLocked)\"><a/><b/></filter>\n")));
  // Of several unexpected children only the first is reported: <a> is named, <b> is not.
  EXPECT_TRUE(children.report.contains(QLatin1String("skipped unexpected tag <a>")));
  EXPECT_FALSE(children.report.contains(QLatin1String("<b>")));
  // The same bad name as in the table, looked at for a second message that quotes the offending
  // value; the table row checks the one that names the attribute.
  const BoardFileTest::tLoadedBoard badName = BoardFileTest::LoadBoard(
    BoardWithFilters(QStringLiteral("<filter name=\"A B\" expression=\"(IsLocked)\"/>\n")));
  EXPECT_TRUE(badName.report.contains(QLatin1String("invalid value 'A B' for attribute 'name' in tag <filter>")))
    << badName.report.toStdString();
}

TEST(QueryFilterObject, RenamingIsOneUndoableChangeAndCopiesAndExchangesKeepTheirDrawing)
{
  TestObjects::tUndoableDrawing board(new oBoard());
  auto* filter = new oQueryFilter(&board.drawing, QStringLiteral("(IsLocked)"));
  // SetName gives the name directly, before the filter is in the drawing; the later renames go
  // through ChangeName inside a step so that they can be undone.
  filter->SetName(QStringLiteral("OLD"));
  board.Step([&] { board.drawing.AddQueryFilter(filter); });
  ASSERT_EQ(board.drawing.FindQueryFilter(QStringLiteral("old")), filter);

  // Counted after the filter was added, so that only the renames can move it. Renaming OLD to OLD
  // must leave no step behind, or the user would meet an undo that does nothing.
  const int steps = board.window.GetUndoHandler().GetStepCount();
  board.Step([&] { filter->ChangeName(QStringLiteral("OLD")); });
  EXPECT_EQ(board.window.GetUndoHandler().GetStepCount(), steps);
  board.Step([&] { filter->ChangeName(QStringLiteral("NEW")); });
  EXPECT_EQ(filter->GetName(), QStringLiteral("NEW"));
  // A single undo has to bring OLD back, which shows that the rename to NEW was recorded as one
  // change.
  board.Undo();
  EXPECT_EQ(filter->GetName(), QStringLiteral("OLD"));
  board.Redo();
  EXPECT_EQ(filter->GetName(), QStringLiteral("NEW"));

  // The copy has no parent, so the test owns it through the unique_ptr. It still knows its drawing
  // and equals the original, which means that the parent plays no part in equality.
  const std::unique_ptr<oAny> copy(filter->Duplicate());
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->ToQueryFilter()->GetDrawing(), &board.drawing);
  EXPECT_TRUE(copy->Equals(filter));
  copy->ToQueryFilter()->SetExpression(QStringLiteral("(IsSelected)"));
  EXPECT_FALSE(copy->Equals(filter));
  // Exchange swaps the expressions between the two objects but leaves the filter in its place:
  // pointers to it stay valid and its parent is still the drawing.
  filter->Exchange(copy.get());
  EXPECT_EQ(filter->GetExpression(), QStringLiteral("(IsSelected)"));
  EXPECT_EQ(copy->ToQueryFilter()->GetExpression(), QStringLiteral("(IsLocked)"));
  EXPECT_EQ(filter->Parent(), &board.drawing);
}

TEST(QueryFilterObject, EqualityIsExactAndTheFilterAnswersOnePropertyAndOneCommand)
{
  TestObjects::tUndoableDrawing board(new oBoard());
  struct tCase {
    const char* name;
    const char* expression;
    bool equal;
  } const cases[] = {
    {"A", "(IsLocked)", true},
    {"a", "(IsLocked)", false},
    {"A", "(islocked)", false},
    {"B", "(IsLocked)", false},
  };
  oQueryFilter filter(&board.drawing, QStringLiteral("(IsLocked)"));
  filter.SetName(QStringLiteral("A"));
  for (const tCase& c : cases) {
    oQueryFilter other(&board.drawing, QLatin1String(c.expression));
    other.SetName(QLatin1String(c.name));
    // Asked in both directions, since equality has to be symmetric. Case counts here in names and
    // expressions alike, unlike in lookups.
    EXPECT_EQ(filter.Equals(&other), c.equal) << c.name << " " << c.expression;
    EXPECT_EQ(other.Equals(&filter), c.equal) << c.name << " " << c.expression;
  }
  EXPECT_FALSE(filter.Equals(&board.drawing));
  EXPECT_FALSE(filter.Equals(nullptr));

  // Names differing in case are both kept; a lookup, which ignores case, finds the first.
  auto* upper = new oQueryFilter(&board.drawing, QStringLiteral("(IsLocked)"));
  upper->SetName(QStringLiteral("A"));
  auto* lower = new oQueryFilter(&board.drawing, QStringLiteral("(IsMirrored)"));
  lower->SetName(QStringLiteral("a"));
  board.Step([&] {
    board.drawing.AddQueryFilter(upper);
    board.drawing.AddQueryFilter(lower);
  });
  // The second filter is spelled exactly "a", yet the first one added wins: order in the list
  // decides, not the closer spelling.
  EXPECT_EQ(board.drawing.FindQueryFilter(QStringLiteral("a")), upper);
  EXPECT_EQ(board.drawing.FindQueryFilter(QStringLiteral("A")), upper);
  EXPECT_EQ(board.drawing.GetQueryFilters().Count(), 2);

  const cLayerSet properties = filter.GetSupportedProperties();
  EXPECT_TRUE(properties.Contains(pkName));
  // First and last being the same leaves room for one entry only, and the line before shows that
  // it is pkName.
  EXPECT_EQ(properties.First(), properties.Last());
  // NAME, and nothing else, among the context commands.
  const cLayerSet commands = filter.GetContextCommands();
  EXPECT_TRUE(commands.Contains(87));
  EXPECT_EQ(commands.First(), 87);
  EXPECT_EQ(commands.Last(), 87);
}

TEST(QueryFilterObject, GlobalFiltersArePlacedByNameIgnoringCaseUnderTheDrawingsPrefix)
{
  TestObjects::tUndoableDrawing board(new oBoard());
  TestObjects::tUndoableDrawing schematic(new oSchematic());
  // The indices below count the entries present, so a filter left in the settings would shift
  // them; the test stops here instead of failing later with misleading numbers.
  ASSERT_TRUE(KelvoRc.GetList(QStringLiteral("Brd.Filter")).isEmpty());
  ASSERT_TRUE(KelvoRc.GetList(QStringLiteral("Sch.Filter")).isEmpty());
  EXPECT_EQ(oQueryFilter::GetGlobalFilterPrefix(&board.drawing), QStringLiteral("Brd.Filter"));
  EXPECT_EQ(oQueryFilter::GetGlobalFilterPrefix(&schematic.drawing), QStringLiteral("Sch.Filter"));
  // A drawing that is neither keeps the board's filters.
  EXPECT_EQ(oQueryFilter::GetGlobalFilterPrefix(nullptr), QStringLiteral("Brd.Filter"));

  cScopedSetting a("Brd.Filter.A", "(Width > 1)");
  cScopedSetting b("Brd.Filter.B", "(Width > 2)");
  // The index counts from 1, and a name that is not found gets the place after the last entry.
  // With A and B set, b gives 2 and C gives 3; the schematic has no entries, so each name gives 1.
  // The index alone therefore does not tell a match from a free place. The dot belongs to the key
  // and not to the name, so .A does not match A.
  struct tCase {
    const char* name;
    int onBoard;
    int onSchematic;
  } const cases[] = {
    {"A", 1, 1}, {"a", 1, 1}, {"b", 2, 1}, {"C", 3, 1}, {"", 3, 1}, {".A", 3, 1},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(oQueryFilter::GetGlobalFilterIndex(QLatin1String(c.name), &board.drawing), c.onBoard) << c.name;
    EXPECT_EQ(oQueryFilter::GetGlobalFilterIndex(QLatin1String(c.name), &schematic.drawing), c.onSchematic) << c.name;
  }
  // Receives the name as stored, B, though b was asked for. A miss is told by a null string.
  QString found;
  EXPECT_EQ(oQueryFilter::FindGlobalFilter(&board.drawing, QStringLiteral("b"), &found), QStringLiteral("(Width > 2)"));
  EXPECT_EQ(found, QStringLiteral("B"));
  EXPECT_TRUE(oQueryFilter::FindGlobalFilter(&board.drawing, QStringLiteral("C")).isNull());
  EXPECT_TRUE(oQueryFilter::FindGlobalFilter(&schematic.drawing, QStringLiteral("A")).isNull());
  // An entry without its dot is still the rest of its key, and read under that key.
  cScopedSetting bare("Brd.FilterD", "(Width > 4)");
  // Three entries exist now, so a miss would give 4; the 3 shows that d was matched.
  EXPECT_EQ(oQueryFilter::GetGlobalFilterIndex(QStringLiteral("d"), &board.drawing), 3);
  EXPECT_EQ(oQueryFilter::FindGlobalFilter(&board.drawing, QStringLiteral("D")), QStringLiteral("(Width > 4)"));
}

// VARIANT typed into the schematic of a project: variants created, made current and
// deleted in both drawings, a part's data set and dropped per variant, the refusals,
// one undo step per command, and a run through kelvo -C.
#include "commands/d_variant.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_part.h"
#include "model/o_schema.h"

#include "dialogs/filedialog.h"
#include "file_contents.h"
#include "scoped_setting.h"
#include "headless_run.h"
#include "process_runner.h"
#include "variants_pair.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VariantCommandTest {

using VariantsTest::tVariantsPair;

// An empty list gives an empty text, which is what lets the refusals below compare a silent
// command with "".
QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// The written element of the part, up to its closing tag (or its end when it has no
// children).
QString PartXml(const QString& xml, const QString& name)
{
  // The closing quote is part of the search text, so asking for R1 does not find R10.
  const QString start = QStringLiteral("<part name=\"%1\"").arg(name);
  const int from = xml.indexOf(start);
  // A part that is not there gives an empty text, so a check that it contains an entry fails
  // instead of looking into another part.
  if (from < 0)
    return QString();
  // The start tag stands on one line. If that line ends in "/>" the part has no children and the
  // line is all of it. Without this test the search for "</part>" would run on into a later part
  // and bring back that one's entries.
  const int lineEnd = xml.indexOf(QLatin1Char('\n'), from);
  if (xml.mid(from, lineEnd - from).endsWith(QLatin1String("/>")))
    return xml.mid(from, lineEnd - from);
  const int to = xml.indexOf(QStringLiteral("</part>"), from);
  return xml.mid(from, to - from);
}

TEST(VariantCommand, ChangingLinesActInBothDrawingsAndOneUndoEach)
{
  // R1's own value is 1k. "P 10k" therefore needs an entry, while "P 1k" after it says nothing new
  // and the entry goes. The populate words are taken in either case and may be shortened: N and NO
  // stand for NoPopulate, P and pop for Populate. A populated entry is written without a populate
  // attribute.
  const struct {
    const char* setup;
    const char* line;
    // Texts the written schematic, then the board, must hold after the line.
    QStringList schematicHas;
    // The blank at the end of "<variant " matters: it matches a part's entry but not a
    // "<variantdef" line, so a definition may stay while the entries must be gone.
    QStringList schematicLacks;
    QStringList boardHas;
    // The name of the current variant expected in both drawings. An empty text stands for the
    // default one, which is also what a variant that was created but not chosen leaves in place.
    const char* current;
  } cases[] = {
    {"VARIANT +A", "VARIANT A",
     {"<variantdef name=\"A\" current=\"yes\"/>"}, {}, {"<variantdef name=\"A\" current=\"yes\"/>"}, "A"},
    // The board's elements, which keep no entries, take the variant's data.
    {"VARIANT +A; VARIANT A R1 NoPopulate", "VARIANT A", {"<variantdef name=\"A\" current=\"yes\"/>"}, {},
     {"<element name=\"R1\" library=\"v\" package=\"R0805\" value=\"1k\" x=\"10\" y=\"15\" populate=\"no\" smashed=\"yes\"/>"}, "A"},
    // Names are looked up ignoring case; the definition keeps its own.
    {"VARIANT +Alpha", "VARIANT alpha", {"<variantdef name=\"Alpha\" current=\"yes\"/>"}, {}, {}, "Alpha"},
    {"VARIANT +A", "VARIANT +B", {"<variantdef name=\"A\"/>\n<variantdef name=\"B\"/>"}, {}, {"<variantdef name=\"B\"/>"},
     ""},
    {"VARIANT +A; VARIANT A R1 NoPopulate; VARIANT A", "VARIANT -A", {}, {"variantdef name=\"A\"", "<variant "},
     {}, ""},
    {"VARIANT +A; VARIANT +B", "VARIANT -*", {}, {"<variantdef "}, {}, ""},
    {"VARIANT +A", "VARIANT A R1 NoPopulate", {"<variant name=\"A\" populate=\"no\"/>"}, {}, {}, ""},
    {"VARIANT +A", "VARIANT A R1 N 10k", {"<variant name=\"A\" populate=\"no\" value=\"10k\"/>"}, {}, {}, ""},
    {"VARIANT +A", "VARIANT A R1 pop 10k", {"<variant name=\"A\" value=\"10k\"/>"}, {}, {}, ""},
    // What follows the technology ends the line with the data given.
    {"VARIANT +A", "VARIANT A R1 P 4k7 '' EXTRA", {"<variant name=\"A\" value=\"4k7\"/>"}, {}, {}, ""},
    // An entry with the part's own data and populated is not needed.
    {"VARIANT +A; VARIANT A R1 NoPopulate", "VARIANT A R1 Populate", {}, {"<variant "}, {}, ""},
    {"VARIANT +A; VARIANT A R1 P 10k", "VARIANT A R1 P 1k", {}, {"<variant "}, {}, ""},
    // Without a value the entry keeps its own.
    {"VARIANT +A; VARIANT A R1 P 10k", "VARIANT A R1 NO", {"<variant name=\"A\" populate=\"no\" value=\"10k\"/>"}, {},
     {}, ""},
    {"VARIANT +A; VARIANT A C1 NoPopulate", "VARIANT A C1 P", {}, {"<variant "}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tVariantsPair pair;
    // The expectations on the board need changes in the schematic to reach it, so a pair that is
    // not linked ends the test here.
    ASSERT_TRUE(pair.IsLinked());
    pair.TypeInSchematic(QString::fromLatin1(c.setup));
    ASSERT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
    const QString schematicBefore = pair.SchematicXml();
    const QString boardBefore = pair.BoardXml();
    // Taken after the setup, whose commands make steps of their own, so the comparison below
    // counts those of the line alone.
    const int steps = pair.SchematicLog().GetStepCount();
    pair.TypeInSchematic(QString::fromLatin1(c.line));
    // Messages that are not errors are let through, because the rows that delete variants bring up
    // a question. No answer is prepared for it here, so those rows rely on the fixture's usual
    // reply letting the deletion go ahead.
    for (const auto& shown : pair.answers.Messages())
      EXPECT_FALSE(shown.flags & mkError) << shown.text.toStdString();
    const QString schematic = pair.SchematicXml();
    const QString board = pair.BoardXml();
    for (const QString& text : c.schematicHas)
      EXPECT_TRUE(schematic.contains(text)) << text.toStdString() << "\n" << schematic.toStdString();
    for (const QString& text : c.schematicLacks)
      EXPECT_FALSE(schematic.contains(text)) << text.toStdString() << "\n" << schematic.toStdString();
    for (const QString& text : c.boardHas)
      EXPECT_TRUE(board.contains(text)) << text.toStdString() << "\n" << board.toStdString();
    EXPECT_EQ(pair.schematic()->GetSettings().currentVariant, QString::fromLatin1(c.current));
    EXPECT_EQ(pair.board()->GetSettings().currentVariant, QString::fromLatin1(c.current));
    // One step, even where the line changes the schematic and the board, or removes several
    // variants together with their entries.
    EXPECT_EQ(pair.SchematicLog().GetStepCount(), steps + 1);
    // Undone from the schematic's log alone, and both drawings must return to their earlier text.
    pair.SchematicLog().Undo(false);
    EXPECT_EQ(pair.SchematicXml(), schematicBefore);
    EXPECT_EQ(pair.BoardXml(), boardBefore);
  }
}

TEST(VariantCommand, DeletingTheCurrentVariantMakesTheDefaultCurrentAndDropsTheEntries)
{
  tVariantsPair pair;
  ASSERT_TRUE(pair.IsLinked());
  // Three commands in one line: A is created, made current, and R1 is marked as not populated in
  // it. Because A is already current, the last one shows in the board at once.
  pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT A; VARIANT A R1 NoPopulate"));
  const QString boardBefore = pair.BoardXml();
  // The board follows the current variant: R1 is not fitted there.
  EXPECT_TRUE(boardBefore.contains(QStringLiteral("populate=\"no\""))) << boardBefore.toStdString();
  pair.answers.Answer(mbYes);
  pair.TypeInSchematic(QStringLiteral("VARIANT -A"));
  EXPECT_EQ(pair.answers.Texts(), QStringList{QStringLiteral("Delete assembly variant 'A'?")});
  EXPECT_TRUE(pair.schematic()->GetSettings().currentVariant.isEmpty());
  EXPECT_TRUE(pair.board()->GetSettings().currentVariant.isEmpty());
  EXPECT_FALSE(pair.SchematicXml().contains(QStringLiteral("<variant ")));
  EXPECT_FALSE(pair.SchematicXml().contains(QStringLiteral("<variantdef ")));
  // With the blank at the end the text matches a single definition and not the "variantdefs"
  // element around them.
  EXPECT_FALSE(pair.BoardXml().contains(QStringLiteral("variantdef ")));
  EXPECT_FALSE(pair.BoardXml().contains(QStringLiteral("populate=\"no\"")));
  // One undo brings back the definition, its mark as the current variant and R1's entry together,
  // since deletion took them away in one step.
  pair.SchematicLog().Undo(false);
  EXPECT_EQ(pair.BoardXml(), boardBefore);
  EXPECT_EQ(pair.schematic()->GetSettings().currentVariant, QStringLiteral("A"));
}

TEST(VariantCommand, DeletionAsksUnlessAScriptRuns)
{
  // Each row starts with the one variant A. A refused question leaves both drawings as they were,
  // and the question for all variants has its own wording.
  const struct {
    const char* line;
    int answer;
    const char* question;
    bool deleted;
  } cases[] = {
    {"VARIANT -A", mbNo, "Delete assembly variant 'A'?", false},
    {"VARIANT -*", mbNo, "Delete all assembly variants?", false},
    {"VARIANT -*", mbYes, "Delete all assembly variants?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tVariantsPair pair;
    pair.TypeInSchematic(QStringLiteral("VARIANT +A"));
    const QString before = pair.BothXml();
    pair.answers.Answer(c.answer);
    pair.TypeInSchematic(QString::fromLatin1(c.line));
    EXPECT_EQ(pair.answers.Texts(), QStringList{QString::fromLatin1(c.question)});
    // Compares the texts of both drawings taken together, so a deletion that was turned down must
    // not have touched either of them.
    EXPECT_EQ(pair.BothXml() != before, c.deleted);
  }
  // In a script nobody is asked.
  tVariantsPair pair;
  FileDialogContextHandler fileDialogs;
  // Lets SCRIPT find drop.scr by its bare name in the pair's temporary folder.
  cScopedSetting scripts{QStringLiteral("Directories.Scr"), pair.dir.path()};
  cScopedSetting system{QStringLiteral("Directories.UseSystemDirs"), QStringLiteral("0")};
  ASSERT_TRUE(WriteFileBytes(pair.dir.filePath(QStringLiteral("drop.scr")), "VARIANT +A;\nVARIANT +B;\nVARIANT -*;\n"));
  pair.TypeInSchematic(QStringLiteral("SCRIPT drop"));
  // The same "VARIANT -*" that asks when typed runs here without a question, and the variants are
  // gone afterwards.
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  EXPECT_FALSE(pair.SchematicXml().contains(QStringLiteral("<variantdef ")));
}

TEST(VariantCommand, RefusalsChangeNothing)
{
  // Every row runs against a pair in which A exists. C1 is refused because a value is given:
  // "VARIANT A C1 N" without one is accepted in another test. The word after the value is the
  // technology, which is why X7R is looked up in the device.
  const struct {
    const char* line;
    // The texts shown, joined by '|' in the order they came. A null pointer means that nothing may
    // be shown and is compared as an empty text.
    const char* message;
  } cases[] = {
    {"VARIANT A C1 POP 10k", "Part 'C1' has no user definable value"},
    {"VARIANT A X1 P", "Unknown part name: 'X1'"},
    {"VARIANT A R1", "Missing populate keyword!"},
    {"VARIANT A GND P", "Part 'GND' has no package"},
    {"VARIANT A R1 Maybe", "Invalid option: Maybe"},
    {"VARIANT B R1 P", "Unknown variant name: 'B'"},
    {"VARIANT A R1 P 1k X7R", "Unknown technology 'X7R' in device 'R'"},
    {"VARIANT B", "Unknown variant name: 'B'"},
    // The question comes before the name is looked up.
    {"VARIANT -B", "Delete assembly variant 'B'?|Unknown variant name: 'B'"},
    {"VARIANT;", "Missing variant name!"},
    {"VARIANT +", "Missing variant name!"},
    // Creating what exists is silent.
    {"VARIANT +a", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tVariantsPair pair;
    pair.TypeInSchematic(QStringLiteral("VARIANT +A"));
    const QString before = pair.BothXml();
    const int steps = pair.SchematicLog().GetStepCount();
    // Needed by "VARIANT -B", which asks first and gets to the unknown name after a yes. The other
    // rows expect no question.
    pair.answers.Answer(mbYes);
    pair.TypeInSchematic(QString::fromLatin1(c.line));
    EXPECT_EQ(Joined(pair.answers.Texts()), QString::fromLatin1(c.message ? c.message : ""));
    EXPECT_EQ(pair.BothXml(), before);
    EXPECT_EQ(pair.SchematicLog().GetStepCount(), steps) << "no undo step";
  }
}

TEST(VariantCommand, InABoardOnlyTheMainSheetsMessage)
{
  tVariantsPair pair;
  pair.TypeInSchematic(QStringLiteral("VARIANT +A"));
  const QString before = pair.BothXml();
  // The refusal does not depend on the words: with none, with a known name and with a new one the
  // board gives the same message. Each round expects exactly one text, so those of the round
  // before must no longer be in the list.
  for (const char* line : {"VARIANT", "VARIANT A", "VARIANT +B"}) {
    SCOPED_TRACE(line);
    pair.Type(pair.boardWindow, QString::fromLatin1(line));
    EXPECT_EQ(pair.answers.Texts(),
              QStringList{QStringLiteral(
                "Changing the assembly variant is only possible\nin the corresponding schematic's main sheets!")});
    EXPECT_EQ(pair.BothXml(), before);
  }
}

TEST(VariantCommand, WithoutABoardTheSchematicAloneChanges)
{
  // Without the board there is no second drawing to follow, and the three commands must still go
  // through without a message.
  tVariantsPair pair(false);
  pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT A; VARIANT A C1 N"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  EXPECT_EQ(pair.schematic()->GetSettings().currentVariant, QStringLiteral("A"));
  // Looks into C1's element alone, so an entry kept by another part could not satisfy the check.
  EXPECT_TRUE(PartXml(pair.SchematicXml(), QStringLiteral("C1")).contains(QStringLiteral("<variant name=\"A\" populate=\"no\"/>")));
}

TEST(VariantCommand, APairSavedWithAVariantCurrentPairsAgainWhenOpened)
{
  FileDialogContextHandler fileDialogs;
  tVariantsPair pair;
  ASSERT_TRUE(pair.IsLinked());
  // A is current when WRITE saves the pair, so the files hold parts whose shown data differs from
  // their own: C1 is not populated and R1 has 10k in place of 1k. Reading them back must not take
  // this for a difference between schematic and board.
  pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT A; VARIANT A C1 NoPopulate; VARIANT A R1 POP 10k; WRITE"));
  ASSERT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  pair.Reopen();
  // Both windows have to be there again before anything is asked of the drawings behind them.
  ASSERT_TRUE(pair.boardWindow && pair.schematicWindow);
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  EXPECT_TRUE(pair.IsLinked()) << "annotation goes on";
  EXPECT_EQ(pair.schematic()->GetSettings().currentVariant, QStringLiteral("A"));
  // Fetched after Reopen, so that the parts looked at are those read from the saved file.
  const oSchematic* schematic = pair.schematic()->GetSchematic();
  const oPart* r1 = schematic->FindPart(QStringLiteral("R1"));
  const oPart* c1 = schematic->FindPart(QStringLiteral("C1"));
  ASSERT_TRUE(r1 && c1);
  EXPECT_EQ(r1->GetValue(), QStringLiteral("10k")) << "the part shows the current variant's value";
  EXPECT_FALSE(c1->GetPopulate());
  // Reading made no change to save.
  EXPECT_FALSE(pair.SchematicLog().IsModified());
}

TEST(VariantCommand, TheProgramWritesVariantsFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("variants.sch"));
  // Works on a copy in the temporary folder, because the run writes the schematic back to where it
  // was read. No board is put beside it.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(VariantsTest::FixturePath("variants.sch"))));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("VARIANT +A; VARIANT A R1 NoPopulate; WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  // The definition has no current attribute, since "+A" creates a variant without choosing it.
  EXPECT_TRUE(saved.contains(QStringLiteral("<variantdefs>\n<variantdef name=\"A\"/>\n</variantdefs>"))) << saved.toStdString();
  // The entry must stand inside R1's own element, so the saved text is cut down to that part
  // before it is searched.
  EXPECT_TRUE(PartXml(saved, QStringLiteral("R1")).contains(QStringLiteral("<variant name=\"A\" populate=\"no\"/>")))
    << saved.toStdString();
}

} // namespace VariantCommandTest

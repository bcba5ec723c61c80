// CLASS typed into the schematic or the board of a project: classes defined, emptied
// and selected, both drawings' classes kept equal in one undo step, the refusals of the
// word syntax, and a run through kelvo -C.
#include "commands/d_class.h"
#include "checks/designrules.h"
#include "geometry/units.h"
#include "messages.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"
#include "variants_pair.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ClassWordsTest {

using VariantsTest::tVariantsPair;

// Types CLASS lines into a linked schematic and board and checks the classes written to XML, the
// messages, the current class and the undo log. The table tests build a new pair per row, take the
// state before the line and compare it with the state afterwards. Accepted definitions must reach
// both drawings and be undone from the window they were typed in; refused lines and plain
// selections must leave the XML and the log as they were. The last test runs the program itself on
// a copied schematic and reads the saved file. Joining the message texts here makes an unexpected
// extra message visible in a comparison.
QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// The written classes of a drawing.
QString ClassesXml(const QString& xml)
{
  // The result runs from the opening tag up to, but not including, the closing one, which is why
  // the expected texts lack "</classes>". If either tag is absent the result is empty.
  const int from = xml.indexOf(QStringLiteral("<classes>"));
  const int to = xml.indexOf(QStringLiteral("</classes>"));
  return from < 0 || to < 0 ? QString() : xml.mid(from, to - from);
}

TEST(ClassWords, ChangingLinesChangeBothDrawingsInOneUndoStep)
{
  const struct {
    // Typed before the snapshots are taken, so its effect belongs to the state that undo must
    // restore.
    const char* setup;
    const char* line;
    // Lengths appear in millimetres as the XML writes them. A class without a name is not listed:
    // after CLASS -3 the entry for class 3 is gone, and defining class 4 leaves no entries for 2
    // and 3.
    const char* classes;
    int steps;
  } cases[] = {
    // A class is not compared with itself: class 1 takes the name in another case.
    {"", "CLASS 1 POWER",
     "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n<class number=\"1\" "
     "name=\"POWER\" width=\"0.4064\" drill=\"0\">\n<clearance class=\"1\" value=\"0.3048\"/>\n</class>\n",
     1},
    {"", "CLASS 1 POWER 0.4mm 0.3mm 0.6mm 0:0.25mm",
     "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n<class number=\"1\" "
     "name=\"POWER\" width=\"0.4\" drill=\"0.6\">\n<clearance class=\"0\" value=\"0.25\"/>\n<clearance class=\"1\" "
     "value=\"0.3\"/>\n</class>\n",
     1},
    // The k:length word of the class's own number wins over the plain clearance, wherever
    // it stands.
    {"", "CLASS 2 sig 1:0.1mm 0.2mm 2:0.5mm 0.25mm",
     "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n<class number=\"1\" "
     "name=\"power\" width=\"0.4064\" drill=\"0\">\n<clearance class=\"1\" value=\"0.3048\"/>\n</class>\n<class "
     "number=\"2\" name=\"sig\" width=\"0.2\" drill=\"0\">\n<clearance class=\"1\" value=\"0.1\"/>\n<clearance "
     "class=\"2\" value=\"0.5\"/>\n</class>\n",
     1},
    {"CLASS 3 spare", "CLASS -3",
     "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n<class number=\"1\" "
     "name=\"power\" width=\"0.4064\" drill=\"0\">\n<clearance class=\"1\" value=\"0.3048\"/>\n</class>\n",
     1},
    // Emptied and defined anew: two steps.
    {"CLASS 3 spare 1mm", "CLASS -3 fresh 0.3mm",
     "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n<class number=\"1\" "
     "name=\"power\" width=\"0.4064\" drill=\"0\">\n<clearance class=\"1\" value=\"0.3048\"/>\n</class>\n<class "
     "number=\"3\" name=\"fresh\" width=\"0.3\" drill=\"0\">\n</class>\n",
     2},
    // Blanks inside a quoted name are simplified.
    {"", "CLASS 4 '  wide   tracks '",
     "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n<class number=\"1\" "
     "name=\"power\" width=\"0.4064\" drill=\"0\">\n<clearance class=\"1\" value=\"0.3048\"/>\n</class>\n<class "
     "number=\"4\" name=\"wide tracks\" width=\"0\" drill=\"0\">\n</class>\n",
     1},
  };
  // The same rows run from either side, because a change typed in one drawing has to arrive in the
  // other.
  for (bool inBoard : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 in the %2").arg(QString::fromLatin1(c.line), inBoard ? "board" : "schematic").toStdString());
      tVariantsPair pair;
      ASSERT_TRUE(pair.IsLinked());
      cEditorWindow* window = inBoard ? pair.boardWindow : pair.schematicWindow;
      if (*c.setup)
        pair.Type(window, QString::fromLatin1(c.setup));
      const QString schematicBefore = pair.SchematicXml();
      const QString boardBefore = pair.BoardXml();
      cUndoHandler& log = window->GetDrawWindow()->GetUndoHandler();
      // The setup line may have recorded steps of its own, so the count is compared relative to
      // this value.
      const int steps = log.GetStepCount();
      pair.Type(window, QString::fromLatin1(c.line));
      EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
      EXPECT_EQ(ClassesXml(pair.SchematicXml()), QString::fromLatin1(c.classes));
      EXPECT_EQ(ClassesXml(pair.BoardXml()), QString::fromLatin1(c.classes));
      EXPECT_EQ(log.GetStepCount(), steps + c.steps);
      // The steps are undone in the log of the window that took the line, yet both drawings are
      // checked below. For "CLASS -3 fresh 0.3mm" this takes two undos, one for the new definition
      // and one for the emptying.
      for (int i = 0; i < c.steps; ++i)
        log.Undo(false);
      EXPECT_EQ(pair.SchematicXml(), schematicBefore);
      EXPECT_EQ(pair.BoardXml(), boardBefore);
    }
  }
}

TEST(ClassWords, RefusedLinesChangeNothing)
{
  const struct {
    // After number and name the plain words are width, clearance and drill in that order. In
    // "CLASS 1 POWER 1 2 3 4" they take 1, 2 and 3, which leaves 4 as the unexpected one. Class
    // numbers end at 15, so 16 is refused as a class and also as the k of a k:length word.
    const char* line;
    const char* message;
  } cases[] = {
    {"CLASS 2 POWER", "Net class already exists: POWER"},
    {"CLASS power 1", "Net class number must precede name"},
    {"CLASS 1 12", "Missing net class name!"},
    {"CLASS 16", "Invalid net class number: 16"},
    {"CLASS -16", "Invalid net class number: -16"},
    {"CLASS power x", "Missing net class number!"},
    {"CLASS 1 POWER 2:0.2mm",
     "Net class 1 can't store the clearance to net class 2.\n\nA net class can only store clearances to other net "
     "classes with lower numbers."},
    {"CLASS 1 POWER 1:-1mm", "Invalid net class clearance: 1:-1mm"},
    {"CLASS 1 POWER 16:1mm", "Invalid net class clearance: 16:1mm"},
    {"CLASS 1 POWER -1:1mm", "Invalid net class clearance: -1:1mm"},
    {"CLASS 1 POWER 1 2 3 4", "Unexpected parameter: 4"},
    {"CLASS 1 POWER wide", "Invalid net class width: wide"},
    {"CLASS 1 POWER 1 -2", "Invalid net class clearance: -2"},
    {"CLASS 1 POWER 1 2 x", "Invalid net class drill: x"},
    {"CLASS -1", "Net class 1 is in use"},
    {"CLASS 5", "Unknown net class: '5'"},
    {"CLASS nothing", "Unknown net class: 'nothing'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tVariantsPair pair;
    // A value other than 0 is set so that a refusal which reset the current class to 0 would be
    // noticed.
    pair.schematic()->GetSettings().netClass = 1;
    const QString before = pair.BothXml();
    pair.TypeInSchematic(QString::fromLatin1(c.line));
    EXPECT_EQ(Joined(pair.answers.Texts()), QString::fromLatin1(c.message));
    EXPECT_EQ(pair.BothXml(), before);
    // Several rows fail on a late word, after a valid number and name; even then no part of the
    // line may have been recorded.
    EXPECT_FALSE(pair.SchematicLog().CanUndo());
    EXPECT_EQ(pair.schematic()->GetSettings().netClass, 1) << "the current class stays";
  }
}

TEST(ClassWords, SelectingAClassRecordsNoUndoStep)
{
  const struct {
    // A name may be shortened and its case is ignored: "pow" finds "power" and "DEF" finds
    // "default".
    const char* line;
    int current;
  } cases[] = {
    {"CLASS 1", 1},
    {"CLASS pow", 1},
    {"CLASS 0", 0},
    {"CLASS DEF", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tVariantsPair pair;
    // Starts from the other class, so the check fails if the line does nothing: "CLASS 0" begins
    // at 1 and "CLASS 1" at 0.
    pair.schematic()->GetSettings().netClass = c.current == 0 ? 1 : 0;
    const QString before = pair.BothXml();
    pair.TypeInSchematic(QString::fromLatin1(c.line));
    EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
    EXPECT_EQ(pair.schematic()->GetSettings().netClass, c.current);
    EXPECT_EQ(pair.BothXml(), before);
    EXPECT_FALSE(pair.SchematicLog().CanUndo());
  }
  // Defining a class makes it current by its number, also where its name begins
  // another class's.
  tVariantsPair pair;
  // Looking up "pow" as a beginning would find "power" and select class 1; the number given in the
  // line has to decide.
  pair.TypeInSchematic(QStringLiteral("CLASS 2 pow"));
  EXPECT_EQ(pair.schematic()->GetSettings().netClass, 2);
  EXPECT_EQ(pair.board()->GetSettings().netClass, 0) << "the current class is the drawing's own";
}

TEST(ClassWords, PlainLengthsAreInTheGridUnit)
{
  tVariantsPair pair;
  // The grid command comes first in the same line, so the bare 10 that follows is read as 10 mil.
  pair.TypeInSchematic(QStringLiteral("GRID MIL; CLASS 1 POWER 10"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  const cNetClass* power = pair.schematic()->GetDesignRules()->GetNetClassConst(1);
  // Comparing with a parsed length keeps the internal unit out of the test.
  EXPECT_EQ(power->GetWidth(), ParseLengthWithUnit(QStringLiteral("10mil"), unitMm));
  EXPECT_EQ(pair.board()->GetDesignRules()->GetNetClassConst(1)->GetWidth(), power->GetWidth());
}

TEST(ClassWords, ACancelledDialogChangesNothing)
{
  tVariantsPair pair;
  const QString before = pair.BothXml();
  cModalDriver driver;
  // Queued before the command is typed, because the modal dialog runs inside the typing call and
  // would otherwise wait with nobody to close it.
  driver.Queue([](QWidget* modal) {
    auto* dialog = qobject_cast<cDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->GetCancelButton()->click();
  });
  pair.TypeInSchematic(QStringLiteral("CLASS"));
  // Without this check the test would also pass if CLASS opened no dialog at all.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(pair.BothXml(), before);
  EXPECT_FALSE(pair.SchematicLog().CanUndo());
}

TEST(ClassWords, TheProgramDefinesAClassFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("variants.sch"));
  // The run saves its schematic, so it works on a copy and the fixture stays unchanged for other
  // tests.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(VariantsTest::FixturePath("variants.sch"))));
  // WRITE puts the new class into the file and QUIT ends the process, so the exit code and the
  // saved file can be checked afterwards.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("CLASS 2 signal 0.2mm; WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  // Read back from disk: the width is 0.2, and the closing tag follows directly because the line
  // gave no clearance.
  EXPECT_TRUE(saved.contains(QStringLiteral("<class number=\"2\" name=\"signal\" width=\"0.2\" drill=\"0\">\n</class>")))
    << ClassesXml(saved).toStdString();
}

} // namespace ClassWordsTest

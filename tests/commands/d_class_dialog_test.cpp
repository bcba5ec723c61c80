// The "Rules" page of the net class dialog that CLASS opens without words, in the
// schematic of a project: the checks of the name fields and of OK, the clearance
// matrix and its question, and what OK writes into both drawings.
#include "UI/NetClass/netclassdialog.h"
#include "checks/designrules.h"
#include "geometry/units.h"
#include "messages.h"

#include "dialog_driver.h"
#include "screenshot.h"
#include "variants_pair.h"

#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace ClassDialogTest {

using VariantsTest::tVariantsPair;

// Works the "Rules" page of the net class dialog through its widgets while CLASS runs modally in a
// linked schematic and board. RunRules queues an action, types CLASS and hands the open dialog to
// that action, which fills fields and presses buttons; control returns to the test once the dialog
// is closed. The tests then compare the XML of both drawings, the undo log and the current class
// with the state before. ClassesXml cuts out the classes part for this, without its closing tag,
// and is empty if a tag is absent.
QString ClassesXml(const QString& xml)
{
  const int from = xml.indexOf(QStringLiteral("<classes>"));
  const int to = xml.indexOf(QStringLiteral("</classes>"));
  return from < 0 || to < 0 ? QString() : xml.mid(from, to - from);
}

// Runs CLASS in the pair's schematic with the action on the dialog's "Rules" page; the
// dialog is cancelled when the action leaves it open.
void RunRules(tVariantsPair& pair, const std::function<void(cNetClassDialog&, cNetClassRulesWidget&)>& action)
{
  // The action has to be queued before CLASS is typed, since the typing call does not return while
  // the dialog is open. For the same reason the lambda can capture its surroundings by reference.
  cModalDriver driver;
  driver.Queue([&](QWidget* modal) {
    auto* dialog = qobject_cast<cNetClassDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // The page must be the current one, because Qt reports widgets on a hidden tab as not visible
    // and some actions check visibility.
    dialog->GetTabWidget()->setCurrentIndex(1);
    action(*dialog, *dialog->GetRulesWidget());
    // An accepted OK has already hidden the dialog. After a refused one it is still open and has
    // to be cancelled, or the modal loop would not end.
    if (dialog->isVisible())
      dialog->GetCancelButton()->click();
  });
  pair.TypeInSchematic(QStringLiteral("CLASS"));
  EXPECT_EQ(driver.Handled(), 1);
}

TEST(ClassDialog, NameChecksKeepTheDialogOpen)
{
  // Class 0 "default", class 1 "power" holding VCC, class 2 "spare" unused.
  const struct {
    const char* what;
    // Class number and the text put into its name field before OK; fields not named here keep what
    // the dialog loaded.
    std::vector<std::pair<int, const char*>> names;
    // The class whose radio button is checked, which OK would make the current one.
    int marked;
    const char* message;
    // The name fields after the refusal, class by class.
    QStringList shown;
  } cases[] = {
    {"a number", {{1, "12"}}, 0, "Net class 1 must have a name that is not a number!", {"default", "power", "spare"}},
    {"class 0 unnamed", {{0, ""}}, 0, "Name of net class 0 can't be empty!", {"default", "power", "spare"}},
    {"a class in use unnamed", {{1, " "}}, 0, "Net class 1 is in use\n(name must not be empty!)",
     {"default", "power", "spare"}},
    {"two names alike", {{2, "POWER"}}, 0, "Duplicate net class name: 'power'", {"default", "power", "POWER"}},
    {"the marked class unnamed", {{2, ""}}, 2, "Can't use unnamed net class 2", {"default", "power", ""}},
    // Only the first refusing field reports and goes back; the other keeps its text.
    {"two numbers", {{1, "12"}, {2, "34"}}, 0, "Net class 1 must have a name that is not a number!",
     {"default", "power", "34"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tVariantsPair pair;
    // Defining class 2 also makes it current, so CLASS 0 selects the default class again.
    pair.TypeInSchematic(QStringLiteral("CLASS 2 spare; CLASS 0"));
    const QString before = pair.BothXml();
    RunRules(pair, [&](cNetClassDialog& dialog, cNetClassRulesWidget& rules) {
      for (const auto& name : c.names)
        rules.GetNameEdit(name.first)->setText(QString::fromLatin1(name.second));
      rules.GetRadioButton(c.marked)->setChecked(true);
      // Messages from before the click are dropped, so the list compared next holds what OK itself
      // reported.
      pair.answers.Clear();
      dialog.GetOkButton()->click();
      EXPECT_EQ(pair.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
      EXPECT_TRUE(dialog.isVisible());
      QStringList shown;
      for (int number : {0, 1, 2})
        shown << rules.GetNameEdit(number)->text();
      // A name refused by itself goes back to the stored one: "12" turns into "power" again. The
      // duplicate check and the check of the marked class leave the typed text in place, here
      // "POWER" and the empty name.
      EXPECT_EQ(shown, c.shown);
    });
    EXPECT_EQ(pair.BothXml(), before);
  }
}

TEST(ClassDialog, OkWritesTheClassesOfBothDrawingsInOneUndoStep)
{
  tVariantsPair pair;
  pair.TypeInSchematic(QStringLiteral("CLASS 2 spare; CLASS 3 wide 1mm; CLASS 0"));
  const QString before = pair.BothXml();
  // Counted after the setup lines, which left steps in the log themselves.
  const int steps = pair.SchematicLog().GetStepCount();
  RunRules(pair, [&](cNetClassDialog& dialog, cNetClassRulesWidget& rules) {
    // Rows and matrix columns carry the class numbers.
    EXPECT_EQ(rules.GetRadioButton(3)->text(), QStringLiteral("3"));
    // Class 2 has no members, so it may lose its name; OK then removes it, and the expected XML
    // goes from class 1 to class 3.
    rules.GetNameEdit(2)->setText(QString());
    EXPECT_FALSE(rules.GetLengthEdit(2, 2)->isEnabled()) << "an unnamed class's row is greyed out";
    rules.GetNameEdit(3)->setText(QStringLiteral("  very   wide "));
    // Column 2 holds the width, so class 1 is written with width 0.5 while its clearance of 0.3048
    // stays.
    rules.GetLengthEdit(1, 2)->setText(QStringLiteral("0.5mm"));
    rules.GetRadioButton(3)->setChecked(true);
    dialog.GetOkButton()->click();
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join(QLatin1Char('|')).toStdString();
  const QString classes =
    "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n<class number=\"1\" "
    "name=\"power\" width=\"0.5\" drill=\"0\">\n<clearance class=\"1\" value=\"0.3048\"/>\n</class>\n<class "
    "number=\"3\" name=\"very wide\" width=\"1\" drill=\"0\">\n</class>\n";
  EXPECT_EQ(ClassesXml(pair.SchematicXml()), classes);
  EXPECT_EQ(ClassesXml(pair.BoardXml()), classes);
  EXPECT_EQ(pair.schematic()->GetSettings().netClass, 3);
  EXPECT_EQ(pair.SchematicLog().GetStepCount(), steps + 1);
  // One undo takes back the renaming, the removal and the new width in both drawings, and also
  // returns the current class from 3 to 0.
  pair.SchematicLog().Undo(false);
  EXPECT_EQ(pair.BothXml(), before);
  EXPECT_EQ(pair.schematic()->GetSettings().netClass, 0);
}

TEST(ClassDialog, ClosingTheMatrixAsksAndOkDropsTheClearancesBetweenClasses)
{
  tVariantsPair pair;
  // Class 2 gets three clearances: 0.1 mm to itself, 0.3 mm to class 1 and 0.4 mm to class 0. The
  // last two are the ones closing the matrix puts at stake.
  pair.TypeInSchematic(QStringLiteral("CLASS 2 spare 0.2mm 2:0.1mm 1:0.3mm 0:0.4mm"));
  RunRules(pair, [&](cNetClassDialog& dialog, cNetClassRulesWidget& rules) {
    ASSERT_TRUE(rules.IsMatrixShown()) << "a clearance between classes opens it";
    EXPECT_EQ(rules.GetToggleButton()->text(), QStringLiteral("<<"));
    EXPECT_TRUE(rules.GetMatrixEdit(2, 1)->isVisible());
    // Column 4 is the Clearance column, which is hidden as long as the matrix is shown.
    EXPECT_FALSE(rules.GetLengthEdit(2, 4)->isVisible());
    dialog.resize(760, 360);
    const QImage picture = SaveScreenshot(&dialog, QStringLiteral("net-class-rules"));
    EXPECT_FALSE(picture.isNull());
    // The diagonal cell and the Clearance column edit the same value.
    rules.GetMatrixEdit(2, 2)->setText(QStringLiteral("0.15mm"));
    bool ok = true;
    // In Qt, setting a text from code does not count as finished editing, so the test accepts the
    // value explicitly.
    rules.GetMatrixEdit(2, 2)->Accept(&ok, true);
    // The answer is stored before the click, because the question is asked while the click is
    // being handled. Cancel must keep the matrix open and its values untouched.
    pair.answers.Answer(mbCancel);
    rules.GetToggleButton()->click();
    EXPECT_EQ(pair.answers.Texts(),
              QStringList{QStringLiteral("Closing the Clearance Matrix will drop the values that define\nthe "
                                         "clearances between different net classes.")});
    EXPECT_TRUE(rules.IsMatrixShown());
    EXPECT_EQ(rules.GetMatrixEdit(2, 1)->GetValue(), ParseLengthWithUnit(QStringLiteral("0.3mm"), unitMm));
    pair.answers.Answer(mbOk);
    rules.GetToggleButton()->click();
    EXPECT_FALSE(rules.IsMatrixShown());
    EXPECT_EQ(rules.GetToggleButton()->text(), QStringLiteral(">>"));
    EXPECT_TRUE(rules.GetLengthEdit(2, 4)->isVisible());
    // The value from the diagonal cell survives the closing and now shows in the column.
    EXPECT_EQ(rules.GetLengthEdit(2, 4)->text(), QStringLiteral("0.15mm"));
    // Showing it again asks nothing.
    pair.answers.Clear();
    rules.GetToggleButton()->click();
    EXPECT_TRUE(pair.answers.Texts().isEmpty());
    // The clearance to class 1 was really dropped and not just hidden: 0.3 mm has become 0.
    EXPECT_EQ(rules.GetMatrixEdit(2, 1)->GetValue(), 0);
    dialog.GetOkButton()->click();
  });
  // Of the three clearances the class started with, one entry is left, the class's own with the
  // edited 0.15.
  const QString spare = "<class number=\"2\" name=\"spare\" width=\"0.2\" drill=\"0\">\n<clearance class=\"2\" "
                        "value=\"0.15\"/>\n</class>\n";
  EXPECT_TRUE(ClassesXml(pair.SchematicXml()).contains(spare)) << ClassesXml(pair.SchematicXml()).toStdString();
  EXPECT_TRUE(ClassesXml(pair.BoardXml()).contains(spare)) << ClassesXml(pair.BoardXml()).toStdString();
}

}  // namespace ClassDialogTest

// SOURCESETUP on a small schematic with a user-valued voltage source V1, a source V2
// whose device set takes no user value, and resistors. The dialog is driven as a user
// would; every change is checked to be one undo step that restores the drawing.
#include "../application/window_cleanup.h"
#include "canvas_click.h"
#include "commands/d_sourcesetup.h"
#include "dialog_driver.h"
#include "drawing_xml.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/parsexml.h"
#include "screenshot.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace SourceSetupTest {

using CommandTests::Fixture;
using CommandTests::Xml;

// The fields the dialog shows: DC, AC, function index and the selected page's fields.
QString Shown(cCmdSourceSetupDialog* dialog)
{
  // The result is one string joined with bars, so a table row can give the whole form as text: "DC
  // 5V" without a function reads "5V|0|0".
  const Ui::cSourceSetupDialog& form = dialog->Form();
  QStringList parts{form.dcValue->text(), form.acValue->text(), QString::number(form.tranFunctionDrop->currentIndex())};
  // The drop-down and the stacked pages are separate widgets that must stay on the same index. A
  // difference adds an extra part to the string, so the comparison with the expected text fails.
  if (form.functionParamsStacked->currentIndex() != form.tranFunctionDrop->currentIndex())
    parts << QStringLiteral("page mismatch");
  // Only the current page is searched, so values left in the fields of other pages don't show up.
  // A page without line edits adds nothing, as with function index 0.
  for (QLineEdit* edit : form.functionParamsStacked->currentWidget()->findChildren<QLineEdit*>())
    parts << edit->text();
  return parts.join(QLatin1Char('|'));
}

// Gives each test an editor window on its own copy of the schematic. RunDialog ties the pieces
// together: it queues the action for the modal dialog, types the command and collects the messages
// in answers.
class SourceSetup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir::cleanPath(folder.filePath(QStringLiteral("src.sch")));
    // The drawing is opened from a copy in the temporary folder, so nothing a test does can reach
    // the fixture file. A failed assertion here also keeps the test body from running.
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(Fixture("sourcesetup.sch"))));
    window = OpenFileEditorWindow(path);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  oPart* Part(const char* name) { return window->GetDrawing()->GetSchematic()->FindPart(QLatin1String(name)); }
  void SetValue(const char* name, const QString& value)
  {
    // The preparation gets an undo step of its own. Callers read Steps() and the XML after it, so
    // a later Undo() takes back the command's change and leaves the prepared value in place.
    window->GetDrawing()->BeginUndoStep(QStringLiteral("test"));
    Part(name)->ChangeValue(value);
    window->GetDrawing()->EndUndoStep();
  }
  // Runs the line with the action on the dialog it opens; false when none opened.
  bool RunDialog(const QString& line, const std::function<void(cCmdSourceSetupDialog*)>& action)
  {
    // The action has to be queued before the line is typed, because the modal dialog opens and
    // closes while TypeCommandLine is still running.
    cModalDriver driver;
    driver.Queue([action](QWidget* widget) {
      auto* dialog = qobject_cast<cCmdSourceSetupDialog*>(widget);
      if (!dialog) {
        ADD_FAILURE() << "not the source dialog";
        return;
      }
      action(dialog);
      // A refused value leaves the dialog open. Without this Escape it would go on waiting for
      // input and the typed line would not return.
      if (dialog->isVisible())
        PressKey(dialog, Qt::Key_Escape);
    });
    // Drops messages from earlier runs, so Texts() afterwards holds just what this run showed.
    answers.Clear();
    TypeCommandLine(window, line);
    return driver.Handled() == 1 && driver.TimedOut() == 0;
  }
  int Steps() { return window->GetDrawWindow()->GetUndoHandler().GetUndoPosition(); }
  void Undo() { window->GetDrawWindow()->GetUndoHandler().Undo(false); }

  QTemporaryDir folder;
  cMessageAnswers answers;
  cEditorWindow* window = nullptr;
};

TEST_F(SourceSetup, FillsTheFormAndWritesTheCheckedValueAsOneUndoStep)
{
  struct tCase
  {
    const char* part;
    const char* value;  // set before the command; null keeps the part's own
    const char* shown;  // Shown() after filling
    std::function<void(const Ui::cSourceSetupDialog&)> edit;
    const char* message;  // the one error Set Value shows; empty when it applies
    const char* written;  // the value afterwards
  };
  // Leaves the form as it was filled, so Set Value shows how a parsed value is written back: "5V"
  // becomes "DC 5V AC 0".
  const auto none = [](const Ui::cSourceSetupDialog&) {};
  // The rows without an edit cover parsing. A bare "sin(...)" lands whole in the DC field and is
  // refused, while a PULSE with six of its seven parameters is not recognised, so function 0 is
  // shown and "DC 1 AC 2" is written.
  const tCase cases[] = {
    {"V1", "DC 0 AC 1 SIN(0 1 1K 0 0)", "0|1|1|0|1|1K|0|0", none, "", "DC 0 AC 1 SIN(0 1 1K 0 0)"},
    {"V1", "", "0|0|0", none, "", "DC 0 AC 0"},
    {"V1", "5V", "5V|0|0", none, "", "DC 5V AC 0"},
    {"V2", nullptr, "VFIX|0|0", none, "DC value must be a number.", "VFIX"},
    {"V1", "sin(0 1 1k 0 0)", "sin(0 1 1k 0 0)|0|0", none, "DC value must be a number.", "sin(0 1 1k 0 0)"},
    {"V1", "dc 2 ac 0 pulse(0 5 0 1n 1n 5u 10u)", "2|0|3|0|5|0|1n|1n|5u|10u", none, "",
     "DC 2 AC 0 PULSE(0 5 0 1n 1n 5u 10u)"},
    {"V1", "DC 1 AC 2 PULSE(0 5 0 1n 1n 5u)", "1|2|0", none, "", "DC 1 AC 2"},
    {"V1", "DC 1 AC 0 EXP(0 1 2 3 4 5)", "1|0|2|0|1|2|3|4|5", none, "", "DC 1 AC 0 EXP(0 1 2 3 4 5)"},
    {"V1", "DC 1 AC 0", "1|0|0", [](const Ui::cSourceSetupDialog& f) { f.dcValue->clear(); },
     "DC value must be a number.", "DC 1 AC 0"},
    {"V1", "DC 1 AC 0", "1|0|0", [](const Ui::cSourceSetupDialog& f) { f.dcValue->setText("K"); }, "", "DC K AC 0"},
    {"V1", "DC 1 AC 0", "1|0|0", [](const Ui::cSourceSetupDialog& f) { f.acValue->setText("2.4KHz"); }, "",
     "DC 1 AC 2.4KHz"},
    {"V1", "DC 1 AC 0", "1|0|0",
     [](const Ui::cSourceSetupDialog& f) {
       f.tranFunctionDrop->setCurrentIndex(1);
       f.amplitude->setText("-1");
     },
     "Amplitude must be a positive number or zero.", "DC 1 AC 0"},
    {"V1", "DC 1 AC 0", "1|0|0",
     [](const Ui::cSourceSetupDialog& f) {
       // Two fields are wrong here, yet one message is expected: DC is checked before the
       // function's parameters.
       f.tranFunctionDrop->setCurrentIndex(1);
       f.amplitude->setText("-1");
       f.dcValue->setText("x");
     },
     "DC value must be a number.", "DC 1 AC 0"},
    {"V1", "DC 1 AC 0", "1|0|0",
     [](const Ui::cSourceSetupDialog& f) {
       // Blanks around a number are accepted. The one before the offset survives behind the
       // bracket, those around the delay shrink to single separators, and the untouched fields
       // supply 1, 1 and 0, giving "SIN( 2 1 1 2 0)".
       f.tranFunctionDrop->setCurrentIndex(1);
       f.offset->setText(" 2");
       f.delay->setText(" 2 ");
     },
     "", "DC 1 AC 0 SIN( 2 1 1 2 0)"},
    {"V1", "DC 1 AC 0", "1|0|0",
     [](const Ui::cSourceSetupDialog& f) {
       // A rise time of zero is valid and becomes the fourth PULSE parameter; the fields after it
       // keep their preset 1.
       f.tranFunctionDrop->setCurrentIndex(3);
       f.pulseRise->setText("0");
     },
     "", "DC 1 AC 0 PULSE(0 0 0 0 1 1 1)"},
    {"V1", "DC 1 AC 0", "1|0|0",
     [](const Ui::cSourceSetupDialog& f) {
       f.tranFunctionDrop->setCurrentIndex(3);
       f.pulsePeriod->setText("-1m");
     },
     "Pulse period must be a positive number.", "DC 1 AC 0"},
    {"V1", "DC 1 AC 0", "1|0|0",
     [](const Ui::cSourceSetupDialog& f) {
       // A number followed by x is refused, whereas "K" and "2.4KHz" pass in the rows above.
       f.tranFunctionDrop->setCurrentIndex(2);
       f.tau2->setText("1x");
     },
     "Fall time constant must be a number.", "DC 1 AC 0"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + (c.value ? c.value : "(own)"));
    if (c.value)
      SetValue(c.part, QString::fromLatin1(c.value));
    const QString before = Xml(window);
    const int steps = Steps();
    // Read from the part instead of the table, since a row with a null value keeps whatever the
    // part already has.
    const QString original = Part(c.part)->GetValue();
    QString shown;
    bool stayedOpen = false;
    ASSERT_TRUE(RunDialog(QStringLiteral("SOURCESETUP ") + QLatin1String(c.part), [&](cCmdSourceSetupDialog* dialog) {
      shown = Shown(dialog);
      c.edit(dialog->Form());
      dialog->Form().setValueBtn->click();
      // Must be read inside the action, because RunDialog closes a dialog that is still open right
      // afterwards.
      stayedOpen = dialog->isVisible();
    }));
    EXPECT_EQ(shown, QLatin1String(c.shown));
    const QString message = QLatin1String(c.message);
    EXPECT_EQ(answers.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    EXPECT_EQ(stayedOpen, !message.isEmpty());
    EXPECT_EQ(Part(c.part)->GetValue(), QLatin1String(c.written));
    // An equal value means either a refusal or a rewrite to the same text. Both must leave the
    // undo position alone; any other result must add exactly one step, and undoing it must restore
    // the XML.
    if (original == QLatin1String(c.written)) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_EQ(Xml(window), before);
    } else {
      EXPECT_EQ(Steps(), steps + 1);
      Undo();
      EXPECT_EQ(Xml(window), before);
    }
    EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  }
}

TEST_F(SourceSetup, RefusesWhatIsNoSourceAndEscapeChangesNothing)
{
  // A name that is not there keeps the command waiting.
  answers.Clear();
  // Typed directly and not through RunDialog, which reports failure when no dialog opens.
  TypeCommandLine(window, QStringLiteral("SOURCESETUP NOPE"));
  EXPECT_EQ(answers.Texts(), QStringList{"Unknown part: NOPE"});
  EXPECT_NE(dynamic_cast<cCmdSourceSetup*>(window->GetCurrentCommand()), nullptr);

  // A resistor: the V-or-I message and the command ends.
  answers.Clear();
  TypeCommandLine(window, QStringLiteral("SOURCESETUP R1"));
  EXPECT_EQ(answers.Texts(), QStringList{"You must select a part with SPICEPREFIX attribute value of V or I to use "
                                         "this feature. Use MAKESPICE to make changes"});
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);

  // Escape after editing, and Return in a field, change nothing.
  SetValue("V1", QStringLiteral("DC 3 AC 0"));
  const QString before = Xml(window);
  const int steps = Steps();
  bool openAfterReturn = false;
  ASSERT_TRUE(RunDialog(QStringLiteral("SOURCESETUP V1"), [&](cCmdSourceSetupDialog* dialog) {
    dialog->Form().dcValue->setText(QStringLiteral("7"));
    // Return in a field must not act as a click on Set Value, otherwise the 7 would be written and
    // the dialog closed.
    PressKey(dialog->Form().dcValue, Qt::Key_Return);
    openAfterReturn = dialog->isVisible();
    SaveScreenshot(dialog, QStringLiteral("sourcesetup_dialog"));
    PressKey(dialog->Form().dcValue, Qt::Key_Escape);
  }));
  EXPECT_TRUE(openAfterReturn);
  EXPECT_EQ(Part("V1")->GetValue(), QStringLiteral("DC 3 AC 0"));
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Xml(window), before);
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
}

TEST_F(SourceSetup, ClicksOnEmptyPaperKeepWaitingAndAClickOnASourceOpensItsDialog)
{
  // A distinctive DC value: reading 4 in the dialog later proves that the click picked V1.
  SetValue("V1", QStringLiteral("DC 4 AC 0"));
  SetMillimetreView(window);
  answers.Clear();
  TypeCommandLine(window, QStringLiteral("SOURCESETUP"));
  // A miss gives no message and leaves the command active, so the second click needs no new
  // command line.
  ClickAtMillimetres(window, 80, 60);
  EXPECT_EQ(answers.Texts(), QStringList());
  ASSERT_NE(dynamic_cast<cCmdSourceSetup*>(window->GetCurrentCommand()), nullptr);

  QString dc;
  cModalDriver driver;
  driver.Queue([&dc](QWidget* widget) {
    auto* dialog = qobject_cast<cCmdSourceSetupDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dc = dialog->Form().dcValue->text();
    dialog->Form().dcValue->setText(QStringLiteral("9"));
    // The 9 is a valid number, so Set Value closes the dialog itself and no Escape is needed here.
    dialog->Form().setValueBtn->click();
  });
  ClickAtMillimetres(window, 50.8, 25.4);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(dc, QStringLiteral("4"));
  EXPECT_EQ(Part("V1")->GetValue(), QStringLiteral("DC 9 AC 0"));
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
}

} // namespace SourceSetupTest

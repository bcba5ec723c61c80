// VALUE typed into a schematic, a board and a device set: a value given once applies
// to every click until the next word, a name and a value set one part, unknown names
// are reported, the prompt opens without a value, parts without a user-definable value
// are asked about, and the device set's user-value flag is switched.
#include "commands/d_value.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "edit_board.h"
#include "file_contents.h"
#include "headless_run.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_instan.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "popup_answer.h"
#include "screenshot.h"
#include "status_texts.h"
#include "u_ctrl/commandpopup.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

namespace ValueTest {

// Sheet 1 places R1 to R4 (device set R, user-definable value, all "1k") at x = 0 and
// y = 0, 10, 20, 30, and IC1 (device set U without user value) at y = 40; sheet 2
// places R5. Each symbol is a line from x = -2 to x = 2 at the origin's height.
const char* const Parts = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
<layer number="95" name="Names" color="7" fill="1" visible="yes" active="yes"/>
<layer number="96" name="Values" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<schematic xreflabel="%F%N/%S.%C%R" xrefpart="/%S.%C%R">
<libraries>
<library name="fix">
<symbols>
<symbol name="S">
<wire x1="-2" y1="0" x2="2" y2="0" width="0.254" layer="94"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="R" prefix="R" uservalue="yes">
<gates>
<gate name="G$1" symbol="S" x="0" y="0"/>
</gates>
<devices>
<device name="">
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="U" prefix="IC">
<gates>
<gate name="G$1" symbol="S" x="0" y="0"/>
</gates>
<devices>
<device name="">
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
</devicesets>
</library>
</libraries>
<parts>
<part name="R1" library="fix" deviceset="R" device="" value="1k"/>
<part name="R2" library="fix" deviceset="R" device="" value="1k"/>
<part name="R3" library="fix" deviceset="R" device="" value="1k"/>
<part name="R4" library="fix" deviceset="R" device="" value="1k"/>
<part name="R5" library="fix" deviceset="R" device="" value="1k"/>
<part name="IC1" library="fix" deviceset="U" device="" value="U"/>
</parts>
<sheets>
<sheet>
<instances>
<instance part="R1" gate="G$1" x="0" y="0"/>
<instance part="R2" gate="G$1" x="0" y="10"/>
<instance part="R3" gate="G$1" x="0" y="20"/>
<instance part="R4" gate="G$1" x="0" y="30"/>
<instance part="IC1" gate="G$1" x="0" y="40"/>
</instances>
</sheet>
<sheet>
<instances>
<instance part="R5" gate="G$1" x="0" y="0"/>
</instances>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

// Puts the Parts text on disk while it is constructed, so that path names a finished file for
// whoever opens it next. dir is declared before path and so exists when the body runs. The folder
// and the file go away together when the object is destroyed.
struct tPartsFile {
  tPartsFile()
  {
    path = dir.filePath(QStringLiteral("parts.sch"));
    QFile file(path);
    // A check that ends the function with a return cannot stand in a constructor, so a failure
    // here is recorded and construction goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk at the latest when file goes out of scope at the end of the
    // constructor, which is before path can be used by the window.
    file.write(Parts);
  }
  QTemporaryDir dir;
  QString path;
};

// The order of the bases matters. tPartsFile comes first, so the file is written before
// tDrawWindow is given its path. Destruction runs the other way round, so the window is gone
// before the temporary folder is removed.
class tPartsSheet : private tPartsFile, public tDrawWindow
{
public:
  tPartsSheet() : tPartsFile(), tDrawWindow(edSheet, path) {}

  // Looks the part up in the whole schematic and not in the current sheet, so R5 on sheet 2 can be
  // read while sheet 1 is open. The result of the lookup is used directly, so the name must be one
  // that Parts holds.
  QString Value(const char* part) { return drawing()->GetSchematic()->FindPart(QString::fromLatin1(part))->GetValue(); }
  QString SchematicXml() { return drawing()->WriteString(); }
  // Undoes every step and redoes them, both ends compared byte for byte.
  void ExpectUndoRedo(const QString& before, const char* what)
  {
    const QString after = SchematicXml();
    // Counted once, before the first undo, so that both loops go the same distance and the redo
    // ends at the state kept in after. With no steps both loops do nothing, and the two
    // comparisons just say that the schematic is still what it was before.
    const int steps = undo().GetStepCount();
    for (int i = 0; i < steps; ++i)
      undo().Undo(false);
    EXPECT_EQ(SchematicXml(), before) << what << ": undo";
    for (int i = 0; i < steps; ++i)
      undo().Redo(false);
    EXPECT_EQ(SchematicXml(), after) << what << ": redo";
  }
};

} // namespace ValueTest

using namespace ValueTest;

TEST(ValueCommand, AGivenValueAppliesToEveryClickUntilTheNextWord)
{
  tPartsSheet s;
  const QString before = s.SchematicXml();
  s.Type(QStringLiteral("VALUE 10k"));
  // The symbols' lines run from x = -2 to x = 2 at the height of each origin, so a click at x = 1
  // lies on the line of R1, R2 and R3 in turn, and the 10 mm between them keeps the neighbours out
  // of reach.
  for (int32_t y : {0, 10, 20})
    s.Click(1 * mm, y * mm);
  // No command word stands in front: the text goes to the VALUE command that is still running and
  // replaces 10k for the clicks that follow.
  s.Type(QStringLiteral("22k"));
  s.Click(1 * mm, 30 * mm);
  // An unchanged value makes no step.
  s.Click(1 * mm, 30 * mm);
  EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join('|').toStdString();
  EXPECT_EQ(QStringList({s.Value("R1"), s.Value("R2"), s.Value("R3"), s.Value("R4")}),
            QStringList({"10k", "10k", "10k", "22k"}));
  // Five clicks give four steps: three set 10k, the fourth sets 22k on R4, and the fifth finds 22k
  // already there.
  EXPECT_EQ(s.undo().GetStepCount(), 4);
  // Found by its object name among the window's children. Both values typed above must have become
  // entries of it, ready to be picked again.
  auto* popup = s.window().findChild<cMenuCommandPopup*>(QStringLiteral("Sch.CommandPopup.Value"));
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->GetLabels().contains(QStringLiteral("10k")));
  EXPECT_TRUE(popup->GetLabels().contains(QStringLiteral("22k")));
  s.ExpectUndoRedo(before, "four values");
}

TEST(ValueCommand, ANameAndAValueSetOnePartOfTheSheet)
{
  // The second row shows that the part's name is matched ignoring case. R5 does exist, but on
  // sheet 2, and is refused with the same text as R9, which exists nowhere. Giving R1 the value it
  // has, 1k, is accepted without a message and without a step.
  const struct {
    const char* line;
    const char* r1;
    QStringList messages;
    int steps;
  } cases[] = {
    {"VALUE R1 10k", "10k", {}, 1},
    {"VALUE r1 10k", "10k", {}, 1},
    {"VALUE R1 1k", "1k", {}, 0},
    {"VALUE R5 10k", "1k", {"Unknown part: R5"}, 0},
    {"VALUE R9 10k", "1k", {"Unknown part: R9"}, 0},
  };
  // Each row gets its own window, so messages and undo steps count from zero.
  for (const auto& c : cases) {
    tPartsSheet s;
    const QString before = s.SchematicXml();
    s.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(s.messages(), c.messages) << c.line;
    EXPECT_EQ(s.Value("R1"), QString::fromLatin1(c.r1)) << c.line;
    EXPECT_EQ(s.Value("R5"), QStringLiteral("1k")) << c.line << ": R5 is not on this sheet";
    EXPECT_EQ(s.undo().GetStepCount(), c.steps) << c.line;
    s.ExpectUndoRedo(before, c.line);
  }
}

TEST(ValueCommand, APartWithoutUserValueIsAskedAbout)
{
  // With the warning on, the answer decides whether IC1 keeps U or becomes X1. With it off nothing
  // is asked, so the mbNo of the last row has no effect and the value changes.
  const struct {
    bool warn;
    int answer;
    const char* value;
    int questions;
  } cases[] = {
    {true, mbNo, "U", 1},
    {true, mbYes, "X1", 1},
    {false, mbNo, "X1", 0},
  };
  for (const auto& c : cases) {
    tPartsSheet s;
    // Takes over from the window's own answers.
    cMessageAnswers answers;
    // The option is shared by the whole program, so the old value is kept here and put back as
    // soon as the click is done. Otherwise later tests would run with this row's setting.
    const bool saved = CachedOptions.warnPartHasNoUserDefinableValue;
    CachedOptions.warnPartHasNoUserDefinableValue = c.warn;
    s.Type(QStringLiteral("VALUE X1"));
    // The answer has to be ready before the click, because the question comes up while the click
    // is being handled.
    answers.Answer(c.answer);
    // y = 40 is where IC1 stands, whose device set U carries no uservalue attribute in Parts.
    s.Click(1 * mm, 40 * mm);
    CachedOptions.warnPartHasNoUserDefinableValue = saved;
    EXPECT_EQ(answers.Texts().size(), c.questions);
    if (c.questions)
      EXPECT_EQ(answers.Texts().first(),
                QStringLiteral("Part 'IC1' has no user definable value.\n\nDo you want to change it anyway?"));
    EXPECT_EQ(s.Value("IC1"), QString::fromLatin1(c.value));
  }
}

TEST(ValueCommand, AClickWithoutAValueOpensThePrompt)
{
  tPartsSheet s;
  cModalDriver driver;
  QString title, label, text;
  // Queued before the click, since the dialog is modal and the click does not return until it is
  // closed. The function takes what it needs into the local variables while the dialog is open,
  // and the checks follow after it has gone.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    for (QLabel* l : dialog->findChildren<QLabel*>())
      if (l->text().startsWith(QLatin1String("New value")))
        label = l->text();
    QLineEdit* edit = dialog->findChild<QLineEdit*>();
    // Read before the new text is set, so this is what the prompt offered: the present value of
    // R2.
    text = edit->text();
    SaveScreenshot(dialog, QStringLiteral("value-prompt"));
    edit->setText(QStringLiteral("4k7"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  s.Type(QStringLiteral("VALUE"));
  s.Click(1 * mm, 10 * mm);
  // Shows that the queued function ran. Without this the strings compared below might never have
  // been filled in.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Value"));
  EXPECT_EQ(label, QStringLiteral("New value for R2: "));
  EXPECT_EQ(text, QStringLiteral("1k"));
  EXPECT_EQ(s.Value("R2"), QStringLiteral("4k7"));
  EXPECT_EQ(s.undo().GetStepCount(), 1);
}

// The click shows the picked part's information; the edit it leads to must not leave the
// old value there.
TEST(ValueCommand, TheStatusLineShowsTheNewValueAfterThePrompt)
{
  // Both rows click R2, whose value is 1k. The first enters a new value, the second confirms the
  // old one, which must not make the status line show the part again.
  const struct {
    const char* entered;
    const char* last;
  } cases[] = {
    {"68k", "Part: R2, , fix, Value: 68k"},
    // Nothing changed: the picked text stays, shown once.
    {"1k", "Part: R2, , fix, Value: 1k"},
  };
  for (const auto& c : cases) {
    tPartsSheet s;
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      dialog->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.entered));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    s.Type(QStringLiteral("VALUE"));
    // Set up after the word is typed and before the click, so the texts looked at below are those
    // of the click and of the edit it leads to.
    cStatusTexts status;
    s.Click(1 * mm, 10 * mm);
    EXPECT_EQ(driver.Handled(), 1) << c.entered;
    EXPECT_EQ(s.Value("R2"), QString::fromLatin1(c.entered));
    ASSERT_FALSE(status.texts.isEmpty()) << c.entered;
    EXPECT_EQ(status.texts.last(), QString::fromLatin1(c.last)) << status.texts.join('|').toStdString();
    // For 68k the text with 1k comes once, from picking the part, and the one with 68k follows it.
    // For 1k the picked text is both the last one and the single one with that value; showing it
    // again after the prompt would make the count 2.
    EXPECT_EQ(status.texts.count(QStringLiteral("Part: R2, , fix, Value: 1k")), 1) << c.entered;
  }
}

TEST(ValueCommand, ElementsOfABoardByClickAndByName)
{
  // The board takes the same two forms as the schematic: a name with a value, and a value followed
  // by clicks. It reports a missing name as an element, not as a part.
  EditBoard::tEditBoard b(false);
  b.Type(QStringLiteral("VALUE R1 47k"));
  EXPECT_EQ(b.Element("R1")->GetValue(), QStringLiteral("47k"));
  // Drops what has been collected so far, so the comparison below sees the message about R9 alone.
  b.answers.Clear();
  b.Type(QStringLiteral("VALUE R9 1k"));
  EXPECT_EQ(b.answers.Texts(), QStringList{"Unknown element: R9"});
  b.Type(QStringLiteral("VALUE 1M"));
  b.ClickAt(30, 20);
  EXPECT_EQ(b.Element("R2")->GetValue(), QStringLiteral("1M"));
  // One step for R1 by name and one for R2 by click; the refused R9 adds none.
  EXPECT_EQ(b.UndoSteps(), 2);
}

TEST(ValueCommand, TheDeviceSetsUserValueFlag)
{
  // ON and OFF are taken in either case, and a step is made when the flag really changes: the
  // second row starts with the flag on and expects none. An unknown word is reported and leaves
  // the flag as it was.
  const struct {
    const char* line;
    bool before;
    bool after;
    int steps;
    QStringList messages;
  } cases[] = {
    {"VALUE ON", false, true, 1, {}},
    {"VALUE on", true, true, 0, {}},
    {"VALUE OFF", true, false, 1, {}},
    {"VALUE maybe", false, false, 0, {"Invalid option: maybe"}},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.EditDeviceSet();
    oDeviceSet* set = w.drawing()->GetCurrentDeviceSet();
    // Puts the starting state in place directly. This makes no undo step, as the row that expects
    // zero steps shows.
    set->AssignUserValue(c.before);
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(set->GetUserValue(), c.after) << c.line;
    EXPECT_EQ(w.undo().GetStepCount(), c.steps) << c.line;
    EXPECT_EQ(w.messages(), c.messages) << c.line;
    // In contrast to a schematic, there is nothing to click here, so the command is over once the
    // word has been handled, also after an invalid one.
    EXPECT_EQ(w.command(), nullptr) << c.line << ": the command ends";
  }
  tDrawWindow w(edPackage);
  w.EditDeviceSet();
  // The answer is chosen before the command is typed, because the popup opens while VALUE is being
  // handled. Entries count from zero, so 1 is the second.
  AnswerPopup(1);
  w.Type(QStringLiteral("VALUE"));
  EXPECT_TRUE(w.drawing()->GetCurrentDeviceSet()->GetUserValue()) << "the popup's second entry is on";
  EXPECT_EQ(w.command(), nullptr);
}

TEST(ValueCommand, OnlyBoardsSchematicsAndDeviceSets)
{
  // The same kind of window as in the test above, but without EditDeviceSet, so a package is being
  // edited and VALUE has nothing to act on.
  tDrawWindow w(edPackage);
  w.Type(QStringLiteral("VALUE 10k"));
  EXPECT_EQ(w.messages(), QStringList{"The Value command can only be used in a board, schematic or device!"});
  EXPECT_EQ(w.command(), nullptr);
}

TEST(ValueCommand, TheProgramSetsValuesAsTheWindowDoesAndReportsAnUnknownPart)
{
  QTemporaryDir work, home;
  // Points in parentheses stand for clicks, here at the origins of R1, R2 and R3. The 22k between
  // the points changes the value for the one after it, which is R4.
  const QString line = QStringLiteral("VALUE 10k (0 0) (0 10) (0 20) 22k (0 30)");
  tPartsSheet s;
  s.Type(line);
  // Stops the test if the window did not set the values, since its file is the yardstick for the
  // run below.
  ASSERT_EQ(s.Value("R4"), QStringLiteral("22k"));
  const QString written = work.filePath(QStringLiteral("window.sch"));
  QString error;
  ASSERT_TRUE(s.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();

  // The run starts from the same text as the window did, so any difference between the two saved
  // files comes from how the command was carried out.
  const QString copy = work.filePath(QStringLiteral("parts.sch"));
  ASSERT_TRUE(WriteFileBytes(copy, Parts));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), line + QStringLiteral("; WRITE; QUIT"), copy},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(written));

  const QString bad = work.filePath(QStringLiteral("bad.sch"));
  ASSERT_TRUE(WriteFileBytes(bad, Parts));
  const cProcessResult refused = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("VALUE R5 10k; WRITE; QUIT"), bad},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_TRUE(refused.standardError.contains("Unknown part: R5")) << refused.standardError.constData();
  // The refused name must leave no trace: the file is still byte for byte the text that was put
  // there, although WRITE follows on the same line.
  EXPECT_EQ(ReadFileBytes(bad), QByteArray(Parts));
}

TEST(ValueCommand, TheInspectorsEntryPromptsForTheOneSelectedPart)
{
  tPartsSheet s;
  cModalDriver driver;
  QString text;
  driver.Queue([&](QWidget* dialog) {
    QLineEdit* edit = dialog->findChild<QLineEdit*>();
    text = edit->text();
    edit->setText(QStringLiteral("2k2"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  oSheet* sheet = s.drawing()->GetCurrentSheet();
  oInstance* r3 = sheet->FindInstanceByPartName(QStringLiteral("R3"));
  ASSERT_NE(r3, nullptr);
  // EditValueOfSelection is given just the drawing and works on what is selected in it, so R3 has
  // to be selected first. No command is typed in this test.
  s.drawing()->SetObjectSelected(r3, true);
  EditValueOfSelection(s.drawing());
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(text, QStringLiteral("1k"));
  EXPECT_EQ(s.Value("R3"), QStringLiteral("2k2"));
  EXPECT_EQ(s.undo().GetStepCount(), 1);
  // Two selected objects: nothing to prompt for.
  s.drawing()->SetObjectSelected(sheet->FindInstanceByPartName(QStringLiteral("R4")), true);
  EditValueOfSelection(s.drawing());
  // R3 is still selected when R4 is added, which makes two. The count stays at 1, so the second
  // call opened no prompt.
  EXPECT_EQ(driver.Handled(), 1);
}

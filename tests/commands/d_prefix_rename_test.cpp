// PREFIX, DESCRIPTION and RENAME: the prefix of a device set or module, descriptions
// from the command line and through the editor, and renames of library objects and
// modules that clear the undo log; the refusals that change nothing; and a run through
// kelvo -C.
#include "commands/commands.h"
#include "dialogs/u_dialog.h"
#include "model/o_device.h"
#include "model/o_module.h"
#include "model/o_symbol.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "names_window.h"
#include "process_runner.h"
#include "variants_pair.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace PrefixRenameTest {

using NamesTest::NamesFixture;
using NamesTest::Tag;
using NamesTest::tNamesLibrary;
using NamesTest::tNamesSchematic;
using NamesTest::TypeAndUndoOnce;
using NamesTest::TypeRefused;

TEST(PrefixCommand, LinesSetTheDeviceSetPrefix)
{
  // A null tag marks a line that must change nothing. The message column is read just for those
  // rows, where null means that the line is refused without a word. In the other rows a small
  // letter is stored as a capital, as "r" gives R and 'a-1' gives A-1, a second word is ignored,
  // and '' removes the whole attribute from the tag.
  const struct {
    const char* line;
    const char* tag;
    const char* message;
  } cases[] = {
    {"PREFIX r", "<deviceset name=\"R\" prefix=\"R\">", ""},
    {"PREFIX R X", "<deviceset name=\"R\" prefix=\"R\">", ""},
    {"PREFIX 'a-1'", "<deviceset name=\"R\" prefix=\"A-1\">", ""},
    {"PREFIX ''", "<deviceset name=\"R\">", ""},
    // No word, and ";" leaves no room for the prompt: the prefix stays.
    {"PREFIX;", nullptr, nullptr},
    {"PREFIX 'A&B'", nullptr, "Invalid or reserved character '&' in prefix: 'A&B'"},
    {"PREFIX 'A B'", nullptr, "Invalid or reserved character ' ' in prefix: 'A B'"},
  };
  for (const auto& row : cases) {
    // A new library for each row, so that every line starts from the prefix X of the fixture and
    // no row sees the result of the one before.
    tNamesLibrary w;
    ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
    if (row.tag) {
      TypeAndUndoOnce(w, QLatin1String(row.line));
      // Read after the helper has returned, so TypeAndUndoOnce has to leave the new prefix in
      // place once it has tried the undo.
      EXPECT_EQ(Tag(w.Xml(), QStringLiteral("deviceset"), QStringLiteral("R")), QLatin1String(row.tag)) << row.line;
      EXPECT_TRUE(w.answers.Texts().isEmpty()) << row.line;
    } else {
      TypeRefused(w, QLatin1String(row.line));
      // The null test comes before the list is built: a silent refusal is compared with an empty
      // list, not with a list that holds one empty text.
      EXPECT_EQ(w.answers.Texts(), row.message ? QStringList{QLatin1String(row.message)} : QStringList()) << row.line;
      EXPECT_EQ(Tag(w.Xml(), QStringLiteral("deviceset"), QStringLiteral("R")),
                QStringLiteral("<deviceset name=\"R\" prefix=\"X\">"))
        << row.line;
    }
    // Checked for both kinds of row: whether the line is taken or refused, the command must not
    // stay active and wait for more input.
    EXPECT_EQ(w.running(), nullptr) << row.line;
  }
}

TEST(PrefixCommand, AModuleSheetTakesTheModulePrefixAndOtherEditorsAreRefused)
{
  // One schematic window serves both halves. With the module AMP shown the line is taken; with an
  // empty module name in Show the same window is outside any module, and PREFIX is refused there.
  tNamesSchematic w;
  w.Show(2, QStringLiteral("AMP"));
  TypeAndUndoOnce(w, QStringLiteral("PREFIX amp"));
  EXPECT_EQ(w.schematic()->FindModule(QStringLiteral("AMP"))->GetPrefix(), QStringLiteral("AMP"));

  const QString refusal = QStringLiteral("The Prefix command can only be used in a device or in a module!");
  w.Show(1, QString());
  TypeRefused(w, QStringLiteral("PREFIX Q"));
  EXPECT_EQ(w.answers.Texts(), QStringList{refusal});

  // A library is refused too while a symbol is open, because the prefix belongs to a device set
  // and not to the library as a whole.
  tNamesLibrary library;
  ASSERT_TRUE(library.window->EditSymbol(QStringLiteral("RES")));
  TypeRefused(library, QStringLiteral("PREFIX Q"));
  EXPECT_EQ(library.answers.Texts(), QStringList{refusal});
}

TEST(PrefixCommand, WithoutAWordThePromptShowsTheCurrentPrefix)
{
  tNamesLibrary w;
  ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
  cModalDriver driver;
  QString shown;
  // The handler is queued before the line is typed, since the prompt is modal and the typing call
  // comes back after the dialog has closed. What it reads goes into a local variable that is
  // checked afterwards.
  driver.Queue([&shown](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Prefix"));
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("New prefix: "));
    auto* edit = dialog->findChild<QLineEdit*>();
    shown = edit->text();
    // A small letter on purpose: the tag below must show Q, so a text from the prompt goes through
    // the same change to capitals as a word on the line.
    edit->setText(QStringLiteral("q"));
    static_cast<cDialog*>(dialog)->GetOkButton()->click();
  });
  TypeAndUndoOnce(w, QStringLiteral("PREFIX"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(shown, QStringLiteral("X"));
  EXPECT_EQ(Tag(w.Xml(), QStringLiteral("deviceset"), QStringLiteral("R")), QStringLiteral("<deviceset name=\"R\" prefix=\"Q\">"));

  // A null string as the answer cancels the prompt. PREFIX then has to behave like a refused line,
  // and the Q set above stays.
  QueuePromptAnswers(driver, {QString()}, QStringLiteral("Prefix"));
  TypeRefused(w, QStringLiteral("PREFIX"));
  // The driver counts over its whole life: one prompt that was confirmed and one that was
  // cancelled make 2.
  EXPECT_EQ(driver.Handled(), 2);
}

TEST(DescriptionCommand, TextLinesReplaceTheDescriptionOfTheirTarget)
{
  tNamesLibrary w;
  ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
  // The pointer is fetched once and read after several commands and their undo steps, so these
  // have to change the device set in place and not put a new object there.
  oDeviceSet* deviceSet = w.library()->FindDeviceSet(QStringLiteral("R"));
  // The C++ literal holds two backslashes, so the line has a backslash and an "n" inside the
  // quotes. The command turns that pair into a real line break.
  TypeAndUndoOnce(w, QStringLiteral("DESCRIPTION 'First line\\nSecond line'"));
  EXPECT_EQ(deviceSet->GetDescription(), QStringLiteral("First line\nSecond line"));
  // Two backslashes before an "n" are a backslash and an "n"; a path keeps its others.
  TypeAndUndoOnce(w, QStringLiteral("DESCRIPTION 'C:\\\\new\\\\nets\\dir and a break\\\\\\nhere'"));
  // In the typed text the "\d" of the path is no escape and stays as it is. Before "here" there
  // are three backslashes and an "n": the first two give one backslash, the third makes the line
  // break with the "n".
  EXPECT_EQ(deviceSet->GetDescription(), QStringLiteral("C:\\new\\nets\\dir and a break\\\nhere"));
  TypeAndUndoOnce(w, QStringLiteral("DESCRIPTION A  B"));
  // Words without quotes are joined by one space, however many were typed between them. A text
  // that needs its inner spacing has to be quoted.
  EXPECT_EQ(deviceSet->GetDescription(), QStringLiteral("A B"));
  TypeAndUndoOnce(w, QStringLiteral("DESCRIPTION * 'The library'"));
  // The star picks the target: without one it is the object being edited, "*" is the whole library
  // or schematic, and "**" is the module being shown.
  EXPECT_EQ(w.library()->GetDescription(), QStringLiteral("The library"));
  // Without a text, ";" opens no editor and deletes nothing.
  for (const char* line : {"DESCRIPTION;", "DESCRIPTION *;"}) {
    TypeRefused(w, QLatin1String(line));
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << line;
  }
  // Both targets are read again after the two refused lines, since each line without a text could
  // have emptied a different one.
  EXPECT_EQ(deviceSet->GetDescription(), QStringLiteral("A B"));
  EXPECT_EQ(w.library()->GetDescription(), QStringLiteral("The library"));
  // An empty quoted text is a text: it empties the description.
  TypeAndUndoOnce(w, QStringLiteral("DESCRIPTION ''"));
  // QString compares null and empty as equal, so this holds for a description that is empty as
  // well as for one that is unset.
  EXPECT_EQ(deviceSet->GetDescription(), QString());

  tNamesSchematic s;
  const QString refusal = QStringLiteral("A module description can only be edited in a module context!");
  // The window has not been switched to a module yet, so "**" has no target. The same two stars
  // are accepted below, after Show has opened AMP.
  TypeRefused(s, QStringLiteral("DESCRIPTION ** Amp"));
  EXPECT_EQ(s.answers.Texts(), QStringList{refusal});
  TypeAndUndoOnce(s, QStringLiteral("DESCRIPTION ' Sheet one '"));
  // Blanks at both ends are dropped even though the text was quoted.
  EXPECT_EQ(s.drawing()->GetCurrentSheet()->GetDescription(), QStringLiteral("Sheet one"));
  TypeAndUndoOnce(s, QStringLiteral("DESCRIPTION * Whole"));
  EXPECT_EQ(s.schematic()->GetDescription(), QStringLiteral("Whole"));
  s.Show(3, QStringLiteral("AMP"));
  TypeAndUndoOnce(s, QStringLiteral("DESCRIPTION ** Gain stage"));
  EXPECT_EQ(s.schematic()->FindModule(QStringLiteral("AMP"))->GetDescription(), QStringLiteral("Gain stage"));
}

TEST(DescriptionCommand, TheEditorWritesOnlyAChangedText)
{
  tNamesLibrary w;
  ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
  cModalDriver driver;
  QString title;
  QString text;
  // The first dialog is confirmed without a change, and that has to count as a refusal: no new
  // undo step for a text that stayed the same.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    text = dialog->findChild<QTextEdit*>()->toPlainText();
    static_cast<cDialog*>(dialog)->Ok();
  });
  TypeRefused(w, QStringLiteral("DESCRIPTION"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Description of R"));
  // The editor shows the text with a line break at its end. The second half of the test shows that
  // such a break is dropped on the way back, so it must not make an untouched text look changed.
  EXPECT_EQ(text, QStringLiteral("Resistor\n"));

  driver.Queue([](QWidget* dialog) {
    // setPlainText puts the tags in as characters. They must come back as the markup of the
    // description, not be rendered as bold text and lost.
    static_cast<cHtmlEditor*>(dialog)->GetEdit()->setPlainText(QStringLiteral("<b>Resistor</b>\n"));
    static_cast<cDialog*>(dialog)->Ok();
  });
  TypeAndUndoOnce(w, QStringLiteral("DESCRIPTION"));
  EXPECT_EQ(w.library()->FindDeviceSet(QStringLiteral("R"))->GetDescription(), QStringLiteral("<b>Resistor</b>"));
}

TEST(RenameCommand, LibraryObjectsAreRenamedAndNothingCanBeUndoneAfterwards)
{
  // The new name may come with or without an extension and is stored in capitals. R.dev can become
  // RES although the library has a symbol RES: a name has to be free among objects of its own kind
  // only.
  const struct {
    const char* line;
    const char* gone;
    const char* kept;
  } cases[] = {
    {"RENAME R.dev RES", "R.dev", "RES.dev"},
    {"RENAME R.dev res.dev", "R.dev", "RES.dev"},
    {"RENAME SPARE.sym spare2", "SPARE.sym", "SPARE2.sym"},
    {"RENAME P2.fpt P3", "P2.fpt", "P3.fpt"},
    // A footprint is named with either extension, the new name too.
    {"RENAME P2.pac P3.pac", "P2.fpt", "P3.fpt"},
    {"RENAME P2.pac p3.fpt", "P2.fpt", "P3.fpt"},
    {"RENAME P2.fpt P3.PAC", "P2.fpt", "P3.fpt"},
    {"RENAME P2.pac P3", "P2.fpt", "P3.fpt"},
    {"RENAME BODY.p3d shell", "BODY.p3d", "SHELL.p3d"},
  };
  // Several rows rename the same P2.fpt, so each needs a library in which that footprint still has
  // its old name.
  for (const auto& row : cases) {
    tNamesLibrary w;
    // A step before the rename, which the rename takes out of reach.
    w.Type(QStringLiteral("DESCRIPTION * Before"));
    // Without this the check for an empty undo log further down would also pass if there had been
    // nothing to undo in the first place.
    ASSERT_TRUE(w.undo().CanUndo());
    w.Type(QLatin1String(row.line));
    // The lookup takes this variable as its second argument; the test looks at the returned object
    // alone.
    QString kind;
    EXPECT_EQ(w.library()->FindAssetByFileName(QLatin1String(row.gone), kind), nullptr) << row.line;
    EXPECT_NE(w.library()->FindAssetByFileName(QLatin1String(row.kept), kind), nullptr) << row.line;
    EXPECT_FALSE(w.undo().CanUndo()) << row.line;
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join('|').toStdString();
    EXPECT_EQ(w.running(), nullptr) << row.line;
  }
}

TEST(RenameCommand, TakenAndUnknownNamesAreRefused)
{
  // A refused new name is asked for again at the end of the line: the prompt is
  // cancelled here. An unknown object ends the command at once.
  const struct {
    const char* line;
    const char* message;
    // Tells whether the refusal opens the prompt for another name. It does so when the object was
    // found and just the new name is bad, which includes the name the object already has.
    bool prompt;
  } cases[] = {
    {"RENAME R.dev R", "Device R already exists!", true},
    {"RENAME R.dev C.dev", "Device C.dev already exists!", true},
    {"RENAME RES.sym SPARE", "Symbol SPARE already exists!", true},
    {"RENAME R.dev 'A;B'", "Invalid or reserved character ';' in name: 'A;B'", true},
    {"RENAME NONE.dev X", "Device 'NONE.dev' not found!", false},
  };
  for (const auto& row : cases) {
    tNamesLibrary w;
    cModalDriver driver;
    // The cancelling answer is queued for the rows that prompt. The count of handled dialogs then
    // tells the two kinds of refusal apart.
    if (row.prompt)
      QueuePromptAnswers(driver, {QString()}, QStringLiteral("Rename"));
    TypeRefused(w, QLatin1String(row.line));
    EXPECT_EQ(w.answers.Texts(), QStringList{QLatin1String(row.message)}) << row.line;
    EXPECT_EQ(driver.Handled(), row.prompt ? 1 : 0) << row.line;
    EXPECT_EQ(w.running(), nullptr) << row.line;
  }

  tNamesSchematic s;
  cModalDriver driver;
  // The second name comes from the prompt: M2 is taken, then "m3.mod" is accepted, loses its
  // extension and is stored as M3.
  QueuePromptAnswers(driver, {QStringLiteral("m3.mod")}, QStringLiteral("Rename"));
  const QString before = s.Xml();
  s.Type(QStringLiteral("RENAME M1 M2"));
  EXPECT_EQ(s.answers.Texts(), QStringList{QStringLiteral("Module M2 already exists!")});
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(s.schematic()->FindModule(QStringLiteral("M3")));
  EXPECT_FALSE(s.schematic()->FindModule(QStringLiteral("M1")));
  // The rest of the file has to stay the same to the last character. The copy is needed because
  // replace() works in place and the text taken before is const.
  EXPECT_EQ(s.Xml(), QString(before).replace(QStringLiteral("<module name=\"M1\""), QStringLiteral("<module name=\"M3\"")));
  EXPECT_FALSE(s.undo().CanUndo());
  EXPECT_EQ(s.running(), nullptr);
}

TEST(RenameCommand, TheEditedObjectIsRenamedThroughThePromptAndShownUnderItsNewName)
{
  tNamesLibrary w;
  ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
  cModalDriver driver;
  QStringList labels;
  QStringList initial;
  // Two handlers for one command: "C" belongs to another device and is refused, then "res" is
  // accepted. The label names R both times, since nothing has been renamed yet, while the field
  // keeps the refused C.
  for (const char* answer : {"C", "res"})
    driver.Queue([&labels, &initial, answer](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename"));
      labels << dialog->findChild<QLabel*>()->text();
      auto* edit = dialog->findChild<QLineEdit*>();
      initial << edit->text();
      edit->setText(QLatin1String(answer));
      static_cast<cDialog*>(dialog)->GetOkButton()->click();
    });
  // Without any word the command takes the object that is open in the editor, here the device set
  // R.
  w.Type(QStringLiteral("RENAME"));
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Enter new name for 'R':"), QStringLiteral("Enter new name for 'R':")}));
  EXPECT_EQ(initial, (QStringList{QStringLiteral("R"), QStringLiteral("C")})) << "the prompt opens again with the text";
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Device C already exists!")});
  // The editor must still have its device set open after the rename; the next line would otherwise
  // follow a null pointer.
  ASSERT_NE(w.drawing()->GetCurrentDeviceSet(), nullptr);
  EXPECT_EQ(w.drawing()->GetCurrentDeviceSet()->GetName(), QStringLiteral("RES"));
  EXPECT_TRUE(w.window->GetDocumentTitle(true).contains(QStringLiteral("RES.dev")))
    << w.window->GetDocumentTitle(true).toStdString();
  EXPECT_FALSE(w.undo().CanUndo());
}

TEST(RenameCommand, AfterARenameThePartnerBoardCannotUndoEither)
{
  VariantsTest::tVariantsPair pair;
  ASSERT_TRUE(pair.IsLinked());
  // Puts a step into the log of the schematic and makes the module that is renamed later.
  pair.TypeInSchematic(QStringLiteral("MODULE NEWM (0 0)"));
  ASSERT_NE(pair.schematic()->GetSchematic()->FindModule(QStringLiteral("NEWM")), nullptr)
    << pair.answers.Texts().join('|').toStdString();
  // Gives the board a step of its own that has nothing to do with the module. The rename has to
  // clear it all the same.
  pair.Type(pair.boardWindow, QStringLiteral("DESCRIPTION * Board"));
  cUndoHandler& boardLog = pair.boardWindow->GetDrawWindow()->GetUndoHandler();
  // Both logs must hold a step before the rename, or the two checks at the end would prove
  // nothing.
  ASSERT_TRUE(boardLog.CanUndo());
  ASSERT_TRUE(pair.SchematicLog().CanUndo());
  pair.TypeInSchematic(QStringLiteral("RENAME NEWM LATER"));
  EXPECT_NE(pair.schematic()->GetSchematic()->FindModule(QStringLiteral("LATER")), nullptr);
  EXPECT_FALSE(pair.SchematicLog().CanUndo());
  EXPECT_FALSE(boardLog.CanUndo());
}

TEST(RenameCommand, OnlyLibrariesAndSchematicsHaveNamesToChange)
{
  PlacingTest::tPlacingWindow board(wkBoard, "board");
  // The window holds a board, so the refusal is about the kind of document; neither X nor Y needs
  // to exist.
  board.Type(QStringLiteral("RENAME X Y"));
  EXPECT_EQ(board.answers.Texts(),
            QStringList{QStringLiteral("The Rename command can only be used in a library or schematic!")});
}

TEST(NameCommands, TheProgramChangesNamesFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString library = home.filePath(QStringLiteral("names.lbr"));
  // The run works on a copy in a temporary folder, because WRITE saves over the file it was given.
  ASSERT_TRUE(WriteFileBytes(library, ReadFileBytes(NamesFixture("names.lbr"))));
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"),
     QStringLiteral("EDIT R.dev; PREFIX q; DESCRIPTION 'Two\\nlines'; RENAME SPARE.sym SPARE2; WRITE; QUIT"), library},
    commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  // The file is read back from disk, so the checks cover WRITE as well. DESCRIPTION has no star
  // and follows EDIT R.dev, so its text belongs to the device set.
  const QString saved = QString::fromUtf8(ReadFileBytes(library));
  EXPECT_EQ(Tag(saved, QStringLiteral("deviceset"), QStringLiteral("R")), QStringLiteral("<deviceset name=\"R\" prefix=\"Q\">"))
    << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("<description>Two\nlines</description>"))) << saved.toStdString();
  // Tag gives an empty text when there is no such element, so a text that is not empty proves the
  // symbol was saved under its new name.
  EXPECT_FALSE(Tag(saved, QStringLiteral("symbol"), QStringLiteral("SPARE2")).isEmpty()) << saved.toStdString();
}

} // namespace PrefixRenameTest

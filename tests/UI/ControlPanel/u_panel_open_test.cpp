// Opening files through the control panel: which window each kind of file ends up in,
// the messages of refusals, boards made from their schematics, the questions of a
// window that gives up its drawing, managed libraries the user may not change, the
// end of a design block edit, the external text editor, and new untitled texts.
#include "application/kelvoapp.h"
#include "../../application/window_cleanup.h"
#include "cam_ui/camexporterinterface.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "dialogs/u_text.h"
#include "editor/editorwindows.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_windows.h"
#include "kept_start_up_values.h"
#include "files.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "managed_folder_rights.h"
#include "model/o_designblock.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_sheet.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/textwindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each test works in a temporary folder of its own that also serves as KELVO_HOME, with the
// project folder and the external editor set to empty values. gtest builds a new fixture for each
// test, but the panel and the windows belong to the process, so SetUp and TearDown have to close
// them. A test that calls CloseEditorWindowsAndPanel itself must fetch panel again before using
// it.
class PanelOpening : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Windows left by an earlier test would still be found by the lookups below, above all those
    // by a bare extension, which name no folder.
    CloseEditorWindowsAndPanel();
    // A fatal failure here makes gtest skip the test body, while TearDown still runs.
    ASSERT_TRUE(home.isValid());
    // The temporary folder may be reached through a symbolic link. The tests compare whole path
    // strings, some of them with canonical paths the program's side is reduced to, so the link is
    // resolved once here.
    root = QDir(home.path()).canonicalPath();
    panel = cControlPanel::Instance();
  }
  void TearDown() override
  {
    // TearDown runs before the members are destroyed, so the windows go while their files, the
    // settings and the prepared answers still exist.
    CloseTextWindows();
    CloseEditorWindowsAndPanel();
  }
  // Plain joining, so a name may hold subfolders, as in "demo/y.brd".
  QString Path(const QString& name) const { return root + QLatin1Char('/') + name; }
  // QFile::copy does not overwrite, so the name must not exist yet in the folder. A failed ASSERT
  // leaves only this helper: the test itself goes on.
  void Copy(const char* fixture, const QString& name)
  {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(fixture), Path(name)));
  }
  // A name that starts with a dot, such as ".s2", goes to the panel as it is, since it refers to
  // what is already open; other names are placed in the test's folder. Clearing covers each
  // top-level editor window, not just the returned one, because opening one file can also bring up
  // its partner.
  QWidget* Open(const QString& name, unsigned flags = 0)
  {
    QWidget* window = OpenFileWindow(panel, name.startsWith(QLatin1Char('.')) ? name : Path(name), flags);
    // No start-up script: it would still count as running after the window went.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* editor = qobject_cast<cEditorWindow*>(widget))
        ClearCommandQueue(editor->GetQueue());
    return window;
  }

  // A panel made under a display offers the start-up files of the new user folders in
  // file dialogs: cancelled here, as they are without one.
  cFileDialogAnswer startupOffers;
  // Declared before root and kelvoHome, because kelvoHome's initializer calls home.path().
  // Destruction runs in reverse order, so the folder is deleted after the environment object is
  // gone.
  QTemporaryDir home;
  QString root;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting project{"Project.Dir", ""};
  cScopedSetting editor{"Interface.ExternalTextEditor", ""};
  cMessageAnswers answers;
  // Set in SetUp and stale after CloseEditorWindowsAndPanel.
  cControlPanel* panel = nullptr;
};

// The cases share their windows and depend on their order. ".s2" and "R1.pac" are refused while
// nothing is open; the same "R1.pac" succeeds once "lib.lbr" has been opened, and ".s1" works
// because "x.s2" opened the schematic before it.
TEST_F(PanelOpening, EachKindOfFileOpensInItsWindowOrSaysWhy)
{
  Copy("design.lbr", QStringLiteral("lib.lbr"));
  Copy("two_sheets.sch", QStringLiteral("x.sch"));
  ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("notes")), "some notes\n"));
  // This file exists under a name that looks like a sheet's, but with the number 0. It is expected
  // to open as plain text, while "x.s2" stands for no file and leads to x.sch.
  ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("x.s0")), "not a sheet\n"));
  const struct {
    const char* name;
    const char* window;  // class of the result, or nullptr for none
    const char* message;
  } cases[] = {
      {".s2", nullptr, "No schematic loaded!"},
      {"R1.pac", nullptr, "No library opened!"},
      {"x.s0", "cTextWindow", nullptr},
      {"notes", "cTextWindow", nullptr},
      {"x.s2", "cSchematicEditorWindow", nullptr},
      {".s1", "cSchematicEditorWindow", nullptr},
      {"x.s1500", "cSchematicEditorWindow", nullptr},
      {"lib.lbr", "cLibraryEditorWindow", nullptr},
      {"R1.pac", "cLibraryEditorWindow", nullptr},
  };
  for (const auto& c : cases) {
    // Without this, the messages of an earlier case would be compared with the text of this one.
    answers.Clear();
    QWidget* window = Open(QLatin1String(c.name));
    if (c.window) {
      ASSERT_TRUE(window) << c.name << answers.Texts().join(QLatin1Char('|')).toStdString();
      // The meta object gives the name of the actual class, so a window of a derived class would
      // not pass.
      EXPECT_STREQ(window->metaObject()->className(), c.window) << c.name;
    } else {
      EXPECT_EQ(window, nullptr) << c.name;
    }
    // A null message means the texts are not checked, not that there were none.
    if (c.message)
      EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(c.message)}) << c.name;
  }
  // The sheet extension names the schematic and the sheet it shows.
  auto* schematic = qobject_cast<cSchematicEditorWindow*>(FindWindowForFile(Path(QStringLiteral("x.sch")), false));
  ASSERT_TRUE(schematic);
  // The sheet is asked for again, since ".s1" and "x.s1500" came after the first "x.s2" and named
  // other sheets. The window is the one found above, so this also shows that an open schematic
  // changes its sheet.
  answers.Clear();
  Open(QStringLiteral("x.s2"));
  ASSERT_TRUE(schematic->GetDrawing()->GetCurrentSheet());
  EXPECT_EQ(schematic->GetDrawing()->GetCurrentSheet()->GetNumber(), 2);
  EXPECT_EQ(qobject_cast<cTextWindow*>(FindTextWindow(Path(QStringLiteral("x.s0")))) != nullptr, true);
}

// The pair is recognized by its names: x.brd and x.sch lie in the same folder.
TEST_F(PanelOpening, ABoardOpensWithItsSchematicAndAsTextWhenAsked)
{
  Copy("design.brd", QStringLiteral("x.brd"));
  Copy("design.sch", QStringLiteral("x.sch"));
  answers.Answer(mbOk);
  QWidget* board = Open(QStringLiteral("x.brd"));
  ASSERT_TRUE(qobject_cast<cBoardEditorWindow*>(board));
  EXPECT_TRUE(qobject_cast<cSchematicEditorWindow*>(FindWindowForFile(Path(QStringLiteral("x.sch")), false)))
      << "the partner comes along";
  // The same file is at this point open as a board, and the text window is expected in addition to
  // it. The check for the XML header shows that the raw file is displayed.
  QWidget* text = Open(QStringLiteral("x.brd"), fwAsText);
  ASSERT_TRUE(qobject_cast<cTextWindow*>(text));
  EXPECT_TRUE(GetTextWindowText(text).startsWith(QStringLiteral("<?xml")));
  // Opened in the background, a board brings no partner.
  CloseEditorWindowsAndPanel();
  // The schematic window of the first part has to be gone, or the last check would find it and
  // fail.
  panel = cControlPanel::Instance();
  EXPECT_TRUE(qobject_cast<cBoardEditorWindow*>(Open(QStringLiteral("x.brd"), fwBackground)));
  EXPECT_FALSE(FindWindowForFile(Path(QStringLiteral("x.sch")), false));
}

// The first half answers No and must leave nothing open, so that the second half starts from the
// same state and gets the same question.
TEST_F(PanelOpening, AMissingBoardIsMadeFromItsSchematicOnlyOnYes)
{
  Copy("design.sch", QStringLiteral("x.sch"));
  // Both paths go in with one call of arg(), which replaces the markers in a single pass, so a
  // percent sign inside the first path cannot be taken for a marker. The message shows native
  // separators, hence the conversion.
  const QString question = QStringLiteral("The board %1 does not exist.\n\nCreate from %2?")
                               .arg(QDir::toNativeSeparators(Path(QStringLiteral("x.brd"))),
                                    QDir::toNativeSeparators(Path(QStringLiteral("x.sch"))));
  answers.Answer(mbNo);
  EXPECT_EQ(Open(QStringLiteral("x.brd")), nullptr);
  EXPECT_EQ(answers.Texts(), QStringList{question});
  // A bare extension matches a window by its kind, whatever file it shows. This would also catch a
  // schematic or board opened under an unexpected name.
  EXPECT_FALSE(FindWindowForFile(QStringLiteral(".sch"), false)) << "No opens nothing";
  EXPECT_FALSE(FindWindowForFile(QStringLiteral(".brd"), false));

  answers.Clear();
  answers.Answer(mbYes);
  auto* board = qobject_cast<cBoardEditorWindow*>(Open(QStringLiteral("x.brd")));
  ASSERT_TRUE(board) << answers.Texts().join(QLatin1Char('|')).toStdString();
  // Only the first message is compared, as more may follow after Yes. value(0) gives an empty
  // string for an empty list, so a missing question fails the check instead of crashing.
  EXPECT_EQ(answers.Texts().value(0), question);
  EXPECT_TRUE(FindWindowForFile(Path(QStringLiteral("x.sch")), false)) << "the schematic opened for it";
  // The board exists in memory only: its window reports unsaved changes and no file appears on
  // disk.
  EXPECT_TRUE(board->GetDrawing()->IsChangedSinceSave()) << "the new board is unsaved";
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("x.brd"))));
}

TEST_F(PanelOpening, ABusyBoardWindowRefusesAnotherBoard)
{
  Copy("design.brd", QStringLiteral("x.brd"));
  Copy("design.brd", QStringLiteral("y.brd"));
  cEditorWindow* board = OpenFileEditorWindow(Path(QStringLiteral("x.brd")));
  ASSERT_TRUE(board);
  // While the board window works off its own command, an error it shows asks the panel
  // for another board: that request is refused.
  QStringList texts;
  // Starts as a non-null pointer, so that the null expected below can only come from the refused
  // request.
  QWidget* opened = board;
  // The refusal shows a message of its own, which enters the same hook again. The flag is set
  // before the nested request, so that second entry only records its text instead of asking once
  // more without end.
  bool asked = false;
  const cMessageHook previous = SetMessageHook([&](int, const QString& text) {
    texts << text;
    if (!asked) {
      asked = true;
      opened = OpenFileWindow(panel, Path(QStringLiteral("y.brd")));
    }
    return int(mbOk);
  });
  // The script does not exist, so the command fails with a message while it is still running, and
  // the hook makes its request from inside that message.
  TypeCommandLine(board, QStringLiteral("SCRIPT ") + Path(QStringLiteral("missing.scr")));
  // The hook refers to local variables of this test. It is taken out before the first ASSERT that
  // follows, since a return with the hook in place would leave it pointing at dead variables.
  SetMessageHook(previous);
  ASSERT_TRUE(asked) << "the command showed no error";
  EXPECT_EQ(opened, nullptr);
  // The list holds the script's own error as well, so the refusal is searched for rather than
  // compared with the whole list.
  EXPECT_TRUE(texts.contains(QStringLiteral("Can't edit '%1'\nwhile command is running in board window!")
                                 .arg(QDir::toNativeSeparators(Path(QStringLiteral("y.brd"))))))
      << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(board->ShowsFile(Path(QStringLiteral("x.brd"))));
}

TEST_F(PanelOpening, CamJobsProjectsAndDesignRulesOpenTheirOwnWindows)
{
  ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("job.cam")), "{}\n"));
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("proj"))));
  ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("proj/kelvo.epf")), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  // Opening a job succeeds but returns no window; the result has to be looked up through
  // GetCamWindow.
  EXPECT_EQ(Open(QStringLiteral("job.cam")), nullptr);
  ASSERT_TRUE(cControlPanel::GetCamWindow());
  EXPECT_EQ(cControlPanel::GetCamWindow()->GetRecord().path, Path(QStringLiteral("job.cam")));
  EXPECT_EQ(Open(QStringLiteral("proj/kelvo.epf")), nullptr);
  // Opening the project file makes its folder the current project. cleanPath removes differences
  // such as a trailing slash before the comparison.
  EXPECT_EQ(QDir::cleanPath(KelvoRc.GetString(QStringLiteral("Project.Dir"))), Path(QStringLiteral("proj")));

  cDesignRules rules;
  ASSERT_TRUE(rules.WriteDruFile(Path(QStringLiteral("rules.dru"))));
  cModalDriver driver;
  QString shown;
  // The dialog is modal, so Open returns only after it has closed. The handler must therefore be
  // queued beforehand; it notes the class and rejects the dialog.
  driver.Queue([&shown](QWidget* dialog) {
    shown = dialog->metaObject()->className();
    static_cast<QDialog*>(dialog)->reject();
  });
  EXPECT_EQ(Open(QStringLiteral("rules.dru")), nullptr);
  // Shows that the dialog really came up and was handled once.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(shown, QStringLiteral("cDesignRulesDialog"));
}

// A leading character with code 1 in the file name marks a new document, and it is gone from the
// name the window reports. Neither name exists on disk, so the second one must get its number from
// the window already open: untitled.txt, then untitled2.txt.
TEST_F(PanelOpening, TwoNewUntitledTextsGetTwoNames)
{
  const QString name = QString(QChar(1)) + QStringLiteral("untitled.txt");
  auto* first = qobject_cast<cTextWindow*>(Open(name));
  auto* second = qobject_cast<cTextWindow*>(Open(name));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetFileName(), Path(QStringLiteral("untitled.txt")));
  EXPECT_EQ(second->GetFileName(), Path(QStringLiteral("untitled2.txt")));
  EXPECT_TRUE(second->IsUntitled());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("untitled.txt")))) << "nothing is written";
}

TEST_F(PanelOpening, TheExternalEditorGetsTheNameAsOneArgumentAndRunsNoShell)
{
  // The blank and the apostrophe here, and the double quotes in the file name, would split or
  // change the argument if the command line went through a shell or were cut at blanks after the
  // name was put in.
  const QString folder = Path(QStringLiteral("it's a folder"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + QStringLiteral("/my \"notes\".txt");
  ASSERT_TRUE(WriteFileBytes(file, "text\n"));
  const QString record = Path(QStringLiteral("arguments"));
  const QString script = Path(QStringLiteral("editor.sh"));
  // One argument a line, so that the blanks and quotes inside an argument show.
  ASSERT_TRUE(WriteFileBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD\"\n"));
  // The script is started as a program, so its owner needs the right to execute it.
  QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The started script inherits this variable and writes its arguments to that file.
  const cScopedEnvironment recordTo{"RECORD", record};
  const struct {
    const char* setting;
    int line;
    QStringList arguments;
  } cases[] = {
      {"%1 -l %L %F", 0, {"-l", "1", file}},
      {"%1 +%L:%C \"%F\"", 7, {"+7:1", file}},
  };
  for (const auto& c : cases) {
    // A record left by the previous case must not pass for the output of this one.
    QFile::remove(record);
    // arg() fills in only %1, here with the quoted script path. A percent sign followed by a
    // letter stays, and %L would count as a marker only before a digit, so %L, %C and %F reach the
    // program unchanged.
    const cScopedSetting external{"Interface.ExternalTextEditor",
                                  QString::fromLatin1(c.setting).arg(QLatin1Char('"') + script + QLatin1Char('"'))
                                      .toUtf8()
                                      .constData()};
    EXPECT_EQ(OpenFileWindow(panel, file, 0, false, nullptr, c.line), nullptr) << c.setting;
    ASSERT_FALSE(cProcess::Running().isEmpty());
    // The process started last is the one this case has just launched.
    cProcess* process = cProcess::Running().last();
    // The record is complete only after the script has ended, so the test waits, for ten seconds
    // at most, before reading it.
    ASSERT_TRUE(process->waitForFinished(10000)) << c.setting;
    // Each argument ends with a newline, so splitting leaves an empty piece at the end, which is
    // skipped.
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.arguments)
        << c.setting;
    EXPECT_FALSE(FindTextWindow(file)) << "no text window of the program's own";
  }
  // A program that does not start is named in the error.
  {
    answers.Clear();
    // Lives only in this block, so the setting is out of the way before the next one is made. The
    // expected message shows the command with the file name filled in and without added quotes.
    const cScopedSetting missing{"Interface.ExternalTextEditor", "/nonexistent/editor %F"};
    EXPECT_EQ(OpenFileWindow(panel, file), nullptr);
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Failed to run '/nonexistent/editor %1'").arg(file)});
  }
  // "-" runs nothing.
  const int before = cProcess::Running().size();
  const cScopedSetting none{"Interface.ExternalTextEditor", "-"};
  EXPECT_EQ(OpenFileWindow(panel, file), nullptr);
  EXPECT_EQ(cProcess::Running().size(), before);
  EXPECT_FALSE(FindTextWindow(file));
}

// Each case opens the first file, changes it, then asks for a second file of the same kind and
// answers the question about unsaved changes.
TEST_F(PanelOpening, AWindowAskedToGiveUpItsChangedDrawingKeepsItOnCancelOnly)
{
  // Cancel keeps the old drawing: the board and library windows show their own, the
  // schematic request gives nothing. No drops the changes, Yes saves them first.
  const struct {
    const char* extension;
    int answer;
    bool replaced;
    bool saved;
  } cases[] = {
      {"brd", mbCancel, false, false}, {"brd", mbNo, true, false}, {"brd", mbYes, true, true},
      {"sch", mbCancel, false, false}, {"sch", mbNo, true, false}, {"sch", mbYes, true, true},
      {"lbr", mbCancel, false, false}, {"lbr", mbNo, true, false}, {"lbr", mbYes, true, true},
  };
  // The files of earlier cases stay in the folder, so first.brd is still there when first.sch is
  // opened. Without this setting the partner could come along and the count of exactly one
  // question would no longer hold.
  const cScopedSetting noPartner{"Option.AutoLoadMatchingDrawingFile", "0"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.answer));
    CloseEditorWindowsAndPanel();
    panel = cControlPanel::Instance();
    const QString extension = QLatin1String(c.extension);
    const QString first = Path(QStringLiteral("first.") + extension);
    const QString second = Path(QStringLiteral("second.") + extension);
    for (const QString& file : {first, second}) {
      // A Yes in an earlier case may have saved changes into the file, and the copy below does not
      // overwrite, so the old one is removed first.
      QFile::remove(file);
      ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.") + extension, file));
    }
    // The first file is dated 100 seconds back. A save sets a current time, which then differs
    // from the stamp even if the whole case takes less than the resolution of file times.
    const QDateTime stamp = QFileInfo(first).lastModified().addSecs(-100);
    {
      QFile stamped(first);
      // setFileTime needs an open file, and Append opens it for writing without truncating it.
      ASSERT_TRUE(stamped.open(QIODevice::Append));
      ASSERT_TRUE(stamped.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    cEditorWindow* window = OpenFileEditorWindow(first);
    ASSERT_TRUE(window);
    // No command is typed for a library. Its undo log is told that the saved position is lost,
    // which is enough to make the window ask.
    if (extension == QLatin1String("lbr")) {
      cUndoHandler* log = window->GetDrawing()->GetWindowUndoHandler();
      ASSERT_TRUE(log);
      log->SetUnsavedPosition();
      log->UpdateUndoState(1);
    } else {
      TypeCommandLine(window, extension == QLatin1String("brd") ? QStringLiteral("WIRE (0 0) (10 10);")
                                                                : QStringLiteral("WIRE 'N$9' (0 0) (10 10);"));
      ASSERT_TRUE(window->GetDrawing()->IsChangedSinceSave());
    }
    answers.Clear();
    answers.Answer(c.answer);
    QWidget* result = OpenFileWindow(panel, second, fwBackground);
    // One question and no more: neither a follow-up nor a failure message.
    ASSERT_EQ(answers.Messages().size(), 1) << answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(answers.Texts().first().startsWith(QDir::toNativeSeparators(first) + QStringLiteral(" not saved!")))
        << answers.Texts().first().toStdString();
    // The window stays the same in each case; only the file it shows tells whether the drawing
    // gave way.
    EXPECT_EQ(window->ShowsFile(second), c.replaced);
    EXPECT_EQ(window->ShowsFile(first), !c.replaced);
    if (c.replaced || extension != QLatin1String("sch"))
      EXPECT_EQ(result, window);
    else
      EXPECT_EQ(result, nullptr) << "a schematic kept is no answer";
    // The time of the first file changes exactly when the answer was Yes. No drops the changes and
    // leaves the file alone.
    EXPECT_EQ(QFileInfo(first).lastModified() != stamp, c.saved);
  }
}

// The same file is opened twice with different rights. Without the right to change it, the window
// works on a copy in a folder "lbr" inside the program's temporary folder; with it, the window
// shows the file itself.
TEST_F(PanelOpening, AManagedLibraryTheUserMayNotChangeOpensAsACopy)
{
  const QString file = Path(QStringLiteral("managed.lbr"));
  Copy("design.lbr", QStringLiteral("managed.lbr"));
  const QByteArray original = ReadFileBytes(file);
  for (const bool editable : {false, true}) {
    SCOPED_TRACE(editable ? "editable" : "read-only");
    CloseEditorWindowsAndPanel();
    panel = cControlPanel::Instance();
    cFileLocation location(file);
    location.kind = cFileLocation::flManagedItem;
    location.urn = QStringLiteral("urn:velm.kelvo:library:42/1");
    location.displayName = QStringLiteral("managed");
    // Carries the same number as the library in the urn above and must exist before the file is
    // opened and for as long as the checks run, so it is a named variable.
    const tManagedLibraryRights rights(location, file, 42, editable);
    auto* window = qobject_cast<cEditorWindow*>(OpenFileWindow(panel, file, 0, false, nullptr, 0, QString(), location));
    ASSERT_TRUE(window) << answers.Texts().join(QLatin1Char('|')).toStdString();
    const QString shown = window->GetDrawing()->GetFilePath();
    if (editable) {
      EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), file);
    } else {
      EXPECT_EQ(GetFileNamePart(shown), QStringLiteral("managed.lbr"));
      EXPECT_EQ(QFileInfo(shown).dir().dirName(), QStringLiteral("lbr"));
      EXPECT_TRUE(cTempFolder::Instance().Contains(shown)) << shown.toStdString();
    }
    // Holds in both rounds: even an editable library is not rewritten by being opened.
    EXPECT_EQ(ReadFileBytes(file), original);
  }
}

TEST_F(PanelOpening, AnotherBoardEndsTheDesignBlockEditAndClosesItsSchematic)
{
  Copy("design.brd", QStringLiteral("other.brd"));
  EXPECT_FALSE(LeaveDesignBlockEdit(nullptr, nullptr)) << "no block is edited";
  const QString block = Path(QStringLiteral("block.dbl"));
  answers.Answer(mbOk);
  // A new design block opens its empty board and schematic.
  OpenFileWindow(panel, root + QLatin1Char('/') + QChar(1) + QStringLiteral("block.dbl"));
  ASSERT_TRUE(panel->GetDesignBlockEdit()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  // QPointer becomes null when its window is deleted, so the checks after the edit has ended can
  // ask about a window that may be gone.
  QPointer<cEditorWindow> board = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
  QPointer<cEditorWindow> sch = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  ASSERT_TRUE(board && sch);
  // With the block's own board still in its window there is no reason to leave, so the call
  // declines and the edit stays in place.
  EXPECT_FALSE(LeaveDesignBlockEdit(board->GetDrawing(), board)) << "the block still holds its board";
  ASSERT_TRUE(panel->GetDesignBlockEdit());

  answers.Clear();
  QWidget* opened = OpenFileWindow(panel, Path(QStringLiteral("other.brd")), fwBackground);
  EXPECT_EQ(opened, board.data());
  EXPECT_FALSE(panel->GetDesignBlockEdit()) << "the edit ended";
  // The schematic window closes through the event loop, not within the call that opened the board.
  // The loop gives it at most 100 rounds and stops early once the window is deleted.
  for (int i = 0; i < 100 && sch; ++i)
    QCoreApplication::processEvents();
  // processEvents does not deliver deferred deletions, so they are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sch.isNull() || !sch->isVisible()) << "the block's schematic window closed";
  // The comparison of opened with board.data() would also hold if both were null; this rules that
  // out and guards the next line.
  ASSERT_TRUE(board);
  EXPECT_TRUE(board->ShowsFile(Path(QStringLiteral("other.brd"))));
  EXPECT_FALSE(QFileInfo::exists(block)) << "nothing of the block was written";
}

TEST_F(PanelOpening, ABoardOnlyDesignBlockClosesTheSchematicWindow)
{
  Copy("design.sch", QStringLiteral("x.sch"));
  // Opened before the block and left unchanged, so that it can close without a question.
  QPointer<cEditorWindow> schematic = OpenFileEditorWindow(Path(QStringLiteral("x.sch")));
  ASSERT_TRUE(schematic);
  const QString block = Path(QStringLiteral("outline.dbl"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pastefile/board-only.dbl"), block));
  answers.Clear();
  auto* board = qobject_cast<cEditorWindow*>(OpenFileWindow(panel, block));
  ASSERT_TRUE(board) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(board->GetWindowKind(), wkBoard);
  // The board of a block goes by the block's name with ".brd" added: outline.dbl becomes
  // outline.dbl.brd.
  EXPECT_TRUE(board->ShowsFile(block + QStringLiteral(".brd")));
  ASSERT_TRUE(panel->GetDesignBlockEdit());
  // Closing needs the event loop. The rounds end as soon as the window is hidden or deleted, at
  // the latest after 1000.
  for (int i = 0; i < 1000 && schematic && schematic->isVisible(); ++i)
    QCoreApplication::processEvents();
  EXPECT_TRUE(schematic.isNull() || !schematic->isVisible()) << "the schematic is no part of the block";
  // Besides the window, the project must have let go of the schematic and must hold the drawing
  // the board window shows.
  EXPECT_EQ(panel->GetProject()->GetSchematicDrawing(), nullptr);
  EXPECT_EQ(panel->GetProject()->GetBoardDrawing(), board->GetDrawing());
}

// In hosted mode a second board gets another window, where otherwise the board window that is open
// would take the new file.
TEST_F(PanelOpening, AHostOpensEachBoardInAWindowOfItsOwnWithoutItsSchematic)
{
  Copy("design.brd", QStringLiteral("x.brd"));
  Copy("design.brd", QStringLiteral("y.brd"));
  Copy("design.sch", QStringLiteral("x.sch"));
  int argc = 1;
  char program[16] = "host";
  char* argv[2] = {program, nullptr};
  // Declared before app, as are argc and argv, so it is destroyed after it, also when an ASSERT
  // ends the test early.
  const cKeptStartUpValues kept;
  auto app = std::make_unique<Application::cKelvoApp>(argc, argv, Application::amHosted);
  ASSERT_TRUE(Application::IsHostedMode());
  QWidget* first = Open(QStringLiteral("x.brd"));
  QWidget* second = Open(QStringLiteral("y.brd"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_FALSE(FindWindowForFile(Path(QStringLiteral("x.sch")), false)) << "no partner in a host";
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  // The windows made in hosted mode are closed while the application object still exists. Only
  // then is it reset, which ends the mode, and the panel is fetched anew for TearDown.
  CloseEditorWindowsAndPanel();
  app.reset();
  EXPECT_FALSE(Application::IsHostedMode());
  panel = cControlPanel::Instance();
}

// OpenFileWindow is called directly with the folder in front: Open would pass a name with a
// leading dot without its folder, and the place of untitled.lbr is what is checked here.
TEST_F(PanelOpening, TheBareLibraryExtensionOpensANewUntitledLibrary)
{
  auto* library = qobject_cast<cEditorWindow*>(OpenFileWindow(panel, Path(QStringLiteral(".lbr"))));
  ASSERT_TRUE(library) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(library->GetWindowKind(), wkLibrary);
  EXPECT_EQ(library->GetDrawing()->GetFilePath(), Path(QStringLiteral("untitled.lbr")));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("untitled.lbr")))) << "nothing is written";
  // With the library window open, the bare extension leaves its library as it is.
  EXPECT_EQ(OpenFileWindow(panel, Path(QStringLiteral(".lbr"))), library);
  EXPECT_EQ(library->GetDrawing()->GetFilePath(), Path(QStringLiteral("untitled.lbr")));
}

TEST_F(PanelOpening, FileNewNamesAnUntitledDocumentInItsFolderAndFileOpenAsks)
{
  // The settings get a plain char pointer, so the string is kept in a variable that outlives them.
  const std::string folder = root.toStdString();
  const cScopedSetting projectFolder{"Project.Dir", folder.c_str()};
  const cScopedSetting libraries{"Directories.Lbr", folder.c_str()};
  const cScopedSetting scripts{"Directories.Scr", folder.c_str()};
  // Made after the fixture's own startupOffers and the one that records the dialogs from here on.
  cFileDialogAnswer chooser;
  const struct {
    void (cControlPanel::*slot)();
    const char* window;
    const char* file;
  } cases[] = {
      {&cControlPanel::slotFileNewBoard, "cBoardEditorWindow", "untitled.brd"},
      {&cControlPanel::slotFileNewSchematic, "cSchematicEditorWindow", "untitled.sch"},
      {&cControlPanel::slotFileNewLibrary, "cLibraryEditorWindow", "untitled.lbr"},
      {&cControlPanel::slotFileNewScript, "cTextWindow", "untitled.scr"},
  };
  for (const auto& c : cases) {
    // Called through std::invoke: the sanitizer build's checks of a direct ->* call on the
    // fixture's member read the member function's address as an object and crash.
    std::invoke(c.slot, panel);
    // Looked up right after the slot, before the next case can replace the window's drawing.
    QWidget* window = FindWindowForFile(Path(QLatin1String(c.file)), false);
    ASSERT_TRUE(window) << c.file << answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_STREQ(window->metaObject()->className(), c.window) << c.file;
    EXPECT_FALSE(QFileInfo::exists(Path(QLatin1String(c.file)))) << c.file << ": nothing is written";
  }
  EXPECT_TRUE(chooser.asked.isEmpty()) << "a new design needs no dialog";
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();

  // A new text is named in the dialog; its extension is added.
  chooser.answer = Path(QStringLiteral("memo"));
  panel->slotFileNewText();
  EXPECT_EQ(chooser.asked, QStringList{"New"});
  EXPECT_TRUE(FindTextWindow(Path(QStringLiteral("memo.txt"))));
  // Open asks for the file; Cancel opens nothing.
  Copy("design.brd", QStringLiteral("x.brd"));
  // A null string stands for Cancel.
  chooser.answer = QString();
  panel->slotFileOpenBoard();
  EXPECT_FALSE(FindWindowForFile(Path(QStringLiteral("x.brd")), false));
  chooser.answer = Path(QStringLiteral("x.brd"));
  answers.Answer(mbNo);  // the unsaved untitled board stays unsaved
  panel->slotFileOpenBoard();
  EXPECT_EQ(chooser.asked, (QStringList{"New", "Open", "Open"}));
  EXPECT_TRUE(FindWindowForFile(Path(QStringLiteral("x.brd")), false));
}

// An open pair gives way as a whole: to another pair whose windows it closed first (as the
// copy of an example is opened), and to a new schematic, whose board is not the old one.
TEST_F(PanelOpening, APairGivesWayWholeToAnotherPairAndToANewSchematic)
{
  const std::string folder = root.toStdString();
  const cScopedSetting projectFolder{"Project.Dir", folder.c_str()};
  // The second pair lies in a subfolder, so it differs from the first in folder as well as in
  // name.
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("demo")));
  for (const char* name : {"x", "demo/y"})
    for (const char* kind : {".brd", ".sch"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/update/pair") + QLatin1String(kind),
                              Path(QLatin1String(name) + QLatin1String(kind))));
  const oProject* pair = panel->GetProject();
  // Gives an empty string when there is no window of the kind or it has no drawing, which is how
  // the table says that no board is left.
  auto shown = [this](const char* kind) {
    auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QLatin1String(kind), false));
    return window && window->GetDrawing() ? QFileInfo(window->GetDrawing()->GetFilePath()).fileName() : QString();
  };
  const struct {
    const char* name;
    bool newSchematic;
    const char* board;
    const char* schematic;
  } cases[] = {
      {"another pair after both windows closed", false, "y.brd", "y.sch"},
      {"a new schematic", true, "", "untitled.sch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open(QStringLiteral("x.brd")));
    ASSERT_EQ(shown(".sch"), QStringLiteral("x.sch"));
    // A precondition: the final checks mean something only if the first pair was really linked.
    ASSERT_TRUE(pair->IsActive()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    answers.Clear();
    if (c.newSchematic) {
      panel->slotFileNewSchematic();
    } else {
      // The schematic window is looked up only after the board window has closed, so one that went
      // along with it is simply skipped.
      for (const char* kind : {".brd", ".sch"})
        if (QWidget* window = FindWindowForFile(QLatin1String(kind), false))
          ASSERT_TRUE(window->close());
      ASSERT_TRUE(Open(QStringLiteral("demo/y.brd")));
    }
    // Nothing was changed, so the pair has to go without a question.
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown(".brd"), QLatin1String(c.board));
    EXPECT_EQ(shown(".sch"), QLatin1String(c.schematic));
    // The project is asked as well as the windows: a closed window whose board the project still
    // held would show up here.
    const oDrawing* board = pair->GetBoardDrawing();
    EXPECT_EQ(board ? QFileInfo(board->GetFilePath()).fileName() : QString(), QLatin1String(c.board));
    EXPECT_EQ(pair->IsActive(), !c.newSchematic);
    CloseEditorWindowsAndPanel();
    panel = cControlPanel::Instance();
    // Belonged to the panel that has just been closed, so the next round needs the project of the
    // new one.
    pair = panel->GetProject();
  }
}

// Each Open entry's dialog starts in the first folder of its kind's list, wherever the
// program was started from.
TEST_F(PanelOpening, FileOpenStartsInTheFolderOfItsKindNotTheCurrentFolder)
{
  QTemporaryDir elsewhere;
  const QString current = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  // The current folder is shared by the whole process. The destructor puts it back even when an
  // ASSERT returns early, and as the object is declared after elsewhere, it does so before that
  // folder is deleted.
  struct tRestore {
    QString folder;
    ~tRestore() { QDir::setCurrent(folder); }
  } restore{current};
  // The folders must exist, because canonicalPath gives an empty string for a missing one. Each
  // kind has a folder of its own, so a mixed-up setting shows.
  for (const char* folder : {"project", "lbr", "dbl", "cam", "ulp", "scr"})
    ASSERT_TRUE(QDir().mkpath(Path(QLatin1String(folder))));
  const std::string project = Path(QStringLiteral("project")).toStdString();
  const std::string lbr = Path(QStringLiteral("lbr")).toStdString();
  const std::string dbl = Path(QStringLiteral("dbl")).toStdString();
  const std::string cam = Path(QStringLiteral("cam")).toStdString();
  const std::string ulp = Path(QStringLiteral("ulp")).toStdString();
  const std::string scr = Path(QStringLiteral("scr")).toStdString();
  const cScopedSetting projectFolder{"Project.Dir", project.c_str()};
  const cScopedSetting libraries{"Directories.Lbr", lbr.c_str()};
  const cScopedSetting blocks{"Directories.Dbl", dbl.c_str()};
  const cScopedSetting jobs{"Directories.Cam", cam.c_str()};
  const cScopedSetting programs{"Directories.Ulp", ulp.c_str()};
  const cScopedSetting scripts{"Directories.Scr", scr.c_str()};
  // No answer is set, so the dialogs are cancelled and nothing opens; only the folders they start
  // in are recorded.
  cFileDialogAnswer chooser;
  const struct {
    void (cControlPanel::*slot)();
    const char* folder;
  } cases[] = {
      {&cControlPanel::slotFileOpenBoard, "project"},   {&cControlPanel::slotFileOpenSchematic, "project"},
      {&cControlPanel::slotFileOpenLibrary, "lbr"},     {&cControlPanel::slotFileOpenDesignblock, "dbl"},
      {&cControlPanel::slotFileOpenCam, "cam"},         {&cControlPanel::slotFileOpenUlp, "ulp"},
      {&cControlPanel::slotFileOpenScript, "scr"},      {&cControlPanel::slotFileOpenText, "project"},
      {&cControlPanel::slotFileNewText, "project"},
  };
  for (const auto& c : cases) {
    chooser.folders.clear();
    std::invoke(c.slot, panel);
    ASSERT_EQ(chooser.folders.size(), 1) << c.folder;
    EXPECT_EQ(QDir(chooser.folders.first()).canonicalPath(), Path(QLatin1String(c.folder))) << c.folder;
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// The menu action carries the kind as a number in its data: 2 gives a board, 6 a script and 7 a
// text, while 8 and 0 open nothing.
TEST_F(PanelOpening, AFoldersNewEntryOpensAnUntitledDocumentOfItsKindThere)
{
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sub"))));
  cPanelTree tree(nullptr);
  auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), Path(QStringLiteral("sub")), QString(),
                                  QStringLiteral("*"), 'Z', false);
  QAction action(nullptr);
  const struct {
    int kind;
    const char* file;
  } cases[] = {{2, "untitled.brd"}, {6, "untitled.scr"}, {7, "untitled.txt"}, {8, nullptr}, {0, nullptr}};
  for (const auto& c : cases) {
    // With no file name to look for, a window that should not have opened can only be noticed by
    // counting the top-level windows.
    const int before = int(QApplication::topLevelWidgets().size());
    action.setData(c.kind);
    entry->NewFile(&action);
    if (c.file)
      EXPECT_TRUE(FindWindowForFile(Path(QStringLiteral("sub/")) + QLatin1String(c.file), false)) << c.kind;
    else
      EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before) << c.kind << " opens nothing";
  }
  EXPECT_EQ(QDir(Path(QStringLiteral("sub"))).entryList(QDir::Files), QStringList()) << "nothing is written";
}

TEST_F(PanelOpening, ATextWindowFollowsTheFlagsTheTextAndTheLineOfEachRequest)
{
  const QString file = Path(QStringLiteral("notes.txt"));
  QByteArray lines;
  for (int i = 1; i <= 200; ++i)
    lines += "line " + QByteArray::number(i) + "\n";
  ASSERT_TRUE(WriteFileBytes(file, lines));
  auto* window = qobject_cast<cTextWindow*>(OpenFileWindow(panel, file, fwReadOnly));
  ASSERT_TRUE(window);
  EXPECT_TRUE(IsTextWindowReadOnly(window));
  // The same file again: the same window, now writable, and a given text replaces what it shows.
  EXPECT_EQ(OpenFileWindow(panel, file, 0, false, nullptr, 0, QStringLiteral("given text")), window);
  EXPECT_FALSE(IsTextWindowReadOnly(window));
  EXPECT_EQ(GetTextWindowText(window), QStringLiteral("given text"));
  // The window shows the given text instead of the file. It is closed so that the next request
  // reads the file from disk.
  CloseTextWindows();

  // A line above 0 is shown; reload rereads a file changed on disk.
  window = qobject_cast<cTextWindow*>(OpenFileWindow(panel, file, 0, false, nullptr, 150));
  ASSERT_TRUE(window);
  window->resize(400, 300);
  window->show();
  QApplication::processEvents();
  const QTextCursor top = window->GetEditor()->cursorForPosition(QPoint(2, 2));
  EXPECT_GE(top.blockNumber() + 1, 140) << "line 150 is in view";
  EXPECT_LE(top.blockNumber() + 1, 150);
  const QDateTime before = QFileInfo(file).lastModified();
  ASSERT_TRUE(WriteFileBytes(file, "rewritten\n"));
  {
    QFile stamped(file);
    ASSERT_TRUE(stamped.open(QIODevice::Append));
    // Writing again so soon may leave the file time the same, so it is moved 10 seconds ahead to
    // make the change on disk plain.
    ASSERT_TRUE(stamped.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime));
  }
  // A request without fwReload keeps the old text even though the file is newer; the flag then
  // brings in the new one, in the same window.
  EXPECT_EQ(OpenFileWindow(panel, file), window);
  EXPECT_TRUE(GetTextWindowText(window).startsWith(QStringLiteral("line 1\n"))) << "no reload asked for";
  EXPECT_EQ(OpenFileWindow(panel, file, fwReload), window);
  EXPECT_EQ(GetTextWindowText(window), QStringLiteral("rewritten\n"));
}

// The report is found by its name, the full file name with ".rpt" added: notes.txt.rpt for
// notes.txt.
TEST_F(PanelOpening, OpeningAFileBringsBackItsReport)
{
  const QString file = Path(QStringLiteral("notes.txt"));
  ASSERT_TRUE(WriteFileBytes(file, "notes\n"));
  ASSERT_TRUE(WriteFileBytes(file + QStringLiteral(".rpt"), "report\n"));
  QWidget* report = OpenFileWindow(panel, file + QStringLiteral(".rpt"));
  ASSERT_TRUE(report);
  report->showMinimized();
  QApplication::processEvents();
  // Without this, the last check would pass for a window that had never been minimized.
  ASSERT_TRUE(report->isMinimized());
  QWidget* text = OpenFileWindow(panel, file);
  ASSERT_TRUE(text);
  EXPECT_NE(text, report);
  EXPECT_FALSE(report->isMinimized()) << "the report came to the front";
}

}  // namespace

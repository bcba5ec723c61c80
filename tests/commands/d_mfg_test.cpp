// MANUFACTURING on the CAM demonstration board: the fly-out, the save prompts, the
// stackups one-click export supports, and the archive it writes, listed by unzip and
// its Gerber and drill files read back by gerbv. The file browser is a stand-in on
// PATH that notes how it was called.
#include "analytics_recorder.h"
#include "../application/window_cleanup.h"
#include "../output/gerbv_runner.h"
#include "application/kelvoapp.h"
#include "application/kelvoapp_private.h"
#include "cam_ui/camexporterinterface.h"
#include "directories.h"
#include "UI/ControlPanel/u_panel.h"
#include "commands/d_mfg.h"
#include "command_window.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "cam_ui/mfgflyout.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "output/jsonloader.h"
#include "process_runner.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "seeded_board.h"
#include "cam_ui/oneclickmfgoverview.h"
#include "webapi/googleanalytics.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace MfgTest {

// Joins the compile-time KELVO_TEST_DATA_DIR, a folder and a file name: Fixture("output/data",
// "cam-demo.brd") gives KELVO_TEST_DATA_DIR/output/data/cam-demo.brd. The macro has to be a string
// literal, because "/" is pasted onto it by the preprocessor's literal joining.
QString Fixture(const char* folder, const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name);
}

// Compared as a whole with the recorded message, so markup and spacing count. MANUFACTURING CAM
// asks with other words, which its own test at the end spells out.
const char* const ChangedPrompt =
  "<p>Your design has changed and must be saved to generate CAM data.</p> Save your design now?";

// Gives a test its own folder with copies of the demonstration board and schematic, so it may
// change, break or remove them without touching the test data. GoogleTest builds a new object for
// each test, so folder, recorded requests and archive answer start afresh.
class ManufacturingCommand : public ::testing::Test
{
protected:
  // Runs after the members are built, so TMPDIR, PATH and Project.Dir already point into the
  // folder here. What is still missing is the content: the two directories, the board, its
  // schematic and the two scripts.
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(WriteFileBytes(Path("board.brd"), ReadFileBytes(Fixture("output/data", "cam-demo.brd"))));
    // The bill of materials is made from the schematic beside the board.
    ASSERT_TRUE(WriteFileBytes(Path("board.sch"), ReadFileBytes(Fixture("output/data", "cam-demo.sch"))));
    // The file browser: both ways of reaching it only note their arguments.
    for (const char* tool : {"dbus-send", "xdg-open"}) {
      const QString script = Path("bin") + QLatin1Char('/') + QLatin1String(tool);
      // The script appends its arguments to browser.txt with ">>", so a second call does not wipe
      // out the first, and exits with 0 so that the caller sees a success.
      ASSERT_TRUE(WriteFileBytes(script, QByteArray("#!/bin/sh\necho \"$@\" >> ") + Path("browser.txt").toLocal8Bit() +
                                           "\nexit 0\n"));
      // Without the execute bit the shell scripts would be passed over in the PATH search.
      QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Notes a request for a file name as "title|filters|preset name" and answers without showing a
    // dialog. An empty archiveAnswer gives an empty list, which stands for a cancelled dialog.
    previousHook = SetFileDialogContextHook([this](const FileDialogContext& context) {
      requests << context.title + QLatin1Char('|') + context.filters + QLatin1Char('|') + context.fileName;
      return archiveAnswer.isEmpty() ? QStringList() : QStringList{archiveAnswer};
    });
  }
  // The hook goes first because its lambda holds this fixture's address and must not outlive it.
  // The analytics recorder is shared between tests, so it is switched off and its pending hits are
  // taken out before the next test looks at them.
  void TearDown() override
  {
    SetFileDialogContextHook(previousHook);
    AnalyticsRecorder().SetEnabled(false);
    AnalyticsRecorder().TakePendingHits();
    CloseEditorWindowsAndPanel();
  }
  // The path is cleaned because the tests compare it as text with what the program reports, for
  // example the CAM window's board file.
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  // Opens the folder's board, on request with another layer setup written into the file first. The
  // replacement looks for the text value="(1*16)", so it works on a fresh copy of the board and
  // changes nothing on one that already has another setup.
  cEditorWindow* OpenBoard(const QByteArray& layerSetup = QByteArray())
  {
    if (!layerSetup.isEmpty()) {
      QByteArray text = ReadFileBytes(Path("board.brd"));
      text.replace("value=\"(1*16)\"", "value=\"" + layerSetup + "\"");
      EXPECT_TRUE(WriteFileBytes(Path("board.brd"), text));
    }
    cEditorWindow* window = OpenFileEditorWindow(Path("board.brd"));
    // Messages from opening the file are dropped, so that they are not taken for the command's
    // own.
    answers.Clear();
    return window;
  }
  // Forgets earlier messages and file requests before typing, so the checks that follow see the
  // effect of this one line. Tests queue an answer with answers.Answer() before calling this and
  // count on it still being there after the Clear().
  void Type(cEditorWindow* window, const char* line)
  {
    answers.Clear();
    requests.clear();
    TypeCommandLine(window, QLatin1String(line));
  }
  // Lists what is left in the directory TMPDIR names, hidden entries included, so a forgotten dot
  // file is noticed as well. An empty list means the export cleaned up after itself.
  QStringList TemporaryLeft() const
  {
    return QDir(Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  FileDialogContextHandler contexts;
  // Has to stand before project, temporary and path: members are initialised in the order of their
  // declaration, and those three read this folder's path.
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cScopedEnvironment temporary{"TMPDIR", QDir::cleanPath(folder.filePath(QStringLiteral("tmp")))};
  // The folder's bin comes first, so dbus-send and xdg-open are found there, while sh tools such
  // as unzip and gerbv still come from the system directories.
  cScopedEnvironment path{"PATH", folder.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin")};
  cMessageAnswers answers;
  QStringList requests;
  // The file name the dialog hook hands back. Left empty, the export behaves as if the user had
  // cancelled the question for the archive.
  QString archiveAnswer;
  cFileDialogContextHook previousHook;
};

}  // namespace MfgTest

using MfgTest::ManufacturingCommand;

TEST_F(ManufacturingCommand, OnlyTheBoardEditorHasIt)
{
  ASSERT_TRUE(WriteFileBytes(Path("design.sch"), ReadFileBytes(MfgTest::Fixture("model/data", "design.sch"))));
  cEditorWindow* schematic = OpenFileEditorWindow(Path("design.sch"));
  ASSERT_NE(schematic, nullptr);
  Type(schematic, "MANUFACTURING EXPORT");
  EXPECT_EQ(answers.Texts(), QStringList{"The Manufacturing command can only be used in the board editor!"});
  // After the refusal no command stays active, so the next line typed in the schematic starts
  // clean.
  EXPECT_EQ(schematic->GetCurrentCommand(), nullptr);
}

TEST_F(ManufacturingCommand, AnyOtherWordOpensTheFlyOut)
{
  // The fly-out's state is kept in this setting, so the test begins from "hidden" whatever an
  // earlier run left there.
  cScopedSetting shown(QStringLiteral("Mfg.ShowFlyOut"), QStringLiteral("0"));
  cEditorWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  // Alone it waits for a word or a ";".
  Type(board, "MANUFACTURING");
  EXPECT_NE(board->GetCurrentCommand(), nullptr);
  // The fly-out object is there before it is first shown, so what the test follows is its
  // visibility and not its existence.
  ASSERT_NE(board->GetManufacturingFlyOut(), nullptr);
  EXPECT_FALSE(board->GetManufacturingFlyOut()->isVisible());
  Type(board, ";");
  EXPECT_EQ(board->GetCurrentCommand(), nullptr);
  // Polls while handling events, because the fly-out need not have changed its visibility yet when
  // the typed line returns.
  EXPECT_TRUE(ProcessEventsUntil([board]() { return board->GetManufacturingFlyOut()->isVisible(); }));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Mfg.ShowFlyOut")), QStringLiteral("1"));
  Type(board, "MANUFACTURING;");
  EXPECT_TRUE(ProcessEventsUntil([board]() { return !board->GetManufacturingFlyOut()->isVisible(); }))
    << "again: the button's second click";
  // Sets the state explicitly, so that the unknown word XYZ is seen to open the fly-out from
  // hidden, just as the bare command did.
  KelvoRc.Set(QStringLiteral("Mfg.ShowFlyOut"), QStringLiteral("0"));
  Type(board, "MANUFACTURING XYZ");
  EXPECT_EQ(board->GetCurrentCommand(), nullptr);
  EXPECT_TRUE(ProcessEventsUntil([board]() { return board->GetManufacturingFlyOut()->isVisible(); }));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Mfg.ShowFlyOut")), QStringLiteral("1"));
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(ManufacturingCommand, StackupsChooseTheTemplateOrTheCamProcessor)
{
  // A null label marks a stackup without a template, for which the CAM processor is expected in
  // place of the overview dialog.
  const struct {
    const char* setup;
    const char* label;
  } cases[] = {
      {"(1*16)", "These outputs will be generated based on template_2_layer.cam."},
      {"(1*2*15*16)", "These outputs will be generated based on template_4_layer.cam."},
      {"(1*2*16)", nullptr},
  };
  for (const auto& c : cases) {
    CloseEditorWindowsAndPanel();
    // Every pass needs the original file back. After the second pass it holds (1*2*15*16),
    // OpenBoard would find no (1*16) to replace, and the third case would silently run on four
    // layers. The windows are closed first so that no editor holds the file meanwhile.
    ASSERT_TRUE(WriteFileBytes(Path("board.brd"), ReadFileBytes(MfgTest::Fixture("output/data", "cam-demo.brd"))));
    cEditorWindow* board = OpenBoard(c.setup);
    ASSERT_NE(board, nullptr) << c.setup;
    cModalDriver driver;
    QString label;
    QStringList listed;
    // The dialog is modal, so Type() does not return until this handler has closed it. Label and
    // list are copied here because the dialog may be gone afterwards. It is rejected even if it is
    // of another class, since the test would otherwise hang in it.
    driver.Queue([&](QWidget* dialog) {
      auto* overview = qobject_cast<OneClickMfgOverview*>(dialog);
      if (overview) {
        label = overview->GetTemplateLabel()->text();
        for (int row = 0; row < overview->GetFileList()->count(); ++row)
          listed << overview->GetFileList()->item(row)->text();
      }
      static_cast<QDialog*>(dialog)->reject();
    });
    Type(board, "MANUFACTURING EXPORT");
    if (c.label) {
      EXPECT_EQ(label, QLatin1String(c.label)) << c.setup;
      EXPECT_FALSE(listed.isEmpty()) << c.setup;
      // The names are places inside the archive, so an absolute one would give away the temporary
      // folder.
      for (const QString& file : listed)
        EXPECT_FALSE(QFileInfo(file).isAbsolute()) << file.toStdString();
      EXPECT_TRUE(answers.Texts().isEmpty()) << c.setup;
      EXPECT_EQ(cControlPanel::GetCamWindow(), nullptr);
    } else {
      // The queued handler was not called: an unsupported stackup leads to a message and the CAM
      // window, with no overview in between.
      EXPECT_EQ(driver.Handled(), 0) << c.setup;
      EXPECT_EQ(answers.Texts(), QStringList{"This stackup is not supported by one-click CAM export."});
      ASSERT_NE(cControlPanel::GetCamWindow(), nullptr);
      EXPECT_EQ(cControlPanel::GetCamWindow()->GetBoardFile(), Path("board.brd"));
      // Removes the window so that the checks for a null CAM window do not find this one.
      delete cControlPanel::GetCamWindow();
    }
    // Cancelled: no archive asked for, nothing left in the temporary folder.
    EXPECT_TRUE(requests.isEmpty()) << c.setup;
    EXPECT_TRUE(TemporaryLeft().isEmpty()) << c.setup;
  }
}

TEST_F(ManufacturingCommand, ChangedAndNewBoardsAreSavedFirst)
{
  cEditorWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  // Adds one hole, enough to make the drawing differ from its file and bring up the save prompt.
  Type(board, "GRID MM; HOLE 1 (10 10);");
  ASSERT_TRUE(HasUnsavedChanges(board->GetDrawing()));
  // The file as it is on disk, not the drawing in memory: Cancel has to leave these bytes alone,
  // Yes has to change them.
  const QByteArray before = ReadFileBytes(Path("board.brd"));
  cModalDriver driver;
  answers.Answer(mbCancel);
  Type(board, "MANUFACTURING EXPORT");
  EXPECT_EQ(answers.Texts(), QStringList{MfgTest::ChangedPrompt});
  // Nothing is queued in the driver at this point, so a dialog that came up in spite of the Cancel
  // would show in this count.
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_EQ(ReadFileBytes(Path("board.brd")), before);

  answers.Answer(mbYes);
  // The overview is rejected, which shows that the save happens before the dialog and stays even
  // when the export itself is called off.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  Type(board, "MANUFACTURING EXPORT");
  EXPECT_EQ(answers.Texts(), QStringList{MfgTest::ChangedPrompt});
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_NE(ReadFileBytes(Path("board.brd")), before);
  EXPECT_FALSE(HasUnsavedChanges(board->GetDrawing()));

  // A board that was never saved and holds nothing.
  CommandTest::tDrawingWindow fresh(wkBoard, "board");
  fresh.Type(QStringLiteral("MANUFACTURING EXPORT"));
  EXPECT_EQ(fresh.answers.Texts(), QStringList{"<p>Empty design.</p>"});
  // The count runs on over the driver's life, so 1 is still the dialog from the saved board above.
  // The empty design brought up none.
  EXPECT_EQ(driver.Handled(), 1);
}

TEST_F(ManufacturingCommand, TheArchiveHoldsEveryOutput)
{
  AnalyticsRecorder().SetEnabled(true);
  cEditorWindow* board = OpenBoard();
  // The control panel's start-up hits are not this command's.
  cControlPanel::Instance();
  AnalyticsRecorder().TakePendingHits();
  ASSERT_NE(board, nullptr);
  oDrawing* drawing = board->GetDrawing();
  // The proposed name is the board's path without its suffix, an underscore, today's date and
  // .zip, so board.brd becomes board_yyyy-MM-dd.zip in the same folder.
  const QString expected = Path("board") + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral(".zip");
  EXPECT_EQ(DefaultArchiveName(Path("board.brd")), expected);

  // No name for the archive: nothing written at all.
  cModalDriver driver;
  QStringList listed;
  // Used for both runs. It appends to the list, which is why the list is cleared before the second
  // run; otherwise each file would be counted twice.
  const auto accept = [&listed](QWidget* dialog) {
    if (auto* overview = qobject_cast<OneClickMfgOverview*>(dialog)) {
      for (int row = 0; row < overview->GetFileList()->count(); ++row)
        listed << overview->GetFileList()->item(row)->text();
      SaveScreenshot(dialog, QStringLiteral("one_click_overview"));
    }
    static_cast<QDialog*>(dialog)->accept();
  };
  driver.Queue(accept);
  Type(board, "MANUFACTURING EXPORT");
  // Exactly one question is asked, with the default archive name filled in. The hook answers it
  // with an empty list, as archiveAnswer is not set yet.
  EXPECT_EQ(requests, QStringList{"Create ZIP CAM archive|ZIP archive (*.zip)|" + expected});
  EXPECT_FALSE(QFile::exists(expected));
  EXPECT_TRUE(TemporaryLeft().isEmpty());
  // An export called off at the file name is not reported as processed.
  EXPECT_TRUE(AnalyticsRecorder().PendingHits().isEmpty());

  listed.clear();
  archiveAnswer = expected;
  driver.Queue(accept);
  Type(board, "MANUFACTURING EXPORT");
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  ASSERT_TRUE(QFile::exists(expected));
  EXPECT_TRUE(TemporaryLeft().isEmpty());
  ASSERT_FALSE(listed.isEmpty());
  // The event carries the number of files as its value, so it has to agree with the list the
  // overview showed: twelve files listed would give ev=12.
  EXPECT_EQ(AnalyticsRecorder().PendingHits(),
            QStringList{QStringLiteral("t=event&ec=cam&ea=processed&el=PCB_ZIP&ev=%1").arg(listed.size())});
  // The file browser was asked to show the archive.
  ASSERT_TRUE(ProcessEventsUntil([&] { return QFile::exists(Path("browser.txt")); }));
  // Looks for the file name alone, because the two tools need not be given the path in the same
  // form.
  EXPECT_TRUE(QString::fromLocal8Bit(ReadFileBytes(Path("browser.txt"))).contains(QFileInfo(expected).fileName()));
  // The editor's board is the one it was.
  EXPECT_EQ(board->GetDrawing(), drawing);
  EXPECT_FALSE(HasUnsavedChanges(drawing));

  const cProcessResult list = RunProcess(QStringLiteral("unzip"), {QStringLiteral("-l"), expected});
  ASSERT_EQ(list.exitCode, 0) << list.standardError.toStdString();
  const QString contents = QString::fromLocal8Bit(list.standardOutput);
  // Goes one way, from the list to the archive. That the archive holds nothing else is checked by
  // the next test.
  for (const QString& file : listed)
    EXPECT_TRUE(contents.contains(file)) << file.toStdString() << "\n" << contents.toStdString();
  const QString unpacked = Path("unpacked");
  ASSERT_EQ(RunProcess(QStringLiteral("unzip"), {QStringLiteral("-q"), expected, QStringLiteral("-d"), unpacked}).exitCode, 0);
  int gerbers = 0;
  int drills = 0;
  for (const QString& file : listed) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Picks the Gerber and drill outputs by suffix; other outputs, such as a bill of materials,
    // are nothing gerbv could read.
    if (suffix != QLatin1String("gbr") && suffix != QLatin1String("xln") && suffix != QLatin1String("drl"))
      continue;
    QString messages;
    const std::vector<output_test::tGerbvFlash> flashes =
      output_test::ReadGerbvFlashes(QStringLiteral("gerbv"), unpacked + QLatin1Char('/') + file, &messages);
    // Reading leaves a second file with .round.gbr added to the name. If it is missing, size()
    // gives 0, so this catches a file gerbv could not write out again.
    EXPECT_TRUE(QFileInfo(unpacked + QLatin1Char('/') + file + QStringLiteral(".round.gbr")).size() > 0)
        << file.toStdString() << "\n" << messages.toStdString();
    // Without its first letter the word matches both "Error" and "error".
    EXPECT_FALSE(messages.contains(QStringLiteral("rror"))) << file.toStdString() << "\n" << messages.toStdString();
    if (suffix == QLatin1String("gbr"))
      ++gerbers;
    else {
      ++drills;
      // A drill file without a single flash has lost its holes. A Gerber file may do without
      // flashes, as one made of lines alone does.
      EXPECT_FALSE(flashes.empty()) << file.toStdString();
    }
  }
  EXPECT_GT(gerbers, 3);
  EXPECT_GT(drills, 0);
}

// The list shows what the run wrote, and the archive holds exactly that: a board
// without its schematic gets no bill of materials, so none is listed. With the
// schematic it is.
TEST_F(ManufacturingCommand, TheListAndTheArchiveHoldWhatTheRunWrote)
{
  // The pass without the schematic comes first, since SetUp has put one there to remove. The
  // second pass writes it back.
  for (const bool schematic : {false, true}) {
    SCOPED_TRACE(schematic ? "with its schematic" : "without a schematic");
    if (!schematic)
      ASSERT_TRUE(QFile::remove(Path("board.sch")));
    else
      ASSERT_TRUE(WriteFileBytes(Path("board.sch"), ReadFileBytes(MfgTest::Fixture("output/data", "cam-demo.sch"))));
    cEditorWindow* board = OpenBoard();
    ASSERT_NE(board, nullptr);
    // Each pass has its own archive name, so the second cannot pass on the file the first one
    // left.
    const QString archive = Path(schematic ? "with.zip" : "without.zip");
    archiveAnswer = archive;
    cModalDriver driver;
    QStringList listed;
    driver.Queue([&listed](QWidget* dialog) {
      if (auto* overview = qobject_cast<OneClickMfgOverview*>(dialog))
        for (int row = 0; row < overview->GetFileList()->count(); ++row)
          listed << overview->GetFileList()->item(row)->text();
      static_cast<QDialog*>(dialog)->accept();
    });
    Type(board, "MANUFACTURING EXPORT");
    ASSERT_TRUE(QFile::exists(archive)) << answers.Texts().join('\n').toStdString();
    bool bom = false;
    // Whatever lies in CAMOutputs/Assembly/ and does not begin with PnP_ counts as the bill of
    // materials. A file PnP_x.txt there leaves the flag alone, while x.txt sets it.
    for (const QString& file : listed)
      bom = bom || (file.startsWith(QLatin1String("CAMOutputs/Assembly/")) && !QFileInfo(file).fileName().startsWith(QLatin1String("PnP_")));
    EXPECT_EQ(bom, schematic) << listed.join(' ').toStdString();
    // With -Z1 unzip prints bare entry names, one to a line, with no header or totals, so the
    // output can be compared for equality and not just searched.
    const cProcessResult names = RunProcess(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    ASSERT_EQ(names.exitCode, 0) << names.standardError.toStdString();
    QStringList entries = QString::fromLocal8Bit(names.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.sort();
    QStringList sorted = listed;
    // Both sides are sorted because the order of entries in the archive is of no interest.
    sorted.sort();
    EXPECT_EQ(entries, sorted);
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(ManufacturingCommand, ABoardFileThatIsGoneWritesNothing)
{
  cEditorWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  // The board is removed after it was opened, so the editor still has an unchanged drawing but
  // there is no file behind it.
  ASSERT_TRUE(QFile::remove(Path("board.brd")));
  cModalDriver driver;
  Type(board, "MANUFACTURING EXPORT");
  // One message, whatever its wording, and after it no overview, no question for a name and no
  // temporary files.
  EXPECT_EQ(answers.Texts().size(), 1) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_TRUE(requests.isEmpty());
  EXPECT_TRUE(TemporaryLeft().isEmpty());
}

// GoogleTest skips names with DISABLED_ unless told to run them. This one measures time and prints
// it; it sets no limit, so slowness does not make it fail.
TEST_F(ManufacturingCommand, DISABLED_OneClickExportOfALargeBoard)
{
  ASSERT_TRUE(WriteFileBytes(Path("board.brd"), MakeSeededBoardText(40, 2000, 4).toUtf8()));
  cEditorWindow* board = OpenFileEditorWindow(Path("board.brd"));
  ASSERT_NE(board, nullptr);
  archiveAnswer = Path("large.zip");
  cModalDriver driver(600000);
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  QElapsedTimer clock;
  clock.start();
  Type(board, "MANUFACTURING EXPORT");
  const qint64 oneClick = clock.elapsed();
  ASSERT_TRUE(QFile::exists(Path("large.zip")));
  // The same template run on the same saved board, straight into a folder.
  clock.restart();
  QFile job(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  cJsonLoader loader;
  ASSERT_TRUE(loader.LoadFile(job));
  // The caller owns the drawing that is opened here, apart from the editor's own, and unique_ptr
  // deletes it at the end of the test.
  const std::unique_ptr<oDrawing> loaded(Application::OpenDrawingFile(Path("board.brd"), 1, 1));
  ASSERT_NE(loaded, nullptr);
  const QString direct = Path("direct");
  ASSERT_TRUE(QDir().mkpath(direct));
  QStringList errors;
  Application::RunCamJob(loader.GetRootObject(), loaded.get(), direct, errors);
  std::printf("one-click export: %lld ms; job run directly: %lld ms\n", static_cast<long long>(oneClick),
              static_cast<long long>(clock.elapsed()));
}

TEST_F(ManufacturingCommand, CamOpensTheProcessorOnTheSavedBoard)
{
  cEditorWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  // Clears away a window left from before, so the one found below was opened by this command.
  // Deleting a null pointer does nothing.
  delete cControlPanel::GetCamWindow();
  Type(board, "MANUFACTURING CAM");
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  ASSERT_NE(cControlPanel::GetCamWindow(), nullptr);
  EXPECT_EQ(cControlPanel::GetCamWindow()->GetBoardFile(), Path("board.brd"));
  EXPECT_EQ(cControlPanel::GetCamWindow()->windowTitle(), QStringLiteral("CAM Processor"));
  // Started from the editor, on the drawing's name, with the job of the CAM folders; it
  // goes with the editor.
  EXPECT_EQ(cControlPanel::GetCamWindow()->GetRecord().flags, 0x100);
  EXPECT_EQ(cControlPanel::GetCamWindow()->GetRecord().name, board->GetDrawing()->GetName());
  EXPECT_EQ(cControlPanel::GetCamWindow()->GetCamFolderText(), GetCamDirectories());
  // The editor is the Qt parent, so deleting it deletes the CAM window too, yet the window is a
  // top-level one and not embedded in the editor.
  EXPECT_EQ(cControlPanel::GetCamWindow()->parent(), board);
  EXPECT_TRUE(cControlPanel::GetCamWindow()->isWindow());
  delete cControlPanel::GetCamWindow();

  // A changed board: Cancel opens nothing, No opens it on the file as it was saved.
  const char* const changed =
    "<p>Your design has changed. Save your design now?</p>The CAM output will be based on the saved version.";
  Type(board, "GRID MM; HOLE 1 (10 10);");
  const QByteArray before = ReadFileBytes(Path("board.brd"));
  answers.Answer(mbCancel);
  Type(board, "MANUFACTURING CAM");
  EXPECT_EQ(answers.Texts(), QStringList{changed});
  EXPECT_EQ(cControlPanel::GetCamWindow(), nullptr);
  answers.Answer(mbNo);
  Type(board, "MANUFACTURING CAM");
  EXPECT_EQ(answers.Texts(), QStringList{changed});
  ASSERT_NE(cControlPanel::GetCamWindow(), nullptr);
  // After No the window is open and the file still lacks the new hole.
  EXPECT_EQ(ReadFileBytes(Path("board.brd")), before);
  // Opening it again replaces the window.
  QPointer<CAMExportWidget> first = cControlPanel::GetCamWindow();
  answers.Answer(mbYes);
  Type(board, "MANUFACTURING CAM");
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(cControlPanel::GetCamWindow(), nullptr);
  // Yes writes the hole to the file before the processor opens on it.
  EXPECT_NE(ReadFileBytes(Path("board.brd")), before);
  delete cControlPanel::GetCamWindow();
}

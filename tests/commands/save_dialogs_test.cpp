// Every save dialog of the program, whichever window opens it: a name chosen there
// that names an existing file is asked about before anything replaces the file, and No
// keeps the file as it was (the dialog opens again, and Cancel there ends the save).
#include "../application/window_cleanup.h"
#include "autorouter/d_autodialogs.h"
#include "cam_ui/camexporterinterface.h"
#include "cam_ui/mfgflyout.h"
#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "dialogs/u_text.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "output/menuplot.h"
#include "scoped_setting.h"

#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SaveDialogsTest {

// Builds the path by pasting KELVO_TEST_DATA_DIR to "/" at compile time, so the macro has to be a
// string literal. Fixture("output/data", "cam-demo.brd") gives that folder, then
// /output/data/cam-demo.brd.
QString Fixture(const char* folder, const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name);
}

// Goes into the existing file whatever its extension. The tests compare the bytes afterwards, so
// any write to the file shows.
const QByteArray OldContents = "the old contents\n";

// The first file dialog answers the existing file, every later one Cancel. The overwrite
// question is answered No, every other question with the first button it offers.
class tAnswers {
public:
  // Installs both hooks for the lifetime of the object. The lambdas keep a pointer to it, so it
  // has to stay at one address until the destructor puts the previous hooks back.
  explicit tAnswers(const QString& existing) : existing(existing)
  {
    previousDialog = SetFileDialogContextHook([this](const FileDialogContext& context) {
      dialogs << context.title;
      // The title is appended first, so size 1 means the first dialog. An empty list stands for
      // Cancel, which keeps a save that asks again after No from looping on the same file.
      return dialogs.size() == 1 ? QStringList{this->existing} : QStringList();
    });
    previousMessage = SetMessageHook([this](int flags, const QString& text) {
      messages << text;
      // The overwrite question is known only by these two pieces of its text. If the program words
      // it differently, it falls through to the button loop below and is no longer counted in
      // questions.
      if (text.contains(QLatin1String("already exist")) && text.contains(QLatin1String("Overwrite?"))) {
        questions << text;
        return int(mbNo);
      }
      // The order of this list decides, not the order of the bits: a message that offers mbYes and
      // mbNo is answered mbYes. One with none of these buttons gets 0.
      for (int button : {mbOk, mbYes, mbYesToAll, mbNo, mbCancel})
        if (flags & button)
          return button;
      return 0;
    });
  }
  ~tAnswers()
  {
    SetFileDialogContextHook(previousDialog);
    SetMessageHook(previousMessage);
  }
  // A copy would restore the hooks a second time, and the installed lambdas would still point at
  // the first object.
  tAnswers(const tAnswers&) = delete;
  tAnswers& operator=(const tAnswers&) = delete;

  QString existing;
  QStringList dialogs;
  QStringList questions;
  QStringList messages;

private:
  cFileDialogContextHook previousDialog;
  cMessageHook previousMessage;
};

// The CAM demonstration board and its schematic in a folder of the test's own, which is
// also the projects folder.
class SaveDialogs : public ::testing::Test {
public:
  void SetUp() override
  {
    // Starts without editor windows, so that Board() opens its own on the copy in this test's
    // folder.
    CloseEditorWindowsAndPanel();
    // A failed ASSERT here makes gtest skip the test body, so no save runs without its folder or
    // its board.
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFileBytes(Path("board.brd"), ReadFileBytes(Fixture("output/data", "cam-demo.brd"))));
    ASSERT_TRUE(WriteFileBytes(Path("board.sch"), ReadFileBytes(Fixture("output/data", "cam-demo.sch"))));
  }
  void TearDown() override
  {
    // These two windows belong to the fixture and go before the editor windows are closed. All of
    // it happens while the folder still exists, since members are destroyed only after TearDown.
    camWindow.reset();
    textWindow.reset();
    CloseEditorWindowsAndPanel();
    EXPECT_EQ(driver.TimedOut(), 0);
  }
  // The cleaned path is what the overwrite question is searched for, so a doubled separator or a
  // dot in it would make that comparison fail.
  QString Path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
  // Opens the board on the first call and returns the same window afterwards. The fixture does not
  // delete it; TearDown closes it with the other editor windows.
  cEditorWindow* Board()
  {
    if (!board)
      board = OpenFileEditorWindow(Path(QStringLiteral("board.brd")));
    return board;
  }
  cCamExporterInterface* Cam()
  {
    if (!camWindow) {
      camWindow = std::make_unique<cCamExporterInterface>(tCamJobRecord());
      // The unique_ptr owns the window. With the attribute set, closing the window would delete it
      // as well and the pointer would be left dangling.
      camWindow->setAttribute(Qt::WA_DeleteOnClose, false);
      camWindow->LoadBoardFile(Path(QStringLiteral("board.brd")));
    }
    return camWindow.get();
  }
  // Runs the command line in the board's window.
  void Type(const QString& line) { TypeCommandLine(Board(), line); }
  // The same with the next modal dialog (the one-click export's list of files) accepted.
  void TypeAccepting(const QString& line)
  {
    // Has to be queued before the line is typed, because the modal dialog runs its own event loop
    // and Type does not return until it is closed.
    driver.Queue([](QWidget* dialog) {
      if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->accept();
    });
    Type(line);
    EXPECT_EQ(driver.Handled(), 1);
  }

  FileDialogContextHandler contexts;
  QTemporaryDir folder;
  // Members are built in the order they are declared, so folder must stand above this line. On the
  // way out the setting is restored before the folder is removed.
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cModalDriver driver;
  cEditorWindow* board = nullptr;
  std::unique_ptr<cCamExporterInterface> camWindow;
  std::unique_ptr<cTextWindow> textWindow;
};

struct tCaller {
  const char* name;
  // The extension of the existing file the dialog answers.
  const char* extension;
  // Receives the fixture rather than capturing it, so that the table can use its windows. Checks
  // inside it cover what the caller itself reports after Cancel, such as false or an empty name.
  std::function<void(SaveDialogs&)> save;
};

}  // namespace SaveDialogsTest

using SaveDialogsTest::SaveDialogs;

TEST_F(SaveDialogs, AnExistingFileIsAskedAboutAndNoKeepsIt)
{
  using SaveDialogsTest::tCaller;
  const tCaller callers[] = {
      {"CAM window: Save Job File As", "cam", [](SaveDialogs& t) { t.Cam()->OnRequestSaveToFile(t.Cam()->GetCamJob()); }},
      {"CAM window: Create ZIP archive", "zip",
       [](SaveDialogs& t) {
         // Cancel in the second dialog must leave no location behind, which the next line checks.
         t.Cam()->OnRequestSelectOutputLocation(true, false);
         EXPECT_TRUE(t.Cam()->GetOutputLocation().isEmpty());
       }},
      {"CAM window: Export Gerber Preview Image", "png",
       [](SaveDialogs& t) {
         // The picture is made here, so the export has something to write without a preview having
         // been drawn.
         QPixmap picture(16, 16);
         picture.fill(Qt::red);
         t.Cam()->OnExportGerberPreviewImage(picture);
       }},
      {"manufacturing fly-out: drill table as CSV", "csv",
       [](SaveDialogs& t) { t.Board()->GetManufacturingFlyOut()->ExportDrillTableCsv(false); }},
      {"manufacturing fly-out: drill table as JSON", "json",
       [](SaveDialogs& t) { t.Board()->GetManufacturingFlyOut()->ExportDrillTableJson(false); }},
      {"manufacturing fly-out: DXF", "dxf",
       [](SaveDialogs& t) { QMetaObject::invokeMethod(t.Board()->GetManufacturingFlyOut(), "ExportDxf"); }},
      {"manufacturing fly-out: board image", "png",
       [](SaveDialogs& t) { t.Board()->GetManufacturingFlyOut()->ExportImage(); }},
      {"MANUFACTURING EXPORT: the archive", "zip", [](SaveDialogs& t) { t.TypeAccepting(QStringLiteral("MANUFACTURING EXPORT;")); }},
      {"WRITE @: the board under another name", "brd", [](SaveDialogs& t) { t.Type(QStringLiteral("WRITE @;")); }},
      {"EXPORT NETLIST: chosen in the dialog", "net", [](SaveDialogs& t) { t.Type(QStringLiteral("EXPORT NETLIST *;")); }},
      {"EXPORT IMAGE: chosen in the dialog", "png", [](SaveDialogs& t) { t.Type(QStringLiteral("EXPORT IMAGE * 100;")); }},
      {"design rules dialog: Save as", "dru",
       [](SaveDialogs& t) {
         cDesignRules rules;
         cDesignRulesDialog dialog(nullptr, &rules, nullptr, false);
         dialog.Save();
       }},
      {"autorouter: control file", "ctl",
       [](SaveDialogs& t) {
         // The suggested name is the existing file too, so the question has to come even when the
         // user just confirms the suggestion.
         EXPECT_TRUE(AskArControlFile(t.Board()->GetDrawing(), true, t.Path(QStringLiteral("existing.ctl"))).isEmpty());
       }},
      {"legacy CAM processor: Save CAM Job", "cam",
       [](SaveDialogs&) {
         cMenuPlot plot(QString(), true);
         EXPECT_FALSE(plot.SaveCamAs());
       }},
      {"text editor: Save as", "scr",
       [](SaveDialogs& t) {
         // Inside the lambda a failed ASSERT leaves only the lambda. The loop then goes on and its
         // own checks for this caller fail as well.
         ASSERT_TRUE(WriteFileBytes(t.Path(QStringLiteral("mine.scr")), "grid mm;\n"));
         t.textWindow = std::make_unique<cTextWindow>(t.Path(QStringLiteral("mine.scr")), false);
         // Changes the text after loading, so the editor holds something that mine.scr does not.
         t.textWindow->GetEditor()->setPlainText(QStringLiteral("wire;"));
         EXPECT_FALSE(t.textWindow->SaveFile(tsSaveAs));
       }},
  };
  for (const tCaller& caller : callers) {
    SCOPED_TRACE(caller.name);
    const QString existing = Path(QStringLiteral("existing.") + QLatin1String(caller.extension));
    // Written before the hooks go in, so each caller meets an existing file with known bytes.
    ASSERT_TRUE(WriteFileBytes(existing, SaveDialogsTest::OldContents));
    // Lives for one pass of the loop, so the counts start at zero for each caller and the hooks
    // are restored before the next one.
    SaveDialogsTest::tAnswers answers(existing);
    caller.save(*this);
    EXPECT_GE(answers.dialogs.size(), 1);
    EXPECT_EQ(answers.questions.size(), 1) << answers.messages.join(QLatin1Char('|')).toStdString();
    // value(0) yields an empty string when no question came, so the check fails instead of reading
    // past the end. The program shows paths with the system's separators, hence the conversion.
    EXPECT_TRUE(answers.questions.value(0).contains(QDir::toNativeSeparators(existing)))
        << answers.questions.value(0).toStdString();
    // No shows the dialog again, where Cancel ends the save.
    EXPECT_EQ(answers.dialogs.size(), 2) << answers.dialogs.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ReadFileBytes(existing), SaveDialogsTest::OldContents);
    // The extensions cam, zip and png occur more than once in the table. Removing the file keeps
    // one caller's result away from the next.
    QFile::remove(existing);
  }
}

// The same question with Yes replaces the file: the question stands between the choice
// and the write, it does not stop the save.
TEST_F(SaveDialogs, YesReplacesTheFile)
{
  const QString existing = Path(QStringLiteral("existing.cam"));
  ASSERT_TRUE(WriteFileBytes(existing, SaveDialogsTest::OldContents));
  // Answers the existing file every time, unlike tAnswers. That ends because Yes lets the save go
  // through after the first dialog.
  cFileDialogContextHook previous =
      SetFileDialogContextHook([&existing](const FileDialogContext&) { return QStringList{existing}; });
  QStringList questions;
  cMessageHook previousMessage = SetMessageHook([&questions](int, const QString& text) {
    questions << text;
    return int(mbYes);
  });
  // Uses EXPECT, not ASSERT, since a return from here would leave both hooks installed with
  // references to locals that are gone.
  EXPECT_TRUE(Cam()->OnRequestSaveToFile(Cam()->GetCamJob()));
  SetMessageHook(previousMessage);
  SetFileDialogContextHook(previous);
  EXPECT_EQ(questions.size(), 1);
  EXPECT_NE(ReadFileBytes(existing), SaveDialogsTest::OldContents);
  // The new contents must be a job, not merely different bytes: a truncated, empty file would pass
  // the check above but fail this one.
  EXPECT_TRUE(ReadFileBytes(existing).trimmed().startsWith("{"));
}

// How editor windows close: the CLOSE entry with a script that came from another
// window, a typed line that still waits, the save question, a busy window, and the
// backup written between passes. Also the status line and the progress display.
#include "../application/window_cleanup.h"
#include "../commands/command_window.h"
#include "Document/DocumentManager.h"
#include "commands/scriptreader.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "model/writereq.h"
#include "UI/ControlPanel/u_panel.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CommandTest;

namespace EditorCloseTest {

// A board window on the heap, as the program makes them: it deletes itself once closed.
struct tBoardWindow {
  explicit tBoardWindow(const QString& path = QString())
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    document = manager.CreateNewDocument(manager.FindTypeById("board"));
    window = new cEditorWindow(wkBoard);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    if (!path.isEmpty())
      window->GetDrawing()->SetFilePath(path);
    UseMillimetres(window->GetDrawing());
  }
  ~tBoardWindow()
  {
    if (window) {
      window->EndCommand(true);
      delete window.data();
    }
  }
  void Modify() { TypeCommandLine(window, QStringLiteral("WIRE (0 0) (10 10);")); }
  // Lets the zero-delay close run; true when the window went.
  bool Gone()
  {
    return ProcessEventsUntil([this] { return window.isNull(); }, 500);
  }

  ManagedRef document;
  QPointer<cEditorWindow> window;
};

QString WriteScript(const QTemporaryDir& dir, const char* text)
{
  const QString path = dir.filePath(QStringLiteral("run.scr"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(text);
  return path;
}

TEST(EditorClose, AWindowAScriptOpenedHandsTheRestBackAndGoes)
{
  QTemporaryDir dir;
  cMessageAnswers answers;
  tBoardWindow home;
  tBoardWindow second;
  ASSERT_FALSE(HasUnsavedChanges(home.window->GetDrawing()));
  // The script was started in the home window, which read its first line.
  auto* reader = new cScriptReader(WriteScript(dir, "EDIT x.brd;\nWIRE (0 0) (10 10);\n"), home.window->GetDrawing());
  ASSERT_EQ(reader->ReadCommand(home.window->GetSerialNumber()), QStringLiteral("EDIT x.brd;"));
  QueueCommand(second.window->GetQueue(), new cEvent(evClose), false);
  QueueCommand(second.window->GetQueue(), new cEvent(reader), false);
  second.window->ProcessEvents();
  EXPECT_FALSE(second.window->isVisible());
  EXPECT_FALSE(cBaseWindow::GetWindowList().contains(second.window.data()));
  EXPECT_TRUE(second.Gone());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !IsScriptRunning(); }, 2000));
  EXPECT_TRUE(HasUnsavedChanges(home.window->GetDrawing())) << "the wire of the script's rest";
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST(EditorClose, CloseEntriesAskWhatTheWindowNeeds)
{
  struct tCase {
    const char* name;
    bool modified;
    bool typedRest;
    int answer;
    bool closes;
    const char* message;
  };
  const tCase cases[] = {
    {"unmodified", false, false, 0, true, nullptr},
    {"the rest of a typed line waits", false, true, 0, false, "Can't close window while command is running!"},
    {"modified, No", true, false, mbNo, true, "not saved!"},
    {"modified, Cancel", true, false, mbCancel, false, "not saved!"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    cMessageAnswers answers;
    tBoardWindow board(dir.filePath(QStringLiteral("x.brd")));
    if (c.modified)
      board.Modify();
    answers.Clear();
    if (c.answer)
      answers.Answer(c.answer);
    QueueCommand(board.window->GetQueue(), new cEvent(evClose), false);
    if (c.typedRest)
      QueueCommand(board.window->GetQueue(), new cEvent(evCommandText, QStringLiteral("WINDOW FIT")), false);
    board.window->ProcessEvents();
    EXPECT_EQ(board.Gone(), c.closes);
    if (c.message) {
      ASSERT_EQ(answers.Messages().size(), 1);
      EXPECT_TRUE(answers.Messages()[0].text.contains(QLatin1String(c.message)))
        << answers.Messages()[0].text.toStdString();
    } else {
      EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
    }
    if (board.window) {
      EXPECT_FALSE(board.window->IsClosing());
    }
  }
}

// The close a CLOSE entry asks for runs from the event loop. Until then the window is
// not idle: a run of the command line that checks for its end in between (a busy
// machine lets the check come first) would otherwise end with the window still open and
// name its drawing as not saved.
TEST(EditorClose, AWindowWhoseCloseWaitsIsNotIdle)
{
  for (const bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "modified, No" : "unmodified");
    QTemporaryDir dir;
    cMessageAnswers answers;
    tBoardWindow board(dir.filePath(QStringLiteral("x.brd")));
    if (modified)
      board.Modify();
    answers.Clear();
    if (modified)
      answers.Answer(mbNo);
    ASSERT_TRUE(ProcessEventsUntil([&] { return board.window->IsQueueIdle(); }, 5000));
    QueueCommand(board.window->GetQueue(), new cEvent(evClose), false);
    board.window->ProcessEvents();
    ASSERT_FALSE(board.window.isNull());
    EXPECT_FALSE(board.window->IsQueueIdle()) << "the close waits in the event loop";
    EXPECT_TRUE(board.Gone());
  }
}

TEST(EditorClose, QuittingWithConfirmYesAnswersTheOtherWindowsQuestions)
{
  struct tCase {
    const char* line;
    bool asked;  // the save question of the modified window was shown
  } cases[] = {
    {"SET CONFIRM YES; QUIT", false},
    // Without the setting the question comes; No lets the program end unsaved.
    {"QUIT", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modified.brd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = ReadFileBytes(path);
    cMessageAnswers answers;
    // A save writes through the file dialog's contexts, as in the program.
    FileDialogContextHandler contexts;
    cControlPanel::Instance();
    tBoardWindow quitting;
    QPointer<cEditorWindow> modified = new cEditorWindow(wkBoard);
    modified->SetDocument(cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0));
    ClearCommandQueue(modified->GetQueue());
    TypeCommandLine(modified, QStringLiteral("WIRE (0 0) (10 10);"));
    ASSERT_TRUE(HasUnsavedChanges(modified->GetDrawing()));
    answers.Clear();
    answers.Answer(mbNo);
    TypeCommandLine(quitting.window, QLatin1String(c.line));
    EXPECT_TRUE(ProcessEventsUntil([&] { return modified.isNull(); }, 2000));
    EXPECT_EQ(answers.Contains(QStringLiteral("not saved!")), c.asked) << answers.Texts().join('\n').toStdString();
    // Yes, the first answer offered, saved the modified board.
    EXPECT_EQ(ReadFileBytes(path) != before, !c.asked);
    ProgramQuitting = false;
    SetConfirmMode(cmOff);
    CloseEditorWindowsAndPanel();
  }
}

TEST(EditorClose, ABusyWindowOffersToStopAndStaysOpen)
{
  struct tCase {
    const char* name;
    int answer;
    bool stopped;
  };
  const tCase cases[] = {
    {"No", mbNo, false},
    {"Yes", mbYes, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    bool canClose = true;
    bool activityDuringStep = true;
    w.Spy(cmdMove, [&](tSpyCommand& spy) {
      spy.onWord = [&](const QString&) {
        w.answers.Answer(c.answer);
        canClose = w.window.CanClose(0, true);
        activityDuringStep = w.window.PerformShowActivity(QString());
        return cCommand::csContinue;
      };
    });
    w.Type(QStringLiteral("MOVE a"));
    EXPECT_FALSE(canClose);
    ASSERT_EQ(w.answers.Messages().size(), 1);
    EXPECT_EQ(w.answers.Messages()[0].text, QStringLiteral("Can't close window while command is running!\n\nStop now?"));
    EXPECT_TRUE(w.answers.Messages()[0].flags & mkError);
    // Yes stops the command; either way the window keeps working.
    EXPECT_EQ(activityDuringStep, !c.stopped);
    EXPECT_EQ(w.running() == nullptr, c.stopped);
    EXPECT_TRUE(w.window.PerformShowActivity(QString())) << "the stop lasts until the end of the pass";
    EXPECT_FALSE(w.window.IsClosing());
  }
}

TEST(EditorClose, ABusyPartnerWindowOffersToStopItsCommand)
{
  struct tCase {
    const char* name;
    int answer;
    bool stopped;
  };
  const tCase cases[] = {
    {"No", mbNo, false},
    {"Yes", mbYes, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow board;
    board.drawing()->SetFilePath(QStringLiteral("/data/pair.brd"));
    tDrawingWindow schematic(wkSchematic, "schematic");
    schematic.drawing()->SetFilePath(QStringLiteral("/data/pair.sch"));
    ASSERT_EQ(schematic.window->GetPartnerWindow(), &board.window);
    bool canClose = true;
    board.Spy(cmdMove, [&](tSpyCommand& spy) {
      spy.onWord = [&](const QString&) {
        schematic.answers.Answer(c.answer);
        canClose = schematic.window->CanClose(0, true);
        return cCommand::csContinue;
      };
    });
    // The schematic window's answers were set up last: they take the questions.
    board.Type(QStringLiteral("MOVE a"));
    EXPECT_FALSE(canClose);
    ASSERT_EQ(schematic.answers.Messages().size(), 1);
    EXPECT_EQ(schematic.answers.Messages()[0].text,
              QStringLiteral("Can't close window while command is running in other window!\n\nStop now?"));
    EXPECT_EQ(board.running() == nullptr, c.stopped);
    EXPECT_FALSE(schematic.window->IsClosing());
  }
}

// The autosave holds the change the user discards by closing without saving: it goes
// with the answer No, else the next opening would offer it again. Cancel keeps the
// window, its change and its autosave.
TEST(EditorClose, ClosingWithoutSavingTakesTheAutosaveAlong)
{
  for (const int answer : {mbNo, mbCancel}) {
    SCOPED_TRACE(answer == mbNo ? "No" : "Cancel");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.brd"));
    const QString autosave = dir.filePath(QStringLiteral("x.b##"));
    cMessageAnswers answers;
    tBoardWindow board(path);
    board.Modify();
    board.window->slotBackupTimeout();
    ASSERT_TRUE(QFile::exists(autosave));
    answers.Answer(answer);
    QueueCommand(board.window->GetQueue(), new cEvent(evClose), false);
    board.window->ProcessEvents();
    EXPECT_EQ(board.Gone(), answer == mbNo);
    EXPECT_EQ(QFile::exists(autosave), answer == mbCancel);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("not saved!")));
  }
}

TEST(EditorClose, ABackupWaitsForTheEndOfThePassAndSkipsAnotherUsersFile)
{
  struct tCase {
    const char* name;
    bool lockedByOther;
    bool backup;
  };
  const tCase cases[] = {
    {"own file", false, true},
    {"locked by another user", true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.brd"));
    const QString backup = dir.filePath(QStringLiteral("x.b##"));
    if (c.lockedByOther) {
      QFile lock(dir.filePath(QStringLiteral(".x.brd.lck")));
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
      lock.write("someone\nelsewhere\n2026-12-18 10:00\n");
    }
    cMessageAnswers answers;
    tBoardWindow board(path);
    board.Modify();
    ASSERT_TRUE(board.window->GetDrawing()->IsChangedSinceSave());
    // A long step lets events through; the timer fires in the middle of it.
    bool writtenMidStep = true;
    QObject context;
    QObject::connect(board.window.data(), &cEditorWindow::CommandChanged, &context, [&](Events code) {
      if (code != cmdWire)
        return;
      board.window->slotBackupTimeout();
      writtenMidStep = QFile::exists(backup);
    });
    TypeCommandLine(board.window, QStringLiteral("WIRE (20 20) (30 30);"));
    EXPECT_FALSE(writtenMidStep);
    EXPECT_EQ(QFile::exists(backup), c.backup);
    EXPECT_FALSE(board.window->IsBackupPending());
    EXPECT_TRUE(QFile::exists(path) == false) << "the drawing itself is not saved";
    if (c.backup) {
      // Unchanged since, the next tick writes nothing; a change is backed up again.
      ASSERT_TRUE(QFile::remove(backup));
      board.window->slotBackupTimeout();
      EXPECT_FALSE(QFile::exists(backup));
      TypeCommandLine(board.window, QStringLiteral("WIRE (40 40) (50 50);"));
      board.window->slotBackupTimeout();
      EXPECT_TRUE(QFile::exists(backup));
    }
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
  }
}

// ---- Status line and progress ----

struct tStatusTips : QObject {
  bool eventFilter(QObject*, QEvent* event) override
  {
    count += event->type() == QEvent::StatusTip;
    return false;
  }
  int count = 0;
};

TEST(EditorStatus, TheLineShowsTheMainTextAndTheDetail)
{
  struct tCase {
    const char* name;
    const char* main;
    const char* detail;
    const char* shown;
    int tips;
  };
  const tCase cases[] = {
    {"main and detail", "main", "detail", "main detail", 1},
    {"main alone", "main", "", "main", 1},
    {"detail alone", "", "detail", " detail", 1},
    {"both empty", "", "", "", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    tStatusTips tips;
    w.window.installEventFilter(&tips);
    w.window.PerformShowActivity(QLatin1String(c.main));
    tips.count = 0;
    w.window.SetStatusDetail(QLatin1String(c.detail));
    EXPECT_EQ(w.window.GetStatusMessageLabel()->text(), QLatin1String(c.shown));
    EXPECT_EQ(w.window.GetStatusMessageLabel()->objectName(), QStringLiteral("StatusMessage"));
    EXPECT_EQ(tips.count, c.tips);
    w.window.removeEventFilter(&tips);
  }
}

TEST(EditorStatus, ProgressShowsInTheBarAndTheTitle)
{
  struct tCase {
    const char* name;
    int total;
    int current;
    const char* percent;
  };
  const tCase cases[] = {
    {"a third", 3, 1, "33%"},
    {"done", 7, 7, "100%"},
    // The byte counts of long scripts: 100 times the current exceeds 32 bits.
    {"a large total", 2000000000, 1500000000, "75%"},
    {"nothing to show", 0, 0, nullptr},
    {"a negative total", -5, 1, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    w.window.PerformShowProgress(5, 2);
    w.window.PerformShowProgress(c.total, c.current);
    QProgressBar* bar = w.window.GetProgressBar();
    if (c.percent) {
      EXPECT_EQ(w.window.GetTitleProgress(), QLatin1String(c.percent));
      EXPECT_TRUE(w.window.windowTitle().contains(QStringLiteral("(%1)").arg(QLatin1String(c.percent))))
        << w.window.windowTitle().toStdString();
      EXPECT_FALSE(bar->isHidden());
      EXPECT_EQ(bar->maximum(), c.total);
      EXPECT_EQ(bar->value(), c.current);
    } else {
      EXPECT_TRUE(w.window.GetTitleProgress().isNull());
      EXPECT_FALSE(w.window.windowTitle().contains(QLatin1Char('%')));
      EXPECT_TRUE(bar->isHidden());
    }
  }
}

} // namespace EditorCloseTest

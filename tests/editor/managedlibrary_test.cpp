// The library editor's actions on managed libraries: which dialog runs with which
// folder hidden, what an accepted dialog does to the window and the drawing, the
// backup before the service replaces the file, the merge of an update, the managed
// state indicator and the library's page on the web.
#include "commands/undo.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "editor/windowfiles.h"
#include "library/managedlibrarydialogs.h"
#include "managed_window.h"
#include "message_answers.h"
#include "operations/async/transactionmanager.h"
#include "transaction_probes.h"
#include "model/o_macro.h"
#include "u_ctrl/statusindicators.h"
#include "urns.h"
#include "url_catcher.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace ManagedLibraryTest {

// Plays the create dialog's part for one scope and records what it was given.
struct tCreateAnswer {
  explicit tCreateAnswer(std::function<bool(cCreateManagedLibraryDialog&)> answer = nullptr)
  {
    previous = cCreateManagedLibraryDialog::SetHandler([this, answer](cCreateManagedLibraryDialog& dialog) {
      ++runs;
      hidden = dialog.GetFolderIdToHide();
      fileName = dialog.GetFileName();
      modal = dialog.isModal();
      return answer ? answer(dialog) : false;
    });
  }
  ~tCreateAnswer() { cCreateManagedLibraryDialog::SetHandler(previous); }
  cCreateManagedLibraryDialog::tHandler previous;
  int runs = 0;
  int hidden = 0;
  bool modal = false;
  QString fileName;
};

struct tUpdateAnswer {
  explicit tUpdateAnswer(std::function<bool(cUpdateManagedLibraryDialog&)> answer)
  {
    previous = cUpdateManagedLibraryDialog::SetHandler([this, answer](cUpdateManagedLibraryDialog& dialog) {
      ++runs;
      mode = dialog.GetMode();
      request = dialog.IsRequest();
      return answer(dialog);
    });
  }
  ~tUpdateAnswer() { cUpdateManagedLibraryDialog::SetHandler(previous); }
  cUpdateManagedLibraryDialog::tHandler previous;
  int runs = 0;
  int mode = -1;
  bool request = false;
};

TEST(ManagedLibraryActions, CreateAndCopyHideTheRightFolder)
{
  struct tCase {
    const char* name;
    bool managed;
    bool copy;
    // The request the service asks for first when the library is managed: went through.
    bool requestDone;
    int folderId;
    int creates;
    int hidden;
    int updates;
  } cases[] = {
      {"create from a local library", false, false, false, -2, 1, -3, 0},
      {"a new version of a managed library, after the request", true, false, true, 17, 1, -3, 1},
      {"a new version whose request did not go through", true, false, false, 17, 0, 0, 1},
      {"copy of a managed library hides its folder", true, true, false, 42, 1, 42, 0},
      {"copy of a library the table does not know", true, true, false, -2, 1, -2, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tManagedWindowOptions options;
    options.managed = c.managed;
    options.folderId = c.folderId;
    tManagedWindow w(options);
    tCreateAnswer create;
    tUpdateAnswer update([&](cUpdateManagedLibraryDialog& dialog) {
      dialog.SetOutcome(c.requestDone, false, QString(), cFileLocation());
      return false;
    });
    if (c.copy)
      w.window->slotCopyManagedLibrary();
    else
      w.window->slotCreateManagedLibrary();
    EXPECT_EQ(create.runs, c.creates);
    EXPECT_EQ(update.runs, c.updates);
    if (c.updates) {
      EXPECT_TRUE(update.request);
      EXPECT_EQ(update.mode, int(cUpdateManagedLibraryDialog::UpdateOrNewVersion));
    }
    if (c.creates) {
      EXPECT_EQ(create.hidden, c.hidden);
      EXPECT_TRUE(create.modal);
      EXPECT_EQ(create.fileName, w.path);
    }
  }
}

TEST(ManagedLibraryActions, AcceptedCreateClosesTheWindowUnlessKeptOpen)
{
  struct tCase {
    bool accepted;
    bool keepOpen;
    bool closes;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "accepted " << c.accepted << ", kept open " << c.keepOpen);
    tManagedWindow w;
    tCreateAnswer create([&](cCreateManagedLibraryDialog& dialog) {
      dialog.SetKeepWindowOpen(c.keepOpen);
      return c.accepted;
    });
    w.window->CreateManagedLibrary();
    EXPECT_EQ(create.hidden, -3);
    EXPECT_EQ(ProcessEventsUntil([&] { return w.window.isNull(); }, c.closes ? 5000 : 200), c.closes);
  }
}

// The completion opens the new library only while a library editor shows the old file.
TEST(ManagedLibraryActions, CompletionOpensTheNewLibraryOnlyOverTheOldFile)
{
  for (const bool sameFile : {true, false}) {
    SCOPED_TRACE(sameFile ? "the editor shows the old file" : "the editor shows another file");
    tManagedWindow w;
    const QString made = w.dir.filePath(QStringLiteral("made.lbr"));
    ASSERT_TRUE(WriteFileBytes(made, ManagedLibraryContents()));
    cFileLocation location(made);
    tCreateAnswer create([&](cCreateManagedLibraryDialog& dialog) {
      dialog.SetKeepWindowOpen(true);
      dialog.Complete(sameFile ? w.path : w.dir.filePath(QStringLiteral("other.lbr")), made, location);
      return true;
    });
    w.window->CreateManagedLibrary();
    auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->GetDrawing(), nullptr);
    EXPECT_EQ(QFileInfo(editor->GetDrawing()->GetFilePath()).fileName(),
              sameFile ? QStringLiteral("made.lbr") : QStringLiteral("managed.lbr"));
    if (editor != w.window)
      delete editor;
  }
}

// The two libraries an update merges: the latest has one symbol more.
struct tMergeSources {
  explicit tMergeSources(const QTemporaryDir& dir)
  {
    QByteArray latestText = ManagedLibraryContents();
    latestText.replace("<symbols>", "<symbols>\n<symbol name=\"NEW\" urn=\"urn:velm.kelvo:symbol:501/1\">\n</symbol>");
    const QString ancestorPath = dir.filePath(QStringLiteral("ancestor.lbr"));
    const QString latestPath = dir.filePath(QStringLiteral("latest.lbr"));
    EXPECT_TRUE(WriteFileBytes(ancestorPath, ManagedLibraryContents()));
    EXPECT_TRUE(WriteFileBytes(latestPath, latestText));
    ancestor = cDocumentManager::Instance().OpenDocument(ancestorPath.toStdString(), cFileLocation(), 0);
    latest = cDocumentManager::Instance().OpenDocument(latestPath.toStdString(), cFileLocation(), 0);
    EXPECT_TRUE(ancestor && latest);
  }
  void Merge(cUpdateManagedLibraryDialog& dialog) const
  {
    emit dialog.DoLibraryMerge(ancestor->GetDrawing(), latest->GetDrawing());
  }
  ManagedRef ancestor;
  ManagedRef latest;
};

// An update dialog that went through leaves the drawing saved and reopens the library
// it reports; one that reports a failure leaves the merged drawing and its unsaved state.
TEST(ManagedLibraryActions, AcceptedUpdateReopensOnlyWhenItWentThrough)
{
  struct tCase {
    const char* name;
    bool accepted;
    bool done;
    bool failed;
    bool reopened;
  } cases[] = {
      {"accepted and done", true, true, false, true},
      {"accepted but failed", true, true, true, false},
      {"accepted, not done", true, false, false, false},
      {"cancelled", false, true, false, false},
  };
  cMessageAnswers answers;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tManagedWindow w;
    const QString updated = w.dir.filePath(QStringLiteral("updated.lbr"));
    ASSERT_TRUE(WriteFileBytes(updated, ManagedLibraryContents()));
    const tMergeSources sources(w.dir);
    cUndoHandler& undo = w.window->GetDrawWindow()->GetUndoHandler();
    tUpdateAnswer update([&](cUpdateManagedLibraryDialog& dialog) {
      sources.Merge(dialog);
      dialog.SetOutcome(c.done, c.failed, updated, cFileLocation(updated));
      return c.accepted;
    });
    w.window->slotUpdateManagedLibrary();
    EXPECT_EQ(update.runs, 1);
    EXPECT_EQ(undo.IsModified(), !c.reopened);
    const auto shows = [&](const char* name) {
      auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
      return editor && editor->GetDrawing() &&
             QFileInfo(editor->GetDrawing()->GetFilePath()).fileName() == QLatin1String(name);
    };
    if (c.reopened) {
      EXPECT_TRUE(ProcessEventsUntil([&] { return shows("updated.lbr"); }));
    } else {
      EXPECT_TRUE(shows("managed.lbr"));
      EXPECT_NE(w.library()->FindSymbol(QStringLiteral("NEW")), nullptr);
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// The merge the dialog asks for brings the latest library's changes in, in one undo
// step named "Merge", and answers the dialog.
TEST(ManagedLibraryActions, MergeOfAnUpdateIsOneUndoStep)
{
  tManagedWindow w;
  const tMergeSources sources(w.dir);
  const int steps = w.window->GetDrawWindow()->GetUndoHandler().GetStepCount();
  int answer = -1;
  int refused = -1;
  oDrawing* merged = nullptr;
  tUpdateAnswer update([&](cUpdateManagedLibraryDialog& dialog) {
    sources.Merge(dialog);
    answer = dialog.GetMergeAnswer();
    merged = dialog.GetMergedDrawing();
    // Without an ancestor there is nothing to merge against.
    emit dialog.DoLibraryMerge(nullptr, sources.latest->GetDrawing());
    refused = dialog.GetMergeAnswer();
    return false;
  });
  w.window->slotRevertManagedLibrary();
  EXPECT_EQ(update.mode, int(cUpdateManagedLibraryDialog::Revert));
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(merged, w.drawing());
  EXPECT_NE(w.library()->FindSymbol(QStringLiteral("NEW")), nullptr);
  const cUndoHandler& undo = w.window->GetDrawWindow()->GetUndoHandler();
  ASSERT_EQ(undo.GetStepCount(), steps + 1);
  EXPECT_EQ(undo.GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Merge"));
}

TEST(ManagedLibraryActions, BackupSavesAModifiedLibraryFirst)
{
  for (const bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "modified" : "unmodified");
    tManagedWindow w;
    cScopedSetting level("Option.MaxBackupLevel", "9");
    FileDialogContextHandler contexts;
    cMessageAnswers answers;
    const QByteArray before = ReadFileBytes(w.path);
    // The dialog asks for the backup while it works, after the drawing may have changed.
    tUpdateAnswer update([&](cUpdateManagedLibraryDialog& dialog) {
      if (modified) {
        w.library()->FindPackage(QStringLiteral("SO8"))->SetDescription(QStringLiteral("edited before backup"));
        w.window->GetDrawWindow()->GetUndoHandler().SetUnsavedPosition();
      }
      emit dialog.DoBackup();
      return false;
    });
    w.window->slotUpdateManagedLibrary();
    ASSERT_EQ(update.runs, 1);
    const QByteArray after = ReadFileBytes(w.path);
    const QString newest = w.dir.filePath(QStringLiteral("managed.l#1"));
    EXPECT_FALSE(QFileInfo::exists(w.dir.filePath(QStringLiteral("managed.l##"))));
    EXPECT_EQ(ReadFileBytes(newest), after);
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    if (modified) {
      EXPECT_TRUE(after.contains("edited before backup"));
      EXPECT_FALSE(w.window->GetDrawWindow()->GetUndoHandler().IsModified());
    } else {
      EXPECT_EQ(after, before);
      EXPECT_FALSE(QFileInfo::exists(w.dir.filePath(QStringLiteral("managed.l#2"))));
    }
  }
}

TEST(ManagedLibraryActions, ManagedStateIndicatorAndTitle)
{
  struct tCase {
    bool managed;
    bool modified;
    int state;
  } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 2}};
  tManagedWindow w;
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.managed << ", " << c.modified);
    w.window->ManagedStateChanged(c.managed, c.modified);
    EXPECT_EQ(w.window->GetManagedIndicator()->GetState(), c.state);
  }
}

TEST(ManagedLibraryActions, ViewOnWebOpensTheEditorPageOfTheAssetAndCopyUrnTakesTheUrn)
{
  cScopedSetting service("Web.LibraryService", "http://127.0.0.1:9/");
  tManagedWindow w;
  tUrlCatcher catcher;
  w.window->slotViewOnWeb();
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0].toString(),
            QStringLiteral("http://127.0.0.1:9/library-editor/%1").arg(SplitAssetIdFromUrn(w.urn)));
  w.window->slotCopyUrnToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), w.urn);
}

// The first paint of a library that transactions wait for makes it a managed library;
// later paints, and libraries without transactions, do not.
TEST(ManagedLibraryActions, FirstPaintCreatesAManagedLibraryWhileTransactionsWait)
{
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "transactions wait" : "no transactions");
    tManagedWindowOptions options;
    options.managed = false;
    tManagedWindow w(options);
    tCreateAnswer create;
    tScriptedTransaction* transaction = nullptr;
    if (waiting) {
      transaction = new tScriptedTransaction(0, 100, tScriptedTransaction::Wait);
      cTransactionManager::Instance().Register(w.path, transaction, 0);
    }
    w.window->show();
    w.window->repaint();
    w.window->repaint();
    ProcessEventsUntil([&] { return create.runs > 0; }, waiting ? 5000 : 200);
    EXPECT_EQ(create.runs, waiting ? 1 : 0);
    if (waiting)
      EXPECT_EQ(create.hidden, -3);
    if (transaction)
      transaction->Cancel();
  }
}

} // namespace ManagedLibraryTest


/*
 * Saves a board and schematic pair through WriteRequest and CheckUnsavedChanges and checks which
 * files are written, which questions are asked and which paths the drawings carry afterwards. The
 * two drawings find each other through a common owner that names each as the partner of the other.
 * The fixture builds them in memory with paths in a temporary folder, so a file exists there only
 * once a test or a save has made it. A change listener collects the names of written files in
 * order, a message object supplies queued replies and records the texts, and a hook takes the
 * place of the file dialog. Replies have to be queued before the call that asks, and the records
 * grow until they are cleared.
 */
#include "model/writereq.h"

#include "commands/scriptreader.h"
#include "dialogs/filedialog.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "files.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "scoped_setting.h"
#include "UI/textwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace writereq_test {

// The owner of a board and schematic pair: each drawing's partner is the other one.
class tPair : public oAny
{
public:
  tPair() : oAny(nullptr) {}
  // The copy starts with both pointers null; the drawings are not carried over and keep the
  // original pair as their owner.
  oAny* Duplicate() const override { return new tPair; }
  void Exchange(oAny*) override {}
  QString GetTypeName() const override { return QStringLiteral("Pair"); }
  void WriteXml(cXmlWriter&) const override {}
  // Compares addresses, so an object that is neither of the two drawings has no partner and gets
  // null.
  oDrawing* GetPartnerDrawing(oAny* object) override
  {
    if (object == board)
      return schematic;
    if (object == schematic)
      return board;
    return nullptr;
  }

  // Set by the fixture, which also deletes the drawings; this class frees neither of them.
  oDrawing* board = nullptr;
  oDrawing* schematic = nullptr;
};

// Builds the drawing in memory only and writes no file. The name comes from the path, so a path
// ending in d.brd gives the name d, and both halves of the pair share it.
oDrawing* MakeDrawing(oAny* owner, const QString& path, bool board)
{
  auto* drawing = new oDrawing(0, owner);
  if (board)
    drawing->InstallRootObject(new oBoard);
  else
    drawing->InstallRootObject(new oSchematic);
  drawing->SetFilePath(path);
  drawing->SetName(StripFileExtension(GetFileNamePart(path)));
  // Tests that pass an empty name save under this path and expect no question about it, so the
  // name must not count as unconfirmed.
  drawing->SetFileNameUnconfirmed(false);
  return drawing;
}

// Answers the file dialog in place of the user and counts how often it was shown.
class cScopedFileDialog {
public:
  // The default answer is a null string, which acts as Cancel.
  explicit cScopedFileDialog(QString answer = QString()) : answer(std::move(answer))
  {
    // The hook holds the address of this object, so the object must stay in place while the hook
    // is installed. Inside the lambda, this->answer is the member; the constructor's parameter has
    // the same name but is not captured.
    previous = SetFileDialogHook([this](const QString&, const QString&, const QString&) {
      ++shown;
      return this->answer;
    });
  }
  // Puts back the hook found at construction, so nested dialogs work as long as they end in
  // reverse order.
  ~cScopedFileDialog() { SetFileDialogHook(previous); }

  QString answer;
  int shown = 0;

private:
  cFileDialogHook previous;
};

class WritingDrawings : public ::testing::Test {
protected:
  // The first member, so it is constructed before the folder, the pair and the answers and
  // destroyed after them.
  FileDialogContextHandler contexts;
  void SetUp() override
  {
    // Both drawings get the pair as owner; without it a request for one could not reach the other.
    pair.board = MakeDrawing(&pair, Path("d.brd"), true);
    pair.schematic = MakeDrawing(&pair, Path("d.sch"), false);
    // Records notices of kind 0 only and keeps just the file name, so tests can compare with d.brd
    // whatever the temporary folder is called. The order of the list is what the tests take as the
    // order of saving.
    listener = AddFileChangeListener([this](int kind, const QString& path) {
      if (kind == 0)
        written << GetFileNamePart(path);
    });
  }
  void TearDown() override
  {
    // The listener refers to this fixture, so it is removed before the drawings go and before the
    // fixture's own members do.
    RemoveFileChangeListener(listener);
    delete pair.board;
    delete pair.schematic;
  }
  // Gives forward slashes. The overwrite and unsaved-changes questions quote paths with native
  // separators, so tests convert before comparing with those.
  QString Path(const char* name) const { return folder.filePath(QLatin1String(name)); }
  QStringList Native(const QStringList& paths) const
  {
    QStringList result;
    for (const QString& path : paths)
      result << QDir::toNativeSeparators(path);
    return result;
  }

  QTemporaryDir folder;
  tPair pair;
  cMessageAnswers answers;
  QStringList written;
  int listener = 0;
};

// One request for the board covers the pair: with only the board changed it writes d.brd, with
// both changed it writes d.brd and then d.sch. No question is asked in either case, and the flags
// of the saved drawings are reset.
TEST_F(WritingDrawings, SavingUnderTheCurrentNameSavesThePartnerOnlyWhenItHasChanges)
{
  pair.board->SetChangedSinceSave(true);
  // An empty name means the path the drawing already has.
  WriteRequest quiet(pair.board, QString(), true);
  EXPECT_TRUE(quiet.Run(false, false));
  EXPECT_EQ(written, QStringList{QStringLiteral("d.brd")});
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_FALSE(pair.board->IsChangedSinceSave());

  written.clear();
  pair.board->SetChangedSinceSave(true);
  pair.schematic->SetChangedSinceSave(true);
  WriteRequest both(pair.board, QString(), true);
  EXPECT_TRUE(both.Run(false, false));
  EXPECT_EQ(written, (QStringList{QStringLiteral("d.brd"), QStringLiteral("d.sch")}));
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_FALSE(pair.schematic->IsChangedSinceSave());
}

// A plain name writes a copy, so both drawings keep d.brd and d.sch as their paths. With Yes the
// files are yes.brd and yes.sch, with No just no.brd.
TEST_F(WritingDrawings, ACopyUnderANewNameAsksForThePartnerAndRenamesNothing)
{
  const int replies[] = {mbYes, mbNo};
  for (int reply : replies) {
    SCOPED_TRACE(reply);
    written.clear();
    answers.Clear();
    answers.Answer(reply);
    // Each reply has its own file name; otherwise the second round would meet the file of the
    // first and bring up the overwrite question.
    const QString copy = reply == mbYes ? QStringLiteral("yes") : QStringLiteral("no");
    WriteRequest request(pair.board, folder.filePath(copy), true);
    EXPECT_TRUE(request.Run(false, false));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Do you also want to save the schematic?")});
    EXPECT_EQ(written, reply == mbYes ? (QStringList{copy + QStringLiteral(".brd"), copy + QStringLiteral(".sch")})
                                      : QStringList{copy + QStringLiteral(".brd")});
    EXPECT_EQ(pair.board->GetFilePath(), Path("d.brd"));
    EXPECT_EQ(pair.schematic->GetFilePath(), Path("d.sch"));
  }
}

TEST_F(WritingDrawings, SaveAsMovesBothDrawingsWithoutAsking)
{
  // The leading @ turns the copy into a move: paths and names follow to the new files, and the
  // partner goes along without the question a copy asks.
  WriteRequest request(pair.board, QStringLiteral("@") + Path("moved"), true);
  EXPECT_TRUE(request.Run(false, false));
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_EQ(written, (QStringList{QStringLiteral("moved.brd"), QStringLiteral("moved.sch")}));
  EXPECT_EQ(pair.board->GetFilePath(), Path("moved.brd"));
  EXPECT_EQ(pair.schematic->GetFilePath(), Path("moved.sch"));
  EXPECT_EQ(pair.schematic->GetName(), QStringLiteral("moved"));
  // The moved board also heads the list of recent .brd files. On an empty list value(0) gives a
  // default value, so a missing entry fails the comparison instead of reading out of range.
  EXPECT_EQ(ReadRecentFiles(QStringLiteral(".brd")).value(0), Path("moved.brd"));
}

// One round of the overwrite test: existing is the target put in place beforehand, or both; answer
// is the reply to the overwrite question; more holds the texts expected after it.
struct OverwriteCase {
  const char* existing;
  int answer;
  QString question;
  QStringList more;
  bool saved;
};

// A refusal holds for the pair as a whole. With only new.sch in the way and No as reply, the board
// is not written either, although new.brd was free.
TEST_F(WritingDrawings, ExistingTargetsAreOverwrittenOnlyWhenConfirmed)
{
  const QString board = QDir::toNativeSeparators(Path("new.brd"));
  const QString schematic = QDir::toNativeSeparators(Path("new.sch"));
  const OverwriteCase cases[] = {
    {"new.brd", mbNo, QStringLiteral("%1 already exists.\n\nOverwrite?").arg(board), {}, false},
    {"new.sch", mbNo, QStringLiteral("%1 already exists.\n\nOverwrite?").arg(schematic),
     {QStringLiteral("Nothing has been saved!")}, false},
    {"both", mbNo, QStringLiteral("%1 and\n%2 already exist.\n\nOverwrite?").arg(board, schematic), {}, false},
    {"both", mbYes, QStringLiteral("%1 and\n%2 already exist.\n\nOverwrite?").arg(board, schematic), {}, true},
  };
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.existing);
    // Files of the round before would change which question is asked, so both targets are removed
    // first; removing one that is not there does no harm.
    QFile::remove(Path("new.brd"));
    QFile::remove(Path("new.sch"));
    for (const char* name : {"new.brd", "new.sch"})
      if (QLatin1String(c.existing) == QLatin1String("both") || QLatin1String(c.existing) == QLatin1String(name))
        WriteFileBytes(Path(name), "old\n");
    answers.Clear();
    answers.Answer(mbYes);  // also save the schematic
    // Used up second, since the question about the schematic comes before the one about existing
    // files.
    answers.Answer(c.answer);
    written.clear();
    WriteRequest request(pair.board, Path("new"), true);
    // Any file dialog opened in this round is cancelled at once instead of waiting for a user.
    const cScopedFileDialog dialog;
    EXPECT_EQ(request.SaveFile(pair.board, Path("new"), true), c.saved);
    QStringList expected{QStringLiteral("Do you also want to save the schematic?"), c.question};
    expected << c.more;
    EXPECT_EQ(answers.Texts(), expected);
    // Either both files or none; a count of one would mean half a pair on the disk.
    EXPECT_EQ(written.size(), c.saved ? 2 : 0);
    // Message 0 is the question about the schematic, message 1 the one about overwriting.
    EXPECT_NE(answers.Messages().value(1).flags & mkSecondIsDefault, 0) << "No is preselected";
  }
}

// The name chosen in the dialog is checked for the lock of the file a save through it
// replaces: another user's lock reached through a link refuses it, the pair's own locks
// reached through links to its own files do not.
TEST_F(WritingDrawings, TheDialogsNameCountsTheLockOfTheFileALinkLeadsTo)
{
  const cScopedSetting locking("Option.FileLocking", "1");
  // The known content lets the end of the test show that a save through the links reached these
  // files.
  ASSERT_TRUE(WriteFileBytes(Path("d.brd"), "old\n"));
  ASSERT_TRUE(WriteFileBytes(Path("d.sch"), "old\n"));
  int status = -1;
  QString message;
  // The pair takes its own locks here; the second half shows that they do not stand in its way.
  ASSERT_TRUE(pair.board->GetLockFile()->Lock(status, message)) << message.toStdString();
  ASSERT_TRUE(pair.schematic->GetLockFile()->Lock(status, message)) << message.toStdString();
  // The link target is a bare name, so it is resolved in the folder of the link itself.
  ASSERT_TRUE(QFile::link(QStringLiteral("d.brd"), Path("alias.brd")));
  ASSERT_TRUE(QFile::link(QStringLiteral("d.sch"), Path("alias.sch")));
  ASSERT_TRUE(WriteFileBytes(Path("other.brd"), "theirs\n"));
  ASSERT_TRUE(QFile::link(QStringLiteral("other.brd"), Path("theirs.brd")));
  // The refusal expected below quotes these lines as owner, host and time.
  const QByteArray foreign = "bob\nfarhost\n01.01.2026 10:00.00\n";
  // The lock bears the name of the link's target. There is none for theirs.brd itself, so a check
  // of the chosen name alone would find nothing.
  ASSERT_TRUE(WriteFileBytes(Path(".other.brd.lck"), foreign));
  // With this character in front of the name, the request opens the file dialog before it saves.
  const QString dialogMarker(QChar(0x0001));
  QStringList replies;
  int shown = 0;
  // Hands out the replies in turn and then cancels, which ends the asking again after a refusal.
  // It refers to locals of this test, so it has to be taken out before they go.
  const cFileDialogHook previous = SetFileDialogHook([&](const QString&, const QString&, const QString&) {
    ++shown;
    return replies.isEmpty() ? QString() : replies.takeFirst();
  });

  replies = QStringList{Path("theirs.brd")};
  {
    WriteRequest request(pair.board, dialogMarker + Path("d.brd"), true);
    EXPECT_FALSE(request.Run(false, false));
  }
  EXPECT_EQ(shown, 2) << "asked again after the refusal, then cancelled";
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("'%1' is locked on host 'farhost' from owner 'bob' at 01.01.2026 10:00.00.\n")
                          .arg(Path("theirs.brd"))});
  // The refused attempt leaves the other user's file and lock as they were.
  EXPECT_EQ(ReadFileBytes(Path("other.brd")), QByteArray("theirs\n"));
  EXPECT_EQ(ReadFileBytes(Path(".other.brd.lck")), foreign);
  EXPECT_TRUE(written.isEmpty());

  shown = 0;
  answers.Clear();
  answers.Answer(mbYes);  // both exist: overwrite
  replies = QStringList{Path("alias.brd")};
  {
    WriteRequest request(pair.board, dialogMarker + Path("d.brd"), true);
    EXPECT_TRUE(request.Run(false, false));
  }
  SetFileDialogHook(previous);
  EXPECT_EQ(shown, 1);
  for (const QString& text : answers.Texts())
    EXPECT_FALSE(text.contains(QStringLiteral("is locked"))) << text.toStdString();
  EXPECT_EQ(written, (QStringList{QStringLiteral("alias.brd"), QStringLiteral("alias.sch")}));
  // The links are still links, and the files behind them have new content: the save went through
  // them instead of putting files in their place.
  EXPECT_TRUE(QFileInfo(Path("alias.brd")).isSymLink());
  EXPECT_TRUE(QFileInfo(Path("alias.sch")).isSymLink());
  EXPECT_NE(ReadFileBytes(Path("d.brd")), QByteArray("old\n"));
  EXPECT_NE(ReadFileBytes(Path("d.sch")), QByteArray("old\n"));
  EXPECT_TRUE(QFileInfo::exists(Path(".d.brd.lck")));
  EXPECT_TRUE(QFileInfo::exists(Path(".d.sch.lck")));
}

TEST_F(WritingDrawings, AnAutomaticBackupWritesTheBackupNameSilently)
{
  pair.board->SetChangedSinceSave(true);
  WriteRequest backup(pair.board, QString(), true);
  // With true as first argument Run writes d.b## in place of d.brd and leaves d.brd alone.
  EXPECT_TRUE(backup.Run(true, false));
  EXPECT_TRUE(QFileInfo::exists(Path("d.b##")));
  EXPECT_FALSE(QFileInfo::exists(Path("d.brd")));
  EXPECT_TRUE(answers.Texts().isEmpty());

  // The ordinary save that follows creates d.brd and takes the backup away.
  WriteRequest save(pair.board, QString(), true);
  EXPECT_TRUE(save.Run(false, false));
  EXPECT_TRUE(QFileInfo::exists(Path("d.brd")));
  EXPECT_FALSE(QFileInfo::exists(Path("d.b##")));
}

TEST_F(WritingDrawings, BadNamesAndKindsAreRefusedInTheirWords)
{
  // Common file systems allow at most 255 characters or bytes in one name, so 260 cannot be saved.
  const QString longName = folder.filePath(QString(260, QLatin1Char('n')));
  WriteRequest request(pair.board, QString(), true);
  EXPECT_FALSE(request.SaveFile(pair.board, longName, false));
  // No board or schematic is installed in this drawing; the extension .brd in the name does not
  // make up for that.
  oDrawing plain;
  EXPECT_FALSE(request.SaveFile(&plain, Path("p.brd"), false));
  EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("Invalid file name: '%1'").arg(QDir::toNativeSeparators(longName)),
                                          QStringLiteral("Wrong drawing type!")}));
}

TEST_F(WritingDrawings, AFailedSaveOpensTheFileDialogAgainButAScriptGivesUpAtOnce)
{
  // The folder missing is not created, so every attempt to write there fails.
  const QString unreachable = QStringLiteral("@") + Path("missing/x");
  {
    cScopedFileDialog dialog;  // Cancel
    WriteRequest request(pair.board, unreachable, true);
    EXPECT_FALSE(request.Run(false, false));
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(request.cancelled);
  }
  {
    cScopedFileDialog dialog(Path("rescued.brd"));
    WriteRequest request(pair.board, unreachable, true);
    // Acknowledges the message about the failure; after it the dialog's name is used, and the
    // board moves to it as in a save-as.
    answers.Answer(mbOk);
    EXPECT_TRUE(request.Run(false, false));
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(pair.board->GetFilePath(), Path("rescued.brd"));
  }
  {
    // While this reader exists the failure is final: the dialog would have offered never.brd but
    // is not shown.
    const cScriptReader script(Path("run.scr"));
    cScopedFileDialog dialog(Path("never.brd"));
    answers.Clear();
    WriteRequest request(pair.board, unreachable, true);
    EXPECT_FALSE(request.Run(false, false));
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(answers.Messages().size(), 1) << "only the failure itself";
  }
}

TEST_F(WritingDrawings, UnsavedChangesOfThePairAreNamedAndSaved)
{
  // Only the schematic changed: it is named with the reminder, and saved alone.
  pair.schematic->SetChangedSinceSave(true);
  answers.Answer(mbYes);
  // Asked about the board, although only its partner has changes; the check covers both.
  EXPECT_TRUE(CheckUnsavedChanges(pair.board, true, false));
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("%1 not saved!\n\nTo maintain consistency between board and schematic\nyou "
                                       "should save that drawing now!\n\nSave?")
                          .arg(QDir::toNativeSeparators(Path("d.sch")))});
  EXPECT_NE(answers.Messages()[0].flags & mbNo, 0);
  EXPECT_EQ(written, QStringList{QStringLiteral("d.sch")});

  // Both changed: both are named, the board is saved first.
  answers.Clear();
  written.clear();
  pair.board->SetChangedSinceSave(true);
  pair.schematic->SetChangedSinceSave(true);
  answers.Answer(mbYes);
  // The third argument takes the No button away, leaving no reply that discards the changes.
  EXPECT_TRUE(CheckUnsavedChanges(pair.board, true, true));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("%1 and\n%2 not saved!\n\nSave?")
                                           .arg(QDir::toNativeSeparators(Path("d.brd")),
                                                QDir::toNativeSeparators(Path("d.sch")))});
  EXPECT_EQ(answers.Messages()[0].flags & mbNo, 0) << "without No";
  EXPECT_EQ(written, (QStringList{QStringLiteral("d.brd"), QStringLiteral("d.sch")}));

  // Nothing to save: no question.
  answers.Clear();
  EXPECT_TRUE(CheckUnsavedChanges(pair.board, true, false));
  EXPECT_TRUE(CheckUnsavedChanges(nullptr, true, false));
  EXPECT_TRUE(answers.Texts().isEmpty());

  // Cancel keeps the window open; without asking the save runs at once.
  pair.board->SetChangedSinceSave(true);
  answers.Answer(mbCancel);
  // False tells the caller not to go on. The change stays pending, so the next call still has
  // something to save.
  EXPECT_FALSE(CheckUnsavedChanges(pair.board, true, false));
  written.clear();
  EXPECT_TRUE(CheckUnsavedChanges(pair.board, false, false));
  EXPECT_EQ(written, QStringList{QStringLiteral("d.brd")});
}

TEST_F(WritingDrawings, DecliningToSaveInACloseAllPassAsksThePairOnce)
{
  pair.board->SetChangedSinceSave(true);
  pair.schematic->SetChangedSinceSave(true);
  unsigned& counter = CloseCounter();
  const unsigned saved = counter;
  // The lowest bit marks a running pass and each pass adds 2, so the bit stays set: 4 becomes 5
  // and then 7.
  counter = (counter | 1) + 2;  // a pass is running
  answers.Answer(mbNo);
  EXPECT_TRUE(CheckUnsavedChanges(pair.board, true, false));
  // The No given for the board covers its partner within the same pass, so no second question
  // appears.
  EXPECT_TRUE(CheckUnsavedChanges(pair.schematic, true, false));
  EXPECT_EQ(answers.Texts().size(), 1);

  // From 7 to 9, for example: still odd, but a different pass, so the earlier No no longer counts.
  counter += 2;  // the next pass
  answers.Answer(mbNo);
  EXPECT_TRUE(CheckUnsavedChanges(pair.schematic, true, false));
  EXPECT_EQ(answers.Texts().size(), 2);
  EXPECT_TRUE(written.isEmpty());
  // The counter is shared beyond this test, so its old value is put back.
  counter = saved;
}

TEST_F(WritingDrawings, BackAnnotationIsRefusedOnlyInAPair)
{
  // False comes with the message and means that the operation must not go on; a drawing without a
  // partner gives true and no message.
  EXPECT_FALSE(RefuseBackAnnotation(pair.board));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")});
  answers.Clear();
  oDrawing alone;
  EXPECT_TRUE(RefuseBackAnnotation(&alone));
  EXPECT_TRUE(answers.Texts().isEmpty());
}

}  // namespace writereq_test

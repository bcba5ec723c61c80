// The control panel tree's file operations on small folders: copies with their
// overwrite answers, moves, drops, new folders and projects, renames and deletions.
#include "../../application/window_cleanup.h"
#include "controls/iconset.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_size_limit.h"
#include "files.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_fileops.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "u_panel_tree_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

namespace {

class PanelFileOperations : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    root = QDir(folder.path()).canonicalPath();
  }
  QString Path(const QString& name) const { return root + QLatin1Char('/') + name; }
  void Write(const QString& name, const QByteArray& bytes)
  {
    QDir().mkpath(GetDirectoryPart(Path(name)));
    ASSERT_TRUE(WriteFileBytes(Path(name), bytes));
  }
  QByteArray Read(const QString& name) const { return ReadFileBytes(Path(name)); }
  bool Exists(const QString& name) const { return QFileInfo::exists(Path(name)); }
  // A top-level entry over the folder, expanded, and its child of that name.
  cPanelTreeDir* Entry()
  {
    auto* item = new cPanelTreeDir(&tree, QStringLiteral("Entry"), root, QString(), QStringLiteral("*"), 'Z', false);
    item->setExpanded(true);
    return item;
  }
  template <class T>
  static T* Child(QTreeWidgetItem* parent, const QString& name)
  {
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->text(0) == name)
        return dynamic_cast<T*>(parent->child(i));
    return nullptr;
  }

  QTemporaryDir folder;
  QString root;
  cScopedSetting header{"ControlPanel.Header1", nullptr};
  cScopedSetting project{"Project.Dir", ""};
  cMessageAnswers answers;
  cPanelTree tree{nullptr};
};

// A project folder "src/proj" with two files, a subfolder and a hidden file, and a
// target folder that already holds "proj" with older versions of both files.
class PanelFolderCopy : public PanelFileOperations {
protected:
  void SetUp() override
  {
    PanelFileOperations::SetUp();
    Write(QStringLiteral("src/proj/a.txt"), "new a");
    Write(QStringLiteral("src/proj/b.txt"), "new b");
    Write(QStringLiteral("src/proj/sub/c.txt"), "new c");
    Write(QStringLiteral("src/proj/.hidden"), "hidden");
    Write(QStringLiteral("target/proj/a.txt"), "old a");
    Write(QStringLiteral("target/proj/b.txt"), "old b");
  }
  bool CopyProject()
  {
    cFileOperation operation(nullptr, true);
    return operation.Execute(Path(QStringLiteral("src/proj")), Path(QStringLiteral("target")), false);
  }
};

TEST_F(PanelFolderCopy, AnExistingFolderOfTheSameNameIsMergedAsTheAnswersSay)
{
  const struct {
    const char* what;
    QVector<int> answers;
    const char* a;
    const char* b;
    bool c;
    int questions;
  } cases[] = {
      // Yes merges and asks again for each existing file.
      {"yes", {mbYes, mbYes, mbNo}, "new a", "old b", true, 3},
      // Yes to All overwrites the rest without asking.
      {"yes to all", {mbYesToAll}, "new a", "new b", true, 1},
      {"no", {mbNo}, "old a", "old b", false, 1},
      {"cancel", {mbCancel}, "old a", "old b", false, 1},
      // Cancel inside stops before the next entry; what was copied stays.
      {"cancel inside", {mbYes, mbYes, mbCancel}, "new a", "old b", false, 3},
  };
  for (const auto& c : cases) {
    SetUp();
    answers.Clear();
    for (int answer : c.answers)
      answers.Answer(answer);
    EXPECT_TRUE(CopyProject()) << c.what << ": a declined overwrite is no failure";
    EXPECT_EQ(Read(QStringLiteral("target/proj/a.txt")), QByteArray(c.a)) << c.what;
    EXPECT_EQ(Read(QStringLiteral("target/proj/b.txt")), QByteArray(c.b)) << c.what;
    EXPECT_EQ(Exists(QStringLiteral("target/proj/sub/c.txt")), c.c) << c.what;
    EXPECT_FALSE(Exists(QStringLiteral("target/proj/.hidden"))) << c.what << ": hidden entries are not copied";
    ASSERT_EQ(answers.Messages().size(), c.questions) << c.what << answers.Texts().join(QLatin1Char('|')).toStdString();
    // Inside a folder copy every question also offers Yes to All and Cancel.
    const int flags = answers.Messages().first().flags;
    EXPECT_TRUE((flags & mbYesToAll) && (flags & mbCancel) && (flags & mkWarning)) << c.what;
    EXPECT_EQ(answers.Messages().first().text,
              QStringLiteral("Overwrite\n   '%1'\nwith\n   '%2'?")
                  .arg(Path(QStringLiteral("target/proj")), Path(QStringLiteral("src/proj"))))
        << c.what;
    QDir(Path(QStringLiteral("src"))).removeRecursively();
    QDir(Path(QStringLiteral("target"))).removeRecursively();
  }
}

TEST_F(PanelFileOperations, ACopiedFileKeepsItsTimesAndModeAndASingleCopyDoesNotAskWithoutAsk)
{
  Write(QStringLiteral("a.txt"), "content");
  Write(QStringLiteral("b.txt"), "older");
  const QByteArray source = QFile::encodeName(Path(QStringLiteral("a.txt")));
  struct utimbuf stamp {};
  stamp.actime = 1000000000;
  stamp.modtime = 1000000123;
  ASSERT_EQ(::utime(source.constData(), &stamp), 0);
  ASSERT_EQ(::chmod(source.constData(), 0640), 0);
  cFileOperation operation(nullptr, false);
  ASSERT_TRUE(operation.Execute(Path(QStringLiteral("a.txt")), Path(QStringLiteral("b.txt")), false));
  EXPECT_TRUE(answers.Messages().isEmpty());
  struct stat copied {};
  ASSERT_EQ(::stat(QFile::encodeName(Path(QStringLiteral("b.txt"))).constData(), &copied), 0);
  EXPECT_EQ(copied.st_mtime, stamp.modtime);
  EXPECT_EQ(copied.st_atime, stamp.actime);
  EXPECT_EQ(copied.st_mode & 07777, 0640u);
  EXPECT_EQ(Read(QStringLiteral("b.txt")), QByteArray("content"));
  // No temporary copy is left beside the target.
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(PanelFileOperations, AFailedCopyOverAnExistingFileLeavesItIntact)
{
  Write(QStringLiteral("big.txt"), QByteArray(64 * 1024, 'x'));
  Write(QStringLiteral("keep.txt"), "precious");
  cFileOperation operation(nullptr, false);
  bool copied = true;
  {
    // Writing stops after 1 kB, as on a full disk.
    const cScopedFileSizeLimit limit(1024);
    copied = operation.Execute(Path(QStringLiteral("big.txt")), Path(QStringLiteral("keep.txt")), false);
  }
  EXPECT_FALSE(copied);
  EXPECT_EQ(Read(QStringLiteral("keep.txt")), QByteArray("precious"));
  EXPECT_TRUE(operation.ErrorText().startsWith(
      QStringLiteral("Error while copying\n   '%1'\nto\n   '%2'")
          .arg(Path(QStringLiteral("big.txt")), Path(QStringLiteral("keep.txt")))))
      << operation.ErrorText().toStdString();
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), (QStringList{"big.txt", "keep.txt"}))
      << "the partial copy is removed";
}

TEST_F(PanelFileOperations, ErrorsOfCopiesAndMovesNameTheCause)
{
  Write(QStringLiteral("a.txt"), "a");
  Write(QStringLiteral("dir/x.txt"), "x");
  const struct {
    const char* what;
    QString source;
    QString target;
    bool move;
    QString error;
  } cases[] = {
      {"onto itself", Path("a.txt"), Path("a.txt"), false, QStringLiteral("Can't copy file to itself '%1'").arg(Path("a.txt"))},
      {"into its own folder", Path("a.txt"), root, false, QStringLiteral("Can't copy file to itself '%1'").arg(Path("a.txt"))},
      {"move onto a file", Path("dir/x.txt"), Path("a.txt"), true, QStringLiteral("Target must be a directory")},
  };
  for (const auto& c : cases) {
    cFileOperation operation(nullptr, true);
    EXPECT_FALSE(operation.Execute(c.source, c.target, c.move)) << c.what;
    EXPECT_EQ(operation.ErrorText(), c.error) << c.what;
  }
  EXPECT_EQ(Read(QStringLiteral("a.txt")), QByteArray("a"));
  EXPECT_EQ(cFileOperation(nullptr, true).ErrorText(), QStringLiteral("Unknown error while copying files"));
}

TEST_F(PanelFileOperations, AMoveAsksBeforeReplacingAndMovesFolders)
{
  Write(QStringLiteral("from/a.txt"), "moved");
  Write(QStringLiteral("from/sub/s.txt"), "s");
  Write(QStringLiteral("to/a.txt"), "there");
  QDir().mkpath(Path(QStringLiteral("to")));
  answers.Answer(mbNo);
  cFileOperation operation(nullptr, true);
  EXPECT_TRUE(operation.Execute(Path("from/a.txt"), Path("to"), true));
  EXPECT_EQ(Read(QStringLiteral("to/a.txt")), QByteArray("there"));
  EXPECT_TRUE(Exists(QStringLiteral("from/a.txt")));
  answers.Answer(mbYes);
  EXPECT_TRUE(operation.Execute(Path("from/a.txt"), Path("to"), true));
  EXPECT_EQ(Read(QStringLiteral("to/a.txt")), QByteArray("moved"));
  EXPECT_FALSE(Exists(QStringLiteral("from/a.txt")));
  EXPECT_TRUE(operation.Execute(Path("from/sub"), Path("to"), true));
  EXPECT_EQ(Read(QStringLiteral("to/sub/s.txt")), QByteArray("s"));
  EXPECT_FALSE(Exists(QStringLiteral("from/sub")));
  // The single moves offer only Yes and No.
  ASSERT_EQ(answers.Messages().size(), 2);
  EXPECT_FALSE(answers.Messages()[0].flags & (mbYesToAll | mbCancel));
}

TEST_F(PanelFileOperations, DropsAreRefusedOntoTheirOwnFolderIntoThemselvesAndForOtherKinds)
{
  Write(QStringLiteral("a/x.brd"), "x");
  Write(QStringLiteral("a/inner/y.txt"), "y");
  Write(QStringLiteral("b/keep.txt"), "k");
  const struct {
    const char* what;
    const char* dropped;
    const char* onto;
    const char* filter;
    Qt::DropAction action;
    bool accepted;
  } cases[] = {
      {"file into another folder", "a/x.brd", "b", "*", Qt::MoveAction, true},
      {"file onto its own folder", "a/x.brd", "a", "*", Qt::MoveAction, false},
      {"folder into its subfolder", "a", "a/inner", "*", Qt::MoveAction, false},
      {"folder into itself", "a", "a", "*", Qt::CopyAction, false},
      {"other kind", "a/x.brd", "b", "*.lbr", Qt::CopyAction, false},
      {"link action", "a/x.brd", "b", "*", Qt::LinkAction, false},
      {"library object", "a/l.lbr@/R.lbr.dev", "b", "*", Qt::CopyAction, false},
  };
  for (const auto& c : cases) {
    tree.clear();
    auto* target = new cPanelTreeDir(&tree, QStringLiteral("Entry"), Path(QLatin1String(c.onto)), QString(),
                                     QLatin1String(c.filter), 'Z', false);
    EXPECT_EQ(target->CanDrop(Path(QLatin1String(c.dropped)), c.action, Qt::NoModifier), c.accepted) << c.what;
  }
  tree.clear();
  auto* target = new cPanelTreeDir(&tree, QStringLiteral("Entry"), Path("b"), QString(), QStringLiteral("*"), 'Z', false);
  ASSERT_TRUE(target->Drop(Path("a/x.brd"), Qt::MoveAction, Qt::NoModifier));
  EXPECT_TRUE(Exists(QStringLiteral("b/x.brd")));
  EXPECT_FALSE(Exists(QStringLiteral("a/x.brd")));
  // Ctrl makes a drop a copy.
  ASSERT_TRUE(target->Drop(Path("a/inner/y.txt"), Qt::MoveAction, Qt::ControlModifier));
  EXPECT_TRUE(Exists(QStringLiteral("b/y.txt")));
  EXPECT_TRUE(Exists(QStringLiteral("a/inner/y.txt")));
}

TEST_F(PanelFileOperations, CopyingAFolderIntoItselfIsRefused)
{
  Write(QStringLiteral("proj/sub/f.txt"), "f");
  cPanelTreeDir* entry = Entry();
  auto* item = Child<cPanelTreeDir>(entry, QStringLiteral("proj"));
  ASSERT_TRUE(item);
  cFileDialogAnswer dialog;
  dialog.answer = Path(QStringLiteral("proj/sub"));
  item->CopyDir();
  EXPECT_EQ(dialog.asked, (QStringList{"Copy directory"}));
  EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("Can't copy directory '%1' into itself or one of its subdirectories")
                                              .arg(Path(QStringLiteral("proj")))}));
  EXPECT_FALSE(Exists(QStringLiteral("proj/sub/proj")));
  // A folder whose name only starts like the item's is no subfolder.
  QDir().mkpath(Path(QStringLiteral("project2")));
  answers.Clear();
  dialog.answer = Path(QStringLiteral("project2"));
  item->CopyDir();
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Read(QStringLiteral("project2/proj/sub/f.txt")), QByteArray("f"));
}

TEST_F(PanelFileOperations, ANewFolderTakesTheNextFreeNumberAndOpensItsNameForEditing)
{
  QDir().mkpath(Path(QStringLiteral("New_Folder")));
  QDir().mkpath(Path(QStringLiteral("New_Folder_2")));
  cPanelTreeDir* entry = Entry();
  entry->NewDir();
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("New_Folder_3"))).isDir());
  auto* current = dynamic_cast<cPanelTreeBase*>(tree.currentItem());
  ASSERT_TRUE(current);
  EXPECT_EQ(current->GetPath(false, QString()), Path(QStringLiteral("New_Folder_3")));
  EXPECT_EQ(cPanelTree::GetRenameText(), QStringLiteral("New_Folder_3")) << "the rename started on the new item";
  EXPECT_TRUE(answers.Messages().isEmpty());
  cPanelTree::SetRenameText(QString());
}

TEST_F(PanelFileOperations, RenamingAFileAllowsACaseChangeAndRefusesAnotherFile)
{
  Write(QStringLiteral("a.brd"), "a");
  Write(QStringLiteral("other.brd"), "o");
  cPanelTreeDir* entry = Entry();
  auto* item = Child<cPanelTreeFile>(entry, QStringLiteral("a.brd"));
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->Rename(QStringLiteral("A.brd")));
  EXPECT_EQ(QDir(root).entryList(QDir::Files), (QStringList{"A.brd", "other.brd"}));
  EXPECT_EQ(item->GetPath(false, QString()), Path(QStringLiteral("A.brd")));
  EXPECT_EQ(item->text(0), QStringLiteral("A.brd"));
  EXPECT_FALSE(item->Rename(QStringLiteral("other.brd")));
  EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("Can't rename '%1' to '%2'\n\nFile exists")
                                              .arg(Path(QStringLiteral("A.brd")), Path(QStringLiteral("other.brd")))}));
  EXPECT_EQ(Read(QStringLiteral("other.brd")), QByteArray("o"));
  EXPECT_EQ(Read(QStringLiteral("A.brd")), QByteArray("a"));
  EXPECT_FALSE(item->Rename(QString()));
}

TEST_F(PanelFileOperations, TheOpenProjectsFolderIsNeitherDeletedNorRenamedWhileItHoldsWork)
{
  Write(QStringLiteral("proj/kelvo.epf"), "[Kelvo]\n");
  Write(QStringLiteral("proj/board.brd"), "b");
  const cScopedSetting open{"Project.Dir", Path(QStringLiteral("proj")).toUtf8().constData()};
  const QString refusal = QStringLiteral("The directory\n\n%1\n\nis currently in use.\nClose your current project before "
                                         "deleting it.")
                              .arg(Path(QStringLiteral("proj")));
  for (int answer : {mbOk, mbCancel}) {
    answers.Clear();
    answers.Answer(answer);
    EXPECT_EQ(DeleteDirectoryTree(Path(QStringLiteral("proj"))), answer == mbOk);
    EXPECT_EQ(answers.Texts(), QStringList{refusal});
    EXPECT_EQ(Read(QStringLiteral("proj/board.brd")), QByteArray("b"));
  }
  cPanelTreeDir* entry = Entry();
  auto* item = Child<cPanelTreeDir>(entry, QStringLiteral("proj"));
  ASSERT_TRUE(item);
  answers.Clear();
  EXPECT_FALSE(item->StartRename());
  EXPECT_TRUE(answers.Contains(QStringLiteral("Close your current project before renaming it.")));
  // With only the project file left the folder may be renamed, and the project follows.
  ASSERT_TRUE(QFile::remove(Path(QStringLiteral("proj/board.brd"))));
  EXPECT_TRUE(item->CanRename());
  ASSERT_TRUE(item->Rename(QStringLiteral("renamed")));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Project.Dir")), Path(QStringLiteral("renamed")));
  EXPECT_TRUE(Exists(QStringLiteral("renamed/kelvo.epf")));
  cPanelTree::SetRenameText(QString());
}

TEST_F(PanelFileOperations, DeletingAFolderRemovesALinkInsideWithoutFollowingIt)
{
  Write(QStringLiteral("outside/keep.txt"), "keep");
  Write(QStringLiteral("doomed/sub/f.txt"), "f");
  Write(QStringLiteral("doomed/.hidden"), "h");
  ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), Path(QStringLiteral("doomed/link"))));
  ASSERT_TRUE(QFile::link(Path(QStringLiteral("nowhere")), Path(QStringLiteral("doomed/dangling"))));
  EXPECT_TRUE(DeleteDirectoryTree(Path(QStringLiteral("doomed"))));
  EXPECT_FALSE(QFileInfo(Path(QStringLiteral("doomed"))).exists());
  EXPECT_EQ(Read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// A folder item that is a link to a folder outside the user's folders: delete, rename,
// copy and drag act on the link in its own folder, and nothing is dropped into what it
// points to, which stays as it was.
TEST_F(PanelFileOperations, ALinkedFolderItemIsDeletedRenamedCopiedAndDraggedAsALink)
{
  const QString link = Path(QStringLiteral("projects/p/linkdir"));
  const struct {
    const char* what;
    QVector<int> answers;
    std::function<void(cPanelTreeDir* link, cPanelTreeDir* other)> act;
    bool linkStays;         // the link is still at projects/p/linkdir
    const char* newLink;    // where another link to "outside" is afterwards; null: none
    int questions;
  } cases[] = {
      {"delete", {mbYes, mbYes}, [](cPanelTreeDir* item, cPanelTreeDir*) { item->DeleteDir(); }, false, nullptr, 1},
      {"rename", {},
       [](cPanelTreeDir* item, cPanelTreeDir*) {
         EXPECT_TRUE(item->Rename(QStringLiteral("renamed")));
         EXPECT_EQ(item->text(0), QStringLiteral("renamed"));
       },
       false, "projects/p/renamed", 0},
      {"copy", {}, [](cPanelTreeDir* item, cPanelTreeDir*) { item->CopyDir(); }, true, "projects/q/linkdir", 0},
      {"drag", {},
       [](cPanelTreeDir* item, cPanelTreeDir* other) {
         EXPECT_TRUE(other->Drop(item->GetPath(true, QString()), Qt::MoveAction, Qt::NoModifier));
       },
       false, "projects/q/linkdir", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.clear();
    QDir(Path(QStringLiteral("projects"))).removeRecursively();
    QDir(Path(QStringLiteral("outside"))).removeRecursively();
    Write(QStringLiteral("outside/keep.txt"), "keep");
    Write(QStringLiteral("projects/p/a.txt"), "a");
    Write(QStringLiteral("projects/q/b.txt"), "b");
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), link));
    auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), Path(QStringLiteral("projects")), QString(),
                                    QStringLiteral("*"), 'Z', false);
    entry->setExpanded(true);
    auto* p = Child<cPanelTreeDir>(entry, QStringLiteral("p"));
    auto* q = Child<cPanelTreeDir>(entry, QStringLiteral("q"));
    ASSERT_TRUE(p && q);
    p->setExpanded(true);
    auto* item = Child<cPanelTreeDir>(p, QStringLiteral("linkdir"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetLinkPath(), link);
    EXPECT_FALSE(item->CanDrop(Path(QStringLiteral("projects/q/b.txt")), Qt::MoveAction, Qt::NoModifier))
        << "a drop would land in what the link points to";
    answers.Clear();
    for (int answer : c.answers)
      answers.Answer(answer);
    cFileDialogAnswer dialog;
    dialog.answer = Path(QStringLiteral("projects/q"));
    c.act(item, q);

    EXPECT_EQ(QDir(Path(QStringLiteral("outside"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"keep.txt"});
    EXPECT_EQ(Read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"outside", "projects"}));
    EXPECT_EQ(QFileInfo(link).isSymLink(), c.linkStays);
    if (c.newLink) {
      const QFileInfo after(Path(QLatin1String(c.newLink)));
      EXPECT_TRUE(after.isSymLink()) << c.newLink;
      EXPECT_EQ(after.canonicalFilePath(), Path(QStringLiteral("outside")));
    }
    EXPECT_EQ(Read(QStringLiteral("projects/q/b.txt")), QByteArray("b"));
    EXPECT_FALSE(Exists(QStringLiteral("projects/q/keep.txt")));
    EXPECT_FALSE(Exists(QStringLiteral("projects/q/outside")));
    EXPECT_EQ(answers.Messages().size(), c.questions) << answers.Texts().join(QLatin1Char('|')).toStdString();
    if (c.questions > 0)
      EXPECT_EQ(answers.Messages().first().text, QStringLiteral("Delete '%1'?").arg(link)) << "the link is named";
  }
}

TEST_F(PanelFileOperations, DeletingAFolderAsksOnceForAnEmptyProjectAndTwiceForContent)
{
  const struct {
    const char* what;
    QVector<const char*> files;
    QVector<int> answers;
    int questions;
    bool deleted;
  } cases[] = {
      {"empty project", {"kelvo.epf"}, {mbYes}, 1, true},
      {"content", {"kelvo.epf", "a.brd"}, {mbYes, mbYes}, 2, true},
      {"content, second No", {"a.brd"}, {mbYes, mbNo}, 2, false},
      {"first No", {"a.brd"}, {mbNo}, 1, false},
  };
  for (const auto& c : cases) {
    tree.clear();
    QDir(Path(QStringLiteral("d"))).removeRecursively();
    for (const char* file : c.files)
      Write(QStringLiteral("d/") + QLatin1String(file), "x");
    answers.Clear();
    for (int answer : c.answers)
      answers.Answer(answer);
    auto* item = Child<cPanelTreeDir>(Entry(), QStringLiteral("d"));
    ASSERT_TRUE(item) << c.what;
    item->DeleteDir();
    EXPECT_EQ(answers.Messages().size(), c.questions) << c.what;
    EXPECT_EQ(!QFileInfo::exists(Path(QStringLiteral("d"))), c.deleted) << c.what;
  }
}

TEST_F(PanelFileOperations, ANewProjectGetsTheNextNumberHoldsOnlyItsFileAndIsOpened)
{
  CloseEditorWindowsAndPanel();
  QDir().mkpath(Path(QStringLiteral("New_Project")));
  cControlPanel* panel = cControlPanel::Instance();
  ASSERT_TRUE(panel);
  cPanelTreeDir* entry = Entry();
  entry->NewProject();
  const QString made = Path(QStringLiteral("New_Project_2"));
  EXPECT_EQ(QDir(made).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kelvo.epf"});
  EXPECT_EQ(ReadFileBytes(made + QStringLiteral("/kelvo.epf")), QByteArray("[Kelvo]\nVersion=\"09 06 02\""));
  EXPECT_EQ(QDir::cleanPath(KelvoRc.GetString(QStringLiteral("Project.Dir"))), made);
  auto* item = Child<cPanelTreeDir>(entry, QStringLiteral("New_Project_2"));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->IsProject());
  EXPECT_EQ(cPanelTree::GetRenameText(), QStringLiteral("New_Project_2"));
  cPanelTree::SetRenameText(QString());
  CloseEditorWindowsAndPanel();
}

TEST_F(PanelFileOperations, TheFileMenuOffersRenameAndDeleteOnlyForTheUsersOwnFiles)
{
  Write(QStringLiteral("a.txt"), "a");
  cPanelTreeDir* entry = Entry();
  const auto texts = [](QMenu* menu) {
    QStringList list;
    for (const QAction* action : menu->actions())
      list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    delete menu;
    return list;
  };
  auto* own = Child<cPanelTreeFile>(entry, QStringLiteral("a.txt"));
  ASSERT_TRUE(own);
  EXPECT_EQ(texts(own->cPanelTreeFile::ContextMenu()),
            (QStringList{"&Open", "Show in Explorer", "&Rename", "&Delete", "&Copy"}));
  auto* example = new cPanelTreeFile(entry, GetProgramFolder() + QStringLiteral("/bin/example.txt"), nullptr, nullptr,
                                     false, false);
  EXPECT_EQ(texts(example->ContextMenu()), (QStringList{"&Open", "Show in Explorer", "&Copy"}));
  EXPECT_FALSE(example->CanRename());
  auto* managed = new cPanelTreeFile(entry, Path(QStringLiteral("m.lbr")), nullptr, nullptr, false, true);
  EXPECT_EQ(texts(managed->ContextMenu()), (QStringList{"&Open", "Show in Explorer", "&Copy"}));
}

}  // namespace

namespace {

// The same through the control panel's own tree, as a user does it: the context menu's
// entries on the link, the name typed into the tree's editor, and the tree as it shows
// the folder afterwards.
class PanelLinkedFolder : public tPanelTreeTest {
protected:
  void SetUp() override
  {
    tPanelTreeTest::SetUp();
    panel = cControlPanel::Instance();
    tree = panel->GetMain()->GetTree();
    tree->clear();
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("outside"))));
    ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("outside/keep.txt")), "keep"));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("projects/p"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), Path(QStringLiteral("projects/p/linkdir"))));
    auto* entry = new cPanelTreeDir(tree, QStringLiteral("Projects"), Path(QStringLiteral("projects")), QString(),
                                    QStringLiteral("*"), 'Z', false);
    tree->expandItem(entry);
    folder = static_cast<cPanelTreeDir*>(ChildNamed(entry, QStringLiteral("p")));
    ASSERT_NE(folder, nullptr);
    tree->expandItem(folder);
  }
  void TearDown() override
  {
    tree->clear();
    tPanelTreeTest::TearDown();
  }
  cPanelTreeDir* Link(const QString& name) const { return static_cast<cPanelTreeDir*>(ChildNamed(folder, name)); }
  // The entry of the item's context menu, triggered.
  static void Choose(cPanelTreeDir* item, const QString& entry)
  {
    std::unique_ptr<QMenu> menu(item->ContextMenu());
    for (QAction* action : menu->actions())
      if (action->text() == entry) {
        action->trigger();
        return;
      }
    ADD_FAILURE() << "no entry " << entry.toStdString();
  }

  cControlPanel* panel = nullptr;
  cPanelTree* tree = nullptr;
  cPanelTreeDir* folder = nullptr;
};

TEST_F(PanelLinkedFolder, TheMenuDeletesTheLinkAndTheTreeDropsIt)
{
  cPanelTreeDir* link = Link(QStringLiteral("linkdir"));
  ASSERT_NE(link, nullptr);
  tree->setCurrentItem(link);
  answers.Answer(mbYes);
  Choose(link, QStringLiteral("&Delete"));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Delete '%1'?").arg(Path(QStringLiteral("projects/p/linkdir")))});
  EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("outside/keep.txt"))), QByteArray("keep"));
  EXPECT_FALSE(QFileInfo(Path(QStringLiteral("projects/p/linkdir"))).isSymLink());
  EXPECT_EQ(ChildNames(folder), QStringList());
}

TEST_F(PanelLinkedFolder, ANameTypedInTheTreeRenamesTheLinkBesideItself)
{
  cPanelTreeDir* link = Link(QStringLiteral("linkdir"));
  ASSERT_NE(link, nullptr);
  tree->setCurrentItem(link);
  ASSERT_TRUE(link->StartRename());
  link->setText(0, QStringLiteral("renamed"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("projects/p/renamed"))).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("renamed")))) << "the folder it points to stays where it is";
  EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("outside/keep.txt"))), QByteArray("keep"));
  EXPECT_EQ(ChildNames(folder), QStringList{"renamed"});
  // Its contents are still those of the folder it points to.
  tree->expandItem(link);
  EXPECT_EQ(ChildNames(link), QStringList{"keep.txt"});
  SaveScreenshot(panel, QStringLiteral("panel_renamed_link"));
}

}  // namespace

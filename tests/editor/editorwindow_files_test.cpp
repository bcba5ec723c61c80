// An editor window and the files around it: its title, the files it answers for, the
// commands that recent files and dropped files become, the file-locking box and the
// two windows of a design block.
#include "../commands/command_window.h"
#include "dialog_driver.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "filelocation.h"
#include "files.h"
#include "kelvorc.h"
#include "model/o_designblock.h"
#include "model/o_device.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "application_sheet.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindowcore.h"
#include "editor/windowfiles.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "scoped_environment.h"
#include "screenshot.h"
#include "u_ctrl/bannernotification.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QCoreApplication>
#include <QEvent>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace CommandTest;

namespace EditorFilesTest {

// A window of the kind with its drawing named by the path.
std::unique_ptr<tDrawingWindow> MakeWindow(int kind, const QString& path)
{
  // A kind that is neither wkBoard nor wkSchematic gets a library drawing, so a new window kind
  // needs its own branch here. The path only names the drawing; the helper itself neither writes
  // nor reads a file under it.
  const char* type = kind == wkBoard ? "board" : kind == wkSchematic ? "schematic" : "library";
  auto w = std::make_unique<tDrawingWindow>(kind, type);
  w->drawing()->SetFilePath(path);
  w->window->UpdateTitle();
  return w;
}

// Makes a footprint or device set of the library the edited object.
void EditObject(tDrawingWindow& w, bool deviceSet, const QString& name)
{
  // The library is used without a null check, so the window has to be one made for wkLibrary.
  oLibrary* library = w.drawing()->GetLibrary();
  oAny* object = nullptr;
  if (deviceSet)
    object = new oDeviceSet(library);
  else
    object = new oPackage(library);
  // The object is named before it goes into the library and becomes the current object last. The
  // title tests depend on that final step: with "SO8" the full title ends in "(SO8.fpt)".
  object->SetName(name);
  library->Insert(object);
  w.drawing()->SetCurrentObject(object);
}

// The command code and its word that the window queued, as "code text".
QString QueuedCommand(cEditorWindow& window)
{
  // Only the first queued command is reported, because reading stops at the first end of line or
  // end of command. An empty queue gives an empty string, which the drop test compares with when
  // nothing should have been queued.
  QStringList parts;
  CommandQueue& queue = window.GetQueue();
  for (int i = 0; i < queue.Count(); ++i) {
    const cEvent* entry = queue.At(i);
    if (entry->code == evEndOfLine || entry->code == evEndOfCommand)
      break;
    // An entry without text, such as the command itself, is shown by its code, and one with text
    // by that text. OpenRecentFile("r.lbr") therefore reads as the number of cmdOpen, a space and
    // "r.lbr". The test is for null, so an entry with empty but non-null text would add an empty
    // part.
    parts << (entry->GetText().isNull() ? QString::number(entry->code) : entry->GetText());
  }
  return parts.join(QLatin1Char(' '));
}

TEST(EditorFiles, TitlesNameTheFileAndWhatIsEdited)
{
  struct tCase {
    const char* name;
    int kind;
    const char* path;
    int managedVersion;
    bool edits;
    const char* footprint;
    const char* full;
    const char* shortTitle;
  };
  // A managedVersion of -1 leaves the library's location alone, and a null footprint means that no
  // object is edited. The short title stays the bare file name in the cases with version, edits or
  // footprint too.
  const tCase cases[] = {
    {"board", wkBoard, "/data/x.brd", -1, false, nullptr, "Board - /data/x.brd", "x.brd"},
    {"schematic", wkSchematic, "/data/x.sch", -1, false, nullptr, "Schematic - /data/x.sch", "x.sch"},
    {"library", wkLibrary, "/l/r.lbr", -1, false, nullptr, "Library - /l/r.lbr", "r.lbr"},
    {"library with a footprint edited", wkLibrary, "/l/r.lbr", -1, false, "SO8", "Library - /l/r.lbr (SO8.fpt)", "r.lbr"},
    {"managed library with edits", wkLibrary, "/m/r.lbr", 4, true, nullptr, "Managed Library r.lbr Version 4 + Edits", "r.lbr"},
    {"managed library", wkLibrary, "/m/r.lbr", 12, false, "SO8", "Managed Library r.lbr Version 12 (SO8.fpt)", "r.lbr"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = MakeWindow(c.kind, QLatin1String(c.path));
    // The location is set after MakeWindow has already updated the title, so GetDocumentTitle has
    // to reflect the library's present state. For version 4 with flag 1 it gives "Version 4 +
    // Edits"; with flag 0 the suffix is missing, as in "Version 12 (SO8.fpt)".
    if (c.managedVersion >= 0) {
      cFileLocation location(QLatin1String(c.path));
      location.kind = cFileLocation::flManagedItem;
      location.urn = QStringLiteral("urn:kelvo.library:r");
      location.number = c.managedVersion;
      location.flag = c.edits ? 1 : 0;
      w->drawing()->GetLibrary()->SetFileLocation(location);
    }
    if (c.footprint)
      EditObject(*w, false, QLatin1String(c.footprint));
    EXPECT_EQ(w->window->GetDocumentTitle(true), QLatin1String(c.full));
    EXPECT_EQ(w->window->GetDocumentTitle(false), QLatin1String(c.shortTitle));
  }
  // This window never gets a document, and asking for its title must still work. QString compares
  // null and empty as equal, so either result passes.
  cEditorWindow empty(wkBoard);
  EXPECT_EQ(empty.GetDocumentTitle(true), QString());
}

TEST(EditorFiles, AWindowAnswersForItsFileAndItsKind)
{
  struct tCase {
    const char* name;
    int kind;
    const char* asked;
    bool shows;
  };
  // ShowsFile is asked with either a full path or a bare extension, and letter case must not
  // matter for either. The partner case keeps the same base name: a board window for /data/x.brd
  // must not answer for /data/x.sch.
  const tCase cases[] = {
    {"own file", wkBoard, "/data/x.brd", true},
    {"own file in other case", wkBoard, "/DATA/X.BRD", true},
    {"the kind's extension", wkBoard, ".brd", true},
    {"the kind's extension in capitals", wkBoard, ".BRD", true},
    {"another kind's extension", wkBoard, ".sch", false},
    {"the partner's file", wkBoard, "/data/x.sch", false},
    {"a schematic's extension", wkSchematic, ".sch", true},
    {"a library's extension", wkLibrary, ".lbr", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The window's own file gets the extension of its kind, for example /data/x.sch for a
    // schematic, so the question ".sch" agrees with both the kind and the name.
    const char* extension = c.kind == wkBoard ? ".brd" : c.kind == wkSchematic ? ".sch" : ".lbr";
    auto w = MakeWindow(c.kind, QStringLiteral("/data/x") + QLatin1String(extension));
    EXPECT_EQ(w->window->ShowsFile(QLatin1String(c.asked)), c.shows);
  }
}

TEST(EditorFiles, RecentFilesBecomeCommandsByTheirExtension)
{
  struct tCase {
    const char* file;
    int code;
  };
  // The capitals in "a.SCH" and "p.ULP" check that the extension is matched without regard to
  // case. The apostrophe in "it's.brd" checks the quoting, since an unescaped one could end a
  // quoted name early. Extensions without a command of their own here, .dev and .txt, end up as
  // cmdEdit.
  const tCase cases[] = {
    {"it's.brd", cmdOpen}, {"a.SCH", cmdOpen}, {"r.lbr", cmdOpen}, {"s.scr", cmdScript},
    {"p.ULP", cmdRun},     {"d.dev", cmdEdit}, {"notes.txt", cmdEdit},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.file);
    auto w = MakeWindow(wkBoard, QStringLiteral("/data/x.brd"));
    // OpenRecentFile is judged by the command it leaves in the queue, which is not executed here.
    // That is why the file names in the table need not exist.
    w->window->OpenRecentFile(QLatin1String(c.file));
    // Quoted for the script text, the name comes back whole.
    EXPECT_EQ(QueuedCommand(*w->window), QStringLiteral("%1 %2").arg(c.code).arg(QLatin1String(c.file)));
    ClearCommandQueue(w->window->GetQueue());
  }
}

TEST(EditorFiles, DroppedFilesAreTakenByTheDrawingTheyFit)
{
  enum { board, schematic, library, deviceSetEdited, footprintEdited };
  struct tCase {
    const char* name;
    int drawing;
    const char* file;
    Qt::DropAction action;
    bool taken;
    const char* command;
  };
  const tCase cases[] = {
    {"device set on a board", board, "/R@rcl.dev", Qt::CopyAction, false, nullptr},
    {"device set on a schematic", schematic, "/R@rcl.dev", Qt::CopyAction, true, "ADD R@rcl"},
    {"device set on a library", library, "/R@rcl.dev", Qt::CopyAction, true, "COPY R.dev@rcl"},
    {"marked device set on a library", library, "/\x01R@rcl.dev", Qt::CopyAction, true, "COPY R.dev@rcl"},
    {"footprint on a board", board, "/SO8@ref.fpt", Qt::CopyAction, true, "ADD SO8@ref"},
    {"footprint on a schematic", schematic, "/SO8@ref.fpt", Qt::CopyAction, false, nullptr},
    {"footprint on a device set", deviceSetEdited, "/SO8@ref.pac", Qt::CopyAction, true, "PACKAGE SO8.pac@ref"},
    {"footprint on a footprint", footprintEdited, "/SO8@ref.pac", Qt::CopyAction, true, "COPY SO8.pac@ref"},
    {"symbol on a schematic", schematic, "/G@ref.sym", Qt::CopyAction, false, nullptr},
    {"symbol on a library", library, "/G.sym", Qt::CopyAction, true, "COPY G"},
    {"schematic moved", schematic, "/d/y.sch", Qt::MoveAction, true, "EDIT /d/y.sch"},
    {"schematic copied", schematic, "/d/y.sch", Qt::CopyAction, true, "PASTE /d/y.sch"},
    {"board moved onto a board", board, "/d/y.brd", Qt::MoveAction, true, "EDIT /d/y.brd"},
    {"board on a library", library, "/d/y.brd", Qt::CopyAction, false, nullptr},
    {"library on a library", library, "/d/z.lbr", Qt::CopyAction, true, "OPEN /d/z.lbr"},
    {"library on a board", board, "/d/z.lbr", Qt::CopyAction, false, nullptr},
    {"script anywhere", library, "/d/s.scr", Qt::CopyAction, true, "SCRIPT /d/s.scr"},
    {"user program anywhere", board, "/d/p.ulp", Qt::MoveAction, true, "RUN /d/p.ulp"},
    {"a linked file", board, "/d/p.ulp", Qt::LinkAction, false, nullptr},
    {"another file", board, "/d/notes.txt", Qt::CopyAction, false, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The two values for edited objects fall through to wkLibrary, because a device set or
    // footprint is edited inside a library window. EditObject then makes the difference between
    // them.
    const int kind = c.drawing == board ? wkBoard : c.drawing == schematic ? wkSchematic : wkLibrary;
    auto w = MakeWindow(kind, QStringLiteral("/data/x.brd"));
    // A schematic window needs a sheet as its current object before a device set can be added to
    // it, so sheet 1 is selected by hand.
    if (c.drawing == schematic)
      w->drawing()->SetCurrentObject(w->drawing()->GetSchematic()->GetSheetByID(cSheetID(1, QString())));
    if (c.drawing == deviceSetEdited || c.drawing == footprintEdited)
      EditObject(*w, c.drawing == deviceSetEdited, QStringLiteral("E"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8(c.file))});
    // Enter and drop are sent straight to the window with the same data and action, so no real
    // drag is needed. Both answers are checked because a window could accept the drag and then
    // refuse the drop. The data lives on the stack and must outlast both events, which only point
    // to it.
    QDragEnterEvent enter(QPoint(5, 5), c.action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->window.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    QDropEvent drop(QPointF(5, 5), c.action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->window.get(), &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    if (c.taken) {
      EXPECT_EQ(drop.dropAction(), c.action);
    }
    QString expected;
    // The table's text is split at its first space: "EDIT /d/y.sch" gives the code of EDIT
    // followed by "/d/y.sch". The result of FindCommandByName is dereferenced directly, so the
    // first word has to be an existing command. Without a command, expected stays empty and a
    // refused drop must have queued nothing.
    if (c.command) {
      const QString text = QString::fromUtf8(c.command);
      expected = QStringLiteral("%1 %2")
                   .arg(FindCommandByName(qPrintable(text.section(QLatin1Char(' '), 0, 0)))->code)
                   .arg(text.section(QLatin1Char(' '), 1));
    }
    EXPECT_EQ(QueuedCommand(*w->window), expected);
  }
}

TEST(EditorFiles, DataWithoutFilesIsNotTaken)
{
  auto w = MakeWindow(wkBoard, QStringLiteral("/data/x.brd"));
  QMimeData data;
  // The text is a path that would be run if it came as a file URL, as the drop table shows for
  // /d/p.ulp. Here it is plain text only, so the refusal must come from the missing URLs and not
  // from the extension.
  data.setText(QStringLiteral("/d/p.ulp"));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w->window.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_TRUE(w->window->GetQueue().IsEmpty());
}

// ---- File locks ----

TEST(EditorFiles, TheLockBoxOffersToDeleteOnlyAnotherUsersLock)
{
  struct tCase {
    const char* name;
    const char* folder;
    bool foreignLock;
    bool deleteOffered;
  };
  const tCase cases[] = {
    {"another user's lock", nullptr, true, true},
    // Not even the superuser can make files in the process tree.
    {"a lock that cannot be made", "/proc", false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Locking is switched on before the window exists, so the check runs with this value whatever
    // the settings held before.
    cScopedSetting locking(QStringLiteral("Option.FileLocking"), QStringLiteral("1"));
    QTemporaryDir dir;
    const QString folder = c.folder ? QString::fromLatin1(c.folder) : dir.path();
    const QString path = folder + QStringLiteral("/kelvo-lock-test.brd");
    if (c.foreignLock) {
      // The lock of a file lies in the same folder and is named with a leading dot and ".lck" at
      // the end: kelvo-lock-test.brd is locked by .kelvo-lock-test.brd.lck.
      QFile lock(folder + QStringLiteral("/.kelvo-lock-test.brd.lck"));
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
      // The first line is the owner and the second the host. The text reaches the disk when the
      // QFile closes at the end of this block, before CheckFileLock reads it.
      lock.write("someone\nelsewhere\n2026-12-18 10:00\n");
    }
    cMessageAnswers answers;
    auto w = MakeWindow(wkBoard, path);
    QStringList buttons;
    QString title;
    QString text;
    cModalDriver driver;
    // The answer is queued before the check, because CheckFileLock shows a modal box and does not
    // return until it is closed. Title and buttons are collected before the click on Ignore, which
    // ends the box.
    driver.Queue([&](QWidget* box) {
      title = box->windowTitle();
      for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
        buttons << button->text();
      ClickButton(box, QStringLiteral("Ignore"));
    });
    // The flag is set first so that the later IsPairLockCheck expectation means something:
    // CheckFileLock has to clear it.
    w->window->SetPairLockCheck(true);
    w->window->CheckFileLock(false);
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("File locking"));
    // Both lists are sorted because only the set of buttons matters here, not their order in the
    // box. "Delete lock" is the one that may differ; without a foreign lock there is nothing of
    // another user to remove.
    buttons.sort();
    QStringList expected{QStringLiteral("Ignore"), QStringLiteral("Retry"), QStringLiteral("Save as...")};
    if (c.deleteOffered)
      expected << QStringLiteral("Delete lock");
    expected.sort();
    EXPECT_EQ(buttons, expected);
    EXPECT_FALSE(w->window->IsPairLockCheck());
    // The problem was reported: an unforced check asks no more, a forced one does.
    w->window->CheckFileLock(false);
    // Handled counts over the driver's whole life, so a count that stays at 1 shows that the
    // second check opened no box. The forced check afterwards brings it to 2.
    EXPECT_EQ(driver.Handled(), 1);
    driver.Queue([](QWidget* box) { ClickButton(box, QStringLiteral("Ignore")); });
    w->window->CheckFileLock(true);
    EXPECT_EQ(driver.Handled(), 2);
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
  }
}

TEST(EditorFiles, DeletingAnotherUsersLockLocksTheFileForThisWindow)
{
  cScopedSetting locking(QStringLiteral("Option.FileLocking"), QStringLiteral("1"));
  QTemporaryDir dir;
  const QString lockPath = dir.filePath(QStringLiteral(".x.brd.lck"));
  {
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("someone\nelsewhere\n2026-12-18 10:00\n");
  }
  cMessageAnswers answers;
  auto w = MakeWindow(wkBoard, dir.filePath(QStringLiteral("x.brd")));
  cModalDriver driver;
  // A single answer is queued, since removing the lock and checking again must happen within one
  // CheckFileLock call.
  driver.Queue([](QWidget* box) { ClickButton(box, QStringLiteral("Delete lock")); });
  w->window->CheckFileLock(false);
  EXPECT_EQ(driver.Handled(), 1) << "the check after deleting finds no problem";
  QFile lock(lockPath);
  // Opening for reading fails if the file is missing, so this line already shows that a lock
  // exists again after the deletion. The next check shows that it is no longer the other user's.
  // The window is still alive here and so still holds its lock.
  ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
  EXPECT_FALSE(lock.readAll().startsWith("someone"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

// A board opened through a link is saved into the file the link leads to, so the lock
// lies beside that file: another user's lock there stops the save, and the program's
// own lock is made there while the board is open and goes when it closes.
TEST(EditorFiles, ABoardOpenedThroughALinkIsLockedBesideTheFileItLeadsTo)
{
  struct tCase {
    const char* what;
    std::vector<std::pair<QString, QString>> links;  // link, what it holds ('@' the folder)
    const char* opened;
  };
  const QString real = QStringLiteral("real/r.brd");
  // A relative link is resolved from the folder it lies in, not from the working folder. In the
  // last case l.brd leads to sub/m.brd, and that one needs "../real/r.brd" to get out of sub
  // again.
  const tCase cases[] = {
    {"a relative link", {{"l.brd", real}}, "l.brd"},
    {"a link into another folder by its full name", {{"sub/l.brd", QStringLiteral("@/real/r.brd")}}, "sub/l.brd"},
    {"a link to a link", {{"l.brd", QStringLiteral("sub/m.brd")}, {"sub/m.brd", QStringLiteral("../") + real}},
     "l.brd"},
  };
  const QByteArray board = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  ASSERT_FALSE(board.isEmpty());
  const QByteArray foreign = "bob\nfarhost\n01.01.2026 10:00.00\n";
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir work;
    QTemporaryDir home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    // The temporary folder may itself be reached through a link. With its canonical path, the
    // links made by the case are the only ones on the way to the board.
    const QString folder = QDir(work.path()).canonicalPath();
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("sub")));
    const QString file = folder + QLatin1Char('/') + real;
    const QString lock = folder + QStringLiteral("/real/.r.brd.lck");
    for (const auto& [link, destination] : c.links) {
      QString held = destination;
      held.replace(QLatin1Char('@'), folder);
      // The system call stores the text as given, so a relative destination stays relative. It
      // does not need the destination to exist: l.brd is made before sub/m.brd, and the board
      // itself is written later.
      ASSERT_EQ(::symlink(QFile::encodeName(held).constData(),
                          QFile::encodeName(folder + QLatin1Char('/') + link).constData()),
                0);
    }
    const QString opened = folder + QLatin1Char('/') + QLatin1String(c.opened);
    // The locks that a lock beside a name of the chain would have.
    QStringList besideLinks;
    // For the link sub/l.brd this gives the name .l.brd.lck in the folder sub. The directory part
    // has to bring its own slash, as the dot is appended straight to it.
    for (const auto& link : c.links)
      besideLinks << folder + QLatin1Char('/') + GetDirectoryPart(link.first, true) + QLatin1Char('.') +
                       GetFileNamePart(link.first) + QStringLiteral(".lck");
    cProcessOptions options;
    options.home = home.path();
    options.workingDirectory = folder;
    options.timeoutMs = 60000;
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());

    // Another user's lock beside the file.
    ASSERT_TRUE(WriteFileBytes(file, board));
    ASSERT_TRUE(WriteFileBytes(lock, foreign));
    // LAYER changes the board so that WRITE has something to save, and QUIT ends the run. With the
    // foreign lock in place the save must fail and the exit code be 1.
    cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("LAYER 200 a; WRITE; QUIT"), opened}, options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    QString said = SaidByRun(run);
    EXPECT_EQ(run.exitCode, 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("File locking"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("is locked on host 'farhost' from owner 'bob'"))) << said.toStdString();
    // The message names the path the user opened, which is the link, although the lock that
    // stopped the save lies beside the real file.
    EXPECT_TRUE(said.contains(QStringLiteral("%1 not saved").arg(opened))) << said.toStdString();
    // Comparing whole contents shows that neither the board nor the other user's lock was touched.
    // The link must also still be a link, since a save that replaced it by a plain file would cut
    // it off from the board.
    EXPECT_EQ(ReadFileBytes(file), board);
    EXPECT_EQ(ReadFileBytes(lock), foreign);
    EXPECT_TRUE(QFileInfo(opened).isSymLink());

    // No foreign lock, locking on: a user program run while the board is open looks
    // for the locks.
    ASSERT_TRUE(QFile::remove(lock));
    const QString probe = folder + QStringLiteral("/probe.ulp");
    const QString seen = folder + QStringLiteral("/seen.txt");
    // The program takes the names to look for and, as its last argument, the file to write. It
    // prints how many files match each name. With two links there are three names, argc is 5 and i
    // runs from 1 to 3, so the output is 1, 0, 0 on separate lines.
    ASSERT_TRUE(WriteFileBytes(probe, "string names[];\n"
                                      "output(argv[argc - 1], \"wt\") {\n"
                                      "  for (int i = 1; i < argc - 1; ++i)\n"
                                      "    printf(\"%d\\n\", fileglob(names, argv[i]));\n"
                                      "}\n"));
    ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/user.rc"), "Option.FileLocking = \"1\"\n"));
    // RUN stands before LAYER and WRITE, so the locks are looked for as soon as the board is open,
    // not only once it is changed or saved. The real lock comes first and the output file last,
    // the order the program and the expected text both rely on.
    QString commands = QStringLiteral("RUN '%1' '%2'").arg(probe, lock);
    for (const QString& beside : besideLinks)
      commands += QStringLiteral(" '%1'").arg(beside);
    commands += QStringLiteral(" '%1'; LAYER 200 a; WRITE; QUIT").arg(seen);
    run = RunKelvo({QStringLiteral("-U"), folder + QStringLiteral("/user.rc"), QStringLiteral("-C"), commands, opened},
                   options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    said = SaidByRun(run);
    EXPECT_EQ(run.exitCode, 0) << said.toStdString();
    EXPECT_EQ(said, QString());
    QString expected = QStringLiteral("1\n");
    for (int i = 0; i < besideLinks.size(); ++i)
      expected += QStringLiteral("0\n");
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(seen)), expected) << "the lock beside the file, none beside a link";
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock goes when the board closes";
    for (const QString& beside : besideLinks)
      EXPECT_FALSE(QFileInfo::exists(beside)) << beside.toStdString();
    EXPECT_TRUE(QFileInfo(opened).isSymLink());
    // The new layer is looked for in the real file, which proves that the save went through the
    // chain of links.
    EXPECT_TRUE(ReadFileBytes(file).contains("<layer number=\"200\" name=\"a\""));
  }
}

// ---- Examples ----

// The demonstration project as the control panel opens it: a copy of its folder in the
// program's temporary folder, the board and its schematic in their windows.
class ExampleCopy : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    // File dialogs are answered by this hook instead of a user. What a dialog proposed is noted as
    // "title: name filters", and an empty answer returns no file, which counts as cancelling. The
    // former hook is kept so that TearDown can put it back.
    previousHook = SetFileDialogContextHook([this](FileDialogContext& context) {
      asked << context.title + QStringLiteral(": ") + context.fileName + QStringLiteral(" ") + context.filters;
      return answer.isEmpty() ? QStringList() : QStringList{answer};
    });
  }
  void TearDown() override
  {
    // The windows go while the hook is still set, so a dialog opened during closing would still be
    // answered by the fixture.
    Close();
    SetFileDialogContextHook(previousHook);
  }
  // A failed ASSERT leaves only this method, not the test that called it, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE. QFile::copy does not overwrite, so opening again works only if the
  // target folder holds none of the three files.
  void Open()
  {
    const QString copy = cTempFolder::Instance().GetSubFolder(QStringLiteral("led-driver")) +
                         QStringLiteral("/led-driver");
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const char* name : {"led-driver.brd", "led-driver.sch", "kelvo.epf"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/"
                                             "led-driver/") + QLatin1String(name),
                              copy + QLatin1Char('/') + QLatin1String(name)));
    // Only the board is opened by name; its schematic has to come up along with it. Both windows
    // are then found by their extension, so no other board or schematic window should be open.
    ASSERT_TRUE(OpenFileWindow(cControlPanel::Instance(), copy + QStringLiteral("/led-driver.brd"), 0, false,
                               nullptr, 0, QString(), cFileLocation()));
    board = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
    schematic = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
    ASSERT_TRUE(board && schematic) << answers.Texts().join('|').toStdString();
    // Commands left from starting the windows are dropped, so that they cannot mix with those the
    // test causes later.
    ClearCommandQueue(board->GetQueue());
    ClearCommandQueue(schematic->GetQueue());
    ASSERT_TRUE(cTempFolder::Instance().Contains(schematic->GetDrawing()->GetFilePath()));
  }
  // May be called repeatedly and with nothing open: the QPointers become null with their windows,
  // and deleting null does nothing. Both raw pointers are read before the first delete, so
  // deleting the board window must not destroy the schematic's.
  void Close()
  {
    for (cEditorWindow* window : {board.data(), schematic.data()})
      delete window;
    if (cControlPanel::Existing())
      delete cControlPanel::Existing();
  }
  static bool ShowsBanner(cEditorWindow* window)
  {
    // isHidden is used rather than isVisible because a widget inside a window that is not shown is
    // never visible, yet it counts as hidden only if it was hidden itself. A banner without text
    // does not count as shown.
    cBannerNotification* banner = window->GetCore()->GetBanner();
    return banner && !banner->isHidden() && !banner->GetMessageLabel()->text().isEmpty();
  }
  // File > Save as... of the window's menu.
  static void SaveAs(cEditorWindow* window)
  {
    QAction* entry = nullptr;
    // The text is compared with its mnemonic mark, so moving the "&" in the menu entry breaks the
    // search. If several actions match, the first is taken.
    for (QAction* action : window->findChildren<QAction*>())
      if (!entry && action->text() == QStringLiteral("Save &as..."))
        entry = action;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // Processing the window's events lets the work started by the entry finish, so callers can
    // check file names and banners right afterwards.
    window->ProcessEvents();
  }
  // The folder member must be set first: with "a" and "mine.sch" this gives a/mine.sch in the
  // temporary home.
  QString Mine(const char* name) const { return home.filePath(folder + QLatin1Char('/') + QLatin1String(name)); }

  QTemporaryDir home;
  // Members are initialised in the order of their declaration, so home has to stay above this
  // line, which takes its path from it.
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cMessageAnswers answers;
  QPointer<cEditorWindow> board;
  QPointer<cEditorWindow> schematic;
  QString folder;
  QString answer;
  QStringList asked;
  cFileDialogContextHook previousHook;
};

// Saved as the user's own file, the example is no resource any more: the banner goes
// from the window saved and from its partner's, which went along, and stays gone
// through the next saves. The dialog proposes the window's own drawing and kind.
TEST_F(ExampleCopy, SaveAsIntoTheUsersFolderTakesTheReadOnlyBannerFromBothWindows)
{
  tApplicationSheet sheet;
  struct Case {
    const char* window;
    const char* proposed;
    const char* mine;
    const char* folder;
  };
  const Case cases[] = {
      {"schematic", "Save as: led-driver.sch Schematics (*.sch)", "mine.sch", "a"},
      {"board", "Save as: led-driver.brd Boards (*.brd)", "mine.brd", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    Close();
    ASSERT_NO_FATAL_FAILURE(Open());
    // The two passes save into folders of their own, so the second does not meet files from the
    // first.
    folder = QLatin1String(c.folder);
    ASSERT_TRUE(QDir(home.path()).mkpath(folder));
    ASSERT_TRUE(ShowsBanner(schematic));
    cEditorWindow* saved = QLatin1String(c.window) == QLatin1String("board") ? board : schematic;
    schematic->resize(1000, 700);
    SaveScreenshot(schematic, QStringLiteral("example_banner_before_save_as_%1").arg(QLatin1String(c.window)));
    asked.clear();
    answer = Mine(c.mine);
    SaveAs(saved);
    EXPECT_EQ(asked, QStringList{QLatin1String(c.proposed)});
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    // Only one name was given, yet both drawings must have moved: answering mine.sch for the
    // schematic also makes the board mine.brd in the same folder. The single entry in asked shows
    // that the partner was saved without a dialog of its own.
    EXPECT_EQ(board->GetDrawing()->GetFilePath(), Mine("mine.brd"));
    EXPECT_EQ(schematic->GetDrawing()->GetFilePath(), Mine("mine.sch"));
    EXPECT_FALSE(ShowsBanner(schematic));
    EXPECT_FALSE(ShowsBanner(board));
    EXPECT_FALSE(schematic->IsReadOnlyResource());
    EXPECT_FALSE(board->IsReadOnlyResource());
    const QImage after =
        SaveScreenshot(schematic, QStringLiteral("example_banner_after_save_as_%1").arg(QLatin1String(c.window)));
    EXPECT_FALSE(after.isNull());

    // A change saved in place: still no banner, and the files read back as the pair.
    TypeCommandLine(schematic, QStringLiteral("GRID MM; TEXT 'mine' (10 10);"));
    TypeCommandLine(schematic, QStringLiteral("WRITE;"));
    EXPECT_FALSE(ShowsBanner(schematic));
    // The count is still the one from Save As, so WRITE went to the new name without asking again.
    EXPECT_EQ(asked.size(), 1) << asked.join('|').toStdString();
    std::unique_ptr<oDrawing> read(LoadDrawingFile(Mine("mine.sch"), cFileLocation(Mine("mine.sch")), false, true));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->GetSchematic(), nullptr);
    EXPECT_TRUE(ReadFileBytes(Mine("mine.sch")).contains(">mine</text>"));
    // Save As again, cancelled: each window proposes its own drawing under its new name.
    const std::pair<cEditorWindow*, const char*> again[] = {{schematic, "Save as: mine.sch Schematics (*.sch)"},
                                                            {board, "Save as: mine.brd Boards (*.brd)"}};
    for (const auto& [window, proposal] : again) {
      asked.clear();
      // With an empty answer the hook cancels the dialog. Only the proposal is of interest here,
      // and asked is cleared for each window so that it holds just that one.
      answer.clear();
      SaveAs(window);
      EXPECT_EQ(asked, QStringList{QLatin1String(proposal)});
    }
    std::unique_ptr<oDrawing> readBoard(LoadDrawingFile(Mine("mine.brd"), cFileLocation(Mine("mine.brd")), false, true));
    ASSERT_NE(readBoard, nullptr);
    EXPECT_NE(readBoard->GetBoard(), nullptr);
  }
}

// ---- Design blocks ----

TEST(EditorFiles, TheTwoWindowsOfADesignBlockCloseTogether)
{
  cControlPanel* panel = cControlPanel::Instance();
  cMessageAnswers answers;
  cDocumentManager& manager = cDocumentManager::Instance();
  ManagedRef boardDocument = manager.CreateNewDocument(manager.FindTypeById("board"));
  ManagedRef schematicDocument = manager.CreateNewDocument(manager.FindTypeById("schematic"));
  // QPointers let the test see the windows being destroyed; with plain pointers the checks after
  // closing would touch deleted objects.
  QPointer<cEditorWindow> boardWindow = new cEditorWindow(wkBoard);
  QPointer<cEditorWindow> schematicWindow = new cEditorWindow(wkSchematic);
  // Each start-up script goes before the next window starts its own: the readers nest.
  boardWindow->SetDocument(boardDocument);
  ClearCommandQueue(boardWindow->GetQueue());
  schematicWindow->SetDocument(schematicDocument);
  ClearCommandQueue(schematicWindow->GetQueue());
  auto* block = new oDesignblock;
  block->SetFileName(QStringLiteral("/blocks/amp.dbl"));
  // The block takes its drawings from the windows, so SetDocument must have run on both before
  // this. The block is then handed to the panel and not deleted by the test.
  ASSERT_TRUE(block->SetSchematic(schematicWindow->GetDrawing(), false));
  ASSERT_TRUE(block->AddDrawing(boardWindow->GetDrawing(), false));
  panel->BeginDesignBlockEdit(block);
  // The documents are new and were given no path here; the file named in both titles is the
  // block's own.
  EXPECT_EQ(boardWindow->GetDocumentTitle(true), QStringLiteral("Design Block Board - /blocks/amp.dbl"));
  EXPECT_EQ(schematicWindow->GetDocumentTitle(true), QStringLiteral("Design Block Schematic - /blocks/amp.dbl"));
  // Only the board window is told to close. The schematic window has to follow without a call, so
  // at this point it must be gone already or have stopped processing.
  EXPECT_TRUE(boardWindow->close());
  EXPECT_TRUE(boardWindow.isNull() || !boardWindow->isVisible());
  EXPECT_TRUE(schematicWindow.isNull() || schematicWindow->IsProcessingStopped());
  // Closed outside an event loop, the windows go with the deferred deletions.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(boardWindow.isNull());
  EXPECT_TRUE(schematicWindow.isNull());
  // Once both windows are gone the panel must have let go of the block as well, or it would still
  // report an edit in progress.
  EXPECT_EQ(panel->GetDesignBlockEdit(), nullptr);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

} // namespace EditorFilesTest

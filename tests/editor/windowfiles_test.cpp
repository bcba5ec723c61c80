/*
 * Checks the lists of recently used files and the lookup of open windows by path or by extension.
 * The tests that add files share the global KelvoRc settings, so they remove the keys starting
 * with "Recent." before they begin and again at their end. Files go in through AddRecentFile and
 * come back through ReadRecentFiles, while a signal observer and the raw keys show what happened
 * on the way. The window test puts a board window with the same path next to a text window, to see
 * which of the two a lookup returns.
 */
#include "editor/windowfiles.h"

#include "editor/basewindow.h"

#include "files.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "UI/textwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

namespace windowfiles_test {

TEST(RecentFiles, KeysAreBuiltFromTheExtension)
{
  // The dot goes, the first letter is a capital and the rest small, so .SCH gives Recent.Sch. An
  // empty extension counts as Txt. The %1 stays in the key for the place number.
  const char* const keys[][2] = {
    {".brd", "Recent.Brd.%1"}, {".SCH", "Recent.Sch.%1"}, {"", "Recent.Txt.%1"}, {".x", "Recent.X.%1"}};
  for (const auto& key : keys)
    EXPECT_EQ(MakeRecentFilesKey(QLatin1String(key[0])), QLatin1String(key[1])) << key[0];
}

TEST(RecentFiles, NewestFirstWithoutDuplicatesAtMostNine)
{
  KelvoRc.RemoveWithPrefix(QStringLiteral("Recent."));
  QStringList changes;
  const QMetaObject::Connection connection = QObject::connect(
    GetSettingsObserver(), &cLegacyObserverHelper::RecentFilesChanged, [&](const QString& list) { changes << list; });
  // Ten files for nine places: s1 is pushed out and s10 ends on top.
  for (int i = 1; i <= 10; ++i)
    AddRecentFile(QStringLiteral(".scr"), QStringLiteral("/p/s%1.scr").arg(i));
  QStringList expected;
  for (int i = 10; i >= 2; --i)
    expected << QStringLiteral("/p/s%1.scr").arg(i);
  EXPECT_EQ(ReadRecentFiles(QStringLiteral(".scr")), expected);

  // A file already listed moves to the top, compared as paths.
  AddRecentFile(QStringLiteral(".scr"), QStringLiteral("/P/S5.scr"));
  expected.removeAll(QStringLiteral("/p/s5.scr"));
  // The latest spelling replaces the old one, so the list still has nine entries.
  expected.prepend(QStringLiteral("/P/S5.scr"));
  EXPECT_EQ(ReadRecentFiles(QStringLiteral(".scr")), expected);
  // Ten additions and one move: moving a listed file is announced as well.
  EXPECT_EQ(changes.count(), 11);

  // Boards and schematics also join the common design list, which is announced first.
  changes.clear();
  AddRecentFile(QStringLiteral(".BRD"), QStringLiteral("/p/b.brd"));
  EXPECT_EQ(ReadRecentFiles(QStringLiteral(".dsn")), QStringList{QStringLiteral("/p/b.brd")});
  EXPECT_EQ(ReadRecentFiles(QStringLiteral(".brd")), QStringList{QStringLiteral("/p/b.brd")});
  ASSERT_EQ(changes.count(), 2);
  EXPECT_EQ(changes, (QStringList{QStringLiteral(".dsn"), QStringLiteral(".brd")}));

  // Files of the program's own temporary folder are not remembered.
  const QString temporary = cTempFolder::Instance().GetRoot() + QStringLiteral("/t.lbr");
  // The temporary QFile closes at the end of the statement and leaves an empty file, so the path
  // exists when it is added.
  QFile(temporary).open(QIODevice::WriteOnly);
  AddRecentFile(QStringLiteral(".lbr"), temporary);
  EXPECT_TRUE(ReadRecentFiles(QStringLiteral(".lbr")).isEmpty());
  KelvoRc.RemoveWithPrefix(QStringLiteral("Recent."));
  // The lambda refers to the local list of changes, so the connection must end before that list
  // does.
  QObject::disconnect(connection);
}

TEST(RecentFiles, RemovingTakesOutTheExactTextOnly)
{
  const struct {
    const char* what;
    const char* removed;
    QStringList left;
  } cases[] = {
    {"first of three", "/p/a.epf", {"/p/b.epf", "/p/c.epf"}},
    {"last of three", "/p/c.epf", {"/p/a.epf", "/p/b.epf"}},
    {"other letter case", "/P/A.epf", {"/p/a.epf", "/p/b.epf", "/p/c.epf"}},
    {"not listed", "/p/d.epf", {"/p/a.epf", "/p/b.epf", "/p/c.epf"}},
  };
  for (const auto& c : cases) {
    KelvoRc.RemoveWithPrefix(QStringLiteral("Recent."));
    // Added in reverse, so the list reads a, b, c.
    for (const char* path : {"/p/c.epf", "/p/b.epf", "/p/a.epf"})
      AddRecentFile(QStringLiteral(".epf"), QLatin1String(path));
    RemoveRecentFile(QStringLiteral(".epf"), QLatin1String(c.removed));
    EXPECT_EQ(ReadRecentFiles(QStringLiteral(".epf")), c.left) << c.what;
    // With two entries left, place 3 must have no key any more.
    EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Recent.Epf.%1").arg(c.left.size() + 1))) << c.what;
  }
  // A full list loses its entry and the ninth place is empty.
  KelvoRc.RemoveWithPrefix(QStringLiteral("Recent."));
  for (int i = 9; i >= 1; --i)
    AddRecentFile(QStringLiteral(".epf"), QStringLiteral("/p/%1.epf").arg(i));
  RemoveRecentFile(QStringLiteral(".epf"), QStringLiteral("/p/5.epf"));
  const QStringList left = ReadRecentFiles(QStringLiteral(".epf"));
  EXPECT_EQ(left.size(), 8);
  // The list was 1 to 9. Without 5, index 3 still holds 4 and index 4 holds 6.
  EXPECT_EQ(left.value(3), QStringLiteral("/p/4.epf"));
  EXPECT_EQ(left.value(4), QStringLiteral("/p/6.epf"));
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Recent.Epf.9")));
  KelvoRc.RemoveWithPrefix(QStringLiteral("Recent."));
}

TEST(WindowFiles, WindowsAreFoundByTheirFileOrExtension)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("notes.txt"));
  auto* window = qobject_cast<cBaseWindow*>(OpenFileWindow(path, 0, QStringLiteral("text"), nullptr));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowForFile(path, true), window);
  EXPECT_EQ(FindWindowForFile(path.toUpper(), false), window);
  EXPECT_EQ(FindWindowForFile(QStringLiteral(".TXT"), true), window);
  EXPECT_EQ(FindWindowForFile(QStringLiteral(".brd"), false), nullptr);
  EXPECT_EQ(FindWindowsForFile(path), QList<cBaseWindow*>{window});
  cBaseWindow other(wkBoard, QIcon(), 0);
  // This window lives on the stack, so closing it must not delete it.
  other.setAttribute(Qt::WA_DeleteOnClose, false);
  other.setWindowFilePath(folder.filePath(QStringLiteral("notes.txt")));
  EXPECT_EQ(FindWindowForFile(path, true), window) << "only text windows";
  EXPECT_EQ(FindWindowForFile(path, false), &other) << "the newest window comes first";

  // Emptied first, so that the title checked below can come from UpdateTitle alone.
  window->setWindowTitle(QString());
  window->UpdateTitle();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Text Editor - ") + QDir::toNativeSeparators(path));
  EXPECT_EQ(window->windowIconText(), QStringLiteral("Text Editor - notes.txt"));
  delete window;
  // The board window still has this path, but true asks for text windows.
  EXPECT_EQ(FindWindowForFile(path, true), nullptr);
}

}  // namespace windowfiles_test

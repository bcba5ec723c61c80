#include "editor/windowfiles.h"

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
  for (int i = 1; i <= 10; ++i)
    AddRecentFile(QStringLiteral(".scr"), QStringLiteral("/p/s%1.scr").arg(i));
  QStringList expected;
  for (int i = 10; i >= 2; --i)
    expected << QStringLiteral("/p/s%1.scr").arg(i);
  EXPECT_EQ(ReadRecentFiles(QStringLiteral(".scr")), expected);

  // A file already listed moves to the top, compared as paths.
  AddRecentFile(QStringLiteral(".scr"), QStringLiteral("/P/S5.scr"));
  expected.removeAll(QStringLiteral("/p/s5.scr"));
  expected.prepend(QStringLiteral("/P/S5.scr"));
  EXPECT_EQ(ReadRecentFiles(QStringLiteral(".scr")), expected);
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
  QFile(temporary).open(QIODevice::WriteOnly);
  AddRecentFile(QStringLiteral(".lbr"), temporary);
  EXPECT_TRUE(ReadRecentFiles(QStringLiteral(".lbr")).isEmpty());
  KelvoRc.RemoveWithPrefix(QStringLiteral("Recent."));
  QObject::disconnect(connection);
}

TEST(WindowFiles, WindowsAreFoundByTheirFileOrExtension)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("notes.txt"));
  QWidget* window = OpenFileWindow(path, 0, QStringLiteral("text"), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowForFile(path, true), window);
  EXPECT_EQ(FindWindowForFile(path.toUpper(), false), window);
  EXPECT_EQ(FindWindowForFile(QStringLiteral(".TXT"), true), window);
  EXPECT_EQ(FindWindowForFile(QStringLiteral(".brd"), false), nullptr);
  EXPECT_EQ(FindWindowsForFile(path), QList<QWidget*>{window});

  window->setWindowTitle(QString());
  UpdateTitle(window);
  EXPECT_EQ(window->windowTitle(), QDir::toNativeSeparators(path));

  RefreshReadOnlyNotice(window);
  EXPECT_EQ(GetReadOnlyNotice(window), QString());
  window->setWindowFilePath(GetProgramFolder() + QStringLiteral("/examples/demo.brd"));
  RefreshReadOnlyNotice(window);
  EXPECT_EQ(GetReadOnlyNotice(window),
            QStringLiteral("Resources and example files are opened in read-only mode. Choose File->Save As… to save "
                           "changes to this document."));
  delete window;
  EXPECT_EQ(FindWindowForFile(path, false), nullptr);
}

}  // namespace windowfiles_test

/*
 * Checks how folder settings become folder lists and how such lists are searched for files. A
 * getter joins a user part, stored or default, with an examples part that flags or
 * Directories.UseSystemDirs turn on and off, and it expands variables unless told not to. The
 * expected lists go through the same expansion functions, so they hold for whatever home and
 * program folder the tests run with. Settings, the environment and the working folder are shared
 * by the whole process, so the tests change them through scoped objects that have to exist before
 * the call they influence.
 */
#include "directories.h"
#include "file_contents.h"
#include "files.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace DirectoriesTest {
QString Expanded(const char* path)
{
  return ExpandPathVariables(QString::fromLatin1(path));
}

// Expands each path by itself and joins the results with semicolons, the form in which the getters
// return a list.
QString List(std::initializer_list<const char*> paths)
{
  QStringList expanded;
  for (const char* path : paths)
    expanded << Expanded(path);
  return expanded.join(QLatin1Char(';'));
}

// Every file the search finds, in order.
QStringList Walk(cPathList& list, const QString& folders, const QString& pattern, bool single)
{
  QStringList found;
  // Set already moves to the first match and Next to the following one. The current path is read
  // only after one of them has returned true.
  for (bool more = list.Set(folders, pattern, single); more; more = list.Next())
    found << list.GetCurrentPath();
  return found;
}

// Has to return void because ASSERT_TRUE leaves the function it stands in. A failure here ends
// this helper but not the test that called it.
void MakeFiles(const QString& root, const QStringList& names)
{
  for (const QString& name : names) {
    // The names may contain folders, as in A/sub/x.scr, so the parent folder is made before the
    // file.
    QDir().mkpath(QFileInfo(root + QLatin1Char('/') + name).path());
    ASSERT_TRUE(WriteFileBytes(root + QLatin1Char('/') + name, "x"));
  }
}
}  // namespace DirectoriesTest
using namespace DirectoriesTest;

TEST(DirectorySettings, DefaultsOfEveryKind)
{
  // Starts without the switch, so the cases run on its default, which the check after the loop
  // shows to be 1.
  cScopedSetting useSystem("Directories.UseSystemDirs", nullptr);
  const struct {
    QString (*getter)(int);
    const char* key;
    const char* user;
    const char* system;
  } cases[] = {
      {GetLibraryDirectories, "Directories.Lbr", "$HOME/KELVO/libraries", ""},
      {GetCamDirectories, "Directories.Cam", "$HOME/KELVO/cam", "$ZAZEREDA/examples/cam/examples"},
      {GetDesignBlockDirectories, "Directories.Dbl", "$HOME/KELVO/design blocks",
       "$ZAZEREDA/examples/design blocks/examples"},
      {GetDesignRulesDirectories, "Directories.Dru", "$HOME/KELVO/design rules",
       "$ZAZEREDA/examples/design rules/examples"},
      {GetProjectsDirectories, "Directories.Epf", "$HOME/KELVO/projects",
       "$ZAZEREDA/examples/projects/examples"},
      {GetScriptDirectories, "Directories.Scr", "$HOME/KELVO/scripts", "$ZAZEREDA/examples/scripts/examples"},
      {GetSimulationModelDirectories, "Directories.SimModels", "$HOME/KELVO/spice",
       "$ZAZEREDA/examples/spice/examples"},
      {GetSimulatorDirectory, "Directories.Sim", "$ZAZEREDA/ngspice/bin", ""},
      {GetUlpDirectories, "Directories.Ulp", "$HOME/KELVO/ulps", "$ZAZEREDA/examples/ulps/examples"},
  };
  for (const auto& c : cases) {
    cScopedSetting missing(c.key, nullptr);
    const QString user = QString::fromLatin1(c.user);
    const QString system = QString::fromLatin1(c.system);
    // A kind without an examples folder gets no trailing semicolon.
    const QString both = system.isEmpty() ? user : user + QLatin1Char(';') + system;
    EXPECT_EQ(c.getter(dsUnexpanded), both) << c.key;
    EXPECT_EQ(c.getter(dsUnexpanded | dsWithoutSystem), user) << c.key;
    // Leaving out the user part keeps its separator: the unexpanded list starts with a semicolon,
    // followed by the examples folder. A kind without examples gives an empty list.
    EXPECT_EQ(c.getter(dsUnexpanded | dsWithSystem | dsNoUserPart),
              system.isEmpty() ? QString() : QLatin1Char(';') + system)
        << c.key;
    // Without flags the same list comes back with its variables expanded.
    EXPECT_EQ(c.getter(0), ExpandPathList(both)) << c.key;
    // Reading a folder list never stores the missing setting.
    EXPECT_FALSE(KelvoRc.Contains(QString::fromLatin1(c.key))) << c.key;
  }
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.UseSystemDirs")), QStringLiteral("1"));
  EXPECT_EQ(GetUserDataRoot(), QStringLiteral("$HOME/KELVO"));
}

TEST(DirectorySettings, StoredValuesAndFlags)
{
  const struct {
    const char* stored;  // null: missing
    // Decides about the examples folder only if the flags do not. dsWithSystem adds it even at
    // "0", and dsWithoutSystem drops it even at "1".
    const char* useSystem;
    int flags;
    // An unexpanded list keeps empty parts and an expanded one drops them. With an empty stored
    // value and dsWithSystem, the first is a semicolon plus the examples folder, the second just
    // that folder. Likewise ";/x;" stays as it is unexpanded and becomes "/x" when expanded.
    QString expected;
  } cases[] = {
      // No setting: the user folder, then the examples unless switched off.
      {nullptr, "1", 0, List({"$HOME/KELVO/cam", "$ZAZEREDA/examples/cam/examples"})},
      {nullptr, "0", 0, List({"$HOME/KELVO/cam"})},
      {nullptr, "0", dsWithSystem, List({"$HOME/KELVO/cam", "$ZAZEREDA/examples/cam/examples"})},
      {"/a;$HOME/b", "1", dsWithoutSystem, List({"/a", "$HOME/b"})},
      {"/a;$HOME/b", "1", dsUnexpanded, QStringLiteral("/a;$HOME/b;$ZAZEREDA/examples/cam/examples")},
      {"/a;$HOME/b", "0", dsIgnoreSetting | dsUnexpanded, QStringLiteral("$HOME/KELVO/cam")},
      // A stored empty value means no user folders.
      {"", "0", 0, QString()},
      {"", "0", dsWithSystem, List({"$ZAZEREDA/examples/cam/examples"})},
      {"", "0", dsWithSystem | dsUnexpanded, QStringLiteral(";$ZAZEREDA/examples/cam/examples")},
      {"/a", "1", dsNoUserPart | dsWithoutSystem, QString()},
      // Colons are dropped from both ends, semicolons are not.
      {"::/x:;/y::", "0", dsUnexpanded, QStringLiteral("/x:;/y")},
      {";/x;", "0", dsUnexpanded, QStringLiteral(";/x;")},
      {";/x;", "0", 0, List({"/x"})},
  };
  for (const auto& c : cases) {
    // Null and "" must stay distinct here: null removes the setting and brings back the default
    // user folder, while "" is a stored value that means none.
    cScopedSetting stored("Directories.Cam", c.stored);
    cScopedSetting useSystem("Directories.UseSystemDirs", c.useSystem);
    EXPECT_EQ(GetCamDirectories(c.flags), c.expected)
        << (c.stored ? c.stored : "<missing>") << " system " << c.useSystem << " flags " << c.flags;
  }
  // Libraries never get an examples folder.
  cScopedSetting useSystem("Directories.UseSystemDirs", "1");
  cScopedSetting libraries("Directories.Lbr", "/libs");
  EXPECT_EQ(GetLibraryDirectories(0), List({"/libs"}));
  EXPECT_EQ(GetLibraryDirectories(dsWithSystem), List({"/libs"}));
  // An unknown kind without a user default lies below the user data root.
  EXPECT_EQ(GetDirectorySetting(QStringLiteral("Xyz"), dsUnexpanded | dsWithoutSystem, QString(), QString()),
            QStringLiteral("$HOME/KELVO/xyz"));
}

TEST(DirectorySettings, WritableFolderAndDefaultFolderForFiles)
{
  QTemporaryDir dir;
  const QString writable = dir.filePath(QStringLiteral("w"));
  ASSERT_TRUE(QDir().mkpath(writable));
  // Exists but is no folder, so the search for a writable folder has to pass over it.
  const QString plainFile = dir.filePath(QStringLiteral("file"));
  ASSERT_TRUE(WriteFileBytes(plainFile, "x"));
  const QString missing = dir.filePath(QStringLiteral("missing"));
  // A writable folder below the program folder is never offered.
  QTemporaryDir inProgram(GetProgramFolder() + QStringLiteral("/kelvo-test-XXXXXX"));
  ASSERT_TRUE(inProgram.isValid());
  // The same folder written with the variable, so the rule must hold for the expanded path and not
  // just for the text of the entry.
  const QString program = QStringLiteral("$ZAZEREDA/") + QFileInfo(inProgram.path()).fileName();

  const struct {
    QString list;
    // Null means that no entry qualified. An empty but not null string means that an empty entry
    // was taken: in the last case it comes before the writable folder and wins.
    QString expected;
  } cases[] = {
      {missing + QLatin1Char(';') + plainFile + QLatin1Char(';') + writable, writable},
      {program + QLatin1Char(';') + inProgram.path() + QLatin1Char(';') + writable, writable},
      {missing, QString()},
      {QString(), QStringLiteral("")},
      {missing + QStringLiteral(";;") + writable, QStringLiteral("")},
  };
  {
    // An empty entry is accepted here, so the working folder is set to one known to exist and to
    // be writable.
    cScopedWorkingFolder working(dir.path());
    for (const auto& c : cases) {
      const QString found = FindWritableFolder(c.list);
      EXPECT_EQ(found, c.expected) << c.list.toStdString();
      // QString compares null and empty as equal, so the difference needs a check of its own.
      EXPECT_EQ(found.isNull(), c.expected.isNull()) << c.list.toStdString();
    }
  }
  {
    // The entry comes back as written.
    cScopedEnvironment home("KELVO_HOME", dir.path());
    EXPECT_EQ(FindWritableFolder(QStringLiteral("$HOME/missing;$HOME/w")), QStringLiteral("$HOME/w"));
  }

  // With the examples switched off, only the folders set below can be offered.
  cScopedSetting useSystem("Directories.UseSystemDirs", "0");
  cScopedSetting projects(QStringLiteral("Directories.Epf"), missing + QLatin1Char(';') + writable);
  cScopedSetting libraries(QStringLiteral("Directories.Lbr"), missing);
  cScopedSetting scripts(QStringLiteral("Directories.Scr"), writable);
  const struct {
    // The extension alone picks the folder list, whatever its case: brd and SCH use the projects,
    // Scr the scripts, lbr the libraries. Other names, or names without an extension, get the user
    // data root with its variable unexpanded.
    const char* file;
    // A project folder that is set takes precedence for boards and schematics. If it does not
    // exist the answer is null, with no fallback to the projects list. An empty value counts as
    // not set.
    QString projectDir;  // null: not set
    QString expected;
  } files[] = {
      {"a.txt", QString(), QStringLiteral("$HOME/KELVO")},
      {"noextension", QString(), QStringLiteral("$HOME/KELVO")},
      {"a.brd", QString(), writable},
      {"a.SCH", QString(), writable},
      {"a.brd", QStringLiteral(""), writable},
      {"a.brd", dir.path(), dir.path()},
      {"a.brd", missing, QString()},
      {"a.lbr", QString(), QString()},
      {"x/b.Scr", QString(), writable},
  };
  for (const auto& c : files) {
    cScopedSetting projectDir(QStringLiteral("Project.Dir"), c.projectDir);
    const QString found = GetDefaultFolderForFile(QString::fromLatin1(c.file));
    EXPECT_EQ(found, c.expected) << c.file << " " << c.projectDir.toStdString();
    EXPECT_EQ(found.isNull(), c.expected.isNull()) << c.file;
  }
}

TEST(DirectorySettings, ProjectDirectoryIsNotStored)
{
  cScopedSetting projectDir("Project.Dir", nullptr);
  EXPECT_EQ(GetProjectDirectory(), QStringLiteral(""));
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Project.Dir")));
  // Overrides the same key a second time. Locals are destroyed in reverse order, so this override
  // ends before the outer one.
  cScopedSetting set("Project.Dir", "/p");
  EXPECT_EQ(GetProjectDirectory(), QStringLiteral("/p"));
}

TEST(PathList, WildcardSearchOverFolders)
{
  QTemporaryDir dir;
  const QString a = dir.filePath(QStringLiteral("A"));
  const QString b = dir.filePath(QStringLiteral("B"));
  MakeFiles(dir.path(),
            {QStringLiteral("A/top.scr"), QStringLiteral("A/sub/x.scr"), QStringLiteral("A/sub/X.txt"),
             QStringLiteral("B/sub/y.SCR"), QStringLiteral("B/sub/a.scr"), QStringLiteral("B/sub/B.scr"),
             QStringLiteral("B/my file1.txt"), QStringLiteral("B/my file22.txt"),
             QStringLiteral("B/.hidden.scr")});
  // A folder whose name fits *.scr. It appears in none of the expected lists, because only files
  // count as matches.
  ASSERT_TRUE(QDir().mkpath(b + QStringLiteral("/folder.scr")));
  cScopedEnvironment home("KELVO_HOME", dir.path());
  const QString ab = a + QLatin1Char(';') + b;
  const struct {
    QString folders;
    QString pattern;
    // A single-folder search ends even if that one folder had no match: top.scr in B;A gives
    // nothing, while the full search goes on and finds it in A.
    bool single;
    // Results follow the order of the folders and are sorted by character code within each, so
    // B.scr comes before a.scr. The pattern itself ignores case, which is why y.SCR fits *.scr.
    // Subfolders are not entered unless the pattern names them.
    QStringList expected;
  } cases[] = {
      {ab,
       QStringLiteral("sub/*.scr"),
       false,
       {a + "/sub/x.scr", b + "/sub/B.scr", b + "/sub/a.scr", b + "/sub/y.SCR"}},
      {ab, QStringLiteral("*.scr"), false, {a + "/top.scr", b + "/.hidden.scr"}},
      {ab, QStringLiteral("my file?.txt"), false, {b + "/my file1.txt"}},
      {ab, QStringLiteral("top.scr"), false, {a + "/top.scr"}},
      {ab, QStringLiteral("none.*"), false, {}},
      // One folder listed twice, once through $HOME, is searched once.
      {QStringLiteral("$HOME/A;") + a + QStringLiteral(";;") + b,
       QStringLiteral("*.scr"),
       false,
       {a + "/top.scr", b + "/.hidden.scr"}},
      // An explicit folder part is used alone.
      {ab, a + "/sub/*", false, {a + "/sub/X.txt", a + "/sub/x.scr"}},
      // A single-folder search stops after the first folder that is not a repeat.
      {a + QLatin1Char(';') + a + QLatin1Char(';') + b, QStringLiteral("*.scr"), true, {a + "/top.scr"}},
      {b + QLatin1Char(';') + a, QStringLiteral("top.scr"), true, {}},
      {b + QLatin1Char(';') + a, QStringLiteral("top.scr"), false, {a + "/top.scr"}},
  };
  // One object serves all the cases, so Set has to forget the folders visited before. Otherwise A
  // and B would count as repeats from the second case on and yield nothing.
  cPathList list;
  for (const auto& c : cases)
    EXPECT_EQ(Walk(list, c.folders, c.pattern, c.single), c.expected)
        << c.folders.toStdString() << " " << c.pattern.toStdString();

  // An empty folder list searches the working folder.
  cScopedWorkingFolder working(a);
  EXPECT_EQ(Walk(list, QString(), QStringLiteral("*.scr"), false), QStringList{a + "/top.scr"});
}

TEST(PathList, VisitedFolders)
{
  cPathList list;
  // Returns whether the folder had been marked already, and marks it if not. Case is ignored, so
  // /x/Folder and /x/folder are the same folder until the marks are cleared.
  EXPECT_FALSE(list.MarkVisited(QStringLiteral("/x/Folder")));
  EXPECT_TRUE(list.MarkVisited(QStringLiteral("/x/folder")));
  EXPECT_FALSE(list.MarkVisited(QStringLiteral("/x/other")));
  list.ClearVisited();
  EXPECT_FALSE(list.MarkVisited(QStringLiteral("/x/folder")));
}

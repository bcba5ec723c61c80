/*
 * Pins down how the helpers for paths, folders, environment variables and the temporary folder
 * behave, mostly through tables of inputs and expected results. Cases about text alone need no
 * files; the others build real folders, links and files below a QTemporaryDir. Environment
 * variables and the working folder belong to the whole process, so tests change them through
 * scoped objects, and a fixture removes the folder of the cTempFolder singleton before and after
 * its tests. The last two tests go beyond plain calls: one expects the process to exit, the other
 * puts recording scripts in place of the desktop tools.
 */
#include "files.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "UI/ControlPanel/u_panel.h"

#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

namespace FilesTest {
// Creates an empty file along with its missing parent folders; WriteOnly truncates a file that is
// already there. A failing ASSERT returns from this helper only, so the calling test runs on with
// the failure recorded.
void Touch(const QString& path)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Starts with a control character, which the folder checks must not trim away or take for part of
// a path: IsInProgramFolder and cTempFolder::Contains both have to answer false for it.
const QString marker = QString(QChar(0x0001)) + QStringLiteral("Untitled");
}  // namespace FilesTest
using namespace FilesTest;

// The last separator of either kind splits the path, so in "/p/q\\r.sch" the backslash ends the
// folder. The folder normally loses that separator, but the short ones in the table keep it: "/",
// "a/" and "C:/" stay as they are, while "dir/" becomes "dir".
TEST(PathParts, FolderNameAndExtension)
{
  const struct {
    const char* path;
    const char* name;
    const char* folder;
    const char* folderWithSeparator;
    // Includes the dot and keeps the letter case of the path. A dot in a folder name does not
    // count, so "a/b.c/d" has no extension, and neither does a final dot, which is why "name."
    // stays whole when stripped.
    const char* extension;
    const char* stripped;
  } cases[] = {
      {"C:/x/y.brd", "y.brd", "C:/x", "C:/x/", ".brd", "C:/x/y"},
      {"C:/y.brd", "y.brd", "C:/", "C:/", ".brd", "C:/y"},
      {"a/b.txt", "b.txt", "a/", "a/", ".txt", "a/b"},
      {"/p/q\\r.sch", "r.sch", "/p/q", "/p/q\\", ".sch", "/p/q\\r"},
      {"a/b.c/d", "d", "a/b.c", "a/b.c/", "", "a/b.c/d"},
      {"board.BRD", "board.BRD", "", "", ".BRD", "board"},
      {"dir/.cam", ".cam", "dir", "dir/", ".cam", "dir/"},
      {"name.", "name.", "", "", "", "name."},
      {"archive.tar.gz", "archive.tar.gz", "", "", ".gz", "archive.tar"},
      {"/x.txt", "x.txt", "/", "/", ".txt", "/x"},
  };
  // The rows share the same checks, so each failure prints the path to show which row it belongs
  // to.
  for (const auto& c : cases) {
    const QString path = QString::fromLatin1(c.path);
    EXPECT_EQ(GetFileNamePart(path), QString::fromLatin1(c.name)) << c.path;
    EXPECT_EQ(GetDirectoryPart(path), QString::fromLatin1(c.folder)) << c.path;
    EXPECT_EQ(GetDirectoryPart(path, true), QString::fromLatin1(c.folderWithSeparator)) << c.path;
    EXPECT_EQ(GetFileExtension(path), QString::fromLatin1(c.extension)) << c.path;
    EXPECT_EQ(StripFileExtension(path), QString::fromLatin1(c.stripped)) << c.path;
  }
  // The parts are joined as they stand. No separator is put in, so the caller has to bring one
  // along.
  EXPECT_EQ(ConcatPath(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("ab"));
}

TEST(PathParts, ReplaceAndAddExtensions)
{
  EXPECT_EQ(ReplaceFileExtension(QStringLiteral("board"), QStringLiteral(".~~~")), QStringLiteral("board.~~~"));
  // A name that consists of an extension only has nothing left to keep if that is replaced, so the
  // new extension is appended.
  EXPECT_EQ(ReplaceFileExtension(QStringLiteral(".brd"), QStringLiteral(".~~~")), QStringLiteral(".brd.~~~"));
  EXPECT_EQ(ReplaceFileExtension(QStringLiteral("/a/board.brd"), QStringLiteral(".sch")), QStringLiteral("/a/board.sch"));
  // An extension that is already there is recognised without regard to letter case and is not
  // added again.
  EXPECT_EQ(AddFileExtension(QStringLiteral("board.BRD"), QStringLiteral(".brd")), QStringLiteral("board.BRD"));
  EXPECT_EQ(AddFileExtension(QStringLiteral("board"), QStringLiteral(".brd")), QStringLiteral("board.brd"));
  // Adding never replaces: a different extension stays and the new one follows it.
  EXPECT_EQ(AddFileExtension(QStringLiteral("board.sch"), QStringLiteral(".brd")), QStringLiteral("board.sch.brd"));
}

TEST(PathComparison, CaseAndSeparatorsIgnored)
{
  EXPECT_EQ(ComparePaths(QStringLiteral("C:/Projects/A.brd"), QStringLiteral("c:\\projects\\a.BRD")), 0);
  EXPECT_LT(ComparePaths(QStringLiteral("/a/b"), QStringLiteral("/a/c")), 0);
  // A longer name sorts after its own prefix.
  EXPECT_GT(ComparePaths(QStringLiteral("/a/cc"), QStringLiteral("/a/c")), 0);
  EXPECT_EQ(MakeRelativePath(QStringLiteral("C:/Projects"), QStringLiteral("C:\\Projects\\a\\b.sch")), QStringLiteral("a/b.sch"));
  // Spelt otherwise, and with no folder on disk to show that both are one.
  EXPECT_EQ(MakeRelativePath(QStringLiteral("C:/Projects"), QStringLiteral("c:\\projects\\a\\b.sch")),
            QStringLiteral("c:/projects/a/b.sch"));
  // The folder must match up to a separator. "C:/Projects" is a textual prefix of
  // "C:/ProjectsX/b.sch", yet the file lies elsewhere, so the path comes back unshortened.
  EXPECT_EQ(MakeRelativePath(QStringLiteral("C:/Projects"), QStringLiteral("C:/ProjectsX/b.sch")), QStringLiteral("C:/ProjectsX/b.sch"));
  // Both sides are cleaned first: the folder becomes "/p/q" and the file "/p/q/r.brd", which
  // leaves "r.brd".
  EXPECT_EQ(MakeRelativePath(QStringLiteral("/p/./q/"), QStringLiteral("/p/q/../q/r.brd")), QStringLiteral("r.brd"));
  // Lists are separated by semicolons. Empty entries are harmless, and letter case is ignored.
  EXPECT_TRUE(IsPathInList(QStringLiteral(";/a/lbr;;/B/Lib"), QStringLiteral("/b/lib"), false));
  // A path has to equal a whole entry; lying below one is not enough.
  EXPECT_FALSE(IsPathInList(QStringLiteral("/a/lbr;/b/lib"), QStringLiteral("/b/lib/x"), false));
  // With the last argument true, entry and path are normalised before comparing: blanks around the
  // path, "./" and a trailing separator no longer matter. With false, as in the next check,
  // "/a/./lbr" and "/a/lbr" remain different texts.
  EXPECT_TRUE(IsPathInList(QStringLiteral("/a/./lbr"), QStringLiteral(" /a/lbr/ "), true));
  EXPECT_FALSE(IsPathInList(QStringLiteral("/a/./lbr"), QStringLiteral("/a/lbr"), false));
}

// A relative name is read against the folder again: it may be given only where it leads
// back to the same file, so a start that matches the folder only without regard to
// letter case counts when both name one folder on disk.
TEST(PathComparison, APathIsRelativeOnlyWhereItLiesInTheFolder)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Resolves links in the temporary path itself, so that the only link that plays a part is the
  // one made below.
  const QString root = QDir(dir.path()).canonicalPath();
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("proj/sub")));
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("PROJ")));
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("projX")));
  // The rows need "proj" and "PROJ" to be two folders. Where the file system makes them one, the
  // expected results do not apply and the test stops here.
  ASSERT_NE(QFileInfo(root + QStringLiteral("/PROJ")).canonicalFilePath(),
            QFileInfo(root + QStringLiteral("/proj")).canonicalFilePath())
      << "a file system that ignores case";
  // Another spelling of the project folder that leads to it.
  ASSERT_TRUE(QFile::link(QStringLiteral("proj"), root + QStringLiteral("/Proj")));
  const struct {
    const char* what;
    const char* folder;
    const char* path;
    const char* expected;  // '@' the folder of the test
  } cases[] = {
      {"inside, spelt as the folder", "@/proj", "@/proj/sub/note.txt", "sub/note.txt"},
      {"inside, with the folder given unclean", "@/proj/./", "@/proj/sub/../note.txt", "note.txt"},
      {"inside, with backslashes", "@\\proj", "@\\proj\\note.txt", "note.txt"},
      {"a folder beside that differs in letter case", "@/proj", "@/PROJ/note.txt", "@/PROJ/note.txt"},
      {"the same the other way round", "@/PROJ", "@/proj/sub/note.txt", "@/proj/sub/note.txt"},
      {"a folder beside, cleaned", "@/proj", "@/proj/../PROJ/./note.txt", "@/PROJ/note.txt"},
      {"another spelling of the folder itself", "@/proj", "@/Proj/sub/note.txt", "sub/note.txt"},
      {"a folder whose name starts like the project's", "@/proj", "@/projX/note.txt", "@/projX/note.txt"},
      {"folders that are not there", "@/gone", "@/GONE/note.txt", "@/GONE/note.txt"},
      {"a missing folder inside", "@/proj", "@/proj/gone/note.txt", "gone/note.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the real root in place of '@', in inputs and expected texts alike, since the folder's
    // name is not known before the run.
    const auto filled = [&root](const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('@'), root); };
    const QString relative = MakeRelativePath(filled(c.folder), filled(c.path));
    EXPECT_EQ(relative, filled(c.expected));
    // Read against the folder, the name leads to the file it was made of.
    const auto folderOnDisk = [](QString path) {
      // Compares the folders and not the files, because no note.txt is created and Qt gives an
      // empty canonical path for what does not exist. For rows with a missing folder both sides
      // are therefore empty and equal, and the text comparison above decides alone. The path is
      // taken by value since replace changes it in place.
      return QFileInfo(QDir::cleanPath(path.replace(QLatin1Char('\\'), QLatin1Char('/')))).absoluteDir().canonicalPath();
    };
    EXPECT_EQ(folderOnDisk(MakeAbsolutePath(relative, filled(c.folder))), folderOnDisk(filled(c.path)));
  }
}

// A path counts as explicit when it starts with a separator, a drive such as "C:", or one or two
// dots followed by a separator. The dots alone do not do it: "..a" and ".a" are ordinary names,
// and so is "a/b", which merely contains a separator.
TEST(PathChecks, ExplicitPathsAndNames)
{
  const struct {
    const char* path;
    bool isExplicit;
  } explicitCases[] = {{"", false},        {"/a", true},     {"\\a", true},   {"C:x", true},  {"./a", true},
                       {".\\a", true},     {"../a", true},   {"..\\a", true}, {"..a", false}, {".a", false},
                       {"a/b", false},     {"a", false},     {"...\\", false}};
  for (const auto& c : explicitCases)
    EXPECT_EQ(IsExplicitPath(QString::fromLatin1(c.path)), c.isExplicit) << c.path;
  EXPECT_TRUE(IsPathSeparator(QLatin1Char('/')));
  EXPECT_TRUE(IsPathSeparator(QLatin1Char('\\')));
  EXPECT_FALSE(IsPathSeparator(QLatin1Char(':')));

  EXPECT_FALSE(IsValidFileName(QString()));
  EXPECT_FALSE(IsValidFileName(QStringLiteral("C:")));
  // The system's limits: NAME_MAX bytes for each name, PATH_MAX with the NUL for the
  // path; a path of 260 characters and more is no longer one.
  EXPECT_TRUE(IsValidFileName(QString(NAME_MAX, QLatin1Char('a'))));
  EXPECT_FALSE(IsValidFileName(QString(NAME_MAX + 1, QLatin1Char('a'))));
  // The limit holds for a folder in the middle of the path too, not just for the last name.
  EXPECT_FALSE(
      IsValidFileName(QStringLiteral("/x/") + QString(NAME_MAX + 1, QLatin1Char('a')) + QStringLiteral("/b.brd")));
  // Each piece is 100 characters long, far below NAME_MAX, so that only the length of the whole
  // path can make it invalid.
  const QString folder = QStringLiteral("/") + QString(99, QLatin1Char('f'));
  QString longest;
  while (longest.size() < PATH_MAX - 1)
    longest += folder;
  // The loop overshoots and the surplus is cut off. With a PATH_MAX of 4096 it stops at 4100
  // characters, and 4095 remain, leaving one byte for the NUL. One more letter in the check below
  // is then too many.
  longest = longest.left(PATH_MAX - 1);
  ASSERT_EQ(longest.size(), PATH_MAX - 1);
  EXPECT_TRUE(IsValidFileName(longest));
  EXPECT_TRUE(IsValidFileName(longest.left(260)));
  EXPECT_FALSE(IsValidFileName(longest + QLatin1Char('g')));
  EXPECT_TRUE(HasWildcards(QStringLiteral("*.brd")));
  EXPECT_TRUE(HasWildcards(QStringLiteral("a?.sch")));
  EXPECT_FALSE(HasWildcards(QStringLiteral("a.sch")));

  // The second argument is a run of extensions without separators. A match has to cover a whole
  // extension, so ".pn" is not found in ".bmp.png" although the text occurs there, and an empty
  // extension matches nothing.
  EXPECT_TRUE(IsSubdomainOf(QStringLiteral(".png"), QStringLiteral(".bmp.png.jpg")));
  EXPECT_TRUE(IsSubdomainOf(QStringLiteral(".JPG"), QStringLiteral(".bmp.png.jpg")));
  EXPECT_FALSE(IsSubdomainOf(QStringLiteral(".pn"), QStringLiteral(".bmp.png")));
  EXPECT_FALSE(IsSubdomainOf(QString(), QStringLiteral(".bmp.png")));
  EXPECT_EQ(SpaceSeparateExtensions(QStringLiteral(".png.bmp")), QStringLiteral(" .png .bmp"));

  // QString stores its length, so the NUL in the middle does not end the text. Each forbidden
  // character is replaced one for one, which keeps the length: the nine between 'b' and 'c' become
  // nine underscores.
  const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b<>:\"/\\|?*c.brd");
  EXPECT_EQ(SanitizeFileName(withNul, QLatin1Char('_')), QStringLiteral("a_b_________c.brd"));
  EXPECT_EQ(SanitizeFileName(QStringLiteral("plain name.lbr"), QLatin1Char('-')), QStringLiteral("plain name.lbr"));
  // The "urn:" prefix is dropped in any letter case, but only at the start; in "x:urn:y" it stays.
  // The remaining colons become underscores.
  EXPECT_EQ(UrnToFolderName(QStringLiteral("URN:velm:a:b")), QStringLiteral("velm_a_b"));
  EXPECT_EQ(UrnToFolderName(QStringLiteral("x:urn:y")), QStringLiteral("x_urn_y"));
}

// Gives each test its own home and working folder. The order of the members matters: the scoped
// objects are initialised from the two folders, so these come first, and destruction in reverse
// order ends the scopes while the folders still exist.
class PathExpansion : public ::testing::Test {
protected:
  QTemporaryDir home;
  QTemporaryDir work;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedWorkingFolder inWork{work.path()};
};

TEST_F(PathExpansion, PlaceholdersWorkingFolderAndCleaning)
{
  // Expected values use the working folder as the process reports it, which need not be spelt like
  // work.path() when links are involved.
  const QString here = QDir::currentPath();
  const QString program = GetProgramFolder();
  EXPECT_EQ(GetHomeFolder(), home.path());
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {QStringLiteral("  $HOME/lib  "), home.path() + QStringLiteral("/lib")},
      {QStringLiteral("$ZAZEREDA/bin/x.cam"), program + QStringLiteral("/bin/x.cam")},
      {QString(), here},
      {QStringLiteral("a/./b//c/../d.brd"), here + QStringLiteral("/a/b/d.brd")},
      {QStringLiteral("/abs/x"), QStringLiteral("/abs/x")},
      // Placeholders are case-sensitive.
      {QStringLiteral("$home/x"), here + QStringLiteral("/$home/x")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandPathVariables(c.in), c.out) << c.in.toStdString();
  // Each entry is expanded and cleaned on its own, and empty entries disappear from the result.
  EXPECT_EQ(ExpandPathList(QStringLiteral("$HOME;;/lib/./a;")), home.path() + QStringLiteral(";/lib/a"));
}

TEST_F(PathExpansion, AbsolutePathsAgainstFolderLists)
{
  const QString here = QDir::currentPath();
  // An explicit path is left alone, even a relative one such as "./x.brd", unless the third
  // argument asks for it to be resolved too.
  EXPECT_EQ(MakeAbsolutePath(QStringLiteral("./x.brd"), QStringLiteral("/lib")), QStringLiteral("./x.brd"));
  EXPECT_EQ(MakeAbsolutePath(QStringLiteral("./x.brd"), QStringLiteral("/lib"), true), QStringLiteral("/lib/x.brd"));
  // The first entry that is not empty supplies the folder, here "/lib". With no entry at all the
  // working folder is used.
  EXPECT_EQ(MakeAbsolutePath(QStringLiteral("x.brd"), QStringLiteral(";/lib;/other")), QStringLiteral("/lib/x.brd"));
  EXPECT_EQ(MakeAbsolutePath(QStringLiteral("x.brd"), QString()), here + QStringLiteral("/x.brd"));
  EXPECT_EQ(MakeAbsolutePath(QStringLiteral("x.brd"), QStringLiteral("$HOME/p")), home.path() + QStringLiteral("/p/x.brd"));
}

// A pattern that is only an extension borrows the base name of the board file. Without a folder
// the result goes beside the board, as in "/b/x.txt", but a relative folder in the pattern counts
// from the working folder: "out/.gbr" does not end up below "/b". An empty pattern yields an empty
// name.
TEST_F(PathExpansion, DerivedOutputNames)
{
  const QString here = QDir::currentPath();
  const struct {
    const char* pattern;
    QString out;
  } cases[] = {
      {".drl", QStringLiteral("/b/board.drl")},
      {"x.txt", QStringLiteral("/b/x.txt")},
      {"out/.gbr", here + QStringLiteral("/out/board.gbr")},
      {"/o/.gbr", QStringLiteral("/o/board.gbr")},
      {"/o/n.txt", QStringLiteral("/o/n.txt")},
      {"", QString()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeriveFileName(QStringLiteral("/b/board.brd"), QString::fromLatin1(c.pattern)), c.out) << c.pattern;
}

TEST_F(PathExpansion, ProgramFolderAndProgramFiles)
{
  const QString program = GetProgramFolder();
  EXPECT_TRUE(IsInProgramFolder(program + QStringLiteral("/bin/icons/a.svg")));
  EXPECT_TRUE(IsInProgramFolder(QStringLiteral("$ZAZEREDA/x")));
  // The folder does not count as lying in itself.
  EXPECT_FALSE(IsInProgramFolder(program));
  EXPECT_FALSE(IsInProgramFolder(QString()));
  EXPECT_FALSE(IsInProgramFolder(marker));
  EXPECT_FALSE(IsInProgramFolder(home.path() + QStringLiteral("/x")));
  // The file has to exist, since cTempFolder::Contains answers false for missing entries.
  const QString inTemp = cTempFolder::Instance().GetRoot() + QStringLiteral("/t.scr");
  Touch(inTemp);
  // The temporary folder reached through a link is still the temporary folder.
  const QString link = work.filePath(QStringLiteral("temp-link"));
  ASSERT_TRUE(QFile::link(cTempFolder::Instance().GetRoot(), link));
  // Below the program folder, and belonging to the program as the windows see it: the
  // copies in the temporary folder count as well.
  const struct {
    QString path;
    bool inFolder;
    bool inProgramDirectories;
  } belonging[] = {
      {QStringLiteral("  ") + program + QStringLiteral("/a.scr \t"), true, true},
      {QChar(0x0001) + program + QStringLiteral("/a.scr"), false, false},
      {program + QStringLiteral("/bin/../../outside.scr"), false, false},
      {program + QStringLiteral("/bin/../a.scr"), true, true},
      {QStringLiteral("$ZAZEREDA/x"), true, true},
      {QString(), false, false},
      {home.path() + QStringLiteral("/x"), false, false},
      {inTemp, false, true},
      {QStringLiteral(" ") + inTemp, false, true},
      {link + QStringLiteral("/t.scr"), false, true},
      {QChar(0x0001) + inTemp, false, false},
      {cTempFolder::Instance().GetRoot() + QStringLiteral("/../x.scr"), false, false},
  };
  // Blanks around a path are trimmed, but the character 0x0001 is not. ".." is resolved before the
  // comparison: "/bin/../a.scr" remains in the program folder, while "/bin/../../outside.scr"
  // leaves it despite starting with its path.
  for (const auto& c : belonging) {
    EXPECT_EQ(IsInProgramFolder(c.path), c.inFolder) << c.path.toStdString();
    EXPECT_EQ(cControlPanel::IsInProgramDirectories(c.path), c.inProgramDirectories) << c.path.toStdString();
  }

  // An extension: "kelvo" plus the extension in the working folder.
  EXPECT_EQ(FindProgramFile(QStringLiteral(".zzq")), QString());
  // The same call found nothing a moment ago, so the hit that follows can only come from this
  // file.
  Touch(work.filePath(QStringLiteral("kelvo.zzq")));
  EXPECT_EQ(FindProgramFile(QStringLiteral(".zzq")), work.filePath(QStringLiteral("kelvo.zzq")));
  // A name: as given, else inside the program folder.
  Touch(work.filePath(QStringLiteral("sub/own.txt")));
  EXPECT_EQ(FindProgramFile(QStringLiteral("sub/own.txt")), work.filePath(QStringLiteral("sub/own.txt")));
  // A missing file gives an empty result, not a path that leads nowhere.
  EXPECT_EQ(FindProgramFile(QStringLiteral("./missing.txt")), QString());
}

TEST(Folders, CreateResolveAndExist)
{
  QTemporaryDir root;
  const QString deep = root.filePath(QStringLiteral("a/b/c"));
  EXPECT_FALSE(FolderExists(deep));
  // Creates all missing levels at once and accepts a trailing separator. Calling it for an
  // existing folder succeeds as well.
  EXPECT_TRUE(CreateFolder(deep + QStringLiteral("/")));
  EXPECT_TRUE(FolderExists(deep));
  EXPECT_TRUE(CreateFolder(deep));
  Touch(root.filePath(QStringLiteral("file")));
  // A plain file in the way makes creation fail, and the file itself is not taken for a folder.
  EXPECT_FALSE(CreateFolder(root.filePath(QStringLiteral("file/sub"))));
  EXPECT_FALSE(FolderExists(root.filePath(QStringLiteral("file"))));

  // The links are made with symlink() so that their stored text is exactly the one given. Targets
  // need not exist for the link to be resolved, as "abs" and "a/up" show.
  ASSERT_EQ(symlink("a/b", QFile::encodeName(root.filePath(QStringLiteral("rel"))).constData()), 0);
  ASSERT_EQ(symlink("/absolute/target", QFile::encodeName(root.filePath(QStringLiteral("abs"))).constData()), 0);
  ASSERT_EQ(symlink("../x/./y", QFile::encodeName(root.filePath(QStringLiteral("a/up"))).constData()), 0);
  EXPECT_EQ(ResolveLink(root.filePath(QStringLiteral("rel"))), root.filePath(QStringLiteral("a/b")));
  EXPECT_EQ(ResolveLink(root.filePath(QStringLiteral("abs"))), QStringLiteral("/absolute/target"));
  // A relative target counts from the folder that holds the link: "../x/./y" in "a" leads to "x/y"
  // below the root.
  EXPECT_EQ(ResolveLink(root.filePath(QStringLiteral("a/up"))), root.filePath(QStringLiteral("x/y")));
  // A path that is no link comes back as it is.
  EXPECT_EQ(ResolveLink(deep), deep);
}

TEST(Environment, TextsAndNumbers)
{
  // The entire text must be a number. Trailing letters give the default 7, not the leading 12.
  cScopedEnvironment number("KELVO_TEST_NUMBER", QStringLiteral("12abc"));
  EXPECT_EQ(GetEnvironmentInt(QStringLiteral("KELVO_TEST_NUMBER"), 7), 7);
  // Signs are accepted, but a leading blank, hexadecimal notation and values beyond the range of
  // int all fall back to the default.
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"42", 42}, {"-3", -3}, {"", 7}, {" 5", 7}, {"0x10", 7}, {"99999999999", 7}};
  for (const auto& c : cases) {
    cScopedEnvironment value("KELVO_TEST_NUMBER", QString::fromLatin1(c.value));
    EXPECT_EQ(GetEnvironmentInt(QStringLiteral("KELVO_TEST_NUMBER"), 7), c.expected) << c.value;
  }
  cScopedEnvironment unset("KELVO_TEST_NUMBER", QString());
  // A default of -1 shows that the result comes from the argument and not from the earlier 7.
  EXPECT_EQ(GetEnvironmentInt(QStringLiteral("KELVO_TEST_NUMBER"), -1), -1);
  EXPECT_EQ(GetEnvironmentText(QStringLiteral("KELVO_TEST_NUMBER"), QStringLiteral("d")), QStringLiteral("d"));
  cScopedEnvironment text("KELVO_TEST_TEXT", QStringLiteral("value"));
  EXPECT_EQ(GetEnvironmentText("KELVO_TEST_TEXT", "d"), QStringLiteral("value"));
  // A variable set to an empty text falls back to the default just like the one given a null text
  // above.
  cScopedEnvironment empty("KELVO_TEST_TEXT2", QStringLiteral(""));
  EXPECT_EQ(GetEnvironmentText("KELVO_TEST_TEXT2", "d"), QStringLiteral("d"));
}

TEST(Folders, UserHomeFolderChoices)
{
  {
    // The variable wins over the other choices, and its backslashes become slashes. The block ends
    // its scope before the next case.
    cScopedEnvironment home("KELVO_HOME", QStringLiteral("C:\\Data"));
    EXPECT_EQ(GetUserHomeFolder(QStringLiteral("/prog")), QStringLiteral("C:/Data"));
  }
  cScopedEnvironment none("KELVO_HOME", QString());
  // Without the variable the system's documents folder is used; the program folder passed in
  // decides neither case.
  EXPECT_EQ(GetUserHomeFolder(QStringLiteral("/prog")), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_FALSE(GetAppDataDirectory().isEmpty());
  // The folders are expected to exist by the time their names have been returned.
  EXPECT_TRUE(FolderExists(GetAppDataDirectory()));
  EXPECT_TRUE(FolderExists(GetDownloadDirectory()));
  const QString legacy = GetLegacyAppDataFolder();
  EXPECT_TRUE(legacy.endsWith(QStringLiteral("/Quorvin/KELVO"))) << legacy.toStdString();
  EXPECT_TRUE(FolderExists(legacy));
}

// TMP comes before TEMP, and "/tmp" is the last resort. The name is handed out as set; whether it
// can be used shows only when cTempFolder::GetRoot creates its folder there.
TEST(SystemTempFolder, TmpThenTempThenSlashTmp)
{
  {
    cScopedEnvironment tmp("TMP", QStringLiteral("/t1"));
    cScopedEnvironment temp("TEMP", QStringLiteral("/t2"));
    EXPECT_EQ(GetSystemTempFolder(), QStringLiteral("/t1"));
  }
  {
    cScopedEnvironment tmp("TMP", QString());
    cScopedEnvironment temp("TEMP", QStringLiteral("/t2"));
    EXPECT_EQ(GetSystemTempFolder(), QStringLiteral("/t2"));
  }
  cScopedEnvironment tmp("TMP", QString());
  cScopedEnvironment temp("TEMP", QString());
  EXPECT_EQ(GetSystemTempFolder(), QStringLiteral("/tmp"));
}

class TempFolder : public ::testing::Test {
protected:
  // The singleton outlives single tests, so a root made by an earlier one would still be handed
  // out. The members are constructed before SetUp runs, so the next GetRoot already sees the new
  // TMP.
  void SetUp() override { cTempFolder::Instance().Remove(); }
  // Runs before the members are destroyed, while the folder named by TMP still exists.
  void TearDown() override { cTempFolder::Instance().Remove(); }
  QTemporaryDir system;
  cScopedEnvironment tmp{"TMP", system.path()};
};

TEST_F(TempFolder, OnePrivateFolderPerRunUntilRemoved)
{
  cTempFolder& temp = cTempFolder::Instance();
  const QString root = temp.GetRoot();
  EXPECT_EQ(temp.GetRoot(), root);
  // The root is given with links resolved, so the parent has to be resolved too before the two can
  // be equal.
  EXPECT_EQ(QFileInfo(root).path(), QFileInfo(system.path()).canonicalFilePath());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Kelvo-[0-9a-z]{8}$")).match(QFileInfo(root).fileName()).hasMatch())
      << root.toStdString();
  // The keyword struct is needed because stat is also the name of a function.
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(root).constData(), &info), 0);
  // The mask leaves just the permission bits: everything for the owner, nothing for group and
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Removing deletes the folder and also forgets it: the next GetRoot makes a new one under
  // another name.
  temp.Remove();
  EXPECT_FALSE(QFileInfo::exists(root));
  const QString next = temp.GetRoot();
  EXPECT_NE(next, root);
  EXPECT_TRUE(temp.IsExistingFolder(next));
}

TEST_F(TempFolder, SubFoldersAndContainment)
{
  cTempFolder& temp = cTempFolder::Instance();
  // SetUp has removed the root, so this asks while there is none yet. The parent that TMP names
  // must not count as content.
  EXPECT_FALSE(temp.Contains(system.path()));
  const QString sub = temp.GetSubFolder(QStringLiteral("cam/out"));
  EXPECT_EQ(sub, temp.GetRoot() + QStringLiteral("/cam/out"));
  EXPECT_TRUE(FolderExists(sub));
  // An ordinary file, a hidden one and a nested tree give ClearSubFolder one of each kind to
  // delete.
  Touch(sub + QStringLiteral("/a.gbr"));
  Touch(sub + QStringLiteral("/.hidden"));
  Touch(sub + QStringLiteral("/deep/er/b.gbr"));
  // A link to a folder outside: the link goes, the folder it points to stays whole.
  QTemporaryDir outside;
  Touch(outside.filePath(QStringLiteral("keep.txt")));
  ASSERT_EQ(symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(sub + QStringLiteral("/link")).constData()), 0);

  EXPECT_TRUE(temp.Contains(sub + QStringLiteral("/a.gbr")));
  // Resolves to "deep" in the same subfolder and therefore counts, unlike missing entries and the
  // root itself.
  EXPECT_TRUE(temp.Contains(sub + QStringLiteral("/../out/deep")));
  EXPECT_FALSE(temp.Contains(sub + QStringLiteral("/missing")));
  EXPECT_FALSE(temp.Contains(marker));
  EXPECT_FALSE(temp.Contains(QString()));
  EXPECT_FALSE(temp.Contains(temp.GetRoot()));
  EXPECT_FALSE(temp.Contains(outside.filePath(QStringLiteral("keep.txt"))));

  temp.ClearSubFolder(QStringLiteral("cam/out"));
  EXPECT_TRUE(FolderExists(sub));
  // Hidden and System are asked for so that leftovers such as ".hidden" or a dangling link would
  // be listed.
  EXPECT_TRUE(QDir(sub).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
  // An empty name must not be read as the root, or everything in it would be cleared.
  temp.ClearSubFolder(QString());
  EXPECT_TRUE(FolderExists(temp.GetRoot() + QStringLiteral("/cam")));

  // "/" exists, yet it is not accepted.
  EXPECT_FALSE(temp.IsExistingFolder(QStringLiteral("/")));
  EXPECT_FALSE(temp.IsExistingFolder(QString()));
  EXPECT_FALSE(temp.IsExistingFolder(sub + QStringLiteral("/nothing")));
}

TEST(TempFolderDeathTest, UnusableSystemTempFolderEndsTheProgram)
{
  const struct {
    const char* tmp;
    // A regular expression that is matched against what the child process writes to its error
    // output. The random part of the folder name needs the pattern.
    const char* message;
  } cases[] = {
      // Nothing can ever be created in /proc, so this name is missing on every machine.
      {"/proc/kelvo-missing", "ABORT: Can't find system temporary folder: /proc/kelvo-missing"},
      {"/", "ABORT: Can't find system temporary folder: /"},
      // A folder in which nothing can be created, even by the superuser.
      {"/proc", "ABORT: Can't create temporary folder: /proc/Kelvo-[0-9a-z]{8}\n"},
  };
  for (const auto& c : cases) {
    // The statement runs in a child process, so the changed TMP, the hook and the exit do not
    // reach the other tests. Remove comes first there, since a root that already exists would be
    // returned without looking at TMP.
    EXPECT_EXIT(
        {
          cTempFolder::Instance().Remove();
          qputenv("TMP", c.tmp);
          SetMessageHook([](int, const QString& text) {
            // Sends the message to the error output, where EXPECT_EXIT looks for its text.
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return mbOk;
          });
          cTempFolder::Instance().GetRoot();
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

TEST(FileManager, ShowsTheFileSelectedOrElseOpensItsFolder)
{
  QTemporaryDir tools;
  QTemporaryDir files;
  const QString calls = tools.filePath(QStringLiteral("calls"));
  // Writes a script that appends one line per call to the shared record, with '|' after each
  // argument, and then exits with the given code. The arguments can thus be told apart even if
  // they contain blanks. Calling it again for the same name replaces the script.
  const auto tool = [&](const char* name, int exitCode) {
    QFile script(tools.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> '%1'\necho >> '%1'\nexit %2\n")
                     .arg(calls)
                     .arg(exitCode)
                     .toLocal8Bit());
    // Closing flushes the text and has to happen before the script is run: a file still open for
    // writing cannot be executed.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  // Tools may still be running when ShowInExplorer returns, so this polls for up to five seconds,
  // 100 times 50 ms. It does not fail when time runs out; the line counts checked afterwards do.
  const auto waitForLines = [&](int count) {
    for (int i = 0; i < 100; ++i) {
      QFile file(calls);
      if (file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= count)
        return;
      QThread::msleep(50);
    }
  };
  const auto readCalls = [&] {
    QFile file(calls);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  };
  // Blanks and a semicolon would split the name or start another command if it went through a
  // shell.
  const QString target = files.filePath(QStringLiteral("my board; rm -rf.brd"));
  // PATH holds nothing but the scripts, so the real tools cannot start. The scripts manage with
  // this because they name /bin/sh in full and use commands built into it.
  cScopedEnvironment path("PATH", tools.path());

  // The file manager answers: it shows the file, nothing else starts.
  tool("dbus-send", 0);
  tool("xdg-open", 0);
  ShowInExplorer(target);
  waitForLines(1);
  QStringList lines = readCalls().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("--dest=org.freedesktop.FileManager1|")));
  // The file travels as a URI, so blanks appear as %20. The folder part is encoded with '/'
  // exempted, to keep the separators.
  EXPECT_TRUE(lines[0].contains(QStringLiteral("|array:string:file://") + QString::fromLatin1(QUrl::toPercentEncoding(files.path(), "/")) +
                                QStringLiteral("/my%20board;%20rm%20-rf.brd|")))
      << lines[0].toStdString();

  // No file manager service: the folder opens, passed as one argument.
  QFile::remove(calls);
  // The failing exit code is what makes xdg-open the second call.
  tool("dbus-send", 1);
  ShowInExplorer(target);
  waitForLines(2);
  lines = readCalls().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  // A single '|' at the end shows that the folder arrived as one argument.
  EXPECT_EQ(lines[1], files.path() + QLatin1Char('|'));
}

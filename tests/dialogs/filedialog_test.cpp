// Asking for file names: resolution without dialog, the rules enforced around the
// dialog, the folder remembered per kind of file, and the dialog's filters.
#include "dialogs/filedialog.h"
#include "file_contents.h"
#include "file_dialog_contexts.h"
#include "message_answers.h"
#include "qt_print.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <gtest/gtest.h>

namespace FileDialogTest {
// Answers each dialog with the next queued list of files and records what it saw.
class cDialogScript {
public:
  cDialogScript()
  {
    previous = SetFileDialogContextHook([this](const FileDialogContext& context) {
      seen.push_back(context);
      if (answers.empty())
        return QStringList();
      QStringList answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  ~cDialogScript() { SetFileDialogContextHook(previous); }
  void Answer(const QStringList& files) { answers.push_back(files); }

  std::vector<FileDialogContext> seen;

private:
  std::deque<QStringList> answers;
  cFileDialogContextHook previous;
};

class FileNames : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("scripts1")));
    ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("scripts2")));
    ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(WriteFileBytes(Path("scripts2/setup.scr"), "grid mm;\n"));
    ASSERT_TRUE(WriteFileBytes(Path("elsewhere/old.dru"), "x\n"));
    scripts = Path("scripts1") + QLatin1Char(';') + Path("scripts2");
  }
  QString Path(const QString& name) const { return tree.filePath(name); }

  QTemporaryDir tree;
  QString scripts;
  FileDialogContextHandler contexts;
  cMessageAnswers messages;
  cDialogScript dialog;
};
}  // namespace FileDialogTest

using namespace FileDialogTest;

TEST_F(FileNames, ABareNameIsFoundInTheFoldersOfItsKindWithoutDialog)
{
  QString name;
  ASSERT_TRUE(AskFileName(name, "Script", "Directories.Scr", scripts, "setup", ".scr", afMustExist));
  EXPECT_EQ(name, Path("scripts2/setup.scr"));
  EXPECT_TRUE(dialog.seen.empty());
  // A file that must exist and cannot be found.
  EXPECT_FALSE(AskFileName(name, "Script", "Directories.Scr", scripts, "missing", ".scr", afMustExist));
  EXPECT_TRUE(name.isNull());
  EXPECT_EQ(messages.Texts(), QStringList{"Can't find 'missing.scr'"});
  EXPECT_EQ(messages.Messages().first().flags, mkError | mbOk);
  // One that need not exist is placed in the first folder.
  ASSERT_TRUE(AskFileName(name, "Script", "Directories.Scr", scripts, "new", ".scr", 0));
  EXPECT_EQ(name, Path("scripts1/new.scr"));
  EXPECT_TRUE(dialog.seen.empty());
}

TEST_F(FileNames, AWildcardOpensTheDialogWithTheFilterOfItsType)
{
  dialog.Answer({Path("scripts2/setup.scr")});
  QStringList names;
  ASSERT_TRUE(AskFileNames(names, "Run script", "Directories.Scr", scripts, "", ".scr", afMustExist));
  EXPECT_EQ(names, QStringList{Path("scripts2/setup.scr")});
  ASSERT_EQ(dialog.seen.size(), 1u);
  const FileDialogContext& shown = dialog.seen[0];
  EXPECT_EQ(shown.title, QStringLiteral("Run script"));
  EXPECT_EQ(shown.fileName, QStringLiteral("*.scr"));
  EXPECT_EQ(shown.filters, QStringLiteral("Scripts (*.scr)"));
  EXPECT_EQ(shown.directory, Path("scripts1"));
  // Several files may be chosen unless only one is asked for.
  EXPECT_EQ(shown.flags & afOneFile, 0);
  dialog.Answer({});
  QString name;
  EXPECT_FALSE(AskFileName(name, "Run script", "Directories.Scr", scripts, "*", ".scr", 0));
  EXPECT_EQ(dialog.seen.back().flags, afOneFile);
  EXPECT_TRUE(name.isNull());
}

TEST_F(FileNames, DesignRulesGetTheirExtensionAndAnotherOneIsRefusedUntilOk)
{
  QString name;
  const int save = afCheckExtension | afShowDialog | afSave | afAskOverwrite;
  // A proposed name without extension gets the first allowed one, without a message.
  dialog.Answer({Path("elsewhere/r")});
  ASSERT_TRUE(AskFileName(name, "Save rules", "Directories.Dru", Path("elsewhere"), "r", ".dru", save));
  EXPECT_EQ(dialog.seen.back().fileName, QStringLiteral("r.dru"));
  EXPECT_EQ(name, Path("elsewhere/r.dru"));
  EXPECT_TRUE(messages.Texts().isEmpty());
  // A chosen .txt is refused; Ok shows the dialog again.
  dialog.Answer({Path("elsewhere/r.txt")});
  dialog.Answer({Path("elsewhere/s.dru")});
  ASSERT_TRUE(AskFileName(name, "Save rules", "Directories.Dru", Path("elsewhere"), "r", ".dru", save));
  EXPECT_EQ(name, Path("elsewhere/s.dru"));
  EXPECT_EQ(messages.Texts(), QStringList{"Extension '.txt' is invalid. Please use:  .dru"});
  // Cancel gives up.
  messages.Clear();
  messages.Answer(mbCancel);
  dialog.Answer({Path("elsewhere/r.txt")});
  EXPECT_FALSE(AskFileName(name, "Save rules", "Directories.Dru", Path("elsewhere"), "r", ".dru", save));
  // A proposed name with another extension keeps it and gets the allowed one after it.
  dialog.Answer({});
  AskFileName(name, "Save rules", "Directories.Dru", Path("elsewhere"), "x.txt", ".dru", save);
  EXPECT_EQ(dialog.seen.back().fileName, QStringLiteral("x.txt.dru"));
}

TEST_F(FileNames, TheRulesAfterTheDialogAskAgainOrGiveUp)
{
  const QString original = Path("elsewhere/old.dru");
  const QString other = Path("elsewhere/new.dru");
  ASSERT_TRUE(WriteFileBytes(other, "y\n"));
  const struct {
    const char* what;
    int flags;
    QStringList chosen;  // answers of the dialog, in turn
    QList<int> replies;  // answers to the messages, in turn
    bool result;
    QString name;
    QStringList texts;
  } cases[] = {
      // The other name is an existing file: a save dialog asks before it is replaced.
      {"the proposed name where another is wanted, then another", afShowDialog | afSave | afDifferentName,
       {original, other}, {mbOk, mbYes}, true, other,
       {"Please enter a name that is different from the original filename",
        "File '" + other + "' already exists.\n\nOverwrite?"}},
      {"the proposed name where another is wanted, Cancel", afShowDialog | afSave | afDifferentName,
       {original}, {mbCancel}, false, QString(),
       {"Please enter a name that is different from the original filename"}},
      // Without the dialog flag the proposed file is taken first.
      {"always ask over the proposed file: No reopens, Yes ends", 0x2a0, {original}, {mbNo, mbYes}, true,
       original,
       {"File '" + original + "' already exists.\n\nOverwrite?", "File '" + original + "' already exists.\n\nOverwrite?"}},
      {"always ask, Cancel", 0x2a0, {}, {mbCancel}, false, QString(),
       {"File '" + original + "' already exists.\n\nOverwrite?"}},
      // Taken without the dialog, the proposed file is the one being saved again; chosen in
      // the save dialog, it is asked about as any other.
      {"ask over others only: the proposed file passes", 0x1a0, {}, {}, true, original, {}},
      {"ask over others only: the proposed file chosen in the dialog asks", 0x1b0, {original}, {mbYes}, true,
       original, {"File '" + original + "' already exists.\n\nOverwrite?"}},
      {"ask over others only: another file asks", 0x1b0, {other}, {mbYes}, true, other,
       {"File '" + other + "' already exists.\n\nOverwrite?"}},
      {"must exist: a new name is refused, Ok reopens", afShowDialog | afMustExist,
       {Path("elsewhere/none.dru"), other}, {mbOk}, true, other, {"Please enter the name of an existing file"}},
      {"must exist, Cancel", afShowDialog | afMustExist, {Path("elsewhere/none.dru")}, {mbCancel}, false, QString(),
       {"Please enter the name of an existing file"}},
  };
  for (const auto& c : cases) {
    cMessageAnswers answers;
    for (int reply : c.replies)
      answers.Answer(reply);
    cDialogScript script;
    for (const QString& file : c.chosen)
      script.Answer({file});
    QString name;
    EXPECT_EQ(AskFileName(name, "Rules", "Directories.Dru", Path("elsewhere"), original, ".dru", c.flags), c.result)
        << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    EXPECT_EQ(answers.Texts(), c.texts) << c.what;
    EXPECT_EQ(script.seen.size(), size_t(c.chosen.size())) << c.what;
    for (const auto& shown : answers.Messages())
      EXPECT_EQ(shown.flags, shown.text.contains("Overwrite?") ? 0x41400A : 0x400404) << c.what;
  }
}

TEST_F(FileNames, EachKindOfFileRemembersItsFolderUntilItsSettingChanges)
{
  QString name;
  dialog.Answer({Path("elsewhere/a.scr")});
  ASSERT_TRUE(AskFileName(name, "Script", "Directories.Scr", scripts, "*.scr", "", 0));
  dialog.Answer({});
  AskFileName(name, "Script", "Directories.Scr", scripts, "*.scr", "", 0);
  EXPECT_EQ(dialog.seen.back().directory, Path("elsewhere"));
  // Another kind keeps its own folder.
  dialog.Answer({});
  AskFileName(name, "Program", "Directories.Ulp", Path("scripts2"), "*.ulp", "", 0);
  EXPECT_EQ(dialog.seen.back().directory, Path("scripts2"));
  // The setting was edited: its first folder again.
  dialog.Answer({});
  AskFileName(name, "Script", "Directories.Scr", Path("scripts2") + ";" + Path("scripts1"), "*.scr", "", 0);
  EXPECT_EQ(dialog.seen.back().directory, Path("scripts2"));
  // Without folder memory the folder given is where the dialog starts.
  dialog.Answer({});
  AskFileName(name, "Write", "", Path("scripts1"), Path("elsewhere/b.brd"), "", afNoFolderMemory | afShowDialog);
  EXPECT_EQ(dialog.seen.back().directory, Path("elsewhere"));
  EXPECT_EQ(dialog.seen.back().fileName, QStringLiteral("b.brd"));
}

TEST(FileDialogFilters, PatternsOfOneDescriptionShareAnEntry)
{
  const struct {
    QStringList patterns;  // added at the end
    QString front;         // then added at the front, when not empty
    QString filters;
  } cases[] = {
      {{"*.tif", "*.tiff"}, "", "TIFF Files (*.tif *.tiff)"},
      {{"*"}, "", "All Files (*)"},
      {{"*.brd", "*.sch", "*.brd"}, "", "Boards (*.brd);;Schematics (*.sch)"},
      {{"*.brd"}, "x*.brd", "Boards (x*.brd *.brd)"},
      {{"*"}, "*.lbr", "Libraries (*.lbr);;All Files (*)"},
      {{"*.abc", "*.BRD"}, "", "*.abc;;Boards (*.BRD)"},
  };
  for (const auto& c : cases) {
    FileDialogContext context;
    for (const QString& pattern : c.patterns)
      context.AddFilter(pattern, false);
    if (!c.front.isEmpty())
      context.AddFilter(c.front, true);
    EXPECT_EQ(context.filters, c.filters) << c.patterns.join(' ').toStdString();
  }
}

TEST(FileDialogDeathTest, AskingWithoutTheHandlerEndsTheProgram)
{
  QString name;
  EXPECT_EXIT(
      {
        // Without the folder memory the test program keeps for all its tests.
        DropTestFileDialogContexts();
        // The message goes to standard error instead of a box nobody answers.
        SetMessageHook([](int, const QString& text) {
          std::fprintf(stderr, "%s\n", qPrintable(text));
          return int(mbOk);
        });
        AskFileName(name, "x", "", "", "y", "", 0);
      },
      ::testing::ExitedWithCode(1), "ABORT: Missing FileDialogContextHandler!");
}

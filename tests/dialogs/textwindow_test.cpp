// The text editor window: loading and saving, locks, changes on disk, find and
// replace messages, Goto, new texts, the window state section and printing.
#include "cfgparser.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "dialogs/u_text.h"
#include "file_contents.h"
#include "files.h"
#include "message_answers.h"
#include "print/print.h"
#include "process_runner.h"
#include "qt_print.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <unistd.h>

namespace TextWindowTest {
class TextWindow : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  QString Path(const QString& name) const { return folder.filePath(name); }
  // A window that is deleted at the end of the test, not when it closes.
  std::unique_ptr<cTextWindow> Open(const QString& name, bool untitled = false)
  {
    auto window = std::make_unique<cTextWindow>(Path(name), untitled);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
  }

  QTemporaryDir folder;
  cScopedSetting locking{"Option.FileLocking", "1"};
  FileDialogContextHandler contexts;
  cMessageAnswers messages;
};

// Writes the file as another program would, a while after the window saw it.
void ChangeOnDisk(const QString& path, const QByteArray& bytes, int seconds)
{
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

// Fills the find dialog of the window's editor and confirms it.
void AnswerFind(cModalDriver& driver, cTextWindow& window, const char* find, const char* replace, bool all)
{
  driver.Queue([&window, find, replace, all](QWidget*) {
    cFindDialog* dialog = window.GetEditor()->GetFindDialog();
    dialog->GetFindEdit()->setText(QString::fromUtf8(find));
    dialog->GetReplaceEdit()->setText(QString::fromUtf8(replace));
    dialog->GetAllOccurrences()->setChecked(all);
    dialog->GetOkButton()->click();
  });
}
}  // namespace TextWindowTest

using namespace TextWindowTest;

TEST_F(TextWindow, LatinOneAndUtf8BothLoadAndAreSavedAsUtf8)
{
  ASSERT_TRUE(WriteFileBytes(Path("latin.txt"), "K\xE4se\n"));
  ASSERT_TRUE(WriteFileBytes(Path("utf8.txt"), "K\xC3\xA4se\n"));
  for (const char* name : {"latin.txt", "utf8.txt"}) {
    auto window = Open(name);
    EXPECT_EQ(window->GetEditor()->toPlainText(), QStringLiteral("K\u00E4se\n")) << name;
    EXPECT_EQ(window->GetMessageLabel()->text(), QStringLiteral("Loaded '%1'").arg(Path(name))) << name;
    EXPECT_FALSE(window->GetEditor()->document()->isModified()) << name;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Text Editor - ") + QDir::toNativeSeparators(Path(name)));
    window->GetEditor()->document()->setModified(true);
    ASSERT_TRUE(window->SaveFile(tsSave)) << name;
    EXPECT_EQ(ReadFileBytes(Path(name)), QByteArray("K\xC3\xA4se\n")) << name;
    EXPECT_EQ(window->GetMessageLabel()->text(), QStringLiteral("Saved '%1'").arg(Path(name))) << name;
    EXPECT_FALSE(window->GetEditor()->document()->isModified()) << name;
  }
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(TextWindow, StatusLabelsAndReadOnlyState)
{
  ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "one\ntwo\n"));
  auto window = Open("a.txt");
  EXPECT_EQ(window->GetPositionLabel()->text(), QStringLiteral("    1 : 1  "));
  EXPECT_EQ(window->GetModeLabel()->text(), QStringLiteral("Ins"));
  PressKey(window->GetEditor(), Qt::Key_Insert);
  EXPECT_EQ(window->GetModeLabel()->text(), QStringLiteral("Ovr"));
  PressKey(window->GetEditor(), Qt::Key_Insert);
  EXPECT_EQ(window->GetModeLabel()->text(), QStringLiteral("Ins"));
  window->GetEditor()->GotoPosition(1, 2);
  EXPECT_EQ(window->GetPositionLabel()->text(), QStringLiteral("    2 : 3  "));
  window->SetReadOnly(true);
  EXPECT_EQ(window->GetModeLabel()->text(), QStringLiteral("Readonly"));
  for (QAction* action : {window->GetSaveAction(), window->GetReplaceAction(), window->GetCutAction(),
                          window->GetPasteAction()})
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  EXPECT_TRUE(window->GetEditor()->isReadOnly());
}

TEST_F(TextWindow, FilesThatCannotBeWrittenOrReadOpenReadOnly)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "the superuser reads and writes every file";
  ASSERT_TRUE(WriteFileBytes(Path("ro.txt"), "text"));
  ASSERT_TRUE(WriteFileBytes(Path("secret.txt"), "text"));
  ASSERT_TRUE(QFile::setPermissions(Path("ro.txt"), QFile::ReadOwner));
  ASSERT_TRUE(QFile::setPermissions(Path("secret.txt"), QFile::WriteOwner));
  auto readOnly = Open("ro.txt");
  EXPECT_TRUE(readOnly->IsReadOnly());
  EXPECT_EQ(readOnly->GetModeLabel()->text(), QStringLiteral("Readonly"));
  auto unreadable = Open("secret.txt");
  EXPECT_TRUE(unreadable->IsReadOnly());
  EXPECT_TRUE(unreadable->GetEditor()->toPlainText().isEmpty());
  auto missing = Open("new.txt");
  EXPECT_FALSE(missing->IsReadOnly());
}

TEST_F(TextWindow, AFileChangedOnDiskIsOverwrittenOnlyWhenConfirmed)
{
  ASSERT_TRUE(WriteFileBytes(Path("a.scr"), "grid mm;\n"));
  auto window = Open("a.scr");
  ChangeOnDisk(Path("a.scr"), "grid inch;\n", 60);
  window->GetEditor()->setPlainText("mine\n");
  messages.Answer(mbNo);
  EXPECT_FALSE(window->SaveFile(tsSave));
  EXPECT_EQ(ReadFileBytes(Path("a.scr")), QByteArray("grid inch;\n"));
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("'%1' has been changed in the meantime!\n\nOverwrite?").arg(Path("a.scr"))});
  messages.Answer(mbYes);
  EXPECT_TRUE(window->SaveFile(tsSave));
  EXPECT_EQ(ReadFileBytes(Path("a.scr")), QByteArray("mine\n"));
  // Reloading takes a newer file, and leaves an unchanged one.
  ChangeOnDisk(Path("a.scr"), "grid mil;\n", 120);
  window->Reload();
  EXPECT_EQ(window->GetEditor()->toPlainText(), QStringLiteral("grid mil;\n"));
}

TEST_F(TextWindow, AnotherHoldersLockCanBeDeleted)
{
  ASSERT_TRUE(WriteFileBytes(Path("locked.scr"), "x"));
  cLockFile other(Path("locked.scr"));
  int status = 0;
  QString message;
  ASSERT_TRUE(other.Lock(status, message));
  auto window = Open("locked.scr");
  QStringList buttons;
  cModalDriver driver;
  driver.Queue([&](QWidget* box) {
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
      buttons << button->text();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("File locking"));
    ClickButton(box, "Delete lock");
  });
  window->CheckFileLock(false);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(buttons.contains("Save as...") && buttons.contains("Retry") && buttons.contains("Ignore") &&
              buttons.contains("Delete lock"))
      << buttons.join(", ").toStdString();
  // Our own lock now stands there.
  EXPECT_TRUE(QFileInfo::exists(Path(".locked.scr.lck")));
  EXPECT_TRUE(window->SaveFile(tsSave));
  window.reset();
  EXPECT_FALSE(QFileInfo::exists(Path(".locked.scr.lck")));
}

TEST_F(TextWindow, FindAndReplaceMessages)
{
  ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "wire wire via"));
  auto window = Open("a.txt");
  {
    cModalDriver driver;
    AnswerFind(driver, *window, "pad", "", false);
    window->Find();
  }
  EXPECT_EQ(window->GetMessageLabel()->text(), QStringLiteral("'pad' not found"));
  {
    cModalDriver driver;
    AnswerFind(driver, *window, "via", "", false);
    window->Find();
  }
  EXPECT_NE(window->GetMessageLabel()->text(), QStringLiteral("'via' not found"));
  {
    cModalDriver driver;
    AnswerFind(driver, *window, "wire", "line", true);
    window->Replace();
  }
  EXPECT_EQ(window->GetMessageLabel()->text(), QStringLiteral("2 replaces made"));
  EXPECT_EQ(window->GetEditor()->toPlainText(), QStringLiteral("line line via"));
  // Again repeats the last search from the cursor: nothing is left.
  window->Again();
  EXPECT_EQ(window->GetMessageLabel()->text(), QStringLiteral("'wire' not found"));
}

TEST_F(TextWindow, GotoTheFirstAndTheLastLine)
{
  QByteArray text;
  for (int i = 1; i <= 40; ++i)
    text += "line " + QByteArray::number(i) + "\n";
  ASSERT_TRUE(WriteFileBytes(Path("long.txt"), text.left(text.size() - 1)));
  auto window = Open("long.txt");
  const struct {
    int line;
  } cases[] = {{1}, {40}, {20}};
  for (const auto& c : cases) {
    cModalDriver driver;
    driver.Queue([&](QWidget* prompt) {
      auto* edit = prompt->findChild<cIntEdit*>();
      EXPECT_EQ(edit->Maximum(), 40);
      edit->setText(QString::number(c.line));
      static_cast<cDialog*>(prompt)->Ok();
    });
    window->Goto();
    int line = 0, column = 0;
    window->GetEditor()->GetCursorPosition(line, column);
    EXPECT_EQ(line, c.line - 1);
    EXPECT_EQ(column, 0);
  }
}

TEST_F(TextWindow, ANewScriptIsUntitledInItsFolderAndSavingAsksForAName)
{
  ASSERT_TRUE(WriteFileBytes(Path("setup.scr"), "grid mm;"));
  auto window = Open("setup.scr");
  window->New();
  EXPECT_EQ(window->GetFileName(), Path("untitled.scr"));
  EXPECT_TRUE(window->IsUntitled());
  EXPECT_TRUE(window->GetEditor()->toPlainText().isEmpty());
  window->GetEditor()->setPlainText("wire;");
  QStringList asked;
  SetFileDialogContextHook([&](const FileDialogContext& context) {
    asked << context.title + ":" + context.fileName;
    return QStringList{Path("mine.scr")};
  });
  EXPECT_TRUE(window->SaveFile(tsSave));
  SetFileDialogContextHook({});
  EXPECT_EQ(asked, QStringList{"Save as:untitled.scr"});
  EXPECT_EQ(window->GetFileName(), Path("mine.scr"));
  EXPECT_FALSE(window->IsUntitled());
  EXPECT_EQ(ReadFileBytes(Path("mine.scr")), QByteArray("wire;"));
  EXPECT_EQ(window->GetExtension(), QStringLiteral(".scr"));
}

TEST_F(TextWindow, TheStateSectionGoesAndComesBack)
{
  ASSERT_TRUE(WriteFileBytes(Path("state.ulp"), "int a;\nint b;\nint c;\n"));
  cScopedSetting project("Project.Dir", folder.path().toUtf8().constData());
  const QString sectionFile = Path("kelvo.epf");
  {
    auto window = Open("state.ulp");
    window->GetEditor()->GotoPosition(2, 4);
    std::FILE* stream = std::fopen(QFile::encodeName(sectionFile).constData(), "w");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(window->WriteSectionHeader(stream, "Win_1"));
    // An untitled window writes nothing.
    window->New();
    EXPECT_FALSE(window->WriteSectionHeader(stream, "Win_2"));
    std::fclose(stream);
  }
  const QByteArray written = ReadFileBytes(sectionFile);
  // Every main window writes its number after the type.
  EXPECT_TRUE(written.startsWith("[Win_1]\nType=\"Text Editor\"\nNumber=")) << written.toStdString();
  EXPECT_TRUE(written.contains("\nFile=\"state.ulp\"\nCursorPos=\"2 4\"\nFont=\"")) << written.toStdString();
  EXPECT_FALSE(written.contains("Win_2"));
  std::FILE* stream = std::fopen(QFile::encodeName(sectionFile).constData(), "r");
  ASSERT_NE(stream, nullptr);
  cCfgParser reader(stream, sectionFile);
  ASSERT_TRUE(reader.SeekLabel("Win_1", true));
  cTextWindow window(QString(), true, QString());
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_TRUE(window.ReadParameters(&reader));
  std::fclose(stream);
  EXPECT_EQ(window.GetFileName(), Path("state.ulp"));
  EXPECT_EQ(window.GetExtension(), QStringLiteral(".ulp"));
  EXPECT_EQ(window.GetWindowKind(), wkUlp);
  EXPECT_EQ(window.GetEditor()->toPlainText(), QStringLiteral("int a;\nint b;\nint c;\n"));
  int line = 0, column = 0;
  window.GetEditor()->GetCursorPosition(line, column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 4);
  // A file that is gone: the name is taken, no text, and the key fails.
  cTextWindow gone(QString(), true, QString());
  gone.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_FALSE(gone.ParseParameter("FILE", "vanished.txt", QString()));
  EXPECT_EQ(gone.GetFileName(), Path("vanished.txt"));
  EXPECT_TRUE(gone.GetEditor()->toPlainText().isEmpty());
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(TextWindow, PrintsTheTextIntoAPdfFile)
{
  ASSERT_TRUE(WriteFileBytes(Path("print.scr"), "grid mm;\nwire 0.2 (0 0) (10 0);\n\nwindow fit;\n"));
  auto window = Open("print.scr");
  QPrinter& printer = GetProgramPrinter();
  printer.setOutputFileName(Path("out.pdf"));
  ASSERT_TRUE(PrintText(window->GetFileName(), window->GetEditor()->toPlainText(), window->GetEditor()->font()));
  printer.setOutputFileName(QString());
  const cProcessResult result = RunProcess("pdftotext", {"-layout", Path("out.pdf"), "-"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
  const QString text = QString::fromUtf8(result.standardOutput);
  for (const char* line : {"grid mm;", "wire 0.2 (0 0) (10 0);", "window fit;", "1 of 1"})
    EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
  // An empty text is not printed.
  window->GetEditor()->clear();
  window->Print();
  EXPECT_EQ(messages.Texts(), QStringList{"Nothing to print!"});
}

TEST_F(TextWindow, Screenshot)
{
  ASSERT_TRUE(WriteFileBytes(Path("shot.scr"), "# A script\ngrid mm 1;\nlayer 1;\nwire 0.3 (0 0) (20 0) (20 10);\n"));
  auto window = Open("shot.scr");
  window->show();
  QApplication::processEvents();
  const QImage image = SaveScreenshot(window.get(), "text_window");
  EXPECT_EQ(image.size(), QSize(500, 500));
  EXPECT_EQ(window->GetPositionLabel()->text(), QStringLiteral("    1 : 1  "));
  EXPECT_EQ(window->GetModeLabel()->text(), QStringLiteral("Ins"));
}

TEST(TextWindowMenus, OpenAndSaveShowTheFileIconsOfTheSet)
{
  QTemporaryDir folder;
  const QString open = folder.filePath(QStringLiteral("FileOpen.svg"));
  const QString save = folder.filePath(QStringLiteral("FileSave.svg"));
  const QByteArray picture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>";
  ASSERT_TRUE(WriteFileBytes(open, picture));
  ASSERT_TRUE(WriteFileBytes(save, picture));
  if (SvgIcons::FileOpen.isNull())
    AddSvgIconFile(SvgIcons::FileOpen, open, 0);
  if (SvgIcons::FileSave.isNull())
    AddSvgIconFile(SvgIcons::FileSave, save, 0);
  cTextWindow window(QString(), true, QString());
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  const auto iconOf = [&window](const QString& text) {
    for (const QAction* action : window.findChildren<QAction*>())
      if (action->text() == text)
        return action->icon().cacheKey();
    return qint64(-1);
  };
  EXPECT_EQ(iconOf(QStringLiteral("&Open...")), SvgIcons::FileOpen.cacheKey());
  EXPECT_EQ(iconOf(QStringLiteral("&Save")), SvgIcons::FileSave.cacheKey());
  EXPECT_NE(SvgIcons::FileOpen.cacheKey(), SvgIcons::FileSave.cacheKey());
}

TEST_F(TextWindow, PrintingAsksThroughThePrintDialogForText)
{
  ASSERT_TRUE(WriteFileBytes(Path("dialog.scr"), "grid mm;\nwindow fit;\n"));
  auto window = Open("dialog.scr");
  cModalDriver driver;
  QString name, title;
  driver.Queue([&](QWidget* dialog) {
    auto* print = qobject_cast<cPrintDialog*>(dialog);
    ASSERT_NE(print, nullptr);
    name = print->GetDialogName();
    title = print->windowTitle();
    print->findChild<QLineEdit*>(QStringLiteral("output"))->setText(Path("dialog.pdf"));
    print->GetOkButton()->click();
  });
  window->Print();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(name, QStringLiteral("Dialog.Print.Txt"));
  EXPECT_EQ(title, QStringLiteral("Print"));
  const cProcessResult result = RunProcess("pdftotext", {"-layout", Path("dialog.pdf"), "-"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
  EXPECT_TRUE(QString::fromUtf8(result.standardOutput).contains(QStringLiteral("window fit;")));
  // Cancel prints nothing; the setup alone is titled so.
  ASSERT_TRUE(QFile::remove(Path("dialog.pdf")));
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  window->Print();
  EXPECT_FALSE(QFile::exists(Path("dialog.pdf")));
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  window->PrintSetup();
  EXPECT_EQ(title, QStringLiteral("Print setup"));
  EXPECT_EQ(driver.Handled(), 3);
  GetProgramPrinter().setOutputFileName(QString());
}

// Save as onto another existing file asks first; No (the dialog then asks again, and is
// cancelled) and Cancel leave that file as it was, Yes replaces it. A file chosen in the
// save dialog is asked about even when it is the window's own.
TEST_F(TextWindow, SaveAsOntoAnotherExistingFileAsksFirst)
{
  ASSERT_TRUE(WriteFileBytes(Path("other.txt"), "keep this line\n"));
  ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "my script\n"));
  auto window = Open("a.txt");
  window->GetEditor()->setPlainText("my edited script\n");
  const QString question = QStringLiteral("File '%1' already exists.\n\nOverwrite?").arg(Path("other.txt"));
  const struct {
    const char* what;
    std::vector<int> answers;
    QStringList chosen;  // the dialog's answers in turn
    bool saved;
  } cases[] = {
      {"no, then the dialog is cancelled", {mbNo}, {Path("other.txt"), QString()}, false},
      {"cancel", {mbCancel}, {Path("other.txt")}, false},
      {"yes", {mbYes}, {Path("other.txt")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    for (int answer : c.answers)
      messages.Answer(answer);
    int asked = 0;
    SetFileDialogContextHook([&](const FileDialogContext&) {
      const QString name = c.chosen.value(asked++);
      return name.isEmpty() ? QStringList() : QStringList{name};
    });
    EXPECT_EQ(window->SaveFile(tsSaveAs), c.saved);
    SetFileDialogContextHook({});
    EXPECT_EQ(asked, c.chosen.size());
    EXPECT_EQ(messages.Texts(), QStringList{question});
    EXPECT_EQ(ReadFileBytes(Path("other.txt")), c.saved ? QByteArray("my edited script\n") : QByteArray("keep this line\n"));
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), QByteArray("my script\n"));
    EXPECT_EQ(window->GetFileName(), Path(c.saved ? "other.txt" : "a.txt"));
  }
  // Its own file again: asked too, and Yes saves.
  messages.Clear();
  messages.Answer(mbYes);
  window->GetEditor()->setPlainText("once more\n");
  SetFileDialogContextHook([&](const FileDialogContext&) { return QStringList{Path("other.txt")}; });
  EXPECT_TRUE(window->SaveFile(tsSaveAs));
  SetFileDialogContextHook({});
  EXPECT_EQ(messages.Texts(), QStringList{question});
  EXPECT_EQ(ReadFileBytes(Path("other.txt")), QByteArray("once more\n"));
}

// The callers that ask for a file to save without a word about replacing one (the
// design block file of WRITE among them) get the same question from the dialog as
// those that ask for it: nothing chosen in a save dialog is replaced unasked.
TEST(FileDialogOverwrite, ASaveDialogWithoutOverwriteFlagsAsksAboutAnotherExistingFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString existing = folder.filePath(QStringLiteral("existing.pdf"));
  const QString proposed = folder.filePath(QStringLiteral("proposed.pdf"));
  ASSERT_TRUE(WriteFileBytes(existing, "keep"));
  ASSERT_TRUE(WriteFileBytes(proposed, "mine"));
  FileDialogContextHandler contexts;
  const struct {
    const char* what;
    int flags;
    QString chosen;
    bool asked;
  } cases[] = {
      {"another file", afSave | afShowDialog, existing, true},
      {"the proposed file", afSave | afShowDialog, proposed, true},
      {"a new file", afSave | afShowDialog, folder.filePath(QStringLiteral("new.pdf")), false},
      {"an open dialog", afShowDialog, existing, false},
      {"a caller that asks itself", afSave | afShowDialog | afOverwriteAskedLater, existing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers messages;
    messages.Answer(mbCancel);
    SetFileDialogContextHook([&](const FileDialogContext&) { return QStringList{c.chosen}; });
    QString chosen;
    const bool taken = AskFileName(chosen, QStringLiteral("Print to file"), QString(), folder.path(),
                                   QStringLiteral("proposed.pdf"), QStringLiteral(".pdf"), c.flags);
    SetFileDialogContextHook({});
    EXPECT_EQ(taken, !c.asked);
    EXPECT_EQ(messages.Texts(), c.asked ? QStringList{QStringLiteral("File '%1' already exists.\n\nOverwrite?")
                                                          .arg(c.chosen)}
                                        : QStringList());
  }
}

// Every byte of a file is loaded, a NUL too, and a save writes every character back:
// nothing after the NUL is lost on disk.
TEST_F(TextWindow, ATextWithANulIsLoadedWholeAndSavedWhole)
{
  const QByteArray bytes("first\0second line\nthird\n", 25);
  ASSERT_TRUE(WriteFileBytes(Path("nul.txt"), bytes));
  auto window = Open("nul.txt");
  EXPECT_EQ(window->GetEditor()->toPlainText(), QString::fromLatin1(bytes.constData(), bytes.size()));
  QTextCursor cursor(window->GetEditor()->document());
  cursor.insertText(QStringLiteral("added "));
  ASSERT_TRUE(window->SaveFile(tsSave));
  EXPECT_EQ(ReadFileBytes(Path("nul.txt")), QByteArray("added ") + bytes);
}

// A text is saved with the line ends and the byte-order mark of its file, so that an
// edit of one line changes that line alone; a line separator (U+2028) and a no-break
// space stay the characters they are. A new text has line feeds.
TEST_F(TextWindow, TheFilesLineEndsAndByteOrderMarkAreKept)
{
  const struct {
    const char* what;
    QByteArray file;
    QByteArray saved;  // after "x" was typed at the start
  } cases[] = {
      {"CRLF", "grid mm;\r\nwire 1;\r\n\r\nquit;\r\n", "xgrid mm;\r\nwire 1;\r\n\r\nquit;\r\n"},
      {"CR", "grid mm;\rwire 1;\r", "xgrid mm;\rwire 1;\r"},
      {"LF", "grid mm;\nwire 1;\n", "xgrid mm;\nwire 1;\n"},
      {"one line", "grid mm;", "xgrid mm;"},
      {"a byte-order mark", "\xEF\xBB\xBFgrid mm;\r\nK\xC3\xA4se\r\n", "\xEF\xBB\xBFxgrid mm;\r\nK\xC3\xA4se\r\n"},
      {"a line separator and a no-break space", "a\xE2\x80\xA8" "b\xC2\xA0" "c\n", "xa\xE2\x80\xA8" "b\xC2\xA0" "c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(Path("ends.scr"), c.file));
    auto window = Open("ends.scr");
    QTextCursor cursor(window->GetEditor()->document());
    cursor.insertText(QStringLiteral("x"));
    ASSERT_TRUE(window->SaveFile(tsSave));
    EXPECT_EQ(ReadFileBytes(Path("ends.scr")), c.saved);
    window.reset();
  }
  // New takes the convention of no file.
  ASSERT_TRUE(WriteFileBytes(Path("crlf.scr"), "a;\r\nb;\r\n"));
  auto window = Open("crlf.scr");
  window->New();
  window->GetEditor()->setPlainText("c;\nd;\n");
  SetFileDialogContextHook([&](const FileDialogContext&) { return QStringList{Path("new.scr")}; });
  ASSERT_TRUE(window->SaveFile(tsSave));
  SetFileDialogContextHook({});
  EXPECT_EQ(ReadFileBytes(Path("new.scr")), QByteArray("c;\nd;\n"));
}

// Keys typed into the editor: a line feed is Return, a backspace Backspace, Ctrl+Z is
// Ctrl+Z, every other character itself.
void TypeKeys(QWidget* editor, const char* keys)
{
  for (const char* key = keys; *key; ++key)
    if (*key == '\n')
      PressKey(editor, Qt::Key_Return);
    else if (*key == '\b')
      PressKey(editor, Qt::Key_Backspace);
    else if (*key == '\x1a')
      PressKey(editor, Qt::Key_Z, Qt::ControlModifier);
    else
      TypeText(editor, QString(QLatin1Char(*key)));
}

// The editor shows a line per line end and per character at which it starts a new
// line although it is none; a save writes back every character that is no line end and
// each line's own end: an edit changes only the lines it touches, and a line typed
// into a line ends as the file's lines do, or as the line before it where that ends
// otherwise.
TEST_F(TextWindow, ASaveKeepsEveryCharacterAndEachLinesEnd)
{
  const struct {
    const char* what;
    QByteArray file;
    int line, column;  // where the keys are typed, from 0
    const char* keys;
    QByteArray saved;
  } cases[] = {
      {"a byte-order mark inside the text", "a\xEF\xBB\xBF" "b\n", 0, 0, "x", "xa\xEF\xBB\xBF" "b\n"},
      {"a paragraph separator", "a\xE2\x80\xA9" "b\n", 0, 0, "x", "xa\xE2\x80\xA9" "b\n"},
      {"the frame marks U+FDD0 and U+FDD1", "a\xEF\xB7\x90" "b\xEF\xB7\x91" "c\n", 0, 0, "x",
       "xa\xEF\xB7\x90" "b\xEF\xB7\x91" "c\n"},
      {"a CR line before CRLF lines", "a\rb\r\nc\r\n", 0, 0, "x", "xa\rb\r\nc\r\n"},
      {"LF and CRLF lines mixed", "a\nb\r\nc\n", 0, 0, "x", "xa\nb\r\nc\n"},
      {"an edit of a CRLF line among LF lines", "a\nb\r\nc\n", 1, 1, "x", "a\nbx\r\nc\n"},
      {"a line typed into a CRLF line", "a\nbc\r\nd\n", 1, 1, "\n", "a\nb\nc\r\nd\n"},
      {"a line typed into a line after a CRLF", "a\r\nbc\nd\r\n", 1, 1, "\n", "a\r\nb\r\nc\nd\r\n"},
      {"a line typed after the last line, which has no end", "a\nb\r\nc", 2, 1, "\nd", "a\nb\r\nc\r\nd"},
      {"two lines joined end as the second did", "a\r\nb\nc\r\n", 1, 0, "\b", "ab\nc\r\n"},
      {"a paragraph separator joined away", "a\xE2\x80\xA9" "b\nc\r\n", 1, 0, "\b", "ab\nc\r\n"},
      {"a join undone", "a\rb\n", 1, 0, "\b\x1a", "a\rb\n"},
      {"a join of a line with another end undone", "a\nb\r\nc\n", 2, 0, "\b\x1a", "a\nb\r\nc\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(Path("kept.txt"), c.file));
    auto window = Open("kept.txt");
    window->show();
    cText* editor = window->GetEditor();
    editor->GotoPosition(c.line, c.column);
    TypeKeys(editor, c.keys);
    ASSERT_TRUE(window->SaveFile(tsSave));
    EXPECT_EQ(ReadFileBytes(Path("kept.txt")).toHex(' ').toStdString(), c.saved.toHex(' ').toStdString());
    window.reset();
  }
}

// Bytes that are no UTF-8 are saved as the loader read them: a lone byte as the Latin-1
// character of its value, a sequence of the right shape that encodes no character as
// the replacement character; both are written in UTF-8.
TEST_F(TextWindow, BytesThatAreNoUtf8AreSavedAsTheyWereRead)
{
  const struct {
    const char* what;
    QByteArray file;
    QByteArray saved;  // after "x" was typed at the start
  } cases[] = {
      {"a Latin-1 byte", "K\xE4se\n", "xK\xC3\xA4se\n"},
      {"a sequence cut short", "a\xC3" "b\n", "xa\xC3\x83" "b\n"},
      {"an overlong sequence", "a\xC0\x80" "b\n", "xa\xEF\xBF\xBD\xEF\xBF\xBD" "b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(Path("bytes.txt"), c.file));
    auto window = Open("bytes.txt");
    TypeKeys(window->GetEditor(), "x");
    ASSERT_TRUE(window->SaveFile(tsSave));
    EXPECT_EQ(ReadFileBytes(Path("bytes.txt")).toHex(' ').toStdString(), c.saved.toHex(' ').toStdString());
    window.reset();
  }
}

// Save all (a close without asking) saves a named text silently, but an untitled text
// only has a proposed name, and a file of that name is someone's: its name is asked
// for, and the file of the proposed name is replaced only when the user says so.
TEST_F(TextWindow, SaveAllAsksForTheNameOfAnUntitledText)
{
  ASSERT_TRUE(WriteFileBytes(Path("a.scr"), "grid mm;\n"));
  ASSERT_TRUE(WriteFileBytes(Path("untitled.scr"), "keep me\n"));
  auto named = Open("a.scr");
  named->GetEditor()->setPlainText("grid inch;\n");
  named->GetEditor()->document()->setModified(true);
  auto window = Open("a.scr");
  window->New();
  ASSERT_EQ(window->GetFileName(), Path("untitled.scr"));
  window->GetEditor()->setPlainText("new text\n");
  window->GetEditor()->document()->setModified(true);
  QStringList asked;
  SetFileDialogContextHook([&](const FileDialogContext& context) {
    asked << context.fileName;
    return asked.size() == 1 ? QStringList{Path("untitled.scr")} : QStringList();
  });
  // The proposed name is taken in the dialog: asked, answered No, then the dialog is
  // cancelled.
  messages.Answer(mbNo);
  EXPECT_FALSE(window->CanClose(1, false));
  SetFileDialogContextHook({});
  EXPECT_EQ(asked, QStringList({"untitled.scr", "untitled.scr"}));
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("File '%1' already exists.\n\nOverwrite?").arg(Path("untitled.scr"))});
  EXPECT_EQ(ReadFileBytes(Path("untitled.scr")), QByteArray("keep me\n"));
  EXPECT_TRUE(window->IsUntitled());
  // A name of its own: saved.
  SetFileDialogContextHook([&](const FileDialogContext&) { return QStringList{Path("mine.scr")}; });
  EXPECT_TRUE(window->CanClose(1, false));
  SetFileDialogContextHook({});
  EXPECT_EQ(ReadFileBytes(Path("mine.scr")), QByteArray("new text\n"));
  // The named text needs no name.
  messages.Clear();
  SetFileDialogContextHook([&](const FileDialogContext&) {
    ADD_FAILURE() << "no name is asked for a named text";
    return QStringList();
  });
  EXPECT_TRUE(named->CanClose(1, false));
  SetFileDialogContextHook({});
  EXPECT_EQ(ReadFileBytes(Path("a.scr")), QByteArray("grid inch;\n"));
  EXPECT_EQ(ReadFileBytes(Path("untitled.scr")), QByteArray("keep me\n"));
}

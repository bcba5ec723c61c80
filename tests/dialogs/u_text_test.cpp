// The text editing widget: cursor reports, overwrite mode, positioning, drops, and the
// find and replace engine with its dialog.
#include "dialog_driver.h"
#include "dialogs/u_text.h"
#include "file_contents.h"
#include "message_answers.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>
#include <gtest/gtest.h>

namespace TextEditorTest {
// One search as a user would type it. With AnswerFindDialog the replacement is written into its
// field even for a plain find, where that field is not shown.
struct Search {
  const char* find;
  const char* replace;
  int options;  // the dialog's check boxes as option bits
};

// Fills the find dialog as the user would and confirms it.
void AnswerFindDialog(cModalDriver& driver, cText& text, const Search& search)
{
  // The answer is queued before FindOrReplace runs, because that call returns only once the dialog
  // has been closed. The search is captured by value, but the text by reference, so the widget
  // must outlive the queued answer.
  driver.Queue([&text, search](QWidget*) {
    cFindDialog* dialog = text.GetFindDialog();
    dialog->GetFindEdit()->setText(QString::fromUtf8(search.find));
    dialog->GetReplaceEdit()->setText(QString::fromUtf8(search.replace));
    // Each box is set on or off, never just switched on. A second search in the same widget
    // therefore cannot inherit an option from the first one.
    dialog->GetCaseSensitive()->setChecked(search.options & soCaseSensitive);
    dialog->GetRegExp()->setChecked(search.options & soRegExp);
    dialog->GetFromCursor()->setChecked(search.options & soFromCursor);
    dialog->GetAllOccurrences()->setChecked(search.options & soAllOccurrences);
    dialog->GetPrompt()->setChecked(search.options & soPrompt);
    dialog->GetOkButton()->click();
  });
}

// Mode 0 finds and soReplace replaces. The result counts what was done: 1 for a find that hit, the
// number of replacements for a replace, and 0 when nothing matched.
int RunSearch(cText& text, int mode, const Search& search)
{
  cModalDriver driver;
  AnswerFindDialog(driver, text, search);
  return text.FindOrReplace(mode);
}

// The selection as (start, end).
std::pair<int, int> Selection(const cText& text)
{
  // Both ends are character positions in the whole text, with the end exclusive: a match of one
  // letter at the very start is (0, 1).
  return {text.textCursor().selectionStart(), text.textCursor().selectionEnd()};
}
}  // namespace TextEditorTest

using namespace TextEditorTest;

TEST(TextSearch, FindFromTheTopRepeatFromTheCursorAndAMissingText)
{
  cText text;
  text.SetTextQuietly("a b a B a");
  EXPECT_EQ(RunSearch(text, 0, {"a", "", 0}), 1);
  EXPECT_EQ(Selection(text), std::make_pair(0, 1));
  // With the cursor behind the last letter, a search that went on from there could not select (0,
  // 1) again.
  text.moveCursor(QTextCursor::End);
  // Without "From Cursor" every find starts at the top.
  EXPECT_EQ(RunSearch(text, 0, {"a", "", 0}), 1);
  EXPECT_EQ(Selection(text), std::make_pair(0, 1));
  EXPECT_EQ(text.GetFindDialog()->windowTitle(), QStringLiteral("Find"));
  // isVisibleTo asks whether the field would show if its dialog did. The dialog is closed by now,
  // so isVisible would be false for a field that is not hidden at all.
  EXPECT_FALSE(text.GetFindDialog()->GetReplaceEdit()->isVisibleTo(text.GetFindDialog()));
  // Again goes on from the match.
  EXPECT_EQ(text.FindOrReplace(soRepeat), 1);
  // The letter a stands at positions 0, 4 and 8. Two repeats reach 4 and 8; the third finds
  // nothing, returns 0 and leaves the last match selected instead of wrapping to the top.
  EXPECT_EQ(Selection(text), std::make_pair(4, 5));
  EXPECT_EQ(text.FindOrReplace(soRepeat), 1);
  EXPECT_EQ(Selection(text), std::make_pair(8, 9));
  EXPECT_EQ(text.FindOrReplace(soRepeat), 0);
  EXPECT_EQ(Selection(text), std::make_pair(8, 9));
  // A failed search from the top keeps the old selection as well, so a caller has to look at the
  // result and not at the selection.
  EXPECT_EQ(RunSearch(text, 0, {"x", "", 0}), 0);
  EXPECT_EQ(Selection(text), std::make_pair(8, 9));
  // A cancelled dialog searches nothing.
  cModalDriver driver;
  // Cancelling gives the same 0 as a search without a match.
  driver.Queue([&](QWidget*) { text.GetFindDialog()->reject(); });
  EXPECT_EQ(text.FindOrReplace(0), 0);
}

// The cases share one text, in which a stands three times and b once in each case. A plain search
// for b without soCaseSensitive thus replaces 2, with it only 1. As an expression, b replaces 1
// even without that option, since expressions match case regardless.
TEST(TextSearch, ReplaceTable)
{
  const int all = soAllOccurrences;
  const struct {
    const char* what;
    Search search;
    // Used up in order, one for each question. No skips a match and goes on, while Cancel ends the
    // run but keeps what was replaced before: Yes then Cancel leaves one replacement after two
    // questions.
    QList<int> answers;  // to the "Replace?" questions
    // Counts replacements, not matches: three matches answered with No give 0. An expression that
    // matches nothing still counts at each place, so x* in the nine characters hits positions 0 to
    // 9, which makes 10.
    int replaced;
    const char* result;
    int questions;
  } cases[] = {
      {"all, case-insensitive", {"b", "x", all}, {}, 2, "a x a x a", 0},
      {"all, case-sensitive", {"B", "y", all | soCaseSensitive}, {}, 1, "a b a y a", 0},
      {"only the first", {"a", "x", 0}, {}, 1, "x b a B a", 0},
      {"prompt, No each time", {"a", "x", all | soPrompt}, {mbNo, mbNo, mbNo}, 0, "a b a B a", 3},
      {"prompt, Cancel at the second", {"a", "x", all | soPrompt}, {mbYes, mbCancel}, 1, "x b a B a", 2},
      {"prompt, No then Yes", {"a", "x", all | soPrompt}, {mbNo, mbYes, mbNo}, 1, "a b x B a", 3},
      {"expression, replacement literal", {"a+", "\\1x", all | soRegExp}, {}, 3, "\\1x b \\1x B \\1x", 0},
      {"expression ignores the case switch", {"b", "y", all | soRegExp}, {}, 1, "a y a B a", 0},
      {"empty matches: each place once", {"x*", "-", all | soRegExp}, {}, 10, "-a- -b- -a- -B- -a-", 0},
  };
  for (const auto& c : cases) {
    // A new widget for each case, so neither the cursor nor the dialog's fields carry over.
    cText text;
    text.SetTextQuietly("a b a B a");
    cMessageAnswers messages;
    for (int answer : c.answers)
      messages.Answer(answer);
    EXPECT_EQ(RunSearch(text, soReplace, c.search), c.replaced) << c.what;
    EXPECT_EQ(text.toPlainText(), QString::fromUtf8(c.result)) << c.what;
    // The count also proves that the cases without soPrompt ask nothing.
    EXPECT_EQ(messages.Messages().size(), c.questions) << c.what;
    for (const auto& shown : messages.Messages())
      EXPECT_EQ(shown.text, QStringLiteral("Replace?")) << c.what;
    EXPECT_EQ(text.GetFindDialog()->windowTitle(), QStringLiteral("Find & Replace")) << c.what;
  }
}

TEST(TextSearch, AStartOfLineExpressionPrefixesEveryLineOnce)
{
  cText text;
  text.SetTextQuietly("grid mm;\n\nwire 1;\nwin fit;");
  // The four lines include the empty one, which has a start to match too. The search has to move
  // on after each insertion, or it would meet the same line start again and never finish.
  EXPECT_EQ(RunSearch(text, soReplace, {"^", "// ", soAllOccurrences | soRegExp}), 4);
  EXPECT_EQ(text.toPlainText(), QStringLiteral("// grid mm;\n// \n// wire 1;\n// win fit;"));
}

TEST(TextEditorWidget, CursorReportsOverwriteModeAndPositioning)
{
  cText text;
  EXPECT_EQ(text.lineWrapMode(), QTextEdit::NoWrap);
  EXPECT_EQ(text.font().family(), QStringLiteral("Courier"));
  EXPECT_EQ(text.font().pointSize(), 11);
  QList<QList<int>> reports;
  // The third value is 1 while overwrite mode is on and 0 otherwise.
  QObject::connect(&text, &cText::EditInfo, [&](int l, int c, int flags) { reports.append({l, c, flags}); });
  text.SetTextQuietly("first\nsecond\nthird");
  // Setting the text this way emits no report, although the whole content changes.
  EXPECT_TRUE(reports.isEmpty());
  // Lines and columns count from 0, so this is the second line, before its fourth character.
  text.GotoPosition(1, 3);
  EXPECT_EQ(reports.last(), QList<int>({1, 3, 0}));
  text.GotoPosition(9, 2);  // beyond the last line: the last line
  EXPECT_EQ(reports.last(), QList<int>({2, 2, 0}));
  int line = 0, column = 0, lines = 0;
  text.GetCursorPosition(line, column, &lines);
  EXPECT_EQ(QList<int>({line, column, lines}), QList<int>({2, 2, 3}));
  reports.clear();
  PressKey(&text, Qt::Key_Insert);
  EXPECT_TRUE(text.overwriteMode());
  // The cursor stands between h and i of "third", so in overwrite mode X takes the place of the i
  // and the cursor moves on to column 3.
  TypeText(&text, "X");
  EXPECT_EQ(text.toPlainText(), QStringLiteral("first\nsecond\nthXrd"));
  PressKey(&text, Qt::Key_Insert);
  EXPECT_FALSE(text.overwriteMode());
  PressKey(&text, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_FALSE(text.overwriteMode());
  // Switching the mode reports even though the cursor stays: on at column 2, the typed letter at
  // column 3, then off at column 3. Shift+Insert adds no report and leaves the mode alone.
  EXPECT_EQ(reports, QList<QList<int>>({{2, 2, 1}, {2, 3, 1}, {2, 3, 0}}));
}

TEST(TextEditorWidget, TheStoredFontWins)
{
  QFont stored(QStringLiteral("Monospace"), 14);
  // The setting is in place before the widget is created. Size 14 differs from the built-in 11, so
  // the check cannot pass by way of the default.
  cScopedSetting font("Txt.Font", stored.toString().toLatin1().constData());
  cText text;
  EXPECT_EQ(text.font().pointSize(), 14);
}

TEST(TextEditorWidget, DropsInsertTextOrTheFirstLocalFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(WriteFileBytes(folder.filePath("drop.scr"), "grid mm;"));
  const struct {
    const char* what;
    QString text;
    QList<QUrl> urls;
    const char* result;
  } cases[] = {
      {"text", "wire", {}, "wirex"},
      {"a local file after a remote one", QString(),
       {QUrl("https://example.invalid/a"), QUrl::fromLocalFile(folder.filePath("drop.scr"))}, "grid mm;x"},
      {"no local file", QString(), {QUrl("https://example.invalid/a")}, "x"},
  };
  for (const auto& c : cases) {
    // QTextEdit keeps both functions protected; the using declarations make them callable from the
    // test without changing what they do.
    struct cDropTarget : cText {
      using cText::canInsertFromMimeData;
      using cText::insertFromMimeData;
    } text;
    text.SetTextQuietly("x");
    QMimeData data;
    // A null string stands for mime data without any text, which differs from data carrying an
    // empty text.
    if (!c.text.isNull())
      data.setText(c.text);
    if (!c.urls.isEmpty())
      data.setUrls(c.urls);
    // A drop with only a remote address is accepted as well; inserting it then leaves the text as
    // it was.
    EXPECT_TRUE(text.canInsertFromMimeData(&data)) << c.what;
    text.insertFromMimeData(&data);
    // The cursor is still at the start after SetTextQuietly, so a drop lands before the x. For a
    // file it is the content that goes in, not its path.
    EXPECT_EQ(text.toPlainText(), QString::fromUtf8(c.result)) << c.what;
  }
}

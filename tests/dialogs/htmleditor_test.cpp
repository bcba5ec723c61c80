// The description editor: plain and multi-language descriptions, the preview and
// headline, asking before discarding, and the embedded form.
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "languages.h"
#include "message_answers.h"
#include "qt_print.h"
#include "screenshot.h"
#include "u_ctrl/textbrowser.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace HtmlEditorTest {
// Records the links the desktop was asked to open.
class cLinkCatcher : public QObject {
  Q_OBJECT
public:
  // Qt calls the handler by the name given as text, so Open must stay a slot of a Q_OBJECT class;
  // renaming it without the string would still compile but catch nothing. Links of schemes other
  // than https are not caught.
  cLinkCatcher() { QDesktopServices::setUrlHandler("https", this, "Open"); }
  // Takes the registration back, since QDesktopServices would otherwise keep a pointer to a
  // destroyed object and use it for the next https link.
  ~cLinkCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
  QList<QUrl> opened;
public slots:
  void Open(const QUrl& url) { opened << url; }
};

// The texts in the order of the box, so a comparison checks the sorting along with the entries.
QStringList Items(const QComboBox* box)
{
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items << box->itemText(i);
  return items;
}

// Checks in a run of its own whose interface language is German, since the language
// is chosen once per run; the failed checks are written to standard error.
#define EXPECT_UNDER_GERMAN_INTERFACE(body)                                        \
  EXPECT_EXIT(                                                                     \
      {                                                                            \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));          \
        QStringList failed;                                                        \
        const auto check = [&failed](bool good, const char* what) {                \
          if (!good)                                                               \
            failed << QString::fromLatin1(what);                                   \
        };                                                                         \
        check(GetUiLanguage() == QLatin1String("de"), "interface language");       \
        body;                                                                      \
        std::fprintf(stderr, "%s\n", qPrintable(failed.join(QLatin1Char('\n')))); \
        std::fflush(stderr);                                                       \
        std::_Exit(failed.isEmpty() ? 0 : 1);                                      \
      },                                                                           \
      ::testing::ExitedWithCode(0), "")
}  // namespace HtmlEditorTest

using namespace HtmlEditorTest;

TEST(HtmlEditor, APlainDescriptionHasNoLanguageRow)
{
  // No language tags in the text, so there is no box to choose a language. The headline is the
  // first line without its markup: "Resistor" but not "0805".
  cHtmlEditor editor(nullptr, "Description", "<b>Resistor</b>\n0805", true);
  EXPECT_EQ(editor.GetLanguageBox(), nullptr);
  EXPECT_EQ(editor.GetEdit()->toPlainText(), QStringLiteral("<b>Resistor</b>\n0805"));
  EXPECT_EQ(editor.GetHeadline()->text(), QStringLiteral("Resistor"));
  EXPECT_FALSE(editor.IsModified());
  EXPECT_EQ(editor.objectName(), QStringLiteral("Dialog.HtmlEditor"));
  editor.GetEdit()->setPlainText("  <i>Capacitor</i>");
  EXPECT_TRUE(editor.IsModified());
  // The text comes back as typed, with its leading spaces and markup.
  EXPECT_EQ(editor.GetText(), QStringLiteral("  <i>Capacitor</i>"));
  EXPECT_TRUE(editor.GetPreview()->toPlainText().contains("Capacitor"));
  // The last argument decides whether a headline exists at all; without it the accessor gives
  // null, not an empty label.
  cHtmlEditor noHeadline(nullptr, "Description", "x", false);
  EXPECT_EQ(noHeadline.GetHeadline(), nullptr);
  editor.resize(480, 360);
  editor.show();
  QApplication::processEvents();
  EXPECT_EQ(SaveScreenshot(&editor, "html_editor").size(), editor.size());
}

TEST(HtmlEditor, TheHeadlineFollowsEachKey)
{
  // An empty first line and an empty paragraph give an empty headline, so the first typed
  // character is the first to show.
  cHtmlEditor editor(nullptr, "Description", "\n<p></p>", true);
  EXPECT_EQ(editor.GetHeadline()->text(), QString());
  QStringList headlines;
  // Qt runs slots in the order they were connected. This one is connected after the editor was
  // built, so it reads the headline as the editor has already updated it for the same key.
  QObject::connect(editor.GetEdit(), &QTextEdit::textChanged, [&]() { headlines << editor.GetHeadline()->text(); });
  // The four steps to the left pass over the four characters of the closing tag and leave the
  // cursor inside the paragraph.
  editor.GetEdit()->moveCursor(QTextCursor::End);
  editor.GetEdit()->moveCursor(QTextCursor::Left);
  editor.GetEdit()->moveCursor(QTextCursor::Left);
  editor.GetEdit()->moveCursor(QTextCursor::Left);
  editor.GetEdit()->moveCursor(QTextCursor::Left);
  // Seven keys give seven headlines. An unfinished entity shows as typed, up to "R&amp", and the
  // semicolon completes it, which shortens the headline to "R&" before the D arrives.
  TypeText(editor.GetEdit(), "R&amp;D");
  EXPECT_EQ(headlines, QStringList({"R", "R&", "R&a", "R&am", "R&amp", "R&", "R&D"}));
}

TEST(HtmlEditor, CancelAfterAChangeAsks)
{
  // An answer of 0 means that none is prepared, as no question is expected. closed says whether
  // Cancel alone closed the dialog.
  const struct {
    const char* what;
    bool change;
    int answer;
    bool closed;
    int questions;
  } cases[] = {
      {"unchanged closes at once", false, 0, true, 0},
      {"changed, No keeps it open", true, mbNo, false, 1},
      {"changed, Yes closes", true, mbYes, true, 1},
  };
  for (const auto& c : cases) {
    cHtmlEditor editor(nullptr, "Description", "old", false);
    cMessageAnswers answers;
    if (c.answer)
      answers.Answer(c.answer);
    cModalDriver driver;
    bool openAfterCancel = false;
    // Queued before Execute, which blocks until the dialog closes; the steps run inside it.
    driver.Queue([&](QWidget*) {
      if (c.change)
        editor.GetEdit()->setPlainText("new");
      editor.GetCancelButton()->click();
      // The click returns after any question has been answered, so the visibility now tells what
      // Cancel did.
      openAfterCancel = editor.isVisible();
      // After a No the dialog is still open and Execute would never return. done() closes it
      // without asking again, which keeps the count of questions at 1.
      if (openAfterCancel)
        editor.done(QDialog::Rejected);
    });
    // False in all three cases, whether Cancel or done() closed the dialog.
    EXPECT_FALSE(editor.Execute()) << c.what;
    EXPECT_EQ(openAfterCancel, !c.closed) << c.what;
    EXPECT_EQ(answers.Messages().size(), c.questions) << c.what;
    if (c.questions) {
      EXPECT_EQ(answers.Messages().first().text, QStringLiteral("Discard changes?")) << c.what;
      EXPECT_EQ(answers.Messages().first().flags, mkWarning | mbYes | mbNo) << c.what;
    }
    // Discarding closes the dialog but doesn't bring the old text back into the edit field: after
    // a Yes it still holds "new".
    EXPECT_EQ(editor.GetEdit()->toPlainText(), QString::fromLatin1(c.change ? "new" : "old")) << c.what;
  }
}

TEST(HtmlEditor, UndoAndRedoFollowTheEdit)
{
  cHtmlEditor editor(nullptr, "Description", "", false);
  QPushButton* undo = nullptr;
  QPushButton* redo = nullptr;
  // The buttons are found by their labels, in which the ampersand marks the shortcut letter and is
  // part of the text. If a label differs, the assertions below stop the test before a null pointer
  // is used.
  for (QPushButton* button : editor.findChildren<QPushButton*>()) {
    if (button->text() == "&Undo")
      undo = button;
    if (button->text() == "&Redo")
      redo = button;
  }
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  EXPECT_FALSE(undo->isEnabled());
  // Typed instead of set with setPlainText, which clears the undo history of a QTextEdit and would
  // leave nothing to undo.
  TypeText(editor.GetEdit(), "x");
  EXPECT_TRUE(undo->isEnabled());
  undo->click();
  EXPECT_EQ(editor.GetEdit()->toPlainText(), QString());
  EXPECT_TRUE(redo->isEnabled());
  redo->click();
  EXPECT_EQ(editor.GetEdit()->toPlainText(), QStringLiteral("x"));
}

TEST(HtmlEditor, TheEmbeddedFormHasNoButtonsAndEscapeClosesNothing)
{
  cHtmlEditor editor(nullptr, "Description", "text", false, cDialog::DialogNoButtons);
  EXPECT_TRUE(editor.findChildren<QPushButton*>().isEmpty());
  editor.show();
  int rejected = 0;
  QObject::connect(&editor, &QDialog::rejected, [&]() { ++rejected; });
  // Escape still emits rejected once, so a surrounding window can react, but the embedded editor
  // stays visible.
  PressKey(&editor, Qt::Key_Escape);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(rejected, 1);
}

TEST(HtmlEditor, LinksOpenOutsideAndThePreviewStays)
{
  cLinkCatcher links;
  cHtmlEditor editor(nullptr, "Description", "<a href=\"https://example.invalid/doc\">doc</a> more", false);
  // Emits the preview's signal directly, in place of a mouse click on the link. The catcher must
  // exist by then, or the address would go to the desktop's real browser.
  emit editor.GetPreview()->anchorClicked(QUrl("https://example.invalid/doc"));
  EXPECT_EQ(links.opened, QList<QUrl>{QUrl("https://example.invalid/doc")});
  // The preview still shows the description and has not moved on to the linked page.
  EXPECT_TRUE(editor.GetPreview()->toPlainText().contains("more"));
}

TEST(HtmlEditorDeathTest, SectionsOfAGermanInterface)
{
  // The body runs in a child process, where a failed gtest check would not reach this one; check()
  // gathers the failures and the exit code reports them. The body is a single macro argument, so a
  // comma outside parentheses, as in "int a, b;", would split it. Switching the box must store the
  // edit of the section being left: both edits are expected in the result, although the German one
  // was out of view when the English one was made.
  EXPECT_UNDER_GERMAN_INTERFACE({
    QString text = "<language en>Resistor</language en><language de>Widerstand</language de>";
    cHtmlEditor editor(nullptr, "Description", text, true);
    check(editor.GetLanguageBox() != nullptr, "language box");
    check(Items(editor.GetLanguageBox()) == QStringList({"de (German)", "en (English)"}), "items");
    check(editor.GetEdit()->toPlainText() == "Widerstand", "German section shown");
    check(!editor.IsModified(), "unchanged");
    editor.GetEdit()->setPlainText("Festwiderstand");
    editor.GetLanguageBox()->setCurrentIndex(1);
    check(editor.GetEdit()->toPlainText() == "Resistor", "English section shown");
    editor.GetEdit()->setPlainText("Fixed resistor");
    editor.GetLanguageBox()->setCurrentIndex(0);
    check(editor.GetEdit()->toPlainText() == "Festwiderstand", "German edit kept");
    const cLanguageSections result = SplitLanguageSections(editor.GetText());
    check(result == cLanguageSections({{"de", "Festwiderstand"}, {"en", "Fixed resistor"}}), "both sections");
    check(editor.IsModified(), "modified");
  });
}

TEST(HtmlEditorDeathTest, TheInterfaceLanguageIsOfferedAndStaysOutWhenEmpty)
{
  // The sections come sorted by code, en before fr, whatever their order in the text, and the
  // interface language, which has no section, is added at the end. As German has no text, the
  // first entry is shown. Choosing the empty German entry neither marks the text as modified nor
  // writes an empty section.
  EXPECT_UNDER_GERMAN_INTERFACE({
    const QString text = "<language fr>Résistance</language fr><language en>Resistor</language en>";
    cHtmlEditor editor(nullptr, "Description", text, false);
    check(Items(editor.GetLanguageBox()) == QStringList({"en (English)", "fr (French)", "de (German)"}), "items");
    check(editor.GetEdit()->toPlainText() == "Resistor", "first section shown");
    editor.GetLanguageBox()->setCurrentIndex(2);
    check(editor.GetEdit()->toPlainText().isEmpty(), "empty German section");
    check(!editor.IsModified(), "looking is no change");
    const cLanguageSections result = SplitLanguageSections(editor.GetText());
    check(result == cLanguageSections({{"en", "Resistor"}, {"fr", "Résistance"}}), "no German section");
  });
}

TEST(HtmlEditor, ASectionWithALongerCodeIsEditedInPlace)
{
  const QString text = "<language deu>Widerstand</language deu><language en>Resistor</language en>";
  cHtmlEditor editor(nullptr, "Description", text, false);
  // Looked up by its beginning, as an entry may carry the language's name after the code. findText
  // gives -1 when nothing matches, which the assertion stops before the index is used.
  const int deu = editor.GetLanguageBox()->findText("deu", Qt::MatchStartsWith);
  ASSERT_GE(deu, 0);
  editor.GetLanguageBox()->setCurrentIndex(deu);
  EXPECT_EQ(editor.GetEdit()->toPlainText(), QStringLiteral("Widerstand"));
  editor.GetEdit()->setPlainText("Festwiderstand");
  const cLanguageSections result = SplitLanguageSections(editor.GetText());
  // The three-letter code is a key of its own: the edit goes back under "deu" and creates no "de"
  // section beside it.
  EXPECT_EQ(result.count("de"), 0u);
  ASSERT_EQ(result.count("deu"), 1u);
  EXPECT_EQ(result.at("deu"), QStringLiteral("Festwiderstand"));
  EXPECT_EQ(result.at("en"), QStringLiteral("Resistor"));
}

#include "htmleditor_test.moc"

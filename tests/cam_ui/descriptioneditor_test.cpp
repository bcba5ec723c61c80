// The job description editor: the language chosen on opening, the text stored on OK
// under the language shown, the keys it does not know and the live preview.
#include "cam_ui/descriptioneditor.h"
#include "dialog_driver.h"
#include "screenshot.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <vector>

namespace DescriptionEditorTest {

// Reads a literal of the tables below as UTF-8 JSON. Text that does not parse, or whose top level
// is no object, comes back as an empty object without a failure, so a typo in a case shows up only
// as a mismatch further down.
QJsonObject Descriptions(const char* text)
{
  return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The dialog has to stay the first member: the pointers after it are looked up in it, and members
// are initialised in the order of their declaration. The controls belong to the dialog. A control
// that is not found leaves a null pointer, which the tests have to check themselves.
struct tEditor {
  DescriptionEditor dialog;
  QComboBox* language = dialog.findChild<QComboBox*>(QStringLiteral("cbLanguage"));
  QTextEdit* input = dialog.findChild<QTextEdit*>(QStringLiteral("teDescriptionInput"));
  QTextBrowser* preview = dialog.findChild<QTextBrowser*>(QStringLiteral("tbDescriptionOutput"));
  // One entry for each NewDescription, in order: the language code and the whole object. The size
  // therefore also tells how often the dialog spoke.
  std::vector<std::pair<QString, QJsonObject>> told;

  tEditor()
  {
    // The lambda holds this without a context object, so the connection lasts as long as the
    // dialog, which is part of the same struct.
    QObject::connect(&dialog, &DescriptionEditor::NewDescription,
                     [this](QString code, QJsonObject all) { told.emplace_back(code, all); });
  }
};

}  // namespace DescriptionEditorTest

using namespace DescriptionEditorTest;

TEST(DescriptionEditor, OpensOnTheLanguageAndStoresUnderTheShownOneOnOk)
{
  // Each row gives the state on opening, an optional switch, the typed text and the whole object
  // expected back. In the third row FR is no entry of the language box, yet its text has to
  // survive, and EN keeps "old" although other text stood in the input before the switch.
  const struct {
    const char* what;
    const char* code;
    const char* descriptions;
    const char* shown;          // the input on opening
    const char* languageShown;  // the language box on opening
    const char* switchTo;       // a language picked before typing, or none
    const char* typed;
    const char* storedCode;
    const char* stored;  // the whole object told on OK
  } cases[] = {
      {"German opens on German", "DE", R"({"EN": "<b>Hello</b>", "DE": "<b>Hallo</b>"})", "<b>Hallo</b>", "German",
       nullptr, "<i>Neu</i>", "DE", R"({"EN": "<b>Hello</b>", "DE": "<i>Neu</i>"})"},
      {"an unknown code shows its text under English", "XX", R"({"XX": "fremd", "EN": "en"})", "fremd", "English",
       nullptr, "typed", "EN", R"({"XX": "fremd", "EN": "typed"})"},
      {"a switch drops the text typed before it", "EN", R"({"EN": "old", "FR": "garder"})", "old", "English",
       "German", "Deutsch", "DE", R"({"EN": "old", "DE": "Deutsch", "FR": "garder"})"},
      {"an empty input stores an empty text", "HU", R"({"HU": "szia"})", "szia", "Hungarian", nullptr, "", "HU",
       R"({"HU": ""})"},
      {"no description at all", "ZH_TW", "{}", "", "Traditional Chinese", nullptr, "x", "ZH_TW",
       R"({"ZH_TW": "x"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new editor for each row, so that the count of one told description below belongs to this
    // row alone.
    tEditor editor;
    ASSERT_NE(editor.language, nullptr);
    ASSERT_NE(editor.input, nullptr);
    editor.dialog.SetDescription(QLatin1String(c.code), Descriptions(c.descriptions));
    EXPECT_EQ(editor.input->toPlainText(), QLatin1String(c.shown));
    EXPECT_EQ(editor.language->currentText(), QLatin1String(c.languageShown));
    // The text set first is the one that must not reach the stored object. A code change of the
    // index emits currentIndexChanged but not activated, which Qt keeps for the user's own choice.
    if (c.switchTo) {
      editor.input->setPlainText(QStringLiteral("typed before the switch"));
      editor.language->setCurrentIndex(editor.language->findText(QLatin1String(c.switchTo)));
    }
    // This replaces the whole content of the input. With the empty text of the HU row the key has
    // to stay in the result with an empty value and not disappear from it.
    editor.input->setPlainText(QLatin1String(c.typed));
    ClickButton(&editor.dialog, QStringLiteral("OK"));
    EXPECT_EQ(editor.dialog.result(), QDialog::Accepted);
    // Stops here unless exactly one description was told, since the next lines read entry 0.
    ASSERT_EQ(editor.told.size(), 1u);
    EXPECT_EQ(editor.told[0].first, QLatin1String(c.storedCode));
    // Objects compare by keys and values, so the order of the keys in the literals does not
    // matter.
    EXPECT_EQ(editor.told[0].second, Descriptions(c.stored));
  }
}

TEST(DescriptionEditor, TheLanguagesAndWhatEndsWithoutAResult)
{
  tEditor editor;
  EXPECT_EQ(editor.dialog.windowTitle(), QStringLiteral("Edit Description"));
  EXPECT_EQ(editor.dialog.size(), QSize(400, 300));
  // Visible name and stored code of each entry, in the order of the box. The code travels as item
  // data, so the first test can expect "ZH_TW" for "Traditional Chinese".
  const char* const codes[][2] = {{"English", "EN"},   {"German", "DE"},
                                  {"Hungarian", "HU"}, {"Russian", "RU"},
                                  {"Spanish", "ES"},   {"Simplified Chinese", "ZH_CN"},
                                  {"Traditional Chinese", "ZH_TW"}};
  ASSERT_EQ(editor.language->count(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(editor.language->itemText(i), QLatin1String(codes[i][0]));
    EXPECT_EQ(editor.language->itemData(i).toString(), QLatin1String(codes[i][1]));
  }
  // The input holds markup as plain characters; formatted text that is pasted arrives without its
  // formatting.
  EXPECT_FALSE(editor.input->acceptRichText());
  EXPECT_EQ(editor.preview->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(editor.preview->openExternalLinks());

  // Cancel and Escape tell nothing.
  editor.dialog.SetDescription(QStringLiteral("EN"), Descriptions(R"({"EN": "a"})"));
  // The input now differs from the description set before.
  editor.input->setPlainText(QStringLiteral("b"));
  editor.dialog.show();
  ClickButton(&editor.dialog, QStringLiteral("Cancel"));
  // Cancel has closed the dialog, so it is shown again for Escape. The list of told descriptions
  // is checked once at the end and covers both ways out.
  editor.dialog.show();
  PressKey(&editor.dialog, Qt::Key_Escape);
  EXPECT_FALSE(editor.dialog.isVisible());
  EXPECT_TRUE(editor.told.empty());
}

TEST(DescriptionEditor, ThePreviewRendersTheInputAsItIsTyped)
{
  tEditor editor;
  editor.dialog.SetDescription(QStringLiteral("DE"), Descriptions(R"({"DE": "<b>Platine</b> für <i>Kunden</i>"})"));
  EXPECT_EQ(editor.preview->toPlainText(), QString::fromUtf8("Platine für Kunden"));
  // Qt writes bold text as a font-weight style in its HTML, so this tells rendered markup from
  // text that merely lost its tags.
  EXPECT_TRUE(editor.preview->toHtml().contains(QLatin1String("font-weight")));
  // Setting a text leaves the cursor at the start, where the typed keys would land in front of the
  // first tag.
  editor.input->moveCursor(QTextCursor::End);
  TypeText(editor.input, QStringLiteral("<br>zwei"));
  EXPECT_TRUE(editor.preview->toPlainText().endsWith(QLatin1String("zwei"))) << editor.preview->toPlainText().toStdString();
  // A tag taken as text would leave its bracket in the plain text; none may remain once <br> is
  // complete.
  EXPECT_FALSE(editor.preview->toPlainText().contains(QLatin1String("<")));
  editor.input->clear();
  EXPECT_TRUE(editor.preview->toPlainText().isEmpty());
  editor.dialog.SetDescription(QStringLiteral("DE"),
                               Descriptions(R"({"DE": "<h3>Fertigung</h3><p>Zweilagige Platine, <b>bleifrei</b>.</p>"})"));
  EXPECT_FALSE(SaveScreenshot(&editor.dialog, QStringLiteral("cam_description_editor_german")).isNull());
}

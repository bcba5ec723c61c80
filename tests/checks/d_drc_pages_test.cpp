// The tabs of the design rules dialog: their order, the File page's description,
// editor and file controls, and the Clearance and Distance pages with one field per
// rule, each with its own drawing.
#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "dialogs/filedialog.h"
#include "languages.h"
#include "model/o_board.h"

#include "../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "file_open_watch.h"
#include "message_answers.h"
#include "qt_print.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace DesignRulesPagesTest {

// Checks the tab order and the File, Clearance and Distance pages of the design rules dialog,
// mostly on a copy of a board's rules. One table ties each length field to its cell, its drawing
// and its member in the rules, and two tests walk through it to check storing and focus. File
// dialogs are replaced by a hook that only records their captions, and modal windows are answered
// by callbacks queued before the window opens. The last test goes through ShowDesignRulesDialog,
// where the caller's rules must change only on OK.
constexpr int OneMil = 8128;

// Keeps the order of the list it is given, so the comparisons in the File page test cover the
// order of the controls as well as their texts.
QStringList Texts(const QList<QAbstractButton*>& buttons)
{
  QStringList texts;
  for (const QAbstractButton* button : buttons)
    texts << button->text();
  return texts;
}

// Compares the shown title exactly; nullptr means that no tab bears it.
QWidget* FindTab(const cDesignRulesDialog& dialog, const QString& title)
{
  QTabWidget* tabs = dialog.GetTabWidget();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == title)
      return tabs->widget(i);
  return nullptr;
}

// Gives nullptr if the widget is no cDesignRulesPage, if its content has no grid layout or if the
// cell holds no widget, so callers can test one result for these cases.
QWidget* GridCell(QWidget* page, int row, int column)
{
  auto* rulesPage = qobject_cast<cDesignRulesPage*>(page);
  if (!rulesPage)
    return nullptr;
  auto* grid = qobject_cast<QGridLayout*>(rulesPage->GetContentWidget()->layout());
  QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
  return item ? item->widget() : nullptr;
}

// The replacement text makes a missing label differ from one that is present but empty, as the one
// in row 1 of Distance must be.
QString LabelAt(QWidget* page, int row, int column)
{
  auto* label = qobject_cast<QLabel*>(GridCell(page, row, column));
  return label ? label->text() : QStringLiteral("<no label>");
}

// Every value field of both pages: its page, its place and the rule it edits.
struct tField {
  const char* page;
  int row;
  int column;
  // Names the drawing for GetRulePicture and also marks the failing entry in test output.
  const char* key;
  // A pointer to the member lets the loops read the same rule from the original, the edited and
  // the expected rules.
  int cDesignRuleParameters::*member;
};
// The order matters to the drawing test: the last Clearance entry, row 7 column 3, is the field
// expected to have the focus again after the Distance entries have been visited.
const tField Fields[] = {
    {"Clearance", 2, 1, "mdWireWire", &cDesignRuleParameters::mdWireWire},
    {"Clearance", 3, 1, "mdWirePad", &cDesignRuleParameters::mdWirePad},
    {"Clearance", 3, 2, "mdPadPad", &cDesignRuleParameters::mdPadPad},
    {"Clearance", 4, 1, "mdWireVia", &cDesignRuleParameters::mdWireVia},
    {"Clearance", 4, 2, "mdPadVia", &cDesignRuleParameters::mdPadVia},
    {"Clearance", 4, 3, "mdViaVia", &cDesignRuleParameters::mdViaVia},
    {"Clearance", 7, 1, "mdSmdSmd", &cDesignRuleParameters::mdSmdSmd},
    {"Clearance", 7, 2, "mdSmdPad", &cDesignRuleParameters::mdSmdPad},
    {"Clearance", 7, 3, "mdSmdVia", &cDesignRuleParameters::mdSmdVia},
    {"Distance", 0, 1, "mdCopperDimension", &cDesignRuleParameters::mdCopperDimension},
    {"Distance", 2, 1, "mdDrill", &cDesignRuleParameters::mdDrill},
};

// The rules are a copy of the board's, so edits do not reach the drawing. The board is declared
// ahead of the answers and the rules because both are initialised from it.
class DesignRulesPages : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The hook notes the caption and returns without opening a window, so a click on Load or Save
    // as cannot hold up the run. The former hook is kept for TearDown.
    previousHook = SetFileDialogHook([this](const QString& caption, const QString&, const QString&) {
      fileCaptions << caption;
      return QString();
    });
  }
  // The installed hook holds a pointer to this fixture and must be gone before the fixture is
  // destroyed.
  void TearDown() override { SetFileDialogHook(previousHook); }

  TestObjects::tUndoableDrawing board{new oBoard()};
  // Questions and messages go to the board fixture's answers, the latest installed.
  cMessageAnswers& answers = board.answers;
  cDesignRules rules{*board.drawing.GetDesignRules()};
  FileDialogContextHandler contexts;
  cFileDialogHook previousHook;
  QStringList fileCaptions;
};

}  // namespace DesignRulesPagesTest

using namespace DesignRulesPagesTest;

TEST_F(DesignRulesPages, TheTabsInTheirOrderAsShown)
{
  rules.SetDescription(QStringLiteral("<language en><b>Two layers</b><p>For the usual board.</language en>"));
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, true);
  QTabWidget* tabs = dialog.GetTabWidget();
  // An assertion, because the lines below fetch the pages by number and rely on the tabs being
  // there.
  ASSERT_EQ(tabs->count(), 10);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("File"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Layers"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("Clearance"));
  EXPECT_EQ(tabs->tabText(3), QStringLiteral("Distance"));
  EXPECT_NE(qobject_cast<cDesignRulesPageFile*>(tabs->widget(0)), nullptr);
  auto* layers = qobject_cast<cDesignRulesPageLayers*>(tabs->widget(1));
  auto* clearance = qobject_cast<cDesignRulesPageClearance*>(tabs->widget(2));
  auto* distance = qobject_cast<cDesignRulesPageDistance*>(tabs->widget(3));
  ASSERT_NE(layers, nullptr);
  ASSERT_NE(clearance, nullptr);
  ASSERT_NE(distance, nullptr);
  // Each page's own index must agree with its place in the tab widget.
  EXPECT_EQ(layers->GetTabIndex(), 1);
  EXPECT_EQ(clearance->GetTabIndex(), 2);
  EXPECT_EQ(distance->GetTabIndex(), 3);
  // The first fields are already set before the dialog is shown. Clearance starts at row 2, below
  // its two heading rows, and Distance at row 0.
  EXPECT_EQ(layers->GetFocusedField(), layers->GetSetupField());
  EXPECT_EQ(clearance->GetFocusedField(), GridCell(clearance, 2, 1));
  EXPECT_EQ(distance->GetFocusedField(), GridCell(distance, 0, 1));
  cModalDriver driver;
  // Queued before Execute, which blocks until the dialog is closed by the reject at the end of the
  // callback.
  driver.Queue([&](QWidget*) {
    const char* names[] = {"design_rules_file", "design_rules_layers_tab", "design_rules_clearance",
                           "design_rules_distance"};
    for (int i = 0; i < 4; ++i) {
      tabs->setCurrentIndex(i);
      // A tab whose widget is not a cDesignRulesPage skips the focus checks but still gets its
      // screenshot.
      if (auto* page = qobject_cast<cDesignRulesPage*>(tabs->widget(i))) {
        // Choosing the tab gives its first field the focus and so shows its drawing;
        // the Layers page draws its stack instead.
        if (page != layers) {
          EXPECT_TRUE(ProcessEventsUntil([&] { return page->GetCurrentPicture() != nullptr; }, 2000)) << i;
        }
        EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == page->GetFocusedField(); }, 2000))
            << i;
      }
      QApplication::processEvents();
      EXPECT_EQ(SaveScreenshot(&dialog, names[i]).size(), dialog.size());
    }
    dialog.reject();
  });
  dialog.Execute();
  EXPECT_EQ(driver.Handled(), 1);
}

TEST_F(DesignRulesPages, ClearanceAndDistanceLabelsAndDescriptions)
{
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  QWidget* clearance = FindTab(dialog, "Clearance");
  QWidget* distance = FindTab(dialog, "Distance");
  // The Clearance headings run down the diagonal of a triangular table: "Pad" in row 2, column 2
  // stands above the pad fields of column 2 in rows 3 and 4, and "Via" in row 3 above the field in
  // row 4.
  struct Label {
    QWidget* page;
    int row;
    int column;
    const char* text;
  } labels[] = {
      {clearance, 0, 1, "<b>Different&nbsp;Signals</b>"},
      {clearance, 1, 1, "Wire"},
      {clearance, 2, 0, "Wire"},
      {clearance, 2, 2, "Pad"},
      {clearance, 3, 0, "Pad"},
      {clearance, 3, 3, "Via"},
      {clearance, 4, 0, "Via"},
      {clearance, 5, 1, "<br><b>Same&nbsp;Signals</b>"},
      {clearance, 6, 1, "Smd"},
      {clearance, 6, 2, "Pad"},
      {clearance, 6, 3, "Via"},
      {clearance, 7, 0, "Smd"},
      {distance, 0, 0, "Copper/Dimension"},
      {distance, 1, 0, ""},
      {distance, 2, 0, "Drill/Hole"},
  };
  for (const Label& label : labels)
    EXPECT_EQ(LabelAt(label.page, label.row, label.column), QString::fromLatin1(label.text))
        << label.row << "," << label.column;
  // The column headings stand centred above their first field.
  EXPECT_EQ(qobject_cast<QLabel*>(GridCell(clearance, 1, 1))->alignment(), Qt::AlignCenter);
  auto* clearancePage = qobject_cast<cDesignRulesPage*>(clearance);
  auto* distancePage = qobject_cast<cDesignRulesPage*>(distance);
  // Only the start and the end are compared, which leaves the wording between them free to change.
  EXPECT_TRUE(clearancePage->GetDescriptionLabel()->text().startsWith(
      QStringLiteral("<hr><b>Minimum Clearance</b> between objects in signal layers.")));
  EXPECT_TRUE(clearancePage->GetDescriptionLabel()->text().endsWith(
      QStringLiteral("checks to 0 disables the respective check.")));
  EXPECT_TRUE(distancePage->GetDescriptionLabel()->text().startsWith(
      QStringLiteral("<hr><b>Minimum Distance</b> between objects in signal layers (pads, smds")));
  EXPECT_TRUE(distancePage->GetDescriptionLabel()->text().endsWith(QStringLiteral("check to 0 disables that check.")));
  EXPECT_EQ(clearancePage->GetPictureLabel()->size(), QSize(200, 200));
}

TEST_F(DesignRulesPages, EachFieldWritesItsOwnRuleAcceptsZeroAndRefusesLess)
{
  for (const tField& field : Fields) {
    SCOPED_TRACE(field.key);
    // A new copy for each field, so that a difference found below comes from this field alone.
    cDesignRules edited(rules);
    cDesignRulesDialog dialog(nullptr, &edited, &board.window, false);
    auto* edit = qobject_cast<cDesignRulesUnitVal*>(GridCell(FindTab(dialog, field.page), field.row, field.column));
    ASSERT_NE(edit, nullptr);
    // Shows that the cell belongs to the rule named in the table before anything is typed.
    EXPECT_EQ(edit->GetValue(), rules.*field.member);
    edit->setText(QStringLiteral("9mil"));
    EXPECT_TRUE(dialog.AcceptItems(true));
    // Built from the untouched rules with 73152, which is 9 mil, in this one member and the name
    // marked with a star. A field that also wrote to a neighbouring rule would make the two
    // differ.
    cDesignRules expected(rules);
    expected.*field.member = 9 * OneMil;
    expected.SetName(QStringLiteral("default *"));
    EXPECT_FALSE(edited.Differs(expected));
    // Zero switches a check off: the plausibility question may ask, and Yes keeps it.
    edit->setText(QStringLiteral("0"));
    EXPECT_TRUE(dialog.AcceptItems(true));
    EXPECT_EQ(edited.*field.member, 0);
    // Accepting 0 may already have raised a question, and its text would otherwise be taken for
    // the refusal below.
    answers.Clear();
    edit->setText(QStringLiteral("-1"));
    EXPECT_FALSE(dialog.AcceptItems(true));
    // The value stays at the 0 accepted just before, so the refused -1 has not been stored.
    EXPECT_EQ(edited.*field.member, 0);
    // The message must name 0 as the lower end of the range; the upper end is left open. With no
    // message at all, value(0) is an empty string and the check fails.
    EXPECT_TRUE(answers.Texts().value(0).startsWith(QStringLiteral("'-1' is not in the valid\nrange '0.."))) << answers.Texts().value(0).toStdString();
  }
}

TEST_F(DesignRulesPages, EachFieldShowsItsOwnDrawing)
{
  QVector<const RulePicture*> seen;
  for (const tField& field : Fields) {
    const RulePicture* picture = GetRulePicture(QString::fromLatin1(field.key));
    ASSERT_NE(picture, nullptr) << field.key;
    // Two fields that were given the same drawing would be noticed here, since the lookup returns
    // the address of the picture.
    EXPECT_FALSE(seen.contains(picture)) << field.key;
    seen << picture;
    QImage image;
    ASSERT_TRUE(image.loadFromData(picture->data, int(picture->size), "PNG")) << field.key;
    EXPECT_EQ(image.size(), QSize(202, 202)) << field.key;
  }
  // An unknown key gives nullptr, so the null checks above do prove that a drawing exists for the
  // key.
  EXPECT_EQ(GetRulePicture(QStringLiteral("noSuchRule")), nullptr);

  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  cModalDriver driver;
  driver.Queue([&](QWidget*) {
    for (const tField& field : Fields) {
      QWidget* page = FindTab(dialog, field.page);
      dialog.GetTabWidget()->setCurrentWidget(page);
      QWidget* edit = GridCell(page, field.row, field.column);
      // Setting the focus in code stands for a mouse click into the field; the page then has to
      // change its drawing by itself.
      edit->setFocus(Qt::MouseFocusReason);
      const RulePicture* picture = GetRulePicture(QString::fromLatin1(field.key));
      EXPECT_TRUE(ProcessEventsUntil(
          [&] { return qobject_cast<cDesignRulesPage*>(page)->GetCurrentPicture() == picture; }, 2000))
          << field.key;
    }
    // Back on the Clearance tab the field used last there has the focus again.
    dialog.GetTabWidget()->setCurrentWidget(FindTab(dialog, "Clearance"));
    // The loop left Clearance at row 7, column 3 and ended on Distance. Returning must restore
    // that field and not go back to the page's first one.
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return QApplication::focusWidget() == GridCell(FindTab(dialog, "Clearance"), 7, 3); }, 2000));
    dialog.reject();
  });
  dialog.Execute();
  EXPECT_EQ(driver.Handled(), 1);
}

TEST_F(DesignRulesPages, TheFilePageOffersFilesOnlyWithAnEditorWindow)
{
  {
    // With no editor window the page is left with the description button alone. The inner block
    // destroys this dialog before the second one is built on the same rules.
    cDesignRulesDialog dialog(nullptr, &rules, nullptr, false);
    QWidget* file = FindTab(dialog, "File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Texts(file->findChildren<QAbstractButton*>()), QStringList{"Edit Description..."});
    for (QLabel* label : file->findChildren<QLabel*>())
      EXPECT_NE(label->text(), QStringLiteral("<hr>"));
  }
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  QWidget* file = FindTab(dialog, "File");
  // The button search also finds the check box, as both are QAbstractButton, so the list covers
  // the merge option too.
  EXPECT_EQ(Texts(file->findChildren<QAbstractButton*>()),
            QStringList({"Edit Description...", "merge into current settings", "Load...", "Save as..."}));
  auto* merge = file->findChild<QCheckBox*>();
  ASSERT_NE(merge, nullptr);
  EXPECT_FALSE(merge->isChecked());
  merge->click();
  // The dialog follows the box at once, without being accepted.
  EXPECT_TRUE(dialog.IsMerging());
  merge->click();
  EXPECT_FALSE(dialog.IsMerging());
  ClickButton(file, "Load...");
  ClickButton(file, "Save as...");
  // Each button asked for a file once and in click order. The hook gave no file name, so neither
  // click went on to load or save anything.
  EXPECT_EQ(fileCaptions, QStringList({"Load", "Save as"}));
}

TEST_F(DesignRulesPages, TheDescriptionIsEditedWholeAndCountsAsAChange)
{
  const QString both = QStringLiteral("<language en>A</language en><language de>B</language de>");
  rules.SetDescription(both);
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  auto* file = qobject_cast<cDesignRulesPageFile*>(FindTab(dialog, "File"));
  ASSERT_NE(file, nullptr);
  // Which section is shown depends on the language of the run, so the expected text is worked out
  // here and not fixed.
  const QString shown = SelectLanguageText(both);
  // "B" is the German section; anything else is taken as English. The test later changes the
  // section found this way.
  const QString shownLanguage = shown == QLatin1String("B") ? QStringLiteral("de") : QStringLiteral("en");
  EXPECT_EQ(file->GetDescriptionLabel()->text(), shown);

  // Cancelled: nothing changes.
  cModalDriver driver;
  QString title;
  QString given;
  // The button opens a modal editor and does not return before it closes, so the answer must be
  // queued ahead of the click. Title and text are carried out of the callback and compared
  // afterwards.
  driver.Queue([&](QWidget* modal) {
    auto* editor = qobject_cast<cHtmlEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    title = editor->windowTitle();
    given = editor->GetText();
    editor->reject();
  });
  ClickButton(file, "Edit Description...");
  EXPECT_EQ(title, QStringLiteral("Description of Design Rules 'default'"));
  // Compares the sections and not the raw text, so a different arrangement of the same sections
  // would still pass. Both languages must be present, not just the one shown.
  EXPECT_EQ(SplitLanguageSections(given), SplitLanguageSections(both));
  EXPECT_EQ(rules.GetDescription(), both);
  EXPECT_EQ(file->GetDescriptionLabel()->text(), shown);

  // Accepted with a change: the whole text comes back, the label shows the new section.
  driver.Queue([&](QWidget* modal) {
    auto* editor = qobject_cast<cHtmlEditor*>(modal);
    ASSERT_NE(editor, nullptr);
    // The section the label shows is edited.
    QComboBox* languages = editor->GetLanguageBox();
    ASSERT_NE(languages, nullptr);
    // The entries begin with the language code and a space. The space keeps a code from matching
    // the beginning of a longer one.
    for (int i = 0; i < languages->count(); ++i)
      if (languages->itemText(i).startsWith(shownLanguage + QLatin1Char(' ')))
        languages->setCurrentIndex(i);
    editor->GetEdit()->setPlainText(QStringLiteral("C"));
    ClickButton(modal, "OK");
  });
  ClickButton(file, "Edit Description...");
  const cLanguageSections sections = SplitLanguageSections(rules.GetDescription());
  cLanguageSections expected = SplitLanguageSections(both);
  // Only the edited section may change: if "A" was shown, English becomes "C" and German must
  // still be "B".
  expected[shownLanguage] = QStringLiteral("C");
  EXPECT_EQ(sections, expected);
  EXPECT_EQ(file->GetDescriptionLabel()->text(), QStringLiteral("C"));
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_TRUE(dialog.AcceptItems(true));
  // Changing nothing but the description is enough to put the star after the name.
  EXPECT_EQ(rules.GetName(), QStringLiteral("default *"));
}

// A board's or a rules file's description comes from anyone: one that names a large file
// as a picture and a background shows its text on the File page, and nothing reads the
// file.
TEST_F(DesignRulesPages, ADescriptionNamingAFileAsItsPictureShowsItsTextAndReadsNothing)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString large = folder.filePath(QStringLiteral("large.png"));
  {
    // The file is closed at the end of this block, before the watch starts, so writing it is not
    // counted. It has 20971520 bytes and no picture content.
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20 * 1024 * 1024));
  }
  cFileOpenWatch watch(large);
  // A watch that did not start would also count 0, and the last check would then prove nothing.
  ASSERT_TRUE(watch.IsWatching());
  // Both places marked %1 are replaced by the same path, so the picture and the table background
  // name one file.
  rules.SetDescription(QStringLiteral("<img src=\"%1\"><table background=\"%1\"><tr><td><b>Kelvo Design "
                                      "Rules</b></td></tr></table>")
                           .arg(large));
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  auto* file = qobject_cast<cDesignRulesPageFile*>(FindTab(dialog, "File"));
  ASSERT_NE(file, nullptr);
  // The dialog is shown and captured so that the label really lays out and paints its text, which
  // is when a picture would be fetched.
  dialog.show();
  SaveScreenshot(&dialog, QStringLiteral("drc_file_description_naming_a_file"));
  QCoreApplication::processEvents();
  // The label keeps the description unchanged; the names of the file are not cut out of the text.
  EXPECT_EQ(file->GetDescriptionLabel()->text(), rules.GetDescription());
  EXPECT_TRUE(file->GetDescriptionLabel()->isVisible());
  EXPECT_EQ(watch.TakeCount(), 0) << "the description's label read the file it names";
}

TEST(DesignRulesFilePage, TheDescriptionShowsTheSectionOfTheInterfaceLanguage)
{
  // Each block runs in a child process, so its locale and the language picked from it do not reach
  // this process. The exit code carries the result, 0 for good, and the language and text are
  // printed to stderr for the failure message.
  const QString both = QStringLiteral("<language en>A</language en><language de>B</language de>");
  // The language is chosen once per run, so German is tried first, in a run of its own.
  EXPECT_EXIT(
      {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QTabWidget tabs;
        cDesignRules rules;
        rules.SetDescription(both);
        cDesignRulesPageFile page(&tabs, &rules, false);
        const bool good = GetUiLanguage() == QLatin1String("de") && page.GetDescriptionLabel()->text() == "B";
        std::fprintf(stderr, "%s %s\n", qPrintable(GetUiLanguage()), qPrintable(page.GetDescriptionLabel()->text()));
        std::fflush(stderr);
        std::_Exit(good ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // A second child process with an English locale must choose "A" from the same description, which
  // shows that the choice follows the locale.
  EXPECT_EXIT(
      {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTabWidget tabs;
        cDesignRules rules;
        rules.SetDescription(both);
        cDesignRulesPageFile page(&tabs, &rules, false);
        const bool good = GetUiLanguage() == QLatin1String("en") && page.GetDescriptionLabel()->text() == "A";
        std::fprintf(stderr, "%s %s\n", qPrintable(GetUiLanguage()), qPrintable(page.GetDescriptionLabel()->text()));
        std::fflush(stderr);
        std::_Exit(good ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DesignRulesPages, TheGivenRulesChangeOnlyWhenTheDialogIsAccepted)
{
  cDesignRules given(rules);
  // Cancel comes first because both passes share the given rules: they must still hold the
  // original values when the accepting pass begins.
  for (bool accept : {false, true}) {
    cModalDriver driver;
    driver.Queue([&](QWidget* modal) {
      auto* dialog = qobject_cast<cDesignRulesDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      // The field is looked up in the dialog that ShowDesignRulesDialog has made itself, since the
      // test holds no pointer to it beforehand.
      auto* wireWire = qobject_cast<cDesignRulesUnitVal*>(GridCell(FindTab(*dialog, "Clearance"), 2, 1));
      ASSERT_NE(wireWire, nullptr);
      wireWire->setText(QStringLiteral("9mil"));
      if (accept)
        ClickButton(modal, "OK");
      else
        dialog->GetCancelButton()->click();
    });
    // The result tells whether the dialog was accepted: false after Cancel, true after OK.
    EXPECT_EQ(ShowDesignRulesDialog(nullptr, given, nullptr, false), accept);
    // After Cancel the typed 9mil must be gone, although the text stood in the field; after OK the
    // value is 73152.
    EXPECT_EQ(given.mdWireWire, accept ? 9 * OneMil : rules.mdWireWire);
    EXPECT_EQ(given.GetName(), accept ? QStringLiteral("default *") : QStringLiteral("default"));
  }
}

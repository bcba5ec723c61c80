// Check boxes, combo boxes, spin boxes, button groups, labels and the text fields.
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "kelvorc.h"
#include "languages.h"
#include "qt_print.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

// Builds the dialog controls on local variables or settings, works them by clicks, keys or calls,
// and compares what they show with what was stored. Bound controls get the address of their
// variable, so each test declares the variable before the control. Combo boxes, spin boxes and
// check boxes on a setting store at once, while the text fields wait for Enter or Accept, and
// Restore brings back the value from construction. A cDialog is used where the default button, the
// item calls or the painted picture matter.
TEST(CheckBox, StartsFromItsVariableItsSettingOrItsValue)
{
  // A null value leaves the key absent, which the "missing key" row needs: its default is then
  // used and also written to the setting.
  cScopedSetting missing("Test.Controls.Missing", nullptr);
  cScopedSetting present("Test.Controls.Present", "5");
  bool variable = true;
  const struct {
    const char* what;
    // Building is put off until the row's turn, so different constructors can share one loop. The
    // caller owns the result.
    std::function<cCheckBox*()> make;
    bool checked;
  } cases[] = {
      {"label only", [] { return new cCheckBox(QStringLiteral("x")); }, false},
      {"value", [] { return new cCheckBox(true, QStringLiteral("x")); }, true},
      {"variable", [&] { return new cCheckBox(&variable, QStringLiteral("x")); }, true},
      {"missing key: default", [] { return new cCheckBox(QStringLiteral("Test.Controls.Missing"), true, QStringLiteral("x")); }, true},
      {"non-zero key", [] { return new cCheckBox(QStringLiteral("Test.Controls.Present"), false, QStringLiteral("x")); }, true},
  };
  for (const auto& c : cases) {
    std::unique_ptr<cCheckBox> box(c.make());
    EXPECT_EQ(box->isChecked(), c.checked) << c.what;
    EXPECT_EQ(box->GetValue(), c.checked) << c.what;
    EXPECT_EQ(box->text(), QStringLiteral("x")) << c.what;
  }
  // The default was stored; a toggle writes "0" or "1".
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Test.Controls.Missing")), QStringLiteral("1"));
  // The setting is still "5" here, so the box starts checked. The first click stores "0" and the
  // second "1", not the earlier "5".
  cCheckBox box(QStringLiteral("Test.Controls.Present"), false, QStringLiteral("x"));
  box.click();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Test.Controls.Present")), QStringLiteral("0"));
  box.click();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Test.Controls.Present")), QStringLiteral("1"));
}

TEST(ComboBox, ChoosesByIndexAndWritesThrough)
{
  // Without items the value is -1, whatever index was asked for.
  EXPECT_EQ(cComboBox(2, QStringList()).GetValue(), -1);
  EXPECT_EQ(cComboBox().GetValue(), -1);
  EXPECT_EQ(cComboBox(1, static_cast<const char* const*>(nullptr)).count(), 0);
  // No count is passed with the array; the closing null pointer ends it.
  const char* const items[] = {"one", "two", "three", nullptr};
  int index = 1;
  cComboBox combo(&index, items);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.currentText(), QStringLiteral("two"));
  QList<int> told;
  QObject::connect(&combo, &cComboBox::ValueChanged, [&](int v) { told << v; });
  combo.setCurrentIndex(2);
  EXPECT_EQ(index, 2);
  // An index beyond the items is only the value.
  combo.SetValue(7);
  EXPECT_EQ(combo.GetValue(), 7);
  // The value is 7, but the list has only the indices 0 to 2, so item 2 stays selected. Code that
  // reads currentIndex() would miss the difference.
  EXPECT_EQ(combo.currentIndex(), 2);
  combo.Restore();
  EXPECT_EQ(index, 1);
  // Only the first and last notices are compared, so the test leaves open whether SetValue(7)
  // sends one.
  EXPECT_EQ(told.first(), 2);
  EXPECT_EQ(told.last(), 1);
  combo.SetReadOnly(true);
  EXPECT_TRUE(combo.IsReadOnly());
  EXPECT_FALSE(combo.isEnabled());
  cComboBox fromList(0, QStringList{"a", "b"});
  EXPECT_EQ(fromList.currentText(), QStringLiteral("a"));
}

TEST(ComboBox, SelectComboTextTakesTheLastExactMatch)
{
  QComboBox combo;
  combo.addItems({"a", "b", "a", "A"});
  combo.setCurrentIndex(1);
  const struct {
    const char* text;
    int found;
    int current;
  } cases[] = {{"a", 2, 2}, {"A", 3, 3}, {"c", -1, 3}, {"", -1, 3}};
  // The rows share one box and depend on their order. "a" stands at 0 and 2 and gives 2, "A" then
  // selects 3, and the two texts without a match return -1 and leave 3 selected.
  for (const auto& c : cases) {
    EXPECT_EQ(SelectComboText(&combo, QString::fromLatin1(c.text)), c.found) << c.text;
    EXPECT_EQ(combo.currentIndex(), c.current) << c.text;
  }
}

TEST(SpinBox, WritesThroughAndRestores)
{
  int value = 4;
  cSpinBox spin(&value, 0, 10, 2);
  EXPECT_EQ(spin.value(), 4);
  EXPECT_EQ(spin.singleStep(), 2);
  spin.stepUp();
  EXPECT_EQ(value, 6);
  spin.SetValue(20);  // limited by the range
  EXPECT_EQ(value, 10);
  // Restore goes back to the 4 found at construction, not to the 6 that preceded the last change.
  spin.Restore();
  EXPECT_EQ(value, 4);
  cSpinBox unbound(3, 0, 5, 1);
  EXPECT_EQ(unbound.GetValue(), 3);
}

TEST(ButtonGroup, ReadsAndSetsIndexOrMask)
{
  cButtonGroup radios(QStringLiteral("Radios"), nullptr, false, true);
  for (int i = 0; i < 3; ++i)
    radios.AddButton(new QRadioButton(QString::number(i)), i);
  EXPECT_EQ(radios.title(), QStringLiteral("Radios"));
  // None checked reads like the first button in index form.
  EXPECT_EQ(radios.GetValue(true), 0);
  // In mask form 0 means that no button is checked, since the first button alone would read as 1.
  // Only the index form mixes up the two states.
  EXPECT_EQ(radios.GetValue(false), 0);
  // True selects the index form and false the mask: index 2 is bit 2, so the mask reads 1 << 2 =
  // 4.
  radios.SetValue(2, true);
  EXPECT_EQ(radios.GetValue(true), 2);
  EXPECT_EQ(radios.GetValue(false), 4);
  radios.SetValue(2, false);  // bit 1
  EXPECT_EQ(radios.GetValue(true), 1);

  cButtonGroup checks(QStringLiteral("Checks"), nullptr, true, false);
  for (int i = 0; i < 4; ++i)
    checks.AddButton(new QCheckBox(QString::number(i)), i);
  // Several of these buttons can be checked at once, here 1 and 3, so an index could not describe
  // them. GetValue returns the mask whichever form is asked for.
  checks.SetValue(0b1010, false);
  EXPECT_EQ(checks.GetValue(true), 0b1010);
  EXPECT_EQ(checks.GetValue(false), 0b1010);
  // True does not turn this into an index either: index 1 would check button 1 and read back as
  // 0b0010.
  checks.SetValue(0b0001, true);
  EXPECT_EQ(checks.GetValue(false), 0b0001);
}

TEST(Label, ShowsItsTextOnRefresh)
{
  QString text = QStringLiteral("first");
  cLabel label(&text, false);
  EXPECT_EQ(label.text(), QStringLiteral("first"));
  // The label keeps the text it read at construction, and a change of the variable shows only
  // after Refresh().
  text = QStringLiteral("second");
  EXPECT_EQ(label.text(), QStringLiteral("first"));
  label.Refresh();
  EXPECT_EQ(label.text(), QStringLiteral("second"));
  // The current language is filled in as the second tag, so the test holds in whatever language it
  // runs. The "zz" section comes first to show that the label does not just take the first one.
  QString sections = QStringLiteral("<language zz>other</language><language %1>mine</language>").arg(GetUiLanguage());
  cLabel multi(&sections, true);
  EXPECT_EQ(multi.text(), QStringLiteral("mine"));
  cColNumEdit component(nullptr, 0, 255);
  EXPECT_EQ(component.maximum(), 255);
}

TEST(StringEdit, StoresOnEnterAndNeverRefuses)
{
  QString name = QStringLiteral("R1");
  cStringEdit edit(&name, 4);
  EXPECT_EQ(edit.maxLength(), 4);
  QStringList told;
  QObject::connect(&edit, &cStringEdit::ValueChanged, [&](const QString& v) { told << v; });
  // The old text has to go first, because with a limit of four only two more characters would fit
  // behind "R1".
  edit.clear();
  TypeText(&edit, QStringLiteral("C12345"));
  EXPECT_EQ(edit.text(), QStringLiteral("C123"));
  // Typing changes only the field; the variable waits for Enter.
  EXPECT_EQ(name, QStringLiteral("R1"));
  PressKey(&edit, Qt::Key_Return);
  EXPECT_EQ(name, QStringLiteral("C123"));
  bool ok = true;
  edit.Accept(&ok, true);
  EXPECT_TRUE(ok);
  edit.Restore();
  EXPECT_EQ(name, QStringLiteral("R1"));
  // Accepting unchanged text is told again, hence "C123" twice: once for Enter and once for
  // Accept. Restore tells its value too.
  EXPECT_EQ(told, QStringList({"C123", "C123", "R1"}));
  EXPECT_EQ(cStringEdit(&name).maxLength(), QLineEdit().maxLength());
}

// Only the exit status of the child process reaches the parent, so the checks are gathered in one
// flag instead of expectations. The default locale must be set before the first call of
// GetUiLanguage(). Accept has to replace the German section and leave the English one as it was.
TEST(StringEditI18N, EditsOnlyTheSectionOfAGermanInterface)
{
  // The interface language is chosen once per run, so a run of its own is German.
  EXPECT_EXIT(
      {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        bool good = GetUiLanguage() == QLatin1String("de");
        QString text = QStringLiteral("<language en>Resistor</language en><language de>Widerstand</language de>");
        cStringEditI18N edit(&text);
        good = good && edit.text() == QLatin1String("Widerstand");
        edit.setText(QStringLiteral("Festwiderstand"));
        edit.Accept(nullptr, true);
        good = good && text.contains(QLatin1String("<language en>Resistor</language en>")) &&
               SelectLanguageText(text, QStringLiteral("de")) == QLatin1String("Festwiderstand");
        if (!good)
          std::fprintf(stderr, "shown '%s', stored '%s'\n", qPrintable(edit.text()), qPrintable(text));
        std::fflush(stderr);
        std::_Exit(good ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TextEdit, EnterAcceptsThroughTheDefaultButtonAndShiftEnterAddsALine)
{
  QString text = QStringLiteral("first");
  cDialog dialog(nullptr, QStringLiteral("Text"), 0, true);
  auto* edit = new cTextEdit(&text);
  dialog.GetContentLayout()->addWidget(edit);
  EXPECT_TRUE(edit->tabChangesFocus());
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("first"));
  cModalDriver driver;
  QString beforeEnter;
  // The step must be queued before Execute(), which returns only when the dialog has closed.
  driver.Queue([&](QWidget*) {
    edit->moveCursor(QTextCursor::End);
    PressKey(edit, Qt::Key_Return, Qt::ShiftModifier);
    TypeText(edit, QStringLiteral("second"));
    // A copy is taken while the dialog is open, because the variable has changed by the time
    // Execute() returns. It proves that Shift+Enter and typing stored nothing.
    beforeEnter = text;
    PressKey(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(beforeEnter, QStringLiteral("first"));
  EXPECT_EQ(text, QStringLiteral("first\nsecond"));
  EXPECT_EQ(edit->GetValue(), QStringLiteral("first\nsecond"));
  cTextEdit unbound(nullptr);
  unbound.setPlainText(QStringLiteral("x"));
  unbound.Accept(nullptr, true);
  // With no variable to read from, Restore empties the field and the "x" is lost.
  unbound.Restore();
  EXPECT_EQ(unbound.toPlainText(), QString());
}

TEST(ShadowEdit, ShowsANewValueOnlyWhenTheDialogRefreshes)
{
  int counter = 1;
  cDialog dialog(nullptr, QStringLiteral("Shadow"), 0, true);
  // The function reads the counter by reference, so a new value is available at once but is shown
  // only when the field calls it again.
  auto* shadow = new cShadowEdit([&]() { return QString::number(counter); }, nullptr);
  dialog.GetContentLayout()->addWidget(shadow);
  EXPECT_TRUE(shadow->isReadOnly());
  EXPECT_EQ(shadow->text(), QStringLiteral("1"));
  counter = 2;
  // Accepting and restoring all items must not fetch the value; only RefreshItems() below does.
  EXPECT_TRUE(dialog.AcceptItems(true));
  dialog.RestoreItems();
  EXPECT_EQ(shadow->text(), QStringLiteral("1"));
  dialog.RefreshItems();
  EXPECT_EQ(shadow->text(), QStringLiteral("2"));
}

TEST(DialogScreenshot, OneControlOfEachKind)
{
  cScopedSetting metric("Interface.PreferredUnit", "2");
  bool flag = true;
  int choice = 1, count = 3, number = 42, length = 320000;
  double share = 0.25;
  QString name = QStringLiteral("R1"), note = QStringLiteral("A note\nof two lines"), empty;
  const char* const choices[] = {"Top", "Bottom", nullptr};
  cDialog dialog(nullptr, QStringLiteral("Controls"), 0, true);
  QVBoxLayout* content = dialog.GetContentLayout();
  content->addWidget(new cCheckBox(&flag, QStringLiteral("Check box")));
  content->addWidget(new cComboBox(&choice, choices));
  content->addWidget(new cSpinBox(&count, 0, 10, 1));
  content->addWidget(new cIntEdit(&number, 0, 100));
  content->addWidget(new cRealEdit(&share, QStringLiteral("%"), 0, 1));
  content->addWidget(new cUnitEdit(&length, 0, 640000000));
  content->addWidget(new cStringEdit(&name));
  content->addWidget(new cTextEdit(&note));
  auto* group = new cButtonGroup(QStringLiteral("Group"), nullptr, true, true);
  group->AddButton(new QRadioButton(QStringLiteral("One")), 0);
  group->AddButton(new QRadioButton(QStringLiteral("Two")), 1);
  group->SetValue(1, true);
  content->addWidget(group);
  auto* readOnly = new cStringEdit(&empty);
  readOnly->SetReadOnly(true);
  content->addWidget(readOnly);
  dialog.resize(360, 480);
  dialog.show();
  // The pending events lay out and paint the dialog before the picture is taken.
  QApplication::processEvents();
  const QImage image = SaveScreenshot(&dialog, QStringLiteral("dialog_controls"));
  // The pixel lookups below use dialog coordinates, which fit the image only if both have the same
  // size.
  ASSERT_EQ(image.size(), dialog.size());
  const QColor background = dialog.palette().color(QPalette::Window);
  const auto centre = [&](QWidget* widget) {
    return image.pixelColor(widget->mapTo(&dialog, widget->rect().center()));
  };
  // The field is read-only and empty, so no letter covers its centre and the window colour shows
  // there.
  EXPECT_EQ(centre(readOnly), background);
  // A picture of nothing but background would pass the check above; the button shows that controls
  // were really painted.
  EXPECT_NE(centre(dialog.GetOkButton()), background);
}

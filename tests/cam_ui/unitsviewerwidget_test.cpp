// The length field of the CAM output panes: value and unit while shown, the bare number
// while edited, and the value announced when editing ends.
#include "cam_ui/unitsviewerwidget.h"
#include "screenshot.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace UnitsViewerTest {

// Looks the inner line edit up by its object name, so renaming it in the form breaks these tests.
// findChild answers null when nothing matches.
QLineEdit* Editor(UnitsViewerWidget& field)
{
  return field.findChild<QLineEdit*>(QStringLiteral("leValueEditor"));
}

// Sends only the release half of a click, straight to the editor and without an event loop, so the
// editor needs neither to be shown nor to have focus.
void Click(QLineEdit* editor)
{
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(editor, &release);
}

TEST(UnitsViewer, ShowsValueAndUnitAndTheBareNumberWhileEdited)
{
  struct tCase {
    double value;
    const char* unit;
    const char* shown;
    const char* edited;
  };
  // The texts follow six significant digits: 1234.56789 is shown as 1234.57 and 0.000001 as 1e-06.
  // With an empty unit the separating blank stays, hence "0 ".
  const tCase cases[] = {
      {12.5, "mm", "12.5 mm", "12.5"},
      {0.000001, "mm", "1e-06 mm", "1e-06"},
      {-3.25, "inch", "-3.25 inch", "-3.25"},
      {1234.56789, "mil", "1234.57 mil", "1234.57"},
      {0, "", "0 ", "0"},
  };
  for (const tCase& c : cases) {
    UnitsViewerWidget field;
    QLineEdit* editor = Editor(field);
    ASSERT_NE(editor, nullptr);
    // The value goes first because setting it does not redraw the text; the unit that follows
    // does.
    field.SetValue(c.value);
    field.SetUnit(QString::fromLatin1(c.unit));
    EXPECT_EQ(editor->text(), QString::fromLatin1(c.shown)) << c.value;
    Click(editor);
    EXPECT_EQ(editor->text(), QString::fromLatin1(c.edited)) << c.value;
    // Switching to the edit text must not write the rounded number back: after 1234.57 was
    // displayed the field still holds 1234.56789 exactly.
    EXPECT_EQ(field.GetValue(), c.value);
  }
}

TEST(UnitsViewer, FormLimitsAndStartState)
{
  UnitsViewerWidget field;
  QLineEdit* editor = Editor(field);
  auto* label = field.findChild<QLabel*>(QStringLiteral("lblInfo"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString());
  EXPECT_EQ(label->buddy(), editor);
  EXPECT_EQ(editor->maxLength(), 150);
  EXPECT_EQ(editor->text(), QStringLiteral("0 "));
  field.SetLabelText(QStringLiteral("Offset X:"));
  EXPECT_EQ(label->text(), QStringLiteral("Offset X:"));

  struct tCase {
    const char* text;
    QValidator::State state;
  };
  // Too many decimals, an exponent or letters are Invalid, so they cannot be typed. 4001 is only
  // Intermediate: the editor lets it stand but does not count it as finished input.
  const tCase cases[] = {
      {"12.5", QValidator::Acceptable},   {"-4000", QValidator::Acceptable},
      {"0.123456", QValidator::Acceptable}, {"0.1234567", QValidator::Invalid},
      {"4001", QValidator::Intermediate}, {"1e3", QValidator::Invalid},
      {"abc", QValidator::Invalid},
  };
  for (const tCase& c : cases) {
    // validate takes both arguments by non-const reference and may change them, so each case needs
    // its own variables. The position stands at the end, as after typing.
    QString text = QString::fromLatin1(c.text);
    int position = text.size();
    EXPECT_EQ(editor->validator()->validate(text, position), c.state) << c.text;
  }
}

TEST(UnitsViewer, EditsSetTheValueAndEndingAnnouncesIt)
{
  UnitsViewerWidget field;
  QLineEdit* editor = Editor(field);
  std::vector<double> announced;
  QObject::connect(&field, &UnitsViewerWidget::onValueUpdated, [&](double value) { announced.push_back(value); });
  field.SetValue(2);
  field.SetUnit(QStringLiteral("mm"));

  // Text that is no number counts as 0 until it is one again.
  Click(editor);
  // setText does not emit textEdited, so the test emits that signal itself, with texts the editor
  // does not hold. The value therefore comes from the signal's argument.
  editor->setText(QString());
  editor->textEdited(QStringLiteral("abc"));
  EXPECT_EQ(field.GetValue(), 0);
  editor->textEdited(QStringLiteral("7.5"));
  EXPECT_EQ(field.GetValue(), 7.5);
  // Emitting the signal directly leaves validator and focus out of the test.
  editor->editingFinished();
  EXPECT_EQ(editor->text(), QStringLiteral("7.5 mm"));
  // One entry only: neither SetValue(2) nor the passing 0 from "abc" was announced.
  EXPECT_EQ(announced, std::vector<double>{7.5});

  // A value alone is not shown; the next unit shows it.
  field.SetValue(3);
  EXPECT_EQ(editor->text(), QStringLiteral("7.5 mm"));
  field.SetUnit(QStringLiteral("mil"));
  EXPECT_EQ(editor->text(), QStringLiteral("3 mil"));
}

TEST(UnitsViewer, LeavingWithTabAnnouncesTheTypedValue)
{
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new UnitsViewerWidget(&window);
  auto* next = new QPushButton(QStringLiteral("next"), &window);
  layout->addWidget(field);
  layout->addWidget(next);
  // Focus goes only to a visible widget in the active window, so the window is shown and activated
  // before setFocus.
  window.show();
  QApplication::setActiveWindow(&window);
  QLineEdit* editor = Editor(*field);
  std::vector<double> announced;
  QObject::connect(field, &UnitsViewerWidget::onValueUpdated, [&](double value) { announced.push_back(value); });
  field->SetUnit(QStringLiteral("mm"));
  editor->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->text(), QStringLiteral("0"));
  // A unit arriving while the user edits is kept for later.
  field->SetUnit(QStringLiteral("inch"));
  EXPECT_EQ(editor->text(), QStringLiteral("0"));
  // The selection makes insert replace the 0; otherwise the digits would land beside it.
  editor->selectAll();
  editor->insert(QStringLiteral("42.25"));
  // Tab moves the focus to the button, which is there to receive it. Losing focus is what ends the
  // edit.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(editor, &tab);
  QApplication::processEvents();
  EXPECT_FALSE(editor->hasFocus());
  ASSERT_FALSE(announced.empty());
  // Only the last announcement is checked, so the number of announcements stays open.
  EXPECT_EQ(announced.back(), 42.25);
  // The unit set during the edit shows up now, together with the typed value.
  EXPECT_EQ(editor->text(), QStringLiteral("42.25 inch"));
}

TEST(UnitsViewer, Screenshot)
{
  QWidget pane;
  auto* layout = new QVBoxLayout(&pane);
  // The pane owns both fields and deletes them when it leaves scope.
  UnitsViewerWidget* fields[2] = {new UnitsViewerWidget(&pane), new UnitsViewerWidget(&pane)};
  const char* labels[2] = {"Offset X:", "Offset Y:"};
  const double values[2] = {12.5, -0.75};
  for (int i = 0; i < 2; ++i) {
    fields[i]->SetLabelText(QString::fromLatin1(labels[i]));
    fields[i]->SetValue(values[i]);
    fields[i]->SetUnit(QStringLiteral("mm"));
    layout->addWidget(fields[i]);
  }
  // A fixed size keeps the picture the same size from run to run.
  pane.resize(260, 70);
  const QImage picture = SaveScreenshot(&pane, QStringLiteral("cam_units_viewer_pair"));
  EXPECT_FALSE(picture.isNull());
  EXPECT_EQ(Editor(*fields[1])->text(), QStringLiteral("-0.75 mm"));
}

}  // namespace UnitsViewerTest

// TEXT in a footprint: the text from words and quoted strings, line breaks, the
// mirroring of the bottom side, copies per click, and the prompt that Escape opens.
#include "commands/d_text.h"
#include "dialogs/u_dialog.h"
#include "model/o_device.h"
#include "model/o_text.h"

#include "dialog_driver.h"
#include "placing_window.h"

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace TextTest {

using PlacingTest::Elements;
using PlacingTest::Mm;
using PlacingTest::tLibraryWindow;
using PlacingTest::TypeAndCheckUndo;

// A run of backslashes before an "n" stands for half as many, an odd one's last making a
// line break with the "n", so that every text has a form that reads back as it is.
TEST(TextUnescape, LineBreaksComeFromBackslashNWhereTheRunOfBackslashesIsOdd)
{
  const struct {
    // Written as C++ literals, where two backslashes stand for one typed. The third row thus types
    // three before the n: the pair gives one backslash, and the odd one makes the line break.
    const char* typed;
    QString text;
  } cases[] = {
    {"A\\nB", QStringLiteral("A\nB")},
    {"A\\\\nB", QStringLiteral("A\\nB")},
    {"A\\\\\\nB", QStringLiteral("A\\\nB")},
    {"A\\\\\\\\nB", QStringLiteral("A\\\\nB")},
    {"C:\\\\new", QStringLiteral("C:\\new")},
    {"C:\\dir\\\\new", QStringLiteral("C:\\dir\\new")},
    {"\\n\\n", QStringLiteral("\n\n")},
    {"a\\tb\\", QStringLiteral("a\\tb\\")},
    {"plain", QStringLiteral("plain")},
    // A form feed is an ordinary character of the text.
    {"A\fB\\n", QStringLiteral("A\fB\n")},
    {"\f\\\\", QStringLiteral("\f\\\\")},
  };
  // Backslashes that don't lead up to an n stay as they are, single or doubled, as in the rows
  // with a tab-like sequence and with the form feed.
  for (const auto& c : cases)
    EXPECT_EQ(cCmdText::Unescape(QString::fromLatin1(c.typed)), c.text) << c.typed;
}

struct tTextRow {
  // Becomes part of the test's name, so it must be unique and consist of letters and digits only,
  // as GoogleTest demands.
  const char* name;
  int layer;
  const char* command;
  // The text elements expected in the package, in the order of the clicks.
  QStringList texts;
  int steps;
};

// Empty on purpose: it only ties the row type to the parameterised test, which builds its own
// window.
class TextCommand : public ::testing::TestWithParam<tTextRow>
{
};

TEST_P(TextCommand, PlacesTheTypedTextOneStepPerClick)
{
  const tTextRow& row = GetParam();
  tLibraryWindow w;
  w.EditPackage();
  w.settings().SetCurrentLayer(row.layer);
  cModalDriver driver;
  // The undo check leaves the texts placed, so the next line can still read them from the drawing.
  TypeAndCheckUndo(w, QString::fromLatin1(row.command), row.steps);
  EXPECT_EQ(Elements(w.Xml(), QStringLiteral("text")), row.texts);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  // No handler is queued, so the count stays 0 unless a dialog appears.
  EXPECT_EQ(driver.Handled(), 0) << "text given on the line asks for none";
}

// A rotation of R0 is not written to the XML. On layer 22 a text without an orientation is
// therefore seen to become MR0, while an explicit R0 switches the mirroring off for every copy and
// leaves no rot attribute.
const tTextRow TextRows[] = {
  {"TwoWords", 21, "TEXT hello world (0 0)",
   {"<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"21\">hello world</text>"}, 1},
  {"LineBreak", 21, "TEXT 'A\\nB' (1 2)", {"<text x=\"1\" y=\"2\" size=\"1.778\" layer=\"21\">A\nB</text>"}, 1},
  {"DoubledBackslash", 21, "TEXT 'A\\\\nB' (0 0)",
   {"<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"21\">A\\nB</text>"}, 1},
  {"BottomSideMirrored", 22, "TEXT x (0 0)", {"<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"22\" rot=\"MR0\">x</text>"},
   1},
  {"ExplicitOrientationStays", 22, "TEXT x R0 (0 0) (1 0)",
   {"<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"22\">x</text>",
    "<text x=\"1\" y=\"0\" size=\"1.778\" layer=\"22\">x</text>"},
   2},
  {"CopiesPerClick", 21, "TEXT a b (0 0) (5 0)",
   {"<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"21\">a b</text>",
    "<text x=\"5\" y=\"0\" size=\"1.778\" layer=\"21\">a b</text>"},
   2},
  {"TurnedByAWord", 21, "TEXT up R90 (0 0)", {"<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"21\" rot=\"R90\">up</text>"},
   1},
};

// The generated tests form the suite Rows/TextCommand. The plain tests below belong to a separate
// suite TextCommand, which is why they may do without the fixture class.
INSTANTIATE_TEST_SUITE_P(Rows, TextCommand, ::testing::ValuesIn(TextRows),
                         [](const ::testing::TestParamInfo<tTextRow>& info) { return std::string(info.param.name); });

TEST(TextCommand, NewTextAfterAPlacementReplacesTheOld)
{
  tLibraryWindow w;
  w.EditPackage();
  w.settings().SetCurrentLayer(21);
  cModalDriver driver;
  // The command outlives its line and keeps the text attached, which lets the next line consist of
  // a point alone.
  w.Type(QStringLiteral("TEXT one (0 0)"));
  // A second line without new text keeps the text and asks nothing.
  w.Type(QStringLiteral("(5 0)"));
  // Words replace the attached text before the point on the same line places it, so the two texts
  // already placed keep their wording.
  w.Type(QStringLiteral("two three (10 0)"));
  const QStringList texts = Elements(w.Xml(), QStringLiteral("text"));
  ASSERT_EQ(texts.size(), 3);
  EXPECT_TRUE(texts[0].endsWith(QStringLiteral(">one</text>")));
  EXPECT_TRUE(texts[1].endsWith(QStringLiteral(">one</text>")));
  EXPECT_TRUE(texts[2].endsWith(QStringLiteral(">two three</text>")));
  EXPECT_EQ(driver.Handled(), 0);
}

TEST(TextCommand, WithoutTextThePromptAsksAndItsTextIsPlaced)
{
  tLibraryWindow w;
  w.EditPackage();
  w.settings().SetCurrentLayer(21);
  cModalDriver driver;
  QString title, name;
  // Queued before TEXT is typed, because the prompt is modal: typing the command doesn't return
  // until something has closed the dialog.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    name = dialog->objectName();
    auto* edit = dialog->findChild<cTextEdit*>();
    if (!edit)
      return;
    TypeText(edit, QStringLiteral("asked"));
    if (auto* prompt = qobject_cast<cDialog*>(dialog))
      prompt->GetOkButton()->click();
  });
  w.Type(QStringLiteral("TEXT"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Text"));
  EXPECT_TRUE(name.contains(QStringLiteral("Text")));
  // The prompt's text is attached to the cursor by now, so this click places it without asking
  // again.
  w.Click(3 * Mm, 0);
  EXPECT_EQ(driver.Handled(), 1) << "a click asks nothing";
  const QStringList texts = Elements(w.Xml(), QStringLiteral("text"));
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].endsWith(QStringLiteral(">asked</text>"))) << texts[0].toStdString();
}

TEST(TextCommand, EscapeAsksForNewTextAtOnceAndCancellingEndsTheCommand)
{
  tLibraryWindow w;
  w.EditPackage();
  w.settings().SetCurrentLayer(21);
  cModalDriver driver;
  w.Type(QStringLiteral("TEXT first"));
  ASSERT_NE(dynamic_cast<cCmdText*>(w.running()), nullptr);
  // The text hangs on the cursor but has not been placed, so the drawing must still hold no text
  // at the end.
  ASSERT_NE(w.running()->GetAttached(), nullptr);
  QString shown;
  driver.Queue([&](QWidget* dialog) {
    shown = dialog->windowTitle();
    // Rejecting is what the Cancel button does. It leaves the command without a text to place, and
    // so it ends.
    static_cast<QDialog*>(dialog)->reject();
  });
  w.Escape();
  EXPECT_EQ(driver.Handled(), 1) << "Escape opens the prompt";
  EXPECT_EQ(shown, QStringLiteral("Text"));
  EXPECT_EQ(dynamic_cast<cCmdText*>(w.running()), nullptr) << "cancelling the prompt ends TEXT";
  EXPECT_TRUE(Elements(w.Xml(), QStringLiteral("text")).isEmpty());
}

TEST(TextCommand, ClicksPlaceCopiesWhereTheMouseIs)
{
  tLibraryWindow w;
  w.EditPackage();
  w.settings().SetCurrentLayer(21);
  w.Type(QStringLiteral("TEXT clicked"));
  // Clicks are given in model units, the XML in millimetres: 2 * Mm is written as x="2".
  w.Click(2 * Mm, 3 * Mm);
  w.Click(4 * Mm, 3 * Mm);
  const QStringList texts = Elements(w.Xml(), QStringLiteral("text"));
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("<text x=\"2\" y=\"3\""))) << texts[0].toStdString();
  EXPECT_TRUE(texts[1].startsWith(QStringLiteral("<text x=\"4\" y=\"3\""))) << texts[1].toStdString();
}

TEST(TextCommand, MirroringATextMovesItToTheOtherSideAndTheOtherSideMirrorsIt)
{
  const struct {
    const char* what;
    // Flips the mirror bit of the rotation when set. A layer of 0 means that the user leaves the
    // layer alone.
    bool mirror;
    int layer;
    int placedLayer;
    // Holds its own leading blank, so that an empty string yields an element without the
    // attribute.
    const char* rotation;
  } cases[] = {
    {"the user mirrors the text", true, 0, 22, " rot=\"MR0\""},
    {"the user chooses the bottom layer", false, 22, 22, " rot=\"MR0\""},
    {"the user chooses another top layer", false, 25, 25, ""},
  };
  for (const auto& c : cases) {
    tLibraryWindow w;
    w.EditPackage();
    // Every case starts from an unmirrored text on layer 21. Mirroring it must switch the layer to
    // 22, choosing 22 must mirror it, and choosing 25, on the same side, must change nothing but
    // the layer.
    w.settings().SetCurrentLayer(21);
    w.Type(QStringLiteral("TEXT t"));
    // What the parameter bar does.
    if (c.mirror)
      w.settings().rotation.word ^= cRotation::MirrorBit;
    if (c.layer)
      w.settings().SetCurrentLayer(c.layer);
    // Changing the settings doesn't tell the running command. It matches layer and mirroring to
    // each other when it handles this event, so the queue has to be processed before the checks.
    QueueCommand(w.window->GetQueue(), new cEvent(evParameterChanged), false);
    w.window->ProcessEvents();
    // Checked before the point is typed: the adjusted layer is written back to the settings as
    // soon as the event is handled, not when the text is placed.
    EXPECT_EQ(w.settings().GetCurrentLayer(), c.placedLayer) << c.what;
    w.Type(QStringLiteral("(0 0)"));
    EXPECT_EQ(Elements(w.Xml(), QStringLiteral("text")),
              QStringList{QStringLiteral("<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"%1\"%2>t</text>")
                            .arg(c.placedLayer)
                            .arg(QLatin1String(c.rotation))})
      << c.what;
  }
}

TEST(TextCommand, TheDeviceSetRefusesTheCommand)
{
  tLibraryWindow w;
  oLibrary* library = w.drawing()->GetLibrary();
  auto* set = new oDeviceSet(library);
  set->SetName(QStringLiteral("D"));
  library->Insert(set);
  // The set has to be the current object before TEXT is typed, since the command looks at what is
  // being edited when it starts. It refuses there, and the point on the line places nothing.
  w.drawing()->SetCurrentObject(set);
  w.Type(QStringLiteral("TEXT x (0 0)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Text command can't be used in a device set!")});
  EXPECT_EQ(w.running(), nullptr);
}

} // namespace TextTest

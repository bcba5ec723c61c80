/*
 * A command line widget is driven with key presses, focus changes and window signals, and its
 * text, history, completion and mode are checked. tLine supplies a board window with an active
 * line and records the keys that the line passes on. The large table runs each case on a new
 * tLine: act does the input, the loop compares the text and the selection, then check looks at the
 * rest. The other tests cover the completion list, toggling the mode, and focus in a window that
 * is really shown. The last one covers the labels of the coordinate display. The global group
 * default is changed on the way, and tLine puts it back.
 */
#include "u_ctrl/commandline.h"

#include "commands/commands.h"
#include "commands/cutpaste.h"
#include "dialog_driver.h"
#include "editor/editorwindow.h"
#include "optionvariables.h"
#include "queued_text.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QSet>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A board window that records the sheet or object steps the line asks for and the key
// presses that travel on from the line.
class tLineWindow : public cEditorWindow
{
public:
  // The queue is cleared once the window is complete, so a case finds just the lines it caused
  // itself.
  tLineWindow() : cEditorWindow(wkBoard) { ClearCommandQueue(GetQueue()); }
  // Notes the direction in place of a real step. Page Down followed by Page Up leaves {true,
  // false}.
  bool slotSelectNext(bool Forward) override
  {
    steps << Forward;
    return false;
  }
  QList<bool> steps;
};

// Installed on the window, not on the line. Qt passes a key press on to the parent when the
// focused widget ignores it, so a recorded key is one the line did not use, and an empty list
// means it kept them. Returning false lets the window handle the event as usual.
class tKeyRecorder : public QObject
{
public:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Key and modifiers are joined into one readable name: Key_C with the control modifier
      // becomes "Ctrl+C". Letters are named by their key, so a typed "a" is recorded as "A".
      keys << QKeySequence(int(key->modifiers()) | key->key()).toString();
    }
    return false;
  }
  QStringList keys;
};

struct tLine {
  // Cases start with group default off, whatever it was before. The window is never shown and so
  // gets no real focus, which is why the line has to be switched on by hand.
  tLine()
  {
    OptionVariables.groupDefault = false;
    window.installEventFilter(&recorder);
    line->SetActive(true);
  }
  // Runs even when a case fails an assertion, so a changed group default does not leak into the
  // next case.
  ~tLine() { OptionVariables.groupDefault = savedGroupDefault; }

  void Type(const QString& text) { TypeText(line, text); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { PressKey(line, key, modifiers); }
  void Send(const QString& text)
  {
    Type(text);
    Key(Qt::Key_Return);
  }
  void SendAll(const QStringList& texts)
  {
    for (const QString& text : texts)
      Send(text);
  }
  // Lists the entries from the top of the box, which is the newest one.
  QStringList History() const
  {
    QStringList texts;
    for (int i = 0; i < line->count(); ++i)
      texts << line->itemText(i);
    return texts;
  }
  // A completion is shown as selected text behind the cursor, so this returns the part that was
  // added: "e" after typing "mov".
  QString Selected() const { return line->lineEdit()->selectedText(); }

  // The order of these members matters. The option is saved before the constructor body overwrites
  // it, the recorder outlives the window it watches, and the line is fetched from a window that is
  // already built.
  bool savedGroupDefault = OptionVariables.groupDefault;
  tKeyRecorder recorder;
  tLineWindow window;
  cCommandLine* line = window.GetCommandLineBar()->GetCommandLine();
};

QStringList Numbered(const char* stem, int from, int to)
{
  QStringList texts;
  // Counts up or down with both ends included. Numbered("w", 21, 2) gives w21, w20 and so on down
  // to w2, which is 20 texts.
  for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
    texts << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
  return texts;
}

// Expected while the shortcut text given by the window is empty.
const QString NoShortcutHint = QStringLiteral(
    "Click to activate command line mode. Hint: Assign keyboard shortcut to \"SET TOGGLE_CLI;\" command");

}  // namespace

TEST(CommandLine, KeysHistoryCompletionAndTheWindowsCommands)
{
  struct Case {
    const char* name;
    std::function<void(tLine&)> act;
    QString text;      // the line afterwards
    QString selected;  // the completion shown after the cursor
    // Further checks of the case, or null.
    std::function<void(tLine&)> check;
  };
  const Case cases[] = {
      {"Return on an empty line sends nothing", [](tLine& l) { l.Key(Qt::Key_Return); }, "", "",
       [](tLine& l) {
         EXPECT_TRUE(TakeQueuedLines(l.window).isEmpty());
         EXPECT_TRUE(l.History().isEmpty());
         EXPECT_EQ(l.recorder.keys, QStringList{"Return"}) << "the key goes on to the window";
       }},
      {"a line goes out as typed, without a semicolon",
       [](tLine& l) { l.Send(QStringLiteral("move r1 r2")); }, "", "",
       [](tLine& l) {
         // The command word is sent in its table spelling, "Move", while the history keeps the
         // line as it was typed.
         EXPECT_EQ(TakeQueuedLines(l.window), QStringList{"Move r1 r2"});
         EXPECT_EQ(l.History(), QStringList{"move r1 r2"});
         // -1 means that no history entry is on show. 0 is the newest entry, and higher numbers
         // are older.
         EXPECT_EQ(l.line->GetHistoryPosition(), -1);
       }},
      {"after 21 texts the first is gone", [](tLine& l) { l.SendAll(Numbered("w", 1, 21)); }, "", "",
       [](tLine& l) {
         EXPECT_EQ(TakeQueuedLines(l.window).size(), 21);
         // 21 lines were sent, but the history holds 20, so w1 has dropped out at the old end.
         EXPECT_EQ(l.History(), Numbered("w", 21, 2));
       }},
      {"sending entry 3 again moves it to the top",
       [](tLine& l) { l.SendAll({"k1", "k2", "k3", "k4", "k1"}); }, "", "",
       [](tLine& l) { EXPECT_EQ(l.History(), (QStringList{"k1", "k4", "k3", "k2"})); }},
      {"a text that differs in case is another entry", [](tLine& l) { l.SendAll({"kb", "KB"}); }, "", "",
       [](tLine& l) { EXPECT_EQ(l.History(), (QStringList{"KB", "kb"})); }},
      {"Up shows the newest entry",
       [](tLine& l) {
         l.SendAll({"k1", "k2"});
         l.Key(Qt::Key_Up);
       },
       "k2", "", [](tLine& l) { EXPECT_EQ(l.line->GetHistoryPosition(), 0); }},
      {"Up at the oldest entry changes nothing",
       [](tLine& l) {
         // The position goes from -1 to 0 (k2), then to 1 (k1), and the third Up finds nothing
         // older and stays at 1.
         l.SendAll({"k1", "k2"});
         for (int i = 0; i < 3; ++i)
           l.Key(Qt::Key_Up);
       },
       "k1", "", [](tLine& l) { EXPECT_EQ(l.line->GetHistoryPosition(), 1); }},
      {"Down goes back towards the newest",
       [](tLine& l) {
         // Two Ups lead past k3 to k2 at position 1, and Down returns to position 0, which is k3.
         l.SendAll({"k1", "k2", "k3"});
         l.Key(Qt::Key_Up);
         l.Key(Qt::Key_Up);
         l.Key(Qt::Key_Down);
       },
       "k3", "", nullptr},
      {"Down at the newest entry empties the line",
       [](tLine& l) {
         l.SendAll({"k1", "k2"});
         l.Key(Qt::Key_Up);
         l.Key(Qt::Key_Down);
       },
       "", "", [](tLine& l) { EXPECT_EQ(l.line->GetHistoryPosition(), -1); }},
      {"Escape empties the line and keeps the history position",
       [](tLine& l) {
         // Up shows k2 at position 0. Escape clears the text but not the position, so the next Up
         // goes on to 1 and shows k1. Had the position been reset, k2 would appear again.
         l.SendAll({"k1", "k2"});
         l.Key(Qt::Key_Up);
         l.Key(Qt::Key_Escape);
         EXPECT_EQ(l.line->currentText(), QString());
         l.Key(Qt::Key_Up);
       },
       "k1", "", nullptr},
      {"typing keeps the history position",
       [](tLine& l) {
         // The same holds for an edit between two Ups: the position moves from 0 to 1, and the
         // changed text does not start the walk over.
         l.SendAll({"k1", "k2"});
         l.Key(Qt::Key_Up);
         l.Type(QStringLiteral("x"));
         l.Key(Qt::Key_Up);
       },
       "k1", "", nullptr},
      {"mov completes to move", [](tLine& l) { l.Type(QStringLiteral("mov")); }, "move", "e", nullptr},
      {"mo completes to module, which comes before move", [](tLine& l) { l.Type(QStringLiteral("mo")); },
       "module", "dule", nullptr},
      {"upper case stays as typed", [](tLine& l) { l.Type(QStringLiteral("MOV")); }, "MOVe", "e", nullptr},
      {"a whole name is not extended", [](tLine& l) { l.Type(QStringLiteral("move")); }, "move", "", nullptr},
      {"no name, no completion", [](tLine& l) { l.Type(QStringLiteral("xyz")); }, "xyz", "", nullptr},
      {"Tab on ro gives rotate and a blank",
       [](tLine& l) {
         // Tab accepts the proposed rest of the name and adds a blank, ready for the parameters.
         // Nothing stays selected, so further typing does not overwrite the name.
         l.Type(QStringLiteral("ro"));
         l.Key(Qt::Key_Tab);
       },
       "rotate ", "", nullptr},
      {"Tab without a name leaves the text",
       [](tLine& l) {
         l.Type(QStringLiteral("xyz"));
         l.Key(Qt::Key_Tab);
       },
       "xyz", "", nullptr},
      {"no leading blank", [](tLine& l) { l.Type(QStringLiteral("  ")); }, "", "",
       [](tLine& l) { EXPECT_EQ(l.recorder.keys, (QStringList{"Space", "Space"})); }},
      {"a blank inside the line is typed", [](tLine& l) { l.Type(QStringLiteral("xy z")); }, "xy z", "", nullptr},
      {"Backspace on an empty line goes to the window", [](tLine& l) { l.Key(Qt::Key_Backspace); }, "", "",
       [](tLine& l) { EXPECT_EQ(l.recorder.keys, QStringList{"Backspace"}); }},
      {"Ctrl+C on an empty line reaches the window", [](tLine& l) { l.Key(Qt::Key_C, Qt::ControlModifier); },
       "", "", [](tLine& l) { EXPECT_EQ(l.recorder.keys, QStringList{"Ctrl+C"}); }},
      {"Ctrl+A on a typed line stays in the line",
       [](tLine& l) {
         // Here the selection is the whole line and not a completion, since Ctrl+A selects what
         // was typed.
         l.Type(QStringLiteral("xyz"));
         l.Key(Qt::Key_A, Qt::ControlModifier);
       },
       "xyz", "xyz", [](tLine& l) { EXPECT_TRUE(l.recorder.keys.isEmpty()); }},
      {"Ctrl+V with drawing objects on the clipboard goes to the window",
       [](tLine& l) {
         // The clipboard takes ownership of the data object, so it is not deleted here. The
         // content decides where Ctrl+V goes: drawing objects are left to the window, while plain
         // text, as in the next case, is pasted into the line.
         auto* data = new QMimeData;
         data->setData(QLatin1String(DrawingMimeType), QByteArray("<drawing/>"));
         QApplication::clipboard()->setMimeData(data);
         l.Key(Qt::Key_V, Qt::ControlModifier);
       },
       "", "", [](tLine& l) { EXPECT_EQ(l.recorder.keys, QStringList{"Ctrl+V"}); }},
      {"Ctrl+V pastes a text into the line",
       [](tLine& l) {
         QApplication::clipboard()->setText(QStringLiteral("kz q"));
         l.Key(Qt::Key_V, Qt::ControlModifier);
       },
       "kz q", "", [](tLine& l) { EXPECT_TRUE(l.recorder.keys.isEmpty()); }},
      {"an entry chosen from the history list stays in the line",
       [](tLine& l) {
         // The history reads k2, k1 from the top, so index 1 picks k1, which replaces the
         // half-typed "kx".
         l.SendAll({"k1", "k2"});
         l.Type(QStringLiteral("kx"));
         // What the list does when it drops down and is closed by a choice.
         QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
         // The reason given with the focus event matters. Losing the focus to a popup must not end
         // the active mode, or the line would be emptied and its text put aside.
         QApplication::sendEvent(l.line, &out);
         l.line->setCurrentIndex(1);
         QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
         QApplication::sendEvent(l.line, &in);
       },
       "k1", "", [](tLine& l) { EXPECT_TRUE(l.line->IsActive()); }},
      {"starting MOVE drops a half-typed line",
       [](tLine& l) {
         l.Type(QStringLiteral("xy"));
         emit l.window.CommandChanged(cmdMove);
       },
       "", "", nullptr},
      {"starting SET keeps it",
       [](tLine& l) {
         // SET, unlike MOVE in the case before, leaves the half-typed line alone.
         l.Type(QStringLiteral("xy"));
         emit l.window.CommandChanged(cmdSet);
       },
       "xy", "", nullptr},
      {"the end of a command drops it without group default",
       [](tLine& l) {
         l.Type(QStringLiteral("xy"));
         emit l.window.CommandChanged(evEndOfCommand);
       },
       "", "", nullptr},
      {"with group default the end of a command keeps it",
       [](tLine& l) {
         // Has to be set inside the case, because the constructor of tLine has just switched it
         // off. With it on, the end of a command and GROUP leave the text alone, but another
         // command such as MOVE still drops it.
         OptionVariables.groupDefault = true;
         l.Type(QStringLiteral("xy"));
         emit l.window.CommandChanged(evEndOfCommand);
       },
       "xy", "", nullptr},
      {"with group default GROUP keeps it",
       [](tLine& l) {
         OptionVariables.groupDefault = true;
         l.Type(QStringLiteral("xy"));
         emit l.window.CommandChanged(cmdGroup);
       },
       "xy", "", nullptr},
      {"with group default MOVE drops it",
       [](tLine& l) {
         OptionVariables.groupDefault = true;
         l.Type(QStringLiteral("xy"));
         emit l.window.CommandChanged(cmdMove);
       },
       "", "", nullptr},
      {"Page Down and Page Up step through sheets",
       [](tLine& l) {
         l.Key(Qt::Key_PageDown);
         l.Key(Qt::Key_PageUp);
       },
       "", "", [](tLine& l) { EXPECT_EQ(l.window.steps, (QList<bool>{true, false})); }},
      {"leaving keeps the text aside and shows the hint",
       [](tLine& l) {
         // A window whose toggle text has no key (Ctrl+L bound to something else).
         emit l.window.CommandLineToggleShortcutChanged(QString());
         l.Type(QStringLiteral("move"));
         l.line->SetActive(false);
       },
       "", "",
       [](tLine& l) {
         EXPECT_FALSE(l.line->IsActive());
         EXPECT_EQ(l.line->lineEdit()->placeholderText(), NoShortcutHint);
         // While the line is inactive its visible text is empty, as the loop has already checked.
         // Switching it on brings "move" back and removes the hint.
         l.line->SetActive(true);
         EXPECT_EQ(l.line->currentText(), QStringLiteral("move"));
         EXPECT_TRUE(l.line->lineEdit()->placeholderText().isEmpty());
       }},
      {"the hint names the key of the window's shortcut",
       [](tLine& l) {
         // The line learns the key through this signal, so it must come before the line is left
         // and the hint is put together.
         emit l.window.CommandLineToggleShortcutChanged(QStringLiteral("Ctrl+L"));
         l.line->SetActive(false);
       },
       "", "",
       [](tLine& l) {
         EXPECT_EQ(l.line->lineEdit()->placeholderText(),
                   QStringLiteral("Click or press Ctrl+L key to activate command line mode"));
       }},
      {"an inactive line takes no keys",
       [](tLine& l) {
         l.line->SetActive(false);
         l.Type(QStringLiteral("ab"));
       },
       "", "", [](tLine& l) { EXPECT_EQ(l.recorder.keys, (QStringList{"A", "B"})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so no history, position or text carries over from the one before.
    tLine l;
    c.act(l);
    EXPECT_EQ(l.line->currentText(), c.text);
    EXPECT_EQ(l.Selected(), c.selected);
    if (c.check)
      c.check(l);
    // Takes out lines that the case did not read before its window is destroyed.
    TakeQueuedLines(l.window);
  }
}

TEST(CommandLine, CompletionListHoldsEveryCommandNameOnceAfterAnEmptyText)
{
  const tLine l;
  const QStringList& names = l.line->GetCompletionList();
  ASSERT_FALSE(names.isEmpty());
  EXPECT_EQ(names.first(), QString());
  // A set drops duplicates, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
  EXPECT_TRUE(names.contains(QStringLiteral(";"))) << "every name of the table";
  // This order decides between names with the same start: "mo" stops at Module, while "mov" passes
  // over it and reaches Move.
  EXPECT_LT(names.indexOf(QStringLiteral("Module")), names.indexOf(QStringLiteral("Move")));
}

TEST(CommandLine, ToggledThroughSetWithoutAShownWindowFollowsTheRequest)
{
  tLine l;
  // Done before connecting, so this change is not among the recorded ones and the first toggle is
  // the first to report true.
  l.line->SetActive(false);
  QList<bool> told;
  QObject::connect(l.line, &cCommandLine::CommandLineInterface, [&told](bool on) { told << on; });
  for (int i = 0; i < 3; ++i)
    l.window.ToggleCommandLine();
  EXPECT_EQ(told, (QList<bool>{true, false, true}));
  // The background shows the mode: white while the line is active, light grey after the fourth
  // toggle.
  EXPECT_EQ(l.line->styleSheet(), QStringLiteral("QComboBox { background-color: white; }"));
  l.window.ToggleCommandLine();
  EXPECT_EQ(l.line->styleSheet(), QStringLiteral("QComboBox { background-color: lightGray; }"));
}

TEST(CommandLine, InAShownWindowTheFocusDecidesTheMode)
{
  QWidget top;
  auto* layout = new QVBoxLayout(&top);
  auto* bar = new cCommandLineBar(&top);
  auto* other = new QLineEdit(&top);
  layout->addWidget(bar);
  layout->addWidget(other);
  cCommandLine* line = bar->GetCommandLine();
  EXPECT_FALSE(line->IsActive()) << "the window has not been shown yet";
  top.show();
  top.activateWindow();
  // Focus arrives through the event loop, so the test has to wait for it. It stops on failure
  // because the steps below depend on the focus.
  ASSERT_TRUE(ProcessEventsUntil([line] { return line->hasFocus(); })) << "the bar asked for the focus";
  EXPECT_TRUE(line->IsActive());

  // Tab without a command name to complete is the ordinary move to the next widget.
  TypeText(line, QStringLiteral("xyz"));
  PressKey(line, Qt::Key_Tab);
  ASSERT_TRUE(ProcessEventsUntil([other] { return other->hasFocus(); }));
  EXPECT_FALSE(line->IsActive());
  EXPECT_EQ(line->currentText(), QString());
  // Leaving moves the text out of the visible line and into the saved text. Coming back moves it
  // in again and empties the saved text, so it is in one place at a time.
  EXPECT_EQ(line->GetSavedText(), QStringLiteral("xyz"));

  line->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(ProcessEventsUntil([line] { return line->hasFocus(); }));
  EXPECT_TRUE(line->IsActive());
  EXPECT_EQ(line->currentText(), QStringLiteral("xyz"));
  EXPECT_TRUE(line->GetSavedText().isEmpty());

  // A completion on show when the line is left becomes part of the kept text.
  line->clearEditText();
  TypeText(line, QStringLiteral("mo"));
  other->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(ProcessEventsUntil([other] { return other->hasFocus(); }));
  // The typed "mo" and the proposed "dule" are kept as one word. After the return it is ordinary
  // text with nothing selected.
  EXPECT_EQ(line->GetSavedText(), QStringLiteral("module"));
  line->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(ProcessEventsUntil([line] { return line->hasFocus(); }));
  EXPECT_EQ(line->currentText(), QStringLiteral("module"));
  EXPECT_TRUE(line->lineEdit()->selectedText().isEmpty());
}

TEST(CoordinateDisplay, LabelsKeepTheirWidthWhileTheyShowTextAndGiveItBackWhenBlank)
{
  QWidget top;
  auto* layout = new QHBoxLayout(&top);
  auto* display = new cCoordinateDisplay(&top);
  layout->addWidget(display);
  layout->addStretch(1);
  // Wide enough for the long text, so the label can grow to the width it asks for.
  top.resize(800, 40);
  top.show();
  // A new text asks the label's layout, then the display's, then the top's for room:
  // one round of posted events each.
  auto settle = [] {
    for (int round = 0; round < 4; ++round)
      QApplication::processEvents();
  };
  settle();
  QLabel* absolute = display->GetAbsoluteLabel();
  QLabel* relative = display->GetRelativeLabel();
  EXPECT_EQ(absolute->objectName(), QStringLiteral("abs"));
  struct Step {
    const char* abs;
    const char* rel;
    bool absKeepsWidest;  // the absolute label's minimum is the widest width shown so far
    bool relLeast;        // the relative label's minimum is back at the least width
  };
  // The long text comes first and sets the widest width. The short one must then not shrink the
  // absolute label, and in the last step a blank text frees the relative label while the absolute
  // one keeps its width.
  const Step steps[] = {
      {"(1234.5678 9876.5432) mm", "(1.0 2.0)", true, false},
      {"(1 2) mm", "(1.0 2.0)", true, false},
      {"(1 2) mm", "", true, true},
  };
  int widest = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.abs);
    display->slotUpdate(QLatin1String(s.abs), QLatin1String(s.rel));
    settle();
    // The width the label got for its text becomes its minimum at the next update.
    display->slotUpdate(QLatin1String(s.abs), QLatin1String(s.rel));
    settle();
    // Carried over from step to step, so the second and third steps are still measured against the
    // long text of the first.
    widest = qMax(widest, absolute->width());
    if (s.absKeepsWidest)
      EXPECT_EQ(absolute->minimumWidth(), widest);
    // Comparing with the flag checks both directions: the minimum must be at the least width where
    // relLeast is true and must differ from it where it is false.
    EXPECT_EQ(relative->minimumWidth() == cCoordinateDisplay::LeastWidth, s.relLeast);
  }
  // Without this check the steps could pass with a label that had never grown beyond the short
  // text.
  EXPECT_GT(widest, QFontMetrics(absolute->font()).horizontalAdvance(QStringLiteral("(1 2) mm")))
      << "the short text did not shrink the label";
  // A blank text resets the minimum within the call itself, so no settling is needed before the
  // check.
  display->slotUpdate(QString(), QString());
  EXPECT_EQ(absolute->minimumWidth(), cCoordinateDisplay::LeastWidth);
}

// DISPLAY and LAYER typed into editor windows of the fixture drawings: what the
// written <layers> show, the stored layer presets and the messages.
#include "../application/window_cleanup.h"
#include "command_window.h"
#include "commands/commands.h"
#include "commands/d_display.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "process_runner.h"
#include "screenshot.h"
#include "editor/palettes.h"
#include "editor/displaydevice.h"
#include "model/layerselect.h"
#include "scoped_environment.h"
#include "settings.h"
#include "u_ctrl/commandpopup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace DisplayTest {

// Key prefix of the board editor's presets. A running number follows it, so the first preset sits
// under "Brd.CommandPopup.Display.1" with a value such as "top;None 1 16".
const char* const kBoardSets = "Brd.CommandPopup.Display";

// The numbers of the layers a written drawing shows, in file order.
QString VisibleLayers(const QString& xml)
{
  // The class [^>] keeps the match inside one element, so the visible flag belongs to the number
  // captured before it. The pattern needs number as the first attribute and visible somewhere
  // after it.
  static const QRegularExpression layer(QStringLiteral("<layer number=\"(\\d+)\"[^>]* visible=\"yes\""));
  QStringList numbers;
  for (auto it = layer.globalMatch(xml); it.hasNext();)
    numbers << it.next().captured(1);
  return numbers.join(QLatin1Char(' '));
}

// The stored layer presets under the prefix, as "n=value" in key order.
QStringList StoredSets(const QString& prefix)
{
  // GetList yields the part of each key after the prefix, beginning with the dot. The dot is cut
  // off for the result but kept for the lookup: ".1" gives "1=top;None 16" and is read under
  // prefix + ".1".
  QStringList entries;
  for (const QString& rest : KelvoRc.GetList(prefix))
    entries << rest.mid(1) + QLatin1Char('=') + KelvoRc.GetString(prefix + rest);
  return entries;
}

// Open puts a copy of a drawing into the temporary home and remembers its window, Type runs
// command lines there, and Visible, Popup and CurrentLayer read the result. The presets in KelvoRc
// and the deferred lists are global and outlive a window, so they are cleared around each test.
class LayerCommands : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test works with a home
    // directory that could not be created.
    ASSERT_TRUE(home.isValid());
    ClearSets();
  }
  void TearDown() override
  {
    // A failed ASSERT leaves a test body at once and skips the closing call at the end of its
    // loop. The windows it left open are closed here, before the next test starts.
    CloseEditorWindowsAndPanel();
    ClearSets();
  }
  // Tests that loop over stored presets also call this before every case, because a preset left by
  // one case would take part in the name lookup of the next.
  static void ClearSets()
  {
    for (const char* prefix : {"Brd.CommandPopup.Display", "Sch.CommandPopup.Display", "Lbr.CommandPopup.Display"})
      KelvoRc.RemoveWithPrefix(QLatin1String(prefix));
    // Both lists are global and not tied to one of the prefixes above, so they need clearing of
    // their own.
    DisplayLayers::DeferredRemovals.clear();
    DisplayLayers::DeferredCreations.clear();
  }
  // A fresh copy of the fixture in its window.
  cEditorWindow* Open(const char* fixture)
  {
    const QString path = home.filePath(QLatin1String(fixture));
    // Several cases in one test open the same fixture, and some of them write it. Removing the old
    // copy makes every case start from the fixture's own bytes; the result is ignored because the
    // first time there is nothing to remove.
    QFile::remove(path);
    // This is EXPECT and not ASSERT because ASSERT can only be used in functions that return void.
    // Callers therefore check the returned window with ASSERT_NE before they go on.
    EXPECT_TRUE(
        WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(fixture))));
    window = OpenFileEditorWindow(path);
    EXPECT_NE(window, nullptr) << fixture;
    return window;
  }
  // Runs the lines one by one; the messages they showed.
  QStringList Type(const QStringList& lines)
  {
    // Texts from an earlier call are dropped, so the result covers just these lines. All lines of
    // one call share one list, in the order the messages came.
    answers.Clear();
    for (const QString& line : lines)
      TypeCommandLine(window, line);
    return answers.Texts();
  }
  oDrawing* Drawing() const { return window->GetDrawing(); }
  // Reads the layers from the XML the drawing would be saved as, not from the layer table in
  // memory. A change that only reached the table would not be noticed here.
  QString Visible() const { return VisibleLayers(Drawing()->WriteString()); }
  cMenuCommandPopup* Popup() const
  {
    // The popup is looked up by its name, its command pattern and the option keywords together, so
    // these three have to agree with what the editor window uses for DISPLAY.
    return FindCommandPopup(window, QStringLiteral("Display"), QStringLiteral("display %1"),
                            cCmdDisplay::OptionKeywords);
  }
  int CurrentLayer() const { return Drawing()->GetSettings().GetCurrentLayer(); }
  cUndoHandler& Log() const { return window->GetDrawWindow()->GetUndoHandler(); }

  // Must stay declared before kelvoHome: members are initialised in the order of declaration, and
  // the environment entry takes its path from this directory.
  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cMessageAnswers answers;
  // Set by Open and by OpenUserLayers. Type, Drawing, Popup and Log use it without a check, so
  // after the windows have been closed a new one has to be opened before any of them is called.
  cEditorWindow* window = nullptr;
};

// Answers the next prompt with the text, as if typed, and confirms it.
void AnswerPrompt(cModalDriver& driver, const QString& text)
{
  // The step runs later, when a modal dialog is up and the calling code is blocked in it. The text
  // is therefore captured by value.
  driver.Queue([text](QWidget* dialog) {
    auto* prompt = qobject_cast<cDialog*>(dialog);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->findChild<QLineEdit*>(), nullptr);
    prompt->findChild<QLineEdit*>()->setText(text);
    prompt->GetOkButton()->click();
  });
}

// The layers marked visible in the board fixture. 21, 25 and 27 are among them although the
// board's DISPLAY dialog does not list them; a DISPLAY that changes the shown layers leaves them
// out of the written file too.
const char* const kStart = "1 16 17 18 19 20 21 25 27";
// What "Last" holds after a first DISPLAY on the board fixture: the state before that command,
// written as a command that can be run again. It names only 1 and 16 to 20, not the 21, 25 and 27
// of kStart.
const char* const kStartShown = "None 1 16 17 18 19 20";

// "Last" is checked along with the layers because it swaps: DISPLAY NONE 1 16 stores the old state
// in it, DISPLAY LAST shows 1 and 16 to 20 again and stores "None 1 16", and a second LAST returns
// to 1 16.
TEST_F(LayerCommands, DisplayShowsHidesAndRemembersTheLastState)
{
  // Layer 21 of the board stops being usable in this editor for the cases that need
  // a layer the drawing has but the editor cannot show.
  const auto unusable21 = [](oDrawing* drawing) { drawing->GetSettings().GetLayerInfo().flags[21] &= ~lfUsable; };
  const struct {
    const char* what;
    QStringList stored;  // board layer presets, in key order
    // Run on the open drawing before the lines are typed; an empty function means the fixture is
    // used as it is.
    std::function<void(oDrawing*)> prepare;
    // Buttons for the message boxes, in the order the boxes appear.
    std::vector<int> answers;
    QStringList lines;
    const char* visible;
    QStringList messages;
    // A command that ends with an error leaves "Last" unset, and so does a bare "DISPLAY;".
    // "DISPLAY 0 250 -300" does set it, although the shown layers stay the same.
    const char* last;  // null: "Last" was never set
  } cases[] = {
    {"numbers after NONE", {}, nullptr, {}, {"DISPLAY NONE 1 16"}, "1 16", {}, kStartShown},
    {"LAST goes back", {}, nullptr, {}, {"DISPLAY NONE 1 16", "DISPLAY LAST"}, "1 16 17 18 19 20", {}, "None 1 16"},
    {"a second LAST swaps again",
     {},
     nullptr,
     {},
     {"DISPLAY NONE 1 16", "DISPLAY LAST", "DISPLAY last"},
     "1 16",
     {},
     kStartShown},
    {"all and none in any case", {}, nullptr, {}, {"display none", "display All"}, "1 16 17 18 19 20 44 45", {},
     "None"},
    {"AL is no ALL", {}, nullptr, {}, {"DISPLAY AL"}, kStart, {"Unknown layer: AL"}, nullptr},
    {"a negative number hides", {}, nullptr, {}, {"DISPLAY -1"}, "16 17 18 19 20", {}, kStartShown},
    {"0 and layers the drawing lacks change nothing", {}, nullptr, {}, {"DISPLAY 0 250 -300"}, kStart, {},
     kStartShown},
    {"a layer name may be abbreviated", {}, nullptr, {}, {"DISPLAY NONE bot"}, "16", {}, kStartShown},
    {"an unusable layer ends the command", {}, unusable21, {}, {"DISPLAY NONE 21 16"}, kStart,
     {"Unavailable layer: 21"}, nullptr},
    {"?? skips it silently", {}, unusable21, {}, {"DISPLAY ?? NONE 21 16"}, "16", {}, kStartShown},
    {"?? skips a name too", {}, unusable21, {}, {"DISPLAY ?? NONE tplace 16"}, "16", {}, kStartShown},
    {"? asks and Ok skips", {}, unusable21, {mbOk}, {"DISPLAY ? NONE 21 16"}, "16", {"Unavailable layer: 21"},
     kStartShown},
    {"? asks and Cancel ends", {}, unusable21, {mbCancel}, {"DISPLAY ? NONE 21 16"}, kStart,
     {"Unavailable layer: 21"}, nullptr},
    {"a stored set whose name begins with the word wins over the layer", {"toplayers;None 16"}, nullptr, {},
     {"DISPLAY top"}, "16", {}, kStartShown},
    {"-top hides the layer and what the set named top lists, runs no set",
     {"toplayers;None 16", "top; 17 18"},
     nullptr,
     {},
     {"DISPLAY -top"},
     "16 19 20",
     {},
     kStartShown},
    {"-name of a set alone", {"pads; 17 18"}, nullptr, {}, {"DISPLAY -pads"}, "1 16 19 20", {}, kStartShown},
    {"a set naming itself stops", {"loop;loop"}, nullptr, {}, {"DISPLAY loop"}, kStart,
     {"Alias nesting level exceeded!"}, nullptr},
    {"a set naming another", {"outer;NONE inner 20", "inner;16"}, nullptr, {}, {"DISPLAY outer"}, "16 20", {},
     kStartShown},
    {"DISPLAY; changes nothing", {}, nullptr, {}, {"DISPLAY;"}, kStart, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSets();
    // Presets are stored before the window opens, so the window finds them as it would find those
    // of an earlier session. Element 0 of the list goes to key number 1.
    for (int k = 0; k < c.stored.size(); ++k)
      KelvoRc.Set(QStringLiteral("%1.%2").arg(QLatin1String(kBoardSets)).arg(k + 1), c.stored[k]);
    ASSERT_NE(Open("design.brd"), nullptr);
    if (c.prepare)
      c.prepare(Drawing());
    // The answers have to be queued first, because the box appears and is answered while Type is
    // still running.
    for (int answer : c.answers)
      answers.Answer(answer);
    EXPECT_EQ(Type(c.lines), c.messages);
    // For "-top" the start is 1 and 16 to 20. The layer Top takes away 1 and the set named top
    // takes away 17 and 18, which leaves 16 19 20. The set toplayers also begins with the word but
    // is not run; it would have left just 16.
    EXPECT_EQ(Visible(), QLatin1String(c.visible));
    // The entry exists even when no state has been stored; being disabled is what tells the two
    // cases apart.
    const QAction* last = Popup()->GetLastEntry();
    ASSERT_NE(last, nullptr);
    if (c.last) {
      EXPECT_TRUE(last->isEnabled());
      EXPECT_EQ(Popup()->GetParameters(QStringLiteral("Last")), QLatin1String(c.last));
    } else {
      EXPECT_FALSE(last->isEnabled());
    }
    CloseEditorWindowsAndPanel();
  }
}

// Visibility is part of the file but not of the undo history, so a change must mark the drawing as
// unsaved without adding a step. A command that ends with the same layers shown must do neither.
TEST_F(LayerCommands, ADisplayThatChangesTheShownLayersIsSavedByAPlainWrite)
{
  // WRITE goes through the file chooser, whose contexts the program sets up at start.
  FileDialogContextHandler fileDialogs;
  const struct {
    const char* line;
    // "DISPLAY 1 16" names layers that are already shown, so it counts as no change, just like the
    // bare "DISPLAY;".
    bool changed;
    const char* written;
  } cases[] = {
    {"DISPLAY NONE 1 16 20", true, "1 16 20"},
    {"DISPLAY -1", true, "16 17 18 19 20"},
    {"DISPLAY;", false, kStart},
    {"DISPLAY 1 16", false, kStart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_NE(Open("design.brd"), nullptr);
    const QString path = Drawing()->GetFilePath();
    const QByteArray before = ReadFileBytes(path);
    // The expected values of the unchanged cases rest on this start. With another fixture the test
    // stops here and does not report misleading differences further down.
    ASSERT_EQ(VisibleLayers(QString::fromUtf8(before)), QLatin1String(kStart));
    const int steps = Log().GetStepCount();
    EXPECT_EQ(Type({QLatin1String(c.line)}), QStringList());
    EXPECT_EQ(HasUnsavedChanges(Drawing()), c.changed);
    EXPECT_EQ(Log().GetStepCount(), steps) << "showing layers is no undo step";
    // WRITE without a file name saves to the drawing's own path, which is the file read back next.
    EXPECT_EQ(Type({QStringLiteral("WRITE")}), QStringList());
    const QByteArray written = ReadFileBytes(path);
    EXPECT_EQ(VisibleLayers(QString::fromUtf8(written)), QLatin1String(c.written));
    if (!c.changed)
      EXPECT_EQ(written, before) << "an unchanged drawing is not written";
    EXPECT_FALSE(HasUnsavedChanges(Drawing()));
    CloseEditorWindowsAndPanel();
  }
}

// Presets end up in KelvoRc and not in the drawing. "= top @" stores the state as "top;None 1 16",
// while "= pair 1 16;" stores the typed words with their blank, "pair; 1 16".
TEST_F(LayerCommands, DisplayDefinesAndDeletesLayerPresets)
{
  const struct {
    const char* what;
    const char* fixture;
    QStringList stored;  // board layer presets, in key order
    // Queues the steps for the prompts the lines will open; an empty function stands for lines
    // that open none.
    std::function<void(cModalDriver&)> dialogs;
    QStringList lines;
    QStringList messages;
    // Each kind of editor has its own prefix. The library case reads the presets under "Lbr." to
    // show that they do not land with those of the board.
    const char* prefix;  // of the presets checked
    QStringList sets;
  } cases[] = {
    {"@ stores the layers shown at the end", "design.brd", {}, nullptr,
     {"DISPLAY NONE 1 16", "DISPLAY = top @"}, {}, kBoardSets, {"1=top;None 1 16"}},
    {"@ after the words of the same line, which never reach the drawing", "design.brd", {}, nullptr,
     {"DISPLAY NONE 16 = top @"}, {}, kBoardSets, {"1=top;None 16"}},
    {"typed words up to ;", "design.brd", {}, nullptr, {"DISPLAY = pair 1 16;"}, {}, kBoardSets,
     {"1=pair; 1 16"}},
    {"a name with nothing after it, ended by ;, deletes", "design.brd", {"top;None 1", "other;None 16"}, nullptr,
     {"DISPLAY = top;"}, {}, kBoardSets, {"1=other;None 16"}},
    {"a name beginning with a digit", "design.brd", {}, nullptr, {"DISPLAY = 1x @"}, {"Invalid alias name: '1x'"},
     kBoardSets, {}},
    {"an option keyword", "design.brd", {}, nullptr, {"DISPLAY = all @"},
     {"'all' is an option keyword and can't be used as an alias name!"}, kBoardSets, {}},
    {"? asks, refuses a keyword, and redefines a set of the name", "design.brd", {"top;None 16"},
     [](cModalDriver& driver) {
       AnswerPrompt(driver, QStringLiteral("none"));
       AnswerPrompt(driver, QStringLiteral("Top"));
     },
     {"DISPLAY NONE 1", "DISPLAY = ?"},
     {"'none' is an option keyword and can't be used as an alias name!", "Layer preset name 'top' already exists!"},
     kBoardSets, {"1=top;None 1"}},
    {"? cancelled", "design.brd", {"top;None 16"},
     [](cModalDriver& driver) { driver.Queue([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }); },
     {"DISPLAY = ?"}, {}, kBoardSets, {"1=top;None 16"}},
    {"the library window keeps its own presets", "design.lbr", {}, nullptr, {"DISPLAY = top @"}, {},
     "Lbr.CommandPopup.Display", {"1=top;None 1 16 17 21 25 27 94 95 96"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSets();
    for (int k = 0; k < c.stored.size(); ++k)
      KelvoRc.Set(QStringLiteral("%1.%2").arg(QLatin1String(kBoardSets)).arg(k + 1), c.stored[k]);
    ASSERT_NE(Open(c.fixture), nullptr);
    // One driver per case, created before the lines are typed, since a prompt blocks Type until a
    // queued step closes it.
    cModalDriver driver;
    if (c.dialogs)
      c.dialogs(driver);
    // In the case with two prompts the first name, "none", is refused and the prompt comes again.
    // "Top" then matches the stored "top" regardless of case, and the set is redefined under its
    // old spelling as "top;None 1".
    EXPECT_EQ(Type(c.lines), c.messages);
    EXPECT_EQ(StoredSets(QLatin1String(c.prefix)), c.sets);
    EXPECT_EQ(driver.TimedOut(), 0);
    // Only a plain DISPLAY line before the definition changes the drawing.
    if (c.lines.size() == 1 && QLatin1String(c.fixture) == QLatin1String("design.brd"))
      EXPECT_EQ(Visible(), QLatin1String(kStart));
    CloseEditorWindowsAndPanel();
  }
}
// The layers of the written drawing as "number:name", in file order.
QString LayerNames(const QString& xml)
{
  // Needs name directly after number, separated by one blank, as the drawing is written.
  // Visibility plays no part, so hidden layers are included.
  static const QRegularExpression layer(QStringLiteral("<layer number=\"(\\d+)\" name=\"([^\"]*)\""));
  QStringList layers;
  for (auto it = layer.globalMatch(xml); it.hasNext();) {
    // The match is kept in a variable because two captures are read from it; a second call of
    // next() would already move on to the following layer.
    const QRegularExpressionMatch match = it.next();
    layers << match.captured(1) + QLatin1Char(':') + match.captured(2);
  }
  return layers.join(QLatin1Char(' '));
}

// All layers of the board fixture, shown or not: 44 and 45 are here but not in kStart. Cases in
// which LAYER must leave the layers alone compare with this string.
const char* const kBoardLayers = "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames "
                                 "27:tValues 44:Drills 45:Holes";

// Many cases begin with LAYER 16 so that the current layer is known. If the second line is
// refused, 16 must still be current, which shows that the failed command had no side effect.
TEST_F(LayerCommands, LayerSelectsDefinesAndDeletesLayers)
{
  const struct {
    const char* what;
    const char* fixture;
    QStringList lines;
    QStringList messages;
    // After the current layer is deleted this is 16, if the drawing has that layer. The schematic
    // has none and falls back to 91, passing over 1, which is in the drawing but not available in
    // that editor.
    int current;  // the current layer afterwards
    const char* layers;
  } cases[] = {
    {"a number", "design.brd", {"LAYER 16"}, {}, 16, kBoardLayers},
    {"layer 0", "design.brd", {"LAYER 16", "LAYER 0"}, {"Invalid layer number: 0"}, 16, kBoardLayers},
    {"layer 256", "design.brd", {"LAYER 16", "LAYER 256"}, {"Invalid layer number: 256"}, 16, kBoardLayers},
    {"?? does not cover the number check", "design.brd", {"LAYER 16", "LAYER ?? 999"}, {"Invalid layer number: 999"},
     16, kBoardLayers},
    {"?? covers a missing layer", "design.brd", {"LAYER 16", "LAYER ?? 250"}, {}, 16, kBoardLayers},
    {"a missing layer", "design.brd", {"LAYER 16", "LAYER 250"}, {"Unknown layer: 250"}, 16, kBoardLayers},
    {"a missing name", "design.brd", {"LAYER 16", "LAYER nosuch"}, {"Unknown layer: nosuch"}, 16, kBoardLayers},
    {"an abbreviated name", "design.brd", {"LAYER 16", "LAYER to"}, {}, 1, kBoardLayers},
    {"a name in another case", "design.brd", {"LAYER 16", "LAYER TPLACE"}, {}, 21, kBoardLayers},
    {"number and name create a layer", "design.brd", {"LAYER 200 mylayer"}, {}, 200,
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Drills 45:Holes "
     "200:mylayer"},
    {"name before number", "design.brd", {"LAYER mylayer 200"}, {}, 200,
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Drills 45:Holes "
     "200:mylayer"},
    {"a new name renames", "design.brd", {"LAYER 44 Bores"}, {}, 44,
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Bores 45:Holes"},
    {"a name another layer has", "design.brd", {"LAYER 16", "LAYER 200 mylayer", "LAYER 16", "LAYER 201 MyLayer"},
     {"Duplicate layer name: MyLayer"}, 16,
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Drills 45:Holes "
     "200:mylayer"},
    {"renaming to the name of another layer", "design.brd", {"LAYER 16", "LAYER 44 holes"},
     {"Duplicate layer name: holes"}, 16, kBoardLayers},
    {"a second name word without a number", "design.brd", {"LAYER 16", "LAYER a b"}, {"Missing layer number!"}, 16,
     kBoardLayers},
    {"a quoted name with a blank", "design.brd", {"LAYER 16", "LAYER 200 'a b'"}, {"Invalid layer name: 'a b'"}, 16,
     kBoardLayers},
    {"deleting a layer that holds objects", "design.brd", {"LAYER 16", "LAYER -1"}, {"Layer 1:Top is not empty!"},
     16, kBoardLayers},
    {"?? covers a layer that holds objects", "design.brd", {"LAYER 16", "LAYER ?? -1"}, {}, 16, kBoardLayers},
    {"deleting the current layer makes 16 current", "design.brd", {"LAYER 200 mylayer", "LAYER -200"}, {}, 16,
     kBoardLayers},
    {"deleting an empty core layer", "design.brd", {"LAYER 16", "LAYER -45"}, {}, 16,
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Drills"},
    {"a board layer in a schematic", "design.sch", {"LAYER 91", "LAYER 1"}, {"Layer 1:Top is not available!"}, 91,
     "1:Top 91:Nets 92:Busses 94:Symbols 95:Names 96:Values 97:Info"},
    {"without layer 16 the first available layer takes over", "design.sch", {"LAYER 200 mylayer", "LAYER -200"}, {},
     91, "1:Top 91:Nets 92:Busses 94:Symbols 95:Names 96:Values 97:Info"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.fixture), nullptr);
    EXPECT_EQ(Type(c.lines), c.messages);
    EXPECT_EQ(CurrentLayer(), c.current);
    // Compares the whole list, so that a layer created, renamed or deleted by mistake is noticed
    // even when the messages and the current layer are right.
    EXPECT_EQ(LayerNames(Drawing()->WriteString()), QLatin1String(c.layers));
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(LayerCommands, LayerDefinitionIsOneUndoStepAndARepeatChangesNothing)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  const QString before = Drawing()->WriteString();
  EXPECT_EQ(Type({"LAYER 200 mylayer"}), QStringList());
  const QString created = Drawing()->WriteString();
  // Without this check the comparisons below would also pass if the command had done nothing at
  // all.
  ASSERT_NE(created, before);
  const int steps = Log().GetStepCount();
  // Number and name already fit, so the repeat must change neither the text nor the number of undo
  // steps. A step that does nothing would cost the user an extra undo.
  EXPECT_EQ(Type({"LAYER 200 mylayer"}), QStringList());
  EXPECT_EQ(Drawing()->WriteString(), created);
  EXPECT_EQ(Log().GetStepCount(), steps);
  // Guards the next line, which would ask for step -1 if the log were empty.
  ASSERT_GT(steps, 0);
  // The text of a step consists of fields separated by tabs; the second one, index 1, names the
  // command.
  EXPECT_EQ(Log().GetStep(steps - 1)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Layer"));
  Log().Undo(true);
  EXPECT_EQ(LayerNames(Drawing()->WriteString()), QLatin1String(kBoardLayers));
  // Undone, the layer is no longer found by its number; redone, it is again, and so
  // is a deleted layer brought back by undo.
  EXPECT_EQ(Drawing()->FindLayer(200), nullptr);
  Log().Redo(true);
  ASSERT_NE(Drawing()->FindLayer(200), nullptr);
  EXPECT_EQ(Drawing()->FindLayer(200)->GetName(), QStringLiteral("mylayer"));
  // LAYER 16 comes first so that 200 is not the current layer when it is deleted. The deletion is
  // the last command, so the following Undo brings the layer back.
  EXPECT_EQ(Type({"LAYER 16", "LAYER -200"}), QStringList());
  EXPECT_EQ(Drawing()->FindLayer(200), nullptr);
  Log().Undo(true);
  ASSERT_NE(Drawing()->FindLayer(200), nullptr);
  EXPECT_EQ(Type({"LAYER 200"}), QStringList());
  EXPECT_EQ(CurrentLayer(), 200);
}

TEST_F(LayerCommands, LayerInsideAnotherCommandKeepsToItsLayers)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  QStringList log;
  // The hook replaces only WIRE. For other commands it returns null, and they are built as usual,
  // so the LAYER lines run the real command. The former hook is kept and put back at the end,
  // because the setting outlives this test.
  const cCommandBuilder previous = SetCommandBuilderHook([&log](int code) -> cCommand* {
    if (code != cmdWire)
      return nullptr;
    // The spy writes to the local log through the pointer, so it has to be ended before log goes
    // out of scope.
    auto* spy = new CommandTest::tSpyCommand(&log);
    // The set is given when the command starts and holds 1 and 16; BSEND ends the list. From then
    // on LAYER has to respect it, although the drawing itself also has layer 21.
    spy->onStart = [spy] { spy->SetLayerSet(cLayerSet({1, 16, cLayerSet::BSEND}), false); };
    return spy;
  });
  // All three lines go through one call, so WIRE is still active when LAYER 21 is typed. The
  // refusal must leave the current layer at 16.
  EXPECT_EQ(Type({"LAYER 16", "WIRE", "LAYER 21"}), QStringList{"Layer 21:tPlace not allowed for this command!"});
  EXPECT_EQ(CurrentLayer(), 16);
  EXPECT_EQ(Type({"LAYER 1"}), QStringList());
  EXPECT_EQ(CurrentLayer(), 1);
  // Shows that the spy really was the active command; otherwise the accepted LAYER 1 would prove
  // nothing about its layer set.
  EXPECT_TRUE(log.contains(QStringLiteral("Start")));
  window->EndCommand(true);
  SetCommandBuilderHook(previous);
}

TEST_F(LayerCommands, LayerAloneOffersTheChooserAndCancelChangesNothing)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  Type({"LAYER 16"});
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  EXPECT_EQ(Type({"LAYER"}), QStringList());
  // Counts the dialogs that were served. If LAYER did nothing at all, the current layer would stay
  // 16 as well, and this line would tell the difference.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(CurrentLayer(), 16);
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
}

// The board fixture written by a console run of the commands; empty when the run failed.
QString WrittenByConsoleRun(const QString& commands)
{
  // The directory is deleted when the function returns, so the board is read into the result
  // before that.
  QTemporaryDir dir;
  const QString board = dir.filePath(QStringLiteral("design.brd"));
  if (!dir.isValid() ||
      !WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))))
    return QString();
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // The commands run in a separate process, so the result can only be judged by its exit code and
  // by the file it leaves behind.
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), commands, board}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(XmlLintErrors(board), QString());
  // A failed run returns an empty string. The callers then find no layers in it and fail as well,
  // instead of judging the unchanged fixture.
  return run.exitCode == 0 ? QString::fromUtf8(ReadFileBytes(board)) : QString();
}

TEST(LayerCommandsProcess, DisplayAndLayerFromTheCommandLineReachTheWrittenFile)
{
  const QString written = WrittenByConsoleRun(QStringLiteral("DISPLAY NONE 1 16; LAYER 200 mylayer; WRITE; QUIT"));
  // Layer 200 is created after DISPLAY has hidden the others and is shown all the same. A layer
  // made by LAYER starts visible, unlike one made in the dialog, which stays hidden.
  EXPECT_EQ(VisibleLayers(written), QStringLiteral("1 16 200"));
  EXPECT_TRUE(written.contains(QStringLiteral("<layer number=\"200\" name=\"mylayer\"")));
}

TEST(LayerCommandsProcess, DisplayAloneIsSavedByAPlainWrite)
{
  EXPECT_EQ(VisibleLayers(WrittenByConsoleRun(QStringLiteral("DISPLAY NONE 1 16 20; WRITE; QUIT"))),
            QStringLiteral("1 16 20"));
}
}  // namespace DisplayTest

namespace DisplayTest {

// The layer numbers of the dialog's rows, in row order.
QString ListedLayers(const cMenuDisplay* dialog)
{
  QStringList numbers;
  // Reads the top-level rows without asking whether a row is hidden, so a filter has to take rows
  // out of the list to change the result.
  const cLayerSelectList* list = dialog->GetList();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    numbers << QString::number(cLayerSelectList::GetRowLayer(list->topLevelItem(i)));
  return numbers.join(QLatin1Char(' '));
}

QStringList ComboTexts(const QComboBox* box)
{
  QStringList texts;
  for (int i = 0; i < box->count(); ++i)
    texts << box->itemText(i);
  return texts;
}

void SelectLayers(cMenuDisplay* dialog, const std::vector<int>& layers)
{
  // The old selection goes first, so that afterwards exactly the given layers are selected. A
  // layer without a row, for example one the filter leaves out, is skipped silently.
  dialog->GetList()->clearSelection();
  for (int layer : layers)
    if (QTreeWidgetItem* row = dialog->FindRow(layer))
      row->setSelected(true);
}

// The board fixture with two user layers: 200 holds a wire, 201 is empty.
QByteArray BoardWithUserLayers()
{
  QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  // The closing tag is replaced by the two layers followed by the tag itself, which keeps the XML
  // well formed. Both layers are visible and active.
  text.replace("</layers>", "<layer number=\"200\" name=\"user\" color=\"5\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                            "<layer number=\"201\" name=\"spare\" color=\"6\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                            "</layers>");
  // This wire makes layer 200 non-empty, so it can serve for the refused deletion while 201 can be
  // deleted.
  text.replace("<plain>", "<plain>\n<wire x1=\"5\" y1=\"5\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"200\"/>");
  return text;
}

// Adds the dialog to the fixture. RunDialog types DISPLAY, hands the open dialog to the test's
// action and closes it; what the action collects is usually checked after the dialog has gone.
class DisplayDialog : public LayerCommands
{
protected:
  cEditorWindow* OpenUserLayers()
  {
    const QString path = home.filePath(QStringLiteral("user.brd"));
    EXPECT_TRUE(WriteFileBytes(path, BoardWithUserLayers()));
    window = OpenFileEditorWindow(path);
    EXPECT_NE(window, nullptr);
    return window;
  }
  // Types DISPLAY and runs the action on its dialog, then OK (or Cancel); the
  // messages of the whole line.
  QStringList RunDialog(const std::function<void(cMenuDisplay*)>& action, bool accept,
                        const std::vector<std::function<void(QWidget*)>>& nested = {})
  {
    cModalDriver driver;
    // Stays false if the dialog never opened or was of another class. An ASSERT inside the step
    // only leaves the step, so the flag is what makes the outer function notice.
    bool ran = false;
    // Capturing by reference is fine here, because the step runs inside the Type call below while
    // all these variables still exist.
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cMenuDisplay*>(widget);
      ASSERT_NE(dialog, nullptr);
      ran = true;
      action(dialog);
      if (accept)
        dialog->GetOkButton()->click();
      else
        dialog->GetCancelButton()->click();
    });
    // Queued behind the step for the main dialog, so they serve the dialogs that the action opens
    // while that step is still running. Their order must match the order in which the action opens
    // them.
    for (const auto& step : nested)
      driver.Queue(step);
    // Returns only after the dialog has closed, so the messages include those shown by the action
    // and those shown on OK or Cancel.
    const QStringList messages = Type({"DISPLAY"});
    EXPECT_TRUE(ran);
    EXPECT_EQ(driver.TimedOut(), 0);
    EXPECT_EQ(window->GetCurrentCommand(), nullptr);
    return messages;
  }
};

// Fills in the properties dialog and confirms it.
std::function<void(QWidget*)> LayerProperties(const QString& name, int colour, int fill,
                                              QStringList* numbers = nullptr)
{
  // Copies the arguments, since the step outlives this call. For numbers only the pointer is
  // copied, so the list it points to has to live until the dialog has run.
  return [=](QWidget* widget) {
    auto* dialog = qobject_cast<cMenuEditLayer*>(widget);
    ASSERT_NE(dialog, nullptr);
    if (numbers)
      *numbers = ComboTexts(dialog->GetNumberBox());
    dialog->GetNameEdit()->setText(name);
    // A colour of -1 leaves both colour and fill as the dialog offers them; the fill argument is
    // then ignored.
    if (colour >= 0)
      dialog->SetColour(colour, fill);
    dialog->GetOkButton()->click();
  };
}

std::function<void(QWidget*)> PromptAnswer(const QString& text)
{
  // Does the same as AnswerPrompt but returns the step instead of queuing it, so that RunDialog
  // can place it behind its own.
  return [text](QWidget* widget) {
    auto* prompt = qobject_cast<cDialog*>(widget);
    ASSERT_NE(prompt, nullptr);
    prompt->findChild<QLineEdit*>()->setText(text);
    prompt->GetOkButton()->click();
  };
}

TEST_F(DisplayDialog, ListsTheUsableLayersAndFiltersThem)
{
  const struct {
    const char* fixture;
    QStringList filters;
    // On the board "Used" and "Unused" split the full list: 1 16 20 and 17 18 19 44 45 make up the
    // eight rows of "All Layers". In the schematic every listed layer is used, so the last entry
    // is empty.
    QStringList listed;  // per filter, in filter order
  } cases[] = {
    {"design.brd",
     {"All Layers", "Used Layers", "Unused Layers", "Routable Layers"},
     {"1 16 17 18 19 20 44 45", "1 16 20", "17 18 19 44 45", "1 16"}},
    {"design.sch", {"All Layers", "Used Layers", "Unused Layers"}, {"91 92 94 95 96 97", "91 92 94 95 96 97", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    ASSERT_NE(Open(c.fixture), nullptr);
    QStringList filters, listed;
    QString title;
    RunDialog(
        [&](cMenuDisplay* dialog) {
          title = dialog->windowTitle();
          filters = ComboTexts(dialog->GetFilterBox());
          // Goes through the entries the box really has, because the board has one filter more
          // than the schematic.
          for (int index = 0; index < dialog->GetFilterBox()->count(); ++index) {
            dialog->GetFilterBox()->setCurrentIndex(index);
            listed << ListedLayers(dialog);
          }
        },
        false);
    EXPECT_EQ(title, QStringLiteral("Visible Layers"));
    EXPECT_EQ(filters, c.filters);
    EXPECT_EQ(listed, c.listed);
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(DisplayDialog, ANewLayerGetsItsNameAndColourAndStaysHidden)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  QStringList numbers;
  int filterAfter = -1;
  bool rowVisible = true;
  QString shot;
  const QStringList messages = RunDialog(
      [&](cMenuDisplay* dialog) {
        // Index 1 is "Used Layers", where a new layer without objects would not be listed. New has
        // to go back to index 0, "All Layers", so that the new row can be seen.
        dialog->GetFilterBox()->setCurrentIndex(1);
        dialog->New();
        filterAfter = dialog->GetFilterBox()->currentIndex();
        rowVisible = dialog->IsRowVisible(100);
        SaveScreenshot(dialog, QStringLiteral("display_dialog"));
      },
      true, {LayerProperties(QStringLiteral("foo"), 3, 1, &numbers)});
  EXPECT_EQ(messages, QStringList());
  ASSERT_GE(numbers.size(), 2);
  EXPECT_EQ(numbers.first(), QStringLiteral("100"));
  EXPECT_EQ(numbers.last(), QStringLiteral("255"));
  // User layers run from 100 to 255, and the fixture uses none of them: 255 - 100 + 1 = 156
  // numbers on offer.
  EXPECT_EQ(numbers.size(), 156);
  EXPECT_EQ(filterAfter, 0);
  EXPECT_FALSE(rowVisible);
  const oLayer* layer = Drawing()->FindLayer(100);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetName(), QStringLiteral("foo"));
  EXPECT_EQ(layer->GetColour(), 3);
  EXPECT_FALSE(layer->IsLayerVisible());
  EXPECT_TRUE(Drawing()->WriteString().contains(
      QStringLiteral("<layer number=\"100\" name=\"foo\" color=\"3\" fill=\"1\" visible=\"no\" active=\"yes\"/>")));
  // The layer is recorded under "Display", the command that opened the dialog, and not under
  // "Layer".
  EXPECT_EQ(Log().GetStep(Log().GetStepCount() - 1)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Display"));
}

TEST_F(DisplayDialog, DeletesUserLayersAndRefusesCoreLayersAndLayersWithObjects)
{
  // The first case mixes both kinds: 1 and 16 are refused with one common message, while 201 is
  // still deleted. One refused layer does not stop the others.
  const struct {
    const char* what;
    std::vector<int> selected;
    QStringList messages;
    const char* layers;
  } cases[] = {
    {"core layers and an empty user layer", {1, 16, 201}, {"Some layers (1 16) are core Kelvo layers and cannot be deleted!"},
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Drills 45:Holes "
     "200:user"},
    {"one core layer", {17}, {"Layer '17' is a core Kelvo layer and cannot be deleted!"},
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Drills 45:Holes "
     "200:user 201:spare"},
    {"a user layer that holds objects", {200}, {"Layer '200 user' is not empty.\nPlease clear the layer before deletion."},
     "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames 27:tValues 44:Drills 45:Holes "
     "200:user 201:spare"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(OpenUserLayers(), nullptr);
    QString listed;
    const QStringList messages = RunDialog(
        [&](cMenuDisplay* dialog) {
          SelectLayers(dialog, c.selected);
          dialog->DeleteLayers();
          listed = ListedLayers(dialog);
        },
        true);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(LayerNames(Drawing()->WriteString()), QLatin1String(c.layers));
    // The dialog's list and the drawing must agree: the row of 201 is there exactly when the layer
    // is still in the written file.
    EXPECT_EQ(listed.split(QLatin1Char(' ')).contains(QStringLiteral("201")),
              QString::fromLatin1(c.layers).contains(QStringLiteral("201:")));
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(DisplayDialog, DeletingTheCurrentLayerMakesTheFallbackCurrent)
{
  ASSERT_NE(OpenUserLayers(), nullptr);
  // Without this the deletion would concern a layer that is not current, and the fallback would
  // not come into play.
  Type({"LAYER 201"});
  ASSERT_EQ(CurrentLayer(), 201);
  // HandleClick with 4 deletes the layer of the row; the test for Cancel uses 0 on a row to hide
  // its layer.
  RunDialog([](cMenuDisplay* dialog) { dialog->HandleClick(dialog->FindRow(201), 4); }, true);
  EXPECT_EQ(Drawing()->FindLayer(201), nullptr);
  EXPECT_EQ(CurrentLayer(), 16);
}

// Sets written by the dialog have a blank after the semicolon, "top2; None 1 16". A stored set
// without the blank was therefore left as it was and not rewritten.
TEST_F(DisplayDialog, KeepsLayerSetsInTheSettings)
{
  const struct {
    const char* what;
    QStringList stored;
    std::function<void(cMenuDisplay*)> action;
    std::vector<std::function<void(QWidget*)>> nested;
    bool accept;
    QStringList messages;
    QStringList sets;
    const char* visible;  // null: not checked
  } cases[] = {
    {"a new set of the selected layers, then the same name again",
     {},
     [](cMenuDisplay* dialog) {
       SelectLayers(dialog, {1, 16});
       dialog->AddNewLayerSet();
       // The second prompt is answered with "Top2". Names are compared without regard to case, so
       // it is refused with the stored spelling, and just one set remains.
       dialog->AddNewLayerSet();
     },
     {PromptAnswer(QStringLiteral("top2")), PromptAnswer(QStringLiteral("Top2"))},
     true,
     {"Alias name 'top2' already exists!"},
     {"1=top2; None 1 16"},
     "1 16"},
    {"a new set takes the number after the highest stored one",
     {"x;None", "a;None 17"},
     [](cMenuDisplay* dialog) {
       SelectLayers(dialog, {20});
       // Keys 1 and 2 are taken, so the new set gets 3. The sets already stored keep their numbers
       // and their text.
       dialog->AddNewLayerSet();
     },
     {PromptAnswer(QStringLiteral("b"))},
     true,
     {},
     {"1=x;None", "2=a;None 17", "3=b; None 20"},
     "20"},
    {"Cancel rewrites the sets of the opening sorted and keeps those it did not list",
     {"x;None", "zeta;None 17", "alpha;None Top 16"},
     [](cMenuDisplay* dialog) {
       SelectLayers(dialog, {20});
       // Cancel drops the new set "b" but does not leave the store untouched: "alpha" and "zeta"
       // are written back in sorted order with layer numbers, so "None Top 16" becomes "None 1
       // 16". "x;None" follows with its text unchanged.
       dialog->AddNewLayerSet();
     },
     {PromptAnswer(QStringLiteral("b"))},
     false,
     {},
     {"1=alpha; None 1 16", "2=zeta; None 17", "3=x;None"},
     kStart},
    {"the presets of the start-up script stay",
     {"Preset_Top;None 1 17 18"},
     [](cMenuDisplay* dialog) {
       dialog->GetLayerSetBox()->setCurrentText(QStringLiteral("Preset_Top"));
       dialog->RemoveLayerSet();
     },
     {},
     true,
     {"Please edit or remove preset layer groups in kelvo.scr"},
     {"1=Preset_Top;None 1 17 18"},
     nullptr},
    {"removing the middle set moves the last one down",
     {"a;None 1", "b;None 16", "c;None 17"},
     [](cMenuDisplay* dialog) {
       dialog->GetLayerSetBox()->setCurrentText(QStringLiteral("b"));
       // The last set moves into the gap: "c" goes from key 3 to key 2, so the numbering stays
       // without holes.
       dialog->RemoveLayerSet();
     },
     {},
     true,
     {"Are you sure you want to remove layer set 'b' from all projects?"},
     {"1=a;None 1", "2=c;None 17"},
     nullptr},
    {"choosing a set shows its layers",
     {"pair;None 1 16"},
     [](cMenuDisplay* dialog) { dialog->SetLayersByName(QStringLiteral("pair")); },
     {},
     true,
     {},
     {"1=pair;None 1 16"},
     "1 16"},
    {"a set of layer names chooses no layer in the dialog",
     {"named;None Top Bottom"},
     [](cMenuDisplay* dialog) { dialog->SetLayersByName(QStringLiteral("named")); },
     {},
     true,
     {},
     {"1=named;None Top Bottom"},
     ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSets();
    for (int k = 0; k < c.stored.size(); ++k)
      KelvoRc.Set(QStringLiteral("%1.%2").arg(QLatin1String(kBoardSets)).arg(k + 1), c.stored[k]);
    ASSERT_NE(Open("design.brd"), nullptr);
    EXPECT_EQ(RunDialog(c.action, c.accept, c.nested), c.messages);
    EXPECT_EQ(StoredSets(QLatin1String(kBoardSets)), c.sets);
    // The empty string of the last case is a real expectation: "None Top Bottom" holds no numbers
    // the dialog picks up, so after OK nothing is shown. Only a null pointer skips the check.
    if (c.visible)
      EXPECT_EQ(Visible(), QLatin1String(c.visible));
    // Changes put off while the dialog is open must be carried out or dropped by the time it
    // closes, whether with OK or Cancel. Leftovers would reach the next dialog.
    EXPECT_TRUE(DisplayLayers::DeferredCreations.isEmpty());
    EXPECT_TRUE(DisplayLayers::DeferredRemovals.isEmpty());
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(DisplayDialog, PresetsMadeInTheDialogReachThePopupAtOk)
{
  KelvoRc.Set(QStringLiteral("Brd.CommandPopup.Display.1"), QStringLiteral("old;None 1"));
  ASSERT_NE(Open("design.brd"), nullptr);
  ASSERT_EQ(Popup()->GetLabels(), QStringList({"old", "Last"}));
  RunDialog(
      [](cMenuDisplay* dialog) {
        dialog->GetLayerSetBox()->setCurrentText(QStringLiteral("old"));
        dialog->RemoveLayerSet();
        SelectLayers(dialog, {16});
        dialog->AddNewLayerSet();
      },
      true, {PromptAnswer(QStringLiteral("fresh"))});
  // "old" is gone and "fresh" is there without the window being opened again, so OK has to update
  // the existing popup as well as the stored sets.
  EXPECT_EQ(Popup()->GetLabels(), QStringList({"fresh", "Last"}));
  // The parameters are everything after the semicolon, including the blank the dialog writes.
  EXPECT_EQ(Popup()->GetParameters(QStringLiteral("fresh")), QStringLiteral(" None 16"));
  EXPECT_EQ(StoredSets(QLatin1String(kBoardSets)), QStringList{"1=fresh; None 16"});
}

TEST_F(DisplayDialog, CancelPutsEverythingBackAsItWasAtOpening)
{
  KelvoRc.Set(QStringLiteral("Brd.CommandPopup.Display.1"), QStringLiteral("keep;None 1 16"));
  ASSERT_NE(OpenUserLayers(), nullptr);
  const QString before = Drawing()->WriteString();
  const int current = CurrentLayer();
  const int palette = window->GetDrawWindow()->GetDisplayDevice()->GetPaletteType();
  const QRgb colour = DisplayPalettes[palette][5];
  // A copy and not a reference, because the dialog changes the drawing's own table; a reference
  // would compare the table with itself at the end.
  cLayerInfo table = Drawing()->GetSettings().GetLayerInfo();
  const QStringList messages = RunDialog(
      [&](cMenuDisplay* dialog) {
        // ChangeItem, New and AddNewLayerSet each open a dialog, which the three nested steps
        // serve in this order: "Bores", "extra" and "later".
        dialog->ChangeItem(dialog->FindRow(44));
        dialog->New();
        dialog->HandleClick(dialog->FindRow(201), 4);
        dialog->HandleClick(dialog->FindRow(1), 0);
        // Apply brings the pending changes into the drawing while the dialog stays open. The
        // checks that follow make sure there really is something for Cancel to put back.
        dialog->Apply();
        // Written straight into the global palette, as an edited colour would be. If Cancel did
        // not restore it, the colour would stay changed for the tests that follow.
        DisplayPalettes[palette][5] = qRgb(1, 2, 3);
        SelectLayers(dialog, {17});
        dialog->AddNewLayerSet();
        EXPECT_EQ(Drawing()->FindLayer(44)->GetName(), QStringLiteral("Bores"));
        EXPECT_NE(Drawing()->FindLayer(100), nullptr);
        EXPECT_EQ(Drawing()->FindLayer(201), nullptr);
        EXPECT_FALSE(Drawing()->FindLayer(1)->IsLayerVisible());
      },
      false,
      {LayerProperties(QStringLiteral("Bores"), 9, 2), LayerProperties(QStringLiteral("extra"), -1, 0),
       PromptAnswer(QStringLiteral("later"))});
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(Drawing()->WriteString(), before);
  EXPECT_EQ(CurrentLayer(), current);
  EXPECT_EQ(DisplayPalettes[palette][5], colour);
  const cLayerInfo& after = Drawing()->GetSettings().GetLayerInfo();
  for (int layer = 0; layer <= 255; ++layer) {
    EXPECT_EQ(after.flags[layer], table.flags[layer]) << layer;
    EXPECT_EQ(after.colour[layer], table.colour[layer]) << layer;
    EXPECT_EQ(after.fill[layer], table.fill[layer]) << layer;
  }
  // "later" is not stored, but the kept set comes back in the dialog's own form: "keep;None 1 16"
  // has turned into "keep; None 1 16".
  EXPECT_EQ(StoredSets(QLatin1String(kBoardSets)), QStringList{"1=keep; None 1 16"});
  EXPECT_EQ(Popup()->GetLabels(), QStringList({"keep", "Last"}));
}

TEST_F(DisplayDialog, VisibilityWaitsForOkAndAppliesThen)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  bool tableBeforeOk = false;
  RunDialog(
      [&](cMenuDisplay* dialog) {
        SelectLayers(dialog, {17, 18});
        // None hides just the selected rows, here 17 and 18; the other layers stay as they are,
        // which gives 1 16 19 20 after OK.
        dialog->None();
        // Read while the dialog is still open: layer 17 must still be shown in the drawing's
        // table, since the rows hold the new state until OK.
        tableBeforeOk = Drawing()->GetSettings().GetLayerInfo().IsShown(17);
      },
      true);
  EXPECT_TRUE(tableBeforeOk);
  EXPECT_EQ(Visible(), QStringLiteral("1 16 19 20"));
  EXPECT_EQ(Popup()->GetParameters(QStringLiteral("Last")), QLatin1String(kStartShown));
}

TEST(LayerProperties, OffersFreeNumbersAndChecksTheName)
{
  cLayerInfo table;
  // Indexed by layer number; an empty name marks a number as free. With 100 named, a new layer is
  // offered 101 as its first number.
  QString names[256];
  names[1] = QStringLiteral("Top");
  names[16] = QStringLiteral("Bottom");
  names[100] = QStringLiteral("used");
  table.colour[1] = 4;
  table.fill[1] = 1;
  const struct {
    const char* what;
    int layer;
    const char* name;
    int colour;  // -1: left as it is
    bool accepted;
    QStringList messages;
    QString storedName;  // at the chosen number
    bool nameChanged;
    // Looked at in the accepted cases only; after a refusal the colour has to equal the one in the
    // starting table.
    int storedColour;
  } cases[] = {
    {"a new layer", -1, "foo", 3, true, {}, "foo", true, 3},
    {"own name in another case", 1, "TOP", -1, true, {}, "TOP", true, 4},
    {"colour alone", 1, "Top", 9, true, {}, "Top", false, 9},
    {"an empty name", 1, "", -1, false, {"The layer has no name.\n\nPlease enter a name in the 'Name' field."}, "Top",
     false, 4},
    {"the name of another layer", 1, "bottom", -1, false, {"The name 'bottom' is already used for layer 16."}, "Top",
     false, 4},
    {"a new layer with a used name", -1, "USED", -1, false, {"The name 'USED' is already used for layer 100."}, "",
     false, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog writes into the table and names it is given, so every case works on copies and
    // the starting values stay intact for the next one.
    cLayerInfo working = table;
    QString workingNames[256];
    for (int k = 0; k < 256; ++k)
      workingNames[k] = names[k];
    cMessageAnswers answers;
    // A layer of -1 asks for a new layer, whose number can be chosen. Any other value edits that
    // layer, and the number box is then locked to it.
    cMenuEditLayer dialog(nullptr, &working, workingNames, c.layer, 1);
    const QStringList numbers = ComboTexts(dialog.GetNumberBox());
    if (c.layer < 0) {
      EXPECT_TRUE(dialog.GetNumberBox()->isEnabled());
      // Numbers 101 to 255 are free, which makes 155.
      ASSERT_EQ(numbers.size(), 155);
      EXPECT_EQ(numbers.first(), QStringLiteral("101"));
      EXPECT_EQ(numbers.last(), QStringLiteral("255"));
    } else {
      EXPECT_FALSE(dialog.GetNumberBox()->isEnabled());
      EXPECT_EQ(numbers, QStringList{QString::number(c.layer)});
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change layer properties"));
    }
    dialog.GetNameEdit()->setText(QLatin1String(c.name));
    if (c.colour >= 0)
      dialog.SetColour(c.colour, 1);
    // Starts from Rejected, so an Accepted result can only come from the call of Ok. The dialog is
    // never executed; Ok is called directly.
    dialog.setResult(QDialog::Rejected);
    dialog.Ok();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(answers.Texts(), c.messages);
    const int number = c.layer < 0 ? 101 : c.layer;
    EXPECT_EQ(workingNames[number], c.storedName);
    EXPECT_EQ(working.colour[number], c.accepted ? c.storedColour : table.colour[number]);
    // Tells whether the name text differs, case included: "TOP" for "Top" is a change, though it
    // is no clash because a layer is not compared with itself. A refused name does not count as
    // changed.
    EXPECT_EQ(dialog.IsNameChanged(), c.nameChanged);
    if (c.accepted) {
      EXPECT_EQ(dialog.GetNumber(), number);
      // A new layer gets its flags set, while editing name or colour must leave the flags of an
      // existing layer alone.
      EXPECT_EQ(working.flags[number], c.layer < 0 ? 15 : table.flags[number]);
    }
  }
}

TEST(LayerProperties, WithEveryUserNumberNamedOkStoresNothing)
{
  cLayerInfo table;
  const cLayerInfo before = table;
  QString names[256];
  // Takes every user number from 100 to 255, so the number box has nothing to offer.
  for (int layer = 100; layer <= 255; ++layer)
    names[layer] = QStringLiteral("L%1").arg(layer);
  cMessageAnswers answers;
  cMenuEditLayer dialog(nullptr, &table, names, -1, 1);
  EXPECT_EQ(dialog.GetNumberBox()->count(), 0);
  dialog.GetNameEdit()->setText(QStringLiteral("more"));
  // Starts from Accepted this time: Ok has to change the result itself, and simply doing nothing
  // would not pass.
  dialog.setResult(QDialog::Accepted);
  dialog.Ok();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(std::memcmp(table.flags, before.flags, sizeof table.flags), 0);
  EXPECT_EQ(std::memcmp(table.colour, before.colour, sizeof table.colour), 0);
  // With no number chosen, the typed name "more" must not end up at some other index, such as 0.
  // The numbers from 100 on already have names.
  for (int layer = 0; layer < 100; ++layer)
    EXPECT_TRUE(names[layer].isEmpty()) << layer;
}

TEST(LayerProperties, Screenshot)
{
  cLayerInfo table;
  QString names[256];
  names[1] = QStringLiteral("Top");
  table.colour[1] = 4;
  cMenuEditLayer dialog(nullptr, &table, names, 1, 1);
  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("layer_properties_dialog"));
  EXPECT_GT(picture.width(), 100);
  const QWidget* highlight = dialog.findChild<QWidget*>(QStringLiteral("HighlightSwatch"));
  ASSERT_NE(highlight, nullptr);
  EXPECT_TRUE(highlight->toolTip().startsWith(QStringLiteral("The color of selected objects on this layer.")));
  // focusWidget names the child that has or would get the focus, so this also holds when the
  // dialog is not the active window.
  EXPECT_EQ(dialog.GetNameEdit(), dialog.focusWidget());
}

}  // namespace DisplayTest

namespace DisplayTest {

TEST_F(DisplayDialog, ADefinitionEndedByEnterTakesTheDialogsResult)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = qobject_cast<cMenuDisplay*>(widget);
    ASSERT_NE(dialog, nullptr);
    SelectLayers(dialog, {17, 18, 19, 20});
    dialog->None();
    dialog->GetOkButton()->click();
  });
  // The line has no closing semicolon, so the dialog opens before the set is stored. Hiding 17 to
  // 20 there leaves 1 and 16, and these make up the set.
  EXPECT_EQ(Type({"DISPLAY = top 1 16"}), QStringList());
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(StoredSets(QLatin1String(kBoardSets)), QStringList{"1=top;None 1 16"});
  // Define mode stores the set; the drawing's table keeps its layers.
  const cLayerInfo& table = Drawing()->GetSettings().GetLayerInfo();
  for (int layer : {1, 16, 17, 18, 19, 20})
    EXPECT_TRUE(table.IsShown(layer)) << layer;
}

TEST_F(DisplayDialog, SpaceShowsOrHidesTheSelectedRowsAndTheSizeIsKeptPerEditor)
{
  const struct {
    const char* fixture;
    const char* name;
    std::vector<int> selected;
    // Layers 44 and 45 are hidden in the board from the start, so they appear next to 17 and 18.
    // In the schematic only the two selected layers are hidden.
    const char* hidden;  // listed layers without the visibility icon after Space
  } cases[] = {
    {"design.brd", "Dialog.Display.Brd", {17, 18}, "17 18 44 45"},
    {"design.sch", "Dialog.Display.Sch", {91, 92}, "91 92"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    ASSERT_NE(Open(c.fixture), nullptr);
    QString name, hidden, shownAgain;
    RunDialog(
        [&](cMenuDisplay* dialog) {
          name = dialog->objectName();
          SelectLayers(dialog, c.selected);
          // Makes the row current for the keyboard without touching the selection. With the
          // default flags the selection would shrink to this one row, and Space could not be
          // tested on several.
          dialog->GetList()->setCurrentItem(dialog->FindRow(c.selected.front()), 0, QItemSelectionModel::NoUpdate);
          PressKey(dialog->GetList(), Qt::Key_Space);
          QStringList rows;
          for (const QString& layer : ListedLayers(dialog).split(QLatin1Char(' ')))
            if (!dialog->IsRowVisible(layer.toInt()))
              rows << layer;
          hidden = rows.join(QLatin1Char(' '));
          // Pressed a second time, Space shows the selected rows again; the last selected one
          // stands for all of them.
          PressKey(dialog->GetList(), Qt::Key_Space);
          shownAgain = dialog->IsRowVisible(c.selected.back()) ? QStringLiteral("yes") : QStringLiteral("no");
        },
        false);
    EXPECT_EQ(name, QLatin1String(c.name));
    EXPECT_EQ(hidden, QLatin1String(c.hidden));
    EXPECT_EQ(shownAgain, QStringLiteral("yes"));
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(DisplayDialog, ANewSetNameMustBeAnAliasName)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  const QStringList messages = RunDialog([](cMenuDisplay* dialog) { dialog->AddNewLayerSet(); }, true,
                                         {PromptAnswer(QStringLiteral("9lives"))});
  // An alias name cannot begin with a digit. The dialog refuses it with the same message as the
  // typed "DISPLAY = 1x @", and nothing is stored.
  EXPECT_EQ(messages, QStringList{"Invalid alias name: '9lives'"});
  EXPECT_EQ(StoredSets(QLatin1String(kBoardSets)), QStringList());
}

}  // namespace DisplayTest

namespace DisplayTest {

TEST_F(DisplayDialog, TheContextMenuOffersPropertiesForOneSelectedRowOnly)
{
  ASSERT_NE(Open("design.brd"), nullptr);
  QStringList menus;
  // Reads the entries of the menu that opens, then closes it.
  const auto readMenu = [&menus] {
    // ShowContextMenu does not return while the menu is open, so the reading is put on a timer
    // that fires inside the menu's event loop. readMenu therefore has to be called before
    // ShowContextMenu.
    QTimer::singleShot(0, [&menus] {
      ProcessEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // If no menu appears within five seconds, this is noted as an entry of its own, and the
      // comparison at the end fails with a readable text.
      if (!menu) {
        menus << QStringLiteral("no menu");
        return;
      }
      QStringList entries;
      for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
      menus << entries.join(QLatin1Char('|'));
      // Closing the menu lets ShowContextMenu return, so the dialog's action can go on.
      menu->close();
    });
  };
  RunDialog(
      [&](cMenuDisplay* dialog) {
        SelectLayers(dialog, {1});
        readMenu();
        dialog->ShowContextMenu(QPoint(10, 10));
        SelectLayers(dialog, {1, 16});
        readMenu();
        dialog->ShowContextMenu(QPoint(10, 10));
      },
      false);
  // With two rows selected, "Properties" disappears together with its separator, so no two
  // separators follow each other.
  EXPECT_EQ(menus, QStringList({"Show Layers|Hide Layers|-|Properties|-|Delete", "Show Layers|Hide Layers|-|Delete"}));
}

}  // namespace DisplayTest

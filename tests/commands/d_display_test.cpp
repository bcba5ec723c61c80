// DISPLAY and LAYER typed into editor windows of the fixture drawings: what the
// written <layers> show, the stored layer presets and the messages.
#include "../application/window_cleanup.h"
#include "command_window.h"
#include "commands/commands.h"
#include "commands/d_display.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "process_runner.h"
#include "scoped_environment.h"
#include "settings.h"
#include "u_ctrl/commandpopup.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace DisplayTest {

const char* const kBoardSets = "Brd.CommandPopup.Display";

// The numbers of the layers a written drawing shows, in file order.
QString VisibleLayers(const QString& xml)
{
  static const QRegularExpression layer(QStringLiteral("<layer number=\"(\\d+)\"[^>]* visible=\"yes\""));
  QStringList numbers;
  for (auto it = layer.globalMatch(xml); it.hasNext();)
    numbers << it.next().captured(1);
  return numbers.join(QLatin1Char(' '));
}

// The stored layer presets under the prefix, as "n=value" in key order.
QStringList StoredSets(const QString& prefix)
{
  QStringList entries;
  for (const QString& rest : KelvoRc.GetList(prefix))
    entries << rest.mid(1) + QLatin1Char('=') + KelvoRc.GetString(prefix + rest);
  return entries;
}

class LayerCommands : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    ClearSets();
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    ClearSets();
  }
  static void ClearSets()
  {
    for (const char* prefix : {"Brd.CommandPopup.Display", "Sch.CommandPopup.Display", "Lbr.CommandPopup.Display"})
      KelvoRc.RemoveWithPrefix(QLatin1String(prefix));
    DisplayLayers::DeferredRemovals.clear();
    DisplayLayers::DeferredCreations.clear();
  }
  // A fresh copy of the fixture in its window.
  cEditorWindow* Open(const char* fixture)
  {
    const QString path = home.filePath(QLatin1String(fixture));
    QFile::remove(path);
    EXPECT_TRUE(
        WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(fixture))));
    window = OpenFileEditorWindow(path);
    EXPECT_NE(window, nullptr) << fixture;
    return window;
  }
  // Runs the lines one by one; the messages they showed.
  QStringList Type(const QStringList& lines)
  {
    answers.Clear();
    for (const QString& line : lines)
      TypeCommandLine(window, line);
    return answers.Texts();
  }
  oDrawing* Drawing() const { return window->GetDrawing(); }
  QString Visible() const { return VisibleLayers(Drawing()->WriteString()); }
  cMenuCommandPopup* Popup() const
  {
    return FindCommandPopup(window, QStringLiteral("Display"), QStringLiteral("display %1"),
                            cCmdDisplay::OptionKeywords);
  }
  int CurrentLayer() const { return Drawing()->GetSettings().GetCurrentLayer(); }
  cUndoHandler& Log() const { return window->GetDrawWindow()->GetUndoHandler(); }

  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cMessageAnswers answers;
  cEditorWindow* window = nullptr;
};

// Answers the next prompt with the text, as if typed, and confirms it.
void AnswerPrompt(cModalDriver& driver, const QString& text)
{
  driver.Queue([text](QWidget* dialog) {
    auto* prompt = qobject_cast<cDialog*>(dialog);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->findChild<QLineEdit*>(), nullptr);
    prompt->findChild<QLineEdit*>()->setText(text);
    prompt->GetOkButton()->click();
  });
}

const char* const kStart = "1 16 17 18 19 20 21 25 27";
const char* const kStartShown = "None 1 16 17 18 19 20";

TEST_F(LayerCommands, DisplayShowsHidesAndRemembersTheLastState)
{
  // Layer 21 of the board stops being usable in this editor for the cases that need
  // a layer the drawing has but the editor cannot show.
  const auto unusable21 = [](oDrawing* drawing) { drawing->GetSettings().GetLayerInfo().flags[21] &= ~lfUsable; };
  const struct {
    const char* what;
    QStringList stored;  // board layer presets, in key order
    std::function<void(oDrawing*)> prepare;
    std::vector<int> answers;
    QStringList lines;
    const char* visible;
    QStringList messages;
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
    for (int k = 0; k < c.stored.size(); ++k)
      KelvoRc.Set(QStringLiteral("%1.%2").arg(QLatin1String(kBoardSets)).arg(k + 1), c.stored[k]);
    ASSERT_NE(Open("design.brd"), nullptr);
    if (c.prepare)
      c.prepare(Drawing());
    for (int answer : c.answers)
      answers.Answer(answer);
    EXPECT_EQ(Type(c.lines), c.messages);
    EXPECT_EQ(Visible(), QLatin1String(c.visible));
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

TEST_F(LayerCommands, DisplayDefinesAndDeletesLayerPresets)
{
  const struct {
    const char* what;
    const char* fixture;
    QStringList stored;  // board layer presets, in key order
    std::function<void(cModalDriver&)> dialogs;
    QStringList lines;
    QStringList messages;
    const char* prefix;  // of the presets checked
    QStringList sets;
  } cases[] = {
    {"@ stores the layers shown at the end", "design.brd", {}, nullptr,
     {"DISPLAY NONE 1 16", "DISPLAY = top @"}, {}, kBoardSets, {"1=top;None 1 16"}},
    {"@ after the words of the same line", "design.brd", {}, nullptr, {"DISPLAY NONE 16 = top @"}, {}, kBoardSets,
     {"1=top;None 16"}},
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
    cModalDriver driver;
    if (c.dialogs)
      c.dialogs(driver);
    EXPECT_EQ(Type(c.lines), c.messages);
    EXPECT_EQ(StoredSets(QLatin1String(c.prefix)), c.sets);
    EXPECT_EQ(driver.TimedOut(), 0);
    CloseEditorWindowsAndPanel();
  }
}
// The layers of the written drawing as "number:name", in file order.
QString LayerNames(const QString& xml)
{
  static const QRegularExpression layer(QStringLiteral("<layer number=\"(\\d+)\" name=\"([^\"]*)\""));
  QStringList layers;
  for (auto it = layer.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    layers << match.captured(1) + QLatin1Char(':') + match.captured(2);
  }
  return layers.join(QLatin1Char(' '));
}

const char* const kBoardLayers = "1:Top 16:Bottom 17:Pads 18:Vias 19:Unrouted 20:Dimension 21:tPlace 25:tNames "
                                 "27:tValues 44:Drills 45:Holes";

TEST_F(LayerCommands, LayerSelectsDefinesAndDeletesLayers)
{
  const struct {
    const char* what;
    const char* fixture;
    QStringList lines;
    QStringList messages;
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
  ASSERT_NE(created, before);
  const int steps = Log().GetStepCount();
  EXPECT_EQ(Type({"LAYER 200 mylayer"}), QStringList());
  EXPECT_EQ(Drawing()->WriteString(), created);
  EXPECT_EQ(Log().GetStepCount(), steps);
  ASSERT_GT(steps, 0);
  EXPECT_EQ(Log().GetStep(steps - 1)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Layer"));
  Log().Undo(true);
  EXPECT_EQ(LayerNames(Drawing()->WriteString()), QLatin1String(kBoardLayers));
  // Undone, the layer is no longer found by its number; redone, it is again, and so
  // is a deleted layer brought back by undo.
  EXPECT_EQ(Drawing()->FindLayer(200), nullptr);
  Log().Redo(true);
  ASSERT_NE(Drawing()->FindLayer(200), nullptr);
  EXPECT_EQ(Drawing()->FindLayer(200)->GetName(), QStringLiteral("mylayer"));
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
  const cCommandBuilder previous = SetCommandBuilderHook([&log](int code) -> cCommand* {
    if (code != cmdWire)
      return nullptr;
    auto* spy = new CommandTest::tSpyCommand(&log);
    spy->onStart = [spy] { spy->SetLayerSet(cLayerSet({1, 16, cLayerSet::BSEND}), false); };
    return spy;
  });
  EXPECT_EQ(Type({"LAYER 16", "WIRE", "LAYER 21"}), QStringList{"Layer 21:tPlace not allowed for this command!"});
  EXPECT_EQ(CurrentLayer(), 16);
  EXPECT_EQ(Type({"LAYER 1"}), QStringList());
  EXPECT_EQ(CurrentLayer(), 1);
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
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(CurrentLayer(), 16);
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
}

TEST(LayerCommandsProcess, DisplayAndLayerFromTheCommandLineReachTheWrittenFile)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString board = dir.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("DISPLAY NONE 1 16; LAYER 200 mylayer; WRITE; QUIT"), board},
               options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString written = QString::fromUtf8(ReadFileBytes(board));
  EXPECT_EQ(VisibleLayers(written), QStringLiteral("1 16 200"));
  EXPECT_TRUE(written.contains(QStringLiteral("<layer number=\"200\" name=\"mylayer\"")));
  EXPECT_EQ(XmlLintErrors(board), QString());
}
}  // namespace DisplayTest

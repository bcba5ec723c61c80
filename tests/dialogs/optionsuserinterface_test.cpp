// The user-interface options: opened from the control panel and from the board and
// schematic windows, driven through their controls; what reaches the settings, the
// drawing (as one undo step), the board outline and the windows.
#include "../application/window_cleanup.h"
#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "dialogs/optionsuserinterface.h"
#include "editor/editorwindows.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"

#include <QButtonGroup>
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every key the dialog reads, missing at the start of each test and put back after it.
const char* const DialogKeys[] = {
    "Interface.PulldownMenu", "Interface.ActionToolbar", "Interface.ParameterToolbar", "Interface.CommandButtons",
    "Interface.CommandTexts", "Interface.VectorFont", "Interface.LimitZoomFactor", "Interface.MouseWheelZoom",
    "Interface.ExternalTextEditor", "Dialog.Add.Sch.Popularity.Threshold", "Brd.Palette", "Brd.LargeCursor",
    "Brd.DetectBoardShape", "Sch.Palette", "Sch.LargeCursor", "Sch.GroupAnnotations", "Interface.VerticalText",
    "Mfg.ShowFlyOut", "Halcyn.ShowFlyOut", "Simulation.ShowMenu", "Interface.IconSize", "Interface.UserGuidance",
};

// The fixture gives each test the same start: the windows and panel of an earlier test closed and
// the dialog's keys absent, so what a test reads from the settings is either a default the dialog
// created or a value the test itself entered.
class UserInterfaceOptions : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Comes before the loop, so that anything closing the windows writes to these keys is part of
    // the saved state, and before the panel is fetched below, so that the pointer is not to a
    // panel about to be closed.
    CloseEditorWindowsAndPanel();
    for (const char* key : DialogKeys) {
      const QString name = QLatin1String(key);
      // Whether the key existed is kept beside its text, because a missing key and a key with an
      // empty text have to be put back differently.
      saved.append({name, KelvoRc.Contains(name), KelvoRc.GetString(name)});
      KelvoRc.Remove(name);
    }
    panel = cControlPanel::Instance();
    // The panel is also the context object, so the connection ends with it. The lambda writes to
    // the fixture, which therefore has to outlive the panel's last signal; TearDown closes the
    // panel while the fixture still exists.
    QObject::connect(panel, &cControlPanel::AdjustUserInterface, panel, [this] { ++adjusted; });
  }
  void TearDown() override
  {
    // Closing comes before the keys are put back; a setting written by a closing window would
    // otherwise overwrite a restored value. Windows held by a test body are already destroyed
    // here.
    CloseEditorWindowsAndPanel();
    // Keys that were missing before the test are removed again, not set to an empty text, so keys
    // the dialog created on opening do not leak into later tests.
    for (const tSaved& entry : saved)
      if (entry.had)
        KelvoRc.Set(entry.key, entry.value);
      else
        KelvoRc.Remove(entry.key);
  }
  ManagedRef NewDocument(const char* type)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    return manager.CreateNewDocument(manager.FindTypeById(type));
  }
  // An editor window of the kind on a new drawing, its start-up commands dropped.
  cEditorWindow* OpenWindow(bool board)
  {
    // The two window classes have no common pointer type for the conditional operator, so one
    // branch is cast to the base and the other converts to it. The window is returned as a plain
    // pointer that the caller owns; the tests put it in a unique_ptr.
    cEditorWindow* window = board ? static_cast<cEditorWindow*>(new cBoardEditorWindow(NewDocument("board")))
                                  : new cSchematicEditorWindow(NewDocument("schematic"), 1);
    ClearCommandQueue(window->GetQueue());
    return window;
  }
  // Uses EXPECT because ASSERT returns without a value and so works only in void functions. A
  // widget of another class is reported here and comes back as null, which is why callers follow
  // up with their own ASSERT_TRUE before using the pointer.
  static cOptionsUserInterface* Dialog(QWidget* widget)
  {
    auto* dialog = qobject_cast<cOptionsUserInterface*>(widget);
    EXPECT_TRUE(dialog);
    return dialog;
  }

  struct tSaved {
    QString key;
    bool had;
    QString value;
  };
  QList<tSaved> saved;
  cControlPanel* panel = nullptr;
  // Counts accepted dialogs through the panel's signal. It is not reset between dialogs of one
  // test, so tests that loop over cases set it to 0 themselves.
  int adjusted = 0;
  // As a member it exists before SetUp runs and until after TearDown, so it covers the closing of
  // windows at both ends as well as the test body.
  cMessageAnswers answers;
};

TEST_F(UserInterfaceOptions, FromThePanelTheDrawingRowsAreAbsentAndOkWritesEveryOtherKey)
{
  // The steps have to be queued before the slot is called: the slot runs the dialog modally and
  // returns only after it closed, so nothing after the call could still reach the controls.
  cModalDriver driver;
  // An ASSERT inside the callback leaves only the callback, not the test. The flag is set just
  // before OK is clicked, so the ASSERT after the slot stops the test if the callback was not run
  // or ended early.
  bool checked = false;
  driver.Queue([&checked](QWidget* widget) {
    cOptionsUserInterface* dialog = Dialog(widget);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetPersistentVectorFontBox(), nullptr);
    EXPECT_EQ(dialog->GetKeepOldVectorFontBox(), nullptr);
    EXPECT_EQ(dialog->FindGroup(QStringLiteral("verticaltext")), nullptr);
    EXPECT_EQ(dialog->findChild<QGroupBox*>(QStringLiteral("userSettingsManufacturing")), nullptr);
    EXPECT_EQ(dialog->FindOption(QStringLiteral("Mfg.ShowFlyOut")), nullptr);
    // Opening alone created the keys it shows, with their defaults.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Sch.Palette")), QStringLiteral("1"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.IconSize")), QStringLiteral("16"));
    EXPECT_TRUE(dialog->FindGroup(QStringLiteral("Sch.Palette"))->button(1)->isChecked());
    dialog->FindOption(QStringLiteral("Interface.CommandTexts"))->click();
    dialog->FindGroup(QStringLiteral("Brd.Palette"))->button(2)->click();
    dialog->FindGroup(QStringLiteral("Sch.GroupAnnotations"))->button(0)->click();
    // A click toggles, and this option starts switched on, so "0" is expected below;
    // "Interface.CommandTexts" starts off and ends as "1".
    dialog->FindOption(QStringLiteral("Brd.DetectBoardShape"))->click();
    dialog->GetPopularitySlider()->setValue(37);
    dialog->GetExternalEditorEdit()->setText(QStringLiteral("gedit +%L %F"));
    dialog->GetMouseWheelZoomEdit()->setText(QStringLiteral("0"));
    checked = true;
    // Clicked last, since accepting ends the modal loop this callback runs in.
    ClickButton(dialog, QStringLiteral("OK"));
  });
  panel->slotOptionsUserInterface();
  ASSERT_TRUE(checked);
  EXPECT_EQ(adjusted, 1);
  // The table mixes changed keys with untouched ones: "Interface.PulldownMenu",
  // "Interface.VerticalText" and "Interface.UserGuidance" were not operated, so their rows check
  // that OK writes the defaults too.
  const struct {
    const char* key;
    const char* value;
  } expected[] = {
      {"Interface.CommandTexts", "1"},   {"Interface.PulldownMenu", "1"}, {"Brd.Palette", "2"},
      {"Sch.GroupAnnotations", "0"},     {"Brd.DetectBoardShape", "0"},   {"Dialog.Add.Sch.Popularity.Threshold", "37"},
      {"Interface.MouseWheelZoom", "0"}, {"Interface.ExternalTextEditor", "gedit +%L %F"},
      {"Interface.VerticalText", "0"},   {"Interface.UserGuidance", "1"},
  };
  for (const auto& entry : expected)
    EXPECT_EQ(KelvoRc.GetString(QLatin1String(entry.key)), QLatin1String(entry.value)) << entry.key;
  // The cached copy has to follow the setting at once, with the placeholders kept as typed.
  EXPECT_EQ(CachedOptions.externalTextEditor, QStringLiteral("gedit +%L %F"));
  // These rows need a drawing's window. Without one their keys must not even be created, so
  // Contains is checked and not the value.
  for (const char* key : {"Mfg.ShowFlyOut", "Halcyn.ShowFlyOut", "Simulation.ShowMenu"})
    EXPECT_FALSE(KelvoRc.Contains(QLatin1String(key))) << key;
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST_F(UserInterfaceOptions, CancelWritesNothingButTheKeysCreatedOnOpening)
{
  // Stored before the dialog opens, so the test covers both a value that must survive Cancel and,
  // with the other two keys, defaults that opening creates.
  KelvoRc.Set(QStringLiteral("Brd.Palette"), QStringLiteral("1"));
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    cOptionsUserInterface* dialog = Dialog(widget);
    ASSERT_TRUE(dialog);
    // One control of each kind is changed, a button group, a check box and a text field, so a
    // control that wrote its setting directly instead of on OK would show up below.
    dialog->FindGroup(QStringLiteral("Brd.Palette"))->button(0)->click();
    dialog->FindOption(QStringLiteral("Interface.PulldownMenu"))->click();
    dialog->GetIconSizeEdit()->setText(QStringLiteral("24"));
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  panel->slotOptionsUserInterface();
  EXPECT_EQ(adjusted, 0);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.Palette")), QStringLiteral("1"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.PulldownMenu")), QStringLiteral("1"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.IconSize")), QStringLiteral("16"));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// The fields' ranges: a value outside keeps the dialog open and writes nothing; the
// icon size is written, with its restart message, only when it changed.
TEST_F(UserInterfaceOptions, FieldValuesOutsideTheirRangeKeepTheDialogOpen)
{
  // In the refused cases the stored icon size is "16", the default created on opening, not the
  // typed text. "32" differs from that default and so brings the message, while "16" is accepted
  // silently.
  const struct {
    const char* name;
    const char* iconSize;
    const char* wheelZoom;
    bool accepted;
    const char* storedIconSize;
    bool iconMessage;
  } cases[] = {
      {"icon size as shown", "16", "1.2", true, "16", false},
      {"icon size changed", "32", "1.2", true, "32", true},
      {"icon size too large", "49", "1.2", false, "16", false},
      {"wheel zoom too large", "16", "10.5", false, "16", false},
      {"wheel zoom reversed", "16", "-3", true, "16", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the defaults again. Without this the 32 stored by the second case
    // would still be there in the third, which expects 16.
    KelvoRc.Remove(QStringLiteral("Interface.IconSize"));
    KelvoRc.Remove(QStringLiteral("Interface.MouseWheelZoom"));
    answers.Clear();
    adjusted = 0;
    cModalDriver driver;
    bool stayedOpen = false;
    driver.Queue([&c, &stayedOpen](QWidget* widget) {
      cOptionsUserInterface* dialog = Dialog(widget);
      ASSERT_TRUE(dialog);
      dialog->GetIconSizeEdit()->setText(QLatin1String(c.iconSize));
      dialog->GetMouseWheelZoomEdit()->setText(QLatin1String(c.wheelZoom));
      ClickButton(dialog, QStringLiteral("OK"));
      // An accepted dialog is hidden by the click, a refused one is still visible. The read relies
      // on the dialog object outliving the click until the slot returns.
      stayedOpen = dialog->isVisible();
      // A refused dialog has to be closed by the test, as otherwise the modal loop would go on and
      // the slot would not return.
      if (stayedOpen)
        ClickButton(dialog, QStringLiteral("Cancel"));
    });
    panel->slotOptionsUserInterface();
    EXPECT_EQ(!stayedOpen, c.accepted);
    EXPECT_EQ(adjusted, c.accepted ? 1 : 0);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.IconSize")), QLatin1String(c.storedIconSize));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.MouseWheelZoom")),
              c.accepted ? QLatin1String(c.wheelZoom) : QLatin1String("1.2"));
    EXPECT_EQ(answers.Contains(QStringLiteral("new icon settings")), c.iconMessage);
    EXPECT_EQ(answers.Contains(QStringLiteral("not in the valid")), !c.accepted) << answers.Texts().join('|').toStdString();
  }
}

// "Detect Board Shape" changed: only a board's outline goes stale; the key is written
// either way.
TEST_F(UserInterfaceOptions, DetectBoardShapeInvalidatesOnlyABoardsOutline)
{
  for (const bool board : {true, false}) {
    SCOPED_TRACE(board ? "board" : "schematic");
    KelvoRc.Remove(QStringLiteral("Brd.DetectBoardShape"));
    std::unique_ptr<cEditorWindow> window(OpenWindow(board));
    oDrawing* drawing = window->GetDrawing();
    ASSERT_TRUE(drawing);
    // Holds the board's shape beyond the dialog so its state can be compared afterwards; for a
    // schematic it stays null and is not looked at.
    std::shared_ptr<oBoardShape> shape;
    if (board) {
      shape = drawing->GetBoard()->GetBoardShape();
      ASSERT_TRUE(shape);
      // Puts the outline into the current state first, so that finding it stale at the end can
      // only come from what happens after this point.
      shape->MarkCurrent();
    }
    cModalDriver driver;
    driver.Queue([board](QWidget* widget) {
      cOptionsUserInterface* dialog = Dialog(widget);
      ASSERT_TRUE(dialog);
      EXPECT_NE(dialog->findChild<QGroupBox*>(QStringLiteral("userSettingsManufacturing")), nullptr);
      dialog->FindOption(QStringLiteral("Brd.DetectBoardShape"))->click();
      ClickButton(dialog, QStringLiteral("OK"));
    });
    // Both rounds share the fixture's counter, so it is cleared before each dialog. Though a
    // window opens the dialog here, the panel's signal is still expected exactly once.
    adjusted = 0;
    window->slotOptionsUserInterface();
    EXPECT_EQ(adjusted, 1);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.DetectBoardShape")), QStringLiteral("0"));
    // Not operated in this test: with a drawing's window the manufacturing rows exist, so OK
    // writes their default, unlike the dialog opened from the panel.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Mfg.ShowFlyOut")), QStringLiteral("1"));
    if (board)
      EXPECT_FALSE(shape->IsCurrent());
  }
}

// Switching "Persistent in this drawing" off asks in a board, and only Yes lets it go;
// a schematic lets it go without a question.
TEST_F(UserInterfaceOptions, PersistentVectorFontOffAsksInABoard)
{
  // In "board, No" the click clears the box, the question is refused and the box is checked again,
  // so the drawing keeps the option. In the schematic row the answer plays no part, since no
  // question is expected.
  const struct {
    const char* name;
    bool board;
    int answer;
    bool asked;
    bool kept;
  } cases[] = {
      {"board, No", true, mbNo, true, true},
      {"board, Yes", true, mbYes, true, false},
      {"schematic", false, mbYes, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<cEditorWindow> window(OpenWindow(c.board));
    oDrawing* drawing = window->GetDrawing();
    // The option is on before the dialog opens, so the box starts checked and a single click is
    // the attempt to switch it off.
    drawing->AssignAlwaysVectorFont(true);
    answers.Clear();
    // Given in advance, because the question appears during the click inside the modal dialog.
    answers.Answer(c.answer);
    cModalDriver driver;
    bool boxAfterQuestion = false;
    driver.Queue([&boxAfterQuestion](QWidget* widget) {
      cOptionsUserInterface* dialog = Dialog(widget);
      ASSERT_TRUE(dialog);
      ASSERT_TRUE(dialog->GetPersistentVectorFontBox());
      EXPECT_TRUE(dialog->GetPersistentVectorFontBox()->isChecked());
      dialog->GetPersistentVectorFontBox()->click();
      // Read between the click and OK, which shows that the question is settled by the click
      // itself and that No restores the box straight away.
      boxAfterQuestion = dialog->GetPersistentVectorFontBox()->isChecked();
      ClickButton(dialog, QStringLiteral("OK"));
    });
    window->slotOptionsUserInterface();
    EXPECT_EQ(answers.Contains(QStringLiteral("Do you really want to turn off this option?")), c.asked);
    EXPECT_EQ(boxAfterQuestion, c.kept);
    EXPECT_EQ(drawing->GetAlwaysVectorFont(), c.kept);
  }
}

TEST_F(UserInterfaceOptions, TheDrawingsChangesAreOneUndoStep)
{
  std::unique_ptr<cEditorWindow> window(OpenWindow(false));
  oDrawing* drawing = window->GetDrawing();
  // Known start values make each of the three clicks a real change and give the undo below
  // something definite to return to.
  drawing->AssignAlwaysVectorFont(false);
  drawing->AssignKeepOldVectorFont(false);
  drawing->AssignVerticalText(0);
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    cOptionsUserInterface* dialog = Dialog(widget);
    ASSERT_TRUE(dialog);
    dialog->GetPersistentVectorFontBox()->click();
    dialog->GetKeepOldVectorFontBox()->click();
    dialog->FindGroup(QStringLiteral("verticaltext"))->button(1)->click();
    ClickButton(dialog, QStringLiteral("OK"));
  });
  window->slotOptionsUserInterface();
  EXPECT_TRUE(drawing->GetAlwaysVectorFont());
  EXPECT_TRUE(drawing->GetKeepOldVectorFont());
  EXPECT_EQ(drawing->GetVerticalText(), 1);
  // The key of new drawings is not the drawing's.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.VerticalText")), QStringLiteral("0"));
  cUndoHandler* log = drawing->GetWindowUndoHandler();
  ASSERT_TRUE(log);
  // One Undo call has to bring back all three values. Had the dialog recorded them as separate
  // steps, only the last would be reverted and the checks below would fail.
  EXPECT_TRUE(log->Undo(true).startsWith(QStringLiteral("User interface")));
  EXPECT_FALSE(drawing->GetAlwaysVectorFont());
  EXPECT_FALSE(drawing->GetKeepOldVectorFont());
  EXPECT_EQ(drawing->GetVerticalText(), 0);
}

TEST_F(UserInterfaceOptions, AnAcceptedDialogReachesTheConnectedWindows)
{
  std::unique_ptr<cEditorWindow> board(OpenWindow(true));
  std::unique_ptr<cEditorWindow> schematic(OpenWindow(false));
  board->show();
  schematic->show();
  // Makes sure the menu bar is there at first, so its absence below is the dialog's effect.
  // isVisibleTo asks about the bar relative to its window, whatever the state of the window
  // itself.
  ASSERT_TRUE(board->menuBar()->isVisibleTo(board.get()));
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    cOptionsUserInterface* dialog = Dialog(widget);
    ASSERT_TRUE(dialog);
    dialog->FindOption(QStringLiteral("Interface.PulldownMenu"))->click();
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // Opened from the schematic only, yet the board window has to lose its menu bar as well: the
  // change travels to the open windows and not just to the one that asked.
  schematic->slotOptionsUserInterface();
  EXPECT_EQ(adjusted, 1);
  EXPECT_FALSE(board->menuBar()->isVisibleTo(board.get()));
  EXPECT_FALSE(schematic->menuBar()->isVisibleTo(schematic.get()));
}

TEST_F(UserInterfaceOptions, Screenshot)
{
  std::unique_ptr<cEditorWindow> window(OpenWindow(true));
  // Built directly, without a modal loop or driver. It is declared after the window so that it is
  // destroyed first; a parent destroyed earlier would try to delete this stack object.
  cOptionsUserInterface dialog(window.get(), window->GetDrawing());
  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("options_user_interface"));
  // A loose lower bound that only rules out an empty or nearly empty picture; it does not compare
  // the layout.
  EXPECT_GT(CountInk(picture), 1000);
}

}  // namespace

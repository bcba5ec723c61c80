/*
 * Drives the settings dialog that SET opens, and the drill symbol dialog next to it, and compares
 * widgets, global tables and stored settings. Highlight changes reach OptionVariables,
 * DisplayPalettes and KelvoRc at once, so Cancel has to take them back, while the drill table is
 * an edit copy that waits for OK. Some tests build a dialog directly and call its methods; others
 * type SET and let a queued handler work the modal dialog. As the globals are shared by the whole
 * process, the fixture copies them before each test and puts them back afterwards.
 */
#include "command_window.h"
#include "commands/menuset.h"
#include "dialog_driver.h"
#include "output/drillsymbols.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "model/o_board.h"
#include "model/o_hole.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

using namespace CommandTest;

namespace MenuSetTest {

class OptionsDialog : public ::testing::Test
{
protected:
  // The options and drill symbols are copied before the window member is built, the palettes after
  // it. The values then set are a known start: the tests expect 100 and -100 back after Cancel,
  // and sizes typed without a unit to be millimetres.
  OptionsDialog() : options(OptionVariables), drills(DrillSymbols)
  {
    std::memcpy(palettes, DisplayPalettes, sizeof palettes);
    UseMillimetres(w.drawing());
    OptionVariables.highContrast = false;
    OptionVariables.highlightValue = 100;
    OptionVariables.hueValue = -100;
  }
  // The body runs before the members are destroyed, so the globals are back while the window still
  // exists.
  ~OptionsDialog() override
  {
    OptionVariables = options;
    DrillSymbols = drills;
    std::memcpy(DisplayPalettes, palettes, sizeof palettes);
  }
  QStringList RowTexts(cMenuSet& dialog, int column)
  {
    QStringList texts;
    QTreeWidget* list = dialog.GetDrillList();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
      texts << list->topLevelItem(row)->text(column).trimmed();
    return texts;
  }
  // Compares the whole text with its mnemonic, so callers pass "&Set" and not "Set"; null when no
  // button matches.
  QPushButton* Button(QWidget& dialog, const QString& text)
  {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == text)
        return button;
    return nullptr;
  }

  cOptionVariables options;
  cDrillSymbolTable drills;
  // The size of this array sets how many bytes are copied in both directions, so its dimensions
  // have to match those of DisplayPalettes.
  QRgb palettes[3][128];
  // These stored values agree with what the constructor puts into OptionVariables. Declared ahead
  // of the window, they are in place when it is built and outlive it.
  cScopedSetting highContrast{"Option.HighContrast", "0"};
  cScopedSetting hue{"Option.HueValue", "-100"};
  cScopedSetting beep{"Option.Beep", "1"};
  tCommandWindow w;
};

} // namespace MenuSetTest

using namespace MenuSetTest;

TEST_F(OptionsDialog, HighlightSlidersApplyAtOnceAndResetToTheirDefaults)
{
  cMenuSet dialog(&w.canvas());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
  EXPECT_FALSE(dialog.GetHueSlider()->isEnabled()) << "only with high contrast";
  EXPECT_TRUE(dialog.GetIntensitySlider()->isEnabled());
  const int repaints = w.canvas().GetRepaintRequests();
  dialog.GetIntensitySlider()->setValue(200);
  EXPECT_EQ(OptionVariables.highlightValue, 200);
  // 200 shows as 78 and, after the reset, 128 as 50: the percentage is taken of a scale of about
  // 256, not of 100.
  EXPECT_EQ(dialog.GetPercentLabel()->text(), QStringLiteral("78 %"));
  // Entry 73 is the highlighted form of entry 9; the slider has to recompute the palette as well
  // as store the number.
  EXPECT_EQ(DisplayPalettes[0][64 + 9], HighlightColor(DisplayPalettes[0][9]));
  EXPECT_GT(w.canvas().GetRepaintRequests(), repaints);
  // Called directly because the slider is disabled here: the method itself has to refuse the
  // change.
  dialog.SetHue(10);
  EXPECT_EQ(OptionVariables.hueValue, -100) << "no hue without high contrast";

  dialog.GetHighContrastBox()->setChecked(true);
  EXPECT_TRUE(OptionVariables.highContrast);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.HighContrast")), QStringLiteral("1"));
  EXPECT_TRUE(dialog.GetHueSlider()->isEnabled());
  EXPECT_FALSE(dialog.GetIntensitySlider()->isEnabled());
  dialog.GetHueSlider()->setValue(40);
  EXPECT_EQ(OptionVariables.hueValue, 40);

  // The defaults 128 and -175 differ from the fixture's 100 and -100, so a reset to the values at
  // opening would show. The hue has to reach -175 although high contrast ends up off, the state in
  // which SetHue(10) did nothing above.
  dialog.ResetHighlightValues();
  EXPECT_EQ(OptionVariables.highlightValue, 128);
  EXPECT_EQ(dialog.GetPercentLabel()->text(), QStringLiteral("50 %"));
  EXPECT_EQ(OptionVariables.hueValue, -175);
  EXPECT_EQ(dialog.GetHueSlider()->value(), -175);
  EXPECT_EQ(dialog.GetIntensitySlider()->value(), 128);
  EXPECT_FALSE(OptionVariables.highContrast);
  EXPECT_FALSE(dialog.GetHighContrastBox()->isChecked());
}

TEST_F(OptionsDialog, CancelTakesTheImmediateChangesBack)
{
  // The hue only moves while high contrast is on; Cancel must bring it back whichever
  // way the switch stood when the hue was moved.
  const struct {
    const char* label;
    bool highContrast;
    bool hueFirst;
  } cases[] = {
      {"high contrast switched on, then the hue moved", false, false},
      {"the hue moved, then high contrast switched off", true, true},
  };
  for (const auto& c : cases) {
    // Live variables and stored settings are both set again for each case: the fixture prepares
    // them once, and with high contrast off, while the second case starts with it on.
    OptionVariables.highContrast = c.highContrast;
    OptionVariables.highlightValue = 100;
    OptionVariables.hueValue = -100;
    KelvoRc.Set(QStringLiteral("Option.HighContrast"), c.highContrast ? QStringLiteral("1") : QStringLiteral("0"));
    KelvoRc.Set(QStringLiteral("Option.HueValue"), QStringLiteral("-100"));
    cModalDriver driver;
    // Queued before SET is typed, because the dialog is modal and the checks after Type() need it
    // closed again.
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cMenuSet*>(widget);
      ASSERT_NE(dialog, nullptr);
      ASSERT_EQ(dialog->GetHighContrastBox()->isChecked(), c.highContrast) << c.label;
      dialog->GetIntensitySlider()->setValue(250);
      // Either way the hue moves while high contrast is on: before the switch goes off in the
      // second case, after it goes on in the first.
      if (c.hueFirst)
        dialog->GetHueSlider()->setValue(120);
      dialog->GetHighContrastBox()->setChecked(!c.highContrast);
      if (!c.hueFirst)
        dialog->GetHueSlider()->setValue(120);
      EXPECT_EQ(OptionVariables.highlightValue, 250) << c.label;
      EXPECT_EQ(OptionVariables.hueValue, 120) << c.label;
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.HueValue")), QStringLiteral("120")) << c.label;
      dialog->GetCancelButton()->click();
    });
    w.Type(QStringLiteral("set"));
    // The checks inside the handler count only if it ran; without this a dialog that did not open
    // would go unnoticed there.
    EXPECT_EQ(driver.Handled(), 1) << c.label;
    EXPECT_TRUE(w.answers.Messages().isEmpty()) << c.label << ": a cancelled dialog ends SET quietly";
    EXPECT_EQ(w.window.GetCurrentCommand(), nullptr) << c.label;
    EXPECT_EQ(OptionVariables.highlightValue, 100) << c.label;
    EXPECT_EQ(OptionVariables.hueValue, -100) << c.label;
    EXPECT_EQ(OptionVariables.highContrast, c.highContrast) << c.label;
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.HighContrast")),
              c.highContrast ? QStringLiteral("1") : QStringLiteral("0"))
        << c.label;
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.HueValue")), QStringLiteral("-100")) << c.label;
    // The palette has to be computed again from the restored intensity; putting back only the
    // variable would leave the colours made for 250.
    EXPECT_EQ(DisplayPalettes[0][64 + 9], HighlightColor(DisplayPalettes[0][9])) << c.label;
  }
}

TEST_F(OptionsDialog, OkAppliesTheEditCopyAndTheDrillDisplay)
{
  // Set before the dialog opens, since the handler finds the field by its text: 0.1 is shown as
  // the percentage 10, and the 5 typed over it comes back as 0.05.
  OptionVariables.catchFactor = 0.1;
  OptionVariables.displayMode = 1;
  const cScopedSetting label("Option.XrefLabelFormat", KelvoRc.GetString(QStringLiteral("Option.XrefLabelFormat")));
  cModalDriver driver;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cMenuSet*>(widget);
    ASSERT_NE(dialog, nullptr);
    for (cRealEdit* edit : dialog->findChildren<cRealEdit*>())
      if (edit->text() == QLatin1String("10"))
        edit->setText(QStringLiteral("5"));
    for (cCheckBox* box : dialog->findChildren<cCheckBox*>())
      if (box->text() == QLatin1String("Display drills"))
        box->setChecked(false);
    dialog->GetOkButton()->click();
  });
  w.Type(QStringLiteral("set"));
  EXPECT_DOUBLE_EQ(OptionVariables.catchFactor, 0.05);
  EXPECT_EQ(OptionVariables.displayMode, 0);
  EXPECT_FALSE(w.canvas().IsRealDrills()) << "the window shows no drills";
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.CatchFactor")), QStringLiteral("0.05"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.DisplayMode")), QStringLiteral("0"));
}

TEST_F(OptionsDialog, DrillListInTheGridUnit)
{
  // Zero marks a symbol without a drill size; such symbols get no row in the list.
  std::fill(DrillSymbols.drills, DrillSymbols.drills + DrillSymbolCount, 0);
  DrillSymbols.drills[0] = 128000;  // 0.4 mm
  // 320000 units make 1 mm. Index 11 is listed as symbol 12, as the rows count from 1.
  DrillSymbols.drills[11] = 320000;
  {
    cMenuSet dialog(&w.canvas());
    EXPECT_EQ(dialog.GetDrillList()->headerItem()->text(1), QStringLiteral("mm"));
    EXPECT_EQ(RowTexts(dialog, 0), (QStringList{"1", "12"}));
    EXPECT_EQ(RowTexts(dialog, 1), (QStringList{"0.4", "1"}));
    EXPECT_EQ(dialog.GetDrillList()->currentItem(), nullptr);
    EXPECT_TRUE(Button(dialog, QStringLiteral("&Set"))->isEnabled()) << "a board";
  }
  // The first dialog is gone by now; a new one picks up the changed unit. One mil is 8128 units,
  // so 128000 becomes 15.74803.
  w.drawing()->GetSettings().GetGridSnap().Set(unitMil, unitMil, 50, unitMil, unitMil, 10);
  cMenuSet dialog(&w.canvas());
  EXPECT_EQ(dialog.GetDrillList()->headerItem()->text(1), QStringLiteral("mil"));
  EXPECT_EQ(RowTexts(dialog, 1).first(), QStringLiteral("15.74803"));

  // No row is current when the dialog opens, so the one to delete is selected first.
  dialog.GetDrillList()->setCurrentItem(dialog.GetDrillList()->topLevelItem(0));
  dialog.DrillDelete();
  EXPECT_EQ(dialog.GetDrills()[0], 0);
  EXPECT_EQ(RowTexts(dialog, 0), QStringList{"12"});
  EXPECT_EQ(dialog.GetDrillList()->currentItem(), dialog.GetDrillList()->topLevelItem(0))
    << "the next assigned symbol";
  EXPECT_EQ(DrillSymbols.drills[0], 128000) << "only OK applies the edit copy";
}

TEST_F(OptionsDialog, DrillSymbolDialogChecksTheDiameterAndMovesSymbols)
{
  // Symbols 1 to 16 get 0.1 mm to 1.6 mm in steps of 0.1 mm, which leaves only 17 and 18 free.
  int table[DrillSymbolCount] = {};
  for (int symbol = 0; symbol < 16; ++symbol)
    table[symbol] = 32000 * (symbol + 1);
  // With -1 the dialog assigns a new symbol: it offers just the free ones and hands back the
  // chosen index on OK.
  int index = -1;
  {
    cMenuDrillSymbol dialog(nullptr, QStringLiteral("New"), table, &index, w.drawing());
    QStringList listed;
    for (int i = 0; i < dialog.GetSymbolBox()->count(); ++i)
      listed << dialog.GetSymbolBox()->itemText(i);
    EXPECT_EQ(listed, (QStringList{"17", "18"}));
    cModalDriver driver;
    driver.Queue([&](QWidget*) {
      // Each of these is refused and leaves the dialog open: zero, a size too large, and 0.2 mm,
      // which is 64000 and already belongs to symbol 2.
      for (const char* typed : {"0", "300mm", "0.2mm"}) {
        dialog.GetDiameterEdit()->setText(QString::fromLatin1(typed));
        dialog.GetOkButton()->click();
        ASSERT_TRUE(dialog.isVisible()) << typed;
      }
      // Lies between the 1.5 mm of symbol 15 and the 1.6 mm of symbol 16, so it is no duplicate;
      // 1.55 times 320000 gives 496000.
      dialog.GetDiameterEdit()->setText(QStringLiteral("1.55"));
      dialog.GetOkButton()->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(w.answers.Texts(), (QStringList{"Please specify a valid drill size!",
                                               "Please specify a valid drill size!",
                                               "This drill size is already assigned to symbol '2'."}));
    EXPECT_EQ(index, 16);
    EXPECT_EQ(table[16], 496000) << "in the grid's unit, mm here";
  }
  // Symbol 3 to symbol 5, which is free: the diameter moves.
  table[4] = 0;
  index = 2;
  cMenuDrillSymbol change(nullptr, QStringLiteral("Change"), table, &index, w.drawing());
  EXPECT_EQ(change.GetSymbolBox()->count(), DrillSymbolCount);
  EXPECT_EQ(change.GetSymbolBox()->currentText(), QStringLiteral("3"));
  cModalDriver driver;
  driver.Queue([&](QWidget*) {
    change.GetSymbolBox()->setCurrentText(QStringLiteral("5"));
    // The diameter is left at symbol 3's own 96000, which must not be refused as already assigned.
    change.GetOkButton()->click();
  });
  EXPECT_TRUE(change.Execute());
  EXPECT_EQ(index, 4);
  EXPECT_EQ(table[2], 0);
  EXPECT_EQ(table[4], 96000);
}

TEST_F(OptionsDialog, BoardDrillsFillTheSymbolsUntilTheyRunOut)
{
  oBoard* board = w.drawing()->GetBoard();
  ASSERT_NE(board, nullptr);
  w.drawing()->BeginUndoStep(QStringLiteral("holes"));
  // Twenty different sizes, from 0.1 mm in steps of 0.01 mm: two more than there are symbols.
  for (int n = 0; n < 20; ++n) {
    auto* hole = new oHole(board);
    hole->Set(n * 100000, 0, 32000 + n * 3200);
    w.drawing()->AddObject(hole, board, nullptr);
  }
  w.drawing()->EndUndoStep();
  std::fill(DrillSymbols.drills, DrillSymbols.drills + DrillSymbolCount, 0);
  // The size of hole 5, placed out of order, tells adding from assigning anew.
  DrillSymbols.drills[3] = 32000 + 5 * 3200;
  cMenuSet dialog(&w.canvas());
  w.answers.Answer(mbYes);
  // Hole 5's size is already present, so 19 sizes look for the 17 free symbols. Holes 0 to 2 take
  // indexes 0 to 2, holes 3 and 4 take 4 and 5, and from hole 6 on index and hole number agree up
  // to 17; holes 18 and 19 find none. The first message is the question, the second the warning.
  dialog.DrillAdd();
  ASSERT_EQ(w.answers.Messages().size(), 2) << w.answers.Texts().join("|").toStdString();
  EXPECT_EQ(w.answers.Messages().at(1).text, QStringLiteral("There are not enough drill symbols to display all drill "
                                                            "sizes.\n\nPlease delete some unused drill symbol "
                                                            "assignments."));
  EXPECT_EQ(dialog.GetDrills()[3], 32000 + 5 * 3200) << "added to what was there";
  EXPECT_EQ(dialog.GetDrills()[0], 32000);
  EXPECT_EQ(dialog.GetDrills()[17], 32000 + 17 * 3200) << "the last that found a free symbol";
  w.answers.Clear();
  w.answers.Answer(mbNo);
  dialog.DrillSet();
  EXPECT_EQ(dialog.GetDrills()[3], 32000 + 5 * 3200) << "No changes nothing";
  w.answers.Answer(mbYes);
  dialog.DrillSet();
  // Hole 3's size, 41600, replaces the 48000 that Add had kept at this index.
  EXPECT_EQ(dialog.GetDrills()[3], 32000 + 3 * 3200) << "assigned from the first symbol on";
}

TEST_F(OptionsDialog, AddAndSetNeedABoard)
{
  // A schematic has no board to collect hole sizes from, whereas New takes a typed size and stays
  // available.
  cDocumentManager& manager = cDocumentManager::Instance();
  ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
  cEditorWindow window(wkSchematic);
  window.SetDocument(document);
  ClearCommandQueue(window.GetQueue());
  cMenuSet dialog(window.GetDrawWindow());
  EXPECT_FALSE(Button(dialog, QStringLiteral("&Add"))->isEnabled());
  EXPECT_FALSE(Button(dialog, QStringLiteral("&Set"))->isEnabled());
  EXPECT_TRUE(Button(dialog, QStringLiteral("&New"))->isEnabled());
}

TEST_F(OptionsDialog, Screenshots)
{
  DrillSymbols.drills[16] = 400000;
  cMenuSet dialog(&w.canvas());
  dialog.show();
  QApplication::processEvents();
  auto* tabs = dialog.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  // Has to stop the test on a mismatch, because the loop indexes the four names by tab number.
  ASSERT_EQ(tabs->count(), 4);
  const char* names[] = {"set_colors", "set_drc", "set_drill", "set_misc"};
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    // Lets the newly selected page be laid out and painted before it is captured.
    QApplication::processEvents();
    EXPECT_EQ(SaveScreenshot(&dialog, QString::fromLatin1(names[tab])).size(), dialog.size());
  }
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Colors"));
  EXPECT_EQ(tabs->tabText(3), QStringLiteral("Misc"));
  dialog.reject();
}

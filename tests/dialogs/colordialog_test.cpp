// The colour dialog, the fill dialog and the colour button.
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "qt_print.h"
#include "screenshot.h"

#include <QApplication>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

namespace ColorDialogTest {
// Keeps the program's palettes as they were before the test.
class ColorDialogs : public ::testing::Test {
protected:
  // The dialogs write to these global palettes, so all 3 x 128 entries are copied as one run of
  // 384. The copy also serves the tests as the reference for what was there before.
  void SetUp() override { std::copy(&DisplayPalettes[0][0], &DisplayPalettes[0][0] + 3 * 128, &saved[0][0]); }
  void TearDown() override { std::copy(&saved[0][0], &saved[0][0] + 3 * 128, &DisplayPalettes[0][0]); }

  // Runs the dialog with the action, then presses OK or Cancel.
  bool Run(cColorDialog& dialog, std::function<void()> action, bool ok = true)
  {
    // The step has to be queued before Execute(), which returns only once the dialog has closed.
    // The step runs while the dialog is open, and its button click is what ends it.
    cModalDriver driver;
    driver.Queue([&, action, ok](QWidget*) {
      action();
      if (ok)
        dialog.GetOkButton()->click();
      else
        dialog.GetCancelButton()->click();
    });
    return dialog.Execute();
  }

  QRgb saved[3][128];
};

// Gives the colour as it comes back from whole-number HSV, where rounding can shift a channel
// slightly. A grey has no hue and reports -1, which is raised to 0. Alpha is not part of the HSV
// values and is carried over separately.
QRgb ThroughHsv(QRgb colour)
{
  int h = 0, s = 0, v = 0;
  QColor::fromRgba(colour).getHsv(&h, &s, &v);
  return QColor::fromHsv(std::max(h, 0), s, v, qAlpha(colour)).rgba();
}
}  // namespace ColorDialogTest

using namespace ColorDialogTest;

TEST_F(ColorDialogs, ANewColourChangesTheFocusedEntryAndItsHighlight)
{
  quint8 index = 5;
  cColorDialog dialog(nullptr, &index, 1);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color"));
  int focusedAtOpen = -1;
  EXPECT_TRUE(Run(dialog, [&]() {
    focusedAtOpen = dialog.GetArray()->GetFocused();
    cColorShower* shower = dialog.GetShower();
    shower->GetBox(cColorShower::Red)->setValue(10);
    shower->GetBox(cColorShower::Green)->setValue(20);
    shower->GetBox(cColorShower::Blue)->setValue(30);
  }));
  EXPECT_EQ(focusedAtOpen, 5);
  EXPECT_EQ(index, 5);
  // The alpha box is not touched, so the entry keeps the alpha it had.
  const QRgb expected = qRgba(10, 20, 30, qAlpha(saved[1][5]));
  EXPECT_EQ(DisplayPalettes[1][5], expected);
  // The highlight of an entry sits 64 places further on, so entry 5 has its highlight at 69. It is
  // computed from the new colour made fully opaque.
  EXPECT_EQ(DisplayPalettes[1][69], HighlightColor(expected | 0xFF000000u));
  // Six is only the least number of digits. With an alpha of 0xB4, for example, the text would be
  // 0xB40A141E.
  EXPECT_EQ(KelvoRc.GetString("Palette.1.5"), QString::asprintf("0x%06X", expected));
  EXPECT_EQ(KelvoRc.GetString("Palette.1.69"), QString::asprintf("0x%06X", DisplayPalettes[1][69]));
  // Other entries stay.
  EXPECT_EQ(DisplayPalettes[1][6], saved[1][6]);
}

TEST_F(ColorDialogs, TheIndexFollowsAClickButNotTheKeyboardFocus)
{
  const struct {
    const char* what;
    int focus;   // swatch given the focus
    bool click;  // and clicked
    int index;
  } cases[] = {{"clicked 12", 12, true, 12}, {"focus moved to 13 only", 13, false, 5}};
  for (const auto& c : cases) {
    // The case before was closed with OK and changed the palette, so each case starts again from
    // the saved entries.
    std::copy(&saved[0][0], &saved[0][0] + 3 * 128, &DisplayPalettes[0][0]);
    quint8 index = 5;
    cColorDialog dialog(nullptr, &index, 1);
    EXPECT_TRUE(Run(dialog, [&]() {
      cColorSample* sample = dialog.GetArray()->GetSample(c.focus);
      sample->setFocus();
      if (c.click)
        sample->click();
    })) << c.what;
    EXPECT_EQ(index, c.index) << c.what;
    // The focused entry is written back on OK even without a click, and its colour has passed
    // through the HSV controls. That is why it is compared with the converted colour and not with
    // the saved one.
    EXPECT_EQ(DisplayPalettes[1][c.focus], ThroughHsv(saved[1][c.focus])) << c.what;
  }
}

TEST_F(ColorDialogs, TheBackgroundSwatchHasNoAlphaAndRedMovesThePickers)
{
  quint8 index = 5;
  cColorDialog dialog(nullptr, &index, 1);
  bool alphaEnabled = true;
  QPoint cross, corner;
  int marker = -1;
  EXPECT_FALSE(Run(
      dialog,
      [&]() {
        // The alpha box follows the focused swatch, so its state must be read before the focus
        // moves on to entry 5.
        dialog.GetArray()->GetSample(0)->setFocus();
        alphaEnabled = dialog.GetShower()->GetBox(cColorShower::Alpha)->isEnabled();
        dialog.GetArray()->GetSample(5)->setFocus();
        cColorShower* shower = dialog.GetShower();
        // Pure red has hue 0 with full saturation and full value, which puts the cross in the
        // picker's top left corner and the luminance marker at its upper end.
        shower->GetBox(cColorShower::Red)->setValue(255);
        shower->GetBox(cColorShower::Green)->setValue(0);
        shower->GetBox(cColorShower::Blue)->setValue(0);
        cross = dialog.GetPicker()->GetCrossPoint();
        corner = dialog.GetPicker()->contentsRect().topLeft();
        marker = dialog.GetLuminance()->GetMarkerY();
      },
      false));
  EXPECT_FALSE(alphaEnabled);
  EXPECT_EQ(cross, corner);
  EXPECT_EQ(marker, 4);
  // Cancel changed nothing.
  EXPECT_EQ(index, 5);
  // Compares all three palettes, so a stray change to another entry or to a highlight would show
  // up too.
  EXPECT_TRUE(std::equal(&DisplayPalettes[0][0], &DisplayPalettes[0][0] + 3 * 128, &saved[0][0]));
}

TEST_F(ColorDialogs, TheFillDialogStoresTheClickedStyleAndCloses)
{
  quint8 colour = 4, fill = 1;
  cFillDialog dialog(nullptr, &colour, 1, &fill);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fill"));
  EXPECT_EQ(dialog.findChildren<cColorSample*>().size(), 16);
  cModalDriver driver;
  // The swatches are numbered row by row, four to a row: row 1, column 3 is 1 * 4 + 3 = 7. The
  // click alone accepts the dialog, so no OK follows.
  driver.Queue([&](QWidget*) { dialog.GetSample(1 * 4 + 3)->click(); });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(fill, 7);
  EXPECT_EQ(colour, 4);
  // Without a fill pointer the same dialog offers the 64 colours and writes the clicked one to the
  // colour index.
  cFillDialog colours(nullptr, &colour, 1);
  EXPECT_EQ(colours.windowTitle(), QStringLiteral("Color"));
  EXPECT_EQ(colours.findChildren<cColorSample*>().size(), 64);
  cModalDriver second;
  second.Queue([&](QWidget*) { colours.GetSample(9)->click(); });
  colours.exec();
  EXPECT_EQ(colour, 9);
}

TEST_F(ColorDialogs, AColourButtonRebuildsItsPartnerAndGivesTheIndexBackOnCancel)
{
  quint8 colour = 4, fill = 3;
  cDialog layers(nullptr, "Layers", 0, true);
  // Created first because the colour button takes it as its partner. Both point to the same colour
  // index, so a new colour also changes how the fill button has to look.
  auto* fillButton = new cColorButton(&colour, 1, &fill);
  auto* colourButton = new cColorButton(&colour, 1, nullptr, fillButton);
  layers.GetContentLayout()->addWidget(colourButton);
  layers.GetContentLayout()->addWidget(fillButton);
  int rebuilt = 0;
  QObject::connect(fillButton, &cColorButton::updateIcons, [&]() { ++rebuilt; });
  cModalDriver driver;
  // The three steps run in the order they are queued, each for the dialog open at that moment:
  // this click opens the colour dialog, the second step closes it, and the third is back in the
  // outer one.
  driver.Queue([&](QWidget*) { colourButton->click(); });
  driver.Queue([&](QWidget* colourDialog) {
    auto* dialog = static_cast<cColorDialog*>(colourDialog);
    dialog->GetArray()->GetSample(9)->setFocus();
    dialog->GetArray()->GetSample(9)->click();
    dialog->GetOkButton()->click();
  });
  int rebuiltBeforeCancel = 0;
  driver.Queue([&](QWidget*) {
    EXPECT_EQ(colour, 9);
    // Noted before Cancel is pressed, so that only the rebuild caused by the new colour is
    // counted.
    rebuiltBeforeCancel = rebuilt;
    layers.GetCancelButton()->click();
  });
  EXPECT_FALSE(layers.Execute());
  EXPECT_EQ(rebuiltBeforeCancel, 1);
  // OK in the colour dialog had already stored 9; cancelling the outer dialog is what brings back
  // 4.
  EXPECT_EQ(colour, 4);
  EXPECT_EQ(fill, 3);
}

TEST_F(ColorDialogs, Screenshot)
{
  quint8 index = 5;
  cColorDialog dialog(nullptr, &index, 1);
  dialog.show();
  // Lets the pending layout and paint events run, so that the swatches are in place before the
  // picture is taken.
  QApplication::processEvents();
  const QImage image = SaveScreenshot(&dialog, "color_dialog");
  EXPECT_EQ(image.size(), dialog.size());
  cColorSample* sample = dialog.GetArray()->GetSample(5);
  const QColor centre = image.pixelColor(sample->mapTo(&dialog, sample->rect().center()));
  const QColor entry = QColor::fromRgba(DisplayPalettes[1][5]);
  // rgb() reports full alpha on both sides, so only red, green and blue are compared.
  EXPECT_EQ(centre.rgb(), entry.rgb());
}

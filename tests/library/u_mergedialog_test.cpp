// The dialog that pairs the pads, pins or gates of a library object with those of its
// new version.
#include "library/u_mergedialog.h"

#include "controls/iconset.h"
#include "editor/objectviewer.h"
#include "model/o_drawin.h"
#include "settings.h"
#include "library/lbrupdate.h"
#include "texttools.h"

#include "../model/library_objects.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "process_runner.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <initializer_list>

namespace u_mergedialog_test {

using namespace LibraryObjects;
using tMap = QHash<QString, QString>;

// Positions use the unit in which 1000000 is one millimetre, so a pad at x -950000 lies 0.95 mm
// left of the origin.
struct tPadAt {
  const char* name;
  int32_t x;
  int32_t y;
};

// Unlike Row, which keeps its pads at y = 0, this takes a position for each pad, so that the
// screenshot test can build footprints with two rows.
oPackage* Footprint(oLibrary& library, const char* name, std::initializer_list<tPadAt> pads)
{
  oPackage* package = AddPackage(library, QLatin1String(name));
  for (const tPadAt& pad : pads)
    AddPad(*package, QLatin1String(pad.name), pad.x, pad.y);
  // An outline, so that the preview has something besides the pads.
  AddWire(*package, -1000000, -1000000, 1000000, -1000000, 21);
  return package;
}

// Pads in a row, 1 mm apart from x0 on.
oPackage* Row(oLibrary& library, const QString& name, const QStringList& pads, int32_t x0 = 0)
{
  oPackage* package = AddPackage(library, name);
  int32_t x = x0;
  for (const QString& pad : pads) {
    AddPad(*package, pad, x, 0);
    x += 1000000;
  }
  // After the loop x is one step beyond the last pad. Three pads from 0 leave it at 3000000, so
  // this line runs from -500000 to 3000000 and passes below the pads at y = -800000.
  AddWire(*package, x0 - 500000, -800000, x, -800000, 21);
  return package;
}

// The rows as "current>new", "*" after a bold current name, hidden rows left out.
QStringList Rows(const cMergeDialog& dialog)
{
  QStringList rows;
  const QTableWidget* table = dialog.GetTable();
  // The loop counts table rows, hidden ones included, because the list of combos is indexed the
  // same way. Counting just the visible rows would pair a name with the combo of another row once
  // HideItems was used.
  for (int row = 0; row < table->rowCount(); ++row) {
    if (table->isRowHidden(row))
      continue;
    const QTableWidgetItem* cell = table->item(row, 0);
    // Examples of the result: "1>1" for a mapped pad, "4*>NC" for a current pad without a partner,
    // and "NC*>NC" for a row added because the new object has more pads.
    rows << cell->text() + (cell->font().bold() ? QStringLiteral("*") : QString()) + QLatin1Char('>') +
                dialog.GetCombos()[row]->currentText();
  }
  return rows;
}

// The dialog is mostly examined without being shown, where isVisible() would be false for all its
// children. isVisibleTo() tells instead whether the area would appear together with the dialog. An
// empty result therefore means a hidden status area, whatever text its label still holds.
QString Status(const cMergeDialog& dialog)
{
  return dialog.GetStatusArea()->isVisibleTo(const_cast<cMergeDialog*>(&dialog)) ? dialog.GetStatusText()->text()
                                                                                 : QString();
}

// The text has to match exactly. Without a match the result is null, so the test of the button
// texts asserts both buttons before it reads their tooltips.
QPushButton* Button(const cMergeDialog& dialog, const char* text)
{
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == QLatin1String(text))
      return button;
  return nullptr;
}

// Setting the index from code emits currentIndexChanged just as a user's choice does, which lets
// the dialog adjust the other rows. The row is the table index, so a hidden row can be chosen too.
// findText gives -1 for an entry that isn't in the list, and the combo would then end up with no
// selection.
void Choose(cMergeDialog& dialog, int row, const QString& entry)
{
  QComboBox* combo = dialog.GetCombos()[row];
  combo->setCurrentIndex(combo->findText(entry));
}

// This text wins when pads are left over on both sides: with 4 and 5 unmapped on the current side
// and A and B on the new one, the dialog shows this one and not CurrentPadsLost.
const QString NewPadsLeft = QStringLiteral("There are pads of the new Footprint not mapped on the current device");
const QString CurrentPadsLost =
    QStringLiteral("There are pads of the current Footprint that cannot be mapped to the new device and will be lost");

} // namespace u_mergedialog_test

using namespace u_mergedialog_test;

// The dialog opens no window when both mappings agree, or when automatic answers are allowed and
// one of the mappings is complete. The cases differ in which mapping is complete and in whether
// the automatic answer is on.
TEST(MergeDialog, ClearCandidatesAnswerWithoutAWindow)
{
  oLibrary library;
  oPackage* current = Row(library, QStringLiteral("OLD"), {"1", "2", "3"});
  // Starting at 5 mm, these pads share no place with the current ones at 0, 1 and 2 mm, so only
  // the names match. The next package is the reverse: the same places under other names.
  oPackage* moved = Row(library, QStringLiteral("MOVED"), {"1", "2", "3"}, 5000000);
  oPackage* renamed = Row(library, QStringLiteral("RENAMED"), {"A", "B", "C"});
  // A package mapped onto itself gives a complete mapping. It serves at the end as the coordinates
  // beside an empty name mapping, to show that the empty one decides and the result stays empty.
  const tMap identity = current->MapContactNames(current, true);
  struct tCase {
    const char* name;
    oPackage* incoming;
    bool autoResolve;
    bool window;
    QStringList rows;  // as the window starts, or the result "key>value" without one
  } const cases[] = {
      {"the same names and places", current, false, false, {"1>1", "2>2", "3>3"}},
      {"names alone, no automatic answer", moved, false, true, {"1>1", "2>2", "3>3"}},
      {"names alone, automatic", moved, true, false, {"1>1", "2>2", "3>3"}},
      {"places alone, automatic", renamed, true, false, {"1>A", "2>B", "3>C"}},
      {"places alone, no automatic answer: rows by places", renamed, false, true, {"1>A", "2>B", "3>C"}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The second argument of MapContactNames selects the key: true pairs the pads by name, false
    // by position. The dialog is handed the addresses of both maps, so they are declared before it
    // and outlive it.
    const tMap names = current->MapContactNames(test.incoming, true);
    const tMap coordinates = current->MapContactNames(test.incoming, false);
    cMergeDialog dialog(current, test.incoming, &names, &coordinates, test.incoming->GetName(), test.autoResolve);
    EXPECT_EQ(dialog.AnswersAtOnce(), !test.window);
    if (test.window) {
      // The rows can be read without Execute, since the constructor has already filled the table
      // and preselected the combos.
      EXPECT_EQ(Rows(dialog), test.rows);
      continue;
    }
    // Nothing is queued on the driver. Its count of 0 after Execute shows that the answer came
    // without a modal window.
    cModalDriver driver;
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(driver.Handled(), 0);
    QStringList result;
    // A QHash has no defined key order, so the keys are sorted before the result is compared with
    // a list.
    for (const QString& key : SortNaturally(dialog.GetMapping()->keys()))
      result << key + QLatin1Char('>') + dialog.GetMapping()->value(key);
    EXPECT_EQ(result, test.rows);
  }
  const tMap empty;
  cMergeDialog none(current, renamed, &empty, &identity, QStringLiteral("RENAMED"), false);
  EXPECT_TRUE(none.Execute()) << "an empty name mapping needs nothing";
  EXPECT_TRUE(none.GetMapping()->isEmpty());
}

TEST(MergeDialog, TheTableFollowsTheChoices)
{
  oLibrary library;
  struct tCase {
    const char* name;
    // The table has as many rows as the longer of the two lists. With 3 current and 5 new pads,
    // two rows named NC are added; with 5 current and 3 new pads, rows 4 and 5 have a name but
    // start on NC.
    QStringList currentPads;
    QStringList newPads;
    // The current pads reach 4 mm at most, so a start of 7000000 leaves no common place and the
    // rows begin with the mapping by name.
    int32_t newX0;  // where the new row of pads starts: 0 is on the current pads
    std::function<void(cMergeDialog&)> act;
    // In the case of the taken pad, row 1 picks new pad 1, which row 0 held. Row 0 falls back to
    // NC and turns bold, and new pad 2 now belongs to no row, which brings up the status text. In
    // the natural order case P2 comes before P10, where a plain text order would reverse them.
    QStringList rows;
    QString status;
  } const cases[] = {
      {"3 to 5 pads", {"1", "2", "3"}, {"1", "2", "3", "4", "5"}, 7000000, nullptr,
       {"1>1", "2>2", "3>3", "NC*>NC", "NC*>NC"}, NewPadsLeft},
      {"5 to 3 pads, all three chosen", {"1", "2", "3", "4", "5"}, {"1", "2", "3"}, 7000000, nullptr,
       {"1>1", "2>2", "3>3", "4*>NC", "5*>NC"}, CurrentPadsLost},
      {"a taken pad turns the other row to NC", {"1", "2", "3"}, {"1", "2", "3"}, 7000000,
       [](cMergeDialog& d) { Choose(d, 1, QStringLiteral("1")); }, {"1*>NC", "2>1", "3>3"}, NewPadsLeft},
      {"NC may stand in many rows", {"1", "2", "3"}, {"1", "2", "3"}, 7000000,
       [](cMergeDialog& d) {
         // NC is exempt from the rule that a new pad stands in one row only: the second choice of
         // NC doesn't push the first one out. New pads 1 and 3 are then free, hence the status
         // text.
         Choose(d, 0, QStringLiteral("NC"));
         Choose(d, 2, QStringLiteral("NC"));
       },
       {"1*>NC", "2>2", "3*>NC"}, NewPadsLeft},
      {"the Coordinates button takes the places", {"1", "2", "3"}, {"3", "2", "1"}, 0,
       [](cMergeDialog& d) { Button(d, "Coordinates")->click(); }, {"1>3", "2>2", "3>1"}, QString()},
      {"two hidden rows silence two new pads left over", {"1", "2", "3", "4", "5"}, {"1", "2", "3", "A", "B"}, 7000000,
       [](cMergeDialog& d) { d.HideItems({QStringLiteral("4"), QStringLiteral("5")}); }, {"1>1", "2>2", "3>3"},
       QString()},
      {"without hiding them the new pads are reported", {"1", "2", "3", "4", "5"}, {"1", "2", "3", "A", "B"}, 7000000,
       nullptr,
       {"1>1", "2>2", "3>3", "4*>NC", "5*>NC"}, NewPadsLeft},
      {"natural order", {"P10", "P2", "P1", "P01"}, {"P2", "P10", "P1", "P01"}, 7000000, nullptr,
       {"P1>P1", "P01>P01", "P2>P2", "P10>P10"}, QString()},
  };
  // The cases share one library, so the counter gives their packages distinct names: C1 and N1, C2
  // and N2 and so on.
  int n = 0;
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    ++n;
    oPackage* current = Row(library, QStringLiteral("C%1").arg(n), test.currentPads);
    oPackage* incoming = Row(library, QStringLiteral("N%1").arg(n), test.newPads, test.newX0);
    const tMap names = current->MapContactNames(incoming, true);
    const tMap coordinates = current->MapContactNames(incoming, false);
    cMergeDialog dialog(current, incoming, &names, &coordinates, incoming->GetName(), false);
    // Even the case with a complete name mapping needs the window here, because the coordinates
    // give a different mapping and autoResolve is off. An answer at once would make the table
    // below pointless.
    ASSERT_FALSE(dialog.AnswersAtOnce());
    if (test.act)
      test.act(dialog);
    EXPECT_EQ(Rows(dialog), test.rows);
    EXPECT_EQ(Status(dialog), test.status);
  }
}

TEST(MergeDialog, TheCombosShareOneListWithNcLast)
{
  oLibrary library;
  oPackage* current = Row(library, QStringLiteral("OLD"), {"1", "2"});
  // The pads are given out of order to show that the list is sorted, and they share no name with
  // the current ones. Three new pads against two current ones also make a third row.
  oPackage* incoming = Row(library, QStringLiteral("NEW"), {"B10", "B2", "A"}, 3000000);
  const tMap names = current->MapContactNames(incoming, true);
  const tMap coordinates = current->MapContactNames(incoming, false);
  cMergeDialog dialog(current, incoming, &names, &coordinates, QStringLiteral("NEW"), false);
  ASSERT_EQ(dialog.GetCombos().size(), 3);
  QComboBox* first = dialog.GetCombos()[0];
  QStringList entries;
  // NC is marked by its item data and not just by its text. The "!" brings that flag into the
  // compared strings, so the test fails if NC lacks it or if a pad carries it.
  for (int i = 0; i < first->count(); ++i)
    entries << first->itemText(i) + (first->itemData(i).toBool() ? QStringLiteral("!") : QString());
  EXPECT_EQ(entries, (QStringList{"A", "B2", "B10", "NC!"}));
  for (const QComboBox* combo : dialog.GetCombos()) {
    // One shared model means that the entries exist once, however many rows the table has. The
    // combos differ only in their current index.
    EXPECT_EQ(combo->model(), first->model());
    // This property sets Qt's style hint for combo popups to 0, so the entries drop down as a
    // scrolling list that keeps to maxVisibleItems and not as a menu.
    EXPECT_EQ(combo->styleSheet(), QStringLiteral("combobox-popup:0;"));
    EXPECT_FALSE(combo->isEditable());
  }
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Map Pads of Footprint"));
  ASSERT_TRUE(Button(dialog, "Name"));
  ASSERT_TRUE(Button(dialog, "Coordinates"));
  EXPECT_EQ(Button(dialog, "Name")->toolTip(),
            QStringLiteral("Connects pads with the same name between the current and new Footprint"));
  EXPECT_EQ(Button(dialog, "Coordinates")->toolTip(),
            QStringLiteral("Connects pads with the same coordinates between the current and new Footprint"));
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    labels << label->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("A different version of footprint NEW is already present in this file. "
                                             "Please select the pad mapping in order to update current footprint or "
                                             "cancel to rollback.")));
  EXPECT_TRUE(labels.contains(QStringLiteral("Auto connect pad by:")));
  // The space at the end stays because these packages have no URN. With one, the version follows
  // it, as in "SOT23  (Version 3 + Edits)" in the screenshot test.
  EXPECT_TRUE(labels.contains(QStringLiteral("Current - OLD ")));
  EXPECT_TRUE(labels.contains(QStringLiteral("New - NEW ")));
  dialog.SetInfoText(QStringLiteral("Another line"));
  // The list holds copies of the label texts, so it has to be collected anew after SetInfoText.
  labels.clear();
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    labels << label->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("Another line")));
}

TEST(MergeDialog, KindsOfObjects)
{
  oLibrary library;
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  AddPin(*symbol, QStringLiteral("A"), 0, 0);
  oSymbol* newSymbol = AddSymbol(library, QStringLiteral("S2"));
  AddPin(*newSymbol, QStringLiteral("B"), 0, 0);
  // Two symbols make a device with the gates G1 and G2, while the new device has G1 alone. The
  // second gate therefore has nothing to map to.
  oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), {symbol, symbol}, {});
  oDeviceSet* newSet = AddDeviceSet(library, QStringLiteral("D2"), {newSymbol}, {});
  // A null string as the value stands for a name without a partner. These maps are written by
  // hand, as MapContactNames is used in this file for packages only.
  const tMap pins{{QStringLiteral("A"), QString()}};
  const tMap gates{{QStringLiteral("G1"), QStringLiteral("G1")}, {QStringLiteral("G2"), QString()}};
  struct tCase {
    oLibraryAsset* current;
    oLibraryAsset* incoming;
    const tMap* names;
    QString title;
    QStringList rows;
    // For the symbol, pin A and the new pin B are both left over, and the text about the new side
    // wins. For the device the one new gate is taken, so the text about the lost gate appears.
    QString status;
  } const cases[] = {
      {symbol, newSymbol, &pins, "Map Pins of Symbol", {"A*>NC"},
       "There are pins of the new Symbol not mapped on the current device"},
      {set, newSet, &gates, "Map Gates of Device", {"G1>G1", "G2*>NC"},
       "There are gates of the current DeviceSet that cannot be mapped to the new device and will be lost"},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.title.toStdString());
    const tMap none;
    cMergeDialog dialog(test.current, test.incoming, test.names, &none, test.incoming->GetName(), false);
    EXPECT_EQ(dialog.windowTitle(), test.title);
    EXPECT_EQ(Rows(dialog), test.rows);
    EXPECT_EQ(Status(dialog), test.status);
  }
}

TEST(MergeDialog, OkWithNcRowsAsksFirst)
{
  oLibrary library;
  oPackage* current = Row(library, QStringLiteral("OLD"), {"1", "2", "3"});
  oPackage* incoming = Row(library, QStringLiteral("NEW"), {"1", "2", "3"}, 9000000);
  const tMap names = current->MapContactNames(incoming, true);
  const tMap coordinates = current->MapContactNames(incoming, false);
  cMergeDialog dialog(current, incoming, &names, &coordinates, QStringLiteral("NEW"), false);
  // Hiding pad 3 first and then setting its row to NC leaves no visible row without a partner. The
  // question on Ok must come all the same, as it covers hidden rows.
  dialog.HideItems({QStringLiteral("3")});
  Choose(dialog, 2, QStringLiteral("NC"));
  cModalDriver driver;
  cMessageAnswers answers;
  QStringList asked;
  bool openAfterCancel = false;
  // Execute blocks until the dialog closes, so the steps inside it are queued beforehand and run
  // while it is open.
  driver.Queue([&](QWidget* widget) {
    auto* shown = static_cast<cMergeDialog*>(widget);
    // The answer has to be set before Ok, which asks its question before it returns. Cancel keeps
    // the dialog open; the second press, answered with OK, closes it as accepted.
    answers.Answer(mbCancel);
    shown->Ok();
    // Copied after the first press, because the second press adds the same question again and the
    // total becomes 2.
    asked = answers.Texts();
    openAfterCancel = shown->isVisible();
    answers.Answer(mbOk);
    shown->Ok();
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(asked, QStringList{"Not all pads could be mapped. Proceed anyway?"}) << "a hidden row counts too";
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(answers.Texts().size(), 2);
  const tMap expected{{"1", "1"}, {"2", "2"}, {"3", QString()}};
  EXPECT_EQ(*dialog.GetMapping(), expected);
  // QString compares null and empty as equal, so the comparison above can't tell them apart. That
  // comparison already proves that key 3 is present, so this null is its stored value and not the
  // default for a missing key.
  EXPECT_TRUE(dialog.GetMapping()->value(QStringLiteral("3")).isNull());
}

TEST(MergeDialog, CancelGivesNoMapping)
{
  oLibrary library;
  oPackage* current = Row(library, QStringLiteral("OLD"), {"1", "2"});
  // The same places with swapped names: by name the result is 1>1 and 2>2, by coordinates 1>2 and
  // 2>1. Both are complete but they disagree, so the default options have to ask.
  oPackage* incoming = Row(library, QStringLiteral("NEW"), {"2", "1"});
  const tMap names = current->MapContactNames(incoming, true);
  const tMap coordinates = current->MapContactNames(incoming, false);
  // The counter appears in the title only with a count above 0: 2 of 5 is added, while index 3
  // with count 0 leaves the plain title.
  struct tCase {
    uint32_t index;
    uint32_t count;
    const char* title;
  } const cases[] = {
      {2, 5, "Map Pads of Footprint (2 of 5)"},
      {3, 0, "Map Pads of Footprint"},
  };
  for (const tCase& test : cases) {
    tUpdateOptions options;
    options.index = test.index;
    options.count = test.count;
    cModalDriver driver;
    QString title;
    driver.Queue([&title](QWidget* widget) {
      title = widget->windowTitle();
      static_cast<cDialog*>(widget)->reject();
    });
    EXPECT_EQ(RunMergeDialog(options, current, incoming, names, coordinates, {}), nullptr);
    EXPECT_EQ(title, QLatin1String(test.title));
  }
  // Mode 0 takes the one complete candidate by itself.
  tUpdateOptions automatic;
  automatic.mode = 0;
  // Pad 2 has no partner here, which makes the coordinates incomplete and leaves the names as the
  // single complete candidate.
  const tMap partial{{"1", "2"}, {"2", QString()}};
  cModalDriver driver;
  // The caller owns the returned map and has to delete it. A cancelled dialog returns null, as
  // checked above.
  const std::unique_ptr<QHash<QString, QString>> chosen(
      RunMergeDialog(automatic, current, incoming, names, partial, {}));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, names);
  EXPECT_EQ(driver.Handled(), 0);
}

TEST(MergeDialog, ScreenshotOfThreeToFivePads)
{
  // The icons have to be loaded before the dialog is built, as the warning icon is counted at the
  // end of this test.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  // The previews draw with the layers of the library's drawing.
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("lbr"), emLibrary);
  oLibrary& library = *drawing.GetLibrary();
  oPackage* current = Footprint(library, "SOT23", {{"1", -950000, -1100000}, {"2", 950000, -1100000}, {"3", 0, 1100000}});
  oPackage* incoming = Footprint(library, "SOT23-5", {{"1", -950000, -1300000}, {"2", 0, -1300000},
                                                      {"3", 950000, -1300000}, {"4", 950000, 1300000},
                                                      {"5", -950000, 1300000}});
  // The number after the last slash of the URN is the version that the preview's caption shows,
  // and the local modification adds "+ Edits". The full URN appears as the tooltip.
  current->SetUrn(QStringLiteral("urn:velm.kelvo:footprint:12/3"));
  current->SetLocallyModified(true);
  incoming->SetUrn(QStringLiteral("urn:velm.kelvo:footprint:12/4"));
  const tMap names = current->MapContactNames(incoming, true);
  const tMap coordinates = current->MapContactNames(incoming, false);
  cMergeDialog dialog(current, incoming, &names, &coordinates, incoming->GetName(), false);
  dialog.resize(900, 420);
  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("merge-dialog-3-to-5-pads"));
  EXPECT_GE(picture.width(), 900);
  EXPECT_GE(picture.height(), 420);
  const QList<cObjectViewer*> viewers = dialog.GetPreviews()->findChildren<cObjectViewer*>();
  ASSERT_EQ(viewers.size(), 2);
  for (cObjectViewer* viewer : viewers) {
    const QImage preview = viewer->grab().toImage();
    // These are assertions because the crop below takes 8 pixels off each side and needs a picture
    // that is clearly larger than its frame.
    ASSERT_GT(preview.width(), 50);
    ASSERT_GT(preview.height(), 50);
    // Inside the frame.
    EXPECT_GT(CountInk(preview.copy(preview.rect().adjusted(8, 8, -8, -8))), 200) << "the preview draws its footprint";
    EXPECT_FALSE(viewer->GetLayers().Contains(29));
    EXPECT_FALSE(viewer->GetLayers().Contains(44));
    EXPECT_TRUE(viewer->GetLayers().Contains(1));
    EXPECT_TRUE(viewer->GetLayers().Contains(96));
  }
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    labels << label->text() + QLatin1Char('|') + label->toolTip();
  EXPECT_TRUE(labels.contains(QStringLiteral("Current - SOT23  (Version 3 + Edits)|urn:velm.kelvo:footprint:12/3")))
      << labels.join(';').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("New - SOT23-5  (Version 4)|urn:velm.kelvo:footprint:12/4")));
  EXPECT_EQ(Status(dialog), NewPadsLeft);
  int icons = 0;
  // A label that shows text has a null pixmap and adds nothing, so the sum counts just the labels
  // with an icon of the right size.
  for (const QLabel* label : dialog.GetStatusArea()->findChildren<QLabel*>())
    icons += !label->pixmap(Qt::ReturnByValue).isNull() && label->pixmap(Qt::ReturnByValue).size() == QSize(20, 20);
  EXPECT_EQ(icons, 1) << "the warning icon at 20 x 20";
}

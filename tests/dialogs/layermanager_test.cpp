// The layer table, presets and selection of the CAM job editor's layer manager.
#include "dialog_driver.h"
#include "dialogs/layermanager.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "model/o_drawin.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace LayerManagerTest {
// The layer numbers as text in the order of the rows, so comparisons also check the order.
QStringList Numbers(const QVector<Layers::Layers_Ui::LayerInfo>& rows)
{
  QStringList numbers;
  for (const auto& row : rows)
    numbers << row.number;
  return numbers;
}
}  // namespace LayerManagerTest

using namespace LayerManagerTest;

TEST(LayerManager, TheDefaultTableTakesTheBoardsLayers)
{
  Layers::LayerManager manager;
  const auto& table = manager.GetLayerTable();
  EXPECT_EQ(table.size(), 51u);
  EXPECT_EQ(table.count(50), 0u);
  EXPECT_EQ(table.at(29).fill, 3);
  EXPECT_EQ(table.at(16).flags, 0x1F);
  oDrawing board;
  // The last two arguments are the fill and the colour, in that order: the table is expected to
  // show fill 9 and colour 12 for layer 21.
  board.AddDefaultLayer(21, "tSilk", true, 9, 12);
  board.AddDefaultLayer(50, "Fifty", true, 2, 5);
  board.AddDefaultLayer(60, "Sixty", true, 1, 6);
  manager.SetDrawing(&board);
  const LayerDefinition& place = manager.GetLayerTable().at(21);
  EXPECT_EQ(place.name, QStringLiteral("tSilk"));
  EXPECT_EQ(place.colour, 12);
  EXPECT_EQ(place.fill, 9);
  EXPECT_EQ(place.partner, 22);
  EXPECT_EQ(place.flags, 0x0F);
  // Layer 50 was not in the default table checked above; taking over the drawing adds it.
  EXPECT_EQ(manager.GetLayerTable().at(50).name, QStringLiteral("Fifty"));
  EXPECT_EQ(manager.GetLayerTable().at(60).flags, 0x0F);
  EXPECT_EQ(manager.GetLayerTable().at(60).partner, 0);
  // Layers the drawing does not define keep their entries.
  EXPECT_EQ(manager.GetLayerTable().at(1).name, QStringLiteral("Top"));
  // Without a drawing the table keeps what it took from the last one and doesn't return to the
  // defaults.
  manager.SetDrawing(nullptr);
  EXPECT_EQ(manager.GetLayerTable().at(21).name, QStringLiteral("tSilk"));
}

TEST(LayerManager, PresetsEndAtTheFirstEmptyKeyAndLaterNamesWin)
{
  // The three texts stand for the numbered settings keys, null for a key without a value. A name
  // without layers, "Empty;", is skipped but doesn't end the list as an empty text does. Layer
  // numbers may be parted by spaces or commas.
  const struct {
    const char* what;
    const char* first;
    const char* second;
    const char* third;
    QStringList names;
    QStringList top;
  } cases[] = {
      {"one preset", "Top;1 16", nullptr, nullptr, {"Top"}, {"1", "16"}},
      {"an empty first key ends the list", "", "Top;1", nullptr, {}, {}},
      {"a preset without layers is not listed", "Empty;", "Top;1,16", nullptr, {"Top"}, {"1", "16"}},
      {"the later one of a name wins", "Top;1", "Bottom;16 22 26", "Top;1 17", {"Bottom", "Top"}, {"1", "17"}},
      {"no separator: the digits of the whole text", "Layer 3", nullptr, nullptr, {"Layer 3"}, {}},
  };
  for (const auto& c : cases) {
    // The settings are in place before the manager is built and given its drawing, so that it
    // finds these presets. The scopes end with each pass, before the next case sets its own.
    cScopedSetting first("Brd.CommandPopup.Display.1", c.first);
    cScopedSetting second("Brd.CommandPopup.Display.2", c.second);
    cScopedSetting third("Brd.CommandPopup.Display.3", c.third);
    Layers::LayerManager manager;
    manager.SetDrawing(nullptr);
    EXPECT_EQ(manager.GetPresetNames(), c.names) << c.what;
    const auto top = manager.GetPresets().find("Top");
    // A missing "Top" compares as an empty list, which is what the cases without that preset
    // expect.
    EXPECT_EQ(top == manager.GetPresets().end() ? QStringList() : top->second, c.top) << c.what;
  }
}

TEST(LayerManager, PresetsSelectionsAndRows)
{
  cScopedSetting preset("Brd.CommandPopup.Display.1", "Top;1 16");
  cScopedSetting end("Brd.CommandPopup.Display.2", nullptr);
  Layers::LayerManager manager;
  manager.SetDrawing(nullptr);
  int told = 0;
  QObject::connect(&manager, &Layers::LayerManager::LayersSelected, [&]() { ++told; });
  // Layers the preset lacks come first, then those of the preset: 17, then 1 and 16. Layer 1 is in
  // both and appears once.
  manager.SelectPresetLayers("Top", {1, 17});
  EXPECT_EQ(Numbers(manager.GetSelection()), QStringList({"17", "1", "16"}));
  EXPECT_EQ(manager.GetSelectedNumbers(), std::vector<unsigned>({17, 1, 16}));
  EXPECT_EQ(told, 1);
  // An unknown preset is no error: the extra layers alone are selected, and the signal is still
  // sent.
  manager.SelectPresetLayers("None", {2});
  EXPECT_EQ(Numbers(manager.GetSelection()), QStringList({"2"}));
  // Keeps the given order and drops 50 and 300, which are not in the table. It sends no signal, so
  // the count stays at 2.
  manager.SetSelection({16, 50, 300, 1});
  EXPECT_EQ(Numbers(manager.GetSelection()), QStringList({"16", "1"}));
  EXPECT_EQ(told, 2);
  // 257 would become 1 if the number were cut to eight bits; the empty name shows that it isn't
  // taken for layer 1. An unknown layer still gets a row and an icon, blank in the background
  // colour.
  for (unsigned number : {77u, 300u, 256u + 1u}) {
    const auto row = manager.MakeLayerInfo(number);
    EXPECT_EQ(row.number, QString::number(number));
    EXPECT_TRUE(row.name.isEmpty()) << number;
    const QImage icon = row.icon.toImage();
    EXPECT_EQ(icon.pixelColor(8, 8), PaletteColor(1, 0, false)) << number;
  }
  EXPECT_EQ(manager.MakeLayerInfo(1).name, QStringLiteral("Top"));
}

TEST(LayerManager, IconsShowTheFillPatternInTheLayerColour)
{
  Layers::LayerManager manager;
  // tStop: fill 3, colour 7.
  const QImage icon = manager.MakeLayerInfo(29).icon.toImage();
  ASSERT_EQ(icon.size(), QSize(16, 16));
  // The icon is drawn opaque, so the alpha of the palette colour is set to full before comparing.
  QColor layer = PaletteColor(1, 7, false);
  layer.setAlpha(255);
  // Two neighbouring pixels, one set by the fill pattern and one left as background, show that the
  // pattern is drawn and not a solid square.
  EXPECT_EQ(icon.pixelColor(6, 1), layer);
  EXPECT_EQ(icon.pixelColor(5, 1), PaletteColor(1, 0, false));
}

TEST(LayerManager, TheChooserStartsWithTheSelectionAndTellsTheOutcome)
{
  Layers::LayerManager manager;
  manager.SetSelection({1, 16});
  int selected = 0, cancelled = 0;
  QObject::connect(&manager, &Layers::LayerManager::LayersSelected, [&]() { ++selected; });
  QObject::connect(&manager, &Layers::LayerManager::SelectionCanceled, [&]() { ++cancelled; });
  QStringList preselected;
  {
    cModalDriver driver;
    // Queued first, because OpenLayerDialog blocks until the dialog closes. SelectLayer adds 21 to
    // the rows already selected, as the result 1, 16, 21 shows.
    driver.Queue([&](QWidget* dialog) {
      auto* chooser = static_cast<EditLayersDialog*>(dialog);
      for (QTreeWidgetItem* item : chooser->GetTree()->selectedItems())
        preselected << item->text(0);
      EXPECT_EQ(chooser->GetTree()->topLevelItemCount(), 51);
      chooser->SelectLayer("21");
      ClickButton(chooser, QStringLiteral("OK"));
    });
    EXPECT_EQ(manager.OpenLayerDialog(), QDialog::Accepted);
  }
  // Sorted because selectedItems() promises no particular order.
  preselected.sort();
  EXPECT_EQ(preselected, QStringList({"1", "16"}));
  EXPECT_EQ(Numbers(manager.GetSelection()), QStringList({"1", "16", "21"}));
  EXPECT_EQ(selected, 1);
  {
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      // Clears the selection in the dialog and then cancels: the manager must keep its three
      // layers and send the other signal.
      static_cast<EditLayersDialog*>(dialog)->GetTree()->clearSelection();
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(manager.OpenLayerDialog(), QDialog::Rejected);
  }
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(Numbers(manager.GetSelection()), QStringList({"1", "16", "21"}));
  // The closed dialogs are deleted later, through posted events; once these are delivered, the
  // manager must hold neither a pointer to a chooser nor a child left over.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(manager.GetChooser(), nullptr);
  EXPECT_TRUE(manager.findChildren<EditLayersDialog*>().isEmpty());
}

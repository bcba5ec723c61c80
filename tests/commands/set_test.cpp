/*
 * Types SET command lines into editor windows and checks the messages, the program-wide options,
 * the drawing's settings, the stored settings keys and the undo steps that result. A fixture opens
 * a fresh board window for each test, and a state object puts the shared globals back afterwards.
 * Tests mostly run one line, then compare both the returned messages and the changed state, so a
 * refused line must also prove that it left the old value alone. Within a test the lines build on
 * each other, so their order matters. Lengths are checked in internal units, 320000 to the
 * millimetre, while the length settings checked here are stored in tenths of a micrometre, 32
 * units each.
 */
#include "command_window.h"
#include "commands/d_set.h"
#include "commands/scriptreader.h"
#include "Document/DocumentSelection.h"
#include "dialogs/filedialog.h"
#include "output/drillsymbols.h"
#include "file_contents.h"
#include "filelocation.h"
#include "editor/palettes.h"
#include "geometry/gridsnap.h"
#include "kelvorc.h"
#include "model/objecttypes.h"
#include "model/o_schema.h"
#include "scoped_setting.h"
#include "settings.h"
#include "u_ctrl/commandline.h"
#include "UI/ControlPanel/u_panel.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace CommandTest;

namespace SetTest {

// The program-wide state that SET changes, put back after each test.
class tProgramState
{
public:
  // Copies the globals by value before a test can touch them. The palettes are a plain array and
  // need the memcpy in the body.
  tProgramState() : options(OptionVariables), drills(DrillSymbols), confirm(GetConfirmMode())
  {
    // The size comes from the member array, so its 3 by 128 shape has to match DisplayPalettes; a
    // different shape there would copy too little or read past its end.
    std::memcpy(palettes, DisplayPalettes, sizeof palettes);
  }
  ~tProgramState()
  {
    OptionVariables = options;
    DrillSymbols = drills;
    SetConfirmMode(confirm);
    std::memcpy(DisplayPalettes, palettes, sizeof palettes);
    // The grid snap reads its own copy of the snap length, so restoring OptionVariables alone
    // would leave a test's value in force there.
    SnapLengthOption = options.snapLength;
  }
  tProgramState(const tProgramState&) = delete;
  tProgramState& operator=(const tProgramState&) = delete;

private:
  cOptionVariables options;
  cDrillSymbolTable drills;
  int confirm;
  QRgb palettes[3][128];
};

// Googletest builds a new object of this class for each test, so the window, the settings and the
// saved state start afresh every time.
class SetCommand : public ::testing::Test
{
protected:
  // Makes plain numbers in the command lines mean millimetres: "set net_wire_width 1" then gives
  // 320000 units.
  SetCommand() { UseMillimetres(w.drawing()); }
  // Runs one command line and gives the messages it showed.
  QStringList Run(const QString& text)
  {
    // Drops earlier messages first, so that the returned list belongs to this line alone and an
    // empty list means the command had nothing to report.
    w.answers.Clear();
    w.Type(text);
    return w.answers.Texts();
  }
  cDrawingSettings& settings() { return w.drawing()->GetSettings(); }
  cUndoHandler& log() { return w.canvas().GetUndoHandler(); }
  // Sets the palette on the display device directly, without going through SET, so a test can
  // choose its starting palette independently of the command it checks.
  void UsePalette(int type) { w.canvas().GetDisplayDevice()->SetPaletteType(type); }
  // The layer numbers of the drawing's layer list, in its order.
  QList<int> LayerOrder()
  {
    QList<int> numbers;
    // The iterator wants a non-const list, hence the cast; the loop only reads the layer numbers.
    for (cObjectListIterator it(const_cast<cObjectList&>(w.drawing()->GetLayers())); oAny* layer = it.Current();
         it.Next())
      numbers << layer->GetLayer();
    return numbers;
  }

  // Must stay the first member. Members are destroyed in reverse order, so the window and the
  // scoped settings go first and the globals are put back last, after anything those destructors
  // may still change.
  tProgramState state;
  // Known starting values for the stored keys. The tests rely on them, for instance when "set beep
  // 2" is refused and the key must still read 1.
  cScopedSetting beep{"Option.Beep", "1"};
  cScopedSetting netWireWidth{"Option.NetWireWidth", "1524"};
  cScopedSetting padNames{"Option.PadNames", "1"};
  cScopedSetting boardPalette{"Brd.Palette", "0"};
  // Declared after the settings so that the window is created with them already in place.
  tCommandWindow w;
};

} // namespace SetTest

using namespace SetTest;

// Runs the table from top to bottom on one window. A row with a bad word expects the value left by
// an earlier row: "color_layer 1 200" must still find colour 15 from "color_layer 1 Black". Moving
// or removing a row can therefore break the ones after it.
TEST_F(SetCommand, ParameterKindsTakeGoodWordsAndReportBadOnes)
{
  // Starts from 0 so that the refused "display_mode 1" shows as still 0 and the later "d real"
  // shows as a change to 1.
  OptionVariables.displayMode = 0;
  const struct {
    const char* line;
    // A callable rather than a value, because the state has to be read after the line has run, not
    // while the table is being built. Rows that return true check the messages only.
    std::function<bool()> state;
    // The exact messages in the order shown. An empty list demands silence, which also covers
    // corrected input: catch_factor 250 is taken as a percentage and limited to 1, -3 becomes 0,
    // and min_text_size -4 becomes 4, all without a message.
    QStringList messages;
  } cases[] = {
    {"set color_layer 1 Black", [&] { return settings().GetLayerInfo().colour[1] == 15 &&
                                              w.drawing()->FindLayer(1)->GetColour() == 15; }, {}},
    {"set color_layer 1 200", [&] { return settings().GetLayerInfo().colour[1] == 15; }, {"Invalid color: 200"}},
    {"set color_layer 1", [&] { return settings().GetLayerInfo().colour[1] == 15; }, {"Missing color!"}},
    {"set color_layer 300 Red", [&] { return settings().GetLayerInfo().colour[1] == 15; }, {"Unknown layer: 300"}},
    {"set fill_layer top hatch", [&] { return settings().GetLayerInfo().fill[1] == 7; }, {}},
    {"set display_mode 1", [] { return OptionVariables.displayMode == 0; }, {"Invalid display mode: 1"}},
    // D is the first option that begins with it: Display_Mode, not Diameter_Menu.
    {"set d real", [] { return OptionVariables.displayMode == 1; }, {}},
    {"set beep 2", [] { return KelvoRc.GetString(QStringLiteral("Option.Beep")) == "1"; }, {"Invalid option: 2"}},
    {"set beep o", [] { return KelvoRc.GetString(QStringLiteral("Option.Beep")) == "0"; }, {}},
    {"set beep 1", [] { return KelvoRc.GetString(QStringLiteral("Option.Beep")) == "1"; }, {}},
    {"set beep", [] { return KelvoRc.GetString(QStringLiteral("Option.Beep")) == "1"; }, {"Missing on/off!"}},
    {"set catch_factor 5", [] { return qFuzzyCompare(OptionVariables.catchFactor, 0.05); }, {}},
    {"set catch_factor 0.05", [] { return qFuzzyCompare(OptionVariables.catchFactor, 0.05); }, {}},
    {"set catch_factor 250", [] { return OptionVariables.catchFactor == 1; }, {}},
    {"set catch_factor -3", [] { return OptionVariables.catchFactor == 0; }, {}},
    {"set catch_factor x", [] { return OptionVariables.catchFactor == 0; }, {"Invalid value: x"}},
    {"set min_text_size -4", [] { return OptionVariables.minTextSize == 4; }, {}},
    {"set net_wire_width 0.1mm", [] { return OptionVariables.netWireWidth == 32000; }, {}},
    {"set net_wire_width 300mm", [] { return OptionVariables.netWireWidth == 32000; }, {"Invalid value: 300mm"}},
    {"set net_wire_width 1", [] { return OptionVariables.netWireWidth == 320000; }, {}},
    {"set ripup_mode signal all", [&] { return settings().ripupMode == 0; },
     {"Wrong Number of Prameters!.\n Expected 1(one) Parameter, got 2"}},
    {"set ripup_mode signal", [&] { return settings().ripupMode == 3; }, {}},
    {"set ripup_mode 3", [&] { return settings().ripupMode == 3; }, {"Unknown Parameter 3"}},
    {"set move_mode 17", [&] { return settings().moveMode == 17; }, {}},
    {"set obstacle_mode 3", [&] { return settings().obstacleMode == 0; }, {"Invalid option: 3"}},
    {"set obstacle_mode push", [&] { return settings().obstacleMode == 2; }, {}},
    {"set via_pattern Angle_Left", [&] { return settings().viaPattern == 2; }, {}},
    {"set via_pattern angle", [&] { return settings().viaPattern == 2; }, {"Invalid option: angle"}},
    {"set loop_removal maybe", [&] { return !settings().removeLoops; },
     {"Invalid option: maybe", "Loop Removal can only be On or Off."}},
    {"set replace_same c", [&] { return settings().replaceMode == 1; }, {}},
    {"set replace_same", [&] { return settings().replaceMode == 1; }, {"Missing replace mode!"}},
    {"set xyz", [] { return true; }, {"Unknown set option: xyz"}},
    {"set grid_redraw on", [] { return true; }, {}},
    {"set xref_label_format %S %C", [] { return OptionVariables.xrefLabelFormat.text == "%S %C"; }, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(QString::fromLatin1(c.line)), c.messages) << c.line;
    EXPECT_TRUE(c.state()) << c.line;
    // SET has to end by itself even after an error; a command still active would receive the next
    // typed line.
    EXPECT_EQ(w.window.GetCurrentCommand(), nullptr) << c.line;
  }
  // The width is stored in tenths of a micrometre when the command ends.
  Run(QStringLiteral("set net_wire_width 0.1mm"));
  // 0.1 mm is 32000 units, and 32000 / 32 gives the stored 1000.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.NetWireWidth")), QStringLiteral("1000"));
}

// Covers both meanings of the option: a name switches the window's palette, while an index and a
// value change one entry of whichever palette the window shows at that moment.
TEST_F(SetCommand, PaletteEntriesOfTheWindowsPalette)
{
  UsePalette(bgWhite);
  // Remembers the entry so that the refusal can be checked by its effect as well as by its
  // message.
  const QRgb white = DisplayPalettes[bgWhite][0];
  EXPECT_EQ(Run(QStringLiteral("set pal 0 0x123456")),
            QStringList{"Palette entry 0 can't be changed in the 'White' palette!"});
  EXPECT_EQ(DisplayPalettes[bgWhite][0], white);

  // A palette name switches the window and is remembered for boards.
  EXPECT_TRUE(Run(QStringLiteral("set palette black")).isEmpty());
  EXPECT_EQ(w.canvas().GetDisplayDevice()->GetPaletteType(), bgBlack);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.Palette")), QStringLiteral("0"));
  EXPECT_TRUE(Run(QStringLiteral("set pal 0 0x123456")).isEmpty());
  // Only the background entry gets full alpha added: 0x123456 becomes 0xFF123456, whereas entry 3
  // below keeps the alpha of 0 that was typed.
  EXPECT_EQ(DisplayPalettes[bgBlack][0], 0xFF123456u) << "the background is opaque";
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Palette.0.0")), QStringLiteral("0xFF123456"));
  EXPECT_TRUE(Run(QStringLiteral("set pal 3 0xFF0000")).isEmpty());
  EXPECT_EQ(DisplayPalettes[bgBlack][3], 0x00FF0000u) << "as typed";
  // The highlight of an entry lies 64 places above it, so changing entry 3 also recalculates entry
  // 67.
  EXPECT_EQ(DisplayPalettes[bgBlack][67], HighlightColor(0x00FF0000u)) << "its highlight follows";
  EXPECT_TRUE(Run(QStringLiteral("set pal 4 010")).isEmpty());
  EXPECT_EQ(DisplayPalettes[bgBlack][4], 8u) << "octal after a leading 0";
  // Entry 64 is the highlight of entry 0. Typing a value for it is accepted without a message but
  // changes nothing, because it is derived from its base entry.
  const QRgb highlight = DisplayPalettes[bgBlack][64];
  EXPECT_TRUE(Run(QStringLiteral("set palette 64 0xFF")).isEmpty());
  EXPECT_EQ(DisplayPalettes[bgBlack][64], highlight);
  // A palette has 128 entries, so 127 is the last index and 128 is the first one refused.
  EXPECT_EQ(Run(QStringLiteral("set palette 128 0xFF")), QStringList{"Invalid palette index: 128"});
  // Entry values must be numbers; colour names such as those color_layer accepts are refused here.
  EXPECT_EQ(Run(QStringLiteral("set palette 5 red")), QStringList{"Invalid palette value: red"});
  EXPECT_EQ(Run(QStringLiteral("set palette")), QStringList{"Missing palette index!"});
}

// A word that is a full settings key writes that key directly, after which the option loader reads
// the settings back into the variables. The tests look at both ends of that path.
TEST_F(SetCommand, SettingsKeysAndTheOptionLoader)
{
  // Set to true first, so that the false found below can only have come from the loader.
  OptionVariables.padNames = true;
  EXPECT_TRUE(Run(QStringLiteral("set Option.PadNames 0")).isEmpty());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.PadNames")), QStringLiteral("0"));
  EXPECT_FALSE(OptionVariables.padNames) << "read again at once";
  EXPECT_EQ(Run(QStringLiteral("set Option.PadNames")), QStringList{"Missing parameter for Option.PadNames"});
  EXPECT_EQ(Run(QStringLiteral("set Option.NoSuchKey 1")), QStringList{"Unknown set option: Option.NoSuchKey"});
  // An unknown key must not be created as a side effect of the failed command.
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Option.NoSuchKey")));

  // A stored width whose length leaves 32 bits reads as the width there was.
  const int width = OptionVariables.netWireWidth;
  // 99999999 tenths of a micrometre times 32 is 3199999968 units, more than the 2147483647 a
  // signed 32-bit int can hold, so the loader keeps the previous width.
  EXPECT_TRUE(Run(QStringLiteral("set Option.NetWireWidth 99999999")).isEmpty());
  EXPECT_EQ(OptionVariables.netWireWidth, width);

  // The snap length reaches the grid snap through the loader.
  EXPECT_TRUE(Run(QStringLiteral("set Option.SnapLength 2000")).isEmpty());
  // 2000 tenths of a micrometre times 32 gives 64000 units.
  EXPECT_EQ(OptionVariables.snapLength, 64000);
  EXPECT_EQ(SnapLengthOption, 64000);
}

// Changes the variables in memory without any command, then runs one unrelated line. The keys can
// only pick up these values if the end of SET writes the whole set of variables and not just the
// option that was named.
TEST_F(SetCommand, EveryOptionVariableIsWrittenBackWhenTheCommandEnds)
{
  OptionVariables.backgrounds[bgColored].dim = 33;
  OptionVariables.minGridSize = 9;
  OptionVariables.catchFactor = 0.125;
  // Lengths are given as 32 times the expected text, so 32 * 1234 units must come back as "1234"
  // and the drill below as "5000".
  OptionVariables.snapLength = 32 * 1234;
  DrillSymbols.drills[17] = 32 * 5000;
  // Even a failing option writes them.
  EXPECT_EQ(Run(QStringLiteral("set min_text_size x")), QStringList{"Invalid value: x"});
  const struct {
    const char* key;
    const char* text;
  } stored[] = {{"Option.ColorColoredBgDim", "33"}, {"Option.MinGridSize", "9"}, {"Option.CatchFactor", "0.125"},
                {"Option.SnapLength", "1234"},       {"Option.Drill.Symbol.Nr.17", "5000"}};
  for (const auto& entry : stored)
    EXPECT_EQ(KelvoRc.GetString(QString::fromLatin1(entry.key)), QString::fromLatin1(entry.text)) << entry.key;
  // The test never assigns this copy itself, so it must have been brought up to date at the end of
  // the command.
  EXPECT_EQ(SnapLengthOption, 32 * 1234);
}

// Menus replace the whole list with the typed values. The checks show which failures leave a list
// untouched, which stop partway, and that index 0 holds the value typed last.
TEST_F(SetCommand, ValueMenusWireBendsAndContextEntries)
{
  EXPECT_TRUE(Run(QStringLiteral("set width_menu 10 20 30")).isEmpty());
  EXPECT_EQ(settings().wireWidth.GetCount(), 3);
  // 30 mm times 320000 gives 9600000; the first value typed, 10 mm, ends up at index 2 as 3200000.
  EXPECT_EQ(GetParameterListValue(settings().wireWidth, 0), 9600000) << "the last added is first";
  EXPECT_EQ(GetParameterListValue(settings().wireWidth, 2), 3200000);

  QString seventeen = QStringLiteral("set width_menu");
  // Builds a line with 17 values, which is more than a menu takes.
  for (int i = 1; i <= 17; ++i)
    seventeen += QStringLiteral(" %1").arg(i);
  EXPECT_EQ(Run(seventeen), QStringList{"Too many values for menu!"});
  EXPECT_EQ(settings().wireWidth.GetCount(), 3) << "refused as a whole";

  // Three words cannot form pairs, and it is this count that gets reported.
  EXPECT_EQ(Run(QStringLiteral("set smd_menu 50 25 80x40")), QStringList{"Menu needs even number of values!"});
  EXPECT_TRUE(Run(QStringLiteral("set smd_menu 1 2 3 4")).isEmpty());
  // Four numbers make two pairs. The last pair, 3 and 4, comes first, so its first half is 3 mm or
  // 960000 units.
  EXPECT_EQ(settings().smdSize.GetCount(), 2);
  EXPECT_EQ(GetParameterPairFirst(settings().smdSize, 0), 960000);

  // A bad diameter stops at the pad list: the via list stays.
  const int vias = settings().viaDiameter.GetCount();
  // Pads are filled before vias and value by value: 0.8 is already in the pad list when "x" fails,
  // which leaves one entry there and the via list as it was. This differs from width_menu, which
  // is refused as a whole.
  EXPECT_EQ(Run(QStringLiteral("set diameter_menu 0.8 x")).size(), 1);
  EXPECT_EQ(settings().padDiameter.GetCount(), 1);
  EXPECT_EQ(settings().viaDiameter.GetCount(), vias);
  EXPECT_TRUE(Run(QStringLiteral("set diameter_menu 0.8 auto 1.2")).isEmpty());
  EXPECT_EQ(settings().viaDiameter.GetCount(), 3);
  // The word auto is kept as length 0 and takes a place in the list like any other value.
  EXPECT_EQ(GetParameterListValue(settings().viaDiameter, 1), 0) << "auto";

  // Clears the mask so that the bits found below come from the command.
  settings().allowedBends = 0;
  EXPECT_TRUE(Run(QStringLiteral("set wire_bend 2 @ 0 1 2")).isEmpty());
  EXPECT_EQ(settings().wireBend, 2);
  // Each style after "@" sets the bit of its number: 1 + 2 + 4 = 7 for styles 0, 1 and 2.
  EXPECT_EQ(settings().allowedBends, 7);
  EXPECT_TRUE(Run(QStringLiteral("set wire_bend 1")).isEmpty());
  EXPECT_EQ(settings().allowedBends, 7) << "kept without @";
  EXPECT_EQ(Run(QStringLiteral("set wire_bend 3 @ 99")), QStringList{"Invalid wire bend: 99"});
  // The 3 before "@" was valid, yet it is not applied, because a bad word after "@" refuses the
  // whole line.
  EXPECT_EQ(settings().wireBend, 1);
  // A number whose low byte is a bend style is none itself, before "@" or after it.
  for (const char* words : {"258", "-254", "@ 258", "@ -254"}) {
    // The message names only the number, so the "@" is split off for the comparison.
    const QString number = QString::fromLatin1(words).split(QLatin1Char(' ')).last();
    EXPECT_EQ(Run(QStringLiteral("set wire_bend %1").arg(QLatin1String(words))),
              QStringList{QStringLiteral("Invalid wire bend: %1").arg(number)})
        << words;
    EXPECT_EQ(settings().wireBend, 1) << words;
    EXPECT_EQ(settings().allowedBends, 7) << words;
  }
  EXPECT_TRUE(Run(QStringLiteral("set wire_bend @")).isEmpty());
  // "@" with nothing after it is a valid way to allow no bend style at all.
  EXPECT_EQ(settings().allowedBends, 0);
  EXPECT_EQ(Run(QStringLiteral("set wire_bend")), QStringList{"Missing wire bend!"});

  const QString key = QStringLiteral("Brd.MenuContext.Wire.1");
  const cScopedSetting entry(key, QString());
  EXPECT_EQ(Run(QStringLiteral("set context wire x")), QStringList{"Missing arguments!"});
  EXPECT_TRUE(Run(QStringLiteral("set context w 'It''s' 'move;'")).isEmpty());
  // The entry keeps its quotes and the doubled apostrophe as typed, so that text containing an
  // apostrophe or a semicolon can be told apart from the separator.
  EXPECT_EQ(KelvoRc.GetString(key), QStringLiteral("'It''s' = 'move;'"));
  EXPECT_TRUE(Run(QStringLiteral("set context w 'It''s' 'delete;'")).isEmpty());
  EXPECT_EQ(KelvoRc.GetString(key), QStringLiteral("'It''s' = 'delete;'")) << "the same text replaces its entry";
  // Replacing by text must not append a second numbered entry for the same menu item.
  EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Brd.MenuContext.Wire.")).size() == 1);
  EXPECT_EQ(Run(QStringLiteral("set context nothing")), QStringList{"Unknown object type: nothing"});
  EXPECT_TRUE(Run(QStringLiteral("set context wire")).isEmpty());
  // An object type with no further words removes its entries.
  EXPECT_FALSE(KelvoRc.Contains(key));
}

// Both options take a list of words, but used_layers reorders and activates the drawing's layers,
// while the select options only change what the selection filter lets through.
TEST_F(SetCommand, UsedLayersAndTheSelectionFilter)
{
  EXPECT_TRUE(Run(QStringLiteral("set used_layers 16 1")).isEmpty());
  // Named layers move to the front in the order typed, not in numeric order.
  EXPECT_EQ(LayerOrder().mid(0, 2), (QList<int>{16, 1}));
  EXPECT_TRUE(w.drawing()->FindLayer(16)->IsActive());
  EXPECT_TRUE(w.drawing()->FindLayer(21)->IsActive() == false) << "neither named nor used by anything";
  EXPECT_TRUE(w.drawing()->FindLayer(17)->IsActive()) << "always used";
  EXPECT_EQ(Run(QStringLiteral("set used_layers 300")), QStringList{"Unknown layer: 300"});
  // An unknown layer number leaves the earlier order in place.
  EXPECT_EQ(LayerOrder().mid(0, 2), (QList<int>{16, 1}));
  EXPECT_TRUE(Run(QStringLiteral("set used_layers all")).isEmpty());
  EXPECT_TRUE(w.drawing()->FindLayer(21)->IsActive());

  // Held by reference and read after each command, so SET has to change the filter in place.
  const cSelectionFilter& filter = *settings().GetSelectionFilter();
  EXPECT_TRUE(Run(QStringLiteral("set selectlayers -21")).isEmpty());
  EXPECT_FALSE(filter.AllowsLayer(21));
  // A leading minus takes one layer out and leaves the others allowed.
  EXPECT_TRUE(filter.AllowsLayer(1) && filter.AllowsLayer(200));
  // "none" empties the filter first, then the layers are added; numbers and names can be mixed.
  EXPECT_TRUE(Run(QStringLiteral("set selectlayers none 1 bottom")).isEmpty());
  EXPECT_TRUE(filter.AllowsLayer(1) && filter.AllowsLayer(16));
  EXPECT_FALSE(filter.AllowsLayer(2));
  // A stored preset applies its list, and a preset that names itself is read once.
  const cScopedSetting preset("Brd.CommandPopup.Display.1", "outer;none 1 16 outer");
  // The preset's name stands before the semicolon and its words after it. Its own name is among
  // those words, so expanding it without a guard would never finish.
  EXPECT_TRUE(Run(QStringLiteral("set selectlayers outer")).isEmpty());
  EXPECT_TRUE(filter.AllowsLayer(16) && !filter.AllowsLayer(20));

  EXPECT_TRUE(Run(QStringLiteral("set selecttypes all -pad")).isEmpty());
  EXPECT_FALSE(filter.AllowsType(otPad));
  EXPECT_TRUE(filter.AllowsType(otSmd) && filter.AllowsType(otBusWire));
  // The word module stands for placed module instances, not for the module objects themselves, as
  // the two checks below show.
  EXPECT_TRUE(Run(QStringLiteral("set selecttypes module")).isEmpty());
  EXPECT_TRUE(filter.AllowsType(otModuleInstance));
  EXPECT_FALSE(filter.AllowsType(otModule));
  EXPECT_TRUE(Run(QStringLiteral("set selecttypes bus_wire via")).isEmpty());
  // bus_wire must be matched as a whole word and not be taken for bus.
  EXPECT_TRUE(filter.AllowsType(otBusWire) && filter.AllowsType(otVia) && !filter.AllowsType(otBus));
  // The message gives the name without its minus sign.
  EXPECT_EQ(Run(QStringLiteral("set selecttypes -nothing")), QStringList{"Unknown Parameter nothing"});
  EXPECT_TRUE(filter.AllowsType(otVia)) << "left as it was";
}

TEST_F(SetCommand, WindowPanelsAndTheCommandLine)
{
  QDockWidget* inspector = w.window.FindDockWidget(QStringLiteral("Inspector"));
  // Stops here on failure, since the pointer is used from now on.
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(w.window.FindDockWidget(QStringLiteral("Sheets")), nullptr) << "a board has no sheets";
  inspector->show();
  EXPECT_TRUE(Run(QStringLiteral("set inspector off")).isEmpty());
  // Qt's isHidden tells whether the widget itself was hidden; isVisible would also depend on its
  // parent windows being shown.
  EXPECT_TRUE(inspector->isHidden());
  EXPECT_TRUE(Run(QStringLiteral("set inspector toggle")).isEmpty());
  EXPECT_FALSE(inspector->isHidden());
  EXPECT_EQ(Run(QStringLiteral("set inspector 3")), QStringList{"Invalid option: 3"});
  // A panel that this kind of window lacks is passed over without a message.
  EXPECT_TRUE(Run(QStringLiteral("set sheets on")).isEmpty());

  cCommandLine* line = w.window.GetCommandLineBar()->GetCommandLine();
  QList<bool> told;
  // Records each value the signal carries, so the check covers the order of the notifications as
  // well as the final state.
  QObject::connect(line, &cCommandLine::CommandLineInterface, [&told](bool on) { told << on; });
  Run(QStringLiteral("set toggle_cli"));
  Run(QStringLiteral("set toggle_cli"));
  EXPECT_EQ(told, (QList<bool>{true, false}));
  EXPECT_FALSE(line->IsActive());
}

// Undo steps are wanted only for what belongs to the drawing. Colours and program options must
// neither add a step nor discard one that waits for redo.
TEST_F(SetCommand, OnlyTheDrawingsFontAndLayersAreUndone)
{
  const int steps = log().GetStepCount();
  EXPECT_TRUE(Run(QStringLiteral("set color_layer 1 red")).isEmpty());
  EXPECT_EQ(log().GetStepCount(), steps) << "colours are no change of the drawing";
  EXPECT_TRUE(Run(QStringLiteral("set vector_font on")).isEmpty());
  EXPECT_TRUE(w.drawing()->GetAlwaysVectorFont());
  EXPECT_EQ(log().GetStepCount(), steps + 1);
  log().Undo(false);
  EXPECT_FALSE(w.drawing()->GetAlwaysVectorFont());
  // A precondition for the next check: without a step to redo, "set beep off" could not be shown
  // to preserve it.
  ASSERT_TRUE(log().CanRedo());
  // Nothing under undo: the undone step stays as it is, ready for redo.
  EXPECT_TRUE(Run(QStringLiteral("set beep off")).isEmpty());
  ASSERT_TRUE(log().CanRedo());
  log().Redo(false);
  EXPECT_TRUE(w.drawing()->GetAlwaysVectorFont());

  const QList<int> before = LayerOrder();
  // Taken before the command, because undo has to bring back the activity of a layer as well as
  // its place in the list.
  const bool used21 = w.drawing()->FindLayer(21)->IsActive();
  EXPECT_TRUE(Run(QStringLiteral("set used_layers 21 16")).isEmpty());
  log().Undo(false);
  EXPECT_EQ(LayerOrder(), before);
  EXPECT_EQ(w.drawing()->FindLayer(21)->IsActive(), used21);
  // A layer's activity is held twice, in the layer object and as a flag in the drawing's layer
  // table, and undo must restore both.
  EXPECT_EQ((settings().GetLayerInfo().flags[21] & lfActive) != 0, used21) << "the table follows the layer";
}

TEST_F(SetCommand, VectorFontIsRefusedInALibrary)
{
  // Needs its own library window, since the fixture's window shows a board, where the option is
  // allowed.
  tDrawingWindow library(wkLibrary, "library");
  library.Type(QStringLiteral("set vector_font on"));
  EXPECT_EQ(library.answers.Texts(), QStringList{"SET VECTOR_FONT ON/OFF can only be used\nin a board or schematic!"});
  EXPECT_FALSE(library.drawing()->GetAlwaysVectorFont());
}

TEST_F(SetCommand, ASchematicTakesTheProgramsCrossReferenceFormats)
{
  const cScopedSetting label(QStringLiteral("Option.XrefLabelFormat"),
                             KelvoRc.GetString(QStringLiteral("Option.XrefLabelFormat")));
  const cScopedSetting part(QStringLiteral("Option.XrefPartFormat"),
                            KelvoRc.GetString(QStringLiteral("Option.XrefPartFormat")));
  tDrawingWindow schematic(wkSchematic, "schematic");
  oSchematic* root = schematic.drawing()->GetSchematic();
  ASSERT_NE(root, nullptr);
  // Gives the schematic a format of its own, so that a later match with the program's format shows
  // it was overwritten.
  root->AssignXrefLabelFormat(QStringLiteral("%S"));
  cUndoHandler& undo = schematic.window->GetDrawWindow()->GetUndoHandler();
  const int steps = undo.GetStepCount();
  // Whatever the option, the schematic ends with the program's formats, in the step.
  schematic.Type(QStringLiteral("set beep on"));
  EXPECT_EQ(root->GetXrefLabelFormat(), GetStringOrFallback(OptionVariables.xrefLabelFormat));
  // On a board "set beep" adds no step, but here the changed formats belong to the drawing, so
  // they are recorded as one.
  EXPECT_EQ(undo.GetStepCount(), steps + 1);
  schematic.Type(QStringLiteral("set xref_part_format /%S"));
  EXPECT_EQ(root->GetXrefPartFormat(), QStringLiteral("/%S"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.XrefPartFormat")), QStringLiteral("/%S"));
}

TEST_F(SetCommand, AScriptEditsTheBoardFileOfItsWindowStepByStep)
{
  // The application keeps one; SCRIPT resolves its file name through it.
  FileDialogContextHandler fileDialogs;
  // Works on a copy in a temporary folder, because WRITE saves over the opened file.
  QTemporaryDir folder;
  const QString board = folder.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), board));
  // QFile::copy takes over the permissions of its source, so a read-only original would otherwise
  // keep WRITE from saving.
  QFile::setPermissions(board, QFile::ReadOwner | QFile::WriteOwner);
  const QString script = folder.filePath(QStringLiteral("t.scr"));
  // The backslash joins two lines into one WIDTH_MENU command. The lines after "BRD:" run for a
  // board and those after "SCH:" are skipped, which the checks of the two options confirm.
  ASSERT_TRUE(WriteFileBytes(script, "SET VECTOR_FONT ON;\n"
                                     "SET USED_LAYERS 16 1;\n"
                                     "SET WIDTH_MENU 0.1mm \\\n"
                                     "  0.4mm;\n"
                                     "BRD:\n"
                                     "SET NET_WIRE_WIDTH 0.1mm;\n"
                                     "SCH:\n"
                                     "SET BEEP OFF;\n"));
  const ManagedRef document =
    cDocumentManager::Instance().OpenDocument(board.toStdString(), cFileLocation(), odEditorMode);
  ASSERT_TRUE(document);
  cEditorWindow window(wkBoard);
  window.SetDocument(document);
  // Empties the queue before the script is started, so that the loop below waits for the script's
  // commands only.
  ClearCommandQueue(window.GetQueue());
  window.slotCommand(QStringLiteral("SCRIPT '%1'").arg(script));
  // Commands run one at a time from the event loop, and the queue may be empty between two of
  // them, so the script state is tested too. The limit of 100 passes turns a script that never
  // ends into failed checks instead of a hang.
  for (int pass = 0; pass < 100 && (!window.GetQueue().IsEmpty() || IsScriptRunning()); ++pass)
    QApplication::processEvents();
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join('|').toStdString();
  oDrawing* drawing = window.GetDrawing();
  const cParameterList& widths = drawing->GetSettings().wireWidth;
  EXPECT_EQ(widths.GetCount(), 2);
  // 0.4 mm times 320000 gives 128000. Without the joined line this value would be missing from the
  // menu.
  EXPECT_EQ(GetParameterListValue(widths, 0), 128000) << "the continued line's last value";
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.NetWireWidth")), QStringLiteral("1000"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Beep")), QStringLiteral("1")) << "not for a board";

  window.slotCommand(QStringLiteral("WRITE"));
  window.ProcessEvents();
  const QByteArray saved = ReadFileBytes(board);
  EXPECT_TRUE(saved.contains("<setting alwaysvectorfont=\"yes\"/>"));
  // The file lists the layers in the drawing's order, so Bottom with number 16 comes first and Top
  // follows it.
  EXPECT_TRUE(saved.contains("<layers>\n<layer number=\"16\" name=\"Bottom\"")) << saved.left(900).constData();
  EXPECT_TRUE(saved.contains("\"yes\"/>\n<layer number=\"1\" name=\"Top\""));

  cUndoHandler& undo = window.GetDrawWindow()->GetUndoHandler();
  // The first undo reaches the layer order although two more SET commands ran after it, because a
  // width menu and a wire width add no steps. The second undo takes back the font.
  undo.Undo(false);
  EXPECT_EQ(drawing->GetLayers().First()->GetLayer(), 1) << "the layer order is back";
  EXPECT_TRUE(drawing->GetAlwaysVectorFont());
  undo.Undo(false);
  EXPECT_FALSE(drawing->GetAlwaysVectorFont());
  window.EndCommand(true);
}

TEST_F(SetCommand, LockingReachesTheOpenFilesAndTheControlPanelIsTold)
{
  // Starts with locking off, so that the board is opened without a lock and the lock file found
  // later comes from the SET line.
  const cScopedSetting locking("Option.FileLocking", "0");
  QTemporaryDir folder;
  const QString board = folder.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), board));
  QFile::setPermissions(board, QFile::ReadOwner | QFile::WriteOwner);
  // The lock lies beside the board, named after the file with a dot in front and .lck behind.
  const QString lock = folder.filePath(QStringLiteral(".design.brd.lck"));
  tDrawingWindow shown(wkBoard, "board");
  // The board is open in a second window while the commands are typed into the fixture's window,
  // so the change has to reach documents beyond the one the command was given in.
  shown.document = cDocumentManager::Instance().OpenDocument(board.toStdString(), cFileLocation(), odEditorMode);
  ASSERT_TRUE(shown.document);
  shown.window->SetDocument(shown.document);
  ClearCommandQueue(shown.window->GetQueue());
  cControlPanel* panel = cControlPanel::Instance();
  int adjusted = 0;
  // Counts the notifications through a reference to a local variable, so the connection must not
  // outlive this test.
  QObject::connect(panel, &cControlPanel::AdjustUserInterface, [&adjusted] { ++adjusted; });

  EXPECT_TRUE(Run(QStringLiteral("set locking on")).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(lock)) << "the open board is locked at once";
  EXPECT_EQ(adjusted, 1);
  EXPECT_TRUE(Run(QStringLiteral("set beep on")).isEmpty());
  EXPECT_EQ(adjusted, 2) << "after every SET";
  EXPECT_TRUE(Run(QStringLiteral("set locking off")).isEmpty());
  // Switching locking off also removes the locks already held, without closing the document.
  EXPECT_FALSE(QFileInfo::exists(lock));
  // Deleting the sender ends the connection while the counter it refers to still exists.
  delete panel;
}

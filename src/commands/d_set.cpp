/*
 * Carries out one SET command: it collects the words, changes the option they name and brings the
 * settings store up to date. Start() takes a fingerprint of the options, WordParameter() turns the
 * first word into an option index and gathers the rest, and Finish() lets RunOption() make the
 * change inside an undo step. The Parse functions turn words into values; on bad input they show
 * an error and return the old value or a marker such as -1. Many options change only the global
 * OptionVariables, which the destructor then stores before it decides on a redraw.
 */
#include "commands/d_set.h"

#include "checks/designrules.h"
#include "commands/d_display.h"
#include "commands/menuset.h"
#include "commands/undo.h"
#include "Document/DocumentSelection.h"
#include "output/drillsymbols.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/palettes.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/objecttypes.h"
#include "optionvariables.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/objectcontextmenu.h"
#include "UI/ControlPanel/u_panel.h"

#include <QDockWidget>
#include <QVector>

#include <cstdlib>
#include <cstring>

namespace SetCommandDetail {

// The position of a name is the option's number in cCmdSet, so the order must match that
// enumeration: RunOption() switches on it, and a name out of place would run another option. The
// null ends the search and sits in the slot of soSettingsKey, which has no name because it stands
// for a key of the store.
const char* const OptionNames[] = {
  "Palette",           "Color_Layer",          "Color_Grid",           "Context",
  "Display_Mode",      "Pad_Names",            "Fill_Layer",           "Wire_Bend",
  "Replace_Same",      "Optimizing",           "Min_Text_Size",        "Min_Grid_Size",
  "Grid_Redraw",       "Beep",                 "Confirm",              "Drc_Fill",
  "Pending_Route_Fill", "Diameter_Menu",       "Dline_Width_Menu",     "Dline_Ext_Width_Menu",
  "Dline_Ext_Length_Menu", "Dline_Ext_Offset_Menu", "Drill_Menu",      "Isolate_Menu",
  "Miter_Menu",        "RouteRadius_Menu",     "Size_Menu",            "Smd_Menu",
  "Spacing_Menu",      "Width_Menu",           "Undo_Log",             "Bus_Wire_Width",
  "Net_Wire_Width",    "Locking",              "Snap_Length",          "Snap_Bended",
  "Check_Connects",    "Group_Default",        "Catch_Factor",         "Select_Factor",
  "Used_Layers",       "Polygon_Ratsnest",     "Auto_End_Net",         "Auto_Junction",
  "Vector_Font",       "Xref_Label_Format",    "Xref_Part_Format",     "Obstacle_Mode",
  "Route_Mode",        "Loop_Removal",         "Via_Pattern",          "Single_Layer_Mode",
  "Live_DRC",          "Ripup_Mode",           "Move_Mode",            "Toggle_CLI",
  "Design_Manager",    "Inspector",            "Selection_Filter",     "Sheets",
  "SelectLayers",      "SelectTypes",          "Group_Annotations",    nullptr,
};
// Catches a name added or removed without its option, but not two names swapped: only the count is
// compared.
static_assert(sizeof(OptionNames) / sizeof(OptionNames[0]) == cCmdSet::soSettingsKey + 1,
              "one name per option");

// In the word tables from here on the position of a word is the number it stands for: "On" gives
// 1.
const char* const OnOffWords[] = {"Off", "On", nullptr};
// The names cover the first 16 colours; those from 16 to 127 can only be set by number.
const char* const ColorNames[] = {"Black", "Blue",   "Green", "Cyan",  "Red",   "Magenta",  "Brown",  "LGray",
                                  "DGray", "LBlue",  "LGreen", "LCyan", "LRed", "LMagenta", "Yellow", "White",
                                  nullptr};
const char* const FillStyleNames[] = {"Empty",     "Solid",   "Line",      "LtSlash",  "Slash",    "BkSlash",
                                      "LtBkSlash", "Hatch",   "XHatch",    "Interleave", "WideDot", "CloseDot",
                                      "Stipple1",  "Stipple2", "Stipple3", "Stipple4", nullptr};
// Must keep the order of the palette types, because ParsePaletteIndex() hands the position
// straight to SetPaletteType().
const char* const PaletteNames[] = {"Black", "White", "Colored", nullptr};
const char* const DisplayModeNames[] = {"NoDrill", "Real", nullptr};
const char* const ConfirmModeNames[] = {"Off",  "No",   "Yes",  "Opt1", "Opt2", "Opt3", "Opt4",
                                        "Opt5", "Opt6", "Opt7", "Opt8", "Opt9", nullptr};
const char* const ObstacleModeNames[] = {"Ignore", "Walkaround", "Push", nullptr};
const char* const MoveModeNames[] = {"Preserve_Angles", "Free", "Disconnect", nullptr};
// Toggle, 2, is no state to store but a request to flip the present one; SetDockPanel() and the
// single layer mode resolve it first.
const char* const ThreeStateNames[] = {"Off", "On", "Toggle", nullptr};
const char* const AnnotationModeNames[] = {"Off", "On", "HoverOnly", nullptr};
const char* const RipupModeNames[] = {"DEFAULT", "CONNECTED", "CONNECTED_SAME_LAYER", "SIGNAL",
                                      "ELEMENT_ELEMENT", "ALL", "ALL_POLYGONS", nullptr};
// Compared exactly, in lower case.
const char* const ViaPatternNames[] = {"perpendicular", "angle_right", "angle_left", "stagger", nullptr};
// These words become part of the store's keys in SetContextMenu(). A changed spelling would leave
// the entries saved under the old one unreachable.
const char* const ContextTypeNames[] = {"Attribute", "Circle", "Dimension", "Element", "Frame", "Gate",
                                        "Hole",      "Instance", "Junction", "Label",  "ModInst", "Pad",
                                        "Pin",       "Rectangle", "Smd",     "Text",   "Via",     "Wire",
                                        nullptr};

// The layers every drawing uses whatever SET USED_LAYERS says.
const int AlwaysUsedLayers[] = {17, 18, 19, 20, 44, 45, 91, 92, 93, 94, 95, 96};

// The highest length ParseLength() accepts, the limit included.
constexpr int MaxLength = 64000000;
constexpr int LengthStep = 32;
// The most values one menu takes. A pair menu counts pairs, so it takes up to 2 * 16 = 32 words.
constexpr int MenuCapacity = 16;

// Reads decimal numbers only: "0x10" fails, and so does a number too large for an int. A failure
// leaves 0 in value, so the result must be tested before value is used.
bool ToInteger(const QString& word, int& value)
{
  bool ok = false;
  value = word.toInt(&ok, 10);
  return ok;
}

// The menu text of a stored context entry: its first quoted part.
QString ContextEntryText(const QString& value)
{
  QString label, command;
  return SplitContextMenuEntry(value, label, command) ? label : QString();
}

// The one value list of an option that sets a single list.
cParameterList& MenuOfOption(cDrawingSettings& settings, int option)
{
  // The default stands for soWidthMenu. An option sent here without a case of its own would change
  // the wire widths, so a new list needs a case here as well as its label in RunOption().
  switch (option) {
  case cCmdSet::soDlineWidthMenu:
    return settings.dimensionLineWidth;
  case cCmdSet::soDlineExtWidthMenu:
    return settings.extensionLineWidth;
  case cCmdSet::soDlineExtLengthMenu:
    return settings.extensionLineLength;
  case cCmdSet::soDlineExtOffsetMenu:
    return settings.extensionLineOffset;
  case cCmdSet::soIsolateMenu:
    return settings.polygonIsolate;
  case cCmdSet::soMiterMenu:
    return settings.miterRadius;
  case cCmdSet::soRouteRadiusMenu:
    return settings.routeRadius;
  case cCmdSet::soSizeMenu:
    return settings.textSize;
  case cCmdSet::soSpacingMenu:
    return settings.polygonSpacing;
  default:
    return settings.wireWidth;
  }
}

// The object after this one in the drawing's layer list; null for the last.
oAny* NextLayer(const oDrawing& drawing, const oAny* layer)
{
  // found is set after the test, so the entry returned is the one behind the layer. A layer that
  // is not in the list gives null too.
  bool found = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing.GetLayers())); oAny* entry = it.Current(); it.Next()) {
    if (found)
      return entry;
    found = entry == layer;
  }
  return nullptr;
}

}  // namespace SetCommandDetail

using namespace SetCommandDetail;

cCmdSet::cCmdSet() = default;

cCommand::eCommandState cCmdSet::Start()
{
  // The destructor compares this and the locking flag with the state at the end, so both must be
  // taken before a parameter or the dialog can change an option.
  m_optionsSnapshot = GetOptionFingerprint();
  m_fileLockingAtStart = KelvoRc.GetInt(QStringLiteral("Option.FileLocking"), 0, true) != 0;
  m_optionIndex = soNone;
  m_parameters.clear();
  // Cleared here so that ArePalettesSaved() in the destructor tells only of a save made since the
  // start.
  ClearPalettesSaved();
  return csContinue;
}

cCommand::eCommandState cCmdSet::AfterParameters()
{
  // The dialog is for a SET without an option; once a word has chosen one, this step refuses.
  if (m_optionIndex != soNone)
    return csError;
  // The option index is still soNone after the dialog, so RunOption() returns at once. The
  // destructor does its storing all the same.
  cMenuSet dialog(GetDrawWindow());
  return dialog.Execute() ? csFinished : csError;
}

cCommand::eCommandState cCmdSet::WordParameter(const QString& text)
{
  if (m_optionIndex == soNone) {
    // The option's own name is not kept as a parameter: in "Beep On" the word "Beep" sets the
    // index, and "On" becomes Word(0) for the Parse functions.
    const int option = FindStringInTablePrefix(OptionNames, text);
    if (option >= 0) {
      m_optionIndex = option;
      return csNotForMe;
    }
    // Only keys the store holds already: a typing error must not make a new one.
    if (KelvoRc.GetString(text).isNull())
      return Error(TR("Unknown set option: %1").arg(text));
    // Here the key itself goes on into m_parameters and becomes Word(0); RunOption() counts on
    // that when it takes the value from the second word on.
    m_optionIndex = soSettingsKey;
  }
  m_parameters << text;
  return csNotForMe;
}

void cCmdSet::Finish()
{
  oDrawing* drawing = GetDrawing();
  // Opened before the option runs, so that all it records in the drawing, such as several layers
  // moved by Used_Layers, is undone in one step.
  if (drawing)
    drawing->BeginUndoStep(GetCommandLine(QString()));
  RunOption();
  if (drawing)
    drawing->EndUndoStep();
}

// ---- Parameter kinds ----

int cCmdSet::ParseOnOff()
{
  // With -1 as the old value a caller can tell a missing or wrong word, already reported, from
  // Off, which is 0.
  return ParseChoice(0, -1, OnOffWords, 1, TR("Missing on/off!"), TR("Invalid option: %1"));
}

// Reads word n as a number or as a name from the table. Numbers count only if highest is 0 or
// more, and must then lie between 0 and highest. With the on/off words and highest 1, "1" and "On"
// both give 1, while "2" is an error. A missing or wrong word shows its message and returns old,
// so a caller can assign the result straight back to the option.
int cCmdSet::ParseChoice(int n, int old, const char* const* table, int highest, const QString& missing,
                         const QString& invalid)
{
  if (!HasWord(n)) {
    ShowError(missing);
    return old;
  }
  const QString word = Word(n);
  int value = 0;
  // A number out of range stays in this branch and ends in the error below; it is not tried as a
  // name.
  if (highest >= 0 && ToInteger(word, value)) {
    if (value >= 0 && value <= highest)
      return value;
  } else if ((value = FindStringInTablePrefix(table, word)) >= 0) {
    return value;
  }
  ShowError(invalid.arg(word));
  return old;
}

int cCmdSet::ParseColor(int n, int old)
{
  // Colour 0 is the background: the name "Black" stands for the black of its own.
  int number = 0;
  // Numbers are ruled out before the name is compared, so "0" still gives the background while
  // "Black" gives 15.
  if (HasWord(n) && !ToInteger(Word(n), number) && FindStringInTablePrefix(ColorNames, Word(n)) == 0)
    return 15;
  return ParseChoice(n, old, ColorNames, 127, TR("Missing color!"), TR("Invalid color: %1"));
}

int cCmdSet::ParseFillStyle(int n, int old)
{
  return ParseChoice(n, old, FillStyleNames, 15, TR("Missing fill style!"), TR("Invalid fill style: %1"));
}

// Returns 1 to 255, or 0 after an error message; 0 is no layer, so callers can test the result
// directly. A number is taken without asking whether the drawing has that layer, while a name must
// be found in the drawing and therefore fails without one.
int cCmdSet::ParseLayer(int n)
{
  if (!HasWord(n)) {
    ShowError(TR("Missing layer!"));
    return 0;
  }
  const QString word = Word(n);
  int value = 0;
  if (ToInteger(word, value)) {
    if (value >= 1 && value <= 255)
      return value;
  } else if (const oDrawing* drawing = GetDrawing()) {
    if (const oLayer* layer = drawing->FindLayerByName(word, false))
      return layer->GetLayer();
  }
  ShowError(TR("Unknown layer: %1").arg(word));
  return 0;
}

int cCmdSet::ParseLength(int n, int old)
{
  if (!HasWord(n)) {
    ShowError(TR("Missing value!"));
    return old;
  }
  const QString word = Word(n);
  const oDrawing* drawing = GetDrawing();
  // The conversion needs the drawing's grid. Without a drawing, or for text that is not numeric,
  // the value becomes InvalidLength and ends in the error below.
  const int value = IsNumericText(word) && drawing ? drawing->GetSettings().GetGridSnap().ParseLength(word)
                                                   : InvalidLength;
  if (value != InvalidLength && value >= 0 && value <= MaxLength)
    return value;
  ShowError(TR("Invalid value: %1").arg(word));
  return old;
}

// Checks no range, so negative numbers pass; the options for the minimum sizes drop the sign
// themselves.
int cCmdSet::ParseInteger(int n, int old)
{
  if (!HasWord(n)) {
    ShowError(TR("Missing value!"));
    return old;
  }
  int value = 0;
  if (ToInteger(Word(n), value))
    return value;
  ShowError(TR("Invalid value: %1").arg(Word(n)));
  return old;
}

// Returns a factor from 0 to 1. Negative input gives 0 and 100 or more gives 1; in between, "50"
// gives 0.5. "1" already counts as a percentage and gives 0.01, not the full factor.
double cCmdSet::ParseFactor(int n, double old)
{
  if (!HasWord(n)) {
    ShowError(TR("Missing value!"));
    return old;
  }
  bool ok = false;
  const double value = ParseDouble(Word(n), &ok);
  if (!ok) {
    ShowError(TR("Invalid value: %1").arg(Word(n)));
    return old;
  }
  if (value < 0)
    return 0;
  if (value >= 100)
    return 1;
  // From 1 on the value is a percentage: "5" and "0.05" mean the same.
  return value >= 1 ? value / 100 : value;
}

QString cCmdSet::ParseString(const QString& old)
{
  // Takes all the words, not just one. They are joined by single blanks, so wider gaps typed
  // between words are not kept.
  const QString text = m_parameters.join(QLatin1Char(' '));
  if (text.isEmpty()) {
    ShowError(TR("Missing string!"));
    return old;
  }
  return text;
}

int cCmdSet::ParseDisplayMode(int n, int old)
{
  // -1 as the highest number turns numbers off: the mode has to be named. The confirm mode below
  // is read the same way.
  return ParseChoice(n, old, DisplayModeNames, -1, TR("Missing on/off!"), TR("Invalid display mode: %1"));
}

int cCmdSet::ParseConfirmMode(int n, int old)
{
  return ParseChoice(n, old, ConfirmModeNames, -1, TR("Missing confirm mode!"), TR("Invalid confirm mode: %1"));
}

int cCmdSet::GetPaletteType() const
{
  const cDrawWindow* canvas = GetDrawWindow();
  // Without a window or its device the white palette is assumed, so callers still have a type to
  // index the palette tables with.
  return canvas && canvas->GetDisplayDevice() ? canvas->GetDisplayDevice()->GetPaletteType() : bgWhite;
}

// Does two jobs. A number is checked and returned as the index of an entry. A palette name such as
// "Colored" switches the window to that palette, saves the choice and returns -1. So -1 means that
// no entry is left to set, after an error as well as after a switch, and RunOption() stops on it
// in both cases.
int cCmdSet::ParsePaletteIndex(int n)
{
  if (!HasWord(n)) {
    ShowError(TR("Missing palette index!"));
    return -1;
  }
  const QString word = Word(n);
  int value = 0;
  if (ToInteger(word, value)) {
    // The white palette's background is white for good.
    if (value == 0 && GetPaletteType() == bgWhite) {
      ShowError(TR("Palette entry %1 can't be changed in the 'White' palette!").arg(0));
      return -1;
    }
    if (value >= 0 && value <= 127)
      return value;
  } else if ((value = FindStringInTablePrefix(PaletteNames, word)) >= 0) {
    cDrawWindow* canvas = GetDrawWindow();
    if (canvas && canvas->GetDisplayDevice()) {
      canvas->GetDisplayDevice()->SetPaletteType(value);
      canvas->InvalidateAll(false);
    }
    const oDrawing* drawing = GetDrawing();
    // Boards keep their palette under a key of their own; all else, a missing drawing included,
    // goes to the schematic key.
    const bool layout = drawing && drawing->IsBoardContext();
    KelvoRc.SetInt(layout ? QStringLiteral("Brd.Palette") : QStringLiteral("Sch.Palette"), value);
    return -1;
  }
  ShowError(TR("Invalid palette index: %1").arg(word));
  return -1;
}

uint32_t cCmdSet::ParsePaletteValue(int n, uint32_t old)
{
  if (!HasWord(n)) {
    ShowError(TR("Missing palette value!"));
    return old;
  }
  // Base 0 reads "0x" as hexadecimal and a leading "0" as octal.
  bool ok = false;
  // So "0xFF" gives 255, "255" gives the same, and "010" gives 8.
  const uint32_t value = Word(n).toUInt(&ok, 0);
  if (ok)
    return value;
  ShowError(TR("Invalid palette value: %1").arg(Word(n)));
  return old;
}

int cCmdSet::ParseMode(const char* const* table, int highest)
{
  // Looks at the first word only. -1 says that the message has been shown and there is nothing to
  // set.
  return ParseChoice(0, -1, table, highest, TR("Missing mode!"), TR("Invalid option: %1"));
}

int cCmdSet::StoreOnOff(const char* key)
{
  // Writes the store at once instead of leaving it to the destructor, and returns the value so
  // that a caller can update its copy in OptionVariables. After an error the store keeps what it
  // had.
  const int value = ParseOnOff();
  if (value >= 0)
    KelvoRc.SetInt(QString::fromLatin1(key), value);
  return value;
}

// ---- The options ----

void cCmdSet::RedrawCanvas()
{
  if (cDrawWindow* canvas = GetDrawWindow())
    canvas->InvalidateAll(false);
}

void cCmdSet::SetDockPanel(const char* name)
{
  const int state = ParseMode(ThreeStateNames, 2);
  if (state < 0)
    return;
  if (cEditorWindow* window = GetEditorWindow())
    if (QDockWidget* dock = window->FindDockWidget(QString::fromLatin1(name))) {
      // isHidden() asks about the panel itself, not whether it can be seen, so Toggle also works
      // while the window around it is not on screen.
      const bool show = state == 2 ? dock->isHidden() : state == 1;
      if (show)
        dock->show();
      else
        dock->close();
    }
  UpdateActiveWindow(ParameterDisplayAspect);
}

void cCmdSet::RunOption()
{
  oDrawing* drawing = GetDrawing();
  cOptionVariables& options = OptionVariables;
  if (m_optionIndex == soNone)
    return;
  if (m_optionIndex == soSettingsKey) {
    // The key is Word(0), so two words are the least: the key and a value.
    if (m_parameters.size() < 2) {
      ShowError(TR("Missing parameter for %1").arg(Word(0)));
      return;
    }
    // The store is written first and the variables are loaded from it afterwards. Otherwise the
    // destructor would write the old value in OptionVariables back over the new one.
    KelvoRc.Set(Word(0), m_parameters.mid(1).join(QLatin1Char(' ')), true);
    // A key such as Option.PadNames takes effect at once.
    LoadOptionVariables();
    return;
  }
  // The remaining options but the switches of the program need a drawing.
  cDrawingSettings* settings = drawing ? &drawing->GetSettings() : nullptr;
  // settings is null without a drawing, so a case that uses it must test it or leave before.
  switch (m_optionIndex) {
  case soPalette: {
    const int index = ParsePaletteIndex(0);
    // The highlight half derives from the first one; it is not set itself.
    if (index < 0 || index > 63)
      return;
    // A reference into the palette itself. For a bad value ParsePaletteValue() returns the colour
    // passed in, and the assignment changes nothing.
    QRgb& entry = DisplayPalettes[GetPaletteType()][index];
    entry = ParsePaletteValue(1, entry);
    // The background has to be opaque, so its alpha byte is set whatever was typed: 0x00102030
    // becomes 0xFF102030.
    if (index == 0)
      entry |= 0xFF000000u;
    RecomputeHighlightColours();
    return;
  }
  case soColorLayer:
  case soFillLayer:
    if (!drawing)
      return;
    // Layer 0 means that ParseLayer() has reported an error, and the tables stay as they are. A
    // wrong colour or fill style keeps the layer's old one.
    if (const int layer = ParseLayer(0)) {
      cLayerInfo& table = settings->GetLayerInfo();
      if (m_optionIndex == soColorLayer)
        table.colour[layer] = uint8_t(ParseColor(1, table.colour[layer]));
      else
        table.fill[layer] = uint8_t(ParseFillStyle(1, table.fill[layer]));
    }
    drawing->RefreshLayers();
    if (m_optionIndex == soColorLayer)
      if (cEditorWindow* window = GetEditorWindow())
        emit window->LayerVisibilityChanged();
    return;
  case soColorGrid: {
    // The colour belongs to the palette in use and to the kind of grid: style 1 sets the colour of
    // the dots, another style, or no drawing, that of the lines.
    cBackgroundColors& colours = options.backgrounds[GetPaletteType()];
    uint8_t& colour = drawing && drawing->GetGrid().GetStyle() == 1 ? colours.gridDots : colours.gridLines;
    colour = uint8_t(ParseColor(0, colour));
    return;
  }
  case soContext:
    SetContextMenu();
    return;
  case soDisplayMode:
    options.displayMode = ParseDisplayMode(0, options.displayMode);
    return;
  case soPadNames: {
    // StoreOnOff() has written the store, but the copy in the variables must follow: the
    // destructor stores the copy and would bring the old value back. The same holds for
    // Group_Default.
    const int value = StoreOnOff("Option.PadNames");
    if (value >= 0)
      options.padNames = value != 0;
    return;
  }
  case soWireBend:
    SetWireBend();
    return;
  case soReplaceSame:
    if (!HasWord(0))
      ShowError(TR("Missing replace mode!"));
    else if (settings)
      SetReplaceMode(*settings, Word(0));
    return;
  case soOptimizing:
    StoreOnOff("Option.Optimizing");
    return;
  case soMinTextSize:
    // The sign is dropped, here and for the grid size: "-3" counts as 3.
    options.minTextSize = std::abs(ParseInteger(0, options.minTextSize));
    return;
  case soMinGridSize:
    options.minGridSize = std::abs(ParseInteger(0, options.minGridSize));
    return;
  case soGridRedraw:
  case soSnapBended:
  case soRouteMode:
    return;
  case soBeep:
    StoreOnOff("Option.Beep");
    return;
  case soConfirm:
    SetConfirmMode(ParseConfirmMode(0, GetConfirmMode()));
    return;
  case soDrcFill:
    options.drcFillStyle = uint8_t(ParseFillStyle(0, options.drcFillStyle));
    return;
  case soPendingRouteFill:
    options.pendingRouteFillStyle = uint8_t(ParseFillStyle(0, options.pendingRouteFillStyle));
    return;
  case soDiameterMenu:
    // Pads and vias get the same values. The chain stops at the first list that refuses them; the
    // drill menu does the same over pads, vias and holes.
    if (settings && SetMenuValues(settings->padDiameter))
      SetMenuValues(settings->viaDiameter);
    return;
  case soDrillMenu:
    if (settings && SetMenuValues(settings->padDrill) && SetMenuValues(settings->viaDrill))
      SetMenuValues(settings->holeDrill);
    return;
  case soSmdMenu:
    if (settings)
      SetPairMenuValues(settings->smdSize);
    return;
  case soDlineWidthMenu:
  case soDlineExtWidthMenu:
  case soDlineExtLengthMenu:
  case soDlineExtOffsetMenu:
  case soIsolateMenu:
  case soMiterMenu:
  case soRouteRadiusMenu:
  case soSizeMenu:
  case soSpacingMenu:
  case soWidthMenu:
    if (settings)
      SetMenuValues(MenuOfOption(*settings, m_optionIndex));
    return;
  case soUndoLog:
    if (cDrawWindow* canvas = GetDrawWindow())
      canvas->GetUndoHandler().Clear(false);
    return;
  case soBusWireWidth:
    options.busWireWidth = ParseLength(0, options.busWireWidth);
    return;
  case soNetWireWidth:
    options.netWireWidth = ParseLength(0, options.netWireWidth);
    return;
  case soLocking:
    // The control panel hears of this from the destructor, which compares the stored value with
    // the one read in Start().
    StoreOnOff("Option.FileLocking");
    return;
  case soSnapLength:
    options.snapLength = ParseLength(0, options.snapLength);
    return;
  case soCheckConnects: {
    const int value = ParseOnOff();
    if (value >= 0)
      options.checkConnects = value != 0;
    return;
  }
  case soGroupDefault: {
    const int value = StoreOnOff("Option.GroupDefault");
    if (value >= 0)
      options.groupDefault = value != 0;
    return;
  }
  case soCatchFactor:
    options.catchFactor = ParseFactor(0, options.catchFactor);
    return;
  case soSelectFactor:
    options.selectFactor = ParseFactor(0, options.selectFactor);
    return;
  case soUsedLayers:
    SetUsedLayers();
    return;
  case soPolygonRatsnest:
    StoreOnOff("Option.PolygonRatsnest");
    return;
  case soAutoEndNet:
    StoreOnOff("Option.AutoEndNet");
    return;
  case soAutoJunction:
    StoreOnOff("Option.AutoJunction");
    return;
  case soVectorFont: {
    if (!drawing)
      return;
    if (drawing->GetLibrary()) {
      Error(TR("SET VECTOR_FONT ON/OFF can only be used\nin a board or schematic!"));
      return;
    }
    const int value = ParseOnOff();
    if (value >= 0)
      drawing->SetAlwaysVectorFont(value != 0);
    return;
  }
  case soXrefLabelFormat:
    // Only the variable changes here. The destructor compares it with the schematic's own format
    // and passes a new one on to the schematic and the store.
    options.xrefLabelFormat.text = ParseString(GetStringOrFallback(options.xrefLabelFormat));
    return;
  case soXrefPartFormat:
    options.xrefPartFormat.text = ParseString(GetStringOrFallback(options.xrefPartFormat));
    return;
  case soObstacleMode: {
    const int value = ParseMode(ObstacleModeNames, 2);
    if (value >= 0 && settings) {
      settings->obstacleMode = value;
      UpdateActiveWindow(ParameterDisplayAspect);
    }
    return;
  }
  case soLoopRemoval: {
    const int value = ParseOnOff();
    if (value < 0)
      ShowError(TR("Loop Removal can only be On or Off."));
    else if (settings)
      settings->removeLoops = value != 0;
    UpdateActiveWindow(ParameterDisplayAspect);
    return;
  }
  case soViaPattern: {
    if (!HasWord(0)) {
      ShowError(TR("Missing mode!"));
      return;
    }
    // The pattern has to be written in full, unlike the modes that ParseMode() reads. Upper case
    // is accepted because the word is lowered before the exact comparison.
    const QString word = Word(0).toLower();
    const int value = FindStringInTable(ViaPatternNames, word);
    if (value < 0) {
      ShowError(TR("Invalid option: %1").arg(word));
      return;
    }
    if (settings)
      settings->viaPattern = value;
    UpdateActiveWindow(ParameterDisplayAspect);
    return;
  }
  case soSingleLayerMode: {
    const int value = ParseMode(ThreeStateNames, 2);
    if (value < 0 || !settings)
      return;
    // 2 flips the present mode, while 0 and 1 set it, so a repeated On leaves it on.
    settings->SetSingleLayerMode(value == 2 ? !settings->IsSingleLayerMode() : value == 1);
    RedrawCanvas();
    UpdateActiveWindow(ParameterDisplayAspect);
    return;
  }
  case soLiveDrc: {
    const int value = StoreOnOff("Option.LiveDrc");
    if (value >= 0 && drawing)
      if (oBoard* board = drawing->GetBoard())
        board->EnableLiveDrc(value != 0);
    UpdateActiveWindow(ParameterDisplayAspect);
    return;
  }
  case soRipupMode: {
    // More than one word is an error here, whereas the options read by ParseMode() ignore what
    // follows the first.
    if (m_parameters.size() != 1) {
      ShowError(TR("Wrong Number of Prameters!.\n Expected 1(one) Parameter, got %1").arg(m_parameters.size()));
      return;
    }
    const int value = FindStringInTablePrefix(RipupModeNames, Word(0));
    if (value < 0) {
      ShowError(TR("Unknown Parameter %1").arg(Word(0)));
      return;
    }
    if (settings)
      settings->ripupMode = value;
    QueueEvent(evParameterChanged);
    return;
  }
  case soMoveMode: {
    const int value = ParseMode(MoveModeNames, 32);
    if (value >= 0 && settings) {
      settings->moveMode = value;
      UpdateActiveWindow(ParameterDisplayAspect);
    }
    return;
  }
  case soToggleCli:
    if (cEditorWindow* window = GetEditorWindow())
      window->ToggleCommandLine();
    return;
  case soDesignManager:
    SetDockPanel("Design Manager");
    return;
  case soInspector:
    SetDockPanel("Inspector");
    return;
  case soSelectionFilter:
    SetDockPanel("Selection Filter");
    return;
  case soSheets:
    SetDockPanel("Sheets");
    return;
  case soSelectLayers:
    SetSelectLayers();
    return;
  case soSelectTypes:
    SetSelectTypes();
    return;
  case soGroupAnnotations: {
    const int value = ParseMode(AnnotationModeNames, 2);
    if (value < 0)
      return;
    KelvoRc.SetInt(QStringLiteral("Sch.GroupAnnotations"), value);
    RedrawCanvas();
    return;
  }
  default:
    return;
  }
}

// ---- Lists and sets ----

bool cCmdSet::SetMenuValues(cParameterList& list)
{
  // Returns true only if the list was set as a whole or reset; the callers with several lists go
  // on to the next one on that condition.
  if (m_parameters.size() > MenuCapacity) {
    Error(TR("Too many values for menu!"));
    return false;
  }
  // No values means a reset, not an empty menu. The result is true, so the lists that share the
  // option are reset as well.
  if (m_parameters.isEmpty()) {
    list.Reset(true);
    return true;
  }
  list.Clear();
  // The second argument tells the list which value is the last: with three values it is true for i
  // = 2.
  for (int i = 0; i < m_parameters.size(); ++i)
    if (!list.Parse(m_parameters.at(i), i == m_parameters.size() - 1))
      return false;
  return true;
}

bool cCmdSet::SetPairMenuValues(cParameterPairList& list)
{
  if (m_parameters.size() > 2 * MenuCapacity) {
    Error(TR("Too many values for menu!"));
    return false;
  }
  if (m_parameters.isEmpty()) {
    list.Reset(true);
    return false;
  }
  // Checked before the list is cleared, so an odd count leaves the menu as it was.
  if (m_parameters.size() % 2 != 0) {
    Error(TR("Menu needs even number of values!"));
    return false;
  }
  list.Clear();
  // Each pair is handed over as one text: the words 20 and 40 become "20 40". i + 2 equals the
  // size for the last pair, which holds only because the count is even.
  for (int i = 0; i < m_parameters.size(); i += 2)
    if (!list.Parse(m_parameters.at(i) + QLatin1Char(' ') + m_parameters.at(i + 1), i + 2 == m_parameters.size()))
      return false;
  return true;
}

// Words before an "@" choose the current bend style, words after it the styles allowed. If the
// scheme has them all, "2 @ 0 1 3" makes 2 the current style and allows 0, 1 and 3 as the mask 1 +
// 2 + 8 = 11. Of several styles before the "@" the last one counts.
void cCmdSet::SetWireBend()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  if (m_parameters.isEmpty()) {
    ShowError(TR("Missing wire bend!"));
    return;
  }
  cDrawingSettings& settings = drawing->GetSettings();
  // Style and mask are collected in locals, so a wrong word ends the command before the settings
  // have changed.
  int style = settings.wireBend;
  bool cycle = false;
  int cycled = 0;
  for (const QString& word : m_parameters) {
    if (word == QLatin1String("@")) {
      cycle = true;
      continue;
    }
    int value = 0;
    // The number itself must be a style: one whose low byte is a style is none.
    if (!ToInteger(word, value) || value < 0 || value > 255 || !IsBendStyleInScheme(settings.bendScheme, value)) {
      ShowError(TR("Invalid wire bend: %1").arg(word));
      return;
    }
    if (cycle)
      cycled |= 1 << (value % 32);
    else
      style = value;
  }
  // Without an "@" the allowed styles stay as they are; an "@" with nothing after it allows none.
  if (cycle)
    settings.allowedBends = cycled;
  settings.wireBend = style;
  UpdateActiveWindow(ParameterDisplayAspect);
}

// Works on a copy of the layer flags and writes it back near the end, so a word that is no layer
// leaves the drawing untouched. The copy starts with the layers that must stay in use and gains
// the named ones. The order of the names matters too: it becomes the order at the front of the
// layer list.
void cCmdSet::SetUsedLayers()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  uint8_t used[256];
  std::memcpy(used, table.flags, sizeof used);
  // Only layers marked lfUsable lose the active bit; the others keep what they had.
  for (int layer = 1; layer <= 255; ++layer)
    if (used[layer] & lfUsable)
      used[layer] &= uint8_t(~lfActive);
  // Filled by ParseSetup() through the pointer given to the stack, and used only if that call
  // succeeds.
  cLayerSet setupLayers;
  const cDesignRules* rules = drawing->GetDesignRules();
  cLayerStack stack(rules ? rules->GetLayerSetup() : QString(), nullptr, &setupLayers);
  const bool parsed = stack.ParseSetup();
  for (int layer : AlwaysUsedLayers)
    used[layer] |= lfActive;
  // A layer from 1 to 16 that the setup lists, or that exists and holds objects, stays in use
  // whether it is named or not.
  for (int layer = 1; layer <= 16; ++layer)
    if ((parsed && setupLayers.Contains(layer)) ||
        (drawing->FindLayer(layer) && drawing->LayerHoldsObjects(layer)))
      used[layer] |= lfActive;

  QVector<int> named;
  for (int i = 0; i < m_parameters.size(); ++i) {
    // ALL starts over: the names before it are dropped, the flags are copied afresh, and the
    // existing layers are added in ascending order. In "16 ALL" layer 16 thus gets no place at the
    // front, and a layer named after ALL is in the list already and does not move.
    if (m_parameters.at(i).compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
      named.clear();
      std::memcpy(used, table.flags, sizeof used);
      for (int layer = 1; layer <= 255; ++layer)
        if (drawing->FindLayer(layer)) {
          used[layer] |= lfActive;
          named.append(layer);
        }
      continue;
    }
    const int layer = ParseLayer(i);
    // ParseLayer() has shown the message, so Error() gets an empty text. Nothing has been written
    // to the drawing yet.
    if (!layer) {
      Error(QString());
      return;
    }
    // A number from 1 to 255 that this drawing has no layer for is passed over without a message.
    if (drawing->FindLayer(layer)) {
      used[layer] |= lfActive;
      if (!named.contains(layer))
        named.append(layer);
    }
  }

  // The named layers go to the front of the layer list, in the order named.
  cUndoHandler* log = drawing->GetUndoHandler();
  // placed is the layer that the next one has to stand in front of, which is why the loop runs
  // backwards. For 1, 16, 20 it puts 20 before the first layer, then 16 before 20 and 1 before 16,
  // so the list begins with 1, 16, 20.
  oAny* placed = drawing->GetLayers().First();
  for (int i = named.size() - 1; i >= 0; --i) {
    oLayer* layer = drawing->FindLayer(named.at(i));
    // A layer that is in its place already is left alone, so naming the layers in their present
    // order adds no order events to the undo log.
    if (layer != placed && NextLayer(*drawing, layer) != placed) {
      // Recorded while the layer still has its old place in the list; after Take() that place is
      // lost.
      log->AddOrderEvent(layer);
      drawing->Take(layer);
      drawing->Insert(layer, placed);
    }
    placed = layer;
  }

  // Only these bits count as a change: a difference in another flag leads neither to an undo
  // record nor to a redraw.
  const uint8_t shown = lfUsable | lfActive | lfDisplay;
  bool changed = false;
  // Has to run before the table is overwritten, because it compares the old flags with the new
  // ones. The empty function given to ModifyObject() changes nothing; the call is there for the
  // record alone.
  for (int layer = 1; layer <= 255; ++layer)
    if (((table.flags[layer] ^ used[layer]) & shown) != 0)
      if (oLayer* object = drawing->FindLayer(layer)) {
        // Recorded so that undo brings the layer's state back.
        drawing->ModifyObject(object, [] {});
        changed = true;
      }
  bool any = false;
  for (int layer = 1; layer <= 255 && !any; ++layer)
    any = (used[layer] & lfActive) != 0;
  if (!any) {
    ShowError(TR("Must use at least 1 layer!"));
    return;
  }
  std::memcpy(table.flags, used, sizeof used);
  // A layer shows its used bit as its active flag.
  for (int layer = 1; layer <= 255; ++layer)
    if (oLayer* object = drawing->FindLayer(layer))
      object->SetActive((used[layer] & lfActive) != 0);
  if (changed)
    RedrawCanvas();
  QueueEvent(evParameterChanged);
}

// The number of words decides. None removes the entries of all object types, one removes those of
// the type named, two are an error, and three set an entry from type, menu text and command.
// Entries are kept in the store under numbered keys, which end in "MenuContext.Pad.1" for the
// first one of a pad.
void cCmdSet::SetContextMenu()
{
  const oDrawing* drawing = GetDrawing();
  if (m_parameters.size() == 2) {
    ShowError(TR("Missing arguments!"));
    return;
  }
  QString prefix = GetSettingsKeyPrefix(drawing ? drawing->GetSettings().GetMode() : 0) +
                   QStringLiteral("MenuContext.");
  if (!m_parameters.isEmpty()) {
    const int type = FindStringInTablePrefix(ContextTypeNames, Word(0));
    if (type < 0) {
      ShowError(TR("Unknown object type: %1").arg(Word(0)));
      return;
    }
    // The key is built from the table's name, not from the word typed, so the short form "Elem"
    // leads to the same entries as "Element".
    prefix += QLatin1String(ContextTypeNames[type]);
  }
  if (m_parameters.size() <= 1) {
    KelvoRc.RemoveWithPrefix(prefix);
    return;
  }
  const QString text = Word(1);
  // ContextEntryText() takes the menu text back out of this form in the search below, so the two
  // have to agree on the layout.
  const QString value = QuoteForScript(text) + QStringLiteral(" = ") + QuoteForScript(Word(2));
  const QStringList numbers = KelvoRc.GetList(prefix + QLatin1Char('.'));
  // An entry with the same menu text is overwritten under its old number, so setting it again
  // changes its command and adds no second item.
  for (const QString& number : numbers) {
    const QString key = prefix + QLatin1Char('.') + number;
    if (ContextEntryText(KelvoRc.GetString(key)) == text) {
      KelvoRc.Set(key, value);
      return;
    }
  }
  // A new text gets the number after the count: with entries 1 and 2 stored it becomes 3.
  KelvoRc.Set(prefix + QStringLiteral(".%1").arg(numbers.size() + 1), value);
}

void cCmdSet::SetSelectLayers()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const int mode = drawing->GetSettings().GetMode();
  // The key depends on the kind of drawing; a mode that is none of these three uses the bare
  // "CommandPopup.Display".
  const QString key =
    (mode & (emBoard | emSchematic | emLibrary) ? GetSettingsKeyPrefix(mode) : QString()) +
    QStringLiteral("CommandPopup.Display");
  cLayerSet layers;
  ResolveLayerSetDefinition(drawing, m_parameters.join(QLatin1Char(' ')), layers, key, true);
  // The filter pointer can be null; the layers are then not applied, but the event still goes out.
  if (cSelectionFilter* filter = drawing->GetSettings().GetSelectionFilter().data())
    filter->SetSelectableLayers(layers);
  QueueEvent(evParameterChanged);
}

void cCmdSet::SetSelectTypes()
{
  oDrawing* drawing = GetDrawing();
  // "Bus Wire" is typed as Bus_Wire.
  QVector<QByteArray> names;
  for (int type = 0; type < otNone; ++type)
    names.append(GetObjectTypeName(type).replace(QLatin1Char(' '), QLatin1Char('_')).toLatin1());
  // Holds pointers into the byte arrays of names, which must therefore stay alive and unchanged
  // while the table is searched.
  QVector<const char*> table;
  for (const QByteArray& name : names)
    table.append(name.constData());
  table.append(nullptr);
  // Starts empty and takes the words from left to right, so their order counts: "all -Bus_Wire"
  // leaves the bus wires out, while "-Bus_Wire all" puts them back in.
  cLayerSet types;
  // word is a copy, so cutting off the minus sign leaves m_parameters as typed.
  for (QString word : m_parameters) {
    if (word.isEmpty())
      continue;
    if (word.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
      types.InsertRange(0, otNone);
      continue;
    }
    const bool remove = word.startsWith(QLatin1Char('-'));
    if (remove)
      word.remove(0, 1);
    const int type = FindStringInTablePrefix(table.constData(), word);
    // Returns before the filter is touched, so one unknown word keeps the whole old selection of
    // types.
    if (type < 0) {
      ShowError(TR("Unknown Parameter %1").arg(word));
      return;
    }
    if (remove)
      types.Remove(type);
    else
      types.Insert(type);
  }
  QueueEvent(evParameterChanged);
  if (drawing)
    if (cSelectionFilter* filter = drawing->GetSettings().GetSelectionFilter().data())
      filter->SetTypes(types);
}

// ---- The end of the command ----

cCmdSet::~cCmdSet()
{
  // Being in the destructor, this also runs after an error or a cancelled dialog. It stores the
  // options and collects in redraw whether the window has to be painted again.
  oDrawing* drawing = GetDrawing();
  cDrawWindow* canvas = GetDrawWindow();
  const bool layout = drawing && drawing->IsBoardContext();
  cOptionVariables& options = OptionVariables;
  cSettingsStore& store = KelvoRc;
  // The call stands to the left of the ||, so the remaining keys are still stored once one of them
  // has changed.
  const auto storeKeys = [&options, &store](std::initializer_list<const char*> keys) {
    bool changed = false;
    for (const char* key : keys)
      changed = StoreOptionVariable(options, store, key) || changed;
    return changed;
  };
  const auto storeKey = [&options, &store](const char* key) { return StoreOptionVariable(options, store, key); };

  // Compares with the fingerprint taken in Start(), so a change made in the dialog counts as much
  // as one made by words.
  bool redraw = GetOptionFingerprint() != m_optionsSnapshot;
  const bool colours = storeKeys({"Option.GridColorBlackBgDots", "Option.GridColorBlackBgLines",
                                  "Option.ColorBlackBgCanvas", "Option.ColorBlackBgDim",
                                  "Option.ColorBlackBgIndicator", "Option.GridColorWhiteBgDots",
                                  "Option.GridColorWhiteBgLines", "Option.ColorWhiteBgCanvas",
                                  "Option.ColorWhiteBgDim", "Option.ColorWhiteBgIndicator",
                                  "Option.GridColorColoredBgDots", "Option.GridColorColoredBgLines",
                                  "Option.ColorColoredBgCanvas", "Option.ColorColoredBgDim",
                                  "Option.ColorColoredBgIndicator", "Option.HighlightValue",
                                  "Option.MinGridSize"});
  // A change among these keys asks for a redraw here only if the drawing shows its grid.
  if (colours && drawing && drawing->GetGrid().GetDisplay())
    redraw = true;

  // The call comes first for the same reason as in storeKeys: behind a redraw that is already true
  // the option would not be stored.
  redraw = storeKey("Option.MinTextSize") || redraw;
  const bool padNames = storeKey("Option.PadNames");
  redraw = storeKey("Option.GroupDefault") || redraw;
  const bool names = storeKeys({"Option.SignalNamesOnPads", "Option.SignalNamesOnTraces", "Option.ViaLength"});
  // Names on pads and traces matter to a board only; for another drawing their change is stored
  // without asking for a redraw.
  if (layout && (padNames || names))
    redraw = true;
  // The window takes the mode from the variable: 1 is "Real" and turns the real drills on, 0 is
  // "NoDrill".
  if (storeKey("Option.DisplayMode")) {
    if (canvas)
      canvas->SetRealDrills(options.displayMode == 1);
    redraw = redraw || layout;
  }

  // The drill symbols are kept apart from OptionVariables, so they are stored value by value, with
  // the symbols numbered from 0. Here too the call precedes the ||, so that none is left out.
  bool drills = store.SetScaledInt(QStringLiteral("Option.Drill.Symbol.Diameter"), DrillSymbols.diameter, LengthStep);
  drills = store.SetScaledInt(QStringLiteral("Option.Drill.Symbol.Width"), DrillSymbols.width, LengthStep) || drills;
  for (int n = 0; n < DrillSymbolCount; ++n)
    drills = store.SetScaledInt(QStringLiteral("Option.Drill.Symbol.Nr.%1").arg(n), DrillSymbols.drills[n],
                                LengthStep) || drills;
  const bool fills = storeKeys({"Option.DrcFillStyle", "Option.PendingRouteFillStyle"});
  if (layout && (drills || fills))
    redraw = true;

  // Taken from the store, where Live_DRC has written its value; the default of 1 leaves live
  // checking on.
  if (oBoard* board = drawing ? drawing->GetBoard() : nullptr)
    board->EnableLiveDrc(store.GetInt(QStringLiteral("Option.LiveDrc"), 1, true) != 0);

  // Finish() has closed its undo step by now, so it is joined once more, and EndUndoStep() below
  // must match this call.
  if (drawing) {
    // A schematic takes the program's formats; the change joins the command's step.
    drawing->JoinUndoStep(GetCommandLine(QString()));
    if (oSchematic* schematic = drawing->GetSchematic()) {
      const QString label = GetStringOrFallback(options.xrefLabelFormat);
      // Set only if it differs, so a SET that has nothing to do with the formats leaves the
      // schematic and its undo step alone. The part format is handled likewise.
      if (schematic->GetXrefLabelFormat() != label) {
        schematic->SetXrefLabelFormat(label);
        store.Set(QStringLiteral("Option.XrefLabelFormat"), label);
        redraw = true;
      }
      const QString part = GetStringOrFallback(options.xrefPartFormat);
      if (schematic->GetXrefPartFormat() != part) {
        schematic->SetXrefPartFormat(part);
        store.Set(QStringLiteral("Option.XrefPartFormat"), part);
        redraw = true;
      }
    }
    drawing->EndUndoStep();
  }
  redraw = redraw || ArePalettesSaved();

  // The result is dropped: a change of these widths or of the snap length adds no reason for a
  // redraw here.
  storeKeys({"Option.BusWireWidth", "Option.NetWireWidth", "Option.SnapLength"});
  // A second copy of the snap length, which has to follow the variable.
  SnapLengthOption = options.snapLength;
  store.SetDouble(QStringLiteral("Option.CatchFactor"), options.catchFactor);
  store.SetDouble(QStringLiteral("Option.SelectFactor"), options.selectFactor);

  const bool fileLocking = store.GetInt(QStringLiteral("Option.FileLocking"), 0, true) != 0;
  // The panel need not exist. If it does, locking is applied only after a real change, while the
  // signal goes out whether or not anything changed.
  if (cControlPanel* panel = cControlPanel::Existing()) {
    if (fileLocking != m_fileLockingAtStart)
      panel->ApplyFileLocking();
    emit panel->AdjustUserInterface();
  }

  // Stands at the end because the tests above only collect reasons; however many there are, this
  // asks for one redraw.
  if (redraw && drawing) {
    drawing->BumpChangeCounter();
    RedrawCanvas();
  }
}

/*
 * Holds the command table, turns typed lines into queue entries and gives commands their common
 * behaviour. TokenizeCommandLine splits a line into command codes, words, texts and points, which
 * wait in a CommandQueue that owns them. Link ties a command to its window, canvas and queue and
 * has to come first; HandleEvent then takes one entry at a time, routes it to a virtual operation
 * and returns the code that tells the caller whether the command goes on or ends. Commands share
 * the handed-over object and the group action, and a suspended outer command can wait inside
 * another one.
 */
#include "commands/commands.h"
#include "commands/commandicon.h"
#include "commands/runword.h"

#include "commands/menulayer.h"
#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "optionvariables.h"
#include "texttools.h"
#include "model/o_basegroup.h"
#include "u_ctrl/objectcontextmenu.h"
#include "u_ctrl/objectproperties.h"

#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------
// The command table. The order is the code order, which decides what an abbreviation
// means: the first name that begins with it wins.

cCommandTableEntry CommandTable[] = {
    {20, nullptr, ";", "Execute command", 0x0, 0x3f, 37, 0x0},
    {28, &SvgIcons::Add, "Add", "Add a part", 0xe0001, 0x23, 38, 0x3a},
    {29, &SvgIcons::SimMaptoModelGry, "Maptomodel", "Attach a SPICE model to a device", 0x0, 0x2, 86, 0x2a},
    {30, &SvgIcons::AlignLeft, "Align", "Align objects", 0x2000000, 0x1, 40, 0x3a},
    {31, &SvgIcons::Arc, "Arc", "Draw an arc", 0x800a, 0x1b, 41, 0x12},
    {32, nullptr, "Assign", "Assign function keys", 0x0, 0x3f, 42, 0x9},
    {33, &SvgIcons::Attribute, "Attribute", "Define attributes", 0xe1008, 0x23, 43, 0x32},
    {34, &SvgIcons::Auto, "Auto", "Start the autorouter", 0x0, 0x1, 44, 0x1b},
    {35, nullptr, "Board", "Switch to board", 0x0, 0x2, 45, 0x32},
    {36, &SvgIcons::Bus, "Bus", "Draw a bus", 0x114000, 0x2, 46, 0x12},
    {37, &SvgIcons::BusBreakout, "Breakoutbus", "Breakout bus", 0x0, 0x2, 47, 0x12},
    {38, nullptr, "Breakoutsel", "Breakout selection from bus", 0x0, 0x2, 47, 0x12},
    {39, nullptr, "Breakoutsng", "Breakout single net from bus", 0x0, 0x2, 47, 0x12},
    {40, &SvgIcons::BusFromSel, "Busfromsel", "Make bus from selection", 0x0, 0x2, 46, 0x12},
    {41, &SvgIcons::Change, "Change", "Change object properties", 0x0, 0x3b, 48, 0x5a},
    {42, &SvgIcons::Circle, "Circle", "Draw a circle", 0x8008, 0x1b, 51, 0x12},
    {43, nullptr, "Class", "Define net classes", 0x0, 0x3, 52, 0x31},
    {44, nullptr, "Close", "Close this window", 0x0, 0x3f, 53, 0x2},
    {45, &SvgIcons::Connect, "Connect", "Define the pin/pad connections", 0x0, 0x20, 54, 0x1a},
    {46, &SvgIcons::Copy, "Copy", "Copy an object", 0xe0000, 0x3b, 55, 0x62},
    {47, &SvgIcons::Cut, "Cut", "Copy group to clipboard", 0x0, 0x1b, 56, 0x51},
    {48, &SvgIcons::Delete, "Delete", "Delete an object", 0x0, 0x3b, 57, 0x72},
    {49, nullptr, "Description", "Edit description", 0x0, 0x3b, 58, 0xa},
    {50, &SvgIcons::Dimension, "Dimension", "Draw a dimension", 0x800008, 0x1b, 59, 0x32},
    {51, &SvgIcons::Display, "Display", "Show/hide/edit layers", 0x0, 0x3f, 60, 0x9},
    {52, &SvgIcons::Drc, "Drc", "Design Rule Check", 0x0, 0x1, 61, 0x19},
    {53, &SvgIcons::Edit, "Edit", "Edit device, footprint or symbol", 0x0, 0x3f, 62, 0x2a},
    {54, &SvgIcons::PersistentGroupEdit, "Editgroup", "Edit groups to add/remove objects", 0x0, 0x2, 63, 0xa},
    {55, &SvgIcons::Erc, "Erc", "Electrical Rule Check", 0x0, 0x3, 65, 0x11},
    {56, &SvgIcons::Errors, "Errors", "Show errors found by ERC or DRC", 0x0, 0x3, 66, 0x11},
    {57, nullptr, "Export", "Export data", 0x0, 0x3f, 67, 0x9},
    {58, &SvgIcons::Fanout, "Fanout", "Fanout Devices and Signals", 0x800a008, 0x1, 130, 0x12},
    {59, &SvgIcons::Filter, "Filter", "Run Filter", 0x0, 0x3, 69, 0x12},
    {60, &SvgIcons::Frame, "Frame", "Draw a frame", 0x200008, 0x1b, 70, 0x12},
    {61, &SvgIcons::Gateswap, "Gateswap", "Swap equivalent gates", 0x0, 0x2, 71, 0x32},
    {62, nullptr, "Exportstep", "Translate board to 3d step file", 0x0, 0x1, 152, 0x8},
    {63, &SvgIcons::Grid, "Grid", "Change the grid settings", 0x0, 0x3f, 72, 0x9},
    {64, &SvgIcons::Group, "Group", "Define a group", 0x0, 0x3b, 73, 0x13},
    {65, &SvgIcons::Help, "Help", "Get help", 0x0, 0x3f, 74, 0x1},
    {66, &SvgIcons::Hole, "Hole", "Draw a hole", 0x4, 0x11, 75, 0x16},
    {67, &SvgIcons::Info, "Info", "Show/edit object properties", 0x0, 0x3b, 76, 0x11},
    {68, &SvgIcons::Invoke, "Invoke", "Activate another gate from a device", 0xe0000, 0x2, 77, 0x32},
    {69, &SvgIcons::Junction, "Junction", "Place a net junction", 0x0, 0x2, 78, 0x36},
    {70, &SvgIcons::Label, "Label", "Place a label displaying a net/bus name", 0x4e1008, 0x2, 79, 0x12},
    {71, nullptr, "Launch", "Launch package generator/web-based search", 0x0, 0x24, 82, 0x8},
    {72, nullptr, "Layer", "Change the current layer", 0x0, 0x3f, 83, 0x9},
    {73, &SvgIcons::Wire, "Line", "Draw lines", 0x11c008, 0x1b, 84, 0x32},
    {74, &SvgIcons::Lock, "Lock", "Lock position of a part", 0x0, 0x11, 85, 0x52},
    {75, &SvgIcons::SimAddModelGry, "Addmodel", "Add SPICE model", 0x0, 0x22, 39, 0x2a},
    {76, &SvgIcons::Package3d, "Edit3d", "Edit the 3d Model of an element/part", 0x0, 0x3, 64, 0x1},
    {77, nullptr, "Custom3d", "Add a 3d model to an element/part", 0x0, 0x3, 49, 0x1},
    {78, nullptr, "Overrideremove", "Remove the overridden 3d Model of an element/part", 0x0, 0x3, 125, 0x1},
    {79, &SvgIcons::Mark, "Mark", "Place mark to display relative coordinates", 0x0, 0x3b, 88, 0x1},
    {80, &SvgIcons::Meander, "Meander", "Replace a part of a wire with a meander", 0x0, 0x1, 89, 0x12},
    {81, nullptr, "Menu", "Define the command menu", 0x0, 0x3f, 90, 0x1},
    {82, nullptr, "Manufacturing", "Manufacturing tools & preview", 0x0, 0x1, 87, 0x0},
    {83, &SvgIcons::Mirror, "Mirror", "Mirror an object", 0x0, 0x1b, 91, 0x72},
    {84, &SvgIcons::MiterStraight, "Miter", "Miter wires", 0x100000, 0x1b, 92, 0x12},
    {85, &SvgIcons::Module, "Module", "Create a module and add a module instance", 0x1, 0x2, 93, 0x3a},
    {86, &SvgIcons::Move, "Move", "Move an object", 0x800e0000, 0x3b, 94, 0x72},
    {87, &SvgIcons::Name, "Name", "Define the name of an object", 0x0, 0x3b, 95, 0x32},
    {88, &SvgIcons::Net, "Net", "Draw an electrical connection", 0x114030, 0x2, 96, 0x32},
    {89, &SvgIcons::NetPinBreakout, "Netbreakout", "Breakout nets from pins", 0x20, 0x2, 96, 0x33},
    {90, &SvgIcons::PersistentGroupNew, "Newgroup", "Create a new persistent group", 0x0, 0x2, 97, 0xa},
    {91, nullptr, "Open", "Open a library", 0x0, 0x3f, 98, 0xa},
    {92, &SvgIcons::Optimize, "Optimize", "Join wire segments which lie in a straight line", 0x0, 0x1f, 99, 0x13},
    {93, &SvgIcons::Package, "Package", "Define a package variant", 0x0, 0x20, 100, 0x1a},
    {94, &SvgIcons::Pad, "Pad", "Draw a pad", 0x80040, 0x10, 101, 0x16},
    {95, &SvgIcons::PadArray, "Padarray", "Draw a pad array", 0x80040, 0x10, 102, 0x16},
    {96, &SvgIcons::Paintroller, "Paintroller", "Paint object properties", 0x0, 0x3b, 50, 0x1a},
    {97, &SvgIcons::Paste, "Paste", "Insert content of clipboard", 0xe0000, 0x1b, 103, 0x12},
    {98, &SvgIcons::Pattern, "Pattern", "Create pattern", 0x0, 0x3b, 104, 0x2a},
    {99, &SvgIcons::Pin, "Pin", "Draw a pin", 0x80, 0x8, 105, 0x16},
    {100, &SvgIcons::PlacePins, "Pinarray", "Draw an array of pins", 0x80, 0x8, 106, 0x16},
    {101, nullptr, "Pinbreakout", "Breakout pins", 0x0, 0x8, 107, 0x16},
    {102, &SvgIcons::Pinswap, "Pinswap", "Swap equivalent pins/pads", 0x0, 0x3, 109, 0x32},
    {103, nullptr, "Pintobus", "Connect pins to bus", 0x0, 0x8, 108, 0x16},
    {104, &SvgIcons::Polygon, "Polygon", "Draw a polygon", 0x10c108, 0x1b, 110, 0x12},
    {105, &SvgIcons::Polygon, "Polygonize", "Turn closed set of wires into polygon", 0x0, 0x1b, 110, 0x52},
    {106, &SvgIcons::Polygon, "PolygonizeCopy", "Copy closed set of wires into polygon", 0x0, 0x1b, 110, 0x52},
    {107, &SvgIcons::Polygon, "PolygonizeReplace", "Convert closed set of wires into polygon", 0x0, 0x1b, 110, 0x52},
    {108, &SvgIcons::Port, "Port", "Create a port", 0x1000000, 0x2, 112, 0x3a},
    {109, &SvgIcons::Prefix, "Prefix", "Define default prefix for this deviceset", 0x0, 0x20, 113, 0x1a},
    {110, &SvgIcons::Print, "Print", "Print drawing", 0x0, 0x3b, 114, 0x19},
    {111, nullptr, "Halcynteam", "Publish files to Halcyn Team.", 0x0, 0x1, 149, 0xb},
    {112, &SvgIcons::QuickRouteAirwire, "Qrouteairwire", "Quick Route Airwire", 0xa008, 0x1, 115, 0x12},
    {113, &SvgIcons::QuickRouteSignal, "Qroutesignal", "Quick Route Signal", 0x8008, 0x1, 116, 0x12},
    {114, &SvgIcons::QuickRouteMultiAirwire, "Qroutemulti", "Quick Route Multiple Airwires", 0x8008, 0x1, 117, 0x12},
    {115, &SvgIcons::QuickRouteSmooth, "Qroutesmooth", "Smooth Selected Signal", 0x8, 0x1, 118, 0x12},
    {116, nullptr, "Quit", "Leave the program", 0x0, 0x3f, 119, 0x2},
    {117, &SvgIcons::Ratsnest, "Ratsnest", "Calculate shortest airwires", 0x0, 0x1, 120, 0x13},
    {118, &SvgIcons::Rect, "Rect", "Draw a rectangle", 0x8, 0x1b, 121, 0x12},
    {119, &SvgIcons::Redo, "Redo", "Redo actions that have been undone", 0x0, 0x3b, 122, 0x33},
    {120, nullptr, "Remove", "Remove an object", 0x0, 0x3c, 123, 0x2a},
    {121, &SvgIcons::DeleteSpice, "Removemodel", "Remove SPICE model", 0x0, 0x22, 124, 0x2a},
    {122, nullptr, "Rename", "Rename an object", 0x0, 0x3c, 126, 0xa},
    {123, &SvgIcons::Replace, "Replace", "Replace a part with a different device", 0x200, 0x3, 127, 0x3a},
    {124, &SvgIcons::Smash, "Reposition", "Separate name/value from part", 0x40000000, 0x3, 142, 0x52},
    {125, &SvgIcons::Reroute, "Reroute", "Reroute a device or signal", 0x8, 0x1, 130, 0x12},
    {126, &SvgIcons::Ripup, "Ripup", "Ripup routed tracks to airwires", 0x20000000, 0x1, 128, 0x52},
    {127, &SvgIcons::Rotate, "Rotate", "Rotate an object", 0xe0000, 0x1b, 129, 0x72},
    {128, &SvgIcons::Route, "Route", "Route Airwire", 0x10e008, 0x1, 130, 0x12},
    {129, &SvgIcons::DifferentialPairRoute, "Routediff", "Route a Differential Pair", 0x10e008, 0x1, 131, 0x12},
    {130, &SvgIcons::MultiWireRoute, "Routemulti", "Route Multiple Airwires", 0x10e008, 0x1, 132, 0x12},
    {131, &SvgIcons::Run, "Run", "Run a User Language Program", 0x0, 0x3f, 133, 0xa},
    {132, &SvgIcons::Script, "Script", "Execute a script file", 0x0, 0x3f, 134, 0xa},
    {133, nullptr, "Set", "Set program parameters", 0x0, 0x3f, 135, 0x9},
    {134, &SvgIcons::Show, "Show", "Show objects", 0x0, 0x3b, 136, 0x11},
    {135, &SvgIcons::Signal, "Signal", "Define electrical connection", 0x10, 0x1, 137, 0x12},
    {136, &SvgIcons::SimSimulateGry, "Simulation", "Run simulation", 0x0, 0x2, 140, 0x10},
    {137, &SvgIcons::SimOperatingPointAnalysisGry, "Simoptoggle", "Toggle simulation results", 0x0, 0x2, 141, 0x10},
    {138, &SvgIcons::Slice, "Slice", "Slice lines", 0x4008000, 0x3, 139, 0x52},
    {139, &SvgIcons::Smash, "Smash", "Separate name/value from part", 0x40000000, 0x3, 142, 0x52},
    {140, &SvgIcons::Smd, "Smd", "Draw a surface mount pad", 0x80c08, 0x10, 143, 0x16},
    {141, &SvgIcons::SmdArray, "Smdarray", "Draw an array of surface mount pads", 0x0, 0x10, 144, 0x16},
    {142, nullptr, "Snake", "Play Snake", 0x0, 0x1, 87, 0x0},
    {143, &SvgIcons::SimSourceDigital, "Dsourcesetup", "Setup a digital source for simulation", 0x0, 0x2, 146, 0x2a},
    {144, &SvgIcons::SimSourceAnalog, "Sourcesetup", "Setup a source for simulation", 0x0, 0x2, 145, 0x2a},
    {145, &SvgIcons::Spline, "Spline", "Draw a spline", 0x8008, 0x1, 138, 0x12},
    {146, &SvgIcons::Split, "Split", "Split/bend a line", 0x104000, 0x1b, 147, 0x12},
    {147, nullptr, "Halcynsync", "Synchronise a board with a Halcyn PCB", 0x0, 0x1, 148, 0xb},
    {148, nullptr, "Halcynlink", "Synchronise a board with a Halcyn PCB", 0x0, 0x1, 148, 0xb},
    {149, nullptr, "Technology", "Define technologies for a device", 0x0, 0x20, 150, 0x1a},
    {150, &SvgIcons::Text, "Text", "Draw a text", 0xe1008, 0x1b, 151, 0x1e},
    {151, &SvgIcons::Undo, "Undo", "Undo previous operations", 0x0, 0x3b, 153, 0x33},
    {152, &SvgIcons::PersistentGroupUngroup, "Ungroup", "Remove persistent group", 0x0, 0x2, 154, 0xa},
    {153, nullptr, "Update", "Update library objects", 0x0, 0x3, 155, 0x2b},
    {154, &SvgIcons::Use, "Use", "Open library manager", 0x0, 0x3, 156, 0xb},
    {155, &SvgIcons::Value, "Value", "Define the value of an object", 0x0, 0x23, 157, 0x3a},
    {156, nullptr, "Variant", "Manage assembly variants", 0x0, 0x3, 158, 0x3a},
    {157, &SvgIcons::Via, "Via", "Draw a via", 0x2000, 0x1, 159, 0x16},
    {158, &SvgIcons::SimVoltageProbeGry, "Vprobe", "Place a voltage probe on a net", 0x4e1008, 0x2, 80, 0x12},
    {159, &SvgIcons::SimVoltagePhaseProbeGry, "Vpprobe", "Place a phase probe on a net", 0x4e1008, 0x2, 81, 0x12},
    {160, nullptr, "Window", "Select the visible drawing area", 0x0, 0x3b, 160, 0x11},
    {161, &SvgIcons::Wire, "Wire", "Draw lines", 0x11c008, 0x1b, 161, 0x32},
    {162, nullptr, "Write", "Save drawing", 0x0, 0x3f, 162, 0xb},
    {0, nullptr, nullptr, nullptr, 0x0, 0x0, 0, 0x0},
};

bool cCommandTableEntry::HasIcon() const
{
  return icon != nullptr;
}

QString cCommandTableEntry::GetDescription() const
{
  // The closing record of the table has no description, which gives a null text here.
  return description ? Translate(KELVO_SOURCE_FILE, description, nullptr) : QString();
}

const cCommandTableEntry* FindCommandByName(const char* latin1)
{
  if (!latin1 || !*latin1)
    return nullptr;
  const size_t length = std::strlen(latin1);
  // The folded copy lives in a buffer of 16 bytes, so longer input is turned away before it is
  // copied.
  if (length > 15)
    return nullptr;
  char folded[16];
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(latin1[i]);
    const bool ascii = c < 0x80;
    // The first letter becomes a capital and the others small, as in "Move", so "MOV" and "mov"
    // both look for "Mov". Bytes from 0x80 up are copied unchanged, because toupper and tolower
    // would treat them by locale.
    folded[i] = char(!ascii ? c : i == 0 ? std::toupper(c) : std::tolower(c));
  }
  // Comparing just the typed length makes abbreviations work, and the table order settles ties:
  // "wi" finds Window with code 160 before Wire with 161. Inserting a record can therefore change
  // what a short form means.
  for (const cCommandTableEntry* record = CommandTable; record->name; ++record)
    if (std::strncmp(record->name, folded, length) == 0)
      return record;
  return nullptr;
}

int GetCommandCode(const QString& name)
{
  // The temporary Latin-1 text lives until the end of this statement; the result points into the
  // table and does not depend on it.
  const cCommandTableEntry* record = FindCommandByName(name.toLatin1().constData());
  return record ? int(record->code) : 0;
}

const cCommandTableEntry* FindCommandByCode(int code, const cCommandTableEntry* table)
{
  // The index is computed, not searched: record 0 is the ";" and the commands follow without gaps,
  // so Add with code 28 is at 1 and Align with 30 at 3. A code outside the range gives null.
  int index;
  if (code == evEndOfCommand)
    index = 0;
  else if (code >= FirstCommandCode && code <= LastCommandCode)
    index = code - (FirstCommandCode - 1);
  else
    return nullptr;
  const cCommandTableEntry* record = &table[index];
  // Catches a table whose records were inserted, removed or reordered without renumbering; the
  // lookup would otherwise return a neighbouring command.
  if (int(record->code) != code)
    Abort(QStringLiteral("Command code table error: (index: %1, cmdCode: %2 expected: %3)!\n")
              .arg(index)
              .arg(record->code)
              .arg(code));
  return record;
}

void RunCommandWithWord(cCommand& command, int code, oDrawing* drawing, const QString& word)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!window)
    return;
  // The command works on the window's own queue, so entries it queues are handled there after this
  // call.
  command.Link(window, canvas, &window->GetQueue(), FindCommandByCode(code));
  // Runs the steps directly instead of through HandleEvent: start, one word, finish. An error in
  // either of the first two skips Finish. AfterParameters is not called, and the command object
  // stays with the caller.
  if (command.Start() != cCommand::csError && command.WordParameter(word) != cCommand::csError)
    command.Finish();
}

QIcon GetCommandIcon(int code)
{
  const cCommandTableEntry* entry = FindCommandByCode(code);
  // Returns a copy of the table's icon. A missing record and a record without an icon both give an
  // empty one.
  return entry && entry->icon ? *entry->icon : QIcon();
}

QString GetCommandName(int code)
{
  const cCommandTableEntry* record = FindCommandByCode(code);
  return record ? record->GetName() : QString();
}

QString GetCommandDescription(int code)
{
  const cCommandTableEntry* record = FindCommandByCode(code);
  return record ? record->GetDescription() : QString();
}

int GetCommandHelpTopic(int code)
{
  const cCommandTableEntry* record = FindCommandByCode(code);
  return record ? int(record->helpTopic) : 0;
}

// Bit 0 stands for the first name and bit 5 for the last: the mask 0x23 has bits 0, 1 and 5 and
// gives Board, Schematic and Device. Higher bits are ignored.
QStringList GetEditorKindNames(int mask)
{
  static const char* const names[] = {"Board", "Schematic", "Library", "Symbol", "Footprint", "Device"};
  QStringList result;
  for (int bit = 0; bit < 6; ++bit)
    if (mask & (1 << bit))
      result << QString::fromLatin1(names[bit]);
  return result;
}

// ---------------------------------------------------------------------------------
// Queue entries

cEvent::cEvent(int code, const QString& text) : code(code), payload(new QString(text)) {}

cEvent::cEvent(int code, int32_t x, int32_t y, uint32_t flags, int extra)
    : code(code), x(x), y(y), flags(flags), extra(extra)
{
}

// The event is copied because Qt's own object does not outlive its delivery, while the entry may
// wait in the queue. x and y are pixels of the canvas, which ToDrawing converts later.
cEvent::cEvent(const QMouseEvent& event, int32_t x, int32_t y)
    : code(evMouse), payload(new QMouseEvent(event)), x(x), y(y), flags(uint32_t(event.modifiers()))
{
}

// The entry takes over the reader and deletes it in its destructor.
cEvent::cEvent(cScriptReader* reader) : code(evScript), payload(reader) {}

cEvent::~cEvent()
{
  // The payload is an untyped pointer, and the code alone says what it points to. A code must
  // therefore not be changed between the mouse, the script and the other kinds once the entry
  // exists.
  if (code == evMouse)
    delete static_cast<QMouseEvent*>(payload);
  else if (code == evScript)
    delete static_cast<cScriptReader*>(payload);
  else
    delete static_cast<QString*>(payload);
}

QString cEvent::GetText() const
{
  // Mouse and script entries hold something other than a text; reading their payload as one would
  // be undefined.
  if (code == evMouse || code == evScript || !payload)
    return QString();
  return *static_cast<const QString*>(payload);
}

QMouseEvent* cEvent::GetMouseEvent() const
{
  return code == evMouse ? static_cast<QMouseEvent*>(payload) : nullptr;
}

cScriptReader* cEvent::GetScriptReader() const
{
  return code == evScript ? static_cast<cScriptReader*>(payload) : nullptr;
}

bool IsPlainMouseMove(const cEvent& entry)
{
  const QMouseEvent* mouse = entry.GetMouseEvent();
  if (!mouse || mouse->type() != QEvent::MouseMove)
    return false;
  const Qt::MouseButtons buttons = mouse->buttons();
  // A move counts as plain with no button, with the left one alone, or with the right one as long
  // as the middle one is up. Left and right together pass; a drag with the middle button does not.
  return buttons == Qt::NoButton || buttons == Qt::LeftButton ||
         ((buttons & Qt::RightButton) && !(buttons & Qt::MiddleButton));
}

// ---------------------------------------------------------------------------------
// Queue operations

CommandQueue::~CommandQueue()
{
  // The queue owns its entries, so whatever was not taken out is deleted with it.
  ClearCommandQueue(*this);
}

void InitEmptyList(CommandQueue& queue)
{
  // Forgets the pointers without deleting the entries; ClearCommandQueue is the one that deletes
  // them.
  queue.entries.clear();
}

// From here on the queue owns the entry. Several entries put to the front one after the other come
// out in reverse order.
void QueueCommand(CommandQueue& queue, cEvent* entry, bool front)
{
  if (!entry)
    return;
  if (front)
    queue.entries.push_front(entry);
  else
    queue.entries.push_back(entry);
}

void QueueCommandsFirst(CommandQueue& queue, CommandQueue& list)
{
  // Moves from the back of the list to the front of the queue, which keeps the order: A, B before
  // X gives A, B, X. The list ends up empty, so its destructor cannot delete what the queue now
  // owns.
  while (!list.entries.empty()) {
    queue.entries.push_front(list.entries.back());
    list.entries.pop_back();
  }
}

void QueueCommandsLast(CommandQueue& queue, CommandQueue& list)
{
  while (!list.entries.empty()) {
    queue.entries.push_back(list.entries.front());
    list.entries.pop_front();
  }
}

// With take the caller becomes the owner and has to delete the entry; without it the pointer is
// borrowed and holds only until the queue drops the entry.
cEvent* GetFirstQueued(CommandQueue& queue, bool take)
{
  if (queue.entries.empty())
    return nullptr;
  cEvent* entry = queue.entries.front();
  if (take)
    queue.entries.pop_front();
  return entry;
}

cEvent* GetLastQueued(const CommandQueue& queue)
{
  return queue.entries.empty() ? nullptr : queue.entries.back();
}

// Takes the entry out but does not delete it, so ownership goes back to the caller. An entry that
// is not in the queue is ignored.
void RemoveQueued(CommandQueue& queue, cEvent* entry)
{
  auto found = std::find(queue.entries.begin(), queue.entries.end(), entry);
  if (found != queue.entries.end())
    queue.entries.erase(found);
}

cScriptReader* FindQueuedScript(const CommandQueue& queue)
{
  // Finds the script nearest to the front. The reader still belongs to its entry and goes away
  // with it.
  for (const cEvent* entry : queue.entries)
    if (entry->code == evScript)
      return entry->GetScriptReader();
  return nullptr;
}

bool HasMoreParameters(const CommandQueue& queue)
{
  // A running script counts as having more parameters even with an empty queue, since its further
  // lines are not queued yet.
  if (IsScriptRunning())
    return true;
  return !queue.entries.empty() && queue.entries.front()->code != evEndOfLine;
}

int SkipToEndOfCommand(CommandQueue& queue)
{
  while (!queue.entries.empty()) {
    cEvent* entry = queue.entries.front();
    // Undo markers are left in place: skipping over one would leave a step open or close one
    // twice. The result is 0 then, as for a queue that runs out.
    if (entry->code == evBeginUndoStep || entry->code == evEndUndoStep)
      return 0;
    queue.entries.pop_front();
    // The code is read before the entry is deleted. The end marker itself is removed too, so the
    // caller has to act on the returned code, because nobody will meet that marker again.
    const int code = entry->code;
    delete entry;
    if (code == evEndOfLine || code == evEndOfCommand)
      return code;
  }
  return 0;
}

void DropQueuedCommands(CommandQueue& queue)
{
  // Stops in front of an end-of-step marker, so an undo step that is open can still be closed.
  while (!queue.entries.empty() && queue.entries.front()->code != evEndUndoStep) {
    delete queue.entries.front();
    queue.entries.pop_front();
  }
}

void ClearCommandQueue(CommandQueue& queue)
{
  DropQueuedCommands(queue);
  // What lies behind an end-of-step marker goes too: the list is given up.
  for (cEvent* entry : queue.entries)
    delete entry;
  queue.entries.clear();
}

// ---------------------------------------------------------------------------------
// Tokenizer

namespace TokenizerDetail {

// These four characters end a word. Inside a point the wider isSpace of Qt is used instead.
bool IsSeparator(QChar c)
{
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The bits of a modifier letter inside a point, or 0.
uint32_t PointModifier(QChar c)
{
  // The letters are compared as capitals; ParsePoint folds them first, so "(r 1 2)" works as well.
  switch (c.unicode()) {
  case '>': return pmRightClick;
  case '@': return pmCursor;
  case 'R': return pmRelative;
  case 'P': return pmPolar;
  case 'A': return pmAlt;
  case 'C': return pmControl;
  case 'S': return pmShift;
  default: return 0;
  }
}

// The largest polar angle, in degrees. Up to it a double holds the typed angle to
// within 1e-8 degrees, which moves a point at the largest radius a coordinate holds
// by less than half a unit; beyond it the digits that say where in its turn the
// angle ends are lost, and the point could lie anywhere on its circle.
constexpr double MaxPolarDegrees = 1e8;

} // namespace TokenizerDetail

void cCommandTokenizer::EmitWord()
{
  // Nothing is queued when no character lies between start and position, as for the second of two
  // blanks.
  if (wordStart < position) {
    const QString word = text.mid(wordStart, position - wordStart);
    int code = 0;
    // Just the first word after the start or a ";" is looked up as a command. In "MOVE R1" the
    // first word becomes a code and "R1" stays a text. A name that is not in the table is queued
    // as a word as well.
    if (atCommandName) {
      atCommandName = false;
      code = GetCommandCode(word);
    }
    QueueCommand(*queue, code != 0 ? new cEvent(code) : new cEvent(evWord, word), false);
  }
  // Steps over the separator that ended the word, so callers must not advance the position
  // themselves.
  ++position;
  wordStart = position;
}

void cCommandTokenizer::ParseQuotedString()
{
  // '' is an empty text, which is a value; a null text would stand for none given.
  QString collected(QLatin1String(""));
  while (position < end) {
    const QChar c = text[position++];
    if (c == QLatin1Char('\'')) {
      // A doubled quote stands for one quote: 'it''s' gives it's. A single quote ends the text,
      // and so does the end of the line when the closing quote is missing.
      if (position < end && text[position] == QLatin1Char('\'')) {
        collected += c;
        ++position;
        continue;
      }
      break;
    }
    // Tabs and line breaks inside the quotes become blanks, one for each character.
    collected += c.isSpace() ? QChar(QLatin1Char(' ')) : c;
  }
  QueueCommand(*queue, new cEvent(evQuoted, collected), false);
  wordStart = position;
}

bool cCommandTokenizer::ParseNumber(int32_t& value, bool angle, double& number)
{
  while (position < end && text[position].isSpace())
    ++position;
  const int start = position;
  // A number ends at a blank or at the closing parenthesis, which stays unread for ParsePoint.
  while (position < end && !text[position].isSpace() && text[position] != QLatin1Char(')'))
    ++position;
  const QString token = text.mid(start, position - start);
  if (token.isEmpty())
    return false;
  if (angle) {
    // An angle that does not read counts as 0; one that reads as no finite number
    // ("nan", "inf"), or as one so large that the double holding it no longer tells
    // where in its turn it ends, makes no point at all.
    bool ok = false;
    number = ParseDouble(token, &ok);
    if (!ok)
      number = 0;
    return std::isfinite(number) && std::fabs(number) <= TokenizerDetail::MaxPolarDegrees;
  }
  // With a grid the length is read by the grid's own rules; without one, millimetres are passed as
  // the unit.
  value = gridParameters ? gridParameters->ParseLength(token) : ParseLengthWithUnit(token, unitMm);
  return value != InvalidLength;
}

// Starts just behind the opening parenthesis and returns true once the closing one has been read
// and the point queued. False leaves the message to TokenizeCommandLine.
bool cCommandTokenizer::ParsePoint()
{
  int32_t x = 0, y = 0;
  bool haveX = false, haveY = false, numberRead = false, blankSeen = false;
  uint32_t modifiers = 0;
  while (position < end) {
    // Only this comparison copy is folded to a capital; ParseNumber reads the original text.
    const QChar c = text[position].toUpper();
    if (c.isSpace()) {
      blankSeen = true;
      ++position;
      continue;
    }
    if (c == QLatin1Char(')')) {
      // Both coordinates are required, so "()" and "(5)" are refused, while "(@)" passes because
      // the cursor sign sets both.
      if (!haveX || !haveY)
        return false;
      ++position;
      QueueCommand(*queue, new cEvent(evPoint, x, y, modifiers), false);
      wordStart = position;
      return true;
    }
    // Modifiers may stand in front of or between the numbers and add up: "(>R 1 2)" carries the
    // right-click and the relative bit.
    if (const uint32_t bits = TokenizerDetail::PointModifier(c)) {
      if (bits == pmCursor) {
        // The cursor position: no numbers after it, none before.
        if (numberRead)
          return false;
        // The zeros are placeholders. HandlePoint replaces them by the snapped cursor position
        // when the command receives the point. A number after the sign finds both coordinates
        // taken and fails below.
        x = y = 0;
        haveX = haveY = true;
      }
      modifiers |= bits;
      ++position;
      continue;
    }
    double unused = 0;
    if (!haveX) {
      if (!ParseNumber(x, false, unused))
        return false;
      haveX = numberRead = true;
    } else if (!haveY && blankSeen) {
      // The P has to be read before the second number, since that number is taken as an angle or
      // as a length right here.
      const bool polar = (modifiers & pmPolar) != 0;
      double degrees = 0;
      if (!ParseNumber(y, polar, degrees))
        return false;
      if (polar) {
        // Whole turns off first: the remainder is exact, the product of a large angle
        // with pi is not.
        const double radius = x, radians = std::fmod(degrees, 360.0) * M_PI / 180.0;
        // x still holds the radius, which is why it was copied first. A radius of 10 with 90
        // degrees gives (0, 10), and 450 degrees gives the same point.
        x = RoundToInt(radius * std::cos(radians));
        y = RoundToInt(radius * std::sin(radians));
      }
      haveY = numberRead = true;
    } else {
      return false;
    }
  }
  // The text ended before the closing parenthesis.
  return false;
}

bool TokenizeCommandLine(cCommandTokenizer& tokenizer, const cGridSnap* grid, CommandQueue& queue,
                         const QString& text, bool comments, bool commandFirst)
{
  // The tokenizer works on members that the parse methods share: position is the next character to
  // read, wordStart the beginning of the word being collected. When both are equal, a new token
  // may begin.
  cCommandTokenizer& t = tokenizer;
  t.text = text;
  t.gridParameters = grid;
  t.queue = &queue;
  t.wordStart = t.position = 0;
  t.end = text.size();
  t.atCommandName = commandFirst;
  while (t.position < t.end) {
    const QChar c = text[t.position];
    if (TokenizerDetail::IsSeparator(c)) {
      t.EmitWord();
    } else if (c == QLatin1Char('#') && comments) {
      // Moving the end back ends the loop, and the word collected so far is still sent out below.
      // With comments on, a "#" in the middle of a word cuts it there.
      t.end = t.position;
    } else if (c == QLatin1Char('\'') && t.position == t.wordStart) {
      // A quote opens a text only at the beginning of a word, so the apostrophe in "don't" stays
      // an ordinary character. The parenthesis of a point follows the same rule.
      ++t.position;
      t.wordStart = t.position;
      t.ParseQuotedString();
      t.atCommandName = false;
    } else if (c == QLatin1Char('(') && t.position == t.wordStart) {
      const int start = t.position;
      ++t.position;
      if (!t.ParsePoint()) {
        // The message shows at most 20 characters: a longer rest is cut to 17 and three dots.
        // Entries queued before the bad point stay in the queue.
        QString shown = text.mid(start);
        if (shown.size() > 20)
          shown = shown.left(17) + QStringLiteral("...");
        ShowError(TR("Invalid point: ") + shown);
        return false;
      }
      t.atCommandName = false;
    } else if (c == QLatin1Char(';') && !commandFirst) {
      // In this mode the ";" just ends reading: no end marker is queued, and the text behind it is
      // left alone.
      t.EmitWord();
      return true;
    } else if (c == QLatin1Char(';')) {
      t.EmitWord();
      QueueCommand(queue, new cEvent(evEndOfCommand), false);
      t.atCommandName = true;
      // The rest is queued unread, so it is split up when its turn comes. "MOVE R1; WIRE" gives
      // the code of Move, the word "R1", the end of the command and the text " WIRE".
      if (t.position < text.size())
        QueueCommand(queue, new cEvent(evCommandText, text.mid(t.position)), false);
      return true;
    } else {
      ++t.position;
    }
  }
  t.EmitWord();
  const cEvent* last = GetLastQueued(queue);
  // "MOVE R1" without a ";" closes with an end of line, which leaves the command running for
  // further input. No such marker follows when the queue already ends with the end of a command.
  if (!last || last->code != evEndOfCommand)
    QueueCommand(queue, new cEvent(evEndOfLine), false);
  return true;
}

// ---------------------------------------------------------------------------------
// Program-wide state of the commands

cGroupAction GroupAction;
tPoint LastCursorPosition;
const cRotation DefaultRotation;

namespace CommandState {
oAny* handedOver = nullptr;
// Lets the handed-over object survive the construction of one command; the constructor resets it.
bool keepHandedOver = false;
} // namespace CommandState

bool IsGroupDefaultOn()
{
  // A script has to behave the same whatever the user's option says, so the option is ignored
  // while one runs.
  return OptionVariables.groupDefault && !IsScriptRunning();
}

void HandOverObject(oAny* object)
{
  CommandState::handedOver = object;
}

oAny* GetHandedOverObject()
{
  return CommandState::handedOver;
}

void KeepHandedOverObject()
{
  // The mark is set only when there is an object, so it cannot stay behind for a later, unrelated
  // hand-over.
  if (CommandState::handedOver)
    CommandState::keepHandedOver = true;
}

void ClearHandedOverObject()
{
  CommandState::handedOver = nullptr;
  CommandState::keepHandedOver = false;
}

// ---------------------------------------------------------------------------------
// The command base: construction and links

namespace CommandDetail {

// Mouse entries and their buttons.
bool IsPress(const QMouseEvent* event)
{
  // Qt reports the second press of a double click as an event of its own, which would otherwise be
  // lost as a press.
  return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

bool IsRelease(const QMouseEvent* event)
{
  return event->type() == QEvent::MouseButtonRelease;
}

bool IsLeftOrRightRelease(const QMouseEvent* event)
{
  return IsRelease(event) && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton);
}

// Twice this value, 1280000000, still fits into 32 bits, so the difference of two coordinates
// within the limit does not overflow.
constexpr int32_t CoordinateLimit = 640000000;
constexpr int AliasNestingLimit = 42;

} // namespace CommandDetail

using namespace CommandDetail;

cCommand::cCommand() : layers(AllLayers)
{
  SetEndButtonEnabled(false);
  // A new command normally discards an object handed over earlier. After KeepHandedOverObject it
  // uses up the mark instead and leaves the object for its first PickObject.
  if (CommandState::keepHandedOver)
    CommandState::keepHandedOver = false;
  else
    CommandState::handedOver = nullptr;
}

cCommand::~cCommand()
{
  SetPrompt(QStringLiteral(""));
  // The base version is named directly: in a destructor the derived part is already gone, so the
  // virtual CancelObjectChoice could not reach it anyway.
  CancelBaseObjectChoice();
  // Comes before the deletion, because the suspended outer command still has to drop its own
  // state.
  ResetOuterCommand();
  delete outerCommand;
  outerCommand = nullptr;
}

// The pointers are borrowed, and the destructor does not delete them. Without a queue, Error
// returns at once and queued entries are deleted, so linking comes before the first event.
void cCommand::Link(cEditorWindow* window, cDrawWindow* canvas, CommandQueue* commandQueue,
                    const cCommandTableEntry* record)
{
  editorWindow = window;
  drawWindow = canvas;
  queue = commandQueue;
  entry = record;
}

cCommand* cCommand::TakeOuterCommand()
{
  // Ownership passes to the caller. Clearing the member keeps the destructor from deleting a
  // command that is to go on.
  cCommand* outer = outerCommand;
  outerCommand = nullptr;
  return outer;
}

oDrawing* cCommand::GetDrawing() const
{
  return drawWindow ? drawWindow->GetDrawing() : nullptr;
}

tPoint cCommand::ToDrawing(int32_t x, int32_t y) const
{
  const cDisplayDevice* device = drawWindow ? drawWindow->GetDisplayDevice() : nullptr;
  if (!KELVO_ASSERT(device))
    return tPoint(x, y);
  return tPoint(device->PixelToWorldX(x), device->PixelToWorldY(y));
}

QPoint cCommand::GetPopupPosition() const
{
  return QCursor::pos();
}

bool cCommand::IsLayerUsable(int layer) const
{
  const oDrawing* drawing = GetDrawing();
  // Both low bits are needed here, whereas SetCurrentLayer tests bit 0 alone. The number is
  // checked first, since it indexes the table.
  return drawing && IsValidLayerNumber(layer) &&
         (drawing->GetSettings().GetLayerInfo().flags[layer] & 0x03) == 0x03;
}

// ---------------------------------------------------------------------------------
// Dispatch

int cCommand::HandleEvent(cEvent* event)
{
  // Error has already taken the ";" of this command out of the queue, so no such entry will arrive
  // any more; the command ends at the next event instead.
  if (endPending)
    return evEndOfCommand;
  if (const QMouseEvent* mouse = event->GetMouseEvent())
    if (mouse->type() == QEvent::MouseButtonPress &&
        (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)) {
      // Remembers where a button went down, in drawing units, so that IsDrag can measure the
      // distance from there. A double click does not move this point.
      const tPoint press = ToDrawing(event->x, event->y);
      pressX = press.x;
      pressY = press.y;
    }
  // Lets the test after the switch notice a handler that called Error during this event but
  // returned another state.
  const bool pendingBefore = endPending;
  bool askedAtEnd = false;
  eCommandState state;
  switch (event->code) {
  case evMouse:
    state = HandleMouseEntry(event);
    break;
  case evParameterChanged:
    // The old preview is repainted first, then the command reacts to the new layer, and only then
    // is the object drawn again with the new settings.
    RefreshPreview();
    LayerChanged();
    FollowCursor();
    state = csContinue;
    break;
  case evStart:
    state = Start();
    break;
  case evPoint:
    state = HandlePoint(event, false, event->x, event->y);
    break;
  case evQuoted:
  case evWord:
    state = HandleTextToken(event);
    break;
  case evEndOfLine:
    state = EndOfParameters();
    break;
  case evEndOfCommand:
    // A ";" typed with nothing behind it can make the command ask for its missing parameters
    // first. Scripts and lines with further entries end the command at once, since nobody would be
    // there to answer.
    if (!parametersComplete && queue && queue->IsEmpty() && !IsScriptRunning() && AsksAtEndOfCommand()) {
      state = EndOfParameters();
      askedAtEnd = true;
      break;
    }
    parametersComplete = true;
    state = csFinished;
    break;
  case evCancel:
    state = HandleCancel();
    break;
  case evKey:
    KeyPress(event->extra, event->flags);
    state = csContinue;
    break;
  default:
    state = csContinue;
    break;
  }
  // The ";" has been consumed, so the command cannot go on even if its handler meant to.
  if (endPending && !pendingBefore)
    state = csError;
  switch (state) {
  case csError:
    // With an empty text this is the common tidying up: it empties the prompt and drops the unread
    // rest of the command. If the handler had reported through Error already, parametersComplete
    // is set and nothing more is skipped.
    Error(QString());
    return evEndOfCommand;
  case csNotForMe:
    // An inactive command answers csFinished at the next end of its parameters. The code goes back
    // unchanged, so the caller can pass the entry on.
    active = false;
    return event->code;
  case csFinished:
    Error(QString());
    // Finish is called for the two finished states only, not after an error or a cancel.
    Finish();
    return evEndOfCommand;
  case csFinishedToIdle:
    Error(QString());
    Finish();
    return evFinishToGroup;
  case csCancelledToIdle:
    Error(QString());
    return evCancelToGroup;
  default:
    // Asked at the ";", the command goes on as at the end of a line: the window must not
    // end it.
    return askedAtEnd ? int(evEndOfLine) : event->code;
  }
}

cCommand::eCommandState cCommand::HandleTextToken(cEvent* event)
{
  RefreshPreview();
  // A typed parameter replaces the open question about which object is meant. The null text brings
  // back the prompt that the question had covered.
  if (IsChoosingObject()) {
    CancelObjectChoice();
    SetPrompt(QString());
  }
  const eCommandState state =
    event->code == evQuoted ? QuotedParameter(event->GetText()) : WordParameter(event->GetText());
  FollowCursor();
  return state;
}

cCommand::eCommandState cCommand::EndOfParameters()
{
  parametersComplete = true;
  // A command that gave an entry back as not meant for it has nothing to do after its parameters
  // and ends here.
  if (!active)
    return csFinished;
  RefreshPreview();
  const eCommandState state = AfterParameters();
  FollowCursor();
  return state;
}

cCommand::eCommandState cCommand::HandleCancel()
{
  if (GroupAction.state && GroupAction.command == cmdLabel)
    return csFinished;
  // With the group default on, cancelling an idle command leaves it altogether. The queue has to
  // be empty, otherwise the waiting entries would reach another command.
  if (IsGroupDefaultOn() && queue && queue->IsEmpty() && IsEmptyHanded())
    return csCancelledToIdle;
  // Cancelling goes in stages: an open object choice is dropped first and the command stays as it
  // was. Only a further cancel reaches the carried object below.
  if (IsChoosingObject()) {
    CancelObjectChoice();
    SetPrompt(QString());
    return csContinue;
  }
  DropInteraction();
  return EndOfParameters();
}

cCommand::eCommandState cCommand::HandlePoint(cEvent* event, bool fromMouse, int32_t x, int32_t y)
{
  if (!fromMouse) {
    const uint32_t flags = event->flags;
    // The placeholders of "(@)" become the cursor position, snapped to the grid. If the canvas
    // cannot tell the cursor position, the command ends with an error.
    if (flags & pmCursor) {
      int px, py;
      if (!drawWindow || !drawWindow->GetCursorPosition(px, py))
        return csError;
      const tPoint cursor = ToDrawing(px, py);
      const tPoint snapped = SnapPoint(cursor.x, cursor.y, flags, snapGrid);
      x = snapped.x;
      y = snapped.y;
    }
    if ((flags & (pmRelative | pmPolar)) && drawWindow) {
      int32_t markX, markY;
      // Relative and polar points count from the mark: with the mark at (100, 50), an offset of
      // (10, 0) gives (110, 50). A polar point arrives here already turned into such an offset.
      drawWindow->GetMark(markX, markY);
      // A sum beyond 32 bits is refused as it stands; wrapped round, it named a point
      // nobody typed.
      const int64_t sumX = int64_t(x) + markX, sumY = int64_t(y) + markY;
      if (sumX < INT32_MIN || sumX > INT32_MAX || sumY < INT32_MIN || sumY > INT32_MAX) {
        CheckCoordinateRange(sumX, sumY);
        return csContinue;
      }
      x = int32_t(sumX);
      y = int32_t(sumY);
    }
    // While this is set, PickObject takes its first candidate instead of asking, since a typed
    // point has no second click to confirm with.
    typedPoint = true;
    SetPoint(x, y, flags);
  }
  const eCommandState state =
    IsCarrying() ? HandlePlacePoint(event, fromMouse, x, y) : HandlePlainPoint(event, fromMouse, x, y);
  // PickObject may have put its question into the status line, which has to stay as long as the
  // choice is open.
  if (!IsChoosingObject())
    SetPrompt(QString());
  typedPoint = false;
  return state;
}

cCommand::eCommandState cCommand::HandlePlainPoint(cEvent* event, bool fromMouse, int32_t x, int32_t y)
{
  // An object attached without snapping passes that bit on to the points that follow.
  const uint32_t flags = event->flags | (attachFlags & pmUnsnapped);
  const QMouseEvent* mouse = fromMouse ? event->GetMouseEvent() : nullptr;
  if (mouse && snapClicks) {
    const tPoint snapped = SnapPoint(x, y, flags, snapMoveHook);
    x = snapped.x;
    y = snapped.y;
    if (oDrawing* drawing = GetDrawing())
      drawing->GetSettings().GetGridSnap().ClearCapturePoint();
  }
  if (!CheckCoordinateRange(x, y))
    return csContinue;
  eCommandState state;
  // A typed right click ends with RightClick. One of the mouse goes on to Release as long as the
  // command continues.
  if (flags & pmRightButton) {
    state = RightClick(x, y, flags);
    if (!mouse || state != csContinue)
      return state;
  } else {
    // A typed point is press and release in one: Click runs and then Release. With the mouse, the
    // left press brings Click, and the button going up brings Release in an event of its own.
    if (!mouse || (IsPress(mouse) && mouse->button() == Qt::LeftButton)) {
      // Counted before the click, so RefreshShownPick can tell whether the click edited the
      // drawing and the shown object text may be out of date.
      const uint32_t changes = DrawingChangeCount();
      state = Click(x, y, flags);
      RefreshShownPick(changes);
      if (state != csContinue)
        return state;
    }
    // A press has done its work above; only the release of the left or right button goes further.
    if (mouse && !IsLeftOrRightRelease(mouse))
      return csContinue;
  }
  return Release(x, y, flags, DefaultRotation, mouse ? int(mouse->button()) : 0);
}

cCommand::eCommandState cCommand::HandlePlacePoint(cEvent* event, bool fromMouse, int32_t x, int32_t y)
{
  const uint32_t flags = event->flags | (attachFlags & pmUnsnapped);
  const QMouseEvent* mouse = fromMouse ? event->GetMouseEvent() : nullptr;
  bool snappedHere = false;
  if (mouse) {
    const tPoint snapped = SnapPoint(x, y, flags, snapGrid);
    x = snapped.x;
    y = snapped.y;
    snappedHere = true;
  }
  // The object's own rotation comes first, followed by the one set for the drawing.
  const cRotation placing = cRotation::Concatenated(
    GetAttachedRotation(), GetDrawing() ? GetDrawing()->GetSettings().rotation : DefaultRotation);
  // Normally the press places the object, and the release that follows is ignored. While dragging,
  // the release is what puts the object down.
  if (mouse && IsLeftOrRightRelease(mouse))
    return dragPlacing ? Release(x, y, flags, placing, int(mouse->button())) : csContinue;
  if (flags & pmRightButton)
    return RightClick(x, y, flags);
  if (!CheckCoordinateRange(x, y))
    return csContinue;
  // Both are copied because SetCurrentObject below clears attached and movesAttached.
  oAny* object = attached;
  const bool direct = movesAttached;
  // The object is detached before PlaceAttached runs, so the command can attach the next one there
  // without having it taken away again.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  // Moves the object itself to its final place. A typed point was not snapped here and gets the
  // unsnapped bit, which keeps the coordinates as they were typed.
  if (direct && object)
    object->DragTo(x, y, snappedHere ? int(flags) : int(flags | pmUnsnapped));
  return PlaceAttached(x, y, flags, useDefaultRotation ? DefaultRotation : placing);
}

cCommand::eCommandState cCommand::HandleMouseEntry(cEvent* event)
{
  const QMouseEvent* mouse = event->GetMouseEvent();
  if (!mouse)
    return csContinue;
  // A command that handles the mouse itself comes first; what it consumes does not become a click
  // or a pick.
  if (HandleRawMouse(event))
    return csContinue;
  const bool press = IsPress(mouse);
  if (press && mouse->button() == Qt::LeftButton) {
    // A left press while several objects are on offer means yes to the highlighted one.
    AcceptPendingChoice();
  } else if (!IsLeftOrRightRelease(mouse)) {
    // The middle button acts when it goes up, the right one when it goes down. The later release
    // of the right button takes the path of the left one and ends in HandlePoint.
    if (IsRelease(mouse) && mouse->button() == Qt::MiddleButton)
      return HandleRightButton(event, true);
    if (press && mouse->button() == Qt::RightButton)
      return HandleRightButton(event, false);
    if (IsPlainMouseMove(*event))
      return HandleMouseMove(event);
    return csContinue;
  }
  // The accepted object was picked at an earlier place. That place is used here, because the
  // confirming click may have landed elsewhere.
  if (chosenObject)
    return HandlePoint(event, true, pickList.GetX(), pickList.GetY());
  const tPoint point = ToDrawing(event->x, event->y);
  return HandlePoint(event, true, point.x, point.y);
}

bool cCommand::HandleRawMouse(cEvent* event)
{
  // The raw operations are reached only when the command asks for them, and each says by its
  // result whether it used the event up.
  if (!WantsRawMouse(*event))
    return false;
  const QMouseEvent* mouse = event->GetMouseEvent();
  const tPoint point = ToDrawing(event->x, event->y);
  const uint32_t modifiers = event->flags;
  const bool press = IsPress(mouse);
  // A double click is not passed on as a left press, while for the right button it is, as press
  // includes both.
  if (mouse->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
    return RawLeftPress(point, modifiers);
  if (IsPlainMouseMove(*event))
    return RawMouseMove(point, modifiers);
  if (IsRelease(mouse) && mouse->button() == Qt::MiddleButton)
    return RawMiddleRelease(point, modifiers);
  if (press && mouse->button() == Qt::RightButton)
    return RawRightPress(point, modifiers);
  if (IsRelease(mouse) && mouse->button() == Qt::RightButton)
    return RawRightRelease(point, modifiers);
  return false;
}

void cCommand::AcceptPendingChoice()
{
  if (pickList.GetCandidates().size() > 1) {
    // The candidate is read before the list is cleared. The next PickObject finds it in
    // chosenObject and returns it without searching.
    chosenObject = pickList.GetCurrent();
    pickList.Clear();
    ShowStatusMessage(QStringLiteral(""));
  }
  dragPlacing = false;
}

cCommand::eCommandState cCommand::HandleMouseMove(cEvent* event)
{
  const QMouseEvent* mouse = event->GetMouseEvent();
  const uint32_t modifiers = event->flags;
  tPoint point = ToDrawing(event->x, event->y);
  LastCursorPosition = point;
  if (mouse->buttons() != Qt::NoButton || (dragPlacing && attached)) {
    // DragMove is asked anew at each move with a button down, and its result says whether the drag
    // is still going on.
    dragPlacing = DragMove(point.x, point.y, modifiers);
    if (!dragPlacing) {
      if (GroupAction.state == 1 && GroupAction.command == cmdMove && GroupAction.origin == cmdGroup) {
        // Dragging a group that was just defined moves it.
        QueueEvent(cmdMove);
        // QueueEvent puts entries at the front, so this second one is handled first: it ends the
        // running command, and Move starts after it.
        QueueEvent(evEndOfCommand);
      }
      return csContinue;
    }
  }
  if (RawMouseMove(point, modifiers))
    return csContinue;
  oDrawing* drawing = GetDrawing();
  if (drawing)
    drawing->GetSettings().GetGridSnap().ClearCapturePoint();
  if (!attached) {
    // With empty hands only the cursor position is kept up to date; the move hook may let the
    // command set a capture point on the way.
    const tPoint snapped = SnapPoint(point.x, point.y, modifiers, snapMoveHook);
    cursorX = snapped.x;
    cursorY = snapped.y;
    return csContinue;
  }
  const tPoint snapped = SnapPoint(point.x, point.y, modifiers, snapGrid);
  // The pointer passes over many pixels within one grid step. Nothing is redrawn until the snapped
  // point changes, unless a redraw was forced.
  if (snapped == tPoint(cursorX, cursorY) && !forceRedraw)
    return csContinue;
  forceRedraw = false;
  RefreshPreview();
  if (movesAttached) {
    attached->DragTo(snapped.x, snapped.y, int(attachFlags));
    // The object has been moved already, so the hook sees it at its new place when the anchor is
    // worked out.
    const tPoint anchor = SnapPoint(snapped.x, snapped.y, attachFlags, snapAttachedHook);
    anchorX = anchor.x;
    anchorY = anchor.y;
  }
  cursorX = snapped.x;
  cursorY = snapped.y;
  // The modifier keys are taken from the latest event, while the unsnapped bit belongs to the
  // attached object and survives.
  attachFlags = (attachFlags & pmUnsnapped) | modifiers;
  FollowCursor();
  return csContinue;
}

cCommand::eCommandState cCommand::HandleRightButton(cEvent* event, bool middle)
{
  dragPlacing = false;
  const uint32_t modifiers = event->flags;
  const tPoint point = ToDrawing(event->x, event->y);
  eCommandState state;
  if (middle) {
    RefreshPreview();
    state = MiddleClick(point.x, point.y, modifiers);
  } else if (IsChoosingObject()) {
    RefreshPreview();
    const uint32_t changes = DrawingChangeCount();
    // During a choice the right button means next: clicking again at the place of the pick makes
    // PickObject offer the following candidate.
    state = Click(pickList.GetX(), pickList.GetY(), modifiers);
    RefreshShownPick(changes);
  } else {
    // The context menu opens when the command has no use for the right click, carries nothing, and
    // the Ctrl key agrees with the option. With the option off a plain click opens the menu and
    // Ctrl with the click goes to RightClick; with the option on it is the other way round.
    const bool control = (modifiers & pmControl) != 0;
    if (!TakesRightClick(point.x, point.y) && !attached && !(drawWindow && drawWindow->IsInOwnMouseMode()) &&
        control == CachedOptions.toggleCtrlForGroupSelectionAndContextMenu)
      state = RunContextMenu(event, point);
    else
      state = RightClick(point.x, point.y, modifiers);
  }
  attachFlags = (attachFlags & pmUnsnapped) | modifiers;
  FollowCursor();
  return state;
}

// ---------------------------------------------------------------------------------
// Base behaviour of the virtual operations

bool cCommand::TakesRightClick(int32_t, int32_t)
{
  return false;
}

void cCommand::Finish() {}

bool cCommand::AsksAtEndOfCommand()
{
  return false;
}

bool cCommand::WantsRawMouse(const cEvent&)
{
  return false;
}

cCommand::eCommandState cCommand::Start()
{
  return csContinue;
}

cCommand::eCommandState cCommand::AfterParameters()
{
  return csContinue;
}

cCommand::eCommandState cCommand::QuotedParameter(const QString& text)
{
  // Quoted and plain words are treated alike unless a command overrides this.
  return WordParameter(text);
}

cCommand::eCommandState cCommand::WordParameter(const QString& text)
{
  // A command that takes no words refuses them here; one that does has to override this operation.
  return Error(TR("unexpected parameter: %1").arg(text));
}

cCommand::eCommandState cCommand::Click(int32_t, int32_t, uint32_t)
{
  return csContinue;
}

cCommand::eCommandState cCommand::PlaceAttached(int32_t, int32_t, uint32_t, cRotation)
{
  return csContinue;
}

cCommand::eCommandState cCommand::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (mirrorOnMiddleClick)
    if (oDrawing* drawing = GetDrawing()) {
      // Flipping the bit mirrors the drawing's current rotation and leaves the angle alone. The
      // queued event then lets preview and window catch up.
      drawing->GetSettings().rotation.word ^= cRotation::MirrorBit;
      QueueEvent(evParameterChanged);
    }
  return csContinue;
}

cCommand::eCommandState cCommand::RightClick(int32_t, int32_t, uint32_t flags)
{
  if (oDrawing* drawing = GetDrawing()) {
    cRotation& current = drawing->GetSettings().rotation;
    // With Shift the turn is three quarters, which equals one quarter the other way: from 90
    // degrees a plain click leads to 180, with Shift to 360, the direction of 0.
    const int turn = (flags & pmShift) ? 3 * cRotation::QuarterTurn : cRotation::QuarterTurn;
    current.SetAngle(current.GetAngle() + turn);
    QueueEvent(evParameterChanged);
  }
  return csContinue;
}

cCommand::eCommandState cCommand::Release(int32_t, int32_t, uint32_t, cRotation, int)
{
  return csContinue;
}

bool cCommand::DragMove(int32_t, int32_t, uint32_t)
{
  return false;
}

void cCommand::DropInteraction()
{
  // Suspending with the canvas taken drops the carried object, unless the command's record keeps
  // it, and resuming at once starts over without it.
  Suspend(true);
  Resume();
}

void cCommand::Reset(bool, bool) {}

void cCommand::SnapHookMove(int32_t, int32_t, int32_t, int32_t, uint32_t) {}

void cCommand::SnapHookAttached(int32_t, int32_t, int32_t, int32_t, uint32_t) {}

void cCommand::SetPoint(int32_t x, int32_t y, uint32_t flags)
{
  // A typed point passes through the same operation as a mouse move, so commands that follow the
  // pointer see it too.
  RawMouseMove(tPoint(x, y), flags);
}

bool cCommand::RawLeftPress(tPoint, uint32_t)
{
  return false;
}

bool cCommand::RawMouseMove(tPoint, uint32_t)
{
  return false;
}

bool cCommand::RawMiddleRelease(tPoint, uint32_t)
{
  return false;
}

bool cCommand::RawRightPress(tPoint, uint32_t)
{
  return false;
}

bool cCommand::RawRightRelease(tPoint, uint32_t)
{
  return false;
}

void cCommand::KeyPress(int, uint32_t) {}

void cCommand::LayerChanged() {}

bool cCommand::IsEmptyHanded()
{
  return attached == nullptr;
}

bool cCommand::IsCarrying()
{
  return attached != nullptr;
}

void cCommand::PromptObjectChoice(oAny* object)
{
  if (!editorWindow)
    return;
  const QString info = object ? object->GetInfoText() : QString();
  // An object without an info text is named by its highlighting, so the question never shows empty
  // quotes.
  const QString name = info.isEmpty() ? TR("highlighted object") : QStringLiteral("'%1'").arg(info);
  editorWindow->SetStatusDetail(TR("Select %1? (left=yes, ESC=cancel)").arg(name));
}

cRotation cCommand::GetAttachedRotation()
{
  return attached ? attached->GetRotation() : DefaultRotation;
}

void cCommand::DeleteOuterCommand(bool)
{
  ResetOuterCommand();
  delete outerCommand;
  outerCommand = nullptr;
}

void cCommand::CancelObjectChoice()
{
  CancelBaseObjectChoice();
}

void cCommand::CancelBaseObjectChoice()
{
  if (drawWindow)
    drawWindow->SetHighlightObject(nullptr, 0);
  // The status line is emptied only if candidates were on offer; otherwise it may show a prompt
  // that has to stay.
  if (!pickList.GetCandidates().empty()) {
    pickList.Clear();
    if (editorWindow)
      editorWindow->SetStatusDetail(QString());
  }
  chosenObject = nullptr;
}

bool cCommand::IsChoosingObject()
{
  // A single candidate needs no question, so it does not count as a choice.
  return pickList.GetCandidates().size() > 1;
}

// ---------------------------------------------------------------------------------
// Nesting: suspension while another command runs inside this one

void cCommand::Suspend(bool takesCanvas)
{
  // Records with this flag get their object back even when the other command took the canvas.
  const bool keeps = entry && (entry->runFlags & rfKeepsAttached);
  // Only the first suspension saves the state. A nested one would find attached already null and
  // overwrite the saved pointer with it.
  if (suspendCount == 0) {
    CancelObjectChoice();
    RefreshPreview();
    savedAttached = (!takesCanvas || keeps) ? attached : nullptr;
    // Tracking has to be read before it is switched off below. If the canvas was taken, it stays
    // off after the return.
    savedCanvasFlag = !takesCanvas && drawWindow && drawWindow->IsTracking();
    if (drawWindow) {
      drawWindow->SetTracking(false);
      drawWindow->SetTrackedObject(nullptr, IdentityTransformation, false);
    }
    // Comes after CancelObjectChoice and RefreshPreview, which still need the attached object.
    attached = nullptr;
    Reset(true, takesCanvas);
  } else if (takesCanvas) {
    // An inner suspension that takes the canvas tightens one that did not: the saved object is
    // given up unless the command keeps it.
    Reset(false, true);
    if (!keeps)
      savedAttached = nullptr;
  }
  ++suspendCount;
}

void cCommand::Resume()
{
  if (suspendCount == 0)
    return;
  // Suspensions are counted, so the state comes back with the last of them.
  if (--suspendCount > 0)
    return;
  if (drawWindow) {
    int px, py;
    drawWindow->GetCursorPosition(px, py);
    if (drawWindow->GetDisplayDevice()) {
      // The pointer may have moved while the command was suspended, so the cursor is read afresh
      // before the preview returns.
      const tPoint cursor = ToDrawing(px, py);
      const tPoint snapped = SnapPoint(cursor.x, cursor.y, attachFlags, snapGrid);
      cursorX = snapped.x;
      cursorY = snapped.y;
    }
  }
  // The command resets itself while its hands are still empty; the saved object is put back after
  // that.
  Reset(false, false);
  attached = savedAttached;
  if (drawWindow)
    drawWindow->SetTracking(savedCanvasFlag);
  savedAttached = nullptr;
  FollowCursor();
}

void cCommand::ResetOuterCommand()
{
  // Only a nesting command with a suspended outer one gets here; an outer command that was already
  // resumed keeps its state.
  if (entry && (entry->runFlags & rfNests) && outerCommand && outerCommand->suspendCount > 0)
    outerCommand->Reset(false, true);
}

// ---------------------------------------------------------------------------------
// Services

cCommand::eCommandState cCommand::NotAvailable()
{
  return Error(TR("The %1 command is not available yet.").arg(GetCommandLine(QString())));
}

cCommand::eCommandState cCommand::Error(const QString& text)
{
  if (!queue)
    return csError;
  SetPrompt(QStringLiteral(""));
  // Skips the unread rest of the failed command. If that rest ended with a ";", the marker is gone
  // and endPending has to stand in for it.
  if (!parametersComplete && SkipToEndOfCommand(*queue) == evEndOfCommand)
    endPending = true;
  // A second call for the same command then skips nothing, so the entries of the next command are
  // not eaten.
  parametersComplete = true;
  if (!text.isEmpty())
    ShowError(text);
  return csError;
}

void cCommand::SetPrompt(const QString& text)
{
  // A null text shows the stored prompt again, while an empty one replaces it. The prompt is also
  // stored during a script, when it is not shown.
  if (!text.isNull())
    prompt = text;
  if (IsScriptRunning() || !editorWindow)
    return;
  const bool guidance = KelvoRc.GetInt(QStringLiteral("Interface.UserGuidance"), 1, false) != 0;
  editorWindow->SetStatusDetail(guidance ? prompt : QString());
}

void cCommand::RestorePrompt()
{
  SetEndButtonEnabled(endButtonEnabled);
  SetPrompt(QString());
}

void cCommand::SetEndButtonEnabled(bool enabled)
{
  endButtonEnabled = enabled;
  // In a script the wish is remembered without telling the button; RestorePrompt passes it on
  // later.
  if (!IsScriptRunning())
    emit EnableButton(evEndOfCommand, enabled);
}

QString cCommand::GetCommandLine(const QString& text) const
{
  QString line = entry ? entry->GetName() : QString();
  if (!text.isEmpty())
    line += QLatin1Char(' ') + text;
  return line;
}

void cCommand::QueueEvent(int code)
{
  // The entry goes in front of everything waiting. To have A handled before B, B has to be queued
  // first.
  QueueEntryFirst(new cEvent(code));
}

// Takes ownership of the event in both cases, so callers must not use it afterwards.
void cCommand::QueueEntryFirst(cEvent* event)
{
  if (queue)
    QueueCommand(*queue, event, true);
  else
    delete event;
}

void cCommand::SetCurrentLayer(int layer, bool show)
{
  oDrawing* drawing = GetDrawing();
  // The number is checked before it indexes the flags below.
  if (!AllLayers.Contains(layer) || !KELVO_ASSERT(drawing))
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  if (!(settings.GetLayerInfo().flags[layer] & 0x01)) {
    ShowError(TR("Unavailable layer: %1").arg(layer));
    return;
  }
  // Choosing the current layer again queues no event, which saves a needless refresh of the
  // preview.
  if (layer == settings.GetCurrentLayer())
    return;
  settings.SetCurrentLayer(layer);
  QueueEvent(evParameterChanged);
  if (show && drawWindow)
    drawWindow->ShowLayers(cLayerSet(layer));
}

bool cCommand::SetLayerSet(const cLayerSet& set, bool show)
{
  // The set is stored even without a drawing; false then says that no current layer could be
  // settled.
  layers = set;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  const int current = drawing->GetSettings().GetCurrentLayer();
  if (set.Contains(current)) {
    if (show && drawWindow)
      drawWindow->ShowLayers(cLayerSet(current));
    return true;
  }
  // If the current layer is not in the set, the usable one with the lowest number takes over.
  for (int layer = 1; layer <= 255; ++layer)
    if (set.Contains(layer) && IsLayerUsable(layer)) {
      SetCurrentLayer(layer, show);
      return true;
    }
  return false;
}

bool cCommand::ChooseLayer(const cLayerSet& set, int preferredLayer)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return false;
  // An empty set stands for no restriction.
  const cLayerSet& candidates = set.IsEmpty() ? AllLayers : set;
  int usable = 0;
  for (int layer = 1; layer <= 255; ++layer)
    if (candidates.Contains(layer) && IsLayerUsable(layer))
      ++usable;
  int chosen = 0;
  // A menu is worth opening from three usable layers on; with two, the choice simply switches to
  // the other one.
  if (usable > 2) {
    cMenuLayer popup(editorWindow, &drawing->GetSettings().GetLayerInfo(), candidates,
                     preferredLayer > 0 ? preferredLayer : -1);
    if (!popup.Execute(GetPopupPosition()))
      return false;
    chosen = popup.GetChosenLayer();
  } else {
    // One pass over the layer numbers, starting after the preferred one.
    for (int step = 1; step <= 256 && chosen == 0; ++step) {
      // The numbers wrap at 255: with layers 1 and 16, a preferred 1 leads to 16, and a preferred
      // 16 leads through 255 and 0 back to 1. The last of the 256 steps is the preferred layer
      // itself, which covers the case that it alone is usable.
      const int layer = (preferredLayer + step) & 0xFF;
      if (candidates.Contains(layer) && IsLayerUsable(layer))
        chosen = layer;
    }
    if (chosen == 0)
      return false;
  }
  // Success without an event, as nothing changes.
  if (chosen == drawing->GetSettings().GetCurrentLayer())
    return true;
  SetCurrentLayer(chosen, true);
  return true;
}

bool cCommand::CheckGroup(bool quiet)
{
  const oDrawing* drawing = GetDrawing();
  const oAny* group = drawing ? drawing->GetGroup() : nullptr;
  if (group && !group->Empty())
    return true;
  if (!quiet) {
    ShowStatusMessage(group ? TR("Group is empty!") : TR("No group defined!"));
    // The empty text gives up the rest of the command without a message box, since the status line
    // has already named the reason.
    Error(QString());
    Beep();
  }
  return false;
}

bool cCommand::CheckDefaultVariant(bool report)
{
  const oDrawing* drawing = GetDrawing();
  // An empty name is the default variant. Without a drawing the check passes as well.
  if (!drawing || drawing->GetSettings().currentVariant.isEmpty())
    return true;
  if (report)
    Error(TR("The %1 command can only be used in the default assembly variant!").arg(GetCommandLine(QString())));
  return false;
}

bool cCommand::CheckAliasNesting()
{
  // The result is the reverse of the neighbouring checks: false means that the command may go on,
  // true that the limit is reached and the error has been reported.
  if (++aliasDepth < AliasNestingLimit)
    return false;
  Error(TR("Alias nesting level exceeded!"));
  return true;
}

bool cCommand::CheckCoordinateRange(int64_t x, int64_t y)
{
  // The limit itself is still allowed. The 64-bit parameters let HandlePoint pass in sums that no
  // coordinate could hold.
  if (std::llabs(x) <= CoordinateLimit && std::llabs(y) <= CoordinateLimit)
    return true;
  // The message box must not lose what the command carries.
  Suspend(false);
  const oDrawing* drawing = GetDrawing();
  const cGridSnap* grid = drawing ? &drawing->GetSettings().GetGridSnap() : nullptr;
  // As the grid shows a point, for values a coordinate may not hold.
  const QString point = grid ? QStringLiteral("(%1 %2)").arg(grid->FormatUnitValue(double(x)),
                                                             grid->FormatUnitValue(double(y)))
                             : QStringLiteral("(%1 %2)").arg(x).arg(y);
  Error(TR("Coordinates %1 are out of range!\n\nMaximum allowed range is +/-%2 %3")
          .arg(point, grid ? grid->FormatUnitValue(CoordinateLimit) : QString::number(CoordinateLimit),
               grid ? QString::fromLatin1(grid->GetUnitName()) : QString()));
  // Pairs with the Suspend above, which did not take the canvas: the carried object and its
  // tracking come back once the box is closed.
  Resume();
  return false;
}

bool cCommand::IsDrag(int32_t x, int32_t y) const
{
  const cDisplayDevice* device = drawWindow ? drawWindow->GetDisplayDevice() : nullptr;
  if (!KELVO_ASSERT(device))
    return false;
  // Computed in double, since the squares of coordinates would not fit into 32 bits.
  const double dx = double(x) - pressX, dy = double(y) - pressY;
  const int64_t distance = int64_t(std::sqrt(dx * dx + dy * dy));
  // The threshold is 20 pixels at the present zoom, so a shaky click is no drag however far the
  // view is zoomed out.
  return distance > device->PixelsToLength(20);
}

void cCommand::ShowObjectInfo(oAny* object)
{
  if (!object)
    return;
  const oBaseGroup* group = object->ToBaseGroup();
  // Ports and groups that cannot be selected are not highlighted while their dialog is open.
  const bool shown = drawWindow && !object->ToPort() && (!group || group->IsSelectable());
  if (shown)
    drawWindow->SetPseudoObject(object, false, false, IdentityTransformation, false);
  {
    cMenuObjectProperties dialog(editorWindow, object);
    dialog.Execute();
  }
  if (shown)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
}

void cCommand::FlashObject(oAny* object)
{
  if (!queue || !queue->IsEmpty() || !drawWindow)
    return;
  drawWindow->SetPseudoObject(object, false, false, IdentityTransformation, false);
  // A local event loop lets the canvas paint the highlight for 100 ms. Other events are delivered
  // during that time too, so state may have changed when it returns.
  QEventLoop loop;
  QTimer::singleShot(100, &loop, &QEventLoop::quit);
  loop.exec();
  drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
}

bool cCommand::IsInteractive() const
{
  if (IsScriptRunning())
    return false;
  const cEvent* next = queue ? GetFirstQueued(*queue, false) : nullptr;
  // Words or points still waiting mean that the input was typed ahead, so the pointer does not
  // count. A command without a queue is taken as interactive.
  return !next || next->code == evEndOfLine;
}

tPoint cCommand::SnapPoint(int32_t x, int32_t y, uint32_t modifiers, int mode)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing) {
    ReportAssertion(QStringLiteral("DrawWindow && DrawWindow->Drawing() && DrawWindow->Drawing()->Parameters()"),
                    QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    // Without a drawing there is no grid to snap to; the point goes back unchanged after the
    // report.
    return tPoint(x, y);
  }
  const cGridSnap& grid = drawing->GetSettings().GetGridSnap();
  tPoint point(x, y);
  if (mode & snapGrid)
    grid.SnapPoint(point.x, point.y, int(modifiers));
  // The hooks may set the capture point, which snapping the raw point again takes.
  if (mode & snapMoveHook) {
    // The hook receives the raw and the snapped point. Its effect shows only through the grid's
    // state, because the point is computed again from the raw position.
    SnapHookMove(x, y, point.x, point.y, modifiers);
    point = tPoint(x, y);
    grid.SnapPoint(point.x, point.y, int(modifiers));
  }
  if (mode & snapAttachedHook) {
    SnapHookAttached(x, y, point.x, point.y, modifiers);
    point = tPoint(x, y);
    grid.SnapPoint(point.x, point.y, int(modifiers));
  }
  return point;
}

// ---------------------------------------------------------------------------------
// The attached object and its preview

void cCommand::RefreshPreview()
{
  // The canvas repaints the tracked object wherever it was; nothing is drawn in place.
  if (drawWindow && attached && !movesAttached)
    drawWindow->SetTrackedObject(drawWindow->GetTrackedObject(), drawWindow->GetTrackedPlacement(), false);
}

void cCommand::SetCurrentObject(oAny* object, int32_t x, int32_t y, cRotation objectRotation, bool fixed,
                                uint32_t flags, bool track)
{
  // Still refers to the object attached so far, so it comes before the members change.
  RefreshPreview();
  fixedAnchor = fixed;
  oDrawing* drawing = GetDrawing();
  if (object) {
    if (drawWindow)
      drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
    anchorX = x;
    anchorY = y;
    // With input waiting in the queue or a script running, the pointer says nothing about the
    // intended place and the last cursor position stays.
    if (IsInteractive() && drawWindow && drawWindow->GetDisplayDevice()) {
      int px, py;
      drawWindow->GetCursorPosition(px, py);
      const tPoint cursor = ToDrawing(px, py);
      const tPoint snapped = SnapPoint(cursor.x, cursor.y, flags, snapGrid);
      cursorX = snapped.x;
      cursorY = snapped.y;
    }
    // For an anchor that is not fixed, the default rotation means none was given, so the object
    // brings its own.
    if (!fixed && objectRotation == DefaultRotation)
      objectRotation = object->GetRotation();
    if (drawing && objectRotation != drawing->GetSettings().rotation) {
      drawing->GetSettings().rotation = objectRotation;
      rotation = objectRotation;
      // The rotation belongs to the drawing's settings, so a change is announced like one the user
      // makes.
      QueueEvent(evParameterChanged);
    }
    attachFlags = flags;
  } else {
    // The unsnapped bit belonged to the object just released and must not affect the next one.
    attachFlags &= ~pmUnsnapped;
  }
  if (drawWindow) {
    const bool trackNow = object && track;
    // The old object is taken from the canvas while tracking is still on, so the canvas does not
    // keep a pointer to it.
    if (!trackNow && drawWindow->IsTracking())
      drawWindow->SetTrackedObject(nullptr, IdentityTransformation, false);
    drawWindow->SetTracking(trackNow);
  }
  attached = object;
  if (!object)
    movesAttached = false;
  FollowCursor();
}

void cCommand::SelectObject(oAny* object, bool track)
{
  // Set before SetCurrentObject, because the FollowCursor at its end already decides by this
  // whether to drag the object itself or to draw a preview.
  movesAttached = object != nullptr;
  SetCurrentObject(object, cursorX, cursorY, DefaultRotation, false, attachFlags, track);
}

void cCommand::ShowAttachedObject()
{
  if (IsScriptRunning() || !attached || !drawWindow)
    return;
  const oDrawing* drawing = GetDrawing();
  // Commands that place in the default rotation also have to preview in it, or the object would
  // jump when it is put down.
  rotation = useDefaultRotation || !drawing ? DefaultRotation : drawing->GetSettings().rotation;
  if (movesAttached) {
    // The object itself has been moved to the cursor, so it is shown without a further
    // transformation.
    if (drawWindow->IsTracking())
      drawWindow->SetTrackedObject(attached, IdentityTransformation, false);
    return;
  }
  int32_t ax = anchorX, ay = anchorY;
  // The reference point is snapped like the cursor, so the preview moves by whole grid steps; an
  // unsnapped object keeps its exact anchor.
  if (!(attachFlags & pmUnsnapped)) {
    const tPoint snapped = SnapPoint(ax, ay, attachFlags, snapGrid);
    ax = snapped.x;
    ay = snapped.y;
  }
  const int32_t targetX = fixedAnchor ? anchorX : cursorX;
  const int32_t targetY = fixedAnchor ? anchorY : cursorY;
  // The object turns from its own rotation to the preview's about its anchor, which
  // lands on the target.
  cTransformation placement;
  // With the anchor at (100, 50) and the cursor at (300, 50), the point at (100, 50) of the object
  // appears at (300, 50).
  placement.Init(cRotation::Combine(attached->GetRotation(), rotation), targetX, targetY, ax, ay);
  if (drawWindow->IsTracking())
    drawWindow->SetTrackedObject(attached, placement, false);
}

void cCommand::FollowCursor()
{
  // Only an interactive command drags the object to the pointer; with input waiting,
  // HandlePlacePoint moves it to the given point.
  if (attached && movesAttached && IsInteractive()) {
    anchorX = cursorX;
    anchorY = cursorY;
    attached->DragTo(cursorX, cursorY, int(attachFlags));
  }
  ShowAttachedObject();
}

// ---------------------------------------------------------------------------------
// Object choice

void cCommand::GetPickRadii(int32_t& selectRadius, int32_t& catchRadius) const
{
  int32_t left = 0, right = 0, bottom = 0, top = 0;
  if (drawWindow)
    drawWindow->GetViewRect(left, right, bottom, top);
  // The shorter side of the view is the measure, so the radii follow the zoom. The differences are
  // taken in 64 bits, since the edges may lie farther apart than 32 bits hold.
  const double side = double(std::min(int64_t(right) - left, int64_t(top) - bottom));
  const bool groupDefault = IsGroupDefaultOn();
  selectRadius = int32_t(side * (groupDefault ? 0.05 : OptionVariables.selectFactor));
  // Scripts must not depend on the visible area, so they do not use the view's catch radius; a
  // catch factor of 0 switches it off for the user too.
  if (IsScriptRunning() || OptionVariables.catchFactor == 0) {
    catchRadius = kNoPickMinimum;
    return;
  }
  double factor = groupDefault ? 0.01 : OptionVariables.catchFactor;
  const double limit = groupDefault ? 4064000 : 32512000;
  constexpr double small = 406400;
  if (side <= limit) {
    // Small views catch relatively farther, so that a click still finds something.
    const double wide = 0.75 * factor + 0.25;
    if (side < small)
      factor = wide;
    else
      factor = factor + (wide - factor) * std::log(side / limit) / std::log(small / limit);
  }
  catchRadius = int32_t(side * factor);
}

namespace CommandDetail {

// The drawing's layer table with the command's layer choice applied: excluded layers
// cannot be picked, selectable ones can.
void AdjustPickTable(uint8_t* table, const cLayerSet& selectable, const cLayerSet& excluded)
{
  for (int layer = 0; layer < 256; ++layer) {
    // Layers without bit 0 are passed over, so neither set can make them pickable.
    if (!(table[layer] & 0x01))
      continue;
    if (excluded.Contains(layer))
      table[layer] &= uint8_t(~0x08);
    // Comes after the exclusion, so a layer in both sets ends up selectable: 0x0F becomes 0x07 and
    // then 0x0F again.
    if (selectable.Contains(layer))
      table[layer] |= 0x0C;
  }
}

} // namespace CommandDetail

oAny* cCommand::FindObjectAt(int32_t x, int32_t y, const cLayerSet& selectable, const cLayerSet& excluded,
                             uint32_t filter, int typeMask)
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!root)
    return nullptr;
  uint8_t table[256];
  // Works on a copy, because the adjustments hold for this one search and must not reach the
  // drawing's settings.
  std::memcpy(table, drawing->GetSettings().GetLayerInfo().flags, sizeof table);
  AdjustPickTable(table, selectable, excluded);
  int32_t selectRadius, catchRadius;
  GetPickRadii(selectRadius, catchRadius);
  // A list of its own leaves a choice that is open in pickList undisturbed.
  cPickList own;
  own.Run(x, y, root, table, filter, typeMask, selectRadius, catchRadius);
  return own.GetCurrent();
}

uint32_t cCommand::DrawingChangeCount() const
{
  // Without a window the count stays 0, so no change is ever seen.
  return drawWindow ? drawWindow->GetUndoHandler().GetChangeCount() : 0;
}

void cCommand::RefreshShownPick(uint32_t changesBefore)
{
  if (!shownPick.valid || DrawingChangeCount() == changesBefore)
    return;
  // One edit is enough: the shown pick is given up here whether or not its text is replaced below.
  shownPick.valid = false;
  // A text shown since, such as a command's own report, stays.
  if (StatusMessageSerial() != shownPick.serial)
    return;
  // Looked up afresh: the edit may have replaced or deleted the picked object.
  oAny* object =
    FindObjectAt(shownPick.x, shownPick.y, shownPick.selectable, shownPick.excluded, shownPick.filter, shownPick.typeMask);
  QString text = object ? object->GetInfoText() : QString();
  if (text.isNull())
    text = QLatin1String("");
  // The status line is rewritten only if the search finds another text; an object that is gone
  // empties it.
  if (text != shownPick.text)
    ShowStatusMessage(text);
}

oAny* cCommand::PickObject(int32_t x, int32_t y, const cLayerSet& selectable, const cLayerSet& excluded,
                           uint32_t filter, int typeMask, bool quiet, oAny** pending)
{
  // Cleared first, so the caller can tell an open choice from a click that found nothing: both
  // return null, but only the first sets pending.
  if (pending)
    *pending = nullptr;
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!root)
    return nullptr;
  if (CommandState::handedOver) {
    // A handed-over object counts as chosen already and is used once; a later pick searches again.
    chosenObject = CommandState::handedOver;
    ClearHandedOverObject();
  }
  // Copied because CancelObjectChoice clears the member.
  oAny* chosen = chosenObject;
  if (chosen)
    CancelObjectChoice();
  else
    pickList.Next();
  // A command that picks does not go back to the one it interrupted.
  if (GetCode() != cmdGroup || IsGroupDefaultOn())
    DeleteOuterCommand(false);
  // Clears these two flag bits throughout the current object before it returns or searches.
  root->ClearFlagsRecursive(0x300);
  if (chosen)
    return chosen;
  if (!pickList.GetCandidates().empty() && pickList.GetX() == x && pickList.GetY() == y) {
    // Clicking again at the same place: the next candidate is offered below.
  } else {
    uint8_t table[256];
    std::memcpy(table, drawing->GetSettings().GetLayerInfo().flags, sizeof table);
    AdjustPickTable(table, selectable, excluded);
    int32_t selectRadius, catchRadius;
    GetPickRadii(selectRadius, catchRadius);
    // An empty result beeps only for a caller that is not quiet and is not the Group command,
    // where a click on nothing is ordinary.
    if (!pickList.Run(x, y, root, table, filter, typeMask, selectRadius, catchRadius)) {
      if (!quiet && GetCode() != cmdGroup)
        Beep();
      return nullptr;
    }
  }
  oAny* candidate = pickList.GetCurrent();
  if (!quiet) {
    const QString info = candidate->GetInfoText();
    ShowStatusMessage(info);
    // Keeps what is needed to repeat the search, so RefreshShownPick can correct the text after an
    // edit. The serial tells whether another message has been shown since.
    shownPick = {true, info, StatusMessageSerial(), x, y, selectable, excluded, filter, typeMask};
  }
  // Several objects lie here and a person is clicking, so the candidate is only offered. A left
  // press accepts it through AcceptPendingChoice, and a right one comes back here for the next.
  if (pickList.GetCandidates().size() > 1 && !typedPoint && !IsScriptRunning()) {
    if (!quiet) {
      // The ports are tested before the info text is read a second time, so the question is asked
      // with the instance in its new state.
      if (oModInst* instance = candidate->ToModInst(); instance && (GetCode() == cmdInfo || GetCode() == cmdMove))
        instance->HitTestPorts(tPoint(x, y));
      const QString info = candidate->GetInfoText();
      if (editorWindow)
        editorWindow->SetStatusDetail(TR("Select %1? (left=yes, right=next, ESC=cancel)")
                                        .arg(info.isEmpty() ? TR("highlighted object") : QStringLiteral("'%1'").arg(info)));
    }
    if (drawWindow)
      drawWindow->SetHighlightObject(candidate, 1);
    if (pending)
      *pending = candidate;
    return nullptr;
  }
  // The list is cleared so that a later click at the same place searches anew. The candidate was
  // read before this.
  pickList.Clear();
  return candidate;
}

// ---------------------------------------------------------------------------------
// The context menu of the right button

cCommand::eCommandState cCommand::RunContextMenu(cEvent* event, tPoint point)
{
  eCommandState state = csContinue;
  oDrawing* drawing = GetDrawing();
  for (;;) {
    oAny* pending = nullptr;
    // The pick is quiet, because the menu itself shows what was found. If several objects lie
    // here, the first comes back through pending.
    oAny* object = PickObject(point.x, point.y, cLayerSet(), cLayerSet(), 0, 116, true, &pending);
    if (!object)
      object = pending;
    if (drawWindow)
      drawWindow->SetHighlightObject(object, 1);
    const oAny* group = drawing ? drawing->GetGroup() : nullptr;
    cObjectContextMenu menu(nullptr, object, entry, group && !group->Empty(), pickList.GetCandidates().size() > 1,
                            drawing && drawing->GetBoard());
    if (menu.isEmpty()) {
      Beep();
      break;
    }
    // A menu nobody sees would wait for ever: nothing is chosen.
    if (IsUnattendedRun()) {
      WriteOnConsole(TR("Menu rejected: no window can be shown."));
      if (drawWindow)
        drawWindow->SetHighlightObject(nullptr, 0);
      break;
    }
    const QPoint pointer = QCursor::pos();
    menu.exec(GetPopupPosition());
    if (drawWindow)
      drawWindow->SetHighlightObject(nullptr, 0);
    if (CachedOptions.repositionMouseCursorAfterContextMenu)
      QCursor::setPos(pointer);
    const int code = menu.GetResultCode();
    // The next round calls PickObject at the same place, which steps to the following candidate
    // and builds a new menu for it.
    if (code == cObjectContextMenu::rcNextObject)
      continue;
    // Modifiers chosen in the menu are added to the keys held at the click.
    const uint32_t flags = event->flags | uint32_t(menu.GetResultModifiers());
    if (code == cObjectContextMenu::rcGroup) {
      // The group choice acts like the right click the menu stood in for, followed by its release.
      state = RightClick(point.x, point.y, flags);
      if (state == csContinue)
        state = Release(point.x, point.y, flags, DefaultRotation, 0);
    } else if (code != cObjectContextMenu::rcNothing) {
      CommandQueue entries;
      QString text;
      if (code == cObjectContextMenu::rcCommandText) {
        text = menu.GetResultText();
        QueueCommand(entries, new cEvent(evCommandText, text), false);
      } else {
        QueueCommand(entries, new cEvent(code), false);
      }
      // A text that ends with ";" is complete in itself. Other choices are followed by the clicked
      // point and an end of line, so the new command acts on the object at once.
      if (!text.trimmed().endsWith(QLatin1Char(';'))) {
        const tPoint snapped = SnapPoint(point.x, point.y, flags, snapGrid);
        QueueCommand(entries, new cEvent(evPoint, snapped.x, snapped.y, flags), false);
        QueueCommand(entries, new cEvent(evEndOfLine), false);
        HandOverObject(object);
        // Has to follow HandOverObject. The chosen command is constructed later, and without this
        // mark its constructor would discard the object.
        KeepHandedOverObject();
      }
      if (queue)
        QueueCommandsFirst(*queue, entries);
    }
    break;
  }
  // If the right click above attached an object, the choice is left alone.
  if (!IsCarrying())
    CancelObjectChoice();
  ShowStatusMessage(QStringLiteral(""));
  return state;
}

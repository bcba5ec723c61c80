// The program-wide display and editing options: grid and canvas colours for the
// three background kinds, highlight and fill styles, minimum sizes, name display,
// snap length, default wire widths, capture factors and cross-reference formats.
// They are read from the settings at start-up and again after the SET command
// changed a setting.
#pragma once

#include <QString>
#include <cstdint>

class cSettingsStore;

// A text option whose built-in default stands in while the current text is empty.
struct cStringWithFallback {
  QString defaultText;
  QString text;
};

QString GetStringOrFallback(const cStringWithFallback& record);

enum : int { bgBlack = 0, bgWhite = 1, bgColored = 2, BackgroundKinds = 3 };

// Colour numbers keep only the low 8 bits of what the settings hold.
struct cBackgroundColors {
  uint8_t gridDots;
  uint8_t gridLines;
  uint8_t canvas;
  uint8_t dim;
  uint8_t indicator;
};

struct cOptionVariables {
  cBackgroundColors backgrounds[BackgroundKinds] = {
      {51, 50, 8, 7, 24},   // black
      {49, 51, 50, 7, 24},  // white
      {51, 50, 8, 7, 24},   // coloured
  };
  bool highContrast = false;
  int hueValue = -175;
  int highlightValue = 128;
  uint8_t drcFillStyle = 3;
  bool usePendingRouteFillStyle = true;
  uint8_t pendingRouteFillStyle = 0;
  int minGridSize = 5;
  int minTextSize = 3;
  int displayMode = 1;
  bool padNames = true;
  bool signalNamesOnPads = true;
  bool signalNamesOnTraces = true;
  bool viaLength = true;
  // Lengths in internal units; the settings hold them in steps of 32.
  int snapLength = 162560;    // 0.508 mm
  int busWireWidth = 243840;  // 0.762 mm
  int netWireWidth = 48768;   // 0.1524 mm
  bool groupDefault = true;
  double catchFactor = 0.05;
  double selectFactor = 0.02;
  cStringWithFallback xrefLabelFormat = {QStringLiteral("%F%N/%S.%C%R"), QString()};
  cStringWithFallback xrefPartFormat = {QStringLiteral("/%S.%C%R"), QString()};
  // Whether ADD and the library update check the connects of devices; set by SET and
  // its dialog for the run only, never stored.
  bool checkConnects = true;
};

extern cOptionVariables OptionVariables;

// Fills the variables from the store, storing every default the store does not hold
// yet; the variables' current values are those defaults, so a reload keeps values
// the store has lost.
void LoadOptionVariables(cOptionVariables& variables, cSettingsStore& store);
// The program-wide variables from the main store; the grid snap's capture distance
// follows the snap length.
void LoadOptionVariables();

// Stores the variable of one key of the loader's table into the store (lengths in
// their steps); false when the store held that text already or the key is none of
// the table's.
bool StoreOptionVariable(const cOptionVariables& variables, cSettingsStore& store, const char* key);

// The options that change what the editors draw, as one text: a change of the text
// calls for a redraw.
QString GetOptionFingerprint(const cOptionVariables& variables);
QString GetOptionFingerprint();

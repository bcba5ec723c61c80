// SET: the program's parameters from the command language. One option per command:
// display colours and palettes, fill styles, default widths, confirmations, modes of
// the drawing, value menus, used layers, context menus, panels of the window, or any
// key the settings store holds already. Without a word it opens the options dialog.
// Whatever the option did, the command writes every option variable back when it
// goes.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class cParameterList;
class cParameterPairList;

class cCmdSet : public cCommand
{
public:
  // The options in the order that decides abbreviations.
  enum eOption : int {
    soPalette,
    soColorLayer,
    soColorGrid,
    soContext,
    soDisplayMode,
    soPadNames,
    soFillLayer,
    soWireBend,
    soReplaceSame,
    soOptimizing,
    soMinTextSize,
    soMinGridSize,
    soGridRedraw,
    soBeep,
    soConfirm,
    soDrcFill,
    soPendingRouteFill,
    soDiameterMenu,
    soDlineWidthMenu,
    soDlineExtWidthMenu,
    soDlineExtLengthMenu,
    soDlineExtOffsetMenu,
    soDrillMenu,
    soIsolateMenu,
    soMiterMenu,
    soRouteRadiusMenu,
    soSizeMenu,
    soSmdMenu,
    soSpacingMenu,
    soWidthMenu,
    soUndoLog,
    soBusWireWidth,
    soNetWireWidth,
    soLocking,
    soSnapLength,
    soSnapBended,
    soCheckConnects,
    soGroupDefault,
    soCatchFactor,
    soSelectFactor,
    soUsedLayers,
    soPolygonRatsnest,
    soAutoEndNet,
    soAutoJunction,
    soVectorFont,
    soXrefLabelFormat,
    soXrefPartFormat,
    soObstacleMode,
    soRouteMode,
    soLoopRemoval,
    soViaPattern,
    soSingleLayerMode,
    soLiveDrc,
    soRipupMode,
    soMoveMode,
    soToggleCli,
    soDesignManager,
    soInspector,
    soSelectionFilter,
    soSheets,
    soSelectLayers,
    soSelectTypes,
    soGroupAnnotations,
    // A settings key was given instead of an option.
    soSettingsKey,
    // No word yet.
    soNone,
  };

  cCmdSet();
  // Writes the option variables back and refreshes what they changed.
  ~cCmdSet() override;
  // Runs the chosen option in one undo step.
  void Finish() override;
  eCommandState Start() override;
  // Only for a line without any word: the options dialog.
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;

  int GetOption() const { return m_optionIndex; }
  const QStringList& GetParameters() const { return m_parameters; }

  // ---- Parameter kinds: word n of the parameters (from 0). A bad or missing word is
  // reported and the old value answered, or the failure value named.
  // 0 or 1; -1 on failure.
  int ParseOnOff();
  // A palette colour number 0..127.
  int ParseColor(int n, int old);
  int ParseFillStyle(int n, int old);
  // A layer number 1..255, or the drawing's layer of that name; 0 on failure.
  int ParseLayer(int n);
  // A length of at most 200 mm, in the drawing's unit unless the word names one.
  int ParseLength(int n, int old);
  int ParseInteger(int n, int old);
  // A fraction 0..1; numbers from 1 on are percentages.
  double ParseFactor(int n, double old);
  // Every word, joined by blanks.
  QString ParseString(const QString& old);
  int ParseDisplayMode(int n, int old);
  int ParseConfirmMode(int n, int old);
  // An entry 0..127 of the window's palette; a palette name switches the window to that
  // palette and answers -1, as every failure does.
  int ParsePaletteIndex(int n);
  uint32_t ParsePaletteValue(int n, uint32_t old);

  // ---- The options that rebuild a list or a set
  // The words as the list's new values; none resets it to its defaults.
  bool SetMenuValues(cParameterList& list);
  // Words in pairs of width and height.
  bool SetPairMenuValues(cParameterPairList& list);
  void SetWireBend();
  void SetUsedLayers();
  void SetContextMenu();
  void SetSelectLayers();
  void SetSelectTypes();

private:
  QString Word(int n) const { return n < m_parameters.size() ? m_parameters.at(n) : QString(); }
  bool HasWord(int n) const { return n < m_parameters.size(); }
  // Word n as a number from 0 to highest (none with a negative highest), or else as
  // the position of the word in the table; after the message the old value.
  int ParseChoice(int n, int old, const char* const* table, int highest, const QString& missing,
                  const QString& invalid);
  void RunOption();
  // A word of the table (abbreviated) or a number up to highest; -1 after the message.
  int ParseMode(const char* const* table, int highest);
  int GetPaletteType() const;
  // Stores a setting that an on/off option sets at once; -1 when the word was bad.
  int StoreOnOff(const char* key);
  void SetDockPanel(const char* name);
  void RedrawCanvas();

  // What the display options looked like when the command started.
  QString m_optionsSnapshot;
  bool m_fileLockingAtStart = false;
  int m_optionIndex = soNone;
  // For a settings key, the key is word 0.
  QStringList m_parameters;
};

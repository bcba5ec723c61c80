// DISPLAY: show/hide/edit layers, and the named layer sets (presets) of the window's
// DISPLAY popup.
#pragma once

#include "commands/commands.h"
#include "model/dflayers.h"

#include <QMap>
#include <QString>
#include <QStringList>

class cLayerSet;
class cMenuCommandPopup;
class oDrawing;

class cCmdDisplay : public cCommand
{
public:
  cCmdDisplay();

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

  // The words that are options, not layer-set names.
  static const char* const OptionKeywords[];

private:
  // "Brd." for boards and footprints, "Sch." otherwise; also sets the process-wide
  // prefix the layer-set lookups read.
  QString SetEditorPrefix();
  bool IsBoardSide() const;
  cMenuCommandPopup* GetPopup() const;
  eCommandState DefineWord(const QString& word);
  eCommandState ShowNumber(int number);
  eCommandState ShowName(const QString& word);
  // Skips or reports a bad layer as "?" and "??" ask.
  eCommandState BadLayer(const QString& text);

  cLayerInfo m_startLayers;
  cLayerInfo m_layers;
  bool m_apply = false;
  bool m_askOnError = false;
  bool m_ignoreErrors = false;
  bool m_defineMode = false;
  bool m_changed = false;
  QString m_aliasName;
  QString m_aliasDefinition;
};

namespace DisplayLayers {

// The prefix of the settings keys of the stored layer sets for the last DISPLAY step:
// "Brd." or "Sch.".
extern QString EditorPrefix;
// Layer-set changes made in the display dialog, handed to the window's popup when the
// next DISPLAY command finishes outside define mode.
extern QStringList DeferredRemovals;
extern QMap<QString, QString> DeferredCreations;

// "None" and the numbers of the layers shown in the table (usable, active and
// visible), in the order of the drawing's layer list: "None 1 16 17".
QString ShownLayersText(const oDrawing* drawing, const cLayerInfo& table);
// Puts the table into the drawing when it differs from the reference: the drawing
// takes the whole table, and its layer objects outside the editor's own range (88 to
// 99 on the board side, 1 to 80 elsewhere) take their colour, fill, activity and
// visibility from it. The canvas is redrawn. False when the two were equal.
bool ApplyLayerTable(oDrawing* drawing, const cLayerInfo& table, const cLayerInfo& reference, bool boardSide);
// The layer that becomes current after the current one was deleted: 16 in boards;
// elsewhere 16 when it is there and usable, else the first usable layer of the list.
int FallbackCurrentLayer(const oDrawing* drawing);

}  // namespace DisplayLayers

// Turns a layer-set definition (the DISPLAY parameters of a stored layer preset) into
// layer numbers: with startWithAll the set first holds 0 to 255; then each word in
// turn: a number adds that layer, a negative one removes it, "none" empties the set,
// a layer name of the drawing adds its layer, the name of a layer set stored under
// the key prefix (values "name;definition") applies that set's definition. Other
// words change nothing, and so does a set named again while it is being resolved.
void ResolveLayerSetDefinition(const oDrawing* drawing, const QString& definition, cLayerSet& layers,
                               const QString& keyPrefix, bool startWithAll);

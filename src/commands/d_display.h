// DISPLAY: show/hide/edit layers, and the named layer sets (presets) of the window's
// DISPLAY popup.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"
#include "model/dflayers.h"
#include "model/layerselect.h"
#include "model/layerset.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>

class QEvent;
class QMouseEvent;
class QTreeWidgetItem;
class cEditorWindow;
class cMenuCommandPopup;
class oDrawing;
class oLayer;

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

// The layer dialog of DISPLAY: the drawing's layers with visibility, number, colour
// and name; shows and hides them, filters the list, creates, edits and deletes user
// layers, and keeps the layer presets. Visibility reaches the table at OK or Apply;
// layer edits, deletions and chosen presets are applied at once. Cancel puts back the
// layers, the table, the presets and the palette as they were at opening.
class cMenuDisplay : public cLayerSelect
{
  Q_OBJECT
public:
  // The table is DISPLAY's working copy, which OK leaves changed for DISPLAY to apply.
  cMenuDisplay(cEditorWindow* window, cLayerInfo* table, bool boardSide);
  ~cMenuDisplay() override;

  // Layers were created, renamed or deleted.
  bool AreLayersChanged() const { return m_layersChanged; }
  void RefreshList() override;

  QComboBox* GetFilterBox() const { return m_filterBox; }
  QComboBox* GetLayerSetBox() const { return m_setBox; }
  QPushButton* GetRemoveSetButton() const { return m_removeSetButton; }
  // Whether the row of the layer shows the visibility icon; false without a row.
  bool IsRowVisible(int layer) const;
  QTreeWidgetItem* FindRow(int layer) const;

public slots:
  void Ok() override;
  void reject() override;
  void AddNewLayerSet();
  void All();
  void Apply();
  void Change();
  void ChangeItem(QTreeWidgetItem* item);
  void ChangeLayerViewSelector(int index);
  void Del(QTreeWidgetItem* item);
  void DeleteLayers();
  void Edit(int layer);
  void HandleClick(QTreeWidgetItem* item, int column);
  void New();
  void None();
  void RemoveLayerSet();
  void RestoreColorPalette(const QRgb* colours);
  void RestoreLayerSets();
  void RestoreOriginalState();
  void SaveOrigLayerState();
  void SetLayersByName(const QString& name);
  void ShowContextMenu(const QPoint& position);
  void UpdateVisibleLayers();
  void VisibilityChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  struct cStoredSet {
    int number;
    QString value;
    bool loaded;
  };
  void LoadLayerSets();
  QString SetsPrefix() const;
  void SetRowVisible(QTreeWidgetItem* row, bool visible);
  // All or None on the selected rows, or on every row when none is selected.
  void ShowRows(bool show);
  void ShowHeading();
  void SortSetBox();
  void RefreshCanvas();

  QString m_prefix;
  bool m_boardSide;
  cLayerInfo* m_table;
  cLayerInfo m_applied;
  cLayerInfo m_pristine;
  cLayerSet m_touched;
  QList<oLayer*> m_created;
  // The layers deleted while the dialog is open, by number, with their names.
  QMap<int, QString> m_deleted;
  QSet<int> m_visibleAtOpening;
  QMap<int, QString> m_namesAtOpening;
  QMap<QString, cLayerSet> m_sets;
  QMap<QString, cLayerSet> m_setsAtOpening;
  // Every stored preset at opening, the loaded ones marked.
  QList<cStoredSet> m_storedAtOpening;
  int m_palette = 0;
  QRgb m_savedColours[128];
  bool m_layersChanged = false;
  bool m_applying = false;
  bool m_listUpdates = true;
  bool m_pressMenuShown = false;
  QComboBox* m_filterBox = nullptr;
  QComboBox* m_setBox = nullptr;
  QPushButton* m_removeSetButton = nullptr;
};

// Creates a user layer (100 to 255) or changes a layer's name, colour and fill, in the
// display dialog's working table and names only.
class cMenuEditLayer : public cDialog
{
  Q_OBJECT
public:
  // layer -1: a new layer. names: the 256 working layer names.
  cMenuEditLayer(QWidget* parent, cLayerInfo* table, QString* names, int layer, int palette);

  void Ok() override;

  int GetNumber() const { return m_number; }
  bool IsNameChanged() const { return m_nameChanged; }
  const QString& GetNewName() const { return m_newName; }
  QComboBox* GetNumberBox() const { return m_numberBox; }
  QLineEdit* GetNameEdit() const { return m_nameEdit; }
  cColorButton* GetColourButton() const { return m_colourButton; }
  cColorButton* GetFillButton() const { return m_fillButton; }
  cColorButton* GetHighlightButton() const { return m_highlightButton; }
  // Sets colour and fill as the buttons would.
  void SetColour(int colour, int fill);

public slots:
  void updateHighlightBtn();

private:
  cLayerInfo* m_table;
  QString* m_names;
  int m_layer;
  int m_number = -1;
  quint8 m_colour;
  quint8 m_fill;
  quint8 m_highlight;
  bool m_nameChanged = false;
  QString m_newName;
  QComboBox* m_numberBox;
  QLineEdit* m_nameEdit;
  cColorButton* m_colourButton;
  cColorButton* m_highlightButton;
  cColorButton* m_fillButton;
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

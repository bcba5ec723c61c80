// The layer chooser: a dialog that lists the layers of a drawing, one row per layer
// with its number, a sample of its colour and fill, and its name; in the full form
// also a visibility column and a delete column for the user's own layers. What a
// choice means is up to the dialogs built on it.
#pragma once

#include "dialogs/u_dialog.h"
#include "dialogs/widgets/treewidget.h"
#include "model/layerset.h"

#include <QString>

class cEditorWindow;
class cLayerInfo;
class cLayerSelect;
class oDrawing;
class QMouseEvent;
class QShowEvent;

class cLayerSelectList : public cTreeWidget
{
  Q_OBJECT
public:
  // Plain form: number, sample, name. Full form: visibility, number, sample, name,
  // delete.
  cLayerSelectList(cLayerSelect* dialog, bool multiple, bool fullForm);
  ~cLayerSelectList() override;

  bool IsFullForm() const { return m_fullForm; }
  // The columns of the number, the sample and the name.
  int NumberColumn() const { return m_fullForm ? 1 : 0; }
  int SampleColumn() const { return NumberColumn() + 1; }
  int NameColumn() const { return NumberColumn() + 2; }
  // The layer number of a row.
  static int GetRowLayer(const QTreeWidgetItem* row);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  bool m_multiple;
  bool m_fullForm;
};

class cLayerSelect : public cDialog
{
  Q_OBJECT
public:
  // Offers the layers of the window's drawing that are in `layers` and both usable
  // and active in the layer table. An initial layer below 0 makes the first offered
  // layer current. `unused` is not read.
  cLayerSelect(cEditorWindow* window, const QString& title, const QString& unused, cLayerInfo* layerTable,
               const cLayerSet& layers, bool multiple, int flags, int initialLayer, bool fullForm);
  ~cLayerSelect() override;

  // Rebuilds the rows and selects again the layers that were selected.
  virtual void RefreshList();
  // Offers the layers of another set; the first of them becomes current.
  void SetLayers(const cLayerSet& layers);

  cLayerSelectList* GetList() const { return m_list; }
  oDrawing* GetDrawing() const { return m_drawing; }
  int GetCurrentLayer() const { return m_current; }
  int GetSelectableCount() const { return m_selectableCount; }
  int GetSelectableLayer(int index) const { return m_selectable[index]; }
  const QString& GetLayerName(int layer) const { return m_names[layer & 0xFF]; }
  // The layers of the selected rows, in row order.
  QList<int> GetSelectedLayers() const;

protected:
  void showEvent(QShowEvent* event) override;
  // The choice of a dialog built on this one.
  void SetCurrentLayer(int layer) { m_current = layer; }
  // The working names, which a dialog built on this one may edit.
  QString* GetLayerNames() { return m_names; }
  // Adds the layer to the listed ones before the first higher number, or takes it out.
  void InsertSelectable(int layer);
  void RemoveSelectable(int layer);
  // The palette of the samples (1 until set).
  void SetPaletteIndex(int palette) { m_palette = palette; }
  QTreeWidgetItem* MakeRow(int layer) const;

private:
  void ReadLayers(const cLayerSet& layers);
  void MakeCurrentRowOf(int layer);

  QString m_names[256];
  cEditorWindow* m_window;
  oDrawing* m_drawing;
  cLayerInfo* m_layerTable;
  int m_selectable[256];
  int m_selectableCount = 0;
  int m_current = 0;
  bool m_fullForm;
  int m_palette = 1;
  cLayerSelectList* m_list;
};
